// Segment queries on 10^5 triangles: the tree against a brute-force loop with the same ray test,
// and the build time.

#include "EngineCore/LowLevel/Core/Octree.h"
#include "EngineCore/LowLevel/Core/Ray3.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times two kinds of segment query on an octree over random triangles, and the building of such a
// tree. The query benchmarks share one Scene, which GetScene builds on first use, and step
// cyclically through its 256 rays. The brute-force loop reads its triangles back from that same
// tree, so both methods answer over identical geometry.
constexpr uint32_t kTriangles = 100000;

// A city-like soup: small triangles scattered through a 1000-unit cube.
Array<Vector3, 0> Soup( uint32_t n )
{
    std::mt19937 oRng(21);
    std::uniform_real_distribution<float> oPos(-500.0f, 500.0f), oSize(-4.0f, 4.0f);
    Array<Vector3, 0> v;
    v.Reserve(3 * n);
    for (uint32_t k = 0; k < n; ++k)
    {
        const Vector3 c(oPos(oRng), oPos(oRng), oPos(oRng));
        // Three consecutive vertices form one triangle, with no sharing. The other two corners lie
        // within 4 units of c on each axis, so a triangle near the border can reach slightly
        // outside the cube.
        v.Add(c);
        v.Add(c + Vector3(oSize(oRng), oSize(oRng), oSize(oRng)));
        v.Add(c + Vector3(oSize(oRng), oSize(oRng), oSize(oRng)));
    }
    return v;
}

std::vector<Ray3> Rays( )
{
    std::mt19937 oRng(22);
    std::uniform_real_distribution<float> oPos(-500.0f, 500.0f), oLen(-60.0f, 60.0f);
    std::vector<Ray3> a;
    for (int k = 0; k < 256; ++k)
    {
        const Vector3 o(oPos(oRng), oPos(oRng), oPos(oRng));
        // The end point is at most 60 units away per axis, about 104 in length, so a segment
        // crosses only a small part of the scene.
        a.emplace_back(o, o + Vector3(oLen(oRng), oLen(oRng), oLen(oRng)));
    }
    return a;
}

struct Scene
{
    Octree oTree;
    std::vector<Ray3> aRays = Rays();
    Scene( ) { oTree.Build(Soup(kTriangles), 32); }
};

const Scene &GetScene( )
{
    // Built once, on the first call. Callers fetch it before their timing loop, so the build does
    // not count towards a query.
    static const Scene oScene;
    return oScene;
}

void BM_OctreeNearest( benchmark::State &state )
{
    const Scene &s = GetScene();
    size_t k = 0;
    for (auto _ : state)
    {
        float d;
        // The mask wraps the index, so k = 256 reads ray 0 again. It relies on Rays making exactly
        // 256 entries; another count needs another mask.
        benchmark::DoNotOptimize(s.oTree.FindNearestIntersection(s.aRays[k++ & 255], false, d));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_OctreeNearest);

void BM_OctreeCheck( benchmark::State &state )
{
    Scene &s = const_cast<Scene &>(GetScene());
    size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.oTree.CheckIntersection(s.aRays[k++ & 255], false));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_OctreeCheck);

// Baseline: every triangle tested with the same ray test.
void BM_BruteForceNearest( benchmark::State &state )
{
    const Scene &s = GetScene();
    const Octree &t = s.oTree;
    size_t k = 0;
    for (auto _ : state)
    {
        const Ray3 &r = s.aRays[k++ & 255];
        float fBest = 3.4028235e38f;
        for (uint32_t i = 0; i < t.GetTriangleCount(); ++i)
        {
            float d;
            // d is read only after a hit, because && stops first on a miss. fBest starts at the
            // largest finite float, so the first nearer hit replaces it and a ray that hits
            // nothing leaves it unchanged.
            if (r.Intersect(t.GetTrianglePointAt(i, 0), t.GetTrianglePointAt(i, 1), t.GetTrianglePointAt(i, 2), t.GetTriangleNormalAt(i), d, false) && d < fBest)
                fBest = d;
        }
        benchmark::DoNotOptimize(fBest);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_BruteForceNearest);

void BM_OctreeBuild( benchmark::State &state )
{
    const Array<Vector3, 0> v = Soup(uint32_t(state.range(0)));
    for (auto _ : state)
    {
        // A new tree in each iteration means its destruction is timed along with the build.
        Octree t;
        t.Build(v, 32);
        benchmark::DoNotOptimize(t.GetNodeCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OctreeBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
