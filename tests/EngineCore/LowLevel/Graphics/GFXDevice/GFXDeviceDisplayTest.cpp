// Display modes and full-screen switching of the graphics device against a fake display: the
// window calls in order, the saved window state, the render target's flag and size, and leaving
// full screen when the application loses the focus.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/FakeDisplayPlatform.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Compared whole, so a test fails on a call that is missing, extra or out of order.
typedef std::vector<std::string> Calls;

// Filled through a plain function callback, which has no fixture to write to, so the lines are
// kept here and SetUp has to empty them.
std::vector<std::string> aLines;
void OnLine( int, const char *p ) { aLines.emplace_back(p); }

// The calls of a switch to full screen after its mode tests, for a target of w x h
Calls FullScreenCalls( uint32_t w, uint32_t h )
{
    // Stops short of the display change itself, since that last call differs by case.
    // FullScreenCalls(800, 600) gives six calls with SetWindowSize(800x600) as the fourth.
    return { "SetWindowBordered(0)", "SetWindowAlwaysOnTop(1)", "SetWindowPosition(0,0)",
             "SetWindowSize(" + std::to_string(w) + "x" + std::to_string(h) + ")", "RaiseWindow", "CaptureMouse(1)" };
}

// Strings the parts of an expected sequence together in the order given. A braced list of strings
// can stand for one part, so a single call fits between two longer runs.
Calls Join( std::initializer_list<Calls> a )
{
    Calls r;
    for (const Calls &c : a) r.insert(r.end(), c.begin(), c.end());
    return r;
}

// A null device whose window target has a window of the fake display: 640 x 480 at (100, 50)
class GFXDeviceDisplayTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The current context and the saved window state are static and outlive a test. Without
        // these resets a switch could find the state saved for an earlier test's window.
        GFXDeviceContext::ResetCurrentForTests();
        GFXDeviceTestAccess::SavedWindow() = GFXDeviceTestAccess::SavedWindowState();
        GFXDeviceTestAccess::CountDisplayPauses();
        ASSERT_TRUE(d.Init(100, 50, 640, 480, false, true, 0, false, nullptr, false, false, true));
        pWindow = p.MakeWindow(100, 50, 640, 480);
        // The null device's own target comes without a window, and both switches answer false for
        // such a target. The fake window goes in by hand, with the place and size given to Init so
        // that target and window agree from the start.
        d.GetDefaultRenderTarget()->pWindow = pWindow;
        aLines.clear();
        // Set after Init, so the start of the device leaves no lines here and aLines[0] is the
        // first line of the switch under test.
        Log::SetMessageCallback(OnLine);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        // The Kernel is one instance for the whole test program, so a client type left embedded
        // would make the next test's switch install an event watch.
        Kernel::GetInstance()->eClientType = Kernel::kClientTypeStandalone;
    }
    GFXRenderTarget *Target( ) { return d.GetDefaultRenderTarget(); }
    // Checks the render target and the fake window separately, because the switch sets them in
    // different steps and one can be right while the other is not. The mouse must be free again as
    // well.
    void ExpectWindowed( int32_t x, int32_t y, uint16_t w, uint16_t h )
    {
        const FakeDisplayPlatform::WindowState &s = p.aWindows[pWindow];
        EXPECT_FALSE(Target()->bFullScreen);
        EXPECT_EQ(Target()->GetWidth(), w);
        EXPECT_EQ(Target()->GetHeight(), h);
        EXPECT_EQ(s.x, x);
        EXPECT_EQ(s.y, y);
        EXPECT_EQ(s.iWidth, w);
        EXPECT_EQ(s.iHeight, h);
        EXPECT_TRUE(s.bBordered);
        EXPECT_FALSE(s.bAlwaysOnTop);
        EXPECT_EQ(s.iFullScreen, 0);
        EXPECT_FALSE(p.bMouseCaptured);
    }

    // Members are built in this order and destroyed in reverse: the driver variable is set before
    // the platform and the device exist, and the device goes while the fake platform is still
    // there.
    ScopedEnv           oDriver { "SDL_VIDEODRIVER", "offscreen" };
    FakeDisplayPlatform p;
    GFXDeviceTestAccess d;
    void               *pWindow = nullptr;
};

} // namespace

// Each row switches to full screen, asks again, switches back and asks again. All rows use one
// device and one window, so a row has to end windowed, 640 x 480 at (100, 50), for the next one to
// start right.
TEST_F(GFXDeviceDisplayTest, SwitchingToFullScreenAndBack)
{
    struct Case
    {
        const char *pName;
        bool        bChangesDisplay;                    // the back-end's capability
        uint16_t    iWidth, iHeight;                    // asked for
        // Sizes the fake mode test turns down. They steer the choice of the mode before any window
        // call is made.
        std::set<std::pair<uint16_t, uint16_t>> aRefused;
        // Failures that come later than the mode test: bFailMode makes the real mode change fail
        // after its test has passed, bFailRestore makes the return to the desktop mode fail.
        bool        bFailMode, bFailRestore;
        bool        bFullScreen;                        // SwitchToFullScreen's answer
        Calls       aFullCalls;
        uint16_t    iTargetWidth, iTargetHeight;        // while full screen
        // 0 is windowed, 1 a display mode of its own, 2 full screen at the desktop's mode.
        int         iFullScreenKind;                    // of the fake window
        // Also true for rows whose switch to full screen failed: a device that is already windowed
        // answers true and makes no call.
        bool        bWindowed;                          // SwitchToWindowed's answer
        Calls       aWindowedCalls;
    };
    // The render target's resize sizes its own window before the desktop mode comes back
    const Calls aBack     = { "CaptureMouse(0)", "SetWindowBordered(1)", "SetWindowAlwaysOnTop(0)", "SetWindowSize(640x480)", "RestoreDesktopMode",
                              "SetWindowPosition(100,50)", "SetWindowSize(640x480)" };
    // The way back from full screen at the desktop's mode. It has LeaveFullScreen in addition,
    // which the way back from a changed display mode does not.
    const Calls aBackLeave = { "CaptureMouse(0)", "LeaveFullScreen", "SetWindowBordered(1)", "SetWindowAlwaysOnTop(0)", "SetWindowSize(640x480)",
                               "RestoreDesktopMode", "SetWindowPosition(100,50)", "SetWindowSize(640x480)" };
    // As above but without RestoreDesktopMode: with the capability off the display mode was not
    // changed.
    const Calls aBackNoCap = { "CaptureMouse(0)", "LeaveFullScreen", "SetWindowBordered(1)", "SetWindowAlwaysOnTop(0)", "SetWindowSize(640x480)",
                               "SetWindowPosition(100,50)", "SetWindowSize(640x480)" };
    // A refused 800x600 shows the fallback: 800x600 is tested, then the desktop's 1920x1080, and
    // the switch goes on at 1920x1080 through EnterFullScreenMode, not EnterFullScreenDesktop. A
    // zero width, the desktop's own size or a missing capability go straight to the desktop's size
    // with no mode test.
    const Case aCases[] = {
        { "size zero", true, 0, 600, {}, false, false,
          true, Join({ FullScreenCalls(1920, 1080), { "EnterFullScreenDesktop" } }), 1920, 1080, 2, true, aBackLeave },
        { "the desktop's size", true, 1920, 1080, {}, false, false,
          true, Join({ FullScreenCalls(1920, 1080), { "EnterFullScreenDesktop" } }), 1920, 1080, 2, true, aBackLeave },
        { "a mode that passes", true, 800, 600, {}, false, false,
          true, Join({ { "TestMode(800x600)" }, FullScreenCalls(800, 600), { "EnterFullScreenMode(800x600)" } }), 800, 600, 1, true, aBack },
        { "a mode that fails, the desktop passes", true, 800, 600, { { 800, 600 } }, false, false,
          true, Join({ { "TestMode(800x600)", "TestMode(1920x1080)" }, FullScreenCalls(1920, 1080), { "EnterFullScreenMode(1920x1080)" } }),
          1920, 1080, 1, true, aBack },
        { "both fail", true, 800, 600, { { 800, 600 }, { 1920, 1080 } }, false, false,
          false, { "TestMode(800x600)", "TestMode(1920x1080)" }, 640, 480, 0, true, {} },
        { "capability off", false, 800, 600, {}, false, false,
          true, Join({ FullScreenCalls(1920, 1080), { "EnterFullScreenDesktop" } }), 1920, 1080, 2, true, aBackNoCap },
        { "the final mode change fails", true, 800, 600, {}, true, false,
          false, Join({ { "TestMode(800x600)" }, FullScreenCalls(800, 600), { "EnterFullScreenMode(800x600)" }, aBack }),
          640, 480, 0, true, {} },
        { "restoring the desktop mode fails", true, 800, 600, {}, false, true,
          true, Join({ { "TestMode(800x600)" }, FullScreenCalls(800, 600), { "EnterFullScreenMode(800x600)" } }), 800, 600, 1,
          false, { "CaptureMouse(0)", "SetWindowBordered(1)", "SetWindowAlwaysOnTop(0)", "SetWindowSize(640x480)", "RestoreDesktopMode" } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // The whole setting of the fake is written anew for each row, so a failure asked for by
        // one row does not reach the next.
        d.MutableCaps().bFullScreenChangesDisplayMode = c.bChangesDisplay;
        p.aRefusedSizes = c.aRefused;
        p.bFailFullScreenMode = c.bFailMode;
        p.bFailRestoreDesktop = c.bFailRestore;
        p.aCalls.clear();
        aLines.clear();
        GFXDeviceTestAccess::iDisplayPauses = 0;

        EXPECT_EQ(d.SwitchToFullScreen(c.iWidth, c.iHeight), c.bFullScreen);
        // In the row where the final mode change fails, this list also holds the complete way
        // back, since the switch undoes its window calls before it answers false.
        EXPECT_EQ(p.aCalls, c.aFullCalls);
        EXPECT_EQ(d.GetFullScreenState(), c.bFullScreen);
        EXPECT_EQ(Target()->GetWidth(), c.iTargetWidth);
        EXPECT_EQ(Target()->GetHeight(), c.iTargetHeight);
        EXPECT_EQ(p.aWindows[pWindow].iFullScreen, c.iFullScreenKind);
        EXPECT_EQ(GFXDeviceTestAccess::iLastDisplayPauseMs, 100u);

        // The saved state and its log line come before the mode tests.
        const GFXDeviceTestAccess::SavedWindowState &s = GFXDeviceTestAccess::SavedWindow();
        // Checked after failed switches too: the state is saved before the outcome is known,
        // because undoing a late failure needs it.
        EXPECT_EQ(s.pWindow, pWindow);
        EXPECT_EQ(s.pParent, nullptr);
        EXPECT_TRUE(s.bBordered);
        EXPECT_FALSE(s.bAlwaysOnTop);
        EXPECT_EQ(s.iX, 100);
        EXPECT_EQ(s.iY, 50);
        EXPECT_EQ(s.iWidth, 640);
        EXPECT_EQ(s.iHeight, 480);
        EXPECT_EQ(s.pWatchUser, nullptr);                   // the stand-alone player: no watch
        ASSERT_FALSE(aLines.empty());
        // The logged size is the one aimed at, not the one reached. With 800x600 refused the line
        // still says 800x600 although the target ends at 1920x1080; a request of 0x600 logs
        // 1920x1080.
        const uint32_t iLogWidth = c.bChangesDisplay && c.iWidth && c.iHeight ? c.iWidth : 1920;
        const uint32_t iLogHeight = c.bChangesDisplay && c.iWidth && c.iHeight ? c.iHeight : 1080;
        // Compared only up to the window's address, which differs from run to run.
        const std::string sLine = "Switching from windowed 640x480 at (100,50) to fullscreen " + std::to_string(iLogWidth) + "x" +
                                  std::to_string(iLogHeight) + " (window=";
        EXPECT_EQ(aLines[0].substr(0, sLine.size()), sLine);
        EXPECT_NE(aLines[0].find(", parent="), std::string::npos);

        if (c.bFullScreen)
        {
            // A second switch changes nothing.
            p.aCalls.clear();
            // Being full screen already counts as success. The mouse must stay captured, so the
            // early answer may not pass through any of the clean-up.
            EXPECT_TRUE(d.SwitchToFullScreen(c.iWidth, c.iHeight));
            EXPECT_TRUE(p.aCalls.empty());
            EXPECT_TRUE(p.bMouseCaptured);
        }
        else
        {
            // Holds for both kinds of failure: when all modes are refused no window call was made,
            // and when the final change fails the calls were undone.
            ExpectWindowed(100, 50, 640, 480);
        }

        p.aCalls.clear();
        GFXDeviceTestAccess::iDisplayPauses = 0;
        EXPECT_EQ(d.SwitchToWindowed(), c.bWindowed);
        EXPECT_EQ(p.aCalls, c.aWindowedCalls);
        // One pause for a real switch back, none when the device was windowed already. The counter
        // was cleared just above, so pauses of the first switch do not count.
        EXPECT_EQ(GFXDeviceTestAccess::iDisplayPauses, c.bFullScreen ? 1 : 0);
        if (c.bWindowed)
        {
            ExpectWindowed(100, 50, 640, 480);
            // A second switch back changes nothing.
            p.aCalls.clear();
            EXPECT_TRUE(d.SwitchToWindowed());
            EXPECT_TRUE(p.aCalls.empty());
        }
        else
        {
            // Restored but not moved back: the window stays where full screen put it.
            EXPECT_FALSE(d.GetFullScreenState());
            // The target has its old size back although the answer is false, because its resize
            // comes before the desktop mode is restored. The position comes after that step and so
            // was never set.
            EXPECT_EQ(Target()->GetWidth(), 640);
            EXPECT_EQ(p.aWindows[pWindow].x, 0);
            EXPECT_EQ(p.aWindows[pWindow].iWidth, 640);             // sized by the target's resize
            EXPECT_TRUE(p.aWindows[pWindow].bBordered);
            // Puts the fake window back by hand, as the failed switch left it at (0,0). The order
            // is x, y, width, height, border, always on top and kind of full screen.
            p.aWindows[pWindow] = { 100, 50, 640, 480, true, false, 0 };
        }
    }
}

TEST_F(GFXDeviceDisplayTest, NoWindowOrNoDesktopChangesNothing)
{
    // Without the desktop's bounds there is no size to switch to, so the switch gives up before it
    // touches the window or pauses.
    p.bFailDesktopBounds = true;
    EXPECT_FALSE(d.SwitchToFullScreen(0, 0));
    EXPECT_TRUE(p.aCalls.empty());
    EXPECT_EQ(GFXDeviceTestAccess::iDisplayPauses, 0);
    p.bFailDesktopBounds = false;

    // A target without a window gets false from both switches. That differs from a windowed target
    // that has one, where SwitchToWindowed answers true.
    Target()->pWindow = nullptr;                            // the null back-end's own target
    EXPECT_FALSE(d.SwitchToFullScreen(0, 0));
    EXPECT_FALSE(d.SwitchToWindowed());
    EXPECT_TRUE(p.aCalls.empty());
    Target()->pWindow = pWindow;

    // Shutdown returns to windowed.
    ASSERT_TRUE(d.SwitchToFullScreen(0, 0));
    // Shutdown has to switch back itself; otherwise the window would stay full screen after the
    // device is gone.
    EXPECT_TRUE(d.Shutdown());
    EXPECT_EQ(p.aWindows[pWindow].iFullScreen, 0);
    EXPECT_EQ(p.aWindows[pWindow].iWidth, 640);
}

// SetUp emptied the saved state, so the window made full screen here has no entry to go back to.
TEST_F(GFXDeviceDisplayTest, AWindowMadeFullScreenKeepsItsPlaceWhenLeaving)
{
    // Nothing saved for this window: it leaves full screen where and as large as it is.
    Target()->bFullScreen = true;
    // Border off and always on top are set on purpose: the expected calls write these same values
    // back, which shows that they were read from the window and are no fixed defaults.
    p.aWindows[pWindow] = { 0, 0, 1920, 1080, false, true, 2 };
    EXPECT_TRUE(d.SwitchToWindowed());
    EXPECT_EQ(p.aCalls, (Calls{ "CaptureMouse(0)", "LeaveFullScreen", "SetWindowBordered(0)", "SetWindowAlwaysOnTop(1)",
                                "SetWindowPosition(0,0)", "SetWindowSize(1920x1080)" }));
    EXPECT_FALSE(d.GetFullScreenState());
    // The target started at 640 and takes the window's 1920, so both agree after the switch.
    EXPECT_EQ(Target()->GetWidth(), 1920);
}

TEST_F(GFXDeviceDisplayTest, ModeListsAndTheAdapter)
{
    // Builds one display mode; the frequency matters only for the rows where several modes share a
    // size.
    auto M = []( uint16_t w, uint16_t h, uint8_t iBits, uint16_t iHz ) { Display::Mode m; m.iWidth = w; m.iHeight = h; m.iBitsPerPixel = iBits; m.iFrequency = iHz; return m; };
    struct Case
    {
        const char *pName;
        std::vector<Display::Mode> aModes;
        std::set<std::pair<uint16_t, uint16_t>> aRefused;
        std::vector<std::pair<uint16_t, uint16_t>> aExpected;
    };
    // The rows take the steps of the filter one at a time: colour depth, zero sizes, the mode
    // test, duplicates and order. Sorting goes by width and then height, so 800x480 comes before
    // 800x600 and 1280x720 before 1280x1024.
    const Case aCases[] = {
        { "no modes", {}, {}, {} },
        { "16-bit modes dropped", { M(800, 600, 16, 60), M(640, 480, 32, 60), M(1024, 768, 16, 60) }, {}, { { 640, 480 } } },
        { "one entry per size", { M(1024, 768, 32, 60), M(1024, 768, 32, 75), M(1024, 768, 32, 0) }, {}, { { 1024, 768 } } },
        { "by width then height", { M(1280, 1024, 32, 60), M(800, 600, 32, 60), M(1280, 720, 32, 60), M(640, 480, 32, 60),
                                    M(800, 480, 32, 60) },
          {}, { { 640, 480 }, { 800, 480 }, { 800, 600 }, { 1280, 720 }, { 1280, 1024 } } },
        { "refused by the mode test", { M(800, 600, 32, 60), M(640, 480, 32, 60) }, { { 800, 600 } }, { { 640, 480 } } },
        { "zero sizes", { M(0, 600, 32, 60), M(640, 0, 32, 60) }, {}, {} },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        p.aModes = c.aModes;
        p.aRefusedSizes = c.aRefused;
        Array<GFXDevice::DisplayMode, 0> a;
        // The answer says whether anything is left, so a list whose modes are all dropped gives
        // false just as an empty one does.
        EXPECT_EQ(d.DetectValidDisplayModes(a), !c.aExpected.empty());
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(a.GetCount(), c.aExpected.size());
        for (uint32_t i = 0; i < a.GetCount(); ++i)
        {
            EXPECT_EQ(a[i].iWidth, c.aExpected[i].first);
            EXPECT_EQ(a[i].iHeight, c.aExpected[i].second);
        }
    }

    // The device's own list comes from its start; past its end a zero mode (scripts ask any index).
    d.Shutdown();
    // Set before Init, which reads the list. The larger mode is given first, so finding 800 at
    // index 1 shows that the device's own list is sorted too.
    p.aModes = { M(800, 600, 32, 60), M(640, 480, 32, 60) };
    p.aRefusedSizes.clear();
    ASSERT_TRUE(d.Init(100, 50, 640, 480, false, true, 0, false, nullptr, false, false, true));
    ASSERT_EQ(d.GetSupportedDisplayModeCount(), 2u);
    EXPECT_EQ(d.GetSupportedDisplayModeAt(1).iWidth, 800);
    // With two modes, 2 is the first index past the end, and 0xFFFFFFFF is what -1 becomes as an
    // unsigned number.
    for (uint32_t i : { 2u, 3u, 0xFFFFFFFFu })
    {
        EXPECT_EQ(d.GetSupportedDisplayModeAt(i).iWidth, 0);
        EXPECT_EQ(d.GetSupportedDisplayModeAt(i).iHeight, 0);
    }
    GFXDevice::DisplayMode m;
    EXPECT_TRUE(d.DetectCurrentDisplayMode(m));
    EXPECT_EQ(m.iWidth, 1920);
    // m still holds 1920 from the call before, so the zero width shows that a failed query clears
    // its output.
    p.bFailDesktopBounds = true;
    EXPECT_FALSE(d.DetectCurrentDisplayMode(m));
    EXPECT_EQ(m.iWidth, 0);

    EXPECT_STREQ(d.DetectPrimaryDisplayAdapter().GetSafeBuffer(), "Fake display adapter");
    // A platform that has no name to give leads to a fixed text, so callers always have something
    // to show.
    p.sName.clear();
    EXPECT_STREQ(d.DetectPrimaryDisplayAdapter().GetSafeBuffer(), "Unknown");
}

TEST_F(GFXDeviceDisplayTest, FocusLossLeavesFullScreenAfterThePump)
{
    // The watch depends on the client type: embedded installs one, stand-alone does not. It has to
    // be set before the switch, which is where the watch is added.
    Kernel::GetInstance()->eClientType = Kernel::kClientTypeEmbedded;
    d.MutableCaps().bFullScreenChangesDisplayMode = true;
    ASSERT_TRUE(d.SwitchToFullScreen(800, 600));
    // The device is stored as the watch's user pointer, and leaving full screen clears it again.
    EXPECT_EQ(GFXDeviceTestAccess::SavedWindow().pWatchUser, &d);
    EXPECT_EQ(p.WatchCount(), 1u);
    // The watch comes after the window is raised and before the display changes.
    const Calls aExpected = Join({ { "TestMode(800x600)" }, FullScreenCalls(800, 600), { "AddEventWatch", "EnterFullScreenMode(800x600)" } });
    EXPECT_EQ(p.aCalls, aExpected);

    // Minimised, or another window: nothing. The watch only records; the switch waits for the pump's end.
    p.InjectFocusLoss(pWindow, true);
    // Any address other than pWindow will do; it belongs to no window of the fake.
    p.InjectFocusLoss(reinterpret_cast<void *>(uintptr_t(0x1234)), false);
    p.RunAfterPump();
    EXPECT_TRUE(d.GetFullScreenState());
    p.InjectFocusLoss(pWindow, false);
    EXPECT_TRUE(d.GetFullScreenState());
    // The loss is only noted in the saved state here; the window changes when RunAfterPump runs.
    EXPECT_TRUE(GFXDeviceTestAccess::SavedWindow().bDeactivated);
    p.aCalls.clear();
    p.RunAfterPump();
    EXPECT_FALSE(d.GetFullScreenState());                   // no game: the Kernel's device switched
    // The watch goes before the window is changed, so the window calls that follow cannot be taken
    // for another loss of focus.
    EXPECT_EQ(p.aCalls, (Calls{ "CaptureMouse(0)", "RemoveEventWatch", "SetWindowBordered(1)", "SetWindowAlwaysOnTop(0)",
                                "SetWindowSize(640x480)", "RestoreDesktopMode", "SetWindowPosition(100,50)", "SetWindowSize(640x480)" }));
    EXPECT_EQ(p.WatchCount(), 0u);
    EXPECT_EQ(GFXDeviceTestAccess::SavedWindow().pWatchUser, nullptr);
    ExpectWindowed(100, 50, 640, 480);

    // The stand-alone player installs no watch.
    Kernel::GetInstance()->eClientType = Kernel::kClientTypeStandalone;
    ASSERT_TRUE(d.SwitchToFullScreen(0, 0));
    EXPECT_EQ(p.WatchCount(), 0u);
    // The same loss as above, but with no watch there is nobody to note it, and the work after the
    // pump finds nothing to do.
    p.InjectFocusLoss(pWindow, false);
    p.RunAfterPump();
    EXPECT_TRUE(d.GetFullScreenState());
}

namespace {

std::vector<uint32_t> aOptionCalls;
// Packs option and value into one number, so option 1 with value 0 would read 256 and not pass for
// option 0, which reads 0.
void OnOption( Game *, uint32_t iOption, uint32_t iValue, void * ) { aOptionCalls.push_back(iOption << 8 | iValue); }

// A started Kernel with a null device whose target has a window of the fake display, and one game
class GFXDeviceDisplayGameTest : public ::testing::Test
{
protected:
    // Uses the Kernel's own device and a game from its factory, because losing the focus goes
    // through the Kernel to the first game. The test device of the other fixture has no game to
    // find.
    void SetUp( ) override
    {
        GFXDeviceTestAccess::SavedWindow() = GFXDeviceTestAccess::SavedWindowState();
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        ASSERT_TRUE(k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true));
        pWindow = p.MakeWindow(20, 30, 320, 240);
        k.pGFXDevice->GetDefaultRenderTarget()->pWindow = pWindow;
        k.eClientType = Kernel::kClientTypeEmbedded;
        g = k.pGameFactory->CreateEmptyGame();
        aOptionCalls.clear();
    }
    void TearDown( ) override
    {
        k.eClientType = Kernel::kClientTypeStandalone;
        // The game goes before the Kernel whose factory made it. It is null when SetUp stopped at
        // a failed assertion, since TearDown runs even then.
        if (g) g->Release();
        k.Shutdown();
    }
    ScopedEnv           oDriver { "SDL_VIDEODRIVER", "offscreen" };
    FakeDisplayPlatform p;
    Kernel             &k = *Kernel::GetInstance();
    Game               *g = nullptr;
    void               *pWindow = nullptr;
};

} // namespace

// With a game present the option is what gets cleared, and the device follows from it. Both must
// end at windowed, or the option would still say full screen with the window back in place.
TEST_F(GFXDeviceDisplayGameTest, FocusLossSetsTheFirstGamesFullScreenOption)
{
    g->SetOption(Game::kOptionFullscreen, 1, true);         // the game's own switch (no callback)
    ASSERT_TRUE(k.pGFXDevice->GetFullScreenState());
    EXPECT_EQ(p.WatchCount(), 1u);
    p.InjectFocusLoss(pWindow, false);
    p.RunAfterPump();
    EXPECT_EQ(g->GetOption(Game::kOptionFullscreen), 0u);
    EXPECT_FALSE(k.pGFXDevice->GetFullScreenState());
    EXPECT_EQ(p.aWindows[pWindow].x, 20);
    EXPECT_EQ(p.WatchCount(), 0u);

    // With a host callback the option is the host's: the device stays full screen.
    g->SetOption(Game::kOptionFullscreen, 1, true);
    ASSERT_TRUE(k.pGFXDevice->GetFullScreenState());
    // Set only after the switch, so the one recorded call comes from the loss of focus and not
    // from turning the option on.
    g->SetOptionCallback(OnOption, nullptr);
    p.InjectFocusLoss(pWindow, false);
    p.RunAfterPump();
    EXPECT_EQ(aOptionCalls, std::vector<uint32_t>{ 0u });   // option 0, value 0
    EXPECT_EQ(g->GetOption(Game::kOptionFullscreen), 0u);
    EXPECT_TRUE(k.pGFXDevice->GetFullScreenState());
    g->SetOptionCallback(nullptr, nullptr);
    // The host did not act on the option, so the test leaves full screen itself before the
    // callback's fixture is taken down.
    EXPECT_TRUE(k.pGFXDevice->SwitchToWindowed());
}
