/*
 * Runs preloads, validations, file writes and stream refills on one worker thread, while the main
 * thread queues requests and moves them on in Update. An entry waits in a queue, becomes the one
 * current entry of its kind, is processed by the worker and marked done, and is then finished by
 * Update; small preloads may be read while still queued. Finished preloads and validations stay in
 * tables keyed by normalised name, and failures go to the list of rejected names. Flags and atomic
 * pointers pass entries between the threads, and a lock per queue or current entry keeps the main
 * thread from freeing what the worker is using. Wake tells the worker of new work, and
 * SignalProgress tells a waiting main thread that Update has something to do.
 */
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

bool BeginsWith( const String &s, const String &sPrefix )
{
    // An empty prefix matches nothing. Without that test an unset alternative work path would
    // match every name in Normalize.
    return !sPrefix.IsEmpty() && s.GetLength() >= sPrefix.GetLength()
        && std::memcmp(s.GetBuffer(), sPrefix.GetBuffer(), sPrefix.GetLength()) == 0;
}

String Tail( const String &s, uint32_t iFrom )
{
    String r;
    // A start at or past the end gives an empty string.
    if (iFrom < s.GetLength()) r.AddData(s.GetLength() - iFrom, s.GetBuffer() + iFrom);
    return r;
}

int64_t Find( const String &s, const String &sNeedle )
{
    // Returns the offset of the first match. An empty needle gives -1, where strstr would report a
    // match at 0.
    if (sNeedle.IsEmpty() || s.GetLength() < sNeedle.GetLength()) return -1;
    const char *p = std::strstr(s.GetSafeBuffer(), sNeedle.GetSafeBuffer());
    return p ? int64_t(p - s.GetSafeBuffer()) : -1;
}


} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

FileManager::FileManager( )
{
    SetName("FileManagerThread");
    SetPriority(-0.5f);
    SetProcessor(1);
    // The queues get a fixed capacity, so callers test IsFull and report a refused request instead
    // of letting the queue grow.
    oPreloadQueue.Create(kQueueCapacity);
    oValidationQueue.Create(kQueueCapacity);
    oWriteQueue.Create(kQueueCapacity);
    // FillFromDisk reads at most kReadChunkSize bytes at a time into this buffer, so it is made
    // once here.
    oReadBuffer.Reserve(kReadChunkSize);
}

FileManager::~FileManager( )
{
    // The worker has to be gone before anything is freed, as it uses packs and entries. The stop
    // flag is set before Wake so that a sleeping worker sees it when it wakes.
    bStop.store(true, std::memory_order_release);
    Wake();
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    RemoveAllPakFile(true);
    Reset();
    oRejected.RemoveAll(true);
}

bool FileManager::StartWorker( )
{
    // Called by each request that needs the worker; the thread thus starts with the first one and
    // later calls change nothing.
    return IsRunning() || Start();
}

// Passes run back to back while they find work. Work that waits on the main thread or on a
// reader (a reservation, room in a stream) is looked at again after 1 ms or when woken; with nothing
// queued at all the worker sleeps until new work or stop wakes it.
uint32_t FileManager::Run( )
{
    while (!bStop.load(std::memory_order_acquire))
    {
        bool bWorked = false;
        // The stop flag is tested again before each kind of work, so a stop waits for the step in
        // progress and not for a whole pass. Sizing comes first because no preload can get memory
        // or be read before its size is known.
        if (!bStop.load(std::memory_order_acquire)) { bWorked |= SizePreloads(); bWorked |= ReadCurrentPreload(); bWorked |= ReadAhead(); }
        if (!bStop.load(std::memory_order_acquire)) bWorked |= CheckCurrentValidation();
        if (!bStop.load(std::memory_order_acquire)) bWorked |= WriteCurrent();
        if (!bStop.load(std::memory_order_acquire)) bWorked |= FillStreams();
        if (bWorked) SignalProgress();
        else WaitForWork(HasPendingWork());
    }
    // Releases a main thread that may still be waiting for progress when the worker ends.
    SignalProgress();
    return 0;
}

// The flag is set under the lock and the waiter notified after it is released: a waiter woken
// while the lock is still held would only block on it again.
void FileManager::Wake( )
{
    {
        std::lock_guard<std::mutex> oGuard(oWakeLock);
        bWake = true;
    }
    oWakeCondition.notify_one();
}

void FileManager::SignalProgress( )
{
    {
        // The flag stays set until WaitForProgress takes it, so progress made just before the wait
        // begins isn't lost.
        std::lock_guard<std::mutex> oGuard(oProgressLock);
        bProgress = true;
    }
    oProgressCondition.notify_all();
}

// Tells whether calling Update now would move something on. Its tests mirror the conditions in the
// Start, Finish and Reserve steps, so a change to one of those has to be made here too, or
// WaitForProgress may sleep through work or return for nothing.
bool FileManager::IsUpdateDue( )
{
    if (bWriteDone.load(std::memory_order_acquire)) return true;
    FileEntry *e = pCurrentPreload.load(std::memory_order_acquire);
    if (e && e->Has(FileEntry::kFlagDone)) return true;
    e = pCurrentValidation.load(std::memory_order_acquire);
    if (e && e->Has(FileEntry::kFlagDone)) return true;
    // Validations start on the main thread alone, so a queued one with nothing current is due at
    // once.
    if (pCurrentValidation.load(std::memory_order_acquire) == nullptr && oValidationQueue.GetCount() != 0) return true;
    bool bDue = false;
    if (pCurrentWrite.load(std::memory_order_acquire) == nullptr)
    {
        aLocks[kLockWrite].Lock();
        FileEntry **pp = oWriteQueue.GetFirst();
        // Only the front counts: StartWrite doesn't pass over a write that isn't ready.
        bDue = pp && *pp && (*pp)->Has(FileEntry::kFlagReady);
        aLocks[kLockWrite].Unlock();
    }
    if (bDue) return true;
    // Preloads: one sized and not yet reserved while there is room, or a reserved one at the front
    // with nothing current
    aLocks[kLockPreloadQueue].Lock();
    const bool bNoCurrent = pCurrentPreload.load(std::memory_order_acquire) == nullptr;
    for (uint32_t q = 0; q < oPreloadQueue.GetCount() && !bDue; ++q)
    {
        FileEntry *p = *oPreloadQueue.GetAt(q);
        // A cancelled or failed entry is cleared away only when it reaches the front with nothing
        // current, so further back it is no reason to call Update.
        if (p == nullptr || p->Has(FileEntry::kFlagCancelled | FileEntry::kFlagFailed)) { bDue = q == 0 && p != nullptr && bNoCurrent; continue; }
        const uint32_t iSize = p->iSize.load(std::memory_order_acquire);
        // Size 0 means not looked up yet and kNotFound means looked up in vain. A capacity equal
        // to the size is the mark of a reserved entry throughout this class.
        const bool bReserved = iSize != 0 && iSize != kNotFound && p->oData.GetCapacity() == iSize;
        // StartPreload stops at a front entry that the worker is still reading, so an Update would
        // achieve nothing for it yet.
        if (q == 0 && bNoCurrent && bReserved && pReadAhead.load(std::memory_order_acquire) == p) continue;
        if (q == 0 && bNoCurrent && (bReserved || iSize == kNotFound)) bDue = true;
        else if (!bReserved && iSize != 0 && iPreloadsInFlight < iMaxPreloadingEntry) bDue = true;
    }
    aLocks[kLockPreloadQueue].Unlock();
    return bDue;
}

bool FileManager::WaitForProgress( uint32_t iMilliseconds )
{
    // Work that is already due returns at once. Otherwise the call sleeps until a signal or the
    // time limit, and false means that the time ran out.
    if (IsUpdateDue()) return true;
    std::unique_lock<std::mutex> oGuard(oProgressLock);
    oProgressCondition.wait_for(oGuard, std::chrono::milliseconds(iMilliseconds), [this] { return bProgress; });
    const bool b = bProgress;
    bProgress = false;
    return b;
}

void FileManager::WaitForWork( bool bPending )
{
    std::unique_lock<std::mutex> oGuard(oWakeLock);
    // The predicate also covers a Wake that came before the wait, and wake-ups without a cause.
    auto fWoken = [this] { return bWake || bStop.load(std::memory_order_acquire); };
    if (bPending) oWakeCondition.wait_for(oGuard, std::chrono::milliseconds(1), fWoken);
    else oWakeCondition.wait(oGuard, fWoken);
    // Cleared under the same lock that Wake sets it under, so a wake arriving later starts another
    // pass.
    bWake = false;
}

bool FileManager::HasPendingWork( )
{
    aLocks[kLockPreloadQueue].Lock();
    // Queued preloads count because the worker sizes and reads them in the queue. Queued
    // validations and writes aren't counted: they need Update to make them current first, and
    // Update wakes the worker when it does.
    bool bPending = oPreloadQueue.GetCount() != 0;
    aLocks[kLockPreloadQueue].Unlock();
    // Current entries are only looked at, never read: the main thread may free them meanwhile.
    // One that is done keeps the worker polling until Update moves it on.
    bPending |= pCurrentPreload.load(std::memory_order_acquire) != nullptr;
    bPending |= pCurrentValidation.load(std::memory_order_acquire) != nullptr;
    bPending |= pCurrentWrite.load(std::memory_order_acquire) != nullptr;
    aLocks[kLockStream].Lock();
    bPending |= aStreamFiles.GetCount() != 0;
    aLocks[kLockStream].Unlock();
    return bPending;
}

// ---------------------------------------------------------------------------------------------
// Helpers

String FileManager::Normalize( const String &sName ) const
{
    // Needs a living Kernel. Gives the form under which preloads and validations are queued and
    // stored: with the work path "/data/work/", the name "/data/work/ui/a.xml" becomes "ui/a.xml".
    // A name with neither prefix stays as it is.
    const Kernel *pKernel = Kernel::GetInstance();
    const String &sAlternative = pKernel->GetAlternativeWorkPath();
    if (BeginsWith(sName, sAlternative)) return Tail(sName, sAlternative.GetLength());
    const String &sWork = pKernel->GetWorkPath();
    if (BeginsWith(sName, sWork)) return Tail(sName, sWork.GetLength());
    return sName;
}

uint32_t FileManager::NameKey( const String &sName )
{
    // FNV-1a over the name's bytes. Equal keys don't prove equal names: the searches use the key
    // to skip most entries cheaply and then compare the names themselves.
    uint32_t h = 2166136261u;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(sName.GetSafeBuffer());
    for (uint32_t i = 0; i < sName.GetLength(); ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

FileManager::FileEntry *FileManager::NewEntry( const String &sName )
{
    FileEntry *p = Memory::New<FileEntry>();
    if (p)
    {
        // The key is computed from the name here, so sName must not change afterwards, or the
        // searches by key would miss the entry.
        p->sName = sName;
        p->iNameKey = NameKey(sName);
    }
    return p;
}

void FileManager::FreeEntry( FileEntry *pEntry )
{
    // A shared entry is held by a table and the write pipeline at once. It isn't freed here; the
    // side that lets go first clears the flag, and the other then frees it.
    if (pEntry == nullptr || pEntry->Has(FileEntry::kFlagShared)) return;
    // A preload that was sized but never read still holds its open file.
    FileSystem_Posix::Close(pEntry->iReadFile);
    Memory::Delete(pEntry);
}

void FileManager::DropEntryData( FileEntry *pEntry )
{
    const uint32_t n = pEntry->oData.GetCapacity();
    // Held at zero instead of wrapping round: with 10 bytes counted and a capacity of 30 the
    // result is 0. A wrapped count would look like a full budget and block further preloads.
    iPreloadedBytes = iPreloadedBytes > n ? iPreloadedBytes - n : 0;
    pEntry->oData.Empty(true);
}

void FileManager::SetCurrent( std::atomic<FileEntry *> &pCurrent, Lock eLock, FileEntry *p )
{
    // The worker holds the same lock for the whole time it reads or validates the current entry.
    // Once this returns, it is no longer using the previous one, which may then be freed. The call
    // can therefore block for as long as that work takes.
    aLocks[eLock].Lock();
    pCurrent.store(p, std::memory_order_release);
    aLocks[eLock].Unlock();
}

// Packs are asked from the last added to the first. A pack with a friendly name is asked only for
// names holding "<friendly>/", and then for what follows it; the shortened name is what the
// remaining packs are asked for too.
template<class F> bool FileManager::ForEachPak( const String &sName, F &&fAsk )
{
    // The caller holds kLockPak, as the list is walked here without a lock. The walk ends at the
    // first pack for which fAsk returns true.
    String sCurrent(sName);
    for (uint32_t i = aPaks.GetCount(); i-- > 0; )
    {
        PakFile *pPak = aPaks[i];
        if (pPak == nullptr) continue;
        const String &sFriendly = pPak->GetFriendlyName();
        if (!sFriendly.IsEmpty())
        {
            const int64_t iAt = Find(sCurrent, sFriendly + "/");
            if (iAt < 0) continue;
            // With the friendly name "Music" and the name "Data/Music/a.wav", iAt is 5 and the
            // tail starts at 5 + 5 + 1 = 11, which leaves "a.wav".
            sCurrent = Tail(sCurrent, uint32_t(iAt) + sFriendly.GetLength() + 1);
        }
        if (fAsk(pPak, sCurrent)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Queries

uint32_t FileManager::GetPendingPreloadFileCount( )
{
    aLocks[kLockPreloadQueue].Lock();
    const uint32_t n = oPreloadQueue.GetCount();
    aLocks[kLockPreloadQueue].Unlock();
    return n;
}

uint32_t FileManager::GetPendingWriteFileCount( )
{
    aLocks[kLockWrite].Lock();
    const uint32_t n = oWriteQueue.GetCount();
    aLocks[kLockWrite].Unlock();
    return n;
}

// ---------------------------------------------------------------------------------------------
// Preloads

FileManager::FileEntry *FileManager::GetPreloadingFile( const String &sName )
{
    // Finds a waiting preload that isn't cancelled, or null. The current preload has left the
    // queue and isn't found here. The result is used after the lock is released; that works
    // because the worker's own passes free no entries, so it lasts until the main thread drops it.
    const String n = Normalize(sName);
    const uint32_t iKey = NameKey(n);
    FileEntry *pFound = nullptr;
    aLocks[kLockPreloadQueue].Lock();
    for (uint32_t i = oPreloadQueue.GetCount(); i-- > 0 && pFound == nullptr; )
    {
        FileEntry *e = *oPreloadQueue.GetAt(i);
        // A cancelled entry no longer counts: the file may be asked for again.
        if (e && e->iNameKey == iKey && !e->Has(FileEntry::kFlagCancelled) && e->sName == n) pFound = e;
    }
    aLocks[kLockPreloadQueue].Unlock();
    return pFound;
}

FileManager::FileEntry *FileManager::GetPreloadedFile( const String &sName )
{
    FileEntry **pp = oPreloaded.Get(Normalize(sName));
    // An entry is put in the table when it becomes current, before it may have been read, so
    // kFlagDone decides whether it counts.
    return (pp && (*pp)->Has(FileEntry::kFlagDone)) ? *pp : nullptr;
}

bool FileManager::PreloadFile( const String &sName )
{
    // Asking for a file that is already in the table drops the old copy and loads it again. A name
    // already waiting returns true without a second entry, and a full queue returns false.
    StartWorker();
    const String n = Normalize(sName);
    if (oPreloaded.Contains(n))
    {
        RemovePreloadedFile(n);
        oRejected.Remove(n);
    }
    if (GetPreloadingFile(n)) return true;
    bool bOk = false;
    aLocks[kLockPreloadQueue].Lock();
    if (!oPreloadQueue.IsFull())
    {
        FileEntry *e = NewEntry(n);
        bOk = e && oPreloadQueue.PushBack(e);
        if (e && !bOk) FreeEntry(e);
    }
    aLocks[kLockPreloadQueue].Unlock();
    // Woken after the lock is released, because the worker's first step is to take that lock for
    // sizing.
    if (bOk) Wake();
    return bOk;
}

bool FileManager::IsFilePreloading( const String &sName )
{
    if (GetPreloadingFile(sName)) return true;
    FileEntry **pp = oPreloaded.Get(Normalize(sName));
    // An entry that is read but still current counts as preloading until FinishPreload has let go
    // of it. IsFilePreloaded makes the same test the other way round, so a table entry satisfies
    // exactly one of the two.
    return pp && (!(*pp)->Has(FileEntry::kFlagDone) || *pp == pCurrentPreload.load(std::memory_order_acquire));
}

bool FileManager::IsFilePreloaded( const String &sName )
{
    FileEntry **pp = oPreloaded.Get(Normalize(sName));
    return pp && (*pp)->Has(FileEntry::kFlagDone) && *pp != pCurrentPreload.load(std::memory_order_acquire);
}

bool FileManager::OpenPreloadedFile( const String &sName, Buffer &oOut, uint32_t iOffset, uint32_t iLength )
{
    const String n = Normalize(sName);
    FileEntry **pp = oPreloaded.Get(n);
    if (pp == nullptr) return false;
    FileEntry *e = *pp;
    // An entry still being read, or marked as failed, gives false and leaves oOut untouched.
    if (!e->Has(FileEntry::kFlagDone) || e->Has(FileEntry::kFlagFailed)) return false;
    const uint32_t iSize = e->oData.GetDataSize();
    if (iOffset > iSize) return false;
    uint32_t iCount = iSize - iOffset;
    // A length of 0 means up to the end, and a longer one is cut: from 100 bytes, offset 90 with
    // length 20 copies 10. An offset equal to the size succeeds with no data.
    if (iLength != 0 && iLength < iCount) iCount = iLength;
    oOut.Empty(false);
    if (iCount > 0 && !oOut.AddData(iCount, e->oData.GetData() + iOffset)) return false;
    // With a keep budget the use is counted, up to 255, and EvictOne drops the least used files
    // first. Without a budget the file is handed out once and then removed.
    if (iMaxKeepSize != 0) { if (e->iUseCount < 255) ++e->iUseCount; }
    else RemovePreloadedFile(n);
    return true;
}

bool FileManager::AddPreloadedFile( const String &sName, uint32_t iSize, const void *pData, bool bKeep )
{
    // Keeping a file needs a keep budget; without one the request is refused.
    if (bKeep && iMaxKeepSize == 0) return false;
    const String n = Normalize(sName);
    // The worker reads reserved queued entries under the queue lock: their data changes under it too.
    aLocks[kLockPreloadQueue].Lock();
    const bool bOk = AddPreloadedFileLocked(n, iSize, pData, bKeep);
    aLocks[kLockPreloadQueue].Unlock();
    return bOk;
}

bool FileManager::AddPreloadedFileLocked( const String &n, uint32_t iSize, const void *pData, bool bKeep )
{
    // Runs with the queue lock held, and GetPreloadingFile takes that lock again, so it has to be
    // one that a thread may enter twice. Memory is given only to a file that is already queued or
    // loaded; an unknown name gives false.
    FileEntry *e = GetPreloadingFile(n);
    if (e == nullptr) e = GetPreloadedFile(n);
    WaitForReadAhead(e);
    return e != nullptr && GiveMemory(e, iSize, pData, bKeep);
}

// Gives an entry a buffer of exactly iSize bytes, within the keep budget. With pData the contents
// are copied and the entry is done; with null it is only reserved and the worker reads it later.
// The caller holds the queue lock, and any read of this entry by the worker must have ended.
bool FileManager::GiveMemory( FileEntry *e, uint32_t iSize, const void *pData, bool bKeep )
{
    if (iSize == 0 || iSize >= iMaxPreloadSize)
    {
        e->Set(FileEntry::kFlagFailed);
        return false;
    }
    // A count of 0 hides the entry from EvictOne, which could otherwise free the very entry that
    // is getting memory.
    e->iUseCount = 0;
    // Widened to 64 bits so that the sum can't wrap. Eviction stops when nothing more can go; that
    // also ends the loop at once when there is no budget and no file has a use count.
    while (uint64_t(iPreloadedBytes) + iSize > iMaxKeepSize)
        if (!EvictOne()) break;
    e->Clear(FileEntry::kFlagFailed);
    // The budget is a soft limit: with 90 of 100 bytes used, nothing to evict and 30 wanted, 90 is
    // below 100, so the memory is given and 120 bytes are in use. At 100 or more the call returns
    // false without marking the entry failed, and a later Update tries again.
    if (iMaxKeepSize != 0 && iPreloadedBytes >= iMaxKeepSize) return false;

    // The capacity is made exactly the size: the reserving and reading steps test for equality.
    DropEntryData(e);
    if (!e->oData.Reserve(iSize)) return false;
    iPreloadedBytes += e->oData.GetCapacity();
    if (pData) { e->oData.AddData(iSize, pData); e->Set(FileEntry::kFlagDone); }
    else e->Clear(FileEntry::kFlagDone);
    // A use count of 1 makes the file a candidate for eviction; at 0 it stays until it has been
    // used or is removed by name.
    e->iUseCount = bKeep ? 1 : 0;
    return true;
}

void FileManager::KeepLoadedFile( const String &sName, const Buffer &oData )
{
    // Stores the contents of a file loaded by other means in the entry waiting for it, so that it
    // needn't be read again. Does nothing without a keep budget or without an entry of that name.
    if (iMaxKeepSize == 0) return;
    const String n = Normalize(sName);
    // The entry being read by the worker (the current preload) is not done and is left alone.
    FileEntry *e = GetPreloadingFile(n);
    if (e == nullptr) e = GetPreloadedFile(n);
    if (e == nullptr) return;
    const uint32_t iSize = oData.GetDataSize();
    if (iSize == 0 || iSize >= iMaxPreloadSize)
    {
        e->Set(FileEntry::kFlagFailed);
        return;
    }
    aLocks[kLockPreloadQueue].Lock();
    WaitForReadAhead(e);
    // Takes the entry out of EvictOne's reach while room is made, as only done entries can be
    // evicted. If no memory is found it stays not done.
    e->Clear(FileEntry::kFlagDone);
    while (uint64_t(iPreloadedBytes) + iSize > iMaxKeepSize)
        if (!EvictOne()) break;
    if (iPreloadedBytes < iMaxKeepSize)
    {
        DropEntryData(e);
        if (e->oData.Reserve(iSize))
        {
            iPreloadedBytes += e->oData.GetCapacity();
            e->oData.AddData(iSize, oData.GetData());
            e->Set(FileEntry::kFlagDone);
        }
    }
    e->Clear(FileEntry::kFlagFailed);
    aLocks[kLockPreloadQueue].Unlock();
}

bool FileManager::EvictOne( )
{
    // The least used kept file: on a tie the later one in key order; a use count of 1 is taken at once.
    FileEntry *pChoice = nullptr;
    uint32_t iChoice = 0;
    for (uint32_t i = 0; i < oPreloaded.GetCount(); ++i)
    {
        // Skipped are entries still being read, entries shared with the write pipeline, and those
        // with a use count of 0, which nobody has read or asked to keep yet.
        FileEntry *e = *oPreloaded.GetAt(i);
        if (!e->Has(FileEntry::kFlagDone) || e->Has(FileEntry::kFlagShared) || e->iUseCount == 0) continue;
        if (pChoice == nullptr || e->iUseCount <= pChoice->iUseCount) { pChoice = e; iChoice = i; }
        if (e->iUseCount == 1) break;
    }
    if (pChoice == nullptr) return false;
    // Goes through RemovePreloadedFile so that the byte count, a shared entry and a current one
    // are all dealt with in one place.
    return RemovePreloadedFile(*oPreloaded.GetKeyAt(iChoice));
}

bool FileManager::RemovePreloadingFile( const String &sName )
{
    if (sName.IsEmpty()) return false;
    const String n = Normalize(sName);
    FileEntry *pCurrent = pCurrentPreload.load(std::memory_order_acquire);
    if (pCurrent && pCurrent->sName == n)
    {
        // The current preload is only detached, after any read of it has ended. Its entry stays in
        // the table of preloaded files, and the result is false because nothing was taken from the
        // queue.
        SetCurrent(pCurrentPreload, kLockCurrentPreload, nullptr);
        return false;
    }
    bool bFound = false;
    aLocks[kLockPreloadQueue].Lock();
    for (uint32_t i = 0; i < oPreloadQueue.GetCount() && !bFound; ++i)
    {
        FileEntry *e = *oPreloadQueue.GetAt(i);
        if (e == nullptr || e->Has(FileEntry::kFlagCancelled) || !(e->sName == n)) continue;
        // The entry stays in its slot with the flag set, and StartPreload frees it when it reaches
        // the front. Searches pass over it, so the same name can be queued again meanwhile.
        e->Set(FileEntry::kFlagCancelled);
        // Gives the place in flight back at once. Clearing bInFlight keeps StartPreload from
        // counting the same entry down again.
        if (e->bInFlight) { e->bInFlight = false; --iPreloadsInFlight; }
        if (!e->Has(FileEntry::kFlagShared))
        {
            // The flag keeps new reads away, but one already under way still writes into these
            // buffers, so it has to end before they are freed.
            WaitForReadAhead(e);
            DropEntryData(e);
            e->oScratch.Empty(true);
        }
        bFound = true;
    }
    aLocks[kLockPreloadQueue].Unlock();
    return bFound;
}

bool FileManager::RemovePreloadedFile( const String &sName )
{
    // An empty name asks for any one kept file to be evicted, and is valid only with a keep
    // budget.
    if (sName.IsEmpty()) return iMaxKeepSize != 0 && EvictOne();
    const String n = Normalize(sName);
    FileEntry *pCurrent = pCurrentPreload.load(std::memory_order_acquire);
    // Detached before the entry is freed: SetCurrent waits until the worker has finished reading
    // it.
    if (pCurrent && pCurrent->sName == n) SetCurrent(pCurrentPreload, kLockCurrentPreload, nullptr);
    uint32_t i;
    if (!oPreloaded.GetIndex(n, i)) return false;
    FileEntry *e = *oPreloaded.GetAt(i);
    oPreloaded.RemoveAt(i);
    if (e->Has(FileEntry::kFlagShared))
    {
        // Being written: the write pipeline now owns it and frees it when done.
        e->Clear(FileEntry::kFlagShared);
        return true;
    }
    DropEntryData(e);
    FreeEntry(e);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Validations and rejections

FileManager::FileEntry *FileManager::GetValidatingFile( const String &sName )
{
    const String n = Normalize(sName);
    const uint32_t iKey = NameKey(n);
    // No lock is needed: the validation queue is used by the main thread alone, and the worker
    // sees only pCurrentValidation.
    for (uint32_t i = oValidationQueue.GetCount(); i-- > 0; )
    {
        FileEntry *e = *oValidationQueue.GetAt(i);
        if (e && e->iNameKey == iKey && !e->Has(FileEntry::kFlagCancelled) && e->sName == n) return e;
    }
    return nullptr;
}

FileManager::FileEntry *FileManager::GetValidatedFile( const String &sName )
{
    FileEntry **pp = oValidated.Get(Normalize(sName));
    return (pp && (*pp)->Has(FileEntry::kFlagDone)) ? *pp : nullptr;
}

bool FileManager::ValidateFile( const String &sName, uint32_t iStartOffset )
{
    // Follows the same rules as PreloadFile: a finished result is dropped and made anew, a waiting
    // name isn't queued twice, and a full queue gives false. The worker isn't woken here because
    // it can't act before Update has made the entry current.
    StartWorker();
    const String n = Normalize(sName);
    if (oValidated.Contains(n))
    {
        RemoveValidatedFile(n);
        oRejected.Remove(n);
    }
    if (GetValidatingFile(n)) return true;
    if (oValidationQueue.IsFull()) return false;
    FileEntry *e = NewEntry(n);
    if (e == nullptr) return false;
    e->iParameter = iStartOffset;
    if (!oValidationQueue.PushBack(e)) { FreeEntry(e); return false; }
    return true;
}

bool FileManager::IsFileValidating( const String &sName )
{
    if (GetValidatingFile(sName)) return true;
    FileEntry **pp = oValidated.Get(Normalize(sName));
    // As with preloads, an entry that is done but still current counts as validating until
    // FinishValidation has looked at its result.
    return pp && (!(*pp)->Has(FileEntry::kFlagDone) || *pp == pCurrentValidation.load(std::memory_order_acquire));
}

bool FileManager::IsFileValidated( const String &sName )
{
    FileEntry **pp = oValidated.Get(Normalize(sName));
    return pp && (*pp)->Has(FileEntry::kFlagDone) && *pp != pCurrentValidation.load(std::memory_order_acquire);
}

bool FileManager::RemoveValidatingFile( const String &sName )
{
    const String n = Normalize(sName);
    FileEntry *pCurrent = pCurrentValidation.load(std::memory_order_acquire);
    if (pCurrent && pCurrent->sName == n)
    {
        // A validation that is already current is only detached, which waits for a check under
        // way. Its entry stays in the table, and the result is false.
        SetCurrent(pCurrentValidation, kLockCurrentValidation, nullptr);
        return false;
    }
    FileEntry *e = GetValidatingFile(n);
    if (e == nullptr) return false;
    // Only flagged; StartValidation frees it when it takes it from the queue.
    e->Set(FileEntry::kFlagCancelled);
    return true;
}

bool FileManager::RemoveValidatedFile( const String &sName )
{
    const String n = Normalize(sName);
    FileEntry *pCurrent = pCurrentValidation.load(std::memory_order_acquire);
    // Waits for the worker to finish with the entry, which is freed a few lines below.
    if (pCurrent && pCurrent->sName == n) SetCurrent(pCurrentValidation, kLockCurrentValidation, nullptr);
    uint32_t i;
    if (!oValidated.GetIndex(n, i)) return false;
    FileEntry *e = *oValidated.GetAt(i);
    oValidated.RemoveAt(i);
    if (e->Has(FileEntry::kFlagShared)) e->Clear(FileEntry::kFlagShared);
    else FreeEntry(e);
    return true;
}

bool FileManager::IsFileRejected( const String &sName )     { return oRejected.Contains(Normalize(sName)); }
bool FileManager::RemoveRejectedFile( const String &sName ) { return oRejected.Remove(Normalize(sName)); }

// ---------------------------------------------------------------------------------------------
// Writes

bool FileManager::IsWritingLocked( const String &sName )
{
    // The caller holds kLockWrite. Names are compared as given: the write functions don't
    // normalise them.
    FileEntry *pCurrent = pCurrentWrite.load(std::memory_order_acquire);
    if (pCurrent && pCurrent->sName == sName) return true;
    for (uint32_t i = 0; i < oWriteQueue.GetCount(); ++i)
    {
        FileEntry *e = *oWriteQueue.GetAt(i);
        // Slots can be null, since RemoveWriteFile clears them in place.
        if (e && e->sName == sName) return true;
    }
    return false;
}

bool FileManager::IsFileWriting( const String &sName )
{
    aLocks[kLockWrite].Lock();
    const bool b = IsWritingLocked(sName);
    aLocks[kLockWrite].Unlock();
    return b;
}

FileManager::FileEntry *FileManager::GetPendingWrite( const String &sName )
{
    FileEntry *pFound = nullptr;
    aLocks[kLockWrite].Lock();
    // Searches only the queue. A write that has become current belongs to the worker and must not
    // be handed out for changes.
    for (uint32_t i = oWriteQueue.GetCount(); i-- > 0 && pFound == nullptr; )
    {
        FileEntry *e = *oWriteQueue.GetAt(i);
        if (e && e->sName == sName) pFound = e;
    }
    aLocks[kLockWrite].Unlock();
    return pFound;
}

bool FileManager::WriteFile( const String &sName )
{
    // A nameless write could never be written and would hold up the queue for good.
    if (sName.IsEmpty()) return false;
    StartWorker();
    bool bOk = false;
    aLocks[kLockWrite].Lock();
    if (IsWritingLocked(sName)) bOk = true;
    else if (!oWriteQueue.IsFull())
    {
        // Queued without kFlagReady, so it only holds a place. StartWrite doesn't start it before
        // that flag is set, and the writes behind it wait as well, which keeps them in order.
        FileEntry *e = NewEntry(sName);
        bOk = e && oWriteQueue.PushBack(e);
        if (e && !bOk) FreeEntry(e);
    }
    aLocks[kLockWrite].Unlock();
    return bOk;
}

bool FileManager::WriteFile( const String &sName, const Buffer &oData )
{
    if (sName.IsEmpty()) return false;
    StartWorker();
    bool bOk = false;
    aLocks[kLockWrite].Lock();
    // A name that is waiting or being written returns true and keeps the data it was queued with;
    // oData isn't added to it.
    if (IsWritingLocked(sName)) bOk = true;
    else if (!oWriteQueue.IsFull())
    {
        FileEntry *e = NewEntry(sName);
        if (e)
        {
            e->oData = oData;
            e->Set(FileEntry::kFlagReady);
            // Comparing the sizes shows whether the copy got its memory. A short copy is dropped
            // and reported instead of being written as a cut file.
            bOk = e->oData.GetDataSize() == oData.GetDataSize() && oWriteQueue.PushBack(e);
            if (!bOk) FreeEntry(e);
        }
    }
    aLocks[kLockWrite].Unlock();
    return bOk;
}

// Queues an entry that its owner goes on holding. kFlagShared keeps FreeEntry away from it, and
// when the write is over FinishWrite hands it back with kFlagDone set. Until then its data mustn't
// be changed, because the worker writes straight from it.
bool FileManager::WriteFile( FileEntry *pEntry )
{
    if (pEntry == nullptr || pEntry->sName.IsEmpty()) return false;
    StartWorker();
    bool bOk = false;
    aLocks[kLockWrite].Lock();
    // Queued once only: a second slot would wait for a ready flag that the first write clears.
    bool bQueued = pCurrentWrite.load(std::memory_order_acquire) == pEntry;
    for (uint32_t i = 0; i < oWriteQueue.GetCount() && !bQueued; ++i) bQueued = *oWriteQueue.GetAt(i) == pEntry;
    if (bQueued) bOk = true;
    else if (!oWriteQueue.IsFull())
    {
        pEntry->Set(FileEntry::kFlagShared | FileEntry::kFlagReady);
        pEntry->Clear(FileEntry::kFlagDone | FileEntry::kFlagFailed);
        bOk = oWriteQueue.PushBack(pEntry);
    }
    aLocks[kLockWrite].Unlock();
    return bOk;
}

bool FileManager::RemoveWriteFile( const String &sName )
{
    bool bFound = false;
    // The disk-write lock is taken before the write lock here, in WriteCurrent and in Reset;
    // taking them in a different order somewhere could lock both threads up.
    aLocks[kLockWriteDisk].Lock();                              // a write in progress ends first
    aLocks[kLockWrite].Lock();
    FileEntry *pCurrent = pCurrentWrite.load(std::memory_order_acquire);
    // An entry that a table shares goes back to it whole; any other is freed.
    auto Drop = [this]( FileEntry *e )
    {
        if (!e->Has(FileEntry::kFlagShared)) { FreeEntry(e); return; }
        e->Clear(FileEntry::kFlagShared | FileEntry::kFlagReady);
        e->Set(FileEntry::kFlagDone);
    };
    if (pCurrent && pCurrent->sName == sName)
    {
        pCurrentWrite.store(nullptr, std::memory_order_release);
        // Cleared together with the current write. Left set, it would make FinishWrite finish the
        // next current write before the worker had touched it.
        bWriteDone.store(false, std::memory_order_release);
        Drop(pCurrent);
    }
    // The slot is cleared and not taken out, and StartWrite pops empty slots later. The result
    // tells of queued writes only: dropping just the current one gives false.
    for (uint32_t i = 0; i < oWriteQueue.GetCount() && !bFound; ++i)
    {
        FileEntry **pp = oWriteQueue.GetAt(i);
        if (*pp && (*pp)->sName == sName)
        {
            Drop(*pp);
            *pp = nullptr;
            bFound = true;
        }
    }
    aLocks[kLockWrite].Unlock();
    aLocks[kLockWriteDisk].Unlock();
    return bFound;
}

// Takes the entry out of the write pipeline and gives up its transfer file. A queued entry has to
// carry kFlagShared, since RemoveWriteFile frees any other and this function goes on using it. The
// loop ends as soon as no queued write of the name is left.
void FileManager::AbandonTransferFile( FileEntry *pEntry )
{
    if (pEntry == nullptr) return;
    // A write in progress ends first; the entry is idle afterwards
    for (int i = 0; i < 4 && RemoveWriteFile(pEntry->sName); ++i) { }
    // Taken again because the descriptor belongs to the worker whenever a write runs.
    aLocks[kLockWriteDisk].Lock();
    if (pEntry->iDescriptor >= 0 || pEntry->Has(FileEntry::kFlagKeepOpen))
        FileSystem_Posix::AbandonTransferFile(pEntry->iDescriptor, pEntry->sName.GetSafeBuffer());
    pEntry->iDescriptor = -1;
    aLocks[kLockWriteDisk].Unlock();
}

// ---------------------------------------------------------------------------------------------
// Streams

void FileManager::AddStreamFile( File *pFile )
{
    // The list holds plain pointers that the worker follows, so a File must be taken out with
    // RemoveStreamFile before it is destroyed. Adding the same file again changes nothing but may
    // enlarge its buffer.
    if (pFile == nullptr) return;
    aLocks[kLockStream].Lock();
    // Reserved here because FillStreams fills only the room up to the capacity and never enlarges
    // the buffer; a stream without capacity would get no data.
    if (iMaxStreamSize != 0 && pFile->oStream.GetCapacity() < iMaxStreamSize) pFile->oStream.Reserve(iMaxStreamSize);
    aStreamFiles.AddIfNotPresent(pFile);
    aLocks[kLockStream].Unlock();
    StartWorker();
    Wake();
}

void FileManager::RemoveStreamFile( File *pFile )
{
    // FillStreams holds this lock for its whole pass, so when the call returns the worker is no
    // longer using the file.
    aLocks[kLockStream].Lock();
    uint32_t i;
    if (aStreamFiles.Search(pFile, i)) aStreamFiles.RemoveAt(i);
    aLocks[kLockStream].Unlock();
}

void FileManager::RemoveStreamFileAt( uint32_t i )
{
    aLocks[kLockStream].Lock();
    aStreamFiles.RemoveAt(i);
    aLocks[kLockStream].Unlock();
}

void FileManager::RemoveAllStreamFile( bool bFreeMemory )
{
    aLocks[kLockStream].Lock();
    aStreamFiles.RemoveAll(bFreeMemory, true);
    aLocks[kLockStream].Unlock();
}

// ---------------------------------------------------------------------------------------------
// Packs

void FileManager::AddPakFile( PakFile *pPak )
{
    if (pPak == nullptr) return;
    // Lookups by name take kLockPak, while ReadEntry reads preloads under kLockPakWorker, so a
    // long read doesn't hold up a lookup. Either lock alone is enough to walk the list; changing
    // it takes both, in this order.
    aLocks[kLockPak].Lock();
    aLocks[kLockPakWorker].Lock();
    aPaks.Add(pPak);
    aLocks[kLockPakWorker].Unlock();
    aLocks[kLockPak].Unlock();

    // Preloaded copies may now be shadowed by the new pack: drop them all.
    SetCurrent(pCurrentPreload, kLockCurrentPreload, nullptr);
    for (uint32_t i = 0; i < oPreloaded.GetCount(); ++i)
    {
        FileEntry *e = *oPreloaded.GetAt(i);
        // A shared entry is left to the write pipeline, which frees it once its write is over.
        if (e->Has(FileEntry::kFlagShared)) e->Clear(FileEntry::kFlagShared);
        else FreeEntry(e);
    }
    oPreloaded.RemoveAll(true);
    // What stays counted is the memory reserved by queued preloads.
    aLocks[kLockPreloadQueue].Lock();
    // Counted anew from the queue, as the dropped table entries weren't subtracted one by one. The
    // queued entries keep their buffers, which later drops will subtract.
    iPreloadedBytes = 0;
    for (uint32_t i = 0; i < oPreloadQueue.GetCount(); ++i)
        if (FileEntry *e = *oPreloadQueue.GetAt(i)) iPreloadedBytes += e->oData.GetCapacity();
    aLocks[kLockPreloadQueue].Unlock();
}

void FileManager::RemovePakFile( PakFile *pPak )
{
    // Only takes the pack off the list; destroying it is up to the caller. Both locks together
    // make sure that no lookup and no preload is still inside it.
    aLocks[kLockPak].Lock();
    aLocks[kLockPakWorker].Lock();
    uint32_t i;
    if (aPaks.Search(pPak, i)) aPaks.RemoveAt(i);
    aLocks[kLockPakWorker].Unlock();
    aLocks[kLockPak].Unlock();
}

void FileManager::RemovePakFileAt( uint32_t i )
{
    aLocks[kLockPak].Lock();
    aLocks[kLockPakWorker].Lock();
    aPaks.RemoveAt(i);
    aLocks[kLockPakWorker].Unlock();
    aLocks[kLockPak].Unlock();
}

void FileManager::RemoveAllPakFile( bool bDestroy )
{
    if (!bDestroy) return;
    // Each pack leaves the list before it is destroyed, so its own close finds nothing to remove.
    while (!aPaks.IsEmpty())
    {
        PakFile *pPak = aPaks.GetFirst();
        RemovePakFileAt(0);
        Memory::Delete(pPak);
    }
}

// Reads part of a file from the first pack that has it. sName changes only on success, to the name
// under which that pack knows the file.
bool FileManager::OpenFileInPackFile( String &sName, Buffer &oOut, uint32_t &iSize, String *, uint32_t iOffset, uint32_t iLength )
{
    String sFound;
    aLocks[kLockPak].Lock();
    const bool bOk = ForEachPak(sName, [&]( PakFile *pPak, const String &sAsk )
    {
        if (!pPak->OpenFile(sAsk, &oOut, iSize, iOffset, iLength)) return false;
        sFound = sAsk;
        return true;
    });
    aLocks[kLockPak].Unlock();
    if (!bOk) return false;
    // The name within the pack: the reader looks names up without the work path in front.
    const String &sWork = Kernel::GetInstance()->GetWorkPath();
    // If the pack was asked for "/data/work/ui/a.xml" and the work path is "/data/work/", the
    // caller gets "ui/a.xml".
    sName = BeginsWith(sFound, sWork) ? Tail(sFound, sWork.GetLength()) : sFound;
    return true;
}

uint32_t FileManager::GetCRCInPackFile( const String &sName )
{
    uint32_t iCrc = 0;
    aLocks[kLockPak].Lock();
    // A CRC of 0 counts as not found, so the search goes on with the next pack; 0 is also the
    // result when no pack has the file.
    ForEachPak(sName, [&]( PakFile *pPak, const String &sAsk ) { iCrc = pPak->GetCRCFile(sAsk); return iCrc != 0; });
    aLocks[kLockPak].Unlock();
    return iCrc;
}

uint32_t FileManager::GetSizeInPackFile( const String &sName )
{
    uint32_t iStored = 0, iUnpacked = 0;
    aLocks[kLockPak].Lock();
    const bool bOk = ForEachPak(sName, [&]( PakFile *pPak, const String &sAsk ) { return pPak->GetLengthFile(sAsk, iStored, iUnpacked); });
    aLocks[kLockPak].Unlock();
    // The unpacked size is returned, the one a reader needs for its buffer. A missing file and an
    // empty one both give 0.
    return bOk ? iUnpacked : 0;
}

// ---------------------------------------------------------------------------------------------
// Worker passes

bool FileManager::SizePreloads( )
{
    bool bSized = false;
    const Kernel *pKernel = Kernel::GetInstance();
    aLocks[kLockPreloadQueue].Lock();
    for (uint32_t q = 0; q < oPreloadQueue.GetCount(); ++q)
    {
        FileEntry *e = *oPreloadQueue.GetAt(q);
        if (e == nullptr || e->iSize.load(std::memory_order_acquire) != 0 || e->Has(FileEntry::kFlagCancelled)) continue;
        // A file with a write pending is left unsized and looked at again in a later pass, so that
        // its size isn't taken from contents about to be replaced.
        if (IsFileWriting(e->sName)) continue;

        // Disk first: (alternative path,) work path + name, the same with the name's first folder
        // dropped, then the name alone. Each name is made only when the one before is not there.
        uint32_t iSize = 0;
        // Opened first and sized from the open file: one path lookup per name tried
        auto fTry = [&]( const String &sPath )
        {
            if (e->iReadFile >= 0) return true;
            const int f = FileSystem_Posix::OpenRead(sPath.GetSafeBuffer());
            FileSystem_Posix::Info oInfo;
            if (f < 0) return false;
            // Checked on the open file: a folder can be opened for reading too and would otherwise
            // pass as found.
            if (!FileSystem_Posix::GetOpenInfo(f, oInfo) || oInfo.bDirectory)
            {
                FileSystem_Posix::Close(f);
                return false;
            }
            // Kept open until the read, so the bytes come from the same file that was measured
            // even if the name is given to another one meanwhile.
            e->iReadFile = f;
            // Limited to fit 32 bits: a file of 5 GiB is recorded as 4294967294 bytes.
            iSize = oInfo.iSize > 0xFFFFFFFEull ? 0xFFFFFFFEu : uint32_t(oInfo.iSize);
            return true;
        };
        String sWork, sAlternativeWork;
        pKernel->CopyWorkPaths(sWork, sAlternativeWork);
        // The alternative path is tried only in authoring mode, and then before the normal one, so
        // a file there takes precedence.
        const bool bAlternative = pKernel->GetMode() == Kernel::kModeAuthoring && !sAlternativeWork.IsEmpty();
        bool bFound = (bAlternative && fTry(sAlternativeWork + e->sName)) || fTry(sWork + e->sName);
        // For "Game/Sky.png" the slash is at 4 and sRest is "Sky.png". A name without a slash
        // skips this step.
        const int64_t iSlash = bFound ? -1 : Find(e->sName, String("/"));
        if (iSlash >= 0)
        {
            const String sRest = Tail(e->sName, uint32_t(iSlash) + 1);
            bFound = (bAlternative && fTry(sAlternativeWork + sRest)) || fTry(sWork + sRest);
        }
        if (!bFound) fTry(e->sName);
        if (e->iReadFile < 0)
        {
            aLocks[kLockPak].Lock();
            ForEachPak(e->sName, [&]( PakFile *pPak, const String &sAsk )
            {
                uint32_t iStored = 0, iUnpacked = 0;
                if (!pPak->GetLengthFile(sAsk, iStored, iUnpacked)) return false;
                e->iStoredSize = iStored;
                iSize = iUnpacked;
                return true;
            });
            aLocks[kLockPak].Unlock();
        }
        // An empty file can never be preloaded: it ends rejected like a missing one.
        if (iSize == 0 && e->iReadFile >= 0) { FileSystem_Posix::Close(e->iReadFile); e->iReadFile = -1; }
        // Stored last, with release order: once the main thread sees a size, it also sees the file
        // handle and the stored size set above. A value other than 0 also keeps the entry from
        // being looked up again.
        e->iSize.store(iSize ? iSize : kNotFound, std::memory_order_release);
        bSized = true;
    }
    aLocks[kLockPreloadQueue].Unlock();
    return bSized;
}

bool FileManager::ReadCurrentPreload( )
{
    // If the main thread holds the lock it is just changing the current preload, so the worker
    // goes on with other work and comes back in a later pass.
    if (!aLocks[kLockCurrentPreload].TryLock()) return false;
    FileEntry *e = pCurrentPreload.load(std::memory_order_acquire);
    const uint32_t iSize = e ? e->iSize.load(std::memory_order_acquire) : 0;
    // Read only when the main thread has reserved exactly the file's size. The done flag keeps an
    // entry that was read ahead in the queue from being read twice.
    const bool bRead = e && !e->Has(FileEntry::kFlagDone) && iSize != 0 && iSize != kNotFound && e->oData.GetCapacity() == iSize;
    if (bRead) ReadEntry(e);
    aLocks[kLockCurrentPreload].Unlock();
    return bRead;
}

// Reserved preloads need no hand-over to be read: the worker reads them while they wait in the
// queue, in queue order, and Update moves each on as soon as it reaches the front. Large files wait
// to become current, so that Update never waits on a long read.
// The entry is chosen under the queue lock and read outside it, under the read-ahead lock: the main
// thread reserves the next preloads meanwhile (it is woken each time half the preloads in flight
// are read), so the worker finds more to read without waiting for it. Whoever changes or frees a
// queued entry's data first waits for its read (WaitForReadAhead); Update starts no entry that is
// being read.
bool FileManager::ReadAhead( )
{
    bool bAny = false;
    // With 8 preloads allowed in flight the main thread is signalled after every 4 reads; with a
    // limit of 0 or 1, after each one.
    const uint32_t iSignalEvery = iMaxPreloadingEntry > 1 ? iMaxPreloadingEntry / 2 : 1;
    uint32_t iUnsignalled = 0;
    while (!bStop.load(std::memory_order_acquire))
    {
        FileEntry *pRead = nullptr;
        aLocks[kLockPreloadQueue].Lock();
        for (uint32_t q = 0; q < oPreloadQueue.GetCount() && pRead == nullptr; ++q)
        {
            FileEntry *e = *oPreloadQueue.GetAt(q);
            if (e == nullptr || e->Has(FileEntry::kFlagDone | FileEntry::kFlagCancelled | FileEntry::kFlagFailed)) continue;
            const uint32_t iSize = e->iSize.load(std::memory_order_acquire);
            // Passed over are entries not sized, not found, too large for reading ahead, or
            // without their memory. A later entry may be read first, but StartPreload still moves
            // them on in queue order.
            if (iSize == 0 || iSize == kNotFound || iSize > kReadAheadSize || e->oData.GetCapacity() != iSize) continue;
            pRead = e;
        }
        if (pRead)
        {
            // Taken while the queue lock is still held. A main thread that gets the queue lock
            // next thus finds both pReadAhead set and this lock held, with no moment in between
            // when the read goes unnoticed.
            aLocks[kLockReadAhead].Lock();
            pReadAhead.store(pRead, std::memory_order_release);
        }
        aLocks[kLockPreloadQueue].Unlock();
        if (pRead == nullptr) break;
        // Nothing called from here may take the queue lock: the main thread can be holding it
        // while it waits in WaitForReadAhead for this read to end.
        ReadEntry(pRead);
        pReadAhead.store(nullptr, std::memory_order_release);
        aLocks[kLockReadAhead].Unlock();
        bAny = true;
        if (++iUnsignalled >= iSignalEvery)
        {
            SignalProgress();
            iUnsignalled = 0;
        }
    }
    return bAny;
}

void FileManager::WaitForReadAhead( const FileEntry *e )
{
    // The caller holds the queue lock, so the worker can't choose this entry again after the wait.
    // Any entry other than the one being read returns at once.
    if (e == nullptr || pReadAhead.load(std::memory_order_acquire) != e) return;
    // Taking the lock is the whole wait: the worker holds it until its read is over.
    aLocks[kLockReadAhead].Lock();
    aLocks[kLockReadAhead].Unlock();
}

void FileManager::ReadEntry( FileEntry *e )
{
    // Fills the entry's reserved buffer from a pack or from the open file. The caller holds the
    // lock of the current preload or of the read-ahead, so the entry can't be freed during the
    // read. A stored size other than 0 marks a file found in a pack.
    if (e->iStoredSize != 0)
    {
        StaticString<1024, 0> sName(e->sName.GetSafeBuffer());
        aLocks[kLockPakWorker].Lock();
        for (uint32_t i = aPaks.GetCount(); i-- > 0 && !sName.IsEmpty(); )
        {
            PakFile *pPak = aPaks[i];
            const String &sFriendly = pPak->GetFriendlyName();
            if (!sFriendly.IsEmpty())
            {
                const String sCurrent(sName.GetBuffer());
                const int64_t iAt = Find(sCurrent, sFriendly + "/");
                // The same walk as in ForEachPak, from the last pack added to the first and with
                // the same shortening of names. The two must agree, or a file could be sized from
                // one pack and read from another.
                if (iAt < 0) continue;
                sName = Tail(sCurrent, uint32_t(iAt) + sFriendly.GetLength() + 1).GetSafeBuffer();
            }
            if (pPak->StaticOpenFile(sName, &e->oScratch, &e->oData, 0, 0)) break;
        }
        aLocks[kLockPakWorker].Unlock();
    }
    else if (e->iReadFile >= 0)
    {
        // Straight into the reserved capacity (the worker allocates nothing), until the file ends
        // or the capacity is full: bytes beyond it, when the file grew since it was sized, would
        // only be dropped, so they are not read.
        for (;;)
        {
            const uint32_t iRoom = e->oData.GetCapacity() - e->oData.GetDataSize();
            if (iRoom == 0) break;
            const int64_t n = FileSystem_Posix::ReadAt(e->iReadFile, e->oData.GetData() + e->oData.GetDataSize(),
                                                       iRoom < kReadChunkSize ? iRoom : kReadChunkSize, e->oData.GetDataSize());
            // Stops at the end of the file and on an error alike; oData then holds fewer bytes
            // than its capacity.
            if (n <= 0) break;
            e->oData.SetDataSize(e->oData.GetDataSize() + uint32_t(n));
        }
    }
    if (e->iReadFile >= 0) { FileSystem_Posix::Close(e->iReadFile); e->iReadFile = -1; }
    // Set last, because the main thread may move the entry on as soon as it sees the flag. It says
    // that the attempt is over, not that all bytes arrived.
    e->Set(FileEntry::kFlagDone);
}

bool FileManager::CheckCurrentValidation( )
{
    if (!aLocks[kLockCurrentValidation].TryLock()) return false;
    FileEntry *e = pCurrentValidation.load(std::memory_order_acquire);
    const bool bCheck = e && !e->Has(FileEntry::kFlagDone);
    if (bCheck)
    {
        // The failure is flagged before the entry is marked done: FinishValidation looks at the
        // result as soon as it sees the done flag.
        if (!PakFile::IsValid(e->sName, false, e->iParameter, true)) e->Set(FileEntry::kFlagFailed);
        e->Set(FileEntry::kFlagDone);
    }
    aLocks[kLockCurrentValidation].Unlock();
    return bCheck;
}

// The disk work runs under the disk-write lock only: the write lock guards the queue and the
// current write, so the main thread's queries and queuing never wait for the disk. Whoever drops
// the current write (RemoveWriteFile, Reset) takes the disk-write lock first.
bool FileManager::WriteCurrent( )
{
    // Doesn't wait: when the main thread is dropping a write, the worker goes on with its other
    // tasks.
    if (!aLocks[kLockWriteDisk].TryLock()) return false;
    aLocks[kLockWrite].Lock();
    FileEntry *e = pCurrentWrite.load(std::memory_order_acquire);
    const bool bWrite = e && e->Has(FileEntry::kFlagReady) && !e->sName.IsEmpty();
    // The entry stays current until Update finishes it, so without clearing the flag each further
    // pass would write it again.
    if (bWrite) e->Clear(FileEntry::kFlagReady);
    aLocks[kLockWrite].Unlock();
    if (bWrite)
    {
        bool bOk;
        if (e->Has(FileEntry::kFlagKeepOpen))
        {
            // One descriptor for the whole transfer: no open and close per block
            const char *pName = e->sName.GetSafeBuffer();
            // Opened with the first block and kept in the entry, so the following blocks carry on
            // from where the last one ended.
            if (e->iDescriptor < 0) e->iDescriptor = FileSystem_Posix::OpenTransferFile(pName);
            // The head goes out before the data, and the data only if the head was written.
            bOk = FileSystem_Posix::WriteToDescriptor(e->iDescriptor, e->oHead.GetData(), e->oHead.GetDataSize())
               && FileSystem_Posix::WriteToDescriptor(e->iDescriptor, e->oData.GetData(), e->oData.GetDataSize());
            if (bOk && !e->Has(FileEntry::kFlagFinish)) FileSystem_Posix::StartWriteBack(e->iDescriptor);
            if (bOk && e->Has(FileEntry::kFlagFinish))
            {
                bOk = FileSystem_Posix::FinishTransferFile(e->iDescriptor, pName);
                // FinishTransferFile is done with the descriptor whether it worked or not, so the
                // entry forgets it before the failure branch below looks at it.
                e->iDescriptor = -1;
            }
            if (!bOk)
            {
                FileSystem_Posix::AbandonTransferFile(e->iDescriptor, pName);
                e->iDescriptor = -1;
            }
        }
        else if (e->iParameter != 0)
        {
            bOk = FileSystem_Posix::AppendToFile(e->sName.GetSafeBuffer(), e->oData.GetData(), e->oData.GetDataSize());
        }
        else
        {
            // Written beside the target and renamed over it: a failure keeps the old file.
            bOk = FileSystem_Posix::WriteFileAtomic(e->sName.GetSafeBuffer(), e->oData.GetData(), e->oData.GetDataSize());
        }
        if (!bOk)
        {
            e->Set(FileEntry::kFlagFailed);
            // The plain form: the formatting forms share one buffer with the main thread.
            char aText[1200];
            std::snprintf(aText, sizeof(aText), "Could not write file '%s'", e->sName.GetSafeBuffer());
            Log::Warning(3, aText);
        }
        // Last touch of the entry: once done is seen, Update may free it.
        bWriteDone.store(true, std::memory_order_release);
    }
    aLocks[kLockWriteDisk].Unlock();
    return bWrite;
}

// Appends up to iRoom bytes from the file's stream offset to its stream. The caller holds the
// file's own lock. Returns true when all the room was filled, and false when the file can't be
// opened or a read brings nothing. A file that ends just as the room is full therefore gives true
// now and false on the next call.
bool FileManager::FillFromDisk( File *pFile, const String &sPath, uint32_t iRoom, bool bKeepLarger )
{
    FileSystem_Posix::Info oInfo;
    // A file opened without following links is reopened the same way for each chunk
    FILE *f = pFile->eDiskAccess == File::kDiskNoLinks ? FileSystem_Posix::OpenStreamNoFollow(sPath.GetSafeBuffer())
                                                      : FileSystem_Posix::Open(sPath.GetSafeBuffer(), "rb");
    if (f == nullptr) return false;
    if (FileSystem_Posix::GetInfo(sPath.GetSafeBuffer(), oInfo, true))
    {
        const uint32_t iDisk = oInfo.iSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(oInfo.iSize);
        // While the cache is still receiving, the file on disk is shorter than the whole: with
        // 1000 announced and 400 on disk, bKeepLarger keeps 1000, and without it the size becomes
        // 400.
        pFile->iFileSize = (bKeepLarger && pFile->iFileSize > iDisk) ? pFile->iFileSize : iDisk;
    }
    bool bEmptyRead = false;
    if (std::fseek(f, long(pFile->iStreamOffset), SEEK_SET) != 0) bEmptyRead = true;
    while (!bEmptyRead && iRoom > 0)
    {
        const uint32_t iWant = iRoom < kReadChunkSize ? iRoom : kReadChunkSize;
        const size_t n = std::fread(oReadBuffer.GetData(), 1, iWant, f);
        if (n == 0) { bEmptyRead = true; break; }
        pFile->oStream.AddData(uint32_t(n), oReadBuffer.GetData());
        // Moved on with each chunk, so the next call continues right behind the last byte added,
        // even if this one stops early.
        pFile->iStreamOffset += uint32_t(n);
        iRoom -= uint32_t(n);
    }
    std::fclose(f);
    return !bEmptyRead;
}

bool FileManager::FillStreams( )
{
    bool bFilled = false;
    aLocks[kLockStream].Lock();
    for (uint32_t i = 0; i < aStreamFiles.GetCount(); )
    {
        File *f = aStreamFiles[i];
        // After a removal the next file sits at the same index, so i isn't advanced.
        if (f == nullptr || !f->IsStreaming()) { aStreamFiles.RemoveAt(i); bFilled = true; continue; }
        const uint8_t iKind = uint8_t(f->iStreamFlags.load(std::memory_order_acquire) & (File::kStreamFlagPack | File::kStreamFlagDisk | File::kStreamFlagCache));
        const uint8_t iEnd = uint8_t(~File::kStreamFlagStreaming);

        // Exactly one source flag means a file whose data is complete at its source. Any
        // combination takes the other branch, for a file the cache is still receiving.
        if (iKind == File::kStreamFlagPack || iKind == File::kStreamFlagDisk || iKind == File::kStreamFlagCache)
        {
            // A reader that holds the file's lock isn't waited for; the stream gets its data in a
            // later pass, and the remaining streams aren't held up.
            if (f->oLock.TryLock())
            {
                // Only a change in size counts as work done. A full stream would otherwise keep
                // the worker running without a pause.
                const uint32_t iBefore = f->oStream.GetDataSize();
                const uint32_t iRoom = f->oStream.GetCapacity() - f->oStream.GetDataSize();
                if (iRoom > 0)
                {
                    if (iKind == File::kStreamFlagPack && f->iFileSize != 0 && f->iStreamOffset >= f->iFileSize)
                    {
                        // All of it delivered (older packs hand out whole entries only): asking
                        // again would deliver it a second time.
                        f->iStreamFlags.fetch_and(iEnd);
                    }
                    else if (iKind == File::kStreamFlagPack)
                    {
                        String sName(f->sPath);
                        // The offset moves on by the room asked for, not by the bytes received,
                        // and may pass the end: 1000 bytes with room for 600 each time give the
                        // offsets 600 and 1200, and the next pass ends the stream.
                        if (OpenFileInPackFile(sName, f->oStream, f->iFileSize, nullptr, f->iStreamOffset, iRoom)) f->iStreamOffset += iRoom;
                        else f->iStreamFlags.fetch_and(iEnd);
                    }
                    else if (iKind == File::kStreamFlagDisk)
                    {
                        if (!FillFromDisk(f, f->sPath, iRoom, false)) f->iStreamFlags.fetch_and(iEnd);
                    }
                    else
                    {
                        void *pOwner = nullptr;
                        const File::OpenCacheFileCallback pOpenCache = File::GetOpenCacheFileCallback(pOwner);
                        float fProgress = 0.0f;
                        uint32_t iInOut = 1;
                        String sName(f->sPath);
                        // A copy of the name is passed, so the file's own path stays the same
                        // whatever the callback does with it.
                        if (pOpenCache) pOpenCache(sName, f->oStream, fProgress, iInOut, f->iFileSize, pOwner);
                    }
                }
                bFilled |= f->oStream.GetDataSize() != iBefore;
                f->oLock.Unlock();
            }
        }
        else if (void *pOwner = nullptr; const File::OpenCacheFileCallback pOpenCache = File::GetOpenCacheFileCallback(pOwner))
        {
            // The cache is still receiving the file: ask it for progress, then read what its local
            // file holds. The file's own lock guards its stream here too. The hook is taken once: the
            // main thread may clear it meanwhile.
            aLocks[kLockWrite].Lock();
            // Locks are nested here as stream list, write queue, then the file itself; the last is
            // only tried, so a busy reader can't lock up the worker.
            if (f->oLock.TryLock())
            {
                const uint32_t iBefore = f->oStream.GetDataSize();
                float fProgress = 0.0f;
                uint32_t iInOut = 1;
                uint32_t iTotal = f->iFileSize;
                String sName(f->sRequestedPath);
                if (pOpenCache(sName, f->oStream, fProgress, iInOut, iTotal, pOwner) && fProgress > 0.0f)
                {
                    const uint32_t iRoom = f->oStream.GetCapacity() - f->oStream.GetDataSize();
                    if ((iKind & File::kStreamFlagDisk) && iRoom > 0)
                    {
                        if (iTotal > f->iFileSize) f->iFileSize = iTotal;
                        // An empty read ends the stream only when the transfer is complete. Before
                        // that it just means that no new bytes have arrived yet.
                        if (!FillFromDisk(f, sName, iRoom, true) && fProgress == 1.0f) f->iStreamFlags.fetch_and(iEnd);
                    }
                }
                bFilled |= f->oStream.GetDataSize() != iBefore;
                f->oLock.Unlock();
            }
            aLocks[kLockWrite].Unlock();
        }
        // A stream that ended in this pass leaves the list right away, and the worker can sleep
        // once nothing else is left.
        if (!f->IsStreaming()) { aStreamFiles.RemoveAt(i); bFilled = true; continue; }
        ++i;
    }
    aLocks[kLockStream].Unlock();
    return bFilled;
}

// ---------------------------------------------------------------------------------------------
// Update steps (main thread)

void FileManager::Update( )
{
    // The preload steps repeat while the preload made current is already read: every preload the
    // worker has finished moves on in this one call, and the next ones get their memory.
    bool bWake = false;
    for (;;)
    {
        // Reserving comes first, so that a front entry sized since the last call can be started in
        // this same round. FinishPreload must run before StartPreload, which does nothing while
        // there is a current preload.
        bWake |= ReservePreloads();
        FinishPreload();
        const bool bStarted = StartPreload();
        bWake |= bStarted;
        FileEntry *e = pCurrentPreload.load(std::memory_order_acquire);
        if (bStarted && e && !e->Has(FileEntry::kFlagDone))
        {
            // The preload just made current left room for one more in flight: it is reserved now
            // (as the next Update would first), so that the worker's next pass has a full set
            ReservePreloads();
        }
        // Goes round again only after an entry has left the queue, so the loop ends at the latest
        // when the queue is empty.
        if (!bStarted || e == nullptr || !e->Has(FileEntry::kFlagDone)) break;
    }
    FinishValidation();
    // Noted after the finished validation is gone, so a difference afterwards means that a new one
    // was started and the worker has to be woken.
    const FileEntry *pValidation = pCurrentValidation.load(std::memory_order_relaxed);
    StartValidation();
    bWake |= pCurrentValidation.load(std::memory_order_relaxed) != pValidation;
    // While the worker is still writing the current entry both steps are left out. They run when
    // nothing is current or when the current write is done.
    if (!(pCurrentWrite.load(std::memory_order_acquire) && !bWriteDone.load(std::memory_order_acquire)))
    {
        FinishWrite();
        const FileEntry *pWrite = pCurrentWrite.load(std::memory_order_relaxed);
        StartWrite();
        bWake |= pCurrentWrite.load(std::memory_order_relaxed) != pWrite;
    }
    // One wake for all steps together. The local flag hides the member of the same name, which
    // Wake itself sets under its lock.
    if (bWake) Wake();
}

bool FileManager::ReservePreloads( )
{
    bool bReserved = false;
    aLocks[kLockPreloadQueue].Lock();
    // Goes on until the limit of preloads in flight is reached, so a file that can't get memory
    // doesn't keep smaller ones behind it from being reserved.
    for (uint32_t q = 0; q < oPreloadQueue.GetCount() && iPreloadsInFlight < iMaxPreloadingEntry; ++q)
    {
        FileEntry *e = *oPreloadQueue.GetAt(q);
        if (e == nullptr || e->Has(FileEntry::kFlagCancelled) || e->Has(FileEntry::kFlagFailed)) continue;
        const uint32_t iSize = e->iSize.load(std::memory_order_acquire);
        // Not sized yet, or already holding its memory.
        if (iSize == 0 || e->oData.GetCapacity() == iSize) continue;
        // Failed entries keep their place; StartPreload rejects and frees them when they come to
        // the front.
        if (iSize == kNotFound) { e->Set(FileEntry::kFlagFailed); continue; }
        if (iSize >= iMaxPreloadSize) { e->Set(FileEntry::kFlagFailed); continue; }
        // The entry is the queued one of its name (a name is queued once while not cancelled): it
        // gets its memory without being looked up again
        if (GiveMemory(e, iSize, nullptr, false) && e->oData.GetCapacity() == iSize)
        {
            // A packed file needs a second buffer for its stored bytes. It is made here because
            // the worker allocates nothing while reading.
            if (e->iStoredSize != 0 && !e->oScratch.Reserve(e->iStoredSize)) { e->Set(FileEntry::kFlagFailed); continue; }
            // Counted once per entry, even if it gets its memory a second time.
            if (!e->bInFlight) { e->bInFlight = true; ++iPreloadsInFlight; }
            bReserved = true;
        }
    }
    aLocks[kLockPreloadQueue].Unlock();
    return bReserved;
}

void FileManager::FinishPreload( )
{
    FileEntry *e = pCurrentPreload.load(std::memory_order_acquire);
    if (e == nullptr || !e->Has(FileEntry::kFlagDone)) return;
    // The worker may still hold the lock just after setting the done flag, so the scratch buffer
    // is freed only once it has let go. The entry itself stays in the table with its data.
    aLocks[kLockCurrentPreload].Lock();
    e->oScratch.Empty(true);
    pCurrentPreload.store(nullptr, std::memory_order_release);
    aLocks[kLockCurrentPreload].Unlock();
}

bool FileManager::StartPreload( )
{
    if (pCurrentPreload.load(std::memory_order_acquire)) return false;
    bool bStarted = false;
    aLocks[kLockPreloadQueue].Lock();
    // Clears cancelled and failed entries off the front until one can be started or the front has
    // to wait. Entries are started strictly in queue order.
    while (FileEntry **pp = oPreloadQueue.GetFirst())
    {
        FileEntry *e = *pp;
        if (e == nullptr) { oPreloadQueue.PopFirst(); continue; }
        const uint32_t iSize = e->iSize.load(std::memory_order_acquire);
        const bool bReserved = iSize != 0 && iSize != kNotFound && e->oData.GetCapacity() == iSize;
        // One the worker is reading becomes current once it is done (the worker signals then)
        if (bReserved && !e->Has(FileEntry::kFlagCancelled | FileEntry::kFlagFailed) && pReadAhead.load(std::memory_order_acquire) == e) break;
        // The entry leaves the set in flight here for every outcome that takes it off the queue,
        // which makes room for ReservePreloads to admit another.
        if (e->bInFlight && (e->Has(FileEntry::kFlagCancelled) || e->Has(FileEntry::kFlagFailed) || bReserved))
        {
            e->bInFlight = false;
            --iPreloadsInFlight;
        }
        if (e->Has(FileEntry::kFlagCancelled))
        {
            DropEntryData(e);
            FreeEntry(e);
            oPreloadQueue.PopFirst();
            continue;
        }
        if (e->Has(FileEntry::kFlagFailed))
        {
            // Before FreeEntry, as the name belongs to the entry.
            Reject(e->sName);
            DropEntryData(e);
            FreeEntry(e);
            oPreloadQueue.PopFirst();
            continue;
        }
        // Not sized yet or still without memory: it stays at the front, and the ones behind it
        // wait for it.
        if (!bReserved) break;
        // Add fails when the name is already in the table. The older copy is then removed and the
        // new one takes its place.
        if (!oPreloaded.Add(e->sName, e))
        {
            RemovePreloadedFile(e->sName);
            oPreloaded.Add(e->sName, e);
        }
        SetCurrent(pCurrentPreload, kLockCurrentPreload, e);
        oPreloadQueue.PopFirst();
        bStarted = true;
        break;
    }
    aLocks[kLockPreloadQueue].Unlock();
    return bStarted;
}

void FileManager::FinishValidation( )
{
    FileEntry *e = pCurrentValidation.load(std::memory_order_acquire);
    if (e == nullptr || !e->Has(FileEntry::kFlagDone)) return;
    if (e->Has(FileEntry::kFlagFailed))
    {
        // The name is recorded first, because RemoveValidatedFile frees the entry and its name
        // with it; that call also clears the current validation.
        Reject(e->sName);
        RemoveValidatedFile(e->sName);
    }
    else
    {
        SetCurrent(pCurrentValidation, kLockCurrentValidation, nullptr);
    }
}

void FileManager::StartValidation( )
{
    if (pCurrentValidation.load(std::memory_order_acquire)) return;
    while (FileEntry **pp = oValidationQueue.GetFirst())
    {
        FileEntry *e = *pp;
        // Taken off the queue before it is looked at, so cancelled and failed entries are dropped
        // in the same loop until one becomes current.
        oValidationQueue.PopFirst();
        if (e == nullptr) continue;
        if (e->Has(FileEntry::kFlagCancelled)) { FreeEntry(e); continue; }
        if (e->Has(FileEntry::kFlagFailed)) { Reject(e->sName); FreeEntry(e); continue; }
        // An older result for the same name makes way for the new one.
        if (oValidated.Contains(e->sName)) RemoveValidatedFile(e->sName);
        oValidated.Add(e->sName, e);
        SetCurrent(pCurrentValidation, kLockCurrentValidation, e);
        break;
    }
}

void FileManager::FinishWrite( )
{
    // The acquire load pairs with the worker's release store, so the failure flag and the
    // descriptor it left in the entry are visible here.
    if (!bWriteDone.load(std::memory_order_acquire)) return;
    aLocks[kLockWrite].Lock();
    FileEntry *e = pCurrentWrite.load(std::memory_order_acquire);
    if (e)
    {
        if (e->Has(FileEntry::kFlagShared))
        {
            // Back with its table alone: dropping it there frees it again.
            e->Clear(FileEntry::kFlagReady | FileEntry::kFlagShared);
            e->Set(FileEntry::kFlagDone);
        }
        else
        {
            // kFlagShared was cleared when the table let go of the entry, or was never set; either
            // way nobody else holds it now.
            FreeEntry(e);
        }
    }
    pCurrentWrite.store(nullptr, std::memory_order_release);
    // Cleared with the current write under the lock, so that StartWrite begins with a clean state.
    bWriteDone.store(false, std::memory_order_release);
    aLocks[kLockWrite].Unlock();
}

void FileManager::StartWrite( )
{
    if (pCurrentWrite.load(std::memory_order_acquire)) return;
    aLocks[kLockWrite].Lock();
    while (oWriteQueue.GetFirst() && *oWriteQueue.GetFirst() == nullptr) oWriteQueue.PopFirst();
    FileEntry **pp = oWriteQueue.GetFirst();
    // Only the front is considered. A write still waiting for its data holds the later ones back,
    // so files are written in the order they were queued.
    if (pp && (*pp)->Has(FileEntry::kFlagReady))
    {
        pCurrentWrite.store(*pp, std::memory_order_release);
        oWriteQueue.PopFirst();
    }
    aLocks[kLockWrite].Unlock();
}

// ---------------------------------------------------------------------------------------------
// Housekeeping

void FileManager::Reset( )
{
    // Drops all queues, tables, current entries and streams, while packs and rejected names stay.
    // The first two calls wait for the worker to finish with its current entries, which are freed
    // further down.
    SetCurrent(pCurrentPreload, kLockCurrentPreload, nullptr);
    SetCurrent(pCurrentValidation, kLockCurrentValidation, nullptr);
    RemoveAllStreamFile(true);

    // Every entry is freed exactly once, wherever it is held (a shared write sits in a table and
    // in the write queue at the same time): all are gathered, sorted and freed past duplicates.
    Array<FileEntry *, 32> aAll;
    auto Gather = [&]( FileEntry *e ) { if (e) aAll.Add(e); };
    // Waits for a write in progress, since the worker uses its entry under this lock alone.
    aLocks[kLockWriteDisk].Lock();
    aLocks[kLockWrite].Lock();
    Gather(pCurrentWrite.load(std::memory_order_acquire));
    pCurrentWrite.store(nullptr, std::memory_order_release);
    bWriteDone.store(false, std::memory_order_release);
    for (uint32_t i = 0; i < oWriteQueue.GetCount(); ++i) Gather(*oWriteQueue.GetAt(i));
    oWriteQueue.Empty();
    aLocks[kLockWrite].Unlock();
    aLocks[kLockWriteDisk].Unlock();

    aLocks[kLockPreloadQueue].Lock();
    // A read under way ends first; emptied, the queue offers the worker nothing more to read
    aLocks[kLockReadAhead].Lock();
    aLocks[kLockReadAhead].Unlock();
    for (uint32_t i = 0; i < oPreloadQueue.GetCount(); ++i) Gather(*oPreloadQueue.GetAt(i));
    oPreloadQueue.Empty();
    aLocks[kLockPreloadQueue].Unlock();
    for (uint32_t i = 0; i < oValidationQueue.GetCount(); ++i) Gather(*oValidationQueue.GetAt(i));
    oValidationQueue.Empty();
    for (uint32_t i = 0; i < oPreloaded.GetCount(); ++i) Gather(*oPreloaded.GetAt(i));
    oPreloaded.RemoveAll(true);
    for (uint32_t i = 0; i < oValidated.GetCount(); ++i) Gather(*oValidated.GetAt(i));
    oValidated.RemoveAll(true);

    const uint32_t n = aAll.GetCount();
    // Sorting the pointers puts equal ones side by side: A, B, A becomes A, A, B, and the second A
    // is skipped below.
    if (n > 1) std::sort(&aAll[0], &aAll[0] + n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (i > 0 && aAll[i] == aAll[i - 1]) continue;
        // FreeEntry leaves shared entries alone. At this point both holders are gone, so the flag
        // has to go too or the entry would leak.
        aAll[i]->Clear(FileEntry::kFlagShared);
        FreeEntry(aAll[i]);
    }
    // All entries that held counted memory or a place in flight are gone, so both counts start
    // again from zero.
    iPreloadedBytes = 0;
    iPreloadsInFlight = 0;
}

void FileManager::DumpFileManager( )
{
    const char *pRule = "========================================";
    auto Heading = [&]( const char *pTitle ) { Log::Message(0, pRule); Log::Message(0, pTitle); Log::Message(0, pRule); };
    // Shows the memory held by data and scratch buffers, not the file's size; an entry that is
    // waiting without a reservation shows 0.
    auto Line = [&]( FileEntry *e ) { Log::MessageF(0, "%s\t\t\tAlloc size : %d", e->sName.GetSafeBuffer(), int(e->oData.GetCapacity() + e->oScratch.GetCapacity())); };

    Heading("Waiting for Preload :");
    aLocks[kLockPreloadQueue].Lock();
    for (uint32_t i = 0; i < oPreloadQueue.GetCount(); ++i) if (FileEntry *e = *oPreloadQueue.GetAt(i)) Line(e);
    aLocks[kLockPreloadQueue].Unlock();
    Heading("Current :");
    aLocks[kLockCurrentPreload].Lock();
    // A current entry is in its table as well, so it appears a second time under the next heading.
    // The lock makes the dump wait for a read in progress.
    if (FileEntry *e = pCurrentPreload.load(std::memory_order_acquire)) Line(e);
    aLocks[kLockCurrentPreload].Unlock();
    Heading("Preloaded file :");
    for (uint32_t i = 0; i < oPreloaded.GetCount(); ++i) Line(*oPreloaded.GetAt(i));
    Heading("Waiting for Validate :");
    for (uint32_t i = 0; i < oValidationQueue.GetCount(); ++i) if (FileEntry *e = *oValidationQueue.GetAt(i)) Log::MessageF(0, "%s", e->sName.GetSafeBuffer());
    Heading("Current :");
    aLocks[kLockCurrentValidation].Lock();
    if (FileEntry *e = pCurrentValidation.load(std::memory_order_acquire)) { Log::MessageF(0, "%s", e->sName.GetSafeBuffer()); }
    aLocks[kLockCurrentValidation].Unlock();
    Heading("Validated file :");
    for (uint32_t i = 0; i < oValidated.GetCount(); ++i) Log::MessageF(0, "%s", (*oValidated.GetAt(i))->sName.GetSafeBuffer());
    Heading("Rejected file :");
    for (uint32_t i = 0; i < oRejected.GetCount(); ++i) Log::MessageF(0, "%s", oRejected.GetKeyAt(i)->GetSafeBuffer());
}

}} // namespace Corvane::EngineCore
