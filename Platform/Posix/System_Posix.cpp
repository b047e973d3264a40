/*
 * Answers questions about the machine, the running process and the user's folders from environment
 * variables, C library calls and system files such as those below /proc and /sys. Queries that
 * return false leave their output as it was, so a caller may preset a default. Folder queries take
 * a variable only when it holds an absolute path, then fall back on the password database, a path
 * below home or /tmp. Nothing is cached: the environment and files are read again on each call, so
 * no other thread may change the environment meanwhile.
 */
#include "Platform/Posix/System_Posix.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Corvane { namespace EngineCore {

namespace {

bool IsAbsolute( const char *p )
{
    // An unset variable (null) and an empty one (first character 0) both fail here, so getenv
    // results can be passed in unchecked.
    return p != nullptr && p[0] == '/';
}

// Copies a path without its trailing slashes ("/" itself stays).
void SetPath( String &sOut, const char *p, uint32_t n )
{
    while (n > 1 && p[n - 1] == '/') --n;
    // AddData appends, so the text is gathered in a fresh string and then replaces whatever sOut
    // held. "/home/u//" comes in with n = 9 and is stored as the 7 characters "/home/u"; "///"
    // shrinks to "/".
    String s;
    s.AddData(n, p);
    sOut = s;
}

// Field 0 is the system name, 1 the release, any other number the node name. An empty field counts
// as a failure.
bool UnameField( String &sOut, int iField )
{
    struct utsname oName;
    if (uname(&oName) != 0) return false;
    const char *p = iField == 0 ? oName.sysname : iField == 1 ? oName.release : oName.nodename;
    if (p[0] == 0) return false;
    sOut = p;
    return true;
}

} // namespace

bool System_Posix::GetEnvironment( const char *pName, String &sOut )
{
    const char *p = pName ? std::getenv(pName) : nullptr;
    // Empty counts as unset, which lets GetLocaleName move on: with LC_ALL="" and LANG="de_DE" the
    // answer comes from LANG.
    if (p == nullptr || p[0] == 0) return false;
    sOut = p;
    return true;
}

bool System_Posix::GetLocaleName( String &sOut )
{
    // The precedence of the C library for message texts.
    return GetEnvironment("LC_ALL", sOut) || GetEnvironment("LC_MESSAGES", sOut) || GetEnvironment("LANG", sOut);
}

bool System_Posix::GetKernelName( String &sOut )       { return UnameField(sOut, 0); }
bool System_Posix::GetKernelRelease( String &sOut )    { return UnameField(sOut, 1); }
bool System_Posix::GetHostName( String &sOut )         { return UnameField(sOut, 2); }

uint32_t System_Posix::GetProcessorCount( )
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell; the result is never 0.
    return n > 0 ? uint32_t(n) : 1;
}

// Reads up to the limit without asking for the file's size first, since files below /sys do not
// report their true length. An empty or all-blank file succeeds with an empty string, which is why
// the callers here also test IsEmpty. pPath must not be null.
bool System_Posix::ReadSmallTextFile( const char *pPath, String &sOut )
{
    FILE *pFile = std::fopen(pPath, "rb");
    if (pFile == nullptr) return false;
    // One byte more than the limit tells a file that is too long.
    char *aData = nullptr;
    if (!Memory::AllocSizedBlock(kMaxSmallFileSize + 1, aData))
    {
        std::fclose(pFile);
        return false;
    }
    const size_t n = std::fread(aData, 1, kMaxSmallFileSize + 1, pFile);
    const bool bError = std::ferror(pFile) != 0;
    std::fclose(pFile);
    size_t iEnd = n;
    while (iEnd > 0 && (aData[iEnd - 1] == '\n' || aData[iEnd - 1] == '\r' || aData[iEnd - 1] == ' ' || aData[iEnd - 1] == '\t')) --iEnd;
    // The limit is held against the bytes read, not the trimmed length: 65536 bytes pass, 65537
    // fail even if the last ones are blanks. A zero byte before iEnd marks the file as not text.
    const bool bValid = !bError && n <= kMaxSmallFileSize && std::memchr(aData, 0, iEnd) == nullptr;
    if (bValid)
    {
        String s;
        s.AddData(uint32_t(iEnd), aData);
        sOut = s;
    }
    Memory::FreeSizedBlock(aData);
    return bValid;
}

bool System_Posix::GetMachineIdentifier( String &sOut )
{
    static const char *const aPaths[] = { "/etc/machine-id", "/var/lib/dbus/machine-id" };
    for (const char *pPath : aPaths)
    {
        String s;
        // A file that exists but is empty does not end the search; the next path is tried.
        if (ReadSmallTextFile(pPath, s) && !s.IsEmpty()) { sOut = s; return true; }
    }
    return false;
}

bool System_Posix::GetProductName( String &sOut )
{
    String s;
    if (!ReadSmallTextFile("/sys/class/dmi/id/product_name", s) || s.IsEmpty()) return false;
    sOut = s;
    return true;
}

// One "name : value" line of /proc/cpuinfo: the name without its padding, the value without the
// blanks around it. False for lines without a colon.
static bool SplitProcessorLine( char *pLine, char *&pName, char *&pValue )
{
    // Splits in place at the first colon, so a value may hold further colons. "cpu MHz\t\t:
    // 2400.0\n" becomes "cpu MHz" and "2400.0". Both results point into pLine and last only until
    // the caller reads the next line into it.
    char *pColon = std::strchr(pLine, ':');
    if (pColon == nullptr) return false;
    char *pNameEnd = pColon;
    while (pNameEnd > pLine && (pNameEnd[-1] == ' ' || pNameEnd[-1] == '\t')) --pNameEnd;
    *pNameEnd = 0;
    char *v = pColon + 1;
    while (*v == ' ' || *v == '\t') ++v;
    char *pEnd = v + std::strlen(v);
    while (pEnd > v && (pEnd[-1] == '\n' || pEnd[-1] == '\r' || pEnd[-1] == ' ' || pEnd[-1] == '\t')) --pEnd;
    *pEnd = 0;
    pName = pLine;
    pValue = v;
    return true;
}

// The processor blocks of /proc/cpuinfo each begin with "processor : N"; the field is looked up in
// the block of that number. The file is streamed: it grows with the processor count.
bool System_Posix::FindProcessorField( const char *pPath, uint32_t iProcessor, const char *pKey, String &sOut )
{
    if (pPath == nullptr || pKey == nullptr || pKey[0] == 0) return false;
    FILE *pFile = std::fopen(pPath, "rb");
    if (pFile == nullptr) return false;
    char aLine[1024];
    bool bInBlock = false, bFound = false, bLineStart = true;
    while (!bFound && std::fgets(aLine, sizeof(aLine), pFile) != nullptr)
    {
        // The tail of a line longer than the buffer is not a line of its own.
        const bool bWasLineStart = bLineStart;
        // Must come before SplitProcessorLine, which cuts the newline off. A line of 1500
        // characters arrives as a piece of 1023 without a newline and a rest with one: the rest is
        // skipped, and the line after it counts again.
        bLineStart = std::strchr(aLine, '\n') != nullptr;
        char *pName, *pValue;
        if (!bWasLineStart || !SplitProcessorLine(aLine, pName, pValue)) continue;
        if (std::strcmp(pName, "processor") == 0)
        {
            char *pDigitsEnd = nullptr;
            const unsigned long n = std::strtoul(pValue, &pDigitsEnd, 10);
            // The value must be a number to its last character. A block with another number
            // switches bInBlock off again, so fields of later processors are not taken for this
            // one's.
            bInBlock = pDigitsEnd != pValue && *pDigitsEnd == 0 && n == iProcessor;
        }
        else if (bInBlock && std::strcmp(pName, pKey) == 0 && pValue[0] != 0)
        {
            sOut = pValue;
            bFound = true;
        }
    }
    std::fclose(pFile);
    return bFound;
}

bool System_Posix::GetProcessorField( uint32_t iProcessor, const char *pKey, String &sOut )
{
    return FindProcessorField("/proc/cpuinfo", iProcessor, pKey, sOut);
}

bool System_Posix::GetPhysicalMemorySize( uint64_t &iBytes )
{
    struct sysinfo oInfo;
    if (sysinfo(&oInfo) != 0 || oInfo.totalram == 0) return false;
    // totalram counts units of mem_unit bytes. It is widened before the product, because 2,000,000
    // units of 4096 bytes would overflow a 32-bit long. A unit of 0 is taken as 1 byte.
    iBytes = uint64_t(oInfo.totalram) * (oInfo.mem_unit ? oInfo.mem_unit : 1);
    return true;
}

bool System_Posix::GetExecutablePath( String &sOut )
{
    char aPath[4096];
    // readlink writes no terminator, so one byte is kept back for it.
    const ssize_t n = readlink("/proc/self/exe", aPath, sizeof(aPath) - 1);
    // A result that fills all 4095 bytes may have been cut short, so it is refused rather than
    // returned as a wrong path.
    if (n <= 0 || n >= ssize_t(sizeof(aPath) - 1)) return false;
    aPath[n] = 0;
    sOut = aPath;
    return true;
}

bool System_Posix::GetLocalTime( int64_t iSeconds, CalendarTime &oOut )
{
    const time_t t = time_t(iSeconds);
    struct tm oTm;
    // localtime_r fills the caller's own structure, where localtime would share one between
    // threads.
    if (localtime_r(&t, &oTm) == nullptr) return false;
    oOut.iYearSince1900 = uint16_t(oTm.tm_year);
    oOut.iMonth0        = uint16_t(oTm.tm_mon);
    oOut.iDayOfWeek     = uint16_t(oTm.tm_wday);
    oOut.iDay           = uint16_t(oTm.tm_mday);
    oOut.iHour          = uint16_t(oTm.tm_hour);
    oOut.iMinute        = uint16_t(oTm.tm_min);
    oOut.iSecond        = uint16_t(oTm.tm_sec);
    return true;
}

bool System_Posix::GetHomeDirectory( String &sOut )
{
    const char *pHome = std::getenv("HOME");
    if (IsAbsolute(pHome))
    {
        SetPath(sOut, pHome, uint32_t(std::strlen(pHome)));
        return true;
    }
    // HOME unset, empty or relative: the password database names the folder.
    struct passwd oEntry;
    struct passwd *pEntry = nullptr;
    char aWork[4096];
    // A user without an entry gives result 0 with pEntry null, so both are tested. The entry's
    // strings lie in aWork, hence SetPath copies the folder before this function returns.
    if (getpwuid_r(getuid(), &oEntry, aWork, sizeof(aWork), &pEntry) != 0 || pEntry == nullptr) return false;
    if (!IsAbsolute(pEntry->pw_dir)) return false;
    SetPath(sOut, pEntry->pw_dir, uint32_t(std::strlen(pEntry->pw_dir)));
    return true;
}

bool System_Posix::GetTemporaryDirectory( String &sOut )
{
    const char *p = std::getenv("TMPDIR");
    if (!IsAbsolute(p)) p = "/tmp";
    SetPath(sOut, p, uint32_t(std::strlen(p)));
    return true;
}

// Reads one line of the XDG user-folder file: XDG_<KEY>_DIR="$HOME/sub" or "/absolute". Other forms
// are ignored, as the convention asks; a later line overrides an earlier one.
bool System_Posix::FindUserDirectoryEntry( const String &sFileText, const char *pKey, const String &sHome, String &sOut )
{
    if (pKey == nullptr || pKey[0] == 0 || sFileText.IsEmpty()) return false;
    char aName[64];
    // "DOCUMENTS" gives "XDG_DOCUMENTS_DIR", 17 characters. snprintf returns the length it needed,
    // so a key over 55 characters shows as 64 or more and is refused instead of being matched in
    // part.
    const int iNameLength = std::snprintf(aName, sizeof(aName), "XDG_%s_DIR", pKey);
    if (iNameLength <= 0 || iNameLength >= int(sizeof(aName))) return false;

    bool bFound = false;
    const char *p = sFileText.GetBuffer();
    const char *pEnd = p + sFileText.GetLength();
    while (p < pEnd)
    {
        const char *pLineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(pEnd - p)));
        if (pLineEnd == nullptr) pLineEnd = pEnd;
        const char *q = p;
        p = pLineEnd + 1;
        while (q < pLineEnd && (*q == ' ' || *q == '\t')) ++q;
        // The 3 stand for the equals sign, the opening quote and at least one character more,
        // which keeps q[0] and q[1] below inside the line.
        if (pLineEnd - q < iNameLength + 3 || std::memcmp(q, aName, size_t(iNameLength)) != 0) continue;
        q += iNameLength;
        if (q[0] != '=' || q[1] != '"') continue;
        q += 2;

        // The value, with the shell's backslash escapes undone, up to the closing quote.
        char aValue[4096];
        uint32_t n = 0;
        bool bClosed = false, bTooLong = false;
        while (q < pLineEnd)
        {
            char c = *q++;
            if (c == '"') { bClosed = true; break; }
            // An escaped character is taken as it is, so \" adds a quote to the value and does not
            // close it.
            if (c == '\\' && q < pLineEnd) c = *q++;
            if (n + 1 >= sizeof(aValue)) { bTooLong = true; break; }
            aValue[n++] = c;
        }
        // A malformed line is passed over and leaves an earlier match in place. Text after the
        // closing quote is not looked at.
        if (!bClosed || bTooLong || n == 0) continue;
        aValue[n] = 0;

        String sPath;
        // $HOME must be the whole value or be followed by a slash, so "$HOMEX/a" is ignored. With
        // home "/home/u", "$HOME/Documents" (n = 15) appends the last 10 characters and gives
        // "/home/u/Documents".
        if (n >= 5 && std::memcmp(aValue, "$HOME", 5) == 0 && (n == 5 || aValue[5] == '/'))
        {
            sPath = sHome;
            sPath.AddData(n - 5, aValue + 5);
        }
        else if (aValue[0] == '/')
        {
            sPath = aValue;
        }
        else continue;
        SetPath(sOut, sPath.GetBuffer(), sPath.GetLength());
        bFound = true;
    }
    return bFound;
}

// An XDG base folder: the variable when it holds an absolute path (the convention ignores relative
// ones), else the given folder below home.
static bool GetBaseDirectory( const char *pVariable, const char *pBelowHome, String &sOut )
{
    const char *p = std::getenv(pVariable);
    if (IsAbsolute(p))
    {
        SetPath(sOut, p, uint32_t(std::strlen(p)));
        return true;
    }
    String sHome;
    if (!System_Posix::GetHomeDirectory(sHome)) return false;
    // With "/" as home, appending would give "//.config"; emptied first, it gives "/.config".
    if (sHome == "/") sHome.Empty();
    sHome += pBelowHome;
    sOut = sHome;
    return true;
}

bool System_Posix::GetDataHomeDirectory( String &sOut )    { return GetBaseDirectory("XDG_DATA_HOME", "/.local/share", sOut); }
bool System_Posix::GetConfigHomeDirectory( String &sOut )  { return GetBaseDirectory("XDG_CONFIG_HOME", "/.config", sOut); }

// Fails only when the home folder is unknown. A missing file, an unlisted key or a null key all
// end in the home folder, so true does not mean that the folder was configured.
bool System_Posix::GetUserDirectory( const char *pKey, String &sOut )
{
    String sHome;
    if (!GetHomeDirectory(sHome)) return false;
    String sFile;
    const char *pConfig = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(pConfig)) SetPath(sFile, pConfig, uint32_t(std::strlen(pConfig)));
    else { sFile = sHome; sFile += "/.config"; }
    sFile += "/user-dirs.dirs";

    String sText;
    if (ReadSmallTextFile(sFile.GetBuffer(), sText) && FindUserDirectoryEntry(sText, pKey, sHome, sOut)) return true;
    // Not configured: the convention falls back to the home folder.
    sOut = sHome;
    return true;
}

}} // namespace Corvane::EngineCore
