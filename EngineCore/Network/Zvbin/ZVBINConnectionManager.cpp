#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

ZVBINConnectionManager::~ZVBINConnectionManager( )
{
    // Each connection leaves the list as it is destroyed
    while (!aConnections.IsEmpty())
    {
        ZVBINRequest *p = aConnections.GetLast();
        aConnections.RemoveLast();
        Memory::Delete(p);
    }
    aMessageRoutes.RemoveAll();
    aVoiceRoutes.RemoveAll();
}

void ZVBINConnectionManager::SetFrameTag( const char *pTag )
{
    if (pTag == nullptr || std::strlen(pTag) != 4) return;
    std::memcpy(aFrameTag, pTag, 4);
}

// Connections -------------------------------------------------------------------------------------

void ZVBINConnectionManager::AddConnection( ZVBINRequest *p )
{
    if (p == nullptr) return;
    Lock();
    if (!aConnections.Contains(p)) aConnections.Add(p);
    Unlock();
}

void ZVBINConnectionManager::RemoveConnection( ZVBINRequest *p )
{
    Lock();
    // The routes go first, so that nothing told about these users is sent on this connection
    Array<uint32_t, 0> aUsers;
    for (uint32_t i = aMessageRoutes.GetCount(); i-- > 0; )
        if (*aMessageRoutes.GetAt(i) == p) { aUsers.Add(*aMessageRoutes.GetKeyAt(i)); aMessageRoutes.RemoveAt(i); }
    for (uint32_t i = aVoiceRoutes.GetCount(); i-- > 0; )
        if (*aVoiceRoutes.GetAt(i) == p) aVoiceRoutes.RemoveAt(i);
    ClientEnvironment *e = pNetworkManager ? pNetworkManager->GetClientEnvironment() : nullptr;
    for (uint32_t i = 0; i < aUsers.GetCount(); ++i)
    {
        const uint32_t iUserID = aUsers[i];
        if (bServer) NotifyChannel(ZVBINRequest::kRequestLeave, iUserID, 0);
        if (e) e->RemovePlayer(iUserID);
        const String sChannel = GetUserChannel(iUserID);
        if (!sChannel.IsEmpty()) RemoveUserFromChannel(sChannel, iUserID);
    }
    aConnections.Remove(p);
    if (pMessageConnection == p) pMessageConnection = nullptr;
    Unlock();
}

// Routes ------------------------------------------------------------------------------------------

ZVBINRequest *ZVBINConnectionManager::OpenRoute( IntegerHashTable<ZVBINRequest *, 0> &aRoutes, uint32_t iUserID )
{
    Lock();
    ZVBINRequest *const *pp = aRoutes.Get(iUserID);
    ZVBINRequest *p = (pp && *pp && !(*pp)->IsClosed()) ? *pp : nullptr;
    Unlock();
    return p;
}

ZVBINRequest *ZVBINConnectionManager::GetUserConnection( uint32_t iUserID )       { return OpenRoute(aMessageRoutes, iUserID); }
ZVBINRequest *ZVBINConnectionManager::GetUserStreamConnection( uint32_t iUserID ) { return OpenRoute(aVoiceRoutes, iUserID); }

void ZVBINConnectionManager::RegisterUserConnection( ZVBINRequest *p, uint32_t iUserID )
{
    if (p == nullptr) return;
    Lock();
    if (!aMessageRoutes.Set(iUserID, p)) aMessageRoutes.Add(iUserID, p);
    p->SetConnectionKind(ZVBINRequest::kKindMessageConnection);
    Unlock();
}

void ZVBINConnectionManager::RegisterUserStreamConnection( ZVBINRequest *p, uint32_t iUserID )
{
    if (p == nullptr) return;
    Lock();
    if (!aVoiceRoutes.Set(iUserID, p)) aVoiceRoutes.Add(iUserID, p);
    p->SetConnectionKind(ZVBINRequest::kKindMessageConnection | ZVBINRequest::kKindVoice);
    Unlock();
}

void ZVBINConnectionManager::UnregisterUser( uint32_t iUserID )
{
    Lock();
    aMessageRoutes.Remove(iUserID);
    aVoiceRoutes.Remove(iUserID);
    Unlock();
}

uint32_t ZVBINConnectionManager::GetConnectionUserId( const ZVBINRequest *p )
{
    uint32_t iUserID = ZVBINRequest::kNoUser;
    Lock();
    for (uint32_t i = 0; i < aMessageRoutes.GetCount(); ++i)
        if (*aMessageRoutes.GetAt(i) == p) { iUserID = *aMessageRoutes.GetKeyAt(i); break; }
    Unlock();
    return iUserID;
}

// Channels --------------------------------------------------------------------------------------

bool ZVBINConnectionManager::AddUserToChannel( const String &sChannel, uint32_t iUserID )
{
    if (!(sChannel == ConstString(kDefaultChannel))) return false;
    Lock();
    Array<uint32_t, 0> *pUsers = aChannels.Get(sChannel);
    if (pUsers == nullptr && aChannels.AddEmpty(sChannel)) pUsers = aChannels.Get(sChannel);
    if (pUsers) pUsers->AddIfNotPresent(iUserID);
    if (!aUserChannels.Set(iUserID, sChannel)) aUserChannels.Add(iUserID, sChannel);
    Unlock();
    return pUsers != nullptr;
}

bool ZVBINConnectionManager::RemoveUserFromChannel( const String &sChannel, uint32_t iUserID )
{
    if (!(sChannel == ConstString(kDefaultChannel))) return false;
    Lock();
    if (Array<uint32_t, 0> *pUsers = aChannels.Get(sChannel))
    {
        pUsers->Remove(iUserID);
        if (pUsers->IsEmpty()) aChannels.Remove(sChannel);
    }
    aUserChannels.Remove(iUserID);
    Unlock();
    return true;
}

String ZVBINConnectionManager::GetUserChannel( uint32_t iUserID ) const
{
    const String *p = aUserChannels.Get(iUserID);
    return p ? *p : String();
}

uint32_t ZVBINConnectionManager::GetChannelUsers( const String &sChannel )
{
    aUserList.RemoveAll(false);
    Lock();
    if (const Array<uint32_t, 0> *pUsers = aChannels.Get(sChannel)) aUserList = *pUsers;
    Unlock();
    return aUserList.GetCount();
}

String ZVBINConnectionManager::GetChannelName( uint32_t i ) const
{
    return i < aChannels.GetCount() ? *aChannels.GetKeyAt(i) : String();
}

uint32_t ZVBINConnectionManager::GetChannelUserCount( uint32_t i ) const
{
    return i < aChannels.GetCount() ? aChannels.GetAt(i)->GetCount() : 0;
}

void ZVBINConnectionManager::NotifyChannel( uint32_t iCode, uint32_t iUserID, uint32_t iSecondUserID, const ZVBINRequest *pExcept )
{
    if (iUserID == ZVBINRequest::kNoUser) return;
    GetChannelUsers(GetUserChannel(iUserID));
    const Array<uint32_t, 0> aUsers = aUserList;                    // sending may refill the list
    for (uint32_t i = 0; i < aUsers.GetCount(); ++i)
    {
        ZVBINRequest *p = GetUserConnection(aUsers[i]);
        if (p == nullptr || p == pExcept || p->IsOpenedHere() || !(p->GetConnectionKind() & ZVBINRequest::kKindMessageConnection)) continue;
        p->SendRequest(true, iSecondUserID, iCode, iUserID);
    }
}

// Player snapshot ---------------------------------------------------------------------------------

void ZVBINConnectionManager::RefreshPlayerTable( const ClientEnvironment *pEnvironment )
{
    Array<PlayerEntry, 0> a;
    const uint32_t n = pEnvironment ? pEnvironment->GetPlayerCount() : 0;
    a.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const GamePlayer *p = pEnvironment->GetPlayerAt(i);
        if (p == nullptr) continue;
        PlayerEntry e;
        e.iUserID = p->GetID();
        e.iSceneID = p->GetSceneID();
        e.bLocal = p->IsLocal();
        a.Add(e);
    }
    oPlayerLock.Lock();
    aPlayers = a;
    oPlayerLock.Unlock();
}

void ZVBINConnectionManager::CopyPlayerTable( Array<PlayerEntry, 0> &aOut )
{
    oPlayerLock.Lock();
    aOut = aPlayers;
    oPlayerLock.Unlock();
}

}} // namespace Corvane::ClientCore
