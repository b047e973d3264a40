/*
 * Supplies the arithmetic, length, comparison and geometry operations on three floats, nearly all
 * inline. Operators without assignment return new values, while the assigning ones, the setters
 * and the normalising calls change the object and return it, so calls can be chained. Normalising
 * and length setting share one private scale factor, which is where very short vectors are caught.
 * Distances are built from a subtraction followed by a length. The pointer and Vector2 conversions
 * expose the same memory, so they depend on the order of the fields.
 */
#pragma once
// Three-component float vector: positions and directions. A plain value type copied bitwise; the
// default constructor leaves the components unset. Usable in place as a Vector2 (x, y).

#include "EngineCore/LowLevel/Core/Vector2.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

class Vector3
{
public:
    // Construction and assignment
                Vector3         ( )                                 { }
                Vector3         ( float fX, float fY, float fZ )    : x(fX), y(fY), z(fZ) { }
    // Explicit, so a lone float does not silently become a vector with three equal components.
    explicit    Vector3         ( float f )                         : x(f), y(f), z(f) { }
    // Reads three consecutive floats; p must point to at least that many.
    explicit    Vector3         ( const float *p )                  : x(p[0]), y(p[1]), z(p[2]) { }
    Vector3    &Set             ( float fX, float fY, float fZ )    { x = fX; y = fY; z = fZ; return *this; }
    Vector3    &Set             ( const float *p )                  { x = p[0]; y = p[1]; z = p[2]; return *this; }
    Vector3    &SetNull         ( )                                 { x = 0.0f; y = 0.0f; z = 0.0f; return *this; }

    // Raw access and in-place views
    operator    float *         ( )                                 { return &x; }
    // Points into the object itself, so it is valid only as long as the vector lives. Indices 0 to
    // 2 reach x, y and z.
    operator    const float *   ( ) const                           { return &x; }
    // Refers to this object's own memory: writing through the view changes x and y and leaves z
    // alone.
    operator    Vector2 &       ( )                                 { return *reinterpret_cast<Vector2 *>(this); }
    operator    const Vector2 & ( ) const                           { return *reinterpret_cast<const Vector2 *>(this); }

    // Arithmetic, component by component; dividing by a float multiplies by its plain reciprocal
    Vector3     operator+       ( ) const                           { return *this; }
    Vector3     operator-       ( ) const                           { return Vector3(-x, -y, -z); }
    Vector3     operator+       ( const Vector3 &v ) const          { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3     operator-       ( const Vector3 &v ) const          { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3     operator*       ( const Vector3 &v ) const          { return Vector3(x * v.x, y * v.y, z * v.z); }
    // No guard here: a zero component in v gives an infinity or NaN in that component.
    Vector3     operator/       ( const Vector3 &v ) const          { return Vector3(x / v.x, y / v.y, z / v.z); }
    Vector3    &operator+=      ( const Vector3 &v )                { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3    &operator-=      ( const Vector3 &v )                { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3    &operator*=      ( const Vector3 &v )                { x *= v.x; y *= v.y; z *= v.z; return *this; }
    Vector3    &operator/=      ( const Vector3 &v )                { x /= v.x; y /= v.y; z /= v.z; return *this; }
    Vector3     operator*       ( float s ) const                   { return Vector3(x * s, y * s, z * s); }
    // One division and three multiplications. The result can differ in the last bit from dividing
    // each component, and s = 0 yields infinities or NaN.
    Vector3     operator/       ( float s ) const                   { float k = 1.0f / s; return Vector3(x * k, y * k, z * k); }
    Vector3    &operator*=      ( float s )                         { x *= s; y *= s; z *= s; return *this; }
    Vector3    &operator/=      ( float s )                         { float k = 1.0f / s; x *= k; y *= k; z *= k; return *this; }
    Vector3    &operator+=      ( float s )                         { x += s; y += s; z += s; return *this; }
    Vector3    &operator-=      ( float s )                         { x -= s; y -= s; z -= s; return *this; }
    // Exact comparison: 0.0 equals -0.0, and a NaN component makes the vectors unequal, even a
    // vector and itself.
    bool        operator==      ( const Vector3 &v ) const          { return x == v.x && y == v.y && z == v.z; }
    bool        operator!=      ( const Vector3 &v ) const          { return x != v.x || y != v.y || z != v.z; }

    // Length and normalisation (a squared length of at most 1e-10 gives the zero vector)
    float       SqrLength       ( ) const                           { return x * x + y * y + z * z; }
    float       Length          ( ) const                           { return std::sqrt(SqrLength()); }
    // A vector too short to normalise becomes zero instead of blowing up, so callers that need a
    // direction must check for that.
    Vector3    &Normalize       ( )                                 { return *this *= NormalizeFactor(); }
    // Works from the current direction: (3,4,0) set to length 10 is scaled by 0.2 * 10 = 2 and
    // becomes (6,8,0). A zero vector stays zero whatever the length, and a negative length
    // reverses the direction.
    Vector3    &SetLength       ( float fLength )                   { return *this *= NormalizeFactor() * fLength; }
    // Normalises a copy, so the original keeps its length.
    Vector3     Normalized      ( ) const                           { Vector3 v(*this); return v.Normalize(); }

    // Tests (the Eps forms are strict: |d| < eps)
    bool        IsNull          ( ) const                           { return x == 0.0f && y == 0.0f && z == 0.0f; }
    bool        IsNullEps       ( ) const                           { return std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f && std::fabs(z) < 1e-6f; }
    bool        IsUniform       ( ) const                           { return x == y && y == z; }
    // Compares neighbours only, so x and z may differ by almost twice the tolerance.
    bool        IsUniformEps    ( ) const                           { return std::fabs(x - y) < 1e-6f && std::fabs(y - z) < 1e-6f; }
    bool        IsEqualTo       ( const Vector3 &v, float fEps ) const;
    bool        IsEqualToXAxis  ( float fEps ) const                { return IsEqualTo(Vector3(1.0f, 0.0f, 0.0f), fEps); }
    bool        IsEqualToYAxis  ( float fEps ) const                { return IsEqualTo(Vector3(0.0f, 1.0f, 0.0f), fEps); }
    bool        IsEqualToZAxis  ( float fEps ) const                { return IsEqualTo(Vector3(0.0f, 0.0f, 1.0f), fEps); }

    // Geometry
    float       DotProduct      ( const Vector3 &v ) const          { return x * v.x + y * v.y + z * v.z; }
    // Order matters: X cross Y gives +Z, and swapping the operands flips the sign. Parallel inputs
    // give the zero vector.
    Vector3     CrossProduct    ( const Vector3 &v ) const          { return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    // Removes the part along n twice: (1,-1,0) against n = (0,1,0) has a dot product of -1 and
    // becomes (1,1,0).
    Vector3     Reflect         ( const Vector3 &n ) const          { return *this - n * (2.0f * DotProduct(n)); } // n of unit length
    // A t outside 0 to 1 extrapolates beyond the two ends. Rounding can leave t = 1 slightly off
    // b.
    Vector3     Lerp            ( const Vector3 &b, float t ) const { return *this + (b - *this) * t; }        // t not clamped
    // Avoids the square root, which is enough for ordering distances; compare it with a squared
    // limit.
    float       SqrDistTo       ( const Vector3 &p ) const          { return (p - *this).SqrLength(); }
    float       DistTo          ( const Vector3 &p ) const          { return (p - *this).Length(); }
    float       DistToLine      ( const Vector3 &a, const Vector3 &b ) const; // a = b is undefined
    Vector3     ClosestPointOnSegment ( const Vector3 &a, const Vector3 &b ) const;
    Vector3     ClosestPointOnTriangle( const Vector3 &a, const Vector3 &b, const Vector3 &c ) const; // edges only
    Vector3    &RotateAroundVector    ( const Vector3 &vAxis, float fAngle ); // in place; unit axis expected

    // Diagnostics
    void        DebugPrint      ( ) const;

    // The three floats must stay adjacent and in this order, since the pointer and Vector2
    // conversions read them by position.
    float       x;
    float       y;
    float       z;

private:
    float       NormalizeFactor ( ) const;                          // 1 / length, 0 at or below 1e-10 squared
};

// Lets the scalar stand on the left, with the same result as v * s.
inline Vector3  operator*       ( float s, const Vector3 &v )       { return v * s; }

// The reciprocal is taken in double precision and rounded once to float
inline float Vector3::NormalizeFactor( ) const
{
    float s = x * x + y * y + z * z;
    // The limit applies to the squared length, so it corresponds to a length of about 1e-5. For
    // (3,4,0) s is 25 and the factor is 0.2.
    return (s > 1e-10f) ? float(1.0 / std::sqrt(double(s))) : 0.0f;
}

// Tests a box around v, not a sphere: each axis is checked alone. With fEps = 0 the result is
// false even for identical vectors, because the comparison is strict.
inline bool Vector3::IsEqualTo( const Vector3 &v, float fEps ) const
{
    return std::fabs(x - v.x) < fEps && std::fabs(y - v.y) < fEps && std::fabs(z - v.z) < fEps;
}

} } // namespace Corvane::EngineCore
