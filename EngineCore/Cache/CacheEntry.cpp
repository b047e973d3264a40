#include "EngineCore/Cache/CacheEntry.h"

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <strings.h>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

// A cache path with its separators made native
std::string ReadablePath( const String &sPath )
{
    std::string s = sPath.IsEmpty() ? std::string() : std::string(sPath.GetBuffer(), sPath.GetLength());
    for (char &c : s) if (c == '\\') c = '/';
    return s;
}

// The first bytes of a file (at most n); 0 when it cannot be read
uint32_t ReadHead( const String &sPath, uint8_t *pOut, uint32_t n )
{
    if (sPath.IsEmpty()) return 0;
    FILE *f = std::fopen(ReadablePath(sPath).c_str(), "rb");
    if (f == nullptr) return 0;
    const size_t r = std::fread(pOut, 1, n, f);
    std::fclose(f);
    return uint32_t(r);
}

// Extensions are compared in any letter case, as everywhere on this platform.
bool EndsWithNoCase( const String &s, const char *pTail )
{
    const uint32_t n = uint32_t(std::strlen(pTail));
    return s.GetLength() >= n && strncasecmp(s.GetBuffer() + s.GetLength() - n, pTail, n) == 0;
}

std::string_view View( const String &s )
{
    return s.IsEmpty() ? std::string_view() : std::string_view(s.GetBuffer(), s.GetLength());
}

String ToString( std::string_view v )
{
    String s;
    if (!v.empty()) s.Format("%.*s", int(v.size()), v.data());
    return s;
}

const char *Text( const String &s )
{
    return s.GetBuffer() ? s.GetBuffer() : "";
}

// A content length: optional leading blanks (a response header's value keeps the one after its
// colon), then decimal digits and nothing else, at most 18 of them.
bool ParseLength( std::string_view v, uint64_t &iOut )
{
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    if (i == v.size() || v.size() - i > 18) return false;
    iOut = 0;
    for (; i < v.size(); ++i)
    {
        if (v[i] < '0' || v[i] > '9') return false;
        iOut = iOut * 10 + uint64_t(v[i] - '0');
    }
    return true;
}

// Size of a file in 64 bits
bool GetFileSize64( const String &sPath, uint64_t &iSize )
{
    if (sPath.IsEmpty()) return false;
    const std::string s = ReadablePath(sPath);
    std::error_code e;
    if (!std::filesystem::is_regular_file(s, e)) return false;
    const std::uintmax_t n = std::filesystem::file_size(s, e);
    if (e) return false;
    iSize = uint64_t(n);
    return true;
}

// The value of a response header field: the field's name at the start of a line, in any letter
// case; the value begins right after the colon (keeping the blank that follows it) and runs to the
// next CR LF, or to the next LF when there is none.
bool FindField( std::string_view t, const char *pName, std::string_view &vValue )
{
    const size_t n = std::strlen(pName);
    for (size_t i = 0; i + n <= t.size(); )
    {
        if (strncasecmp(t.data() + i, pName, n) == 0)
        {
            const size_t iStart = i + n + 1 < t.size() ? i + n + 1 : t.size();
            size_t iEnd = t.find("\r\n", iStart);
            if (iEnd == std::string_view::npos) iEnd = t.find('\n', iStart);
            if (iEnd == std::string_view::npos) iEnd = t.size();
            vValue = t.substr(iStart, iEnd - iStart);
            return true;
        }
        const size_t iLine = t.find('\n', i);
        if (iLine == std::string_view::npos) break;
        i = iLine + 1;
    }
    return false;
}

void PutU16( Buffer &o, uint32_t v )
{
    const uint8_t a[2] = { uint8_t(v), uint8_t(v >> 8) };
    o.AddData(2, a);
}

void PutU32( Buffer &o, uint32_t v )
{
    const uint8_t a[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
    o.AddData(4, a);
}

void PutText( Buffer &o, const String &s, uint32_t n )
{
    const uint8_t iLength = uint8_t(n);
    o.AddData(1, &iLength);
    if (n != 0) o.AddData(n, s.GetBuffer());
}

FileManager *GetFileManager( )
{
    Kernel *pKernel = Kernel::GetInstance();
    return pKernel ? pKernel->pFileManager : nullptr;
}

} // namespace

// The disk write goes back from the file manager's queue (a write in progress is finished under the
// same lock) before it is freed.
CacheFileEntry::~CacheFileEntry( )
{
    if (pDiskWrite != nullptr)
    {
        if (FileManager *pFiles = GetFileManager())
        {
            if (bTransferFile.load() || pDiskWrite->iDescriptor >= 0) pFiles->AbandonTransferFile(pDiskWrite);
            else pFiles->RemoveWriteFile(pDiskWrite->sName);
        }
        Memory::Delete(pDiskWrite);
    }
    FreeChunks();
}

bool CacheFileEntry::BeginTransferFile( uint32_t iDay )
{
    if (HasFlag(kFlagLocalFile) || iKind == kKindTemporary) return true;
    FileManager *pFiles = GetFileManager();
    if (pFiles == nullptr) return false;
    std::lock_guard<std::mutex> oGuard(oTransferLock);
    DropTransferFile();
    if (pDiskWrite == nullptr)
    {
        pDiskWrite = Memory::New<FileManager::FileEntry>();
        if (pDiskWrite == nullptr) return false;
        pDiskWrite->Set(FileManager::FileEntry::kFlagShared | FileManager::FileEntry::kFlagDone);
    }
    pDiskWrite->sName = sLocalPath;
    pDiskWrite->oHead.Empty(false);
    iHeaderDay = iDay;
    iDataOffset = uint16_t(BuildCacheHeader(iDay, sName, sLastModified, sETag, sContentLength, pDiskWrite->oHead));
    pDiskWrite->Clear(FileManager::FileEntry::kFlagFinish | FileManager::FileEntry::kFlagFailed);
    pDiskWrite->Set(FileManager::FileEntry::kFlagKeepOpen);
    bTransferFile = true;
    bHeadQueued = false;
    bFinishQueued = false;
    ClearFlag(kFlagHeaderNeeded);
    return true;
}

void CacheFileEntry::AbandonTransferFile( )
{
    std::lock_guard<std::mutex> oGuard(oTransferLock);
    DropTransferFile();
}

void CacheFileEntry::DropTransferFile( )
{
    if (pDiskWrite == nullptr || !(bTransferFile || pDiskWrite->iDescriptor >= 0)) return;
    if (FileManager *pFiles = GetFileManager()) pFiles->AbandonTransferFile(pDiskWrite);
    pDiskWrite->Clear(FileManager::FileEntry::kFlagKeepOpen | FileManager::FileEntry::kFlagFinish);
    pDiskWrite->oHead.Empty(false);
    bTransferFile = false;
    bHeadQueued = bFinishQueued = false;
    ClearFlag(kFlagWritePending);
}

// One chunk at a time goes to the transfer file, its storage handed over rather than copied (the
// write's previous storage comes back in its place); the write that carries the last block finishes
// the file. True while a write is pending.
bool CacheFileEntry::FlushTransferFile( FileManager &oFiles )
{
    FileManager::FileEntry &w = *pDiskWrite;
    if (!w.Has(FileManager::FileEntry::kFlagDone))
    {
        SetFlag(kFlagWritePending);
        return true;
    }
    ClearFlag(kFlagWritePending);
    if (w.Has(FileManager::FileEntry::kFlagFailed))
    {
        // The disk refused: the part file is gone; the download fails as a whole
        NoteFailure(HTTPTransferFailure::kNotWritten);
        DropTransferFile();
        FreeChunks();
        SetFlag(kFlagHeaderNeeded | kFlagComplete | kFlagLastBlock);
        iReceived = -2;
        return false;
    }
    if (bFinishQueued)
    {
        // Synced and renamed: the cache file is in place
        bTransferFile = false;
        bFinishQueued = false;
        w.Clear(FileManager::FileEntry::kFlagKeepOpen | FileManager::FileEntry::kFlagFinish);
        w.oHead.Empty(false);
        w.oData.Empty(false);
        return false;
    }
    if (bHeadQueued) w.oHead.Empty(false);
    oLock.Lock();
    while (aChunks.GetCount() != 0 && aChunks[0]->GetDataSize() == 0 && (aChunks.GetCount() > 1 || HasFlag(kFlagLastBlock)))
    {
        Buffer *p = aChunks[0];
        aChunks.RemoveAt(0);
        ReturnChunk(p);
    }
    Buffer *pFirst = aChunks.GetCount() != 0 && aChunks[0]->GetDataSize() != 0 ? aChunks[0] : nullptr;
    // A last block short of the announced length leaves the file open: it is put in place only
    // once every byte is there (bytes that come after it go on in the same file)
    const bool bLast = HasFlag(kFlagLastBlock) && iReceived >= iExpected && aChunks.GetCount() <= 1;
    // The only chunk, still filling and within the write-through size, waits for more: when the
    // disk lags behind the blocks, the write that follows one that ended would otherwise take
    // whatever little had come meanwhile, and writes would grow as many as the blocks
    const bool bFilling = pFirst && aChunks.GetCount() == 1 && !HasFlag(kFlagLastBlock) && pFirst->GetDataSize() <= kWriteThroughSize;
    if ((pFirst == nullptr && !bLast) || bFilling)
    {
        oLock.Unlock();
        return false;
    }
    w.oData.Empty(false);
    if (pFirst)
    {
        // The chunk keeps a buffer of its size to go on filling
        if (w.oData.GetCapacity() < pFirst->GetCapacity()) w.oData.Reserve(pFirst->GetCapacity());
        w.oData.Swap(*pFirst);
    }
    oLock.Unlock();
    if (bLast) w.Set(FileManager::FileEntry::kFlagFinish);
    else w.Clear(FileManager::FileEntry::kFlagFinish);
    if (!oFiles.WriteFile(pDiskWrite))
    {
        // The queue is full: the bytes go back to their chunk for the next try
        oLock.Lock();
        if (pFirst) pFirst->Swap(w.oData);
        oLock.Unlock();
        return false;
    }
    bHeadQueued = true;
    bFinishQueued = bLast;
    SetFlag(kFlagWritePending);
    ++iDiskWrites;
    return true;
}

namespace {

std::mutex oChunkPoolLock;
Buffer *aChunkPool[CacheFileEntry::kPooledChunks];
uint32_t iChunkPoolCount = 0;

} // namespace

Buffer *CacheFileEntry::TakeChunk( uint32_t iCapacity )
{
    Buffer *p = nullptr;
    {
        std::lock_guard<std::mutex> oGuard(oChunkPoolLock);
        // The largest pooled buffer first: chunks all ask for the stream size
        uint32_t iBest = iChunkPoolCount;
        for (uint32_t i = 0; i < iChunkPoolCount; ++i)
            if (iBest == iChunkPoolCount || aChunkPool[i]->GetCapacity() > aChunkPool[iBest]->GetCapacity()) iBest = i;
        if (iBest < iChunkPoolCount)
        {
            p = aChunkPool[iBest];
            aChunkPool[iBest] = aChunkPool[--iChunkPoolCount];
        }
    }
    if (p == nullptr) p = Memory::New<Buffer>();
    if (p && !p->Reserve(iCapacity))
    {
        Memory::Delete(p);
        p = nullptr;
    }
    return p;
}

void CacheFileEntry::ReturnChunk( Buffer *p )
{
    if (p == nullptr) return;
    p->Empty(false);
    {
        std::lock_guard<std::mutex> oGuard(oChunkPoolLock);
        if (p->GetCapacity() != 0 && iChunkPoolCount < kPooledChunks)
        {
            aChunkPool[iChunkPoolCount++] = p;
            return;
        }
    }
    Memory::Delete(p);
}

uint32_t CacheFileEntry::GetPooledChunkCount( )
{
    std::lock_guard<std::mutex> oGuard(oChunkPoolLock);
    return iChunkPoolCount;
}

void CacheFileEntry::FreeChunks( )
{
    oLock.Lock();
    for (uint32_t i = aChunks.GetCount(); i-- > 0; ) ReturnChunk(aChunks[i]);
    aChunks.RemoveAll();
    oLock.Unlock();
}

void CacheFileEntry::DropEmptyChunks( )
{
    oLock.Lock();
    while (aChunks.GetCount() > 1 && aChunks[0]->GetDataSize() == 0)
    {
        Buffer *p = aChunks[0];
        aChunks.RemoveAt(0);
        ReturnChunk(p);
    }
    oLock.Unlock();
}

uint64_t CacheFileEntry::GetBufferedBytes( )
{
    oLock.Lock();
    uint64_t n = 0;
    for (uint32_t i = 0; i < aChunks.GetCount(); ++i) n += aChunks[i]->GetDataSize();
    oLock.Unlock();
    return n;
}

// Chunks reach the disk one at a time through one write entry, touched only while the file manager
// has it idle; the write appends at the received count (zero creates the file).
bool CacheFileEntry::FlushToDisk( )
{
    FileManager *pFiles = GetFileManager();
    if (bTransferFile.load() && pDiskWrite && pFiles)
    {
        std::lock_guard<std::mutex> oGuard(oTransferLock);
        if (bTransferFile.load()) return FlushTransferFile(*pFiles);
    }
    if (HasFlag(kFlagWritePending) && !(pFiles && pFiles->IsFileWriting(sLocalPath))) ClearFlag(kFlagWritePending);
    if (iKind == kKindTemporary || iKind == kKindStream || aChunks.GetCount() == 0) return HasFlag(kFlagWritePending);

    oLock.Lock();
    while (aChunks.GetCount() != 0 && aChunks[0]->GetDataSize() == 0)
    {
        Buffer *p = aChunks[0];
        aChunks.RemoveAt(0);
        ReturnChunk(p);
    }
    Buffer *pFirst = aChunks.GetCount() != 0 ? aChunks[0] : nullptr;
    oLock.Unlock();
    if (HasFlag(kFlagWritePending)) return true;
    if (pFirst == nullptr || pFiles == nullptr) return HasFlag(kFlagWritePending);
    // A header that could not be queued yet goes first, with the first chunk
    if (HasFlag(kFlagHeaderNeeded) && !HasFlag(kFlagLocalFile)) return !WriteCacheHeader(iHeaderDay) || HasFlag(kFlagWritePending);

    if (pDiskWrite == nullptr)
    {
        pDiskWrite = Memory::New<FileManager::FileEntry>();
        if (pDiskWrite == nullptr) return false;
        pDiskWrite->sName = sLocalPath;
        pDiskWrite->Set(FileManager::FileEntry::kFlagShared | FileManager::FileEntry::kFlagDone);
    }
    if (pDiskWrite->Has(FileManager::FileEntry::kFlagDone))
    {
        // Every chunk that has arrived goes out in the one append, in order: each write costs a
        // round trip through the file manager's worker and frame, so a download that outruns the
        // disk would otherwise fall further behind with every chunk.
        oLock.Lock();
        uint32_t iTaken = 0, iBytes = 0;
        while (iTaken < aChunks.GetCount() && aChunks[iTaken]->GetDataSize() <= kMaxMergedWrite - iBytes)
            iBytes += aChunks[iTaken++]->GetDataSize();
        if (iTaken == 0) iTaken = 1;                            // a chunk larger than the limit goes alone
        pDiskWrite->oData.Empty(false);
        bool bCopied = pDiskWrite->oData.Reserve(iTaken == 1 ? aChunks[0]->GetDataSize() : iBytes);
        for (uint32_t i = 0; i < iTaken && bCopied; ++i)
            bCopied = aChunks[i]->GetDataSize() == 0 || pDiskWrite->oData.AddData(aChunks[i]->GetDataSize(), aChunks[i]->GetData());
        oLock.Unlock();
        pDiskWrite->iParameter = iReceived > 0 ? uint32_t(iReceived) : 0;
        if (bCopied && pFiles->WriteFile(pDiskWrite))
        {
            oLock.Lock();
            // The storage stays: the next blocks refill the last chunk without new pages (the
            // emptied chunks in front go at the next flush)
            for (uint32_t i = 0; i < iTaken; ++i) aChunks[i]->Empty(false);
            oLock.Unlock();
            SetFlag(kFlagWritePending);
            ++iDiskWrites;
        }
    }
    return HasFlag(kFlagWritePending);
}

void CacheFileEntry::SetName( const String &sNewName )
{
    sName = sNewName;
    int iStart = 0, iEnd = 0;
    if (EndsWithNoCase(sName, ".zvk"))                                        iKind = kKindPack;
    else if (sName.FindFirstMatching("(%.s%d%d)$", iStart, iEnd, 0, sName.GetLength())) iKind = kKindMainPack;
    else if (sName.GetLength() >= 20 && std::memcmp(sName.GetBuffer(), "Corvane@@Cache@@Temp", 20) == 0) iKind = kKindTemporary;
}

bool CacheFileEntry::LoadCacheHeader( const String &sPath )
{
    if (HasFlag(kFlagLocalFile) || iKind == kKindTemporary) return true;
    Log::MessageF(0, "Load cache header from file : %s", sPath.GetBuffer() ? sPath.GetBuffer() : "");
    uint8_t h[255];
    const uint32_t n = ReadHead(sPath, h, sizeof(h));
    if (n < 11 || std::memcmp(h, "ZVC2", 4) != 0) return false;
    const uint32_t H = uint32_t(h[8]) | (uint32_t(h[9]) << 8);
    iDataOffset = uint16_t(H);
    if (H > 254 || H < 15 || H > n || h[H - 1] != 0x0A) return false;

    // Four length-prefixed texts, each inside the header
    uint32_t iPos = 10;
    String aTexts[4];
    for (uint32_t k = 0; k < 4; ++k)
    {
        if (iPos >= H) return false;
        const uint32_t L = h[iPos];
        if (L >= H - iPos) return false;
        aTexts[k] = String();
        if (L) { String s; s.Format("%.*s", int(L), reinterpret_cast<const char *>(h + iPos + 1)); aTexts[k] = s; }
        iPos += 1 + L;
    }
    sLastModified = aTexts[1];
    sETag         = aTexts[2];
    // Only the low 16 bits of the day are read; a day past the year's last would never expire.
    const uint32_t iDay = uint32_t(h[4]) | (uint32_t(h[5]) << 8);
    if (iDay > kMaxHeaderDay) return false;
    if (aTexts[3].IsEmpty()) return true;

    uint64_t iFileSize = 0;
    if (!GetFileSize64(sPath, iFileSize)) return false;
    sContentLength = aTexts[3];
    uint64_t iLength = 0;
    if (!ParseLength(View(sContentLength), iLength) || iFileSize < H || iLength != iFileSize - H) return false;
    iHeaderDay = iDay;
    return true;
}

bool CacheFileEntry::CheckCreatedFileTag( const String &sPath )
{
    if (HasFlag(kFlagLocalFile) || iKind == kKindTemporary) return true;
    uint8_t h[4];
    const uint32_t n = ReadHead(sPath, h, sizeof(h));
    iDataOffset = 4;
    return n == 4 && std::memcmp(h, "ZEC2", 4) == 0;
}

void CacheFileEntry::SetFailure( const HTTPTransferFailure &o )
{
    std::lock_guard<std::mutex> oGuard(oFailureLock);
    oFailure = o;
}

void CacheFileEntry::NoteFailure( HTTPTransferFailure::Cause e, uint64_t iLimit )
{
    std::lock_guard<std::mutex> oGuard(oFailureLock);
    if (oFailure.IsSet()) return;
    oFailure.eCause = e;
    oFailure.iExpected = iLimit;
}

HTTPTransferFailure CacheFileEntry::GetFailure( ) const
{
    std::lock_guard<std::mutex> oGuard(oFailureLock);
    return oFailure;
}

float CacheFileEntry::GetReceiveProgress( bool bLoadPack )
{
    if (HasFlag(kFlagCancelled)) return -1.0f;
    if (HasFlag(kFlagComplete) && !FlushToDisk())
    {
        if (bVerifyPack.exchange(false) && iReceived != -2
            && !PakFile::IsValid(String(ReadablePath(sLocalPath).c_str()), false, iDataOffset, false))
        {
            // A pack cut short or damaged on the way never reads as installed: it leaves the cache
            NoteFailure(HTTPTransferFailure::kDamaged);
            Log::MessageF(102, "Packfile : %s failed to load from cache", sName.GetBuffer() ? sName.GetBuffer() : "");
            if (FileManager *pFiles = GetFileManager()) pFiles->RemovePreloadedFile(sLocalPath);
            FileUtils::DeleteFile(sLocalPath);
            ClearFlag(kFlagPackLoaded);
            SetFlag(kFlagHeaderNeeded);
            iReceived = -2;
        }
        if (iReceived == -2) return -2.0f;
        if (!bLoadPack || HasFlag(kFlagPackLoaded)) return 1.0f;
        if (LoadPackFromCache()) { SetFlag(kFlagPackLoaded); return 1.0f; }
        ClearFlag(kFlagPackLoaded);
        return 0.99f;
    }
    if (iReceived == -1) return -1.0f;
    if (iExpected == 0) return 0.0f;
    const float f = float(iReceived) / float(iExpected);
    return f > 0.99f ? 0.99f : f;
}

// The counters stay signed 32-bit: a transfer announcing or passing 0x7FFFFFFF bytes fails
// instead of wrapping into the codes -1 and -2.
void CacheFileEntry::SetTransferState( int64_t iNewExpected, int64_t iNewReceived, bool bLastBlock )
{
    if (iNewExpected > kMaxTransferSize || iNewReceived > kMaxTransferSize || iNewExpected < 0 || iNewReceived < -2)
    {
        if (iNewExpected > kMaxTransferSize || iNewReceived > kMaxTransferSize) NoteFailure(HTTPTransferFailure::kTooLarge, uint64_t(kMaxTransferSize));
        iExpected = iNewExpected > kMaxTransferSize || iNewExpected < 0 ? 0 : int32_t(iNewExpected);
        iReceived = -2;
    }
    else
    {
        iExpected = int32_t(iNewExpected);
        iReceived = int32_t(iNewReceived);
    }
    if (bLastBlock) SetFlag(kFlagLastBlock); else ClearFlag(kFlagLastBlock);
}

float CacheFileEntry::GetSendProgress( ) const
{
    if (HasFlag(kFlagUploadDone)) return 1.0f;
    if (iSent == -2 || iSent == -1) return float(iSent);
    if (iToSend == 0) return 0.0f;
    const float f = float(iSent) / float(iToSend);
    return f > 0.99f ? 0.99f : f;
}

// ---------------------------------------------------------------------------------------------
// The "ZVC2" header

uint32_t CacheFileEntry::BuildCacheHeader( uint32_t iDay, const String &sName, const String &sLastModified,
                                           const String &sETag, const String &sContentLength, Buffer &oOut )
{
    // The texts share what the fixed fields leave of the 254 bytes. The name, which readers skip,
    // gives way first; then a validator that does not fit beside the length, then the longer one.
    const uint32_t kRoom = kMaxHeaderSize - kMinHeaderSize;
    uint32_t L2 = sLastModified.GetLength(), L3 = sETag.GetLength(), L4 = sContentLength.GetLength();
    if (L4 > kRoom) L4 = 0;
    if (L2 + L4 > kRoom) L2 = 0;
    if (L3 + L4 > kRoom) L3 = 0;
    if (L2 + L3 + L4 > kRoom)
    {
        if (L3 >= L2) L3 = 0;
        else          L2 = 0;
    }
    const uint32_t iNameRoom = kRoom - L2 - L3 - L4;
    const uint32_t L1 = sName.GetLength() < iNameRoom ? sName.GetLength() : iNameRoom;
    const uint32_t H = kMinHeaderSize + L1 + L2 + L3 + L4;

    oOut.AddData(4, "ZVC2");
    PutU32(oOut, iDay);
    PutU16(oOut, H);
    PutText(oOut, sName, L1);
    PutText(oOut, sLastModified, L2);
    PutText(oOut, sETag, L3);
    PutText(oOut, sContentLength, L4);
    const uint8_t iEnd = 0x0A;
    oOut.AddData(1, &iEnd);
    return H;
}

// The file manager's pending write of the path gets the new header followed by the first chunk's
// bytes (the emptied chunk is dropped by the next flush), or by the data behind the old header.
bool CacheFileEntry::WriteCacheHeader( uint32_t iDay )
{
    if (HasFlag(kFlagLocalFile) || iKind == kKindTemporary) return true;
    // The header replaces the file in a write of its own. While an earlier write of the path is
    // queued or under way it would join that write (an append) or be dropped: the header stays
    // needed, the chunks stay, and the next block or flush tries again.
    FileManager *pFiles = GetFileManager();
    iHeaderDay = iDay;
    if (pFiles == nullptr || pFiles->IsFileWriting(sLocalPath)) return false;
    ClearFlag(kFlagHeaderNeeded);
    Buffer oHeader;
    const uint32_t H = BuildCacheHeader(iDay, sName, sLastModified, sETag, sContentLength, oHeader);
    const uint16_t iOldOffset = iDataOffset;
    iDataOffset = uint16_t(H);

    if (!pFiles->WriteFile(sLocalPath))
    {
        SetFlag(kFlagHeaderNeeded);
        iDataOffset = iOldOffset;
        return false;
    }
    SetFlag(kFlagWritePending);
    ++iDiskWrites;
    FileManager::FileEntry *w = pFiles->GetPendingWrite(sLocalPath);
    if (w == nullptr) return true;
    w->Clear(FileManager::FileEntry::kFlagReady);
    w->oData = oHeader;
    oLock.Lock();
    Buffer *pFirst = aChunks.GetCount() != 0 ? aChunks[0] : nullptr;
    const bool bChunk = pFirst != nullptr && pFirst->GetDataSize() != 0;
    if (bChunk)
    {
        w->oData.AddData(pFirst->GetDataSize(), pFirst->GetData());
        pFirst->Empty(true);
    }
    oLock.Unlock();
    if (!bChunk)
    {
        Buffer oOld;
        if (oOld.LoadFromFile(ReadablePath(sLocalPath).c_str(), iOldOffset, 0)) w->oData.AddData(oOld.GetDataSize(), oOld.GetData());
    }
    w->Set(FileManager::FileEntry::kFlagReady);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Response headers against the cached copy

bool CacheFileEntry::CheckCacheHeader( const String &sHeader )
{
    if (HasFlag(kFlagLocalFile) || iKind == kKindTemporary) return true;
    SetFlag(kFlagHeaderChecked);
    bool bResult = true;
    if (!sHeader.IsEmpty())
    {
        const std::string_view t = View(sHeader);
        const bool bWhole = t.find("Partial Content") == std::string_view::npos;
        std::string_view v;
        if (FindField(t, "Last-Modified", v))
        {
            bResult = View(sLastModified) == v;
            const String sNew = ToString(v);
            if (!bResult) Log::MessageF(0, "CheckCacheHeader failed due to LastModified field : %s - %s", Text(sLastModified), Text(sNew));
            sLastModified = sNew;
        }
        if (FindField(t, "ETag", v))
        {
            const String sNew = ToString(v);
            if (bResult && !sETag.IsEmpty())
            {
                bResult = View(sETag) == v;
                if (!bResult) Log::MessageF(0, "CheckCacheHeader failed due to ETag field : %s - %s", Text(sETag), Text(sNew));
            }
            sETag = sNew;
        }
        if (bWhole)
        {
            if (!FindField(t, "Content-Length", v)) bResult = false;
            else
            {
                const bool bSame = View(sContentLength) == v;
                sContentLength = ToString(v);
                if (bResult && bSame)
                {
                    uint64_t iFileSize = 0, iLength = 0;
                    if (!GetFileSize64(sLocalPath, iFileSize)) bResult = false;
                    else
                    {
                        const int64_t iData = int64_t(iFileSize) - int64_t(iDataOffset);
                        const bool bNumber = ParseLength(v, iLength);
                        if (!bNumber || int64_t(iLength) != iData)
                        {
                            Log::MessageF(0, "CheckCacheHeader failed due to ContentLength field : %lld - %lld", (long long)iLength, (long long)iData);
                            bResult = false;
                        }
                    }
                }
                else bResult = bResult && bSame;
            }
        }
    }
    if (!sLastModified.IsEmpty() || !sETag.IsEmpty()) return bResult;
    return bResult && !sContentLength.IsEmpty();
}

// The running game (the factory's first) asks for packs from the cache to be checked before use.
bool CacheFileEntry::RequiresValidatedPacks( )
{
    const GameFactory *pFactory = Game::GetFactory();
    if (pFactory == nullptr || pFactory->GetGameCount() == 0 || pFactory->GetGameAt(0) == nullptr) return false;
    return pFactory->GetGameAt(0)->GetOption(Game::kOptionCheckCachedPackFilesIntegrity) != 0;
}

bool CacheFileEntry::LoadPackFromCache( )
{
    if (!HasFlag(kFlagComplete) || FlushToDisk()) return false;
    Kernel *pKernel = Kernel::GetInstance();
    if (iKind == kKindPack || iKind == kKindMainPack)
    {
        PakFile *pPak = Memory::New<PakFile>();
        if (pPak == nullptr) return true;
        FileManager *pFiles = pKernel->pFileManager;
        if (pFiles && RequiresValidatedPacks() && !pFiles->IsFileValidated(sLocalPath) && !pFiles->IsFileRejected(sLocalPath))
        {
            // Asked again on a later frame, once the worker has checked the file.
            if (!pFiles->IsFileValidating(sLocalPath)) pFiles->ValidateFile(sLocalPath, iDataOffset);
            Memory::Delete(pPak);
            return false;
        }
        if (pFiles && pFiles->IsFileRejected(sLocalPath))
        {
            NoteFailure(HTTPTransferFailure::kDamaged);
            iReceived = -2;
            Log::MessageF(102, "Packfile : %s failed to load from cache", sName.GetBuffer() ? sName.GetBuffer() : "");
            Memory::Delete(pPak);
            return false;
        }
        String sPath(sLocalPath), sGameName, sNoFolder;
        if (!pPak->LoadPakFile(sPath, false, &sGameName, String("gam"), iDataOffset, nullptr, false))
        {
            NoteFailure(HTTPTransferFailure::kDamaged);
            iReceived = -2;
            Log::MessageF(102, "Packfile : %s failed to load from cache", sName.GetBuffer() ? sName.GetBuffer() : "");
            Memory::Delete(pPak);
            return false;
        }
        if (!sGameName.IsEmpty() && iKind == kKindPack)
        {
            iReceived = -2;
            Log::MessageF(102, "Packfile failed : %s contains a Game.", sName.GetBuffer() ? sName.GetBuffer() : "");
            Memory::Delete(pPak);
            return false;
        }
        Log::MessageF(102, "Packfile : %s loaded from cache", sName.GetBuffer() ? sName.GetBuffer() : "");
        if (pKernel->pFileManager) pKernel->pFileManager->AddPakFile(pPak);
        pPak->SetUsePakSystem(true);
        pPak->SetFriendlyName(sName.GetLength() > 4 ? sName.Left(sName.GetLength() - 4) : String());
        return true;
    }
    if (iKind == kKindFile)
    {
        FileManager *pFiles = pKernel->pFileManager;
        if (pFiles == nullptr) return true;
        if (!HasFlag(kFlagPreloadRequested))
        {
            if (pFiles->PreloadFile(sLocalPath)) SetFlag(kFlagPreloadRequested); else ClearFlag(kFlagPreloadRequested);
        }
        return !(HasFlag(kFlagPreloadRequested) && pFiles->IsFilePreloading(sLocalPath));
    }
    return true;
}

CacheFileTable::~CacheFileTable( )
{
    for (uint32_t i = 0; i < aEntries.GetCount(); ++i)
    {
        CacheFileEntry *p = *aEntries.GetAt(i);
        Memory::Delete(p);
    }
    aEntries.RemoveAll();
}

CacheFileEntry *CacheFileTable::Find( const String &sName )
{
    CacheFileEntry **p = aEntries.Get(sName);
    return p ? *p : nullptr;
}

bool CacheFileTable::Insert( const String &sName, CacheFileEntry *pEntry )
{
    return aEntries.Add(sName, pEntry);
}

bool CacheFileTable::Remove( const String &sName )
{
    CacheFileEntry *p = Find(sName);
    if (p == nullptr) return false;
    aEntries.Remove(sName);
    Memory::Delete(p);
    return true;
}

}} // namespace Corvane::ClientCore
