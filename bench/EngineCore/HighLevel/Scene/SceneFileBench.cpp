// Loading a scene file beside its named baseline:
// - Scene::Load of a saved scene of N objects (a fifth groups, each holding four dummies, the rest
//   dummies), sectors included, against creating the same objects through ObjectFactory and
//   Scene::AddObject directly (target: 1.5x at 10,000 objects; 100,000 objects at most 11x the
//   10,000 case, linear). The scene's destruction is outside the timed part of both.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;

namespace {

struct Folder
{
    std::string sRoot;
    Folder( )
    {
        char a[] = "/tmp/velmo-scenebench-XXXXXX";
        if (mkdtemp(a)) sRoot = a;
    }
    ~Folder( )
    {
        std::error_code e;
        if (!sRoot.empty()) std::filesystem::remove_all(sRoot, e);
    }
};

Vector3 Place( uint32_t i )
{
    return Vector3(float(i % 100) * 4.0f, float((i / 100) % 10), float(i / 1000) * 4.0f);
}

// The objects of the case: groups of four dummies first, then single dummies
void Fill( Scene *pScene, uint32_t n )
{
    ObjectFactory *f = Kernel::GetInstance()->GetObjectFactory();
    const uint32_t iGroups = n / 5;
    uint32_t iPlaced = 0;
    for (uint32_t g = 0; g < iGroups; ++g)
    {
        Object *pGroup = f->CreateObject(Object::kTypeGroup, 0);
        pGroup->GetTransform().SetTranslation(Place(iPlaced++), Transform::kParentSpace);
        for (uint32_t s = 0; s < 4; ++s)
        {
            Object *pSub = f->CreateObject(Object::kTypeDummy, 0);
            pSub->GetTransform().SetTranslation(Vector3(float(s), 0.0f, 0.0f), Transform::kParentSpace);
            pGroup->GetGroupAttributes()->AddSubObject(pSub, false);
            pSub->Release();
        }
        pScene->AddObject(pGroup);
        pGroup->Release();
    }
    for (uint32_t i = iGroups * 5; i < n; ++i)
    {
        Object *p = f->CreateObject(Object::kTypeDummy, 0);
        p->GetTransform().SetTranslation(Place(iPlaced++), Transform::kParentSpace);
        pScene->AddObject(p);
        p->Release();
    }
}

void BM_SceneLoad( benchmark::State &state )
{
    Log::Enable(false);
    Kernel &k = *Kernel::GetInstance();
    k.Init(Kernel::kModeClient);
    Folder oFolder;
    k.SetWorkPath(String(oFolder.sRoot.c_str()));
    const uint32_t n = uint32_t(state.range(0));
    {
        Scene *p = k.GetSceneFactory()->CreatePersistantScene(String("Bench"));
        Fill(p, n);
        p->GetSectorManager()->Sectorize();
        p->Save();
        p->Release();
    }
    for (auto _ : state)
    {
        Scene *p = k.GetSceneFactory()->CreatePersistantScene(String("Bench"));
        if (!p->Load() || p->GetObjectCount() != n) state.SkipWithError("the scene did not load");
        state.PauseTiming();
        p->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    k.Shutdown();
}

void BM_Baseline_CreateAndAddObjects( benchmark::State &state )
{
    Log::Enable(false);
    Kernel &k = *Kernel::GetInstance();
    k.Init(Kernel::kModeClient);
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state)
    {
        Scene *p = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        Fill(p, n);
        state.PauseTiming();
        p->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    k.Shutdown();
}

} // namespace

BENCHMARK(BM_SceneLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_CreateAndAddObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
