// Preloading 100 files of 64 KiB through the file manager's worker (wall time, and the number of
// Update calls, one per frame, until all are held), beside reading them one after the other.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"

#include <benchmark/benchmark.h>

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

static void BM_Baseline_SequentialReads( benchmark::State &oState )
{
    const std::vector<std::string> aPaths = MakeFiles();
    for (auto _ : oState)
    {
        std::vector<Buffer> aBuffers(kFiles);
        for (int i = 0; i < kFiles; ++i) aBuffers[size_t(i)].LoadFromFile(aPaths[size_t(i)].c_str(), 0, 0);
        benchmark::DoNotOptimize(aBuffers.data());
    }
    oState.SetBytesProcessed(oState.iterations() * int64_t(kFiles) * kFileSize);
}
BENCHMARK(BM_Baseline_SequentialReads)->Unit(benchmark::kMillisecond)->UseRealTime();
