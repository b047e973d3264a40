#pragma once
// A running game with players, a client environment and a network manager whose relay side uses
// the "QXS5" tag, for the relay frame and connection tests. Players, in this order: the game's
// default player 0 (local, scene 0), 1 and 2 local (scenes 10 and 20), 7 distant (scene 10).
// Connections made here belong to the relay manager.

#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "support/net/ProgramLoopback.h"
#include "support/net/RelayPeer.h"
#include "support/net/ServeOnFreePort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace VelmoTest {

inline std::vector<std::string> &ZvbinLogLines( )
{
    static std::vector<std::string> a;
    return a;
}
inline void ZvbinOnLine( int iCategory, const char *p ) { ZvbinLogLines().push_back(std::to_string(iCategory) + ":" + p); }

inline std::string HexOf( const Corvane::EngineCore::Buffer &b )
{
    return RelayCodec::Hex(RelayBytes(b.GetData(), b.GetData() + b.GetDataSize()));
}

class ZvbinFixture : public ::testing::Test
{
protected:
    Corvane::EngineCore::Kernel &k = *Corvane::EngineCore::Kernel::GetInstance();
    Corvane::EngineCore::Game *g = nullptr;
    Corvane::ClientCore::ClientEnvironment e;
    Corvane::ClientCore::NetworkManager n;
    Corvane::ClientCore::ZVBINConnectionManager *m = nullptr;

    void SetUp( ) override
    {
        using namespace Corvane::EngineCore;
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String("Relay"));
        e.AttachGame(g, String("file:///packs/relay.zvk"));
        AddPlayer(1, true, 10);
        AddPlayer(2, true, 20);
        AddPlayer(7, false, 10);
        ASSERT_TRUE(n.Init(&k, &e));
        e.SetNetworkManager(&n);
        m = n.GetZVBINConnectionManager();
        ASSERT_NE(m, nullptr);
        m->SetFrameTag("QXS5");
        m->RefreshPlayerTable(&e);
        ZvbinLogLines().clear();
        Log::SetMessageCallback(ZvbinOnLine);
        Log::SetWarningCallback(ZvbinOnLine);
    }
    void TearDown( ) override
    {
        using namespace Corvane::EngineCore;
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        e.SetNetworkManager(nullptr);
        e.AttachGame(nullptr, String());
        g->Release();
        k.Shutdown();
    }
    void AddPlayer( uint32_t iID, bool bLocal, uint32_t iScene )
    {
        Corvane::EngineCore::GamePlayer *p = g->GetPlayer(iID);
        if (p == nullptr) p = g->CreatePlayer(iID, 0, 0);
        ASSERT_NE(p, nullptr);
        p->SetLocal(bLocal);
        p->SetSceneID(iScene);
    }
    // A connection owned by the relay manager; iSocket -1 for none
    Corvane::ClientCore::ZVBINRequest *Connection( bool bOpenedHere, int iSocket = -1 )
    {
        using namespace Corvane::ClientCore;
        ZVBINRequest *p = Corvane::EngineCore::Memory::New<ZVBINRequest>(&n, 1u, iSocket);
        p->SetOpenedHere(bOpenedHere);
        p->SetConnectionKind(ZVBINRequest::kKindMessageConnection);
        m->AddConnection(p);
        return p;
    }
    // The manager made a relay server on this program's loopback host 1 (the listen address the
    // server tests set) by fStart(iPort), on a port free a moment ago, and on another while the
    // port it got is taken; the port it serves on, 0 when that failed
    template <typename F> uint16_t StartServerOnFreePort( F fStart )
    {
        return ServeOnFreePort(ProgramLoopback::Host(), [&]( uint16_t iPort ) {
            const size_t iLines = ZvbinLogLines().size();
            fStart(iPort);
            if (m->IsServer()) return PortStart::kServing;
            const std::vector<std::string> &a = ZvbinLogLines();
            const bool bTaken = std::find(a.begin() + std::ptrdiff_t(iLines), a.end(), "116:Cannot bind listener (error code : 98).") != a.end();
            return bTaken ? PortStart::kTaken : PortStart::kFailed;
        });
    }
};

} // namespace VelmoTest
