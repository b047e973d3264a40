/*
 * Tests the input device's mouse, host event, touch, joypad and reset behaviour against scripted
 * sources instead of real hardware. A test changes the fake source or calls one of the device's
 * External setters, runs Update as one frame, and then reads the result through the device's
 * queries. The window is static state shared by every device, so it has to be set before the
 * readers are enabled and cleared again before the next test. Polled input comes from the source,
 * while host mouse events wait in a bounded queue that Update works through, at most one button
 * change per frame.
 */
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "support/FakeInputSource.h"
#include "support/FakeJoypadSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

TEST(INPDevice, IsReadyAtConstructionAndSwitchesItsReaders)
{
    // No window is set here, so the mouse and keyboard switches turn on while nothing is attached
    // to read from. That is why the keyboard counts as handled but its event queue does not.
    INPDevice d;
    EXPECT_TRUE(d.IsInitialized());
    EXPECT_TRUE(d.HasFocus());
    EXPECT_TRUE(d.Init());
    EXPECT_TRUE(d.EnableMouseHandling());
    EXPECT_TRUE(d.EnableKeyboardHandling());
    EXPECT_FALSE(d.EnableJoypadHandling());         // no window: no joypad scan
    EXPECT_TRUE(d.IsMouseHandled());
    EXPECT_TRUE(d.IsKeyboardHandled());
    EXPECT_FALSE(d.IsKeyboardEventQueueHandled());  // no window: no keyboard reader
    EXPECT_FALSE(d.IsJoypadHandled());
    d.Update();
    EXPECT_TRUE(d.Shutdown());
    EXPECT_FALSE(d.IsMouseHandled());
    EXPECT_FALSE(d.IsKeyboardHandled());
    EXPECT_FALSE(d.IsJoypadHandled());
    EXPECT_TRUE(d.IsInitialized());                 // stays set

    d.SetFocus(false);
    EXPECT_FALSE(d.HasFocus());
    d.SetViewportRotation(-90);
    EXPECT_EQ(d.GetViewportRotation(), -90);
    d.EnableHomeButtonCallback(true);
    EXPECT_TRUE(d.IsHomeButtonCallbackEnabled());
    // The limit is clamped to the eight joypads of the tables: 12 is stored as 8, while 2 is kept
    // as it is.
    d.SetMaxAllowedJoypads(12);
    EXPECT_EQ(d.GetMaxAllowedJoypads(), 8);
    d.SetMaxAllowedJoypads(2);
    EXPECT_EQ(d.GetMaxAllowedJoypads(), 2);

    int iWindow = 0;
    INPDevice::SetWindow(&iWindow);
    INPDevice e;
    EXPECT_EQ(INPDevice::GetWindow(), &iWindow);    // one window for every device of the process
    // The static pointer must not outlive the local it points to, and later tests without a
    // fixture expect to start with no window.
    INPDevice::SetWindow(nullptr);
}

namespace {

// Global because the warning callback is a plain function without a context argument. A test has
// to clear it before it starts recording.
std::vector<std::string> aWarnings;
void OnWarning( int iCategory, const char *pText ) { aWarnings.push_back(std::to_string(iCategory) + ":" + pText); }

// A device whose force-feedback table a test can fill (the joypad scan does so)
class INPDeviceAccess : public INPDevice
{
public:
    void        SetForceFeedbackSupported( uint8_t j )  { aForceFeedbackSupported[j] = true; }
    float       GetForceFeedbackMagnitude( uint8_t j )  { return aForceFeedbackMagnitude[j]; }
    bool        IsForceFeedbackChanged   ( uint8_t j )  { return aForceFeedbackChanged[j]; }
    // Stands in for the moment the magnitude is sent, so that a test can see whether a later call
    // marks it again.
    void        ClearForceFeedbackChanged( uint8_t j )  { aForceFeedbackChanged[j] = false; }
};

// A device reading the fake source's window, both readers on
class INPDeviceSourceTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so both sources exist before the
    // device and outlive it. Keep the device last.
    FakeInputSource s;
    FakeJoypadSource oJoypads;
    int iWindow = 0;
    INPDeviceAccess d;

    void SetUp( ) override
    {
        // The client area covers screen pixels 100 to 300 across and 50 to 150 down. The expected
        // positions and warps in the tests below are worked out from these numbers.
        s.iClientX = 100; s.iClientY = 50; s.iClientWidth = 200; s.iClientHeight = 100;
        // The window has to come before the two Enable calls: without one, no keyboard reader is
        // created and the event queue stays off.
        INPDevice::SetWindow(&iWindow);
        d.EnableMouseHandling();
        d.EnableKeyboardHandling();
    }
    void TearDown( ) override { INPDevice::SetWindow(nullptr); }

    // Takes screen pixels, not client pixels, and runs a whole frame, so queued host events are
    // applied as well. When the cursor cannot be read, the result is the position from an earlier
    // frame.
    Vector2 CursorAt( int32_t x, int32_t y )
    {
        s.iCursorX = x;
        s.iCursorY = y;
        d.Update();
        return d.GetMousePos();
    }
};

} // namespace

TEST_F(INPDeviceSourceTest, ReadersShareTheSourceUntilBothAreReleased)
{
    EXPECT_EQ(s.pAttached, &iWindow);
    // Two readers, one attach: the second Enable call joins the source that the first one
    // attached.
    EXPECT_EQ(s.iAttachCount, 1u);
    EXPECT_TRUE(d.IsKeyboardEventQueueHandled());
    d.DisableKeyboardHandling();
    EXPECT_FALSE(d.IsKeyboardHandled());
    EXPECT_FALSE(d.IsKeyboardEventQueueHandled());
    EXPECT_EQ(s.iDetachCount, 0u);                      // the mouse still reads it
    d.EnableKeyboardHandling();
    // The mouse kept the source attached, so turning the keyboard back on does not attach a second
    // time.
    EXPECT_EQ(s.iAttachCount, 1u);
    EXPECT_TRUE(d.Shutdown());
    EXPECT_EQ(s.iDetachCount, 1u);
    EXPECT_EQ(s.pAttached, nullptr);

    // A window the source cannot read: both switches on, no queue, a warning each
    aWarnings.clear();
    Log::SetWarningCallback(OnWarning);
    // Set after Shutdown, when nothing is attached any more, so that both Enable calls have to try
    // a new attach and meet the refusal.
    s.bRefuseAttach = true;
    EXPECT_TRUE(d.EnableKeyboardHandling());
    EXPECT_TRUE(d.EnableMouseHandling());
    // Recording stops here, so the list holds just the warnings of the two calls above, in call
    // order, each prefixed with its category 0.
    Log::SetWarningCallback(nullptr);
    EXPECT_TRUE(d.IsKeyboardHandled());
    EXPECT_FALSE(d.IsKeyboardEventQueueHandled());
    EXPECT_TRUE(d.IsMouseHandled());
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "0:Unable to handle keyboard", "0:Unable to handle mouse" }));

    // A new window: the readers follow it
    d.Shutdown();
    s.bRefuseAttach = false;
    d.EnableMouseHandling();
    int iOther = 0;
    INPDevice::SetWindow(&iOther);
    // Mouse handling is already on, yet the call is not a no-op: it notices that the window has
    // changed and attaches to the new one.
    d.EnableMouseHandling();
    EXPECT_EQ(s.pAttached, &iOther);
}

TEST_F(INPDeviceSourceTest, CursorIsNormalisedOverTheClientAreaWithItsEdgesInside)
{
    // x is 2 * (cursor - left) / width - 1, and y is 1 - 2 * (cursor - top) / height, so y points
    // up. For (150, 125) that gives 2 * 50 / 200 - 1 = -0.5 and 1 - 2 * 75 / 100 = -0.5. One pixel
    // past the right edge gives 2 * 201 / 200 - 1 = 1.01, which is outside.
    struct Case { int32_t x, y; float fX, fY; bool bInside; };
    const Case aCases[] = {
        { 100,  50, -1.0f,  1.0f, true  },              // top-left corner
        { 300, 150,  1.0f, -1.0f, true  },              // right and bottom edges
        { 200, 100,  0.0f,  0.0f, true  },
        { 150, 125, -0.5f, -0.5f, true  },
        { 301, 100,  1.01f, 0.0f, false },
        { 200,  49,  0.0f,  1.02f, false },
    };
    for (const Case &c : aCases)
    {
        const Vector2 v = CursorAt(c.x, c.y);
        EXPECT_FLOAT_EQ(v.x, c.fX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v.y, c.fY) << c.x << "," << c.y;
        EXPECT_EQ(d.IsMousePosInsideWindow(), c.bInside) << c.x << "," << c.y;
    }

    // A client area of no size: its quotient is 0
    s.iClientWidth = 0;
    s.iClientHeight = 0;
    const Vector2 z = CursorAt(100, 50);
    // With both quotients 0 the formula leaves -1 and 1, the top-left corner, and since edges
    // belong to the area the cursor counts as inside.
    EXPECT_EQ(z, Vector2(-1.0f, 1.0f));
    EXPECT_TRUE(d.IsMousePosInsideWindow());

    // Neither query may fail: the position stays, the cursor counts as outside
    s.iClientWidth = 200; s.iClientHeight = 100;
    // Sets a known position first. A successful read at (300, 150) would give (1, -1), so seeing
    // (-0.5, -0.5) again proves that the old value was kept.
    CursorAt(150, 125);
    s.bCursorKnown = false;
    EXPECT_EQ(CursorAt(300, 150), Vector2(-0.5f, -0.5f));
    EXPECT_FALSE(d.IsMousePosInsideWindow());
    s.bCursorKnown = true;
    s.bClientKnown = false;
    EXPECT_EQ(CursorAt(300, 150), Vector2(-0.5f, -0.5f));
    EXPECT_FALSE(d.IsMousePosInsideWindow());

    // Without mouse handling the cursor is not read
    s.bClientKnown = true;
    d.DisableMouseHandling();
    EXPECT_EQ(CursorAt(300, 150), Vector2(-0.5f, -0.5f));
}

// Host positions know nine rotation values; the polled cursor and SetMousePos only -90, 90 and 180.
TEST_F(INPDeviceSourceTest, RotationRulesOfHostAndPolledPositions)
{
    struct Case { int16_t iDegrees; Vector2 vHost; Vector2 vPolled; };
    // The quarter turns of p = (x, y): q is (-y, x) for 90 degrees, h is (-x, -y) for 180, and r
    // is (y, -x) for 270. For the host, 450 and -270 count as 90, but the polled cursor leaves
    // them unrotated. 45 is no quarter turn and changes nothing on either path.
    const Vector2 p(0.5f, 0.25f), q(-0.25f, 0.5f), h(-0.5f, -0.25f), r(0.25f, -0.5f);
    const Case aCases[] = {
        { 0, p, p }, { 90, q, q }, { 450, q, p }, { -270, q, p }, { 180, h, h }, { 540, h, p },
        { -180, h, p }, { 270, r, p }, { -450, r, p }, { -90, r, r }, { 45, p, p },
    };
    // A height of 80 puts y = 0.25 on a whole pixel: 1 - 2 * 30 / 80 = 0.25. With a height of 100
    // it would fall on pixel 37.5, and the exact comparison could not hold.
    s.iClientHeight = 80;
    for (const Case &c : aCases)
    {
        d.SetViewportRotation(c.iDegrees);
        // (0.5, 0.25) is the client pixel (150, 30) of a 200 x 80 area at (100, 50)
        EXPECT_EQ(CursorAt(250, 80), c.vPolled) << c.iDegrees;

        // Mouse handling is still on and the cursor still rests on its pixel, but the queued host
        // position is the one that stands after the frame. The 450 row shows it, as the two paths
        // differ there.
        d.ExternalSetMousePos(p);
        d.Update();
        EXPECT_EQ(d.GetMousePos(), c.vHost) << c.iDegrees;
        d.ExternalSetTouchState(3, 1, 2, p);
        EXPECT_EQ(d.GetTouchAt(3).vPosition, c.vHost) << c.iDegrees;
        // Only x and y are turned with the viewport; z passes through, which the 7 makes visible.
        d.ExternalSetJoypadAxis(1, 2, Vector3(p.x, p.y, 7.0f));
        d.EnableJoypadHandling();
        EXPECT_EQ(d.GetJoypadAxis(1, 2), Vector3(c.vHost.x, c.vHost.y, 7.0f)) << c.iDegrees;
    }
    d.SetViewportRotation(0);
    // The two status arguments land crosswise: the second argument is read back as iStatus2 and
    // the third as iStatus1.
    d.ExternalSetTouchState(5, 0x11, 0x22, p);
    EXPECT_EQ(d.GetTouchAt(5).iStatus2, 0x11);
    EXPECT_EQ(d.GetTouchAt(5).iStatus1, 0x22);
}

TEST_F(INPDeviceSourceTest, HostMouseEventsApplyOneButtonChangePerFrame)
{
    d.DisableMouseHandling();                           // the host owns the mouse
    d.ExternalSetMousePos(Vector2(0.1f, 0.2f));
    d.ExternalSetMouseButtonState(0, true);
    d.ExternalSetMouseButtonState(0, false);
    // y = 1.5 lies beyond the edge, so the inside flag drops at once, although the position itself
    // is not reported until the third frame.
    d.ExternalSetMousePos(Vector2(0.3f, 1.5f));
    EXPECT_FALSE(d.IsMousePosInsideWindow());           // decided when queued

    // The first frame applies the position and the press, then stops at the release, because that
    // would be a second button change. The later position waits behind it, so order is kept and a
    // quick click is seen as down for one frame.
    d.Update();
    EXPECT_EQ(d.GetMousePos(), Vector2(0.1f, 0.2f));
    EXPECT_TRUE(d.IsMouseButtonDown(0));
    d.Update();
    EXPECT_EQ(d.GetMousePos(), Vector2(0.1f, 0.2f));
    EXPECT_FALSE(d.IsMouseButtonDown(0));
    d.Update();
    EXPECT_EQ(d.GetMousePos(), Vector2(0.3f, 1.5f));
    // The host can set the flag directly, and it then disagrees with the stored position, whose y
    // is still 1.5.
    d.ExternalSetMouseInsideWindow(true);
    EXPECT_TRUE(d.IsMousePosInsideWindow());

    // A button without a bit still takes the frame's one change
    d.ExternalSetMouseButtonState(7, true);
    d.ExternalSetMouseButtonState(9, true);             // no bit: still one change
    d.ExternalSetMouseButtonState(2, true);
    d.Update();
    d.Update();
    EXPECT_TRUE(d.IsMouseButtonDown(7));
    EXPECT_FALSE(d.IsMouseButtonDown(2));
    d.Update();
    EXPECT_TRUE(d.IsMouseButtonDown(2));

    // A full queue takes nothing more, not even the inside flag of a position
    for (uint32_t i = 0; i < INPDevice::kQueueSize; ++i) d.ExternalSetMouseWheelDelta(0.0f, 1.0f);
    d.ExternalSetMousePos(Vector2(5.0f, 5.0f));
    // Still true from the explicit call above; had (5, 5) been accepted, the flag would now be
    // false.
    EXPECT_TRUE(d.IsMousePosInsideWindow());
    d.ExternalSetMouseButtonState(4, true);
    d.Update();
    d.Update();
    EXPECT_FALSE(d.IsMouseButtonDown(4));
}

TEST_F(INPDeviceSourceTest, WheelFlagsLastOneFrameAndNeedTheMouseReader)
{
    // The source's turns of a frame are summed
    s.Wheel(1.0f);
    s.Wheel(-3.0f);
    d.Update();
    EXPECT_FALSE(d.IsMouseWheelUp());
    EXPECT_TRUE(d.IsMouseWheelDown());
    d.Update();
    EXPECT_FALSE(d.IsMouseWheelDown());

    // Turns while the window is in the background do not count
    s.FocusLost();
    s.Wheel(2.0f);
    s.FocusGained();
    d.Update();
    EXPECT_FALSE(d.IsMouseWheelUp());

    // A host wheel event whose second value is 0 clears both flags for its frame
    s.Wheel(2.0f);
    // The source alone would set the up flag with its 2, so the host event overrides what was
    // polled in the same frame. Its first value, 5, raises neither flag; only the second one
    // counts.
    d.ExternalSetMouseWheelDelta(5.0f, 0.0f);
    d.Update();
    EXPECT_FALSE(d.IsMouseWheelUp());
    EXPECT_FALSE(d.IsMouseWheelDown());
    d.ExternalSetMouseWheelDelta(0.0f, 0.5f);
    d.Update();
    EXPECT_TRUE(d.IsMouseWheelUp());

    // No window, no mouse reader: the wheel is not available, whatever the host says
    INPDevice::SetWindow(nullptr);
    INPDevice e;
    e.EnableMouseHandling();
    e.ExternalSetMouseWheelDelta(0.0f, 1.0f);
    e.Update();
    EXPECT_FALSE(e.IsMouseWheelUp());
}

TEST_F(INPDeviceSourceTest, ButtonsFollowTheSourceOnlyWithTheFocus)
{
    // Bits 0 to 4, one for each of the five buttons the source reports.
    s.iButtons = 0x1F;
    d.SetMouseButtonDown(6, true);
    d.Update();
    for (uint8_t b = 0; b < 5; ++b) EXPECT_TRUE(d.IsMouseButtonDown(b)) << int(b);
    EXPECT_TRUE(d.IsMouseButtonDown(6));                // beyond the source's five: kept
    s.iButtons = 0x02;
    d.Update();
    EXPECT_FALSE(d.IsMouseButtonDown(0));
    EXPECT_TRUE(d.IsMouseButtonDown(1));

    s.FocusLost();
    d.Update();
    EXPECT_FALSE(d.HasFocus());
    // Losing the focus clears all eight buttons, including button 6, which polling alone leaves
    // untouched.
    for (uint8_t b = 0; b < 8; ++b) EXPECT_FALSE(d.IsMouseButtonDown(b)) << int(b);
    s.FocusGained();
    d.Update();
    EXPECT_TRUE(d.HasFocus());
    // The source still reports 0x02, so button 1 is down again on the first frame with the focus
    // back.
    EXPECT_TRUE(d.IsMouseButtonDown(1));

    // The host's flag is only recorded
    d.SetFocus(false);
    EXPECT_FALSE(d.HasFocus());
    d.Update();
    EXPECT_TRUE(d.IsMouseButtonDown(1));
}

TEST_F(INPDeviceSourceTest, VirtualMouseReplacesTheRealOne)
{
    s.iButtons = 0x01;
    CursorAt(500, 500);
    EXPECT_FALSE(d.IsMousePosInsideWindow());
    EXPECT_TRUE(d.EnableVirtualMouseHandling());
    EXPECT_TRUE(d.IsVirtualMouseHandled());
    d.SetVirtualMousePos(Vector2(3.0f, -4.0f));
    d.SetVirtualMouseButtonState(2, true);
    EXPECT_EQ(d.GetMousePos(), Vector2(3.0f, -4.0f));
    // The virtual position counts as inside even far beyond the -1 to 1 range.
    EXPECT_TRUE(d.IsMousePosInsideWindow());
    EXPECT_FALSE(d.IsMouseButtonDown(0));
    EXPECT_TRUE(d.IsMouseButtonDown(2));
    d.SetVirtualMouseButtonState(2, false);
    EXPECT_FALSE(d.IsMouseButtonDown(2));
    d.DisableVirtualMouseHandling();
    // The real button and inside flag were kept apart from the virtual ones, so they show again as
    // soon as the virtual mouse is off.
    EXPECT_TRUE(d.IsMouseButtonDown(0));
    EXPECT_FALSE(d.IsMousePosInsideWindow());
}

TEST_F(INPDeviceSourceTest, SetMousePosWarpsToTheClientPixelAndReadsBackUnchanged)
{
    d.SetMousePos(Vector2(0.5f, -0.5f));
    ASSERT_EQ(s.aWarps.size(), 1u);
    // The inverse of the cursor formula, in client pixels: (0.5 + 1) / 2 * 200 = 150 and (1 + 0.5)
    // / 2 * 100 = 75. The window's own offset is not added.
    EXPECT_EQ(s.aWarps[0], std::make_pair(150, 75));
    EXPECT_EQ(d.GetMousePos(), Vector2(0.5f, -0.5f));
    d.Update();
    EXPECT_EQ(d.GetMousePos(), Vector2(0.5f, -0.5f));

    d.SetViewportRotation(90);
    d.SetMousePos(Vector2(0.5f, 0.0f));                 // stored rotated: (0, 0.5)
    // From the rotated (0, 0.5): (0 + 1) / 2 * 200 = 100 and (1 - 0.5) / 2 * 100 = 25.
    EXPECT_EQ(s.aWarps.back(), std::make_pair(100, 25));
    d.SetViewportRotation(0);

    // Values from scripts that no pixel can hold stay inside the pixel range
    d.SetMousePos(Vector2(3e30f, -3e30f));
    EXPECT_EQ(s.aWarps.back(), std::make_pair(1000000000, 1000000000));

    // Not without the focus or mouse handling
    const size_t n = s.aWarps.size();
    s.FocusLost();
    // The device learns of the focus change in Update; without this frame it would still warp.
    d.Update();
    d.SetMousePos(Vector2(0.0f, 0.0f));
    s.FocusGained();
    d.Update();
    d.DisableMouseHandling();
    d.SetMousePos(Vector2(0.0f, 0.0f));
    EXPECT_EQ(s.aWarps.size(), n);
}

// Index bounds: the neutral value, nothing changed
TEST_F(INPDeviceSourceTest, IndexesBeyondTheTablesChangeNothing)
{
    // With joypad handling off the queries return neutral values anyway, and the checks below
    // would prove nothing about the bounds.
    d.EnableJoypadHandling();
    d.SetMouseButtonDown(8, true);
    d.SetVirtualMouseButtonState(8, true);
    EXPECT_FALSE(d.IsMouseButtonDown(8));
    EXPECT_FALSE(d.IsMouseButtonDown(255));
    for (uint8_t b = 0; b < 8; ++b) EXPECT_FALSE(d.IsMouseButtonDown(b));
    // The virtual buttons are kept separately, so they need their own check that index 8 did not
    // wrap round to a valid button.
    d.EnableVirtualMouseHandling();
    for (uint8_t b = 0; b < 8; ++b) EXPECT_FALSE(d.IsMouseButtonDown(b));
    d.DisableVirtualMouseHandling();

    d.ExternalSetTouchState(16, 1, 2, Vector2(0.5f, 0.5f));
    for (uint8_t i = 0; i < INPDevice::kTouchCount; ++i) EXPECT_EQ(d.GetTouchAt(i).vPosition, Vector2(0.0f, 0.0f));
    const INPDevice::Touch t = d.GetTouchAt(16);
    EXPECT_EQ(t.iStatus1, 0);
    EXPECT_EQ(t.iStatus2, 0);
    EXPECT_EQ(t.vPosition, Vector2(0.0f, 0.0f));

    // 31 is the last valid button and 32 the first one outside, so the pair pins the bound
    // exactly.
    d.ExternalSetJoypadButtonPressure(0, 31, 0.5f);
    d.ExternalSetJoypadButtonPressure(0, 32, 1.0f);
    EXPECT_FLOAT_EQ(d.GetJoypadButtonPressure(0, 31), 0.5f);
    EXPECT_TRUE(d.IsJoypadButtonDown(0, 31));
    EXPECT_EQ(d.GetJoypadButtonPressure(0, 32), 0.0f);
    EXPECT_FALSE(d.IsJoypadButtonDown(0, 32));
    EXPECT_EQ(d.GetJoypadButtonPressure(0, 0), 0.0f);   // 32 did not spill into the next field

    d.ExternalSetJoypadType(8, 1);
    d.ExternalSetJoypadStickAxis(8, 0, Vector2(1.0f, 1.0f));
    d.ExternalSetJoypadStickAxis(0, 4, Vector2(1.0f, 1.0f));
    d.ExternalSetJoypadAxis(8, 0, Vector3(1.0f, 1.0f, 1.0f));
    d.ExternalSetJoypadButtonPressure(8, 0, 1.0f);
    EXPECT_EQ(d.GetJoypadType(8), 0);
    EXPECT_EQ(d.GetJoypadStickAxis(0, 4), Vector2(0.0f, 0.0f));
    EXPECT_EQ(d.GetJoypadStickAxis(8, 0), Vector2(0.0f, 0.0f));
    // Neutral is not all zeros: an axis gives (0, 0, 1) and an IR point (0, 0, -1), the same
    // values a joypad has after reset.
    EXPECT_EQ(d.GetJoypadAxis(8, 0), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(d.GetJoypadAxis(0, 4), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(d.GetJoypadIRPoint(0, 1, 0), Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(d.GetJoypadIRPoint(0, 0, 4), Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(d.GetJoypadIRPointerPos(0, 1), Vector2(0.0f, 0.0f));
    EXPECT_FALSE(d.SetForceFeedbackMagnitude(8, 1.0f));
    for (uint8_t j = 0; j < INPDevice::kJoypadCount; ++j) EXPECT_EQ(d.GetJoypadType(j), 0) << int(j);
}

TEST_F(INPDeviceSourceTest, JoypadQueriesGiveNeutralValuesUntilHandled)
{
    // The setters store their values even while handling is off. Only the queries hide them, and
    // enabling the joypads later does not wipe them.
    d.ExternalSetJoypadType(2, INPDevice::Joypad::kTypeXbox360);
    d.ExternalSetJoypadStickAxis(2, 3, Vector2(0.25f, -1.0f));
    d.ExternalSetJoypadButtonPressure(2, 5, 1.0f);
    EXPECT_EQ(d.GetJoypadType(2), 0);                   // joypad handling off
    EXPECT_EQ(d.GetJoypadStickAxis(2, 3), Vector2(0.0f, 0.0f));
    EXPECT_FALSE(d.IsJoypadButtonDown(2, 5));

    d.EnableJoypadHandling();
    EXPECT_EQ(d.GetJoypadType(2), 6);
    EXPECT_EQ(d.GetJoypadStickAxis(2, 3), Vector2(0.25f, -1.0f));
    EXPECT_TRUE(d.IsJoypadButtonDown(2, 5));
    EXPECT_FLOAT_EQ(d.GetJoypadBatteryLevel(2), 1.0f);  // full after reset
    EXPECT_EQ(d.GetJoypadBatteryLevel(1), 0.0f);        // type none
    EXPECT_FALSE(d.IsJoypadExtensionAttached(2));
    // The values after reset
    EXPECT_EQ(d.GetJoypadAxis(1, 0), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(d.GetJoypadIRPoint(1, 0, 3), Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(d.GetJoypadIRPointerPos(1, 0), Vector2(0.0f, 0.0f));
    d.ExternalSetJoypadButtonPressure(2, 6, 1e-6f);
    EXPECT_FALSE(d.IsJoypadButtonDown(2, 6));           // pressure above 1e-6 only
}

TEST_F(INPDeviceSourceTest, ForceFeedbackMagnitudeIsMarkedOnlyWhenItChanges)
{
    EXPECT_FALSE(d.SetForceFeedbackMagnitude(3, 0.5f));  // not supported
    EXPECT_FALSE(d.IsForceFeedbackChanged(3));
    d.SetForceFeedbackSupported(3);
    EXPECT_TRUE(d.SetForceFeedbackMagnitude(3, 0.5f));
    EXPECT_TRUE(d.IsForceFeedbackChanged(3));
    EXPECT_FLOAT_EQ(d.GetForceFeedbackMagnitude(3), 0.5f);
    d.ClearForceFeedbackChanged(3);                     // sent
    // The result says whether the joypad supports force feedback, not whether anything changed:
    // repeating 0.5 succeeds but leaves the mark off, so nothing is sent twice.
    EXPECT_TRUE(d.SetForceFeedbackMagnitude(3, 0.5f));
    EXPECT_FALSE(d.IsForceFeedbackChanged(3));
}

TEST_F(INPDeviceSourceTest, ResetClearsButtonsKeysAndTheKeyQueue)
{
    s.iButtons = 0x01;
    d.Update();
    d.SetKeyState(INPDevice::kKeyEscape, true);
    const INPDevice::KeyboardEvent e = { 'x', INPDevice::kKeyOther, 0x80 };
    EXPECT_TRUE(d.PushKeyboardEvent(&e));
    EXPECT_TRUE(d.IsKeyDown(INPDevice::kKeyEscape));
    // Reset returns false although it does its work, so the result cannot be used as a sign of
    // failure.
    EXPECT_FALSE(d.Reset());
    // Checked before another Update, since the source still holds button 0 and the next poll would
    // report it again.
    EXPECT_FALSE(d.IsMouseButtonDown(0));
    EXPECT_FALSE(d.IsKeyDown(INPDevice::kKeyEscape));
    EXPECT_EQ(d.PeekNextKeyboardEvent(), nullptr);
}

TEST(INPDevice, ReportsNoHostEventsAndNeverCallsTheHomeButton)
{
    // Static so that the lambda can count without capturing; only a captureless lambda converts to
    // a plain function pointer.
    static int iCalls = 0;
    INPDevice d;
    d.SetHomeButtonCallback([]( void * ) { ++iCalls; }, nullptr);
    d.EnableHomeButtonCallback(true);
    d.Update();
    EXPECT_EQ(iCalls, 0);
    EXPECT_FALSE(d.DidReceiveQuitEvent());
    EXPECT_FALSE(d.DidReceiveDrawEvent());
    EXPECT_FALSE(d.DidReceiveMovieStopEvent());
    EXPECT_FALSE(d.DidReceiveMoviePlayEvent());
    EXPECT_FALSE(d.EnableMultiTouchHandling());
    EXPECT_FALSE(d.IsMultiTouchHandled());
    EXPECT_FALSE(d.IsMouseWheelUp());
    EXPECT_FALSE(d.IsMousePosInsideWindow());
    EXPECT_EQ(d.GetMousePos(), Vector2(0.0f, 0.0f));
}
