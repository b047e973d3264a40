#pragma once
// POSIX side of the system queries: environment, kernel name and release, processors, local time,
// machine identity and the user's folders (XDG conventions). The engine reaches them through
// SystemUtils only.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class System_Posix
{
public:
    static constexpr uint32_t kMaxSmallFileSize = 65536;            // longest small system file read

    struct CalendarTime                                             // broken-down local time
    {
        uint16_t    iYearSince1900, iMonth0, iDayOfWeek, iDay, iHour, iMinute, iSecond;
    };

    // Environment
    static bool         GetEnvironment          ( const char *pName, String &sOut );   // false when unset or empty
    static bool         GetLocaleName           ( String &sOut );   // LC_ALL, else LC_MESSAGES, else LANG

    // Operating system and machine
    static bool         GetKernelName           ( String &sOut );   // uname sysname ("Linux")
    static bool         GetKernelRelease        ( String &sOut );   // uname release ("6.1.0-18-amd64")
    static bool         GetHostName             ( String &sOut );   // uname nodename
    static uint32_t     GetProcessorCount       ( );                // online processors, at least 1
    static bool         GetMachineIdentifier    ( String &sOut );   // /etc/machine-id, else the D-Bus copy
    static bool         GetProductName          ( String &sOut );   // DMI product name; false when absent
    static bool         GetProcessorField       ( uint32_t iProcessor, const char *pKey, String &sOut ); // /proc/cpuinfo
    static bool         GetPhysicalMemorySize   ( uint64_t &iBytes );
    static bool         GetExecutablePath       ( String &sOut );   // the running program's file
    static bool         GetLocalTime            ( int64_t iSeconds, CalendarTime &oOut );

    // User folders: absolute paths without a trailing slash, never empty
    static bool         GetHomeDirectory        ( String &sOut );   // $HOME, else the password database
    static bool         GetTemporaryDirectory   ( String &sOut );   // $TMPDIR, else "/tmp"
    static bool         GetUserDirectory        ( const char *pKey, String &sOut ); // "DOCUMENTS", "PICTURES"...; home when not configured
    static bool         GetDataHomeDirectory    ( String &sOut );   // $XDG_DATA_HOME, else home + "/.local/share"
    static bool         GetConfigHomeDirectory  ( String &sOut );   // $XDG_CONFIG_HOME, else home + "/.config"

    // Helpers kept public for tests
    static bool         ReadSmallTextFile       ( const char *pPath, String &sOut );   // whole file, trailing blanks cut
    static bool         FindUserDirectoryEntry  ( const String &sFileText, const char *pKey, const String &sHome, String &sOut );
    static bool         FindProcessorField      ( const char *pPath, uint32_t iProcessor, const char *pKey, String &sOut );
};

}} // namespace Corvane::EngineCore
