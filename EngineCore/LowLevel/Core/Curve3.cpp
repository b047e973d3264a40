#include "EngineCore/LowLevel/Core/Curve3.h"
#include "EngineCore/LowLevel/Core/Math.h"

namespace Corvane { namespace EngineCore {

Curve3::Curve3( )
    : type(kTypePolyLine), flags(0), reserved(0), boundingBox(Vector3(0.0f), Vector3(0.0f))
{
}

// Tables measured for one kind are wrong for another: a change of kind marks them stale.
void Curve3::SetType( uint8_t iType )
{
    if (iType != type) InvalidateArcLength();
    type = iType;
}

bool Curve3::AddPoint( const Vector3 &p )
{
    Point oPoint;
    oPoint.position = p;
    if (points.Add(oPoint) == Array<Point, 0>::kInvalidIndex) return false;
    // p may name a point of this curve, which the append can move: use the stored copy.
    const Vector3 &q = oPoint.position;
    if (points.GetCount() == 1) boundingBox = Box(q, q);
    else boundingBox.Extend(q);
    InvalidateArcLength();
    return true;
}

void Curve3::SetPointAt( uint32_t i, const Vector3 &p )
{
    points[i].position = p;
    RecomputeBoundingBox();
    InvalidateArcLength();
}

void Curve3::RemovePointAt( uint32_t i )
{
    if (i < points.GetCount()) points.RemoveAt(i);
    RecomputeBoundingBox();
    InvalidateArcLength();
}

void Curve3::RemoveAllPoints( )
{
    points.RemoveAll(true, true);
    boundingBox = Box(Vector3(0.0f), Vector3(0.0f));
    InvalidateArcLength();
}

void Curve3::RecomputeBoundingBox( )
{
    if (points.IsEmpty()) { boundingBox = Box(Vector3(0.0f), Vector3(0.0f)); return; }
    boundingBox = Box(points[0].position, points[0].position);
    for (uint32_t k = 1; k < points.GetCount(); ++k) boundingBox.Extend(points[k].position);
}

void Curve3::RecomputeArcLength( )
{
    flags &= uint8_t(~1u);
    const uint32_t n = points.GetCount();
    if (n <= 1) return;

    points[0].length = 0.0f;
    points[0].samples.RemoveAll(false, true);
    const float fLast = float(n - 1);
    for (uint32_t k = 0; k + 1 < n; ++k)
    {
        points[k + 1].samples.RemoveAll(false, true);
        float L = 0.0f;
        if (type == kTypePolyLine)
        {
            L = (points[k + 1].position - points[k].position).Length();
        }
        else
        {
            Vector3 P = Evaluate(float(k) / fLast, false);
            for (uint32_t j = 1; j <= kChordsPerSegment; ++j)
            {
                const Vector3 Q = Evaluate((float(k) + float(j) / float(kChordsPerSegment)) / fLast, false);
                L += (Q - P).Length();
                points[k].samples.Add(points[k].length + L);   // a sample that cannot be stored is skipped
                P = Q;
            }
        }
        points[k + 1].length = points[k].length + L;
    }
    flags |= 1u;
}

float Curve3::GetLength( )
{
    if (points.GetCount() < 2) return 0.0f;
    if ((flags & 1u) == 0) RecomputeArcLength();
    return points.GetLast().length;
}

Vector3 Curve3::Evaluate( float t, bool bArcLength )
{
    const uint32_t n = points.GetCount();
    if (n == 0) return Vector3(0.0f);
    if (n == 1) return points[0].position;
    t = Math::Clamp(t, 0.0f, 1.0f);
    if (n == 2) return points[0].position + (points[1].position - points[0].position) * t;

    float J;
    if (!bArcLength)
    {
        J = t * float(n - 1);
    }
    else
    {
        if ((flags & 1u) == 0) RecomputeArcLength();
        const float Q = t * points[n - 1].length;
        uint32_t lo = 0, hi = n;
        while (hi != lo + 1)
        {
            const uint32_t mid = (lo + hi) / 2;
            if (points[mid].length <= Q) lo = mid;
            else hi = mid;
        }
        const Array<float, 0> &s = points[lo].samples;
        const uint32_t m = s.GetCount();
        if (lo == n - 1)
        {
            J = float(n - 1);
        }
        else if (m < 3)
        {
            J = float(lo) + (Q - points[lo].length) * Math::InvIfNotNull(points[lo + 1].length - points[lo].length);
        }
        else
        {
            // s(-1) is the segment's start length; find the last sample not beyond Q.
            int32_t i = -1;
            while (i + 1 < int32_t(m) && s[uint32_t(i + 1)] <= Q) ++i;
            if (i == int32_t(m) - 1)
            {
                J = float(lo + 1);
            }
            else
            {
                const float fFrom = (i < 0) ? points[lo].length : s[uint32_t(i)];
                const float f = (Q - fFrom) * Math::InvIfNotNull(s[uint32_t(i + 1)] - fFrom);
                J = float(lo) + (float(i + 1) + f) / float(m);
            }
        }
    }

    // Rounding (or positions that are not numbers) must not carry J off the curve.
    if (!(J >= 0.0f)) J = 0.0f;
    if (J > float(n - 1)) J = float(n - 1);
    const uint32_t e = uint32_t(J);
    const uint32_t b = (e + 1 < n - 1) ? e + 1 : n - 1;
    const float u = J - float(e);
    const Vector3 &pe = points[e].position, &pb = points[b].position;

    switch (type)
    {
        case kTypeBSpline:
        {
            if (e == b) return pe;
            const Vector3 P0 = (e == 0) ? pe * 2.0f - pb : points[e - 1].position;
            const Vector3 P3 = (b + 1 == n) ? pb * 2.0f - pe : points[b + 1].position;
            return Vector3(Math::EvaluateBSpline(P0.x, pe.x, pb.x, P3.x, u), Math::EvaluateBSpline(P0.y, pe.y, pb.y, P3.y, u),
                           Math::EvaluateBSpline(P0.z, pe.z, pb.z, P3.z, u));
        }
        case kTypeBezier:
        {
            const uint32_t k = 3 * (e / 3);
            const uint32_t g = (n - 1 - k < 3) ? n - 1 - k : 3;
            const float v = (g == 0) ? 0.0f : (J - float(k)) / float(g);
            const Vector3 P0 = points[k].position;
            const Vector3 P1 = (k + 1 < n) ? points[k + 1].position : P0;
            const Vector3 P2 = (k + 2 < n) ? points[k + 2].position : P1;
            const Vector3 P3 = (k + 3 < n) ? points[k + 3].position : P2;
            return Vector3(Math::EvaluateBezier(P0.x, P1.x, P2.x, P3.x, v), Math::EvaluateBezier(P0.y, P1.y, P2.y, P3.y, v),
                           Math::EvaluateBezier(P0.z, P1.z, P2.z, P3.z, v));
        }
        case kTypeCatmullRom:
        {
            if (e == b) return pe;
            const Vector3 P0 = (e == 0) ? pe : points[e - 1].position;
            const Vector3 P3 = (b + 1 == n) ? pb : points[b + 1].position;
            return Vector3(Math::EvaluateCatmullRom(P0.x, pe.x, pb.x, P3.x, u), Math::EvaluateCatmullRom(P0.y, pe.y, pb.y, P3.y, u),
                           Math::EvaluateCatmullRom(P0.z, pe.z, pb.z, P3.z, u));
        }
        default:
            // Polylines, and kinds without a rule of their own.
            if (e == b) return pe;
            return pe + (pb - pe) * u;
    }
}

}} // namespace Corvane::EngineCore
