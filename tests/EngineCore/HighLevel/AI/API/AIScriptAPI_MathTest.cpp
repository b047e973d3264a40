// Package "math" through the Lua harness: each case runs in a fresh world. Numbers print as the
// "%.9g" form of the float pushed.
#include "EngineCore/LowLevel/Core/Math.h"
#include "support/ScriptHarness.h"

#include <cstdio>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Pasted in front of a case's source by literal concatenation; the blank at the end keeps it apart
// from the next word.
#define M "local m = math "
// s(x, y, z): one text of the three results
#define S "local function s ( a, b, c ) return tostring(a) .. ' ' .. tostring(b) .. ' ' .. tostring(c) end "

// A row pairs a Lua chunk with the text of its results in order. A result that is a string prints
// in quotes, so the ray cases join three values with s and expect "0 0 0" or "nil nil nil" in
// quotes. NaN is tested as x ~= x, which is true for NaN alone. In the trunc case 1.9 decimals
// count as 1, so 2.75 gives 2.7, and -1 decimals leave 1.5 unchanged. In the mod case a divisor of
// 1e-7 gives 0, while 1e-6 still divides and leaves a tiny remainder. In the random case equal
// bounds, or bounds that become equal as floats (5 and 5.0000001), use no draw.
const ScriptCase aCases[] = {
    // Scalars
    { "ClampTestsTheLowerBoundFirst", "", 0,
      M "return m.clamp(5, 10, 0), m.clamp(15, 10, 0), m.clamp(5, 0, 10), m.clamp(-1, 0, 10), m.clamp(11, 0, 10), "
        "m.clamp(0/0, 0, 10), m.clamp(10, 0, 10), m.clamp()",
      "10, 0, 5, 0, 10, 0, 10, 0", "" },
    { "InterpolateClampsItsFactorVectorInterpolateExtrapolates", "", 0,
      M "local x, y, z = m.vectorInterpolate(0, 0, 0, 10, 0, 0, 2) local a = m.vectorInterpolate(0, 0, 0, 10, 0, 0, -1) "
        "return m.interpolate(0, 10, 2), m.interpolate(0, 10, -1), m.interpolate(0, 10, 0.25), m.interpolate(0, 10, 0/0), "
        "m.interpolate(2, 4), x, y, z, a",
      "10, 0, 2.5, 0, 2, 20, 0, 0, -10", "" },
    { "TrigonometryInDegrees", "", 0,
      M "return m.sin(90), m.cos(0), m.atan2(1, 0), m.atan2(0, -1), m.atan2(-1, 0), m.atan(1), m.acos(1), m.asin(1), "
        "m.asin(2) ~= m.asin(2), m.acos(-2) ~= m.acos(-2), m.sin(), m.cos('0x10'), m.tan(0)",
      "1, 1, 90, 180, -90, 45, 0, 90, true, true, 0, 1, 0", "" },
    { "MinAndMaxGiveTheSecondOnTiesAndNaN", "", 0,
      M "local nan, z = 0/0, -1/(1/0) return m.min(1, 2), m.min(2, 1), m.max(1, 2), m.max(2, 1), m.min(nan, 1), m.max(nan, 1), "
        "m.min(1, nan) ~= m.min(1, nan), m.min(0, z), m.max(z, 0), m.min(), m.max({ }, 3)",
      "1, 1, 2, 2, 1, 1, true, -0, 0, 0, 3", "" },
    { "RootsPowersAndRounding", "", 0,
      M "return m.sqrt(16), m.sqrt(), m.sqrt(-1) ~= m.sqrt(-1), m.pow(2, 10), m.pow(2, -1), m.floor(-1.5), m.ceil(-1.5), "
        "m.abs(-3), m.abs(-0), m.floor(2.5), m.ceil(2.0000003)",
      "4, 0, true, 1024, 0.5, -2, -1, 3, 0, 2, 3", "" },
    { "NumbersReadAsWholeDecimalTextsOnly", "", 0,
      M "return m.abs(' 16 '), m.abs('-2.5e1'), m.abs('0x10'), m.abs('inf'), m.abs('nan'), m.abs('12ab'), m.abs(''), "
        "m.abs({ }), m.abs(true), m.abs(print), m.abs(2^32), m.abs(-1)",
      "16, 25, 0, 0, 0, 0, 0, 0, 0, 0, 4.2949673e+09, 1", "" },
    { "TruncCutsTowardZeroAfterUnsignedDecimals", "", 0,
      M "return m.trunc(3.14159, 2), m.trunc(-3.14159, 2), m.trunc(-1.7, 0), m.trunc(1.7), m.trunc(2.75, 1.9), "
        "m.trunc(1.5, -1), m.trunc(0, -1), m.trunc(1e30, 20), m.trunc(2.5, 0/0), m.trunc(2.5, 2^32)",
      "3.1400001, -3.1400001, -1, 1, 2.70000005, 1.5, 0, 1.00000002e+30, 2, 2", "" },
    { "RoundToNearestIntegerSendsHalvesDown", "", 0,
      M "return m.roundToNearestInteger(2.5), m.roundToNearestInteger(2.51), m.roundToNearestInteger(-2.5), "
        "m.roundToNearestInteger(-2.51), m.roundToNearestInteger(0.5), m.roundToNearestInteger()",
      "2, 3, -3, -3, 0, 0", "" },
    { "RoundToNearestPowerOfTwoTiesDownAndIsBounded", "", 0,
      M "local r = m.roundToNearestPowerOfTwo "
        "return r(6), r(7), r(1), r(0.5), r(1024), r(3), r(5), r(0), r(2^31), r(2^31 + 1), r(3e9), r(-1), r(-5), r(0/0), r(2^32), r(1e30)",
      "4, 8, 1, 2, 1024, 2, 4, 2, 2.14748365e+09, 2.14748365e+09, 2.14748365e+09, 2.14748365e+09, 2.14748365e+09, 2, 2, 2", "" },
    { "ModIsZeroForATinyDivisor", "", 0,
      M "return m.mod(7, 0), m.mod(-7, 3), m.mod(7, -3), m.mod(7.5, 2), m.mod(7, 1e-7), m.mod(7, -1e-7), m.mod(7, 1e-6), m.mod()",
      "0, -1, 1, 1.5, 0, 0, 1.7673301e-08, 0", "" },
    { "LogarithmsReadNegativesAsZero", "", 0,
      M "return m.log(-1), m.log(0), m.log(), m.log(1), m.log10(1000), m.log10(-5), m.log10(0.01), m.log(0/0) ~= m.log(0/0)",
      "-inf, -inf, -inf, 0, 3, -inf, -2, true", "" },
    { "CurvesClampTheirFactor", "", 0,
      M "return m.evaluateBezier(0, 1, 2, 3, 0.5), m.evaluateBezier(0, 5, 5, 3, 0), m.evaluateBezier(0, 5, 5, 3, 1), "
        "m.evaluateCatmullRom(0, 1, 2, 3, 0), m.evaluateCatmullRom(0, 1, 2, 3, 1), m.evaluateCatmullRom(0, 1, 2, 3, 0/0), "
        "m.evaluateBSpline(0, 1, 2, 3, 0), m.evaluateBSpline(0, 1, 2, 3, 2), m.evaluateBSpline()",
      "1.5, 0, 3, 1, 2, 1, 1, 2, 0", "" },
    { "Constants", "", 0,
      M "return m.kPi, m.kEpsilon, m.kInfinity, m.kInfinity == 3.4028234663852886e38, m.vectorScale(m.kInfinity, 0, 0, 2)",
      "3.14159274, 9.99999997e-07, 3.40282347e+38, true, inf, 0, 0", "" },

    // Random values
    { "RandomOfAnEmptyRangeDoesNotDraw", "", 0,
      M "m.resetRandomSeed(1) local a = m.random(0, 1) local c = m.random(5, 5) local d = m.random(5, 5.0000001) local b = m.random(0, 1) "
        "m.resetRandomSeed(1) return a == m.random(0, 1), b == m.random(0, 1), c, d, m.random(), m.random(2, 4) >= 2",
      "true, true, 5, 5, 0, true", "" },
    { "GaussianDrawsStayWithinTheRadius", "", 0,
      M "local out, lo, hi = 0, 0, 0 for i = 1, 100000 do local g = m.gaussianRandom(10, 2) "
        "if g < 8 or g > 12 then out = out + 1 end if g < 9 then lo = lo + 1 elseif g > 11 then hi = hi + 1 end end "
        "return out, lo > 0, hi > 0, m.gaussianRandom(3, 0), m.gaussianRandom()",
      "0, true, true, 3, 0", "" },

    // Rays against a plane (A, B, C, D)
    { "RayPlane", "", 0,
      M "local f = m.computeRayPlaneIntersection " S ""
        "return s(f(0, 1, 0, 0, -1, 0, 0.5, 0, 1, 0, 0)), s(f(0, 1, 0, 0, -1, 0, 2, 0, 1, 0, 0)), s(f(0, 1, 0, 0, -2, 0, 0.5, 0, 1, 0, 0)), "
        "s(f(0, 1, 0, 1, 0, 0, 5, 0, 1, 0, 0)), s(f(0, 1, 0, 0, 1, 0, 5, 0, 1, 0, 0)), s(f(0, -1, 0, 0, 1, 0, 2, 0, 1, 0, 0)), "
        "s(f(0, 3, 0, 0, -1, 0, 5, 0, 2, 0, -2)), s(f(0, 1, 0, 0, -1, 0, 5, 0, 0, 0, 1)), s(f(0, 1, 0, 0, 0, 0, 5, 0, 1, 0, 0)), "
        "s(f(0, 1, 0, 0, -1, 0, 1, 0, 1, 0, 0))",
      "\"nil nil nil\", \"0 0 0\", \"0 0 0\", \"nil nil nil\", \"nil nil nil\", \"0 0 0\", \"0 1 0\", \"nil nil nil\", \"nil nil nil\", \"0 0 0\"", "" },
    { "RaySphere", "", 0,
      M "local f = m.computeRaySphereIntersection " S ""
        "return s(f(0, 0, -5, 0, 0, 1, 10, 0, 0, 0, 1)), s(f(0, 0, 0.5, 0, 0, 1, 10, 0, 0, 0, 1)), s(f(1, 0, -5, 0, 0, 1, 10, 0, 0, 0, 1)), "
        "s(f(0, 0, -5, 0, 0, 1, 3, 0, 0, 0, 1)), s(f(0, 0, -5, 0, 0, -1, 10, 0, 0, 0, 1)), s(f(0, 0, -5, 0, 0, 2, 2.5, 0, 0, 0, 1)), "
        "s(f(0, 0, -5, 0, 0, 1, 10, 0, 0, 0, 0)), s(f(0, 0, 0.5, 0, 0, 0, 0, 0, 0, 0, 1)), s(f(0, 0, -5, 0, 0, 1, 4, 0, 0, 0, 1))",
      "\"0 0 -1\", \"0 0 0.5\", \"nil nil nil\", \"nil nil nil\", \"nil nil nil\", \"0 0 -1\", \"nil nil nil\", \"0 0 0.5\", \"0 0 -1\"", "" },
    { "RayBox", "", 0,
      M "local f = m.computeRayAABoxIntersection " S ""
        "return s(f(-5, 0, 0, 1, 0, 0, 10, -1, -1, -1, 1, 1, 1)), s(f(-5, 0, 0, 1, 0, 0, 10, 1, 1, 1, -1, -1, -1)), "
        "s(f(0, 0.5, 0, 1, 0, 0, 1, -1, -1, -1, 1, 1, 1)), s(f(0, 0.5, 0, 1, 0, 0, 0, -1, -1, -1, 1, 1, 1)), "
        "s(f(-5, 0, 0, 1, 0, 0, 3, -1, -1, -1, 1, 1, 1)), s(f(-5, 2, 0, 1, 0, 0, 10, -1, -1, -1, 1, 1, 1)), "
        "s(f(-5, 0, 0, -1, 0, 0, 10, -1, -1, -1, 1, 1, 1)), s(f(-5, 0, 0, 2, 0, 0, 2.5, -1, -1, -1, 1, 1, 1)), "
        "s(f(0, 5, 0, 0, -1, 0, 10, -1, 0, -1, 1, 0, 1)), s(f(-5, 0, 0, 1, 0, 0, 4, -1, -1, -1, 1, 1, 1))",
      "\"-1 0 0\", \"-1 0 0\", \"0 0.5 0\", \"nil nil nil\", \"nil nil nil\", \"nil nil nil\", \"nil nil nil\", \"-1 0 0\", \"0 0 0\", \"-1 0 0\"", "" },
    { "RayMissesPushThreeNils", "", 0,
      M "return m.computeRaySphereIntersection()",
      "nil, nil, nil", "" },

    // Vectors
    { "VectorArithmetic", "", 0,
      M "local r = { } local function put ( ... ) for i = 1, select('#', ...) do r[#r + 1] = select(i, ...) end end "
        "put(m.vectorAdd(1, 2, 3, 4, 5, 6)) put(m.vectorSubtract(1, 2, 3, 4, 5, 6)) put(m.vectorDotProduct(1, 2, 3, 4, 5, 6)) "
        "put(m.vectorCrossProduct(1, 0, 0, 0, 1, 0)) put(m.vectorCrossProduct(0, 1, 0, 1, 0, 0)) put(m.vectorLength(3, 4, 0)) "
        "put(m.vectorScale(1, 2, 3, 2)) put(m.vectorReflect(1, -1, 0, 0, 1, 0)) put(m.vectorReflect(1, -1, 0, 0, 2, 0)) "
        "return unpack(r)",
      "5, 7, 9, -3, -3, -3, 32, 0, 0, 1, 0, 0, -1, 5, 2, 4, 6, 1, 1, 0, 1, 7, 0", "" },
    { "NormalizeAndSetLengthOfShortVectorsGiveZero", "", 0,
      M "local r = { } local function put ( ... ) for i = 1, select('#', ...) do r[#r + 1] = select(i, ...) end end "
        "put(m.vectorNormalize(3, 0, 4)) put(m.vectorNormalize(0, 0, 0)) put(m.vectorNormalize(1e-6, 0, 0)) "
        "put(m.vectorSetLength(3, 0, 4, 10)) put(m.vectorSetLength(0, 0, 0, 5)) put(m.vectorNormalize()) "
        "return unpack(r)",
      "0.600000024, 0, 0.800000012, 0, 0, 0, 0, 0, 0, 6, 0, 8, 0, 0, 0, 0, 0, 0", "" },
};

// Hands over the whole table, so a new case needs just a new row in aCases.
VELMO_SCRIPT_CASES(ScriptCaseTest, Math, aCases)

// The uniform sequence after a seed, worked out with 64-bit products: the first three draws of
// random(0, 1) after resetRandomSeed(seed). The seed is the number's unsigned 32-bit reading reduced
// modulo 2^31 - 1, 0 becoming 1. Script numbers are floats: 2147483647 and 2147483646 arrive as 2^31,
// which gives 1; -1 reads 2^32 - 1 and -2 reads 2^32 - 2 (twice 2^31 - 1), which give 1 as well.
std::string ParkMillerDraws( int64_t iState )
{
    // Collects the three draws in the form in which the harness prints three results, so the
    // caller can compare the texts directly.
    std::string s;
    for (int i = 0; i < 3; ++i)
    {
        // The product reaches about 3.6e13, too large for 32 bits but well within 64. The modulus
        // is prime, so a state from 1 to 2^31 - 2 never becomes 0. From state 7 the first step
        // gives 117649.
        iState = (iState * 16807) % 2147483647;
        char a[32];
        // The quotient is narrowed to float before printing because the package pushes floats;
        // nine digits of the unrounded double would often differ. State 1 steps to 16807 and
        // prints as 7.82636926e-06.
        std::snprintf(a, sizeof a, "%.9g", double(float(double(iState) / 2147483648.0)));
        // The separator is the one the harness puts between results, and none comes before the
        // first.
        s += (i ? ", " : "") + std::string(a);
    }
    return s;
}

// Follows each seed through the whole reading. -5 reads as 4294967291, and taking away 2^31 - 1
// leaves 2147483644. 123456789 is not a float and arrives as 123456792. 2.9 loses its fraction and
// gives 2, while -2.9 becomes -2, reads as twice the modulus, reduces to 0 and so gives 1. 2^32
// gives 1 and not 2, which shows that it is read as 0 before the reduction. The text '7' counts as
// the number 7, and a table counts as 0.
TEST(MathPackage, ResetRandomSeedMapsEverySeedToAValidState)
{
    // One world can serve all the seeds because every chunk in the loop sets the seed before it
    // draws.
    VelmoTest::ScriptWorld w;
    const struct { const char *pSeed; int64_t iState; } aSeeds[] = {
        { "0", 1 }, { "1", 1 }, { "-1", 1 }, { "2147483647", 1 }, { "2147483646", 1 }, { "2147483520", 2147483520 },
        { "2^32", 1 }, { "0/0", 1 }, { "1e30", 1 }, { "2^31", 1 }, { "'7'", 7 }, { "2.9", 2 },
        { "-2.9", 1 }, { "-5", 2147483644 }, { "{ }", 1 }, { "123456789", 123456792 },
    };
    for (const auto &c : aSeeds)
    {
        // The seed is pasted in as Lua source, so the table can hold expressions such as 2^32, 0/0
        // or { } as well as plain numbers. Seeding and drawing share one chunk, so nothing else
        // can draw in between.
        const std::string sCode = std::string("math.resetRandomSeed(") + c.pSeed + ") "
                                  "return math.random(0, 1), math.random(0, 1), math.random(0, 1)";
        // Three draws are compared, not one, so that a wrong state or a wrong step shows even
        // where the first values print alike. The message gives the seed as written in the script.
        EXPECT_EQ(w.Call(sCode), ParkMillerDraws(c.iState)) << c.pSeed;
    }
    // The reset returns nothing, not even nil, which would print as a word.
    EXPECT_EQ(w.Call("return math.resetRandomSeed(5)"), "");
    // The count refers to the call just before, so keep the two lines together. It makes the check
    // independent of how an empty result list is printed.
    EXPECT_EQ(w.GetResultCount(), 0u);
}

// Checks a bound, not exact values: a draw adds up three signed terms and divides by three, so
// with centre 0 and radius 1 it has to stay within -1 and 1 even when the terms all have the same
// sign and are near their limit.
TEST(MathPackage, GaussianTotalsStayInRangeAtTheGeneratorsExtremes)
{
    // The world is shared by all seeds; the generator's state is not kept in it but in Math.
    VelmoTest::ScriptWorld w;
    // Seeds whose successive states give large pairwise sums of one sign
    for (int iSeed : { 1, -1, 0x7FFFFFFF, int(0x80000000u), 0x40000000, 123456789 })
    {
        // Sets the process-wide seed directly from C++, before the script runs, so that the first
        // draw of the loop starts from exactly this state. The 1000 draws then carry the sequence
        // on by three steps each.
        Math::SetGaussianRandomSeed(iSeed);
        // The condition is written as not (in range), not as below or above, so that a NaN, for
        // which both comparisons are false, counts as bad too. The script returns the number of
        // bad draws, and a single one fails the seed.
        EXPECT_EQ(w.Call("local bad = 0 for i = 1, 1000 do local g = math.gaussianRandom(0, 1) "
                         "if not (g >= -1 and g <= 1) then bad = bad + 1 end end return bad"), "0") << iSeed;
    }
}

} // namespace
