#pragma once
// The client's download cache: one entry per file a game or the client asked for, where each file
// lives on disk, the transfer of local sources, progress queries, and emptying the cache folder.
// The client engine binds it to the Kernel and the network manager, points it at a cache folder for
// each pack it loads and destroys it at shutdown. Network sources are fetched through the network
// manager's HTTP connection manager, whose main-thread pump hands each block to the receive callbacks
// below; they gather blocks in chunks and write them through behind a "ZVC2" header. Main thread only.

#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Network/Http/HTTPTransferFailure.h"

#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore { class Buffer; class Kernel; } }

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class CacheFileEntry;
class CacheFileTable;
class NetworkManager;

class CacheManager
{
public:
                CacheManager            ( );
               ~CacheManager            ( );
                CacheManager            ( const CacheManager & ) = delete;
    CacheManager &operator=             ( const CacheManager & ) = delete;

    void        Init                    ( EngineCore::Kernel *pNewKernel, NetworkManager *pNewNetwork );

    // Folder changes (the root is the pack the client loads, or empty)
    void        BuildCacheFolderPath    ( const String &sFolder );
    void        ResetEntryTable         ( const String &sRoot );
    void        SetCacheFolder          ( const String &sRoot );
    const String &GetCacheFolder        ( ) const                   { return sCacheFolder; }
    const String &GetCacheRoot          ( ) const                   { return sCacheRoot; }
    void        SetConfiguredFolder     ( const String &s )         { sConfiguredFolder = s; }

    // Files
    String      BuildLocalFileName      ( const String &sName ) const;
    CacheFileEntry *CreateEntry         ( const String &sName );    // null without a table
    CacheFileEntry *FindEntry           ( const String &sName ) const;
    void        AddFile                 ( const String &sCacheName, const String &sURL, const String &sCookie,
                                          const String &sPostData, bool bStream, bool bNoName );
    float       GetFileStatus           ( const String &sName, bool bLoadPack );   // -1 unknown, 1 complete
    HTTPTransferFailure GetFailure      ( const String &sName ) const;              // why its last transfer failed (none: not known)
    bool        HasReachedServer        ( const String &sName ) const;              // its transfer connected, or its server answered
    static float GetFileStatusCallback  ( const String &sName, void *pCacheManager );
    uint16_t    GetFileDataOffset       ( const String &sName ) const;             // 0 without an entry
    float       GetFileSendStatus       ( const String &sName );                    // -1 unknown
    bool        CreateFile              ( const String &sName, const EngineCore::Buffer &oData );  // "ZEC2" file, or held in memory
    bool        SendFile                ( const String &sName, const String &sURL );   // upload, or a copy to a "file://" URL
    bool        RemoveFile              ( const String &sName );    // the entry, its preloaded copy and its cache file
    void        PauseFileReceive        ( const String &sName );
    void        ResumeFileReceive       ( const String &sName );

    // Per-request callbacks of the HTTP transfers; user data: the entry and the manager.
    // Results: 0 finished, -2 failed, -16 offer the block again, -256 paused, else received + 3.
    static int32_t ReceiveFileCallback  ( const uint8_t *pData, int32_t iSize, uint32_t iContentLength, bool bLastBlock,
                                          const String &sHeaders, void *pEntry, void *pCacheManager );
    static int32_t ReceivePackCallback  ( const uint8_t *pData, int32_t iSize, uint32_t iContentLength, bool bLastBlock,
                                          const String &sHeaders, void *pEntry, void *pCacheManager );
    static void ReceiveFailureCallback  ( const HTTPTransferFailure &o, void *pEntry, void *pCacheManager );
    // The Kernel's cache hooks (user data: the manager). What arrives here comes from scripts and
    // plug-ins: local names and sources pass FileConfinement. A "file://" cache name lies in the
    // cache folder; a local source is copied into the cache from the file that was checked.
    static void AddFileCallback         ( const String &sName, const String &sURL, const String &sPostData, bool bStream, void *pCacheManager );
    static float GetFileSendStatusCallback( const String &sName, void *pCacheManager );
    static void PauseFileReceiveCallback( const String &sName, void *pCacheManager );
    static void ResumeFileReceiveCallback( const String &sName, void *pCacheManager );
    static bool CreateFileCallback      ( const String &sName, const EngineCore::Buffer &oData, void *pCacheManager );
    static bool SendFileCallback        ( const String &sName, const String &sURL, void *pCacheManager );
    static bool DeleteFileCallback      ( const String &sName, void *pCacheManager );   // false when a file it should remove stays
    static void ClearCallback           ( void *pCacheManager );


    // File's cache hooks; may run on the file manager's thread
    static bool OpenCacheFileCallback   ( String &sPath, EngineCore::Buffer &oStream, float &fProgress, uint32_t &iDataOffset,
                                          uint32_t &iFileSize, void *pCacheManager );
    static bool CloseCacheFileCallback  ( const String &sPath, void *pCacheManager );
    static int32_t SendProgressCallback ( const uint8_t *pData, int32_t iSent, uint32_t iContentLength, bool bLastBlock,
                                          const String &sHeaders, void *pEntry, void *pCacheManager );  // iSent: bytes so far
    static bool IsPausedCallback        ( void *pEntry, void *pCacheManager );
    static bool IsCancelledCallback     ( void *pEntry, void *pCacheManager );     // true without an entry

    // Emptying
    void        Empty                   ( );                        // every file and folder in the cache folder
    void        DeleteAllFiles          ( );                        // every file in the cache folder
    uint64_t    GetCacheSize            ( ) const;                  // bytes of the regular files in the cache folder
    bool        IsCacheFileValid        ( const String &sPath ) const;  // "ZEC2", or "ZVC2" at most 30 days old
    bool        IsHeaderDayTooOld       ( uint32_t iDay ) const;    // more than 30 days before the day of year
    void        DumpContent             ( ) const;                  // every entry's chunk sizes to the log

    // Switches
    void        SetEmptyOnChange        ( bool b )                  { bEmptyOnChange = b; }
    bool        GetEmptyOnChange        ( ) const                   { return bEmptyOnChange; }
    void        SetCheckHeaders         ( bool b )                  { bCheckHeaders = b; }     // the client's reuse switch
    bool        GetCheckHeaders         ( ) const                   { return bCheckHeaders; }
    void        SetLoadPacks            ( bool b )                  { bLoadPacks = b; }        // the client's alternative-status switch
    bool        GetLoadPacks            ( ) const                   { return bLoadPacks; }
    uint32_t    GetDayOfYear            ( ) const                   { return iDayOfYear; }
    // Largest download one entry may hold; a transfer that announces or passes it fails (-2) and
    // leaves no partial file. Far beyond any game's file by default.
    static constexpr uint64_t kDefaultMaxEntrySize = 1ull << 30;
    void        SetMaxEntrySize         ( uint64_t n )              { iMaxEntrySize = n; }
    uint64_t    GetMaxEntrySize         ( ) const                   { return iMaxEntrySize; }
    // Largest amount one entry may hold in memory: a temporary entry (its whole body), a stream
    // (what its reader has not taken yet), any entry whose bytes cannot go to a cache file. Past
    // it the transfer fails (-2) and its chunks go; an announced length past it fails at once,
    // but for a stream. A stream whose reader has it open waits for the reader instead.
    static constexpr uint64_t kDefaultMaxMemoryEntrySize = 64ull << 20;
    void        SetMaxMemoryEntrySize   ( uint64_t n )              { iMaxMemoryEntrySize = n; }
    uint64_t    GetMaxMemoryEntrySize   ( ) const                   { return iMaxMemoryEntrySize; }
    CacheFileTable *GetEntryTable       ( ) const                   { return pTable; }

private:
    bool        IsInsideCacheFolder     ( const String &sPath ) const;
    void        CreateCacheFolder       ( );
    bool        StartTransfer           ( CacheFileEntry *e, const String &sURL, const String &sCookie,
                                          const String &sPostData, bool bPackCallback );
    int32_t     Receive                 ( CacheFileEntry &e, bool bPack, const uint8_t *pData, int32_t iSize,
                                          uint32_t iContentLength, bool bLastBlock, const String &sHeaders );
    String      WithoutWorkPath         ( const String &sName ) const;
    static bool KeyOf                   ( const String &sName, String &sKey );    // a hook's name as an entry key
    static bool SaveCopy                ( const String &sURL, const EngineCore::Buffer &oData );
    bool        DropEntryFiles          ( CacheFileEntry &e );      // the entry's state and files, under its lock; false when its file stays
    void        AddLocalCopy            ( const String &sKey, const String &sSource, bool bNoName );
    CacheFileEntry *FindForFile         ( const String &sPath, bool bTails ) const;   // under the lock
    bool        AppendBlock             ( CacheFileEntry &e, bool bLockAlways, const uint8_t *pData, uint32_t iSize );
    int32_t     FailTransfer            ( CacheFileEntry &e );      // -2; the partial file this transfer wrote goes
    bool        IsWriteThrough          ( const CacheFileEntry &e, bool bPack ) const;
    bool        IsHeldInMemory          ( const CacheFileEntry &e, bool bPack ) const;
    int32_t     CheckMemoryLimit        ( CacheFileEntry &e, int32_t iSize, uint32_t iContentLength );   // 0 go on, -16 wait, -2 failed
    static void EndWithSeparator        ( String &s );

    NetworkManager         *pNetwork                = nullptr;
    EngineCore::Kernel     *pKernel                 = nullptr;
    CacheFileTable         *pTable                  = nullptr;      // owned
    String                  sCacheFolder;                           // ends with a backslash
    String                  sCacheRoot;
    String                  sConfiguredFolder;
    bool                    bFolderCreated          = false;
    bool                    bCheckHeaders           = true;
    bool                    bEmptyOnChange          = false;
    std::mutex              oLock;                                  // guards the table replacement
    uint32_t                iDayOfYear              = 0;
    bool                    bLoadPacks              = true;
    uint64_t                iMaxEntrySize           = kDefaultMaxEntrySize;
    uint64_t                iMaxMemoryEntrySize     = kDefaultMaxMemoryEntrySize;
};

}} // namespace Corvane::ClientCore
