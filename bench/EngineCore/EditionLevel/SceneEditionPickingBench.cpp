// Picking and selection bounds over 10,000 shapes on a 100 x 100 grid (spacing 3, one triangle
// each): ComputePickedObject with a ray crossing 20 bounding spheres against the scene's ray search
// alone, and ComputeSelectionBoundingBox over every object selected (each shape selected gives two
// items, the object and its shape attribute) against extending a Box by the boxes of the same
// 20,000 items kept plainly: a vector of (type, object) in the selection's order, each item's object
// tested for the attribute it names (target: at most 2x).
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"

#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

struct PickScene
{
    Scene  *pScene = nullptr;
    MeshFixtures::MeshPtr pMesh;
    std::vector<Object *> aObjects;
    const Ray3 oRay { Vector3(-2.0f, 0.0f, 0.5f), Vector3(58.0f, 0.0f, -0.5f) };     // along the first row: 20 spheres
    PickScene( )
    {
        Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("Bench"));
        pMesh = MeshFixtures::NewMesh();
        const std::vector<uint32_t> a = { 0, 1, 2 };
        MeshFixtures::Fill(*pMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, -1, 0 }, { 1, -1, 0 }, { 0, 1, 0 } }, &a);
        pMesh->ComputeBoundingVolumes();
        for (uint32_t i = 0; i < 100; ++i)
            for (uint32_t j = 0; j < 100; ++j)
            {
                Object *p = pScene->CreateObject(Object::kTypeShape);
                p->GetShapeAttributes()->CreateMeshInstance(pMesh.get());
                p->GetTransform().SetTranslation(Vector3(3.0f * float(i), 0.0f, 3.0f * float(j)), Transform::kGlobalSpace);
                p->SetVisible(true);
                p->Update(true);
                aObjects.push_back(p);
            }
    }
};

PickScene &Picking( ) { static PickScene o; return o; }

} // namespace

static void BM_SceneEditionManager_ComputePickedObject( benchmark::State &oState )
{
    PickScene &e = Picking();
    SceneEditionManager *m = e.pScene->GetEditionManager();
    m->SetMouseRay(e.oRay);
    for (auto _ : oState)
    {
        m->ComputePickedObject();
        benchmark::DoNotOptimize(m->GetPickedObject());
    }
}
BENCHMARK(BM_SceneEditionManager_ComputePickedObject);

static void BM_Baseline_SceneSearchCollidingObjects( benchmark::State &oState )
{
    PickScene &e = Picking();
    Array<Object *, 0> a;
    for (auto _ : oState)
    {
        a.RemoveAll(false);
        benchmark::DoNotOptimize(e.pScene->SearchCollidingObjects(0x7FFFFFFFu, e.oRay, a));
    }
    oState.counters["hits"] = double(a.GetCount());
}
BENCHMARK(BM_Baseline_SceneSearchCollidingObjects);

static void BM_SceneEditionManager_ComputeSelectionBoundingBox( benchmark::State &oState )
{
    PickScene &e = Picking();
    SceneEditionManager *m = e.pScene->GetEditionManager();
    if (m->GetSelectedObjectCount() == 0) for (Object *p : e.aObjects) m->SelectObject(p, true);
    Box b;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(m->ComputeSelectionBoundingBox(b));
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_SceneEditionManager_ComputeSelectionBoundingBox);

static void BM_Baseline_BoxOverSelectedItems( benchmark::State &oState )
{
    PickScene &e = Picking();
    // What selecting a shape object lists: the object item, then (in the shape list) the shape item
    struct Item { int32_t iType; const Object *p; };
    std::vector<Item> aItems;
    for (const Object *p : e.aObjects) aItems.push_back(Item { SceneEditionManager::kItemObject, p });
    for (const Object *p : e.aObjects) aItems.push_back(Item { SceneEditionManager::kItemShape, p });
    for (auto _ : oState)
    {
        Box b(Vector3(9999.0f, 9999.0f, 9999.0f), Vector3(-9999.0f, -9999.0f, -9999.0f));
        for (const Item &o : aItems)
        {
            const bool bNamed = o.p != nullptr && (o.iType == SceneEditionManager::kItemObject || (o.p->GetType() & uint32_t(o.iType)) != 0);
            b.AddBox(bNamed ? o.p->GetBoundingBox() : Box(Vector3(0.0f), Vector3(0.0f)));
        }
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_Baseline_BoxOverSelectedItems);
