#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Cylinder.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Corvane::EngineCore;

namespace {

// Counter-clockwise seen from +z: the normal is (0, 0, 1).
const Vector3 A(0, 0, 0), B(2, 0, 0), C(0, 2, 0);

} // namespace

TEST(Ray3, Basics)
{
    const Ray3 r(Vector3(1, 1, 1), Vector3(0, 2, 0), 3.0f);
    EXPECT_EQ(r.GetEndPoint(), Vector3(1, 7, 1));
    EXPECT_EQ(r.GetDirection(), Vector3(0, 1, 0));
    EXPECT_EQ(r.GetSqrLength(), 36.0f);
    EXPECT_EQ(Ray3(r).SetLength(2.0f).GetEndPoint(), Vector3(1, 3, 1));
    EXPECT_EQ(r.GetInverse().GetOrigin(), Vector3(1, 7, 1));
    EXPECT_EQ(Ray3().GetDirection(), Vector3(0, 0, 0));
    EXPECT_EQ(Ray3(Vector3(1, 1, 1), Vector3(1, 1, 1)).GetDirection(), Vector3(0, 0, 0));

    const Ray3 s(Vector3(0, 0, 0), Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(s.SqrDistTo(Vector3(5, 2, 0)), 4.0f);   // beyond the end point: the extended line
    EXPECT_FLOAT_EQ(s.SqrDistTo(Vector3(-3, 4, 0)), 25.0f); // behind the origin: the origin
    EXPECT_FLOAT_EQ(s.DistTo(Vector3(-3, 4, 0)), 5.0f);
}

TEST(Ray3, TriangleHitsAreEdgeInclusive)
{
    float d = -1.0f;
    struct Case { Vector3 o, e; bool bHit; } aCases[] = {
        { Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, 0), true },          // ends exactly on the face
        { Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, 0.01f), false },     // stops 0.01 short
        { Vector3(1, 0, 1), Vector3(1, 0, -1), true },                     // through an edge
        { Vector3(1, 1, 1), Vector3(1, 1, -1), true },                     // through the hypotenuse
        { Vector3(1.01f, 1.01f, 1), Vector3(1.01f, 1.01f, -1), false },
        { Vector3(-1, 0.5f, 0), Vector3(3, 0.5f, 0), false },              // in the plane
        { Vector3(3, 3, 1), Vector3(3, 3, -1), false },                    // rejected on the axes
    };
    for (const Case &c : aCases)
        EXPECT_EQ(Ray3(c.o, c.e).Intersect(A, B, C, d, false), c.bHit) << c.o.x << " " << c.o.y << " " << c.e.z;
    ASSERT_TRUE(Ray3(Vector3(0.5f, 0.5f, 3), Vector3(0.5f, 0.5f, -1)).Intersect(A, B, C, Vector3(0, 0, 1), d, false));
    EXPECT_FLOAT_EQ(d, 9.0f);
    // Clockwise winding about the given normal: nothing is inside.
    EXPECT_FALSE(Ray3(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1)).Intersect(A, C, B, Vector3(0, 0, 1), false));
    // A zero normal never hits.
    EXPECT_FALSE(Ray3(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1)).Intersect(A, B, C, Vector3(0, 0, 0), false));
}

TEST(Ray3, BackFaceCulling)
{
    const Ray3 oDown(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1));
    const Ray3 oUp = oDown.GetInverse();
    EXPECT_TRUE(oDown.Intersect(A, B, C, true));             // against the normal: the front face
    EXPECT_FALSE(oUp.Intersect(A, B, C, true));              // along the normal
    EXPECT_TRUE(oUp.Intersect(A, B, C, false));
    EXPECT_EQ(Ray3::ComputeTriangleNormal(A, B, C), Vector3(0, 0, 1));
}

TEST(Ray3, Spheres)
{
    const Sphere s(Vector3(0, 0, 10), 2);
    float d = 0.0f;
    EXPECT_TRUE(Ray3(Vector3(0, 0, 9), Vector3(0, 0, -100)).Intersect(s, d));      // inside, pointing away
    EXPECT_EQ(d, 0.0f);
    EXPECT_FALSE(Ray3(Vector3(0, 0, 20), Vector3(0, 0, 30)).Intersect(s, d));      // wholly behind
    EXPECT_EQ(d, 3.4028235e38f);
    EXPECT_FALSE(Ray3(Vector3(2, 0, 0), Vector3(2, 0, 20)).Intersect(s, d));       // tangent
    EXPECT_FALSE(Ray3(Vector3(0, 0, 0), Vector3(0, 0, 7.9f)).Intersect(s));        // ends before it
    EXPECT_TRUE(Ray3(Vector3(0, 0, 0), Vector3(0, 0, 8)).Intersect(s, d));
    EXPECT_FLOAT_EQ(d, 64.0f);
}

TEST(Ray3, CylindersTestTheWholeLine)
{
    const Cylinder c(Vector3(0, 0, 10), Vector3(0, 0, 14), 1);              // axis along z
    float d = 0.0f;
    // Across the axis, far short of it: the line still hits; the distance is to the centre.
    EXPECT_TRUE(Ray3(Vector3(-10, 0, 12), Vector3(-9, 0, 12)).Intersect(c, d));
    EXPECT_FLOAT_EQ(d, 100.0f);
    EXPECT_FALSE(Ray3(Vector3(-10, 0, 15), Vector3(-9, 0, 15)).Intersect(c));       // beyond an end
    EXPECT_FALSE(Ray3(Vector3(-10, 1.5f, 12), Vector3(-9, 1.5f, 12)).Intersect(c)); // passes beside
    // Along the axis.
    EXPECT_TRUE(Ray3(Vector3(0.5f, 0, 0), Vector3(0.5f, 0, 1)).Intersect(c));
    EXPECT_FALSE(Ray3(Vector3(1.5f, 0, 0), Vector3(1.5f, 0, 1)).Intersect(c));
    // Oblique: enters through an end disc, or through the side.
    EXPECT_TRUE(Ray3(Vector3(0, 0, 0), Vector3(0.01f, 0, 1)).Intersect(c));
    EXPECT_TRUE(Ray3(Vector3(-5, 0, 7), Vector3(5, 0, 17)).Intersect(c));
    EXPECT_FALSE(Ray3(Vector3(-5, 0, 2), Vector3(5, 0, 12.5f)).Intersect(c));
    // A cylinder along x exercises the other frame.
    const Cylinder x(Vector3(-2, 0, 0), Vector3(2, 0, 0), 1);
    EXPECT_TRUE(Ray3(Vector3(0, 5, 0.5f), Vector3(0, 4, 0.5f)).Intersect(x));
    EXPECT_FALSE(Ray3(Vector3(3, 5, 0), Vector3(3, 4, 0)).Intersect(x));
    // Degenerate inputs fail.
    EXPECT_FALSE(Ray3(Vector3(0, 0, 12), Vector3(0, 0, 12)).Intersect(c));
    EXPECT_FALSE(Ray3(Vector3(5, 0, 12), Vector3(5, 0, 12)).Intersect(c));
    EXPECT_FALSE(Ray3(Vector3(-5, 0, 0), Vector3(5, 0, 0)).Intersect(Cylinder(Vector3(0, 0, 0), Vector3(0, 0, 0), 1)));
}

TEST(Ray3, Planes)
{
    const Plane p(Vector3(0, 1, 0), -2.0f);                  // y = 2
    float d = 0.0f;
    EXPECT_TRUE(Ray3(Vector3(0, 0, 0), Vector3(0, 4, 0)).Intersect(p, d, false));
    EXPECT_FLOAT_EQ(d, 4.0f);
    EXPECT_FALSE(Ray3(Vector3(0, 0, 0), Vector3(0, 4, 0)).Intersect(p, d, true));  // meets the back
    EXPECT_TRUE(Ray3(Vector3(0, 4, 0), Vector3(0, 0, 0)).Intersect(p, d, true));
    EXPECT_TRUE(Ray3(Vector3(0, 0, 0), Vector3(0, 2, 0)).Intersect(p, d, false));  // ends on it
    EXPECT_FALSE(Ray3(Vector3(0, 0, 0), Vector3(0, 1.9f, 0)).Intersect(p, d, false));
    EXPECT_FALSE(Ray3(Vector3(0, 3, 0), Vector3(0, 5, 0)).Intersect(p, d, false)); // behind
    EXPECT_FALSE(Ray3(Vector3(0, 0, 0), Vector3(5, 0, 0)).Intersect(p, d, false)); // parallel
}

TEST(Ray3, BoxesBySlabs)
{
    const Box b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    float d = -1.0f;
    EXPECT_TRUE(Ray3(Vector3(1, 1, 1), Vector3(5, 5, 5)).Intersect(b, d));         // from inside
    EXPECT_EQ(d, 0.0f);
    EXPECT_FALSE(Ray3(Vector3(1, 1, 1), Vector3(1, 1, 1)).Intersect(b, d));        // zero length inside
    EXPECT_TRUE(Ray3(Vector3(-3, 1, 1), Vector3(5, 1, 1)).Intersect(b, d));
    EXPECT_NEAR(d, 9.0f, 1e-4f);
    EXPECT_TRUE(Ray3(Vector3(-3, 1, 1), Vector3(0, 1, 1)).Intersect(b, d));        // ends on the face
    EXPECT_FALSE(Ray3(Vector3(-3, 1, 1), Vector3(-0.1f, 1, 1)).Intersect(b, d));
    EXPECT_FALSE(Ray3(Vector3(-3, 3, 1), Vector3(5, 3, 1)).Intersect(b, d));       // passes above
    EXPECT_FALSE(Ray3(Vector3(5, 1, 1), Vector3(9, 1, 1)).Intersect(b, d));        // pointing away
}

TEST(Ray3, FlatBoxesAreHitByEveryCrossingSegment)
{
    // Walls of zero thickness on each axis: both bounds of the flat slab are one plane, and every
    // segment from one side to the other crosses it inside its extent.
    std::mt19937 g(1);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    int aMissed[3] = { };
    float d = 0.0f;
    for (int i = 0; i < 5000; ++i)
    {
        const float w = u(g);
        for (int k = 0; k < 3; ++k)
        {
            Vector3 a(u(g), u(g), u(g)), b(u(g), u(g), u(g)), lo(-5, -5, -5), hi(5, 5, 5);
            (&a.x)[k] = w - std::fabs(u(g)) - 0.01f;
            (&b.x)[k] = w + std::fabs(u(g)) + 0.01f;
            (&lo.x)[k] = (&hi.x)[k] = w;
            if (!Ray3(a, b).Intersect(Box(lo, hi), d)) ++aMissed[k];
        }
    }
    EXPECT_EQ(aMissed[0] + aMissed[1] + aMissed[2], 0) << aMissed[0] << " " << aMissed[1] << " " << aMissed[2];
    const Box oWall(Vector3(0.37f, -1, -1), Vector3(0.37f, 1, 1));
    EXPECT_FALSE(Ray3(Vector3(-1, 0, 0), Vector3(0.3f, 0, 0)).Intersect(oWall, d));     // stops short
    EXPECT_FALSE(Ray3(Vector3(-1, 2, 0), Vector3(2, 2, 0)).Intersect(oWall, d));        // passes above
}

TEST(Ray3, ClosestApproachOfTwoLines)
{
    const Ray3 r(Vector3(0, 0, 0), Vector3(10, 0, 0));
    float v = 0.0f;
    ASSERT_TRUE(r.Intersect(Ray3(Vector3(3, -5, 2), Vector3(3, 5, 2)), v));
    EXPECT_FLOAT_EQ(v, 3.0f);
    ASSERT_TRUE(r.Intersect(Ray3(Vector3(-4, 1, 0), Vector3(-2, 3, 0)), v));     // 45 degrees, meets at x = -5
    EXPECT_NEAR(v, -5.0f, 1e-5f);
    EXPECT_FALSE(r.Intersect(Ray3(Vector3(0, 1, 0), Vector3(-3, 1, 0)), v));     // parallel
    EXPECT_FALSE(Ray3().Intersect(r, v));
}
