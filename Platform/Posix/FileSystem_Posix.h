#pragma once
// POSIX side of the engine's file-system calls: the file utilities and the in-memory file reach the
// operating system only through here. Every path given to this class may use "\\" or "/" as its
// separator: backslashes are turned into "/" before the system sees the path.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Corvane { namespace EngineCore {

class FileSystem_Posix
{
public:
    static constexpr uint32_t kMaxPathLength = 4096;                // bytes with the terminator

    struct Info
    {
        bool        bDirectory      = false;
        bool        bSymbolicLink   = false;                        // only reported when links are not followed
        uint64_t    iSize           = 0;
        int64_t     iCreationTime   = 0;                            // seconds since 1970 (birth time, else status change)
        int64_t     iAccessTime     = 0;
        int64_t     iWriteTime      = 0;
        uint32_t    iCreationNs     = 0;
        uint32_t    iAccessNs       = 0;
        uint32_t    iWriteNs        = 0;
    };

    struct LocalTime                                                // calendar fields in local time
    {
        uint16_t    iYear, iMonth, iDayOfWeek, iDay, iHour, iMinute, iSecond, iMilliseconds;
    };

    // Called with the name of each step of an atomic write ("open", "write", "sync", "close",
    // "rename"); returning false makes that step fail. Test hook, null in the engine.
    typedef bool  (*FaultHook)          ( const char *pStep );
    // One directory entry (bDirectory follows links, bLink tells a link); return false to stop.
    typedef bool  (*EntryCallback)      ( const char *pName, bool bDirectory, bool bLink, void *pUser );

    // Queries
    static bool         GetInfo             ( const char *pPath, Info &oInfo, bool bFollowLinks );
    static bool         Exists              ( const char *pPath );  // file, folder or link
    static bool         IsDirectory         ( const char *pPath );  // a folder, links followed
    static bool         IsRegularFile       ( const char *pPath );  // a plain file (no folder, pipe or device), links followed
    static bool         GetFreeSpace        ( const char *pPath, uint64_t &iBytes );   // available to the caller
    static int64_t      GetCurrentTime      ( uint32_t &iNanoseconds );
    static void         ToLocalTime         ( int64_t iSeconds, uint32_t iNanoseconds, LocalTime &oOut );

    // Listing (never "." or ".."). Search takes a folder joined with a file-name pattern in which
    // '*' and '?' are wildcards and letters match without regard to case, as the Windows search does.
    static bool         List                ( const char *pFolder, EntryCallback pCallback, void *pUser );
    static bool         Search              ( const char *pPattern, EntryCallback pCallback, void *pUser );
    static bool         MatchPattern        ( const char *pPattern, const char *pName );

    // Files
    static FILE        *Open                ( const char *pPath, const char *pMode );
    static FILE        *OpenStream          ( int iFile );          // "rb" on a descriptor, taken over (closed on failure)
    // Whole-file reads without stdio: a descriptor, the size of a regular file, positioned reads
    static int          OpenRead            ( const char *pPath );  // -1 when it cannot be opened
    static bool         GetRegularFileSize  ( int iFile, uint64_t &iSize ); // false when not a regular file
    static bool         GetOpenInfo         ( int iFile, Info &oInfo );     // of an open descriptor; no birth time
    static int64_t      ReadAt              ( int iFile, void *p, uint32_t n, uint64_t iOffset ); // 0 at the end, -1 on error
    static void         Close               ( int iFile );
    static bool         RemoveFile          ( const char *pPath );  // a link is removed, not its target
    static bool         CopyFile            ( const char *pFrom, const char *pTo, bool bFailIfExists );
    static bool         ProbeWritable       ( const char *pPath );  // can be written; an existing file is left as it is
    static bool         WriteFileAtomic     ( const char *pPath, const void *pData, size_t iSize );  // "<path>.tmp", sync, rename
    static bool         AppendToFile        ( const char *pPath, const void *pData, size_t iSize );  // created when missing, as "ab"
    // A file written over many calls through one descriptor: "<path>.part" while it is written,
    // synced and renamed over the path when finished, removed when abandoned
    static int          OpenTransferFile    ( const char *pPath );  // truncated "<path>.part"; -1 on failure
    static bool         WriteToDescriptor   ( int iFile, const void *pData, size_t iSize );
    static void         StartWriteBack      ( int iFile );          // the disk starts on what was written, without waiting
    static bool         FinishTransferFile  ( int iFile, const char *pPath );  // sync, close, rename; closed either way
    static void         AbandonTransferFile ( int iFile, const char *pPath );  // close (when open) and remove "<path>.part"
    static void         SetFaultHook        ( FaultHook p )         { pFaultHook = p; }

    // Descriptors of a path that holds no link: from the root folder, every component is opened
    // with O_NOFOLLOW under the one before, so that a link anywhere on the way fails the open
    // (errno ELOOP) rather than leading it elsewhere. The path is absolute and holds no ".", ".."
    // or empty component. -1 on failure, errno set.
    static int          OpenFileNoFollow    ( const char *pPath );  // a regular file for reading (EISDIR or EINVAL otherwise)
    static FILE        *OpenStreamNoFollow  ( const char *pPath );  // the same as a stream ("rb")
    static int          OpenFolderNoFollow  ( const char *pPath, bool bCreate );   // bCreate: missing folders are made
    // On an open folder: one name in it, never followed when it is a link
    static bool         WriteFileIn         ( int iFolder, const char *pName, const void *pData, size_t iSize );  // temporary file, sync, rename
    static bool         RemoveFileIn        ( int iFolder, const char *pName );    // no folder; a link itself, not its target
    static bool         ListFolder          ( int iFolder, EntryCallback pCallback, void *pUser );
    static bool         GetFreeSpace        ( int iFolder, uint64_t &iBytes );

    // Folders
    static bool         MakeDirectory       ( const char *pPath );  // one level
    static bool         RemoveDirectory     ( const char *pPath );  // an empty folder
    static bool         RemoveDirectoryTree ( const char *pPath );  // contents first; links are removed, never followed

private:
    static bool         MapPath             ( const char *pPath, char *pOut );  // false when null, empty or too long
    static bool         TransferPath        ( const char *pPath, char *pOut, char *pPart ); // the path and "<path>.part"
    static bool         RemoveTreeAt        ( int iParent, const char *pName, uint32_t iDepth );
    static int          OpenNoFollow        ( const char *pPath, bool bFolder, bool bCreate );
    static bool         ListEntries         ( void *pDir, int iDir, EntryCallback pCallback, void *pUser );
    static bool         Step                ( const char *pStep )   { return pFaultHook == nullptr || pFaultHook(pStep); }

    static FaultHook    pFaultHook;
};

}} // namespace Corvane::EngineCore
