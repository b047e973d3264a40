#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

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

    // A script's server request stays pending: nothing can carry it out yet
    o.iCurrentServer = 9;
    o.iCurrentServerStatus = 1;
    n.Update();
    EXPECT_EQ(o.iCurrentServerStatus, 1u);
    n.SetPendingWarning(String("late"));
    aLines.clear();
    Log::SetWarningCallback(OnLine);
    n.Update();
    Log::SetWarningCallback(nullptr);
    ASSERT_EQ(aLines.size(), 1u);
    EXPECT_EQ(aLines[0], "116:late");
    k.Shutdown();
}
