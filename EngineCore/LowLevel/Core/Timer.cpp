#include "EngineCore/LowLevel/Core/Timer.h"

#include <chrono>

namespace Corvane { namespace EngineCore {

// std::chrono::steady_clock is CLOCK_MONOTONIC here: one frequency and one time base on every
// processor, so no pinning and no fallback clock.
int64_t Timer::iProcessorFrequency          = 0;
bool    Timer::bProcessorCalibrated         = false;
bool    Timer::bProcessorHRTimerAvailable   = false;
std::atomic<int64_t> Timer::iPinnedClock { 0 };
std::atomic<Timer::ClockFunction> Timer::pClock { nullptr };

Timer::Timer( )
{
    // Once per process, safe when the first timers are built on several threads at once.
    static const bool bCalibrated = (Calibrate(), true);
    (void)bCalibrated;
    Reset();
}

void Timer::Calibrate( )
{
    using Period = std::chrono::steady_clock::period;
    iProcessorFrequency         = int64_t(Period::den / Period::num);
    bProcessorHRTimerAvailable  = true;
    bProcessorCalibrated        = true;
}

int64_t Timer::ReadClock( )
{
    const int64_t iPinned = iPinnedClock.load(std::memory_order_relaxed);
    if (iPinned != 0) return iPinned;
    const ClockFunction p = pClock.load(std::memory_order_relaxed);
    return p ? p() : int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

void Timer::PinClock( bool bPin )
{
    // The instant of pinning (never 0, which means not pinned)
    const int64_t iNow = int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    iPinnedClock.store(bPin ? (iNow != 0 ? iNow : 1) : 0, std::memory_order_relaxed);
}

void Timer::Reset( )
{
    iReference  = ReadClock();
    fElapsed    = 0.0f;
}

void Timer::Backdate( double fSeconds )
{
    iReference -= int64_t(fSeconds * double(iProcessorFrequency));
}

void Timer::Update( )
{
    const int64_t iDelta = ReadClock() - iReference;
    const long double fSeconds = (long double)iDelta / (long double)iProcessorFrequency;
    fElapsed = fSeconds > 0 ? float(fSeconds) : 0.0f;
}

}} // namespace Corvane::EngineCore
