// The shadow sources of one pass (caster list, four cascades of light matrices, receiver draws) for
// a sun over 1,000 objects that both cast and receive, beside its baseline: a loop doing the same
// frustum tests alone (each caster's shadow test, each receiver's receiver-frustum and subset tests).
// Target <= 3x.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Capsule.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// Times the shadow manager's preparation of one directional light, with a loop of bare frustum
// tests as baseline. The access types put object bounds, the renderer's frustum and the manager's
// camera state in place directly, so no scene has to be rendered. The fixture lists each object as
// both caster and receiver, adds the light, sets the clip limits and only then writes the camera
// state, which depends on them. One benchmark repeats Prepare; the other calls it once for the
// receiver frustum and light direction and then times its own tests.
struct ObjectTestAccess
{
    static void Bounds( Object *p, const Box &b, const Sphere &s )  { p->oBoundingBox = b; p->oBoundingSphere = s; }
};

class RendererTestAccess
{
public:
    static Frustum &Frustum_( Renderer *r )                         { return r->oFrustum; }
};

struct RendererShadowManagerTestAccess
{
    // Writes the camera and pass state field by field. The caller supplies the receiver bounds,
    // and the camera's matrices must already be computed because its frustum is copied here.
    static void Set( RendererShadowManager &m, Object *c, const Box &oReceivers, GFXTexture *pDepth )
    {
        const ObjectCameraAttributes *a = c->GetCameraAttributes();
        m.pCamera = c;
        m.vCameraPosition = c->GetTransform().GetTranslation(Transform::kGlobalSpace);
        m.vCameraDirection = c->GetTransform().GetDirection(Transform::kGlobalSpace);
        m.oCameraFrustum = m.oClippedCameraFrustum = a->GetFrustum();
        // The clipped range ends at the nearer of the camera's far limit and the near limit plus
        // the clip distance. With this fixture's 1, 400 and 1000 that is min(400, 1001) = 400.
        const float d = std::min(a->GetClipMax(), a->GetClipMin() + m.fClipDistance);
        // Replaces one plane of the copied frustum with a plane d ahead of the camera, facing back
        // towards it; oCameraFrustum keeps the full range.
        m.oClippedCameraFrustum.SetPlane(4, Plane(-m.vCameraDirection, m.vCameraPosition + m.vCameraDirection * d));
        m.oReceiverBounds = oReceivers;
        m.iCascadesInUse = 4;
        m.iMapSizeInUse = 1024;
        // Stored without taking a reference, so Release below must clear the slot before the
        // texture's owner lets go of it.
        m.apShadowDepthMaps[0] = pDepth;
        m.SetupTextureBiasMatrix();
    }
    static bool Prepare( RendererShadowManager &m )                 { return m.PrepareShadowSources(); }
    static const Frustum &Clipped( RendererShadowManager &m )       { return m.oClippedCameraFrustum; }
    // Reads source 0, so it is meaningful only after a Prepare call has filled that source; the
    // same goes for Direction.
    static const Frustum &ReceiverFrustum( RendererShadowManager &m ) { return m.aSources[0].oReceiverFrustum; }
    static const Vector3 &Direction( RendererShadowManager &m )     { return m.aSources[0].vDirection; }
    static uint32_t Draws( RendererShadowManager &m )               { return m.oReceiverDraws.GetCount(); }
    static void Release( RendererShadowManager &m )                 { m.apShadowDepthMaps[0] = nullptr; }
};

}} // namespace Corvane::EngineCore

namespace {

constexpr uint32_t kObjects = 1000;

struct Setup
{
    Setup( )
    {
        Log::Enable(false);
        k.Init(Kernel::kModeClient);
        k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
        pRenderer = Memory::New<Renderer>(k.pGFXDevice);
        m = pRenderer->GetShadowManager();

        c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        c->GetTransform().SetTranslation(Vector3(0, 20, 0), Transform::kGlobalSpace);
        c->GetCameraAttributes()->SetAspect(4.0f / 3.0f);
        c->GetCameraAttributes()->SetClipMin(1.0f);
        c->GetCameraAttributes()->SetClipMax(400.0f);
        // Must follow the aspect and clip settings, since the frustum copied on the next line
        // comes from these matrices.
        c->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        RendererTestAccess::Frustum_(pRenderer) = c->GetCameraAttributes()->GetFrustum();

        GFXMesh::Create(&pMesh);
        // A single subset whose box matches the one given to each object below, so testing an
        // object's box also covers its subset.
        pMesh->CreateSubset()->SetBoundingBox(Box(Vector3(-1.0f), Vector3(1.0f)));
        pMaterial = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        pMaterial->SetDynLightingShadowCaster(true);
        pMaterial->SetDynLightingShadowReceiver(true);
        pDepth = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));

        // A 40 x 25 field of boxes ahead of the camera
        Box oAll(Vector3(1e9f), Vector3(-1e9f));
        // The overall box starts inverted, with its minimum above its maximum, so the first box
        // added sets both corners. After the loop it spans x from -121 to 115 and z from -203 to
        // -9.
        for (uint32_t i = 0; i < kObjects; ++i)
        {
            // Index 41 is column 1 of row 1, which gives x = -114 and z = -18. The last row lies
            // at z = -202, well within the far limit of 400.
            const Vector3 v(float(i % 40) * 6.0f - 120.0f, 0.0f, -10.0f - float(i / 40) * 8.0f);
            Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
            p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
            p->GetShapeAttributes()->CreateMeshInstance(pMesh);
            p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
            const Box b(v - Vector3(1.0f), v + Vector3(1.0f));
            // The radius 1.8 encloses the box, whose corners lie about 1.73 from its centre; a
            // smaller sphere could reject an object that its box would accept.
            ObjectTestAccess::Bounds(p, b, Sphere(v, 1.8f));
            oAll.AddBox(b);
            // The same object goes into both lists, which is why the shared material has the
            // caster and the receiver flag set.
            m->AddShadowCaster(p);
            m->AddShadowReceiver(p);
            aObjects.push_back(p);
        }
        pSun = k.GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
        pSun->GetLightAttributes()->SetType(ObjectLightAttributes::kTypeDirectional);
        pSun->GetTransform().Target(Vector3(0.3f, -1.0f, -0.2f), Vector3(0, 0, 1), 1.0f, Transform::kGlobalSpace);
        m->AddShadowLight(pSun);
        m->SetClipScreenSize(0.001f);
        // Has to come before Set, which reads the clip distance to place the far plane of the
        // clipped frustum.
        m->SetClipDistance(1000.0f);
        RendererShadowManagerTestAccess::Set(*m, c, oAll, pDepth);
    }
    ~Setup( )
    {
        // Clears the borrowed depth map first, then empties the manager, and only after that are
        // the objects, light and texture released.
        RendererShadowManagerTestAccess::Release(*m);
        m->Reset();
        for (Object *p : aObjects) { p->GetShapeAttributes()->DestroyMeshInstance(); p->Release(); }
        pSun->Release();
        c->Release();
        pMaterial->Release();
        pMesh->Release();
        pDepth->Release();
        Memory::Delete(pRenderer);
        k.Shutdown();
        Log::Enable(true);
    }
    Kernel &k = *Kernel::GetInstance();
    Renderer *pRenderer = nullptr;
    RendererShadowManager *m = nullptr;
    Object *c = nullptr;
    Object *pSun = nullptr;
    GFXMesh *pMesh = nullptr;
    GFXMaterial *pMaterial = nullptr;
    GFXTexture *pDepth = nullptr;
    std::vector<Object *> aObjects;
};

} // namespace

static void BM_ShadowSources_Prepare1000( benchmark::State &oState )
{
    Setup s;
    // Only Prepare is timed, and no receiver draw is issued. The caster, receiver and light lists
    // are filled once by the fixture and reused by each iteration.
    for (auto _ : oState) benchmark::DoNotOptimize(RendererShadowManagerTestAccess::Prepare(*s.m));
    // Reads the draw list left by the last call, so an unexpected value reveals that culling has
    // changed.
    oState.counters["draws"] = double(RendererShadowManagerTestAccess::Draws(*s.m));
    oState.SetItemsProcessed(oState.iterations() * kObjects);
}
BENCHMARK(BM_ShadowSources_Prepare1000);

static void BM_ShadowSources_Baseline_FrustumTests1000( benchmark::State &oState )
{
    Setup s;
    RendererShadowManagerTestAccess::Prepare(*s.m);                 // the receiver frustum and direction
    // These are references into the manager and the camera, so the loop tests the very frusta that
    // Prepare used or produced. The direction below is copied.
    const Frustum &oClipped = RendererShadowManagerTestAccess::Clipped(*s.m);
    const Frustum &oReceivers = RendererShadowManagerTestAccess::ReceiverFrustum(*s.m);
    const Frustum &oView = s.c->GetCameraAttributes()->GetFrustum();
    const Vector3 vDirection = RendererShadowManagerTestAccess::Direction(*s.m);
    for (auto _ : oState)
    {
        uint32_t n = 0;
        for (const Object *p : s.aObjects)
        {
            const Sphere &o = p->GetBoundingSphere();
            // A caster counts if its centre is in view or if its sphere, swept 1000 units along
            // the light direction, touches the clipped frustum. The sweep keeps casters that are
            // out of view but may throw a shadow into it, and it is skipped when the centre test
            // already succeeds.
            n += oClipped.IsInside(p->GetBoundingBox().GetCenter(), 0.0f) || oClipped.IntersectFast(Capsule(o.center, o.center + vDirection * 1000.0f, o.radius));
        }
        // Receivers go through the tests from cheap to costly, stopping at the first miss: sphere
        // and box against the receiver frustum, then box against the full camera frustum in place
        // of the subset test.
        for (const Object *p : s.aObjects)
            n += oReceivers.IntersectFast(p->GetBoundingSphere()) && oReceivers.IntersectFast(p->GetBoundingBox()) && oView.IntersectFast(p->GetBoundingBox());
        // An object can add 1 as caster and 1 as receiver, so n is at most 2,000; using it keeps
        // the tests from being optimized away.
        benchmark::DoNotOptimize(n);
    }
    oState.SetItemsProcessed(oState.iterations() * kObjects);
}
BENCHMARK(BM_ShadowSources_Baseline_FrustumTests1000);
