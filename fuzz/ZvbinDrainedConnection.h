#pragma once
// Shared by the relay fuzz targets: a connection whose socket is one end of a local socket pair,
// the target keeping the other end. Flush sends what an input queued on it, as the relay thread
// would, and drops it on the other side, so that nothing piles up from one input to the next.

#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "Platform/Posix/Socket_Posix.h"

#include <sys/socket.h>
#include <unistd.h>

namespace FuzzSupport {

struct ZvbinDrainedConnection
{
    Corvane::ClientCore::ZVBINRequest *p = nullptr;
    int iOther = -1;

    // A new connection in place of the last one, added to the relay manager
    void Make( Corvane::ClientCore::NetworkManager &oNetwork, Corvane::ClientCore::ZVBINConnectionManager &oRelay )
    {
        Drop();
        int a[2];
        if (!Corvane::EngineCore::Socket_Posix::CreatePair(a)) __builtin_trap();
        p = Corvane::EngineCore::Memory::New<Corvane::ClientCore::ZVBINRequest>(&oNetwork, 1u, -1);
        p->SetSocket(a[0]);
        iOther = a[1];
        oRelay.AddConnection(p);
    }
    void Drop( )
    {
        if (p) Corvane::EngineCore::Memory::Delete(p);                 // closes its end
        if (iOther >= 0) close(iOther);
        p = nullptr;
        iOther = -1;
    }
    void Flush( )
    {
        char a[65536];
        for (int i = 0; i < 4096 && p->HasOutgoing() && !p->HasError(); ++i)
        {
            p->Send();
            while (recv(iOther, a, sizeof a, MSG_DONTWAIT) > 0) { }
        }
        if (p->HasOutgoing() && !p->HasError()) __builtin_trap();
    }
};

} // namespace FuzzSupport
