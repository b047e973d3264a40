#pragma once
// Seconds elapsed since the last Reset, read from the monotonic clock. A frame delta is Update
// followed by Reset.

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class Timer
{
public:
    typedef int64_t (*ClockFunction)    ( );                // ticks of iProcessorFrequency per second

    // Lifetime
                Timer           ( );

    // Measuring
    void        Reset           ( );                        // elapsed 0, reference = now
    void        Update          ( );                        // elapsed = now - reference, never negative
    void        Backdate        ( double fSeconds );        // the reference moves fSeconds into the past (tests, tools)
    float       UpdateAndGetDt  ( )                         { Update(); return fElapsed; }
    float       GetElapsed      ( ) const                   { return fElapsed; }
    void        SetElapsed      ( float f )                 { fElapsed = f; }   // drives the timer without the clock (tests)

    // Every timer of the process reads one fixed instant while the clock is pinned (tests that must
    // draw the same frame on every run): timers reset meanwhile stand at 0
    static void     PinClock    ( bool bPin );
    static bool     IsClockPinned( )                        { return iPinnedClock.load(std::memory_order_relaxed) != 0; }
    // Every timer of the process reads this function instead of the monotonic clock (tests that
    // drive time-outs); null restores the clock. A pinned clock still wins.
    static void     SetClock    ( ClockFunction p )         { pClock.store(p, std::memory_order_relaxed); }

    static int64_t  iProcessorFrequency;                    // clock ticks per second
    static bool     bProcessorCalibrated;
    static bool     bProcessorHRTimerAvailable;

private:
    static void     Calibrate   ( );
    static int64_t  ReadClock   ( );                        // ticks of the monotonic clock, or the pinned instant
    static std::atomic<int64_t> iPinnedClock;               // 0: not pinned
    static std::atomic<ClockFunction> pClock;               // null: the monotonic clock

    float       fElapsed        = 0.0f;
    int64_t     iReference      = 0;
};

}} // namespace Corvane::EngineCore
