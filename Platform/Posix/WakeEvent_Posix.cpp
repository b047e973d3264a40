#include "Platform/Posix/WakeEvent_Posix.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Corvane { namespace EngineCore {

WakeEvent_Posix::WakeEvent_Posix( )
{
    iDescriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

WakeEvent_Posix::~WakeEvent_Posix( )
{
    if (iDescriptor != -1) ::close(iDescriptor);
}

void WakeEvent_Posix::Signal( )
{
    // Only the first signal since the last drain writes: a burst of queued frames costs one call
    // (and, the flag read first, no locked exchange either). A flag still found set was set before
    // the drain's clear, so the drainer's look that follows sees this signaller's work.
    if (bSignalled.load() || bSignalled.exchange(true) || iDescriptor == -1) return;
    const uint64_t iOne = 1;
    ssize_t n;
    do n = ::write(iDescriptor, &iOne, sizeof(iOne));
    while (n < 0 && errno == EINTR);
}

bool WakeEvent_Posix::Drain( )
{
    // Read, then cleared. Cleared first, a signal between the two would have its write read away
    // while its flag stays set, and the next signal would not write: a lost wake. This way a
    // signal that finds the flag still set came before the clear, so its work is seen by the
    // caller's look that follows the drain.
    if (iDescriptor != -1)
    {
        uint64_t iCount = 0;
        ssize_t n;
        do n = ::read(iDescriptor, &iCount, sizeof(iCount));
        while (n < 0 && errno == EINTR);
    }
    return bSignalled.exchange(false);
}

}} // namespace Corvane::EngineCore
