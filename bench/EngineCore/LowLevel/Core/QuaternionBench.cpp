// Quaternion slerp beside a plain baseline written with float library calls; the engine form
// computes each library function in double precision and rounds it, as the math library does.
#include "EngineCore/LowLevel/Core/Quaternion.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Corvane::EngineCore;

static void BM_Quaternion_Slerp( benchmark::State &oState )
{
    Quaternion a, b, r;
    a.SetAxisAngle(Vector3(0, 1, 0), 0.3f);
    b.SetAxisAngle(Vector3(1, 2, 3), 2.0f);
    float t = 0.0f;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(r.Slerp(a, b, t));
        t = t > 1.0f ? 0.0f : t + 0.001f;
    }
}
BENCHMARK(BM_Quaternion_Slerp);

static void BM_Baseline_Slerp( benchmark::State &oState )
{
    Quaternion qa, qb;
    qa.SetAxisAngle(Vector3(0, 1, 0), 0.3f);
    qb.SetAxisAngle(Vector3(1, 2, 3), 2.0f);
    const float a[4] = { qa.x, qa.y, qa.z, qa.w }, b[4] = { qb.x, qb.y, qb.z, qb.w };
    float t = 0.0f;
    for (auto _ : oState)
    {
        const float c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        const float w = std::acos(c), s = std::sin(w);
        const float k0 = std::sin((1.0f - t) * w) / s, k1 = std::sin(t * w) / s;
        float r[4] = { a[0] * k0 + b[0] * k1, a[1] * k0 + b[1] * k1, a[2] * k0 + b[2] * k1, a[3] * k0 + b[3] * k1 };
        benchmark::DoNotOptimize(r);
        t = t > 1.0f ? 0.0f : t + 0.001f;
    }
}
BENCHMARK(BM_Baseline_Slerp);
