/*
 * Checks how a HUD tree reacts to mouse, keyboard and finger input, one frame at a time. Each test
 * sets the host's state through the input script and runs a frame, which returns the tags of the
 * actions called in it; the tree's hilighted, focused and clicked components can then be read.
 * Most rules concern changes between frames, so frames that look idle often settle a hover, a
 * focus or a release before the next step. Make gives a component hover and focus actions, so
 * unwanted side effects turn up in the returned lists.
 */
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/AIGame.h"
#include "support/HUDActionCode.h"
#include "support/HUDInputScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Tags = std::vector<std::string>;
typedef INPDevice K;

namespace {

// A user's tree in a running game, driven frame by frame
class HUDTreeInputTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        u = g.pGame->CreatePlayer(1, 0, 0);
        ASSERT_NE(u, nullptr);
        t = u->GetHUDTree();
        s = std::make_unique<VelmoTest::HUDInputScript>(t);
        // These two answer for presses and releases that no component takes, which lets a test
        // tell "hit nothing" from "nothing happened".
        t->SetDefaultOnClickAction(t->CreateAction("defclick"));
        t->SetDefaultOnClickedAction(t->CreateAction("defclicked"));
    }
    void TearDown( ) override { s.reset(); }

    // An active, focusable component with the hover and focus actions "<tag>.enter", ".leave", ".gain", ".loose"
    HUDElement *Make( const char *pTag, uint8_t iType, Vector2 vPos, Vector2 vSize )
    {
        HUDElement *e = t->CreateElement(iType, pTag);
        e->SetPosition(vPos);
        e->SetSize(vSize);
        e->SetActive(true);
        e->SetFocusable(true);
        e->SetEventHandlerOnMouseEnter(Action(pTag, "enter"));
        e->SetEventHandlerOnMouseLeave(Action(pTag, "leave"));
        e->SetEventHandlerOnGainFocus(Action(pTag, "gain"));
        e->SetEventHandlerOnLooseFocus(Action(pTag, "loose"));
        return e;
    }
    // The action's tag is the component's tag, a dot and the event, so the lists returned by a
    // frame read as "b.enter" or "c.on".
    HUDAction *Action( const char *pTag, const char *pWhat )
    {
        return t->CreateAction((std::string(pTag) + "." + pWhat).c_str());
    }
    std::string Tag( const HUDElement *e ) const { return e ? t->GetElementTag(e) : "-"; }

    VelmoTest::AIGame g;
    GamePlayer *u = nullptr;
    HUDTree *t = nullptr;
    std::unique_ptr<VelmoTest::HUDInputScript> s;
};

const uint8_t kButton = HUDElement::kComponentTypeButton, kCheck = HUDElement::kComponentTypeCheck,
              kEdit = HUDElement::kComponentTypeEdit, kList = HUDElement::kComponentTypeList,
              kSlider = HUDElement::kComponentTypeSlider, kContainer = HUDElement::kComponentTypeContainer;

} // namespace

TEST_F(HUDTreeInputTest, WithoutAnInputDeviceNothingHappens)
{
    Kernel &k = *Kernel::GetInstance();
    INPDevice *d = k.pINPDevice;
    // Put back right after the check, because the script and the updates that follow need the
    // device. The shutdown flag comes last, since the tree refuses to update once it is set.
    k.pINPDevice = nullptr;
    EXPECT_FALSE(t->UpdateFromInput(false));
    k.pINPDevice = d;
    EXPECT_TRUE(t->UpdateFromInput(false));
    k.SetWillShutdown();
    EXPECT_FALSE(t->UpdateFromInput(false));
}

// Click, release, moving off, a press on nothing, in frames; each row: the host input, the actions
// called, then the hilighted, focused and clicked components
TEST_F(HUDTreeInputTest, ClickReleaseAndMovingOff)
{
    HUDElement *b = Make("b", kButton, Vector2(0, 0), Vector2(0.5f, 0.5f));
    b->ButtonSetOnClickAction(Action("b", "click"));
    b->ButtonSetOnClickedAction(Action("b", "clicked"));
    Make("o", kButton, Vector2(0.7f, 0.7f), Vector2(0.2f, 0.2f));
    // iButton is 1 for a press, 0 for a release and -1 for no change, in which case the button
    // stays as the row before left it.
    struct Row { float x, y; int iButton; Tags aCalled; const char *pHilighted, *pFocused, *pClicked; };
    // The rows continue one another. The second press on b brings no "b.gain", since b still has
    // the focus. While b is held, o is hilighted but gets no enter action; this is made up for in
    // the frame of the release, and b's clicked action is left out because the release was not
    // over b.
    const Row aRows[] =
    {
        { 0.0f, 0.0f, -1, { "b.enter" },                      "b", "-", "-" },
        { 0.0f, 0.0f,  1, { "b.click", "b.gain" },            "b", "b", "b" },    // focus changes after the component actions
        { 0.0f, 0.0f,  0, { "b.clicked" },                    "b", "b", "-" },
        { 0.0f, 0.0f,  1, { "b.click" },                      "b", "b", "b" },
        { 0.9f, 0.9f, -1, { "b.leave" },                      "-", "b", "b" },    // moved off while held
        { 0.7f, 0.7f, -1, { },                                "o", "b", "b" },    // over another while held: no hover
        { 0.7f, 0.7f,  0, { "o.enter" },                      "o", "b", "-" },    // no OnClicked, the other's MouseEnter
        { 0.9f, 0.9f, -1, { "o.leave" },                      "-", "b", "-" },
        { 0.9f, 0.9f,  1, { "defclick", "b.loose" },          "-", "-", "-" },    // a press on nothing
        { 0.9f, 0.9f,  0, { "defclicked" },                   "-", "-", "-" },
    };
    int i = 0;
    for (const Row &r : aRows)
    {
        s->MoveTo(r.x, r.y);
        if (r.iButton >= 0) s->Button(r.iButton == 1);
        EXPECT_EQ(s->Frame(), r.aCalled) << "row " << i;
        EXPECT_EQ(Tag(t->GetHilightedElement()), r.pHilighted) << "row " << i;
        EXPECT_EQ(Tag(t->GetFocusedElement()), r.pFocused) << "row " << i;
        EXPECT_EQ(Tag(t->GetClickedElement()), r.pClicked) << "row " << i;
        ++i;
    }
}

TEST_F(HUDTreeInputTest, ACheckTogglesAtAReleaseOverIt)
{
    HUDElement *c = Make("c", kCheck, Vector2(0, 0), Vector2(0.5f, 0.5f));
    c->CheckSetOnCheckedAction(Action("c", "on"));
    c->CheckSetOnUncheckedAction(Action("c", "off"));
    // The lists of the press frames are not compared, as they also hold hover and focus actions;
    // what counts is that the state is unchanged until the release.
    s->MoveTo(0, 0).Button(true);
    s->Frame();
    EXPECT_FALSE(c->CheckIsChecked());                              // not at the press
    s->Button(false);
    EXPECT_EQ(s->Frame(), Tags({ "c.on" }));
    EXPECT_TRUE(c->CheckIsChecked());
    s->Button(true);
    s->Frame();
    s->Button(false);
    EXPECT_EQ(s->Frame(), Tags({ "c.off" }));
    EXPECT_FALSE(c->CheckIsChecked());
    s->Button(true);
    s->Frame();
    // Pressed on the check but released elsewhere: no toggle, and the release counts as one on
    // nothing.
    s->MoveTo(0.9f, 0.9f);
    s->Frame();
    s->Button(false);
    EXPECT_EQ(s->Frame(), Tags({ "defclicked" }));                  // released elsewhere
    EXPECT_FALSE(c->CheckIsChecked());
}

TEST_F(HUDTreeInputTest, AModalComponentConfinesTheHits)
{
    HUDElement *m = Make("m", kContainer, Vector2(-0.5f, 0), Vector2(0.8f, 0.8f));
    HUDElement *in = Make("in", kButton, Vector2(0, 0), Vector2(0.5f, 0.5f));
    ASSERT_TRUE(m->ContainerAddChild(in));
    in->ButtonSetOnClickAction(Action("in", "click"));
    HUDElement *out = Make("out", kButton, Vector2(0.5f, 0), Vector2(0.4f, 0.4f));
    out->ButtonSetOnClickAction(Action("out", "click"));
    // The modal loop limits what reacts, not what is found: out is still reported as under the
    // cursor, but it gets no hover, click or focus.
    ASSERT_TRUE(t->EnterModalLoop(m));
    s->MoveTo(0.5f, 0).Button(true);
    EXPECT_EQ(s->Frame(), Tags({ "defclick" }));                    // as a press on nothing
    EXPECT_EQ(Tag(t->GetUnderCursorElement()), "out");
    EXPECT_EQ(Tag(t->GetFocusedElement()), "-");
    s->Button(false);
    s->Frame();
    // in is centred in m, so it lies at (-0.5, 0) on the screen. Components inside the modal one
    // react as usual.
    s->MoveTo(-0.5f, 0).Button(true);                              // moved and pressed at once: no hover
    EXPECT_EQ(s->Frame(), Tags({ "in.click", "in.gain" }));
}

TEST_F(HUDTreeInputTest, FocusThatCanNoLongerBeKeptIsDropped)
{
    HUDElement *c = Make("c", kContainer, Vector2(0, 0), Vector2(1, 1));
    HUDElement *b = Make("b", kButton, Vector2(0, 0), Vector2(0.5f, 0.5f));
    ASSERT_TRUE(c->ContainerAddChild(b));
    // Each entry breaks one condition when called with true and restores it with false. The first
    // four act on the container, which shows that b's focus depends on its parents too; the last
    // acts on b itself.
    const std::function<void( bool )> aChanges[] =
    {
        [ & ]( bool x ) { c->SetVisible(!x); },
        [ & ]( bool x ) { c->SetActive(!x); },
        [ & ]( bool x ) { c->SetOpacity(x ? 0 : 255); },
        [ & ]( bool x ) { c->SetSize(x ? Vector2(0, 0) : Vector2(1, 1)); },
        [ & ]( bool x ) { b->SetFocusable(!x); },
    };
    // The cursor rests outside c, which reaches 0.5 from the centre, so no hover action mixes into
    // the lists.
    s->MoveTo(0.95f, -0.95f);
    s->Frame();
    int i = 0;
    for (const auto &f : aChanges)
    {
        ASSERT_TRUE(t->SetFocusedElement(b));
        EXPECT_EQ(s->Frame(), Tags({ "b.gain" })) << i;
        f(true);
        // The component can tell at once that it may not keep the focus, but the tree takes it
        // away, and calls the loose action, in the next frame.
        EXPECT_TRUE(b->CanKeepFocus() == false) << i;
        EXPECT_EQ(s->Frame(), Tags({ "b.loose" })) << i;
        EXPECT_EQ(t->GetFocusedElement(), nullptr) << i;
        f(false);
        EXPECT_TRUE(b->CanKeepFocus()) << i;
        ++i;
    }
    ASSERT_TRUE(t->SetFocusedElement(b));
    // The focus set just before is gone after one frame, with neither a gain nor a loose action.
    EXPECT_EQ(s->Frame(true), Tags({ }));                           // ignoring components: no focus at all
    EXPECT_EQ(t->GetFocusedElement(), nullptr);
}

TEST_F(HUDTreeInputTest, CursorShapes)
{
    Make("b", kButton, Vector2(-0.5f, 0.5f), Vector2(0.4f, 0.4f));
    Make("e", kEdit, Vector2(0.5f, 0.5f), Vector2(0.4f, 0.4f));
    Make("s", kSlider, Vector2(0.0f, -0.5f), Vector2(1.0f, 0.2f));
    struct Row { float x, y; uint8_t iShape; };
    // The slider spans -0.5 to 0.5 and its thumb sits at the left end, so x = -0.45 is on the
    // thumb and changes the shape, while x = 0.4 is on the bare track and gives the same shape as
    // empty space.
    const Row aRows[] = { { -0.5f, 0.5f, 2 }, { 0.5f, 0.5f, 7 }, { 0.4f, -0.5f, 0 }, { -0.45f, -0.5f, 2 }, { 0.9f, -0.9f, 0 } };
    for (const Row &r : aRows)
    {
        s->MoveTo(r.x, r.y);
        s->Frame();
        EXPECT_EQ(t->GetCursorShape(), r.iShape) << r.x << "," << r.y;
    }
    // The forced shape must outlast a frame, in which the tree would otherwise choose 0 for a
    // cursor over nothing.
    t->ForceCursorShape(HUDTree::kCursorShapeWaiting);
    s->Frame();
    EXPECT_EQ(t->GetCursorShape(), HUDTree::kCursorShapeWaiting);
}

// A press outside the window is not seen; a button held from inside is followed outside
TEST_F(HUDTreeInputTest, ButtonsOutsideTheWindow)
{
    HUDElement *sl = Make("s", kSlider, Vector2(0, 0), Vector2(1.0f, 0.2f));
    sl->SliderSetRange(0, 100);
    s->MoveTo(1.5f, 0).Button(true);
    // Not even the default click action is called, unlike a press on an empty place inside the
    // window.
    EXPECT_EQ(s->Frame(), Tags({ }));
    EXPECT_FALSE(t->IsCursorInside());
    // The button has to go up for a frame, so that the next press is a new one and not the same
    // button still held.
    s->Button(false);
    s->Frame();
    s->MoveTo(0.0f, 0).Button(true);
    s->Frame();
    EXPECT_TRUE(t->IsCursorInside());
    // The press is beside the thumb, which rests at the start, so the value jumps to (0.5 - 0.1) /
    // 0.8 = half of the range.
    EXPECT_EQ(sl->SliderGetValue(), 50);
    s->MoveTo(1.5f, 0);
    s->Frame();
    EXPECT_EQ(sl->SliderGetValue(), 100);                           // the drag goes on outside
    EXPECT_EQ(Tag(t->GetClickedElement()), "s");
}

// A slider 0 to 100 of type 0 whose thumb is a fifth of its width (w = 0.1): a press beside the
// thumb jumps, a press on it holds until the drag; the value is rounded, then clamped by the slider
TEST_F(HUDTreeInputTest, SliderValuesFromPressPositions)
{
    HUDElement *sl = Make("s", kSlider, Vector2(0, 0), Vector2(1.0f, 0.2f));
    sl->SliderSetRange(0, 100);
    sl->SliderSetOnChangedAction(Action("s", "changed"));
    // u and uDrag are places along the slider's width from 0 to 1. The slider spans -0.5 to 0.5 on
    // the screen, so u - 0.5 is the cursor's x.
    struct Row { int16_t iStart; float u, uDrag; int16_t iAfterPress, iAfterDrag; };
    // The value is (u - w) / (1 - 2w) x 100: 0.15 gives 0.05 / 0.8 = 6.25, rounded to 6, and 0.25
    // gives 18.75, rounded to 19. In the second row the thumb covers 0 to 0.2, so the press at
    // 0.15 is on it and the value waits; in the third it covers 0.4 to 0.6, so the same press
    // jumps.
    const Row aRows[] =
    {
        { 0,   0.5f,  0.5f,  50,  50 },
        { 0,   0.15f, 0.25f, 0,   19 },                             // on the thumb: 6.25 only once dragged, then 18.75
        { 50,  0.15f, 0.15f, 6,   6 },
        { 50,  0.98f, 0.02f, 100, 0 },                              // 110 and -10, clamped
    };
    for (const Row &r : aRows)
    {
        sl->SliderSetValue(r.iStart);
        s->MoveTo(r.u - 0.5f, 0).Button(true);
        s->Frame();
        EXPECT_EQ(sl->SliderGetValue(), r.iAfterPress) << r.u;
        s->MoveTo(r.uDrag - 0.5f, 0);
        const Tags aCalled = s->Frame();
        EXPECT_EQ(sl->SliderGetValue(), r.iAfterDrag) << r.u;
        // The changed action belongs to the frame in which the value moves: a drag that ends on
        // the same value must not call it.
        EXPECT_EQ(aCalled == Tags({ "s.changed" }), r.iAfterDrag != r.iAfterPress) << r.u;
        s->Button(false);
        s->Frame();
    }
    // Held while the slider shrinks to nothing: the value stays a value of the range
    s->MoveTo(0, 0).Button(true);
    s->Frame();
    // With no width left there is no place along the slider to compute, so the test asks just that
    // the value stays within the range.
    sl->SetSize(Vector2(0, 0.2f));
    s->MoveTo(0.3f, 0);
    s->Frame();
    EXPECT_GE(sl->SliderGetValue(), 0);
    EXPECT_LE(sl->SliderGetValue(), 100);
}

TEST_F(HUDTreeInputTest, KeysOnTheFocusedComponent)
{
    HUDElement *b = Make("b", kButton, Vector2(0, 0), Vector2(0.5f, 0.5f));
    b->SetEventHandlerOnKeyUp(Action("b", "up"));
    b->SetEventHandlerOnKeyLeft(Action("b", "left"));
    b->ButtonSetOnClickedAction(Action("b", "clicked"));
    s->MoveTo(0.9f, 0.9f);
    s->Frame();
    ASSERT_TRUE(t->SetFocusedElement(b));
    s->Frame();
    // The keys are set left first, but up is reported first: the order of the actions is the
    // tree's own and not that of the presses. Return works on a focused button like a click.
    s->Key(K::kKeyLeft, true).Key(K::kKeyUp, true).Key(K::kKeyReturn, true);
    EXPECT_EQ(s->Frame(), Tags({ "b.up", "b.left", "b.clicked" }));
    EXPECT_EQ(s->Frame(), Tags({ }));                               // held: not again
    s->Key(K::kKeyLeft, false).Key(K::kKeyUp, false).Key(K::kKeyReturn, false);
    s->Frame();

    // The wheel scrolls a focused list only while the keyboard is handled
    HUDElement *l = Make("l", kList, Vector2(0, 0), Vector2(0.5f, 0.5f));
    l->ListEnableMouseScrollWheel(true);
    // Ten rows of a quarter of the height make 2.5 heights of content, so there is room to scroll.
    l->ListSetItemsHeight(0.25f);
    for (int i = 0; i < 10; ++i) l->ListAddItem(String("x"));
    ASSERT_TRUE(t->SetFocusedElement(l));
    s->Wheel(-1.0f);
    s->Frame();
    const float f = l->ListGetVScrollTargetPos();
    EXPECT_GT(f, 0.0f);
    s->Device().DisableKeyboardHandling();
    // The list still has the focus and the same wheel step arrives, so the unchanged target comes
    // from the keyboard being off.
    s->Wheel(-1.0f);
    s->Frame();
    EXPECT_EQ(l->ListGetVScrollTargetPos(), f);
}

// Typing into an edit; each row: encoding, queue, the events or keys, the text
TEST_F(HUDTreeInputTest, EditTyping)
{
    HUDElement *e = Make("e", kEdit, Vector2(0, 0), Vector2(0.5f, 0.5f));
    struct Ev { uint8_t iKey; uint16_t iChar; bool bDown; };
    // aEvents go through the event queue, one per frame, while aHeld are keys set down on the
    // device for the whole row.
    struct Row { uint8_t iEncoding; bool bQueue; std::vector<Ev> aEvents; std::vector<uint8_t> aHeld; std::string sText; };
    // U+20AC becomes the single byte 0x80 under encoding 0 and the three bytes E2 82 AC under
    // encoding 1. A key going up, a zero character, half of a surrogate pair, a tab and a return
    // add no text, but the space key does so even with a zero character. In the fourth row the
    // cursor steps left between a and b, so backspace removes a. The rows without a queue give
    // their keys out of order to show that the text does not follow the order of pressing.
    const Row aRows[] =
    {
        { 0, true,  { { 0, 'a', true }, { 0, 'a', false }, { 1, 'b', true } }, { }, "ab" },
        { 0, true,  { { 0, 'a', true } }, { K::kKeyLShift }, "A" },
        { 0, true,  { { 71, '5', true }, { 98, 0x20AC, true }, { 107, 0xE8, true }, { 85, '@', true }, { 114, '%', true } }, { }, "5\x80\xE8@%" },
        { 0, true,  { { 0, 'a', true }, { 1, 'b', true }, { K::kKeyLeft, 0, true }, { K::kKeyBackspace, 0, true }, { K::kKeyF1, 0, true } }, { }, "b" },
        { 1, true,  { { K::kKeyOther, 0xE9, true }, { K::kKeyOther, 0, true }, { K::kKeyOther, 0xD800, true }, { K::kKeyOther, 0xDC00, true } }, { }, "\xC3\xA9" },
        { 1, true,  { { K::kKeyOther, 0x20AC, true }, { K::kKeySpace, 0, true }, { K::kKeyTab, '\t', true }, { K::kKeyReturn, '\r', true }, { 0, 'q', false } }, { }, "\xE2\x82\xAC " },
        { 1, true,  { { 0, 'a', true }, { K::kKeyHome, 0, true }, { 1, 'b', true }, { K::kKeyEnd, 0, true }, { 2, 'c', true } }, { }, "bac" },
        { 1, false, { }, { 1, 0, K::kKeyLShift }, "AB" },           // no queue: fixed order, the key table
        { 0, false, { }, { 98, 65, 36, 66 }, "09 \x80" },
    };
    int i = 0;
    for (const Row &r : aRows)
    {
        // Text, encoding and focus are set anew, so that no row builds on the text of the one
        // before.
        e->EditSetText(String(""));
        e->EditSetTextEncoding(r.iEncoding);
        ASSERT_TRUE(t->SetFocusedElement(e));
        s->Queue(r.bQueue);
        for (uint8_t k : r.aHeld) s->Key(k, true);
        // A key changes at most once per frame in the queue: one frame per event
        if (r.aEvents.empty()) s->Frame();
        for (const Ev &v : r.aEvents) { s->Event(v.iKey, v.iChar, v.bDown); s->Frame(); }
        EXPECT_EQ(std::string(e->EditGetText().GetBuffer()), r.sText) << "row " << i;
        for (uint8_t k : r.aHeld) s->Key(k, false);
        // Every key pressed in the row is released through a frame of its own, or it would still
        // be down when a later row presses it again.
        for (const Ev &v : r.aEvents) if (v.bDown) { s->Event(v.iKey, v.iChar, false); s->Frame(); }
        s->Frame();
        ++i;
    }
}

TEST_F(HUDTreeInputTest, ClickedPointReadsInActions)
{
    HUDElement *b = Make("b", kButton, Vector2(0, 0), Vector2(0.5f, 0.5f));
    HUDAction *a = Action("b", "click");
    b->ButtonSetOnClickAction(a);
    typedef HUDAction A;
    // The action moves b to the clicked point, which makes the two runtime values readable from
    // outside as b's position.
    VelmoTest::HUDActionCode(a).Cmd(A::kCommandTypeSetPosition).P(b).R(A::kRuntimeValueLastClickedScreenPointX)
                               .R(A::kRuntimeValueLastClickedScreenPointY).End();
    s->MoveTo(0.125f, -0.25f).Button(true);
    s->Frame();
    EXPECT_EQ(t->GetPressPosition(0), Vector2(0.125f, -0.25f));
    // The press merely starts the action; its commands are carried out when the tree runs a frame.
    t->RunOneFrame(0.1f);
    // The point is read in thousandths, 125 and -250, and a position command takes percent, where
    // p becomes p x 0.02 - 1. The result is (1.5, -6), well off the screen, which does not matter
    // here.
    EXPECT_EQ(b->GetPosition(), Vector2(125.0f * 0.02f - 1.0f, -250.0f * 0.02f - 1.0f));   // percent of the viewport
}

// Finger scrolling: a still press and release selects (a tap); a drag releases with inertia
TEST_F(HUDTreeInputTest, FingerTapAndDrag)
{
    HUDElement *l = Make("l", kList, Vector2(0, 0), Vector2(1.0f, 1.0f));
    l->ListEnableFingerScrolling(true);
    l->ListSetItemsHeight(0.25f);
    l->ListSetVScrollBarWidth(0.1f);
    l->ListSetOnSelectionChangedAction(Action("l", "sel"));
    for (int i = 0; i < 10; ++i) l->ListAddItem(String("x"));
    // Tap on item 0 (top quarter)
    s->MoveTo(-0.2f, 0.4f).Button(true);
    s->Frame();
    EXPECT_EQ(t->GetUnderCursorSubElement(), HUDTree::kSubElementListItems);
    EXPECT_EQ(t->GetUnderCursorSubElementParam(), 0);
    // One more frame with the finger held still, so the release that follows ends a tap and not a
    // drag.
    s->Frame();
    s->Button(false);
    EXPECT_EQ(s->Frame(), Tags({ "l.sel" }));
    EXPECT_TRUE(l->ListIsItemSelected(0));
    // Drag upwards: the list scrolls and keeps the finger's velocity; nothing is selected
    s->MoveTo(-0.2f, -0.4f).Button(true);
    s->Frame();
    // The finger moves up by 0.1 in each frame, which gives a steady speed for the list to take
    // over.
    for (float y : { -0.3f, -0.2f, -0.1f })
    {
        s->MoveTo(-0.2f, y);
        s->Frame();
    }
    EXPECT_GT(l->ListGetVScrollPos(), 0.0f);
    // The release comes with one more step of the movement, so the speed is not yet down to zero
    // when the finger leaves.
    s->MoveTo(-0.2f, 0.0f).Button(false);                          // released while moving
    EXPECT_EQ(s->Frame(), Tags({ }));
    EXPECT_GT(l->ListGetVScrollVelocity(), 0.0f);
    // The one selected item is left from the tap; the drag added none and called no selection
    // action.
    EXPECT_EQ(l->ListGetSelectedItemCount(), 1u);
}

// The mouse pick ray from the user's camera: starts at the near distance, length 100, normalised
// direction, the cursor turned with the viewport; without a camera the last ray stays
TEST_F(HUDTreeInputTest, PickRays)
{
    Object *c = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0x80000030u);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetCameraAttributes(), nullptr);
    // No rendering runs in this test, so the camera's matrices are computed by hand before a ray
    // can be derived from them.
    c->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
    u->SetMainCamera(c);
    const float fNear = c->GetCameraAttributes()->GetClipMin();
    const Vector3 vEye = c->GetTransform().GetTranslation(Transform::kGlobalSpace);
    s->MoveTo(0.0f, 0.0f);
    s->Frame();
    Ray3 r = t->GetMousePickRay();
    EXPECT_NEAR(r.GetLength(), 100.0f, 0.01f);
    // Through the middle of the view the near plane is exactly the near distance from the eye;
    // towards the sides the start would be farther away.
    EXPECT_NEAR((r.GetOrigin() - vEye).Length(), fNear, 0.001f);
    EXPECT_NEAR(r.GetDirection().x, 0.0f, 1e-5f);
    EXPECT_NEAR(r.GetDirection().y, 0.0f, 1e-5f);
    s->MoveTo(0.5f, 0.0f);
    s->Frame();
    const Vector3 vRight = t->GetMousePickRay().GetDirection();
    EXPECT_GT(vRight.x, 0.0f);
    s->MoveTo(0.5f, 0.01f);                                         // placed unturned, read turned
    s->Device().SetViewportRotation(180);
    s->Frame();
    // Half a turn makes x = 0.5 read as -0.5, so the direction's x changes sign. The tolerance is
    // wider than above because y is now 0.01 and not 0, which slightly alters the normalised
    // direction.
    EXPECT_NEAR(t->GetMousePickRay().GetDirection().x, -vRight.x, 1e-3f);   // turned half round
    s->Device().SetViewportRotation(0);
    u->SetMainCamera(nullptr);
    // The copy is taken before the cursor moves, so a ray worked out from the new position would
    // differ from it.
    r = t->GetMousePickRay();
    s->MoveTo(-0.5f, 0.5f);
    s->Frame();
    EXPECT_EQ(t->GetMousePickRay().GetOrigin(), r.GetOrigin());
    EXPECT_EQ(t->GetMousePickRay().GetEndPoint(), r.GetEndPoint());
    // The user gave up the camera above, so the test's reference goes last.
    c->Release();
}
