// The input device's joypads on SDL: virtual joysticks and game controllers, a window of SDL's
// offscreen driver, and the message layer's pump handing device arrivals and removals over.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/WindowSystem.h"
#include "support/ScopedEnv.h"
#include "support/VirtualJoysticks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::EngineCore::Win32;
typedef VirtualJoysticks::Device Virtual;
typedef std::vector<std::pair<uint16_t, uint16_t>> Rumbles;

namespace {

// Each entry is the category, a colon and the text, as in "2:Error while...". The list and the
// counter stand at namespace scope because the log callbacks are plain functions with no context
// argument; SetUp clears both for every test.
std::vector<std::string> aWarnings;
int iScans = 0;
void OnWarning( int iCategory, const char *p ) { aWarnings.push_back(std::to_string(iCategory) + ":" + p); }
// The comparison gives 0 or 1, so only a message whose whole text is the scan headline counts.
void OnMessage( int, const char *p ) { iScans += std::string(p) == "Scanning for game controllers:"; }

LRESULT QuietProc( HWND, uint32_t, WPARAM, LPARAM ) { return 0; }

// Connects on every request, so any scan made with it in place gives slot 0 to the remote as type
// 2.
class FoundWiimote : public INPDevice::WiimoteHook
{
public:
    bool        bConnected = false;
    bool        Connect         ( ) override                { bConnected = true; return true; }
    void        Disconnect      ( ) override                { bConnected = false; }
    bool        IsConnected     ( ) const override          { return bConnected; }
};

class INPDeviceJoypadSdlTest : public ::testing::Test
{
protected:
    // Members are constructed in the order written, so the driver name is in the environment
    // before the video subsystem starts and reads it.
    ScopedEnv oDriver {"SDL_VIDEODRIVER", "offscreen"};
    VideoSubsystem::Scope oVideo;
    HWND h = nullptr;
    // The test's own reference on SDL's joysticks: virtual devices live only while they are up.
    bool bJoysticks = false;
    VirtualJoysticks v;
    INPDevice d;

    void SetUp( ) override
    {
        ASSERT_TRUE(oVideo.IsUp());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
        // Set only once SDL has granted the reference. gtest runs TearDown even when an ASSERT
        // ends SetUp early, and the flag keeps it from giving back a reference that was never
        // taken.
        bJoysticks = true;
        WNDCLASSA c;
        c.lpfnWndProc = QuietProc;
        c.lpszClassName = "INPDeviceJoypadSdlTest";
        ASSERT_NE(RegisterClassA(&c), 0);
        h = CreateWindowExA(0, "INPDeviceJoypadSdlTest", "", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        INPDevice::SetWindow(h);
        INPDevice::SetWiimoteHook(nullptr);                 // no Wii remote unless a test puts one in
        aWarnings.clear();
        iScans = 0;
        Log::SetWarningCallback(OnWarning);
        Log::SetMessageCallback(OnMessage);
    }
    void TearDown( ) override
    {
        // The callbacks go first, so nothing logged by the steps below reaches the lists.
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        d.DisableJoypadHandling();
        INPDevice::SetWiimoteHook(nullptr);
        INPDevice::SetWindow(nullptr);
        DestroyWindow(h);
        UnregisterClassA("INPDeviceJoypadSdlTest", nullptr);
        if (bJoysticks) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // One frame of the player: the pump, then the device
    void Frame( )
    {
        MSG m;
        // The messages are dropped without being dispatched; the calls matter for what they pump.
        // Emptying the queue before Update lets one Frame suffice for a device attached or
        // detached just before it.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) { }
        d.Update();
    }
    // In the expected lists 0 is an empty slot, 1 a joystick, 2 the Wii remote and 6 a game
    // controller.
    std::vector<uint8_t> Types( )
    {
        std::vector<uint8_t> a;
        for (uint8_t j = 0; j < INPDevice::kJoypadCount; ++j) a.push_back(d.GetJoypadType(j));
        return a;
    }
};

} // namespace

TEST_F(INPDeviceJoypadSdlTest, SlotsFollowTheScanAndTheDevicesThatComeAndGo)
{
    FoundWiimote w;
    INPDevice::SetWiimoteHook(&w);
    Virtual &a = v.AttachStick("Stick A", 2, 4, 1, false);
    Virtual &p = v.AttachPad("Pad P");
    Virtual &b = v.AttachStick("Stick B", 5, 4, 0, false);
    ASSERT_TRUE(d.EnableJoypadHandling());
    // The pad was attached between the two sticks, yet it comes after both: scanned joysticks take
    // their slots before controllers do.
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 2, 1, 1, 6, 0, 0, 0, 0 }));

    // A diagonal hat position holds two direction buttons at once, 28 and 30.
    ASSERT_TRUE(v.SetHat(a, 0, SDL_HAT_LEFTUP));
    // The raw axis grows downwards, so its lowest value reads as y = +1 after the clamp and the
    // change of sign.
    ASSERT_TRUE(v.SetAxis(a, 1, -32768));
    ASSERT_TRUE(v.SetAxis(b, 2, 32767));                    // Z, with five axes: stick 2's x
    ASSERT_TRUE(v.SetButton(b, 3, true));
    ASSERT_TRUE(v.SetButton(p, SDL_CONTROLLER_BUTTON_Y, true));
    ASSERT_TRUE(v.SetAxis(p, SDL_CONTROLLER_AXIS_LEFTY, -32768));
    // 31 << 7 is 3968, which the device reads as 31 of 255, just enough to count as pressed.
    ASSERT_TRUE(v.SetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 31 << 7));
    Frame();
    EXPECT_TRUE(d.IsJoypadButtonDown(1, 28));               // up
    EXPECT_TRUE(d.IsJoypadButtonDown(1, 30));               // left
    EXPECT_EQ(d.GetJoypadStickAxis(1, 0), Vector2(0.0f, 1.0f));
    EXPECT_TRUE(d.IsJoypadButtonDown(2, 3));
    EXPECT_EQ(d.GetJoypadStickAxis(2, 2), Vector2(1.0f, 0.0f));
    EXPECT_TRUE(d.IsJoypadButtonDown(3, 2));                // Y
    EXPECT_FLOAT_EQ(d.GetJoypadStickAxis(3, 0).y, 1.0f);    // pushed up
    EXPECT_FLOAT_EQ(d.GetJoypadButtonPressure(3, 14), 31.0f / 255.0f);

    // A controller plugged in later takes the next slot; an unplugged joystick empties its own.
    Virtual &q = v.AttachPad("Pad Q");
    Frame();
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 2, 1, 1, 6, 6, 0, 0, 0 }));
    v.Detach(a);
    Frame();
    // Slot 1 is emptied in place and stick B stays in slot 2, so a removal alone never renumbers
    // the others.
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 2, 0, 1, 6, 6, 0, 0, 0 }));
    // The hat was never moved back, so the button is up because the slot was reset.
    EXPECT_FALSE(d.IsJoypadButtonDown(1, 28));

    // The scan of ScanDevices closes the gap.
    d.ScanDevices();
    // Stick B moves from slot 2 to 1, pad P from 3 to 2 and pad Q from 4 to 3.
    EXPECT_EQ(Types(), (std::vector<uint8_t>{ 2, 1, 6, 6, 0, 0, 0, 0 }));
    ASSERT_TRUE(v.SetButton(q, SDL_CONTROLLER_BUTTON_START, true));
    Frame();
    EXPECT_TRUE(d.IsJoypadButtonDown(3, 12));
    EXPECT_TRUE(d.IsJoypadButtonDown(1, 3));                // stick B, now in slot 1
    // One scan came from EnableJoypadHandling, the other from ScanDevices after the stick had
    // gone.
    EXPECT_EQ(iScans, 2);
    d.ScanDevices();                                        // nothing changed: no new scan
    EXPECT_EQ(iScans, 2);
}

TEST_F(INPDeviceJoypadSdlTest, RumbleFollowsTheMagnitudeAndIsRetriedAfterAFailure)
{
    Virtual &a = v.AttachStick("Rumbler", 2, 2, 0, true);
    v.AttachPad("Pad", true);
    ASSERT_TRUE(d.EnableJoypadHandling());
    ASSERT_EQ(Types(), (std::vector<uint8_t>{ 1, 6, 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(d.SetForceFeedbackMagnitude(1, 1.0f));     // a controller's rumble is not used

    ASSERT_TRUE(d.SetForceFeedbackMagnitude(0, 0.5f));
    Frame();
    ASSERT_TRUE(d.SetForceFeedbackMagnitude(0, 0.5f));
    Frame();
    // Half of 65535 is 32767.5, cut to 32767 for both motors. The second frame set the same
    // magnitude, so there is a single entry.
    EXPECT_EQ(a.aRumbles, (Rumbles{ { 32767, 32767 } }));

    a.iRumbleResult = -1;
    ASSERT_TRUE(d.SetForceFeedbackMagnitude(0, 1.0f));
    Frame();
    Frame();
    // One warning for each frame: a refused magnitude stays pending and is tried again at the next
    // Update.
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "2:Error while updating force feedback effect...",
                                                    "2:Error while updating force feedback effect..." }));
    a.iRumbleResult = 0;
    Frame();
    Frame();
    // The first frame after the failure delivers 1.0 as 65535 without a new
    // SetForceFeedbackMagnitude. Only the last entry is compared, so the test does not depend on
    // whether refused attempts are recorded.
    EXPECT_EQ(a.aRumbles.back(), (std::pair<uint16_t, uint16_t>(65535, 65535)));
    EXPECT_EQ(aWarnings.size(), 2u);
}
