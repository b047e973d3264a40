// The plug-in kit's side of the engine API object: the inline receiver a plug-in's own object uses,
// and one named call per engine function reading exactly its own slot.

#include "EngineCore/Vlmx/AIEngineAPI.h"
#include "EngineCore/Vlmx/AINativeAPI.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using VLMX::AIEngineAPI;
using VLMX::AIVariable;

namespace {

// What a plug-in writes: its own object, filled by the engine through the kit's receiver
struct PluginAPI : public AIEngineAPI
{
    void RegisterCallback( uint32_t iIdentifier, VLMX::NativeCallback p ) override { StoreCallback(iIdentifier, p); }
};

int Probe( int argc, const AIVariable *, AIVariable *pResults )
{
    pResults[0].SetNumberValue(float(argc));
    return 7;
}

typedef int (AIEngineAPI::*NamedCall)( int, const AIVariable *, AIVariable * ) const;

struct Entry
{
    const char *pName;
    uint32_t    iIdentifier;
    uint32_t    iSlot;
    NamedCall   pCall;          // null for the identifiers without a function
};

const Entry aEntries[] = {
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) { #package "." #function, identifier, AIEngineAPI::kSlot_##package##_##function, &AIEngineAPI::package##_##function },
#define VLMX_ENGINE_API_FUNCTION_WITHOUT_CALLBACK(package, function, identifier) { #package "." #function, identifier, AIEngineAPI::kSlot_##package##_##function, nullptr },
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION_WITHOUT_CALLBACK
#undef VLMX_ENGINE_API_FUNCTION
};

} // namespace

TEST(AIEngineAPIKitTest, TheInlineReceiverAgreesWithTheEngines)
{
    ASSERT_EQ(std::size(aEntries), size_t(AIEngineAPI::kSlotCount));
    for (const Entry &e : aEntries)
    {
        EXPECT_EQ(AIEngineAPI::FindSlot(e.iIdentifier), e.iSlot) << e.pName;
        EXPECT_EQ(Corvane::EngineCore::AINativeAPI::GetSlotOfIdentifier(e.iIdentifier), e.iSlot) << e.pName;
    }
    for (uint32_t iUnknown : { 0u, 0xFFFFFFFFu, 0x0C0B94C4u })
        EXPECT_EQ(AIEngineAPI::FindSlot(iUnknown), AIEngineAPI::kNoSlotFound);
    static_assert(AIEngineAPI::FindSlot(0x0C0B94C3) == 0, "usable at compile time");
}

TEST(AIEngineAPIKitTest, EachNamedCallReadsItsOwnSlot)
{
    std::set<std::string> aWithout;
    for (const Entry &e : aEntries)
    {
        if (e.pCall == nullptr) { aWithout.insert(e.pName); continue; }
        PluginAPI o;
        o.RegisterCallback(e.iIdentifier, Probe);
        AIVariable aResults[VLMX::kMaxResultCount];
        EXPECT_EQ((o.*e.pCall)(3, nullptr, aResults), 7) << e.pName;
        EXPECT_EQ(aResults[0].GetNumberValue(), 3.0f) << e.pName;
        // Every other slot stayed empty: a shifted slot map would fill a neighbour
        uint32_t n = 0;
        for (VLMX::NativeCallback p : o.aSlots) n += p != nullptr;
        EXPECT_EQ(n, 1u) << e.pName;
    }
    EXPECT_EQ(aWithout, (std::set<std::string>{ "dynamics.getAngularSpeedLimit", "dynamics.getLinearSpeedLimit", "hud.getListItemIconAt" }));

    PluginAPI oEmpty;
    AIVariable aResults[2];
    aResults[0].SetBooleanValue(true);
    EXPECT_EQ(oEmpty.xml_copy(0, nullptr, aResults), 0) << "an empty slot gives no results";
    EXPECT_TRUE(aResults[0].GetBooleanValue()) << "and writes nothing";
}
