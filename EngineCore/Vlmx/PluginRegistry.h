#pragma once
// The program-wide registry of plug-ins linked into the program (64 entries, empty at start): such
// a plug-in registers itself before the first game runs, and each game registers every entry.

#include "EngineCore/Vlmx/Export.h"
#include "EngineCore/Vlmx/Plugin.h"

#include <cstdint>

namespace VLMX {

constexpr uint32_t  kMaxStaticallyLinkedNativePlugins = 64;

VLMX_EXPORT bool        RegisterStaticallyLinkedNativePlugin    ( Plugin *pPlugin, const char *pName ); // false when full; the name is not copied
VLMX_EXPORT uint32_t    GetStaticallyLinkedNativePluginCount    ( );
VLMX_EXPORT Plugin     *GetStaticallyLinkedNativePluginAt       ( uint32_t i );     // null when out of range
VLMX_EXPORT const char *GetStaticallyLinkedNativePluginNameAt   ( uint32_t i );     // null when out of range

} // namespace VLMX

// The host's callback pointer, stored and never called by the engine.
extern "C" VLMX_EXPORT void SetRegisterDynamicallyLinkedPluginCallback( void *pCallback );
