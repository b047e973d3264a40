/*
 * Inline static functions with no data behind them, so nothing links one call to another: starting
 * a timer, registering a counter and reading a result work in any order and from any thread
 * without a lock. Parameters are unnamed because nothing reads them. Results are constants, so
 * what a caller gets back does not depend on what it recorded before.
 */
#pragma once
// The engine's profiling interface. Present so that instrumented code builds; every operation is
// empty and answers a neutral value.

#include <cstdint>

namespace Corvane { namespace EngineCore {

// There are no fields and no non-static members, so callers use the class name directly and need
// no instance. A body that starts to record something would need storage of its own, and its own
// protection if several threads call it.
class Profiler
{
public:
    // Session
    static void         Init                        ( )                             { }
    // Holds nothing to release, so it may be called without Init, or twice.
    static void         Shutdown                    ( )                             { }
    static void         BeginProfiling              ( )                             { }
    static void         EndProfiling                ( )                             { }
    static void         DumpResults                 ( )                             { }
    // Constant zero: a caller that divides by this time has to test it first.
    static float        GetProfilingTime            ( )                             { return 0.0f; }

    // Timers and counters by identifier
    static bool         RegisterTimer               ( uint32_t, const char * )      { return true; }
    // Answers true so that code testing the registration takes its success path, even though
    // GetCounterCount stays 0 afterwards.
    static bool         RegisterCounter             ( uint32_t, const char * )      { return true; }
    // The body is empty, but the argument is still evaluated at the call, so an expression with
    // side effects keeps them.
    static void         StartTimer                  ( uint32_t )                    { }
    static void         StopTimer                   ( uint32_t )                    { }
    static void         ResetTimer                  ( uint32_t, bool )              { }
    static void         ResetAllTimers              ( bool )                        { }
    // The amount is dropped: after IncrementCounter(3, 5), GetCounterValue(3) still returns 0.
    static void         IncrementCounter            ( uint32_t, uint32_t )          { }
    static void         ResetCounter                ( uint32_t, bool )              { }
    static void         ResetAllCounters            ( bool )                        { }
    // With a count of 0, a loop from 0 up to the count never runs its body.
    static uint32_t     GetTimerCount               ( )                             { return 0; }
    static uint32_t     GetCounterCount             ( )                             { return 0; }
    static uint32_t     GetCounterValue             ( uint32_t )                    { return 0; }
    static uint32_t     GetCounterMaxValue          ( uint32_t )                    { return 0; }
    static float        GetTimerValue               ( uint32_t )                    { return 0.0f; }
    static float        GetTimerPercentage          ( uint32_t )                    { return 0.0f; }
    static float        GetTimerMaxValue            ( uint32_t )                    { return 0.0f; }
    static float        GetTimerMaxPercentage       ( uint32_t )                    { return 0.0f; }
    // Null for each identifier, registered or not, so test the result before printing or comparing
    // it as text.
    static const char  *GetTimerName                ( uint32_t )                    { return nullptr; }
    static const char  *GetCounterName              ( uint32_t )                    { return nullptr; }

    // Timers and counters by name
    static void         StartNamedTimer             ( const char * )                { }
    static void         StopNamedTimer              ( const char * )                { }
    static void         ResetNamedTimer             ( const char *, bool )          { }
    static void         ResetAllNamedTimers         ( bool )                        { }
    static void         IncrementNamedCounter       ( const char *, uint32_t )      { }
    static void         ResetNamedCounter           ( const char *, bool )          { }
    static void         ResetAllNamedCounters       ( bool )                        { }
    static void         UnregisterAllNamedTimers    ( )                             { }
    static void         UnregisterAllNamedCounters  ( )                             { }
    // Zero here and in GetNamedTimerCount, so loops over the indexed getters below end at once.
    static uint32_t     GetNamedCounterCount        ( )                             { return 0; }
    static uint32_t     GetNamedCounterValueAt      ( uint32_t )                    { return 0; }
    static uint32_t     GetNamedCounterMaxValueAt   ( uint32_t )                    { return 0; }
    static uint32_t     GetNamedTimerCount          ( )                             { return 0; }
    static float        GetNamedTimerValueAt        ( uint32_t )                    { return 0.0f; }
    static float        GetNamedTimerPercentageAt   ( uint32_t )                    { return 0.0f; }
    static float        GetNamedTimerMaxValueAt     ( uint32_t )                    { return 0.0f; }
    static float        GetNamedTimerMaxPercentageAt( uint32_t )                    { return 0.0f; }
    // Null whatever the index, unlike the numeric getters, whose zero can be used directly.
    static const char  *GetNamedCounterNameAt       ( uint32_t )                    { return nullptr; }
    static const char  *GetNamedTimerNameAt         ( uint32_t )                    { return nullptr; }
};

}} // namespace Corvane::EngineCore
