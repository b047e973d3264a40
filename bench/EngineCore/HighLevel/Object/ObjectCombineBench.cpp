// Merging a group of 1,000 box sub-objects (24 vertices, 36 indices each) into one mesh, beside the
// named baseline: the same vertices and indices copied with CopyRange into buffers of the final
// size. Target: at most 2x the baseline.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times Object::CombineObjectsGroup on a group of translated shapes that share one mesh, then a
// loop that does the same copying by hand. Both benchmarks build the same Group, which takes its
// factory from the kernel and therefore needs Init to have run. Group sits in an inner block so
// that its objects and mesh are released before Shutdown.
constexpr uint32_t kBoxes = 1000, kVertices = 24, kIndices = 36;

// The caller receives the mesh's reference and must release it, as Group's destructor does.
GFXMesh *NewBoxMesh( )
{
    GFXMesh *pMesh = nullptr;
    GFXMesh::Create(&pMesh);
    GFXMeshSubset *s = pMesh->CreateSubset();
    GFXVertexBuffer *v = nullptr;
    GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, kVertices, &v);
    v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        // The low three bits of i select a corner, so the 24 vertices go through the eight corners
        // three times. Vertex 13 (binary 01101) is at (0.5, -0.5, 0.5).
        v->SetPosition(i, float(i & 1) - 0.5f, float((i >> 1) & 1) - 0.5f, float((i >> 2) & 1) - 0.5f);
        v->SetNormal(i, 0.0f, 1.0f, 0.0f);
    }
    v->Unlock();
    GFXIndexBuffer *b = nullptr;
    GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, kIndices, &b);
    b->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
    // Indices run from 0 to 23 and then from 0 to 11, so none reaches past the vertex buffer.
    for (uint32_t i = 0; i < kIndices; ++i) b->SetIndex(i, i % kVertices);
    b->Unlock();
    s->SetVB(v);
    s->SetIB(b);
    v->Release();
    b->Release();
    return pMesh;
}

struct Group
{
    Object *pGroup = nullptr;
    GFXMesh *pMesh = nullptr;
    Group( )
    {
        ObjectFactory *f = Kernel::GetInstance()->GetObjectFactory();
        pMesh = NewBoxMesh();
        pGroup = f->CreateObject(Object::kTypeGroup, 0);
        for (uint32_t i = 0; i < kBoxes; ++i)
        {
            Object *p = f->CreateObject(Object::kTypeShape, 0);
            // Boxes fill rows of 32 on the ground plane, one unit apart: box 100 stands at (4, 0,
            // 3).
            p->GetTransform().SetTranslation(Vector3(float(i % 32), 0.0f, float(i / 32)), Transform::kParentSpace);
            p->GetShapeAttributes()->CreateMeshInstance(pMesh);
            pGroup->GetGroupAttributes()->AddSubObject(p, false);
            // From here the group is what keeps the sub-object alive; Group stores no pointer to
            // it.
            p->Release();
        }
        // Runs once all sub-objects are in place, because the baseline reads their global matrices
        // without updating them.
        pGroup->Update(true);
    }
    ~Group( )
    {
        pGroup->Release();
        pMesh->Release();
    }
};

} // namespace

static void BM_ObjectCombine_Merge1000Boxes( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    {
        Group g;
        for (auto _ : oState)
        {
            // Each merge gets a new target object. Creating and releasing it stay off the clock,
            // so the time covers the merge itself.
            oState.PauseTiming();
            Object *t = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000001u);
            oState.ResumeTiming();
            benchmark::DoNotOptimize(Object::CombineObjectsGroup(g.pGroup, t, String(), true));
            oState.PauseTiming();
            t->Release();
            oState.ResumeTiming();
        }
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kBoxes);
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_ObjectCombine_Merge1000Boxes)->Unit(benchmark::kMillisecond);

static void BM_ObjectCombine_Baseline_CopyRangeIntoOneBuffer( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    {
        Group g;
        const ObjectGroupAttributes *a = g.pGroup->GetGroupAttributes();
        for (auto _ : oState)
        {
            GFXVertexBuffer *v = nullptr;
            GFXIndexBuffer *b = nullptr;
            // Unlike the target object above, these buffers are created and released inside the
            // timing. The highest index needed is 999 * 24 + 23 = 23,999, which also fits in 16
            // bits.
            GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, kBoxes * kVertices, &v);
            GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, kBoxes * kIndices, &b);
            const Matrix44 &mInv = g.pGroup->GetTransform().GetGlobalMatrixInv();
            for (uint32_t i = 0; i < kBoxes; ++i)
            {
                const Object *s = a->GetSubObjectAt(i);
                // Takes a vertex from the box's space to global space and then into the group's
                // space, so the result is relative to the group.
                const Matrix44 M = mInv * s->GetTransform().GetGlobalMatrix();
                GFXMeshSubset *pSubset = s->GetShapeAttributes()->GetMesh()->GetSubsetAt(0);
                // Serves both as the destination of the vertices and as the base handed to the
                // index copy. Box 2 starts at vertex 48 and index 72, and its index 5 has to refer
                // to vertex 53.
                const uint32_t iBase = i * kVertices;
                v->CopyRange(pSubset->GetVB(), 0, iBase, kVertices, &M);
                b->CopyRange(pSubset->GetIB(), 0, i * kIndices, kIndices, &iBase);
            }
            benchmark::DoNotOptimize(v->GetSystemData());
            v->Release();
            b->Release();
        }
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kBoxes);
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_ObjectCombine_Baseline_CopyRangeIntoOneBuffer)->Unit(benchmark::kMillisecond);
