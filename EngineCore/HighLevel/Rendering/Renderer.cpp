/*
 * Creates and frees the renderer's managers and internal resources, and runs a frame from scene
 * update to final fade. Draw first updates the scene and terrain, then renders the maps and
 * offscreen outputs ahead of BeginScene, and between BeginScene and EndScene lays down the camera
 * pass, HUD, mask and fade, in that order. Its early exits empty the HUD queues. The overlay
 * functions are a separate path that blackens the target and fits one picture into it. Managers
 * and resources can be null after a failed allocation, so they are tested before use.
 */
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererEffectManager.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

namespace Corvane { namespace EngineCore {

// The lowest byte is alpha: 0x000000FF is black with full opacity.
static const GFXColor kOpaqueBlack = [] { GFXColor c; c.SetR8G8B8A8(0x000000FF); return c; }();

// Filled before any renderer exists, as the engine library loads
constinit Renderer::EditionHooks Renderer::oEditionHooks;

Renderer::Renderer( GFXDevice *pNewDevice ) : pDevice(pNewDevice)
{
    oDefaultClearColor = kOpaqueBlack;
    // Takes the resource factory from the kernel, so the kernel instance must exist before a
    // renderer is made.
    CreateInternalResources();
    pEffectManager = Memory::New<RendererEffectManager>();
    // The manager receives a renderer still under construction: the managers created further down
    // are null at this point.
    if (pEffectManager) pEffectManager->SetRenderer(this);
    pShadowManager = Memory::New<RendererShadowManager>();
    if (pShadowManager) pShadowManager->SetRenderer(this);
    pHUDManager = Memory::New<RendererHUDManager>();
    if (pHUDManager) pHUDManager->SetRenderer(this);
    pOcclusionManager = Memory::New<RendererOcclusionManager>();
    if (pOcclusionManager) pOcclusionManager->SetRenderer(this);
    pReflectionManager = Memory::New<RendererReflectionManager>();
    if (pReflectionManager) pReflectionManager->SetRenderer(this);
    // The editing overlay exists for authoring tools only
    if (Kernel::GetInstance()->GetMode() == Kernel::kModeAuthoring && oEditionHooks.pCreate) pEditionManager = oEditionHooks.pCreate(this);
    // Room for a usual scene, so that the camera passes do not allocate
    for (Array<Object *, 0> *a : { &aVisibleShapes, &aVisibleSfx, &aLightObjects, &aProjectorObjects }) a->Reserve(128);
    // Runs parallel to aLightObjects, as aProjectorFades does to aProjectorObjects, so each pair
    // gets the same room.
    aLights.Reserve(128);
    aProjectorFades.Reserve(128);
    for (Array<RenderInfo, 0> *a : { &aOpaqueShapes, &aTransparentShapes, &aCurves, &aParticlesBeforeOcean, &aParticlesAfterOcean,
                                     &aTrailsBeforeOcean, &aTrailsAfterOcean }) a->Reserve(128);
}

Renderer::~Renderer( )
{
    DestroyInternalResources();
    Memory::Delete(pEffectManager);
    Memory::Delete(pShadowManager);
    Memory::Delete(pHUDManager);
    Memory::Delete(pOcclusionManager);
    Memory::Delete(pReflectionManager);
    // This manager came from the edition hook and goes back through its counterpart. The hook is
    // read now, not at creation, so it must still be set when the renderer dies.
    if (pEditionManager) oEditionHooks.pDestroy(pEditionManager);
    pEditionManager = nullptr;
}

static GFXMaterial *NewMaterial( ResourceFactory *pFactory )
{
    // The cast is unchecked and relies on the type constant passed to the factory. Without a
    // factory the result is null.
    return pFactory ? static_cast<GFXMaterial *>(pFactory->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
}

// Each resource can fail on its own, so each set-up block tests its pointer. The geometry, terrain
// and ocean materials are only created here and get no settings.
void Renderer::CreateInternalResources( )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    pDefaultMaterial  = NewMaterial(pFactory);
    pOutlineMaterial  = NewMaterial(pFactory);
    pGeometryMaterial = NewMaterial(pFactory);
    pTerrainMaterial  = NewMaterial(pFactory);
    pSkyBoxMaterial   = NewMaterial(pFactory);
    pOceanMaterial    = NewMaterial(pFactory);
    pSkyBoxMesh = pFactory ? static_cast<GFXMesh *>(pFactory->CreateTemporaryResource(Resource::kTypeMesh)) : nullptr;

    if (pDefaultMaterial)
    {
        GFXColor c;
        c.SetR8G8B8A8(0xFF00FFFF);                                  // opaque magenta: a subset without material shows
        pDefaultMaterial->SetEmissive(c);
    }
    if (pOutlineMaterial)
    {
        pOutlineMaterial->SetAmbient(kOpaqueBlack);
        pOutlineMaterial->SetDiffuse(kOpaqueBlack);
    }
    // With ambient, diffuse and specular black, the emissive colour alone lights the sky, whatever
    // lights the scene has. Clamping keeps texels of the opposite edge from bleeding in at the
    // cube's seams. Without depth writes the sky cannot hide what is drawn after it, and
    // double-sided faces stay visible from inside the cube.
    if (pSkyBoxMaterial)
    {
        GFXColor c;
        c.SetR8G8B8A8(0x7F7F7FFF);
        pSkyBoxMaterial->SetEmissive(c);
        pSkyBoxMaterial->SetAmbient(kOpaqueBlack);
        pSkyBoxMaterial->SetDiffuse(kOpaqueBlack);
        pSkyBoxMaterial->SetSpecular(kOpaqueBlack);
        pSkyBoxMaterial->SetTextureAddressingMode(GFXMaterial::kTextureAddressingModeClamp);
        pSkyBoxMaterial->SetTextureFilteringMode(GFXMaterial::kTextureFilteringModeBilinearNoMipmaps);
        pSkyBoxMaterial->SetTextureEffectType(1);
        pSkyBoxMaterial->SetUseDepthWrite(false);
        pSkyBoxMaterial->SetUseFog(false);
        pSkyBoxMaterial->SetDoubleSided(true);
    }
    if (pSkyBoxMesh) GFXMeshGenerator::GetInstance()->GenerateVRCube(pSkyBoxMesh, Vector3(2.0f, 2.0f, 2.0f));
    CreateBatchingBuffers();
}

void Renderer::DestroyInternalResources( )
{
    // The loop goes over the addresses of the members, so that the members themselves become null
    // and a repeated call releases nothing twice.
    for (GFXMaterial **pp : { &pDefaultMaterial, &pOutlineMaterial, &pGeometryMaterial, &pTerrainMaterial, &pSkyBoxMaterial, &pOceanMaterial })
    {
        if (*pp) (*pp)->Release();
        *pp = nullptr;
    }
    if (pSkyBoxMesh) pSkyBoxMesh->Release();
    pSkyBoxMesh = nullptr;
    DestroyBatchingBuffers();
}

// The HUD queued for a frame belongs to it: a frame that ends before its HUD step drops the queue,
// so that texts and trees do not pile up while frames are skipped.
void Renderer::EmptyHUDQueues( )
{
    if (pHUDManager) pHUDManager->Reset();
}

bool Renderer::Draw( Scene *pNewScene, bool bClear )
{
    // The result is false only here and at the target test below. Frames skipped later, for a fade
    // or a failed BeginScene, still return true.
    if (Kernel::GetInstance()->WillShutdown()) { EmptyHUDQueues(); return false; }
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
    // A target with no width or height has nothing to draw into, and is refused before the scene
    // is updated.
    if (pTarget == nullptr || pTarget->GetWidth() == 0 || pTarget->GetHeight() == 0) { EmptyHUDQueues(); return false; }

    // Comes before the terrain and the camera pass, so that both work from this frame's objects.
    if (pNewScene) pNewScene->UpdateAllObjects();

    // Each frame starts as a plain view without fog; whatever the reflection passes or the last
    // camera pass left in these fields is dropped. A density factor of 1 is the neutral value.
    bReflectionPass = bRefractionPass = bSkipFogSetup = false;
    bDistanceFog = bHeightFog = bModulatedFog = false;
    fHeightFogLevel = 0.0f;
    fHeightFogDensityFactor = 1.0f;
    fDistanceFogStart = 0.0f;

    // The terrain streams and picks its vegetation for the local players' cameras, or for the
    // active camera when no player has one
    if (pNewScene && pNewScene->GetTerrain())
    {
        // The fallback camera goes into the scene's own list, which the terrain update then reads.
        if (pNewScene->GetLocalPlayersActiveCameras().IsEmpty() && pNewScene->GetActiveCamera())
            pNewScene->AddLocalPlayersActiveCamera(pNewScene->GetActiveCamera());
        pNewScene->GetTerrain()->Update(pNewScene->GetLocalPlayersActiveCameras());
    }
    // The steps below read pScene rather than the parameter. A null scene is stored too, while the
    // two refusals at the top leave the previous scene in place.
    pScene = pNewScene;

    const uint32_t iFadeMode = pEffectManager ? pEffectManager->GetFadeMode() : RendererEffectManager::kFadeModeNone;
    // In fade modes other than none and blend, nothing is drawn, but the scene and terrain have
    // already been updated and keep advancing.
    if (iFadeMode != RendererEffectManager::kFadeModeNone && iFadeMode != RendererEffectManager::kFadeModeBlend)
    {
        EmptyHUDQueues();
        return true;
    }

    // Kept in a local because it is written to the device twice: once for the offscreen draws, and
    // again after them so that no colour they leave behind reaches the main clear.
    const GFXColor oClear = pScene ? pScene->GetBackgroundColor() : oDefaultClearColor;
    *pDevice->GetClearColor() = oClear;
    PrepareRenderMaps();
    if (pHUDManager) pHUDManager->DrawOffscreenOutputs();
    if (pReflectionManager) pReflectionManager->Update();
    *pDevice->GetClearColor() = oClear;

    // One flag drives all three clears. On failure the function leaves without EndScene, which
    // belongs only to a BeginScene that succeeded.
    if (!pDevice->BeginScene(bClear, bClear, bClear)) { EmptyHUDQueues(); return true; }

    // A HUD covering the whole screen would hide the scene, so the camera pass is saved; the HUD
    // itself is drawn either way.
    if (pScene && pScene->GetActiveCamera() && (pHUDManager == nullptr || !pHUDManager->IsEntireScreenCovered()))
        Draw(pScene->GetActiveCamera(), nullptr, nullptr);
    // A stereo eye keeps the HUD queues for the other one: the stereo draw empties them at its end.
    if (pHUDManager) pHUDManager->Draw(pDevice->GetOutputRoute() == 0);
    // The mask goes over the HUD, and the blend fade over both, so the fade also tints the mask's
    // bands.
    if (pEffectManager && pEffectManager->GetMaskMode() != RendererEffectManager::kMaskModeNone) DrawMask();
    if (iFadeMode == RendererEffectManager::kFadeModeBlend) pDevice->BlendColor(pEffectManager->GetFadeColor(), pEffectManager->GetFadeFactor());
    pDevice->EndScene();
    return true;
}

bool Renderer::DrawMask( )
{
    const uint32_t iMode = pEffectManager ? uint32_t(pEffectManager->GetMaskMode()) : 0u;
    // When the 2D block does not open, there is nothing to close: Draw2DEnd is skipped and the
    // frame goes on.
    if (!pDevice->Draw2DBegin(false, 1.0f)) return true;
    Vector2 aBands[2][2];
    if (iMode == RendererEffectManager::kMaskModeHorizontal)
    {
        // Corners are in device coordinates from -1 to 1. Each band is 0.2 of the total 2, a tenth
        // of the height, which leaves the middle 80% visible. The vertical mode does the same at
        // the left and right.
        aBands[0][0] = Vector2(-1.0f, 0.8f);  aBands[0][1] = Vector2(1.0f, 1.0f);
        aBands[1][0] = Vector2(-1.0f, -1.0f); aBands[1][1] = Vector2(1.0f, -0.8f);
    }
    else if (iMode == RendererEffectManager::kMaskModeVertical)
    {
        aBands[0][0] = Vector2(-1.0f, -1.0f); aBands[0][1] = Vector2(-0.8f, 1.0f);
        aBands[1][0] = Vector2(0.8f, -1.0f);  aBands[1][1] = Vector2(1.0f, 1.0f);
    }
    // The corners are filled in for these two modes only, so for any other mode no rectangle may
    // be drawn.
    if (iMode == RendererEffectManager::kMaskModeHorizontal || iMode == RendererEffectManager::kMaskModeVertical)
    {
        for (const auto &aBand : aBands)
            pDevice->Draw2DRectangle(aBand[0], aBand[1], 0.0f, true, kOpaqueBlack, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0);
    }
    pDevice->Draw2DEnd();
    return true;
}

// Returns true in every case, also when there is no target or the 2D block does not open.
bool Renderer::DrawOverlay( GFXTexture *pPicture, float fPictureWidth, float fPictureHeight, bool bMovie, float fUScale, float fVScale )
{
    GFXRenderTarget *pTarget = pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
    if (pTarget == nullptr) return true;
    // A copy, not the pointer: the viewport is overwritten next and put back at the end, whether
    // or not anything was drawn. The full viewport lets the black reach every edge of the target.
    const GFXViewport oSaved = *pTarget->GetViewport();
    pTarget->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
    if (pDevice->Draw2DBegin(false, 1.0f))
    {
        pDevice->SetColorBufferAcces(true, true, true, true);
        pDevice->SetDepthBufferAcces(false, false);
        // Painted first over everything: it forms the bars around the picture, or the whole screen
        // when there is no picture.
        pDevice->Draw2DRectangle(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, true, kOpaqueBlack, 0, nullptr,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0);
        if (pPicture)
        {
            // Letterbox: the picture keeps its ratio p inside the target's ratio s, the display
            // stretch k widening the pixels.
            const float p = fPictureWidth * Math::InvIfNotNull(fPictureHeight);
            const float s = float(pTarget->GetWidth()) * Math::InvIfNotNull(float(pTarget->GetHeight()));
            const float k = pDevice->GetDisplayHorizontalStretchFactor();
            // With k = 1, a 1920x1080 picture (p = 1.78) on a 1024x768 target (s = 1.33) gets hy =
            // 0.75, so bars of an eighth of the height lie above and below. With the two ratios
            // swapped, hx = 0.75 and the bars stand at the sides. Equal ratios keep both at 1 and
            // fill the target.
            float hx = 1.0f, hy = 1.0f;
            if (s < p)      hy = s * Math::InvIfNotNull(p) * k;
            else if (s > p) hx = p * Math::InvIfNotNull(s) / k;
            GFXColor oGrey;
            oGrey.SetR8G8B8A8(0x7F7F7FFF);
            const uint8_t iWrap = bMovie ? 1 : 0;
            pDevice->Draw2DRectangle(Vector2(-hx, -hy), Vector2(hx, hy), 0.0f, true, oGrey, 0, pPicture,
                                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, fUScale, fVScale, iWrap, iWrap, 4);
        }
        pDevice->Draw2DEnd();
    }
    *pTarget->GetViewport() = oSaved;
    return true;
}

// The movie's frame sits in the corner of a texture rounded up to powers of two: only that part is
// drawn. Without a frame (not started, or not decodable) the screen stays black.
bool Renderer::DrawOverlayMovie( MOVMovie *pMovie )
{
    GFXTexture *pPicture = pMovie ? pMovie->GetTexture() : nullptr;
    if (pPicture == nullptr) return DrawOverlay(nullptr, 0.0f, 0.0f, true, 1.0f, 1.0f);
    const float fW = float(pMovie->GetWidth()), fH = float(pMovie->GetHeight());
    // The ratio comes from the movie's size, not the texture's. A 640x360 movie in a 1024x512
    // texture is drawn with U up to 0.625 and V up to about 0.703.
    return DrawOverlay(pPicture, fW, fH, true, fW * Math::InvIfNotNull(float(pPicture->GetWidth())),
                       fH * Math::InvIfNotNull(float(pPicture->GetHeight())));
}

bool Renderer::DrawOverlayMovieTexture( GFXTexture *pTexture )
{
    // The whole texture is the picture here, so its own size gives the ratio. A null texture
    // passes zero sizes, which go unread, and leaves the screen black.
    const float fW = pTexture ? float(pTexture->GetWidth()) : 0.0f;
    const float fH = pTexture ? float(pTexture->GetHeight()) : 0.0f;
    return DrawOverlay(pTexture, fW, fH, false, 1.0f, -1.0f);     // stored bottom row first: drawn upside down
}

}} // namespace Corvane::EngineCore
