/*
 * Checks the frustum's containment and culling tests against shapes whose answers can be worked
 * out by hand. One helper derives the planes from a view and a projection matrix; the other sets
 * six planes directly, and most shape tests use it because its faces lie on round numbers. A point
 * counts as inside a plane when normal dot point plus distance is at least 0, so normals point
 * inward. IntersectFast answers yes or no, while Intersect also separates intersecting from
 * inside.
 */
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Capsule.h"
#include "EngineCore/LowLevel/Core/Cylinder.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Corvane::EngineCore;

namespace {

Frustum UnitPerspective( )
{
    Matrix44 oView, oProjection;
    oView.SetIdentity();
    oProjection.CreatePersp(-1, 1, -1, 1, 1, 100);
    return Frustum(oView, oProjection);
}

// A box frustum: |x|, |y| <= 10, z between -100 and 0, built plane by plane.
Frustum BoxFrustum( )
{
    // Plane 0 reads -x + 10 >= 0: x = 4 gives 6 and is inside, x = 12 gives -2 and is outside.
    // TransformMovesThePlanes relies on this slot holding the x = 10 face.
    Frustum f;
    f.SetPlane(0, Plane(Vector3(-1, 0, 0), 10.0f));
    f.SetPlane(1, Plane(Vector3(1, 0, 0), 10.0f));
    f.SetPlane(2, Plane(Vector3(0, 1, 0), 10.0f));
    f.SetPlane(3, Plane(Vector3(0, -1, 0), 10.0f));
    f.SetPlane(4, Plane(Vector3(0, 0, 1), 100.0f));
    f.SetPlane(5, Plane(Vector3(0, 0, -1), 0.0f));
    return f;
}

} // namespace

TEST(Frustum, SetupFromAPerspective)
{
    const Frustum f = UnitPerspective();
    EXPECT_TRUE(f.IsInside(Vector3(0, 0, -50)));
    EXPECT_FALSE(f.IsInside(Vector3(0, 0, -0.5f)));
    EXPECT_FALSE(f.IsInside(Vector3(0, 0, -101)));
    // Slot 5 holds the near plane, -z - 1 >= 0. The point at z = -0.5 gives -0.5 and fails, z =
    // -50 gives 49 and passes.
    EXPECT_TRUE(f.GetPlane(5).normal.IsEqualTo(Vector3(0, 0, -1), 1e-6f));
    EXPECT_NEAR(f.GetPlane(5).distance, -1.0f, 1e-6f);
    // Right plane: x <= -z.
    EXPECT_TRUE(f.IsInside(Vector3(9.9f, 0, -10)));
    EXPECT_FALSE(f.IsInside(Vector3(10.1f, 0, -10)));
    EXPECT_FALSE(f.IsInside(Vector3(0, -10.1f, -10)));
}

TEST(Frustum, PointsAndMargins)
{
    const Frustum f = BoxFrustum();
    EXPECT_TRUE(f.IsInside(Vector3(10, 0, -5)));             // on a plane
    // The margin lets a point lie that far behind a plane: x = 10.5 is at distance -0.5 and just
    // passes, x = 10.6 is at -0.6 and fails.
    EXPECT_TRUE(f.IsInside(Vector3(10.5f, 0, -5), 0.5f));
    EXPECT_FALSE(f.IsInside(Vector3(10.6f, 0, -5), 0.5f));
}

TEST(Frustum, SpheresTouchingFromOutsideAreOutside)
{
    const Frustum f = BoxFrustum();
    // The centre is at distance -1 from the x = 10 plane, equal to minus the radius, and that
    // equality already counts as outside. At 10.999 the distance is -0.999, so a sliver reaches
    // in.
    EXPECT_FALSE(f.IntersectFast(Sphere(Vector3(11, 0, -5), 1)));
    EXPECT_EQ(f.Intersect(Sphere(Vector3(11, 0, -5), 1)), Frustum::kOutside);
    EXPECT_TRUE(f.IntersectFast(Sphere(Vector3(10.999f, 0, -5), 1)));
    EXPECT_EQ(f.Intersect(Sphere(Vector3(10.999f, 0, -5), 1)), Frustum::kIntersecting);
    EXPECT_EQ(f.Intersect(Sphere(Vector3(9, 0, -5), 1)), Frustum::kIntersecting);   // touching from inside
    EXPECT_EQ(f.Intersect(Sphere(Vector3(8.9f, 0, -5), 1)), Frustum::kInside);
}

TEST(Frustum, Boxes)
{
    const Frustum f = BoxFrustum();
    const Box oInFace(Vector3(10, -1, -6), Vector3(12, 1, -4));     // one face in the plane, rest outside
    EXPECT_FALSE(f.IntersectFast(oInFace));
    EXPECT_EQ(f.Intersect(oInFace), Frustum::kOutside);
    EXPECT_EQ(f.Intersect(Box(Vector3(9, -1, -6), Vector3(12, 1, -4))), Frustum::kIntersecting);
    EXPECT_EQ(f.Intersect(Box(Vector3(-1, -1, -6), Vector3(1, 1, -4))), Frustum::kInside);
    // This box encloses the whole frustum. All its corners lie outside the volume, yet no single
    // plane has the whole box behind it, so it must not be culled.
    EXPECT_TRUE(f.IntersectFast(Box(Vector3(-100, -100, -200), Vector3(100, 100, 100))));
}

TEST(Frustum, Capsules)
{
    const Frustum f = BoxFrustum();
    const float r = 0.5f;
    EXPECT_FALSE(f.IntersectFast(Capsule(Vector3(11, 0, -5), Vector3(11, 3, -5), r)));        // both ends 2r behind
    EXPECT_TRUE(f.IntersectFast(Capsule(Vector3(10.25f, 0, -5), Vector3(11, 3, -5), r)));     // one end 0.5r behind
    EXPECT_TRUE(f.IntersectFast(Capsule(Vector3(0, 0, -5), Vector3(0, 0, -6), r)));
}

TEST(Frustum, CylindersAreOutsideOnlyWhenWhollyBehindOnePlane)
{
    const Frustum f = BoxFrustum();
    // A cylinder's reach towards a plane depends on the angle between its axis and the normal.
    // Across the axis the full radius counts: centre x = 12 with radius 1.5 stops at 10.5, with
    // 2.5 it gets to 9.5. Along the normal the radius adds nothing, so radius 50 does not help the
    // one starting at z = 1.
    struct Case { Cylinder c; bool bExpected; } aCases[] = {
        { Cylinder(Vector3(0, 0, -40), Vector3(0, 0, -60), 1), true },         // deep inside
        { Cylinder(Vector3(0, -1, -50), Vector3(0, 1, -50), 3), true },
        { Cylinder(Vector3(12, -1, -50), Vector3(12, 1, -50), 1.5f), false },  // across the axis, beyond x = 10
        { Cylinder(Vector3(12, -1, -50), Vector3(12, 1, -50), 2.5f), true },   // its rim reaches in
        { Cylinder(Vector3(11, 0, -50), Vector3(13, 0, -50), 5), false },      // along the normal, 1 beyond
        { Cylinder(Vector3(9, 0, -50), Vector3(13, 0, -50), 0.1f), true },
        { Cylinder(Vector3(0, 0, 1), Vector3(0, 0, 3), 50), false },           // behind the near plane
    };
    for (const Case &c : aCases)
    {
        // For cylinders Intersect gives kIntersecting even for the one deep inside, so callers
        // cannot expect kInside there.
        EXPECT_EQ(f.Intersect(c.c) == Frustum::kIntersecting, c.bExpected) << c.c.bound1.x << " " << c.c.radius;
        EXPECT_EQ(f.IntersectFast(c.c), c.bExpected);
    }
}

TEST(Frustum, TransformMovesThePlanes)
{
    Frustum f = BoxFrustum();
    Matrix44 t;
    t.CreateTranslation(100, 0, 0);
    f.Transform(t);
    EXPECT_TRUE(f.IsInside(Vector3(105, 0, -5)));
    EXPECT_FALSE(f.IsInside(Vector3(5, 0, -5)));
    EXPECT_NEAR(f.GetPlane(0).distance, 110.0f, 1e-4f);

    Frustum g = BoxFrustum();
    const Frustum oBefore = g;
    Matrix44 s;
    // A zero scale on y makes the matrix singular. Transform must then leave the frustum
    // untouched, which the byte comparison below checks.
    s.CreateScale(1, 0, 1);
    g.Transform(s);
    EXPECT_EQ(std::memcmp(&g, &oBefore, sizeof(g)), 0);
}
