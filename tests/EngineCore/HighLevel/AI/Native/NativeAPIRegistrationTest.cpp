// Registration of the engine's native callbacks: the identifier list against hand-written rows of
// the list, the order and count passed to a receiver, and the slots filled.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/AIGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
using VLMX::AIEngineAPI;

namespace {

// Listed, but without a callback in any package
const std::set<std::string> aWithoutCallback = { "dynamics.getAngularSpeedLimit", "dynamics.getLinearSpeedLimit", "hud.getListItemIconAt" };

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

TEST_F(NativeAPIRegistrationTest, EverySlotIsFilledButTheListedOnes)
{
    NativeAPIRegistration::SlotTable a;
    NativeAPIRegistration::GetCallbacks(a);
    for (uint32_t s = 0; s < AIEngineAPI::kSlotCount; ++s)
    {
        const std::string sName = NativeAPIRegistration::GetNameOfSlot(s);
        const bool bExpected = !aWithoutCallback.count(sName);
        EXPECT_EQ(a[s] != nullptr, bExpected) << sName;
    }
    for (const auto &oGroup : aAliasGroups)
    {
        for (const std::string &s : oGroup)
            EXPECT_EQ(a[NativeAPIRegistration::FindSlotByName(s.c_str())], a[NativeAPIRegistration::FindSlotByName(oGroup[0].c_str())]) << s;
    }
    // Each row of the hud text family: one callback for the label's, edit's, check's and button's names
    for (const char *p : { "getKText", "setKTextHeight", "getKTextHeight", "setKTextLetterSpacing", "getKTextLetterSpacing",
                           "setKTextLineSpacing", "getKTextLineSpacing", "setKTextAlignment", "getKTextAlignment", "setKTextCase",
                           "getKTextCase", "setKTextEncoding", "getKTextEncoding", "setKTextDirection", "getKTextDirection",
                           "setKFont", "getKFontName" })
    {
        std::string sFunction = p;
        const size_t k = sFunction.find('K');
        const auto Slot = [&]( const char *pKind ) { return NativeAPIRegistration::FindSlotByName(("hud." + std::string(sFunction).replace(k, 1, pKind)).c_str()); };
        for (const char *pKind : { "Label", "Edit", "Check", "Button" }) ASSERT_NE(Slot(pKind), AIEngineAPI::kNoSlotFound) << p << ' ' << pKind;
        for (const char *pKind : { "Edit", "Check", "Button" })
            EXPECT_EQ(a[Slot(pKind)], a[Slot("Label")]) << p << ' ' << pKind;
    }
    EXPECT_EQ(a[NativeAPIRegistration::FindSlotByName("hud.setCheckText")], a[NativeAPIRegistration::FindSlotByName("hud.setLabelText")]);
    EXPECT_NE(a[NativeAPIRegistration::FindSlotByName("hud.setEditText")], a[NativeAPIRegistration::FindSlotByName("hud.setLabelText")]);
}

TEST_F(NativeAPIRegistrationTest, AReceiverGetsTheListOrderAndTheLogCountsThePairs)
{
    Recorder r;
    aMessages.clear();
    ASSERT_TRUE(AIStack::RegisterNativeAPICallbacks(&r));
    const uint32_t n = ExpectedPairCount();
    EXPECT_EQ(n, 1539u);                                        // every package built: all slots but the three unlisted ones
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
