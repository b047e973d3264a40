/*
 * Gives the engine one class of static functions, so there is no object to create and calls need
 * no set order. Most functions report success as a bool and pass data back through reference
 * parameters. The forms that take a Pool lead to the same disk paths as those without one. The
 * persistent-pool setters and getters only store and return the static fields at the end of the
 * class, which are public and shared by the whole program.
 */
#pragma once
// Static file-system operations on the disk (never packs): queries, copies, deletion, file times,
// folder listing and creation, free space, URL-like texts to file names, storage-pool forms and a
// persistent save-data pool that this platform does not offer. Paths may use "/" or "\\".

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <cstdio>

namespace Corvane { namespace EngineCore {

// Used only by reference in this header, so a declaration is enough and the full type is left to
// the source file.
class Buffer;

class FileUtils
{
public:
    // A point in time split into calendar fields, in local time when it is filled by the getters
    // below. It carries no time zone. Comparisons and differences ignore iDayOfWeek, so a caller
    // who fills the fields by hand may leave it at 0.
    struct FileTime
    {
        uint16_t    iYear           = 0;
        uint16_t    iMonth          = 0;                            // 1 to 12
        uint16_t    iDayOfWeek      = 0;                            // 0 Sunday
        uint16_t    iDay            = 0;
        uint16_t    iHour           = 0;
        uint16_t    iMinute         = 0;
        uint16_t    iSecond         = 0;
        uint16_t    iMilliseconds   = 0;
    };

    // Most functions ignore the value; FileWritable returns false for one outside these three.
    enum Pool : uint32_t { kPool0 = 0, kPool1 = 1, kPool2 = 2 };     // every area is the ordinary file system

    // Queries and single files
    static bool         FileExists              ( const String &sPath );    // a folder counts too
    static bool         IsRegularFile           ( const String &sPath );    // a plain file: no folder, pipe or device
    // False for a folder, for a file that cannot be opened for reading and for a size above
    // 4294967295 bytes; iSize then keeps its value.
    static bool         GetFileSize             ( const String &sPath, uint32_t &iSize );
    // The CRC-32 of zlib over the whole file: the nine characters 123456789 give 0xCBF43926. iCrc
    // is written only when the whole file could be read.
    static bool         ComputeFileCrc32        ( const String &sPath, uint32_t &iCrc );
    static bool         CopyFile                ( const String &sFrom, const String &sTo, bool bFailIfExists );
    // In a non-Unicode build the Windows headers turn CopyFile into CopyFileA by macro. A call
    // rewritten that way finds the same operation here.
    static bool         CopyFileA               ( const String &sFrom, const String &sTo, bool bFailIfExists ) { return CopyFile(sFrom, sTo, bFailIfExists); }
    static bool         DeleteFile              ( const String &sPath );
    static bool         GetFileCreationTime     ( const String &sPath, FileTime &oTime );
    static bool         GetFileLastAccessTime   ( const String &sPath, FileTime &oTime );
    static bool         GetFileLastWriteTime    ( const String &sPath, FileTime &oTime );
    // Gives -1 when a is earlier, 1 when it is later and 0 when they are equal down to the
    // millisecond.
    static int          CompareFileTime         ( const FileTime &a, const FileTime &b );
    // oTolerance is no point in time: each of its fields holds the difference allowed in that
    // field.
    static int          CompareFileTime         ( const FileTime &a, const FileTime &b, const FileTime &oTolerance );
    static int64_t      DeltaFileTime           ( const FileTime &a, const FileTime &b );   // seconds a - b
    // Positive for a time in the past: one minute ago gives 60.
    static int64_t      DeltaFileTimeFromNow    ( const FileTime &a );                      // seconds now - a
    // A dot is refused too, so "save_01" passes and "save.dat" does not. An empty name passes, as
    // it holds no wrong character.
    static bool         IsValidFileName         ( const String &sName );    // letters, digits and '_' only
    // Works in place and can make the text shorter. It only rewrites the text, and the result may
    // still hold characters that IsValidFileName refuses.
    static void         ConvertToValidFileName  ( String &sText );
    static void         ConvertToValidDirectoryName( String &sText )       { ConvertToValidFileName(sText); }

    // Confinement: joins a root and a relative name that comes from outside (pack entries, script
    // file names, cache names from URLs, plug-in names). Refuses "..", absolute paths, drive
    // prefixes, NUL and control characters, after %XX escapes are decoded when asked.
    static bool         JoinConfined            ( const String &sRoot, const String &sName, String &sOut, bool bDecodeEscapes = false );
    // Takes a counted length, so a NUL inside the name is found and refused instead of ending the
    // check early. An empty or null name is refused as well. The test looks at the text only and
    // does not touch the disk.
    static bool         IsConfinedName          ( const char *pName, uint32_t iLength );

    // Folders
    static bool         DirectoryExists         ( const String &sPath );
    // Also true when the folder was there before the call.
    static bool         CreateDirectory         ( const String &sPath );    // every missing level
    static bool         CreateDirectoryA        ( const String &sPath )     { return CreateDirectory(sPath); }
    static bool         DeleteDirectory         ( const String &sPath, bool bRecursive );
    // Both folders must exist, and files already in sTo stay unless a copy replaces them. Equal
    // paths return true without any work.
    static bool         CopyDirectoryContent    ( const String &sFrom, const String &sTo, bool bFailIfExists );
    // Adds to aNames without clearing it, and returns true only if this call added something.
    // Folders that match are left out.
    static bool         FindFiles               ( const String &sPattern, Array<String, 0> &aNames );
    static bool         FindDirectories         ( const String &sFolder, Array<String, 0> &aNames );
    // In units of 1024 bytes, which lets 32 bits reach 4 TiB; anything above reads as the largest
    // value.
    static bool         GetDirectoryFreeSpace   ( const String &sPath, uint32_t &iKiB );

    // Storage-pool forms
    static bool         SaveFileBuffer          ( Pool ePool, const String &sPath, const Buffer &oBuffer );
    static bool         LoadFileBuffer          ( Pool ePool, const String &sPath, Buffer &oBuffer );
    static bool         FileWritable            ( Pool ePool, const String &sPath );   // never truncates
    static bool         DirectoryExists         ( Pool, const String &sPath )              { return DirectoryExists(sPath); }
    static bool         CreateDirectory         ( Pool, const String &sPath )              { return CreateDirectory(sPath); }
    static bool         DeleteDirectory         ( Pool, const String &sPath, bool bRec )   { return DeleteDirectory(sPath, bRec); }
    static bool         DeleteFile              ( Pool, const String &sPath )              { return DeleteFile(sPath); }
    // Does not count links and does not follow them. An empty folder gives true and 0.
    static bool         GetDirectorySize        ( Pool ePool, const String &sFolder, uint32_t &iBytes );
    // Gives paths that begin with sFolder, where FindFiles gives bare names. With bRecursive the
    // pattern also picks the subfolders to enter, so "*.txt" skips a folder named "data" while "*"
    // walks them all.
    static bool         FindFilesInDirectory    ( Pool ePool, const String &sFolder, const String &sPattern, bool bRecursive, Array<String, 0> &aPaths );

    // Persistent pool: not offered here; the checks pass and the manager never runs
    static bool         CheckPersistentPoolDevice               ( )         { return true; }
    static bool         CheckPersistentPoolStorageSpace         ( )         { return true; }
    static bool         CheckPersistentPoolStorageWriteAccess   ( )         { return true; }
    static bool         CheckPersistentPoolFileExistence        ( )         { return true; }
    static bool         CheckPersistentPoolFileValidity         ( )         { return true; }
    static bool         HasPersistentPoolManager                ( )         { return false; }
    static bool         StartPersistentPoolManager              ( )         { return false; }
    static void         UpdatePersistentPoolManager             ( )         { }
    static void         UpdatePersistentPool                    ( )         { }
    static bool         SetPersistentPoolProductID              ( const char *pText );
    static bool         SetPersistentPoolUserID                 ( uint32_t i )  { iPersistentPoolUserID = i; return true; }
    static bool         SetPersistentPoolProductName            ( const char *pText );
    static bool         SetPersistentPoolProductParentalLevel   ( uint8_t i )   { iPersistentPoolProductParentalLevel = i; return true; }
    static bool         SetPersistentPoolNuiSkeletonTrackingID  ( uint32_t i )  { iPersistentPoolNuiSkeletonTrackingID = i; return true; }
    static bool         SetPersistentPoolSavedataTitle          ( const char *pText );
    static bool         SetPersistentPoolSavedataDetails        ( const char *pText );
    static bool         SetPersistentPoolFailIfExists           ( bool b )      { bPersistentPoolFailIfExists = b; return true; }
    static bool         IsPersistentPoolManagerRunning          ( )         { return bPersistentPoolManagerRunning; }
    static bool         IsPersistentPoolBusy                    ( )         { return bPersistentPoolBusy; }
    // Returns false and changes nothing while the busy flag is set.
    static bool         ClearPersistentPoolLastOperationResult  ( );
    static int          GetPersistentPoolLastOperationResult    ( )         { return iPersistentPoolLastOperationResult; }
    static uint32_t     GetPersistentPoolLastOperationMissingSpace( )       { return iPersistentPoolLastOperationMissingSpace; }
    // Forgets the device number and leaves the other settings as they are.
    static void         ClosePersistentPoolDevice               ( )         { iPersistentPoolDeviceID = 0; }

    // Persistent-pool settings
    static char         aPersistentPoolProductID[16];
    static uint32_t     iPersistentPoolUserID;
    static char         aPersistentPoolProductName[128];
    static uint8_t      iPersistentPoolProductParentalLevel;
    static uint32_t     iPersistentPoolNuiSkeletonTrackingID;
    static char         aPersistentPoolSavedataTitle[128];
    static char         aPersistentPoolSavedataDetails[1024];
    static bool         bPersistentPoolFailIfExists;
    // No function of this class sets this flag or the busy flag below; both start as false.
    static bool         bPersistentPoolManagerRunning;
    static bool         bPersistentPoolBusy;
    static int          iPersistentPoolLastOperationResult;
    static uint32_t     iPersistentPoolLastOperationMissingSpace;
    static uint32_t     iPersistentPoolDeviceID;

private:
    // Lets the three public time getters share GetFileTime, which picks the matching pair of
    // seconds and nanoseconds.
    enum TimeKind { kCreationTime, kAccessTime, kWriteTime };
    static bool         GetFileTime             ( const String &sPath, TimeKind eKind, FileTime &oTime );
    // The recursive part of FindFilesInDirectory. iDepth starts at 0 and grows by one per level,
    // which ends the walk in very deep trees.
    static bool         FindInDirectory         ( const String &sFolder, const String &sPattern, bool bRecursive, Array<String, 0> &aPaths, uint32_t iDepth );
};

}} // namespace Corvane::EngineCore

// Stream helpers kept for code that expects them
extern "C" long   _FSIZE  ( FILE *pStream );                                             // size, position kept
// Seeks to iOffset from the start before reading, and returns 0 when the seek fails or a pointer
// is null.
extern "C" size_t _FREAD  ( void *pTarget, size_t iSize, size_t iCount, FILE *pStream, long iOffset );
