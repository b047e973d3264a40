/*
 * Answers overlap and containment questions about axis-aligned bounds and grows those bounds,
 * using per-axis comparisons on two public corners. The queries take the corners as they stand and
 * do not reorder them, so both must be set first. Extend and AddBox change the box in place and
 * return it, so calls can be chained.
 */
#pragma once
// Axis-aligned box of two corners, min <= max per axis once set. The default constructor leaves
// the corners unset; an all-zero box stands for "no bounds" where bounds are merged.

#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

class Box
{
public:
    // Construction
                Box             ( )                                 { }
                Box             ( const Vector3 &vMin, const Vector3 &vMax ) : min(vMin), max(vMax) { }

    // Queries
    Vector3     GetCenter       ( ) const                           { return (min + max) * 0.5f; }
    Vector3     GetSize         ( ) const                           { return Vector3(std::fabs(max.x - min.x), std::fabs(max.y - min.y), std::fabs(max.z - min.z)); }
    float       GetDiagonalLength( ) const                          { return min.DistTo(max); }
    bool        IsZero          ( ) const                           { return min.IsNull() && max.IsNull(); }
    bool        Contains        ( const Vector3 &p ) const;         // faces inclusive
    bool        Intersects      ( const Box &o ) const;             // touching counts
    bool        IntersectsSphere( const Sphere &s ) const;          // touching counts
    bool        ContainsBox     ( const Box &o, float fTolerance ) const;

    // Edits
    Box        &Extend          ( const Vector3 &p );
    Box        &AddBox          ( const Box &o );                   // a bound of o that compares false keeps ours

    Vector3     min;
    Vector3     max;
};

inline bool Box::Contains( const Vector3 &p ) const
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

inline bool Box::Intersects( const Box &o ) const
{
    return max.x >= o.min.x && min.x <= o.max.x && max.y >= o.min.y && min.y <= o.max.y && max.z >= o.min.z && min.z <= o.max.z;
}

// Sums the squared distance from the sphere's center to the nearest point of the box; an axis on
// which the center lies between the faces adds nothing. For a box from 0 to 2 on each axis, center
// (3, 1, 1) and radius 1, only x counts: d = 1, and 1 >= 1 is a hit.
inline bool Box::IntersectsSphere( const Sphere &s ) const
{
    float d = 0.0f;
    const Vector3 &c = s.center;
    for (int k = 0; k < 3; ++k)
    {
        // Indexing from the address of x needs x, y and z to lie side by side as floats in
        // Vector3.
        const float v = (&c.x)[k], lo = (&min.x)[k], hi = (&max.x)[k];
        if (v < lo)      d += (v - lo) * (v - lo);
        else if (v > hi) d += (v - hi) * (v - hi);
    }
    return s.radius * s.radius >= d;
}

// A positive t loosens each face: on one axis, [0, 10] contains [-0.05, 10] at t = 0.1. A negative
// t demands a margin instead.
inline bool Box::ContainsBox( const Box &o, float t ) const
{
    return min.x <= o.min.x + t && min.y <= o.min.y + t && min.z <= o.min.z + t &&
           max.x >= o.max.x - t && max.y >= o.max.y - t && max.z >= o.max.z - t;
}

// Min and max are tested separately, without else, so a box that starts inverted (min above max)
// takes both corners from its first point.
inline Box &Box::Extend( const Vector3 &p )
{
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
    return *this;
}

inline Box &Box::AddBox( const Box &o )
{
    if (o.min.x < min.x) min.x = o.min.x;
    if (o.min.y < min.y) min.y = o.min.y;
    if (o.min.z < min.z) min.z = o.min.z;
    if (o.max.x > max.x) max.x = o.max.x;
    if (o.max.y > max.y) max.y = o.max.y;
    if (o.max.z > max.z) max.z = o.max.z;
    return *this;
}

}} // namespace Corvane::EngineCore
