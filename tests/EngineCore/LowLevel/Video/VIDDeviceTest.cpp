#include "EngineCore/LowLevel/Video/VIDDevice.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

TEST(VIDDevice, KeepsTheWantedCaptureSettings)
{
    VIDDevice d;
    EXPECT_TRUE(d.IsInitialized());
    EXPECT_FALSE(d.IsCapturing());
    EXPECT_EQ(d.GetDesiredWidth(), 320);
    EXPECT_EQ(d.GetDesiredHeight(), 240);
    EXPECT_EQ(d.GetDesiredRate(), 15);
    d.CaptureSetDesiredWidth(640);
    d.CaptureSetDesiredHeight(480);
    d.CaptureSetDesiredRate(0);
    d.CaptureSetDesiredDevice(2);
    EXPECT_EQ(d.GetDesiredRate(), 1);               // 0 is stored as 1
    EXPECT_EQ(d.GetDesiredDevice(), 2);
    EXPECT_TRUE(d.Update());
    d.CaptureToPixelMapStop();
    d.CaptureStop();
    d.Reset();
    EXPECT_EQ(d.GetDesiredWidth(), 320);
    EXPECT_EQ(d.GetDesiredHeight(), 240);
    EXPECT_EQ(d.GetDesiredRate(), 15);
    EXPECT_EQ(d.GetDesiredDevice(), 0);
}

TEST(VIDDevice, TextureUsersNeedARunningCapture)
{
    VIDDevice d;
    EXPECT_FALSE(d.CaptureToTextureAddRef());       // no camera: capture cannot start
    EXPECT_EQ(d.GetTextureUserCount(), 0u);
    d.CaptureToTextureRelease();                    // fewer than two users: none, capture stopped
    d.CaptureToTextureRelease();
    EXPECT_EQ(d.GetTextureUserCount(), 0u);
    EXPECT_FALSE(d.IsCapturing());
}
