// Depth-based and anti-aliasing passes on the recording device: one table over the passes (program
// pair, every custom parameter with its register, units, blend), the depth copies' states while
// drawing and after, the occlusion pass's sample counts and kernel, the outline width and threshold,
// the guards for near and far, and the morphological passes' stencil states.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "support/GFXRecordingDevice.h"
#include "support/GFXSfxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace GFXSfxTest;
using Ctx = GFXDeviceContext;

namespace {

// The fields are the blend enable flag, then the source and destination factors. kOff and kAlphaOn
// name the same factors, so the enable flag alone tells them apart.
constexpr BlendCheck kOff = { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha };
constexpr BlendCheck kAdd = { 1, Ctx::kBlendOne, Ctx::kBlendOne };
constexpr BlendCheck kAlphaOn = { 1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha };
// A zero source factor with source colour as the destination factor gives dst * src, so the pass
// output multiplies what the target already holds.
constexpr BlendCheck kModulate = { 1, Ctx::kBlendZero, Ctx::kBlendSrcColor };

// Builds the text that the recorder is expected to log for one render state change, so spacing and
// number format must match the log exactly. The longest result, with two ten-digit values, is 56
// characters plus the terminator, which fits the 80 bytes.
std::string RS( uint32_t n, uint32_t v )
{
    char a[80];
    std::snprintf(a, sizeof(a), "GFXDeviceContext::SetRenderState(%u, %u)", n, v);
    return a;
}
// Looks for an exact match anywhere in the recorded calls. It proves that a call happened, not
// when or how often, so end states are read through GetRenderState instead.
bool Seen( const Env &e, const std::string &s )
{
    return std::find(e.pRec->aCalls.begin(), e.pRec->aCalls.end(), s) != e.pRec->aCalls.end();
}
// Expected constants for turning stored depth into distance. The first two give a reciprocal that
// is linear in depth: 1/n at depth 0 and 1/n + (n - f)/(n * f) = 1/f at depth 1. For n = 1 and f =
// 200 they are 1 and -0.995, which add up to 0.005. Neither n = 0 nor f = n may be passed, as both
// divide by zero.
std::string Linearisation( uint32_t iIndex, float n, float f )
{
    return FP(iIndex, 1.0f / n, (n - f) / (n * f), 1.0f / (f - n), 0.0f);
}
// A perspective projection (row vectors, translation in 12 to 14)
Matrix44 Perspective( )
{
    Matrix44 m;
    // Clears all the elements first, because only the five non-zero ones are set below.
    for (float &v : m.e) v = 0.0f;
    // Elements 11 and 14 are both non-zero, which keeps the matrix invertible even though element
    // 15 stays 0. PassTable depends on this when it inverts the matrix.
    m.e[0] = 1.5f; m.e[5] = 2.0f; m.e[10] = -1.002f; m.e[11] = -1.0f; m.e[14] = -0.2002f;
    return m;
}

// Adds a noise texture to the common fixture, because the occlusion rows expect one on unit 2. The
// device is given the address of a member of this class, so the pointer is set after the base
// set-up and cleared before the base tear-down.
class GFXDeviceDepthPasses : public Fixture
{
protected:
    void SetUp( ) override
    {
        Fixture::SetUp();
        d.SetNoiseTexture(&oNoise);
    }
    void TearDown( ) override
    {
        // Must come before the base tear-down. oNoise belongs to the derived class and is
        // destroyed before the members of the base, so the device should not keep its address.
        d.SetNoiseTexture(nullptr);
        Fixture::TearDown();
    }
    // The 16 by 16 size enters the expected noise scale of the occlusion pass: 512 / 16 = 32 and
    // 256 / 16 = 16 for the wide texture.
    SizedTexture oNoise { 16, 16, 16 };
};

// What the depth copies leave: colour writes back on, depth writes and test off, less-or-equal
void ExpectDepthCopyStates( Env &e, uint32_t iColorMask )
{
    // These four checks read the call log, since the states are changed back after the draw. Depth
    // is written only while the depth test is enabled, so a copy turns the test on and uses the
    // always function to let every pixel through.
    EXPECT_TRUE(Seen(e, RS(Ctx::kRSDepthTestEnable, 1)));
    EXPECT_TRUE(Seen(e, RS(Ctx::kRSDepthFunc, Ctx::kCmpAlways)));
    EXPECT_TRUE(Seen(e, RS(Ctx::kRSDepthWriteEnable, 1)));
    // The mask is 0 for the depth-only copy, which must leave colour untouched, and 0xF for the
    // copy that writes colour as well.
    EXPECT_TRUE(Seen(e, RS(Ctx::kRSColorWriteMask, iColorMask)));
    // From here on the context is asked for its current values, which are what the next pass would
    // inherit.
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSColorWriteMask), 0xFu);
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSDepthWriteEnable), 0u);
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSDepthTestEnable), 0u);
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSDepthFunc), uint32_t(Ctx::kCmpLessEqual));
}

// bMark selects between the two roles in the morphological passes. Edge detection marks pixels by
// always passing and replacing the stencil value with 1. The weight and blending passes draw only
// where that bit equals 1 and keep it unchanged, with a write mask of 0.
void ExpectStencil( Env &e, bool bMark )
{
    const uint32_t iOp = bMark ? Ctx::kStencilReplace : Ctx::kStencilKeep;
    EXPECT_TRUE(Seen(e, RS(Ctx::kRSStencilEnable, 1)));
    // Only the enable flag is reset after the draw. The function, reference, masks and operations
    // keep the values the pass gave them, which is why they can be read back here.
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSStencilEnable), 0u);
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSStencilFunc), bMark ? uint32_t(Ctx::kCmpAlways) : uint32_t(Ctx::kCmpEqual));
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSStencilRef), 1u);
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSStencilReadMask), 1u);
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSStencilWriteMask), bMark ? 1u : 0u);
    // All three outcomes share one operation, so the mark does not depend on the result of the
    // depth test.
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSStencilFail), iOp);
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSStencilDepthFail), iOp);
    EXPECT_EQ(e.ctx->GetRenderState(Ctx::kRSStencilDepthPass), iOp);
}

TEST_F(GFXDeviceDepthPasses, PassTable)
{
    // Texel sizes of the 256 and 512 wide textures. The outline rows use them to show how the
    // width is rounded: 0.3 becomes one texel instead of 0, 2.6 becomes three, and 2.5 becomes
    // two, so a half is not rounded up here. For a texture addressed in pixels the offsets are the
    // plain number 2.
    const float t256 = 1.0f / 256.0f, t512 = 1.0f / 512.0f;
    const Matrix44 P = Perspective();
    Matrix44 I = P;
    ASSERT_TRUE(I.Invert());
    // The kernel is read from the device itself, four floats per vector. The rows therefore check
    // that each vector reaches its register, not which directions were chosen.
    const float *K = d.GetHemisphereKernel();

    // The occlusion pass with 16 samples on normalised textures
    std::vector<std::string> aSSAO = {
        VP(0, 2, -1, 1, 0), VP(1, 1, 1, 1, 1), VP(2, 32, 16, 1, 1), VP(7, 1, 1, 1, 1),
        FP(0, 256, 256, 0, 0.5f), FP(1, 100, 2, 0.5f, 0.125f), FP(2, 1, 0.3f, 2, 0), FP(6, 10, 1.0f / 40.0f, 0, 0),
        FP(7, 1, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f), FP(8, 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0),
    };
    // Each register takes one column of the stored matrix, elements j, 4 + j, 8 + j and 12 + j.
    // With row vectors, a dot product with that column gives component j of the transformed
    // position.
    for (uint32_t j = 0; j < 4; ++j) aSSAO.push_back(VP(3 + j, I.e[j], I.e[4 + j], I.e[8 + j], I.e[12 + j]));
    // Only the x, y and z columns of the projection are expected, in locals 3 to 5. Local 6
    // already holds the fade: its start 10 and 1 / (50 - 10) = 1/40.
    for (uint32_t j = 0; j < 3; ++j) aSSAO.push_back(FP(3 + j, P.e[j], P.e[4 + j], P.e[8 + j], P.e[12 + j]));
    // Sixteen samples fill locals 9 to 24. The fourth float of each vector is replaced by 0. The
    // list has to be complete before the table below takes it.
    for (uint32_t i = 0; i < 16; ++i) aSSAO.push_back(FP(9 + i, K[4 * i], K[4 * i + 1], K[4 * i + 2], 0));

    // In the expected fragment program numbers, 0x10000 marks a first texture addressed in pixels
    // and 0x20000 a second one: program 9 becomes 0x20009 when only the second is oNpot. The
    // colour and depth copy sets both or neither, following its colour texture. Where a divisor
    // would be 0, the constant is expected to be 0: 1 / a for a = 0, 1 / (2b(1 - b)) for b = 1,
    // and the outline fade from 20 to 20. With a = 0.2 the first is 5.
    const std::vector<PassRow> aRows = {
        { "DepthCopy", [](Env &e) { return e.d.DrawSfxDepthCopy(&e.oPow2); }, true, 58, 46,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1) }, { U(0, 11, Ctx::kFilterLinear) }, kOff, 1,
          [](Env &e) { ExpectDepthCopyStates(e, 0); } },
        { "ColorAndDepthCopy colour in pixels", [](Env &e) { return e.d.DrawSfxColorAndDepthCopy(&e.oNpot, &e.oPow2); }, true, 58, 0x30033,
          { VP(0, 0, 0, 0, 0), VP(1, 640, 480, 1, 1) }, { U(0, 12, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kOff, 1,
          [](Env &e) { ExpectDepthCopyStates(e, 0xF); } },
        { "ColorAndDepthCopy depth in pixels", [](Env &e) { return e.d.DrawSfxColorAndDepthCopy(&e.oPow2, &e.oNpot); }, true, 58, 51,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1) }, { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kOff },
        { "LinearizeAndPack 1 1001", [](Env &e) { return e.d.DrawSfxDepthLinearizeAndPack(&e.oPow2, 1.0f, 1001.0f); }, true, 58, 76,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 501, -500, 2, -1), FP(1, 1, 255, 65025, 16581375),
            FP(2, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 0) }, { U(0, 11, Ctx::kFilterLinear) }, kOff },
        { "LinearizeAndPack near 0", [](Env &e) { return e.d.DrawSfxDepthLinearizeAndPack(&e.oPow2, 0.0f, 100.0f); }, false },
        { "LinearizeAndPack far = near", [](Env &e) { return e.d.DrawSfxDepthLinearizeAndPack(&e.oPow2, 5.0f, 5.0f); }, false },
        { "DepthBlend a 0 b 1", [](Env &e) { return e.d.DrawSfxDepthBlend(&e.oPow2, GFXDevice::kSfxBlendTypeAlpha, 0.5f, &e.oNpot, 0.5f, 100.0f, 0.0f, 1.0f); },
          true, 58, 0x20009, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0, 0, 0, 0.5f), FP(1, 0, 1, 1, 0.5f), FP(2, 256, 256, 640, 480),
                               Linearisation(3, 0.5f, 100.0f) },
          { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kAlphaOn },
        { "DepthBlend", [](Env &e) { return e.d.DrawSfxDepthBlend(&e.oNpot, GFXDevice::kSfxBlendTypeReplace, 1.0f, &e.oWide, 1.0f, 50.0f, 0.2f, 0.6f); },
          true, 58, 0x10009, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 1.0f / 0.2f, 0.2f, 0, 1), FP(1, 1.0f / (2.0f * 0.6f * (1.0f - 0.6f)), 0.6f, 1, 1),
                               FP(2, 640, 480, 512, 256), Linearisation(3, 1.0f, 50.0f) },
          { U(0, 12, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kOff },
        { "DepthBlend near 0", [](Env &e) { return e.d.DrawSfxDepthBlend(&e.oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f, &e.oNpot, 0.0f, 100.0f, 0.2f, 0.6f); },
          false },
        { "SSAO 16", [P](Env &e) { return e.d.DrawSfxSSAO(GFXSpecialDraw::Fixture::Color(0x336699FF), GFXDevice::kSfxBlendTypeModulate, 1.0f, 0.5f, 2.0f, -0.3f,
                                                          10.0f, 50.0f, 16, &e.oPow2, &e.oWide, 0.5f, 100.0f, P); },
          true, 55, 73, aSSAO, { U(0, 11, Ctx::kFilterNearest), U(1, 13, Ctx::kFilterNearest), U(2, 16, Ctx::kFilterNearest, Ctx::kAddressMirror) }, kModulate },
        { "SSAO 32 in pixels", [P](Env &e) { return e.d.DrawSfxSSAO(GFXSpecialDraw::Fixture::Color(0x336699FF), GFXDevice::kSfxBlendTypeModulate, 1.0f, 0.5f, 2.0f, -0.3f,
                                                                   10.0f, 50.0f, 32, &e.oNpot, &e.oWide, 0.5f, 100.0f, P); },
          true, 55, 0x1004b, { kConstantsCheckedByRow }, { U(0, 12, Ctx::kFilterNearest), U(1, 13, Ctx::kFilterNearest), U(2, 16, Ctx::kFilterNearest, Ctx::kAddressMirror) }, kModulate, 1,
          [K](Env &e) {
              // Kernel vectors at locals 9 to 40, registers 14 to 45; scales of both textures in pixels
              const std::string sV1 = VP(1, 640, 480, 1, 1), sV7 = VP(7, 512, 256, 1, 1), sF1 = FP(1, 100, 2, 0.5f, 2.0f / 32.0f);
              EXPECT_TRUE(Seen(e, sV1));
              // The wide texture has a scale of 1 in the 16-sample row. Here it is expected in
              // pixels too, because the scale follows the depth texture's addressing.
              EXPECT_TRUE(Seen(e, sV7));
              // The last component is 2 divided by the sample count: 0.0625 here against 0.125 for
              // 16 samples.
              EXPECT_TRUE(Seen(e, sF1));
              for (uint32_t i = 0; i < 32; ++i) EXPECT_TRUE(Seen(e, FP(9 + i, K[4 * i], K[4 * i + 1], K[4 * i + 2], 0))) << i;
              // Nine constants in locals 0 to 8 plus 32 kernel vectors make 41. An exact count
              // also catches a surplus or repeated upload, which the searches above would miss.
              EXPECT_EQ(e.pRec->Count("GFXDeviceContext::SetFragmentProgramConstant"), 41u);
          } },
        { "SSAO 12 samples", [P](Env &e) { return e.d.DrawSfxSSAO(GFXSpecialDraw::Fixture::Color(0), GFXDevice::kSfxBlendTypeModulate, 1.0f, 0.5f, 2.0f, 0.1f,
                                                                  10.0f, 50.0f, 12, &e.oPow2, &e.oWide, 0.5f, 100.0f, P); }, false },
        { "SSAO without normals", [P](Env &e) { return e.d.DrawSfxSSAO(GFXSpecialDraw::Fixture::Color(0), GFXDevice::kSfxBlendTypeModulate, 1.0f, 0.5f, 2.0f, 0.1f,
                                                                      10.0f, 50.0f, 16, &e.oPow2, nullptr, 0.5f, 100.0f, P); }, false },
        { "DepthOutline width 0.3 threshold 0", [](Env &e) { return e.d.DrawSfxDepthOutline(GFXSpecialDraw::Fixture::Color(0xFF8000FF), GFXDevice::kSfxBlendTypeAlpha,
                                                                                         0.5f, 0.0f, 0.3f, 20.0f, 60.0f, &e.oPow2, 1.0f, 200.0f); },
          true, 58, 37, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), Linearisation(0, 1.0f, 200.0f), FP(1, 1, 128.0f / 255.0f, 0, 0.5f),
                          FP(2, 20, 1.0f / 40.0f, 1, 0.005f), FP(3, t256, t256, 0, 0), FP(4, t256, 0, 0, 0), FP(5, t256, -t256, 0, 0), FP(6, 0, t256, 0, 0) },
          { U(0, 11, Ctx::kFilterLinear) }, kAlphaOn },
        { "DepthOutline width 2.6", [](Env &e) { return e.d.DrawSfxDepthOutline(GFXSpecialDraw::Fixture::Color(0xFFFFFFFF), GFXDevice::kSfxBlendTypeAdd,
                                                                             1.0f, 0.25f, 2.6f, 20.0f, 20.0f, &e.oWide, 1.0f, 200.0f); },
          true, 58, 37, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), Linearisation(0, 1.0f, 200.0f), FP(1, 1, 1, 1, 1),
                          FP(2, 20, 0, 1, 0.25f), FP(3, 3 * t512, 3 * t256, 0, 0), FP(4, 3 * t512, 0, 0, 0), FP(5, 3 * t512, -3 * t256, 0, 0),
                          FP(6, 0, 3 * t256, 0, 0) }, { U(0, 13, Ctx::kFilterLinear) }, kAdd },
        { "DepthOutline width 2.5 in pixels", [](Env &e) { return e.d.DrawSfxDepthOutline(GFXSpecialDraw::Fixture::Color(0xFFFFFFFF), GFXDevice::kSfxBlendTypeAdd,
                                                                                       1.0f, 0.25f, 2.5f, 20.0f, 20.0f, &e.oNpot, 1.0f, 200.0f); },
          true, 58, 0x10025, { VP(0, 0, 0, 0, 0), VP(1, 640, 480, 1, 1), Linearisation(0, 1.0f, 200.0f), FP(1, 1, 1, 1, 1),
                               FP(2, 20, 0, 1, 0.25f), FP(3, 2, 2, 0, 0), FP(4, 2, 0, 0, 0), FP(5, 2, -2, 0, 0), FP(6, 0, 2, 0, 0) },
          { U(0, 12, Ctx::kFilterLinear) }, kAdd },
        { "DepthOutline far = near", [](Env &e) { return e.d.DrawSfxDepthOutline(GFXSpecialDraw::Fixture::Color(0), GFXDevice::kSfxBlendTypeAdd,
                                                                              1.0f, 0.25f, 2.5f, 20.0f, 20.0f, &e.oNpot, 3.0f, 3.0f); }, false },
        { "MLAA edges", [](Env &e) { return e.d.DrawSfxMLAAColorEdgeDetection(&e.oPow2, 0.1f); }, true, 51, 52,
          { VP(0, t256, t256, 0, 0), FP(0, 0.1f, 0, 0, 0) }, { U(0, 11, Ctx::kFilterNearest) }, kOff, 1,
          [](Env &e) { ExpectStencil(e, true); } },
        { "MLAA weights", [](Env &e) { return e.d.DrawSfxMLAABlendWeightCalculation(&e.oWide, &e.oPow2); }, true, 50, 53,
          { FP(0, t512, t256, 0, 0) }, { U(0, 13, Ctx::kFilterNearest), U(1, 13, Ctx::kFilterLinear), U(2, 11, Ctx::kFilterNearest) }, kOff, 1,
          [](Env &e) { ExpectStencil(e, false); } },
        { "MLAA blending in pixels", [](Env &e) { return e.d.DrawSfxMLAANeighborhoodBlending(&e.oNpot, &e.oPow2); }, true, 51, 0x10036,
          { VP(0, 1, 1, 0, 0), VP(1, 640, 480, 1, 1) }, { U(0, 12, Ctx::kFilterNearest), U(1, 11, Ctx::kFilterNearest) }, kOff, 1,
          [](Env &e) { ExpectStencil(e, false); } },
        // Programs 50 and 51 have no text on any back-end: set-up fails there
        { "MLAA edges without a vertex program", [](Env &e) { e.oPrograms.oFailVertex.insert(51); return e.d.DrawSfxMLAAColorEdgeDetection(&e.oPow2, 0.1f); },
          false },
        { "FXAA", [](Env &e) { return e.d.DrawSfxFXAA(&e.oWide); }, true, 54, 64,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), VP(2, 0.5f * t512, 0.5f * t256, 1, 1), FP(0, 2 * t512, 2 * t256, 0.5f * t512, 0.5f * t256) },
          { U(0, 13, Ctx::kFilterLinear) }, kOff },
        { "FXAA null", [](Env &e) { return e.d.DrawSfxFXAA(nullptr); }, false },
    };
    // Runs the rows built above. Rows that stop after false expect the pass to refuse its
    // arguments or its program set-up.
    RunTable(aRows);
}

// The refused calls use ordinary arguments, with textures present, near above 0 and far beyond
// near, so that the missing programs are the reason for the refusal and not one of the guards
// tested in the table.
TEST_F(GFXDeviceDepthPasses, WithoutPrograms)
{
    // The copies and the packing draw through the fixed pipeline; the others refuse
    ASSERT_TRUE(d.DrawSfxBegin());
    // Taken after DrawSfxBegin, so that only draws made by the passes themselves are counted.
    const uint32_t n = d.Draws();
    EXPECT_TRUE(d.DrawSfxDepthCopy(&oPow2));
    EXPECT_TRUE(d.DrawSfxColorAndDepthCopy(&oPow2, &oPow2));
    EXPECT_TRUE(d.DrawSfxDepthLinearizeAndPack(&oPow2, 1.0f, 100.0f));
    EXPECT_FALSE(d.DrawSfxDepthBlend(&oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f, &oPow2, 1.0f, 100.0f, 0.2f, 0.6f));
    EXPECT_FALSE(d.DrawSfxSSAO(Color(0), GFXDevice::kSfxBlendTypeModulate, 1.0f, 0.5f, 1.0f, 0.1f, 1.0f, 2.0f, 8, &oPow2, &oPow2,
                               1.0f, 100.0f, Perspective()));
    EXPECT_FALSE(d.DrawSfxDepthOutline(Color(0), GFXDevice::kSfxBlendTypeAdd, 1.0f, 0.1f, 1.0f, 1.0f, 2.0f, &oPow2, 1.0f, 100.0f));
    EXPECT_FALSE(d.DrawSfxMLAAColorEdgeDetection(&oPow2, 0.1f));
    EXPECT_FALSE(d.DrawSfxFXAA(&oPow2));
    // Three of the eight calls draw, once each. The total also shows that a pass returning false
    // has not drawn anything before giving up.
    EXPECT_EQ(d.Draws(), n + 3);
    // Even the refusing passes must stop before they try to create a program.
    EXPECT_EQ(oPrograms.Count("Create"), 0);
    // Closes the bracket opened by DrawSfxBegin. The checks in between do not abort the test, so
    // this line is reached even when one of them fails.
    d.DrawSfxEnd();
}

} // namespace
