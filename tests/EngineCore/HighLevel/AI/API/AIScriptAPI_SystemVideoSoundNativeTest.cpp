// Packages "system", "video" and "sound" through their native callbacks: each query against its Lua
// twin on a fixed clock after 2038 (TZ=UTC), host functions registered here (every argument type,
// 40 arguments, 33 results, an unknown type in the middle), the video device on the scripted camera
// and an object's sound controller on the world's recording audio back-end.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "EngineCore/LowLevel/Video/VIDDevice.h"
#include "EngineCore/Vlmx/AIFunction.h"
#include "support/ByteWriter.h"
#include "support/FakeCaptureSource.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
typedef NativeCallHarness::Arg Arg;

namespace {

// The Lua side of a row using this is written 0/0, since Lua has no literal for a value that is
// not a number.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// System -----------------------------------------------------------------------------------------

int64_t Now( )          { return 4102444800 + 3723; }               // 2100-01-01 01:02:03 UTC, a Friday

// Echo leaves its record here and the test reads it after the call. It holds only the latest call,
// because Echo starts it afresh each time.
std::string sSeen;
// Address of the last text argument Echo was given, kept so that the test can compare pointers and
// not just characters.
const char *pSeenText = nullptr;
// Writes the argument count and then one type/number pair per argument into sSeen, and hands each
// argument back as a result. One call with 1.5 and a text gives "2: 1/1.5 2/0". It writes n
// results without a check of its own, so it relies on the caller having room for as many results
// as arguments.
int Echo( int n, const VLMX::AIVariable *a, VLMX::AIVariable *r )
{
    sSeen = std::to_string(n) + ":";
    for (int i = 0; i < n; ++i)
    {
        char b[64];
        // The number is read only from variables that say they are numbers; other types print 0,
        // so the type code is what tells them apart.
        std::snprintf(b, sizeof b, " %u/%g", unsigned(a[i].GetType()), a[i].IsNumber() ? double(a[i].GetNumberValue()) : 0.0);
        sSeen += b;
        if (a[i].IsString()) pSeenText = a[i].GetStringValue();
        r[i] = a[i];
    }
    return n;
}
// Fills results 1 to 32 with their own position but returns 40. The claimed count is larger than
// what was written, so a caller that believed it would read eight slots this function never set.
int Many( int, const VLMX::AIVariable *, VLMX::AIVariable *r )  { for (int i = 0; i < 32; ++i) r[i] = float(i + 1); return 40; }
// Puts an unknown type between two good numbers, which shows whether the results are cut at the
// bad one or merely skip it.
int Odd( int, const VLMX::AIVariable *, VLMX::AIVariable *r )
{
    r[0] = 1.0f;
    const uint8_t t = 0x55;
    // Only the first byte of the variable is overwritten, the one taken here to hold its type; the
    // rest stays as it was.
    std::memcpy(static_cast<void *>(&r[1]), &t, 1);                // a type no conversion knows
    r[2] = 3.0f;
    return 3;
}
// The kernel is given the addresses of these entries, so the table lives at namespace scope and
// outlasts every registration made from it.
VLMX::AIFunction aFunctions[] = { { "echo", Echo }, { "many", Many }, { "odd", Odd } };

// The fixture changes state that belongs to the whole process: the time zone, the clock, the
// kernel's function table and its mode. TearDown has to put these back, or later tests in the same
// program would run with them.
class AIScriptAPI_SystemNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        const char *p = std::getenv("TZ");
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        sOldTZ = p ? p : "";
        // Kept apart from the text so that an unset TZ and an empty one can each be restored as
        // they were.
        bHadTZ = p != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library read TZ again; changing the environment alone need not affect its
        // time conversions.
        tzset();
        SystemUtils::SetClock(Now);
        Kernel &k = *Kernel::GetInstance();
        // Each function is registered under its table name, the same name a script passes as the
        // first argument of callClientFunction.
        for (VLMX::AIFunction &f : aFunctions) k.RegisterClientFunction(String(f.pName), &f);
        k.SetClientOption(String("system.test"), String("on"));
    }
    void TearDown( ) override
    {
        Kernel &k = *Kernel::GetInstance();
        for (VLMX::AIFunction &f : aFunctions) k.UnregisterClientFunction(String(f.pName));
        // The query test ends in authoring mode with the embedded client type, so both are set
        // back here whatever the test did.
        k.eMode = Kernel::kModeClient;
        k.eClientType = Kernel::kClientTypeStandalone;
        SystemUtils::SetClock(nullptr);
        if (bHadTZ) setenv("TZ", sOldTZ.c_str(), 1); else unsetenv("TZ");
        tzset();
    }
    std::string sOldTZ;
    bool bHadTZ = false;
    NativeCallHarness w;
};

TEST_F(AIScriptAPI_SystemNativeTest, QueriesGiveTheLuaTwinsResults)
{
    // One call in two spellings: aArgs for the native callback and pLuaArgs for the Lua source. A
    // null pLuaArgs means the Lua text is made from the first argument, so such a row needs at
    // least one argument, and it must be a number.
    struct Row { const char *pFunction; const char *pLuaArgs; std::vector<Arg> aArgs; };
    std::vector<Row> aRows;
    for (const char *p : { "getOSType", "getOSVersion", "getOSVersionString", "getOSLanguage", "getGPUModelDescription",
                           "getGPUDriverDescription", "getDeviceUniqueIdentifier", "getDeviceModel", "getDeviceName",
                           "getSupportedScreenResolutionCount", "getCurrentScreenResolution", "getCurrentScreenPixelAspectRatio",
                           "getClientType", "getYear", "getMonth", "getDayOfMonth", "getDayOfWeek", "getTimeOfDay",
                           "getUnixTimestampString", "areLocationUpdatesSupported", "areLocationUpdatesEnabled",
                           "getLastKnownLocation", "areHeadingUpdatesSupported", "areHeadingUpdatesEnabled", "getLastKnownHeading",
                           "getLastKnownTrueHeading", "hasPersistentStorageManager", "openPersistentStorageManager",
                           "getHomeDirectory", "getDocumentsDirectory", "getPicturesDirectory", "getClipboardText" })
        aRows.push_back({ p, "", { } });
    // Runs past both ends on purpose: -1 lies below the first index, and 21 and 22 are there for
    // the top. The literal checks further down expect false for -1 and 21.
    for (int i = -1; i <= 22; ++i)
        aRows.push_back({ "getGPUCapability", nullptr, { Arg::Number(float(i)) } });
    // Spelled out because the generated text would be "nan", which Lua would read as the name of a
    // variable.
    aRows.push_back({ "getGPUCapability", "0/0", { Arg::Number(kNaN) } });
    // A float has 24 significant bits, so this literal is stored as 4294967296. The Lua text is
    // given by hand because %g would shorten the number to 4.29497e+09.
    aRows.push_back({ "getGPUCapability", "2^32 + 1", { Arg::Number(4294967297.0f) } });
    aRows.push_back({ "getSupportedScreenResolutionAt", "0", { Arg::Number(0) } });
    aRows.push_back({ "getSupportedScreenResolutionAt", "-1", { Arg::Number(-1) } });
    aRows.push_back({ "getClientConfigString", "'system.test'", { Arg::Text("system.test") } });
    aRows.push_back({ "getClientConfigString", "'none'", { Arg::Text("none") } });
    aRows.push_back({ "getClientConfigString", "nil", { Arg::Nil() } });
    aRows.push_back({ "openPersistentStorageManager", "1", { Arg::Number(1) } });
    aRows.push_back({ "openPersistentStorageManager", "1, 2", { Arg::Number(1), Arg::Number(2) } });
    aRows.push_back({ "getDirectoryFreeSpace", "'/../etc'", { Arg::Text("/../etc") } });
    aRows.push_back({ "getDirectoryFreeSpace", "nil", { Arg::Nil() } });
    aRows.push_back({ "isInstalled", "'../x'", { Arg::Text("../x") } });
    aRows.push_back({ "getInstallationStatus", "'../x'", { Arg::Text("../x") } });
    aRows.push_back({ "callClientFunction", "'none', 1", { Arg::Text("none"), Arg::Number(1) } });

    // The whole table runs three times, as answers may depend on the kernel's mode. The last pass
    // leaves the client mode with the embedded type, and the getClientType check after the loop
    // counts on that.
    for (uint32_t iMode = 0; iMode < 3; ++iMode)
    {
        // Kernel mode 0 (authoring), then the client types 0 and 1
        Kernel &k = *Kernel::GetInstance();
        k.eMode = iMode == 0 ? Kernel::kModeAuthoring : Kernel::kModeClient;
        k.eClientType = iMode == 2 ? Kernel::kClientTypeEmbedded : Kernel::kClientTypeStandalone;
        for (const Row &r : aRows)
        {
            std::string sArgs = r.pLuaArgs ? r.pLuaArgs : "";
            // Six significant digits are enough here, since the rows without Lua text hold small
            // whole numbers: -1 becomes "-1" and 22 becomes "22".
            if (r.pLuaArgs == nullptr) { char b[32]; std::snprintf(b, sizeof b, "%g", double(r.aArgs[0].v.GetNumberValue())); sArgs = b; }
            const NativeCallHarness::Outcome o = w.CallNative((std::string("system.") + r.pFunction).c_str(), r.aArgs);
            // Both results are compared as printed text, so the number of results, their types and
            // their values have to agree together.
            EXPECT_EQ(o.sResults, w.Call(std::string("return system.") + r.pFunction + "(" + sArgs + ")")) << r.pFunction << "(" << sArgs << ")";
            EXPECT_TRUE(o.bCanaryKept) << r.pFunction;
        }
    }
    // Agreement between the two bindings does not show that the value is right, so from here on
    // some answers are pinned to literals.
    EXPECT_EQ(w.CallNative("system.getOSType", { }).sResults, "4");
    // 4102444800 + 3723 = 4102448523, which is beyond the signed 32-bit limit of 2147483647. A
    // timestamp squeezed through such an integer would not give this text.
    EXPECT_EQ(w.CallNative("system.getUnixTimestampString", { }).sResults, "\"4102448523\"");
    EXPECT_EQ(w.CallNative("system.getYear", { }).sResults, "2100");
    // Seconds since midnight: 1 * 3600 + 2 * 60 + 3 = 3723. The value holds only because the zone
    // was set to UTC.
    EXPECT_EQ(w.CallNative("system.getTimeOfDay", { }).sResults, "3723");
    EXPECT_EQ(w.CallNative("system.getDayOfWeek", { }).sResults, "5");
    EXPECT_EQ(w.CallNative("system.getClientType", { }).sResults, "1");            // embedded, the last row's
    Kernel::GetInstance()->eMode = Kernel::kModeAuthoring;
    EXPECT_EQ(w.CallNative("system.getClientType", { }).sResults, "2");
    EXPECT_EQ(w.CallNative("system.getGPUCapability", { Arg::Number(21) }).sResults, "false");
    EXPECT_EQ(w.CallNative("system.getGPUCapability", { Arg::Number(-1) }).sResults, "false");
    EXPECT_EQ(w.CallNative("system.hasPersistentStorageManager", { }).sResults, "false");
    EXPECT_EQ(w.CallNative("system.openPersistentStorageManager", { Arg::Number(1), Arg::Number(2) }).sResults, "false");
    EXPECT_EQ(w.CallNative("system.getClientConfigString", { Arg::Text("none") }).sResults, "nil");
    // An unregistered name gives no result at all, whereas the unknown option above gives one
    // result that is nil.
    EXPECT_EQ(w.CallNative("system.callClientFunction", { Arg::Text("none") }).iReturned, 0);
}

TEST_F(AIScriptAPI_SystemNativeTest, ClientFunctionsPassValuesAndCapCounts)
{
    // Every type: texts as the same pointers, handles with their numbers, other types as nil
    static const char sText[] = "text";
    // A default argument whose type byte is then overwritten, so the call carries an unknown type
    // in the middle of its list.
    Arg oOther;
    const uint8_t t = 0x55;
    std::memcpy(static_cast<void *>(&oOther.v), &t, 1);
    const NativeCallHarness::Outcome r = w.CallNative("system.callClientFunction",
        { Arg::Text("echo"), Arg::Number(1.5f), Arg::Text(sText), Arg::Boolean(true), Arg::Nil(), Arg::Handle(7), oOther, Arg::Boolean(false) });
    // The function name is not passed on, so eight arguments arrive as seven. In order they are
    // number 1.5, text, true, nil, the handle (type 128), the unknown type turned into nil (0),
    // and false.
    EXPECT_EQ(sSeen, "7: 1/1.5 2/0 3/0 0/0 128/0 0/0 3/0");
    // The same address, not just equal text: the host reads the caller's own string. "text" is the
    // only string after the name, so it is the one Echo remembered.
    EXPECT_EQ(pSeenText, sText);
    // Fatal on failure, because the lines below index into the results.
    ASSERT_EQ(r.iReturned, 7);
    EXPECT_TRUE(r.bCanaryKept);
    EXPECT_EQ(r.aResults[1].GetType(), VLMX::AIVariable::eTypeString);
    EXPECT_NE(r.aResults[1].GetStringValue(), sText);                       // a pool copy
    // Result 4 is the handle: the results count from the first argument after the name, so 0 is
    // 1.5, 1 the text, 2 true and 3 nil.
    EXPECT_EQ(r.aResults[4].GetType(), VLMX::AIVariable::eTypeHandle);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.aResults[4].GetHandleValue()), uintptr_t(7));
    // Twenty characters reach just into the "n" of nil. The comparison stops there, before the
    // printed form of the handle.
    EXPECT_EQ(r.sResults.substr(0, 20), "1.5, \"text\", true, n");
    EXPECT_EQ(w.CallNative("system.callClientFunction", { Arg::Text("echo"), Arg::Number(2), Arg::Text("x"), Arg::Boolean(false) }).sResults,
              w.Call("return system.callClientFunction('echo', 2, 'x', false)"));

    // 40 arguments: 32 reach the host
    std::vector<Arg> aMany = { Arg::Text("echo") };
    // Numbers 0 to 39 follow the name, eight more than are passed on.
    for (int i = 0; i < 40; ++i) aMany.push_back(Arg::Number(float(i)));
    const NativeCallHarness::Outcome m = w.CallNative("system.callClientFunction", aMany);
    EXPECT_EQ(sSeen.substr(0, 3), "32:");
    // Echo returns what it was given, so the cap on arguments shows up again in the count of
    // results.
    EXPECT_EQ(m.iReturned, 32);

    // A host claiming 40 results gives 32; an unknown type ends the results
    const NativeCallHarness::Outcome n = w.CallNative("system.callClientFunction", { Arg::Text("many") });
    EXPECT_EQ(n.iReturned, 32);
    // Many stores i + 1 in slot i, so the last slot holding 32 shows that the full capped range
    // came through.
    EXPECT_EQ(n.aResults[31].GetNumberValue(), 32.0f);
    // The 3 behind the unknown type is dropped as well: the list is cut at that point, not closed
    // up.
    EXPECT_EQ(w.CallNative("system.callClientFunction", { Arg::Text("odd") }).sResults, "1");
    EXPECT_EQ(w.Call("return system.callClientFunction('odd')"), "1");
}

// Video ------------------------------------------------------------------------------------------

class AIScriptAPI_VideoNativeTest : public ::testing::Test
{
protected:
    // The scripted camera is filled in before Init, so the device starts with the two names and
    // the frame size already in place.
    void SetUp( ) override
    {
        oCamera.aDevices = { "Front", "Back" };
        oCamera.iGivenWidth = 640;
        oCamera.iGivenHeight = 480;
        Device().Init();
        // Only a non-null address is wanted here; the integer behind it is never used as a window.
        // TearDown sets the pointer back to null before the member goes away.
        Window() = &iWindowToken;
        pMap = static_cast<GFXPixelMap *>(Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypePixelMap, String("Cam")));
        // A fatal failure in SetUp skips the test body but still runs TearDown, which is why
        // TearDown tests pMap before using it.
        ASSERT_NE(pMap, nullptr);
        pMap->Resize(4, 4);
    }
    void TearDown( ) override
    {
        // Capture is stopped before the reference count is checked, so a running capture cannot be
        // what holds the pixel map.
        Device().CaptureStop();
        Device().Reset();
        // The test switches the flip off on a device shared by the whole process, so it is
        // switched on again here.
        Device().CaptureSetHorizontalFlip(true);
        // A count of 1 is the fixture's own reference from SetUp. A higher count would mean that
        // startCaptureToPixelMap kept the one it took while finding "Cam" by name.
        if (pMap) { EXPECT_EQ(pMap->GetRefCount(), 1u) << "the lookup's reference is given back"; pMap->Release(); }
        Window() = nullptr;
        Device().Init();
    }
    static VIDDevice &Device( )     { return *Kernel::GetInstance()->GetVideoDevice(); }
    // Returns a reference to the stored pointer, so that SetUp and TearDown can assign through it.
    static void *&Window( )         { return GFXRenderTargetTestAccess::Window(*Kernel::GetInstance()->pGFXDevice->GetDefaultRenderTarget()); }
    // Puts the wanted device, width, height and rate into one string, with " flip" added when the
    // flip is on. Two states can then be compared at once, as in "0 1024 33 1".
    static std::string Want( )
    {
        const VIDDevice &d = Device();
        return std::to_string(d.GetDesiredDevice()) + " " + std::to_string(d.GetDesiredWidth()) + " "
             + std::to_string(d.GetDesiredHeight()) + " " + std::to_string(d.GetDesiredRate()) + (d.CaptureGetHorizontalFlip() ? " flip" : "");
    }

    FakeCaptureSource oCamera;
    GFXPixelMap *pMap = nullptr;
    int iWindowToken = 0;
    NativeCallHarness w;
};

TEST_F(AIScriptAPI_VideoNativeTest, SettingsAndCaptureAsTheLuaBinding)
{
    EXPECT_EQ(w.CallNative("video.getCaptureDeviceCount", { }).sResults, "2");
    // Indices inside, just past and far outside the two devices, plus a fraction. 257 comes out as
    // device 1, since 257 - 256 = 1, and the literal check below pins that to "Back".
    for (float f : { 0.0f, 1.0f, 2.0f, 257.0f, -255.0f, 1.9f })
    {
        char b[32];
        // Nine significant digits are enough to carry a float through text and back unchanged, so
        // Lua starts from the same value as the native call.
        std::snprintf(b, sizeof b, "%.9g", double(f));
        EXPECT_EQ(w.CallNative("video.getCaptureDeviceNameAt", { Arg::Number(f) }).sResults,
                  w.Call(std::string("return video.getCaptureDeviceNameAt(") + b + ")")) << f;
    }
    EXPECT_EQ(w.CallNative("video.getCaptureDeviceNameAt", { Arg::Number(257) }).sResults, "\"Back\"");

    // Each setting row through both bindings, the device's wanted values compared
    struct Row { const char *pFunction; float f; const char *pLua; };
    // The order matters: the last row of each setting stays in force. Height 33 and device 0 are
    // what the literal check after the loop expects to find.
    const Row aRows[] = {
        { "setCaptureWidth", 2000, "2000" }, { "setCaptureWidth", -5, "-5" }, { "setCaptureWidth", kNaN, "0/0" }, { "setCaptureWidth", 100.9f, "100.9" },
        { "setCaptureHeight", 1024.5f, "1024.5" }, { "setCaptureHeight", 33, "33" },
        { "setCaptureRate", 0, "0" }, { "setCaptureRate", 61, "61" }, { "setCaptureRate", 0.5f, "0.5" }, { "setCaptureRate", 30, "30" },
        { "setActiveCaptureDevice", 257, "257" }, { "setActiveCaptureDevice", 0, "0" },
    };
    for (const Row &r : aRows)
    {
        w.CallNative((std::string("video.") + r.pFunction).c_str(), { Arg::Number(r.f) });
        // Saved before the Lua call, which writes the same setting again and would replace it.
        const std::string sNative = Want();
        w.Call(std::string("video.") + r.pFunction + "(" + r.pLua + ")");
        EXPECT_EQ(sNative, Want()) << r.pFunction << " " << r.pLua;
    }
    w.CallNative("video.setCaptureWidth", { Arg::Number(2000) });
    w.CallNative("video.setCaptureRate", { Arg::Number(0) });
    w.CallNative("video.setCaptureHorizontalFlip", { Arg::Boolean(false) });
    // Width 2000 is limited to 1024 and rate 0 is raised to 1. Device 0 and height 33 are left
    // from the rows above, and the missing suffix shows the flip is off.
    EXPECT_EQ(Want(), "0 1024 33 1");
    EXPECT_EQ(w.CallNative("video.getCaptureHorizontalFlip", { }).sResults, "false");

    // Capture: width and height only while capturing; the device stays while a capture runs
    EXPECT_EQ(w.CallNative("video.getCaptureWidth", { }).sResults, "0");
    EXPECT_EQ(w.CallNative("video.startCaptureToPixelMap", { Arg::Text("Missing") }).sResults, "false");
    EXPECT_EQ(w.CallNative("video.startCaptureToPixelMap", { Arg::Text("Cam") }).sResults, "true");
    // The size the camera delivers, neither the wanted width of 1024 nor the 4 pixels of the map.
    EXPECT_EQ(w.CallNative("video.getCaptureWidth", { }).sResults, "640");
    EXPECT_EQ(w.CallNative("video.getCaptureHeight", { }).sResults, "480");
    EXPECT_EQ(w.CallNative("video.getCaptureWidth", { }).sResults, w.Call("return video.getCaptureWidth()"));
    w.CallNative("video.setActiveCaptureDevice", { Arg::Number(1) });
    // Device 1 was asked for during the capture, and the wanted device is still 0.
    EXPECT_EQ(Device().GetDesiredDevice(), 0u);
    // Fatal on failure, because back() on an empty vector is undefined.
    ASSERT_FALSE(oCamera.aStarts.empty());
    // The raised rate of 1 is what reached the camera, not the 0 that was passed in.
    EXPECT_EQ(oCamera.aStarts.back().iRate, 1u);
    EXPECT_EQ(w.CallNative("video.stopCapture", { }).iReturned, 0);
    EXPECT_EQ(w.CallNative("video.getCaptureHeight", { }).sResults, "0");
}

// Sound ------------------------------------------------------------------------------------------

class TestSound : public SNDSound
{
public:
    // Reports success without reading anything, so the sounds named by the bank need no audio
    // data.
    bool Load( ) override { return true; }
    // Frees the object once DropReference reports that it may go. The pointer is copied to a local
    // because "this" cannot be passed where a modifiable variable is wanted.
    void Release( ) override { if (DropReference()) { TestSound *p = this; Memory::Delete(p); } }
};
// Allocates through Memory::New to pair with the Memory::Delete in Release.
Resource *CreateTestSound( ) { return Memory::New<TestSound>(); }

class AIScriptAPI_SoundNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // Set before the bank is loaded, so a sound created on its behalf is already a TestSound.
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, CreateTestSound);
        o.Attach(w);
        pBox = std::make_unique<VelmoTest::ResourceSandbox>();
        // The bank lists two sounds, each an index followed by a name: 0 is Shot and 2 is Boom.
        // Index 1 is left out on purpose, to give the tests a gap between valid indices.
        pBox->AddResourceFile(Resource::kTypeSoundBank, "Fx", VelmoTest::ByteWriter().Header("NcX", 2).U32(2).U32(0).Str("Shot").U32(2).Str("Boom").String());
        pBank = static_cast<SoundBank *>(pBox->Factory().GetResource(Resource::kTypeSoundBank, String("Fx")));
        ASSERT_NE(pBank, nullptr);
        p = o.Make(Object::kTypeDummy);
        ASSERT_TRUE(p && p->CreateSoundController());
        p->GetSoundController()->SetSoundBank(pBank);
        // This object is given no sound controller, for the calls that have to cope without one.
        pBare = o.Make(Object::kTypeDummy);
        // Discards the audio calls logged during the setup, so that the first Calls() holds only
        // what the test caused.
        w.oAudio.Take();
    }
    void TearDown( ) override
    {
        // The controller lets go of the bank while the object still exists; only then are the
        // objects detached, the fixture's own bank reference released and the sandbox destroyed.
        // The checks are needed because SetUp may have stopped early.
        if (p && p->GetSoundController()) p->GetSoundController()->SetSoundBank(nullptr);
        o.Detach();
        if (pBank) pBank->Release();
        pBox.reset();
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, nullptr);
    }
    // Takes the recorded audio calls and joins them into one string, so a whole sequence can be
    // compared and printed on failure.
    std::string Calls( )
    {
        std::string s;
        for (const std::string &c : w.oAudio.Take()) s += c + "; ";
        return s;
    }

    // Declared before the script objects that are attached to it, and members are destroyed in
    // reverse order, so the harness outlives them.
    NativeCallHarness w;
    VelmoTest::ScriptObjects o;
    std::unique_ptr<VelmoTest::ResourceSandbox> pBox;
    SoundBank *pBank = nullptr;
    Object *p = nullptr, *pBare = nullptr;
};

TEST_F(AIScriptAPI_SoundNativeTest, CallsReachTheControllerAsFromLua)
{
    // s has a controller and a bank, n has neither. The Lua scripts below use the same two letters
    // for __obj(1) and __obj(2), which must be these same objects.
    const Arg s = Arg::Target(AIStack::kHandleObject, p), n = Arg::Target(AIStack::kHandleObject, pBare);
    // Plays, then pause, resume and stop, native then Lua: the same audio calls
    struct Step { const char *pFunction; std::vector<Arg> aArgs; const char *pLua; };
    // The first step starts sound 0 so that the following ones have something to act on. After the
    // stop come the odd cases: index -1, an object without a controller, and index 1, which the
    // bank does not have.
    const std::vector<Step> aSteps = {
        { "play", { s, Arg::Number(0), Arg::Number(0.5f), Arg::Boolean(true), Arg::Number(3) }, "S.play(s, 0, 0.5, true, 3)" },
        { "setVolume", { s, Arg::Number(0), Arg::Number(0.25f) }, "S.setVolume(s, 0, 0.25)" },
        { "setPitch", { s, Arg::Number(0), Arg::Number(2) }, "S.setPitch(s, 0, 2)" },
        { "setPlaybackProgress", { s, Arg::Number(0), Arg::Number(0.5f) }, "S.setPlaybackProgress(s, 0, 0.5)" },
        { "pause", { s, Arg::Number(0) }, "S.pause(s, 0)" },
        { "resume", { s, Arg::Number(0) }, "S.resume(s, 0)" },
        { "stop", { s, Arg::Number(0) }, "S.stop(s, 0)" },
        { "play", { s, Arg::Number(-1) }, "S.play(s, -1)" },
        { "play", { n, Arg::Number(0) }, "S.play(n, 0)" },
        { "play", { s, Arg::Number(1) }, "S.play(s, 1)" },
        { "stop", { s, Arg::Number(1) }, "S.stop(s, 1)" },
    };
    std::string sNative, sLua;
    // Both passes begin at channel 0. Otherwise channel numbers in the log could differ although
    // the calls were the same.
    w.oAudio.iNextChannel = 0;
    for (const Step &t : aSteps)
    {
        EXPECT_EQ(w.CallNative((std::string("sound.") + t.pFunction).c_str(), t.aArgs).iReturned, 0);
        sNative += Calls();
    }
    w.oAudio.iNextChannel = 0;                              // the same channels handed out again
    for (const Step &t : aSteps)
    {
        // The local names are declared in each script, because the step's own text refers to S, s
        // and n.
        w.Call(std::string("local S, s, n = sound, __obj(1), __obj(2) ") + t.pLua);
        sLua += Calls();
    }
    EXPECT_EQ(sNative, sLua);
    // Two empty logs would also be equal, so this makes sure that a sound was really played.
    EXPECT_NE(sNative.find("play sound Shot"), std::string::npos) << sNative;

    // Queries against their Lua twins, with a sound playing
    w.CallNative("sound.play", { s, Arg::Number(2), Arg::Number(1), Arg::Boolean(true), Arg::Number(1) });
    w.CallNative("sound.pause", { s, Arg::Number(2) });
    w.CallNative("sound.enableSpatialization", { s, Arg::Boolean(true) });
    w.CallNative("sound.setSpatializationRolloffFactor", { s, Arg::Number(0.1f) });
    w.CallNative("sound.setSpatializationReferenceDistance", { s, Arg::Number(-3.7f) });
    // A null pIndex marks a query that takes only the object, so no index is added on either side.
    struct Query { const char *pFunction; const char *pIndex; float f; };
    const Query aQueries[] = {
        { "isPlaying", "2", 2 }, { "isPaused", "2", 2 }, { "isPaused", "0", 0 }, { "isPaused", "-1", -1 }, { "getPlaybackProgress", "2", 2 },
        { "getName", "0", 0 }, { "getName", "1", 1 }, { "getName", "2", 2 }, { "getName", "-1", -1 }, { "getName", "2^32", 4294967296.0f },
        { "isSpatializationEnabled", nullptr, 0 }, { "getSpatializationRolloffFactor", nullptr, 0 }, { "getSpatializationReferenceDistance", nullptr, 0 },
    };
    for (const Query &q : aQueries)
        for (const char *pWho : { "s", "n", "nil" })
        {
            const Arg who = *pWho == 's' ? s : (*pWho == 'n' ? n : Arg::Nil());
            std::vector<Arg> a = { who };
            if (q.pIndex) a.push_back(Arg::Number(q.f));
            // Builds the text of the Lua call, such as getName(s, 2), which also labels a failure.
            const std::string sCall = std::string(q.pFunction) + "(" + pWho + (q.pIndex ? std::string(", ") + q.pIndex : "") + ")";
            EXPECT_EQ(w.CallNative((std::string("sound.") + q.pFunction).c_str(), a).sResults,
                      w.Call("local S, s, n = sound, __obj(1), __obj(2) return S." + sCall)) << sCall;
        }
    EXPECT_EQ(w.CallNative("sound.getName", { s, Arg::Number(2) }).sResults, "\"Boom\"");
    // The gap in the bank answers with an empty text, not with nil.
    EXPECT_EQ(w.CallNative("sound.getName", { s, Arg::Number(1) }).sResults, "\"\"");
    EXPECT_EQ(w.CallNative("sound.isPaused", { s, Arg::Number(2) }).sResults, "true");
    // The float nearest to 0.1 printed with nine digits. The same rounding turns -3.7 into
    // -3.70000005 below, which also shows that a negative distance is kept as given.
    EXPECT_EQ(w.CallNative("sound.getSpatializationRolloffFactor", { s }).sResults, "0.100000001");
    EXPECT_EQ(w.CallNative("sound.getSpatializationReferenceDistance", { s }).sResults, "-3.70000005");
}

} // namespace
