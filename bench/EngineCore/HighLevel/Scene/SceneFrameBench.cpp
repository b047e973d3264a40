// The scene frame's hot paths, each beside its named baseline:
// - RunOneFrame over 10,000 objects with distance activation and no AI against a plain loop making
//   the same distance and activation decisions over an array of the same positions (target: 2x);
// - the sensor pass at 500 and 2,000 sensors, 1% of them overlapping a partner, against all-pairs
//   tests on the same data, which also checks the pairs found (target at 2,000: 1/4 of it);
// - ForceUpdateAllObjectsSectors for 10,000 objects on a depth-10 tree against a scan of every
//   sector box per object (target: 1/10 of it).
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct SceneTestAccess
{
    static void UpdateSensors( Scene &s )                           { s.UpdateSensors(); }
    static uint32_t PairCount( const Scene &s )                     { return s.aSensorPairs.GetCount(); }
};
}} // namespace Corvane::EngineCore

namespace {

constexpr uint32_t kObjects = 10000;

struct World
{
    Kernel &k = *Kernel::GetInstance();
    Scene *pScene = nullptr;
    Game *pGame = nullptr;
    std::vector<Object *> aObjects;

    World( )
    {
        Log::Enable(false);
        k.Init(Kernel::kModeClient);
        pScene = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
    }
    ~World( )
    {
        pScene->Release();
        k.Shutdown();
    }
    Object *Add( uint32_t iType, const Vector3 &v )
    {
        Object *p = pScene->CreateObject(iType);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->Update(true);
        aObjects.push_back(p);
        return p;
    }
    void StartGame( )
    {
        pGame = k.pGameFactory->CreateEmptyGame();
        k.pCurrentGame = pGame;                                     // the kernel takes the reference
    }
};

Vector3 RandomPoint( std::mt19937 &r, float fExtent )
{
    std::uniform_real_distribution<float> d(-fExtent, fExtent);
    return Vector3(d(r), d(r), d(r));
}

// Camera at the origin; objects within 400 of it, activated under 100 and kept up to 120
struct ActivationWorld : World
{
    Object *pCamera = nullptr;
    ActivationWorld( )
    {
        pCamera = Add(Object::kTypeCamera, Vector3(0.0f));
        pScene->SetActiveCamera(pCamera);
        std::mt19937 r(3);
        for (uint32_t i = 0; i < kObjects; ++i)
        {
            Object *p = Add(Object::kTypeDummy, RandomPoint(r, 400.0f));
            p->SetDistanceAutoActivation(true);
            p->SetDistanceAutoActivationThresholdIn(100.0f);
            p->SetDistanceAutoActivationThresholdOut(120.0f);
        }
    }
};

} // namespace

static void BM_SceneFrame_RunOneFrame( benchmark::State &oState )
{
    ActivationWorld w;
    for (auto _ : oState) w.pScene->RunOneFrame(0.016f, 0xFFFFFFFFu);
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects);
}
BENCHMARK(BM_SceneFrame_RunOneFrame)->Unit(benchmark::kMicrosecond);

static void BM_SceneFrame_Baseline_ActivationLoop( benchmark::State &oState )
{
    ActivationWorld w;
    struct Entry { Vector3 c; float fIn, fOut; bool bActive; };
    std::vector<Entry> a;
    for (Object *p : w.aObjects)
        if (p != w.pCamera) a.push_back({ p->GetBoundingSphere().GetCenter(), 100.0f, 120.0f, true });
    const Vector3 P(0.0f);
    for (auto _ : oState)
    {
        for (Entry &e : a)
        {
            const float d = e.c.DistTo(P);
            e.bActive = d < (e.bActive ? e.fOut : e.fIn);
        }
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects);
}
BENCHMARK(BM_SceneFrame_Baseline_ActivationLoop)->Unit(benchmark::kMicrosecond);

namespace {

// Sensors of radius 1 on a grid of spacing 10; one in a hundred has a partner 1 away. Half carry an
// AI controller (without instances: no events are sent).
struct SensorWorld : World
{
    std::vector<Vector3> aPoints;
    explicit SensorWorld( uint32_t n )
    {
        StartGame();
        const uint32_t iSide = uint32_t(std::ceil(std::cbrt(double(n)))) + 1;
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint32_t g = i;
            Vector3 v(float(g % iSide) * 10.0f, float((g / iSide) % iSide) * 10.0f, float(g / (iSide * iSide)) * 10.0f);
            if (i % 100 == 1) v = aPoints.back() + Vector3(1.0f, 0.0f, 0.0f);
            aPoints.push_back(v);
            Object *p = Add(Object::kTypeSensor, v);
            uint32_t k = 0;
            p->GetSensorAttributes()->CreateSensor(k);
            if (i % 2 == 0) p->CreateAIController();
            p->Update(true);
        }
        pScene->RunOneFrame(0.016f, 0xFFFFFFFFu);
    }
    uint32_t BruteForcePairs( ) const
    {
        uint32_t n = 0;
        for (size_t i = 0; i < aObjects.size(); ++i)
            for (size_t j = i + 1; j < aObjects.size(); ++j)
            {
                const Object *a = aObjects[i], *b = aObjects[j];
                if (!a->HasAIController() && !b->HasAIController()) continue;
                if (!a->GetBoundingBox().Intersects(b->GetBoundingBox())) continue;
                if (a->GetSensorAttributes()->GetSensorSphereAt(0).Intersect(b->GetSensorAttributes()->GetSensorSphereAt(0))) ++n;
            }
        return n;
    }
};

} // namespace

static void BM_SceneFrame_SensorPass( benchmark::State &oState )
{
    SensorWorld w(uint32_t(oState.range(0)));
    // The brute force is the oracle: both find the same pairs.
    if (SceneTestAccess::PairCount(*w.pScene) != w.BruteForcePairs()) std::abort();
    for (auto _ : oState) SceneTestAccess::UpdateSensors(*w.pScene);
    oState.counters["pairs"] = double(SceneTestAccess::PairCount(*w.pScene));
}
BENCHMARK(BM_SceneFrame_SensorPass)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

static void BM_SceneFrame_Baseline_SensorAllPairs( benchmark::State &oState )
{
    SensorWorld w(uint32_t(oState.range(0)));
    for (auto _ : oState) benchmark::DoNotOptimize(w.BruteForcePairs());
}
BENCHMARK(BM_SceneFrame_Baseline_SensorAllPairs)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

namespace {

// 10,000 small shapes spread over a 2,000-wide square, a depth-10 tree over them
struct SectorWorld : World
{
    SectorWorld( )
    {
        std::mt19937 r(5);
        std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
        for (uint32_t i = 0; i < kObjects; ++i) Add(Object::kTypeShape, Vector3(d(r), d(r) * 0.05f, d(r)));
        SceneSectorManager *m = pScene->GetSectorManager();
        m->SetMaxDepth(10);
        m->SetMinLeafSize(Vector3(1.0f));
        m->Sectorize();
    }
};

} // namespace

static void BM_SceneFrame_ForceUpdateAllObjectsSectors( benchmark::State &oState )
{
    SectorWorld w;
    for (auto _ : oState) w.pScene->ForceUpdateAllObjectsSectors();
    oState.counters["sectors"] = double(w.pScene->GetSectorManager()->GetSectorsCount());
}
BENCHMARK(BM_SceneFrame_ForceUpdateAllObjectsSectors)->Unit(benchmark::kMicrosecond);

static void BM_SceneFrame_Baseline_SectorScan( benchmark::State &oState )
{
    SectorWorld w;
    const SceneSectorManager *m = w.pScene->GetSectorManager();
    for (auto _ : oState)
    {
        uint32_t iSum = 0;
        for (const Object *p : w.aObjects)
        {
            // The deepest sector whose box holds the object's box
            uint32_t iBest = 0xFFFFFFFFu;
            uint16_t iDepth = 0;
            for (uint32_t i = 0; i < m->GetSectorsCount(); ++i)
                if (m->GetSectorAt(i)->oBox.ContainsBox(p->GetBoundingBox(), 1e-6f) && (iBest == 0xFFFFFFFFu || m->GetSectorAt(i)->iDepth > iDepth))
                {
                    iBest = i;
                    iDepth = m->GetSectorAt(i)->iDepth;
                }
            iSum += iBest;
        }
        benchmark::DoNotOptimize(iSum);
    }
}
BENCHMARK(BM_SceneFrame_Baseline_SectorScan)->Unit(benchmark::kMicrosecond);
