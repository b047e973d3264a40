#pragma once
// The engine API object: one slot per engine function offered to native code, filled through
// RegisterCallback under the function's fixed 32-bit identifier. A plug-in brings its own object,
// compiled against its version of the slot layout, and the engine fills what both sides know.
//
// Slot layout: packages in alphabetical order, each package's functions in the order of
// AIEngineAPIFunctions.inc; an empty slot is a function the engine does not offer.

#include "EngineCore/Vlmx/Export.h"
#include "EngineCore/Vlmx/NativeCallback.h"

#include <cstdint>

namespace VLMX {

class VLMX_EXPORT AIEngineAPI
{
public:
    // Slot numbers, e.g. kSlot_xml_copy
    enum Slot : uint32_t
    {
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) kSlot_##package##_##function,
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION
        kSlotCount
    };

    // Fixed identifiers, e.g. kID_xml_copy
    enum Identifier : uint32_t
    {
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) kID_##package##_##function = identifier,
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION
    };

    // Lifetime: a new object starts with every slot empty; copies copy every slot
                        AIEngineAPI         ( )                         : aSlots{} { }
                        AIEngineAPI         ( const AIEngineAPI &o );
    AIEngineAPI        &operator=           ( const AIEngineAPI &o );
    virtual            ~AIEngineAPI         ( )                         { }

    // Stores the function in the slot of a known identifier; unknown identifiers are ignored
    virtual void        RegisterCallback    ( uint32_t iIdentifier, NativeCallback pFunction ) = 0;

    NativeCallback      aSlots[kSlotCount];
};

// The engine API object in use, for native code linked into the program; null until the first
// game fills and publishes the kernel's object.
extern VLMX_EXPORT AIEngineAPI *__pVLMXEAPIMI;

} // namespace VLMX
