#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"

namespace Corvane { namespace EngineCore {

namespace {

bool HasPrefix( const char *p, uint32_t n, const char *pPrefix )    // ASCII letters in any case
{
    for (uint32_t i = 0; pPrefix[i]; ++i)
        if (i >= n || (p[i] | 0x20) != pPrefix[i]) return false;
    return true;
}

// "name:" at the start, the name a letter followed by letters, digits, '+', '-' or '.'
bool HasScheme( const char *p, uint32_t n )
{
    uint32_t i = 0;
    if (n == 0 || !((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z')) return false;
    for (i = 1; i < n; ++i)
    {
        const char c = p[i];
        const bool bName = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!bName) break;
    }
    return i < n && p[i] == ':';
}

FileConfinement::Access AccessOf( ScriptAPIPaths::Direction e )
{
    return e == ScriptAPIPaths::kList ? FileConfinement::kList : e == ScriptAPIPaths::kRead ? FileConfinement::kRead : FileConfinement::kWrite;
}

enum Kind : uint8_t { kRefusedURI, kWebURI, kLocalURI };

// What a URI is before any local check: refused, a web URI that passes, or a local name
Kind Screen( const String &sURI )
{
    const char *p = sURI.GetSafeBuffer();
    const uint32_t n = sURI.GetLength();
    if (n == 0) return kRefusedURI;
    for (uint32_t i = 0; i < n; ++i)                                // no URI holds a control byte or a space
        if (uint8_t(p[i]) <= 0x20 || uint8_t(p[i]) == 0x7F) return kRefusedURI;
    if (ScriptAPIPaths::IsWebURI(sURI))
    {
        const uint32_t iScheme = (p[4] | 0x20) == 's' ? 8u : 7u;
        if (n <= iScheme || n > ScriptAPIPaths::kMaxURLLength) return kRefusedURI;
        for (uint32_t i = 0; i < n; ++i) if (uint8_t(p[i]) >= 0x80) return kRefusedURI;     // printable ASCII only
        return kWebURI;
    }
    return !FileConfinement::IsFileAddress(sURI) && HasScheme(p, n) ? kRefusedURI : kLocalURI;
}

} // namespace

bool ScriptAPIPaths::CheckLocalPath( const String &sPath, Direction e, String &sOut )
{
    // A local path is no address: one that looks like one is read as a plain name
    return !FileConfinement::IsFileAddress(sPath) && FileConfinement::Resolve(sPath, AccessOf(e), sOut);
}

bool ScriptAPIPaths::IsWebURI( const String &sURI )
{
    const char *p = sURI.GetSafeBuffer();
    const uint32_t n = sURI.GetLength();
    return HasPrefix(p, n, "http://") || HasPrefix(p, n, "https://");
}

bool ScriptAPIPaths::CheckURI( const String &sURI, Direction e )
{
    const Kind k = Screen(sURI);
    if (k != kLocalURI) return k == kWebURI;
    // A "file://" address has its escapes decoded, a plain path is taken as it is: as the cache
    // reads them
    String sOut;
    return FileConfinement::Resolve(sURI, AccessOf(e), sOut);
}

bool ScriptAPIPaths::IsScreenedOut( const String &sURI )
{
    return Screen(sURI) == kRefusedURI;
}

bool ScriptAPIPaths::CheckHostedURI( const String &sURI, String &sOut )
{
    const Kind k = Screen(sURI);
    if (k != kLocalURI) { sOut = k == kWebURI ? sURI : String(); return k == kWebURI; }
    String sResolved;
    if (FileConfinement::CheckFile(sURI, sResolved) != FileConfinement::kDone) return false;
    sOut = String("file://") + sResolved;
    return true;
}

bool ScriptAPIPaths::CheckOpenURL( const String &sURL )
{
    const char *p = sURL.GetSafeBuffer();
    const uint32_t n = sURL.GetLength();
    if (n == 0) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (uint8_t(p[i]) <= 0x20 || uint8_t(p[i]) == 0x7F) return false;
    return true;
}

}} // namespace Corvane::EngineCore
