// The radix-2 spectrum transform against a direct O(n^2) DFT, and its n log n growth.

#include "EngineCore/LowLevel/Core/FFTSampleIter.h"
#include "EngineCore/LowLevel/Core/FFTransform.h"
#include "EngineCore/LowLevel/Core/IFFTransform.h"
#include "EngineCore/LowLevel/Core/Vector2.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times a one-dimensional spectrum over 16-bit samples, a direct transform of the same samples,
// and a two-dimensional n by n transform. Pcm16 makes repeatable noise from a fixed seed as
// little-endian bytes, which both spectrum rows read. Setup, including twiddle tables and random
// input, is done before the timed loops.
std::vector<uint8_t> Pcm16( int n )
{
    std::mt19937 oRng(4);
    std::uniform_int_distribution<int> oDist(-32768, 32767);
    std::vector<uint8_t> a;
    for (int k = 0; k < n; ++k)
    {
        const uint16_t s = uint16_t(int16_t(oDist(oRng)));
        a.push_back(uint8_t(s & 0xFF));
        a.push_back(uint8_t(s >> 8));
    }
    return a;
}

void BM_FFTransformMag( benchmark::State &state )
{
    const int n = int(state.range(0));
    const std::vector<uint8_t> aBytes = Pcm16(n);
    FFTransform oFFT;
    oFFT.Init(44100, n);
    for (auto _ : state)
    {
        // A new iterator in each pass starts again at the first sample.
        FFTSampleIter oIter(aBytes.data(), int32_t(aBytes.size()), 2, false);
        benchmark::DoNotOptimize(oFFT.fftTransformMag(oIter, false));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FFTransformMag)->RangeMultiplier(2)->Range(16, 4096)->Complexity(benchmark::oNLogN);

// Baseline: the direct transform with precomputed twiddles, magnitudes of the first half.
void BM_DirectDft( benchmark::State &state )
{
    const int n = int(state.range(0));
    const std::vector<uint8_t> aBytes = Pcm16(n);
    const size_t N = static_cast<size_t>(n);
    std::vector<float> aIn(N), aCos(N), aSin(N), aOut(N / 2);
    for (int k = 0; k < n; ++k)
    {
        // Joins low and high byte, then goes through int16_t to restore the sign: 0xFE and 0xFF
        // give 0xFFFE, which is -2.
        aIn[size_t(k)] = float(int16_t(uint16_t(aBytes[size_t(2 * k)] | (aBytes[size_t(2 * k + 1)] << 8))));
        aCos[size_t(k)] = float(std::cos(2.0 * M_PI * k / n));
        aSin[size_t(k)] = float(std::sin(2.0 * M_PI * k / n));
    }
    for (auto _ : state)
    {
        for (int j = 0; j < n / 2; ++j)
        {
            float re = 0.0f, im = 0.0f;
            for (int k = 0; k < n; ++k)
            {
                // Twiddles repeat every n steps, so the product is reduced to a table index: with
                // n = 16, j = 5 and k = 7, 35 becomes 3. The 64-bit product cannot overflow.
                const size_t w = size_t((int64_t(j) * k) % n);
                re += aIn[size_t(k)] * aCos[w];
                im -= aIn[size_t(k)] * aSin[w];
            }
            // A cosine of amplitude A falling exactly on bin j > 0 sums to A * n / 2, so the
            // factor 2 / n returns A.
            aOut[size_t(j)] = 2.0f * std::sqrt(re * re + im * im) / float(n);
        }
        benchmark::DoNotOptimize(aOut.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DirectDft)->RangeMultiplier(2)->Range(16, 1024)->Complexity(benchmark::oNSquared);

void BM_IFFTransformExecute( benchmark::State &state )
{
    const int n = int(state.range(0));
    std::mt19937 oRng(8);
    std::uniform_real_distribution<float> oDist(-1.0f, 1.0f);
    // One complex value per grid point, so n = 256 means 65,536 values.
    std::vector<Vector2> aSource(static_cast<size_t>(n * n));
    for (Vector2 &v : aSource) v.Set(oDist(oRng), oDist(oRng));
    IFFTransform oFFT;
    oFFT.Initialize(n);
    oFFT.SetSource(aSource.data());
    for (auto _ : state)
    {
        oFFT.Execute();
        oFFT.Normalize(0.0f);
        benchmark::DoNotOptimize(oFFT.GetData());
    }
}
BENCHMARK(BM_IFFTransformExecute)->Arg(64)->Arg(128)->Arg(256);

} // namespace
