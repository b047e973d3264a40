// CRC-32 and SHA-1 over 256 MB against the library calls they stand beside (target: within 1.1x).
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Sha1.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times two digests over one shared 256 MiB buffer, each as an engine call and as a library call.
// Data fills the buffer on first use, ahead of the timed loop, and later benchmarks reuse the same
// bytes. Each pass hashes the whole buffer in a single call, so the rows differ only in the
// implementation.
const std::vector<uint8_t> &Data( )
{
    static std::vector<uint8_t> aData = [] {
        std::vector<uint8_t> a(256u << 20);
        uint32_t x = 12345;
        // Takes the top byte because the low bits of such a generator repeat with short periods.
        // From the seed 12345 the first x is 3554416254, giving the byte 211.
        for (uint8_t &b : a) { x = x * 1103515245u + 12345u; b = uint8_t(x >> 24); }
        return a;
    }();
    return aData;
}

void Crc32Engine( benchmark::State &oState )
{
    const auto &a = Data();
    for (auto _ : oState) benchmark::DoNotOptimize(Crc32::Compute(uint32_t(a.size()), a.data(), 0));
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(a.size()));
}

void Crc32Zlib( benchmark::State &oState )
{
    const auto &a = Data();
    for (auto _ : oState) benchmark::DoNotOptimize(crc32_z(0, a.data(), a.size()));
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(a.size()));
}

void Sha1Engine( benchmark::State &oState )
{
    const auto &a = Data();
    uint8_t aDigest[Sha1::kDigestSize];
    for (auto _ : oState) { Sha1::Digest(uint32_t(a.size()), a.data(), aDigest); benchmark::DoNotOptimize(aDigest); }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(a.size()));
}

void Sha1OpenSSL( benchmark::State &oState )
{
    const auto &a = Data();
    uint8_t aDigest[20];
    unsigned int n = 0;
    // EVP_Digest sets up, hashes and finishes in one call, and stores the digest length in n.
    for (auto _ : oState) { EVP_Digest(a.data(), a.size(), aDigest, &n, EVP_sha1(), nullptr); benchmark::DoNotOptimize(aDigest); }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(a.size()));
}

} // namespace

BENCHMARK(Crc32Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(Crc32Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(Sha1Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(Sha1OpenSSL)->Unit(benchmark::kMillisecond);
