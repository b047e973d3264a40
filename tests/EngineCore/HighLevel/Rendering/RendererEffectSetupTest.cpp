// The renderer's full-screen effect set-up: which effects of the current render target a camera
// pass turns on, with which parameters, from the scene and the camera.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "support/GFXDrawFixtures.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/RendererFixture.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

class RendererTestAccess
{
public:
    static void SetScene( Renderer &r, Scene *s )                   { r.pScene = s; }
    static bool PrepareFSFX( Renderer &r, Object *c )               { return r.PrepareFSFX(c); }
};

}} // namespace Corvane::EngineCore

namespace {

using RT = GFXRenderTarget;
using TA = GFXRenderTargetTestAccess;

constexpr float kUntouched = -7.0f;                                 // every parameter before a set-up

// A volume texture (colour grading look-up tables must be volumes)
struct Volume : DrawFixtures::Texture
{
    explicit Volume( GFXHandle h ) : DrawFixtures::Texture(h) { iWidth = iHeight = iDepth = 4; }
};

float Above( float f ) { return std::nextafter(f, 1e9f); }

class RendererEffectSetupTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        pFactory = k.pResourceFactory;
        pTexture = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(Resource::kTypeTexture));
        pMesh = static_cast<GFXMesh *>(pFactory->CreateTemporaryResource(Resource::kTypeMesh));
        ASSERT_TRUE(pTexture && pMesh);
        ASSERT_TRUE(GFXPixelMap::Create(&pMapWithTexture));
        ASSERT_NE(pMapWithTexture->GetTexture(), nullptr);
        // A pixel map made while there is no factory has no texture
        k.pResourceFactory = nullptr;
        const bool bMade = GFXPixelMap::Create(&pMapWithoutTexture);
        k.pResourceFactory = pFactory;
        ASSERT_TRUE(bMade);
        ASSERT_EQ(pMapWithoutTexture->GetTexture(), nullptr);
    }
    void TearDown( ) override
    {
        // The target's counted inputs go before the resources they point at.
        pTarget->SetFSFXDistortionMapTexture(nullptr);
        pTarget->SetFSFXDistortionMesh(nullptr);
        pTarget->SetFSFXColorGradingLookUpTexture0(nullptr);
        pTarget->SetFSFXColorGradingLookUpTexture1(nullptr);
        for (Scene *s : aScenes) s->Release();
        aScenes.clear();
        pMapWithTexture->Release();
        pMapWithoutTexture->Release();
        pTexture->Release();
        pMesh->Release();
        RendererFixture::TearDown();
    }

    // Every kind supported (unless masked) and enabled, every parameter at kUntouched, the target's
    // distortion map and mesh set: the set-up must turn off and release what it does not want.
    void Prime( uint32_t iUnsupported )
    {
        for (uint32_t e = 0; e < RT::kFSFXTypeCount; ++e)
        {
            TA::Supported(*pTarget, e) = (iUnsupported & (1u << e)) == 0;
            pTarget->EnableFSFX(RT::FSFXType(e), true);
        }
        for (uint32_t i = 0; i < RT::kFSFXParamCount; ++i) pTarget->SetFSFXParameter(RT::FSFXParameter(i), kUntouched);
        pTarget->SetFSFXDistortionMapTexture(pTexture);
        pTarget->SetFSFXDistortionMesh(pMesh);
    }
    uint32_t EnabledMask( ) const
    {
        uint32_t m = 0;
        for (uint32_t e = 0; e < RT::kFSFXTypeCount; ++e) m |= pTarget->IsFSFXEnabled(RT::FSFXType(e)) ? 1u << e : 0u;
        return m;
    }

    ResourceFactory *pFactory = nullptr;
    GFXTexture *pTexture = nullptr;
    GFXMesh *pMesh = nullptr;
    GFXPixelMap *pMapWithTexture = nullptr, *pMapWithoutTexture = nullptr;
    Volume oLUT { 901 }, oPreviousLUT { 902 };
};

constexpr uint32_t Bit( RT::FSFXType e ) { return 1u << e; }
constexpr uint32_t kGrid = Bit(RT::kFSFXTypeDistortionGrid);       // never touched: stays enabled

} // namespace

TEST_F(RendererEffectSetupTest, EffectTable)
{
    using S = Scene;
    using C = ObjectCameraAttributes;
    struct Row
    {
        const char *sName;
        std::function<void( S &, C & )> fSetup;
        uint32_t iOn;                                               // enabled afterwards (the grid aside)
        std::map<uint32_t, float> oParams;                          // parameters checked (others: untouched unless listed)
        uint32_t iUnsupported = 0;
    };
    const float fFocus = (std::max(10.0f, 0.1f + 0.001f) - 0.1f) / (1000.0f - 0.1f);
    const float fFocusEnd = (std::max(500.0f, 0.1f + 0.001f) - 0.1f) / (1000.0f - 0.1f);
    const std::vector<Row> aRows = {
        { "no effects", [](S &, C &) { }, 0, { } },
        { "bloom at the exposure threshold", [](S &s, C &) { s.SetBloomExposure(0.001f); s.SetBloomThreshold(0.5f); }, 0, { } },
        { "bloom above it", [](S &s, C &) { s.SetBloomExposure(Above(0.001f)); s.SetBloomThreshold(0.5f); s.SetBloomBlurPasses(2.0f);
                                            s.SetBloomColoring(0.25f); s.SetBloomMotionBlur(0.75f); },
          Bit(RT::kFSFXTypeBloom), { { 0, Above(0.001f) }, { 1, 0.5f }, { 2, 2.0f }, { 3, kUntouched }, { 4, 0.25f }, { 5, 0.75f } } },
        { "bloom threshold 0.999", [](S &s, C &) { s.SetBloomExposure(1.0f); s.SetBloomThreshold(0.999f); }, 0, { { 0, kUntouched } } },
        { "levels at the threshold", [](S &s, C &) { s.SetLevelsMaster(0.001f); }, 0, { } },
        { "levels above it", [](S &s, C &) { s.SetLevelsMaster(0.5f); s.SetLevelsRed(0.25f); s.SetLevelsGreen(1.5f); s.SetLevelsBlue(2.0f); },
          Bit(RT::kFSFXTypeLevels), { { 6, 0.5f }, { 7, 0.25f }, { 8, 1.5f }, { 9, 2.0f } } },
        { "levels unsupported", [](S &s, C &) { s.SetLevelsMaster(0.5f); }, 0, { { 6, 0.5f } }, Bit(RT::kFSFXTypeLevels) },
        { "saturation", [](S &s, C &) { s.SetSaturationMaster(Above(0.001f)); }, Bit(RT::kFSFXTypeSaturation), { { 10, Above(0.001f) } } },
        { "monochrome", [](S &s, C &) { s.SetMonochromeMaster(0.5f); s.SetMonochromeGreen(0.25f); },
          Bit(RT::kFSFXTypeMonochrome), { { 15, 0.5f }, { 17, 0.25f } } },
        { "motion blur at the threshold", [](S &, C &c) { c.SetMotionBlurAmount(0.001f); }, 0, { } },
        { "motion blur", [](S &, C &c) { c.SetMotionBlurAmount(0.5f); }, Bit(RT::kFSFXTypeMotionBlur), { { 14, 0.5f } } },
        { "depth blur, focus window over the whole range", [](S &, C &c) { c.SetDepthBlurAmount(0.5f); c.SetDepthBlurFocusMin(0.0f);
                                                                          c.SetDepthBlurFocusMax(9999.0f); }, 0, { } },
        { "depth blur, focus from 10", [](S &, C &c) { c.SetDepthBlurAmount(0.5f); c.SetDepthBlurFocusMin(10.0f); c.SetDepthBlurFocusMax(500.0f); },
          Bit(RT::kFSFXTypeDepthBlur), { { 19, 0.5f }, { 20, fFocus }, { 21, fFocusEnd }, { 22, 0.1f }, { 23, 1000.0f } } },
        { "depth blur, no amount", [](S &, C &c) { c.SetDepthBlurFocusMin(10.0f); }, 0, { } },
        { "SSAO without distance", [](S &s, C &) { s.SetSSAOMaster(1.0f); s.SetSSAODistance(0.0f); }, 0, { } },
        { "SSAO", [](S &s, C &) { s.SetSSAOMaster(1.0f); s.SetSSAODistance(2.0f); s.SetSSAOSamples(16.0f); s.SetSSAOBlue(0.5f); },
          Bit(RT::kFSFXTypeSSAO), { { 24, 1.0f }, { 25, 2.0f }, { 26, 16.0f }, { 32, 0.5f }, { 33, 0.1f }, { 34, 1000.0f } } },
        { "distortion at the threshold", [](S &, C &c) { c.SetDistortionAmount(1.0f); c.SetDistortionAmplitude(0.001f); }, 0, { } },
        { "distortion", [](S &, C &c) { c.SetDistortionAmount(0.5f); c.SetDistortionAmplitude(0.004f); c.SetDistortionTiling(3.0f); },
          Bit(RT::kFSFXTypeDistortion), { { 35, 0.5f }, { 36, 0.004f }, { 38, 3.0f } } },
        { "depth outline at 1e-6", [](S &s, C &) { s.SetDepthOutlineMaster(1e-6f); s.SetDepthOutlineThickness(1.0f); }, 0, { } },
        { "depth outline", [](S &s, C &) { s.SetDepthOutlineMaster(Above(1e-6f)); s.SetDepthOutlineThickness(2.0f); },
          Bit(RT::kFSFXTypeDepthOutline), { { 39, Above(1e-6f) }, { 41, 2.0f }, { 47, 0.1f }, { 48, 1000.0f } } },
        { "contrast -0.5", [](S &s, C &) { s.SetContrastMaster(-0.5f); }, Bit(RT::kFSFXTypeContrast), { { 49, -0.5f } } },
        { "contrast -0.001", [](S &s, C &) { s.SetContrastMaster(-0.001f); }, 0, { } },
        { "velocity blur", [](S &, C &c) { c.SetVelocityBlurAmount(0.25f); }, Bit(RT::kFSFXTypeVelocityBlur), { { 52, 0.25f } } },
        { "gamma 1.0", [](S &s, C &) { s.SetGammaMaster(1.0f); }, 0, { } },
        { "gamma 1.0009", [](S &s, C &) { s.SetGammaMaster(1.0009f); }, 0, { } },
        { "gamma 1.001", [](S &s, C &) { s.SetGammaMaster(1.001f); }, Bit(RT::kFSFXTypeGamma), { { 67, 1.001f } } },
        { "gamma 0.001", [](S &s, C &) { s.SetGammaMaster(0.001f); }, 0, { } },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        Scene *s = NewScene();
        Object *c = AddCamera(s, true);
        ASSERT_NE(c, nullptr);
        w.fSetup(*s, *c->GetCameraAttributes());
        RendererTestAccess::SetScene(*r, s);
        Prime(w.iUnsupported);
        ASSERT_TRUE(RendererTestAccess::PrepareFSFX(*r, c));
        EXPECT_EQ(EnabledMask(), w.iOn | kGrid);
        for (const auto &[i, f] : w.oParams) EXPECT_EQ(pTarget->GetFSFXParameter(RT::FSFXParameter(i)), f) << "parameter " << i;
        // Parameters of effects that stayed off are not written
        if (w.iOn == 0 && w.iUnsupported == 0)
        {
            for (uint32_t i = 0; i < RT::kFSFXParamCount; ++i)
                EXPECT_EQ(pTarget->GetFSFXParameter(RT::FSFXParameter(i)), kUntouched) << "parameter " << i;
        }
        // Neither a distortion map nor a mesh was asked for: both released
        EXPECT_EQ(TA::DistortionMap(*pTarget), nullptr);
        EXPECT_EQ(TA::DistortionMesh(*pTarget), nullptr);
    }
}

TEST_F(RendererEffectSetupTest, MatricesOfSSAOAndVelocityBlur)
{
    Scene *s = NewScene();
    Object *c = AddCamera(s, true);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(r->Draw(s, true));                                  // the camera's matrices are computed
    ObjectCameraAttributes *a = c->GetCameraAttributes();
    s->SetSSAOMaster(1.0f);
    s->SetSSAODistance(1.0f);
    a->SetVelocityBlurAmount(0.5f);
    RendererTestAccess::SetScene(*r, s);
    Prime(0);
    ASSERT_TRUE(RendererTestAccess::PrepareFSFX(*r, c));
    for (uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(TA::ProjMatrix(*pTarget).e[i], a->GetProjMatrix().e[i]) << i;
        EXPECT_EQ(TA::ViewProjMatrix(*pTarget).e[i], a->GetViewProjMatrix().e[i]) << i;
    }
    EXPECT_TRUE(pTarget->IsFSFXEnabled(RT::kFSFXTypeSSAO));
    EXPECT_TRUE(pTarget->IsFSFXEnabled(RT::kFSFXTypeVelocityBlur));
}

TEST_F(RendererEffectSetupTest, DistortionMapAndMesh)
{
    struct Row { const char *sName; int iMap; float fAmount, fAmplitude; bool bMesh, bMeshEnabled; };
    // iMap: 0 none, 1 texture, 2 pixel map with a texture, 3 pixel map without one
    const Row aRows[] = {
        { "texture",                        1, 0.5f, 0.5f,   false, false },
        { "pixel map with a texture",       2, 0.5f, 0.5f,   false, false },
        { "pixel map without a texture",    3, 0.5f, 0.5f,   false, false },
        { "texture at the threshold",       1, 1.0f, 0.001f, false, false },
        { "no map",                         0, 0.5f, 0.5f,   false, false },
        { "mesh enabled",                   0, 0.0f, 0.0f,   true,  true  },
        { "mesh disabled",                  0, 0.0f, 0.0f,   true,  false },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        Scene *s = NewScene();
        Object *c = AddCamera(s, true);
        ASSERT_NE(c, nullptr);
        ObjectCameraAttributes *a = c->GetCameraAttributes();
        if (w.iMap == 1) a->SetDistortionMapTexture(pTexture);
        if (w.iMap == 2) a->SetDistortionMapPixelMap(pMapWithTexture);
        if (w.iMap == 3) a->SetDistortionMapPixelMap(pMapWithoutTexture);
        a->SetDistortionMapAmount(w.fAmount);
        a->SetDistortionMapAmplitude(w.fAmplitude);
        a->SetDistortionMapOffsetX(-2.0f);
        a->SetDistortionMapScaleY(3.0f);
        a->SetDistortionMapWrapV(7);
        if (w.bMesh) a->SetDistortionMesh(pMesh);
        a->SetDistortionMeshEnabled(w.bMeshEnabled);
        a->SetDistortionMeshClearBefore(true);
        a->SetDistortionMeshClearRed(255);
        a->SetDistortionMeshClearBlue(51);
        RendererTestAccess::SetScene(*r, s);
        Prime(0);
        ASSERT_TRUE(RendererTestAccess::PrepareFSFX(*r, c));

        const bool bMapOn = (w.iMap == 1 || w.iMap == 2) && w.fAmount * w.fAmplitude > 0.001f;
        GFXTexture *pExpected = w.iMap == 1 ? pTexture : (w.iMap == 2 ? pMapWithTexture->GetTexture() : nullptr);
        EXPECT_EQ(pTarget->IsFSFXEnabled(RT::kFSFXTypeDistortionMap), bMapOn);
        EXPECT_EQ(TA::DistortionMap(*pTarget), bMapOn ? pExpected : nullptr);
        if (bMapOn)
        {
            const float aExpected[8] = { 0.5f, 0.5f, -2.0f, 0.0f, 1.0f, 3.0f, 0.0f, 1.0f };
            for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(pTarget->GetFSFXParameter(RT::FSFXParameter(55 + i)), aExpected[i]) << i;
        }
        const bool bMeshOn = w.bMesh && w.bMeshEnabled;
        EXPECT_EQ(pTarget->IsFSFXEnabled(RT::kFSFXTypeDistortionMesh), bMeshOn);
        EXPECT_EQ(TA::DistortionMesh(*pTarget), bMeshOn ? pMesh : nullptr);
        const float aMesh[4] = { 1.0f, 1.0f, 0.0f, 0.2f };
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(pTarget->GetFSFXParameter(RT::FSFXParameter(63 + i)), bMeshOn ? aMesh[i] : kUntouched) << i;
        EXPECT_TRUE(pTarget->IsFSFXEnabled(RT::kFSFXTypeDistortionGrid));
    }
}

TEST_F(RendererEffectSetupTest, ColorGrading)
{
    struct Row { const char *sName; bool bLUT, bPrevious; float fMaster, fTime, fCursor; bool bOn; float fProgress; };
    const Row aRows[] = {
        { "look-up texture",                            true,  false, 0.5f,   0.0f, 0.0f, true,  0.0f },
        { "only the previous one, crossfade time 0",    false, true,  0.5f,   0.0f, 0.0f, true,  0.0f },
        { "only the previous one, crossfade done",      false, true,  0.5f,   2.0f, 2.0f, false, 0.0f },
        { "only the previous one, half way",            false, true,  0.5f,   2.0f, 1.0f, true,  0.5f },
        { "master at the threshold",                    true,  false, 0.001f, 0.0f, 0.0f, false, 0.0f },
        { "no look-up texture",                         false, false, 0.5f,   0.0f, 0.0f, false, 0.0f },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        Scene *s = NewScene();
        Object *c = AddCamera(s, true);
        ASSERT_NE(c, nullptr);
        s->SetColorGradingMaster(w.fMaster);
        s->SetColorGradingLUTFilteringMode(3);
        s->SetColorGradingLUTCrossfadeTime(w.fTime);
        if (w.bPrevious) { s->SetColorGradingLUT(&oPreviousLUT); s->SetColorGradingLUT(nullptr); }
        if (w.bLUT) s->SetColorGradingLUT(&oLUT);
        s->AdvanceColorGradingLUTCrossfade(w.fCursor);
        RendererTestAccess::SetScene(*r, s);
        Prime(0);
        pTarget->SetFSFXColorGradingLookUpTexture0(nullptr);
        pTarget->SetFSFXColorGradingLookUpTexture1(nullptr);
        ASSERT_TRUE(RendererTestAccess::PrepareFSFX(*r, c));
        EXPECT_EQ(pTarget->IsFSFXEnabled(RT::kFSFXTypeColorGrading), w.bOn);
        if (!w.bOn) { EXPECT_EQ(TA::LookUp(*pTarget, 0), nullptr); continue; }
        EXPECT_EQ(pTarget->GetFSFXParameter(RT::kFSFXParamColorGradingMaster), w.fMaster);
        EXPECT_EQ(pTarget->GetFSFXParameter(RT::kFSFXParamColorGradingCrossfade), w.fProgress);
        EXPECT_EQ(pTarget->GetFSFXParameter(RT::kFSFXParamColorGradingFilteringMode), 3.0f);
        EXPECT_EQ(TA::LookUp(*pTarget, 0), w.bLUT ? &oLUT : nullptr);
        EXPECT_EQ(TA::LookUp(*pTarget, 1), w.bPrevious ? &oPreviousLUT : nullptr);
    }
}

TEST_F(RendererEffectSetupTest, WithoutASceneEverythingIsOff)
{
    Scene *s = NewScene();
    Object *c = AddCamera(s, true);
    ASSERT_NE(c, nullptr);
    s->SetLevelsMaster(0.5f);
    c->GetCameraAttributes()->SetDistortionMesh(pMesh);
    RendererTestAccess::SetScene(*r, nullptr);
    Prime(0);
    ASSERT_TRUE(RendererTestAccess::PrepareFSFX(*r, c));
    EXPECT_EQ(EnabledMask(), kGrid);
    EXPECT_EQ(pTarget->GetFSFXParameter(RT::kFSFXParamLevelsMaster), kUntouched);
    EXPECT_EQ(TA::DistortionMap(*pTarget), nullptr);
    EXPECT_EQ(TA::DistortionMesh(*pTarget), nullptr);
}

TEST_F(RendererEffectSetupTest, OnlyFullPassesInModesZeroAndThreeSetUpEffects)
{
    Scene *s = NewScene();
    Object *c = AddCamera(s, true);
    ASSERT_NE(c, nullptr);
    s->SetLevelsMaster(0.5f);
    for (uint32_t iMode : { 0u, 1u, 2u, 3u })
    {
        SCOPED_TRACE(iMode);
        Prime(0);
        pTarget->EnableFSFX(RT::kFSFXTypeLevels, false);
        r->SetDisplayMode(Renderer::DisplayMode(iMode));
        ASSERT_TRUE(r->Draw(s, true));
        EXPECT_EQ(pTarget->IsFSFXEnabled(RT::kFSFXTypeLevels), iMode == 0 || iMode == 3);
    }
}
