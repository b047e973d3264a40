/*
 * Measures the scheme at the start of an address in one helper and builds the extraction and the
 * comparisons on that length, where zero means no scheme.
 */
#include "EngineCore/LowLevel/Core/URLScheme.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

namespace {

bool IsLetter( char c )     { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

uint32_t SchemeLength( const String &s )
{
    const char *p = s.GetSafeBuffer();
    const uint32_t n = s.GetLength();
    if (n == 0 || !IsLetter(p[0])) return 0;
    uint32_t i = 1;
    while (i < n && (IsLetter(p[i]) || (p[i] >= '0' && p[i] <= '9') || p[i] == '+' || p[i] == '-' || p[i] == '.')) ++i;
    // The length test comes first so the three separator reads stay inside the text. "C:/dir"
    // stops at 1 but lacks the second slash, so a drive path yields 0.
    return i + 3 <= n && p[i] == ':' && p[i + 1] == '/' && p[i + 2] == '/' ? i : 0;
}

} // namespace

String URLScheme::Of( const String &sAddress )
{
    return sAddress.Left(SchemeLength(sAddress));
}

bool URLScheme::Is( const String &sAddress, const char *pScheme )
{
    const uint32_t n = SchemeLength(sAddress);
    if (n == 0 || pScheme == nullptr) return false;
    const char *p = sAddress.GetBuffer();
    uint32_t i = 0;
    for (; i < n && pScheme[i] != 0; ++i)
    {
        const char c = p[i] >= 'A' && p[i] <= 'Z' ? char(p[i] - 'A' + 'a') : p[i];
        if (c != pScheme[i]) return false;
    }
    // Both names must end together: "https" against "http" leaves the loop at 4 with n at 5 and is
    // rejected.
    return i == n && pScheme[i] == 0;
}

bool URLScheme::IsWeb( const String &sAddress )
{
    return Is(sAddress, "http") || Is(sAddress, "https");
}

bool URLScheme::IsNetwork( const String &sAddress )
{
    return SchemeLength(sAddress) != 0 && !Is(sAddress, "file");
}

}} // namespace Corvane::EngineCore
