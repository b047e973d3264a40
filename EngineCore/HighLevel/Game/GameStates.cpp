// The game's life: its states and their transitions, one frame, and the application messages
// sent to the users' AI.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Video/VIDDevice.h"

#include <exception>

namespace Corvane { namespace EngineCore {

namespace {

// Engine events of the game's life, as native plug-ins know them
constexpr uint32_t kEventRun        = 0x7CBB0AEF;
// Pause and resume are sent only when iCurrentFrame isn't 0, so plug-ins hear of neither before a
// first frame has run.
constexpr uint32_t kEventPause      = 0x3458CD8D;
constexpr uint32_t kEventResume     = 0x2D9073A7;
constexpr uint32_t kEventStop       = 0x1802643E;
// The two frame events enclose the work of a frame. A frame that ends early, for a stop request or
// a shutdown, sends neither.
constexpr uint32_t kEventFrameStart = 0x9791C035;
constexpr uint32_t kEventFrameEnd   = 0x6A05F39A;

} // namespace

// States ---------------------------------------------------------------------------------------------

bool Game::Reset( )
{
    // Takes the game back to its unstarted state. Run calls it before every real start and Stop
    // calls it at the end, so it has to work whether or not anything was ever created.
    Kernel *pKernel = Kernel::GetInstance();
    oFrameTimer.Reset();
    iFlags = uint8_t(iFlags & ~kFlagUseAverageFrameTime);
    ResetAverageFrameTimeSampleQueue(16);

    BeginCurrentGameScope();
    UnregisterAllNativePlugins();
    if (pMessageManager) pMessageManager->Reset();
    StopOverlayMovie();
    if (pKernel->pSNDDevice) pKernel->pSNDDevice->Reset();
    if (pKernel->pVideoDevice) pKernel->pVideoDevice->Reset();

    // Users go before runtime objects because DestroyPlayer finds their main object and camera
    // through the runtime table. What is left in the table goes next, and the identifier counter
    // returns to its first value.
    DestroyAllPlayers();
    DestroyAllRuntimeObjects();
    RemoveAllObjectModelsForcedToBeLoaded();
    RemoveAllResourcesForcedToBeLoaded();
    UnloadAllReferencedScenes();
    // Destroying the users above has just listed them as leavers. Without clearing both tables,
    // the next run would announce users of the previous one.
    aNewConnectedUserIDs.RemoveAll();
    aNewDisconnectedUserIDs.RemoveAll();

    if (pAIStack) pAIStack->Reinit();
    for (AIModel *pModel : aDefaultPlayerAIModels) if (pModel) pModel->Reload();
    if (pDefaultPlayerMainObjectModel) pDefaultPlayerMainObjectModel->Reload();
    if (pDefaultPlayerMainCameraModel) pDefaultPlayerMainCameraModel->Reload();
    // The listener may have been one of the runtime objects destroyed above. With none set,
    // UpdateSoundListener falls back to the default user's camera.
    SetGlobalAudioListenerObject(nullptr);

    if (pKernel->pFileManager) pKernel->pFileManager->Reset();
    EndCurrentGameScope();

    bRunning = false;
    bPaused = false;
    fMinFrameTime = 0.0001f;
    fMaxFrameTime = 0.1f;
    fTotalFrameTime = 0.0f;
    // Frame 0 has a meaning of its own: it holds back the user announcements and the pause and
    // resume notices.
    iCurrentFrame = 0;
    fFrameTimeFactor = 1.0f;
    // Undoes any change made by SetPlayerID or SetDefaultPlayerID, so Run creates its user under
    // identifier 0.
    iDefaultPlayerID = 0;
    return true;
}

// Starts the game, or only puts the flags back to running when it is already started. A real start
// resets everything, registers the plug-ins, creates the default user and sends the run event;
// bRunning turns true only after all of that.
bool Game::Run( )
{
    if (bRunning || bPaused)
    {
        bRunning = true;
        bPaused = false;
        return true;
    }
    if (!Reset()) return false;
    BeginCurrentGameScope();
    const bool bPlugins = RegisterAllNativePlugins();
    EndCurrentGameScope();
    // A plug-in that fails to register doesn't prevent the start.
    if (!bPlugins) Log::Warning(6, "Could not register all referenced native plugins !");
    try
    {
        // The bare runtime flags let the main object and the camera each take the next free
        // identifier. If no user can be created, the game still starts, without one.
        if (GamePlayer *pPlayer = CreatePlayer(iDefaultPlayerID, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag))
        {
            for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i)
                if (Scene *pScene = aReferencedScenes.GetAt(i)->pScene) pScene->Reinit();
            if (pPlayer->GetHUDTree()) pPlayer->GetHUDTree()->Reset();
            if (pPlayer->GetAIController()) pPlayer->GetAIController()->Reinit();
        }
        BeginCurrentGameScope();
        SendNativePluginsEvent(kEventRun);
        EndCurrentGameScope();
    }
    catch (const std::exception &)
    {
        // Both state flags are still false from Reset, so a later Run or Resume makes a complete
        // new start.
        Log::Error(1, "Unhandled exception... engine stopped.");
        return false;
    }
    bRunning = true;
    bPaused = false;
    return true;
}

// Does nothing unless the game is running and not yet paused, so repeated calls send no second
// notice.
void Game::Pause( )
{
    if (!bRunning || bPaused) return;
    Kernel *pKernel = Kernel::GetInstance();
    BeginCurrentGameScope();
    if (iCurrentFrame != 0)
    {
        // The AI is told and its messages are flushed while bRunning is still true; the state
        // changes only afterwards.
        SendOnApplicationWillPause();
        if (pMessageManager) pMessageManager->FlushAIMessages();
    }
    bRunning = false;
    bPaused = true;
    if (pKernel->pGFXDevice) pKernel->pGFXDevice->Flush(true);
    if (pKernel->pSNDDevice)
    {
        // Muted first, then suspended. Resume undoes the two in the opposite order.
        pKernel->pSNDDevice->Mute(true);
        pKernel->pSNDDevice->Suspend(true);
    }
    if (iCurrentFrame != 0) SendNativePluginsEvent(kEventPause);
    EndCurrentGameScope();
}

// On a game that was never started, or was stopped, this is a full Run. Otherwise it reverses
// Pause.
void Game::Resume( )
{
    if (!bRunning && !bPaused)
    {
        Run();
        return;
    }
    Kernel *pKernel = Kernel::GetInstance();
    bRunning = true;
    bPaused = false;
    // The option is set to the value it already has, which applies the rotation again after the
    // pause.
    SetOption(kOptionViewportRotation, GetOption(kOptionViewportRotation), true);
    if (pKernel->pSNDDevice)
    {
        pKernel->pSNDDevice->Suspend(false);
        pKernel->pSNDDevice->Mute(false);
    }
    if (iCurrentFrame != 0)
    {
        // Plug-ins hear of the resume before the AI does, the mirror of Pause, where the AI comes
        // first.
        SendNativePluginsEvent(kEventResume);
        SendOnApplicationHasResumed();
    }
}

void Game::Stop( )
{
    if (!bRunning && !bPaused) return;
    Kernel *pKernel = Kernel::GetInstance();
    BeginCurrentGameScope();
    StopOverlayMovie();
    // The manager is reset before the quit message is sent, not after, so that the flush below
    // still has that message to deliver. All of it must happen before Reset destroys the users who
    // receive it.
    if (pMessageManager) pMessageManager->Reset();
    SendOnApplicationWillQuit();
    if (pMessageManager) pMessageManager->FlushAIMessages();
    SendNativePluginsEvent(kEventStop);
    EndCurrentGameScope();
    // Pause left the sound muted and suspended. In authoring mode it is switched on again here,
    // since a stopped game gets no Resume to do it.
    if (bPaused && pKernel->GetMode() == Kernel::kModeAuthoring && pKernel->pSNDDevice)
    {
        pKernel->pSNDDevice->Suspend(false);
        pKernel->pSNDDevice->Mute(false);
    }
    // During a shutdown the reset is left out, so users, objects and the state flags stay as they
    // are.
    if (!pKernel->WillShutdown()) Reset();
}

// Frame ------------------------------------------------------------------------------------------------

bool Game::RunOneFrame( )
{
    // Runs one frame in a fixed order: restart and stop requests, video and overlay movie, user
    // announcements, HUD input, queued messages, each local user's update, the sound listener, and
    // last the deferred destructions. Objects that scripts destroy at frame end therefore stay in
    // memory through all the updates.
    Kernel *pKernel = Kernel::GetInstance();
    bool bResult = true;

    if (bRestartRequested)
    {
        Stop();
        Run();
        // Cleared last, so a restart requested while Stop or Run is working is dropped along with
        // this one. If a stop is requested as well, the game restarts first and then stops.
        bRestartRequested = false;
    }
    if (bStopRequested)
    {
        Stop();
        // The callback runs after the stop is complete, so it sees the game already reset unless a
        // shutdown is under way.
        if (oStop.pFunction) oStop.pFunction(this, oStop.pUserData);
        bStopRequested = false;
        return bResult;
    }
    if (pKernel->WillShutdown()) return true;
    if (pKernel->pVideoDevice) pKernel->pVideoDevice->Update();

    // An overlay movie the platform plays itself, or an Ogg movie played to its end, is over.
    if (!sOverlayMovieName.IsEmpty())
    {
        const bool bNative = pKernel->pMoviePlayer && pKernel->pMoviePlayer->GetCaps().bNativeOverlayPlayback;
        const bool bEnded = pOverlayMovie && pOverlayMovie->GetStreamKind() == MOVMovie::kStreamOgg
                         && pOverlayMovie->OGGStreamGetPlaybackProgress() >= 1.0f;
        if (bNative || bEnded) StopOverlayMovie();
    }

    BeginCurrentGameScope();
    SendNativePluginsEvent(kEventFrameStart);

    // The first frame after a reset announces nobody: users made before it are told on the next.
    if (iCurrentFrame != 0)
    {
        HandleNewConnectedPlayers();
        HandleNewDisconnectedPlayers();
        UpdateScenesPlayerList();
    }
    if (pMessageManager) pMessageManager->UpdateAIPendingMessages(fLastFrameTime);

    // Read after the check above, so a movie that has just ended no longer counts as an overlay
    // for this frame's input.
    const bool bOverlay = !sOverlayMovieName.IsEmpty();
    for (uint32_t i = 0; i < aLocalPlayers.GetCount(); ++i)
    {
        GamePlayer *pPlayer = aLocalPlayers[i];
        if (HUDTree *pTree = pPlayer->GetHUDTree())
        {
            // The HUD gets the user's current viewport before its input is handled, and messages
            // that input queues go out with the flush below, in the same frame.
            pTree->SetViewport(pPlayer->GetViewport());
            pTree->UpdateFromInput(bOverlay);
        }
    }
    if (pMessageManager) pMessageManager->FlushAIMessages();

    // A handler that pauses or stops the game ends its user's update at once.
    for (uint32_t i = 0; i < aLocalPlayers.GetCount(); ++i)
    {
        GamePlayer *pPlayer = aLocalPlayers[i];
        if (Scene *pPreloading = pPlayer->GetPreloadingScene()) pPreloading->StepPreloading();
        const uint32_t iStatus = pPlayer->GetEnvironmentStatus();
        // A pending delete ends here too: left out, its status would stay 4 for good
        if (iStatus == GamePlayer::kEnvironmentLoadPending || iStatus == GamePlayer::kEnvironmentSavePending ||
            iStatus == GamePlayer::kEnvironmentDeletePending)
            pPlayer->UpdateEnvironmentStatus();
        // bRunning is read again before each step because the step before may have changed it. If
        // the first user's AI pauses the game, that user's scene and HUD are skipped, and so are
        // these three steps for the users after it; their preloading and environment status still
        // move on.
        if (bRunning && pPlayer->GetAIController()) bResult = pPlayer->GetAIController()->RunOneFrame(fLastFrameTime);
        if (bRunning && pPlayer->GetScene()) pPlayer->GetScene()->RunOneFrame(fLastFrameTime, iCurrentFrame);
        if (bRunning && pPlayer->GetHUDTree()) pPlayer->GetHUDTree()->RunOneFrame(fLastFrameTime);
    }

    // A handler may have asked for the shutdown during this very frame, so it is tested again
    // here.
    if (!pKernel->WillShutdown())
    {
        // The listener's position is read before the deferred destructions, while an object queued
        // this frame still exists.
        UpdateSoundListener();
        DestroyDeferredObjectsAndScenes();
    }
    SendNativePluginsEvent(kEventFrameEnd);
    ++iCurrentFrame;
    EndCurrentGameScope();
    return bResult;
}

// Chooses the listener in order: the global listener object, the default user's active camera,
// then a fixed one at the origin that looks along -Z with Y up.
void Game::UpdateSoundListener( )
{
    SNDDevice *pDevice = Kernel::GetInstance()->pSNDDevice;
    if (pDevice == nullptr) return;
    Object *pListener = pGlobalAudioListener;
    if (pListener == nullptr)
        if (GamePlayer *pPlayer = GetDefaultPlayer()) pListener = pPlayer->GetActiveCamera();
    if (pListener)
    {
        const Transform &t = pListener->GetTransform();
        // An object looks along its negative Z axis, hence the minus sign; the fixed listener
        // below uses the same convention.
        pDevice->Update(t.GetTranslation(Transform::kGlobalSpace), -t.GetZAxis(Transform::kGlobalSpace), t.GetYAxis(Transform::kGlobalSpace));
    }
    else
    {
        pDevice->Update(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
    }
}

void Game::DestroyDeferredObjectsAndScenes( )
{
    while (!aRuntimeObjectsToDestroy.IsEmpty())
    {
        // An identifier can be queued twice, or its object can already be gone.
        // DestroyRuntimeObject then finds nothing, returns false, and the entry is simply dropped.
        DestroyRuntimeObject(aRuntimeObjectsToDestroy[aRuntimeObjectsToDestroy.GetCount() - 1], false, true);
        aRuntimeObjectsToDestroy.RemoveLast();
    }
    while (!aScenesToUnload.IsEmpty())
    {
        const uint32_t iSceneID = aScenesToUnload[aScenesToUnload.GetCount() - 1];
        Scene *pScene = GetReferencedScene(iSceneID);
        // A scene that a local user is still in is kept, and its request is dropped, not tried
        // again next frame.
        if (pScene && !IsLocalPlayerInScene(pScene->GetID()))
        {
            for (uint32_t i = 0; i < aRuntimeObjects.GetCount(); )
            {
                Object *pObject = *aRuntimeObjects.GetAt(i);
                // A successful destruction takes the entry out of the table, so index i already
                // stands for the next one and must not advance.
                if (pObject && pObject->GetScene() == pScene && DestroyRuntimeObject(pObject->GetID(), false, false)) continue;
                ++i;
            }
            // With the scene's objects gone, the counter can fall back to just above the highest
            // identifier still in use.
            AdjustNextValidRuntimeObjectID();
            // Preloading has to stop before the scene's content is cleared, or it would go on
            // filling a scene being emptied.
            pScene->StopPreloading(true);
            pScene->Clear();
        }
        aScenesToUnload.RemoveLast();
    }
}

// Application messages ----------------------------------------------------------------------------------

bool Game::HandlesUserEvent( const AIInstance *pInstance, const char *pHandler )
{
    // An AI receives an event only if it is enabled and its model has a handler of that name that
    // isn't custom. A custom handler with the same name is passed over.
    if (pInstance == nullptr || !pInstance->IsEnabled() || pInstance->GetModel() == nullptr) return false;
    const AIHandler *pFound = pInstance->GetModel()->GetHandler(String(pHandler));
    return pFound != nullptr && !pFound->IsCustom();
}

// Sends an event to every AI of every local user that handles it. nNumbers says how many of f0 and
// f1 go along, from 0 to 2; the others are ignored.
void Game::SendUserEvent( const char *pHandler, uint32_t nNumbers, float f0, float f1, bool bLog )
{
    if (pMessageManager == nullptr) return;
    for (uint32_t i = 0; i < aLocalPlayers.GetCount(); ++i)
    {
        GamePlayer *pPlayer = aLocalPlayers[i];
        if (AIController *pController = pPlayer->GetAIController())
        {
            for (uint32_t j = 0; j < pController->GetAIInstanceCount(); ++j)
            {
                AIInstance *pInstance = pController->GetAIInstanceAt(j);
                if (!HandlesUserEvent(pInstance, pHandler)) continue;
                // The arguments are pushed afresh for each message, the handler's name first. With
                // nNumbers at 2 and the values 3 and 7, the message carries the name, 3.0 and 7.0.
                pMessageManager->PushMessageArgument(pHandler);
                if (nNumbers > 0) pMessageManager->PushMessageArgument(f0);
                if (nNumbers > 1) pMessageManager->PushMessageArgument(f1);
                pMessageManager->SendAIMessage(pPlayer, pInstance->GetModel()->GetLuaName().GetSafeBuffer(), kUserMessageType);
            }
        }
        // Logged once per local user, even when none of that user's AIs handles the event.
        if (bLog) Log::MessageF(6, "Sent application message: %s to user: %d", pHandler, int(pPlayer->GetID()));
    }
}

void Game::SendOnApplicationMessage( const char *pHandler )
{
    SendUserEvent(pHandler, 0, 0.0f, 0.0f, true);
}

}} // namespace Corvane::EngineCore
