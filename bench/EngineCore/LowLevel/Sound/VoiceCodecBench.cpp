// The voice codec on one second of 11025 Hz voice, each beside its baseline in the same run:
// - encoding (noise floor, gain, ADPCM) in 1024-sample blocks, as captured sound arrives, against the
//   core spectrum transform on as many 1024-sample blocks (target: at most 3 times its time);
// - decoding against a textbook IMA ADPCM decoder over the same bytes (target: at most 1.2 times).

#include "EngineCore/LowLevel/Core/FFTSampleIter.h"
#include "EngineCore/LowLevel/Core/FFTransform.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int kFrequency    = 11025;
constexpr int kBlockSamples = 1024;
constexpr int kBlocks       = (kFrequency + kBlockSamples - 1) / kBlockSamples;    // 11 blocks cover a second

// A voice-like signal: three partials that drift, and some noise
std::vector<uint8_t> Voice( int n )
{
    std::mt19937 oRng(7);
    std::normal_distribution<double> oNoise(0.0, 300.0);
    std::vector<uint8_t> a;
    for (int i = 0; i < n; ++i)
    {
        const double t = double(i) / kFrequency;
        const double v = 6000.0 * std::sin(2.0 * M_PI * (180.0 + 20.0 * std::sin(3.0 * t)) * t)
                       + 3000.0 * std::sin(2.0 * M_PI * 720.0 * t) + 1500.0 * std::sin(2.0 * M_PI * 1900.0 * t) + oNoise(oRng);
        const uint16_t s = uint16_t(int16_t(std::lround(std::max(-32768.0, std::min(32767.0, v)))));
        a.push_back(uint8_t(s & 0xFF));
        a.push_back(uint8_t(s >> 8));
    }
    return a;
}

void EmptyOutput( SNDStream &s )
{
    s.LockOutputAudioBuffer();
    s.ClearOutputAudioBuffer(s.GetOutputAudioBuffer().oBuffer.GetDataSize());
    s.UnlockOutputAudioBuffer();
}

void Append( SNDStream &s, const uint8_t *p, uint32_t n )
{
    s.LockInputAudioBuffer();
    s.ClearInputAudioBuffer();
    s.GetInputAudioBuffer().AddData(n, p);
    s.UnlockInputAudioBuffer();
}

void BM_VoiceEncodeOneSecond( benchmark::State &state )
{
    const std::vector<uint8_t> aVoice = Voice(kBlocks * kBlockSamples + 1);
    SNDStream s;
    s.SetAudioChannelCount(1);
    s.SetAudioFrequency(kFrequency);
    s.SetAudioEncodeQuality(1.0f);
    if (!s.OpenStreamForEncode(nullptr, true)) { state.SkipWithError("encoder refused"); return; }
    // A first block sets the noise floor: every measured block then runs both transforms.
    Append(s, aVoice.data(), 2 * kBlockSamples + 2);
    s.Convert(0.0f);
    EmptyOutput(s);
    size_t iBytes = 0;
    for (auto _ : state)
    {
        for (int b = 0; b < kBlocks; ++b)
        {
            // Each block arrives whole; the two bytes left from the start make it the largest below.
            Append(s, aVoice.data() + 2 + 2 * kBlockSamples * b, 2 * kBlockSamples);
            s.Convert(0.0f);
            iBytes += s.GetOutputAudioBuffer().oBuffer.GetDataSize();
            EmptyOutput(s);
        }
    }
    state.counters["bytes/block"] = double(iBytes) / double(state.iterations() * kBlocks);
}
BENCHMARK(BM_VoiceEncodeOneSecond)->Unit(benchmark::kMicrosecond);

// Baseline: the core spectrum transform (magnitudes) over as many 1024-sample blocks
void BM_CoreSpectrumSameBlocks( benchmark::State &state )
{
    const std::vector<uint8_t> aVoice = Voice(kBlocks * kBlockSamples);
    FFTransform oFFT;
    oFFT.Init(kFrequency, kBlockSamples);
    for (auto _ : state)
    {
        for (int b = 0; b < kBlocks; ++b)
        {
            FFTSampleIter oIter(aVoice.data() + 2 * kBlockSamples * b, 2 * kBlockSamples, 2, false);
            benchmark::DoNotOptimize(oFFT.fftTransformMag(oIter, false));
        }
        benchmark::DoNotOptimize(oFFT.fftGetMagArray());
    }
}
BENCHMARK(BM_CoreSpectrumSameBlocks)->Unit(benchmark::kMicrosecond);

// About 1.5 s of encoded voice: a decoding step of one second needs its data and room for headers.
const std::vector<uint8_t> &EncodedVoice( )
{
    static const std::vector<uint8_t> a = [] {
        const std::vector<uint8_t> aVoice = Voice(16384 + 1);
        SNDStream s;
        s.SetAudioChannelCount(1);
        s.SetAudioFrequency(kFrequency);
        s.SetAudioEncodeQuality(1.0f);
        s.OpenStreamForEncode(nullptr, true);
        Append(s, aVoice.data(), uint32_t(aVoice.size()));
        s.Convert(0.0f);
        const Buffer &o = s.GetOutputAudioBuffer().oBuffer;
        return std::vector<uint8_t>(o.GetData(), o.GetData() + o.GetDataSize());
    }();
    return a;
}

void BM_VoiceDecodeOneSecond( benchmark::State &state )
{
    const std::vector<uint8_t> &aEncoded = EncodedVoice();
    SNDStream s;
    s.SetAudioChannelCount(1);
    s.SetAudioFrequency(kFrequency);
    Append(s, aEncoded.data(), uint32_t(aEncoded.size()));
    size_t iSamples = 0;
    for (auto _ : state)
    {
        s.OpenStreamForDecode(nullptr, true);               // from the start of the input again
        EmptyOutput(s);
        s.Convert(0.0f);
        s.Convert(1.0f);
        iSamples += s.GetOutputAudioBuffer().oBuffer.GetDataSize() / 2;
    }
    state.counters["samples"] = double(iSamples) / double(state.iterations());
}
BENCHMARK(BM_VoiceDecodeOneSecond)->Unit(benchmark::kMicrosecond);

// Baseline: the textbook IMA decoder (sum of shifted steps, no headers) over one second of bytes
void BM_TextbookIMADecode( benchmark::State &state )
{
    const std::vector<uint8_t> &aEncoded = EncodedVoice();
    const size_t n = kFrequency / 2;
    std::vector<int16_t> aOut(2 * n);
    for (auto _ : state)
    {
        int32_t iPred = 0, iIndex = 0;
        int16_t *pOut = aOut.data();
        for (size_t i = 0; i < n; ++i)
        {
            const uint8_t c = aEncoded[i];
            for (const int32_t k : { c >> 4, c & 15 })
            {
                const int32_t iStep = SNDStream::aStepTable[iIndex];
                int32_t iDiff = iStep >> 3;
                if (k & 4) iDiff += iStep;
                if (k & 2) iDiff += iStep >> 1;
                if (k & 1) iDiff += iStep >> 2;
                iPred = (k & 8) ? iPred - iDiff : iPred + iDiff;
                iPred = iPred < -32768 ? -32768 : (iPred > 32767 ? 32767 : iPred);
                iIndex += SNDStream::aIndexTable[k];
                iIndex = iIndex < 0 ? 0 : (iIndex > 88 ? 88 : iIndex);
                *pOut++ = int16_t(iPred);
            }
        }
        benchmark::DoNotOptimize(aOut.data());
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = double(2 * n);
}
BENCHMARK(BM_TextbookIMADecode)->Unit(benchmark::kMicrosecond);

} // namespace
