// A broadcast of one 60 KB frame to 500 peer connections of the relay server, beside a baseline
// that writes the frame once per connection:
// - FanOutShared: the server's fan-out (QueueOutgoingFrame with one shared copy, as the frame
//   reader and the host's own broadcasts do it) onto 500 admitted version-2 peers;
// - FanOutCopiedBaseline: the frame appended to 500 plain buffers, one copy each.
// Argument 0 times the queueing alone; argument 1 also each connection's send into its socket (a
// local socket pair), the relay's Send against one plain send per buffer. held_MiB: the bytes held
// to send once every queue holds the frame (the relay's send count; the baseline's buffers). The
// peers' ends are drained outside the timed part, and every byte they got is counted.
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/net/ConnectionFlood.h"
#include "support/net/RelayBenchWorld.h"
#include "support/net/RelayPeer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

constexpr int kPeers = 500;

// The host's relay as a server (its thread not running: the benchmark sends), with the peers'
// socket pairs
struct World : RelayBenchWorld
{
    World( )                                                        { bReady = ConnectionFlood::RaiseFileLimit(4096); }
    bool                bReady = false;
};

World &TheWorld( )
{
    static World *p = new World();
    return *p;
}

struct Peers
{
    std::vector<int> aNear, aFar;
    bool Open( )
    {
        for (int i = 0; i < kPeers; ++i)
        {
            int a[2];
            if (!Socket_Posix::CreatePair(a)) return false;
            aNear.push_back(a[0]);
            aFar.push_back(a[1]);
        }
        return true;
    }
    // Every byte each peer got, read out; the count of peers that got exactly n
    int Drain( size_t n )
    {
        static std::vector<uint8_t> aPiece(256u << 10);
        int iWhole = 0;
        for (int s : aFar)
        {
            size_t iGot = 0;
            for (ssize_t k; (k = Socket_Posix::ReceiveNow(s, aPiece.data(), aPiece.size())) > 0; ) iGot += size_t(k);
            iWhole += iGot == n;
        }
        return iWhole;
    }
    void CloseFar( )                                                { for (int s : aFar) Socket_Posix::Close(s); }
};

RelayBytes BroadcastFrame( )
{
    return Frame("QXS5", 'B', 5, 77, Record(34, 77, "Mdl", "onNothing", { Text(std::string(60000, 'x')) }));
}

void FanOutShared( benchmark::State &s )
{
    World &w = TheWorld();
    if (!w.bReady) { s.SkipWithError("no room for the sockets"); return; }
    const bool bSend = s.range(0) != 0;
    ZVBINConnectionManager &m = *w.pRelay;
    m.SetServer(true);
    Peers oPeers;
    if (!oPeers.Open()) { oPeers.CloseFar(); s.SkipWithError("no socket pair"); return; }
    std::vector<ZVBINRequest *> aConnections;
    for (int i = 0; i < kPeers; ++i)
    {
        ZVBINRequest *c = Memory::New<ZVBINRequest>(&w.oNetwork, 1u, oPeers.aNear[size_t(i)]);
        c->SetOpenedHere(false);                                    // accepted by this server
        c->SetAdmitted(true);
        c->SetConnectionKind(ZVBINRequest::kKindMessageConnection);
        c->SetServerSideVersion(2);
        m.AddConnection(c);
        aConnections.push_back(c);
    }
    const RelayBytes f = BroadcastFrame();
    bool bOk = true;
    double dHeld = 0.0;
    for (auto _ : s)
    {
        ZVBINSharedFrames *pShared = nullptr;
        for (ZVBINRequest *c : aConnections) c->QueueOutgoingFrame(uint32_t(f.size()), f.data(), pShared);
        ZVBINSharedFrames::Release(pShared);
        if (bSend) for (ZVBINRequest *c : aConnections) c->Send();
        s.PauseTiming();
        dHeld = double(m.GetSendHeld());
        if (!bSend) for (ZVBINRequest *c : aConnections) c->Send();
        for (ZVBINRequest *c : aConnections) c->Send();             // a flip may leave the side taken last
        bOk = bOk && oPeers.Drain(f.size()) == kPeers;
        s.ResumeTiming();
    }
    for (ZVBINRequest *c : aConnections) c->SetClosed(true);
    m.Update();                                                     // frees them
    oPeers.CloseFar();
    m.SetServer(false);
    s.counters["held_MiB"] = dHeld / double(1u << 20);
    if (!bOk) s.SkipWithError("a peer did not get the frame whole");
    s.SetBytesProcessed(int64_t(s.iterations()) * kPeers * int64_t(f.size()));
}

void FanOutCopiedBaseline( benchmark::State &s )
{
    World &w = TheWorld();
    if (!w.bReady) { s.SkipWithError("no room for the sockets"); return; }
    const bool bSend = s.range(0) != 0;
    Peers oPeers;
    if (!oPeers.Open()) { oPeers.CloseFar(); s.SkipWithError("no socket pair"); return; }
    std::vector<Buffer> aQueues(kPeers);
    const RelayBytes f = BroadcastFrame();
    bool bOk = true;
    double dHeld = 0.0;
    auto SendAll = [&] {
        for (size_t i = 0; i < aQueues.size(); ++i)
        {
            const ssize_t k = Socket_Posix::SendNow(oPeers.aNear[i], aQueues[i].GetData(), aQueues[i].GetDataSize());
            if (k > 0) aQueues[i].RemoveLeft(uint32_t(k));
        }
    };
    for (auto _ : s)
    {
        for (Buffer &q : aQueues) q.AddData(uint32_t(f.size()), f.data());
        if (bSend) SendAll();
        s.PauseTiming();
        dHeld = 0.0;
        for (const Buffer &q : aQueues) dHeld += double(q.GetCapacity());
        if (!bSend) SendAll();
        SendAll();
        bOk = bOk && oPeers.Drain(f.size()) == kPeers;
        s.ResumeTiming();
    }
    for (int sNear : oPeers.aNear) Socket_Posix::Close(sNear);
    oPeers.CloseFar();
    s.counters["held_MiB"] = dHeld / double(1u << 20);
    if (!bOk) s.SkipWithError("a peer did not get the frame whole");
    s.SetBytesProcessed(int64_t(s.iterations()) * kPeers * int64_t(f.size()));
}

} // namespace

BENCHMARK(FanOutShared)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(FanOutCopiedBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_MAIN();
