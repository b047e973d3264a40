/*
 * Builds normalised planes, sorts points by side with a small tolerance, and intersects three
 * planes.
 */
#include "EngineCore/LowLevel/Core/Plane.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

Plane &Plane::Set( const Vector3 &n, const Vector3 &p )
{
    normal = n;
    normal.Normalize();
    // Needs the unit normal: n = (0, 2, 0) through (0, 3, 0) gives distance -3.
    distance = -normal.DotProduct(p);
    return *this;
}

Plane &Plane::Set( const Vector3 &n, float d )
{
    normal = n;
    distance = d;
    // Squared length, so n = (0, 2, 0) with d = -6 has s = 4 and k = 0.5, giving (0, 1, 0) and -3.
    const float s = normal.SqrLength();
    if (std::fabs(s - 1.0f) < 1e-6f) return *this;
    // Scaling both keeps the plane where it was; a zero normal collapses to (0, 0, 0), 0.
    const float k = (s > 1e-10f) ? float(1.0 / std::sqrt(double(s))) : 0.0f;
    normal *= k;
    distance *= k;
    return *this;
}

Plane::Side Plane::ComputePointSide( const Vector3 &p ) const
{
    const float s = ComputePointDistance(p);
    if (s > 1e-6f)  return kSideFront;
    if (s < -1e-6f) return kSideBack;
    return kSideOnPlane;
}

bool Plane::ComputeIntersectionPoint( const Plane &p2, const Plane &p3, Vector3 &vOut ) const
{
    const Vector3 &n1 = normal, &n2 = p2.normal, &n3 = p3.normal;
    const Vector3 c23 = n2.CrossProduct(n3);
    const float fDet = n1.DotProduct(c23);
    // Near zero, two normals are almost parallel or all three almost coplanar; vOut stays
    // untouched.
    if (std::fabs(fDet) < 1e-6f) return false;
    const Vector3 c31 = n3.CrossProduct(n1);
    const Vector3 c12 = n1.CrossProduct(n2);
    // Dotted with n1, the c31 and c12 terms vanish, leaving -distance as the plane equation
    // requires; likewise for the others.
    vOut = -(c23 * distance + c31 * p2.distance + c12 * p3.distance) * (1.0f / fDet);
    return true;
}

}} // namespace Corvane::EngineCore
