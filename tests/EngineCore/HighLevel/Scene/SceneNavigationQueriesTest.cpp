#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "support/NavigationGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace Corvane::EngineCore;
using M = SceneNavigationManager;

namespace {

constexpr uint32_t X = 0xFFFFFFFFu;
using Path = Array<uint32_t, kMemNavigation>;

void Grid( M &m, uint32_t w, uint32_t h, bool bDiagonals = true, float fSlope = 0.0f )
{
    NavigationGrid::Build(m, w, h, bDiagonals, fSlope);
}

std::vector<uint32_t> Find( M &m, uint32_t a, uint32_t b, bool *pFound = nullptr )
{
    Path p;
    const bool bFound = m.FindPath(a, b, p);
    if (pFound) *pFound = bFound;
    return std::vector<uint32_t>(p.begin(), p.end());
}

// Consecutive entries are linked, and no entry is disabled
bool Walkable( const M &m, const std::vector<uint32_t> &a )
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (m.IsNodeDisabledAt(a[i])) return false;
        if (i == 0) continue;
        bool bLinked = false;
        for (uint32_t d = 0; d < 8; ++d) bLinked |= m.GetNodes()[a[i]].aNeighbours[d] == a[i - 1];
        if (!bLinked) return false;
    }
    return true;
}

} // namespace

TEST(SceneNavigationQueries, PathSearchBasics)
{
    M m;
    Grid(m, 5, 5);
    bool b = false;
    EXPECT_TRUE(Find(m, 7, 7, &b).empty());                          // start = goal: true, untouched
    EXPECT_TRUE(b);
    EXPECT_EQ(m.GetClosedStamp(), 3);                               // and the marks did not move

    // Three cells along x: the straight row, goal first
    EXPECT_EQ(Find(m, 0 * 5 + 2, 3 * 5 + 2), (std::vector<uint32_t>{ 17, 12, 7, 2 }));
    EXPECT_EQ(Find(m, 0, 4 * 5 + 4), (std::vector<uint32_t>{ 24, 18, 12, 6, 0 }));

    // Appended, not emptied
    Path p;
    p.Add(99);
    ASSERT_TRUE(m.FindPath(0, 1, p));
    EXPECT_EQ(std::vector<uint32_t>(p.begin(), p.end()), (std::vector<uint32_t>{ 99, 1, 0 }));
}

TEST(SceneNavigationQueries, PathSearchHeapOrderBreaksTies)
{
    // Without diagonals both corners of a 2 x 2 cost the same: the append sift moves the later
    // equal entry (east) above the earlier (south), so the path goes east first
    M m;
    Grid(m, 2, 2, false);
    EXPECT_EQ(Find(m, 0, 3), (std::vector<uint32_t>{ 3, 2, 0 }));
    // With diagonals, (0,0) to (1,2): south-east then south, as the heap gives it
    Grid(m, 3, 3);
    EXPECT_EQ(Find(m, 0, 5), (std::vector<uint32_t>{ 5, 4, 0 }));
}

TEST(SceneNavigationQueries, PathSearchAvoidsDisabledAndInUseNodes)
{
    M m;
    Grid(m, 5, 5);
    // A wall at x = 2 from z = 0 to z = 3: the path from (0,0) to (4,0) goes round it through z = 4
    for (uint32_t z = 0; z < 4; ++z) m.SetNodeDisabledAt(2 * 5 + z, true);
    std::vector<uint32_t> a = Find(m, 0, 20);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.front(), 20u);
    EXPECT_EQ(a.back(), 0u);
    EXPECT_TRUE(Walkable(m, a));
    EXPECT_NE(std::find(a.begin(), a.end(), 2u * 5 + 4), a.end());

    // The same wall in use: avoided as well
    Grid(m, 5, 5);
    for (uint32_t z = 0; z < 4; ++z) m.SetNodeInUseAt(2 * 5 + z, true);
    a = Find(m, 0, 20);
    EXPECT_NE(std::find(a.begin(), a.end(), 2u * 5 + 4), a.end());
    for (uint32_t i : a) EXPECT_FALSE(m.IsNodeInUseAt(i));

    // An in-use goal is reached; a disabled goal is not, and the array stays as it was
    Grid(m, 5, 5);
    m.SetNodeInUseAt(4, true);
    EXPECT_EQ(Find(m, 0, 4), (std::vector<uint32_t>{ 4, 3, 2, 1, 0 }));
    m.SetNodeDisabledAt(4, true);
    bool b = true;
    EXPECT_TRUE(Find(m, 0, 4, &b).empty());
    EXPECT_FALSE(b);
}

TEST(SceneNavigationQueries, PathSearchUnreachableAndBadIndexes)
{
    M m;
    Grid(m, 5, 5);
    for (uint32_t z = 0; z < 5; ++z) m.SetNodeDisabledAt(2 * 5 + z, true);   // two separate halves
    for (auto [a, b] : std::vector<std::pair<uint32_t, uint32_t>>{ { 0, 24 }, { 0, 25 }, { 25, 0 }, { X, 0 }, { 0, X }, { X, X } })
    {
        Path p;
        p.Add(7);
        EXPECT_FALSE(m.FindPath(a, b, p)) << a << " " << b;
        EXPECT_EQ(p.GetCount(), 1u);
    }
    M empty;
    Path p;
    EXPECT_FALSE(empty.FindPath(0, 0, p));
}

TEST(SceneNavigationQueries, MarksWrapEvery126SearchesAndSearchesDoNotAllocate)
{
    M m;
    Grid(m, 6, 6);
    m.SetNodeDisabledAt(2 * 6 + 2, true);
    const std::vector<uint32_t> aFirst = Find(m, 0, 35);
    ASSERT_FALSE(aFirst.empty());
    Path p;
    p.Reserve(64);
    for (uint32_t i = 2; i <= 400; ++i)
    {
        p.RemoveAll(false);
        const uint32_t iAllocs = Memory::GetAllocCount();
        ASSERT_TRUE(m.FindPath(0, 35, p));
        ASSERT_EQ(Memory::GetAllocCount(), iAllocs) << "search " << i;
        ASSERT_EQ(std::vector<uint32_t>(p.begin(), p.end()), aFirst) << "search " << i;
        if (i % 126 == 0) { EXPECT_EQ(m.GetOpenStamp(), 2); EXPECT_EQ(m.GetClosedStamp(), 3); }
        else              EXPECT_EQ(m.GetClosedStamp(), 3 + 2 * (i % 126));
    }
}

TEST(SceneNavigationQueries, LookupTable)
{
    M m;
    // Columns x = 0, 2, 4 with rows z = 0, 1, 2
    Grid(m, 3, 3);
    for (uint32_t i = 0; i < 9; ++i) m.GetNodes()[i].vPosition.x *= 2.0f;
    for (uint32_t i = 0; i < 3; ++i) m.GetLookupTable()[i].fX *= 2.0f;
    struct Case { float x, z; uint32_t i; } aCases[] = {
        { -5, 1, 1 }, { 9, 1, 7 }, { 0.9f, 0, 0 }, { 1, 0, 3 }, { 3.5f, 2.5f, 8 }, { 2, -1, 3 },
        { 2, 1.4f, 4 }, { 2, 1.5f, 4 }, { 2, 1.6f, 5 }, { 2, 1, 4 }, { 2, 0.5f, 3 },
    };
    for (const Case &c : aCases) EXPECT_EQ(m.FindNearestNodeUsingLookupTable(Vector3(c.x, 0, c.z)), c.i) << c.x << " " << c.z;

    // Disabled nodes: the table still gives them, the nearest node replaces them by brute force
    m.SetNodeDisabledAt(4, true);
    EXPECT_EQ(m.FindNearestNodeUsingLookupTable(Vector3(2, 0, 1)), 4u);
    EXPECT_EQ(m.FindNearestNode(Vector3(2, 0, 1.1f)), 5u);
    EXPECT_EQ(m.FindNearestNode(Vector3(2, 0, 0.6f)), 3u);

    // Floors: (0,0,0), then the grid point z = 1 with floors y = 5 and y = 0
    auto &aNodes = m.GetNodes();
    aNodes.RemoveAll();
    for (Vector3 v : { Vector3(0, 0, 0), Vector3(0, 5, 1), Vector3(0, 0, 1) }) { M::Node n; n.vPosition = v; aNodes.Add(n); }
    m.GetLookupTable().RemoveAll();
    M::NodeLookupInfo e;
    e.iCount = 3;
    m.GetLookupTable().Add(e);
    EXPECT_EQ(m.FindNearestNodeUsingLookupTable(Vector3(0, 4, 1)), 2u);  // the last node by the hi rule
    EXPECT_EQ(m.FindNearestNodeUsingLookupTable(Vector3(0, 1, 0.6f)), 2u);
    { M::Node n; n.vPosition = Vector3(0, 0, 2); aNodes.Add(n); }
    m.GetLookupTable()[0].iCount = 4;
    EXPECT_EQ(m.FindNearestNodeUsingLookupTable(Vector3(0, 4, 1)), 1u);  // bisection takes the upper floor
    EXPECT_EQ(m.FindNearestNodeUsingLookupTable(Vector3(0, 1, 1)), 2u);  // and the scan the lower one

    // A run past the nodes answers none; an empty table none
    m.GetLookupTable()[0].iCount = 5;
    EXPECT_EQ(m.FindNearestNodeUsingLookupTable(Vector3(0, 0, 0)), X);
    M empty;
    EXPECT_EQ(empty.FindNearestNode(Vector3(0, 0, 0)), X);
    EXPECT_EQ(empty.FindNearestNodeUsingBruteForce(Vector3(0, 0, 0)), X);
}

TEST(SceneNavigationQueries, BruteForceAndClusters)
{
    M m;
    Grid(m, 3, 3);
    EXPECT_EQ(m.FindNearestNodeUsingBruteForce(Vector3(0.5f, 0, 0)), 0u);   // equal distances: the first
    EXPECT_EQ(m.FindNearestNodeUsingBruteForce(Vector3(1.2f, 3, 1.9f)), 5u);
    m.SetNodeDisabledAt(0, true);
    EXPECT_EQ(m.FindNearestNodeUsingBruteForce(Vector3(0, 0, 0)), 1u);
    for (uint32_t i = 0; i < 9; ++i) m.SetNodeDisabledAt(i, true);
    EXPECT_EQ(m.FindNearestNodeUsingBruteForce(Vector3(0, 0, 0)), X);

    Grid(m, 3, 3);
    m.GetClusters().AddEmpty(1, true);
    for (uint32_t i : { 50u, 8u, 7u, X }) m.GetClusters()[1].aNodes.Add(i);     // listed indexes past the nodes skipped
    EXPECT_EQ(m.FindNearestNodeInCluster(Vector3(0, 0, 0), 1), 7u);
    EXPECT_EQ(m.FindNearestNodeInCluster(Vector3(0, 0, 0), 0), 0u);
    EXPECT_EQ(m.FindNearestNodeInCluster(Vector3(0, 0, 0), X), 0u);
    EXPECT_EQ(m.FindNearestNodeInCluster(Vector3(0, 0, 0), 2), X);
    EXPECT_EQ(m.FindNearestNodeInCluster(Vector3(0, 0, 0), 1000), X);
}

TEST(SceneNavigationQueries, RandomNodes)
{
    M m;
    EXPECT_EQ(m.FindRandomNode(), X);
    EXPECT_EQ(m.FindRandomNodeInCluster(X), X);
    Grid(m, 1, 1);
    EXPECT_EQ(m.FindRandomNode(), 0u);
    EXPECT_EQ(m.FindRandomNodeInCluster(0), 0u);
    EXPECT_EQ(m.FindRandomNodeInCluster(1), X);

    Grid(m, 4, 4);
    std::set<uint32_t> aSeen;
    for (int i = 0; i < 2000; ++i) { const uint32_t k = m.FindRandomNode(); ASSERT_LT(k, 16u); aSeen.insert(k); }
    EXPECT_EQ(aSeen.size(), 15u);                                   // the last index all but never drawn
    m.GetClusters().AddEmpty(2, true);
    m.GetClusters()[1].aNodes.Add(1000);
    EXPECT_EQ(m.FindRandomNodeInCluster(1), X);                     // a listed index past the nodes
    EXPECT_EQ(m.FindRandomNodeInCluster(2), X);                     // an empty cluster
    EXPECT_EQ(m.FindRandomNodeInCluster(3), X);
    for (int i = 0; i < 200; ++i) ASSERT_LT(m.FindRandomNodeInCluster(0), 16u);
}

TEST(SceneNavigationQueries, NearestPointNormalsBoxesRays)
{
    M m;
    Vector3 v;
    EXPECT_FALSE(m.FindNearestPoint(Vector3(0, 0, 0), v));
    EXPECT_EQ(m.GetNodeNormalVector(0), Vector3(0, 1, 0));

    Grid(m, 2, 2);
    ASSERT_TRUE(m.FindNearestPoint(Vector3(0.4f, 0, 0.1f), v));
    EXPECT_NEAR(v.x, 0.4f, 1e-6f); EXPECT_EQ(v.y, 0.0f); EXPECT_EQ(v.z, 0.0f);
    ASSERT_TRUE(m.FindNearestPoint(Vector3(-3, 0, -3), v));
    EXPECT_EQ(v, Vector3(0, 0, 0));

    Grid(m, 3, 3);
    EXPECT_EQ(m.GetNodeNormalVector(4), Vector3(0, 1, 0));          // flat, four straight pairs
    EXPECT_EQ(m.GetNodeNormalVector(0), Vector3(0, 1, 0));          // a corner: the pair (E, S)
    EXPECT_EQ(m.GetNodeNormalVector(9), Vector3(0, 1, 0));
    EXPECT_EQ(m.GetNodeNormalVector(X), Vector3(0, 1, 0));
    m.GetNodes()[4].aNeighbours[M::kN] = 77;                        // a link past the nodes is no link
    EXPECT_EQ(m.GetNodeNormalVector(4), Vector3(0, 1, 0));
    Grid(m, 3, 3, true, 1.0f);                                      // y = x
    const Vector3 n = m.GetNodeNormalVector(4);
    EXPECT_NEAR(n.x, -0.70710678f, 1e-5f); EXPECT_NEAR(n.y, 0.70710678f, 1e-5f); EXPECT_NEAR(n.z, 0.0f, 1e-6f);
    { M::Node one; m.GetNodes().RemoveAll(); m.GetNodes().Add(one); }
    EXPECT_EQ(m.GetNodeNormalVector(0), Vector3(0, 1, 0));          // isolated

    Grid(m, 3, 3);
    m.EnableNodesInBox(Box(Vector3(0, 0, 0), Vector3(1, 0, 1)), false);    // bounds included
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(m.IsNodeDisabledAt(i), i == 0 || i == 1 || i == 3 || i == 4) << i;
    m.EnableNodesInBox(Box(Vector3(-9, -9, -9), Vector3(9, 9, 9)), true);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_FALSE(m.IsNodeDisabledAt(i));
    m.EnableNodesInBox(Box(Vector3(0, 0.5f, 0), Vector3(9, 9, 9)), false);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_FALSE(m.IsNodeDisabledAt(i));
    EXPECT_FALSE(m.LaunchRay(Ray3(Vector3(0, 5, 0), Vector3(0, -5, 0))));
}

TEST(SceneNavigationQueries, NodeAccessorsPastTheCountReadNoNode)
{
    M m;
    Grid(m, 2, 2);
    m.SetNodeInUseAt(3, true);
    for (uint32_t i : { 4u, 1000u, X })
    {
        EXPECT_EQ(m.GetNodePositionAt(i), Vector3(0, 0, 0));
        EXPECT_EQ(m.GetNodeFlagsAt(i), 0);
        EXPECT_EQ(m.GetNodeClusterAt(i), X);
        for (uint32_t k : { m.GetNodeNConnectedNodeAt(i), m.GetNodeSConnectedNodeAt(i), m.GetNodeEConnectedNodeAt(i), m.GetNodeWConnectedNodeAt(i),
                            m.GetNodeNEConnectedNodeAt(i), m.GetNodeSEConnectedNodeAt(i), m.GetNodeNWConnectedNodeAt(i), m.GetNodeSWConnectedNodeAt(i) })
            EXPECT_EQ(k, X);
        m.SetNodeInUseAt(i, true);
        m.SetNodeDisabledAt(i, true);
        m.SetNodeSelectedAt(i, true);
        EXPECT_FALSE(m.IsNodeInUseAt(i) || m.IsNodeDisabledAt(i) || m.IsNodeSelectedAt(i) || m.IsNodeOnBorderAt(i));
    }
    EXPECT_EQ(m.GetNodeSConnectedNodeAt(0), 1u);
    EXPECT_EQ(m.GetNodeFlagsAt(3), M::kNodeFlagInUse);
    EXPECT_EQ(m.GetNodePositionAt(3), Vector3(1, 0, 1));
}

TEST(SceneNavigationQueries, CopiedNodesCarryNoSearchMarks)
{
    M b;
    {
        M a;
        Grid(a, 3, 1);
        Find(a, 0, 2);                                              // the marks of b's first search
        b.Copy(a);
    }
    EXPECT_EQ(Find(b, 0, 2), (std::vector<uint32_t>{ 2, 1, 0 }));
    EXPECT_EQ(Find(b, 2, 0), (std::vector<uint32_t>{ 0, 1, 2 }));
}
