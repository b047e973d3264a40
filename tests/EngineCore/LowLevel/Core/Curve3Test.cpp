/*
 * Checks a curve of 3D points in four kinds: polyline, B-spline, Bezier and Catmull-Rom. A curve
 * gets its kind and then its points, and the tests read it back through its length, its position
 * at a parameter from 0 to 1, and its bounding box. That parameter measures distance along the
 * curve, so expected positions follow from lengths worked out by hand. Later tests edit, copy or
 * retype a curve whose length has already been read, which exposes any table left over from before
 * the change.
 */
#include "EngineCore/LowLevel/Core/Curve3.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Corvane::EngineCore;

namespace {

// The check is EXPECT_TRUE because gtest's ASSERT macros compile only in functions returning void,
// and this one returns the curve.
Curve3 Make( uint8_t iType, std::initializer_list<Vector3> aPoints )
{
    Curve3 c;
    c.SetType(iType);
    for (const Vector3 &p : aPoints) EXPECT_TRUE(c.AddPoint(p));
    return c;
}

void ExpectNear( const Vector3 &a, const Vector3 &b, float fEps )
{
    EXPECT_NEAR(a.x, b.x, fEps); EXPECT_NEAR(a.y, b.y, fEps); EXPECT_NEAR(a.z, b.z, fEps);
}

} // namespace

TEST(Curve3, FewPoints)
{
    for (uint8_t iType = 0; iType < 4; ++iType)
    {
        Curve3 c;
        c.SetType(iType);
        EXPECT_EQ(c.Evaluate(0.5f), Vector3(0, 0, 0));
        EXPECT_EQ(c.GetLength(), 0.0f);
        c.AddPoint(Vector3(1, 2, 3));
        EXPECT_EQ(c.Evaluate(0.7f), Vector3(1, 2, 3));
        c.AddPoint(Vector3(3, 2, 3));
        // Two points give a straight line whatever the kind: a quarter of the way from x = 1 to x
        // = 3 is 1.5.
        ExpectNear(c.Evaluate(0.25f), Vector3(1.5f, 2, 3), 1e-6f);
        EXPECT_FLOAT_EQ(c.GetLength(), 2.0f);
    }
}

TEST(Curve3, PolylineRunsAtConstantSpeed)
{
    Curve3 c = Make(Curve3::kTypePolyLine, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 3, 0) });
    EXPECT_FLOAT_EQ(c.GetLength(), 4.0f);
    // The length is 1 + 3 = 4, so 0.25 is distance 1, exactly the corner. Below, 0.625 is distance
    // 2.5: the whole first segment and 1.5 up the second.
    ExpectNear(c.Evaluate(0.25f), Vector3(1, 0, 0), 1e-6f);
    ExpectNear(c.Evaluate(0.625f), Vector3(1, 1.5f, 0), 1e-6f);
    EXPECT_EQ(c.Evaluate(-1.0f), c.Evaluate(0.0f));
    EXPECT_EQ(c.Evaluate(2.0f), Vector3(1, 3, 0));
    EXPECT_EQ(c.GetBoundingBox().min, Vector3(0, 0, 0));
    EXPECT_EQ(c.GetBoundingBox().max, Vector3(1, 3, 0));
}

TEST(Curve3, EndsOfEachKind)
{
    const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, 1), p4(6, 1, 0);
    for (uint8_t iType : { Curve3::kTypeBSpline, Curve3::kTypeBezier, Curve3::kTypeCatmullRom })
    {
        Curve3 c = Make(iType, { p0, p1, p2, p3, p4 });
        // A uniform B-spline does not normally touch its control points, so reaching p0 and p4 has
        // to be checked for it too.
        ExpectNear(c.Evaluate(0.0f), p0, 1e-5f);
        ExpectNear(c.Evaluate(1.0f), p4, 1e-5f);
        ExpectNear(c.Evaluate(5.0f), p4, 1e-5f);
    }
    Curve3 b = Make(Curve3::kTypeBezier, { p0, p1, p2, p3 });
    ExpectNear(b.Evaluate(0.0f), p0, 1e-6f);
    ExpectNear(b.Evaluate(1.0f), p3, 1e-6f);
    // Five points: the last group is the straight segment p3 -> p4, reached at the end.
    Curve3 f = Make(Curve3::kTypeBezier, { p0, p1, p2, p3, p4 });
    const float fWhole = f.GetLength();
    const float fTail = (p4 - p3).Length();
    // Half the tail's length back from the end is the middle of p3 -> p4, whatever the length of
    // the cubic before it.
    ExpectNear(f.Evaluate(1.0f - 0.5f * fTail / fWhole), (p3 + p4) * 0.5f, 1e-2f);
    // Catmull-Rom passes through every point.
    Curve3 r = Make(Curve3::kTypeCatmullRom, { p0, p1, p2, p3, p4 });
    bool bPassed = false;
    // The points are about 9.2 apart in sum, so 2000 steps land roughly 0.005 apart, well inside
    // the 0.02 tolerance.
    for (int k = 0; k <= 2000 && !bPassed; ++k) bPassed = r.Evaluate(k / 2000.0f).IsEqualTo(p2, 2e-2f);
    EXPECT_TRUE(bPassed);
}

TEST(Curve3, EqualStepsGiveEqualDistances)
{
    Curve3 c = Make(Curve3::kTypeCatmullRom, { Vector3(0, 0, 0), Vector3(1, 4, 0), Vector3(5, 4, 0), Vector3(9, 0, 2) });
    const float fLength = c.GetLength();
    Vector3 vPrev = c.Evaluate(0.0f);
    for (int k = 1; k <= 20; ++k)
    {
        const Vector3 v = c.Evaluate(k / 20.0f);
        EXPECT_NEAR((v - vPrev).Length(), fLength / 20.0f, 0.03f * fLength / 20.0f) << k;   // a chord is a little shorter than its arc
        vPrev = v;
    }
}

TEST(Curve3, EditsKeepBoxAndLengthsCurrent)
{
    Curve3 c = Make(Curve3::kTypePolyLine, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 3, 0) });
    EXPECT_FLOAT_EQ(c.GetLength(), 4.0f);
    c.SetPointAt(2, Vector3(1, 5, 0));
    EXPECT_FLOAT_EQ(c.GetLength(), 6.0f);
    EXPECT_EQ(c.GetBoundingBox().max, Vector3(1, 5, 0));

    c.RemovePointAt(3);                                       // out of range: nothing removed
    EXPECT_EQ(c.GetPointCount(), 3u);
    c.RemovePointAt(0);
    EXPECT_EQ(c.GetPointCount(), 2u);
    // Removing a point has to shrink the box: its minimum x rises from 0 to 1.
    EXPECT_EQ(c.GetBoundingBox().min, Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(c.GetLength(), 5.0f);

    Curve3 d = c;                                             // deep copy
    c.RemoveAllPoints();
    EXPECT_TRUE(c.GetBoundingBox().IsZero());
    EXPECT_EQ(c.GetLength(), 0.0f);
    EXPECT_FLOAT_EQ(d.GetLength(), 5.0f);
}

// The position handed in may be a point of the same curve, which growing the point array moves.
TEST(Curve3, AddingOneOfItsOwnPoints)
{
    Curve3 c = Make(Curve3::kTypePolyLine, { Vector3(-1, 2, 3) });
    c.AddPoint(Vector3(4, -5, 6));
    for (int k = 0; k < 40; ++k) ASSERT_TRUE(c.AddPoint(c.GetPointAt(k % 2)));
    EXPECT_EQ(c.GetPointCount(), 42u);
    // The box is taken per axis, so this corner mixes both points: x and z from the first, y from
    // the second.
    EXPECT_EQ(c.GetBoundingBox().min, Vector3(-1, -5, 3));
    EXPECT_EQ(c.GetBoundingBox().max, Vector3(4, 2, 6));
}

TEST(Curve3, ChangingTheKindRebuildsTheTables)
{
    Curve3 c = Make(Curve3::kTypePolyLine, { Vector3(0, 0, 0), Vector3(2, 4, 0), Vector3(4, 0, 0) });
    const float fPolyline = c.GetLength();
    c.SetType(Curve3::kTypeBSpline);
    const float fSpline = c.GetLength();
    EXPECT_LT(fSpline, fPolyline - 0.5f);                    // the spline cuts the corner
    EXPECT_EQ(c.points[0].samples.GetCount(), 31u);
    EXPECT_EQ(c.points[2].samples.GetCount(), 0u);
    // The arc-length parameter now follows the spline: the middle is on it, not on the polyline.
    const Vector3 vMid = c.Evaluate(0.5f);
    // The three points mirror each other about x = 2, so half the spline's length ends there.
    EXPECT_NEAR(vMid.x, 2.0f, 1e-3f);
    EXPECT_LT(vMid.y, 4.0f);
}
