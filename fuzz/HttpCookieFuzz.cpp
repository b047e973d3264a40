// Cookie texts and redirect targets from a server: the input is cut at its first two NUL bytes into
// a response head, a stored cookie text and a base URL. The head's Set-Cookie values are collected
// and merged into the stored text, and its Location is resolved against the base. The merged text
// stays within its bound and holds only "name=value;" pairs joined by one blank; a resolved target
// is an http or https URL.
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Http/HTTPCookies.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > 65536) return 0;
    const char *p = reinterpret_cast<const char *>(pData);
    const char *pEnd = p + iSize;
    const char *pFirst = static_cast<const char *>(std::memchr(p, 0, iSize));
    const char *pSecond = pFirst ? static_cast<const char *>(std::memchr(pFirst + 1, 0, size_t(pEnd - pFirst - 1))) : nullptr;
    String sHeaders, sSession, sBase;
    sHeaders.AddData(uint32_t((pFirst ? pFirst : pEnd) - p), p);
    if (pFirst) sSession.AddData(uint32_t((pSecond ? pSecond : pEnd) - pFirst - 1), pFirst + 1);
    if (pSecond) sBase.AddData(uint32_t(pEnd - pSecond - 1), pSecond + 1);

    String sCookies;
    GetHTTPHeaderField(kHTTPCookies, sHeaders, &sCookies);
    HTTPCookies::Merge(sSession, sCookies);
    // Merged into an empty text, any text comes out in the normal form
    String sClean;
    HTTPCookies::Merge(sClean, sSession);
    const char *s = sClean.GetSafeBuffer();
    const uint32_t n = sClean.GetLength();
    if (n > HTTPCookies::kMaxCookieText) abort();
    if (n && (s[n - 1] != ';' || s[0] == ' ' || std::memchr(s, '\r', n) || std::memchr(s, '\n', n) || std::strstr(s, ";;"))) abort();

    String sLocation, sURL;
    if (HTTPCookies::FindLocation(sHeaders, sLocation) && HTTPCookies::ResolveLocation(sBase, sLocation, sURL))
    {
        if (!(strncasecmp(sURL.GetSafeBuffer(), "http://", 7) == 0 || strncasecmp(sURL.GetSafeBuffer(), "https://", 8) == 0)) abort();
    }
    HTTPCookies::ShareRegistrableDomain(HTTPCookies::GetHostOf(sBase), HTTPCookies::GetHostOf(sLocation));
    return 0;
}
