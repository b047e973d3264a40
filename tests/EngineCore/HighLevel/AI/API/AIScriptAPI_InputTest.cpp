// Package "input" through the Lua harness on the kernel's input device: a scripted joypad source
// with one game controller (slot 1, an Xbox 360 pad), a stand-in Wii remote reader in slot 0 that
// reports battery 0xCC and an attached extension and records what it is sent, and a window to read
// input for. User 0 (__handle(3)) is local, user 2 distant.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Input.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "support/FakeJoypadSource.h"
#include "support/HUDInputScript.h"
#include "support/HUDTreeTestAccess.h"
#include "support/ScriptHarness.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

INPDevice &Device( ) { return *Kernel::GetInstance()->pINPDevice; }

class StandInWiimote : public INPDevice::WiimoteHook
{
public:
    bool        bConnected      = false;
    std::vector<std::string> aCalls;

    bool        Connect         ( ) override                { return bConnected = true; }
    void        Disconnect      ( ) override                { bConnected = false; }
    bool        IsConnected     ( ) const override          { return bConnected; }
    void        CopyInto        ( INPDevice::Joypad &o ) override { o.iBatteryLevel = 0xCC; o.bExtensionAttached = true; }
    void        SetRumble       ( float f ) override        { aCalls.push_back("rumble " + Num(f)); }
    void        EnableMotionSensors( bool b ) override      { aCalls.push_back(std::string("motion ") + (b ? "on" : "off")); }
    void        EnableIRSensors ( bool b ) override         { aCalls.push_back(std::string("ir ") + (b ? "on" : "off")); }
    static std::string Num( float f ) { char a[32]; snprintf(a, sizeof(a), "%g", double(f)); return a; }
};

class InputCaseTest : public ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld & ) override
    {
        INPDevice::SetWindow(&iWindow);
        INPDevice::SetWiimoteHook(&oRemote);
        oSource.Attach(true, "Pad");
        ASSERT_TRUE(Device().EnableJoypadHandling());
        Device().Update();
    }
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        Device().DisableJoypadHandling();
        Device().DisableVirtualMouseHandling();
        Device().SetVirtualMousePos(Vector2(0.0f, 0.0f));
        for (uint8_t b = 0; b < 8; ++b) Device().SetVirtualMouseButtonState(b, false);
        INPDevice::SetWiimoteHook(nullptr);
        INPDevice::SetWindow(nullptr);
    }
    std::string Calls( )
    {
        Device().Update();                                          // sends a changed rumble
        std::string s;
        for (const std::string &c : oRemote.aCalls) s += (s.empty() ? "" : ", ") + c;
        oRemote.aCalls.clear();
        return s;
    }

    int iWindow = 0;
    StandInWiimote oRemote;
    FakeJoypadSource oSource;
};

// u: local user, d: distant user
#define USERS "local I, u, d = input, __handle(3), application.getUser(2) "

const ScriptCase aCases[] = {
    { "JoypadQueries", "", 0,
      USERS "return I.getJoypadType(u, 0), I.getJoypadType(u, 1), I.getJoypadType(u, 2), I.isJoypadExtensionAttached(u, 0), "
            "I.isJoypadExtensionAttached(u, 1), I.getJoypadBatteryLevel(u, 0), I.getJoypadBatteryLevel(u, 2)",
      "2, 6, 0, true, false, 0.800000012, 0", "" },
    { "JoypadNumbersKeepTheirLowByte", "", 0,
      USERS "return I.getJoypadType(u, 256), I.getJoypadType(u, 257.9), I.getJoypadType(u, 8), I.getJoypadType(u, 255), "
            "I.getJoypadType(u, -255), I.getJoypadType(u, '1'), I.getJoypadType(u), I.getJoypadBatteryLevel(u, 264)",
      "2, 6, 0, 0, 6, 6, 2, 0", "" },
    { "DistantOrUnresolvedUsersGiveNeutralResults", "", 0,
      USERS "return I.getJoypadType(d, 0), I.getJoypadType(nil, 0), I.getJoypadType(__handle(4), 0), I.getJoypadType('0', 0), "
            "I.isJoypadExtensionAttached(d, 0), I.getJoypadBatteryLevel(d, 0), I.enableMultiTouch(d, false), "
            "I.enableVirtualMouse(d, true), I.enableVirtualMouse({}, true), I.enableMultiTouch(nil, false)",
      "0, 0, 0, 0, false, 0, false, false, false, false", "" },
    { "MultiTouchIsNeverAvailable", "", 0,
      USERS "return I.enableMultiTouch(u, true), I.enableMultiTouch(u, false), I.enableMultiTouch(u), I.enableMultiTouch(u, 0)",
      "false, true, true, false", "" },
    { "VirtualMouseSwitch", "", 0,
      USERS "return I.enableVirtualMouse(u, true), I.enableVirtualMouse(u, nil)",
      "true, true", "" },
    { "KeyCodesAndJoypadConstants", "", 0,
      "local I = input return I.kJoypadTypePhone, I.kJoypadTypeIPhone, I.kJoypadButtonXbox360Y, I.kJoypadButtonXbox360X, "
      "I.kKeyBackspace, I.kKeyMenu, I.kKeyF12, I.kKey9, I.kCurrentUser, I.kEventTypeOnJoypadButtonUp",
      "3, 3, 2, 3, 76, 115, 55, 65, 255, 8", "" },
    { "HostileArgumentsAreQuiet", "", 0,
      USERS "I.setJoypadVibrationsMagnitude(u, {}, 'x') I.enableJoypadMotionSensors(u, {}, {}) I.setVirtualMousePosition(u, {}, nil) "
            "I.setVirtualMouseButtonDown(u, 0/0, true) I.bindEvent() I.bindEvent(nil, {}, 'k', 2^40, {}) I.scanDevices(1, 2) "
            "return I.getJoypadType(u, 0/0), I.getJoypadType(u, 2^40), I.getJoypadBatteryLevel(u, -1)",
      "2, 2, 0", "" },
};

VELMO_SCRIPT_CASES(InputCaseTest, Input, aCases)

// Magnitudes reach the remote clamped to -1 .. 1 once they change; joypads without force feedback
// and distant users change nothing
TEST_F(InputCaseTest, VibrationMagnitudeIsClampedAndStoredWhenItChanges)
{
    struct Row { const char *pCall, *pSent; };
    const Row aRows[] = {
        { "I.setJoypadVibrationsMagnitude(u, 0, 2)", "rumble 1" },
        { "I.setJoypadVibrationsMagnitude(u, 0, 1)", "" },                  // unchanged: not sent again
        { "I.setJoypadVibrationsMagnitude(u, 256, -5)", "rumble -1" },
        { "I.setJoypadVibrationsMagnitude(u, 0, 0.25)", "rumble 0.25" },
        { "I.setJoypadVibrationsMagnitude(u, 0, 0/0)", "rumble -1" },       // NaN is not greater than -1
        { "I.setJoypadVibrationsMagnitude(u, 0)", "rumble 0" },             // missing: 0
        { "I.setJoypadVibrationsMagnitude(u, 0, 1/0)", "rumble 1" },
        { "I.setJoypadVibrationsMagnitude(d, 0, 0.5)", "" },
        { "I.setJoypadVibrationsMagnitude(nil, 0, 0.5)", "" },
        { "I.setJoypadVibrationsMagnitude(u, 8, 0.5)", "" },
        { "I.setJoypadVibrationsMagnitude(u, 1, 0.5)", "" },                // the pad has no force feedback
    };
    for (const Row &r : aRows)
    {
        EXPECT_EQ(w->Call(std::string(USERS) + r.pCall), "") << r.pCall;
        EXPECT_EQ(Calls(), r.pSent) << r.pCall;
    }
    EXPECT_EQ(AIScriptAPI_Input::ClampMagnitude(-1.0f), -1.0f);
    EXPECT_EQ(AIScriptAPI_Input::ClampMagnitude(0.999f), 0.999f);
}

TEST_F(InputCaseTest, SensorsOnlyForJoypadZeroOfALocalUser)
{
    EXPECT_EQ(w->Call(USERS "I.enableJoypadMotionSensors(u, 0, true) I.enableJoypadIRMotionSensors(u, 256, true) "
                            "I.enableJoypadMotionSensors(u, 1, true) I.enableJoypadIRMotionSensors(u, 7, true) "
                            "I.enableJoypadMotionSensors(d, 0, false) I.enableJoypadIRMotionSensors(nil, 0, false) "
                            "I.enableJoypadMotionSensors(u, 0) I.enableJoypadIRMotionSensors(u, 0, nil)"), "");
    EXPECT_EQ(Calls(), "motion on, ir on, motion off, ir off");

    // With joypad handling off the device does nothing
    Device().DisableJoypadHandling();
    EXPECT_EQ(w->Call(USERS "I.enableJoypadMotionSensors(u, 0, true) return I.getJoypadType(u, 0)"), "0");
    EXPECT_EQ(Calls(), "");
}

TEST_F(InputCaseTest, VirtualMouseReplacesTheRealOne)
{
    INPDevice &d = Device();
    d.ExternalSetMousePos(Vector2(0.5f, 0.5f));
    d.ExternalSetMouseButtonState(1, true);
    d.Update();
    EXPECT_EQ(w->Call(USERS "I.setVirtualMouseButtonDown(u, 0, true) I.setVirtualMouseButtonDown(u, 3.7, true) "
                            "I.setVirtualMouseButtonDown(u, 8, true) I.setVirtualMouseButtonDown(u, 264, true) "
                            "I.setVirtualMousePosition(u, -3, 0.25) I.setVirtualMousePosition(d, 9, 9) "
                            "I.setVirtualMouseButtonDown(d, 5, true) return I.enableVirtualMouse(u, true)"), "true");
    EXPECT_TRUE(d.IsVirtualMouseHandled());
    EXPECT_EQ(d.GetMousePos().x, -3.0f);                             // not clamped
    EXPECT_EQ(d.GetMousePos().y, 0.25f);
    const bool aExpected[8] = { true, false, false, true, false, false, false, false };
    for (uint8_t b = 0; b < 8; ++b) EXPECT_EQ(d.IsMouseButtonDown(b), aExpected[b]) << int(b);

    // A distant user leaves the switch; the local one turns it off and the real mouse is back
    EXPECT_EQ(w->Call(USERS "return I.enableVirtualMouse(d, false)"), "false");
    EXPECT_TRUE(d.IsVirtualMouseHandled());
    EXPECT_EQ(w->Call(USERS "I.setVirtualMouseButtonDown(u, 0, false) return I.enableVirtualMouse(u, false)"), "true");
    EXPECT_FALSE(d.IsVirtualMouseHandled());
    EXPECT_EQ(d.GetMousePos().x, 0.5f);
    EXPECT_TRUE(d.IsMouseButtonDown(1));
    EXPECT_FALSE(d.IsMouseButtonDown(0));
    d.ExternalSetMouseButtonState(1, false);
    d.Update();
}

// A new joystick is found by the rescan, which places every joypad anew
TEST_F(InputCaseTest, ScanDevicesFindsANewJoystick)
{
    const char *pTypes = "input.scanDevices() local u, r = __handle(3), '' for j = 0, 7 do r = r .. input.getJoypadType(u, j) end return r";
    EXPECT_EQ(w->Call(pTypes), "\"26000000\"");
    oSource.Attach(false, "Stick");
    EXPECT_EQ(w->Call(pTypes), "\"21600000\"");                   // the stick before the pads, as the scan places them
    EXPECT_EQ(w->Call(pTypes), "\"21600000\"");                   // nothing changed: no new scan
}

// Hidden bindEvent: the default user's HUD tree gets the mapping, hUser unread, the filter unmasked
TEST_F(InputCaseTest, BindEventAppendsToTheDefaultUsersTree)
{
    Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    ASSERT_NE(pGame, nullptr);
    HUDTree *t = w->pUser->GetHUDTree();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(pGame->GetDefaultPlayer(), w->pUser);
    EXPECT_EQ(w->Call("local I = input I.bindEvent(application.getUser(2), I.kEventTypeOnKeyboardKeyDown, I.kKeyA, I.kCurrentUser, 'Hero') "
                      "I.bindEvent(nil, 1, 0x123457, 1.9, 12) I.bindEvent(nil, 260, -1, -2) I.bindEvent(nil, 8, 3, 0, 'ns/Model')"), "");
    typedef HUDTreeTestAccess A;
    ASSERT_EQ(A::GetInputEventMappingCount(t), 4u);
    struct Row { uint32_t iEvent, iTarget; const char *pModel; };
    const Row aRows[] = {
        { 0x04000000u, 255u, "Hero" },
        { 0x01000000u | 0x123457u, 1u, "12" },
        { 0x04000000u | 0xFFFFFFFFu, 0xFFFFFFFEu, "" },              // the filter is not masked
        { 0x08000003u, 0u, "ns/Model" },                            // the name is kept as given
    };
    for (uint32_t i = 0; i < 4; ++i)
    {
        const HUDTree::InputEventMapping &o = A::GetInputEventMappingAt(t, i);
        EXPECT_EQ(o.iEvent, aRows[i].iEvent) << i;
        EXPECT_EQ(o.iTarget, aRows[i].iTarget) << i;
        EXPECT_STREQ(o.sModel.GetSafeBuffer(), aRows[i].pModel) << i;
    }

}

// A key event reaches the model bindEvent named, on the user (the model runs on user 0)
TEST_F(InputCaseTest, BoundKeyEventReachesTheModel)
{
    HUDTree *t = w->pUser->GetHUDTree();
    ASSERT_NE(t, nullptr);
    AIModel *pHero = w->Model("AI/Hero");
    w->Handler(pHero, "onKeyboardKeyDown", "k", "");
    ASSERT_NE(w->pUser->GetAIController()->AddAIInstance(pHero), nullptr);
    EXPECT_EQ(w->Call("input.bindEvent(nil, input.kEventTypeOnKeyboardKeyDown, input.kKeyA, input.kCurrentUser, 'Hero')"), "");
    VelmoTest::HUDInputScript s(t);
    s.Frame();
    s.Messages();
    s.Key(INPDevice::kKeyA, true).Key(uint8_t(INPDevice::kKeyA + 1), true);
    s.Frame();
    EXPECT_EQ(s.Messages(), std::vector<std::string>{ "u0/Hero/onKeyboardKeyDown(0)" });
    s.Key(INPDevice::kKeyA, false).Key(uint8_t(INPDevice::kKeyA + 1), false);
    s.Frame();
}

// The 146 constants in record order, transcribed from the tables; hidden ones marked *
TEST(InputPackage, ConstantsInRecordOrder)
{
    std::string sExpected =
        "kJoypadTypeNone=0 kJoypadTypeStandard=1 kJoypadTypeWiimote=2 kJoypadTypePhone=3 *kJoypadTypeIPhone=3 kJoypadTypePSP=4 kJoypadTypePS3=5 ";
    const char *aWiimote[] = { "A", "B", "One", "Two", "Minus", "Home", "Plus", "Up", "Down", "Left", "Right", "Z", "C" };
    for (int i = 0; i < 13; ++i) sExpected += std::string("kJoypadButtonWiimote") + aWiimote[i] + "=" + std::to_string(i) + " ";
    const char *aPSP[] = { "Cross", "Circle", "Triangle", "Square", "L", nullptr, "R", "Up", "Down", "Left", "Right", "Select", "Start" };
    for (int i = 0; i < 13; ++i) if (aPSP[i]) sExpected += std::string("kJoypadButtonPSP") + aPSP[i] + "=" + std::to_string(i) + " ";
    const char *aPS3[] = { "Cross", "Circle", "Triangle", "Square", "L1", nullptr, "R1", "Up", "Down", "Left", "Right", "Select", "Start", "L2", "R2", "L3", "R3" };
    for (int i = 0; i < 17; ++i) if (aPS3[i]) sExpected += std::string("kJoypadButtonPS3") + aPS3[i] + "=" + std::to_string(i) + " ";
    sExpected += "kKeyUp=30 kKeyDown=31 kKeyRight=32 kKeyLeft=33 kKeySpace=36 kKeyReturn=35 kKeyEscape=34 kKeyTab=43 "
                 "kKeyLControl=26 kKeyRControl=27 kKeyLShift=28 kKeyRShift=29 kKeyLAlt=112 kKeyRAlt=113 kKeyPageUp=37 "
                 "kKeyPageDown=38 kKeyHome=39 kKeyEnd=40 kKeyInsert=41 kKeyDelete=42 kKeyBackspace=76 ";
    for (int i = 0; i < 26; ++i) sExpected += std::string("kKey") + char('A' + i) + "=" + std::to_string(i) + " ";
    for (int i = 1; i <= 12; ++i) sExpected += "kKeyF" + std::to_string(i) + "=" + std::to_string(43 + i) + " ";
    for (int i = 0; i <= 9; ++i) sExpected += "kKey" + std::to_string(i) + "=" + std::to_string(56 + i) + " ";
    sExpected += "kKeyMenu=115 kJoypadTypeXbox360=6 kJoypadButtonXbox360A=0 kJoypadButtonXbox360B=1 kJoypadButtonXbox360Y=2 "
                 "kJoypadButtonXbox360X=3 kJoypadButtonXbox360LShoulder=4 kJoypadButtonXbox360RShoulder=6 kJoypadButtonXbox360Up=7 "
                 "kJoypadButtonXbox360Down=8 kJoypadButtonXbox360Left=9 kJoypadButtonXbox360Right=10 kJoypadButtonXbox360Back=11 "
                 "kJoypadButtonXbox360Start=12 kJoypadButtonXbox360LThumb=15 kJoypadButtonXbox360RThumb=16 "
                 "kJoypadButtonXbox360LTrigger=13 kJoypadButtonXbox360RTrigger=14 "
                 "*kEventTypeOnMouseMove=0 *kEventTypeOnMouseButtonDown=1 *kEventTypeOnMouseButtonUp=2 *kEventTypeOnKeyboardKeyDown=4 "
                 "*kEventTypeOnKeyboardKeyUp=5 *kEventTypeOnJoypadStickMove=6 *kEventTypeOnJoypadButtonDown=7 "
                 "*kEventTypeOnJoypadButtonUp=8 *kCurrentUserMainCamera=0 *kCurrentUserMainObject=1 *kCurrentUser=255 ";
    const AIScriptAPI_Input &p = AIScriptAPI_Input::oInstance;
    std::string s;
    for (uint32_t i = 0; i < p.GetConstantCount(); ++i)
    {
        const ScriptAPIConstant *c = p.GetConstantAt(i);
        s += std::string(c->bHidden ? "*" : "") + c->pName + "=" + std::to_string(int(c->uValue.fNumber)) + " ";
    }
    EXPECT_EQ(s, sExpected);
    EXPECT_EQ(p.GetConstantCount(), 146u);
    EXPECT_EQ(p.GetFunctionCount(), 12u);
    EXPECT_STREQ(p.GetFunctionAt(11)->pName, "bindEvent");
    EXPECT_TRUE(p.GetFunctionAt(11)->bHidden);
}

} // namespace
