#pragma once
// Run-time libraries that the engine may use when present (the Direct3D run-time and its utility
// and compiler libraries): an in-process registry of library names, each with its exported
// functions. The loaders look names up here only: no name ever reaches the dynamic loader or a
// file-system search, so no file from the current folder or a pack can be loaded as one of these
// libraries. Nothing is registered on this platform; tests register stand-ins. Main thread only.
//
//   RuntimeLibraries::Register("d3d9.dll", { { "Direct3DCreate9", reinterpret_cast<void *>(&Create) } });
//   void *h = RuntimeLibraries::Load("d3d9.dll");            // null: not registered
//   void *f = RuntimeLibraries::GetProcAddress(h, "Direct3DCreate9");
//   RuntimeLibraries::Free(h);

#include <cstdint>
#include <initializer_list>

namespace Corvane { namespace EngineCore {

class RuntimeLibraries
{
public:
    struct Export { const char *pName; void *pFunction; };

    // Registry (a name registered again replaces its exports; loads made before stay counted)
    static void         Register        ( const char *pLibrary, std::initializer_list<Export> aExports );
    static void         Unregister      ( const char *pLibrary );
    static void         UnregisterAll   ( );

    // Loading: a handle per registered name, null otherwise; each Load is matched by one Free
    static void        *Load            ( const char *pLibrary );
    static void        *GetProcAddress  ( void *hLibrary, const char *pFunction );    // null when not exported
    static void         Free            ( void *hLibrary );

    // Loads not yet freed, and loads ever attempted, of one name (tests)
    static uint32_t     GetLoadedCount  ( const char *pLibrary );
    static uint32_t     GetAttemptCount ( const char *pLibrary );
};

}} // namespace Corvane::EngineCore
