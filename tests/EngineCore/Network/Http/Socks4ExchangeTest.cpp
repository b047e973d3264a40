#include "EngineCore/Network/Http/Socks4Exchange.h"

#include "support/HangBound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

std::string Hex( const Buffer &o )
{
    static const char *const pDigits = "0123456789abcdef";
    std::string s;
    for (uint32_t i = 0; i < o.GetDataSize(); ++i)
    {
        s += pDigits[o.GetData()[i] >> 4];
        s += pDigits[o.GetData()[i] & 15];
    }
    return s;
}

std::string Bytes( const char *pHex )
{
    std::string s;
    for (const char *p = pHex; p[0] && p[1]; p += 2) s += char(std::stoi(std::string(p, 2), nullptr, 16));
    return s;
}

} // namespace

TEST(Socks4Exchange, ConnectRequestBytes)
{
    struct Case { const char *pHost; uint32_t iAddress; uint16_t iPort; const char *pHex; } aCases[] = {
        // 127.0.0.1 lies in memory as 7f 00 00 01 (network order): the bytes go out in that order
        { "127.0.0.1",  0x0100007Fu, 8080, "04011f907f00000100" },
        { "10.1.2.3",   0x0302010Au, 80,   "040100500a01020300" },
        { "host.lan",   0,           443,  "040101bb686f73742e6c616e0000" },          // no address: the name and its zero in its place
        { "x",          0xFFFFFFFFu, 1,    "04010001ffffffff00" },                    // a failed look-up stays all ones
    };
    for (const Case &c : aCases)
    {
        Buffer o;
        Socks4Exchange::BuildConnectRequest(c.iAddress, String(c.pHost), c.iPort, o);
        EXPECT_EQ(Hex(o), c.pHex) << c.pHost;
    }
    EXPECT_EQ(Socks4Exchange::GetDestinationAddress(String("127.0.0.1")), 0x0100007Fu);
    EXPECT_EQ(Socks4Exchange::GetDestinationAddress(String("0.0.0.0")), 0u);
}

// The reply over a local socket pair: the writer's bytes (then its close, or it stays open) against
// the least reply length.
TEST(Socks4Exchange, ReplyTable)
{
    struct Case { const char *pHex; bool bClose; uint32_t iMinLength; Socks4Exchange::Result eResult; uint32_t iRead; } aCases[] = {
        { "005a000000000000", true,  3, Socks4Exchange::kGranted, 8 },
        { "005a00",           false, 3, Socks4Exchange::kGranted, 3 },
        { "005b000000000000", true,  3, Socks4Exchange::kDenied,  8 },
        { "005a",             true,  3, Socks4Exchange::kDenied,  2 },  // short, then closed
        { "005a",             false, 3, Socks4Exchange::kDenied,  2 },  // short, then held: the time-out ends it
        { "",                 true,  3, Socks4Exchange::kDenied,  0 },
        { "005a0000000000",   true,  8, Socks4Exchange::kDenied,  7 },  // the relay's longer rule
        { "005a00000000000000ff", true, 8, Socks4Exchange::kGranted, 10 },
        { "015a00",           true,  3, Socks4Exchange::kGranted, 3 },  // only the second byte decides
    };
    for (const Case &c : aCases)
    {
        int a[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
        const std::string s = Bytes(c.pHex);
        ASSERT_EQ(write(a[1], s.data(), s.size()), ssize_t(s.size()));
        if (c.bClose) close(a[1]);
        Buffer oReply;
        const auto oStart = std::chrono::steady_clock::now();
        EXPECT_EQ(Socks4Exchange::ReadReply(a[0], c.iMinLength, 300, oReply), c.eResult) << c.pHex;
        const double f = std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count();
        EXPECT_LT(f, 1.0) << c.pHex;
        EXPECT_EQ(oReply.GetDataSize(), c.iRead) << c.pHex;
        close(a[0]);
        if (!c.bClose) close(a[1]);
    }
}

TEST(Socks4Exchange, ReplyArrivingInPiecesIsGathered)
{
    int a[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
    std::thread t([&] {
        for (char c : Bytes("005a0000000000ff"))
        {
            write(a[1], &c, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    Buffer oReply;
    EXPECT_EQ(Socks4Exchange::ReadReply(a[0], 8, VelmoTest::kHangMilliseconds, oReply), Socks4Exchange::kGranted);
    t.join();
    EXPECT_EQ(oReply.GetDataSize(), 8u);
    close(a[0]);
    close(a[1]);
}

TEST(Socks4Exchange, SendFailureEndsTheExchange)
{
    int a[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
    close(a[1]);
    Buffer oRequest, oReply;
    Socks4Exchange::BuildConnectRequest(0x0100007Fu, String("127.0.0.1"), 80, oRequest);
    int iSocket = a[0];
    EXPECT_EQ(Socks4Exchange::Run(iSocket, oRequest, 3, 300, nullptr, nullptr, oReply), Socks4Exchange::kSendFailed);
    close(a[0]);
}
