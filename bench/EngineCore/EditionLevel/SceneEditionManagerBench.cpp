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

// Measures two selection paths of the edition manager, by item and by rectangle, each beside a
// loop with standard containers or bare geometry. The scenes are function-local statics, built on
// first use and shared by a benchmark and its baseline, so building them stays out of the timed
// loops. Each manager benchmark ends its iteration by clearing the object selection, because the
// next one has to start from an empty list to do the same work.
constexpr uint32_t kObjects = 10000;

// Holds the shapes to select and their IDs. Selection works by ID, so the loops need no object
// pointers.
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

// Hash for the baseline's sets. It covers all four fields, because the items of one shape differ
// only in their sub-keys; a collision costs time, not correctness, as the set still compares the
// items.
struct ItemHash
{
    size_t operator()( const Item &o ) const
    {
        // Type and key share one 64-bit word, type in the upper half. Multiplication binds tighter
        // than ^ and >>, so the word is mixed before the sub-keys are folded in.
        uint64_t h = (uint64_t(uint32_t(o.iType)) << 32) ^ o.iKey;
        h = h * 0x9E3779B97F4A7C15ull ^ ((uint64_t(o.iSubKey1) << 32) | o.iSubKey2);
        // The low bits of a product depend only on equally low input bits, so the 17 weakest are
        // dropped and better mixed ones take their place.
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
        // Selecting the object alone is enough: the manager adds its shape and curves to the shape
        // list, which the next check confirms.
        for (uint32_t iID : e.aIDs) m->SelectItem(Item(0, iID, 0, 0), true);
        // Two curves and one shape per object, so 30,000 items are expected. The check comes
        // before the clear and costs one call per iteration.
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
    // The set decides and the vector records: an item is appended only if its insertion was new,
    // so the vector keeps selection order without duplicates.
    auto Add = []( std::vector<Item> &a, std::unordered_set<Item, ItemHash> &s, const Item &o ) { if (s.insert(o).second) a.push_back(o); };
    for (auto _ : oState)
    {
        for (uint32_t iID : e.aIDs)
        {
            Add(aObjects, oObjects, Item(0, iID, 0, 0));
            // The three shape items are spelled out, as the baseline has no scene to ask: the
            // shape itself, then curves 0 and 1, told apart by the last key.
            Add(aShapes, oShapes, Item(16, iID, 0, 0));
            Add(aShapes, oShapes, Item(16, iID, 1, 0));
            Add(aShapes, oShapes, Item(16, iID, 1, 1));
        }
        benchmark::DoNotOptimize(aShapes.size());
        // Clearing is timed too, matching the manager's clear. The vectors keep their capacity, so
        // they grow only in the first iteration, while the set nodes are allocated anew.
        aObjects.clear(); aShapes.clear(); oObjects.clear(); oShapes.clear();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects * 4);
}
BENCHMARK(BM_Baseline_VectorsWithUnorderedSet)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------------------------------
// Rectangle selection of 10,000 objects spread in front of the camera (about 1,600 of them inside),
// against testing the same box centres with the frustum and the projection alone (the baseline).

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Frustum.h"

namespace {

// Uses a scene of its own, so the 10,000 shapes of the other fixture are not candidates for the
// rectangle.
struct RectangleScene
{
    Scene  *pScene = nullptr;
    Object *pCamera = nullptr;
    std::vector<Object *> aObjects;
    RectangleScene( )
    {
        Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("BenchRectangle"));
        pCamera = pScene->CreateObject(Object::kTypeCamera);
        pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        pScene->SetActiveCamera(pCamera);
        for (uint32_t i = 0; i < kObjects; ++i)
        {
            Object *p = pScene->CreateObject(Object::kTypeDummy);
            p->SetVisible(true);
            // A 100 x 100 grid from -4 to 3.92 in x and y, at seven depths from -10 to -16. Object
            // 1234 is at (-1.28, -3.04, -12).
            const float x = float(i % 100) * 0.08f - 4.0f, y = float(i / 100) * 0.08f - 4.0f;
            p->GetTransform().SetTranslation(Vector3(x, y, -10.0f - float(i % 7)), Transform::kGlobalSpace);
            // The boxes are refreshed after the move, because the baseline reads their centres.
            p->InvalidateBoundingVolumes(false);
            p->UpdateBoundingVolumes();
            aObjects.push_back(p);
        }
        SceneEditionManager *m = pScene->GetEditionManager();
        m->SetGroupMode(SceneEditionManager::GroupMode(1));
        m->SetSelectionFilter(SceneEditionManager::kFilterObjects);
        // The corners are set once and reused by all iterations. They are in projected
        // coordinates, the same -0.3 to 0.3 the baseline compares with, so both places must change
        // together.
        m->SetRectangleSelectionStart(Vector2(-0.3f, -0.3f));
        m->SetRectangleSelectionEnd(Vector2(0.3f, 0.3f));
    }
};

RectangleScene &Rectangle( ) { static RectangleScene o; return o; }

} // namespace

static void BM_SceneEditionManager_SelectObjectInRectangle( benchmark::State &oState )
{
    RectangleScene &r = Rectangle();
    SceneEditionManager *m = r.pScene->GetEditionManager();
    uint32_t n = 0;
    for (auto _ : oState)
    {
        m->SelectObjectInRectangle(true);
        // The count is read before the clear, which would reset it. It is reported so that it can
        // be compared with the baseline's counter.
        n = m->GetSelectedObjectCount();
        m->ClearItemSelection(SceneEditionManager::kItemObject);   // each pass selects from nothing
    }
    oState.counters["selected"] = double(n);
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects);
}
BENCHMARK(BM_SceneEditionManager_SelectObjectInRectangle)->Unit(benchmark::kMillisecond);

// Baseline: frustum and projection of each box centre, the hits counted
static void BM_Baseline_FrustumAndProjectionLoop( benchmark::State &oState )
{
    RectangleScene &r = Rectangle();
    const ObjectCameraAttributes *c = r.pCamera->GetCameraAttributes();
    for (auto _ : oState)
    {
        uint32_t n = 0;
        for (const Object *p : r.aObjects)
        {
            const Vector3 v = p->GetBoundingBox().GetCenter();
            // With a radius of 0 this tests the centre as a point, and centres outside the frustum
            // skip the projection.
            if (!c->GetFrustum().IsInside(v, 0.0f)) continue;
            Vector3 q;
            c->ProjectPoint(q, v);
            // The bounds are strict, so a centre exactly on an edge is not counted; depth must lie
            // between 0 and 1. Hits are counted without building a selection list.
            n += (-0.3f < q.x && q.x < 0.3f && -0.3f < q.y && q.y < 0.3f && 0.0f < q.z && q.z < 1.0f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(n);
        oState.counters["selected"] = double(n);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects);
}
BENCHMARK(BM_Baseline_FrustumAndProjectionLoop)->Unit(benchmark::kMillisecond);
