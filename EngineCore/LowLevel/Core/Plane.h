#pragma once
// Plane as a unit normal and a distance: the points p with normal.p + distance = 0. The positive
// side (the front) is where the normal points. Readable in place as the Vector4 (n.x, n.y, n.z, d).

#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Vector4.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Plane
{
public:
    enum Side : uint8_t
    {
        kSideOnPlane    = 0,                                        // within 1e-6
        kSideFront      = 1,
        kSideBack       = 2
    };

    // Construction
                Plane           ( )                                 : normal(0.0f, 1.0f, 0.0f), distance(0.0f) { }
                Plane           ( const Vector3 &n, const Vector3 &p ) { Set(n, p); }
                Plane           ( const Vector3 &n, float d )       { Set(n, d); }
    Plane      &Set             ( const Vector3 &n, const Vector3 &p ); // through p; n normalised
    Plane      &Set             ( const Vector3 &n, float d );      // a non-unit normal scales d too

    // Access
    const Vector3 &GetNormal    ( ) const                           { return normal; }
    float       GetDistToOrigin ( ) const                           { return distance; }
    Vector4    &AsVector4       ( )                                 { return *reinterpret_cast<Vector4 *>(this); }
    const Vector4 &AsVector4    ( ) const                           { return *reinterpret_cast<const Vector4 *>(this); }

    // Queries
    float       ComputePointDistance    ( const Vector3 &p ) const   { return normal.DotProduct(p) + distance; } // signed
    Side        ComputePointSide        ( const Vector3 &p ) const;
    bool        ComputeIntersectionPoint( const Plane &p2, const Plane &p3, Vector3 &vOut ) const; // false when |det| < 1e-6

    // Edits
    Plane      &TranslateAlongNormal    ( float t )                 { distance -= t; return *this; }
    Plane      &InvertNormal            ( )                         { normal = -normal; distance = -distance; return *this; }

    Vector3     normal;
    float       distance;
};

static_assert(sizeof(Plane) == sizeof(Vector4), "a plane reads in place as a four-vector");

}} // namespace Corvane::EngineCore
