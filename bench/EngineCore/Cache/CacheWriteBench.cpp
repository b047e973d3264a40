// A 64 MiB download reaching its cache file: 256 KiB blocks handed to the cache's receive callback,
// which copies them into the entry's chunks and writes them through the entry's transfer file (the
// file manager's worker writes through one open descriptor, the last write syncs the file and
// renames it into place), beside the baselines of the same blocks copied into one buffer and
// written with write() to one open file in the same folder, plain and made durable the same way
// (sync, close, rename). Target: at most 1.3 times the durable baseline, which does the same work.
// Two rows of the cache: each block waiting for the disk before the next comes, and blocks as they
// arrive (the file manager's frame once per block, nobody waiting until the last is in). The main
// thread waits for the file manager's worker between frames, never spinning. Each row checks the
// size and the bytes of the file it made.
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/net/CacheClient.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

constexpr uint32_t kChunkSize = 256 << 10;
constexpr uint32_t kChunks = 256;                              // 64 MiB

std::string Folder( )
{
    const std::filesystem::path o = std::filesystem::temp_directory_path() / "velmo_cache_write_bench";
    std::filesystem::create_directories(o);
    return o.string();
}

// Block i is filled with this byte: a block out of place or missing shows in the check
uint8_t BlockByte( uint32_t i )                         { return uint8_t(i * 7 + 1); }

// The blocks as the network gives them, one after the other from one receive buffer
struct Source
{
    std::vector<std::vector<uint8_t>> aBlocks;
    Source( ) : aBlocks(kChunks)
    {
        for (uint32_t i = 0; i < kChunks; ++i) aBlocks[i].assign(kChunkSize, BlockByte(i));
    }
};

const Source &GetSource( )
{
    static const Source o;
    return o;
}

// The file holds iOffset bytes of something, then the blocks in order
bool CheckFile( const std::string &sPath, uint64_t iOffset )
{
    std::error_code ec;
    if (std::filesystem::file_size(sPath, ec) != iOffset + uint64_t(kChunkSize) * kChunks) return false;
    const int f = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0) return false;
    std::vector<uint8_t> a(kChunkSize);
    bool bOk = true;
    for (uint32_t i = 0; i < kChunks && bOk; ++i)
    {
        bOk = pread(f, a.data(), kChunkSize, off_t(iOffset + uint64_t(i) * kChunkSize)) == ssize_t(kChunkSize);
        for (uint32_t k = 0; k < kChunkSize && bOk; k += 4093) bOk = a[k] == BlockByte(i);
        bOk = bOk && a[kChunkSize - 1] == BlockByte(i);
    }
    close(f);
    return bOk;
}

// One download of kChunks blocks into a cache entry, each block handed to the cache's receive
// callback as the HTTP manager hands it (the callback appends it to the entry's chunks and writes
// through). bWaitEachChunk: each block waits for the disk before the next comes; otherwise the
// frame runs once per block and nobody waits for the disk until the last is in (a block the
// callback cannot take yet, the disk being behind, comes again after a frame).
void WriteThrough( benchmark::State &oState, const char *pName, bool bWaitEachChunk )
{
    const Source &oSource = GetSource();
    Kernel &k = *Kernel::GetInstance();
    const std::string sWork = Folder() + "/work";
    std::error_code ec;
    std::filesystem::remove_all(sWork, ec);
    std::filesystem::create_directories(sWork, ec);
    // The kernel with its file manager and worker, and the cache, exist already as in a running game
    if (!k.Init(Kernel::kModeClient) || k.pFileManager == nullptr) { oState.SkipWithError("no kernel"); return; }
    k.SetWorkPath(String(sWork.c_str()));
    std::unique_ptr<NetworkManager> pNetwork;
    std::unique_ptr<CacheManager> pCache;
    VelmoTest::StartCacheClient(k, pNetwork, pCache);
    FileManager &oManager = *k.pFileManager;
    oManager.WriteFile(String((sWork + "/warm").c_str()), Buffer());
    while (oManager.IsFileWriting(String((sWork + "/warm").c_str()))) { oManager.Update(); oManager.WaitForProgress(10); }
    bool bWhole = true;
    for (auto _ : oState)
    {
        oState.PauseTiming();
        const String sName(pName);
        pCache->RemoveFile(sName);
        CacheFileEntry *e = pCache->CreateEntry(sName);
        oState.ResumeTiming();
        if (e == nullptr) { oState.SkipWithError("no entry"); break; }
        e->iReceived = 0;
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (uint32_t i = 0; i < kChunks && std::chrono::steady_clock::now() < oEnd; )
        {
            const int32_t r = CacheManager::ReceiveFileCallback(oSource.aBlocks[i].data(), int32_t(kChunkSize), kChunkSize * kChunks,
                                                               i + 1 == kChunks, String(), e, pCache.get());
            if (r == HTTPRequest::kDataWait) oManager.WaitForProgress(10);
            else if (r < 0) { oState.SkipWithError("refused"); break; }
            else ++i;
            oManager.Update();
            while (bWaitEachChunk && e->FlushToDisk() && std::chrono::steady_clock::now() < oEnd)
            {
                oManager.WaitForProgress(10);
                oManager.Update();
            }
        }
        while ((e->FlushToDisk() || e->IsTransferFile()) && std::chrono::steady_clock::now() < oEnd)
        {
            oManager.WaitForProgress(10);
            oManager.Update();
        }
        oState.PauseTiming();
        std::string sPath(e->sLocalPath.GetSafeBuffer());
        for (char &c : sPath) if (c == '\\') c = '/';
        bWhole = bWhole && e->GetReceiveProgress(false) == 1.0f && CheckFile(sPath, e->iDataOffset);
        oState.ResumeTiming();
    }
    pCache.reset();
    pNetwork.reset();
    k.Shutdown();
    std::filesystem::remove_all(sWork, ec);
    if (!bWhole) oState.SkipWithError("wrong file");
    oState.SetBytesProcessed(oState.iterations() * int64_t(kChunkSize) * kChunks);
}

// The same blocks, each copied into one buffer (the receive) and written with write() on one open
// descriptor; durable: to "<file>.part", then fdatasync, close and rename over the file, as the
// cache finishes its file.
void Baseline( benchmark::State &oState, bool bDurable )
{
    const std::string sPath = Folder() + (bDurable ? "/durable.bin" : "/baseline.bin");
    const std::string sWritten = bDurable ? sPath + ".part" : sPath;
    const Source &oSource = GetSource();
    std::vector<uint8_t> aReceived(kChunkSize);
    bool bWhole = true;
    for (auto _ : oState)
    {
        const int f = open(sWritten.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (uint32_t i = 0; i < kChunks && f >= 0; ++i)
        {
            std::memcpy(aReceived.data(), oSource.aBlocks[i].data(), kChunkSize);
            if (write(f, aReceived.data(), kChunkSize) != ssize_t(kChunkSize)) oState.SkipWithError("write");
        }
        if (f >= 0 && bDurable && fdatasync(f) != 0) oState.SkipWithError("sync");
        if (f >= 0) close(f);
        if (bDurable && rename(sWritten.c_str(), sPath.c_str()) != 0) oState.SkipWithError("rename");
        oState.PauseTiming();
        bWhole = bWhole && CheckFile(sPath, 0);
        oState.ResumeTiming();
    }
    if (!bWhole) oState.SkipWithError("wrong file");
    oState.SetBytesProcessed(oState.iterations() * int64_t(kChunkSize) * kChunks);
}

} // namespace

static void BM_CacheEntry_WriteThrough64MiB( benchmark::State &oState )         { WriteThrough(oState, "data/each.bin", true); }
BENCHMARK(BM_CacheEntry_WriteThrough64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_CacheEntry_WriteThroughArriving64MiB( benchmark::State &oState ) { WriteThrough(oState, "data/arriving.bin", false); }
BENCHMARK(BM_CacheEntry_WriteThroughArriving64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_Baseline_Write64MiB( benchmark::State &oState )             { Baseline(oState, false); }
BENCHMARK(BM_Baseline_Write64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_Baseline_WriteSyncRename64MiB( benchmark::State &oState )   { Baseline(oState, true); }
BENCHMARK(BM_Baseline_WriteSyncRename64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
