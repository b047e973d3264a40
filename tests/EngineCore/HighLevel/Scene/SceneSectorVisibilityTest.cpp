// Visibility sets of the sector tree: a corridor of eight leaves cut in two by an occluder wall
// inside one of them.
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "support/TerrainChunkFixture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Corvane { namespace EngineCore {
struct ObjectTestAccess
{
    static void SetBox( Object &o, const Box &b )
    {
        o.oBoundingBox = b;
        o.iState &= ~Object::kStateBoundingVolumesOutOfDate;
    }
};
}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;

namespace {

Box B( float x0, float y0, float z0, float x1, float y1, float z1 ) { return Box(Vector3(x0, y0, z0), Vector3(x1, y1, z1)); }

class SceneSectorVisibilityTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    SceneSectorManager *m = nullptr;
    MeshFixtures::MeshPtr pWallMesh;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        m = s->GetSectorManager();
        Math::SetRandomSeed(7);
        // The corridor: x 0..64, y and z 0..8; cut into eight slabs of 8 along X
        Object *p = s->CreateObject(Object::kTypeShape);
        ObjectTestAccess::SetBox(*p, B(0, 0, 0, 64, 8, 8));
        m->SetMaxDepth(3);
        m->SetMinLeafSize(Vector3(1.0f));
    }
    void TearDown( ) override
    {
        s->Release();
        pWallMesh.reset();
        k.Shutdown();
    }
    // A wall across the corridor, a closed box x 35..37 inside the leaf 32..40, a static occluder
    // when asked. (A wall on a leaf face would not count: lines of sight stop 0.1 short of the
    // target box.)
    Object *Wall( bool bOccluder )
    {
        pWallMesh = MeshFixtures::NewMesh();
        const std::vector<MeshFixtures::P3> aCorners = { { 35, -1, -1 }, { 37, -1, -1 }, { 37, 9, -1 }, { 35, 9, -1 },
                                                         { 35, -1, 9 }, { 37, -1, 9 }, { 37, 9, 9 }, { 35, 9, 9 } };
        const std::vector<uint32_t> aIndices = { 0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                                 3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2 };
        MeshFixtures::Fill(*pWallMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPC, aCorners, &aIndices);
        pWallMesh->ComputeBoundingVolumes();
        Object *p = s->CreateObject(Object::kTypeShape);
        p->SetVisible(true);
        p->GetShapeAttributes()->CreateMeshInstance(pWallMesh.get());
        p->GetShapeAttributes()->GetMeshInstance()->SetRenderOption(GFXMeshInstance::kRenderOptionStaticOccluder, bOccluder);
        ObjectTestAccess::SetBox(*p, B(35, -1, -1, 37, 9, 9));
        return p;
    }
    std::vector<uint32_t> Leaves( ) const
    {
        std::vector<uint32_t> a;
        for (uint32_t i = 0; i < m->GetSectorsCount(); ++i)
            if (!m->DoSectorHasChildren(i)) a.push_back(i);
        return a;
    }
    static Vector3 Centre( const Box &b ) { return (b.min + b.max) * 0.5f; }
    // Hidden: one leaf left of the wall's leaf, the other right of it, and bounding spheres apart
    bool Expected( uint32_t a, uint32_t b ) const
    {
        const Box &A = m->GetSectorBoundingBox(a), &C = m->GetSectorBoundingBox(b);
        const auto Left = []( const Box &o ) { return o.max.x <= 32.0f; };
        const auto Right = []( const Box &o ) { return o.min.x >= 40.0f; };
        if (!((Left(A) && Right(C)) || (Right(A) && Left(C)))) return true;
        const float r = ((A.max - A.min).Length() + (C.max - C.min).Length()) * 0.5f;
        return (Centre(A) - Centre(C)).SqrLength() <= r * r;
    }
};

TEST_F(SceneSectorVisibilityTest, AWallHidesTheFarSideAndInteriorBitsSummariseTheirLeaves)
{
    Wall(true);
    ASSERT_TRUE(m->RebuildPVS());
    EXPECT_TRUE(m->HasPVS());
    ASSERT_EQ(m->GetSectorsCount(), 15u);
    EXPECT_EQ(m->GetProgressPosition(), 15u);
    EXPECT_EQ(m->GetProgressMaxPosition(), 15u);
    EXPECT_EQ(m->GetProgressStepDescr(), String("Complete"));
    const std::vector<uint32_t> aLeaves = Leaves();
    ASSERT_EQ(aLeaves.size(), 8u);
    uint32_t nHidden = 0, nPairs = 0;
    for (uint32_t a : aLeaves)
        for (uint32_t b : aLeaves)
        {
            EXPECT_EQ(m->AreSectorsMutuallyVisible(a, b), a == b || Expected(a, b)) << a << " -> " << b;
            if (a != b) { ++nPairs; nHidden += Expected(a, b) ? 0 : 1; }
        }
    EXPECT_GT(nHidden, 0u);
    EXPECT_FLOAT_EQ(m->ComputePVSAverageGain(), float(nHidden) / float(nPairs));
    // An interior sector is visible from a leaf exactly when a leaf below it is
    for (uint32_t a : aLeaves)
        for (uint32_t i = 0; i < m->GetSectorsCount(); ++i)
        {
            if (!m->DoSectorHasChildren(i)) continue;
            bool bAny = false;
            for (uint32_t b : aLeaves)
            {
                uint32_t p = b;
                while (p != SceneSectorManager::kNone && p != i) p = m->GetSectorAt(p)->iParent;
                if (p == i && m->AreSectorsMutuallyVisible(a, b)) bAny = true;
            }
            EXPECT_EQ(m->AreSectorsMutuallyVisible(a, i), bAny) << a << " -> interior " << i;
        }
}

TEST_F(SceneSectorVisibilityTest, AreaResolutionAndFailures)
{
    // A leaf outside the computation area sees only itself; others still compute towards it
    Wall(true);
    m->SetPVSComputationArea(B(0, -1, -1, 31, 9, 9));
    ASSERT_TRUE(m->RebuildPVS());
    for (uint32_t a : Leaves())
        for (uint32_t b : Leaves())
        {
            const bool bOutside = m->GetSectorBoundingBox(a).min.x > 31.0f;
            if (bOutside) EXPECT_EQ(m->AreSectorsMutuallyVisible(a, b), a == b) << a << " -> " << b;
            else EXPECT_EQ(m->AreSectorsMutuallyVisible(a, b), a == b || Expected(a, b)) << a << " -> " << b;
        }

    // Fewer than 8 sectors: false, no sets
    m->SetMaxDepth(2);
    EXPECT_FALSE(m->RebuildPVS());
    EXPECT_FALSE(m->HasPVS());
}

TEST_F(SceneSectorVisibilityTest, LinesOfSightOverTheTerrain)
{
    // A terrain under the corridor (heights across x every unit, z 0..8), with or without a ridge
    // of height 8 over x 34..38 that every line of sight from one side of the wall to the other
    // passes under. The map's elements run along Z within each X step (x N + z).
    const auto Terrain = [&]( bool bRidge ) {
        constexpr uint8_t N = 65;
        std::vector<float> aHeights(N * N, 0.0f);
        if (bRidge)
            for (uint32_t z = 0; z < N; ++z)
                for (uint32_t x = 34; x <= 38; ++x) aHeights[x * N + z] = 8.0f;
        ASSERT_TRUE(s->CreateTerrain());
        ASSERT_TRUE(AddTestChunk(*s->GetTerrain(), B(0, 0, 0, 64, bRidge ? 8.0f : 0.0f, 8), Vector3(0.0f), N, aHeights.data()));
    };
    const auto Check = [&]( bool bWallCounts ) {
        for (uint32_t a : Leaves())
            for (uint32_t b : Leaves())
                EXPECT_EQ(m->AreSectorsMutuallyVisible(a, b), a == b || !bWallCounts || Expected(a, b)) << a << " -> " << b;
    };
    Wall(true);
    // Flat ground: every line of sight runs over it and never under, so it is seen past the wall
    Terrain(false);
    ASSERT_TRUE(m->RebuildPVS());
    ASSERT_EQ(Leaves().size(), 8u);
    Check(false);
    // Under the ridge the occluders decide again
    Terrain(true);
    ASSERT_TRUE(m->RebuildPVS());
    ASSERT_EQ(Leaves().size(), 8u);
    Check(true);
}

TEST_F(SceneSectorVisibilityTest, WithoutOccludersTheTreeHasNoSets)
{
    Wall(false);                                                    // a shape, but no static occluder
    ASSERT_TRUE(m->RebuildPVS());
    EXPECT_FALSE(m->HasPVS());
    EXPECT_EQ(m->GetProgressStepDescr(), String("Complete"));
    for (uint32_t i = 0; i < m->GetSectorsCount(); ++i) EXPECT_TRUE(m->GetSectorAt(i)->oPVS.IsEmpty());
    EXPECT_EQ(m->ComputePVSAverageGain(), 0.0f);
}

TEST_F(SceneSectorVisibilityTest, AnotherThreadCancels)
{
    Wall(true);
    m->SetPVSComputationResolution(64);                             // long enough to be stopped
    std::thread t([this] {
        while (m->GetProgressPosition() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m->GetProgressCancel()->store(true, std::memory_order_release);
    });
    const bool bResult = m->RebuildPVS();
    t.join();
    EXPECT_FALSE(bResult);
    EXPECT_EQ(m->GetProgressStepDescr(), String("Cancelled"));
    EXPECT_FALSE(m->HasPVS());
    for (uint32_t i = 0; i < m->GetSectorsCount(); ++i) EXPECT_TRUE(m->GetSectorAt(i)->oPVS.IsEmpty());
}

} // namespace
