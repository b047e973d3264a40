#pragma once
// Values that cross the script boundary the same way in every package that places things: spaces,
// the four rotation forms (angles in degrees), blend factors and colour components. Each function
// takes and gives plain values, for the Lua bindings and the native ones alike.

#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Corvane { namespace EngineCore {

class Transform;

namespace ScriptAPIConversions {

constexpr float kDegreesToRadians   = 0.017453292f;                 // pi / 180 in single precision
constexpr float kRadiansToDegreesNegated = -57.295780181884766f;    // -180 / pi in single precision

// Spaces: 0 global, 1 parent, any other value local. A setter brings a point from the space into
// local space, a getter takes a local point out to it; all four parts of the transform apply.
void        PointToLocal        ( const Transform &t, Vector3 &v, uint32_t iSpace );
void        PointFromLocal      ( const Transform &t, Vector3 &v, uint32_t iSpace );
void        RotationToLocal     ( const Transform &t, Quaternion &q, uint32_t iSpace );
void        RotationFromLocal   ( const Transform &t, Quaternion &q, uint32_t iSpace );

// Rotation forms, each giving the rotation the engine stores (the inverse of what the script
// writes for the Euler, axis and angle, and quaternion forms)
Quaternion  RotationFromEuler       ( float fX, float fY, float fZ );
Quaternion  RotationFromYawPitchRoll( float fYaw, float fPitch, float fRoll );
Quaternion  RotationFromAxisAngle   ( float fAxisX, float fAxisY, float fAxisZ, float fAngle );
Quaternion  RotationFromQuaternion  ( float fX, float fY, float fZ, float fW );     // a null quaternion gives the identity
// And back: Euler angles in degrees and the script's quaternion of a stored rotation
Vector3     EulerFromRotation       ( const Quaternion &q );
inline Quaternion QuaternionFromRotation( const Quaternion &q )      { return Quaternion(q.x, q.y, q.z, -q.w); }

// VLMX::AIVariable::TruncateToInteger in line, for the conversions every call makes: toward zero,
// INT64_MIN for NaN and past the 64-bit range (what the processor's own truncation gives)
[[gnu::always_inline]] inline int64_t TruncateToInteger( float f )
{
#if defined(__x86_64__)
    return _mm_cvttss_si64(_mm_set_ss(f));
#else
    return VLMX::AIVariable::TruncateToInteger(f);
#endif
}

// A blend factor: 0 when not above 0 (NaN included), 1 when not below 1
inline float ClampFactor            ( float f )                     { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }

// Colours: components 0 to 1 (x 255, truncated, clamped), read back as byte / 255
inline GFXColor ColorFromComponents ( float r, float g, float b, float a ) { return GFXColor(r, g, b, a); }
inline float ComponentFromByte      ( uint8_t i )                   { return GFXColor::ByteToFloat(i); }
inline void  ComponentsFromColor    ( GFXColor c, float (&aRGB)[3] ) { aRGB[0] = c.GetRF(); aRGB[1] = c.GetGF(); aRGB[2] = c.GetBF(); }

// A bit number of a 16-bit clip mask: truncated toward zero; numbers outside 0 to 15 (NaN, 2^32
// included) give 16, which names no bit
inline uint32_t ClipMaskBitFromNumber( float f )                    { return (f > -1.0f && f < 16.0f) ? uint32_t(int(f)) : 16u; }

} // namespace ScriptAPIConversions

}} // namespace Corvane::EngineCore
