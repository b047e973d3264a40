// Short-string churn: pooled String against glibc malloc/free and std::string.
#include "EngineCore/LowLevel/Core/String.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

static const char *const kTexts[] = { "a", "object", "Resources/Textures", "a somewhat longer resource name used in scenes", };

static void BM_String_CreateDestroy( benchmark::State &oState )
{
    const char *pText = kTexts[oState.range(0)];
    for (auto _ : oState)
    {
        String s(pText);
        benchmark::DoNotOptimize(s.GetBuffer());
    }
}
BENCHMARK(BM_String_CreateDestroy)->DenseRange(0, 3);

static void BM_Baseline_MallocFree( benchmark::State &oState )
{
    const char *pText = kTexts[oState.range(0)];
    const size_t n = std::strlen(pText) + 1;
    for (auto _ : oState)
    {
        char *p = static_cast<char *>(std::malloc(n));
        std::memcpy(p, pText, n);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_Baseline_MallocFree)->DenseRange(0, 3);

static void BM_Baseline_StdString( benchmark::State &oState )
{
    const char *pText = kTexts[oState.range(0)];
    for (auto _ : oState)
    {
        std::string s(pText);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Baseline_StdString)->DenseRange(0, 3);

// Many live strings at once, released in creation order.
static void BM_String_Batch1000( benchmark::State &oState )
{
    static String aStrings[1000];
    for (auto _ : oState)
    {
        for (String &s : aStrings) s = kTexts[2];
        for (String &s : aStrings) s.Empty();
    }
}
BENCHMARK(BM_String_Batch1000);

static void BM_Baseline_StdStringBatch1000( benchmark::State &oState )
{
    static std::string aStrings[1000];
    for (auto _ : oState)
    {
        for (std::string &s : aStrings) s = kTexts[3];
        for (std::string &s : aStrings) { s.clear(); s.shrink_to_fit(); }
    }
}
BENCHMARK(BM_Baseline_StdStringBatch1000);
