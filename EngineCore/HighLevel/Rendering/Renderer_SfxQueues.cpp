// Particle and trail queues of a camera pass: every running emitter and trail of the visible sfx
// objects becomes an entry of the queue drawn before or after the ocean. The particle draw can read
// a copy of the depth buffer (soft particles) and can draw runs of emitters into a quarter-size
// texture that is then blended over the frame (low-resolution particles).

#include "EngineCore/HighLevel/Rendering/Renderer.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Vector4.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

const Vector4 kEmptyRectangle(999999.0f, 999999.0f, -999999.0f, -999999.0f);
const Vector4 kWholeScreen(-1.0f, -1.0f, 1.0f, 1.0f);

// Effects draw over the scene: colour written, depth tested but not written, no fog, material,
// lights or projectors left from the shapes.
void SetSfxStates( GFXDevice &d )
{
    d.SetColorBufferAcces(true, true, true, true);
    d.SetDepthBufferAcces(true, false);
    d.EnableFog(false);
    d.SetMaterial(nullptr);
    d.RemoveAllLights();
    d.RemoveAllProjectors();
}

Matrix44 Identity( )
{
    Matrix44 m;
    m.SetIdentity();
    return m;
}

} // namespace

void Renderer::SortSfxObjects( Object *pCamera )
{
    aParticlesBeforeOcean.RemoveAll(false);
    aParticlesAfterOcean.RemoveAll(false);
    aTrailsBeforeOcean.RemoveAll(false);
    aTrailsAfterOcean.RemoveAll(false);
    if (pCamera == nullptr) return;
    const Vector3 vEye = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);

    // An ocean that refracts the frame buffer must see what lies beyond its surface before it is
    // drawn: those objects go before the ocean.
    const bool bOcean = pScene != nullptr && pScene->HasOcean();
    const bool bSplit = bOcean && pScene->GetOceanUseFramebufferForRefraction();
    const float fWater = bOcean ? pScene->GetOceanOrigin().y : 0.0f;
    const bool bCameraAbove = bOcean && vEye.y > fWater;

    for (Object *pObject : aVisibleSfx)
    {
        const ObjectSfxAttributes *pSfx = pObject->GetSfxAttributes();
        if (pSfx == nullptr) continue;
        const float fFade = ComputeObjectFade(pObject);
        // Each difference is a float before it is squared (no fused arithmetic)
        const Vector3 &c = pObject->GetBoundingSphere().GetCenter();
        const float dx = c.x - vEye.x, dy = c.y - vEye.y, dz = c.z - vEye.z;
        const float fDistance = dx * dx + dy * dy + dz * dz;
        const bool bBefore = bSplit && (bCameraAbove ? c.y < fWater : c.y > fWater);
        Array<RenderInfo, 0> &aParticles = bBefore ? aParticlesBeforeOcean : aParticlesAfterOcean;
        Array<RenderInfo, 0> &aTrails = bBefore ? aTrailsBeforeOcean : aTrailsAfterOcean;

        for (uint32_t i = 0; i < pSfx->GetParticleEmitterCount(); ++i)
        {
            GFXParticleSystemInstance *pInstance = pSfx->GetParticleEmitterAt(i);
            const GFXParticleSystem *pSystem = pInstance ? pInstance->GetParticleSystem() : nullptr;
            if (pSystem == nullptr || pInstance->GetParticleAliveCount() == 0) continue;
            aParticles.Add(RenderInfo(pObject, pInstance, pSystem->GetPriority(), fDistance, fFade));
        }
        for (uint32_t i = 0; i < pSfx->GetPolygonTrailCount(); ++i)
        {
            GFXPolygonTrailInstance *pTrail = pSfx->GetPolygonTrailAt(i);
            if (pTrail == nullptr || pTrail->GetSegmentAliveCount() == 0) continue;
            aTrails.Add(RenderInfo(pObject, pTrail, 127, fFade));
        }
    }

    RenderInfo::SortBackToFront(aParticlesBeforeOcean.GetData(), aParticlesBeforeOcean.GetCount());
    RenderInfo::SortBackToFront(aParticlesAfterOcean.GetData(), aParticlesAfterOcean.GetCount());
    RenderInfo::SortTrails(aTrailsBeforeOcean.GetData(), aTrailsBeforeOcean.GetCount());
    RenderInfo::SortTrails(aTrailsAfterOcean.GetData(), aTrailsAfterOcean.GetCount());
}

bool Renderer::DrawSfxObjectsBeforeOcean( Object *pCamera, bool bFull )
{
    return DrawTrailsRenderQueue(aTrailsBeforeOcean, pCamera, bFull) && DrawParticlesRenderQueue(aParticlesBeforeOcean, pCamera, bFull);
}

bool Renderer::DrawSfxObjectsAfterOcean( Object *pCamera, bool bFull )
{
    return DrawTrailsRenderQueue(aTrailsAfterOcean, pCamera, bFull) && DrawParticlesRenderQueue(aParticlesAfterOcean, pCamera, bFull);
}

bool Renderer::DrawTrailsRenderQueue( const Array<RenderInfo, 0> &aQueue, Object *, bool )
{
    if (aQueue.GetCount() == 0 || pDevice == nullptr) return true;
    SetSfxStates(*pDevice);
    if (!pDevice->DrawTrailBegin()) return true;
    // Trail segments are kept in global space.
    const Matrix44 mIdentity = Identity();
    pDevice->SetModelMatrix(&mIdentity, &mIdentity);
    for (const RenderInfo &e : aQueue)
    {
        GFXPolygonTrailInstance *pTrail = static_cast<GFXPolygonTrailInstance *>(e.pInstance);
        pTrail->UpdateRenderingTime();
        pDevice->DrawTrail(pTrail, e.fFade);
    }
    pDevice->DrawTrailEnd();
    return true;
}

// Offscreen particles draw into a render texture, blended over the frame afterwards with separate
// alpha blending: render-to-texture objects and separate blend functions, on the OpenGL back-end
// (or the one whose driver byte is 8).
bool Renderer::CanDrawLowResolutionParticles( ) const
{
    const GFXDevice::Caps &c = *pDevice->GetCaps();
    const uint8_t iDriver = pDevice->GetDriver();
    return c.bFramebufferObjects && c.bBlendFuncSeparate && (iDriver == GFXDevice::kDriverOpenGL || iDriver == 8);
}

bool Renderer::DrawParticlesRenderQueue( const Array<RenderInfo, 0> &aQueue, Object *pCamera, bool bFull )
{
    const ObjectCameraAttributes *pCam = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (aQueue.GetCount() == 0 || pDevice == nullptr || pCam == nullptr) return true;
    const Matrix44 mViewProj = pCam->GetViewProjMatrix();
    const float fNear = pCam->GetClipMin(), fFar = pCam->GetClipMax();
    SetSfxStates(*pDevice);

    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    const bool bSoft = bFull && bUseSoftParticles && pTarget != nullptr;
    GFXTexture *pDepth = bSoft ? pTarget->GetFSFXDepthCopyTexture(true) : nullptr;
    GFXTexture *pOffscreen = nullptr;
    GFXHandle hOffscreen = 0;
    if (bSoft && bUseLowResolutionParticles && CanDrawLowResolutionParticles())
    {
        hOffscreen = pTarget->GetFSFXDownsampledRenderToTextureObject();
        pOffscreen = pTarget->GetFSFXDownsampledColorTexture();
        if (hOffscreen == 0 || pOffscreen == nullptr) { hOffscreen = 0; pOffscreen = nullptr; }
    }

    auto SystemOf = []( const RenderInfo &e ) { return static_cast<GFXParticleSystemInstance *>(e.pInstance)->GetParticleSystem(); };
    auto IsOffscreen = [&]( const GFXParticleSystem *s ) { return pOffscreen != nullptr && !s->ForceFullResolutionRendering(); };

    bool bRunOffscreen = false, bRunAdditive = false;
    Vector4 vRect = kEmptyRectangle;
    // A run that cannot draw into the texture draws at full resolution, and so does the rest of
    // the queue: clearing the frame instead of the texture would wipe the scene.
    auto StartRun = [&]( bool bOffscreen ) -> bool
    {
        if (bOffscreen && !pDevice->EnableRenderToTexture(hOffscreen))
        {
            pOffscreen = nullptr;
            bOffscreen = false;
        }
        if (bOffscreen)
        {
            pDevice->SetupViewport(1.0f);
            GFXColor oClear;
            oClear.SetR8G8B8A8(0x000000FF);
            pDevice->Clear(true, false, false, false, oClear, true, true, true, true);
        }
        bRunOffscreen = bOffscreen;
        vRect = kEmptyRectangle;
        if (pDevice->DrawParticlesBegin(pDepth, fNear, fFar, bOffscreen)) return true;
        // Nothing of the run is drawn and nothing of it stays bound.
        pDevice->SetVertexSource(nullptr);
        pDevice->SetColorSource(nullptr);
        if (bOffscreen) pDevice->DisableRenderToTexture();
        return false;
    };
    auto EndRun = [&]( )
    {
        pDevice->DrawParticlesEnd();
        if (!bRunOffscreen) return;
        pDevice->DisableRenderToTexture();
        DrawParticlesRenderQueue_ApplyOffscreenRender(pOffscreen, bRunAdditive, vRect);
    };

    const GFXParticleSystem *pFirst = nullptr;
    for (const RenderInfo &e : aQueue)
        if ((pFirst = SystemOf(e)) != nullptr) break;
    if (pFirst == nullptr) return true;
    bRunAdditive = pFirst->UseParticleAdditiveBlending();
    if (!StartRun(IsOffscreen(pFirst))) return true;

    const Matrix44 mIdentity = Identity();
    for (const RenderInfo &e : aQueue)
    {
        GFXParticleSystemInstance *pInstance = static_cast<GFXParticleSystemInstance *>(e.pInstance);
        const GFXParticleSystem *pSystem = pInstance->GetParticleSystem();
        if (pSystem == nullptr) continue;
        const bool bOffscreen = IsOffscreen(pSystem), bAdditive = pSystem->UseParticleAdditiveBlending();
        if (pOffscreen != nullptr && (bOffscreen != bRunOffscreen || (bOffscreen && bAdditive != bRunAdditive)))
        {
            EndRun();
            bRunAdditive = bAdditive;
            if (!StartRun(bOffscreen)) return true;
        }
        if (pOffscreen != nullptr)
        {
            const Vector4 r = ComputeScreenRectangle(e.pObject->GetBoundingBox(), mViewProj);
            vRect.Set(std::min(vRect.x, r.x), std::min(vRect.y, r.y), std::max(vRect.z, r.z), std::max(vRect.w, r.w));
        }
        pInstance->UpdateRenderingTime();
        if (pSystem->UseSystemObjectTransform())
        {
            const Transform &t = e.pObject->GetTransform();
            pDevice->SetModelMatrix(&t.GetGlobalMatrix(), &t.GetGlobalMatrixInv());
        }
        else pDevice->SetModelMatrix(&mIdentity, &mIdentity);
        const bool bRotations = pSystem->GetParticleRotationSpeed() > 1e-6f && GFXParticleSystemInstance::AreRotationsEnabled();
        pDevice->DrawParticles(pInstance->GetParticleList(), pInstance->GetParticleAliveCount(), pSystem->GetParticleTexture(),
                               bAdditive, pSystem->UseSystemObjectTransform(), e.fFade, pSystem->UseFacingUpParticles(), bRotations,
                               pSystem->UseVelocityOrientedParticles(), pSystem->UseVelocityScaledParticles(),
                               pSystem->GetParticleSoftness(), pSystem->GetParticleTextureSheetColumnCount(),
                               pSystem->GetParticleTextureSheetRowCount(), pSystem->GetParticleTextureSheetFrequency(),
                               pSystem->GetParticleTextureSheetUseLifeTime(), pSystem->GetParticleAspectRatio());
        // Within a run offscreen-ness does not change (a change starts a new run, and a run that
        // fell back to full resolution has no target left); the additive flag follows the entry.
        bRunAdditive = bAdditive;
    }
    EndRun();
    return true;
}

bool Renderer::DrawParticlesRenderQueue_ApplyOffscreenRender( GFXTexture *pTexture, bool bAdditive, const Vector4 &vRect )
{
    Matrix44 mView, mViewInv, mProj;
    pDevice->GetViewMatrix(&mView);
    pDevice->GetViewMatrixInv(&mViewInv);
    pDevice->GetProjMatrix(&mProj);
    if (pDevice->DrawSfxBegin())
    {
        pDevice->DrawSfxApplyOffscreenSoftParticles(pTexture, bAdditive, vRect);
        pDevice->DrawSfxEnd();
    }
    pDevice->SetViewMatrix(&mView, &mViewInv);
    pDevice->SetProjMatrix(&mProj);
    return true;
}

// The eight corners projected with the division by w. A corner on or behind the camera plane
// (w not above 0) or beyond the far plane (z of 1 or more) may show anywhere: the whole screen.
Vector4 Renderer::ComputeScreenRectangle( const Box &oBox, const Matrix44 &m )
{
    const Vector3 c = (oBox.min + oBox.max) * 0.5f;
    const Vector3 h(std::fabs(oBox.max.x - oBox.min.x) * 0.5f, std::fabs(oBox.max.y - oBox.min.y) * 0.5f,
                    std::fabs(oBox.max.z - oBox.min.z) * 0.5f);
    Vector4 r = kEmptyRectangle;
    for (uint32_t k = 0; k < 8; ++k)
    {
        const Vector4 v((k & 1) ? c.x + h.x : c.x - h.x, (k & 2) ? c.y + h.y : c.y - h.y, (k & 4) ? c.z + h.z : c.z - h.z, 1.0f);
        const Vector4 p = m.TransformVector44(v);
        if (!(p.w > 0.0f)) return kWholeScreen;
        const float fInv = 1.0f / p.w;
        if (!(p.z * fInv < 1.0f)) return kWholeScreen;
        const float x = p.x * fInv, y = p.y * fInv;
        r.Set(std::min(r.x, x), std::min(r.y, y), std::max(r.z, x), std::max(r.w, y));
    }
    return r;
}

}} // namespace Corvane::EngineCore
