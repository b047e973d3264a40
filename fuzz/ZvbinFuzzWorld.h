#pragma once
// Shared by the relay fuzz targets: a client kernel with an empty game attached, its network manager
// and the relay connection manager with the frame tag the corpus uses, and the players the targets
// keep from one input to the next (others that the last input made go).

#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include <cstdint>
#include <initializer_list>

namespace FuzzSupport {

struct ZvbinFuzzWorld
{
    ZvbinFuzzWorld( )
    {
        using namespace Corvane::EngineCore;
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        pGame = k.pGameFactory->CreateEmptyGame();
        oEnvironment.AttachGame(pGame, String("file:///packs/fuzz.zvk"));
        oNetwork.Init(&k, &oEnvironment);
        pRelay = oNetwork.GetZVBINConnectionManager();
        pRelay->SetFrameTag("QXS5");
    }
    // Destroys every player but the default one and those listed
    void KeepOnlyPlayers( std::initializer_list<uint32_t> aKept )
    {
        for (uint32_t i = pGame->GetPlayerCount(); i-- > 0; )
        {
            Corvane::EngineCore::GamePlayer *p = pGame->GetPlayerAt(i);
            if (p == nullptr || p->GetID() == pGame->GetDefaultPlayerID()) continue;
            bool bKept = false;
            for (uint32_t iID : aKept) bKept = bKept || p->GetID() == iID;
            if (!bKept) pGame->DestroyPlayer(p->GetID());
        }
    }
    // The player of that ID, made when missing, set local or distant in that scene; null when it cannot be made
    Corvane::EngineCore::GamePlayer *MakePlayer( uint32_t iID, bool bLocal, uint32_t iScene )
    {
        Corvane::EngineCore::GamePlayer *p = pGame->GetPlayer(iID);
        if (p == nullptr) p = pGame->CreatePlayer(iID, 0, 0);
        if (p == nullptr) return nullptr;
        p->SetLocal(bLocal);
        p->SetSceneID(iScene);
        return p;
    }

    Corvane::EngineCore::Game                   *pGame = nullptr;
    Corvane::ClientCore::ClientEnvironment       oEnvironment;
    Corvane::ClientCore::NetworkManager          oNetwork;
    Corvane::ClientCore::ZVBINConnectionManager *pRelay = nullptr;
};

} // namespace FuzzSupport
