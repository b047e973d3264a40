#include "EngineCore/Network/Http/HTTPCookies.h"

#include "EngineCore/Messaging/MessageParser_HTTP.h"

#include <libpsl.h>

#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

typedef std::pair<std::string, std::string> Pair;

bool IsBlank( char c ) { return c == ' ' || c == '\t'; }

bool IsAttributeName( const std::string &s )
{
    static const char *const kNames[] = { "path", "domain", "expires", "max-age", "secure", "httponly", "samesite", "version", "comment" };
    for (const char *p : kNames) if (strcasecmp(s.c_str(), p) == 0) return true;
    return false;
}

// The name=value pairs of a cookie text, in order; blanks around names and values trimmed
std::vector<Pair> ReadPairs( const char *p, uint32_t n )
{
    std::vector<Pair> a;
    uint32_t i = 0;
    while (i < n)
    {
        uint32_t iEnd = i;
        while (iEnd < n && p[iEnd] != ';') ++iEnd;
        uint32_t b = i, e = iEnd;
        while (b < e && IsBlank(p[b])) ++b;
        while (e > b && IsBlank(p[e - 1])) --e;
        const char *pEqual = static_cast<const char *>(std::memchr(p + b, '=', e - b));
        if (pEqual)
        {
            uint32_t ne = uint32_t(pEqual - p), vb = ne + 1;
            while (ne > b && IsBlank(p[ne - 1])) --ne;
            while (vb < e && IsBlank(p[vb])) ++vb;
            std::string sName(p + b, ne - b);
            bool bControl = false;
            for (uint32_t k = b; k < e && !bControl; ++k) bControl = uint8_t(p[k]) < 0x20 || uint8_t(p[k]) == 0x7F;
            if (!sName.empty() && !bControl && !IsAttributeName(sName)) a.emplace_back(std::move(sName), std::string(p + vb, e - vb));
        }
        i = iEnd + 1;
    }
    return a;
}

psl_ctx_t *GetSuffixList( )
{
    static psl_ctx_t *pList = nullptr;
    static std::once_flag oOnce;
    // Debian's installed list when present, else the copy built into the library
    std::call_once(oOnce, [] { pList = psl_latest(nullptr); if (pList == nullptr) pList = const_cast<psl_ctx_t *>(psl_builtin()); });
    return pList;
}

} // namespace

void HTTPCookies::Merge( String &sSession, const String &sCookies )
{
    const std::vector<Pair> aNew = ReadPairs(sCookies.GetSafeBuffer(), sCookies.GetLength());
    if (aNew.empty()) return;
    std::vector<Pair> a = ReadPairs(sSession.GetSafeBuffer(), sSession.GetLength());
    for (const Pair &o : aNew)
    {
        for (size_t i = 0; i < a.size(); ++i) if (a[i].first == o.first) { a.erase(a.begin() + std::ptrdiff_t(i)); break; }
        a.push_back(o);
    }
    std::string s;
    for (const Pair &o : a)
    {
        const size_t iAdd = o.first.size() + o.second.size() + 3;
        if (s.size() + iAdd > kMaxCookieText) break;
        if (!s.empty()) s += ' ';
        s += o.first; s += '='; s += o.second; s += ';';
    }
    sSession = String();
    if (!s.empty()) sSession.AddData(uint32_t(s.size()), s.data());
}

String HTTPCookies::GetHostOf( const String &sText )
{
    const char *p = sText.GetSafeBuffer();
    const uint32_t n = sText.GetLength();
    uint32_t b = 0;
    const int iScheme = sText.FindFirst("://", 0, n, true, false);
    if (iScheme >= 0) b = uint32_t(iScheme) + 3;
    uint32_t e = b;
    while (e < n && p[e] != '/' && p[e] != '?' && p[e] != '#') ++e;
    // user information before "@" is not the host
    for (uint32_t k = e; k > b; --k) if (p[k - 1] == '@') { b = k; break; }
    uint32_t iHostEnd = e;
    if (b < e && p[b] == '[')
    {
        const void *pClose = std::memchr(p + b, ']', e - b);
        iHostEnd = pClose ? uint32_t(static_cast<const char *>(pClose) - p) + 1 : e;
    }
    else
    {
        const void *pColon = std::memchr(p + b, ':', e - b);
        if (pColon) iHostEnd = uint32_t(static_cast<const char *>(pColon) - p);
    }
    String s;
    if (iHostEnd > b) s.AddData(iHostEnd - b, p + b);
    s.ToLower();
    return s;
}

bool HTTPCookies::IsAddressLiteral( const String &sHost )
{
    const char *p = sHost.GetSafeBuffer();
    const uint32_t n = sHost.GetLength();
    if (n == 0) return false;
    if (std::memchr(p, ':', n) || p[0] == '[') return true;
    for (uint32_t i = 0; i < n; ++i) if (!((p[i] >= '0' && p[i] <= '9') || p[i] == '.')) return false;
    return true;
}

String HTTPCookies::GetRegistrableDomain( const String &sHost )
{
    String sLower = sHost;
    sLower.ToLower();
    if (sLower.IsEmpty() || IsAddressLiteral(sLower)) return String();
    // A trailing dot names the same host
    while (sLower.GetLength() && sLower.GetBuffer()[sLower.GetLength() - 1] == '.') sLower = sLower.Left(sLower.GetLength() - 1);
    psl_ctx_t *pList = GetSuffixList();
    const char *pDomain = pList && !sLower.IsEmpty() ? psl_registrable_domain(pList, sLower.GetBuffer()) : nullptr;
    return pDomain ? String(pDomain) : String();
}

bool HTTPCookies::ShareRegistrableDomain( const String &sHostA, const String &sHostB )
{
    const String a = GetRegistrableDomain(sHostA);
    return !a.IsEmpty() && a == GetRegistrableDomain(sHostB);
}

bool HTTPCookies::FindLocation( const String &sHeaders, String &sLocation )
{
    sLocation = String();
    if (!FindHTTPHeaderValue(sHeaders, "Location", sLocation)) return false;
    return !sLocation.IsEmpty();
}

bool HTTPCookies::ResolveLocation( const String &sBase, const String &sLocation, String &sOut )
{
    sOut = String();
    const uint32_t nLocation = sLocation.GetLength();
    if (nLocation == 0) return false;
    const char *pLocation = sLocation.GetBuffer();
    const int iSchemeEnd = sLocation.FindFirst("://", 0, nLocation, true, false);
    if (iSchemeEnd >= 0)
    {
        const String sScheme = sLocation.Left(uint32_t(iSchemeEnd));
        if (!(sScheme.Compare(String("http"), false) == 0 || sScheme.Compare(String("https"), false) == 0)) return false;
        sOut = sLocation;
        return true;
    }
    // A scheme without "//" ("mailto:", "javascript:") is no place to go
    for (uint32_t i = 0; i < nLocation && pLocation[i] != '/' && pLocation[i] != '?' && pLocation[i] != '#'; ++i)
        if (pLocation[i] == ':') return false;
    const uint32_t nBase = sBase.GetLength();
    const char *pBase = sBase.GetSafeBuffer();
    const int iBaseScheme = sBase.FindFirst("://", 0, nBase, true, false);
    if (!((iBaseScheme == 4 && strncasecmp(pBase, "http", 4) == 0) || (iBaseScheme == 5 && strncasecmp(pBase, "https", 5) == 0))) return false;
    const uint32_t iAuthority = uint32_t(iBaseScheme) + 3;
    uint32_t iAuthorityEnd = iAuthority;
    while (iAuthorityEnd < nBase && pBase[iAuthorityEnd] != '/' && pBase[iAuthorityEnd] != '?' && pBase[iAuthorityEnd] != '#') ++iAuthorityEnd;
    if (nLocation >= 2 && pLocation[0] == '/' && pLocation[1] == '/')
    {
        sOut = sBase.Left(uint32_t(iBaseScheme) + 1) + sLocation;
        return true;
    }
    if (pLocation[0] == '/')
    {
        sOut = sBase.Left(iAuthorityEnd) + sLocation;
        return true;
    }
    // Relative: the folder of the base's path (its query and fragment do not count)
    uint32_t iPathEnd = iAuthorityEnd;
    while (iPathEnd < nBase && pBase[iPathEnd] != '?' && pBase[iPathEnd] != '#') ++iPathEnd;
    uint32_t iFolderEnd = iAuthorityEnd;
    for (uint32_t i = iPathEnd; i > iAuthorityEnd; --i) if (pBase[i - 1] == '/') { iFolderEnd = i; break; }
    sOut = sBase.Left(iFolderEnd);
    if (iFolderEnd == iAuthorityEnd) sOut += "/";
    sOut += sLocation;
    return true;
}

}} // namespace Corvane::ClientCore
