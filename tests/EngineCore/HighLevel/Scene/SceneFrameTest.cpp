/*
 * Runs a scene frame by frame and checks what each frame does: which objects become active, which
 * run and in what order, how sensor pairs begin, go on and end, and what a pause does to queued AI
 * messages. Named objects carry an AI model whose handlers write short codes to a trace. The
 * fixture's frame helper runs the scene, then the pending messages, then the message buffer, and
 * returns the trace as one string, so a comparison checks the calls and their order together. The
 * first frame after an AI instance is added initialises it, which is why many tests run one frame
 * before they compare. State without a public reader is reached through a small access struct.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "support/AIGame.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Declared in the engine's own namespace because a type in the anonymous namespace below would be
// a different one from any that an engine header could name.
struct SceneTestAccess
{
    // ORs the bit in, so the other state flags keep their values. The scene is put together by
    // hand here, so no load sets it.
    static void SetLoaded( Scene &s )                               { s.iStateFlags |= Scene::kStateLoaded; }
    static uint32_t PairCount( const Scene &s )                     { return s.aSensorPairs.GetCount(); }
    static uint32_t ActiveSensorCount( const Scene &s )             { return s.aActiveSensors.GetCount(); }
};
}} // namespace Corvane::EngineCore

namespace {

// At file level because the log callback is a plain function with no argument through which the
// fixture could be passed.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// An identifier outside the once-per-frame rule: passed twice in a row it runs the scene twice,
// and it does not replace the last identifier remembered.
constexpr uint32_t kAnyFrame = 0xFFFFFFFFu;

class SceneFrameTest : public ::testing::Test
{
protected:
    // The scene and the message manager both belong to the game, so the pointers kept here are
    // borrowed and are not released by the fixture.
    void SetUp( ) override
    {
        g.pGame->AddReferencedScene(String("S"), 0);
        s = g.pGame->GetReferencedSceneAt(0);
        ASSERT_NE(s, nullptr);
        SceneTestAccess::SetLoaded(*s);
        m = g.pGame->GetMessageManager();
        // Emptied before the callback is installed, so a test counts its own warnings and not
        // those left by the test before it.
        aWarnings.clear();
        Log::Enable(true);
        Log::SetWarningCallback(OnWarning);
    }
    // Runs before the fixture's members are destroyed, so warnings logged while the game goes down
    // are not recorded.
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
    }
    Object *Add( uint32_t iType, const Vector3 &v, const char *pName = nullptr )
    {
        Object *p = Kernel::GetInstance()->GetObjectFactory()->CreateObject(iType, 0);
        EXPECT_TRUE(s->AddObject(p));
        // Gives up the creation reference once the scene has taken the object. From here the scene
        // keeps it alive, so the returned pointer must not be used after the object is removed.
        p->Release();
        Move(p, v);
        // Without a name the object gets no AI controller at all, which the sensor tests use for a
        // side that cannot be told anything.
        if (pName)
        {
            p->CreateAIController();
            p->GetAIController()->AddAIInstance(Watcher(pName));
        }
        return p;
    }
    // A model of that name whose handlers record their calls
    AIModel *Watcher( const std::string &sName )
    {
        // One model per name, reused later: the table-driven tests clear the scene and ask for "a"
        // again in each case, and must not create a second model under that name.
        for (auto &e : aWatchers)
            if (e.first == sName) return e.second;
        AIModel *p = g.Model(sName.c_str());
        // The code is a letter, the object's own sensor ID, 'o' or 'n' for whether the other
        // object was passed, and the other sensor's ID. Sensor 1 beginning to overlap sensor 2
        // gives B1o2, and an end whose object is gone gives E1n2.
        g.Handler(p, "onSensorCollisionBegin", "s, o, t", "T('B' .. s .. (o and 'o' or 'n') .. t)");
        g.Handler(p, "onSensorCollision", "s, o, t", "T('C' .. s .. (o and 'o' or 'n') .. t)");
        g.Handler(p, "onSensorCollisionEnd", "s, o, t", "T('E' .. s .. (o and 'o' or 'n') .. t)");
        // These two handlers take no arguments, so the name is pasted into the script text: for
        // "a" the body becomes T('Ra').
        g.Handler(p, "onEnterFrame", "", "T('R" + sName + "')");
        g.Handler(p, "onDeactivate", "", "T('D" + sName + "')");
        aWatchers.emplace_back(sName, p);
        return p;
    }
    static void Move( Object *p, const Vector3 &v )
    {
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        // Brings what is derived from the transform up to date. Without it a frame could test the
        // bounding sphere or the sensors at the old place.
        p->Update(true);
    }
    // A sensor object with one sphere sensor of that ID (radius 1), watched by AI when named
    Object *Sensor( const Vector3 &v, uint8_t iID, const char *pName )
    {
        Object *p = Add(Object::kTypeSensor, v, pName);
        uint32_t i = 0;
        // The index is returned through i. It is the object's first sensor, so the tests can
        // address it as 0.
        p->GetSensorAttributes()->CreateSensor(i);
        p->GetSensorAttributes()->SetSensorIDAt(i, iID);
        // Add has updated the object already, but before the sensor existed, so it is updated
        // again now that there is one.
        p->Update(true);
        return p;
    }
    // Returns what was traced since the last call. Sensor handlers are sent as messages and reach
    // the trace in the flush, hence the R codes come before the B, C and E codes. The pending
    // queue is updated before the flush so that a message leaving it is delivered in the same
    // call.
    std::string Frame( uint32_t iFrame = kAnyFrame )
    {
        s->RunOneFrame(0.02f, iFrame);
        m->UpdateAIPendingMessages(0.02f);
        m->FlushAIMessages();
        return g.Trace();
    }

    // Declared first, so it is constructed before and destroyed after the other members, which
    // point into it.
    VelmoTest::AIGame g;
    Scene *s = nullptr;
    MessageManager *m = nullptr;
    std::vector<std::pair<std::string, AIModel *>> aWatchers;
};

} // namespace

// Only a repeat of the last identifier is refused. After 5 has run, a second 5 does nothing, while
// 6 runs again.
TEST_F(SceneFrameTest, AFrameIdentifierRunsTheSceneOnce)
{
    Add(Object::kTypeDummy, Vector3(0.0f), "a");
    EXPECT_EQ(Frame(4), "");                                    // the instance initialises
    EXPECT_EQ(Frame(5), "Ra");
    EXPECT_EQ(Frame(5), "");
    EXPECT_EQ(Frame(6), "Ra");
    EXPECT_EQ(Frame(kAnyFrame), "Ra");
    EXPECT_EQ(Frame(kAnyFrame), "Ra");
    EXPECT_EQ(Frame(6), "");                                    // the last identifier is 6 still
    EXPECT_EQ(Frame(7), "Ra");
    // 8 is a new identifier, so the empty trace can come only from the announced shutdown.
    Kernel::GetInstance()->SetWillShutdown();
    EXPECT_EQ(Frame(8), "");
}

TEST_F(SceneFrameTest, ActivationByDistanceAndFrustum)
{
    Object *pCamera = Add(Object::kTypeCamera, Vector3(0.0f));
    // The frustum cases depend on the camera's matrices, so these are computed by hand before the
    // first frame.
    pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
    pCamera->Update(true);
    s->SetActiveCamera(pCamera);
    Object *d = Add(Object::kTypeDummy, Vector3(0.0f));
    d->SetDistanceAutoActivation(true);
    d->SetDistanceAutoActivationThresholdIn(100.0f);
    // The gap between 100 and 120 makes the result depend on the state before: at 110 the object
    // is inactive on its way in, active after it has been at 99, and inactive again once it has
    // reached 120.
    d->SetDistanceAutoActivationThresholdOut(120.0f);
    Object *f = Add(Object::kTypeDummy, Vector3(0.0f));
    f->SetFrustumAutoActivation(true);

    // Approaching uses the distance in, receding the distance out; both comparisons are strict
    const struct { float x; bool bActive; } aSteps[] = {
        { 130, false }, { 110, false }, { 100, false }, { 99, true }, { 110, true }, { 119.5f, true }, { 120, false }, { 110, false },
    };
    for (const auto &c : aSteps)
    {
        // The move is along one axis from a camera at the origin, so the step's x is the distance
        // itself.
        Move(d, Vector3(0.0f, 0.0f, -c.x));
        s->RunOneFrame(0.02f, kAnyFrame);
        EXPECT_EQ(d->IsActive(), c.bActive) << c.x;
    }

    // Frustum only: the camera looks down -Z
    const struct { Vector3 v; bool bActive; } aPlaces[] = {
        { Vector3(0, 0, -50), true }, { Vector3(0, 0, 50), false }, { Vector3(0, 0, -500), true }, { Vector3(900, 0, -5), false },
    };
    for (const auto &c : aPlaces)
    {
        // f has no distance activation, so it is active even at 500, where d would be out. The
        // last place is in front of the camera but 900 to the side, outside the view.
        Move(f, c.v);
        s->RunOneFrame(0.02f, kAnyFrame);
        EXPECT_EQ(f->IsActive(), c.bActive) << c.v.x << " " << c.v.z;
    }
}

// Next to a threshold the decision is the one the float distance gives, floats apart on each side
TEST_F(SceneFrameTest, ActivationNextToTheThresholdFollowsTheFloatDistance)
{
    // Aimed at a distance test that rounds differently from the plain one: comparing squares, for
    // example, can fall on the other side within a few floats of the threshold.
    Object *pCamera = Add(Object::kTypeCamera, Vector3(0.0f));
    s->SetActiveCamera(pCamera);
    Object *d = Add(Object::kTypeDummy, Vector3(0.0f));
    d->SetDistanceAutoActivation(true);
    for (const float t : { 100.0f, 120.0f, 0.75f, 3.0e5f })
    {
        d->SetDistanceAutoActivationThresholdIn(t);
        // Equal thresholds remove the gap between in and out, so the result depends on this
        // frame's distance and not on the last state.
        d->SetDistanceAutoActivationThresholdOut(t);
        float x = t;
        // Four floats down, then nine probes upwards: four below t, t itself at the fifth, and
        // four above. The targets 0 and 2t only give nextafter its direction.
        for (int i = 0; i < 4; ++i) x = std::nextafter(x, 0.0f);
        for (int i = 0; i < 9; ++i, x = std::nextafter(x, 2.0f * t))
        {
            Move(d, Vector3(x, 0.0f, 0.0f));
            s->RunOneFrame(0.02f, kAnyFrame);
            // The expected distance is measured from the updated bounding sphere and not taken
            // from x, so rounding on the way through the transform cannot make a correct
            // comparison fail.
            const float fDistance = d->GetBoundingSphere().GetCenter().DistTo(pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace));
            EXPECT_EQ(d->IsActive(), fDistance < t) << t << " " << x;
        }
    }
}

// Inactive objects out of their activation distance stay as they are, never run, and still clip
TEST_F(SceneFrameTest, FarInactiveObjectsStayOutButStillClip)
{
    Object *pCamera = Add(Object::kTypeCamera, Vector3(0.0f));
    pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
    pCamera->Update(true);
    s->SetActiveCamera(pCamera);
    // 500 is beyond both thresholds, so these objects have no reason to become active until they
    // are moved.
    const auto Far = [&]( const char *pName )
    {
        Object *p = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, -500.0f), pName);
        p->SetDistanceAutoActivation(true);
        p->SetDistanceAutoActivationThresholdIn(100.0f);
        p->SetDistanceAutoActivationThresholdOut(120.0f);
        return p;
    };
    Object *a = Far("a");
    Object *c = Far("c");
    c->SetUseDistanceClipping(true);
    // At 500 the object is well within 1000, so its fade goes on although the object is inactive.
    c->SetDistanceClippingThresholdIn(1000.0f);
    c->SetDistanceClippingThresholdOut(2000.0f);
    c->SetDistanceClippingFadeTime(1.0f);
    Object *f = Far("f");
    // At 500 straight ahead f is in view, as the frustum cases of the earlier test show, so the
    // distance alone keeps it out: with both kinds switched on, both must agree.
    f->SetFrustumAutoActivation(true);
    Frame();                                                    // the instances initialise
    Frame();
    for (Object *p : { a, c, f }) EXPECT_FALSE(p->IsActive());
    const float fCursor = c->GetDistanceClippingFadeCursor();
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame(), "");
    // With a fade time of 1 the cursor gains the frame time itself: two frames of 0.02 add 0.04.
    EXPECT_FLOAT_EQ(c->GetDistanceClippingFadeCursor(), fCursor + 0.04f);
    for (Object *p : { a, c, f }) EXPECT_FALSE(p->IsActive());
    Move(a, Vector3(0.0f, 0.0f, -50.0f));
    Move(f, Vector3(0.0f, 0.0f, -50.0f));
    // Both run in the very frame that activates them. c has stayed at 500 and is missing.
    EXPECT_EQ(Frame(), "Ra Rf");
}

TEST_F(SceneFrameTest, TheCameraRunsLastAndNeverActiveObjectsNever)
{
    // Added before the others and still expected last, so the order cannot be that of adding.
    Object *pCamera = Add(Object::kTypeCamera, Vector3(0.0f), "cam");
    s->SetActiveCamera(pCamera);
    Add(Object::kTypeDummy, Vector3(0.0f), "x");
    Object *n = Add(Object::kTypeDummy, Vector3(0.0f), "never");
    Add(Object::kTypeDummy, Vector3(0.0f), "y");
    Frame();
    EXPECT_EQ(Frame(), "Rx Rnever Ry Rcam");

    n->SetNeverActive(true, false);
    // The active camera is switched off by hand to show that the next frame runs it all the same.
    pCamera->SetActive(false);
    EXPECT_EQ(Frame(), "Rx Dnever Ry Rcam");                    // deactivated once, never run
    EXPECT_EQ(Frame(), "Rx Ry Rcam");
    EXPECT_FALSE(n->IsActive());

    // The camera takes the sector it stands in
    Object *pShape = Add(Object::kTypeShape, Vector3(0.0f));
    (void)pShape;
    s->GetSectorManager()->SetMaxDepth(0);
    ASSERT_TRUE(s->GetSectorManager()->Sectorize());
    // Away from the shape the camera is in no sector, which reads as 0xFFFFFFFF; back at the
    // origin it is in sector 0.
    Move(pCamera, Vector3(100.0f));
    Frame();
    EXPECT_EQ(pCamera->GetSector(), 0xFFFFFFFFu);
    Move(pCamera, Vector3(0.0f));
    Frame();
    EXPECT_EQ(pCamera->GetSector(), 0u);

    // Without a camera every object but the never-active ones is active and run
    s->SetActiveCamera(nullptr);
    pCamera->SetActive(false);
    // No longer the active camera, it runs in its place in the adding order, which is first.
    EXPECT_EQ(Frame(), "Rcam Rx Ry");
    EXPECT_TRUE(pCamera->IsActive());
}

TEST_F(SceneFrameTest, PauseHoldsObjectMessagesUntilResume)
{
    Object *a = Add(Object::kTypeDummy, Vector3(0.0f), "a");
    Frame();
    const auto Send = [&]( float f )
    {
        // The handler name goes first, then its arguments in order: own sensor, other object,
        // other sensor. The null is cast to an object pointer to pick that overload, so Send(1)
        // traces as C1n1.
        m->PushMessageArgument("onSensorCollision");
        m->PushMessageArgument(f);
        m->PushMessageArgument(static_cast<const Object *>(nullptr));
        m->PushMessageArgument(f);
        m->SendAIMessage(a, "a", MessageManager::kTypeObjectHandler);
    };

    // Pausing then resuming before a frame restores an empty buffer and keeps the queue
    Send(1);
    s->SetPaused(true);
    s->SetPaused(false);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "C1n1");

    // The first paused frame takes the object messages; the resume gives them back
    Send(2);
    s->SetPaused(true);
    // Pausing sets two bits. 0x10 stays for as long as the scene is paused; 0x20 says that the
    // messages are still to be taken, and the first paused frame clears it.
    EXPECT_EQ(s->GetStateFlags() & 0x30u, 0x30u);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(s->GetStateFlags() & 0x30u, 0x10u);
    EXPECT_EQ(m->GetAIMessageBufferSize(), 0u);
    s->SetPaused(true);                                         // no change
    // Pausing a paused scene does not raise 0x20 again, so the messages already held are not
    // followed by a second backup.
    EXPECT_EQ(s->GetStateFlags() & 0x30u, 0x10u);
    s->SetPaused(false);
    EXPECT_EQ(s->GetStateFlags() & 0x30u, 0u);
    EXPECT_EQ(Frame(), "Ra C2n2");                              // held messages come back through the pending queue
}

TEST_F(SceneFrameTest, PausedFrameWithoutGameClearsThePendingBackup)
{
    Kernel *k = Kernel::GetInstance();
    Game *pGame = k->GetCurrentGame();
    s->SetPaused(true);
    // The messages live with the game's message manager, so without a current game there are none
    // to take, yet the 0x20 bit has to be cleared.
    k->pCurrentGame = nullptr;
    s->RunOneFrame(0.02f, kAnyFrame);
    EXPECT_EQ(s->GetStateFlags() & 0x30u, 0x10u);
    s->SetPaused(false);
    // Put back after the resume, so that resuming without a game is covered too. The check in
    // between is an EXPECT, which does not leave the test early and skip this.
    k->pCurrentGame = pGame;
}

TEST_F(SceneFrameTest, SensorPairsBeginGoOnAndEnd)
{
    Sensor(Vector3(0.0f), 1, "a");
    // Two spheres of radius 1 overlap while their centres are less than 2 apart: not at 5, but at
    // 1.5.
    Object *b = Sensor(Vector3(5.0f, 0.0f, 0.0f), 2, "b");
    EXPECT_EQ(Frame(), "");
    Move(b, Vector3(1.5f, 0.0f, 0.0f));
    // A new pair gets its begin and its first go-on call in the same frame, first for one side and
    // then for the other.
    EXPECT_EQ(Frame(), "Ra Rb B1o2 C1o2 B2o1 C2o1");
    EXPECT_EQ(SceneTestAccess::ActiveSensorCount(*s), 2u);
    EXPECT_EQ(Frame(), "Ra Rb C1o2 C2o1");
    EXPECT_EQ(Frame(), "Ra Rb C1o2 C2o1");
    Move(b, Vector3(3.0f, 0.0f, 0.0f));                       // spheres touching do not overlap
    EXPECT_EQ(Frame(), "Ra Rb E1o2 E2o1");
    EXPECT_EQ(SceneTestAccess::PairCount(*s), 0u);
    EXPECT_EQ(Frame(), "Ra Rb");

    // A pair whose object left the scene ends with no object
    Move(b, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Frame(), "Ra Rb B1o2 C1o2 B2o1 C2o1");
    s->RemoveObject(b, true);
    // The pair outlives the object by one frame and still knows sensor ID 2, which can no longer
    // be read from b. b must not be used after the removal.
    EXPECT_EQ(Frame(), "Ra E1n2");
    EXPECT_EQ(SceneTestAccess::PairCount(*s), 0u);
}

TEST_F(SceneFrameTest, SensorPairsNeedAIMatchingFiltersAndActiveSensors)
{
    // No AI on either side: no pair at all
    Sensor(Vector3(0.0f), 1, nullptr);
    Sensor(Vector3(1.0f, 0.0f, 0.0f), 2, nullptr);
    // The spheres are 1 apart and overlap, so the missing pair is due to the missing AI.
    s->RunOneFrame(0.02f, kAnyFrame);
    EXPECT_EQ(SceneTestAccess::PairCount(*s), 0u);
    s->RemoveAllObjects();

    // One side with AI is enough; both are told
    Sensor(Vector3(0.0f), 1, "a");
    Object *b = Sensor(Vector3(5.0f, 0.0f, 0.0f), 2, nullptr);
    EXPECT_EQ(Frame(), "");
    Move(b, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Frame(), "Ra B1o2 C1o2");

    ObjectSensorAttributes *sb = b->GetSensorAttributes();
    // The values are set on b, while a keeps its defaults, which the cases take to hold bit 1 and
    // not bit 2. Each of the last four rows changes one condition of the matching row, so a
    // failure names its cause.
    const struct { const char *pName; uint16_t iCategory, iMask; bool bActive; uint8_t iType; bool bPair; } aCases[] = {
        { "matching",           1, 1, true,  2, true },
        { "category not in a's mask", 2, 1, true, 2, false },
        { "mask missing a's category", 1, 2, true, 2, false },
        { "inactive sensor",    1, 1, false, 2, false },
        { "sensor type 1",      1, 1, true,  1, false },
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        s->RemoveAllObjects();
        Sensor(Vector3(0.0f), 1, "a");
        b = Sensor(Vector3(1.0f, 0.0f, 0.0f), 2, nullptr);
        sb = b->GetSensorAttributes();
        sb->GetSensorCollisionCategoryAt(0).SetBits(c.iCategory);
        sb->GetSensorCollisionMaskAt(0).SetBits(c.iMask);
        sb->SetSensorTypeAt(0, c.iType);
        if (!c.bActive)
        {
            uint32_t i = 0;
            sb->CreateSensor(i);                                // keeps the object in the sensor list
            // Fifty units up, clear of a's sensor, so it cannot form a pair of its own.
            sb->SetSensorLocalSphereAt(i, Sphere(Vector3(0, 50, 0), 1.0f));
            sb->SetSensorActiveAt(0, false);
        }
        s->RunOneFrame(0.02f, kAnyFrame);
        // Drops the handler calls of this case, since only the number of pairs matters here.
        g.Trace();
        EXPECT_EQ(SceneTestAccess::PairCount(*s), c.bPair ? 1u : 0u);
    }
}

TEST_F(SceneFrameTest, SensorShapesOverlapInTheirObjectsFrames)
{
    using S = ObjectSensorAttributes;
    // a's box reaches from its origin to x = 4, b's back from its origin to x - 4; turned a quarter
    // about Y, b's box (x -4..4) lies along Z instead
    struct Case { const char *pName; uint8_t iShapeA, iShapeB; Vector3 vB; bool bTurn; bool bPair; };
    // With b at 4.5 its box covers x 0.5 to 4.5 and reaches a's sphere, which ends at 1; at 5.5 it
    // starts at 1.5. With b at 7.5 it covers 3.5 to 7.5 and meets a's box, which ends at 4; at 8.5
    // it starts at 4.5. The turned box at z -3 covers z -7 to 1 and so reaches a, which it would
    // miss if the rotation were ignored.
    const Case aCases[] = {
        { "spheres overlapping",        S::kShapeSphere, S::kShapeSphere, Vector3(1.9f, 0, 0), false, true },
        { "spheres apart",              S::kShapeSphere, S::kShapeSphere, Vector3(2.1f, 0, 0), false, false },
        { "sphere and box",             S::kShapeSphere, S::kShapeBox,    Vector3(4.5f, 0, 0), false, true },
        { "sphere short of the box",    S::kShapeSphere, S::kShapeBox,    Vector3(5.5f, 0, 0), false, false },
        { "box and sphere",             S::kShapeBox,    S::kShapeSphere, Vector3(4.5f, 0, 0), false, true },
        { "boxes along X",              S::kShapeBox,    S::kShapeBox,    Vector3(7.5f, 0, 0), false, true },
        { "boxes apart",                S::kShapeBox,    S::kShapeBox,    Vector3(8.5f, 0, 0), false, false },
        { "turned box reaching a",      S::kShapeBox,    S::kShapeBox,    Vector3(2.0f, 0, -3.0f), true, true },
        { "turned box clear of a",      S::kShapeBox,    S::kShapeBox,    Vector3(6.0f, 0, -3.0f), true, false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        s->RemoveAllObjects();
        Object *a = Sensor(Vector3(0.0f), 1, "a");
        Object *b = Sensor(c.vB, 2, "b");
        if (c.bTurn)
        {
            b->GetTransform().SetRotation(Quaternion().SetAxisAngle(Vector3(0, 1, 0), 1.5707964f), Transform::kGlobalSpace);
            b->Update(true);
        }
        for (Object *o : { a, b })
        {
            S *p = o->GetSensorAttributes();
            p->SetSensorShapeTypeAt(0, o == a ? c.iShapeA : c.iShapeB);
            // Spheres keep the radius of 1 they were created with.
            if (p->GetSensorShapeTypeAt(0) != S::kShapeBox) continue;
            // The turned box is symmetric about its origin, so the sense of the quarter turn does
            // not matter.
            const float x0 = o == a ? 0.0f : -4.0f, x1 = o == a || c.bTurn ? 4.0f : 0.0f;
            p->SetSensorLocalBoxAt(0, Box(Vector3(x0, -0.5f, -0.5f), Vector3(x1, 0.5f, 0.5f)));
            o->Update(true);
        }
        s->RunOneFrame(0.02f, kAnyFrame);
        g.Trace();
        EXPECT_EQ(SceneTestAccess::PairCount(*s), c.bPair ? 1u : 0u);
    }
}

TEST_F(SceneFrameTest, PairKeysWarnOnceAboutIDsTheyCannotTellApart)
{
    Object *a = Sensor(Vector3(0.0f), 1, "a");
    // Created by hand because the helper passes 0 as the ID, and this case needs one with high
    // bits set. b has no AI; a's is enough for a pair.
    Object *b = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeSensor, 0x80800005u);
    ASSERT_TRUE(s->AddObject(b));
    b->Release();
    uint32_t i = 0;
    b->GetSensorAttributes()->CreateSensor(i);
    b->GetSensorAttributes()->SetSensorIDAt(i, 2);
    Move(b, Vector3(1.0f, 0.0f, 0.0f));
    Frame();
    // A second frame with the same overlap, so that a warning given per frame would be counted
    // twice.
    Frame();
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_NE(aWarnings[0].find("0x80800005"), std::string::npos);
    // The warning does not cost the pair, which is still tracked.
    EXPECT_EQ(SceneTestAccess::PairCount(*s), 1u);
    EXPECT_TRUE(a->IsActive());
}
