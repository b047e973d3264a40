// Two players over the relay, each a process of the engine library's host program running a game
// pack headless: A hosts through the create-host request on 127.0.0.2, B finds it by LAN scan
// (the machine announcing 127.0.0.1, so the scan stays on the loopback), selects it and joins
// "Default"; A's AI sends B a user message, B answers, B leaves, and A sees its distant player go.
// Both runs are bounded in frames (a pause after each frame bounds them in time too).
#include "Platform/Posix/Socket_Posix.h"
#include "support/ChildProgram.h"
#include "support/TempTree.h"
#include "tools/lib/DemoPack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvane::EngineCore::Socket_Posix;
using Corvane::Tools::DemoPack;
using VelmoTest::TempTree;

namespace {

const char *const kAddress = "127.0.0.2";

// The user model's handlers, one pack for both players: the host program sends onHello("host" or
// "guest", <port>) once the game runs, which sets the player's role (sGreeting "A" or "B"). nTicks
// is each player's step, nFrames its tick count.
const char *const kHandlers[][2] = {
    { "onInit", "log.message(\"Two: ready\")\n" },
    { "onHello",
      "if sFrom == \"host\" then\n"
      "    this.sGreeting(\"A\")\n"
      "    network.createServer(nValue)\n"
      "    log.message(\"Two: A hosts on \" .. nValue)\n"
      "    this.postEvent(0, \"onTick\", 1)\n"
      "elseif sFrom == \"guest\" then\n"
      "    this.sGreeting(\"B\")\n"
      "    network.searchForServers(nValue)\n"
      "    log.message(\"Two: B searches on \" .. nValue)\n"
      "    this.postEvent(0, \"onTick\", 1)\n"
      "elseif this.sGreeting() == \"A\" and sFrom == \"B\" and this.nTicks() < 2 then\n"
      "    log.message(\"Two: A got B \" .. nValue)\n"
      "    this.nTicks(2)\n"
      "elseif this.sGreeting() == \"B\" and sFrom == \"A\" and this.nTicks() < 10 then\n"
      "    log.message(\"Two: B got A \" .. nValue)\n"
      "    this.nTicks(10)\n"
      "    for i = 0, application.getUserCount() - 1 do\n"
      "        local h = application.getUserAt(i)\n"
      "        if h and not user.isLocal(h) then user.sendEvent(h, \"DemoUser\", \"onHello\", \"B\", 42) end\n"
      "    end\n"
      "end\n" },
    // A: until B answers, the message goes again every 25 ticks to each distant player; once B
    // answered and no distant player is left, A quits.
    // B: server found, then chosen; connected, then the session; 40 ticks after A's message, B
    // leaves, and quits 5 ticks later.
    { "onTick",
      "this.nFrames(this.nFrames() + 1)\n"
      "local n = this.nTicks()\n"
      "if this.sGreeting() == \"A\" then\n"
      "    local nDistant = 0\n"
      "    for i = 0, application.getUserCount() - 1 do\n"
      "        local h = application.getUserAt(i)\n"
      "        if h and not user.isLocal(h) then\n"
      "            nDistant = nDistant + 1\n"
      "            if n < 2 and this.nFrames() % 25 == 0 then\n"
      "                if n == 0 then log.message(\"Two: A sends to user \" .. user.getID(h)) end\n"
      "                user.sendEvent(h, \"DemoUser\", \"onHello\", \"A\", 41)\n"
      "                this.nTicks(1)\n"
      "            end\n"
      "        end\n"
      "    end\n"
      "    if n == 2 and nDistant == 0 then\n"
      "        log.message(\"Two: A saw its distant player go\")\n"
      "        application.quit()\n"
      "        return\n"
      "    end\n"
      "elseif n == 0 and network.getStatus() == network.kStatusSearchFinished and network.getServerCount() > 0 then\n"
      "    log.message(\"Two: B found \" .. network.getServerNameAt(0))\n"
      "    network.setCurrentServer(network.getServerNameAt(0))\n"
      "    this.nTicks(1)\n"
      "elseif n == 1 then\n"
      "    local h = network.getCurrentServer()\n"
      "    if h and server.getStatus(h) == server.kStatusConnected then\n"
      "        server.setCurrentSession(h, \"Default\")\n"
      "        log.message(\"Two: B joins Default\")\n"
      "        this.nTicks(2)\n"
      "    end\n"
      "elseif n >= 10 then\n"
      "    this.nTicks(n + 1)\n"
      "    if n == 50 then\n"
      "        log.message(\"Two: B leaves\")\n"
      "        network.disconnect()\n"
      "    elseif n == 55 then\n"
      "        application.quit()\n"
      "        return\n"
      "    end\n"
      "end\n"
      "this.postEvent(0, \"onTick\", nTick + 1)\n" },
    { "onApplicationWillPause", "" }, { "onApplicationHasResumed", "" }, { "onApplicationWillQuit", "" },
};

class ClientRelayTwoPlayersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite( )
    {
        t = new TempTree;
        for (const auto &h : kHandlers) t->AddFile(std::string("sources/DemoUser/") + h[0] + ".lua", h[1]);
        DemoPack::Options o;
        o.sSources = t->Path("sources");
        o.sCompiler = VELMO_VLMLUAC;
        o.sWorkFolder = t->Path("authoring");
        o.sOutput = t->Path("Two.zvk");
        std::string sError;
        ASSERT_TRUE(DemoPack::Build(o, sError)) << sError;
    }
    static void TearDownTestSuite( ) { delete t; t = nullptr; }

    static TempTree *t;
};

TempTree *ClientRelayTwoPlayersTest::t = nullptr;

TEST_F(ClientRelayTwoPlayersTest, AHostsBFindsItJoinsAndTheyExchangeAMessage)
{
    // The port: free a moment ago on the host's address
    uint32_t iAddress = 0;
    ASSERT_TRUE(Socket_Posix::ParseDottedAddress(kAddress, iAddress));
    int s = -1;
    ASSERT_EQ(Socket_Posix::Listen(iAddress, 0, 1, 1, s), 0);
    const std::string sPort = std::to_string(Socket_Posix::GetLocalPort(s));
    Socket_Posix::Close(s);

    TempTree a, b;
    auto Environment = []( TempTree &r ) {
        r.AddFolder("home");
        r.AddFolder("run");
        return std::vector<std::string>{ "HOME=" + r.Path("home"), "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=1", "VLM_GFX_NULL=1",
                                         std::string("VLM_TEST_RELAY_LOOPBACK=") + kAddress };
    };
    // At most 2,000 frames of 2 ms pause each
    VelmoTest::ChildProgram pA(VELMO_CLIENT_LIBRARY_HOST, a, a.Path("run"),
                               { VELMO_ENGINE_LIBRARY, a.Path("run"), t->Path("Two.zvk"), "2000", "host", sPort, "2" }, Environment(a));
    ASSERT_TRUE(pA.WaitForText(a, "run/VLMClient.log", "Two: A hosts on " + sPort, 10)) << a.Read("run/VLMClient.log") << a.Read("stderr.txt");
    VelmoTest::ChildProgram pB(VELMO_CLIENT_LIBRARY_HOST, b, b.Path("run"),
                               { VELMO_ENGINE_LIBRARY, b.Path("run"), t->Path("Two.zvk"), "2000", "guest", sPort, "2" }, Environment(b));

    EXPECT_EQ(pB.Wait(12), 0) << b.Read("run/VLMClient.log") << b.Read("stderr.txt");
    EXPECT_EQ(pA.Wait(5), 0) << a.Read("run/VLMClient.log") << a.Read("stderr.txt");
    const std::string sA = a.Read("run/VLMClient.log"), sB = b.Read("run/VLMClient.log");
    for (const std::string &sLine : { std::string("Two: B found ") + kAddress, std::string("Two: B joins Default"), std::string("Two: B got A 41"),
                                      std::string("Two: B leaves") })
        EXPECT_NE(sB.find(sLine), std::string::npos) << sLine << "\n" << sB;
    for (const char *pLine : { "Two: A sends to user ", "Two: A got B 42", "Two: A saw its distant player go" })
        EXPECT_NE(sA.find(pLine), std::string::npos) << pLine << "\n" << sA;
}

} // namespace
