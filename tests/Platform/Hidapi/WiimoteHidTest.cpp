// The Wii remote's transport on the system's hidraw nodes. No remote is paired here: opening fails
// cleanly and leaves the window system's own Wii remote driver as it was. With a remote paired, the
// driver is off while it is open.
#include "Platform/Hidapi/WiimoteHid_Hidapi.h"
#include "Platform/WiimoteHid.h"

#include <SDL_hints.h>
#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;

namespace {

std::string Hint( )
{
    const char *p = SDL_GetHint(SDL_HINT_JOYSTICK_HIDAPI_WII);
    return p ? p : "(none)";
}

} // namespace

TEST(WiimoteHidTest, OpensTheRemoteOrFailsCleanly)
{
    WiimoteHid_Hidapi h;
    const std::string sBefore = Hint();
    uint8_t a[WiimoteHid::kReportSize] = { 0x15 };
    if (h.Open())
    {
        EXPECT_TRUE(h.IsOpen());
        EXPECT_EQ(Hint(), "0");
        EXPECT_TRUE(h.Write(a));
        EXPECT_GE(h.Read(a, 50), 0);
        h.Close();
    }
    EXPECT_FALSE(h.IsOpen());
    EXPECT_EQ(Hint(), sBefore);
    EXPECT_FALSE(h.Write(a));
    EXPECT_EQ(h.Read(a, 0), -1);
    h.Close();                                          // closing twice is harmless
}

TEST(WiimoteHidTest, TheSystemTransportIsUsedUnlessOneIsInstalled)
{
    WiimoteHid *pSystem = WiimoteHid::GetInstance();
    ASSERT_NE(pSystem, nullptr);
    WiimoteHid_Hidapi h;
    WiimoteHid::Install(&h);
    EXPECT_EQ(WiimoteHid::GetInstance(), &h);
    WiimoteHid::Install(nullptr);
    EXPECT_EQ(WiimoteHid::GetInstance(), pSystem);
}
