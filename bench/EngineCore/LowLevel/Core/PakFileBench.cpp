// Pack opening and entry reading. Opening from memory stands beside the least a reader must do:
// unscrambling and zlib crc32 over the table, then the parsed records sorted by name key. Opening
// from disk stands beside that same baseline reading the same pack file from disk first. A
// whole-entry read stands beside bare zlib uncompress + crc32 of the same stored bytes (target:
// within 1.15x).
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "tools/lib/PakWriter.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::PakWriter;

namespace {

// Times opening a pack and unpacking one large entry, each beside a bare zlib version of the same
// work. PackOf and PackFileOf keep one pack per entry count, in memory and as a temporary file,
// and are called before the timing loops, so building is not measured. ParseSorted does the table
// work for both the memory and the disk baseline. BigEntry supplies the pack for ReadEntry and the
// compressed bytes alone for ReadBaseline.
const std::vector<uint8_t> &PackOf( int iEntries )
{
    // A std::map never moves its elements on insertion, so a reference returned for one size stays
    // valid when another size is added.
    static std::map<int, std::vector<uint8_t>> oPacks;
    auto it = oPacks.find(iEntries);
    if (it != oPacks.end()) return it->second;
    PakWriter w;
    for (int i = 0; i < iEntries; ++i)
        w.Add("Resources/Textures/folder" + std::to_string(i % 97) + "/texture_" + std::to_string(i) + ".dds", std::to_string(i));
    return oPacks.emplace(iEntries, w.Build(PakWriter::Options())).first->second;
}

// Goes through memcpy because names of varying length leave the fields at unaligned addresses.
uint32_t U32( const uint8_t *p ) { uint32_t v; std::memcpy(&v, p, 4); return v; }

void OpenPack( benchmark::State &oState )
{
    const std::vector<uint8_t> &a = PackOf(int(oState.range(0)));
    Buffer oSource;
    oSource.AddData(uint32_t(a.size()), a.data());
    for (auto _ : oState)
    {
        PakFile oPak;
        benchmark::DoNotOptimize(oPak.LoadPakFile(oSource, false, nullptr, String("gam"), 0, nullptr));
    }
}

struct Record { uint32_t iOffset, iStored, iUnpacked, iChecksum; uint16_t iFlags; };

// The table unscrambled, checked and parsed into records sorted by their name key.
size_t ParseSorted( const std::vector<uint8_t> &a )
{
    // The entry count is at byte 17 and the data offset at byte 21. The table starts at byte 25
    // and runs up to the data offset.
    const uint32_t iDataOffset = U32(a.data() + 21), iCount = U32(a.data() + 17);
    std::vector<uint8_t> aTable(a.begin() + 25, a.begin() + iDataOffset);
    // The four bytes at 13 to 16 repeat as the XOR key, counted from the start of the table: table
    // byte 5 uses a[14]. Working on a copy leaves the pack scrambled for the next iteration.
    for (size_t i = 0; i < aTable.size(); ++i) aTable[i] ^= a[13 + (i & 3)];
    // The checksum is computed for its cost alone and is not compared with a stored value.
    benchmark::DoNotOptimize(crc32_z(0, aTable.data(), aTable.size()));
    struct Keyed { uint32_t iKey; std::string sName; Record r; };
    std::vector<Keyed> aRecords;
    aRecords.reserve(iCount);
    size_t p = 0;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        // A record is a 4-byte name length, the name, then 18 bytes of fields: four 32-bit values
        // and 16 bits of flags. With a 10-byte name the fields start at p + 14 and the next record
        // at p + 32, which is L + 22.
        const uint32_t L = U32(aTable.data() + p);
        const char *pName = reinterpret_cast<const char *>(aTable.data() + p + 4);
        const uint8_t *f = aTable.data() + p + 4 + L;
        Record r{ U32(f), U32(f + 4), U32(f + 8), U32(f + 12), uint16_t(f[16] | (f[17] << 8)) };
        aRecords.push_back({ uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(pName), L)), std::string(pName, L), r });
        p += L + 22;
    }
    std::sort(aRecords.begin(), aRecords.end(), []( const Keyed &x, const Keyed &y ) { return x.iKey < y.iKey; });
    return aRecords.size();
}

void OpenBaseline( benchmark::State &oState )
{
    const std::vector<uint8_t> &a = PackOf(int(oState.range(0)));
    for (auto _ : oState) benchmark::DoNotOptimize(ParseSorted(a));
}

// The pack written to a file once per size.
std::string PackFileOf( int iEntries )
{
    // The process id keeps the files of two simultaneous runs apart.
    const std::string s = "/tmp/velmo-pakbench-" + std::to_string(getpid()) + "-" + std::to_string(iEntries) + ".gam";
    // Written once per size, removed when the program ends.
    static struct Files { std::vector<std::string> a; ~Files( ) { for (const std::string &f : a) std::remove(f.c_str()); } } oFiles;
    static std::map<int, bool> oWritten;
    // operator[] inserts false for a size not seen before, so the file is written on the first
    // request only.
    if (!oWritten[iEntries])
    {
        oFiles.a.push_back(s);
        const std::vector<uint8_t> &a = PackOf(iEntries);
        FILE *f = std::fopen(s.c_str(), "wb");
        if (f) { std::fwrite(a.data(), 1, a.size(), f); std::fclose(f); }
        oWritten[iEntries] = true;
    }
    return s;
}

void OpenPackFromDisk( benchmark::State &oState )
{
    const std::string s = PackFileOf(int(oState.range(0)));
    for (auto _ : oState)
    {
        PakFile oPak;
        String sPath(s.c_str());
        benchmark::DoNotOptimize(oPak.LoadPakFile(sPath, false, nullptr, String("gam"), 0, nullptr, false));
    }
}

void OpenBaselineFromDisk( benchmark::State &oState )
{
    const std::string s = PackFileOf(int(oState.range(0)));
    for (auto _ : oState)
    {
        // The buffer is allocated anew in each iteration, so its cost counts as part of reading
        // the file.
        std::vector<uint8_t> a;
        if (FILE *f = std::fopen(s.c_str(), "rb"))
        {
            std::fseek(f, 0, SEEK_END);
            a.resize(size_t(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            benchmark::DoNotOptimize(std::fread(a.data(), 1, a.size(), f));
            std::fclose(f);
        }
        benchmark::DoNotOptimize(ParseSorted(a));
    }
}

struct Entry
{
    std::vector<uint8_t> aPack;
    std::string sData, sStored;
};

const Entry &BigEntry( )
{
    static Entry o = [] {
        Entry e;
        uint32_t x = 3;
        // Stops at the first line that reaches 8 MiB, so the text is slightly longer than that.
        // The generator wraps modulo 2^32 and starts from a fixed value, so each run gets the same
        // text, repetitive in its words and varied in its digits.
        while (e.sData.size() < (8u << 20))
        {
            x = x * 1103515245u + 12345u;
            e.sData += "vertex " + std::to_string(x % 10007) + " " + std::to_string((x >> 9) % 333) + "\n";
        }
        e.sStored = PakWriter::Compress(e.sData, 6);
        PakWriter w;
        w.Add("Resources/Meshes/big.msh", e.sData);
        e.aPack = w.Build(PakWriter::Options());
        return e;
    }();
    return o;
}

void ReadEntry( benchmark::State &oState )
{
    const Entry &e = BigEntry();
    Buffer oSource;
    oSource.AddData(uint32_t(e.aPack.size()), e.aPack.data());
    PakFile oPak;
    oPak.LoadPakFile(oSource, false, nullptr, String("gam"), 0, nullptr);
    // Loading and switching on the pack system come before the timed loop, which then measures
    // only OpenFile.
    oPak.SetUsePakSystem(true);
    Buffer oOut;
    uint32_t n = 0;
    for (auto _ : oState) benchmark::DoNotOptimize(oPak.OpenFile(String("Resources/Meshes/big.msh"), &oOut, n, 0, 0));
    // Counts unpacked bytes, as ReadBaseline does, so the two rates can be compared directly.
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(e.sData.size()));
}

void ReadBaseline( benchmark::State &oState )
{
    const Entry &e = BigEntry();
    std::vector<uint8_t> aOut(e.sData.size() + 1);
    for (auto _ : oState)
    {
        // The checksum runs over the compressed bytes, not over the output.
        benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef *>(e.sStored.data()), e.sStored.size()));
        // uncompress reads n as the buffer's capacity and overwrites it with the size produced, so
        // it must be set again before each call.
        uLongf n = uLongf(aOut.size());
        benchmark::DoNotOptimize(uncompress(aOut.data(), &n, reinterpret_cast<const Bytef *>(e.sStored.data()), uLong(e.sStored.size())));
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(e.sData.size()));
}

} // namespace

// The four opening benchmarks use the same three sizes, so results pair up by argument.
BENCHMARK(OpenPack)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBaseline)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBaselineFromDisk)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPackFromDisk)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBaseline)->Unit(benchmark::kMillisecond);
