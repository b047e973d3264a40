/*
 * Checks where the player window goes, how it grows to a requested client size, and how a change
 * of focus minimises or restores a full-screen player. The two size rules are plain calculations
 * run over tables. The focus tests open a real window on SDL's offscreen driver and give the shell
 * a table of functions that record each switch, pause and area in one shared object. They post
 * messages, run frame passes, which take the messages and carry out a waiting change some passes
 * later, then compare the record, the debugger output and the shell's state.
 */
#include "Player/PlayerWindow.h"
#include "Platform/VideoSubsystem.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::Player;
using namespace Corvane::EngineCore;
using namespace Corvane::EngineCore::Win32;

// ---------------------------------------------------------------------------------------------
// Placement

TEST(PlayerWindowTest, PlacementCentresOrTakesHalfTheDesktop)
{
    struct Case { int32_t iDesktopW, iDesktopH, w, h, x, y, iW, iH; };
    // Centring takes half of what is left over: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
    // For 1025 and 100 it is 462.5, cut to 462. A window wider than the desktop would give (800 -
    // 1024) / 2 = -112, which is held at 0 so that its top left corner stays visible.
    const Case aCases[] = {
        { 1024, 768,  800,  600, 112,  84,  800, 600 },             // centred
        { 1025, 769,  100,  100, 462, 334,  100, 100 },             // halves rounded down
        { 1024, 768,    0,    0, 256, 192,  512, 384 },             // no size: half at a quarter
        { 1024, 768,  800,    0, 256, 192,  512, 384 },             // one side missing: the same
        { 1024, 768, -800,  600, 256, 192,  512, 384 },
        {  800, 600, 1024,  768,   0,   0, 1024, 768 },             // larger than the desktop: at its edge
        { 1024, 768, 1024,  768,   0,   0, 1024, 768 },
    };
    for (const Case &c : aCases)
    {
        const PlayerWindowPlacement p = ComputePlayerWindowPlacement(c.iDesktopW, c.iDesktopH, c.w, c.h);
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.iWidth, c.iW) << c.w << "x" << c.h;
        EXPECT_EQ(p.iHeight, c.iH) << c.w << "x" << c.h;
    }
}

TEST(PlayerWindowTest, ClientAreaGrowsToTheRequestedSize)
{
    struct Case { RECT w, c; int32_t iW, iH; bool bGrow; int32_t iNewW, iNewH; };
    // The frame is the window less its client area: 808 - 792 = 16 and 684 - 50 - 566 = 68, so a
    // client of 800 x 600 needs a window of 816 x 668. Growth is asked for only when both sides
    // differ from the request; in the third row the width already fits, so the height of 700 is
    // not followed.
    const Case aCases[] = {
        { { 100, 50, 908, 684 }, { 0, 0, 800, 600 }, 800, 600, false, 0, 0 },     // already right
        { { 100, 50, 908, 684 }, { 0, 0, 792, 566 }, 800, 600, true, 816, 668 },   // frame of 16 x 68 kept
        { { 0, 0, 800, 634 },    { 0, 0, 800, 600 }, 800, 700, false, 0, 0 },     // only one side differs
        { { 0, 0, 808, 634 },    { 0, 0, 800, 600 }, 0, 0, false, 0, 0 },         // no size asked
    };
    for (const Case &c : aCases)
    {
        int32_t w = 0, h = 0;
        EXPECT_EQ(ComputeClientAreaGrowth(c.w, c.c, c.iW, c.iH, w, h), c.bGrow) << c.iW << "x" << c.iH;
        // The two sizes are compared only when growth is reported; the table does not fix their
        // values otherwise.
        if (!c.bGrow) continue;
        EXPECT_EQ(w, c.iNewW);
        EXPECT_EQ(h, c.iNewH);
    }
}

// ---------------------------------------------------------------------------------------------
// The focus and minimise machine, driven by injected window messages

namespace {

// One object for the whole program, since the functions below capture nothing and can reach only
// globals. SetUp puts it back to these defaults, so each focus test starts in full screen.
struct FakeClient
{
    std::string sTrace;
    bool        bFullscreen     = true;
    bool        bStopped        = false;
    uint32_t    iSlept          = 0;
    int         iFrames         = 0;
    HWND        hEchoWindow     = nullptr;                          // a switch that produces a focus message
} oClient;

// The entries are matched to the fields of PlayerClientCalls by position, so their order must
// follow that type.
const PlayerClientCalls kFake = {
    [] { return oClient.bStopped; },
    [] { return oClient.bFullscreen; },
    []( bool b )
    {
        oClient.sTrace += std::string("Fullscreen(") + (b ? "1" : "0") + ") ";
        // Set before the echo, so that the focus message already meets a client reporting its new
        // mode.
        oClient.bFullscreen = b;
        // SendMessageA runs the window procedure before it returns, so this focus loss arrives
        // while the shell is still inside its switch.
        if (oClient.hEchoWindow) SendMessageA(oClient.hEchoWindow, WM_ACTIVATE, WA_INACTIVE, 0);
        return true;
    },
    []( bool b ) { oClient.sTrace += std::string("Pause(") + (b ? "1" : "0") + ") "; },
    []( void *, int32_t l, int32_t t, int32_t r, int32_t b )
    { oClient.sTrace += "Graphic(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b) + ") "; },
    []( void *, int32_t l, int32_t t, int32_t r, int32_t b )
    { oClient.sTrace += "Input(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b) + ") "; },
    [] { ++oClient.iFrames; return true; },
    []( uint32_t i ) { oClient.iSlept += i; },
};

class PlayerFocusTest : public ::testing::Test
{
protected:
    // Set while the fixture is constructed, thus before SetUp opens the window and the video
    // driver is chosen.
    ScopedEnv oDriver {"SDL_VIDEODRIVER", "offscreen"};
    PlayerShellState &s = GetPlayerShellState();

    void SetUp( ) override
    {
        oClient = FakeClient();
        // Must come before the window is made, because creating it already hands the client its
        // input and graphic areas.
        SetPlayerClientCalls(&kFake);
        ASSERT_TRUE(CreatePlayerWindow(nullptr, 800, 600, "Focus", true));
        Passes(2);                                                  // the window system's own first events
        // Cleared only after the two passes, so the tests count from a quiet window.
        oClient.sTrace.clear();
        oClient.iSlept = 0;
        oClient.iFrames = 0;
    }
    void TearDown( ) override
    {
        DestroyPlayerWindow();
        SetPlayerClientCalls(nullptr);
    }
    void Passes( int n ) { for (int i = 0; i < n; ++i) RunPlayerFramePass(); }
    // Posting only queues the message; nothing changes until a pass takes it.
    void Focus( bool bGained ) { ASSERT_TRUE(PostMessageA(s.hWindow, WM_ACTIVATE, bGained ? WA_ACTIVE : WA_INACTIVE, 0)); }
    // Runs n passes and returns what the shell wrote to the debugger output meanwhile
    std::string PassesWithOutput( int n )
    {
        ::testing::internal::CaptureStderr();
        Passes(n);
        return ::testing::internal::GetCapturedStderr();
    }
};

} // namespace

TEST_F(PlayerFocusTest, WindowIsPlacedSizedAndHandedToTheClient)
{
    // The fixture's window has to go first: while one exists, creating another fails, as the check
    // further down shows.
    DestroyPlayerWindow();
    oClient.sTrace.clear();
    ASSERT_TRUE(CreatePlayerWindow(nullptr, 800, 600, "Focus", false));
    EXPECT_EQ(oClient.sTrace, "Input(0,0,800,600) Graphic(0,0,800,600) ");
    RECT r;
    ASSERT_TRUE(GetWindowRect(s.hWindow, &r));
    RECT d;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &d));
    EXPECT_EQ(r.left, (d.right - 800) / 2);
    EXPECT_EQ(r.top, (d.bottom - 600) / 2);
    EXPECT_FALSE(CreatePlayerWindow(nullptr, 800, 600, "Second", false)) << "the class is registered once";
    oClient.sTrace.clear();
    ASSERT_TRUE(PostMessageA(s.hWindow, WM_SIZE, 0, 0));
    ASSERT_TRUE(PostMessageA(s.hWindow, WM_ERASEBKGND, 0, 0));
    // This call takes WM_SIZE, which hands over both areas again. The second takes WM_ERASEBKGND,
    // and the third finds the queue empty.
    EXPECT_TRUE(PumpPlayerMessages());
    EXPECT_EQ(oClient.sTrace, "Input(0,0,800,600) Graphic(0,0,800,600) ");
    EXPECT_TRUE(PumpPlayerMessages());
    EXPECT_FALSE(PumpPlayerMessages()) << "one message per call";
    // Pumping messages alone runs no frame.
    EXPECT_EQ(oClient.iFrames, 0);
}

TEST_F(PlayerFocusTest, LosingTheFocusInFullScreenMinimisesOnTheThirdPass)
{
    Focus(false);
    // The first pass takes the message and notes the change; after the second it is still waiting
    // and the client has been told nothing.
    EXPECT_EQ(PassesWithOutput(2), "inactive detect Fullscreen\n");
    EXPECT_TRUE(s.bPending);
    EXPECT_EQ(oClient.sTrace, "");
    EXPECT_EQ(PassesWithOutput(1), "reduce from Fullscreen\n");
    EXPECT_EQ(oClient.sTrace, "Fullscreen(0) Graphic(0,0,0,0) Pause(1) ");
    EXPECT_FALSE(s.bPending);
    EXPECT_EQ(s.iSleepTime, kMinimisedSleepTime);
    Passes(2);
    // The minimising pass already sleeps, so with the two after it that makes three.
    EXPECT_EQ(oClient.iSlept, 3 * kMinimisedSleepTime);             // from the minimising pass on

    // Back: a restore to full screen, three passes later
    oClient.sTrace.clear();
    Focus(true);
    // The client reports windowed here because minimising took it out of full screen, yet the
    // restore goes back to full screen.
    EXPECT_EQ(PassesWithOutput(3), "active would detect windowed\nrestore from Fullscreen\n");
    EXPECT_EQ(oClient.sTrace, "Fullscreen(1) Pause(0) ");
    EXPECT_EQ(s.iSleepTime, 0u);
    EXPECT_TRUE(oClient.bFullscreen);
}

TEST_F(PlayerFocusTest, FocusBackWithinThreePassesCancels)
{
    Focus(false);
    Passes(1);
    Focus(true);
    // Six passes are twice the delay, so a change left waiting would have shown. The loss was
    // reported in the pass before the capture began.
    EXPECT_EQ(PassesWithOutput(6), "active would  detect Fullscreen\n");
    EXPECT_FALSE(s.bPending);
    EXPECT_EQ(oClient.sTrace, "");
    EXPECT_EQ(s.iSleepTime, 0u);
}

TEST_F(PlayerFocusTest, WindowedClientIgnoresFocusChanges)
{
    oClient.bFullscreen = false;
    Focus(false);
    Focus(true);
    // Only the loss is reported; the gain finds nothing to restore and writes nothing.
    EXPECT_EQ(PassesWithOutput(6), "inactive detect windowed\n");
    EXPECT_FALSE(s.bPending);
    EXPECT_EQ(oClient.sTrace, "");
}

TEST_F(PlayerFocusTest, RestoreAfterTheClientLeftFullScreenIsWindowed)
{
    Focus(false);
    Passes(3);                                                      // minimised, client now windowed
    oClient.sTrace.clear();
    Focus(true);                                                    // a restore waits ...
    Passes(1);
    // The loss reaches a client that is now windowed, so it does not cancel the restore but makes
    // it a windowed one: the areas are handed back and Fullscreen(1) is not called.
    Focus(false);                                                   // ... and a windowed focus loss keeps it
    EXPECT_EQ(PassesWithOutput(3), "inactive detect windowed\nrestore from windowed\n");
    EXPECT_EQ(oClient.sTrace, "Input(0,0,800,600) Graphic(0,0,800,600) Pause(0) ");
    EXPECT_EQ(s.iSleepTime, 0u);
}

TEST_F(PlayerFocusTest, MessagesDuringASwitchAreNotHandled)
{
    oClient.hEchoWindow = s.hWindow;                                // each switch sends a focus loss
    Focus(false);
    // The detect line appears once, although a second loss arrived during the switch.
    EXPECT_EQ(PassesWithOutput(3), "inactive detect Fullscreen\nreduce from Fullscreen\n");
    EXPECT_EQ(s.iReentrancy, 0);
    EXPECT_FALSE(s.bPending) << "the echoed focus loss must not start another change";

    // While the counter is raised neither the procedure nor the step act
    s.iReentrancy = 1;
    s.bPending = true;
    s.bRestore = true;
    oClient.sTrace.clear();
    EXPECT_EQ(PassesWithOutput(4), "");
    EXPECT_EQ(oClient.sTrace, "");
    EXPECT_TRUE(s.bPending);
    // The state belongs to the shell and outlives this test, so the counter must be lowered again.
    s.iReentrancy = 0;
}

TEST_F(PlayerFocusTest, CloseDestroyAndAStoppedClientEndTheLoop)
{
    for (uint32_t iMessage : { WM_CLOSE, WM_DESTROY })
    {
        // The flag ends the loop, so it is cleared before each round. The message is queued
        // beforehand, as the loop returns only once something closes it.
        s.bClosed = false;
        ASSERT_TRUE(PostMessageA(s.hWindow, iMessage, 0, 0));
        RunPlayerFrameLoop();
        EXPECT_TRUE(s.bClosed) << iMessage;
    }
    s.bClosed = false;
    oClient.bStopped = true;
    Focus(false);
    const int iFrames = oClient.iFrames;
    EXPECT_EQ(PassesWithOutput(1), "") << "a stopped client's focus changes are not handled";
    EXPECT_TRUE(s.bClosed);
    // The pass that notices the stopped client still runs its one frame before the loop would end.
    EXPECT_EQ(oClient.iFrames, iFrames + 1);
}
