#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "support/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

std::vector<std::string> aLines;
void OnLine( int iCategory, const char *p ) { aLines.push_back(std::to_string(iCategory) + ":" + p); }

std::string BodyOf( const std::string &sRequest ) { const size_t i = sRequest.find("\r\n\r\n"); return i == std::string::npos ? "" : sRequest.substr(i + 4); }
std::string PathOf( const std::string &sRequest ) { const size_t a = sRequest.find(' ') + 1; return sRequest.substr(a, sRequest.find(' ', a) - a); }

class ClientEnvironmentServerTest : public ::testing::Test
{
protected:
    VelmoTest::TempTree t;
    ScopedEnv oConfig {"XDG_CONFIG_HOME", t.AddFolder("config").c_str()};
    ScopedEnv oProxy {"socks_proxy", nullptr}, oProxy2 {"SOCKS_PROXY", nullptr};
    VelmoTest::LoopbackHttpServer oServer;
    Kernel &k = *Kernel::GetInstance();
    Game *g = nullptr;
    GamePlayer *p = nullptr;
    ClientEnvironment e;
    NetworkManager n;
    std::string sID;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        k.SetWorkPath(String(t.AddFolder("work").c_str()));
        g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String("Env"));
        e.AttachGame(g, String("file:///packs/env.zvk"));
        p = g->GetDefaultPlayer();
        ASSERT_NE(p, nullptr);
        sID = std::to_string(p->GetID());
        n.Init(&k, &e);
        n.SetSocketTimeout(2);
        n.SetClientType(1);                         // a player sends the session cookies
        e.SetNetworkManager(&n);
        VelmoTest::LoopbackHttpServer::Route oEnvironment, oData;
        oEnvironment.sBody = "<R><VE i=\"" + sID + "\" n=\"Prog\"><V t=\"1\" n=\"score\">3</V><V t=\"2\" n=\"tag\">a&amp;b</V></VE></R>";
        oData.sBody = "ok";
        oServer.SetRoute("/cenv/env", oEnvironment);
        oServer.SetRoute("/cenv/data", oData);
        ASSERT_TRUE(oServer.Start());
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        oServer.Stop();
        e.SetNetworkManager(nullptr);
        e.AttachGame(nullptr, String());
        g->Release();
        k.Shutdown();
    }
    void Configure( const std::string &sMethod, bool bDataServer )
    {
        const std::string s = "<R><N><ES u=\"" + oServer.GetURL("/cenv/env") + "\" s=\"sess=1\" m=\"" + sMethod + "\"/>"
                            + (bDataServer ? "<DS u=\"" + oServer.GetURL("/cenv/data") + "\" s=\"data=2\"/>" : std::string("<DS u=\"LOCAL\"/>")) + "</N></R>";
        ASSERT_EQ(n.LoadNetworkConfiguration(s.data(), int32_t(s.size()), true), 0);
        e.Update();                                 // the configuration itself carries no environment
    }
    // This test's requests: other tests running at the same time may reach the port with theirs
    std::vector<std::string> Requests( )
    {
        std::vector<std::string> a;
        for (const auto &r : oServer.GetRecords()) if (PathOf(r.sRequest).rfind("/cenv/", 0) == 0) a.push_back(r.sRequest);
        return a;
    }
    // Frames until the server has answered iRequests requests in all and the manager is idle
    void Run( size_t iRequests )
    {
        HTTPConnectionManager &h = *n.GetHTTPConnectionManager();
        const auto oStart = std::chrono::steady_clock::now();
        while ((Requests().size() < iRequests || h.GetQueuedCount() || h.GetOccupiedChannelCount())
               && std::chrono::steady_clock::now() - oStart < VelmoTest::kHangBound)
        {
            n.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::string sLog;
        for (const std::string &l : aLines) if (l.rfind("102:Network", 0) != 0 && l.rfind("102:<", 0) != 0) sLog += l + "\n";
        ASSERT_EQ(Requests().size(), iRequests) << sLog;
    }
    std::string LastRequest( ) { const auto a = Requests(); return a.empty() ? "" : a.back(); }
    void Set( const char *pName, float f ) { AIVariable v; v.Set(f); p->SetEnvironmentVariableA(String(pName), v); }
    void Set( const char *pName, const char *s ) { AIVariable v; v.SetStringValue(String(s)); p->SetEnvironmentVariableA(String(pName), v); }
};

} // namespace

TEST_F(ClientEnvironmentServerTest, RequestsCarryTheirFieldsAndLoadsApplyTheReply)
{
    Configure("GET", true);
    EXPECT_EQ(g->GetOption(Game::kOptionDistantEnvironmentSendMethod), 0u);

    // Load: the reply is applied at the next update
    Set("old", 1.0f);
    ASSERT_TRUE(p->LoadEnvironment(String("Prog")));
    EXPECT_EQ(p->GetEnvironmentVariableCount(), 0u);
    Run(1);
    EXPECT_EQ(PathOf(LastRequest()), "/cenv/env");
    EXPECT_EQ(BodyOf(LastRequest()), "ENVNAME=Prog&PLAYER=" + sID);
    EXPECT_NE(LastRequest().find("Cookie: sess=1"), std::string::npos) << LastRequest();
    EXPECT_FALSE(e.IsEmpty());
    e.Update();
    EXPECT_TRUE(e.IsEmpty());
    ASSERT_NE(p->GetEnvironmentVariableA(String("score")), nullptr);
    EXPECT_FLOAT_EQ(p->GetEnvironmentVariableA(String("score"))->GetNumberValue(), 3.0f);
    EXPECT_EQ(std::string(p->GetEnvironmentVariableA(String("tag"))->GetStringValue().GetSafeBuffer()), "a&b");
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("score")), 0);
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("tag")), 0);

    // Variable load: the pattern as asked
    ASSERT_TRUE(p->LoadEnvironmentVariable(String("sc*")));
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("score")), GamePlayer::kVariableLoadRequested);
    Run(2);
    EXPECT_EQ(BodyOf(LastRequest()), "ENVNAME=Prog&PLAYER=" + sID + "&VAR=sc%2A");
    e.Update();
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("score")), 0);

    // Saves as the escaped document, percent-encoded, variables in table order; no reply handler
    const std::string sHead = "%3CVE+i%3D%22" + sID + "%22+n%3D%22Prog%22%3E";
    const std::string sScore = "%3CV+t%3D%221%22+n%3D%22score%22+%3E3.000000%3C%2FV%3E";
    const std::string sTag = "%3CV+t%3D%222%22+n%3D%22tag%22+%3Ea%26amp%3Bb%3C%2FV%3E";
    const bool bScoreFirst = p->GetEnvironmentVariableNameAt(0) == "score";
    ASSERT_TRUE(p->SaveEnvironment(true));
    Run(3);
    EXPECT_EQ(BodyOf(LastRequest()), "zvm=" + sHead + (bScoreFirst ? sScore + sTag : sTag + sScore) + "%3C%2FVE%3E");
    ASSERT_TRUE(p->SaveEnvironmentVariable(String("tag")));
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("tag")), GamePlayer::kVariableSaveRequested);
    Run(4);
    EXPECT_EQ(BodyOf(LastRequest()), "zvm=" + sHead + sTag + "%3C%2FVE%3E");
    e.Update();
    EXPECT_TRUE(e.IsEmpty());

    // With the option at 1: fields
    Configure("POST", true);
    EXPECT_EQ(g->GetOption(Game::kOptionDistantEnvironmentSendMethod), 1u);
    ASSERT_TRUE(p->SaveEnvironment(true));
    Run(5);
    EXPECT_EQ(BodyOf(LastRequest()), "SAVE_ENVNAME=Prog&SAVE_PLAYER=" + sID + (bScoreFirst ? "&score=3.000000&tag=a%26b" : "&tag=a%26b&score=3.000000"));
    ASSERT_TRUE(p->SaveEnvironmentVariable(String("t*")));
    Run(6);
    EXPECT_EQ(BodyOf(LastRequest()), "SAVE_ENVNAME=Prog&SAVE_PLAYER=" + sID + "&tag=a%26b");
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(p->GetEnvironmentStatus(), 0u);
    EXPECT_EQ(p->GetEnvironmentLastSaveResult(), 1);
    EXPECT_EQ(p->GetEnvironmentLastLoadResult(), 1);
    // Every request went to the environment server
    for (const std::string &r : Requests()) EXPECT_EQ(PathOf(r), "/cenv/env");
    EXPECT_FALSE(t.Exists("work/Saves/Prog.zvs"));
}

TEST_F(ClientEnvironmentServerTest, PlayerFilesGoToTheDataServerWhichKeepsDeletes)
{
    Configure("POST", true);
    t.AddFile("work/Saves/Prog.zvs", "x");
    EXPECT_FALSE(p->DeleteEnvironment(String("Prog")));
    EXPECT_TRUE(t.Exists("work/Saves/Prog.zvs"));

    Buffer oShot;
    const std::string sBytes("\x89PNG\r\n\0\x01", 8);
    oShot.AddData(uint32_t(sBytes.size()), sBytes.data());
    EXPECT_FALSE(ClientEnvironment::SavePlayerFile(p, String("../shot.png"), oShot, &e));
    ASSERT_TRUE(ClientEnvironment::SavePlayerFile(p, String("shot.png"), oShot, &e));
    EXPECT_FALSE(t.Exists("work/Saves/shot.png"));
    Run(1);
    const std::string r = LastRequest();
    EXPECT_EQ(r.rfind("POST /cenv/data ", 0), 0u) << r;
    EXPECT_NE(r.find("Content-Type: multipart/form-data; boundary="), std::string::npos);
    EXPECT_NE(r.find("Cookie: data=2"), std::string::npos);
    EXPECT_NE(BodyOf(r).find("Content-Disposition: form-data; name=\"ZVFile\"; filename=\"shot.png\"\r\n"), std::string::npos);
    EXPECT_NE(r.find("\r\n\r\n" + sBytes + "\r\n--"), std::string::npos);

    // Without a data server the environment server stands in
    Configure("POST", false);
    EXPECT_FALSE(p->DeleteEnvironment(String("Prog")));
    ASSERT_TRUE(ClientEnvironment::SavePlayerFile(p, String("two.png"), oShot, &e));
    Run(2);
    EXPECT_EQ(LastRequest().rfind("POST /cenv/env ", 0), 0u);

    // Neither: local files
    const std::string sLocal = "<R><N><ES u=\"LOCAL\"/><DS u=\"LOCAL\"/></N></R>";
    ASSERT_EQ(n.LoadNetworkConfiguration(sLocal.data(), int32_t(sLocal.size()), true), 0);
    e.Update();
    EXPECT_TRUE(p->DeleteEnvironment(String("Prog")));
    EXPECT_FALSE(t.Exists("work/Saves/Prog.zvs"));
    ASSERT_TRUE(ClientEnvironment::SavePlayerFile(p, String("three.png"), oShot, &e));
    EXPECT_EQ(t.Read("work/Saves/three.png"), sBytes);
}

TEST_F(ClientEnvironmentServerTest, LoadEnvironmentFetchesTheDocument)
{
    VelmoTest::LoopbackHttpServer::Route oDocument;
    oDocument.sBody = "<Cfg><VE i=\"" + sID + "\" n=\"Fetched\"><V t=\"3\" n=\"ok\">true</V></VE></Cfg>";
    oServer.SetRoute("/cenv/conf", oDocument);
    // A relative address is made absolute against the source page
    n.SetSourcePage(String(oServer.GetURL("/cenv/page.html").c_str()));
    ASSERT_TRUE(e.LoadEnvironment(String("conf")));
    Run(1);
    EXPECT_EQ(PathOf(LastRequest()), "/cenv/conf");
    EXPECT_EQ(LastRequest().rfind("GET ", 0), 0u);
    e.Update();
    EXPECT_EQ(std::string(p->GetEnvironmentName().GetSafeBuffer()), "Fetched");
    ASSERT_NE(p->GetEnvironmentVariableA(String("ok")), nullptr);
    EXPECT_TRUE(p->GetEnvironmentVariableA(String("ok"))->GetBooleanValue());
}

TEST_F(ClientEnvironmentServerTest, RequestsKeepTheirAddressWhenTheHostTableGrows)
{
    // An entry that the request's own host entry, added while the request is made, moves
    ServerTables &o = n.GetServerTables();
    ASSERT_TRUE(o.aHosts.AddEmpty(0xFFFFFFFFu));
    ServerInfos &x = *o.aHosts.Get(0xFFFFFFFFu);
    x.sHost = String(oServer.GetURL("/cenv/env").c_str());
    x.sSession = String("sess=1");
    ASSERT_EQ(o.FindHost(String("127.0.0.1")), nullptr);
    n.GetHTTPConnectionManager()->AddPostValue(String("A"), 0, String("1"));
    ASSERT_TRUE(n.CreateHTTPPostRequest(x.sHost, x.sSession, false));
    EXPECT_NE(o.FindHost(String("127.0.0.1")), nullptr);
    Run(1);
    EXPECT_EQ(PathOf(LastRequest()), "/cenv/env");
    EXPECT_NE(LastRequest().find("Cookie: sess=1"), std::string::npos);
    EXPECT_EQ(BodyOf(LastRequest()), "A=1");
}
