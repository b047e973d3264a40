/*
 * Checks which script messages a frame of input produces, and which AI models receive them. The
 * input script stands in for the host's devices: a test sets device state, runs a frame, then
 * compares the messages as strings that give the receiver, the model, the handler and the
 * arguments. With no mapping, an event goes to each model of the user that has a plain handler for
 * it. As soon as ForwardInputEvent has mapped an event, only mapped events are sent, each to its
 * named target. The tests depend on frame order, since messages report changes from one frame to
 * the next.
 */
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "support/AIGame.h"
#include "support/HUDInputScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Tags = std::vector<std::string>;
typedef INPDevice K;
typedef HUDTree H;

namespace {

// Every input handler, plain
const char *const kHandlers[] =
{
    "onMouseMove", "onMouseButtonDown", "onMouseButtonUp", "onMouseWheel", "onKeyboardKeyDown", "onKeyboardKeyUp",
    "onJoypadStickMove", "onJoypadMove", "onJoypadIRMove", "onJoypadIRPointerMove", "onJoypadButtonDown",
    "onJoypadButtonUp", "onJoypadButtonPressureChange", "onTouchSequenceBegin", "onTouchSequenceChange", "onTouchSequenceEnd",
};

// User 1 with the models A (every handler) and B (onKeyboardKeyDown, and onMouseMove as a custom handler)
class HUDTreeInputEventsTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        u = g.pGame->CreatePlayer(1, 0, 0);
        ASSERT_NE(u, nullptr);
        t = u->GetHUDTree();
        a = g.Model("AI/A");
        b = g.Model("AI/B");
        // A has a handler for each event, so any message sent without need appears in the lists. B
        // shows that a model gets just what it handles.
        for (const char *p : kHandlers) g.Handler(a, p, "", "");
        g.Handler(b, "onKeyboardKeyDown", "k", "");
        // The last argument marks the handler as custom, and an input event must not call it: B
        // does not appear in the mouse move lists.
        g.Handler(b, "onMouseMove", "", "", true);
        u->GetAIController()->AddAIInstance(a);
        u->GetAIController()->AddAIInstance(b);
        s = std::make_unique<VelmoTest::HUDInputScript>(t);
        // The first frame and its messages are thrown away, so each test starts from a settled
        // state and an empty list.
        s->Frame();
        s->Messages();
    }
    void TearDown( ) override { s.reset(); }
    // Reading the messages also uses them up: the next call returns just those of its own frame,
    // and an idle frame returns an empty list.
    Tags Frame( ) { s->Frame(); return s->Messages(); }

    VelmoTest::AIGame g;
    GamePlayer *u = nullptr;
    HUDTree *t = nullptr;
    AIModel *a = nullptr, *b = nullptr;
    std::unique_ptr<VelmoTest::HUDInputScript> s;
};

} // namespace

TEST_F(HUDTreeInputEventsTest, EveryEventToEveryModelThatHandlesIt)
{
    s->MoveTo(0.5f, 0.25f);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onMouseMove(0.5,0.25,0.5,0.25,0,0,0,0,0,0)" }));    // B's is custom
    s->Key(K::kKeyReturn, true);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onKeyboardKeyDown(35)", "u1/B/onKeyboardKeyDown(35)" }));
    s->Key(K::kKeyReturn, false);
    // B has no key-up handler, so A alone is told.
    EXPECT_EQ(Frame(), Tags({ "u1/A/onKeyboardKeyUp(35)" }));
    s->Button(true, 1);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onMouseButtonDown(1,0.5,0.25,0,0,0,0,0,0)" }));
    s->Button(false, 1);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onMouseButtonUp(1,0.5,0.25,0,0,0,0,0,0)" }));
    s->Wheel(1.0f);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onMouseWheel(1)" }));
    // Queued key events, in order, without the key bits
    s->Queue(true).Event(0, 'a', true).Event(1, 'b', true);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onKeyboardKeyDown(0)", "u1/B/onKeyboardKeyDown(0)", "u1/A/onKeyboardKeyDown(1)", "u1/B/onKeyboardKeyDown(1)" }));
    s->Event(1, 'b', false);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onKeyboardKeyUp(1)" }));
    EXPECT_EQ(Frame(), Tags({ }));

    // The first message read back with the network layer's readers
    s->Queue(false).Key(K::kKeyZ, true);
    // Runs the script's own frame, because the fixture's Frame would read the messages out of the
    // buffer that is inspected below.
    s->Frame();
    MessageManager *mm = g.pGame->GetMessageManager();
    uint32_t iUser = 0, iScene = 0;
    EXPECT_TRUE(Corvane::ClientCore::PeekAIMessageTargetID(mm->GetAIMessageBuffer(), iUser, iScene));
    EXPECT_EQ(iUser, 1u);
    String sName;
    uint8_t n = 0;
    EXPECT_GT(Corvane::ClientCore::PeekAIMessageHandlerName(mm->GetAIMessageBuffer(), sName, n), 0u);
    EXPECT_STREQ(sName.GetBuffer(), "AonKeyboardKeyDown");                // the model, then the handler
    EXPECT_EQ(n, 2u);
}

TEST_F(HUDTreeInputEventsTest, AScriptMovedCursorSendsNoMove)
{
    s->MoveTo(0.5f, 0.5f);
    // The script places the cursor in the same frame in which the host moved it, and that frame
    // must send nothing. The next move is measured from the host's last position: 0.25 - 0.5 =
    // -0.25, where the script's position would have given 0.15.
    t->SetCursorPosition(Vector2(0.1f, 0.1f));
    EXPECT_EQ(Frame(), Tags({ }));
    s->MoveTo(0.25f, 0.5f);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onMouseMove(0.25,0.5,-0.25,0,0,0,0,0,0,0)" }));
}

TEST_F(HUDTreeInputEventsTest, JoypadEvents)
{
    s->Joypads(true);
    Frame();                                                        // from the zeros to the device's rest values
    Frame();                                                        // the infrared points' late flag
    EXPECT_EQ(Frame(), Tags({ }));
    s->Stick(2, 1, 0.5f, -0.5f).Pressure(2, 3, 0.75f);
    // The order within a frame is fixed: sticks first, then the button going down, then its
    // pressure. A release likewise sends the button up before the pressure of 0.
    EXPECT_EQ(Frame(), Tags({ "u1/A/onJoypadStickMove(2,1,0.5,-0.5)", "u1/A/onJoypadButtonDown(2,3)",
                              "u1/A/onJoypadButtonPressureChange(2,3,0.75)" }));
    s->Pressure(2, 3, 0.0f);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onJoypadButtonUp(2,3)", "u1/A/onJoypadButtonPressureChange(2,3,0)" }));
    // The infrared points' flag one frame late, the message with the newest points
    s->IRPoint(0, 0, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(Frame(), Tags({ }));
    // Two changes in two frames give two messages, each a frame late. The first is sent when the
    // second point is already there, so it carries both points, and the second message repeats it.
    // Points that were not set read 0, 0, -1.
    s->IRPoint(0, 1, 0.125f, 0.25f, 1.0f);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onJoypadIRMove(0,0,0.5,0.25,1,0.125,0.25,1,0,0,-1,0,0,-1)" }));
    EXPECT_EQ(Frame(), Tags({ "u1/A/onJoypadIRMove(0,0,0.5,0.25,1,0.125,0.25,1,0,0,-1,0,0,-1)" }));
    EXPECT_EQ(Frame(), Tags({ }));
}

TEST_F(HUDTreeInputEventsTest, TouchSequences)
{
    s->Touches(true);
    // The arguments are five touches of three numbers each: id, x and y, with zeros for unused
    // places.
    s->Touch(0, 1, 0.5f, 0.5f);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onTouchSequenceBegin()", "u1/A/onTouchSequenceChange(1,0.5,0.5,0,0,0,0,0,0,0,0,0,0,0,0)" }));
    EXPECT_EQ(Frame(), Tags({ }));
    s->Touch(1, 2, -0.5f, 0.25f);
    // A second finger joins the running sequence, so there is a change but no new begin. The end
    // comes when the last finger is gone, after a change that reports all places empty.
    EXPECT_EQ(Frame(), Tags({ "u1/A/onTouchSequenceChange(1,0.5,0.5,2,-0.5,0.25,0,0,0,0,0,0,0,0,0)" }));
    s->Touch(0, 0, 0.0f, 0.0f).Touch(1, 0, 0.0f, 0.0f);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onTouchSequenceChange(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)", "u1/A/onTouchSequenceEnd()" }));
}

// One mapping silences every other input message of the tree; mapped events go to their target only
TEST_F(HUDTreeInputEventsTest, MappedEvents)
{
    // The mouse move and the A key below have no mapping and send nothing, and model A hears
    // nothing of the return key although it has a handler for it.
    t->ForwardInputEvent(H::kEventTypeOnKeyboardKeyDown, K::kKeyReturn, 255, String("B"));
    s->MoveTo(0.5f, 0.5f).Key(K::kKeyReturn, true).Key(K::kKeyA, true);
    EXPECT_EQ(Frame(), Tags({ "u1/B/onKeyboardKeyDown(35)" }));
    s->Key(K::kKeyReturn, false).Key(K::kKeyA, false);
    EXPECT_EQ(Frame(), Tags({ }));

    // Mouse button 0 only, joypad 0 only, stick codes 0 and 1 only; a key code beyond 255 sends nothing
    t->ForwardInputEvent(H::kEventTypeOnMouseButtonDown, 0, 255, String("A"));
    t->ForwardInputEvent(H::kEventTypeOnJoypadButtonDown, 4, 255, String("A"));
    t->ForwardInputEvent(H::kEventTypeOnJoypadStickMove, 2, 255, String("A"));
    t->ForwardInputEvent(H::kEventTypeOnKeyboardKeyDown, 300, 255, String("A"));
    t->ForwardInputEvent(H::kEventTypeOnKeyboardKeyDown, 0xFFFFFF, 255, String("A"));
    t->ForwardInputEvent(H::InputEventType(3), 0, 255, String("A"));
    // The first press and release run unchecked, so that the start-up messages of the joypads and
    // their late flags are out of the way. The same inputs pressed again then test the mappings
    // alone: joypad 1 and stick code 2 are mapped by number and still send nothing.
    s->Joypads(true).Pressure(1, 4, 1.0f).Stick(0, 2, 1.0f, 0.0f);
    Frame();
    Frame();
    s->Pressure(1, 4, 0.0f).Stick(0, 2, 0.0f, 0.0f);
    Frame();
    s->Pressure(1, 4, 1.0f).Stick(0, 2, 1.0f, 0.0f);
    s->Button(true, 1);
    EXPECT_EQ(Frame(), Tags({ }));
    s->Button(false, 1);
    Frame();
    // These inputs match two of the mappings above, which shows that the empty result before came
    // from the filtering and not from mappings that had no effect.
    s->Button(true, 0).Pressure(0, 4, 1.0f);
    EXPECT_EQ(Frame(), Tags({ "u1/A/onMouseButtonDown(0,0.5,0.5,0,0,0,0,0,0)", "u1/A/onJoypadButtonDown(0,4)" }));
}

TEST_F(HUDTreeInputEventsTest, MappingTargets)
{
    // The main object with AI receives as an object; a camera without AI, an unknown model or
    // target, and a model without the handler receive nothing
    Object *o = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000020u);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->CreateAIController());
    // B now runs both for the user and for the object. The "o" prefix in the result tells that the
    // object's instance received the event.
    o->GetAIController()->AddAIInstance(b);
    u->SetMainObject(o);
    // The third argument picks the receiver: 1 reaches the main object here and 255 the user,
    // while 7 names nobody. Four mappings share one key, and the three that lead nowhere must not
    // stop the one that works.
    t->ForwardInputEvent(H::kEventTypeOnKeyboardKeyDown, K::kKeySpace, 1, String("B"));
    t->ForwardInputEvent(H::kEventTypeOnKeyboardKeyDown, K::kKeySpace, 0, String("B"));
    t->ForwardInputEvent(H::kEventTypeOnKeyboardKeyDown, K::kKeySpace, 255, String("C"));
    t->ForwardInputEvent(H::kEventTypeOnKeyboardKeyDown, K::kKeySpace, 7, String("A"));
    t->ForwardInputEvent(H::kEventTypeOnKeyboardKeyUp, K::kKeySpace, 1, String("B"));
    s->Key(K::kKeySpace, true);
    EXPECT_EQ(Frame(), Tags({ "o2147483680/B/onKeyboardKeyDown(36)" }));
    s->Key(K::kKeySpace, false);
    EXPECT_EQ(Frame(), Tags({ }));
    // The user lets go of the object before the test gives up its own reference.
    u->SetMainObject(nullptr);
    o->Release();
}
