#pragma once
// POSIX side of the engine's threads: creation of detached threads, naming, best-effort priority
// and identifiers of the calling thread.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Thread_Posix
{
public:
    typedef void      *(*EntryFunction)        ( void *pArgument );   // pthread start signature

    static constexpr uint32_t kMaxSystemNameLength = 15;            // longest name the kernel keeps

    // Creation and end
    static bool         CreateDetached          ( EntryFunction pEntry, void *pArgument, uint64_t &iHandle );
    [[noreturn]] static void ExitCurrent        ( );                // ends the calling thread

    // Calling thread
    static void         SetCurrentName          ( const char *pName );  // cut to 15 characters
    static bool         SetCurrentPriority      ( int iLevel );     // -2 lowest ... 2 highest; false when refused
    static uint64_t     GetCurrentID            ( );                // the kernel's thread identifier
};

}} // namespace Corvane::EngineCore
