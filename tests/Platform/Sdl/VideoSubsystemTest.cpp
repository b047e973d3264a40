/*
 * Exercises the counted start and stop of SDL video and what depends on it: the installed Desktop,
 * the screen saver, the clipboard and display queries. Every test fixes SDL_VIDEODRIVER through a
 * ScopedEnv before video starts, be it by Acquire, by a Scope or inside a display query. The user
 * count, the Desktop and SDL's hints belong to the whole process, so a test has to give back what
 * it took; the first one asserts a count of 0 on entry.
 */
#include "Platform/Desktop.h"
#include "Platform/Display.h"
#include "Platform/VideoSubsystem.h"
#include "support/ScopedEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

// Acquire counts users, so two calls need two Releases. The count goes 0, 1, 2; the first Release
// leaves SDL video running, and the second takes SDL video and the installed Desktop down
// together.
TEST(VideoSubsystem, SharedStartAndStopInstallTheDesktop)
{
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    ASSERT_EQ(VideoSubsystem::GetUserCount(), 0u);
    EXPECT_FALSE(Desktop::IsInstalled());

    ASSERT_TRUE(VideoSubsystem::Acquire());
    EXPECT_TRUE(VideoSubsystem::Acquire());
    EXPECT_EQ(VideoSubsystem::GetUserCount(), 2u);
    EXPECT_TRUE(Desktop::IsInstalled());
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    VideoSubsystem::Release();
    EXPECT_TRUE(VideoSubsystem::IsUp());
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    VideoSubsystem::Release();
    EXPECT_FALSE(VideoSubsystem::IsUp());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(Desktop::IsInstalled());
}

TEST(VideoSubsystem, ClipboardAndScreenSaverGoThroughTheWindowSystem)
{
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    Desktop::GetInstance()->SetScreenSaverInhibited(false);
    VideoSubsystem::Scope oVideo;
    ASSERT_TRUE(oVideo.IsUp());
    Desktop *p = Desktop::GetInstance();

    // SDL inhibits the screen saver on its own when video starts; the engine's choice holds.
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    p->SetScreenSaverInhibited(true);
    EXPECT_TRUE(p->IsScreenSaverInhibited());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());

    ASSERT_TRUE(p->SetClipboardText(String("velmo clipboard")));
    // Read back through SDL itself, to show that the text reached the window system and not just
    // the Desktop. SDL allocates the copy, so SDL_free must release it.
    char *pText = SDL_GetClipboardText();
    EXPECT_STREQ(pText, "velmo clipboard");
    SDL_free(pText);
    String s;
    EXPECT_TRUE(p->GetClipboardText(s));
    EXPECT_STREQ(s.GetSafeBuffer(), "velmo clipboard");

    p->SetScreenSaverInhibited(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST(VideoSubsystem, InhibitCarriesAcrossStartAndStop)
{
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    Desktop::GetInstance()->SetScreenSaverInhibited(true);             // the stand-in
    {
        // The block ends the Scope, so the check after it asks the Desktop that remains once video
        // is down.
        VideoSubsystem::Scope oVideo;
        ASSERT_TRUE(oVideo.IsUp());
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
        EXPECT_TRUE(Desktop::GetInstance()->IsScreenSaverInhibited());
    }
    EXPECT_TRUE(Desktop::GetInstance()->IsScreenSaverInhibited());
    Desktop::GetInstance()->SetScreenSaverInhibited(false);
}

TEST(VideoSubsystem, NoVideoDriverFailsCleanly)
{
    ScopedEnv oDriver("SDL_VIDEODRIVER", "velmo-no-such-driver");
    EXPECT_FALSE(VideoSubsystem::Acquire());
    EXPECT_EQ(VideoSubsystem::GetUserCount(), 0u);
    EXPECT_FALSE(Desktop::IsInstalled());
    {
        // A Scope whose start failed must not release on leaving, or the count checked below would
        // no longer balance.
        VideoSubsystem::Scope oVideo;
        EXPECT_FALSE(oVideo.IsUp());
    }
    EXPECT_EQ(VideoSubsystem::GetUserCount(), 0u);

    Display::Mode m;
    EXPECT_FALSE(Display::EnumSettings(Display::kCurrentSettings, m));
    EXPECT_EQ(m.iWidth, 0);
    EXPECT_FALSE(Display::EnumSettings(0, m));
    String s;
    EXPECT_FALSE(Display::GetPrimaryAdapter(s));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(VideoSubsystem, DisplayQueriesUnderTheOffscreenDriver)
{
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    Display::Mode m;
    ASSERT_TRUE(Display::EnumSettings(Display::kCurrentSettings, m));
    EXPECT_GT(m.iWidth, 0);
    EXPECT_GT(m.iHeight, 0);
    EXPECT_EQ(m.iBitsPerPixel, 32);
    EXPECT_FALSE(Display::EnumSettings(-2, m));
    EXPECT_FALSE(Display::EnumSettings(100000, m));
    String s;
    EXPECT_TRUE(Display::GetPrimaryAdapter(s));
    EXPECT_FALSE(s.IsEmpty());
    // Each query started and stopped video for itself.
    EXPECT_EQ(VideoSubsystem::GetUserCount(), 0u);
}

// Without a display (neither DISPLAY nor WAYLAND_DISPLAY) the offscreen driver starts, unless the
// user (SDL_VIDEODRIVER) or the program (SDL's hint) chose one. The choice does not outlive the start
// (SDL, kept up by another subsystem, keeps its hints after video stops).
TEST(VideoSubsystem, WithoutADisplayTheOffscreenDriverStartsUnlessOneIsChosen)
{
    struct Case { const char *pWhat, *pUserDriver, *pHint, *pDriver; } aCases[] = {
        { "nothing chosen", nullptr, nullptr, "offscreen" },
        { "an empty choice", "", nullptr, "offscreen" },
        { "the user's driver", "dummy", nullptr, "dummy" },
        { "the program's driver", nullptr, "dummy", "dummy" },
    };
    ScopedEnv oDisplay("DISPLAY", nullptr), oWayland("WAYLAND_DISPLAY", nullptr);
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        ScopedEnv oDriver("SDL_VIDEODRIVER", c.pUserDriver);
        // Holding the events subsystem keeps SDL and its hints alive past the Scope, so a driver
        // hint left behind by the start would show in the check below.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        if (c.pHint) SDL_SetHint(SDL_HINT_VIDEODRIVER, c.pHint);
        {
            VideoSubsystem::Scope oVideo;
            ASSERT_TRUE(oVideo.IsUp());
            ASSERT_NE(SDL_GetCurrentVideoDriver(), nullptr);
            EXPECT_STREQ(SDL_GetCurrentVideoDriver(), c.pDriver);
        }
        // SDL_GetHint falls back to the environment variable. With nothing chosen the result must
        // be null again, although video ran on offscreen; with the user's dummy it is still dummy.
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_VIDEODRIVER), c.pHint ? c.pHint : c.pUserDriver);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}
