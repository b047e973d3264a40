/*
 * Measures distances and nearest points against lines, segments and triangle edges, and rotates a
 * vector about an axis. The segment query projects onto a normalised direction and clamps to the
 * ends; the triangle query runs it on three edges and keeps the nearest result.
 */
#include "EngineCore/LowLevel/Core/Vector3.h"

#include "EngineCore/LowLevel/Core/Log.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

float Vector3::DistToLine( const Vector3 &a, const Vector3 &b ) const
{
    Vector3 d = b - a;
    // Left unclamped, so the line is infinite: for a=(0,0,0), b=(2,0,0) and the point (4,3,0), t
    // is 8/4 = 2 and the distance is 3.
    float   t = (*this - a).DotProduct(d) / d.DotProduct(d);
    return (*this - (a + d * t)).Length();
}

Vector3 Vector3::ClosestPointOnSegment( const Vector3 &a, const Vector3 &b ) const
{
    Vector3 d = b - a;
    float   fLength = d.Length();
    // For coincident ends n is the zero vector, so t is 0 and the result is a.
    Vector3 n = d.Normalized();
    float   t = (*this - a).DotProduct(n);
    if (t < 0.0f)     return a;
    if (t > fLength)  return b;
    return a + n * t;
}

Vector3 Vector3::ClosestPointOnTriangle( const Vector3 &a, const Vector3 &b, const Vector3 &c ) const
{
    Vector3 p0 = ClosestPointOnSegment(a, b);
    Vector3 p1 = ClosestPointOnSegment(b, c);
    Vector3 p2 = ClosestPointOnSegment(c, a);
    float   d1 = DistTo(p1);
    float   d2 = DistTo(p2);
    Vector3 vBest = p0;
    float   fBest = DistTo(p0);
    // Ties keep the earlier edge
    if (fBest > d1) { vBest = p1; fBest = d1; }
    if (fBest > d2) { vBest = p2; }
    return vBest;
}

Vector3 &Vector3::RotateAroundVector( const Vector3 &a, float fAngle )
{
    // The sine and cosine stay in double precision; each component is rounded once when stored
    const double c = std::cos(double(fAngle));
    const double s = std::sin(double(fAngle));
    // Copied because x and y are overwritten while later components still need the old values.
    const Vector3 p = *this;
    const float d = a.DotProduct(p);
    x = float(c * ((a.z * a.z + a.y * a.y) * p.x - (a.y * p.y + a.z * p.z) * a.x) + a.x * d + s * (a.y * p.z - a.z * p.y));
    y = float(c * ((a.z * a.z + a.x * a.x) * p.y - (a.x * p.x + a.z * p.z) * a.y) + a.y * d + s * (a.z * p.x - a.x * p.z));
    z = float(c * ((a.y * a.y + a.x * a.x) * p.z - (a.y * p.y + a.x * p.x) * a.z) + a.z * d + s * (a.x * p.y - a.y * p.x));
    return *this;
}

void Vector3::DebugPrint( ) const
{
    Log::MessageF(1, "%f %f %f", double(x), double(y), double(z));
}

} } // namespace Corvane::EngineCore
