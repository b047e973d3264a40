// A full camera pass's visibility for 10,000 shape objects (display lists, then the shape queues
// built and sorted) on the null device, and the opaque queue's two orders beside std::sort of the
// same entries with the same keys compared plainly (no NaN ordering).
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// The camera pass steps are the renderer's own; the benchmark reaches them as the tests do.
class RendererTestAccess
{
public:
    static bool Camera( Renderer *r, Object *c )                    { return r->SetupCamera(c, nullptr, nullptr); }
    // The scene is taken from the camera before the call, so the camera must already have been
    // added to a scene.
    static bool DisplayLists( Renderer *r, Object *c )              { r->pScene = c->GetScene(); return r->SetupDisplayLists(c, true); }
    // The reference is to the renderer's own queue, which a later DisplayLists call rebuilds. Copy
    // the entries to keep or reorder them.
    static const Array<RenderInfo, 0> &Opaque( Renderer *r )        { return r->aOpaqueShapes; }
    static const Array<Object *, 0> &Shapes( Renderer *r )          { return r->aVisibleShapes; }
};

}} // namespace Corvane::EngineCore

namespace {

// Shape i takes material i % 16, so each material is shared by 625 of the 10,000 shapes.
constexpr uint32_t kShapes = 10000, kMaterials = 16;

struct Setup
{
    // The order matters: the kernel comes first, then the device the renderer is built on, then
    // the scene and its contents.
    Setup( )
    {
        Log::Enable(false);
        k.Init(Kernel::kModeClient);
        k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
        pRenderer = Memory::New<Renderer>(k.pGFXDevice);
        pScene = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        pScene->AddObject(pCamera);
        // Gives up the creator's reference. The pointer is still used later, so it depends on the
        // scene keeping the camera alive.
        pCamera->Release();
        pScene->SetActiveCamera(pCamera);

        GFXMesh::Create(&pMesh);
        // One mesh with a single subset serves all the shapes.
        GFXMeshGenerator::GetInstance()->GenerateBox(pMesh->CreateSubset(), Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f));
        for (uint32_t i = 0; i < kMaterials; ++i)
            aMaterials.push_back(static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial)));
        // A block in front of the camera (which looks down -Z), most of it inside the view
        std::mt19937 oRandom(7);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (uint32_t i = 0; i < kShapes; ++i)
        {
            Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
            // Maps the random value from -1..1 to a depth between -5 and -205; a draw of 0 gives
            // -105.
            const float z = -5.0f - 200.0f * (u(oRandom) * 0.5f + 0.5f);
            // The sideways spread grows with depth, so the block widens as the view does. At z =
            // -105, x stays within 52.5 of the axis and y within 36.75.
            p->GetTransform().SetTranslation(Vector3(u(oRandom) * 0.5f * -z, u(oRandom) * 0.35f * -z, z), Transform::kGlobalSpace);
            p->SetVisible(true);
            p->GetShapeAttributes()->CreateMeshInstance(pMesh);
            // The mesh instance made on the previous line has to exist before its material can be
            // set.
            p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, aMaterials[i % kMaterials]);
            pScene->AddObject(p);
            p->Release();
        }
        // Everything is updated once, here. The timed passes never update objects, so they measure
        // visibility work alone.
        pScene->UpdateAllObjects();
        RendererTestAccess::Camera(pRenderer, pCamera);
    }
    ~Setup( )
    {
        // The scene goes first, while the materials and mesh its shapes use are still held here.
        // The renderer goes before the kernel whose device it was given.
        pScene->Release();
        for (GFXMaterial *p : aMaterials) p->Release();
        pMesh->Release();
        Memory::Delete(pRenderer);
        k.Shutdown();
        Log::Enable(true);
    }
    // The opaque queue of a pass, shuffled
    std::vector<RenderInfo> Entries( )
    {
        RendererTestAccess::DisplayLists(pRenderer, pCamera);
        const Array<RenderInfo, 0> &a = RendererTestAccess::Opaque(pRenderer);
        // The copied entries still point at the scene's objects and materials, so the vector must
        // not be used after this Setup is destroyed.
        std::vector<RenderInfo> v(a.GetData(), a.GetData() + a.GetCount());
        // The pass leaves the queue sorted, which would make a poor sorting test. The fixed seed
        // applies the same permutation in each benchmark.
        std::shuffle(v.begin(), v.end(), std::mt19937(11));
        return v;
    }
    Kernel &k = *Kernel::GetInstance();
    Renderer *pRenderer = nullptr;
    Scene *pScene = nullptr;
    Object *pCamera = nullptr;
    GFXMesh *pMesh = nullptr;
    std::vector<GFXMaterial *> aMaterials;
};

// Higher priority wins, then the nearer entry: priority 1 at distance 50 comes before priority 0
// at distance 5. Distances must not be NaN, or this is no longer the strict weak ordering
// std::sort requires.
bool PlainDistanceFirst( const RenderInfo &a, const RenderInfo &b )
{
    if (a.iPriority != b.iPriority) return a.iPriority > b.iPriority;
    if (a.fDistance != b.fDistance) return a.fDistance < b.fDistance;
    // Pointers are compared only for equality. The creation serial decides the order, so it
    // doesn't depend on memory addresses.
    if (a.pObject != b.pObject) return a.pObject->GetCreationSerial() < b.pObject->GetCreationSerial();
    return a.iSubset < b.iSubset;
}

bool PlainMaterialFirst( const RenderInfo &a, const RenderInfo &b )
{
    if (a.iPriority != b.iPriority) return a.iPriority > b.iPriority;
    // Material outranks distance, so entries of equal priority are grouped by material and run
    // near to far within each group. Two entries with different materials need both pointers to be
    // non-null.
    if (a.pMaterial != b.pMaterial) return a.pMaterial->GetCreationSerial() < b.pMaterial->GetCreationSerial();
    if (a.fDistance != b.fDistance) return a.fDistance < b.fDistance;
    if (a.pObject != b.pObject) return a.pObject->GetCreationSerial() < b.pObject->GetCreationSerial();
    return a.iSubset < b.iSubset;
}

// fnSort is any callable taking a pointer and a count, so the renderer's functions and the
// std::sort lambdas run through the same loop.
template<class Sort> void SortBench( benchmark::State &oState, Sort fnSort )
{
    // Declared before the entries so that it outlives them.
    Setup s;
    const std::vector<RenderInfo> aEntries = s.Entries();
    std::vector<RenderInfo> w(aEntries.size());
    for (auto _ : oState)
    {
        // Restores the shuffled order; without it, every iteration after the first would sort
        // sorted data. The copy is timed, equally for each sort compared.
        std::copy(aEntries.begin(), aEntries.end(), w.begin());
        fnSort(w.data(), uint32_t(w.size()));
        benchmark::DoNotOptimize(w.data());
    }
    oState.counters["entries"] = double(aEntries.size());
    oState.SetItemsProcessed(oState.iterations() * int64_t(aEntries.size()));
}

} // namespace

static void BM_RendererVisibility_SetupDisplayListsAndSort10000( benchmark::State &oState )
{
    Setup s;
    for (auto _ : oState) RendererTestAccess::DisplayLists(s.pRenderer, s.pCamera);
    // Read after the loop, so the counters describe the last pass.
    oState.counters["visible"] = double(RendererTestAccess::Shapes(s.pRenderer).GetCount());
    oState.counters["opaque"] = double(RendererTestAccess::Opaque(s.pRenderer).GetCount());
    // The rate is per shape in the scene, whether or not it ended up visible.
    oState.SetItemsProcessed(oState.iterations() * kShapes);
}
BENCHMARK(BM_RendererVisibility_SetupDisplayListsAndSort10000)->Unit(benchmark::kMicrosecond);

static void BM_RendererVisibility_SortDistanceFirst( benchmark::State &oState )
{
    SortBench(oState, RenderInfo::SortDistanceFirst);
}
BENCHMARK(BM_RendererVisibility_SortDistanceFirst)->Unit(benchmark::kMicrosecond);

static void BM_RendererVisibility_Baseline_StdSortDistanceFirst( benchmark::State &oState )
{
    SortBench(oState, []( RenderInfo *p, uint32_t n ) { std::sort(p, p + n, PlainDistanceFirst); });
}
BENCHMARK(BM_RendererVisibility_Baseline_StdSortDistanceFirst)->Unit(benchmark::kMicrosecond);

static void BM_RendererVisibility_SortMaterialFirst( benchmark::State &oState )
{
    SortBench(oState, RenderInfo::SortMaterialFirst);
}
BENCHMARK(BM_RendererVisibility_SortMaterialFirst)->Unit(benchmark::kMicrosecond);

static void BM_RendererVisibility_Baseline_StdSortMaterialFirst( benchmark::State &oState )
{
    SortBench(oState, []( RenderInfo *p, uint32_t n ) { std::sort(p, p + n, PlainMaterialFirst); });
}
BENCHMARK(BM_RendererVisibility_Baseline_StdSortMaterialFirst)->Unit(benchmark::kMicrosecond);
