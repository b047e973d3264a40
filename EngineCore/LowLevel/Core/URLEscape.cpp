/*
 * Percent-escapes text by copying runs of harmless bytes whole and writing three characters for an
 * unsafe one, after a scan that spares unaffected text the rebuild.
 */
#include "EngineCore/LowLevel/Core/URLEscape.h"

namespace Corvane { namespace EngineCore {

bool URLEscape::HasUnsafe( const String &s )
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(s.GetSafeBuffer());
    for (uint32_t i = 0, n = s.GetLength(); i < n; ++i) if (IsUnsafe(p[i])) return true;
    return false;
}

void URLEscape::Append( String &sOut, const char *pText, uint32_t n )
{
    static const char kHex[] = "0123456789ABCDEF";
    const uint8_t *p = reinterpret_cast<const uint8_t *>(pText);
    uint32_t iRun = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t c = p[i];
        if (!IsUnsafe(c)) continue;
        // iRun is the first byte not yet written. For "a b" this writes "a", the escape adds
        // "%20", and the tail after the loop adds "b".
        if (i > iRun) sOut.AddData(i - iRun, pText + iRun);
        const char aEscape[3] = { '%', kHex[c >> 4], kHex[c & 15] };
        sOut.AddData(3, aEscape);
        iRun = i + 1;
    }
    if (n > iRun) sOut.AddData(n - iRun, pText + iRun);
}

String URLEscape::Escaped( const String &s )
{
    if (!HasUnsafe(s)) return s;
    String sOut;
    Append(sOut, s.GetSafeBuffer(), s.GetLength());
    return sOut;
}

}} // namespace Corvane::EngineCore
