#pragma once
// Two-component float vector: positions, sizes and texture coordinates. A plain value type copied
// bitwise; the default constructor leaves the components unset.

#include <cmath>

namespace Corvane { namespace EngineCore {

class Vector2
{
public:
    // Construction and assignment
                Vector2         ( )                                 { }
                Vector2         ( float fX, float fY )              : x(fX), y(fY) { }
    explicit    Vector2         ( const float *p )                  : x(p[0]), y(p[1]) { }
    Vector2    &Set             ( float fX, float fY )              { x = fX; y = fY; return *this; }
    Vector2    &SetNull         ( )                                 { x = 0.0f; y = 0.0f; return *this; }

    // Raw access: the components follow x contiguously
    operator    float *         ( )                                 { return &x; }
    operator    const float *   ( ) const                           { return &x; }

    // Arithmetic, component by component; dividing by a float multiplies by its plain reciprocal
    Vector2     operator+       ( ) const                           { return *this; }
    Vector2     operator-       ( ) const                           { return Vector2(-x, -y); }
    Vector2     operator+       ( const Vector2 &v ) const          { return Vector2(x + v.x, y + v.y); }
    Vector2     operator-       ( const Vector2 &v ) const          { return Vector2(x - v.x, y - v.y); }
    Vector2     operator*       ( const Vector2 &v ) const          { return Vector2(x * v.x, y * v.y); }
    Vector2     operator/       ( const Vector2 &v ) const          { return Vector2(x / v.x, y / v.y); }
    Vector2    &operator+=      ( const Vector2 &v )                { x += v.x; y += v.y; return *this; }
    Vector2    &operator-=      ( const Vector2 &v )                { x -= v.x; y -= v.y; return *this; }
    Vector2     operator*       ( float s ) const                   { return Vector2(x * s, y * s); }
    Vector2     operator/       ( float s ) const                   { float k = 1.0f / s; return Vector2(x * k, y * k); }
    Vector2    &operator*=      ( float s )                         { x *= s; y *= s; return *this; }
    Vector2    &operator/=      ( float s )                         { float k = 1.0f / s; x *= k; y *= k; return *this; }
    bool        operator==      ( const Vector2 &v ) const          { return x == v.x && y == v.y; }
    bool        operator!=      ( const Vector2 &v ) const          { return x != v.x || y != v.y; }

    // Length and normalisation (the constant 1e-10 is added before the root)
    float       SqrLength       ( ) const                           { return x * x + y * y; }
    float       Length          ( ) const                           { return std::sqrt(SqrLength()); }
    Vector2    &Normalize       ( )                                 { return *this *= NormalizeFactor(); }
    Vector2    &SetLength       ( float fLength )                   { return *this *= NormalizeFactor() * fLength; }

    // Tests (the Eps forms are strict: |d| < 1e-6)
    bool        IsNull          ( ) const                           { return x == 0.0f && y == 0.0f; }
    bool        IsNullEps       ( ) const                           { return std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f; }
    bool        IsUniform       ( ) const                           { return x == y; }
    bool        IsUniformEps    ( ) const                           { return std::fabs(x - y) < 1e-6f; }
    bool        IsEqualTo       ( const Vector2 &v, float fEps ) const { return std::fabs(x - v.x) < fEps && std::fabs(y - v.y) < fEps; }

    // Geometry
    float       DotProduct      ( const Vector2 &v ) const          { return x * v.x + y * v.y; }
    float       SqrDistTo       ( const Vector2 &p ) const          { return (p - *this).SqrLength(); }
    float       DistTo          ( const Vector2 &p ) const          { return (p - *this).Length(); }
    float       DistToLine      ( const Vector2 &a, const Vector2 &b ) const; // a = b is undefined
    bool        InInsideEllipsoid( const Vector2 &vCenter, const Vector2 &vRadii ) const; // boundary inside

    // Diagnostics
    void        DebugPrint      ( ) const;

    float       x;
    float       y;

private:
    float       NormalizeFactor ( ) const;
};

// The constant enters the sum before the test: a zero vector stays zero and a very short one comes
// out a little shorter than 1 instead of blowing up.
inline float Vector2::NormalizeFactor( ) const
{
    float s = x * x + y * y + 1e-10f;
    return (s > 1e-10f) ? float(1.0 / std::sqrt(double(s))) : 0.0f;
}

} } // namespace Corvane::EngineCore
