// The levels of one captured block of 1024 samples with the spectrum analyser on (activity peak,
// transform, grouping into 256 levels), against the core spectrum transform alone on the same block
// in the same run (target: at most 1.2 times its time).

#include "EngineCore/LowLevel/Core/FFTSampleIter.h"
#include "EngineCore/LowLevel/Core/FFTransform.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int kFrequency    = 11025;
constexpr int kBlockSamples = 1024;

// A captured voice-like block: two partials and some noise, signed 16-bit little-endian
std::vector<char> Block( )
{
    std::mt19937 oRng(11);
    std::normal_distribution<double> oNoise(0.0, 400.0);
    std::vector<char> a;
    for (int i = 0; i < kBlockSamples; ++i)
    {
        const double t = double(i) / kFrequency;
        const double v = 7000.0 * std::sin(2.0 * M_PI * 210.0 * t) + 2500.0 * std::sin(2.0 * M_PI * 1300.0 * t) + oNoise(oRng);
        const uint16_t s = uint16_t(int16_t(std::lround(std::max(-32768.0, std::min(32767.0, v)))));
        a.push_back(char(s & 0xFF));
        a.push_back(char(s >> 8));
    }
    return a;
}

void BM_CaptureLevelsOfABlock( benchmark::State &state )
{
    const std::vector<char> aBlock = Block();
    SNDDevice d;
    d.oCaps.bCaptureSupported = true;
    d.SetAudioCaptureSpectrumLevelCount(256);
    if (!d.EnableAudioCaptureSpectrumAnalyzer(true)) { state.SkipWithError("analyser refused"); return; }
    for (auto _ : state)
    {
        d.ComputeActivityAndSpectrumLevels(aBlock.data(), uint32_t(aBlock.size()));
        benchmark::DoNotOptimize(d.GetAudioCaptureSpectrumLevelAt(7));
    }
}
BENCHMARK(BM_CaptureLevelsOfABlock)->Unit(benchmark::kMicrosecond);

// Baseline: the transform alone, on the same block, at the same capacity
void BM_CoreSpectrumOfTheBlock( benchmark::State &state )
{
    const std::vector<char> aBlock = Block();
    FFTransform oFFT;
    oFFT.Init(kFrequency, 2048);
    for (auto _ : state)
    {
        FFTSampleIter oIter(reinterpret_cast<const uint8_t *>(aBlock.data()), 2 * kBlockSamples, 2, false);
        oIter.iChannel = 2;
        benchmark::DoNotOptimize(oFFT.fftTransformMag(oIter, true));
        benchmark::DoNotOptimize(oFFT.fftGetMagArray());
    }
}
BENCHMARK(BM_CoreSpectrumOfTheBlock)->Unit(benchmark::kMicrosecond);

} // namespace
