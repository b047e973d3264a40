// Node mesh building beside its named baseline (target: at most 3x):
// - TerrainChunkTree::BuildNodeMesh of the root of a 2 x 2-chunk terrain at chunk size 32 (an
//   interior node: 1,221 vertices with skirts, 6,912 indexes), the mesh cache emptied and the
//   node's mesh destroyed before each build, so that every iteration builds a new mesh;
// - against creating the same temporary mesh, subset, vertex and index buffers and filling them
//   from precomputed position, normal, texture-coordinate and index arrays, then computing the
//   bounding volumes: what is left once the height and normal queries and the index pattern are
//   taken away.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/TerrainChunkFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint8_t kSize = 32;

struct World
{
    std::unique_ptr<Terrain> t;
    std::vector<float> aPositions, aNormals, aTexCoords;           // the root's mesh, read back once
    std::vector<uint16_t> aIndexes;
    World( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        t = std::make_unique<Terrain>();
        AddTestGrid(*t, 2, 2, 64.0f, 33, []( uint32_t i, uint8_t c, uint8_t r ) {
            return 5.0f * std::sin(0.2f * float(r + 32 * (i % 2))) + 3.0f * std::cos(0.3f * float(c + 32 * (i / 2)));
        });
        for (uint32_t i = 0; i < t->GetChunkCount(); ++i) t->GetChunkGeometryMapAt(i)->ComputeNormals(false);
        t->SetChunkSize(kSize);
        TerrainChunkTree &o = *t->GetChunkTree();
        o.BuildNodeMesh(0);
        const GFXMeshSubset *s = o.GetNodeObjectAt(0)->GetShapeAttributes()->GetMesh()->GetSubsetAt(0);
        GFXVertexBuffer *v = s->GetVB();
        GFXIndexBuffer *x = s->GetIB();
        v->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone);
        for (uint32_t n = 0; n < v->GetVertexCount(); ++n)
        {
            aPositions.insert(aPositions.end(), v->GetPosition(n), v->GetPosition(n) + 3);
            aNormals.insert(aNormals.end(), v->GetNormal(n), v->GetNormal(n) + 3);
            aTexCoords.insert(aTexCoords.end(), v->GetTexCoord(n, 0), v->GetTexCoord(n, 0) + 2);
        }
        v->Unlock();
        x->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone);
        for (uint32_t n = 0; n < x->GetIndexCount(); ++n) aIndexes.push_back(uint16_t(x->GetIndex(n)));
        x->Unlock();
    }
};

World &Get( )
{
    static World o;
    return o;
}

} // namespace

static void BM_TerrainChunkTree_BuildNodeMesh( benchmark::State &oState )
{
    World &w = Get();
    TerrainChunkTree &o = *w.t->GetChunkTree();
    for (auto _ : oState)
    {
        o.ClearCaches();
        o.DestroyNodeMesh(0);
        benchmark::DoNotOptimize(o.BuildNodeMesh(0));
    }
    oState.counters["vertices"] = double(w.aPositions.size() / 3);
    oState.counters["indexes"] = double(w.aIndexes.size());
}
BENCHMARK(BM_TerrainChunkTree_BuildNodeMesh)->Unit(benchmark::kMicrosecond);

static void BM_TerrainChunkTree_Baseline_FillFromArrays( benchmark::State &oState )
{
    World &w = Get();
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    const uint32_t nVertices = uint32_t(w.aPositions.size() / 3), nIndexes = uint32_t(w.aIndexes.size());
    for (auto _ : oState)
    {
        GFXMesh *pMesh = static_cast<GFXMesh *>(pFactory->CreateTemporaryResource(Resource::kTypeMesh));
        GFXMeshSubset *s = pMesh->CreateSubset();
        GFXVertexBuffer *v = nullptr;
        GFXIndexBuffer *x = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, nVertices, &v);
        GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, nIndexes, &x);
        v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        for (uint32_t n = 0; n < nVertices; ++n)
        {
            v->SetPosition(n, &w.aPositions[3 * n]);
            v->SetNormal(n, &w.aNormals[3 * n]);
            v->SetTexCoord(n, 0, &w.aTexCoords[2 * n]);
        }
        v->Unlock();
        x->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
        for (uint32_t n = 0; n < nIndexes; ++n) x->SetIndex(n, w.aIndexes[n]);
        x->Unlock();
        s->SetVB(v);
        s->SetIB(x);
        pMesh->ComputeBoundingVolumes();
        v->Release();
        x->Release();
        pMesh->Release();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TerrainChunkTree_Baseline_FillFromArrays)->Unit(benchmark::kMicrosecond);
