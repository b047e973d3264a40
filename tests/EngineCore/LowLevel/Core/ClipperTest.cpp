#include "EngineCore/LowLevel/Core/Clipper.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Corvane::EngineCore;

namespace {

Clipper::Polygon Poly( std::initializer_list<Vector3> aPoints )
{
    Clipper::Polygon p;
    for (const Vector3 &v : aPoints) p.Add(v);
    return p;
}

void ExpectPoly( const Clipper::Polygon &p, std::initializer_list<Vector3> aExpected )
{
    ASSERT_EQ(p.GetCount(), uint32_t(aExpected.size()));
    uint32_t k = 0;
    for (const Vector3 &v : aExpected)
    {
        EXPECT_TRUE(p[k].IsEqualTo(v, 1e-6f)) << "point " << k << ": " << p[k].x << " " << p[k].y << " " << p[k].z;
        ++k;
    }
}

} // namespace

TEST(Clipper, SquareAgainstAPlane)
{
    Clipper c;
    Clipper::Polygon oOut;
    const Clipper::Polygon oSquare = Poly({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 2, 0), Vector3(0, 2, 0) });
    ASSERT_TRUE(c.ClipPolygon(Plane(Vector3(-1, 0, 0), 1.0f), oSquare, oOut));
    ExpectPoly(oOut, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 2, 0), Vector3(0, 2, 0) });

    ASSERT_TRUE(c.ClipPolygon(Plane(Vector3(1, 0, 0), 1.0f), oSquare, oOut));   // wholly in front
    ExpectPoly(oOut, { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 2, 0), Vector3(0, 2, 0) });

    EXPECT_FALSE(c.ClipPolygon(Plane(Vector3(0, 0, 1), 0.0f), oSquare, oOut));  // lying in the plane
    EXPECT_TRUE(oOut.IsEmpty());
    EXPECT_FALSE(c.ClipPolygon(Plane(Vector3(1, 0, 0), 5.0f), Clipper::Polygon(), oOut));
    EXPECT_TRUE(oOut.IsEmpty());
}

TEST(Clipper, BoxFacePlanes)
{
    const Box b(Vector3(0, 0, 0), Vector3(1, 2, 3));
    const Plane p = Clipper::GetBoxFacePlane(b, 2);
    EXPECT_EQ(p.normal, Vector3(0, 0, -1));
    EXPECT_EQ(p.distance, 3.0f);
    const Plane q = Clipper::GetBoxFacePlane(b, 4);
    EXPECT_EQ(q.normal, Vector3(0, 1, 0));
    EXPECT_EQ(q.distance, 0.0f);
    const Plane r = Clipper::GetBoxFacePlane(b, 7);
    EXPECT_EQ(r.normal, Vector3(0, 1, 0));
    EXPECT_EQ(r.distance, 0.0f);
}

TEST(Clipper, SixPlaneClipping)
{
    Clipper c;
    Clipper::Polygon oOut;
    const Box b(Vector3(0, 0, 0), Vector3(4, 4, 4));
    const Clipper::Polygon oInside = Poly({ Vector3(1, 1, 1), Vector3(3, 1, 1), Vector3(2, 3, 2) });
    ASSERT_TRUE(c.ClipPolygon(b, oInside, oOut));
    ExpectPoly(oOut, { Vector3(1, 1, 1), Vector3(3, 1, 1), Vector3(2, 3, 2) });

    // Beyond face 0 (x < 4): the chain stops at once and the output keeps what it held.
    const Clipper::Polygon oBeyond = Poly({ Vector3(5, 1, 1), Vector3(6, 1, 1), Vector3(5, 3, 2) });
    EXPECT_FALSE(c.ClipPolygon(b, oBeyond, oOut));
    EXPECT_EQ(oOut.GetCount(), 3u);
    // Beyond face 1 (y < 4): that clip writes into the output, which ends empty.
    const Clipper::Polygon oAbove = Poly({ Vector3(1, 5, 1), Vector3(2, 5, 1), Vector3(1, 6, 2) });
    EXPECT_FALSE(c.ClipPolygon(b, oAbove, oOut));
    EXPECT_TRUE(oOut.IsEmpty());

    // A large quad at z = 2 clipped by the box is the box's cross-section.
    const Clipper::Polygon oQuad = Poly({ Vector3(-10, -10, 2), Vector3(10, -10, 2), Vector3(10, 10, 2), Vector3(-10, 10, 2) });
    ASSERT_TRUE(c.ClipPolygon(b, oQuad, oOut));
    ASSERT_EQ(oOut.GetCount(), 4u);
    for (const Vector3 &v : oOut)
    {
        EXPECT_TRUE(std::fabs(v.x) < 1e-5f || std::fabs(v.x - 4) < 1e-5f);
        EXPECT_TRUE(std::fabs(v.y) < 1e-5f || std::fabs(v.y - 4) < 1e-5f);
    }

    // Against a frustum: the same quad at z = -10 is cut to |x|, |y| <= 10.
    Matrix44 oView, oProjection;
    oView.SetIdentity();
    oProjection.CreatePersp(-1, 1, -1, 1, 1, 100);
    const Frustum f(oView, oProjection);
    const Clipper::Polygon oFar = Poly({ Vector3(-20, -20, -10), Vector3(20, -20, -10), Vector3(20, 20, -10), Vector3(-20, 20, -10) });
    ASSERT_TRUE(c.ClipPolygon(f, oFar, oOut));
    ASSERT_EQ(oOut.GetCount(), 4u);
    for (const Vector3 &v : oOut) { EXPECT_NEAR(std::fabs(v.x), 10.0f, 1e-4f); EXPECT_NEAR(std::fabs(v.y), 10.0f, 1e-4f); }

    Clipper d;
    d = c;                                                   // assignment copies the scratch points
    Clipper e(d);
}

TEST(Clipper, TriangleBoxOverlapCountsTouching)
{
    const Box b(Vector3(0, 0, 0), Vector3(1, 1, 1));
    struct Case { Vector3 a, b, c; bool bOverlap; } aCases[] = {
        { Vector3(0.2f, 0.2f, 0.5f), Vector3(0.8f, 0.2f, 0.5f), Vector3(0.5f, 0.8f, 0.5f), true },  // inside
        { Vector3(-5, -5, 0.5f), Vector3(5, -5, 0.5f), Vector3(0, 5, 0.5f), true },               // cuts through
        { Vector3(1, 1, 1), Vector3(2, 1, 3), Vector3(1, 3, 2), true },                           // one corner point
        { Vector3(1.001f, 0.5f, 0.5f), Vector3(2, 0, 0), Vector3(2, 1, 1), false },               // 0.001 off face x = 1
        { Vector3(1, 0.5f, 0.5f), Vector3(2, 0, 0), Vector3(2, 1, 1), true },                     // its tip on the face
        { Vector3(2, -1, 0.5f), Vector3(-1, 2, 0.5f), Vector3(2, 2, 0.5f), true },                // diagonal edge crosses
        { Vector3(2.001f, 0, 0.5f), Vector3(0, 2.001f, 0.5f), Vector3(2, 2, 0.5f), false },       // the cross-axis separates
        { Vector3(-1, -1, 1.5f), Vector3(3, -1, -2.5f), Vector3(-1, 3, -2.5f), false },           // plane misses the corner
    };
    for (const Case &c : aCases)
        EXPECT_EQ(TestTriangleBoxOverlap(b, c.a, c.b, c.c), c.bOverlap) << c.a.x << " " << c.a.y << " " << c.a.z;
}

TEST(Clipper, FrustumAndBoxCases)
{
    // A frustum looking down -Z from the origin: planes right, left, bottom, top, far (z = -100), near (z = -1)
    Matrix44 oView, oProjection;
    oView.SetIdentity();
    oProjection.CreatePersp(-1, 1, -1, 1, 1, 100);
    const Frustum f(oView, oProjection);
    Clipper c;
    Clipper::Polygon oOut;

    struct Row { const char *sName; std::initializer_list<Vector3> aIn; bool bKept; uint32_t nOut; };
    const Row aRows[] = {
        { "inside",                 { Vector3(-1, -1, -10), Vector3(1, -1, -10), Vector3(0, 1, -20) },      true,  3 },
        { "behind the near plane",  { Vector3(-1, -1, -0.5f), Vector3(1, -1, -0.5f), Vector3(0, 1, 5) },    false, 0 },
        { "beyond the far plane",   { Vector3(-1, -1, -150), Vector3(1, -1, -150), Vector3(0, 1, -200) },   false, 0 },
        { "in the right plane",     { Vector3(10, 0, -10), Vector3(20, 5, -20), Vector3(20, -5, -20) },    false, 0 },   // on a plane is outside
        { "right of the view",      { Vector3(30, 0, -10), Vector3(40, 5, -20), Vector3(40, -5, -20) },    false, 0 },
        // A corner on the right plane is outside: the two edges from it are cut there, giving four points.
        { "a corner on the right plane", { Vector3(10, 0, -10), Vector3(0, 5, -20), Vector3(0, -5, -20) }, true,  4 },
    };
    for (const Row &w : aRows)
    {
        const Clipper::Polygon oIn = Poly(w.aIn);
        EXPECT_EQ(c.ClipPolygon(f, oIn, oOut), w.bKept) << w.sName;
        if (w.bKept) { EXPECT_EQ(oOut.GetCount(), w.nOut) << w.sName; }
        if (w.nOut == 3) ExpectPoly(oOut, w.aIn);                   // unchanged: same points, same order
        EXPECT_EQ(oIn.GetCount(), uint32_t(w.aIn.size())) << w.sName;  // the input is left alone
    }

    // A quad half across box face 0 (x = 4) comes out as a quad cut at that face.
    const Box b(Vector3(0, 0, 0), Vector3(4, 4, 4));
    ASSERT_TRUE(c.ClipPolygon(b, Poly({ Vector3(2, 1, 1), Vector3(6, 1, 1), Vector3(6, 3, 1), Vector3(2, 3, 1) }), oOut));
    ExpectPoly(oOut, { Vector3(2, 1, 1), Vector3(4, 1, 1), Vector3(4, 3, 1), Vector3(2, 3, 1) });

    // Once grown, repeated clips reuse the output's storage.
    const Clipper::Polygon oBig = Poly({ Vector3(-20, -20, -10), Vector3(20, -20, -10), Vector3(20, 20, -10), Vector3(-20, 20, -10) });
    ASSERT_TRUE(c.ClipPolygon(f, oBig, oOut));
    const Vector3 *pData = oOut.GetData();
    const uint32_t iCapacity = oOut.GetCapacity();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(c.ClipPolygon(f, oBig, oOut));
    EXPECT_EQ(oOut.GetData(), pData);
    EXPECT_EQ(oOut.GetCapacity(), iCapacity);
}
