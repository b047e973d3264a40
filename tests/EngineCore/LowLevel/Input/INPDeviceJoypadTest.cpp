// The joypad scan, reading and force feedback of the input device on a scripted joypad source.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "support/FakeJoypadSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
typedef FakeJoypadSource::Fake Fake;

namespace {

// Messages and warnings share one list, told apart by M and W, so a test can check their order
// relative to each other as well as their text.
std::vector<std::string> aLog;
void OnMessage( int iCategory, const char *p ) { aLog.push_back("M" + std::to_string(iCategory) + ":" + p); }
void OnWarning( int iCategory, const char *p ) { aLog.push_back("W" + std::to_string(iCategory) + ":" + p); }

// The separator line as OnMessage stores it, with category 0 in front.
const std::string kRule = "M0:--------------------------------------------";

// A Wii remote reader that finds a remote when asked to
class StandInWiimote : public INPDevice::WiimoteHook
{
public:
    // With false, Connect fails and slot 0 is left to the first joystick.
    bool        bFind           = true;
    bool        bConnected      = false;
    // Counts calls, not lost connections: it also rises when no remote had been found.
    int         iDisconnects    = 0;
    std::vector<float> aRumbles;

    bool        Connect         ( ) override                { bConnected = bFind; return bFind; }
    void        Disconnect      ( ) override                { ++iDisconnects; bConnected = false; }
    bool        IsConnected     ( ) const override          { return bConnected; }
    // Writes just one stick and one button, with values the tests then look for in slot 0.
    void        CopyInto        ( INPDevice::Joypad &o ) override { o.aSticks[0].Set(0.5f, -0.5f); o.aButtonPressures[12] = 1.0f; }
    // Keeps every call, so a magnitude sent twice would show as a second entry.
    void        SetRumble       ( float f ) override        { aRumbles.push_back(f); }
};

class INPDeviceJoypadTest : public ::testing::Test
{
protected:
    // Declared before d, so it is constructed first and destroyed last, and the device never
    // outlives the source it reads.
    FakeJoypadSource s;
    // Its address serves as the window handle. The scan on the scripted source asks only that a
    // window is set, so no real one is needed.
    int iWindow = 0;
    INPDevice d;

    void SetUp( ) override
    {
        INPDevice::SetWindow(&iWindow);
        INPDevice::SetWiimoteHook(nullptr);                 // no Wii remote unless a test puts one in
        aLog.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        INPDevice::SetWindow(nullptr);
        INPDevice::SetWiimoteHook(nullptr);
    }

    // One frame, and the slot's sticks and buttons as read
    INPDevice::Joypad Read( uint8_t j = 0 )
    {
        d.Update();
        INPDevice::Joypad o;
        o.iType = d.GetJoypadType(j);
        for (uint8_t i = 0; i < INPDevice::kJoypadStickCount; ++i) o.aSticks[i] = d.GetJoypadStickAxis(j, i);
        for (uint8_t b = 0; b < INPDevice::kJoypadButtonCount; ++b) o.aButtonPressures[b] = d.GetJoypadButtonPressure(j, b);
        return o;
    }
    // 0 is an empty slot, 1 a joystick, 2 the Wii remote and 6 a game controller.
    std::vector<uint8_t> Types( )
    {
        std::vector<uint8_t> a;
        for (uint8_t j = 0; j < INPDevice::kJoypadCount; ++j) a.push_back(d.GetJoypadType(j));
        return a;
    }
};

} // namespace

TEST_F(INPDeviceJoypadTest, ScanNeedsAWindowAndAJoypadSource)
{
    INPDevice::SetWindow(nullptr);
    EXPECT_FALSE(d.EnableJoypadHandling());
    EXPECT_EQ(aLog, (std::vector<std::string>{ "W1:Unable to handle Joypad : window must be attached first" }));
    // The missing window is noticed before the source is started, so no reference has to be given
    // back.
    EXPECT_EQ(s.iReferences, 0);

    INPDevice::SetWindow(&iWindow);
    s.bRefuseStart = true;
    aLog.clear();
    EXPECT_FALSE(d.EnableJoypadHandling());
    EXPECT_FALSE(d.IsJoypadHandled());
    // A source that refuses to start is reported by the return value alone, unlike the missing
    // window, which logs a warning.
    EXPECT_TRUE(aLog.empty());

    s.bRefuseStart = false;
    EXPECT_TRUE(d.EnableJoypadHandling());
    EXPECT_TRUE(d.EnableJoypadHandling());              // already handled: no second scan
    // Two successful calls hold a single reference, so the one Shutdown below brings the count
    // back to 0.
    EXPECT_EQ(s.iReferences, 1);
    d.Shutdown();
    EXPECT_EQ(s.iReferences, 0);
    EXPECT_FALSE(d.IsJoypadHandled());
}

TEST_F(INPDeviceJoypadTest, ScanLogsEveryJoystickItPlacesWithItsAxesAndEffects)
{
    // 0x1F has the five lowest bits set: X, Y, Z, rotation X and rotation Y, the axes listed for
    // this device below.
    Fake &a = s.Attach(false, "Pad One", 0x1F);
    // The left-right and rumble effects at positions 1 and 3 get no line, but they still use up
    // their numbers, so the log shows 00, 02 and 04.
    FakeJoypadSource::WithEffects(a, { JoypadSource::kEffectConstantForce, JoypadSource::kEffectLeftRight,
                                       JoypadSource::kEffectSine, JoypadSource::kEffectRumble, JoypadSource::kEffectCustomForce });
    s.Attach(true, "A controller");
    s.Attach(false, "Pad Two", 0x03);
    // A joystick that cannot be opened takes neither a log line nor a device number, so "No kinds"
    // becomes device 2.
    s.Attach(false, "Refused", 0x03).bRefuseOpen = true;
    // Has force feedback but lists no effect, which ends in a warning instead of the "not
    // supported" message that Pad Two gets.
    FakeJoypadSource::WithEffects(s.Attach(false, "No kinds", 0), { });
    Fake &e = s.Attach(false, "No effect", 0x40);
    FakeJoypadSource::WithEffects(e, { JoypadSource::kEffectSpring });
    // The effect is still listed as 00, since listing comes before creation; only creating it
    // fails.
    e.bRefuseEffect = true;

    ASSERT_TRUE(d.EnableJoypadHandling());
    // Three lines announce the scan, a rule opens the block of each joystick placed, and one last
    // rule closes the scan. The controller gets no block.
    const std::vector<std::string> aExpected =
    {
        kRule, "M0:Scanning for game controllers:", kRule,
        kRule, "M0:Joypad device 0 detected : Pad One", "M0:Scanning axis configuration :",
        "M0:    - found axis : X axis (0x0x00000001)", "M0:    - found axis : Y axis (0x0x00000002)",
        "M0:    - found axis : Z axis (0x0x00000004)", "M0:    - found axis : X rotation (0x0x00000008)",
        "M0:    - found axis : Y rotation (0x0x00000010)",
        "M0:Scanning force feedback effets :", "M0:    - 00. ConstantForce", "M0:    - 02. Sine", "M0:    - 04. CustomForce",
        kRule, "M0:Joypad device 1 detected : Pad Two", "M0:Scanning axis configuration :",
        "M0:    - found axis : X axis (0x0x00000001)", "M0:    - found axis : Y axis (0x0x00000002)",
        "M0:Force feedback not supported",
        kRule, "M0:Joypad device 2 detected : No kinds", "M0:Scanning axis configuration :",
        "M0:Scanning force feedback effets :", "W0:Unable to enumerate force feedback effects...",
        kRule, "M0:Joypad device 3 detected : No effect", "M0:Scanning axis configuration :",
        "M0:    - found axis : Slider (0x0x00000040)",
        "M0:Scanning force feedback effets :", "M0:    - 00. Spring", "W0:Unable to create force feedback rumble effect...",
        kRule,
    };
    EXPECT_EQ(aLog, aExpected);
    // The refused joystick left no gap; the controller follows the scanned slots.
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 1, 1, 1, 1, 6, 0, 0, 0 }));
    EXPECT_TRUE(d.SetForceFeedbackMagnitude(0, 0.5f));
    // Slot 1 has no force feedback, slot 2 no effects, slot 3 an effect that could not be created,
    // slot 4 is a controller and 5 to 7 are empty. A joystick without a working effect still keeps
    // its slot.
    for (uint8_t j = 1; j < INPDevice::kJoypadCount; ++j) EXPECT_FALSE(d.SetForceFeedbackMagnitude(j, 0.5f)) << int(j);
}

TEST_F(INPDeviceJoypadTest, SticksFollowTheAxisMaskAndUnwrittenValuesStay)
{
    struct Case { uint32_t iMask; Vector2 vStick1; Vector2 vStick2; };
    // Axes by role: X, Y, Z, rotation X, rotation Y, rotation Z, slider
    const int16_t aAxes[7] = { 32767, -32768, 16384, -16384, 8192, 32767, -32767 };
    // Axes are divided by 32767, not 32768, so 16384 gives slightly more than 0.5. Using the same
    // division here allows an exact comparison.
    const float fHalf = 16384.0f / 32767.0f, fQuarter = 8192.0f / 32767.0f;
    // 0x1F has both X and Y rotations, so stick 1 is (rotation X, minus rotation Y). 0x27 lacks
    // them and falls back to (Z, minus rotation Z), where 32767 becomes -1. 0x7F has the slider
    // too, so stick 1 is (rotation Z, minus slider), and -32767 becomes +1.
    const Case aCases[] =
    {
        { 0x1F, Vector2(-fHalf, -fQuarter), Vector2(fHalf, 7.0f) },    // stick 2's x is Z
        { 0x27, Vector2(fHalf, -1.0f),      Vector2(3.0f, 7.0f) },
        { 0x7F, Vector2(1.0f, 1.0f),        Vector2(3.0f, 7.0f) },     // rotation Z, minus the slider
    };
    for (const Case &c : aCases)
    {
        // A new source and a new device for each mask, so no stick value carries over from the
        // case before.
        FakeJoypadSource t;
        INPDevice e;
        Fake &f = t.Attach(false, "", c.iMask);
        std::copy(aAxes, aAxes + 7, f.oStick.aAxes);
        ASSERT_TRUE(e.EnableJoypadHandling());
        // Set after the scan and before the read. No axis reading can give 3, 5 or 7, since
        // readings stay within -1 to 1, so finding them afterwards proves that Update left those
        // values alone.
        e.ExternalSetJoypadStickAxis(0, 2, Vector2(3.0f, 7.0f));
        e.ExternalSetJoypadStickAxis(0, 3, Vector2(5.0f, 5.0f));
        e.Update();
        // Stick 0 comes from X and Y under all three masks.
        EXPECT_EQ(e.GetJoypadStickAxis(0, 0), Vector2(1.0f, 1.0f)) << c.iMask;   // -32768 clamped, then negated
        EXPECT_EQ(e.GetJoypadStickAxis(0, 1), c.vStick1) << c.iMask;
        EXPECT_EQ(e.GetJoypadStickAxis(0, 2), c.vStick2) << c.iMask;
        // None of the three masks feeds stick 3.
        EXPECT_EQ(e.GetJoypadStickAxis(0, 3), Vector2(5.0f, 5.0f)) << c.iMask;
    }
}

TEST_F(INPDeviceJoypadTest, ButtonsAndTheHatAngleGiveButtonPressures)
{
    Fake &f = s.Attach(false, "", 0x03);
    ASSERT_TRUE(d.EnableJoypadHandling());
    // Presses every third button with 0x80, while other tests use 1: any value but zero counts as
    // down.
    for (uint8_t b = 0; b < JoypadSource::kButtonCount; ++b) f.oStick.aButtons[b] = b % 3 == 0 ? uint8_t(0x80) : uint8_t(0);
    f.oStick.iHat = JoypadSource::kHatCentred;
    INPDevice::Joypad o = Read();
    // Only the first 28 buttons come from the device's own buttons. Number 30 is a multiple of 3
    // as well, but it belongs to the hat, which is centred here, so it must read 0.
    for (uint8_t b = 0; b < INPDevice::kJoypadButtonCount; ++b)
        EXPECT_EQ(o.aButtonPressures[b], b < 28 && b % 3 == 0 ? 1.0f : 0.0f) << int(b);

    // up, down, left, right for an angle in hundredths of a degree; diagonals and bounds press two
    struct Case { uint16_t iHat; bool aDown[4]; };
    // Each direction covers 45 degrees to both sides, bounds included: 4500 presses up and right,
    // 4501 right alone. 36000 still counts as up, like 0, while 36001 and 0xFFFF lie beyond the
    // circle and press nothing.
    const Case aCases[] =
    {
        { 0,      { 1, 0, 0, 0 } }, { 4500,  { 1, 0, 0, 1 } }, { 9000,  { 0, 0, 0, 1 } },
        { 13500,  { 0, 1, 0, 1 } }, { 18000, { 0, 1, 0, 0 } }, { 22500, { 0, 1, 1, 0 } },
        { 27000,  { 0, 0, 1, 0 } }, { 31500, { 1, 0, 1, 0 } }, { 0xFFFF, { 0, 0, 0, 0 } },
        { 4501,   { 0, 0, 0, 1 } }, { 36000, { 1, 0, 0, 0 } }, { 36001, { 0, 0, 0, 0 } },
    };
    // The cases share one device, so each read must also release the directions pressed by the
    // case before.
    for (const Case &c : aCases)
    {
        f.oStick.iHat = c.iHat;
        o = Read();
        for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(o.aButtonPressures[28 + i], c.aDown[i] ? 1.0f : 0.0f) << c.iHat << " button " << 28 + i;
    }
}

TEST_F(INPDeviceJoypadTest, GameControllersReadLikeTheConsolePad)
{
    Fake &p = s.Attach(true);
    ASSERT_TRUE(d.EnableJoypadHandling());
    ASSERT_EQ(d.GetJoypadType(0), 6);

    // Each bit presses one button; 5 is never written.
    struct Bit { uint16_t iBit; uint8_t iButton; };
    // The numbers do not follow the order of the names: Y is 2 and X is 3, and the right shoulder
    // is 6. The gap at 13 and 14 belongs to the triggers, which are analogue and checked further
    // down.
    const Bit aBits[] =
    {
        { JoypadSource::kPadA, 0 }, { JoypadSource::kPadB, 1 }, { JoypadSource::kPadY, 2 }, { JoypadSource::kPadX, 3 },
        { JoypadSource::kPadLeftShoulder, 4 }, { JoypadSource::kPadRightShoulder, 6 },
        { JoypadSource::kPadUp, 7 }, { JoypadSource::kPadDown, 8 }, { JoypadSource::kPadLeft, 9 }, { JoypadSource::kPadRight, 10 },
        { JoypadSource::kPadBack, 11 }, { JoypadSource::kPadStart, 12 },
        { JoypadSource::kPadLeftThumb, 15 }, { JoypadSource::kPadRightThumb, 16 },
    };
    // A seed that is neither 0 nor 1, so a read that wrote button 5 at all would show.
    d.ExternalSetJoypadButtonPressure(0, 5, 0.25f);
    for (const Bit &b : aBits)
    {
        p.oPad.iButtons = b.iBit;
        INPDevice::Joypad o = Read();
        // Checks all buttons for each bit, which also proves that the button of the previous bit
        // was released.
        for (uint8_t i = 0; i < INPDevice::kJoypadButtonCount; ++i)
            EXPECT_EQ(o.aButtonPressures[i], i == b.iButton ? 1.0f : (i == 5 ? 0.25f : 0.0f)) << std::hex << b.iBit << " " << std::dec << int(i);
    }

    // Thumbs and triggers at their bounds
    struct Case { int32_t iThumb; float fThumb; uint8_t iTrigger; float fTrigger; };
    // A trigger counts from 31 upwards and is not rescaled: 30 gives 0, 31 gives 31/255. Thumbs
    // are clamped at both ends, so -32768 gives exactly -1 and 32768 exactly 1.
    const Case aCases[] =
    {
        { -32768, -1.0f, 30, 0.0f }, { 32768, 1.0f, 31, 31.0f / 255.0f }, { 32767, 1.0f, 255, 1.0f },
        { -32767, -1.0f, 0, 0.0f },  { 0, 0.0f, 128, 128.0f / 255.0f },
    };
    p.oPad.iButtons = 0;
    for (const Case &c : aCases)
    {
        // Each thumb's two axes get opposite signs, so swapped axes or a wrongly negated y would
        // show. Negating -32768 gives 32768, which does not fit 16 bits; iThumb is therefore 32
        // bits wide.
        p.oPad.iLeftX = c.iThumb;  p.oPad.iLeftY = -c.iThumb;
        p.oPad.iRightX = -c.iThumb; p.oPad.iRightY = c.iThumb;
        // The right trigger mirrors the left, so the two cannot be mixed up: 30 on the left goes
        // with 225 on the right, and 255 with 0.
        p.oPad.iLeftTrigger = c.iTrigger; p.oPad.iRightTrigger = uint8_t(255 - c.iTrigger);
        INPDevice::Joypad o = Read();
        EXPECT_FLOAT_EQ(o.aSticks[0].x, c.fThumb) << c.iThumb;
        EXPECT_FLOAT_EQ(o.aSticks[0].y, -c.fThumb) << c.iThumb;
        EXPECT_FLOAT_EQ(o.aSticks[1].x, -c.fThumb) << c.iThumb;
        EXPECT_FLOAT_EQ(o.aSticks[1].y, c.fThumb) << c.iThumb;
        // EXPECT_FLOAT_EQ accepts a few rounding steps of difference, so this line makes sure that
        // the value does not pass 1 even by one of them.
        EXPECT_LE(std::fabs(o.aSticks[0].x), 1.0f);
        EXPECT_FLOAT_EQ(o.aButtonPressures[13], c.fTrigger) << int(c.iTrigger);
        const uint8_t r = uint8_t(255 - c.iTrigger);
        // For a left trigger of 31, r is 224 and the pressure 224/255; for 255, r is 0 and so is
        // the pressure.
        EXPECT_FLOAT_EQ(o.aButtonPressures[14], r > 30 ? r / 255.0f : 0.0f) << int(r);
    }
    EXPECT_FALSE(d.SetForceFeedbackMagnitude(0, 1.0f));  // a controller has no force feedback
}

TEST_F(INPDeviceJoypadTest, SlotsGoToTheWiiRemoteThenJoysticksThenControllers)
{
    struct Case { bool bWiimote; std::vector<uint8_t> aTypes; };
    // The devices are attached as controller, joystick, controller, joystick, so neither list is
    // the order of attachment. A remote that is found moves everything up by one slot.
    const Case aCases[] =
    {
        { false, { 1, 1, 6, 6, 0, 0, 0, 0 } },
        { true,  { 2, 1, 1, 6, 6, 0, 0, 0 } },
    };
    for (const Case &c : aCases)
    {
        FakeJoypadSource t;
        StandInWiimote w;
        w.bFind = c.bWiimote;
        INPDevice::SetWiimoteHook(&w);
        INPDevice e;
        const JoypadSource::DeviceID iPad = t.Attach(true).iID;
        const JoypadSource::DeviceID iStick = t.Attach(false).iID;
        t.Attach(true);
        // Each device to be recognised holds a different button: 0 on the second joystick, 3 on
        // the first, and B, read as 1, on the first controller.
        t.Attach(false).oStick.aButtons[0] = 1;
        ASSERT_TRUE(e.EnableJoypadHandling());
        std::vector<uint8_t> a;
        for (uint8_t j = 0; j < INPDevice::kJoypadCount; ++j) a.push_back(e.GetJoypadType(j));
        EXPECT_EQ(a, c.aTypes) << c.bWiimote;
        const uint8_t iFirst = c.bWiimote ? 1 : 0;
        t.Get(iPad).oPad.iButtons = JoypadSource::kPadB;
        t.Get(iStick).oStick.aButtons[3] = 1;
        e.Update();
        EXPECT_TRUE(e.IsJoypadButtonDown(iFirst, 3));       // the first joystick
        EXPECT_TRUE(e.IsJoypadButtonDown(iFirst + 1, 0));   // the second
        EXPECT_TRUE(e.IsJoypadButtonDown(iFirst + 2, 1));   // the first controller
        // Slot 0 holds either the remote, which takes a magnitude, or a joystick attached without
        // effects, which refuses it.
        EXPECT_EQ(e.SetForceFeedbackMagnitude(0, 0.75f), c.bWiimote);
        if (c.bWiimote)
        {
            // The remote's values are copied into slot 0; its rumble takes the magnitude once.
            e.Update();
            e.Update();
            EXPECT_EQ(e.GetJoypadStickAxis(0, 0), Vector2(0.5f, -0.5f));
            EXPECT_TRUE(e.IsJoypadButtonDown(0, 12));
            EXPECT_EQ(w.aRumbles, std::vector<float>{ 0.75f });
        }
        e.DisableJoypadHandling();
        // Disconnect is called once in both cases, even when Connect had failed.
        EXPECT_EQ(w.iDisconnects, 1);
        // w ends with this pass of the loop, so the hook must not keep its address.
        INPDevice::SetWiimoteHook(nullptr);
    }
}

TEST_F(INPDeviceJoypadTest, DevicesBeyondTheEighthSlotAreIgnoredWithOneLine)
{
    // Fills every slot, so whatever is attached after this has nowhere to go.
    for (int i = 0; i < 8; ++i) s.Attach(false);
    const JoypadSource::DeviceID iPad1 = s.Attach(true).iID;
    const JoypadSource::DeviceID iPad2 = s.Attach(true).iID;
    s.Attach(false);                                        // a ninth joystick
    ASSERT_TRUE(d.EnableJoypadHandling());
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 1, 1, 1, 1, 1, 1, 1, 1 }));
    const std::string kIgnored = "W0:Joypad device ignored : no joypad slot left";
    // The scan reports the joystick, and the controllers are reported one by one, which makes
    // three equal lines.
    EXPECT_EQ(std::count(aLog.begin(), aLog.end(), kIgnored), 3);   // the ninth joystick and both controllers
    aLog.clear();
    s.Attach(false);
    for (int i = 0; i < 3; ++i) d.Update();
    EXPECT_TRUE(aLog.empty());                              // the controllers were told once; joysticks wait for a scan
    // A controller without a slot must not be left open, as no slot would ever close it.
    EXPECT_FALSE(s.Get(iPad1).bOpen);
    EXPECT_FALSE(s.Get(iPad2).bOpen);
}

TEST_F(INPDeviceJoypadTest, ControllersComeAndGoWhileJoysticksWaitForAScan)
{
    Fake &a = s.Attach(false);
    Fake &b = s.Attach(false);
    ASSERT_TRUE(d.EnableJoypadHandling());
    b.oStick.aButtons[1] = 1;
    d.Update();
    ASSERT_TRUE(d.IsJoypadButtonDown(1, 1));

    // A controller plugged in after the scan takes the first slot after the joysticks.
    Fake &p = s.Attach(true);
    // Set before the first Update that sees the controller: that single call opens it, gives it a
    // slot and reads it.
    p.oPad.iButtons = JoypadSource::kPadStart;
    s.Attach(false);                                        // a joystick waits for the next scan
    d.Update();
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 1, 1, 6, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE(d.IsJoypadButtonDown(2, 12));

    // A read that fails keeps the values; an unplugged joystick empties its slot and is closed.
    b.bFailRead = true;
    // The button is released on the device while reads fail, so the pressed state seen below can
    // only be the value kept from the last good read.
    b.oStick.aButtons[1] = 0;
    d.Update();
    EXPECT_TRUE(d.IsJoypadButtonDown(1, 1));
    s.Detach(b.iID);
    d.Update();
    // The slot of the lost joystick stays empty and the controller keeps slot 2, so slot numbers
    // hold until the next scan.
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 1, 0, 6, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(d.IsJoypadButtonDown(1, 1));
    EXPECT_EQ(s.aClosed, std::vector<JoypadSource::DeviceID>{ b.iID });

    // The removed controller's slot is reset and goes to the next controller.
    s.Detach(p.iID);
    d.Update();
    EXPECT_EQ(d.GetJoypadType(2), 0);
    EXPECT_FALSE(d.IsJoypadButtonDown(2, 12));
    Fake &q = s.Attach(true);
    d.Update();
    // Slot 1 is empty too, but it lies among the slots filled by joysticks at the last scan, and a
    // controller is placed only after those.
    EXPECT_EQ(d.GetJoypadType(2), 6);
    EXPECT_TRUE(q.bOpen);
    EXPECT_TRUE(a.bOpen);
}

TEST_F(INPDeviceJoypadTest, ScanDevicesScansAgainOnlyWhenTheJoysticksChanged)
{
    StandInWiimote w;
    INPDevice::SetWiimoteHook(&w);
    Fake &a = s.Attach(false, "A");
    s.Attach(true);
    ASSERT_TRUE(d.EnableJoypadHandling());
    // Each scan logs this headline once, so counting it counts the scans since aLog was last
    // cleared.
    auto Scans = [&]( ) { return std::count(aLog.begin(), aLog.end(), "M0:Scanning for game controllers:"); };
    EXPECT_EQ(Scans(), 1);

    s.Attach(true);                                         // controllers do not count
    d.ScanDevices();
    EXPECT_EQ(Scans(), 1);

    s.Attach(false, "B");                                   // one more joystick than slots of type 1
    d.ScanDevices();
    EXPECT_EQ(Scans(), 2);
    // The new joystick takes slot 2, so the controllers are moved up to slots 3 and 4.
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 2, 1, 1, 6, 6, 0, 0, 0 }));
    // A new scan lets go of the remote once and connects it again, which is why slot 0 is still
    // type 2.
    EXPECT_EQ(w.iDisconnects, 1);

    s.Detach(a.iID);                                        // a slot emptied: fewer than the last scan filled
    // Update has to notice the removal first, because ScanDevices goes by the slots still filled.
    d.Update();
    d.ScanDevices();
    EXPECT_EQ(Scans(), 3);
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 2, 1, 6, 6, 0, 0, 0, 0 }));

    d.DisableJoypadHandling();
    s.Attach(false);
    d.ScanDevices();                                        // joypads off: left off
    EXPECT_FALSE(d.IsJoypadHandled());
    // ScanDevices did not start the source again, although a joystick had been added.
    EXPECT_EQ(s.iReferences, 0);
}

TEST_F(INPDeviceJoypadTest, ForceFeedbackIsSentOnceChangedAndRetriedAfterAFailure)
{
    Fake &a = s.Attach(false);
    FakeJoypadSource::WithEffects(a, { JoypadSource::kEffectRumble });
    ASSERT_TRUE(d.EnableJoypadHandling());
    aLog.clear();
    ASSERT_TRUE(d.SetForceFeedbackMagnitude(0, 0.5f));
    d.Update();
    ASSERT_TRUE(d.SetForceFeedbackMagnitude(0, 0.5f));     // the same again: not sent
    d.Update();
    ASSERT_TRUE(d.SetForceFeedbackMagnitude(0, -1.0f));
    d.Update();
    // Three magnitudes were set but only two differ from the one before. The negative value passes
    // through unchanged.
    EXPECT_EQ(a.aForces, (std::vector<float>{ 0.5f, -1.0f }));

    a.bFailForce = true;
    ASSERT_TRUE(d.SetForceFeedbackMagnitude(0, 0.25f));
    d.Update();
    d.Update();
    // Each Update tries the pending 0.25 again and warns again, with no limit at the first
    // failure.
    EXPECT_EQ(aLog, (std::vector<std::string>{ "W2:Error while updating force feedback effect...",
                                               "W2:Error while updating force feedback effect..." }));
    a.bFailForce = false;
    d.Update();
    d.Update();
    // 0.25 appears once: the first Update delivers it without being asked again, and the second
    // has nothing left to send. The two failed attempts left no entry.
    EXPECT_EQ(a.aForces, (std::vector<float>{ 0.5f, -1.0f, 0.25f }));

    // A failed read sends nothing.
    a.bFailRead = true;
    ASSERT_TRUE(d.SetForceFeedbackMagnitude(0, 1.0f));
    // Taken just before the Update, so the comparison covers that one frame. aForces alone would
    // not reveal an attempt that failed.
    const uint32_t iCalls = a.iForceCalls;
    d.Update();
    EXPECT_EQ(a.iForceCalls, iCalls);
}

TEST_F(INPDeviceJoypadTest, DisableEmptiesEverySlotAndClosesEveryDevice)
{
    StandInWiimote w;
    INPDevice::SetWiimoteHook(&w);
    Fake &a = s.Attach(false);
    Fake &p = s.Attach(true);
    ASSERT_TRUE(d.EnableJoypadHandling());
    // The remote has slot 0, so this joystick is in slot 1, and its button is the one looked up at
    // the end.
    a.oStick.aButtons[0] = 1;
    d.Update();
    // Gives the last slot a type with no device behind it, so disabling must reset slots it did
    // not fill itself.
    d.ExternalSetJoypadType(7, 4);
    d.DisableJoypadHandling();
    EXPECT_FALSE(d.IsJoypadHandled());
    EXPECT_EQ(w.iDisconnects, 1);
    EXPECT_FALSE(a.bOpen);
    EXPECT_FALSE(p.bOpen);
    EXPECT_EQ(s.iReferences, 0);

    // The records were reset: scanning again without devices finds them neutral.
    s.Detach(a.iID);
    s.Detach(p.iID);
    // Otherwise the remote would take slot 0 again and the types would not all be 0.
    w.bFind = false;
    ASSERT_TRUE(d.EnableJoypadHandling());
    EXPECT_EQ(Types(), (std::vector<uint8_t>(8, 0)));
    // With no device left to write slot 1, a pressed button here could only be a leftover from
    // before DisableJoypadHandling.
    EXPECT_FALSE(d.IsJoypadButtonDown(1, 0));
}
