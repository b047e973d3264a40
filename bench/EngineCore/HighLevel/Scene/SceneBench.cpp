// Scene object look-ups and walks over 10,000 objects, each beside its named baseline:
// - GetObjectWithID at random identifiers against std::lower_bound over a sorted vector of the same
//   identifiers (target: at most 2x);
// - walking one kind's fast list, which holds 100 of the objects, against a walk of the whole
//   identifier table with the same type filter (target: at most 1/20 of its time).
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kObjects = 10000;

struct BigScene
{
    Scene *pScene = nullptr;
    std::vector<uint32_t> aIDs;                                     // sorted, as the scene holds them
    std::vector<uint32_t> aQueries;

    BigScene( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        // One sensor in a hundred; the rest are lights and dummies.
        for (uint32_t i = 0; i < kObjects; ++i)
            pScene->CreateObject(i % 100 == 50 ? uint32_t(Object::kTypeSensor) : (i % 2 ? uint32_t(Object::kTypeLight) : 0u));
        for (uint32_t i = 0; i < pScene->GetObjectCount(); ++i) aIDs.push_back(pScene->GetObjectAt(i)->GetID());
        std::mt19937 oRandom(7);
        for (uint32_t i = 0; i < 4096; ++i) aQueries.push_back(aIDs[oRandom() % aIDs.size()]);
    }
    ~BigScene( )
    {
        pScene->Release();
        Kernel::GetInstance()->Shutdown();
    }
};

} // namespace

static void BM_Scene_GetObjectWithID( benchmark::State &oState )
{
    BigScene o;
    for (auto _ : oState)
        for (uint32_t id : o.aQueries) benchmark::DoNotOptimize(o.pScene->GetObjectWithID(id));
    oState.SetItemsProcessed(int64_t(oState.iterations()) * int64_t(o.aQueries.size()));
}
BENCHMARK(BM_Scene_GetObjectWithID)->Unit(benchmark::kMicrosecond);

static void BM_Scene_Baseline_LowerBound( benchmark::State &oState )
{
    BigScene o;
    std::vector<Object *> aValues;
    for (uint32_t i = 0; i < o.pScene->GetObjectCount(); ++i) aValues.push_back(o.pScene->GetObjectAt(i));
    for (auto _ : oState)
        for (uint32_t id : o.aQueries)
        {
            auto it = std::lower_bound(o.aIDs.begin(), o.aIDs.end(), id);
            benchmark::DoNotOptimize(it != o.aIDs.end() && *it == id ? aValues[size_t(it - o.aIDs.begin())] : nullptr);
        }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * int64_t(o.aQueries.size()));
}
BENCHMARK(BM_Scene_Baseline_LowerBound)->Unit(benchmark::kMicrosecond);

static void BM_Scene_WalkFastList( benchmark::State &oState )
{
    BigScene o;
    SceneObjectIterator it(o.pScene);
    for (auto _ : oState)
    {
        uint32_t n = 0;
        for (Object *p = it.GetFirstObject(Object::kTypeSensor); p; p = it.GetNextObject()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Scene_WalkFastList)->Unit(benchmark::kMicrosecond);

static void BM_Scene_Baseline_WalkWholeTable( benchmark::State &oState )
{
    BigScene o;
    for (auto _ : oState)
    {
        uint32_t n = 0;
        for (uint32_t i = 0, c = o.pScene->GetObjectCount(); i < c; ++i)
            if (o.pScene->GetObjectAt(i)->GetType() & Object::kTypeSensor) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Scene_Baseline_WalkWholeTable)->Unit(benchmark::kMicrosecond);
