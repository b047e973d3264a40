// Vertex streams of a pass, the OpenGL binds and draws (recorded), the primitive draw of the
// device and the clean-up after it.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;
using R = GLRecorder;
using Texts = std::vector<std::string>;
using DrawFixtures::VertexBuffer;
using DrawFixtures::IndexBuffer;

namespace {

// Collects warnings through a plain function callback, so it has to be emptied before each test.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }
// Turns an address into the number form in which the expected call texts take it. A double holds
// whole numbers exactly up to 2 to the power of 53.
double Addr( const void *p ) { return double(reinterpret_cast<uintptr_t>(p)); }

// Owns one reference to a new material and gives it back at the end of the scope, also when a
// failed assertion leaves the test early.
struct MaterialRef
{
    MaterialRef( ) { GFXMaterial::Create(&p); }
    ~MaterialRef( ) { p->Release(); }
    GFXMaterial *p = nullptr;
};

// A device on OpenGL with a current context of its own, the GL calls recorded
class GFXDeviceDraw : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        // Driver and capabilities are set before the context is made current. Four units with
        // multitexturing let the coordinate walk go past unit 0.
        d.SetDriver(GFXDevice::kDriverOpenGL);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bMultitexture = true;
        c.iMaxTextureUnits = 4;
        ctx.pDevice = &d;
        Ctx::ResetCurrentForTests();
        // The context is made current while the null driver is active, and OpenGL becomes the
        // active driver only afterwards. Keep this order: ctx is a plain object of the fixture
        // with no window behind it.
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
        Ctx::ResetState(&ctx);
        // Installed last, so the record does not begin with calls from the set-up.
        rec.Install();
    }
    void TearDown( ) override
    {
        // The reverse of SetUp: the recorder was installed last and goes first, then the context,
        // which is a member of this fixture and must not stay current after it.
        rec.Uninstall();
        Ctx::ResetCurrentForTests();
        Log::SetWarningCallback(nullptr);
    }
    // The calls from the first one named pName on
    Texts From( const char *pName ) const
    {
        // Texts() and aCalls run in parallel, so index i means the same call in both. When no call
        // has the name the result is empty, and a test's .at(0) then throws instead of reading
        // past the end.
        Texts a = rec.Texts(), b;
        bool bOn = false;
        for (size_t i = 0; i < a.size(); ++i)
        {
            // Stays set once the name was seen, so all later calls are kept whatever they are
            // called.
            bOn = bOn || rec.aCalls[i].sName == pName;
            if (bOn) b.push_back(a[i]);
        }
        return b;
    }

    // Declared after a test's stack buffers: gives the device null before they go
    struct Sources
    {
        GFXDeviceTestAccess &d;
        // Locals are destroyed in reverse order, so this runs while the buffers still exist. The
        // device is a fixture member and lives on after the test body; without this it would hold
        // pointers to buffers that are gone.
        ~Sources( )
        {
            d.SetVertexSource(nullptr);
            d.SetColorSource(nullptr);
            d.SetTangentSource(nullptr);
            d.SetLightMapSource(nullptr);
            d.SetIndexSource(nullptr);
            d.SetLightMap(nullptr);
            d.SetMaterial(nullptr);
            for (int i = 0; i < GFXDeviceTestAccess::kDynamicBufferCount; ++i) d.Dynamic(GFXDeviceTestAccess::DynamicBufferKind(i)).pBuffer = nullptr;
        }
    };

    GFXDeviceTestAccess d;
    Ctx                 ctx;
    GLRecorder          rec;
};

} // namespace

// Needs no device or recorder, as these functions only read and write the fields of the context
// they are given.
TEST(GFXDeviceContextStreams, SettersMasksAndPrimitiveCounts)
{
    Ctx c;
    const uint8_t aBytes[4] = { };
    // Colour is slot 2, normal slot 1 and lightmap slot 5, which gives the bits in the masks
    // below.
    Ctx::SetStreamMemory(&c, Ctx::kStreamColor, aBytes, 4, 16, true);
    Ctx::SetStreamBuffer(&c, Ctx::kStreamLightmapTexCoord, 9, 8, 24);
    Ctx::SetStreamBuffer(&c, Ctx::kStreamNormal, 0, 12, 32);           // nothing stored: disabled
    EXPECT_EQ(c.iStreamEnabled, (1u << 2) | (1u << 5));
    // The two masks are kept apart. The normal slot has its main-buffer bit although it is
    // disabled, and the lightmap slot is enabled without one, so a reader has to combine them.
    EXPECT_EQ(c.iStreamInMainBuffer, (1u << 2) | (1u << 1));
    EXPECT_EQ(c.hStreamBuffer[5], 9u);
    EXPECT_EQ(c.pStreamMemory[5], nullptr);
    EXPECT_EQ(c.iStreamOffset[5], 8u);
    EXPECT_EQ(c.iStreamStride[5], 24u);
    // A slot has one source at a time: storing a buffer drops the memory pointer, or the bind
    // would not know which to use. The false at the end also takes the slot's main-buffer bit
    // away, leaving bit 1 alone.
    Ctx::SetStreamBuffer(&c, Ctx::kStreamColor, 3, 0, 16, false);     // the memory pointer goes
    EXPECT_EQ(c.pStreamMemory[2], nullptr);
    EXPECT_EQ(c.iStreamInMainBuffer, 1u << 1);
    c.iFVF = 5;
    Ctx::ClearStreams(&c);
    // The fields are joined by OR, so the result is zero only if each of them is.
    EXPECT_EQ(c.iStreamEnabled | c.iStreamInMainBuffer | c.iFVF | c.hStreamBuffer[2] | c.iStreamStride[5], 0u);

    Matrix44 m[2];
    // Needs a count above zero and the matrices, while the queries may be null. A refused call
    // leaves the count at 0, so drawing goes on without instances.
    EXPECT_FALSE(Ctx::SetInstancing(&c, 0, m, nullptr));
    EXPECT_FALSE(Ctx::SetInstancing(&c, 2, nullptr, nullptr));
    EXPECT_EQ(c.iInstanceCount, 0u);
    EXPECT_TRUE(Ctx::SetInstancing(&c, 2, m, nullptr));
    EXPECT_EQ(c.iInstanceCount, 2u);
    Ctx::ClearInstancing(&c);
    EXPECT_EQ(c.pInstanceMatrices, nullptr);

    struct Row { uint32_t e, n, iOut; };
    // With 7 vertices type 2 gives 7 / 2 = 3, type 3 gives 7 - 1 = 6, type 4 gives 7 / 3 = 2,
    // types 5 and 6 give 7 - 2 = 5, and type 1 gives 7. The last rows have too few vertices: type
    // 5 with 1 must give 0, where a plain unsigned 1 - 2 would wrap to a huge count.
    for (const Row &r : { Row{ 2, 7, 3 }, Row{ 3, 7, 6 }, Row{ 4, 7, 2 }, Row{ 5, 7, 5 }, Row{ 6, 7, 5 }, Row{ 1, 7, 7 },
                          Row{ 4, 2, 0 }, Row{ 5, 1, 0 }, Row{ 3, 0, 0 } })
        EXPECT_EQ(Ctx::ComputePrimitiveCount(r.e, r.n), r.iOut) << r.e << " " << r.n;
}

// Each row changes a few settings of the device or the material and checks which of the nine slots
// are on, where they read from and whether vertex colours are used.
TEST_F(GFXDeviceDraw, StreamSlotsBySourceConfiguration)
{
    // pos 0, normal 12, uv0 24, uv1 32, uv2 -, colour 40, weights 44, indices 48, tangent 52
    VertexBuffer vb(64, { 0, 12, 24, 32, -1, 40, 44, 48, 52 });
    // Has no colours, weights or tangents of its own, so with processor skinning the colour still
    // has to come from vb.
    VertexBuffer skin(40, { 0, 12, 24, 32, -1, -1, -1, -1, -1 }, 16);
    VertexBuffer tangents(16, { -1, -1, -1, -1, -1, -1, -1, -1, 4 });
    VertexBuffer light(8, { -1, -1, -1, 0, -1, -1, -1, -1, -1 });    // lightmap coordinates in set 1
    // Names the coordinate set that holds the lightmap coordinates, so slot 5 reads set 1 of this
    // buffer, at offset 0.
    light.iLightmapTexCoordIndex = 1;
    DrawFixtures::Texture lightmap(3);
    Sources oRelease { d };
    // The skinned vertices start at vertex 3. With a stride of 40 that is byte 120, so position
    // reads at 120, the normal at 120 + 12 = 132 and coordinates 0 at 120 + 24 = 144.
    d.Dynamic(GFXDeviceTestAccess::kDynamicBufferSkinning) = { &skin, 3, 9 };

    struct Case
    {
        const char *pName;
        void      (*pSetup)( GFXDeviceTestAccess &, GFXMaterial * );
        // One bit per slot: 0 position, 1 normal, 2 colour, 3 and 4 coordinates 0 and 1, 5
        // lightmap, 6 weights, 7 bone indices, 8 tangent. The order differs from that of the
        // offsets in a VertexBuffer.
        uint16_t    iEnabled, iMain;
        // By slot. Rows that give fewer than nine leave the rest at zero, which does no harm as
        // only enabled slots are compared.
        uint32_t    aOffsets[9];
        uint32_t    iColorMaterial;
    };
    constexpr uint16_t kPlain = 1 | 2 | 4 | 8 | 16;
    // Some rows come in pairs that differ in one condition. The lightmap stream goes away in the
    // additive pass, and so do the colours. Vertex alpha takes the colours away too, unless the
    // material is pre-lit or vertex programs are on. Tangents need bTangentSpace in addition to
    // fragment programs.
    const Case aCases[] = {
        { "plain", []( GFXDeviceTestAccess &, GFXMaterial * ) { }, kPlain, kPlain, { 0, 12, 40, 24, 32 }, 1 },
        { "processor skinning", []( GFXDeviceTestAccess &x, GFXMaterial * ) { x.bSkinning = true; },
          1 | 2 | 4 | 8, 1 | 2 | 4 | 8, { 120, 132, 40, 144 }, 1 },
        { "program skinning", []( GFXDeviceTestAccess &x, GFXMaterial * ) { x.bSkinning = x.bSkinningByVertexProgram = true; },
          kPlain | 64 | 128, kPlain | 64 | 128, { 0, 12, 40, 24, 32, 0, 44, 48 }, 1 },
        { "tangents", []( GFXDeviceTestAccess &x, GFXMaterial * ) { x.EnableFragmentPrograms(true); x.oVPUConfig.bTangentSpace = 1; },
          kPlain | 256, kPlain, { 0, 12, 40, 24, 32, 0, 0, 0, 4 }, 1 },
        { "tangents without the program flag", []( GFXDeviceTestAccess &x, GFXMaterial * ) { x.EnableFragmentPrograms(true); },
          kPlain, kPlain, { 0, 12, 40, 24, 32 }, 1 },
        { "lightmap", []( GFXDeviceTestAccess &, GFXMaterial *p ) { p->SetPreLightingReceiver(true); p->SetPreLightingType(2); },
          kPlain | 32, kPlain, { 0, 12, 40, 24, 32, 0 }, 1 },
        { "lightmap during the additive pass", []( GFXDeviceTestAccess &x, GFXMaterial *p )
          { x.bAdditivePass = true; p->SetPreLightingReceiver(true); p->SetPreLightingType(2); },
          1 | 2 | 8 | 16, 1 | 2 | 8 | 16, { 0, 12, 0, 24, 32 }, 0 },
        { "vertex alpha, not pre-lit", []( GFXDeviceTestAccess &, GFXMaterial *p ) { p->SetUseVertexAlphaOpacity(true); },
          1 | 2 | 8 | 16, 1 | 2 | 8 | 16, { 0, 12, 0, 24, 32 }, 0 },
        { "vertex alpha, pre-lit", []( GFXDeviceTestAccess &, GFXMaterial *p ) { p->SetUseVertexAlphaOpacity(true); p->SetPreLightingReceiver(true); },
          kPlain, kPlain, { 0, 12, 40, 24, 32 }, 1 },
        { "vertex alpha with vertex programs", []( GFXDeviceTestAccess &x, GFXMaterial *p ) { x.EnableVertexPrograms(true); p->SetUseVertexAlphaOpacity(true); },
          kPlain, kPlain, { 0, 12, 40, 24, 32 }, 1 },
        { "Direct3D 9 drops coordinates 1", []( GFXDeviceTestAccess &x, GFXMaterial * ) { x.SetDriver(GFXDevice::kDriverDirect3D9); },
          1 | 2 | 4 | 8, 1 | 2 | 4 | 8, { 0, 12, 40, 24 }, 1 },
    };
    for (const Case &k : aCases)
    {
        SCOPED_TRACE(k.pName);
        MaterialRef mat;
        // One device serves all rows, so everything a row may change is set back first, or the
        // Direct3D 9 driver or a skinning flag would leak into later rows.
        d.SetDriver(GFXDevice::kDriverOpenGL);
        d.MutableCaps().bVertexPrograms = d.MutableCaps().bFragmentPrograms = d.MutableCaps().bFixedFunction = true;
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        d.bSkinning = d.bSkinningByVertexProgram = d.bAdditivePass = false;
        d.oVPUConfig = GFXDevice::VPUConfig();
        // Only this row marks coordinates 1 of the vertex source as its lightmap set; together
        // with the Direct3D 9 driver that makes slot 4 drop out.
        vb.iLightmapTexCoordIndex = std::strcmp(k.pName, "Direct3D 9 drops coordinates 1") == 0 ? 1 : 0;
        d.SetVertexSource(&vb);
        d.SetColorSource(&vb);
        d.SetTangentSource(&tangents);
        d.SetLightMapSource(&light);
        d.SetLightMap(&lightmap);
        d.SetMaterial(mat.p);
        // Runs after the defaults and the sources are in place, so that what the row sets is what
        // the stream set-up sees.
        k.pSetup(d, mat.p);
        ASSERT_TRUE(d.SetupVPU_Streams());
        EXPECT_EQ(ctx.iStreamEnabled, k.iEnabled);
        // Masked with the expected slots, because a disabled slot can still have its main-buffer
        // bit set.
        EXPECT_EQ(ctx.iStreamInMainBuffer & k.iEnabled, k.iMain);
        for (uint32_t s = 0; s < 9; ++s)
        {
            if (ctx.IsStreamEnabled(s)) { EXPECT_EQ(ctx.iStreamOffset[s], k.aOffsets[s]) << "slot " << s; }
        }
        EXPECT_EQ(ctx.GetRenderState(Ctx::kRSColorMaterial), k.iColorMaterial);
        EXPECT_EQ(d.bUseVertexColors, k.iColorMaterial == 1);
        // The material is released at the end of this pass, so the device has to let go of it
        // first.
        d.SetMaterial(nullptr);
    }
    // Strides and memory: the skinned copy's own stride, the colour from the vertex source
    d.bSkinning = true;
    d.bSkinningByVertexProgram = false;
    // The last row left the driver at Direct3D 9.
    d.SetDriver(GFXDevice::kDriverOpenGL);
    d.SetupVPU_Streams();
    // Two strides in one set-up: 40 from the skinned copy and 64 from the vertex source, which
    // still gives the colour. Using one stride for all slots would read wrong colours.
    EXPECT_EQ(ctx.iStreamStride[0], 40u);
    EXPECT_EQ(ctx.pStreamMemory[0], skin.Bytes());
    EXPECT_EQ(ctx.iStreamStride[2], 64u);
    EXPECT_EQ(ctx.pStreamMemory[2], vb.Bytes());
    // A device copy goes in as a buffer
    d.bSkinning = false;
    // A handle other than zero takes the place of the memory: the slot then holds the handle and a
    // null pointer.
    vb.hDevice = 77;
    d.SetupVPU_Streams();
    EXPECT_EQ(ctx.hStreamBuffer[0], 77u);
    EXPECT_EQ(ctx.pStreamMemory[0], nullptr);
    // Without a vertex source: no stream, no colour material
    d.SetVertexSource(nullptr);
    d.SetupVPU_Streams();
    EXPECT_EQ(ctx.iStreamEnabled, 0u);
    EXPECT_EQ(ctx.GetRenderState(Ctx::kRSColorMaterial), 0u);
    d.Dynamic(GFXDeviceTestAccess::kDynamicBufferSkinning) = { };
}

// Checks the complete call list, since OpenGL keeps arrays and bindings until they are changed: an
// array left enabled would be read by the next draw with a stale pointer.
TEST_F(GFXDeviceDraw, HardwareIndexedDrawBindsInOrderAndUnbinds)
{
    VertexBuffer colours(4, { -1, -1, -1, -1, -1, 0 });
    Ctx::SetStreamBuffer(&ctx, Ctx::kStreamPosition, 7, 0, 32, true);
    Ctx::SetStreamBuffer(&ctx, Ctx::kStreamNormal, 7, 12, 32, true);
    Ctx::SetStreamBuffer(&ctx, Ctx::kStreamTexCoord0, 7, 24, 32, true);
    // The one slot that reads from memory. It needs buffer 0 bound before its pointer call, or
    // OpenGL would take the address as an offset into buffer 7.
    Ctx::SetStreamMemory(&ctx, Ctx::kStreamColor, colours.Bytes(), 0, 4, false);
    Ctx::SetStreamBuffer(&ctx, Ctx::kStreamWeights, 7, 28, 32, true);
    ctx.aTextureUnits[0].hTexture = 3;                                  // unit 1 has none: the walk stops
    ctx.aTextureUnits[2].hTexture = 4;
    d.MutableCaps().bDrawRangeElements = true;
    // Both limits lie far above the 6 indices and the vertex range 0 to 3, so the range draw is
    // the one expected.
    d.MutableCaps().iMaxElementsIndices = d.MutableCaps().iMaxElementsVertices = 1000;
    rec.Clear();
    Ctx::DrawIndexed(&ctx, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0, 9, 0, 3);
    const double pColours = Addr(colours.Bytes());
    // Weights go first, as vertex attribute 1, then normal, coordinates, colour and position. With
    // index buffer 9 bound the last argument of the draw is an offset, here 0, not an address.
    // Afterwards the arrays are disabled in the same order, and buffer 0 is bound just before the
    // position array goes.
    EXPECT_EQ(rec.Texts(), (Texts{
        R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 7), R::Text("glVertexAttribPointerARB", 1, 4, GL_UNSIGNED_BYTE, 1, 32, 28),
        R::Text("glEnableVertexAttribArrayARB", 1),
        R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 7), R::Text("glNormalPointer", GL_FLOAT, 32, 12), R::Text("glEnableClientState", GL_NORMAL_ARRAY),
        R::Text("glClientActiveTextureARB", GL_TEXTURE0_ARB), R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 7),
        R::Text("glTexCoordPointer", 2, GL_FLOAT, 32, 24), R::Text("glEnableClientState", GL_TEXTURE_COORD_ARRAY),
        R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 0), R::Text("glColorPointer", 4, GL_UNSIGNED_BYTE, 4, pColours),
        R::Text("glEnableClientState", GL_COLOR_ARRAY),
        R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 7), R::Text("glVertexPointer", 3, GL_FLOAT, 32, 0), R::Text("glEnableClientState", GL_VERTEX_ARRAY),
        R::Text("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 9), R::Text("glDrawRangeElementsEXT", GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_SHORT, 0),
        R::Text("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 0),
        R::Text("glDisableVertexAttribArrayARB", 1), R::Text("glDisableClientState", GL_NORMAL_ARRAY),
        R::Text("glClientActiveTextureARB", GL_TEXTURE0_ARB), R::Text("glDisableClientState", GL_TEXTURE_COORD_ARRAY),
        R::Text("glDisableClientState", GL_COLOR_ARRAY), R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 0),
        R::Text("glDisableClientState", GL_VERTEX_ARRAY) }));
}

TEST_F(GFXDeviceDraw, RangeDrawOnlyUnderAllConditions)
{
    const uint16_t aIndices[3] = { 0, 1, 2 };
    // The indices double as position memory. That is enough here because the draws are recorded
    // and no vertex is read.
    Ctx::SetStreamMemory(&ctx, Ctx::kStreamPosition, aIndices, 0, 12, true);
    struct Row { const char *pName; GLenum eType; uint32_t n, lo, hi; bool bCaps; bool bRange; };
    // The limits are 100 indices and 50 for the range, taken as highest minus lowest: 60 - 10 = 50
    // still passes and 61 - 10 = 51 does not. A maximum of 0xFFFFFFFF means it is not known, so no
    // range can be promised to OpenGL.
    for (const Row &r : { Row{ "16-bit", GL_UNSIGNED_SHORT, 3, 0, 2, true, true },
                          Row{ "32-bit", GL_UNSIGNED_INT, 3, 0, 2, true, false },
                          Row{ "unknown maximum", GL_UNSIGNED_SHORT, 3, 0, 0xFFFFFFFFu, true, false },
                          Row{ "too many indices", GL_UNSIGNED_SHORT, 101, 0, 2, true, false },
                          Row{ "too wide a range", GL_UNSIGNED_SHORT, 3, 10, 61, true, false },
                          Row{ "widest range", GL_UNSIGNED_SHORT, 3, 10, 60, true, true },
                          Row{ "no capability", GL_UNSIGNED_SHORT, 3, 0, 2, false, false } })
    {
        d.MutableCaps().bDrawRangeElements = r.bCaps;
        d.MutableCaps().iMaxElementsIndices = 100;
        d.MutableCaps().iMaxElementsVertices = 50;
        rec.Clear();
        Ctx::DrawIndexedFromMemory(&ctx, GL_TRIANGLES, r.n, r.eType, aIndices, r.lo, r.hi);
        const Texts a = rec.Texts();
        const std::string sRange = R::Text("glDrawRangeElementsEXT", GL_TRIANGLES, r.lo, r.hi, r.n, r.eType, Addr(aIndices));
        const std::string sPlain = R::Text("glDrawElements", GL_TRIANGLES, r.n, r.eType, Addr(aIndices));
        // The text holds all arguments, so this also checks that lowest and highest come before
        // the count in the range draw.
        EXPECT_EQ(std::count(a.begin(), a.end(), r.bRange ? sRange : sPlain), 1) << r.pName;
        // The two counts together must be one, so a draw that went out through both entry points
        // would fail here.
        EXPECT_EQ(rec.Count("glDrawRangeElementsEXT") + rec.Count("glDrawElements"), 1u) << r.pName;
        EXPECT_EQ(rec.Count("glBindBufferARB") , 2u) << r.pName;    // memory slot, then the unbind
    }
}

TEST_F(GFXDeviceDraw, InstancesWithQueriesAndTheTextureCoordinateWalk)
{
    Matrix44 aInstances[2];
    aInstances[0].CreateTranslation(1, 2, 3);
    aInstances[1].CreateTranslation(4, 5, 6);
    const GFXHandle aQueries[2] = { 11, 12 };
    // A view other than the identity, so its values can be told from an instance's in the recorded
    // matrix calls.
    ctx.oViewMatrix.CreateScale(2, 2, 2);
    ASSERT_TRUE(Ctx::SetInstancing(&ctx, 2, aInstances, aQueries));
    rec.Clear();
    // Each instance loads the view afresh and multiplies its own matrix onto it; without the load
    // the second instance would be moved by the first one's matrix as well. Each draw is enclosed
    // in its own query, so the samples are counted per instance.
    Ctx::Draw(&ctx, GL_QUADS, 4, 8);
    std::vector<float> v(static_cast<const float *>(ctx.oViewMatrix), static_cast<const float *>(ctx.oViewMatrix) + 16);
    Texts aExpected;
    for (int i = 0; i < 2; ++i)
    {
        std::vector<float> m(static_cast<const float *>(aInstances[i]), static_cast<const float *>(aInstances[i]) + 16);
        aExpected.insert(aExpected.end(), { R::Text("glMatrixMode", GL_MODELVIEW), R::TextData("glLoadMatrixf", v), R::TextData("glMultMatrixf", m),
                                            R::Text("glBeginQueryARB", GL_SAMPLES_PASSED_ARB, aQueries[i]), R::Text("glDrawArrays", GL_QUADS, 4, 8),
                                            R::Text("glEndQueryARB", GL_SAMPLES_PASSED_ARB) });
    }
    // Comes once after the last instance, not once for each.
    aExpected.push_back(R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 0));
    EXPECT_EQ(rec.Texts(), aExpected);
    Ctx::ClearInstancing(&ctx);

    // Units 0 to 2 textured. With a lightmap stream: unit 0 lightmap, 1 coordinates 0, 2 coordinates 1
    const uint8_t aData[64] = { };
    for (uint32_t u = 0; u < 3; ++u) ctx.aTextureUnits[u].hTexture = 5 + u;
    // Offsets 0, 8 and 4 differ, so the recorded address alone tells which stream a unit got.
    Ctx::SetStreamMemory(&ctx, Ctx::kStreamTexCoord0, aData, 0, 16, true);
    Ctx::SetStreamMemory(&ctx, Ctx::kStreamTexCoord1, aData, 8, 16, true);
    Ctx::SetStreamMemory(&ctx, Ctx::kStreamLightmapTexCoord, aData, 4, 16, false);
    // Binds the streams again and keeps only the unit selections and coordinate pointers, so
    // buffer binds and enables do not clutter the comparison.
    auto Pointers = [&]( )
    {
        rec.Clear();
        Ctx::BindStreams(&ctx);
        Texts a;
        for (const GLRecorder::Call &c : rec.aCalls)
            if (c.sName == "glClientActiveTextureARB" || c.sName == "glTexCoordPointer") a.push_back(c.ToString());
        return a;
    };
    EXPECT_EQ(Pointers(), (Texts{ R::Text("glClientActiveTextureARB", GL_TEXTURE0_ARB), R::Text("glTexCoordPointer", 2, GL_FLOAT, 16, Addr(aData + 4)),
                                  R::Text("glClientActiveTextureARB", GL_TEXTURE0_ARB + 1), R::Text("glTexCoordPointer", 2, GL_FLOAT, 16, Addr(aData)),
                                  R::Text("glClientActiveTextureARB", GL_TEXTURE0_ARB + 2), R::Text("glTexCoordPointer", 2, GL_FLOAT, 16, Addr(aData + 8)) }));
    // A null pointer turns the lightmap stream off. The other streams move down by one unit: unit
    // 0 gets coordinates 0, unit 1 gets coordinates 1, and unit 2, which has no set left, gets
    // coordinates 0 again.
    Ctx::SetStreamMemory(&ctx, Ctx::kStreamLightmapTexCoord, nullptr, 0, 0);
    EXPECT_EQ(Pointers(), (Texts{ R::Text("glClientActiveTextureARB", GL_TEXTURE0_ARB), R::Text("glTexCoordPointer", 2, GL_FLOAT, 16, Addr(aData)),
                                  R::Text("glClientActiveTextureARB", GL_TEXTURE0_ARB + 1), R::Text("glTexCoordPointer", 2, GL_FLOAT, 16, Addr(aData + 8)),
                                  R::Text("glClientActiveTextureARB", GL_TEXTURE0_ARB + 2), R::Text("glTexCoordPointer", 2, GL_FLOAT, 16, Addr(aData)) }));
    // Only one pointer is set and no unit is selected, although three units have textures: the
    // entry that selects a unit belongs to multitexturing.
    d.MutableCaps().bMultitexture = false;
    EXPECT_EQ(Pointers(), (Texts{ R::Text("glTexCoordPointer", 2, GL_FLOAT, 16, Addr(aData)) }));
}

TEST_F(GFXDeviceDraw, ProgramConstantsAsOneRangeOrSlotBySlot)
{
    // The pass with the range entry has to come first, because nothing in the loop puts the entry
    // back once it is null.
    for (bool bRangeEntry : { true, false })
    {
        SCOPED_TRACE(bRangeEntry);
        if (!bRangeEntry) GLEntryPoints::oTable.glProgramLocalParameters4fvEXT = nullptr;
        ctx.hVertexProgram = 21;
        ctx.SetVertexProgramConstant(2, 2, 1, 2, 3, 4);
        ctx.SetVertexProgramConstant(4, 4, 5, 6, 7, 8);
        // Slot 3 lies between the two dirty ones. One range from 2 to 4 has to carry it along, so
        // its stored value is sent as it is: three slots, 12 numbers. Slot by slot it is left out.
        ctx.oVPConstants[3] = { 9, 9, 9, 9 };                          // in the range, not dirty
        rec.Clear();
        Ctx::BindPrograms(&ctx);
        Ctx::UnbindPrograms(&ctx);
        const Texts aHead = { R::Text("glEnable", GL_VERTEX_PROGRAM_ARB), R::Text("glBindProgramARB", GL_VERTEX_PROGRAM_ARB, 21) };
        const Texts aTail = { R::Text("glBindProgramARB", GL_VERTEX_PROGRAM_ARB, 0), R::Text("glDisable", GL_VERTEX_PROGRAM_ARB) };
        Texts aBody = bRangeEntry
            ? Texts{ R::TextData("glProgramLocalParameters4fvEXT", { 1, 2, 3, 4, 9, 9, 9, 9, 5, 6, 7, 8 }, GL_VERTEX_PROGRAM_ARB, 2, 3) }
            : Texts{ R::TextData("glProgramLocalParameter4fvARB", { 1, 2, 3, 4 }, GL_VERTEX_PROGRAM_ARB, 2),
                     R::TextData("glProgramLocalParameter4fvARB", { 5, 6, 7, 8 }, GL_VERTEX_PROGRAM_ARB, 4) };
        Texts a = aHead;
        a.insert(a.end(), aBody.begin(), aBody.end());
        a.insert(a.end(), aTail.begin(), aTail.end());
        EXPECT_EQ(rec.Texts(), a);
        // The bind uses up the dirty state: the lowest slot goes back to its marker for none, the
        // highest to 0 and the bits are cleared. If they stayed, each later bind would send the
        // same constants again.
        EXPECT_EQ(ctx.iVPDirtySlotMin, Ctx::kNoDirtyMin);
        EXPECT_EQ(ctx.iVPDirtySlotMax, 0u);
        EXPECT_FALSE(ctx.oVPDirtySlots.Get(2));
        // A second bind has nothing pending
        rec.Clear();
        Ctx::BindPrograms(&ctx);
        // The program itself is enabled and bound again, since the unbind took it away; only the
        // constants are left out.
        EXPECT_EQ(rec.Texts(), aHead);
    }
    // Taking away the bind entry alone stops both functions, so not even the enable or disable is
    // issued.
    GLEntryPoints::oTable.glBindProgramARB = nullptr;                  // without the entry nothing happens
    rec.Clear();
    Ctx::BindPrograms(&ctx);
    Ctx::UnbindPrograms(&ctx);
    EXPECT_TRUE(rec.Texts().empty());
}

TEST_F(GFXDeviceDraw, DrawPrimitivesMapsCountsAndRanges)
{
    VertexBuffer vb(12, { 0 }, 30);
    IndexBuffer ib(2, { 0, 1, 2, 2, 1, 3, 3, 1, 4 });
    VertexBuffer trail(12, { 0 }, 50);
    Sources oRelease { d };
    d.SetVertexSource(&vb);
    d.SetIndexSource(&ib);
    // Carries the sources over into the context's streams; the draw below works on those.
    d.SetupVPU_Streams();

    // Primitive types, through the commit first
    struct Row { GFXDevice::PrimitiveType e; GLenum eMode; };
    for (const Row &r : { Row{ GFXDevice::kPrimitiveTriangleList, GL_TRIANGLES }, Row{ GFXDevice::kPrimitiveTriangleStrip, GL_TRIANGLE_STRIP },
                          Row{ GFXDevice::kPrimitiveTriangleFan, GL_TRIANGLE_FAN }, Row{ GFXDevice::kPrimitiveLineList, GL_LINES },
                          Row{ GFXDevice::kPrimitiveLineStrip, GL_LINE_STRIP }, Row{ GFXDevice::kPrimitiveQuadList, GL_QUADS } })
    {
        d.SetPrimitiveType(r.e);
        rec.Clear();
        d.DrawPrimitives();
        ASSERT_FALSE(rec.aCalls.empty());
        EXPECT_EQ(rec.aCalls[0].sName, "glMatrixMode");                // the commit comes first
        // The 9 is the number of indices for each type, as it is not turned into a primitive
        // count. The indices have no device copy, so the last argument is their address in memory.
        EXPECT_EQ(From("glDrawElements").at(0), R::Text("glDrawElements", r.eMode, 9, GL_UNSIGNED_SHORT, Addr(ib.aBytes.data())));
    }
    // A value outside the six types above: the draw warns and issues nothing.
    d.SetPrimitiveType(GFXDevice::PrimitiveType(6));
    rec.Clear();
    d.DrawPrimitives();
    EXPECT_EQ(rec.Count("glDrawElements"), 0u);
    d.SetPrimitiveType(GFXDevice::kPrimitiveTriangleList);
    // Neither 2 nor 4 bytes, so there is no OpenGL index type for it. It is put back right after
    // the draw, as later draws use the same buffer.
    ib.iIndexSize = 3;
    d.DrawPrimitives();
    ib.iIndexSize = 2;
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Unsupported Primitive Type", "Bad Index Size" }));

    // Shadow count, statistics with instances, hardware indices
    d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls) = d.FrameCount(GFXDeviceTestAccess::kStatTriangles) = d.FrameCount(GFXDeviceTestAccess::kStatVertices) = 0;
    // While a shadow is drawn this count replaces the full one, so 6 of the 9 indices are used.
    ib.iShadowUsableIndexCount = 6;
    // With a device copy the indices come from a buffer, so the draw's last argument becomes
    // offset 0 instead of an address.
    ib.hDevice = 40;
    d.bDrawingShadow = true;
    Matrix44 aInstances[3];
    for (Matrix44 &m : aInstances) m.SetIdentity();
    Ctx::SetInstancing(&ctx, 3, aInstances, nullptr);
    rec.Clear();
    d.DrawPrimitives();
    EXPECT_EQ(rec.Count("glDrawElements"), 3u);
    EXPECT_EQ(From("glBindBufferARB").size() > 0, true);
    EXPECT_EQ(From("glDrawElements").at(0), R::Text("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0));
    // The statistics count each instance: 3 draws, 3 x 6 / 3 = 6 triangles and 3 x 30 = 90
    // vertices. The vertices are those of the whole source, not the 6 that are indexed.
    EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls), 3u);
    EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatTriangles), 6u);
    EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatVertices), 90u);
    // The matrices are a local array, and the draws below expect a single draw each.
    Ctx::ClearInstancing(&ctx);
    d.bDrawingShadow = false;

    // Without indices: the dynamic buffer being drawn gives the range, else the whole buffer
    d.SetIndexSource(nullptr);
    // First vertex and end, not first and count: 10 and 25 give 15 vertices, 2 and 5 give 3.
    d.Dynamic(GFXDeviceTestAccess::kDynamicBufferTrail) = { &trail, 10, 25 };
    d.Dynamic(GFXDeviceTestAccess::kDynamicBuffer2DRendering) = { &trail, 2, 5 };
    // pFlag points at the device's own flag, which the loop raises for one draw and lowers again;
    // null raises none.
    struct Range { const char *pName; bool *pFlag; uint32_t iFirst, iCount; };
    // The vertex source is still vb in all three rows. The trail range is used as soon as trails
    // are drawn, while the 2D range is passed over because its buffer is not the source, and all
    // 30 vertices are drawn.
    for (const Range &r : { Range{ "whole", nullptr, 0, 30 }, Range{ "trail", &d.bDrawingTrails, 10, 15 },
                            Range{ "2D of another buffer", &d.bDrawing2D, 0, 30 } })
    {
        if (r.pFlag) *r.pFlag = true;
        rec.Clear();
        d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls) = d.FrameCount(GFXDeviceTestAccess::kStatTriangles) = d.FrameCount(GFXDeviceTestAccess::kStatVertices) = 0;
        d.DrawPrimitives();
        EXPECT_EQ(From("glDrawArrays").at(0), R::Text("glDrawArrays", GL_TRIANGLES, r.iFirst, r.iCount)) << r.pName;
        EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls), 1u);
        EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatTriangles), r.iCount / 3);
        EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatVertices), r.iCount);
        if (r.pFlag) *r.pFlag = false;
    }
    // Now the 2D range's buffer is the source, so the range counts: first vertex 2, 5 - 2 = 3
    // vertices.
    d.SetVertexSource(&trail);
    d.bDrawing2D = true;
    rec.Clear();
    d.DrawPrimitives();
    EXPECT_EQ(From("glDrawArrays").at(0), R::Text("glDrawArrays", GL_TRIANGLES, 2, 3));
    d.bDrawing2D = false;
    d.SetVertexSource(nullptr);
    rec.Clear();
    d.DrawPrimitives();
    EXPECT_TRUE(rec.aCalls.empty());                                    // nothing, not even the commit
}

// Runs with programs off and on, because part of the clean-up depends on it. All fields are filled
// afresh in each pass, so a zero can come only from the call under test.
TEST_F(GFXDeviceDraw, PostDrawCleanupClearsWhatItOwns)
{
    d.MutableCaps().bVertexPrograms = d.MutableCaps().bFragmentPrograms = d.MutableCaps().bFixedFunction = true;
    for (bool bPrograms : { false, true })
    {
        d.EnableVertexPrograms(bPrograms);
        d.EnableFragmentPrograms(bPrograms);
        ctx.hVertexProgram = 3;
        ctx.aVertexProgramData[0] = 4;
        ctx.hFragmentProgram = 5;
        ctx.iFragmentProgramData = 6;
        d.oVPUConfig.aTexGen[2] = 1;
        d.oFPUConfig.bFog = 1;
        ctx.SetRenderState(Ctx::kRSColorMaterial, 1);
        d.bSkinning = d.bSkinningByVertexProgram = d.bNonUnitScale = d.bUseVertexColors = d.bNeedsBlending = d.bTextureAlphaBlending = true;
        d.fFinalOpacity = 0.5f;
        d.PostDrawCleanup();
        // Programs, their data and both configurations are cleared only while programs are
        // enabled. With them off the values 3, 4, 5 and 6 stay as they were.
        EXPECT_EQ(ctx.hVertexProgram, bPrograms ? 0u : 3u);
        EXPECT_EQ(ctx.aVertexProgramData[0], bPrograms ? 0u : 4u);
        EXPECT_EQ(ctx.hFragmentProgram, bPrograms ? 0u : 5u);
        EXPECT_EQ(ctx.iFragmentProgramData, bPrograms ? 0u : 6u);
        EXPECT_EQ(d.oVPUConfig.aTexGen[2], bPrograms ? 0 : 1);
        EXPECT_EQ(d.oFPUConfig.bFog, bPrograms ? 0 : 1);
        // From here on the checks are the same for both passes: the colour material, the per-draw
        // flags and the opacity are reset whether or not programs are on, so the next draw does
        // not inherit them.
        EXPECT_EQ(ctx.GetRenderState(Ctx::kRSColorMaterial), 0u);
        EXPECT_FALSE(d.bSkinning || d.bSkinningByVertexProgram || d.bNonUnitScale || d.bUseVertexColors || d.bNeedsBlending || d.bTextureAlphaBlending);
        EXPECT_EQ(d.fFinalOpacity, 0.0f);
    }
}
