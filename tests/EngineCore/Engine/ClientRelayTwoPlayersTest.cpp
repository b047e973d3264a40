// Two players over the relay, each a process of the engine library's host program running a game
// pack headless: A hosts through the create-host request on 127.0.0.2, B finds it by LAN scan
// (the machine announcing 127.0.0.1, so the scan stays on the loopback), selects it and joins
// "Default". Each AI sends the other a user message and a scene broadcast, which the host programs'
// current-user event hooks print; A speaks (its capture scripted from a file) to B, whose voice
// stream gets A's voice byte for byte; then B leaves, and A sees its distant player go.
// Both runs are bounded in frames (a pause after each frame bounds them in time too).
#include "Platform/Posix/Socket_Posix.h"
#include "support/ChildProgram.h"
#include "support/TempTree.h"
#include "tools/lib/DemoPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using Corvane::EngineCore::Socket_Posix;
using Corvane::Tools::DemoPack;
using VelmoTest::TempTree;

namespace {

const char *const kAddress = "127.0.0.2";

// A's scripted capture: 12 blocks of 1,024 samples (the capture hands one block per frame)
constexpr uint32_t kCaptureSamples = 12 * 1024;

// The user model's handlers, one pack for both players: the host program sends onHello("host" or
// "guest", <port>) once the game runs, which sets the player's role (sGreeting "A" or "B"). nTicks
// is each player's step, nFrames its tick count. The model has no other custom handler, so the
// scene broadcasts go to onHello too ("A-scene" 43, "B-scene" 44).
const char *const kHandlers[][2] = {
    { "onInit", "log.message(\"Two: ready\")\n"
                "application.setCurrentUserScene(\"Demo\")\n" },
    { "onHello",
      "local function ToDistant( sText, nNumber )\n"
      "    for i = 0, application.getUserCount() - 1 do\n"
      "        local h = application.getUserAt(i)\n"
      "        if h and not user.isLocal(h) then user.sendEvent(h, \"DemoUser\", \"onHello\", sText, nNumber) end\n"
      "    end\n"
      "end\n"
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
      // A: B answered; A broadcasts to its scene and starts speaking to B
      "elseif this.sGreeting() == \"A\" and sFrom == \"B\" and this.nTicks() < 2 then\n"
      "    log.message(\"Two: A got B \" .. nValue)\n"
      "    this.nTicks(2)\n"
      "    scene.sendEventToAllUsers(application.getCurrentUserScene(), \"DemoUser\", \"onHello\", \"A-scene\", 43)\n"
      "    for i = 0, application.getUserCount() - 1 do\n"
      "        local h = application.getUserAt(i)\n"
      "        if h and not user.isLocal(h) then microphone.addUserToDiffusionList(user.getID(h)) end\n"
      "    end\n"
      "    local bOn = microphone.enable(true)\n"
      "    local bSpeaking = microphone.startDiffusion()\n"
      "    log.message(\"Two: A speaks \" .. tostring(bOn) .. \" \" .. tostring(bSpeaking) .. \" to \" .. microphone.getDiffusionListUserCount())\n"
      // B: A's message; B answers and broadcasts to its scene, then waits for A's voice to end
      "elseif this.sGreeting() == \"B\" and sFrom == \"A\" and nValue == 41 and this.nTicks() < 10 then\n"
      "    log.message(\"Two: B got A 41\")\n"
      "    this.nTicks(10)\n"
      "    ToDistant(\"B\", 42)\n"
      "    scene.sendEventToAllUsers(application.getCurrentUserScene(), \"DemoUser\", \"onHello\", \"B-scene\", 44)\n"
      "elseif this.sGreeting() == \"B\" and sFrom == \"A\" and nValue == 45 and this.nTicks() == 10 then\n"
      "    log.message(\"Two: B heard A stop\")\n"
      "    this.nTicks(11)\n"
      "elseif sFrom == \"A-scene\" or sFrom == \"B-scene\" then\n"
      "    log.message(\"Two: \" .. this.sGreeting() .. \" got \" .. sFrom .. \" \" .. nValue)\n"
      "end\n" },
    // A: until B answers, the message goes again every 25 ticks to each distant player; 60 ticks
    // after B answered, A stops speaking and tells B (45); once no distant player is left, A quits.
    // B: server found, then chosen; connected, then the session; 40 ticks after A stopped
    // speaking, B leaves, and quits 5 ticks later.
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
      "            elseif n == 62 then\n"
      "                user.sendEvent(h, \"DemoUser\", \"onHello\", \"A\", 45)\n"
      "            end\n"
      "        end\n"
      "    end\n"
      "    if n >= 2 and n < 62 then\n"
      "        this.nTicks(n + 1)\n"
      "    elseif n == 62 then\n"
      "        microphone.stopDiffusion()\n"
      "        log.message(\"Two: A stops speaking\")\n"
      "        this.nTicks(100)\n"
      "    elseif n == 100 and nDistant == 0 then\n"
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
      "elseif n >= 11 then\n"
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

// A's voice: a 440 Hz tone at 11,025 Hz, signed 16-bit little-endian
std::string CaptureFile( )
{
    std::string s;
    for (uint32_t i = 0; i < kCaptureSamples; ++i)
    {
        const int16_t v = int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / 11025.0)));
        s.push_back(char(uint16_t(v) & 0xFF));
        s.push_back(char(uint16_t(v) >> 8));
    }
    return s;
}

// The samples an encoded voice carries: a 4-byte header (0x55 first) before each 256 data bytes,
// two samples a data byte; -1 when a header is missing
int64_t EncodedSampleCount( const std::string &s )
{
    int64_t iData = 0;
    for (size_t i = 0; i < s.size(); )
    {
        if (uint8_t(s[i]) != 0x55 || s.size() - i < 5) return -1;
        const size_t n = std::min<size_t>(256, s.size() - i - 4);
        iData += int64_t(n);
        i += 4 + n;
    }
    return 2 * iData;
}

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

TEST_F(ClientRelayTwoPlayersTest, AHostsBJoinsTheyExchangeMessagesAndBroadcastsAndBHearsA)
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
                                         std::string("VLM_TEST_RELAY_LOOPBACK=") + kAddress, "VLM_TEST_VOICE_DUMP=" + r.Path("voice") };
    };
    a.AddFile("capture.pcm", CaptureFile());
    std::vector<std::string> aEnvironmentA = Environment(a);
    aEnvironmentA.push_back("VLM_TEST_CAPTURE_FILE=" + a.Path("capture.pcm"));
    // At most 2,000 frames of 2 ms pause each
    VelmoTest::ChildProgram pA(VELMO_CLIENT_LIBRARY_HOST, a, a.Path("run"),
                               { VELMO_ENGINE_LIBRARY, a.Path("run"), t->Path("Two.zvk"), "2000", "host", sPort, "2", "onHello" }, aEnvironmentA);
    ASSERT_TRUE(pA.WaitForText(a, "run/VLMClient.log", "Two: A hosts on " + sPort, 10)) << a.Read("run/VLMClient.log") << a.Read("stderr.txt");
    VelmoTest::ChildProgram pB(VELMO_CLIENT_LIBRARY_HOST, b, b.Path("run"),
                               { VELMO_ENGINE_LIBRARY, b.Path("run"), t->Path("Two.zvk"), "2000", "guest", sPort, "2", "onHello" }, Environment(b));

    EXPECT_EQ(pB.Wait(12), 0) << b.Read("run/VLMClient.log") << b.Read("stderr.txt");
    EXPECT_EQ(pA.Wait(5), 0) << a.Read("run/VLMClient.log") << a.Read("stderr.txt");
    const std::string sA = a.Read("run/VLMClient.log"), sB = b.Read("run/VLMClient.log");
    for (const std::string &sLine : { std::string("Two: B found ") + kAddress, std::string("Two: B joins Default"), std::string("Two: B got A 41"),
                                      std::string("Two: B got A-scene 43"), std::string("Two: B heard A stop"), std::string("Two: B leaves") })
        EXPECT_NE(sB.find(sLine), std::string::npos) << sLine << "\n" << sB;
    for (const char *pLine : { "Two: A sends to user ", "Two: A got B 42", "Two: A got B-scene 44", "Two: A speaks true true to 1",
                               "Two: A stops speaking", "Two: A saw its distant player go" })
        EXPECT_NE(sA.find(pLine), std::string::npos) << pLine << "\n" << sA;

    // The events that reached each current user from the other, as its host's hook saw them
    const std::string sHooksA = a.Read("stdout.txt"), sHooksB = b.Read("stdout.txt");
    for (const char *pLine : { "hook onHello A 41\n", "hook onHello A-scene 43\n", "hook onHello A 45\n" })
        EXPECT_NE(sHooksB.find(pLine), std::string::npos) << pLine << "\n" << sHooksB;
    for (const char *pLine : { "hook onHello B 42\n", "hook onHello B-scene 44\n" })
        EXPECT_NE(sHooksA.find(pLine), std::string::npos) << pLine << "\n" << sHooksA;
    // Each broadcast reaches each side once, its sender's too (it did not come back by the relay)
    auto Count = []( const std::string &s, const std::string &sLine ) {
        size_t n = 0;
        for (size_t i = s.find(sLine); i != std::string::npos; i = s.find(sLine, i + 1)) ++n;
        return n;
    };
    for (const std::string *p : { &sHooksA, &sHooksB })
        for (const char *pLine : { "hook onHello A-scene 43\n", "hook onHello B-scene 44\n" })
            EXPECT_EQ(Count(*p, pLine), 1u) << pLine << "\n" << *p;

    // A's voice, as it left A, is what B's voice stream got; it carries the capture but for what
    // the encoder keeps back (less than one of its smallest steps, 1,024 samples at 11,025 Hz)
    const std::string sSent = a.Read("voice.sent"), sReceived = b.Read("voice.received");
    EXPECT_TRUE(b.Read("voice.sent").empty());
    EXPECT_TRUE(a.Read("voice.received").empty());
    ASSERT_FALSE(sSent.empty()) << sA;
    EXPECT_EQ(sReceived.size(), sSent.size());
    EXPECT_TRUE(sReceived == sSent);
    const int64_t iSamples = EncodedSampleCount(sSent);
    EXPECT_GE(iSamples, int64_t(kCaptureSamples) - 1024);
    EXPECT_LE(iSamples, int64_t(kCaptureSamples));
}

} // namespace
