// The window system's joypad source on SDL's virtual joysticks and game controllers.
#include "Platform/JoypadSource.h"
#include "Platform/Sdl/JoypadSource_Sdl.h"
#include "Platform/WindowSystem.h"
#include "support/VirtualJoysticks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
typedef VirtualJoysticks::Device Virtual;
// One pair of motor strengths for each rumble that reached the virtual device, in order of
// arrival.
typedef std::vector<std::pair<uint16_t, uint16_t>> Rumbles;

namespace {

// A clock that the tests move by hand, so rumble timing needs no real waiting. It is global
// because SetClock takes a plain function, which can't carry any state.
uint64_t iNow = 0;
uint64_t Now( ) { return iNow; }

// Each test starts the shared source once and stops it once, so a test that adds a Start or a Stop
// has to balance it. The virtual devices are a member and outlive TearDown, so the source closes
// its devices while they still exist.
class JoypadSourceTest : public ::testing::Test
{
protected:
    JoypadSource *s = JoypadSource::GetInstance();
    VirtualJoysticks v;

    void SetUp( ) override
    {
        ASSERT_TRUE(s->Start());
        Pump();
        // Clears the arrival flag that devices already present may have raised, so a test sees
        // only its own arrivals.
        s->TakeArrivals();
        // The value outlives a test, so it is set back here before the source begins to use it.
        iNow = 1000;
        JoypadSource_Sdl::SetClock(Now);
    }
    void TearDown( ) override
    {
        // Takes the hand-moved clock away again, so later users of the source do not run on a time
        // that stands still.
        JoypadSource_Sdl::SetClock(nullptr);
        s->Stop();
    }

    static void Pump( )
    {
        Win32::MSG m;
        while (Win32::PeekMessageA(&m, nullptr, 0, 0, Win32::PM_REMOVE)) { }
    }
    // Where the source lists the device: its controller flag, or -1 when not listed
    int Listed( int32_t iID )
    {
        // The first call, with no buffer, only asks for the count. The second fills the list, and
        // taking the smaller of both counts drops unfilled entries without ever growing the list.
        std::vector<JoypadSource::Device> a(s->GetDevices(nullptr, 0));
        a.resize(std::min<size_t>(a.size(), s->GetDevices(a.data(), uint32_t(a.size()))));
        for (const JoypadSource::Device &d : a) if (d.iID == iID) return d.bController ? 1 : 0;
        return -1;
    }
    JoypadSource::StickState Stick( const Virtual &d )
    {
        // Values set on a virtual device show up in a read only after an update. The check below
        // is an EXPECT because ASSERT can't be used in a function that returns a value.
        s->Update();
        JoypadSource::StickState o;
        EXPECT_EQ(s->ReadStick(d.iID, o), JoypadSource::kOk);
        return o;
    }
    JoypadSource::PadState Pad( const Virtual &d )
    {
        s->Update();
        JoypadSource::PadState o;
        EXPECT_EQ(s->ReadPad(d.iID, o), JoypadSource::kOk);
        return o;
    }
};

} // namespace

TEST_F(JoypadSourceTest, ListsJoysticksAndControllersAndDescribesAJoystick)
{
    Virtual &a = v.AttachStick("Virtual stick", 9, 30, 1, true);
    Virtual &b = v.AttachStick("Plain stick", 3, 4, 0, false);
    Virtual &p = v.AttachPad("Virtual pad");
    ASSERT_GE(a.iID, 0);
    EXPECT_EQ(Listed(a.iID), 0);
    EXPECT_EQ(Listed(b.iID), 0);
    EXPECT_EQ(Listed(p.iID), 1);

    JoypadSource::StickInfo o;
    ASSERT_TRUE(s->OpenStick(a.iID, o));
    EXPECT_STREQ(o.aName, "Virtual stick");
    // One bit for each axis from bit 0 up, capped at seven: nine axes give 0x7F, and the three of
    // the plain stick give 0x07.
    EXPECT_EQ(o.iAxisMask, 0x7Fu);                      // seven roles at most
    EXPECT_TRUE(o.bForceFeedback);                      // rumble, without a haptic device
    ASSERT_EQ(o.iEffectCount, 1);
    EXPECT_EQ(o.aEffects[0], JoypadSource::kEffectRumble);
    EXPECT_FALSE(s->OpenStick(a.iID, o));               // already open

    ASSERT_TRUE(s->OpenStick(b.iID, o));
    EXPECT_EQ(o.iAxisMask, 0x07u);
    EXPECT_FALSE(o.bForceFeedback);
    EXPECT_EQ(o.iEffectCount, 0);
    // An effect can be made only on a device that has rumble, even though both sticks are open.
    EXPECT_FALSE(s->CreateForceEffect(b.iID));
    EXPECT_TRUE(s->CreateForceEffect(a.iID));

    EXPECT_TRUE(s->OpenPad(p.iID));
    EXPECT_FALSE(s->OpenPad(-5));                       // no such device
    JoypadSource::StickState t;
    EXPECT_EQ(s->ReadStick(p.iID, t), JoypadSource::kFailed);   // a pad reads as a pad only
}

TEST_F(JoypadSourceTest, JoystickAxesTakeTheirRolesByPositionAndTheHatBecomesAnAngle)
{
    Virtual &a = v.AttachStick("", 7, 30, 1, false);
    Virtual &b = v.AttachStick("", 2, 2, 0, false);
    JoypadSource::StickInfo o;
    ASSERT_TRUE(s->OpenStick(a.iID, o));
    ASSERT_TRUE(s->OpenStick(b.iID, o));

    // Both ends of the range and values close to zero, to show that axes are passed on without
    // scaling, clamping or a dead zone.
    const int16_t aAxes[7] = { -32768, 32767, 1, -1, 100, -100, 12345 };
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(v.SetAxis(a, i, aAxes[i]));
    // Buttons 28 and 29 are pressed as well but must not show up in the state; 27 is the last one
    // that counts.
    for (int i : { 0, 5, 27, 28, 29 }) ASSERT_TRUE(v.SetButton(a, i, true));
    JoypadSource::StickState t = Stick(a);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(t.aAxes[i], aAxes[i]) << i;
    for (int i = 0; i < JoypadSource::kButtonCount; ++i) EXPECT_EQ(t.aButtons[i] != 0, i == 0 || i == 5 || i == 27) << i;
    EXPECT_EQ(t.iHat, JoypadSource::kHatCentred);

    // Angles run clockwise from up in hundredths of a degree, 4500 for each eighth of a turn:
    // right is 9000 and left-up is 31500.
    const std::pair<uint8_t, uint16_t> aHats[] =
    {
        { SDL_HAT_UP, 0 }, { SDL_HAT_RIGHTUP, 4500 }, { SDL_HAT_RIGHT, 9000 }, { SDL_HAT_RIGHTDOWN, 13500 },
        { SDL_HAT_DOWN, 18000 }, { SDL_HAT_LEFTDOWN, 22500 }, { SDL_HAT_LEFT, 27000 }, { SDL_HAT_LEFTUP, 31500 },
        { SDL_HAT_CENTERED, 0xFFFF },
    };
    for (const auto &h : aHats)
    {
        ASSERT_TRUE(v.SetHat(a, 0, h.first));
        EXPECT_EQ(Stick(a).iHat, h.second) << int(h.first);
    }

    // Missing axes, buttons and hat read as rest.
    t = Stick(b);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(t.aAxes[i], 0) << i;
    // A missing hat must not read as 0, since 0 means pushed up.
    EXPECT_EQ(t.iHat, JoypadSource::kHatCentred);
}

TEST_F(JoypadSourceTest, ControllersGiveTheirButtonBitsTriggerBytesAndUpwardThumbs)
{
    Virtual &p = v.AttachPad("Pad");
    ASSERT_TRUE(s->OpenPad(p.iID));
    // The guide button has no bit of its own, so pressing it has to leave the mask at 0.
    const std::pair<int, uint16_t> aButtons[] =
    {
        { SDL_CONTROLLER_BUTTON_A, JoypadSource::kPadA }, { SDL_CONTROLLER_BUTTON_B, JoypadSource::kPadB },
        { SDL_CONTROLLER_BUTTON_X, JoypadSource::kPadX }, { SDL_CONTROLLER_BUTTON_Y, JoypadSource::kPadY },
        { SDL_CONTROLLER_BUTTON_BACK, JoypadSource::kPadBack }, { SDL_CONTROLLER_BUTTON_GUIDE, 0 },
        { SDL_CONTROLLER_BUTTON_START, JoypadSource::kPadStart },
        { SDL_CONTROLLER_BUTTON_LEFTSTICK, JoypadSource::kPadLeftThumb }, { SDL_CONTROLLER_BUTTON_RIGHTSTICK, JoypadSource::kPadRightThumb },
        { SDL_CONTROLLER_BUTTON_LEFTSHOULDER, JoypadSource::kPadLeftShoulder }, { SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, JoypadSource::kPadRightShoulder },
        { SDL_CONTROLLER_BUTTON_DPAD_UP, JoypadSource::kPadUp }, { SDL_CONTROLLER_BUTTON_DPAD_DOWN, JoypadSource::kPadDown },
        { SDL_CONTROLLER_BUTTON_DPAD_LEFT, JoypadSource::kPadLeft }, { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, JoypadSource::kPadRight },
    };
    for (const auto &b : aButtons)
    {
        ASSERT_TRUE(v.SetButton(p, b.first, true));
        // Compares the whole mask while one button is held, so a stray second bit would fail too.
        // The release below keeps the next row to a single button.
        EXPECT_EQ(Pad(p).iButtons, b.second) << b.first;
        ASSERT_TRUE(v.SetButton(p, b.first, false));
    }

    // SDL value -> trigger byte; thumb value -> up-positive thumb
    struct Case { int16_t iAxis; uint8_t iTrigger; int32_t iUp; };
    // A trigger is the SDL value divided by 128, rounded down, with negatives as 0: 3967 gives 30,
    // 3968 gives 31 and 32767 gives 255. SDL's vertical axis grows downward, so it is negated;
    // -32768 becomes 32768, which does not fit 16 bits and is why iUp is wider.
    const Case aCases[] =
    {
        { -32768, 0, 32768 }, { 0, 0, 0 }, { 127, 0, -127 }, { 128, 1, -128 }, { 3967, 30, -3967 },
        { 3968, 31, -3968 }, { 32767, 255, -32767 },
    };
    for (const Case &c : aCases)
    {
        ASSERT_TRUE(v.SetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.iAxis));
        ASSERT_TRUE(v.SetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.iAxis));
        ASSERT_TRUE(v.SetAxis(p, SDL_CONTROLLER_AXIS_LEFTX, c.iAxis));
        ASSERT_TRUE(v.SetAxis(p, SDL_CONTROLLER_AXIS_LEFTY, c.iAxis));
        ASSERT_TRUE(v.SetAxis(p, SDL_CONTROLLER_AXIS_RIGHTX, c.iAxis));
        ASSERT_TRUE(v.SetAxis(p, SDL_CONTROLLER_AXIS_RIGHTY, c.iAxis));
        const JoypadSource::PadState o = Pad(p);
        EXPECT_EQ(o.iLeftTrigger, c.iTrigger) << c.iAxis;
        EXPECT_EQ(o.iRightTrigger, c.iTrigger) << c.iAxis;
        // The horizontal axes keep their sign; only the vertical ones are turned round.
        EXPECT_EQ(o.iLeftX, c.iAxis);
        EXPECT_EQ(o.iRightX, c.iAxis);
        EXPECT_EQ(o.iLeftY, c.iUp);
        EXPECT_EQ(o.iRightY, c.iUp);
    }
}

TEST_F(JoypadSourceTest, RumbleHoldsItsStrengthAndIsSentAgainBeforeSDLStopsIt)
{
    Virtual &a = v.AttachStick("", 2, 2, 0, true);
    JoypadSource::StickInfo o;
    ASSERT_TRUE(s->OpenStick(a.iID, o));
    EXPECT_FALSE(s->SetForce(a.iID, 1.0f));             // no effect made yet
    ASSERT_TRUE(s->CreateForceEffect(a.iID));

    // SDL passes a rumble on only when its strength changes.
    const std::pair<float, uint16_t> aForces[] =
    {
        { 0.5f, 32767 }, { -1.0f, 65535 }, { 0.25f, 16383 }, { 2.0f, 65535 }, { NAN, 0 }, { 0.25f, 16383 },
    };
    // The strength is the size of the force, at most 1, times 65535 and cut to a whole number: 0.5
    // gives 32767, 0.25 gives 16383, and both -1 and 2 give 65535. NaN counts as no force.
    // Neighbouring rows differ in strength, so each one does reach the device.
    for (const auto &f : aForces)
    {
        // Emptied before each force, so the comparison fails if a call sends nothing or sends
        // twice.
        a.aRumbles.clear();
        EXPECT_TRUE(s->SetForce(a.iID, f.first));
        EXPECT_EQ(a.aRumbles, (Rumbles{ { f.second, f.second } })) << f.first;
    }

    // Held, it is sent again before SDL's cap runs out; SDL then only moves the rumble's end, which
    // the device does not see. No other strength reaches the device meanwhile.
    a.aRumbles.clear();
    // Moves the clock just as far as a refresh falls due, with 0.25 still held from the last row.
    iNow += JoypadSource_Sdl::kRumbleRefreshMs;
    s->Update();
    ASSERT_TRUE(s->SetForce(a.iID, 0.0f));
    // Long after the force was set to 0, an update must not bring the earlier strength back; the
    // single pair of zeros is all the device may have seen.
    iNow += 10 * JoypadSource_Sdl::kRumbleRefreshMs;
    s->Update();
    EXPECT_EQ(a.aRumbles, (Rumbles{ { 0, 0 } }));
    // The device now refuses rumbles. 0.75 differs from the current 0, so SDL does pass it on, and
    // the refusal has to come back through SetForce.
    a.iRumbleResult = -1;
    EXPECT_FALSE(s->SetForce(a.iID, 0.75f));
}

TEST_F(JoypadSourceTest, ArrivalsComeThroughThePumpAndRemovalsReadAsUnplugged)
{
    EXPECT_FALSE(s->TakeArrivals());
    Virtual &a = v.AttachStick("", 2, 2, 0, false);
    Virtual &p = v.AttachPad("Pad");
    EXPECT_FALSE(s->TakeArrivals());                    // not before the pump
    Pump();
    EXPECT_TRUE(s->TakeArrivals());
    // Taking the arrivals clears them, and two devices in one pump raise the flag just once.
    EXPECT_FALSE(s->TakeArrivals());

    JoypadSource::StickInfo o;
    ASSERT_TRUE(s->OpenStick(a.iID, o));
    ASSERT_TRUE(s->OpenPad(p.iID));
    v.Detach(a);
    v.Detach(p);
    JoypadSource::StickState t;
    JoypadSource::PadState q;
    EXPECT_EQ(s->ReadStick(a.iID, t), JoypadSource::kUnplugged);   // before the pump: SDL knows already
    Pump();
    // The pump brings the removal event, but the device stays open and keeps reading as unplugged
    // until it is closed.
    EXPECT_EQ(s->ReadStick(a.iID, t), JoypadSource::kUnplugged);
    EXPECT_EQ(s->ReadPad(p.iID, q), JoypadSource::kUnplugged);
    EXPECT_EQ(Listed(a.iID), -1);
    // A removal does not count as an arrival.
    EXPECT_FALSE(s->TakeArrivals());
    s->Close(a.iID);
    s->Close(p.iID);
    // After Close the ID is simply not open, which reads as kFailed instead of kUnplugged.
    EXPECT_EQ(s->ReadStick(a.iID, t), JoypadSource::kFailed);
}

TEST_F(JoypadSourceTest, TheLastReferenceStopsSDLAndClosesEveryDevice)
{
    EXPECT_TRUE(JoypadSource_Sdl::IsStarted());
    // A second reference on top of the one from SetUp, so the first Stop below must leave SDL and
    // the open stick alone.
    ASSERT_TRUE(s->Start());
    Virtual &a = v.AttachStick("", 2, 2, 0, false);
    JoypadSource::StickInfo o;
    ASSERT_TRUE(s->OpenStick(a.iID, o));
    s->Stop();
    EXPECT_TRUE(JoypadSource_Sdl::IsStarted());
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    s->Stop();
    EXPECT_FALSE(JoypadSource_Sdl::IsStarted());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    JoypadSource::StickState t;
    // The stick was never closed by hand; the last Stop did that, so its ID is no longer known.
    EXPECT_EQ(s->ReadStick(a.iID, t), JoypadSource::kFailed);
    EXPECT_EQ(s->GetDevices(nullptr, 0), 0u);
    s->Update();                                        // harmless while stopped
    ASSERT_TRUE(s->Start());                            // for TearDown
}
