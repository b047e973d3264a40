#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

void SleepOneMillisecond( ) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// The movie lock taken with a try-lock, released at the end of the scope whatever happens.
struct TryLockGuard
{
    explicit TryLockGuard( MOVMovie *p ) : pMovie(p), bLocked(p->TryLock()) { }
    ~TryLockGuard( ) { if (bLocked) pMovie->Unlock(); }
    TryLockGuard( const TryLockGuard & ) = delete;
    TryLockGuard &operator=( const TryLockGuard & ) = delete;
    MOVMovie   *pMovie;
    bool        bLocked;
};

} // namespace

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
    while (IsRunning()) SleepOneMillisecond();
}

void MOVPlayerThread::RegisterMovie( MOVMovie *p )
{
    oListLock.Lock();
    if (p != nullptr && !aMovies.Contains(p)) aMovies.Add(p);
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

void MOVPlayerThread::StartIfIdle( )
{
    oListLock.Lock();
    // A thread whose last pass found the list empty is still running for a moment on its way out: a
    // movie registered meanwhile would be left unserved, so a new one is started once it has left.
    // The stop flag is cleared here rather than by the thread, so that a stop asked for before the
    // new thread runs is not lost.
    if (bEnding)
    {
        while (IsRunning()) SleepOneMillisecond();
        bEnding = false;
    }
    if (!IsRunning())
    {
        bStop.store(false, std::memory_order_release);
        Start();
    }
    oListLock.Unlock();
}

uint32_t MOVPlayerThread::Run( )
{
    // The timer calibrates the clock once per process.
    Timer oTimer;
    oTimer.Reset();
    while (!bStop.load(std::memory_order_acquire))
    {
        const float fElapsed = oTimer.UpdateAndGetDt();
        oTimer.Reset();
        if (!RunOneFrame(fElapsed)) break;
        SleepOneMillisecond();
    }
    return 0;
}

bool MOVPlayerThread::RunOneFrame( float fElapsed )
{
    oListLock.Lock();
    bool bGoOn = !aMovies.IsEmpty();
    try
    {
        for (uint32_t i = 0; bGoOn && i < aMovies.GetCount(); ++i)
        {
            MOVMovie *p = aMovies[i];
            if (!(p->GetFrameRate() > 0.0f)) continue;
            TryLockGuard oLock(p);
            const uint32_t f = p->GetStateFlags();
            if (!oLock.bLocked || (f & (MOVMovie::kStatePaused | MOVMovie::kStateWantStop | MOVMovie::kStateWaiting)))
            {
                // Only a movie waiting for data is served, and its clock does not move: it goes on
                // once enough is buffered and the clock has reached the frame it waits for.
                if (oLock.bLocked && (f & MOVMovie::kStateWaiting))
                {
                    p->BufferFrame();
                    p->BufferAndDecodeAudio();
                    if (double(p->GetClock()) <= p->GetFrameTime() && p->GetBufferringProgress() > 0.5f) p->ResumeAfterWaiting();
                }
                continue;
            }
            p->AdvanceClock(fElapsed);
            p->BufferAndDecodeAudio();
            p->BufferFrame();
            p->DecodeFrame();
        }
    }
    catch (...)
    {
        bGoOn = false;
    }
    if (!bGoOn) bEnding = true;
    oListLock.Unlock();
    return bGoOn;
}

}} // namespace Corvane::EngineCore
