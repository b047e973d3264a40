// The helper passes of the editing overlay over 1,000 point lights and 1,000 groups (Draw of a scene
// whose display filter shows only those two kinds) on the null device with no journal attached,
// beside its baseline: a loop over the same objects with the same visibility tests that issues the
// same device calls and material changes directly. Target <= 1.3x.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "support/RendererEditionBenchSetup.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times the overlay's Draw and a handwritten equivalent over the same kind of scene, so that the
// difference is what the manager adds to the device calls. Both benchmarks build a Setup before
// the timed loop: a camera whose frustum goes to the renderer, then the lights and groups in two
// lists, then a count of those in view. The manager finds the objects through the scene, while the
// baseline walks the two lists and borrows its meshes and materials from the same manager.
constexpr int kObjects = 1000;                                      // of each kind

struct Setup : RendererEditionBenchSetup
{
    Setup( )
    {
        NewScene(0x00000004u | 0x00000008u);
        pCamera = Add(Object::kTypeCamera, Vector3(0.0f, 0.0f, 0.0f));
        s->SetActiveCamera(pCamera);
        // The matrices are computed before the frustum is read, since the renderer is handed that
        // frustum once and the in-view count below depends on it.
        pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        pRenderer->SetFrustum(pCamera->GetCameraAttributes()->GetFrustum());
        for (int i = 0; i < kObjects; ++i)
        {
            // A block of 10 x 10 x 10 places: x and y run from -5 to 4, z from -20 down to -29.
            // For i = 347 this gives (2, -1, -23), and the group of the same index sits half a
            // unit right and up.
            const Vector3 v(float(i % 10) - 5.0f, float((i / 10) % 10) - 5.0f, -20.0f - float(i / 100));
            Object *l = Add(Object::kTypeLight, v);
            l->GetLightAttributes()->SetType(1);
            aLights.push_back(l);
            aGroups.push_back(Add(Object::kTypeGroup, v + Vector3(0.5f, 0.5f, 0.0f)));
        }
        for (const std::vector<Object *> *a : { &aLights, &aGroups })
            for (Object *o : *a) iInView += pRenderer->IsInFrustum(o) ? 1 : 0;
    }
    // Creates an object, hands it to the scene and returns a pointer without ownership. The
    // creation reference is released here, so the result is usable only as long as the scene keeps
    // the object.
    Object *Add( uint32_t iType, const Vector3 &v )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        s->AddObject(p);
        p->Release();
        p->SetVisible(true);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->GetTransform().Update();
        // The volumes are rebuilt after the transform update, so that they describe the final
        // position and not the one the object was created with.
        p->InvalidateBoundingVolumes(true);
        p->UpdateBoundingVolumes();
        return p;
    }
    Object *pCamera = nullptr;
    std::vector<Object *> aLights, aGroups;
    int iInView = 0;                                                // every object, or the figures mean nothing
};

} // namespace

static void BM_EditionHelpers_LightsAndGroups1000( benchmark::State &oState )
{
    Setup s;
    // Both lists must be fully in view (2,000 objects); otherwise culling would shrink the work
    // and the time per item would be wrong. An error set before the loop keeps its body from
    // running.
    if (s.iInView != 2 * kObjects) oState.SkipWithError("objects outside the view");
    for (auto _ : oState) s.m->Draw(s.s, s.pCamera);
    oState.SetItemsProcessed(oState.iterations() * 2 * kObjects);
}
BENCHMARK(BM_EditionHelpers_LightsAndGroups1000)->Unit(benchmark::kMillisecond);

static void BM_EditionHelpers_Baseline_DirectCalls1000( benchmark::State &oState )
{
    Setup s;
    if (s.iInView != 2 * kObjects) oState.SkipWithError("objects outside the view");
    GFXDevice *d = s.k.pGFXDevice;
    const GFXMeshSubset *pCircle = s.m->GetCircleMesh()->GetSubsetAt(0), *pSphere = s.m->GetSphereMesh()->GetSubsetAt(0);
    // One circle mesh is drawn three times per object: a quarter turn about -Y, a quarter turn
    // about X, and unturned. The neutral rotation also serves the sphere.
    Quaternion aRotations[3];
    aRotations[0].SetAxisAngle(Vector3(0.0f, -1.0f, 0.0f), 1.57079632679489661923f);
    aRotations[1].SetAxisAngle(Vector3(1.0f, 0.0f, 0.0f), 1.57079632679489661923f);
    aRotations[2].SetNeutral();
    auto Subset = [&]( const GFXMeshSubset *u, const Vector3 &p, const Quaternion &q, float r )
    {
        Matrix44 mModel;
        mModel.CreateTransfo(p, q);
        mModel.Scale(Vector3(r, r, r));
        d->SetModelMatrix(&mModel, nullptr);
        d->SetPrimitiveType(GFXDevice::PrimitiveType(u->GetPrimitiveType()));
        d->SetVertexSource(u->GetVB());
        d->SetIndexSource(u->GetIB());
        d->SetColorSource(nullptr);
        d->Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f);
    };
    // Sets the buffer access and clears the skin matrices once per kind, then issues four draws
    // per object, three circles and a sphere. With 1,000 objects in each list that makes 8,000
    // draws per iteration.
    auto Kind = [&]( const std::vector<Object *> &a, GFXMaterial *pMaterial, bool bLight )
    {
        d->SetColorBufferAcces(true, true, true, true);
        d->SetDepthBufferAcces(true, false);
        d->RemoveAllSkinMatrices();
        for (Object *o : a)
        {
            // Neither list holds the camera and the check above has found all objects in view, so
            // these tests are here for their cost, not to filter.
            if (!o->IsVisible() || o == s.s->GetActiveCamera() || !s.pRenderer->IsInFrustum(o)) continue;
            d->RemoveAllLights();
            pMaterial->SetOpacity(0.5f);
            d->SetMaterial(pMaterial);
            const Vector3 p = o->GetTransform().GetTranslation(Transform::kGlobalSpace);
            // Setup gives the lights a type but no range, so their circles use the range a new
            // light starts with; groups have a fixed radius.
            const float r = bLight ? o->GetLightAttributes()->GetRange() : 0.1f;
            for (const Quaternion &q : aRotations) Subset(pCircle, p, q, r);
            // A group's sphere is fainter than its circles, while a light's sphere keeps the 0.5
            // set before the circles.
            if (!bLight) pMaterial->SetOpacity(0.25f);
            Subset(pSphere, p, aRotations[2], bLight ? 0.2f : 0.1f);
            // The material belongs to the manager and is shared by the whole list, so its opacity
            // is put back after each object.
            pMaterial->SetOpacity(1.0f);
        }
    };
    for (auto _ : oState)
    {
        Kind(s.aLights, s.m->GetMaterial(7), true);
        Kind(s.aGroups, s.m->GetMaterial(3), false);
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(oState.iterations() * 2 * kObjects);
}
BENCHMARK(BM_EditionHelpers_Baseline_DirectCalls1000)->Unit(benchmark::kMillisecond);
