// Preloading 100 files of 64 KiB through the file manager's worker, beside reading them one after
// the other with open, fstat, read and close. Two models of the main thread:
// - Preload100: Update, then a wait for the worker's progress (no timer), until every file is
//   held; baseline: the sequential reads on the main thread. Target: at most 1.5 times.
// - Preload100Frames: frames 0.1 ms apart, one Update each; baseline: a plain reader thread doing
//   the sequential reads while the main thread runs the same frames until it is done. At most 8
//   preloads hold memory before they are read and only Update reserves it, so the file manager
//   needs at least ceil(100 / 8) = 13 frames whatever the disk does (the "frames" counter).
// Every file's bytes are checked, in each row.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Memory given back between runs stays with the process: every run of every row reads into pages
// it already has, whichever row ran before (the allocator would otherwise give some rows fresh
// pages to fault in and not others)
const int iKeepFreedMemory = mallopt(M_TRIM_THRESHOLD, 256 << 20);

constexpr int kFiles = 100;
constexpr int kFileSize = 64 << 10;
constexpr auto kFrame = std::chrono::microseconds(100);

char FileByte( int i )                                  { return char('a' + i % 26); }

std::vector<std::string> MakeFiles( )
{
    const std::filesystem::path oFolder = std::filesystem::temp_directory_path() / "velmo_preload_bench";
    std::filesystem::create_directories(oFolder);
    std::vector<std::string> a;
    for (int i = 0; i < kFiles; ++i)
    {
        const std::string sPath = (oFolder / ("file" + std::to_string(i) + ".bin")).string();
        std::error_code ec;
        if (std::filesystem::file_size(sPath, ec) != uint64_t(kFileSize))
        {
            std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
            const std::string s(kFileSize, FileByte(i));
            f.write(s.data(), std::streamsize(s.size()));
        }
        a.push_back(sPath);
    }
    return a;
}

bool IsWhole( const char *p, size_t n, int i )
{
    if (n != size_t(kFileSize)) return false;
    for (size_t k = 0; k < n; k += 4093) if (p[k] != FileByte(i)) return false;
    return p[n - 1] == FileByte(i);
}

// The plain reads, each file into a block of its own allocated for it (uninitialised, as the
// file manager reserves its preloads)
struct Block
{
    std::unique_ptr<char[]> p;
    size_t n = 0;
};

bool ReadAll( const std::vector<std::string> &aPaths, std::vector<Block> &aBlocks )
{
    aBlocks.clear();
    aBlocks.resize(kFiles);
    for (int i = 0; i < kFiles; ++i)
    {
        const int f = ::open(aPaths[size_t(i)].c_str(), O_RDONLY | O_CLOEXEC);
        struct stat oStat;
        if (f < 0 || ::fstat(f, &oStat) != 0)
        {
            if (f >= 0) ::close(f);
            return false;
        }
        Block &b = aBlocks[size_t(i)];
        const size_t iSize = size_t(oStat.st_size);
        b.p.reset(new char[iSize ? iSize : 1]);
        while (b.n < iSize)
        {
            const ssize_t n = ::read(f, b.p.get() + b.n, iSize - b.n);
            if (n <= 0) break;
            b.n += size_t(n);
        }
        ::close(f);
    }
    return true;
}

bool CheckBlocks( const std::vector<Block> &aBlocks )
{
    for (int i = 0; i < kFiles; ++i) if (!IsWhole(aBlocks[size_t(i)].p.get(), aBlocks[size_t(i)].n, i)) return false;
    return true;
}

bool CheckPreloaded( FileManager &o, const std::vector<std::string> &aPaths )
{
    for (int i = 0; i < kFiles; ++i)
    {
        FileManager::FileEntry *e = o.GetPreloadedFile(String(aPaths[size_t(i)].c_str()));
        if (e == nullptr || !IsWhole(reinterpret_cast<const char *>(e->oData.GetData()), e->oData.GetDataSize(), i)) return false;
    }
    return true;
}

// One preload of every file; bPaced: frames 0.1 ms apart, else waits for the worker's progress.
// The file manager and its worker exist already, as in a running game: each run ends with a reset.
void Preload( benchmark::State &oState, bool bPaced )
{
    const std::vector<std::string> aPaths = MakeFiles();
    double fFrames = 0;
    FileManager oManager;
    Kernel::GetInstance()->pFileManager = &oManager;
    oManager.PreloadFile(String(aPaths[0].c_str()));         // starts the worker
    oManager.Reset();
    for (auto _ : oState)
    {
        for (const std::string &s : aPaths) oManager.PreloadFile(String(s.c_str()));
        const String sLast(aPaths.back().c_str());
        int iFrames = 0;
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((oManager.GetPendingPreloadFileCount() != 0 || !oManager.IsFilePreloaded(sLast)) && std::chrono::steady_clock::now() < oEnd)
        {
            oManager.Update();
            ++iFrames;
            if (bPaced) std::this_thread::sleep_for(kFrame);
            else if (oManager.GetPendingPreloadFileCount() != 0 || !oManager.IsFilePreloaded(sLast)) oManager.WaitForProgress(50);
        }
        fFrames += iFrames;
        oState.PauseTiming();
        if (!CheckPreloaded(oManager, aPaths)) oState.SkipWithError("wrong bytes");
        oManager.Reset();
        oState.ResumeTiming();
    }
    Kernel::GetInstance()->pFileManager = nullptr;
    oState.counters["frames"] = benchmark::Counter(fFrames / double(oState.iterations()));
    oState.SetBytesProcessed(oState.iterations() * int64_t(kFiles) * kFileSize);
}

} // namespace

static void BM_FileManager_Preload100( benchmark::State &oState )       { Preload(oState, false); }
BENCHMARK(BM_FileManager_Preload100)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Baseline_SequentialReads( benchmark::State &oState )
{
    const std::vector<std::string> aPaths = MakeFiles();
    bool bWhole = true;
    for (auto _ : oState)
    {
        // Allocated, read, and given back at the end of the run, as the preloads are by their reset
        std::vector<Block> aBlocks;
        if (!ReadAll(aPaths, aBlocks)) { oState.SkipWithError("cannot open"); return; }
        oState.PauseTiming();
        bWhole = bWhole && CheckBlocks(aBlocks);
        aBlocks.clear();
        oState.ResumeTiming();
    }
    if (!bWhole) oState.SkipWithError("wrong bytes");
    oState.SetBytesProcessed(oState.iterations() * int64_t(kFiles) * kFileSize);
}
BENCHMARK(BM_Baseline_SequentialReads)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_FileManager_Preload100Frames( benchmark::State &oState ) { Preload(oState, true); }
BENCHMARK(BM_FileManager_Preload100Frames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reads on a plain thread of their own while the main thread runs frames 0.1 ms apart,
// looking once per frame whether they are done
static void BM_Baseline_ReaderThreadFrames( benchmark::State &oState )
{
    const std::vector<std::string> aPaths = MakeFiles();
    double fFrames = 0;
    bool bWhole = true;
    for (auto _ : oState)
    {
        std::vector<Block> aBlocks;
        std::atomic<int> iResult { 0 };                     // 1 read, -1 failed
        std::thread oReader([&] { iResult = ReadAll(aPaths, aBlocks) ? 1 : -1; });
        int iFrames = 0;
        do
        {
            ++iFrames;
            std::this_thread::sleep_for(kFrame);
        }
        while (iResult.load() == 0);
        oReader.join();
        fFrames += iFrames;
        if (iResult.load() < 0) { oState.SkipWithError("cannot open"); return; }
        oState.PauseTiming();
        bWhole = bWhole && CheckBlocks(aBlocks);
        aBlocks.clear();
        oState.ResumeTiming();
    }
    if (!bWhole) oState.SkipWithError("wrong bytes");
    oState.counters["frames"] = benchmark::Counter(fFrames / double(oState.iterations()));
    oState.SetBytesProcessed(oState.iterations() * int64_t(kFiles) * kFileSize);
}
BENCHMARK(BM_Baseline_ReaderThreadFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
