// Reading 1 MiB of 100-byte user-message frames for a local player (tag search, size caps, record
// check, routing, copy into the message destination), beside a loop that only reads each 17-byte
// header and copies the payload (target: at most 2 times the baseline). Writing a voice frame of
// a 4 KiB block, beside memcpy of the block (target: at most 2 times).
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

#include <benchmark/benchmark.h>

#include <cstring>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

struct World
{
    World( )
    {
        Log::Enable(false);
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        Game *g = k.pGameFactory->CreateEmptyGame();
        oEnvironment.AttachGame(g, String("file:///packs/bench.zvk"));
        g->CreatePlayer(1, 0, 0);
        oNetwork.Init(&k, &oEnvironment);
        pRelay = oNetwork.GetZVBINConnectionManager();
        pRelay->SetFrameTag("QXS5");
        pRelay->RefreshPlayerTable(&oEnvironment);
        pConnection = Memory::New<ZVBINRequest>(&oNetwork, 1u, -1);
        pRelay->AddConnection(pConnection);
    }
    ClientEnvironment       oEnvironment;
    NetworkManager          oNetwork;
    ZVBINConnectionManager *pRelay = nullptr;
    ZVBINRequest           *pConnection = nullptr;
};

World &TheWorld( )
{
    static World *p = new World();
    return *p;
}

void PutU32( uint8_t *p, uint32_t v ) { std::memcpy(p, &v, 4); }

// 100 bytes: the header and an 83-byte record (model "Mdl", handler "onPing", a 49-character text)
Buffer MakeFrames( )
{
    uint8_t f[100] = { };
    std::memcpy(f, "QXS5M", 5);
    PutU32(f + 5, 83);
    PutU32(f + 9, 3);
    PutU32(f + 13, 1);
    uint8_t *r = f + 17;
    r[0] = 81; r[1] = 0; r[2] = 17;
    PutU32(r + 3, 1);
    PutU32(r + 7, 4); std::memcpy(r + 11, "Mdl", 4);
    r[15] = 2;
    r[16] = 9; PutU32(r + 17, 7); std::memcpy(r + 21, "onPing", 7);
    r[28] = 9; PutU32(r + 29, 50); std::memset(r + 33, 'a', 49); r[82] = 0;
    Buffer b;
    b.Reserve(1u << 20);
    while (b.GetDataSize() + 100 <= (1u << 20)) b.AddData(100, f);
    return b;
}

void ParseMessageFrames( benchmark::State &s )
{
    World &w = TheWorld();
    Buffer oFrames = MakeFrames();
    CommandBuffer oMessages;
    oMessages.Reserve(oFrames.GetDataSize());
    for (auto _ : s)
    {
        oMessages.Empty(false);
        const uint32_t n = ParseZVBINFrames(*w.pConnection, oFrames, &oMessages, nullptr, nullptr);
        benchmark::DoNotOptimize(n);
        if (n != oFrames.GetDataSize() || oMessages.GetDataSize() != n / 100 * 83) s.SkipWithError("frames not delivered");
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(oFrames.GetDataSize()));
}

void ParseMessageFramesBaseline( benchmark::State &s )
{
    Buffer oFrames = MakeFrames();
    Buffer oPayloads;
    oPayloads.Reserve(oFrames.GetDataSize());
    for (auto _ : s)
    {
        oPayloads.Empty(false);
        const uint8_t *p = oFrames.GetData();
        for (uint32_t i = 0; i + 17 <= oFrames.GetDataSize(); )
        {
            uint32_t L;
            std::memcpy(&L, p + i + 5, 4);
            oPayloads.AddData(L, p + i + 17);
            i += 17 + L;
        }
        benchmark::DoNotOptimize(oPayloads.GetData());
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(oFrames.GetDataSize()));
}

void WriteStreamFrame( benchmark::State &s )
{
    World &w = TheWorld();
    Buffer oAudio, oOut;
    oAudio.AddData(4096, nullptr);
    std::memset(oAudio.GetData(), 0x33, 4096);
    oOut.Reserve(4096 + 25);
    for (auto _ : s)
    {
        WriteZVBINStreamFrame(oAudio, oOut, w.pRelay, 7, 65536 + 22050);
        benchmark::DoNotOptimize(oOut.GetData());
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * 4096);
}

void WriteStreamFrameMemcpyBaseline( benchmark::State &s )
{
    static uint8_t aAudio[4096], aOut[4096];
    std::memset(aAudio, 0x33, sizeof(aAudio));
    for (auto _ : s)
    {
        std::memcpy(aOut, aAudio, sizeof(aAudio));
        benchmark::DoNotOptimize(aOut);
        benchmark::ClobberMemory();
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * 4096);
}

} // namespace

BENCHMARK(ParseMessageFrames);
BENCHMARK(ParseMessageFramesBaseline);
BENCHMARK(WriteStreamFrame);
BENCHMARK(WriteStreamFrameMemcpyBaseline);
BENCHMARK_MAIN();
