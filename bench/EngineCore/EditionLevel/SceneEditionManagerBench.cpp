// Selecting 10,000 shape objects of two curves each (40,000 items: object, shape, two curves), then clearing
// the object selection with its attribute lists, against appending the same items to std::vectors
// guarded by std::unordered_sets (the baseline). A list without its index would make the select-all
// quadratic.
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

using namespace Corvane::EngineCore;
using Item = SceneEditionManager::SelectionItem;

namespace {

constexpr uint32_t kObjects = 10000;

struct EditedScene
{
    Scene  *pScene = nullptr;
    std::vector<uint32_t> aIDs;
    EditedScene( )
    {
        Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("Bench"));
        for (uint32_t i = 0; i < kObjects; ++i)
        {
            Object *p = pScene->CreateObject(Object::kTypeShape);
            p->GetShapeAttributes()->AddCurve();
            p->GetShapeAttributes()->AddCurve();
            aIDs.push_back(p->GetID());
        }
    }
};

EditedScene &Edited( ) { static EditedScene o; return o; }

struct ItemHash
{
    size_t operator()( const Item &o ) const
    {
        uint64_t h = (uint64_t(uint32_t(o.iType)) << 32) ^ o.iKey;
        h = h * 0x9E3779B97F4A7C15ull ^ ((uint64_t(o.iSubKey1) << 32) | o.iSubKey2);
        return size_t(h * 0xBF58476D1CE4E5B9ull >> 17);
    }
};

} // namespace

static void BM_SceneEditionManager_SelectAllThenClear( benchmark::State &oState )
{
    EditedScene &e = Edited();
    SceneEditionManager *m = e.pScene->GetEditionManager();
    for (auto _ : oState)
    {
        for (uint32_t iID : e.aIDs) m->SelectItem(Item(0, iID, 0, 0), true);
        if (m->GetSelectedItemCount(SceneEditionManager::kItemShape) != 2 * kObjects + kObjects) oState.SkipWithError("not selected");
        m->ClearItemSelection(SceneEditionManager::kItemObject);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects * 4);
}
BENCHMARK(BM_SceneEditionManager_SelectAllThenClear)->Unit(benchmark::kMillisecond);

// Baseline: the same items, each list a vector beside a set that refuses duplicates
static void BM_Baseline_VectorsWithUnorderedSet( benchmark::State &oState )
{
    EditedScene &e = Edited();
    std::vector<Item> aObjects, aShapes;
    std::unordered_set<Item, ItemHash> oObjects, oShapes;
    auto Add = []( std::vector<Item> &a, std::unordered_set<Item, ItemHash> &s, const Item &o ) { if (s.insert(o).second) a.push_back(o); };
    for (auto _ : oState)
    {
        for (uint32_t iID : e.aIDs)
        {
            Add(aObjects, oObjects, Item(0, iID, 0, 0));
            Add(aShapes, oShapes, Item(16, iID, 0, 0));
            Add(aShapes, oShapes, Item(16, iID, 1, 0));
            Add(aShapes, oShapes, Item(16, iID, 1, 1));
        }
        benchmark::DoNotOptimize(aShapes.size());
        aObjects.clear(); aShapes.clear(); oObjects.clear(); oShapes.clear();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects * 4);
}
BENCHMARK(BM_Baseline_VectorsWithUnorderedSet)->Unit(benchmark::kMillisecond);
