#pragma once
// One file known to the download cache (a pack, an ordinary file, a temporary file held in memory,
// a streamed movie): where it lives on disk, its state bits and the transfer counters that the
// progress queries read. The entry table maps names to entries; its root record's name holds the
// cache root.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/Network/Http/HTTPTransferFailure.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore { class Buffer; } }

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class CacheFileEntry
{
public:
    enum Kind : uint16_t { kKindFile = 0, kKindPack = 1, kKindTemporary = 2, kKindStream = 3, kKindMainPack = 4 };

    static constexpr uint32_t kMaxHeaderSize    = 254;          // of a "ZVC2" header, read with one 255-byte read
    static constexpr uint32_t kMinHeaderSize    = 15;           // tag, day, size, four length bytes, 0x0A
    static constexpr uint32_t kMaxHeaderDay     = 365;          // days of the year from 0
    static constexpr uint32_t kCreatedDataOffset= 4;            // "ZEC2" files
    static constexpr uint32_t kMaxMergedWrite   = 0x400000;     // chunks written through together, bytes
    static constexpr uint32_t kWriteThroughSize = 0x40000;      // a first chunk beyond this goes to the disk at once
    static constexpr int64_t  kMaxTransferSize  = 0x7FFFFFFE;   // counters stay signed 32-bit, -1 and -2 being codes

    enum Flag : uint32_t
    {
        kFlagPackLoaded         = 0x001,    // pack in the file manager (or nothing left to load)
        kFlagPreloadRequested   = 0x002,
        kFlagWritePending       = 0x004,
        kFlagReaderClosed       = 0x008,
        kFlagPaused             = 0x010,
        kFlagCancelled          = 0x020,
        kFlagLastBlock          = 0x040,
        kFlagUploadDone         = 0x080,
        kFlagComplete           = 0x100,
        kFlagHeaderChecked      = 0x200,
        kFlagHeaderNeeded       = 0x400,
        kFlagLocalFile          = 0x800,
    };

                CacheFileEntry      ( )                             { }
               ~CacheFileEntry      ( );                            // its disk write taken off the queue first
                CacheFileEntry      ( const CacheFileEntry & ) = delete;
    CacheFileEntry &operator=       ( const CacheFileEntry & ) = delete;

    void        SetName             ( const String &sNewName );     // and the kind it implies
    bool        LoadCacheHeader     ( const String &sPath );        // a "ZVC2" header; true at once for local and temporary entries
    bool        CheckCreatedFileTag ( const String &sPath );        // a "ZEC2" file; true for local and temporary entries
    bool        WriteCacheHeader    ( uint32_t iDay );              // a new header (and the data behind it) queued for the disk file
    bool        CheckCacheHeader    ( const String &sHeader );      // a response header against the cached copy; stores its validators
    float       GetReceiveProgress  ( bool bLoadPack );             // -1 unknown, -2 failed, 1 complete
    float       GetSendProgress     ( ) const;                      // -1 unknown, -2 failed, 1 finished
    bool        FlushToDisk         ( );                            // the first chunk queued for the disk; true while a write is pending
    // A download writes through a transfer file kept open for its whole run ("<local path>.part",
    // its header first, each chunk handed to the disk without a copy); the write after the last
    // block syncs it and renames it over the local path, so the cache file appears whole or not
    // at all. Begin makes the header from the entry's texts; Abandon drops the part file.
    bool        BeginTransferFile   ( uint32_t iDay );
    void        AbandonTransferFile ( );
    bool        IsTransferFile      ( ) const                       { return bTransferFile.load(); }
    bool        LoadPackFromCache   ( );                            // a complete pack into the file manager, a file preloaded
    void        SetTransferState    ( int64_t iNewExpected, int64_t iNewReceived, bool bLastBlock );    // past 32 bits: failed

    // The "ZVC2" header of a file with these texts, at most 254 bytes: the name is cut first, then
    // validators that still do not fit are left out. Appended to oOut; returns its size.
    static uint32_t BuildCacheHeader( uint32_t iDay, const String &sName, const String &sLastModified,
                                      const String &sETag, const String &sContentLength, EngineCore::Buffer &oOut );

    static bool RequiresValidatedPacks( );                          // the running game's switch: cached packs checked before use

    bool        HasFlag             ( uint32_t f ) const            { return (iFlags.load() & f) != 0; }
    void        SetFlag             ( uint32_t f )                  { iFlags.fetch_or(f); }
    void        ClearFlag           ( uint32_t f )                  { iFlags.fetch_and(~f); }
    void        FreeChunks          ( );
    void        DropEmptyChunks     ( );                            // leading chunks without data, but the last, to the pool
    // Chunk buffers of every entry come from one pool and go back to it: a download reuses the
    // same few buffers instead of a fresh allocation per chunk. The pool keeps at most
    // kPooledChunks, so memory shrinks again after a burst.
    static constexpr uint32_t kPooledChunks = 4;
    static EngineCore::Buffer *TakeChunk( uint32_t iCapacity );    // empty, at least that capacity; null when memory ran out
    static void ReturnChunk         ( EngineCore::Buffer *p );      // emptied and kept, or freed past the cap
    static uint32_t GetPooledChunkCount( );
    uint64_t    GetBufferedBytes    ( );                            // data held in the chunks

    String                  sLocalPath;
    String                  sName;
    // The flags and the receive counters are read by the File hooks on the file manager's thread
    // while the main thread's transfer writes them
    std::atomic<uint32_t>   iFlags              { kFlagHeaderNeeded };
    uint16_t                iKind               = kKindFile;
    uint32_t                iHeaderDay          = 0;
    uint16_t                iDataOffset         = 0;
    String                  sLastModified;
    String                  sETag;
    String                  sContentLength;
    EngineCore::Array<EngineCore::Buffer *, 0> aChunks;             // owned, oldest first
    EngineCore::FileManager::FileEntry *pDiskWrite  = nullptr;      // owned; made on the first flush
    EngineCore::Thread::Mutex oLock;                                // guards the chunk queue
    std::atomic<int32_t>    iReceived           { -1 };
    std::atomic<int32_t>    iExpected           { 0 };
    int32_t                 iSent               = -1;
    int32_t                 iToSend             = 0;
    uint32_t                iDiskWrites         = 0;            // writes queued for the disk file (headers and write-throughs)
    // A pack downloaded into the cache folder is checked (header and entry table) once it is whole
    // on disk, before its progress reads complete
    std::atomic<bool>       bVerifyPack         { false };
    // A reader has the streamed entry open (through File's open hook, until its close): it takes
    // the bytes as they come, so a download that gets ahead of it waits for it
    std::atomic<bool>       bStreamReader       { false };
    // Whether the server of the transfer has answered (its head came: main thread); the HTTP
    // manager tells whether it has connected
    bool                    bAnswered           = false;
    // Why the last transfer failed; progress queries from the file manager's thread may note it too
    void        SetFailure          ( const HTTPTransferFailure &o );
    void        NoteFailure         ( HTTPTransferFailure::Cause e, uint64_t iLimit = 0 );   // unless a cause is known
    HTTPTransferFailure GetFailure  ( ) const;

private:
    bool        FlushTransferFile   ( EngineCore::FileManager &oFiles );    // the transfer lock held
    void        DropTransferFile    ( );                                    // the transfer lock held
    // Progress queries may come from the file manager's thread (through File's open hook) while
    // the main thread receives: the transfer file's state changes under this lock
    std::mutex              oTransferLock;
    std::atomic<bool>       bTransferFile       { false };      // this download writes through its part file
    bool                    bHeadQueued         = false;        // the header went out with the first write
    bool                    bFinishQueued       = false;        // the last write (sync and rename) is queued
    mutable std::mutex      oFailureLock;
    HTTPTransferFailure     oFailure;
};

// Names to entries; destroying it destroys every entry
class CacheFileTable
{
public:
                CacheFileTable      ( )                             { }
               ~CacheFileTable      ( );
                CacheFileTable      ( const CacheFileTable & ) = delete;
    CacheFileTable &operator=       ( const CacheFileTable & ) = delete;

    CacheFileEntry *Find            ( const String &sName );        // null when absent
    bool        Insert              ( const String &sName, CacheFileEntry *pEntry );   // takes the entry; false when present
    bool        Remove              ( const String &sName );        // destroys the entry
    uint32_t    GetCount            ( ) const                       { return aEntries.GetCount(); }
    CacheFileEntry *GetAt           ( uint32_t i )                  { return *aEntries.GetAt(i); }

    CacheFileEntry          oRoot;                                  // its name is the cache root
    EngineCore::StringHashTable<CacheFileEntry *, 0> aEntries;
};

}} // namespace Corvane::ClientCore
