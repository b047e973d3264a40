// Culling tree and smooth normals, each beside its baseline, same run:
// - UpdateIB of a 60k-vertex subset with a quarter of it in the frustum (BM_UpdateIBQuarter) against
//   a per-triangle frustum test writing the same kind of indices (baseline BM_BruteForceQuarter):
//   target at least 10x faster;
// - UpdateIB with everything visible (BM_UpdateIBAll) against memcpy of the index array (baseline
//   BM_MemcpyIndices): target within 2x;
// - ComputeAverageNormals of a 200k-vertex subset (BM_ComputeAverageNormals) against std::sort of
//   200k floats (baseline BM_SortFloats): target <= 15x.
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXCullingTree.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// A grid of side x side vertices in the xz plane, two triangles per cell, indexed.
struct Grid
{
    // Both buffers are created in the constructor and released in the destructor. A copied Grid
    // would release them a second time, so it must stay a single object.
    GFXVertexBuffer *pVB = nullptr;
    GFXIndexBuffer  *pIB = nullptr;
    explicit Grid( uint32_t iSide )
    {
        // Switches logging off through a static call, and nothing here turns it on again.
        Log::Enable(false);
        GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, iSide * iSide, &pVB);
        pVB->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        for (uint32_t z = 0; z < iSide; ++z)
            for (uint32_t x = 0; x < iSide; ++x)
            {
                // Vertices lie one unit apart, and the product of sine and cosine keeps the height
                // between -1 and 1; the frustum boxes below rely on that range.
                pVB->SetPosition(z * iSide + x, float(x), std::sin(float(x) * 0.2f) * std::cos(float(z) * 0.3f), float(z));
                pVB->SetNormal(z * iSide + x, 0.0f, 1.0f, 0.0f);
            }
        pVB->Unlock();
        // Six indices per cell: a side of 245 has 244 * 244 cells and so 357,216 indices.
        const uint32_t n = (iSide - 1) * (iSide - 1) * 6;
        // Two-byte indices are used as long as the vertex count is below 65536: side 245 gives
        // 60,025 and two bytes, side 448 gives 200,704 and four.
        GFXIndexBuffer::Create(iSide * iSide < 65536 ? 2 : 4, GFXIndexBuffer::kUsageStatic, 0, n, &pIB);
        pIB->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
        uint32_t k = 0;
        for (uint32_t z = 0; z + 1 < iSide; ++z)
            for (uint32_t x = 0; x + 1 < iSide; ++x)
            {
                // a and b are neighbours along x, c and d lie one row further in z. Both triangles
                // of the cell share the diagonal a-d.
                const uint32_t a = z * iSide + x, b = a + 1, c = a + iSide, d = c + 1;
                for (uint32_t v : { a, c, d, a, d, b }) pIB->SetIndex(k++, v);
            }
        pIB->Unlock();
    }
    ~Grid( ) { pVB->Release(); pIB->Release(); }
};

// Must stay at 255 or less. pOut and the uint16_t arrays of the baselines hold 16-bit indices,
// while Grid changes to four-byte ones from side 256.
constexpr uint32_t kTreeSide = 245;                                 // 60,025 vertices

// Six planes with normals pointing into the box. Read as n * p + d, each is zero on its face and
// positive inside: lo.x = -1 gives x + 1, and hi.x = 122 gives 122 - x.
Frustum BoxFrustum( const Vector3 &lo, const Vector3 &hi )
{
    Frustum f;
    f.SetPlane(0, Plane(Vector3(1, 0, 0), -lo.x));
    f.SetPlane(1, Plane(Vector3(-1, 0, 0), hi.x));
    f.SetPlane(2, Plane(Vector3(0, 1, 0), -lo.y));
    f.SetPlane(3, Plane(Vector3(0, -1, 0), hi.y));
    f.SetPlane(4, Plane(Vector3(0, 0, 1), -lo.z));
    f.SetPlane(5, Plane(Vector3(0, 0, -1), hi.z));
    return f;
}
// The grid spans 0 to 244 in x and z, so a box up to 122 in both covers a quarter of it. The
// margins of -1 and of 2 in height keep the outer edge and the waves inside. The frustum is built
// once, on the first call.
const Frustum &Quarter( ) { static const Frustum f = BoxFrustum(Vector3(-1, -2, -1), Vector3(122, 2, 122)); return f; }
const Frustum &All( )     { static const Frustum f = BoxFrustum(Vector3(-1000), Vector3(1000)); return f; }

struct TreeSetup
{
    // The order of the members matters: the grid is built before the tree that takes its buffers,
    // and is destroyed after it.
    Grid oGrid { kTreeSide };
    GFXCullingTree oTree;
    GFXIndexBuffer *pOut = nullptr;
    TreeSetup( )
    {
        oTree.Build(oGrid.pVB, oGrid.pIB, 32);
        // Room for the full index list, so the same buffer serves when everything is visible.
        GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageDynamic, 0, oTree.GetIndexCount(), &pOut);
    }
    ~TreeSetup( ) { pOut->Release(); }
};
// Built on the first call and shared by the four benchmarks that use it. They call it ahead of
// their loops, so building the tree is never timed.
TreeSetup &Setup( ) { static TreeSetup o; return o; }

void BM_UpdateIBQuarter( benchmark::State &state )
{
    TreeSetup &o = Setup();
    for (auto _ : state) o.oTree.UpdateIB(o.pOut, Quarter(), nullptr);
    // Published beside the same counter of BM_BruteForceQuarter, to show how many indices each
    // method kept for the same frustum.
    state.counters["indices"] = double(o.pOut->GetUsableIndexCount());
}
BENCHMARK(BM_UpdateIBQuarter)->Unit(benchmark::kMicrosecond);

void BM_BruteForceQuarter( benchmark::State &state )
{
    TreeSetup &o = Setup();
    GFXVertexBuffer *v = o.oGrid.pVB;
    GFXIndexBuffer *b = o.oGrid.pIB;
    std::vector<uint16_t> aOut(b->GetIndexCount());
    uint32_t n = 0;
    for (auto _ : state)
    {
        v->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone);
        b->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone);
        // Has to restart in each pass, or the writes would run past the end of aOut, which holds
        // one full index list.
        n = 0;
        for (uint32_t t = 0; t + 2 < b->GetIndexCount(); t += 3)
        {
            const uint32_t i[3] = { b->GetIndex(t), b->GetIndex(t + 1), b->GetIndex(t + 2) };
            // Starts as a box of no size at the first corner and is then extended by the other
            // two. As the box is tested and not the triangle itself, a triangle just outside can
            // still be kept.
            Box oBox(Vector3(v->GetPosition(i[0])[0], v->GetPosition(i[0])[1], v->GetPosition(i[0])[2]), Vector3(v->GetPosition(i[0])[0], v->GetPosition(i[0])[1], v->GetPosition(i[0])[2]));
            for (int k = 1; k < 3; ++k) oBox.Extend(Vector3(v->GetPosition(i[k])[0], v->GetPosition(i[k])[1], v->GetPosition(i[k])[2]));
            if (!Quarter().IntersectFast(oBox)) continue;
            for (uint32_t k : i) aOut[n++] = uint16_t(k);
        }
        b->Unlock();
        v->Unlock();
        benchmark::DoNotOptimize(aOut.data());
    }
    state.counters["indices"] = double(n);
}
BENCHMARK(BM_BruteForceQuarter)->Unit(benchmark::kMicrosecond);

void BM_UpdateIBAll( benchmark::State &state )
{
    TreeSetup &o = Setup();
    for (auto _ : state) o.oTree.UpdateIB(o.pOut, All(), nullptr);
}
BENCHMARK(BM_UpdateIBAll)->Unit(benchmark::kMicrosecond);

void BM_MemcpyIndices( benchmark::State &state )
{
    TreeSetup &o = Setup();
    std::vector<uint16_t> aOut(o.oTree.GetIndexCount());
    for (auto _ : state)
    {
        std::memcpy(aOut.data(), o.oTree.GetIndices(), aOut.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(aOut.data());
    }
}
BENCHMARK(BM_MemcpyIndices)->Unit(benchmark::kMicrosecond);

void BM_ComputeAverageNormals( benchmark::State &state )
{
    // A grid of its own, since the shared one has far fewer vertices.
    Grid oGrid(448);                                                // 200,704 vertices
    GFXMesh *pMesh = nullptr;
    GFXMesh::Create(&pMesh);
    GFXMeshSubset *s = pMesh->CreateSubset();
    s->SetVB(oGrid.pVB);
    s->SetIB(oGrid.pIB);
    for (auto _ : state)
    {
        // A new array for each pass, so the allocation of the result is part of the measured time.
        Array<Vector3, kMemDefault> a;
        s->ComputeAverageNormals(a);
        benchmark::DoNotOptimize(a.GetData());
    }
    // Released while oGrid still exists, ahead of the buffers that its subset was given.
    pMesh->Release();
}
BENCHMARK(BM_ComputeAverageNormals)->Unit(benchmark::kMillisecond);

void BM_SortFloats( benchmark::State &state )
{
    // 448 * 448 elements, the vertex count of BM_ComputeAverageNormals, so that the ratio of the
    // two times is meaningful.
    std::vector<float> aSource(200704), a;
    std::mt19937 oRandom(5);
    for (float &f : aSource) f = float(oRandom() % 1000000) * 0.001f;
    for (auto _ : state)
    {
        // Sorting leaves the array in order, so the shuffled source is copied back, untimed,
        // before each pass; otherwise later passes would sort sorted data.
        state.PauseTiming();
        a = aSource;
        state.ResumeTiming();
        std::sort(a.begin(), a.end());
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_SortFloats)->Unit(benchmark::kMillisecond);

} // namespace
