/*
 * Fills the table of statically linked plug-ins to its limit, runs a plug-in that implements only
 * the required operations, and checks which features each SDK version turns on. The table is
 * reached through free functions and outlives a test body, so the first test needs a process where
 * nothing has registered yet. The other two tests neither read nor fill the table and can run in
 * any order.
 */
#include "EngineCore/Vlmx/PluginRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VLMX;

namespace {

class StubPlugin : public Plugin
{
public:
    uint32_t        GetSDKVersion       ( ) override                { return kSDKVersion; }
    void            SetContentsDirectory( const char * ) override   { }
    AIEngineAPI    *GetEngineAPI        ( ) override                { return nullptr; }
    uint32_t        GetAPIPackageCount  ( ) override                { return 0; }
    APIPackage     *GetAPIPackageAt     ( uint32_t ) override       { return nullptr; }
};

TEST(PluginRegistryTest, HoldsSixtyFourPluginsAndRefusesMore)
{
    EXPECT_EQ(GetStaticallyLinkedNativePluginCount(), 0u);
    EXPECT_EQ(GetStaticallyLinkedNativePluginAt(0), nullptr);
    EXPECT_EQ(GetStaticallyLinkedNativePluginNameAt(0), nullptr);

    std::vector<StubPlugin> aPlugins(65);
    std::vector<std::string> aNames;
    // Every name is in place before the first c_str() is taken: a later push_back could move the
    // strings and leave a registered name pointing at freed memory.
    for (int i = 0; i < 65; ++i) aNames.push_back("plugin" + std::to_string(i));
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(RegisterStaticallyLinkedNativePlugin(&aPlugins[i], aNames[i].c_str())) << i;
    EXPECT_FALSE(RegisterStaticallyLinkedNativePlugin(&aPlugins[64], aNames[64].c_str()));
    EXPECT_EQ(GetStaticallyLinkedNativePluginCount(), 64u);

    EXPECT_EQ(GetStaticallyLinkedNativePluginAt(0), &aPlugins[0]);
    EXPECT_STREQ(GetStaticallyLinkedNativePluginNameAt(63), "plugin63");
    EXPECT_EQ(GetStaticallyLinkedNativePluginAt(64), nullptr);
    // The largest uint32_t would be -1 in a signed comparison and pass a plain upper bound check,
    // so it is tried as well as 64.
    EXPECT_EQ(GetStaticallyLinkedNativePluginNameAt(0xFFFFFFFF), nullptr);

    SetRegisterDynamicallyLinkedPluginCallback(&aPlugins[0]);
    SetRegisterDynamicallyLinkedPluginCallback(nullptr);
}

TEST(PluginRegistryTest, OptionalOperationsHaveTheirDefaults)
{
    StubPlugin oPlugin;
    // The stub overrides none of the operations called below, so these calls reach the base class
    // bodies.
    Plugin &o = oPlugin;
    int iValue = 0;
    o.SetJavaVM(&iValue);
    o.SetDirect3DDevice(&iValue);
    o.SetXAudio2(&iValue);
    o.SetNaClModuleInstance(&iValue);
    o.OnEngineEvent(kEngineEventFrameStart, 0, nullptr);
    EXPECT_EQ(o.GetAudioBackendCount(), 0u);
    EXPECT_EQ(o.GetAudioBackendAt(0), nullptr);
}

TEST(PluginRegistryTest, VersionGates)
{
    // The rows sit on both sides of each threshold: Java from 0x01090006, events from 0x01090009,
    // NaCl from 0x01090100, audio from 0x01090200. A version counts as newer only above
    // 0x01090200, so 0x01090200 itself is not newer and 0x01090201 is.
    struct Case { uint32_t v; bool bNewer, bJava, bEvents, bNaCl, bAudio; };
    const Case aCases[] = {
        { 0x01090005, false, false, false, false, false },
        { 0x01090006, false, true,  false, false, false },
        { 0x01090008, false, true,  false, false, false },
        { 0x01090009, false, true,  true,  false, false },
        { 0x010900FF, false, true,  true,  false, false },
        { 0x01090100, false, true,  true,  true,  false },
        { 0x010901FF, false, true,  true,  true,  false },
        { 0x01090200, false, true,  true,  true,  true  },
        { 0x01090201, true,  true,  true,  true,  true  },
        { 0x02000000, true,  true,  true,  true,  true  },
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(IsNewerThanEngine(c.v), c.bNewer) << std::hex << c.v;
        EXPECT_EQ(TakesJavaVM(c.v), c.bJava) << std::hex << c.v;
        EXPECT_EQ(TakesDeviceAndEvents(c.v), c.bEvents) << std::hex << c.v;
        EXPECT_EQ(TakesNaClModuleInstance(c.v), c.bNaCl) << std::hex << c.v;
        EXPECT_EQ(OffersAudioBackends(c.v), c.bAudio) << std::hex << c.v;
    }
}

} // namespace
