#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/ServerTables.h"

#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/net/HangingListener.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/RefusedPort.h"
#include "support/net/SilentListener.h"
#include "support/net/Socks4Proxy.h"
#include "support/net/TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::HangingListener;
using VelmoTest::LoopbackHttpServer;
using VelmoTest::RefusedPort;
using VelmoTest::Socks4Proxy;
using VelmoTest::TestCertificates;

namespace {

std::mutex oLinesLock;
std::vector<std::string> aLines;
void OnLine( int iCategory, const char *p )
{
    std::lock_guard<std::mutex> oGuard(oLinesLock);
    aLines.push_back(std::to_string(iCategory) + ":" + p);
}

typedef std::chrono::steady_clock Clock;
double SecondsSince( Clock::time_point o ) { return std::chrono::duration<double>(Clock::now() - o).count(); }
std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

// The fake clock of the time-out cases, in the timer's ticks
std::atomic<int64_t> iFakeTicks { 1000 };
int64_t ReadFakeClock( ) { return iFakeTicks.load(); }
void Advance( double fSeconds ) { iFakeTicks += int64_t(fSeconds * double(Timer::iProcessorFrequency)); }

// The wake-up hook, asked on the manager's thread after each connection attempt that failed:
// it notes when the attempt ended and lets the request try again
std::mutex oAttemptsLock;
std::vector<Clock::time_point> aAttemptEnds;
bool OnAttemptFailed( void * )
{
    std::lock_guard<std::mutex> oGuard(oAttemptsLock);
    aAttemptEnds.push_back(Clock::now());
    return true;
}
std::vector<Clock::time_point> AttemptEnds( )
{
    std::lock_guard<std::mutex> oGuard(oAttemptsLock);
    return aAttemptEnds;
}

// What a requester saw, and what it answers
struct Sink
{
    std::string sData;
    int iCalls = 0;
    int iFailures = 0;                                          // calls with -2
    bool bDone = false;                                         // complete, or failed
    int32_t iPauseAfterBytes = -1;                              // answers pause once this much came
    bool bPaused = false;
    bool bKeepPaused = false;                                   // the pause callback's answer
    bool bCancel = false;                                       // the cancel callback's answer
};

int32_t OnData( const uint8_t *p, int32_t n, uint32_t, bool bComplete, const String &, void *pArg1, void * )
{
    Sink &o = *static_cast<Sink *>(pArg1);
    ++o.iCalls;
    if (n == HTTPRequest::kDataRejected)
    {
        ++o.iFailures;
        o.bDone = true;
        return 0;
    }
    if (!bComplete && o.iPauseAfterBytes >= 0 && !o.bPaused && int32_t(o.sData.size()) >= o.iPauseAfterBytes)
    {
        // Not taken: the next attempt asks for them again with its range
        o.bPaused = true;
        o.bKeepPaused = true;
        return HTTPRequest::kDataPause;
    }
    if (n > 0 && p) o.sData.append(reinterpret_cast<const char *>(p), size_t(n));
    if (bComplete) o.bDone = true;
    return bComplete ? HTTPRequest::kDataDone : 1;
}

bool OnPause( void *pArg1, void * ) { return static_cast<Sink *>(pArg1)->bKeepPaused; }
bool OnCancel( void *pArg1, void * ) { return static_cast<Sink *>(pArg1)->bCancel; }

std::string GeneratedBody( uint64_t n )
{
    std::string s(n, '\0');
    for (uint64_t i = 0; i < n; ++i) s[i] = char(LoopbackHttpServer::GeneratedByte(i));
    return s;
}

class HTTPConnectionManagerTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        {
            std::lock_guard<std::mutex> oGuard(oLinesLock);
            aLines.clear();
        }
        Log::SetWarningCallback(OnLine);
        InitManager(nullptr);
        ASSERT_TRUE(oServer.Start());
    }
    void TearDown( ) override
    {
        pNetwork.reset();
        Log::SetWarningCallback(nullptr);
        Timer::SetClock(nullptr);
        oServer.Stop();
    }
    void InitManager( const char *pProxy )
    {
        pNetwork.reset();
        ScopedEnv l("socks_proxy", pProxy), u("SOCKS_PROXY", nullptr);
        pNetwork = std::make_unique<NetworkManager>();
        pNetwork->Init(nullptr, nullptr);
        pNetwork->SetClientType(1);
        pNetwork->SetSocketTimeout(kSocketTimeout);
        pNetwork->SetTrustFile(String(TestCertificates::Get().GetAuthorityFile().c_str()));
    }
    HTTPConnectionManager &H( ) { return *pNetwork->GetHTTPConnectionManager(); }
    std::vector<std::string> Lines( )
    {
        std::lock_guard<std::mutex> oGuard(oLinesLock);
        return aLines;
    }
    std::string LastLine( )
    {
        std::lock_guard<std::mutex> oGuard(oLinesLock);
        return aLines.empty() ? std::string() : aLines.back();
    }
    void Get( const std::string &sURL, Sink &o, const char *pCookie = "" )
    {
        H().CreateHTTPGetRequest(OnData, &o, nullptr, OnPause, &o, nullptr, OnCancel, &o, nullptr, String(sURL.c_str()), String(pCookie));
    }
    // Frames until bDone (bounded only against a hang); each frame's longest Update is kept
    int RunUntil( const std::function<bool()> &bDone, const std::function<void(int)> &onFrame = nullptr )
    {
        const Clock::time_point oStart = Clock::now();
        int iFrame = 0;
        while (!bDone() && SecondsSince(oStart) < VelmoTest::kHangSeconds)
        {
            const Clock::time_point oFrame = Clock::now();
            H().Update();
            fLongestUpdate = std::max(fLongestUpdate, SecondsSince(oFrame));
            if (onFrame) onFrame(iFrame);
            ++iFrame;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return iFrame;
    }
    int RunIdle( int iFrames ) { int i = 0; RunUntil([&] { return i++ >= iFrames; }); return i; }
    // The server records a connection once it has ended: wait until n are there
    static void WaitForRecords( const LoopbackHttpServer &s, size_t n )
    {
        const Clock::time_point oStart = Clock::now();
        while (s.GetRecords().size() < n && SecondsSince(oStart) < VelmoTest::kHangSeconds) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A request that cannot connect fails at its own time-out, twice the socket time-out while no
    // head came, read on the fake clock: still waiting just before it (through a further attempt),
    // failed once past it. An attempt that waits on its socket (bWaits: a connect that hangs, a
    // proxy that never ends its reply) gives up at the socket time-out, which only the wall clock
    // measures: not before it, and before twice it, where a wait lengthened to twice its value
    // could not have ended however fast the machine.
    // sReason: how the failure line after it begins, the reason in words
    void ExpectFailureAtTheTimeOut( const std::string &sURL, bool bWaits, const std::string &sReason = "" )
    {
        Timer::SetClock(ReadFakeClock);
        {
            std::lock_guard<std::mutex> oGuard(oLinesLock);
            aLines.clear();
        }
        {
            std::lock_guard<std::mutex> oGuard(oAttemptsLock);
            aAttemptEnds.clear();
        }
        pNetwork->SetWakeUpConnectionCallback(OnAttemptFailed, nullptr);
        constexpr double kOwnLimit = 2.0 * kSocketTimeout;
        constexpr double kTick = 0.05;                          // a system timer may end this much early
        Sink s;
        const Clock::time_point oPlaced = Clock::now();
        Get(sURL, s);
        RunUntil([&] { return s.bDone || !AttemptEnds().empty(); });
        ASSERT_FALSE(s.bDone) << LastLine();
        const double fFirst = std::chrono::duration<double>(AttemptEnds().front() - oPlaced).count();
        if (bWaits)
        {
            EXPECT_GE(fFirst, kSocketTimeout - kTick);
            EXPECT_LT(fFirst, 2.0 * kSocketTimeout - kTick);
        }
        Advance(kOwnLimit - 0.1);
        RunUntil([&] { return s.bDone || AttemptEnds().size() >= 2; });
        EXPECT_FALSE(s.bDone) << LastLine();
        Advance(0.2);
        RunUntil([&] { return s.bDone; });
        ASSERT_TRUE(s.bDone);
        EXPECT_EQ(s.iFailures, 1);
        const std::vector<std::string> a = Lines();
        EXPECT_NE(std::find(a.begin(), a.end(), "102:" + sURL + " timeout"), a.end()) << LastLine();
        if (!sReason.empty()) { EXPECT_TRUE(HasLineStarting("102:" + sURL + ": " + sReason)) << LastLine(); }
    }
    bool HasLineStarting( const std::string &sHead )
    {
        const std::vector<std::string> a = Lines();
        return std::any_of(a.begin(), a.end(), [&]( const std::string &s ) { return s.rfind(sHead, 0) == 0; });
    }
    int CountRequests( const LoopbackHttpServer &s, const std::string &sPath ) const
    {
        int n = 0;
        for (const LoopbackHttpServer::Record &r : s.GetRecords()) if (r.sRequest.rfind("GET " + sPath + " ", 0) == 0 || r.sRequest.rfind("POST " + sPath + " ", 0) == 0) ++n;
        return n;
    }

    static constexpr uint32_t kSocketTimeout = 1;               // seconds

    std::unique_ptr<NetworkManager> pNetwork;
    LoopbackHttpServer oServer;
    double fLongestUpdate = 0.0;
};

LoopbackHttpServer::Route File( uint64_t iSize )
{
    LoopbackHttpServer::Route o;
    o.iGeneratedSize = iSize;
    return o;
}

LoopbackHttpServer::Route Redirect( int iStatus, const char *pReason, const std::string &sLocation )
{
    LoopbackHttpServer::Route o;
    o.iStatus = iStatus;
    o.sReason = pReason;
    o.aHeaders.push_back("Location: " + sLocation);
    o.sBody = "moved";
    o.bValidators = false;
    return o;
}

} // namespace

TEST_F(HTTPConnectionManagerTest, SecondRequestWaitsForTheCloseAndAQuietFrame)
{
    oServer.SetRoute("/a", File(3000));
    oServer.SetRoute("/b", File(5000));
    Sink a, b;
    Get(oServer.GetURL("/a"), a);
    Get(oServer.GetURL("/b"), b);
    EXPECT_EQ(H().GetQueuedCount(), 2u);
    int iDoneFrame = -1, iStartFrame = -1;
    uint32_t iMostChannels = 0;
    RunUntil([&] { return a.bDone && b.bDone; }, [&]( int iFrame )
    {
        iMostChannels = std::max(iMostChannels, H().GetOccupiedChannelCount());
        if (a.bDone && iDoneFrame < 0) iDoneFrame = iFrame;
        if (H().GetQueuedCount() == 0 && iStartFrame < 0) iStartFrame = iFrame;
    });
    ASSERT_TRUE(a.bDone && b.bDone);
    EXPECT_TRUE(a.sData == GeneratedBody(3000));
    EXPECT_TRUE(b.sData == GeneratedBody(5000));
    EXPECT_EQ(iMostChannels, 1u);
    // Closed in one frame, freed in the next, started only in the quiet frame after
    EXPECT_GE(iStartFrame, iDoneFrame + 2);
    EXPECT_EQ(H().GetLockWaitCount(), 0u);
}

TEST_F(HTTPConnectionManagerTest, ChannelLimitFollowsTheStreamsOption)
{
    struct Case { int32_t iOption; uint32_t iChannels; } aCases[] = { { 20, 8 }, { 0, 1 }, { 3, 3 } };
    LoopbackHttpServer::Route o = File(2000);
    o.oFaults.iDelayFirstByteMs = 300;
    oServer.SetRoute("/slow", o);
    for (const Case &c : aCases)
    {
        pNetwork->SetMaxRequests(c.iOption);
        EXPECT_EQ(H().GetMaxRequests(), c.iChannels);
        std::vector<Sink> aSinks(12);
        for (Sink &s : aSinks) Get(oServer.GetURL("/slow"), s);
        uint32_t iMost = 0;
        RunUntil([&] { return std::all_of(aSinks.begin(), aSinks.end(), []( const Sink &s ) { return s.bDone; }); },
                 [&]( int ) { iMost = std::max(iMost, H().GetOccupiedChannelCount()); });
        EXPECT_EQ(iMost, c.iChannels) << c.iOption;
        for (const Sink &s : aSinks) EXPECT_EQ(s.sData.size(), 2000u);
        RunIdle(3);
    }
}

TEST_F(HTTPConnectionManagerTest, PausedQueuedRequestIsSkippedThenResumesWithARange)
{
    const uint64_t iSize = 300000;
    LoopbackHttpServer::Route o = File(iSize);
    o.oFaults.iThrottleBytesPerSecond = 1000000;
    oServer.SetRoute("/big", o);
    oServer.SetRoute("/other", File(100));
    Sink a, b;
    a.iPauseAfterBytes = 1000;
    Get(oServer.GetURL("/big"), a);
    RunUntil([&] { return a.bPaused && H().GetQueuedCount() == 1; });
    ASSERT_TRUE(a.bPaused);
    Get(oServer.GetURL("/other"), b);
    // While a stays paused, b takes the channel
    RunUntil([&] { return b.bDone; });
    EXPECT_TRUE(b.bDone);
    EXPECT_FALSE(a.bDone);
    a.bKeepPaused = false;
    RunUntil([&] { return a.bDone; });
    ASSERT_TRUE(a.bDone);
    EXPECT_TRUE(a.sData == GeneratedBody(iSize)) << a.sData.size();
    // The server records a connection once it ends: the cut one may come last
    const Clock::time_point oStart = Clock::now();
    while (CountRequests(oServer, "/big") < 2 && SecondsSince(oStart) < VelmoTest::kHangSeconds) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int iRanges = 0;
    for (const LoopbackHttpServer::Record &r : oServer.GetRecords())
        if (r.sRequest.rfind("GET /big ", 0) == 0 && r.sRequest.find("Range: bytes=") != std::string::npos) ++iRanges;
    EXPECT_EQ(CountRequests(oServer, "/big"), 2);
    EXPECT_EQ(iRanges, 1);
}

TEST_F(HTTPConnectionManagerTest, CancelledRequestsNeverConnect)
{
    oServer.SetRoute("/x", File(100));
    LoopbackHttpServer::Route o = File(100000);
    o.oFaults.iThrottleBytesPerSecond = 50000;
    oServer.SetRoute("/slow", o);
    Sink c, a1, a2, last;
    c.bCancel = true;
    Get(oServer.GetURL("/x"), c);
    RunIdle(5);
    EXPECT_EQ(H().GetQueuedCount(), 0u);
    EXPECT_EQ(c.iCalls, 0);
    // Two requests of one requester: one running, one queued; both go
    Sink &owner = a1;
    H().CreateHTTPGetRequest(OnData, &owner, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, String(oServer.GetURL("/slow").c_str()), String());
    H().CreateHTTPGetRequest(OnData, &owner, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, String(oServer.GetURL("/x").c_str()), String());
    Get(oServer.GetURL("/x"), last);
    RunUntil([&] { return H().GetOccupiedChannelCount() == 1 && owner.iCalls > 0; });
    H().CancelRequestsOf(&owner);
    const int iCalls = owner.iCalls;
    RunUntil([&] { return last.bDone; });
    EXPECT_TRUE(last.bDone);
    EXPECT_EQ(owner.iCalls, iCalls);
    // The server records a connection once it ends; a little later the count must still be 1
    const Clock::time_point oStart = Clock::now();
    while (CountRequests(oServer, "/x") < 1 && SecondsSince(oStart) < VelmoTest::kHangSeconds) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RunIdle(20);
    EXPECT_EQ(CountRequests(oServer, "/x"), 1);             // only "last": the cancelled ones never connected
    (void)a2;
}

TEST_F(HTTPConnectionManagerTest, ManyFilesEndWithinTheStartRule)
{
    oServer.SetRoute("/f", File(10240));
    for (int iLimit : { 1, 8 })
    {
        pNetwork->SetMaxRequests(iLimit);
        std::vector<Sink> aSinks(200);
        for (Sink &s : aSinks) Get(oServer.GetURL("/f"), s);
        const int iFrames = RunUntil([&] { return std::all_of(aSinks.begin(), aSinks.end(), []( const Sink &s ) { return s.bDone; }); });
        for (const Sink &s : aSinks) ASSERT_EQ(s.sData.size(), 10240u);
        // One start per quiet frame; with one channel each file also needs its closing and freeing frames
        EXPECT_GE(iFrames, iLimit == 1 ? 600 : 200) << iLimit;
        RunIdle(3);
    }
    EXPECT_EQ(H().GetLockWaitCount(), 0u);
}

TEST_F(HTTPConnectionManagerTest, Redirects)
{
    // No case waits for a time-out: a loaded machine may take seconds for the TLS handshakes
    pNetwork->SetSocketTimeout(uint32_t(VelmoTest::kHangSeconds));
    LoopbackHttpServer oTLS(LoopbackHttpServer::kTLS);
    ASSERT_TRUE(oTLS.Start());
    const std::string sTLSRoot = "https://localhost:" + std::to_string(oTLS.GetPort());
    oServer.SetRoute("/target", File(1234));
    oServer.SetRoute("/dir/target", File(4321));
    oTLS.SetRoute("/target", File(999));
    oServer.SetRoute("/r301", Redirect(301, "Moved Permanently", oServer.GetURL("/target")));
    oServer.SetRoute("/dir/r302", Redirect(302, "Found", "target"));
    oServer.SetRoute("/dir/r307", Redirect(307, "Temporary Redirect", "/target"));
    oServer.SetRoute("/loop", Redirect(302, "Found", "/loop"));
    oTLS.SetRoute("/keep", Redirect(302, "Found", "target"));
    oTLS.SetRoute("/down", Redirect(302, "Found", oServer.GetURL("/target")));
    oServer.SetRoute("/nohost", Redirect(302, "Found", "http:///target"));
    LoopbackHttpServer::Route oFirst;
    oFirst.sStatusLine = "Location: /target 301 Moved Permanently";
    oServer.SetRoute("/early", oFirst);
    // A redirect that fails says why, on the line after the address
    struct Case { std::string sURL; size_t iSize; int iFailures; const char *pReason; };
    const Case aCases[] = {
        { oServer.GetURL("/r301"),      1234, 0, nullptr },
        { oServer.GetURL("/dir/r302"),  4321, 0, nullptr },         // relative to its folder
        { oServer.GetURL("/dir/r307"),  1234, 0, nullptr },         // "/" keeps scheme, host and port
        { sTLSRoot + "/keep",           999,  0, nullptr },         // relative keeps TLS
        { oServer.GetURL("/loop"),      0,    1, "more than 10 redirects (a redirect loop)" },     // the 11th fails
        { sTLSRoot + "/down",           0,    1, "a redirect from https to plain http was refused" },
        { oServer.GetURL("/nohost"),    0,    1, "a redirect names no address that can be reached" },   // a Location without host
        { oServer.GetURL("/early"),     0,    1, nullptr },         // no Location field: not followed
    };
    for (const Case &c : aCases)
    {
        {
            std::lock_guard<std::mutex> oGuard(oLinesLock);
            aLines.clear();
        }
        Sink s;
        Get(c.sURL, s);
        RunUntil([&] { return s.bDone; });
        EXPECT_TRUE(s.bDone) << c.sURL;
        EXPECT_EQ(s.sData.size(), c.iSize) << c.sURL;
        EXPECT_EQ(s.iFailures, c.iFailures) << c.sURL;
        if (c.pReason)
        {
            const std::vector<std::string> a = Lines();
            EXPECT_NE(std::find(a.begin(), a.end(), "102:" + c.sURL + " failed"), a.end()) << c.sURL;
            EXPECT_TRUE(HasLineStarting("102:" + c.sURL + ": " + c.pReason)) << c.sURL << ": " << LastLine();
        }
        RunIdle(3);
    }
    // r301 and its target, r302 and its target, r307 and its target, 11 loops, nohost, early
    WaitForRecords(oServer, 19);
    EXPECT_EQ(CountRequests(oServer, "/loop"), 11);
    // The https page never sent its request to the plain server: /target counted only the plain cases
    EXPECT_EQ(CountRequests(oServer, "/target"), 2);
    oTLS.Stop();
}

TEST_F(HTTPConnectionManagerTest, CrossHostRedirectTakesTheNewHostsCookies)
{
    LoopbackHttpServer oOther;
    ASSERT_TRUE(oOther.Start());
    oOther.SetRoute("/land", File(10));
    LoopbackHttpServer::Route o = Redirect(302, "Found", "http://localhost:" + std::to_string(oOther.GetPort()) + "/land");
    o.aHeaders.push_back("Set-Cookie: sid=A1; Path=/");
    oServer.SetRoute("/login", o);
    ServerTables &t = pNetwork->GetServerTables();
    t.AddHost(String("127.0.0.1"), String("pre=1;"));
    t.AddHost(String("localhost"), String("b=2;"));
    Sink s;
    Get(oServer.GetURL("/login"), s);
    RunUntil([&] { return s.bDone; });
    ASSERT_TRUE(s.bDone);
    EXPECT_TRUE(s.sData == GeneratedBody(10));
    WaitForRecords(oServer, 1);
    WaitForRecords(oOther, 1);
    const std::vector<LoopbackHttpServer::Record> aFirst = oServer.GetRecords(), aSecond = oOther.GetRecords();
    ASSERT_EQ(aFirst.size(), 1u);
    ASSERT_EQ(aSecond.size(), 1u);
    EXPECT_NE(aFirst[0].sRequest.find("Cookie: pre=1;\r\n"), std::string::npos);
    EXPECT_NE(aSecond[0].sRequest.find("Cookie: b=2;\r\n"), std::string::npos) << aSecond[0].sRequest;
    EXPECT_EQ(aSecond[0].sRequest.find("pre=1"), std::string::npos);
    EXPECT_EQ(aSecond[0].sRequest.find("sid="), std::string::npos);
    EXPECT_EQ(Str(t.FindHost(String("127.0.0.1"))->sSession), "pre=1; sid=A1;");
    EXPECT_EQ(Str(t.FindHost(String("localhost"))->sSession), "b=2;");
    oOther.Stop();
}

TEST_F(HTTPConnectionManagerTest, CookiesByClientType)
{
    LoopbackHttpServer::Route o = File(10);
    o.aHeaders.push_back("Set-Cookie: k=v");
    oServer.SetRoute("/c", o);
    for (int iType : { 0, 1 })
    {
        pNetwork->GetServerTables().aHosts.RemoveAll();
        pNetwork->SetClientType(iType);
        Sink a, b;
        Get(oServer.GetURL("/c"), a, "given=1;");
        RunUntil([&] { return a.bDone; });
        RunIdle(3);
        Get(oServer.GetURL("/c"), b);
        RunUntil([&] { return b.bDone; });
        RunIdle(3);
        WaitForRecords(oServer, iType == 0 ? 2 : 4);
        const std::vector<LoopbackHttpServer::Record> aRecords = oServer.GetRecords();
        ASSERT_GE(aRecords.size(), 2u);
        // The two connections may be recorded in either order
        std::string sFirst = aRecords[aRecords.size() - 2].sRequest, sSecond = aRecords.back().sRequest;
        if (sSecond.find("given=1") != std::string::npos) std::swap(sFirst, sSecond);
        if (iType == 0)
        {
            EXPECT_EQ(sFirst.find("Cookie:"), std::string::npos);
            EXPECT_EQ(sSecond.find("Cookie:"), std::string::npos);
            EXPECT_EQ(pNetwork->GetServerTables().aHosts.GetCount(), 0u);
        }
        else
        {
            EXPECT_NE(sFirst.find("Cookie: given=1;\r\n"), std::string::npos);
            EXPECT_NE(sSecond.find("Cookie: k=v;\r\n"), std::string::npos) << sSecond;
        }
    }
}

TEST_F(HTTPConnectionManagerTest, FormValuesAreEncodedAndPostEmptiesTheBuffer)
{
    LoopbackHttpServer::Route o;
    o.bEcho = true;
    oServer.SetRoute("/echo", o);
    H().AddPostValue(String("LOGIN"), 64, String("a&b c"));
    H().AddPostValue(String(""), 0, String("dropped"));
    H().AddPostValue(String("PWD"), 0, String("p=q%\xC3\xA9"));
    Buffer oData;
    oData.AddData(3, "x\0y");
    H().AddPostData(String("d"), 0, oData);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(H().GetFormBuffer().GetData()), H().GetFormBuffer().GetDataSize()),
              "LOGIN=a%26b+c&PWD=p%3Dq%25%C3%A9&d=x%00y");
    Sink s;
    H().CreateHTTPPostRequest(OnData, &s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, String(oServer.GetURL("/echo").c_str()), String());
    EXPECT_EQ(H().GetFormBuffer().GetDataSize(), 0u);
    RunUntil([&] { return s.bDone; });
    EXPECT_NE(s.sData.find("\r\n\r\nLOGIN=a%26b+c&PWD=p%3Dq%25%C3%A9&d=x%00y"), std::string::npos) << s.sData;
    // A failed creation empties it too, and warns
    H().AddPostText(String("raw=&text"));
    H().CreateHTTPPostRequest(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, String("http://bad host/"), String());
    EXPECT_EQ(H().GetFormBuffer().GetDataSize(), 0u);
    H().CreateHTTPGetRequest(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, String("http://h:99999/"), String());
    H().CreateHTTPFilePostRequest(oData, String("f"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, String("http://a\r\nb/"), String());
    const std::vector<std::string> a = Lines();
    for (const char *p : { "116:Failed to create HTTP Post Request.", "116:Failed to create HTTP Get Request.", "116:Failed to create HTTP File Post Request." })
        EXPECT_NE(std::find(a.begin(), a.end(), p), a.end()) << p;
    // Each followed by the address, as one line, and why
    for (const char *p : { "116:http://bad%20host/: the address names no host and port that can be reached",
                           "116:http://h:99999/: the address names no host and port that can be reached",
                           "116:http://a%0D%0Ab/: the address names no host and port that can be reached" })
        EXPECT_NE(std::find(a.begin(), a.end(), p), a.end()) << p;
    EXPECT_EQ(H().GetQueuedCount(), 0u);
}

TEST_F(HTTPConnectionManagerTest, FaultsEndWithAFailure)
{
    typedef LoopbackHttpServer::Route Route;
    // The line of the Part's own text, then one with the reason in words (its start)
    struct Case { const char *pName; Route oRoute; bool bPasses; const char *pLine; std::string sReason; };
    auto Fault = []( std::function<void(Route &)> f ) { Route o = File(20000); f(o); return o; };
    const std::string sServer = "127.0.0.1:" + std::to_string(oServer.GetPort());
    const Case aCases[] = {
        { "truncated",      Fault([]( Route &o ) { o.oFaults.iTruncateBodyAt = 5000; }),    false, " failed", "the transfer was cut after 5000 of 20000 bytes" },
        { "reset",          Fault([]( Route &o ) { o.oFaults.iResetAfter = 3000; }),        false, " failed", "the transfer was cut after " },
        { "stall",          Fault([]( Route &o ) { o.oFaults.iStallAfter = 3000; }),        false, " timeout", "the transfer timed out after " },
        { "first byte 1.5s",Fault([]( Route &o ) { o.oFaults.iDelayFirstByteMs = 1500; }),  true,  nullptr, "" },
        { "first byte 2.5s",Fault([]( Route &o ) { o.oFaults.iDelayFirstByteMs = 2500; }),  false, " timeout", sServer + " did not answer within 2 s" },
    };
    for (const Case &c : aCases)
    {
        const std::string sPath = std::string("/") + std::to_string(&c - aCases);
        oServer.SetRoute(sPath, c.oRoute);
        {
            std::lock_guard<std::mutex> oGuard(oLinesLock);
            aLines.clear();
        }
        Sink s;
        Get(oServer.GetURL(sPath), s);
        RunUntil([&] { return s.bDone; });
        ASSERT_TRUE(s.bDone) << c.pName;
        EXPECT_EQ(s.iFailures, c.bPasses ? 0 : 1) << c.pName;
        if (c.bPasses) { EXPECT_TRUE(s.sData == GeneratedBody(20000)) << c.pName; }
        const std::vector<std::string> a = Lines();
        if (c.pLine) { EXPECT_NE(std::find(a.begin(), a.end(), "102:" + oServer.GetURL(sPath) + c.pLine), a.end()) << c.pName << ": " << (a.empty() ? "" : a.back()); }
        if (!c.sReason.empty()) { EXPECT_TRUE(HasLineStarting("102:" + oServer.GetURL(sPath) + ": " + c.sReason)) << c.pName << ": " << (a.empty() ? "" : a.back()); }
        RunIdle(3);
    }
    EXPECT_EQ(H().GetLockWaitCount(), 0u);
}

TEST_F(HTTPConnectionManagerTest, ConnectionFaultsNeverHoldTheFrame)
{
    HangingListener oHanging;
    ASSERT_TRUE(oHanging.IsReady());
    LoopbackHttpServer oTLS(LoopbackHttpServer::kTLS);
    ASSERT_TRUE(oTLS.Start());
    oTLS.SetRoute("/t", File(10));
    const RefusedPort oRefused;
    ASSERT_NE(oRefused.GetPort(), 0);
    // A refused connect fails at once and is tried again until the time-out; a hanging one waits
    // on its socket each time; an unverified certificate fails the request at once
    struct Case { const char *pName; std::string sURL; bool bTimeOut; bool bWaits; bool bNoTrust; std::string sReason; };
    const std::string sRefused = "127.0.0.1:" + std::to_string(oRefused.GetPort());
    const std::string sHanging = "127.0.0.1:" + std::to_string(oHanging.GetPort());
    const std::string sTLS = "localhost:" + std::to_string(oTLS.GetPort());
    const Case aCases[] = {
        { "refused",        "http://" + sRefused + "/r",    true,  false, false, "the connection to " + sRefused + " was refused" },
        { "hanging",        "http://" + sHanging + "/h",    true,  true,  false, "cannot connect to " + sHanging + " (no answer within 1 s)" },
        { "no test CA",     "https://" + sTLS + "/t",       false, false, true,  "the certificate of " + sTLS + " is not trusted (" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        if (c.bNoTrust) pNetwork->SetTrustFile(String());
        fLongestUpdate = 0.0;
        if (c.bTimeOut) { ASSERT_NO_FATAL_FAILURE(ExpectFailureAtTheTimeOut(c.sURL, c.bWaits, c.sReason)); }
        else
        {
            {
                std::lock_guard<std::mutex> oGuard(oLinesLock);
                aLines.clear();
            }
            Sink s;
            Get(c.sURL, s);
            RunUntil([&] { return s.bDone; });
            ASSERT_TRUE(s.bDone);
            EXPECT_EQ(s.iFailures, 1);
            EXPECT_TRUE(HasLineStarting("102:" + c.sURL + ": " + c.sReason)) << LastLine();
        }
        EXPECT_LT(fLongestUpdate, 0.25);
        RunIdle(3);
    }
    EXPECT_EQ(H().GetLockWaitCount(), 0u);
    oTLS.Stop();
}

// A request counts as connected (what a download's progress waits for) once its connection is
// made, its TLS handshake included: a plain request to a server that never answers is connected
// at once; a secure one never is while its handshake waits, and fails at the socket time-out with
// the reason (the frame never held meanwhile); a secure one whose answer is held back is connected
// once its handshake is done
TEST_F(HTTPConnectionManagerTest, ARequestCountsAsConnectedOnceItsHandshakeIsDone)
{
    VelmoTest::SilentListener oSilent;
    ASSERT_NE(oSilent.GetPort(), 0);
    LoopbackHttpServer oTLS(LoopbackHttpServer::kTLS);
    LoopbackHttpServer::Route oHeld = File(10);
    oHeld.oFaults.iDelayFirstByteMs = 2000;
    oTLS.SetRoute("/held", oHeld);
    ASSERT_TRUE(oTLS.Start());
    const std::string sSilent = "127.0.0.1:" + std::to_string(oSilent.GetPort());
    struct Case { const char *pName; std::string sURL; bool bConnects; } aCases[] = {
        { "plain, never answered",      "http://" + sSilent + "/p",                                     true  },
        { "TLS, handshake unanswered",  "https://" + sSilent + "/t",                                    false },
        { "TLS, answer held back",      "https://localhost:" + std::to_string(oTLS.GetPort()) + "/held", true  },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        {
            std::lock_guard<std::mutex> oGuard(oLinesLock);
            aLines.clear();
        }
        // The handshake that must end does so at its own time-out; the others are never cut by one
        pNetwork->SetSocketTimeout(c.bConnects ? uint32_t(VelmoTest::kHangSeconds) : kSocketTimeout);
        fLongestUpdate = 0.0;
        Sink s;
        bool bConnected = false;
        Get(c.sURL, s);
        RunUntil([&] { return s.bDone || bConnected; }, [&]( int ) { bConnected = bConnected || H().HasConnected(&s); });
        EXPECT_EQ(bConnected, c.bConnects);
        if (!c.bConnects)
        {
            ASSERT_TRUE(s.bDone);
            EXPECT_EQ(s.iFailures, 1);
            EXPECT_TRUE(HasLineStarting("102:" + c.sURL + ": " + sSilent + " did not answer within 1 s")) << LastLine();
            EXPECT_LT(fLongestUpdate, 0.25);
        }
        // A request still running is dropped
        s.bCancel = true;
        RunUntil([&] { return H().GetOccupiedChannelCount() == 0; });
        EXPECT_EQ(H().GetOccupiedChannelCount(), 0u);
    }
    oTLS.Stop();
}

TEST_F(HTTPConnectionManagerTest, ProxyFaultsEndWithAFailure)
{
    // The destination refuses: every attempt goes on to the proxy, which holds after a reply too
    // short (the reply wait runs out) or denies
    const RefusedPort oRefused;
    ASSERT_NE(oRefused.GetPort(), 0);
    struct Case { const char *pName; Socks4Proxy::Mode eMode; bool bWaits; };
    const Case aCases[] = {
        { "short reply, then nothing",  Socks4Proxy::kShortReplyThenHold,   true  },
        { "denied",                     Socks4Proxy::kDeny,                 false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Socks4Proxy p(c.eMode);
        ASSERT_TRUE(p.Start());
        InitManager(("127.0.0.1:" + std::to_string(p.GetPort())).c_str());
        const std::string sWhere = "127.0.0.1:" + std::to_string(oRefused.GetPort());
        // A reply too short counts as a refusal, as its warning says
        ASSERT_NO_FATAL_FAILURE(ExpectFailureAtTheTimeOut("http://" + sWhere + "/p", c.bWaits, "the proxy refused the connection to " + sWhere));
        EXPECT_GE(p.GetRequests().size(), 2u);
        pNetwork.reset();
        p.Stop();
    }
}

TEST_F(HTTPConnectionManagerTest, QueuedRequestsStaySmall)
{
    const uint32_t iBefore = Memory::GetAllocSize();
    std::vector<Sink> aSinks(1000);
    for (Sink &s : aSinks) Get(oServer.GetURL("/queued/file/with/a/path.bin"), s);
    EXPECT_EQ(H().GetQueuedCount(), 1000u);
    const uint32_t iHeld = Memory::GetAllocSize() - iBefore;
    EXPECT_GT(iHeld, 100000u);                                  // counted at all
    EXPECT_LT(iHeld, 16u * 1024 * 1024);
    H().CancelAllConnections(false);
    EXPECT_EQ(H().GetQueuedCount(), 0u);
    RunIdle(3);
    for (const Sink &s : aSinks) EXPECT_EQ(s.iCalls, 0);
}

namespace {

// Takes nothing (-16) while told to hold, then everything
struct HoldingSink
{
    bool bHold = true;
    uint32_t iOffered = 0;                                      // the last block offered
    uint64_t iTaken = 0;
    bool bDone = false;
    bool bFailed = false;
};

int32_t OnHoldingData( const uint8_t *p, int32_t n, uint32_t, bool bComplete, const String &, void *pArg1, void * )
{
    HoldingSink &o = *static_cast<HoldingSink *>(pArg1);
    if (n == HTTPRequest::kDataRejected) { o.bFailed = o.bDone = true; return 0; }
    if (n > 0) o.iOffered = uint32_t(n);
    if (o.bHold) return HTTPRequest::kDataWait;
    if (n > 0 && p) o.iTaken += uint64_t(n);
    if (bComplete) o.bDone = true;
    return bComplete ? HTTPRequest::kDataDone : 1;
}

} // namespace

// The thread waits on its sockets and its wake event: results reach the main thread through a
// signal (WaitForResults answers true, no frame polls for them); a body the requester holds back
// takes its socket out of the wait, so the thread does not turn while nothing can be read, and
// the frame that takes the body wakes it to read on. Counted in passes and frames, not in time.
TEST_F(HTTPConnectionManagerTest, ThreadWaitsOnSocketsAndWakesOnWork)
{
    constexpr uint64_t kSize = 12u << 20;
    LoopbackHttpServer::Route o;
    o.iGeneratedSize = kSize;
    o.bValidators = false;
    oServer.SetRoute("/held", o);
    pNetwork->SetSocketTimeout(30);                             // holding the body is no stall here
    HoldingSink s;
    H().CreateHTTPGetRequest(OnHoldingData, &s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             String(oServer.GetURL("/held").c_str()), String());
    // The reading stops at the bound of undelivered bytes (seen in what each frame offers)
    for (int i = 0; i < 2000 && s.iOffered < HTTPRequest::kMaxUndeliveredBody; ++i)
    {
        H().Update();
        H().WaitForResults(1000);
    }
    ASSERT_GE(s.iOffered, HTTPRequest::kMaxUndeliveredBody);
    // Frames that take nothing: each wakes the thread at most once, and the thread looks once per
    // wake or per pass interval; a socket left in the wait would turn it thousands of times
    const uint64_t iPassesBefore = H().GetPassCount();
    constexpr int kFrames = 200;
    for (int i = 0; i < kFrames; ++i)
    {
        H().Update();
        H().WaitForResults(1);
    }
    EXPECT_LT(H().GetPassCount() - iPassesBefore, uint64_t(3 * kFrames + 50));
    EXPECT_FALSE(s.bDone);
    // Taken now: the thread reads on, and signals each step until the end
    s.bHold = false;
    int iSignalled = 0;
    for (int i = 0; i < 100000 && !s.bDone; ++i)
    {
        H().Update();
        if (!s.bDone && H().WaitForResults(10000)) ++iSignalled;
    }
    EXPECT_TRUE(s.bDone);
    EXPECT_FALSE(s.bFailed);
    EXPECT_EQ(s.iTaken, kSize);
    EXPECT_GT(iSignalled, 0);
}
