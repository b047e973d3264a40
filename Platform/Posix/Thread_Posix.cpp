#include "Platform/Posix/Thread_Posix.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace Corvane { namespace EngineCore {

bool Thread_Posix::CreateDetached( EntryFunction pEntry, void *pArgument, uint64_t &iHandle )
{
    pthread_attr_t oAttr;
    if (pthread_attr_init(&oAttr) != 0) return false;
    pthread_attr_setdetachstate(&oAttr, PTHREAD_CREATE_DETACHED);
    pthread_t oThread;
    const int iResult = pthread_create(&oThread, &oAttr, pEntry, pArgument);
    pthread_attr_destroy(&oAttr);
    if (iResult != 0) return false;
    iHandle = uint64_t(oThread);
    return true;
}

void Thread_Posix::ExitCurrent( )
{
    pthread_exit(nullptr);
}

void Thread_Posix::SetCurrentName( const char *pName )
{
    char aShort[kMaxSystemNameLength + 1];
    std::strncpy(aShort, pName ? pName : "", kMaxSystemNameLength);
    aShort[kMaxSystemNameLength] = 0;
    pthread_setname_np(pthread_self(), aShort);
}

bool Thread_Posix::SetCurrentPriority( int iLevel )
{
    // Normal threads share one scheduling class on Linux: the per-thread nice value is the only
    // knob. Raising above normal needs privileges and is simply refused without them.
    static const int aNice[5] = { 10, 5, 0, -5, -10 };
    if (iLevel < -2) iLevel = -2;
    if (iLevel >  2) iLevel =  2;
    const pid_t iTid = pid_t(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, id_t(iTid), aNice[iLevel + 2]) == 0;
}

uint64_t Thread_Posix::GetCurrentID( )
{
    return uint64_t(syscall(SYS_gettid));
}

}} // namespace Corvane::EngineCore
