/*
 * Binds the environment to one game at a time and looks after that game's players for the network
 * side. AttachGame registers the static callbacks with this object as their user data and restarts
 * the game, so it must be detached before either side is destroyed. Player methods split on
 * IsLocal: distant players are created and destroyed here, local ones stay and only their relay
 * connection is told.
 */
#include "EngineCore/Engine/ClientEnvironment.h"

#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

ClientEnvironment::~ClientEnvironment( )
{
    // Unlinked only if the manager still points here, so another environment set in the meantime
    // is kept.
    if (pNetworkManager && pNetworkManager->GetClientEnvironment() == this) pNetworkManager->SetClientEnvironment(nullptr);
    pNetworkManager = nullptr;
    if (pGame)
    {
        DetachCallbacks();
        // Walks backwards because removing a player can shift those after it: a count of 3 visits
        // 2, 1, 0, and a count of 0 visits none.
        for (uint32_t i = pGame->GetPlayerCount(); i-- > 0; )
        {
            GamePlayer *p = pGame->GetPlayerAt(i);
            if (p && !p->IsLocal()) RemovePlayer(p->GetID());
        }
    }
    pGame = nullptr;
}

uint32_t ClientEnvironment::ComputeGameID( const Game *pGame )
{
    if (pGame == nullptr) return 0;
    // A network ID of 0 counts as none. The ID then follows from the name, so renaming such a game
    // changes its ID.
    if (pGame->GetNetworkID() != 0) return pGame->GetNetworkID();
    return Crc32::Compute(pGame->GetName().GetSafeBuffer(), 0) ^ 0x203Cu;
}

void ClientEnvironment::SetSavesFolder( const String &sFolder )
{
    sSavesFolderOverride = sFolder;
    FileUtils::ConvertToValidFileName(sSavesFolderOverride);
}

// The callbacks this environment serves, with itself as user data
void ClientEnvironment::DetachCallbacks( )
{
    if (pGame == nullptr) return;
    // The scene callback is cleared only if this object owns it; the others are cleared without
    // asking who set them.
    if (pGame->GetPlayerSceneChangedCallbackOwner() == this) pGame->SetPlayerSceneChangedCallback(nullptr, nullptr);
    pGame->SetPlayerEnvironmentSaveCallback(nullptr, nullptr);
    pGame->SetPlayerEnvironmentLoadCallback(nullptr, nullptr);
    pGame->SetPlayerEnvironmentDeleteCallback(nullptr, nullptr);
    pGame->SetPlayerEnvironmentVariableSaveCallback(nullptr, nullptr);
    pGame->SetPlayerEnvironmentVariableLoadCallback(nullptr, nullptr);
    pGame->SetPlayerFileSaveCallback(nullptr, nullptr);
    if (pGame->GetMessageManager()) pGame->GetMessageManager()->SetAIMessageFlushCallback(nullptr, nullptr);
}

void ClientEnvironment::AttachGame( Game *pNewGame, const String &sReference )
{
    // The relay thread builds its requests from the attached game: it is stopped while that changes
    ZVBINConnectionManager *pRelay = pNetworkManager ? pNetworkManager->GetZVBINConnectionManager() : nullptr;
    // Remembers whether the relay was running, so that Restart below can restore just that. Both
    // branches must reach that call, so do not return in between.
    const bool bRelayRan = pRelay && pRelay->StopForChange();
    if (pNewGame)
    {
        // Attaching the same game again skips this and simply sets the callbacks anew. A different
        // old game must lose them, or it would go on calling this environment.
        if (pGame && pGame != pNewGame) DetachCallbacks();
        pGame = pNewGame;
        iGameID = ComputeGameID(pGame);
        // Eight lowercase hex digits padded with zeros: 0x2A gives "0000002a".
        sGameIDText.Format("%.8x", iGameID);
        sPackNameText = BuildCrcFileName(sReference.GetSafeBuffer());
        sSavesFolder = sSavesFolderOverride.IsEmpty() ? Kernel::GetInstance()->GetWorkPath() + "Saves" : sSavesFolderOverride;
        bSavesFolderCreated = false;
        pGame->SetPlayerEnvironmentSaveCallback(SavePlayerEnvironment, this);
        pGame->SetPlayerEnvironmentLoadCallback(LoadPlayerEnvironment, this);
        pGame->SetPlayerEnvironmentDeleteCallback(DeleteLocalPlayerEnvironment, this);
        pGame->SetPlayerEnvironmentVariableSaveCallback(SavePlayerEnvironmentVariable, this);
        pGame->SetPlayerEnvironmentVariableLoadCallback(LoadPlayerEnvironmentVariable, this);
        pGame->SetPlayerFileSaveCallback(SavePlayerFile, this);
        pGame->SetPlayerSceneChangedCallback(OnPlayerSceneChanged, this);
        if (pGame->GetMessageManager()) pGame->GetMessageManager()->SetAIMessageFlushCallback(DispatchFlushedMessage, this);
        // The restart comes after the callbacks are set, so what the game loads or saves while
        // starting already reaches this environment.
        pGame->Stop();
        pGame->Run();
    }
    else
    {
        // Must come before pGame is cleared, since DetachCallbacks does nothing without a game.
        DetachCallbacks();
        pGame = nullptr;
        iGameID = 0;
        ClearPendingHUDActions();
    }
    if (pRelay) pRelay->Restart(bRelayRan);
}

void ClientEnvironment::ClearPendingHUDActions( )
{
    aPendingCommands.RemoveAll();
    aPendingCalls.RemoveAll();
}

void ClientEnvironment::RemovePlayer( uint32_t iPlayerID )
{
    if (pGame == nullptr) return;
    GamePlayer *p = pGame->GetPlayer(iPlayerID);
    if (p == nullptr) return;
    if (!p->IsLocal()) { pGame->DestroyPlayer(iPlayerID); return; }
    // A local player stays; its relay connection hears that it leaves
    ZVBINConnectionManager *m = pNetworkManager ? pNetworkManager->GetZVBINConnectionManager() : nullptr;
    // Without a relay manager or a connection for this user, nothing is sent.
    if (ZVBINRequest *c = m ? m->GetUserConnection(iPlayerID) : nullptr) c->SendRequest(false, 0, ZVBINRequest::kRequestLeave, iPlayerID);
}

void ClientEnvironment::ChangePlayerID( uint32_t iOldID, uint32_t iNewID )
{
    // Done ahead of the tests below, so the old id leaves the relay even when no game is attached.
    if (ZVBINConnectionManager *m = pNetworkManager ? pNetworkManager->GetZVBINConnectionManager() : nullptr) m->UnregisterUser(iOldID);
    if (pGame == nullptr || iOldID == iNewID) return;
    pGame->SetPlayerID(iOldID, iNewID);
    bSavesFolderCreated = false;
}

void ClientEnvironment::SetDistantPlayerScene( uint32_t iPlayerID, uint32_t iSceneID )
{
    if (pGame == nullptr) return;
    GamePlayer *p = pGame->GetPlayer(iPlayerID);
    if (p)
    {
        // An id that belongs to a local player is left alone: the network does not move local
        // players between scenes.
        if (!p->IsLocal()) p->SetSceneID(iSceneID);
        return;
    }
    p = pGame->CreatePlayer(iPlayerID, 0x80000000u, 0x80000000u);
    if (p == nullptr) return;
    // Marked distant before the scene is set, because scene changes of local players are reported
    // to the relay.
    p->SetLocal(false);
    p->SetSceneID(iSceneID);
}

void ClientEnvironment::Reset( bool bRestart )
{
    if (pGame)
    {
        // Backwards for the same reason as in the destructor. Local players and the attached game
        // itself stay.
        for (uint32_t i = pGame->GetPlayerCount(); i-- > 0; )
        {
            GamePlayer *p = pGame->GetPlayerAt(i);
            if (p && !p->IsLocal()) RemovePlayer(p->GetID());
        }
    }
    if (pNetworkManager) pNetworkManager->Reset(bRestart);
    Kernel *k = Kernel::GetInstance();
    // Needs a living Kernel instance; only its file manager may be absent.
    if (k->pFileManager) k->pFileManager->RemoveAllPakFile(true);
}

}} // namespace Corvane::ClientCore
