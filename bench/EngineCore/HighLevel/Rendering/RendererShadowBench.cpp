// The CPU side of a shadow pass for 1,000 casters and 1,000 receivers under one directional light with
// four cascades, on the null device: BM_ShadowSourcesAndReceiverDraws prepares the sources (caster
// list with its shadow test and sort, receiver range, splits, slices, light matrices, receiver draws)
// and issues every receiver draw; its baseline BM_FrustumBoxTestsAlone runs the same frustum tests
// over the same boxes (casters against the clipped camera frustum and each cascade's light frustum,
// receivers against the receiver frustum) and nothing else. Target <= 3x.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// Times the CPU work of preparing shadow sources and drawing receivers, and the frustum tests
// alone as a baseline. The access types write bounds, the view frustum and pass settings straight
// into engine objects, standing in for the rendering that would normally set them. The fixture
// creates the scene, hands casters, receivers and a light to the shadow manager, and then begins
// the pass, which needs the receivers already listed. Prepare fills the source with its frusta and
// draws; the first benchmark repeats it and issues the draws, while the second calls it once and
// reads the frusta.
class RendererTestAccess
{
public:
    static void SetFrustum( Renderer *r, const Frustum &f )         { r->oFrustum = f; }
};

struct ObjectTestAccess
{
    static void Bounds( Object *p, const Box &b, const Sphere &s )  { p->oBoundingBox = b; p->oBoundingSphere = s; }
};

struct RendererShadowManagerTestAccess
{
    using M = RendererShadowManager;
    // Puts the manager in the state Prepare expects: four cascades, a 1024 map, a depth map in
    // slot 0, the camera and the receiver bounds. Call it after the receivers have been added,
    // because the last step computes the box around them.
    static void Begin( M &m, Object *pCamera, GFXTexture *pDepth )
    {
        m.iCascadesInUse = 4;
        m.iMapSizeInUse = 1024;
        m.apShadowDepthMaps[0] = pDepth;                            // not counted: put back before the end
        m.SetupCamera(pCamera);
        m.ComputeShadowReceiversBoundingBox();
    }
    // Takes the borrowed depth map out of the slot, so the manager does not act on a reference it
    // never counted. The fixture calls this before it resets the manager and releases the texture.
    static void End( M &m )                                         { m.apShadowDepthMaps[0] = nullptr; }
    static bool Prepare( M &m )                                     { return m.PrepareShadowSources(); }
    static void DrawReceivers( M &m )
    {
        // Source indices run up to the count set by Prepare; with the single light here only index
        // 0 is drawn.
        for (uint32_t i = 0; i < m.iSourceCount; ++i) m.DrawShadowReceivers(i);
    }
    static const Frustum &Clipped( const M &m )                     { return m.oClippedCameraFrustum; }
    static const RendererShadowSource &Source( const M &m )         { return m.aSources[0]; }
    static uint32_t SourceCount( const M &m )                       { return m.iSourceCount; }
    static uint32_t DrawCount( const M &m )                         { return m.oReceiverDraws.GetCount(); }
};

}} // namespace Corvane::EngineCore

using A = RendererShadowManagerTestAccess;

namespace {

constexpr int kObjects = 1000;

struct Setup
{
    Setup( )
    {
        Log::Enable(false);
        k.Init(Kernel::kModeClient);
        k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
        pRenderer = Memory::New<Renderer>(k.pGFXDevice);
        // Borrowed from the renderer, so the fixture never releases it and must not use it once
        // the renderer is deleted.
        m = pRenderer->GetShadowManager();

        GFXMesh::Create(&pMesh);
        GFXMeshSubset *S = pMesh->CreateSubset();
        GFXVertexBuffer *pVB = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, 3, &pVB);
        S->SetVB(pVB);
        // Gives up the local reference after the hand-over; from here on the subset has to keep
        // the buffer alive.
        pVB->Release();
        S->SetBoundingBox(Box(Vector3(-0.5f), Vector3(0.5f)));
        pCaster = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        pReceiver = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        pCaster->SetDynLightingShadowCaster(true);
        pReceiver->SetDynLightingShadowReceiver(true);
        pDepth = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));

        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        pCamera->GetCameraAttributes()->SetClipMax(400.0f);
        // Runs after the clip distance is set, so the frustum copied to the renderer on the next
        // line reaches to 400.
        pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        RendererTestAccess::SetFrustum(pRenderer, pCamera->GetCameraAttributes()->GetFrustum());
        pLight = k.GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
        pLight->GetLightAttributes()->SetType(ObjectLightAttributes::kTypeDirectional);
        pLight->GetTransform().SetTranslation(Vector3(0, 100, 0), Transform::kGlobalSpace);
        pLight->GetTransform().Target(Vector3(20, 0, -50), Vector3(0, 0, 1), 1.0f, Transform::kGlobalSpace);

        // Casters standing on a field of receivers, spread over the view and beyond it
        for (int i = 0; i < 2 * kObjects; ++i)
        {
            // The first 1,000 objects are casters and the rest receivers; j restarts at 0 for the
            // second half, so each caster has a receiver at the same x and z.
            const bool bCaster = i < kObjects;
            const int j = i % kObjects;
            // Forty columns 5 apart and 25 rows 8 apart: j = 41 is column 1 of row 1, at x = -95
            // and z = -10. Casters are centred at y = 1 and receivers at y = -0.5, which leaves a
            // gap of 0.5 between their unit boxes.
            const Vector3 v(float(j % 40) * 5.0f - 100.0f, bCaster ? 1.0f : -0.5f, -float(j / 40) * 8.0f - 2.0f);
            Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
            p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
            p->GetShapeAttributes()->CreateMeshInstance(pMesh);
            p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, bCaster ? pCaster : pReceiver);
            // Marks every seventh index as a dynamic occluder, 143 of the 1,000 casters, so the
            // caster list mixes both kinds.
            p->GetShapeAttributes()->GetMeshInstance()->SetRenderOption(GFXMeshInstance::kRenderOptionDynamicOccluder, j % 7 == 0);
            // Bounds are written directly instead of being computed from the mesh. The radius 0.87
            // just covers the corners of a unit box, which lie about 0.866 from its centre.
            ObjectTestAccess::Bounds(p, Box(v - Vector3(0.5f), v + Vector3(0.5f)), Sphere(v, 0.87f));
            (bCaster ? aCasters : aReceivers).push_back(p);
        }
        Hand();
        A::Begin(*m, pCamera, pDepth);
    }
    ~Setup( )
    {
        A::End(*m);
        // Clears the manager's lists while the objects in them still exist; their references are
        // given up only afterwards.
        m->Reset();
        for (Object *p : aCasters) { p->GetShapeAttributes()->DestroyMeshInstance(); p->Release(); }
        for (Object *p : aReceivers) { p->GetShapeAttributes()->DestroyMeshInstance(); p->Release(); }
        pCamera->Release();
        pLight->Release();
        pCaster->Release();
        pReceiver->Release();
        pDepth->Release();
        pMesh->Release();
        Memory::Delete(pRenderer);
        k.Shutdown();
        Log::Enable(true);
    }
    // Refills the manager from empty, so a repeated call would not add the objects twice. The
    // lists then serve all Prepare calls of a benchmark without being handed over again.
    void Hand( )
    {
        m->Reset();
        for (Object *p : aCasters) m->AddShadowCaster(p);
        for (Object *p : aReceivers) m->AddShadowReceiver(p);
        m->AddShadowLight(pLight);
    }
    Kernel &k = *Kernel::GetInstance();
    Renderer *pRenderer = nullptr;
    RendererShadowManager *m = nullptr;
    GFXMesh *pMesh = nullptr;
    GFXMaterial *pCaster = nullptr, *pReceiver = nullptr;
    GFXTexture *pDepth = nullptr;
    Object *pCamera = nullptr, *pLight = nullptr;
    std::vector<Object *> aCasters, aReceivers;
};

} // namespace

static void BM_ShadowSourcesAndReceiverDraws( benchmark::State &oState )
{
    Setup s;
    // An untimed trial run: the source count is read only after Prepare has succeeded, and the
    // early return still destroys the fixture.
    if (!A::Prepare(*s.m) || A::SourceCount(*s.m) != 1) { oState.SkipWithError("no source"); return; }
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(A::Prepare(*s.m));
        A::DrawReceivers(*s.m);
    }
    // Both counters describe the last Prepare call and show how much of the scene got past
    // culling.
    oState.counters["casters"] = double(A::Source(*s.m).aCasters.GetCount());
    oState.counters["receiver_draws"] = double(A::DrawCount(*s.m));
    oState.SetItemsProcessed(oState.iterations() * 2 * kObjects);
}
BENCHMARK(BM_ShadowSourcesAndReceiverDraws);

static void BM_FrustumBoxTestsAlone( benchmark::State &oState )
{
    Setup s;
    // Called once, outside the timing, to compute the frusta that the loop tests against. The
    // references taken below stay meaningful because Prepare is not called again.
    if (!A::Prepare(*s.m)) { oState.SkipWithError("no source"); return; }
    const RendererShadowSource &o = A::Source(*s.m);
    const Frustum &oClipped = A::Clipped(*s.m);
    for (auto _ : oState)
    {
        uint32_t n = 0;
        for (const Object *p : s.aCasters)
        {
            // A caster outside the clipped camera frustum skips all cascade tests, so its cost is
            // one box test.
            if (!oClipped.IntersectFast(p->GetBoundingBox())) continue;
            // The sphere test comes first and a miss saves the box test. Each cascade counts
            // separately, so a caster that reaches three of them adds 3 to n.
            for (uint8_t e = 0; e < o.iMapCount; ++e)
                n += o.aoLightFrusta[e].IntersectFast(p->GetBoundingSphere()) && o.aoLightFrusta[e].IntersectFast(p->GetBoundingBox());
        }
        for (const Object *p : s.aReceivers)
            n += o.oReceiverFrustum.IntersectFast(p->GetBoundingSphere()) && o.oReceiverFrustum.IntersectFast(p->GetBoundingBox());
        // Consuming the sum keeps the compiler from removing the tests, whose results are
        // otherwise unused.
        benchmark::DoNotOptimize(n);
    }
    oState.SetItemsProcessed(oState.iterations() * 2 * kObjects);
}
BENCHMARK(BM_FrustumBoxTestsAlone);
