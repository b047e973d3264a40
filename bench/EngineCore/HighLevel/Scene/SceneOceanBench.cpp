// The ocean's two hot paths at N = 128: one wave pass with the normal map against three bare inverse
// transforms (target: at most 2x), and the main thread's vertex step against a plain loop that writes
// N x N heights with the same periodic indexing (target: at most 3x).
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/IFFTransform.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct SceneTestAccess
{
    static bool Waves( Scene &s, uint16_t N, bool bNormalMap )
    {
        s.iOceanGridSize = N;
        s.fOceanWavesTiling = 4.0f;
        return s.CreateOceanWaves(bNormalMap);
    }
};
}} // namespace Corvane::EngineCore

namespace {
constexpr uint16_t kN = 128;

struct OceanScene
{
    OceanScene( )
    {
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        p = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    }
    ~OceanScene( )
    {
        p->Release();
        Kernel::GetInstance()->Shutdown();
    }
    Scene *p = nullptr;
};
} // namespace

static void BM_OceanPass_N128( benchmark::State &oState )
{
    OceanScene o;
    SceneTestAccess::Waves(*o.p, kN, true);
    for (auto _ : oState)
    {
        o.p->UpdateOceanPrimaryData(Vector3(0.0f));
        benchmark::DoNotOptimize(o.p->GetOceanNormalMapPixels());
    }
}
BENCHMARK(BM_OceanPass_N128)->Unit(benchmark::kMicrosecond);

static void BM_Baseline_ThreeInverseTransforms_N128( benchmark::State &oState )
{
    std::vector<Vector2> a(size_t(kN) * kN, Vector2(0.25f, -0.5f));
    IFFTransform t[3];
    for (IFFTransform &x : t) { x.Initialize(kN); x.SetSource(a.data()); }
    for (auto _ : oState)
        for (IFFTransform &x : t) { x.Execute(); benchmark::DoNotOptimize(x.GetData()); }
}
BENCHMARK(BM_Baseline_ThreeInverseTransforms_N128)->Unit(benchmark::kMicrosecond);

static void BM_OceanVertexStep_N128( benchmark::State &oState )
{
    OceanScene o;
    o.p->CreateOcean(kN, 1.0f, 4.0f);
    Object *c = o.p->CreateObject(Object::kTypeCamera);
    o.p->SetActiveCamera(c);
    o.p->SetOceanWavesWindSpeed(1.0f);
    for (auto _ : oState)
    {
        o.p->UpdateOcean(0.0f);
        oState.PauseTiming();                                       // the queued pass runs outside the timing
        Kernel::GetInstance()->GetSceneOceanUpdater()->Flush();
        oState.ResumeTiming();
    }
}
BENCHMARK(BM_OceanVertexStep_N128)->Unit(benchmark::kMicrosecond);

static void BM_Baseline_PeriodicHeights_N128( benchmark::State &oState )
{
    std::vector<float> H(size_t(kN) * kN, 0.25f), out(size_t(kN) * kN);
    const int32_t i0 = 5, j0 = 7;
    for (auto _ : oState)
    {
        for (int32_t r = 0; r < kN; ++r)
            for (int32_t c = 0; c < kN; ++c)
                out[size_t(r) * kN + c] = 2.0f * (H[size_t((r + i0) % kN) * kN + (c + j0) % kN] - 0.5f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Baseline_PeriodicHeights_N128)->Unit(benchmark::kMicrosecond);
