/*
 * Checks an inverse FFT on a square grid, from set-up to the scaled result. The calls go in order:
 * Initialize fixes the power-of-two size, SetSource names the complex input, Execute fills the
 * real output, and Normalize maps it in place to the range 0 to 1. A slow direct sum serves as the
 * reference for the transform itself, and single DC terms give results simple enough to check the
 * scaling by hand.
 */
#include "EngineCore/LowLevel/Core/IFFTransform.h"
#include "EngineCore/LowLevel/Core/Vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <type_traits>
#include <vector>

using namespace Corvane::EngineCore;

static_assert(!std::is_copy_constructible_v<IFFTransform> && !std::is_copy_assignable_v<IFFTransform>,
              "the transform owns its arrays: copies would free them twice");

TEST(IFFTransform, AcceptsOnlyPowersOfTwo)
{
    IFFTransform oFFT;
    EXPECT_EQ(oFFT.GetFFTResolution(), -1);
    EXPECT_EQ(oFFT.GetMaximalValue(), -1.0f);
    EXPECT_EQ(oFFT.GetData(), nullptr);
    for (int n : { 48, 0, -4, 3 }) EXPECT_FALSE(oFFT.Initialize(n)) << n;
    // One is a power of two (2 to the 0). The next call shows that the same object can be
    // initialised again with another size.
    EXPECT_TRUE(oFFT.Initialize(1));
    EXPECT_TRUE(oFFT.Initialize(16));
    EXPECT_EQ(oFFT.GetFFTResolution(), 16);
    EXPECT_FALSE(oFFT.SetSource(nullptr));
}

TEST(IFFTransform, RefusesToRunWithoutArraysOrSource)
{
    IFFTransform oFFT;
    EXPECT_FALSE(oFFT.Execute());
    EXPECT_FALSE(oFFT.Normalize(0.0f));
    ASSERT_TRUE(oFFT.Initialize(4));
    EXPECT_FALSE(oFFT.Execute());                            // no source yet
}

TEST(IFFTransform, MatchesADirectInverseTransformWithTheCheckerboardSign)
{
    const int N = 16;
    // The fixed seed gives the same input on each run.
    std::mt19937 oRng(3);
    std::uniform_real_distribution<float> oDist(-1.0f, 1.0f);
    std::vector<Vector2> aSource(N * N);
    for (Vector2 &v : aSource) v.Set(oDist(oRng), oDist(oRng));

    IFFTransform oFFT;
    ASSERT_TRUE(oFFT.Initialize(N));
    ASSERT_TRUE(oFFT.SetSource(aSource.data()));
    ASSERT_TRUE(oFFT.Execute());

    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
        {
            // Plain double sum over all frequencies, with no division by N * N. Index u goes with
            // row y and v with column x; taking the product sum modulo N leaves the phase
            // unchanged and keeps the angle below one turn.
            std::complex<double> s;
            for (int u = 0; u < N; ++u)
                for (int v = 0; v < N; ++v)
                    s += std::complex<double>(aSource[size_t(u * N + v)].x, aSource[size_t(u * N + v)].y) *
                         std::polar(1.0, 2.0 * M_PI * double((u * y + v * x) % N) / N);
            // Cells with an even x + y carry the opposite sign, so (0,0) is negated and (0,1) is
            // not.
            const double fExpected = ((x + y) % 2 == 0) ? -s.real() : s.real();
            EXPECT_NEAR(oFFT.GetValue(y, x), fExpected, 1e-3) << y << "," << x;
        }
}

TEST(IFFTransform, AutomaticNormalisationKeepsTheLargestMagnitude)
{
    const int N = 4;
    std::vector<Vector2> aZero(N * N, Vector2(0.0f, 0.0f));
    IFFTransform oFFT;
    ASSERT_TRUE(oFFT.Initialize(N));
    ASSERT_TRUE(oFFT.SetSource(aZero.data()));
    ASSERT_TRUE(oFFT.Execute());
    // A scale of 0 asks for the largest magnitude seen. Here that is 0 too, and the result must
    // still be the midpoint 0.5 and not a NaN from dividing by zero.
    ASSERT_TRUE(oFFT.Normalize(0.0f));
    for (int k = 0; k < N * N; ++k) EXPECT_EQ(oFFT.GetData()[k], 0.5f);
    EXPECT_EQ(oFFT.GetMaximalValue(), 0.0f);

    // A single DC term of 2 gives +-2 everywhere; then a smaller grid keeps the scale of 2.
    std::vector<Vector2> aDc(N * N, Vector2(0.0f, 0.0f));
    aDc[0].Set(2.0f, 0.0f);
    ASSERT_TRUE(oFFT.SetSource(aDc.data()));
    ASSERT_TRUE(oFFT.Execute());
    ASSERT_TRUE(oFFT.Normalize(0.0f));
    EXPECT_EQ(oFFT.GetMaximalValue(), 2.0f);
    EXPECT_NEAR(oFFT.GetValue(0, 0), 0.0f, 1e-6f);           // -2 at an even cell
    // The mapping is value / scale * 0.5 + 0.5: 2 / 2 gives 1, and -2 / 2 gives 0.
    EXPECT_NEAR(oFFT.GetValue(0, 1), 1.0f, 1e-6f);

    // Changed without a new SetSource call, yet Execute sees it: the transform reads the caller's
    // array, which must therefore outlive the run. The peak is now 1, the kept scale 2, so an odd
    // cell becomes 1 / 2 * 0.5 + 0.5 = 0.75.
    aDc[0].Set(1.0f, 0.0f);
    ASSERT_TRUE(oFFT.Execute());
    ASSERT_TRUE(oFFT.Normalize(0.0f));
    EXPECT_EQ(oFFT.GetMaximalValue(), 2.0f);
    EXPECT_NEAR(oFFT.GetValue(0, 1), 0.75f, 1e-6f);
}

TEST(IFFTransform, FixedScaleMapsAndClamps)
{
    const int N = 2;
    // With a grid of N = 2 the inverse transform of a DC term d is d everywhere before the sign flip.
    IFFTransform oFFT;
    ASSERT_TRUE(oFFT.Initialize(N));
    // With scale 3 an odd cell maps 3 to 1, -3 to 0 and 0 to 0.5; 6 would give 1.5 and is clamped
    // to 1.
    struct Case { float fDc; float fOdd; } aCases[] = { { 3.0f, 1.0f }, { -3.0f, 0.0f }, { 6.0f, 1.0f }, { 0.0f, 0.5f } };
    for (const Case &c : aCases)
    {
        std::vector<Vector2> aSource(N * N, Vector2(0.0f, 0.0f));
        aSource[0].Set(c.fDc, 0.0f);
        ASSERT_TRUE(oFFT.SetSource(aSource.data()));
        ASSERT_TRUE(oFFT.Execute());
        ASSERT_TRUE(oFFT.Normalize(3.0f));
        EXPECT_FLOAT_EQ(oFFT.GetValue(0, 1), c.fOdd) << c.fDc;
    }
    EXPECT_EQ(oFFT.GetMaximalValue(), -1.0f);                // a given scale leaves it alone
}
