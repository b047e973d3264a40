/*
 * Renders the reflection and refraction maps of the reflectors that the main camera may see.
 * Update gathers them and runs DrawPass twice for each; DrawPass places one shared camera, has
 * BindRenderMap choose the drawing target, and draws the scene through the renderer with the
 * reflector's own fog, clear colour and clip distance. An image is drawn straight into its map, or
 * into a corner of the frame and then copied. The passes share the camera, the target's viewport,
 * the renderer's frustum and its pass flags, so the viewport, frustum and flags are put back after
 * use.
 */
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

RendererReflectionManager::RendererReflectionManager( )
{
    // One camera serves all passes and is set up anew in each. Without a factory there is none,
    // and Update then draws nothing.
    if (ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory())
        pReflectionCamera = pFactory->CreateObject(Object::kTypeCamera, 0);
}

RendererReflectionManager::~RendererReflectionManager( )
{
    if (pReflectionCamera) pReflectionCamera->Release();
    aReflectors.RemoveAll(true);
    aReflectables.RemoveAll(true);
}

// Keeps the list free of duplicates. Update empties it before filling it, so an object added here
// does not carry over into the next Update.
void RendererReflectionManager::AddReflector( Object *p )
{
    if (!aReflectors.Contains(p)) aReflectors.Add(p);
}

void RendererReflectionManager::AddReflectable( Object *p )
{
    if (!aReflectables.Contains(p)) aReflectables.Add(p);
}

// Faded out by distance clipping, itself or through a parent
static bool IsFadedOut( const Object *pObject )
{
    // The walk goes up to the root: a child of opacity 1 under a parent faded to 0 counts as faded
    // out. The opacity of an object without distance clipping is ignored.
    for (const Object *p = pObject; p; p = p->GetParent())
        if (p->UseDistanceClipping() && p->GetDistanceClippingFadeOpacity() < 1e-6f) return true;
    return false;
}

bool RendererReflectionManager::Update( )
{
    Scene *pScene = pRenderer ? pRenderer->GetScene() : nullptr;
    GFXDevice *pDevice = pRenderer ? pRenderer->GetDevice() : nullptr;
    // Having nothing to draw with is no failure: this and the other early exits return true.
    if (pScene == nullptr || pDevice == nullptr || !pDevice->GetCaps()->bHardwareRendering || pReflectionCamera == nullptr) return true;
    Object *pMainCamera = pScene->GetActiveCamera();
    ObjectCameraAttributes *pMain = pMainCamera ? pMainCamera->GetCameraAttributes() : nullptr;
    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    if (pMain == nullptr || pTarget == nullptr) return true;

    // Aspect factors: the pass keeps the main view's opening whether it draws into a square map
    // (the target's viewport stands for the whole map) or into a corner of the frame.
    pRenderer->SetFrustum(pMain->GetFrustum());
    // A copy, because the passes change the target's viewport while these values are still needed.
    const GFXViewport oViewport = *pTarget->GetViewport();
    // On a 1600x900 frame, a full viewport gives 1 for a map and 900 / 1600 = 0.5625 for the
    // frame; one of half width gives 2 and 1.125. A zero width falls back to 1 instead of dividing
    // by zero.
    const float fTextureAspect = oViewport.fWidth != 0.0f ? oViewport.fHeight / oViewport.fWidth : 1.0f;
    const float fFrameBufferAspect = oViewport.fWidth != 0.0f
        ? (float(pTarget->GetHeight()) * oViewport.fHeight) / (float(pTarget->GetWidth()) * oViewport.fWidth) : 1.0f;
    const bool bFullArea = oViewport.HasFullArea();

    // The ocean's reflector first, then the scene's visible ones that the main view may show
    aReflectors.RemoveAll(false);
    // The ocean's reflector skips the visibility, fade, frustum and occlusion tests that the
    // others go through.
    if (pScene->GetOceanMeshInstance() && pScene->GetOceanReflector()) aReflectors.Add(pScene->GetOceanReflector());
    RendererOcclusionManager *pOcclusion = pRenderer->GetOcclusionManager();
    SceneObjectIterator it(pScene);
    for (Object *p = it.GetFirstObject(Object::kTypeReflector); p; p = it.GetNextObject())
    {
        // Tests against the main camera's frustum, which therefore has to be set before this loop.
        if (!p->IsVisible() || IsFadedOut(p) || !pRenderer->IsInFrustum(p)) continue;
        if (pOcclusion && pOcclusion->IsOccluded(pMain, p)) continue;
        aReflectors.Add(p);
    }
    if (aReflectors.IsEmpty()) return true;

    // If the view fills only part of the frame, drawing into the corner can overwrite pixels
    // outside that view. The frame's colour is therefore saved before the first pass and restored
    // after the last.
    const bool bRestore = pDevice->bFramebufferRestore && !bFullArea;
    if (bRestore) pTarget->GetFSFXColorCopyTexture(true);
    for (uint32_t i = 0; i < aReflectors.GetCount(); ++i)
    {
        ObjectReflectorAttributes *pReflector = aReflectors[i]->GetReflectorAttributes();
        if (pReflector)
        {
            DrawPass(kPassReflection, pMainCamera, pReflector, fTextureAspect, fFrameBufferAspect);
            DrawPass(kPassRefraction, pMainCamera, pReflector, fTextureAspect, fFrameBufferAspect);
        }
        // The passes draw with another camera, so the main frustum is set again after each
        // reflector, the last one included.
        pRenderer->SetFrustum(pMain->GetFrustum());
    }
    if (bRestore)
    {
        // The saved colour covers the whole frame, so the viewport is opened fully for the restore
        // and then returned to the caller's.
        pTarget->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
        pTarget->RestoreFramebufferColorFromCopyTexture();
        *pTarget->GetViewport() = oViewport;
    }
    return true;
}

// Straight into the map when the device draws into texture objects and the map has what that
// needs; otherwise into the frame's corner, sized against the frame, and copied afterwards.
bool RendererReflectionManager::BindRenderMap( GFXRenderMap *pMap )
{
    // Returns true if render-to-texture was switched on; the caller must then switch it off, which
    // DrawPass does whether or not the scene begins.
    GFXDevice *pDevice = pRenderer->GetDevice();
    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    bool bDirect = false;
    if (pDevice->GetCaps()->bFramebufferObjects)
    {
        pMap->AdjustSizeToFrameBuffer(pMap->GetDesiredWidth(), pMap->GetDesiredHeight());
        // Render-to-texture is tried last, so it is never left enabled for a map that lacks a
        // colour or depth texture.
        bDirect = pMap->GetColorTexture() && pMap->GetDepthTexture() && pDevice->EnableRenderToTexture(pMap->GetRenderToTextureObject());
    }
    if (!bDirect) pMap->AdjustSizeToFrameBuffer(pTarget->GetWidth(), pTarget->GetHeight());
    if (bDirect) pTarget->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
    else
    {
        // Fetched after the size adjustment, which may change the texture's dimensions.
        const GFXTexture *pTexture = pMap->GetColorTexture();
        const float w = pTexture ? float(pTexture->GetWidth()) * Math::InvIfNotNull(float(pTarget->GetWidth())) : 0.0f;
        const float h = pTexture ? float(pTexture->GetHeight()) * Math::InvIfNotNull(float(pTarget->GetHeight())) : 0.0f;
        // A 512x512 map on a 1600x900 frame takes 0.32 by about 0.569 of it. The clamp keeps a
        // larger map within the frame, and a missing texture gives an empty viewport.
        pTarget->GetViewport()->Set(0.0f, 0.0f, w < 1.0f ? w : 1.0f, h < 1.0f ? h : 1.0f);
    }
    return bDirect;
}

void RendererReflectionManager::DrawPass( PassKind e, Object *pMainCamera, ObjectReflectorAttributes *pReflector,
                                          float fTextureAspect, float fFrameBufferAspect )
{
    const bool bReflection = e == kPassReflection;
    GFXRenderMap *pMap = bReflection ? pReflector->GetReflectionRenderMap() : pReflector->GetRefractionRenderMap();
    if (pMap == nullptr || pMap->GetColorTexture() == nullptr) return;
    const Plane P = pReflector->GetPlane();
    Transform &oMain = pMainCamera->GetTransform();
    const Vector3 p = oMain.GetTranslation(Transform::kGlobalSpace);
    // From behind the plane, or on it, the pass is skipped. No device state has changed by this
    // point, and the map is left as it was.
    if (P.ComputePointSide(p) != Plane::kSideFront) return;

    GFXDevice *pDevice = pRenderer->GetDevice();
    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    // Saved before BindRenderMap replaces it, and put back at the end even if the scene could not
    // begin.
    const GFXViewport oSavedViewport = *pTarget->GetViewport();
    const bool bDirect = BindRenderMap(pMap);

    // The camera: mirrored about the plane for the reflection (the reflected direction and Y axis
    // negated keep the axes a rotation), at the main camera for the refraction
    Transform &oCamera = pReflectionCamera->GetTransform();
    if (bReflection)
    {
        const Vector3 &n = P.GetNormal();
        const float fDistance = P.ComputePointDistance(p);
        // Reflecting all three axes would turn a right-handed set into a left-handed one, which no
        // quaternion can express. Over a floor with normal (0, 1, 0), direction (0, 0, -1) becomes
        // (0, 0, 1), Y becomes (0, -1, 0) and is negated back to (0, 1, 0), and X (1, 0, 0) stays:
        // a valid rotation.
        const Vector3 vDirection = -oMain.GetDirection(Transform::kGlobalSpace).Reflect(n).Normalized();
        const Vector3 vY = -oMain.GetYAxis(Transform::kGlobalSpace).Reflect(n).Normalized();
        const Vector3 vX = oMain.GetXAxis(Transform::kGlobalSpace).Reflect(n).Normalized();
        Quaternion q;
        q.SetAxis(vX, vY, vDirection);
        // Twice the distance along the normal leads to the mirror point: for the floor y = 0, a
        // camera at (0, 3, 5) has distance 3 and moves to (0, -3, 5).
        oCamera.SetTranslation(p - n * (2.0f * fDistance), Transform::kGlobalSpace);
        oCamera.SetRotation(q, Transform::kGlobalSpace);
    }
    else
    {
        oCamera.SetTranslation(p, Transform::kGlobalSpace);
        oCamera.SetRotation(oMain.GetRotation(Transform::kGlobalSpace), Transform::kGlobalSpace);
    }
    pReflectionCamera->Update(true);

    const ObjectCameraAttributes *pMain = pMainCamera->GetCameraAttributes();
    ObjectCameraAttributes *pCamera = pReflectionCamera->GetCameraAttributes();
    pCamera->SetFov(pMain->GetFov());
    // The factor has to match the target that BindRenderMap chose, or the image would be
    // stretched. Field of view, eye offset and focal plane offset follow the main camera for the
    // same view; only the far clip distance is the reflector's.
    pCamera->SetAspect((bDirect ? fTextureAspect : fFrameBufferAspect) * pMain->GetAspect());
    pCamera->SetClipMax(bReflection ? pReflector->GetReflectionClipMax() : pReflector->GetRefractionClipMax());
    pCamera->SetEyeOffset(pMain->GetEyeOffset());
    pCamera->SetFocalPlaneOffset(pMain->GetFocalPlaneOffset());

    *pDevice->GetClearColor() = bReflection ? pReflector->GetReflectionClearColor() : pReflector->GetRefractionClearColor();
    if (pDevice->BeginScene(true, true, true))
    {
        const float fLevel = bReflection ? pReflector->GetReflectionHeightFogLevel() : pReflector->GetRefractionHeightFogLevel();
        const bool bHeightFog = bReflection ? pReflector->GetReflectionUseHeightFog() : pReflector->GetRefractionUseHeightFog();
        pDevice->EnableOffscreenPass(pDevice->GetCaps()->bOffscreenDrawing);
        // Reads the clip range from the pass camera, so the far distance must already be set
        // above.
        pDevice->SetFogDensity(bReflection ? pReflector->GetReflectionFogDensity() : pReflector->GetRefractionFogDensity(),
                               pCamera->GetClipMin(), pCamera->GetClipMax());
        pDevice->SetFogColor(bReflection ? pReflector->GetReflectionFogColor() : pReflector->GetRefractionFogColor());
        pDevice->SetHeightFogLevel(fLevel);
        pRenderer->SetPassFog(bHeightFog, !bHeightFog, false, fLevel, 1.0f, 0.0f);
        // Keeps the fog values set here in force during the nested draw. This switch and the pass
        // flag are cleared right after it, or later drawing would still run as part of this pass.
        pRenderer->SetSkipFogSetup(true);
        if (bReflection) pRenderer->SetReflectionPass(true);
        else             pRenderer->SetRefractionPass(true);

        pCamera->SetRenderMap(pMap);
        if (bReflection)
        {
            // The reflected scene is cut at the plane, moved back by the reflector's distance limit
            Plane oClip = P;
            // The shift comes before the inversion, because it is measured along the original
            // normal; in the other order the plane would move the opposite way.
            oClip.distance -= pReflector->GetReflectionPlaneDistanceMax();
            oClip.InvertNormal();
            pRenderer->Draw(pReflectionCamera, &P, &oClip);
        }
        else
        {
            // The refraction shows what lies beyond the surface, so the plane is handed over
            // facing the other way, with no separate clip plane.
            Plane oInverted = P;
            oInverted.InvertNormal();
            pRenderer->Draw(pReflectionCamera, &oInverted, nullptr);
        }
        // The camera outlives the pass and must not keep pointing at this reflector's map.
        pCamera->SetRenderMap(nullptr);

        pRenderer->SetSkipFogSetup(false);
        if (bReflection) pRenderer->SetReflectionPass(false);
        else             pRenderer->SetRefractionPass(false);
        pDevice->EnableOffscreenPass(false);
        pDevice->EndScene();
        // The corner image is copied once the scene has ended and while the corner viewport is
        // still set.
        if (bDirect) pDevice->DisableRenderToTexture();
        else pTarget->CopyToTexture(pMap->GetColorTexture());
    }
    else if (bDirect) pDevice->DisableRenderToTexture();
    *pTarget->GetViewport() = oSavedViewport;
}

}} // namespace Corvane::EngineCore
