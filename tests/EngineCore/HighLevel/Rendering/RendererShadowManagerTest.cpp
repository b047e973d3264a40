#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/RendererFixture.h"

#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

class RendererTestAccess
{
public:
    static void SetScene( Renderer *r, Scene *s )                   { r->pScene = s; }
};

struct RendererShadowManagerTestAccess
{
    using M = RendererShadowManager;
    static bool         Select          ( M &m )                    { return m.SetupBestShadowingMethod(); }
    static bool         Check           ( M &m )                    { return m.CheckCapabilities(); }
    static uint8_t      MaxCascades     ( const M &m )              { return m.iMaxCascades; }
    static uint8_t      MaxPCFSamples   ( const M &m )              { return m.iMaxPCFSamples; }
    static GFXTexture  *DepthMap        ( const M &m, int i )       { return m.apShadowDepthMaps[i]; }
    static GFXTexture  *ColorMap        ( const M &m, int i )       { return m.apShadowColorMaps[i]; }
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
};

}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;
using A = RendererShadowManagerTestAccess;

namespace {

using Names = std::vector<std::string>;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }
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
        if (HasFatalFailure()) return;
        rec.bRecordOnly = false;
        d = std::make_unique<GFXDeviceTestAccess>();
        ASSERT_TRUE(d->Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, true));
        if (d->GetCurrentRenderTarget() == nullptr) d->SetRenderTarget(d->GetDefaultRenderTarget());
        ASSERT_NE(d->GetCurrentRenderTarget(), nullptr);
        pSavedDevice = k.pGFXDevice;
        k.pGFXDevice = d.get();
        Force(GFXDevice::kDriverOpenGL);
        rs = std::make_unique<Renderer>(d.get());
        m = rs->GetShadowManager();
        ASSERT_NE(m, nullptr);
        rec.Clear();
        rec.bRecordOnly = true;
    }
    void TearDown( ) override
    {
        rec.bRecordOnly = false;
        rs.reset();
        if (d)
        {
            d->SetDriver(GFXDevice::kDriverNULL);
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
        c.bShadowColorMapUnneeded = e == GFXDevice::kDriverOpenGL || e == GFXDevice::kDriverDirect3D9;
        c.iMaxTextureSize = c.iMaxRectangleTextureSize = 2048;
        c.bNonPowerOfTwoTextures = true;
        c.eColorFormat32 = 3;
        d->EnableVertexPrograms(true);
        d->EnableFragmentPrograms(true);
        rec.bRecordOnly = bRecordOnly;
    }

    std::unique_ptr<GFXDeviceTestAccess> d;
    std::unique_ptr<Renderer> rs;
    RendererShadowManager *m = nullptr;
    GFXDevice *pSavedDevice = nullptr;
};

} // namespace

TEST_F(ShadowManagerTest, ConstructionValuesAndTheRendererSetUp)
{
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
    for (const GFXColor &c : { p->GetEmissive(), p->GetAmbient(), p->GetDiffuse(), p->GetSpecular() }) EXPECT_EQ(c.GetR8G8B8A8(), 0x000000FFu);
    EXPECT_TRUE(p->UseDepthWrite());
    EXPECT_FALSE(p->UseFog());
    EXPECT_EQ(p->GetOpacity(), 1.0f);
    EXPECT_FALSE(A::ZeroToOneDepth(*m));
    for (uint8_t e : { 4, 5, 9, 8 })
    {
        d->SetDriver(GFXDevice::Driver(e));
        d->fShadowDepthBias = 0.25f * e;
        Renderer r2(d.get());
        EXPECT_EQ(A::ZeroToOneDepth(*r2.GetShadowManager()), e != 8) << int(e);
        EXPECT_EQ(r2.GetShadowManager()->GetShadowDepthBias(), 0.25f * e);
    }
    d->fShadowDepthBias = 0.0f;
}

TEST_F(ShadowManagerTest, SettersClampPerDriver)
{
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
        EXPECT_TRUE(A::Check(*m)) << c.sName;
        EXPECT_EQ(m->SupportDepthShadows(), c.bDepth) << c.sName;
        EXPECT_EQ(m->SupportSoftShadows(), c.bSoft) << c.sName;
        EXPECT_EQ(A::MaxPCFSamples(*m), c.iPCF) << c.sName;
        EXPECT_EQ(A::MaxCascades(*m), c.iCascades) << c.sName;
        d->MutableCaps().bSecondRectangleTextures = false;
    }
    // Programs not in use: no soft shadows
    Force(GFXDevice::kDriverOpenGL);
    d->MutableCaps().bFragmentPrograms = false;
    rec.bRecordOnly = false;
    d->EnableFragmentPrograms(true);
    EXPECT_TRUE(A::Check(*m));
    EXPECT_FALSE(m->SupportSoftShadows());
    // A device not initialised fails the check and clears both flags
    d->SetInitialized(false);
    EXPECT_FALSE(A::Check(*m));
    EXPECT_FALSE(m->SupportDepthShadows());
    EXPECT_FALSE(m->SupportSoftShadows());
    d->SetInitialized(true);
    RendererShadowManager s;
    EXPECT_FALSE(A::Check(s));                                      // no renderer
}

TEST_F(ShadowManagerTest, MethodSelectionSequences)
{
    struct Step { void (*fSet)( RendererShadowManager &, GFXDeviceTestAccess & ); Names aLog; };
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
        rs.reset();
        Force(GFXDevice::Driver(c.iDriver));
        rs = std::make_unique<Renderer>(d.get());
        m = rs->GetShadowManager();
        for (size_t i = 0; i < c.aSteps.size(); ++i)
        {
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
        d->MutableCaps().bShadowColorMapUnneeded = c.bColorUnneeded;
        rs = std::make_unique<Renderer>(d.get());
        m = rs->GetShadowManager();
        rec.Clear();
        ASSERT_TRUE(A::Select(*m)) << c.sName;
        const uint8_t n = m->GetShadowCascadeCount();
        EXPECT_EQ(rec.Count("CreateRenderToTextureObject"), size_t(n) + (m->IsSoftShadowsEnabled() ? 0u : 0u)) << c.sName;
        for (int i = 0; i < 4; ++i)
        {
            GFXTexture *pDepth = A::DepthMap(*m, i), *pColor = A::ColorMap(*m, i);
            if (i >= n) { EXPECT_EQ(pDepth, nullptr); EXPECT_EQ(pColor, nullptr); continue; }
            ASSERT_NE(pDepth, nullptr) << c.sName << " " << i;
            EXPECT_EQ(pDepth->GetFormat(), GFXTexture::kFormatDepth16);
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
    rec.bRecordOnly = false;
    d->EnableFragmentPrograms(true);
    rec.bRecordOnly = true;
    rs = std::make_unique<Renderer>(d.get());
    m = rs->GetShadowManager();
    EXPECT_FALSE(A::Select(*m));
    EXPECT_EQ(A::DepthMap(*m, 0), nullptr);
}

TEST_F(ShadowManagerTest, AFailedBufferDestroysAllAndFramesGoOnWithoutShadowsUntilASettingChanges)
{
    Scene *s = NewScene();
    Object *pCamera = AddCamera(s, true);
    ASSERT_NE(pCamera, nullptr);
    RendererTestAccess::SetScene(rs.get(), s);
    for (RendererShadowManager *p : { m })
    {
        p->AddShadowCaster(pCamera);
        p->AddShadowReceiver(pCamera);
        p->AddShadowLight(pCamera);
    }
    A::SetSourceCount(*m, 1);
    rec.oAnswers["CreateRenderToTextureObject"] = { 1, 0 };          // the second of three slots fails
    {
        LogCapture oLog;
        EXPECT_FALSE(m->Draw(pCamera));
        EXPECT_EQ(oLog.aLines.back(), "Created depth shadow texture : 512x512");
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(A::DepthMap(*m, i), nullptr) << i;
    // Later frames draw nothing and try nothing
    rec.Clear();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->Draw(pCamera));
    EXPECT_EQ(rec.Count("CreateRenderToTextureObject"), 0u);
    EXPECT_EQ(rec.Count("SetFogDensity"), 0u);
    // A setting change tries again
    m->SetShadowMapSize(256);
    EXPECT_TRUE(m->Draw(pCamera));
    EXPECT_EQ(rec.Count("CreateRenderToTextureObject"), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NE(A::DepthMap(*m, i), nullptr) << i;
}

TEST_F(ShadowManagerTest, DrawNeedsEverything)
{
    Scene *s = NewScene();
    Object *pCamera = AddCamera(s, true);
    ASSERT_NE(pCamera, nullptr);
    RendererTestAccess::SetScene(rs.get(), s);
    A::SetSourceCount(*m, 1);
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
        Force(GFXDevice::kDriverOpenGL);
        c.fEdit(d->MutableCaps());
        s->SetShadowAmbientColor(Color(c.iAmbient));
        m->Reset();
        A::SetSourceCount(*m, 1);
        if (c.bCaster) m->AddShadowCaster(pCamera);
        if (c.bReceiver) m->AddShadowReceiver(pCamera);
        if (c.bLight) m->AddShadowLight(pCamera);
        rec.Clear();
        EXPECT_EQ(m->Draw(pCamera), c.bDraws) << c.sName;
        EXPECT_EQ(rec.Count("SetShadowAmbient"), c.bDraws ? 1u : 0u) << c.sName;
        if (!c.bDraws) { EXPECT_EQ(rec.Count("SetViewMatrix"), 0u) << c.sName; }
    }
    // Disabled: the lists empty and additions are ignored until enabled again
    m->Enable(false);
    EXPECT_TRUE(m->GetShadowCasters().IsEmpty() && m->GetShadowReceivers().IsEmpty() && m->GetShadowLights().IsEmpty());
    m->AddShadowCaster(pCamera);
    m->AddShadowReceiver(pCamera);
    m->AddShadowLight(pCamera);
    EXPECT_TRUE(m->GetShadowCasters().IsEmpty() && m->GetShadowReceivers().IsEmpty() && m->GetShadowLights().IsEmpty());
    EXPECT_FALSE(m->Draw(pCamera));
    m->Enable(true);
    m->AddShadowLight(pCamera);
    EXPECT_EQ(m->GetShadowLights().GetCount(), 1u);
}

TEST_F(ShadowManagerTest, DrawClipsTheCameraFrustumAndRestoresFogMatricesAndViewport)
{
    Scene *s = NewScene();
    Object *pCamera = AddCamera(s, true);
    ASSERT_NE(pCamera, nullptr);
    RendererTestAccess::SetScene(rs.get(), s);
    ObjectCameraAttributes *pAttributes = pCamera->GetCameraAttributes();
    pAttributes->SetClipMin(0.5f);
    pAttributes->SetClipMax(300.0f);
    s->SetFogDensity(0.004f);
    s->SetFogColor(Color(0x336699FF));
    s->SetShadowAmbientColor(Color(0x000000FF));
    m->AddShadowCaster(pCamera);
    m->AddShadowReceiver(pCamera);
    m->AddShadowLight(pCamera);
    A::SetSourceCount(*m, 1);
    m->EnableSoftShadows(false);
    for (auto [fClip, fPlane] : { std::pair<float, float>{ 1000.0f, 300.0f }, { 50.0f, 50.5f } })
    {
        m->SetClipDistance(fClip);
        for (bool bDistanceFog : { false, true })
        {
            s->SetUseDistanceFog(bDistanceFog);
            rec.Clear();
            EXPECT_TRUE(m->Draw(pCamera));
            // The camera looks down -Z from the origin: the far plane keeps z >= -d
            const Plane &p = A::ClippedFrustum(*m).GetPlane(4);
            EXPECT_NEAR(p.ComputePointDistance(Vector3(0.0f, 0.0f, -fPlane + 0.01f)), 0.01f, 1e-4f);
            EXPECT_EQ(Journal::Only(rec.Texts(), { "SetFogDensity", "SetFogColor", "EnableFog", "EnableDistanceFog", "EnableHeightFog" }),
                      (Names{ bDistanceFog ? "SetFogDensity(0.00400000019, 0.5, 300)" : "SetFogDensity(0.00100000005, 0.5, 300)", "SetFogColor(" + Text(0xFFFFFFFF) + ")",
                              "EnableFog(0)", "EnableDistanceFog(1)", "EnableHeightFog(0)",
                              "SetFogDensity(0.00400000019, 0.5, 300)", "SetFogColor(" + Text(0x336699FF) + ")" }));
            EXPECT_TRUE(Journal::InOrder(rec.Texts(), { "RemoveAllLights", "SetShadowAmbient(" + Text(0x000000FF) + ")", "SetViewMatrix", "SetProjMatrix" }));
        }
    }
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

    struct Case { uint8_t u, v; uint16_t w, h; bool bLog; } aCases[] = {
        { 1, 1, kWidth / 2, kHeight / 2, false }, { 2, 1, kWidth / 4, kHeight / 2, true }, { 2, 0, kWidth / 4, kHeight, true },
        { 0, 3, kWidth, kHeight / 8, true },
    };
    for (const Case &c : aCases)
    {
        m->SetShadowScreenSpaceBlurBufferDownScaleU(c.u);
        m->SetShadowScreenSpaceBlurBufferDownScaleV(c.v);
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
        EXPECT_EQ(rec.Count("CreateRenderToTextureObject"), c.bLog ? 2u : 0u);
    }

    // A failed adjustment destroys them and turns soft shadows off for the pass; the next selection
    // switches back and makes them again
    m->SetShadowScreenSpaceBlurBufferDownScaleU(1);
    ASSERT_TRUE(A::Select(*m));
    rec.oAnswers["CreateRenderToTextureObject"] = { 0 };
    EXPECT_TRUE(A::PrepareSoft(*m));
    EXPECT_FALSE(m->IsSoftShadowsEnabled());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(A::SoftTexture(*m, i), nullptr);
    LogCapture oLog;
    ASSERT_TRUE(A::Select(*m));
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
        ASSERT_TRUE(A::PrepareSoft(*m));
        ASSERT_TRUE(A::Select(*m));
        ASSERT_TRUE(m->IsSoftShadowsEnabled()) << int(e);
        rec.Clear();
        EXPECT_TRUE(A::PrepareSoft(*m));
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
            const std::string a = "@" + [&] { char b[32]; std::snprintf(b, sizeof(b), "%p", static_cast<void *>(A::SoftTexture(*m, 0))); return std::string(b); }();
            const std::string b = "@" + [&] { char s[32]; std::snprintf(s, sizeof(s), "%p", static_cast<void *>(A::SoftTexture(*m, 1))); return std::string(s); }();
            Names aExpected = { "EnableRenderToTexture", "DrawSfxAlphaReplicate", "DisableRenderToTexture" };
            for (int i = 0; i < 2; ++i)
                for (const std::string &s : Names{ "EnableRenderToTexture", "DrawSfxBlurU(" + a + ", 0, 1, 1)", "DisableRenderToTexture",
                                                   "EnableRenderToTexture", "DrawSfxBlurV(" + b + ", 0, 1, 1)", "DisableRenderToTexture" })
                    aExpected.push_back(s);
            if (bRestore) aExpected.push_back("DrawSfxColorCopy");
            aExpected.push_back("DrawSfxApplySoftShadows(" + a + ")");
            auto aPasses = Journal::Only(rec.Texts(), { "EnableRenderToTexture", "DisableRenderToTexture", "DrawSfxAlphaReplicate", "DrawSfxBlurU",
                                                        "DrawSfxBlurV", "DrawSfxColorCopy", "DrawSfxApplySoftShadows" });
            for (std::string &s : aPasses)
                if (s.rfind("DrawSfxBlur", 0) != 0 && s.rfind("DrawSfxApply", 0) != 0) s = Journal::NameOf(s);
            EXPECT_EQ(aPasses, aExpected) << int(e) << " restore " << bRestore;
        }
        d->bFramebufferRestore = false;
    }
    // Without soft shadows neither step draws
    m->EnableSoftShadows(false);
    ASSERT_TRUE(A::Select(*m));
    rec.Clear();
    EXPECT_TRUE(A::PrepareSoft(*m));
    EXPECT_TRUE(A::ApplySoft(*m));
    EXPECT_TRUE(rec.Texts().empty());
}
