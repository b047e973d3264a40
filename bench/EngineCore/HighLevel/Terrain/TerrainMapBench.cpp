// Terrain map samples at 10^6 random points, each beside its named baseline (target: at most 2x):
// - TerrainGeometryMap::GetInterpolatedHeight of a 33-vertex map against a direct bilinear sample
//   of a float array with the same layout;
// - TerrainGeometryMap::GetInterpolatedNormal of the same map against the same sample of three
//   float arrays of decoded normals, normalised;
// - TerrainHeightMap::GetInterpolatedValue of a 256 x 256 map against a direct bilinear sample of
//   a float array with the same layout.
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times three interpolated map queries, each followed by a hand-written bilinear sample of plain
// float arrays. The benchmarks all read the same million (u, v) pairs from GetPoints, and Relief
// supplies the heights on both sides of a pair, so the two do the same work on the same data. Cell
// turns a pair into four indexes and two weights, and its Blend reads the array. Maps and arrays
// are filled before the timed loops, so only the sampling is measured.
constexpr uint32_t kPoints = 1000000;
constexpr uint32_t kVertices = 33;
constexpr uint32_t kSide = 256;

// The fixed seed gives the same sequence on every run with the same library, which keeps results
// comparable between runs.
struct Points
{
    std::vector<float> u, v;
    Points( )
    {
        std::mt19937 oRandom(11);
        std::uniform_real_distribution<float> d(0.0f, 1.0f);
        for (uint32_t i = 0; i < kPoints; ++i) { u.push_back(d(oRandom)); v.push_back(d(oRandom)); }
    }
};
// Built on the first call and then shared; callers fetch it before their timed loop so that the
// drawing of the numbers is not timed.
const Points &GetPoints( ) { static const Points o; return o; }

float Relief( uint32_t c, uint32_t r ) { return 10.0f * std::sin(0.3f * float(c)) + 4.0f * std::cos(0.2f * float(r)); }

// The plain form: cells and weights along both axes, as the maps compute them, then the blend
struct Cell
{
    uint32_t c0, c1, r0, r1;
    float tc, tr;
    // Square grids: a geometry map of n vertices scales by n - 1, a height map of n texels by n;
    // the last index is n - 1 in both
    Cell( float u, float v, uint32_t iScale, uint32_t iLast )
    {
        // u picks the columns and v the rows; Blend relies on this when it multiplies only the row
        // by the stride.
        Axis(u, iScale, iLast, c0, c1, tc);
        Axis(v, iScale, iLast, r0, r1, tr);
    }
    static void Axis( float f, uint32_t iScale, uint32_t iLast, uint32_t &i0, uint32_t &i1, float &t )
    {
        // f must not be negative, because the conversion to unsigned comes before the clamp. With
        // scale 32, f = 0.51 gives x = 16.32, so i0 = 16, i1 = 17 and t = 0.32.
        const float x = float(iScale) * f;
        i0 = uint32_t(x);
        if (i0 > iLast) i0 = iLast;
        i1 = i0 < iLast ? i0 + 1 : iLast;
        // At the last index both ends are the same element, so the weight no longer matters. With
        // scale 256 and last index 255, f = 0.999 gives x = 255.744, hence i0 = i1 = 255 and t =
        // 1.
        t = i0 == i1 ? 1.0f : x - float(i0);
    }
    // Blends along the columns first, then between the two rows. With tc = 0.25 and tr = 0.5, a
    // row r0 of 0 and 4 gives 1, a row r1 of 8 and 12 gives 9, and the result is 5. The array must
    // hold rows of iStride elements up to row r1.
    float Blend( const float *p, uint32_t iStride ) const
    {
        return tr * (tc * p[r1 * iStride + c1] + (1.0f - tc) * p[r1 * iStride + c0])
             + (1.0f - tr) * (tc * p[r0 * iStride + c1] + (1.0f - tc) * p[r0 * iStride + c0]);
    }
};

struct GeometryMap
{
    TerrainGeometryMap m;
    std::vector<float> aHeights, aX, aY, aZ;
    GeometryMap( )
    {
        // Rows form the outer loop, so element (c, r) lands at r * 33 + c, the index Blend
        // computes.
        for (uint32_t r = 0; r < kVertices; ++r)
            for (uint32_t c = 0; c < kVertices; ++c) aHeights.push_back(Relief(c, r));
        m.SetHeights(uint8_t(kVertices), aHeights.data());
        // Has to follow SetHeights, since the normals come from the heights, and precede the
        // GetNormal calls that copy them out.
        m.ComputeNormals(false);
        for (uint32_t r = 0; r < kVertices; ++r)
            for (uint32_t c = 0; c < kVertices; ++c)
            {
                const Vector3 n = m.GetNormal(uint8_t(c), uint8_t(r));
                aX.push_back(n.x);
                aY.push_back(n.y);
                aZ.push_back(n.z);
            }
    }
};

} // namespace

static void BM_TerrainGeometryMap_GetInterpolatedHeight( benchmark::State &oState )
{
    const GeometryMap o;
    const Points &p = GetPoints();
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(o.m.GetInterpolatedHeight(p.u[i], p.v[i]));
    // One iteration covers all the points, so the item rate is per sample while the reported time
    // is per million. The product is 64-bit because 5,000 iterations already exceed 32 bits.
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_TerrainGeometryMap_GetInterpolatedHeight)->Unit(benchmark::kMillisecond);

static void BM_TerrainGeometryMap_Baseline_DirectBilinearHeight( benchmark::State &oState )
{
    const GeometryMap o;
    const Points &p = GetPoints();
    const float *h = o.aHeights.data();
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(Cell(p.u[i], p.v[i], kVertices - 1, kVertices - 1).Blend(h, kVertices));
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_TerrainGeometryMap_Baseline_DirectBilinearHeight)->Unit(benchmark::kMillisecond);

static void BM_TerrainGeometryMap_GetInterpolatedNormal( benchmark::State &oState )
{
    const GeometryMap o;
    const Points &p = GetPoints();
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(o.m.GetInterpolatedNormal(p.u[i], p.v[i]));
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_TerrainGeometryMap_GetInterpolatedNormal)->Unit(benchmark::kMillisecond);

static void BM_TerrainGeometryMap_Baseline_DirectBilinearNormal( benchmark::State &oState )
{
    const GeometryMap o;
    const Points &p = GetPoints();
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            // One cell serves all three components, so indexes and weights are computed once per
            // point.
            const Cell c(p.u[i], p.v[i], kVertices - 1, kVertices - 1);
            // Blending unit vectors shortens them: halfway between (1, 0, 0) and (0, 1, 0) the
            // length is about 0.71, hence the normalising.
            benchmark::DoNotOptimize(Vector3(c.Blend(o.aX.data(), kVertices), c.Blend(o.aY.data(), kVertices), c.Blend(o.aZ.data(), kVertices)).Normalized());
        }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_TerrainGeometryMap_Baseline_DirectBilinearNormal)->Unit(benchmark::kMillisecond);

static void BM_TerrainHeightMap_GetInterpolatedValue( benchmark::State &oState )
{
    Log::Enable(false);
    TerrainHeightMap *m = nullptr;
    // The map comes back through the pointer and is held until the Release after the last sample.
    TerrainHeightMap::Create(&m);
    m->SetSize(uint16_t(kSide), uint16_t(kSide));
    for (uint32_t z = 0; z < kSide; ++z)
        for (uint32_t x = 0; x < kSide; ++x) m->SetValue(uint16_t(x), uint16_t(z), Relief(x, z));
    const Points &p = GetPoints();
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(m->GetInterpolatedValue(p.u[i], p.v[i]));
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
    m->Release();
}
BENCHMARK(BM_TerrainHeightMap_GetInterpolatedValue)->Unit(benchmark::kMillisecond);

static void BM_TerrainHeightMap_Baseline_DirectBilinear( benchmark::State &oState )
{
    // Filled in the order z, then x, so texel (x, z) sits at z * 256 + x, as Blend expects with a
    // stride of kSide.
    std::vector<float> a;
    for (uint32_t z = 0; z < kSide; ++z)
        for (uint32_t x = 0; x < kSide; ++x) a.push_back(Relief(x, z));
    const Points &p = GetPoints();
    for (auto _ : oState)
        for (uint32_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(Cell(p.u[i], p.v[i], kSide, kSide - 1).Blend(a.data(), kSide));
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_TerrainHeightMap_Baseline_DirectBilinear)->Unit(benchmark::kMillisecond);
