/*
 * Exercises a live Terrain in three areas: finding the closest road, building the splat quad, and
 * finding and unifying neighbouring chunks. The fixture starts the kernel and makes an empty
 * terrain before each test. Tests that need content then fill it through Road or Grid, and read
 * results from out parameters or, for map heights, through H. The order matters: the terrain is
 * made after the kernel starts and released before it shuts down, with a check in between that the
 * object factory has no pools left.
 */
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Curve3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The largest finite float. A failed road search leaves it in all three coordinates of the
// position, and the dense scan below starts its minimum from it.
constexpr float    kMax  = 3.4028235e38f;
constexpr uint32_t kNone = 0xFFFFFFFF;

class TerrainEditingTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::unique_ptr<Terrain> t;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        t = std::make_unique<Terrain>();
    }
    void TearDown( ) override
    {
        // The terrain has to go first: the pool count is expected to be zero only once it is
        // released, and the factory is reached through a kernel that is still running.
        t.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }

    // A road layer with one curve per point list
    uint32_t Road( const std::vector<std::vector<Vector3>> &aCurves, bool bEnabled = true )
    {
        uint32_t l = 0, c = 0;
        EXPECT_TRUE(t->AddRoadLayer(l));
        t->SetRoadLayerEnabledAt(l, bEnabled);
        for (const auto &a : aCurves)
        {
            EXPECT_TRUE(t->AddRoadLayerCurveAt(l, c));
            for (const Vector3 &v : a) EXPECT_TRUE(t->AddRoadLayerCurvePointAt(l, c, v));
        }
        return l;
    }

    // A grid of nx x nz chunks of 32 units, each map of size s filled with one height and normal
    void Grid( uint32_t nx, uint32_t nz, uint8_t s, const std::vector<float> &aHeights, const std::vector<Vector3> &aNormals = { } )
    {
        // Rows along Z are the outer loop, so chunk indices run along X first: in a 3 x 2 grid, r
        // = 1 and c = 1 is chunk 4, spanning x 32 to 64 and z 32 to 64.
        for (uint32_t r = 0; r < nz; ++r)
            for (uint32_t c = 0; c < nx; ++c)
            {
                uint32_t i = 0;
                // A failed ASSERT leaves only this helper, not the test that called it.
                ASSERT_TRUE(t->AddChunk(i));
                t->SetChunkBoundingBoxAt(i, Box(Vector3(32.0f * float(c), 0, 32.0f * float(r)), Vector3(32.0f * float(c + 1), 8, 32.0f * float(r + 1))));
                ASSERT_TRUE(t->GetChunkGeometryMapAt(i)->SetSize(s));
                // Heights and normals are looked up by chunk index, so each list given needs nx *
                // nz entries. Without normals, all point straight up.
                t->GetChunkGeometryMapAt(i)->Clear(aHeights[i], aNormals.empty() ? Vector3(0, 1, 0) : aNormals[i]);
            }
        t->RebuildChunkTree();
        ASSERT_EQ(t->GetChunkCountInX(), nx);
    }
    // c runs along Z and r along X: in a map of size 3, H(0, 0, 2) lies on the +X border of chunk
    // 0 and H(0, 2, 0) on its +Z border.
    float H( uint32_t i, uint8_t c, uint8_t r ) const { return t->GetChunkGeometryMapAt(i)->GetHeight(c, r); }
};

TEST_F(TerrainEditingTest, ClosestRoadWithoutLayersOrWithOnlyDisabledOnes)
{
    uint32_t l = 5, c = 5;
    Vector3 v(1.0f);
    EXPECT_FALSE(t->FindClosestRoad(Vector3(0.0f), l, c, v, 0.01f, false));
    EXPECT_EQ(l, kNone);
    EXPECT_EQ(c, kNone);
    EXPECT_EQ(v, Vector3(kMax, kMax, kMax));
    Road({ { Vector3(0, 0, 0), Vector3(10, 0, 0) } }, false);
    Road({ { Vector3(0, 0, 0), Vector3(0, 0, 10) } }, false);
    // Set again so that the kNone left by the first call cannot satisfy the checks below.
    l = c = 5;
    EXPECT_FALSE(t->FindClosestRoad(Vector3(0.0f), l, c, v, 0.01f, false));
    EXPECT_EQ(l, kNone);
    EXPECT_EQ(c, kNone);
}

TEST_F(TerrainEditingTest, ClosestRoadSamplesCoarseToFine)
{
    Road({ { Vector3(0, 0, 100), Vector3(10, 0, 100) } });                 // far
    // The lone point would win if it counted: its squared distance to (3.3, 0, 2) is 14.89,
    // against 29 for the curve at height 5.
    Road({ { Vector3(0, 0, 0) }, { Vector3(0, 5, 0), Vector3(10, 5, 0) } }); // a single point is skipped
    uint32_t l = 0, c = 0;
    Vector3 v;
    ASSERT_TRUE(t->FindClosestRoad(Vector3(3.3f, 0.0f, 2.0f), l, c, v, 0.001f, false));
    EXPECT_EQ(l, 1u);
    EXPECT_EQ(c, 1u);
    EXPECT_NEAR(v.x, 3.3f, 0.001f);
    EXPECT_EQ(v.y, 5.0f);
    // Ignoring heights, a curve below or above the point is as close as one at its height
    Road({ { Vector3(0, -40, 1), Vector3(10, -40, 1) } });
    // Without heights the new curve is 1 away in z and layer 1 is 2 away. With heights the squared
    // distances are 1601 and 29, so the next call returns to layer 1.
    ASSERT_TRUE(t->FindClosestRoad(Vector3(3.3f, 0.0f, 2.0f), l, c, v, 0.001f, true));
    EXPECT_EQ(l, 2u);
    EXPECT_NEAR(v.x, 3.3f, 0.001f);
    ASSERT_TRUE(t->FindClosestRoad(Vector3(3.3f, 0.0f, 2.0f), l, c, v, 0.001f, false));
    EXPECT_EQ(l, 1u);
}

TEST_F(TerrainEditingTest, ClosestRoadTiesGoToTheFirst)
{
    const std::vector<Vector3> a = { Vector3(0, 0, 0), Vector3(8, 0, 0) };
    Road({ a, a });
    Road({ a });
    uint32_t l = 9, c = 9;
    Vector3 v;
    ASSERT_TRUE(t->FindClosestRoad(Vector3(4, 0, 3), l, c, v, 0.01f, false));
    EXPECT_EQ(l, 0u);
    EXPECT_EQ(c, 0u);
    // Equidistant samples on one curve: the earlier parameter wins
    t->RemoveAllRoadLayers();
    // Both ends are at squared distance 116 from the point and the middle is at 100, so even a
    // coarse precision of 0.5 must give the middle exactly.
    Road({ { Vector3(-4, 0, 0), Vector3(4, 0, 0) } });
    ASSERT_TRUE(t->FindClosestRoad(Vector3(0, 10, 0), l, c, v, 0.5f, false));
    EXPECT_EQ(v, Vector3(0, 0, 0));
    // A disabled first layer leaves the tie to the second
    t->RemoveAllRoadLayers();
    Road({ a }, false);
    Road({ a });
    ASSERT_TRUE(t->FindClosestRoad(Vector3(4, 0, 3), l, c, v, 0.01f, false));
    // A disabled layer is passed over but keeps its index, so the winner is 1 and not 0.
    EXPECT_EQ(l, 1u);
}

TEST_F(TerrainEditingTest, ClosestRoadEndsForEveryPrecisionAndLength)
{
    Road({ { Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10) } });
    Road({ { Vector3(50, 0, 50), Vector3(50, 0, 50) } });                 // no length: its start
    // NaN compares false with everything, so a refinement that waited for its step to fall below
    // the precision would never stop. Zero and negative values are equally out of reach for a
    // positive step.
    const float aPrecisions[] = { 0.0f, -1.0f, NAN, 1e-30f, INFINITY, 1e30f, 0.25f };
    for (float p : aPrecisions)
    {
        SCOPED_TRACE(p);
        uint32_t l = 9, c = 9;
        Vector3 v;
        ASSERT_TRUE(t->FindClosestRoad(Vector3(10.5f, 0, 4.0f), l, c, v, p, false));
        EXPECT_EQ(l, 0u);
        ASSERT_TRUE(t->FindClosestRoad(Vector3(49, 0, 49), l, c, v, p, false));
        EXPECT_EQ(l, 1u);
        EXPECT_EQ(v, Vector3(50, 0, 50));
    }
    // The finest search comes within its precision of a dense scan of the curve
    uint32_t l = 9, c = 9;
    Vector3 v;
    const Vector3 P(10.5f, 0, 4.0f);
    ASSERT_TRUE(t->FindClosestRoad(P, l, c, v, 0.0f, false));
    // This k hides the fixture's kernel for the rest of the test.
    Curve3 &k = *t->GetRoadLayerPositionCurveAt(0, 0);
    float fDense = kMax;
    for (int s = 0; s <= 100000; ++s) fDense = std::min(fDense, (k.Evaluate(float(s) / 100000.0f) - P).SqrLength());
    // Both sides are squared distances, so the tolerance is in squared units too.
    EXPECT_LE((v - P).SqrLength(), fDense + 1e-4f);
    // A very long curve still ends
    t->RemoveAllRoadLayers();
    Road({ { Vector3(0, 0, 0), Vector3(1e9f, 0, 0) } });
    ASSERT_TRUE(t->FindClosestRoad(Vector3(2.5e8f, 3, 0), l, c, v, 0.0f, false));
    // Floats near 2.5e8 are 16 apart, so the tolerance is four representable steps.
    EXPECT_NEAR(v.x, 2.5e8f, 64.0f);
}

TEST_F(TerrainEditingTest, SplatQuadFromZXPairs)
{
    // The array starts with an old vertex, and the count of 4 below shows that the call replaces
    // the content instead of appending.
    Array<GFXVertexV1N1T2, 0> a;
    GFXVertexV1N1T2 old;
    old.vPosition = Vector3(7.0f);
    a.Add(old);
    // Both pairs are (z, x): centre z = 10, x = 20 and size 4 by 2 give z 8 to 12 and x 19 to 21.
    // The 123 shows up nowhere in the vertices, whose y stays 0.
    ASSERT_TRUE(t->ComputeSplatVertices(Vector2(10, 20), Vector2(4, 2), 123.0f, a));
    ASSERT_EQ(a.GetCount(), 4u);
    const Vector3 aPositions[4] = { Vector3(19, 0, 8), Vector3(21, 0, 8), Vector3(21, 0, 12), Vector3(19, 0, 12) };
    // The first texture coordinate follows z and the second follows x, each from -1 to 1.
    const Vector2 aUVs[4] = { Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1) };
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a[i].vPosition, aPositions[i]) << i;
        EXPECT_EQ(a[i].vTexCoord0.x, aUVs[i].x) << i;
        EXPECT_EQ(a[i].vTexCoord0.y, aUVs[i].y) << i;
        EXPECT_EQ(a[i].vNormal, Vector3(0.0f));
    }
}

TEST_F(TerrainEditingTest, NeighboursOfAThreeByTwoGrid)
{
    Grid(3, 2, 2, std::vector<float>(6, 0.0f));
    typedef bool (Terrain::*Op)( uint32_t, uint32_t & ) const;
    // Chunks 0 to 2 form the first row and 3 to 5 the second. N is the next chunk along +X and E
    // the next along +Z, so NE of 0 is 4 and SE of 1 is 3.
    const struct { const char *pName; Op f; int aResults[6]; } aCases[] = {           // -1: none
        { "N",  &Terrain::GetChunkNAdjacentChunk,  { 1, 2, -1, 4, 5, -1 } },
        { "S",  &Terrain::GetChunkSAdjacentChunk,  { -1, 0, 1, -1, 3, 4 } },
        { "E",  &Terrain::GetChunkEAdjacentChunk,  { 3, 4, 5, -1, -1, -1 } },
        { "W",  &Terrain::GetChunkWAdjacentChunk,  { -1, -1, -1, 0, 1, 2 } },
        { "NE", &Terrain::GetChunkNEAdjacentChunk, { 4, 5, -1, -1, -1, -1 } },
        { "SE", &Terrain::GetChunkSEAdjacentChunk, { -1, 3, 4, -1, -1, -1 } },
        { "NW", &Terrain::GetChunkNWAdjacentChunk, { -1, -1, -1, 1, 2, -1 } },
        { "SW", &Terrain::GetChunkSWAdjacentChunk, { -1, -1, -1, -1, 0, 1 } },
    };
    for (const auto &c : aCases)
        for (uint32_t i = 0; i < 6; ++i)
        {
            uint32_t o = 77;
            const bool b = ((*t).*c.f)(i, o);
            EXPECT_EQ(b, c.aResults[i] >= 0) << c.pName << " of " << i;
            // The index is compared only on success; what a failed call leaves in it is not
            // tested.
            if (b) { EXPECT_EQ(int(o), c.aResults[i]) << c.pName << " of " << i; }
        }
    uint32_t o = 0;
    // Neither index belongs to one of the six chunks, so both calls must report no neighbour.
    EXPECT_FALSE(t->GetChunkWAdjacentChunk(9, o));
    EXPECT_FALSE(t->GetChunkSAdjacentChunk(0xFFFFFFFF, o));
}

TEST_F(TerrainEditingTest, BordersTakeTheMeanHeightAndTheSummedNormal)
{
    // 2 x 2 chunks of size 3 at heights 1, 3, 5, 7: 0 and 1 side by side along X, 2 above 0 along Z
    Grid(2, 2, 3, { 1, 3, 5, 7 }, { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 1, 0), Vector3(0, 1, 0) });
    t->UnifyChunkBorders(0);
    // +X border of chunk 0 (r = 2) with chunk 1's r = 0: heights 1 and 3 both become 2
    EXPECT_EQ(H(0, 0, 2), 2.0f);
    EXPECT_EQ(H(1, 0, 0), 2.0f);
    EXPECT_EQ(H(0, 1, 1), 1.0f);                                    // inside: unchanged
    const Vector3 n = t->GetChunkGeometryMapAt(0)->GetNormal(0, 2);
    // The sum (1, 1, 0) has unit length at 0.7071 per axis. Times 127 that is 89.8, kept as 89 in
    // a signed byte, hence 89 / 127.
    EXPECT_EQ(n, Vector3(89.0f / 127.0f, 89.0f / 127.0f, 0.0f));
    EXPECT_EQ(t->GetChunkGeometryMapAt(1)->GetNormal(0, 0), n);
    // +Z border (c = 2) with chunk 2's c = 0: 1 and 5 give 3
    EXPECT_EQ(H(0, 2, 0), 3.0f);
    EXPECT_EQ(H(2, 0, 0), 3.0f);
    // The corner meets its X neighbour first (1, 3 -> 2), then its Z neighbour (2, 5 -> 3.5)
    EXPECT_EQ(H(0, 2, 2), 3.5f);
    // Chunk 1's copy of the corner keeps the 2 from the first pair, since the second pair writes
    // only chunks 0 and 2.
    EXPECT_EQ(H(1, 2, 0), 2.0f);
    EXPECT_EQ(H(2, 0, 2), 3.5f);
    EXPECT_EQ(H(3, 0, 0), 7.0f);                                    // no diagonal

    // Chunk 1 ends its row: no N neighbour, its +X border stays
    t->UnifyChunkBorders(1);
    EXPECT_EQ(H(1, 1, 2), 3.0f);
    t->UnifyChunksBorders();
    // These two checks cover the borders that chunk 3 shares with 1 and 2, at vertices away from
    // the corner where all four chunks meet.
    EXPECT_EQ(H(1, 2, 2), H(3, 0, 2));
    EXPECT_EQ(H(2, 1, 2), H(3, 1, 0));
}

TEST_F(TerrainEditingTest, BordersSkipANeighbourOfAnotherSize)
{
    Grid(2, 1, 3, { 1, 3 });
    // Sizes 3 and 5 have no vertex-for-vertex match along the border, so the heights 1 and 3 must
    // both survive.
    ASSERT_TRUE(t->GetChunkGeometryMapAt(1)->SetSize(5));
    t->GetChunkGeometryMapAt(1)->Clear(3.0f, Vector3(0, 1, 0));
    t->UnifyChunkBorders(0);
    t->UnifyChunkBorders(1);
    // Index 2 is one past the last chunk and must change nothing.
    t->UnifyChunkBorders(2);
    EXPECT_EQ(H(0, 0, 2), 1.0f);
    EXPECT_EQ(H(1, 0, 0), 3.0f);
    ASSERT_TRUE(t->GetChunkGeometryMapAt(0)->SetSize(0));
    t->UnifyChunkBorders(0);                                        // an empty map: nothing
}

} // namespace
