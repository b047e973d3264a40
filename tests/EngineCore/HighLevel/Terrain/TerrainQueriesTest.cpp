#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "support/MeshFixtures.h"
#include "support/TerrainChunkFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Heights that tell chunk, Z coordinate c and X coordinate r apart: 100 chunk + 10 c + r
float Code( uint32_t i, uint8_t c, uint8_t r ) { return 100.0f * float(i) + 10.0f * float(c) + float(r); }

class TerrainQueriesTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::unique_ptr<Terrain> t;
    Object *pCamera = nullptr;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        t = std::make_unique<Terrain>();
    }
    void TearDown( ) override
    {
        if (pCamera) pCamera->Release();
        t.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    float Height( float x, float z ) const
    {
        float h = -1.0f;
        EXPECT_TRUE(t->GetHeight(x, z, h)) << x << ", " << z;
        return h;
    }
    // One update from a camera looking down from p
    void Select( const Vector3 &p, float fThreshold )
    {
        if (pCamera == nullptr) pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        Transform &x = pCamera->GetTransform();
        x.SetTranslation(p, Transform::kGlobalSpace);
        x.ResetRotation(Transform::kGlobalSpace);
        x.Rotate(Vector3(1, 0, 0), -1.5707964f, Transform::kLocalSpace);
        pCamera->Update(true);
        pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        t->SetNodeScreenSizeThreshold(fThreshold);
        Array<Object *, 0> a;
        a.Add(pCamera);
        t->GetChunkTree()->Update(a);
    }
    // A square facing up at local height h, 200 units wide, on the object's shape
    static void PutPlane( Object *p, float h )
    {
        MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
        const std::vector<uint32_t> aIdx = { 0, 1, 2, 2, 1, 3 };
        MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT,
                           { { -100, h, -100 }, { -100, h, 100 }, { 100, h, -100 }, { 100, h, 100 } }, &aIdx);
        m->ComputeBoundingVolumes();
        ASSERT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(m.get()));
    }
};

// ------------------------------------------------------------------------------------------------
// Heights and normals

struct HeightCase
{
    float x, z, fHeight;
};

TEST_F(TerrainQueriesTest, HeightsReadTheMapAlongZThenX)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f, 3, Code));
    t->SetChunkPositionAt(1, Vector3(48, 50, 16));                 // positions do not shift heights
    const HeightCase aCases[] = {
        { 0, 0, 0 },                                                // chunk 0, element (0, 0)
        { 16, 0, 1 },                                               // halfway along X: r = 1
        { 0, 16, 10 },                                              // halfway along Z: c = 1
        { 40, 8, 105.5f },                                          // chunk 1, a quarter along each: bilinear
        { 64, 64, 322 },                                            // both max edges: the last chunk's last element
        { 64, 0, 102 },                                             // max X edge: the last column
        { 0, 64, 220 },                                             // max Z edge: the last row
        { 31.999f, 0, 1.999938f },
    };
    for (const HeightCase &c : aCases) EXPECT_NEAR(Height(c.x, c.z), c.fHeight, 1e-4f) << c.x << ", " << c.z;

    // Exactly on a vertex the interpolation gives the element
    for (uint32_t i = 0; i < 4; ++i)
        for (uint8_t c = 0; c < 2; ++c)
            for (uint8_t r = 0; r < 2; ++r)
                EXPECT_EQ(Height(32.0f * float(i % 2) + 16.0f * r, 32.0f * float(i / 2) + 16.0f * c), t->GetChunkGeometryMapAt(i)->GetHeight(c, r));

    // Outside the box: false, the output untouched
    const float aOutside[][2] = { { -0.001f, 5 }, { 64.001f, 5 }, { 5, -1 }, { 5, 65 }, { std::nanf(""), 5 }, { 5, std::nanf("") } };
    for (const auto &p : aOutside)
    {
        float h = -7.0f;
        Vector3 n(9.0f);
        EXPECT_FALSE(t->GetHeight(p[0], p[1], h));
        EXPECT_FALSE(t->GetNormal(p[0], p[1], n));
        EXPECT_FALSE(t->GetHeightAndNormal(p[0], p[1], h, n));
        EXPECT_EQ(h, -7.0f);
        EXPECT_EQ(n, Vector3(9.0f));
    }

    // Element reads truncate; points outside the grid read the nearest edge, never past the arrays
    const TerrainChunkTree &o = *t->GetChunkTree();
    EXPECT_EQ(o.GetVertexHeight(40, 8, false), 100.0f);
    EXPECT_EQ(o.GetVertexHeight(47.9f, 8, false), 100.0f);
    EXPECT_EQ(o.GetVertexHeight(48, 8, false), 101.0f);
    EXPECT_EQ(o.GetVertexHeight(64, 64, false), 322.0f);
    EXPECT_EQ(o.GetVertexHeight(-100, -100, true), 0.0f);
    EXPECT_EQ(o.GetVertexHeight(1000, 1000, true), 322.0f);
    EXPECT_EQ(o.GetVertexHeight(1000, -1000, false), 102.0f);
    EXPECT_EQ(o.GetVertexHeight(std::nanf(""), std::nanf(""), true), 0.0f);
    EXPECT_EQ(o.GetVertexHeight(std::numeric_limits<float>::infinity(), 0, true), 102.0f);
}

TEST_F(TerrainQueriesTest, NormalsAreTheMapsInterpolatedNormals)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f, 3, Code));
    for (uint32_t i = 0; i < 4; ++i)
        for (uint8_t c = 0; c < 3; ++c)
            for (uint8_t r = 0; r < 3; ++r)
                t->GetChunkGeometryMapAt(i)->SetNormal(c, r, Vector3(0.1f * float(r), 1.0f, 0.2f * float(c) - 0.1f * float(i)).Normalized());
    const float aPoints[][2] = { { 40, 8 }, { 5, 27 }, { 64, 64 }, { 33, 63 } };
    for (const auto &p : aPoints)
    {
        SCOPED_TRACE(p[0]);
        const uint32_t i = (p[0] >= 32 ? 1 : 0) + (p[1] >= 32 ? 2 : 0);
        const float fz = std::min((p[1] - (i >= 2 ? 32.0f : 0.0f)) / 32.0f, 1.0f), fx = std::min((p[0] - (i % 2 ? 32.0f : 0.0f)) / 32.0f, 1.0f);
        const Vector3 e = t->GetChunkGeometryMapAt(i)->GetInterpolatedNormal(fz, fx);
        Vector3 n, m;
        float h = 0.0f;
        ASSERT_TRUE(t->GetNormal(p[0], p[1], n));
        ASSERT_TRUE(t->GetHeightAndNormal(p[0], p[1], h, m));
        EXPECT_EQ(n, e);
        EXPECT_EQ(m, e);
        EXPECT_EQ(h, Height(p[0], p[1]));
    }
    EXPECT_EQ(t->GetChunkTree()->GetVertexNormal(40, 8, false), t->GetChunkGeometryMapAt(1)->GetNormal(0, 0));
}

TEST_F(TerrainQueriesTest, DegenerateTerrainsAnswerWithoutDividingByZero)
{
    float h = -1.0f;
    Vector3 n;
    EXPECT_FALSE(t->GetHeight(0, 0, h));                            // no chunks (the box is all zero)
    EXPECT_FALSE(t->GetNormal(0, 0, n));
    EXPECT_EQ(t->GetChunkTree()->GetVertexHeight(0, 0, true), 0.0f);

    // A chunk narrower than one unit: chunk width 0, every fraction 0
    const float aOne[4] = { 3, 4, 5, 6 };
    ASSERT_TRUE(AddTestChunk(*t, Box(Vector3(0, 0, 0), Vector3(0.5f, 8, 0.5f)), Vector3(0.0f), 2, aOne));
    EXPECT_EQ(t->GetChunkTree()->GetChunkWidth(), 0u);
    EXPECT_EQ(Height(0.4f, 0.4f), 3.0f);

    // An empty map reads 0 and an upright normal; a grid missing its last chunk reads 0 there
    t = std::make_unique<Terrain>();
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f, 2, Code));
    ASSERT_TRUE(t->GetChunkGeometryMapAt(2)->SetSize(0));
    EXPECT_EQ(Height(10, 40), 0.0f);
    ASSERT_TRUE(t->GetNormal(10, 40, n));
    EXPECT_EQ(n, Vector3(0, 1, 0));
    EXPECT_EQ(t->GetChunkTree()->GetVertexHeight(10, 40, false), 0.0f);
    t->RemoveChunkAt(3);
    t->RebuildChunkTree();
    EXPECT_EQ(Height(50, 50), 0.0f);
    EXPECT_EQ(Height(32, 0), 100.0f);
}

// ------------------------------------------------------------------------------------------------
// Chunks and neighbours

TEST_F(TerrainQueriesTest, NearestAndContainingChunks)
{
    uint32_t i = 99;
    EXPECT_FALSE(t->GetNearestChunk(i, Vector3(0.0f)));
    EXPECT_FALSE(t->GetContainingChunk(i, Vector3(0.0f), true));
    EXPECT_EQ(i, 99u);
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    t->SetChunkBoundingBoxAt(1, Box(Vector3(32, 0, 0), Vector3(64, 2, 32)));    // a thinner chunk

    struct { Vector3 p; uint32_t iNearest; } aNearest[] = {
        { Vector3(10, 0, 10), 0 }, { Vector3(60, 90, 60), 3 }, { Vector3(32, 0, 16), 0 },     // a tie: the first
        { Vector3(32, 0, 32), 0 }, { Vector3(48, 0, 32), 1 }, { Vector3(-500, 0, 500), 2 },
    };
    for (const auto &c : aNearest)
    {
        ASSERT_TRUE(t->GetNearestChunk(i, c.p));
        EXPECT_EQ(i, c.iNearest) << c.p.x << ", " << c.p.z;
    }

    struct { Vector3 p; bool bIgnoreHeight, bFound; uint32_t iChunk; } aContaining[] = {
        { Vector3(10, 4, 10), false, true, 0 },  { Vector3(40, 1, 10), false, true, 1 },  { Vector3(10, 4, 40), false, true, 2 },
        { Vector3(64, 4, 64), false, true, 3 },  { Vector3(64, 1, 0), false, true, 1 },   // max edges: the last column and row
        { Vector3(10, 100, 10), false, false, 0 }, { Vector3(10, 100, 10), true, true, 0 }, // above the terrain
        { Vector3(40, 5, 10), false, false, 0 }, { Vector3(40, 5, 10), true, true, 1 },    // above the thin chunk only
        { Vector3(-1, 4, 10), true, false, 0 },  { Vector3(10, 4, 64.5f), true, false, 0 },
    };
    for (const auto &c : aContaining)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << ", " << c.p.z << (c.bIgnoreHeight ? " ignoring height" : ""));
        i = 99;
        EXPECT_EQ(t->GetContainingChunk(i, c.p, c.bIgnoreHeight), c.bFound);
        EXPECT_EQ(i, c.bFound ? c.iChunk : 99u);
    }

    // A zero extent counts as the first column
    t = std::make_unique<Terrain>();
    ASSERT_TRUE(AddTestChunk(*t, Box(Vector3(5, 0, 0), Vector3(5, 8, 32)), Vector3(5, 0, 16), 0, nullptr));
    ASSERT_TRUE(t->GetContainingChunk(i, Vector3(5, 4, 32), false));
    EXPECT_EQ(i, 0u);
}

TEST_F(TerrainQueriesTest, NeighboursOfAFourByTwoGrid)
{
    ASSERT_TRUE(AddTestGrid(*t, 4, 2, 32.0f));
    using Getter = bool (Terrain::*)( uint32_t, uint32_t & ) const;
    const Getter aGetters[8] = { &Terrain::GetChunkNAdjacentChunk, &Terrain::GetChunkSAdjacentChunk, &Terrain::GetChunkEAdjacentChunk,
                                 &Terrain::GetChunkWAdjacentChunk, &Terrain::GetChunkNEAdjacentChunk, &Terrain::GetChunkSEAdjacentChunk,
                                 &Terrain::GetChunkNWAdjacentChunk, &Terrain::GetChunkSWAdjacentChunk };
    // Per chunk: N, S, E, W, NE, SE, NW, SW (-1: none)
    const int aExpected[8][8] = {
        {  1, -1,  4, -1,  5, -1, -1, -1 },
        {  2,  0,  5, -1,  6,  4, -1, -1 },
        {  3,  1,  6, -1,  7,  5, -1, -1 },
        { -1,  2,  7, -1, -1,  6, -1, -1 },
        {  5, -1, -1,  0, -1, -1,  1, -1 },
        {  6,  4, -1,  1, -1, -1,  2,  0 },
        {  7,  5, -1,  2, -1, -1,  3,  1 },
        { -1,  6, -1,  3, -1, -1, -1,  2 },
    };
    for (uint32_t i = 0; i < 8; ++i)
        for (uint32_t d = 0; d < 8; ++d)
        {
            uint32_t iOut = 99;
            const bool b = (t.get()->*aGetters[d])(i, iOut);
            EXPECT_EQ(b, aExpected[i][d] >= 0) << "chunk " << i << " direction " << d;
            EXPECT_EQ(iOut, b ? uint32_t(aExpected[i][d]) : 99u) << "chunk " << i << " direction " << d;
        }
}

// ------------------------------------------------------------------------------------------------
// Rays and circles

TEST_F(TerrainQueriesTest, RaysWalkTheActiveNodesInTheirOrder)
{
    // Two roots, each a leaf; the camera above chunk 0 makes it the first active node
    ASSERT_TRUE(AddTestGrid(*t, 2, 1, 32.0f));
    float d = -1.0f;
    const Ray3 oDown(Vector3(20, 100, 16), Vector3(20, -100, 16));
    EXPECT_FALSE(t->SearchNearestActiveNodeIntersection(oDown, &d));    // no active nodes yet
    Select(Vector3(16, 300, 16), 0.5f);
    ASSERT_EQ(t->GetChunkTree()->GetActiveNodeCount(), 2u);
    ASSERT_EQ(t->GetChunkTree()->GetActiveNodeChunkAt(0), 0u);
    ASSERT_TRUE(t->SearchNearestActiveNodeIntersection(oDown, &d));     // the node meshes built on activation, flat at 0
    EXPECT_FLOAT_EQ(d, 10000.0f);

    // Chunk 0's plane at height 0, chunk 1's at 50 (both 200 wide, so both lie under the rays)
    PutPlane(t->GetChunkObjectAt(0), 0.0f);
    PutPlane(t->GetChunkObjectAt(1), 50.0f);
    ASSERT_TRUE(t->SearchNearestActiveNodeIntersection(oDown, &d));
    EXPECT_FLOAT_EQ(d, 10000.0f);                                   // vertical: the first node hit, though the second is nearer
    EXPECT_TRUE(t->SearchNearestActiveNodeIntersection(oDown, nullptr));
    const Ray3 oSlanted(Vector3(20, 100, 16), Vector3(120, -100, 16));
    ASSERT_TRUE(t->SearchNearestActiveNodeIntersection(oSlanted, &d));
    EXPECT_FLOAT_EQ(d, 3125.0f);                                    // slanted: the nearest over every node (squared)
    EXPECT_FALSE(t->SearchNearestActiveNodeIntersection(Ray3(Vector3(20, 100, 16), Vector3(20, 120, 16)), &d));

    // Seen from above chunk 1, chunk 1 comes first
    Select(Vector3(48, 300, 16), 0.5f);
    ASSERT_EQ(t->GetChunkTree()->GetActiveNodeChunkAt(0), 1u);
    ASSERT_TRUE(t->SearchNearestActiveNodeIntersection(oDown, &d));
    EXPECT_FLOAT_EQ(d, 2500.0f);

    // An interior node's own object carries its mesh relative to its place (32, 0, 32)
    t = std::make_unique<Terrain>();
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    Select(Vector3(32, 5000, 32), 0.5f);
    ASSERT_EQ(t->GetChunkTree()->GetActiveNodeCount(), 1u);
    PutPlane(t->GetChunkTree()->GetActiveNodeObjectAt(0), 10.0f);
    ASSERT_TRUE(t->SearchNearestActiveNodeIntersection(oDown, &d));
    EXPECT_FLOAT_EQ(d, 90.0f * 90.0f);
}

TEST_F(TerrainQueriesTest, CirclePointsFollowTheGroundOrKeepTheCentreHeight)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f, 3, Code));
    Array<Vector3, 0> a;
    a.Add(Vector3(1, 2, 3));
    EXPECT_FALSE(t->SearchActiveNodeProjectedCirclePoints(Vector3(32, 7, 32), 10, 2, a));
    EXPECT_EQ(a.GetCount(), 1u);
    for (const Vector3 &c : { Vector3(32, 7, 32), Vector3(0, 7, 0) })
    {
        SCOPED_TRACE(c.x);
        a.RemoveAll();
        a.Add(Vector3(1, 2, 3));
        ASSERT_TRUE(t->SearchActiveNodeProjectedCirclePoints(c, 10, 8, a));
        ASSERT_EQ(a.GetCount(), 9u);
        EXPECT_EQ(a[0], Vector3(1, 2, 3));                          // entries already there stay
        uint32_t iOff = 0;
        for (uint32_t i = 0; i < 8; ++i)
        {
            const Vector3 &p = a[i + 1];
            EXPECT_NEAR(p.x, c.x + 10.0f * std::cos(float(i) * 6.2831855f / 8.0f), 1e-4f);
            EXPECT_NEAR(p.z, c.z + 10.0f * std::sin(float(i) * 6.2831855f / 8.0f), 1e-4f);
            const bool bOff = p.x < 0 || p.z < 0;
            iOff += bOff;
            EXPECT_EQ(p.y, bOff ? 7.0f : t->GetChunkTree()->GetVertexHeight(p.x, p.z, true)) << i;
        }
        EXPECT_EQ(iOff, c.x == 0 ? 6u : 0u);                         // cos(pi / 2) in floats is just below 0
    }
}

} // namespace
