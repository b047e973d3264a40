/*
 * Runs the Win32-style window and menu calls on SDL. Events go in by SDL_PushEvent and come out as
 * MSG records through PeekMessageA, while dispatched, sent and destroy messages end in
 * RecordingProc, which notes them in aSeen. For each window test the fixture starts video,
 * registers the window class and creates one window, then takes these down in reverse. The menu
 * test starts no video; it swaps the display that TrackPopupMenu asks.
 */
#include "Platform/PopupMenu.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"
#include "support/ScopedEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::EngineCore::Win32;

namespace {

std::vector<std::string> aSeen;

// Notes message, wParam and lParam as numbers joined by colons: WM_COMMAND with 103 and 0 becomes
// 273:103:0. Getting 7 back tells a caller that this procedure answered.
LRESULT RecordingProc( HWND, uint32_t iMessage, WPARAM wParam, LPARAM lParam )
{
    aSeen.push_back(std::to_string(iMessage) + ":" + std::to_string(wParam) + ":" + std::to_string(lParam));
    return 7;
}

class WindowSystemTest : public ::testing::Test
{
protected:
    // Must stay ahead of oVideo: members are built in order and destroyed in reverse, so the
    // driver is chosen before video starts and restored after it stops.
    ScopedEnv oDriver {"SDL_VIDEODRIVER", "offscreen"};
    VideoSubsystem::Scope oVideo;
    HWND h = nullptr;

    void SetUp( ) override
    {
        ASSERT_TRUE(oVideo.IsUp());
        aSeen.clear();
        WNDCLASSA c;
        c.lpfnWndProc = RecordingProc;
        c.lpszClassName = "Recording";
        ASSERT_NE(RegisterClassA(&c), 0);
        EXPECT_EQ(RegisterClassA(&c), 0) << "registered twice";
        h = CreateWindowExA(0, "Recording", "t", WS_OVERLAPPEDWINDOW, 10, 20, 320, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
    }
    void TearDown( ) override
    {
        // One test destroys the window itself, so ask first. The window goes before its class is
        // unregistered.
        if (IsWindow(h)) DestroyWindow(h);
        UnregisterClassA("Recording", nullptr);
    }
    void PushWindowEvent( uint8_t iEvent, int32_t a = 0, int32_t b = 0 )
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window *>(static_cast<Window *>(h)->GetNativeHandle()));
        e.window.event = iEvent;
        e.window.data1 = a;
        e.window.data2 = b;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    std::vector<MSG> Drain( )
    {
        std::vector<MSG> a;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) a.push_back(m);
        return a;
    }
};

} // namespace

TEST_F(WindowSystemTest, WindowEventsBecomeMessages)
{
    // Creating the window may have queued events of its own. They are collected and dropped from
    // SDL's queue, then the message queue is drained, so that the five messages below come from
    // the pushed events.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Drain();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event q = {};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);

    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, h, 0, 0, PM_NOREMOVE));           // peeking leaves it queued
    const std::vector<MSG> a = Drain();
    struct Expected { uint32_t iMessage; WPARAM wParam; LPARAM lParam; };
    // Order counts as well as content. WM_SIZE packs the width in the low 16 bits and the height
    // above it: 640 | (480 << 16) is 31457920. SDL_QUIT arrives as WM_DESTROY for the window.
    const Expected aExpected[] = { { WM_ACTIVATE, WA_INACTIVE, 0 }, { WM_ACTIVATE, WA_ACTIVE, 0 },
                                   { WM_SIZE, 0, 640 | (480 << 16) }, { WM_CLOSE, 0, 0 }, { WM_DESTROY, 0, 0 } };
    ASSERT_EQ(a.size(), std::size(aExpected));
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].hwnd, h) << i;
        EXPECT_EQ(a[i].message, aExpected[i].iMessage) << i;
        EXPECT_EQ(a[i].wParam, aExpected[i].wParam) << i;
        EXPECT_EQ(a[i].lParam, aExpected[i].lParam) << i;
    }
}

TEST_F(WindowSystemTest, MessagesReachTheClassProcedure)
{
    EXPECT_TRUE(PostMessageA(h, WM_COMMAND, 103, 0));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&aSeen), WM_COMMAND, 1, 0)) << "not a window";
    MSG m;
    // The filter passes over whatever window creation left in the queue; the post above keeps this
    // call from waiting.
    ASSERT_TRUE(GetMessageA(&m, h, WM_COMMAND, WM_COMMAND));
    EXPECT_EQ(DispatchMessageA(&m), 7);
    EXPECT_EQ(SendMessageA(h, WM_SIZE, 0, 5), 7);
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(IsWindow(h));
    // The refused post leaves no entry and neither does creation: just the dispatched, the sent
    // and the destroy message, in that order.
    EXPECT_EQ(aSeen, (std::vector<std::string>{ "273:103:0", "5:0:5", "2:0:0" }));
}

TEST_F(WindowSystemTest, RectanglesFollowSizeAndPosition)
{
    RECT d, c, w;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &d));
    EXPECT_GT(d.right, 0);
    EXPECT_GT(d.bottom, 0);
    ASSERT_TRUE(GetClientRect(h, &c));
    EXPECT_EQ(c.right, 320);
    EXPECT_EQ(c.bottom, 200);
    ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(GetWindowRect(h, &w));
    ASSERT_TRUE(GetClientRect(h, &c));
    EXPECT_EQ(w.right - w.left, 400);
    EXPECT_EQ(c.right, 400 - (w.right - w.left - c.right));
    EXPECT_FALSE(GetClientRect(nullptr, &c));
}

// The menu model: items, states by position and by command, and what a display chooses.
TEST(PopupMenuTest, ItemsStatesAndTheChosenCommand)
{
    struct Chooser : PopupMenuDisplay
    {
        uintptr_t Track( const PopupMenu &m, int32_t, int32_t, HWND ) override { iItems = m.aItems.size(); return 42; }
        size_t iItems = 0;
    } oChooser;
    HMENU m = CreatePopupMenu();
    ASSERT_TRUE(IsMenu(m));
    EXPECT_TRUE(AppendMenuA(m, MF_STRING, 42, "A"));
    EXPECT_TRUE(AppendMenuA(m, MF_SEPARATOR, 9, "ignored"));
    EXPECT_EQ(GetMenuItemCount(m), 2);
    EXPECT_EQ(m->aItems[1].iCommand, 0u);
    EXPECT_EQ(m->aItems[1].sLabel, "");
    // Both calls return the state before the change: 0 for enabled, then MF_GRAYED, with the same
    // item found by position. It ends up enabled, which is why MF_CHECKED alone remains below.
    EXPECT_EQ(EnableMenuItem(m, 42, MF_BYCOMMAND | MF_GRAYED), 0);
    EXPECT_EQ(EnableMenuItem(m, 0, MF_BYPOSITION | MF_ENABLED), int32_t(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(m, 42, MF_CHECKED), 0);
    EXPECT_EQ(CheckMenuItem(m, 7, MF_CHECKED), -1);
    EXPECT_EQ(m->aItems[0].iFlags, MF_CHECKED);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0) << "no display: nothing chosen";
    PopupMenuDisplay::Install(&oChooser);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 42);
    // oChooser is a local, so it must be uninstalled before it goes out of scope.
    PopupMenuDisplay::Install(nullptr);
    EXPECT_EQ(oChooser.iItems, 2u);
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    EXPECT_EQ(GetMenuItemCount(m), -1);
}
