// shape.evaluateCurve of a 64-point Catmull-Rom curve called through the engine API table as a
// plug-in calls it (inside one AI call), against GFXCurve's own evaluation by arc length plus the
// colour interpolation called directly (target: at most 1.5x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Corvane::EngineCore;

namespace {

// Compares evaluating one curve through the native callback table with doing the same arithmetic
// directly on the GFXCurve. Setting builds the curve once, on the first call of World, and both
// benchmarks then read that same object. Each loop steps through the same sequence of positions,
// so the two times cover equal work.
struct Setting
{
    // Declared before o, which attaches to it, and therefore destroyed after o.
    VelmoTest::NativeCallHarness w;
    VelmoTest::ScriptObjects o;
    Object *p = nullptr;

    Setting( )
    {
        o.Attach(w);
        p = o.Make(0);
        AIScriptAPI_Shape::AddCurve(p, Curve3::kTypeCatmullRom);
        for (int i = 0; i < 64; ++i)
        {
            // The points climb one turn of a helix: i = 16 gives a quarter turn, about (0, 0.25,
            // 1). The last point, i = 63, stops one step short of the full turn.
            const float a = float(i) * 6.2831853f / 64.0f;
            AIScriptAPI_Shape::AddCurvePoint(p, 0, Vector3(std::cos(a), float(i) / 64.0f, std::sin(a)));
        }
        AIScriptAPI_Shape::SetCurveColor(p, 0, true, 0.0f, 0.5f, 1.0f);
        AIScriptAPI_Shape::GetCurveLength(p, 0);                // lengths computed once, outside the loop
    }
    ~Setting( )                                                 { o.Detach(); }
};

Setting &World( )
{
    static Setting s;
    return s;
}

void NativeEvaluateCurve( benchmark::State &s )
{
    Setting &o = World();
    const VLMX::NativeCallback pEvaluate = Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName("shape.evaluateCurve")];
    // The whole timing loop sits inside one AI call, so entering the call and making the handle
    // are not timed per evaluation, and the one handle serves every iteration.
    o.w.Within([&]( )
    {
        VLMX::AIVariable aArgs[3], aOut[VLMX::kMaxResultCount];
        aArgs[0] = o.w.MakeHandle(AIStack::kHandleObject, o.p);
        aArgs[1].SetNumberValue(0.0f);
        int i = 0;
        for (auto _ : s)
        {
            // Positions run from 0 to 996/997, about 0.999, and then start again at 0; the end of
            // the curve, 1, is never asked for.
            aArgs[2].SetNumberValue(float(i++ % 997) / 997.0f);
            benchmark::DoNotOptimize(pEvaluate(3, aArgs, aOut));
            benchmark::DoNotOptimize(aOut[0]);
        }
    });
}

void DirectEvaluateBaseline( benchmark::State &s )
{
    // The curve is fetched once, so the loop times evaluation and not the lookup.
    GFXCurve *c = AIScriptAPI_Shape::GetCurve(World().p, 0);
    int i = 0;
    for (auto _ : s)
    {
        const float t = float(i++ % 997) / 997.0f;
        const Vector3 v = c->Evaluate(t);
        const GFXColor a = c->GetStartColor(), e = c->GetEndColor();
        // Each channel is start + (end - start) * t: from 0.2 to 0.6 at t = 0.5 gives 0.4.
        float f[4] = { a.GetRF() + (e.GetRF() - a.GetRF()) * t, a.GetGF() + (e.GetGF() - a.GetGF()) * t,
                       a.GetBF() + (e.GetBF() - a.GetBF()) * t, a.GetAF() + (e.GetAF() - a.GetAF()) * t };
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(f);
    }
}

} // namespace

BENCHMARK(NativeEvaluateCurve);
BENCHMARK(DirectEvaluateBaseline);
