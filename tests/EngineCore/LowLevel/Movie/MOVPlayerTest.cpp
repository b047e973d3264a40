#include "EngineCore/LowLevel/Movie/MOVPlayer.h"

#include <gtest/gtest.h>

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
