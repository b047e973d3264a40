// Loading a whole file on a warm cache: Buffer::LoadFromFile (open, fstat, pread in 512 KiB chunks,
// close) beside open + read + close into a buffer allocated beforehand (the buffer under test keeps
// its storage between loads as well), and File::OpenForLoad, which adds the lookup chain.
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times three ways of loading a file of 4 KiB, 256 KiB or 8 MiB. MakeFile provides the file in the
// temporary folder before the timed loop and leaves it there, so later runs can reuse it. The
// throughput of each row is the requested size times the number of passes.
std::string MakeFile( int64_t iSize )
{
    const std::string sPath = (std::filesystem::temp_directory_path() / ("velmo_fileload_" + std::to_string(iSize))).string();
    // An existing file is reused when its size matches; its content is not compared. Otherwise it
    // is written anew, filled with one repeated letter.
    if (!std::filesystem::exists(sPath) || int64_t(std::filesystem::file_size(sPath)) != iSize)
    {
        std::ofstream f(sPath, std::ios::binary);
        std::string s(size_t(iSize), 'v');
        f.write(s.data(), std::streamsize(s.size()));
    }
    return sPath;
}

} // namespace

static void BM_Buffer_LoadFromFile( benchmark::State &oState )
{
    const std::string sPath = MakeFile(oState.range(0));
    // Lives outside the loop, so allocation weighs on the first load rather than on each one.
    Buffer b;
    for (auto _ : oState)
    {
        b.LoadFromFile(sPath.c_str(), 0, 0);
        benchmark::DoNotOptimize(b.GetData());
    }
    oState.SetBytesProcessed(oState.iterations() * oState.range(0));
}
BENCHMARK(BM_Buffer_LoadFromFile)->Arg(4 << 10)->Arg(256 << 10)->Arg(8 << 20);

static void BM_File_OpenForLoad( benchmark::State &oState )
{
    const std::string sPath = MakeFile(oState.range(0));
    for (auto _ : oState)
    {
        // A new object in each pass, so its construction and destruction are part of the time.
        File f;
        f.OpenForLoad(sPath.c_str(), true);
        benchmark::DoNotOptimize(f.GetStream().GetData());
    }
    oState.SetBytesProcessed(oState.iterations() * oState.range(0));
}
BENCHMARK(BM_File_OpenForLoad)->Arg(4 << 10)->Arg(256 << 10)->Arg(8 << 20);

static void BM_Baseline_ReadPreallocated( benchmark::State &oState )
{
    const std::string sPath = MakeFile(oState.range(0));
    std::vector<char> a(size_t(oState.range(0)));
    for (auto _ : oState)
    {
        const int f = ::open(sPath.c_str(), O_RDONLY);
        size_t iDone = 0;
        // read may return fewer bytes than asked for, so the loop continues from iDone. Zero (end
        // of file) or a negative result (error) ends it early.
        while (iDone < a.size())
        {
            const ssize_t n = ::read(f, a.data() + iDone, a.size() - iDone);
            if (n <= 0) break;
            iDone += size_t(n);
        }
        ::close(f);
        benchmark::DoNotOptimize(a.data());
    }
    oState.SetBytesProcessed(oState.iterations() * oState.range(0));
}
BENCHMARK(BM_Baseline_ReadPreallocated)->Arg(4 << 10)->Arg(256 << 10)->Arg(8 << 20);
