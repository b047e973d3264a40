#pragma once
// Rotation value: x, y, z and the scalar part w, identity (0, 0, 0, 1). a * b is the Hamilton
// product b (x) a, so the matrix of a * b is the matrix of a times the matrix of b. The axis
// getters are the rows of the rotation matrix (the axes of the rotated frame); TransformVector
// applies q (x) v (x) conj(q), the inverse of that matrix's rotation.

#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class Quaternion
{
public:
    // Construction and plain access
                Quaternion      ( )                                 { }
                Quaternion      ( float fX, float fY, float fZ, float fW ) : x(fX), y(fY), z(fZ), w(fW) { }
    explicit    Quaternion      ( const float *p )                  : x(p[0]), y(p[1]), z(p[2]), w(p[3]) { }
    operator    float *         ( )                                 { return &x; }
    operator    const float *   ( ) const                           { return &x; }
    Quaternion &Set             ( float fX, float fY, float fZ, float fW ) { x = fX; y = fY; z = fZ; w = fW; return *this; }
    Quaternion &SetNeutral      ( )                                 { x = 0.0f; y = 0.0f; z = 0.0f; w = 1.0f; return *this; }

    // Arithmetic
    Quaternion  operator*       ( const Quaternion &q ) const;      // Hamilton product q (x) this
    Quaternion &operator*=      ( const Quaternion &q )             { return *this = *this * q; }
    Quaternion  operator+       ( const Quaternion &q ) const       { return Quaternion(x + q.x, y + q.y, z + q.z, w + q.w); }
    Quaternion  operator-       ( const Quaternion &q ) const       { return Quaternion(q.x - x, q.y - y, q.z - z, q.w - w); } // q minus this
    Quaternion  operator*       ( float s ) const                   { return Quaternion(x * s, y * s, z * s, w * s); }
    Quaternion &operator*=      ( float s )                         { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternion  operator/       ( float s ) const                   { Quaternion q(*this); return q /= s; }
    Quaternion &operator/=      ( float s );                        // |s| < 1e-6 leaves it unchanged

    // Magnitude, sign and inverse
    float       SqrMagnitude    ( ) const                           { return x * x + y * y + z * z + w * w; }
    float       Magnitude       ( ) const                           { return std::sqrt(SqrMagnitude()); }
    Quaternion &Normalize       ( );                                // left unchanged when |q|^2 <= 1e-6
    Quaternion &Neg             ( )                                 { x = -x; y = -y; z = -z; w = -w; return *this; }
    Quaternion &Invert          ( )                                 { w = -w; return *this; }  // (x, y, z, -w): same rotation as the conjugate
    Quaternion  GetInverse      ( ) const                           { return Quaternion(x, y, z, -w); }
    Quaternion  GetConjugate    ( ) const                           { return Quaternion(-x, -y, -z, w); }

    // Tests
    bool        IsNeutral       ( ) const                           { return x == 0.0f && y == 0.0f && z == 0.0f && std::fabs(w) == 1.0f; }
    bool        IsNeutralEps    ( ) const;
    bool        IsNormalizedEps ( ) const                           { return std::fabs(SqrMagnitude() - 1.0f) < 1e-6f; }
    bool        IsEqualTo       ( const Quaternion &q, float fEps ) const;
    Quaternion &Round           ( int iDigits );

    // Axes of the rotated frame (unit for a unit quaternion) and vector rotation
    Vector3     GetXAxis        ( ) const;
    Vector3     GetYAxis        ( ) const;
    Vector3     GetZAxis        ( ) const;
    Vector3     TransformVector ( const Vector3 &v ) const;          // q (x) v (x) conj(q)

    // Conversions (angles in radians)
    Quaternion &SetAxisAngle    ( const Vector3 &vAxis, float fAngle ); // axis need not be unit; null axis gives identity
    bool        GetAxisAngle    ( Vector3 &vAxis, float &fAngle ) const; // false for (near) identity
    Quaternion &SetAxis         ( const Vector3 &vX, const Vector3 &vY, const Vector3 &vZ );
    Quaternion &SetAngles       ( float fX, float fY, float fZ );   // X(ax) * Z(az) * Y(ay)
    Quaternion &SetAngles       ( const Vector3 &v )                { return SetAngles(v.x, v.y, v.z); }
    bool        GetAngles       ( Vector3 &vOut ) const;
    Quaternion &SetYawPitchRoll ( float fYaw, float fPitch, float fRoll );
    bool        GetYawPitchRoll ( float &fYaw, float &fPitch, float &fRoll ) const; // zeros when upside down

    // Interpolation
    Quaternion &Lerp            ( const Quaternion &a, const Quaternion &b, float t ); // normalised, no sign flip
    Quaternion &Slerp           ( const Quaternion &a, const Quaternion &b, float t ); // shorter arc, not normalised
    void        Scale           ( float s );                        // this ^ s

    // Diagnostics
    void        DebugPrint      ( ) const;
    static bool TestValidity    ( );                                // SetAngles / GetAngles round trips, logged

    float       x;
    float       y;
    float       z;
    float       w;
};

inline Quaternion Quaternion::operator*( const Quaternion &b ) const
{
    const Quaternion &a = *this;
    return Quaternion(b.y * a.z - b.z * a.y + a.w * b.x + b.w * a.x,
                      b.z * a.x - b.x * a.z + a.w * b.y + b.w * a.y,
                      a.y * b.x - a.x * b.y + a.w * b.z + b.w * a.z,
                      a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
}

inline Vector3 Quaternion::GetXAxis( ) const
{
    return Vector3(x * x + w * w - z * z - y * y, 2.0f * (x * y - w * z), 2.0f * (x * z + y * w));
}

inline Vector3 Quaternion::GetYAxis( ) const
{
    return Vector3(2.0f * (x * y + w * z), y * y + w * w - x * x - z * z, 2.0f * (y * z - x * w));
}

inline Vector3 Quaternion::GetZAxis( ) const
{
    return Vector3(2.0f * (x * z - w * y), 2.0f * (y * z + x * w), z * z + w * w - x * x - y * y);
}

} } // namespace Corvane::EngineCore
