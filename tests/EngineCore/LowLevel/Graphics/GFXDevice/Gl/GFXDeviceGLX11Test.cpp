// The OpenGL back-end in a real X11 window (CTest label x11: run under Xvfb). Skipped without an X
// display (failed when VELMO_REQUIRE_WINDOW is set).

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Opens multisampled, hidden and parented targets on an X display and checks the window state that
// SDL reports as well as the engine's own. The fixture takes one hold on the video subsystem
// before a test and gives it back afterwards, so devices and windows come and go while the
// connection stays open. Whatever a test creates must therefore be gone when its body ends,
// leaving just the fixture's hold. Log lines are gathered in this shared list, emptied for each
// test.
std::vector<std::string> aLines;
void OnLine( int, const char *p ) { aLines.emplace_back(p); }
bool Has( const std::string &s ) { return std::find(aLines.begin(), aLines.end(), s) != aLines.end(); }

class GFXDeviceGLX11Test : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        const char *pDisplay = std::getenv("DISPLAY");
        // An empty DISPLAY counts as none. This comes before Acquire, so a skipped test holds
        // nothing.
        if (pDisplay == nullptr || *pDisplay == 0) VELMO_NEEDS(kWindow, "no X display (run under xvfb-run)");
        KeepGLDriverLoaded();
        // One display connection for the whole test: a virtual X server now and then refuses a
        // connection made right after another one closed.
        for (const auto tEnd = VelmoTest::HangDeadline(); !VideoSubsystem::Acquire() && std::chrono::steady_clock::now() < tEnd; ) SDL_Delay(50);
        // The loop above also ends at its deadline; this tells the two outcomes apart and keeps
        // the test body from running without a display.
        ASSERT_TRUE(VideoSubsystem::IsUp());
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
        GFXDeviceContext::ResetCurrentForTests();
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        // GoogleTest calls TearDown even when SetUp skipped or failed, and then there may be no
        // hold to release.
        if (VideoSubsystem::IsUp())
        {
            // More than one user means that a device or window outlived the test.
            EXPECT_EQ(VideoSubsystem::GetUserCount(), 1u);
            VideoSubsystem::Release();
        }
    }
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "x11" };
};

} // namespace

TEST_F(GFXDeviceGLX11Test, FourTapsInAVisibleFocusedWindow)
{
    GFXDeviceTestAccess d;
    ASSERT_TRUE(d.Init(0, 0, 320, 240, false, true, 4, false, nullptr, false, false, false));
    GFXRenderTarget *pTarget = d.GetDefaultRenderTarget();
    ASSERT_NE(pTarget, nullptr);
    Window *pWindow = static_cast<Window *>(pTarget->pWindow);
    ASSERT_NE(pWindow, nullptr);

    // The window system reports the focus through events.
    SDL_Window *pNative = static_cast<SDL_Window *>(pWindow->GetNativeHandle());
    // SDL updates the flags as it handles events, so without pumping the focus would never show
    // up. Reaching the deadline just ends the loop; the focus check below reports the failure.
    for (const auto tEnd = VelmoTest::HangDeadline(); !(SDL_GetWindowFlags(pNative) & SDL_WINDOW_INPUT_FOCUS) && std::chrono::steady_clock::now() < tEnd; )
    {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    EXPECT_TRUE(pWindow->IsShown());
    EXPECT_TRUE(SDL_GetWindowFlags(pNative) & SDL_WINDOW_INPUT_FOCUS);
    EXPECT_TRUE(SDL_GetWindowFlags(pNative) & SDL_WINDOW_BORDERLESS);
    EXPECT_EQ(pWindow->GetWidth(), 320);

    // Four taps, or two when the display offers no four-sample format
    GLint iSamples = 0;
    GLEntryPoints::oTable.glGetIntegerv(GL_SAMPLES_ARB, &iSamples);
    EXPECT_TRUE(d.UseMultiSampling());
    EXPECT_TRUE(iSamples == 4 || iSamples == 2) << iSamples;
    // The log must name the count actually granted: with 2 samples the line is "Using 2x
    // MultiSampling", though 4 were asked for.
    EXPECT_TRUE(Has("Using " + std::to_string(iSamples) + "x MultiSampling"));
    EXPECT_TRUE(d.GetCaps()->bSwapControl);
    EXPECT_TRUE(d.SetSwapInterval(1));                      // the X server may refuse: harmless

    EXPECT_TRUE(d.BeginScene(true, true, true));
    EXPECT_TRUE(d.EndScene());
    EXPECT_TRUE(d.Swap());
    EXPECT_TRUE(d.Shutdown());
}

TEST_F(GFXDeviceGLX11Test, AHiddenTargetAndAParentWindow)
{
    {
        GFXDeviceTestAccess d;
        ASSERT_TRUE(d.Init(0, 0, 160, 120, false, false, 0, false, nullptr, false, false, false));
        // The sixth Init argument is false here, so the window must stay hidden.
        EXPECT_FALSE(static_cast<Window *>(d.GetDefaultRenderTarget()->pWindow)->IsShown());
        EXPECT_FALSE(d.UseMultiSampling());
        EXPECT_TRUE(d.Shutdown());
    }
    // Made without the hidden flag, so it starts out visible.
    Window *pParent = Window::Create("player", 10, 10, 200, 150, Window::kFlagOpenGL, 1);
    ASSERT_NE(pParent, nullptr);
    {
        GFXDeviceTestAccess d;
        ASSERT_TRUE(d.Init(0, 0, 200, 150, false, true, 0, false, pParent, false, false, false));
        EXPECT_EQ(d.GetDefaultRenderTarget()->pWindow, pParent);
        EXPECT_TRUE(d.BeginScene(true, true, true));
        EXPECT_TRUE(d.EndScene());
        EXPECT_TRUE(d.Swap());
        EXPECT_TRUE(d.Shutdown());
    }
    // Shutting the device down must neither hide nor destroy a window it was given.
    EXPECT_TRUE(pParent->IsShown());
    // The test owns this window and must destroy it before TearDown counts the users.
    pParent->Destroy();
}
