#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/TerrainTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Corvane { namespace EngineCore {
struct ObjectTestAccess
{
    static void SetSector( Object &o, uint32_t i ) { o.iSector = i; }
};
}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;

namespace {

constexpr float kPi = 3.14159265358979f;

class TerrainVegetationTest : public TerrainTestFixture
{
protected:
    void Update( Object *pCamera )
    {
        Array<Object *, 0> a;
        if (pCamera) a.Add(pCamera);
        t->Update(a);
    }
    // A grass layer of view distance v and grass size s affecting the given chunks
    uint32_t GrassLayer( float v, const Vector2 &s, std::initializer_list<uint32_t> aChunks )
    {
        uint32_t i = 0;
        EXPECT_TRUE(t->AddVegetationLayer(i));
        t->SetVegetationLayerGrassViewDistanceAt(i, v);
        t->SetVegetationLayerGrassSizeAt(i, s);
        for (uint32_t c : aChunks) EXPECT_TRUE(t->AddChunkVegetationLayerInfluence(c, i));
        return i;
    }
    // An upright anchor at the global point w of chunk c
    void Anchor( uint32_t c, uint32_t l, const Vector3 &w, float fScale = 1.0f, uint32_t iColor = 0x102030FF )
    {
        GFXColor o;
        o.SetR8G8B8A8(iColor);
        ASSERT_TRUE(t->AddChunkVegetationAnchor(c, l, w - t->GetChunkPositionAt(c), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), fScale, o));
    }
    std::vector<Vector3> Visible( uint32_t l )
    {
        std::vector<Vector3> a;
        for (const GFXEntityAnchor &e : t->GetVegetationLayerVisibleAnchors(l))
            a.push_back(Vector3(e.oMatrix.GetAt(0, 3), e.oMatrix.GetAt(1, 3), e.oMatrix.GetAt(2, 3)));
        return a;
    }
    std::vector<Vector3> Stored( uint32_t c, uint32_t l )
    {
        std::vector<Vector3> a;
        for (uint32_t j = 0; j < t->GetChunkVegetationAnchorCount(c, l); ++j)
            a.push_back(t->GetChunkVegetationAnchorPosition(c, l, j) + t->GetChunkPositionAt(c));
        return a;
    }
};

void ExpectPoints( const std::vector<Vector3> &a, const std::vector<Vector3> &b )
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-4f) << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-4f) << i;
        EXPECT_NEAR(a[i].z, b[i].z, 1e-4f) << i;
    }
}

// ------------------------------------------------------------------------------------------------
// Fading, placement matrix and view distance

TEST_F(TerrainVegetationTest, AnchorsFadeTowardsTheViewDistance)
{
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 64.0f));                       // chunk centre (32, 0, 32)
    const uint32_t l = GrassLayer(40.0f, Vector2(2.0f, 4.0f), { 0 });
    // Straight ahead of a camera at (32, 1, 96) looking along -Z, at distance d, added nearest first
    struct Row { float d; float fScale; int iAlpha; };
    const Row aRows[] = {
        { 20.0f, 1.0f, 255 },                                       // within half of V squared
        { 30.0f, 0.5f, 223 },                                       // 0.75 V: fade 0.875
        { 35.0f, 1.0f, 119 },                                       // 1 - (1225 - 800) / 800
        { 40.0f, 1.0f,   0 },                                       // at V: fade 0, still listed
        { 41.0f, 1.0f,  -1 },                                       // beyond V: dropped
    };
    for (const Row &r : aRows) Anchor(0, l, Vector3(32, 1, 96 - r.d), r.fScale);
    Update(Camera(Vector3(32, 1, 96), 0.0f));

    const auto &a = t->GetVegetationLayerVisibleAnchors(l);
    ASSERT_EQ(a.GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)                                // farthest first
    {
        const Row &r = aRows[3 - i];
        const GFXEntityAnchor &e = a[i];
        SCOPED_TRACE(r.d);
        EXPECT_EQ(int(e.oColor.GetR8G8B8A8() & 0xFF), r.iAlpha);
        EXPECT_EQ(e.oColor.GetR8G8B8A8() >> 8, 0x102030u);
        const float q = (float(t->GetChunkVegetationAnchorScale(0, l, i + 1)) / 127.0f);  // stored farthest first: 41, 40, ...
        EXPECT_NEAR(e.oMatrix.GetAt(0, 0), 127.0f * 2.0f * q, 1e-5f);    // right x grass width
        EXPECT_NEAR(e.oMatrix.GetAt(1, 1), 127.0f * 4.0f * q, 1e-5f);    // up x grass height
        EXPECT_NEAR(e.oMatrix.GetAt(2, 2), 127.0f * 2.0f * q, 1e-5f);    // front x grass width
        EXPECT_EQ(e.oMatrix.GetAt(1, 0), 0.0f);
        EXPECT_NEAR(e.oMatrix.GetAt(2, 3), 96.0f - r.d, 1e-5f);
        EXPECT_EQ(e.oMatrix.GetAt(3, 3), 1.0f);
        EXPECT_EQ(e.oMatrix.GetAt(3, 0), 0.0f);
    }
    EXPECT_NEAR(a[2].oMatrix.GetAt(0, 0), 2.0f * t->GetChunkVegetationAnchorScale(0, l, 3), 1e-5f);   // the half-scale anchor

    // A new frame starts from empty lists
    Update(Camera(Vector3(32, 1, 96), 0.0f));
    EXPECT_EQ(t->GetVegetationLayerVisibleAnchors(l).GetCount(), 4u);
}

TEST_F(TerrainVegetationTest, NothingWithoutViewDistanceModelOrCamera)
{
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 64.0f));
    const uint32_t a = GrassLayer(0.0f, Vector2(1, 1), { 0 });     // no view distance
    const uint32_t b = GrassLayer(100.0f, Vector2(1, 1), { 0 });
    t->SetVegetationLayerTypeAt(b, TerrainVegetationLayer::kTypeMesh);   // a model layer without model
    const uint32_t c = GrassLayer(100.0f, Vector2(1, 1), { 0 });
    for (uint32_t l : { a, b, c }) Anchor(0, l, Vector3(32, 1, 60));
    Anchor(0, a, Vector3(32, 1, 70));                               // exactly at the camera
    Object *pCamera = Camera(Vector3(32, 1, 70), 0.0f);
    Update(pCamera);
    EXPECT_EQ(t->GetVegetationLayerVisibleAnchors(a).GetCount(), 0u);
    EXPECT_EQ(t->GetVegetationLayerVisibleAnchors(b).GetCount(), 0u);
    EXPECT_EQ(t->GetVegetationLayerVisibleAnchors(c).GetCount(), 1u);

    // No camera: last frame's lists stay; a non-camera first: lists emptied
    Update(nullptr);
    EXPECT_EQ(t->GetVegetationLayerVisibleAnchors(c).GetCount(), 1u);
    Object *pPlain = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    aCameraObjects.push_back(pPlain);
    Array<Object *, 0> aList;
    aList.Add(pPlain);
    aList.Add(pCamera);
    t->Update(aList);
    EXPECT_EQ(t->GetVegetationLayerVisibleAnchors(c).GetCount(), 0u);
}

// ------------------------------------------------------------------------------------------------
// Chunk selection and order

TEST_F(TerrainVegetationTest, ChunksWhollyInsideSkipTheAnchorTest)
{
    // A small chunk well ahead (wholly inside) and a large one around the camera (crossing)
    uint32_t iInside = 0, iAround = 0;
    ASSERT_TRUE(AddTestChunk(*t, Box(Vector3(30, 0, 20), Vector3(34, 4, 24)), Vector3(32, 0, 22), 0, nullptr, &iInside));
    ASSERT_TRUE(AddTestChunk(*t, Box(Vector3(0, 0, 40), Vector3(64, 8, 104)), Vector3(32, 0, 72), 0, nullptr, &iAround));
    const uint32_t l = GrassLayer(100.0f, Vector2(1, 1), { iInside, iAround });
    Anchor(iInside, l, Vector3(32, 2, 70));                         // both behind the camera
    Anchor(iAround, l, Vector3(32, 2, 71));
    Anchor(iAround, l, Vector3(32, 2, 30));                         // ahead
    Update(Camera(Vector3(32, 2, 60), 0.0f));

    ASSERT_EQ(t->GetSortedChunkCount(), 2u);
    EXPECT_EQ(t->GetSortedChunkAt(0).iChunk, iInside);              // farther: (32, 0, 22)
    EXPECT_EQ(t->GetSortedChunkAt(0).iFrustumState, 2u);
    EXPECT_EQ(t->GetSortedChunkAt(1).iFrustumState, 0u);
    ExpectPoints(Visible(l), { Vector3(32, 2, 70), Vector3(32, 2, 30) });
}

TEST_F(TerrainVegetationTest, FarthestChunkFirstTiesByIndexFarthestAnchorFirst)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 16.0f));                       // centres (8|24, 0, 8|24)
    const uint32_t l = GrassLayer(200.0f, Vector2(1, 1), { 0, 1, 2, 3 });
    for (uint32_t c = 0; c < 4; ++c)                                // near then far anchor in each chunk
    {
        const Vector3 p = t->GetChunkPositionAt(c);
        Anchor(c, l, p + Vector3(0, 1, 4));
        Anchor(c, l, p + Vector3(0, 1, -4));
    }
    Update(Camera(Vector3(16, 2, 60), 0.0f));

    ASSERT_EQ(t->GetSortedChunkCount(), 4u);
    std::vector<uint32_t> aOrder;
    for (uint32_t i = 0; i < 4; ++i) aOrder.push_back(t->GetSortedChunkAt(i).iChunk);
    EXPECT_EQ(aOrder, (std::vector<uint32_t>{ 0, 1, 2, 3 }));        // equal distances keep the chunk order
    EXPECT_EQ(t->GetSortedChunkAt(0).fSquaredDistance, t->GetSortedChunkAt(1).fSquaredDistance);
    EXPECT_TRUE(Terrain::ChunkSortFunc(t->GetSortedChunkAt(1), t->GetSortedChunkAt(2)));
    EXPECT_FALSE(Terrain::ChunkSortFunc(t->GetSortedChunkAt(1), t->GetSortedChunkAt(0)));

    std::vector<Vector3> aExpected;
    for (uint32_t c : aOrder)
    {
        const Vector3 p = t->GetChunkPositionAt(c);
        aExpected.push_back(p + Vector3(0, 1, -4));
        aExpected.push_back(p + Vector3(0, 1, 4));
    }
    ExpectPoints(Visible(l), aExpected);
}

// ------------------------------------------------------------------------------------------------
// Re-sorting

TEST_F(TerrainVegetationTest, NearCameraResortsOnlyAfterARealMove)
{
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 16.0f));                       // centre P = (8, 0, 8)
    const uint32_t l = GrassLayer(100.0f, Vector2(1, 1), { 0 });
    const Vector3 A(7, 0, 8), B(9, 0, 8);
    Anchor(0, l, B);
    Anchor(0, l, A);
    struct Step { float x; bool bAFirst; };
    const Step aSteps[] = {
        { 8.001f, true  },                                          // first sort: A is farther
        { 7.996f, true  },                                          // moved 0.005: B now farther, no re-sort
        { 7.98f,  false },                                          // moved 0.021 from the last sort
        { 8.03f,  true  },
    };
    for (const Step &s : aSteps)
    {
        SCOPED_TRACE(s.x);
        Update(Camera(Vector3(s.x, 1, 8), 0.0f, -kPi / 2.0f));
        ExpectPoints(Stored(0, l), s.bAFirst ? std::vector<Vector3>{ A, B } : std::vector<Vector3>{ B, A });
    }
}

TEST_F(TerrainVegetationTest, FarCameraResortsAfterTurningPastTheLimit)
{
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 16.0f));                       // P = (8, 0, 8); squared XZ diagonal 512
    const uint32_t l = GrassLayer(100.0f, Vector2(1, 1), { 0 });
    // Two anchors symmetric about the direction at 10 degrees: A farther below it, B above it
    const float r10 = 10.0f * kPi / 180.0f;
    const Vector3 P(8, 0, 8), n(std::cos(r10), 0, -std::sin(r10));
    const Vector3 A = P + n * 5.0f, B = P - n * 5.0f;
    Anchor(0, l, A);
    Anchor(0, l, B);
    // Circling at 40 units (a 30-degree chord is 20.7, under the diagonal), looking at the chunk
    struct Step { float fDegrees; bool bAFirst; };
    const Step aSteps[] = {
        { 0.0f,  true  },                                           // first sort
        { 20.0f, true  },                                           // B farther now, but within 25.8 degrees
        { 30.0f, false },                                           // past it: re-sorted
    };
    for (const Step &s : aSteps)
    {
        SCOPED_TRACE(s.fDegrees);
        const float a = s.fDegrees * kPi / 180.0f;
        Update(Camera(P + Vector3(std::sin(a), 0, std::cos(a)) * 40.0f + Vector3(0, 1, 0), a));
        ASSERT_EQ(t->GetSortedChunkCount(), 1u);
        ExpectPoints(Stored(0, l), s.bAFirst ? std::vector<Vector3>{ A, B } : std::vector<Vector3>{ B, A });
        ExpectPoints(Visible(l), s.bAFirst ? std::vector<Vector3>{ A, B } : std::vector<Vector3>{ B, A });
    }
}

// ------------------------------------------------------------------------------------------------
// Sectors

TEST_F(TerrainVegetationTest, ChunksHiddenFromTheCameraSectorAreLeftOut)
{
    Scene *s = k.GetSceneFactory()->GetScene(String("S"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &r = *s->GetTerrain();
    ASSERT_TRUE(AddTestGrid(r, 4, 4, 32.0f));
    SceneSectorManager &m = *s->GetSectorManager();
    m.SetMaxDepth(4);
    m.SetMinLeafObjects(0);
    m.SetMinLeafSize(Vector3(1.0f));
    ASSERT_TRUE(m.Sectorize());
    const uint32_t n = m.GetSectorsCount();
    ASSERT_GE(n, 8u);                                               // room for a visibility set
    uint32_t l = 0;
    ASSERT_TRUE(r.AddVegetationLayer(l));
    r.SetVegetationLayerGrassViewDistanceAt(l, 1000.0f);
    Object *pCamera = Camera(Vector3(64, 4, 120), 0.0f);
    const uint32_t iCameraSector = m.FindSector(Vector3(64, 4, 120));
    ASSERT_NE(iCameraSector, SceneSectorManager::kNone);
    // Chunk 1 sits in a sector that cannot see the camera's; chunk 2 in one whose set is empty
    const uint32_t iHidden = iCameraSector == 1 ? 2 : 1, iOpen = iCameraSector == 3 ? 4 : 3;
    ASSERT_LT(iOpen, n);
    ObjectTestAccess::SetSector(*r.GetChunkObjectAt(1), iHidden);
    ObjectTestAccess::SetSector(*r.GetChunkObjectAt(2), iOpen);
    SceneSectorPVS &o = const_cast<SceneSectorPVS &>(m.GetSectorAt(iHidden)->oPVS);    // as a scene file would load it
    ASSERT_TRUE(o.Create(n));
    for (uint32_t i = 0; i < n; ++i) o.SetSectorVisible(i, i != iCameraSector);

    auto Selected = [&]( ) {
        Array<Object *, 0> a;
        a.Add(pCamera);
        r.Update(a);
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < r.GetSortedChunkCount(); ++i) v.push_back(r.GetSortedChunkAt(i).iChunk);
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<uint32_t> a = Selected();
    EXPECT_EQ(std::count(a.begin(), a.end(), 1u), 0);
    EXPECT_EQ(std::count(a.begin(), a.end(), 2u), 1);
    EXPECT_GT(a.size(), 4u);

    // Seen again once the set allows it
    o.SetSectorVisible(iCameraSector, true);
    const std::vector<uint32_t> b = Selected();
    EXPECT_EQ(std::count(b.begin(), b.end(), 1u), 1);
    EXPECT_EQ(b.size(), a.size() + 1);
    s->Release();
}

} // namespace
