/*
 * Compares the transform with a slow direct sum and with inputs whose spectrum is known in
 * advance. Samples are packed into bytes, read through an iterator and transformed, and the result
 * is read from the transform's own array. Init sets the capacity and has to come before a
 * transform, while the input decides the actual size. A successful run moves the iterator on, so a
 * further run gets a new one. The flag passed to the transform picks between magnitudes and scaled
 * real parts.
 */
#include "EngineCore/LowLevel/Core/FFTransform.h"
#include "EngineCore/LowLevel/Core/FFTSampleIter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

static_assert(!std::is_copy_constructible_v<FFTransform> && !std::is_copy_assignable_v<FFTransform>,
              "the transform owns its arrays: copies would free them twice");

// Packs samples as 16-bit little-endian, low byte first: -2 is 0xFFFE and becomes FE FF. The cast
// to unsigned comes before the shift so that no sign bits are shifted in.
std::vector<uint8_t> Pcm16( const std::vector<int> &aSamples )
{
    std::vector<uint8_t> aBytes;
    for (int s : aSamples)
    {
        aBytes.push_back(uint8_t(uint16_t(int16_t(s)) & 0xFF));
        aBytes.push_back(uint8_t(uint16_t(int16_t(s)) >> 8));
    }
    return aBytes;
}

// Sums the transform straight from its definition, without scaling, so callers divide by N
// themselves. Taking k * n modulo N keeps the angle within one turn and so precise: for N = 1024,
// 1023 * 1023 reduces to 1.
std::vector<std::complex<double>> DirectDft( const std::vector<int> &aSamples )
{
    const size_t N = aSamples.size();
    std::vector<std::complex<double>> aOut(N);
    for (size_t k = 0; k < N; ++k)
        for (size_t n = 0; n < N; ++n)
            aOut[k] += double(aSamples[n]) * std::polar(1.0, -2.0 * M_PI * double(k * n % N) / double(N));
    return aOut;
}

} // namespace

TEST(FFTransform, MagnitudesMatchADirectTransformOnRandomInput)
{
    std::mt19937 oRng(7);
    std::uniform_int_distribution<int> oDist(-32768, 32767);
    for (int N : { 2, 8, 64, 1024 })
    {
        std::vector<int> aSamples(static_cast<size_t>(N));
        for (int &s : aSamples) s = oDist(oRng);
        const std::vector<uint8_t> aBytes = Pcm16(aSamples);
        FFTSampleIter oIter(aBytes.data(), int32_t(aBytes.size()), 2, false);

        FFTransform oFFT;
        ASSERT_TRUE(oFFT.Init(44100, 2048));
        ASSERT_TRUE(oFFT.fftTransformMag(oIter, false));
        // The size comes from the input, not from the capacity of 2048 given to Init.
        EXPECT_EQ(oFFT.GetSampleCount(), N);
        EXPECT_EQ(oIter.iPosition, 2 * N);

        const auto aRef = DirectDft(aSamples);
        double fPeak = 0.0;
        // The peak gives the tolerance an absolute floor; a bin close to zero would otherwise have
        // almost no room for rounding.
        for (int j = 0; j < N / 2; ++j) fPeak = std::max(fPeak, std::abs(aRef[size_t(j)]) / N);
        for (int j = 0; j < N / 2; ++j)
        {
            // Real input has a mirrored upper half, so the other bins are doubled to include it.
            // Bin 0 has no mirror and counts once.
            const double fExpected = std::abs(aRef[size_t(j)]) * (j == 0 ? 1.0 : 2.0) / N;
            // The fast square-root estimate is good to about 0.2 per cent.
            EXPECT_NEAR(oFFT.fftGetMagArray()[j], fExpected, 0.003 * fExpected + 1e-4 * fPeak) << "N " << N << " bin " << j;
        }
    }
}

// The magnitude's square root is 1 / y, y the bit-trick estimate with the constant 0x5F375A84 and one
// Newton step carried in double and rounded once: pinned exactly with two samples, whose only output
// is |a + b| / 2.
TEST(FFTransform, MagnitudeUsesTheTransformsOwnRootEstimate)
{
    auto Estimate = []( float x )
    {
        uint32_t i;
        std::memcpy(&i, &x, 4);
        const uint32_t j = 0x5F375A84u - (i >> 1);
        float y;
        std::memcpy(&y, &j, 4);
        const float h = float(double(x) * 0.5);
        // One Newton step towards 1 / sqrt(x). The exact root stays put: for x = 4 and y = 0.5 it
        // gives 0.5 * (1.5 - 2 * 0.25) = 0.5.
        return float(double(y) * (1.5 - double(h) * double(y) * double(y)));
    };
    FFTransform oFFT;
    ASSERT_TRUE(oFFT.Init(1, 2));
    for (int a : { 15, 27, 30, -33, 41, 1000, 12345 })
    {
        const std::vector<uint8_t> aBytes = Pcm16({ a, 0 });
        FFTSampleIter oIter(aBytes.data(), int32_t(aBytes.size()), 2, false);
        ASSERT_TRUE(oFFT.fftTransformMag(oIter, false));
        // With the second sample 0, the sum is a itself, and squaring drops the sign of -33. The
        // square of 12345 does not fit a float's 24 bits and is rounded, so this has to be
        // computed in float as well.
        const float v = float(a) * float(a);
        EXPECT_EQ(oFFT.fftGetMagArray()[0], (1.0f / Estimate(v)) / 2.0f) << a;
    }
}

TEST(FFTransform, RealOnlyGivesScaledRealPartsAndKeepsTheUpperSamples)
{
    std::mt19937 oRng(11);
    std::uniform_int_distribution<int> oDist(-1000, 1000);
    std::vector<int> aSamples(256);
    for (int &s : aSamples) s = oDist(oRng);
    const std::vector<uint8_t> aBytes = Pcm16(aSamples);
    FFTSampleIter oIter(aBytes.data(), int32_t(aBytes.size()), 2, false);
    FFTransform oFFT;
    ASSERT_TRUE(oFFT.Init(8000, 256));
    ASSERT_TRUE(oFFT.fftTransformMag(oIter, true));

    const auto aRef = DirectDft(aSamples);
    const float *pOut = oFFT.fftGetMagArray();
    double fMean = 0.0;
    for (int s : aSamples) fMean += s;
    fMean /= 256.0;
    EXPECT_NEAR(pOut[0], 2.0 * fMean, 1e-2);                 // the first entry is doubled too
    for (int j = 0; j < 128; ++j) EXPECT_NEAR(pOut[j], 2.0 * aRef[size_t(j)].real() / 256.0, 0.05) << j;
    // Only the first half is spectrum in this mode; the rest still holds the input samples in
    // their order.
    for (int j = 128; j < 256; ++j) EXPECT_EQ(pOut[j], float(aSamples[size_t(j)])) << j;
}

TEST(FFTransform, ConstantAndCosineInputs)
{
    FFTransform oFFT;
    ASSERT_TRUE(oFFT.Init(44100, 64));

    std::vector<int> aConstant(64, -300);
    std::vector<uint8_t> aBytes = Pcm16(aConstant);
    FFTSampleIter oConst(aBytes.data(), int32_t(aBytes.size()), 2, false);
    ASSERT_TRUE(oFFT.fftTransformMag(oConst, false));
    // A magnitude has no sign, so -300 reads as 300. The root estimate's 0.2 per cent is 0.6 here,
    // inside the tolerance.
    EXPECT_NEAR(oFFT.fftGetMagArray()[0], 300.0f, 1.0f);
    for (int j = 1; j < 32; ++j) EXPECT_LT(oFFT.fftGetMagArray()[j], 0.05f) << j;

    std::vector<int> aCosine(64);
    for (int n = 0; n < 64; ++n) aCosine[size_t(n)] = int(std::lround(20000.0 * std::cos(2.0 * M_PI * 5.0 * n / 64.0)));
    aBytes = Pcm16(aCosine);
    FFTSampleIter oCos(aBytes.data(), int32_t(aBytes.size()), 2, false);
    ASSERT_TRUE(oFFT.fftTransformMag(oCos, false));
    // Exactly five cycles fit into 64 samples, so the whole amplitude lands in bin 5, and its
    // neighbour gets little more than the rounding to integers.
    EXPECT_NEAR(oFFT.fftGetMagArray()[5], 20000.0f, 60.0f);
    EXPECT_LT(oFFT.fftGetMagArray()[4], 5.0f);
}

TEST(FFTransform, ReadsUnsignedBytesAndTheChosenStereoChannel)
{
    // Stereo 8-bit frames (left, right): left is constant 200, right alternates 0 / 255.
    std::vector<uint8_t> aBytes;
    for (int n = 0; n < 8; ++n) { aBytes.push_back(200); aBytes.push_back(n % 2 ? 255 : 0); }
    FFTransform oFFT;
    ASSERT_TRUE(oFFT.Init(1, 8));

    FFTSampleIter oLeft(aBytes.data(), int32_t(aBytes.size()), 1, true);
    ASSERT_EQ(oLeft.GetSampleCount(), 8);
    ASSERT_TRUE(oFFT.fftTransformMag(oLeft, true));
    // Bytes are used as 0 to 255 without centring on 128: the mean is 200, doubled to 400.
    EXPECT_FLOAT_EQ(oFFT.fftGetMagArray()[0], 400.0f);      // twice the mean
    EXPECT_FLOAT_EQ(oFFT.fftGetMagArray()[4], 200.0f);      // upper half: the samples
    // Reading one channel still moves past both: 8 frames of 2 bytes.
    EXPECT_EQ(oLeft.iPosition, 16);

    FFTSampleIter oRight(aBytes.data(), int32_t(aBytes.size()), 1, true);
    oRight.iChannel = 1;
    ASSERT_TRUE(oFFT.fftTransformMag(oRight, true));
    // The right channel alternates 0 and 255, so its mean is 127.5 and twice that is 255.
    EXPECT_FLOAT_EQ(oFFT.fftGetMagArray()[0], 255.0f);
    EXPECT_FLOAT_EQ(oFFT.fftGetMagArray()[5], 255.0f);
}

TEST(FFTransform, RefusedInputLeavesTheOutputAlone)
{
    FFTransform oNoInit;
    std::vector<uint8_t> aBytes = Pcm16(std::vector<int>(16, 5));
    FFTSampleIter oIter(aBytes.data(), int32_t(aBytes.size()), 2, false);
    EXPECT_EQ(oNoInit.fftGetMagArray(), nullptr);
    EXPECT_FALSE(oNoInit.fftTransformMag(oIter, false));

    FFTransform oFFT;
    ASSERT_TRUE(oFFT.Init(1, 8));
    // Filled with a marker value so that a refused run that wrote anything would show.
    for (int k = 0; k < 8; ++k) oFFT.fftGetMagArray()[k] = 7.0f;
    EXPECT_FALSE(oFFT.fftTransformMag(oIter, true));         // 16 samples, capacity 8
    for (int k = 0; k < 8; ++k) EXPECT_EQ(oFFT.fftGetMagArray()[k], 7.0f);
    // A refusal consumes no input, so the same iterator can still be read from its start.
    EXPECT_EQ(oIter.iPosition, 0);

    FFTSampleIter oSix(aBytes.data(), 12, 2, false);         // 6 samples: not a power of two
    EXPECT_FALSE(oFFT.fftTransformMag(oSix, true));
    FFTSampleIter oNone(nullptr, 100, 2, false);
    EXPECT_EQ(oNone.GetSampleCount(), 0);
    EXPECT_FALSE(oFFT.fftTransformMag(oNone, true));
}

TEST(FFTransform, SecondChannelOfAMonoBufferNeverReadsPastTheEnd)
{
    std::vector<uint8_t> aBytes = Pcm16({ 1, 2, 3, 4 });
    FFTSampleIter oIter(aBytes.data(), int32_t(aBytes.size()), 2, false);
    oIter.iChannel = 1;
    FFTransform oFFT;
    ASSERT_TRUE(oFFT.Init(1, 4));
    ASSERT_TRUE(oFFT.fftTransformMag(oIter, true));
    // Channel 1 starts one sample late, giving 2, 3, 4 and then nothing. Entries 2 and 3 are the
    // upper half, which keeps the samples as read.
    EXPECT_EQ(oFFT.fftGetMagArray()[2], 4.0f);
    EXPECT_EQ(oFFT.fftGetMagArray()[3], 0.0f);               // the sample after the buffer reads as silence
}
