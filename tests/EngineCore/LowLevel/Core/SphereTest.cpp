/*
 * Pins the geometry of Sphere and Cylinder on values that can be worked out by hand and compared
 * exactly.
 */
#include "EngineCore/LowLevel/Core/Cylinder.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

TEST(Sphere, IntersectionIsStrict)
{
    // The centres are 2 apart and the radii add up to 2: spheres that only touch don't intersect.
    EXPECT_FALSE(Sphere(Vector3(0, 0, 0), 1).Intersect(Sphere(Vector3(2, 0, 0), 1)));
    EXPECT_TRUE(Sphere(Vector3(0, 0, 0), 1).Intersect(Sphere(Vector3(1.999f, 0, 0), 1)));
}

TEST(Sphere, ExtendByASphereTakesTheLongestSideOfTheBox)
{
    Sphere s(Vector3(0, 0, 0), 1);
    s.Extend(Sphere(Vector3(10, 10, 0), 1));
    // The joint box runs from -1 to 11 in x and y and from -1 to 1 in z, so its middle is (5, 5,
    // 0) and half its longest side is 6.
    EXPECT_EQ(s.center, Vector3(5, 5, 0));
    EXPECT_EQ(s.radius, 6.0f);
}

TEST(Sphere, ExtendByAPointGrowsAroundTheCentre)
{
    Sphere s(Vector3(1, 1, 1), 2);
    s.Extend(Vector3(1.5f, 1, 1));
    EXPECT_EQ(s.radius, 2.0f);
    Sphere z;
    EXPECT_EQ(z.radius, 0.0f);
    z.Extend(Vector3(3, 4, 0));
    EXPECT_EQ(z.center, Vector3(0, 0, 0));
    EXPECT_EQ(z.radius, 5.0f);
}

TEST(Cylinder, DerivedValues)
{
    const Cylinder c(Vector3(1, 1, 1), Vector3(1, 4, 1), 2);
    EXPECT_EQ(c.GetAxis(), Vector3(0, 1, 0));
    EXPECT_EQ(c.GetLength(), 3.0f);
    EXPECT_EQ(c.GetSqrLength(), 9.0f);
    EXPECT_EQ(c.GetSqrRadius(), 4.0f);
    EXPECT_EQ(c.GetCenter(), Vector3(1, 2.5f, 1));
    // Equal end points give no direction, and the axis is then zero.
    EXPECT_EQ(Cylinder(Vector3(2, 2, 2), Vector3(2, 2, 2), 1).GetAxis(), Vector3(0, 0, 0));
}
