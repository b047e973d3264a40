// Vegetation anchors of the terrain's frame update, beside its named baseline (target: at most 2x):
// - Terrain::Update on a 4 x 4-chunk terrain with one grass layer of 200,000 anchors, all in view
//   of a camera standing off the terrain's edge and looking over it (chunks cross the frustum, so
//   every anchor gets its sphere test), with the camera still: no anchor list is re-sorted;
// - the baseline: a linear pass over the same 200,000 global anchor points doing one
//   sphere-frustum test each and counting the hits;
// - the re-sort cost: the same update with the camera stepping back and forth by 100 units, so that
//   every chunk's list is sorted again (one sort per chunk and layer) each frame.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kChunks = 4;                                     // per side
constexpr float    kWidth = 64.0f;
constexpr uint32_t kAnchors = 200000;

struct World
{
    std::unique_ptr<Terrain> t;
    Object *pCamera = nullptr;
    Array<Object *, 0> aCameras;
    std::vector<Vector3> aPoints;                                   // global anchor points
    uint32_t iLayer = 0;
    World( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        t = std::make_unique<Terrain>();
        for (uint32_t r = 0; r < kChunks; ++r)
            for (uint32_t c = 0; c < kChunks; ++c)
            {
                uint32_t i = 0;
                t->AddChunk(i);
                t->SetChunkBoundingBoxAt(i, Box(Vector3(kWidth * float(c), 0.0f, kWidth * float(r)), Vector3(kWidth * float(c + 1), 8.0f, kWidth * float(r + 1))));
                t->SetChunkPositionAt(i, Vector3(kWidth * (float(c) + 0.5f), 0.0f, kWidth * (float(r) + 0.5f)));
                t->GetChunkObjectAt(i)->Update(true);
            }
        t->RebuildChunkTree();
        t->AddVegetationLayer(iLayer);
        t->SetVegetationLayerGrassViewDistanceAt(iLayer, 2000.0f);
        t->SetVegetationLayerGrassSizeAt(iLayer, Vector2(0.5f, 1.0f));
        std::mt19937 oRandom(11);
        std::uniform_real_distribution<float> d(-kWidth * 0.5f, kWidth * 0.5f);
        GFXColor oColor;
        oColor.SetR8G8B8A8(0x60A040FF);
        for (uint32_t i = 0; i < t->GetChunkCount(); ++i) t->AddChunkVegetationLayerInfluence(i, iLayer);
        for (uint32_t k = 0; k < kAnchors; ++k)
        {
            const uint32_t i = k % t->GetChunkCount();
            const Vector3 p(d(oRandom), 1.0f, d(oRandom));
            t->AddChunkVegetationAnchor(i, iLayer, p, Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), 0.8f, oColor);
            aPoints.push_back(p + t->GetChunkPositionAt(i));
        }
        pCamera = Object::GetFactory()->CreateObject(Object::kTypeCamera, 0);
        pCamera->GetTransform().Rotate(Vector3(1, 0, 0), -0.35f, Transform::kLocalSpace);
        pCamera->GetCameraAttributes()->SetFov(1.2f);
        Place(0.0f);
        aCameras.Add(pCamera);
    }
    void Place( float fOffset )
    {
        Transform &x = pCamera->GetTransform();
        x.SetTranslation(Vector3(128.0f + fOffset, 120.0f, 420.0f), Transform::kGlobalSpace);
        pCamera->Update(true);
        pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
    }
    ~World( )
    {
        pCamera->Release();
        t.reset();
        Kernel::GetInstance()->Shutdown();
    }
};

World &GetWorld( )
{
    static World w;
    return w;
}

void BM_VegetationUpdate( benchmark::State &st )
{
    World &w = GetWorld();
    w.Place(0.0f);
    w.t->Update(w.aCameras);                                        // first sort
    for (auto _ : st)
    {
        w.t->Update(w.aCameras);
        benchmark::DoNotOptimize(w.t->GetVegetationLayerVisibleAnchors(w.iLayer).GetCount());
    }
    st.counters["visible"] = double(w.t->GetVegetationLayerVisibleAnchors(w.iLayer).GetCount());
}
BENCHMARK(BM_VegetationUpdate)->Unit(benchmark::kMillisecond);

void BM_VegetationBaselineSphereTests( benchmark::State &st )
{
    World &w = GetWorld();
    w.Place(0.0f);
    const Frustum oFrustum = w.pCamera->GetCameraAttributes()->GetFrustum();
    const float R = 2.0f * Vector2(0.5f, 1.0f).Length();
    for (auto _ : st)
    {
        uint32_t n = 0;
        for (const Vector3 &p : w.aPoints) n += oFrustum.IsInside(p, R) ? 1u : 0u;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_VegetationBaselineSphereTests)->Unit(benchmark::kMillisecond);

void BM_VegetationUpdateWithResort( benchmark::State &st )
{
    World &w = GetWorld();
    float fOffset = 0.0f;
    for (auto _ : st)
    {
        st.PauseTiming();
        fOffset = fOffset == 0.0f ? 100.0f : 0.0f;               // past the chunks' squared diagonal
        w.Place(fOffset);
        st.ResumeTiming();
        w.t->Update(w.aCameras);
        benchmark::DoNotOptimize(w.t->GetVegetationLayerVisibleAnchors(w.iLayer).GetCount());
    }
}
BENCHMARK(BM_VegetationUpdateWithResort)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
