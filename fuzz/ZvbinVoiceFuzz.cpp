// Relay voice frames as a peer sends them, handled by a connection on the server or the client side.
// The first byte picks the side (bit 0), whether the connection was opened here (bit 1), whether it
// is the message connection of user 7 (bit 2) and whether the local user 1 listens (bit 3); the
// rest is the collected voice bytes. Players: 1 and 2 local, 7 and 8 distant; 7 speaks to 20 (a
// voice route), 21 (a message route) and maybe 1, 8 (admitted on 21's connection) to 20. Handling must consume only what it was
// given, keep the listeners' queues within their cap and leave any voice stream in a playable format.
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

struct World
{
    World( )
    {
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        pGame = k.pGameFactory->CreateEmptyGame();
        oEnvironment.AttachGame(pGame, String("file:///packs/fuzz.zvk"));
        oNetwork.Init(&k, &oEnvironment);
        pRelay = oNetwork.GetZVBINConnectionManager();
        pRelay->SetFrameTag("QXS5");
    }
    void ResetPlayers( bool bLocalListener )
    {
        for (uint32_t i = pGame->GetPlayerCount(); i-- > 0; )
            if (GamePlayer *p = pGame->GetPlayerAt(i); p && p->GetID() != pGame->GetDefaultPlayerID()
                && p->GetID() != 1 && p->GetID() != 2 && p->GetID() != 7 && p->GetID() != 8) pGame->DestroyPlayer(p->GetID());
        Make(1, true);
        Make(2, true);
        if (GamePlayer *p = Make(7, false))
        {
            p->EmptySoundDiffusionList();
            p->AddUserToSoundDiffusionList(20);
            p->AddUserToSoundDiffusionList(21);
            if (bLocalListener) p->AddUserToSoundDiffusionList(1);
        }
        if (GamePlayer *p = Make(8, false))
        {
            p->EmptySoundDiffusionList();
            p->AddUserToSoundDiffusionList(20);
        }
    }
    GamePlayer *Make( uint32_t iID, bool bLocal )
    {
        GamePlayer *p = pGame->GetPlayer(iID);
        if (p == nullptr) p = pGame->CreatePlayer(iID, 0, 0);
        if (p == nullptr) return nullptr;
        p->SetLocal(bLocal);
        p->SetSceneID(10);
        return p;
    }
    // The listeners' connections (no sockets: what is relayed to them stays queued), made anew
    // once closed or well filled
    void ResetListeners( )
    {
        for (int i = 0; i < 2; ++i)
        {
            ZVBINRequest *&p = aListeners[i];
            if (p && (p->IsClosed() || p->GetOutgoingSize() > (1u << 20))) Memory::Delete(p);
            if (p == nullptr)
            {
                p = Memory::New<ZVBINRequest>(&oNetwork, 1u, -1);
                p->SetOpenedHere(false);
                pRelay->AddConnection(p);
            }
        }
        pRelay->RegisterUserStreamConnection(aListeners[0], 20);
        pRelay->RegisterUserConnection(aListeners[1], 21);
        pRelay->RegisterUserConnection(aListeners[1], 8);          // 8 is admitted: a voice-only connection may carry it
    }
    Game                   *pGame = nullptr;
    ClientEnvironment       oEnvironment;
    NetworkManager          oNetwork;
    ZVBINConnectionManager *pRelay = nullptr;
    ZVBINRequest           *aListeners[2] = { nullptr, nullptr };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (64u << 10)) return 0;
    Log::Enable(false);
    static World oWorld;
    oWorld.ResetPlayers((pData[0] & 8) != 0);
    oWorld.ResetListeners();
    oWorld.pRelay->SetServer(pData[0] & 1);
    // A connection is made anew every 16 inputs (bindings and routes start over) or once closed
    static ZVBINRequest *c = nullptr;
    static uint32_t iInputs = 0;
    if (c && ((++iInputs & 15) == 0 || c->IsClosed())) Memory::Delete(c);
    if (c == nullptr)
    {
        c = Memory::New<ZVBINRequest>(&oWorld.oNetwork, 1u, -1);
        oWorld.pRelay->AddConnection(c);
    }
    c->SetOpenedHere(pData[0] & 2);
    oWorld.pRelay->UnregisterUser(7);
    if (pData[0] & 4) oWorld.pRelay->RegisterUserConnection(c, 7);
    Buffer &oFrames = c->GetVoiceFrames();
    oFrames.Empty(false);
    oFrames.AddData(uint32_t(iSize - 1), pData + 1);
    const uint32_t iBefore = oFrames.GetDataSize();
    c->HandleVoiceFrames();
    if (oFrames.GetDataSize() > iBefore) __builtin_trap();
    for (ZVBINRequest *p : oWorld.aListeners)
        if (p->GetOutgoingSize() > ZVBINRequest::kMaxOutgoing) __builtin_trap();
    if (SNDStream *s = c->GetVoiceStream())
    {
        const int n = s->GetAudioChannelCount();
        if (s->GetCodec() != SNDStream::kCodecNone && (n < 1 || n > 2 || s->GetAudioFrequency() == 0)) __builtin_trap();
    }
    return 0;
}
