// Text of the device's 2D mode with a small static font and a numeric font: glyph quads read back
// from the 2D rendering buffer (box-relative positions and cell coordinates), alignments, spacing,
// lines and their budget, visible ranges, clips, right to left and the caret.

#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "support/GFX2DTestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

using namespace Corvane::EngineCore;
using GFX2DTest::SizedTexture;
using GFX2DTest::V;

namespace {

constexpr float kA = 0.5625f;       // 90 / 160

class GFXDevice2DText : public GFX2DTest::Fixture
{
protected:
    void SetUp( ) override
    {
        Fixture::SetUp();
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &pFont));
        pFont->StaticFontSetTexture(&oTexture);
        for (int c = 'a'; c <= 'z'; ++c) pFont->StaticFontSetGlyphWidth(uint8_t(c), 0.5f);
        pFont->StaticFontSetGlyphWidth(' ', 0.5f);
        ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
        ASSERT_NEAR(d.fViewportAspect, kA, 1e-6f);
    }
    void TearDown( ) override
    {
        Fixture::TearDown();
        if (pFont) pFont->Release();
    }
    // Box, text and the usual arguments; the rest as given
    bool Text( Vector2 a, Vector2 b, const char *p, float fHeight = 1.0f, uint8_t iH = 1, uint8_t iV = 0, bool bFixed = false,
               float fLetter = 0.0f, float fLine = 0.0f, uint16_t iCaret = 0xFFFF, uint16_t iFirst = 0, uint16_t iEnd = 0xFFFF,
               float fTop = 0.0f, float fBottom = 0.0f, bool bRTL = false, GFXFont *f = reinterpret_cast<GFXFont *>(1))
    {
        return d.Draw2DText(a, b, 0.0f, p, false, bRTL, f == reinterpret_cast<GFXFont *>(1) ? pFont : f, Color(0xFFFFFFFF), 0, fHeight,
                            iH, iV, bFixed, fLetter, fLine, iCaret, Color(0xFF0000FF), iFirst, iEnd, 0, 0, 0.3f, 0.3f, fTop, fBottom,
                            false, false, nullptr);
    }
    float Width( char c ) const { return pFont->GetGlyphWidth(uint8_t(c)); }
    // Quad q of the window: its four corners as (left, bottom, right, top) and the cell's u and v
    struct Quad { float xL, yB, xR, yT, uL, vB, uR, vT; };
    Quad QuadAt( uint32_t q )
    {
        const V a = d.Vertex(4 * q), c = d.Vertex(4 * q + 2);
        return { a.x, a.y, c.x, c.y, a.u, a.v, c.u, c.v };
    }
    // Caret of the last call: drawn as an outline of the cached quad, so the model matrix holds it
    void Caret( float &x, float &yB, float &fHeight )
    {
        Matrix44 m;
        d.GetModelMatrix(&m);
        const float *e = m;
        x = e[12]; yB = e[13]; fHeight = e[5];
    }

    GFXFont *pFont = nullptr;
    SizedTexture oTexture { 21, 256, 256, true, false };
};

} // namespace

TEST_F(GFXDevice2DText, OneCentredLineAndItsCells)
{
    // Box 0.2 high, text height 0.5: glyphs 0.1 high, 0.05 above the box bottom
    ASSERT_TRUE(Text(Vector2(0.1f, 0.2f), Vector2(1.1f, 0.4f), "ab", 0.5f));
    ASSERT_EQ(d.Window(), 8u);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveQuadList);
    const float I = 0.1f, J = I * kA;
    const Quad a = QuadAt(0), b = QuadAt(1);
    EXPECT_NEAR(a.xL, 0.0f, 1e-6f);
    EXPECT_NEAR(a.yB, 0.05f, 1e-6f);
    EXPECT_NEAR(a.yT, 0.15f, 1e-6f);
    EXPECT_NEAR(a.xR, Width('a') * J, 1e-6f);
    EXPECT_NEAR(b.xL, Width('a') * J, 1e-6f);
    // 'a' is 97: column 1, row 6 of the 16 x 16 grid, row 0 at the top
    EXPECT_NEAR(a.uL, 1.0f / 16, 1e-6f);
    EXPECT_NEAR(a.uR, 1.0f / 16 + Width('a') / 16, 1e-6f);
    EXPECT_NEAR(a.vB, 1.0f - 7.0f / 16, 1e-6f);
    EXPECT_NEAR(a.vT, 1.0f - 6.0f / 16, 1e-6f);
    // The model matrix puts the box's lower-left corner in place
    Matrix44 m;
    d.GetModelMatrix(&m);
    const Vector3 p = m.TransformVector34(Vector3(0, 0, 0));
    EXPECT_NEAR(p.x, 0.1f, 1e-6f);
    EXPECT_NEAR(p.y, 0.2f, 1e-6f);
    EXPECT_EQ(ctx->aTextureUnits[0].hTexture, oTexture.GetHardwareHandle());
}

TEST_F(GFXDevice2DText, SpacingAndFixedWidth)
{
    const float I = 0.2f, J = I * kA;
    struct Case { bool bFixed; float fLetter; float fSecond; } aCases[] = {
        { false, 0.25f, Width('a') + 0.25f },
        { true,  0.0f,  1.0f },
        { true,  0.25f, 1.25f },
    };
    for (const Case &c : aCases)
    {
        ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.2f), "ab", 1.0f, 1, 0, c.bFixed, c.fLetter));
        const Quad b = QuadAt(1);
        EXPECT_NEAR(b.xL, c.fSecond * J, 1e-6f);
        EXPECT_NEAR(b.xR - b.xL, Width('b') * J, 1e-6f);      // the quad keeps the glyph's width
    }
}

TEST_F(GFXDevice2DText, HorizontalAndVerticalAlignment)
{
    const float W = 1.0f, H = 0.4f, I = 0.2f, J = I * kA, w = Width('a') + Width('b');
    struct Case { uint8_t iH, iV; float x0, y0; } aCases[] = {
        { 0, 0, (W - w * J) / 2, 0.1f }, { 1, 0, 0.0f, 0.1f }, { 2, 0, W - w * J, 0.1f }, { 7, 0, 0.0f, 0.1f },
        { 1, 1, 0.0f, H - I }, { 1, 2, 0.0f, H - I }, { 1, 4, 0.0f, H - I },
    };
    for (const Case &c : aCases)
    {
        ASSERT_TRUE(Text(Vector2(0, 0), Vector2(W, H), "ab", 0.5f, c.iH, c.iV));
        const Quad a = QuadAt(0);
        EXPECT_NEAR(a.xL, c.x0, 1e-6f) << int(c.iH) << " " << int(c.iV);
        EXPECT_NEAR(a.yB, c.y0, 1e-6f) << int(c.iH) << " " << int(c.iV);
    }
    // Justified: the first of two lines fills the box, the last keeps the glyph size, left aligned
    const float fBox = 0.2f;
    ASSERT_TRUE(Text(Vector2(0, 0), Vector2(fBox, 0.4f), "ab cd", 0.5f, 3, 1));
    ASSERT_EQ(d.Window(), 16u);
    EXPECT_NEAR(QuadAt(0).xL, 0.0f, 1e-6f);
    EXPECT_NEAR(QuadAt(1).xR, fBox, 1e-5f);
    EXPECT_NEAR(QuadAt(2).xL, 0.0f, 1e-6f);
    EXPECT_NEAR(QuadAt(3).xR, w * J, 1e-5f);
    EXPECT_NEAR(QuadAt(2).yB, QuadAt(0).yB - I, 1e-6f);
}

TEST_F(GFXDevice2DText, LinesOfLineFeedsBudgetAndSkippedLines)
{
    const char *p = "a\nb\nc\nd\ne\nf\ng\nh";
    // Eight lines of 0.4 in a box 4 high that fits on screen: cut to a budget of seven lines
    ASSERT_TRUE(Text(Vector2(-1, -3), Vector2(0.5f, 1), p, 0.1f, 1, 1));
    EXPECT_EQ(d.Window(), 7u * 4);
    EXPECT_NEAR(QuadAt(0).yB, 4.0f - 0.4f, 1e-5f);
    EXPECT_NEAR(QuadAt(1).yB, 4.0f - 0.8f, 1e-5f);
    EXPECT_NEAR(QuadAt(0).uL, float('a' % 16) / 16, 1e-6f);
    // The same box moved up: lines whose bottom lies above the viewport are skipped, not counted
    ASSERT_TRUE(Text(Vector2(-1, -1), Vector2(0.5f, 3), p, 0.1f, 1, 1));
    EXPECT_EQ(d.Window(), 4u * 4);
    EXPECT_NEAR(QuadAt(0).uL, float('e' % 16) / 16, 1e-6f);
    EXPECT_NEAR(QuadAt(0).yB, 4.0f - 0.4f - 4 * 0.4f, 1e-5f);
}

TEST_F(GFXDevice2DText, VisibleRangeLeavesZeroQuads)
{
    ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.2f), "abcd", 1.0f, 1, 0, false, 0.0f, 0.0f, 0xFFFF, 1, 3));
    ASSERT_EQ(d.Window(), 16u);
    for (uint32_t q : { 0u, 3u })
        for (uint32_t i = 0; i < 4; ++i)
        {
            const V v = d.Vertex(4 * q + i);
            EXPECT_TRUE(v.x == 0 && v.y == 0 && v.u == 0 && v.v == 0) << q;
        }
    EXPECT_GT(QuadAt(1).xR, QuadAt(1).xL);
    EXPECT_GT(QuadAt(2).xR, QuadAt(2).xL);
}

TEST_F(GFXDevice2DText, BottomCutAndTopClip)
{
    // One line filling a box 0.2 high: a bottom clip of half the box raises the cut to its middle,
    // a top clip of a quarter lowers the visible top; the cell coordinates move with them
    const float I = 0.2f;
    ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.2f), "a", 1.0f, 1, 0, false, 0, 0, 0xFFFF, 0, 0xFFFF, 0.25f, 0.5f));
    const Quad a = QuadAt(0);
    EXPECT_NEAR(a.yB, 0.5f * I, 1e-6f);
    EXPECT_NEAR(a.yT, 0.75f * I, 1e-6f);
    EXPECT_NEAR(a.vB, 1.0f - 7.0f / 16 + 0.5f / 16, 1e-6f);
    EXPECT_NEAR(a.vT, 1.0f - 6.0f / 16 - 0.25f / 16, 1e-6f);
    // Without clips the glyph fills its cell
    ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.2f), "a", 1.0f, 1, 0));
    EXPECT_NEAR(QuadAt(0).yB, 0.0f, 1e-6f);
    EXPECT_NEAR(QuadAt(0).yT, I, 1e-6f);
    EXPECT_NEAR(QuadAt(0).vT, 1.0f - 6.0f / 16, 1e-6f);
}

TEST_F(GFXDevice2DText, RightToLeftReversesAndGrowsQuads)
{
    const float I = 0.2f, J = I * kA;
    ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.2f), "ab", 1.0f, 1, 0, false, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, true));
    const Quad a = QuadAt(0);
    EXPECT_NEAR(a.uL, float('b' % 16) / 16, 1e-6f);             // reversed by the font
    EXPECT_NEAR(a.xL, -0.01f, 1e-6f);
    EXPECT_NEAR(a.yB, -0.01f, 1e-6f);
    EXPECT_NEAR(a.xR, Width('b') * J + 0.01f, 1e-6f);
    EXPECT_NEAR(a.yT, I + 0.01f, 1e-6f);
}

TEST_F(GFXDevice2DText, CaretPlaces)
{
    const float I = 0.2f, J = I * kA;
    float x, y, h;
    struct Case { const char *p; uint8_t iH; uint16_t iCaret; float x; } aCases[] = {
        { "ab", 1, 0, 0.0f },
        { "ab", 1, 2, (Width('a') + Width('b')) * J },
        { "ab", 1, 1, Width('a') * J },
        { "",   0, 0, 0.5f },
        { "",   2, 0, 1.0f },
        { "",   1, 0, 0.0f },
        { "",   3, 0, 0.0f },
    };
    for (const Case &c : aCases)
    {
        const uint32_t iDraws = d.Draws();
        ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.4f), c.p, 0.5f, c.iH, 0, false, 0, 0, c.iCaret));
        EXPECT_EQ(d.Draws(), iDraws + (*c.p ? 2 : 1)) << c.p;
        Caret(x, y, h);
        EXPECT_NEAR(x, c.x, 1e-6f) << c.p << " " << c.iCaret;
        EXPECT_NEAR(y, 0.1f, 1e-6f) << c.p << " " << c.iCaret;
        EXPECT_NEAR(h, I, 1e-6f) << c.p << " " << c.iCaret;
        EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveLineStrip);
    }
    // No caret: one draw only
    const uint32_t iDraws = d.Draws();
    Text(Vector2(0, 0), Vector2(1, 0.4f), "ab", 0.5f);
    EXPECT_EQ(d.Draws(), iDraws + 1);
    // An empty line: the box's left edge at the first line's height (box 0.4, two lines of 0.2)
    ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.4f), "a\n\nb", 0.25f, 1, 1, false, 0, 0, 2));
    Caret(x, y, h);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 0.3f, 1e-6f);
    // Right to left: the caret mirrors within its line
    ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.4f), "ab", 0.5f, 1, 0, false, 0, 0, 0, 0, 0xFFFF, 0, 0, true));
    Caret(x, y, h);
    EXPECT_NEAR(x, (Width('a') + Width('b')) * J, 1e-6f);
}

TEST_F(GFXDevice2DText, NumericFontCellsAndFontChoice)
{
    GFXFont *pNumeric = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeNumeric, &pNumeric));
    pNumeric->StaticFontSetTexture(&oTexture);
    ASSERT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.2f), "7", 1.0f, 1, 0, false, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, false, pNumeric));
    const uint16_t g = pNumeric->GetGlyphIndexFromCharCode('7');
    const Quad a = QuadAt(0);
    EXPECT_NEAR(a.uL, float(g % 4) / 4, 1e-6f);
    EXPECT_NEAR(a.vB, 1.0f - float(g / 4) / 4 - 0.25f, 1e-6f);
    EXPECT_NEAR(a.vT, 1.0f - float(g / 4) / 4, 1e-6f);
    pNumeric->Release();

    // No font and no default font fails; the default font stands in; a null text draws nothing
    EXPECT_FALSE(Text(Vector2(0, 0), Vector2(1, 0.2f), "a", 1.0f, 1, 0, false, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, false, nullptr));
    d.SetDefaultFont(pFont);
    EXPECT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.2f), "abc", 1.0f, 1, 0, false, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, false, nullptr));
    EXPECT_EQ(d.Window(), 12u);
    const uint32_t iDraws = d.Draws();
    EXPECT_TRUE(Text(Vector2(0, 0), Vector2(1, 0.2f), nullptr));
    EXPECT_EQ(d.Draws(), iDraws);
    GFXFont *pBare = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &pBare));
    EXPECT_FALSE(Text(Vector2(0, 0), Vector2(1, 0.2f), "a", 1.0f, 1, 0, false, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, false, pBare));
    pBare->Release();
}

TEST_F(GFXDevice2DText, FilteringBlendingAndTriangles)
{
    SizedTexture oMipmapped(22, 256, 256, true, false, 9);
    pFont->StaticFontSetTexture(&oMipmapped);
    auto Draw = [&]( bool bMipmaps, uint8_t iBlend ) {
        return d.Draw2DText(Vector2(0, 0), Vector2(1, 0.2f), 0.0f, "ab", false, false, pFont, Color(0x80808080), iBlend, 1.0f, 1, 0, false, 0, 0,
                            0xFFFF, Color(0), 0, 0xFFFF, 0, 0, 0, 0, 0, 0, bMipmaps, false, nullptr);
    };
    ASSERT_TRUE(Draw(true, 2));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinearMipLinear));
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), uint32_t(Ctx::kBlendOne));
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSTextureFactor), 0x80808080u);
    d.MutableCaps().bNoMipmappedFontFiltering = true;
    ASSERT_TRUE(Draw(true, 0));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinear));
    // Without quads: six vertices a glyph, the fifth and sixth repeating the first and third
    d.MutableCaps().bQuads = false;
    ASSERT_TRUE(Draw(false, 0));
    EXPECT_EQ(d.Window(), 12u);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveTriangleList);
    EXPECT_EQ(d.Vertex(4).x, d.Vertex(0).x);
    EXPECT_EQ(d.Vertex(5).y, d.Vertex(2).y);
    pFont->StaticFontSetTexture(&oTexture);
}

TEST_F(GFXDevice2DText, LongTextBrokenAfterEveryGlyphStaysInTheBuffer)
{
    // A box one glyph wide: a marker after every glyph; the 2D buffer must hold the page's lock
    const std::string s(3000, 'w');
    ASSERT_TRUE(Text(Vector2(-1, -1), Vector2(-0.99f, 1), s.c_str(), 0.0002f, 1, 1));
    EXPECT_GE(d.Buffer2D()->GetVertexCount(), (2u * 3000 + 1) * 4);
    EXPECT_LE(d.End(), d.Buffer2D()->GetVertexCount());
    EXPECT_GT(d.Window(), 0u);
}

TEST_F(GFXDevice2DText, DynamicFontDrawsOnePassPerPage)
{
    std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string sFont((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(sFont.empty());
    GFXFont *pDynamic = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeDynamic, &pDynamic));
    ASSERT_TRUE(pDynamic->DynamicFontSetData(sFont.data(), uint32_t(sFont.size())));
    // 300 distinct characters (U+0100 on): more than one page of 255 glyphs
    std::string s;
    for (uint32_t c = 0x100; c < 0x100 + 300; ++c) { s += char(0xC0 | (c >> 6)); s += char(0x80 | (c & 0x3F)); }
    // Pages are made on the null back-end's resources (the counting driver byte has none)
    d.SetDriver(GFXDevice::kDriverNULL);
    pDynamic->DynamicFontGenerateGlyphs(s.c_str(), uint32_t(s.size()), true);
    d.SetDriver(GFXDevice::kDriverOpenGL);
    const uint32_t iDraws = d.Draws();
    EXPECT_TRUE(d.Draw2DText(Vector2(-1, -1), Vector2(1, 1), 0.0f, s.c_str(), true, false, pDynamic, Color(0xFFFFFFFF), 0, 0.05f, 1, 1,
                             false, 0, 0, 0xFFFF, Color(0), 0, 0xFFFF, 0, 0, 0, 0, 0, 0, false, false, nullptr));
    EXPECT_GE(pDynamic->DynamicFontGetPageCount(), 2u);
    EXPECT_EQ(d.Draws(), iDraws + pDynamic->DynamicFontGetPageCount());
    // The last pass wrote a slot for every glyph: those of the other pages are all zeros
    uint32_t iZero = 0, iDrawn = 0;
    for (uint32_t q = 0; q < 300; ++q)
    {
        const V a = d.Vertex(4 * q), c = d.Vertex(4 * q + 2);
        if (a.x == 0 && a.y == 0 && c.x == 0 && c.y == 0 && a.u == 0 && c.v == 0) ++iZero; else ++iDrawn;
    }
    EXPECT_GT(iZero, 0u);
    EXPECT_GT(iDrawn, 0u);
    EXPECT_GE(d.Window(), 300u * 4);
    pDynamic->Release();
}
