/*
 * Formats log lines and delivers them through shared static state. The plain calls go straight to
 * Report, while the printf-style ones pass through ReportV, which builds the text first; each
 * level supplies its own callback and marker. Category names live in a separate table that
 * reporting does not consult, so unnamed or out-of-range numbers are still reported.
 */
#include "EngineCore/LowLevel/Core/Log.h"

namespace Corvane { namespace EngineCore {

bool            Log::bEnabled           = true;
FILE           *Log::pOutputFile        = nullptr;
Log::Callback   Log::pMessageCallback   = nullptr;
Log::Callback   Log::pWarningCallback   = nullptr;
Log::Callback   Log::pErrorCallback     = nullptr;
const char     *Log::aCategoryNames[Log::kCategoryCount] = { };
Log::ClockFunction Log::pClock          = nullptr;

static const char kMessageMarker[] = "...";
static const char kWarningMarker[] = "!!!";
static const char kErrorMarker[]   = "XXX";

static bool IsValidCategory( int iCategory )
{
    // The signed test comes first, so a negative number never becomes an array index.
    return iCategory >= 0 && iCategory < static_cast<int>(Log::kCategoryCount);
}

void Log::Init( )
{
    // Only the names are reset; callbacks, stream, clock and the enabled switch keep their
    // settings.
    Shutdown();
    aCategoryNames[0] = "None";
}

void Log::Shutdown( )
{
    for (uint32_t i = 0; i < kCategoryCount; ++i) aCategoryNames[i] = nullptr;
}

void Log::SetClock( ClockFunction p )
{
    pClock = p;
}

void Log::RegisterCategory( int iCategory, const char *pName )
{
    if (!IsValidCategory(iCategory)) return;
    // A taken slot keeps its name until UnregisterCategory clears it, so after Init category 0
    // stays "None" even if registered again.
    if (aCategoryNames[iCategory] == nullptr) aCategoryNames[iCategory] = pName;
}

void Log::UnregisterCategory( int iCategory )
{
    if (IsValidCategory(iCategory)) aCategoryNames[iCategory] = nullptr;
}

bool Log::IsCategoryRegistered( int iCategory )
{
    return IsValidCategory(iCategory) && aCategoryNames[iCategory] != nullptr;
}

const char *Log::GetCategoryName( int iCategory )
{
    return IsValidCategory(iCategory) ? aCategoryNames[iCategory] : nullptr;
}

// The callback sees the line first; the stream gets "[MM/DD hh:mm:ss] <marker> <text>" (local time,
// no year, no category) and is flushed at once so that the log survives a crash.
void Log::Report( int iCategory, const char *pText, Callback pCallback, const char *pMarker )
{
    if (!bEnabled || pText == nullptr || pText[0] == '\0') return;
    if (pCallback != nullptr) pCallback(iCategory, pText);

    // Read after the callback has run, so a stream that the callback sets or clears already
    // applies to this line.
    FILE *pFile = pOutputFile;
    if (pFile == nullptr) return;
    time_t iNow = pClock ? pClock() : time(nullptr);
    struct tm oLocal = { };
    // The caller-supplied struct keeps threads from sharing the static result that localtime would
    // use.
    localtime_r(&iNow, &oLocal);
    // tm_mon counts from 0, so January prints as 01.
    fprintf(pFile, "[%.2d/%.2d %.2d:%.2d:%.2d] %s %s\n", oLocal.tm_mon + 1, oLocal.tm_mday,
            oLocal.tm_hour, oLocal.tm_min, oLocal.tm_sec, pMarker, pText);
    fflush(pFile);
}

// Each thread formats into its own buffer; longer texts are cut at kFormatBufferSize - 1 characters.
// A report made from inside a callback formats on the stack: the thread's buffer still holds the
// text of the report in progress.
void Log::ReportV( int iCategory, const char *pFormat, va_list args, Callback pCallback, const char *pMarker )
{
    // Checked here as well as in Report to skip the formatting when nothing would be written;
    // Report's own check still catches a format that expands to an empty text.
    if (!bEnabled || pFormat == nullptr || pFormat[0] == '\0') return;
    thread_local char aBuffer[kFormatBufferSize];
    thread_local bool bBusy = false;
    if (bBusy)
    {
        // Each nested report takes another kFormatBufferSize bytes of stack, which matters on
        // threads with small stacks.
        char aNested[kFormatBufferSize];
        if (vsnprintf(aNested, sizeof(aNested), pFormat, args) >= 0) Report(iCategory, aNested, pCallback, pMarker);
        return;
    }
    if (vsnprintf(aBuffer, sizeof(aBuffer), pFormat, args) < 0) return;
    // Raised only around Report, the one place where a callback can re-enter on this thread; other
    // threads have their own flag and never take the nested path because of it.
    bBusy = true;
    Report(iCategory, aBuffer, pCallback, pMarker);
    bBusy = false;
}

void Log::Message( int iCategory, const char *pText ) { Report(iCategory, pText, pMessageCallback, kMessageMarker); }
void Log::Warning( int iCategory, const char *pText ) { Report(iCategory, pText, pWarningCallback, kWarningMarker); }
void Log::Error  ( int iCategory, const char *pText ) { Report(iCategory, pText, pErrorCallback,   kErrorMarker);   }

void Log::MessageF( int iCategory, const char *pFormat, ... )
{
    va_list args;
    va_start(args, pFormat);
    ReportV(iCategory, pFormat, args, pMessageCallback, kMessageMarker);
    va_end(args);
}

void Log::WarningF( int iCategory, const char *pFormat, ... )
{
    va_list args;
    va_start(args, pFormat);
    ReportV(iCategory, pFormat, args, pWarningCallback, kWarningMarker);
    va_end(args);
}

void Log::ErrorF( int iCategory, const char *pFormat, ... )
{
    va_list args;
    va_start(args, pFormat);
    ReportV(iCategory, pFormat, args, pErrorCallback, kErrorMarker);
    va_end(args);
}

void Log::PrintInt( int iCategory, int iValue )
{
    // Goes out at message level, so it reaches the message callback and carries that marker.
    MessageF(iCategory, "%d\n", iValue);
}

void Log::PrintFloat( int iCategory, float fValue )
{
    MessageF(iCategory, "%f\n", static_cast<double>(fValue));
}

}} // namespace Corvane::EngineCore
