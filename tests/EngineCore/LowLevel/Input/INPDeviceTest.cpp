#include "EngineCore/LowLevel/Input/INPDevice.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

TEST(INPDevice, IsReadyAtConstructionAndSwitchesItsReaders)
{
    INPDevice d;
    EXPECT_TRUE(d.IsInitialized());
    EXPECT_TRUE(d.HasFocus());
    EXPECT_TRUE(d.Init());
    EXPECT_TRUE(d.EnableMouseHandling());
    EXPECT_TRUE(d.EnableKeyboardHandling());
    EXPECT_TRUE(d.EnableJoypadHandling());
    EXPECT_TRUE(d.IsMouseHandled());
    EXPECT_TRUE(d.IsKeyboardHandled());
    EXPECT_FALSE(d.IsKeyboardEventQueueHandled());  // no keyboard reader on this platform yet
    EXPECT_TRUE(d.IsJoypadHandled());
    d.Update();
    EXPECT_TRUE(d.Shutdown());
    EXPECT_FALSE(d.IsMouseHandled());
    EXPECT_FALSE(d.IsKeyboardHandled());
    EXPECT_FALSE(d.IsJoypadHandled());
    EXPECT_TRUE(d.IsInitialized());                 // stays set

    d.SetFocus(false);
    EXPECT_FALSE(d.HasFocus());
    d.SetViewportRotation(-90);
    EXPECT_EQ(d.GetViewportRotation(), -90);
    d.EnableHomeButtonCallback(true);
    EXPECT_TRUE(d.IsHomeButtonCallbackEnabled());
    d.SetMaxAllowedJoypads(12);
    EXPECT_EQ(d.GetMaxAllowedJoypads(), 8);
    d.SetMaxAllowedJoypads(2);
    EXPECT_EQ(d.GetMaxAllowedJoypads(), 2);

    int iWindow = 0;
    INPDevice::SetWindow(&iWindow);
    INPDevice e;
    EXPECT_EQ(INPDevice::GetWindow(), &iWindow);    // one window for every device of the process
    INPDevice::SetWindow(nullptr);
}
