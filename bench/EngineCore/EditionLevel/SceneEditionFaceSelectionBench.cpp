// Splitting a previewed subset of 100,000 triangles (300,000 vertices, position, normal and one
// texture set) with every other face selected (50,000): ExplodeMeshFromSelection against copying
// the same vertices into two new buffers under a precomputed bitmap of the selected triangles
// followed by the same mesh processing (index buffer removed from the source, the three meshes
// optimised), the work the operation does.
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;
using VB = GFXVertexBuffer;

namespace Corvane { namespace EngineCore {

// Compares splitting a mesh by its selected faces with a plain copy that already knows which
// triangle goes where. FaceScene builds one unindexed mesh, previews it and records the same
// selection twice: as items in the edition manager and as a byte per triangle for the baseline.
// This accessor sets the picked subset, which the fixture needs because no picking takes place.
// Both benchmarks share a single FaceScene, so changes made to the source mesh carry over from one
// iteration, and one benchmark, to the next.
struct SceneEditionManagerTestAccess
{
    static uint32_t &PickedMeshSubset( SceneEditionManager &m )     { return m.iPickedMeshSubset; }
};

}} // namespace Corvane::EngineCore

namespace {

constexpr uint32_t kTriangles = 100000;

struct FaceScene
{
    Scene  *pScene = nullptr;
    Object *pShape = nullptr;
    MeshFixtures::MeshPtr pMesh;
    std::vector<uint8_t> aSelected;                                 // per triangle
    FaceScene( )
    {
        Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("Bench"));
        pMesh = MeshFixtures::NewMesh();
        VB *v = nullptr;
        // No index buffer is made: triangle f owns vertices 3f to 3f + 2, the layout the
        // baseline's copy counts on.
        VB::Create(VB::kVertexFormatPNT, VB::kUsageStatic, 0, 3 * kTriangles, &v);
        v->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone);
        for (uint32_t i = 0; i < 3 * kTriangles; ++i)
        {
            // Positions spread over a 1000 x 300 sheet with a small z ripple; vertex 12345 is at
            // (345, 12, 4).
            v->SetPosition(i, float(i % 1000), float(i / 1000), float(i % 7));
            v->SetNormal(i, 0.0f, 1.0f, 0.0f);
            v->SetTexCoord(i, 0, float(i % 13), float(i % 17));
        }
        v->Unlock();
        pMesh->CreateSubset()->SetVB(v);
        // The subset holds the buffer from here on, so the creation reference can go.
        v->Release();
        pShape = pScene->CreateObject(Object::kTypeShape);
        pShape->GetShapeAttributes()->CreateMeshInstance(pMesh.get());
        SceneEditionManager &m = *pScene->GetEditionManager();
        m.SetTemporaryPreviewObject(pShape);
        SceneEditionManagerTestAccess::PickedMeshSubset(m) = 0;
        aSelected.assign(kTriangles, 0);
        // Even faces are selected, 50,000 in all. The item and the byte must be set together, or
        // the two benchmarks would split the mesh differently.
        for (uint32_t f = 0; f < kTriangles; f += 2)
        {
            m.SelectItem(SceneEditionManager::SelectionItem(SceneEditionManager::kItemMeshFace, pShape->GetID(), 0, f), true);
            aSelected[f] = 1;
        }
    }
    // Asks the subset on each call instead of keeping a pointer, so a buffer replaced by mesh
    // processing is not used after it is gone.
    VB *Source( ) const { return pMesh->GetSubsetAt(0)->GetVB(); }
};

// Built on first use and kept, since the benchmark library may call a benchmark function several
// times while it settles the iteration count.
FaceScene &Faces( ) { static FaceScene o; return o; }

// The baseline's copy: the same components, one vertex at a time
void CopyVertex( VB &oTo, uint32_t d, const VB &oFrom, uint32_t s )
{
    uint8_t *pTo = oTo.GetLockedData(d);
    const uint8_t *pFrom = oFrom.GetLockedData(s);
    std::memcpy(pTo + oTo.GetPositionOffset(), pFrom + oFrom.GetPositionOffset(), 12);
    std::memcpy(pTo + oTo.GetNormalOffset(), pFrom + oFrom.GetNormalOffset(), 12);
    std::memcpy(pTo + oTo.GetTexCoordOffset(0), pFrom + oFrom.GetTexCoordOffset(0), 8);
}

// Builds a new mesh from the triangles whose byte equals iSide (0 for the rest, 1 for the
// selection); the caller releases it. n must be three times the number of such triangles, because
// the write index is not checked against it.
GFXMesh *CopyUnderBitmap( FaceScene &e, uint32_t iSide, uint32_t n )
{
    GFXMesh *pOut = nullptr;
    GFXMesh::Create(&pOut);
    VB *pTo = nullptr;
    VB::Create(VB::kVertexFormatPNT, VB::kUsageStatic, 0, n, &pTo);
    pOut->CreateSubset()->SetVB(pTo);
    // The buffer is still written below, which works because the new subset keeps it alive.
    pTo->Release();
    VB &oFrom = *e.Source();
    pTo->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone);
    oFrom.Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone);
    uint32_t w = 0;
    for (uint32_t i = 0; i < kTriangles; ++i)
        if (e.aSelected[i] == iSide)
            for (uint32_t c = 0; c < 3; ++c) CopyVertex(*pTo, w++, oFrom, 3 * i + c);
    oFrom.Unlock();
    pTo->Unlock();
    return pOut;
}

} // namespace

static void BM_SceneEditionManager_ExplodeMeshFromSelection( benchmark::State &oState )
{
    FaceScene &e = Faces();
    SceneEditionManager &m = *e.pScene->GetEditionManager();
    const String sRest("BenchRest"), sSelection("BenchSelection");
    for (auto _ : oState)
    {
        GFXMesh *pRest = nullptr, *pSelection = nullptr;
        // Nothing is selected again inside the loop, so each iteration relies on the selection
        // made by FaceScene. On failure the break is needed, as the error alone would not stop
        // this pass from using the two results.
        if (!m.ExplodeMeshFromSelection(&pRest, &pSelection, sRest, sSelection)) { oState.SkipWithError("explode failed"); break; }
        benchmark::DoNotOptimize(pRest);
        pRest->Release();
        pSelection->Release();
    }
}
BENCHMARK(BM_SceneEditionManager_ExplodeMeshFromSelection)->Unit(benchmark::kMillisecond);

static void BM_Baseline_CopyUnderBitmapWithMeshProcessing( benchmark::State &oState )
{
    FaceScene &e = Faces();
    for (auto _ : oState)
    {
        // The copy addresses source vertices directly, without looking up indices, so an index
        // buffer has to be gone before it starts.
        e.pMesh->GetSubsetAt(0)->RemoveIB();
        // Both halves hold 50,000 triangles, hence 150,000 vertices each. Selecting other faces in
        // FaceScene would require new counts here.
        GFXMesh *pRest = CopyUnderBitmap(e, 0, 3 * kTriangles / 2), *pSelection = CopyUnderBitmap(e, 1, 3 * kTriangles / 2);
        pRest->Optimize();
        pSelection->Optimize();
        e.pMesh->Optimize();
        benchmark::DoNotOptimize(pRest);
        pRest->Release();
        pSelection->Release();
    }
}
BENCHMARK(BM_Baseline_CopyUnderBitmapWithMeshProcessing)->Unit(benchmark::kMillisecond);
