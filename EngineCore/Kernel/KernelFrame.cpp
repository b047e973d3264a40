// The kernel's frame: every running game advanced and drawn, one present per game, and the
// lists of device objects to rebuild when the graphics context is lost.

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// RenderGame sends this to the game's native plugins before it draws the users and the matching
// end value after it. Neither is sent while an overlay movie plays or while the rendering option
// is off.
constexpr uint32_t kEventRenderStart = 0x7D99BEB9;
constexpr uint32_t kEventRenderEnd   = 0x5ECCBEF5;

// The option's 32 bits read as the float they store
float OptionAsFloat( const Game &oGame, uint32_t iOption )
{
    const uint32_t i = oGame.GetOption(iOption);
    float f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

// A user's viewport turned by the viewport rotation option: 0, -90, 180 and 90 degrees
bool RotateViewport( const GFXViewport &v, uint32_t iRotation, GFXViewport &oOut )
{
    switch (iRotation)
    {
        case 0: oOut.Set(v.fX, v.fY, v.fWidth, v.fHeight); return true;
        case 1: oOut.Set(1.0f - v.fY - v.fHeight, v.fX, v.fHeight, v.fWidth); return true;
        case 2: oOut.Set(1.0f - v.fX - v.fWidth, 1.0f - v.fY - v.fHeight, v.fWidth, v.fHeight); return true;
        case 3: oOut.Set(v.fY, 1.0f - v.fX - v.fWidth, v.fHeight, v.fWidth); return true;
        default: return false;
    }
}

} // namespace

// The result is false before initialization, during shutdown, or when a game fails to advance. One
// failing game does not stop the frame: it is still drawn and the games after it still get their
// turn.
bool Kernel::RunOneFrame( )
{
    if (!bInitialized) return false;
    if (bWillShutdown)
    {
        // pCurrentGame owns a reference. The member is cleared before the release, so nothing
        // reached from Release() can find a game that is going away through it.
        Game *pHeld = pCurrentGame;
        pCurrentGame = nullptr;
        if (pHeld) pHeld->Release();
        if (pGameFactory) pGameFactory->StopAllGames();
        return false;
    }
    if (pMainTimer) pMainTimer->Update();
    if (pFileManager) pFileManager->Update();
    if (pINPDevice) pINPDevice->Update();

    bool bResult = true;
    // The count is read at every step: a game made during the frame is reached in it.
    for (uint32_t i = 0; pGameFactory && i < pGameFactory->GetGameCount(); ++i)
    {
        Game *pGame = pGameFactory->GetGameAt(i);
        if (pGame == nullptr || !pGame->IsRunning() || pGame->IsPaused()) continue;
        // While the persistent pool works the game is drawn but not advanced.
        if (!FileUtils::IsPersistentPoolManagerRunning() && !pGame->RunOneFrame()) bResult = false;
        // Render() takes its game from pCurrentGame, so the game is installed there with a
        // reference of its own. If it is already installed, that existing reference is used and no
        // second one is taken, which keeps the single Release() below balanced.
        if (pCurrentGame != pGame)
        {
            if (pCurrentGame) pCurrentGame->Release();
            pCurrentGame = pGame;
            pGame->AddRef();
        }
        // With false the game is drawn first and presented afterwards, so what was just advanced
        // is on screen before the next game gets its turn.
        Render(false);
        Game *pHeld = pCurrentGame;
        pCurrentGame = nullptr;
        if (pHeld) pHeld->Release();
    }
    return bResult;
}

// Draws pCurrentGame, or the kernel's own scene when there is none, into the main render target.
// bSwapFirst chooses whether the present comes before or after the drawing. The early returns draw
// and present nothing.
void Kernel::Render( bool bSwapFirst )
{
    if (!bInitialized || bWillShutdown) return;
    bLastRenderingError = false;
    if (pMainRenderTarget == nullptr)
    {
        Log::Warning(2, "Kernel::Render ( ) failed : main render target not set");
        return;
    }
    // The renderer is made on the first call that finds an initialized device, so a kernel whose
    // device comes up late needs no extra setup step.
    if (pMainRenderer == nullptr && pGFXDevice && pGFXDevice->IsInitialized()) CreateMainRenderer();
    if (pMainRenderer == nullptr)
    {
        Log::Warning(2, "Kernel::Render ( ) failed : main renderer not set");
        return;
    }
    // This is not covered by the creation step above: a renderer made earlier may still exist when
    // the device is gone or no longer initialized.
    if (pGFXDevice == nullptr || !pGFXDevice->IsInitialized()) return;

    // Resources loaded in the background become usable before anything is drawn.
    if (pResourceFactory)
    {
        pResourceFactory->FlushLoadPendingResources();
        pResourceFactory->FlushProcessingResources();
    }

    GFXRenderTarget *pPrevious = pGFXDevice->GetCurrentRenderTarget();
    // The extra reference keeps the caller's target alive while the main one is bound. It is
    // dropped only after the old target has been set again.
    if (pPrevious) pPrevious->AddRef();
    pGFXDevice->SetRenderTarget(pMainRenderTarget);

    // RunOneFrame installs a game before it calls Render, so this branch serves calls made outside
    // the game loop.
    if (pCurrentGame == nullptr)
    {
        if (bSwapFirst) pGFXDevice->Swap();
        pMainRenderer->Draw(pSceneToRenderOnMainRenderTarget, true);
        if (!bSwapFirst) pGFXDevice->Swap();
    }
    else
    {
        // Only C++ exceptions are caught: a fault in a driver is not recovered from.
        try
        {
            RenderGame(*pCurrentGame, bSwapFirst);
        }
        catch (...)
        {
            Log::Warning(1, "Unhandled exception during render... please update your drivers.");
            // Programs and shadows are switched off so that later frames take a simpler path
            // through the driver. bLastRenderingError stays set until the next Render() that gets
            // past the initialization test.
            pGFXDevice->EnableVertexPrograms(false);
            pGFXDevice->EnableFragmentPrograms(false);
            if (RendererShadowManager *pShadows = pMainRenderer->GetShadowManager()) pShadows->Enable(false);
            bLastRenderingError = true;
        }
    }
    pGFXDevice->SetRenderTarget(pPrevious);
    if (pPrevious) pPrevious->Release();
}

// Presents once and updates the game's frame timer right after that present, in either order of
// drawing. With bSwapFirst the present shows what was drawn earlier, and the new image waits for a
// later one. An overlay movie replaces the users' drawing altogether; with rendering switched off
// nothing is drawn, but the present and the timer update still happen.
void Kernel::RenderGame( Game &oGame, bool bSwapFirst )
{
    if (bSwapFirst)
    {
        pGFXDevice->Swap();
        oGame.UpdateFrameTimer();
    }
    if (oGame.IsOverlayMoviePlaying())
    {
        if (MOVMovie *pMovie = oGame.GetPlayingOverlayMovie())
            pMainRenderer->DrawOverlayMovie(pMovie);
        else if (pMoviePlayer && pMoviePlayer->GetNativeOverlayPlayerTexture())
            pMainRenderer->DrawOverlayMovieTexture(pMoviePlayer->GetNativeOverlayPlayerTexture());
    }
    else if (oGame.GetOption(Game::kOptionRenderingEnabled) != 0)
    {
        oGame.SendNativePluginsEvent(kEventRenderStart);
        GFXViewport *pTargetViewport = pMainRenderTarget->GetViewport();
        // A copy, not a pointer: the loop below overwrites the target's viewport for each user it
        // draws, and the original is put back at the end.
        const GFXViewport oSaved = *pTargetViewport;
        // Only the low byte counts, as DrawStereo is given a uint8_t. A value of 0x100 therefore
        // means no stereo.
        const uint32_t iStereo = oGame.GetOption(Game::kOptionStereoscopic3DMode) & 0xFF;
        const float fSeparation = OptionAsFloat(oGame, Game::kOptionStereoscopic3DSeparation);
        const float fConvergence = OptionAsFloat(oGame, Game::kOptionStereoscopic3DConvergence);
        const uint32_t iRotation = oGame.GetOption(Game::kOptionViewportRotation);

        // With no local user there is still one draw with a null scene and the clear flag set, so
        // the target does not keep the previous image.
        if (oGame.GetLocalPlayerCount() == 0)
        {
            if (iStereo) pMainRenderer->DrawStereo(nullptr, fSeparation, fConvergence, uint8_t(iStereo), true);
            else         pMainRenderer->Draw(nullptr, true);
        }
        for (uint32_t i = 0; i < oGame.GetLocalPlayerCount(); ++i)
        {
            GamePlayer *pPlayer = oGame.GetLocalPlayerSortedByRenderPriorityAt(i);
            if (pPlayer == nullptr || !pPlayer->IsRenderingEnabled()) continue;
            // Users on other displays end the drawing unless the host binds their display.
            if (oDisplayBind.pFunction) { if (!oDisplayBind.pFunction(pPlayer->GetDisplay(), oDisplayBind.pUserData)) break; }
            else if (pPlayer->GetDisplay() != 0) break;
            const GFXViewport *pViewport = pPlayer->GetViewport();
            if (pViewport == nullptr || pViewport->HasNullArea()) continue;
            GFXViewport oRotated;
            // With an unknown rotation the target keeps the viewport it had on entry, since the
            // rotation is the same for all users of the frame.
            if (RotateViewport(*pViewport, iRotation, oRotated)) *pTargetViewport = oRotated;

            pPlayer->SetupCamera();
            if (HUDTree *pTree = pPlayer->GetHUDTree())
            {
                // The HUD tree gets the user's own viewport, without the rotation; only the render
                // target's viewport is turned.
                pTree->SetViewport(pViewport);
                if (RendererHUDManager *pHUD = pMainRenderer->GetHUDManager()) pHUD->DrawTree(pTree);
            }
            Scene *pScene = pPlayer->GetScene();
            if (pScene)
            {
                // The scene sees every local camera that looks at it, this user's first.
                Object *pCamera = pPlayer->GetActiveCamera();
                pScene->SetActiveCamera(pCamera);
                // Several users may share a scene, so the list is rebuilt for each of them. If A
                // and B both look at it, A's pass lists A then B, and B's pass lists B then A.
                pScene->ClearLocalPlayersActiveCameras();
                if (pCamera) pScene->AddLocalPlayersActiveCamera(pCamera);
                for (uint32_t j = 0; j < oGame.GetLocalPlayerCount(); ++j)
                {
                    GamePlayer *pOther = oGame.GetLocalPlayerSortedByRenderPriorityAt(j);
                    if (pOther == pPlayer || pOther->GetScene() != pScene || !pOther->IsRenderingEnabled()) continue;
                    if (Object *pOtherCamera = pOther->GetActiveCamera()) pScene->AddLocalPlayersActiveCamera(pOtherCamera);
                }
            }
            const bool bClear = pPlayer->GetClearMode() == 0;
            if (iStereo) pMainRenderer->DrawStereo(pScene, fSeparation, fConvergence, uint8_t(iStereo), bClear);
            else         pMainRenderer->Draw(pScene, bClear);
        }
        // The filter runs once over the finished target, after all users are drawn, not once per
        // user.
        if (oGame.GetOption(Game::kOptionUseAntialiasingFilter) != 0) pMainRenderTarget->PerformFSAA_FXAA();
        *pTargetViewport = oSaved;
        oGame.SendNativePluginsEvent(kEventRenderEnd);
    }
    if (!bSwapFirst)
    {
        pGFXDevice->Swap();
        oGame.UpdateFrameTimer();
    }
}

// Context loss ------------------------------------------------------------------------------------------

namespace {

// The search starts at the newest entry: resources made last tend to be freed first
template<class T> void RemoveNewest( Array<T *, 0> &aList, const T *p )
{
    for (uint32_t i = aList.GetCount(); i > 0; --i)
        if (aList[i - 1] == p) { aList.RemoveAt(i - 1); return; }
}

} // namespace

// The lists hold bare pointers and take no reference. An object must be unregistered before it is
// freed, or the next context loss would hand the device a dead pointer.
void Kernel::RegisterAsSensibleToGraphicContextLoss( GFXVertexBuffer *p )    { aContextLossVertexBuffers.Add(p); }
void Kernel::RegisterAsSensibleToGraphicContextLoss( GFXIndexBuffer *p )     { aContextLossIndexBuffers.Add(p); }
void Kernel::RegisterAsSensibleToGraphicContextLoss( GFXTexture *p )         { aContextLossTextures.Add(p); }
void Kernel::UnregisterAsSensibleToGraphicContextLoss( GFXVertexBuffer *p )  { RemoveNewest(aContextLossVertexBuffers, p); }
void Kernel::UnregisterAsSensibleToGraphicContextLoss( GFXIndexBuffer *p )   { RemoveNewest(aContextLossIndexBuffers, p); }
void Kernel::UnregisterAsSensibleToGraphicContextLoss( GFXTexture *p )       { RemoveNewest(aContextLossTextures, p); }

// True means that nothing is left to do, both when no loss was pending and after one was handled.
bool Kernel::HandleGraphicContextLoss( )
{
    if (pGFXDevice == nullptr || !pGFXDevice->MustHandleGraphicContextLoss()) return true;
    Log::Message(1, "Handling graphic context loss...");
    // The device reads the arrays' own storage. An Add() may move that block, so the lists must
    // keep still for the length of this call.
    pGFXDevice->HandleGraphicContextLoss(aContextLossVertexBuffers.GetCount(), aContextLossVertexBuffers.GetData(),
                                         aContextLossIndexBuffers.GetCount(), aContextLossIndexBuffers.GetData(),
                                         aContextLossTextures.GetCount(), aContextLossTextures.GetData());
    return true;
}

}} // namespace Corvane::EngineCore
