/*
 * Registers the native callbacks held by the script API's packages with an engine API object. A
 * constant table made from the function list gives each slot its identifier and name. GetCallbacks
 * fills a second table with the same indexes from the kernel's script API, and Register walks both
 * in slot order.
 */
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/Kernel/Kernel.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

struct SlotRecord
{
    uint32_t    iIdentifier;
    const char *pName;
};

// Entry i describes slot i, so the list must keep the order of the slot numbers. Too many entries
// do not compile; too few leave identifier 0 and a null name at the end.
constexpr SlotRecord aSlotRecords[VLMX::AIEngineAPI::kSlotCount] =
{
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) { identifier, #package "." #function },
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION
};

} // namespace

void NativeAPIRegistration::GetCallbacks( SlotTable &aOut )
{
    // Register passes an uninitialised array, so slots that no package fills must be set to null
    // here, also when there is no script API.
    for (VLMX::NativeCallback &p : aOut) p = nullptr;
    const ScriptAPI *pAPI = Kernel::GetInstance()->GetAIScriptAPI();
    for (uint32_t i = 0; pAPI && i < pAPI->GetPackageCount(); ++i)
    {
        const ScriptAPIPackage *p = pAPI->GetPackageAt(i);
        for (uint32_t k = 0; p && k < p->GetNativeCallbackCount(); ++k)
        {
            const ScriptAPINativeCallback *c = p->GetNativeCallbackAt(k);
            // If two records carry the same slot, the one read later stays.
            if (c->iSlot < VLMX::AIEngineAPI::kSlotCount) aOut[c->iSlot] = c->pCallback;
        }
    }
}

uint32_t NativeAPIRegistration::Register( VLMX::AIEngineAPI &oAPI )
{
    SlotTable aCallbacks;
    GetCallbacks(aCallbacks);
    uint32_t n = 0;
    for (uint32_t s = 0; s < VLMX::AIEngineAPI::kSlotCount; ++s)
    {
        if (aCallbacks[s] == nullptr) continue;
        oAPI.RegisterCallback(aSlotRecords[s].iIdentifier, aCallbacks[s]);
        ++n;
        // Registered a second time, with the same function, as the system package always did
        if (s == VLMX::AIEngineAPI::kSlot_system_getInstallationStatus)
        {
            oAPI.RegisterCallback(aSlotRecords[s].iIdentifier, aCallbacks[s]);
            // The result counts calls, not slots: three filled slots, this one among them, return
            // 4.
            ++n;
        }
    }
    return n;
}

uint32_t NativeAPIRegistration::GetIdentifierOfSlot( uint32_t iSlot )
{
    return iSlot < VLMX::AIEngineAPI::kSlotCount ? aSlotRecords[iSlot].iIdentifier : 0;
}

const char *NativeAPIRegistration::GetNameOfSlot( uint32_t iSlot )
{
    return iSlot < VLMX::AIEngineAPI::kSlotCount ? aSlotRecords[iSlot].pName : nullptr;
}

uint32_t NativeAPIRegistration::FindSlotByName( const char *pName )
{
    if (pName == nullptr) return VLMX::AIEngineAPI::kNoSlotFound;
    for (uint32_t s = 0; s < VLMX::AIEngineAPI::kSlotCount; ++s)
        if (std::strcmp(aSlotRecords[s].pName, pName) == 0) return s;
    return VLMX::AIEngineAPI::kNoSlotFound;
}

}} // namespace Corvane::EngineCore
