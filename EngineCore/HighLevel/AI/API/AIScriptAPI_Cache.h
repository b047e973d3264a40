#pragma once
// Package "cache": files of the host's download cache, reached only through the Kernel's cache
// operations (which refuse names that could leave the cache): downloads, their progress and
// control, uploads, properties and contents, removal.
//
// The Kernel's cache operations hold the work of most functions; the two below hold the rest, for
// the Lua and native bindings alike.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class Buffer;

class AIScriptAPI_Cache : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Cache)

    static bool         GetFileProperty         ( const String &sName, uint32_t iProperty, float &fValue ); // false: no value
    static String       GetFileContentAsString  ( const String &sName );    // "" when no file opens

    // Native only, raw memory. The file's whole content (as GetFileContentAsString finds it) into
    // pBuffer: false for no file, an empty one, or one larger than iCapacity (when given); nothing
    // is written then.
    static bool         CopyFileContent         ( const String &sName, void *pBuffer, const uint32_t *pCapacity );
    // A cache file holding the iSize bytes at pBuffer: true when the cache then has it (status above 0)
    static bool         CreateFile              ( const String &sName, const void *pBuffer, uint32_t iSize );

private:
    // The cached or packed file of that name, else a confined local file of that name
    static bool         ReadFileContent         ( const String &sName, Buffer &oBytes );
};

}} // namespace Corvane::EngineCore
