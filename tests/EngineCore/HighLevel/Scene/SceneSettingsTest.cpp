/*
 * Checks the scene's render settings through their setters and getters: defaults, clamping,
 * snapping, screen size factors and counted texture slots. The fixture starts the kernel and gives
 * each test a new temporary scene, so defaults can be read before anything is set. Settings that
 * share one clamping rule are driven from a table of member function pointers, and the irregular
 * ones have tests of their own. Log warnings go through a callback into a vector, where the
 * texture test reads them back.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// At file scope because the callback is a plain function with no context argument. SetUp empties
// it, so a test sees only its own warnings.
std::vector<std::string> aWarnings;
// Stores category and text as one string, so a single comparison checks both: category 2 gives "2:
// " followed by the message.
void OnWarning( int iCategory, const char *p ) { aWarnings.push_back(std::to_string(iCategory) + ": " + p); }

class SceneSettingsTest : public ::testing::Test
{
protected:
    // A failed ASSERT_TRUE leaves SetUp with s still null. GoogleTest runs TearDown even then,
    // which is why the release there tests the pointer.
    void SetUp( ) override
    {
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
        s = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        // Cleared after the scene is created and just before the callback is set, so nothing left
        // by an earlier test is counted.
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // The callback goes first, so warnings raised during teardown aren't recorded. The scene
        // is released before the kernel whose factory made it shuts down.
        Log::SetWarningCallback(nullptr);
        if (s) s->Release();
        Kernel::GetInstance()->Shutdown();
    }
    Scene *s = nullptr;
};

using Getter = float (Scene::*)( ) const;
using Setter = void (Scene::*)( float );
// One setting as data: the name for failure messages, the accessor pair, the default and the
// inclusive bounds.
struct ClampCase { const char *pName; Getter get; Setter set; float fDefault, fLow, fHigh; };

// Pastes the name onto Get and Set: CASE(LevelsRed, ...) yields "LevelsRed", &Scene::GetLevelsRed
// and &Scene::SetLevelsRed. A setting fits the table only if its accessors match the Getter and
// Setter types exactly.
#define CASE(Name, Default, Low, High) { #Name, &Scene::Get##Name, &Scene::Set##Name, Default, Low, High }
const ClampCase aClamped[] = {
    CASE(BloomExposure, 0.0f, 0.0f, 3.0f),          CASE(BloomThreshold, 0.7f, 0.0f, 1.0f),
    CASE(BloomBlurPasses, 1.0f, 0.0f, 3.0f),        CASE(BloomColoring, 0.5f, 0.0f, 1.0f),
    CASE(BloomMotionBlur, 0.25f, 0.0f, 1.0f),       CASE(LevelsMaster, 0.0f, 0.0f, 1.0f),
    CASE(LevelsRed, 1.0f, 0.0f, 2.0f),              CASE(LevelsGreen, 1.0f, 0.0f, 2.0f),
    CASE(LevelsBlue, 1.0f, 0.0f, 2.0f),             CASE(SaturationMaster, 0.0f, 0.0f, 1.0f),
    CASE(SaturationRed, 0.0f, 0.0f, 1.0f),          CASE(SaturationGreen, 0.0f, 0.0f, 1.0f),
    CASE(SaturationBlue, 0.0f, 0.0f, 1.0f),         CASE(ColorGradingMaster, 0.0f, 0.0f, 1.0f),
    CASE(ColorGradingLUTCrossfadeTime, 1.0f, 0.0f, 8.0f),
    CASE(ContrastMaster, 0.0f, -1.0f, 100.0f),      CASE(GammaMaster, 1.0f, 0.0f, 100.0f),
    CASE(MonochromeMaster, 0.0f, 0.0f, 1.0f),       CASE(MonochromeRed, 1.0f, 0.0f, 1.0f),
    CASE(MonochromeGreen, 1.0f, 0.0f, 1.0f),        CASE(MonochromeBlue, 1.0f, 0.0f, 1.0f),
    CASE(SSAOMaster, 0.0f, 0.0f, 8.0f),             CASE(SSAODistance, 0.75f, 0.0f, 100.0f),
    CASE(SSAODepthBias, 0.01f, 0.0f, 1.0f),         CASE(SSAORed, 0.0f, 0.0f, 1.0f),
    CASE(SSAOGreen, 0.0f, 0.0f, 1.0f),              CASE(SSAOBlue, 0.0f, 0.0f, 1.0f),
    CASE(SSAOFadeDistance, 900.0f, 0.0f, 9999.0f),  CASE(SSAOClipDistance, 1000.0f, 0.0f, 9999.0f),
    CASE(DepthOutlineMaster, 0.0f, 0.0f, 1.0f),     CASE(DepthOutlineRed, 0.0f, 0.0f, 1.0f),
    CASE(DepthOutlineGreen, 0.0f, 0.0f, 1.0f),      CASE(DepthOutlineBlue, 0.0f, 0.0f, 1.0f),
    CASE(DepthOutlineThreshold, 0.1f, 0.0f, 1.0f),  CASE(DepthOutlineThickness, 1.0f, 0.0f, 4.0f),
    CASE(DepthOutlineFadeDistance, 900.0f, 0.0f, 9999.0f), CASE(DepthOutlineClipDistance, 1000.0f, 0.0f, 9999.0f),
};
#undef CASE

} // namespace

// The default has to be read first in each round, since the later steps overwrite the setting.
TEST_F(SceneSettingsTest, ClampedSettingsDefaultsBoundsAndNaN)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    Scene *p = s;
    for (const ClampCase &c : aClamped)
    {
        SCOPED_TRACE(c.pName);
        const auto Set = [&]( float f ) { (p->*c.set)(f); return (p->*c.get)(); };
        EXPECT_EQ((p->*c.get)(), c.fDefault);
        // Out of range input must land exactly on the bound. For ContrastMaster, -1 - 5 = -6 reads
        // back as -1, and 100 + 150 = 250 as 100.
        EXPECT_EQ(Set(c.fLow - 5.0f), c.fLow);
        EXPECT_EQ(Set(c.fHigh + 150.0f), c.fHigh);
        EXPECT_EQ(Set(c.fLow), c.fLow);
        EXPECT_EQ(Set(c.fHigh), c.fHigh);
        // An in-range value must come back unrounded: for ContrastMaster (-1 + 100) * 0.5 = 49.5.
        const float fMid = (c.fLow + c.fHigh) * 0.5f;
        EXPECT_EQ(Set(fMid), fMid);
        // NaN compares false with everything, so it could slip through a clamp. Here it must
        // become the low bound, which for ContrastMaster is -1 and not 0.
        EXPECT_EQ(Set(fNaN), c.fLow);
    }
}

TEST_F(SceneSettingsTest, PlainSettingsDefaults)
{
    EXPECT_EQ(s->GetFogDensity(), 0.0f);
    EXPECT_EQ(s->GetFogColor().GetR8G8B8A8(), 0x7F7F7FFFu);
    EXPECT_TRUE(s->UseDistanceFog());
    EXPECT_FALSE(s->UseHeightFog());
    EXPECT_FALSE(s->UseModulatedDistanceAndHeightFog());
    EXPECT_EQ(s->GetHeightFogDensityFactor(), 1.0f);
    EXPECT_EQ(s->GetSSAOSamples(), 16.0f);
    EXPECT_EQ(s->GetColorGradingLUTFilteringMode(), 1u);
    EXPECT_EQ(s->GetColorGradingLUTCrossfadeCursor(), 0.0f);
    EXPECT_EQ(s->GetAmbientColor().GetR8G8B8A8(), 0x808080FFu);
    EXPECT_EQ(s->GetBackgroundTextureUVScale().x, 1.0f);
    EXPECT_EQ(s->GetBackgroundTextureWrapU(), 1u);
    EXPECT_EQ(s->GetBackgroundTextureFilteringMode(), 1u);
    EXPECT_EQ(s->GetShadowAttenuationMode(), 0u);
    EXPECT_EQ(s->GetShadowFadeDistance(), 900.0f);
    EXPECT_EQ(s->GetShadowClipDistance(), 1000.0f);
    EXPECT_EQ(s->GetPotentiallyOccludedObjectMaxSize(), 9999.0f);
    // The two arrays are matched by index, so their order must stay the same; the index is printed
    // on failure.
    const float aSizes[9] = { s->GetFadeShadowScreenSize(), s->GetClipShadowScreenSize(), s->GetFadeVisibilityScreenSize(),
        s->GetClipVisibilityScreenSize(), s->GetClipPerPixelLightingScreenSize(), s->GetFadeSpecularLightingScreenSize(),
        s->GetClipSpecularLightingScreenSize(), s->GetFadeNormalMappingScreenSize(), s->GetClipNormalMappingScreenSize() };
    const float aExpected[9] = { 0.2f, 0.05f, 0.05f, 0.025f, 0.03f, 0.05f, 0.02f, 0.05f, 0.03f };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(aSizes[i], aExpected[i]) << i;
    // Ocean state
    EXPECT_FALSE(s->HasOcean());
    EXPECT_EQ(s->GetOceanWavesAmplitude(), 2.0f);
    EXPECT_EQ(s->GetOceanGridSize(), 128u);
    // The x part of a unit vector halfway between two axes, about 0.7071. Compared with a
    // tolerance of a few units in the last place, unlike the exact checks around it.
    EXPECT_FLOAT_EQ(s->GetOceanWindDirection().x, std::sqrt(0.5f));
    EXPECT_EQ(s->GetOceanReflectionColor().GetR8G8B8A8(), 0xFFFFFF7Fu);
    EXPECT_EQ(s->GetOceanUnderwaterFogColor().GetR8G8B8A8(), 0x405060FFu);
    EXPECT_EQ(s->GetOceanWaveTime(), 0.7853982f);
    EXPECT_EQ(s->GetOceanReflectedObjectsMaxSurfaceDistance(), 9999.0f);
    s->SetOceanReceiveFog(true);
    EXPECT_TRUE(s->GetOceanReceiveFog());
    EXPECT_FALSE(s->GetOceanUseFramebufferForRefraction());
}

// Values go to the nearest of 8, 16, 24 and 32, with halfway going up: 11.99 gives 8 and 12 gives
// 16. NaN ends at the top, 32, the opposite of the clamped settings.
TEST_F(SceneSettingsTest, SSAOSamplesSnap)
{
    const struct { float fIn, fOut; } aCases[] = {
        { -1.0f, 8.0f }, { 4.0f, 8.0f }, { 11.99f, 8.0f }, { 12.0f, 16.0f }, { 13.0f, 16.0f }, { 19.99f, 16.0f },
        { 20.0f, 24.0f }, { 27.99f, 24.0f }, { 28.0f, 32.0f }, { 1000.0f, 32.0f },
        { std::numeric_limits<float>::quiet_NaN(), 32.0f },
    };
    for (const auto &c : aCases)
    {
        s->SetSSAOSamples(c.fIn);
        EXPECT_EQ(s->GetSSAOSamples(), c.fOut) << c.fIn;
    }
}

TEST_F(SceneSettingsTest, ScreenSizeFactors)
{
    // With the default fade size 0.05 and clip size 0.02 the factor is linear between them: (0.035
    // - 0.02) / (0.05 - 0.02) = 0.5. Outside that range it stays at 0 or 1.
    const struct { float fSize, fFactor; } aCases[] = {
        { 0.035f, 0.5f }, { 0.06f, 1.0f }, { 0.05f, 1.0f }, { 0.02f, 0.0f }, { 0.01f, 0.0f },
    };
    for (const auto &c : aCases)
        EXPECT_NEAR(s->GetSpecularLightingFactorFromScreenSize(c.fSize), c.fFactor, 1e-5f) << c.fSize;
    // With equal sizes the ramp becomes a step, and the shared size itself counts as clipped.
    s->SetFadeNormalMappingScreenSize(0.1f);
    s->SetClipNormalMappingScreenSize(0.1f);
    EXPECT_EQ(s->GetNormalMappingFactorFromScreenSize(0.1f), 0.0f);   // fade = clip: no division
    EXPECT_EQ(s->GetNormalMappingFactorFromScreenSize(0.11f), 1.0f);
}

TEST_F(SceneSettingsTest, CountedTexturesAndTheColorGradingLUT)
{
    TextureBackend b;
    GFXDevice::Caps &c = b.Caps();
    c.iMaxTextureSize = 64;
    c.iMaxVolumeTextureSize = 64;
    // 4 x 4 x 4 texels of 4 bytes, 256 in all. The 2D texture is given the same buffer, though one
    // slice takes only 64 bytes of it.
    std::vector<uint8_t> aPixels(4 * 4 * 4 * 4, 0x80);
    GFXTexture *p2D = nullptr, *pA = nullptr, *pB = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&p2D));
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pA));
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pB));
    ASSERT_TRUE(p2D->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 4, 4, 1, aPixels.data(), aPixels.size(), 1, 0));
    ASSERT_TRUE(pA->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 4, 4, 4, aPixels.data(), aPixels.size(), 1, 0));
    ASSERT_TRUE(pB->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 4, 4, 4, aPixels.data(), aPixels.size(), 1, 0));
    ASSERT_TRUE(pA->Is3D());

    // Counted slots: the same texture twice takes one reference; a new one gives the old back.
    s->SetBackgroundTexture(p2D);
    // The count of 3 below is the test's own reference plus one each for the background and sky
    // box slots; this repeated call adds none.
    s->SetBackgroundTexture(p2D);
    s->SetSkyBoxTextureNegativeZ(p2D);
    EXPECT_EQ(p2D->GetRefCount(), 3u);
    s->SetSkyBoxTextureNegativeZ(nullptr);
    EXPECT_EQ(p2D->GetRefCount(), 2u);

    s->SetColorGradingLUT(p2D);
    // The whole list is compared, so any additional warning up to this point fails too.
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "2: Volume texture required for color grading LUT, ignoring this one: " });
    EXPECT_EQ(s->GetColorGradingLUT(), nullptr);

    s->SetColorGradingLUT(pA);
    EXPECT_EQ(s->GetColorGradingLUT(), pA);
    EXPECT_EQ(s->GetColorGradingPreviousLUT(), nullptr);
    s->AdvanceColorGradingLUTCrossfade(0.4f);
    EXPECT_FLOAT_EQ(s->GetColorGradingLUTCrossfadeCursor(), 0.4f);
    // 0.4 + 5 would be 5.4, but the cursor stops at the default crossfade time of 1.
    s->AdvanceColorGradingLUTCrossfade(5.0f);
    EXPECT_EQ(s->GetColorGradingLUTCrossfadeCursor(), 1.0f);      // up to the crossfade time
    s->SetColorGradingLUT(pB);                                      // the crossfade restarts from pA
    EXPECT_EQ(s->GetColorGradingPreviousLUT(), pA);
    EXPECT_EQ(s->GetColorGradingLUTCrossfadeCursor(), 0.0f);
    s->SetColorGradingLUT(p2D);                                     // refused: nothing changes
    EXPECT_EQ(s->GetColorGradingLUT(), pB);
    EXPECT_EQ(s->GetColorGradingPreviousLUT(), pA);
    // One reference is the test's, the other belongs to the previous LUT slot.
    EXPECT_EQ(pA->GetRefCount(), 2u);

    GFXPixelMap *m = nullptr;
    ASSERT_TRUE(GFXPixelMap::Create(&m));
    s->SetBackgroundPixelMap(m);
    EXPECT_EQ(m->GetRefCount(), 2u);

    // A copy takes its own references through the setters; Clear gives everything back.
    Scene *t = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    // pB is then held by the test, s and t, hence 3.
    t->Copy(*s);
    EXPECT_EQ(t->GetColorGradingLUT(), pB);
    EXPECT_EQ(t->GetBackgroundTexture(), p2D);
    EXPECT_EQ(pB->GetRefCount(), 3u);
    t->Release();
    // s lives on until TearDown, after the local backend is gone, so it must give up its textures
    // here. A count of 1 each shows that only the test's own references remain, including for pA,
    // which sat in the previous LUT slot.
    s->Clear();
    EXPECT_EQ(p2D->GetRefCount(), 1u);
    EXPECT_EQ(pA->GetRefCount(), 1u);
    EXPECT_EQ(pB->GetRefCount(), 1u);
    EXPECT_EQ(m->GetRefCount(), 1u);
    m->Release();
    p2D->Release(); pA->Release(); pB->Release();
}
