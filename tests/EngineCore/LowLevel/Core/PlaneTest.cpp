/*
 * Checks planes stored as a unit normal and a distance, where a point's signed distance is
 * dot(normal, point) + distance. The tests cover construction, side classification, movement and
 * the meeting point of three planes.
 */
#include "EngineCore/LowLevel/Core/Plane.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

TEST(Plane, SettingNormalises)
{
    const Plane d;
    EXPECT_EQ(d.normal, Vector3(0, 1, 0));
    EXPECT_EQ(d.distance, 0.0f);

    // Normal and distance are both divided by the length 2, so 4 becomes 2.
    const Plane p(Vector3(0, 2, 0), 4.0f);
    EXPECT_EQ(p.normal, Vector3(0, 1, 0));
    EXPECT_EQ(p.distance, 2.0f);
    EXPECT_EQ(p.ComputePointDistance(Vector3(0, 0, 0)), 2.0f);

    // A zero normal cannot be scaled to unit length, so the distance is cleared too.
    const Plane z(Vector3(0, 0, 0), 4.0f);
    EXPECT_EQ(z.normal, Vector3(0, 0, 0));
    EXPECT_EQ(z.distance, 0.0f);

    // The distance is -dot((0, 0, 1), (5, 5, 2)) = -2.
    const Plane q(Vector3(0, 0, 3), Vector3(5, 5, 2));
    EXPECT_EQ(q.normal, Vector3(0, 0, 1));
    EXPECT_EQ(q.distance, -2.0f);
    EXPECT_EQ(q.AsVector4(), Vector4(0, 0, 1, -2));
}

TEST(Plane, SidesUseTheTolerance)
{
    const Plane p(Vector3(1, 0, 0), -1.0f);                 // x = 1
    EXPECT_EQ(p.ComputePointSide(Vector3(1.0000001f, 5, 5)), Plane::kSideOnPlane);
    EXPECT_EQ(p.ComputePointSide(Vector3(1.1f, 0, 0)), Plane::kSideFront);
    EXPECT_EQ(p.ComputePointSide(Vector3(0.9f, 0, 0)), Plane::kSideBack);
    Plane r = p;
    // Negates the distance as well, so the plane stays at x = 1.
    r.InvertNormal();
    EXPECT_EQ(r.ComputePointSide(Vector3(1.1f, 0, 0)), Plane::kSideBack);
    r.TranslateAlongNormal(1.0f);                            // now x = 0, facing -x
    EXPECT_EQ(r.ComputePointDistance(Vector3(-1, 0, 0)), 1.0f);
}

TEST(Plane, ThreePlaneIntersection)
{
    const Plane x(Vector3(1, 0, 0), -1.0f), y(Vector3(0, 1, 0), -2.0f), z(Vector3(0, 0, 1), -3.0f);
    Vector3 p(9, 9, 9);
    ASSERT_TRUE(x.ComputeIntersectionPoint(y, z, p));
    EXPECT_EQ(p, Vector3(1, 2, 3));
    const Plane x2(Vector3(1, 0, 0), -5.0f);
    // Sentinel values show that a failed intersection leaves the output untouched.
    p.Set(9, 9, 9);
    EXPECT_FALSE(x.ComputeIntersectionPoint(x2, z, p));
    EXPECT_EQ(p, Vector3(9, 9, 9));
}
