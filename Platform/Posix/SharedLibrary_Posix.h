#pragma once
// POSIX side of native library loading: dlopen by absolute path, the program's own module,
// symbol look-up.

namespace Corvane { namespace EngineCore {

class SharedLibrary_Posix
{
public:
    static void        *Open            ( const char *pPath );      // "\\" taken as "/"; resolved to an absolute path; null on failure
    static void        *OpenSelf        ( );                        // the program's own module
    static void         Close           ( void *pHandle );
    static void        *GetSymbol       ( void *pHandle, const char *pName );
};

}} // namespace Corvane::EngineCore
