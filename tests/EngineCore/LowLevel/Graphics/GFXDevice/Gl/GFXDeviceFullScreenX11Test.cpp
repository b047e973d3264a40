// Full screen on a real X server (CTest label x11: run under Xvfb): the OpenGL target covers the
// desktop, another window takes the focus (xdotool), and the embedded client's device returns to
// its saved window. Skipped without an X display or xdotool (failed when VELMO_REQUIRE_WINDOW is set).

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/DisplayPlatform.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace Corvane::EngineCore;

namespace {

// Pumps the message layer (and so the watches' after-pump work) until the condition holds, by
// default bounded only against a hang
template <typename F> bool PumpUntil( F fCondition, int iMilliseconds = VelmoTest::kHangMilliseconds )
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMilliseconds);
    while (std::chrono::steady_clock::now() < tEnd)
    {
        Win32::MSG m;
        while (Win32::PeekMessageA(&m, nullptr, 0, 0, Win32::PM_REMOVE)) { }
        if (fCondition()) return true;
        SDL_Delay(10);
    }
    return fCondition();
}

} // namespace

TEST(GFXDeviceFullScreenX11Test, FocusLossReturnsTheEmbeddedClientToItsWindow)
{
    const char *pDisplay = std::getenv("DISPLAY");
    if (pDisplay == nullptr || *pDisplay == 0) VELMO_NEEDS(kWindow, "no X display (run under xvfb-run)");
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) VELMO_NEEDS(kWindow, "no xdotool");
    KeepGLDriverLoaded();
    ScopedEnv oDriver("SDL_VIDEODRIVER", "x11");
    // One display connection for the whole test: a virtual X server now and then refuses a
    // connection made right after another one closed.
    for (const auto tEnd = VelmoTest::HangDeadline(); !VideoSubsystem::Acquire() && std::chrono::steady_clock::now() < tEnd; ) SDL_Delay(50);
    ASSERT_TRUE(VideoSubsystem::IsUp());
    GFXDeviceContext::ResetCurrentForTests();
    Kernel::GetInstance()->eClientType = Kernel::kClientTypeEmbedded;
    {
        GFXDeviceTestAccess d;
        ASSERT_TRUE(d.Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, false));
        void *pWindow = d.GetDefaultRenderTarget()->pWindow;
        ASSERT_NE(pWindow, nullptr);
        SDL_Window *pNative = static_cast<SDL_Window *>(static_cast<Window *>(pWindow)->GetNativeHandle());
        DisplayPlatform *p = DisplayPlatform::GetInstance();
        p->SetWindowPosition(pWindow, 40, 30);
        ASSERT_TRUE(PumpUntil([&] { return (SDL_GetWindowFlags(pNative) & SDL_WINDOW_INPUT_FOCUS) != 0; }));

        int32_t dx = 0, dy = 0;
        uint16_t dw = 0, dh = 0;
        ASSERT_TRUE(p->GetDesktopBounds(dx, dy, dw, dh));
        ASSERT_TRUE(d.SwitchToFullScreen(0, 0));
        EXPECT_TRUE(d.GetFullScreenState());
        EXPECT_EQ(d.GetDefaultRenderTarget()->GetWidth(), dw);
        EXPECT_EQ(d.GetDefaultRenderTarget()->GetHeight(), dh);
        EXPECT_TRUE(PumpUntil([&] { int w = 0, h = 0; SDL_GetWindowSize(pNative, &w, &h); return w == dw && h == dh; }));
        EXPECT_FALSE(p->IsWindowBordered(pWindow));
        EXPECT_EQ(GFXDeviceTestAccess::SavedWindow().iX, 40);
        EXPECT_EQ(GFXDeviceTestAccess::SavedWindow().iWidth, 320);
        EXPECT_TRUE(d.BeginScene(true, true, true));
        EXPECT_TRUE(d.EndScene());
        EXPECT_TRUE(d.Swap());

        // Another window takes the focus: back to the saved window once the pump has returned.
        Window *pOther = Window::Create("VelmoFullScreenThief", 600, 500, 120, 80, 0, 0);
        ASSERT_NE(pOther, nullptr);
        PumpUntil([] { return false; }, 200);
        ASSERT_EQ(std::system("xdotool search --sync --name '^VelmoFullScreenThief$' windowfocus --sync >/dev/null 2>&1"), 0);
        EXPECT_TRUE(PumpUntil([&] { return !d.GetFullScreenState(); }));
        EXPECT_EQ(GFXDeviceTestAccess::SavedWindow().pWatchUser, nullptr);
        int32_t x = 0, y = 0;
        uint16_t w = 0, h = 0;
        EXPECT_TRUE(PumpUntil([&] { p->GetWindowSize(pWindow, w, h); return w == 320 && h == 240; }));
        p->GetWindowPosition(pWindow, x, y);
        EXPECT_EQ(x, 40);
        EXPECT_EQ(y, 30);
        EXPECT_EQ(d.GetDefaultRenderTarget()->GetWidth(), 320);
        EXPECT_FALSE(SDL_GetWindowFlags(pNative) & SDL_WINDOW_FULLSCREEN);
        EXPECT_FALSE(SDL_GetWindowFlags(pNative) & SDL_WINDOW_ALWAYS_ON_TOP);
        EXPECT_TRUE(d.Shutdown());
        pOther->Destroy();
    }
    Kernel::GetInstance()->eClientType = Kernel::kClientTypeStandalone;
    EXPECT_EQ(VideoSubsystem::GetUserCount(), 1u);
    VideoSubsystem::Release();
}
