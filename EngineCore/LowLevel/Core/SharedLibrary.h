#pragma once
// A native library loaded at run time (plug-ins) and the look-up of its exports. An empty path
// opens the program's own module, which is never unloaded. Libraries are loaded by absolute path;
// the process environment is never changed (plug-ins find neighbouring libraries through their
// own run-time search path).

#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class SharedLibrary
{
public:
    // Lifetime
                SharedLibrary   ( )                                 { }
               ~SharedLibrary   ( );
                SharedLibrary   ( const SharedLibrary & )           = delete;
    SharedLibrary &operator=    ( const SharedLibrary & )           = delete;

    // Loading
    bool        Open            ( const String &sPath );            // empty: the program itself
    void        Close           ( );
    bool        IsOpen          ( ) const                           { return pHandle != nullptr; }

    // Queries
    void       *GetSymbol       ( const String &sName ) const;      // null when closed or absent
    const String &GetFolder     ( ) const                           { return sFolder; }  // folder of the last path opened

private:
    String      sFolder;
    void       *pHandle         = nullptr;
    bool        bSelf           = false;                            // own module: kept open
};

}} // namespace Corvane::EngineCore
