// Package "input" on SDL's virtual joysticks: the kernel's input device reads a virtual joystick
// with rumble (slot 0) and a game controller (slot 1) through a window of SDL's offscreen driver;
// the script reads their types and drives the joystick's rumble.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/WindowSystem.h"
#include "support/ScopedEnv.h"
#include "support/ScriptWorld.h"
#include "support/TestNeeds.h"
#include "support/VirtualJoysticks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::EngineCore::Win32;
typedef std::vector<std::pair<uint16_t, uint16_t>> Rumbles;

namespace {

LRESULT QuietProc( HWND, uint32_t, WPARAM, LPARAM ) { return 0; }

void Frame( )
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) { }
    Kernel::GetInstance()->pINPDevice->Update();
}

} // namespace

TEST(AIScriptAPI_InputSdlTest, TypesAndRumbleOfVirtualJoysticks)
{
    ScopedEnv oDriver {"SDL_VIDEODRIVER", "offscreen"};
    VideoSubsystem::Scope oVideo;
    if (!oVideo.IsUp()) VELMO_NEEDS(kWindow, "no SDL video with the offscreen driver");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
    VelmoTest::ScriptWorld w;
    INPDevice &d = *Kernel::GetInstance()->pINPDevice;
    {
        VirtualJoysticks v;
        WNDCLASSA c;
        c.lpfnWndProc = QuietProc;
        c.lpszClassName = "AIScriptAPI_InputSdlTest";
        ASSERT_NE(RegisterClassA(&c), 0);
        HWND h = CreateWindowExA(0, "AIScriptAPI_InputSdlTest", "", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        INPDevice::SetWindow(h);
        INPDevice::SetWiimoteHook(nullptr);
        VirtualJoysticks::Device &a = v.AttachStick("Rumbler", 2, 2, 0, true);
        v.AttachPad("Pad");
        ASSERT_TRUE(d.EnableJoypadHandling());

        const char *pTypes = "local u, r = __handle(3), '' for j = 0, 8 do r = r .. input.getJoypadType(u, j) end "
                             "return r, input.getJoypadType(application.getUser(2), 0), input.getJoypadBatteryLevel(__handle(3), 1)";
        EXPECT_EQ(w.Call(pTypes), "\"160000000\", 0, 1");

        // The magnitude reaches the joystick clamped, once per change; the controller has no force feedback
        EXPECT_EQ(w.Call("local u = __handle(3) input.setJoypadVibrationsMagnitude(u, 0, 0.5) input.setJoypadVibrationsMagnitude(u, 1, 1)"), "");
        Frame();
        Frame();
        EXPECT_EQ(a.aRumbles, (Rumbles{ { 32767, 32767 } }));
        EXPECT_EQ(w.Call("input.setJoypadVibrationsMagnitude(__handle(3), 256, 7)"), "");
        Frame();
        EXPECT_EQ(a.aRumbles.back(), (std::pair<uint16_t, uint16_t>(65535, 65535)));
        const size_t n = a.aRumbles.size();
        EXPECT_EQ(w.Call("input.setJoypadVibrationsMagnitude(application.getUser(2), 0, 0)"), "");
        Frame();
        EXPECT_EQ(a.aRumbles.size(), n);                            // a distant user changes nothing

        // Unplugged and scanned again: the controller moves up
        v.Detach(a);
        Frame();
        EXPECT_EQ(w.Call("input.scanDevices() return input.getJoypadType(__handle(3), 0)"), "6");

        d.DisableJoypadHandling();
        INPDevice::SetWindow(nullptr);
        DestroyWindow(h);
        UnregisterClassA("AIScriptAPI_InputSdlTest", nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
