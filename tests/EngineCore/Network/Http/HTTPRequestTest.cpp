#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "EngineCore/Network/Http/LocalMachineAddress.h"
#include "EngineCore/Network/NetworkManager.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/net/HangingListener.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/RefusedPort.h"
#include "support/net/SilentListener.h"
#include "support/net/Socks4Proxy.h"

#include <gtest/gtest.h>

#include <openssl/x509_vfy.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::HangingListener;
using VelmoTest::LoopbackHttpServer;
using VelmoTest::LoopbackListener;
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

// A network manager as the requests see it: 1 s socket time-out, the test authority trusted, and
// the proxy (if any) from the SOCKS variable as the client reads it.
class HTTPRequestTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aLines.clear();
        Log::SetWarningCallback(OnLine);
        Log::SetMessageCallback(OnLine);
        InitManager(nullptr);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
    }
    void InitManager( const char *pProxy )
    {
        ScopedEnv l("socks_proxy", pProxy), u("SOCKS_PROXY", nullptr);
        n.Init(nullptr, nullptr);
        n.SetSocketTimeout(1);
        n.SetTrustFile(String(TestCertificates::Get().GetAuthorityFile().c_str()));
    }
    std::vector<std::string> Lines( )
    {
        std::lock_guard<std::mutex> oGuard(oLinesLock);
        return aLines;
    }

    NetworkManager n;
};

// Everything the peer sends until it closes (bounded only against a hang): records OpenSSL holds
// whole are read without the socket; a readable socket that gives nothing has closed.
std::string ReadAll( HTTPRequest &r, uint32_t iLimit = 1u << 24, uint32_t iReserve = 4096 )
{
    Buffer o;
    o.Reserve(iReserve);
    const Clock::time_point oStart = Clock::now();
    while (SecondsSince(oStart) < VelmoTest::kHangSeconds)
    {
        const bool bHeld = r.HasBufferedData();
        pollfd oPoll = { r.GetSocket(), POLLIN, 0 };
        if (!bHeld && poll(&oPoll, 1, 50) <= 0) continue;
        const ssize_t n = r.ReceiveData(o, iLimit);
        if (n < 0 || (n == 0 && !bHeld)) break;
    }
    return std::string(reinterpret_cast<const char *>(o.GetData()), o.GetDataSize());
}

std::string Request( const char *pPath )
{
    return std::string("GET ") + pPath + " HTTP/1.0\r\nHost: test\r\n\r\n";
}

bool SendAll( HTTPRequest &r, const std::string &s )
{
    size_t iDone = 0;
    for (int i = 0; i < 1000 && iDone < s.size(); ++i)
    {
        const ssize_t n = r.SendData(s.data() + iDone, s.size() - iDone);
        if (n < 0 && r.HasError()) return false;
        if (n > 0) iDone += size_t(n);
    }
    return iDone == s.size();
}

LoopbackHttpServer::Route Body( const char *pBody )
{
    LoopbackHttpServer::Route o;
    o.sBody = pBody;
    return o;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Addresses

TEST_F(HTTPRequestTest, ResolveTable)
{
    struct Case { const char *pHost; int32_t iPort; bool bResolved; uint32_t iAddress; } aCases[] = {
        { "127.0.0.1",   80,     true,  0x0100007Fu },
        { "10.20.30.40", 8080,   true,  0x281E140Au },
        { "localhost",   443,    true,  0x0100007Fu },          // looked up (the hosts file)
        { "",            80,     false, 0 },
        { "127.0.0.1",   0,      false, 0 },
        { "127.0.0.1",   -1,     false, 0 },
        { "127.0.0.1",   65536,  false, 0 },                    // beyond a port: refused, not wrapped to 0
    };
    for (const Case &c : aCases)
    {
        HTTPRequest r(&n);
        r.SetHost(String(c.pHost), c.iPort, false);
        HTTPRequest::Address o;
        EXPECT_EQ(r.ResolveAddress(false, o), c.bResolved) << c.pHost << ":" << c.iPort;
        if (!c.bResolved) continue;
        EXPECT_EQ(o.iAddress, c.iAddress) << c.pHost;
        EXPECT_EQ(o.iPort, uint16_t(c.iPort)) << c.pHost;
    }
    // Only four decimal parts from the first character on are taken as an address; the rest is looked up
    struct Dotted { const char *pText; bool bDotted; } aDotted[] = {
        { "1.2.3.4", true }, { "255.255.255.254", true }, { "1.2.3.4x", false }, { "1.2.3", false },
        { "x1.2.3.4", false }, { "1.2.3.4.5", false }, { "host9.1.2.3", false }, { "1.2.3.256", false },
    };
    for (const Dotted &c : aDotted)
    {
        uint32_t i = 0;
        EXPECT_EQ(Socket_Posix::ParseDottedAddress(c.pText, i), c.bDotted) << c.pText;
    }
}

TEST_F(HTTPRequestTest, ResolveThroughTheProxy)
{
    HTTPRequest r(&n);
    r.SetHost(String("127.0.0.1"), 8080, false);
    HTTPRequest::Address o;
    ASSERT_TRUE(r.ResolveAddress(true, o));                     // no proxy: the request's own target
    EXPECT_EQ(o.iPort, 8080);
    InitManager("socks4://127.0.0.2:1081");
    ASSERT_TRUE(r.ResolveAddress(true, o));
    EXPECT_EQ(o.iAddress, 0x0200007Fu);
    EXPECT_EQ(o.iPort, 1081);
}

TEST(LocalMachineAddress, LastPrivateAddressElseTheHostName)
{
    struct Case { std::vector<const char *> aAddresses; const char *pResult; } aCases[] = {
        { { "127.0.0.1" },                                      "box" },
        { { "10.1.2.3", "8.8.8.8", "192.168.1.5" },             "192.168.1.5" },
        { { "172.16.0.9", "172.32.0.1", "172.15.0.1" },         "172.16.0.9" },     // 172.16/12 only
        { { "172.31.255.1", "11.0.0.1" },                       "172.31.255.1" },
        { { "192.169.0.1", "255.255.255.255" },                 "box" },
        { { },                                                  "box" },
    };
    for (const Case &c : aCases)
    {
        std::vector<uint32_t> a;
        for (const char *p : c.aAddresses)
        {
            uint32_t i = 0;
            ASSERT_TRUE(Socket_Posix::ParseDottedAddress(p, i)) << p;
            a.push_back(i);
        }
        EXPECT_STREQ(ChooseLocalMachineAddress(String("box"), a.data(), uint32_t(a.size())).GetSafeBuffer(), c.pResult);
    }
    SetLocalAddressProvider([]( String &sName, uint32_t *p, uint32_t ) -> int32_t { sName = "testhost"; p[0] = 0x0100007Fu; return 1; });
    EXPECT_STREQ(GetLocalMachineAddress().GetSafeBuffer(), "testhost");
    SetLocalAddressProvider([]( String &, uint32_t *, uint32_t ) -> int32_t { return -1; });
    EXPECT_STREQ(GetLocalMachineAddress().GetSafeBuffer(), "");
    SetLocalAddressProvider(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Direct connections

namespace {
std::atomic<int> iHookCalls { 0 };
bool HookAnswer( void *p ) { ++iHookCalls; return p != nullptr; }
}

TEST_F(HTTPRequestTest, RefusedPortAsksTheWakeUpHook)
{
    const uint16_t iPort = LoopbackListener::FindRefusedPort();
    ASSERT_NE(iPort, 0);
    struct Case { bool bHook; bool bAnswer; bool bFailed; int iCalls; } aCases[] = {
        { false, false, false, 0 },                             // retried on the next pass until the time-out
        { true,  true,  false, 1 },
        { true,  false, true,  1 },                             // declined: failed for good
    };
    for (const Case &c : aCases)
    {
        iHookCalls = 0;
        static int iData;
        if (c.bHook) n.SetWakeUpConnectionCallback(HookAnswer, c.bAnswer ? &iData : nullptr);
        else n.SetWakeUpConnectionCallback(nullptr, nullptr);
        HTTPRequest r(&n);
        r.SetHost(String("127.0.0.1"), iPort, false);
        const Clock::time_point oStart = Clock::now();
        EXPECT_FALSE(r.Connect());
        EXPECT_LT(SecondsSince(oStart), 1.5);
        EXPECT_EQ(r.GetSocket(), -1);
        EXPECT_EQ(r.HasFailed(), c.bFailed);
        EXPECT_EQ(iHookCalls.load(), c.iCalls);
    }
    n.SetWakeUpConnectionCallback(nullptr, nullptr);
    // A target without host or port fails at once, without the hook
    HTTPRequest r(&n);
    r.SetHost(String(""), 80, false);
    EXPECT_FALSE(r.Connect());
    EXPECT_TRUE(r.HasFailed());
}

TEST_F(HTTPRequestTest, HangingConnectEndsAtTheSocketTimeout)
{
    HangingListener oListener;
    ASSERT_TRUE(oListener.IsReady());
    HTTPRequest r(&n);
    r.SetHost(String("127.0.0.1"), oListener.GetPort(), false);
    const Clock::time_point oStart = Clock::now();
    EXPECT_FALSE(r.Connect());
    const double f = SecondsSince(oStart);
    EXPECT_GT(f, 0.5);
    EXPECT_LT(f, 3.0);
    EXPECT_EQ(r.GetSocket(), -1);
}

TEST_F(HTTPRequestTest, PlainRequestCarriesData)
{
    LoopbackHttpServer s;
    s.SetRoute("/a", Body("plain body"));
    ASSERT_TRUE(s.Start());
    HTTPRequest r(&n);
    r.SetHost(String("127.0.0.1"), s.GetPort(), false);
    ASSERT_TRUE(r.Connect());
    EXPECT_FALSE(r.HasFailed());
    ASSERT_TRUE(SendAll(r, Request("/a")));
    const std::string sReply = ReadAll(r);
    EXPECT_EQ(sReply.substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_EQ(sReply.substr(sReply.size() - 10), "plain body");
    r.Disconnect();
    EXPECT_EQ(r.GetSocket(), -1);
    r.Disconnect();                                             // nothing without a socket
    ASSERT_EQ(s.GetRecords().size(), 1u);
    EXPECT_EQ(s.GetRecords()[0].sRequest, Request("/a"));
}

TEST_F(HTTPRequestTest, SendAndReceiveLimits)
{
    HTTPRequest r(&n);
    EXPECT_EQ(r.SendData("x", 0), 0);                           // nothing to send
    EXPECT_FALSE(r.HasError());
    EXPECT_EQ(r.SendData("x", 1), -1);                          // no socket
    EXPECT_TRUE(r.HasError());
    Buffer o;
    EXPECT_EQ(r.ReceiveData(o, 64), -1);

    LoopbackHttpServer s;
    LoopbackHttpServer::Route oEcho;
    oEcho.bEcho = true;
    s.SetRoute("/echo", oEcho);
    ASSERT_TRUE(s.Start());
    HTTPRequest q(&n);
    q.SetHost(String("127.0.0.1"), s.GetPort(), false);
    ASSERT_TRUE(q.Connect());
    // A plain send takes at most 16 KiB at a time
    std::string sBig = "POST /echo HTTP/1.0\r\nContent-Length: 40000\r\n\r\n" + std::string(40000, 'b');
    EXPECT_EQ(q.SendData(sBig.data(), sBig.size()), 16384);
    ASSERT_TRUE(SendAll(q, sBig.substr(16384)));
    // A full buffer doubles, up to the caller's limit and no further
    Buffer oSmall;
    oSmall.Reserve(16);
    const Clock::time_point oStart = Clock::now();
    while (oSmall.GetDataSize() < 64 && SecondsSince(oStart) < VelmoTest::kHangSeconds)
    {
        pollfd oPoll = { q.GetSocket(), POLLIN, 0 };
        if (poll(&oPoll, 1, 50) > 0)
        {
            ASSERT_GE(q.ReceiveData(oSmall, 64), 0);
        }
    }
    EXPECT_EQ(oSmall.GetDataSize(), 64u);
    EXPECT_EQ(oSmall.GetCapacity(), 64u);
    EXPECT_EQ(q.ReceiveData(oSmall, 64), 0);                    // full at the limit: nothing read
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(oSmall.GetData()), 15), "HTTP/1.0 200 OK");
}

// ---------------------------------------------------------------------------------------------
// TLS

TEST_F(HTTPRequestTest, TLSWithTheTestAuthorityCarriesData)
{
    LoopbackHttpServer s(LoopbackHttpServer::kTLS);
    s.SetRoute("/t", Body("secret-free body"));
    ASSERT_TRUE(s.Start());
    for (const char *pHost : { "localhost", "127.0.0.1" })
    {
        HTTPRequest r(&n);
        r.SetHost(String(pHost), s.GetPort(), true);
        ASSERT_TRUE(r.Connect()) << pHost;
        EXPECT_TRUE(r.IsTLSEstablished());
        ASSERT_TRUE(SendAll(r, Request("/t")));
        const std::string sReply = ReadAll(r);
        EXPECT_EQ(sReply.substr(0, 15), "HTTP/1.0 200 OK") << pHost;
        ASSERT_GE(sReply.size(), 16u);
        EXPECT_EQ(sReply.substr(sReply.size() - 16), "secret-free body");
        r.Disconnect();
        EXPECT_FALSE(r.IsTLSEstablished());
    }
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(s.GetRecords().size(), 2u);
}

// A body far larger than the caller's buffer, emptied after each read as a transfer does: what
// OpenSSL read ahead beyond a full buffer is delivered by the next calls, none lost or repeated.
TEST_F(HTTPRequestTest, TLSBodyThroughASmallBuffer)
{
    for (LoopbackHttpServer::TLSMode eMode : { LoopbackHttpServer::kPlain, LoopbackHttpServer::kTLS })
    {
        LoopbackHttpServer s(eMode);
        LoopbackHttpServer::Route oBig;
        oBig.iGeneratedSize = 3 << 20;
        oBig.bValidators = false;
        s.SetRoute("/big", oBig);
        ASSERT_TRUE(s.Start());
        HTTPRequest r(&n);
        r.SetHost(String("localhost"), s.GetPort(), eMode == LoopbackHttpServer::kTLS);
        ASSERT_TRUE(r.Connect());
        ASSERT_TRUE(SendAll(r, Request("/big")));
        Buffer o;
        o.Reserve(5000);
        std::string sHead;
        uint64_t iBody = 0;
        bool bInOrder = true;
        const Clock::time_point oStart = Clock::now();
        while (SecondsSince(oStart) < VelmoTest::kHangSeconds)
        {
            const bool bHeld = r.HasBufferedData();
            pollfd oPoll = { r.GetSocket(), POLLIN, 0 };
            if (!bHeld && poll(&oPoll, 1, 50) <= 0) continue;
            const ssize_t iRead = r.ReceiveData(o, 20000);
            if (iRead < 0 || (iRead == 0 && !bHeld)) break;
            ASSERT_LE(o.GetCapacity(), 20000u);
            for (uint32_t i = 0; i < o.GetDataSize(); ++i)
            {
                const char c = char(o.GetData()[i]);
                if (sHead.size() < 4 || sHead.compare(sHead.size() - 4, 4, "\r\n\r\n") != 0) sHead += c;
                else bInOrder = bInOrder && uint8_t(c) == LoopbackHttpServer::GeneratedByte(iBody++);
            }
            o.SetDataSize(0);
        }
        EXPECT_EQ(sHead.substr(0, 15), "HTTP/1.0 200 OK") << eMode;
        EXPECT_EQ(iBody, uint64_t(3 << 20)) << eMode;
        EXPECT_TRUE(bInOrder) << eMode;
        EXPECT_FALSE(r.HasError()) << eMode;
    }
}

// A connection that cannot be made keeps why, as data and in words: a port that refuses, a host
// that is not found (under "localhost", and with a label of more than 63 letters: the resolver
// refuses it without asking a name server), a target without a port. A connection made afterwards forgets it.
TEST_F(HTTPRequestTest, ConnectFailuresSayWhy)
{
    const VelmoTest::RefusedPort oRefused;
    ASSERT_NE(oRefused.GetPort(), 0);
    const std::string sLongName = std::string(70, 'a') + ".localhost";
    using F = HTTPTransferFailure;
    struct Case { const char *pName; std::string sHost; int32_t iPort; F::Cause eCause; std::string sWords; };
    const Case aCases[] = {
        { "refused",        "127.0.0.1", oRefused.GetPort(), F::kConnectionRefused,
          "the connection to 127.0.0.1:" + std::to_string(oRefused.GetPort()) + " was refused" },
        { "host not found", sLongName, 80, F::kHostNotFound, "the host \"" + sLongName + "\" was not found (" },
        { "no port",        "127.0.0.1", 0, F::kBadAddress, "the address names no host and port that can be reached" },
    };
    for (const Case &c : aCases)
    {
        HTTPRequest r(&n);
        r.SetHost(String(c.sHost.c_str()), c.iPort, false);
        EXPECT_FALSE(r.Connect()) << c.pName;
        EXPECT_EQ(int(r.GetFailure().eCause), int(c.eCause)) << c.pName;
        const std::string sWords = r.GetFailure().Describe().GetSafeBuffer();
        EXPECT_EQ(sWords.substr(0, c.sWords.size()), c.sWords) << c.pName;
        EXPECT_TRUE(r.GetFailure().IsBeforeConnection()) << c.pName;
    }
    LoopbackHttpServer s;
    ASSERT_TRUE(s.Start());
    HTTPRequest r(&n);
    r.SetHost(String("127.0.0.1"), oRefused.GetPort(), false);
    EXPECT_FALSE(r.Connect());
    r.SetHost(String("127.0.0.1"), s.GetPort(), false);
    EXPECT_TRUE(r.Connect());
    EXPECT_FALSE(r.GetFailure().IsSet());
}

TEST_F(HTTPRequestTest, TLSFailuresFailAtOnce)
{
    const std::string kHandshake = "116:Failed to create SSL socket : Handshake failure";
    const std::string kCertificate = "116:SSL connection : Certificate can't be verified (error code : ";
    // The library's code lines, then one that names the server and the reason in words
    using F = HTTPTransferFailure;
    struct Case
    {
        const char *pName; LoopbackHttpServer::TLSMode eMode; TestCertificates::Kind eCertificate; bool bTrust;
        const char *pHost; int iVerifyError;                    // 0: no certificate message
        F::Cause eCause; const char *pWords;                    // the reason line, after "host:port"
    } aCases[] = {
        { "untrusted authority", LoopbackHttpServer::kTLS, TestCertificates::kLocalhost, false, "localhost", X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN,
          F::kCertificateUntrusted, " is not trusted (self-signed certificate in certificate chain)" },
        { "wrong host name",     LoopbackHttpServer::kTLS, TestCertificates::kOtherName, true,  "localhost", X509_V_ERR_HOSTNAME_MISMATCH,
          F::kCertificateWrongName, " is for another name than \"localhost\"" },
        { "wrong address",       LoopbackHttpServer::kTLS, TestCertificates::kOtherName, true,  "127.0.0.1", X509_V_ERR_IP_ADDRESS_MISMATCH,
          F::kCertificateWrongName, " is for another name than \"127.0.0.1\"" },
        { "self-signed",         LoopbackHttpServer::kTLS, TestCertificates::kSelfSigned, true, "localhost", X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT,
          F::kCertificateUntrusted, " is not trusted (self-signed certificate)" },
        { "expired",             LoopbackHttpServer::kTLS, TestCertificates::kExpired, true,    "localhost", X509_V_ERR_CERT_HAS_EXPIRED,
          F::kCertificateExpired, " has expired" },
        { "TLS 1.1 server",      LoopbackHttpServer::kTLS11Only, TestCertificates::kLocalhost, true, "localhost", 0,
          F::kSecureConnectionFailed, " could not be set up (" },
    };
    // Failing at once is told by what happened, not by a clock: a handshake that waited for the
    // socket time-out (long here) would end with a time-out's error code instead of the handshake
    // failure, and the server records a handshake that the client broke off or it refused.
    n.SetSocketTimeout(30);
    for (const Case &c : aCases)
    {
        LoopbackHttpServer s(c.eMode, c.eCertificate);
        ASSERT_TRUE(s.Start());
        n.SetTrustFile(c.bTrust ? String(TestCertificates::Get().GetAuthorityFile().c_str()) : String());
        aLines.clear();
        HTTPRequest r(&n);
        r.SetHost(String(c.pHost), s.GetPort(), true);
        EXPECT_FALSE(r.Connect()) << c.pName;
        EXPECT_TRUE(r.HasFailed()) << c.pName;
        EXPECT_EQ(r.GetSocket(), -1) << c.pName;
        EXPECT_FALSE(r.IsTLSEstablished()) << c.pName;
        std::vector<std::string> a = Lines();
        ASSERT_FALSE(a.empty()) << c.pName;
        EXPECT_EQ(a[0], kHandshake) << c.pName;
        const std::string sWhere = std::string(c.pHost) + ":" + std::to_string(s.GetPort());
        const std::string sReason = "116:SSL connection : " + std::string(c.iVerifyError ? "the certificate of " : "the secure connection to ")
                                  + sWhere + c.pWords;
        ASSERT_EQ(a.size(), c.iVerifyError ? 3u : 2u) << c.pName;
        if (c.iVerifyError) { EXPECT_EQ(a[1], kCertificate + std::to_string(c.iVerifyError) + ").") << c.pName; }
        EXPECT_EQ(a.back().substr(0, sReason.size()), sReason) << c.pName;
        EXPECT_EQ(int(r.GetFailure().eCause), int(c.eCause)) << c.pName;
        EXPECT_EQ(r.GetFailure().iCode, c.iVerifyError) << c.pName;
        // The server's side: its connection ends with the handshake failed (recorded once it closed)
        std::vector<LoopbackHttpServer::Record> aRecords;
        for (const auto tEnd = VelmoTest::HangDeadline(); (aRecords = s.GetRecords()).empty() && Clock::now() < tEnd; )
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(aRecords.size(), 1u) << c.pName;
        EXPECT_TRUE(aRecords[0].bHandshakeFailed) << c.pName;
    }
}

// A server that takes the connection and never answers the handshake: the handshake ends at the
// socket time-out (1 s here), with the library's code line and the reason said as for a plain
// request, and the request never counted as connected
TEST_F(HTTPRequestTest, ATLSHandshakeWithoutAnAnswerSaysNoAnswerCameInTime)
{
    VelmoTest::SilentListener oSilent;
    ASSERT_NE(oSilent.GetPort(), 0);
    HTTPRequest r(&n);
    r.SetHost(String("127.0.0.1"), oSilent.GetPort(), true);
    const Clock::time_point oStart = Clock::now();
    EXPECT_FALSE(r.Connect());
    const double f = SecondsSince(oStart);
    EXPECT_GE(f, 0.95);                                         // a system timer may end a little early
    EXPECT_LT(f, 2.0);
    EXPECT_TRUE(r.HasFailed());
    EXPECT_FALSE(r.HasConnected());
    EXPECT_EQ(r.GetSocket(), -1);
    const std::string sWhere = "127.0.0.1:" + std::to_string(oSilent.GetPort());
    EXPECT_EQ(int(r.GetFailure().eCause), int(HTTPTransferFailure::kTimedOut));
    EXPECT_EQ(r.GetFailure().iSeconds, 1u);
    EXPECT_EQ(std::string(r.GetFailure().Describe().GetSafeBuffer()), sWhere + " did not answer within 1 s");
    const std::vector<std::string> a = Lines();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].rfind("116:Failed to create SSL socket (SSL error code : ", 0), 0u) << a[0];
    EXPECT_EQ(a[1], "116:SSL connection : " + sWhere + " did not answer within 1 s");
}

TEST_F(HTTPRequestTest, PlainToTheTLSPortAndTLSToThePlainPort)
{
    LoopbackHttpServer oTLS(LoopbackHttpServer::kTLS), oPlain;
    oPlain.SetRoute("/p", Body("plain"));
    ASSERT_TRUE(oTLS.Start());
    ASSERT_TRUE(oPlain.Start());
    {
        // The TLS server takes the request for a broken handshake and closes: no reply, no hang
        HTTPRequest r(&n);
        r.SetHost(String("127.0.0.1"), oTLS.GetPort(), false);
        ASSERT_TRUE(r.Connect());
        SendAll(r, Request("/p"));
        const Clock::time_point oStart = Clock::now();
        EXPECT_EQ(ReadAll(r).find("HTTP/1.0 200"), std::string::npos);
        EXPECT_LT(SecondsSince(oStart), 2.0);
    }
    {
        // The plain server waits for a request end that a handshake never sends: the time-out ends
        // it. The handshake's random bytes hold a blank line now and then (LF LF), which the server
        // answers in plain text: the handshake then fails at once on that answer.
        HTTPRequest r(&n);
        r.SetHost(String("127.0.0.1"), oPlain.GetPort(), true);
        const Clock::time_point oStart = Clock::now();
        EXPECT_FALSE(r.Connect());
        EXPECT_LT(SecondsSince(oStart), 2.5);
        EXPECT_TRUE(r.HasFailed());
        EXPECT_EQ(r.GetSocket(), -1);
        std::vector<std::string> a = Lines();
        ASSERT_FALSE(a.empty());
        const std::string sWords = r.GetFailure().Describe().GetSafeBuffer();
        const std::string sWhere = "127.0.0.1:" + std::to_string(oPlain.GetPort());
        if (r.GetFailure().eCause == HTTPTransferFailure::kTimedOut)
        {
            EXPECT_EQ(a[0].substr(0, 47), "116:Failed to create SSL socket (SSL error code");
            EXPECT_EQ(sWords, sWhere + " did not answer within 1 s");
        }
        else
        {
            EXPECT_EQ(a[0], "116:Failed to create SSL socket : Handshake failure");
            EXPECT_EQ(sWords.rfind("the secure connection to " + sWhere + " could not be set up (", 0), 0u) << sWords;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Resets: a write to a peer that reset must fail, never end the process (SIGPIPE)

TEST_F(HTTPRequestTest, WriteToAResetPeerFailsQuietly)
{
    for (LoopbackHttpServer::TLSMode eMode : { LoopbackHttpServer::kPlain, LoopbackHttpServer::kTLS })
    {
        LoopbackHttpServer s(eMode);
        LoopbackHttpServer::Route o;
        o.oFaults.iResetAfter = 0;
        s.SetRoute("/reset", o);
        ASSERT_TRUE(s.Start());
        HTTPRequest r(&n);
        r.SetHost(String("127.0.0.1"), s.GetPort(), eMode != LoopbackHttpServer::kPlain);
        ASSERT_TRUE(r.Connect());
        ASSERT_TRUE(SendAll(r, Request("/reset")));
        const Clock::time_point oStart = Clock::now();
        while (s.GetRecords().empty() && SecondsSince(oStart) < VelmoTest::kHangSeconds) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string sMore(1000, 'm');
        bool bFailed = false;
        for (int i = 0; i < 50 && !bFailed; ++i) bFailed = r.SendData(sMore.data(), sMore.size()) < 0 && r.HasError();
        EXPECT_TRUE(bFailed) << eMode;
    }
}

// ---------------------------------------------------------------------------------------------
// SOCKS 4: used when a plain request cannot connect directly

TEST_F(HTTPRequestTest, ProxyGrantOpensATunnel)
{
    LoopbackHttpServer s;
    s.SetRoute("/via", Body("through the tunnel"));
    ASSERT_TRUE(s.Start());
    Socks4Proxy p(Socks4Proxy::kGrantAndRelay, s.GetPort());
    ASSERT_TRUE(p.Start());
    InitManager(("127.0.0.1:" + std::to_string(p.GetPort())).c_str());
    const uint16_t iRefused = LoopbackListener::FindRefusedPort();
    char aPort[8];
    std::snprintf(aPort, sizeof(aPort), "%02x%02x", iRefused >> 8, iRefused & 0xFF);
    struct Case { const char *pHost; std::string sHex; } aCases[] = {
        { "127.0.0.1", std::string("0401") + aPort + "7f00000100" },
        { "0.0.0.0",   std::string("0401") + aPort + "302e302e302e300000" },   // address 0: the name in its place
    };
    for (const Case &c : aCases)
    {
        const size_t iBefore = p.GetRequests().size();
        HTTPRequest r(&n);
        r.SetHost(String(c.pHost), iRefused, false);
        ASSERT_TRUE(r.Connect()) << c.pHost;
        ASSERT_TRUE(SendAll(r, Request("/via")));
        const std::string sReply = ReadAll(r);
        EXPECT_EQ(sReply.substr(0, 15), "HTTP/1.0 200 OK");
        EXPECT_NE(sReply.find("through the tunnel"), std::string::npos);
        const std::vector<std::string> a = p.GetRequests();
        ASSERT_EQ(a.size(), iBefore + 1);
        std::string sHex;
        for (unsigned char ch : a.back()) { char t[3]; std::snprintf(t, sizeof(t), "%02x", ch); sHex += t; }
        EXPECT_EQ(sHex, c.sHex) << c.pHost;
    }
}

TEST_F(HTTPRequestTest, ProxyRefusalsWarnOnce)
{
    struct Case { Socks4Proxy::Mode eMode; double fMaxSeconds; } aCases[] = {
        { Socks4Proxy::kDeny, 1.0 },
        { Socks4Proxy::kShortReplyThenHold, 2.5 },              // ends at the socket time-out
    };
    const uint16_t iRefused = LoopbackListener::FindRefusedPort();
    for (const Case &c : aCases)
    {
        Socks4Proxy p(c.eMode);
        ASSERT_TRUE(p.Start());
        InitManager(("127.0.0.1:" + std::to_string(p.GetPort())).c_str());
        n.Update();
        aLines.clear();
        HTTPRequest r(&n);
        r.SetHost(String("127.0.0.1"), iRefused, false);
        const Clock::time_point oStart = Clock::now();
        EXPECT_FALSE(r.Connect());
        EXPECT_LT(SecondsSince(oStart), c.fMaxSeconds);
        EXPECT_EQ(r.GetSocket(), -1);
        EXPECT_FALSE(r.HasFailed());                            // no hook: tried again on the next pass
        EXPECT_EQ(p.GetRequests().size(), 1u);
        n.Update();
        n.Update();
        EXPECT_EQ(Lines(), std::vector<std::string>{ "116:Proxy NetworkRequest Denied" }) << c.eMode;
    }
}

TEST_F(HTTPRequestTest, SecureRequestsNeverUseTheProxy)
{
    Socks4Proxy p(Socks4Proxy::kGrantAndRelay, 1);
    ASSERT_TRUE(p.Start());
    InitManager(("127.0.0.1:" + std::to_string(p.GetPort())).c_str());
    HTTPRequest r(&n);
    r.SetHost(String("127.0.0.1"), LoopbackListener::FindRefusedPort(), true);
    EXPECT_FALSE(r.Connect());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(p.GetConnectionCount(), 0u);
    EXPECT_FALSE(r.HasFailed());
}

TEST_F(HTTPRequestTest, ProxyWithoutAPortFails)
{
    InitManager("127.0.0.1:0");
    HTTPRequest r(&n);
    r.SetHost(String("127.0.0.1"), LoopbackListener::FindRefusedPort(), false);
    EXPECT_FALSE(r.Connect());
    EXPECT_TRUE(r.HasFailed());
}

// The HTTP thread writes the warning while the main thread's Update reads it (ThreadSanitizer)
TEST_F(HTTPRequestTest, PendingWarningAcrossThreads)
{
    std::atomic<bool> bDone { false };
    std::thread t([&] {
        for (int i = 0; i < 2000; ++i) n.SetPendingWarning(String("Proxy NetworkRequest Denied"));
        bDone = true;
    });
    while (!bDone) n.Update();
    t.join();
    n.Update();
    const std::vector<std::string> a = Lines();
    ASSERT_FALSE(a.empty());
    for (const std::string &s : a) EXPECT_EQ(s, "116:Proxy NetworkRequest Denied");
}
