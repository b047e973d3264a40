// The routes a relay server looks up while it fans frames out to 1,000 peers, each beside a
// baseline that does the same work plainly (each checks what it queued against the baseline's
// bytes):
// - BroadcastToVersion1Peers: the host broadcasts a small frame to 1,000 admitted version-1 peers,
//   each of which gets its own copy with the target field naming the user routed to it (its user
//   looked up for every frame); the baseline appends the frame to 1,000 plain buffers and writes
//   each one's user from a plain array;
// - VoiceToListeners: a peer's voice block relayed by the update's voice walk to its 1,000
//   listeners, each on its own connection (listeners' routes resolved, the block queued as one
//   shared copy); the baseline finds each listener's buffer in a plain hash map and appends the
//   block to it.
// The peers' ends are drained outside the timed part.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/net/ConnectionFlood.h"
#include "support/net/RelayBenchWorld.h"
#include "support/net/RelayPeer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

constexpr uint32_t kPeers = 1000;
constexpr uint32_t kFirstUser = 1000;                               // the peers' users: 1000, 1001 ...
constexpr uint32_t kSpeaker = 999;                                  // the peer that speaks to all of them

// The host's relay as a server (its thread not running: the benchmark sends and drains), 1,000
// admitted peers on socket pairs, each with one distant user routed to it, and a speaker whose
// listeners they all are
struct World : RelayBenchWorld
{
    World( )
    {
        if (!ConnectionFlood::RaiseFileLimit(4096)) return;
        pRelay->SetServer(true);
        Game &g = *oEnvironment.GetGame();
        for (uint32_t i = 0; i <= kPeers; ++i)
        {
            int a[2];
            if (!Socket_Posix::CreatePair(a)) return;
            ZVBINRequest *c = Memory::New<ZVBINRequest>(&oNetwork, 1u, a[0]);
            c->SetOpenedHere(false);                                // accepted by this server
            c->SetAdmitted(true);
            c->SetServerSideVersion(1);
            c->SetClientSideVersion(2);
            pRelay->AddConnection(c);
            const uint32_t iUser = i < kPeers ? kFirstUser + i : kSpeaker;
            pRelay->RegisterUserConnection(c, iUser);
            oEnvironment.SetDistantPlayerScene(iUser, 1);
            if (i < kPeers) { aPeers.push_back(c); aFar.push_back(a[1]); }
            else            { pSpeaker = c; iSpeakerFar = a[1]; }
        }
        GamePlayer *pPlayer = g.GetPlayer(kSpeaker);
        if (pPlayer == nullptr) return;
        for (uint32_t i = 0; i < kPeers; ++i) pPlayer->AddUserToSoundDiffusionList(kFirstUser + i);
        bReady = true;
    }
    // Every peer's queue goes out and is read at its far end; the bytes each got, in order
    std::vector<Buffer> Drain( )
    {
        static std::vector<uint8_t> aPiece(64u << 10);
        std::vector<Buffer> aGot(aPeers.size());
        for (size_t i = 0; i < aPeers.size(); ++i)
        {
            for (int iRound = 0; iRound < 1000 && aPeers[i]->GetOutgoingSize() && !aPeers[i]->HasError(); ++iRound)
            {
                aPeers[i]->Send();
                for (ssize_t k; (k = Socket_Posix::ReceiveNow(aFar[i], aPiece.data(), aPiece.size())) > 0; ) aGot[i].AddData(uint32_t(k), aPiece.data());
            }
        }
        return aGot;
    }
    bool                        bReady = false;
    std::vector<ZVBINRequest *> aPeers;
    std::vector<int>            aFar;
    ZVBINRequest               *pSpeaker = nullptr;
    int                         iSpeakerFar = -1;
};

World &TheWorld( )
{
    static World *p = new World();
    return *p;
}

RelayBytes SmallBroadcast( )
{
    return Frame("QXS5", 'B', 1, 77, Record(34, 77, "Mdl", "onHit", { Text("x") }));
}

RelayBytes VoiceFrame( )
{
    return Frame("QXS5", 'N', kSpeaker, 0, VoiceBlock(87586, RelayBytes(2048, 0x5A)));
}

// Every peer got exactly the bytes the baseline built for it
bool SameAsBaseline( const std::vector<Buffer> &aGot, const std::vector<Buffer> &aExpected )
{
    if (aGot.size() != aExpected.size()) return false;
    for (size_t i = 0; i < aGot.size(); ++i)
        if (aGot[i].GetDataSize() != aExpected[i].GetDataSize()
            || std::memcmp(aGot[i].GetData(), aExpected[i].GetData(), aExpected[i].GetDataSize()) != 0) return false;
    return true;
}

// The frame once for each peer, its target the peer's user (what a version-1 peer reads)
std::vector<Buffer> Version1Copies( const RelayBytes &f )
{
    std::vector<Buffer> a(kPeers);
    for (uint32_t i = 0; i < kPeers; ++i)
    {
        a[i].AddData(uint32_t(f.size()), f.data());
        const uint32_t iUser = kFirstUser + i;
        std::memcpy(a[i].GetData() + 13, &iUser, 4);
    }
    return a;
}

void BroadcastToVersion1Peers( benchmark::State &s )
{
    World &w = TheWorld();
    if (!w.bReady) { s.SkipWithError("no room for the sockets"); return; }
    const RelayBytes f = SmallBroadcast();
    bool bOk = true;
    for (auto _ : s)
    {
        ZVBINSharedFrames *pShared = nullptr;
        for (ZVBINRequest *c : w.aPeers) c->QueueOutgoingFrame(uint32_t(f.size()), f.data(), pShared);
        ZVBINSharedFrames::Release(pShared);
        s.PauseTiming();
        bOk = bOk && SameAsBaseline(w.Drain(), Version1Copies(f));
        s.ResumeTiming();
    }
    if (!bOk) s.SkipWithError("the frames queued differ from the baseline's");
    s.SetItemsProcessed(int64_t(s.iterations()) * kPeers);
}

void BroadcastToVersion1PeersBaseline( benchmark::State &s )
{
    const RelayBytes f = SmallBroadcast();
    std::vector<Buffer> aQueues(kPeers);
    std::vector<uint32_t> aUsers(kPeers);
    for (uint32_t i = 0; i < kPeers; ++i) aUsers[i] = kFirstUser + i;
    for (auto _ : s)
    {
        for (uint32_t i = 0; i < kPeers; ++i)
        {
            Buffer &q = aQueues[i];
            const uint32_t iAt = q.GetDataSize();
            q.AddData(uint32_t(f.size()), f.data());
            std::memcpy(q.GetData() + iAt + 13, &aUsers[i], 4);
        }
        s.PauseTiming();
        if (!SameAsBaseline(aQueues, Version1Copies(f))) { s.SkipWithError("the baseline's copies are wrong"); break; }
        for (Buffer &q : aQueues) q.Empty(false);
        s.ResumeTiming();
    }
    s.SetItemsProcessed(int64_t(s.iterations()) * kPeers);
}

void VoiceToListeners( benchmark::State &s )
{
    World &w = TheWorld();
    if (!w.bReady) { s.SkipWithError("no room for the sockets"); return; }
    const RelayBytes f = VoiceFrame();
    std::vector<Buffer> aExpected(kPeers);
    for (Buffer &b : aExpected) b.AddData(uint32_t(f.size()), f.data());
    bool bOk = true;
    for (auto _ : s)
    {
        s.PauseTiming();
        w.pSpeaker->GetVoiceFrames().AddData(uint32_t(f.size()), f.data());
        s.ResumeTiming();
        w.pSpeaker->HandleVoiceFrames();
        s.PauseTiming();
        bOk = bOk && SameAsBaseline(w.Drain(), aExpected);
        s.ResumeTiming();
    }
    if (!bOk) s.SkipWithError("the voice queued differs from the baseline's");
    s.SetItemsProcessed(int64_t(s.iterations()) * kPeers);
}

void VoiceToListenersBaseline( benchmark::State &s )
{
    const RelayBytes f = VoiceFrame();
    std::vector<Buffer> aQueues(kPeers);
    std::unordered_map<uint32_t, Buffer *> aRoutes;
    std::vector<uint32_t> aListeners(kPeers);
    for (uint32_t i = 0; i < kPeers; ++i) { aRoutes[kFirstUser + i] = &aQueues[i]; aListeners[i] = kFirstUser + i; }
    std::vector<Buffer *> aTargets;
    std::vector<Buffer> aExpected(kPeers);
    for (Buffer &b : aExpected) b.AddData(uint32_t(f.size()), f.data());
    for (auto _ : s)
    {
        aTargets.clear();
        for (uint32_t iListener : aListeners)
        {
            const auto it = aRoutes.find(iListener);
            if (it != aRoutes.end()) aTargets.push_back(it->second);
        }
        for (Buffer *q : aTargets) q->AddData(uint32_t(f.size()), f.data());
        s.PauseTiming();
        if (!SameAsBaseline(aQueues, aExpected)) { s.SkipWithError("the baseline's copies are wrong"); break; }
        for (Buffer &q : aQueues) q.Empty(false);
        s.ResumeTiming();
    }
    s.SetItemsProcessed(int64_t(s.iterations()) * kPeers);
}

} // namespace

// A fixed count: the drain after each run costs more than the run itself
BENCHMARK(BroadcastToVersion1Peers)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BroadcastToVersion1PeersBaseline)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(VoiceToListeners)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(VoiceToListenersBaseline)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK_MAIN();
