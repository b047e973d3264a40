/*
 * Resets and fills the error report of a parse: the first error recorded stays until ClearError is
 * called, so a parse has to clear before it starts.
 */
#include "EngineCore/HighLevel/Xml/ParseInfo.h"

#include <cstdarg>
#include <cstdio>

namespace Corvane { namespace EngineCore {

void ParseInfo::ClearError( )
{
    bError = false;
    pErrorPos = nullptr;
    iErrorIndex = 0;
    iErrorCode = kErrorNone;
    sErrorText = "no error occurs";
}

void ParseInfo::SetError( int iCode, const char *pAt, const char *pFormat, ... )
{
    // Only the first error of a parse is kept.
    if (bError) return;
    // A longer message is cut to 2047 characters plus the terminator.
    char aText[2048];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(aText, sizeof(aText), pFormat, args);
    va_end(args);
    bError = true;
    pErrorPos = pAt;
    iErrorCode = iCode;
    sErrorText = aText;
}

}} // namespace Corvane::EngineCore
