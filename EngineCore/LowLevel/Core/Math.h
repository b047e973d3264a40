/*
 * Gives scalar float helpers as static functions: arithmetic, comparison, rounding, curves, random
 * numbers and a few geometry tests. Short ones are defined in place so that calls can be inlined,
 * while longer ones are only declared. State is limited to four processor flags and two generator
 * seeds, shared by the whole program. Init detects SSE and seeds both generators, so it belongs
 * ahead of code that picks a path by SupportSSE or draws numbers.
 */
#pragma once
// Scalar operations on 32-bit floats. Library calls compute in double precision and round the
// result to float; the fast approximations never call the library.

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Corvane { namespace EngineCore {

// Serves as a named scope: apart from the assignment operator every member is static, so callers
// write Math::Sin(x) and need no object.
class Math
{
public:
    Math               &operator=               ( const Math & )            { return *this; }   // no instance state

    // Basic operations
    static float        Abs                     ( float x )                 { return std::fabs(x); }
    static float        Sqr                     ( float x )                 { return x * x; }
    static float        Sqrt                    ( float x )                 { return float(std::sqrt(double(x))); }
    // Inputs up to 1e-10, negatives and NaN all fail the test and give 0, so the result is never
    // infinite or NaN. An x of 0.25 gives 2.
    static float        RSqrt                   ( float x )                 { return (x > 1e-10f) ? float(1.0 / std::sqrt(double(x))) : 0.0f; }
    static float        FastRSqrt               ( float x );                // bit trick and one Newton step
    static float        FastSqrt                ( float x )                 { return 1.0f / FastRSqrt(x); }
    static float        Inv                     ( float x )                 { return 1.0f / x; }
    // Anything closer to zero than 1e-6 counts as null and gives 0, which keeps the result within
    // about 1e6 in magnitude. Matrix44 relies on this to flatten an axis without extent instead of
    // dividing by zero.
    static float        InvIfNotNull            ( float x )                 { return (std::fabs(x) < 1e-6f) ? 0.0f : 1.0f / x; }
    static float        Mad                     ( float a, float b, float c ) { return a * b + c; }

    // Comparisons
    static float        Min                     ( float a, float b )        { return (b <= a) ? b : a; }
    // With a NaN operand the comparison is false, so Max returns b while the two-argument Min
    // returns a. Equal operands give b in both.
    static float        Max                     ( float a, float b )        { return (b < a) ? a : b; }
    static float        Min                     ( float a, float b, float c ) { return Min(Min(a, b), c); }
    static float        Max                     ( float a, float b, float c ) { return Max(Max(a, b), c); }
    static float        Min                     ( float a, float b, float c, float d ) { return Min(Min(c, d), Min(a, b)); }
    static float        Max                     ( float a, float b, float c, float d ) { return Max(Max(c, d), Max(a, b)); }
    static float        Avg                     ( float a, float b )        { return (a + b) * 0.5f; }
    static float        Avg                     ( float a, float b, float c ) { return (a + b + c) * 0.33333334f; }
    static float        Avg                     ( float a, float b, float c, float d ) { return (a + b + c + d) * 0.25f; }
    static float        Clamp                   ( float x, float fMin, float fMax ); // NaN gives fMin
    // Both zeros and NaN fail the two tests and give 0.
    static float        Sgn                     ( float x )                 { return (x > 0.0f) ? 1.0f : ((x < 0.0f) ? -1.0f : 0.0f); }
    // The tolerance is absolute and the test strict: an fEps of 0 is false even for equal values,
    // and so is any NaN.
    static bool         IsEqualEps              ( float a, float b, float fEps ) { return std::fabs(a - b) < fEps; }
    static bool         IsNullEps               ( float a, float fEps )     { return std::fabs(a) < fEps; }
    static bool         IsInteger               ( float x );

    // Library functions
    static float        Mod                     ( float a, float b )        { return float(std::fmod(double(a), double(b))); }
    // A negative a with a fractional b gives NaN, as std::pow defines it.
    static float        Power                   ( float a, float b )        { return float(std::pow(double(a), double(b))); }
    // Zero gives minus infinity and negative input gives NaN; neither is filtered here.
    static float        Log                     ( float x )                 { return float(std::log(double(x))); }
    static float        Log10                   ( float x )                 { return float(std::log10(double(x))); }
    static float        Ceil                    ( float x )                 { return float(std::ceil(double(x))); }
    static float        Floor                   ( float x )                 { return float(std::floor(double(x))); }
    static float        Cos                     ( float x )                 { return float(std::cos(double(x))); }
    static float        Sin                     ( float x )                 { return float(std::sin(double(x))); }
    static float        Tan                     ( float x )                 { return float(std::tan(double(x))); }
    // Both pointers are written unconditionally, so neither may be null.
    static void         SinCos                  ( float fAngle, float *pSin, float *pCos ) { *pSin = Sin(fAngle); *pCos = Cos(fAngle); }
    // Input outside [-1, 1] gives NaN. A dot product of unit vectors can round to just above 1, so
    // clamp it before calling.
    static float        ACos                    ( float x )                 { return float(std::acos(double(x))); }
    static float        ASin                    ( float x )                 { return float(std::asin(double(x))); }
    static float        ATan                    ( float x )                 { return float(std::atan(double(x))); }
    // Note the order, y first. The signs of both arguments select the quadrant, so the result
    // covers -pi to pi.
    static float        ATan2                   ( float y, float x )        { return float(std::atan2(double(y), double(x))); }
    // The factor is pi / 180, so 180 becomes about 3.14159.
    static float        DegToRad                ( float x )                 { return x * 0.017453292f; }
    static float        RadToDeg                ( float x )                 { return x * 57.29578f; }

    // Rounding
    static float        GetNearestInteger       ( float x );                // halves go down: 2.5 -> 2, -2.5 -> -3
    static float        Round                   ( float x, int iDigits );
    static float        Trunc                   ( float x, uint32_t iDigits ); // x itself where 10^n or x * 10^n overflows
    static float        WrapBetweenMinusPiAndPi ( float x );

    // Parabolic approximations, valid for x in [-pi, pi]
    static float        FastSin                 ( float x );
    static float        FastCos                 ( float x );
    // Angles from outside the valid range have to pass through WrapBetweenMinusPiAndPi first.
    static void         FastSinCos              ( float x, float *pSin, float *pCos ) { *pSin = FastSin(x); *pCos = FastCos(x); }

    // Powers of two
    static bool         IsPowerOf2              ( uint32_t n )              { return n != 0 && (n & (n - 1)) == 0; }
    // An exact power moves on to the next one: 8 gives 16. To round up and keep exact powers, test
    // IsPowerOf2 first.
    static uint32_t     GetNextPowerOf2         ( uint32_t n );             // strictly above n, at least 2
    static uint32_t     GetPrevPowerOf2         ( uint32_t n );             // strictly below n, 1 for n <= 2
    static uint32_t     GetNearestPowerOf2      ( uint32_t n, bool bPreferUpper );

    // Cubic curve segments (t clamped to [0, 1])
    static float        EvaluateBSpline         ( float p0, float p1, float p2, float p3, float t );
    static float        EvaluateBezier          ( float p0, float p1, float p2, float p3, float t );
    static float        EvaluateCatmullRom      ( float p0, float p1, float p2, float p3, float t );
    static float        EvaluateBSpline         ( const float *, uint32_t, float ) { return 0.0f; }
    static float        EvaluateBezier          ( const float *, uint32_t, float ) { return 0.0f; }
    static float        EvaluateCatmullRom      ( const float *, uint32_t, float ) { return 0.0f; }

    // Uniform generator (Park-Miller) and Gaussian-like generator (xorshift); shared by all threads
    static void         SetRandomSeed           ( int iSeed );              // reduced into 1 .. 2^31 - 2 (0 becomes 1)
    // Reads the state without advancing it, so the value can be stored and later passed to
    // SetRandomSeed to replay the sequence.
    static int          GetRandomSeed           ( )                         { return iRandomSeed.load(std::memory_order_relaxed); }
    static int          NextRandom              ( );                        // advances the uniform seed, returns it
    // Zero is excluded, so Log(Rand()) stays finite.
    static float        Rand                    ( );                        // in (0, 1]
    // Makes one draw and scales it, so a positive x gives a value in (0, x] and a negative x one
    // in [x, 0).
    static float        Rand                    ( float x )                 { return x * Rand(); }
    static float        Rand                    ( float a, float b );
    // Zero is replaced by 1 because a xorshift step maps 0 to 0 and the generator would stay
    // there.
    static void         SetGaussianRandomSeed   ( int iSeed )               { iGaussianSeed.store(iSeed ? iSeed : 1, std::memory_order_relaxed); }
    static int          GetGaussianRandomSeed   ( )                         { return iGaussianSeed.load(std::memory_order_relaxed); }
    static float        GaussianRand            ( float fMean, float fDeviation ); // within mean +- deviation

    // Geometry
    static float        Calculate3DPolygonArea  ( const float *pXYZ, uint32_t iCount );
    static bool         TestOBBIntersection     ( const float *pExtentsA, const float *pCentreA, const float *pAxesA,
                                                  const float *pExtentsB, const float *pCentreB, const float *pAxesB );

    // Processor features
    static bool         Init                    ( );                        // detects SSE, seeds both generators
    // Returns the stored flag without probing the processor, which keeps it cheap enough for
    // Matrix44 to ask on each product or transform.
    static bool         SupportSSE              ( )                         { return bSupportSSE; }
    static bool         SupportVFP              ( )                         { return bSupportVFP; }
    static bool         SupportVFPU             ( )                         { return bSupportVFPU; }
    static bool         SupportNEON             ( )                         { return bSupportNEON; }

private:
    static bool         SupportSSE_NotInline    ( );
    static bool         SupportVFP_NotInline    ( );
    static bool         SupportVFPU_NotInline   ( );
    static bool         SupportNEON_NotInline   ( );
    static bool         DetectSSE               ( );
    static bool         DetectVFP               ( )                         { return false; }
    static bool         DetectVFPU              ( )                         { return false; }
    static bool         DetectNEON              ( )                         { return false; }

    // These are plain bools, unlike the atomic seeds, so Init must finish before other threads
    // start reading them.
    static bool                 bSupportSSE;
    static bool                 bSupportVFP;
    static bool                 bSupportVFPU;
    static bool                 bSupportNEON;
    // Atomic so that threads can draw concurrently without a data race. They share one sequence,
    // so which thread gets which number depends on timing.
    static std::atomic<int32_t> iRandomSeed;            // starts at 1
    // Separate from iRandomSeed: SetGaussianRandomSeed writes only this value, and the uniform
    // sequence carries on undisturbed.
    static std::atomic<int32_t> iGaussianSeed;          // starts at 61829450
};

inline float Math::Clamp( float x, float fMin, float fMax )
{
    // Written as a negated test so that NaN, which fails every comparison, leaves here. This bound
    // is also checked first: with fMin 10 and fMax 0, an x of 5 gives 10.
    if (!(x > fMin)) return fMin;
    if (x >= fMax)   return fMax;
    return x;
}

} } // namespace Corvane::EngineCore
