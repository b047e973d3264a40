/*
 * Checks how engine function identifiers map to callback slots, and how the receiver object fills
 * and copies those slots. The function list is expanded into a table of identifier, expected slot
 * and name, which serves both as the expected mapping and as the input that fills whole objects.
 * Callbacks are stored and compared by address but never called here.
 */
#include "EngineCore/Vlmx/AINativeAPI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using Corvane::EngineCore::AINativeAPI;
using VLMX::AIEngineAPI;
using VLMX::AIVariable;

namespace {

// The two bodies return different values so that a linker folding identical functions cannot give
// them one address, which would make the CallbackA and CallbackB checks meaningless.
int CallbackA( int, const AIVariable *, AIVariable * ) { return 1; }
int CallbackB( int, const AIVariable *, AIVariable * ) { return 2; }

struct Entry { uint32_t iIdentifier; uint32_t iSlot; const char *pName; };
// Rows keep the order of the included list, so a row's index can be compared with its slot.
const Entry aList[] = {
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) { identifier, AIEngineAPI::kSlot_##package##_##function, #package "." #function },
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION
};

// Compares only the slot array, which leaves out whatever else the objects hold.
bool SameSlots( const AIEngineAPI &a, const AIEngineAPI &b ) { return memcmp(a.aSlots, b.aSlots, sizeof(a.aSlots)) == 0; }

TEST(AINativeAPITest, EveryIdentifierHasOneSlotInListOrder)
{
    ASSERT_EQ(std::size(aList), size_t(AIEngineAPI::kSlotCount));
    EXPECT_EQ(AIEngineAPI::kSlotCount, 1541u);
    std::set<uint32_t> oIdentifiers;
    for (uint32_t i = 0; i < std::size(aList); ++i)
    {
        EXPECT_EQ(aList[i].iSlot, i) << aList[i].pName;
        EXPECT_EQ(AINativeAPI::GetSlotOfIdentifier(aList[i].iIdentifier), i) << aList[i].pName;
        // insert().second is false for an identifier already in the set, so a duplicate is
        // reported by name.
        EXPECT_TRUE(oIdentifiers.insert(aList[i].iIdentifier).second) << aList[i].pName;
    }
}

TEST(AINativeAPITest, PackageBlocksAndTellingRows)
{
    struct Row { uint32_t iIdentifier; uint32_t iSlot; };
    // The first and last functions also appear with literal slots, 0 and 1540, so a constant and
    // the lookup cannot shift together unnoticed.
    const Row aRows[] = {
        { 0x0C0B94C3, AIEngineAPI::kSlot_animation_setCurrentClip },
        { 0x0C0B94C3, 0 },
        { 0x31C05106, AIEngineAPI::kSlot_application_getName },
        { 0x15584248, AIEngineAPI::kSlot_dynamics_getAngularSpeedLimit },
        { 0x94BB1235, AIEngineAPI::kSlot_system_getInstallationStatus },
        { 0xCC3FFF50, AIEngineAPI::kSlot_xml_getRootElement },
        { 0x01532FFF, AIEngineAPI::kSlot_xml_createFromResource },
        { 0xFE220246, AIEngineAPI::kSlot_xml_copy },
        { 0xFE220246, 1540 },
    };
    for (const Row &r : aRows) EXPECT_EQ(AINativeAPI::GetSlotOfIdentifier(r.iIdentifier), r.iSlot) << std::hex << r.iIdentifier;
    EXPECT_EQ(uint32_t(AIEngineAPI::kID_xml_copy), 0xFE220246u);

    // Blocks follow the alphabetical order of the packages.
    EXPECT_LT(AIEngineAPI::kSlot_animation_enablePlayback, AIEngineAPI::kSlot_application_getName);
    EXPECT_EQ(AIEngineAPI::kSlot_collider_isDisabledWhenObjectInactive + 1, AIEngineAPI::kSlot_debug_drawLine);
    EXPECT_LT(AIEngineAPI::kSlot_video_setCaptureHorizontalFlip, AIEngineAPI::kSlot_xml_getRootElement);

    // 0x0C0B94C4 is one above a known identifier and 0x01532FFE one below another, so a search
    // returning the nearest entry instead of an exact match fails here.
    for (uint32_t iUnknown : { 0u, 1u, 0xFFFFFFFFu, 0x0C0B94C4u, 0x01532FFEu })
        EXPECT_EQ(AINativeAPI::GetSlotOfIdentifier(iUnknown), AINativeAPI::kNoSlot) << std::hex << iUnknown;
}

TEST(AINativeAPITest, ReceiverStoresKnownIdentifiersOnly)
{
    AINativeAPI oAPI;
    for (VLMX::NativeCallback p : oAPI.aSlots) ASSERT_EQ(p, nullptr) << "a new object starts empty";

    const AINativeAPI oEmpty;
    oAPI.RegisterCallback(0x12345678, CallbackA);
    EXPECT_TRUE(SameSlots(oAPI, oEmpty)) << "an unknown identifier changes nothing";

    // Registering through the base reference checks that the virtual call reaches the derived
    // receiver.
    VLMX::AIEngineAPI &oBase = oAPI;
    oBase.RegisterCallback(AIEngineAPI::kID_xml_getRootElement, CallbackA);
    EXPECT_EQ(oAPI.aSlots[AIEngineAPI::kSlot_xml_getRootElement], CallbackA);
    oBase.RegisterCallback(AIEngineAPI::kID_xml_getRootElement, CallbackB);
    EXPECT_EQ(oAPI.aSlots[AIEngineAPI::kSlot_xml_getRootElement], CallbackB) << "a later registration replaces";

    for (const Entry &e : aList) oAPI.RegisterCallback(e.iIdentifier, CallbackA);
    for (VLMX::NativeCallback p : oAPI.aSlots) EXPECT_EQ(p, CallbackA);
}

TEST(AINativeAPITest, CopiesCopyEverySlot)
{
    AINativeAPI oAPI;
    // Even slots get CallbackB and odd ones CallbackA, so a copy shifted by one slot would differ.
    for (uint32_t i = 0; i < std::size(aList); ++i) oAPI.RegisterCallback(aList[i].iIdentifier, (i & 1) ? CallbackA : CallbackB);

    const AINativeAPI oCopy(oAPI);
    EXPECT_TRUE(SameSlots(oCopy, oAPI));

    AINativeAPI oAssigned;
    oAssigned = oAPI;
    EXPECT_TRUE(SameSlots(oAssigned, oAPI));
    // Slot 0 held CallbackB in both objects; changing one must leave the other alone, which shows
    // that the slots are not shared.
    oAssigned.RegisterCallback(AIEngineAPI::kID_animation_setCurrentClip, CallbackA);
    EXPECT_EQ(oAssigned.aSlots[0], CallbackA) << "assignment keeps the receiver";
    EXPECT_EQ(oAPI.aSlots[0], CallbackB);
}

TEST(AINativeAPITest, PublishedObjectStartsNull)
{
    EXPECT_EQ(VLMX::__pVLMXEAPIMI, nullptr);
}

} // namespace
