#include "EngineCore/LowLevel/Location/LocationManager.h"

#include <gtest/gtest.h>

#include <string>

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

namespace {
struct HostCall { bool bAsked = false; bool bFlag = false; void *pUser = nullptr; bool bAnswer = false; };
bool Record( bool b, void *p ) { HostCall *c = static_cast<HostCall *>(p); c->bAsked = true; c->bFlag = b; c->pUser = p; return c->bAnswer; }
} // namespace

// Both sensors follow one rule: the host is asked only when the sensor is supported and a callback
// is set; its answer becomes the enabled flag, which is returned; otherwise the flag stays as it was.
TEST(LocationManager, EnableRulesForBothSensors)
{
    struct Case { const char *pName; bool bSupported, bCallback, bAnswer, bRequest, bBefore; bool bAsked, bEnabled; };
    const Case aCases[] = {
        { "unsupported, callback",      false, true,  true,  true,  false, false, false },
        { "unsupported, was enabled",   false, true,  false, false, true,  false, true  },
        { "supported, no callback",     true,  false, false, true,  false, false, false },
        { "supported, no callback, on", true,  false, false, false, true,  false, true  },
        { "host says yes",              true,  true,  true,  true,  false, true,  true  },
        { "host refuses",               true,  true,  false, true,  true,  true,  false },
        { "host switches off",          true,  true,  false, false, true,  true,  false },
    };
    for (int iSensor = 0; iSensor < 2; ++iSensor)
        for (const Case &c : aCases)
        {
            SCOPED_TRACE(std::string(iSensor ? "heading: " : "location: ") + c.pName);
            LocationManager m;
            HostCall h;
            auto Support  = [&]( bool b ) { iSensor ? m.ExternalSetHeadingSupported(b) : m.ExternalSetLocationSupported(b); };
            auto Callback = [&]( LocationManager::EnableCallback p ) { iSensor ? m.ExternalSetEnableHeadingCallback(p, &h) : m.ExternalSetEnableLocationCallback(p, &h); };
            auto Enable   = [&]( bool b ) { return iSensor ? m.EnableHeading(b) : m.EnableLocation(b); };
            auto Enabled  = [&]( ) { return iSensor ? m.IsHeadingEnabled() : m.IsLocationEnabled(); };
            auto Supported= [&]( ) { return iSensor ? m.IsHeadingSupported() : m.IsLocationSupported(); };
            if (c.bBefore) { Support(true); Callback(Record); h.bAnswer = true; Enable(true); h = HostCall(); }
            Support(c.bSupported);
            Callback(c.bCallback ? Record : nullptr);
            h.bAnswer = c.bAnswer;
            EXPECT_EQ(Enable(c.bRequest), c.bEnabled);
            EXPECT_EQ(Enabled(), c.bEnabled);
            EXPECT_EQ(h.bAsked, c.bAsked);
            if (c.bAsked) { EXPECT_EQ(h.bFlag, c.bRequest); EXPECT_EQ(h.pUser, &h); }
            EXPECT_FALSE(m.IsInitialized());
            EXPECT_EQ(Supported(), c.bSupported);
            EXPECT_TRUE(m.IsInitialized());                     // asking for support initialises
            EXPECT_EQ(iSensor ? m.IsLocationEnabled() : m.IsHeadingEnabled(), false);   // the other sensor is untouched
        }
}

TEST(LocationManager, StartValuesAndLifetime)
{
    LocationManager m;
    EXPECT_EQ(m.GetLastKnownLocation().x, 0.0f);
    EXPECT_EQ(m.GetLastKnownLocation().y, 0.0f);
    EXPECT_EQ(m.GetLastKnownLocation().z, 0.0f);
    EXPECT_FALSE(m.IsHeadingSupported());
    EXPECT_FALSE(m.IsLocationEnabled());
    EXPECT_FALSE(m.IsHeadingEnabled());
    m.Shutdown();
    EXPECT_FALSE(m.IsInitialized());
    m.Init();
    EXPECT_TRUE(m.IsInitialized());
    m.Update();
    m.ExternalUpdateLocation(-1.5f, 48.8f, 35.0f);
    m.ExternalUpdateHeading(359.0f, 0.5f);
    EXPECT_EQ(m.GetLastKnownLocation().x, -1.5f);
    EXPECT_EQ(m.GetLastKnownLocation().z, 35.0f);
    EXPECT_EQ(m.GetLastKnownHeading(), 359.0f);
    EXPECT_EQ(m.GetLastKnownTrueHeading(), 0.5f);
}
