/*
 * Checks the parts of NAVController that work without an object, scene or mesh: its starting
 * values, two setters and Copy. State that normally comes from walking is written straight into
 * the fields by a small access struct, so no frame has to run.
 */
#include "EngineCore/HighLevel/Scene/NAVController.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct NAVControllerTestAccess
{
    // The values differ from the defaults, so a field that Copy takes can be told from one it
    // leaves. Each call appends another 7 to the path, so call it once per controller.
    static void SetNodes( NAVController &c, uint32_t iCurrent, uint32_t iTarget ) { c.iCurrentNode = iCurrent; c.iTargetNode = iTarget; c.fCurrentSpeed = 3.0f; c.fMaxWaitTime = 4.0f; c.aCurrentPath.Add(7); c.fYOffset = 2.0f; }
};
}}

namespace {

TEST(NAVControllerTest, ANewControllerHasNoNodesAndAnUnlimitedPath)
{
    NAVController c;
    EXPECT_EQ(c.GetObject(), nullptr);
    EXPECT_EQ(c.GetCurrentPathNodeCount(), 0u);
    EXPECT_EQ(c.GetCurrentNode(), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetTargetNode(), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetCurrentCluster(), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetPathMaxLength(), FLT_MAX);
    EXPECT_EQ(c.GetCurrentSpeed(), 0.0f);
    EXPECT_EQ(c.GetCurrentVelocity(), Vector3(0.0f));
    EXPECT_EQ(c.GetAcceleration(), 1.0f);
    EXPECT_EQ(c.GetSpeedLimit(), 10.0f);
    EXPECT_EQ(c.GetTargetNodeDistance(), 0.0f);
    EXPECT_EQ(c.GetYOffset(), 0.0f);
    EXPECT_EQ(c.GetMaxWaitTime(), 1.0f);
}

TEST(NAVControllerTest, SpeedLimitTurnsNegativeIntoZeroAccelerationDoesNot)
{
    NAVController c;
    struct Row { float fIn, fLimit, fAcceleration; };
    for (const Row &r : { Row{ -3.0f, 0.0f, -3.0f }, Row{ 4.5f, 4.5f, 4.5f }, Row{ 0.0f, 0.0f, 0.0f } })
    {
        c.SetSpeedLimit(r.fIn);
        c.SetAcceleration(r.fIn);
        EXPECT_EQ(c.GetSpeedLimit(), r.fLimit);
        EXPECT_EQ(c.GetAcceleration(), r.fAcceleration);
    }
}

TEST(NAVControllerTest, CopyTakesNodesSpeedAndLimits)
{
    NAVController a, b;
    NAVControllerTestAccess::SetNodes(a, 5, 9);
    a.SetAcceleration(2.0f);
    a.SetSpeedLimit(6.0f);
    // A null source must be refused before any field is written, so b still has no node
    // afterwards.
    EXPECT_FALSE(b.Copy(nullptr));
    EXPECT_EQ(b.GetCurrentNode(), 0xFFFFFFFFu);
    EXPECT_TRUE(b.Copy(&a));
    EXPECT_EQ(b.GetCurrentNode(), 5u);
    EXPECT_EQ(b.GetTargetNode(), 9u);
    EXPECT_EQ(b.GetCurrentSpeed(), 3.0f);
    EXPECT_EQ(b.GetAcceleration(), 2.0f);
    EXPECT_EQ(b.GetSpeedLimit(), 6.0f);
    EXPECT_EQ(b.GetMaxWaitTime(), 4.0f);
    EXPECT_EQ(b.GetCurrentPathNodeCount(), 0u);                     // the path and offset stay
    EXPECT_EQ(b.GetYOffset(), 0.0f);
    ASSERT_EQ(a.GetCurrentPathNodeCount(), 1u);
    EXPECT_EQ(a.GetCurrentPathNodeAt(0), 7u);
    // Only the path is emptied here, after the copy's own path was seen to be empty.
    a.ResetCurrentPath();
    EXPECT_EQ(a.GetCurrentPathNodeCount(), 0u);
}

} // namespace
