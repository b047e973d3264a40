// Frustum culling of 10^5 spheres and boxes against branch-free reference loops.

#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times how many of 100000 seeded random spheres or boxes pass one fixed camera frustum. Each
// engine test is paired with a handwritten loop that evaluates all six planes with no early exit.
// Camera, Spheres and Boxes run before the timing loop, so only culling is measured, and both
// halves of a pair see the same objects. The count of each pass goes to DoNotOptimize, which keeps
// the compiler from dropping the work.
constexpr size_t kCount = 100000;

Frustum Camera( )
{
    Quaternion q;
    q.SetAxisAngle(Vector3(0, 1, 0), 0.4f);
    Matrix44 oPlacement, oView, oProjection;
    oPlacement.CreateTransfo(Vector3(0, 2, 10), q);
    oView.SetInverse(oPlacement);
    oProjection.CreatePersp(1.2f, 0.6f, 0.5f, 200.0f, false);
    return Frustum(oView, oProjection);
}

std::vector<Sphere> Spheres( )
{
    std::mt19937 oRng(9);
    std::uniform_real_distribution<float> oPos(-150.0f, 150.0f), oRad(0.1f, 5.0f);
    std::vector<Sphere> a;
    for (size_t k = 0; k < kCount; ++k) a.emplace_back(Vector3(oPos(oRng), oPos(oRng), oPos(oRng)), oRad(oRng));
    return a;
}

std::vector<Box> Boxes( )
{
    std::vector<Box> a;
    // Each box is the cube around a sphere: centre 10 and radius 2 give 8 to 12 on that axis. The
    // box scene therefore has the same positions and sizes as the sphere scene.
    for (const Sphere &s : Spheres()) a.emplace_back(s.center - Vector3(s.radius), s.center + Vector3(s.radius));
    return a;
}

void BM_FrustumSpheres( benchmark::State &state )
{
    const Frustum f = Camera();
    const std::vector<Sphere> a = Spheres();
    for (auto _ : state)
    {
        uint32_t n = 0;
        for (const Sphere &s : a) n += f.IntersectFast(s);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
BENCHMARK(BM_FrustumSpheres);

// Reference: all six distances, combined without branches.
void BM_BranchFreeSpheres( benchmark::State &state )
{
    const Frustum f = Camera();
    const std::vector<Sphere> a = Spheres();
    for (auto _ : state)
    {
        uint32_t n = 0;
        for (const Sphere &s : a)
        {
            uint32_t bIn = 1;
            // The positive side of a plane is inside, and a sphere fails only once it lies wholly
            // behind one: with radius 2, a distance of -1.5 passes and -2 fails. The & never
            // short-circuits, so all six distances are computed even after a failure.
            for (uint8_t i = 0; i < 6; ++i) bIn &= uint32_t(f.GetPlane(i).ComputePointDistance(s.center) > -s.radius);
            n += bIn;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
BENCHMARK(BM_BranchFreeSpheres);

void BM_FrustumBoxes( benchmark::State &state )
{
    const Frustum f = Camera();
    const std::vector<Box> a = Boxes();
    for (auto _ : state)
    {
        uint32_t n = 0;
        for (const Box &b : a) n += f.IntersectFast(b);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
BENCHMARK(BM_FrustumBoxes);

// Reference: the corner farthest along each normal (the positive vertex), selected without branches.
void BM_BranchFreeBoxes( benchmark::State &state )
{
    const Frustum f = Camera();
    const std::vector<Box> a = Boxes();
    for (auto _ : state)
    {
        uint32_t n = 0;
        for (const Box &b : a)
        {
            uint32_t bIn = 1;
            for (uint8_t i = 0; i < 6; ++i)
            {
                const Plane &p = f.GetPlane(i);
                const float x = p.normal.x > 0.0f ? b.max.x : b.min.x;
                const float y = p.normal.y > 0.0f ? b.max.y : b.min.y;
                const float z = p.normal.z > 0.0f ? b.max.z : b.min.z;
                // If even this corner is not in front of the plane, the whole box is behind it.
                // For normal (1, 0, 0), distance -10 and x from 8 to 12, the corner x is 12 and 12
                // - 10 = 2 passes, although the box straddles the plane.
                bIn &= uint32_t(p.normal.x * x + p.normal.y * y + p.normal.z * z + p.distance > 0.0f);
            }
            n += bIn;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
BENCHMARK(BM_BranchFreeBoxes);

} // namespace
