/*
 * Checks the scalar helpers of Math against fixed tables, edge values and the standard library,
 * then the polygon area and box overlap routines. Exact equality is used where the result must be
 * one particular float, and a tolerance where an approximation or rounding is acceptable. The
 * random generators keep their seeds inside Math, so tests that expect particular values set the
 * seed first and depend on the order of the draws that follow. The box tests compare
 * Math::TestOBBIntersection with a slower separating-axis test built here from explicit corners,
 * fed by a small repeatable generator.
 */
#include "EngineCore/LowLevel/Core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>
#include <algorithm>

using namespace Corvane::EngineCore;

// Ties go towards minus infinity: 2.5 gives 2 and -2.5 gives -3, which is neither round-half-even
// nor std::round. Round applies the same rule after scaling, so 1.25 with one digit becomes 12.5,
// then 12, then 1.2. Trunc cuts towards zero, so -1.79 gives -1.7.
TEST(Math, RoundingRules)
{
    struct Case { float fValue; int iDigits; float fNearest, fRound, fTrunc; } aCases[] = {
        {  2.5f,  0,  2.0f,  2.0f,  2.0f },
        { -2.5f,  0, -3.0f, -3.0f, -2.0f },
        {  2.51f, 0,  3.0f,  3.0f,  2.0f },
        { -1.7f,  0, -2.0f, -2.0f, -1.0f },
        {  1.25f, 1,  1.0f,  1.2f,  1.2f },
        {  1.79f, 1,  2.0f,  1.8f,  1.7f },
        { -1.79f, 1, -2.0f, -1.8f, -1.7f },
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(Math::GetNearestInteger(c.fValue), c.fNearest) << c.fValue;
        EXPECT_EQ(Math::Round(c.fValue, c.iDigits), c.fRound) << c.fValue << " " << c.iDigits;
        EXPECT_EQ(Math::Trunc(c.fValue, c.iDigits), c.fTrunc) << c.fValue << " " << c.iDigits;
    }
}

TEST(Math, TruncKeepsTheValueWhenTheScaleOverflows)
{
    // The expected value repeats the scaling by hand: 314.159 is cut to 314 and divided by 100.
    // Writing 3.14f would instead test how the literal is rounded.
    EXPECT_EQ(Math::Trunc(3.14159f, 2u), float(314.0f / 100.0f));
    EXPECT_EQ(Math::Trunc(-3.14159f, 2u), float(-314.0f / 100.0f));
    EXPECT_EQ(Math::Trunc(1.5f, 4294967295u), 1.5f);            // 10^n is infinite
    EXPECT_EQ(Math::Trunc(0.0f, 4294967295u), 0.0f);            // not 0 * inf
    EXPECT_EQ(Math::Trunc(3e30f, 10u), 3e30f);                  // x * 10^n is infinite
    // Here nothing overflows: 10^38 and 2.5 * 10^38 both lie below the largest float, about 3.4 *
    // 10^38. This is the last power of ten a float can hold.
    EXPECT_EQ(Math::Trunc(2.5f, 38u), 2.5f);
    EXPECT_TRUE(std::isnan(Math::Trunc(std::numeric_limits<float>::quiet_NaN(), 2u)));
}

TEST(Math, IsIntegerToleranceIsOneSided)
{
    // The neighbouring floats just above and just below 3 get opposite answers, so a result that
    // lands slightly under a whole number does not count as an integer.
    EXPECT_TRUE(Math::IsInteger(3.0000002f));
    EXPECT_FALSE(Math::IsInteger(2.9999998f));
    EXPECT_TRUE(Math::IsInteger(-4.0f));
    EXPECT_TRUE(Math::IsInteger(0.0f));
    EXPECT_FALSE(Math::IsInteger(0.5f));
}

TEST(Math, GuardedReciprocalsAndClamp)
{
    // Tiny and negative inputs yield 0 instead of a huge value or NaN, so callers can multiply by
    // the result without a check of their own. Inv has no such guard and returns infinity for 0.
    EXPECT_EQ(Math::RSqrt(1e-10f), 0.0f);
    EXPECT_EQ(Math::RSqrt(-4.0f), 0.0f);
    EXPECT_EQ(Math::RSqrt(4.0f), 0.5f);
    EXPECT_EQ(Math::InvIfNotNull(5e-7f), 0.0f);
    EXPECT_EQ(Math::InvIfNotNull(-5e-7f), 0.0f);
    EXPECT_EQ(Math::InvIfNotNull(4.0f), 0.25f);
    EXPECT_TRUE(std::isinf(Math::Inv(0.0f)));

    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Each ordered comparison with NaN is false, so the order of the tests inside Clamp decides
    // what comes out. The lower bound is the required answer.
    EXPECT_EQ(Math::Clamp(fNaN, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Math::Clamp(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Math::Clamp(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Math::Clamp(0.25f, 0.0f, 1.0f), 0.25f);
    // Both epsilon tests are strict: a difference equal to the epsilon fails, so with an epsilon
    // of 0 even identical values are not equal.
    EXPECT_FALSE(Math::IsEqualEps(1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(Math::IsNullEps(1e-6f, 1e-6f));
    EXPECT_EQ(Math::Sgn(-0.0f), 0.0f);
    EXPECT_EQ(Math::Sgn(-3.0f), -1.0f);
}

TEST(Math, MinMaxTiesFollowTheirRule)
{
    // Min takes b when b <= a, Max takes a only when b < a: visible with signed zeros
    EXPECT_TRUE(std::signbit(Math::Min(0.0f, -0.0f)));
    // Equality cannot tell -0 from 0, so the sign bit is what reveals which argument was returned.
    // In all four calls it is the second.
    EXPECT_FALSE(std::signbit(Math::Min(-0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(Math::Max(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(Math::Max(-0.0f, 0.0f)));
    EXPECT_EQ(Math::Min(3.0f, 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(Math::Max(3.0f, 1.0f, 2.0f, 5.0f), 5.0f);
    EXPECT_EQ(Math::Min(3.0f, 1.0f, 2.0f, -5.0f), -5.0f);
    // The expected value multiplies by a rounded third, because a division by 3 may differ in the
    // last bit and the comparison is exact.
    EXPECT_EQ(Math::Avg(1.0f, 2.0f, 3.0f), 6.0f * 0.33333334f);
}

TEST(Math, PowersOfTwo)
{
    // Next and previous are strict, so 4 gives 8 and 2 rather than itself, and the previous value
    // never drops below 1. The flag matters only for a tie: 3 is equally far from 2 and 4, and 6
    // from 4 and 8. An input of 0 gives 2 for next and for both nearest forms.
    struct Case { uint32_t n, iNext, iPrev, iNearUp, iNearDown; } aCases[] = {
        { 0, 2, 1, 2, 2 }, { 1, 2, 1, 1, 1 }, { 2, 4, 1, 2, 2 }, { 3, 4, 2, 4, 2 }, { 4, 8, 2, 4, 4 },
        { 5, 8, 4, 4, 4 }, { 6, 8, 4, 8, 4 }, { 7, 8, 4, 8, 8 }, { 1000, 1024, 512, 1024, 1024 },
        { 0x7FFFFFFFu, 0x80000000u, 0x40000000u, 0x80000000u, 0x80000000u },
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(Math::GetNextPowerOf2(c.n), c.iNext) << c.n;
        EXPECT_EQ(Math::GetPrevPowerOf2(c.n), c.iPrev) << c.n;
        EXPECT_EQ(Math::GetNearestPowerOf2(c.n, true), c.iNearUp) << c.n;
        EXPECT_EQ(Math::GetNearestPowerOf2(c.n, false), c.iNearDown) << c.n;
    }
    EXPECT_FALSE(Math::IsPowerOf2(0));
    EXPECT_TRUE(Math::IsPowerOf2(1));
    EXPECT_TRUE(Math::IsPowerOf2(0x80000000u));
    EXPECT_FALSE(Math::IsPowerOf2(6));
    // Beyond the doubling range the answers saturate instead of hanging
    EXPECT_EQ(Math::GetNextPowerOf2(0xFFFFFFFFu), 0x80000000u);
    EXPECT_EQ(Math::GetPrevPowerOf2(0xFFFFFFFFu), 0x80000000u);
    EXPECT_EQ(Math::GetNearestPowerOf2(0xFFFFFFFFu, true), 0x80000000u);
}

TEST(Math, WrapAndFastApproximations)
{
    // The upper end belongs to the range: float pi comes back unchanged and is not turned into
    // -pi.
    EXPECT_EQ(Math::WrapBetweenMinusPiAndPi(3.1415927f), 3.1415927f);
    EXPECT_NEAR(Math::WrapBetweenMinusPiAndPi(4.0f), 4.0f - 6.2831855f, 1e-6f);
    EXPECT_NEAR(Math::WrapBetweenMinusPiAndPi(-4.0f), -4.0f + 6.2831855f, 1e-6f);
    // 13 lies more than one turn outside the range and needs two subtractions, 13 - 12.566371 =
    // 0.433629. A single correction would leave about 6.72.
    EXPECT_NEAR(Math::WrapBetweenMinusPiAndPi(13.0f), 13.0f - 2.0f * 6.2831855f, 1e-5f);

    for (float x = -3.14f; x <= 3.14f; x += 0.01f)
    {
        EXPECT_NEAR(Math::FastSin(x), std::sin(x), 0.0011f) << x;
        EXPECT_NEAR(Math::FastCos(x), std::cos(x), 0.0011f) << x;
        float s, c;
        // The combined call must match the separate ones bit for bit, so callers can switch
        // between them without changing results.
        Math::FastSinCos(x, &s, &c);
        EXPECT_EQ(s, Math::FastSin(x));
        EXPECT_EQ(c, Math::FastCos(x));
    }
    EXPECT_EQ(Math::FastSin(0.0f), 0.0f);
    for (float x : { 1e-3f, 0.25f, 1.0f, 2.0f, 100.0f, 12345.0f })
    {
        // Multiplying by the true root turns this into a relative error, so one tolerance suits
        // inputs from 0.001 to 12345.
        EXPECT_NEAR(Math::FastRSqrt(x) * std::sqrt(x), 1.0f, 2e-3f) << x;
        EXPECT_NEAR(Math::FastSqrt(x) / std::sqrt(x), 1.0f, 2e-3f) << x;
    }
    float s, c;
    Math::SinCos(0.5f, &s, &c);
    // The reference is computed in double and then rounded, so SinCos has to deliver exactly that
    // float, unlike the fast versions above.
    EXPECT_EQ(s, float(std::sin(0.5)));
    EXPECT_EQ(c, float(std::cos(0.5)));
}

TEST(Math, CurveSegmentsClampTheirParameter)
{
    const float p0 = 1.0f, p1 = 2.0f, p2 = 4.0f, p3 = 8.0f;
    // Catmull-Rom runs from p1 to p2 and Bezier from p0 to p3, while the B-spline meets none of
    // its control points: at 0 it gives (1 + 8 + 4) / 6, about 2.167.
    EXPECT_EQ(Math::EvaluateCatmullRom(p0, p1, p2, p3, 0.0f), p1);
    EXPECT_EQ(Math::EvaluateBezier(p0, p1, p2, p3, 0.0f), p0);
    EXPECT_NEAR(Math::EvaluateBSpline(p0, p1, p2, p3, 0.0f), (p0 + 4.0f * p1 + p2) / 6.0f, 1e-6f);
    EXPECT_NEAR(Math::EvaluateCatmullRom(p0, p1, p2, p3, 1.0f), p2, 1e-6f);
    EXPECT_NEAR(Math::EvaluateBezier(p0, p1, p2, p3, 1.0f), p3, 1e-6f);
    EXPECT_NEAR(Math::EvaluateBSpline(p0, p1, p2, p3, 1.0f), (p1 + 4.0f * p2 + p3) / 6.0f, 1e-5f);
    // Bezier midpoint: (p0 + 3 p1 + 3 p2 + p3) / 8
    EXPECT_NEAR(Math::EvaluateBezier(p0, p1, p2, p3, 0.5f), (p0 + 3 * p1 + 3 * p2 + p3) / 8.0f, 1e-6f);
    // A parameter outside 0..1 is clamped, not extrapolated. NaN ends up at 0, in line with Clamp,
    // so Catmull-Rom returns p1.
    EXPECT_EQ(Math::EvaluateBezier(p0, p1, p2, p3, 1.5f), Math::EvaluateBezier(p0, p1, p2, p3, 1.0f));
    EXPECT_EQ(Math::EvaluateBezier(p0, p1, p2, p3, -1.0f), p0);
    EXPECT_EQ(Math::EvaluateCatmullRom(p0, p1, p2, p3, std::numeric_limits<float>::quiet_NaN()), p1);
    const float aValues[4] = { p0, p1, p2, p3 };
    EXPECT_EQ(Math::EvaluateBSpline(aValues, 4, 0.5f), 0.0f);
    EXPECT_EQ(Math::EvaluateBezier(aValues, 4, 0.5f), 0.0f);
    EXPECT_EQ(Math::EvaluateCatmullRom(aValues, 4, 0.5f), 0.0f);
}

// Each step is seed * 16807 mod (2^31 - 1). Zero would map to itself for ever, which is why a seed
// of 0 is stored as 1.
TEST(Math, ParkMillerSequenceFromSeedOne)
{
    Math::SetRandomSeed(0);
    EXPECT_EQ(Math::GetRandomSeed(), 1);
    EXPECT_EQ(Math::NextRandom(), 16807);
    EXPECT_EQ(Math::NextRandom(), 282475249);
    EXPECT_EQ(Math::NextRandom(), 1622650073);
    EXPECT_EQ(Math::NextRandom(), 984943658);

    Math::SetRandomSeed(1);
    // The divisor is 2^31, not the modulus. Each Rand call consumes one step, so these lines must
    // stay in this order to meet the values they expect.
    EXPECT_EQ(Math::Rand(), float(16807.0 / 2147483648.0));
    EXPECT_EQ(Math::Rand(10.0f), 10.0f * float(282475249.0 / 2147483648.0));
    // The range is only about 4.8e-7 wide, so the lower bound is returned and the state left
    // alone. The next two lines depend on that: the seed is still the second value, and the
    // following draw uses the third.
    EXPECT_EQ(Math::Rand(3.0f, 3.0000005f), 3.0f);          // no advance
    EXPECT_EQ(Math::GetRandomSeed(), 282475249);
    EXPECT_EQ(Math::Rand(2.0f, 4.0f), 2.0f + 2.0f * float(1622650073.0 / 2147483648.0));

    // The largest seed and its successor stay inside 1 .. 2^31 - 2
    Math::SetRandomSeed(2147483646);
    // 2^31 - 2 is congruent to -1, so its product with 16807 is congruent to -16807, which is
    // 2147466840 in the positive range.
    EXPECT_EQ(Math::NextRandom(), 2147483647 - 16807);
}

TEST(Math, SeedsOutsideTheGeneratorsRangeAreReduced)
{
    // Seeds are reduced modulo 2^31 - 1 into 1 .. 2^31 - 2. A remainder of 0 becomes 1, as for
    // 2147483647, and negative seeds wrap upwards, so -1 gives 2147483646. The smallest int is
    // also congruent to -1.
    struct Case { int iSeed, iStored; } aCases[] = {
        { 0, 1 }, { 1, 1 }, { 2147483646, 2147483646 }, { 2147483647, 1 }, { -1, 2147483646 },
        { -2147483647 - 1, 2147483646 }, { -16807, 2147483647 - 16807 }, { -2147483647, 1 },
    };
    for (const Case &c : aCases)
    {
        Math::SetRandomSeed(c.iSeed);
        EXPECT_EQ(Math::GetRandomSeed(), c.iStored) << c.iSeed;
        const int n = Math::NextRandom();
        EXPECT_GE(n, 1) << c.iSeed;
        EXPECT_LE(n, 2147483646) << c.iSeed;
    }
}

TEST(Math, GaussianSequenceIsBoundedAndFixed)
{
    // This generator has a seed of its own, separate from SetRandomSeed. The exact values pin the
    // sequence, so a change in the number or order of its internal steps shows up here.
    Math::SetGaussianRandomSeed(61829450);
    EXPECT_EQ(Math::GaussianRand(10.0f, 2.0f), 11.14987564086914f);
    EXPECT_EQ(Math::GetGaussianRandomSeed(), 750146858);
    EXPECT_EQ(Math::GaussianRand(10.0f, 2.0f), 9.974456787109375f);
    EXPECT_EQ(Math::GaussianRand(10.0f, 2.0f), 9.28321647644043f);
    Math::SetGaussianRandomSeed(0);
    EXPECT_EQ(Math::GetGaussianRandomSeed(), 1);
    for (int i = 0; i < 2000; ++i)
    {
        float g = Math::GaussianRand(5.0f, 1.0f);
        // Unlike a true normal distribution this one has no tails: the second argument is the
        // largest distance from the mean, so 5 and 1 give 4 .. 6.
        ASSERT_GE(g, 4.0f);
        ASSERT_LE(g, 6.0f);
    }
}

TEST(Math, RandomSeedSurvivesConcurrentUse)
{
    // Every step is whole: the values drawn by all threads are exactly the first values of the
    // single-threaded sequence, none lost or repeated.
    const int iThreads = 4, iPerThread = 5000;
    Math::SetRandomSeed(1);
    std::vector<int> aExpected;
    for (int i = 0; i < iThreads * iPerThread; ++i) aExpected.push_back(Math::NextRandom());
    Math::SetRandomSeed(1);
    // The outer vector gets its full size before any thread starts, so it never reallocates, and
    // each worker appends to its own inner vector. The generator's seed is therefore the one thing
    // the workers share.
    std::vector<std::vector<int>> aDrawn(iThreads);
    std::vector<std::thread> aWorkers;
    for (int t = 0; t < iThreads; ++t)
        aWorkers.emplace_back([&aDrawn, t] { for (int i = 0; i < iPerThread; ++i) aDrawn[t].push_back(Math::NextRandom()); });
    for (std::thread &o : aWorkers) o.join();
    std::vector<int> aAll;
    for (const std::vector<int> &a : aDrawn) aAll.insert(aAll.end(), a.begin(), a.end());
    // Which thread draws which value depends on scheduling, so both lists are sorted before
    // comparison. A lost update would appear as a duplicate, since the sequence does not repeat
    // within 20000 steps.
    std::sort(aAll.begin(), aAll.end());
    std::sort(aExpected.begin(), aExpected.end());
    EXPECT_EQ(aAll, aExpected);
}

TEST(Math, InitSeedsAndAdvances)
{
    EXPECT_TRUE(Math::Init());
    EXPECT_NE(Math::GetRandomSeed(), 0);
    EXPECT_NE(Math::GetGaussianRandomSeed(), 0);
    EXPECT_EQ(Math::SupportVFP(), false);
    EXPECT_EQ(Math::SupportNEON(), false);
}

TEST(Math, PolygonArea)
{
    // Vertices are packed x, y, z triples in order round the outline. Fewer than three enclose
    // nothing and must give 0.
    const float aSquare[] = { 0, 0, 0,  1, 0, 0,  1, 1, 0,  0, 1, 0 };
    EXPECT_FLOAT_EQ(Math::Calculate3DPolygonArea(aSquare, 4), 1.0f);
    EXPECT_EQ(Math::Calculate3DPolygonArea(aSquare, 2), 0.0f);
    EXPECT_EQ(Math::Calculate3DPolygonArea(aSquare, 1), 0.0f);
    EXPECT_EQ(Math::Calculate3DPolygonArea(aSquare, 0), 0.0f);
    // A 2 x 3 rectangle standing in a tilted plane (normal (1, 0, 1) / sqrt 2)
    const float r = std::sqrt(0.5f);
    // The first edge is (2r, 0, -2r) with length 2 and the second runs 3 along y, so the area is
    // 6. A projection onto a coordinate plane would come out smaller.
    const float aTilted[] = { 0, 0, 0,  2 * r, 0, -2 * r,  2 * r, 3, -2 * r,  0, 3, 0 };
    EXPECT_NEAR(Math::Calculate3DPolygonArea(aTilted, 4), 6.0f, 1e-5f);
    const float aTriangle[] = { 0, 0, 5,  4, 0, 5,  0, 3, 5 };
    EXPECT_FLOAT_EQ(Math::Calculate3DPolygonArea(aTriangle, 3), 6.0f);
}

namespace {

// Half sizes, centre and three unit axes stored one after the other, with axis i at aAxes[3 * i].
// A corner is the centre plus or minus each half size times its axis.
struct Box
{
    float aExtents[3], aCentre[3], aAxes[9];
};

// Independent oracle: project the eight corners of both boxes on each of the 15 candidate axes.
bool OverlapByCorners( const Box &a, const Box &b, float &fMinGap )
{
    // Bit i of the corner number picks the sign along axis i, so corner 5 (binary 101) takes plus,
    // minus, plus.
    auto Corners = []( const Box &o, float aOut[8][3] ) {
        for (int n = 0; n < 8; ++n)
            for (int k = 0; k < 3; ++k)
            {
                aOut[n][k] = o.aCentre[k];
                for (int i = 0; i < 3; ++i)
                    aOut[n][k] += ((n >> i) & 1 ? 1.0f : -1.0f) * o.aExtents[i] * o.aAxes[3 * i + k];
            }
    };
    float ca[8][3], cb[8][3];
    Corners(a, ca);
    Corners(b, cb);
    std::vector<std::array<double, 3>> aAxes;
    for (int i = 0; i < 3; ++i) aAxes.push_back({ a.aAxes[3 * i], a.aAxes[3 * i + 1], a.aAxes[3 * i + 2] });
    for (int i = 0; i < 3; ++i) aAxes.push_back({ b.aAxes[3 * i], b.aAxes[3 * i + 1], b.aAxes[3 * i + 2] });
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const float *u = a.aAxes + 3 * i, *v = b.aAxes + 3 * j;
            std::array<double, 3> c = { double(u[1]) * v[2] - double(u[2]) * v[1], double(u[2]) * v[0] - double(u[0]) * v[2],
                                        double(u[0]) * v[1] - double(u[1]) * v[0] };
            double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            // Nearly parallel edges give a cross product close to zero whose direction is mostly
            // rounding noise, so it is left out rather than normalised.
            if (l > 1e-3) aAxes.push_back({ c[0] / l, c[1] / l, c[2] / l });
        }
    bool bOverlap = true;
    fMinGap = 1e30f;
    for (const std::array<double, 3> &d : aAxes)
    {
        double aMin = 1e30, aMax = -1e30, bMin = 1e30, bMax = -1e30;
        for (int n = 0; n < 8; ++n)
        {
            double pa = ca[n][0] * d[0] + ca[n][1] * d[1] + ca[n][2] * d[2];
            double pb = cb[n][0] * d[0] + cb[n][1] * d[1] + cb[n][2] * d[2];
            aMin = std::min(aMin, pa); aMax = std::max(aMax, pa);
            bMin = std::min(bMin, pb); bMax = std::max(bMax, pb);
        }
        // The gap is positive when the intervals are apart and negative when they overlap: [-1, 1]
        // against [2, 4] gives max(2 - 1, -1 - 4) = 1. One positive gap proves separation, while a
        // gap of exactly 0 counts as contact.
        double fGap = std::max(bMin - aMax, aMin - bMax);
        // The smallest magnitude over the axes tells the caller how near the verdict is to
        // flipping.
        fMinGap = std::min(fMinGap, float(std::fabs(fGap)));
        if (fGap > 0) bOverlap = false;
    }
    return bOverlap;
}

// Takes the generator state by reference, so the caller's sequence moves on by four draws.
// Normalising the quaternion is what makes the rows orthonormal, as the overlap test expects of
// box axes.
void RandomAxes( uint32_t &s, float aOut[9] )
{
    // The shift keeps 24 bits, which a float holds exactly, so the result is in 0 .. 1 and never
    // reaches 1.
    auto Next = [&s]() { s = s * 1664525u + 1013904223u; return float(s >> 8) / 16777216.0f; };
    // Unit quaternion to rows of a rotation matrix
    double q[4], n = 0;
    for (double &c : q) { c = Next() * 2.0 - 1.0; n += c * c; }
    n = std::sqrt(n);
    for (double &c : q) c /= n;
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double m[9] = { 1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y),
                          2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
                          2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y) };
    for (int i = 0; i < 9; ++i) aOut[i] = float(m[i]);
}

} // namespace

TEST(Math, OBBTouchingBoxesIntersect)
{
    Box a = { { 1, 1, 1 }, { 0, 0, 0 }, { 1, 0, 0, 0, 1, 0, 0, 0, 1 } };
    Box b = a;
    // Half sizes 1 and 1 with centres 2 apart share a face. Axis-aligned boxes with whole numbers
    // keep rounding out of this borderline case.
    b.aCentre[0] = 2.0f;
    EXPECT_TRUE(Math::TestOBBIntersection(a.aExtents, a.aCentre, a.aAxes, b.aExtents, b.aCentre, b.aAxes));
    b.aCentre[0] = 2.001f;
    EXPECT_FALSE(Math::TestOBBIntersection(a.aExtents, a.aCentre, a.aAxes, b.aExtents, b.aCentre, b.aAxes));
}

TEST(Math, OBBAgreesWithCornerProjection)
{
    uint32_t s = 12345;
    auto Next = [&s]() { s = s * 1664525u + 1013904223u; return float(s >> 8) / 16777216.0f; };
    int iChecked = 0, iOverlaps = 0;
    for (int n = 0; n < 3000; ++n)
    {
        Box a, b;
        for (int k = 0; k < 3; ++k)
        {
            a.aExtents[k] = 0.2f + Next();
            b.aExtents[k] = 0.2f + Next();
            a.aCentre[k] = Next() * 4.0f - 2.0f;
            b.aCentre[k] = Next() * 4.0f - 2.0f;
        }
        RandomAxes(s, a.aAxes);
        RandomAxes(s, b.aAxes);
        float fGap;
        bool bExpected = OverlapByCorners(a, b, fGap);
        if (fGap < 1e-3f) continue;                         // too close to call in floats
        ++iChecked;
        iOverlaps += bExpected;
        ASSERT_EQ(Math::TestOBBIntersection(a.aExtents, a.aCentre, a.aAxes, b.aExtents, b.aCentre, b.aAxes), bExpected) << n;
    }
    // These bounds keep the loop meaningful: most cases must survive the margin filter, and both
    // answers must occur more than 300 times. Otherwise a routine that returned a constant could
    // pass.
    EXPECT_GT(iChecked, 2500);
    EXPECT_GT(iOverlaps, 300);
    EXPECT_LT(iOverlaps, iChecked - 300);
}
