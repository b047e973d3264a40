// Package "navigation" through the Lua harness, over a hand-built mesh in the world's scene: a grid
// of 6 x 3 nodes (index x * 3 + z at (x, 0, z)) in two clusters, x 0 to 2 and x 3 to 5, not linked.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Navigation.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "support/NavigationGrid.h"
#include "support/ObjectScriptCase.h"

#include <memory>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Node numbers are x * 3 + z, so x and z come back as i / 3 and i % 3. The generic grid is built
// first and then recut, because the second half must be unreachable from the first for the cluster
// cases to mean anything.
void BuildTwoClusters( SceneNavigationManager &m )
{
    using M = SceneNavigationManager;
    NavigationGrid::Build(m, 6, 3);
    auto &aNodes = m.GetNodes();
    auto &aClusters = m.GetClusters();
    // The cluster table is replaced by two empty entries before the loop, which indexes them with
    // c as 0 or 1.
    aClusters.RemoveAll();
    aClusters.AddEmpty(2, true);
    for (uint32_t i = 0; i < aNodes.GetCount(); ++i)
    {
        // Node 9 is the first with x 3 (3 * 3 + 0), so 0 to 8 go to cluster 0 and 9 to 17 to
        // cluster 1.
        const uint32_t c = i >= 9 ? 1u : 0u;
        aNodes[i].iCluster = c;
        // Links over the gap are cut from both sides: node 6 loses 9 and node 9 loses 6. Slots
        // already holding kNoNode are skipped, since that value is no node index to be compared
        // with 9.
        for (uint32_t &n : aNodes[i].aNeighbours) if (n != M::kNoNode && (n >= 9 ? 1u : 0u) != c) n = M::kNoNode;
        // Nodes with z 0 or 2, or at either end in x, get the border flag, which leaves 4, 7, 10
        // and 13 without it here. The NodeQueries row relies on that: node 4 is not on the border,
        // node 3 is.
        if (i % 3 != 1 || i / 3 == 0 || i / 3 == 5) aNodes[i].iFlags |= M::kNodeFlagBorder;
        // Membership is stored twice, as the node's cluster index and in the cluster's node list,
        // and the two must agree.
        aClusters[c].aNodes.Add(i);
    }
}

class NavigationCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // The base prepares the world first; the mesh is then put into that world's scene.
        ObjectScriptCaseTest::Prepare(w);
        BuildTwoClusters(*w.pScene->GetNavigationManager());
    }
};

// a: a dummy object, t: a target object, S: the scene; at(o, x, z) places an object
#define NAV "local N, O, S = navigation, object, __handle(4) local a, t = __object(0), __object(0) " \
            "local function at( o, x, z ) O.setTranslation(o, x, 0, z, O.kGlobalSpace) return o end "

// A row holds a name, a setup script, a frame count, the script, its expected results and the
// expected log. Results follow from the node numbering: (1.2, 1.9) is nearest to (1, 2), node 1 *
// 3 + 2 = 5; with node 4 disabled, (1, 1.2) goes to node 5 at 0.8 rather than node 1 at about
// 1.02. The box from x 0 to 1.5 and z 1 to 3 holds nodes 1, 2, 4 and 5, hence 100100 at the start
// of the string. From cluster 1, the target nearest to (0, 2) is node 11, not node 2.
const ScriptCase aCases[] = {
    { "NeutralResultsWithoutAController", "", 0,
      NAV "N.setSpeedLimit(a, 3) N.setAcceleration(a, 3) "
          "return N.getNode(a), N.getTargetNode(a), N.getPathMaxLength(a), N.getSpeedLimit(a), N.getAcceleration(a), "
          "N.getPathNodeCount(a), N.getPathNodeAt(a, 0), N.setTargetNode(a, 1), N.setRandomTargetNode(a), N.getVelocity(a)",
      "nil, nil, 3.40282347e+38, 0, 0, 0, nil, false, false, 0, 0, 0", "" },
    { "PlacementOnTheNearestNode", "", 0,
      NAV "local ok = N.setNearestNode(a, at(t, 1.2, 1.9)) local x, y, z = O.getTranslation(a, O.kGlobalSpace) "
          "return ok, N.getNode(a), x, y, z, N.isNodeInUse(S, 5), N.isNodeInUse(S, 4)",
      "true, 5, 1, 0, 2, true, false", "" },
    { "UnresolvedOtherObjectTakesTheObjectOffTheMesh", "", 0,
      NAV "N.setNearestNode(a, at(t, 1, 1)) local ok = N.setNearestNode(a, nil) "
          "return ok, N.getNode(a), N.isNodeInUse(S, 4), N.setNearestNode(t), N.setNearestNode(nil, t)",
      "true, nil, false, true, false", "" },
    { "DisabledNearestNodeFallsBackToTheNearestEnabled", "", 0,
      NAV "N.enableNode(S, 4, false) local ok = N.setNearestNode(a, at(t, 1, 1.2)) return ok, N.getNode(a), N.isNodeEnabled(S, 4)",
      "true, 5, false", "" },
    { "EveryNodeDisabledKeepsTheNewController", "", 0,
      NAV "N.enableNodesInBox(S, 10, 0, 10, -10, 5, -10, false) local ok = N.setNearestNode(a, at(t, 1, 1)) "
          "return ok, O.hasController(a, O.kControllerTypeNavigation), N.getNode(a), N.getPathMaxLength(a) < 1e38",
      "false, true, nil, false", "" },
    { "BoxCornersInEitherOrder", "", 0,
      NAV "N.enableNodesInBox(S, 1.5, -1, 3, 0, 1, 1, false) local r = '' for i = 0, 17 do r = r .. (N.isNodeEnabled(S, i) and '1' or '0') end "
          "N.enableNodesInBox(S, 0, 1, 1, 1.5, -1, 3, true) local n = 0 for i = 0, 17 do if N.isNodeEnabled(S, i) then n = n + 1 end end "
          "return r, n",
      "\"100100111111111111\", 18", "" },
    { "TargetsInsideAndOutsideTheCluster", "", 0,
      NAV "N.setNearestNode(a, at(t, 0, 0)) local inside = N.setTargetNode(a, 8) local again = N.setTargetNode(a, 8) "
          "local outside = N.setTargetNode(a, 9) local tgt = N.getTargetNode(a) "
          "return inside, again, outside, tgt, N.setTargetNode(a, 18), N.setTargetNode(a, -1), N.setTargetNode(a, '7')",
      "true, true, false, nil, false, false, true", "" },
    { "OffTheMeshNoTargetIsTaken", "", 0,
      NAV "N.setNearestNode(a, at(t, 0, 0)) N.setNearestNode(a, nil) return N.setTargetNode(a, 1), N.setTargetNode(a, 0)",
      "false, false", "" },
    { "NearestAndRandomTargetsStayInTheCluster", "", 0,
      NAV "N.setNearestNode(a, at(t, 4, 0)) local ok1 = N.setNearestTargetNode(a, at(__object(0), 0, 2)) local n1 = N.getTargetNode(a) "
          "local ok2 = N.setRandomTargetNode(a) local n2 = N.getTargetNode(a) "
          "return ok1, n1, ok2, n2 >= 9 and n2 <= 17, N.setNearestTargetNode(a, nil)",
      "true, 11, true, true, false", "" },
    { "SettingsAndTheirBounds", "", 0,
      NAV "N.setNearestNode(a, at(t, 0, 0)) N.setSpeedLimit(a, -5) local s1 = N.getSpeedLimit(a) N.setSpeedLimit(a, 0/0) "
          "local s2 = N.getSpeedLimit(a) N.setAcceleration(a, -5) N.setWaitTimeout(a, 2.5) N.setPathMaxLength(a, 7) "
          "N.setHeightOffset(a, 0.5) local _, y = O.getTranslation(a, O.kGlobalSpace) "
          "return s1, s2, N.getAcceleration(a), N.getWaitTimeout(a), N.getPathMaxLength(a), N.getHeightOffset(a), y",
      "0, 0, -5, 2.5, 7, 0.5, 0.5", "" },
    { "NodeQueries", "", 0,
      NAV "local x, y, z = N.getNodeTranslation(S, 7) return x, y, z, N.getNodeTranslation(S), N.getNodeTranslation(S, 18), "
          "N.isNodeOnBorder(S, 4), N.isNodeOnBorder(S, 3), N.isNodeEnabled(S, 18), N.isNodeInUse(S, 18), "
          "N.getNodeTranslation(__handle(2), 1)",
      "2, 0, 1, 0, nil, false, true, false, false, nil, nil, nil", "" },
    { "NodeNumbersAreNumbersNotHandles", "", 0,
      NAV "N.enableNode(S, '4', false) N.enableNode(S, 18, false) N.enableNode(S, -1, false) N.enableNode(__handle(3), 5, false) "
          "local n = 0 for i = 0, 17 do if not N.isNodeEnabled(S, i) then n = n + 1 end end "
          "return n, N.isNodeEnabled(S, 4), N.isNodeEnabled(S, 4.9), N.isNodeEnabled(S, {}), N.isNodeEnabled(S, 2^32)",
      "1, false, false, true, true", "" },
};

// The rows depend on the mesh made in Prepare: 18 is one past its last node, and 9 is the first
// node out of reach from node 0. A change to the grid's size means working out the expected
// numbers again.
VELMO_SCRIPT_CASES(NavigationCaseTest, Navigation, aCases)

// Paths and in-use flags while an object walks
class NavigationWalkTest : public ::testing::Test
{
protected:
    // The order matters: the objects attach to an existing world, and the mesh must be there
    // before the script places a on it. With t at the origin, a starts on node 0. Only a is put on
    // the mesh; t just marks a position.
    void SetUp( ) override
    {
        w = std::make_unique<VelmoTest::ScriptWorld>();
        o.Attach(*w);
        BuildTwoClusters(*w->pScene->GetNavigationManager());
        w->Call("local a, t = __object(0), __object(0) object.setTranslation(t, 0, 0, 0, object.kGlobalSpace) "
                "navigation.setNearestNode(a, t)");
    }
    // The objects are detached while the world they were attached to still exists.
    void TearDown( ) override                                       { o.Detach(); w.reset(); }
    // Handles live for one call: a and t are named again in each
    std::string Call( const std::string &s )    { return w->Call("local N, S, a, t = navigation, __handle(4), __obj(1), __obj(2) " + s); }

    // The harness scene is no user's: its walking object is stepped here
    void Walk( uint32_t n )
    {
        // At counts from 0 and __obj from 1, so At(0) is the object the scripts call a. The object
        // needs its navigation controller by now, which setNearestNode in SetUp gave it.
        for (uint32_t i = 0; i < n; ++i) o.At(0)->GetNAVController()->RunOneFrame(VelmoTest::ScriptWorld::kFrameTime);
    }

    std::unique_ptr<VelmoTest::ScriptWorld> w;
    VelmoTest::ScriptObjects o;
};

TEST_F(NavigationWalkTest, PathRunsFromTheFarEndAndIsTrimmed)
{
    // Node 8 is (2, 2), the corner of cluster 0 opposite node 0, so the path has several nodes to
    // trim later.
    ASSERT_EQ(Call("return N.getNode(a), N.setTargetNode(a, 8), N.isNodeInUse(S, 0)"), "0, true, true");
    Walk(1);
    const std::string sCount = Call("return N.getPathNodeCount(a)");
    // Stops here if there is no path, as the checks below would then say nothing about order or
    // trimming.
    ASSERT_NE(sCount, "0");
    EXPECT_EQ(Call("return N.getPathNodeAt(a, 0)"), "8");                  // the far end first
    // Valid indices run from 0 to count - 1, so the count itself is already outside, as is -1.
    EXPECT_EQ(Call("return N.getPathNodeAt(a, N.getPathNodeCount(a)), N.getPathNodeAt(a, -1)"), "nil, nil");
    // No frame is run between this call and the next count, so the shortening has to come from the
    // setter itself, on a path that already exists.
    Call("N.setPathMaxLength(a, 1)");
    const int iTrimmed = std::stoi(Call("return N.getPathNodeCount(a)"));
    EXPECT_LT(iTrimmed, std::stoi(sCount));
    // Index 0 is the far end, so its no longer being 8 shows that the nodes were dropped from the
    // target's side and not from the object's.
    EXPECT_NE(Call("return N.getPathNodeAt(a, 0)"), "8");
}

TEST_F(NavigationWalkTest, InUseFlagsFollowTheObject)
{
    // Node 2 is (0, 2), two units from the start along z, with node 1 between them. The high
    // limits let the object arrive within the frames run below.
    Call("N.setSpeedLimit(a, 10) N.setAcceleration(a, 100) N.setTargetNode(a, 2)");
    Walk(64);
    EXPECT_EQ(Call("return N.getNode(a), N.isNodeInUse(S, 2), N.isNodeInUse(S, 0)"), "2, true, false");
    const SceneNavigationManager &m = *w->pScene->GetNavigationManager();
    uint32_t iInUse = 0;
    // Counting over the whole mesh also catches a flag left behind on a node passed on the way,
    // such as node 1, which the script check above does not ask about.
    for (uint32_t i = 0; i < m.GetNodeCount(); ++i) iInUse += m.IsNodeInUseAt(i) ? 1u : 0u;
    EXPECT_EQ(iInUse, 1u);
}

TEST_F(NavigationWalkTest, SameTargetAgainChangesNothing)
{
    // The low speed limit keeps the object under way after three frames, so there is a speed and a
    // path that a restart would disturb.
    Call("N.setSpeedLimit(a, 1) N.setAcceleration(a, 100) N.setTargetNode(a, 8)");
    Walk(3);
    // Both values are kept as one string and compared after the repeated call. No frame runs in
    // between, so a difference could come only from that call.
    const std::string s = Call("return N.getSpeed(a), N.getPathNodeCount(a)");
    EXPECT_EQ(Call("return N.setTargetNode(a, 8)"), "true");
    EXPECT_EQ(Call("return N.getSpeed(a), N.getPathNodeCount(a)"), s);
}

} // namespace
