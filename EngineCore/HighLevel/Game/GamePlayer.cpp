/*
 * Keeps one player's state in a game: its scene, objects and cameras, HUD, voice recipients and
 * saved environment. Objects, cameras and the current scene are held by counted references, which
 * the setters exchange. SetScene moves the player's main object and camera from the old scene to
 * the new one, then rebuilds that scene's player list, which informs the other local users.
 * Environment loads, saves and deletions go through the game's hooks; one that is still running is
 * marked pending, and UpdateEnvironmentStatus must be called until the storage pool is free.
 */
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Corvane { namespace EngineCore {

GamePlayer::GamePlayer( )
{
    sEnvironmentName = "Default";
    pAIController = Memory::New<AIController>(nullptr, this);
    CreateHUDTree();
}

// The wait blocks the calling thread, since UpdateEnvironmentStatus leaves a pending state only
// once the pool is free. The HUD tree, references and AI controller are given up after that.
GamePlayer::~GamePlayer( )
{
    // A pending load or save completes before the player goes.
    while (iEnvironmentStatus == kEnvironmentLoadPending || iEnvironmentStatus == kEnvironmentSavePending)
        UpdateEnvironmentStatus();
    DestroyHUDTree();
    iID = kInvalidID;
    pGame = nullptr;
    SetActiveCamera(nullptr);
    if (pMainCamera) { pMainCamera->Release(); pMainCamera = nullptr; }
    if (pMainObject) { pMainObject->Release(); pMainObject = nullptr; }
    SetSoundSourceObject(nullptr);
    EmptySoundDiffusionList();
    if (pAIController) Memory::Delete(pAIController);
}

// Dropping the last reference destroys the player, so a caller must not use its pointer after
// giving up its own reference.
void GamePlayer::Release( )
{
    if (!DropReference()) return;
    GamePlayer *pThis = this;
    Memory::Delete(pThis);
}

// Can be called repeatedly: an existing tree is kept. False means that the tree could not be
// allocated.
bool GamePlayer::CreateHUDTree( )
{
    if (pHUDTree == nullptr)
    {
        pHUDTree = Memory::New<HUDTree>();
        if (pHUDTree) pHUDTree->SetPlayer(this);
    }
    return pHUDTree != nullptr;
}

void GamePlayer::DestroyHUDTree( )
{
    if (pHUDTree) pHUDTree->Release();
    // With the pointer cleared, CreateHUDTree can build a new tree later.
    pHUDTree = nullptr;
}

void GamePlayer::SetLocal( bool b )
{
    // The flag stores the opposite, distant, hence the negation below. An unchanged state returns
    // here and spares the game a refresh of its local players.
    if (IsLocal() == b) return;
    SetFlag(kFlagDistant, !b);
    if (pGame) pGame->RefreshLocalPlayer(this);
}

// Objects and cameras ----------------------------------------------------------------------------------

void GamePlayer::SetMainObject( Object *p )
{
    // This test is needed for more than speed. The old object is released before the new one gains
    // a reference, so with the same object the release could destroy what is about to be kept. The
    // other object setters rely on the same test.
    if (p == pMainObject) return;
    if (pMainObject) pMainObject->Release();
    pMainObject = p;
    if (p) { p->AddRef(); p->SetTemporary(true); }
}

void GamePlayer::SetMainCamera( Object *p )
{
    if (p == pMainCamera) return;
    if (pMainCamera) pMainCamera->Release();
    // An object that is not a camera counts as null. Since the previous camera is already
    // released, passing one leaves the player without a main camera.
    if (p && (p->GetType() & Object::kTypeCamera) == 0) p = nullptr;
    pMainCamera = p;
    if (p) { p->AddRef(); p->SetTemporary(true); }
}

void GamePlayer::SetActiveCamera( Object *p )
{
    if (p == pActiveCamera) return;
    if (pActiveCamera) pActiveCamera->Release();
    if (p && (p->GetType() & Object::kTypeCamera) == 0) p = nullptr;
    pActiveCamera = p;
    // Unlike the main camera, the active one is not marked temporary but is switched on, because
    // it may belong to the scene.
    if (p) { p->AddRef(); p->SetActive(true); }
}

void GamePlayer::SetSoundSourceObject( Object *p )
{
    if (p == pSoundSourceObject) return;
    if (pSoundSourceObject) pSoundSourceObject->Release();
    pSoundSourceObject = p;
    if (p) p->AddRef();
}

// Pushes the player's camera to the scene, for local players only: a distant player must not
// change what is shown here. The scene is left alone if it already uses that camera.
void GamePlayer::SetupCamera( )
{
    if (pScene == nullptr || !IsLocal()) return;
    Object *pCamera = GetActiveCamera();
    if (pCamera && pCamera != pScene->GetActiveCamera()) pScene->SetActiveCamera(pCamera);
}

// Passes the object to the player's AI controller and to that of the main camera, if it has one.
// The counted pointers of the player itself are not changed.
void GamePlayer::InvalidateObjectReferences( const Object *p )
{
    if (pAIController) pAIController->InvalidateObjectReferences(p);
    if (pMainCamera && pMainCamera->HasAIController()) pMainCamera->GetAIController()->InvalidateObjectReferences(p);
}

// Rendering ----------------------------------------------------------------------------------------------

void GamePlayer::SetViewport( const GFXViewport *p )
{
    // Null selects the full area, from 0,0 with a width and height of 1.
    oViewport = p ? *p : GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
}

void GamePlayer::SetRenderPriority( uint8_t i )
{
    if (i == iRenderPriority) return;
    iRenderPriority = i;
    // The game's local player list depends on priority and display, so a change of either rebuilds
    // it.
    if (pGame) pGame->RebuildLocalPlayerList();
}

void GamePlayer::SetDisplay( uint8_t i )
{
    if (i == iDisplay) return;
    iDisplay = i;
    if (pGame) pGame->RebuildLocalPlayerList();
}

// Voice ---------------------------------------------------------------------------------------------------

bool GamePlayer::AddUserToSoundDiffusionList( uint32_t iUserID )
{
    // A user already listed counts as success, without a duplicate and without raising the
    // modified flag.
    if (aSoundDiffusionList.Contains(iUserID)) return true;
    if (aSoundDiffusionList.Add(iUserID) == Array<uint32_t, kMemGame>::kInvalidIndex) return false;
    SetFlag(kFlagSoundDiffusionListModified, true);
    return true;
}

void GamePlayer::RemoveUserFromSoundDiffusionList( uint32_t iUserID )
{
    if (aSoundDiffusionList.Remove(iUserID)) SetFlag(kFlagSoundDiffusionListModified, true);
}

void GamePlayer::EmptySoundDiffusionList( )
{
    // The flag is raised only if the list really changes, so emptying an empty list is not
    // reported as a modification.
    if (aSoundDiffusionList.IsEmpty()) return;
    aSoundDiffusionList.RemoveAll(true);
    SetFlag(kFlagSoundDiffusionListModified, true);
}

// Appends the recorded sound to oOut. iKind and iFrequency are written only when there was data,
// so the caller must check the result before using them.
bool GamePlayer::FlushSoundDiffusionCaptureStream( Buffer &oOut, uint8_t &iKind, uint16_t &iFrequency )
{
    // The capture thread fills the recording buffer: take it under its lock. What a stop encoded is
    // taken once after it.
    SNDDevice *pDevice = Kernel::GetInstance()->pSNDDevice;
    // The order of the tests matters: while recording runs, the one-time flush of a stopped stream
    // is not asked for and so not used up.
    if (pDevice == nullptr || !(pDevice->IsRecordingForStream() || pDevice->TakeStoppedStreamFlush())) return false;
    pDevice->LockRecordingBuffer();
    bool bResult = false;
    Buffer &oRecorded = pDevice->GetRecordingBuffer();
    if (oRecorded.GetDataSize() > 0)
    {
        bResult = oOut.AddData(oRecorded.GetDataSize(), oRecorded.GetData());
        iKind = 1;
        // 16 bits are enough for common rates such as 48000, as the limit is 65535.
        iFrequency = uint16_t(pDevice->GetAudioCaptureFrequency());
    }
    // Cleared under the same lock as the copy. Unlocking in between would let the capture thread
    // add sound that is then erased unread.
    pDevice->ClearRecordingBuffer();
    pDevice->UnlockRecordingBuffer();
    return bResult;
}

// Scenes ---------------------------------------------------------------------------------------------------

bool GamePlayer::StartScenePreloading( Scene *p, const Array<String, 0> &aNames, uint8_t iFlags )
{
    // Asking again for the scene being preloaded succeeds without a restart, while the scene
    // already in use is refused. A different target stops the earlier preloading first. The
    // pointer kept here adds no reference.
    if (p == pPreloadingScene) return true;
    if (p == pScene) return false;
    if (pPreloadingScene) pPreloadingScene->StopPreloading(true);
    pPreloadingScene = p;
    return p ? p->StartPreloading(aNames, iFlags) : false;
}

float GamePlayer::GetScenePreloadingStatus( ) const
{
    // -1 means that nothing is being preloaded.
    return pPreloadingScene ? pPreloadingScene->GetPreloadingStatus() : -1.0f;
}

void GamePlayer::SetScene( Scene *p )
{
    // Forgotten even if the scene does not change, because entering a scene ends the wait for a
    // preloaded one.
    pPreloadingScene = nullptr;
    if (p == pScene) return;
    // The active camera and sound source may belong to the scene being left, so their references
    // are dropped before it is released.
    SetActiveCamera(nullptr);
    SetSoundSourceObject(nullptr);

    if (Scene *pOld = pScene)
    {
        // The identifier is saved and the player's own one cleared before the game is asked who is
        // still in the old scene. Otherwise this player would count as one of those users.
        const uint32_t iOldID = iSceneID;
        pScene = nullptr;
        iSceneID = 0;
        // Taken out before the old scene is deactivated, so that the player's own object and
        // camera are not among the objects switched off.
        if (pMainObject) pOld->RemoveObject(pMainObject, true);
        if (pMainCamera) pOld->RemoveObject(pMainCamera, true);
        // The objects stay active while another local user still plays in that scene.
        if (pGame == nullptr || !pGame->IsLocalPlayerInScene(iOldID)) pOld->DeactivateAllObjects();
        pOld->Release();
    }

    pScene = p;
    if (p)
    {
        p->AddRef();
        if (pMainObject)
        {
            p->AddObject(pMainObject);
            pMainObject->SetActive(true);
        }
        if (pMainCamera)
        {
            p->AddObject(pMainCamera);
            // With a main camera, the player imposes its view on the scene. Without one it adopts
            // the camera the scene already has.
            if (pMainCamera != p->GetActiveCamera()) p->SetActiveCamera(pMainCamera);
        }
        else if (p->GetActiveCamera())
        {
            SetActiveCamera(p->GetActiveCamera());
        }
    }
    // Must be set before the list is rebuilt, because players are matched by this identifier. 0
    // stands for no scene.
    iSceneID = p ? p->GetID() : 0;
    RebuildScenePlayerList();
    // Runs last, so the callback sees the finished state. It is also called when the player leaves
    // for no scene at all.
    if (pGame && pGame->GetPlayerSceneChangedCallback())
        pGame->GetPlayerSceneChangedCallback()(this, pGame->GetPlayerSceneChangedCallbackOwner());
}

void GamePlayer::SendSceneEvent( const char *pEvent, uint32_t iUserID, bool bPost, GamePlayer *pTo )
{
    // To each enabled AI instance of the receiver whose model handles the event (custom handlers excepted).
    MessageManager *pMessages = pGame ? pGame->GetMessageManager() : nullptr;
    AIController *pController = pTo->GetAIController();
    if (pMessages == nullptr || pController == nullptr) return;
    for (uint32_t i = 0; i < pController->GetAIInstanceCount(); ++i)
    {
        AIInstance *pInstance = pController->GetAIInstanceAt(i);
        if (!Game::HandlesUserEvent(pInstance, pEvent)) continue;
        // Both arguments are pushed anew for each receiving instance, the event name first and the
        // user second. The identifier travels as a float, which is exact up to 16777216.
        pMessages->PushMessageArgument(pEvent);
        pMessages->PushMessageArgument(float(iUserID));
        if (bPost) pMessages->PostAIMessage(pTo, pInstance->GetModel()->GetLuaName().GetSafeBuffer(), Game::kUserMessageType, 0.0f);
        else       pMessages->SendAIMessage(pTo, pInstance->GetModel()->GetLuaName().GetSafeBuffer(), Game::kUserMessageType);
    }
}

// Refills the scene's list from the game's players with the same scene identifier, this one
// included. Other local players there get a posted event about the arrival: if user 2 joins local
// user 1, user 1 receives onUserEnterScene with 2.
void GamePlayer::RebuildScenePlayerList( )
{
    if (pGame == nullptr || pScene == nullptr) return;
    pScene->RemoveAllPlayers();
    for (uint32_t i = 0; i < pGame->GetPlayerCount(); ++i)
    {
        GamePlayer *pOther = pGame->GetPlayerAt(i);
        if (pOther == nullptr || pOther->GetSceneID() != iSceneID) continue;
        pScene->AddPlayer(pOther->GetID());
        if (pOther->IsLocal() && pOther != this) SendSceneEvent("onUserEnterScene", iID, true, pOther);
    }
}

// Works in two modes. With bNotify it only sends events about the differences and leaves the list
// as it is; without it, it corrects the list and sends nothing. The correcting call must follow
// the notifying one, or the same events are sent again next time.
void GamePlayer::UpdateScenePlayerList( bool bNotify )
{
    if (pGame == nullptr || pScene == nullptr) return;
    for (uint32_t i = 0; i < pGame->GetPlayerCount(); ++i)
    {
        GamePlayer *pOther = pGame->GetPlayerAt(i);
        if (pOther == nullptr || pOther->GetSceneID() != iSceneID || pScene->ContainsPlayer(pOther->GetID())) continue;
        if (!bNotify) pScene->AddPlayer(pOther->GetID());
        else if (pOther->GetID() != iID) SendSceneEvent("onUserEnterScene", pOther->GetID(), false, this);
    }
    // The index advances only when an entry stays, since after a removal the next entry takes the
    // same position.
    for (uint32_t i = 0; i < pScene->GetPlayerCount(); )
    {
        const uint32_t iUser = pScene->GetPlayerIDAt(i);
        const GamePlayer *pOther = pGame->GetPlayer(iUser);
        // A player who has left the game is not found, and is treated like one who moved to
        // another scene.
        if (pOther && pOther->GetSceneID() == iSceneID) { ++i; continue; }
        if (!bNotify) { pScene->RemovePlayer(iUser); continue; }
        if (iUser != iID) SendSceneEvent("onUserLeaveScene", iUser, false, this);
        ++i;
    }
}

// Environment ----------------------------------------------------------------------------------------------

AIVariable *GamePlayer::AddEnvironmentVariable( const String &sName )
{
    // An existing variable is returned with its value untouched; a new one starts with the default
    // value. Null means that it could not be added.
    if (AIVariable *p = aEnvironment.Get(sName)) return p;
    if (!aEnvironment.Add(sName, AIVariable())) return nullptr;
    return aEnvironment.Get(sName);
}

AIVariable *GamePlayer::SetEnvironmentVariableA( const String &sName, const AIVariable &v )
{
    // Overwrites the existing variable in place, so its entry is reused.
    if (AIVariable *p = aEnvironment.Get(sName)) { *p = v; return p; }
    if (!aEnvironment.Add(sName, v)) return nullptr;
    return aEnvironment.Get(sName);
}

uint16_t GamePlayer::GetEnvironmentVariableStatus( const String &sName ) const
{
    const AIVariable *p = aEnvironment.Get(sName);
    return p ? p->GetStatus() : uint16_t(kVariableMissing);
}

void GamePlayer::SetEnvironmentVariableStatus( const String &sName, uint16_t iStatus )
{
    if (AIVariable *p = aEnvironment.Get(sName)) p->SetStatus(iStatus);
}

namespace {

// Gives the pool's own code, or -1 if it has none. The result is thus never 0, which
// RunEnvironmentOperation stores while an operation is pending.
int32_t PoolFailure( )
{
    const int i = FileUtils::GetPersistentPoolLastOperationResult();
    return i != 0 ? int32_t(i) : -1;
}

int32_t PoolSuccess( )
{
    const int i = FileUtils::GetPersistentPoolLastOperationResult();
    return i != 0 ? int32_t(i) : 1;
}

} // namespace

// Common path of save (0), load (1) and delete (2). True means that the hook accepted the request,
// which may still be running. False with unchanged results means it was not even tried: no game,
// no hook, or a busy pool.
bool GamePlayer::RunEnvironmentOperation( int iKind )
{
    if (pGame == nullptr || FileUtils::IsPersistentPoolBusy()) return false;
    const auto &oHook = iKind == 0 ? pGame->oPlayerEnvironmentSave : iKind == 1 ? pGame->oPlayerEnvironmentLoad : pGame->oPlayerEnvironmentDelete;
    if (oHook.pFunction == nullptr) return false;
    int32_t &iResult = iKind == 0 ? iEnvironmentLastSaveResult : iKind == 1 ? iEnvironmentLastLoadResult : iEnvironmentLastDeleteResult;
    // Cleared before the hook runs, so that a code read afterwards cannot come from an earlier
    // operation.
    FileUtils::ClearPersistentPoolLastOperationResult();
    if (!oHook.pFunction(this, sEnvironmentName, oHook.pUserData))
    {
        iResult = PoolFailure();
        iEnvironmentStatus = kEnvironmentIdle;
        return false;
    }
    // A pool still busy after the hook returns means the work continues in the background, so the
    // result stays 0 and the status becomes pending.
    if (FileUtils::IsPersistentPoolBusy())
    {
        iResult = 0;
        iEnvironmentStatus = iKind == 0 ? kEnvironmentSavePending : iKind == 1 ? kEnvironmentLoadPending : kEnvironmentDeletePending;
    }
    else
    {
        iResult = iKind == 0 ? 1 : PoolSuccess();
        iEnvironmentStatus = kEnvironmentIdle;
    }
    return true;
}

// Saves under the current environment name, which is "Default" until a load or a deletion sets
// another.
bool GamePlayer::SaveEnvironment( bool )
{
    return RunEnvironmentOperation(0);
}

bool GamePlayer::LoadEnvironment( const String &sName )
{
    // The name changes even if the load is then refused or fails, so later saves use it.
    // DeleteEnvironment behaves the same way.
    sEnvironmentName = sName;
    return RunEnvironmentOperation(1);
}

bool GamePlayer::DeleteEnvironment( const String &sName )
{
    sEnvironmentName = sName;
    return RunEnvironmentOperation(2);
}

// Single variables go straight to their hook. They neither check the pool nor touch the pending
// status or the last results, so the hook's answer is all the caller gets.
bool GamePlayer::SaveEnvironmentVariable( const String &sVariable )
{
    if (pGame == nullptr) return false;
    const auto &oHook = pGame->oPlayerEnvironmentVariableSave;
    return oHook.pFunction ? oHook.pFunction(this, sEnvironmentName, sVariable, oHook.pUserData) : false;
}

bool GamePlayer::LoadEnvironmentVariable( const String &sVariable )
{
    if (pGame == nullptr) return false;
    const auto &oHook = pGame->oPlayerEnvironmentVariableLoad;
    return oHook.pFunction ? oHook.pFunction(this, sEnvironmentName, sVariable, oHook.pUserData) : false;
}

// Polling step for an operation left pending. It returns at once when nothing is pending or the
// pool is still busy, so it can be called repeatedly.
void GamePlayer::UpdateEnvironmentStatus( )
{
    int32_t *pResult = nullptr;
    switch (iEnvironmentStatus)
    {
        case kEnvironmentLoadPending:   pResult = &iEnvironmentLastLoadResult; break;
        case kEnvironmentSavePending:   pResult = &iEnvironmentLastSaveResult; break;
        case kEnvironmentDeletePending: pResult = &iEnvironmentLastDeleteResult; break;
        default:                        return;
    }
    if (FileUtils::IsPersistentPoolBusy()) return;
    *pResult = PoolFailure();
    iEnvironmentStatus = kEnvironmentIdle;
}

}} // namespace Corvane::EngineCore
