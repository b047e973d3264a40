/*
 * Tests shapes against six planes whose normals point into the visible volume. Setup takes the
 * planes from the camera matrices and Transform moves them; either changes the planes that all the
 * tests read, so Setup has to come first. A test rejects a shape only when it lies behind a single
 * plane, so a shape outside near an edge or corner can still count as intersecting.
 */
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Capsule.h"
#include "EngineCore/LowLevel/Core/Cylinder.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Signed distances of the eight corners, in the order min/max of x, then y, then z (z fastest).
inline void CornerDistances( const Plane &p, const Box &b, float aOut[8] )
{
    const float aX[2] = { b.min.x, b.max.x }, aY[2] = { b.min.y, b.max.y }, aZ[2] = { b.min.z, b.max.z };
    for (int k = 0; k < 8; ++k)
        aOut[k] = p.normal.x * aX[k >> 2] + p.normal.y * aY[(k >> 1) & 1] + p.normal.z * aZ[k & 1] + p.distance;
}

} // namespace

void Frustum::Setup( const Matrix44 &mView, const Matrix44 &mProjection )
{
    const Matrix44 m = mProjection * mView;
    Vector4 r[4];
    // Gathers row i of the matrix, whose elements are stored column by column.
    for (int i = 0; i < 4; ++i) r[i].Set(m.e[i], m.e[4 + i], m.e[8 + i], m.e[12 + i]);
    // In clip space a visible point has -w <= x <= w, and the same for y and z. Row 3 minus row 0
    // is w - x, which is positive on the inner side of x = w.
    const Vector4 aEquations[6] = { r[3] - r[0], r[3] + r[0], r[3] + r[1], r[3] - r[1], r[3] - r[2], r[3] + r[2] };
    for (int k = 0; k < 6; ++k)
        aPlanes[k].Set(Vector3(aEquations[k].x, aEquations[k].y, aEquations[k].z), aEquations[k].w);
}

void Frustum::Transform( const Matrix44 &m )
{
    Matrix44 k(m);
    // A matrix without an inverse leaves the planes as they were.
    if (!k.Invert()) return;
    k.Transpose();                                                  // normals go through the inverse transpose
    for (Plane &p : aPlanes)
    {
        // For a unit normal, -distance along it is a point on the plane. That point goes through m
        // itself, and the new distance makes the moved plane pass through it.
        const Vector3 q = m.TransformVector44(p.normal * -p.distance);
        Vector3 n = k.TransformVector33(p.normal);
        n.Normalize();
        p.normal = n;
        p.distance = -n.DotProduct(q);
    }
}

// A positive margin also accepts points up to that far behind a plane; a negative one shrinks the
// volume.
bool Frustum::IsInside( const Vector3 &p, float fMargin ) const
{
    for (const Plane &pl : aPlanes)
        if (pl.ComputePointDistance(p) < -fMargin) return false;
    return true;
}

bool Frustum::IntersectFast( const Sphere &s ) const
{
    for (const Plane &pl : aPlanes)
        if (pl.ComputePointDistance(s.center) <= -s.radius) return false;
    return true;
}

uint8_t Frustum::Intersect( const Sphere &s ) const
{
    int iInside = 0;
    for (const Plane &pl : aPlanes)
    {
        const float d = pl.ComputePointDistance(s.center);
        // With radius 2, a distance of -2 is outside, 1 crosses the plane and 3 is fully in front.
        // Touching from behind counts as outside.
        if (d <= -s.radius) return kOutside;
        if (d > s.radius) ++iInside;
    }
    return iInside == 6 ? kInside : kIntersecting;
}

bool Frustum::IntersectFast( const Box &b ) const
{
    const float aX[2] = { b.min.x, b.max.x }, aY[2] = { b.min.y, b.max.y }, aZ[2] = { b.min.z, b.max.z };
    for (const Plane &pl : aPlanes)
    {
        // The plane is left at the first corner in front of it.
        bool bAnyFront = false;
        // The bits of k pick the corner: k = 5 is binary 101, so max x, min y and max z.
        for (int k = 0; k < 8 && !bAnyFront; ++k)
            bAnyFront = pl.normal.x * aX[k >> 2] + pl.normal.y * aY[(k >> 1) & 1] + pl.normal.z * aZ[k & 1] + pl.distance > 0.0f;
        if (!bAnyFront) return false;
    }
    return true;
}

uint8_t Frustum::Intersect( const Box &b ) const
{
    int iInside = 0;
    for (const Plane &pl : aPlanes)
    {
        float d[8];
        CornerDistances(pl, b, d);
        int iFront = 0;
        for (int k = 0; k < 8; ++k) iFront += d[k] > 0.0f;
        // Corners exactly on the plane count as behind it.
        if (iFront == 0) return kOutside;
        if (iFront == 8) ++iInside;
    }
    return iInside == 6 ? kInside : kIntersecting;
}

bool Frustum::IntersectFast( const Capsule &c ) const
{
    for (const Plane &pl : aPlanes)
    {
        const float f = pl.ComputePointDistance(c.bound2);
        const float g = pl.ComputePointDistance(c.bound1);
        // The product exceeds the squared radius only if both ends lie on the same side and at
        // least one is farther off than the radius. The nearer end then decides: radius 2 with
        // distances -3 and -5 gives 15 > 4 and -3 < -2, so outside.
        if (c.radius * c.radius < f * g)
        {
            const float fNear = (std::fabs(f) >= std::fabs(g)) ? g : f;
            if (fNear < -c.radius) return false;
        }
    }
    return true;
}

// Outside only when the whole cylinder lies behind one plane: the centre's distance is below minus
// the cylinder's half-extent along that normal, r.sqrt(1 - (n.a)^2) + h.|n.a|.
uint8_t Frustum::Intersect( const Cylinder &c ) const
{
    const Vector3 vCenter = c.GetCenter();
    const Vector3 vAxis = c.GetAxis();
    const float h = c.GetLength() * 0.5f;
    for (const Plane &pl : aPlanes)
    {
        const float w = pl.normal.DotProduct(vAxis);
        // Rounding can push w * w just above 1 when axis and normal are parallel; fabs keeps the
        // root from becoming NaN.
        const float fExtent = c.radius * std::sqrt(std::fabs(1.0f - w * w)) + h * std::fabs(w);
        if (pl.ComputePointDistance(vCenter) < -fExtent) return kOutside;
    }
    // Also returned for a cylinder wholly inside; kInside is never given here.
    return kIntersecting;
}

}} // namespace Corvane::EngineCore
