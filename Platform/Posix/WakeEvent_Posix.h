#pragma once
// POSIX side of a thread's wake-up: an event descriptor that a waiting thread puts beside its
// sockets in a poll, and that any thread signals. Signals between two drains coalesce into one
// system call; the waiting thread drains before it looks for the work it was woken for.

#include <atomic>

namespace Corvane { namespace EngineCore {

class WakeEvent_Posix
{
public:
                WakeEvent_Posix     ( );                        // -1 descriptor when the system refuses
               ~WakeEvent_Posix     ( );
                WakeEvent_Posix     ( const WakeEvent_Posix & ) = delete;
    WakeEvent_Posix &operator=      ( const WakeEvent_Posix & ) = delete;

    int         GetDescriptor       ( ) const                   { return iDescriptor; }    // readable while signalled
    void        Signal              ( );                        // any thread; never waits
    bool        Drain               ( );                        // the waiting thread; true when it was signalled
    bool        IsSignalled         ( ) const                   { return bSignalled.load(); }

private:
    int                 iDescriptor     = -1;
    std::atomic<bool>   bSignalled      { false };
};

}} // namespace Corvane::EngineCore
