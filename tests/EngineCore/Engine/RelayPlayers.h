#pragma once
// The players of the relay tests: one game pack for every player, built once per test program, and
// each player a process of the engine library's host program running it headless on a loopback
// address of its own. The host program sends onHello(<role>, <port>) once the game runs, which sets
// the player's part (sGreeting "A" or "B"):
// - "host": A hosts through the create-host request, then plays A;
// - "client": A finds a server by LAN scan and joins "Default", then plays A;
// - "guest": B finds a server by LAN scan and joins "Default", then plays B.
// A sends each distant player onHello("A", 41) every 25 ticks until B answers onHello("B", 42);
// once B answered and no distant player is left, A quits. B answers A, leaves 40 ticks later and
// quits 5 ticks after that. Each child runs at most 2,000 frames with a 2 ms pause after each.
// Needs VELMO_VLMLUAC, VELMO_ENGINE_LIBRARY and VELMO_CLIENT_LIBRARY_HOST.
#include "Platform/Posix/Socket_Posix.h"
#include "support/ChildProgram.h"
#include "support/TempTree.h"
#include "tools/lib/DemoPack.h"

#include <memory>
#include <string>
#include <vector>

namespace VelmoTest { namespace RelayPlayers {

// The user model's handlers. nTicks is each player's step, nFrames its tick count; sGreeting "a" is
// A while it still looks for the server.
inline const char *const kHandlers[][2] = {
    { "onInit", "log.message(\"Two: ready\")\n" },
    { "onHello",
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
    // B (and A as a client): server found, then chosen; connected, then the session. B leaves 40
    // ticks after A's message and quits 5 ticks later.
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
      "            end\n"
      "        end\n"
      "    end\n"
      "    if n == 2 and nDistant == 0 then\n"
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

// The pack, as <tree>/Two.zvk; false with the reason
inline bool BuildPack( TempTree &t, std::string &sError )
{
    for (const auto &h : kHandlers) t.AddFile(std::string("sources/DemoUser/") + h[0] + ".lua", h[1]);
    Corvane::Tools::DemoPack::Options o;
    o.sSources = t.Path("sources");
    o.sCompiler = VELMO_VLMLUAC;
    o.sWorkFolder = t.Path("authoring");
    o.sOutput = t.Path("Two.zvk");
    return Corvane::Tools::DemoPack::Build(o, sError);
}

// A port that was free a moment ago on the loopback address ("127.0.0.N"); empty on failure
inline std::string FreePort( const char *pAddress )
{
    using Corvane::EngineCore::Socket_Posix;
    uint32_t iAddress = 0;
    int s = -1;
    if (!Socket_Posix::ParseDottedAddress(pAddress, iAddress) || Socket_Posix::Listen(iAddress, 0, 1, 1, s) != 0) return std::string();
    const std::string sPort = std::to_string(Socket_Posix::GetLocalPort(s));
    Socket_Posix::Close(s);
    return sPort;
}

// A player in a tree of its own (its log: run/VLMClient.log), its relay listener and LAN scan
// confined to the loopback address ("127.0.0.N")
inline std::unique_ptr<ChildProgram> Start( TempTree &r, const TempTree &oPack, const char *pRole, const std::string &sPort, const char *pAddress )
{
    r.AddFolder("home");
    r.AddFolder("run");
    const std::vector<std::string> aEnvironment = { "HOME=" + r.Path("home"), "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=1", "VLM_GFX_NULL=1",
                                                    std::string("VLM_TEST_RELAY_LOOPBACK=") + pAddress };
    return std::make_unique<ChildProgram>(VELMO_CLIENT_LIBRARY_HOST, r, r.Path("run"),
                                          std::vector<std::string>{ VELMO_ENGINE_LIBRARY, r.Path("run"), oPack.Path("Two.zvk"), "2000", pRole, sPort, "2" },
                                          aEnvironment);
}

}} // namespace VelmoTest::RelayPlayers
