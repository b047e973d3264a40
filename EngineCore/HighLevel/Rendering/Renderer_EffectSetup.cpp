// Full-screen effect set-up of a camera pass: which effects of the current render target run in
// this pass, with their parameters taken from the scene and the camera. An effect that the target
// does not support stays off whatever its settings; its parameters are written all the same.

#include "EngineCore/HighLevel/Rendering/Renderer.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Corvane { namespace EngineCore {

namespace {

using RT = GFXRenderTarget;

constexpr float kAbove = 0.001f;                                    // the usual "on" threshold, strict

// On: the enabled flag becomes the supported flag. Off: it is cleared. Answers whether on.
bool Enable( RT &t, RT::FSFXType e, bool bOn )
{
    t.EnableFSFX(e, bOn);
    return bOn;
}

// Values for consecutive parameters from the first index on
void Write( RT &t, RT::FSFXParameter eFirst, std::initializer_list<float> aValues )
{
    uint32_t i = eFirst;
    for (float f : aValues) t.SetFSFXParameter(RT::FSFXParameter(i++), f);
}

void SetEffects( RT &t, const Scene &s, const ObjectCameraAttributes &c )
{
    const float fNear = c.GetClipMin(), fFar = c.GetClipMax();

    if (Enable(t, RT::kFSFXTypeBloom, s.GetBloomExposure() > kAbove && s.GetBloomThreshold() < 0.999f))
    {
        Write(t, RT::kFSFXParamBloomExposure, { s.GetBloomExposure(), s.GetBloomThreshold(), s.GetBloomBlurPasses() });
        Write(t, RT::kFSFXParamBloomColoring, { s.GetBloomColoring(), s.GetBloomMotionBlur() });
    }
    if (Enable(t, RT::kFSFXTypeLevels, s.GetLevelsMaster() > kAbove))
        Write(t, RT::kFSFXParamLevelsMaster, { s.GetLevelsMaster(), s.GetLevelsRed(), s.GetLevelsGreen(), s.GetLevelsBlue() });
    if (Enable(t, RT::kFSFXTypeSaturation, s.GetSaturationMaster() > kAbove))
        Write(t, RT::kFSFXParamSaturationMaster,
              { s.GetSaturationMaster(), s.GetSaturationRed(), s.GetSaturationGreen(), s.GetSaturationBlue() });
    if (Enable(t, RT::kFSFXTypeMotionBlur, c.GetMotionBlurAmount() > kAbove))
        Write(t, RT::kFSFXParamMotionBlurAmount, { c.GetMotionBlurAmount() });
    if (Enable(t, RT::kFSFXTypeMonochrome, s.GetMonochromeMaster() > kAbove))
        Write(t, RT::kFSFXParamMonochromeMaster,
              { s.GetMonochromeMaster(), s.GetMonochromeRed(), s.GetMonochromeGreen(), s.GetMonochromeBlue() });

    // Depth blur only when the focus window leaves part of the clip range out of focus.
    const float fLow = fNear + 0.001f;
    if (Enable(t, RT::kFSFXTypeDepthBlur,
               c.GetDepthBlurAmount() > kAbove && (c.GetDepthBlurFocusMin() > fLow || c.GetDepthBlurFocusMax() < fFar - 0.001f)))
        Write(t, RT::kFSFXParamDepthBlurAmount,
              { c.GetDepthBlurAmount(), (std::max(c.GetDepthBlurFocusMin(), fLow) - fNear) / (fFar - fNear),
                (std::max(c.GetDepthBlurFocusMax(), fLow) - fNear) / (fFar - fNear), fNear, fFar });

    // SSAO rebuilds positions from depth through the camera's projection.
    if (Enable(t, RT::kFSFXTypeSSAO, s.GetSSAOMaster() > kAbove && s.GetSSAODistance() > kAbove))
    {
        Write(t, RT::kFSFXParamSSAOMaster,
              { s.GetSSAOMaster(), s.GetSSAODistance(), s.GetSSAOSamples(), s.GetSSAODepthBias(), s.GetSSAOFadeDistance(),
                s.GetSSAOClipDistance(), s.GetSSAORed(), s.GetSSAOGreen(), s.GetSSAOBlue(), fNear, fFar });
        t.SetFSFXProjMatrix(c.GetProjMatrix());
    }
    if (Enable(t, RT::kFSFXTypeDistortion, c.GetDistortionAmount() * c.GetDistortionAmplitude() > kAbove))
        Write(t, RT::kFSFXParamDistortionAmount,
              { c.GetDistortionAmount(), c.GetDistortionAmplitude(), c.GetDistortionFrequency(), c.GetDistortionTiling() });
    if (Enable(t, RT::kFSFXTypeDepthOutline, s.GetDepthOutlineMaster() > 1e-6f && s.GetDepthOutlineThickness() > 1e-6f))
        Write(t, RT::kFSFXParamDepthOutlineMaster,
              { s.GetDepthOutlineMaster(), s.GetDepthOutlineThreshold(), s.GetDepthOutlineThickness(), s.GetDepthOutlineFadeDistance(),
                s.GetDepthOutlineClipDistance(), s.GetDepthOutlineRed(), s.GetDepthOutlineGreen(), s.GetDepthOutlineBlue(), fNear, fFar });
    if (Enable(t, RT::kFSFXTypeContrast, std::fabs(s.GetContrastMaster()) > kAbove))
        Write(t, RT::kFSFXParamContrastMaster, { s.GetContrastMaster() });
    if (Enable(t, RT::kFSFXTypeVelocityBlur, c.GetVelocityBlurAmount() > kAbove))
    {
        Write(t, RT::kFSFXParamVelocityBlurAmount, { c.GetVelocityBlurAmount() });
        t.SetFSFXViewProjMatrix(c.GetViewProjMatrix());
    }

    // The distortion map is a texture, or a pixel map drawn through its texture.
    GFXTexture *pMap = c.GetDistortionMapTexture();
    if (const GFXPixelMap *p = c.GetDistortionMapPixelMap()) pMap = p->GetTexture();
    if (Enable(t, RT::kFSFXTypeDistortionMap, c.GetDistortionMapAmount() * c.GetDistortionMapAmplitude() > kAbove && pMap != nullptr))
    {
        Write(t, RT::kFSFXParamDistortionMapAmount,
              { c.GetDistortionMapAmount(), c.GetDistortionMapAmplitude(), c.GetDistortionMapOffsetX(), c.GetDistortionMapOffsetY(),
                c.GetDistortionMapScaleX(), c.GetDistortionMapScaleY(), c.GetDistortionMapWrapU() ? 1.0f : 0.0f,
                c.GetDistortionMapWrapV() ? 1.0f : 0.0f });
        t.SetFSFXDistortionMapTexture(pMap);
    }
    else t.SetFSFXDistortionMapTexture(nullptr);

    // The distortion grid is the game's to set: not touched here.
    if (Enable(t, RT::kFSFXTypeDistortionMesh, c.HasDistortionMesh() && c.GetDistortionMeshEnabled()))
    {
        Write(t, RT::kFSFXParamDistortionMeshClearBefore,
              { c.GetDistortionMeshClearBefore() ? 1.0f : 0.0f, float(c.GetDistortionMeshClearRed()) / 255.0f,
                float(c.GetDistortionMeshClearGreen()) / 255.0f, float(c.GetDistortionMeshClearBlue()) / 255.0f });
        t.SetFSFXDistortionMesh(c.GetDistortionMesh());
    }
    else t.SetFSFXDistortionMesh(nullptr);

    if (Enable(t, RT::kFSFXTypeGamma, s.GetGammaMaster() > kAbove && std::fabs(s.GetGammaMaster() - 1.0f) > kAbove))
        Write(t, RT::kFSFXParamGammaMaster, { s.GetGammaMaster() });

    // Colour grading crossfades from the previous look-up texture to the current one.
    const float fProgress = s.GetColorGradingLUTCrossfadeCursor() * Math::InvIfNotNull(s.GetColorGradingLUTCrossfadeTime());
    if (Enable(t, RT::kFSFXTypeColorGrading, s.GetColorGradingMaster() > kAbove &&
               (s.GetColorGradingLUT() != nullptr || (s.GetColorGradingPreviousLUT() != nullptr && fProgress < 0.999999f))))
    {
        Write(t, RT::kFSFXParamColorGradingMaster, { s.GetColorGradingMaster(), fProgress, float(s.GetColorGradingLUTFilteringMode()) });
        t.SetFSFXColorGradingLookUpTexture0(s.GetColorGradingLUT());
        t.SetFSFXColorGradingLookUpTexture1(s.GetColorGradingPreviousLUT());
    }
}

} // namespace

bool Renderer::PrepareFSFX( Object *pCamera )
{
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
    if (pTarget == nullptr) return true;
    const ObjectCameraAttributes *pCam = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (pScene != nullptr && pCam != nullptr) SetEffects(*pTarget, *pScene, *pCam);
    else
    {
        // Without a scene every effect is off; the distortion grid is left as it is.
        for (uint32_t e = 0; e < RT::kFSFXTypeCount; ++e)
            if (e != RT::kFSFXTypeDistortionGrid) pTarget->EnableFSFX(RT::FSFXType(e), false);
        pTarget->SetFSFXDistortionMapTexture(nullptr);
        pTarget->SetFSFXDistortionMesh(nullptr);
    }
    pTarget->PrepareFSFX();
    return true;
}

}} // namespace Corvane::EngineCore
