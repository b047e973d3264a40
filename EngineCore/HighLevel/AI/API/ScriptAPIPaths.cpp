#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"

#include <string>

namespace Corvane { namespace EngineCore {

namespace {

bool HasPrefix( const char *p, uint32_t n, const char *pPrefix )    // ASCII letters in any case
{
    for (uint32_t i = 0; pPrefix[i]; ++i)
        if (i >= n || (p[i] | 0x20) != pPrefix[i]) return false;
    return true;
}

int HexValue( char c )
{
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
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

// Exactly n bytes, NULs included (p[n] need not be readable)
String Bytes( const char *p, uint32_t n )
{
    if (n == 0) return String();
    std::string s(p, n);
    return String(ConstString(s.c_str(), n + 1));
}

} // namespace

void ScriptAPIPaths::AddRoot( String &sRoot, String *aRoots, uint32_t &n )
{
    for (uint32_t i = 0; i < sRoot.GetLength(); ++i) if (sRoot.GetAt(i) == '\\') sRoot.SetAt(i, '/');
    if (sRoot.IsEmpty()) return;
    if (sRoot.GetAt(sRoot.GetLength() - 1) != '/') sRoot += '/';
    if (sRoot.GetLength() < 2) return;                              // "/" alone would open every file
    aRoots[n++] = sRoot;
}

uint32_t ScriptAPIPaths::GetRoots( Direction e, String aRoots[kMaxRoots] )
{
    uint32_t n = 0;
    const Kernel *k = Kernel::GetInstance();
    String s = k ? k->GetWorkPath() : String();
    AddRoot(s, aRoots, n);
    if (e == kList)
    {
        String sHome;
        if (SystemUtils::GetCurrentUserHomeDirectory(sHome)) AddRoot(sHome, aRoots, n);
    }
    if (e != kWrite)
    {
        const Game *g = k ? k->GetCurrentGame() : nullptr;
        String sPack = g ? g->GetPackDirectory() : String();
        AddRoot(sPack, aRoots, n);
    }
    return n;
}

bool ScriptAPIPaths::CheckLocalPath( const String &sPath, const String *aRoots, uint32_t iRoots, bool bRootItself, String &sOut )
{
    String s(sPath);
    const uint32_t n = s.GetLength();
    if (n == 0 || iRoots == 0) return false;
    for (uint32_t i = 0; i < n; ++i) if (s.GetAt(i) == '\\') s.SetAt(i, '/');
    const char *p = s.GetBuffer();

    if (p[0] != '/')                                                // relative: below the first root
        return FileUtils::JoinConfined(aRoots[0], s, sOut);

    for (uint32_t r = 0; r < iRoots; ++r)
    {
        const String &sRoot = aRoots[r];
        const uint32_t m = sRoot.GetLength();                       // ends with "/"
        if (m < 2) continue;
        const char *q = sRoot.GetBuffer();
        if (n == m - 1 || n == m)                                   // the root itself, with or without its "/"
        {
            bool bSame = true;
            for (uint32_t i = 0; i < n && bSame; ++i) bSame = p[i] == q[i];
            if (bSame) { if (!bRootItself) return false; sOut = sRoot; return true; }
            continue;
        }
        bool bUnder = true;
        for (uint32_t i = 0; i < m && bUnder; ++i) bUnder = p[i] == q[i];
        if (bUnder) return FileUtils::JoinConfined(sRoot, Bytes(p + m, n - m), sOut);
    }
    return false;
}

bool ScriptAPIPaths::CheckLocalPath( const String &sPath, Direction e, String &sOut )
{
    String aRoots[kMaxRoots];
    const uint32_t n = GetRoots(e, aRoots);
    return CheckLocalPath(sPath, aRoots, n, e == kList, sOut);
}

bool ScriptAPIPaths::IsWebURI( const String &sURI )
{
    const char *p = sURI.GetSafeBuffer();
    const uint32_t n = sURI.GetLength();
    return HasPrefix(p, n, "http://") || HasPrefix(p, n, "https://");
}

bool ScriptAPIPaths::CheckURI( const String &sURI, const String *aRoots, uint32_t iRoots )
{
    const char *p = sURI.GetSafeBuffer();
    const uint32_t n = sURI.GetLength();
    if (n == 0) return false;
    for (uint32_t i = 0; i < n; ++i)                                // no URI holds a control byte or a space
        if (uint8_t(p[i]) <= 0x20 || uint8_t(p[i]) == 0x7F) return false;
    if (IsWebURI(sURI))
    {
        const uint32_t iScheme = (p[4] | 0x20) == 's' ? 8u : 7u;
        if (n <= iScheme || n > kMaxURLLength) return false;
        for (uint32_t i = 0; i < n; ++i) if (uint8_t(p[i]) >= 0x80) return false;     // printable ASCII only
        return true;
    }
    uint32_t iStart = 0;
    if (HasPrefix(p, n, "file://")) iStart = 7;
    else if (HasScheme(p, n)) return false;

    // Escapes decoded first: the local rule sees the bytes the file system would
    std::string sPath;
    sPath.reserve(n - iStart);
    for (uint32_t i = iStart; i < n; ++i)
    {
        if (p[i] == '%' && i + 2 < n && HexValue(p[i + 1]) >= 0 && HexValue(p[i + 2]) >= 0)
        {
            sPath += char(HexValue(p[i + 1]) * 16 + HexValue(p[i + 2]));
            i += 2;
        }
        else sPath += p[i];
    }
    String sOut;
    return CheckLocalPath(Bytes(sPath.data(), uint32_t(sPath.size())), aRoots, iRoots, false, sOut);
}

bool ScriptAPIPaths::CheckURI( const String &sURI, Direction e )
{
    String aRoots[kMaxRoots];
    const uint32_t n = GetRoots(e, aRoots);
    return CheckURI(sURI, aRoots, n);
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
