/*
 * Checks gradient noise in one, two and three dimensions, and the turbulence sum built on it. The
 * fixture calls Init once before the first test, so the tests share the same static tables. Most
 * comparisons are exact float equality, so a change in table contents, evaluation order or
 * rounding can fail them.
 */
#include "EngineCore/LowLevel/Core/Perlin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace Corvane::EngineCore;

class PerlinTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite( )       { Perlin::Init(); }
};

TEST_F(PerlinTest, ZeroAtLatticePoints)
{
    // Runs from -20 to 295, so both negative cells and cells past the 256 wrap are covered.
    for (int i = -20; i <= 300; i += 7)
    {
        const float f = float(i);
        EXPECT_EQ(Perlin::Noise(f), 0.0f) << i;
        EXPECT_EQ(Perlin::Noise(f, f + 3.0f), 0.0f) << i;
        EXPECT_EQ(Perlin::Noise(f, 5.0f, f - 2.0f), 0.0f) << i;
    }
}

TEST_F(PerlinTest, RepeatsEvery256Units)
{
    // 0.3 + 256 is rounded in float, so exact equality there also requires that the low bits lost
    // in the addition do not affect the result.
    for (float x : { 0.3f, 1.75f, 17.125f, -3.5f })
    {
        EXPECT_EQ(Perlin::Noise(x + 256.0f), Perlin::Noise(x)) << x;
        EXPECT_EQ(Perlin::Noise(x + 256.0f, 0.5f), Perlin::Noise(x, 0.5f)) << x;
        EXPECT_EQ(Perlin::Noise(0.25f, x + 512.0f, 1.5f), Perlin::Noise(0.25f, x, 1.5f)) << x;
    }
}

TEST_F(PerlinTest, ValuesAreBoundedAndVaried)
{
    // Starting at the opposite ends of the range lets the first sample replace both.
    float fMin = 1.0f, fMax = -1.0f;
    for (int i = 0; i < 2000; ++i)
    {
        const float x = float(i) * 0.137f, y = float(i) * 0.071f, z = float(i) * 0.193f;
        for (float n : { Perlin::Noise(x), Perlin::Noise(x, y), Perlin::Noise(x, y, z) })
        {
            ASSERT_LE(std::fabs(n), 1.0f);
            fMin = std::fmin(fMin, n);
            fMax = std::fmax(fMax, n);
        }
    }
    // Without a minimum spread, a function returning zero everywhere would pass the bound check.
    EXPECT_LT(fMin, -0.3f);
    EXPECT_GT(fMax, 0.3f);
}

TEST_F(PerlinTest, TurbulenceSumsSignedOctaves)
{
    const float x = 0.37f, y = 1.29f, z = 2.61f;
    // Halving 1.5 gives 0.75, which is below 1, so a single octave remains.
    EXPECT_EQ(Perlin::Turbulence(x, 1.5f), Perlin::Noise(1.5f * x) / 1.5f);
    EXPECT_EQ(Perlin::Turbulence(x, y, 1.0f), Perlin::Noise(x, y));
    float fSum = 0.0f;
    // Added from the highest frequency down, because float addition in another order could round
    // differently.
    for (float f : { 8.0f, 4.0f, 2.0f, 1.0f }) fSum += Perlin::Noise(x * f, y * f, z * f) / f;
    EXPECT_EQ(Perlin::Turbulence(x, y, z, 8.0f), fSum);
    // Outside the domain: no division by zero, no endless halving
    EXPECT_EQ(Perlin::Turbulence(x, 0.0f), 0.0f);
    // Halving infinity never brings it below 1.
    EXPECT_EQ(Perlin::Turbulence(x, y, std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(Perlin::Turbulence(x, y, z, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_TRUE(std::isfinite(Perlin::Turbulence(x, 1e30f)));
}

TEST_F(PerlinTest, TablesAreFixedAndIndependentOfTheCLibrary)
{
    const float a = Perlin::Noise(0.5f), b = Perlin::Noise(0.3f, 0.7f), c = Perlin::Noise(0.3f, 0.7f, 0.9f);
    // Disturbs the C generator's state before Init rebuilds the tables.
    std::srand(12345);
    (void)std::rand();
    Perlin::Init();
    EXPECT_EQ(Perlin::Noise(0.5f), a);
    EXPECT_EQ(Perlin::Noise(0.3f, 0.7f), b);
    EXPECT_EQ(Perlin::Noise(0.3f, 0.7f, 0.9f), c);
    // Pinned values: the tables must not change between builds or platforms
    EXPECT_EQ(a, 0x1.14p-5f);
    EXPECT_EQ(b, -0x1.865608p-3f);
    EXPECT_EQ(c, -0x1.6601e8p-4f);
}

TEST_F(PerlinTest, HugeAndInvalidCoordinatesStayInBounds)
{
    for (float v : { 1e10f, -1e10f, -5000.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        (void)Perlin::Noise(v);
        (void)Perlin::Noise(v, v);
        (void)Perlin::Noise(v, 0.5f, v);
    }
    // Floats this large are whole numbers, so this is a lattice point.
    EXPECT_EQ(Perlin::Noise(1e10f), 0.0f);
}
