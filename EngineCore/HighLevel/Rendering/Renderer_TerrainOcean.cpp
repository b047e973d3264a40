// Terrain roads and the ocean inside a camera pass: the renderer chooses what to draw, sets the
// device state and hands the device its ocean draw.

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

// Roads have no geometry of their own: only the state that the following draws expect.
bool Renderer::DrawTerrainRoads( Object *, bool )
{
    Matrix44 mIdentity;
    mIdentity.SetIdentity();
    pDevice->SetModelMatrix(&mIdentity, &mIdentity);
    pDevice->SetColorBufferAcces(true, true, true, true);
    pDevice->EnableFog(!bHeightFog);
    pDevice->EnableHeightFog(bHeightFog);
    return true;
}

bool Renderer::DrawTerrainBase( Object *pCamera, bool bFull )
{
    return DrawTerrainBase_BakedLayers(pCamera, bFull);
}

bool Renderer::DrawTerrainBase_TiledLayers( Object *, bool )
{
    return true;
}

static GFXTexture *ColorTextureOf( const GFXRenderMap *p )
{
    return p ? p->GetColorTexture() : nullptr;
}

// The ocean is drawn by the main view only; reflections and refractions do not see it.
bool Renderer::DrawOcean( Object *pCamera, bool )
{
    if (bReflectionPass || bRefractionPass || pScene == nullptr) return true;
    GFXMeshInstance *pInstance = pScene->GetOceanMeshInstance();
    if (pInstance == nullptr) return true;

    // Scrolling offsets grow with the animation time, so that the maps move steadily
    const float t = pDevice->GetAnimTime();
    pDevice->SetColorBufferAcces(true, true, true, true);
    pDevice->SetDepthBufferAcces(true, true);
    pDevice->RemoveAllSkinMatrices();

    const bool bReceiveFog = pScene->GetOceanReceiveFog();
    pDevice->EnableFog(bReceiveFog && (bHeightFog || bDistanceFog));
    pDevice->EnableHeightFog(bHeightFog);
    pDevice->EnableDistanceFog(bDistanceFog);
    pDevice->EnableModulatedFog(bModulatedFog && bHeightFog && bDistanceFog);

    const Vector3 &vOrigin = pScene->GetOceanOrigin();
    Matrix44 mModel, mInverse;
    mModel.CreateTranslation(vOrigin);
    mInverse.CreateTranslation(-vOrigin);
    pDevice->SetModelMatrix(&mModel, &mInverse);
    const Vector2 vNormalScroll = pScene->GetOceanNormalMapScrollingSpeed() * t;
    const Vector2 vFoamScroll = pScene->GetOceanFoamMapScrollingSpeed() * t;
    pDevice->RemoveAllLights();
    pDevice->RemoveAllProjectors();

    if (pOceanMaterial)
    {
        GFXColor c;
        pOceanMaterial->SetTextureEffectType(0);
        c.SetR8G8B8A8(0x000000FF);
        pOceanMaterial->SetEmissive(c);
        pOceanMaterial->SetAmbient(c);
        c.SetR8G8B8A8(0x808080FF);
        pOceanMaterial->SetDiffuse(c);
        pOceanMaterial->SetSpecular(c);
        pOceanMaterial->SetUseDepthWrite(true);
        pOceanMaterial->SetPreLightingReceiver(true);
        pOceanMaterial->SetPreLightingType(GFXMaterial::kPreLightingTypeVertexColors);
        pOceanMaterial->SetEffectMap0AlphaMode(3);
        pOceanMaterial->SetUseFog(bReceiveFog && pScene->GetFogDensity() > 1e-6f);
    }
    pDevice->SetMaterial(pOceanMaterial);

    const Object *pReflector = pScene->GetOceanReflector();
    const ObjectReflectorAttributes *pMaps = pReflector ? pReflector->GetReflectorAttributes() : nullptr;
    GFXTexture *pReflection = pMaps ? ColorTextureOf(pMaps->GetReflectionRenderMap()) : nullptr;
    GFXTexture *pRefraction = pMaps ? ColorTextureOf(pMaps->GetRefractionRenderMap()) : nullptr;
    GFXTexture *pDepth = nullptr;
    bool bFrameBufferRefraction = false;
    const float fDepthAttenuation = pScene->GetOceanDepthAttenuationFactor();
    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    if (pDevice->GetCaps()->bDepthEffects && pTarget && (fDepthAttenuation > 1e-6f || pScene->GetOceanUseFramebufferForRefraction()))
    {
        pDepth = pTarget->GetFSFXDepthCopyTexture(false);
        if (pDepth && pScene->GetOceanUseFramebufferForRefraction())
        {
            pRefraction = pTarget->GetFSFXColorCopyTexture(true);
            bFrameBufferRefraction = pRefraction != nullptr;
        }
    }

    GFXMesh *pMesh = pInstance->GetMesh();
    if (pMesh == nullptr) return true;
    const ObjectCameraAttributes *pLens = pCamera->GetCameraAttributes();
    for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i)
    {
        const GFXMeshSubset *pSubset = pMesh->GetSubsetAt(i);
        GFXVertexBuffer *pVB = pSubset->GetVB();
        SetupSkinning(pMesh, pInstance, pSubset);
        pDevice->SetPrimitiveType(GFXDevice::PrimitiveType(pSubset->GetPrimitiveType()));
        pDevice->SetVertexSource(pVB);
        pDevice->SetIndexSource(pSubset->ChooseIB(1.0f));
        pDevice->SetColorSource(pVB && pVB->HasColorInfos() ? pVB : nullptr);
        pDevice->SetTangentSource(nullptr);
        pDevice->SetLightMapSource(nullptr);
        pDevice->SetLightMap(nullptr);
        pDevice->DrawOcean(pDepth, fDepthAttenuation, pLens->GetClipMin(), pLens->GetClipMax(), bFrameBufferRefraction,
                           pScene->GetOceanUnderwaterFogColor(), pScene->GetOceanUnderwaterFogDensity(), pScene->GetOceanReflectionColor(),
                           pReflection, pRefraction, pScene->GetOceanNormalMap(), vNormalScroll, pScene->GetOceanNormalMapTiling(),
                           pScene->GetOceanFoamMap(), vFoamScroll, pScene->GetOceanFoamMapTiling(), pScene->GetOceanWavesAmplitude(),
                           pScene->GetOceanReflectionNoiseScale(), pScene->GetOceanRefractionNoiseScale(), pScene->GetOceanFresnelPower(),
                           pScene->GetOceanFresnelBias(), pScene->GetOceanFullReflectionDistance(), eDisplayMode == 1);
    }
    pInstance->UpdateRenderingTime();
    return true;
}

}} // namespace Corvane::EngineCore
