#pragma once
// The engine API object: one slot per engine function offered to native code, filled through
// RegisterCallback under the function's fixed 32-bit identifier. A plug-in brings its own object,
// compiled against its version of the slot layout, and the engine fills what both sides know.
//
// Slot layout: packages in alphabetical order, each package's functions in the order of
// AIEngineAPIFunctions.inc; an empty slot is a function the engine does not offer.
//
// For plug-in code the object also offers one named call per engine function, through its slot
// (pAPI->animation_setCurrentClip(argc, args, results); an empty slot gives no results), the
// receiver's look-up (StoreCallback, for a plug-in's own RegisterCallback), and the package
// constant records (VLMX::animation.kPlaybackModeLoop ...), which the engine exports.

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

    // The receiver's work, inline for plug-ins: kNoSlotFound for an identifier this list does not hold
    static constexpr uint32_t kNoSlotFound = 0xFFFFFFFF;
    static constexpr uint32_t FindSlot      ( uint32_t iIdentifier );
    void                StoreCallback       ( uint32_t iIdentifier, NativeCallback pFunction )
    {
        const uint32_t iSlot = FindSlot(iIdentifier);
        if (iSlot != kNoSlotFound) aSlots[iSlot] = pFunction;
    }

    // Calls through a slot: the callback's result count, 0 (no results) for an empty slot
    int                 Call                ( uint32_t iSlot, int iArgumentCount, const AIVariable *pArguments, AIVariable *pResults ) const
    {
        const NativeCallback p = iSlot < kSlotCount ? aSlots[iSlot] : nullptr;
        return p ? p(iArgumentCount, pArguments, pResults) : 0;
    }

    // Named calls, e.g. xml_copy(argc, args, results); none for the identifiers without a function
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) \
    int package##_##function( int iArgumentCount, const AIVariable *pArguments, AIVariable *pResults ) const \
    { return Call(kSlot_##package##_##function, iArgumentCount, pArguments, pResults); }
#define VLMX_ENGINE_API_FUNCTION_WITHOUT_CALLBACK(package, function, identifier)
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION_WITHOUT_CALLBACK
#undef VLMX_ENGINE_API_FUNCTION

    // Package constant records: one number member per constant (types AnimationPackage ... XmlPackage)
#define VLMX_ENGINE_API_PACKAGE(package, Type) struct Type##Package {
#define VLMX_ENGINE_API_CONSTANT(name, value) AIVariable name;
#define VLMX_ENGINE_API_PACKAGE_END(package) };
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END

    NativeCallback      aSlots[kSlotCount];
};

constexpr uint32_t AIEngineAPI::FindSlot( uint32_t iIdentifier )
{
    switch (iIdentifier)
    {
#define VLMX_ENGINE_API_FUNCTION(package, function, identifier) case identifier: return kSlot_##package##_##function;
#include "EngineCore/Vlmx/AIEngineAPIFunctions.inc"
#undef VLMX_ENGINE_API_FUNCTION
        default: return kNoSlotFound;
    }
}

// The package constant records, filled before any code runs (VLMX::animation ... VLMX::xml)
#define VLMX_ENGINE_API_PACKAGE(package, Type) extern VLMX_EXPORT const AIEngineAPI::Type##Package package;
#define VLMX_ENGINE_API_CONSTANT(name, value)
#define VLMX_ENGINE_API_PACKAGE_END(package)
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END

// The engine API object in use, for native code linked into the program; null until the first
// game fills and publishes the kernel's object.
extern VLMX_EXPORT AIEngineAPI *__pVLMXEAPIMI;

} // namespace VLMX
