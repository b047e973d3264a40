#pragma once
// Package "math": scalar arithmetic on script numbers, trigonometry in degrees, the engine's two
// random generators, rounding, cubic curves, ray intersections and three-component vectors.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike: arguments come as floats (whole numbers already truncated by the binding), results
// go out as floats. Most are one call of the core Math, Vector3, Plane or Ray3 operation.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Math : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Math)

    // Scalars
    static float    Clamp               ( float x, float fMin, float fMax );    // the lower bound first
    static float    Interpolate         ( float a, float b, float t );          // t clamped to 0..1, NaN 0
    static float    Sin                 ( float fDegrees );
    static float    Cos                 ( float fDegrees );
    static float    Tan                 ( float fDegrees );
    static float    ASin                ( float x );                            // degrees, no clamping
    static float    ACos                ( float x );
    static float    ATan                ( float x );
    static float    ATan2               ( float y, float x );
    static float    Min                 ( float a, float b )                    { return (a < b) ? a : b; } // ties and NaN: b
    static float    Max                 ( float a, float b )                    { return (a > b) ? a : b; }
    static float    Sqrt                ( float x );
    static float    Pow                 ( float x, float y );
    static float    Floor               ( float x );
    static float    Ceil                ( float x );
    static float    Abs                 ( float x );
    static float    Trunc               ( float x, uint32_t iDecimals );
    static float    RoundToNearestInteger( float x );                           // halves go down
    static float    RoundToNearestPowerOfTwo( uint32_t n );                     // ties down; 2^31 above 2^31
    static float    Mod                 ( float a, float b );                   // 0 for |b| < 1e-6
    static float    Log                 ( float x );                            // negatives read as 0
    static float    Log10               ( float x );

    // Random values: the engine's uniform (Park-Miller) and Gaussian-like generators
    static void     ResetRandomSeed     ( uint32_t iSeed );                     // unsigned, modulo 2^31 - 1
    static float    Random              ( float fMin, float fMax );             // no draw when |max - min| < 1e-6
    static float    GaussianRandom      ( float fCenter, float fRadius );

    // Cubic curves of four control values (factor clamped to 0..1)
    static float    EvaluateBSpline     ( float p1, float p2, float p3, float p4, float t );
    static float    EvaluateBezier      ( float p1, float p2, float p3, float p4, float t );
    static float    EvaluateCatmullRom  ( float p1, float p2, float p3, float p4, float t );

    // Rays from o along d (unnormalised) for fLength: true and the hit point, or false
    static bool     ComputeRayPlaneIntersection ( const Vector3 &o, const Vector3 &d, float fLength,
                                                  float a, float b, float c, float fD, Vector3 &vHit );
    static bool     ComputeRaySphereIntersection( const Vector3 &o, const Vector3 &d, float fLength,
                                                  const Vector3 &vCenter, float fRadius, Vector3 &vHit );
    static bool     ComputeRayAABoxIntersection ( const Vector3 &o, const Vector3 &d, float fLength,
                                                  const Vector3 &vMin, const Vector3 &vMax, Vector3 &vHit );

    // Vectors
    static Vector3  VectorAdd           ( const Vector3 &a, const Vector3 &b )  { return a + b; }
    static Vector3  VectorSubtract      ( const Vector3 &a, const Vector3 &b )  { return a - b; }
    static float    VectorDotProduct    ( const Vector3 &a, const Vector3 &b );
    static Vector3  VectorCrossProduct  ( const Vector3 &a, const Vector3 &b );
    static Vector3  VectorNormalize     ( const Vector3 &a );                   // (0, 0, 0) when too short
    static float    VectorLength        ( const Vector3 &a );
    static Vector3  VectorScale         ( const Vector3 &a, float s )           { return a * s; }
    static Vector3  VectorInterpolate   ( const Vector3 &a, const Vector3 &b, float t );   // t not clamped
    static Vector3  VectorReflect       ( const Vector3 &a, const Vector3 &n ); // n used as given
    static Vector3  VectorSetLength     ( const Vector3 &a, float fLength );
};

}} // namespace Corvane::EngineCore
