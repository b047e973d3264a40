// Blur, bloom, motion and distortion passes on the recording device: one table over the passes
// (program pair, every custom parameter with its register, units, blend), the smart blur's plain
// fallback, the clamps and the timer of the distortion, the distortion map's addressing, and the
// grid and mesh passes with their geometry swap and fixed-pipeline path.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXRecordingDevice.h"
#include "support/GFXSfxTestSupport.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace GFXSfxTest;
using Ctx = GFXDeviceContext;

namespace {

// Draws full-screen effect passes on a device that records its calls, then compares what the pass
// left in the context with literal expectations. Most passes are covered by data: a table row
// holds a lambda that issues one draw and the programs, constants, texture units and blend state
// it must produce, and RunTable works through the rows. Two cases need their own test: distortion,
// whose phase depends on the frame timer, and the grid and mesh passes, which replace the vertex
// source while they draw. Those two call DrawSfxBegin before the pass and DrawSfxEnd after it, and
// read constants, units and geometry in between.
class GFXDeviceBlurPasses : public Fixture { };

// Blend enable flag, then source and destination factor. The factors are listed even for the
// disabled case, so an opaque pass is expected to leave the source alpha pair in place and not the
// One, One pair of an additive pass.
constexpr BlendCheck kOff = { 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha };
constexpr BlendCheck kAdd = { 1, Ctx::kBlendOne, Ctx::kBlendOne };
constexpr BlendCheck kAlphaOn = { 1, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha };

// Fills the sixteen elements with consecutive values so that a swapped matrix or a wrong element
// order shows up in the constants. Counting(1) holds 1 to 16 and Counting(100) holds 100 to 115.
// The velocity blur row expects 1, 5, 9, 13 in fragment register 2, which are elements 0, 4, 8 and
// 12, so a register takes every fourth element. The second matrix starts at register 6 with 100,
// 104, 108, 112.
Matrix44 Counting( float fBase )
{
    Matrix44 m;
    for (int i = 0; i < 16; ++i) m.e[i] = fBase + float(i);
    return m;
}

// A row that must fail ends after its false result, since there is no state to compare. These rows
// cover a missing second texture, fragment programs switched off, and a vertex program that cannot
// be made.
TEST_F(GFXDeviceBlurPasses, PassTable)
{
    // Texel sizes for the blur offsets, which are 0.75, 1.75 and 2.75 texels times the spread.
    // Spread 2 gives 1.5, 3.5 and 5.5; over a width of 256 the first becomes 1.5 / 256 =
    // 0.005859375. BlurU divides by the width and BlurV by the height, so the 512 x 256 texture
    // uses t512 for U and t256 for V.
    const float t256 = 1.0f / 256.0f, t512 = 1.0f / 512.0f;
    const float kWeights[4] = { 0.3f, 0.2f, 0.1f, 0.05f };
    // Both the plain and the smart blurs expect these weights in fragment register 0, whatever the
    // spread or strength.
    auto W = [&]( ) { return FP(0, kWeights[0], kWeights[1], kWeights[2], kWeights[3]); };
    // Luma weights in x, y and z; w is the 0.6 that the four hi-pass rows pass as their last
    // argument. It sits in register 1 in each of them.
    const std::string kLuma = FP(1, 0.299f, 0.587f, 0.114f, 0.6f);
    // The downsample passes sample at the four corners (-hx, -hy), (hx, -hy), (hx, hy) and (-hx,
    // hy), one vertex register per corner. For the texture read in pixels the same corners are
    // plain 0.5 steps.
    const float hx = 0.0009765625f, hy = 0.001953125f;  // half texels of 512 x 256
    // With oNpot as the source, coordinates are in pixels: the fragment program ID gains 0x10000
    // (3 becomes 0x10003) and offsets are not divided by the size. Vertex register 1 or 4 then
    // usually carries 640 x 480, but Distortion keeps a scale of 1 and passes the size in fragment
    // register 2. Smart blur stores the reciprocal of its last argument, 4 giving 0.25, while 0
    // stays 0 and is not divided by. Several two-texture passes expect unit 1 back at texture 0
    // after the draw; smart blur leaves its depth texture bound.
    const std::vector<PassRow> aRows = {
        { "BlurU 256 spread 2", [](Env &e) { return e.d.DrawSfxBlurU(&e.oPow2, GFXDevice::kSfxBlendTypeAdd, 0.5f, 2.0f); }, true, 1, 3,
          { VP(0, 0.005859375f, 0.013671875f, 0.021484375f, 0), VP(1, 1, 1, 1, 1), W(), FP(1, 0.5f, 0.5f, 0.5f, 0.5f) },
          { U(0, 11, Ctx::kFilterLinear) }, kAdd },
        { "BlurU pixels", [](Env &e) { return e.d.DrawSfxBlurU(&e.oNpot, GFXDevice::kSfxBlendTypeReplace, 1.0f, 2.0f); }, true, 1, 0x10003,
          { VP(0, 1.5f, 3.5f, 5.5f, 0), VP(1, 640, 480, 1, 1), W(), FP(1, 1, 1, 1, 1) }, { U(0, 12, Ctx::kFilterLinear) }, kOff },
        { "BlurV 512x256", [](Env &e) { return e.d.DrawSfxBlurV(&e.oWide, GFXDevice::kSfxBlendTypeAlpha, 0.25f, 1.0f); }, true, 2, 3,
          { VP(0, 0.75f * t256, 1.75f * t256, 2.75f * t256, 0), VP(1, 1, 1, 1, 1), W(), FP(1, 0.25f, 0.25f, 0.25f, 0.25f) },
          { U(0, 13, Ctx::kFilterLinear) }, kAlphaOn },
        { "SmartBlurU", [](Env &e) { return e.d.DrawSfxSmartBlurU(&e.oWide, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f, &e.oPow2, 0.5f, 300.0f, 0.0f); },
          true, 1, 59, { VP(0, 0.75f * t512, 1.75f * t512, 2.75f * t512, 0), VP(1, 1, 1, 1, 1), W(), FP(1, 300, 0, 0, 1),
                         FP(2, 1, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f) },
          { U(0, 13, Ctx::kFilterLinear), U(1, 11, Ctx::kFilterLinear) }, kOff },
        { "SmartBlurV tolerance 4", [](Env &e) { return e.d.DrawSfxSmartBlurV(&e.oNpot, GFXDevice::kSfxBlendTypeAdd, 0.5f, 1.0f, &e.oPow2, 0.5f, 100.0f, 4.0f); },
          true, 2, 0x1003b, { VP(0, 0.75f, 1.75f, 2.75f, 0), VP(1, 640, 480, 1, 1), W(), FP(1, 100, 0.25f, 0, 0.5f),
                              FP(2, 1, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f) },
          { U(0, 12, Ctx::kFilterLinear), U(1, 11, Ctx::kFilterLinear) }, kAdd },
        { "SmartBlurV without depth", [](Env &e) { return e.d.DrawSfxSmartBlurV(&e.oWide, GFXDevice::kSfxBlendTypeAlpha, 0.25f, 1.0f, nullptr, 0.5f, 100.0f, 4.0f); },
          true, 2, 3, { VP(0, 0.75f * t256, 1.75f * t256, 2.75f * t256, 0), VP(1, 1, 1, 1, 1), W(), FP(1, 0.25f, 0.25f, 0.25f, 0.25f) },
          { U(0, 13, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kAlphaOn },
        { "ColorDownsample", [](Env &e) { return e.d.DrawSfxColorDownsample(&e.oWide); }, true, 60, 95,
          { VP(0, -hx, -hy, 0, 0), VP(1, hx, -hy, 0, 0), VP(2, hx, hy, 0, 0), VP(3, -hx, hy, 0, 0), VP(4, 1, 1, 1, 1) },
          { U(0, 13, Ctx::kFilterLinear) }, kOff },
        { "ColorDownsample pixels", [](Env &e) { return e.d.DrawSfxColorDownsample(&e.oNpot); }, true, 60, 0x1005f,
          { VP(0, -0.5f, -0.5f, 0, 0), VP(1, 0.5f, -0.5f, 0, 0), VP(2, 0.5f, 0.5f, 0, 0), VP(3, -0.5f, 0.5f, 0, 0), VP(4, 640, 480, 1, 1) },
          { U(0, 12, Ctx::kFilterLinear) }, kOff },
        { "HiPass", [](Env &e) { return e.d.DrawSfxHiPass(&e.oPow2, GFXDevice::kSfxBlendTypeAdd, 0.75f, 0.8f, 0.6f); }, true, 58, 7,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0.8f, 0.8f, 0.8f, 0.75f), kLuma }, { U(0, 11, Ctx::kFilterLinear) }, kAdd },
        { "HiPass2", [](Env &e) { return e.d.DrawSfxHiPass2(&e.oNpot, &e.oPow2, 0.9f, 0.8f, 0.6f); }, true, 8, 0x10050,
          { VP(0, 0, 0, 0, 0), VP(1, 640, 480, 1, 1), VP(2, 0, 0, 0, 0), VP(3, 256, 256, 1, 1), FP(0, 0.8f, 0, 1, 0.9f), kLuma },
          { U(0, 12, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kOff },
        { "HiPass2 without previous", [](Env &e) { return e.d.DrawSfxHiPass2(&e.oNpot, nullptr, 0.9f, 0.8f, 0.6f); }, false },
        { "DownsampleHiPass", [](Env &e) { return e.d.DrawSfxDownsampleHiPass(&e.oWide, GFXDevice::kSfxBlendTypeAdd, 0.5f, 0.8f, 0.6f); },
          true, 60, 97, { VP(0, -hx, -hy, 0, 0), VP(1, hx, -hy, 0, 0), VP(2, hx, hy, 0, 0), VP(3, -hx, hy, 0, 0), VP(4, 1, 1, 1, 1),
                          FP(0, 0.8f, 0, 1, 0.5f), kLuma }, { U(0, 13, Ctx::kFilterLinear) }, kAdd },
        { "DownsampleHiPass2", [](Env &e) { return e.d.DrawSfxDownsampleHiPass2(&e.oWide, &e.oNpot, 0.9f, 0.8f, 0.6f); },
          true, 61, 96, { VP(0, -hx, -hy, 0, 0), VP(1, hx, -hy, 0, 0), VP(2, hx, hy, 0, 0), VP(3, -hx, hy, 0, 0), VP(4, 1, 1, 1, 1),
                          VP(5, 1, 1, 1, 1), FP(0, 0.8f, 0, 1, 0.9f), kLuma },
          { U(0, 13, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kOff },
        { "BloomComposite", [](Env &e) { return e.d.DrawSfxBloomComposite(&e.oPow2, 0.75f, &e.oWide, 1.5f); }, true, 8, 94,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), VP(2, 0, 0, 0, 0), VP(3, 1, 1, 1, 1), FP(0, 0.75f, 1.5f, 1, 0) },
          { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kOff },
        { "MotionBlur", [](Env &e) { return e.d.DrawSfxMotionBlur(&e.oPow2, &e.oWide, 0.3f); }, true, 8, 93,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), VP(2, 0, 0, 0, 0), VP(3, 1, 1, 1, 1), FP(0, 0, 0, 1, 0.3f) },
          { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kOff },
        // The strength is not the blend factor: type 1 draws opaque
        { "VelocityBlur", [](Env &e) { return e.d.DrawSfxVelocityBlur(&e.oPow2, GFXDevice::kSfxBlendTypeAlpha, 7.0f, &e.oNpot, Counting(1.0f), Counting(100.0f)); },
          true, 58, 0x2000a, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 256, 256, 640, 480), FP(1, 0.5f, 0.5f, 1, 2),
                               FP(2, 1, 5, 9, 13), FP(3, 2, 6, 10, 14), FP(4, 3, 7, 11, 15), FP(5, 4, 8, 12, 16),
                               FP(6, 100, 104, 108, 112), FP(7, 101, 105, 109, 113), FP(8, 102, 106, 110, 114), FP(9, 103, 107, 111, 115) },
          { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear) }, kOff },
        { "VelocityBlur without depth", [](Env &e) { return e.d.DrawSfxVelocityBlur(&e.oPow2, GFXDevice::kSfxBlendTypeAlpha, 7.0f, nullptr, Counting(1.0f), Counting(100.0f)); },
          false },
        // Clamps: frequency 0 -> 0.1, amplitude 3 -> 1; speed 0 leaves no phase
        { "Distortion", [](Env &e) { return e.d.DrawSfxDistortion(&e.oNpot, GFXDevice::kSfxBlendTypeAdd, 0.5f, 3.0f, 0.0f, 0.0f); }, true, 58, 0x1000b,
          { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), FP(0, 0.1f, 0.1f, 0, 1), FP(1, 2, -1, 1, 5), FP(2, 640, 480, 0, 0) },
          { U(0, 12, Ctx::kFilterLinear) }, kAdd },
        { "DistortionMap", [](Env &e) { return e.d.DrawSfxDistortionMap(&e.oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f, 0.2f, &e.oWide, 0.1f, 0.2f, 3.0f, 4.0f, 0, 0); },
          true, 8, 12, { VP(0, 0, 0, 0, 0), VP(1, 1, 1, 1, 1), VP(2, 0.1f, 0.2f, 0, 0), VP(3, 3, 4, 1, 1), FP(0, 256, 256, 0.2f, 0),
                         FP(1, 2, -254.0f / 255.0f, 0, 0) },
          { U(0, 11, Ctx::kFilterLinear), U(1, 0, Ctx::kFilterLinear, Ctx::kAddressClamp) }, kOff, 1,
          [](Env &e) {
              // Repeat while drawing (bytes other than 1), clamp again after
              EXPECT_EQ(e.pRec->Count("GFXDeviceContext::SetTextureStageState"), 4u);
              // The row's unit check sees only the final clamp, so the addressing used during the
              // draw can be found only in the recorded calls. The searches accept the two calls in
              // either order, and the count of four rules out further state changes.
              const std::vector<std::string> &a = e.pRec->aCalls;
              EXPECT_NE(std::find(a.begin(), a.end(), "GFXDeviceContext::SetTextureStageState(13, 1, 19)"), a.end());
              EXPECT_NE(std::find(a.begin(), a.end(), "GFXDeviceContext::SetTextureStageState(14, 1, 19)"), a.end());
          } },
        { "DistortionMap without map", [](Env &e) { return e.d.DrawSfxDistortionMap(&e.oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f, 0.2f, nullptr, 0, 0, 1, 1, 1, 1); },
          false },
        { "BlurU programs off", [](Env &e) { e.d.MutableCaps().bFixedFunction = true; e.d.EnableFragmentPrograms(false); return e.d.DrawSfxBlurU(&e.oPow2, GFXDevice::kSfxBlendTypeAdd, 0.5f, 2.0f); },
          false },
        { "BloomComposite pair fails", [](Env &e) { e.oPrograms.oFailVertex.insert(8); return e.d.DrawSfxBloomComposite(&e.oPow2, 1, &e.oPow2, 1); },
          false },
    };
    RunTable(aRows);
}

// Takes the limits the table row does not reach: amplitude -1 becomes 0, speed 20 becomes 10 and
// frequency 5000 becomes 1000.
TEST_F(GFXDeviceBlurPasses, DistortionClampsAndTimer)
{
    UsePrograms(false);
    // Moving the timer back gives a large elapsed time without waiting; the assertion below stops
    // the test if that had no effect, as a phase near zero would prove little.
    d.BackdateFrameTimer(5.0);
    d.FrameTimer().Update();
    // Read after Update and before the draw. The exact comparison of the phase below holds only if
    // the pass uses this same elapsed time and does not advance the timer itself. At t = 5 the
    // phase is about 314.
    const float t = d.FrameTimer().GetElapsed();
    ASSERT_GT(t, 4.9f);
    ASSERT_TRUE(d.DrawSfxBegin());
    ASSERT_TRUE(d.DrawSfxDistortion(&oPow2, GFXDevice::kSfxBlendTypeReplace, 1.0f, -1.0f, 20.0f, 5000.0f));
    const Ctx::Float4 &c = ctx->oFPConstants[0];
    EXPECT_EQ(c.x, 1000.0f);
    EXPECT_EQ(c.y, 1000.0f);
    EXPECT_EQ(c.z, 6.2831854820251465f * 10.0f * t);
    EXPECT_EQ(c.w, 0.0f);
    d.DrawSfxEnd();
}

TEST_F(GFXDeviceBlurPasses, GridAndMeshSwapGeometry)
{
    DrawFixtures::VertexBuffer oGrid { 20, { 0, -1, 12 }, 6 };
    MeshFixtures::MeshPtr pMesh = MeshFixtures::NewMesh();
    ASSERT_NE(pMesh, nullptr);
    // Stays without a subset, so the mesh pass has a valid pointer but nothing to draw and must
    // return false.
    MeshFixtures::MeshPtr pEmpty = MeshFixtures::NewMesh();
    const std::vector<uint32_t> aIdx = { 0, 1, 2 };
    MeshFixtures::Fill(*pMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, &aIdx);

    // The order matters: the end of the first round switches the programs off, and nothing
    // switches them on again for the second.
    for (bool bPrograms : { true, false })
    {
        SCOPED_TRACE(bPrograms ? "programs" : "fixed pipeline");
        if (bPrograms) UsePrograms(false);
        ASSERT_TRUE(d.DrawSfxBegin());
        // The vertex source in place after DrawSfxBegin. Both passes bind their own geometry and
        // must put this one back, or later passes would draw with the grid or mesh.
        GFXVertexBuffer *pQuad = d.GetVertexSource();
        const uint32_t iDraws = d.Draws();

        // Refused calls must return before drawing, so the draw count stays at its starting value.
        EXPECT_FALSE(d.DrawSfxDistortionGrid(&oPow2, nullptr));
        EXPECT_FALSE(d.DrawSfxDistortionMesh(&oPow2, pEmpty.get()));
        EXPECT_FALSE(d.DrawSfxDistortionMesh(nullptr, pMesh.get()));
        EXPECT_EQ(d.Draws(), iDraws);

        // Gives the fixed pipeline a light to remove; without it the check for zero lights below
        // could pass even if the pass cleared nothing.
        ctx->AddDirLight(Color(0xFFFFFFFF), Vector3(0.0f, 0.0f, 1.0f));
        ASSERT_TRUE(d.DrawSfxDistortionGrid(&oPow2, &oGrid));
        EXPECT_EQ(d.Draws(), iDraws + 1);
        EXPECT_EQ(d.Vertices() > 0, true);
        EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveTriangleList);
        EXPECT_EQ(d.GetVertexSource(), pQuad);
        EXPECT_EQ(ctx->aTextureUnits[0].hTexture, 11u);
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSColorArg0], bPrograms ? 7u : uint32_t(Ctx::kArgCurrent));
        if (!bPrograms) { EXPECT_EQ(ctx->aDirLights.GetCount(), 0u); }

        // A mesh with a texture read in pixels: scaled by the texture matrix without programs
        GFXRecordingDevice r;
        // The recorder r is created after the grid pass, so its counts cover the mesh pass alone.
        // The mesh has one subset and therefore adds one draw.
        ASSERT_TRUE(d.DrawSfxDistortionMesh(&oNpot, pMesh.get()));
        EXPECT_EQ(d.Draws(), iDraws + 2);
        EXPECT_EQ(d.GetVertexSource(), pQuad);
        // The mesh is indexed, so its index buffer must be unbound again along with the vertex
        // source.
        EXPECT_EQ(d.GetIndexSource(), nullptr);
        EXPECT_EQ(r.Count("SetupRS"), 1u);
        EXPECT_EQ(r.Count("GFXDeviceContext::SetTextureMatrix"), bPrograms ? 0u : 2u);
        // Holds in both rounds: a texture matrix left enabled would scale the coordinates of
        // whatever is drawn next.
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSTextureMatrix], 0u);
        if (bPrograms) { EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(0x1003c)); }
        d.DrawSfxEnd();
        // Prepares the fixed-pipeline round, after DrawSfxEnd has closed the current one.
        d.MutableCaps().bFixedFunction = true;
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
    }
}

} // namespace
