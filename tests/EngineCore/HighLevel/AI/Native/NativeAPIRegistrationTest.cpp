// Registration of the engine's native callbacks: the identifier list against hand-written rows of
// the list, the order and count passed to a receiver, the slots filled, and which packages have
// not built their callbacks yet.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/AIGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
using VLMX::AIEngineAPI;

namespace {

// Packages whose native callbacks have not landed: each package issue takes its line out
const std::set<std::string> aMissingPackages = {
    "hud",
};

// Callbacks of a missing package that have landed already: "package.function" names starting
// with one of these (the hud objects, geometry, appearance, actions and timers)
bool IsBuiltOfMissing( const std::string &s )
{
    static const std::set<std::string> aLanded = { "hud.checkValidity", "hud.newTemplateInstance", "hud.destroyTemplateInstance",
        "hud.newComponent", "hud.newAction", "hud.newTimer", "hud.destroyComponent", "hud.destroyAction", "hud.destroyTimer",
        "hud.getComponentCount", "hud.getActionCount", "hud.getTimerCount", "hud.getComponentAt", "hud.getActionAt",
        "hud.getTimerAt", "hud.setInitialAction", "hud.setDefaultFont", "hud.getDefaultFontName", "hud.setDefaultTextShadowColor",
        "hud.getDefaultTextShadowColor", "hud.getComponent", "hud.getAction", "hud.setFocus", "hud.killFocus",
        "hud.setSoundBank", "hud.getSoundBankName", "hud.playSound", "hud.pauseSound", "hud.resumeSound", "hud.stopSound",
        "hud.stopAllSounds", "hud.setSoundVolume", "hud.getSoundPlaybackProgress", "hud.isSoundPlaying", "hud.isSoundPaused",
        "hud.getSoundName", "hud.setCursorVisible", "hud.setCursorPosition", "hud.getCursorPosition", "hud.forceCursorShape",
        "hud.getComponentTag", "hud.getActionTag", "hud.getContainerChildCount", "hud.getContainerChildAt",
        "hud.setContainerClipChildren", "hud.getContainerClipChildren", "hud.addComponentEventHandler",
        "hud.removeComponentEventHandler", "hud.beginActionCommand", "hud.pushActionCommandArgument",
        "hud.pushActionCommandRuntimeArgument", "hud.endActionCommand", "hud.setTimerOnTickAction", "hud.setTimerTickTime",
        "hud.startTimer", "hud.stopTimer", "hud.callAction", "hud.stopAction", "hud.pauseAction", "hud.resumeAction",
        "hud.finishAction", "hud.stopAllActions", "hud.pauseAllActions", "hud.resumeAllActions", "hud.finishAllActions",
        "hud.isActionRunning", "hud.isActionPaused", "hud.getUnderCursorComponent", "hud.getUnderCursorListItem",
        "hud.getFocusedComponent", "hud.enterModalMode", "hud.leaveModalMode", "hud.getComponentAtPoint" };
    // Every component geometry, look and screen-space function
    for (const char *p : { "hud.setComponent", "hud.getComponent", "hud.isComponent", "hud.matchComponent" })
        if (s.rfind(p, 0) == 0) return true;
    // Every text function of labels, edits, checks and buttons
    static const std::regex oText("hud\\.(set|get|enable|is)(Label|Edit|Check|Button)[A-Za-z]*");
    if (std::regex_match(s, oText) || s == "hud.enableListTextAntialiasing" || s == "hud.isListTextAntialiasingEnabled") return true;
    // Every list and slider function (the list's icon getter has none)
    static const std::regex oList("hud\\.[a-z]+(List|Slider)[A-Za-z]*");
    if (std::regex_match(s, oList)) return true;
    return aLanded.count(s) != 0;
}

// Listed, but without a callback in any package
const std::set<std::string> aWithoutCallback = { "dynamics.getAngularSpeedLimit", "dynamics.getLinearSpeedLimit", "hud.getListItemIconAt" };

// Callbacks of a built package that land with a later issue (native-only object references)
const std::set<std::string> aLandingLater = { "object.getReference", "object.getHandleFromReference", "object.releaseReference",
    "mesh.setSubsetVertexPositions", "mesh.setSubsetVertexNormals", "mesh.setSubsetVertexTexCoords",
    "shape.setMeshSubsetVertexColors", "cache.copyFileContent", "cache.createFile" };

// One callback under several identifiers
const std::vector<std::vector<std::string>> aAliasGroups = {
    { "hud.enableLabelTextAntialiasing", "hud.enableEditTextAntialiasing", "hud.enableCheckTextAntialiasing",
      "hud.enableButtonTextAntialiasing", "hud.enableListTextAntialiasing" },
    { "hud.isLabelTextAntialiasingEnabled", "hud.isEditTextAntialiasingEnabled", "hud.isCheckTextAntialiasingEnabled",
      "hud.isButtonTextAntialiasingEnabled", "hud.isListTextAntialiasingEnabled" },
    { "hud.getLabelTextTotalLineCount", "hud.getEditTextTotalLineCount", "hud.getCheckTextTotalLineCount", "hud.getButtonTextTotalLineCount" },
    { "scene.setObjectTag", "scene.setRuntimeObjectTag" },
};

std::string PackageOf( uint32_t iSlot )
{
    const std::string s = NativeAPIRegistration::GetNameOfSlot(iSlot);
    return s.substr(0, s.find('.'));
}

struct Recorder : public AIEngineAPI
{
    std::vector<std::pair<uint32_t, VLMX::NativeCallback>> a;
    void RegisterCallback( uint32_t iIdentifier, VLMX::NativeCallback p ) override { a.push_back({ iIdentifier, p }); }
};

std::vector<std::string> aMessages;
void OnMessage( int, const char *p ) { aMessages.emplace_back(p); }

// The pairs a registration passes: every built callback, getInstallationStatus twice
uint32_t ExpectedPairCount( )
{
    NativeAPIRegistration::SlotTable a;
    NativeAPIRegistration::GetCallbacks(a);
    uint32_t n = 0;
    for (VLMX::NativeCallback p : a) n += p != nullptr;
    return n + (a[AIEngineAPI::kSlot_system_getInstallationStatus] ? 1 : 0);
}

class NativeAPIRegistrationTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { aMessages.clear(); Log::Enable(true); Log::SetMessageCallback(OnMessage); }
    void TearDown( ) override   { Log::SetMessageCallback(nullptr); Log::Enable(false); }

    VelmoTest::AIGame g;
};

} // namespace

TEST_F(NativeAPIRegistrationTest, TheListHoldsThePartsRows)
{
    struct Row { const char *pName; uint32_t iIdentifier; } aRows[] = {
        { "animation.setCurrentClip",           0x0C0B94C3 },
        { "animation.enablePlayback",           0xF2D03F29 },
        { "application.getName",                0x31C05106 },
        { "application.flushAIEvents",          0xC23E914D },
        { "cache.empty",                        0x8DF0CADB },
        { "dynamics.getAngularSpeedLimit",      0x15584248 },
        { "dynamics.getLinearSpeedLimit",       0x2E7EC658 },
        { "hud.getListItemIconAt",              0x73B8BF5D },
        { "hud.enableLabelTextAntialiasing",    0xF936556B },
        { "scene.setObjectTag",                 0x0C251F55 },
        { "scene.setRuntimeObjectTag",          0x2E1E9923 },
        { "system.getInstallationStatus",       0x94BB1235 },
        { "xml.getRootElement",                 0xCC3FFF50 },
        { "xml.copy",                           0xFE220246 },
    };
    for (const Row &r : aRows)
    {
        const uint32_t s = NativeAPIRegistration::FindSlotByName(r.pName);
        ASSERT_NE(s, AIEngineAPI::kNoSlotFound) << r.pName;
        EXPECT_EQ(NativeAPIRegistration::GetIdentifierOfSlot(s), r.iIdentifier) << r.pName;
    }
    EXPECT_EQ(NativeAPIRegistration::FindSlotByName("ai.getVariable"), AIEngineAPI::kNoSlotFound);
    EXPECT_EQ(NativeAPIRegistration::FindSlotByName(nullptr), AIEngineAPI::kNoSlotFound);

    const std::map<std::string, uint32_t> aCounts = {
        { "animation", 39 }, { "application", 81 }, { "cache", 14 }, { "camera", 47 }, { "collider", 6 },
        { "debug", 16 }, { "dynamics", 103 }, { "group", 2 }, { "hashtable", 13 }, { "hud", 342 },
        { "input", 11 }, { "light", 9 }, { "log", 5 }, { "math", 41 }, { "mesh", 39 }, { "microphone", 18 },
        { "music", 7 }, { "navigation", 27 }, { "network", 9 }, { "object", 88 }, { "pixelmap", 28 },
        { "projector", 16 }, { "scene", 166 }, { "sensor", 22 }, { "server", 10 }, { "session", 2 },
        { "sfx", 46 }, { "shape", 117 }, { "sound", 17 }, { "string", 24 }, { "system", 48 }, { "table", 21 },
        { "user", 57 }, { "video", 12 }, { "xml", 38 },
    };
    std::map<std::string, uint32_t> aFound;
    for (uint32_t s = 0; s < AIEngineAPI::kSlotCount; ++s) ++aFound[PackageOf(s)];
    EXPECT_EQ(aFound, aCounts);
}

TEST_F(NativeAPIRegistrationTest, BuiltCallbacksFillTheirSlotsAndMissingPackagesNone)
{
    NativeAPIRegistration::SlotTable a;
    NativeAPIRegistration::GetCallbacks(a);
    for (uint32_t s = 0; s < AIEngineAPI::kSlotCount; ++s)
    {
        const std::string sName = NativeAPIRegistration::GetNameOfSlot(s);
        const bool bExpected = (!aMissingPackages.count(PackageOf(s)) || IsBuiltOfMissing(sName)) && !aWithoutCallback.count(sName) && !aLandingLater.count(sName);
        EXPECT_EQ(a[s] != nullptr, bExpected) << sName;
    }
    for (const auto &oGroup : aAliasGroups)
    {
        if (aMissingPackages.count(oGroup[0].substr(0, oGroup[0].find('.'))) && !IsBuiltOfMissing(oGroup[0])) continue;
        for (const std::string &s : oGroup)
            EXPECT_EQ(a[NativeAPIRegistration::FindSlotByName(s.c_str())], a[NativeAPIRegistration::FindSlotByName(oGroup[0].c_str())]) << s;
    }
}

TEST_F(NativeAPIRegistrationTest, AReceiverGetsTheListOrderAndTheLogCountsThePairs)
{
    Recorder r;
    aMessages.clear();
    ASSERT_TRUE(AIStack::RegisterNativeAPICallbacks(&r));
    const uint32_t n = ExpectedPairCount();
    ASSERT_EQ(r.a.size(), size_t(n));
    EXPECT_EQ(aMessages, std::vector<std::string>{ "Registered " + std::to_string(n) + " native API functions" });
    uint32_t iLast = 0;
    for (size_t i = 0; i < r.a.size(); ++i)
    {
        const uint32_t s = AIEngineAPI::FindSlot(r.a[i].first);
        ASSERT_NE(s, AIEngineAPI::kNoSlotFound) << "no unknown identifier";
        EXPECT_NE(r.a[i].second, nullptr);
        if (i > 0 && s == iLast) { EXPECT_EQ(s, uint32_t(AIEngineAPI::kSlot_system_getInstallationStatus)) << "only it comes twice"; }
        else if (i > 0) { EXPECT_GT(s, iLast) << "slot order"; }
        iLast = s;
    }

    // Twice into the engine's receiver: the same slots, two log lines
    Corvane::EngineCore::AINativeAPI oFirst, oTwice;
    AIStack::RegisterNativeAPICallbacks(&oFirst);
    aMessages.clear();
    AIStack::RegisterNativeAPICallbacks(&oTwice);
    AIStack::RegisterNativeAPICallbacks(&oTwice);
    EXPECT_EQ(aMessages.size(), 2u);
    EXPECT_EQ(std::memcmp(oFirst.aSlots, oTwice.aSlots, sizeof oFirst.aSlots), 0);
    NativeAPIRegistration::SlotTable a;
    NativeAPIRegistration::GetCallbacks(a);
    EXPECT_EQ(std::memcmp(oFirst.aSlots, a, sizeof a), 0) << "each slot holds its callback, the rest null";
    EXPECT_EQ(oFirst.aSlots[AIEngineAPI::kSlot_dynamics_getAngularSpeedLimit], nullptr);
    EXPECT_EQ(oFirst.aSlots[AIEngineAPI::kSlot_dynamics_getLinearSpeedLimit], nullptr);
    EXPECT_EQ(oFirst.aSlots[AIEngineAPI::kSlot_hud_getListItemIconAt], nullptr);
}

TEST_F(NativeAPIRegistrationTest, TheObjectInUseIsNotFilledAgain)
{
    Recorder r;
    VLMX::AIEngineAPI *pBefore = VLMX::__pVLMXEAPIMI;
    VLMX::__pVLMXEAPIMI = &r;
    aMessages.clear();
    EXPECT_FALSE(g.pStack->LoadNativeAPI(&r));
    EXPECT_TRUE(r.a.empty());
    EXPECT_TRUE(aMessages.empty());
    VLMX::__pVLMXEAPIMI = pBefore;
}
