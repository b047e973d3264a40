// pixelmap.setPixels of a locked 1024 x 1024 map through the kernel's filled engine API table against
// memcpy of the same 4 MiB (target: at most 1.2x), and 10^6 pixelmap.setPixel calls against the same
// loop calling GFXPixelMap::SetPixel directly (target: at most 1.5x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"
#include "support/TextureBackend.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times two pixelmap natives against the work they wrap, a bulk copy and a single pixel write, all
// on one shared World that is built on first use. World keeps the map locked from its constructor
// to its destructor, so no benchmark pays for a lock. Slot fetches the callbacks from the kernel's
// table, and the native loops fill an argument array and call through the pointer. All four loops
// run inside the harness's Within, which puts the cost of entering an AI call on both sides of
// each comparison.
constexpr uint16_t kSize = 1024;
constexpr int kPixelCalls = 1000000;

struct World
{
    VelmoTest::NativeCallHarness w;
    std::unique_ptr<TextureBackend> pBackend = std::make_unique<TextureBackend>();
    GFXPixelMap *pMap = nullptr;
    // The cast widens the product before it grows: 1024 * 1024 * 4 = 4,194,304 bytes. Both buffers
    // are filled at construction, so their memory has been written to before the first timed copy.
    std::vector<uint8_t> aSource = std::vector<uint8_t>(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> aTarget = std::vector<uint8_t>(size_t(kSize) * kSize * 4);

    World( )
    {
        pMap = static_cast<GFXPixelMap *>(Resource::GetFactory()->CreatePersistantResource(Resource::kTypePixelMap, String("Bench")));
        // With no map, a failed resize or a failed lock there is nothing to measure, so the
        // program stops here.
        if (pMap == nullptr || !pMap->Resize(kSize, kSize) || !pMap->Lock()) std::abort();
        // Only the low byte is kept, so the pattern wraps: i = 20 gives 260, stored as 4.
        for (size_t i = 0; i < aSource.size(); ++i) aSource[i] = uint8_t(i * 13);
    }
    // This body runs before the members are destroyed, so the map is unlocked and released while
    // the backend and the harness still exist.
    ~World( )                                   { pMap->Unlock(false); pMap->Release(); }
};

World &TheWorld( )
{
    static World w;
    return w;
}

VLMX::NativeCallback Slot( const char *p )
{
    return Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName(p)];
}

void NativeSetPixels( benchmark::State &s )
{
    World &o = TheWorld();
    // Looked up before the loop, so the search by name is not timed.
    const VLMX::NativeCallback f = Slot("pixelmap.setPixels");
    VLMX::AIVariable aArgs[2], aOut[VLMX::kMaxResultCount];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            // The handle is made again inside each AI call, so every timed copy includes making
            // one handle.
            aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(o.w.pStack->CreateTemporaryHandle(AIStack::kHandlePixelMap, o.pMap, false))));
            // The source goes in as a raw address in a handle value, not as a handle from the AI
            // stack.
            aArgs[1].SetHandleValue(o.aSource.data());
            benchmark::DoNotOptimize(f(2, aArgs, aOut));
        });
        benchmark::ClobberMemory();
    }
    s.SetBytesProcessed(s.iterations() * int64_t(o.aSource.size()));
}

void MemcpySetPixels( benchmark::State &s )
{
    World &o = TheWorld();
    for (auto _ : s)
    {
        o.w.Within([&]( ) { std::memcpy(o.aTarget.data(), o.aSource.data(), o.aSource.size()); });
        benchmark::ClobberMemory();
    }
    s.SetBytesProcessed(s.iterations() * int64_t(o.aSource.size()));
}

void NativeSetPixel( benchmark::State &s )
{
    World &o = TheWorld();
    const VLMX::NativeCallback f = Slot("pixelmap.setPixel");
    VLMX::AIVariable aArgs[7], aOut[VLMX::kMaxResultCount];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(o.w.pStack->CreateTemporaryHandle(AIStack::kHandlePixelMap, o.pMap, false))));
            // Arguments 3 to 6 hold 120, 160, 200 and 240. They stay the same for the whole loop,
            // so only the coordinates are rewritten per call.
            for (int k = 3; k < 7; ++k) aArgs[k].SetNumberValue(float(k * 40));
            for (int i = 0; i < kPixelCalls; ++i)
            {
                // The low ten bits are the column and the next ten the row: i = 2050 gives column
                // 2, row 2. The masks match kSize = 1024, and as 1,000,000 is below 1024 * 1024,
                // no pixel is written twice in one pass.
                aArgs[1].SetNumberValue(float(i & 1023));
                aArgs[2].SetNumberValue(float((i >> 10) & 1023));
                benchmark::DoNotOptimize(f(7, aArgs, aOut));
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kPixelCalls);
}

void DirectSetPixel( benchmark::State &s )
{
    World &o = TheWorld();
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            for (int i = 0; i < kPixelCalls; ++i)
            {
                // The same coordinates and colour as the native loop, with 120 to 240 divided by
                // 255 for GFXColor.
                o.pMap->SetPixel(uint16_t(i & 1023), uint16_t((i >> 10) & 1023), GFXColor(120.0f / 255.0f, 160.0f / 255.0f, 200.0f / 255.0f, 240.0f / 255.0f));
                benchmark::ClobberMemory();
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kPixelCalls);
}

} // namespace

BENCHMARK(NativeSetPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpySetPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(NativeSetPixel)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectSetPixel)->Unit(benchmark::kMillisecond);
// Supplies main, so a file linked into the same program must not define another.
BENCHMARK_MAIN();
