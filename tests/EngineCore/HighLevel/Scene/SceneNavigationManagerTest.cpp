/*
 * Builds a small hand-made navigation mesh and checks the manager's defaults, node accessors, flag
 * bits and copying against numbers worked out from the grid. BuildGrid fills nodes, lookup table
 * and clusters directly, so no sorting, linking or clustering step runs and a failure points at an
 * accessor or a copy. Each test owns its manager and shares no state with the others.
 */
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {

using M = SceneNavigationManager;
// The index that stands for no node: an unset link, a missing tag, a direction out of range.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// A 3 x 3 grid along X (columns) and Z (rows), spacing 2, node index = 3 x column + row; north is +Z,
// east is +X. The middle column is one cluster, the rest another.
void BuildGrid( M &m )
{
    // The grid goes into the manager's own array, so node indices follow the order of the Add
    // calls: column by column, rows within a column.
    Array<M::Node, kMemNavigation> &a = m.GetNodes();
    for (uint32_t x = 0; x < 3; ++x)
        for (uint32_t z = 0; z < 3; ++z)
        {
            M::Node n;
            n.vPosition = Vector3(2.0f * float(x), 0.0f, 2.0f * float(z));
            // Takes signed coordinates so that a step off the low edge arrives as -1 and is
            // caught; unsigned ones would wrap. For the corner (0, 0) the south cell is At(0, -1),
            // which gives kNone.
            const auto At = [](int cx, int cz) { return (cx < 0 || cx > 2 || cz < 0 || cz > 2) ? kNone : uint32_t(3 * cx + cz); };
            const int ix = int(x), iz = int(z);
            n.aNeighbours[M::kN] = At(ix, iz + 1);
            n.aNeighbours[M::kS] = At(ix, iz - 1);
            n.aNeighbours[M::kE] = At(ix + 1, iz);
            n.aNeighbours[M::kW] = At(ix - 1, iz);
            n.aNeighbours[M::kNE] = At(ix + 1, iz + 1);
            n.aNeighbours[M::kSE] = At(ix + 1, iz - 1);
            n.aNeighbours[M::kNW] = At(ix - 1, iz + 1);
            n.aNeighbours[M::kSW] = At(ix - 1, iz - 1);
            n.iFlags = (x == 1 && z == 1) ? 0 : M::kNodeFlagBorder;
            n.iCluster = x == 1 ? 1 : 0;
            a.Add(n);
        }
    for (uint32_t x = 0; x < 3; ++x)
    {
        // One entry for each column: its x and the run of nodes in it. Column 2 has x 4 and covers
        // nodes 6 to 8.
        M::NodeLookupInfo l;
        l.fX = 2.0f * float(x);
        l.iFirst = 3 * x;
        l.iCount = 3;
        m.GetLookupTable().Add(l);
    }
    m.GetClusters().AddEmpty(2, true);
    // i / 3 is the column, so cluster 1 gets nodes 3, 4, 5 and cluster 0 the other six. This has
    // to agree with the iCluster set on the nodes above.
    for (uint32_t i = 0; i < 9; ++i) m.GetClusters()[i / 3 == 1 ? 1 : 0].aNodes.Add(i);
}

TEST(SceneNavigationManagerTest, ANewManagerIsEmpty)
{
    M m;
    EXPECT_EQ(m.GetScene(), nullptr);
    EXPECT_EQ(m.GetNodeCount(), 0u);
    EXPECT_EQ(m.GetLookupTable().GetCount(), 0u);
    EXPECT_EQ(m.GetClusters().GetCount(), 0u);
    EXPECT_EQ(m.GetPrecision(), 1.0f);
    EXPECT_EQ(m.GetOpenStamp(), 2u);
    EXPECT_EQ(m.GetClosedStamp(), 3u);
    EXPECT_EQ(m.GetTaggedNodeCount(), 0u);
    EXPECT_EQ(m.GetTaggedNodeAt(0), kNone);
    EXPECT_EQ(m.GetTaggedNode(String("Door")), kNone);
    const M::Node n;
    for (uint32_t d = 0; d < 8; ++d) EXPECT_EQ(n.aNeighbours[d], kNone);
}

TEST(SceneNavigationManagerTest, AccessorsAndNeighbourDirections)
{
    M m;
    BuildGrid(m);
    ASSERT_EQ(m.GetNodeCount(), 9u);
    EXPECT_EQ(m.GetNodePositionAt(5), Vector3(2.0f, 0.0f, 4.0f));
    EXPECT_EQ(m.GetNodeClusterAt(4), 1u);
    EXPECT_TRUE(m.IsNodeOnBorderAt(0));
    EXPECT_FALSE(m.IsNodeOnBorderAt(4));

    // Ties each named getter to its direction constant, so that a getter reading the wrong slot
    // shows up. The expected indices are for node 4, the centre, and node 0, the corner with the
    // lowest x and z.
    struct Row { uint32_t (M::*pGet)( uint32_t ) const; uint32_t iDirection, iFromCentre, iFromCorner; };
    const Row aRows[] = {
        { &M::GetNodeNConnectedNodeAt,  M::kN,  5, 1 },
        { &M::GetNodeSConnectedNodeAt,  M::kS,  3, kNone },
        { &M::GetNodeEConnectedNodeAt,  M::kE,  7, 3 },
        { &M::GetNodeWConnectedNodeAt,  M::kW,  1, kNone },
        { &M::GetNodeNEConnectedNodeAt, M::kNE, 8, 4 },
        { &M::GetNodeSEConnectedNodeAt, M::kSE, 6, kNone },
        { &M::GetNodeNWConnectedNodeAt, M::kNW, 2, kNone },
        { &M::GetNodeSWConnectedNodeAt, M::kSW, 0, kNone },
    };
    const M::Node &oCentre = m.GetNodes()[4], &oCorner = m.GetNodes()[0];
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.iDirection);
        EXPECT_EQ((m.*r.pGet)(4), r.iFromCentre);
        EXPECT_EQ((m.*r.pGet)(0), r.iFromCorner);
        EXPECT_EQ(M::GetNodeConnectedNodeIndex(&oCentre, r.iDirection), r.iFromCentre);
        // Compares addresses: the result has to be the record inside the manager's array, not a
        // copy.
        EXPECT_EQ(m.GetNodeConnectedNode(&oCentre, r.iDirection), &m.GetNodes()[r.iFromCentre]);
        const M::Node *p = m.GetNodeConnectedNode(&oCorner, r.iDirection);
        EXPECT_EQ(p, r.iFromCorner == kNone ? nullptr : &m.GetNodes()[r.iFromCorner]);
    }
    // Directions run from 0 to 7, so 8 is the first one out of range.
    for (uint32_t d : { 8u, 9u, 0xFFFFFFFFu })
    {
        EXPECT_EQ(M::GetNodeConnectedNodeIndex(&oCentre, d), kNone);
        EXPECT_EQ(m.GetNodeConnectedNode(&oCentre, d), nullptr);
    }
    m.GetNodes()[4].aNeighbours[M::kN] = 99;                        // an index past the nodes: no record
    EXPECT_EQ(m.GetNodeConnectedNode(&m.GetNodes()[4], M::kN), nullptr);
}

TEST(SceneNavigationManagerTest, FlagsAndSelectionKeepTheirOwnBits)
{
    M m;
    BuildGrid(m);
    m.SetNodeInUseAt(0, true);
    // 0x1 is the border flag from BuildGrid and 0x100 the in-use flag; disabling the node then
    // adds 0x200.
    EXPECT_EQ(m.GetNodeFlagsAt(0), 0x101u);
    EXPECT_TRUE(m.IsNodeInUseAt(0));
    m.SetNodeDisabledAt(0, true);
    EXPECT_EQ(m.GetNodeFlagsAt(0), 0x301u);
    m.SetNodeSelectedAt(0, true);
    EXPECT_TRUE(m.IsNodeSelectedAt(0));
    EXPECT_EQ(m.GetNodeFlagsAt(0), 0x301u);                         // selection is not a flag
    m.SetNodeInUseAt(0, false);
    EXPECT_EQ(m.GetNodeFlagsAt(0), 0x201u);
    EXPECT_TRUE(m.IsNodeDisabledAt(0));
    m.SetNodeSelectedAt(0, false);
    EXPECT_FALSE(m.IsNodeSelectedAt(0));
    EXPECT_FALSE(m.IsNodeSelectedAt(1));
}

TEST(SceneNavigationManagerTest, AssignmentCopiesClustersWithTheirArrays)
{
    M a;
    a.SetPrecision(2.0f);                                           // a new precision empties the mesh: set first
    BuildGrid(a);
    // The test uses this pointer just as a value to compare after the assignment.
    a.SetScene(reinterpret_cast<Scene *>(&a));
    M b;
    b = a;
    EXPECT_EQ(b.GetScene(), a.GetScene());
    EXPECT_EQ(b.GetPrecision(), 2.0f);
    EXPECT_EQ(b.GetOpenStamp(), 2u);
    ASSERT_EQ(b.GetNodeCount(), 9u);
    EXPECT_EQ(b.GetNodeNEConnectedNodeAt(4), 8u);
    ASSERT_EQ(b.GetLookupTable().GetCount(), 3u);
    EXPECT_EQ(b.GetLookupTable()[2].iFirst, 6u);
    ASSERT_EQ(b.GetClusters().GetCount(), 2u);
    // Each cluster owns a node array, so the copy must have storage of its own. Emptying the
    // source below would otherwise empty the copy too.
    EXPECT_NE(b.GetClusters()[1].aNodes.GetData(), a.GetClusters()[1].aNodes.GetData());
    a.GetClusters()[1].aNodes.RemoveAll();
    a.GetClusters().RemoveAll();                                    // the copy keeps its own
    ASSERT_EQ(b.GetClusters()[1].aNodes.GetCount(), 3u);
    EXPECT_EQ(b.GetClusters()[1].aNodes[2], 5u);
    // The copy constructor must carry the cluster arrays as well; cluster 0 holds the two outer
    // columns, six nodes.
    const M c(b);
    EXPECT_EQ(c.GetClusters()[0].aNodes.GetCount(), 6u);
}

} // namespace
