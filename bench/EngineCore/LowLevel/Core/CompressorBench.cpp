// NRV2B decoding and the zlib round trip. The zlib forms stand beside bare zlib calls on the same
// bytes (target: no overhead); NRV2B decoding stands beside zlib decoding of the same data as a
// reference point for a decoder of this kind.
#include "EngineCore/LowLevel/Core/Compressor.h"
#include "tools/lib/Nrv2bWriter.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times decompression and compression of one generated 16 MiB text. Data builds the raw bytes and
// both packed forms on first use, and the benchmarks share them read-only. Output buffers are
// allocated before the timed loops, so the codec calls are what is measured. Rates are computed
// from the raw size in both directions, which makes the rows comparable although the packed sizes
// differ.
struct Corpus
{
    std::vector<uint8_t> aRaw, aZlib, aNrv2b;
};

const Corpus &Data( )
{
    static Corpus o = [] {
        Corpus c;
        std::string s;
        uint32_t x = 7;
        while (s.size() < (16u << 20))
        {
            // The product wraps modulo 2^32, and the fixed seed gives the same corpus in every
            // run. From 7 the first x is 3429651764, which yields item1764 (x % 5000) and the
            // value 453 ((x >> 8) % 977).
            x = x * 1103515245u + 12345u;
            s += "<object name=\"item" + std::to_string(x % 5000) + "\" value=\"" + std::to_string((x >> 8) % 977) + "\"/>\n";
        }
        c.aRaw.assign(s.begin(), s.end());
        // compressBound gives the worst-case size. compress2 takes n as the capacity and
        // overwrites it with the bytes written, so the second resize trims the unused tail.
        uLongf n = compressBound(uLong(c.aRaw.size()));
        c.aZlib.resize(n);
        compress2(c.aZlib.data(), &n, c.aRaw.data(), uLong(c.aRaw.size()), 9);
        c.aZlib.resize(n);
        c.aNrv2b = Corvane::Tools::Nrv2bWriter::Compress(c.aRaw.data(), uint32_t(c.aRaw.size()));
        return c;
    }();
    return o;
}

void DecompressUCLEngine( benchmark::State &oState )
{
    const Corpus &c = Data();
    std::vector<uint8_t> aOut(c.aRaw.size());
    for (auto _ : oState)
    {
        uint32_t n = uint32_t(aOut.size());
        benchmark::DoNotOptimize(Compressor::DecompressUCL(c.aNrv2b.data(), uint32_t(c.aNrv2b.size()), aOut.data(), n));
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(c.aRaw.size()));
}

void DecompressZLIBEngine( benchmark::State &oState )
{
    const Corpus &c = Data();
    std::vector<uint8_t> aOut(c.aRaw.size());
    for (auto _ : oState)
    {
        uint32_t n = uint32_t(aOut.size());
        benchmark::DoNotOptimize(Compressor::DecompressZLIB(c.aZlib.data(), uint32_t(c.aZlib.size()), aOut.data(), n));
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(c.aRaw.size()));
}

void DecompressZlibBare( benchmark::State &oState )
{
    const Corpus &c = Data();
    std::vector<uint8_t> aOut(c.aRaw.size());
    for (auto _ : oState)
    {
        // uncompress overwrites n with the decoded length, so the capacity is set again before
        // each call.
        uLongf n = uLongf(aOut.size());
        benchmark::DoNotOptimize(uncompress(aOut.data(), &n, c.aZlib.data(), uLong(c.aZlib.size())));
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(c.aRaw.size()));
}

void CompressZLIBEngine( benchmark::State &oState )
{
    const Corpus &c = Data();
    std::vector<uint8_t> aOut(compressBound(uLong(c.aRaw.size())));
    for (auto _ : oState)
    {
        uint32_t n = uint32_t(aOut.size());
        benchmark::DoNotOptimize(Compressor::CompressZLIB(c.aRaw.data(), uint32_t(c.aRaw.size()), aOut.data(), n));
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(c.aRaw.size()));
}

void CompressZlibBare( benchmark::State &oState )
{
    const Corpus &c = Data();
    std::vector<uint8_t> aOut(compressBound(uLong(c.aRaw.size())));
    for (auto _ : oState)
    {
        uLongf n = uLongf(aOut.size());
        // Level 9 is also the level used to build the shared zlib data.
        benchmark::DoNotOptimize(compress2(aOut.data(), &n, c.aRaw.data(), uLong(c.aRaw.size()), 9));
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(c.aRaw.size()));
}

} // namespace

BENCHMARK(DecompressUCLEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressZLIBEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressZlibBare)->Unit(benchmark::kMillisecond);
// The count is fixed at two passes here and in the bare row, instead of letting the library choose
// it.
BENCHMARK(CompressZLIBEngine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(CompressZlibBare)->Unit(benchmark::kMillisecond)->Iterations(2);
