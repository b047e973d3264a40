/*
 * Checks the geometry of HUD elements: origins, aspect correction, conversion between local and
 * global points, list cells, matching, slider thumbs and text line counts. The tests share a
 * fixture that holds a fresh tree and a helper that builds elements in it. An element's local
 * space runs from -1 to 1 across its box with y pointing up, and a child's position and size are
 * given in its parent's space. The aspect argument is viewport height divided by width, so 0.5
 * means a viewport twice as wide as high. Many expected values are worked out by hand, while
 * others come from round trips or from comparing two elements.
 */
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "support/TextureBackend.h"
#include "support/HUDTreeTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Rejects infinities as well as NaN, so it catches both an overflow and a zero divided by zero.
bool Finite( const Vector2 &v ) { return std::isfinite(v.x) && std::isfinite(v.y); }

// GoogleTest builds a new fixture object for each test, so settings such as the tree's aspect do
// not carry over from one test to the next.
class HUDGeometryTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { t = Memory::New<HUDTree>(); }
    void TearDown( ) override   { t->Release(); }
    // Builds an element with its box already set. The position and size are plain numbers until a
    // parent is given, after which they are read in that container's space.
    HUDElement *Make( uint8_t iType, Vector2 vPos, Vector2 vSize, uint8_t iOrigin = 0, HUDElement *pParent = nullptr )
    {
        HUDElement *e = t->CreateElement(iType, nullptr);
        e->SetPosition(vPos);
        e->SetSize(vSize);
        e->SetOrigin(iOrigin);
        // An EXPECT is used because the ASSERT macros return without a value, which does not
        // compile in a function that returns a pointer. A refused child therefore marks the test
        // as failed, but Make still returns the element.
        if (pParent) { EXPECT_TRUE(pParent->ContainerAddChild(e)); }
        return e;
    }
    HUDTree *t = nullptr;
};

// The argument is stored in v_ first, so a call passed as v runs once although both coordinates
// are checked. The do/while wrapper makes the macro act as a single statement, for example as the
// body of an unbraced if.
#define EXPECT_VEC(v, X, Y) do { const Vector2 v_ = (v); EXPECT_NEAR(v_.x, (X), 1e-5f); EXPECT_NEAR(v_.y, (Y), 1e-5f); } while (0)

} // namespace

TEST_F(HUDGeometryTest, OriginsPlaceTheCentre)
{
    // Position (0.5, 0.25), size (1, 0.5): the centre lies half a width or height from the origin point
    struct Case { uint8_t iOrigin; float ox, oy; };
    // The centre is position + offset * size / 2. Origin 5 has offset (1, -1), so its centre is
    // (0.5 + 0.5, 0.25 - 0.25) = (1.0, 0.0). Values 9 and 255 lie past the last origin and must
    // act like origin 0, which is centred.
    const Case aCases[] = { { 0, 0, 0 }, { 1, 1, 0 }, { 2, -1, 0 }, { 3, 0, -1 }, { 4, 0, 1 }, { 5, 1, -1 }, { 6, -1, -1 },
                            { 7, 1, 1 }, { 8, -1, 1 }, { 9, 0, 0 }, { 255, 0, 0 } };
    for (const Case &c : aCases)
    {
        HUDElement *e = Make(HUDElement::kComponentTypeLabel, Vector2(0.5f, 0.25f), Vector2(1.0f, 0.5f), c.iOrigin);
        SCOPED_TRACE(int(c.iOrigin));
        EXPECT_VEC(e->GetPositionOffsetDependingOfOrigin(), c.ox, c.oy);
        EXPECT_VEC(e->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f), 0.5f + c.ox * 0.5f, 0.25f + c.oy * 0.25f);
        // Seen from the centre, the origin point lies the opposite way, hence the negated offsets:
        // for origin 1 the centre is half a width to the right, so the position is the local point
        // (-1, 0).
        EXPECT_VEC(e->GlobalToLocal(Vector2(0.5f, 0.25f), 1.0f), -c.ox, -c.oy);       // the origin point itself
    }
    // The Part's two cases
    HUDElement *a = Make(HUDElement::kComponentTypeLabel, Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f));
    // A centred (2, 2) box covers the whole -1 to 1 range, so local and global points coincide.
    EXPECT_VEC(a->LocalToGlobal(Vector2(1.0f, 1.0f), 1.0f), 1.0f, 1.0f);
    a->SetOrigin(HUDElement::kOriginTopLeft);
    EXPECT_VEC(a->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f), 1.0f, -1.0f);
    // Rotation is never applied
    a->SetRotation(1.0f);
    EXPECT_VEC(a->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f), 1.0f, -1.0f);
}

TEST_F(HUDGeometryTest, AspectInvariantComponentsKeepTheirShapeOnScreen)
{
    HUDElement *a = Make(HUDElement::kComponentTypeLabel, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    a->SetAspectInvariant(true);
    // The half width of 0.5 is scaled by the aspect 0.5, which gives 0.25.
    EXPECT_VEC(a->LocalToGlobal(Vector2(1.0f, 0.0f), 0.5f), 0.25f, 0.0f);          // viewport twice as wide as high
    // Inside containers of several shapes, in wide and tall viewports, a (1, 1) aspect-invariant
    // child shows as a square: its global extents times the viewport's sides are equal.
    for (float x : { 0.5f, 2.0f, 0.75f })
        for (Vector2 vOuter : { Vector2(1.0f, 0.5f), Vector2(0.3f, 1.5f) })
        {
            // The two containers are deliberately not square and are not aspect-invariant
            // themselves, so the distortion that the label must cancel builds up over two levels
            // as well as from the viewport.
            HUDElement *o = Make(HUDElement::kComponentTypeContainer, Vector2(0.1f, -0.2f), vOuter, 5);
            HUDElement *i = Make(HUDElement::kComponentTypeContainer, Vector2(0.0f, 0.0f), Vector2(1.5f, 0.5f), 0, o);
            HUDElement *c = Make(HUDElement::kComponentTypeLabel, Vector2(0.2f, 0.1f), Vector2(0.6f, 0.6f), 8, i);
            c->SetAspectInvariant(true);
            const Vector2 lo = c->LocalToGlobal(Vector2(-1.0f, -1.0f), x), hi = c->LocalToGlobal(Vector2(1.0f, 1.0f), x);
            // Pixels: width × viewport width / 2, height × viewport height / 2, with height / width = x
            EXPECT_NEAR(hi.x - lo.x, (hi.y - lo.y) * x, 1e-5f) << x;
            // The factor must depend on the viewport alone once the containers' shapes are
            // cancelled: at x = 0.5 it is 2 for both outer sizes.
            EXPECT_NEAR(c->GetAspectFactor(x) * x, 1.0f, 1e-5f) << x;
        }
}

TEST_F(HUDGeometryTest, GlobalToLocalUndoesLocalToGlobalThroughRandomChains)
{
    // The fixed seed lets a failing run number be reproduced with the same build.
    std::mt19937 g(2026);
    std::uniform_real_distribution<float> oPos(-1.0f, 1.0f), oSize(0.2f, 2.0f), oRatio(0.3f, 3.0f);
    for (int iRun = 0; iRun < 200; ++iRun)
    {
        // The inverse aspect spans tall and wide viewports, from 0.3 to 3.
        const float x = oRatio(g);
        HUDElement *p = nullptr;
        const int iDepth = 1 + int(g() % 6);
        for (int d = 0; d < iDepth; ++d)
        {
            // Each level becomes the parent of the next, so all but the last must be containers. A
            // depth of 1 gives a lone label with no parent, since p is null at the start of each
            // run. Sizes start at 0.2, because the way back divides by them and a size near zero
            // would magnify rounding errors.
            p = Make(d + 1 < iDepth ? HUDElement::kComponentTypeContainer : HUDElement::kComponentTypeLabel,
                     Vector2(oPos(g), oPos(g)), Vector2(oSize(g), oSize(g)), uint8_t(g() % 9), p);
            p->SetAspectInvariant(g() % 2 == 0);
        }
        const Vector2 v(oPos(g), oPos(g));
        float s = 1.0f;
        // This overload also reports the aspect factor through s, which must agree with the one
        // GetAspectFactor computes directly.
        const Vector2 w = p->GlobalToLocal(p->LocalToGlobal(v, x), x, s);
        // The tolerance is looser than elsewhere because up to six levels of small boxes multiply
        // the float rounding error on the way back.
        EXPECT_NEAR(w.x, v.x, 2e-3f) << iRun;
        EXPECT_NEAR(w.y, v.y, 2e-3f) << iRun;
        // The margin grows with s, as the factor can be large in a chain of narrow boxes; the
        // small constant keeps it above zero.
        EXPECT_NEAR(s, p->GetAspectFactor(x), 1e-3f * std::fabs(s) + 1e-6f) << iRun;
        t->Reset();
    }
}

TEST_F(HUDGeometryTest, ACellChildLiesOnItsOwnRow)
{
    HUDElement *l = Make(HUDElement::kComponentTypeList, Vector2(0.2f, -0.1f), Vector2(1.2f, 1.6f), 7);
    l->ListAddColumn();
    l->ListSetColumnWidth(0, 0.4f);
    l->ListSetColumnWidth(1, 0.6f);
    for (int i = 0; i < 16; ++i) l->ListAddItem("x");
    // A centred (2, 2) child fills its cell, so its local (0, 0) is the centre of the cell. The
    // same label is moved from row to row below.
    HUDElement *c = Make(HUDElement::kComponentTypeLabel, Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f));
    for (uint32_t r : { 0u, 3u, 6u, 9u, 15u })
    {
        l->ListSetItemChildAt(r, 1, c);
        for (float s : { 0.0f, 0.1f, 0.25f, 0.5f })
        {
            l->ListSetVScrollPos(s);
            float f = 0.0f, g = 0.0f;
            // Rows scrolled out of view are skipped, since the cursor lookup below is about rows
            // on display. The casts keep the comparison signed, matching the returned indices; f
            // and g are outputs that this test does not read.
            if (int32_t(r) < l->ListGetFirstVisibleItem(&f) || int32_t(r) > l->ListGetLastVisibleItem(&g)) continue;
            const Vector2 v = c->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f);
            // Goes round in a circle: the cell's centre is turned into a global point, and the hit
            // test must lead from that point back to the same row at each scroll position.
            EXPECT_EQ(t->FindUnderCursorListItem(v, l, 1.0f), int32_t(r)) << r << " " << s;
            // Horizontally in the second column, left of the scroll bar
            const Vector2 u = l->GlobalToLocal(v, 1.0f);
            // Column 1 starts at 0.4 and its middle is 0.3 further on. The columns share 95% of
            // the list's width, so the centre is 2 * 0.7 * 0.95 - 1 = 0.33 in local units.
            EXPECT_NEAR(u.x, 2.0f * (0.4f + 0.3f) * 0.95f - 1.0f, 1e-5f);
        }
    }
    EXPECT_VEC(l->LocalToListItem(Vector2(0.3f, 0.7f), 2, 1), 0.3f, 0.7f);
}

TEST_F(HUDGeometryTest, MatchOperationsMoveThePositionOntoThePoint)
{
    HUDTreeTestAccess::SetAspect(t, 2.0f);
    HUDElement *b = Make(HUDElement::kComponentTypeLabel, Vector2(0.3f, 0.2f), Vector2(0.4f, 0.6f), 6);
    HUDElement *o = Make(HUDElement::kComponentTypeContainer, Vector2(-0.2f, 0.1f), Vector2(1.0f, 1.2f), 0);
    // Pairs each match method with the local point k of the target that it should reach, for
    // example (-1, 1) for the top left.
    struct Case { void (HUDElement::*f)( const HUDElement * ); Vector2 k; };
    const Case aCases[] = { { &HUDElement::MatchElementScreenSpaceCenter, Vector2(0, 0) },
                            { &HUDElement::MatchElementScreenSpaceBottomLeftCorner, Vector2(-1, -1) },
                            { &HUDElement::MatchElementScreenSpaceTopLeftCorner, Vector2(-1, 1) },
                            { &HUDElement::MatchElementScreenSpaceBottomRightCorner, Vector2(1, -1) },
                            { &HUDElement::MatchElementScreenSpaceTopRightCorner, Vector2(1, 1) } };
    const float x = t->GetViewportAspectRatioInv();
    for (uint8_t iOrigin = 0; iOrigin < 9; ++iOrigin)
        for (const Case &c : aCases)
        {
            HUDElement *a = Make(HUDElement::kComponentTypeLabel, Vector2(0.5f, 0.5f), Vector2(0.2f, 0.2f), iOrigin, o);
            (a->*c.f)(b);
            // The position of a is in the space of o, so o converts it to global before the
            // comparison. For the centre case, b's centre is (0.3 - 0.2, 0.2 - 0.3) = (0.1, -0.1),
            // which in the space of o is (0.3 / 0.5, -0.2 / 0.6) = (0.6, -0.333). The result is
            // the same for all nine origins of a, because a match moves the position, not the
            // matching corner of a.
            const Vector2 g = b->LocalToGlobal(c.k, x), h = o->LocalToGlobal(a->GetPosition(), x);
            EXPECT_NEAR(h.x, g.x, 1e-5f) << int(iOrigin);
            EXPECT_NEAR(h.y, g.y, 1e-5f) << int(iOrigin);
            t->DestroyElement(a);
        }
    // Same origins: the two top-left corners meet
    HUDElement *a = Make(HUDElement::kComponentTypeLabel, Vector2(0.0f, 0.0f), Vector2(0.5f, 0.5f), HUDElement::kOriginTopLeft, o);
    b->SetOrigin(HUDElement::kOriginTopLeft);
    // With a top-left origin, the position of a is its own top-left corner, so here the corners
    // themselves coincide and not just the position with a corner.
    a->MatchElementScreenSpaceTopLeftCorner(b);
    const Vector2 p = a->LocalToGlobal(Vector2(-1, 1), x), q = b->LocalToGlobal(Vector2(-1, 1), x);
    EXPECT_NEAR(p.x, q.x, 1e-5f);
    EXPECT_NEAR(p.y, q.y, 1e-5f);
    // Width and height as seen from the parent's space
    a->MatchElementScreenSpaceWidth(b);
    // b is 0.4 wide globally and o is 1.0 wide, so the new width is 0.4 * 2 / 1.0 = 0.8. The
    // height must stay at 0.5 until it is matched separately, when it becomes 0.6 * 2 / 1.2 = 1.0.
    EXPECT_NEAR(a->GetSize().x, 0.4f * 2.0f / 1.0f, 1e-5f);        // the container's space is 2 across its width
    EXPECT_NEAR(a->GetSize().y, 0.5f, 1e-6f);
    a->MatchElementScreenSpaceHeight(b);
    EXPECT_NEAR(a->GetSize().y, 0.6f * 2.0f / 1.2f, 1e-5f);
    // Null, another tree's component or no change at all
    const Vector2 vPos = a->GetPosition(), vSize = a->GetSize();
    HUDTree *pOther = Memory::New<HUDTree>();
    HUDElement *f = pOther->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
    a->MatchElementScreenSpaceCenter(nullptr);
    a->MatchElementScreenSpaceCenter(f);
    a->MatchElementScreenSpaceWidth(f);
    EXPECT_VEC(a->GetPosition(), vPos.x, vPos.y);
    EXPECT_VEC(a->GetSize(), vSize.x, vSize.y);
    pOther->Release();
}

TEST_F(HUDGeometryTest, ZeroSizedAncestorsGiveNoNaN)
{
    // Converting a global point into z or w means dividing by a zero extent: both axes for z, the
    // horizontal one for w. The label c sits below both and is aspect-invariant, so its factor is
    // also derived from degenerate boxes.
    HUDElement *z = Make(HUDElement::kComponentTypeContainer, Vector2(0.1f, 0.1f), Vector2(0.0f, 0.0f));
    HUDElement *w = Make(HUDElement::kComponentTypeContainer, Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), 0, z);
    HUDElement *c = Make(HUDElement::kComponentTypeLabel, Vector2(0.5f, 0.5f), Vector2(1.0f, 1.0f), 3, w);
    HUDElement *b = Make(HUDElement::kComponentTypeLabel, Vector2(0.5f, 0.5f), Vector2(1.0f, 1.0f));
    c->SetAspectInvariant(true);
    float s = 1.0f;
    EXPECT_TRUE(Finite(c->LocalToGlobal(Vector2(1.0f, 1.0f), 0.5f)));
    EXPECT_TRUE(Finite(c->GlobalToLocal(Vector2(0.3f, 0.3f), 0.5f, s)));
    EXPECT_TRUE(std::isfinite(s) && std::isfinite(c->GetAspectFactor(0.5f)));
    // Each match runs in both directions: c must express the box of b in a space with no extent,
    // and b must take on a box that has collapsed. The results feed the next match, so a single
    // bad value would spread.
    for (auto f : { &HUDElement::MatchElementScreenSpaceCenter, &HUDElement::MatchElementScreenSpaceTopRightCorner,
                    &HUDElement::MatchElementScreenSpaceWidth, &HUDElement::MatchElementScreenSpaceHeight })
    {
        (c->*f)(b);
        (b->*f)(c);
        EXPECT_TRUE(Finite(c->GetPosition()) && Finite(c->GetSize()) && Finite(b->GetPosition()) && Finite(b->GetSize()));
    }
    s = 1.0f;
    EXPECT_TRUE(Finite(t->FindElementSpaceMousePos(Vector2(0.2f, 0.2f), c, s)));
    EXPECT_TRUE(std::isfinite(s));
    // b is hidden so that it cannot be the element found at this point.
    b->SetVisible(false);
    EXPECT_EQ(t->FindUnderCoordElement(Vector2(0.1f, 0.1f)), z);    // a zero-sized top-level box holds its centre
    // A huge position does not overflow into infinities through a match
    b->SetPosition(Vector2(3e38f, 3e38f));
    c->MatchElementScreenSpaceCenter(b);
    EXPECT_TRUE(Finite(c->GetPosition()));
}

TEST_F(HUDGeometryTest, SliderThumbByType)
{
    // r is the slider's shape ratio. A thumb is r long on types 0 and 1, which run along x, and 1
    // / r on types 2 and 3, which run along y, so both 0.25 and 4 give a quarter of the track.
    struct Case { uint8_t iType; int16_t iMin, iMax, iValue; float r; Vector2 vMin, vMax; };
    // The thumb starts at fraction * (1 - length), in 0 to 1 coordinates: value 50 of 0 to 100
    // gives 0.5 * 0.75 = 0.375 and an end of 0.625. Types 1 and 3 run backwards, so their largest
    // value sits at 0 and an empty range puts type 3 at 0.75. An unknown type such as 7 gets the
    // whole track as its thumb.
    const Case aCases[] = {
        { 0, 0, 100, 50, 0.25f, Vector2(0.375f, 0.0f), Vector2(0.625f, 1.0f) },       // the Part's case
        { 0, 0, 100, 0, 0.25f, Vector2(0.0f, 0.0f), Vector2(0.25f, 1.0f) },
        { 1, 0, 100, 100, 0.25f, Vector2(0.0f, 0.0f), Vector2(0.25f, 1.0f) },
        { 1, 0, 100, 0, 0.25f, Vector2(0.75f, 0.0f), Vector2(1.0f, 1.0f) },
        { 2, 0, 10, 10, 4.0f, Vector2(0.0f, 0.75f), Vector2(1.0f, 1.0f) },
        { 3, 0, 10, 10, 4.0f, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.25f) },
        { 3, -10, 10, 0, 4.0f, Vector2(0.0f, 0.375f), Vector2(1.0f, 0.625f) },
        { 7, 0, 10, 3, 4.0f, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f) },
        { 0, 5, 5, 5, 0.25f, Vector2(0.0f, 0.0f), Vector2(0.25f, 1.0f) },             // empty range: at the start
        { 3, 5, 5, 5, 4.0f, Vector2(0.0f, 0.75f), Vector2(1.0f, 1.0f) },
    };
    // One slider serves all the cases, so type, range and value are all written again for each.
    HUDElement *e = Make(HUDElement::kComponentTypeSlider, Vector2(0, 0), Vector2(1, 1));
    for (const Case &c : aCases)
    {
        e->SliderSetType(c.iType);
        e->SliderSetRange(c.iMin, c.iMax);
        e->SliderSetValue(c.iValue);
        SCOPED_TRACE(std::to_string(c.iType) + " " + std::to_string(c.iValue));
        EXPECT_VEC(e->SliderGetThumbMin(c.r), c.vMin.x, c.vMin.y);
        EXPECT_VEC(e->SliderGetThumbMax(c.r), c.vMax.x, c.vMax.y);
    }
    // On a type that runs along y the thumb length is 1 / r, so a ratio of 0 must not let an
    // infinity through.
    e->SliderSetType(2);
    EXPECT_TRUE(Finite(e->SliderGetThumbMin(0.0f)) && Finite(e->SliderGetThumbMax(0.0f)));
}

TEST_F(HUDGeometryTest, TextLineCounts)
{
    TextureBackend b;
    ResourceFactory oFactory;
    // The factory is a local object installed in the global kernel. It has to be in place before
    // the fonts are created, and the pointer is cleared at the end so that it does not outlive the
    // object.
    Kernel::GetInstance()->pResourceFactory = &oFactory;
    HUDElement *e = Make(HUDElement::kComponentTypeLabel, Vector2(0, 0), Vector2(1.0f, 0.5f));
    EXPECT_EQ(e->ComputeTextTotalLineCount(), 0u);                  // no font
    // A static font whose glyphs are all half a text height wide
    GFXFont *s = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &s));
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int i = 0; i < 256; ++i) s->StaticFontSetGlyphWidth(uint8_t(i), 0.5f);
    e->LabelSetFont(s);
    EXPECT_EQ(e->ComputeTextTotalLineCount(), 0u);                  // no text
    e->LabelSetTextHeight(0.25f);
    e->LabelSetTextLetterSpacing(0.0f);
    // The box is 2 heights wide, 8 text heights: 16 glyphs to a line
    struct Case { const char *pText; uint32_t n; };
    // Three words of four letters with their spaces take 14 glyphs and fit in 16; a fourth word
    // would need 19 and moves to the next line. Seven words therefore split 3, 3 and 1.
    for (const Case &c : { Case{ "abc", 1 }, Case{ "abc\ndef", 2 }, Case{ "aaaa bbbb cccc", 1 }, Case{ "aaaa bbbb cccc dddd eeee", 2 },
                           Case{ "aaaa bbbb cccc dddd eeee ffff gggg", 3 } })
    {
        e->LabelSetText(c.pText);
        EXPECT_EQ(e->ComputeTextTotalLineCount(), c.n) << c.pText;
    }
    // A viewport twice as wide doubles the line: 32 glyphs
    HUDTreeTestAccess::SetAspect(t, 2.0f);
    // The seven-word text from the last case is still set. It is 34 glyphs long, just over 32, so
    // the last word wraps.
    EXPECT_EQ(e->ComputeTextTotalLineCount(), 2u);
    HUDTreeTestAccess::SetAspect(t, 1.0f);
    // DejaVu Sans as a dynamic font: the glyphs are made on the way
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // Reads the whole file as raw bytes. sFont stays in scope until after the font is released.
    const std::string sFont((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GFXFont *d = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeDynamic, &d));
    ASSERT_TRUE(d->DynamicFontSetData(sFont.data(), uint32_t(sFont.size())));
    e->LabelSetFont(d);
    e->LabelSetText("short");
    EXPECT_EQ(e->ComputeTextTotalLineCount(), 1u);
    e->LabelSetText("one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
    const uint32_t n = e->ComputeTextTotalLineCount();
    // The glyph widths come from the font file, so the test sets a lower bound and then checks
    // that doubling the box width reduces the count, with no exact number of lines.
    EXPECT_GE(n, 4u);
    e->SetSize(Vector2(2.0f, 0.5f));
    EXPECT_LT(e->ComputeTextTotalLineCount(), n);
    // The label lets go of the font before the test releases its own references, and the fonts go
    // before GFXFont::Shutdown and the removal of the factory.
    e->LabelSetFont(nullptr);
    s->Release();
    d->Release();
    GFXFont::Shutdown();
    Kernel::GetInstance()->pResourceFactory = nullptr;
}
