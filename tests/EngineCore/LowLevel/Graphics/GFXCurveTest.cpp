/*
 * Checks a renderable curve made of points, a type, a bounding box and a colour at either end. The
 * tests cover the state of a new curve, assignment that copies the points instead of sharing them,
 * a colour setter that leaves the rest alone, and the colour blend along the curve. Points and
 * packed colours are compared exactly.
 */
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Corvane::EngineCore;

namespace {

void ExpectPoint( const Vector3 &a, const Vector3 &b )
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

TEST(GFXCurveTest, NewCurveIsEmptyWhitePolyLineWithRenderablePartFirst)
{
    GFXCurve c;
    EXPECT_EQ(c.GetPointCount(), 0u);
    EXPECT_EQ(c.GetType(), Curve3::kTypePolyLine);
    EXPECT_EQ(c.GetStartColor().GetR8G8B8A8(), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetEndColor().GetR8G8B8A8(), 0xFFFFFFFFu);
    ExpectPoint(c.GetBoundingBox().min, Vector3(0.0f));
    ExpectPoint(c.GetBoundingBox().max, Vector3(0.0f));
    // The renderable base has to sit at offset 0, so that a pointer to it and one to the curve
    // hold the same address.
    EXPECT_EQ(static_cast<void *>(static_cast<GFXRenderable *>(&c)), static_cast<void *>(&c));
}

TEST(GFXCurveTest, CopyOwnsItsPointsAndOutlivesTheSource)
{
    auto pSource = std::make_unique<GFXCurve>();
    pSource->SetType(Curve3::kTypeCatmullRom);
    pSource->AddPoint(Vector3(0, 0, 0));
    pSource->AddPoint(Vector3(1, 2, 3));
    pSource->AddPoint(Vector3(4, 5, 6));
    GFXColor s, e;
    s.SetR8G8B8A8(0x10203040u);
    e.SetR8G8B8A8(0x50607080u);
    pSource->SetStartColor(s);
    pSource->SetEndColor(e);

    GFXCurve oCopy;
    oCopy = *pSource;
    ASSERT_EQ(oCopy.GetPointCount(), 3u);
    EXPECT_EQ(oCopy.GetType(), Curve3::kTypeCatmullRom);
    EXPECT_EQ(oCopy.GetStartColor().GetR8G8B8A8(), 0x10203040u);
    EXPECT_EQ(oCopy.GetEndColor().GetR8G8B8A8(), 0x50607080u);
    ExpectPoint(oCopy.GetBoundingBox().max, Vector3(4, 5, 6));

    // A write to the copy must not show in the source. The source is then destroyed and the copy
    // read again, which catches sharing in the other direction.
    oCopy.SetPointAt(1, Vector3(9, 9, 9));
    ExpectPoint(pSource->GetPointAt(1), Vector3(1, 2, 3));
    pSource.reset();                                             // ASan reports any shared storage here
    ExpectPoint(oCopy.GetPointAt(0), Vector3(0, 0, 0));
    ExpectPoint(oCopy.GetPointAt(1), Vector3(9, 9, 9));
    ExpectPoint(oCopy.GetPointAt(2), Vector3(4, 5, 6));
    EXPECT_GT(oCopy.GetLength(), 0.0f);
}

TEST(GFXCurveTest, SetStartColorChangesNothingElse)
{
    GFXCurve c;
    c.SetType(Curve3::kTypeBSpline);
    c.AddPoint(Vector3(1, 0, 0));
    c.AddPoint(Vector3(0, 1, 0));
    GFXColor e;
    e.SetR8G8B8A8(0x00FF00FFu);
    // End colour, type and points get known values first, so a setter that writes too much would
    // disturb one of them.
    c.SetEndColor(e);
    GFXColor s;
    s.SetR8G8B8A8(0x12345678u);
    c.SetStartColor(s);
    EXPECT_EQ(c.GetStartColor().GetR8G8B8A8(), 0x12345678u);
    EXPECT_EQ(c.GetEndColor().GetR8G8B8A8(), 0x00FF00FFu);
    EXPECT_EQ(c.GetType(), Curve3::kTypeBSpline);
    ASSERT_EQ(c.GetPointCount(), 2u);
    ExpectPoint(c.GetPointAt(0), Vector3(1, 0, 0));
    ExpectPoint(c.GetPointAt(1), Vector3(0, 1, 0));
}

TEST(GFXCurveTest, ColourAlongTheCurveRunsChannelByChannel)
{
    GFXCurve c;
    GFXColor s, e;
    s.SetR8G8B8A8(0x00FF0080u);
    e.SetR8G8B8A8(0xFF0000FFu);
    c.SetStartColor(s);
    c.SetEndColor(e);
    // At 0.5 red and green both stand at 127.5 and alpha at 128 + 63.5 = 191.5, cut to 0x7F and
    // 0xBF. GFXColor::FadeToColor takes 255 down to 0x80 at the same t, so the two blends are not
    // interchangeable.
    struct { float t; uint32_t iExpected; } const aCases[] = {
        { 0.0f, 0x00FF0080u }, { 1.0f, 0xFF0000FFu }, { 0.5f, 0x7F7F00BFu },
    };
    for (const auto &k : aCases) EXPECT_EQ(c.EvaluateColor(k.t).GetR8G8B8A8(), k.iExpected) << k.t;
}

} // namespace
