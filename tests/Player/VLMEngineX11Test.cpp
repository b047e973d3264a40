// The player program in a real X server: the focus moves to another window and back (xdotool), and
// the full-screen client is minimised and restored. Skips without a display or without xdotool
// (fails when VELMO_REQUIRE_WINDOW is set).
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "support/ChildProgram.h"
#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace Corvane::EngineCore;
using VelmoTest::TempTree;

namespace {

// Gives the keyboard focus to the window of that exact title (no window manager: windowfocus)
bool FocusWindow( const std::string &sTitle )
{
    const std::string s = "xdotool search --sync --name '^" + sTitle + "$' windowfocus --sync >/dev/null 2>&1";
    return std::system(s.c_str()) == 0;
}

} // namespace

TEST(VLMEngineX11Test, FocusLeavingAndComingBackMinimisesAndRestoresTheFullScreenClient)
{
    if (std::getenv("DISPLAY") == nullptr) VELMO_NEEDS(kWindow, "no X display (run under xvfb-run)");
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) VELMO_NEEDS(kWindow, "no xdotool");
    ScopedEnv oDriver("SDL_VIDEODRIVER", "x11");
    VideoSubsystem::Scope oVideo;
    if (!oVideo.IsUp()) VELMO_NEEDS(kWindow, "the window system does not start");
    Window *pOther = Window::Create("VelmoFocusThief", 0, 0, 120, 80, 0, 0);
    ASSERT_NE(pOther, nullptr);

    TempTree t;
    t.AddFolder("home");
    t.AddFolder("run");
    // The X client libraries keep a block of the system bus library for good: not ours to report
    const std::string sSuppressions = t.AddFile("lsan.supp", "leak:libdbus-1.so\n");
    // Full screen asked for (the default): the null device cannot switch, the client's record can
    VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { VELMO_DEMO_PACK },
                              { "HOME=" + t.Path("home"), "SDL_VIDEODRIVER=x11", "VLM_GFX_NULL=1",
                                "LSAN_OPTIONS=suppressions=" + sSuppressions });
    ASSERT_TRUE(p.WaitForText(t, "stdout.txt", "Demo: state Playing\n", 120)) << t.Read("stderr.txt");

    ASSERT_TRUE(FocusWindow("VelmoFocusThief"));
    ASSERT_TRUE(p.WaitForText(t, "stderr.txt", "inactive detect Fullscreen\nreduce from Fullscreen\n", VelmoTest::kHangSeconds)) << t.Read("stderr.txt");
    ASSERT_TRUE(p.WaitForText(t, "stdout.txt", "Demo: paused\n", VelmoTest::kHangSeconds)) << t.Read("stdout.txt");

    ASSERT_TRUE(FocusWindow("Demo"));
    ASSERT_TRUE(p.WaitForText(t, "stderr.txt", "active would detect windowed\nrestore from Fullscreen\n", VelmoTest::kHangSeconds)) << t.Read("stderr.txt");
    ASSERT_TRUE(p.WaitForText(t, "stdout.txt", "Demo: resumed\n", VelmoTest::kHangSeconds)) << t.Read("stdout.txt");

    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(60), 0) << t.Read("stderr.txt");
    EXPECT_NE(t.Read("stdout.txt").find("Demo: quit after 3 ticks\n"), std::string::npos);
    pOther->Destroy();
}
