/*
 * Builds octrees from lists of triangle corners and checks both their shape and the answers to ray
 * queries. Three corners in a row form one triangle, whose index is its position in that list, and
 * a node's triangle list holds such indices. Leaves take up to 16 triangles; beyond that a node
 * splits, and triangles that cross the split plane stay in the node. The three queries (all hits,
 * nearest hit, any hit) are tried on small hand-made inputs first and then compared with a plain
 * loop over every triangle.
 */
#include "EngineCore/LowLevel/Core/Octree.h"
#include "EngineCore/LowLevel/Core/Ray3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

typedef Array<Vector3, 0> Vertices;

void AddTriangle( Vertices &v, const Vector3 &a, const Vector3 &b, const Vector3 &c )
{
    v.Add(a);
    v.Add(b);
    v.Add(c);
}

// n small triangles in the plane z = 0, one per unit step along x, wound counter-clockwise about +z.
Vertices Row( uint32_t n )
{
    Vertices v;
    // Triangle k has its corners at x = k, k + 0.5 and k, so neighbours never touch, and a query
    // at x = k + 0.1, y = 0.1 hits triangle k alone.
    for (uint32_t k = 0; k < n; ++k) AddTriangle(v, Vector3(float(k), 0, 0), Vector3(k + 0.5f, 0, 0), Vector3(float(k), 0.5f, 0));
    return v;
}

bool Holds( const Octree::Node &n, uint32_t iTriangle )
{
    for (uint32_t i : n.aTriangles) if (i == iTriangle) return true;
    return false;
}

} // namespace

TEST(Octree, EmptyOrIncompleteInputLeavesTheTreeEmpty)
{
    Octree t;
    EXPECT_EQ(t.GetMinTriangleCountPerNode(), 0x7FFFFFFFu);
    EXPECT_EQ(t.GetMaxTriangleCountPerNode(), 0u);
    // No corners at all, and four corners, which is not a multiple of three. In both cases nothing
    // is built, not even a tree of the one complete triangle.
    for (uint32_t n : { 0u, 4u })
    {
        Vertices v;
        for (uint32_t k = 0; k < n; ++k) v.Add(Vector3(float(k), 1, 0));
        t.Build(v, 8);
        EXPECT_EQ(t.GetNodeCount(), 0u);
        EXPECT_EQ(t.GetTriangleCount(), 0u);
        const Ray3 r(Vector3(0, 0, 1), Vector3(0, 0, -1));
        Array<uint32_t, 0> aHits;
        EXPECT_FALSE(t.FindAllIntersections(r, false, aHits));
        float d = 0.0f;
        EXPECT_FALSE(t.FindNearestIntersection(r, false, d));
        // On a miss the distance is not left alone but set to the largest float, so a caller can
        // take a minimum over several trees without testing the result first.
        EXPECT_EQ(d, 3.4028235e38f);
        EXPECT_FALSE(t.CheckIntersection(r, false));
    }
}

TEST(Octree, SixteenTrianglesMakeALeafSeventeenSplit)
{
    Octree t;
    t.Build(Row(16), 8);
    EXPECT_EQ(t.GetNodeCount(), 1u);
    EXPECT_EQ(t.GetDepth(), 1u);
    EXPECT_EQ(t.GetMaxTriangleCountPerNode(), 16u);
    EXPECT_EQ(t.GetTrianglePointAt(3, 1), Vector3(3.5f, 0, 0));
    EXPECT_EQ(t.GetTriangleNormalAt(3), Vector3(0, 0, 1));

    t.Build(Row(17), 8);
    // The root and its two children. Depth counts levels of splitting with a minimum of 1, so a
    // single leaf and a root with two leaves both report 1.
    EXPECT_EQ(t.GetNodeCount(), 3u);
    EXPECT_EQ(t.GetDepth(), 1u);                             // only the root split
    EXPECT_EQ(t.GetMinTriangleCountPerNode(), 0u);           // the root keeps none
    EXPECT_EQ(t.GetNodeAt(0).iSplitAxis, Octree::kSplitAxisX);
    EXPECT_EQ(t.GetNodeAt(1).iParent, 0u);

    t.Build(Row(40), 8);
    EXPECT_EQ(t.GetDepth(), 2u);                             // the root's children split too
    EXPECT_LE(t.GetMaxTriangleCountPerNode(), 16u);

    // A depth limit of 0 forbids any split: all 40 triangles stay in the root, well above the
    // usual 16.
    t.Build(Row(40), 0);
    EXPECT_EQ(t.GetNodeCount(), 1u);
    EXPECT_EQ(t.GetDepth(), 1u);
    EXPECT_EQ(t.GetMaxTriangleCountPerNode(), 40u);
}

TEST(Octree, StraddlersStayAndInPlaneTrianglesGoUp)
{
    Vertices v;
    for (int k = 0; k < 8; ++k) AddTriangle(v, Vector3(0, 0, 0.1f * k), Vector3(1, 0, 0.1f * k), Vector3(0, 1, 0.1f * k));
    for (int k = 0; k < 8; ++k) AddTriangle(v, Vector3(3, 0, 0.1f * k), Vector3(4, 0, 0.1f * k), Vector3(3, 1, 0.1f * k));
    // Triangle 16. Of the 51 corners 24 lie below x = 2, these three on it and 24 above, so 2 is
    // both the median corner and the middle of the box. It does not cross the plane, so it goes to
    // the upper child and the root keeps none.
    AddTriangle(v, Vector3(2, 0, 0), Vector3(2, 1, 0), Vector3(2, 0, 1));          // in the plane x = 2
    Octree t;
    t.Build(v, 8);
    const Octree::Node &oRoot = t.GetNodeAt(0);
    ASSERT_EQ(oRoot.fSplitValue, 2.0f);
    ASSERT_NE(oRoot.iUpperChild, Octree::kNone);
    EXPECT_TRUE(Holds(t.GetNodeAt(oRoot.iUpperChild), 16));
    EXPECT_TRUE(oRoot.aTriangles.IsEmpty());

    // Triangle 17 reaches from 0.5 to 3.5 and fits neither child, so it must stay in the root. The
    // split remains at x = 2, still the middle of the box.
    AddTriangle(v, Vector3(0.5f, 0, 0.9f), Vector3(3.5f, 0, 0.9f), Vector3(0.5f, 1, 0.9f));  // crosses x = 2
    t.Build(v, 8);
    EXPECT_TRUE(Holds(t.GetNodeAt(0), 17));
}

TEST(Octree, NearestTiesKeepTheTriangleReachedFirst)
{
    // Sixteen small triangles facing +z, and one large one facing -z that crosses the split and so
    // stays in the root: both are hit at the same distance; the child is searched first.
    Vertices v = Row(16);
    AddTriangle(v, Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(16, 0, 0));
    Octree t;
    t.Build(v, 8);
    ASSERT_TRUE(Holds(t.GetNodeAt(0), 16));
    float d = 0.0f;
    Vector3 n;
    // The segment runs from z = 1 to z = -1 and meets the plane z = 0 after one unit. It passes
    // through small triangle 10 and the large triangle 16 at the same distance, and the normal
    // tells which of the two was kept: +z is the small one.
    ASSERT_TRUE(t.FindNearestIntersection(Ray3(Vector3(10.2f, 0.1f, 1), Vector3(10.2f, 0.1f, -1)), false, d, n));
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_EQ(n, Vector3(0, 0, 1));
    Array<uint32_t, 0> aHits;
    ASSERT_TRUE(t.FindAllIntersections(Ray3(Vector3(10.2f, 0.1f, 1), Vector3(10.2f, 0.1f, -1)), false, aHits));
    ASSERT_EQ(aHits.GetCount(), 2u);
    // The order of the hits is the order of the search: the child's triangle comes before the
    // root's, although no sorting by index is promised.
    EXPECT_EQ(aHits[0], 10u);
    EXPECT_EQ(aHits[1], 16u);
}

TEST(Octree, CheckRetriesTheLastHit)
{
    Octree t;
    t.Build(Row(40), 8);
    const Ray3 r(Vector3(30.1f, 0.1f, 1), Vector3(30.1f, 0.1f, -1));
    ASSERT_TRUE(t.CheckIntersection(r, false));
    EXPECT_GT(Octree::GetLastCheckIntersectionTestCount(), 0u);
    EXPECT_GT(Octree::GetLastCheckIntersectionDepth(), 1u);
    ASSERT_TRUE(t.CheckIntersection(r, false));
    // Zero tests and zero depth mean that the triangle hit last was tried first and answered the
    // query without walking the tree. Both figures are static and describe the latest check only.
    EXPECT_EQ(Octree::GetLastCheckIntersectionTestCount(), 0u);
    EXPECT_EQ(Octree::GetLastCheckIntersectionDepth(), 0u);

    // A segment outside the root's box clears the last hit: the next check searches again.
    EXPECT_FALSE(t.CheckIntersection(Ray3(Vector3(0, 5, 1), Vector3(0, 5, -1)), false));
    ASSERT_TRUE(t.CheckIntersection(r, false));
    EXPECT_GT(Octree::GetLastCheckIntersectionTestCount(), 0u);

    // Inside the box of the row but outside every triangle: 0.4 + 0.4 is more than the 0.5 that
    // the slanted edge allows.
    EXPECT_FALSE(t.CheckIntersection(Ray3(Vector3(30.4f, 0.4f, 1), Vector3(30.4f, 0.4f, -1)), false));
    EXPECT_TRUE(t.CheckIntersection(Ray3(Vector3(30.1f, 0.1f, -1), Vector3(30.1f, 0.1f, 1)), false));
    // The segment now comes from below, against the +z normals. It hits as long as back faces
    // count, and misses once the last argument culls them.
    EXPECT_FALSE(t.CheckIntersection(Ray3(Vector3(30.1f, 0.1f, -1), Vector3(30.1f, 0.1f, 1)), true));
}

TEST(Octree, DegenerateInputTerminates)
{
    // Three inputs that no plane can divide well: identical triangles, triangles shrunk to one
    // point, and nearly all corners on one side of the box.
    Vertices aSame, aPoints, aWide;
    for (int k = 0; k < 100; ++k)
    {
        AddTriangle(aSame, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
        AddTriangle(aPoints, Vector3(2, 2, 2), Vector3(2, 2, 2), Vector3(2, 2, 2));
        // Every corner at x = 0 or x = 10, most at 0: the split falls on 0 and all go up once.
        AddTriangle(aWide, Vector3(0, float(k), 0), Vector3(0, float(k), 1), Vector3(k == 0 ? 10.0f : 0.0f, float(k) + 0.5f, 0));
    }
    for (const Vertices *v : { &aSame, &aPoints, &aWide })
    {
        Octree t;
        // The depth limit is as good as absent, so the build has to stop by itself when splitting
        // no longer separates anything.
        t.Build(*v, 0xFFFFFFFF);
        EXPECT_GE(t.GetNodeCount(), 1u);
        EXPECT_LT(t.GetDepth(), 64u);
        uint32_t iTotal = 0;
        for (uint32_t k = 0; k < t.GetNodeCount(); ++k) iTotal += t.GetNodeAt(k).aTriangles.GetCount();
        EXPECT_EQ(iTotal, 100u);                             // every triangle kept exactly once
    }
    Octree t;
    t.Build(aSame, 0xFFFFFFFF);
    Array<uint32_t, 0> aHits;
    EXPECT_TRUE(t.FindAllIntersections(Ray3(Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, -1)), false, aHits));
    EXPECT_EQ(aHits.GetCount(), 100u);
}

TEST(Octree, QueriesAgreeWithBruteForce)
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 oRng(17);
    std::uniform_real_distribution<float> oPos(-50.0f, 50.0f), oSize(-3.0f, 3.0f);
    Vertices v;
    for (int k = 0; k < 2000; ++k)
    {
        const Vector3 c(oPos(oRng), oPos(oRng), oPos(oRng));
        AddTriangle(v, c, c + Vector3(oSize(oRng), oSize(oRng), oSize(oRng)), c + Vector3(oSize(oRng), oSize(oRng), oSize(oRng)));
    }
    Octree t;
    t.Build(v, 32);
    EXPECT_GT(t.GetNodeCount(), 50u);

    // The copy answers the all-hits query below while the original answers the other two, so a
    // copy that lost nodes or triangles would show up as a difference.
    Octree oCopy;
    oCopy = t;
    EXPECT_EQ(oCopy.GetNodeCount(), t.GetNodeCount());

    for (int iRay = 0; iRay < 300; ++iRay)
    {
        const Ray3 r(Vector3(oPos(oRng), oPos(oRng), oPos(oRng)), Vector3(oPos(oRng), oPos(oRng), oPos(oRng)));
        const bool bCull = (iRay % 3) == 0;
        std::vector<uint32_t> aExpected;
        float fBest = 3.4028235e38f;
        for (uint32_t k = 0; k < t.GetTriangleCount(); ++k)
        {
            float d;
            if (r.Intersect(t.GetTrianglePointAt(k, 0), t.GetTrianglePointAt(k, 1), t.GetTrianglePointAt(k, 2), t.GetTriangleNormalAt(k), d, bCull))
            {
                aExpected.push_back(k);
                fBest = std::min(fBest, d);
            }
        }
        Array<uint32_t, 0> aHits;
        EXPECT_EQ(oCopy.FindAllIntersections(r, bCull, aHits), !aExpected.empty());
        // The tree reports hits in search order and the loop above in index order, so the indices
        // are sorted before comparing.
        std::vector<uint32_t> aGot(aHits.begin(), aHits.end());
        std::sort(aGot.begin(), aGot.end());
        EXPECT_EQ(aGot, aExpected);
        float d = 0.0f;
        EXPECT_EQ(t.FindNearestIntersection(r, bCull, d), !aExpected.empty());
        // Exact equality is right here: both sides come from the same intersection arithmetic, and
        // fBest stays at the largest float on a miss, just as the query reports it.
        EXPECT_EQ(d, fBest);
        // The remembered triangle from an earlier ray must never change the answer, only the work
        // needed to reach it.
        EXPECT_EQ(t.CheckIntersection(r, bCull), !aExpected.empty());
    }
}
