// The memory a hosting player holds under a flood of hostile peers: the engine's relay server on
// this program's loopback host 1 updated as a player's frames would update it (about once a millisecond), while waves
// of 700 connections (tests/support/net/RelayFlood) each send a voice-frame header announcing
// 1 MiB and then all but 4 KiB of it, for 12 s. A wave lasts until every connection sent all it
// would or was cut off, stays 200 ms, and is closed; the next follows.
// - UnadmittedVoiceFlood: the connections never say hello;
// - AdmittedVoiceFlood: each first says a hello of the game and waits for the reply (admitted).
// Counters, in MB of resident memory of this process (which runs the server): start_mb before the
// flood, peak_growth_mb the most it grew while the waves ran, end_growth_mb one second after the
// last wave closed; sent_mb what the flood sent, cut_off the connections the server closed.
// SilentReaders: 600 connections each admitted by a hello, then never reading (a 4 KiB receive
// buffer each), while one joined guest sends, as fast as the server takes it (argument): 0, 100
// broadcasts of 60 KB to a handler nobody has; 1, 100 voice blocks of 60 KB with the 600 as its
// listeners; 2, a message of 50 KB to each of the 600, four times. Counters as above (growth from the
// moment the 600 were admitted; end_growth_mb one second after the guest was done), cut_off, the
// silent connections the server had closed by then, and kernel_tcp_peak_mb, the most the system's
// TCP buffers held meanwhile (all of the machine's TCP sockets, in MB, from /proc/net/sockstat), and
// send_time_outs, the guest's frames that the server left unread for 2 s (a frame cut then is lost).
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
#include "support/net/ProgramLoopback.h"
#include "support/net/RelayBenchWorld.h"
#include "support/net/RelayFlood.h"
#include "support/net/RelayPeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;

namespace {

using Clock = std::chrono::steady_clock;

double ResidentMegabytes( )
{
    return double(ResidentBytes()) / 1e6;
}

// The pages every TCP socket of the system holds, in MB (0 when unknown)
double KernelTcpMegabytes( )
{
    FILE *f = std::fopen("/proc/net/sockstat", "r");
    if (f == nullptr) return 0.0;
    char aLine[256];
    double d = 0.0;
    while (std::fgets(aLine, sizeof(aLine), f))
    {
        const char *p = std::strncmp(aLine, "TCP:", 4) == 0 ? std::strstr(aLine, " mem ") : nullptr;
        if (p) d = std::strtod(p + 5, nullptr) * double(sysconf(_SC_PAGESIZE)) / 1e6;
    }
    std::fclose(f);
    return d;
}

// This machine as the relay sees it: a host name and no private address (no look-up)
int32_t BenchAddresses( String &sHostName, uint32_t *, uint32_t )
{
    sHostName = String("relay-bench");
    return 0;
}

struct Host : RelayBenchWorld
{
    Host( ) : RelayBenchWorld("Relay")
    {
        pRelay->RefreshPlayerTable(&oEnvironment);
        SetLocalAddressProvider(BenchAddresses);
        const uint32_t iLoopback = ProgramLoopback::Address();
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
        iOwnConnections = pRelay->GetConnectionCount();
    }
    // The connections of a flood that closed stay at the server until its updates find them closed
    // (seconds under the sanitizers): the next flood waits for them (at most 30 s), so that the
    // server's connection cap does not close the next flood's own
    bool WaitForClosedConnections( )
    {
        for (const Clock::time_point t = Clock::now() + std::chrono::seconds(30); pRelay->GetConnectionCount() > iOwnConnections && Clock::now() < t; )
        {
            pRelay->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pRelay->GetConnectionCount() <= iOwnConnections;
    }
    uint16_t                iPort = 0;
    bool                    bReady = false;
    uint32_t                iOwnConnections = 0;            // the server's own, once started
};

// The memory counters every flood reports (megabytes of resident memory)
void SetMemoryCounters( benchmark::State &s, double dStart, double dPeak, double dEnd, double dSent, double dCutOff )
{
    s.counters["start_mb"] = dStart;
    s.counters["peak_growth_mb"] = dPeak - dStart;
    s.counters["end_growth_mb"] = dEnd - dStart;
    s.counters["sent_mb"] = dSent;
    s.counters["cut_off"] = dCutOff;
}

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
    SetMemoryCounters(s, dStart, dPeak, dEnd, dSent, dCutOff);
    s.counters["waves"] = dWaves;
}

// A guest of the game: hello, the id the server gives, a join of "Default"; 0 when that failed
uint32_t AdmitGuest( Host &h, RelayPeer &oGuest )
{
    using namespace RelayCodec;
    const int s = RelayPeer::ConnectLoopback(h.iPort);
    if (s < 0) return 0;
    oGuest.Attach(s);
    RelayBytes aHello = { 2 };
    PutU32(aHello, h.oEnvironment.GetGameID());
    if (!oGuest.SendRequest(0, kHello, 40, aHello)) return 0;
    uint32_t iID = 0;
    for (int i = 0; i < 5000 && iID == 0; ++i)
    {
        h.pRelay->Update();
        oGuest.Pump(1);
        for (const RelayFrame &f : oGuest.Received()) if (f.iTarget == uint32_t(kHello) && f.aPayload.size() >= 10) iID = GetU32(f.aPayload, 6);
    }
    RelayBytes aJoin;
    PutU32(aJoin, h.oEnvironment.GetGameID());
    PutU32(aJoin, 8);
    aJoin.insert(aJoin.end(), { 'D', 'e', 'f', 'a', 'u', 'l', 't', 0 });
    if (iID == 0 || !oGuest.SendRequest(0, kJoin, iID, aJoin)) return 0;
    for (int i = 0; i < 5000 && h.oEnvironment.GetPlayer(iID) == nullptr; ++i) { h.pRelay->Update(); oGuest.Pump(1); }
    return h.oEnvironment.GetPlayer(iID) ? iID : 0;
}

// A guest's frame that the server left unread this long is cut, and counted as a send time-out
constexpr int kGuestStallMilliseconds = 2000;

void SilentReaders( benchmark::State &s )
{
    using namespace RelayCodec;
    Host &h = TheHost();
    if (!h.bReady) { s.SkipWithError("relay server not set up"); return; }
    if (!ConnectionFlood::RaiseFileLimit(4096)) { s.SkipWithError("too few files may be open"); return; }
    const int64_t iKind = s.range(0);
    double dStart = 0.0, dPeak = 0.0, dEnd = 0.0, dSent = 0.0, dCutOff = 0.0, dKernel = 0.0;
    bool bOk = true;
    double dTimeOuts = 0.0;
    for (auto _ : s)
    {
        if (!h.WaitForClosedConnections()) { s.SkipWithError("the connections of the last flood were not closed"); break; }
        RelayFlood::Plan o;
        o.iPort = h.iPort;
        o.iConnections = 600;
        o.bHello = true;
        o.bSilent = true;
        o.iReceiveBuffer = 4096;
        o.iGameID = h.oEnvironment.GetGameID();
        RelayFlood oFlood;
        bOk = oFlood.Open(o);
        for (const Clock::time_point t = Clock::now() + std::chrono::seconds(30); bOk && !oFlood.IsSettled() && Clock::now() < t; )
        {
            oFlood.Pump(1);
            h.pRelay->Update();
        }
        const std::vector<uint32_t> aSilent = oFlood.GetUserIDs();
        RelayPeer oGuest(RelayPeer::kClient, 2);
        const uint32_t iGuest = AdmitGuest(h, oGuest);
        bOk = bOk && iGuest != 0 && aSilent.size() == o.iConnections;
        if (!bOk) break;
        if (iKind == 1)
        {
            RelayBytes aListeners;
            PutU32(aListeners, 0);
            PutU32(aListeners, uint32_t(aSilent.size()));
            for (uint32_t i : aSilent) PutU32(aListeners, i);
            oGuest.SendRequest(0, kVoiceListeners, iGuest, aListeners);
            for (int i = 0; i < 5000 && h.oEnvironment.GetPlayer(iGuest)->GetSoundDiffusionListUserCount() != aSilent.size(); ++i)
            {
                h.pRelay->Update();
                oGuest.Pump(1);
            }
        }
        for (int i = 0; i < 200; ++i) { h.pRelay->Update(); oGuest.Pump(0); std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
        dStart = dPeak = ResidentMegabytes();
        auto Step = [&] {
            h.pRelay->Update();
            oFlood.Pump(0);
            oGuest.Pump(0);
            oGuest.ClearReceived();
            dPeak = std::max(dPeak, ResidentMegabytes());
            dKernel = std::max(dKernel, KernelTcpMegabytes());
        };
        // One frame at a time: the guest's own bytes stay out of the figures
        const size_t nFrames = iKind == 2 ? 4 * aSilent.size() : 100;
        for (size_t i = 0; i < nFrames; ++i)
        {
            const uint32_t iTarget = aSilent[i % aSilent.size()];
            const RelayBytes f = iKind == 0 ? Frame("QXS5", 'B', iGuest, 77, Record(34, 77, "Mdl", "onNothing", { Text(std::string(60000, 'x')) }))
                               : iKind == 1 ? Frame("QXS5", 'N', iGuest, 0, VoiceBlock(87586, RelayBytes(60000, 0x5A)))
                               : Frame("QXS5", 'M', iGuest, iTarget, Record(17, iTarget, "Mdl", "onTalk", { Text(std::string(50000, 'm')) }));
            dTimeOuts += !oGuest.SendStepping(0, f, [] { }, kGuestStallMilliseconds);
            dSent += double(f.size()) / 1e6;
            Step();
        }
        for (const Clock::time_point t = Clock::now() + std::chrono::seconds(1); Clock::now() < t; )
        {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        dEnd = ResidentMegabytes();
        for (uint32_t i : aSilent) dCutOff += h.pRelay->GetUserConnection(i) == nullptr;
        oFlood.Close();
        for (int i = 0; i < 500; ++i) { h.pRelay->Update(); std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    }
    if (!bOk) s.SkipWithError("the silent peers or the guest could not be admitted");
    SetMemoryCounters(s, dStart, dPeak, dEnd, dSent, dCutOff);
    s.counters["kernel_tcp_peak_mb"] = dKernel;
    s.counters["send_time_outs"] = dTimeOuts;
}

void UnadmittedVoiceFlood( benchmark::State &s )  { Flood(s, false); }
void AdmittedVoiceFlood( benchmark::State &s )    { Flood(s, true); }

} // namespace

BENCHMARK(UnadmittedVoiceFlood)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AdmittedVoiceFlood)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SilentReaders)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
