/*
 * Checks Box containment, overlap, merging and size queries, mostly at exact boundaries, where the
 * difference between inclusive and exclusive comparison shows.
 */
#include "EngineCore/LowLevel/Core/Box.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane::EngineCore;

TEST(Box, BoundsAreInclusive)
{
    const Box b(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_TRUE(b.Contains(Vector3(1, 0.5f, 0)));
    EXPECT_TRUE(b.Contains(Vector3(1, 1, 1)));
    // The literal rounds to the next float above 1, so the smallest possible step outside is
    // rejected.
    EXPECT_FALSE(b.Contains(Vector3(1.0000001f, 0.5f, 0.5f)));
    EXPECT_TRUE(b.Intersects(Box(Vector3(1, 0, 0), Vector3(2, 1, 1))));        // a shared face
    EXPECT_FALSE(b.Intersects(Box(Vector3(1.001f, 0, 0), Vector3(2, 1, 1))));
    // The centre lies 1.0 from the face at x = 1, equal to the radius, and an equal distance
    // counts as a hit.
    EXPECT_TRUE(b.IntersectsSphere(Sphere(Vector3(2, 0.5f, 0.5f), 1.0f)));     // touching from outside
    EXPECT_TRUE(b.IntersectsSphere(Sphere(Vector3(1, 0.5f, 0.5f), 0.0f)));     // point on the surface
    EXPECT_TRUE(b.IntersectsSphere(Sphere(Vector3(0.5f, 0.5f, 0.5f), 0.0f)));  // centre inside
    EXPECT_FALSE(b.IntersectsSphere(Sphere(Vector3(2, 2, 0.5f), 1.0f)));       // corner 1.414 away
}

TEST(Box, MergingAndContainment)
{
    Box a(Vector3(0, 0, 0), Vector3(1, 1, 1));
    a.AddBox(Box(Vector3(-1, 0.5f, 0.5f), Vector3(0.5f, 2, 0.5f)));
    EXPECT_EQ(a.min, Vector3(-1, 0, 0));
    EXPECT_EQ(a.max, Vector3(1, 2, 1));

    Box n(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // The x bounds of n stay as they were, while y still takes the lower -1: each axis is merged
    // on its own.
    n.AddBox(Box(Vector3(NAN, -1, 0), Vector3(NAN, 0, 0)));                     // NaN bounds compare false
    EXPECT_EQ(n.min, Vector3(0, -1, 0));
    EXPECT_EQ(n.max, Vector3(1, 1, 1));

    const Box b(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_TRUE(b.ContainsBox(b, 0.0f));
    // Sticks out by about 1e-7 at two sides, which a zero tolerance rejects and 1e-6 accepts.
    const Box c(Vector3(-1e-7f, 0, 0), Vector3(1, 1, 1.0000001f));
    EXPECT_FALSE(b.ContainsBox(c, 0.0f));
    EXPECT_TRUE(b.ContainsBox(c, 1e-6f));

    Box e(Vector3(0, 0, 0), Vector3(0, 0, 0));
    EXPECT_TRUE(e.IsZero());
    e.Extend(Vector3(-1, 2, 0.5f));
    EXPECT_FALSE(e.IsZero());
    // The zero box counts as a real point, so the origin remains inside after the extension.
    EXPECT_EQ(e.min, Vector3(-1, 0, 0));
    EXPECT_EQ(e.max, Vector3(0, 2, 0.5f));
    EXPECT_EQ(e.GetSize(), Vector3(1, 2, 0.5f));
    EXPECT_EQ(e.GetCenter(), Vector3(-0.5f, 1, 0.25f));
    EXPECT_FLOAT_EQ(Box(Vector3(0, 0, 0), Vector3(3, 4, 0)).GetDiagonalLength(), 5.0f);
}
