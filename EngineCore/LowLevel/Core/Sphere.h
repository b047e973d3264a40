#pragma once
// Bounding sphere: a centre and a radius; default and Reset give all zeros.

#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class Sphere
{
public:
    // Construction and access
                Sphere          ( )                                 : center(0.0f), radius(0.0f) { }
                Sphere          ( const Vector3 &c, float r )       : center(c), radius(r) { }
    const Vector3 &GetCenter    ( ) const                           { return center; }
    float       GetRadius       ( ) const                           { return radius; }
    void        SetCenter       ( const Vector3 &c )                { center = c; }
    void        SetRadius       ( float r )                         { radius = r; }
    void        Reset           ( )                                 { center.SetNull(); radius = 0.0f; }

    // Growth and test
    Sphere     &Extend          ( const Vector3 &p );               // grows around its own centre
    Sphere     &Extend          ( const Sphere &o );                // cheap bound: longest side of the box around both
    bool        Intersect       ( const Sphere &o ) const;          // strict: touching spheres do not intersect

    Vector3     center;
    float       radius;
};

}} // namespace Corvane::EngineCore
