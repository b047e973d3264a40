#pragma once
// The players of the relay tests: one game pack for every player, built once per test program, and
// each player a process of the engine library's host program running it headless on a loopback
// address of its own. The host program sends onHello(<role>, <port>) once the game runs, which sets
// the player's part (sGreeting "A" or "B"):
// - "host": A hosts through the create-host request, then plays A;
// - "client": A finds a server by LAN scan and joins "Default", then plays A;
// - "guest": B finds a server by LAN scan and joins "Default", then plays B.
// Both enter the scene "Demo". A sends each distant player onHello("A", 41) every 25 ticks until B
// answers onHello("B", 42); then A broadcasts onHello("A-scene", 43) to its scene and speaks to B
// (its microphone, scripted when the player was started so), stops 60 ticks later and tells B
// onHello("A", 45); once no distant player is left, A quits. B answers A and broadcasts
// onHello("B-scene", 44), leaves 40 ticks after A's 45 and quits 5 ticks after that. Each child runs
// at most 2,000 frames with a 2 ms pause after each.
// Needs VELMO_VLMLUAC, VELMO_ENGINE_LIBRARY (the library's test build, which takes the test
// switches below from the environment) and VELMO_CLIENT_LIBRARY_HOST.
#include "support/ChildProgram.h"
#include "support/DemoSources.h"
#include "support/TempTree.h"
#include "support/VoiceStreamProbes.h"
#include "support/net/ServeOnFreePort.h"
#include "tools/lib/DemoPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace VelmoTest { namespace RelayPlayers {

// The user model's handlers. nTicks is each player's step, nFrames its tick count; sGreeting "a" is
// A while it still looks for the server. The model has no other custom handler, so the scene
// broadcasts go to onHello too ("A-scene" 43, "B-scene" 44).
inline const char *const kHandlers[][2] = {
    { "onInit", "log.message(\"Two: ready\")\n"
                "application.setCurrentUserScene(\"Demo\")\n" },
    { "onHello",
      "local function ToDistant( sText, nNumber )\n"
      "    local nSent = 0\n"
      "    for i = 0, application.getUserCount() - 1 do\n"
      "        local h = application.getUserAt(i)\n"
      "        if h and not user.isLocal(h) then\n"
      "            user.sendEvent(h, \"DemoUser\", \"onHello\", sText, nNumber)\n"
      "            nSent = nSent + 1\n"
      "        end\n"
      "    end\n"
      "    return nSent\n"
      "end\n"
      "if sFrom == \"host\" then\n"
      "    this.sGreeting(\"A\")\n"
      "    network.createServer(nValue)\n"
      "    log.message(\"Two: A hosts on \" .. nValue)\n"
      "    this.postEvent(0, \"onTick\", 1)\n"
      "elseif sFrom == \"guest\" or sFrom == \"client\" then\n"
      "    this.sGreeting(sFrom == \"guest\" and \"B\" or \"a\")\n"
      "    network.searchForServers(nValue)\n"
      "    log.message(\"Two: \" .. (sFrom == \"guest\" and \"B\" or \"A\") .. \" searches on \" .. nValue)\n"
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
      // B: A's message; B answers and broadcasts to its scene, then waits for A's voice to end. B's
      // AI can get A's message before B has A's user (seen in a run: "Created player 5" after it);
      // then B answers one of the messages A sends again.
      "elseif this.sGreeting() == \"B\" and sFrom == \"A\" and nValue == 41 and this.nTicks() < 10 then\n"
      "    if ToDistant(\"B\", 42) > 0 then\n"
      "        log.message(\"Two: B got A 41\")\n"
      "        this.nTicks(10)\n"
      "        scene.sendEventToAllUsers(application.getCurrentUserScene(), \"DemoUser\", \"onHello\", \"B-scene\", 44)\n"
      "    end\n"
      "elseif this.sGreeting() == \"B\" and sFrom == \"A\" and nValue == 45 and this.nTicks() == 10 then\n"
      "    log.message(\"Two: B heard A stop\")\n"
      "    this.nTicks(11)\n"
      "elseif sFrom == \"A-scene\" or sFrom == \"B-scene\" then\n"
      "    log.message(\"Two: \" .. this.sGreeting() .. \" got \" .. sFrom .. \" \" .. nValue)\n"
      "end\n" },
    // A: until B answers, the message goes again every 25 ticks to each distant player; 60 ticks
    // after B answered, A stops speaking and tells B (45); once no distant player is left, A quits.
    // B (and A as a client): server found, then chosen; connected, then the session. B leaves 40
    // ticks after A stopped speaking, and quits 5 ticks later.
    { "onTick",
      "this.nFrames(this.nFrames() + 1)\n"
      "local n = this.nTicks()\n"
      "local sMe = this.sGreeting() == \"B\" and \"B\" or \"A\"\n"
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
      "    log.message(\"Two: \" .. sMe .. \" found \" .. network.getServerNameAt(0))\n"
      "    network.setCurrentServer(network.getServerNameAt(0))\n"
      "    this.nTicks(1)\n"
      "elseif n == 1 then\n"
      "    local h = network.getCurrentServer()\n"
      "    if h and server.getStatus(h) == server.kStatusConnected then\n"
      "        server.setCurrentSession(h, \"Default\")\n"
      "        log.message(\"Two: \" .. sMe .. \" joins Default\")\n"
      "        if sMe == \"A\" then\n"
      "            this.sGreeting(\"A\")\n"
      "            this.nTicks(0)\n"
      "        else\n"
      "            this.nTicks(2)\n"
      "        end\n"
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

// The longest wait on a player's step (its start, its part, its end). A player's whole run takes
// 1 to 5 s beside 7 copies of its test, but several times that on a machine whose cores are shared
// many times over (at a load of 50 on 8 cores a player took over 10 s to start, another over 6 s to
// exit): the bound only ends a run that hangs.
constexpr double kPlayerSeconds = 60;

// A's voice: 12 blocks of 1,024 samples (the capture hands one block per frame)
constexpr uint32_t kCaptureSamples = 12 * 1024;

// A 440 Hz tone at 11,025 Hz, signed 16-bit little-endian
inline std::string CaptureFile( )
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

// The samples an encoded voice dump carries
inline int64_t EncodedSampleCount( const std::string &s )
{
    return VelmoTest::EncodedSampleCount(reinterpret_cast<const uint8_t *>(s.data()), s.size());
}

// How often a line occurs in a text
inline size_t CountOf( const std::string &s, const std::string &sLine )
{
    size_t n = 0;
    for (size_t i = s.find(sLine); i != std::string::npos; i = s.find(sLine, i + 1)) ++n;
    return n;
}

// The pack, as <tree>/Two.zvk; false with the reason
inline bool BuildPack( TempTree &t, std::string &sError )
{
    AddDemoSources(t, "sources", kHandlers);
    Corvane::Tools::DemoPack::Options o;
    o.sSources = t.Path("sources");
    o.sCompiler = VELMO_VLMLUAC;
    o.sWorkFolder = t.Path("authoring");
    o.sOutput = t.Path("Two.zvk");
    return Corvane::Tools::DemoPack::Build(o, sError);
}

// Players A and B started with the hook on onHello and the voice dump, A speaking: each current
// user got the other's user messages and scene broadcasts (each broadcast once on each side, its
// sender's too), and B's voice stream got A's voice byte for byte, which carries the capture but
// for what the encoder keeps back (less than one of its smallest steps, 1,024 samples at 11,025 Hz)
inline void ExpectMessagesBroadcastsAndVoice( const TempTree &a, const TempTree &b )
{
    const std::string sHooksA = a.Read("stdout.txt"), sHooksB = b.Read("stdout.txt");
    for (const char *pLine : { "hook onHello A 41\n", "hook onHello A-scene 43\n", "hook onHello A 45\n" })
        EXPECT_NE(sHooksB.find(pLine), std::string::npos) << pLine << "\n" << sHooksB;
    for (const char *pLine : { "hook onHello B 42\n", "hook onHello B-scene 44\n" })
        EXPECT_NE(sHooksA.find(pLine), std::string::npos) << pLine << "\n" << sHooksA;
    for (const std::string *p : { &sHooksA, &sHooksB })
        for (const char *pLine : { "hook onHello A-scene 43\n", "hook onHello B-scene 44\n" })
            EXPECT_EQ(CountOf(*p, pLine), 1u) << pLine << "\n" << *p;

    const std::string sSent = a.Read("voice.sent"), sReceived = b.Read("voice.received");
    EXPECT_TRUE(b.Read("voice.sent").empty());
    EXPECT_TRUE(a.Read("voice.received").empty());
    ASSERT_FALSE(sSent.empty()) << a.Read("run/VLMClient.log");
    EXPECT_EQ(sReceived.size(), sSent.size());
    EXPECT_TRUE(sReceived == sSent);
    const int64_t iSamples = EncodedSampleCount(sSent);
    EXPECT_GE(iSamples, int64_t(kCaptureSamples) - 1024);
    EXPECT_LE(iSamples, int64_t(kCaptureSamples));
}

// What a player may do besides the pack's part
struct Extras
{
    std::vector<std::string> aHooks;                // handlers whose current-user events the host prints ("hook <handler> <args>")
    bool bDumpVoice = false;                        // the voice sent and received, in <tree>/voice.sent and voice.received
    bool bSpeak     = false;                        // the capture scripted from <tree>/capture.pcm (CaptureFile)
};

// A player in a tree of its own (its log: run/VLMClient.log, its hooks: stdout.txt), its relay
// listener and LAN scan confined to the loopback address ("127.A.B.N") and its /24
inline std::unique_ptr<ChildProgram> Start( TempTree &r, const TempTree &oPack, const char *pRole, const std::string &sPort, const char *pAddress,
                                            const Extras &o = { } )
{
    r.AddFolder("home");
    r.AddFolder("run");
    std::vector<std::string> aEnvironment = { "HOME=" + r.Path("home"), "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=1", "VLM_GFX_NULL=1",
                                              std::string("VLM_TEST_RELAY_LOOPBACK=") + pAddress };
    if (o.bDumpVoice) aEnvironment.push_back("VLM_TEST_VOICE_DUMP=" + r.Path("voice"));
    if (o.bSpeak)
    {
        r.AddFile("capture.pcm", CaptureFile());
        aEnvironment.push_back("VLM_TEST_CAPTURE_FILE=" + r.Path("capture.pcm"));
    }
    std::vector<std::string> aArguments = { VELMO_ENGINE_LIBRARY, r.Path("run"), oPack.Path("Two.zvk"), "2000", pRole, sPort, "2" };
    aArguments.insert(aArguments.end(), o.aHooks.begin(), o.aHooks.end());
    return std::make_unique<ChildProgram>(VELMO_CLIENT_LIBRARY_HOST, r, r.Path("run"), aArguments, aEnvironment);
}

// Player A hosting on the loopback address ("127.A.B.N"), started as Start starts it with the role
// "host", once its own log says that it serves ("Server created on port P"); sPort is P. Another
// program can bind the probed port before A does ("Cannot bind listener (error code : 98)."): A is
// then stopped and started again on another port, after its files are removed. Null when it did not
// serve within kPlayerSeconds of a start, with its log and standard error in sError.
inline std::unique_ptr<ChildProgram> StartHost( TempTree &r, const TempTree &oPack, const char *pAddress, std::string &sPort, std::string &sError,
                                                const Extras &o = { } )
{
    std::unique_ptr<ChildProgram> p;
    sPort.clear();
    ServeOnFreePort(pAddress, [&]( uint16_t iPort ) {
        p.reset();
        for (const char *pName : { "home", "run", "voice.sent", "voice.received" }) std::filesystem::remove_all(r.Path(pName));
        const std::string sTry = std::to_string(iPort);
        p = Start(r, oPack, "host", sTry, pAddress, o);
        const int i = p->WaitForAnyText(r, "run/VLMClient.log", { "Server created on port " + sTry + " (", "Cannot bind listener (error code : 98)." },
                                          kPlayerSeconds);
        if (i == 0) sPort = sTry;
        return i == 0 ? PortStart::kServing : i == 1 ? PortStart::kTaken : PortStart::kFailed;
    });
    if (sPort.empty())
    {
        sError = p ? r.Read("run/VLMClient.log") + r.Read("stderr.txt") : std::string("no port to probe on ") + pAddress;
        p.reset();
    }
    return p;
}

// A test suite whose cases share one pack, built once per program: t->Path("Two.zvk")
class PackSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite( )
    {
        t = new TempTree;
        std::string sError;
        ASSERT_TRUE(BuildPack(*t, sError)) << sError;
    }
    static void TearDownTestSuite( ) { delete t; t = nullptr; }

    static inline TempTree *t = nullptr;
};

}} // namespace VelmoTest::RelayPlayers
