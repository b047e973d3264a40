// Post-effect passes on the recording device: the bracket's transforms, quad and states, the blend
// types, and one table over the passes (program pair, every custom parameter with its register as
// exact floats, texture units, blend states and what each pass leaves after it), with the failure
// rows (missing texture, programs off, a pair that cannot be made).

#include "EngineCore/LowLevel/Core/Vector4.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXRecordingDevice.h"
#include "support/GFXSpecialDrawFixture.h"
#include "support/GFXSfxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace GFXSfxTest;
using Ctx = GFXDeviceContext;

namespace {

// The fixture supplies the device d, its context ctx, the test textures and the record of program
// calls. A pass runs between DrawSfxBegin and DrawSfxEnd: the first sets up a full-viewport quad
// and plain states, a pass then adds its programs, constants and blending, and the second releases
// the sources. The tests check the bracket first, then single rules, then the passes as rows of a
// table.
class GFXDevicePostEffects : public Fixture { };

//--------------------------------------------------------------------------------------------------
// Bracket

TEST_F(GFXDevicePostEffects, BeginSetsQuadTransformsAndPlainStates)
{
    // The viewport covers 0.25 to 0.75 of the target's width. Mapped by 2x - 1, its edges become
    // -0.5 and 0.5, while the full height gives -1 and 1.
    d.GetCurrentRenderTarget()->GetViewport()->fX = 0.25f;
    d.GetCurrentRenderTarget()->GetViewport()->fWidth = 0.5f;
    // These four calls put the context into states that differ from the expected ones, so the
    // checks below prove that the begin sets them and does not just find them so.
    ctx->SetRenderState(Ctx::kRSBlendEnable, 1);
    ctx->SetRenderState(Ctx::kRSDepthTestEnable, 1);
    ctx->SetTextureStageState(Ctx::kTSMinFilter, 1, Ctx::kFilterNearest);
    ctx->SetTexture(1, 77, 0);
    ASSERT_TRUE(d.DrawSfxBegin());

    // Projection from the viewport's corners mapped to [-1, 1]: x from -0.5 to 0.5
    Matrix44 m;
    d.GetProjMatrix(&m);
    // An orthographic scale is 2 / (right - left): 2 / 1 = 2 across and 2 / 2 = 1 upwards. The
    // offsets are 0 because both spans are centred on 0.
    EXPECT_FLOAT_EQ(m.e[0], 2.0f);
    EXPECT_FLOAT_EQ(m.e[12], 0.0f);
    EXPECT_FLOAT_EQ(m.e[5], 1.0f);
    EXPECT_FLOAT_EQ(m.e[13], 0.0f);
    d.GetModelMatrix(&m);
    // Scale 2 and offset -1 carry the unit quad from [0, 1] to [-1, 1]: 0 goes to -1 and 1 to 1.
    // The zero in e[10] flattens z.
    EXPECT_EQ(m.e[0], 2.0f);
    EXPECT_EQ(m.e[5], 2.0f);
    EXPECT_EQ(m.e[10], 0.0f);
    EXPECT_EQ(m.e[12], -1.0f);
    EXPECT_EQ(m.e[13], -1.0f);
    EXPECT_EQ(m.e[14], 0.0f);
    d.GetViewMatrix(&m);
    // In a 4 x 4 matrix stored as 16 floats the diagonal sits at indices 0, 5, 10 and 15, the
    // multiples of 5, so this compares with the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.e[i], (i % 5) == 0 ? 1.0f : 0.0f) << i;

    GFXVertexBuffer *q = d.GetVertexSource();
    ASSERT_NE(q, nullptr);
    // Asking for the same rectangle again must return the same buffer, so the quad is shared
    // between passes and not built for each of them.
    EXPECT_EQ(q, d.Get2DQuadBuffer(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(q->GetUsableVertexCount(), 4u);
    EXPECT_EQ(d.GetIndexSource(), nullptr);
    EXPECT_EQ(d.GetColorSource(), nullptr);

    // The blend factors are checked although blending is off: the pair source alpha / inverse
    // source alpha is the resting state that the blend tests below expect to find again.
    const std::pair<uint32_t, uint32_t> aStates[] = {
        { Ctx::kRSFillMode, Ctx::kFillSolid }, { Ctx::kRSShadeModel, Ctx::kShadeSmooth }, { Ctx::kRSAlphaTestEnable, 0 },
        { Ctx::kRSColorWriteMask, 0xF }, { Ctx::kRSDepthTestEnable, 0 }, { Ctx::kRSDepthWriteEnable, 0 },
        { Ctx::kRSLightingEnable, 0 }, { Ctx::kRSBlendEnable, 0 }, { Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha },
        { Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha }, { Ctx::kRSCullEnable, 0 }, { Ctx::kRSFogEnable, 0 },
        { Ctx::kRSColorMaterial, 0 }, { Ctx::kRSNormalizeNormals, 0 }, { Ctx::kRSDepthBiasEnable, 0 },
        { Ctx::kRSDepthFunc, Ctx::kCmpLessEqual },
    };
    for (auto [n, v] : aStates) EXPECT_EQ(ctx->GetRenderState(n), v) << "state " << n;
    // Unit 1 is the telling one, since it was given a texture and nearest filtering before the
    // begin; both must be gone.
    for (uint32_t u = 0; u < 4; ++u)
    {
        const Ctx::TextureUnit &t = ctx->aTextureUnits[u];
        EXPECT_EQ(t.hTexture, 0u) << u;
        EXPECT_EQ(t.aStates[Ctx::kTSTexGen], uint32_t(Ctx::kTexGenNone)) << u;
        EXPECT_EQ(t.aStates[Ctx::kTSAddressU], uint32_t(Ctx::kAddressClamp)) << u;
        EXPECT_EQ(t.aStates[Ctx::kTSAddressV], uint32_t(Ctx::kAddressClamp)) << u;
        EXPECT_EQ(t.aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinear)) << u;
        EXPECT_EQ(t.aStates[Ctx::kTSMagFilter], uint32_t(Ctx::kFilterMagLinear)) << u;
        EXPECT_EQ(t.aStates[Ctx::kTSTextureMatrix], 0u) << u;
    }
    ASSERT_TRUE(d.DrawSfxEnd());
    EXPECT_EQ(d.GetVertexSource(), nullptr);
}

// The end must not depend on a begin having run: it succeeds and clears whatever sources are
// bound.
TEST_F(GFXDevicePostEffects, EndWithoutBeginReleasesBindings)
{
    SizedTexture t(5, 64, 64);
    GFXVertexBuffer *q = d.Get2DQuadBuffer(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(q, nullptr);
    d.SetVertexSource(q);
    // The quad serves as colour source just to have something bound there; nothing is drawn with
    // it.
    d.SetColorSource(q);
    EXPECT_TRUE(d.DrawSfxEnd());
    EXPECT_EQ(d.GetVertexSource(), nullptr);
    EXPECT_EQ(d.GetColorSource(), nullptr);
    EXPECT_EQ(d.GetMaterial(), nullptr);
}

TEST_F(GFXDevicePostEffects, BlendTypes)
{
    // NaN is in the rows because it fails each ordered comparison. With type 0 it must behave like
    // a factor of 1, as a test of the form factor < 1 does, and not switch blending on.
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Row { uint8_t iType; float fFactor; uint32_t iEnable, iSrc, iDst; };
    // Types 0 and 1 blend just for factors below 1: 0.999 blends, while 1 and 2 do not. Types 2 to
    // 6 blend whatever the factor, even 0 or NaN. Values outside the known types, such as 7 and
    // 200, leave blending off and the factors at rest.
    const Row aRows[] = {
        { 0, 1.0f, 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha }, { 0, kNaN, 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha },
        { 0, 0.5f, 1, Ctx::kBlendSrcAlpha, Ctx::kBlendZero },
        { 1, 1.0f, 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha }, { 1, 2.0f, 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha },
        { 1, 0.999f, 1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha },
        { 2, 1.0f, 1, Ctx::kBlendZero, Ctx::kBlendSrcColor }, { 3, 0.5f, 1, Ctx::kBlendDstColor, Ctx::kBlendSrcColor },
        { 4, 1.0f, 1, Ctx::kBlendSrcAlpha, Ctx::kBlendOne }, { 5, kNaN, 1, Ctx::kBlendOne, Ctx::kBlendSrcAlpha },
        { 6, 0.0f, 1, Ctx::kBlendOne, Ctx::kBlendOne },
        { 7, 0.5f, 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha }, { 200, 0.5f, 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha },
    };
    for (const Row &r : aRows)
    {
        // Each row opens its own bracket, which returns the blend states to plain, so a row cannot
        // pass on what the row before it left.
        ASSERT_TRUE(d.DrawSfxBegin());
        d.SetupSfxBlendType(GFXDevice::SfxBlendType(r.iType), r.fFactor);
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendEnable), r.iEnable) << int(r.iType) << " " << r.fFactor;
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendSrc), r.iSrc) << int(r.iType) << " " << r.fFactor;
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), r.iDst) << int(r.iType) << " " << r.fFactor;
        d.DrawSfxEnd();
    }
    // A value equal to the applied one marks nothing dirty
    ASSERT_TRUE(d.DrawSfxBegin());
    // Committing clears the dirty marks left by the begin. Without it the check below could not
    // tell whether the mark came from the begin or from the blend set-up.
    Ctx::CommitState(ctx);
    d.SetupSfxBlendType(GFXDevice::kSfxBlendTypeReplace, 1.0f);
    EXPECT_FALSE(ctx->IsRenderStateDirty(Ctx::kRSBlendEnable));
    d.DrawSfxEnd();
}

TEST_F(GFXDevicePostEffects, OffscreenSoftParticleScissor)
{
    SizedTexture t(5, 64, 64);
    UsePrograms(false);
    // v holds the minimum x and y, then the maximum x and y, in the [-1, 1] range of the viewport;
    // x, y, w and h are the expected scissor in pixels.
    struct Row { Vector4 v; bool bFlip; uint32_t x, y, w, h; };
    // Viewport 160 x 90 at (0, 0) on a 160 x 90 surface
    const Row aRows[] = {
        { Vector4(-2.0f, -2.0f, 2.0f, 2.0f), false, 0, 0, 160, 90 },
        { Vector4(0.0f, 0.0f, 1.0f, 1.0f), false, 80, 45, 80, 45 },
        { Vector4(-1.0f, -0.5f, 0.5f, 0.0f), false, 0, 22, 120, 22 },
        { Vector4(-1.0f, -0.5f, 0.5f, 0.0f), true, 0, 45, 120, 22 },
        { Vector4(0.0f, 0.0f, 1.0f, 1.0f), true, 80, 0, 80, 45 },
    };
    for (const Row &r : aRows)
    {
        // Set before the bracket opens, so the begin and the pass both work with the same image
        // convention.
        d.MutableCaps().bDirect3DImageConvention = r.bFlip;
        // The flip applies where the viewport set-up flips: a target without a context of its own
        GFXRenderTarget *pTarget = d.GetCurrentRenderTarget();
        // Removes the target for the flipped rows alone. The pointer saved above is put back after
        // the end, so the next row and the fixture find their target again.
        if (r.bFlip) d.SetCurrentRenderTargetForTests(nullptr);
        ASSERT_TRUE(d.DrawSfxBegin());
        // Comes after the begin and before the pass, which has to turn v into pixels with these
        // values.
        d.SetSurfaceSize(160, 90);
        d.SetViewportPixels(0, 0, 160, 90);
        ASSERT_TRUE(d.DrawSfxApplyOffscreenSoftParticles(&t, r.bFlip, r.v));
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSScissorX), r.x) << r.v.x << " " << r.bFlip;
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSScissorY), r.y) << r.v.x << " " << r.bFlip;
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSScissorWidth), r.w) << r.v.x << " " << r.bFlip;
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSScissorHeight), r.h) << r.v.x << " " << r.bFlip;
        d.DrawSfxEnd();
        d.SetCurrentRenderTargetForTests(pTarget);
    }
}

//--------------------------------------------------------------------------------------------------
// Table over the passes

TEST_F(GFXDevicePostEffects, ColourPassTable)
{
    // The shader constant is the reciprocal of the gamma argument, about 0.4545 for 2.2. The row
    // with gamma 0 expects the constant 0 and thereby rules out an infinite exponent.
    const float kGammaInv = 1.0f / 2.2f;
    // Edge length of the first lookup volume. Scale 15/16 and offset 1/32 send colour 0 to the
    // centre of the first texel, 1/32, and colour 1 to the centre of the last, 31/32, so that
    // filtering does not reach past the edge. The 8-texel volume uses 7/8 and 1/16 in the same
    // way.
    const float N = 16.0f;
    // A row gives a name, the call, the expected result, the vertex and fragment program, the
    // constants, the texture units and the blend state. 0x10000 added to a fragment program means
    // the first texture is addressed in pixels, 0x20000 the second; for one texture VP 1 then
    // carries 640 x 480 instead of 1 x 1. With just one grading lookup the weight is strength x
    // mix for the first, or strength x (1 - mix) for the second: 0.8 x 0.75 = 0.6. Strength 2 and
    // mix 1.5 count as 1.
    const std::vector<PassRow> aRows = {
        // Plain copies; the rectangle variant follows the device's support for other sizes
        { "ByPass pow2", [](Env &e) { return e.d.DrawSfxByPass(&e.oPow2, GFXDevice::kSfxBlendTypeAlpha, 0.5f); }, true, 58, 6,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0, 0, 0, 0.5f) },
          { U(0, 11, Ctx::kFilterLinear) }, { 1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "ByPass 640x480", [](Env &e) { return e.d.DrawSfxByPass(&e.oNpot, GFXDevice::kSfxBlendTypeAdd, 1.0f); }, true, 58, 0x10006,
          { VP(0, 0, 0, 0, 0), VP(1, 640, 480, 1, 1), FP(0, 0, 0, 0, 1) }, { U(0, 12, Ctx::kFilterLinear) },
          { 1, Ctx::kBlendOne, Ctx::kBlendOne } },
        { "ByPass 640x480 supported", [](Env &e) { e.d.MutableCaps().bNonPowerOfTwoTextures = true;
              // With the capability on, the same 640 x 480 texture takes plain program 6 and unit
              // scale. The setting must not outlast this row, because the AlphaReplicate row after
              // it expects the rectangle variant again.
              return e.d.DrawSfxByPass(&e.oNpot, GFXDevice::kSfxBlendTypeReplace, 1.0f); }, true, 58, 6,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0, 0, 0, 1) }, { U(0, 12, Ctx::kFilterLinear) }, { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "AlphaReplicate", [](Env &e) { return e.d.DrawSfxAlphaReplicate(&e.oNpot); }, true, 58, 0x10039,
          { VP(0, 0, 0, 0, 0), VP(1, 640, 480, 1, 1) }, { U(0, 12, Ctx::kFilterLinear) }, { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "ColorCopy blend", [](Env &e) { return e.d.DrawSfxColorCopy(&e.oPow2, true); }, true, 58, 60,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1) }, { U(0, 11, Ctx::kFilterLinear) }, { 1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "ColorCopy", [](Env &e) { return e.d.DrawSfxColorCopy(&e.oPow2, false); }, true, 58, 60,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1) }, { U(0, 11, Ctx::kFilterLinear) }, { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "Monochrome typed", [](Env &e) { return e.d.DrawSfxMonochrome(&e.oPow2, GFXDevice::kSfxBlendTypeModulate, 0.25f, 0.1f, 0.2f, 0.3f); },
          true, 58, 1, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0.1f, 0.2f, 0.3f, 0.25f) }, { U(0, 11, Ctx::kFilterLinear) },
          { 1, Ctx::kBlendZero, Ctx::kBlendSrcColor } },
        { "Monochrome", [](Env &e) { return e.d.DrawSfxMonochrome(&e.oNpot, 0.25f, 0.1f, 0.2f, 0.3f); },
          true, 58, 0x10042, { VP(0, 0, 0, 0, 0), VP(1, 640, 480, 1, 1), FP(0, 0.1f, 0.2f, 0.3f, 0.25f) }, { U(0, 12, Ctx::kFilterLinear) },
          { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "Luminance", [](Env &e) { return e.d.DrawSfxLuminance(&e.oPow2, GFXDevice::kSfxBlendTypeModulate2X, 0.75f); }, true, 58, 0,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0.299f, 0.587f, 0.114f, 0.75f) }, { U(0, 11, Ctx::kFilterLinear) },
          { 1, Ctx::kBlendDstColor, Ctx::kBlendSrcColor } },
        { "Contrast", [](Env &e) { return e.d.DrawSfxContrast(&e.oPow2, GFXDevice::kSfxBlendTypeAddAlpha, 1.5f); }, true, 58, 2,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0.5f, 0.5f, 0.5f, 0.5f), FP(1, 1.5f, 1.5f, 1.5f, 1.5f) }, { U(0, 11, Ctx::kFilterLinear) },
          { 1, Ctx::kBlendSrcAlpha, Ctx::kBlendOne } },
        { "Saturation second in pixels", [](Env &e) { return e.d.DrawSfxSaturation(&e.oPow2, GFXDevice::kSfxBlendTypeAddScaledTarget, 0.5f, &e.oNpot, 0.3f); },
          true, 58, 0x20008, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0.3f, 0.3f, 0.3f, 0.5f), FP(1, 256, 256, 640, 480) },
          { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, { 1, Ctx::kBlendOne, Ctx::kBlendSrcAlpha } },
        { "Saturation both in pixels", [](Env &e) { return e.d.DrawSfxSaturation(&e.oNpot, GFXDevice::kSfxBlendTypeReplace, 1.0f, &e.oNpot, 1.0f); },
          true, 58, 0x30008, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 1, 1, 1, 1), FP(1, 640, 480, 640, 480) },
          { U(0, 12, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "Saturation without second", [](Env &e) { return e.d.DrawSfxSaturation(&e.oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f, nullptr, 1.0f); },
          false },
        { "Gamma 2.2", [](Env &e) { return e.d.DrawSfxGamma(&e.oPow2, 2.2f); }, true, 53, 61,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, kGammaInv, kGammaInv, kGammaInv, 0) }, { U(0, 11, Ctx::kFilterLinear) },
          { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "Gamma 0", [](Env &e) { return e.d.DrawSfxGamma(&e.oPow2, 0.0f); }, true, 53, 61,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0, 0, 0, 0) }, { U(0, 11, Ctx::kFilterLinear) }, { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "LumaInAlpha", [](Env &e) { return e.d.DrawSfxLumaInAlpha(&e.oNpot); }, true, 53, 0x1003f,
          { VP(0, 0, 0, 0, 0), VP(1, 640, 480, 1, 1) }, { U(0, 12, Ctx::kFilterLinear) }, { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        // Colour grading: one lookup weighs the pass by the mix, two blend between them
        { "ColorGrading second only", [](Env &e) { return e.d.DrawSfxColorGrading(&e.oPow2, 0.8f, nullptr, &e.oVolume, 0.25f, 0); },
          true, 58, 77, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, (N - 1) / N, 0.5f / N, 0.8f * 0.75f, 0) },
          { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterNearest), U(2, 0, Ctx::kFilterNearest) }, { 1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "ColorGrading first only", [](Env &e) { return e.d.DrawSfxColorGrading(&e.oPow2, 2.0f, &e.oVolume, nullptr, 0.25f, 1); },
          true, 58, 77, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, (N - 1) / N, 0.5f / N, 0.25f, 0) },
          { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, { 1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "ColorGrading two", [](Env &e) { return e.d.DrawSfxColorGrading(&e.oNpot, 1.0f, &e.oVolume, &e.oVolume8, 1.5f, 3); },
          true, 58, 0x1004e, { VP(0, 0, 0, 0, 0), VP(1, 640, 480, 1, 1), FP(0, (N - 1) / N, 0.5f / N, 1, 0), FP(1, 7.0f / 8.0f, 0.5f / 8.0f, 1, 0) },
          { U(0, 12, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterNearest), U(2, 0, Ctx::kFilterNearest) }, { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "ColorGrading 2D lookup", [](Env &e) { return e.d.DrawSfxColorGrading(&e.oPow2, 1.0f, &e.oPow2, nullptr, 0.5f, 0); }, false },
        { "ColorGrading no lookup", [](Env &e) { return e.d.DrawSfxColorGrading(&e.oPow2, 1.0f, nullptr, nullptr, 0.5f, 0); }, false },
        { "SoftShadows", [](Env &e) { return e.d.DrawSfxApplySoftShadows(&e.oPow2); }, true, 58, 58,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 136.0f / 255.0f, 136.0f / 255.0f, 136.0f / 255.0f, 1) }, { U(0, 11, Ctx::kFilterLinear) },
          { 1, Ctx::kBlendZero, Ctx::kBlendSrcColor } },
        { "OffscreenSoftParticles", [](Env &e) { return e.d.DrawSfxApplyOffscreenSoftParticles(&e.oPow2, false, Vector4(-1, -1, 1, 1)); },
          true, 58, 60, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1) }, { U(0, 11, Ctx::kFilterLinear) }, { 1, Ctx::kBlendOne, Ctx::kBlendSrcAlpha } },
        { "Color", [](Env &e) { return e.d.DrawSfxColor(GFXSpecialDraw::Fixture::Color(0x80FF4020), GFXDevice::kSfxBlendTypeAlpha, 0.5f); },
          true, 59, 41, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1) }, { U(0, 0, Ctx::kFilterLinear) }, { 1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha } },
        { "Sobel", [](Env &e) { return e.d.DrawSfxSobelU(nullptr, GFXDevice::kSfxBlendTypeAdd, 1.0f) && e.d.DrawSfxSobelV(nullptr, GFXDevice::kSfxBlendTypeAdd, 1.0f); },
          true, 0, 0, { }, { }, { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha }, 0 },
        // Failures
        { "ByPass null", [](Env &e) { return e.d.DrawSfxByPass(nullptr, GFXDevice::kSfxBlendTypeReplace, 1.0f); }, false },
        { "Luminance pair fails", [](Env &e) { e.oPrograms.oFailFragment.insert(0); return e.d.DrawSfxLuminance(&e.oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f); },
          false },
    };
    // Rows that expect false list no programs or states. A lambda may change capabilities or make
    // a program fail before its call, so the rows rely on being run from a fresh set-up.
    RunTable(aRows);
}

// Looks at the units while the bracket is still open: the pass does not put the lookup filters
// back, so a later pass in the same bracket has to set the filters it needs on units 1 and 2.
TEST_F(GFXDevicePostEffects, ColourGradingLeavesLookupFilters)
{
    UsePrograms(false);
    ASSERT_TRUE(d.DrawSfxBegin());
    // Two volumes of different size take the path that blends between lookups. The filter argument
    // 3 is expected to give nearest filtering on both, while the source picture on unit 0 stays
    // linear.
    ASSERT_TRUE(d.DrawSfxColorGrading(&oPow2, 1.0f, &oVolume, &oVolume8, 0.5f, 3));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMagFilter], uint32_t(Ctx::kFilterMagLinear));
    EXPECT_EQ(ctx->aTextureUnits[1].aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterNearest));
    EXPECT_EQ(ctx->aTextureUnits[2].aStates[Ctx::kTSMagFilter], uint32_t(Ctx::kFilterMagNearest));
    d.DrawSfxEnd();
}

TEST_F(GFXDevicePostEffects, ColourPassesWithoutPrograms)
{
    // Programs off: the passes marked for it draw through the fixed pipeline, the others refuse
    ASSERT_TRUE(d.DrawSfxBegin());
    // Counts are compared with this start value: the five accepted passes add one draw each, and
    // the two refused ones must add none.
    const uint32_t iDraws = d.Draws();
    EXPECT_TRUE(d.DrawSfxByPass(&oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f));
    EXPECT_TRUE(d.DrawSfxColorCopy(&oPow2, true));
    EXPECT_TRUE(d.DrawSfxAlphaReplicate(&oPow2));
    EXPECT_TRUE(d.DrawSfxApplySoftShadows(&oPow2));
    EXPECT_TRUE(d.DrawSfxApplyOffscreenSoftParticles(&oPow2, true, Vector4(-1, -1, 1, 1)));
    EXPECT_EQ(d.Draws(), iDraws + 5);
    // No program may be bound, and none even requested, so the accepted passes really went through
    // the fixed pipeline and did not fall back after a failed attempt.
    EXPECT_EQ(ctx->hFragmentProgram, 0u);
    EXPECT_EQ(oPrograms.Count("Create"), 0);
    // These two depend on arithmetic in a fragment program, so they report failure instead of
    // drawing an unprocessed picture.
    EXPECT_FALSE(d.DrawSfxLuminance(&oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f));
    EXPECT_FALSE(d.DrawSfxGamma(&oPow2, 1.0f));
    EXPECT_EQ(d.Draws(), iDraws + 5);

    // The colour pass: current colour and emissive = colour x factor (channels truncated), no vertex
    // parameters, and the light lists emptied (first fixed-pipeline flag) or unit 0 modulating (second flag)
    GFXRecordingDevice r;
    // Adds a light so that the empty list checked below is the work of the pass and not the
    // initial state.
    ctx->AddDirLight(Color(0xFFFFFFFF), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(d.DrawSfxColor(Color(0x80FF4020), GFXDevice::kSfxBlendTypeReplace, 0.5f));
    // Each channel of 0x80FF4020 is halved: 0x80 gives 0x40, 0xFF gives 127.5 cut to 0x7F, 0x40
    // gives 0x20 and 0x20 gives 0x10. Alpha is scaled along with the colour, and the emissive
    // state gets the same value.
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSCurrentColor), 0x407F2010u);
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSMaterialEmissive), 0x407F2010u);
    EXPECT_EQ(ctx->aDirLights.GetCount(), 0u);
    // The recorder r was constructed after the earlier passes, so this count concerns the colour
    // pass alone.
    EXPECT_EQ(r.Count("GFXDeviceContext::SetVertexProgramConstant"), 0u);
    // Switches from the first fixed-pipeline capability to the second, which selects the other way
    // of producing the flat colour.
    d.MutableCaps().bTextureCombine = false;
    d.MutableCaps().bSecondTextureCombine = true;
    // Starts from an operation other than the expected one, so finding modulate afterwards proves
    // that the pass wrote it.
    ctx->SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpAdd);
    EXPECT_TRUE(d.DrawSfxColor(Color(0x80FF4020), GFXDevice::kSfxBlendTypeReplace, 1.0f));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSColorOp], uint32_t(Ctx::kOpModulate));
    d.DrawSfxEnd();
}

} // namespace
