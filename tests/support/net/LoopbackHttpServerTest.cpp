// The test servers themselves, spoken to over bare sockets: what the network tests rely on.
#include "support/HangBound.h"
#include "support/net/HangingListener.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/Socks4Proxy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace VelmoTest;

namespace {

typedef std::chrono::steady_clock Clock;

// The defaults also describe a failed connect: no bytes and not closed.
struct Reply
{
    std::string sBytes;
    bool        bReset      = false;
    bool        bClosed     = false;                            // false: still open when the wait ended
    double      fSeconds    = 0;
};

// Sends the request and reads until the server closes, resets or iWaitMs pass (by default only a
// hang reaches it).
Reply Exchange( uint16_t iPort, const std::string &sRequest, int iWaitMs = VelmoTest::kHangMilliseconds )
{
    Reply o;
    // Taken before connecting, so fSeconds covers the whole exchange, a delayed first byte
    // included.
    const Clock::time_point oStart = Clock::now();
    const int s = LoopbackListener::ConnectTo(iPort, 2000);
    if (s < 0) return o;
    // Without MSG_NOSIGNAL, a server that has already closed could end the test process with
    // SIGPIPE.
    send(s, sRequest.data(), sRequest.size(), MSG_NOSIGNAL);
    char aChunk[65536];
    while (std::chrono::duration<double>(Clock::now() - oStart).count() * 1000 < iWaitMs)
    {
        pollfd oPoll = { s, POLLIN, 0 };
        // A silent server makes poll return every 20 ms, so the time limit is checked again even
        // when nothing arrives.
        if (poll(&oPoll, 1, 20) <= 0) continue;
        const ssize_t n = recv(s, aChunk, sizeof(aChunk), 0);
        if (n > 0) { o.sBytes.append(aChunk, size_t(n)); continue; }
        // An orderly close gives 0 and a reset gives ECONNRESET. Both end the exchange as closed,
        // and bReset tells them apart.
        o.bReset = n < 0 && errno == ECONNRESET;
        o.bClosed = true;
        break;
    }
    o.fSeconds = std::chrono::duration<double>(Clock::now() - oStart).count();
    close(s);
    return o;
}

// pExtra holds whole header lines, each with its own CR LF, because the blank line that ends the
// head follows directly.
std::string Get( const char *pPath, const char *pExtra = "" )
{
    return std::string("GET ") + pPath + " HTTP/1.0\r\nHost: x\r\n" + pExtra + "\r\n";
}

} // namespace

// Replies are compared byte for byte, so the order of the headers in Answer is part of what is
// checked.
TEST(LoopbackHttpServer, RoutesAnswerAsDeclared)
{
    LoopbackHttpServer s;
    LoopbackHttpServer::Route oFile;
    oFile.sBody = "0123456789";
    s.SetRoute("/file", oFile);
    LoopbackHttpServer::Route oEcho;
    oEcho.bEcho = true;
    oEcho.bValidators = false;
    s.SetRoute("/echo", oEcho);
    LoopbackHttpServer::Route oMoved;
    oMoved.iStatus = 302;
    oMoved.sReason = "Found";
    oMoved.bValidators = false;
    oMoved.aHeaders = { "Location: /file", "Set-Cookie: a=1; path=/", "Set-Cookie: b=2" };
    s.SetRoute("/moved", oMoved);
    // With no length declared, only the close of the connection ends this body.
    LoopbackHttpServer::Route oOpenEnd;
    oOpenEnd.sBody = "until close";
    oOpenEnd.bContentLength = false;
    oOpenEnd.bValidators = false;
    oOpenEnd.bLineFeedOnly = true;
    s.SetRoute("/open", oOpenEnd);
    LoopbackHttpServer::Route oOddStatus;
    oOddStatus.sStatusLine = "HTTP/1.0 200 ok";
    oOddStatus.sBody = "x";
    oOddStatus.bValidators = false;
    s.SetRoute("/lower", oOddStatus);
    // The port is chosen by the system during Start, so GetPort is of use only from here on.
    ASSERT_TRUE(s.Start());

    const std::string kFile = std::string("Content-Length: 10\r\nLast-Modified: ") + LoopbackHttpServer::kLastModified
                            + "\r\nETag: " + LoopbackHttpServer::kETag + "\r\nConnection: close\r\n\r\n";
    // The last case sends a POST with bare line feeds. Its echo is 42 bytes, a head of 39 and a
    // body of 3, which shows that the server waits for the declared body and not just for the
    // blank line.
    struct Case { std::string sRequest, sReply; } aCases[] = {
        { Get("/file"), "HTTP/1.0 200 OK\r\n" + kFile + "0123456789" },
        { Get("/file", "Range: bytes=4-\r\n"), std::string("HTTP/1.0 206 Partial Content\r\nContent-Length: 6\r\nContent-Range: bytes 4-9/10\r\nLast-Modified: ")
              + LoopbackHttpServer::kLastModified + "\r\nETag: " + LoopbackHttpServer::kETag + "\r\nConnection: close\r\n\r\n456789" },
        { Get("/echo"), "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(Get("/echo").size()) + "\r\nConnection: close\r\n\r\n" + Get("/echo") },
        { Get("/moved"), "HTTP/1.0 302 Found\r\nContent-Length: 0\r\nLocation: /file\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nConnection: close\r\n\r\n" },
        { Get("/open"), "HTTP/1.0 200 OK\nConnection: close\n\nuntil close" },
        { Get("/lower"), "HTTP/1.0 200 ok\r\nContent-Length: 1\r\nConnection: close\r\n\r\nx" },
        { Get("/none"), "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found" },
        { "POST /echo HTTP/1.0\nContent-Length: 3\n\nabc", "HTTP/1.0 200 OK\r\nContent-Length: 42\r\nConnection: close\r\n\r\nPOST /echo HTTP/1.0\nContent-Length: 3\n\nabc" },
    };
    for (const Case &c : aCases)
    {
        // One connection after another, each read until it closes, so the records end up in the
        // order of the cases.
        const Reply o = Exchange(s.GetPort(), c.sRequest);
        EXPECT_TRUE(o.bClosed) << c.sRequest;
        EXPECT_EQ(o.sBytes, c.sReply) << c.sRequest;
    }
    // Ranges switched off: the whole file
    s.SetRangesEnabled(false);
    EXPECT_EQ(Exchange(s.GetPort(), Get("/file", "Range: bytes=4-\r\n")).sBytes, "HTTP/1.0 200 OK\r\n" + kFile + "0123456789");
    const std::vector<LoopbackHttpServer::Record> a = s.GetRecords();
    // One record for each case and one for the request with ranges off. None can be late, since
    // the server stores a record before it closes the socket.
    ASSERT_EQ(a.size(), std::size(aCases) + 1);
    EXPECT_EQ(a[0].sRequest, Get("/file"));
    EXPECT_EQ(a[0].sSent, "HTTP/1.0 200 OK\r\n" + kFile + "0123456789");
    EXPECT_EQ(a[0].iSentTotal, a[0].sSent.size());
}

// Each case sets one fault, or a bad status line, on its own route and checks how many bytes
// arrive, how the connection ends and the least time it takes.
TEST(LoopbackHttpServer, FaultModes)
{
    LoopbackHttpServer s;
    const std::string sBody(100, 'z');
    const std::string kHead = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n";
    // iBytes counts head and body together. The time is a lower bound only, as a busy machine may
    // take longer.
    struct Case
    {
        const char *pName; LoopbackHttpServer::Faults f; const char *pStatusLine;
        size_t iBytes; bool bReset; bool bClosed; double fMinSeconds;
    };
    // Starts from faults that are all off and lets the given function switch on one.
    auto Faults = []( auto fSet ) { LoopbackHttpServer::Faults f; fSet(f); return f; };
    // The head is 59 bytes. Throttled, 159 bytes at 400 per second are due after about 0.4 s, well
    // above the 0.2 asked for. Without its end the head is 57 bytes, and "garbage" is 8 characters
    // shorter than "HTTP/1.0 200 OK", giving 151 in all.
    const Case aCases[] = {
        { "throttle",       Faults([]( auto &f ) { f.iThrottleBytesPerSecond = 400; }), nullptr, kHead.size() + 100, false, true, 0.2 },
        { "one byte",       Faults([]( auto &f ) { f.bOneByteSegments = true; }), nullptr, kHead.size() + 100, false, true, 0 },
        { "delay",          Faults([]( auto &f ) { f.iDelayFirstByteMs = 300; }), nullptr, kHead.size() + 100, false, true, 0.3 },
        { "stall",          Faults([]( auto &f ) { f.iStallAfter = 20; }), nullptr, 20, false, false, 0 },
        { "truncate",       Faults([]( auto &f ) { f.iTruncateBodyAt = 40; }), nullptr, kHead.size() + 40, false, true, 0 },
        { "reset",          Faults([]( auto &f ) { f.iResetAfter = 30; }), nullptr, 30, true, true, 0 },
        { "close early",    Faults([]( auto &f ) { f.bCloseBeforeHeaders = true; }), nullptr, 0, false, true, 0 },
        { "no header end",  Faults([]( auto &f ) { f.bHeadersWithoutEnd = true; }), nullptr, kHead.size() - 2, false, true, 0 },
        { "garbage status", LoopbackHttpServer::Faults(), "garbage", 100 + kHead.size() - 8, false, true, 0 },
    };
    for (size_t i = 0; i < std::size(aCases); ++i)
    {
        LoopbackHttpServer::Route o;
        o.sBody = sBody;
        o.bValidators = false;
        o.oFaults = aCases[i].f;
        if (aCases[i].pStatusLine) o.sStatusLine = aCases[i].pStatusLine;
        s.SetRoute("/" + std::to_string(i), o);
    }
    ASSERT_TRUE(s.Start());
    for (size_t i = 0; i < std::size(aCases); ++i)
    {
        const Case &c = aCases[i];
        // The stalled answer never closes by itself, so it gets only 300 ms. The others end on
        // their own, and the long limit matters only in a hang.
        const Reply o = Exchange(s.GetPort(), Get(("/" + std::to_string(i)).c_str()), c.bClosed ? VelmoTest::kHangMilliseconds : 300);
        EXPECT_EQ(o.sBytes.size(), c.iBytes) << c.pName;
        EXPECT_EQ(o.bReset, c.bReset) << c.pName;
        EXPECT_EQ(o.bClosed, c.bClosed) << c.pName;
        EXPECT_GE(o.fSeconds, c.fMinSeconds) << c.pName;
    }
    s.Stop();                                                   // the stalled connection ends too
}

// Checks that a range into a generated body yields the bytes of the right positions, then that
// connecting to a HangingListener times out.
TEST(LoopbackHttpServer, GeneratedBodiesAndHangingListener)
{
    LoopbackHttpServer s;
    LoopbackHttpServer::Route o;
    o.iGeneratedSize = 300000;
    o.bValidators = false;
    s.SetRoute("/big", o);
    ASSERT_TRUE(s.Start());
    const Reply r = Exchange(s.GetPort(), Get("/big", "Range: bytes=1000-\r\n"));
    const size_t iBody = r.sBytes.find("\r\n\r\n") + 4;
    // 300000 bytes from offset 1000 leave 299000.
    ASSERT_EQ(r.sBytes.size() - iBody, 299000u);
    // The step of 997 takes 300 samples spread over all five chunks, so a wrong offset at a seam
    // or after a repeat of the pattern would show.
    for (size_t i = 0; i < 299000; i += 997) ASSERT_EQ(uint8_t(r.sBytes[iBody + i]), LoopbackHttpServer::GeneratedByte(1000 + i)) << i;

    HangingListener h;
    ASSERT_TRUE(h.IsReady());
    const Clock::time_point oStart = Clock::now();
    EXPECT_LT(LoopbackListener::ConnectTo(h.GetPort(), 300), 0);
    // A refused connection would fail at once. The bound lies a little under the 300 ms timeout to
    // allow for timer differences.
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - oStart).count(), 0.25);
}
