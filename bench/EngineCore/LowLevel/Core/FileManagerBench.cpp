// Preloading 100 files of 64 KiB through the file manager's worker (wall time, and the number of
// Update calls, one per frame 0.1 ms apart, until all are held), beside reading them one after the
// other with open, fstat, read and close.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int kFiles = 100;
constexpr int kFileSize = 64 << 10;

std::vector<std::string> MakeFiles( )
{
    const std::filesystem::path oFolder = std::filesystem::temp_directory_path() / "velmo_preload_bench";
    std::filesystem::create_directories(oFolder);
    std::vector<std::string> a;
    for (int i = 0; i < kFiles; ++i)
    {
        const std::string sPath = (oFolder / ("file" + std::to_string(i) + ".bin")).string();
        if (!std::filesystem::exists(sPath))
        {
            std::ofstream f(sPath, std::ios::binary);
            const std::string s(kFileSize, char('a' + i % 26));
            f.write(s.data(), std::streamsize(s.size()));
        }
        a.push_back(sPath);
    }
    return a;
}

} // namespace

static void BM_FileManager_Preload100( benchmark::State &oState )
{
    const std::vector<std::string> aPaths = MakeFiles();
    double fFrames = 0;
    for (auto _ : oState)
    {
        FileManager oManager;
        Kernel::GetInstance()->pFileManager = &oManager;
        for (const std::string &s : aPaths) oManager.PreloadFile(String(s.c_str()));
        int iFrames = 0;
        while (oManager.GetPendingPreloadFileCount() != 0 || !oManager.IsFilePreloaded(String(aPaths.back().c_str())))
        {
            oManager.Update();
            ++iFrames;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        fFrames += iFrames;
        Kernel::GetInstance()->pFileManager = nullptr;
    }
    oState.counters["frames"] = benchmark::Counter(fFrames / double(oState.iterations()));
    oState.SetBytesProcessed(oState.iterations() * int64_t(kFiles) * kFileSize);
}
BENCHMARK(BM_FileManager_Preload100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files read one after the other with plain system calls, each into its own block.
static void BM_Baseline_SequentialReads( benchmark::State &oState )
{
    const std::vector<std::string> aPaths = MakeFiles();
    for (auto _ : oState)
    {
        std::vector<std::vector<char>> aBuffers(kFiles);
        for (int i = 0; i < kFiles; ++i)
        {
            const int f = ::open(aPaths[size_t(i)].c_str(), O_RDONLY);
            struct stat oStat;
            if (f < 0 || ::fstat(f, &oStat) != 0) { oState.SkipWithError("cannot open"); return; }
            std::vector<char> &a = aBuffers[size_t(i)];
            a.resize(size_t(oStat.st_size));
            size_t iDone = 0;
            while (iDone < a.size())
            {
                const ssize_t n = ::read(f, a.data() + iDone, a.size() - iDone);
                if (n <= 0) break;
                iDone += size_t(n);
            }
            ::close(f);
        }
        benchmark::DoNotOptimize(aBuffers.data());
    }
    oState.SetBytesProcessed(oState.iterations() * int64_t(kFiles) * kFileSize);
}
BENCHMARK(BM_Baseline_SequentialReads)->Unit(benchmark::kMillisecond)->UseRealTime();
