// The sound device's slots for the audio back-ends of native plug-ins: eight slots filled first-free,
// one back-end made current by name, holes left by unregistration, selection by name.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AudioBackend.h"
#include "EngineCore/Vlmx/Plugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

typedef std::vector<std::string> Lines;

Lines aEvents;                                                  // back-end calls and log lines, in order

// A back-end that notes its starts and stops under a tag. The tag is separate from the name
// because several back-ends share one name in these tests, and bStarts = false makes Initialize
// refuse.
class Backend : public VLMX::AudioBackend
{
public:
    Backend( const char *pName, std::string sTag, bool bStarts = true ) : pName(pName), sTag(std::move(sTag)), bStarts(bStarts) { }
    const char *GetName( ) override { return pName; }
    bool Initialize( ) override     { aEvents.push_back("init " + sTag); return bStarts; }
    void Shutdown( ) override       { aEvents.push_back("shutdown " + sTag); }
    // Kept as the bare pointer, since one test needs a back-end whose name is null.
    const char *pName;
    std::string sTag;
    bool bStarts;
};

// Offers a fixed list of back-ends and no API packages. It holds plain pointers, so the back-ends
// must outlive their registration, and an entry may be null.
class Plugin : public VLMX::Plugin
{
public:
    explicit Plugin( std::vector<VLMX::AudioBackend *> a ) : aBackends(std::move(a)) { }
    uint32_t GetSDKVersion( ) override                          { return VLMX::kSDKVersion; }
    void SetContentsDirectory( const char * ) override          { }
    VLMX::AIEngineAPI *GetEngineAPI( ) override                 { return nullptr; }
    uint32_t GetAPIPackageCount( ) override                     { return 0; }
    VLMX::APIPackage *GetAPIPackageAt( uint32_t ) override      { return nullptr; }
    uint32_t GetAudioBackendCount( ) override                   { return uint32_t(aBackends.size()); }
    VLMX::AudioBackend *GetAudioBackendAt( uint32_t i ) override { return aBackends[i]; }
    std::vector<VLMX::AudioBackend *> aBackends;
};

// The log takes plain functions, which cannot reach the fixture, so both callbacks write to the
// shared aEvents. That also puts log lines and back-end calls into one order.
void OnMessage( int iCategory, const char *p ) { aEvents.push_back("message " + std::to_string(iCategory) + " " + p); }
void OnWarning( int iCategory, const char *p ) { aEvents.push_back("warning " + std::to_string(iCategory) + " " + p); }

// Gives each test a fresh device and an empty event list, with the log redirected into that list
// while the test runs.
class SNDDevicePlugins : public ::testing::Test
{
protected:
    SNDDevice oDevice;
    void SetUp( ) override
    {
        aEvents.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // The callbacks are process-wide and have to be removed for the tests that follow. The
        // device is destroyed after this, so what it may log then is not collected.
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
    }
    // Empties the list as it returns it, so each comparison covers just the events since the
    // previous Take.
    Lines Take( ) { Lines a; a.swap(aEvents); return a; }
    Lines Names( ) const
    {
        Lines a;
        // Goes one past the last slot on purpose: the ninth entry checks that an index out of
        // range answers an empty name.
        for (uint32_t i = 0; i <= SNDDevice::kMaxPluginBackends; ++i) a.push_back(oDevice.GetAudioBackendNameAt(i));
        return a;
    }
};

} // namespace

TEST_F(SNDDevicePlugins, EightSlotsAndTheNinthIsRefused)
{
    std::vector<std::unique_ptr<Backend>> a;
    std::vector<VLMX::AudioBackend *> p;
    const char *aNames[] = { "", nullptr, "b2", "b3", "b4", "b5", "b6", "b7", "b8" };
    for (int i = 0; i < 9; ++i) { a.push_back(std::make_unique<Backend>(aNames[i], std::to_string(i))); p.push_back(a.back().get()); }
    // Only the plug-in's list gets the extra null entry; a keeps its numbering, so a[2] is still
    // the back-end named b2.
    p.insert(p.begin() + 1, nullptr);                           // skipped
    Plugin oPlugin(p);
    // True although the ninth back-end finds no slot; that refusal shows up only as a warning.
    EXPECT_TRUE(oDevice.RegisterNativePlugin(&oPlugin));
    EXPECT_EQ(oDevice.GetAudioBackendCount(), 8u);
    // Empty and null names are never made current: the first named one is
    EXPECT_EQ(oDevice.GetCurrentPluginBackend(), a[2].get());
    EXPECT_EQ(Take(), (Lines{ "message 0 Registered audio backend: ", "message 0 Registered audio backend: ",
                              "init 2", "message 0 Registered audio backend: b2", "message 0 Registered audio backend: b3",
                              "message 0 Registered audio backend: b4", "message 0 Registered audio backend: b5",
                              "message 0 Registered audio backend: b6", "message 0 Registered audio backend: b7",
                              "warning 0 Failed to register audio backend: b8" }));
    // A null name reads back as an empty string, so slots 0 and 1 look like free slots here even
    // though the count includes them.
    EXPECT_EQ(Names(), (Lines{ "", "", "b2", "b3", "b4", "b5", "b6", "b7", "" }));
    EXPECT_TRUE(oDevice.RegisterNativePlugin(nullptr));
    oDevice.UnregisterAllNativePlugins();
    // Just the current back-end is stopped, as the others were never started.
    EXPECT_EQ(Take(), Lines{ "shutdown 2" });
    EXPECT_EQ(oDevice.GetAudioBackendCount(), 0u);
    EXPECT_EQ(oDevice.GetCurrentPluginBackend(), nullptr);
}

TEST_F(SNDDevicePlugins, TheFirstSameNamedBackendThatStartsBecomesCurrent)
{
    Backend a("A", "a1", false), b("A", "a2"), c("A", "a3");
    Plugin p1({ &a }), p2({ &b, &c });
    oDevice.RegisterNativePlugin(&p1);
    // A refused start does not cost the slot: a1 stays registered, which is why it is tried again
    // below.
    EXPECT_EQ(oDevice.GetCurrentPluginBackend(), nullptr);
    oDevice.RegisterNativePlugin(&p2);                          // tries a1 again, then a2; a3 is not tried
    EXPECT_EQ(oDevice.GetCurrentPluginBackend(), &b);
    // Registering a2 selects by name, and the search starts at the first slot, so a1 comes before
    // a2. The starts are logged before the registration message. By the time a3 arrives there is a
    // current back-end, so nothing is started for it.
    Lines aExpected = { "init a1", "message 0 Registered audio backend: A", "init a1", "init a2",
                        "message 0 Registered audio backend: A", "message 0 Registered audio backend: A" };
    EXPECT_EQ(Take(), aExpected);
}

TEST_F(SNDDevicePlugins, UnregisteringLeavesHolesThatLaterRegistrationsFill)
{
    Backend a("a", "a"), b("b", "b"), c("c", "c"), d("d", "d");
    Plugin p1({ &a, &b }), p2({ &c }), p3({ &d });
    oDevice.RegisterNativePlugin(&p1);
    oDevice.RegisterNativePlugin(&p2);
    EXPECT_EQ(oDevice.GetCurrentPluginBackend(), &a);
    Take();

    oDevice.UnregisterNativePlugin(&p2);                        // not current: nothing stops
    EXPECT_EQ(Take(), Lines{ });
    oDevice.UnregisterNativePlugin(&p1);
    EXPECT_EQ(Take(), Lines{ "shutdown a" });
    EXPECT_EQ(oDevice.GetCurrentPluginBackend(), nullptr);
    EXPECT_EQ(oDevice.GetAudioBackendCount(), 0u);

    // The third plug-in lands in slot 1 behind the second. Removing the second empties slot 0, and
    // d keeps its index instead of moving down.
    oDevice.RegisterNativePlugin(&p2);
    oDevice.RegisterNativePlugin(&p3);
    oDevice.UnregisterNativePlugin(&p2);
    EXPECT_EQ(Names(), (Lines{ "", "d", "", "", "", "", "", "", "" }));
    // The count is of filled slots, not a bound for indices: it is 1 while the only back-end sits
    // at index 1.
    EXPECT_EQ(oDevice.GetAudioBackendCount(), 1u);
    oDevice.RegisterNativePlugin(&p1);                          // first free slots: 0, then 2
    EXPECT_EQ(Names(), (Lines{ "a", "d", "b", "", "", "", "", "", "" }));
    // Null is accepted and ignored.
    oDevice.UnregisterNativePlugin(nullptr);
    oDevice.UnregisterAllNativePlugins();
}

TEST_F(SNDDevicePlugins, SetAudioBackendChoosesByName)
{
    Backend a("a", "a"), b1("b", "b1", false), b2("b", "b2"), c("c", "c", false);
    Plugin p({ &a, &b1, &b2, &c });
    oDevice.RegisterNativePlugin(&p);
    EXPECT_EQ(oDevice.GetCurrentPluginBackend(), &a);
    Take();

    struct Case { const char *pName; bool bResult; VLMX::AudioBackend *pCurrent; Lines aEvents; };
    // The cases run in order on one device, each starting from the back-end the previous one left.
    // A known name stops the current back-end before any candidate is tried, so when all of them
    // refuse there is nothing to fall back to. Choosing the current name again restarts it,
    // beginning with the first slot of that name. Null or an empty name switches plug-in back-ends
    // off and counts as success.
    const Case aCases[] = {
        { "unknown", false, &a, { } },                                          // nothing of that name: current kept
        { "b", true, &b2, { "shutdown a", "init b1", "init b2" } },            // b1 refuses, b2 starts
        { "b", true, &b2, { "shutdown b2", "init b1", "init b2" } },
        { "c", false, nullptr, { "shutdown b2", "init c" } },                  // the only c refuses: none current
        { "a", true, &a, { "init a" } },
        { nullptr, true, nullptr, { "shutdown a" } },
        { "", true, nullptr, { } },
    };
    for (const Case &k : aCases)
    {
        EXPECT_EQ(oDevice.SetAudioBackend(k.pName), k.bResult) << (k.pName ? k.pName : "null");
        EXPECT_EQ(oDevice.GetCurrentPluginBackend(), k.pCurrent) << (k.pName ? k.pName : "null");
        EXPECT_EQ(Take(), k.aEvents) << (k.pName ? k.pName : "null");
    }
    // The back-ends are locals of this test and go before the fixture's device, so their slots are
    // cleared first.
    oDevice.UnregisterAllNativePlugins();
}
