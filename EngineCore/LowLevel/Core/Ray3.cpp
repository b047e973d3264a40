#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Cylinder.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kNoHit = 3.4028235e38f;

inline float Min3( float a, float b, float c ) { return std::fmin(a, std::fmin(b, c)); }
inline float Max3( float a, float b, float c ) { return std::fmax(a, std::fmax(b, c)); }

// The segment's range on one axis lies wholly outside the triangle's; touching passes.
inline bool OutsideOnAxis( float o, float e, float a, float b, float c )
{
    const float lo = Min3(a, b, c), hi = Max3(a, b, c);
    return (o < lo && e < lo) || (o > hi && e > hi);
}

} // namespace

float Ray3::SqrDistTo( const Vector3 &p ) const
{
    const Vector3 vDir = GetDirection();
    const float t = vDir.DotProduct(p - origin);
    const Vector3 vClosest = (t > 0.0f) ? origin + vDir * t : origin;
    return (p - vClosest).SqrLength();
}

float Ray3::DistTo( const Vector3 &p ) const
{
    return std::sqrt(SqrDistTo(p));
}

Vector3 Ray3::ComputeTriangleNormal( const Vector3 &a, const Vector3 &b, const Vector3 &c )
{
    return (b - a).Normalized().CrossProduct((c - b).Normalized()).Normalized();
}

bool Ray3::Intersect( const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &n, float &fSqrDist, bool bCull ) const
{
    if (OutsideOnAxis(origin.x, endPoint.x, a.x, b.x, c.x)) return false;
    if (OutsideOnAxis(origin.y, endPoint.y, a.y, b.y, c.y)) return false;
    if (OutsideOnAxis(origin.z, endPoint.z, a.z, b.z, c.z)) return false;

    const Vector3 d = endPoint - origin;
    const float fDen = n.DotProduct(d);
    if (bCull && fDen > 1e-10f) return false;               // running with the normal: the back face
    if (std::fabs(fDen) < 1e-10f) return false;             // parallel to the plane
    const float t = -(n.DotProduct(origin) - n.DotProduct(a)) / fDen;
    if (t <= -1e-10f) return false;
    const Vector3 p = origin + d * t;
    fSqrDist = (p - origin).SqrLength();
    if (d.SqrLength() < fSqrDist) return false;             // beyond the end point

    const Vector3 *aCorners[4] = { &a, &b, &c, &a };
    for (int k = 0; k < 3; ++k)
    {
        const Vector3 &x = *aCorners[k], &y = *aCorners[k + 1];
        if ((x - y).CrossProduct(x - p).DotProduct(n) < -1e-10f) return false;
    }
    return true;
}

bool Ray3::Intersect( const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &n, bool bCull ) const
{
    float d;
    return Intersect(a, b, c, n, d, bCull);
}

bool Ray3::Intersect( const Vector3 &a, const Vector3 &b, const Vector3 &c, float &fSqrDist, bool bCull ) const
{
    return Intersect(a, b, c, ComputeTriangleNormal(a, b, c), fSqrDist, bCull);
}

bool Ray3::Intersect( const Vector3 &a, const Vector3 &b, const Vector3 &c, bool bCull ) const
{
    float d;
    return Intersect(a, b, c, ComputeTriangleNormal(a, b, c), d, bCull);
}

bool Ray3::Intersect( const Sphere &s ) const
{
    float d;
    return Intersect(s, d);
}

bool Ray3::Intersect( const Sphere &s, float &fSqrDist ) const
{
    const Vector3 vDir = GetDirection();
    const Vector3 l = s.center - origin;
    const float r2 = s.radius * s.radius;
    const float l2 = l.SqrLength();
    if (r2 > l2) { fSqrDist = 0.0f; return true; }          // the origin is inside
    const float tca = l.DotProduct(vDir);
    if (tca < 0.0f) { fSqrDist = kNoHit; return false; }
    const float h = r2 - l2 + tca * tca;
    if (!(h > 0.0f)) { fSqrDist = kNoHit; return false; }   // tangent or passing by
    const float t0 = tca - std::sqrt(h);
    fSqrDist = t0 * t0;
    return GetSqrLength() >= fSqrDist;
}

// Line against a finite cylinder in the cylinder's frame (U, V across the axis, W along it).
bool Ray3::Intersect( const Cylinder &c ) const
{
    const Vector3 w = (c.bound2 - c.bound1).Normalized();
    const Vector3 vDir = (endPoint - origin).Normalized();
    // Without an axis or a direction there is no line to test.
    if (w.IsNull() || vDir.IsNull()) return false;

    Vector3 u;
    if (std::fabs(w.y) <= std::fabs(w.x))
    {
        const float k = 1.0f / std::sqrt(w.x * w.x + w.z * w.z);
        u.Set(-w.z * k, 0.0f, w.x * k);
    }
    else
    {
        const float k = 1.0f / std::sqrt(w.y * w.y + w.z * w.z);
        u.Set(0.0f, w.z * k, -w.y * k);
    }
    const Vector3 v = w.CrossProduct(u);

    const Vector3 d(u.DotProduct(vDir), v.DotProduct(vDir), w.DotProduct(vDir));
    const Vector3 vCenter = (c.bound1 + c.bound2) * 0.5f;
    const float h = (c.bound2 - c.bound1).Length() * 0.5f;
    const Vector3 q = origin - vCenter;
    const Vector3 p(u.DotProduct(q), v.DotProduct(q), w.DotProduct(q));
    const float r2 = c.radius * c.radius;

    const float a0 = p.x * p.x + p.y * p.y - r2;
    const float a1 = p.x * d.x + p.y * d.y;
    const float a2 = d.x * d.x + d.y * d.y;

    if (std::fabs(d.z) >= 0.9999999999f) return r2 >= p.x * p.x + p.y * p.y;    // along the axis
    if (std::fabs(d.z) <= 1e-10f)                                               // across the axis
    {
        if (std::fabs(p.z) > h) return false;
        return a1 * a1 - a0 * a2 >= 0.0f;
    }

    int iCount = 0;
    const float t0 = (h - p.z) / d.z, t1 = (-h - p.z) / d.z;
    for (float t : { t0, t1 })
    {
        const float x = p.x + t * d.x, y = p.y + t * d.y;
        if (x * x + y * y <= r2) ++iCount;                  // through an end disc
    }
    const float tMin = std::fmin(t0, t1), tMax = std::fmax(t0, t1);
    const float g = a1 * a1 - a0 * a2;
    if (g > 0.0f)
    {
        const float fRoot = std::sqrt(g);
        for (float t : { (-a1 - fRoot) / a2, (-a1 + fRoot) / a2 })
            if (tMin <= t && t <= tMax) ++iCount;
    }
    else if (g == 0.0f)
    {
        const float t = -a1 / a2;
        if (tMin <= t && t <= tMax) ++iCount;
    }
    return iCount > 0;
}

bool Ray3::Intersect( const Cylinder &c, float &fSqrDist ) const
{
    if (!Intersect(c)) return false;
    fSqrDist = (origin - c.GetCenter()).SqrLength();
    return true;
}

bool Ray3::Intersect( const Plane &p, float &fSqrDist, bool bCull ) const
{
    const Vector3 d = endPoint - origin;
    const float fDen = p.normal.DotProduct(d);
    if (bCull && fDen > 1e-10f) return false;
    if (std::fabs(fDen) < 1e-10f) return false;
    const float t = -(p.normal.DotProduct(origin) + p.distance) / fDen;
    if (t <= -1e-10f) return false;
    fSqrDist = (d * t).SqrLength();
    return d.SqrLength() >= fSqrDist;
}

namespace {

// One slab bound of the Liang-Barsky clip; false rejects. The bound is compared as a quotient:
// the two bounds of a flat box's slab are then the same float, and a line crossing it keeps the
// one-point interval (a product form rounds one side past the other and misses the box).
inline bool Clip( float fDen, float fNum, float &t0, float &t1 )
{
    if (fDen > 0.0f)
    {
        const float t = fNum / fDen;
        if (t > t1) return false;
        if (t > t0) t0 = t;
        return true;
    }
    if (fDen < 0.0f)
    {
        const float t = fNum / fDen;
        if (t < t0) return false;
        if (t < t1) t1 = t;
        return true;
    }
    return !(fNum > 0.0f);
}

} // namespace

bool Ray3::Intersect( const Box &b, float &fSqrDist ) const
{
    const float L = (origin - endPoint).Length();
    const Vector3 d = (endPoint - origin).Normalized() * L;
    const Vector3 p = origin - (b.min + b.max) * 0.5f;
    const Vector3 e = b.GetSize() * 0.5f;
    float t0 = 0.0f, t1 = kNoHit;
    if (!Clip(d.x, -p.x - e.x, t0, t1) || !Clip(-d.x, p.x - e.x, t0, t1) ||
        !Clip(d.y, -p.y - e.y, t0, t1) || !Clip(-d.y, p.y - e.y, t0, t1) ||
        !Clip(d.z, -p.z - e.z, t0, t1) || !Clip(-d.z, p.z - e.z, t0, t1))
        return false;
    if (t0 == 0.0f && t1 == kNoHit) return false;           // only a zero-length segment gets here
    fSqrDist = (t0 > 0.0f) ? (t0 * L) * (t0 * L) : 0.0f;
    return fSqrDist <= L * L;
}

// Parameter along this ray's unit direction of the point nearest the other ray's line.
bool Ray3::Intersect( const Ray3 &o, float &fValue ) const
{
    const Vector3 d1 = GetDirection(), d2 = o.GetDirection();
    if (d1.SqrLength() < 1e-6f) return false;
    const Vector3 n = d1.CrossProduct(d2);
    const float fDen = n.SqrLength();
    if (fDen < 1e-10f) return false;                        // parallel lines have no single closest point
    fValue = (o.origin - origin).CrossProduct(d2).DotProduct(n) / fDen;
    return true;
}

}} // namespace Corvane::EngineCore
