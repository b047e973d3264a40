// Particle draws: vertex contents read back from the particle buffers' system copies for each
// extent mode, object space, facing up, quads and triangles, opacity and both colour packings;
// texture sheet detection and frames; the ring across systems and the cap; the bracket's states,
// programs and soft-particle constants; separate alpha in offscreen runs.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXParticle.h"
#include "support/GFXSpecialDrawFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;
using GFXSpecialDraw::Device;
using Ctx = GFXDeviceContext;

namespace {

// One vertex decoded from a particle buffer. The colour stays as four raw bytes in memory order,
// so a test can tell the two channel packings apart, which a packed integer would hide behind the
// byte order of the machine.
struct PV { Vector3 p; uint8_t c[4]; float u, v; };

// The arguments of one DrawParticles call, with defaults for a plain draw, so a test names just
// what it varies. fAspect is 2 rather than 1 to make width and height differ: a swap of the two
// axes then moves the corners.
struct Options
{
    bool bAdditive = false, bObjectSpace = false, bFacingUp = false, bRotations = false, bVelocity = false, bScaled = false;
    float fOpacity = 1.0f, fSoftness = 0.5f, fFrequency = 1.0f, fAspect = 2.0f;
    uint8_t iColumns = 1, iRows = 1;
    bool bLifeTime = false;
};

// Builds one particle. The colour reads as red, green, blue, alpha from the highest byte down:
// 0x11223344 is expected in the vertex as 0x11, 0x22, 0x33, 0x44. An angle of 65536 would be a
// full turn.
GFXParticle Particle( const Vector3 &p, float fSize, uint32_t iColor, const Vector3 &v = Vector3(0.0f), uint16_t iAngle = 0, float fAge = 0.0f, uint8_t iLife = 100 )
{
    GFXParticle o;
    // Zeroes the whole object first, so that whatever is not assigned below has a known value. The
    // cast to void * keeps compilers from warning about memset on a class type.
    std::memset(static_cast<void *>(&o), 0, sizeof(o));
    o.vPosition = p;
    o.fSize = fSize;
    o.oColor.SetR8G8B8A8(iColor);
    o.vVelocity = v;
    o.iAngle = iAngle;
    o.fAge = fAge;
    o.iLifeTime = iLife;
    return o;
}

class GFXDeviceParticles : public GFXSpecialDraw::Fixture
{
protected:
    // Forwards the options in the parameter order of DrawParticles. Several neighbouring
    // parameters are bools, so a swapped pair would still compile; keep this list in step with the
    // declaration.
    bool Draw( const std::vector<GFXParticle> &a, const Options &o = Options() )
    {
        return d.DrawParticles(a.data(), uint32_t(a.size()), nullptr, o.bAdditive, o.bObjectSpace, o.fOpacity, o.bFacingUp, o.bRotations,
                               o.bVelocity, o.bScaled, o.fSoftness, o.iColumns, o.iRows, o.fFrequency, o.bLifeTime, o.fAspect);
    }
    // Reads vertex i through the offsets and stride the buffer itself reports, so the test does
    // not depend on the vertex layout. The index counts from the start of the buffer, not of the
    // batch, and a draw of this kind must have created the buffer beforehand.
    PV Vertex( Device::DynamicBufferKind e, uint32_t i )
    {
        GFXVertexBuffer *b = d.Buffer(e);
        const uint8_t *p = b->GetSystemData() + size_t(i) * b->GetVertexSize();
        PV o { };
        // Copies 12 bytes from x onwards, which relies on x, y and z being three adjacent floats.
        // memcpy also avoids reading floats through a byte pointer that may not be aligned for
        // them.
        std::memcpy(&o.p.x, p + b->GetPositionOffset(), 12);
        std::memcpy(o.c, p + b->GetColorOffset(), 4);
        std::memcpy(&o.u, p + b->GetTexCoordOffset(0), 4);
        std::memcpy(&o.v, p + b->GetTexCoordOffset(0) + 4, 4);
        return o;
    }
    // The corners of the last draw's particle i
    std::vector<PV> Corners( Device::DynamicBufferKind e, uint32_t i )
    {
        // The vertex count per particle follows the current capability, so bQuads must still have
        // the value it had during the draw. With triangles, particle 2 starts 12 vertices after
        // the batch start; with quads, 8.
        const uint32_t V = d.MutableCaps().bQuads ? 4 : 6;
        std::vector<PV> a;
        for (uint32_t k = 0; k < V; ++k) a.push_back(Vertex(e, d.Dynamic(e).iBatchStart + i * V + k));
        return a;
    }
    // Compares by component with a tolerance, since the rotated and normalised axes carry rounding
    // errors. A NaN fails as well, because no comparison with it holds.
    static void ExpectNear( const Vector3 &a, const Vector3 &b, const char *pWhat )
    {
        EXPECT_NEAR(a.x, b.x, 1e-5f) << pWhat;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << pWhat;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << pWhat;
    }
};

} // namespace

TEST_F(GFXDeviceParticles, ExtentModesTable)
{
    const Vector3 P(1.0f, 2.0f, 3.0f);
    // With size 0.5 and aspect 2 the half width is 1.0 and the half height 0.5, so size acts as a
    // half extent, not as a full edge.
    const float s = 0.5f, a = 2.0f;
    const Vector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    Vector3 Xr = X, Yr = Y;
    // 16384 x 9.5875264e-05 is about 1.5708 radians, a quarter turn. The factor is the angle of
    // one step when a turn has 65536 steps.
    Xr.RotateAroundVector(Z, 16384.0f * 9.5875264e-05f);
    Yr.RotateAroundVector(Z, 16384.0f * 9.5875264e-05f);
    // The velocity has length 5, so its direction D is (0, 0.6, 0.8). Z x D has length 0.6 and is
    // expected as it is, not brought back to length 1: the half height becomes 0.3 instead of 0.5.
    const Vector3 vVelocity(0.0f, 3.0f, 4.0f), D = Vector3(0.0f, 0.6f, 0.8f);
    // R and U are the half extents to the right and upwards; the four corners are P - R - U, P + R
    // - U, P + R + U and P - R + U.
    struct Case { const char *pWhat; Options o; Vector3 R, U; };
    Options oPlain, oUp, oRot, oRotVel, oVel, oScaled;
    oUp.bFacingUp = true;
    oRot.bRotations = true;
    oRotVel.bRotations = true; oRotVel.bVelocity = true;
    oVel.bVelocity = true;
    oScaled.bVelocity = true; oScaled.bScaled = true;
    // The scaled row uses the full velocity for R, so the half width is 5 x 1.0, while U still
    // comes from the unit direction. The plain row takes X and Y as camera axes, which holds as
    // long as the view is not rotated.
    const Case aCases[] = {
        { "plain: camera axes", oPlain, X * (a * s), Y * s },
        { "facing up: width along Z, height along X", oUp, Z * (a * s), X * s },
        { "rotation about the view axis", oRot, Xr * (a * s), Yr * s },
        { "rotation wins over velocity", oRotVel, Xr * (a * s), Yr * s },
        { "velocity oriented", oVel, D * (a * s), Z.CrossProduct(D) * s },
        { "velocity scaled", oScaled, vVelocity * (a * s), Z.CrossProduct(D) * s },
    };
    ASSERT_TRUE(d.DrawParticlesBegin(nullptr, 0.1f, 100.0f, false));
    for (bool bQuads : { true, false })
        for (const Case &c : aCases)
        {
            SCOPED_TRACE(testing::Message() << c.pWhat << (bQuads ? " quads" : " triangles"));
            d.MutableCaps().bQuads = bQuads;
            const uint32_t iDraws = d.Draws();
            // Velocity and angle are given in each case, so rows without the matching flag also
            // prove that the draw ignores them.
            ASSERT_TRUE(Draw({ Particle(P, s, 0x11223344u, vVelocity, 16384) }, c.o));
            EXPECT_EQ(d.Draws(), iDraws + 1);
            EXPECT_EQ(d.Primitive(), bQuads ? GFXDevice::kPrimitiveQuadList : GFXDevice::kPrimitiveTriangleList);
            const std::vector<PV> v = Corners(Device::kDynamicBufferParticle, 0);
            ExpectNear(v[0].p, P - c.R - c.U, "c0");
            ExpectNear(v[1].p, P + c.R - c.U, "c1");
            ExpectNear(v[2].p, P + c.R + c.U, "c2");
            ExpectNear(v[3].p, P - c.R + c.U, "c3");
            // The triangle list runs c0, c1, c2, c3, c0, c2, that is the triangles 0-1-2 and
            // 3-0-2. Its first four vertices equal those of the quad, which lets both topologies
            // share the checks above.
            if (!bQuads) { ExpectNear(v[4].p, v[0].p, "c0 again"); ExpectNear(v[5].p, v[2].p, "c2 again"); }
            for (const PV &x : v) EXPECT_EQ(std::vector<uint8_t>(x.c, x.c + 4), (std::vector<uint8_t> { 0x11, 0x22, 0x33, 0x44 }));
        }
    // Zero velocity collapses a velocity-oriented quad
    ASSERT_TRUE(Draw({ Particle(P, s, 0xFFFFFFFFu) }, oVel));
    // Both extents derive from the direction, so they vanish together. The tolerance check would
    // also fail on the NaN that dividing by a zero length produces. The loop above left bQuads
    // false, so this looks at six vertices.
    for (const PV &x : Corners(Device::kDynamicBufferParticle, 0)) ExpectNear(x.p, P, "collapsed");
}

TEST_F(GFXDeviceParticles, ObjectSpaceOpacityAndColourPacking)
{
    ASSERT_TRUE(d.DrawParticlesBegin(nullptr, 0.1f, 100.0f, false));
    // Object space: the axes through the inverse model matrix, not normalised
    Matrix44 m;
    m.SetIdentity();
    // The halved diagonal turns the camera's X into (0.5, 0, 0). With size and aspect 1, corner 2
    // lands at (0.5, 0.5, 0); normalised axes would put it at (1, 1, 0).
    m.e[0] = 0.5f; m.e[5] = 0.5f; m.e[10] = 0.5f;
    d.oModelMatrixInv = m;
    Options o;
    o.bObjectSpace = true;
    o.fAspect = 1.0f;
    ASSERT_TRUE(Draw({ Particle(Vector3(0.0f), 1.0f, 0x102030FFu) }, o));
    ExpectNear(Corners(Device::kDynamicBufferParticle, 0)[2].p, Vector3(0.5f, 0.5f, 0.0f), "scaled axes");

    // Opacity scales alpha alone and truncates: 255 x 0.5 = 127.5 gives 127. At 0.9999995 plain
    // truncation would give 254, so the expected 0xFF shows that values this close to 1 count as
    // opaque. BGRA swaps red and blue and leaves alpha last.
    struct { float fOpacity; bool bBGRA; std::vector<uint8_t> aBytes; } const aCases[] = {
        { 1.0f, false, { 0x10, 0x20, 0x30, 0xFF } },
        { 0.9999995f, false, { 0x10, 0x20, 0x30, 0xFF } },
        { 0.5f, false, { 0x10, 0x20, 0x30, 127 } },
        { 0.5f, true, { 0x30, 0x20, 0x10, 127 } },
        { 0.0f, true, { 0x30, 0x20, 0x10, 0 } },
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fOpacity << (c.bBGRA ? " bgra" : ""));
        d.MutableCaps().bBGRAVertexColors = c.bBGRA;
        Options p;
        p.fOpacity = c.fOpacity;
        ASSERT_TRUE(Draw({ Particle(Vector3(0.0f), 1.0f, 0x102030FFu) }, p));
        for (const PV &x : Corners(Device::kDynamicBufferParticle, 0)) EXPECT_EQ(std::vector<uint8_t>(x.c, x.c + 4), c.aBytes);
    }
}

TEST_F(GFXDeviceParticles, SheetDetectionAndFrames)
{
    ASSERT_TRUE(d.DrawParticlesBegin(nullptr, 0.1f, 100.0f, false));
    // 1 x 1 is no sheet: the particle buffer with its full-texture coordinates
    ASSERT_TRUE(Draw({ Particle(Vector3(0.0f), 1.0f, 0xFFFFFFFFu) }));
    std::vector<PV> v = Corners(Device::kDynamicBufferParticle, 0);
    EXPECT_EQ(v[0].u, 0.0f); EXPECT_EQ(v[0].v, 0.0f); EXPECT_EQ(v[2].u, 1.0f); EXPECT_EQ(v[2].v, 1.0f);
    // This has to come before the first sheet draw, since the sheet buffer is expected not to
    // exist until one is needed.
    EXPECT_EQ(d.Buffer(Device::kDynamicBufferParticleSheet), nullptr);

    // Frame = trunc(F x frequency x age [/ life]) mod F, left to right from the top row
    struct Case { uint8_t iColumns, iRows; float fFrequency, fAge; uint8_t iLife; bool bLifeTime; float l, b, r, t; };
    // For frame k the column is k mod columns and the row k / columns, counted from the top, where
    // v is 1. In a 2 x 2 sheet k = 3 is column 1, row 1: u from 0.5 to 1, v from 0 to 0.5. In the
    // last row the product is 4e60, beyond the range of a float and of integer types, and
    // converting such a value to an integer is undefined in C++.
    const Case aCases[] = {
        { 2, 1, 1.0f, 0.0f, 100, false, 0.0f, 0.0f, 0.5f, 1.0f },       // 2 x 1 is a sheet: frame 0
        { 2, 1, 1.0f, 0.5f, 100, false, 0.5f, 0.0f, 1.0f, 1.0f },       // k = 1
        { 2, 2, 1.0f, 0.5f, 100, false, 0.0f, 0.0f, 0.5f, 0.5f },       // k = 2: second row, first column
        { 2, 2, 1.0f, 1.0f, 100, false, 0.0f, 0.5f, 0.5f, 1.0f },       // k = 4 wraps to 0
        { 2, 2, 1.0f, 75.0f, 100, true, 1.0f / 2, 0.0f, 1.0f, 0.5f },    // 4 x 75 / 100 = 3
        { 2, 2, 1.0f, 75.0f, 0, true, 0.0f, 0.5f, 0.5f, 1.0f },         // life 0: frame 0
        { 0, 3, 1.0f, 0.5f, 100, false, 0.0f, 0.0f, 1.0f, 1.0f },       // a zero dimension: no sheet
        { 2, 2, 1e30f, 1e30f, 100, false, 0.0f, 0.5f, 0.5f, 1.0f },     // huge: reduced before converting
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << int(c.iColumns) << "x" << int(c.iRows) << " age " << c.fAge);
        Options o;
        o.iColumns = c.iColumns; o.iRows = c.iRows; o.fFrequency = c.fFrequency; o.bLifeTime = c.bLifeTime;
        ASSERT_TRUE(Draw({ Particle(Vector3(0.0f), 1.0f, 0xFFFFFFFFu, Vector3(0.0f), 0, c.fAge, c.iLife) }, o));
        // The table has no 1 x 1 row, so a zero dimension is the one case here that falls back to
        // the plain particle buffer.
        const bool bSheet = c.iColumns != 0 && c.iRows != 0;
        v = Corners(bSheet ? Device::kDynamicBufferParticleSheet : Device::kDynamicBufferParticle, 0);
        EXPECT_FLOAT_EQ(v[0].u, c.l); EXPECT_FLOAT_EQ(v[0].v, c.b);
        EXPECT_FLOAT_EQ(v[1].u, c.r); EXPECT_FLOAT_EQ(v[1].v, c.b);
        EXPECT_FLOAT_EQ(v[2].u, c.r); EXPECT_FLOAT_EQ(v[2].v, c.t);
        EXPECT_FLOAT_EQ(v[3].u, c.l); EXPECT_FLOAT_EQ(v[3].v, c.t);
        for (const PV &x : v) EXPECT_TRUE(std::isfinite(x.u) && std::isfinite(x.v));
    }
}

TEST_F(GFXDeviceParticles, RingAcrossSystemsAndTheCap)
{
    ASSERT_TRUE(d.DrawParticlesBegin(nullptr, 0.1f, 100.0f, false));
    // Held by reference, so the checks below see the cursor and batch start as each draw moves
    // them.
    const auto &r = d.Dynamic(Device::kDynamicBufferParticle);
    std::vector<GFXParticle> a(10, Particle(Vector3(0.0f), 1.0f, 0xFFFFFFFFu));
    oBuffers.aUpdates.clear();
    ASSERT_TRUE(Draw(a));
    // Taken from the first draw instead of assumed to be 0, so the test depends on the distance
    // between batches and not on where the ring begins.
    const uint32_t iFirst = r.iBatchStart;
    ASSERT_TRUE(Draw(a));
    // Ten quads take 40 vertices: the second batch starts 40 after the first, and the cursor then
    // stands at 80.
    EXPECT_EQ(r.iBatchStart, iFirst + 40);
    EXPECT_EQ(r.iWriteCursor, iFirst + 80);
    ASSERT_GE(oBuffers.aUpdates.size(), 1u);
    // The second batch is appended behind the first, so the lock promises not to touch vertices an
    // earlier draw may still be reading.
    EXPECT_EQ(oBuffers.aUpdates.back().iOption, uint32_t(GFXVertexBuffer::kLockOptionNoOverwrite));

    // 20,000 particles: 16,384 quads, or 10,922 triangle pairs; a full buffer restarts with a discard
    for (bool bQuads : { true, false })
    {
        d.MutableCaps().bQuads = bQuads;
        std::vector<GFXParticle> b(20000, Particle(Vector3(0.0f), 1.0f, 0xFFFFFFFFu));
        const uint32_t iVertices = d.Vertices();
        ASSERT_TRUE(Draw(b));
        // The buffer holds 65536 vertices. Six per particle fit 10922 times, which is 65532, and
        // the last 4 stay unused because no whole pair fits. Particles beyond the cap are dropped,
        // yet the draw still reports success.
        EXPECT_EQ(d.Vertices() - iVertices, bQuads ? 65536u : 65532u);
        EXPECT_EQ(r.iBatchStart, 0u);
        EXPECT_EQ(oBuffers.aUpdates.back().iOption, uint32_t(GFXVertexBuffer::kLockOptionDiscard));
    }
    // Nothing for no particles
    const uint32_t iDraws = d.Draws();
    // A null array with a count and a valid array with count 0 are both a success without a draw,
    // so callers need not test for empty systems.
    EXPECT_TRUE(d.DrawParticles(nullptr, 5, nullptr, false, false, 1, false, false, false, false, 0, 1, 1, 1, false, 1));
    EXPECT_TRUE(d.DrawParticles(a.data(), 0, nullptr, false, false, 1, false, false, false, false, 0, 1, 1, 1, false, 1));
    EXPECT_EQ(d.Draws(), iDraws);
}

TEST_F(GFXDeviceParticles, BracketStatesProgramsAndOffscreenAlpha)
{
    ASSERT_TRUE(d.DrawParticlesBegin(nullptr, 0.1f, 100.0f, false));
    EXPECT_TRUE(d.bDrawingParticles);
    EXPECT_FALSE(d.bSoftParticles);
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSDepthTestEnable), 1u);
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSShadeModel), uint32_t(Ctx::kShadeFlat));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinearMipNearest));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSColorOp], uint32_t(Ctx::kOpModulate));
    EXPECT_TRUE(d.DrawParticlesEnd());
    EXPECT_FALSE(d.bDrawingParticles);

    // Offscreen: no depth test; non-additive systems get separate alpha during their draw only
    ASSERT_TRUE(d.DrawParticlesBegin(nullptr, 0.1f, 100.0f, true));
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSDepthTestEnable), 0u);
    EXPECT_TRUE(d.bOffscreenParticles);
    // Read before the loop, because the non-additive draw leaves kBlendZero in this state even
    // after separate alpha is switched off.
    const uint32_t iDefaultAlphaSource = ctx->GetRenderState(Ctx::kRSAlphaBlendSrc);
    for (bool bAdditive : { true, false })                          // additive first: it sets no alpha factors
    {
        Options o;
        o.bAdditive = bAdditive;
        oBuffers.aUpdates.clear();
        ASSERT_TRUE(Draw({ Particle(Vector3(0.0f), 1.0f, 0xFFFFFFFFu) }, o));
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), uint32_t(bAdditive ? Ctx::kBlendOne : Ctx::kBlendInvSrcAlpha));
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSSeparateAlphaBlend), 0u);                 // off again at the end
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSAlphaBlendSrc), bAdditive ? iDefaultAlphaSource : uint32_t(Ctx::kBlendZero));
    }
    d.DrawParticlesEnd();
    EXPECT_FALSE(d.bOffscreenParticles);

    // Without the fixed path: the pair 5 / 65
    UsePrograms(false);
    ASSERT_TRUE(d.DrawParticlesBegin(nullptr, 0.1f, 100.0f, false));
    EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(5));
    EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(65));
    d.DrawParticlesEnd();
}

TEST_F(GFXDeviceParticles, SoftParticlesBindTheDepthCopyAndSetTheConstants)
{
    UsePrograms(true);
    // Handle 91 and the unequal sides 256 and 128 are easy to recognise below in the texture unit
    // and in constant 1.
    GFXSpecialDraw::SizedTexture oDepth(91, 256, 128);
    ASSERT_TRUE(d.DrawParticlesBegin(&oDepth, 0.5f, 100.0f, false));
    EXPECT_TRUE(d.bSoftParticles);
    EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(6));
    EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(45));
    EXPECT_EQ(ctx->aTextureUnits[1].hTexture, 91u);
    // Depth is sampled without filtering: an average across an edge would be a depth that belongs
    // to neither surface.
    EXPECT_EQ(ctx->aTextureUnits[1].aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterNearest));
    const Ctx::Float4 *f = ctx->oFPConstants;
    // Near is 0.5 and far 100, so x + y x depth is the reciprocal of the distance: 2 = 1 / near at
    // depth 0, and 2 - 1.99 = 0.01 = 1 / far at depth 1. z is the reciprocal of the range, 1 /
    // 99.5.
    EXPECT_FLOAT_EQ(f[0].x, 2.0f);
    EXPECT_FLOAT_EQ(f[0].y, -(99.5f) / 50.0f);
    EXPECT_FLOAT_EQ(f[0].z, 1.0f / 99.5f);
    EXPECT_EQ(f[1].x, 256.0f);
    EXPECT_EQ(f[1].y, 128.0f);
    Options o;
    o.fSoftness = 0.0f;
    ASSERT_TRUE(Draw({ Particle(Vector3(0.0f), 1.0f, 0xFFFFFFFFu) }, o));
    // Softness 0 gives the finite scale 1000 instead of a division by zero. The constant belongs
    // to the draw, not to the bracket, as softness is passed with each system.
    EXPECT_FLOAT_EQ(f[4].x, 1000.0f);
    d.DrawParticlesEnd();
    EXPECT_FALSE(d.bSoftParticles);

    // A rectangle depth copy without non-power-of-two textures takes fragment program 0x1002D
    d.ReloadShaders();
    // 300 x 200 has no power-of-two side. 0x1002D is program 45 (0x2D) with 0x10000 added for the
    // rectangle variant.
    GFXSpecialDraw::SizedTexture oRect(92, 300, 200);
    d.MutableCaps().bNonPowerOfTwoTextures = false;
    ASSERT_TRUE(d.DrawParticlesBegin(&oRect, 0.5f, 100.0f, false));
    EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(0x1002D));
    d.DrawParticlesEnd();
    d.ReloadShaders();
    // Makes fragment program 45 fail, right after the reload so that a program made earlier does
    // not stand in for it. oDepth is 256 x 128, so it asks for plain 45 although non-power-of-two
    // support is still off. The failed begin must leave no bracket open.
    oPrograms.oFailFragment.insert(45);
    EXPECT_FALSE(d.DrawParticlesBegin(&oDepth, 0.5f, 100.0f, false));
    EXPECT_FALSE(d.bDrawingParticles);
}
