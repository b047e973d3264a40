// The game's users: creation, identifiers, destruction, the local lists and the announcements of
// users entering and leaving the session and the users' scenes.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

// Keeps the game's users in aPlayers, keyed by identifier, together with two lists of the local
// ones: aLocalPlayers in identifier order for updates, and aLocalPlayersSorted by display and
// priority. Creating, destroying or renaming a user changes the table first, then brings the lists
// up to date and drops the message targets resolved so far. Arrivals and departures are not
// announced on the spot but collected in two identifier tables, which AnnounceUsers turns into AI
// messages and empties. The user whose identifier equals iDefaultPlayerID also receives the game's
// default AI models, main object, camera and environment.
GamePlayer *Game::GetPlayer( uint32_t iUserID ) const
{
    GamePlayer *const *p = aPlayers.Get(iUserID);
    return p ? *p : nullptr;
}

GamePlayer *Game::CreatePlayer( uint32_t iUserID, uint32_t iMainObjectID, uint32_t iMainCameraID )
{
    // With n users, the n + 1 candidates from n down to 0 always include a free one. Users 0 and 1
    // give 2; users 0 and 2 give 1, because 2 is taken.
    if (iUserID == GamePlayer::kInvalidID)
    {
        // The first free identifier counting down from the number of users.
        for (uint32_t i = aPlayers.GetCount() + 1; i-- > 0; )
            if (!aPlayers.Contains(i)) { iUserID = i; break; }
    }
    // An existing user is returned unchanged, and the two object identifiers are then ignored.
    if (GamePlayer *p = GetPlayer(iUserID)) return p;
    // The slot is reserved with a null entry before the user is allocated. If the allocation
    // fails, the entry is removed again so that no empty user stays behind.
    if (!aPlayers.Add(iUserID, nullptr)) return nullptr;
    GamePlayer *pPlayer = Memory::New<GamePlayer>();
    if (pPlayer == nullptr)
    {
        aPlayers.Remove(iUserID);
        return nullptr;
    }
    aPlayers.Set(iUserID, pPlayer);
    MessageManager::InvalidateResolvedTargets();
    pPlayer->SetID(iUserID);
    pPlayer->SetGame(this);
    // This must come after the table entry and SetID, since RefreshLocalPlayer lists a user only
    // if the table holds it under its own identifier.
    RefreshLocalPlayer(pPlayer);

    if (iUserID == iDefaultPlayerID)
    {
        if (AIController *pController = pPlayer->GetAIController())
            for (AIModel *pModel : aDefaultPlayerAIModels) pController->AddAIInstance(pModel);
        if (pDefaultPlayerMainObjectModel)
        {
            // iMainObjectID follows the rules of CreateRuntimeObject: the bare runtime flag means
            // the next free identifier, and one without the flag creates nothing.
            Object *pObject = CreateRuntimeObject(pDefaultPlayerMainObjectModel, iMainObjectID);
            if (pObject && pObject != pPlayer->GetMainObject()) pPlayer->SetMainObject(pObject);
        }
        if (pDefaultPlayerMainCameraModel)
        {
            // A model without camera attributes gives no camera; its object stays a runtime object.
            Object *pObject = CreateRuntimeObject(pDefaultPlayerMainCameraModel, iMainCameraID);
            if (pObject && pObject != pPlayer->GetMainCamera()) pPlayer->SetMainCamera(pObject);
        }
        AffectPlayerInitialEnvironment(pPlayer);
    }
    // The others are told later, from the frame loop, and not during the very first frame.
    aNewConnectedUserIDs.Add(iUserID, iUserID);
    Log::MessageF(6, "Created player %d", int(iUserID));
    return pPlayer;
}

void Game::AffectPlayerInitialEnvironment( GamePlayer *pPlayer )
{
    if (pPlayer) pPlayer->SetEnvironment(aPlayerInitialEnvironment);
}

void Game::DestroyPlayer( uint32_t iUserID )
{
    GamePlayer **pp = aPlayers.Get(iUserID);
    if (pp == nullptr) return;
    bool bLocal = false;
    if (GamePlayer *p = *pp)
    {
        // Read now, because the user may no longer exist after the Release below.
        bLocal = p->IsLocal();
        if (Object *pObject = p->GetMainObject()) DestroyRuntimeObject(pObject->GetID(), false, true);
        // The camera is asked for only after the main object is gone. That destruction takes
        // sub-objects with it and invalidates the users' references, so a pointer fetched earlier
        // could be stale.
        if (Object *pCamera = p->GetMainCamera()) DestroyRuntimeObject(pCamera->GetID(), false, true);
        p->Release();
        // A user that comes and goes between two frames is never announced.
        if (aNewConnectedUserIDs.Contains(iUserID)) aNewConnectedUserIDs.Remove(iUserID);
        else                                        aNewDisconnectedUserIDs.Add(iUserID, iUserID);
        Log::MessageF(6, "Destroyed player %d", int(iUserID));
    }
    aPlayers.Remove(iUserID);
    MessageManager::InvalidateResolvedTargets();
    // The rebuild walks aPlayers, so it has to wait until the entry has been removed.
    if (bLocal) RebuildLocalPlayerList();
}

void Game::DestroyAllPlayers( )
{
    while (!aPlayers.IsEmpty())
    {
        // Each user leaves its scene before being destroyed. DestroyPlayer then removes the entry,
        // even a null one, so the first entry is a new one on each pass and the loop ends.
        if (GamePlayer *p = *aPlayers.GetAt(0)) p->SetScene(nullptr);
        DestroyPlayer(*aPlayers.GetKeyAt(0));
    }
    aLocalPlayers.RemoveAll();
    aLocalPlayersSorted.RemoveAll();
}

// Builds the local list from the whole table. Needed when a user leaves or changes identifier; a
// single arrival takes the cheaper way through RefreshLocalPlayer.
void Game::RebuildLocalPlayerList( )
{
    aLocalPlayers.RemoveAll(false);
    for (uint32_t i = 0; i < aPlayers.GetCount(); ++i)
    {
        GamePlayer *p = *aPlayers.GetAt(i);
        if (p && p->IsLocal()) aLocalPlayers.Add(p);
    }
    SortLocalPlayers();
}

// A distant user that comes must not cost a walk over every user: the lists change by the one
// player, kept where the walk would put it (the table's order, by user ID)
void Game::RefreshLocalPlayer( GamePlayer *p )
{
    // A user counts as local here only if it is also the table's entry for its identifier; one
    // that isn't registered is taken off the list.
    const bool bListed = aLocalPlayers.Contains(p), bLocal = p->IsLocal() && GetPlayer(p->GetID()) == p;
    // The list already agrees with the user's state, so neither it nor the sorted copy is touched.
    if (bListed == bLocal) return;
    if (bListed) aLocalPlayers.Remove(p);
    else
    {
        // With users 1, 4 and 6 listed, user 5 stops at index 2 and the list becomes 1, 4, 5, 6.
        uint32_t i = 0;
        while (i < aLocalPlayers.GetCount() && aLocalPlayers[i]->GetID() < p->GetID()) ++i;
        aLocalPlayers.InsertAt(i, p);
    }
    SortLocalPlayers();
}

// Orders a copy by display, then by higher render priority, then by identifier. On display 0, user
// 9 with priority 5 comes before user 7 with priority 1, and any user on display 1 follows both.
// The update order in aLocalPlayers is left alone.
void Game::SortLocalPlayers( )
{
    aLocalPlayersSorted = aLocalPlayers;
    // Besides saving work, this keeps the address of element 0 from being taken on an empty list.
    if (aLocalPlayersSorted.GetCount() > 1)
    {
        GamePlayer **pFirst = &aLocalPlayersSorted[0];
        std::stable_sort(pFirst, pFirst + aLocalPlayersSorted.GetCount(), []( const GamePlayer *a, const GamePlayer *b )
        {
            if (a->GetDisplay() != b->GetDisplay()) return a->GetDisplay() < b->GetDisplay();
            if (a->GetRenderPriority() != b->GetRenderPriority()) return a->GetRenderPriority() > b->GetRenderPriority();
            return a->GetID() < b->GetID();
        });
    }
}

// Decides whether a scene queued for unloading may go. Distant users don't hold a scene.
bool Game::IsLocalPlayerInScene( uint32_t iSceneID ) const
{
    for (const GamePlayer *p : aLocalPlayers)
        if (p->GetSceneID() == iSceneID) return true;
    return false;
}

// Identifiers -------------------------------------------------------------------------------------------

namespace {

// Moves an entry to the new identifier, which is both key and value. An identifier that isn't
// listed adds nothing, so a rename never creates an announcement.
void RenameEntry( IntegerHashTable<uint32_t, kMemGameTable> &aIDs, uint32_t iOld, uint32_t iNew )
{
    if (!aIDs.Contains(iOld)) return;
    aIDs.Remove(iOld);
    aIDs.Add(iNew, iNew);
}

} // namespace

bool Game::SetPlayerID( uint32_t iOldID, uint32_t iNewID )
{
    if (iOldID == iNewID) return true;
    if (iOldID == iDefaultPlayerID) iDefaultPlayerID = iNewID;
    GamePlayer **pp = aPlayers.Get(iOldID);
    if (pp == nullptr) return true;
    GamePlayer *pPlayer = *pp;
    if (pPlayer == nullptr || aPlayers.Contains(iNewID)) return false;

    // The user takes its new identifier before the lists are rebuilt, as the sort compares
    // identifiers.
    pPlayer->SetID(iNewID);
    aPlayers.Remove(iOldID);
    aPlayers.Add(iNewID, pPlayer);
    MessageManager::InvalidateResolvedTargets();
    RebuildLocalPlayerList();
    // Messages and the scene refer to users by identifier, not by pointer, so both have to be
    // moved to the new one.
    if (pMessageManager) pMessageManager->ChangePlayerIDReferences(iOldID, iNewID);
    if (Scene *pScene = pPlayer->GetScene())
    {
        pScene->RemovePlayer(iOldID);
        pScene->AddPlayer(iNewID);
    }
    // An arrival or departure still waiting is then announced under the new identifier, which is
    // the one the other users will meet.
    RenameEntry(aNewConnectedUserIDs, iOldID, iNewID);
    RenameEntry(aNewDisconnectedUserIDs, iOldID, iNewID);
    Log::MessageF(6, "Changed user ID from %d to %d", int(iOldID), int(iNewID));
    // Every local AI that handles it gets the old identifier first, then the new one. The line
    // above already logs the change, so the event itself isn't logged.
    SendUserEvent("onUserIDChange", 2, float(iOldID), float(iNewID), false);
    return true;
}

bool Game::SetDefaultPlayerID( uint32_t iNewID )
{
    if (iNewID == iDefaultPlayerID) return true;
    const uint32_t iOldID = iDefaultPlayerID;
    iDefaultPlayerID = iNewID;
    GamePlayer **pp = aPlayers.Get(iOldID);
    // No user has the old identifier yet, so only the setting changes. The user later created
    // under the new identifier becomes the default one and gets the default models.
    if (pp == nullptr) return true;
    GamePlayer *pPlayer = *pp;
    if (pPlayer == nullptr || aPlayers.Contains(iNewID)) return false;
    pPlayer->SetID(iNewID);
    aPlayers.Remove(iOldID);
    aPlayers.Add(iNewID, pPlayer);
    MessageManager::InvalidateResolvedTargets();
    RebuildLocalPlayerList();
    Log::MessageF(6, "Changed default user ID from %#.8x to %#.8x", iOldID, iNewID);
    return true;
}

// Announcements ---------------------------------------------------------------------------------------

void Game::AnnounceUsers( IntegerHashTable<uint32_t, kMemGameTable> &aIDs, const char *pHandler )
{
    // Tells each local user's AIs about every listed user except that user itself, one message per
    // identifier. With local users 1 and 2 and a table of 2 and 5, user 1 hears of 2 and 5, and
    // user 2 only of 5.
    if (aIDs.IsEmpty()) return;
    if (pMessageManager)
    {
        for (GamePlayer *pPlayer : aLocalPlayers)
        {
            AIController *pController = pPlayer->GetAIController();
            if (pController == nullptr) continue;
            for (uint32_t j = 0; j < pController->GetAIInstanceCount(); ++j)
            {
                AIInstance *pInstance = pController->GetAIInstanceAt(j);
                if (!HandlesUserEvent(pInstance, pHandler)) continue;
                for (uint32_t k = 0; k < aIDs.GetCount(); ++k)
                {
                    const uint32_t iUser = *aIDs.GetKeyAt(k);
                    if (iUser == pPlayer->GetID()) continue;
                    pMessageManager->PushMessageArgument(pHandler);
                    pMessageManager->PushMessageArgument(float(iUser));
                    pMessageManager->SendAIMessage(pPlayer, pInstance->GetModel()->GetLuaName().GetSafeBuffer(), kUserMessageType);
                }
            }
        }
    }
    // Emptied even if nobody handled the event or there is no message manager, so an identifier is
    // announced at most once.
    aIDs.RemoveAll();
}

// RunOneFrame calls this after the session's arrivals and departures are handled, and only once a
// first frame has passed.
void Game::UpdateScenesPlayerList( )
{
    // Every local user is told once about each newcomer and leaver; then the tables catch up.
    for (GamePlayer *pPlayer : aLocalPlayers) pPlayer->UpdateScenePlayerList(true);
    for (GamePlayer *pPlayer : aLocalPlayers) pPlayer->UpdateScenePlayerList(false);
}

}} // namespace Corvane::EngineCore
