#pragma once
// Cylinder between the centres of its two end discs; default and Reset give all zeros.

#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class Cylinder
{
public:
    // Construction and access
                Cylinder        ( )                                 : bound1(0.0f), bound2(0.0f), radius(0.0f) { }
                Cylinder        ( const Vector3 &b1, const Vector3 &b2, float r ) : bound1(b1), bound2(b2), radius(r) { }
    const Vector3 &GetBound1    ( ) const                           { return bound1; }
    const Vector3 &GetBound2    ( ) const                           { return bound2; }
    float       GetRadius       ( ) const                           { return radius; }
    float       GetSqrRadius    ( ) const                           { return radius * radius; }
    void        SetBound1       ( const Vector3 &b )                { bound1 = b; }
    void        SetBound2       ( const Vector3 &b )                { bound2 = b; }
    void        SetRadius       ( float r )                         { radius = r; }
    void        Reset           ( )                                 { bound1.SetNull(); bound2.SetNull(); radius = 0.0f; }

    // Derived
    Vector3     GetAxis         ( ) const                           { return (bound2 - bound1).Normalized(); } // (0, 0, 0) when degenerate
    float       GetLength       ( ) const                           { return (bound2 - bound1).Length(); }
    float       GetSqrLength    ( ) const                           { return (bound2 - bound1).SqrLength(); }
    Vector3     GetCenter       ( ) const                           { return (bound1 + bound2) * 0.5f; }

    Vector3     bound1;
    Vector3     bound2;
    float       radius;
};

}} // namespace Corvane::EngineCore
