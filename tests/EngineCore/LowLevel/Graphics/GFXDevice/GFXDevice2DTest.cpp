// The device's 2D mode: entering and leaving it, the vertices each shape writes into the 2D
// rendering buffer (read from its system copy), the write window, the shape state (opaque shortcut,
// blend modes, colour doubling), the cached quad and disk, lines and the colour laid over the
// viewport. A device on the null back-end whose driver byte says OpenGL, so that every draw is
// counted without a graphics interface.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/CountingProgramBackEnd.h"
#include "support/GFX2DTestDevice.h"
#include "support/GFXRecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;
using GFX2DTest::Device2D;
using GFX2DTest::SizedTexture;
using GFX2DTest::V;
using GFXDevice2D = GFX2DTest::Fixture;

namespace {

constexpr float kPi = 3.1415927f;

// Compares the written vertex a with the expected b, position and texture coordinates alike,
// within 1e-5. pWhat and i go only into the failure message. The checks are non-fatal EXPECTs, so
// a wrong vertex does not hide the ones after it.
void ExpectV( const V &a, const V &b, const char *pWhat, int i )
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << pWhat << " vertex " << i;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << pWhat << " vertex " << i;
    EXPECT_NEAR(a.u, b.u, 1e-5f) << pWhat << " vertex " << i;
    EXPECT_NEAR(a.v, b.v, 1e-5f) << pWhat << " vertex " << i;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Entering and leaving

TEST_F(GFXDevice2D, BeginSetsTheModeAndEndLeavesIt)
{
    // The rotation and the light are set before entering, because the checks below look at what
    // Draw2DBegin does with them: the rotation must reach the projection and the light must be
    // gone from both light lists.
    d.SetViewportRotation(90);
    GFXLight oLight;
    oLight.oColor = Color(0xFFFFFFFF);
    d.AddLight(&oLight);
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    EXPECT_TRUE(d.bDrawing2D);
    EXPECT_GE(d.Buffer2D()->GetVertexCount(), 4096u);
    EXPECT_EQ(d.GetVertexSource(), d.Buffer2D());
    EXPECT_EQ(d.GetDirLights(0).GetCount() + d.GetPntLights(0).GetCount(), 0u);
    // The projection maps [-1, 1] one to one, turned a quarter for the viewport rotation
    Matrix44 p;
    d.GetProjMatrix(&p);
    // A quarter turn moves the x axis onto the y axis, so x must vanish while |x| + |y| stays 1.
    // The direction of the turn is left open here.
    const Vector3 x = p.TransformVector34(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(std::fabs(x.x) + std::fabs(x.y), 1.0f, 1e-6f);
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(d.fViewportAspect, 160.0f / 90.0f, 1e-5f);     // quarter turn: inverted aspect

    // Pairs of render state and expected value right after Draw2DBegin. Blending starts out
    // enabled with source alpha, and drawing a shape may change that again, so these values hold
    // only until the first draw.
    struct { uint32_t n, v; } aStates[] = {
        { Ctx::kRSBlendEnable, 1 }, { Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha }, { Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha },
        { Ctx::kRSAlphaTestEnable, 0 }, { Ctx::kRSDepthTestEnable, 0 }, { Ctx::kRSDepthWriteEnable, 0 }, { Ctx::kRSLightingEnable, 0 },
        { Ctx::kRSCullEnable, 0 }, { Ctx::kRSFogEnable, 0 }, { Ctx::kRSColorWriteMask, 0xF }, { Ctx::kRSLineAntialias, 1 },
        { Ctx::kRSFillMode, Ctx::kFillSolid }, { Ctx::kRSShadeModel, Ctx::kShadeSmooth },
    };
    for (const auto &s : aStates) EXPECT_EQ(ctx->GetRenderState(s.n), s.v) << "state " << s.n;
    EXPECT_EQ(ctx->GetRenderStateF(Ctx::kRSLineWidth), 1.0f);
    // Unit 0 multiplies the texture by the texture factor and doubles the result. A colour byte
    // near 0x80 therefore leaves the texture about unchanged, which is why other tests here watch
    // for doubled or halved colours.
    const uint32_t *t = ctx->aTextureUnits[0].aStates;
    EXPECT_EQ(t[Ctx::kTSColorOp], uint32_t(Ctx::kOpModulate2x));
    EXPECT_EQ(t[Ctx::kTSColorArg0], uint32_t(Ctx::kArgTexture));
    EXPECT_EQ(t[Ctx::kTSColorArg1], uint32_t(Ctx::kArgTextureFactor));
    EXPECT_EQ(t[Ctx::kTSAlphaOp], uint32_t(Ctx::kOpModulate));
    EXPECT_EQ(t[Ctx::kTSAddressU], uint32_t(Ctx::kAddressClamp));
    EXPECT_EQ(t[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinear));
    EXPECT_EQ(t[Ctx::kTSMagFilter], uint32_t(Ctx::kFilterMagLinear));
    EXPECT_EQ(t[Ctx::kTSTexGen], uint32_t(Ctx::kTexGenNone));
    EXPECT_GE(ctx->iTextureUnitCount, 4u);

    EXPECT_TRUE(d.Draw2DEnd());
    EXPECT_FALSE(d.bDrawing2D);
    EXPECT_EQ(d.GetVertexSource(), nullptr);
    // Line antialiasing was 1 inside the 2D mode, so Draw2DEnd has to switch it off again and not
    // just clear the flag.
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSLineAntialias), 0u);
    d.SetViewportRotation(0);
}

TEST_F(GFXDevice2D, ViewportRotationIgnoredWhenAsked)
{
    // A half turn negates both axes, so (0.5, 0.25) must come out as (-0.5, -0.25) when the
    // rotation counts and unchanged when the first argument of Draw2DBegin tells the device to
    // ignore it.
    d.SetViewportRotation(180);
    ASSERT_TRUE(d.Draw2DBegin(true, 1.0f));
    Matrix44 p;
    d.GetProjMatrix(&p);
    const Vector3 x = p.TransformVector34(Vector3(0.5f, 0.25f, 0.0f));
    EXPECT_NEAR(x.x, 0.5f, 1e-6f);
    EXPECT_NEAR(x.y, 0.25f, 1e-6f);
    d.Draw2DEnd();
    // The same rotation is still set. Only the first argument differs from the run above, so the
    // sign change can come from nothing else.
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    d.GetProjMatrix(&p);
    const Vector3 y = p.TransformVector34(Vector3(0.5f, 0.25f, 0.0f));
    EXPECT_NEAR(y.x, -0.5f, 1e-6f);
    EXPECT_NEAR(y.y, -0.25f, 1e-6f);
    d.SetViewportRotation(0);
}

TEST_F(GFXDevice2D, ProgrammableDeviceNeedsTheSpecialPrograms)
{
    // Without fixed function the 2D mode depends on special programs, and Draw2DBegin reports
    // failure when they cannot be created.
    d.MutableCaps().bFixedFunction = false;
    EXPECT_FALSE(d.Draw2DBegin(false, 1.0f));               // no program back-end: nothing can be created
    {
        // The back-end lives for this block only. With it in place the same Draw2DBegin that
        // failed above succeeds, and its log of creation calls can be counted.
        CountingProgramBackEnd b(GFXDevice::kDriverOpenGL);
        ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
        // One vertex program and two fragment programs are created on entry, before a shape is
        // drawn. The keys are logged in hexadecimal: 0x37 is the 55 named below.
        EXPECT_EQ(b.Count("CreateSpecialVertexProgram 0000000000000007"), 1);
        EXPECT_EQ(b.Count("CreateSpecialFragmentProgram 0000000000000028"), 1);
        EXPECT_EQ(b.Count("CreateSpecialFragmentProgram 0000000000000037"), 1);
        // Multiply mode takes 55, a rectangle texture addressed in texels its twin
        SizedTexture t(5, 30, 20, false, true);
        // Blend mode 1 together with a rectangle texture selects 0x10037, which is 0x37 with bit
        // 16 set. Its count of 1 shows that it is created for this draw.
        EXPECT_TRUE(Rect(Vector2(0, 0), Vector2(1, 1), true, Color(0xFFFFFFFF), 1, &t));
        EXPECT_EQ(b.Count("CreateSpecialFragmentProgram 0000000000010037"), 1);
        EXPECT_EQ(ctx->oVPConstants[0].x, 0.0f);
        EXPECT_EQ(ctx->oVPConstants[1].w, 1.0f);
        EXPECT_EQ(ctx->iVPConstantIds[1], 65u);
        // The failure only shows if the program has to be created again. The existing fragment
        // programs are therefore destroyed first; the next plain rectangle then asks for 0x28, is
        // refused and returns false.
        b.oFailFragment.insert(0x28);
        d.DestroyFragmentPrograms();
        EXPECT_FALSE(Rect(Vector2(0, 0), Vector2(1, 1)));    // the pair cannot be bound
        d.Draw2DEnd();
        // Programs are released while the back-end that created them still exists, the linked
        // pairs before the vertex and fragment programs they are made of.
        d.DestroyLinkedPrograms();
        d.DestroyVertexPrograms();
        d.DestroyFragmentPrograms();
    }
}

// -------------------------------------------------------------------------------------------------
// Rectangles

TEST_F(GFXDevice2D, RectangleForms)
{
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    // Size of one pixel in 2D coordinates: the range [-1, 1] is 2 units long and covers 160 by 90
    // pixels.
    const float px = 2.0f / 160.0f, py = 2.0f / 90.0f;
    SizedTexture oRect(7, 64, 32, false, true);
    // One rectangle from (-1, -0.5) to (0.5, 0.5), drawn in several forms. l, r, t and b are the
    // fractions cut from each side. With a width of 1.5, cutting 0.3 from the left gives x = -1 +
    // 0.45 = -0.55 and u = 0.3. Cutting 0.25 at the top and 0.5 at the bottom leaves y from 0 to
    // 0.25 and v from 0.5 to 0.75, so v grows with y.
    struct Case
    {
        const char *pName;
        bool bFilled, bLines;
        const GFXTexture *pTexture;
        float l, r, t, b;
        GFXDevice::PrimitiveType e;
        std::vector<V> a;       // the leading vertices expected
        uint32_t n;
    } aCases[] = {
        { "filled, clip left 0.3", true, true, nullptr, 0.3f, 0, 0, 0, GFXDevice::kPrimitiveTriangleFan,
          { { -0.55f, -0.5f, 0.3f, 0 }, { 0.5f, -0.5f, 1, 0 }, { 0.5f, 0.5f, 1, 1 }, { -0.55f, 0.5f, 0.3f, 1 } }, 4 },
        { "filled, clip top and bottom", true, true, nullptr, 0, 0, 0.25f, 0.5f, GFXDevice::kPrimitiveTriangleFan,
          { { -1, 0, 0, 0.5f }, { 0.5f, 0, 1, 0.5f }, { 0.5f, 0.25f, 1, 0.75f }, { -1, 0.25f, 0, 0.75f } }, 4 },
        { "filled, texels", true, true, &oRect, 0, 0.5f, 0, 0, GFXDevice::kPrimitiveTriangleFan,
          { { -1, -0.5f, 0, 0 }, { -0.25f, -0.5f, 32, 0 }, { -0.25f, 0.5f, 32, 32 }, { -1, 0.5f, 0, 32 } }, 4 },
        { "outline with lines", false, true, nullptr, 0.1f, 0, 0, 0, GFXDevice::kPrimitiveLineStrip, { }, 5 },
        { "outline without lines", false, false, nullptr, 0, 0, 0, 0, GFXDevice::kPrimitiveTriangleList,
          { { -1, -0.5f, 0, 0 }, { -1 - px, -0.5f - py, 0, 0 }, { 0.5f + px, -0.5f - py, 0, 0 } }, 24 },
    };
    for (const Case &c : aCases)
    {
        // Line support decides how an outline is built: a closed strip of 5 vertices with it, or 4
        // sides of two triangles each without it, 4 * 6 = 24 vertices.
        d.MutableCaps().bLines = c.bLines;
        const uint32_t iDraws = d.Draws();
        ASSERT_TRUE(Rect(Vector2(-1, -0.5f), Vector2(0.5f, 0.5f), c.bFilled, Color(0xFFFFFFFF), 0, c.pTexture, c.l, c.r, c.t, c.b)) << c.pName;
        // However the shape is built, it must cost exactly one draw call.
        EXPECT_EQ(d.Draws(), iDraws + 1) << c.pName;
        EXPECT_EQ(d.Window(), c.n) << c.pName;
        EXPECT_EQ(d.Primitive(), c.e) << c.pName;
        for (size_t i = 0; i < c.a.size(); ++i)
        {
            const V v = d.Vertex(uint32_t(i));
            V w = c.a[i];
            if (!c.bFilled) { w.u = v.u; w.v = v.v; }           // outlines write positions only
            ExpectV(v, w, c.pName, int(i));
        }
    }
    // The outline strip closes on its first corner; the frame lies one pixel outside
    d.MutableCaps().bLines = true;
    // The small cut on the left keeps this outline from being drawn out of the cached quad, which
    // would leave nothing in the write window to read.
    Rect(Vector2(-1, -0.5f), Vector2(0.5f, 0.5f), false, Color(0xFFFFFFFF), 0, nullptr, 0.1f);
    const V a = d.Vertex(0), e = d.Vertex(4);
    EXPECT_EQ(a.x, e.x);
    EXPECT_EQ(a.y, e.y);
}

TEST_F(GFXDevice2D, CachedQuadCarriesPositionAndSizeInTheModelMatrix)
{
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    Rect(Vector2(-1, -1), Vector2(-0.5f, -0.5f));                // something in the window
    const uint32_t iEnd = d.End(), iDraws = d.Draws();
    // An uncut, unrotated and untextured quad needs no new vertices. The texture range here is not
    // 0 to 1 and runs backwards in v (0.5 to 0.25), and the cached quad must serve all the same.
    ASSERT_TRUE(d.Draw2DRectangle(Vector2(0.2f, 0.1f), Vector2(0.6f, 0.3f), 0.0f, true, Color(0xFFFFFFFF), 0, nullptr,
                                  0, 0, 0, 0, 0.25f, 0.5f, 0.5f, 0.25f, 1, 1, 4));
    EXPECT_EQ(d.End(), iEnd);                                   // nothing written
    EXPECT_EQ(d.Draws(), iDraws + 1);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveTriangleFan);
    EXPECT_EQ(d.GetVertexSource(), d.Buffer2D());               // back after the draw
    Matrix44 m;
    d.GetModelMatrix(&m);
    // The model matrix has to carry (1, 1) to the far corner of the requested rectangle, (0.6,
    // 0.3), since the cached vertices know nothing of its place or size.
    const Vector3 p = m.TransformVector34(Vector3(1, 1, 0));
    EXPECT_NEAR(p.x, 0.6f, 1e-6f);
    EXPECT_NEAR(p.y, 0.3f, 1e-6f);
    // The outline strip of the same quad
    d.Draw2DRectangle(Vector2(0.2f, 0.1f), Vector2(0.6f, 0.3f), 0.0f, false, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0.25f, 0.5f, 0.5f, 0.25f, 1, 1, 4);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveLineStrip);
    EXPECT_EQ(d.End(), iEnd);
    // Without lines the outline is written
    d.MutableCaps().bLines = false;
    d.Draw2DRectangle(Vector2(0.2f, 0.1f), Vector2(0.6f, 0.3f), 0.0f, false, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0.25f, 0.5f, 0.5f, 0.25f, 1, 1, 4);
    // The cached quad offers no triangle frame, so this form falls back to writing the 24 vertices
    // of the four sides.
    EXPECT_EQ(d.Window(), 24u);
}

TEST(GFXDevice2DRotation, TurnsClockwiseAboutTheCentreUnderTheAspect)
{
    // This test builds its own 200 by 100 device instead of using the fixture, so the current
    // context is reset before Init.
    Ctx::ResetCurrentForTests();
    Device2D d;
    ASSERT_TRUE(d.Init(0, 0, 200, 100, false, false, 0, false, nullptr, false, false, true));
    // With fixed function on, Draw2DBegin does not ask for special programs, and no program
    // back-end is needed here.
    d.MutableCaps().bFixedFunction = true;
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    ASSERT_NEAR(d.fViewportAspect, 0.5f, 1e-6f);
    d.Draw2DRectangle(Vector2(0.2f, 0.1f), Vector2(0.6f, 0.3f), kPi * 0.5f, true, GFXColor(), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4);
    Matrix44 m;
    d.GetModelMatrix(&m);
    // The centre is (0.4, 0.2) and the aspect 0.5. The offset (0.2, 0) turns into (0, -0.2 / 0.5)
    // = (0, -0.4), and (0, 0.1) into (0.1 * 0.5, 0) = (0.05, 0). In pixels both lengths survive:
    // 0.2 across 200 pixels and 0.4 across 100 are 20 pixels each. The inputs are viewport
    // positions, so the matrix of a rotated quad holds the turn alone.
    const Vector3 a = m.TransformVector34(Vector3(0.6f, 0.2f, 0.0f)), b = m.TransformVector34(Vector3(0.4f, 0.3f, 0.0f));
    EXPECT_NEAR(a.x, 0.4f, 1e-6f);
    EXPECT_NEAR(a.y, -0.2f, 1e-6f);
    EXPECT_NEAR(b.x, 0.45f, 1e-6f);
    EXPECT_NEAR(b.y, 0.2f, 1e-6f);
    // Below 1e-6 radians no turn at all
    d.Draw2DRectangle(Vector2(0.2f, 0.1f), Vector2(0.6f, 0.3f), 9e-7f, true, GFXColor(), 0, nullptr, 0, 0, 0.1f, 0, 0, 0, 1, 1, 1, 1, 4);
    // The cut of 0.1 in the call above keeps the cached quad out of play, whose position and size
    // would otherwise sit in this matrix. What remains must be the identity bit for bit, as memcmp
    // also tells 0 from -0.
    d.GetModelMatrix(&m);
    Matrix44 i;
    i.SetIdentity();
    EXPECT_EQ(std::memcmp(static_cast<const float *>(m), static_cast<const float *>(i), sizeof(float) * 16), 0);
    d.Draw2DEnd();
}

TEST_F(GFXDevice2D, WriteWindowAppendsAndWraps)
{
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    // The 0.1 cut makes each of these rectangles write its vertices. The filled one takes 0 to 3,
    // so the outline strip of 5 starts at 4 and ends at 9.
    Rect(Vector2(0, 0), Vector2(1, 1), true, Color(0xFFFFFFFF), 0, nullptr, 0.1f);
    EXPECT_EQ(d.Start(), 0u);
    Rect(Vector2(0, 0), Vector2(1, 1), false, Color(0xFFFFFFFF), 0, nullptr, 0.1f);
    EXPECT_EQ(d.Start(), 4u);
    EXPECT_EQ(d.End(), 9u);
    EXPECT_EQ(d.Buffer2D()->GetLockOption(), GFXVertexBuffer::kLockOptionNone);  // unlocked after the draw
    // Near the end of the buffer the next shape starts again at 0
    const uint32_t n = d.Buffer2D()->GetVertexCount();
    // Moving the cursor by hand avoids filling the whole buffer. Four vertices from n - 4 would
    // end exactly at n, and that already wraps; from n - 5 they end at n - 1 and are appended. A
    // window must therefore end before the last slot is used up.
    d.Dynamic(Device2D::kDynamicBuffer2DRendering).iWriteCursor = n - 4;
    Rect(Vector2(0, 0), Vector2(1, 1), true, Color(0xFFFFFFFF), 0, nullptr, 0.1f);
    EXPECT_EQ(d.Start(), 0u);
    d.Dynamic(Device2D::kDynamicBuffer2DRendering).iWriteCursor = n - 5;
    Rect(Vector2(0, 0), Vector2(1, 1), true, Color(0xFFFFFFFF), 0, nullptr, 0.1f);
    EXPECT_EQ(d.Start(), n - 5);
    // Without appending every shape starts at 0; a line still appends
    d.MutableCaps().bAppendToDynamicBuffers = false;
    Rect(Vector2(0, 0), Vector2(1, 1), true, Color(0xFFFFFFFF), 0, nullptr, 0.1f);
    EXPECT_EQ(d.Start(), 0u);
    EXPECT_TRUE(d.Draw2DLine(Vector2(0, 0), Vector2(1, 1), Color(0xFFFFFFFF), 0));
    // The line follows the 4 vertices of the rectangle just written at 0, even though appending is
    // switched off for shapes.
    EXPECT_EQ(d.Start(), 4u);
    EXPECT_EQ(d.Window(), 2u);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveLineList);
    const V a = d.Vertex(1);
    ExpectV(a, { 1, 1, 0, 0 }, "line", 1);
    d.MutableCaps().bLines = false;
    const uint32_t iDraws = d.Draws();
    // A line has no triangle substitute, unlike an outline: without line support the call returns
    // false and draws nothing.
    EXPECT_FALSE(d.Draw2DLine(Vector2(0, 0), Vector2(1, 1), Color(0xFFFFFFFF), 0));
    EXPECT_EQ(d.Draws(), iDraws);
}

TEST_F(GFXDevice2D, OpaqueShortcutBlendModesAndColourSlots)
{
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    SizedTexture oAlpha(11, 8, 8, true, false), oOpaque(12, 8, 8, false, false);
    // Blending is skipped only if all conditions meet: blend mode 0, a filled shape, a colour
    // alpha of 0xFF and no texture with alpha. Alpha is the lowest byte, so 0xFF0000FE is already
    // translucent. Modes 1 and 2 blend even with an opaque colour; mode 1 yields destination times
    // source, mode 2 adds the source weighted by its alpha.
    struct Case { const char *pName; uint8_t iBlend; bool bFilled; uint32_t iColor; const GFXTexture *t; uint32_t iBlendOn, iSrc, iDst; } aCases[] = {
        { "opaque",             0, true,  0xFF0000FF, nullptr,  0, 0, 0 },
        { "opaque texture",     0, true,  0xFF0000FF, &oOpaque, 0, 0, 0 },
        { "alpha FE",           0, true,  0xFF0000FE, nullptr,  1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha },
        { "texture with alpha", 0, true,  0xFF0000FF, &oAlpha,  1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha },
        { "outline",            0, false, 0xFF0000FF, nullptr,  1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha },
        { "multiply",           1, true,  0xFF0000FF, nullptr,  1, Ctx::kBlendZero, Ctx::kBlendSrcColor },
        { "additive",           2, true,  0xFF0000FF, nullptr,  1, Ctx::kBlendSrcAlpha, Ctx::kBlendOne },
    };
    for (const Case &c : aCases)
    {
        // Turned on before each shape so that the opaque case has something to switch off;
        // otherwise a leftover 0 would pass the check.
        ctx->SetRenderState(Ctx::kRSAlphaTestEnable, 1);
        Rect(Vector2(0, 0), Vector2(1, 1), c.bFilled, Color(c.iColor), c.iBlend, c.t);
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendEnable), c.iBlendOn) << c.pName;
        if (c.iBlendOn)
        {
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendSrc), c.iSrc) << c.pName;
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), c.iDst) << c.pName;
            // Unit 1: the dummy texture under operation 3 for the multiply mode only
            EXPECT_EQ(ctx->aTextureUnits[1].hTexture, c.iBlend == 1 ? oDummy.GetHardwareHandle() : 0u) << c.pName;
        }
        else EXPECT_EQ(ctx->GetRenderState(Ctx::kRSAlphaTestEnable), 0u) << c.pName;
        // A shape without a texture still binds the dummy one to unit 0, as that stage always
        // reads a texture.
        EXPECT_EQ(ctx->aTextureUnits[0].hTexture, c.t ? c.t->GetHardwareHandle() : oDummy.GetHardwareHandle()) << c.pName;
        // The colour has to arrive in all four slots, unchanged, whichever blend mode is used.
        for (uint32_t n : { Ctx::kRSCurrentColor, Ctx::kRSMaterialAmbient, Ctx::kRSMaterialDiffuse, Ctx::kRSTextureFactor })
            EXPECT_EQ(ctx->GetRenderState(n), c.iColor) << c.pName;
    }
    // The loop ended with the additive mode, so a multiply rectangle is drawn once more to bring
    // its unit 1 states back before they are read.
    Rect(Vector2(0, 0), Vector2(1, 1), true, Color(0xFF0000FF), 1);
    const uint32_t *s = ctx->aTextureUnits[1].aStates;
    EXPECT_EQ(s[Ctx::kTSColorOp], 3u);
    EXPECT_EQ(s[Ctx::kTSColorArg0], uint32_t(Ctx::kArgCurrent));
    EXPECT_EQ(s[Ctx::kTSColorArg1], uint32_t(Ctx::kArgTexture));
    EXPECT_EQ(s[Ctx::kTSAlphaOp], uint32_t(Ctx::kOpReplace));
    // Clamp and filter bytes
    d.Draw2DRectangle(Vector2(0, 0), Vector2(1, 1), 0, true, Color(0xFFFFFFFF), 0, nullptr, 0.1f, 0, 0, 0, 0, 0, 1, 1, 0, 1, 3);
    // The last three arguments of the call above are clamp u, clamp v and filter. Their 0, 1, 3
    // must give repeat, clamp and nearest, where the usual 1, 1, 4 gives clamp and linear.
    const uint32_t *u = ctx->aTextureUnits[0].aStates;
    EXPECT_EQ(u[Ctx::kTSAddressU], uint32_t(Ctx::kAddressRepeat));
    EXPECT_EQ(u[Ctx::kTSAddressV], uint32_t(Ctx::kAddressClamp));
    EXPECT_EQ(u[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterNearest));
    EXPECT_EQ(u[Ctx::kTSMagFilter], uint32_t(Ctx::kFilterMagNearest));
}

TEST_F(GFXDevice2D, ColourDoubledOnlyWhereNoStageCanDouble)
{
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    // The doubling is done on the colour itself only if none of the three capabilities is present.
    // 0x80 doubled is 0x100 and saturates at 0xFF, while the alpha byte stays 0x80. A single
    // capability is enough to pass the colour through untouched.
    struct Case { bool bFixed, bCombine, bFragment, bSecond; uint32_t iWant; } aCases[] = {
        { true,  false, false, false, 0xFFFFFF80 },
        { true,  true,  false, false, 0x80808080 },
        { true,  false, true,  false, 0x80808080 },
        { true,  false, false, true,  0x80808080 },
    };
    for (const Case &c : aCases)
    {
        GFXDevice::Caps &k = d.MutableCaps();
        k.bFixedFunction = c.bFixed; k.bTextureCombine = c.bCombine; k.bFragmentPrograms = c.bFragment; k.bSecondTextureCombine = c.bSecond;
        Rect(Vector2(0, 0), Vector2(1, 1), true, Color(0x80808080));
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSCurrentColor), c.iWant);
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSTextureFactor), c.iWant);
    }
    // 0x7F doubles to 0xFE, alpha never changes
    GFXDevice::Caps &k = d.MutableCaps();
    k.bTextureCombine = k.bFragmentPrograms = k.bSecondTextureCombine = false;
    // Per byte: 0x7F becomes 0xFE, 0x01 becomes 0x02, 0xFF stays saturated and the alpha 0x33 is
    // kept.
    Rect(Vector2(0, 0), Vector2(1, 1), true, Color(0x7F01FF33));
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSCurrentColor), 0xFE02FF33u);
}

// -------------------------------------------------------------------------------------------------
// Rounded rectangles and ellipses

TEST_F(GFXDevice2D, RoundRectangleRadiiFollowTheAspect)
{
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    ASSERT_NEAR(d.fViewportAspect, 0.5625f, 1e-6f);
    // The radius is measured in y and scaled by the aspect in x: 0.1 * 0.5625 = 0.05625. A radius
    // of 5 is limited to half the height of 0.5, so rY = 0.25 and rX = 0.25 * 0.5625 = 0.140625.
    struct Case { float r, rX, rY; } aCases[] = { { 0.1f, 0.05625f, 0.1f }, { 5.0f, 0.140625f, 0.25f } };
    for (const Case &c : aCases)
    {
        ASSERT_TRUE(d.Draw2DRoundRectangle(Vector2(-0.5f, -0.25f), Vector2(0.5f, 0.25f), 0, true, Color(0xFFFFFFFF), 0, nullptr,
                                           0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, c.r));
        // One centre, 4 corners of 9 points and a closing point make 1 + 36 + 1 = 38. The corners
        // start at vertices 1, 10, 19 and 28.
        ASSERT_EQ(d.Window(), 38u);
        EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveTriangleFan);
        ExpectV(d.Vertex(0), { 0, 0, 0.5f, 0.5f }, "centre", 0);
        // Top-right corner from angle 0 to pi/2, then top-left, bottom-left, bottom-right
        ExpectV(d.Vertex(1), { 0.5f, 0.25f - c.rY, 1.0f, (0.5f - c.rY) / 0.5f }, "top-right first", 1);
        ExpectV(d.Vertex(9), { 0.5f - c.rX, 0.25f, (1.0f - c.rX), 1.0f }, "top-right last", 9);
        // From here on the tolerance widens to 2e-3, because the arc points come from an
        // approximate sine.
        EXPECT_NEAR(d.Vertex(10).x, -0.5f + c.rX, 2e-3f);             // top-left starts at pi/2
        EXPECT_NEAR(d.Vertex(19).x, -0.5f, 2e-3f);                    // bottom-left starts at pi
        EXPECT_NEAR(d.Vertex(27).x, -0.5f + c.rX, 2e-3f);             // and ends at 3pi/2
        EXPECT_NEAR(d.Vertex(27).y, -0.25f, 2e-3f);
        EXPECT_NEAR(d.Vertex(32).y, -0.25f + c.rY - c.rY * std::sin(kPi / 4), 2e-3f);   // bottom-right, fast sine wrapped
        EXPECT_NEAR(d.Vertex(36).x, 0.5f, 2e-3f);                     // bottom-right ends at 2pi
        EXPECT_NEAR(d.Vertex(36).y, -0.25f + c.rY, 2e-3f);
        // The fan closes only if the last point repeats the first exactly, so this is compared
        // without a tolerance; a small difference would leave a gap.
        const V a = d.Vertex(1), e = d.Vertex(37);
        EXPECT_EQ(a.x, e.x);
        EXPECT_EQ(a.y, e.y);
        // The sine may be approximate, but no point may stick out of the rectangle by more than
        // rounding.
        for (uint32_t i = 1; i < 37; ++i)
        {
            EXPECT_LE(std::fabs(d.Vertex(i).x), 0.5f + 1e-6f) << i;
            EXPECT_LE(std::fabs(d.Vertex(i).y), 0.25f + 1e-6f) << i;
        }
    }
}

TEST_F(GFXDevice2D, RoundRectangleForms)
{
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    const uint32_t iDraws = d.Draws(), iEnd = d.End();
    // A rectangle of zero width counts as success, yet neither draws nor moves the write window.
    EXPECT_TRUE(d.Draw2DRoundRectangle(Vector2(0, 0), Vector2(0, 1), 0, true, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 0.1f));
    EXPECT_EQ(d.Draws(), iDraws);
    EXPECT_EQ(d.End(), iEnd);

    // Clipped at the top half: the corner shape stays, points and the fan centre flatten onto the cut
    d.Draw2DRoundRectangle(Vector2(-0.5f, -0.25f), Vector2(0.5f, 0.25f), 0, true, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0.5f, 0, 0, 0, 1, 1, 1, 1, 4, 0.1f);
    // Cutting the top half leaves y from -0.25 to 0. Vertex 9 would lie at y = 0.25 with v = 1; it
    // is pushed down to the cut, and its v to 0.5 along with it.
    for (uint32_t i = 0; i < 38; ++i) EXPECT_LE(d.Vertex(i).y, 1e-6f) << i;
    EXPECT_NEAR(d.Vertex(0).v, 0.5f, 1e-6f);
    EXPECT_NEAR(d.Vertex(9).v, 0.5f, 1e-6f);                           // clamped into the texture range

    d.Draw2DRoundRectangle(Vector2(-0.5f, -0.25f), Vector2(0.5f, 0.25f), 0, false, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 0.1f);
    // The outline drops the fan centre: 36 arc points and the closing one.
    EXPECT_EQ(d.Window(), 37u);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveLineStrip);

    d.MutableCaps().bLines = false;
    d.Draw2DRoundRectangle(Vector2(-0.5f, -0.25f), Vector2(0.5f, 0.25f), 0, false, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 0.1f);
    // 240 vertices are 40 quads of 6, ten per corner. In the first corner these are an empty quad,
    // the 8 segments between its 9 points (vertices 6 to 53) and the straight edge to the next
    // corner, starting at vertex 54.
    EXPECT_EQ(d.Window(), 240u);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveTriangleList);
    // An empty quad first, then the arc: outer points one pixel out, within the grown rectangle
    for (uint32_t i = 1; i < 6; ++i) { EXPECT_EQ(d.Vertex(i).x, d.Vertex(0).x); EXPECT_EQ(d.Vertex(i).y, d.Vertex(0).y); }
    const float px = 2.0f / 160.0f;
    EXPECT_NEAR(d.Vertex(7).x, 0.5f + px, 1e-5f);                     // outer point at angle 0
    for (uint32_t i = 0; i < 240; ++i) EXPECT_LE(d.Vertex(i).x, 0.5f + px + 1e-6f) << i;
    // The straight top edge of the first corner: inner points on y = 0.25, outer one pixel above
    EXPECT_NEAR(d.Vertex(54).y, 0.25f, 1e-5f);
    EXPECT_NEAR(d.Vertex(55).y, 0.25f + 2.0f / 90.0f, 1e-5f);
}

TEST_F(GFXDevice2D, EllipseForms)
{
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    const Vector2 a(-0.5f, -0.25f), b(0.5f, 0.25f);
    // An arc has 33 points. A full outline adds a closing vertex (34), a filled arc adds the
    // centre (34), and without line support there are 33 quads of 6 vertices, 198 in all.
    struct Case { const char *pName; bool bFilled, bLines; float s, e; uint32_t n; GFXDevice::PrimitiveType p; } aCases[] = {
        { "outline 0..2pi",        false, true,  0.0f, 2 * kPi,     34, GFXDevice::kPrimitiveLineStrip },
        { "outline 0.5..2",        false, true,  0.5f, 2.0f,        33, GFXDevice::kPrimitiveLineStrip },
        { "outline 1..1+2pi",      false, true,  1.0f, 1 + 2 * kPi, 34, GFXDevice::kPrimitiveLineStrip },
        { "outline without lines", false, false, 0.5f, 2.0f,        198, GFXDevice::kPrimitiveTriangleList },
        { "filled arc",            true,  true,  0.5f, 2.0f,        34, GFXDevice::kPrimitiveTriangleFan },
    };
    for (const Case &c : aCases)
    {
        d.MutableCaps().bLines = c.bLines;
        ASSERT_TRUE(d.Draw2DEllipsoid(a, b, 0, c.bFilled, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, c.s, c.e)) << c.pName;
        EXPECT_EQ(d.Window(), c.n) << c.pName;
        EXPECT_EQ(d.Primitive(), c.p) << c.pName;
    }
    d.MutableCaps().bLines = true;
    d.Draw2DEllipsoid(a, b, 0, false, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 1.0f, 1 + 2 * kPi);
    // The half axes are 0.5 and 0.25, and the texture coordinates span the bounding box, hence 0.5
    // + 0.5 * cos and sin whatever the size.
    ExpectV(d.Vertex(0), { 0.5f * std::cos(1.0f), 0.25f * std::sin(1.0f), 0.5f + 0.5f * std::cos(1.0f), 0.5f + 0.5f * std::sin(1.0f) }, "start", 0);
    ExpectV(d.Vertex(33), { 0.5f, 0.0f, 1.0f, 0.5f }, "closing at angle 0", 33);
    d.Draw2DEllipsoid(a, b, 0, false, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 0.0f, 2 * kPi);
    EXPECT_EQ(d.Vertex(33).x, d.Vertex(0).x);

    // The full filled disk comes from the cache; cut, it is written with its centre clamped
    const uint32_t iEnd = d.End(), iDraws = d.Draws();
    // A filled full turn without a cut writes nothing, so the end of the window stays put while
    // the draw count rises by one.
    d.Draw2DEllipsoid(a, b, 0, true, Color(0xFFFFFFFF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 0.0f, 2 * kPi);
    EXPECT_EQ(d.End(), iEnd);
    EXPECT_EQ(d.Draws(), iDraws + 1);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveTriangleFan);
    d.Draw2DEllipsoid(a, b, 0, true, Color(0xFFFFFFFF), 0, nullptr, 0.75f, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 0.0f, 2 * kPi);
    EXPECT_EQ(d.Window(), 34u);
    // Cutting 0.75 from the left moves the edge to x = -0.5 + 0.75 = 0.25. The centre at 0 lies
    // outside the visible part and is pulled to that edge, with u = 0.75.
    ExpectV(d.Vertex(0), { 0.25f, 0.0f, 0.75f, 0.5f }, "clamped centre", 0);
}

// -------------------------------------------------------------------------------------------------
// Colour over the viewport, journal

TEST_F(GFXDevice2D, BlendColorDrawsHalfTheColourWithTheFactorAsAlpha)
{
    // 0xFF804020 has its red, green and blue halved to 0x7F, 0x40 and 0x20. The factor replaces
    // the alpha 0x20: 0.5 * 255 = 127.5 is cut to 0x7F, 2 is limited to 0xFF, and both -1 and NaN
    // end at 0.
    struct Case { float f; uint32_t iWant; } aCases[] = { { 0.5f, 0x7F40207Fu }, { 2.0f, 0x7F4020FFu }, { -1.0f, 0x7F402000u }, { NAN, 0x7F402000u } };
    for (const Case &c : aCases)
    {
        // A fresh recorder per case, so that the counts below cover a single BlendColor call.
        GFXRecordingDevice rec;
        EXPECT_TRUE(d.BlendColor(Color(0xFF804020), c.f));
        const std::vector<std::string> a = rec.Texts();
        ASSERT_GE(a.size(), 3u);
        // The outer call is recorded before the calls it makes itself, so it must head the list.
        EXPECT_EQ(a.front().rfind("BlendColor(", 0), 0u);
        EXPECT_EQ(rec.Count("Draw2DBegin"), 1u);
        EXPECT_EQ(rec.Count("Draw2DEnd"), 1u);
        // The recorded text shows a filled rectangle over the whole range from -1 to 1 without a
        // texture. The colour is printed in decimal, which is why it goes through to_string.
        const std::string sWant = "Draw2DRectangle((-1, -1), (1, 1), 0, 1, " + std::to_string(c.iWant) + ", 0, @(nil), 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4)";
        EXPECT_EQ(std::count(a.begin(), a.end(), sWant), 1) << sWant;
        // Halved, then doubled again by the unit-0 stage: the colour written is the halved one
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSCurrentColor), c.iWant);
        // BlendColor enters and leaves the 2D mode by itself, so the caller must find the device
        // outside it.
        EXPECT_FALSE(d.bDrawing2D);
    }
}
