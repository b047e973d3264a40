// Vector3 normalisation beside a plain baseline (float sqrt and division, no threshold); the engine
// form takes the reciprocal in double precision and tests the 1e-10 threshold.
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Corvane::EngineCore;

static void BM_Vector3_Normalize( benchmark::State &oState )
{
    Vector3 v(0.3f, -1.2f, 2.0f);
    for (auto _ : oState)
    {
        Vector3 n = v;
        benchmark::DoNotOptimize(n.Normalize());
        v.x += 0.001f;
    }
}
BENCHMARK(BM_Vector3_Normalize);

static void BM_Baseline_Normalize( benchmark::State &oState )
{
    float a[3] = { 0.3f, -1.2f, 2.0f };
    for (auto _ : oState)
    {
        const float k = 1.0f / std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        float n[3] = { a[0] * k, a[1] * k, a[2] * k };
        benchmark::DoNotOptimize(n);
        a[0] += 0.001f;
    }
}
BENCHMARK(BM_Baseline_Normalize);
