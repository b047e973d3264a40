#pragma once
// Static window onto the operating system and the device: language, local time, system version and
// name, user folders, device identity, processors, the engine's build string, the clipboard and the
// screen-saver lock. Facts this platform cannot give report 0 or the empty text.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SystemUtils
{
public:
    enum Language : uint32_t
    {
        kLanguageUnknown = 0,   kLanguageAlbanian,      kLanguageArabic,        kLanguageIndonesian,
        kLanguageBulgarian,     kLanguageCatalan,       kLanguageChinese,       kLanguageCzech,
        kLanguageDanish,        kLanguageDutch,         kLanguageEnglish,       kLanguageFinnish,
        kLanguageFrench,        kLanguageGerman,        kLanguageGreek,         kLanguageHebrew,
        kLanguageHungarian,     kLanguageIcelandic,     kLanguageItalian,       kLanguageJapanese,
        kLanguageKorean,        kLanguageNorwegian,     kLanguagePolish,        kLanguagePortuguese,
        kLanguageRomansh,       kLanguageRomanian,      kLanguageRussian,       kLanguageSerboCroatian,
        kLanguageSlovak,        kLanguageSpanish,       kLanguageSwedish,       kLanguageThai,
        kLanguageTurkish,       kLanguageUrdu,          kLanguageChineseTraditional, kLanguagePortugueseBrazil,
    };

    struct LocalTime
    {
        uint16_t    iYear;                  // counted from 1900
        uint16_t    iMonth;                 // counted from 0
        uint16_t    iDayOfWeek;             // 0 Sunday
        uint16_t    iDay;                   // of the month
        uint16_t    iHour, iMinute, iSecond;
        uint16_t    iMilliseconds;          // always 0
    };

    static constexpr uint32_t kPlatformType     = 1;
    static constexpr uint32_t kDeviceTextSize   = 256;              // fixed texts, terminator included

    SystemUtils    &operator=       ( const SystemUtils & )         { return *this; }   // no instance data

    // Lifetime
    static bool         Init                    ( );                // true, also when already done
    static void         Shutdown                ( );
    static bool         InternalInit            ( )                 { return true; }
    static void         InternalShutdown        ( )                 { }

    // Language and time
    static void         SetLanguage             ( Language e )      { eLanguage = e; }
    static void         SetLanguage             ( const char *pCode );  // by the code's two-letter prefix
    static Language     GetLanguage             ( );                // asks the system while undetermined
    static Language     LanguageFromCode        ( const char *pCode );  // the prefix table alone
    static bool         GetLocalTime            ( LocalTime &oOut );
    static int64_t      GetTimestamp            ( );                // seconds since 1970
    static void         SetClock                ( int64_t (*p)( ) ) { pClock = p; }   // seconds since 1970 from p; null: the system's

    // Operating system
    static uint32_t     GetType                 ( )                 { return kPlatformType; }
    static bool         GetVersion              ( uint32_t &iMajor, uint32_t &iMinor, uint32_t &iThird );
    static const char  *GetVersionString        ( );                // the system's name; null when unknown
    static bool         GetVersionRelease       ( String &sOut );   // the system's release text ("6.1.0-18-amd64")
    static void         SetVersionString        ( const char *p );  // stored only

    // Device
    static const char  *GetDeviceUniqueIdentifier ( );             // 32 hex digits, or empty
    static void         SetDeviceUniqueIdentifier ( const char *p );
    static const char  *GetDeviceName           ( );
    static void         SetDeviceName           ( const char *p );  // null ignored; cut to 255 bytes
    static const char  *GetDeviceModel          ( );
    static void         SetDeviceModel          ( const char *p );  // null ignored; cut to 255 bytes
    static uint32_t     GetDeviceProcessorCount ( );
    static uint32_t     GetDeviceVideoMemorySize( )                 { return iVideoMemorySize; }    // MiB; 0 when unknown
    static const char  *GetDeviceVideoDriverVersionString ( )      { return aVideoDriverVersion; } // empty when unknown
    static void         SetDeviceVideoMemorySize( uint32_t iMiB )   { iVideoMemorySize = iMiB; }    // told by the graphics device
    static void         SetDeviceVideoDriverVersionString ( const char *p ); // told by the graphics device
    static const char  *GetEngineBuildString    ( );                // "YYYYMMDD.hhmmss"

    // User folders (false leaves the output unchanged)
    static bool         GetCurrentUserHomeDirectory      ( String &sOut );
    static bool         GetCurrentUserDocumentsDirectory ( String &sOut );
    static bool         GetCurrentUserPicturesDirectory  ( String &sOut );
    static bool         GetCurrentUserTemporaryDirectory ( String &sOut );
    static bool         GetCurrentUserLocalDataDirectory ( String &sOut );  // per-user data (the local application-data folder)
    static bool         GetCurrentUserConfigDirectory    ( String &sOut );  // per-user settings (the roaming application-data folder)

    // Clipboard and screen saver
    static bool         SetClipboardText        ( const String &s ); // an empty text changes nothing
    static bool         GetClipboardText        ( String &sOut );   // true when the output is not empty
    static void         SetWakeLock             ( bool bOn );       // inhibits the screen saver for this process
    static bool         GetWakeLock             ( )                 { return bWakeLock; }

    // Handles of other platforms, stored only
    static void        *GetJavaVM               ( )                 { return pJavaVM; }
    static void         SetJavaVM               ( void *p )         { pJavaVM = p; }
    static void        *GetNaClModuleInstance   ( )                 { return pNaClModuleInstance; }
    static void         SetNaClModuleInstance   ( void *p )         { pNaClModuleInstance = p; }
    static void        *GetSPURSInstance        ( )                 { return pSPURSInstance; }
    static const char  *GetBlackBerryWindowGroupID ( )              { return aBlackBerryWindowGroupID; }

    // Present for other platforms; nothing here
    static void         SetUserInterfaceRotation( uint32_t )        { }
    static void         DisplayFatalErrorMessage( const char * )    { }
    static void         ShowVirtualKeyboard     ( bool )            { }
    static bool         OpenURI                 ( const char * )    { return false; }

    // Helpers kept public for tests
    static bool         FormatBuildString       ( const char *pDate, const char *pTime, char *pOut ); // 16 bytes out
    static void         HashDeviceIdentifier    ( const char *p, uint32_t n, char *pOut );           // 33 bytes out

private:
    static void         CopyText                ( char *pTarget, const char *p );  // cut at a character boundary

    static bool         bInitialized;
    static Language     eLanguage;
    static char         aDeviceName[kDeviceTextSize];
    static char         aDeviceModel[kDeviceTextSize];
    static char         aDeviceUniqueIdentifier[kDeviceTextSize];
    static char         aSystemVersion[kDeviceTextSize];
    static char         aSystemName[kDeviceTextSize];
    static char         aVideoDriverVersion[kDeviceTextSize];
    static char         aBlackBerryWindowGroupID[kDeviceTextSize];
    static char         aEngineBuild[16];
    static String       sUserHomeDirectory;
    static String       sUserTemporaryDirectory;
    static void        *pJavaVM;
    static void        *pNaClModuleInstance;
    static void        *pSPURSInstance;
    static bool         bWakeLock;
    static uint32_t     iVideoMemorySize;
    static int64_t    (*pClock)( );
};

}} // namespace Corvane::EngineCore
