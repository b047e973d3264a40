#include "EngineCore/LowLevel/Core/Thread.h"

#include "Platform/Posix/Thread_Posix.h"

#include <cassert>
#include <cstring>

namespace Corvane { namespace EngineCore {

Thread::Thread( )
{
}

Thread::~Thread( )
{
    // The owner waits for the body to end first: the thread would otherwise run on a dead object.
    assert(!IsRunning());
}

bool Thread::Start( )
{
    if (IsRunning()) return true;
    return CreateThread();
}

void Thread::SetName( const char *pName )
{
    if (pName == nullptr) pName = "";
    const size_t n = strnlen(pName, kNameCapacity - 1);
    std::memcpy(aName, pName, n);
    aName[n] = 0;
}

void Thread::SetPriority( float fValue )
{
    // Written so that a NaN fails every comparison and lands on -1.
    if (fValue > 1.0f)       fPriority = 1.0f;
    else if (fValue > -1.0f) fPriority = fValue;
    else                     fPriority = -1.0f;
}

int Thread::GetPriorityLevel( float f )
{
    if (f <= -0.75f) return -2;
    if (f <= -0.25f) return -1;
    if (f >=  0.75f) return  2;
    if (f >=  0.25f) return  1;
    return 0;
}

uint64_t Thread::GetCallingThreadID( )
{
    return Thread_Posix::GetCurrentID();
}

bool Thread::CreateThread( )
{
    // The flag is raised before the thread exists so that its own final write (false) always
    // comes after this one.
    bRunning.store(true, std::memory_order_release);
    uint64_t iNewHandle = 0;
    if (!Thread_Posix::CreateDetached(&Thread::EntryPoint, this, iNewHandle))
    {
        bRunning.store(false, std::memory_order_release);
        return false;
    }
    iHandle = iNewHandle;
    return true;
}

void Thread::ExitThread( )
{
    bRunning.store(false, std::memory_order_release);
    Thread_Posix::ExitCurrent();
}

void *Thread::EntryPoint( void *p )
{
    Thread *pThis = static_cast<Thread *>(p);
    Thread_Posix::SetCurrentName(pThis->aName);
    // Best effort: a refused priority change leaves the thread at normal priority.
    Thread_Posix::SetCurrentPriority(GetPriorityLevel(pThis->fPriority));
    pThis->Run();
    // Last access to the object: the owner may destroy it as soon as it sees false.
    pThis->bRunning.store(false, std::memory_order_release);
    return nullptr;
}

}} // namespace Corvane::EngineCore
