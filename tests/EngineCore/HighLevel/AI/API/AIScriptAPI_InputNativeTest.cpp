// Package "input" through its native callbacks, on the kernel's input device set up as in the Lua
// tests (slot 0 a stand-in Wii remote with battery 0xCC and an extension, slot 1 a game controller):
// every query gives its Lua twin's result over a table of users and joypad numbers, and the setters
// reach the device as the Lua binding's do.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "support/FakeJoypadSource.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
typedef NativeCallHarness::Arg Arg;

namespace {

// Reads the kernel's pointer at each call and dereferences it directly, so it needs a kernel with
// an input device. The fixture uses it from SetUp on, when its members, the harness among them,
// are already built.
INPDevice &Device( ) { return *Kernel::GetInstance()->pINPDevice; }

// Records what the device asks of the remote as words in sCalls, each entry ending in a space, so
// a test can compare both the calls and their order with one string.
class StandInWiimote : public INPDevice::WiimoteHook
{
public:
    bool        bConnected      = false;
    std::string sCalls;

    bool        Connect         ( ) override                { return bConnected = true; }
    void        Disconnect      ( ) override                { bConnected = false; }
    bool        IsConnected     ( ) const override          { return bConnected; }
    // The battery byte 0xCC is 204, and 204 / 255 = 0.8, which is the level the battery query is
    // expected to return.
    void        CopyInto        ( INPDevice::Joypad &o ) override { o.iBatteryLevel = 0xCC; o.bExtensionAttached = true; }
    // The %g format drops trailing zeros, so 1.0 is logged as 'rumble 1 ' and 0.5 as 'rumble 0.5
    // '; the expected strings depend on that form.
    void        SetRumble       ( float f ) override        { char a[32]; snprintf(a, sizeof(a), "rumble %g ", double(f)); sCalls += a; }
    void        EnableMotionSensors( bool b ) override      { sCalls += b ? "motion on " : "motion off "; }
    void        EnableIRSensors ( bool b ) override         { sCalls += b ? "ir on " : "ir off "; }
};

class AIScriptAPI_InputNativeTest : public ::testing::Test
{
protected:
    // The window, the remote's hook and the pad are in place before joypad handling is enabled, so
    // that enabling it and the first Update can find both devices. The tests count on the remote
    // as joypad 0 and the pad as joypad 1.
    void SetUp( ) override
    {
        INPDevice::SetWindow(&iWindow);
        INPDevice::SetWiimoteHook(&oRemote);
        oSource.Attach(true, "Pad");
        ASSERT_TRUE(Device().EnableJoypadHandling());
        Device().Update();
    }
    // The hook and the window are pointers to members of this fixture, set through static
    // functions, so they must be cleared before the members are destroyed. Handling is switched
    // off first, while both are still set.
    void TearDown( ) override
    {
        Device().DisableJoypadHandling();
        Device().DisableVirtualMouseHandling();
        // The setter test leaves buttons 0 and 7 down; this puts all eight back up.
        for (uint8_t b = 0; b < 8; ++b) Device().SetVirtualMouseButtonState(b, false);
        INPDevice::SetWiimoteHook(nullptr);
        INPDevice::SetWindow(nullptr);
    }
    // Runs an Update so that what the setters asked for has reached the remote, then hands over
    // the log and leaves it empty. Each call therefore reports only what arrived since the last
    // one.
    std::string Sent( )
    {
        Device().Update();
        std::string s;
        s.swap(oRemote.sCalls);
        return s;
    }

    // A user argument both ways: local, distant, nil, a scene
    struct User { const char *pLua; Arg oNative; };
    std::vector<User> Users( )
    {
        // Both columns of a row must describe the same argument, because the native result is
        // compared with the Lua result for it. The first row alone is the local user; the scene is
        // a live handle of the wrong kind.
        return { { "__handle(3)", Arg::Live(AIStack::kHandleUser) }, { "application.getUser(2)", Arg::Target(AIStack::kHandleUser, w.pDistantUser) },
                 { "nil", Arg::Nil() }, { "__handle(4)", Arg::Live(AIStack::kHandleScene) } };
    }

    // Its value is not used: only its address is passed, as a window pointer that is not null.
    int iWindow = 0;
    StandInWiimote oRemote;
    FakeJoypadSource oSource;
    // Declared last, so it is built after the remote and the joypad source and destroyed before
    // them.
    NativeCallHarness w;
};

TEST_F(AIScriptAPI_InputNativeTest, QueriesGiveTheLuaTwinsResults)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Number { const char *pLua; Arg oNative; };
    // Covers the conversion of a joypad number to a byte: 1.9 is cut to 1, 256 wraps to 0, and
    // both 257 and -255 wrap to 1. The NaN, text, nil and boolean rows check that both bindings
    // read such arguments alike.
    const Number aJoypads[] = {
        { "0", Arg::Number(0) }, { "1", Arg::Number(1) }, { "1.9", Arg::Number(1.9f) }, { "2", Arg::Number(2) }, { "8", Arg::Number(8) },
        { "256", Arg::Number(256) }, { "257", Arg::Number(257) }, { "-255", Arg::Number(-255) }, { "0/0", Arg::Number(kNaN) },
        { "'1'", Arg::Text("1") }, { "nil", Arg::Nil() }, { "true", Arg::Boolean(true) },
    };
    const char *aQueries[] = { "getJoypadType", "isJoypadExtensionAttached", "getJoypadBatteryLevel" };
    uint32_t iDone = 0;
    for (const char *q : aQueries)
        for (const User &u : Users())
            for (const Number &j : aJoypads)
            {
                // Builds a script such as 'return input.getJoypadType(__handle(3), 257)'. Its
                // result is the expected value, so no table of answers has to be kept here.
                const std::string sLua = w.Call(std::string("return input.") + q + "(" + u.pLua + ", " + j.pLua + ")");
                const NativeCallHarness::Outcome r = w.CallNative((std::string("input.") + q).c_str(), { u.oNative, j.oNative });
                EXPECT_EQ(r.sResults, sLua) << q << "(" << u.pLua << ", " << j.pLua << ")";
                EXPECT_TRUE(r.bCanaryKept);
                ++iDone;
            }
    // Three queries, four users and twelve joypad numbers make 144 comparisons; the count shows
    // that no loop was cut short.
    EXPECT_EQ(iDone, 3u * 4u * 12u);
    // Fixed values back up the comparison with Lua, which could not notice an error shared by both
    // bindings. Here 257 - 256 = 1 selects the pad, whose type is 6.
    EXPECT_EQ(w.CallNative("input.getJoypadType", { Arg::Live(AIStack::kHandleUser), Arg::Number(257) }).sResults, "6");
    EXPECT_EQ(w.CallNative("input.getJoypadBatteryLevel", { Arg::Live(AIStack::kHandleUser), Arg::Number(0) }).sResults, "0.800000012");

    // Multi-touch and the virtual mouse switch answer as in Lua for every user
    for (const User &u : Users())
        for (bool b : { true, false })
        {
            const char *pB = b ? "true" : "false";
            // C++ does not fix which of the two calls runs first, so both ask for the same state.
            EXPECT_EQ(w.CallNative("input.enableMultiTouch", { u.oNative, Arg::Boolean(b) }).sResults,
                      w.Call(std::string("return input.enableMultiTouch(") + u.pLua + ", " + pB + ")")) << u.pLua << " " << pB;
            EXPECT_EQ(w.CallNative("input.enableVirtualMouse", { u.oNative, Arg::Boolean(b) }).sResults,
                      w.Call(std::string("return input.enableVirtualMouse(") + u.pLua + ", " + pB + ")")) << u.pLua << " " << pB;
        }
}

TEST_F(AIScriptAPI_InputNativeTest, SettersReachTheDevice)
{
    const Arg u = Arg::Live(AIStack::kHandleUser), d = Arg::Target(AIStack::kHandleUser, w.pDistantUser);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Row { std::vector<Arg> aArgs; const char *pSent; };
    // Magnitudes are limited to the range -1 to 1: 2 becomes 1, -5 becomes -1, and NaN ends at -1.
    // A missing magnitude counts as 0 and is still sent. Joypad 256 wraps to 0 and reaches the
    // remote, while 8 and the distant user send nothing.
    const Row aVibrations[] = {
        { { u, Arg::Number(0), Arg::Number(2) }, "rumble 1 " },
        { { u, Arg::Number(256), Arg::Number(-5) }, "rumble -1 " },
        { { u, Arg::Number(0), Arg::Number(0.5f) }, "rumble 0.5 " },
        { { u, Arg::Number(0), Arg::Number(kNaN) }, "rumble -1 " },
        { { u, Arg::Number(0) }, "rumble 0 " },
        { { d, Arg::Number(0), Arg::Number(1) }, "" },
        { { u, Arg::Number(8), Arg::Number(1) }, "" },
        { { u, Arg::Number(1), Arg::Number(1) }, "" },              // no force feedback on the pad
    };
    for (const Row &r : aVibrations)
    {
        EXPECT_EQ(w.CallNative("input.setJoypadVibrationsMagnitude", r.aArgs).iReturned, 0);
        EXPECT_EQ(Sent(), r.pSent);
    }

    for (const char *p : { "input.enableJoypadMotionSensors", "input.enableJoypadIRMotionSensors" })
    {
        w.CallNative(p, { u, Arg::Number(0), Arg::Boolean(true) });
        w.CallNative(p, { u, Arg::Number(1), Arg::Boolean(false) });
        w.CallNative(p, { d, Arg::Number(0), Arg::Boolean(false) });
        // Joypad 256 wraps to 0 and nil reads as false, so this call is the one that logs the
        // 'off' entry. The two calls before it leave no trace, as one names the pad and the other
        // a distant user.
        w.CallNative(p, { u, Arg::Number(256), Arg::Nil() });
    }
    EXPECT_EQ(Sent(), "motion on motion off ir on ir off ");

    // Virtual mouse: buttons 0 to 7, the position unclamped, distant users ignored
    INPDevice &v = Device();
    EXPECT_EQ(w.CallNative("input.enableVirtualMouse", { u, Arg::Boolean(true) }).sResults, "true");
    // 7.5 is cut to 7, while 8, 264 (8 after wrapping to a byte) and -1 (255) fall outside the
    // eight buttons. Only the first and last digits of the string below are therefore 1.
    for (float b : { 0.0f, 7.5f, 8.0f, 264.0f, -1.0f }) w.CallNative("input.setVirtualMouseButtonDown", { u, Arg::Number(b), Arg::Boolean(true) });
    w.CallNative("input.setVirtualMouseButtonDown", { d, Arg::Number(3), Arg::Boolean(true) });
    w.CallNative("input.setVirtualMousePosition", { u, Arg::Number(-2), Arg::Number(0.5f) });
    w.CallNative("input.setVirtualMousePosition", { d, Arg::Number(9), Arg::Number(9) });
    std::string sButtons;
    for (uint8_t b = 0; b < 8; ++b) sButtons += v.IsMouseButtonDown(b) ? '1' : '0';
    EXPECT_EQ(sButtons, "10000001");
    EXPECT_EQ(v.GetMousePos().x, -2.0f);
    EXPECT_EQ(v.GetMousePos().y, 0.5f);
    EXPECT_EQ(w.CallNative("input.enableVirtualMouse", { d, Arg::Boolean(false) }).sResults, "false");
    // The distant user's request to switch off returned false and must not have changed the local
    // state.
    EXPECT_TRUE(v.IsVirtualMouseHandled());

    // The rescan: a new joystick is placed
    oSource.Attach(false, "Stick");
    EXPECT_EQ(w.CallNative("input.scanDevices", { }).iReturned, 0);
    // Joypad 1 answered 6 in the query test, where the pad held it; after the rescan it must
    // answer 1.
    EXPECT_EQ(w.CallNative("input.getJoypadType", { u, Arg::Number(1) }).sResults, "1");
}

} // namespace
