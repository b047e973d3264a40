#pragma once
// View volume as six planes whose normals point inward. After Setup the order is right, left,
// bottom, top, far, near. The tests read the planes in order and stop at the first rejection.

#include "EngineCore/LowLevel/Core/Plane.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Box;
class Capsule;
class Cylinder;
class Matrix44;
class Sphere;

class Frustum
{
public:
    enum Result : uint8_t
    {
        kOutside        = 0,
        kIntersecting   = 1,
        kInside         = 2
    };

    // Construction and planes
                Frustum         ( )                                 { }
                Frustum         ( const Matrix44 &mView, const Matrix44 &mProjection ) { Setup(mView, mProjection); }
    Plane      &GetPlane        ( uint8_t i )                       { return aPlanes[i]; }  // unchecked
    const Plane &GetPlane       ( uint8_t i ) const                 { return aPlanes[i]; }
    void        SetPlane        ( uint8_t i, const Plane &p )       { aPlanes[i] = p; }
    void        Setup           ( const Matrix44 &mView, const Matrix44 &mProjection ); // planes of projection * view
    void        Transform       ( const Matrix44 &m );              // unchanged when m is singular

    // Tests: IntersectFast is false only when certainly outside
    bool        IsInside        ( const Vector3 &p, float fMargin ) const;
    bool        IsInside        ( const Vector3 &p ) const          { return IsInside(p, 0.0f); }
    bool        IntersectFast   ( const Sphere &s ) const;
    bool        IntersectFast   ( const Box &b ) const;
    bool        IntersectFast   ( const Capsule &c ) const;
    bool        IntersectFast   ( const Cylinder &c ) const         { return Intersect(c) != kOutside; }
    uint8_t     Intersect       ( const Box &b ) const;             // Result
    uint8_t     Intersect       ( const Sphere &s ) const;          // Result
    uint8_t     Intersect       ( const Cylinder &c ) const;        // kOutside or kIntersecting

private:
    Plane       aPlanes[6];
};

}} // namespace Corvane::EngineCore
