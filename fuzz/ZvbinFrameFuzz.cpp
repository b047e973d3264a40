// Relay bytes as a peer sends them, read by a connection in the client or the server role. The
// first byte picks the role, whether the connection was opened here, the peer's version and (bit
// 0x40) whether a peer's connection on a server is still to be admitted; the rest is a list of
// receives, each a size byte and that many bytes. A server also holds an accepted peer connection
// with a route for user 42, so fan-out and forwarding run. Both connections hold one end of a local
// socket pair: what an input queued on them is sent after it and dropped by the target, so that
// nothing piles up from one input to the next. Every record that reaches the message destination
// must be whole and well formed, no parse may consume more than it was given, and a peer not
// admitted yet delivers nothing but session frames, within what its admission may take.
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "ZvbinDrainedConnection.h"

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
        Game *g = k.pGameFactory->CreateEmptyGame();
        oEnvironment.AttachGame(g, String("file:///packs/fuzz.zvk"));
        g->CreatePlayer(1, 0, 0)->SetSceneID(10);
        GamePlayer *p = g->CreatePlayer(7, 0, 0);
        p->SetLocal(false);
        p->SetSceneID(10);
        oNetwork.Init(&k, &oEnvironment);
        pRelay = oNetwork.GetZVBINConnectionManager();
        pRelay->SetFrameTag("QXS5");
        pRelay->RefreshPlayerTable(&oEnvironment);
    }
    ClientEnvironment       oEnvironment;
    NetworkManager          oNetwork;
    ZVBINConnectionManager *pRelay = nullptr;
};

void CheckRecords( const CommandBuffer &o )
{
    for (uint32_t i = 0; i < o.GetDataSize(); )
    {
        const uint32_t n = MessageManager::CheckRecord(o.GetData() + i, o.GetDataSize() - i);
        if (n == 0) __builtin_trap();
        i += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static World oWorld;
    const bool bServer = pData[0] & 1;
    oWorld.pRelay->SetServer(bServer);
    // The reading connection is made anew for each input (its admission and what it read before
    // start over); the peer lives across inputs and is made anew once closed
    static FuzzSupport::ZvbinDrainedConnection oConnection, oPeer;
    oConnection.Make(oWorld.oNetwork, *oWorld.pRelay);
    oConnection.p->SetConnectionKind(ZVBINRequest::kKindMessageConnection);
    if (oPeer.p == nullptr || oPeer.p->IsClosed())
    {
        oPeer.Make(oWorld.oNetwork, *oWorld.pRelay);
        oPeer.p->SetOpenedHere(false);
        oWorld.pRelay->RegisterUserConnection(oPeer.p, 42);
    }
    ZVBINRequest *c = oConnection.p, *pPeer = oPeer.p;
    c->SetOpenedHere(pData[0] & 2);
    c->SetAdmitted(!(pData[0] & 0x40));
    const bool bAwaiting = c->IsAwaitingAdmission();
    c->SetClientSideVersion(uint8_t((pData[0] >> 2) % 3));
    pPeer->SetServerSideVersion(uint8_t((pData[0] >> 4) % 3));

    Buffer &oReceived = c->GetReceiveBuffer();
    CommandBuffer oMessages;
    Buffer oSession, oVoice;
    for (size_t i = 1; i < iSize && !c->IsClosed(); )
    {
        const size_t n = size_t(pData[i]) + 1 < iSize - i ? size_t(pData[i]) + 1 : iSize - i - 1;
        oReceived.AddData(uint32_t(n), pData + i + 1);
        i += 1 + n;
        const uint32_t iBefore = oReceived.GetDataSize();
        const uint32_t iConsumed = ParseZVBINFrames(*c, oReceived, &oMessages, &oSession, &oVoice);
        if (iConsumed > iBefore) __builtin_trap();
        oReceived.RemoveLeft(iConsumed);
        if (oReceived.GetDataSize() > ZVBINRequest::kMaxReceiveBuffer) __builtin_trap();
    }
    CheckRecords(oMessages);
    // Before its admission a peer reaches nothing but the session frames (its voice never admits
    // it here: the peer connection's host is unknown)
    if (bAwaiting && (oMessages.GetDataSize() != 0 || oVoice.GetDataSize() != 0 || oSession.GetDataSize() > ZVBINRequest::kMaxUnadmittedBytes))
        __builtin_trap();
    // Forwarded and fanned-out frames stay within the outgoing cap
    if (pPeer->GetOutgoingSize() > ZVBINRequest::kMaxOutgoing) __builtin_trap();
    oConnection.Flush();
    oPeer.Flush();
    return 0;
}
