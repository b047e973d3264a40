// Index building of a mesh subset beside its baseline: BuildIB then OptimizeIB of a non-indexed
// 200k-vertex grid (six corners per quad, the shared ones identical: BM_BuildAndOptimizeGrid)
// against std::sort of 200k (index, distance) pairs (baseline BM_SortIndexDistances): target <= 20x.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// 167 is the smallest number of rows that reaches 200,000 vertices: 200 * 167 * 6 = 200,400, while
// 166 rows give 199,200.
constexpr uint32_t kQuadsX = 200, kQuadsZ = 167;                    // 200,400 vertices

// Returns a buffer whose reference belongs to the caller, who must release it.
GFXVertexBuffer *MakeGrid( )
{
    GFXVertexBuffer *b = nullptr;
    GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, kQuadsX * kQuadsZ * 6, &b);
    b->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
    uint32_t v = 0;
    // Two triangles per quad; corners (1, 0) and (0, 1) occur in both.
    const int aCorner[6][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 0, 1 }, { 1, 0 }, { 1, 1 } };
    for (uint32_t z = 0; z < kQuadsZ; ++z)
        for (uint32_t x = 0; x < kQuadsX; ++x)
            for (const auto &c : aCorner)
            {
                // The sum is made in integers before the conversion, so neighbouring quads get
                // exactly equal corners: x = 4 with offset 1 and x = 5 with offset 0 both give
                // 5.0.
                const float px = float(x + c[0]), pz = float(z + c[1]);
                b->SetPosition(v, px, std::sin(px * 0.1f), pz);
                b->SetNormal(v, 0.0f, 1.0f, 0.0f);
                b->SetTexCoord(v, 0, px / kQuadsX, pz / kQuadsZ);
                ++v;
            }
    b->Unlock();
    return b;
}

void BM_BuildAndOptimizeGrid( benchmark::State &state )
{
    Log::Enable(false);
    GFXVertexBuffer *pGrid = MakeGrid();
    GFXMesh *pMesh = nullptr;
    GFXMesh::Create(&pMesh);
    for (auto _ : state)
    {
        // Index building changes the subset, so each iteration starts from a new one with its own
        // copy of the grid. Only BuildIB and OptimizeIB are timed.
        state.PauseTiming();
        pMesh->DestroyAllSubsets();
        GFXMeshSubset *s = pMesh->CreateSubset();
        GFXVertexBuffer *b = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, pGrid->GetVertexCount(), &b);
        b->CopyRange(pGrid, 0, 0, pGrid->GetVertexCount(), nullptr);
        s->SetVB(b);
        // Drops the local reference; the subset keeps the buffer in use.
        b->Release();
        state.ResumeTiming();
        s->BuildIB();
        s->OptimizeIB();
        benchmark::DoNotOptimize(s->GetVB()->GetVertexCount());
    }
    pMesh->Release();
    pGrid->Release();
}
BENCHMARK(BM_BuildAndOptimizeGrid)->Unit(benchmark::kMillisecond);

void BM_SortIndexDistances( benchmark::State &state )
{
    std::vector<GFXMeshSubsetIndexDist> aSource(kQuadsX * kQuadsZ * 6);
    std::mt19937 oRandom(3);
    // The fixed seed gives the same input in every run. Distances go from 0 to 999.99 in 100,000
    // steps, so 200,400 entries must contain equal ones.
    for (uint32_t i = 0; i < aSource.size(); ++i) { aSource[i].iIndex = i; aSource[i].fDist = float(oRandom() % 100000) * 0.01f; }
    std::vector<GFXMeshSubsetIndexDist> a;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The sort works in place, so the unsorted order is restored, untimed, before each
        // iteration; otherwise later ones would sort sorted data.
        a = aSource;
        state.ResumeTiming();
        std::sort(a.begin(), a.end(), []( const GFXMeshSubsetIndexDist &x, const GFXMeshSubsetIndexDist &y ) { return x.fDist < y.fDist; });
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_SortIndexDistances)->Unit(benchmark::kMillisecond);

} // namespace
