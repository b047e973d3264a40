// Relay session frames as a peer sends them, handled by a connection on the server or the client
// side. The first byte picks the side, the peer's two protocol versions, whether the connection
// was opened here (a server's own connection loops back), whether the session is pending and (bit
// 0x80) whether the peer was admitted before; the rest is the received session bytes, frames of
// any kind letter. The game has three players (1 and 2
// local, 7 distant). Handling must consume only what it was given and keep the outgoing queue
// within its cap.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "ZvbinDrainedConnection.h"
#include "ZvbinFuzzWorld.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

struct World : FuzzSupport::ZvbinFuzzWorld
{
    World( )
    {
        // A connected server with the current session "Default", so that joins are built and
        // channel lists refill its sessions
        Kernel &k = *Kernel::GetInstance();
        Kernel::NetworkInfos &o = *k.GetNetworkInfos();
        Kernel::ServerInfos oServer;
        Kernel::SessionInfos oSession;
        oSession.sName = String("Default");
        oServer.aSessions.Add(2, oSession);
        o.aServers.Add(1, oServer);
        o.iCurrentServer = 1;
        o.iCurrentSession = 2;
        ServerTables &t = oNetwork.GetServerTables();
        if (t.aServers.AddEmpty(1)) t.aServers.Get(1)->iKey = 1;
        t.iConnectedServerID = 1;
        t.iCurrentSessionID = 2;
    }
    // The three players again (others that the last input made go), as local or distant as before
    void ResetPlayers( )
    {
        KeepOnlyPlayers({ 1, 2, 7 });
        MakePlayer(1, true, 10);
        MakePlayer(2, true, 20);
        MakePlayer(7, false, 10);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (64u << 10)) return 0;
    Log::Enable(false);
    static World oWorld;
    oWorld.ResetPlayers();
    oWorld.oNetwork.GetServerTables().iSessionStatus = (pData[0] >> 6) & 1;      // a pending session drops distant players on a join
    oWorld.pRelay->SetServer(pData[0] & 1);
    // A connection is made anew for each input (admission and routes start over; the last one's
    // storage goes as the new one's is made, so that an input frees about as much as it takes);
    // what the input queued on it is sent to its socket pair's other end and dropped
    static FuzzSupport::ZvbinDrainedConnection oConnection;
    oConnection.Make(oWorld.oNetwork, *oWorld.pRelay);
    ZVBINRequest *c = oConnection.p;
    c->SetServerSideVersion(uint8_t(((pData[0] >> 1) & 3) % 3));
    c->SetClientSideVersion(uint8_t(((pData[0] >> 3) & 3) % 3));
    c->SetOpenedHere(pData[0] & 0x20);
    c->SetAdmitted(pData[0] & 0x80);
    c->GetSessionFrames().Empty(false);
    Buffer &oFrames = c->GetSessionFrames();
    oFrames.AddData(uint32_t(iSize - 1), pData + 1);
    const uint32_t iBefore = oFrames.GetDataSize();
    c->HandleSessionFrames();
    // Only a loop-back connection gets frames while it handles them (its own replies)
    if (!c->IsLoopBack() && oFrames.GetDataSize() > iBefore) __builtin_trap();
    if (c->GetOutgoingSize() > ZVBINRequest::kMaxOutgoing) __builtin_trap();
    oConnection.Flush();
    return 0;
}
