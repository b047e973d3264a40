/*
 * Checks arithmetic, normalising, tolerances, closest points, distances and rotation for the two,
 * three and four component vectors. The types do not share their rules for tiny lengths and zero
 * divisors, so several cases exist to pin those differences. Many results are compared exactly,
 * with inputs chosen so that the expected floats come out without rounding, and tolerances appear
 * where they do not.
 */
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// The printers live in the vectors' own namespace because GoogleTest finds them by
// argument-dependent lookup. Failures then show the components.
static void PrintTo( const Vector2 &v, std::ostream *o ) { *o << "(" << v.x << ", " << v.y << ")"; }
static void PrintTo( const Vector3 &v, std::ostream *o ) { *o << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
static void PrintTo( const Vector4 &v, std::ostream *o ) { *o << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")"; }
} }

// The sizes leave no room for padding or a virtual table, which reading a vector through a float
// pointer relies on.
static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16);
static_assert(std::is_trivially_copyable_v<Vector3> && std::is_trivially_copyable_v<Vector4>);

TEST(Vector3, NormaliseThresholds)
{
    struct Case { Vector3 v, vExpected; } aCases[] = {
        { { 0, 0, 0 },            { 0, 0, 0 } },
        { { 1e-6f, 0, 0 },        { 0, 0, 0 } },           // squared length 1e-12
        { { 1e-5f, 0, 0 },        { 0, 0, 0 } },           // squared length 1e-10 is not above the limit
        { { 3, 0, 4 },            { 0.6f, 0, 0.8f } },
        { { 0, -2, 0 },           { 0, -1, 0 } },
    };
    for (const Case &c : aCases)
    {
        Vector3 v = c.v;
        EXPECT_EQ(v.Normalized(), c.vExpected) << c.v.x;
        EXPECT_EQ(v, c.v);                                 // Normalized leaves the vector alone
        EXPECT_EQ(v.Normalize(), c.vExpected) << c.v.x;
    }
    // The squared length is 4e-10, just above the limit, so this vector is scaled to length 1
    // instead of being zeroed.
    Vector3 v(2e-5f, 0, 0);
    EXPECT_NEAR(v.Normalize().x, 1.0f, 1e-6f);
}

TEST(Vector3, SetLength)
{
    Vector3 v(0, 0, 0);
    // A zero vector has no direction to stretch, so it stays zero whatever length is asked for.
    EXPECT_EQ(v.SetLength(5.0f), Vector3(0, 0, 0));
    v.Set(0, 2, 0);
    EXPECT_EQ(v.SetLength(5.0f), Vector3(0, 5, 0));
    v.Set(3, 0, 4);
    EXPECT_FLOAT_EQ(v.SetLength(10.0f).Length(), 10.0f);
}

TEST(Vector2, NormaliseAddsTheConstantFirst)
{
    // The squared length 1e-10 grows by a constant of the same size to 2e-10, so the result is 1 /
    // sqrt(2) and not 1. Short vectors shrink gradually here, without the cut-off Vector3 has.
    Vector2 v(1e-5f, 0);
    v.Normalize();
    EXPECT_NEAR(v.x, 0.70710677f, 1e-6f);
    EXPECT_EQ(v.y, 0.0f);
    v.Set(0, 0);
    // The added constant keeps the divisor above zero, so a zero vector gives zero and not NaN.
    EXPECT_EQ(v.Normalize(), Vector2(0, 0));
    v.Set(3, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    v.Set(0, 0);
    EXPECT_EQ(v.SetLength(3.0f), Vector2(0, 0));
    v.Set(0, 2);
    EXPECT_FLOAT_EQ(v.SetLength(3.0f).y, 3.0f);
}

TEST(Vector3, TolerancesAreStrict)
{
    Vector3 v(1, 2, 3);
    // A difference has to be below the tolerance, so with a tolerance of 0 a vector does not even
    // equal itself.
    EXPECT_FALSE(v.IsEqualTo(v, 0.0f));
    EXPECT_TRUE(v.IsEqualTo(Vector3(1.0000001f, 2, 3), 1e-6f));
    EXPECT_FALSE(Vector3(1e-6f, 0, 0).IsNullEps());
    EXPECT_TRUE(Vector3(9e-7f, -9e-7f, 0).IsNullEps());
    EXPECT_FALSE(Vector2(1e-6f, 0).IsNullEps());
    EXPECT_TRUE(Vector3(0, 0, 0).IsNull());
    EXPECT_FALSE(Vector3(0, 0, 1e-30f).IsNull());
    EXPECT_TRUE(Vector3(2, 2, 2).IsUniform());
    // 2.0000002f is the next float after 2, so the exact test sees a difference that the tolerant
    // one ignores.
    EXPECT_FALSE(Vector3(2, 2, 2.0000002f).IsUniform());
    EXPECT_TRUE(Vector3(2, 2, 2.0000002f).IsUniformEps());
    EXPECT_TRUE(Vector2(2, 2.0000002f).IsUniformEps());
    EXPECT_TRUE(Vector3(1, 5e-7f, 0).IsEqualToXAxis(1e-6f));
    EXPECT_FALSE(Vector3(1, 0, 0).IsEqualToYAxis(0.5f));
    EXPECT_TRUE(Vector3(0, 0, 0.9f).IsEqualToZAxis(0.2f));
}

TEST(Vector, DivisionRules)
{
    Vector4 v4(1, 2, 3, 4);
    // Operator / on Vector4 yields 0 wherever the divisor is close to zero, for a float as well as
    // per component: (1, 2, 3, 4) by (2, 0, 4, 1e-7) gives (0.5, 0, 0.75, 0).
    EXPECT_EQ(v4 / 0.0f, Vector4(0, 0, 0, 0));
    EXPECT_EQ(v4 / 5e-7f, Vector4(0, 0, 0, 0));
    EXPECT_EQ(v4 / Vector4(2, 0, 4, 1e-7f), Vector4(0.5f, 0, 0.75f, 0));
    Vector4 v4b = v4;
    // Operator /= has no such guard and gives infinity. Replacing v = v / f by v /= f therefore
    // changes the result for a zero divisor.
    v4b /= 0.0f;
    EXPECT_TRUE(std::isinf(v4b.x));
    v4b = v4;
    v4b /= Vector4(1, 0, 1, 1);
    EXPECT_TRUE(std::isinf(v4b.y));

    Vector3 v3 = Vector3(1, 2, 3) / 0.0f;
    // The smaller vectors do not guard operator / against a zero float either.
    EXPECT_TRUE(std::isinf(v3.x) && std::isinf(v3.y) && std::isinf(v3.z));
    EXPECT_TRUE(std::isinf((Vector2(1, 2) / 0.0f).x));
    // Division by a float multiplies by its rounded reciprocal
    EXPECT_EQ((Vector3(3, 6, 9) / 3.0f).x, 3.0f * (1.0f / 3.0f));
    EXPECT_EQ(Vector3(3, 6, 9) / Vector3(3, 3, 3), Vector3(1, 2, 3));
}

TEST(Vector, ArithmeticAndViews)
{
    Vector3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, Vector3(5, 7, 9));
    EXPECT_EQ(a - b, Vector3(-3, -3, -3));
    EXPECT_EQ(a * b, Vector3(4, 10, 18));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    Vector3 c = a;
    c += 1.0f;
    EXPECT_EQ(c, Vector3(2, 3, 4));
    c -= 2.0f;
    EXPECT_EQ(c, Vector3(0, 1, 2));
    EXPECT_EQ(Vector3(7.0f), Vector3(7, 7, 7));
    EXPECT_EQ(a.DotProduct(b), 32.0f);
    EXPECT_EQ(Vector3(1, 0, 0).CrossProduct(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    EXPECT_EQ(a.CrossProduct(b), Vector3(-3, 6, -3));
    // The part along the normal is reversed: the dot product is -1, so twice the normal is added
    // to (1, -1, 0).
    EXPECT_EQ(Vector3(1, -1, 0).Reflect(Vector3(0, 1, 0)), Vector3(1, 1, 0));
    // Twice the step of (3, 3, 3) is added to a, which runs past b.
    EXPECT_EQ(a.Lerp(b, 2.0f), Vector3(7, 8, 9));           // not clamped
    EXPECT_EQ(Vector4(1, 2, 3, 4).DotProduct(Vector4(1, 1, 1, 1)), 10.0f);

    // The views share storage with the vector they come from
    Vector4 v4(1, 2, 3, 4);
    Vector3 &r3 = v4;
    r3.z = 9.0f;
    Vector2 &r2 = v4;
    r2.x = 8.0f;
    EXPECT_EQ(v4, Vector4(8, 2, 9, 4));
    Vector2 &r23 = a;
    r23.y = 7.0f;
    // The write through the two-component view changed a, and the pointer checks below read this
    // new value.
    EXPECT_EQ(a, Vector3(1, 7, 3));
    const float *p = a;
    EXPECT_EQ(p[2], 3.0f);
    EXPECT_EQ(Vector3(p), a);
    EXPECT_EQ(Vector4(static_cast<const float *>(v4)), v4);
}

TEST(Vector3, ClosestPoints)
{
    const Vector3 a(0, 0, 0), b(10, 0, 0);
    EXPECT_EQ(Vector3(5, 3, 0).ClosestPointOnSegment(a, b), Vector3(5, 0, 0));
    EXPECT_EQ(Vector3(-2, 3, 0).ClosestPointOnSegment(a, b), a);
    // The projection lies at 1.25 of the segment and is clamped to 1. Exact equality demands the
    // end point itself, with no rounding.
    EXPECT_EQ(Vector3(12.5f, 3, 1).ClosestPointOnSegment(a, b), b);     // exactly b
    // With both ends equal the squared length is zero, and dividing by it would give NaN.
    EXPECT_EQ(Vector3(12.5f, 3, 1).ClosestPointOnSegment(a, a), a);     // degenerate segment

    // A point above the centroid gets a point of the boundary, not the centroid
    const Vector3 t0(0, 0, 0), t1(3, 0, 0), t2(0, 3, 0);
    EXPECT_EQ(Vector3(1, 1, 1).ClosestPointOnTriangle(t0, t1, t2).z, 0.0f);
    EXPECT_NE(Vector3(1, 1, 1).ClosestPointOnTriangle(t0, t1, t2), Vector3(1, 1, 0));
    // In the plane the point is 0.5 from the edge on the X axis, 1 from the one on the Y axis and
    // about 1.06 from the slanted one, so the first wins.
    EXPECT_EQ(Vector3(1, 0.5f, 1).ClosestPointOnTriangle(t0, t1, t2), Vector3(1, 0, 0));
    // Equal distances keep the earlier edge: the corner a is on edges a-b and c-a alike
    EXPECT_EQ(Vector3(-1, -1, 0).ClosestPointOnTriangle(t0, t1, t2), t0);
    // This point lies inside the triangle and is still moved to the edge, 0.3 away, since only the
    // boundary is considered.
    EXPECT_TRUE(Vector3(0.3f, 2.0f, 0).ClosestPointOnTriangle(t0, t1, t2).IsEqualTo(Vector3(0, 2, 0), 1e-6f));
    EXPECT_TRUE(Vector3(2, 2, 0).ClosestPointOnTriangle(t0, t1, t2).IsEqualTo(Vector3(1.5f, 1.5f, 0), 1e-6f));
}

TEST(Vector, Distances)
{
    EXPECT_FLOAT_EQ(Vector3(0, 5, 0).DistToLine(Vector3(-1, 0, 0), Vector3(1, 0, 0)), 5.0f);
    // The line runs on past its two points: the distance is 3, where a segment would give about
    // 6.7.
    EXPECT_FLOAT_EQ(Vector3(7, 0, 3).DistToLine(Vector3(0, 0, 0), Vector3(1, 0, 0)), 3.0f);
    EXPECT_FLOAT_EQ(Vector2(0, 0).DistToLine(Vector2(0, 2), Vector2(2, 0)), std::sqrt(2.0f));
    EXPECT_EQ(Vector3(1, 2, 3).SqrDistTo(Vector3(2, 4, 6)), 14.0f);
    EXPECT_EQ(Vector2(1, 1).DistTo(Vector2(4, 5)), 5.0f);
}

TEST(Vector2, InsideEllipsoid)
{
    const Vector2 vCentre(0, 0), vRadii(2, 1);
    // The border counts as inside: 2² / 2² is exactly 1. The point (2, 0.1) adds 0.01 and falls
    // outside.
    EXPECT_TRUE(Vector2(2, 0).InInsideEllipsoid(vCentre, vRadii));
    EXPECT_TRUE(Vector2(0, -1).InInsideEllipsoid(vCentre, vRadii));
    EXPECT_FALSE(Vector2(2, 0.1f).InInsideEllipsoid(vCentre, vRadii));
    // A zero radius contains nothing, not even the centre.
    EXPECT_FALSE(Vector2(0, 0).InInsideEllipsoid(vCentre, Vector2(0, 1)));
    EXPECT_TRUE(Vector2(11, 5).InInsideEllipsoid(Vector2(10, 5), vRadii));
}

// Rotation about a unit axis by the right-hand rule, built from Rodrigues' formula in double.
static Vector3 RotateReference( const Vector3 &p, const Vector3 &k, double a )
{
    // d is the part of p along the axis, and cx, cy and cz below form the cross product of k and
    // p. The result is p cos a + (k x p) sin a + k d (1 - cos a), which holds only for a unit k.
    const double c = std::cos(a), s = std::sin(a), d = double(k.x) * p.x + double(k.y) * p.y + double(k.z) * p.z;
    const double cx = double(k.y) * p.z - double(k.z) * p.y, cy = double(k.z) * p.x - double(k.x) * p.z,
                 cz = double(k.x) * p.y - double(k.y) * p.x;
    return Vector3(float(p.x * c + cx * s + k.x * d * (1 - c)), float(p.y * c + cy * s + k.y * d * (1 - c)),
                   float(p.z * c + cz * s + k.z * d * (1 - c)));
}

TEST(Vector3, RotateAroundVectorIsRightHanded)
{
    Vector3 v(1, 0, 0);
    // A quarter turn about Z takes X to +Y. The opposite handedness would give -Y.
    EXPECT_TRUE(v.RotateAroundVector(Vector3(0, 0, 1), 1.5707964f).IsEqualTo(Vector3(0, 1, 0), 1e-6f));
    const Vector3 aAxes[] = { Vector3(1, 2, 3).Normalized(), Vector3(-1, 0.5f, 0).Normalized(), Vector3(0, 1, 0) };
    for (const Vector3 &k : aAxes)
        for (float fAngle : { -2.5f, -0.3f, 0.7f, 3.0f })
        {
            Vector3 p(0.3f, -1.2f, 2.0f);
            // RotateAroundVector changes its object, so p is kept as the input for the reference.
            Vector3 r = p;
            r.RotateAroundVector(k, fAngle);
            EXPECT_TRUE(r.IsEqualTo(RotateReference(p, k, fAngle), 1e-5f)) << fAngle;
        }
}
