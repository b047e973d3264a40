// Terrain tree selection and ground queries, each beside its named baseline (target: at most 2x):
// - TerrainChunkTree::Update (selection; the nodes carry no texture names and their meshes are
//   built on the first frame, so streaming adds only its per-node checks) on a
//   32 x 32-chunk terrain with 1 and 4 cameras, against a recursive walk of the same tree that
//   only computes the screen sizes of the nodes that the selection visits;
// - Terrain::GetHeight and Terrain::GetNormal at 10^6 random points (over the whole terrain, /0,
//   and over a 4 x 4-chunk corner whose maps stay in cache, /1), against a direct bilinear
//   sample of float arrays with the same layout (one array per chunk, element r x size + c with c
//   along Z and r along X; three arrays of decoded normals, normalised).
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/TerrainChunkFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kChunks = 32;                                    // per side
constexpr float    kWidth = 32.0f;
constexpr uint8_t  kVertices = 17;
constexpr uint32_t kPoints = 1000000;
constexpr uint32_t kNone = 0xFFFFFFFF;

float Relief( uint32_t i, uint8_t c, uint8_t r )
{
    const float x = float(i % kChunks) * 16.0f + float(r), z = float(i / kChunks) * 16.0f + float(c);
    return 10.0f * std::sin(0.05f * x) + 4.0f * std::cos(0.07f * z);
}

// A 32 x 32-chunk terrain with its tree and cameras looking down from 150 units over four spots
struct World
{
    std::unique_ptr<Terrain> t;
    std::vector<Object *> aCameras;
    World( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        t = std::make_unique<Terrain>();
        AddTestGrid(*t, kChunks, kChunks, kWidth, kVertices, Relief);
        for (uint32_t i = 0; i < t->GetChunkCount(); ++i) t->GetChunkGeometryMapAt(i)->ComputeNormals(false);
        const float aSpots[4][2] = { { 100, 100 }, { 900, 200 }, { 500, 500 }, { 200, 850 } };
        for (const auto &s : aSpots)
        {
            Object *c = Object::GetFactory()->CreateObject(Object::kTypeCamera, 0);
            c->GetTransform().SetTranslation(Vector3(s[0], 150.0f, s[1]), Transform::kGlobalSpace);
            c->GetTransform().Rotate(Vector3(1, 0, 0), -0.8f, Transform::kLocalSpace);
            c->Update(true);
            c->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
            aCameras.push_back(c);
        }
    }
    ~World( )
    {
        for (Object *p : aCameras) p->Release();
        t.reset();
        Kernel::GetInstance()->Shutdown();
    }
};

// The same walk with screen sizes only: a node's children are visited when it qualifies
uint32_t WalkScreenSizes( const TerrainChunkTree &o, uint32_t iNode, const std::vector<const ObjectCameraAttributes *> &a, float fThreshold )
{
    float fMax = 0.0f;
    for (const ObjectCameraAttributes *c : a) fMax = std::max(fMax, c->ComputeScreenSize(o.GetNodeAABBoxAt(iNode)));
    if (fMax < fThreshold) return 1;
    uint32_t n = 1;
    for (uint32_t k = 0; k < 4; ++k)
        if (o.GetNodeChildAt(iNode, k) != kNone) n += WalkScreenSizes(o, o.GetNodeChildAt(iNode, k), a, fThreshold);
    return n;
}

// Over the whole terrain (0), or over a corner of 4 x 4 chunks whose maps stay in cache (1)
struct Points
{
    std::vector<float> x, z;
    explicit Points( float fSide )
    {
        std::mt19937 oRandom(7);
        std::uniform_real_distribution<float> d(0.0f, fSide);
        for (uint32_t i = 0; i < kPoints; ++i) { x.push_back(d(oRandom)); z.push_back(d(oRandom)); }
    }
};
const Points &GetPoints( int64_t iCorner )
{
    static const Points aAll(kWidth * float(kChunks)), aCorner(kWidth * 4.0f);
    return iCorner ? aCorner : aAll;
}

// Plain float copies of every chunk's heights and decoded normals
struct Plain
{
    std::vector<std::vector<float>> h, nx, ny, nz;
    explicit Plain( const Terrain &t )
    {
        for (uint32_t i = 0; i < t.GetChunkCount(); ++i)
        {
            const TerrainGeometryMap &m = *t.GetChunkGeometryMapAt(i);
            h.emplace_back(); nx.emplace_back(); ny.emplace_back(); nz.emplace_back();
            for (uint8_t r = 0; r < kVertices; ++r)
                for (uint8_t c = 0; c < kVertices; ++c)
                {
                    h.back().push_back(m.GetHeight(c, r));
                    const Vector3 n = m.GetNormal(c, r);
                    nx.back().push_back(n.x); ny.back().push_back(n.y); nz.back().push_back(n.z);
                }
        }
    }
};

// Chunk, cell and weights of a point inside the terrain, then the blend
struct Sample
{
    uint32_t iChunk, c0, c1, r0, r1;
    float tc, tr;
    Sample( float x, float z )
    {
        const uint32_t col = std::min(uint32_t(x / kWidth), kChunks - 1), row = std::min(uint32_t(z / kWidth), kChunks - 1);
        iChunk = col + kChunks * row;
        Axis((z - kWidth * float(row)) / kWidth, c0, c1, tc);
        Axis((x - kWidth * float(col)) / kWidth, r0, r1, tr);
    }
    static void Axis( float f, uint32_t &i0, uint32_t &i1, float &t )
    {
        const float v = float(kVertices - 1) * std::min(std::max(f, 0.0f), 1.0f);
        i0 = std::min(uint32_t(v), uint32_t(kVertices - 2));
        i1 = i0 + 1;
        t = v - float(i0);
    }
    float Blend( const std::vector<float> &a ) const
    {
        const float *p = a.data();
        return tr * (tc * p[r1 * kVertices + c1] + (1.0f - tc) * p[r1 * kVertices + c0])
             + (1.0f - tr) * (tc * p[r0 * kVertices + c1] + (1.0f - tc) * p[r0 * kVertices + c0]);
    }
};

World &GetWorld( ) { static World o; return o; }

} // namespace

static void BM_TerrainChunkTree_Update( benchmark::State &oState )
{
    World &w = GetWorld();
    Array<Object *, 0> aCameras;
    for (int64_t i = 0; i < oState.range(0); ++i) aCameras.Add(w.aCameras[size_t(i)]);
    TerrainChunkTree &o = *w.t->GetChunkTree();
    for (auto _ : oState)
    {
        o.Update(aCameras);
        benchmark::DoNotOptimize(o.GetActiveNodeCount());
    }
    oState.counters["active"] = double(o.GetActiveNodeCount());
}
BENCHMARK(BM_TerrainChunkTree_Update)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

static void BM_TerrainChunkTree_Baseline_ScreenSizeWalk( benchmark::State &oState )
{
    World &w = GetWorld();
    std::vector<const ObjectCameraAttributes *> a;
    for (int64_t i = 0; i < oState.range(0); ++i) a.push_back(w.aCameras[size_t(i)]->GetCameraAttributes());
    const TerrainChunkTree &o = *w.t->GetChunkTree();
    uint32_t n = 0;
    for (auto _ : oState)
    {
        n = WalkScreenSizes(o, 0, a, o.GetNodeScreenSizeThreshold());    // a square grid: one root, node 0
        benchmark::DoNotOptimize(n);
    }
    oState.counters["visited"] = double(n);
}
BENCHMARK(BM_TerrainChunkTree_Baseline_ScreenSizeWalk)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

static void BM_Terrain_GetHeight( benchmark::State &oState )
{
    const Terrain &t = *GetWorld().t;
    const Points &p = GetPoints(oState.range(0));
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            float h = 0.0f;
            benchmark::DoNotOptimize(t.GetHeight(p.x[i], p.z[i], h));
            benchmark::DoNotOptimize(h);
        }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_Terrain_GetHeight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_Terrain_Baseline_DirectBilinearHeight( benchmark::State &oState )
{
    const Plain o(*GetWorld().t);
    const Points &p = GetPoints(oState.range(0));
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            const Sample s(p.x[i], p.z[i]);
            benchmark::DoNotOptimize(s.Blend(o.h[s.iChunk]));
        }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_Terrain_Baseline_DirectBilinearHeight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_Terrain_GetNormal( benchmark::State &oState )
{
    const Terrain &t = *GetWorld().t;
    const Points &p = GetPoints(oState.range(0));
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            Vector3 n;
            benchmark::DoNotOptimize(t.GetNormal(p.x[i], p.z[i], n));
            benchmark::DoNotOptimize(n);
        }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_Terrain_GetNormal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_Terrain_Baseline_DirectBilinearNormal( benchmark::State &oState )
{
    const Plain o(*GetWorld().t);
    const Points &p = GetPoints(oState.range(0));
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            const Sample s(p.x[i], p.z[i]);
            benchmark::DoNotOptimize(Vector3(s.Blend(o.nx[s.iChunk]), s.Blend(o.ny[s.iChunk]), s.Blend(o.nz[s.iChunk])).Normalized());
        }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_Terrain_Baseline_DirectBilinearNormal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
