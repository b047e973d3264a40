/*
 * Walks a real object over small grid meshes and checks where it stands, how fast it goes and
 * which nodes it holds. A test builds the mesh, places the object with SetCurrentNode, picks a
 * goal with SetTargetNode and then drives everything through RunOneFrame, which searches for a
 * path when there is none and moves along it. Controller and mesh share the in-use flags: a walker
 * marks its current and next node, and other walkers must go around them. Expected positions are
 * worked out by hand from the frame times.
 */
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "support/NavigationGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Stands for no node and also for no cluster.
constexpr uint32_t X = 0xFFFFFFFFu;

// An object with a controller, standing in a scene whose mesh the test builds
class NAVControllerWalk : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    Object *o = nullptr;
    NAVController *c = nullptr;
    SceneNavigationManager *m = nullptr;

    void SetUp( ) override
    {
        // A failed ASSERT here keeps the test body from running, so the bodies use the pointers
        // without checking them.
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        s = k.GetSceneFactory()->GetScene(String("S"));
        ASSERT_NE(s, nullptr);
        o = k.GetObjectFactory()->CreateObject(uint32_t(Object::kTypeDummy), 0);
        ASSERT_TRUE(s->AddObject(o));
        ASSERT_TRUE(o->CreateNAVController());
        c = o->GetNAVController();
        m = s->GetNavigationManager();
    }
    void TearDown( ) override
    {
        // The controller goes first, while its object is still in the scene, and the kernel is
        // shut down last because the scene and the object came from its factories.
        o->DestroyNAVController();
        s->RemoveObject(o, true);
        o->Release();
        s->Release();
        k.Shutdown();
    }

    Vector3 Where( ) const          { return o->GetTransform().GetTranslation(Transform::kGlobalSpace); }
    // Scans the whole mesh rather than only the nodes the controller knows, so a flag left behind
    // on an old node shows up. The result is in ascending order, and expected lists must be too.
    std::vector<uint32_t> InUse( ) const
    {
        std::vector<uint32_t> a;
        for (uint32_t i = 0; i < m->GetNodeCount(); ++i) if (m->IsNodeInUseAt(i)) a.push_back(i);
        return a;
    }
    // The path is stored goal first: entry 0 is the goal and the last entry is the next node to
    // reach. The current node is not in it.
    std::vector<uint32_t> Path( ) const
    {
        std::vector<uint32_t> a;
        for (uint32_t i = 0; i < c->GetCurrentPathNodeCount(); ++i) a.push_back(c->GetCurrentPathNodeAt(i));
        return a;
    }
};

} // namespace

TEST_F(NAVControllerWalk, PlacingAndChoosingAGoal)
{
    NavigationGrid::Build(*m, 4, 3);
    // Set after Build, which fills in the nodes. Indexes here are x * 3 + z, so 11 is (3,2), and
    // 4, 7 and 10 are (1,1), (2,1) and (3,1).
    m->GetNodes()[11].iCluster = 1;                                 // (3,2) in another cluster
    c->SetYOffset(2.0f);
    c->SetCurrentNode(4);                                           // (1,1)
    EXPECT_EQ(Where(), Vector3(1, 2, 1));
    EXPECT_EQ(c->GetCurrentCluster(), 0u);
    EXPECT_EQ(InUse(), (std::vector<uint32_t>{ 4 }));
    c->SetYOffset(3.0f);                                            // moves a placed object at once
    EXPECT_EQ(Where(), Vector3(1, 3, 1));

    // Indexes past the nodes change nothing
    c->SetCurrentNode(12);
    EXPECT_EQ(c->GetCurrentNode(), 4u);
    EXPECT_FALSE(c->SetTargetNode(12));
    EXPECT_FALSE(c->SetTargetNode(0x7FFFFFFF));
    EXPECT_EQ(c->GetTargetNode(), X);

    EXPECT_FALSE(c->SetTargetNode(11));                             // refused: another cluster
    EXPECT_EQ(c->GetTargetNode(), X);
    EXPECT_TRUE(c->SetTargetNode(10));
    EXPECT_TRUE(c->RunOneFrame(0.1f));
    // A frame adds half of acceleration times time: 0.5 x 1 x 0.1 = 0.05.
    EXPECT_FLOAT_EQ(c->GetCurrentSpeed(), 0.05f);
    EXPECT_TRUE(c->SetTargetNode(10));                              // the same goal: nothing reset
    EXPECT_FLOAT_EQ(c->GetCurrentSpeed(), 0.05f);
    EXPECT_EQ(InUse(), (std::vector<uint32_t>{ 4, 7 }));           // the current and next nodes

    c->SetCurrentNode(0);                                           // placing again frees them
    EXPECT_EQ(InUse(), (std::vector<uint32_t>{ 0 }));
    EXPECT_EQ(c->GetTargetNode(), X);
    EXPECT_EQ(c->GetCurrentSpeed(), 0.0f);
    EXPECT_EQ(c->GetCurrentPathNodeCount(), 0u);
    EXPECT_EQ(Where(), Vector3(0, 3, 0));
    // Passing the no-node value takes the walker off the mesh: its flag is freed and its cluster
    // forgotten, unlike Reinit, which keeps the cluster.
    c->SetCurrentNode(X);
    EXPECT_TRUE(InUse().empty());
    EXPECT_EQ(c->GetCurrentCluster(), X);

    // The object is moved by hand, away from any exact node; (2,1), index 7, is the closest in the
    // plane.
    o->GetTransform().SetTranslation(Vector3(2.2f, 0, 0.9f), Transform::kGlobalSpace);
    c->SetNearestCurrentNode();
    EXPECT_EQ(c->GetCurrentNode(), 7u);
}

TEST_F(NAVControllerWalk, SpeedGrowsToTheLimit)
{
    NavigationGrid::Build(*m, 300, 1);
    c->SetCurrentNode(0);
    ASSERT_TRUE(c->SetTargetNode(299));
    c->RunOneFrame(0.1f);
    EXPECT_FLOAT_EQ(c->GetCurrentSpeed(), 0.05f);
    // Frame n leaves the speed at 0.05 x n, so 200 frames in all reach 10. The sum of floats may
    // be slightly off, hence the tolerance; the next frame is cut to the limit and compares
    // exactly.
    for (int i = 1; i < 200; ++i) c->RunOneFrame(0.1f);
    EXPECT_NEAR(c->GetCurrentSpeed(), 10.0f, 1e-4f);
    c->RunOneFrame(0.1f);
    EXPECT_EQ(c->GetCurrentSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(c->GetCurrentVelocity().x, 10.0f);
    EXPECT_NEAR(Where().x, 299.0f - c->GetTargetNodeDistance(), 1e-3f);
    // The 200 growing frames cover 0.005 x 20100 = 100.5, and the one at full speed adds 10 x 0.1
    // = 1.
    EXPECT_NEAR(Where().x, 101.5f, 1e-2f);                          // 0.005 x (1 + ... + 200) + 1
    c->RunOneFrame(0.0f);                                           // no time: nothing
    EXPECT_EQ(c->GetCurrentSpeed(), 10.0f);
}

TEST_F(NAVControllerWalk, FramesPassingNodesAndTheLastFrame)
{
    NavigationGrid::Build(*m, 11, 1);
    c->SetCurrentNode(0);
    c->SetAcceleration(20.0f);
    ASSERT_TRUE(c->SetTargetNode(10));
    // Speed grows by 10 x dt here: 0.5 s gives 5 and a move of 2.5, then 0.1 s gives 6 and a move
    // of 0.6, to 3.1. In the third row the speed is cut from 16 to 10, and a step of 10 exceeds
    // the 6.9 left. The node becomes the goal at once, while position and distance keep their old
    // values until the target is cleared a frame later.
    struct Frame { float dt; uint32_t iCurrent; float x, fSpeed, fDistance; std::vector<uint32_t> aInUse; } aFrames[] = {
        { 0.5f, 2, 2.5f, 5.0f, 7.5f, { 2, 3 } },                   // two nodes passed, half of the third segment
        { 0.1f, 3, 3.1f, 6.0f, 6.9f, { 3, 4 } },
        { 1.0f, 10, 3.1f, 10.0f, 6.9f, { 10 } },                    // reaches the goal: no move this frame
        { 0.1f, 10, 3.1f, 0.0f, 0.0f, { 10 } },                     // then the target and the speed go
    };
    for (const Frame &f : aFrames)
    {
        c->RunOneFrame(f.dt);
        EXPECT_EQ(c->GetCurrentNode(), f.iCurrent) << f.dt;
        EXPECT_NEAR(Where().x, f.x, 1e-4f) << f.dt;
        EXPECT_EQ(Where().z, 0.0f);
        EXPECT_NEAR(c->GetCurrentSpeed(), f.fSpeed, 1e-5f);
        EXPECT_NEAR(c->GetTargetNodeDistance(), f.fDistance, 1e-4f);
        EXPECT_EQ(InUse(), f.aInUse);
    }
    EXPECT_EQ(c->GetTargetNode(), X);
}

TEST_F(NAVControllerWalk, WaitingOnATakenNodeThenSearchingAround)
{
    NavigationGrid::Build(*m, 5, 2);                                // index x * 2 + z
    c->SetCurrentNode(0);
    c->SetAcceleration(20.0f);
    c->SetSpeedLimit(2.0f);
    ASSERT_TRUE(c->SetTargetNode(8));
    c->RunOneFrame(0.1f);
    EXPECT_EQ(Path(), (std::vector<uint32_t>{ 8, 6, 4, 2 }));
    m->SetNodeInUseAt(4, true);                                     // another walker takes (2,0)
    int iFrames = 0;
    // The frame cap makes a walker that never arrives fail the next check instead of looping
    // forever.
    while (c->GetCurrentNode() != 2 && iFrames < 20) { c->RunOneFrame(0.1f); ++iFrames; }
    ASSERT_EQ(c->GetCurrentNode(), 2u);
    const Vector3 vStop = Where();
    EXPECT_EQ(c->GetCurrentSpeed(), 0.0f);
    EXPECT_EQ(c->GetCurrentVelocity(), Vector3(0.0f));
    // While the next node is taken the walker stands still and keeps its path. Once the default
    // wait of 1 second is over the path is dropped but the goal stays, so the following frame can
    // search again.
    for (iFrames = 0; c->GetCurrentPathNodeCount() != 0 && iFrames < 20; ++iFrames)
    {
        EXPECT_EQ(Where(), vStop);
        EXPECT_EQ(c->GetCurrentSpeed(), 0.0f);
        c->RunOneFrame(0.1f);
    }
    // The range leaves a frame either way for the rounding of the summed 0.1 s steps.
    EXPECT_GE(iFrames, 9);                                          // more than a second of 0.1 s frames
    EXPECT_LE(iFrames, 11);
    c->RunOneFrame(0.1f);                                           // a new search, around the taken node
    const std::vector<uint32_t> a = Path();
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.front(), 8u);
    EXPECT_EQ(std::find(a.begin(), a.end(), 4u), a.end());
    EXPECT_GT(c->GetCurrentSpeed(), 0.0f);
}

TEST_F(NAVControllerWalk, PathLengthLimits)
{
    NavigationGrid::Build(*m, 6, 1);
    c->SetCurrentNode(0);
    c->SetPathMaxLength(2.5f);
    ASSERT_TRUE(c->SetTargetNode(5));
    c->RunOneFrame(0.01f);
    // The nodes are 1 apart, so 2.5 has room for 0-1-2 but not for 3. The target moves back to the
    // last node kept.
    EXPECT_EQ(c->GetTargetNode(), 2u);                              // two segments kept, then the current node removed
    EXPECT_EQ(Path(), (std::vector<uint32_t>{ 2, 1 }));

    c->SetPathMaxLength(FLT_MAX);
    ASSERT_TRUE(c->SetTargetNode(5));
    c->RunOneFrame(0.01f);
    EXPECT_EQ(Path(), (std::vector<uint32_t>{ 5, 4, 3, 2, 1 }));
    // Lowering the limit cuts an existing path at once, without a frame. Even at 0 the next node
    // stays, so the walker can finish its segment.
    c->SetPathMaxLength(0.0f);
    EXPECT_EQ(Path(), (std::vector<uint32_t>{ 1 }));
    EXPECT_EQ(c->GetTargetNode(), 1u);
}

TEST_F(NAVControllerWalk, CurveYOffsetReinitAndSection)
{
    // An L-shaped walk: the curve bends the corner in x and z, straight in height
    NavigationGrid::Build(*m, 3, 3, false, 1.0f);                   // y = x
    c->SetYOffset(2.0f);
    c->SetCurrentNode(0);
    c->SetAcceleration(40.0f);
    c->SetSpeedLimit(2.0f);
    ASSERT_TRUE(c->SetTargetNode(8));
    // The gain would be 0.5 x 40 x 0.25 = 5, cut to the limit of 2, so the move is 2 x 0.25 = 0.5.
    // The first segment is sqrt 2 long because the height rises by 1 along with x.
    c->RunOneFrame(0.25f);                                          // speed 2, half a segment
    // Path 3 (1,1,0), 6, 7, 8: t = 0.5 / sqrt 2 on the first segment; x from the curve through
    // 0 (standing in for the missing previous node), 0, 1, 2 is -t^3 / 2 + t^2 + t / 2; y straight
    EXPECT_EQ(Path(), (std::vector<uint32_t>{ 8, 7, 6, 3 }));
    EXPECT_NEAR(Where().x, 0.2796796f, 1e-5f);
    EXPECT_NEAR(Where().y, 2.3535534f, 1e-5f);
    EXPECT_EQ(Where().z, 0.0f);
    float fY = 0.0f;
    // About 4.8 of path at 0.1 per frame needs roughly 50 frames, so 100 is ample.
    for (int i = 0; i < 100 && c->GetTargetNode() != X; ++i)
    {
        c->RunOneFrame(0.05f);
        const Vector3 q = Where();
        EXPECT_GE(q.y, fY - 1e-5f);                                 // straight in height, 2 above the nodes
        EXPECT_GE(q.y - 2.0f, 0.0f);                                // x and z bend, so y is not x here
        EXPECT_LE(q.y - 2.0f, 2.0f);
        fY = q.y;
    }
    EXPECT_EQ(c->GetCurrentNode(), 8u);

    // Both values are moved off their defaults first, so that Reinit visibly restores them.
    c->SetMaxWaitTime(3.0f);
    c->SetSpeedLimit(4.0f);
    EXPECT_TRUE(c->Reinit());
    EXPECT_TRUE(InUse().empty());
    EXPECT_EQ(c->GetCurrentNode(), X);
    EXPECT_EQ(c->GetMaxWaitTime(), 1.0f);
    EXPECT_EQ(c->GetSpeedLimit(), 10.0f);
    EXPECT_EQ(c->GetYOffset(), 2.0f);                               // kept
    EXPECT_EQ(c->GetCurrentCluster(), 0u);                          // kept

    File f;
    f.OpenForSave("", true);
    ASSERT_TRUE(c->Save(f));
    const uint8_t *b = static_cast<const uint8_t *>(f.GetStream().GetData());
    ASSERT_EQ(f.GetLength(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(b + 4, b + 8), (std::vector<uint8_t>{ 0, 0, 0, 0 }));
    // A marker behind the section: it reads back as 77 only if Load consumes exactly the 8 bytes
    // that Save wrote.
    f << 77u;
    f.Goto(0);
    EXPECT_TRUE(c->Load(f, 0));
    uint32_t iAfter = 0;
    f >> iAfter;
    EXPECT_EQ(iAfter, 77u);                                         // the section skipped whole
}

TEST_F(NAVControllerWalk, AMeshRebuiltSmallerUnderAWalkerIsNeverReadPastItsNodes)
{
    NavigationGrid::Build(*m, 11, 1);
    c->SetCurrentNode(8);
    ASSERT_TRUE(c->SetTargetNode(10));
    // Starts a walk, so the controller holds a current node, a next node and a path, all with
    // indexes of 8 or more.
    c->RunOneFrame(0.5f);
    const Vector3 v = Where();
    NavigationGrid::Build(*m, 3, 1);                                // the held indexes are now past the nodes
    // Frames still report success, but the stale indexes must neither move the object nor set
    // flags on the new, smaller mesh.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(c->RunOneFrame(0.5f));
    EXPECT_EQ(Where(), v);
    EXPECT_TRUE(InUse().empty());
    // Reinit also has to cope with the stale current node, whose flag no longer exists to be
    // freed.
    EXPECT_TRUE(c->Reinit());
    c->SetCurrentNode(1);                                           // placing again works
    EXPECT_EQ(Where(), Vector3(1, 0, 0));
    ASSERT_TRUE(c->SetTargetNode(2));
    c->RunOneFrame(0.5f);
    // From 1 to 2 there is a single step, so the path holds just the goal.
    EXPECT_EQ(c->GetCurrentPathNodeCount(), 1u);
}
