// The ocean's two hot paths at N = 128: one wave pass with the normal map against three bare inverse
// transforms (target: at most 2x), and the main thread's vertex step (heights, normals and fresnel
// colours of the grid) against the same per-vertex work written plainly (target: at most 1.5x).
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/IFFTransform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

// The step's work done plainly, on arrays of the same grid: per vertex the height from the periodic
// field faded with the distance to the camera, then per interior vertex the normal from its four
// neighbours, the fresnel term raised to a whole power and the alpha of the colour, stored at the
// stride of an interleaved vertex (position, colour).
static void BM_Baseline_PlainVertexStep_N128( benchmark::State &oState )
{
    const size_t n = kN;
    struct Vertex { float x, y, z; uint32_t iColor; };
    std::vector<Vertex> V(n * n);
    std::vector<float> H(n * n), D(n * n);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
        {
            V[r * n + c] = { float(c) - 64.0f, 0.0f, float(r) - 64.0f, 0 };
            H[r * n + c] = float((r * 7 + c * 13) % 17) / 17.0f;
        }
    const size_t i0 = 5, j0 = 7;
    const float fAmplitude = 1.0f, fFadeScale = 1.0f / 96.0f, fInvFull = 1.0f / 200.0f, fBias = 0.1f;
    const float P[3] = { 3.0f, 10.0f, 5.0f }, Zc[3] = { 0.0f, -0.6f, 0.8f };
    for (auto _ : oState)
    {
        for (size_t r = 0; r < n; ++r)
            for (size_t c = 0; c < n; ++c)
            {
                Vertex &v = V[r * n + c];
                const float dx = P[0] - v.x, dz = P[2] - v.z;
                const float d = std::sqrt(dx * dx + P[1] * P[1] + dz * dz);
                D[r * n + c] = d;
                v.y = fAmplitude * std::max(0.0f, 1.0f - fFadeScale * d) * (H[((r + i0) % n) * n + (c + j0) % n] - 0.5f);
            }
        for (size_t r = 1; r + 1 < n; ++r)
            for (size_t c = 1; c + 1 < n; ++c)
            {
                const Vertex &l = V[r * n + c - 1], &R = V[r * n + c + 1], &u = V[(r - 1) * n + c], &w = V[(r + 1) * n + c];
                const float ax = R.x - l.x, ay = R.y - l.y, az = R.z - l.z;
                const float bx = w.x - u.x, by = w.y - u.y, bz = w.z - u.z;
                const float fLength = std::sqrt(ax * ax + ay * ay + az * az) * std::sqrt(bx * bx + by * by + bz * bz);
                const float s = fLength > 0.0f ? 1.0f / fLength : 0.0f;
                const float nx = (ay * bz - az * by) * s, ny = (az * bx - ax * bz) * s, nz = (ax * by - ay * bx) * s;
                const float t = 1.0f - (nx * Zc[0] + ny * Zc[1] + nz * Zc[2]);
                const float t2 = t * t, t5 = t2 * t2 * t;
                const float a = std::min(std::clamp(t5 + fBias, 0.0f, 1.0f) + std::clamp(D[r * n + c] * fInvFull, 0.0f, 1.0f), 1.0f);
                V[r * n + c].iColor = 0x00302010u | (uint32_t(a * 255.0f) << 24);
            }
        benchmark::DoNotOptimize(V.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_PlainVertexStep_N128)->Unit(benchmark::kMicrosecond);
