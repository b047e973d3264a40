// The camera frame conversion of the video capture device: a 640 x 480 frame of 24-bit pixels into
// 32-bit pixels, against memcpy of the same 921,600 source bytes; the flipped path (the device's
// default mirror) beside it.
#include "EngineCore/LowLevel/Video/VIDDeviceThread.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;

std::vector<uint8_t> Noise( size_t n )
{
    std::vector<uint8_t> a(n);
    uint32_t x = 1;
    for (uint8_t &c : a) { x = x * 1103515245u + 12345u; c = uint8_t(x >> 23); }
    return a;
}

void Convert( benchmark::State &oState, bool bHFlip )
{
    const std::vector<uint8_t> src = Noise(size_t(kWidth) * kHeight * 3);
    std::vector<uint8_t> dst(size_t(kWidth) * kHeight * 4, 0xFF);
    for (auto _ : oState)
    {
        VIDDeviceThread::RGB24ToRGB32(src.data(), src.size(), dst.data(), dst.size(), bHFlip, false, kWidth);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(src.size()));
}

} // namespace

static void BM_Capture_RGB24ToRGB32( benchmark::State &oState )         { Convert(oState, false); }
BENCHMARK(BM_Capture_RGB24ToRGB32)->Unit(benchmark::kMicrosecond);

static void BM_Capture_RGB24ToRGB32Mirrored( benchmark::State &oState ) { Convert(oState, true); }
BENCHMARK(BM_Capture_RGB24ToRGB32Mirrored)->Unit(benchmark::kMicrosecond);

// Baseline: memcpy of the frame's 921,600 source bytes.
static void BM_Baseline_MemcpyFrame( benchmark::State &oState )
{
    const std::vector<uint8_t> src = Noise(size_t(kWidth) * kHeight * 3);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : oState)
    {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Baseline_MemcpyFrame)->Unit(benchmark::kMicrosecond);
