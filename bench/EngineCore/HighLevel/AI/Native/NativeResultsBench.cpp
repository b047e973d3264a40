// Native callback results in the native call harness, beside their plain C++ baselines:
// - 1,000,000 handle results in one AI call (a new entry each in the game's handle table),
//   against push_back of the same (kind, pointer) pairs into a std::vector (target: at most 1.5x);
// - a 40-byte string result copied into the string pool, against malloc + memcpy of the same
//   bytes (and the free a heap copy needs) (target: at most 1x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "support/NativeCallHarness.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int kHandles = 1000000;
constexpr int kPoolTurns = 20000;           // 40-byte copies between pool resets: 800,000 bytes

VelmoTest::NativeCallHarness &World( )
{
    static VelmoTest::NativeCallHarness w;
    return w;
}

void HandleResults( benchmark::State &s )
{
    VelmoTest::NativeCallHarness &w = World();
    VLMX::AIVariable aOut[VLMX::kMaxResultCount];
    for (auto _ : s)
    {
        w.Within([&]( )
        {
            for (int i = 0; i < kHandles; ++i)
            {
                NativeResults r(aOut);
                r.PushHandle(AIStack::kHandleObject, w.pObject);
                benchmark::DoNotOptimize(aOut[0]);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kHandles);
}

void HandleBaseline( benchmark::State &s )
{
    void *p = World().pObject;
    std::vector<std::pair<uint32_t, void *>> a;
    for (auto _ : s)
    {
        a.clear();
        for (int i = 0; i < kHandles; ++i)
        {
            a.push_back({ AIStack::kHandleObject, p });
            benchmark::DoNotOptimize(a.back());
        }
    }
    s.SetItemsProcessed(s.iterations() * kHandles);
}

const std::string sText(39, 's');

void StringResults( benchmark::State &s )
{
    World();
    VLMX::AIVariable aOut[VLMX::kMaxResultCount];
    int n = 0;
    VLMX::AIVariable::ResetStringPool(AIStack::kDefaultStringPoolSize);
    for (auto _ : s)
    {
        NativeResults r(aOut);
        r.PushText(sText.c_str());
        benchmark::DoNotOptimize(aOut[0]);
        if (++n == kPoolTurns)
        {
            s.PauseTiming();
            VLMX::AIVariable::ResetStringPool(AIStack::kDefaultStringPoolSize);
            n = 0;
            s.ResumeTiming();
        }
    }
}

void StringBaseline( benchmark::State &s )
{
    for (auto _ : s)
    {
        const size_t n = sText.size() + 1;
        char *p = static_cast<char *>(std::malloc(n));
        std::memcpy(p, sText.c_str(), n);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

} // namespace

BENCHMARK(HandleResults)->Unit(benchmark::kMillisecond);
BENCHMARK(HandleBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(StringResults);
BENCHMARK(StringBaseline);
