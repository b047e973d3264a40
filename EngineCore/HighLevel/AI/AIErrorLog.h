#pragma once
// Run-time errors of scripts (handlers, state functions, script calls), written as warnings of
// category 5 without flooding: a message is written the first time it comes; its repeats are
// counted and written as one line, with their number, at most every kRepeatInterval seconds while
// they go on, and once more when the log is flushed. Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIErrorLog
{
public:
    typedef double (*ClockFunction)     ( );                        // seconds, monotonic

    static constexpr double     kRepeatInterval = 5.0;              // seconds between two lines of one message
    static constexpr uint32_t   kMaxMessages    = 32;               // messages followed at once; the oldest goes

    static void         Report              ( const char *pMessage );
    static void         Flush               ( );                    // pending repeat counts written, messages forgotten
    static void         SetClock            ( ClockFunction p );    // null restores the steady clock
};

}} // namespace Corvane::EngineCore
