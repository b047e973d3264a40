// Relay voice frames as a peer sends them, handled by a connection on the server or the client side.
// The first byte picks the side (bit 0), whether the connection was opened here (bit 1), whether it
// is the message connection of user 7 (bit 2), whether the local user 1 listens (bit 3) and whether
// the connection comes from the host of 8's message connection or another (bit 4); the rest is the
// collected voice bytes. Players: 1 and 2 local, 7 and 8 distant; 7 speaks to 20 (a
// voice route), 21 (a message route) and maybe 1, 8 (admitted on 21's connection) to 20. Handling must consume only what it was
// given, keep the listeners' queues within their cap and leave any voice stream in a playable format.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "ZvbinFuzzWorld.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

struct World : FuzzSupport::ZvbinFuzzWorld
{
    void ResetPlayers( bool bLocalListener )
    {
        KeepOnlyPlayers({ 1, 2, 7, 8 });
        MakePlayer(1, true, 10);
        MakePlayer(2, true, 10);
        if (GamePlayer *p = MakePlayer(7, false, 10))
        {
            p->EmptySoundDiffusionList();
            p->AddUserToSoundDiffusionList(20);
            p->AddUserToSoundDiffusionList(21);
            if (bLocalListener) p->AddUserToSoundDiffusionList(1);
        }
        if (GamePlayer *p = MakePlayer(8, false, 10))
        {
            p->EmptySoundDiffusionList();
            p->AddUserToSoundDiffusionList(20);
        }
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
    // 8's message connection is on 127.0.0.8; this one there too, or on 127.0.0.2
    oWorld.aListeners[1]->SetPeerAddress(0x0800007Fu);
    c->SetPeerAddress((pData[0] & 16) ? 0x0800007Fu : 0x0200007Fu);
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
