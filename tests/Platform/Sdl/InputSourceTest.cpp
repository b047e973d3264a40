// The window system's input source, fed by the message layer's pump (SDL's offscreen driver: events
// are pushed into SDL's queue as the window system would).
#include "Platform/InputSource.h"
#include "Platform/Keyboard.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"
#include "support/ScopedEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::EngineCore::Win32;

namespace {

// Answers 0 to every message and does nothing else, so the test windows never react to the input
// pushed at them.
LRESULT QuietProc( HWND, uint32_t, WPARAM, LPARAM ) { return 0; }

// Keeps two windows: h is attached to the source, and hOther stands for a window whose input must
// not get through. The Push helpers fill SDL's queue, Pump lets the message layer carry the events
// to the source, and Take empties the source. A test that skips Pump sees no events.
class InputSourceTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse. The driver name has to be set
    // before oVideo brings SDL video up, and it stays set until video is down again.
    ScopedEnv oDriver {"SDL_VIDEODRIVER", "offscreen"};
    VideoSubsystem::Scope oVideo;
    InputSource *s = InputSource::GetInstance();
    HWND h = nullptr, hOther = nullptr;

    void SetUp( ) override
    {
        ASSERT_TRUE(oVideo.IsUp());
        WNDCLASSA c;
        c.lpfnWndProc = QuietProc;
        c.lpszClassName = "InputSourceTest";
        ASSERT_NE(RegisterClassA(&c), 0);
        h = CreateWindowExA(0, "InputSourceTest", "a", 0, 10, 20, 320, 200, nullptr, nullptr, nullptr, nullptr);
        hOther = CreateWindowExA(0, "InputSourceTest", "b", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(hOther, nullptr);
        // Creating the windows may queue events of its own. They are pumped before the source is
        // attached, and the poll loop below empties what is left, so each test starts with an
        // empty queue.
        Pump();
        ASSERT_TRUE(s->Attach(h));
        Event e;
        while (s->PollEvent(e)) { }
    }
    void TearDown( ) override
    {
        // The source lets go of its window before that window is destroyed, and the class is
        // unregistered only after its windows are gone.
        s->Detach();
        DestroyWindow(h);
        DestroyWindow(hOther);
        UnregisterClassA("InputSourceTest", nullptr);
    }

    typedef InputSource::Event Event;

    // SDL events name their window by number, so the handle is taken back to its Window and then
    // to the SDL window behind it. The handle must be a live window; null is not allowed.
    static uint32_t IdOf( HWND w ) { return SDL_GetWindowID(static_cast<SDL_Window *>(static_cast<Window *>(w)->GetNativeHandle())); }
    static void Pump( )
    {
        MSG m;
        // No window and no message range are given, so messages of all windows are taken. They are
        // dropped without dispatch; what counts is that the peek runs the message layer.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) { }
    }
    static void Push( SDL_Event e )
    {
        // SDL returns 1 only when the event was queued; 0 means a filter dropped it. A failed
        // assertion leaves just this helper, and the test goes on after it.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void PushKey( HWND w, uint32_t iType, SDL_Scancode eCode, SDL_Keycode iSym, uint8_t iRepeat = 0 )
    {
        SDL_Event e = {};
        e.type = iType;
        e.key.windowID = IdOf(w);
        e.key.repeat = iRepeat;
        e.key.keysym.scancode = eCode;
        e.key.keysym.sym = iSym;
        Push(e);
    }
    static void PushText( HWND w, const char *p, size_t n )
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = IdOf(w);
        // Takes at most the 32 bytes of SDL's text field. The event starts zeroed, so a shorter
        // text ends in a zero even when n does not count one.
        std::memcpy(e.text.text, p, n);
        Push(e);
    }
    static void PushWheel( HWND w, float fX, float fY, uint32_t iDirection )
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = IdOf(w);
        // Only the precise values are set and the whole-step fields stay 0, so a fraction such as
        // 0.5 has to come from these.
        e.wheel.preciseX = fX;
        e.wheel.preciseY = fY;
        e.wheel.direction = iDirection;
        Push(e);
    }
    static void PushWindow( HWND w, uint8_t iEvent )
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = IdOf(w);
        e.window.event = iEvent;
        Push(e);
    }
    static void PushButton( HWND w, uint32_t iType, uint8_t iButton )
    {
        SDL_Event e = {};
        e.type = iType;
        e.button.windowID = IdOf(w);
        e.button.button = iButton;
        Push(e);
    }
    std::vector<Event> Take( )
    {
        std::vector<Event> a;
        Event e;
        while (s->PollEvent(e)) a.push_back(e);
        return a;
    }
};

} // namespace

TEST_F(InputSourceTest, ThePumpHandsOverTheAttachedWindowsInputInOrder)
{
    PushKey(h, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    PushText(h, "\xC3\xA9", 3);
    PushKey(hOther, SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b);        // another window: dropped
    PushKey(h, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 1);
    PushKey(h, SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    PushKey(h, SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1);           // special keys make no character
    PushKey(h, SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    PushWheel(h, 0.5f, 1.5f, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(h, 0.0f, 2.0f, SDL_MOUSEWHEEL_FLIPPED);            // turned back to the usual sense
    PushWheel(hOther, 0.0f, 1.0f, SDL_MOUSEWHEEL_NORMAL);
    PushWindow(h, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(h, SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindow(h, SDL_WINDOWEVENT_SIZE_CHANGED);
    PushWindow(hOther, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(Take().empty());                                 // nothing before the pump
    Pump();

    const std::vector<Event> a = Take();
    // Fourteen events were pushed. Three belong to hOther and the size change makes no input
    // event, which leaves ten.
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0].eKind, Event::kKeyDown);
    EXPECT_EQ(a[0].iScancode, Keyboard::kScancodeA);
    EXPECT_EQ(a[0].iKeycode, uint32_t('a'));
    EXPECT_FALSE(a[0].bRepeat);
    EXPECT_EQ(a[1].eKind, Event::kText);
    EXPECT_STREQ(a[1].aText, "\xC3\xA9");
    EXPECT_EQ(a[2].eKind, Event::kKeyDown);
    EXPECT_TRUE(a[2].bRepeat);
    EXPECT_EQ(a[3].eKind, Event::kKeyUp);
    EXPECT_EQ(a[3].iScancode, Keyboard::kScancodeA);
    EXPECT_EQ(a[4].iScancode, Keyboard::kScancodeF1);
    EXPECT_EQ(a[4].iKeycode, 0u);
    EXPECT_EQ(a[5].iScancode, Keyboard::kScancodeReturn);
    // SDLK_RETURN has a value of its own, 13, yet the source reports 0 here: a keycode is given
    // for 'a' but not for Return or F1.
    EXPECT_EQ(a[5].iKeycode, 0u);
    EXPECT_EQ(a[6].eKind, Event::kWheel);
    EXPECT_EQ(a[6].fWheelX, 0.5f);
    EXPECT_EQ(a[6].fWheelY, 1.5f);
    EXPECT_EQ(a[7].fWheelY, -2.0f);
    EXPECT_EQ(a[8].eKind, Event::kFocusLost);
    EXPECT_EQ(a[9].eKind, Event::kFocusGained);
}

TEST_F(InputSourceTest, TextIsAlwaysTerminatedAndTheQueueIsBounded)
{
    const std::string sFull(32, 'x');                            // no terminator in SDL's 32 bytes
    PushText(h, sFull.data(), sFull.size());
    Pump();
    std::vector<Event> a = Take();
    ASSERT_EQ(a.size(), 1u);
    // The source's text keeps 31 of the 32 bytes, as the last place goes to the terminator.
    EXPECT_EQ(std::string(a[0].aText), std::string(31, 'x'));

    for (int i = 0; i < 300; ++i) PushKey(h, SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
    Pump();
    // Of the 300 key events 256 are kept and 44 are lost. They are all alike, so this does not
    // tell which ones are dropped.
    EXPECT_EQ(Take().size(), 256u);
}

TEST_F(InputSourceTest, ButtonPressesCountUntilReadInTheDevicesOrder)
{
    struct Case { uint8_t iSdlButton; uint8_t iBit; };
    // SDL numbers the middle button 2 and the right one 3, while here right comes second (0x02)
    // and middle third (0x04). The bit can't be had by shifting SDL's number.
    const Case aCases[] = { { SDL_BUTTON_LEFT, 0x01 }, { SDL_BUTTON_RIGHT, 0x02 }, { SDL_BUTTON_MIDDLE, 0x04 },
                            { SDL_BUTTON_X1, 0x08 }, { SDL_BUTTON_X2, 0x10 } };
    // Reading clears the counted presses, so this drops any left from before.
    s->GetButtons();
    for (const Case &c : aCases)
    {
        PushButton(h, SDL_MOUSEBUTTONDOWN, c.iSdlButton);
        PushButton(h, SDL_MOUSEBUTTONUP, c.iSdlButton);
        Pump();
        EXPECT_EQ(s->GetButtons(), c.iBit) << int(c.iSdlButton);   // released already, still seen once
        EXPECT_EQ(s->GetButtons(), 0) << int(c.iSdlButton);
    }
}

TEST_F(InputSourceTest, ClientAreaWarpAndDetach)
{
    // Named hh because h is the fixture's window.
    int32_t x, y, w, hh;
    ASSERT_TRUE(s->GetClientRect(x, y, w, hh));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(hh, 200);
    EXPECT_TRUE(s->WarpPointer(5, 6));
    EXPECT_TRUE(s->GetCursorPos(x, y));

    PushKey(h, SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
    Pump();
    // One key is already in the source's queue at this point and another is pumped after it. The
    // empty result below covers both: Detach clears the queue, and without an attached window
    // nothing is added.
    s->Detach();                                                 // queued events go too
    PushKey(h, SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
    Pump();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(s->GetClientRect(x, y, w, hh));
    EXPECT_FALSE(s->WarpPointer(5, 6));
    EXPECT_FALSE(s->HasFocus());
    EXPECT_FALSE(s->Attach(nullptr));

    // A destroyed window is never reached again
    ASSERT_TRUE(s->Attach(hOther));
    DestroyWindow(hOther);
    // Keeps TearDown from destroying the same window a second time.
    hOther = nullptr;
    EXPECT_FALSE(s->GetClientRect(x, y, w, hh));
    EXPECT_FALSE(s->HasFocus());
}

TEST(InputSource, NothingIsReadWithoutTheWindowSystem)
{
    // Outside the fixture on purpose: the test needs video to be down, so no earlier test in the
    // process may leave it up.
    ASSERT_FALSE(VideoSubsystem::IsUp());
    InputSource *s = InputSource::GetInstance();
    // The address of an int is not null but is no window either, so a null check alone would not
    // stop it. The refusal has to come from video being down.
    int iToken = 0;
    EXPECT_FALSE(s->Attach(&iToken));                            // never looked into without video
    int32_t x, y;
    EXPECT_FALSE(s->GetCursorPos(x, y));
    EXPECT_EQ(s->GetButtons(), 0);
    EXPECT_FALSE(Keyboard::IsScancodeDown(Keyboard::kScancodeA));
    EXPECT_EQ(Keyboard::GetScancodeOfCharacter('a'), Keyboard::kScancodeUnknown);
}

TEST(InputSource, TheDefaultLayoutGivesUnmodifiedCharactersTheirKeys)
{
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    VideoSubsystem::Scope oVideo;
    ASSERT_TRUE(oVideo.IsUp());
    // The offscreen driver keeps SDL's own US layout
    EXPECT_EQ(Keyboard::GetScancodeOfCharacter('a'), Keyboard::kScancodeA);
    EXPECT_EQ(Keyboard::GetScancodeOfCharacter('1'), Keyboard::kScancode1);
    // On the US layout '!' shares its key with '1'. A character that needs a modifier gets no
    // scancode, so callers can't mistake it for the plain key.
    EXPECT_EQ(Keyboard::GetScancodeOfCharacter('!'), Keyboard::kScancodeUnknown);   // needs Shift
    EXPECT_EQ(Keyboard::GetScancodeOfCharacter(0), Keyboard::kScancodeUnknown);
    EXPECT_EQ(Keyboard::GetScancodeOfCharacter(0x7FFFFFFF), Keyboard::kScancodeUnknown);
    // One past the last valid scancode, which has to read as not pressed instead of reaching
    // beyond the key table.
    EXPECT_FALSE(Keyboard::IsScancodeDown(Keyboard::kScancodeCount));
}
