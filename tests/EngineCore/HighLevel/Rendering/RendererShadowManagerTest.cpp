/*
 * Drives the renderer's shadow manager through GoogleTest fixtures and checks it by the device
 * calls it leaves in a journal, the lines it logs and the state read through access structs. The
 * first fixture builds a device, a renderer and its manager with forced driver and capabilities;
 * the second adds a scene, a camera, a mesh and shapes, so that caster, receiver and whole-frame
 * passes can run. Most tests follow one path: set requests, select a method, run a pass, compare
 * the journal. Requests take effect at the selection, and whatever rebuilds the renderer must
 * fetch the manager again.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

// Writes the renderer's scene and frustum directly, so that a shadow pass can run without the
// renderer having drawn a frame that would set them.
class RendererTestAccess
{
public:
    static void SetScene( Renderer *r, Scene *s )                   { r->pScene = s; }
    static void SetFrustum( Renderer *r, const Frustum &f )         { r->oFrustum = f; }
};

// Forwards to the manager's own steps so that the tests can run selection, the caster pass, the
// receiver pass and the soft pass one at a time, and read the buffers they make.
struct RendererShadowManagerTestAccess
{
    using M = RendererShadowManager;
    static bool         Select          ( M &m )                    { return m.SetupBestShadowingMethod(); }
    static bool         Check           ( M &m )                    { return m.CheckCapabilities(); }
    static uint8_t      MaxCascades     ( const M &m )              { return m.iMaxCascades; }
    static uint8_t      MaxPCFSamples   ( const M &m )              { return m.iMaxPCFSamples; }
    static GFXTexture  *DepthMap        ( const M &m, int i )       { return m.apShadowDepthMaps[i]; }
    static GFXTexture  *ColorMap        ( const M &m, int i )       { return m.apShadowColorMaps[i]; }
    // Index 0 gives texture A, 1 gives texture B and any other index gives the soft depth buffer,
    // so a loop from 0 to 2 visits all three.
    static GFXTexture  *SoftTexture     ( const M &m, int i )       { return i == 0 ? m.pSoftTextureA : i == 1 ? m.pSoftTextureB : m.pSoftDepthBuffer; }
    static GFXMaterial *CasterMaterial  ( const M &m )              { return m.pCasterMaterial; }
    static bool         PrepareSoft     ( M &m )                    { return m.PrepareSoftShadows(); }
    static bool         ApplySoft       ( M &m )                    { return m.ApplySoftShadows(1.0f, 100.0f); }
    static void         SetSourceCount  ( M &m, uint32_t n )                    // records of no method: skipped
    {
        if (m.aSources.GetCount() < n) m.aSources.AddEmpty(n - m.aSources.GetCount(), true);
        m.iSourceCount = n;
    }
    static bool         ZeroToOneDepth  ( const M &m )              { return m.bZeroToOneDepth; }
    static const Frustum &ClippedFrustum( const M &m )              { return m.oClippedCameraFrustum; }

    // Sources and passes
    static void         SetCamera       ( M &m, Object *p )         { m.pCamera = p; }
    static void         SetSoft         ( M &m, bool b )            { m.bSoftShadowsInUse = b; }
    static Array<RendererShadowSource, 0> &Sources( M &m )          { return m.aSources; }
    // A source of the method with every light frustum open and identity matrices, in use
    static RendererShadowSource &AddSource( M &m, uint8_t iMethod, uint8_t iMaps )
    {
        // The new record is reached by the index that AddEmpty returns. The pass tests then call
        // with source index 0, so a test that loops over cases empties the array before it adds
        // the next source.
        const uint32_t i = m.aSources.AddEmpty(1, true);
        RendererShadowSource &s = m.aSources[i];
        s.iMethod = iMethod;
        s.iMapCount = iMaps;
        for (int e = 0; e < 4; ++e)
        {
            s.amView[e].SetIdentity();
            s.amProjection[e].SetIdentity();
            s.amTexture[e].SetIdentity();
            s.afSplitDistances[e] = 0.0f;
            // A plane with normal (0, 1, 0) and distance 1e6 keeps every point with y >= -1000000.
            // All six planes are set to it, so nothing in these tests is culled unless a test
            // narrows a plane itself.
            for (uint8_t p = 0; p < 6; ++p) s.aoLightFrusta[e].SetPlane(p, Plane(Vector3(0.0f, 1.0f, 0.0f), 1e6f));
        }
        // The count in use is held apart from the array's size, so it has to be brought level here
        // for the new source to count as in use.
        m.iSourceCount = m.aSources.GetCount();
        return s;
    }
    // Stores a draw under a key of the form (object index << 16) | subset index. A source lists
    // the same keys in aReceiverDrawKeys, and the receiver pass looks the draw up by them.
    static void         AddReceiverDraw ( M &m, uint32_t iKey, const RenderInfo &r ) { m.oReceiverDraws.Add(iKey, r); }
    static bool         Casters         ( M &m, uint32_t i, uint8_t e )             { return m.DrawShadowCasters(i, e); }
    static bool         Caster          ( M &m, uint32_t i, uint8_t e, Object *p )  { return m.DrawShadowCaster(i, e, p); }
    static bool         Receivers       ( M &m, uint32_t i )                        { return m.DrawShadowReceivers(i); }
    static bool         Receiver        ( M &m, uint32_t i, uint32_t iKey )         { return m.DrawShadowReceiver(i, iKey, false, false); }
};

struct ObjectTestAccess
{
    // Overwrites the bounds with given ones, so that culling depends on the numbers in the test
    // and not on the small triangles of the shared mesh.
    static void Bounds( Object *p, const Box &b, const Sphere &s )  { p->oBoundingBox = b; p->oBoundingSphere = s; }
};

}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;
using A = RendererShadowManagerTestAccess;
using ShadowSource = RendererShadowSource;

namespace {

using Names = std::vector<std::string>;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }
// The journal writes a colour as a decimal number, so 0xFFFFFFFF has to be compared as
// "4294967295".
std::string Text( uint32_t v ) { return std::to_string(v); }      // a colour as the journal shows it

// Lines of category 2 logged while alive
struct LogCapture
{
    LogCapture( )   { aLines.clear(); Log::SetMessageCallback([]( int iCategory, const char *p ) { if (iCategory == 2) aLines.push_back(p); }); }
    ~LogCapture( )  { Log::SetMessageCallback(nullptr); }
    static inline Names aLines;
};

// A renderer on a device of its own whose driver byte and capabilities the tests force (the kernel's
// device while the test runs, so that the manager's textures are made on it); the journal answers
// every call unless a test runs the device
class ShadowManagerTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be looked for here before its results are used.
        if (HasFatalFailure()) return;
        // Recording alone would answer the calls without running them. The device is initialised
        // and the renderer built with the calls let through, and recording alone is switched on as
        // the last step.
        rec.bRecordOnly = false;
        d = std::make_unique<GFXDeviceTestAccess>();
        ASSERT_TRUE(d->Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, true));
        if (d->GetCurrentRenderTarget() == nullptr) d->SetRenderTarget(d->GetDefaultRenderTarget());
        ASSERT_NE(d->GetCurrentRenderTarget(), nullptr);
        // The kernel's device is kept before it is replaced, as TearDown has to hand it back. The
        // swap comes before the renderer is built so that resources made during its construction
        // already use this device.
        pSavedDevice = k.pGFXDevice;
        k.pGFXDevice = d.get();
        Force(GFXDevice::kDriverOpenGL);
        rs = std::make_unique<Renderer>(d.get());
        m = rs->GetShadowManager();
        ASSERT_NE(m, nullptr);
        // Drops the calls made during set-up, so that a test's journal starts with its own.
        rec.Clear();
        rec.bRecordOnly = true;
    }
    void TearDown( ) override
    {
        rec.bRecordOnly = false;
        // The renderer goes before the device it was built on. GoogleTest runs TearDown even after
        // a failed SetUp, hence the check of d below.
        rs.reset();
        if (d)
        {
            d->SetDriver(GFXDevice::kDriverNULL);
            // The kernel gets its former device back before d is destroyed, so it does not keep
            // pointing at a dead one.
            k.pGFXDevice = pSavedDevice;
            d.reset();
        }
        RendererFixture::TearDown();
    }
    // Every capability the shadows use, on the given back-end; programs in use
    void Force( GFXDevice::Driver e, bool bDepthTextures = true )
    {
        const bool bRecordOnly = rec.bRecordOnly;
        rec.bRecordOnly = false;
        d->SetDriver(e);
        GFXDevice::Caps &c = d->MutableCaps();
        c.bHardwareRendering = c.bShadowComparison = c.bFramebufferObjects = c.bRectangleTextures = true;
        c.bVertexPrograms = c.bFragmentPrograms = true;
        c.bDepthTextures = bDepthTextures;
        // Direct3D 11 and the other drivers therefore get a colour map next to each depth map,
        // while OpenGL and Direct3D 9 make do with the depth map.
        c.bShadowColorMapUnneeded = e == GFXDevice::kDriverOpenGL || e == GFXDevice::kDriverDirect3D9;
        // This limit shows in the selection tests: a requested map size of 4096 with one cascade
        // ends up as 2048.
        c.iMaxTextureSize = c.iMaxRectangleTextureSize = 2048;
        c.bNonPowerOfTwoTextures = true;
        c.eColorFormat32 = 3;
        // The programs are enabled after the capabilities are written and while calls run on the
        // device, because enabling them depends on the capability flags. CapabilityCheck uses this
        // to get a device without fragment programs.
        d->EnableVertexPrograms(true);
        d->EnableFragmentPrograms(true);
        rec.bRecordOnly = bRecordOnly;
    }

    std::unique_ptr<GFXDeviceTestAccess> d;
    std::unique_ptr<Renderer> rs;
    // Belongs to the renderer in rs. It dangles as soon as rs is reset, so each test that rebuilds
    // the renderer assigns it again.
    RendererShadowManager *m = nullptr;
    GFXDevice *pSavedDevice = nullptr;
};

} // namespace

TEST_F(ShadowManagerTest, ConstructionValuesAndTheRendererSetUp)
{
    // A manager without a renderer shows the plain construction values: no cascades and no PCF
    // samples in use, since nothing has been selected yet.
    RendererShadowManager s;
    EXPECT_EQ(s.GetClipScreenSize(), 0.03f);
    EXPECT_EQ(s.GetClipDistance(), 1000.0f);
    EXPECT_EQ(s.GetFadeDistance(), 700.0f);
    EXPECT_TRUE(s.IsSoftShadowsEnabled());
    EXPECT_EQ(s.GetShadowMapSize(), 512u);
    EXPECT_EQ(s.GetShadowCascadeCount(), 0u);
    EXPECT_EQ(s.GetShadowPCFSampleCount(), 0u);
    EXPECT_EQ(s.GetShadowScreenSpaceBlurPassCount(), 1u);
    EXPECT_EQ(s.GetShadowScreenSpaceBlurBufferDownScaleU(), 0u);
    EXPECT_EQ(s.GetShadowScreenSpaceBlurBufferDownScaleV(), 0u);
    EXPECT_EQ(A::CasterMaterial(s), nullptr);                       // made once a renderer is set

    // The caster material: opaque black, depth writes, no fog; the depth convention per back-end
    const GFXMaterial *p = A::CasterMaterial(*m);
    ASSERT_NE(p, nullptr);
    // Colours are packed as red, green, blue, alpha from the high byte down, so 0x000000FF is
    // black with full alpha.
    for (const GFXColor &c : { p->GetEmissive(), p->GetAmbient(), p->GetDiffuse(), p->GetSpecular() }) EXPECT_EQ(c.GetR8G8B8A8(), 0x000000FFu);
    EXPECT_TRUE(p->UseDepthWrite());
    EXPECT_FALSE(p->UseFog());
    EXPECT_EQ(p->GetOpacity(), 1.0f);
    EXPECT_FALSE(A::ZeroToOneDepth(*m));
    for (uint8_t e : { 4, 5, 9, 8 })
    {
        d->SetDriver(GFXDevice::Driver(e));
        d->fShadowDepthBias = 0.25f * e;
        // The manager takes the depth convention and the bias from the device when the renderer is
        // built, so the driver and bias are set first and a new renderer is made for each driver.
        // The biases are multiples of 0.25, such as 2.25 for driver 9, which floats hold exactly,
        // so they can be compared with EXPECT_EQ.
        Renderer r2(d.get());
        EXPECT_EQ(A::ZeroToOneDepth(*r2.GetShadowManager()), e != 8) << int(e);
        EXPECT_EQ(r2.GetShadowManager()->GetShadowDepthBias(), 0.25f * e);
    }
    d->fShadowDepthBias = 0.0f;
}

TEST_F(ShadowManagerTest, SettersClampPerDriver)
{
    // One input feeds both setters. On drivers 1 and 8 the cascade count is held to 1 to 4, on 4,
    // 5 and 12 to 1 to 2. The map size is raised to at least 128, and 1025 becomes 1024. A size of
    // 4096 is kept although the device allows 2048, as that limit is applied later, at the
    // selection.
    struct Case { uint8_t iDriver; uint16_t iIn; uint8_t iCascades; uint16_t iMap; } aCases[] = {
        { 1, 0, 1, 128 }, { 1, 3, 3, 128 }, { 1, 6, 4, 128 }, { 1, 4096, 4, 4096 },
        { 8, 5, 4, 128 }, { 8, 2048, 4, 2048 },
        { 4, 0, 1, 128 }, { 4, 3, 2, 128 }, { 4, 1025, 2, 1024 }, { 4, 64, 2, 128 },
        { 5, 3, 2, 128 }, { 5, 4096, 2, 4096 }, { 12, 3, 2, 128 },
    };
    for (const Case &c : aCases)
    {
        d->SetDriver(GFXDevice::Driver(c.iDriver));
        m->SetShadowCascadeCount(c.iIn);
        m->SetShadowMapSize(c.iIn);
        EXPECT_EQ(m->GetRequestedCascadeCount(), c.iCascades) << int(c.iDriver) << " " << c.iIn;
        EXPECT_EQ(m->GetRequestedShadowMapSize(), c.iMap) << int(c.iDriver) << " " << c.iIn;
    }
    // The sample count is brought down to 0, 4 or 8: 3 gives 0, 7 gives 4 and 16 gives 8.
    for (auto [iIn, iOut] : { std::pair<uint16_t, uint8_t>{ 0, 0 }, { 3, 0 }, { 4, 4 }, { 7, 4 }, { 8, 8 }, { 16, 8 } })
    {
        m->SetShadowPCFSampleCount(iIn);
        EXPECT_EQ(m->GetRequestedPCFSampleCount(), iOut) << iIn;
    }
    // Requests change nothing in use before a selection
    EXPECT_EQ(m->GetShadowCascadeCount(), 0u);
    EXPECT_EQ(m->GetShadowMapSize(), 512u);
}

TEST_F(ShadowManagerTest, CapabilityCheck)
{
    // Each row edits a full set of capabilities and gives the expected support. Depth shadows need
    // render to texture and comparison. Soft shadows also need rectangle textures of either kind
    // and real depth textures, so the packed depth path gets hard shadows. Direct3D drivers report
    // one cascade here although their setter lets two through; the smaller number wins at the
    // selection.
    struct Case { const char *sName; uint8_t iDriver; void (*fEdit)( GFXDevice::Caps & ); bool bDepth, bSoft; uint8_t iPCF, iCascades; } aCases[] = {
        { "opengl",              1, []( GFXDevice::Caps & ) { },                                          true,  true,  8, 4 },
        { "driver 8",            8, []( GFXDevice::Caps & ) { },                                          true,  true,  8, 4 },
        { "direct3d 9",          4, []( GFXDevice::Caps & ) { },                                          true,  true,  8, 1 },
        { "direct3d 11",         5, []( GFXDevice::Caps & ) { },                                          true,  true,  8, 1 },
        { "driver 3",            3, []( GFXDevice::Caps & ) { },                                          true,  false, 8, 1 },
        { "driver 9",            9, []( GFXDevice::Caps & ) { },                                          true,  false, 8, 1 },
        { "driver 6",            6, []( GFXDevice::Caps & ) { },                                          true,  false, 0, 1 },
        { "no render to texture", 1, []( GFXDevice::Caps &c ) { c.bFramebufferObjects = false; },         false, false, 8, 4 },
        { "no comparison",       1, []( GFXDevice::Caps &c ) { c.bShadowComparison = false; },            false, false, 8, 4 },
        { "no rectangles",       1, []( GFXDevice::Caps &c ) { c.bRectangleTextures = false; },           true,  false, 8, 4 },
        { "second rectangles",   1, []( GFXDevice::Caps &c ) { c.bRectangleTextures = false; c.bSecondRectangleTextures = true; }, true, true, 8, 4 },
        { "no depth textures",   1, []( GFXDevice::Caps &c ) { c.bDepthTextures = false; },               true,  false, 8, 4 },
    };
    for (const Case &c : aCases)
    {
        Force(GFXDevice::Driver(c.iDriver));
        c.fEdit(d->MutableCaps());
        // The check succeeds even where no shadows are supported. Its result tells whether the
        // device could be queried, and the two support flags carry the answer.
        EXPECT_TRUE(A::Check(*m)) << c.sName;
        EXPECT_EQ(m->SupportDepthShadows(), c.bDepth) << c.sName;
        EXPECT_EQ(m->SupportSoftShadows(), c.bSoft) << c.sName;
        EXPECT_EQ(A::MaxPCFSamples(*m), c.iPCF) << c.sName;
        EXPECT_EQ(A::MaxCascades(*m), c.iCascades) << c.sName;
        // Force does not write this flag, so without the reset it would leak from the row that
        // sets it into the rows after it.
        d->MutableCaps().bSecondRectangleTextures = false;
    }
    // Programs not in use: no soft shadows
    Force(GFXDevice::kDriverOpenGL);
    d->MutableCaps().bFragmentPrograms = false;
    // The enable call has to run on the device here. With the capability gone it leaves fragment
    // programs out of use, whereas a recorded call would change nothing.
    rec.bRecordOnly = false;
    d->EnableFragmentPrograms(true);
    EXPECT_TRUE(A::Check(*m));
    EXPECT_FALSE(m->SupportSoftShadows());
    // A device not initialised fails the check and clears both flags
    d->SetInitialized(false);
    EXPECT_FALSE(A::Check(*m));
    EXPECT_FALSE(m->SupportDepthShadows());
    EXPECT_FALSE(m->SupportSoftShadows());
    // Put back so that the rest of the test and the teardown work with an initialised device.
    d->SetInitialized(true);
    RendererShadowManager s;
    EXPECT_FALSE(A::Check(s));                                      // no renderer
}

// Runs a series of selections on one manager and compares the log of each. Steps within a case
// build on one another, because the values in use carry over and a line is logged just for what
// changes. An empty log therefore shows that the selection kept its buffers.
TEST_F(ShadowManagerTest, MethodSelectionSequences)
{
    struct Step { void (*fSet)( RendererShadowManager &, GFXDeviceTestAccess & ); Names aLog; };
    // The 4096 request of the first case stays stored while the cascade count changes: it gives
    // 1024 maps with three cascades and 2048 with one. Turning soft shadows on again makes the
    // soft textures at 128x96, half the target, although the U downscale has just become 2, since
    // the downscale is applied when the soft pass is prepared. The blur pass count changes without
    // a log line.
    struct Case { const char *sName; uint8_t iDriver; std::vector<Step> aSteps; } aCases[] = {
        { "opengl", 1, {
            { []( RendererShadowManager &, GFXDeviceTestAccess & ) { },
              { "Switching to 1-1 shadow blur downscale factors", "Switching to 3 shadow cascades", "Switching to PCF4 shadows",
                "Created depth shadow texture : 512x512", "Created depth shadow texture : 512x512", "Created depth shadow texture : 512x512" } },
            { []( RendererShadowManager &, GFXDeviceTestAccess & ) { }, { } },                 // nothing changes, nothing logged
            { []( RendererShadowManager &s, GFXDeviceTestAccess & ) { s.SetShadowPCFSampleCount(8); }, { "Switching to PCF8 shadows" } },
            { []( RendererShadowManager &s, GFXDeviceTestAccess & ) { s.SetShadowMapSize(4096); },
              { "Switching to 1024x1024 shadow buffers", "Created depth shadow texture : 1024x1024",
                "Created depth shadow texture : 1024x1024", "Created depth shadow texture : 1024x1024" } },
            { []( RendererShadowManager &s, GFXDeviceTestAccess & ) { s.SetShadowCascadeCount(1); },
              { "Switching to 2048x2048 shadow buffers", "Switching to 1 shadow cascades", "Created depth shadow texture : 2048x2048" } },
            { []( RendererShadowManager &s, GFXDeviceTestAccess & ) { s.EnableSoftShadows(false); }, { "Switching to hard shadows" } },
            { []( RendererShadowManager &s, GFXDeviceTestAccess & ) { s.EnableSoftShadows(true); s.SetShadowScreenSpaceBlurBufferDownScaleU(2); },
              { "Switching to soft shadows", "Switching to 2-1 shadow blur downscale factors", "Created depth shadow texture : 2048x2048",
                "Created Soft Shadow Textures : 128x96" } },
            { []( RendererShadowManager &s, GFXDeviceTestAccess & ) { s.SetShadowScreenSpaceBlurPassCount(3); }, { } },
        } },
        { "direct3d 9", 4, {
            { []( RendererShadowManager &s, GFXDeviceTestAccess & ) { s.SetShadowCascadeCount(3); s.SetShadowPCFSampleCount(0); },
              { "Switching to 1-1 shadow blur downscale factors", "Switching to 1 shadow cascades", "Created depth shadow texture : 512x512" } },
            { []( RendererShadowManager &, GFXDeviceTestAccess & ) { }, { } },
        } },
        { "no soft shadows", 1, {
            { []( RendererShadowManager &s, GFXDeviceTestAccess &c ) { c.MutableCaps().bRectangleTextures = false; s.SetShadowCascadeCount(1); },
              { "Switching to hard shadows", "Switching to 1 shadow cascades", "Switching to PCF4 shadows", "Created depth shadow texture : 512x512" } },
            { []( RendererShadowManager &s, GFXDeviceTestAccess & ) { s.SetShadowMapSize(4096); },      // one cascade: the texture limit
              { "Switching to 2048x2048 shadow buffers", "Created depth shadow texture : 2048x2048" } },
        } },
        { "packed depth", 1, {
            { []( RendererShadowManager &s, GFXDeviceTestAccess &c ) { c.MutableCaps().bDepthTextures = false; s.SetShadowCascadeCount(1); s.SetShadowPCFSampleCount(0); },
              { "Switching to hard shadows", "Switching to 1 shadow cascades", "Created packed depth shadow texture : 512x512" } },
        } },
    };
    for (Case &c : aCases)
    {
        // Each case needs a new manager. The old one would compare against the values of the case
        // before and log fewer changes.
        rs.reset();
        Force(GFXDevice::Driver(c.iDriver));
        rs = std::make_unique<Renderer>(d.get());
        m = rs->GetShadowManager();
        for (size_t i = 0; i < c.aSteps.size(); ++i)
        {
            // The setters run before the capture starts, so the compared lines come from the
            // selection alone.
            c.aSteps[i].fSet(*m, *d);
            LogCapture oLog;
            EXPECT_TRUE(A::Select(*m)) << c.sName << " step " << i;
            EXPECT_EQ(oLog.aLines, c.aSteps[i].aLog) << c.sName << " step " << i;
        }
    }
    // The values in use after the last OpenGL step were checked through the log; the getters agree
    rs.reset();
    Force(GFXDevice::kDriverOpenGL);
    rs = std::make_unique<Renderer>(d.get());
    m = rs->GetShadowManager();
    // Five passes and a V downscale of 3 differ from the defaults, while U is left alone and must
    // still read 1.
    m->SetShadowScreenSpaceBlurPassCount(5);
    m->SetShadowScreenSpaceBlurBufferDownScaleV(3);
    ASSERT_TRUE(A::Select(*m));
    EXPECT_EQ(m->GetShadowCascadeCount(), 3u);
    EXPECT_EQ(m->GetShadowPCFSampleCount(), 4u);
    EXPECT_EQ(m->GetShadowScreenSpaceBlurPassCount(), 5u);
    EXPECT_EQ(m->GetShadowScreenSpaceBlurBufferDownScaleU(), 1u);
    EXPECT_EQ(m->GetShadowScreenSpaceBlurBufferDownScaleV(), 3u);
    EXPECT_TRUE(m->IsSoftShadowsEnabled());
}

TEST_F(ShadowManagerTest, ShadowBuffersByKind)
{
    // Depth maps with render-target usage, border white; the colour map unless the device marks it
    // unneeded; packed depth: a colour map and a depth render buffer
    struct Case { const char *sName; uint8_t iDriver; bool bDepthTextures, bColorUnneeded; bool bColor, bDepthTarget; } aCases[] = {
        { "depth, colour unneeded", 1, true,  true,  false, true },
        { "depth with colour",      5, true,  false, true,  true },
        { "packed depth",           1, false, true,  true,  false },
    };
    for (const Case &c : aCases)
    {
        rs.reset();
        Force(GFXDevice::Driver(c.iDriver), c.bDepthTextures);
        // Written after Force, which derives the flag from the driver. The packed case keeps it
        // set and still expects a colour map, because there the colour map holds the depth.
        d->MutableCaps().bShadowColorMapUnneeded = c.bColorUnneeded;
        rs = std::make_unique<Renderer>(d.get());
        m = rs->GetShadowManager();
        rec.Clear();
        ASSERT_TRUE(A::Select(*m)) << c.sName;
        // The expected counts follow the cascade count in use, so the same checks serve the row
        // with three cascades and the row with one.
        const uint8_t n = m->GetShadowCascadeCount();
        // One render-to-texture object for each cascade. Soft textures add none here, as the first
        // selection after construction does not make them.
        EXPECT_EQ(rec.Count("CreateRenderToTextureObject"), size_t(n) + (m->IsSoftShadowsEnabled() ? 0u : 0u)) << c.sName;
        for (int i = 0; i < 4; ++i)
        {
            GFXTexture *pDepth = A::DepthMap(*m, i), *pColor = A::ColorMap(*m, i);
            // Slots past the cascade count must stay null.
            if (i >= n) { EXPECT_EQ(pDepth, nullptr); EXPECT_EQ(pColor, nullptr); continue; }
            ASSERT_NE(pDepth, nullptr) << c.sName << " " << i;
            EXPECT_EQ(pDepth->GetFormat(), GFXTexture::kFormatDepth16);
            // The depth map is either a texture that can be rendered to, and so sampled later, or
            // a plain render buffer that merely serves the depth test while the colour map is
            // drawn. The two expectations are opposites.
            EXPECT_EQ(pDepth->IsRenderTarget(), c.bDepthTarget) << c.sName;
            EXPECT_EQ(pDepth->IsRenderBuffer(), !c.bDepthTarget) << c.sName;
            EXPECT_EQ(pDepth->GetWidth(), 512u);
            EXPECT_EQ(pColor != nullptr, c.bColor) << c.sName << " " << i;
            if (pColor) { EXPECT_TRUE(pColor->IsRenderTarget()); }
        }
    }
    // Neither path: nothing is made and the selection fails
    rs.reset();
    Force(GFXDevice::kDriverOpenGL, false);
    d->MutableCaps().bFragmentPrograms = false;
    // Calls run on the device for this one enable, so that fragment programs really go out of use.
    // The packed depth path needs them, and with depth textures gone as well no path is left.
    rec.bRecordOnly = false;
    d->EnableFragmentPrograms(true);
    rec.bRecordOnly = true;
    rs = std::make_unique<Renderer>(d.get());
    m = rs->GetShadowManager();
    EXPECT_FALSE(A::Select(*m));
    EXPECT_EQ(A::DepthMap(*m, 0), nullptr);
}

TEST_F(ShadowManagerTest, SoftTexturesFollowTheTargetAndTheDownscale)
{
    // Half the target at creation; then the default target shifted by the downscale in use
    m->EnableSoftShadows(false);
    ASSERT_TRUE(A::Select(*m));
    EXPECT_EQ(A::SoftTexture(*m, 0), nullptr);
    m->EnableSoftShadows(true);
    {
        LogCapture oLog;
        ASSERT_TRUE(A::Select(*m));
        EXPECT_EQ(oLog.aLines, (Names{ "Switching to soft shadows", "Switching to 1-1 shadow blur downscale factors",
                                       "Created depth shadow texture : 512x512", "Created depth shadow texture : 512x512",
                                       "Created depth shadow texture : 512x512", "Created Soft Shadow Textures : 128x96" }));
    }
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(A::SoftTexture(*m, i), nullptr);
        EXPECT_EQ(A::SoftTexture(*m, i)->GetWidth(), kWidth / 2);
        EXPECT_EQ(A::SoftTexture(*m, i)->GetHeight(), kHeight / 2);
    }
    EXPECT_TRUE(A::SoftTexture(*m, 0)->IsRenderTarget() && A::SoftTexture(*m, 1)->IsRenderTarget());
    EXPECT_EQ(A::SoftTexture(*m, 2)->GetFormat(), GFXTexture::kFormatDepth24);
    EXPECT_TRUE(A::SoftTexture(*m, 2)->IsRenderBuffer());

    // The downscale is a shift of the target's size. With a target of 256x192, (2, 1) gives 64x96,
    // (2, 0) gives 64x192 and (0, 3) gives 256x24. The first row equals the size at creation, so
    // nothing is remade and nothing logged.
    struct Case { uint8_t u, v; uint16_t w, h; bool bLog; } aCases[] = {
        { 1, 1, kWidth / 2, kHeight / 2, false }, { 2, 1, kWidth / 4, kHeight / 2, true }, { 2, 0, kWidth / 4, kHeight, true },
        { 0, 3, kWidth, kHeight / 8, true },
    };
    for (const Case &c : aCases)
    {
        m->SetShadowScreenSpaceBlurBufferDownScaleU(c.u);
        m->SetShadowScreenSpaceBlurBufferDownScaleV(c.v);
        // Selected before the capture, as this is where the "Switching to" lines for the downscale
        // come from. Preparing the soft pass then resizes the textures to the factors in use.
        ASSERT_TRUE(A::Select(*m));
        LogCapture oLog;
        rec.Clear();
        EXPECT_TRUE(A::PrepareSoft(*m));
        EXPECT_TRUE(m->IsSoftShadowsEnabled());
        EXPECT_EQ(A::SoftTexture(*m, 0)->GetWidth(), c.w) << int(c.u) << int(c.v);
        EXPECT_EQ(A::SoftTexture(*m, 1)->GetHeight(), c.h) << int(c.u) << int(c.v);
        EXPECT_EQ(A::SoftTexture(*m, 2)->GetWidth(), c.w) << int(c.u) << int(c.v);
        const Names aLog = c.bLog ? Names{ "Adjusted Soft Shadow Textures : " + std::to_string(c.w) + "x" + std::to_string(c.h) } : Names{ };
        EXPECT_EQ(oLog.aLines, aLog);
        // Two objects for textures A and B; the soft depth buffer is a render buffer and is not
        // among these calls.
        EXPECT_EQ(rec.Count("CreateRenderToTextureObject"), c.bLog ? 2u : 0u);
    }

    // A failed adjustment destroys them and turns soft shadows off for the pass; the next selection
    // switches back and makes them again
    m->SetShadowScreenSpaceBlurBufferDownScaleU(1);
    ASSERT_TRUE(A::Select(*m));
    // Answers are used up call by call: the first creation fails and later ones succeed again, so
    // the selection further down can make the textures without the answer being taken away.
    rec.oAnswers["CreateRenderToTextureObject"] = { 0 };
    // Still succeeds, because losing the soft textures costs the frame its blur and not its
    // shadows.
    EXPECT_TRUE(A::PrepareSoft(*m));
    EXPECT_FALSE(m->IsSoftShadowsEnabled());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(A::SoftTexture(*m, i), nullptr);
    LogCapture oLog;
    ASSERT_TRUE(A::Select(*m));
    // The textures come back at half the target, not at the 128x24 in request, as at any first
    // creation. The depth maps are kept this time.
    EXPECT_EQ(oLog.aLines, (Names{ "Switching to soft shadows", "Created Soft Shadow Textures : 128x96" }));
    EXPECT_TRUE(m->IsSoftShadowsEnabled());
}

TEST_F(ShadowManagerTest, SoftPassClearsAlphaThenBlursAndApplies)
{
    // The alpha clear: a colour clear of alpha alone on most drivers, a full-screen pass on 4 and 5
    for (uint8_t e : { 1, 8, 4, 5 })
    {
        rs.reset();
        Force(GFXDevice::Driver(e));
        rs = std::make_unique<Renderer>(d.get());
        m = rs->GetShadowManager();
        m->SetShadowScreenSpaceBlurPassCount(2);
        ASSERT_TRUE(A::Select(*m));                                 // soft shadows on with their textures after two
        // The preparation between the two selections is part of the way to the soft textures: a
        // new manager does not have them after its first selection.
        ASSERT_TRUE(A::PrepareSoft(*m));
        ASSERT_TRUE(A::Select(*m));
        ASSERT_TRUE(m->IsSoftShadowsEnabled()) << int(e);
        rec.Clear();
        EXPECT_TRUE(A::PrepareSoft(*m));
        // Both ways set alpha to 0 and leave the colours alone. Drivers 4 and 5 mask the colour
        // channels and draw over the screen; the others clear with 0xFFFFFF00, white with alpha 0.
        const Names aClear = e == 4 || e == 5
            ? Names{ "SetColorBufferAcces(0, 0, 0, 1)", "DrawSfxBegin()", "DrawSfxColor(0, 0, 1)", "DrawSfxEnd()" }
            : Names{ "SetupViewport(1)", "Clear(1, 0, 0, 0, " + Text(0xFFFFFF00) + ", 0, 0, 0, 1)" };
        EXPECT_EQ(Journal::Only(rec.Texts(), { "SetColorBufferAcces", "DrawSfxBegin", "DrawSfxColor", "DrawSfxEnd", "SetupViewport", "Clear" }), aClear)
            << int(e);

        // Replicate into A, blur A -> B -> A twice, apply A over the frame; the frame is restored
        // first only where offscreen passes go through the frame buffer
        for (bool bRestore : { false, true })
        {
            d->bFramebufferRestore = bRestore;
            rec.Clear();
            EXPECT_TRUE(A::ApplySoft(*m));
            // The journal prints a pointer argument as "@" and its address, so the expected text
            // is built from the real texture addresses. This proves which texture each blur reads:
            // U reads A, and V reads B.
            const std::string a = "@" + [&] { char b[32]; std::snprintf(b, sizeof(b), "%p", static_cast<void *>(A::SoftTexture(*m, 0))); return std::string(b); }();
            const std::string b = "@" + [&] { char s[32]; std::snprintf(s, sizeof(s), "%p", static_cast<void *>(A::SoftTexture(*m, 1))); return std::string(s); }();
            // With two blur passes the list holds 3 calls for the replicate step, 2 x 6 for the
            // blurs and 1 for the apply, 16 in all, or 17 when the frame is restored.
            Names aExpected = { "EnableRenderToTexture", "DrawSfxAlphaReplicate", "DisableRenderToTexture" };
            for (int i = 0; i < 2; ++i)
                for (const std::string &s : Names{ "EnableRenderToTexture", "DrawSfxBlurU(" + a + ", 0, 1, 1)", "DisableRenderToTexture",
                                                   "EnableRenderToTexture", "DrawSfxBlurV(" + b + ", 0, 1, 1)", "DisableRenderToTexture" })
                    aExpected.push_back(s);
            if (bRestore) aExpected.push_back("DrawSfxColorCopy");
            aExpected.push_back("DrawSfxApplySoftShadows(" + a + ")");
            auto aPasses = Journal::Only(rec.Texts(), { "EnableRenderToTexture", "DisableRenderToTexture", "DrawSfxAlphaReplicate", "DrawSfxBlurU",
                                                        "DrawSfxBlurV", "DrawSfxColorCopy", "DrawSfxApplySoftShadows" });
            // Arguments are dropped except on the blur and apply calls, where they name the
            // texture being read.
            for (std::string &s : aPasses)
                if (s.rfind("DrawSfxBlur", 0) != 0 && s.rfind("DrawSfxApply", 0) != 0) s = Journal::NameOf(s);
            EXPECT_EQ(aPasses, aExpected) << int(e) << " restore " << bRestore;
        }
        d->bFramebufferRestore = false;
    }
    // Without soft shadows neither step draws
    m->EnableSoftShadows(false);
    ASSERT_TRUE(A::Select(*m));
    // Cleared after the selection, so an empty journal speaks for the two soft steps alone. Both
    // still report success, since having nothing to do is not a failure.
    rec.Clear();
    EXPECT_TRUE(A::PrepareSoft(*m));
    EXPECT_TRUE(A::ApplySoft(*m));
    EXPECT_TRUE(rec.Texts().empty());
}

namespace {

// Shape objects on one shared mesh (n subsets, one triangle each), with bounds set and a material
// per subset; a texture of the given format
class ShadowPassTest : public ShadowManagerTest
{
protected:
    void SetUp( ) override
    {
        ShadowManagerTest::SetUp();
        if (HasFatalFailure()) return;
        s = NewScene();
        pCamera = AddCamera(s, true);
        ASSERT_NE(pCamera, nullptr);
        RendererTestAccess::SetScene(rs.get(), s);
        A::SetCamera(*m, pCamera);
        pMesh = MeshFixtures::NewMesh();
        for (int i = 0; i < 2; ++i)
            MeshFixtures::Fill(*pMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    }
    void TearDown( ) override
    {
        // Mesh instances are destroyed first because they refer to the shared mesh and to the
        // materials, which are released after them. Objects without shape attributes, such as the
        // light, skip that step.
        for (Object *p : aOwned) { if (p->GetShapeAttributes()) p->GetShapeAttributes()->DestroyMeshInstance(); p->Release(); }
        for (Resource *p : aResources) p->Release();
        pMesh.reset();
        ShadowManagerTest::TearDown();
    }
    GFXMaterial *Material( bool bCaster = true, bool bReceiver = true )
    {
        GFXMaterial *p = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        EXPECT_NE(p, nullptr);
        p->SetDynLightingShadowCaster(bCaster);
        p->SetDynLightingShadowReceiver(bReceiver);
        aResources.push_back(p);
        return p;
    }
    GFXTexture *Texture( GFXTexture::Format e )
    {
        GFXTexture *p = nullptr;
        EXPECT_TRUE(GFXTexture::CreateEmpty(&p));
        EXPECT_TRUE(p->CreateFromMemory(e, GFXTexture::kUsageStatic, 0, 4, 4, 1, nullptr, 0, 1, 0));
        aResources.push_back(p);
        return p;
    }
    // Places a shape with hand-set bounds: a box reaching 1 unit to each side of v and a sphere of
    // radius 1.5. Materials go to the subsets in order. With a single material the second subset
    // has none and is not drawn, which the tests use to get one draw per object.
    Object *Shape( const Vector3 &v, std::initializer_list<GFXMaterial *> aMaterials )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        EXPECT_NE(p, nullptr);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(pMesh.get()));
        uint32_t i = 0;
        for (GFXMaterial *q : aMaterials) p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(i++, q);
        ObjectTestAccess::Bounds(p, Box(v - Vector3(1, 1, 1), v + Vector3(1, 1, 1)), Sphere(v, 1.5f));
        aOwned.push_back(p);
        return p;
    }
    // A box over the ground in front of the camera under a light shining down, handed to the manager
    void Stage( )
    {
        for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i) pMesh->GetSubsetAt(i)->SetBoundingBox(Box(Vector3(-1.0f), Vector3(1.0f)));
        oGround = Shape(Vector3(0, -1.5f, -30), { Material(false, true) });
        // Replaces the small bounds from Shape with a slab 40 wide and 55 deep under the box, so
        // that the ground counts as lying where the box's shadow falls.
        ObjectTestAccess::Bounds(oGround, Box(Vector3(-20, -2, -60), Vector3(20, -1, -5)), Sphere(Vector3(0, -1.5f, -32.5f), 35.0f));
        oBox = Shape(Vector3(0, 1, -20), { Material(true, false) });
        oLight = k.GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
        ASSERT_NE(oLight, nullptr);
        aOwned.push_back(oLight);
        oLight->GetLightAttributes()->SetType(ObjectLightAttributes::kTypeDirectional);
        oLight->GetTransform().SetTranslation(Vector3(0, 50, 0), Transform::kGlobalSpace);
        // From (0, 50, 0) towards (0.1, 49, 0) the light points almost straight down. The second
        // vector, (0, 0, 1), is at right angles to that direction; one along Y would be nearly
        // parallel to it.
        oLight->GetTransform().Target(Vector3(0.1f, 49, 0), Vector3(0, 0, 1), 1.0f, Transform::kGlobalSpace);
        // The matrices are computed first because the next line copies the camera's frustum into
        // the renderer. A test that changes the camera's clip range has to do so before Stage.
        pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        RendererTestAccess::SetFrustum(rs.get(), pCamera->GetCameraAttributes()->GetFrustum());
        // An ambient colour other than white is needed, as the manager draws no shadows under a
        // white one.
        s->SetShadowAmbientColor(Color(0x404040FF));
        Hand();
    }
    // Stands in for the gathering step of a frame: empties the manager's lists and adds the
    // objects again. Leaving one out lets a test show that the pass needs all three kinds.
    void Hand( bool bCaster = true, bool bReceiver = true, bool bLight = true )
    {
        m->Reset();
        if (bCaster) m->AddShadowCaster(oBox);
        if (bReceiver) m->AddShadowReceiver(oGround);
        if (bLight) m->AddShadowLight(oLight);
    }
    Object *oGround = nullptr, *oBox = nullptr, *oLight = nullptr;
    Scene *s = nullptr;
    Object *pCamera = nullptr;
    MeshFixtures::MeshPtr pMesh;
    std::vector<Object *> aOwned;
    std::vector<Resource *> aResources;
};

// The calls that make up a caster pass for the exact comparison. The matrix calls are left out and
// checked separately by their order.
const Names kCasterPassCalls = { "EnableRenderToTexture", "DisableRenderToTexture", "Clear", "SetColorBufferAcces", "SetDepthBufferAcces",
                                 "SetMaterial", "ResetMaterialOverrides", "EnableShadowCasterPass", "EnableFog", "EnableOffscreenPass",
                                 "EnablePackedDepthOutput", "SetupViewport", "Draw" };

// Addresses shown as "@" alone ("@(nil)" kept)
Names Masked( Names v )
{
    for (std::string &s : v)
        for (size_t i = s.find("@0x"); i != std::string::npos; i = s.find("@0x", i + 1))
        {
            size_t j = i + 3;
            while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
            s.erase(i + 1, j - i - 1);
        }
    return v;
}

Names OnlyOf( const std::vector<std::string> &v, const Names &aNames )
{
    Names o;
    // Keeps the order of the calls and compares whole names, so "Draw" does not also let
    // "DrawShadow" through.
    for (const std::string &s : v)
        for (const std::string &n : aNames)
            if (Journal::NameOf(s) == n) { o.push_back(s); break; }
    return o;
}

} // namespace

TEST_F(ShadowPassTest, CasterPassIntoTheMapOrTheFrameCorner)
{
    GFXMaterial *pMaterial = Material();
    Object *o = Shape(Vector3(0, 0, -10), { pMaterial, pMaterial });
    // The two rows differ in whether the map binds. When it does, the pass ends with
    // DisableRenderToTexture. When it does not, the map is drawn in the frame's corner, and the
    // pass ends by setting the viewport up again and clearing what was drawn there. Packed depth
    // also clears and writes colour, as the depth goes there. The two subsets share one material,
    // so it is set once for two draws.
    struct Case { const char *sName; bool bDepthTextures, bBinds, bOffscreenCap; uint8_t iMethod; Names aCalls; } aCases[] = {
        { "depth map, bound", true, true, false, 2, {
            "EnableRenderToTexture(0)", "Clear(0, 1, 1, 1)", "SetColorBufferAcces(0, 0, 0, 0)", "SetDepthBufferAcces(1, 1)",
            "SetMaterial(@)", "ResetMaterialOverrides()", "EnableShadowCasterPass(1)", "EnableFog(0)", "EnableOffscreenPass(0)",
            "Draw(0, 0, 15, 1, -2, 1)", "Draw(0, 0, 15, 1, -2, 1)",
            "EnableShadowCasterPass(0)", "EnableOffscreenPass(0)", "EnablePackedDepthOutput(0)", "DisableRenderToTexture()" } },
        { "packed depth in the corner", false, false, true, 1, {
            "EnableRenderToTexture(0)", "Clear(1, 1, 1, 1, " + Text(0xFFFFFFFF) + ", 1, 1, 1, 1)", "SetColorBufferAcces(1, 1, 1, 1)",
            "EnablePackedDepthOutput(1)", "SetDepthBufferAcces(1, 1)",
            "SetMaterial(@)", "ResetMaterialOverrides()", "EnableShadowCasterPass(1)", "EnableFog(0)", "EnableOffscreenPass(1)",
            "Draw(0, 0, 15, 1, -1, 1)", "Draw(0, 0, 15, 1, -1, 1)",
            "EnableShadowCasterPass(0)", "EnableOffscreenPass(0)", "EnablePackedDepthOutput(0)", "SetupViewport(1)", "Clear(1, 1, 1, 0)" } },
    };
    for (const Case &c : aCases)
    {
        rs.reset();
        Force(GFXDevice::kDriverOpenGL, c.bDepthTextures);
        d->MutableCaps().bOffscreenDrawing = c.bOffscreenCap;
        rs = std::make_unique<Renderer>(d.get());
        m = rs->GetShadowManager();
        RendererTestAccess::SetScene(rs.get(), s);
        A::SetCamera(*m, pCamera);
        m->SetShadowCascadeCount(1);
        ASSERT_TRUE(A::Select(*m));
        ShadowSource &src = A::AddSource(*m, c.iMethod, 1);
        src.aCasters.Add(o);
        // Drops the calls that made the buffers, leaving those of the caster pass.
        rec.Clear();
        // An answer of 0 makes the bind fail, which sends the pass to the frame's corner.
        if (!c.bBinds) rec.oAnswers["EnableRenderToTexture"] = { 0 };
        EXPECT_TRUE(A::Casters(*m, 0, 0)) << c.sName;
        const Names aCalls = Masked(OnlyOf(rec.Texts(), kCasterPassCalls));
        EXPECT_EQ(aCalls, c.aCalls) << c.sName;
        // The pass must leave the device as it was: caster mode off here, and the viewport over
        // the whole target below, even when the corner was used.
        EXPECT_FALSE(d->IsShadowCasterPass());
        // The light view's matrices during the draws, the camera's after
        EXPECT_TRUE(Journal::InOrder(rec.Names(), { "SetViewMatrix", "SetProjMatrix", "Draw", "SetViewMatrix", "SetProjMatrix" }));
        EXPECT_TRUE(d->GetCurrentRenderTarget()->GetViewport()->HasFullArea()) << c.sName;
        // Removes a forced bind failure, which would otherwise be able to reach the next case.
        rec.oAnswers.clear();
    }
}

TEST_F(ShadowPassTest, CasterSubsetsAndTheirAlphaTest)
{
    GFXTexture *pAlpha = Texture(GFXTexture::kFormatR8G8B8A8), *pSolid = Texture(GFXTexture::kFormatR8G8B8);
    // A factor of 0 means that the override is not set at all. A subset is alpha-tested when the
    // effect type is not 0, the base map has an alpha channel and the alpha mode is not 2; the
    // base map may come from the mesh instance's override.
    struct Case
    {
        const char *sName;
        uint8_t iEffectType, iAlphaMode; GFXTexture *pTexture; bool bOverrideBase; float fAlphaRef; bool bMaterialAlphaTest;
        float fRefOverride, fRefFactor, fOpacityOverride, fOpacityFactor; bool bCaster;
        size_t nDraws; bool bAlphaTested; uint8_t iRefByte;
    } aCases[] = {
        { "alpha texture, mode 0",      1, 0, pAlpha, false, 0.0f, false, 0, 0, 0, 0, true,  1, true,  0 },
        { "alpha texture, mode 1",      1, 1, pAlpha, false, 0.0f, false, 0, 0, 0, 0, true,  1, true,  0 },
        { "alpha texture, mode 2",      1, 2, pAlpha, false, 0.0f, false, 0, 0, 0, 0, true,  1, false, 0 },
        { "no alpha channel",           1, 0, pSolid, false, 0.0f, false, 0, 0, 0, 0, true,  1, false, 0 },
        { "effect type 0",              0, 0, pAlpha, false, 0.0f, false, 0, 0, 0, 0, true,  1, false, 0 },
        { "overridden base map",        1, 0, pAlpha, true,  0.0f, false, 0, 0, 0, 0, true,  1, true,  0 },
        { "material reference",         1, 0, pAlpha, false, 0.5f, true,  0, 0, 0, 0, true,  1, true,  127 },
        { "reference without the test", 1, 0, pAlpha, false, 0.5f, false, 0, 0, 0, 0, true,  1, true,  0 },
        { "overridden reference",       1, 0, pAlpha, false, 0.5f, true,  1.0f, 0.5f, 0, 0, true, 1, true, 191 },
        { "override, not alpha-tested", 1, 2, pAlpha, false, 0.5f, true,  1.0f, 0.5f, 0, 0, true, 1, false, 127 },
        { "not a caster",               1, 0, pAlpha, false, 0.0f, false, 0, 0, 0, 0, false, 0, false, 0 },
        { "overridden to transparent",  1, 0, pAlpha, false, 0.0f, false, 0, 0, 0.0f, 1.0f, true, 0, false, 0 },
    };
    ASSERT_TRUE(A::Select(*m));
    for (const Case &c : aCases)
    {
        GFXMaterial *p = Material(c.bCaster);
        p->SetTextureEffectType(c.iEffectType);
        p->SetEffectMap0AlphaMode(c.iAlphaMode);
        p->SetUseAlphaTest(c.bMaterialAlphaTest);
        p->SetAlphaRef(c.fAlphaRef);
        p->SetDoubleSided(true);
        // The overridden row leaves the material without a base map, so its alpha test can come
        // from the mesh instance alone.
        if (!c.bOverrideBase) p->SetEffectMap0Texture(c.pTexture);
        Object *o = Shape(Vector3(0, 0, -10), { p });
        GFXMeshInstance *I = o->GetShapeAttributes()->GetMeshInstance();
        if (c.bOverrideBase) I->SetOverriddenBaseMap(0, c.pTexture);
        if (c.fRefFactor > 0.0f) I->SetOverriddenAlphaRef(0, c.fRefOverride, c.fRefFactor);
        if (c.fOpacityFactor > 0.0f) I->SetOverriddenOpacity(0, c.fOpacityOverride, c.fOpacityFactor);
        // Keeps the source of each case at index 0, which the call below uses.
        A::Sources(*m).RemoveAll(false);
        ShadowSource &src = A::AddSource(*m, 2, 1);
        rec.Clear();
        EXPECT_TRUE(A::Caster(*m, 0, 0, o)) << c.sName;
        EXPECT_EQ(rec.Count("Draw"), c.nDraws) << c.sName;                   // subset 1 has no material
        const GFXMaterial *C = A::CasterMaterial(*m);
        // The caster material is shared by all draws. Without a draw it still holds the values of
        // an earlier case, so there is nothing to compare.
        if (c.nDraws == 0) continue;
        EXPECT_EQ(C->UseAlphaTest(), c.bAlphaTested) << c.sName;
        EXPECT_EQ(C->GetTextureEffectType(), c.bAlphaTested ? 1u : 0u) << c.sName;
        // The reference is scaled by 255 and cut off: 0.5 gives 127.5 and so 127. An override of
        // 1.0 with factor 0.5 moves 0.5 halfway to 0.75, giving 191.25 and so 191. Where the
        // subset is not alpha-tested the override is left out and the material's 127 stays.
        EXPECT_EQ(C->GetAlphaRefByte(), c.iRefByte) << c.sName;
        EXPECT_TRUE(C->IsDoubleSided()) << c.sName;
        EXPECT_EQ(C->GetEffectMap0Texture(0.0f), nullptr) << c.sName;        // cleared after the draw
        (void)src;
    }
}

TEST_F(ShadowPassTest, CasterModifierIsCopiedOrSwitchedOff)
{
    ASSERT_TRUE(A::Select(*m));
    GFXTexture *pAlpha = Texture(GFXTexture::kFormatR8G8B8A8);
    GFXMaterial *p = Material();
    p->SetEffectMap0Texture(pAlpha);
    ASSERT_TRUE(p->CreateEffectMap0Modifier());
    // Values other than 0, so that a copied modifier can be told from one that is switched off.
    p->GetEffectMap0Modifier()->iMappingType = 3;
    p->GetEffectMap0Modifier()->iAnimationBits = 5;
    Object *o = Shape(Vector3(0, 0, -10), { p, nullptr });
    A::AddSource(*m, 1, 1);
    EXPECT_TRUE(A::Caster(*m, 0, 0, o));
    const GFXMaterial *C = A::CasterMaterial(*m);
    ASSERT_NE(C->GetEffectMap0Modifier(), nullptr);
    EXPECT_EQ(C->GetEffectMap0Modifier()->iMappingType, 3u);
    EXPECT_EQ(C->GetEffectMap0Modifier()->iAnimationBits, 5u);
    p->SetEffectMap0AlphaMode(2);                                   // solid now: the copy is switched off
    EXPECT_TRUE(A::Caster(*m, 0, 0, o));
    // The modifier object is kept when it is no longer needed and its two fields are zeroed, so
    // the caster material does not animate or map with values left by an earlier caster.
    ASSERT_NE(C->GetEffectMap0Modifier(), nullptr);
    EXPECT_EQ(C->GetEffectMap0Modifier()->iMappingType, 0u);
    EXPECT_EQ(C->GetEffectMap0Modifier()->iAnimationBits, 0u);
    // A caster outside the map's light frustum draws nothing
    A::Sources(*m)[0].aoLightFrusta[0].SetPlane(0, Plane(Vector3(0, 1, 0), -100.0f));
    rec.Clear();
    EXPECT_TRUE(A::Caster(*m, 0, 0, o));
    EXPECT_EQ(rec.Count("Draw"), 0u);
}

namespace {

// Captures the shadow matrices as the device is handed them
struct MatrixRecorder : GFXRecordingDevice
{
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        if (std::string(pName) == "SetShadowMatrix" && iCount == 2) aMatrices.push_back(*static_cast<const Matrix44 *>(pArgs[1].pValue));
        return GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
    }
    std::vector<Matrix44> aMatrices;
};

} // namespace

TEST_F(ShadowPassTest, ReceiverPassSetsTheMapsAndDrawsEachKeyOnce)
{
    GFXMaterial *p = Material();
    Object *o = Shape(Vector3(0, 0, -10), { p, p });
    // At 800 units it lies past the fade distance of 700, which shows as 1 in the last argument of
    // its DrawShadow call; the near object gets 0.
    Object *pFar = Shape(Vector3(0, 0, -800), { p, p });            // reaches beyond the fade distance
    m->SetShadowPCFSampleCount(8);
    m->SetShadowDepthBias(0.125f);
    ASSERT_TRUE(A::Select(*m));
    GFXMeshInstance *I = o->GetShapeAttributes()->GetMeshInstance();
    // The keys name subset 1 of object 0 and subset 0 of object 1, so a mix-up of the two halves
    // of a key would pick the wrong draw.
    A::AddReceiverDraw(*m, (0u << 16) | 1u, RenderInfo(o, I, 1, 0.5f));
    A::AddReceiverDraw(*m, (1u << 16) | 0u, RenderInfo(pFar, pFar->GetShapeAttributes()->GetMeshInstance(), 0, 0.5f));

    // The cascaded method, 2, passes the light's direction, no position and a range of -1. The
    // perspective method, 1, passes the position and the range of 40 and no direction. The source
    // below carries all of them, so the call shows which ones the method picks.
    struct Case { const char *sName; uint8_t iMethod, iMaps; bool bSoft; Names aDraws; } aCases[] = {
        { "cascaded, hard", 2, 2, false, { "DrawShadow(0, @, @(nil), -1, 0.125, 0)", "DrawShadow(0, @, @(nil), -1, 0.125, 1)" } },
        { "cascaded, soft", 2, 3, true,  { "DrawShadow(0, @, @(nil), -1, 0.125, 0)", "DrawShadow(0, @, @(nil), -1, 0.125, 1)" } },
        { "perspective",    1, 1, false, { "DrawShadow(0, @(nil), @, 40, 0.125, 0)", "DrawShadow(0, @(nil), @, 40, 0.125, 1)" } },
    };
    for (const Case &c : aCases)
    {
        A::Sources(*m).RemoveAll(false);
        ShadowSource &src = A::AddSource(*m, c.iMethod, c.iMaps);
        src.vViewSpaceDirection = Vector3(0, -1, 0);
        src.vViewSpacePosition = Vector3(1, 2, 3);
        src.fRange = 40.0f;
        for (int e = 0; e < 4; ++e) src.afSplitDistances[e] = 10.0f * (e + 1);
        src.aReceiverDrawKeys.Add((0u << 16) | 1u);
        src.aReceiverDrawKeys.Add((1u << 16) | 0u);
        // Written straight into the manager, so the receiver pass can be run both ways without
        // another selection.
        A::SetSoft(*m, c.bSoft);
        rec.Clear();
        EXPECT_TRUE(A::Receivers(*m, 0)) << c.sName;
        const Names aCalls = rec.Texts();
        // Maps 0 .. count - 1 in the depth slots with their split distances; the other slots emptied
        Names aSlots;
        // Builds the expected slot calls. With two maps, slots 0 and 1 get a depth map and the
        // split distances 10 and 20, and slots 2 and 3 are emptied, so that no map of an earlier
        // source stays bound.
        for (uint8_t e = 0; e < 4; ++e)
        {
            if (e < c.iMaps)
            {
                char b[64];
                std::snprintf(b, sizeof(b), "SetShadowDepthTexture(%d, @%p)", e, static_cast<void *>(A::DepthMap(*m, e)));
                aSlots.push_back(b);
                aSlots.push_back("SetShadowSplitDistance(" + std::to_string(e) + ", " + std::to_string(10 * (e + 1)) + ")");
            }
            else
            {
                aSlots.push_back("SetShadowDepthTexture(" + std::to_string(e) + ", @(nil))");
                aSlots.push_back("SetShadowColorTexture(" + std::to_string(e) + ", @(nil))");
            }
        }
        // After the draws all four slots are emptied, those in use included, so the shadow maps
        // are not left bound when they are next drawn into.
        for (uint8_t e = 0; e < 4; ++e)
        {
            aSlots.push_back("SetShadowDepthTexture(" + std::to_string(e) + ", @(nil))");
            aSlots.push_back("SetShadowColorTexture(" + std::to_string(e) + ", @(nil))");
        }
        EXPECT_EQ(Journal::Only(aCalls, { "SetShadowDepthTexture", "SetShadowColorTexture", "SetShadowSplitDistance" }), aSlots) << c.sName;
        // Hard shadows write colour and alpha to the frame. Soft ones write alpha alone, which the
        // soft pass later replicates, blurs and applies.
        const std::string sRGB = c.bSoft ? "0" : "1";
        EXPECT_TRUE(Journal::InOrder(aCalls, { "SetShadowFadeDistance(700)", "SetShadowClipDistance(1000)", "SetShadowPCFSamples(8)",
                                               "SetShadowNormalAttenuation(0)", "SetMaterial(@(nil))", "SetColorSource(@(nil))",
                                               "SetTangentSource(@(nil))", "SetLightMapSource(@(nil))", "SetLightMap(@(nil))", "EnableFog(1)",
                                               std::string("DrawShadowBegin(") + (c.bSoft ? "1" : "0") + ")",
                                               "SetColorBufferAcces(" + sRGB + ", " + sRGB + ", " + sRGB + ", 1)", "SetDepthBufferAcces(1, 0)",
                                               "DrawShadow", "DrawShadow", "DrawShadowEnd()" })) << c.sName;
        EXPECT_EQ(Masked(Journal::Only(aCalls, { "DrawShadow" })), c.aDraws) << c.sName;
        // Each of the two receivers sets one matrix for each map, so three maps give six.
        EXPECT_EQ(rec.Count("SetShadowMatrix"), 2u * c.iMaps) << c.sName;
    }

    // The shadow matrix of map e is the transpose of (texture matrix e x the receiver's global matrix)
    {
        // The new recorder receives the device's calls from here on, which is why rec is attached
        // again after this block.
        MatrixRecorder oRecorder;
        oRecorder.bRecordOnly = true;
        ShadowSource &src = A::Sources(*m)[0];
        src.amTexture[0].CreateTranslation(Vector3(0.5f, 0.25f, 2.0f));
        o->GetTransform().Update();                                 // as a scene frame leaves it
        EXPECT_TRUE(A::Receiver(*m, 0, (0u << 16) | 1u));
        // The source left by the last case has a single map, so one receiver sets one matrix.
        ASSERT_EQ(oRecorder.aMatrices.size(), 1u);
        Matrix44 mExpected = src.amTexture[0] * o->GetTransform().GetGlobalMatrix();
        mExpected.Transpose();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(static_cast<const float *>(oRecorder.aMatrices[0])[i], static_cast<const float *>(mExpected)[i]) << i;
        // A key with no stored draw makes the receiver step fail instead of being passed over.
        EXPECT_FALSE(A::Receiver(*m, 0, (5u << 16) | 0u));          // unknown key
    }
    GFXDeviceJournal::Attach(&rec);

    // A source that sees no receiver sets nothing
    A::Sources(*m)[0].aReceiverDrawKeys.RemoveAll(false);
    rec.Clear();
    EXPECT_TRUE(A::Receivers(*m, 0));
    EXPECT_TRUE(rec.Texts().empty());
}

TEST_F(ShadowPassTest, WholePassHardAndSoft)
{
    Stage();
    for (bool bSoft : { false, true })
    {
        m->EnableSoftShadows(bSoft);
        m->SetShadowScreenSpaceBlurPassCount(1);
        for (int iFrame = 0; iFrame < 3; ++iFrame)                   // soft textures exist from the second frame
        {
            // The lists are handed over for every frame, and the journal is cleared so that the
            // checks below see the last frame alone.
            Hand();
            rec.Clear();
            EXPECT_TRUE(m->Draw(pCamera)) << bSoft << iFrame;
        }
        EXPECT_EQ(m->IsSoftShadowsEnabled(), bSoft);
        const Names aNames = rec.Names();
        // InOrder accepts other calls in between, so this list gives the outline of a frame: fog
        // and lights, three maps, the receivers, the soft steps, then fog and matrices put back.
        // EnableShadowCasterPass stands twice for each map, once switching on and once off.
        Names aExpected = { "SetFogDensity", "RemoveAllLights", "SetShadowAmbient" };
        if (bSoft) aExpected.push_back("Clear");                     // the alpha of the frame
        for (int e = 0; e < 3; ++e)
            for (const char *p : { "EnableRenderToTexture", "Clear", "EnableShadowCasterPass", "EnableShadowCasterPass", "DisableRenderToTexture" })
                aExpected.push_back(p);
        for (const char *p : { "DrawShadowBegin", "DrawShadow", "DrawShadowEnd" }) aExpected.push_back(p);
        if (bSoft)
            for (const char *p : { "DrawSfxAlphaReplicate", "DrawSfxBlurU", "DrawSfxBlurV", "DrawSfxApplySoftShadows" }) aExpected.push_back(p);
        for (const char *p : { "SetFogDensity", "SetFogColor", "SetViewMatrix", "SetProjMatrix" }) aExpected.push_back(p);
        EXPECT_TRUE(Journal::InOrder(aNames, aExpected)) << bSoft;
        EXPECT_EQ(rec.Count("DrawShadow"), 1u) << bSoft;              // one receiver subset, one source
        // Three binds for the maps, and in soft mode three more for the replicate step and the two
        // halves of the single blur pass.
        EXPECT_EQ(rec.Count("EnableRenderToTexture"), bSoft ? 3u + 3u : 3u) << bSoft;
        EXPECT_GE(rec.Count("Draw"), 1u) << bSoft;                    // the box in at least one cascade
        EXPECT_TRUE(Journal::Only(rec.Texts(), { "DrawShadowBegin" }) == Names{ std::string("DrawShadowBegin(") + (bSoft ? "1" : "0") + ")" });
    }
}

TEST_F(ShadowPassTest, AFailedBufferDestroysAllAndFramesGoOnWithoutShadowsUntilASettingChanges)
{
    Stage();
    // Answers 1 and then 0: the first map is made and logged and the second fails, so the last
    // line in the log is that of the first map.
    rec.oAnswers["CreateRenderToTextureObject"] = { 1, 0 };          // the second of three slots fails
    {
        LogCapture oLog;
        EXPECT_FALSE(m->Draw(pCamera));
        ASSERT_FALSE(oLog.aLines.empty());
        EXPECT_EQ(oLog.aLines.back(), "Created depth shadow texture : 512x512");
    }
    // The map that was made is released as well, so the manager is never left with some of its
    // cascades.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(A::DepthMap(*m, i), nullptr) << i;
    // Later frames draw nothing and try nothing
    rec.Clear();
    // The failure is remembered. Without that, each frame would try to make the buffers again.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->Draw(pCamera));
    EXPECT_EQ(rec.Count("CreateRenderToTextureObject"), 0u);
    EXPECT_EQ(rec.Count("SetFogDensity"), 0u);
    EXPECT_EQ(rec.Count("DrawShadow"), 0u);
    // A setting change tries again
    m->SetShadowMapSize(256);
    // Succeeds without another Hand, so the lists handed over by Stage have outlived the frames
    // that failed.
    EXPECT_TRUE(m->Draw(pCamera));
    EXPECT_EQ(rec.Count("CreateRenderToTextureObject"), 3u);
    EXPECT_EQ(rec.Count("DrawShadow"), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_NE(A::DepthMap(*m, i), nullptr) << i;
}

TEST_F(ShadowPassTest, DrawNeedsEverything)
{
    Stage();
    m->EnableSoftShadows(false);
    // White ambient light leaves nothing for a shadow to darken, so the pass is skipped. The test
    // looks at the three colour channels and not at alpha: 0xFFFFFF00 is skipped too, while
    // 0xFFFFFEFF, with blue at 254, is drawn.
    struct Case { const char *sName; bool bCaster, bReceiver, bLight; uint32_t iAmbient; void (*fEdit)( GFXDevice::Caps & ); bool bDraws; } aCases[] = {
        { "everything",        true,  true,  true,  0x000000FF, []( GFXDevice::Caps & ) { }, true },
        { "no caster",         false, true,  true,  0x000000FF, []( GFXDevice::Caps & ) { }, false },
        { "no receiver",       true,  false, true,  0x000000FF, []( GFXDevice::Caps & ) { }, false },
        { "no light",          true,  true,  false, 0x000000FF, []( GFXDevice::Caps & ) { }, false },
        { "white ambient",     true,  true,  true,  0xFFFFFFFF, []( GFXDevice::Caps & ) { }, false },
        { "white, alpha 0",    true,  true,  true,  0xFFFFFF00, []( GFXDevice::Caps & ) { }, false },
        { "nearly white",      true,  true,  true,  0xFFFFFEFF, []( GFXDevice::Caps & ) { }, true },
        { "software renderer", true,  true,  true,  0x000000FF, []( GFXDevice::Caps &c ) { c.bHardwareRendering = false; }, false },
        { "no comparison",     true,  true,  true,  0x000000FF, []( GFXDevice::Caps &c ) { c.bShadowComparison = false; }, false },
    };
    for (const Case &c : aCases)
    {
        // Undoes the capability edit of the row before.
        Force(GFXDevice::kDriverOpenGL);
        c.fEdit(d->MutableCaps());
        s->SetShadowAmbientColor(Color(c.iAmbient));
        Hand(c.bCaster, c.bReceiver, c.bLight);
        rec.Clear();
        EXPECT_EQ(m->Draw(pCamera), c.bDraws) << c.sName;
        EXPECT_EQ(rec.Count("DrawShadow"), c.bDraws ? 1u : 0u) << c.sName;
        // A refused frame must not touch the device at all, so the conditions have to be checked
        // before the first call.
        if (!c.bDraws) { EXPECT_TRUE(rec.Texts().empty()) << c.sName; }
    }
    // Disabled: the lists empty and additions are ignored until enabled again
    m->Enable(false);
    // Disabling empties what had already been handed over. Enabling again does not bring it back,
    // so the single light added at the end makes a count of 1.
    EXPECT_TRUE(m->GetShadowCasters().IsEmpty() && m->GetShadowReceivers().IsEmpty() && m->GetShadowLights().IsEmpty());
    m->AddShadowCaster(oBox);
    m->AddShadowReceiver(oGround);
    m->AddShadowLight(oLight);
    EXPECT_TRUE(m->GetShadowCasters().IsEmpty() && m->GetShadowReceivers().IsEmpty() && m->GetShadowLights().IsEmpty());
    EXPECT_FALSE(m->Draw(pCamera));
    m->Enable(true);
    m->AddShadowLight(oLight);
    EXPECT_EQ(m->GetShadowLights().GetCount(), 1u);
}

TEST_F(ShadowPassTest, DrawClipsTheCameraFrustumAndRestoresFogMatricesAndViewport)
{
    ObjectCameraAttributes *pAttributes = pCamera->GetCameraAttributes();
    // The clip range is set before Stage, which computes the camera's matrices and copies its
    // frustum.
    pAttributes->SetClipMin(0.5f);
    pAttributes->SetClipMax(300.0f);
    Stage();
    s->SetFogDensity(0.004f);
    s->SetFogColor(Color(0x336699FF));
    s->SetShadowAmbientColor(Color(0x000000FF));
    m->EnableSoftShadows(false);
    // A viewport that covers just part of the target, so that the check at the end can tell a
    // restored viewport from a full one.
    d->GetCurrentRenderTarget()->GetViewport()->Set(0.25f, 0.0f, 0.5f, 1.0f);
    // The far plane is the nearer of the camera's own and the near distance plus the clip
    // distance. A clip distance of 1000 leaves the camera's 300; one of 50 gives 0.5 + 50 = 50.5.
    for (auto [fClip, fPlane] : { std::pair<float, float>{ 1000.0f, 300.0f }, { 50.0f, 50.5f } })
    {
        m->SetClipDistance(fClip);
        for (bool bDistanceFog : { false, true })
        {
            s->SetUseDistanceFog(bDistanceFog);
            Hand();
            rec.Clear();
            EXPECT_TRUE(m->Draw(pCamera));
            // The camera looks down -Z from the origin: the far plane keeps z >= -d
            const Plane &p = A::ClippedFrustum(*m).GetPlane(4);
            // The point lies 0.01 in front of the expected far plane, so its distance must be
            // about +0.01. This checks both the plane's place and that its normal points inwards.
            EXPECT_NEAR(p.ComputePointDistance(Vector3(0.0f, 0.0f, -fPlane + 0.01f)), 0.01f, 1e-4f);
            // The pass uses white fog, with the scene's density when distance fog is in use and
            // 0.001 otherwise, then puts the scene's density and colour back. The densities appear
            // as their float values, hence 0.00400000019.
            EXPECT_EQ(Journal::Only(rec.Texts(), { "SetFogDensity", "SetFogColor", "EnableFog", "EnableDistanceFog", "EnableHeightFog" }),
                      (Names{ bDistanceFog ? "SetFogDensity(0.00400000019, 0.5, 300)" : "SetFogDensity(0.00100000005, 0.5, 300)",
                              "SetFogColor(" + Text(0xFFFFFFFF) + ")", "EnableFog(0)", "EnableDistanceFog(1)", "EnableHeightFog(0)",
                              "EnableFog(0)", "EnableFog(0)", "EnableFog(0)", "EnableFog(1)",      // the casters of three maps, the receivers
                              "SetFogDensity(0.00400000019, 0.5, 300)", "SetFogColor(" + Text(0x336699FF) + ")" }));
            EXPECT_TRUE(Journal::InOrder(rec.Texts(), { "RemoveAllLights()", "SetShadowAmbient(" + Text(0x000000FF) + ")", "DrawShadowEnd()",
                                                        "SetViewMatrix", "SetProjMatrix" }));
            const GFXViewport *v = d->GetCurrentRenderTarget()->GetViewport();
            EXPECT_TRUE(v->fX == 0.25f && v->fY == 0.0f && v->fWidth == 0.5f && v->fHeight == 1.0f);
        }
    }
}

TEST_F(ShadowPassTest, SteadyFramesAllocateNothing)
{
    Stage();
    for (bool bSoft : { false, true })
    {
        m->EnableSoftShadows(bSoft);
        // Each mode gets its own warm-up, because switching to soft shadows makes further
        // textures. Counting starts once three frames have gone through.
        for (int i = 0; i < 3; ++i) { Hand(); rec.Clear(); ASSERT_TRUE(m->Draw(pCamera)); }     // buffers, textures, records made
        rec.Clear();
        const uint32_t nBefore = Memory::GetAllocCount(), iSizeBefore = Memory::GetAllocSize();
        for (int i = 0; i < 20; ++i) { Hand(); EXPECT_TRUE(m->Draw(pCamera)); }
        EXPECT_EQ(Memory::GetAllocCount(), nBefore) << bSoft;
        EXPECT_EQ(Memory::GetAllocSize(), iSizeBefore) << bSoft;
        rec.Clear();
    }
}

namespace {

// Captures the current target's viewport at each clear
struct ViewportRecorder : GFXRecordingDevice
{
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        if (std::string(pName) == "Clear" && pTarget != nullptr) aViewports.push_back(*pTarget->GetViewport());
        return GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
    }
    GFXRenderTarget *pTarget = nullptr;
    std::vector<GFXViewport> aViewports;
};

} // namespace

TEST_F(ShadowPassTest, CascadesThroughTheFrameBufferCopyTheFrameFirstAndDrawInItsCorner)
{
    Stage();
    m->EnableSoftShadows(false);
    // A map of 128 fits into the frame of 256x192, which it has to when it is drawn in the frame's
    // corner.
    m->SetShadowMapSize(128);
    d->bFramebufferRestore = true;
    d->GetCurrentRenderTarget()->GetViewport()->Set(0.5f, 0.5f, 0.5f, 0.5f);
    {
        ViewportRecorder oRecorder;
        oRecorder.bRecordOnly = true;
        oRecorder.pTarget = d->GetCurrentRenderTarget();
        // One refusal for each of the three cascades.
        oRecorder.oAnswers["EnableRenderToTexture"] = { 0, 0, 0 };   // the maps do not bind: drawn in the frame's corner
        EXPECT_TRUE(m->Draw(pCamera));
        // Three maps, each cleared in the corner (128 / 256 of the width, 128 / 192 of the height) and
        // the frame cleared back over the whole target; the frame restored from its copy afterwards
        ASSERT_EQ(oRecorder.aViewports.size(), 6u);
        for (int e = 0; e < 3; ++e)
        {
            // Clears come in pairs: the even entry is the map's corner, the odd one the whole
            // target. The height of 128 / 192 has no exact float value, so it is compared with a
            // tolerance.
            const GFXViewport &v = oRecorder.aViewports[2 * e];
            EXPECT_TRUE(v.fX == 0.0f && v.fY == 0.0f && v.fWidth == 0.5f && std::fabs(v.fHeight - 128.0f / 192.0f) < 1e-6f) << e;
            EXPECT_TRUE(oRecorder.aViewports[2 * e + 1].HasFullArea()) << e;
        }
        // Drawing the maps has overwritten the frame, so its copy has to be drawn back before the
        // receivers go on top. One restore after the last map is enough, which the count below
        // confirms.
        EXPECT_TRUE(Journal::InOrder(oRecorder.Names(), { "Clear", "Clear", "Clear", "Clear", "Clear", "Clear", "DrawSfxColorCopy", "DrawShadowBegin" }));
        EXPECT_EQ(oRecorder.Count("DrawSfxColorCopy"), 1u);
    }
    // The local recorder is gone, so the fixture's journal has to take over again before anything
    // else calls the device.
    GFXDeviceJournal::Attach(&rec);
    const GFXViewport *v = d->GetCurrentRenderTarget()->GetViewport();
    // The viewport set before the frame is back, although the pass moved it to the corner and to
    // the full target three times.
    EXPECT_TRUE(v->fX == 0.5f && v->fY == 0.5f && v->fWidth == 0.5f && v->fHeight == 0.5f);
    d->bFramebufferRestore = false;
}
