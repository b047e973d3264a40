// The HUD's input dispatch fed by the window system's input source (SDL's offscreen driver):
// events pushed into SDL's queue as the window system would press a button and type into an edit.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"
#include "support/AIGame.h"
#include "support/HUDTreeTestAccess.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Corvane::EngineCore;
using namespace Corvane::EngineCore::Win32;

namespace {

// The test needs a window but none of its messages, so each one is answered with 0.
LRESULT QuietProc( HWND, uint32_t, WPARAM, LPARAM ) { return 0; }

// SDL events name their window by number, so the number is looked up from the native window behind
// the handle.
uint32_t IdOf( HWND w ) { return SDL_GetWindowID(static_cast<SDL_Window *>(static_cast<Window *>(w)->GetNativeHandle())); }

// Empties the window system's message queue without dispatching; a single call is enough to take
// in all events pushed so far.
void Pump( )
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) { }
}

// SDL returns 1 for a queued event, 0 for a filtered one and a negative number on error, so a
// filtered event fails here too.
void Push( SDL_Event e ) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

} // namespace

TEST(HUDTreeInputSdlTest, ButtonPressAndTypingThroughTheWindowSystem)
{
    // The driver must be chosen before the video subsystem starts, because SDL reads the variable
    // at initialisation.
    ScopedEnv oDriver {"SDL_VIDEODRIVER", "offscreen"};
    VideoSubsystem::Scope oVideo;
    if (!oVideo.IsUp()) VELMO_NEEDS(kWindow, "no SDL video with the offscreen driver");
    VelmoTest::AIGame g;
    GamePlayer *u = g.pGame->CreatePlayer(1, 0, 0);
    ASSERT_NE(u, nullptr);
    HUDTree *t = u->GetHUDTree();

    WNDCLASSA c;
    c.lpfnWndProc = QuietProc;
    c.lpszClassName = "HUDTreeInputSdlTest";
    ASSERT_NE(RegisterClassA(&c), 0);
    HWND h = CreateWindowExA(0, "HUDTreeInputSdlTest", "hud", 0, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    Pump();
    INPDevice *d = Kernel::GetInstance()->pINPDevice;
    INPDevice::SetWindow(h);
    d->EnableMouseHandling();
    d->EnableKeyboardHandling();
    EXPECT_TRUE(d->IsKeyboardEventQueueHandled());

    SDL_Event e = {};
    // The focus event is pushed by hand, so that the window is told of its focus before any button
    // or key arrives.
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = IdOf(h);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(e);

    // A button on the left half, an edit on the right half
    HUDElement *b = t->CreateElement(HUDElement::kComponentTypeButton, "b");
    b->SetPosition(Vector2(-0.5f, 0.0f));
    b->SetSize(Vector2(0.8f, 0.8f));
    b->SetActive(true);
    b->SetFocusable(true);
    HUDAction *pClicked = t->CreateAction("clicked");
    b->ButtonSetOnClickedAction(pClicked);
    HUDElement *ed = t->CreateElement(HUDElement::kComponentTypeEdit, "e");
    ed->SetPosition(Vector2(0.5f, 0.0f));
    ed->SetSize(Vector2(0.8f, 0.8f));
    ed->SetActive(true);
    ed->SetFocusable(true);
    ed->EditSetTextEncoding(1);

    // The order matters: pumping brings SDL's events in, the device update turns them into this
    // frame's state, and the tree then reads that state. Actions are stopped first, so one that
    // runs afterwards was started by this very frame.
    auto Frame = [ & ]
    {
        Pump();
        t->StopAllActions(false);
        d->Update();
        t->UpdateFromInput(false);
    };
    auto PushButton = [ & ]( uint32_t iType, int x, int y )
    {
        SDL_Event m = {};
        m.type = iType;
        m.button.windowID = IdOf(h);
        m.button.button = SDL_BUTTON_LEFT;
        m.button.state = iType == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        m.button.x = x;
        m.button.y = y;
        Push(m);
    };

    // The pointer over the button, a press: the button is clicked and focused; then the release
    SDL_WarpMouseInWindow(static_cast<SDL_Window *>(static_cast<Window *>(h)->GetNativeHandle()), 50, 100);
    SDL_Event mv = {};
    mv.type = SDL_MOUSEMOTION;
    mv.motion.windowID = IdOf(h);
    mv.motion.x = 50;
    mv.motion.y = 100;
    Push(mv);
    Frame();
    // Press and release arrive before the same update. The device must still show the press for
    // one frame, otherwise so short a click would be lost.
    PushButton(SDL_MOUSEBUTTONDOWN, 50, 100);
    PushButton(SDL_MOUSEBUTTONUP, 50, 100);
    Frame();
    EXPECT_TRUE(t->IsCursorInside());
    EXPECT_NEAR(t->GetCursorPosition().x, -0.5f, 0.02f);
    EXPECT_EQ(t->GetFocusedElement(), b);
    Frame();                                                        // the press was seen once: released
    EXPECT_TRUE(t->IsActionRunning(pClicked));
    EXPECT_EQ(t->GetClickedElement(), nullptr);

    // The edit focused by a script, then a key with its text
    ASSERT_TRUE(t->SetFocusedElement(ed));
    // The key is a plain E but the text is é, so the test can tell that the character comes from
    // the text event and not from the key.
    SDL_Event k = {};
    k.type = SDL_KEYDOWN;
    k.key.windowID = IdOf(h);
    k.key.keysym.scancode = SDL_SCANCODE_E;
    k.key.keysym.sym = SDLK_e;
    Push(k);
    SDL_Event tx = {};
    tx.type = SDL_TEXTINPUT;
    tx.text.windowID = IdOf(h);
    // Three bytes: the two of é in UTF-8 and the closing zero.
    std::memcpy(tx.text.text, "\xC3\xA9", 3);
    Push(tx);
    Frame();
    k.type = SDL_KEYUP;
    Push(k);
    Frame();
    EXPECT_EQ(std::string(ed->EditGetText().GetSafeBuffer()), "\xC3\xA9");

    // The device lets go of the window before it is destroyed, and the class is unregistered last,
    // when no window uses it any more.
    d->DisableMouseHandling();
    d->DisableKeyboardHandling();
    INPDevice::SetWindow(nullptr);
    DestroyWindow(h);
    UnregisterClassA("HUDTreeInputSdlTest", nullptr);
}
