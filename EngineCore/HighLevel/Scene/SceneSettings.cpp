// The scene's rendering and post-render settings: defaults, clamping setters, counted textures,
// the colour-grading crossfade, the level-of-detail factors and the ocean's plain state.

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Lets the default colours below be written as single 32-bit literals.
GFXColor Rgba( uint32_t v )
{
    GFXColor c;
    c.SetR8G8B8A8(v);
    return c;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Defaults

void Scene::ResetSettings( bool bKeepContrastAndGamma )
{
    // The defaults go straight into the fields, without the setters. Each one that has a clamping
    // setter lies within that setter's range, so passing it through later, as CopySettings does,
    // leaves it unchanged. The textures and the pixel map are not touched here.
    fFogDensity = 0.0f;
    oFogColor = Rgba(0x7F7F7FFF);
    iFogFlags = kFogDistance;
    fHeightFogLevel = 0.0f;
    fHeightFogDensityFactor = 1.0f;
    fDistanceFogStart = 0.0f;

    fBloomExposure = 0.0f;
    fBloomThreshold = 0.7f;
    fBloomBlurPasses = 1.0f;
    fBloomColoring = 0.5f;
    fBloomMotionBlur = 0.25f;
    fLevelsMaster = 0.0f;
    fLevelsRed = fLevelsGreen = fLevelsBlue = 1.0f;
    fSaturationMaster = fSaturationRed = fSaturationGreen = fSaturationBlue = 0.0f;
    fColorGradingMaster = 0.0f;
    fColorGradingLUTCrossfadeTime = 1.0f;
    fColorGradingLUTCrossfadeCursor = 0.0f;
    iColorGradingLUTFilteringMode = 1;
    // A caller that passes true keeps its contrast and gamma; everything else in this method is
    // reset either way.
    if (!bKeepContrastAndGamma)
    {
        fContrastMaster = 0.0f;
        fGammaMaster = 1.0f;
    }
    fMonochromeMaster = 0.0f;
    fMonochromeRed = fMonochromeGreen = fMonochromeBlue = 1.0f;
    fSSAOMaster = 0.0f;
    fSSAODistance = 0.75f;
    // One of the four values SetSSAOSamples can store: 8, 16, 24 and 32.
    fSSAOSamples = 16.0f;
    fSSAODepthBias = 0.01f;
    fSSAORed = fSSAOGreen = fSSAOBlue = 0.0f;
    // The fade distance lies below the clip distance, as in the outline and shadow pairs further
    // down, which leaves a band of 100 units between them.
    fSSAOFadeDistance = 900.0f;
    fSSAOClipDistance = 1000.0f;
    fDepthOutlineMaster = 0.0f;
    fDepthOutlineRed = fDepthOutlineGreen = fDepthOutlineBlue = 0.0f;
    fDepthOutlineThreshold = 0.1f;
    fDepthOutlineThickness = 1.0f;
    fDepthOutlineFadeDistance = 900.0f;
    fDepthOutlineClipDistance = 1000.0f;

    oSkyBoxColor = Rgba(0x7F7F7FFF);
    oAmbientColor = Rgba(0x808080FF);
    oShadowAmbientColor = Rgba(0x7F7F7FFF);
    oBackgroundColor = Rgba(0x303030FF);
    vBackgroundTextureUVOffset = Vector2(0.0f, 0.0f);
    vBackgroundTextureUVScale = Vector2(1.0f, 1.0f);
    iBackgroundTextureWrapU = 1;
    iBackgroundTextureWrapV = 1;
    iBackgroundTextureFilteringMode = 1;
    iShadowAttenuationMode = 0;
    fShadowFadeDistance = 900.0f;
    fShadowClipDistance = 1000.0f;
    fPotentiallyOccludedObjectMaxSize = 9999.0f;

    // In each fade and clip pair the fade size is the larger one, because FactorFromScreenSize
    // returns 1 above it and 0 below the clip size. Per-pixel lighting has a clip size only.
    afScreenSizes[kFadeShadow] = 0.2f;
    afScreenSizes[kClipShadow] = 0.05f;
    afScreenSizes[kFadeVisibility] = 0.05f;
    afScreenSizes[kClipVisibility] = 0.025f;
    afScreenSizes[kClipPerPixelLighting] = 0.03f;
    afScreenSizes[kFadeSpecular] = 0.05f;
    afScreenSizes[kClipSpecular] = 0.02f;
    afScreenSizes[kFadeNormalMapping] = 0.05f;
    afScreenSizes[kClipNormalMapping] = 0.03f;
}

// Resets the ocean's plain values by direct assignment. pOceanFoamMap is not among them, so a foam
// map set before stays in place.
void Scene::ResetOceanSettings( )
{
    vOceanOrigin = Vector3(0.0f);
    fOceanWavesAmplitude = 2.0f;
    fOceanWavesTiling = 4.0f;
    fOceanUnitSize = 1.0f;
    iOceanGridSize = 128;
    iOceanFlags = 0;
    // Both components are 1 / sqrt(2), about 0.7071, so the diagonal wind direction has length 1:
    // 0.5 + 0.5 = 1.
    const float fHalfRoot2 = 1.0f / std::sqrt(2.0f);
    vOceanWindDirection = Vector2(fHalfRoot2, fHalfRoot2);
    fOceanWavesWindSpeed = 0.2f;
    fOceanWaveTime = 0.7853982f;
    fOceanReflectorOffset = 0.0f;
    oOceanReflectionColor = Rgba(0xFFFFFF7F);
    oOceanUnderwaterFogColor = Rgba(0x405060FF);
    fOceanUnderwaterFogDensity = 0.05f;
    fOceanNormalMapTiling = 0.05f;
    vOceanNormalMapScrollingSpeed = Vector2(0.0f, 0.0f);
    fOceanFoamMapTiling = 0.25f;
    vOceanFoamMapScrollingSpeed = Vector2(0.0f, 0.0f);
    fOceanFresnelPower = 8.0f;
    fOceanFresnelBias = 0.1f;
    fOceanReflectionNoiseScale = 0.1f;
    fOceanRefractionNoiseScale = 0.1f;
    fOceanFullReflectionDistance = 1000.0f;
    fOceanDepthAttenuationFactor = 0.0f;
    fOceanReflectedObjectsMaxSurfaceDistance = 9999.0f;
}

// Copies through the setters rather than by plain assignment, so the clamps apply again and the
// reference counts stay right. Both scenes then share the same LUT, sky box textures and
// background pixel map, each holding its own references.
void Scene::CopySettings( const Scene &o )
{
    SetFogDensity(o.fFogDensity);
    SetFogColor(o.oFogColor);
    SetUseDistanceFog(o.UseDistanceFog());
    SetUseHeightFog(o.UseHeightFog());
    SetUseModulatedDistanceAndHeightFog(o.UseModulatedDistanceAndHeightFog());
    SetHeightFogLevel(o.fHeightFogLevel);
    SetHeightFogDensityFactor(o.fHeightFogDensityFactor);
    SetDistanceFogStart(o.fDistanceFogStart);
    SetBloomExposure(o.fBloomExposure);
    SetBloomThreshold(o.fBloomThreshold);
    SetBloomBlurPasses(o.fBloomBlurPasses);
    SetBloomColoring(o.fBloomColoring);
    SetBloomMotionBlur(o.fBloomMotionBlur);
    SetLevelsMaster(o.fLevelsMaster);
    SetLevelsRed(o.fLevelsRed);
    SetLevelsGreen(o.fLevelsGreen);
    SetLevelsBlue(o.fLevelsBlue);
    SetSaturationMaster(o.fSaturationMaster);
    SetSaturationRed(o.fSaturationRed);
    SetSaturationGreen(o.fSaturationGreen);
    SetSaturationBlue(o.fSaturationBlue);
    SetColorGradingMaster(o.fColorGradingMaster);
    // If the source's LUT differs from this one, this scene's LUT becomes the previous one and a
    // new crossfade starts at 0. The source's cursor and previous LUT are not copied, so the two
    // scenes can be at different points of their fades.
    SetColorGradingLUT(o.pColorGradingLUT);
    SetColorGradingLUTFilteringMode(o.iColorGradingLUTFilteringMode);
    SetColorGradingLUTCrossfadeTime(o.fColorGradingLUTCrossfadeTime);
    SetMonochromeMaster(o.fMonochromeMaster);
    SetMonochromeRed(o.fMonochromeRed);
    SetMonochromeGreen(o.fMonochromeGreen);
    SetMonochromeBlue(o.fMonochromeBlue);
    SetContrastMaster(o.fContrastMaster);
    SetGammaMaster(o.fGammaMaster);
    SetSSAOMaster(o.fSSAOMaster);
    SetSSAODistance(o.fSSAODistance);
    SetSSAOSamples(o.fSSAOSamples);
    SetSSAODepthBias(o.fSSAODepthBias);
    SetSSAORed(o.fSSAORed);
    SetSSAOGreen(o.fSSAOGreen);
    SetSSAOBlue(o.fSSAOBlue);
    SetSSAOFadeDistance(o.fSSAOFadeDistance);
    SetSSAOClipDistance(o.fSSAOClipDistance);
    SetDepthOutlineMaster(o.fDepthOutlineMaster);
    SetDepthOutlineRed(o.fDepthOutlineRed);
    SetDepthOutlineGreen(o.fDepthOutlineGreen);
    SetDepthOutlineBlue(o.fDepthOutlineBlue);
    SetDepthOutlineThreshold(o.fDepthOutlineThreshold);
    SetDepthOutlineThickness(o.fDepthOutlineThickness);
    SetDepthOutlineFadeDistance(o.fDepthOutlineFadeDistance);
    SetDepthOutlineClipDistance(o.fDepthOutlineClipDistance);
    SetAmbientColor(o.oAmbientColor);
    SetShadowAmbientColor(o.oShadowAmbientColor);
    SetShadowFadeDistance(o.fShadowFadeDistance);
    SetShadowClipDistance(o.fShadowClipDistance);
    SetShadowAttenuationMode(o.iShadowAttenuationMode);
    SetBackgroundColor(o.oBackgroundColor);
    SetBackgroundTexture(o.pBackgroundTexture);
    SetBackgroundTextureUVOffset(o.vBackgroundTextureUVOffset);
    SetBackgroundTextureUVScale(o.vBackgroundTextureUVScale);
    SetBackgroundTextureWrapU(o.iBackgroundTextureWrapU);
    SetBackgroundTextureWrapV(o.iBackgroundTextureWrapV);
    SetBackgroundTextureFilteringMode(o.iBackgroundTextureFilteringMode);
    SetBackgroundPixelMap(o.pBackgroundPixelMap);
    SetSkyBoxColor(o.oSkyBoxColor);
    // Assigning the six pointers directly would skip the AddRef on the new textures and the
    // Release on the old ones.
    for (uint32_t i = 0; i < 6; ++i) SetCountedTexture(apSkyBoxTextures[i], o.apSkyBoxTextures[i]);
    SetCloudsShadowMap(o.pCloudsShadowMap);

    // Ocean settings (the surface itself is built by the ocean when the source has one)
    SetOceanWavesMeanHeight(o.GetOceanWavesMeanHeight());
    SetOceanWavesAmplitude(o.fOceanWavesAmplitude);
    SetOceanReceiveFog(o.GetOceanReceiveFog());
    SetOceanUseFramebufferForRefraction(o.GetOceanUseFramebufferForRefraction());
    SetOceanWavesWindSpeed(o.fOceanWavesWindSpeed);
    SetOceanReflectorOffset(o.fOceanReflectorOffset);
    SetOceanReflectionColor(o.oOceanReflectionColor);
    SetOceanUnderwaterFogColor(o.oOceanUnderwaterFogColor);
    SetOceanUnderwaterFogDensity(o.fOceanUnderwaterFogDensity);
    SetOceanNormalMapTiling(o.fOceanNormalMapTiling);
    SetOceanNormalMapScrollingSpeed(o.vOceanNormalMapScrollingSpeed);
    SetOceanFoamMap(o.pOceanFoamMap);
    SetOceanFoamMapTiling(o.fOceanFoamMapTiling);
    SetOceanFoamMapScrollingSpeed(o.vOceanFoamMapScrollingSpeed);
    SetOceanFresnelPower(o.fOceanFresnelPower);
    SetOceanFresnelBias(o.fOceanFresnelBias);
    SetOceanReflectionNoiseScale(o.fOceanReflectionNoiseScale);
    SetOceanRefractionNoiseScale(o.fOceanRefractionNoiseScale);
    SetOceanFullReflectionDistance(o.fOceanFullReflectionDistance);
    SetOceanDepthAttenuationFactor(o.fOceanDepthAttenuationFactor);
    SetOceanReflectedObjectsMaxSurfaceDistance(o.fOceanReflectedObjectsMaxSurfaceDistance);

    // The screen-size limits are copied raw, without any clamping.
    for (uint32_t i = 0; i < kScreenSizeCount; ++i) afScreenSizes[i] = o.afScreenSizes[i];
}

// ------------------------------------------------------------------------------------------------
// Clamping setters (Math::Clamp stores the low bound for a value that is not a number)

#define VELMO_SCENE_CLAMPED_SETTER(Name, Field, Low, High) \
    void Scene::Set##Name( float f ) { Field = Math::Clamp(f, Low, High); }

// Each line expands to one Set method that limits its argument and stores it. SetLevelsRed(2.5f)
// stores 2, SetContrastMaster(-3.0f) stores -1, and a value that is not a number gives -1 for the
// contrast but 0 for the others. Fade and clip distances are limited one at a time and never
// compared, so keeping the fade below the clip is up to the caller.
VELMO_SCENE_CLAMPED_SETTER(BloomExposure,            fBloomExposure,            0.0f, 3.0f)
VELMO_SCENE_CLAMPED_SETTER(BloomThreshold,           fBloomThreshold,           0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(BloomBlurPasses,          fBloomBlurPasses,          0.0f, 3.0f)
VELMO_SCENE_CLAMPED_SETTER(BloomColoring,            fBloomColoring,            0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(BloomMotionBlur,          fBloomMotionBlur,          0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(LevelsMaster,             fLevelsMaster,             0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(LevelsRed,                fLevelsRed,                0.0f, 2.0f)
VELMO_SCENE_CLAMPED_SETTER(LevelsGreen,              fLevelsGreen,              0.0f, 2.0f)
VELMO_SCENE_CLAMPED_SETTER(LevelsBlue,               fLevelsBlue,               0.0f, 2.0f)
VELMO_SCENE_CLAMPED_SETTER(SaturationMaster,         fSaturationMaster,         0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(SaturationRed,            fSaturationRed,            0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(SaturationGreen,          fSaturationGreen,          0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(SaturationBlue,           fSaturationBlue,           0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(MonochromeMaster,         fMonochromeMaster,         0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(MonochromeRed,            fMonochromeRed,            0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(MonochromeGreen,          fMonochromeGreen,          0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(MonochromeBlue,           fMonochromeBlue,           0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(ColorGradingMaster,       fColorGradingMaster,       0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(ColorGradingLUTCrossfadeTime, fColorGradingLUTCrossfadeTime, 0.0f, 8.0f)
VELMO_SCENE_CLAMPED_SETTER(ContrastMaster,           fContrastMaster,          -1.0f, 100.0f)
VELMO_SCENE_CLAMPED_SETTER(GammaMaster,              fGammaMaster,              0.0f, 100.0f)
VELMO_SCENE_CLAMPED_SETTER(SSAOMaster,               fSSAOMaster,               0.0f, 8.0f)
VELMO_SCENE_CLAMPED_SETTER(SSAODistance,             fSSAODistance,             0.0f, 100.0f)
VELMO_SCENE_CLAMPED_SETTER(SSAODepthBias,            fSSAODepthBias,            0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(SSAORed,                  fSSAORed,                  0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(SSAOGreen,                fSSAOGreen,                0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(SSAOBlue,                 fSSAOBlue,                 0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(SSAOFadeDistance,         fSSAOFadeDistance,         0.0f, 9999.0f)
VELMO_SCENE_CLAMPED_SETTER(SSAOClipDistance,         fSSAOClipDistance,         0.0f, 9999.0f)
VELMO_SCENE_CLAMPED_SETTER(DepthOutlineMaster,       fDepthOutlineMaster,       0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(DepthOutlineRed,          fDepthOutlineRed,          0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(DepthOutlineGreen,        fDepthOutlineGreen,        0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(DepthOutlineBlue,         fDepthOutlineBlue,         0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(DepthOutlineThreshold,    fDepthOutlineThreshold,    0.0f, 1.0f)
VELMO_SCENE_CLAMPED_SETTER(DepthOutlineThickness,    fDepthOutlineThickness,    0.0f, 4.0f)
VELMO_SCENE_CLAMPED_SETTER(DepthOutlineFadeDistance, fDepthOutlineFadeDistance, 0.0f, 9999.0f)
VELMO_SCENE_CLAMPED_SETTER(DepthOutlineClipDistance, fDepthOutlineClipDistance, 0.0f, 9999.0f)

#undef VELMO_SCENE_CLAMPED_SETTER

void Scene::SetSSAOSamples( float f )
{
    // A value that is not a number fails every comparison and takes the last step.
    fSSAOSamples = f < 12.0f ? 8.0f : f < 20.0f ? 16.0f : f < 28.0f ? 24.0f : 32.0f;
}

// ------------------------------------------------------------------------------------------------
// Counted textures and the colour-grading LUT

void Scene::SetCountedTexture( GFXTexture *&pSlot, GFXTexture *p )
{
    // This test must come first: if the slot holds the last reference, releasing it before storing
    // the same pointer back would leave the slot pointing to a destroyed texture. A null p that
    // differs from the slot simply empties it.
    if (p == pSlot) return;
    if (pSlot) pSlot->Release();
    pSlot = p;
    if (p) p->AddRef();
}

// Follows the counting rule of SetCountedTexture, repeated because that helper takes a GFXTexture
// slot. Passing null releases the current pixel map and leaves none.
void Scene::SetBackgroundPixelMap( GFXPixelMap *p )
{
    if (p == pBackgroundPixelMap) return;
    if (pBackgroundPixelMap) pBackgroundPixelMap->Release();
    pBackgroundPixelMap = p;
    if (p) p->AddRef();
}

// Keeps two slots, the current LUT and the one faded from, with one reference each. With A
// previous and B current, setting C releases A, moves B to previous and adds a reference on C.
// Null shifts the slots the same way and leaves no current LUT. The previous LUT stays referenced
// after the fade has ended, until the next change.
void Scene::SetColorGradingLUT( GFXTexture *p )
{
    // Setting the current LUT again does not restart the crossfade.
    if (p == pColorGradingLUT) return;
    if (p && !p->Is3D())
    {
        Log::WarningF(2, "Volume texture required for color grading LUT, ignoring this one: %s", p->GetName().GetSafeBuffer());
        // A refused texture changes nothing: both slots, their references and the cursor stay as
        // they were.
        return;
    }
    // The LUT being replaced becomes the one the crossfade starts from.
    if (pColorGradingPreviousLUT) pColorGradingPreviousLUT->Release();
    // The reference moves along with the pointer, so this LUT needs neither AddRef nor Release.
    // Releasing it here would leave the previous slot without a reference of its own.
    pColorGradingPreviousLUT = pColorGradingLUT;
    pColorGradingLUT = p;
    if (p) p->AddRef();
    fColorGradingLUTCrossfadeCursor = 0.0f;
}

void Scene::AdvanceColorGradingLUTCrossfade( float fElapsed )
{
    // The cursor stops at the crossfade time: with a time of 1, a cursor at 0.95 and 0.1 elapsed,
    // 1.05 is cut to 1. With a time of 0 it ends at 0 on the first call. A time shortened below
    // the cursor pulls the cursor back to the new end.
    const float f = fColorGradingLUTCrossfadeCursor + fElapsed;
    fColorGradingLUTCrossfadeCursor = f < fColorGradingLUTCrossfadeTime ? f : fColorGradingLUTCrossfadeTime;
}

// ------------------------------------------------------------------------------------------------
// Level-of-detail factors

namespace {

// Turns a screen size into a factor from 0 to 1 that falls linearly between the fade and the clip
// size; it expects fFade to be no smaller than fClip. With the default specular sizes, 0.05 and
// 0.02, a size of 0.035 gives 0.015 / 0.03 = 0.5.
float FactorFromScreenSize( float fSize, float fFade, float fClip )
{
    if (fSize > fFade) return 1.0f;
    if (fSize < fClip) return 0.0f;
    // With equal fade and clip sizes, only a size equal to both gets here, so the first factor is
    // 0 and the width to invert is 0 too, hence the guarded inverse.
    return (fSize - fClip) * Math::InvIfNotNull(fFade - fClip);
}

} // namespace

float Scene::GetSpecularLightingFactorFromScreenSize( float fSize ) const
{
    return FactorFromScreenSize(fSize, afScreenSizes[kFadeSpecular], afScreenSizes[kClipSpecular]);
}

// With the default sizes, 0.05 and 0.03, a size of 0.035 gives 0.005 / 0.02 = 0.25, half the
// specular factor at that size.
float Scene::GetNormalMappingFactorFromScreenSize( float fSize ) const
{
    return FactorFromScreenSize(fSize, afScreenSizes[kFadeNormalMapping], afScreenSizes[kClipNormalMapping]);
}

}} // namespace Corvane::EngineCore
