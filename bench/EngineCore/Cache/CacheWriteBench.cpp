// A 64 MiB download reaching its cache file: 256 KiB chunks through the entry's transfer file (the
// file manager's worker writes them through one open descriptor, the last write syncs the file and
// renames it into place), beside the baselines of write() of the same blocks to one open file in
// the same folder, plain and made durable the same way (sync, close, rename). One run each: one
// chunk at a time (each waits for the disk), and as they arrive. Each checks the file's size.
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::CacheFileEntry;

namespace {

constexpr uint32_t kChunkSize = 256 << 10;
constexpr uint32_t kChunks = 256;                              // 64 MiB

std::string Folder( )
{
    const std::filesystem::path o = std::filesystem::temp_directory_path() / "velmo_cache_write_bench";
    std::filesystem::create_directories(o);
    return o.string();
}

} // namespace

// One download of kChunks chunks into the cache file sFile. bWaitEachChunk: each chunk waits for
// the disk before the next is added; otherwise the file manager's frame runs once per chunk and
// nobody waits for the disk until the last chunk is in (chunks that pile up go out together).
static void WriteThrough( benchmark::State &oState, const char *pFile, bool bWaitEachChunk )
{
    const std::string sPath = Folder() + pFile;
    const std::vector<char> aBlock(kChunkSize, 'c');
    for (auto _ : oState)
    {
        FileManager oManager;
        Kernel::GetInstance()->pFileManager = &oManager;
        {
            CacheFileEntry e;
            e.SetName(String("bench.zvk"));
            e.sLocalPath = String(sPath.c_str());
            e.sContentLength.Format("%u", kChunkSize * kChunks);
            // The received chunks exist before the clock runs: write() gets its block ready-made too.
            oState.PauseTiming();
            std::vector<Buffer *> aReceived(kChunks);
            for (Buffer *&b : aReceived) { b = Memory::New<Buffer>(); b->AddData(kChunkSize, aBlock.data()); }
            oState.ResumeTiming();
            for (uint32_t i = 0; i < kChunks; ++i)
            {
                Buffer *b = aReceived[i];
                e.oLock.Lock();
                e.aChunks.Add(b);
                e.oLock.Unlock();
                if (i == 0) e.BeginTransferFile(1);
                e.SetTransferState(int64_t(kChunkSize) * kChunks, int64_t(kChunkSize) * (i + 1), i + 1 == kChunks);
                e.FlushToDisk();
                if (!bWaitEachChunk) { oManager.Update(); continue; }
                while (e.FlushToDisk()) { oManager.Update(); std::this_thread::yield(); }
            }
            while (e.FlushToDisk() || e.IsTransferFile()) { oManager.Update(); std::this_thread::yield(); }
            std::error_code ec;
            if (std::filesystem::file_size(sPath, ec) != uint64_t(kChunkSize) * kChunks + e.iDataOffset) oState.SkipWithError("size");
        }
        Kernel::GetInstance()->pFileManager = nullptr;
    }
    oState.SetBytesProcessed(oState.iterations() * int64_t(kChunkSize) * kChunks);
}

static void BM_CacheEntry_WriteThrough64MiB( benchmark::State &oState )         { WriteThrough(oState, "/entry.cache", true); }
BENCHMARK(BM_CacheEntry_WriteThrough64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_CacheEntry_WriteThroughArriving64MiB( benchmark::State &oState ) { WriteThrough(oState, "/arriving.cache", false); }
BENCHMARK(BM_CacheEntry_WriteThroughArriving64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Baselines: the same blocks with write() on one open descriptor; durable: to "<file>.part", then
// fdatasync, close and rename over the file, as the cache finishes its file.
static void Baseline( benchmark::State &oState, bool bDurable )
{
    const std::string sPath = Folder() + (bDurable ? "/durable.bin" : "/baseline.bin");
    const std::string sWritten = bDurable ? sPath + ".part" : sPath;
    const std::vector<char> aBlock(kChunkSize, 'c');
    for (auto _ : oState)
    {
        const int f = open(sWritten.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (uint32_t i = 0; i < kChunks && f >= 0; ++i)
            if (write(f, aBlock.data(), kChunkSize) != ssize_t(kChunkSize)) oState.SkipWithError("write");
        if (f >= 0 && bDurable && fdatasync(f) != 0) oState.SkipWithError("sync");
        if (f >= 0) close(f);
        if (bDurable && rename(sWritten.c_str(), sPath.c_str()) != 0) oState.SkipWithError("rename");
        std::error_code ec;
        if (std::filesystem::file_size(sPath, ec) != uint64_t(kChunkSize) * kChunks) oState.SkipWithError("size");
    }
    oState.SetBytesProcessed(oState.iterations() * int64_t(kChunkSize) * kChunks);
}

static void BM_Baseline_Write64MiB( benchmark::State &oState )             { Baseline(oState, false); }
BENCHMARK(BM_Baseline_Write64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_Baseline_WriteSyncRename64MiB( benchmark::State &oState )   { Baseline(oState, true); }
BENCHMARK(BM_Baseline_WriteSyncRename64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
