// Network configuration replies from arbitrary bytes: decoding, parsing, server entries and users,
// then the client environment's update applies the reply's environment element to a game with two
// players (ids 1 and 2). The tables and players are put back after each input.
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/NetworkManager.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::ClientEnvironment;
using Corvane::ClientCore::NetworkManager;

namespace {

void Quiet( int, const char * ) { }

struct World
{
    Game               *pGame = nullptr;
    ClientEnvironment   oEnvironment;
    NetworkManager      oNetwork;

    World( )
    {
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        pGame = k.pGameFactory->CreateEmptyGame();
        oEnvironment.AttachGame(pGame, String("file:///fuzz.zvk"));
        oEnvironment.ChangePlayerID(pGame->GetDefaultPlayerID(), 1);
        pGame->CreatePlayer(2, 0, 0);
        oNetwork.Init(&k, &oEnvironment);
        oEnvironment.SetNetworkManager(&oNetwork);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 21)) return 0;
    Log::SetMessageCallback(Quiet);
    Log::SetWarningCallback(Quiet);
    static World w;
    Kernel &k = *Kernel::GetInstance();
    w.oNetwork.GetServerTables().iNetworkStatus = 1;
    const int32_t iResult = w.oNetwork.LoadNetworkConfiguration(reinterpret_cast<const char *>(pData), int32_t(iSize), true);
    if (iSize == 0) return iResult == -16 ? 0 : (__builtin_trap(), 0);      // nothing came yet
    if (iResult != 0 && iResult != -2) __builtin_trap();
    if (iResult == -2 && (w.oNetwork.GetNetworkStatus() != 0 || !w.oEnvironment.IsEmpty())) __builtin_trap();
    if (iResult == 0 && w.oNetwork.GetNetworkStatus() == 1) __builtin_trap();
    w.oEnvironment.Update();
    if (!w.oEnvironment.IsEmpty()) __builtin_trap();

    // Back to the starting state
    w.oEnvironment.ChangePlayerID(w.pGame->GetDefaultPlayerID(), 1);
    for (uint32_t i = 0; i < w.pGame->GetPlayerCount(); ++i) w.pGame->GetPlayerAt(i)->RemoveAllEnvironmentVariables();
    k.GetNetworkInfos()->sCurrentPlayerEnvironmentURL = String();
    w.oNetwork.Reset(true);
    return 0;
}
