/*
 * Takes devices through Init, frame calls, target changes and Shutdown, without a visible window,
 * and checks the state, log texts and allocation counts they leave. The log callbacks fill two
 * file-level vectors, which the tests search for exact texts. The fixture empties both and resets
 * the current context before a test body runs, and counts the video subsystem's users after it.
 * InitNull brings up the null back-end for most tests, while the others call Init themselves to
 * reach OpenGL. The viewport cases at the end of the arithmetic need no device and use no fixture.
 */
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Desktop.h"
#include "Platform/VideoSubsystem.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The callbacks are plain functions with no pointer to the test object, so what they capture lives
// at file scope. SetUp has to empty both vectors, or a text logged in one test would satisfy a
// check in the next.
std::vector<std::string> aMessages, aWarnings;

void OnMessage( int, const char *p ) { aMessages.emplace_back(p); }
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// Compares whole strings, not parts: "Window created" would not find "Window created : 640x480".
bool Has( const std::vector<std::string> &a, const std::string &s )
{
    return std::find(a.begin(), a.end(), s) != a.end();
}

// Every device test runs headless and records the log.
class GFXDeviceTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        aMessages.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        // The current context is static state shared by all tests in the process, so one left
        // behind would distort the GetCurrent checks.
        GFXDeviceContext::ResetCurrentForTests();
    }
    void TearDown( ) override
    {
        // Detached first, so that nothing logged from here on lands in the vectors.
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        // The locals of the test body are already destroyed here, including a device that was left
        // initialised. A count above zero therefore means a video user that nobody gave back.
        EXPECT_EQ(VideoSubsystem::GetUserCount(), 0u);
    }

    // Position 10, 20 and size 640 x 480 come back in the render target checks, and the 4 comes
    // back in the log as the multisampling taps. Changing a value here means changing those
    // expectations too.
    static bool InitNull( GFXDevice &d, bool bFullScreen = false )
    {
        return d.Init(10, 20, 640, 480, bFullScreen, true, 4, true, nullptr, false, false, true);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the variable is
    // in place before any device starts SDL. Two tests lay a second value over it for their own
    // scope.
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
};

} // namespace

TEST_F(GFXDeviceTest, NullDeviceAdoptsAndReleasesTheWindowRenderTarget)
{
    {
        // The string pools and log texts that the first start creates live as long as the process.
        GFXDevice d;
        ASSERT_TRUE(InitNull(d));
    }
    // The baseline is taken after one complete device life, so allocations kept for the whole
    // process do not count as a leak in the comparison at the end.
    const uint32_t iAllocCount = Memory::GetAllocCount();
    const uint32_t iAllocSize  = Memory::GetAllocSize();
    {
        GFXDevice d;
        EXPECT_EQ(d.GetDriver(), GFXDevice::kDriverNone);
        // Opaque black before any Init: alpha is the low byte, so 0x000000FF means red, green and
        // blue 0 and alpha 255.
        EXPECT_EQ(d.GetClearColor()->GetR8G8B8A8(), 0x000000FFu);
        ASSERT_TRUE(InitNull(d));
        EXPECT_TRUE(d.IsInitialized());
        EXPECT_EQ(d.GetDriver(), GFXDevice::kDriverNULL);
        EXPECT_EQ(GFXDevice::GetActiveDriver(), GFXDevice::kDriverNULL);

        GFXRenderTarget *pTarget = d.GetDefaultRenderTarget();
        ASSERT_NE(pTarget, nullptr);
        EXPECT_EQ(d.GetCurrentRenderTarget(), pTarget);
        EXPECT_EQ(pTarget->GetRefCount(), 2u);              // window target and current target
        EXPECT_EQ(pTarget->GetWidth(), 640);
        EXPECT_EQ(pTarget->GetHeight(), 480);
        EXPECT_EQ(pTarget->iX, 10);
        EXPECT_EQ(pTarget->iY, 20);
        EXPECT_TRUE(pTarget->bShown);
        // The null back-end logs a created window but has none, which is why full-screen switching
        // and moving have nothing to act on.
        EXPECT_EQ(pTarget->pWindow, nullptr);
        EXPECT_EQ(pTarget->GetDeviceContext()->pDevice, &d);
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), pTarget->GetDeviceContext());
        GFXRenderTarget *pOut = nullptr;
        // This overload hands out the same pointer. The test does not release pOut, and the
        // allocation counts still return to the baseline.
        EXPECT_TRUE(d.GetDefaultRenderTarget(&pOut));
        EXPECT_EQ(pOut, pTarget);

        EXPECT_EQ(d.GetCaps()->iMaxTextureSize, 4096);
        EXPECT_EQ(d.GetCaps()->eColorFormat24, 1u);
        EXPECT_EQ(d.GetCaps()->eColorFormat32, 3u);

        // The text with "uintptr : 8" holds only in a 64-bit build.
        for (const char *p : { "Using NULL device driver", "Window created : 640x480", "Desired display mode : 640 x 480",
                               "Desired multisampling taps : 4", "Size of uintptr : 8", "Graphic device initialized !" })
            EXPECT_TRUE(Has(aMessages, p)) << p;
        EXPECT_TRUE(aWarnings.empty());

        // A second Init changes nothing.
        EXPECT_TRUE(InitNull(d));
        EXPECT_EQ(d.GetDefaultRenderTarget(), pTarget);

        // The test owns no reference to the target, so pTarget must not be dereferenced from here
        // on. The checks ask the device instead.
        EXPECT_TRUE(d.Shutdown());
        EXPECT_FALSE(d.IsInitialized());
        EXPECT_EQ(d.GetDefaultRenderTarget(), nullptr);
        EXPECT_EQ(d.GetCurrentRenderTarget(), nullptr);
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
        EXPECT_TRUE(Has(aMessages, "Graphic device shut down..."));
        EXPECT_TRUE(d.Shutdown());                          // not initialised: true at once

        // Init after Shutdown works.
        ASSERT_TRUE(InitNull(d));
        EXPECT_NE(d.GetDefaultRenderTarget(), nullptr);
        // The destructor shuts down a device still initialised.
    }
    // The device was still initialised at the closing brace, so these checks cover the
    // destructor's path as well as the explicit Shutdown before it.
    EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), iAllocCount);
    EXPECT_EQ(Memory::GetAllocSize(), iAllocSize);
}

TEST_F(GFXDeviceTest, FullScreenSwitchingAnswersFalseWithoutAWindow)
{
    GFXDevice d;
    // False has two meanings in this test: "not full screen" from GetFullScreenState and "could
    // not switch" from the two switch calls. Both must also answer before Init, when there is no
    // target to ask.
    EXPECT_FALSE(d.GetFullScreenState());
    EXPECT_FALSE(d.SwitchToFullScreen(800, 600));           // no render target at all
    ASSERT_TRUE(InitNull(d));
    EXPECT_FALSE(d.GetFullScreenState());
    EXPECT_FALSE(d.SwitchToFullScreen(0, 0));
    EXPECT_FALSE(d.SwitchToFullScreen(800, 600));
    EXPECT_FALSE(d.SwitchToWindowed());
    EXPECT_FALSE(d.GetFullScreenState());
    EXPECT_TRUE(d.Shutdown());

    // Asked for full screen, the null target keeps the flag but still has no window to switch.
    ASSERT_TRUE(InitNull(d, true));
    EXPECT_TRUE(d.GetFullScreenState());
    EXPECT_FALSE(d.SwitchToWindowed());
    EXPECT_TRUE(d.Shutdown());
}

TEST_F(GFXDeviceTest, WithoutDirect3DTheChoiceFallsToOpenGL)
{
    // All four combinations of the two preferences, since neither may lead away from OpenGL here.
    struct Case { bool bPreferD3D9, bForceSoftware; } aCases[] = { { false, false }, { false, true }, { true, false }, { true, true } };
    for (const Case &c : aCases)
    {
        // Emptied in each round, so that the window warning looked for below can only come from
        // this case.
        aWarnings.clear();
        GFXDeviceTestAccess d;                              // the Kernel's device, with a resource factory
        // No known hardware vendor here and Direct3D 9 is unusable: OpenGL, which the offscreen
        // driver brings up.
        EXPECT_TRUE(d.Init(0, 0, 320, 200, false, true, 0, false, nullptr, c.bPreferD3D9, c.bForceSoftware, false));
        EXPECT_EQ(d.GetDriver(), GFXDevice::kDriverOpenGL);
        EXPECT_NE(d.GetDefaultRenderTarget(), nullptr);
        EXPECT_FALSE(Has(aWarnings, "Could not create 3D window"));
        EXPECT_TRUE(d.Shutdown());
    }
    GFXDevice d;
    // Asked on a device that was never initialised: the choice of a driver does not depend on
    // Init.
    EXPECT_EQ(d.DetectBestDriver(false, true), GFXDevice::kDriverOpenGL);
    EXPECT_EQ(d.DetectBestDriver(true, false), GFXDevice::kDriverOpenGL);
}

TEST_F(GFXDeviceTest, WithoutAVideoDriverOpenGLCannotMakeItsWindow)
{
    // Hides the fixture's "offscreen" value. SDL knows no driver of this name, so the video start
    // fails and no window can be made.
    ScopedEnv oNone("SDL_VIDEODRIVER", "velmo-no-such-driver");
    GFXDevice d;
    EXPECT_FALSE(d.Init(0, 0, 320, 200, false, true, 0, false, nullptr, false, false, false));
    EXPECT_FALSE(d.IsInitialized());
    // The chosen driver stays recorded although Init failed, so IsInitialized, not GetDriver,
    // tells whether the device came up.
    EXPECT_EQ(d.GetDriver(), GFXDevice::kDriverOpenGL);
    EXPECT_EQ(d.GetDefaultRenderTarget(), nullptr);
    EXPECT_TRUE(Has(aWarnings, "Could not create 3D window"));
    EXPECT_TRUE(d.Shutdown());
}

TEST_F(GFXDeviceTest, FrameOperationsOnTheNullBackEnd)
{
    GFXDevice d;
    d.Flush(true);                                          // no context: nothing
    ASSERT_TRUE(InitNull(d));
    EXPECT_TRUE(d.Swap());
    // Only a lower bound, because the elapsed time differs from run to run.
    EXPECT_GE(d.GetAnimTime(), 0.0f);
    d.Flush(false);
    d.Suspend(true);                                        // the null back-end cannot suspend
    EXPECT_FALSE(d.IsSuspended());
    EXPECT_TRUE(d.Reset());
    EXPECT_TRUE(d.Shutdown());
}

// The count follows the two holders of the target: 2 while it is both window and current target, 1
// once the current target is null, and 2 again after SetDefaultRenderTarget.
TEST_F(GFXDeviceTest, SetRenderTargetCountsReferences)
{
    GFXDevice d;
    ASSERT_TRUE(InitNull(d));
    GFXRenderTarget *pWindow = d.GetDefaultRenderTarget();
    EXPECT_TRUE(d.SetRenderTarget(pWindow));                // the current one: nothing changes
    EXPECT_EQ(pWindow->GetRefCount(), 2u);

    // The window's own reference keeps the target alive, so pWindow may still be used below.
    EXPECT_TRUE(d.SetRenderTarget(nullptr));
    EXPECT_EQ(pWindow->GetRefCount(), 1u);
    EXPECT_EQ(d.GetCurrentRenderTarget(), nullptr);
    EXPECT_TRUE(d.SetDefaultRenderTarget());
    EXPECT_EQ(d.GetCurrentRenderTarget(), pWindow);
    EXPECT_EQ(pWindow->GetRefCount(), 2u);
    EXPECT_EQ(GFXDeviceContext::GetCurrent(), pWindow->GetDeviceContext());
    EXPECT_TRUE(d.Shutdown());
}

TEST_F(GFXDeviceTest, RenderTargetSizePlaceAndViewport)
{
    GFXDevice d;
    ASSERT_TRUE(InitNull(d));
    GFXRenderTarget *p = d.GetDefaultRenderTarget();

    const GFXViewport *v = p->GetViewport();
    EXPECT_TRUE(v->HasFullArea());
    EXPECT_FALSE(v->HasNullArea());

    // Resize also answers false when there is nothing to do, so false alone does not mean that
    // something went wrong.
    EXPECT_FALSE(p->Resize(640, 480));                      // unchanged
    EXPECT_TRUE(p->Resize(800, 600));
    EXPECT_EQ(p->GetWidth(), 800);
    EXPECT_EQ(p->GetHeight(), 600);

    // Without a window the stored position stays.
    EXPECT_TRUE(p->Reposition(5, 6));
    // Reposition answered true, yet the values are still the 10 and 20 given to InitNull.
    EXPECT_EQ(p->iX, 10);
    EXPECT_EQ(p->iY, 20);
    EXPECT_EQ(p->GetWindowScreenContext(), nullptr);
    EXPECT_TRUE(d.Shutdown());

    // A target without a context cannot be resized.
    GFXRenderTarget *pBare = Memory::New<GFXRenderTarget>();
    ASSERT_NE(pBare, nullptr);
    EXPECT_FALSE(pBare->Resize(10, 10));
    EXPECT_EQ(pBare->GetWidth(), 0);
    // No device owns this target, so the test has to release it itself.
    pBare->Release();
}

TEST(GFXViewport, Areas)
{
    // Areas are compared with a small tolerance: a height of 0.5e-6 counts as zero, and 1.0000005
    // by 0.9999995 counts as full. Offsets may miss zero in either direction, as -1e-7 shows. The
    // half-width case is neither null nor full, so one answer is not the opposite of the other.
    struct Case { float x, y, w, h; bool bNull, bFull; } aCases[] = {
        { 0, 0, 0, 0, true, false },
        { 0, 0, 1, 1, false, true },
        { 0, 0, 1, 0.5e-6f, true, false },
        { 0.5f, 0, 0.5f, 1, false, false },
        { 0, 0, 1.0000005f, 0.9999995f, false, true },
        { 1e-7f, -1e-7f, 1, 1, false, true },
    };
    for (const Case &c : aCases)
    {
        GFXViewport v(c.x, c.y, c.w, c.h);
        EXPECT_EQ(v.HasNullArea(), c.bNull) << c.x << " " << c.y << " " << c.w << " " << c.h;
        EXPECT_EQ(v.HasFullArea(), c.bFull) << c.x << " " << c.y << " " << c.w << " " << c.h;
    }
    GFXViewport v;
    EXPECT_TRUE(v.HasNullArea());
    v.Set(0, 0, 1, 1);
    EXPECT_TRUE(v.HasFullArea());
}

TEST_F(GFXDeviceTest, DisplayQueriesUnderTheOffscreenDriver)
{
    GFXDevice d;
    // The display queries run before Init. The log checks further down compare what Init reports
    // with these earlier answers.
    String sAdapter = d.DetectPrimaryDisplayAdapter();
    EXPECT_FALSE(sAdapter.IsEmpty());
    EXPECT_STRNE(sAdapter.GetSafeBuffer(), "Unknown");
    GFXDevice::DisplayMode m;
    EXPECT_TRUE(d.DetectCurrentDisplayMode(m));
    EXPECT_GT(m.iWidth, 0);
    EXPECT_GT(m.iHeight, 0);
    Array<GFXDevice::DisplayMode, 0> aModes;
    d.DetectValidDisplayModes(aModes);
    // Strictly ascending order also rules out duplicates. Starting at 1 lets an empty list or a
    // single mode pass.
    for (uint32_t i = 1; i < aModes.GetCount(); ++i) EXPECT_TRUE(aModes[i - 1] < aModes[i]);
    ASSERT_TRUE(InitNull(d));
    EXPECT_TRUE(Has(aMessages, "Primary display adapter : " + std::string(sAdapter.GetSafeBuffer())));
    EXPECT_TRUE(Has(aMessages, "Current display mode : " + std::to_string(m.iWidth) + " x " + std::to_string(m.iHeight)));
    EXPECT_EQ(d.GetSupportedDisplayModeCount(), aModes.GetCount());
    EXPECT_TRUE(d.Shutdown());
}

TEST_F(GFXDeviceTest, DisplayQueriesWithoutAVideoDriver)
{
    ScopedEnv oNone("SDL_VIDEODRIVER", "velmo-no-such-driver");
    GFXDevice d;
    EXPECT_STREQ(d.DetectPrimaryDisplayAdapter().GetSafeBuffer(), "Unknown");
    GFXDevice::DisplayMode m;
    // A marker: the failed query has to overwrite it with 0, so a caller never goes on with an old
    // width.
    m.iWidth = 7;
    EXPECT_FALSE(d.DetectCurrentDisplayMode(m));
    EXPECT_EQ(m.iWidth, 0);
    EXPECT_EQ(m.iHeight, 0);
    Array<GFXDevice::DisplayMode, 0> aModes;
    EXPECT_FALSE(d.DetectValidDisplayModes(aModes));
    EXPECT_TRUE(aModes.IsEmpty());

    // The null device comes up all the same, without display modes.
    ASSERT_TRUE(InitNull(d));
    EXPECT_EQ(d.GetSupportedDisplayModeCount(), 0u);
    EXPECT_TRUE(Has(aMessages, "Primary display adapter : Unknown"));
    // With no modes to list, even the heading is left out of the log.
    EXPECT_FALSE(Has(aMessages, "Valid display modes :"));
    EXPECT_FALSE(Desktop::IsInstalled());
    EXPECT_TRUE(d.Shutdown());
}
