/*
 * Cuts convex polygons by planes and tests a triangle against a box. The single-plane clip does
 * the geometric work; the frustum and box forms only supply six planes through a small functor,
 * and ClipSixPlanes feeds each result into the next clip. These forms share the scratch list of
 * the Clipper, so one object cannot run two of them at once. The overlap test at the end is a free
 * function and uses none of that state.
 */
#include "EngineCore/LowLevel/Core/Clipper.h"
#include "EngineCore/LowLevel/Core/Frustum.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

Clipper &Clipper::operator=( const Clipper &o )
{
    if (&o == this) return *this;
    oScratch.RemoveAll(false, true);
    oScratch.Append(o.oScratch);
    return *this;
}

// Sutherland-Hodgman against one plane: only points strictly in front pass unchanged.
bool Clipper::ClipPolygon( const Plane &oPlane, const Polygon &oInput, Polygon &oOutput ) const
{
    // The output is cleared before the input is read, so the two must be different lists here.
    oOutput.RemoveAll(false, true);
    const uint32_t n = oInput.GetCount();
    if (n == 0) return false;

    // Starting from the last point makes the first step handle the closing edge.
    Vector3 vPrev = oInput[n - 1];
    float fPrev = oPlane.ComputePointDistance(vPrev);
    for (uint32_t k = 0; k < n; ++k)
    {
        const Vector3 &vCur = oInput[k];
        const float fCur = oPlane.ComputePointDistance(vCur);
        if (fCur > 0.0f)
        {
            if (fPrev <= 0.0f)
            {
                // The divisor equals fCur - fPrev, which is above zero because the edge crosses
                // from behind or on the plane to the front. With fPrev = -1 and fCur = 3, the step
                // back from vCur is 3/4 of the edge, which lands at distance 0.
                const Vector3 d = vCur - vPrev;
                oOutput.Add(vCur - d * (fCur / oPlane.normal.DotProduct(d)));
            }
            oOutput.Add(vCur);
        }
        else if (fPrev > 0.0f)
        {
            // The same cut for an edge that leaves the front side. If vCur lies exactly on the
            // plane, the cut point is vCur itself.
            const Vector3 d = vPrev - vCur;
            oOutput.Add(vPrev - d * (fPrev / oPlane.normal.DotProduct(d)));
        }
        vPrev = vCur;
        fPrev = fCur;
    }
    return !oOutput.IsEmpty();
}

namespace {

struct FrustumPlanes
{
    const Frustum &oFrustum;
    Plane operator()( uint8_t i ) const { return oFrustum.GetPlane(i); }
};

struct BoxPlanes
{
    const Box &oBox;
    Plane operator()( uint8_t i ) const { return Clipper::GetBoxFacePlane(oBox, i); }
};

} // namespace

// The six clips alternate between the scratch list and the output, ending in the output.
template<class PlaneSource> bool Clipper::ClipSixPlanes( const PlaneSource &oPlanes, const Polygon &oInput, Polygon &oOutput )
{
    // Only this clip reads oInput, so it may be the same list as oOutput. After a false result the
    // output may still hold old points or those of an earlier pass.
    if (!ClipPolygon(oPlanes(0), oInput, oScratch)) return false;
    for (uint8_t i = 1; i < 6; ++i)
    {
        const bool bIntoOutput = (i & 1) != 0;
        const bool bKept = bIntoOutput ? ClipPolygon(oPlanes(i), oScratch, oOutput) : ClipPolygon(oPlanes(i), oOutput, oScratch);
        if (!bKept) return false;
    }
    return true;
}

bool Clipper::ClipPolygon( const Frustum &oFrustum, const Polygon &oInput, Polygon &oOutput )
{
    return ClipSixPlanes(FrustumPlanes{ oFrustum }, oInput, oOutput);
}

bool Clipper::ClipPolygon( const Box &oBox, const Polygon &oInput, Polygon &oOutput )
{
    return ClipSixPlanes(BoxPlanes{ oBox }, oInput, oOutput);
}

Plane Clipper::GetBoxFacePlane( const Box &oBox, uint8_t iFace )
{
    switch (iFace)
    {
        // With max.x = 5, a point at x = 3 has distance -3 + 5 = 2 and is kept; x = 6 gives -1 and
        // is cut.
        case 0:  return Plane(Vector3(-1.0f, 0.0f, 0.0f), oBox.max.x);
        case 1:  return Plane(Vector3(0.0f, -1.0f, 0.0f), oBox.max.y);
        case 2:  return Plane(Vector3(0.0f, 0.0f, -1.0f), oBox.max.z);
        case 3:  return Plane(Vector3(1.0f, 0.0f, 0.0f), -oBox.min.x);
        case 4:  return Plane(Vector3(0.0f, 1.0f, 0.0f), -oBox.min.y);
        case 5:  return Plane(Vector3(0.0f, 0.0f, 1.0f), -oBox.min.z);
        default: return Plane(Vector3(0.0f, 1.0f, 0.0f), 0.0f);
    }
}

namespace {

// Interval of the three projections p0, p1, p2 against [-rad, rad]: separated only when strictly beyond.
inline bool Separated( float p0, float p1, float p2, float fRad )
{
    const float fMin = std::fmin(p0, std::fmin(p1, p2));
    const float fMax = std::fmax(p0, std::fmax(p1, p2));
    return fMin > fRad || fMax < -fRad;
}

} // namespace

// Looks for an axis on which the projections of triangle and box do not meet: nine edge cross
// products, three box axes and the triangle's normal. One such axis proves separation, so each
// test can return false at once.
bool TestTriangleBoxOverlap( const Box &oBox, const Vector3 &a, const Vector3 &b, const Vector3 &c )
{
    const Vector3 vCenter = (oBox.min + oBox.max) * 0.5f;
    const Vector3 h = oBox.GetSize() * 0.5f;
    // With the box's center as origin, its projection on any axis is the symmetric interval [-rad,
    // rad].
    const Vector3 v0 = a - vCenter, v1 = b - vCenter, v2 = c - vCenter;
    const Vector3 aEdges[3] = { v1 - v0, v2 - v1, v0 - v2 };

    // Nine axes: each edge crossed with the x, y and z axes.
    for (const Vector3 &ed : aEdges)
    {
        // The box's radius on an axis is the sum of its half sizes weighted by the absolute axis
        // components. A zero-length edge gives zeros throughout, which never count as separated.
        const float fx = std::fabs(ed.x), fy = std::fabs(ed.y), fz = std::fabs(ed.z);
        // edge x X axis = (0, ed.z, -ed.y)
        if (Separated(ed.z * v0.y - ed.y * v0.z, ed.z * v1.y - ed.y * v1.z, ed.z * v2.y - ed.y * v2.z, fz * h.y + fy * h.z)) return false;
        // edge x Y axis = (-ed.z, 0, ed.x)
        if (Separated(-ed.z * v0.x + ed.x * v0.z, -ed.z * v1.x + ed.x * v1.z, -ed.z * v2.x + ed.x * v2.z, fz * h.x + fx * h.z)) return false;
        // edge x Z axis = (ed.y, -ed.x, 0)
        if (Separated(ed.y * v0.x - ed.x * v0.y, ed.y * v1.x - ed.x * v1.y, ed.y * v2.x - ed.x * v2.y, fy * h.x + fx * h.y)) return false;
    }

    // The box's own axes.
    if (Separated(v0.x, v1.x, v2.x, h.x)) return false;
    if (Separated(v0.y, v1.y, v2.y, h.y)) return false;
    if (Separated(v0.z, v1.z, v2.z, h.z)) return false;

    // The triangle's plane against the box corners least and most along its normal.
    const Vector3 n = aEdges[0].CrossProduct(aEdges[1]);
    // With the normal (0, 0, 1), h.z = 1 and the triangle at z = 2, d is -2 and the farthest
    // corner gives 1 - 2 = -1: the whole box lies behind the plane, so there is no overlap.
    const float d = -n.DotProduct(v0);
    Vector3 vMin, vMax;
    for (int k = 0; k < 3; ++k)
    {
        const float fH = (&h.x)[k];
        const bool bPositive = (&n.x)[k] > 0.0f;
        (&vMin.x)[k] = bPositive ? -fH : fH;
        (&vMax.x)[k] = bPositive ? fH : -fH;
    }
    if (n.DotProduct(vMin) + d > 0.0f) return false;
    return n.DotProduct(vMax) + d >= 0.0f;
}

}} // namespace Corvane::EngineCore
