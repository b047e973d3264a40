// The device draws that build their own geometry in its dynamic buffers: the authoring grid (every
// vertex against the lines and axes written out here, the curve range across calls, the count cap)
// and grass blades (batches and lock options, filters, processor sway against the formula, the
// wind constants of special vertex program 0, the programs of the bracket). Points through the
// immediate mode are checked against the recording OpenGL table.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXEntityAnchor.h"
#include "support/GFXRecordingDevice.h"
#include "support/GFXSpecialDrawFixture.h"
#include "support/GLRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using GFXSpecialDraw::Device;
using Ctx = GFXDeviceContext;

namespace {

// Draws grids, points and grass through a fixture device, then compares what the calls left behind
// with values worked out independently. Vertices are read back from the dynamic buffer between the
// batch start and the write cursor, render states come from the context, and the fixture's
// back-ends list buffer uploads and program requests. Grass has to be opened with DrawGrassBegin,
// which makes the buffer and sets the states, before DrawGrass adds blades. Tests that loop over
// device capabilities often rebuild the fixture by hand, since buffers, cursors and programs
// outlive a draw.
class GFXDeviceGridGrass : public GFXSpecialDraw::Fixture { };

// -------------------------------------------------------------------------------------------------
// Grid

struct GridVertex { float x, y, z; uint32_t iColor; };

// The grid as the lines and axes are described: eight half-line segments per line j, then five
// axis segments from the origin
std::vector<GridVertex> ExpectedGrid( float fSpacing, uint32_t n, uint32_t iLine, uint32_t iMajor, bool bAxes )
{
    std::vector<GridVertex> a;
    auto Seg = [&a]( float x0, float y0, float z0, float x1, float y1, float z1, uint32_t c )
    {
        a.push_back({ x0, y0, z0, c });
        a.push_back({ x1, y1, z1, c });
    };
    // Every line reaches as far as the outermost one: spacing 0.5 with 11 lines gives 5.5.
    const float E = fSpacing * float(n);
    for (uint32_t j = 1; j <= n; ++j)
    {
        const float s = fSpacing * float(j);
        // Each tenth line from the centre takes the major colour, so a count of 10 has its
        // outermost line major and a count of 11 has one ordinary line beyond it.
        const uint32_t c = j % 10 == 0 ? iMajor : iLine;
        // Each line is split where it meets an axis, and both halves run outwards from there. The
        // order of the eight segments matters, because the test compares vertices by index.
        Seg(0, 0, s, E, 0, s, c);
        Seg(s, 0, 0, s, 0, E, c);
        Seg(0, 0, -s, -E, 0, -s, c);
        Seg(-s, 0, 0, -s, 0, -E, c);
        Seg(0, 0, -s, E, 0, -s, c);
        Seg(s, 0, 0, s, 0, -E, c);
        Seg(0, 0, s, -E, 0, s, c);
        Seg(-s, 0, 0, -s, 0, E, c);
    }
    Seg(0, 0, 0, -E, 0, 0, iMajor);
    Seg(0, 0, 0, 0, 0, -E, iMajor);
    // Only the positive halves of the axes take their own colours, red for x and blue for z; the
    // negative halves stay in the major colour.
    Seg(0, 0, 0, E, 0, 0, bAxes ? 0xFF0000FFu : iMajor);
    Seg(0, 0, 0, 0, 0, E, bAxes ? 0x0000FFFFu : iMajor);
    // Without axes the upward segment shrinks to a point with colour 0 instead of being dropped,
    // so a grid has 16 * n + 10 vertices either way.
    if (bAxes) Seg(0, 0, 0, 0, E, 0, 0x00FF00FFu);
    else       Seg(0, 0, 0, 0, 0, 0, 0u);
    return a;
}

// The four bytes a colour takes in a vertex: R, G, B, A, or B, G, R, A
std::vector<uint8_t> Bytes( uint32_t v, bool bBGRA )
{
    // The packed colour has red in the top byte and alpha in the lowest. 0x40506070 gives 40 50 60
    // 70, or 60 50 40 70 with red and blue exchanged; green and alpha keep their places.
    const uint8_t r = uint8_t(v >> 24), g = uint8_t(v >> 16), b = uint8_t(v >> 8), a = uint8_t(v);
    return bBGRA ? std::vector<uint8_t> { b, g, r, a } : std::vector<uint8_t> { r, g, b, a };
}

// The counts cover the axes alone (0), a single line (1), the first major line (10) and one line
// past it (11, with 16 * 11 + 10 = 186 vertices).
TEST_F(GFXDeviceGridGrass, GridVerticesLinesAndAxes)
{
    const uint32_t iLine = 0x40506070u, iMajor = 0xA0B0C0D0u;
    for (bool bBGRA : { false, true })
        for (uint32_t n : { 0u, 1u, 10u, 11u })
            for (bool bAxes : { false, true })
            {
                SCOPED_TRACE(testing::Message() << "count " << n << (bAxes ? " axes" : "") << (bBGRA ? " bgra" : ""));
                d.MutableCaps().bBGRAVertexColors = bBGRA;
                // The device lives through all the combinations and its counters keep rising, so
                // only the differences say what one grid added.
                const uint32_t iDraws = d.Draws(), iVertices = d.Vertices();
                ASSERT_TRUE(d.DrawGrid(0.5f, n, Color(iLine), Color(iMajor), bAxes));
                EXPECT_EQ(d.Draws(), iDraws + 1);
                EXPECT_EQ(d.Vertices(), iVertices + 16 * n + 10);
                EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveLineList);
                EXPECT_FALSE(d.bDrawingCurves);
                const auto &o = d.Dynamic(Device::kDynamicBufferCurve);
                const std::vector<GridVertex> a = ExpectedGrid(0.5f, n, iLine, iMajor, bAxes);
                // The range from batch start to write cursor holds just the latest grid, wherever
                // in the shared curve buffer it landed.
                ASSERT_EQ(o.iWriteCursor - o.iBatchStart, a.size());
                for (uint32_t i = 0; i < a.size(); ++i)
                {
                    const Device::V v = d.Vertex(Device::kDynamicBufferCurve, o.iBatchStart + i);
                    // Exact comparison works here: multiples of 0.5 this small have no rounding
                    // error in a float.
                    EXPECT_EQ(v.x, a[i].x) << i;
                    EXPECT_EQ(v.y, a[i].y) << i;
                    EXPECT_EQ(v.z, a[i].z) << i;
                    EXPECT_EQ(std::vector<uint8_t>(v.c, v.c + 4), Bytes(a[i].iColor, bBGRA)) << i;
                }
            }
}

TEST_F(GFXDeviceGridGrass, GridStatesAndSources)
{
    // Inverted culling, a wide line and a texture on unit 1 are set up as leftovers of earlier
    // drawing. The grid must clear all three itself, or it would inherit them.
    d.bInvertCulling = true;
    d.fLineWidth = 3.0f;
    ctx->SetTexture(1, 77, 0);
    ASSERT_TRUE(d.DrawGrid(1.0f, 2, Color(0xFFFFFFFF), Color(0xFF0000FF), true));
    GFXVertexBuffer *b = d.Buffer(Device::kDynamicBufferCurve);
    EXPECT_EQ(b->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPC);
    EXPECT_EQ(d.GetVertexSource(), b);
    EXPECT_EQ(d.GetColorSource(), b);
    // The grid is a plain line list, so no index buffer may stay bound.
    EXPECT_EQ(d.GetIndexSource(), nullptr);
    EXPECT_FALSE(d.bInvertCulling);
    EXPECT_EQ(ctx->GetRenderStateF(Ctx::kRSLineWidth), 1.0f);
    EXPECT_EQ(ctx->aTextureUnits[1].hTexture, 0u);
    const std::pair<uint32_t, uint32_t> aStates[] = {
        { Ctx::kRSDepthTestEnable, 1 }, { Ctx::kRSDepthWriteEnable, 1 }, { Ctx::kRSLightingEnable, 0 },
        { Ctx::kRSBlendEnable, 1 }, { Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha }, { Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha },
        { Ctx::kRSCullEnable, 0 }, { Ctx::kRSFogEnable, 0 }, { Ctx::kRSColorMaterial, 1 },
    };
    for (const auto &s : aStates) EXPECT_EQ(ctx->GetRenderState(s.first), s.second) << "state " << s.first;
}

TEST_F(GFXDeviceGridGrass, GridRangeAppendsOrRestarts)
{
    // (count, first, end): the buffer is made for 10 vertices, then grows by 256 for 26
    const uint32_t aRows[][3] = { { 0, 0, 10 }, { 0, 0, 10 }, { 1, 10, 36 }, { 1, 36, 62 }, { 12, 62, 264 }, { 0, 0, 10 } };
    // A grid is appended if it fits behind the last one, otherwise it starts again at 0. The
    // second row would end at 20 in a buffer of 10, so it restarts. Count 1 needs 26 vertices,
    // which grows the buffer and continues at 10. Count 12 needs 202 and ends at 264; ten more
    // would pass 266, so the last row restarts.
    for (const auto &r : aRows)
    {
        ASSERT_TRUE(d.DrawGrid(1.0f, r[0], Color(0xFFFFFFFF), Color(0xFF0000FF), false));
        EXPECT_EQ(d.Dynamic(Device::kDynamicBufferCurve).iBatchStart, r[1]) << "count " << r[0];
        EXPECT_EQ(d.Dynamic(Device::kDynamicBufferCurve).iWriteCursor, r[2]) << "count " << r[0];
    }
    // 10 + 256 = 266: one growth step was enough for every row, since the largest grid needs 202
    // vertices.
    EXPECT_EQ(d.Buffer(Device::kDynamicBufferCurve)->GetVertexCount(), 266u);
    // Every grid is uploaded with lock option 0
    for (const auto &u : oBuffers.aUpdates) EXPECT_EQ(u.iOption, 0u);
}

TEST_F(GFXDeviceGridGrass, GridCountIsCapped)
{
    // The cap also guards the arithmetic. In 32 bits, 16 * 0x10000000 wraps to 0, so that count
    // would seem to need only 10 vertices while the line loop ran on far past them.
    for (uint32_t n : { GFXDevice::kMaxGridCount + 1, 0x10000000u, 0xFFFFFFFFu })
    {
        EXPECT_FALSE(d.DrawGrid(1.0f, n, Color(0xFFFFFFFF), Color(0xFF0000FF), true)) << n;
        // The count is refused before any buffer is made, so a rejected grid leaves no trace.
        EXPECT_EQ(d.Buffer(Device::kDynamicBufferCurve), nullptr);
    }
    EXPECT_EQ(d.Draws(), 0u);
}

TEST_F(GFXDeviceGridGrass, GridBufferTakesTheReversedLayout)
{
    d.MutableCaps().bReversedVertexLayouts = true;
    ASSERT_TRUE(d.DrawGrid(2.0f, 1, Color(0x11223344), Color(0x55667788), true));
    EXPECT_EQ(d.Buffer(Device::kDynamicBufferCurve)->GetVertexFormat(), GFXVertexBuffer::kVertexFormatCP);
    // Vertex 1 is the far end of the first segment, (E, 0, s) = (2, 0, 2) for spacing 2 and one
    // line.
    const Device::V v = d.Vertex(Device::kDynamicBufferCurve, 1);
    EXPECT_EQ(v.x, 2.0f);
    EXPECT_EQ(v.z, 2.0f);
    // The reversed layout moves the colour in front of the position but leaves the order of its
    // four bytes alone.
    EXPECT_EQ(std::vector<uint8_t>(v.c, v.c + 4), Bytes(0x11223344u, false));
}

// -------------------------------------------------------------------------------------------------
// Points

TEST_F(GFXDeviceGridGrass, PointsGoThroughTheImmediateMode)
{
    GLRecorder gl;
    gl.Install();
    // The fourth member is not part of the position. It makes the stride 16 bytes, so code that
    // ignored the stride would send a 9 as a coordinate.
    struct P { float x, y, z, w; } aPoints[2] = { { 1, 2, 3, 9 }, { -4, 5.5f, 6, 9 } };
    ASSERT_TRUE(d.DrawPoints(aPoints, 2, sizeof(P), Color(0x10203040), 7));
    // The point size applies to later drawing too, so it is put back to 1 after glEnd.
    EXPECT_EQ(gl.Texts(), (std::vector<std::string> {
        GLRecorder::Text("glPointSize", 7), GLRecorder::Text("glBegin", GL_POINTS), GLRecorder::Text("glVertex3f", 1, 2, 3),
        GLRecorder::Text("glVertex3f", -4, 5.5, 6), GLRecorder::Text("glEnd"), GLRecorder::Text("glPointSize", 1) }));
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSCurrentColor), 0x10203040u);
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendEnable), 0u);
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSDepthTestEnable), 1u);

    // Another back-end, or no immediate-mode entry: false, nothing touched
    gl.Clear();
    // A marker colour: a refused call that had set its states before checking the back-end would
    // overwrite it.
    ctx->SetRenderState(Ctx::kRSCurrentColor, 0x99u);
    d.SetDriver(GFXDevice::kDriverDirect3D9);
    EXPECT_FALSE(d.DrawPoints(aPoints, 2, sizeof(P), Color(0x10203040), 7));
    d.SetDriver(GFXDevice::kDriverOpenGL);
    // The driver is OpenGL again by now, so the missing entry point is the only reason left for
    // the refusal.
    GLEntryPoints::oTable.glVertex3f = nullptr;
    EXPECT_FALSE(d.DrawPoints(aPoints, 2, sizeof(P), Color(0x10203040), 7));
    EXPECT_TRUE(gl.aCalls.empty());
    EXPECT_EQ(ctx->GetRenderState(Ctx::kRSCurrentColor), 0x99u);
}

// -------------------------------------------------------------------------------------------------
// Grass

GFXEntityAnchor Anchor( float fScale, float x, float y, float z, uint32_t iColor )
{
    GFXEntityAnchor a;
    // Height is scaled twice as much as width, so mixing up the x and y rows of the matrix changes
    // the result. The translation is set last, which makes x, y, z the final position of the
    // blade's foot.
    a.oMatrix.CreateScale(fScale, fScale * 2.0f, fScale);
    Quaternion q;
    q.SetAngles(0.0f, 0.3f, 0.0f);
    a.oMatrix.Rotate(q);
    a.oMatrix.SetTranslation(x, y, z);
    a.oColor.SetR8G8B8A8(iColor);
    return a;
}

// Corner (cx, cy, 0) of a blade as the row vector times the anchor's matrix
void Corner( const Matrix44 &m, float cx, float cy, float o[3] )
{
    // Elements 0 to 2 are the x row, 4 to 6 the y row and 12 to 14 the translation. The z row is
    // left out because every corner has z = 0.
    for (int j = 0; j < 3; ++j) o[j] = cx * m.e[j] + cy * m.e[4 + j] + m.e[12 + j];
}

TEST_F(GFXDeviceGridGrass, GrassBeginStatesAndEnd)
{
    ASSERT_TRUE(d.DrawGrassBegin());
    GFXVertexBuffer *b = d.Buffer(Device::kDynamicBufferGrass);
    ASSERT_NE(b, nullptr);
    // The buffer is made at its full size at once; DrawGrass splits larger layers into batches
    // instead of growing it.
    EXPECT_EQ(b->GetVertexCount(), 65536u);
    EXPECT_EQ(b->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPCT);
    EXPECT_TRUE(d.bDrawingGrass);
    EXPECT_EQ(d.GetVertexSource(), b);
    EXPECT_EQ(d.GetColorSource(), b);
    const std::pair<uint32_t, uint32_t> aStates[] = {
        { Ctx::kRSFillMode, Ctx::kFillSolid }, { Ctx::kRSDepthTestEnable, 1 }, { Ctx::kRSDepthWriteEnable, 1 },
        { Ctx::kRSLightingEnable, 0 }, { Ctx::kRSAlphaTestEnable, 1 }, { Ctx::kRSBlendEnable, 1 },
        { Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha }, { Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha }, { Ctx::kRSCullEnable, 0 },
        { Ctx::kRSShadeModel, Ctx::kShadeFlat }, { Ctx::kRSNormalizeNormals, 0 }, { Ctx::kRSDepthBiasEnable, 0 },
    };
    for (const auto &s : aStates) EXPECT_EQ(ctx->GetRenderState(s.first), s.second) << "state " << s.first;
    const uint32_t *u = ctx->aTextureUnits[0].aStates;
    // Texture times vertex colour, for both colour and alpha, is what lets each anchor tint its
    // blade.
    EXPECT_EQ(u[Ctx::kTSColorOp], uint32_t(Ctx::kOpModulate));
    EXPECT_EQ(u[Ctx::kTSColorArg0], uint32_t(Ctx::kArgTexture));
    EXPECT_EQ(u[Ctx::kTSColorArg1], uint32_t(Ctx::kArgDiffuse));
    EXPECT_EQ(u[Ctx::kTSAlphaOp], uint32_t(Ctx::kOpModulate));
    EXPECT_EQ(u[Ctx::kTSAlphaArg0], uint32_t(Ctx::kArgTexture));
    EXPECT_EQ(u[Ctx::kTSAlphaArg1], uint32_t(Ctx::kArgDiffuse));
    EXPECT_EQ(u[Ctx::kTSAddressU], uint32_t(Ctx::kAddressClamp));
    EXPECT_EQ(u[Ctx::kTSAddressV], uint32_t(Ctx::kAddressClamp));
    // These are the settings of grass filter 1, in force until a draw selects another.
    EXPECT_EQ(u[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinearMipNearest));
    EXPECT_EQ(u[Ctx::kTSMagFilter], uint32_t(Ctx::kFilterMagLinear));
    EXPECT_EQ(u[Ctx::kTSTexGen], uint32_t(Ctx::kTexGenNone));
    EXPECT_EQ(oPrograms.aCalls.size(), 0u);                 // the fixed path asks for no program
    ASSERT_TRUE(d.DrawGrassEnd());
    EXPECT_FALSE(d.bDrawingGrass);
    // Ending the bracket releases the buffer as a source, so later draws do not read grass
    // vertices by accident.
    EXPECT_EQ(d.GetVertexSource(), nullptr);
    EXPECT_EQ(d.GetColorSource(), nullptr);
}

TEST_F(GFXDeviceGridGrass, GrassBeginBindsThePairWithoutTheFixedPath)
{
    UsePrograms(false);
    ASSERT_TRUE(d.DrawGrassBegin());
    // Without a fixed path something must be bound from the start, so the bracket itself sets up
    // vertex program 0 with fragment program 44.
    EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(0));
    EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(44));
    // Rules out that the comparison above passed because both sides were 0.
    EXPECT_NE(ctx->hFragmentProgram, 0u);
    d.DrawGrassEnd();

    // A pair that cannot be set up fails the bracket
    d.ReloadShaders();
    // The programs were just reloaded; otherwise the fragment program made for the first bracket
    // could be used again and the failure would never be met.
    oPrograms.oFailFragment.insert(44);
    EXPECT_FALSE(d.DrawGrassBegin());
    EXPECT_FALSE(d.bDrawingGrass);
}

TEST_F(GFXDeviceGridGrass, GrassBatchesAndLockOptions)
{
    // (quads, blade counts of consecutive layers) -> per upload: first vertex, vertex count, option
    struct Row { bool bQuads; std::vector<uint32_t> aLayers; std::vector<std::vector<uint32_t>> aUploads; };
    // A batch goes behind the previous one with option 2 while cursor + size stays below 65536.
    // Otherwise it starts at 0 with option 1. 16383 quads end at 65532 and are appended, but 16384
    // quads reach 65536 exactly and so count as a restart, even in an empty buffer.
    const Row aRows[] = {
        { true,  { 1, 1 },          { { 0, 4, 2 }, { 4, 4, 2 } } },
        { true,  { 16383, 1 },      { { 0, 65532, 2 }, { 0, 4, 1 } } },       // 65532 + 4 does not stay below 65536
        { true,  { 16384 },         { { 0, 65536, 1 } } },
        { true,  { 16385 },         { { 0, 65536, 1 }, { 0, 4, 1 } } },
        { true,  { 2, 32768 },      { { 0, 8, 2 }, { 0, 65536, 1 }, { 0, 65536, 1 } } },
        { false, { 10922 },         { { 0, 65532, 2 } } },
        { false, { 10923, 3 },      { { 0, 65532, 2 }, { 0, 6, 1 }, { 6, 18, 2 } } },
    };
    // One batch holds at most 65536 / 4 = 16384 quads, or 65536 / 6 = 10922 triangle pairs with 4
    // vertices unused. 10923 blades as triangles therefore split into 65532 and 6 vertices, and
    // the next layer of 3 continues at vertex 6 with 18 more.
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(testing::Message() << (r.bQuads ? "quads " : "triangles ") << r.aLayers[0]);
        // A fresh device for each row puts the write cursor back to 0, which the expected offsets
        // rely on.
        TearDown();
        SetUp();
        // Must be set before the bracket opens: the buffer made there gets its texture coordinates
        // in groups of 4 or 6 according to this capability.
        d.MutableCaps().bQuads = r.bQuads;
        ASSERT_TRUE(d.DrawGrassBegin());
        // Drops whatever was uploaded while the buffer was being made, leaving the uploads of the
        // layers alone.
        oBuffers.aUpdates.clear();
        const uint32_t iDraws = d.Draws(), iVertices0 = d.Vertices();
        uint32_t iVertices = 0;
        for (uint32_t n : r.aLayers)
        {
            std::vector<GFXEntityAnchor> a(n, Anchor(1.0f, 0, 0, 0, 0xFFFFFFFF));
            EXPECT_TRUE(d.DrawGrass(a.data(), n, nullptr, 0.5f, 0.0f, 1.0f, 1));
        }
        ASSERT_EQ(oBuffers.aUpdates.size(), r.aUploads.size());
        const uint32_t iSize = d.Buffer(Device::kDynamicBufferGrass)->GetVertexSize();
        for (size_t i = 0; i < r.aUploads.size(); ++i)
        {
            // Uploads are recorded in bytes while the table counts vertices, hence the factor of
            // the vertex size.
            EXPECT_EQ(oBuffers.aUpdates[i].iOffset, r.aUploads[i][0] * iSize) << "upload " << i;
            EXPECT_EQ(oBuffers.aUpdates[i].iSize, r.aUploads[i][1] * iSize) << "upload " << i;
            EXPECT_EQ(oBuffers.aUpdates[i].iOption, r.aUploads[i][2]) << "upload " << i;
            iVertices += r.aUploads[i][1];
        }
        EXPECT_EQ(d.Draws() - iDraws, r.aUploads.size());
        EXPECT_EQ(d.Vertices() - iVertices0, iVertices);
        EXPECT_EQ(d.Primitive(), r.bQuads ? GFXDevice::kPrimitiveQuadList : GFXDevice::kPrimitiveTriangleList);
        const auto &o = d.Dynamic(Device::kDynamicBufferGrass);
        // After a split the cursor and batch start describe the last upload only, which is where
        // the next layer continues.
        EXPECT_EQ(o.iWriteCursor, r.aUploads.back()[0] + r.aUploads.back()[1]);
        EXPECT_EQ(o.iBatchStart, r.aUploads.back()[0]);
    }
}

TEST_F(GFXDeviceGridGrass, GrassBladesAndProcessorSway)
{
    const GFXEntityAnchor a[2] = { Anchor(0.5f, 3.0f, 1.0f, -2.0f, 0x11223344), Anchor(2.0f, -7.5f, 0.25f, 4.0f, 0xAABBCCDD) };
    for (bool bQuads : { true, false })
        for (bool bBGRA : { false, true })
            for (float fAmp : { 0.0f, 0.3f })
            {
                SCOPED_TRACE(testing::Message() << (bQuads ? "quads" : "triangles") << (bBGRA ? " bgra" : "") << " amp " << fAmp);
                TearDown();
                SetUp();
                d.MutableCaps().bQuads = bQuads;
                d.MutableCaps().bBGRAVertexColors = bBGRA;
                ASSERT_TRUE(d.DrawGrassBegin());
                // Time and speed enter as one phase, 12.75 * 1.5 = 19.125, which is added to the
                // blade's x and z.
                const float fTime = 12.75f, fSpeed = 1.5f, W = fTime * fSpeed;
                d.FrameTimer().SetElapsed(fTime);
                ASSERT_TRUE(d.DrawGrass(a, 2, nullptr, 0.5f, fAmp, fSpeed, 9));
                const uint32_t k = bQuads ? 4 : 6;
                for (uint32_t i = 0; i < 2; ++i)
                {
                    float A[3], B[3], C[3], D[3];
                    Corner(a[i].oMatrix, -0.5f, 0.0f, A);
                    Corner(a[i].oMatrix, 0.5f, 0.0f, B);
                    Corner(a[i].oMatrix, 0.5f, 1.0f, C);
                    Corner(a[i].oMatrix, -0.5f, 1.0f, D);
                    if (fAmp > 0.0f)
                    {
                        // Only the two upper corners sway; the feet A and B stay planted. Each
                        // offset is computed from the unmoved position of its corner and then
                        // added to x, y and z alike. The two corners exchange sine and cosine, so
                        // a blade also twists as it moves.
                        const float fC = fAmp * cosf(C[0] + W) * sinf(C[2] + W);
                        const float fD = fAmp * sinf(D[0] + W) * cosf(D[2] + W);
                        for (int j = 0; j < 3; ++j) { C[j] += fC; D[j] += fD; }
                    }
                    // The first four entries serve as the quad. As triangles, all six make A B C
                    // and D A C, which share the diagonal from A to C.
                    const float *aCorners[6] = { A, B, C, D, A, C };
                    for (uint32_t v = 0; v < k; ++v)
                    {
                        const Device::V o = d.Vertex(Device::kDynamicBufferGrass, i * k + v);
                        // The tolerance allows for the device doing its float operations in
                        // another order than this test.
                        EXPECT_NEAR(o.x, aCorners[v][0], 1e-5f) << "blade " << i << " vertex " << v;
                        EXPECT_NEAR(o.y, aCorners[v][1], 1e-5f) << "blade " << i << " vertex " << v;
                        EXPECT_NEAR(o.z, aCorners[v][2], 1e-5f) << "blade " << i << " vertex " << v;
                        EXPECT_EQ(std::vector<uint8_t>(o.c, o.c + 4), Bytes(a[i].oColor.GetR8G8B8A8(), bBGRA));
                    }
                }
                // The texture coordinates stay as the buffer was made: A (0, 0), B (1, 0), C (1, 1), D (0, 1)
                GFXVertexBuffer *b = d.Buffer(Device::kDynamicBufferGrass);
                const float aUV[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 }, { 1, 1 } };
                // Two blades are checked, so that the second is seen to repeat the pattern from
                // its own first vertex.
                for (uint32_t v = 0; v < 2 * k; ++v)
                {
                    float uv[2];
                    std::memcpy(uv, b->GetSystemData() + size_t(v) * b->GetVertexSize() + b->GetTexCoordOffset(0), 8);
                    EXPECT_EQ(uv[0], aUV[v % k][0]) << v;
                    EXPECT_EQ(uv[1], aUV[v % k][1]) << v;
                }
                EXPECT_EQ(ctx->hVertexProgram, 0u);         // no program on the processor path
            }
}

TEST_F(GFXDeviceGridGrass, GrassFilterTable)
{
    ASSERT_TRUE(d.DrawGrassBegin());
    const GFXEntityAnchor a = Anchor(1.0f, 0, 0, 0, 0xFFFFFFFF);
    DrawFixtures::Texture t(42);
    const uint32_t aRows[][3] = {
        { 0, Ctx::kFilterNearestMipNearest, Ctx::kFilterMagNearest }, { 1, Ctx::kFilterLinearMipNearest, Ctx::kFilterMagLinear },
        { 2, Ctx::kFilterLinearMipLinear, Ctx::kFilterMagLinear },   { 3, Ctx::kFilterNearest, Ctx::kFilterMagNearest },
        { 4, Ctx::kFilterLinear, Ctx::kFilterMagLinear },
    };
    // The order of the rows matters: filter 4 comes last, and the loop after this one expects its
    // values to be still in place.
    for (const auto &r : aRows)
    {
        ASSERT_TRUE(d.DrawGrass(&a, 1, &t, 0.25f, 0.0f, 0.0f, uint8_t(r[0])));
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMinFilter], r[1]) << "filter " << r[0];
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMagFilter], r[2]) << "filter " << r[0];
    }
    EXPECT_EQ(ctx->aTextureUnits[0].hTexture, 42u);
    // The fourth argument of the draw ends up as the alpha test reference.
    EXPECT_EQ(ctx->GetRenderStateF(Ctx::kRSAlphaRef), 0.25f);
    // 5 and above leave unit 0 as the last filter set it
    for (uint32_t f : { 5u, 6u, 255u })
    {
        ASSERT_TRUE(d.DrawGrass(&a, 1, &t, 0.25f, 0.0f, 0.0f, uint8_t(f)));
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinear)) << f;
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMagFilter], uint32_t(Ctx::kFilterMagLinear)) << f;
    }
}

TEST_F(GFXDeviceGridGrass, GrassWithoutAnchorsTouchesNothing)
{
    ASSERT_TRUE(d.DrawGrassBegin());
    const GFXEntityAnchor a = Anchor(1.0f, 0, 0, 0, 0xFFFFFFFF);
    DrawFixtures::Texture t(42);
    GFXRecordingDevice rec;
    const uint32_t iDraws = d.Draws();
    // A missing array with a count, and then an array with a count of 0, both succeed as empty
    // layers.
    EXPECT_TRUE(d.DrawGrass(nullptr, 5, &t, 0.5f, 1.0f, 1.0f, 0));
    EXPECT_TRUE(d.DrawGrass(&a, 0, &t, 0.5f, 1.0f, 1.0f, 0));
    EXPECT_EQ(rec.Names(), (std::vector<std::string> { "DrawGrass", "DrawGrass" }));
    // A texture was passed in, yet unit 0 is still empty: the early return comes before any state
    // is set. The calls are still recorded by name.
    EXPECT_EQ(ctx->aTextureUnits[0].hTexture, 0u);
    EXPECT_EQ(d.Draws(), iDraws);
}

TEST_F(GFXDeviceGridGrass, GrassFixedPointBufferDrawsNothing)
{
    ASSERT_TRUE(d.DrawGrassBegin());
    // The flag is switched on after the bracket has opened, so it is DrawGrass that has to notice
    // it. It reports success but neither uploads nor draws.
    d.Buffer(Device::kDynamicBufferGrass)->SetUseFixedPointValues(true);
    oBuffers.aUpdates.clear();
    const GFXEntityAnchor a = Anchor(1.0f, 0, 0, 0, 0xFFFFFFFF);
    const uint32_t iDraws = d.Draws();
    EXPECT_TRUE(d.DrawGrass(&a, 1, nullptr, 0.5f, 0.0f, 1.0f, 0));
    EXPECT_EQ(d.Draws(), iDraws);
    EXPECT_TRUE(oBuffers.aUpdates.empty());
}

TEST_F(GFXDeviceGridGrass, GrassWindOnTheGraphicsProcessor)
{
    for (bool bFixedFunction : { true, false })
    {
        SCOPED_TRACE(bFixedFunction ? "fixed path" : "programs only");
        TearDown();
        SetUp();
        UsePrograms(bFixedFunction);
        // With programs only, the bracket already needs program 0. With a fixed path it leaves the
        // program unmade until a draw asks for wind.
        ASSERT_TRUE(d.DrawGrassBegin());
        // On a fixed-function device the program is made on demand
        EXPECT_EQ(d.GetSpecialVertexProgramDeviceID(0) != 0, !bFixedFunction);
        const GFXEntityAnchor a[2] = { Anchor(1.0f, 1, 0, 0, 0xFFFFFFFF), Anchor(1.0f, 2, 0, 0, 0xFFFFFFFF) };
        d.FrameTimer().SetElapsed(3.5f);
        ASSERT_TRUE(d.DrawGrass(a, 2, nullptr, 0.5f, 0.2f, 2.0f, 0));
        // Checked before the comparison below, which would also hold if no program existed and
        // none were bound.
        ASSERT_NE(d.GetSpecialVertexProgramDeviceID(0), 0u);
        EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(0));
        // The first row is the phase 3.5 * 2 = 7, then the amplitude. The second holds the sine
        // series factors 1, -1/3!, 1/5!, -1/7!; the third holds the cosine factors after the
        // leading 1: -1/2!, 1/4!, -1/6!, 1/8!.
        const float aExpected[3][4] = {
            { 7.0f, 0.2f, 0.0f, 1.0f },
            { 1.0f, float(-1.0 / 6.0), float(1.0 / 120.0), float(-1.0 / 5040.0) },
            { -0.5f, float(1.0 / 24.0), float(-1.0 / 720.0), float(1.0 / 40320.0) },
        };
        for (uint32_t i = 0; i < 3; ++i)
        {
            const Ctx::Float4 &v = ctx->oVPConstants[i];
            // The context's first three slots stand for program constants 64, 65 and 66.
            EXPECT_EQ(ctx->iVPConstantIds[i], 64 + i);
            EXPECT_EQ(v.x, aExpected[i][0]) << i;
            EXPECT_EQ(v.y, aExpected[i][1]) << i;
            EXPECT_EQ(v.z, aExpected[i][2]) << i;
            EXPECT_EQ(v.w, aExpected[i][3]) << i;
        }
        // The blades are written unmoved: the program sways them
        float C[3];
        Corner(a[0].oMatrix, 0.5f, 1.0f, C);
        // Vertex 2 is the upper right corner of the first blade. Swaying it here as well would
        // move it twice, once on each processor.
        EXPECT_EQ(d.Vertex(Device::kDynamicBufferGrass, 2).x, C[0]);

        // No amplitude: no program, unmoved blades
        ASSERT_TRUE(d.DrawGrass(a, 2, nullptr, 0.5f, 0.0f, 2.0f, 0));
        // The windy draw before left program 0 bound, so a calm draw has to unbind it rather than
        // merely not ask for it.
        EXPECT_EQ(ctx->hVertexProgram, 0u);
    }
}

TEST_F(GFXDeviceGridGrass, GrassWithoutProgramZeroDrawsUnswayed)
{
    UsePrograms(true);
    // The failure is arranged before the first draw because a device with a fixed path makes
    // program 0 only when wind is wanted. The bracket can therefore still open.
    oPrograms.oFailVertex.insert(0);
    oPrograms.eFailMode = CountingProgramBackEnd::kStoreNothing;
    ASSERT_TRUE(d.DrawGrassBegin());
    const GFXEntityAnchor a = Anchor(1.0f, 1, 0, 0, 0xFFFFFFFF);
    const uint32_t iDraws = d.Draws();
    ASSERT_TRUE(d.DrawGrass(&a, 1, nullptr, 0.5f, 0.2f, 2.0f, 0));
    // The layer is not lost when the program cannot be made. It is drawn once, with no program
    // bound, and the blades are not swayed on the processor instead.
    EXPECT_EQ(d.Draws(), iDraws + 1);
    EXPECT_EQ(ctx->hVertexProgram, 0u);
    float C[3];
    Corner(a.oMatrix, 0.5f, 1.0f, C);
    EXPECT_EQ(d.Vertex(Device::kDynamicBufferGrass, 2).x, C[0]);
}

} // namespace
