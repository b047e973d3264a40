// Wave evaluation beside a plain reference loop computing the same sine shape inline.
#include "EngineCore/LowLevel/Core/Wave.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Corvane::EngineCore;

static void BM_Wave_Evaluate( benchmark::State &oState )
{
    Wave o;
    o.SetShapeType(Wave::ShapeType(oState.range(0)));
    o.SetBase(0.5f);
    o.SetAmplitude(0.25f);
    o.SetPhase(0.1f);
    o.SetFrequency(2.0f);
    float t = 0.0f;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(o.Evaluate(t));
        t += 0.001f;
    }
}
// The argument is cast straight to Wave::ShapeType, so there is one run for each value from 0 to
// 6.
BENCHMARK(BM_Wave_Evaluate)->DenseRange(0, 6);

static void BM_Baseline_Sine( benchmark::State &oState )
{
    float t = 0.0f;
    for (auto _ : oState)
    {
        // Same frequency, phase, amplitude and base as set in BM_Wave_Evaluate. fmod keeps the
        // fraction of a cycle: t = 0.5 gives 1.1 and thus p = 0.1.
        const float p = std::fmod(2.0f * t + 0.1f, 1.0f);
        benchmark::DoNotOptimize(0.25f * std::sin(6.2831855f * p) + 0.5f);
        t += 0.001f;
    }
}
BENCHMARK(BM_Baseline_Sine);
