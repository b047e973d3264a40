#pragma once
// The engine's native callbacks handed to an engine API object: every slot of the identifier list
// whose package has built its callback (the packages' VELMO_NATIVE_CALLBACK records), in slot
// order, which is the registration order (packages alphabetical, list order within each).

#include "EngineCore/Vlmx/AIEngineAPI.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class NativeAPIRegistration
{
public:
    typedef VLMX::NativeCallback SlotTable[VLMX::AIEngineAPI::kSlotCount];

    // Registers every built callback under its identifier (system.getInstallationStatus twice);
    // returns the number of pairs passed to the receiver
    static uint32_t     Register            ( VLMX::AIEngineAPI &oAPI );

    // The callback of each slot, null where none is built
    static void         GetCallbacks        ( SlotTable &aOut );
    static uint32_t     GetIdentifierOfSlot ( uint32_t iSlot );      // 0 past the list
    static const char  *GetNameOfSlot       ( uint32_t iSlot );      // "package.function"; null past the list
    static uint32_t     FindSlotByName      ( const char *pName );   // kNoSlotFound when unknown
};

}} // namespace Corvane::EngineCore
