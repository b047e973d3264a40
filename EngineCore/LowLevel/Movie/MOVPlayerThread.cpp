#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "EngineCore/LowLevel/Core/Timer.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

MOVPlayerThread::MOVPlayerThread( )
{
    SetName("MOVPlayerThread");
    SetProcessor(4);
    SetPriority(0.0f);
    aMovies.Reserve(32);
}

MOVPlayerThread::~MOVPlayerThread( )
{
    bStop.store(true, std::memory_order_release);
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void MOVPlayerThread::RegisterMovie( MOVMovie *p )
{
    oListLock.Lock();
    if (!aMovies.Contains(p)) aMovies.Add(p);
    oListLock.Unlock();
}

void MOVPlayerThread::UnregisterMovie( MOVMovie *p )
{
    oListLock.Lock();
    aMovies.Remove(p);
    oListLock.Unlock();
}

uint32_t MOVPlayerThread::GetMovieCount( )
{
    oListLock.Lock();
    const uint32_t n = aMovies.GetCount();
    oListLock.Unlock();
    return n;
}

uint32_t MOVPlayerThread::Run( )
{
    bStop.store(false, std::memory_order_release);
    Timer oTimer;
    oTimer.Reset();
    while (!bStop.load(std::memory_order_acquire))
    {
        const float fElapsed = oTimer.UpdateAndGetDt();
        oTimer.Reset();
        if (!RunOneFrame(fElapsed)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

bool MOVPlayerThread::RunOneFrame( float )
{
    // An empty list ends the thread; registering a movie starts it again. Serving the movies'
    // clocks, sound and frames comes with the movie resource.
    oListLock.Lock();
    const bool bAny = !aMovies.IsEmpty();
    oListLock.Unlock();
    return bAny;
}

}} // namespace Corvane::EngineCore
