#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

static constexpr int kLogRendering = 2;

static GFXColor Packed( uint32_t i )
{
    GFXColor c;
    c.SetR8G8B8A8(i);
    return c;
}

template<class T> static void ReleaseRef( T *&p )
{
    if (p != nullptr) p->Release();
    p = nullptr;
}

// A temporary texture of the resource factory; null when there is none or it cannot be made.
static GFXTexture *NewTexture( GFXTexture::Format e, GFXTexture::Usage eUsage, uint32_t iFlags, uint16_t w, uint16_t h,
                               uint32_t iBorder )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    GFXTexture *p = pFactory ? static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(Resource::kTypeTexture)) : nullptr;
    if (p != nullptr && !p->CreateFromMemory(e, eUsage, iFlags, w, h, 1, nullptr, 0, 0, iBorder)) ReleaseRef(p);
    return p;
}

static bool IsDriver( const GFXDevice *d, std::initializer_list<uint32_t> a )
{
    return std::find(a.begin(), a.end(), uint32_t(d->GetDriver())) != a.end();
}

RendererShadowManager::RendererShadowManager( )
{
}

RendererShadowManager::~RendererShadowManager( )
{
    DestroyShadowCasterMaterial();
    DestroyShadowBuffers();
    DestroySoftShadowTextures();
}

GFXDevice *RendererShadowManager::Device( ) const
{
    return pRenderer ? pRenderer->GetDevice() : nullptr;
}

void RendererShadowManager::SetRenderer( Renderer *p )
{
    if (p == pRenderer) return;
    pRenderer = p;
    if (p == nullptr) return;
    CreateShadowCasterMaterial();
    const GFXDevice *d = Device();
    bZeroToOneDepth = d != nullptr && IsDriver(d, { GFXDevice::kDriverDirect3D9, GFXDevice::kDriverDirect3D11, 9 });
    SetupTextureBiasMatrix();
    if (d != nullptr) fDepthBias = d->fShadowDepthBias;
}

bool RendererShadowManager::CreateShadowCasterMaterial( )
{
    if (pCasterMaterial != nullptr) return true;
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    pCasterMaterial = pFactory ? static_cast<GFXMaterial *>(pFactory->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
    if (pCasterMaterial == nullptr) return false;
    const GFXColor oBlack = Packed(0x000000FF);
    pCasterMaterial->SetEmissive(oBlack);
    pCasterMaterial->SetAmbient(oBlack);
    pCasterMaterial->SetDiffuse(oBlack);
    pCasterMaterial->SetSpecular(oBlack);
    pCasterMaterial->SetUseDepthWrite(true);
    pCasterMaterial->SetOpacity(1.0f);
    pCasterMaterial->SetUseFog(false);
    return true;
}

void RendererShadowManager::DestroyShadowCasterMaterial( )
{
    ReleaseRef(pCasterMaterial);
}

// Settings

void RendererShadowManager::Enable( bool b )
{
    bEnabled = b;
    if (!b)
    {
        aCasters.RemoveAll(false);
        aReceivers.RemoveAll(false);
        aLights.RemoveAll(false);
    }
}

void RendererShadowManager::SetShadowMapSize( uint16_t i )
{
    const GFXDevice *d = Device();
    if (i < 128) i = 128;
    if (d != nullptr && d->GetDriver() == GFXDevice::kDriverDirect3D9 && i > 1024) i = 1024;
    iMapSizeRequested = i;
}

void RendererShadowManager::SetShadowCascadeCount( uint16_t i )
{
    // Four cascades on OpenGL and on driver 8, two on every other back-end.
    const GFXDevice *d = Device();
    const uint16_t iMax = (d != nullptr && IsDriver(d, { GFXDevice::kDriverOpenGL, 8 })) ? 4 : 2;
    if (i == 0) i = 1;
    iCascadesRequested = uint8_t(i > iMax ? iMax : i);
}

void RendererShadowManager::SetShadowPCFSampleCount( uint16_t i )
{
    iPCFSamplesRequested = i >= 8 ? 8 : (i >= 4 ? 4 : 0);
}

void RendererShadowManager::Reset( )
{
    aCasters.RemoveAll(false);
    aReceivers.RemoveAll(false);
    aLights.RemoveAll(false);
    oReceiverDraws.RemoveAll(false);
    iSourceCount = 0;
}

// Capabilities and method selection

bool RendererShadowManager::CheckCapabilities( )
{
    const GFXDevice *d = Device();
    if (d == nullptr || !d->IsInitialized())
    {
        bDepthShadowsSupported = bSoftShadowsSupported = false;
        return false;
    }
    const GFXDevice::Caps &c = *d->GetCaps();
    bDepthShadowsSupported = c.bFramebufferObjects && c.bShadowComparison;
    bSoftShadowsSupported  = c.bFramebufferObjects && (c.bRectangleTextures || c.bSecondRectangleTextures) && c.bShadowComparison &&
                             c.bDepthTextures && d->UseVertexPrograms() && d->UseFragmentPrograms() &&
                             IsDriver(d, { GFXDevice::kDriverOpenGL, GFXDevice::kDriverDirect3D9, GFXDevice::kDriverDirect3D11, 8 });
    iMaxPCFSamples = IsDriver(d, { 1, 3, 4, 5, 8, 9 }) ? 8 : 0;
    iMaxCascades   = IsDriver(d, { 1, 8 }) ? 4 : 1;
    return true;
}

bool RendererShadowManager::SetupBestShadowingMethod( )
{
    if (!CheckCapabilities()) return false;
    const GFXDevice *d = Device();
    bool bRebuildBuffers = false, bSetupSoftTextures = false;

    if (bSoftShadowsInUse && (!bSoftShadowsSupported || !bSoftShadowsRequested))
    {
        Log::MessageF(kLogRendering, "Switching to hard shadows");
        bSoftShadowsInUse = false;
        bSetupSoftTextures = true;
    }
    else if (!bSoftShadowsInUse && bSoftShadowsSupported && bSoftShadowsRequested)
    {
        Log::MessageF(kLogRendering, "Switching to soft shadows");
        bSoftShadowsInUse = true;
        bSetupSoftTextures = true;
    }

    if (bSoftShadowsInUse && (iBlurDownscaleURequested != iBlurDownscaleUInUse || iBlurDownscaleVRequested != iBlurDownscaleVInUse))
    {
        const uint8_t u = std::min<uint8_t>(iBlurDownscaleURequested, 3), v = std::min<uint8_t>(iBlurDownscaleVRequested, 3);
        if (u != iBlurDownscaleUInUse || v != iBlurDownscaleVInUse)
        {
            Log::MessageF(kLogRendering, "Switching to %d-%d shadow blur downscale factors", int(u), int(v));
            iBlurDownscaleUInUse = u;
            iBlurDownscaleVInUse = v;
            bRebuildBuffers = true;
        }
    }

    iBlurPassesInUse = iBlurPassesRequested;

    if (iMapSizeRequested != iMapSizeInUse)
    {
        const uint32_t iLimit = iCascadesRequested > 1 ? 1024u : uint32_t(std::max(d->GetCaps()->iMaxTextureSize, 0));
        const uint16_t iSize = uint16_t(iMapSizeRequested < iLimit ? iMapSizeRequested : iLimit);
        if (iSize != iMapSizeInUse)
        {
            Log::MessageF(kLogRendering, "Switching to %dx%d shadow buffers", int(iSize), int(iSize));
            iMapSizeInUse = iSize;
            bRebuildBuffers = true;
        }
    }

    if (iCascadesRequested != iCascadesInUse)
    {
        const uint8_t n = std::min(iCascadesRequested, iMaxCascades);
        if (n != iCascadesInUse)
        {
            Log::MessageF(kLogRendering, "Switching to %d shadow cascades", int(n));
            iCascadesInUse = n;
            bRebuildBuffers = true;
        }
    }

    if (iPCFSamplesRequested != iPCFSamplesInUse)
    {
        const uint8_t n = std::min(iPCFSamplesRequested, iMaxPCFSamples);
        if (n != iPCFSamplesInUse)
        {
            Log::MessageF(kLogRendering, "Switching to PCF%d shadows", int(n));
            iPCFSamplesInUse = n;
        }
    }

    bool bResult = true;
    if (bRebuildBuffers) bResult = SetupShadowBuffers();
    if (bResult && bSetupSoftTextures) bResult = SetupSoftShadowTextures();
    return bResult;
}

// Shadow buffers

bool RendererShadowManager::CreateShadowBuffers( )
{
    for (uint8_t i = 0; i < iCascadesInUse && i < 4; ++i)
    {
        if (!CreateShadowBuffer(i))
        {
            DestroyShadowBuffers();
            return false;
        }
    }
    return true;
}

void RendererShadowManager::DestroyShadowBuffers( )
{
    for (uint8_t i = 0; i < 4; ++i) DestroyShadowBuffer(i);
}

void RendererShadowManager::DestroyShadowBuffer( uint8_t i )
{
    ReleaseRef(apShadowColorMaps[i]);
    ReleaseRef(apShadowDepthMaps[i]);
    if (aShadowBufferTargets[i] != 0)
    {
        if (GFXDevice *d = Device()) d->DestroyRenderToTextureObject(&aShadowBufferTargets[i]);
        aShadowBufferTargets[i] = 0;
    }
}

bool RendererShadowManager::CreateShadowBuffer( uint8_t i )
{
    GFXDevice *d = Device();
    if (d == nullptr || !d->GetCaps()->bFramebufferObjects) return false;
    const GFXDevice::Caps &c = *d->GetCaps();
    const uint16_t n = iMapSizeInUse;
    const GFXTexture::Format eColor = GFXTexture::Format(c.eColorFormat32);

    if (c.bDepthTextures)
    {
        apShadowDepthMaps[i] = NewTexture(GFXTexture::kFormatDepth16, GFXTexture::kUsageRenderTarget, 2, n, n, 0xFFFFFFFF);
        if (!c.bShadowColorMapUnneeded) apShadowColorMaps[i] = NewTexture(eColor, GFXTexture::kUsageRenderTarget, 0, n, n, 0);
        if (apShadowDepthMaps[i] != nullptr &&
            d->CreateRenderToTextureObject(apShadowColorMaps[i], apShadowDepthMaps[i], nullptr, &aShadowBufferTargets[i]))
        {
            Log::MessageF(kLogRendering, "Created depth shadow texture : %dx%d", int(n), int(n));
        }
        else
        {
            aShadowBufferTargets[i] = 0;
            ReleaseRef(apShadowDepthMaps[i]);
        }
        return apShadowDepthMaps[i] != nullptr;
    }
    if (d->UseFragmentPrograms())
    {
        // Depth packed into the colour map, with a depth render buffer to draw against
        apShadowColorMaps[i] = NewTexture(eColor, GFXTexture::kUsageRenderTarget, 0, n, n, 0);
        apShadowDepthMaps[i] = NewTexture(GFXTexture::kFormatDepth16, GFXTexture::kUsageRenderBuffer, 0, n, n, 0);
        if (apShadowColorMaps[i] != nullptr && apShadowDepthMaps[i] != nullptr &&
            d->CreateRenderToTextureObject(apShadowColorMaps[i], apShadowDepthMaps[i], nullptr, &aShadowBufferTargets[i]))
        {
            Log::MessageF(kLogRendering, "Created packed depth shadow texture : %dx%d", int(n), int(n));
            return true;
        }
        aShadowBufferTargets[i] = 0;
        ReleaseRef(apShadowColorMaps[i]);
        ReleaseRef(apShadowDepthMaps[i]);
    }
    return false;
}

bool RendererShadowManager::HasShadowBuffersInUse( ) const
{
    for (uint8_t i = 0; i < iCascadesInUse && i < 4; ++i)
        if (apShadowDepthMaps[i] == nullptr) return false;
    return true;
}

// Soft-shadow textures

bool RendererShadowManager::MakeSoftShadowTextures( uint16_t w, uint16_t h )
{
    GFXDevice *d = Device();
    DestroySoftShadowTextures();
    const GFXTexture::Format eColor = GFXTexture::Format(d->GetCaps()->eColorFormat32);
    pSoftTextureA    = NewTexture(eColor, GFXTexture::kUsageRenderTarget, 0, w, h, 0);
    pSoftTextureB    = NewTexture(eColor, GFXTexture::kUsageRenderTarget, 0, w, h, 0);
    pSoftDepthBuffer = NewTexture(GFXTexture::kFormatDepth24, GFXTexture::kUsageRenderBuffer, 0, w, h, 0);
    if (pSoftTextureA && pSoftTextureB && pSoftDepthBuffer &&
        d->CreateRenderToTextureObject(pSoftTextureA, pSoftDepthBuffer, nullptr, &hSoftTargetA) &&
        d->CreateRenderToTextureObject(pSoftTextureB, pSoftDepthBuffer, nullptr, &hSoftTargetB))
        return true;
    DestroySoftShadowTextures();
    return false;
}

bool RendererShadowManager::CreateSoftShadowTextures( )
{
    GFXDevice *d = Device();
    GFXRenderTarget *pTarget = d ? d->GetCurrentRenderTarget() : nullptr;
    if (!bSoftShadowsInUse || pTarget == nullptr) return false;
    if (!d->GetCaps()->bFramebufferObjects || !d->GetCaps()->bShadowComparison) return true;
    const uint16_t w = uint16_t(pTarget->GetWidth() / 2), h = uint16_t(pTarget->GetHeight() / 2);
    if (!MakeSoftShadowTextures(w, h)) return false;
    Log::MessageF(kLogRendering, "Created Soft Shadow Textures : %dx%d", int(w), int(h));
    return true;
}

void RendererShadowManager::DestroySoftShadowTextures( )
{
    GFXDevice *d = Device();
    for (GFXHandle *h : { &hSoftTargetA, &hSoftTargetB })
    {
        if (*h != 0 && d != nullptr) d->DestroyRenderToTextureObject(h);
        *h = 0;
    }
    ReleaseRef(pSoftTextureA);
    ReleaseRef(pSoftTextureB);
    ReleaseRef(pSoftDepthBuffer);
}

bool RendererShadowManager::AdjustSoftShadowTextureSize( )
{
    GFXDevice *d = Device();
    if (pSoftTextureA == nullptr || pSoftTextureB == nullptr || pSoftDepthBuffer == nullptr || d == nullptr) return false;
    const GFXRenderTarget *pDefault = d->GetDefaultRenderTarget();
    if (pDefault == nullptr)
    {
        DestroySoftShadowTextures();
        return false;
    }
    const uint16_t w = uint16_t(pDefault->GetWidth() >> iBlurDownscaleUInUse), h = uint16_t(pDefault->GetHeight() >> iBlurDownscaleVInUse);
    if (pSoftTextureA->GetWidth() == w && pSoftTextureA->GetHeight() == h) return true;
    if (!MakeSoftShadowTextures(w, h)) return false;
    Log::MessageF(kLogRendering, "Adjusted Soft Shadow Textures : %dx%d", int(w), int(h));
    return true;
}

bool RendererShadowManager::SetupSoftShadowTextures( )
{
    const bool bAll = pSoftTextureA != nullptr && pSoftTextureB != nullptr && pSoftDepthBuffer != nullptr;
    const bool bAny = pSoftTextureA != nullptr || pSoftTextureB != nullptr || pSoftDepthBuffer != nullptr;
    if (bSoftShadowsInUse && !bAll) return CreateSoftShadowTextures();
    if (!bSoftShadowsInUse && bAny) DestroySoftShadowTextures();
    return true;
}

// Shadow pass

bool RendererShadowManager::ComputeShadowReceiversBoundingBox( )
{
    oReceiverBounds = Box(Vector3(999999.0f, 999999.0f, 999999.0f), Vector3(-999999.0f, -999999.0f, -999999.0f));
    for (uint32_t i = 0; i < aReceivers.GetCount(); ++i) oReceiverBounds.AddBox(aReceivers[i]->GetBoundingBox());
    return oReceiverBounds.min.x <= oReceiverBounds.max.x && oReceiverBounds.min.y <= oReceiverBounds.max.y &&
           oReceiverBounds.min.z <= oReceiverBounds.max.z;
}

bool RendererShadowManager::PrepareSoftShadows( )
{
    if (!bSoftShadowsInUse) return true;
    if (!AdjustSoftShadowTextureSize())
    {
        bSoftShadowsInUse = false;                                  // this pass; the next selection switches back
        return true;
    }
    // The receivers accumulate their shadow term in the frame's alpha, cleared to 0 first
    GFXDevice *d = Device();
    if (!IsDriver(d, { GFXDevice::kDriverDirect3D9, GFXDevice::kDriverDirect3D11 }))
    {
        d->SetupViewport(1.0f);
        d->Clear(true, false, false, false, Packed(0xFFFFFF00), false, false, false, true);
        return true;
    }
    Matrix44 mView, mViewInv, mProj;
    d->GetViewMatrix(&mView);
    d->GetViewMatrixInv(&mViewInv);
    d->GetProjMatrix(&mProj);
    d->SetColorBufferAcces(false, false, false, true);
    if (d->DrawSfxBegin())
    {
        d->DrawSfxColor(Packed(0x00000000), GFXDevice::kSfxBlendTypeReplace, 1.0f);
        d->DrawSfxEnd();
    }
    d->SetViewMatrix(&mView, &mViewInv);
    d->SetProjMatrix(&mProj);
    return true;
}

bool RendererShadowManager::ApplySoftShadows( float, float )
{
    if (!bSoftShadowsInUse) return true;
    GFXDevice *d = Device();
    GFXRenderTarget *pTarget = d->GetCurrentRenderTarget();
    if (pTarget == nullptr) return true;
    Matrix44 mView, mViewInv, mProj;
    d->GetViewMatrix(&mView);
    d->GetViewMatrixInv(&mViewInv);
    d->GetProjMatrix(&mProj);

    // One full-screen pass into a soft target
    auto PassInto = [d]( GFXHandle h, auto fPass )
    {
        if (!d->EnableRenderToTexture(h)) return;
        if (d->DrawSfxBegin())
        {
            fPass();
            d->DrawSfxEnd();
        }
        d->DisableRenderToTexture();
    };
    if (GFXTexture *pCopy = pTarget->GetFSFXColorCopyTexture(true))
        PassInto(hSoftTargetA, [&] { d->DrawSfxAlphaReplicate(pCopy); });
    for (uint8_t i = 0; i < iBlurPassesInUse; ++i)
    {
        PassInto(hSoftTargetB, [&] { d->DrawSfxBlurU(pSoftTextureA, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f); });
        PassInto(hSoftTargetA, [&] { d->DrawSfxBlurV(pSoftTextureB, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f); });
    }
    if (d->bFramebufferRestore) pTarget->RestoreFramebufferColorFromCopyTexture();
    if (d->DrawSfxBegin())
    {
        d->DrawSfxApplySoftShadows(pSoftTextureA);
        d->DrawSfxEnd();
    }
    d->SetViewMatrix(&mView, &mViewInv);
    d->SetProjMatrix(&mProj);
    return true;
}

void RendererShadowManager::SetupCamera( Object *pNewCamera )
{
    const ObjectCameraAttributes *pAttributes = pNewCamera->GetCameraAttributes();
    pCamera = pNewCamera;
    oCameraFrustum = oClippedCameraFrustum = pAttributes->GetFrustum();
    vCameraPosition  = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    vCameraDirection = pCamera->GetTransform().GetDirection(Transform::kGlobalSpace);
    // The shadows end at the clip distance from the near plane, or at the far plane before that
    const float fClip = std::min(pAttributes->GetClipMax(), pAttributes->GetClipMin() + fClipDistance);
    oClippedCameraFrustum.SetPlane(4, Plane(-vCameraDirection, vCameraPosition + vCameraDirection * fClip));
}

bool RendererShadowManager::Draw( Object *pNewCamera )
{
    GFXDevice *d = Device();
    Scene *pScene = pRenderer ? pRenderer->GetScene() : nullptr;
    const ObjectCameraAttributes *pAttributes = pNewCamera ? pNewCamera->GetCameraAttributes() : nullptr;
    if (!bEnabled || d == nullptr || pScene == nullptr || pAttributes == nullptr) return false;
    if (!d->GetCaps()->bHardwareRendering || !d->GetCaps()->bShadowComparison) return false;
    if (aCasters.IsEmpty() || aReceivers.IsEmpty() || aLights.IsEmpty()) return false;
    const GFXColor oShadowAmbient = pScene->GetShadowAmbientColor();
    if ((oShadowAmbient.GetR8G8B8A8() | 0xFF) == 0xFFFFFFFF) return false;   // white: no shadow shows

    SetupCamera(pNewCamera);
    const float fNear = pAttributes->GetClipMin(), fFar = pAttributes->GetClipMax();

    if (!SetupBestShadowingMethod()) return false;
    if (!HasShadowBuffersInUse()) return false;

    GFXRenderTarget *pTarget = d->GetCurrentRenderTarget();
    GFXViewport oSavedViewport;
    if (pTarget) oSavedViewport = *pTarget->GetViewport();
    Matrix44 mView, mViewInv, mProj;
    d->GetViewMatrix(&mView);
    d->GetViewMatrixInv(&mViewInv);
    d->GetProjMatrix(&mProj);

    bool bResult = false;
    if (ComputeShadowReceiversBoundingBox() && !aLights.IsEmpty() && PrepareShadowSources())
    {
        const float fDensity = std::max(pScene->UseDistanceFog() ? pScene->GetFogDensity() : 0.001f, 0.001f);
        d->SetFogDensity(fDensity, fNear, fFar);
        d->SetFogColor(Packed(0xFFFFFFFF));
        d->EnableFog(false);
        d->EnableDistanceFog(true);
        d->EnableHeightFog(false);
        d->RemoveAllLights();
        d->SetShadowAmbient(oShadowAmbient);

        bResult = PrepareSoftShadows();
        for (uint32_t i = 0; i < iSourceCount; ++i)
        {
            switch (aSources[i].iMethod)
            {
            case 1: bResult = PSM_Draw(uint8_t(i)) && bResult; break;
            case 2: bResult = CSM_Draw(uint8_t(i)) && bResult; break;
            default: break;
            }
        }
        bResult = ApplySoftShadows(fNear, fFar) && bResult;

        d->SetFogDensity(pScene->GetFogDensity(), fNear, fFar);
        d->SetFogColor(pScene->GetFogColor());
    }

    d->SetViewMatrix(&mView, &mViewInv);
    d->SetProjMatrix(&mProj);
    if (pTarget) *pTarget->GetViewport() = oSavedViewport;
    return bResult;
}

}} // namespace Corvane::EngineCore
