// The input device on a real X server (CTest label x11: run under Xvfb, no window manager): keys,
// text, pointer moves, buttons and wheel turns made with xdotool reach it through the message
// layer's pump. Skipped without an X display or xdotool; failed instead when VELMO_REQUIRE_WINDOW is set.

#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Platform/Keyboard.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"
#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

bool Xdo( const std::string &sArguments )
{
    return std::system(("xdotool " + sArguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The X id of the window of that exact title
std::string XWindowOf( const std::string &sTitle )
{
    std::string s;
    FILE *p = popen(("xdotool search --sync --name '^" + sTitle + "$' 2>/dev/null").c_str(), "r");
    if (p == nullptr) return s;
    char a[64];
    if (std::fgets(a, sizeof(a), p)) s = a;
    pclose(p);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

struct Seen
{
    uint16_t iCharacter; uint8_t iKey; uint8_t iDown;
    bool operator==( const Seen &o ) const { return iCharacter == o.iCharacter && iKey == o.iKey && iDown == o.iDown; }
};

void PrintTo( const Seen &s, std::ostream *p ) { *p << "{" << s.iCharacter << ", " << int(s.iKey) << ", " << int(s.iDown) << "}"; }

class INPDeviceX11Test : public ::testing::Test
{
protected:
    ScopedEnv   oDriver {"SDL_VIDEODRIVER", "x11"};
    bool        bVideo = false;
    Window     *pWindow = nullptr;
    Window     *pThief = nullptr;
    std::string sWindow, sThief;
    INPDevice   d;
    std::vector<Seen> aSeen;

    void SetUp( ) override
    {
        const char *pDisplay = std::getenv("DISPLAY");
        const bool bDisplay = pDisplay != nullptr && *pDisplay != 0;
        const bool bXdotool = std::system("command -v xdotool >/dev/null 2>&1") == 0;
        if (!bDisplay || !bXdotool)
        {
            const char *pWhy = !bDisplay ? "no X display (run under xvfb-run)" : "no xdotool";
            VELMO_NEEDS(kWindow, pWhy);
        }
        // A virtual X server now and then refuses a connection made right after another one closed.
        for (const auto tEnd = VelmoTest::HangDeadline(); !bVideo && std::chrono::steady_clock::now() < tEnd; ) if (!(bVideo = VideoSubsystem::Acquire())) SDL_Delay(50);
        ASSERT_TRUE(bVideo);
        pThief  = Window::Create("VelmoInputThief", 600, 100, 120, 80, 0, 0);
        pWindow = Window::Create("VelmoInputWindow", 100, 100, 320, 240, 0, 0);
        ASSERT_NE(pThief, nullptr);
        ASSERT_NE(pWindow, nullptr);
        sWindow = XWindowOf("VelmoInputWindow");
        sThief  = XWindowOf("VelmoInputThief");
        ASSERT_FALSE(sWindow.empty());
        ASSERT_FALSE(sThief.empty());
        ASSERT_TRUE(Xdo("windowfocus --sync " + sWindow));
        Pump();
        INPDevice::SetWindow(pWindow);
        d.EnableMouseHandling();
        d.EnableKeyboardHandling();
        ASSERT_TRUE(d.IsKeyboardEventQueueHandled());
        ASSERT_TRUE(Until([&]{ return d.HasFocus(); })) << "the window never had the focus";
    }
    void TearDown( ) override
    {
        d.Shutdown();
        INPDevice::SetWindow(nullptr);
        if (pWindow) pWindow->Destroy();
        if (pThief) pThief->Destroy();
        if (bVideo) VideoSubsystem::Release();
    }

    static void Pump( )
    {
        Win32::MSG m;
        while (Win32::PeekMessageA(&m, nullptr, 0, 0, Win32::PM_REMOVE)) { }
    }
    // One frame: the pump, Update, and every key event the frame hands out
    void Frame( )
    {
        Pump();
        d.Update();
        while (const INPDevice::KeyboardEvent *p = d.PeekNextKeyboardEvent()) aSeen.push_back({ p->iCharacter, p->iKey, p->iDown });
    }
    // Frames of 10 ms until the condition holds (bounded only against a hang)
    template <typename F> bool Until( F fCondition )
    {
        for (const auto tEnd = VelmoTest::HangDeadline(); std::chrono::steady_clock::now() < tEnd; )
        {
            Frame();
            if (fCondition()) return true;
            SDL_Delay(10);
        }
        return false;
    }
    bool CursorReads( FILE *pXdo, int32_t x, int32_t y, const Vector2 &v )
    {
        if (!Send(pXdo, "mousemove --window " + sWindow + " " + std::to_string(x) + " " + std::to_string(y))) return false;
        return Until([&]{ return d.GetMousePos() == v; });
    }
    // A command to a running xdotool: the server puts the pointer back when xdotool's connection
    // closes, so pointer moves and held buttons go through one that stays
    static bool Send( FILE *pXdo, const std::string &sCommand )
    {
        return pXdo != nullptr && std::fputs((sCommand + "\n").c_str(), pXdo) >= 0 && std::fflush(pXdo) == 0;
    }
};

} // namespace

TEST_F(INPDeviceX11Test, TypedKeysBecomeEventsWithTheirCharacters)
{
    ASSERT_TRUE(Xdo("key --delay 40 a shift+1 Escape KP_Add"));
    const std::vector<Seen> aWanted = {
        { 'a', 0, 0x80 }, { 'a', 0, 0 },                                    // a letter
        { 0, 28, 0x80 }, { '!', 78, 0x80 }, { 0, 28, 0 }, { '!', 78, 0 },   // a shifted character (Shift up first)
        { 0, 34, 0x80 }, { 0, 34, 0 },                                      // Escape
        { '+', 131, 0x80 }, { '+', 131, 0 },                                // keypad +
    };
    EXPECT_TRUE(Until([&]{ return aSeen.size() >= aWanted.size(); }));
    EXPECT_EQ(aSeen, aWanted);

    // The key state without events, and the layout (Xvfb's is US)
    EXPECT_EQ(Keyboard::GetScancodeOfCharacter('a'), Keyboard::kScancodeA);
    ASSERT_TRUE(Xdo("keydown a"));
    EXPECT_TRUE(Until([]{ return Keyboard::IsScancodeDown(Keyboard::kScancodeA); }));
    ASSERT_TRUE(Xdo("keyup a"));
    EXPECT_TRUE(Until([]{ return !Keyboard::IsScancodeDown(Keyboard::kScancodeA); }));
}

TEST_F(INPDeviceX11Test, PointerButtonsAndWheel)
{
    FILE *pXdo = popen("xdotool - >/dev/null 2>&1", "w");
    ASSERT_NE(pXdo, nullptr);

    // Client pixels of the 320 x 240 window, read back normalised
    EXPECT_TRUE(CursorReads(pXdo, 80, 60, Vector2(-0.5f, 0.5f)));
    EXPECT_TRUE(d.IsMousePosInsideWindow());
    EXPECT_TRUE(CursorReads(pXdo, 0, 0, Vector2(-1.0f, 1.0f)));
    EXPECT_TRUE(d.IsMousePosInsideWindow());
    EXPECT_TRUE(CursorReads(pXdo, 240, 210, Vector2(0.5f, -0.75f)));
    ASSERT_TRUE(Send(pXdo, "mousemove --window " + sWindow + " 400 60"));
    EXPECT_TRUE(Until([&]{ return !d.IsMousePosInsideWindow(); }));
    EXPECT_TRUE(CursorReads(pXdo, 160, 120, Vector2(0.0f, 0.0f)));
    EXPECT_TRUE(d.IsMousePosInsideWindow());

    // X numbers the buttons left 1, middle 2, right 3
    struct Case { int iXButton; uint8_t iButton; };
    for (const Case &c : { Case{ 1, 0 }, Case{ 3, 1 }, Case{ 2, 2 } })
    {
        ASSERT_TRUE(Send(pXdo, "mousedown " + std::to_string(c.iXButton)));
        EXPECT_TRUE(Until([&]{ return d.IsMouseButtonDown(c.iButton); })) << c.iXButton;
        for (int i = 0; i < 5; ++i) { Frame(); SDL_Delay(10); }
        EXPECT_TRUE(d.IsMouseButtonDown(c.iButton)) << c.iXButton << " held";
        for (uint8_t b = 0; b < 5; ++b) if (b != c.iButton) { EXPECT_FALSE(d.IsMouseButtonDown(b)) << c.iXButton; }
        ASSERT_TRUE(Send(pXdo, "mouseup " + std::to_string(c.iXButton)));
        EXPECT_TRUE(Until([&]{ return !d.IsMouseButtonDown(c.iButton); })) << c.iXButton;
    }

    ASSERT_TRUE(Send(pXdo, "click 4"));
    EXPECT_TRUE(Until([&]{ return d.IsMouseWheelUp(); }));
    Frame();
    EXPECT_FALSE(d.IsMouseWheelUp());                   // one frame only
    ASSERT_TRUE(Send(pXdo, "click 5"));
    EXPECT_TRUE(Until([&]{ return d.IsMouseWheelDown(); }));

    // A set position moves the pointer and reads back unchanged
    d.SetMousePos(Vector2(0.5f, -0.5f));
    EXPECT_TRUE(Until([&]{ return d.GetMousePos() == Vector2(0.5f, -0.5f); }));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(d.GetMousePos(), Vector2(0.5f, -0.5f));
    pclose(pXdo);
}

TEST_F(INPDeviceX11Test, KeysTypedWhileAnotherWindowHasTheFocusAreDropped)
{
    ASSERT_TRUE(Xdo("windowfocus --sync " + sThief));
    ASSERT_TRUE(Until([&]{ return !d.HasFocus(); }));
    ASSERT_TRUE(Xdo("key --delay 40 x y"));
    for (int i = 0; i < 10; ++i) { Frame(); SDL_Delay(10); }
    ASSERT_TRUE(Xdo("windowfocus --sync " + sWindow));
    ASSERT_TRUE(Until([&]{ return d.HasFocus(); }));
    ASSERT_TRUE(Xdo("key b"));
    EXPECT_TRUE(Until([&]{ return aSeen.size() >= 2; }));
    for (int i = 0; i < 10; ++i) { Frame(); SDL_Delay(10); }
    EXPECT_EQ(aSeen, (std::vector<Seen>{ { 'b', 1, 0x80 }, { 'b', 1, 0 } }));
}
