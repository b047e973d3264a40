/*
 * Supplies inline arithmetic, comparison and the dot product on four floats, treating w like the
 * other components. Operators without assignment build new values, while the assigning ones and
 * the setters modify the object and return it for chaining. Length, cross product and similar
 * geometry are not offered here; they are reached through the Vector3 view, which shares this
 * object's memory and ignores w. Only the quotients that return a new value go through Math for
 * their reciprocals.
 */
#pragma once
// Four-component float vector: homogeneous points and plane equations. A plain value type copied
// bitwise; the default constructor leaves the components unset. Usable in place as a Vector2 or a
// Vector3 (its leading components).

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

class Vector4
{
public:
    // Construction and assignment
                Vector4         ( )                                 { }
                Vector4         ( float fX, float fY, float fZ, float fW ) : x(fX), y(fY), z(fZ), w(fW) { }
    // Fills w as well, so a homogeneous point with w = 1 needs the four-value form.
    explicit    Vector4         ( float f )                         : x(f), y(f), z(f), w(f) { }
    // Reads four consecutive floats; a three-float array is too short.
    explicit    Vector4         ( const float *p )                  : x(p[0]), y(p[1]), z(p[2]), w(p[3]) { }
    Vector4    &Set             ( float fX, float fY, float fZ, float fW ) { x = fX; y = fY; z = fZ; w = fW; return *this; }
    Vector4    &Set             ( const float *p )                  { x = p[0]; y = p[1]; z = p[2]; w = p[3]; return *this; }
    Vector4    &SetNull         ( )                                 { x = 0.0f; y = 0.0f; z = 0.0f; w = 0.0f; return *this; }

    // Raw access and in-place views
    operator    float *         ( )                                 { return &x; }
    // Points at the live components, with indices 0 to 3 reaching x, y, z and w.
    operator    const float *   ( ) const                           { return &x; }
    operator    Vector2 &       ( )                                 { return *reinterpret_cast<Vector2 *>(this); }
    operator    const Vector2 & ( ) const                           { return *reinterpret_cast<const Vector2 *>(this); }
    // Nothing is divided by w: the view shows x, y and z as stored. Changes made through it, such
    // as normalising, leave w untouched.
    operator    Vector3 &       ( )                                 { return *reinterpret_cast<Vector3 *>(this); }
    operator    const Vector3 & ( ) const                           { return *reinterpret_cast<const Vector3 *>(this); }

    // Arithmetic, component by component. The non-assigning quotients use the guarded reciprocal
    // (0 below 1e-6), so a near-zero divisor gives zeros; the assigning ones divide plainly.
    Vector4     operator+       ( ) const                           { return *this; }
    Vector4     operator-       ( ) const                           { return Vector4(-x, -y, -z, -w); }
    Vector4     operator+       ( const Vector4 &v ) const          { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector4     operator-       ( const Vector4 &v ) const          { return Vector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vector4     operator*       ( const Vector4 &v ) const          { return Vector4(x * v.x, y * v.y, z * v.z, w * v.w); }
    Vector4     operator/       ( const Vector4 &v ) const;
    Vector4    &operator+=      ( const Vector4 &v )                { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    Vector4    &operator-=      ( const Vector4 &v )                { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    Vector4    &operator*=      ( const Vector4 &v )                { x *= v.x; y *= v.y; z *= v.z; w *= v.w; return *this; }
    Vector4    &operator/=      ( const Vector4 &v )                { x /= v.x; y /= v.y; z /= v.z; w /= v.w; return *this; }
    Vector4     operator*       ( float s ) const                   { return Vector4(x * s, y * s, z * s, w * s); }
    // Because of the guard, v / s and v /= s disagree for a near-zero s: this form gives zeros,
    // the assigning one very large values, infinities or NaN.
    Vector4     operator/       ( float s ) const                   { float k = Math::InvIfNotNull(s); return Vector4(x * k, y * k, z * k, w * k); }
    Vector4    &operator*=      ( float s )                         { x *= s; y *= s; z *= s; w *= s; return *this; }
    // The reciprocal is taken once, so a zero s turns non-zero components into infinities and zero
    // components into NaN.
    Vector4    &operator/=      ( float s )                         { float k = 1.0f / s; x *= k; y *= k; z *= k; w *= k; return *this; }
    bool        operator==      ( const Vector4 &v ) const          { return x == v.x && y == v.y && z == v.z && w == v.w; }
    // Defined as the negation of ==, so a NaN component makes it true.
    bool        operator!=      ( const Vector4 &v ) const          { return !(*this == v); }

    // Tests and products
    bool        IsNull          ( ) const                           { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }
    bool        IsEqualTo       ( const Vector4 &v, float fEps ) const;
    // With a plane in one operand and a point with w = 1 in the other, this evaluates the plane
    // equation: (0,1,0,-2) and (5,3,7,1) give 3 - 2 = 1.
    float       DotProduct      ( const Vector4 &v ) const          { return x * v.x + y * v.y + z * v.z + w * v.w; }

    // Diagnostics
    void        DebugPrint      ( ) const;

    // Keep these four adjacent and in this order; the pointer, Vector2 and Vector3 conversions all
    // rely on it.
    float       x;
    float       y;
    float       z;
    float       w;
};

inline Vector4 Vector4::operator/( const Vector4 &v ) const
{
    // Each divisor is guarded separately, so one zero does not spoil the rest: (2,4,6,8) /
    // (2,0,3,4) gives (1,0,2,2).
    return Vector4(x * Math::InvIfNotNull(v.x), y * Math::InvIfNotNull(v.y), z * Math::InvIfNotNull(v.z), w * Math::InvIfNotNull(v.w));
}

inline bool Vector4::IsEqualTo( const Vector4 &v, float fEps ) const
{
    // All four differences must be strictly below fEps; a NaN in either vector gives false.
    return std::fabs(x - v.x) < fEps && std::fabs(y - v.y) < fEps && std::fabs(z - v.z) < fEps && std::fabs(w - v.w) < fEps;
}

} } // namespace Corvane::EngineCore
