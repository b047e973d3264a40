// The download cache's receive callbacks driven by the input: blocks of any size (short slices
// repeated up to past the write-through size), announced lengths (past 32 bits too), failure codes,
// last-block switches, response header texts, and pause, cancel, delete and header-check toggles,
// on one entry of each kind in a scratch cache folder. Before completion the progress never
// passes 0.99; a completed file or pack whose transfer was never cut holds exactly the bytes taken.
// The limit of entries held in memory is lowered to one chunk, so that a temporary entry or a
// stream passes it within an input: it never holds more, and a failed transfer holds no chunk.
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/Http/HTTPRequest.h"

#include "ScratchWorkPath.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

void Quiet( int, const char * ) { }

struct Reader
{
    const uint8_t *p;
    size_t n;
    uint8_t U8( )   { if (n == 0) return 0; --n; return *p++; }
    uint16_t U16( ) { return uint16_t(U8() | (U8() << 8)); }
    uint32_t U32( ) { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
};

constexpr uint64_t kMemoryLimit = 0x80000;     // the in-memory limit of an entry, lowered from 64 MiB

struct World
{
    FuzzSupport::ScratchWorkPath oWork;     // sets the work path: the cache folder lives below it
    Kernel *k = Kernel::GetInstance();
    CacheManager oCache;
    bool bReady = false;
    World( )
    {
        Log::SetMessageCallback(Quiet);
        Log::SetWarningCallback(Quiet);
        Log::SetErrorCallback(Quiet);
        bReady = !oWork.sRoot.empty() && k->Init(Kernel::kModeClient) && k->pFileManager != nullptr;
        if (!bReady) return;
        k->SetWorkPath(String(oWork.sRoot.c_str()));
        // Chunks of 512 KiB rather than 4 MiB: still past the write-through size, and a block of
        // megabytes reserved for each entry would cost more (in the sanitizer's poisoning of its
        // shadow) than the receive itself
        k->pFileManager->SetMaxStreamSize(0x80000);
        oCache.Init(k, nullptr);
        oCache.SetCacheFolder(String());
        oCache.SetMaxMemoryEntrySize(kMemoryLimit);
    }
    // Moves the file manager's work on until the condition no longer holds (2 s at most), waiting
    // for its worker's passes rather than for a fixed time
    template <typename Condition> void Pump( Condition bWaiting )
    {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (bWaiting() && std::chrono::steady_clock::now() < tEnd)
        {
            k->pFileManager->Update();
            if (bWaiting()) k->pFileManager->WaitForProgress(100);
        }
    }
    // Every queued disk write done, the path's current one too
    void Settle( const String &sPath )
    {
        Pump([&] { return k->pFileManager->GetPendingWriteFileCount() != 0 || k->pFileManager->IsFileWriting(sPath); });
    }
};

const char *const kNames[] = { "f/a.bin", "p/a.zvk", "p/a.s01", "s/a.ogg", "Corvane@@Cache@@Temp/a.xml" };

// Repeat i of a block's slice: the input's next bytes, then filler bytes past its end. Left out of
// the coverage instrumentation (clang's): a block holds up to 8 MB, and a traced comparison per
// byte would cost more than the receive itself
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void AppendSlice( std::string &s, const Reader &r, uint32_t iSlice, uint32_t i )
{
    const size_t iFrom = s.size(), nInput = iSlice < r.n ? iSlice : r.n;
    s.resize(iFrom + iSlice);
    std::memcpy(&s[iFrom], r.p, nInput);
    for (size_t j = nInput; j < iSlice; ++j) s[iFrom + j] = char(uint8_t(j * 7 + i));
}

// Response headers: none, validators that match nothing cached yet, and bytes of the input
String HeaderText( Reader &r )
{
    switch (r.U8() % 4)
    {
        case 0:  return String();
        case 1:  return String("HTTP/1.0 200 OK\r\nContent-Length: 10\r\nLast-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\nETag: \"v1\"\r\n\r\n");
        case 2:  return String("HTTP/1.0 200 OK\r\n\r\n");
        default:
        {
            const size_t n = r.U8() % 96;
            std::string s(reinterpret_cast<const char *>(r.p), n < r.n ? n : r.n);
            r.p += s.size();
            r.n -= s.size();
            return String(s.c_str());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    static World w;
    if (!w.bReady || iSize > (1u << 16)) return 0;
    Reader r { pData, iSize };
    CacheManager &m = w.oCache;
    m.SetCheckHeaders(r.U8() & 1);
    const uint8_t iChoice = r.U8();
    const String sName(kNames[iChoice % 5]);
    CacheFileEntry *e = m.CreateEntry(sName);
    if (e == nullptr) return 0;
    if ((iChoice % 5) == 3) e->iKind = CacheFileEntry::kKindStream;
    e->ClearFlag(CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock | CacheFileEntry::kFlagLocalFile);
    e->iReceived = 0;
    e->iExpected = 0;

    // Kept from one input to the next (emptied, their storage reused): blocks of megabytes made
    // afresh for each input would cost more than the receive itself
    static std::string sTaken, sBlock, sFile;
    sTaken.clear();                                             // what the counters say was taken, in order
    bool bClean = true;                                         // no cancel, delete or failure so far
    bool bTouched = true;                                       // something may have reached the disk since the last delete
    uint64_t iTotal = 0;
    for (int iStep = 0; iStep < 64 && r.n != 0; ++iStep)
    {
        const uint8_t iOp = r.U8();
        const bool bPack = iOp & 0x80, bLast = iOp & 0x40;
        if ((iOp & 7) != 5 && (iOp & 7) != 6) bTouched = true;
        switch (iOp & 7)
        {
            case 0: case 1: case 2:                             // a block: a slice of the input, repeated
            {
                const uint32_t iSlice = r.U16() % 4096 + 1, iRepeat = (iOp & 7) == 2 ? r.U8() % 96 + 1 : 1;
                const uint32_t iContent = (iOp & 0x20) ? r.U32() : uint32_t(iTotal + uint64_t(iSlice) * iRepeat + r.U8() % 3);
                const String sHeaders = (iOp & 0x10) ? HeaderText(r) : String();
                if (!sHeaders.IsEmpty() && !sTaken.empty()) bClean = false;    // headers come first in a real transfer
                sBlock.clear();
                for (uint32_t i = 0; i < iRepeat && iTotal + sBlock.size() < (8u << 20); ++i) AppendSlice(sBlock, r, iSlice, i);
                r.p += iSlice < r.n ? iSlice : r.n;
                r.n -= iSlice < r.n ? iSlice : r.n;
                const int32_t iHad = e->iReceived, iBefore = iHad > 0 ? iHad : 0;
                const int32_t iResult = (bPack ? CacheManager::ReceivePackCallback : CacheManager::ReceiveFileCallback)(
                    reinterpret_cast<const uint8_t *>(sBlock.data()), int32_t(sBlock.size()), iContent, bLast, sHeaders, e, &m);
                if (iResult > 0 && iResult != e->iReceived + 3) __builtin_trap();
                // A failed transfer keeps none of its bytes; a temporary entry never holds more
                // than its limit (a stream's may hold the bytes written through as a pack as well)
                if (iResult == HTTPRequest::kDataRejected && e->aChunks.GetCount() != 0) __builtin_trap();
                if (e->iKind == CacheFileEntry::kKindTemporary && e->GetBufferedBytes() > kMemoryLimit) __builtin_trap();
                if (e->iReceived == iBefore + int32_t(sBlock.size()))
                {
                    sTaken += sBlock;
                    iTotal += sBlock.size();
                }
                else if (e->iReceived != iBefore) bClean = false;
                else if (iResult == HTTPRequest::kDataDone) bClean = false;     // the copy was current: a real transfer ends here
                break;
            }
            case 3:                                             // no data: the length and the last-block switch
            {
                const uint32_t iContent = (iOp & 0x20) ? r.U32() : uint32_t(iTotal);
                const int32_t iCode = (iOp & 0x10) ? HTTPRequest::kDataRejected : 0;
                const String sHeaders = (iOp & 0x08) ? HeaderText(r) : String();
                if (!sHeaders.IsEmpty() && !sTaken.empty()) bClean = false;    // a new response: see above
                (bPack ? CacheManager::ReceivePackCallback : CacheManager::ReceiveFileCallback)(
                    nullptr, iCode, iContent, bLast, sHeaders, e, &m);
                if (e->iReceived < 0) bClean = false;
                break;
            }
            case 4:
                if (iOp & 0x10) m.ResumeFileReceive(sName); else m.PauseFileReceive(sName);
                break;
            case 5:
                if (iOp & 0x10) e->ClearFlag(CacheFileEntry::kFlagCancelled); else e->SetFlag(CacheFileEntry::kFlagCancelled);
                bClean = false;
                break;
            case 6:
                // A delete right after a delete, with only cancel switches between, would find
                // the same nothing: its file checks cost more than the rest of the input
                if (bTouched) CacheManager::DeleteFileCallback(sName, &m);
                bTouched = false;
                bClean = false;
                break;
            default:
                w.k->pFileManager->Update();
                m.SetCheckHeaders(iOp & 0x10);
                break;
        }
        const float f = m.GetFileStatus(sName, false);
        if (!e->HasFlag(CacheFileEntry::kFlagComplete) && f > 0.99f) __builtin_trap();
        if (f > 1.0f || f < -2.0f) __builtin_trap();
    }

    // A completed, never cut file or pack: its disk copy is the header and the bytes taken
    const bool bWritten = e->iKind == CacheFileEntry::kKindFile || e->iKind == CacheFileEntry::kKindPack
                       || e->iKind == CacheFileEntry::kKindMainPack;
    if (bClean && bWritten && !sTaken.empty() && e->HasFlag(CacheFileEntry::kFlagComplete) && e->iReceived > 0
        && !e->HasFlag(CacheFileEntry::kFlagCancelled | CacheFileEntry::kFlagPaused))
    {
        w.Pump([&] { return m.GetFileStatus(sName, false) != 1.0f; });
        w.Settle(e->sLocalPath);
        std::string sPath(e->sLocalPath.GetSafeBuffer());
        for (char &c : sPath) if (c == '\\') c = '/';
        sFile.clear();
        if (FILE *f = std::fopen(sPath.c_str(), "rb"))
        {
            char a[65536];
            for (size_t n; (n = std::fread(a, 1, sizeof a, f)) > 0; ) sFile.append(a, n);
            std::fclose(f);
        }
        if (m.GetFileStatus(sName, false) == 1.0f && (sFile.size() < e->iDataOffset || sFile.compare(e->iDataOffset, std::string::npos, sTaken) != 0))
            __builtin_trap();
    }
    w.Settle(e->sLocalPath);
    m.ResetEntryTable(String());
    m.Empty();
    return 0;
}
