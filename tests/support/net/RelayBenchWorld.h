#pragma once
// The engine as the relay benchmarks start it: the kernel in client mode with the log off, an
// empty game (named when a name is given) attached to a client environment, the network manager
// and its relay manager on the frame tag "QXS5". Nothing is connected and no thread started.

#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

namespace VelmoTest {

struct RelayBenchWorld
{
    explicit RelayBenchWorld( const char *pGameName = nullptr )
    {
        using namespace Corvane::EngineCore;
        Log::Enable(false);
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        Game *g = k.pGameFactory->CreateEmptyGame();
        if (pGameName) g->SetName(String(pGameName));
        oEnvironment.AttachGame(g, String("file:///packs/bench.zvk"));
        oNetwork.Init(&k, &oEnvironment);
        oEnvironment.SetNetworkManager(&oNetwork);
        pRelay = oNetwork.GetZVBINConnectionManager();
        pRelay->SetFrameTag("QXS5");
    }
    RelayBenchWorld( const RelayBenchWorld & ) = delete;
    RelayBenchWorld &operator=( const RelayBenchWorld & ) = delete;

    Corvane::ClientCore::ClientEnvironment      oEnvironment;
    Corvane::ClientCore::NetworkManager         oNetwork;
    Corvane::ClientCore::ZVBINConnectionManager *pRelay = nullptr;
};

} // namespace VelmoTest
