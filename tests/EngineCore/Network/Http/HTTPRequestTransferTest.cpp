/*
 * Exercises HTTPRequest end to end against a loopback server: the request text it builds, how it
 * parses answers, the contract of its data callback, its time-outs, and resuming after a pause. A
 * request is created queued, turned into a started copy, then stepped by Pump, which sends and
 * receives only, or by Run, which also delivers to a callback that records into a Sink. The test
 * itself plays both the network thread and the main thread, so the order of steps is fixed by each
 * test. Warnings land in a shared list under a lock. Time-outs run on a fake clock that moves only
 * through Advance, while the guards against hangs use the real steady clock.
 */
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::LoopbackHttpServer;

namespace {

// Guards aLines. OnLine, Lines and each place that clears the list take it, so a warning may come
// from another thread than the one running the test.
std::mutex oLinesLock;
std::vector<std::string> aLines;
// Stores a warning as category number, colon and text, so category 102 with text "x" becomes
// "102:x". Tests compare against this joined form.
void OnLine( int iCategory, const char *p )
{
    std::lock_guard<std::mutex> oGuard(oLinesLock);
    aLines.push_back(std::to_string(iCategory) + ":" + p);
}

typedef std::chrono::steady_clock Clock;
// Measures real time. It is unaffected by Advance, so the loop limits built on it still expire in
// tests that freeze the timer's clock.
double SecondsSince( Clock::time_point o ) { return std::chrono::duration<double>(Clock::now() - o).count(); }

// The fake clock of the time-out tests, in the timer's ticks
std::atomic<int64_t> iFakeTicks { 1000 };
// Handed to Timer::SetClock by the time-out tests. The start value of 1000 has no bearing on them
// and is not reset between tests, as they look only at the time that passes between two steps.
int64_t ReadFakeClock( ) { return iFakeTicks.load(); }
// Converts seconds to ticks with the timer's own frequency, so Advance(1.5) adds one and a half
// times iProcessorFrequency whatever that is on the machine.
void Advance( double fSeconds ) { iFakeTicks += int64_t(fSeconds * double(Timer::iProcessorFrequency)); }

// Both overloads pass the length along instead of relying on a terminator, so a zero byte inside
// the data, as in the file upload case, survives the comparison.
std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }
std::string Str( const Buffer &b ) { return std::string(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize()); }

// What a data callback saw, and what it answers
struct Sink
{
    std::string sData;
    // The size argument of each call in order, including negative ones: a failed transfer shows up
    // here as -2.
    std::vector<int32_t> aSizes;
    uint32_t iContentLength = 0;
    bool bComplete = false;
    // With the defaults a Sink accepts every piece and ends the transfer at the complete one,
    // which is what a plain successful Run needs.
    int32_t iAnswer = 1;                                        // consumed, more wanted
    int32_t iAnswerAtEnd = 0;                                   // once complete
    int iCalls = 0;
    bool bKeepAll = false;                                      // also what is not taken
};

// The first user argument must point to a Sink that outlives the last DeliverData of the request,
// since only the raw pointer is handed over. The answer is chosen by bComplete alone: iAnswerAtEnd
// for the complete call, iAnswer for the others.
int32_t OnData( const uint8_t *p, int32_t n, uint32_t iLength, bool bComplete, const String &, void *pArg1, void * )
{
    Sink &o = *static_cast<Sink *>(pArg1);
    ++o.iCalls;
    o.aSizes.push_back(n);
    o.iContentLength = iLength;
    o.bComplete = bComplete;
    const int32_t iResult = bComplete ? o.iAnswerAtEnd : o.iAnswer;
    // Kept only when the answer takes the bytes: otherwise they come again
    const bool bTaken = iResult != HTTPRequest::kDataNotConsumed && iResult != HTTPRequest::kDataWait && iResult != HTTPRequest::kDataPause;
    // The check on n comes first because a failure arrives with n = -2, which as a size_t would be
    // a huge length. Refused bytes are skipped, as they are offered again and would otherwise be
    // stored twice.
    if (n > 0 && p && (bTaken || o.bKeepAll)) o.sData.append(reinterpret_cast<const char *>(p), size_t(n));
    return iResult;
}

// Fixture with one manager, one server and the list of requests to delete at the end. The manager
// is declared before the list and outlives the requests, which were built with a pointer to it.
class HTTPRequestTransferTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        {
            std::lock_guard<std::mutex> oGuard(oLinesLock);
            aLines.clear();
        }
        Log::SetWarningCallback(OnLine);
        // Both objects live until the end of SetUp and so span n.Init, covering the lower-case and
        // the upper-case spelling of the proxy variable.
        ScopedEnv l("socks_proxy", nullptr), u("SOCKS_PROXY", nullptr);
        n.Init(nullptr, nullptr);
        // The one-second limit is the base of the fake-clock arithmetic: 1.5 s exceeds it once the
        // head is in, but stays under the doubled limit of 2 s that applies before.
        n.SetSocketTimeout(1);
        ASSERT_TRUE(oServer.Start());
    }
    void TearDown( ) override
    {
        // Requests go first, while the warning callback, the clock and the server they may have
        // used are still in place.
        for (HTTPRequest *p : aRequests) Memory::Delete(p);
        Log::SetWarningCallback(nullptr);
        Timer::SetClock(nullptr);
        oServer.Stop();
    }
    // Returns a copy made under the lock, so the caller can inspect it while further warnings are
    // appended.
    std::vector<std::string> Lines( )
    {
        std::lock_guard<std::mutex> oGuard(oLinesLock);
        return aLines;
    }
    // Hands ownership to the fixture, which deletes the request in TearDown. A null is passed
    // through without being recorded, so a refused creation can still be asserted on by the
    // caller.
    HTTPRequest *Keep( HTTPRequest *p )
    {
        if (p) aRequests.push_back(p);
        return p;
    }
    // A request started as the manager starts one: a copy with its buffer reserved
    HTTPRequest *Start( HTTPRequest *pQueued )
    {
        if (pQueued == nullptr) return nullptr;
        // Takes over pQueued: its contents are copied first, then it is deleted, so the caller's
        // pointer is dead afterwards. The returned copy belongs to the fixture and must not be
        // deleted by the test.
        HTTPRequest *p = Keep(Memory::New<HTTPRequest>(&n));
        p->CopyFrom(*pQueued);
        p->SetChannel(0);
        Memory::Delete(pQueued);
        return p;
    }
    HTTPRequest *Get( const std::string &sPath, Sink *pSink = nullptr, const char *pCookie = "" )
    {
        // Without a sink no data callback is set, and Run then finishes on the head alone. Tests
        // that want the body in that case use Pump and read GetResponseBody.
        HTTPRequest *p = Start(HTTPRequest::CreateGet(&n, String(oServer.GetURL(sPath).c_str()), String(pCookie)));
        if (p && pSink) p->SetDataCallback(OnData, pSink, nullptr);
        return p;
    }
    // The manager's thread, shrunk: send, then read what the socket offers until the request says
    // it is failed or complete (by default bounded only against a hang)
    static bool Pump( HTTPRequest &r, double fLimit = VelmoTest::kHangSeconds )
    {
        // True means that the request has reached an end, good or bad, so callers still have to
        // look at IsStatusOK. False means that sending failed or the limit ran out.
        const Clock::time_point oStart = Clock::now();
        while (SecondsSince(oStart) < fLimit)
        {
            if (r.IsToSend())
            {
                // A false from SendStep is not yet a failure, since the step may simply have to be
                // repeated. Only an error flag or a missing socket ends the loop.
                if (!r.SendStep() && (r.HasError() || r.GetSocket() < 0)) return false;
                continue;
            }
            // Handled before poll, because bytes already taken from the socket no longer make it
            // readable: waiting on it here could stall although there is work left.
            // ReceiveStep(false) works on those bytes without reading more.
            if (r.HasBufferedData())
            {
                if (r.ReceiveStep(false)) return true;
                continue;
            }
            pollfd o = { r.GetSocket(), POLLIN, 0 };
            // The wait of 20 ms keeps the loop returning to its time check even when the server
            // stays silent.
            if (poll(&o, 1, 20) > 0 && r.ReceiveStep(true)) return true;
        }
        return false;
    }
    // Pumps and delivers, as the thread and the main thread would, until the transfer is done with
    static bool Run( HTTPRequest &r, double fLimit = VelmoTest::kHangSeconds )
    {
        const Clock::time_point oStart = Clock::now();
        while (SecondsSince(oStart) < fLimit)
        {
            // Fetched anew on each pass, as SendStep opens the socket and a finished or paused
            // transfer may have closed it. poll ignores a negative descriptor and just waits its 5
            // ms, so delivery still goes on after the close.
            pollfd o = { r.GetSocket(), POLLIN, 0 };
            if (r.IsToSend()) r.SendStep();
            else if (poll(&o, 1, 5) > 0) r.ReceiveStep(true);
            // Delivery is tried on every pass, also when nothing was read, because body left over
            // from an earlier refusal has to be offered again. True covers failed transfers too:
            // it says only that the transfer is over.
            if (r.DeliverData()) return true;
            // A paused request makes no progress by itself, so looping on would only wait for the
            // limit.
            if (r.IsPaused()) return false;
        }
        return false;
    }
    // Pumps an answer that stalls until its head has come, however slow the server's thread:
    // true only if the answer completed instead
    static bool PumpToTheHead( HTTPRequest &r )
    {
        // Pumps in slices of 50 ms and checks for the head between them. The deadline is computed
        // once, so it bounds all the slices together. A false result covers both the head having
        // come and the deadline having passed, which is why callers assert HasHeaders next.
        for (const auto tEnd = VelmoTest::HangDeadline(); !r.HasHeaders() && Clock::now() < tEnd; )
            if (Pump(r, 0.05)) return true;
        return false;
    }

    NetworkManager n;
    LoopbackHttpServer oServer;
    std::vector<HTTPRequest *> aRequests;
};

LoopbackHttpServer::Route Echo( )
{
    LoopbackHttpServer::Route o;
    o.bEcho = true;
    return o;
}

// Fixed body without validators, which keeps the head short and of known length. The byte offsets
// in the fault cases count on that.
LoopbackHttpServer::Route Body( const std::string &s )
{
    LoopbackHttpServer::Route o;
    o.sBody = s;
    o.bValidators = false;
    return o;
}

// Covers the half-open range from iFrom up to but not including iTo: Generated(0, 1000) gives
// 1,000 bytes. The server's own generator supplies the values, so expected and received data agree
// by position.
std::string Generated( uint64_t iFrom, uint64_t iTo )
{
    std::string s;
    for (uint64_t i = iFrom; i < iTo; ++i) s += char(LoopbackHttpServer::GeneratedByte(i));
    return s;
}

Buffer Bytes( const std::string &s )
{
    Buffer o;
    o.AddData(uint32_t(s.size()), s.data());
    return o;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Request texts

TEST_F(HTTPRequestTransferTest, RequestTextsByteForByte)
{
    oServer.SetRoute("/echo", Echo());
    oServer.SetRoute("/echo/a%20b%09%7F%C3%A9%20", Echo());
    const std::string sURL = oServer.GetURL("/echo");
    const String u(sURL.c_str());
    struct Case { const char *pName; HTTPRequest *p; std::string sExpected; };
    std::vector<Case> a;
    const std::string sHost = "Host: 127.0.0.1:" + std::to_string(oServer.GetPort()) + "\r\n";
    // The head lines shared by the GET cases. The request line goes before them, the optional
    // cookie and the referer after.
    const std::string sGetHead = sHost + "User-Agent: Fenlux WebPlayer\r\nContent-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n";
    a.push_back({ "GET", HTTPRequest::CreateGet(&n, u, String()),
                  "GET /echo HTTP/1.0\r\n" + sGetHead + "Referer: localhost\r\n\r\n" });
    a.push_back({ "GET with cookie", HTTPRequest::CreateGet(&n, String((sURL + "?a=1&b=%41").c_str()), String("s=1; t=2; ")),
                  "GET /echo?a=1&b=%41 HTTP/1.0\r\n" + sGetHead + "Cookie: s=1; t=2; \r\nReferer: localhost\r\n\r\n" });
    // Blanks, controls and UTF-8 of the path percent-encoded; the stored URL as given
    a.push_back({ "GET encoded", HTTPRequest::CreateGet(&n, String((sURL + "/a b\t\x7f\xc3\xa9%20").c_str()), String()),
                  "GET /echo/a%20b%09%7F%C3%A9%20 HTTP/1.0\r\n" + sGetHead + "Referer: localhost\r\n\r\n" });
    const std::string sPost = "POST /echo HTTP/1.0\r\n" + sHost + "User-Agent: Fenlux WebPlayer\r\n";
    // The leading lines up to the blank one are taken as extra headers and leave the body: only
    // "body" is counted, hence a length of 4. Their own line ends, LF or CRLF, are kept as given.
    a.push_back({ "form with block", HTTPRequest::CreatePost(u, String("c=1; "), Bytes("X-One: 1\nX-Two: 2\r\n\nbody"), &n),
                  sPost + "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nReferer: localhost\r\nX-One: 1\nX-Two: 2\r\n"
                          "Content-Length: 4\r\nCookie: c=1; \r\n\r\nbody" });
    // A referer in the block replaces the default one, so the text holds a single Referer line.
    // The body is "k=v", 3 bytes.
    a.push_back({ "form with own referer", HTTPRequest::CreatePost(u, String(), Bytes("Referer: me\n\nk=v"), &n),
                  sPost + "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nReferer: me\nContent-Length: 3\r\n\r\nk=v" });
    // One line that is not a header disqualifies the whole block. Everything is then sent as body:
    // 8 + 1 + 12 + 1 + 1 + 4 = 27 bytes, with the two line feeds around the bad line and the blank
    // one counted.
    a.push_back({ "form, line without colon", HTTPRequest::CreatePost(u, String(), Bytes("X-One: 1\nnot a header\n\nbody"), &n),
                  sPost + "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nReferer: localhost\r\nContent-Length: 27\r\n\r\n"
                          "X-One: 1\nnot a header\n\nbody" });
    // A lone CR within a line disqualifies the block in the same way, although the line has a
    // colon. The text after the CR thus stays in the body of 29 bytes and cannot pass for a
    // header.
    a.push_back({ "form, inner CR", HTTPRequest::CreatePost(u, String(), Bytes("X-One: 1\rGET / HTTP/1.0\n\nbody"), &n),
                  sPost + "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nReferer: localhost\r\nContent-Length: 29\r\n\r\n"
                          "X-One: 1\rGET / HTTP/1.0\n\nbody" });
    a.push_back({ "SOAP", HTTPRequest::CreatePost(u, String(), Bytes("<soap:Envelope/>"), &n),
                  sPost + "Content-Type: text/xml; charset=utf-8\r\nConnection: close\r\nReferer: localhost\r\nContent-Length: 16\r\n\r\n<soap:Envelope/>" });
    // The quote, CR and LF of the file name are percent-encoded so that they can't end the quoted
    // name or the line. The length of 186 is 183 bytes of multipart framing plus 3 of data, and
    // the explicit size 3 keeps the leading zero byte.
    a.push_back({ "file", HTTPRequest::CreateFilePost(String("a\"b\r\nc.bin"), u, String("k=v; "), Bytes(std::string("\x00\x01z", 3)), &n),
                  sPost + "Referer: localhost\r\nContent-Type: multipart/form-data; boundary=BraskFile\r\nConnection: close\r\nContent-Length: 186\r\n"
                          "Cookie: k=v; \r\n\r\n"
                          "--BraskFile\r\nContent-Disposition: form-data; name=\"ZVFile\"; filename=\"a%22b%0D%0Ac.bin\"\r\n"
                          "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n" + std::string("\x00\x01z", 3) +
                          "\r\n--BraskFile--\r\n" });
    for (Case &c : a)
    {
        ASSERT_NE(c.p, nullptr) << c.pName;
        EXPECT_EQ(Str(c.p->GetIOBuffer()), c.sExpected) << c.pName;
        EXPECT_TRUE(c.p->IsToSend()) << c.pName;
        EXPECT_EQ(c.p->GetIOBuffer().GetCapacity() < HTTPRequest::kIOBufferSize, true) << c.pName << ": reserved only when started";
    }
    // Has to be read before the next loop, where Start deletes the queued requests. Only the
    // request line is escaped, the stored address keeps its raw bytes.
    EXPECT_EQ(Str(a[2].p->GetURL()), sURL + "/a b\t\x7f\xc3\xa9%20");
    // Each text goes to the echo route as it stands
    for (Case &c : a)
    {
        Sink o;
        // From here c.p is deleted and only the started copy may be used.
        HTTPRequest *p = Start(c.p);
        ASSERT_GE(p->GetIOBuffer().GetCapacity(), HTTPRequest::kIOBufferSize);
        p->SetDataCallback(OnData, &o, nullptr);
        ASSERT_TRUE(Run(*p)) << c.pName;
        // The echo route answers with the request it got, so this compares what went over the
        // wire, not just what was in the buffer.
        EXPECT_EQ(o.sData, c.sExpected) << c.pName;
    }
}

TEST_F(HTTPRequestTransferTest, HostWithoutPathGetsASlash)
{
    HTTPRequest *p = Keep(HTTPRequest::CreateGet(&n, String("http://example.com:8080"), String()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Str(p->GetURL()), "http://example.com:8080/");
    // 43 characters are the request line (16), the Host line (24) and the first three of the next
    // line, which proves that nothing stands between them.
    EXPECT_EQ(Str(p->GetIOBuffer()).substr(0, 43), "GET / HTTP/1.0\r\nHost: example.com:8080\r\nUse");
    EXPECT_EQ(p->GetConnectPort(), 8080);
    HTTPRequest *q = Keep(HTTPRequest::CreateGet(&n, String("https://secure.test"), String()));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->IsSecure());
    EXPECT_EQ(q->GetConnectPort(), 443);
}

// The host line carries the port unless it is the scheme's own, also after a pause rebuilt the text
TEST_F(HTTPRequestTransferTest, HostLineCarriesAPortOtherThanTheSchemes)
{
    struct Case { const char *pURL; const char *pHostLine; };
    const Case aCases[] = {
        { "http://example.test/x",        "Host: example.test\r\n" },
        { "http://example.test:80/x",     "Host: example.test\r\n" },
        { "http://example.test:8080/x",   "Host: example.test:8080\r\n" },
        { "http://example.test:443/x",    "Host: example.test:443\r\n" },
        { "https://example.test/x",       "Host: example.test\r\n" },
        { "https://example.test:443/x",   "Host: example.test\r\n" },
        { "https://example.test:8443/x",  "Host: example.test:8443\r\n" },
        { "https://example.test:80/x",    "Host: example.test:80\r\n" },
    };
    for (const Case &c : aCases)
    {
        HTTPRequest *p = Keep(HTTPRequest::CreateGet(&n, String(c.pURL), String()));
        ASSERT_NE(p, nullptr) << c.pURL;
        const std::string sText = Str(p->GetIOBuffer());
        // Skips past the first line end, so the comparison starts at the second line. Including
        // the closing CRLF in the expected text catches a port that should have been left out.
        EXPECT_EQ(sText.substr(sText.find("\r\n") + 2, std::strlen(c.pHostLine)), c.pHostLine) << c.pURL;
        // Pausing builds the request text again, so the port rule is checked on that second path
        // as well.
        p->SetPaused(true);
        const std::string sRebuilt = Str(p->GetIOBuffer());
        EXPECT_EQ(sRebuilt.substr(sRebuilt.find("\r\n") + 2, std::strlen(c.pHostLine)), c.pHostLine) << c.pURL;
    }
}

// Whoever calls it, no control byte of an address reaches the request: the path and the referer
// are escaped, so the head is the builder's own lines and nothing else
TEST_F(HTTPRequestTransferTest, NoControlByteOfAnAddressReachesTheRequest)
{
    struct Case { const char *pURL; const char *pPage; const char *pRequestLine; const char *pReferer; };
    const Case aCases[] = {
        { "http://h/x\r\nX-Evil: 1", "", "GET /x%0D%0AX-Evil:%201 HTTP/1.0", "Referer: localhost" },
        { "http://h/a\nb\rc\x01\x1f\x7f", "", "GET /a%0Ab%0Dc%01%1F%7F HTTP/1.0", "Referer: localhost" },
        { "http://h/p", "http://h/a\x01\t\x7f x/page", "GET /p HTTP/1.0", "Referer: http://h/a%01%09%7F%20x/" },
    };
    const std::vector<std::string> aNames = { "Host", "User-Agent", "Content-Type", "Connection", "Referer" };
    for (const Case &c : aCases)
    {
        NetworkManager m;
        m.Init(nullptr, nullptr);
        if (c.pPage[0]) m.SetSourcePage(String(c.pPage));
        HTTPRequest *p = HTTPRequest::CreateGet(&m, String(c.pURL), String());
        ASSERT_NE(p, nullptr) << c.pURL;
        const std::string sText = Str(p->GetIOBuffer());
        // Deleted here instead of being kept for TearDown, because it refers to the manager m,
        // which ends with this loop pass.
        Memory::Delete(p);
        ASSERT_EQ(sText.substr(sText.size() - 4), "\r\n\r\n") << c.pURL;
        std::vector<std::string> aLines;
        // Splits the head at each CRLF and stops when just the final empty line is left. An
        // injected line would raise the count above six, the request line plus the five names in
        // aNames.
        for (size_t i = 0; i + 4 <= sText.size(); )
        {
            const size_t j = sText.find("\r\n", i);
            aLines.push_back(sText.substr(i, j - i));
            i = j + 2;
            if (i + 2 == sText.size()) break;
        }
        ASSERT_EQ(aLines.size(), 6u) << sText;
        EXPECT_EQ(aLines[0], c.pRequestLine);
        EXPECT_EQ(aLines[5], c.pReferer);
        for (size_t i = 1; i < aLines.size(); ++i)
        {
            EXPECT_EQ(aLines[i].rfind(aNames[i - 1] + ": ", 0), 0u) << aLines[i];
            for (char ch : aLines[i]) EXPECT_TRUE(uint8_t(ch) >= 0x20 && uint8_t(ch) < 0x7F) << aLines[i];
        }
    }
}

TEST_F(HTTPRequestTransferTest, NothingInjectedRefusesCreation)
{
    struct Case { const char *pURL; const char *pCookie; };
    // Hosts and ports are refused, not escaped, unlike the path: a blank, a line break, user
    // information or an empty host, and ports that are 0, not numeric or one above 65535. Cookies
    // with a line break are refused whatever the address.
    const Case aCases[] = {
        { "http://a b/", "" }, { "http://a\r\nX-Evil: 1/", "" }, { "http://h:0/", "" }, { "http://h:65536/", "" },
        { "http://h:x/", "" }, { "http:///x", "" }, { "http://u@h/", "" },
        { "http://h/", "a=1\r\nX-Evil: 1" }, { "http://h/", "a=1\n" },
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(HTTPRequest::CreateGet(&n, String(c.pURL), String(c.pCookie)), nullptr) << c.pURL << c.pCookie;
        EXPECT_EQ(HTTPRequest::CreatePost(String(c.pURL), String(c.pCookie), Buffer(), &n), nullptr) << c.pURL << c.pCookie;
        EXPECT_EQ(HTTPRequest::CreateFilePost(String("f"), String(c.pURL), String(c.pCookie), Buffer(), &n), nullptr) << c.pURL << c.pCookie;
    }
    // The address is a good one here, so the missing manager alone is the cause of the refusal.
    EXPECT_EQ(HTTPRequest::CreateGet(nullptr, String("http://h/"), String()), nullptr);
    // A referer from a page address holding a line break is refused too
    NetworkManager m;
    m.Init(nullptr, nullptr);
    m.SetSourcePage(String("http://h/x\r\nX-Evil: 1/page"));
    EXPECT_EQ(HTTPRequest::CreateGet(&m, String("http://h/"), String()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Responses

TEST_F(HTTPRequestTransferTest, ResponseTable)
{
    using Route = LoopbackHttpServer::Route;
    const std::string sBody = "0123456789abcdefghij";
    // An iLength of 0 with bOK false and an empty sBody mean "not checked", not an expected value.
    // The same holds for a false bComplete.
    struct Case { const char *pName; Route o; bool bOK; bool bComplete /* checked when true */; uint32_t iLength; bool bUnknown; std::string sBody; };
    std::vector<Case> a;
    a.push_back({ "CRLF", Body(sBody), true, true, 20, false, sBody });
    { Route o = Body(sBody); o.bLineFeedOnly = true; a.push_back({ "LF only", o, true, true, 20, false, sBody }); }
    { Route o = Body(sBody); o.oFaults.bOneByteSegments = true; a.push_back({ "1-byte segments", o, true, true, 20, false, sBody }); }
    { Route o = Body(sBody); o.bLineFeedOnly = true; o.oFaults.bOneByteSegments = true; a.push_back({ "LF only, 1-byte segments", o, true, true, 20, false, sBody }); }
    { Route o = Body("gone"); o.iStatus = 404; o.sReason = "Not Found"; o.aHeaders = { "X-Note: 200 OK" }; a.push_back({ "404 mentioning 200 OK", o, false, false, 4, false, "" }); }  // ends on the head
    { Route o = Body(sBody); o.sStatusLine = "HTTP/1.0 200 ok"; a.push_back({ "lower-case 200", o, true, true, 20, false, sBody }); }
    { Route o = Body(sBody); o.bContentLength = false; a.push_back({ "no length, ends at the close", o, true, true, 0, true, sBody }); }
    { Route o = Body(sBody); o.oFaults.iTruncateBodyAt = 7; a.push_back({ "truncated", o, false, true, 20, false, sBody.substr(0, 7) }); }
    { Route o = Body(sBody); o.oFaults.iResetAfter = 65; a.push_back({ "reset mid-body", o, false, true, 20, false, "" }); }
    { Route o = Body(sBody); o.bContentLength = false; o.oFaults.iResetAfter = 45; a.push_back({ "reset mid-body, no length", o, false, true, 0, true, "" }); }
    { Route o = Body(sBody); o.aHeaders = { "Transfer-Encoding: chunked" }; a.push_back({ "chunked", o, false, true, 20, false, "" }); }
    { Route o = Body(sBody); o.bContentLength = false; o.aHeaders = { "Content-Length: 12x" }; a.push_back({ "bad length", o, false, true, 0, false, "" }); }
    { Route o = Body(sBody); o.aHeaders = { "X-Fill: " + std::string(70000, 'x') }; o.oFaults.bHeadersWithoutEnd = true; a.push_back({ "64 KiB of head without end", o, false, true, 0, false, "" }); }
    { Route o = Body(sBody); o.oFaults.bCloseBeforeHeaders = true; a.push_back({ "closed before the head", o, false, true, 0, false, "" }); }
    { Route o = Body(sBody + "EXTRA"); o.aHeaders = { "Content-Length: 20" }; o.bContentLength = false; a.push_back({ "more than announced", o, true, true, 20, false, sBody }); }
    // Each case replaces the same route and gets a new request, so no state carries over from one
    // answer to the next.
    for (Case &c : a)
    {
        SCOPED_TRACE(c.pName);
        oServer.SetRoute("/r", c.o);
        HTTPRequest *p = Get("/r");
        ASSERT_NE(p, nullptr);
        // Expected even for the broken answers: they have to be noticed as failed, not run into
        // the hang limit.
        EXPECT_TRUE(Pump(*p));
        EXPECT_EQ(p->IsStatusOK(), c.bOK);
        if (c.bComplete) { EXPECT_TRUE(p->IsComplete()); }
        if (c.bOK || c.iLength) { EXPECT_EQ(p->GetContentLength(), c.iLength); }
        if (c.bOK) { EXPECT_EQ(p->IsLengthUnknown(), c.bUnknown); }
        if (!c.sBody.empty()) { EXPECT_EQ(Str(p->GetResponseBody()), c.sBody); }
        // Holds in particular for the head of more than 70,000 bytes, which has to be given up at
        // 64 KiB instead of being collected to its end.
        EXPECT_LE(p->GetResponseHeaders().GetLength(), 65536u);
    }
}

TEST_F(HTTPRequestTransferTest, CookiesFromEverySetCookieLine)
{
    LoopbackHttpServer::Route o = Body("x");
    o.aHeaders = { "Set-Cookie: sid=abc; Path=/; HttpOnly", "Set-Cookie: lang=en" };
    oServer.SetRoute("/c", o);
    Sink s;
    HTTPRequest *p = Get("/c", &s);
    ASSERT_TRUE(Run(*p));
    // Only the name and value of each line are kept, the attributes after the first semicolon are
    // dropped. Each pair ends in "; ", the same form in which CreateGet takes its cookies.
    EXPECT_EQ(Str(p->GetCookies()), "sid=abc; lang=en; ");
    // Without a data callback: done on the head, body dropped, cookies collected
    HTTPRequest *q = Get("/c");
    ASSERT_TRUE(Run(*q));
    EXPECT_EQ(Str(q->GetCookies()), "sid=abc; lang=en; ");
    EXPECT_EQ(q->GetResponseBody().GetDataSize(), 0u);
}

TEST_F(HTTPRequestTransferTest, FailureReachesTheCallbackAsMinus2)
{
    LoopbackHttpServer::Route o = Body("gone");
    o.iStatus = 404;
    oServer.SetRoute("/gone", o);
    Sink s;
    HTTPRequest *p = Get("/gone", &s);
    ASSERT_TRUE(Run(*p));
    ASSERT_FALSE(s.aSizes.empty());
    EXPECT_EQ(s.aSizes.back(), -2);
    // The failure is reported exactly once, and the body of the error page does not reach the
    // sink.
    EXPECT_EQ(std::count(s.aSizes.begin(), s.aSizes.end(), -2), 1);
    EXPECT_EQ(s.sData, "");
}

// The undelivered body stops the reading at 4 MiB; delivering lets it go on. Event-driven: passes
// run on the socket's readiness, and once the bound is reached the socket still has bytes waiting
// while pass after pass takes none of them.
TEST_F(HTTPRequestTransferTest, UndeliveredBodyIsBounded)
{
    LoopbackHttpServer::Route o;
    o.iGeneratedSize = 6u << 20;
    oServer.SetRoute("/big", o);
    Sink s;
    // Only the answer for incomplete data is changed. All pieces are refused, so the body piles up
    // in the request while DeliverData is still called on each pass.
    s.iAnswer = HTTPRequest::kDataNotConsumed;
    HTTPRequest *p = Get("/big", &s);
    uint32_t iMax = 0;
    // Each pass waits for the socket (a second at most: a guard, never the measure)
    for (int i = 0; i < 100000 && !p->IsComplete() && iMax < HTTPRequest::kMaxUndeliveredBody; ++i)
    {
        if (p->IsToSend())
        {
            p->SendStep();                                      // connects first
            continue;
        }
        pollfd q = { p->GetSocket(), POLLIN, 0 };
        if (poll(&q, 1, 1000) <= 0) continue;
        p->ReceiveStep(true);
        p->DeliverData();
        iMax = std::max(iMax, p->GetResponseBody().GetDataSize());
    }
    ASSERT_GE(iMax, HTTPRequest::kMaxUndeliveredBody);
    // The bound is tested before a read, so the last read may overshoot it by up to one I/O
    // buffer, but not by more.
    EXPECT_LT(iMax, HTTPRequest::kMaxUndeliveredBody + HTTPRequest::kIOBufferSize + 1);
    // The rest of the 6 MiB is on its way: the socket turns readable, and stays unread
    for (int i = 0; i < 20; ++i)
    {
        pollfd q = { p->GetSocket(), POLLIN, 0 };
        // Shows that unread bytes are waiting. Without this check the unchanged size below could
        // just mean that the server had sent nothing.
        ASSERT_EQ(poll(&q, 1, VelmoTest::kHangMilliseconds), 1) << i;
        EXPECT_FALSE(p->ReceiveStep(true)) << i;
        p->DeliverData();
        EXPECT_EQ(p->GetResponseBody().GetDataSize(), iMax) << i;
    }
    EXPECT_FALSE(p->IsComplete());
    s.iAnswer = 1;
    ASSERT_TRUE(Run(*p));
    // The refused bytes were not stored by the sink, so the exact size shows that the first
    // accepted delivery brought the whole backlog once, with nothing lost or doubled.
    EXPECT_EQ(s.sData.size(), size_t(6u << 20));
    EXPECT_EQ(s.sData, Generated(0, 6u << 20));
    EXPECT_EQ(p->GetBytesDelivered(), uint64_t(6u << 20));
}

// ---------------------------------------------------------------------------------------------
// Data callback contract

TEST_F(HTTPRequestTransferTest, DataCallbackResultTable)
{
    Timer::SetClock(ReadFakeClock);
    LoopbackHttpServer::Route o = Body("0123456789");
    o.aHeaders = { "Set-Cookie: a=1" };
    oServer.SetRoute("/d", o);
    // The same body under a second path without a length, since one answer in the table is treated
    // differently when the length is unknown.
    o.bContentLength = false;
    oServer.SetRoute("/u", o);
    struct Case
    {
        int32_t iResult; const char *pPath; bool bDone; uint64_t iDelivered; uint32_t iBodyLeft; bool bCookies;
        bool bRestartFirst; bool bRestartRepeated; bool bPaused; bool bWarning;
    };
    // Reading the rows: 0 and -2 both end the transfer, but -2 drops the cookies and warns. -1
    // keeps the 10 bytes and restarts the clock the first time only. -16 restarts it each time,
    // yet not at all when the length is unknown. 5 takes the bytes but waits for a further answer.
    const Case aCases[] = {
        { 0,    "/d", true,  10, 0,  true,  false, false, false, false },
        { -1,   "/d", false, 0,  10, false, true,  false, false, false },
        { -2,   "/d", true,  10, 0,  false, false, false, false, true },
        { -16,  "/d", false, 0,  10, false, true,  true,  false, false },
        { -16,  "/u", false, 0,  10, false, false, false, false, false },
        { -256, "/d", false, 0,  0,  false, true,  false, true,  false },
        { 5,    "/d", false, 10, 0,  false, true,  false, false, false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.iResult) + c.pPath);
        {
            std::lock_guard<std::mutex> oGuard(oLinesLock);
            aLines.clear();
        }
        Sink s;
        s.iAnswer = c.iResult;
        // The whole body is in before the first delivery, so the callback is called as complete
        // and this is the answer that counts.
        s.iAnswerAtEnd = c.iResult;
        s.bKeepAll = true;
        HTTPRequest *p = Get(c.pPath, &s);
        ASSERT_TRUE(Pump(*p));
        ASSERT_TRUE(p->IsStatusOK());
        // Asked before the clock moves, so that the activity of the pump counts at the old time.
        // The 1.5 s that follow then exceed the limit unless the callback's answer restarts the
        // clock.
        EXPECT_FALSE(p->IsTimedOut());                          // takes the thread's activity
        Advance(1.5);                                           // beyond the 1 s limit
        EXPECT_EQ(p->DeliverData(), c.bDone);
        EXPECT_EQ(p->GetLastResult(), c.iResult);
        EXPECT_EQ(p->GetBytesDelivered(), c.iDelivered);
        EXPECT_EQ(p->GetResponseBody().GetDataSize(), c.iBodyLeft);
        EXPECT_EQ(!p->GetCookies().IsEmpty(), c.bCookies);
        EXPECT_EQ(p->IsPaused(), c.bPaused);
        EXPECT_EQ(p->IsTimedOut(), !c.bRestartFirst);
        // The sink keeps refused bytes here, so this also shows that one DeliverData offers the
        // body once.
        EXPECT_EQ(s.sData, "0123456789");
        const std::vector<std::string> l = Lines();
        EXPECT_EQ(!l.empty() && l.back() == "102:" + oServer.GetURL(c.pPath) + " cannot be processed.", c.bWarning);
        if (c.bDone || c.bPaused) continue;
        // The same answer again restarts the clock only where the rule says so
        Advance(1.5);
        EXPECT_FALSE(p->DeliverData());
        EXPECT_EQ(p->IsTimedOut(), !c.bRestartRepeated);
    }
}

TEST_F(HTTPRequestTransferTest, TimeOutLimitDoubledBeforeTheHead)
{
    Timer::SetClock(ReadFakeClock);
    LoopbackHttpServer::Route o = Body("0123456789");
    // Five bytes end within the status line, so no head can be recognised.
    o.oFaults.iStallAfter = 5;
    oServer.SetRoute("/stall", o);
    HTTPRequest *p = Get("/stall");
    EXPECT_FALSE(Pump(*p, 0.3));
    EXPECT_FALSE(p->HasHeaders());
    EXPECT_FALSE(p->IsTimedOut());
    Advance(1.5);
    EXPECT_FALSE(p->IsTimedOut());                              // 2 s before the head
    Advance(1.0);
    // 2.5 s have passed in total, beyond the doubled limit of 2 s.
    EXPECT_TRUE(p->IsTimedOut());
    p->EndAtTimeOut();
    EXPECT_FALSE(p->IsStatusOK());
    // With the head, a time-out before the last byte fails; without a length too: only a clean
    // close ends such a body
    o.oFaults.iStallAfter = 60;
    oServer.SetRoute("/stall", o);
    HTTPRequest *q = Get("/stall");
    EXPECT_FALSE(Pump(*q, 0.3));
    EXPECT_FALSE(PumpToTheHead(*q));
    ASSERT_TRUE(q->HasHeaders());
    EXPECT_FALSE(q->IsTimedOut());
    Advance(1.5);
    // 1.5 s are enough now: with the head in, the plain limit of 1 s applies.
    EXPECT_TRUE(q->IsTimedOut());
    q->EndAtTimeOut();
    EXPECT_FALSE(q->IsStatusOK());
    o.bContentLength = false;
    // Without the length line the head shrinks to 38 bytes, and again two body bytes arrive before
    // the stall.
    o.oFaults.iStallAfter = 40;
    oServer.SetRoute("/stall", o);
    HTTPRequest *r = Get("/stall");
    EXPECT_FALSE(Pump(*r, 0.3));
    EXPECT_FALSE(PumpToTheHead(*r));
    ASSERT_TRUE(r->HasHeaders());
    r->EndAtTimeOut();
    EXPECT_FALSE(r->IsStatusOK());
    EXPECT_TRUE(r->IsComplete());
}

// ---------------------------------------------------------------------------------------------
// Pause and resume

class HTTPRequestResumeTest : public HTTPRequestTransferTest
{
protected:
    static constexpr uint32_t kSize = 5000;
    // Head of the file route without validators, so the stall falls after exactly 1,000 body bytes
    void SetUp( ) override
    {
        HTTPRequestTransferTest::SetUp();
        oRoute.iGeneratedSize = kSize;
        oRoute.bValidators = false;
        const std::string sHead = "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n";
        // The head is 60 bytes long, so the server stalls after 1,060. The text in sHead must
        // match what the server sends, or the stall falls at another body offset.
        oRoute.oFaults.iStallAfter = int64_t(sHead.size() + 1000);
        oServer.SetRoute("/file", oRoute);
    }
    // Takes the first 1,000 bytes, then pauses
    HTTPRequest *FirstThousandThenPause( Sink &s )
    {
        HTTPRequest *p = Get("/file", &s);
        const Clock::time_point oStart = Clock::now();
        while (SecondsSince(oStart) < VelmoTest::kHangSeconds)
        {
            pollfd q = { p->GetSocket(), POLLIN, 0 };
            if (p->IsToSend()) p->SendStep();
            else if (poll(&q, 1, 5) > 0) p->ReceiveStep(true);
            // No delivery takes place in this loop, so all the bytes gather in the body, and the
            // stall makes it stop at exactly 1,000.
            if (p->HasHeaders() && p->GetResponseBody().GetDataSize() == 1000) break;
        }
        EXPECT_FALSE(p->DeliverData());
        EXPECT_EQ(p->GetBytesDelivered(), 1000u);
        // Set after the first delivery has taken the 1,000 bytes: the next DeliverData has no new
        // data, and the pause falls on a clean offset.
        s.iAnswer = HTTPRequest::kDataPause;
        EXPECT_FALSE(p->DeliverData());
        EXPECT_TRUE(p->IsPaused());
        EXPECT_EQ(p->GetSocket(), -1);
        EXPECT_EQ(Str(p->GetRangeHeader()), "Range: bytes=1000-\n");
        const std::string sText = Str(p->GetIOBuffer());
        // The range line ends in a bare LF and is followed by the empty line that closes the head.
        EXPECT_NE(sText.find("\r\nRange: bytes=1000-\n\r\n"), std::string::npos) << sText;
        // The sink has to accept again and the stall has to go before the copy is sent, otherwise
        // the resumed transfer would pause or hang again. A caller may still replace the route
        // before it runs the copy.
        s.iAnswer = 1;
        oRoute.oFaults.iStallAfter = -1;
        oServer.SetRoute("/file", oRoute);
        // Back on a channel: a fresh copy, unpaused
        HTTPRequest *q = Keep(Memory::New<HTTPRequest>(&n));
        // The copy carries over the delivered count and the range, so it continues at byte 1,000.
        // The paused original stays with the fixture until TearDown.
        q->CopyFrom(*p);
        q->SetPaused(false);
        return q;
    }
    LoopbackHttpServer::Route oRoute;
};

TEST_F(HTTPRequestResumeTest, ResumesAgainstA206)
{
    Sink s;
    HTTPRequest *p = FirstThousandThenPause(s);
    ASSERT_TRUE(Run(*p));
    EXPECT_TRUE(p->IsStatusOK());
    EXPECT_EQ(s.sData, Generated(0, kSize));
    EXPECT_EQ(s.iContentLength, kSize);                         // the whole file, not the part
    EXPECT_EQ(p->GetBytesDelivered(), uint64_t(kSize));
    // The stalled first answer may still be open: the resumed one is recorded once done
    // (the server records a connection once it has closed it: waited for)
    bool bPartial = false;
    const Clock::time_point oStart = Clock::now();
    while (!bPartial && SecondsSince(oStart) < VelmoTest::kHangSeconds)
    {
        // The range line singles out the resumed connection among the records, so the status of
        // the first answer can't be mistaken for it.
        for (const LoopbackHttpServer::Record &r : oServer.GetRecords())
            if (r.sRequest.find("Range: bytes=1000-\n\r\n") != std::string::npos) bPartial = r.sSent.find("206 Partial Content") != std::string::npos;
        if (!bPartial) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(bPartial);
}

TEST_F(HTTPRequestResumeTest, ServerIgnoringTheRangeGivesTheContinuation)
{
    // The first request carries no range, so this affects the resumed one only: it gets all 5,000
    // bytes from the start.
    oServer.SetRangesEnabled(false);
    Sink s;
    HTTPRequest *p = FirstThousandThenPause(s);
    ASSERT_TRUE(Run(*p));
    EXPECT_TRUE(p->IsStatusOK());
    // The first 1,000 bytes of the second answer are skipped, not delivered again. The sink ends
    // with 5,000 bytes, where a plain append would give 6,000.
    EXPECT_EQ(s.sData, Generated(0, kSize));
    EXPECT_EQ(s.iContentLength, kSize);
    EXPECT_EQ(p->GetBytesDelivered(), uint64_t(kSize));
}

TEST_F(HTTPRequestResumeTest, WrongContentRangeFails)
{
    Sink s;
    HTTPRequest *p = FirstThousandThenPause(s);
    LoopbackHttpServer::Route o = oRoute;
    o.iStatus = 206;                                            // answered from byte 0
    o.sReason = "Partial Content";
    // Replaces the route that the helper set up, before the resumed copy is sent.
    oServer.SetRoute("/file", o);
    ASSERT_TRUE(Run(*p));
    EXPECT_FALSE(p->IsStatusOK());
    EXPECT_EQ(s.aSizes.back(), -2);
    // The sink still holds just the part from before the pause: none of the bytes from the wrong
    // offset were passed on.
    EXPECT_EQ(s.sData, Generated(0, 1000));
}
