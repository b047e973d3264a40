#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/NetworkManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

std::vector<std::string> aLines;
void OnLine( int iCategory, const char *p ) { aLines.push_back(std::to_string(iCategory) + ":" + p); }

std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }
uint32_t Key( const char *p ) { return ServerTables::GetKey(String(p)); }

class NetworkConfigurationTest : public ::testing::Test
{
public:                                         // the case table's checks read the fixture
    Kernel &k = *Kernel::GetInstance();
    Game *g = nullptr;
    ClientEnvironment e;
    NetworkManager n;
    ServerTables &t = n.GetServerTables();

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String("Config"));
        e.AttachGame(g, String("file:///packs/config.zvk"));
        n.Init(&k, &e);
        e.SetNetworkManager(&n);
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        e.SetNetworkManager(nullptr);
        e.AttachGame(nullptr, String());
        g->Release();
        k.Shutdown();
    }
    int32_t Load( const std::string &s, bool bComplete = true )
    {
        return n.LoadNetworkConfiguration(s.data(), int32_t(s.size()), bComplete);
    }
    std::vector<std::string> Lines( const char *pCategory )
    {
        std::vector<std::string> a;
        for (const std::string &l : aLines) if (l.rfind(pCategory, 0) == 0) a.push_back(l);
        return a;
    }
};

} // namespace

TEST_F(NetworkConfigurationTest, ReplyTable)
{
    const uint32_t iDefault = g->GetDefaultPlayerID();
    struct Case
    {
        const char *pName;
        std::string sReply;
        bool        bGame;
        uint32_t    iStatusAfter;
        std::vector<std::string> aWarnings;     // category 115, in order
        std::function<void( NetworkConfigurationTest & )> fCheck;
    };
    const Case aCases[] = {
        { "short names",
          "<R><N><SS n=\"main\" u=\"relay.test:6000\" s=\"tok\"/><ES u=\"http://env.test/e\" s=\"e1\" m=\"POST\"/>"
          "<AS u=\"http://auth.test/a\" s=\"a1\"/><DS u=\"http://data.test/d\" s=\"d1\"/></N><U><L idu=\"42\"/></U></R>",
          true, 2, { }, []( NetworkConfigurationTest &f )
          {
              const ServerInfos *p = f.t.aServers.Get(Key("main"));
              ASSERT_NE(p, nullptr);
              EXPECT_EQ(Str(p->sHost), "relay.test");
              EXPECT_EQ(p->iPort, 6000);
              EXPECT_EQ(Str(p->sSession), "tok");
              EXPECT_EQ(p->iKey, Key("main"));
              ASSERT_NE(p->aSessions.Get(Key("tok")), nullptr);
              EXPECT_EQ(Str(p->aSessions.Get(Key("tok"))->sName), "tok");
              EXPECT_EQ(f.t.iEnvironmentServerKey, Key("http://env.test/e"));
              EXPECT_EQ(f.t.iAuthServerKey, Key("http://auth.test/a"));
              EXPECT_EQ(f.t.iDataServerKey, Key("http://data.test/d"));
              EXPECT_EQ(Str(f.n.FindEnvironmentServer()->sSession), "e1");
              EXPECT_EQ(Str(f.n.FindDataServer()->sHost), "http://data.test/d");
              EXPECT_EQ(Str(f.t.aHosts.Get(f.t.iAuthServerKey)->sSession), "a1");
              EXPECT_EQ(Str(f.k.GetNetworkInfos()->sCurrentPlayerEnvironmentURL), "http://env.test/e");
              EXPECT_EQ(f.g->GetOption(Game::kOptionDistantEnvironmentSendMethod), 1u);
              EXPECT_EQ(f.g->GetDefaultPlayerID(), 42u);
              EXPECT_NE(f.g->GetPlayer(42), nullptr);
              EXPECT_EQ(f.Lines("102:Local"), std::vector<std::string>{ "102:Local User : 42" });
          } },
        { "long names, the default port, the data server from the environment server",
          "<Config><Network><VLMServer name=\"main\" url=\"relay.test\" session=\"\" ids=\"tok2\"/>"
          "<EnvServer url=\"http://env.test/e\" method=\"post\"/><AuthServer url=\"http://auth.test/a\"/></Network>"
          "<Users><Local userId=\"43\"/></Users></Config>",
          true, 2, { }, []( NetworkConfigurationTest &f )
          {
              const ServerInfos *p = f.t.aServers.Get(Key("main"));
              ASSERT_NE(p, nullptr);
              EXPECT_EQ(p->iPort, NetworkManager::kDefaultServerPort);
              EXPECT_EQ(Str(p->sSession), "tok2");
              EXPECT_EQ(f.t.iDataServerKey, Key("http://env.test/e"));
              EXPECT_EQ(f.g->GetOption(Game::kOptionDistantEnvironmentSendMethod), 1u);
              EXPECT_EQ(f.g->GetDefaultPlayerID(), 43u);
          } },
        { "the other short forms, method GET, a port out of range",
          "<R><N><S n=\"x\" u=\"h:99999\"/><I u=\"http://env.test/e\" m=\"GET\"/><Other u=\"z\"/></N></R>",
          true, 2, { }, []( NetworkConfigurationTest &f )
          {
              ASSERT_NE(f.t.aServers.Get(Key("x")), nullptr);
              EXPECT_EQ(f.t.aServers.Get(Key("x"))->iPort, -1);
              EXPECT_EQ(f.t.iEnvironmentServerKey, Key("http://env.test/e"));
              EXPECT_EQ(f.g->GetOption(Game::kOptionDistantEnvironmentSendMethod), 0u);
          } },
        { "every address missing",
          "<R><N><SS n=\"x\"/><ES m=\"POST\"/><AS u=\"\"/><DS/></N></R>",
          true, 2,
          { "115:Malformed network configuration (Environnement Server address missing).",
            "115:Malformed network configuration (Authenticate Server address missing).",
            "115:Malformed network configuration (Data Server address missing)." },
          []( NetworkConfigurationTest &f )
          {
              EXPECT_EQ(f.t.aServers.GetCount(), 0u);
              EXPECT_EQ(f.t.aHosts.GetCount(), 0u);
              EXPECT_EQ(f.g->GetOption(Game::kOptionDistantEnvironmentSendMethod), 1u);   // untouched default
          } },
        { "LOCAL and local clear the keys, without a game no option",
          "<R><N><ES u=\"http://env.test/e\"/><DS u=\"http://data.test/d\"/><ES u=\"local\" m=\"POST\"/><DS u=\"LOCAL\"/></N></R>",
          false, 2, { }, []( NetworkConfigurationTest &f )
          {
              EXPECT_EQ(f.t.iEnvironmentServerKey, 0u);
              EXPECT_EQ(f.t.iDataServerKey, 0u);
              EXPECT_EQ(f.n.FindDataServer(), nullptr);
              EXPECT_TRUE(f.k.GetNetworkInfos()->sCurrentPlayerEnvironmentURL.IsEmpty());
              f.n.BuildHostName();                  // the next frame keeps the local environment
              EXPECT_EQ(f.t.iEnvironmentServerKey, 0u);
          } },
        { "INVALID", "<R><U><L idu=\"invalid\"/></U></R>", true, 0, { }, nullptr },
        { "the invalid id", "<R><U><L idu=\"4294967295\"/></U></R>", true, 0, { }, nullptr },
        { "ids that are no 32-bit number", "<R><U><L idu=\"-1\"/><L idu=\"4294967296\"/><L idu=\"7x\"/></U></R>", true, 0, { }, nullptr },
        { "users with and without an id",
          "<R><Users><L/><Other idu=\"9\"/><Local idu=\"7\"/></Users></R>",
          true, 2, { "115:Malformed network configuration (User id missing)." }, []( NetworkConfigurationTest &f )
          { EXPECT_EQ(f.g->GetDefaultPlayerID(), 7u); } },
        { "a URL-encoded reply",
          "%3CR%3E%3CN%3E%3CSS+n%3D%22a+b%22+u%3D%22h%3A12%22%2F%3E%3C%2FN%3E%3C%2FR%3E",
          true, 2, { }, []( NetworkConfigurationTest &f )
          {
              ASSERT_NE(f.t.aServers.Get(Key("a b")), nullptr);
              EXPECT_EQ(f.t.aServers.Get(Key("a b"))->iPort, 12);
          } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        k.GetNetworkInfos()->sCurrentPlayerEnvironmentURL = String();
        n.Reset(true);
        g->SetOption(Game::kOptionDistantEnvironmentSendMethod, 1, true);
        if (g->GetDefaultPlayerID() != iDefault) e.ChangePlayerID(g->GetDefaultPlayerID(), iDefault);
        if (!c.bGame) e.AttachGame(nullptr, String());
        t.iNetworkStatus = ServerTables::kStatusPending;
        aLines.clear();
        EXPECT_EQ(Load(c.sReply), 0);
        EXPECT_EQ(t.iNetworkStatus, c.iStatusAfter);
        EXPECT_EQ(Lines("115:"), c.aWarnings);
        EXPECT_FALSE(e.IsEmpty());                  // the document waits for the next update
        if (c.iStatusAfter == 0) { EXPECT_EQ(g->GetDefaultPlayerID(), iDefault); }
        if (c.fCheck) c.fCheck(*this);
        if (!c.bGame) e.AttachGame(g, String("file:///packs/config.zvk"));
    }
}

TEST_F(NetworkConfigurationTest, StatusOfFailedRefusedAndUnreadableReplies)
{
    const std::string sValid = "<R><N><SS n=\"a\" u=\"h\"/></N></R>";
    // Waiting: the status stays pending
    t.iNetworkStatus = ServerTables::kStatusPending;
    EXPECT_EQ(Load(sValid, false), -16);
    EXPECT_EQ(Load("", true), -16);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusPending));
    EXPECT_TRUE(aLines.empty());

    struct Case { const char *pName; std::function<int32_t( )> fLoad; const char *pLine; };
    const std::string sLarge = "<R>" + std::string(2u << 20, ' ') + "</R>";
    const Case aCases[] = {
        { "failed transfer", [&] { return n.LoadNetworkConfiguration(nullptr, -2, true); }, nullptr },
        { "2 MiB reply", [&] { return n.LoadNetworkConfiguration(sLarge.data(), int32_t(sLarge.size()), true); }, nullptr },
        { "2 MiB announced", [&] { return n.LoadNetworkConfiguration(sValid.data(), int32_t(sValid.size()), false, 2u << 20); }, nullptr },
        { "not closed", [&] { return Load("<R><N><SS n=\"a\" u=\"h\"/></N>"); }, "102:incomplete XML : " },
        { "no element", [&] { return Load("just text"); }, "102:incomplete XML : " },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        t.iNetworkStatus = ServerTables::kStatusPending;
        aLines.clear();
        EXPECT_EQ(c.fLoad(), -2);
        EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusNone));
        EXPECT_TRUE(e.IsEmpty());
        EXPECT_EQ(t.aServers.GetCount(), 0u);
        if (c.pLine)
        {
            ASSERT_FALSE(aLines.empty());
            EXPECT_EQ(aLines.back().rfind(c.pLine, 0), 0u) << aLines.back();
            EXPECT_GT(aLines.back().size(), std::string(c.pLine).size());     // the parser's reason
        }
    }
    // Without a client environment nothing is read
    NetworkManager oAlone;
    oAlone.SetNetworkStatus(ServerTables::kStatusPending);
    EXPECT_EQ(oAlone.LoadNetworkConfiguration(sValid.data(), int32_t(sValid.size()), true), -2);
    EXPECT_EQ(oAlone.GetNetworkStatus(), uint32_t(ServerTables::kStatusNone));
    // A status that was not pending is left alone
    t.iNetworkStatus = ServerTables::kStatusSearchFinished;
    EXPECT_EQ(Load("<R"), -2);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusSearchFinished));
}

TEST_F(NetworkConfigurationTest, UsersAuthenticateAnIdleStatusOnlyWithKnownServers)
{
    t.iNetworkStatus = ServerTables::kStatusNone;
    EXPECT_EQ(Load("<R><U><L idu=\"5\"/></U></R>"), 0);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusNone));
    EXPECT_EQ(Load("<R><N><SS n=\"a\" u=\"h\"/></N><U><L idu=\"6\"/></U></R>"), 0);
    EXPECT_EQ(t.iNetworkStatus, uint32_t(ServerTables::kStatusAuthenticated));
    EXPECT_EQ(g->GetDefaultPlayerID(), 6u);
}

TEST_F(NetworkConfigurationTest, SessionTextsAreHiddenInTheLog)
{
    const std::string sReply = "<R><N><SS n=\"a\" u=\"h\" s=\"SECRET1\"/><ES u=\"http://e\" session = 'SECRET2' m=\"POST\"/>"
                               "<DS\tids=\"SECRET3\" u=\"http://d\"/><AS u=\"http://a\" s=\"%41+x\"/></N></R>";
    ASSERT_EQ(Load(sReply), 0);
    const std::vector<std::string> a = Lines("102:");
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[0], "102:Network Environement");
    EXPECT_EQ(a[1], "102:<R><N><SS n=\"a\" u=\"h\" s=\"***\"/><ES u=\"http://e\" session = '***' m=\"POST\"/>"
                    "<DS\tids=\"***\" u=\"http://d\"/><AS u=\"http://a\" s=\"***\"/></N></R>");
    // The tables keep the real texts
    EXPECT_EQ(Str(n.FindEnvironmentServer()->sSession), "SECRET2");
    // Only whole attribute names are hidden; an unclosed value is hidden to the end
    struct Case { const char *pIn, *pOut; };
    const Case aCases[] = {
        { "<a is=\"x\" s2=\"y\" ss=\"z\"/>", "<a is=\"x\" s2=\"y\" ss=\"z\"/>" },
        { "<a s=\"x", "<a s=\"***" },
        { "<a s=x/>", "<a s=x/>" },
        { "s=\"x\"", "s=\"x\"" },
    };
    Buffer o;
    for (const Case &c : aCases)
    {
        NetworkManager::HideSessionTexts(String(c.pIn), o);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(o.GetData())), c.pOut) << c.pIn;
    }
}
