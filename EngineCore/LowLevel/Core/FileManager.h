#pragma once
// The kernel's one file service: the list of open packs and every lookup over them, plus four kinds
// of slow file work done on the worker "FileManagerThread": preloading whole files into memory,
// validating pack files, writing buffers to disk and keeping streamed files filled. The main thread
// queues work and moves finished work on in Update.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Queue.h"
#include "EngineCore/LowLevel/Core/StaticString.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace Corvane { namespace EngineCore {

class File;
class PakFile;

class FileManager : public Thread
{
public:
    static constexpr uint32_t kQueueCapacity        = 128;
    static constexpr uint32_t kReadChunkSize        = 0x40000;      // worker disk reads: 256 KiB
    static constexpr uint32_t kNotFound             = 0xFFFFFFFF;   // entry size of a file found nowhere
    static constexpr uint32_t kReadAheadSize        = 0x100000;     // reserved preloads up to 1 MiB are read before they become current

    // One unit of work: a preload, a validation or a write.
    struct FileEntry
    {
        static constexpr uint32_t kFlagFailed       = 0x01;
        static constexpr uint32_t kFlagDone         = 0x02;
        static constexpr uint32_t kFlagShared       = 0x04;         // a table still owns it while it is written
        static constexpr uint32_t kFlagReady        = 0x08;         // ready to be written
        static constexpr uint32_t kFlagCancelled    = 0x10;
        // A write entry a table owns may be a transfer file: "<name>.part" kept open from write to
        // write, each write appending oHead then oData; the write marked finish syncs it, closes
        // it and renames it over <name>. A failed write removes it.
        static constexpr uint32_t kFlagKeepOpen     = 0x20;
        static constexpr uint32_t kFlagFinish       = 0x40;

        bool        Has             ( uint32_t f ) const            { return (iFlags.load(std::memory_order_acquire) & f) != 0; }
        void        Set             ( uint32_t f )                  { iFlags.fetch_or(f, std::memory_order_acq_rel); }
        void        Clear           ( uint32_t f )                  { iFlags.fetch_and(~f, std::memory_order_acq_rel); }

        String                  sName;
        uint32_t                iNameKey        = 0;                // of sName when queued here: most name comparisons end at it
        std::atomic<uint32_t>   iFlags          { 0 };
        Buffer                  oData;                              // preload target, or the bytes to write
        Buffer                  oScratch;                           // stored bytes of a packed preload
        uint32_t                iParameter      = 0;                // validation: start offset; write: non-zero appends
        int                     iReadFile       = -1;               // preload between sizing and reading
        std::atomic<uint32_t>   iSize           { 0 };              // 0 unknown, kNotFound not found
        uint32_t                iStoredSize     = 0;                // packed preloads only
        uint32_t                iUseCount       = 0;                // kept files: opens, at most 255
        bool                    bInFlight       = false;            // reserved, not yet current (main thread)
        Buffer                  oHead;                              // transfer file: written ahead of oData
        int                     iDescriptor     = -1;               // transfer file: open between writes
    };

    // Lifetime
                FileManager             ( );
               ~FileManager             ( ) override;               // stops the worker, destroys the packs
    uint32_t    Run                     ( ) override;               // the worker loop
    void        Update                  ( );                        // main thread, once or more per frame
    void        Reset                   ( );                        // drops all work; packs and rejections stay
    void        DumpFileManager         ( );
    // The main thread may wait here between two Update calls instead of spinning on them: true as
    // soon as the worker has finished a pass that did some work since the last wait, or at once
    // when the next Update has work to move on (the worker would wait for it; a preload that
    // cannot get memory within the keep size counts too); false after iMilliseconds without either.
    bool        WaitForProgress         ( uint32_t iMilliseconds );

    // Limits
    void        SetMaxKeepSize          ( uint32_t n )              { iMaxKeepSize = n; }
    uint32_t    GetMaxKeepSize          ( ) const                   { return iMaxKeepSize; }
    void        SetMaxPreloadSize       ( uint32_t n )              { iMaxPreloadSize = n; }
    uint32_t    GetMaxPreloadSize       ( ) const                   { return iMaxPreloadSize; }
    void        SetMaxStreamSize        ( uint32_t n )              { iMaxStreamSize = n; }
    uint32_t    GetMaxStreamSize        ( ) const                   { return iMaxStreamSize; }
    void        SetMaxPreloadingEntry   ( uint32_t n )              { iMaxPreloadingEntry = n; }
    uint32_t    GetMaxPreloadingEntry   ( ) const                   { return iMaxPreloadingEntry; }
    uint32_t    GetPendingPreloadFileCount( );
    uint32_t    GetPendingWriteFileCount( );
    uint32_t    GetPreloadedFileCount   ( ) const                   { return oPreloaded.GetCount(); }
    uint32_t    GetPreloadedBytes       ( ) const                   { return iPreloadedBytes; }

    // Preloads
    bool        PreloadFile             ( const String &sName );
    bool        IsFilePreloading        ( const String &sName );
    bool        IsFilePreloaded         ( const String &sName );
    FileEntry  *GetPreloadingFile       ( const String &sName );
    FileEntry  *GetPreloadedFile        ( const String &sName );
    bool        OpenPreloadedFile       ( const String &sName, Buffer &oOut, uint32_t iOffset, uint32_t iLength );
    bool        AddPreloadedFile        ( const String &sName, uint32_t iSize, const void *pData, bool bKeep );
    bool        RemovePreloadingFile    ( const String &sName );
    bool        RemovePreloadedFile     ( const String &sName );    // empty name: evicts the least used kept file
    void        KeepLoadedFile          ( const String &sName, const Buffer &oData );   // client-mode hand-over from File

    // Validations and rejections
    bool        ValidateFile            ( const String &sName, uint32_t iStartOffset );
    bool        IsFileValidating        ( const String &sName );
    bool        IsFileValidated         ( const String &sName );
    FileEntry  *GetValidatingFile       ( const String &sName );
    FileEntry  *GetValidatedFile        ( const String &sName );
    bool        RemoveValidatingFile    ( const String &sName );
    bool        RemoveValidatedFile     ( const String &sName );
    bool        IsFileRejected          ( const String &sName );
    bool        RemoveRejectedFile      ( const String &sName );

    // Writes (to "<name>.tmp", renamed into place)
    bool        WriteFile               ( const String &sName );    // filled and marked ready later by its caller
    bool        WriteFile               ( const String &sName, const Buffer &oData );
    bool        WriteFile               ( FileEntry *pEntry );      // an entry a table owns
    bool        IsFileWriting           ( const String &sName );
    FileEntry  *GetPendingWrite         ( const String &sName );
    bool        RemoveWriteFile         ( const String &sName );
    void        AbandonTransferFile     ( FileEntry *pEntry );      // off the queue, closed, its part file removed

    // Streams
    void        AddStreamFile           ( File *pFile );
    void        RemoveStreamFile        ( File *pFile );
    void        RemoveStreamFileAt      ( uint32_t i );
    void        RemoveAllStreamFile     ( bool bFreeMemory );

    // Packs (the last added answers first)
    void        AddPakFile              ( PakFile *pPak );
    void        RemovePakFile           ( PakFile *pPak );
    void        RemovePakFileAt         ( uint32_t i );
    void        RemoveAllPakFile        ( bool bDestroy );
    PakFile    *GetPakFileAt            ( uint32_t i )              { return aPaks.GetAt(i); }
    uint32_t    GetPakFileCount         ( ) const                   { return aPaks.GetCount(); }
    bool        OpenFileInPackFile      ( String &sName, Buffer &oOut, uint32_t &iSize, String *pUnused, uint32_t iOffset, uint32_t iLength );
    uint32_t    GetCRCInPackFile        ( const String &sName );
    bool        IsFileInPackFile        ( const String &sName )     { return GetCRCInPackFile(sName) != 0; }
    uint32_t    GetSizeInPackFile       ( const String &sName );
    Thread::Mutex &GetPakReadLock       ( )                         { return aLocks[kLockPakRead]; }  // around every read of a pack's bytes

private:
    enum Lock { kLockPak, kLockPakWorker, kLockPakRead, kLockPreloadQueue, kLockCurrentPreload, kLockCurrentValidation, kLockWrite, kLockStream, kLockWriteDisk, kLockReadAhead, kLockCount };
    typedef Queue<FileEntry *, 32> EntryQueue;

    // Worker passes (each true when it did some work)
    bool        SizePreloads            ( );
    bool        ReadCurrentPreload      ( );
    bool        ReadAhead               ( );                        // reserved queued preloads, in queue order
    void        ReadEntry               ( FileEntry *e );           // the whole file into the reserved data; done
    void        WaitForReadAhead        ( const FileEntry *e );     // main thread: returns once the worker is not reading e
    bool        CheckCurrentValidation  ( );
    bool        WriteCurrent            ( );
    bool        FillStreams             ( );
    bool        HasPendingWork          ( );
    void        WaitForWork             ( bool bPending );
    void        Wake                    ( );                        // new work or stop: the worker runs a pass
    void        SignalProgress          ( );                        // the worker did work: a waiting main thread goes on
    bool        IsUpdateDue             ( );                        // main thread: a start or a finish waits for Update
    bool        FillFromDisk            ( File *pFile, const String &sPath, uint32_t iRoom, bool bUseDiskSize );

    // Update steps
    bool        ReservePreloads         ( );                        // true when it reserved one
    void        FinishPreload           ( );
    bool        StartPreload            ( );                        // true when a preload became current
    void        FinishValidation        ( );
    void        StartValidation         ( );
    void        FinishWrite             ( );
    void        StartWrite              ( );

    // Helpers
    bool        AddPreloadedFileLocked  ( const String &n, uint32_t iSize, const void *pData, bool bKeep );   // queue lock held
    bool        GiveMemory              ( FileEntry *e, uint32_t iSize, const void *pData, bool bKeep );      // the entry found; queue lock held
    String      Normalize               ( const String &sName ) const;
    static uint32_t NameKey             ( const String &sName );    // FNV-1a of the name's bytes
    bool        StartWorker             ( );
    FileEntry  *NewEntry                ( const String &sName );
    void        FreeEntry               ( FileEntry *pEntry );      // shared entries stay with their table
    void        DropEntryData           ( FileEntry *pEntry );      // takes its capacity off the preloaded bytes
    bool        EvictOne                ( );
    void        Reject                  ( const String &sName )     { oRejected.Add(sName, true); }
    void        SetCurrent              ( std::atomic<FileEntry *> &pCurrent, Lock eLock, FileEntry *p );
    bool        IsWritingLocked         ( const String &sName );    // write lock held
    template<class F> bool ForEachPak   ( const String &sName, F &&fAsk );    // last added first, friendly names

    StringHashTable<FileEntry *, 32>    oPreloaded;
    EntryQueue                          oPreloadQueue;
    StringHashTable<FileEntry *, 32>    oValidated;
    EntryQueue                          oValidationQueue;
    EntryQueue                          oWriteQueue;
    Array<File *, 32>                   aStreamFiles;
    StringHashTable<bool, 32>           oRejected;
    Array<PakFile *, 32>                aPaks;
    Thread::Mutex                       aLocks[kLockCount];
    std::atomic<FileEntry *>            pCurrentPreload     { nullptr };
    std::atomic<FileEntry *>            pCurrentValidation  { nullptr };
    std::atomic<FileEntry *>            pCurrentWrite       { nullptr };
    std::atomic<FileEntry *>            pReadAhead          { nullptr };    // the queued preload the worker reads, outside the queue lock
    std::atomic<bool>                   bWriteDone          { false };
    std::atomic<bool>                   bStop               { false };
    std::mutex                          oWakeLock;                  // guards bWake
    std::condition_variable             oWakeCondition;
    bool                                bWake               = false;
    std::mutex                          oProgressLock;              // guards bProgress
    std::condition_variable             oProgressCondition;
    bool                                bProgress           = false;
    uint32_t                            iPreloadedBytes     = 0;
    uint32_t                            iPreloadsInFlight   = 0;
    uint32_t                            iMaxKeepSize        = 0x2000000;
    uint32_t                            iMaxPreloadSize     = 0x1800000;
    uint32_t                            iMaxStreamSize      = 0x400000;
    uint32_t                            iMaxPreloadingEntry = 8;
    Buffer                              oReadBuffer;                // the worker's 256 KiB disk chunk
};

}} // namespace Corvane::EngineCore
