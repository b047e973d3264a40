// Package "math" through its native callbacks: the same values as the Lua functions (bit for bit,
// over a table of inputs), the defined edge cases, and the two process-wide seeds.
#include "EngineCore/LowLevel/Core/Math.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using Arg = NativeCallHarness::Arg;

namespace {

// Results are compared as printed text, where the sign of a NaN can show, so this constant has to
// carry the same sign as the 0/0 that LuaNumber writes for it.
constexpr float kNaN = -std::numeric_limits<float>::quiet_NaN();       // the sign 0/0 gives in Lua
constexpr float kInf = std::numeric_limits<float>::infinity();

// A float as Lua source that reads back as the same float
std::string LuaNumber( float f )
{
    // Without this case snprintf would write a word such as nan, which Lua would read as the name
    // of a global variable, not as a number.
    if (std::isnan(f)) return "(0/0)";
    // The test f == 0 holds for both zeros, so signbit picks out the negative one. Dividing -1 by
    // infinity gives -0 at run time, while +0 goes on to snprintf and becomes "(0)".
    if (f == 0 && std::signbit(f)) return "(-1/(1/0))";         // a -0 literal shares the constant 0
    // Infinity has no Lua literal either; a division by zero with the right sign yields it.
    if (std::isinf(f)) return f > 0 ? "(1/0)" : "(-1/0)";
    char a[32];
    // Nine significant digits are enough to bring any float back unchanged: 0.3f becomes
    // "(0.300000012)". The longest texts, such as "(-1.23456789e-38)", take 17 characters and fit
    // the buffer.
    std::snprintf(a, sizeof a, "(%.9g)", double(f));
    return a;
}

// Runs one math function in two ways, Native through the callback and Lua through a script, both
// giving the results as one text, so that a comparison is a plain string equality. A new fixture
// object is built for each test, but the random seeds live in Math and outlast it, so a test that
// draws must seed first.
class AIScriptAPI_MathNativeTest : public ::testing::Test
{
protected:
    NativeCallHarness w;

    // Wraps the floats as number arguments and passes them to Call. Several results come back
    // joined by a comma and a blank, as in "20, 0, 0", and no results give an empty text.
    std::string Native( const char *pFunction, const std::vector<float> &aArgs )
    {
        std::vector<Arg> a;
        for (float f : aArgs) a.push_back(Arg::Number(f));
        return Call(pFunction, a);
    }

    // Takes ready-made arguments, so a test can also pass texts, booleans or too few values, which
    // Native can't express.
    std::string Call( const char *pFunction, const std::vector<Arg> &a )
    {
        const std::string sName = std::string("math.") + pFunction;
        NativeCallHarness::Outcome o;
        // The length of an initializer list is fixed at compile time, so each argument count in
        // use needs its own case. A new table row with 8, 9, 10 or 12 arguments needs a new case
        // here first.
        switch (a.size())   // the harness takes an initializer list
        {
            case 0:  o = w.CallNative(sName.c_str(), { }); break;
            case 1:  o = w.CallNative(sName.c_str(), { a[0] }); break;
            case 2:  o = w.CallNative(sName.c_str(), { a[0], a[1] }); break;
            case 3:  o = w.CallNative(sName.c_str(), { a[0], a[1], a[2] }); break;
            case 4:  o = w.CallNative(sName.c_str(), { a[0], a[1], a[2], a[3] }); break;
            case 5:  o = w.CallNative(sName.c_str(), { a[0], a[1], a[2], a[3], a[4] }); break;
            case 6:  o = w.CallNative(sName.c_str(), { a[0], a[1], a[2], a[3], a[4], a[5] }); break;
            case 7:  o = w.CallNative(sName.c_str(), { a[0], a[1], a[2], a[3], a[4], a[5], a[6] }); break;
            // Ray against plane or sphere: origin (3), direction (3) and length (1), then four
            // numbers for the plane or for centre and radius.
            case 11: o = w.CallNative(sName.c_str(), { a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10] }); break;
            // Ray against box: the same seven numbers for the ray, then two corners of three.
            case 13: o = w.CallNative(sName.c_str(), { a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12] }); break;
            // Returns at once because no call was made and o holds no outcome; the recorded
            // failure still marks the test as failed.
            default: ADD_FAILURE() << "argument count " << a.size(); return "";
        }
        // Checked on each call made through here, edge cases included, so the tests need no canary
        // check of their own. The message names the callback concerned.
        EXPECT_TRUE(o.bCanaryKept) << sName;
        return o.sResults;
    }

    // Builds a chunk such as "return math.clamp((5), (0), (10))" and runs it in the same world
    // that Native uses.
    std::string Lua( const char *pFunction, const std::vector<float> &aArgs )
    {
        std::string s = std::string("return math.") + pFunction + "(";
        for (size_t i = 0; i < aArgs.size(); ++i) s += (i ? ", " : "") + LuaNumber(aArgs[i]);
        return w.Call(s + ")");
    }
};

// A row has no expected value: the script binding's answer is the expectation. A mistake made
// alike in both bindings passes here, which is why EdgeCase pins fixed results as well.
struct ParityCase
{
    const char         *pFunction;
    // The values are floats before any call is made: 2.9999999f is already 3, and 2.0000002f is
    // the next float above 2.
    std::vector<float>  aArgs;
};

// Inputs at the edges of each function's definition
const ParityCase aParity[] = {
    { "clamp", { 5, 0, 10 } }, { "clamp", { 5, 10, 0 } }, { "clamp", { 20, 10, 0 } }, { "clamp", { kNaN, 0, 10 } }, { "clamp", { 10, 0, 10 } },
    { "interpolate", { 0, 10, 2 } }, { "interpolate", { 0, 10, -1 } }, { "interpolate", { 1, 10, 0.3f } }, { "interpolate", { 0, 10, kNaN } },
    { "sin", { 90 } }, { "sin", { 33.3f } }, { "cos", { 60 } }, { "cos", { -1e6f } }, { "tan", { 89.999f } }, { "tan", { 45 } },
    { "asin", { 2 } }, { "asin", { 0.5f } }, { "acos", { -1 } }, { "acos", { 1.5f } }, { "atan", { 1 } }, { "atan", { kInf } },
    { "atan2", { 1, 0 } }, { "atan2", { 0, -1 } }, { "atan2", { -1, -1 } }, { "atan2", { 0, 0 } },
    { "min", { 1, 1 } }, { "min", { 0.0f, -0.0f } }, { "min", { kNaN, 1 } }, { "min", { 1, kNaN } }, { "min", { 2, 1 } },
    { "max", { -0.0f, 0.0f } }, { "max", { 0.0f, -0.0f } }, { "max", { kNaN, 1 } }, { "max", { 1, 2 } },
    { "sqrt", { 16 } }, { "sqrt", { 2 } }, { "sqrt", { -1 } }, { "pow", { 2, 10 } }, { "pow", { 2, -0.5f } }, { "pow", { -8, 1.0f / 3 } },
    { "floor", { -1.5f } }, { "floor", { 2.9999999f } }, { "ceil", { -1.5f } }, { "ceil", { 2.0000002f } },
    { "trunc", { -1.99f, 1 } }, { "trunc", { 1.99f, 0 } }, { "trunc", { 3.14159f, 2 } }, { "trunc", { 1.5f, -1 } }, { "trunc", { 1e30f, 20 } }, { "trunc", { 2.5f, kNaN } },
    { "roundToNearestInteger", { 2.5f } }, { "roundToNearestInteger", { 2.51f } }, { "roundToNearestInteger", { -2.5f } }, { "roundToNearestInteger", { -2.51f } },
    { "roundToNearestPowerOfTwo", { 0 } }, { "roundToNearestPowerOfTwo", { 1 } }, { "roundToNearestPowerOfTwo", { 6 } }, { "roundToNearestPowerOfTwo", { 7 } },
    { "roundToNearestPowerOfTwo", { 1000 } }, { "roundToNearestPowerOfTwo", { -1 } }, { "roundToNearestPowerOfTwo", { 3e9f } }, { "roundToNearestPowerOfTwo", { 4294967296.0f } },
    { "abs", { -0.0f } }, { "abs", { -3 } }, { "mod", { -7, 3 } }, { "mod", { 7, 5e-7f } }, { "mod", { 7, -1e-6f } }, { "mod", { 7.5f, 2 } },
    { "log", { -1 } }, { "log", { 0 } }, { "log", { 10 } }, { "log10", { -5 } }, { "log10", { 1000 } },
    { "evaluateBSpline", { 0, 1, 2, 3, 0.5f } }, { "evaluateBSpline", { 1, -2, 7, 4, 1.5f } }, { "evaluateBezier", { 0, 1, 2, 3, 0.25f } },
    { "evaluateBezier", { 5, -1, 2, 8, -1 } }, { "evaluateCatmullRom", { 0, 1, 2, 3, 0 } }, { "evaluateCatmullRom", { 0, 1, 4, 9, 0.7f } },
    { "computeRayPlaneIntersection", { 0, 10, 0, 0, -1, 0, 20, 0, 1, 0, 0 } },
    { "computeRayPlaneIntersection", { 0, 10, 0, 0, -1, 0, 5, 0, 1, 0, 0 } },
    { "computeRayPlaneIntersection", { 0, 10, 0, 1, 0, 0, 50, 0, 1, 0, 0 } },          // parallel
    { "computeRayPlaneIntersection", { 0, -10, 0, 0, 2, 0, 20, 0, 1, 0, -1 } },        // from below, a longer direction
    { "computeRaySphereIntersection", { 0, 0, 0, 1, 0, 0, 100, 10, 0, 0, 2 } },
    { "computeRaySphereIntersection", { 10, 0.5f, 0, 1, 0, 0, 100, 10, 0, 0, 2 } },    // start inside
    { "computeRaySphereIntersection", { 0, 0, 0, -1, 0, 0, 100, 10, 0, 0, 2 } },       // centre behind
    { "computeRaySphereIntersection", { 0, 0, 0, 1, 0, 0, 7, 10, 0, 0, 2 } },          // too short
    { "computeRayAABoxIntersection", { -5, 0.5f, 0.5f, 1, 0, 0, 10, 0, 0, 0, 1, 1, 1 } },
    { "computeRayAABoxIntersection", { 0.5f, 0.5f, 0.5f, 0, 0, 1, 10, 0, 0, 0, 1, 1, 1 } },  // start inside
    { "computeRayAABoxIntersection", { -5, 3, 0.5f, 1, 0, 0, 10, 0, 0, 0, 1, 1, 1 } },       // miss
    { "vectorAdd", { 1, 2, 3, 0.5f, -2, 1e30f } }, { "vectorSubtract", { 1, 2, 3, 0.5f, -2, kInf } },
    { "vectorDotProduct", { 1, 2, 3, 4, -5, 6 } }, { "vectorCrossProduct", { 1, 0, 0, 0, 1, 0 } }, { "vectorCrossProduct", { 1, 2, 3, 4, 5, 6 } },
    { "vectorNormalize", { 0, 0, 0 } }, { "vectorNormalize", { 3, 4, 0 } }, { "vectorNormalize", { 1e-6f, 0, 0 } },
    { "vectorLength", { 3, 4, 12 } }, { "vectorScale", { 1, -2, 3, 0.5f } }, { "vectorInterpolate", { 0, 0, 0, 10, 0, 0, 2 } },
    { "vectorReflect", { 1, -1, 0, 0, 1, 0 } }, { "vectorReflect", { 1, -1, 0, 0, 2, 0 } }, { "vectorSetLength", { 3, 4, 0, 10 } }, { "vectorSetLength", { 0, 0, 0, 10 } },
};

TEST_F(AIScriptAPI_MathNativeTest, EveryCallbackGivesItsLuaTwinsValues)
{
    // Several rows share a function name, so the row's index goes into the failure message to tell
    // them apart.
    uint32_t iDone = 0;
    for (const ParityCase &c : aParity)
    {
        const std::string sNative = Native(c.pFunction, c.aArgs);
        EXPECT_EQ(sNative, Lua(c.pFunction, c.aArgs)) << c.pFunction << " case " << iDone;
        // Tells a missing callback apart from one that gives a wrong value.
        EXPECT_NE(sNative, "<no callback>");
        ++iDone;
    }
    // All 41 callbacks covered by the table (random ones below)
    std::vector<std::string> aNames;
    // The names are compared as std::string, by content, so the five clamp rows add a single name.
    for (const ParityCase &c : aParity)
        if (std::find(aNames.begin(), aNames.end(), c.pFunction) == aNames.end()) aNames.push_back(c.pFunction);
    // The table holds 38 different names. Left out are random, gaussianRandom and resetRandomSeed,
    // which work on shared seeds: two draws in a row differ, so a native call and a script call
    // could not be compared this way. A new callback needs a row above and a new total here.
    EXPECT_EQ(aNames.size(), 41u - 3u);
}

// The expected text must match exactly, so inexact floats appear with nine digits, as in
// "-1.89999998" for -1.9. NaN results have no row here, as their text may carry a sign; a later
// test checks them with isnan.
struct EdgeCase
{
    const char         *pFunction;
    std::vector<float>  aArgs;
    const char         *pExpected;
};

TEST_F(AIScriptAPI_MathNativeTest, DefinedEdgesAndDecidedBounds)
{
    // The clamp rows fix the order of the tests when the bounds are swapped. With bounds 10 and 0,
    // the value 5 is below the lower bound and gives 10, 10 equals it and gives 10 too, and 20
    // passes it but exceeds the upper bound and gives 0. For powers of two a tie goes down (6 lies
    // midway between 4 and 8 and gives 4), and -5 is read as an unsigned 4294967291, which gives
    // 2^31.
    const EdgeCase aCases[] = {
        { "clamp", { 5, 0, 10 }, "5" }, { "clamp", { -1, 0, 10 }, "0" }, { "clamp", { 10, 0, 10 }, "10" },
        { "clamp", { 5, 10, 0 }, "10" }, { "clamp", { 10, 10, 0 }, "10" }, { "clamp", { 20, 10, 0 }, "0" },
        { "interpolate", { 0, 10, 2 }, "10" }, { "vectorInterpolate", { 0, 0, 0, 10, 0, 0, 2 }, "20, 0, 0" },
        { "sin", { 90 }, "1" }, { "atan2", { 1, 0 }, "90" },
        { "min", { -0.0f, 0.0f }, "0" }, { "max", { 0.0f, -0.0f }, "-0" },              // the second value on a tie
        { "mod", { 7, 0.0000005f }, "0" }, { "mod", { -7, 3 }, "-1" },
        { "roundToNearestInteger", { 2.5f }, "2" }, { "roundToNearestInteger", { 2.51f }, "3" }, { "roundToNearestInteger", { -2.5f }, "-3" },
        { "roundToNearestPowerOfTwo", { 0 }, "2" }, { "roundToNearestPowerOfTwo", { 1 }, "1" }, { "roundToNearestPowerOfTwo", { 3 }, "2" },
        { "roundToNearestPowerOfTwo", { 6 }, "4" }, { "roundToNearestPowerOfTwo", { 7 }, "8" }, { "roundToNearestPowerOfTwo", { 1000 }, "1024" },
        { "roundToNearestPowerOfTwo", { -5 }, "2.14748365e+09" }, { "roundToNearestPowerOfTwo", { 3e9f }, "2.14748365e+09" },
        { "trunc", { -1.99f, 1 }, "-1.89999998" }, { "trunc", { 1.99f, 0 }, "1" }, { "trunc", { 1.5f, -1 }, "1.5" },
        { "log", { -1 }, "-inf" }, { "log10", { 0 }, "-inf" },
        { "computeRayPlaneIntersection", { 0, 10, 0, 0, -1, 0, 20, 0, 1, 0, 0 }, "0, 0, 0" },
        { "computeRayPlaneIntersection", { 0, 10, 0, 0, -1, 0, 5, 0, 1, 0, 0 }, "nil, nil, nil" },
        { "computeRaySphereIntersection", { 10, 0.5f, 0, 1, 0, 0, 100, 10, 0, 0, 2 }, "10, 0.5, 0" },
        { "computeRayAABoxIntersection", { 0.5f, 0.25f, 0.5f, 0, 0, 1, 10, 0, 0, 0, 1, 1, 1 }, "0.5, 0.25, 0.5" },
        { "vectorNormalize", { 0, 0, 0 }, "0, 0, 0" }, { "vectorReflect", { 1, -1, 0, 0, 1, 0 }, "1, 1, 0" },
        { "vectorSetLength", { 0, 0, 0, 10 }, "0, 0, 0" },
        { "evaluateBSpline", { 6, 6, 6, 6, 0.5f }, "6" },                           // the weights sum to 1
        { "evaluateCatmullRom", { 0, 1, 2, 3, 1 }, "2" },                           // ends at the third value
    };
    for (const EdgeCase &c : aCases) EXPECT_EQ(Native(c.pFunction, c.aArgs), c.pExpected) << c.pFunction;

    // Missing and non-numeric arguments read as 0; results never run past their count
    EXPECT_EQ(Call("sqrt", { }), "0");
    // A text counts as a number even with blanks around it.
    EXPECT_EQ(Call("abs", { Arg::Text(" 16 ") }), "16");
    // A boolean is not a number, so true reads as 0 and not as 1.
    EXPECT_EQ(Call("abs", { Arg::Boolean(true) }), "0");
    // The five missing arguments read as 0, and three results are still given.
    EXPECT_EQ(Call("vectorAdd", { Arg::Number(1) }), "1, 0, 0");
    EXPECT_EQ(Native("resetRandomSeed", { 1 }), "");
}

// Curves and vectors against their definitions, computed here in double precision
TEST_F(AIScriptAPI_MathNativeTest, CurvesAndVectorsMatchTheirDefinitions)
{
    // The four values are exact as floats, unevenly spaced and of mixed sign, so a swapped weight
    // changes the result.
    const double p0 = 1.5, p1 = -2, p2 = 7.25, p3 = 4;
    for (double t : { 0.0, 0.2, 0.5, 0.9, 1.0 })
    {
        // The cubic coefficient a is common to all three curves, and b serves the B-spline and the
        // Bezier curve. Here a = -25.25 and b = 38.25.
        const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 3 * p0 - 6 * p1 + 3 * p2;
        // The weights add up to 6 before the division: at t = 0 this gives (1.5 - 8 + 7.25) / 6 =
        // 0.125, so the curve does not pass through its control values.
        const double bs = (a * t * t * t + b * t * t + (-3 * p0 + 3 * p2) * t + (p0 + 4 * p1 + p2)) / 6;
        // Starts at p0 and ends at p3; at t = 0.5 it gives 2.65625.
        const double bz = p0 + a * t * t * t + b * t * t + (-3 * p0 + 3 * p1) * t;
        // Runs from p1 at t = 0 to p2 at t = 1; the outer values shape only the slope.
        const double cr = 0.5 * ((a * t + (2 * p0 - 5 * p1 + 4 * p2 - p3)) * t * t + (p2 - p0) * t + 2 * p1);
        const std::vector<float> v = { float(p0), float(p1), float(p2), float(p3), float(t) };
        // The result is read back from its text. The tolerance covers float arithmetic and values
        // such as 0.2 that a float can't hold exactly.
        EXPECT_NEAR(std::stod(Native("evaluateBSpline", v)), bs, 1e-5) << t;
        EXPECT_NEAR(std::stod(Native("evaluateBezier", v)), bz, 1e-5) << t;
        EXPECT_NEAR(std::stod(Native("evaluateCatmullRom", v)), cr, 1e-5) << t;
    }
    float x = 0, y = 0, z = 0;
    // An ASSERT, because a text with nil in it would leave x, y and z unset and make the
    // comparisons below meaningless.
    ASSERT_EQ(std::sscanf(Native("vectorCrossProduct", { 1, 2, 3, 4, 5, 6 }).c_str(), "%f, %f, %f", &x, &y, &z), 3);
    EXPECT_FLOAT_EQ(x, 2 * 6 - 3 * 5);
    EXPECT_FLOAT_EQ(y, 3 * 4 - 1 * 6);
    EXPECT_FLOAT_EQ(z, 1 * 5 - 2 * 4);
    ASSERT_EQ(std::sscanf(Native("vectorReflect", { 1, -1, 0, 0, 2, 0 }).c_str(), "%f, %f, %f", &x, &y, &z), 3);
    // The reflection is v - 2(v.n)n with n taken as given: v.n = -2, so y = -1 + 8 = 7. A callback
    // that normalised n first would give 1.
    EXPECT_FLOAT_EQ(y, -1 - 2 * (-2) * 2);                                          // n not normalised
    EXPECT_NEAR(std::stod(Native("vectorLength", { 3, 4, 12 })), 13, 1e-6);
    // NaN equals nothing, itself included, so isnan has to decide.
    EXPECT_TRUE(std::isnan(std::stod(Native("sqrt", { -1 }))));
    EXPECT_TRUE(std::isnan(std::stod(Native("asin", { 2 }))));
}

// The seeds are Math's process-wide ones, shared with the script binding
TEST_F(AIScriptAPI_MathNativeTest, RandomDrawsFollowTheSharedSeeds)
{
    // Park-Miller from seed 1, written out by hand
    const double aStates[] = { 16807, 282475249, 1622650073, 984943658, 1144108930 };
    // Has to come before the draws: the seed is process-wide and may hold whatever an earlier test
    // left.
    EXPECT_EQ(Native("resetRandomSeed", { 1 }), "");
    // A draw steps the state first and then divides it by 2^31, so the first value comes from
    // 16807 and not from the seed 1.
    for (double s : aStates) EXPECT_NEAR(std::stod(Native("random", { 0, 1 })), s / 2147483648.0, 1e-6);

    // 0 restarts as 1; equal bounds give the bound without a draw; Lua and native draw from one seed
    Native("resetRandomSeed", { 0 });
    // Zero can't be a state, since 0 times 16807 stays 0 and each later draw would repeat it.
    EXPECT_EQ(Math::GetRandomSeed(), 1);
    EXPECT_EQ(Native("random", { 5, 5 }), "5");
    // Still the first state, which proves that the equal bounds above used no draw.
    EXPECT_NEAR(std::stod(Native("random", { 0, 1 })), aStates[0] / 2147483648.0, 1e-6);
    // The script draw continues with the second state, after the native one took the first.
    EXPECT_NEAR(std::stod(w.Call("return math.random(0, 1)")), aStates[1] / 2147483648.0, 1e-6);
    // The third state is about 0.7556 of 2^31, so the range 10 to 20 gives about 17.556.
    EXPECT_NEAR(std::stod(Native("random", { 10, 20 })), 10 + 10 * aStates[2] / 2147483648.0, 1e-5);
    // 2^31 reads unsigned and is reduced modulo 2^31 - 1 into 1, as in the script binding
    Native("resetRandomSeed", { 2147483648.0f });
    EXPECT_EQ(Math::GetRandomSeed(), 1);
    EXPECT_NEAR(std::stod(Native("random", { 0, 1 })), aStates[0] / 2147483648.0, 1e-6);

    // Both bindings give every seed the same state
    for (float f : { 0.0f, 1.0f, -1.0f, -5.0f, 2147483648.0f, 2147483520.0f, 4294967296.0f, 2.9f, -2.9f, kNaN, 1e30f, 123456789.0f })
    {
        Native("resetRandomSeed", { f });
        // Read before the script call, which overwrites the same seed.
        const int iNative = Math::GetRandomSeed();
        w.Call("math.resetRandomSeed(" + LuaNumber(f) + ")");
        EXPECT_EQ(Math::GetRandomSeed(), iNative) << f;
    }

    // Gaussian: three xorshift steps from a fixed seed
    const uint32_t iSeed = 123456789;
    // This seed is separate from the uniform one, so the draws above have no effect on it.
    Math::SetGaussianRandomSeed(int(iSeed));
    uint32_t x[4] = { iSeed };
    for (int i = 1; i < 4; ++i)
    {
        uint32_t v = x[i - 1];
        // The arithmetic is on unsigned 32-bit values, so bits shifted out at the top are dropped.
        // The order 13, 17, 5 is part of the sequence.
        v ^= v << 13; v ^= v >> 17; v ^= v << 5;
        x[i] = v;
    }
    double s = 0;
    // Each term adds two neighbouring states, wraps at 32 bits, reads the sum as signed and scales
    // it to about -1 to 1.
    for (int i = 0; i < 3; ++i) s += double(int32_t(x[i] + x[i + 1])) * 4.656612875245797e-10;
    // The mean of the three terms is multiplied by the radius 3 and added to the centre 10, so the
    // draw lies between about 7 and 13.
    EXPECT_NEAR(std::stod(Native("gaussianRandom", { 10, 3 })), 10 + 3 * s / 3, 1e-5);
    // One draw uses up three steps and leaves the last state as the new seed. The cast is needed
    // because the getter's signed value may be negative.
    EXPECT_EQ(uint32_t(Math::GetGaussianRandomSeed()), x[3]);
}

} // namespace
