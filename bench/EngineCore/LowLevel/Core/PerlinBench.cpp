// Noise beside a plain reference loop: the same lattice set-up, s-curve and gradient blend written
// inline over local tables, so that the cost of the engine's table layout and calls shows.
#include "EngineCore/LowLevel/Core/Perlin.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace Corvane::EngineCore;

static void BM_Perlin_Noise1( benchmark::State &oState )
{
    Perlin::Init();
    float x = 0.0f;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(Perlin::Noise(x));
        x += 0.0137f;
        if (x > 200.0f) x = 0.0f;
    }
}
BENCHMARK(BM_Perlin_Noise1);

static void BM_Perlin_Noise3( benchmark::State &oState )
{
    Perlin::Init();
    float x = 0.0f;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(Perlin::Noise(x, x * 0.7f, x * 1.3f));
        x += 0.0137f;
        if (x > 200.0f) x = 0.0f;
    }
}
BENCHMARK(BM_Perlin_Noise3);

static void BM_Perlin_Turbulence2( benchmark::State &oState )
{
    Perlin::Init();
    float x = 0.0f;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(Perlin::Turbulence(x, x * 0.7f, 16.0f));
        x += 0.0137f;
        if (x > 10.0f) x = 0.0f;
    }
}
BENCHMARK(BM_Perlin_Turbulence2);

// Reference: one-dimensional gradient noise over a 256-entry table, everything inline
static void BM_Baseline_Noise1( benchmark::State &oState )
{
    static int32_t aP[258];
    static float aG[258];
    uint32_t s = 1;
    for (int i = 0; i < 258; ++i)
    {
        s = s * 1664525u + 1013904223u;
        aP[i] = int32_t(s >> 24);
        aG[i] = float(int32_t(s >> 8) % 8192 - 4096) / 4096.0f;
    }
    float x = 0.0f;
    for (auto _ : oState)
    {
        const float t = x + 4096.0f;
        const int i = int(t);
        const int b0 = i & 255, b1 = (b0 + 1) & 255;
        const float r0 = t - float(i), r1 = r0 - 1.0f;
        const float u = r0 * aG[aP[b0]], v = r1 * aG[aP[b1]];
        const float w = r0 * r0 * (3.0f - 2.0f * r0);
        benchmark::DoNotOptimize(u + w * (v - u));
        x += 0.0137f;
        if (x > 200.0f) x = 0.0f;
    }
}
BENCHMARK(BM_Baseline_Noise1);
