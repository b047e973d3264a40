#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/Http/LocalMachineAddress.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/LoopbackListener.h"
#include "support/net/ProgramLoopback.h"
#include "support/net/RelayPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

std::vector<std::string> aLines;
void OnLine( int iCategory, const char *p ) { aLines.push_back(std::to_string(iCategory) + ":" + p); }

} // namespace

TEST(NetworkManagerTest, SourcePageAndAbsoluteAddresses)
{
    ScopedEnv oProxy("socks_proxy", nullptr), oProxy2("SOCKS_PROXY", nullptr);
    NetworkManager n;
    EXPECT_EQ(std::string(n.MakeAbsoluteURL(String("a.zvk"), String()).GetSafeBuffer()), "a.zvk");   // no base at all
    n.Init(nullptr, nullptr);
    EXPECT_EQ(n.GetProxyPort(), 1080);                              // no system proxy: the defaults
    EXPECT_TRUE(n.GetProxyHost().IsEmpty());
    {
        ScopedEnv oSet("socks_proxy", "socks4://user:secret@proxy.example:3128/");
        NetworkManager m;
        m.Init(nullptr, nullptr);
        EXPECT_EQ(std::string(m.GetProxyHost().GetSafeBuffer()), "proxy.example");
        EXPECT_EQ(m.GetProxyPort(), 3128);
    }
    aLines.clear();
    Log::SetMessageCallback(OnLine);
    n.SetSourcePage(String("file:///local/x.zvk"));                 // not http: ignored
    EXPECT_TRUE(n.GetHTTPConnectionManager()->GetSourcePage().IsEmpty());
    n.SetSourcePage(String("HTTP://host.org/games/x.zvk"));
    n.SetSourcePage(String("http://other.org/y.zvk"));              // only the first one counts
    Log::SetMessageCallback(nullptr);
    EXPECT_EQ(std::string(n.GetHTTPConnectionManager()->GetSourcePage().GetSafeBuffer()), "HTTP://host.org/games/");
    EXPECT_EQ(std::string(n.GetReferer().GetSafeBuffer()), "HTTP://host.org/games/");
    ASSERT_EQ(aLines.size(), 1u);
    EXPECT_EQ(aLines[0], "0:change Source Page to HTTP://host.org/games/ ");

    struct Case { const char *pURL, *pBase, *pResult; };
    const Case aCases[] = {
        { "ftp://a/b",      "",                         "ftp://a/b" },
        { "d.zvk",          "",                         "HTTP://host.org/games/d.zvk" },
        { "/top.zvk",       "",                         "HTTP://host.org/top.zvk" },
        { "/top.zvk",       "http://base.net/p/q/",     "http://base.net/top.zvk" },
        { "rel",            "http://base.net/p/",       "http://base.net/p/rel" },
        { "/x",             "short",                    "short/x" },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(std::string(n.MakeAbsoluteURL(String(c.pURL), String(c.pBase)).GetSafeBuffer()), c.pResult) << c.pURL << " " << c.pBase;
}

TEST(NetworkManagerTest, SettingsHooksAndTheEnvironmentLink)
{
    NetworkManager *n = Memory::New<NetworkManager>();
    ClientEnvironment *e = Memory::New<ClientEnvironment>();
    n->Init(nullptr, e);
    e->SetNetworkManager(n);
    HTTPConnectionManager &h = *n->GetHTTPConnectionManager();
    EXPECT_EQ(h.GetOwner(), n);
    EXPECT_EQ(h.GetMaxRequests(), 1);
    for (auto [iAsk, iGot] : { std::pair{ 0, 1 }, { -5, 1 }, { 3, 3 }, { 9, 8 } })
    {
        n->SetMaxRequests(iAsk);
        EXPECT_EQ(h.GetMaxRequests(), iGot) << iAsk;
    }
    EXPECT_EQ(n->GetSocketTimeout(), 5u);
    EXPECT_TRUE(n->WakeUpConnection());                             // no hook: as if it said yes
    int iCalls = 0;
    n->SetWakeUpConnectionCallback([]( void *p ) { ++*static_cast<int *>(p); return false; }, &iCalls);
    EXPECT_FALSE(n->WakeUpConnection());
    EXPECT_EQ(iCalls, 1);

    // Either destruction order unlinks the other side
    Memory::Delete(e);
    EXPECT_EQ(n->GetClientEnvironment(), nullptr);
    Memory::Delete(n);
    n = Memory::New<NetworkManager>();
    e = Memory::New<ClientEnvironment>();
    n->Init(nullptr, e);
    e->SetNetworkManager(n);
    Memory::Delete(n);
    EXPECT_EQ(e->GetNetworkManager(), nullptr);
    Memory::Delete(e);
}

TEST(NetworkManagerTest, ResetClearsTheKernelRecord)
{
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    NetworkManager n;
    n.Init(&k, nullptr);
    Kernel::NetworkInfos &o = *k.GetNetworkInfos();
    o.iStatus = 3; o.iCurrentServer = 5; o.iCurrentServerStatus = 2; o.fCurrentPingDelay = 1.0f;
    o.iCurrentSession = 6; o.iCurrentSessionStatus = 2;
    o.aServers.AddEmpty(5);
    n.Reset(false);
    EXPECT_EQ(o.iStatus, 0u);
    EXPECT_EQ(o.iCurrentServer, 0u);
    EXPECT_EQ(o.iCurrentServerStatus, 0u);
    EXPECT_EQ(o.iCurrentSession, 0u);
    EXPECT_EQ(o.aServers.GetCount(), 0u);
    EXPECT_TRUE(n.IsStopped());
    n.Reset(true);
    EXPECT_FALSE(n.IsStopped());

    // A script's request for a server no configuration or search produced is forgotten
    o.iCurrentServer = 9;
    o.iCurrentServerStatus = 1;
    n.Update();
    EXPECT_EQ(o.iCurrentServerStatus, 0u);
    EXPECT_EQ(o.iCurrentServer, 0u);
    n.SetPendingWarning(String("late"));
    aLines.clear();
    Log::SetWarningCallback(OnLine);
    n.Update();
    Log::SetWarningCallback(nullptr);
    ASSERT_EQ(aLines.size(), 1u);
    EXPECT_EQ(aLines[0], "116:late");
    k.Shutdown();
}

namespace {

std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

uint32_t Key( const char *p ) { return ServerTables::GetKey(String(p)); }

// The Kernel in client mode for the scope of a test
struct KernelScope
{
    Kernel &k = *Kernel::GetInstance();
    explicit KernelScope( Kernel::Mode e = Kernel::kModeClient ) { k.Init(e); }
    ~KernelScope( ) { k.Shutdown(); }
    Kernel::NetworkInfos &Infos( ) { return *k.GetNetworkInfos(); }
    void AddServer( const char *pName ) { Infos().aServers.AddEmpty(Key(pName)); Infos().aServers.Get(Key(pName))->sName = String(pName); }
    void AddServer( const std::string &s ) { AddServer(s.c_str()); }
};

// This machine as the relay's LAN scan sees it: this program's loopback host 1 only, so that every
// probe stays in its range
int32_t LoopbackAddresses( String &sHostName, uint32_t *p, uint32_t n )
{
    sHostName = String("relay-test");
    if (n == 0) return 0;
    p[0] = VelmoTest::ProgramLoopback::Address();
    return 1;
}

struct LoopbackProvider
{
    LoopbackProvider( ) { SetLocalAddressProvider(LoopbackAddresses); }
    ~LoopbackProvider( ) { SetLocalAddressProvider(nullptr); }
};

// A relay test server listening on this program's loopback host 1 and its server name "host:port"
struct ListeningRelay
{
    VelmoTest::RelayPeer oPeer { VelmoTest::RelayPeer::kServer, 2 };
    int iPort = oPeer.Listen();
    std::string Name( ) const { return std::string(VelmoTest::ProgramLoopback::Host()) + ":" + std::to_string(iPort); }
};

} // namespace

TEST(NetworkManagerTest, HostAndPortOfAServerName)
{
    struct Case { const char *pText, *pHost; int32_t iPort; };
    const Case aCases[] = {
        { "relay.org:7000",     "relay.org",    7000 },
        { "relay.org",          "relay.org",    5354 },
        { "relay.org:99999",    "relay.org",    -1 },
        { "relay.org:0",        "relay.org",    -1 },
        { "relay.org:",         "relay.org",    -1 },
        { "relay.org:80x",      "relay.org",    -1 },
        { "relay.org:-1",       "relay.org",    -1 },
        { "h:1:2",              "h",            -1 },
        { "",                   "",             5354 },
    };
    for (const Case &c : aCases)
    {
        String sHost;
        int32_t iPort = 0;
        NetworkManager::SplitHostAndPort(String(c.pText), sHost, iPort);
        EXPECT_EQ(Str(sHost), c.pHost) << c.pText;
        EXPECT_EQ(iPort, c.iPort) << c.pText;
    }
}

TEST(NetworkManagerTest, InitInstallsTheKernelHooksAndTheDestructorClearsThem)
{
    for (Kernel::Mode e : { Kernel::kModeClient, Kernel::kModeAuthoring })
    {
        KernelScope o(e);
        NetworkManager *n = Memory::New<NetworkManager>();
        n->Init(&o.k, nullptr);
        EXPECT_STREQ(n->GetRelayFrameTag(), e == Kernel::kModeClient ? "QXN5" : "QXS5");
        static std::vector<std::string> aOpened;
        aOpened.clear();
        n->GetHTTPConnectionManager()->SetOpenURLHook([]( const char *pURL, const char *pTarget ) { aOpened.push_back(std::string(pURL) + " " + pTarget); });
        o.k.OpenURL(String("http://a/"), String());
        EXPECT_EQ(aOpened, std::vector<std::string>{ "http://a/ _self" });
        Memory::Delete(n);
        aLines.clear();
        Log::SetWarningCallback(OnLine);
        o.k.OpenURL(String("http://a/"), String());
        Log::SetWarningCallback(nullptr);
        EXPECT_EQ(aOpened.size(), 1u);
        EXPECT_EQ(aLines, std::vector<std::string>{ "0:OpenURL system not available or did fail..." });
    }
}

TEST(NetworkManagerTest, BuildHostNameKeepsTheTablesInStep)
{
    KernelScope o;
    NetworkManager n;
    n.Init(&o.k, nullptr);
    n.SetSocketTimeout(1);
    ServerTables &t = n.GetServerTables();
    Kernel::NetworkInfos &k = o.Infos();
    ZVBINConnectionManager &r = *n.GetZVBINConnectionManager();
    // Every server the relay may be pointed at is a relay test server on this program's host 1
    ListeningRelay oFirst, oSecond;
    ASSERT_GT(oFirst.iPort, 0);
    ASSERT_GT(oSecond.iPort, 0);
    const std::string sFirst = oFirst.Name(), sSecond = oSecond.Name();

    // Servers added by a script: host and port from the name (the plain one is never asked for)
    o.AddServer(sFirst);
    o.AddServer("127.0.0.2");
    o.AddServer("127.0.0.1:99999");
    o.AddServer(sSecond);
    aLines.clear();
    Log::SetMessageCallback(OnLine);
    n.BuildHostName();
    Log::SetMessageCallback(nullptr);
    ASSERT_EQ(t.aServers.GetCount(), 4u);
    EXPECT_NE(std::find(aLines.begin(), aLines.end(), "0:----- BuildHostName " + sFirst + " - "), aLines.end());
    struct Server { std::string sName; const char *pHost; int32_t iPort; } aServers[] = {
        { sFirst, VelmoTest::ProgramLoopback::Host(), oFirst.iPort }, { "127.0.0.2", "127.0.0.2", 5354 },
        { "127.0.0.1:99999", "127.0.0.1", -1 }, { sSecond, VelmoTest::ProgramLoopback::Host(), oSecond.iPort } };
    for (const Server &c : aServers)
    {
        const ServerInfos *p = t.aServers.Get(Key(c.sName.c_str()));
        ASSERT_NE(p, nullptr) << c.sName;
        EXPECT_EQ(Str(p->sHost), c.pHost);
        EXPECT_EQ(p->iPort, c.iPort);
        EXPECT_EQ(p->iKey, Key(c.sName.c_str()));
    }
    // A server the scripts removed comes back from the manager's table
    k.aServers.Remove(Key("127.0.0.2"));
    n.BuildHostName();
    ASSERT_NE(k.aServers.Get(Key("127.0.0.2")), nullptr);
    EXPECT_EQ(Str(k.aServers.Get(Key("127.0.0.2"))->sName), "127.0.0.2");

    // Server requests: known, unusable port, unknown, known, none. A known server points the relay
    // at it (it connects); every other request drops the relay connection for good, which clears
    // the connection state of both tables
    struct Request { uint32_t iID; uint32_t iStatus; uint32_t iCurrent; VelmoTest::RelayPeer *pServer; } aRequests[] = {
        { Key(sFirst.c_str()),          1, Key(sFirst.c_str()),             &oFirst.oPeer },
        { Key("127.0.0.1:99999"),       0, 0,                               nullptr },  // the drop clears the choice
        { 12345,                        0, 0,                               nullptr },
        { Key(sSecond.c_str()),         1, Key(sSecond.c_str()),            &oSecond.oPeer },
        { 0,                            0, 0,                               nullptr },
    };
    for (const Request &c : aRequests)
    {
        k.iCurrentServer = c.iID;
        k.iCurrentServerStatus = 1;
        n.BuildHostName();
        EXPECT_EQ(k.iCurrentServerStatus, c.iStatus) << c.iID;
        EXPECT_EQ(t.iServerStatus, c.iStatus) << c.iID;
        EXPECT_EQ(k.iCurrentServer, c.iCurrent) << c.iID;
        EXPECT_EQ(r.IsRunning(), c.pServer != nullptr) << c.iID;
        EXPECT_EQ(r.IsStopRequested(), c.pServer == nullptr) << c.iID;
        ASSERT_NE(r.GetMessageConnection(), nullptr);
        EXPECT_EQ(r.GetMessageConnection()->IsRemote(), c.pServer != nullptr) << c.iID;
        if (c.pServer) { EXPECT_TRUE(c.pServer->AcceptOne(VelmoTest::kHangMilliseconds)) << c.iID; }
    }

    // Session requests wait for the server connection, which the relay code reports
    k.iCurrentServer = Key(sFirst.c_str());
    k.iCurrentServerStatus = 1;
    n.BuildHostName();
    EXPECT_TRUE(r.IsRunning());
    EXPECT_EQ(Str(r.GetMessageConnection()->GetHost()), VelmoTest::ProgramLoopback::Host());
    EXPECT_EQ(r.GetMessageConnection()->GetPort(), oFirst.iPort);
    k.iCurrentSession = 77;
    k.iCurrentSessionStatus = 1;
    n.BuildHostName();
    EXPECT_EQ(k.iCurrentSessionStatus, 1u);
    EXPECT_EQ(t.iCurrentSessionID, 0u);
    t.iServerStatus = 2;
    ServerInfos &s = *n.GetConnectedServerInfos();
    s.fPing = 12.0f;
    s.fAveragePing = 10.0f;
    s.aSessions.AddEmpty(5);
    s.aSessions.Get(5)->sName = String("lobby");
    s.aSessions.Get(5)->iUserCount = 3;
    n.BuildHostName();
    EXPECT_EQ(t.iCurrentSessionID, 77u);
    EXPECT_EQ(k.iCurrentSessionStatus, 1u);
    EXPECT_EQ(k.iCurrentServerStatus, 2u);
    EXPECT_EQ(k.fCurrentPingDelay, 12.0f);
    EXPECT_EQ(k.fAveragePingDelay, 10.0f);
    // The relay's sessions reach the Kernel; the asked-for session stays on both sides
    const Kernel::ServerInfos &m = *k.aServers.Get(Key(sFirst.c_str()));
    ASSERT_NE(m.aSessions.Get(5), nullptr);
    EXPECT_EQ(Str(m.aSessions.Get(5)->sName), "lobby");
    EXPECT_EQ(m.aSessions.Get(5)->iValue, 3u);

    // The environment server: its URL becomes the environment and data entry
    k.sCurrentPlayerEnvironmentURL = String("http://env.org/e.xml");
    n.BuildHostName();
    EXPECT_EQ(t.iEnvironmentServerKey, Key("http://env.org/e.xml"));
    EXPECT_EQ(t.iDataServerKey, t.iEnvironmentServerKey);
    ASSERT_NE(n.GetEnvironmentServerInfos(), nullptr);
    EXPECT_EQ(Str(n.GetEnvironmentServerInfos()->sHost), "http://env.org/e.xml");
    EXPECT_EQ(n.GetDataServerInfos(), n.GetEnvironmentServerInfos());
    EXPECT_EQ(n.GetAuthServerInfos(), nullptr);
}

TEST(NetworkManagerTest, DisconnectSearchAndResetClearTheState)
{
    KernelScope o;
    LoopbackProvider oScanOnTheLoopback;
    ListeningRelay oServer;
    ASSERT_GT(oServer.iPort, 0);
    const std::string sServer = oServer.Name();
    const uint32_t iServer = Key(sServer.c_str());
    NetworkManager n;
    n.Init(&o.k, nullptr);
    n.SetSocketTimeout(1);
    ServerTables &t = n.GetServerTables();
    Kernel::NetworkInfos &k = o.Infos();
    ZVBINConnectionManager &r = *n.GetZVBINConnectionManager();
    auto Fill = [&]
    {
        o.AddServer(sServer);
        n.BuildHostName();
        t.iNetworkStatus = 2; t.iServerStatus = 2; t.iSessionStatus = 2;
        t.iConnectedServerID = iServer; t.iCurrentSessionID = 4;
        t.iEnvironmentServerKey = t.iDataServerKey = 9;
        t.AddHost(String("h.org"), String("a=1;"));
        k.iCurrentServer = iServer;
        k.sCurrentPlayerEnvironmentURL = String("http://env.org/");
    };
    Fill();
    // A search empties the servers and leaves the status pending while the relay scans
    NetworkManager::OnSearchLANServers(VelmoTest::LoopbackListener::FindRefusedPort(VelmoTest::ProgramLoopback::Host()), &n);
    EXPECT_EQ(t.iConnectedServerID + t.iCurrentSessionID + t.iServerStatus + t.iSessionStatus, 0u);
    EXPECT_EQ(t.aServers.GetCount() + k.aServers.GetCount(), 0u);
    EXPECT_EQ(t.aHosts.GetCount(), 1u);                                 // cookies stay
    EXPECT_EQ(t.iNetworkStatus, 1u);
    EXPECT_EQ(k.iStatus, 1u);
    EXPECT_TRUE(r.IsRunning());

    // A disconnect drops the relay connection and ends a running scan
    Fill();
    NetworkManager::OnDisconnect(&n);
    for (const auto tEnd = VelmoTest::HangDeadline(); r.IsScanning() && std::chrono::steady_clock::now() < tEnd; )
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r.Update();
    }
    EXPECT_FALSE(r.IsScanning());
    EXPECT_FALSE(r.GetMessageConnection()->IsRemote());
    EXPECT_FALSE(r.IsServer());
    EXPECT_EQ(t.iNetworkStatus + t.iServerStatus + t.iSessionStatus + t.iConnectedServerID + t.iDataServerKey, 0u);
    EXPECT_EQ(t.aServers.GetCount() + t.aHosts.GetCount() + k.aServers.GetCount(), 0u);
    EXPECT_EQ(k.iCurrentServer, 0u);
    EXPECT_TRUE(k.sCurrentPlayerEnvironmentURL.IsEmpty());
    EXPECT_EQ(t.iEnvironmentServerKey, 0u);

    for (bool bRestart : { false, true })
    {
        Fill();
        r.SetHost(String(VelmoTest::ProgramLoopback::Host()), oServer.iPort);
        n.Reset(bRestart);
        // The relay starts again with a fresh pair pointed at no server
        EXPECT_FALSE(r.GetMessageConnection()->IsRemote());
        EXPECT_EQ(t.iNetworkStatus + t.iServerStatus + t.iSessionStatus + t.iConnectedServerID + t.iCurrentSessionID, 0u);
        EXPECT_EQ(t.aServers.GetCount() + k.aServers.GetCount(), 0u);
        // The hosts go; the Kernel's environment URL is learnt again at once
        EXPECT_EQ(t.aHosts.GetCount(), 1u);
        EXPECT_EQ(t.FindHost(String("h.org")), nullptr);
        EXPECT_EQ(t.iEnvironmentServerKey, Key("http://env.org/"));
        EXPECT_EQ(t.iDataServerKey, Key("http://env.org/"));
        EXPECT_EQ(n.IsStopped(), !bRestart);
    }
    // Null user data does nothing
    NetworkManager::OnDisconnect(nullptr);
    NetworkManager::OnSearchLANServers(1, nullptr);
    NetworkManager::OnAuthenticate(String("x"), String(), String(), nullptr);
    NetworkManager::OnOpenURL(String("x"), String(), nullptr);
}

TEST(NetworkManagerTest, OpeningURLs)
{
    NetworkManager n;
    n.Init(nullptr, nullptr);
    HTTPConnectionManager &h = *n.GetHTTPConnectionManager();
    static std::vector<std::string> aSeen;
    auto Opener = []( const String &s, void * ) { aSeen.push_back("open " + Str(s)); return true; };
    n.SetURLOpener(Opener, nullptr);
    struct Case { int iHooks; int32_t iClientType; const char *pURL, *pTarget; std::vector<std::string> aExpected; };
    // iHooks: 0 none, 1 the plain hook, 2 the hook with user data, 3 both
    const std::vector<Case> aCases = {
        { 1, 1, "http://h/x",       "",         { "hook http://h/x _self" } },
        { 2, 1, "http://h/x",       "_blank",   { "data http://h/x _blank 7" } },
        { 3, 0, "http://h/x",       "t",        { "hook http://h/x t" } },
        { 1, 1, "file:///etc/x",    "-a",       { "hook file:///etc/x -a" } },
        { 0, 1, "file:///etc/x",    "-a",       { } },
        { 0, 0, "http://h/x",       "",         { } },
        { 0, 1, "http://h/x",       "--evil",   { "open http://h/x" } },
        { 0, 2, "HTTPS://h/x",      "",         { "open HTTPS://h/x" } },
        { 0, 1, "mailto:a@h",       "",         { "open mailto:a@h" } },
        { 0, 1, "javascript:x()",   "",         { } },
        { 0, 1, "",                 "",         { } },
    };
    static int iUserData = 7;
    for (const Case &c : aCases)
    {
        aSeen.clear();
        h.SetOpenURLHook(c.iHooks & 1 ? []( const char *pURL, const char *pTarget ) { aSeen.push_back(std::string("hook ") + pURL + " " + pTarget); }
                                      : HTTPConnectionManager::OpenURLHook(nullptr));
        h.SetOpenURLHook(c.iHooks & 2 ? []( const char *pURL, const char *pTarget, void *p ) { aSeen.push_back(std::string("data ") + pURL + " " + pTarget + " " + std::to_string(*static_cast<int *>(p))); }
                                      : HTTPConnectionManager::OpenURLHookWithData(nullptr), &iUserData);
        n.SetClientType(c.iClientType);
        n.OpenURL(String(c.pURL), String(c.pTarget));
        EXPECT_EQ(aSeen, c.aExpected) << c.pURL << " hooks " << c.iHooks << " type " << c.iClientType;
    }
}

TEST(NetworkManagerTest, AuthenticationPostsTheEncodedForm)
{
    ScopedEnv oProxy("socks_proxy", nullptr), oProxy2("SOCKS_PROXY", nullptr);
    VelmoTest::LoopbackHttpServer oServer;
    VelmoTest::LoopbackHttpServer::Route oDocument;
    oDocument.sBody = "<Network></Network>";
    oServer.SetRoute("/auth", oDocument);
    ASSERT_TRUE(oServer.Start());
    ClientEnvironment e;
    NetworkManager n;
    n.Init(nullptr, &e);
    n.SetClientType(1);
    n.SetSocketTimeout(1);
    ServerTables &t = n.GetServerTables();
    // Frames until the server has answered iRequests requests and the manager is idle
    auto Run = [&]( size_t iRequests )
    {
        HTTPConnectionManager &h = *n.GetHTTPConnectionManager();
        const auto oStart = std::chrono::steady_clock::now();
        while ((oServer.GetRecords().size() < iRequests || h.GetQueuedCount() || h.GetOccupiedChannelCount())
               && std::chrono::steady_clock::now() - oStart < VelmoTest::kHangBound)
        {
            n.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const std::string sURL = oServer.GetURL("/auth");

    // An empty URL without an authentication server sends nothing and leaves the status alone
    t.iNetworkStatus = ServerTables::kStatusAuthenticated;
    NetworkManager::OnAuthenticate(String(), String("a"), String("b"), &n);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusAuthenticated));
    EXPECT_EQ(n.GetHTTPConnectionManager()->GetQueuedCount(), 0u);

    aLines.clear();
    Log::SetWarningCallback(OnLine);
    NetworkManager::OnAuthenticate(String(sURL.c_str()), String("a&b"), String("p=q"), &n);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusPending));
    ASSERT_NE(n.GetAuthServerInfos(), nullptr);
    EXPECT_EQ(Str(n.GetAuthServerInfos()->sHost), sURL);
    n.GetAuthServerInfos()->sSession = String("auth=1;");
    Run(1);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusAuthenticated));
    Log::SetWarningCallback(nullptr);
    EXPECT_NE(std::find(aLines.begin(), aLines.end(), "116:Authentication : credentials are sent to " + sURL + " without encryption"), aLines.end());

    // An empty URL goes to the known authentication server, with its cookie
    NetworkManager::OnAuthenticate(String(), String("x y"), String(""), &n);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusPending));
    Run(2);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusAuthenticated));
    const std::vector<VelmoTest::LoopbackHttpServer::Record> a = oServer.GetRecords();
    ASSERT_EQ(a.size(), 2u);
    const std::string &sFirst = a[0].sRequest, &sSecond = a[1].sRequest;
    EXPECT_EQ(sFirst.substr(sFirst.find("\r\n\r\n") + 4), "LOGIN=a%26b&PWD=p%3Dq");
    EXPECT_EQ(sSecond.substr(sSecond.find("\r\n\r\n") + 4), "LOGIN=x+y&PWD=");
    EXPECT_NE(sSecond.find("Cookie: auth=1;\r\n"), std::string::npos) << sSecond;

    // A transfer that fails brings the status back to 0 too
    const uint16_t iRefused = VelmoTest::LoopbackListener::FindRefusedPort();
    NetworkManager::OnAuthenticate(String(("http://127.0.0.1:" + std::to_string(iRefused) + "/auth").c_str()), String("a"), String("b"), &n);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusPending));
    Run(2);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusNone));
    oServer.Stop();
}

TEST(NetworkManagerTest, TheDesktopOpenerGetsTheURLAsItsOnlyArgument)
{
    char aFolder[] = "/tmp/velmo-opener-XXXXXX";
    ASSERT_NE(mkdtemp(aFolder), nullptr);
    const std::string sFolder = aFolder, sScript = sFolder + "/xdg-open", sOut = sFolder + "/args";
    {
        std::ofstream o(sScript);
        o << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" << sOut << ".tmp\"\nmv \"" << sOut << ".tmp\" \"" << sOut << "\"\n";
    }
    ASSERT_EQ(chmod(sScript.c_str(), 0755), 0);
    const char *pPath = std::getenv("PATH");
    ScopedEnv oPath("PATH", (sFolder + ":" + (pPath ? pPath : "/usr/bin:/bin")).c_str());
    NetworkManager n;
    n.Init(nullptr, nullptr);
    n.SetClientType(1);
    n.OpenURL(String("http://h.org/a b;$(x)"), String("--target"));
    const auto oStart = std::chrono::steady_clock::now();
    std::string sArgs;
    while (sArgs.empty() && std::chrono::steady_clock::now() - oStart < VelmoTest::kHangBound)
    {
        std::ifstream i(sOut);
        std::stringstream o;
        o << i.rdbuf();
        sArgs = o.str();
        if (sArgs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sArgs, "[http://h.org/a b;$(x)]\n");
    n.Update();
    // Without any opener on PATH it is logged, not fatal
    {
        ScopedEnv oEmpty("PATH", sFolder.c_str());
        unlink(sScript.c_str());
        aLines.clear();
        Log::SetWarningCallback(OnLine);
        n.OpenURL(String("https://h.org/"), String());
        Log::SetWarningCallback(nullptr);
        EXPECT_EQ(aLines, std::vector<std::string>{ "116:OpenURL : no program to open https://h.org/ (xdg-open)" });
    }
    unlink(sOut.c_str());
    rmdir(sFolder.c_str());
}
