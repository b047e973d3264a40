// Appending elements one by one: Array::Add against std::vector::push_back.
#include "EngineCore/LowLevel/Core/Array.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

// Times filling a container of 32-bit values from empty to n elements, once with the engine's
// array and once with std::vector. Both run the same loop over the same sizes, so their rows
// compare directly.
static void BM_Array_Add( benchmark::State &oState )
{
    const uint32_t n = uint32_t(oState.range(0));
    for (auto _ : oState)
    {
        // Created anew in each pass, so growth from empty and the final release are timed.
        Array<uint32_t, 0> a;
        for (uint32_t i = 0; i < n; ++i) a.Add(i);
        benchmark::DoNotOptimize(a.GetData());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * n);
}
BENCHMARK(BM_Array_Add)->Arg(100)->Arg(10000)->Arg(1000000);

static void BM_Baseline_VectorPushBack( benchmark::State &oState )
{
    const uint32_t n = uint32_t(oState.range(0));
    for (auto _ : oState)
    {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < n; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * n);
}
BENCHMARK(BM_Baseline_VectorPushBack)->Arg(100)->Arg(10000)->Arg(1000000);
