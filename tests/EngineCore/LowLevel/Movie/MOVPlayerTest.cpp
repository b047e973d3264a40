/*
 * Checks how the movie player finds and shares movies, refuses native overlay playback, and starts
 * and ends its decoding thread. Movies that hold data come from fixtures placed in a sandbox and
 * preloaded, then opened by name through the player, while the thread test registers a bare movie.
 * The pack name is state on the shared kernel, so a test that pushes one has to pop it again.
 * Movies are reference counted, and each successful open is paid back with one release.
 */
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/HangBound.h"
#include "support/MovieFixtures.h"
#include "support/MovieSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace Corvane::EngineCore;

TEST(MOVPlayer, FindsNoMovieYetAndHasNoNativeOverlay)
{
    MOVPlayer p;
    EXPECT_TRUE(p.IsInitialized());
    EXPECT_TRUE(p.Init());
    EXPECT_FALSE(p.GetCaps().bNativeOverlayPlayback);
    EXPECT_EQ(p.OpenMovie(String("Intro")), nullptr);
    EXPECT_EQ(p.OpenExternalMovie(String("/tmp/x.ogg")), nullptr);
    EXPECT_EQ(p.GetNativeOverlayPlayerTexture(), nullptr);
    EXPECT_STREQ(p.GetThread().GetName(), "MOVPlayerThread");
    EXPECT_FALSE(p.GetThread().RunOneFrame(0.0f));  // an empty list ends the thread
}

namespace {

// Tests the condition before the deadline, so one that already holds returns without sleeping;
// false means that the time ran out.
bool WaitUntil( const std::function<bool( )> &fDone, double fSeconds = VelmoTest::kHangSeconds )
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
    while (!fDone())
    {
        if (std::chrono::steady_clock::now() > tEnd) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Two frames keep the decoding short; the other values are the fixture's defaults, among them the
// width of 32 that the tests expect.
VelmoTest::MovieFixture SmallMovie( )
{
    VelmoTest::MovieFixture o;
    o.iFrames = 2;
    return o;
}

} // namespace

TEST(MOVPlayer, HasNoNativeOverlayPlayer)
{
    MOVPlayer p;
    EXPECT_TRUE(p.Shutdown());
    EXPECT_FALSE(p.Reset());
    EXPECT_FALSE(p.StartNativeOverlayPlayer(String("Intro")));
    p.PauseNativeOverlayPlayer(true);
    p.StopNativeOverlayPlayer();
    EXPECT_FALSE(p.IsNativeOverlayPlayerRunning());
    EXPECT_FALSE(p.Internal_StartNativeOverlayPlayer(String("Intro")));
    EXPECT_FALSE(p.Internal_IsNativeOverlayPlayerRunning());
    p.Internal_UpdateCaps();
    EXPECT_FALSE(p.GetCaps().bNativeOverlayPlayback);
}

TEST(MOVPlayer, OpensPackMoviesUnderThePackName)
{
    VelmoTest::MovieSandbox s;
    MOVPlayer p;
    const std::string sPath = s.AddMovie("pk/Intro", VelmoTest::MakeMovie(SmallMovie()));
    ASSERT_TRUE(s.Preload(sPath));
    Kernel::GetInstance()->PushPackName(String("pk/"));
    MOVMovie *m = p.OpenMovie(String("Intro"));
    EXPECT_EQ(p.OpenMovie(String("Missing")), nullptr);
    // Popped before the fatal assertion below, which would leave the test and keep the prefix on
    // the kernel for later tests.
    Kernel::GetInstance()->PopPackName();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName().GetSafeBuffer(), "pk/Intro");
    EXPECT_EQ(m->GetWidth(), 32);
    EXPECT_EQ(p.OpenMovie(String("pk/Intro")), m);                  // the same resource, one more reference
    // One release for each of the two successful opens; the failed one gave no reference.
    m->Release();
    m->Release();
}

TEST(MOVPlayer, OpensExternalMoviesAsTemporaryResources)
{
    VelmoTest::MovieSandbox s;
    MOVPlayer p;
    ASSERT_TRUE(s.Preload(s.oResources.Tree().AddFile("Clip.ogg", VelmoTest::MakeMovie(SmallMovie()))));
    MOVMovie *m = p.OpenExternalMovie(String("Clip.ogg"));
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName().GetSafeBuffer(), "Temporary resource");
    EXPECT_EQ(s.oResources.Factory().GetLoadedTemporaryResourceCount(Resource::kTypeMovie), 1u);
    EXPECT_EQ(m->GetWidth(), 32);
    m->Release();
    EXPECT_EQ(p.OpenExternalMovie(String("Clip.avi")), nullptr);
    EXPECT_EQ(p.OpenExternalMovie(String("Missing.ogg")), nullptr);
    EXPECT_EQ(s.oResources.Factory().GetLoadedTemporaryResourceCount(Resource::kTypeMovie), 0u);
}

// The thread runs while movies are registered, ends by itself on the first pass that finds the list
// empty, and the next registration starts it again.
TEST(MOVPlayer, ThreadRunsWhileMoviesAreRegistered)
{
    MOVPlayer p;
    MOVMovie *m = nullptr;
    ASSERT_TRUE(MOVMovie::Create(&m));
    EXPECT_FALSE(p.GetThread().IsRunning());
    for (int iRound = 0; iRound < 3; ++iRound)
    {
        p.RegisterMovie(m);
        p.RegisterMovie(m);                                         // once in the list
        EXPECT_TRUE(p.GetThread().IsRunning()) << iRound;
        EXPECT_EQ(p.GetThread().GetMovieCount(), 1u);
        // Registering twice made one entry, so a single unregister empties the list.
        p.UnregisterMovie(m);
        // The thread ends on its own pass, not inside UnregisterMovie, so the end has to be waited
        // for.
        EXPECT_TRUE(WaitUntil([&] { return !p.GetThread().IsRunning(); })) << iRound;
    }
    // Registered right after the list was found empty: served by a new thread all the same.
    for (int i = 0; i < 50; ++i)
    {
        p.RegisterMovie(m);
        p.UnregisterMovie(m);
        // No wait here: the old thread may be anywhere between finding the list empty and ending,
        // and the new registration must still see a running thread.
        p.RegisterMovie(m);
        EXPECT_TRUE(p.GetThread().IsRunning());
        p.UnregisterMovie(m);
    }
    m->Release();
}
