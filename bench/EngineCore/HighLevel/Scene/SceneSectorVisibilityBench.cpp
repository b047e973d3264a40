// Computing the visibility sets of 64 leaves at resolution 8 over about 10,000 static occluder
// triangles, beside the named baseline: the same sampling of the same leaf pairs with every
// segment tested against every triangle. Target: at most 1/5 of the baseline.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// A corridor 512 long cut into 64 leaves of 8, with 834 small closed boxes (12 triangles each)
// standing in it as occluders
struct World
{
    Scene *s = nullptr;
    MeshFixtures::MeshPtr pMesh;
    // The object is never moved, so the mesh's corner positions serve as global ones. The brute
    // force reads these while the manager works from the mesh itself.
    std::vector<Vector3> aTriangles;                                // three corners each, global

    World( )
    {
        s = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        std::vector<MeshFixtures::P3> aCorners;
        std::vector<uint32_t> aIndices;
        // Twelve triangles over eight corners: 0 to 3 on the low z face, 4 to 7 on the high one,
        // in the corner order built below. 834 boxes give 10,008 triangles.
        static const uint32_t kBox[36] = { 0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1, 3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2 };
        for (uint32_t b = 0; b < 834; ++b)
        {
            // 139 columns times 6 rows use up all 834 boxes. The last, b = 833, starts at (500.8,
            // 6, 4), and with a size of 0.8 every box stays inside the 512 x 8 x 8 area.
            const float x = 4.0f + float(b % 139) * 3.6f, y = 1.0f + float((b / 139) % 6) * 1.0f, z = 1.0f + float(b % 5);
            const uint32_t i0 = uint32_t(aCorners.size());
            for (uint32_t c = 0; c < 8; ++c)
                aCorners.push_back({ x + ((c == 1 || c == 2 || c == 5 || c == 6) ? 0.8f : 0.0f), y + ((c == 2 || c == 3 || c == 6 || c == 7) ? 0.8f : 0.0f), z + (c >= 4 ? 0.8f : 0.0f) });
            for (uint32_t k : kBox) aIndices.push_back(i0 + k);
        }
        for (uint32_t k : aIndices) aTriangles.push_back(Vector3(aCorners[k][0], aCorners[k][1], aCorners[k][2]));
        pMesh = MeshFixtures::NewMesh();
        MeshFixtures::Fill(*pMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPC, aCorners, &aIndices);
        pMesh->ComputeBoundingVolumes();
        Object *p = s->CreateObject(Object::kTypeShape);
        p->SetVisible(true);
        p->GetShapeAttributes()->CreateMeshInstance(pMesh.get());
        // Marks the mesh as an occluder for the manager, to match the baseline, which tests all
        // its triangles.
        p->GetShapeAttributes()->GetMeshInstance()->SetRenderOption(GFXMeshInstance::kRenderOptionStaticOccluder, true);
        p->Update(true);
        SceneSectorManager &m = *s->GetSectorManager();
        // Six halvings of the length give 2^6 = 64 leaves, each 512 / 64 = 8 long; the rebuild
        // benchmark checks that count.
        m.SetMaxDepth(6);
        m.SetMinLeafSize(Vector3(1.0f));
        m.SetMaxArea(Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(512.0f, 8.0f, 8.0f)));
    }
    ~World( )
    {
        // The scene and then the mesh go here, so a World must be destroyed before the kernel
        // shuts down.
        s->Release();
        pMesh.reset();
    }
};

// The same sampling as the sets' computation, every segment against every triangle
bool BruteForceVisible( const Box &F, const Box &T, uint32_t iResolution, const std::vector<Vector3> &aTriangles )
{
    const Vector3 cf = (F.min + F.max) * 0.5f, ct = (T.min + T.max) * 0.5f;
    const float df = (F.max - F.min).Length(), dt = (T.max - T.min).Length();
    // Boxes whose bounding spheres touch count as visible without sampling. For leaves of 8 the
    // limit is 192 squared: neighbours at 8 apart (64) pass, while leaves at 16 apart (256) are
    // sampled.
    if ((cf - ct).SqrLength() <= ((df + dt) * 0.5f) * ((df + dt) * 0.5f)) return true;
    // At resolution 8 the samples run from 0.125 to 0.875, 7 per axis and 343 per pair. These
    // steps are exact in binary, so the last one is not lost to rounding.
    const float step = 1.0f / float(iResolution), high = 1.0f - step;
    const Vector3 E = F.max - F.min, G = T.max - T.min;
    for (float u = step; u <= high; u += step)
        for (float v = step; v <= high; v += step)
            for (float w = step; w <= high; w += step)
            {
                const Vector3 P = F.min + Vector3(u * E.x, v * E.y, w * E.z);
                const float r1 = Math::Rand(step, high), r2 = Math::Rand(step, high), r3 = Math::Rand(step, high);
                Ray3 r(T.min + Vector3(r1 * G.x, r2 * G.y, r3 * G.z), P);
                float d2 = 0.0f;
                // The ray is cut where it meets F and turned round, so that it starts on F's
                // surface and heads for T; triangles inside F before that point do not block it.
                if (r.Intersect(F, d2)) { r.SetLength(std::sqrt(d2)); r = r.GetInverse(); }
                if (!r.Intersect(T, d2)) continue;
                // Ending 0.1 short of T leaves out triangles at or beyond its surface.
                r.SetLength(std::sqrt(d2) - 0.1f);
                bool bHit = false;
                for (size_t k = 0; k + 2 < aTriangles.size() && !bHit; k += 3)
                    bHit = r.Intersect(aTriangles[k], aTriangles[k + 1], aTriangles[k + 2], false);
                // One clear segment settles the pair, so hidden pairs cost the most: up to 343 x
                // 10,008 triangle tests.
                if (!bHit) return true;
            }
    return false;
}

} // namespace

static void BM_SceneSectors_RebuildPVS64( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    {
        World o;
        SceneSectorManager &m = *o.s->GetSectorManager();
        for (auto _ : oState)
        {
            // Seeding in every iteration makes each one draw the same random end points and do the
            // same work.
            Math::SetRandomSeed(1);
            // The leaves are counted after the rebuild because nothing earlier in this benchmark
            // sectorizes the scene.
            if (!m.RebuildPVS() || m.GetLeafSectorsCount() != 64) oState.SkipWithError("no sets");
        }
        oState.counters["gain"] = m.ComputePVSAverageGain();
    }
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_SceneSectors_RebuildPVS64)->Unit(benchmark::kMillisecond);

static void BM_SceneSectors_Baseline_BruteForceSampling( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    {
        World o;
        SceneSectorManager &m = *o.s->GetSectorManager();
        // The baseline never calls RebuildPVS, so it has to build the leaves itself, before the
        // timing starts.
        m.Sectorize();
        std::vector<Box> aLeaves;
        for (uint32_t i = 0; i < m.GetSectorsCount(); ++i)
            if (!m.DoSectorHasChildren(i)) aLeaves.push_back(m.GetSectorBoundingBox(i));
        uint32_t nHidden = 0;
        for (auto _ : oState)
        {
            Math::SetRandomSeed(1);
            // Reset so that the counter reports a single pass and not the sum over iterations.
            nHidden = 0;
            for (size_t i = 0; i < aLeaves.size(); ++i)
                for (size_t j = i + 1; j < aLeaves.size(); ++j)
                {
                    // Both directions are tested because the first box is sampled on a grid and
                    // the second at random. 64 leaves make 2,016 pairs and 4,032 calls.
                    nHidden += BruteForceVisible(aLeaves[i], aLeaves[j], 8, o.aTriangles) ? 0 : 1;
                    nHidden += BruteForceVisible(aLeaves[j], aLeaves[i], 8, o.aTriangles) ? 0 : 1;
                }
        }
        oState.counters["hidden"] = nHidden;
    }
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_SceneSectors_Baseline_BruteForceSampling)->Unit(benchmark::kMillisecond);
