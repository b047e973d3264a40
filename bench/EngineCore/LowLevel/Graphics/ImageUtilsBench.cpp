// Mipmap chains and layout conversion of a 2048 x 2048 image, against memcpy of the same bytes:
// the chain (every level from the one before with the exact-half Resample) against a copy of level 0,
// RGB to RGBA against a copy of the RGBA output.
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kSize = 2048;

std::vector<uint8_t> Noise( size_t n )
{
    std::vector<uint8_t> a(n);
    uint32_t x = 1;
    for (uint8_t &c : a) { x = x * 1103515245u + 12345u; c = uint8_t(x >> 23); }
    return a;
}

} // namespace

static void BM_ImageUtils_MipChainRGBA( benchmark::State &oState )
{
    // Level 0 followed by every smaller level, as textures lay out their chains.
    std::vector<uint8_t> a = Noise(size_t(kSize) * kSize * 4 * 2);
    for (auto _ : oState)
    {
        uint8_t *pLevel = a.data();
        for (uint32_t w = kSize; w > 1; w /= 2)
        {
            uint8_t *pNext = pLevel + size_t(w) * w * 4;
            ImageUtils::Resample(w, w, 4, pLevel, w / 2, w / 2, pNext);
            pLevel = pNext;
        }
        benchmark::DoNotOptimize(pLevel);
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_ImageUtils_MipChainRGBA)->Unit(benchmark::kMillisecond);

static void BM_ImageUtils_ConvertRGBToRGBA( benchmark::State &oState )
{
    const std::vector<uint8_t> src = Noise(size_t(kSize) * kSize * 3);
    std::vector<uint8_t> dst(size_t(kSize) * kSize * 4);
    for (auto _ : oState)
    {
        ImageUtils::Convert(kSize, kSize, src.data(), ImageUtils::kPixelFormatR8G8B8, dst.data(), ImageUtils::kPixelFormatR8G8B8A8);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_ImageUtils_ConvertRGBToRGBA)->Unit(benchmark::kMillisecond);

// Baseline of both: memcpy of one 2048 x 2048 RGBA image (level 0, or the conversion's output).
static void BM_Baseline_MemcpyRGBA( benchmark::State &oState )
{
    const std::vector<uint8_t> src = Noise(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : oState)
    {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_Baseline_MemcpyRGBA)->Unit(benchmark::kMillisecond);
