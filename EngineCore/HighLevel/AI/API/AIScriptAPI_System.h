#pragma once
// Package "system": the machine and the host: the operating system (reported truthfully: Linux),
// language, graphics device and screen, client type and host functions, clipboard, wake lock,
// local date and time, location and heading, user folders, file and folder listings, free space,
// URLs and pack installation.
//
// Paths and URIs from scripts are checked by ScriptAPIPaths before anything touches a file or a
// host hook: listings and free space by the listing roots, pack URIs as URIs read; a refused
// argument gives the function's default and reaches no hook. Listings are appended sorted
// (case-insensitive, then bytewise). The timestamp text is the whole 64-bit time.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace VLMX { class AIVariable; }

namespace Corvane { namespace EngineCore {

class GFXDevice;

class AIScriptAPI_System : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_System)

    static constexpr uint32_t kOSTypeLinux      = 4;
    static constexpr uint32_t kMaxClientValues  = 32;               // arguments and results of a host function
    typedef AIVariable::TableType Table;

    // Operating system, device and screen
    static uint32_t     GetOSType               ( )                 { return kOSTypeLinux; }
    static bool         GetOSVersion            ( uint32_t &iMajor, uint32_t &iMinor, uint32_t &iBugfix );
    static bool         GetOSVersionString      ( String &sOut );   // "Linux " and the release; false when unknown
    static uint32_t     GetOSLanguage           ( );
    static const char  *GetGPUModelDescription  ( );                // "" while the device is not initialised
    static const char  *GetGPUDriverDescription ( );
    static bool         GetGPUCapability        ( const GFXDevice *p, uint32_t iCapability );
    static bool         GetGPUCapability        ( uint32_t iCapability )    { return GetGPUCapability(GetDevice(), iCapability); }
    static const char  *GetDeviceUniqueIdentifier( );               // null when there is no text
    static const char  *GetDeviceModel          ( );
    static const char  *GetDeviceName           ( );
    static uint32_t     GetSupportedScreenResolutionCount( );
    static bool         GetSupportedScreenResolutionAt( uint32_t i, uint16_t &iWidth, uint16_t &iHeight );
    static bool         GetCurrentScreenResolution( uint16_t &iWidth, uint16_t &iHeight );  // the platform's display query
    static float        GetCurrentScreenPixelAspectRatio( );

    // Client and host
    static uint32_t     GetClientType           ( );
    static const String *GetClientConfigString  ( const String &sName );   // null when not set
    // The host's function of that name with iArguments values (at most 32): the number of results
    // written (at most 32), or -1 when there is no such function
    static int          CallClientFunction      ( const String &sName, uint32_t iArguments, const VLMX::AIVariable *aArguments, VLMX::AIVariable *aResults );
    static bool         OpenURL                 ( const String &sURL, const String &sTarget );  // false: refused
    static String       GetPackAddress          ( const String &sPackURI );                     // the form a pack is installed under
    static bool         Install                 ( const String &sPackURI );                     // false: refused
    static bool         IsInstalled             ( const String &sPackURI );
    static float        GetInstallationStatus   ( const String &sPackURI );                     // -1: refused
    static bool         Launch                  ( const String &sPackURI, const String &sConfURI ); // an empty configuration passes

    // Machine services
    static void         SetWakeLock             ( bool b );
    static void         GetClipboardText        ( String &sOut );   // "" without text
    static void         SetClipboardText        ( const String &s );
    static void         GetHomeDirectory        ( String &sOut );   // with "/"; "" when unknown
    static void         GetDocumentsDirectory   ( String &sOut );
    static void         GetPicturesDirectory    ( String &sOut );
    // The names appended to p (sorted); false, p untouched, when none was found, the table is
    // missing, the folder is refused or the filter is not one name pattern
    static bool         FindFiles               ( Table *p, const String &sDirectory, const String &sFilter );
    static bool         FindDirectories         ( Table *p, const String &sDirectory );
    static bool         GetDirectoryFreeSpace   ( const String &sDirectory, uint32_t &iKiB );   // saturated at 0xFFFFFFFF

    // Date and time (local time; 0 when unknown)
    static uint32_t     GetYear                 ( );
    static uint32_t     GetMonth                ( );                // 0 January
    static uint32_t     GetDayOfMonth           ( );
    static uint32_t     GetDayOfWeek            ( );                // 0 Sunday
    static uint32_t     GetTimeOfDay            ( );                // seconds since midnight
    static void         GetUnixTimestampString  ( String &sOut );

    // Location and heading
    static bool         AreLocationUpdatesSupported( );
    static bool         AreLocationUpdatesEnabled  ( );
    static bool         EnableLocationUpdates      ( bool b );
    static Vector3      GetLastKnownLocation       ( );             // 0, 0, 0 unless enabled
    static bool         AreHeadingUpdatesSupported ( );
    static bool         AreHeadingUpdatesEnabled   ( );
    static bool         EnableHeadingUpdates       ( bool b );
    static float        GetLastKnownHeading        ( );             // -1 unless enabled
    static float        GetLastKnownTrueHeading    ( );

    // Persistent storage: no manager on this platform; the identifiers are recorded when given
    static bool         HasPersistentStorageManager( )              { return false; }
    static bool         OpenPersistentStorageManager( bool bGiven, uint32_t iUserID, uint32_t iSkeletonID );

    // Helpers of the operations above
    static GFXDevice   *GetDevice               ( );                // the Kernel's graphics device, or null
    static bool         IsNamePattern           ( const String &sFilter );
    static void         AppendSorted            ( Table *p, Array<String, 0> &aNames );
};

}} // namespace Corvane::EngineCore
