#pragma once
// Package "log": script lines written to the engine log (category 5) at its three levels, and the
// engine-wide log switch.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike. A writing call with several values builds its line in the package's one line buffer:
// BeginLine, one Append per value in order, then Write(GetLine()). The line never grows past
// kLineSize - 1 characters; fragments that do not fit are cut there.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Log : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Log)

    enum Level : uint8_t { kLevelMessage, kLevelWarning, kLevelError };
    static constexpr int      kCategory         = 5;        // "Scripting"
    static constexpr uint32_t kLineSize         = 2048;     // characters and the terminator
    static constexpr uint32_t kTextFragmentSize = 512;      // characters of one text value

    // Writing: nothing while the log is off, an empty or null text writes nothing
    static void         Write           ( Level eLevel, const char *pText );

    // The formatter (main thread only: one shared buffer)
    static void         BeginLine       ( );
    static void         AppendNil       ( );                                // "nil"
    static void         AppendBoolean   ( bool b );                         // "true" or "false"
    static void         AppendNumber    ( float f );                        // "%g"
    static void         AppendText      ( const char *p );                  // its first 512 characters
    static void         AppendHandle    ( bool bEntry, uint8_t iKind, void *pPointer ); // object ID, scene name or "%p"
    static const char  *GetLine         ( );

    // The engine-wide switch
    static void         Enable          ( bool b );
    static bool         IsEnabled       ( );
};

}} // namespace Corvane::EngineCore
