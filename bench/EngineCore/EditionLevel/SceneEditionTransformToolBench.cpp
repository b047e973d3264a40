// The drop onto the ground of the transform tool over 10,000 flat shapes on a 100 x 100 grid
// (spacing 3), five of them stacked under the pivot so that the down ray crosses five boxes:
// ComputeGravityVector against a loop of ray and box tests over the same objects.
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"

#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

struct DropScene
{
    Scene  *pScene = nullptr;
    SceneEditionManager *m = nullptr;
    MeshFixtures::MeshPtr pMesh;
    std::vector<Object *> aObjects;
    const Ray3 oDrag { Vector3(0.0f, 20.0f, 10.0f), Vector3(0.0f, 20.0f, -10.0f) };
    const Ray3 oDown { Vector3(0.0f, 250.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 300.0f };   // the drop's own ray
    DropScene( )
    {
        Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("Bench"));
        m = pScene->GetEditionManager();
        pMesh = MeshFixtures::NewMesh();
        const std::vector<uint32_t> a = { 0, 1, 2, 2, 1, 3 };
        MeshFixtures::Fill(*pMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, -1 }, { -1, 0, 1 }, { 1, 0, -1 }, { 1, 0, 1 } }, &a);
        pMesh->ComputeBoundingVolumes();
        for (uint32_t i = 0; i < 10000; ++i)
        {
            // The first five stacked at the origin, 2 apart downwards; the rest on the grid
            const Vector3 v = i < 5 ? Vector3(0.0f, -2.0f * float(i), 0.0f) : Vector3(3.0f * float(i % 100), 0.0f, 3.0f * float(i / 100));
            Object *p = pScene->CreateObject(Object::kTypeShape);
            p->GetShapeAttributes()->CreateMeshInstance(pMesh.get());
            p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
            p->SetVisible(true);
            p->Update(true);
            aObjects.push_back(p);
        }
        // The pivot above the stack, its X axis under the mouse in translate mode
        Object *pPivot = pScene->CreateObject(Object::kTypeDummy);
        pPivot->GetTransform().SetTranslation(Vector3(0.0f, 20.0f, 0.0f), Transform::kGlobalSpace);
        pPivot->Update(true);
        m->SelectObject(pPivot, true);
        m->SetToolMode(SceneEditionManager::ToolMode(1));
        m->SetMouseRay(Ray3(Vector3(0.6f, 20.05f, 8.0f), Vector3(0.6f, 20.05f, -8.0f)));
        m->ComputeToolAxisOnMouseRay();
        if (m->GetToolSelectedAxis() != 1 || m->ComputeGravityVector(oDrag, oDrag).y != -20.0f)
        {
            std::fprintf(stderr, "drop scene not as planned\n");
            std::abort();
        }
    }
};

DropScene &Drop( ) { static DropScene o; return o; }

} // namespace

static void BM_SceneEditionManager_ComputeGravityVector( benchmark::State &oState )
{
    DropScene &e = Drop();
    for (auto _ : oState) benchmark::DoNotOptimize(e.m->ComputeGravityVector(e.oDrag, e.oDrag));
}
BENCHMARK(BM_SceneEditionManager_ComputeGravityVector);

// Baseline: the down ray against every object's box
static void BM_Baseline_RayBoxLoop( benchmark::State &oState )
{
    DropScene &e = Drop();
    uint32_t n = 0;
    for (auto _ : oState)
    {
        n = 0;
        float d = 0.0f;
        for (const Object *p : e.aObjects) n += e.oDown.Intersect(p->GetBoundingBox(), d) ? 1u : 0u;
        benchmark::DoNotOptimize(n);
    }
    oState.counters["hits"] = double(n);
}
BENCHMARK(BM_Baseline_RayBoxLoop);
