#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using Map = TerrainGeometryMap;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Bytes { int x, y, z; bool operator==( const Bytes &o ) const { return x == o.x && y == o.y && z == o.z; } };
std::ostream &operator<<( std::ostream &s, const Bytes &b ) { return s << "(" << b.x << ", " << b.y << ", " << b.z << ")"; }

Bytes NormalBytes( const Map &m, uint8_t c, uint8_t r )
{
    const Map::Element *e = m.GetElement(c, r);
    return e ? Bytes{ e->aNormal[0], e->aNormal[1], e->aNormal[2] } : Bytes{ -999, -999, -999 };
}

// A map of n x n whose height at (c, r) is f(c, r)
template<class F> Map Grid( uint8_t n, F f, uint8_t iUnit = 1 )
{
    std::vector<float> a;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) a.push_back(f(c, r));
    Map m;
    EXPECT_TRUE(m.SetHeights(n, a.data()));
    m.SetUnitSize(iUnit);
    return m;
}

void ExpectNear( const Vector3 &a, const Vector3 &b, float fEps = 1e-6f )
{
    EXPECT_NEAR(a.x, b.x, fEps);
    EXPECT_NEAR(a.y, b.y, fEps);
    EXPECT_NEAR(a.z, b.z, fEps);
}

} // namespace

TEST(TerrainGeometryMapTest, ElementCSitsAtRowRTimesSizePlusC)
{
    const Map m = Grid(3, []( int c, int r ) { return float(r * 3 + c); });
    ASSERT_EQ(m.GetSize(), 3);
    for (uint8_t r = 0; r < 3; ++r)
        for (uint8_t c = 0; c < 3; ++c)
        {
            EXPECT_EQ(m.GetHeight(c, r), float(r * 3 + c));
            EXPECT_EQ(m.GetElement(c, r)->fHeight, float(r * 3 + c));
        }
    // The second coordinate moves by whole rows.
    EXPECT_EQ(m.GetElement(0, 1) - m.GetElement(0, 0), 3);
    EXPECT_EQ(m.GetElement(3, 0), nullptr);
    EXPECT_EQ(m.GetHeight(0, 3), 0.0f);
}

TEST(TerrainGeometryMapTest, EmptyMapReadsNeutralAndIgnoresWrites)
{
    Map m;
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetUnitSize(), 1);
    m.SetHeight(0, 0, 5.0f);
    m.SetNormal(0, 0, Vector3(0, 1, 0));
    m.SetRelaxedUV(0, 0, Vector2(0.5f, 0.5f));
    m.Clear(3.0f, Vector3(0, 1, 0));
    EXPECT_EQ(m.GetHeight(0, 0), 0.0f);
    EXPECT_EQ(m.GetNormal(0, 0), Vector3(0.0f));
    EXPECT_EQ(m.GetRelaxedUV(0, 0), Vector2(0, 0));
    EXPECT_EQ(m.GetElement(0, 0), nullptr);
    EXPECT_EQ(m.GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(m.GetInterpolatedNormal(0.5f, 0.5f), Vector3(0, 1, 0));
    EXPECT_EQ(m.GetInterpolatedRelaxedUV(0.5f, 0.5f), Vector2(0, 0));
    EXPECT_EQ(m.ComputeMinHeight(), 3.4028235e38f);
    EXPECT_EQ(m.ComputeMaxHeight(), -3.4028235e38f);
    m.ComputeNormals(false);
    EXPECT_TRUE(m.ComputeRelaxedUVs(4));
    EXPECT_TRUE(m.IsEmpty());
}

TEST(TerrainGeometryMapTest, SetSizeZeroFillsAndKeepsAnUnchangedSize)
{
    Map m;
    ASSERT_TRUE(m.SetSize(4));
    for (uint8_t r = 0; r < 4; ++r)
        for (uint8_t c = 0; c < 4; ++c)
        {
            EXPECT_EQ(m.GetHeight(c, r), 0.0f);
            EXPECT_EQ(NormalBytes(m, c, r), (Bytes{ 0, 0, 0 }));
        }
    m.SetHeight(1, 2, 7.0f);
    ASSERT_TRUE(m.ComputeRelaxedUVs(0));
    EXPECT_TRUE(m.SetSize(4));
    EXPECT_EQ(m.GetHeight(1, 2), 7.0f);
    EXPECT_NE(m.GetRelaxedUV(3, 3), Vector2(0, 0));
    // Another size starts over, and the relaxed UVs of the old grid go with it.
    ASSERT_TRUE(m.SetSize(2));
    EXPECT_EQ(m.GetHeight(1, 1), 0.0f);
    EXPECT_EQ(m.GetRelaxedUV(1, 1), Vector2(0, 0));
    ASSERT_TRUE(m.SetSize(0));
    EXPECT_TRUE(m.IsEmpty());
    // The heights of a whole grid; a missing array is refused.
    EXPECT_FALSE(m.SetHeights(2, nullptr));
    EXPECT_TRUE(m.SetHeights(0, nullptr));
}

TEST(TerrainGeometryMapTest, NormalsPackTruncatedAndDecodeByOne127th)
{
    const struct { Vector3 v; Bytes b; } aCases[] = {
        { Vector3(0, 1, 0),                    { 0, 127, 0 } },
        { Vector3(0.5f, -0.5f, 0.70710677f),   { 63, -63, 89 } },       // 63.5, -63.5, 89.8 truncated towards 0
        { Vector3(-0.999f, 0.0079f, 0.0078f),  { -126, 1, 0 } },
        { Vector3(2.0f, -3.0f, kNaN),          { 127, -127, 0 } },      // kept in range
    };
    Map m;
    ASSERT_TRUE(m.SetSize(2));
    for (const auto &c : aCases)
    {
        m.SetNormal(1, 0, c.v);
        EXPECT_EQ(NormalBytes(m, 1, 0), c.b);
        EXPECT_EQ(m.GetNormal(1, 0), Vector3(float(c.b.x) / 127.0f, float(c.b.y) / 127.0f, float(c.b.z) / 127.0f));
    }
    // Every byte survives being read and written back.
    for (int b = -127; b <= 127; ++b)
    {
        m.SetNormal(0, 0, Vector3(float(b) / 127.0f, 0, 0));
        m.SetNormal(0, 1, m.GetNormal(0, 0));
        EXPECT_EQ(NormalBytes(m, 0, 1).x, b);
    }
    m.Clear(2.5f, Vector3(0, 0, -1));
    for (uint8_t r = 0; r < 2; ++r)
        for (uint8_t c = 0; c < 2; ++c)
        {
            EXPECT_EQ(m.GetHeight(c, r), 2.5f);
            EXPECT_EQ(NormalBytes(m, c, r), (Bytes{ 0, 0, -127 }));
        }
}

TEST(TerrainGeometryMapTest, CopyLeavesTheRelaxedUVsAndAssignmentTakesThem)
{
    Map a = Grid(3, []( int c, int r ) { return float(c * r); }, 4);
    a.SetNormal(2, 1, Vector3(0, 0, 1));
    a.SetFlags(0x0B);
    a.SetReserved(0x5A);
    ASSERT_TRUE(a.ComputeRelaxedUVs(0));

    Map b;
    ASSERT_TRUE(b.Copy(a));
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b.GetUnitSize(), 4);
    EXPECT_EQ(b.GetFlags(), 0x0B);
    EXPECT_TRUE(b.ComputeNormalsAtLoadingTime());
    EXPECT_EQ(b.GetReserved(), 0x5A);
    EXPECT_EQ(b.GetHeight(2, 2), 4.0f);
    EXPECT_EQ(NormalBytes(b, 2, 1), (Bytes{ 0, 0, 127 }));
    EXPECT_EQ(b.GetRelaxedUV(2, 2), Vector2(0, 0));

    Map c;
    c = a;
    EXPECT_EQ(c.GetRelaxedUV(2, 2), Vector2(1, 1));
    EXPECT_EQ(c.GetHeight(2, 2), 4.0f);
    EXPECT_EQ(c.GetReserved(), 0x5A);
    const Map d(a);
    EXPECT_EQ(d.GetRelaxedUV(1, 2), a.GetRelaxedUV(1, 2));

    c.SetComputeNormalsAtLoadingTime(false);
    EXPECT_EQ(c.GetFlags(), 0x03);
    EXPECT_TRUE(b.Copy(Map()));
    EXPECT_TRUE(b.IsEmpty());
}

// Corners, edges and centres for sizes 1, 2 and 33. The 2 x 2 heights differ in every corner, so
// that a swapped axis or a weight on the wrong cell shows.
TEST(TerrainGeometryMapTest, InterpolatedHeight)
{
    const Map m1 = Grid(1, []( int, int ) { return 4.0f; });
    const Map m2 = Grid(2, []( int c, int r ) { return c == 0 ? (r == 0 ? 1.0f : 3.0f) : (r == 0 ? 2.0f : 5.0f); });
    // Linear along both axes: every sample is exact in float; the last element breaks the pattern.
    Map m33 = Grid(33, []( int c, int r ) { return float(c) + 64.0f * float(r); });
    m33.SetHeight(32, 32, 0.1f);
    const struct { const Map *m; float u, v, h; } aCases[] = {
        { &m1,  0.0f, 0.0f, 4.0f }, { &m1, 1.0f, 1.0f, 4.0f }, { &m1, 0.3f, 0.7f, 4.0f },
        { &m2,  0.0f, 0.0f, 1.0f }, { &m2, 1.0f, 0.0f, 2.0f }, { &m2, 0.0f, 1.0f, 3.0f }, { &m2, 1.0f, 1.0f, 5.0f },
        { &m2,  0.5f, 0.0f, 1.5f }, { &m2, 0.0f, 0.5f, 2.0f }, { &m2, 1.0f, 0.5f, 3.5f }, { &m2, 0.5f, 0.5f, 2.75f },
        { &m2,  0.25f, 0.0f, 1.25f },
        { &m33, 0.0f, 0.0f, 0.0f }, { &m33, 0.5f, 0.0f, 16.0f }, { &m33, 0.0f, 0.5f, 1024.0f },
        { &m33, 0.5f, 0.5f, 1040.0f }, { &m33, 0.25f, 0.75f, 1544.0f }, { &m33, 1.0f, 0.0f, 32.0f },
        { &m33, 0.0f, 1.0f, 2048.0f }, { &m33, 0.515625f, 0.0f, 16.5f }, { &m33, 0.515625f, 0.515625f, 1072.5f },
        { &m33, 1.0f, 1.0f, 0.1f },                                     // exactly the last element
        // Fractions outside 0..1 (and NaN) read the nearest edge.
        { &m2, -0.5f, 0.0f, 1.0f }, { &m2, 3.0f, 0.0f, 2.0f }, { &m2, kNaN, 1.0f, 3.0f }, { &m2, 1.0f, 1e30f, 5.0f },
    };
    for (const auto &c : aCases)
        EXPECT_EQ(c.m->GetInterpolatedHeight(c.u, c.v), c.h) << int(c.m->GetSize()) << " at " << c.u << ", " << c.v;
}

TEST(TerrainGeometryMapTest, InterpolatedNormalIsNormalisedAndRelaxedUVsAreNot)
{
    Map m;
    ASSERT_TRUE(m.SetSize(2));
    m.Clear(0.0f, Vector3(0, 1, 0));
    ExpectNear(m.GetInterpolatedNormal(0.3f, 0.8f), Vector3(0, 1, 0));
    // Half way from +X (c = 0) to +Y (c = 1).
    m.SetNormal(0, 0, Vector3(1, 0, 0));
    m.SetNormal(0, 1, Vector3(1, 0, 0));
    ExpectNear(m.GetInterpolatedNormal(0.5f, 0.5f), Vector3(0.70710677f, 0.70710677f, 0));
    ExpectNear(m.GetInterpolatedNormal(0.0f, 0.2f), Vector3(1, 0, 0));
    // Normals that cancel give zero, not NaN.
    m.Clear(0.0f, Vector3(0.0f));
    EXPECT_EQ(m.GetInterpolatedNormal(0.5f, 0.5f), Vector3(0.0f));

    EXPECT_EQ(m.GetInterpolatedRelaxedUV(0.5f, 0.5f), Vector2(0, 0));
    ASSERT_TRUE(m.ComputeRelaxedUVs(0));
    m.SetRelaxedUV(1, 1, Vector2(0.5f, 0.25f));                     // the others: (0, 0), (1, 0), (0, 1)
    const Vector2 uv = m.GetInterpolatedRelaxedUV(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(uv.x, (0.0f + 1.0f + 0.0f + 0.5f) / 4.0f);
    EXPECT_FLOAT_EQ(uv.y, (0.0f + 0.0f + 1.0f + 0.25f) / 4.0f);
}

// Planes give their own normal everywhere, border and corners included (triangles beyond the edge
// are left out); the peak shows which world axis each map coordinate follows.
TEST(TerrainGeometryMapTest, ComputedNormals)
{
    const struct { const char *pName; Map m; Bytes b; } aPlanes[] = {
        { "flat",               Grid(5, []( int, int ) { return 3.0f; }),                      { 0, 127, 0 } },
        { "rising along X",     Grid(5, []( int, int r ) { return 0.5f * float(r); }),          { -56, 113, 0 } },  // (-0.447, 0.894, 0)
        { "rising along Z",     Grid(5, []( int c, int ) { return 0.5f * float(c); }),          { 0, 113, -56 } },
        { "unit size 2",        Grid(4, []( int, int r ) { return float(r); }, 2),              { -56, 113, 0 } },
        { "falling along X+Z",  Grid(3, []( int c, int r ) { return -float(c + r); }),          { 73, 73, 73 } },   // (1, 1, 1) / sqrt 3
    };
    for (const auto &p : aPlanes)
    {
        Map m = p.m;
        m.ComputeNormals(false);
        for (uint8_t r = 0; r < m.GetSize(); ++r)
            for (uint8_t c = 0; c < m.GetSize(); ++c) EXPECT_EQ(NormalBytes(m, c, r), p.b) << p.pName << " at " << int(c) << ", " << int(r);
    }

    Map m = Grid(3, []( int c, int r ) { return c == 1 && r == 1 ? 1.0f : 0.0f; });
    m.ComputeNormals(false);
    EXPECT_EQ(NormalBytes(m, 1, 1), (Bytes{ 0, 127, 0 }));
    const Bytes n = NormalBytes(m, 1, 0);                           // on the -X side of the peak
    EXPECT_LT(n.x, 0);
    EXPECT_EQ(n.z, 0);
    EXPECT_GT(n.y, 0);
    EXPECT_EQ(NormalBytes(m, 1, 2), (Bytes{ -n.x, n.y, 0 }));       // +X side
    EXPECT_EQ(NormalBytes(m, 0, 1), (Bytes{ 0, n.y, n.x }));        // -Z side
    EXPECT_EQ(NormalBytes(m, 2, 1), (Bytes{ 0, n.y, -n.x }));       // +Z side

    // A single vertex has no triangle: zero.
    Map one = Grid(1, []( int, int ) { return 1.0f; });
    one.SetNormal(0, 0, Vector3(0, 1, 0));
    one.ComputeNormals(false);
    EXPECT_EQ(NormalBytes(one, 0, 0), (Bytes{ 0, 0, 0 }));
}

TEST(TerrainGeometryMapTest, InteriorOnlyKeepsTheStoredBorder)
{
    for (uint8_t n : { 2, 3, 5 })
    {
        Map m = Grid(n, []( int, int ) { return 0.0f; });
        m.Clear(0.0f, Vector3(1, 0, 0));
        m.ComputeNormals(true);
        for (uint8_t r = 0; r < n; ++r)
            for (uint8_t c = 0; c < n; ++c)
            {
                const bool bBorder = c == 0 || r == 0 || c == n - 1 || r == n - 1;
                EXPECT_EQ(NormalBytes(m, c, r), bBorder ? (Bytes{ 127, 0, 0 }) : (Bytes{ 0, 127, 0 })) << int(n) << ": " << int(c) << ", " << int(r);
            }
    }
}

TEST(TerrainGeometryMapTest, RelaxedUVs)
{
    // No iteration: arc length along the row (u) and the column (v). A step of 3 along c makes the
    // middle segment sqrt(10) long.
    Map m = Grid(4, []( int c, int ) { return c >= 2 ? 3.0f : 0.0f; });
    ASSERT_TRUE(m.ComputeRelaxedUVs(0));
    const float fTotal = 2.0f + std::sqrt(10.0f);
    const float aU[4] = { 0.0f, 1.0f / fTotal, (1.0f + std::sqrt(10.0f)) / fTotal, 1.0f };
    for (uint8_t r = 0; r < 4; ++r)
        for (uint8_t c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(m.GetRelaxedUV(c, r).x, aU[c], 1e-6f);
            EXPECT_NEAR(m.GetRelaxedUV(c, r).y, float(r) / 3.0f, 1e-6f);
        }

    // A flat map is already relaxed: iterations leave it as it is.
    Map f = Grid(6, []( int, int ) { return 1.0f; });
    f.Clear(1.0f, Vector3(0, 1, 0));
    ASSERT_TRUE(f.ComputeRelaxedUVs(20));
    for (uint8_t r = 0; r < 6; ++r)
        for (uint8_t c = 0; c < 6; ++c)
        {
            EXPECT_NEAR(f.GetRelaxedUV(c, r).x, float(c) / 5.0f, 1e-6f);
            EXPECT_NEAR(f.GetRelaxedUV(c, r).y, float(r) / 5.0f, 1e-6f);
        }

    // Iterations smooth a bumpy row, keep its ends and its order, and stay within 0..1.
    Map b = Grid(9, []( int c, int ) { return (c == 3 || c == 4) ? 6.0f : 0.0f; });
    b.ComputeNormals(false);
    ASSERT_TRUE(b.ComputeRelaxedUVs(0));
    std::vector<float> aBefore;
    for (uint8_t c = 0; c < 9; ++c) aBefore.push_back(b.GetRelaxedUV(c, 4).x);
    ASSERT_TRUE(b.ComputeRelaxedUVs(50));
    const auto fRoughness = []( const std::vector<float> &a )
    {
        float s = 0.0f;
        for (size_t i = 1; i + 1 < a.size(); ++i) s += std::fabs(a[i - 1] - 2.0f * a[i] + a[i + 1]);
        return s;
    };
    std::vector<float> aAfter;
    for (uint8_t c = 0; c < 9; ++c) aAfter.push_back(b.GetRelaxedUV(c, 4).x);
    EXPECT_LT(fRoughness(aAfter), fRoughness(aBefore));
    EXPECT_EQ(aAfter.front(), 0.0f);
    EXPECT_EQ(aAfter.back(), 1.0f);
    for (size_t i = 1; i < aAfter.size(); ++i) EXPECT_LT(aAfter[i - 1], aAfter[i]);
    for (uint8_t r = 0; r < 9; ++r)
        for (uint8_t c = 0; c < 9; ++c)
        {
            const Vector2 uv = b.GetRelaxedUV(c, r);
            EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f);
        }

    // One vertex: (0, 0); heights that are not numbers still give UVs within 0..1.
    Map one = Grid(1, []( int, int ) { return 2.0f; });
    ASSERT_TRUE(one.ComputeRelaxedUVs(3));
    EXPECT_EQ(one.GetRelaxedUV(0, 0), Vector2(0, 0));
    Map bad = Grid(3, []( int c, int ) { return c == 1 ? kNaN : 0.0f; });
    ASSERT_TRUE(bad.ComputeRelaxedUVs(3));
    for (uint8_t r = 0; r < 3; ++r)
        for (uint8_t c = 0; c < 3; ++c)
        {
            const Vector2 uv = bad.GetRelaxedUV(c, r);
            EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f);
        }
}

TEST(TerrainGeometryMapTest, HeightRange)
{
    const struct { std::vector<float> a; float fMin, fMax; } aCases[] = {
        { { -5.0f, -2.0f, -9.0f, -3.0f },     -9.0f, -2.0f },
        { { 1.5f, -0.5f, 7.0f, 0.0f },        -0.5f, 7.0f },
        { { 3.0f },                            3.0f,  3.0f },
    };
    for (const auto &c : aCases)
    {
        Map m;
        ASSERT_TRUE(m.SetHeights(uint8_t(std::sqrt(float(c.a.size()))), c.a.data()));
        EXPECT_EQ(m.ComputeMinHeight(), c.fMin);
        EXPECT_EQ(m.ComputeMaxHeight(), c.fMax);
    }
}
