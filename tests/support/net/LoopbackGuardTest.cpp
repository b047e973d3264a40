// The guard every test program runs under: loopback traffic passes, anything aimed past this
// machine fails the test that made it and never leaves, whoever calls (the test, the engine's
// socket layer, another thread). The refused targets are documentation addresses and a reserved
// name, so even a guard that let them through would reach nobody.
#include "support/net/LoopbackGuard.h"

#include "Platform/Posix/Socket_Posix.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace VelmoTest;
using Corvane::EngineCore::Socket_Posix;

namespace {

sockaddr_in IPv4( const char *pDotted, uint16_t iPort )
{
    sockaddr_in a = { };
    a.sin_family = AF_INET;
    a.sin_port = htons(iPort);
    inet_pton(AF_INET, pDotted, &a.sin_addr);
    return a;
}

sockaddr_in6 IPv6( const char *pText, uint16_t iPort )
{
    sockaddr_in6 a = { };
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(iPort);
    inet_pton(AF_INET6, pText, &a.sin6_addr);
    return a;
}

TEST(LoopbackGuard, IsArmedInEveryTestProgram)
{
    EXPECT_TRUE(LoopbackGuard::IsArmed());
}

TEST(LoopbackGuard, AddressAndNameTable)
{
    const struct { const char *pText; bool bLocal; } aIPv4[] = {
        { "127.0.0.1", true }, { "127.0.0.200", true }, { "127.255.255.254", true }, { "0.0.0.0", true },
        { "10.0.0.1", false }, { "192.168.1.1", false }, { "192.0.2.1", false }, { "128.0.0.1", false }, { "126.255.255.255", false },
    };
    for (const auto &c : aIPv4)
    {
        const sockaddr_in a = IPv4(c.pText, 80);
        EXPECT_EQ(LoopbackGuard::IsLocalAddress(reinterpret_cast<const sockaddr *>(&a), sizeof(a)), c.bLocal) << c.pText;
        // Cut short, an address names nothing that could be checked
        EXPECT_FALSE(LoopbackGuard::IsLocalAddress(reinterpret_cast<const sockaddr *>(&a), 4)) << c.pText;
    }
    const struct { const char *pText; bool bLocal; } aIPv6[] = {
        { "::1", true }, { "::", true }, { "::ffff:127.0.0.9", true }, { "::ffff:192.0.2.1", false }, { "2001:db8::1", false }, { "fe80::1", false },
    };
    for (const auto &c : aIPv6)
    {
        const sockaddr_in6 a = IPv6(c.pText, 80);
        EXPECT_EQ(LoopbackGuard::IsLocalAddress(reinterpret_cast<const sockaddr *>(&a), sizeof(a)), c.bLocal) << c.pText;
    }
    sockaddr oUnix = { };
    oUnix.sa_family = AF_UNIX;
    EXPECT_TRUE(LoopbackGuard::IsLocalAddress(&oUnix, sizeof(oUnix)));
    const struct { const char *pName; bool bLocal; } aNames[] = {
        { "localhost", true }, { "LocalHost", true }, { "localhost.", true }, { "relay.localhost", true },
        { "192.0.2.7", true }, { "2001:db8::7", true },              // numeric: converted, not looked up
        { "example.invalid", false }, { "localhost.example.invalid", false }, { "mylocalhost", false }, { "", false },
    };
    for (const auto &c : aNames) EXPECT_EQ(LoopbackGuard::IsLocalName(c.pName), c.bLocal) << c.pName;
}

// A connection to the loopback is made; one past it is refused before any packet, and the test
// that asked fails
TEST(LoopbackGuard, ConnectionsOutsideTheLoopbackFailTheTest)
{
    int iListener = -1;
    ASSERT_EQ(Socket_Posix::Listen(Socket_Posix::kAddressAny, 0, 1, 1, iListener), 0);
    const uint16_t iPort = Socket_Posix::GetLocalPort(iListener);
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in oLocal = IPv4("127.0.0.1", iPort);
    EXPECT_EQ(::connect(s, reinterpret_cast<const sockaddr *>(&oLocal), sizeof(oLocal)), 0);
    ::close(s);
    Socket_Posix::Close(iListener);

    const uint32_t iBefore = LoopbackGuard::GetRefusedCount();
    const int t = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in oFar = IPv4("192.0.2.1", 9);
    int iResult = 0, iError = 0;
    EXPECT_NONFATAL_FAILURE({
        iResult = ::connect(t, reinterpret_cast<const sockaddr *>(&oFar), sizeof(oFar));
        iError = errno;
    }, "192.0.2.1 refused");
    ::close(t);
    EXPECT_EQ(iResult, -1);
    EXPECT_EQ(iError, ENETUNREACH);
    EXPECT_EQ(LoopbackGuard::GetRefusedCount(), iBefore + 1);
}

// Datagrams: to the loopback they go; past it they are refused, by sendto and by sendmsg
TEST(LoopbackGuard, DatagramsOutsideTheLoopbackFailTheTest)
{
    const int u = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(u, 0);
    const sockaddr_in oLocal = IPv4("127.0.0.1", 9);
    EXPECT_EQ(::sendto(u, "x", 1, 0, reinterpret_cast<const sockaddr *>(&oLocal), sizeof(oLocal)), 1);
    const sockaddr_in oFar = IPv4("198.51.100.3", 9);
    ssize_t n = 0;
    EXPECT_NONFATAL_FAILURE(n = ::sendto(u, "x", 1, 0, reinterpret_cast<const sockaddr *>(&oFar), sizeof(oFar)), "198.51.100.3 refused");
    EXPECT_EQ(n, -1);
    msghdr m = { };
    iovec v = { const_cast<char *>("x"), 1 };
    m.msg_name = const_cast<sockaddr_in *>(&oFar);
    m.msg_namelen = sizeof(oFar);
    m.msg_iov = &v;
    m.msg_iovlen = 1;
    EXPECT_NONFATAL_FAILURE(n = ::sendmsg(u, &m, 0), "198.51.100.3 refused");
    EXPECT_EQ(n, -1);
    ::close(u);
}

// Look-ups: loopback names and numeric addresses resolve; another name is refused before any
// query, also when the engine's socket layer asks and when another thread asks
TEST(LoopbackGuard, NameLookUpsOutsideTheLoopbackFailTheTest)
{
    uint32_t iAddress = 0;
    EXPECT_TRUE(Socket_Posix::LookUpAddress("localhost", iAddress));
    EXPECT_EQ(Socket_Posix::FormatAddress(iAddress), Corvane::EngineCore::String("127.0.0.1"));
    addrinfo *p = nullptr;
    EXPECT_EQ(::getaddrinfo("127.0.0.3", nullptr, nullptr, &p), 0);
    if (p) ::freeaddrinfo(p);
    bool bFound = true;
    EXPECT_NONFATAL_FAILURE(bFound = Socket_Posix::LookUpAddress("relay.example.invalid", iAddress), "relay.example.invalid refused");
    EXPECT_FALSE(bFound);
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(::gethostbyname("other.example.invalid"), nullptr), "other.example.invalid refused");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] {
        uint32_t a = 0;
        Socket_Posix::LookUpAddress("thread.example.invalid", a);
    }).join(), "thread.example.invalid refused");
}

// The engine's socket layer connects through the guard too
TEST(LoopbackGuard, EngineConnectionsOutsideTheLoopbackFailTheTest)
{
    const int s = Socket_Posix::CreateTCPSocket(1);
    ASSERT_GE(s, 0);
    uint32_t iFar = 0;
    ASSERT_TRUE(Socket_Posix::ParseDottedAddress("203.0.113.5", iFar));
    bool bConnected = true;
    EXPECT_NONFATAL_FAILURE(bConnected = Socket_Posix::Connect(s, iFar, 80), "203.0.113.5 refused");
    EXPECT_FALSE(bConnected);
    Socket_Posix::Close(s);
}

} // namespace
