// The multi-view draws: a four-view panorama, one cube-map face, one tile of a larger image, a stereo
// pair and a draw into a pixel buffer of any size. Each calls the frame draw with the active camera
// changed in between and leaves the camera, the tile settings, the HUD text scale, the output route,
// the stereo mode and the viewport as it found them.

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kPi     = 3.1415927f;

// The active camera of a scene when it has camera attributes, else null.
Object *ActiveCamera( const Scene *pScene )
{
    Object *p = pScene ? pScene->GetActiveCamera() : nullptr;
    return (p && p->GetCameraAttributes()) ? p : nullptr;
}

// The camera's local rotation and field of view, put back when the scope ends. The local rotation
// is what is restored: setting the former global one as the local one would turn a parented camera.
class CameraViewScope
{
public:
    explicit    CameraViewScope ( Object *p ) : pCamera(p), qLocal(p->GetTransform().GetRotation(Transform::kParentSpace)),
                                                fFov(p->GetCameraAttributes()->GetFov()) { }
               ~CameraViewScope ( )                                 { SetLocalRotation(qLocal); pCamera->GetCameraAttributes()->SetFov(fFov); }
    void        SetLocalRotation( const Quaternion &q )             { pCamera->GetTransform().SetRotation(q, Transform::kParentSpace); pCamera->GetTransform().Invalidate(); }
private:
    Object     *pCamera;
    Quaternion  qLocal;
    float       fFov;
};

// The render target's viewport, put back when the scope ends
class ViewportScope
{
public:
    explicit    ViewportScope   ( GFXRenderTarget *p ) : pTarget(p) { if (pTarget) oSaved = *pTarget->GetViewport(); }
               ~ViewportScope   ( )                                 { if (pTarget) *pTarget->GetViewport() = oSaved; }
    void        Set             ( float x, float y, float w, float h ) { if (pTarget) pTarget->GetViewport()->Set(x, y, w, h); }
private:
    GFXRenderTarget *pTarget;
    GFXViewport oSaved;
};

} // namespace

bool Renderer::DrawPanoramic( Scene *pNewScene, bool )
{
    Object *pCamera = ActiveCamera(pNewScene);
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
    if (pCamera == nullptr || pTarget == nullptr) return false;

    ViewportScope oViewport(pTarget);
    CameraViewScope oView(pCamera);
    // The turn about the vertical axis alone
    Quaternion qYaw = pCamera->GetTransform().GetRotation(Transform::kGlobalSpace);
    qYaw.x = 0.0f;
    qYaw.z = 0.0f;
    qYaw.Normalize();
    const float fFov = std::atan(4.0f * float(pTarget->GetHeight()) * Math::InvIfNotNull(float(pTarget->GetWidth())));

    bool bResult = false;
    for (uint32_t d = 0; d < 4; ++d)
    {
        oViewport.Set(0.25f * float(d), 0.0f, 0.25f, 1.0f);
        Quaternion q;
        q.SetAngles(0.0f, float(d) * kHalfPi, 0.0f);
        q *= qYaw;
        oView.SetLocalRotation(q);
        pCamera->GetCameraAttributes()->SetFov(fFov);
        bResult |= Draw(pNewScene, d == 0);
    }
    return bResult;
}

bool Renderer::DrawCubeFace( Scene *pNewScene, uint8_t iFace, bool bClear )
{
    static const float kFaceAngles[6][2] = { { 0.0f, 0.0f }, { 0.0f, kHalfPi }, { 0.0f, kPi }, { 0.0f, -kHalfPi },
                                             { kHalfPi, 0.0f }, { -kHalfPi, 0.0f } };
    Object *pCamera = ActiveCamera(pNewScene);
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
    if (pCamera == nullptr || pTarget == nullptr || iFace > 5) return false;

    ViewportScope oViewport(pTarget);
    CameraViewScope oView(pCamera);
    oViewport.Set(0.0f, 0.0f, 1.0f, 1.0f);
    Quaternion q;
    q.SetAngles(kFaceAngles[iFace][0], kFaceAngles[iFace][1], 0.0f);
    oView.SetLocalRotation(q);
    pCamera->GetCameraAttributes()->SetFov(0.7853982f);
    return Draw(pNewScene, bClear);
}

bool Renderer::DrawTile( Scene *pNewScene, float x0, float y0, float x1, float y1, bool bClear )
{
    Object *pCamera = ActiveCamera(pNewScene);
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
    if (pCamera == nullptr || pTarget == nullptr) return false;
    ObjectCameraAttributes *pAttributes = pCamera->GetCameraAttributes();

    ViewportScope oViewport(pTarget);
    pDevice->SetTileOffsetAndScale(Vector2(x0, y0), Vector2(x1 - x0, y1 - y0));
    oViewport.Set(0.0f, 0.0f, 1.0f, 1.0f);
    pAttributes->SetTileMin(Vector2(x0, y0));
    pAttributes->SetTileMax(Vector2(x1, y1));

    const bool bResult = Draw(pNewScene, bClear);

    pAttributes->SetTileMin(Vector2(0.0f, 0.0f));
    pAttributes->SetTileMax(Vector2(1.0f, 1.0f));
    pDevice->SetTileOffsetAndScale(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    return bResult;
}

bool Renderer::DrawStereo( Scene *pNewScene, float fEyeDistance, float fFocalPlaneOffset, uint8_t iLayout, bool bClear )
{
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
    const uint32_t iSavedStereoMode = iStereoMode;
    const GFXDevice::OutputRoute eSavedRoute = pDevice ? pDevice->GetOutputRoute() : GFXDevice::kOutputRouteDefault;
    const float fSavedTextScale = pHUDManager ? pHUDManager->GetTextScale() : 1.0f;
    iStereoMode = iLayout;
    const bool bInterlaced = iLayout == 3 || iLayout == 4;
    ViewportScope oViewport(pTarget);

    // The interlaced layouts clear once, before the stencil pattern: the eye draws must not clear it.
    if (bInterlaced && pDevice)
    {
        if (bClear)
        {
            const GFXColor oColor = pNewScene ? pNewScene->GetBackgroundColor() : oDefaultClearColor;
            *pDevice->GetClearColor() = oColor;
            pDevice->Clear(true, true, true, true, oColor, true, true, true, true);
        }
        if (pNewScene) pDevice->PrepareStencilForStereoRendering(iLayout == 3);
    }

    const float fAspectFactor = iLayout == 1 ? 0.5f : (iLayout == 2 ? 2.0f : 1.0f);
    Object *pCamera = ActiveCamera(pNewScene);
    ObjectCameraAttributes *pAttributes = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    Vector3 vSavedTranslation(0.0f), vAxis(0.0f);
    float fSavedAspect = 1.0f;
    if (pCamera)
    {
        vSavedTranslation = pCamera->GetTransform().GetTranslation(Transform::kParentSpace);
        vAxis = pCamera->GetTransform().GetXAxis(Transform::kParentSpace);
        fSavedAspect = pAttributes->GetAspect();
        pAttributes->SetAspect(fAspectFactor * fSavedAspect);
        pAttributes->SetFocalPlaneOffset(fFocalPlaneOffset);
    }
    if (pHUDManager) pHUDManager->SetTextScale(fAspectFactor);
    auto MoveCamera = [&]( float fEyeOffset, float fAlongAxis )
    {
        if (pCamera == nullptr) return;
        pAttributes->SetEyeOffset(fEyeOffset);
        Transform &t = pCamera->GetTransform();
        t.SetTranslation(t.GetTranslation(Transform::kParentSpace) + vAxis * fAlongAxis, Transform::kParentSpace);
        t.Invalidate();
    };
    const bool bEyeClear = bClear && !bInterlaced;

    // First eye: left, or top
    if (pDevice) pDevice->SetOutputRoute(GFXDevice::OutputRoute(1));
    if (iLayout == 1) oViewport.Set(0.0f, 0.0f, 0.5f, 1.0f);
    else if (iLayout == 2) oViewport.Set(0.0f, 0.5f, 1.0f, 0.5f);
    MoveCamera(0.5f * fEyeDistance, -0.5f * fEyeDistance);
    const bool bFirst = Draw(pNewScene, bEyeClear);

    // Second eye: right, or bottom
    MoveCamera(-0.5f * fEyeDistance, fEyeDistance);
    if (pDevice) pDevice->SetOutputRoute(GFXDevice::OutputRoute(2));
    if (iLayout == 1) oViewport.Set(0.5f, 0.0f, 0.5f, 1.0f);
    else if (iLayout == 2) oViewport.Set(0.0f, 0.0f, 1.0f, 0.5f);
    const bool bSecond = Draw(pNewScene, bEyeClear);

    if (pCamera)
    {
        pAttributes->SetEyeOffset(0.0f);
        pCamera->GetTransform().SetTranslation(vSavedTranslation, Transform::kParentSpace);
        pCamera->GetTransform().Invalidate();
        pAttributes->SetAspect(fSavedAspect);
        pAttributes->SetFocalPlaneOffset(0.0f);
        pCamera->Update(false);
    }
    if (pHUDManager) pHUDManager->SetTextScale(fSavedTextScale);
    if (pDevice) pDevice->SetOutputRoute(eSavedRoute);
    if (pHUDManager) pHUDManager->EmptyQueries();
    iStereoMode = iSavedStereoMode;
    return bFirst && bSecond;
}

// Rows of the copies come bottom row first (as the graphics interface reads them); the tiles keep
// that order, so the destination holds the whole picture bottom row first.
bool Renderer::DrawToPixelBuffer( Scene *pNewScene, uint16_t w, uint16_t h, GFXPixelBuffer *pDestination )
{
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
    if (pTarget == nullptr || pDestination == nullptr || ActiveCamera(pNewScene) == nullptr) return false;
    const uint32_t W = pTarget->GetWidth(), H = pTarget->GetHeight();
    // Scripts reach this draw: the destination must hold the whole picture in a 3- or 4-byte layout.
    const uint64_t p = pDestination->GetPixelSize();
    if (W == 0 || H == 0 || w == 0 || h == 0 || p == 0 || uint64_t(pDestination->GetPixelCount()) < uint64_t(w) * h)
        return false;

    ViewportScope oViewport(pTarget);
    if (w <= W && h <= H)
    {
        oViewport.Set(0.0f, 0.0f, float(w) / float(W), float(h) / float(H));
        // The back-end's copy; false on a back-end without one
        return Draw(pNewScene, true) && pTarget->CopyToPixelBuffer(pDestination, 0, 0, w, h);
    }

    const uint32_t nx = uint32_t(Math::GetNearestInteger(float(w) / float(W) + 0.5f));
    const uint32_t ny = uint32_t(Math::GetNearestInteger(float(h) / float(H) + 0.5f));
    GFXPixelBuffer *pTile = nullptr;
    if (!GFXPixelBuffer::Create(W * H, pDestination->GetPixelFormat(), &pTile))
    {
        if (pTile) pTile->Release();
        return false;
    }
    oViewport.Set(0.0f, 0.0f, 1.0f, 1.0f);

    bool bResult = true;
    for (uint32_t i = 0; i < nx && bResult; ++i)
    {
        for (uint32_t j = 0; j < ny && bResult; ++j)
        {
            // No effect history carries from one tile to the next.
            if (pNewScene->GetBloomExposure() > 1e-6f)
            {
                pTarget->EnableFSFXSupport(false);
                pTarget->EnableFSFXSupport(true);
            }
            if (!DrawTile(pNewScene, float(i) / float(nx), float(j) / float(ny), float(i + 1) / float(nx), float(j + 1) / float(ny), true))
                continue;
            if (!pTarget->CopyToPixelBuffer(pTile, 0, 0, uint16_t(W), uint16_t(H)))
            {
                bResult = false;
                break;
            }
            const bool bDst = pDestination->Lock(GFXPixelBuffer::kLockModeWrite, 0, 0);
            const bool bSrc = pTile->Lock(GFXPixelBuffer::kLockModeRead, 0, 0);
            if (bDst && bSrc)
            {
                // The tile's pixels that fall inside the picture, row by row
                const uint64_t x0 = uint64_t(i) * W, y0 = uint64_t(j) * H;
                const uint64_t iColumns = x0 < w ? std::min<uint64_t>(W, w - x0) : 0;
                const uint64_t iRows    = y0 < h ? std::min<uint64_t>(H, h - y0) : 0;
                uint8_t *pDst = pDestination->GetLockedData(0);
                const uint8_t *pSrc = pTile->GetLockedData(0);
                for (uint64_t r = 0; r < iRows && iColumns != 0; ++r)
                    std::memcpy(pDst + ((y0 + r) * w + x0) * p, pSrc + r * W * p, size_t(iColumns * p));
            }
            pDestination->Unlock();
            pTile->Unlock();
        }
    }
    pTile->Release();
    return bResult;
}

}} // namespace Corvane::EngineCore
