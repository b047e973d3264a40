// Trails and curves drawn into the device's trail and curve buffers: vertices read back from the
// buffers' system copies (positions, colours, texture rows), strips and draws counted, ring ranges,
// the guarded denominators, and the curve kinds against Curve3's own evaluation.

#include "EngineCore/LowLevel/Graphics/GFXCurve.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "support/GFXSpecialDrawFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;
using GFXSpecialDraw::Device;
using Ctx = GFXDeviceContext;

namespace {

// One vertex as read back from a buffer: position, the four colour bytes in memory order, and
// texture coordinates.
struct TV { Vector3 p; uint8_t c[4]; float u, v; };

// Trail builds an instance through the public calls, Segment and Ages then overwrite the ages and
// pause marks, and after a draw Vertex and Written read the result from the buffer's system copy.
// A test normally needs that order, because every frame run by Trail makes the segments older.
// There is one trail and one instance at a time.
class GFXDeviceTrailsCurves : public GFXSpecialDraw::Fixture
{
protected:
    void TearDown( ) override
    {
        // A failed ASSERT leaves a test early with its bracket open, so both are closed here,
        // while the buffers and the base fixture are still there.
        if (d.bDrawingTrails) d.DrawTrailEnd();
        if (d.bDrawingCurves) d.DrawCurveEnd();
        // The instance was given the trail, so it goes before the trail is released.
        pInstance.reset();
        if (pTrail) pTrail->Release();
        GFXSpecialDraw::Fixture::TearDown();
    }
    // A trail of `segments` live segments in a ring of `capacity`, anchors (k, 0, 0) and (k, 0, -2)
    // for the k-th made; ages set afterwards by the tests
    GFXPolygonTrailInstance &Trail( uint16_t iCapacity, uint32_t iMade )
    {
        // The trail is made once and reused: a second call replaces the instance, but colours,
        // wrapping and blending set earlier stay.
        if (pTrail == nullptr) GFXPolygonTrail::Create(&pTrail);
        pTrail->SetSegmentMaxCount(iCapacity);
        // The step is shorter than the 0.02 frames below, so each frame with new anchors yields
        // one segment.
        pTrail->SetSegmentGenerationStep(0.01f);
        // Long enough that nothing expires while the segments are made. 5000 frames of 0.02 add up
        // to 100, so a test that needs more segments than that needs a longer life time too.
        pTrail->SetSegmentLifeTime(100.0f);
        pTrail->SetUseAutoStart(true);
        pInstance = std::make_unique<GFXPolygonTrailInstance>();
        pInstance->SetPolygonTrail(pTrail);
        // This frame leaves no live segment, as ShortTrailsDrawNothing asserts for a trail of
        // none. The count starts with the loop.
        pInstance->RunOneFrame(0.02f);
        for (uint32_t k = 0; k < iMade; ++k)
        {
            // The x of both anchors is k, so a vertex read back later tells which segment it came
            // from.
            pInstance->SetAnchorPosition0(Vector3(float(k), 0.0f, 0.0f));
            pInstance->SetAnchorPosition1(Vector3(float(k), 0.0f, -2.0f));
            pInstance->RunOneFrame(0.02f);
        }
        return *pInstance;
    }
    // The k-th live segment, oldest first
    GFXPolygonTrailSegment &Segment( uint32_t k )
    {
        const GFXPolygonTrailInstance &o = *pInstance;
        // The list is only offered as const, and the tests have to write to it. The index wraps
        // round the ring: with the oldest at slot 2 of 4, k = 2 gives (2 + 2) % 4, slot 0.
        return const_cast<GFXPolygonTrailSegment *>(o.GetSegmentList())[(o.GetSegmentAliveFirst() + k) % o.GetSegmentCount()];
    }
    void Ages( float f ) { for (uint32_t k = 0; k < pInstance->GetSegmentAliveCount(); ++k) Segment(k).fAge = f; }
    TV Vertex( Device::DynamicBufferKind e, uint32_t i )
    {
        GFXVertexBuffer *b = d.Buffer(e);
        // Stride and offsets come from the buffer itself, so the same reader serves the trail and
        // the curve buffer. The fields are copied with memcpy, as a byte pointer into a packed
        // vertex promises no alignment.
        const uint8_t *p = b->GetSystemData() + size_t(i) * b->GetVertexSize();
        TV o { };
        std::memcpy(&o.p.x, p + b->GetPositionOffset(), 12);
        std::memcpy(o.c, p + b->GetColorOffset(), 4);
        // A negative offset means the format has no texture coordinates; u and v then keep the
        // zeros from the initialiser.
        if (b->GetTexCoordOffset(0) >= 0) { std::memcpy(&o.u, p + b->GetTexCoordOffset(0), 4); std::memcpy(&o.v, p + b->GetTexCoordOffset(0) + 4, 4); }
        return o;
    }
    // The vertices of the last trail draw: from the start of its first strip
    std::vector<TV> Written( uint32_t iFirst, uint32_t n )
    {
        // These are copies, so a later draw into the same buffer does not alter what a test is
        // comparing.
        std::vector<TV> a;
        for (uint32_t i = 0; i < n; ++i) a.push_back(Vertex(Device::kDynamicBufferTrail, iFirst + i));
        return a;
    }

    // A counted raw pointer, null until the first call of Trail and released in TearDown.
    GFXPolygonTrail *pTrail = nullptr;
    std::unique_ptr<GFXPolygonTrailInstance> pInstance;
};

} // namespace

TEST_F(GFXDeviceTrailsCurves, TrailBeginStatesAndEnd)
{
    ASSERT_TRUE(d.DrawTrailBegin());
    EXPECT_TRUE(d.bDrawingTrails);
    GFXVertexBuffer *b = d.Buffer(Device::kDynamicBufferTrail);
    ASSERT_NE(b, nullptr);
    // The starting size matters further on: the restart at 0 and the growth for a long trail are
    // both provoked by exceeding it.
    EXPECT_EQ(b->GetVertexCount(), 2048u);
    EXPECT_EQ(b->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPCT);
    EXPECT_EQ(d.GetVertexSource(), b);
    EXPECT_EQ(d.GetColorSource(), b);
    EXPECT_EQ(d.GetIndexSource(), nullptr);
    const std::pair<uint32_t, uint32_t> aStates[] = {
        { Ctx::kRSFillMode, Ctx::kFillSolid }, { Ctx::kRSDepthTestEnable, 1 }, { Ctx::kRSLightingEnable, 0 },
        { Ctx::kRSBlendEnable, 1 }, { Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha }, { Ctx::kRSAlphaTestEnable, 0 },
        { Ctx::kRSCullEnable, 0 }, { Ctx::kRSFogEnable, 0 }, { Ctx::kRSShadeModel, Ctx::kShadeSmooth },
    };
    for (const auto &s : aStates) EXPECT_EQ(ctx->GetRenderState(s.first), s.second) << "state " << s.first;
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSAddressU], uint32_t(Ctx::kAddressClamp));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSAddressV], uint32_t(Ctx::kAddressRepeat));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSColorOp], uint32_t(Ctx::kOpModulate));
    EXPECT_TRUE(d.DrawTrailEnd());
    EXPECT_FALSE(d.bDrawingTrails);
    // Ending a trail bracket clears the vertex source, whereas ending a curve bracket does not.
    EXPECT_EQ(d.GetVertexSource(), nullptr);

    // Without the fixed path the pair 5 / 65 is bound; one that cannot be had fails the bracket
    UsePrograms(false);
    ASSERT_TRUE(d.DrawTrailBegin());
    EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(5));
    EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(65));
    d.DrawTrailEnd();
    // Program 65 was bound a moment ago. The reload comes before the failure is arranged, so that
    // the next begin has to obtain it afresh.
    d.ReloadShaders();
    oPrograms.oFailFragment.insert(65);
    EXPECT_FALSE(d.DrawTrailBegin());
    // A failed begin leaves the flag clear, so there is no bracket to end.
    EXPECT_FALSE(d.bDrawingTrails);
}

TEST_F(GFXDeviceTrailsCurves, ShortTrailsDrawNothing)
{
    ASSERT_TRUE(d.DrawTrailBegin());
    // A strip needs two segments, that is four vertices, before it has a triangle. Fewer is a
    // success that draws nothing, and so is a null instance.
    for (uint32_t iMade : { 0u, 1u })
    {
        Trail(8, iMade);
        ASSERT_EQ(pInstance->GetSegmentAliveCount(), iMade);
        const uint32_t iDraws = d.Draws();
        EXPECT_TRUE(d.DrawTrail(pInstance.get(), 1.0f));
        EXPECT_EQ(d.Draws(), iDraws) << iMade;
    }
    EXPECT_TRUE(d.DrawTrail(nullptr, 1.0f));
}

TEST_F(GFXDeviceTrailsCurves, TrailVerticesRowsColoursAndWidths)
{
    ASSERT_TRUE(d.DrawTrailBegin());
    GFXPolygonTrailInstance &o = Trail(16, 4);
    pTrail->SetSegmentStartColor(Color(0xFF0000FFu));
    pTrail->SetSegmentMiddleColor(Color(0x00FF0080u));
    pTrail->SetSegmentEndColor(Color(0x0000FF00u));
    pTrail->SetSegmentMiddleTime(0.5f);
    pTrail->SetSegmentEndSpacing(0.25f);
    const float T = pTrail->GetSegmentLifeTime(), M = pTrail->GetSegmentMiddleTime();
    // Ages: birth, the middle time, the end of life, past it (clamped)
    const float aAges[4] = { 0.0f, M * T, T, 2.0f * T };
    // With a life of 100 and a middle time of 0.5 the ages are 0, 50, 100 and 200.
    for (uint32_t k = 0; k < 4; ++k) Segment(k).fAge = aAges[k];

    const uint32_t iDraws = d.Draws(), iVertices = d.Vertices();
    ASSERT_TRUE(d.DrawTrail(&o, 0.5f));
    EXPECT_EQ(d.Draws(), iDraws + 1);
    EXPECT_EQ(d.Vertices(), iVertices + 8);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveTriangleStrip);
    const auto &r = d.Dynamic(Device::kDynamicBufferTrail);
    ASSERT_EQ(r.iWriteCursor - r.iBatchStart, 8u);
    const std::vector<TV> a = Written(r.iBatchStart, 8);

    // Birth and middle exactly; the end through the scaled-and-divided byte arithmetic
    const GFXColor oEnd = Color(0x00FF0080u) * 0.0f + (Color(0x0000FF00u) * (1.0f - M)) / (1.0f - M);
    const GFXColor aExpected[4] = { Color(0xFF0000FFu), Color(0x00FF0080u), oEnd, oEnd };
    // The width falls in a straight line from 1 at birth to the end spacing of 0.25: at the middle
    // time 1 - 0.5 x 0.75 = 0.625. The anchors are 2 apart, so the pairs end up 2, 1.25, 0.5 and
    // 0.5 wide.
    const float aWidths[4] = { 1.0f, 1.0f - M * 0.75f, 0.25f, 0.25f };
    for (uint32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // Each segment gives two neighbouring vertices, first the one on the side of anchor 0 with
        // u = 0, then the one on the side of anchor 1 with u = 1.
        const TV &v0 = a[2 * k], &v1 = a[2 * k + 1];
        EXPECT_FLOAT_EQ(v0.v, float(k) / 4.0f);                     // stretched over the live segments
        EXPECT_EQ(v0.u, 0.0f);
        EXPECT_EQ(v1.u, 1.0f);
        // Centred on the anchors' midpoint, (1 - 2w) of their distance
        EXPECT_NEAR(v0.p.z - v1.p.z, 2.0f * aWidths[k], 1e-5f);
        EXPECT_NEAR(0.5f * (v0.p.z + v1.p.z), -1.0f, 1e-5f);
        EXPECT_EQ(v0.p.x, float(k));
        GFXColor c = aExpected[k];
        // The same 0.5 that was passed to DrawTrail as opacity.
        c.ScaleAF(0.5f);
        const uint32_t e = c.GetR8G8B8A8();
        // Taken apart by shifts, highest byte first, so the expected bytes do not depend on the
        // byte order of the machine.
        const uint8_t aBytes[4] = { uint8_t(e >> 24), uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e) };
        EXPECT_EQ(std::memcmp(v0.c, aBytes, 4), 0) << std::hex << e;
        EXPECT_EQ(std::memcmp(v1.c, aBytes, 4), 0);
    }
    // The texture and blending of the trail
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), uint32_t(Ctx::kBlendInvSrcAlpha));
    // Changed inside the open bracket: the destination blend is chosen by each DrawTrail, not by
    // DrawTrailBegin.
    pTrail->SetUseAdditiveBlending(true);
    ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), uint32_t(Ctx::kBlendOne));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinear));
}

TEST_F(GFXDeviceTrailsCurves, PauseMarksMakeStripsAndRangesAdvance)
{
    ASSERT_TRUE(d.DrawTrailBegin());
    GFXPolygonTrailInstance &o = Trail(16, 6);
    Ages(1.0f);
    // A mark closes the strip after its segment. Marks on 2 and 4 split the six segments into 0 to
    // 2, 3 to 4, and 5 alone.
    Segment(2).iEndMarker = 1;                                      // paused after the third
    Segment(4).iEndMarker = 1;                                      // a strip of one segment
    const auto &r = d.Dynamic(Device::kDynamicBufferTrail);
    const uint32_t iStart = r.iWriteCursor;
    const uint32_t iDraws = d.Draws(), iVertices = d.Vertices();
    ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
    EXPECT_EQ(d.Draws(), iDraws + 2);                               // 6 and 4 vertices; the last 2 are not drawn
    EXPECT_EQ(d.Vertices(), iVertices + 10);
    // The batch start is that of the last strip drawn, after the 6 vertices of the first. The
    // cursor stops at 10, so the undrawn pair takes no room in the ring.
    EXPECT_EQ(r.iBatchStart, iStart + 6);
    EXPECT_EQ(r.iWriteCursor, iStart + 10);

    // The next trail appends after, with no-overwrite; a trail that does not fit restarts at 0 with discard
    oBuffers.aUpdates.clear();
    // Without this mark the second strip is segments 3 to 5, so the trail now takes 6 + 6 = 12
    // vertices.
    Segment(4).iEndMarker = 0;
    ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
    ASSERT_FALSE(oBuffers.aUpdates.empty());
    EXPECT_EQ(oBuffers.aUpdates.back().iOption, uint32_t(GFXVertexBuffer::kLockOptionNoOverwrite));
    // Moves the cursor close to the end of the 2048 vertices: 2040 + 12 = 2052 does not fit.
    const_cast<Device::DynamicBuffer &>(r).iWriteCursor = 2040;
    ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
    EXPECT_EQ(oBuffers.aUpdates.back().iOption, uint32_t(GFXVertexBuffer::kLockOptionDiscard));
    // After the restart the first strip lies at 0 to 5 and the second begins at 6.
    EXPECT_EQ(r.iBatchStart, 6u);
}

TEST_F(GFXDeviceTrailsCurves, WrappingRingGetsTheClosingPair)
{
    ASSERT_TRUE(d.DrawTrailBegin());
    GFXPolygonTrailInstance &o = Trail(4, 6);                       // slots 2, 3, 0, 1 oldest first
    // Segments k = 4 and 5 went into slots 0 and 1 over the two oldest, which leaves k = 2 in slot
    // 2 as the oldest.
    ASSERT_EQ(o.GetSegmentAliveCount(), 4);
    ASSERT_EQ(o.GetSegmentAliveFirst(), 2);
    Ages(1.0f);
    pTrail->SetUseTextureWrapping(true);
    const uint32_t iVertices = d.Vertices();
    ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
    EXPECT_EQ(d.Vertices(), iVertices + 10);                        // 2 L + 2
    const auto &r = d.Dynamic(Device::kDynamicBufferTrail);
    const std::vector<TV> a = Written(r.iBatchStart, 10);
    // With wrapping, V is the slot divided by the capacity: 2/4, 3/4, then 0/4 and 1/4. The
    // closing pair puts 4/4 at the position of slot 0 before V starts again at 0. Without it the
    // piece from slot 3 to slot 0 would run from 0.75 back to 0 and show the texture reversed.
    const float aRows[10] = { 0.5f, 0.5f, 0.75f, 0.75f, 1.0f, 1.0f, 0.0f, 0.0f, 0.25f, 0.25f };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i].v, aRows[i]) << i;
    EXPECT_EQ(a[4].p.x, a[6].p.x);                                  // the closing pair is slot 0's
    // Without wrapping: V = k / L and no extra pair
    pTrail->SetUseTextureWrapping(false);
    ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
    // Counted from before the first draw: 10 vertices then and 8 now.
    EXPECT_EQ(d.Vertices(), iVertices + 18);
    // Vertex 7 belongs to the fourth segment, k = 3, so V is 3/4 whatever slot it occupies.
    EXPECT_EQ(Written(r.iBatchStart, 8)[7].v, 0.75f);
}

TEST_F(GFXDeviceTrailsCurves, GuardedDenominatorsGiveFiniteValues)
{
    ASSERT_TRUE(d.DrawTrailBegin());
    GFXPolygonTrailInstance &o = Trail(8, 5);
    // Besides ordinary ages there is a NaN and a huge value, neither of which may reach a vertex.
    const float aAges[5] = { 0.0f, 0.5f, 1.0f, std::nanf(""), 1e30f };
    for (uint32_t k = 0; k < 5; ++k) Segment(k).fAge = aAges[k];
    // A middle time of 1 leaves no span after the middle, and 0 leaves none before it. A life of 0
    // or below makes age over life meaningless, and the last case combines both.
    struct { float fMiddle, fLife; } const aCases[] = { { 1.0f, 1.0f }, { 0.0f, 1.0f }, { 0.5f, 0.0f }, { 0.5f, -2.0f }, { 1.0f, 0.0f } };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fMiddle << " " << c.fLife);
        pTrail->SetSegmentMiddleTime(c.fMiddle);
        pTrail->SetSegmentLifeTime(c.fLife);
        pTrail->SetSegmentEndSpacing(0.5f);
        ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
        const auto &r = d.Dynamic(Device::kDynamicBufferTrail);
        // Five segments with two vertices each, all in one strip.
        for (const TV &v : Written(r.iBatchStart, 10))
        {
            EXPECT_TRUE(std::isfinite(v.p.x) && std::isfinite(v.p.y) && std::isfinite(v.p.z));
            EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
        }
    }
    // A middle time of 1 gives the middle colour at the end of life
    pTrail->SetSegmentMiddleTime(1.0f);
    pTrail->SetSegmentLifeTime(1.0f);
    pTrail->SetSegmentMiddleColor(Color(0x11223344u));
    ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
    const auto &r = d.Dynamic(Device::kDynamicBufferTrail);
    // Offset 4 is the first vertex of segment 2, whose age of 1.0 is exactly the life time set
    // above. The opacity of 1 leaves the alpha byte at 0x44.
    const TV v = Vertex(Device::kDynamicBufferTrail, r.iBatchStart + 4);
    EXPECT_EQ(v.c[0], 0x11);
    EXPECT_EQ(v.c[3], 0x44);
}

TEST_F(GFXDeviceTrailsCurves, LongTrailIsDrawnWhole)
{
    ASSERT_TRUE(d.DrawTrailBegin());
    // 5000 segments need 10000 vertices, far more than the buffer starts with, and still have to
    // come out in full.
    GFXPolygonTrailInstance &o = Trail(5000, 5000);
    ASSERT_EQ(o.GetSegmentAliveCount(), 5000);
    const uint32_t iVertices = d.Vertices();
    ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
    EXPECT_EQ(d.Vertices(), iVertices + 10000);
    // Room is made for 2 x 5000 + 2, which includes a closing pair although this trail does not
    // wrap.
    EXPECT_GE(d.Buffer(Device::kDynamicBufferTrail)->GetVertexCount(), 10002u);
    // The source was set by DrawTrailBegin, before the buffer grew. It has to be the buffer in use
    // now, or the draw would read from the wrong one.
    EXPECT_EQ(d.GetVertexSource(), d.Buffer(Device::kDynamicBufferTrail));
}

TEST_F(GFXDeviceTrailsCurves, CurveBeginStates)
{
    // Values that differ from what the begin should leave behind, so the checks show that it
    // resets them. The texture put into unit 0 serves the same purpose.
    d.bInvertCulling = true;
    d.fLineWidth = 4.0f;
    ctx->SetTexture(0, 55, 0);
    ASSERT_TRUE(d.DrawCurveBegin());
    EXPECT_TRUE(d.bDrawingCurves);
    EXPECT_FALSE(d.bInvertCulling);
    EXPECT_EQ(d.fLineWidth, 1.0f);
    EXPECT_EQ(ctx->aTextureUnits[0].hTexture, 0u);
    EXPECT_EQ(d.GetVertexSource(), d.Buffer(Device::kDynamicBufferCurve));
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSDepthWriteEnable), 1u);
    EXPECT_TRUE(d.DrawCurveEnd());
    EXPECT_FALSE(d.bDrawingCurves);
    EXPECT_EQ(d.GetVertexSource(), d.Buffer(Device::kDynamicBufferCurve));   // left in place

    UsePrograms(false);
    ASSERT_TRUE(d.DrawCurveBegin());
    EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(52));
    EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(41));
}

TEST_F(GFXDeviceTrailsCurves, CurveKindsColoursAndGrowth)
{
    ASSERT_TRUE(d.DrawCurveBegin());
    GFXCurve oCurve;
    // The points are (0, 0), (1, 1), (2, 4) and (3, 9), unevenly spaced, so a wrong parameter
    // shows in the position.
    for (int i = 0; i < 4; ++i) oCurve.AddPoint(Vector3(float(i), float(i * i), 0.0f));
    // Red rises while alpha falls along the curve, so the two bytes check the blend in both
    // directions.
    oCurve.SetStartColor(Color(0x000000FFu));
    oCurve.SetEndColor(Color(0xFFFFFF00u));
    const auto &r = d.Dynamic(Device::kDynamicBufferCurve);

    // Poly-line: the points, t = i / P
    oCurve.SetType(Curve3::kTypePolyLine);
    uint32_t iDraws = d.Draws();
    // The segment count of 8 has no effect on a poly-line, which gives one vertex per point.
    ASSERT_TRUE(d.DrawCurve(oCurve, 8, false, 1.0f));
    EXPECT_EQ(d.Draws(), iDraws + 1);
    EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveLineStrip);
    ASSERT_EQ(r.iWriteCursor - r.iBatchStart, 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        const TV v = Vertex(Device::kDynamicBufferCurve, r.iBatchStart + i);
        EXPECT_EQ(v.p, oCurve.GetPointAt(i));
        // Divided by the number of points, not by the intervals, so the last vertex has t = 0.75
        // and stops short of the end colour.
        const float t = float(i) / 4.0f;
        EXPECT_EQ(v.c[0], GFXColor::FloatToByte(t)) << i;
        EXPECT_EQ(v.c[3], GFXColor::FloatToByte(1.0f - t)) << i;
    }

    // Bezier: (P - 1) x segments + 1 points along Curve3's evaluation; opacity scales the change of alpha only
    oCurve.SetType(Curve3::kTypeBezier);
    // The third argument selects additive blending and the last is the opacity.
    ASSERT_TRUE(d.DrawCurve(oCurve, 8, true, 0.0f));
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), uint32_t(Ctx::kBlendOne));
    // Four points and 8 segments: 3 x 8 + 1 = 25.
    ASSERT_EQ(r.iWriteCursor - r.iBatchStart, 25u);
    for (uint32_t i = 0; i < 25; ++i)
    {
        const TV v = Vertex(Device::kDynamicBufferCurve, r.iBatchStart + i);
        // Here the divisor is the number of intervals, so t runs from 0 to exactly 1, unlike the
        // poly-line.
        const Vector3 e = oCurve.Evaluate(float(i) / 24.0f);
        EXPECT_NEAR(v.p.x, e.x, 1e-5f);
        EXPECT_NEAR(v.p.y, e.y, 1e-5f);
        // With opacity 0 the change from 255 towards 0 is scaled away, so the start alpha holds
        // along the whole curve.
        EXPECT_EQ(v.c[3], 255);
    }

    // Segments 0: one vertex at t = 0, no division
    ASSERT_TRUE(d.DrawCurve(oCurve, 0, false, 1.0f));
    // By the same formula 3 x 0 + 1 = 1, and the lone vertex takes the start colour.
    EXPECT_EQ(r.iWriteCursor - r.iBatchStart, 1u);
    EXPECT_EQ(Vertex(Device::kDynamicBufferCurve, r.iBatchStart).c[3], 255);

    // Nothing for one point or two zero alphas
    iDraws = d.Draws();
    GFXCurve oOne;
    oOne.AddPoint(Vector3(0.0f));
    EXPECT_TRUE(d.DrawCurve(oOne, 8, false, 1.0f));
    // The end colour already has alpha 0, so now neither end is visible and the draw is skipped,
    // still with success.
    oCurve.SetStartColor(Color(0xFFFFFF00u));
    EXPECT_TRUE(d.DrawCurve(oCurve, 8, false, 1.0f));
    EXPECT_EQ(d.Draws(), iDraws);

    // A longer curve grows the buffer
    oCurve.SetStartColor(Color(0xFFFFFFFFu));
    // The start alpha had to be non-zero again for this to draw; one visible end is enough. 3 x
    // 600 + 1 gives the 1801 vertices.
    ASSERT_TRUE(d.DrawCurve(oCurve, 600, false, 1.0f));
    EXPECT_GE(d.Buffer(Device::kDynamicBufferCurve)->GetVertexCount(), 1801u);
    EXPECT_EQ(r.iWriteCursor - r.iBatchStart, 1801u);
    // As with the long trail, the source must follow the buffer when it grows inside an open
    // bracket.
    EXPECT_EQ(d.GetVertexSource(), d.Buffer(Device::kDynamicBufferCurve));
}
