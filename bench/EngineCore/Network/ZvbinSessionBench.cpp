// Session requests and flushed messages on the relay, each beside the step it is built on (each
// checks what it queued against the baseline's bytes):
// - handling 10,000 pings of a bound peer on a server (bound check, timers, each 512 reply built and
//   queued) in the calls it takes (at most ZVBINRequest::kMaxSessionFramesPerUpdate frames a call),
//   beside building the same 10,000 replies with BuildRequest alone (target: at most 1.5 times the
//   baseline);
// - the relay branch of the message flush for 10,000 user messages to a routed distant user (peek,
//   frame, queue), beside WriteZVBINMessageFrame alone on the same records (target: at most 1.5
//   times). The queued bytes are drained outside the timed part.
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "Platform/Posix/Socket_Posix.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

constexpr uint32_t kCount = 10000;
constexpr uint32_t kPeerUser = 5;

void PutU32( uint8_t *p, uint32_t v ) { std::memcpy(p, &v, 4); }

// A server with one admitted peer (user 5, a distant player) on a socket pair whose far end the
// benchmark drains
struct World
{
    World( )
    {
        Log::Enable(false);
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        Game *g = k.pGameFactory->CreateEmptyGame();
        oEnvironment.AttachGame(g, String("file:///packs/bench.zvk"));
        oNetwork.Init(&k, &oEnvironment);
        oEnvironment.SetNetworkManager(&oNetwork);
        k.GetNetworkInfos()->iCurrentSessionStatus = 2;             // as the session's join leaves it
        pRelay = oNetwork.GetZVBINConnectionManager();
        pRelay->SetFrameTag("QXS5");
        pRelay->SetServer(true);
        int a[2];
        Socket_Posix::CreatePair(a);
        iFarEnd = a[1];
        pPeer = Memory::New<ZVBINRequest>(&oNetwork, 1u, a[0]);
        pPeer->SetOpenedHere(false);
        pRelay->AddConnection(pPeer);
        // The peer's hello admits it and binds the user id the server assigns (5)
        uint8_t f[22];
        std::memcpy(f, "QXS5T", 5);
        PutU32(f + 5, 5);
        PutU32(f + 9, 1);
        PutU32(f + 13, ZVBINRequest::kRequestHello);
        f[17] = 2;
        PutU32(f + 18, oEnvironment.GetGameID());
        pPeer->GetSessionFrames().AddData(sizeof(f), f);
        pPeer->HandleSessionFrames();
        oEnvironment.SetDistantPlayerScene(kPeerUser, 1);
        Drain();
    }
    // What the peer's connection queued goes out and is read at the far end (kept when asked)
    void Drain( Buffer *pKept = nullptr )
    {
        static uint8_t aSink[1 << 16];
        while (pPeer->GetOutgoingSize() && !pPeer->HasError())
        {
            pPeer->Send();
            ssize_t n;
            while ((n = Socket_Posix::ReceiveNow(iFarEnd, aSink, sizeof(aSink))) > 0)
                if (pKept) pKept->AddData(uint32_t(n), aSink);
        }
    }
    ClientEnvironment       oEnvironment;
    NetworkManager          oNetwork;
    ZVBINConnectionManager *pRelay = nullptr;
    ZVBINRequest           *pPeer = nullptr;
    int                     iFarEnd = -1;
};

World &TheWorld( )
{
    static World *p = new World();
    return *p;
}

Buffer MakePings( )
{
    uint8_t f[17];
    std::memcpy(f, "QXS5T", 5);
    PutU32(f + 5, 0);
    PutU32(f + 9, kPeerUser);
    PutU32(f + 13, ZVBINRequest::kRequestPing);
    Buffer b;
    b.Reserve(kCount * sizeof(f));
    for (uint32_t i = 0; i < kCount; ++i) b.AddData(sizeof(f), f);
    return b;
}

void HandlePings( benchmark::State &s )
{
    World &w = TheWorld();
    const Buffer oPings = MakePings();
    Buffer &oFrames = w.pPeer->GetSessionFrames();
    // A call handles a slice of the pings and leaves the rest for the next: as many calls as it takes,
    // and no more (pings left unhandled fail the check below)
    constexpr uint32_t kCalls = (kCount + ZVBINRequest::kMaxSessionFramesPerUpdate - 1) / ZVBINRequest::kMaxSessionFramesPerUpdate;
    for (auto _ : s)
    {
        s.PauseTiming();
        w.Drain();
        oFrames.Empty(false);
        oFrames.AddData(oPings.GetDataSize(), oPings.GetData());
        s.ResumeTiming();
        for (uint32_t i = 0; i < kCalls && oFrames.GetDataSize(); ++i) w.pPeer->HandleSessionFrames();
    }
    // The replies of the last run are the ones the baseline builds
    Buffer oSent, oBuilt;
    oSent.Reserve(kCount * ZVBINFrame::kHeaderSize);
    oBuilt.Reserve(kCount * ZVBINFrame::kHeaderSize);
    w.Drain(&oSent);
    for (uint32_t i = 0; i < kCount; ++i) w.pPeer->BuildRequest(ZVBINRequest::kRequestPingReply, kPeerUser, 0, oBuilt, true);
    if (oSent.GetDataSize() != oBuilt.GetDataSize() || std::memcmp(oSent.GetData(), oBuilt.GetData(), oBuilt.GetDataSize()) != 0)
        s.SkipWithError("the replies differ from the baseline's");
    s.SetItemsProcessed(int64_t(s.iterations()) * kCount);
}

void HandlePingsBuildBaseline( benchmark::State &s )
{
    World &w = TheWorld();
    Buffer oOut;
    oOut.Reserve(kCount * ZVBINFrame::kHeaderSize);
    for (auto _ : s)
    {
        oOut.Empty(false);
        for (uint32_t i = 0; i < kCount; ++i) w.pPeer->BuildRequest(ZVBINRequest::kRequestPingReply, kPeerUser, 0, oOut, true);
        benchmark::DoNotOptimize(oOut.GetData());
    }
    s.SetItemsProcessed(int64_t(s.iterations()) * kCount);
}

// 10,000 user messages to user 5: model "Mdl", handler "onTalk", one number
void MakeMessages( CommandBuffer &b )
{
    uint8_t r[30];
    const uint32_t iSize = sizeof(r) - 2;
    r[0] = uint8_t(iSize); r[1] = 0; r[2] = 17;
    PutU32(r + 3, kPeerUser);
    PutU32(r + 7, 4); std::memcpy(r + 11, "Mdl", 4);
    r[15] = 2;
    r[16] = 9; PutU32(r + 17, 7); std::memcpy(r + 21, "onTalk", 7);
    r[28] = 3; r[29] = 42;                                          // an unsigned byte
    b.Reserve(kCount * sizeof(r));
    for (uint32_t i = 0; i < kCount; ++i) b.AddData(sizeof(r), r);
}

void DispatchToRelay( benchmark::State &s )
{
    World &w = TheWorld();
    CommandBuffer oMessages;
    MakeMessages(oMessages);
    uint32_t iSent = 0;
    for (auto _ : s)
    {
        s.PauseTiming();
        w.Drain();
        s.ResumeTiming();
        iSent = 0;
        oMessages.SetReadCursorPosition(0);
        while (oMessages.GetReadCursorPosition() < oMessages.GetDataSize())
        {
            if (!ClientEnvironment::DispatchFlushedMessage(oMessages, &w.oEnvironment)) break;
            ++iSent;
        }
    }
    // The frames of the last run are the ones the baseline writes
    Buffer oSent, oWritten;
    oSent.Reserve(kCount * (ZVBINFrame::kHeaderSize + 30));
    oWritten.Reserve(kCount * (ZVBINFrame::kHeaderSize + 30));
    w.Drain(&oSent);
    oMessages.SetReadCursorPosition(0);
    while (oMessages.GetReadCursorPosition() < oMessages.GetDataSize())
        WriteZVBINMessageFrame(&oWritten, w.pRelay, oMessages, w.oEnvironment.GetGame()->GetDefaultPlayerID(), kPeerUser);
    if (iSent != kCount || oSent.GetDataSize() != oWritten.GetDataSize() || std::memcmp(oSent.GetData(), oWritten.GetData(), oWritten.GetDataSize()) != 0)
        s.SkipWithError("the frames sent differ from the baseline's");
    s.SetItemsProcessed(int64_t(s.iterations()) * kCount);
}

void DispatchToRelayWriteBaseline( benchmark::State &s )
{
    World &w = TheWorld();
    CommandBuffer oMessages;
    MakeMessages(oMessages);
    Buffer oOut;
    oOut.Reserve(kCount * (ZVBINFrame::kHeaderSize + 30));
    for (auto _ : s)
    {
        oOut.Empty(false);
        oMessages.SetReadCursorPosition(0);
        while (oMessages.GetReadCursorPosition() < oMessages.GetDataSize())
            WriteZVBINMessageFrame(&oOut, w.pRelay, oMessages, 0, kPeerUser);
        benchmark::DoNotOptimize(oOut.GetData());
    }
    s.SetItemsProcessed(int64_t(s.iterations()) * kCount);
}

} // namespace

BENCHMARK(HandlePings)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandlePingsBuildBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(DispatchToRelay)->Unit(benchmark::kMicrosecond);
BENCHMARK(DispatchToRelayWriteBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
