#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "Platform/Display.h"
#include "Platform/Posix/System_Posix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

const char kNotAvailable[] = "N/A";

char *pPackFolderName = nullptr;                                    // the kept per-pack folder name

} // namespace

// ---------------------------------------------------------------------------------------------
// Machine

uint32_t GetProcessorCount( )
{
    return System_Posix::GetProcessorCount();
}

String GetProcessorName( uint32_t iProcessor )
{
    String s;
    if (!System_Posix::GetProcessorField(iProcessor, "model name", s)) return String(kNotAvailable);
    return s;
}

String GetProcessorSpeed( uint32_t iProcessor )
{
    String s;
    if (!System_Posix::GetProcessorField(iProcessor, "cpu MHz", s)) return String(kNotAvailable);
    char *pEnd = nullptr;
    const double fMHz = std::strtod(s.GetBuffer(), &pEnd);
    if (pEnd == s.GetBuffer() || !(fMHz >= 0.0 && fMHz < 2147483647.0)) return String(kNotAvailable);
    String sOut;
    sOut.Format("%i MHz", int(fMHz));
    return sOut;
}

String GetPhysicalMemorySize( )
{
    uint64_t iBytes;
    if (!System_Posix::GetPhysicalMemorySize(iBytes)) return String(kNotAvailable);
    const uint64_t iMiB = (iBytes + 1024 * 1024 - 1) / (1024 * 1024);
    String sOut;
    sOut.Format("%ldMB", long(iMiB));
    return sOut;
}

String GetOSName( )
{
    String sName, sRelease;
    if (!System_Posix::GetKernelName(sName)) return String(kNotAvailable);
    if (System_Posix::GetKernelRelease(sRelease))
    {
        sName += " ";
        sName += sRelease;
    }
    return sName;
}

String FormatDisplayModeDescription( int iWidth, int iHeight, int iBitsPerPixel, int iFrequency )
{
    String sOut;
    sOut.Format("%i x %i, %i bits %dhtz", iWidth, iHeight, iBitsPerPixel, iFrequency);
    return sOut;
}

String GetDisplayModeDescription( )
{
    Display::Mode m;
    if (!Display::EnumSettings(Display::kCurrentSettings, m)) return String(kNotAvailable);
    return FormatDisplayModeDescription(m.iWidth, m.iHeight, m.iBitsPerPixel, m.iFrequency);
}

// ---------------------------------------------------------------------------------------------
// Per-user folders. The local application-data folder is the XDG data folder and the roaming one
// the XDG configuration folder; neither ever gives an empty base, so nothing lands at the root.

String GetUserLocalDataBase( )
{
    String s;
    if (SystemUtils::GetCurrentUserLocalDataDirectory(s) || SystemUtils::GetCurrentUserConfigDirectory(s)) return s;
    return String(".");
}

String GetUserConfigBase( )
{
    String s;
    if (SystemUtils::GetCurrentUserConfigDirectory(s)) return s;
    return String(".");
}

String GetUserPlayerFolder( )
{
    String s = GetUserLocalDataBase();
    if (s == "/") s.Empty();
    s += "/Quarryfen/Player/";
    return s;
}

String GetUserAppDataFolder( )
{
    String s = GetUserLocalDataBase();
    if (s == "/") s.Empty();
    s += "/Quarryfen/";
    return s;
}

// ---------------------------------------------------------------------------------------------
// File names and the per-pack folder

String BuildCrcFileName( const char *pText )
{
    const uint32_t n = pText ? uint32_t(std::strlen(pText)) : 0;
    uint32_t iFirst = 0, iSecond = 0;
    if (n == 1) iFirst = Crc32::Compute(1, pText, 0);
    else if (n > 1)
    {
        const uint32_t iHalf = n / 2;
        iFirst  = Crc32::Compute(iHalf, pText, 0);
        iSecond = Crc32::Compute(n - iHalf, pText + iHalf, 0);
    }
    char aName[24];
    std::snprintf(aName, sizeof(aName), "%.8x%.8x1", iFirst, iSecond);
    return String(aName);
}

void SetPackFolderName( const char *pText )
{
    if (pPackFolderName) Memory::FreeSizedBlock(pPackFolderName);
    pPackFolderName = nullptr;
    if (pText == nullptr || pText[0] == 0) return;
    const size_t n = std::strlen(pText);
    if (n >= 0xFFFFFFFFu || !Memory::AllocSizedBlock(uint32_t(n + 1), pPackFolderName)) return;
    std::memcpy(pPackFolderName, pText, n + 1);
}

String GetPackFolderName( )
{
    return pPackFolderName ? String(pPackFolderName) : String();
}

// ---------------------------------------------------------------------------------------------
// Proxy

// "host:port" alone serves every protocol (3128 without a port); a list "proto=host:port;..." is
// used only through its "socks=" entry.
bool ParseProxyServerText( const char *pText, String &sHost, int32_t &iPort )
{
    if (pText == nullptr) pText = "";
    if (std::strchr(pText, '=') != nullptr)
    {
        const char *pSocks = std::strstr(pText, "socks=");
        if (pSocks == nullptr) return true;
        const char *pHost = pSocks + 6;
        // The colon must belong to the socks entry itself, not to an entry after it.
        const char *pEntryEnd = std::strchr(pHost, ';');
        if (pEntryEnd == nullptr) pEntryEnd = pHost + std::strlen(pHost);
        const char *pColon = static_cast<const char *>(std::memchr(pHost, ':', size_t(pEntryEnd - pHost)));
        if (pColon == nullptr) return true;
        sHost.Empty();
        sHost.AddData(uint32_t(pColon - pHost), pHost);
        iPort = ParseDecimalInteger(pColon + 1);
        return true;
    }
    const char *pColon = std::strchr(pText, ':');
    if (pColon == nullptr)
    {
        sHost = pText;
        iPort = 3128;
    }
    else if (pColon == pText)
    {
        sHost.Empty();
        iPort = 3128;
    }
    else
    {
        sHost.Empty();
        sHost.AddData(uint32_t(pColon - pText), pText);
        iPort = ParseDecimalInteger(pColon + 1);
    }
    return true;
}

int32_t ParseDecimalInteger( const char *p )
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Out-of-range values stop at the nearest 32-bit bound instead of overflowing.
    int64_t iValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        if (iValue <= int64_t(INT32_MAX) + 1) iValue = iValue * 10 + (*p - '0');
    }
    if (bNegative) iValue = -iValue;
    if (iValue > INT32_MAX) return INT32_MAX;
    if (iValue < INT32_MIN) return INT32_MIN;
    return int32_t(iValue);
}

// The proxy variables name a URL: the scheme, any user name and password, and the path are not part
// of the host and port that the network side wants (and credentials are never kept).
bool NormalizeProxyVariable( const char *pValue, String &sOut )
{
    if (pValue == nullptr || pValue[0] == 0) return false;
    const char *p = pValue;
    const char *pScheme = std::strstr(p, "://");
    if (pScheme != nullptr) p = pScheme + 3;
    const char *pEnd = p + std::strcspn(p, "/?#");
    for (const char *q = p; q < pEnd; ++q)
    {
        if (*q == '@') p = q + 1;
    }
    if (p >= pEnd) return false;
    sOut.Empty();
    sOut.AddData(uint32_t(pEnd - p), p);
    return true;
}

// The proxy is spoken to in SOCKS 4: only the SOCKS variables name one (an HTTP proxy would refuse
// the exchange).
bool ReadSystemProxySettings( String &sHost, int32_t &iPort )
{
    const char *pValue = std::getenv("socks_proxy");
    if (pValue == nullptr || pValue[0] == 0) pValue = std::getenv("SOCKS_PROXY");
    String sServer;
    if (!NormalizeProxyVariable(pValue, sServer)) return false;
    return ParseProxyServerText(sServer.GetBuffer(), sHost, iPort);
}

// ---------------------------------------------------------------------------------------------
// Registry

int32_t WriteStickyKeysFlags( )
{
    return kRegistryUnavailable;
}

int32_t ReadUserRegistryDword( const char *, const char *, uint32_t & )
{
    return kRegistryUnavailable;
}

int32_t WriteRegistryString( uint32_t, const char *, const char *, const char * )
{
    return kRegistryUnavailable;
}

}} // namespace Corvane::ClientCore
