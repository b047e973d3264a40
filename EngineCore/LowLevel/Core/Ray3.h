#pragma once
// Directed segment from an origin to an end point: the picking and ray-cast primitive. Tests that
// report a distance report the squared distance from the origin; the triangle, sphere, plane and
// box tests accept a hit only within the segment's length.

#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class Box;
class Cylinder;
class Plane;
class Sphere;

class Ray3
{
public:
    // Construction and access
                Ray3            ( )                                 : origin(0.0f), endPoint(0.0f) { }
                Ray3            ( const Vector3 &o, const Vector3 &e ) : origin(o), endPoint(e) { }
                Ray3            ( const Vector3 &o, const Vector3 &vDir, float fLength ) : origin(o), endPoint(o + vDir * fLength) { } // vDir used as given
    Vector3    &GetOrigin       ( )                                 { return origin; }
    const Vector3 &GetOrigin    ( ) const                           { return origin; }
    Vector3    &GetEndPoint     ( )                                 { return endPoint; }
    const Vector3 &GetEndPoint  ( ) const                           { return endPoint; }
    Vector3     GetDirection    ( ) const                           { return (endPoint - origin).Normalized(); } // (0, 0, 0) for a zero length
    float       GetSqrLength    ( ) const                           { return (origin - endPoint).SqrLength(); }
    float       GetLength       ( ) const                           { return (origin - endPoint).Length(); }
    Ray3       &SetLength       ( float fLength )                   { endPoint = origin + GetDirection() * fLength; return *this; }
    Ray3        GetInverse      ( ) const                           { return Ray3(endPoint, origin); }
    float       SqrDistTo       ( const Vector3 &p ) const;         // to the half-line from the origin
    float       DistTo          ( const Vector3 &p ) const;

    // Triangles (counter-clockwise about the normal; edges and the end point count)
    bool        Intersect       ( const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &n, float &fSqrDist, bool bCullBackFaces ) const;
    bool        Intersect       ( const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &n, bool bCullBackFaces ) const;
    bool        Intersect       ( const Vector3 &a, const Vector3 &b, const Vector3 &c, float &fSqrDist, bool bCullBackFaces ) const;
    bool        Intersect       ( const Vector3 &a, const Vector3 &b, const Vector3 &c, bool bCullBackFaces ) const;
    static Vector3 ComputeTriangleNormal( const Vector3 &a, const Vector3 &b, const Vector3 &c );

    // Volumes and planes
    bool        Intersect       ( const Sphere &s ) const;
    bool        Intersect       ( const Sphere &s, float &fSqrDist ) const;     // 0 from inside; 3.4028235e38 on a miss in front
    bool        Intersect       ( const Cylinder &c ) const;                    // the whole line
    bool        Intersect       ( const Cylinder &c, float &fSqrDist ) const;   // distance to the cylinder's centre
    bool        Intersect       ( const Plane &p, float &fSqrDist, bool bCullBackFaces ) const;
    bool        Intersect       ( const Box &b, float &fSqrDist ) const;        // entry point; 0 from inside
    bool        Intersect       ( const Ray3 &o, float &fValue ) const;         // closest approach along this ray's line

    Vector3     origin;
    Vector3     endPoint;
};

}} // namespace Corvane::EngineCore
