/*
 * Sorts the engine's function list by identifier at compile time, then searches that table at run
 * time to find the slot a callback belongs in. An identifier that is not in the table leaves the
 * slots untouched. The lookup relies on the sort order and on identifiers being unique, and the
 * build stops if two are equal.
 */
#include "EngineCore/Vlmx/AINativeAPI.h"

#include <algorithm>
#include <array>

namespace Corvane { namespace EngineCore {

namespace {

struct SlotOfIdentifier
{
    uint32_t    iIdentifier;
    uint32_t    iSlot;
};

// (identifier, slot) pairs of the function list, sorted by identifier when compiled.
constexpr std::array<SlotOfIdentifier, VLMX::AIEngineAPI::kSlotCount> BuildSlotTable( )
{
    std::array<SlotOfIdentifier, VLMX::AIEngineAPI::kSlotCount> a = {{
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) { identifier, VLMX::AIEngineAPI::kSlot_##package##_##function },
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION
    }};
    std::sort(a.begin(), a.end(), []( const SlotOfIdentifier &x, const SlotOfIdentifier &y ) { return x.iIdentifier < y.iIdentifier; });
    return a;
}

constexpr std::array<SlotOfIdentifier, VLMX::AIEngineAPI::kSlotCount> kSlotTable = BuildSlotTable();

// Sorting puts equal identifiers side by side, so comparing neighbours finds any duplicate.
constexpr bool IdentifiersAreUnique( )
{
    for (size_t i = 1; i < kSlotTable.size(); ++i)
        if (kSlotTable[i - 1].iIdentifier == kSlotTable[i].iIdentifier) return false;
    return true;
}
static_assert(IdentifiersAreUnique(), "each identifier names exactly one slot");

} // namespace

uint32_t AINativeAPI::GetSlotOfIdentifier( uint32_t iIdentifier )
{
    // lower_bound stops at the first entry not below the identifier, which may be a larger one or
    // the end, hence the equality test: with entries 10 and 20, searching 15 lands on 20 and gives
    // kNoSlot.
    const auto it = std::lower_bound(kSlotTable.begin(), kSlotTable.end(), iIdentifier,
                                     []( const SlotOfIdentifier &e, uint32_t i ) { return e.iIdentifier < i; });
    return (it != kSlotTable.end() && it->iIdentifier == iIdentifier) ? it->iSlot : kNoSlot;
}

void AINativeAPI::RegisterCallback( uint32_t iIdentifier, VLMX::NativeCallback pFunction )
{
    const uint32_t iSlot = GetSlotOfIdentifier(iIdentifier);
    if (iSlot != kNoSlot) aSlots[iSlot] = pFunction;
}

}} // namespace Corvane::EngineCore
