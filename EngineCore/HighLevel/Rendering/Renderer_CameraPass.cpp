// The camera pass: camera set-up, fog, and the fixed order of the pass's sub-steps.

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

#include <cstdlib>

namespace Corvane { namespace EngineCore {

// Runs one camera's pass. SetupCamera must come first: it puts the camera's matrices on the device
// and fills oFrustum, which the sector marking reads next. When it refuses, the pass ends before
// any drawing. The results of the other steps are ignored, so a step with nothing to draw doesn't
// stop the rest.
bool Renderer::Draw( Object *pCamera, const Plane *pClipPlane, const Plane *pSecondPlane )
{
    if (!SetupCamera(pCamera, pClipPlane, pSecondPlane)) return false;
    ObjectCameraAttributes *pAttributes = pCamera->GetCameraAttributes();
    // A camera with a render map gets a reduced pass: no shadow preparation or drawing, no effects
    // and no stereo stencil. Effects also need display mode 0 or 3, so a full pass in mode 1 still
    // draws shadows but runs no effects.
    const bool bFull = pAttributes->GetRenderMap() == nullptr;
    const bool bEffects = bFull && (eDisplayMode == 0 || eDisplayMode == 3);
    const bool bStencilStereo = bFull && (iStereoMode == 3 || iStereoMode == 4);
    // Objects in sectors outside the frustum fail the object frustum test of the pass.
    if (pScene && pScene->GetSectorManager()) pScene->GetSectorManager()->MarkSectorsInFrustum(oFrustum);

    // The shadow manager is reset and given its terrain chunks here, before the display lists are
    // set up and well before DrawShadows uses it.
    if (bFull) PrepareShadows(pCamera);
    if (bEffects) PrepareFSFX(pCamera);
    if (bStencilStereo)
    {
        // Only the pixels that the stereo stencil gave to the current eye are drawn.
        using Ctx = GFXDeviceContext;
        if (Ctx *c = Ctx::GetCurrent())
        {
            c->SetRenderState(Ctx::kRSStencilEnable, 1);
            c->SetRenderState(Ctx::kRSStencilFunc, Ctx::kCmpEqual);
            // With read mask 1 only the lowest stencil bit counts. On output route 2 a stored
            // value of 3 gives 3 & 1 = 1, which equals the reference, and the pixel is drawn; on
            // other routes the reference is 0 and the same pixel is rejected.
            c->SetRenderState(Ctx::kRSStencilRef, pDevice->GetOutputRoute() == 2 ? 1 : 0);
            c->SetRenderState(Ctx::kRSStencilReadMask, 1);
            // Each outcome keeps the stored value, so draws under this state leave the eye pattern
            // intact for the draws that follow.
            c->SetRenderState(Ctx::kRSStencilFail, Ctx::kStencilKeep);
            c->SetRenderState(Ctx::kRSStencilDepthFail, Ctx::kStencilKeep);
            c->SetRenderState(Ctx::kRSStencilDepthPass, Ctx::kStencilKeep);
        }
    }
    SetupDisplayLists(pCamera, bFull);
    // The scene's ambient colour holds for this pass only; the last step puts the default colour
    // back. Without a scene the default is used throughout.
    pDevice->SetGlobalAmbient(pScene ? pScene->GetAmbientColor() : GFXColor());
    SetupFog(pCamera);
    DrawBackgroundTexture(pCamera, bFull);
    DrawTerrainBase_BakedLayers(pCamera, bFull);
    DrawTerrainRoads(pCamera, bFull);
    DrawOpaqueShapeObjects(pCamera, bFull);
    // Runs once terrain, roads and opaque shapes are drawn, but before the sky, the ocean and
    // transparent shapes, so those are not in the target yet. The colour-based effects wait until
    // all of them are.
    DrawDepthBasedPostRenders(pCamera, bEffects);
    DrawSkyBox(pCamera);
    if (bFull) DrawShadows(pCamera, bFull);
    DrawCurves(pCamera, bFull);
    DrawSfxObjectsBeforeOcean(pCamera, bFull);
    DrawOcean(pCamera, bFull);
    DrawTransparentShapeObjects(pCamera, bFull);
    DrawTerrainVegetation(pCamera, bFull);
    DrawSfxObjectsAfterOcean(pCamera, bFull);
    DrawColorBasedPostRenders(pCamera, bEffects);
    pDevice->SetGlobalAmbient(GFXColor());
    return true;
}

// Prepares the device and oFrustum for one camera. It needs a current render target, and each
// refusal comes before the matrices or oFrustum are changed, so a failed call leaves those of the
// previous camera in place.
bool Renderer::SetupCamera( Object *pCamera, const Plane *pClipPlane, const Plane *pSecondPlane )
{
    ObjectCameraAttributes *pAttributes = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (pAttributes == nullptr || pDevice == nullptr) return false;
    // The camera's sector: the deepest holding its box, none outside the root sector.
    if (pScene && pScene->GetSectorManager()) pScene->GetSectorManager()->UpdateObject(pCamera, nullptr);

    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    if (pTarget == nullptr || pTarget->GetWidth() == 0 || pTarget->GetHeight() == 0) return false;
    const GFXViewport &oViewport = *pTarget->GetViewport();
    // The viewport is in fractions of the target. Together with the zero-size test above, this
    // keeps the divisor of the aspect below away from zero.
    if (oViewport.fWidth < 0.001f || oViewport.fHeight < 0.001f) return false;

    // The aspect is height over width. A 1920 x 1080 target with a full viewport and a stretch
    // factor of 1 gives 1080 / 1920 = 0.5625; a viewport of half the width gives 1.125.
    const float fAspect = (float(pTarget->GetHeight()) * oViewport.fHeight) / (float(pTarget->GetWidth()) * oViewport.fWidth)
                        * Math::InvIfNotNull(pDevice->GetDisplayHorizontalStretchFactor());
    int16_t iRotation = pDevice->GetViewportRotation();
    // Outside reflection and refraction passes, an image bound for a texture is drawn unrotated. A
    // reflection pass into a texture keeps the rotation, but a quarter turn changes sign, 90
    // becoming -90.
    if (!bReflectionPass && !bRefractionPass && (pAttributes->GetRenderMap() || pDevice->IsRenderingToTexture())) iRotation = 0;
    if (bReflectionPass && !bRefractionPass && std::abs(int(iRotation)) == 90 && pDevice->IsRenderingToTexture()) iRotation = int16_t(-iRotation);
    pAttributes->ComputeMatrices(fAspect, iRotation);

    pDevice->SetViewMatrix(&pAttributes->GetViewMatrix(), &pAttributes->GetViewInvMatrix());
    // The clip plane is built into the projection, except on driver 6, which gets the plain one.
    // The matrix is derived from the view-projection, so ComputeMatrices must have run for this
    // camera.
    if (pClipPlane && pDevice->GetDriver() != 6)
    {
        Matrix44 mOblique;
        mOblique.CreateOblique(pAttributes->GetViewProjMatrix(), *pClipPlane, pDevice->GetCaps()->bZeroToOneClipDepth);
        if (pDevice->UseVerticalFlip()) mOblique.SetAt(1, 2, -mOblique.GetAt(1, 2));
        // The oblique matrix stands on the left, so it acts on positions already projected. The
        // product goes to the device alone; the camera attributes keep their plain projection.
        const Matrix44 mProj = mOblique * pAttributes->GetProjMatrix();
        pDevice->SetProjMatrix(&mProj);
    }
    else pDevice->SetProjMatrix(&pAttributes->GetProjMatrix());

    // The planes are replaced in the renderer's own copy, so the camera's frustum stays whole.
    // Plane 5 follows the clip plane on driver 6 too, where the projection does not.
    oFrustum = pAttributes->GetFrustum();
    if (pClipPlane) oFrustum.SetPlane(5, *pClipPlane);
    if (pSecondPlane) oFrustum.SetPlane(4, *pSecondPlane);
    return true;
}

// Sends the scene's fog to the device and keeps level, factor, start and the three switches in the
// renderer. The density goes with this camera's clip distances, so the set-up belongs to each
// pass. When skipped, the values of the previous set-up stay in force.
bool Renderer::SetupFog( Object *pCamera )
{
    if (bSkipFogSetup || pScene == nullptr) return true;
    const ObjectCameraAttributes *pAttributes = pCamera->GetCameraAttributes();
    pDevice->SetFogDensity(pScene->GetFogDensity(), pAttributes->GetClipMin(), pAttributes->GetClipMax());
    pDevice->SetFogColor(pScene->GetFogColor());
    pDevice->SetHeightFogLevel(pScene->GetHeightFogLevel());
    pDevice->SetHeightFogDensityFactor(pScene->GetHeightFogDensityFactor());
    pDevice->SetDistanceFogStart(pScene->GetDistanceFogStart());
    bDistanceFog = pScene->UseDistanceFog();
    bHeightFog = pScene->UseHeightFog();
    bModulatedFog = pScene->UseModulatedDistanceAndHeightFog();
    fHeightFogLevel = pScene->GetHeightFogLevel();
    fHeightFogDensityFactor = pScene->GetHeightFogDensityFactor();
    fDistanceFogStart = pScene->GetDistanceFogStart();
    return true;
}

// Returns false when there is no scene or no face texture, but true when only the mesh or material
// is missing, although nothing is drawn then either.
bool Renderer::DrawSkyBox( Object *pCamera )
{
    if (pScene == nullptr) return false;
    // Faces in drawing order; face k is subset k of the sky box cube.
    GFXTexture *const aFaces[6] = { pScene->GetSkyBoxTextureNegativeZ(), pScene->GetSkyBoxTexturePositiveX(),
                                    pScene->GetSkyBoxTexturePositiveZ(), pScene->GetSkyBoxTextureNegativeX(),
                                    pScene->GetSkyBoxTexturePositiveY(), pScene->GetSkyBoxTextureNegativeY() };
    bool bAny = false;
    for (GFXTexture *p : aFaces) bAny |= p != nullptr;
    if (!bAny) return false;
    // The loop below asks for subsets 0 to 5, so a mesh with fewer is not drawn at all.
    if (pSkyBoxMesh == nullptr || pSkyBoxMaterial == nullptr || pSkyBoxMesh->GetSubsetCount() < 6) return true;

    const ObjectCameraAttributes *pAttributes = pCamera->GetCameraAttributes();
    Matrix44 mSavedProj;
    // The projection is saved from the device, not taken from the camera attributes, because
    // SetupCamera may have set an oblique one that later steps still need.
    pDevice->GetProjMatrix(&mSavedProj);
    pDevice->SetProjMatrix(&pAttributes->GetSkyboxProjMatrix());

    Matrix44 mModel, mModelInv;
    // The cube is centred on the camera, so moving never brings a face nearer, and its size
    // follows the far clip distance.
    mModel.CreateTranslation(pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace));
    mModel.Scale(pAttributes->GetClipMax());
    mModelInv.SetInverse(mModel);
    pDevice->SetModelMatrix(&mModel, &mModelInv);

    pSkyBoxMaterial->SetEmissive(pScene->GetSkyBoxColor());
    pDevice->SetColorBufferAcces(true, true, true, true);
    pDevice->SetDepthBufferAcces(true, false);
    // Clears sources that earlier draws may have left on the device, so that they don't feed into
    // the sky faces.
    pDevice->SetColorSource(nullptr);
    pDevice->SetTangentSource(nullptr);
    pDevice->SetLightMapSource(nullptr);
    pDevice->SetLightMap(nullptr);
    pDevice->EnableFog(pSkyBoxMaterial->UseFog());

    // Only the faces that have a texture are drawn.
    for (uint32_t k = 0; k < 6; ++k)
    {
        if (aFaces[k] == nullptr) continue;
        const GFXMeshSubset *pSubset = pSkyBoxMesh->GetSubsetAt(k);
        // One material serves all the faces, so the texture is changed first and the material is
        // then set again for each face.
        pSkyBoxMaterial->SetEffectMap0Texture(aFaces[k]);
        pDevice->SetMaterial(pSkyBoxMaterial);
        pDevice->SetPrimitiveType(GFXDevice::PrimitiveType(pSubset->GetPrimitiveType()));
        pDevice->SetVertexSource(pSubset->GetVB());
        pDevice->SetIndexSource(pSubset->GetIB());
        pDevice->Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f);
    }
    pSkyBoxMaterial->SetEffectMap0Texture(nullptr);
    pDevice->SetProjMatrix(&mSavedProj);
    return true;
}

// Shadow settings from the scene; terrain chunks with a mesh cast, and receive when the camera's
// sector may see them and they are in the frustum.
bool Renderer::PrepareShadows( Object *pCamera )
{
    if (pShadowManager == nullptr || !pShadowManager->IsEnabled() || pScene == nullptr) return true;
    // The reset comes before the settings and chunks of this pass. The settings are made before
    // the terrain tests, so they also apply to scenes without terrain.
    pShadowManager->Reset();
    pShadowManager->SetClipScreenSize(pScene->GetClipShadowScreenSize());
    pShadowManager->SetClipDistance(pScene->GetShadowClipDistance());
    pShadowManager->SetFadeDistance(pScene->GetShadowFadeDistance());

    Terrain *pTerrain = pScene->GetTerrain();
    if (pTerrain == nullptr || pCamera == nullptr) return true;
    const bool bCaster = pTerrain->IsDynamicShadowCaster(), bReceiver = pTerrain->IsDynamicShadowReceiver();
    if (!bCaster && !bReceiver) return true;
    const SceneSectorManager *pSectors = pScene->GetSectorManager();
    const Vector3 vCamera = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const uint32_t iCameraSector = pSectors && pSectors->IsInValidPVSArea(vCamera) ? pSectors->FindSector(vCamera) : SceneSectorManager::kNone;
    for (uint32_t i = 0; i < pTerrain->GetChunkCount(); ++i)
    {
        Object *pChunk = pTerrain->GetChunkObjectAt(i);
        if (pChunk == nullptr || pTerrain->GetChunkMeshAt(i) == nullptr) continue;
        // Only receivers are tested for visibility. Casters are added untested, since a chunk
        // outside the view can still throw its shadow into it.
        if (bReceiver && (pSectors == nullptr || pSectors->AreSectorsMutuallyVisible(pChunk->GetSector(), iCameraSector)) && IsInFrustum(pChunk))
            pShadowManager->AddShadowReceiver(pChunk);
        if (bCaster) pShadowManager->AddShadowCaster(pChunk);
    }
    return true;
}

bool Renderer::DrawShadows( Object *pCamera, bool )
{
    if (pShadowManager == nullptr) return true;
    // Only attenuation mode 1 turns this on; another mode, or no scene, turns it off.
    pShadowManager->EnableNormalAttenuation(pScene && pScene->GetShadowAttenuationMode() == 1);
    return pShadowManager->Draw(pCamera);
}

// Render maps: each visible camera with a render map draws into it before the main pass, straight
// into its texture through a render-to-texture object when it has one, else into the target and
// copied. Render-to-texture support is the device's framebuffer-object capability, and textures
// drawn that way come out flipped under the Direct3D image convention.
bool Renderer::PrepareRenderMaps( )
{
    if (pScene == nullptr || pDevice == nullptr || !pDevice->GetCaps()->bFramebufferObjects) return true;
    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    if (pTarget == nullptr) return true;
    const uint16_t iTargetWidth = pTarget->GetWidth(), iTargetHeight = pTarget->GetHeight();

    SceneObjectIterator it(pScene);
    for (Object *pCamera = it.GetFirstObject(Object::kTypeCamera); pCamera; pCamera = it.GetNextObject())
    {
        ObjectCameraAttributes *pAttributes = pCamera->GetCameraAttributes();
        GFXRenderMap *pMap = pAttributes ? pAttributes->GetRenderMap() : nullptr;
        if (pMap == nullptr || !pCamera->IsVisible() || pMap->GetColorTexture() == nullptr) continue;

        bool bDirect = false;
        pMap->AdjustSizeToFrameBuffer(iTargetWidth, iTargetHeight);
        // Drawing straight into the texture needs a depth texture and can still be refused;
        // bDirect then stays false and the copying path is taken.
        if (pMap->GetDepthTexture() && pDevice->GetCaps()->bFramebufferObjects)
            bDirect = pDevice->EnableRenderToTexture(pMap->GetRenderToTextureObject());

        // Viewport, aspect and eye offset are changed for the map and put back at the end of the
        // round, even if BeginScene fails, so the next camera and the main pass find them
        // unchanged.
        const GFXViewport oSavedViewport = *pTarget->GetViewport();
        const float fSavedAspect = pAttributes->GetAspect(), fSavedEyeOffset = pAttributes->GetEyeOffset();
        if (bDirect)
        {
            pTarget->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
            // For a 1920 x 1080 target the factor is 1.778, the reciprocal of the 0.5625 that
            // SetupCamera computes for a full viewport of that size.
            pAttributes->SetAspect(fSavedAspect * float(iTargetWidth) * Math::InvIfNotNull(float(iTargetHeight)));
        }
        else
        {
            const GFXTexture *pTexture = pMap->GetColorTexture();
            // The viewport covers as many target pixels as the texture has: 512 x 512 in 1920 x
            // 1080 gives about 0.267 x 0.474. A texture larger than the target is held to 1.
            const float fW = float(pTexture->GetWidth()) * Math::InvIfNotNull(float(iTargetWidth));
            const float fH = float(pTexture->GetHeight()) * Math::InvIfNotNull(float(iTargetHeight));
            pTarget->GetViewport()->Set(0.0f, 0.0f, fW < 1.0f ? fW : 1.0f, fH < 1.0f ? fH : 1.0f);
        }
        pAttributes->SetEyeOffset(0.0f);

        if (pDevice->BeginScene(true, true, true))
        {
            pDevice->EnableVerticalFlip(pDevice->GetCaps()->bDirect3DImageConvention);
            Draw(pCamera, nullptr, nullptr);
            pDevice->EnableVerticalFlip(false);
            pDevice->EndScene();
            if (!bDirect) pTarget->CopyToTexture(pMap->GetColorTexture());
        }
        if (bDirect) pDevice->DisableRenderToTexture();

        *pTarget->GetViewport() = oSavedViewport;
        pAttributes->SetAspect(fSavedAspect);
        pAttributes->SetEyeOffset(fSavedEyeOffset);
    }
    return true;
}

bool Renderer::DrawBackgroundTexture( Object *, bool bFull )
{
    if (!bFull || pScene == nullptr) return false;
    GFXTexture *pTexture = pScene->GetBackgroundTexture();
    GFXPixelMap *pPixelMap = pScene->GetBackgroundPixelMap();
    GFXTexture *pMapTexture = pPixelMap ? pPixelMap->GetTexture() : nullptr;
    if (pTexture == nullptr && pMapTexture == nullptr) return false;

    // Saved so that the 2D drawing can't disturb the 3D steps that follow. They are restored even
    // when Draw2DBegin fails.
    Matrix44 mView, mViewInv, mProj;
    pDevice->GetViewMatrix(&mView);
    pDevice->GetViewMatrixInv(&mViewInv);
    pDevice->GetProjMatrix(&mProj);
    pDevice->SetColorBufferAcces(true, true, true, true);
    pDevice->SetDepthBufferAcces(true, false);
    if (pDevice->Draw2DBegin(false, 1.0f))
    {
        GFXColor oGrey;
        oGrey.SetR8G8B8A8(0x808080FF);
        if (pTexture)
        {
            const Vector2 &vOffset = pScene->GetBackgroundTextureUVOffset(), &vScale = pScene->GetBackgroundTextureUVScale();
            pDevice->Draw2DRectangle(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, true, oGrey, 0, pTexture, 0.0f, 0.0f, 0.0f, 0.0f,
                                     vOffset.x, vOffset.y, vScale.x, vScale.y, pScene->GetBackgroundTextureWrapU(),
                                     pScene->GetBackgroundTextureWrapV(), pScene->GetBackgroundTextureFilteringMode());
        }
        // Drawn second, so it comes over the background texture when both exist. It ignores the
        // scene's UV offset and scale, which apply to the texture alone.
        if (pMapTexture)
            pDevice->Draw2DRectangle(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, true, oGrey, 1, pMapTexture, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 1);
        pDevice->Draw2DEnd();
    }
    pDevice->SetViewMatrix(&mView, &mViewInv);
    pDevice->SetProjMatrix(&mProj);
    return true;
}

// The render target's effect passes, in passes that run effects
bool Renderer::DrawDepthBasedPostRenders( Object *, bool bEffects )
{
    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    if (bEffects && pTarget) pTarget->PerformDepthBasedFSFX();
    return true;
}

bool Renderer::DrawColorBasedPostRenders( Object *, bool bEffects )
{
    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    if (bEffects && pTarget) pTarget->PerformColorBasedFSFX();
    return true;
}

}} // namespace Corvane::EngineCore
