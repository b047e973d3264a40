#include "EngineCore/LowLevel/Location/LocationManager.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {
bool bAsked = false;
bool Answer( bool b, void *p ) { bAsked = true; return b && p != nullptr; }
} // namespace

TEST(LocationManager, AnswersThroughTheHostOnly)
{
    LocationManager m;
    EXPECT_FALSE(m.EnableLocation(true));
    EXPECT_EQ(m.GetLastKnownHeading(), -1.0f);
    EXPECT_EQ(m.GetLastKnownTrueHeading(), -1.0f);
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_FALSE(m.IsLocationSupported());
    EXPECT_TRUE(m.IsInitialized());                 // asking initialises

    m.ExternalSetLocationSupported(true);
    EXPECT_FALSE(m.EnableLocation(true));           // supported but no callback: unchanged
    int iUser = 0;
    m.ExternalSetEnableLocationCallback(Answer, &iUser);
    EXPECT_TRUE(m.EnableLocation(true));
    EXPECT_TRUE(bAsked);
    EXPECT_TRUE(m.IsLocationEnabled());
    m.ExternalUpdateLocation(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(m.GetLastKnownLocation().y, 2.0f);
    m.ExternalUpdateHeading(90.0f, 91.0f);
    EXPECT_EQ(m.GetLastKnownTrueHeading(), 91.0f);
    EXPECT_FALSE(m.EnableHeading(true));
    m.Shutdown();
    EXPECT_FALSE(m.IsInitialized());
}
