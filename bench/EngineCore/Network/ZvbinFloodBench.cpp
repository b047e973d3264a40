// The memory a hosting player holds under a flood of hostile peers: the engine's relay server on
// 127.0.0.1 updated as a player's frames would update it (about once a millisecond), while waves
// of 700 connections (tests/support/net/RelayFlood) each send a voice-frame header announcing
// 1 MiB and then all but 4 KiB of it, for 12 s. A wave lasts until every connection sent all it
// would or was cut off, stays 200 ms, and is closed; the next follows.
// - UnadmittedVoiceFlood: the connections never say hello;
// - AdmittedVoiceFlood: each first says a hello of the game and waits for the reply (admitted).
// Counters, in MB of resident memory of this process (which runs the server): start_mb before the
// flood, peak_growth_mb the most it grew while the waves ran, end_growth_mb one second after the
// last wave closed; sent_mb what the flood sent, cut_off the connections the server closed.
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/Http/LocalMachineAddress.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/ProcessMemory.h"
#include "support/net/ConnectionFlood.h"
#include "support/net/RelayFlood.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;

namespace {

using Clock = std::chrono::steady_clock;

double ResidentMegabytes( )
{
    return double(ResidentBytes()) / 1e6;
}

// This machine as the relay sees it: a host name and no private address (no look-up)
int32_t BenchAddresses( String &sHostName, uint32_t *, uint32_t )
{
    sHostName = String("relay-bench");
    return 0;
}

struct Host
{
    Host( )
    {
        Log::Enable(false);
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        Game *g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String("Relay"));
        oEnvironment.AttachGame(g, String("file:///packs/bench.zvk"));
        oNetwork.Init(&k, &oEnvironment);
        oEnvironment.SetNetworkManager(&oNetwork);
        pRelay = oNetwork.GetZVBINConnectionManager();
        pRelay->SetFrameTag("QXS5");
        pRelay->RefreshPlayerTable(&oEnvironment);
        SetLocalAddressProvider(BenchAddresses);
        uint32_t iLoopback = 0;
        Socket_Posix::ParseDottedAddress("127.0.0.1", iLoopback);
        ZVBINRequest::SetListenAddress(iLoopback);
        int s = -1;
        if (Socket_Posix::Listen(iLoopback, 0, 1, 1, s) != 0) return;
        iPort = Socket_Posix::GetLocalPort(s);
        Socket_Posix::Close(s);
        pRelay->StartServer(iPort);
        for (int i = 0; i < 2000 && oNetwork.GetServerTables().iSessionStatus != 2; ++i)
        {
            pRelay->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bReady = pRelay->IsServer() && oNetwork.GetServerTables().iSessionStatus == 2;
    }
    ClientEnvironment       oEnvironment;
    NetworkManager          oNetwork;
    ZVBINConnectionManager *pRelay = nullptr;
    uint16_t                iPort = 0;
    bool                    bReady = false;
};

Host &TheHost( )
{
    static Host *p = new Host();
    return *p;
}

void Flood( benchmark::State &s, bool bHello )
{
    Host &h = TheHost();
    if (!h.bReady) { s.SkipWithError("relay server not set up"); return; }
    if (!ConnectionFlood::RaiseFileLimit(4096)) { s.SkipWithError("too few files may be open"); return; }
    constexpr auto kFlood = std::chrono::seconds(12);
    RelayFlood::Plan o;
    o.iPort = h.iPort;
    o.bHello = bHello;
    o.iGameID = h.oEnvironment.GetGameID();
    double dStart = 0.0, dPeak = 0.0, dEnd = 0.0, dSent = 0.0, dCutOff = 0.0, dWaves = 0.0;
    bool bOk = true;
    for (auto _ : s)
    {
        // Settled first: what the set-up left is freed
        for (int i = 0; i < 200; ++i) { h.pRelay->Update(); std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
        dStart = dPeak = ResidentMegabytes();
        RelayFlood oFlood;
        const Clock::time_point tEnd = Clock::now() + kFlood;
        while (bOk && Clock::now() < tEnd)
        {
            bOk = oFlood.Open(o);
            Clock::time_point tClose = Clock::now() + std::chrono::seconds(6);
            bool bSettled = false;
            while (Clock::now() < tClose)
            {
                oFlood.Pump(1);
                h.pRelay->Update();
                const double d = ResidentMegabytes();
                if (d > dPeak) dPeak = d;
                if (!bSettled && oFlood.IsSettled())
                {
                    bSettled = true;
                    tClose = Clock::now() + std::chrono::milliseconds(200);
                }
            }
            dSent += double(oFlood.GetBytesSent()) / 1e6;
            dCutOff += double(oFlood.CountCutOff());
            dWaves += 1.0;
            oFlood.Close();
        }
        for (const Clock::time_point t = Clock::now() + std::chrono::seconds(1); Clock::now() < t; )
        {
            h.pRelay->Update();
            const double d = ResidentMegabytes();
            if (d > dPeak) dPeak = d;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        dEnd = ResidentMegabytes();
    }
    if (!bOk) s.SkipWithError("the flood could not open its connections");
    s.counters["start_mb"] = dStart;
    s.counters["peak_growth_mb"] = dPeak - dStart;
    s.counters["end_growth_mb"] = dEnd - dStart;
    s.counters["sent_mb"] = dSent;
    s.counters["cut_off"] = dCutOff;
    s.counters["waves"] = dWaves;
}

void UnadmittedVoiceFlood( benchmark::State &s )  { Flood(s, false); }
void AdmittedVoiceFlood( benchmark::State &s )    { Flood(s, true); }

} // namespace

BENCHMARK(UnadmittedVoiceFlood)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AdmittedVoiceFlood)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
