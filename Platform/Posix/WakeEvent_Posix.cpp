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
    if (bSignalled.exchange(true) || iDescriptor == -1) return;
    const uint64_t iOne = 1;
    ssize_t n;
    do n = ::write(iDescriptor, &iOne, sizeof(iOne));
    while (n < 0 && errno == EINTR);
}

bool WakeEvent_Posix::Drain( )
{
    // Cleared before the read: a signal that comes after it writes again and is not lost
    const bool bWas = bSignalled.exchange(false);
    if (iDescriptor != -1)
    {
        uint64_t iCount = 0;
        ssize_t n;
        do n = ::read(iDescriptor, &iCount, sizeof(iCount));
        while (n < 0 && errno == EINTR);
    }
    return bWas;
}

}} // namespace Corvane::EngineCore
