// Package "navigation" through its native callbacks, over a 6 x 3 grid mesh in the world's scene
// (index x * 3 + z at (x, 0, z)): neutral results for bad handles and objects without a
// controller, and each call giving what its Lua twin gives on the same object and scene.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "support/NativeCallHarness.h"
#include "support/NavigationGrid.h"
#include "support/ObjectScriptCase.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

// Node indices and coordinates go to the callbacks as floats; the small whole numbers used here
// stay exact.
VLMX::AIVariable N( float f )           { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
VLMX::AIVariable B( bool b )            { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }

class AIScriptAPI_NavigationNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The scripts below create their objects through this helper, which must know the world
        // first.
        o.Attach(w);
        // Gives 18 nodes, numbered 0 to 17, so 18 is the first index out of range.
        NavigationGrid::Build(*w.pScene->GetNavigationManager(), 6, 3);
        // Puts t at (1.2, 0, 1.9). The nearest grid point is (1, 0, 2), index 1 * 3 + 2 = 5, so
        // the walking object a starts on node 5.
        ASSERT_EQ(w.Call("local a, t = __object(0), __object(0) object.setTranslation(t, 1.2, 0, 1.9, object.kGlobalSpace) "
                         "return navigation.setNearestNode(a, t)"), "true");
        // Choosing a node is what gave object a its controller. Object t merely served as a
        // position and has none, which the neutral-result test relies on.
        ASSERT_NE(o.At(0)->GetNAVController(), nullptr);
    }
    // Detached while the harness still exists, since o was attached to it.
    void TearDown( ) override   { o.Detach(); }

    std::string I( const char *pName, const std::vector<VLMX::AIVariable> &a ) { return w.Invoke(pName, a); }
    // Handles are made afresh for each use, inside the AI call that consumes them.
    VLMX::AIVariable A( )       { return w.MakeHandle(AIStack::kHandleObject, o.At(0)); }
    VLMX::AIVariable T( )       { return w.MakeHandle(AIStack::kHandleObject, o.At(1)); }
    VLMX::AIVariable S( )       { return w.MakeHandle(AIStack::kHandleScene, w.pScene); }

    NativeCallHarness       w;
    VelmoTest::ScriptObjects o;
};

TEST_F(AIScriptAPI_NavigationNativeTest, NeutralResultsForBadHandlesAndObjectsWithoutAController)
{
    w.Within([&]( )
    {
        for (const VLMX::AIVariable &h : { VLMX::AIVariable(), T(), S() })     // no handle, no controller, another kind
        {
            // Setting a limit on a bad handle must have no effect: the getter below still answers
            // 0.
            I("navigation.setSpeedLimit", { h, N(3) });
            EXPECT_EQ(I("navigation.getNode", { h }), "nil");
            EXPECT_EQ(I("navigation.getTargetNode", { h }), "nil");
            // This is the largest float, which stands for no limit on the path, so the neutral
            // value here is not 0.
            EXPECT_EQ(I("navigation.getPathMaxLength", { h }), "3.40282347e+38");
            EXPECT_EQ(I("navigation.getSpeedLimit", { h }), "0");
            EXPECT_EQ(I("navigation.getPathNodeCount", { h }), "0");
            EXPECT_EQ(I("navigation.getPathNodeAt", { h, N(0) }), "nil");
            // Node 1 exists and is enabled, so the refusal comes from the handle.
            EXPECT_EQ(I("navigation.setTargetNode", { h, N(1) }), "false");
            EXPECT_EQ(I("navigation.setRandomTargetNode", { h }), "false");
            EXPECT_EQ(I("navigation.getVelocity", { h }), "0, 0, 0");
        }
        // An object's handle is given where the scene's is expected. Node 0 exists, yet all three
        // coordinates are nil.
        EXPECT_EQ(I("navigation.getNodeTranslation", { A(), N(0) }), "nil, nil, nil");
        EXPECT_EQ(I("navigation.isNodeInUse", { VLMX::AIVariable(), N(4) }), "false");
        // On the real scene node 4 is enabled, so false here means that the scene was not
        // resolved.
        EXPECT_EQ(I("navigation.isNodeEnabled", { VLMX::AIVariable(), N(4) }), "false");
    });
}

// Each row: the Lua call (a: the walking object, t: the other, S: the scene) and the native one
TEST_F(AIScriptAPI_NavigationNativeTest, EachCallGivesWhatItsLuaTwinGives)
{
    // Negative codes from -100 down are objects, the scene or, for -103, a nil argument; they lie
    // below every real number in the rows. A null pName marks the row that joins several calls and
    // has no single native counterpart.
    struct Row { const char *pLua; const char *pName; std::vector<int> aArgs; const char *pExpected; };
    // aArgs: -100 the object a, -101 the object t, -102 the scene; others numbers
    const Row aRows[] = {
        { "N.getNode(a)",                       "navigation.getNode",           { -100 },           "5" },
        { "N.isNodeInUse(S, 5)",                "navigation.isNodeInUse",       { -102, 5 },        "true" },
        { "N.isNodeInUse(S, 4)",                "navigation.isNodeInUse",       { -102, 4 },        "false" },
        { "N.isNodeInUse(S, 18)",               "navigation.isNodeInUse",       { -102, 18 },       "false" },
        { "N.getNodeTranslation(S, 17)",        "navigation.getNodeTranslation", { -102, 17 },      "5, 0, 2" },
        { "N.getNodeTranslation(S, 18)",        "navigation.getNodeTranslation", { -102, 18 },      "nil, nil, nil" },
        { "N.getNodeTranslation(S, -1)",        "navigation.getNodeTranslation", { -102, -1 },      "nil, nil, nil" },
        { "N.isNodeEnabled(S, 7)",              "navigation.isNodeEnabled",     { -102, 7 },        "true" },
        { "N.enableNode(S, 7, false)",          "navigation.enableNode",        { -102, 7, 0 },     "" },
        { "N.isNodeEnabled(S, 7)",              "navigation.isNodeEnabled",     { -102, 7 },        "false" },
        { "N.enableNode(S, 7, true)",           "navigation.enableNode",        { -102, 7, 1 },     "" },
        { "N.setSpeedLimit(a, -2)",             "navigation.setSpeedLimit",     { -100, -2 },       "" },
        { "N.getSpeedLimit(a)",                 "navigation.getSpeedLimit",     { -100 },           "0" },
        { "N.setSpeedLimit(a, 10)",             "navigation.setSpeedLimit",     { -100, 10 },       "" },
        { "N.setAcceleration(a, 100)",          "navigation.setAcceleration",   { -100, 100 },      "" },
        { "N.getAcceleration(a)",               "navigation.getAcceleration",   { -100 },           "100" },
        { "N.setHeightOffset(a, 2)",            "navigation.setHeightOffset",   { -100, 2 },        "" },
        { "N.getHeightOffset(a)",               "navigation.getHeightOffset",   { -100 },           "2" },
        { "N.setWaitTimeout(a, 3)",             "navigation.setWaitTimeout",    { -100, 3 },        "" },
        { "N.getWaitTimeout(a)",                "navigation.getWaitTimeout",    { -100 },           "3" },
        { "N.setTargetNode(a, 18)",             "navigation.setTargetNode",     { -100, 18 },       "false" },
        { "N.setTargetNode(a, 10)",             "navigation.setTargetNode",     { -100, 10 },       "true" },
        { "N.getTargetNode(a)",                 "navigation.getTargetNode",     { -100 },           "10" },
        { "N.setPathMaxLength(a, 50)",          "navigation.setPathMaxLength",  { -100, 50 },       "" },
        { "N.getPathMaxLength(a)",              "navigation.getPathMaxLength",  { -100 },           "50" },
        { "N.getPathNodeAt(a, -1)",             "navigation.getPathNodeAt",     { -100, -1 },       "nil" },
        { "N.setNearestTargetNode(a, t)",       "navigation.setNearestTargetNode", { -100, -101 },  "true" },
        { "N.getTargetNode(a)",                 "navigation.getTargetNode",     { -100 },           "5" },
        { "N.enableNodesInBox(S, 2, 1, 2, 0, -1, 0, false)", "navigation.enableNodesInBox", { -102, 2, 1, 2, 0, -1, 0, 0 }, "" },
        { "N.isNodeEnabled(S, 0), N.isNodeEnabled(S, 8), N.isNodeEnabled(S, 9)", nullptr, { }, "false, false, true" },
        { "N.enableNodesInBox(S, 0, -1, 0, 2, 1, 2, true)", "navigation.enableNodesInBox", { -102, 0, -1, 0, 2, 1, 2, 1 }, "" },
        { "N.isNodeEnabled(S, 8)",              "navigation.isNodeEnabled",     { -102, 8 },        "true" },
        { "N.setNearestNode(a, nil)",           "navigation.setNearestNode",    { -100, -103 },     "true" },
        { "N.getNode(a)",                       "navigation.getNode",           { -100 },           "nil" },
    };
    // Lua first, then the same rows again natively after restoring the walking object's place
    std::vector<std::string> aLua;
    // The rows share one scene and one object, so their order matters: node 7 is disabled, checked
    // and enabled again. The first box has its corners reversed and still covers x and z from 0 to
    // 2, nodes 0 to 8; node 9 at (3, 0, 0) stays enabled. A speed limit of -2 is held at 0. With a
    // nil target, setNearestNode returns true and takes the object off its node.
    for (const Row &r : aRows)
    {
        // Scripts count the objects from 1, so __obj(1) is o.At(0), the one that A() wraps.
        aLua.push_back(w.Call(std::string("local N, S, a, t = navigation, __handle(4), __obj(1), __obj(2) return ") + r.pLua));
        // The literal expectation is checked in the Lua pass; the native pass is then measured
        // against these results.
        EXPECT_EQ(aLua.back(), r.pExpected) << r.pLua;
    }
    // The Lua pass ended with a on no node and a path limit of 50. Both are set back, because the
    // first native row expects node 5 and a limit carried over would not match the state the Lua
    // rows started from. The rows themselves enable the nodes they disable.
    ASSERT_EQ(w.Call("local a, t = __obj(1), __obj(2) navigation.setNearestNode(a, t) navigation.setPathMaxLength(a, 3.40282347e+38) "
                     "return navigation.getNode(a)"), "5");
    w.Within([&]( )
    {
        for (size_t k = 0; k < std::size(aRows); ++k)
        {
            const Row &r = aRows[k];
            if (r.pName == nullptr)
            {
                // The three results are joined with ", ", as the harness writes several Lua
                // results, so the text can be compared directly.
                EXPECT_EQ(I("navigation.isNodeEnabled", { S(), N(0) }) + ", " + I("navigation.isNodeEnabled", { S(), N(8) }) + ", " +
                          I("navigation.isNodeEnabled", { S(), N(9) }), aLua[k]);
                continue;
            }
            std::vector<VLMX::AIVariable> a;
            for (size_t i = 0; i < r.aArgs.size(); ++i)
            {
                const int v = r.aArgs[i];
                // The table holds integers, so a boolean is recognised from the Lua text. For
                // "N.enableNode(S, 7, false)" the last value 0 finds "false)" and becomes a
                // boolean, while in "N.isNodeEnabled(S, 7)" the 7 looks for "true)", finds none
                // and stays a number.
                const bool bLastBoolean = i + 1 == r.aArgs.size() && std::string(r.pLua).find(v ? "true)" : "false)") != std::string::npos;
                // The codes are tested before the boolean and number cases, otherwise -100 would
                // be passed on as a plain number.
                a.push_back(v == -100 ? A() : v == -101 ? T() : v == -102 ? S() : v == -103 ? VLMX::AIVariable() : bLastBoolean ? B(v != 0) : N(float(v)));
            }
            // Compared with the stored Lua result of the same row, so a difference between the two
            // bindings shows up under the row's Lua text.
            EXPECT_EQ(I(r.pName, a), aLua[k]) << r.pLua;
        }
    });
}

} // namespace
