/*
 * Carries out the script functions for scalar maths, curves, ray hits and vectors, and exposes
 * them twice, to Lua and to native scripts. A call enters through a binding function, which reads
 * its arguments by position, calls the operation of the class and pushes the result, so both
 * script kinds get the same numbers. Lua positions count from 1 and native ones from 0, the main
 * difference between the two halves. Vectors travel as three separate numbers in both directions.
 * The operations keep no state here; the random generator they seed and draw from lives in Math.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Math.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

float AIScriptAPI_Math::Clamp( float x, float fMin, float fMax )       { return Math::Clamp(x, fMin, fMax); }
// Scripts give angles in degrees while Math works in radians, so the angle is converted on the way
// in: Sin(90) reaches Math::Sin as about 1.5708.
float AIScriptAPI_Math::Sin( float fDegrees )                          { return Math::Sin(Math::DegToRad(fDegrees)); }
float AIScriptAPI_Math::Cos( float fDegrees )                          { return Math::Cos(Math::DegToRad(fDegrees)); }
float AIScriptAPI_Math::Tan( float fDegrees )                          { return Math::Tan(Math::DegToRad(fDegrees)); }
// The inverse functions convert on the way out instead. Their argument is a plain ratio and must
// not be converted: ASin(1) gives 90.
float AIScriptAPI_Math::ASin( float x )                                { return Math::RadToDeg(Math::ASin(x)); }
float AIScriptAPI_Math::ACos( float x )                                { return Math::RadToDeg(Math::ACos(x)); }
float AIScriptAPI_Math::ATan( float x )                                { return Math::RadToDeg(Math::ATan(x)); }
// y comes first, as in the C function of the same name: ATan2(1, 0) gives 90 and ATan2(0, 1) gives
// 0.
float AIScriptAPI_Math::ATan2( float y, float x )                      { return Math::RadToDeg(Math::ATan2(y, x)); }
float AIScriptAPI_Math::Sqrt( float x )                                { return Math::Sqrt(x); }
float AIScriptAPI_Math::Pow( float x, float y )                        { return Math::Power(x, y); }
float AIScriptAPI_Math::Floor( float x )                               { return Math::Floor(x); }
float AIScriptAPI_Math::Ceil( float x )                                { return Math::Ceil(x); }
float AIScriptAPI_Math::Abs( float x )                                 { return Math::Abs(x); }
float AIScriptAPI_Math::Trunc( float x, uint32_t iDecimals )           { return Math::Trunc(x, iDecimals); }
float AIScriptAPI_Math::RoundToNearestInteger( float x )               { return Math::GetNearestInteger(x); }
// A power of two has a single significant bit, so turning the integer into a float loses nothing,
// even at 2^31.
float AIScriptAPI_Math::RoundToNearestPowerOfTwo( uint32_t n )         { return float(Math::GetNearestPowerOf2(n, false)); }
// A negative x gives the same result as 0. NaN fails the comparison and goes on to Math::Log as it
// is.
float AIScriptAPI_Math::Log( float x )                                 { return Math::Log(x < 0.0f ? 0.0f : x); }
float AIScriptAPI_Math::Log10( float x )                               { return Math::Log10(x < 0.0f ? 0.0f : x); }
// The seed is the unsigned reading of the number, reduced modulo 2^31 - 1 (0 becoming 1): seeds in
// 1 .. 2^31 - 2 are kept, 2^31 gives 1 and -1 (4294967295) gives 1.
void  AIScriptAPI_Math::ResetRandomSeed( uint32_t iSeed )              { Math::SetRandomSeed(int(iSeed % 2147483647u)); }
// Both bindings draw through this one call, so Lua and native scripts take their values from the
// same sequence, and a draw by one moves the other on.
float AIScriptAPI_Math::Random( float fMin, float fMax )               { return Math::Rand(fMin, fMax); }
float AIScriptAPI_Math::GaussianRandom( float fCenter, float fRadius ) { return Math::GaussianRand(fCenter, fRadius); }

float AIScriptAPI_Math::Interpolate( float a, float b, float t )
{
    // The clamp comes first, so a factor outside the range ends at a or b and does not run past
    // them: t = 3 counts as 1.
    t = Math::Clamp(t, 0.0f, 1.0f);
    // The difference is taken in float, the product and the sum in double, with one rounding back
    // at the end. With a = 10, b = 20 and t = 0.25 the result is 12.5.
    return float(double(a) + double(b - a) * double(t));
}

float AIScriptAPI_Math::Mod( float a, float b )
{
    // A divisor this close to zero has no useful remainder, so the answer is 0 and Math::Mod is
    // not called. The test uses the absolute value, so a divisor of -2 still reaches Math::Mod.
    return (Math::Abs(b) < 1e-6f) ? 0.0f : Math::Mod(a, b);
}

// The three curves share one argument order, four control values and then the factor, which lets a
// single binding template serve them.
float AIScriptAPI_Math::EvaluateBSpline( float p1, float p2, float p3, float p4, float t )    { return Math::EvaluateBSpline(p1, p2, p3, p4, t); }
float AIScriptAPI_Math::EvaluateBezier( float p1, float p2, float p3, float p4, float t )     { return Math::EvaluateBezier(p1, p2, p3, p4, t); }
float AIScriptAPI_Math::EvaluateCatmullRom( float p1, float p2, float p3, float p4, float t ) { return Math::EvaluateCatmullRom(p1, p2, p3, p4, t); }

namespace {

// The hit lies at the squared distance q from the origin, along the segment's direction
template<class Shape> bool Hit( const Ray3 &r, const Shape &oShape, Vector3 &vHit )
{
    // Works for shapes whose Intersect takes just the shape and the distance. vHit is written only
    // on a hit, so the caller must look at the result before using it.
    float q = 0.0f;
    if (!r.Intersect(oShape, q)) return false;
    // q is a squared distance, hence the root: q = 9 puts the hit 3 units from the origin. The
    // direction is taken from the ray and not from the caller's d, which can have any length.
    vHit = r.GetOrigin() + r.GetDirection() * Math::Sqrt(q);
    return true;
}

} // namespace

// (a, b, c) is the plane's normal and fD its constant, handed to Plane as given. The steps repeat
// those of Hit because the plane test takes one more argument than the template passes.
bool AIScriptAPI_Math::ComputeRayPlaneIntersection( const Vector3 &o, const Vector3 &d, float fLength,
                                                    float a, float b, float c, float fD, Vector3 &vHit )
{
    const Ray3 r(o, d, fLength);
    const Plane p(Vector3(a, b, c), fD);
    float q = 0.0f;
    if (!r.Intersect(p, q, false)) return false;                // both sides
    // Reached on a hit only, so a miss leaves vHit as the caller had it.
    vHit = r.GetOrigin() + r.GetDirection() * Math::Sqrt(q);
    return true;
}

bool AIScriptAPI_Math::ComputeRaySphereIntersection( const Vector3 &o, const Vector3 &d, float fLength,
                                                     const Vector3 &vCenter, float fRadius, Vector3 &vHit )
{
    const Ray3 r(o, d, fLength);
    return Hit(r, Sphere(vCenter, fRadius), vHit);
}

// The corners are passed on as they come, the minimum first; they are not sorted here.
bool AIScriptAPI_Math::ComputeRayAABoxIntersection( const Vector3 &o, const Vector3 &d, float fLength,
                                                    const Vector3 &vMin, const Vector3 &vMax, Vector3 &vHit )
{
    const Ray3 r(o, d, fLength);
    return Hit(r, Box(vMin, vMax), vHit);
}

float AIScriptAPI_Math::VectorDotProduct( const Vector3 &a, const Vector3 &b )      { return a.DotProduct(b); }
Vector3 AIScriptAPI_Math::VectorCrossProduct( const Vector3 &a, const Vector3 &b )  { return a.CrossProduct(b); }
Vector3 AIScriptAPI_Math::VectorNormalize( const Vector3 &a )                       { return a.Normalized(); }
float AIScriptAPI_Math::VectorLength( const Vector3 &a )                            { return a.Length(); }
Vector3 AIScriptAPI_Math::VectorReflect( const Vector3 &a, const Vector3 &n )       { return a.Reflect(n); }
// The vector is normalised and then scaled: (3, 4, 0) with length 10 gives (6, 8, 0). A vector too
// short to normalise stays (0, 0, 0) whatever the length, and a negative length turns the
// direction round.
Vector3 AIScriptAPI_Math::VectorSetLength( const Vector3 &a, float fLength )        { return a.Normalized() * fLength; }

Vector3 AIScriptAPI_Math::VectorInterpolate( const Vector3 &a, const Vector3 &b, float t )
{
    // Unlike the scalar Interpolate, a factor outside 0..1 extrapolates: from (0, 0, 0) to (1, 0,
    // 0) with t = 2 the result is (2, 0, 0).
    return a + (b - a) * t;
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The binding functions below bear the names of the operations, so the prefix is needed to tell
// them apart: M::Clamp is the operation, Clamp alone the Lua function.
typedef AIScriptAPI_Math M;

inline float N( lua_State *L, int i )       { return ReadNumber(L, i); }
// Takes three consecutive arguments starting at i, so a vector at 1 fills 1 to 3 and the next
// argument is at 4.
inline Vector3 V( lua_State *L, int i )     { return Vector3(N(L, i), N(L, i + 1), N(L, i + 2)); }

// The return value of a Lua function is its number of results, so it has to match the number of
// pushes.
inline int Push1( lua_State *L, float f )   { PushNumber(L, f); return 1; }

// Pushed in the order x, y, z, which is the order in which the script receives them.
inline int Push3( lua_State *L, const Vector3 &v )
{
    PushNumber(L, v.x);
    PushNumber(L, v.y);
    PushNumber(L, v.z);
    return 3;
}

// A miss gives three nils, so the script gets three values in both cases and can test the first. v
// is not read on a miss, when it may hold nothing useful.
inline int PushHit( lua_State *L, bool bHit, const Vector3 &v )
{
    if (bHit) return Push3(L, v);
    PushNil(L);
    PushNil(L);
    PushNil(L);
    return 3;
}

// The operation is a template argument, so each instance has the plain signature Lua expects and
// needs no pointer at run time. The parameter list of F picks the template that fits.
template<float (*F)( float )>                                   int Unary( lua_State *L )   { return Push1(L, F(N(L, 1))); }
template<float (*F)( float, float )>                            int Binary( lua_State *L )  { return Push1(L, F(N(L, 1), N(L, 2))); }
template<float (*F)( float, float, float )>                     int Ternary( lua_State *L ) { return Push1(L, F(N(L, 1), N(L, 2), N(L, 3))); }
template<float (*F)( float, float, float, float, float )>       int Curve( lua_State *L )   { return Push1(L, F(N(L, 1), N(L, 2), N(L, 3), N(L, 4), N(L, 5))); }
// Six numbers in: the first vector at 1 to 3, the second at 4 to 6.
template<Vector3 (*F)( const Vector3 &, const Vector3 & )>      int Vectors( lua_State *L ) { return Push3(L, F(V(L, 1), V(L, 4))); }
template<Vector3 (*F)( const Vector3 &, float )>                int VectorAndNumber( lua_State *L ) { return Push3(L, F(V(L, 1), N(L, 4))); }

int Clamp( lua_State *L )                   { return Ternary<M::Clamp>(L); }
int Interpolate( lua_State *L )             { return Ternary<M::Interpolate>(L); }
int Sin( lua_State *L )                     { return Unary<M::Sin>(L); }
int Cos( lua_State *L )                     { return Unary<M::Cos>(L); }
int Tan( lua_State *L )                     { return Unary<M::Tan>(L); }
int ASin( lua_State *L )                    { return Unary<M::ASin>(L); }
int ACos( lua_State *L )                    { return Unary<M::ACos>(L); }
int ATan( lua_State *L )                    { return Unary<M::ATan>(L); }
// The script passes y first, as the operation does; Binary keeps the order of the arguments.
int ATan2( lua_State *L )                   { return Binary<M::ATan2>(L); }
int Min( lua_State *L )                     { return Binary<M::Min>(L); }
int Max( lua_State *L )                     { return Binary<M::Max>(L); }
int Sqrt( lua_State *L )                    { return Unary<M::Sqrt>(L); }
int Random( lua_State *L )                  { return Binary<M::Random>(L); }
int GaussianRandom( lua_State *L )          { return Binary<M::GaussianRandom>(L); }
int Pow( lua_State *L )                     { return Binary<M::Pow>(L); }
int Floor( lua_State *L )                   { return Unary<M::Floor>(L); }
int RoundToNearestInteger( lua_State *L )   { return Unary<M::RoundToNearestInteger>(L); }
int Ceil( lua_State *L )                    { return Unary<M::Ceil>(L); }
int Abs( lua_State *L )                     { return Unary<M::Abs>(L); }
int Mod( lua_State *L )                     { return Binary<M::Mod>(L); }
int Log( lua_State *L )                     { return Unary<M::Log>(L); }
int Log10( lua_State *L )                   { return Unary<M::Log10>(L); }
int EvaluateBSpline( lua_State *L )         { return Curve<M::EvaluateBSpline>(L); }
int EvaluateBezier( lua_State *L )          { return Curve<M::EvaluateBezier>(L); }
int EvaluateCatmullRom( lua_State *L )      { return Curve<M::EvaluateCatmullRom>(L); }

// The seed is read as a whole number, not through N. Returning 0 tells Lua that there is no
// result.
int ResetRandomSeed( lua_State *L )         { M::ResetRandomSeed(ReadInteger(L, 1)); return 0; }
int Trunc( lua_State *L )                   { return Push1(L, M::Trunc(N(L, 1), ReadInteger(L, 2))); }
int RoundToNearestPowerOfTwo( lua_State *L ) { return Push1(L, M::RoundToNearestPowerOfTwo(ReadInteger(L, 1))); }

int ComputeRayPlaneIntersection( lua_State *L )
{
    Vector3 v;
    // Arguments: origin 1 to 3, direction 4 to 6, length 7, plane normal 8 to 10, plane constant
    // 11.
    const bool b = M::ComputeRayPlaneIntersection(V(L, 1), V(L, 4), N(L, 7), N(L, 8), N(L, 9), N(L, 10), N(L, 11), v);
    return PushHit(L, b, v);
}

int ComputeRaySphereIntersection( lua_State *L )
{
    Vector3 v;
    // The first seven arguments are those of the plane test; then come the centre at 8 to 10 and
    // the radius at 11.
    const bool b = M::ComputeRaySphereIntersection(V(L, 1), V(L, 4), N(L, 7), V(L, 8), N(L, 11), v);
    return PushHit(L, b, v);
}

int ComputeRayAABoxIntersection( lua_State *L )
{
    Vector3 v;
    // Thirteen arguments: after the ray, the minimum corner at 8 to 10 and the maximum corner at
    // 11 to 13.
    const bool b = M::ComputeRayAABoxIntersection(V(L, 1), V(L, 4), N(L, 7), V(L, 8), V(L, 11), v);
    return PushHit(L, b, v);
}

int VectorAdd( lua_State *L )               { return Vectors<M::VectorAdd>(L); }
int VectorSubtract( lua_State *L )          { return Vectors<M::VectorSubtract>(L); }
// Reads its arguments as Vectors does but returns one number, so that template does not fit.
int VectorDotProduct( lua_State *L )        { return Push1(L, M::VectorDotProduct(V(L, 1), V(L, 4))); }
int VectorCrossProduct( lua_State *L )      { return Vectors<M::VectorCrossProduct>(L); }
int VectorNormalize( lua_State *L )         { return Push3(L, M::VectorNormalize(V(L, 1))); }
int VectorLength( lua_State *L )            { return Push1(L, M::VectorLength(V(L, 1))); }
int VectorScale( lua_State *L )             { return VectorAndNumber<M::VectorScale>(L); }
int VectorInterpolate( lua_State *L )       { return Push3(L, M::VectorInterpolate(V(L, 1), V(L, 4), N(L, 7))); }
int VectorReflect( lua_State *L )           { return Vectors<M::VectorReflect>(L); }
int VectorSetLength( lua_State *L )         { return VectorAndNumber<M::VectorSetLength>(L); }

} // namespace

// Native binding: the same operations, arguments read from and results written to 16-byte values ----

namespace {

// Repeats the alias of the Lua part. Both unnamed namespaces are the same one, and C++ allows a
// typedef to be repeated for the same type.
typedef AIScriptAPI_Math M;

// k counts from 0, so each position in this half is one lower than in the Lua half.
inline float NN( const NativeArgs &a, uint32_t k )          { return a.ReadNumber(k); }
inline Vector3 NV( const NativeArgs &a, uint32_t k )        { return Vector3(NN(a, k), NN(a, k + 1), NN(a, k + 2)); }

// The count is read after the push, so it includes the value just written.
inline int Native1( NativeResults &r, float f )             { r.PushNumber(f); return r.GetCount(); }

inline int Native3( NativeResults &r, const Vector3 &v )
{
    r.PushNumber(v.x);
    r.PushNumber(v.y);
    r.PushNumber(v.z);
    return r.GetCount();
}

// As in the Lua half, a miss still yields three results, all nil.
inline int NativeHit( NativeResults &r, bool bHit, const Vector3 &v )
{
    if (bHit) return Native3(r, v);
    r.PushNil();
    r.PushNil();
    r.PushNil();
    return r.GetCount();
}

// Opens a native function by wrapping its raw arguments and results as a and r. It relies on the
// parameters being called argc, args and results, and leaves out the last semicolon for the user
// to write.
#define VELMO_NATIVE_FRAME                      \
    const NativeArgs a(argc, args);             \
    NativeResults r(results)

template<float (*F)( float )>
int NativeUnary( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )    { VELMO_NATIVE_FRAME; return Native1(r, F(NN(a, 0))); }
template<float (*F)( float, float )>
int NativeBinary( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )   { VELMO_NATIVE_FRAME; return Native1(r, F(NN(a, 0), NN(a, 1))); }
template<float (*F)( float, float, float )>
int NativeTernary( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )  { VELMO_NATIVE_FRAME; return Native1(r, F(NN(a, 0), NN(a, 1), NN(a, 2))); }
template<float (*F)( float, float, float, float, float )>
int NativeCurve( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )    { VELMO_NATIVE_FRAME; return Native1(r, F(NN(a, 0), NN(a, 1), NN(a, 2), NN(a, 3), NN(a, 4))); }
// The second vector starts at 3, right after the three numbers of the first.
template<Vector3 (*F)( const Vector3 &, const Vector3 & )>
int NativeVectors( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )  { VELMO_NATIVE_FRAME; return Native3(r, F(NV(a, 0), NV(a, 3))); }
template<Vector3 (*F)( const Vector3 &, float )>
int NativeVectorAndNumber( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results ) { VELMO_NATIVE_FRAME; return Native3(r, F(NV(a, 0), NN(a, 3))); }

// Whole-number arguments are read as the script binding reads them: low 32 bits of the truncation
int NativeResetRandomSeed( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    M::ResetRandomSeed(a.ReadIndex(0));
    // Nothing has been pushed, so the count reports no results.
    return r.GetCount();
}

int NativeTrunc( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    return Native1(r, M::Trunc(NN(a, 0), a.ReadIndex(1)));
}

int NativeRoundToNearestPowerOfTwo( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    return Native1(r, M::RoundToNearestPowerOfTwo(a.ReadIndex(0)));
}

int NativeComputeRayPlaneIntersection( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    Vector3 v;
    // Arguments: origin 0 to 2, direction 3 to 5, length 6, plane normal 7 to 9, plane constant
    // 10.
    const bool b = M::ComputeRayPlaneIntersection(NV(a, 0), NV(a, 3), NN(a, 6), NN(a, 7), NN(a, 8), NN(a, 9), NN(a, 10), v);
    return NativeHit(r, b, v);
}

int NativeComputeRaySphereIntersection( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    Vector3 v;
    const bool b = M::ComputeRaySphereIntersection(NV(a, 0), NV(a, 3), NN(a, 6), NV(a, 7), NN(a, 10), v);
    return NativeHit(r, b, v);
}

int NativeComputeRayAABoxIntersection( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    Vector3 v;
    // The corners are at 7 to 9 and 10 to 12, the minimum first.
    const bool b = M::ComputeRayAABoxIntersection(NV(a, 0), NV(a, 3), NN(a, 6), NV(a, 7), NV(a, 10), v);
    return NativeHit(r, b, v);
}

int NativeVectorDotProduct( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    return Native1(r, M::VectorDotProduct(NV(a, 0), NV(a, 3)));
}

int NativeVectorNormalize( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    return Native3(r, M::VectorNormalize(NV(a, 0)));
}

int NativeVectorLength( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    return Native1(r, M::VectorLength(NV(a, 0)));
}

int NativeVectorInterpolate( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    VELMO_NATIVE_FRAME;
    // The factor follows the two vectors, at 6, and is not clamped on this path either.
    return Native3(r, M::VectorInterpolate(NV(a, 0), NV(a, 3), NN(a, 6)));
}

#undef VELMO_NATIVE_FRAME

} // namespace

}} // namespace Corvane::EngineCore

// The include below takes its list of records from this name, so the definition must come first.
// Both stand at the end, where the binding functions are already declared.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Math.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
