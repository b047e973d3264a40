/*
 * Keeps a repeating script message from flooding the log: its first occurrence is written at once,
 * later ones are counted and come out as one line with the count. The messages sit in one fixed
 * table, whose first nEntries places are in use. A pending count is written when the message
 * repeats after the interval, when another message takes its place, or at Flush.
 */
#include "EngineCore/HighLevel/AI/AIErrorLog.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <chrono>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogScripting = 5;

struct Entry
{
    String      sText;
    uint32_t    iRepeats    = 0;                                    // since the message was last written
    double      fWritten    = 0.0;                                  // when it was last written
};

Entry                       aEntries[AIErrorLog::kMaxMessages];
uint32_t                    nEntries    = 0;
AIErrorLog::ClockFunction   pClock      = nullptr;

double Now( )
{
    if (pClock) return pClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WriteRepeats( Entry &e, double fNow )
{
    Log::WarningF(kLogScripting, "%s (%u more times)", e.sText.GetSafeBuffer(), e.iRepeats);
    e.iRepeats = 0;
    e.fWritten = fNow;
}

} // namespace

void AIErrorLog::Report( const char *pMessage )
{
    if (pMessage == nullptr) return;
    const double fNow = Now();
    for (uint32_t i = 0; i < nEntries; ++i)
    {
        Entry &e = aEntries[i];
        if (std::strcmp(e.sText.GetSafeBuffer(), pMessage) != 0) continue;
        // Counted before the test, so the number written includes this occurrence: three repeats
        // inside the interval and a fourth past it give "(4 more times)".
        ++e.iRepeats;
        if (fNow - e.fWritten >= kRepeatInterval) WriteRepeats(e, fNow);
        return;
    }
    // A new message takes a free place, or the one of the message written longest ago
    uint32_t iAt = nEntries;
    if (nEntries < kMaxMessages) ++nEntries;
    else
    {
        iAt = 0;
        for (uint32_t i = 1; i < nEntries; ++i) if (aEntries[i].fWritten < aEntries[iAt].fWritten) iAt = i;
        // Written before the text is replaced, or the pending count would be lost.
        if (aEntries[iAt].iRepeats) WriteRepeats(aEntries[iAt], fNow);
    }
    Entry &e = aEntries[iAt];
    e.sText = pMessage;
    e.iRepeats = 0;
    e.fWritten = fNow;
    Log::Warning(kLogScripting, pMessage);
}

void AIErrorLog::Flush( )
{
    // The clock is read only when there are entries to write.
    const double fNow = nEntries ? Now() : 0.0;
    for (uint32_t i = 0; i < nEntries; ++i)
    {
        if (aEntries[i].iRepeats) WriteRepeats(aEntries[i], fNow);
        aEntries[i].sText.Empty();
    }
    nEntries = 0;
}

void AIErrorLog::SetClock( ClockFunction p )
{
    pClock = p;
}

}} // namespace Corvane::EngineCore
