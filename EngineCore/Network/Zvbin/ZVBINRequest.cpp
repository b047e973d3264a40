#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/Http/LocalMachineAddress.h"
#include "EngineCore/Network/Http/Socks4Exchange.h"
#include "EngineCore/Network/NetworkEnvironment.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"
#include "Platform/Posix/Socket_Posix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

// The empty text marks the client pair as pointed at no server: a real name such as "localhost"
// would make two players on one machine look not remote.
const char *const ZVBINRequest::kNoServerHost = "";

namespace {

enum { kAIMessages, kSessionFrames, kVoiceFrames };

// A drained queue keeps its storage for the next burst, up to a size: a larger one is given back
void EmptyKeepingSmall( Buffer &b, uint32_t iKept = ZVBINRequest::kKeptQueueCapacity )
{
    b.Empty(b.GetCapacity() > iKept);
}

uint64_t SliceBytes( const Socket_Posix::Slice *p, uint32_t n )
{
    uint64_t k = 0;
    for (uint32_t i = 0; i < n; ++i) k += p[i].n;
    return k;
}

uint64_t InboundBytes( const Buffer &a, const Buffer &b, const Buffer &c )
{
    return uint64_t(a.GetDataSize()) + b.GetDataSize() + c.GetDataSize();
}

constexpr uint32_t kLogNetwork = 116;

} // namespace

ZVBINRequest::ZVBINRequest( NetworkManager *pNewManager, uint32_t iNewTransport, int iNewSocket )
    : pManager(pNewManager), iTransport(iNewTransport), iSocket(iNewSocket)
{
    pConnectionManager = LookUpConnectionManager();
    ConnectQueues();
    if (iNewSocket != -1)
    {
        iPeerAddress = Socket_Posix::GetPeerAddress(iNewSocket);
        iPeerPort = Socket_Posix::GetPeerPort(iNewSocket);
    }
}

ZVBINRequest::~ZVBINRequest( )
{
    Disconnect();
    CloseSocket();
    if (ZVBINConnectionManager *m = GetConnectionManager())
    {
        m->RemoveConnection(this);
        m->CountReceiveHeld(-iHeldBytes.exchange(0));             // its buffers go with it
    }
    // The queues' storage and their shared copies leave the counts while the counters are there
    for (ZVBINOutgoingQueue &q : aFrameStore) q.Clear(0);
    for (ZVBINOutgoingQueue &q : aOutgoingVoice) q.Clear(0);
    DestroyVoiceStream();
}

void ZVBINRequest::ConnectQueues( )
{
    std::atomic<int64_t> *pTotal = pConnectionManager ? &pConnectionManager->GetSendCounter() : nullptr;
    for (ZVBINOutgoingQueue &q : aFrameStore) q.SetCounters(&iSendStorage, pTotal);
    for (ZVBINOutgoingQueue &q : aOutgoingVoice) q.SetCounters(&iSendStorage, pTotal);
}

ZVBINConnectionManager *ZVBINRequest::LookUpConnectionManager( ) const
{
    return pManager ? pManager->GetZVBINConnectionManager() : nullptr;
}

void ZVBINRequest::SetManager( NetworkManager *p )
{
    pManager = p;
    pConnectionManager = LookUpConnectionManager();
    ConnectQueues();
}

bool ZVBINRequest::IsRemote( ) const
{
    return iPort != kNoPort && !(sHost == ConstString(kNoServerHost));
}

bool ZVBINRequest::IsLoopBack( ) const
{
    const ZVBINConnectionManager *m = GetConnectionManager();
    return bOpenedHere && m && m->IsServer();
}

void ZVBINRequest::RestartTimers( )
{
    std::lock_guard<std::mutex> oLock(oTimerLock);
    oIdleTimer.Reset();
    oReplyTimer = oIdleTimer;                                       // one clock read for both
}

// Peer -------------------------------------------------------------------------------------------

void ZVBINRequest::SetHost( const String &sNewHost, uint16_t iNewPort )
{
    Log::MessageF(0, "Connected ( %s ) :SetHost %s:%i->%s:%i", IsConnected() ? "true" : "false",
                  sHost.GetSafeBuffer(), int(iPort), sNewHost.GetSafeBuffer(), int(iNewPort));
    if (!(sHost == sNewHost) || iPort != iNewPort)
    {
        Disconnect();
        sHost = sNewHost;
        iPort = iNewPort;
    }
    bClosing = false;
    iIdleCount = 0;
    std::lock_guard<std::mutex> oLock(oTimerLock);
    oReplyTimer.Reset();
}

bool ZVBINRequest::CreateListener( uint16_t iNewPort )
{
    iPort = iNewPort;
    if (iNewPort == 0)
    {
        Log::Warning(kLogNetwork, "Cannot create listener  : invalid port.");
        return false;
    }
    return OpenListener();
}

static std::atomic<uint32_t> iListenAddress { Socket_Posix::kAddressAny };

void ZVBINRequest::SetListenAddress( uint32_t iAddress ) { iListenAddress = iAddress; }

bool ZVBINRequest::OpenListener( )
{
    CloseSocket();
    const uint32_t iTimeout = pManager ? pManager->GetSocketTimeout() : 5;
    int s = -1;
    const int iStage = Socket_Posix::Listen(iListenAddress.load(), iPort, 1024, iTimeout ? iTimeout : 1, s);
    if (iStage != 0)
    {
        const int iError = Socket_Posix::GetLastError();
        const char *pFormat = iStage == 2 ? "Cannot setup listener (error code : %d)."
                            : iStage == 3 ? "Cannot bind listener (error code : %d)." : "Cannot create listener (error code : %d).";
        Log::WarningF(kLogNetwork, pFormat, iError);
        return false;
    }
    iSocket = s;
    const String sLocal = GetLocalMachineAddress();
    if (!sLocal.IsEmpty()) sHost = sLocal;
    Log::MessageF(kLogNetwork, "Server created on port %d (hostname: %s).", int(iPort), sHost.GetSafeBuffer());
    return true;
}

// Requests ---------------------------------------------------------------------------------------

// What the relay thread builds its requests from: the manager's snapshot of the game
struct ZVBINRequest::ThreadView
{
    uint32_t        iGameID     = 0;
    String          sSessionName;
    Array<ZVBINConnectionManager::PlayerEntry, 0> aPlayers;

    explicit ThreadView( ZVBINConnectionManager *m )
    {
        if (m == nullptr) return;
        m->CopyFacts(iGameID, sSessionName);
        m->CopyPlayerTable(aPlayers);
    }
    const ZVBINConnectionManager::PlayerEntry *Find( uint32_t iUserID ) const { return ZVBINConnectionManager::FindPlayer(aPlayers, iUserID); }
};

// The current session's name: the current server's session under the current session id
String ZVBINRequest::GetCurrentSessionName( )
{
    const Kernel::NetworkInfos *p = Kernel::GetInstance()->GetNetworkInfos();
    if (p == nullptr) return String();
    const Kernel::ServerInfos *pServer = p->aServers.Get(p->iCurrentServer);
    const Kernel::SessionInfos *pSession = pServer ? pServer->aSessions.Get(p->iCurrentSession) : nullptr;
    return pSession ? pSession->sName : String();
}

bool ZVBINRequest::BuildRequest( uint32_t iCode, uint32_t iUserID, uint32_t iSecondUserID, Buffer &oOut, bool bReply )
{
    NetworkEnvironment *e = pManager ? pManager->GetClientEnvironment() : nullptr;
    Game *g = e ? e->GetGame() : nullptr;
    const ZVBINConnectionManager *m = GetConnectionManager();
    const bool bAsReply = bReply && (!bOpenedHere || (m && m->IsServer()));
    if (iUserID != kNoUser) return BuildOneRequest(iCode, iUserID, iSecondUserID, oOut, bAsReply);
    if (g == nullptr) return false;
    if (bReply) return BuildOneRequest(iCode, g->GetDefaultPlayerID(), iSecondUserID, oOut, bAsReply);
    bool bBuilt = false;
    for (uint32_t i = 0; i < g->GetPlayerCount(); ++i)
    {
        const GamePlayer *p = g->GetPlayerAt(i);
        if (p && p->IsLocal()) bBuilt = BuildOneRequest(iCode, p->GetID(), iSecondUserID, oOut, bAsReply) || bBuilt;
    }
    return bBuilt;
}

bool ZVBINRequest::BuildThreadRequest( uint32_t iCode, uint32_t iUserID, Buffer &oOut )
{
    const ThreadView v(GetConnectionManager());
    return BuildOneRequest(iCode, iUserID, 0, oOut, false, &v);
}

// On the relay thread (with a view) nothing of the game is read: the view gives the game id, the
// session name and the players' scenes
bool ZVBINRequest::BuildOneRequest( uint32_t iCode, uint32_t iUserID, uint32_t iSecondUserID, Buffer &oOut, bool bAsReply,
                                    const ThreadView *pView )
{
    NetworkEnvironment *e = pView == nullptr && pManager ? pManager->GetClientEnvironment() : nullptr;
    Game *g = e ? e->GetGame() : nullptr;
    ZVBINConnectionManager *m = GetConnectionManager();
    const uint32_t iGameID = pView ? pView->iGameID : e ? e->GetGameID() : 0;
    const uint8_t iServerSide = iServerSideVersion.load(), iClientSide = iClientSideVersion.load();
    char cLetter = bAsReply ? (iServerSide < 2 ? 'S' : 'Y') : (iClientSide < 2 ? 'S' : 'T');
    uint32_t iSender = iUserID;
    CommandBuffer p;                                                // the payload, little-endian
    switch (iCode)
    {
    case kRequestJoin:
    {
        const String sName = pView ? pView->sSessionName : GetCurrentSessionName();
        if (sName.IsEmpty()) return false;
        p.Write_uint32(iGameID);
        p.Write_uint32(sName.GetLength() + 1);
        p.AddData(sName.GetLength() + 1, sName.GetSafeBuffer());
        break;
    }
    case kRequestChannelList:
        if (bAsReply)
        {
            const uint32_t n = m ? m->GetChannelCount() : 0;
            p.Write_uint32(n);
            for (uint32_t i = 0; i < n; ++i)
            {
                const String sName = m->GetChannelName(i);
                p.Write_uint32(sName.GetLength() + 1);
                p.AddData(sName.GetLength() + 1, sName.GetSafeBuffer());
                p.Write_uint32(m->GetChannelUserCount(i));
            }
            if (iServerSide < 2)
            {
                p.Write_uint8('U');
                p.Write_uint32(iUserID);
            }
        }
        else p.Write_uint32(iGameID);
        break;
    case kRequestScene:
    {
        if (pView)
        {
            const ZVBINConnectionManager::PlayerEntry *pEntry = pView->Find(iUserID);
            if (pEntry == nullptr) return false;
            p.Write_uint32(pEntry->iSceneID);
            break;
        }
        const GamePlayer *pPlayer = g ? g->GetPlayer(iUserID) : nullptr;
        if (pPlayer == nullptr) return false;
        p.Write_uint32(pPlayer->GetSceneID());
        break;
    }
    case kRequestVoiceListeners:
    {
        const GamePlayer *pPlayer = g ? g->GetPlayer(iUserID) : nullptr;       // main thread only
        if (pPlayer == nullptr) return false;
        p.Write_uint32(0);
        p.Write_uint32(pPlayer->GetSoundDiffusionListUserCount());
        for (uint32_t i = 0; i < pPlayer->GetSoundDiffusionListUserCount(); ++i) p.Write_uint32(pPlayer->GetSoundDiffusionListUserIDAt(i));
        break;
    }
    case kRequestPing:
        if (m) m->RestartPingTimer();
        break;
    case kRequestHello:
    case kRequestHello2:
        if (bAsReply)
        {
            // The reply names the id the client used and the id assigned (the second form also as sender)
            if (iServerSide != 0 && iServerSide < 2) return false;
            cLetter = 'Y';
            p.Write_uint8(2);
            p.Write_uint8('U');
            p.Write_uint32(iUserID);
            p.Write_uint32(iSecondUserID);
            if (iCode == kRequestHello2) iSender = iSecondUserID;
        }
        else
        {
            if (iClientSide != 0 && iClientSide < 2) return false;
            cLetter = 'T';
            p.Write_uint8(2);
            p.Write_uint32(iGameID);
        }
        break;
    case kRequestLeave:
    case kRequestPresent:
    case kRequestPingReply:
    case kRequestRefused:
        break;
    default:
        return false;
    }
    uint8_t a[ZVBINFrame::kHeaderSize];
    const uint32_t L = p.GetDataSize();
    PutZVBINFrameHeader(a, m ? m->GetFrameTag() : ZVBINFrame::kTagDefault, cLetter, L, iSender, iCode);
    oOut.AddData(ZVBINFrame::kHeaderSize, a);
    if (L) oOut.AddData(L, p.GetData());
    // A join built as a reply is followed by the channel list
    if (iCode == kRequestJoin && bAsReply) BuildOneRequest(kRequestChannelList, iUserID, iSecondUserID, oOut, true, pView);
    return true;
}

// Session frames -----------------------------------------------------------------------------------

// Bounded little-endian reads inside one frame's payload
struct ZVBINRequest::PayloadReader
{
    const uint8_t  *p;
    uint32_t        n;
    uint32_t        i       = 0;

    bool U8 ( uint8_t &v )  { if (n - i < 1) return false; v = p[i++]; return true; }
    bool U32( uint32_t &v ) { if (n - i < 4) return false; std::memcpy(&v, p + i, 4); i += 4; return true; }
    // A channel name: its length with the terminator (1 to 256), then the bytes, the last one 0
    bool Name( String &s )
    {
        uint32_t iLength;
        if (!U32(iLength) || iLength == 0 || iLength > kMaxChannelName + 1 || iLength > n - i || p[i + iLength - 1] != 0) return false;
        s = String(reinterpret_cast<const char *>(p + i));
        i += iLength;
        return true;
    }
};

// The remote-control game accepts hellos and channel lists of any game id
const char *const ZVBINRequest::kRemoteControlGameName = "VLMRemoteControl";

// An id the server assigned becomes the local user's, unless another player already holds it
static void TakeAssignedID( NetworkEnvironment *e, uint32_t iOld, uint32_t iNew )
{
    if (e == nullptr || !e->IsLocalPlayer(iOld) || iOld == iNew || e->GetPlayer(iNew) != nullptr) return;
    e->ChangePlayerID(iOld, iNew);
}

static bool IsRemoteControlGame( const NetworkEnvironment *e )
{
    const Game *g = e ? e->GetGame() : nullptr;
    if (g == nullptr) return false;
    return g->GetName() == ConstString(ZVBINRequest::kRemoteControlGameName)
        || e->GetGameID() == (Crc32::Compute(ZVBINRequest::kRemoteControlGameName, 0) ^ 0x203Cu);
}

void ZVBINRequest::HandleSessionFrames( )
{
    // Handling may append to these frames (a reply looped back to this process): those wait for
    // the next update, and the bytes are looked up anew after every frame
    const uint32_t iSize = oSessionFrames.GetDataSize();
    uint32_t iPos = iSessionFramesPosition;
    bool bIdleReset = false;
    bRestartTimers = false;
    bGathering = !IsLoopBack();
    iCheckedSender = kNoUser;
    // A flood of frames is handled a slice an update: the rest waits here, what comes behind it in
    // the inbound sets (within the receive budget), so that the frames go on
    uint32_t nHandled = 0;
    bSessionBacklog = false;
    const bool bWasFull = IsSessionBacklogFull();
    while (iPos < iSize)
    {
        if (nHandled == kMaxSessionFramesPerUpdate) { bSessionBacklog = true; break; }
        const uint8_t *pData = oSessionFrames.GetData();
        const int64_t iTag = iSize - iPos >= 4 && IsZVBINFrameTagAt(pData + iPos) ? int64_t(iPos) : FindZVBINFrameTag(pData, iPos, iSize);
        if (iTag < 0) { iPos = iSize; break; }
        const uint32_t f = uint32_t(iTag);
        if (iSize - f < ZVBINFrame::kHeaderSize) { iPos = f; break; }
        uint32_t L, iSender, iCode;
        std::memcpy(&L, pData + f + ZVBINFrame::kLengthOffset, 4);
        std::memcpy(&iSender, pData + f + ZVBINFrame::kSenderOffset, 4);
        std::memcpy(&iCode, pData + f + ZVBINFrame::kTargetOffset, 4);
        if (uint64_t(L) > iSize - f - ZVBINFrame::kHeaderSize) { iPos = f; break; }   // waits for the rest
        const char cKind = char(pData[f + ZVBINFrame::kKindOffset]);
        if (cKind == kSocketMark)
        {
            iWalkSerial = iSender;
            iPos = f + ZVBINFrame::kHeaderSize + L;
            continue;
        }
        // The payload is copied: handling may move the frames' storage
        if (L)
        {
            oPayload.Empty(false);
            oPayload.AddData(L, pData + f + ZVBINFrame::kHeaderSize);
        }
        // Every complete frame resets the idle timer first: the frames of one walk come at one time
        if (!bIdleReset)
        {
            std::lock_guard<std::mutex> oLock(oTimerLock);
            oIdleTimer.Reset();
            bIdleReset = true;
        }
        HandleSessionFrame(cKind, iSender, iCode, oPayload.GetData(), L);
        iPos = f + ZVBINFrame::kHeaderSize + L;
        ++nHandled;
    }
    iSessionHandled += iPos;                                        // a peer held behind them may be read on
    iSessionFramesHandled.fetch_add(nHandled, std::memory_order_relaxed);
    // The relay thread reads a connection it paused again at its next turn: now, not after its sleep
    if (bWasFull && !IsSessionBacklogFull())
        if (ZVBINConnectionManager *m = GetConnectionManager()) m->WakeThread();
    if (iPos >= oSessionFrames.GetDataSize()) EmptyKeepingSmall(oSessionFrames, kKeptReceiveCapacity);
    else oSessionFrames.RemoveLeft(iPos);
    iSessionFramesPosition = 0;
    bGathering = false;
    QueueGathered();
    if (bRestartTimers) RestartTimers();
}

// Server: a ping is answered with 512, a reply clears the idle count; both restart the timers
// (once, after the walk) and end the wait for a reply
void ZVBINRequest::HandleServerPing( uint32_t iCode, uint32_t iSender )
{
    bRestartTimers = true;
    ClearWaiting();
    if (iCode != kRequestPing) { if (iIdleCount.load(std::memory_order_relaxed)) iIdleCount = 0; }
    // A server's reply about a named user needs neither the environment nor the game: built
    // straight into the walk's gathered requests
    else if (bGathering && iSender != kNoUser) BuildOneRequest(kRequestPingReply, iSender, 0, GatheredRoom(), true);
    else SendRequest(true, 0, kRequestPingReply, iSender);
}

void ZVBINRequest::HandleSessionFrame( char cKind, uint32_t iSender, uint32_t iCode, const uint8_t *pPayload, uint32_t L )
{
    // A run of pings from one sender on a server: the sender was found bound at the run's first
    if ((iCode == kRequestPing || iCode == kRequestPingReply) && iSender == iCheckedSender && iSender != kNoUser
        && (cKind == 'S' || cKind == 'T'))
    {
        HandleServerPing(iCode, iSender);
        return;
    }
    ZVBINConnectionManager *m = GetConnectionManager();
    NetworkEnvironment *e = pManager ? pManager->GetClientEnvironment() : nullptr;
    ServerTables *pTables = pManager ? &pManager->GetServerTables() : nullptr;
    PayloadReader r { pPayload, L };
    // A peer is this server's client: a server's reply ('Y') never comes from it. Handled as a
    // client's, its refusal or leave would end this side's own session and its hello reply rename
    // this side's users
    if (cKind == 'Y' && !bOpenedHere && m && m->IsServer())
    {
        if (ClaimUnboundSenderWarning()) Log::WarningF(kLogNetwork, "Relay reply %u about user %u dropped: a peer sends no server replies", iCode, iSender);
        return;
    }
    const bool bAsServer = m && m->IsServer() && (cKind == 'S' || cKind == 'T');
    if (bAsServer)
    {
        const bool bAdmission = iCode == kRequestHello || iCode == kRequestHello2 || iCode == kRequestChannelList;
        // Nothing but a hello or a channel list is handled before one of them admitted the peer,
        // and then only frames about users bound to this connection
        // A run of pings from one sender is checked once: handling them changes no route
        const bool bPing = iCode == kRequestPing || iCode == kRequestPingReply;
        // A ping about an id this peer's hello named is its own, sent before the reply gave it its id
        const bool bBound = bAdmitted && ((bPing && (iSender == iCheckedSender || aHelloUsers.Contains(iSender)))
                                          || m->GetUserConnection(iSender) == this);
        iCheckedSender = bPing && bBound ? iSender : kNoUser;
        // The answer to this side's own ping names the user it pinged about: one of its own
        const bool bOwnPingReply = bAdmitted && iCode == kRequestPingReply && e && e->IsLocalPlayer(iSender);
        // A LAN scan's probe: a ping about user 0 (never an assigned id) on a connection not yet
        // admitted. Its reply tells the scan that a server listens here and changes nothing.
        if (!bAdmitted && iCode == kRequestPing && iSender == 0)
        {
            SendRequest(true, 0, kRequestPingReply, iSender);
            return;
        }
        if (!bAdmission && !bBound && !bOwnPingReply)
        {
            if (ClaimUnboundSenderWarning()) Log::WarningF(kLogNetwork, "Relay request %u about user %u dropped: not bound to this connection", iCode, iSender);
            return;
        }
        const uint32_t iGameID = e ? e->GetGameID() : 0;
        switch (iCode)
        {
        case kRequestHello:
        case kRequestHello2:
        {
            uint8_t iVersion = 1;
            if (iServerSideVersion.load() == 0)
            {
                if (cKind == 'T' && !r.U8(iVersion)) return;
                iServerSideVersion = iVersion;
                iClientSideVersion = 2;
            }
            else if (iServerSideVersion.load() >= 2 && cKind == 'T' && !r.U8(iVersion)) return;
            uint32_t iGame;
            if (!r.U32(iGame)) return;
            if (e == nullptr) return;                               // no game to assign ids for
            if (iGame != iGameID && !IsRemoteControlGame(e)) { SendRequest(true, 0, kRequestRefused, iSender); return; }
            if (!MayBringUser(*m, kNoUser)) return;                // every hello brings a user of its own
            const uint32_t iNew = e->NextUserID();
            m->RegisterUserConnection(this, iNew);
            bAdmitted = true;
            if (aHelloUsers.GetCount() < kMaxHelloUsers) aHelloUsers.AddIfNotPresent(iSender);
            if (iServerSideVersion.load() < 2) iUnnamedUser = iNew;     // no reply names it (below)
            SendRequest(true, iNew, iCode, iSender);
            return;
        }
        case kRequestChannelList:
        {
            if (iServerSideVersion.load() == 0)
            {
                iServerSideVersion = cKind == 'T' ? 2 : 1;
                iClientSideVersion = 2;
            }
            uint32_t iGame;
            if (!r.U32(iGame) || e == nullptr) return;
            if (iGame != iGameID && !IsRemoteControlGame(e)) { SendRequest(true, 0, kRequestRefused, iSender); return; }
            uint32_t iUser = iSender;
            if (iServerSideVersion.load() < 2)
            {
                // A version-1 peer below 5 gets an id; one that keeps its id is bound to it unless
                // another live connection holds it. The id its hello was given never reached it (no
                // hello reply is built below version 2): that id is the one given here, or goes
                // when the peer keeps its own, so that the peer's id is the connection's first user
                // (the target of the frames it is sent).
                ZVBINRequest *pHolder = m->GetUserConnection(iSender);
                const uint32_t iUnnamed = iUnnamedUser;
                const bool bGiven = iSender < 5 || (pHolder && pHolder != this);
                if (!MayBringUser(*m, bGiven ? iUnnamed : iSender)) return;
                iUnnamedUser = kNoUser;
                if (bGiven) iUser = iUnnamed != kNoUser ? iUnnamed : e->NextUserID();
                else if (iUnnamed != kNoUser && iUnnamed != iUser) m->UnregisterUser(iUnnamed);
                m->RegisterUserConnection(this, iUser);
                bAdmitted = true;
                if (aHelloUsers.GetCount() < kMaxHelloUsers) aHelloUsers.AddIfNotPresent(iSender);
            }
            SendRequest(true, 0, kRequestChannelList, iUser);
            return;
        }
        case kRequestPing:
        case kRequestPingReply:
            HandleServerPing(iCode, iSender);
            return;
        case kRequestJoin:
            HandleJoin(iSender, r, true);
            return;
        case kRequestLeave:
        case kRequestScene:
        case kRequestPresent:
        case kRequestVoiceListeners:
            HandleUserRequest(iCode, iSender, r, true);
            return;
        case kRequestRefused:
            if (e && e->IsLocalPlayer(iSender)) EndLocalSession(iSender);
            return;
        default:
            return;
        }
    }
    switch (iCode)
    {
    case kRequestHello:
    case kRequestHello2:
    {
        // A lost socket's answer: the new socket's hellos get their own
        if (IsFromLostSocket()) return;
        uint8_t iVersion = 1;
        if (iClientSideVersion.load() == 0)
        {
            if (cKind == 'Y' && !r.U8(iVersion)) return;
            iClientSideVersion = iVersion;
            iServerSideVersion = 2;
        }
        else if (iClientSideVersion.load() >= 2 && cKind == 'Y' && !r.U8(iVersion)) return;
        uint8_t u;
        uint32_t iOld, iNew;
        if (L - r.i < 5 || !r.U8(u) || u != 'U' || !r.U32(iOld) || !r.U32(iNew)) return;
        if (!IsAssignableID(iNew)) return;
        TakeAssignedID(e, iOld, iNew);
        if (m) m->RegisterUserConnection(this, iNew);
        // A reopened connection's user joins again, under the id just named, and tells its scene
        // (the second form's answer asks for both anyway)
        const bool bRejoin = TakeRejoinUser(iOld);
        if (bRejoin) RejoinUser(iOld, iNew);
        else if (iCode == kRequestHello2)
        {
            SendRequest(false, 0, kRequestJoin, iNew);
            SendRequest(false, 0, kRequestScene, iNew);
        }
        else if (pTables && pTables->iSessionStatus == 1) SendRequest(false, 0, kRequestJoin, iNew);
        return;
    }
    case kRequestJoin:
        HandleJoin(iSender, r, false);
        return;
    case kRequestChannelList:
    {
        if (IsFromLostSocket()) return;
        if (iClientSideVersion.load() == 0)
        {
            iClientSideVersion = cKind == 'Y' ? 2 : 1;
            iServerSideVersion = 2;
        }
        const Game *g = e ? e->GetGame() : nullptr;
        const uint32_t iDefault = g ? g->GetDefaultPlayerID() : kNoUser;
        HandleChannelList(r);
        // A version-1 server answers no hello: its list names the id, and a reopened connection's
        // users join again now
        if (iClientSideVersion.load() < 2) RejoinAll(iDefault, g ? g->GetDefaultPlayerID() : kNoUser);
        return;
    }
    case kRequestRefused:
        if (e && e->IsLocalPlayer(iSender)) EndLocalSession(iSender);
        return;
    case kRequestPing:
        bRestartTimers = true;                              // once, after the walk
        ClearWaiting();
        SendRequest(true, 0, kRequestPingReply, iSender);
        return;
    case kRequestPingReply:
        if (m)
        {
            const float fTime = m->UpdatePingTimer();
            m->SetRoundTripTime(fTime);
            if (ServerInfos *pServer = pManager->GetConnectedServerInfos())
            {
                pServer->fPing = fTime;
                pServer->fAveragePing = (fTime + pServer->fAveragePing) * 0.5f;
            }
        }
        if (iIdleCount.load(std::memory_order_relaxed)) iIdleCount = 0;
        bRestartTimers = true;                              // once, after the walk
        ClearWaiting();
        return;
    case kRequestLeave:
    case kRequestScene:
    case kRequestPresent:
    case kRequestVoiceListeners:
        HandleUserRequest(iCode, iSender, r, false);
        return;
    default:
        return;
    }
}

// Rejoining -------------------------------------------------------------------------------------

// The frames of a socket that is gone or replaced come before the mark of the next (a socket
// given at construction counts as the connection's first); a loop-back has no socket at all
bool ZVBINRequest::IsFromLostSocket( ) const
{
    if (!bOpenedHere || IsLoopBack()) return false;
    const uint32_t iSerial = iSocketSerial.load();
    return iWalkSerial != iSerial || (iSerial != 0 && !IsConnected());
}

void ZVBINRequest::SetRejoinUsers( const uint32_t *pUsers, uint32_t n )
{
    std::lock_guard<std::mutex> oLock(oRejoinLock);
    aRejoinUsers.RemoveAll(false);
    for (uint32_t i = 0; i < n; ++i) aRejoinUsers.Add(pUsers[i]);
    bRejoinPending = !aRejoinUsers.IsEmpty();
}

bool ZVBINRequest::TakeRejoinUser( uint32_t iUserID )
{
    if (!bRejoinPending.load()) return false;
    std::lock_guard<std::mutex> oLock(oRejoinLock);
    if (!aRejoinUsers.Contains(iUserID)) return false;
    aRejoinUsers.Remove(iUserID);
    bRejoinPending = !aRejoinUsers.IsEmpty();
    return true;
}

// The join and the scene of a local user, as after its first hello: the server has named its id.
// Without a current session there is none to join again (nor a scene to tell, which would make
// the user a player of the host's game). When the id is another, the voice connection starts
// over: its server bound it to the old one.
void ZVBINRequest::RejoinUser( uint32_t iOldID, uint32_t iUserID )
{
    const NetworkEnvironment *e = pManager ? pManager->GetClientEnvironment() : nullptr;
    if (e == nullptr || !e->IsLocalPlayer(iUserID)) return;
    if (!GetCurrentSessionName().IsEmpty())
    {
        SendRequest(false, 0, kRequestJoin, iUserID);
        SendRequest(false, 0, kRequestScene, iUserID);
    }
    ZVBINConnectionManager *m = GetConnectionManager();
    ZVBINRequest *pVoice = m ? m->GetVoiceConnection() : nullptr;
    if (iOldID != iUserID && pVoice && pVoice != this) pVoice->AskStartOver();
}

// Every user still to join again; the default user under the id the server named for it
void ZVBINRequest::RejoinAll( uint32_t iOldDefault, uint32_t iNewDefault )
{
    if (!bRejoinPending.load()) return;
    Array<uint32_t, 0> aUsers;
    {
        std::lock_guard<std::mutex> oLock(oRejoinLock);
        aUsers = aRejoinUsers;
        aRejoinUsers.RemoveAll(false);
        bRejoinPending = false;
    }
    for (uint32_t i = 0; i < aUsers.GetCount(); ++i) RejoinUser(aUsers[i], aUsers[i] == iOldDefault ? iNewDefault : aUsers[i]);
}

// A failing frame closes a peer's connection on a server; a client skips it
void ZVBINRequest::RejectFrame( bool bAsServer )
{
    if (!bAsServer) return;
    bError = true;
    bClosed = true;
}

// 0xFFFFFFFF names no user (a route's "none", a request for every player): a server that gives
// it as an id is refused, and the local user keeps its own
bool ZVBINRequest::IsAssignableID( uint32_t iUserID )
{
    if (iUserID != kNoUser) return true;
    if (!bInvalidIDLogged) Log::WarningF(kLogNetwork, "Relay server gave the invalid user id %u: refused", iUserID);
    bInvalidIDLogged = true;
    return false;
}

// A user this connection does not carry yet counts against the users one connection may bring:
// a connection to a relay server, the manager's limit; a peer's connection on a server, the users
// its hellos may name (its own local users). Past it the user is dropped, the first time with one
// line naming the other side. kNoUser asks for a new user.
bool ZVBINRequest::MayBringUser( ZVBINConnectionManager &m, uint32_t iUserID )
{
    const uint32_t iLimit = bOpenedHere ? m.GetDistantUserLimit() : kMaxHelloUsers;
    if (iRoutedUsers.load() < iLimit || (iUserID != kNoUser && m.GetUserConnectionOnMainThread(iUserID) == this)) return true;
    if (!bUserLimitLogged)
    {
        char aUser[32];
        if (iUserID == kNoUser) std::snprintf(aUser, sizeof(aUser), "a new user");
        else                    std::snprintf(aUser, sizeof(aUser), "user %u", iUserID);
        if (bOpenedHere)
            Log::WarningF(kLogNetwork, "Relay server %s:%u brings more than %u users: %s and later ones dropped",
                          sHost.GetSafeBuffer(), unsigned(iPort), iLimit, aUser);
        else
            Log::WarningF(kLogNetwork, "Relay peer %s brings more than %u users: %s and later ones dropped", GetPeerName().GetSafeBuffer(), iLimit, aUser);
    }
    bUserLimitLogged = true;
    return false;
}

void ZVBINRequest::RejectReceivedFrame( bool bOversized, uint8_t cKind, uint32_t iLength )
{
    char aText[256];
    if (!bOpenedHere)
    {
        std::snprintf(aText, sizeof(aText), "Relay peer %s closed: %s frame (kind 0x%02X, %u bytes)", GetPeerName().GetSafeBuffer(),
                      bOversized ? "an oversized" : "a malformed", unsigned(cKind), iLength);
        CloseWithReason(String(aText));
        return;
    }
    std::snprintf(aText, sizeof(aText), "Relay server %s:%u sent %s frame (kind 0x%02X, %u bytes): connection dropped",
                  sHost.GetSafeBuffer(), unsigned(iPort), bOversized ? "an oversized" : "a malformed", unsigned(cKind), iLength);
    sRejectReason = String(aText);
    bFrameRejected = true;
}

// Relay thread, after the read that found a frame it could not take: the reason goes to the
// network manager (logged by its update, which drops the server and session statuses), the
// socket is closed, and a watched connection counts as waiting for a reply, so that time-outs
// reconnect it as they do a silent server (at most twice, the third closing it)
// The time-outs that reconnect start before the drop shows (the warning, the closed socket): a
// clock moved on by whoever saw the drop counts toward them
void ZVBINRequest::DropAfterRejectedFrame( )
{
    bFrameRejected = false;
    RestartTimers();
    iMet = kMetBadFrame;
    if (iConnectionKind.load() & kKindWatched) bWaiting = true;
    if (pManager) pManager->SetPendingWarning(sRejectReason);
    DropSocket();
}

// Relay thread: a read or send of a client's connection failed for good. The failure is named at
// once, the socket goes, and the watched connection reconnects at the next turn, its users joining
// again once the server named their ids; the voice connection reconnects with its next block. A
// socket lost within the socket time-out of its connect waits that time-out first (for the
// watched one, counted as one): a server that drops every connection is asked again at a steady
// pace, and the watched connection is given up on at the third, when its line promises no
// reconnect.
void ZVBINRequest::LoseConnection( )
{
    if (!bOpenedHere || !IsConnected() || IsClosed() || IsLoopBack() || !IsRemote()) return;
    const ZVBINConnectionManager *m = GetConnectionManager();
    const bool bWatched = (iConnectionKind.load() & kKindWatched) != 0;
    const float fTimeout = float(m ? m->GetSocketTimeout() : 5);
    oConnectTimer.Update();
    const bool bAtOnce = oConnectTimer.GetElapsed() >= fTimeout;
    const int e = iLostError.load();
    char aCause[160];
    if (Socket_Posix::IsReset(e))
    {
        iMet = kMetReset;
        std::snprintf(aCause, sizeof(aCause), "the connection was reset by the peer");
    }
    else if (e == 0 || Socket_Posix::IsBrokenPipe(e))
    {
        iMet = kMetClosed;
        std::snprintf(aCause, sizeof(aCause), "the connection was closed by the peer");
    }
    else
    {
        iMet = kMetLost;
        std::snprintf(aCause, sizeof(aCause), "%s (error %d)", Socket_Posix::GetErrorText(e).GetSafeBuffer(), e);
    }
    // The wait of a watched connection ends in a counted time-out: the third closes it
    const bool bLast = bWatched && !bAtOnce && iIdleCount.load() + 1 >= ZVBINConnectionManager::kMaxTimeOuts;
    const char *pNext = bLast ? "" : bWatched ? (bAtOnce ? "; reconnecting" : "; reconnecting after the time-out")
                      : (bAtOnce ? "; the next voice block reconnects it" : "; the next voice block reconnects it after the time-out");
    char aText[400];
    std::snprintf(aText, sizeof(aText), "%s%s lost: %s%s", GetLogName().GetSafeBuffer(), bWatched ? "" : " voice connection", aCause, pNext);
    PostWarning(String(aText));
    // The watch reconnects a connection without a socket that waits for nothing at once, and one
    // that waits once the time-out passed
    RestartTimers();
    bWaiting = !bAtOnce;
    DropSocket();
    bError = false;
}

void ZVBINRequest::NoteTimeOutMet( uint32_t iCount )
{
    if (iCount == 0 || iCount > std::size(aTimeOutsMet)) return;
    aTimeOutsMet[iCount - 1] = IsConnected() ? uint8_t(kMetSilent) : iMet.load();
}

// Each distinct outcome with how often it came, in the order they first came: "reset by the peer
// twice and not reached once within the time-out"; silence alone is "past the time-out"
String ZVBINRequest::DescribeTimeOuts( ) const
{
    static const char *const aWhat[] = { "not reached", "silent", "reset by the peer", "closed by the peer", "lost", "dropped after a bad frame" };
    static const char *const aTimes[] = { "", "once", "twice", "three times" };
    uint8_t aOrder[3];
    uint32_t aCount[3] = { }, nGroups = 0;
    for (const uint8_t iMet : aTimeOutsMet)
    {
        uint32_t g = 0;
        while (g < nGroups && aOrder[g] != iMet) ++g;
        if (g == nGroups) aOrder[nGroups++] = iMet;
        ++aCount[g];
    }
    String sText;
    for (uint32_t g = 0; g < nGroups; ++g)
    {
        if (g) sText += g + 1 == nGroups ? " and " : ", ";
        sText += aOrder[g] < std::size(aWhat) ? aWhat[aOrder[g]] : "lost";
        sText += ' ';
        sText += aTimes[aCount[g]];
    }
    sText += nGroups == 1 && aOrder[0] == kMetSilent ? " past the time-out" : " within the time-out";
    return sText;
}

void ZVBINRequest::StartOver( )
{
    oSendLock.lock();
    OutgoingFrames(iQueueSide).Clear(0);
    aOutgoingVoice[iQueueSide].Clear(0);
    bQueued = false;
    oSendLock.unlock();
    DropSendingSide();                                              // the relay thread's own
    DropSocket();
    bError = false;
}

void ZVBINRequest::PostWarning( const String &s )
{
    std::lock_guard<std::mutex> oLock(oPostedLock);
    if (aPosted.GetCount() < kMaxPostedWarnings) aPosted.Add(s);
    else ++iPostedDropped;
    bPosted = true;
}

bool ZVBINRequest::TakePostedWarning( String &sOut )
{
    if (!bPosted.load()) return false;
    std::lock_guard<std::mutex> oLock(oPostedLock);
    if (!aPosted.IsEmpty())
    {
        sOut = aPosted[0];
        aPosted.RemoveAt(0);
    }
    else
    {
        char aText[160];
        std::snprintf(aText, sizeof(aText), "%s: %u more warnings came before the update could log them", GetLogName().GetSafeBuffer(),
                      iPostedDropped);
        sOut = String(aText);
        iPostedDropped = 0;
    }
    bPosted = !aPosted.IsEmpty() || iPostedDropped != 0;
    return true;
}

void ZVBINRequest::CloseWithReason( const String &s )
{
    {
        std::lock_guard<std::mutex> oLock(oPostedLock);
        if (sCloseReason.IsEmpty() && !bClosed.load()) sCloseReason = s;
    }
    bError = true;
    bClosed = true;
}

bool ZVBINRequest::TakeCloseReason( String &sOut )
{
    std::lock_guard<std::mutex> oLock(oPostedLock);
    if (sCloseReason.IsEmpty()) return false;
    sOut = sCloseReason;
    sCloseReason = String();
    return true;
}

String ZVBINRequest::GetPeerName( ) const
{
    char aText[40];
    std::snprintf(aText, sizeof(aText), "%s:%u", Socket_Posix::FormatAddress(iPeerAddress).GetSafeBuffer(), unsigned(iPeerPort));
    return String(aText);
}

// Admission ---------------------------------------------------------------------------------------

bool ZVBINRequest::IsAwaitingAdmission( ) const
{
    if (bOpenedHere || bAdmitted.load()) return false;
    const ZVBINConnectionManager *m = GetConnectionManager();
    return m && m->IsServer();
}

bool ZVBINRequest::AcceptBeforeAdmission( uint8_t cKind, uint32_t iLength, uint32_t iSender, uint64_t iEnd )
{
    ZVBINConnectionManager *m = GetConnectionManager();
    // A connection bound to a user was admitted on its way there
    if (m == nullptr || m->GetConnectionUserId(this) != kNoUser) return true;
    // After a hello or channel list, what else a client sends waits for the answer to it
    const bool bHold = bAdmissionAsked && cKind != 'S' && cKind != 'T';
    if (cKind == 'N' && m->MayCarryVoiceOf(this, iSender))
    {
        bAdmitted = true;
        return true;
    }
    if (bHold)
    {
        bHeldForAdmission = true;
        return false;
    }
    const bool bSession = cKind == 'S' || cKind == 'T';
    if (bSession && uint64_t(iUnadmittedBytes) + iEnd <= kMaxUnadmittedBytes) return true;
    if (bSession)
    {
        CloseAsTooLargeBeforeAdmission();
        return false;
    }
    char aText[256];
    if (cKind == 'N')
        std::snprintf(aText, sizeof(aText), "Relay voice of user %u dropped: not bound to this connection; peer %s closed before its admission",
                      iSender, GetPeerName().GetSafeBuffer());
    else
        std::snprintf(aText, sizeof(aText), "Relay peer %s closed before its admission: a frame of kind 0x%02X (%u bytes)",
                      GetPeerName().GetSafeBuffer(), unsigned(cKind), iLength);
    CloseWithReason(String(aText));
    return false;
}

void ZVBINRequest::CloseAsTooLargeBeforeAdmission( )
{
    char aText[160];
    std::snprintf(aText, sizeof(aText), "Relay peer %s closed before its admission: more than %u bytes", GetPeerName().GetSafeBuffer(), kMaxUnadmittedBytes);
    CloseWithReason(String(aText));
}

void ZVBINRequest::NoteRequestBeforeAdmission( uint32_t iCode )
{
    if (iCode == kRequestHello || iCode == kRequestHello2 || iCode == kRequestChannelList) bAdmissionAsked = true;
}

bool ZVBINRequest::CountBeforeAdmission( uint32_t iConsumed, uint32_t iReceived )
{
    if (bClosed.load() || !IsAwaitingAdmission()) return !bClosed.load();
    // Held bytes wait unread past the first held frame: the receive buffer bounds them
    if (!bHeldForAdmission && uint64_t(iUnadmittedBytes) + iReceived > kMaxUnadmittedBytes)
    {
        CloseAsTooLargeBeforeAdmission();
        return false;
    }
    iUnadmittedBytes += iConsumed;
    return true;
}

bool ZVBINRequest::HasUnreadBytes( ) const
{
    const int s = iSocket.load();
    return s != -1 && Socket_Posix::GetPendingByteCount(s) > 0;
}

bool ZVBINRequest::IsHeardUnread( ) const
{
    return (IsSessionBacklogFull() || IsReadPaused()) && HasUnreadBytes() && !Socket_Posix::HasPeerHungUp(iSocket.load());
}

void ZVBINRequest::CloseForTimeout( const char *pWhat, float fSeconds )
{
    // A flood of connections that never say a thing writes no flood of lines
    if (!bReceivedAny && !bOpenedHere)
    {
        bClosed = true;
        return;
    }
    char aText[240];
    std::snprintf(aText, sizeof(aText), "%s closed: %s of %g s", GetLogName().GetSafeBuffer(), pWhat, double(fSeconds));
    CloseWithReason(String(aText));
}

uint64_t ZVBINRequest::GetSessionBacklog( ) const
{
    // Frames written into the session buffer by hand (tests) count as handled but never as passed on
    const uint64_t iDelivered = iSessionFramesDelivered.load(std::memory_order_relaxed);
    const uint64_t iHandled = iSessionFramesHandled.load(std::memory_order_relaxed);
    return iDelivered > iHandled ? iDelivered - iHandled : 0;
}

// Routed users ------------------------------------------------------------------------------------

void ZVBINRequest::AddRoutedUser( uint32_t iUserID )
{
    if (ZVBINConnectionManager::AddSortedID(aRoutedUsers, iUserID)) iRoutedUsers = aRoutedUsers.GetCount();
}

void ZVBINRequest::RemoveRoutedUser( uint32_t iUserID )
{
    if (ZVBINConnectionManager::RemoveSortedID(aRoutedUsers, iUserID)) iRoutedUsers = aRoutedUsers.GetCount();
}

void ZVBINRequest::RemoveRoutedUsers( )
{
    aRoutedUsers.RemoveAll();
    iRoutedUsers = 0;
}

// Receive budget ----------------------------------------------------------------------------------

void ZVBINRequest::CountHeld( int64_t n )
{
    if (n == 0) return;
    iHeldBytes += n;
    if (ZVBINConnectionManager *m = GetConnectionManager()) m->CountReceiveHeld(n);
}

void ZVBINRequest::CountReceiveStorage( )
{
    const uint32_t n = oReceive.GetCapacity();
    CountHeld(int64_t(n) - int64_t(iCountedStorage));
    iCountedStorage = n;
}

// What a parse of n more bytes may add to the storage of the set the relay thread fills, without
// waiting for its lock. A buffer of c bytes of storage holding at most c grows, frame by frame, by
// half at least: to the kept size, or to at most half as much again as it needs (c and n), so by at
// most the kept size, 1.5 n and c/2 together; the three buffers by three times that, with half the
// set's storage. Either set may be the one filled by then.
uint64_t ZVBINRequest::InboundGrowthBound( uint64_t n ) const
{
    const uint64_t iStorage = std::max(aCountedInbound[0].load(std::memory_order_relaxed), aCountedInbound[1].load(std::memory_order_relaxed));
    return 3 * (kKeptReceiveCapacity + n + n / 2) + iStorage / 2;
}

// The storage counts, not the bytes in it: buffers grow by half at least, and emptied ones keep some
void ZVBINRequest::CountInboundStorage( uint32_t iSet )
{
    const InboundSet &s = aInbound[iSet];
    const uint64_t n = uint64_t(s.oAIMessages.GetCapacity()) + s.oSessionFrames.GetCapacity() + s.oVoiceFrames.GetCapacity();
    const uint64_t iCounted = aCountedInbound[iSet].load(std::memory_order_relaxed);
    if (n == iCounted) return;
    CountHeld(int64_t(n) - int64_t(iCounted));
    aCountedInbound[iSet].store(n, std::memory_order_relaxed);
}

void ZVBINRequest::CountMainStorage( )
{
    const uint64_t n = uint64_t(oAIMessages.GetCapacity()) + oSessionFrames.GetCapacity() + oVoiceFrames.GetCapacity();
    if (n == iCountedMain) return;
    CountHeld(int64_t(n) - int64_t(iCountedMain));
    iCountedMain = n;
}

uint64_t ZVBINRequest::GetReceiveStorage( )
{
    uint64_t n = uint64_t(oReceive.GetCapacity()) + oAIMessages.GetCapacity() + oSessionFrames.GetCapacity() + oVoiceFrames.GetCapacity();
    for (InboundSet &s : aInbound)
    {
        s.oLock.Lock();
        n += uint64_t(s.oAIMessages.GetCapacity()) + s.oSessionFrames.GetCapacity() + s.oVoiceFrames.GetCapacity();
        s.oLock.Unlock();
    }
    return n;
}

void ZVBINRequest::CloseForBudget( uint64_t iBudget )
{
    char aText[200];
    std::snprintf(aText, sizeof(aText), "Relay peer %s closed: %llu bytes received and unfinished past the receive budget of %llu bytes",
                  GetPeerName().GetSafeBuffer(), (unsigned long long)GetUnfinishedBytes(), (unsigned long long)iBudget);
    CloseWithReason(String(aText));
    oReceive.Empty(true);
    iCountedStorage = 0;
    // The whole count goes now, the inbound bytes too: they are freed with the connection
    if (ZVBINConnectionManager *m = GetConnectionManager()) m->CountReceiveHeld(-iHeldBytes.exchange(0));
}

// A local user's leave or refusal ends the session: both statuses are cleared and the manager
// disconnects from its server at the end of the update.
void ZVBINRequest::EndLocalSession( uint32_t iUserID )
{
    if (pManager == nullptr) return;
    Log::WarningF(kLogNetwork, "Relay session of user %u ended by the server", iUserID);
    ServerTables &t = pManager->GetServerTables();
    t.iServerStatus = 0;
    t.iSessionStatus = 0;
    if (ZVBINConnectionManager *m = GetConnectionManager()) m->RequestDisconnect();
}

// Server: the user leaves the channel it sits in (the rest of that channel hears 2); a join of
// another channel than "Default" is answered with 2. Joined: a peer's user becomes a distant player routed here;
// the other users hear 1; the new user gets its own join and scene, then every other user's.
// Client: the session becomes connected (a pending one first drops every distant player); a
// distant user is routed here; for a local user in a scene our scene goes back.
void ZVBINRequest::HandleJoin( uint32_t iUserID, PayloadReader &r, bool bAsServer )
{
    ZVBINConnectionManager *m = GetConnectionManager();
    NetworkEnvironment *e = pManager ? pManager->GetClientEnvironment() : nullptr;
    uint32_t iGame;
    String sChannel;
    if (!r.U32(iGame) || !r.Name(sChannel)) { RejectFrame(bAsServer); return; }
    if (m == nullptr || e == nullptr) return;
    const bool bLocal = e->IsLocalPlayer(iUserID);
    if (bAsServer)
    {
        if (iGame != e->GetGameID() && !IsRemoteControlGame(e)) { SendRequest(true, 0, kRequestRefused, iUserID); return; }
        const String sOld = m->GetUserChannel(iUserID);
        if (!sOld.IsEmpty())
        {
            m->NotifyChannel(kRequestLeave, iUserID, 0, this);
            m->RemoveUserFromChannel(sOld, iUserID);
        }
        if (!m->AddUserToChannel(sChannel, iUserID)) { SendRequest(true, 0, kRequestLeave, iUserID); return; }
        if (!bOpenedHere)
        {
            if (!bLocal && e->GetPlayer(iUserID) == nullptr) e->SetDistantPlayerScene(iUserID, 0);
            m->RegisterUserConnection(this, iUserID);
        }
        m->NotifyChannel(kRequestJoin, iUserID, 0, this);
        SendRequest(true, 0, kRequestJoin, iUserID);
        SendRequest(true, 0, kRequestScene, iUserID);
        m->GetChannelUsers(sChannel);
        const Array<uint32_t, 0> aUsers = m->GetUserList();         // sending may refill the list
        for (uint32_t i = 0; i < aUsers.GetCount(); ++i)
        {
            if (aUsers[i] == iUserID) continue;
            SendRequest(true, 0, kRequestJoin, aUsers[i]);
            SendRequest(true, 0, kRequestScene, aUsers[i]);
        }
        return;
    }
    ServerTables &t = pManager->GetServerTables();
    if (t.iSessionStatus == 1)
    {
        // A pending session starts without the players of an earlier one. On a host, whose own
        // join comes back through the loop-back, guests admitted by its server meanwhile belong to
        // this session: they stay.
        for (uint32_t i = e->GetPlayerCount(); i-- > 0; )
        {
            const GamePlayer *p = e->GetPlayerAt(i);
            if (p == nullptr || p->IsLocal()) continue;
            const ZVBINRequest *pRoute = m->IsServer() ? m->GetUserConnectionOnMainThread(p->GetID()) : nullptr;
            if (pRoute && !pRoute->IsOpenedHere()) continue;
            e->RemovePlayer(p->GetID());
        }
    }
    t.iSessionStatus = 2;
    if (!bLocal)
    {
        if (!MayBringUser(*m, iUserID)) return;
        e->SetDistantPlayerScene(iUserID, 0);
        m->RegisterUserConnection(this, iUserID);
        return;
    }
    const GamePlayer *p = e->GetPlayer(iUserID);
    if (p && p->GetSceneID() != 0) SendRequest(false, 0, kRequestScene, iUserID);
}

// The server's channel list refills the connected server's sessions and sets both statuses; a
// trailing 'U' and id make that id the default user's. A list that does not fit its payload
// changes nothing.
bool ZVBINRequest::HandleChannelList( PayloadReader &r )
{
    if (r.n < 5 || pManager == nullptr) return true;
    uint32_t n;
    if (!r.U32(n) || n > (r.n - r.i) / 9) return false;             // each channel takes at least 9 bytes
    Array<String, 0> aNames;
    Array<uint32_t, 0> aCounts;
    for (uint32_t i = 0; i < n; ++i)
    {
        String sName;
        uint32_t iCount;
        if (!r.Name(sName) || !r.U32(iCount)) return false;
        aNames.Add(sName);
        aCounts.Add(iCount);
    }
    ServerTables &t = pManager->GetServerTables();
    if (ServerInfos *pServer = pManager->GetConnectedServerInfos())
    {
        pServer->aSessions.RemoveAll();
        for (uint32_t i = 0; i < aNames.GetCount(); ++i)
        {
            const uint32_t iKey = ServerTables::GetKey(aNames[i]);
            SessionInfos *pSession = pServer->aSessions.Get(iKey);
            if (pSession == nullptr && pServer->aSessions.AddEmpty(iKey)) pSession = pServer->aSessions.Get(iKey);
            if (pSession == nullptr) continue;
            pSession->sName = aNames[i];
            pSession->iUserCount = aCounts[i];
        }
    }
    t.iServerStatus = t.iConnectedServerID ? 2 : 0;
    t.iSessionStatus = t.iCurrentSessionID ? 2 : 0;
    uint8_t u;
    uint32_t iNew;
    if (r.n - r.i >= 5 && r.U8(u) && u == 'U' && r.U32(iNew) && IsAssignableID(iNew))
    {
        NetworkEnvironment *e = pManager->GetClientEnvironment();
        const Game *g = e ? e->GetGame() : nullptr;
        if (g) TakeAssignedID(e, g->GetDefaultPlayerID(), iNew);
        if (ZVBINConnectionManager *m = GetConnectionManager()) m->RegisterUserConnection(this, iNew);
    }
    return true;
}

// Leave, scene, presence and voice listeners about one user, on either side; a server also tells
// the user's channel. A listener list that does not fit its frame is skipped on a client and closes
// the peer's connection on a server.
void ZVBINRequest::HandleUserRequest( uint32_t iCode, uint32_t iUserID, PayloadReader &r, bool bAsServer )
{
    ZVBINConnectionManager *m = GetConnectionManager();
    NetworkEnvironment *e = pManager ? pManager->GetClientEnvironment() : nullptr;
    if (m == nullptr || e == nullptr) return;
    const bool bLocal = e->IsLocalPlayer(iUserID);
    switch (iCode)
    {
    case kRequestLeave:
        // The channel hears it before the user leaves it, while it still names the user's channel
        if (bAsServer) m->NotifyChannel(kRequestLeave, iUserID, 0);
        m->RemoveUserFromChannel(m->GetUserChannel(iUserID), iUserID);
        if (!bLocal) e->RemovePlayer(iUserID);
        else if (!bAsServer) EndLocalSession(iUserID);
        // A client's distant user that left is no longer one this connection brings (a peer's user
        // stays bound to its connection on a server: it may join again)
        if (!bLocal && !bAsServer && m->GetUserConnectionOnMainThread(iUserID) == this) m->UnregisterUser(iUserID);
        return;
    case kRequestScene:
    case kRequestPresent:
    {
        uint32_t iScene = 0;
        if (iCode == kRequestScene && !r.U32(iScene)) return;
        if (bLocal || !MayBringUser(*m, iUserID)) return;
        e->SetDistantPlayerScene(iUserID, iScene);
        m->RegisterUserConnection(this, iUserID);
        if (bAsServer) m->NotifyChannel(iCode, iUserID, 0);
        return;
    }
    case kRequestVoiceListeners:
    {
        uint32_t iSkip, n;
        const bool bFits = r.U32(iSkip) && r.U32(n) && n <= kMaxVoiceListeners && n <= (r.n - r.i) / 4;
        if (!bFits) { RejectFrame(bAsServer); return; }
        GamePlayer *p = e->GetPlayer(iUserID);
        if (p == nullptr || bLocal) return;
        p->EmptySoundDiffusionList();
        for (uint32_t i = 0; i < n; ++i)
        {
            uint32_t iListener = 0;
            if (!r.U32(iListener)) break;                           // the count was checked: never taken
            p->AddUserToSoundDiffusionList(iListener);
        }
        return;
    }
    default:
        return;
    }
}

bool ZVBINRequest::SendRequest( bool bReply, uint32_t iSecondUserID, uint32_t iCode, uint32_t iUserID )
{
    // While its session frames are handled, a connection to a peer gathers its requests and queues
    // them once at the end: one lock and one copy for a walk's replies
    if (bGathering)
    {
        BuildRequest(iCode, iUserID, iSecondUserID, GatheredRoom(), bReply);
        return true;
    }
    oRequestScratch.Empty(false);
    if (!BuildRequest(iCode, iUserID, iSecondUserID, oRequestScratch, bReply)) return true;
    if (IsLoopBack()) ParseLoopBack(oRequestScratch.GetDataSize(), oRequestScratch.GetData());
    else Queue(false, oRequestScratch.GetDataSize(), oRequestScratch.GetData(), false, 0);
    return true;
}

// The walk's gathered requests, with room for one more (grown by doubling)
Buffer &ZVBINRequest::GatheredRoom( )
{
    ZVBINOutgoingQueue &q = aFrameStore[iGatherSlot];
    Buffer &oGathered = q.GetBytes();
    if (oGathered.GetCapacity() - oGathered.GetDataSize() < 1024)
    {
        oGathered.Reserve(oGathered.GetCapacity() * 2 > oGathered.GetDataSize() + 1024 ? oGathered.GetCapacity() * 2 : oGathered.GetDataSize() + 1024);
        q.Recount();
    }
    return oGathered;
}

void ZVBINRequest::ParseLoopBack( uint32_t n, const void *p )
{
    Buffer oBytes;
    oBytes.AddData(n, p);
    ParseZVBINFrames(*this, oBytes, &oAIMessages, &oSessionFrames, &oVoiceFrames);
}

// Queueing ---------------------------------------------------------------------------------------

String ZVBINRequest::GetLogName( ) const
{
    if (!bOpenedHere) return String("Relay peer ") + GetPeerName();
    char aText[320];
    std::snprintf(aText, sizeof(aText), "Relay server %s:%u", sHost.GetSafeBuffer(), unsigned(iPort));
    return String(aText);
}

// Closed with the reason; what is queued and not yet taken by the relay thread is freed now (the
// side it sends goes with the connection)
void ZVBINRequest::CutOffSending( const String &sReason )
{
    CloseWithReason(sReason);
    bCutOff = true;
    oSendLock.lock();
    OutgoingFrames(iQueueSide).Clear(0);
    aOutgoingVoice[iQueueSide].Clear(0);
    oSendLock.unlock();
    // Closed, the connection is never taken by the relay thread again: the side it took goes now
    // when the thread does not hold the connection or is the caller (it sends nothing meanwhile),
    // else when it gives it back, which a wake hastens
    ZVBINConnectionManager *m = GetConnectionManager();
    if (m == nullptr) { DropSendingSide(); return; }
    m->Lock();
    const bool bHeld = IsInUse() && !m->IsRelayThread();
    if (!bHeld) DropSendingSide();
    m->Unlock();
    if (bHeld) m->WakeThread();
}

// The sending side is the relay thread's while it holds the connection, and nobody's once it is
// closed and given back: no lock guards it
void ZVBINRequest::DropSendingSide( )
{
    OutgoingFrames(iQueueSide ^ 1).Clear(0);
    aOutgoingVoice[iQueueSide ^ 1].Clear(0);
    iSending = 0;
    iSendingShared = 0;
}

// Under the send lock, once bytes were queued: the relay thread takes the queue at its next send.
// When nothing was queued nor being sent before them, the connection is up to date as of this turn
// (a stall, if it comes, starts now).
inline void ZVBINRequest::MarkQueued( )
{
    if (bQueued.load(std::memory_order_relaxed)) return;
    if (iSending.load(std::memory_order_relaxed) == 0) StampSendProgress();
    bQueued = true;
}

void ZVBINRequest::StampSendProgress( )
{
    if (const ZVBINConnectionManager *m = GetConnectionManager()) iSendProgress.store(m->GetSendTurn(), std::memory_order_relaxed);
}

void ZVBINRequest::NoteSendingShared( )
{
    const uint8_t q = iQueueSide ^ 1;
    iSendingShared.store(int64_t(OutgoingFrames(q).GetSharedUnsentSize() + aOutgoingVoice[q].GetSharedUnsentSize()), std::memory_order_relaxed);
}

void ZVBINRequest::CloseForOverflow( )
{
    // A peer that stops reading would make a server buffer fan-out without end
    char aText[200];
    std::snprintf(aText, sizeof(aText), "%s closed: more than %u bytes queued to send", GetLogName().GetSafeBuffer(), kMaxOutgoing);
    CutOffSending(String(aText));
}

void ZVBINRequest::CloseForSendBudget( uint64_t iBudget )
{
    char aText[240];
    std::snprintf(aText, sizeof(aText), "%s closed: %u bytes unsent past the send budget of %llu bytes", GetLogName().GetSafeBuffer(),
                  GetOutgoingSize(), (unsigned long long)iBudget);
    CutOffSending(String(aText));
}

uint32_t ZVBINRequest::GetKeptQueueCapacity( ) const
{
    const ZVBINConnectionManager *m = GetConnectionManager();
    return m ? m->GetKeptQueueCapacity() : kKeptQueueCapacity;
}

// Under the send lock: everything queued or being sent, n more bytes with it, within the cap
inline bool ZVBINRequest::IsWithinCap( uint64_t n ) const
{
    const uint64_t iQueued = aFrameStore[aFrameSlot[iQueueSide]].GetQueuedSize() + aOutgoingVoice[iQueueSide].GetQueuedSize() + iSending.load() + n;
    return iQueued <= kMaxOutgoing && !bClosed.load();
}

namespace {

// A queue grows by doubling, so that a frame's many replies do not copy it once each, but by no
// more than the step at once: the relay's send budget is kept after each growth, and a deep queue
// doubling would pass it by as much as it holds
bool GrowQueue( Buffer &oTarget, uint64_t iNeeded, uint64_t iStep )
{
    const uint64_t iCapacity = oTarget.GetCapacity();
    const uint64_t iGrown = std::min(iCapacity * 2, iCapacity + iStep);
    return oTarget.Reserve(uint32_t(iGrown > iNeeded && iGrown <= ZVBINRequest::kMaxOutgoing ? iGrown : iNeeded));
}

} // namespace

// Under the send lock: room for n more own bytes in the queue (one of the two sides), within the
// cap on everything queued or being sent (inline: every queued message asks)
inline bool ZVBINRequest::ReserveQueue( ZVBINOutgoingQueue &oTarget, uint32_t n, bool &bGrew )
{
    if (!IsWithinCap(uint64_t(n) + 4)) return false;
    // Storage that cannot be had is an overflow too: the writers fill the room reserved here (so
    // the storage is counted anew only when it grows)
    Buffer &b = oTarget.GetBytes();
    const uint64_t iNeeded = uint64_t(b.GetDataSize()) + n + 4;
    if (iNeeded <= b.GetCapacity()) return true;
    const ZVBINConnectionManager *m = GetConnectionManager();
    if (!GrowQueue(b, iNeeded, m ? std::max<uint64_t>(m->GetSendBudget() / 64, 64u << 10) : kMaxOutgoing)) return false;
    oTarget.Recount();
    bGrew = true;
    return true;
}

// After a queueing, outside the send lock: the thread sends at once (not after its idle sleep) and,
// when the queueing took storage, the relay keeps within its send budget; what did not fit the
// cap closes the connection (inline: every queued message comes here)
inline bool ZVBINRequest::AfterQueue( bool bQueuedNow, bool bTookStorage )
{
    if (!bQueuedNow)
    {
        if (!bClosed.load()) CloseForOverflow();
        return false;
    }
    if (ZVBINConnectionManager *m = GetConnectionManager())
    {
        m->WakeThread();
        if (bTookStorage && m->IsPastSendBudget()) m->KeepSendBudget();
    }
    return true;
}

// Appends under the send lock; with the rewrite switch the user goes into the frame's target field
// (appended when only the 13 bytes before that field were given). With a shared copy at hand (made
// here when missing), a large frame is referred to rather than copied.
bool ZVBINRequest::Queue( bool bVoice, uint32_t n, const void *p, bool bRewriteTarget, uint32_t iTargetUser, ZVBINSharedFrames **ppShared )
{
    if (n == 0 || p == nullptr) return false;
    const bool bShare = ppShared && !bRewriteTarget && n >= kMinSharedFrames;
    if (bShare && *ppShared == nullptr)
    {
        ZVBINConnectionManager *m = GetConnectionManager();
        *ppShared = ZVBINSharedFrames::Create(n, p, m ? &m->GetSendCounter() : nullptr);
    }
    oSendLock.lock();
    ZVBINOutgoingQueue &q = bVoice ? aOutgoingVoice[iQueueSide] : OutgoingFrames(iQueueSide);
    bool bFits, bGrew = false;
    if (bShare && *ppShared) bFits = bGrew = IsWithinCap(n) && q.AppendShared(*ppShared);
    else if ((bFits = ReserveQueue(q, n, bGrew)))
    {
        Buffer &oTarget = q.GetBytes();
        const uint32_t iStart = oTarget.GetDataSize();
        oTarget.AddData(n, p);
        if (bRewriteTarget)
        {
            if (n >= ZVBINFrame::kHeaderSize)       std::memcpy(oTarget.GetData() + iStart + ZVBINFrame::kTargetOffset, &iTargetUser, 4);
            else if (n == ZVBINFrame::kTargetOffset) oTarget.AddData(4, &iTargetUser);
        }
    }
    if (bFits) MarkQueued();
    oSendLock.unlock();
    return AfterQueue(bFits, bGrew);
}

// The side being sent is the relay thread's own: the frames go in front of it (the queued side
// follows it as ever), within the cap on everything queued or being sent
void ZVBINRequest::QueueAhead( const Buffer &oFrames )
{
    const uint32_t n = oFrames.GetDataSize();
    if (n == 0) return;
    oSendLock.lock();
    if (!bQueued.load(std::memory_order_relaxed) && iSending.load(std::memory_order_relaxed) == 0) StampSendProgress();
    ZVBINOutgoingQueue &oSending = OutgoingFrames(iQueueSide ^ 1);
    const bool bFits = IsWithinCap(n) && oSending.InsertAhead(n, oFrames.GetData());
    if (bFits) iSending = uint32_t(oSending.GetUnsentSize() + aOutgoingVoice[iQueueSide ^ 1].GetUnsentSize());
    oSendLock.unlock();
    AfterQueue(bFits, true);
}

void ZVBINRequest::QueueGathered( )
{
    ZVBINOutgoingQueue &oGathered = aFrameStore[iGatherSlot];
    const uint32_t n = oGathered.GetBytes().GetDataSize();
    if (n == 0) return;
    oSendLock.lock();
    const bool bFits = IsWithinCap(n);
    if (bFits)
    {
        if (OutgoingFrames(iQueueSide).IsEmpty()) std::swap(aFrameSlot[iQueueSide], iGatherSlot);
        else
        {
            OutgoingFrames(iQueueSide).GetBytes().AddData(n, oGathered.GetBytes().GetData());
            OutgoingFrames(iQueueSide).Recount();
        }
        MarkQueued();
    }
    oSendLock.unlock();
    aFrameStore[iGatherSlot].Clear(GetKeptQueueCapacity());
    AfterQueue(bFits, true);
}

bool ZVBINRequest::QueueMessageFrame( CommandBuffer &oRecords, uint32_t iSenderID, uint32_t iTargetID )
{
    ZVBINConnectionManager *m = GetConnectionManager();
    if (bOpenedHere && m && m->IsServer())                          // a loop-back
    {
        oRequestScratch.Empty(false);
        const bool bConsumed = WriteZVBINMessageFrame(&oRequestScratch, m, oRecords, iSenderID, iTargetID);
        QueueOutgoingData(oRequestScratch.GetDataSize(), oRequestScratch.GetData());
        return bConsumed;
    }
    // The frame's size: the header and the whole record (what is left when the record is cut)
    const uint32_t iCursor = oRecords.GetReadCursorPosition(), iSize = oRecords.GetDataSize();
    const uint8_t *pRecord = oRecords.GetData() + iCursor;
    const uint32_t iLeft = iCursor <= iSize ? iSize - iCursor : 0;
    const uint32_t iRecord = iLeft >= 2 ? 2 + (uint32_t(pRecord[0]) | (uint32_t(pRecord[1]) << 8)) : iLeft;
    if (iLeft >= 3 && iRecord <= iLeft && pRecord[2] == MessageManager::kTypeUserHandler)
    {
        // A whole user message: its 'M' frame is written in place, as WriteZVBINMessageFrame writes it
        // (the cursor moves first and the size follows the bytes: little is kept across a call)
        oRecords.SetReadCursorPosition(iCursor + iRecord);
        const uint32_t iFrame = ZVBINFrame::kHeaderSize + iRecord;
        oSendLock.lock();
        ZVBINOutgoingQueue &q = OutgoingFrames(iQueueSide);
        bool bGrew = false;
        const bool bFits = ReserveQueue(q, iFrame, bGrew);
        if (bFits)
        {
            Buffer &oTarget = q.GetBytes();
            uint8_t *pOut = oTarget.GetData() + oTarget.GetDataSize();
            PutZVBINFrameHeader(pOut, m ? m->GetFrameTag() : ZVBINFrame::kTagDefault, 'M', iRecord, iSenderID, iTargetID);
            std::memcpy(pOut + ZVBINFrame::kHeaderSize, pRecord, iRecord);
            oTarget.SetDataSize(oTarget.GetDataSize() + iFrame);
            MarkQueued();                                           // under the lock: the relay thread clears it under it too
        }
        oSendLock.unlock();
        AfterQueue(bFits, bGrew);
        return true;
    }
    oSendLock.lock();
    ZVBINOutgoingQueue &q = OutgoingFrames(iQueueSide);
    bool bGrew = false;
    const bool bFits = ReserveQueue(q, ZVBINFrame::kHeaderSize + (iRecord < iLeft ? iRecord : iLeft), bGrew);
    Buffer &oTarget = q.GetBytes();
    const uint32_t iBefore = oTarget.GetDataSize();
    const bool bConsumed = WriteZVBINMessageFrame(bFits ? &oTarget : nullptr, m, oRecords, iSenderID, iTargetID);
    const bool bWritten = oTarget.GetDataSize() != iBefore;
    q.Recount();
    if (bWritten) MarkQueued();                                     // under the lock: the relay thread clears it under it too
    oSendLock.unlock();
    if (bWritten || !bFits) AfterQueue(bWritten, bGrew);
    return bConsumed;
}

void ZVBINRequest::QueueOutgoingData( uint32_t n, const void *p )
{
    if (IsLoopBack()) { if (n && p) oAIMessages.AddData(n, p); return; }
    Queue(false, n, p, false, 0);
}

void ZVBINRequest::QueueOutgoingFrame( uint32_t n, const void *p )
{
    ZVBINSharedFrames *pNone = nullptr;
    QueueOutgoingFrame(n, p, pNone);
    ZVBINSharedFrames::Release(pNone);
}

void ZVBINRequest::QueueOutgoingFrame( uint32_t n, const void *p, ZVBINSharedFrames *&pShared )
{
    if (IsLoopBack())
    {
        if (n > ZVBINFrame::kHeaderSize && p) oAIMessages.AddData(n - ZVBINFrame::kHeaderSize, static_cast<const uint8_t *>(p) + ZVBINFrame::kHeaderSize);
        return;
    }
    // A peer below version 2 reads the target field as the user it is for: the first user
    // registered on this connection, in a copy of its own. The id is looked up before the send
    // lock is taken.
    if (iServerSideVersion.load() < 2)
    {
        ZVBINConnectionManager *m = GetConnectionManager();
        const uint32_t iUser = m ? m->GetConnectionUserId(this) : kNoUser;
        Queue(false, n, p, true, iUser);
        return;
    }
    Queue(false, n, p, false, 0, &pShared);
}

void ZVBINRequest::QueueOutgoingStreamData( uint32_t n, const void *p )
{
    if (IsLoopBack()) { if (n && p) oVoiceFrames.AddData(n, p); return; }
    Queue(true, n, p, false, 0);
}

void ZVBINRequest::QueueOutgoingStreamData( uint32_t n, const void *p, ZVBINSharedFrames *&pShared )
{
    if (IsLoopBack()) { if (n && p) oVoiceFrames.AddData(n, p); return; }
    Queue(true, n, p, false, 0, &pShared);
}

uint32_t ZVBINRequest::GetOutgoingSize( )
{
    oSendLock.lock();
    const uint64_t n = OutgoingFrames(iQueueSide).GetUnsentSize() + aOutgoingVoice[iQueueSide].GetUnsentSize() + iSending.load();
    oSendLock.unlock();
    return uint32_t(n < 0xFFFFFFFFull ? n : 0xFFFFFFFFull);
}

uint64_t ZVBINRequest::GetOutgoingStorage( )
{
    oSendLock.lock();
    uint64_t n = 0;
    for (const ZVBINOutgoingQueue &q : aFrameStore) n += q.GetStorage();
    for (const ZVBINOutgoingQueue &q : aOutgoingVoice) n += q.GetStorage();
    oSendLock.unlock();
    return n;
}

// Relay thread -----------------------------------------------------------------------------------

int32_t ZVBINRequest::SendBuffer( Buffer &oData )
{
    if (oData.GetDataSize() == 0) return 0;
    const int s = iSocket.load();
    if (s == -1) { bError = true; return -1; }
    const ssize_t n = Socket_Posix::SendNow(s, oData.GetData(), oData.GetDataSize());
    if (n < 0)
    {
        NoteSocketFailure(Socket_Posix::GetLastError());
        return -1;
    }
    return int32_t(n);
}

// A failed read or send: lasting unless the socket would only block (0, a close by the peer,
// always is); the error is kept for the line that names the loss. True when lasting.
bool ZVBINRequest::NoteSocketFailure( int e )
{
    if (e != 0 && Socket_Posix::IsWouldBlock(e)) return false;
    iLostError = e;
    bError = true;
    return true;
}

bool ZVBINRequest::PlanRead( const Buffer &oData, int iPending, uint32_t &iGrown, uint32_t &iWanted ) const
{
    // Full: the storage grows, doubled, or to the frame it holds when that needs less; a peer
    // awaiting admission never gets more than it may send
    const uint32_t iCapacity = oData.GetCapacity(), iSize = oData.GetDataSize();
    iGrown = iCapacity;
    if (iCapacity == iSize)
    {
        const uint32_t iLimit = IsAwaitingAdmission() ? kMaxUnadmittedBytes : kMaxReceiveBuffer;
        uint64_t n = iCapacity ? uint64_t(iCapacity) * 2 : kReceiveStart;
        if (iSize >= ZVBINFrame::kHeaderSize && IsZVBINFrameTagAt(oData.GetData()))
        {
            uint32_t L;
            std::memcpy(&L, oData.GetData() + ZVBINFrame::kLengthOffset, 4);
            const uint64_t iFrame = uint64_t(ZVBINFrame::kHeaderSize) + L;
            if (iFrame > iSize && iFrame < n) n = iFrame;
        }
        iGrown = uint32_t(n < iLimit ? n : iLimit);
        if (iGrown <= iCapacity) return false;
    }
    // One read takes at most a slice, so that a pass over many busy peers reaches each soon (a
    // flood never starves a guest's hello)
    const uint32_t iFree = iGrown - iSize;
    iWanted = iPending > 0 && uint32_t(iPending) < iFree ? uint32_t(iPending) : iFree;
    if (iWanted > kMaxReadSlice) iWanted = kMaxReadSlice;
    return true;
}

// The storage a read may add: what the buffer grows by, and what the inbound set the frames taken
// from it go to may grow by
uint64_t ZVBINRequest::ReadRoomNeed( const Buffer &oData, uint32_t iGrown, uint32_t iWanted ) const
{
    return uint64_t(iGrown - oData.GetCapacity()) + InboundGrowthBound(uint64_t(oData.GetDataSize()) + iWanted);
}

// Worked out as the read itself does, with what waits in the socket now: the room a paused read
// waits for only shrinks as the update takes its frames, and grows as more bytes come
uint64_t ZVBINRequest::GetReadRoomNeed( ) const
{
    const int s = iSocket.load();
    uint32_t iGrown, iWanted;
    if (s == -1 || !PlanRead(oReceive, Socket_Posix::GetPendingByteCount(s), iGrown, iWanted)) return 0;
    return ReadRoomNeed(oReceive, iGrown, iWanted);
}

int32_t ZVBINRequest::ReceiveIntoBuffer( Buffer &oData )
{
    const int s = iSocket.load();
    if (s == -1) { bError = true; return -1; }
    const int iPending = Socket_Posix::GetPendingByteCount(s);
    if (iPending <= 0)
    {
        // Nothing waits: a peer that closed its side reads as 0 bytes, which is lasting
        uint8_t c;
        const ssize_t k = iPending < 0 ? -1 : Socket_Posix::PeekNow(s, &c, 1);
        if (k <= 0) return NoteSocketFailure(k < 0 ? Socket_Posix::GetLastError() : 0) ? -1 : 0;
    }
    uint32_t iGrown, iWanted;
    if (!PlanRead(oData, iPending, iGrown, iWanted)) return 0;
    const uint32_t iCapacity = oData.GetCapacity(), iSize = oData.GetDataSize();
    ZVBINConnectionManager *m = &oData == &oReceive ? GetConnectionManager() : nullptr;
    if (m && !m->MakeReceiveRoom(this, ReadRoomNeed(oData, iGrown, iWanted)))
    {
        bReadPaused = !bClosed.load();
        return bClosed.load() ? -1 : 0;
    }
    bReadPaused = false;
    if (iGrown != iCapacity)
    {
        if (!oData.Reserve(iGrown)) return 0;
        if (m) CountReceiveStorage();
    }
    uint8_t *pEnd = iSize ? oData.GetData(iSize - 1) + 1 : oData.GetData();
    const ssize_t n = Socket_Posix::ReceiveNow(s, pEnd, iWanted);
    if (n < 0)
    {
        NoteSocketFailure(Socket_Posix::GetLastError());
        return bError.load() ? -1 : 0;
    }
    if (n == 0) { NoteSocketFailure(0); return -1; }                // the peer closed
    bReceivedAny = true;
    oData.SetDataSize(iSize + uint32_t(n));
    return int32_t(n);
}

void ZVBINRequest::CloseSocket( )
{
    const int s = iSocket.exchange(-1);
    if (s != -1) Socket_Posix::Close(s);
}

// A frame cut by the old socket never continues: its storage goes with the socket
void ZVBINRequest::DropSocket( )
{
    CloseSocket();
    oReceive.Empty(true);
    CountReceiveStorage();
}

bool ZVBINRequest::ResolveAddress( bool bUseProxy, uint32_t &iAddress, uint16_t &iOutPort ) const
{
    if (sHost.IsEmpty() || iPort == 0) return false;
    String sName = sHost;
    uint16_t iTo = iPort;
    if (bUseProxy && pManager && !pManager->GetProxyHost().IsEmpty())
    {
        sName = pManager->GetProxyHost();
        iTo = uint16_t(pManager->GetProxyPort());
        if (iTo == 0) return false;
    }
    if (!Socket_Posix::ParseDottedAddress(sName.GetSafeBuffer(), iAddress) && !Socket_Posix::LookUpAddress(sName.GetSafeBuffer(), iAddress)) return false;
    iOutPort = iTo;
    return true;
}

// A socket connected to the address, waiting at most the socket time-out; -1 on failure
static int ConnectSocket( const ZVBINConnectionManager *m, uint32_t iAddress, uint16_t iPort )
{
    const uint32_t iTimeout = m ? m->GetSocketTimeout() : 5;
    const int s = Socket_Posix::CreateTCPSocket(iTimeout ? iTimeout : 1);
    if (s == -1) return -1;
    if (Socket_Posix::Connect(s, iAddress, iPort)) return s;
    Socket_Posix::Close(s);
    return -1;
}

// Directly, else (the peer unknown or refusing) through the proxy when one is set
bool ZVBINRequest::Connect( )
{
    uint32_t iAddress = 0;
    uint16_t iTo = 0;
    int s = ResolveAddress(false, iAddress, iTo) ? ConnectSocket(GetConnectionManager(), iAddress, iTo) : -1;
    if (s == -1 && (sHost.IsEmpty() || iPort == 0))
    {
        bClosing = true;
        return false;
    }
    if (s == -1 && pManager && !pManager->GetProxyHost().IsEmpty() && ResolveAddress(true, iAddress, iTo))
    {
        s = ConnectSocket(GetConnectionManager(), iAddress, iTo);
        if (s != -1 && !RequestProxyConnection(s)) s = -1;
    }
    if (s == -1)
    {
        // The host's hook may ask for retries; without one the thread retries anyway
        bClosing = pManager ? !pManager->WakeUpConnection() : false;
        iMet = kMetUnreached;
        return false;
    }
    DropSocket();
    // Counted before it is stored: an update that sees the new socket sees its count
    iSocketSerial.fetch_add(1);
    iSocket = s;
    bClosing = false;
    bError = false;
    bOpenedBefore = true;
    oConnectTimer.Reset();
    return true;
}

namespace {

struct ProxyReopen
{
    const ZVBINConnectionManager *pManager;
    uint32_t        iAddress;
    uint16_t        iPort;
};

bool ReopenProxy( void *pData, int &iSocket )
{
    const ProxyReopen &o = *static_cast<const ProxyReopen *>(pData);
    if (iSocket != -1) Socket_Posix::Close(iSocket);
    iSocket = ConnectSocket(o.pManager, o.iAddress, o.iPort);
    return iSocket != -1;
}

} // namespace

// The SOCKS exchange on a socket connected to the proxy: granted with a reply of more than 3
// bytes whose second is 0x5A; a denial leaves the pending warning. The reply wait is bounded by
// the socket time-out. On failure the socket is closed.
bool ZVBINRequest::RequestProxyConnection( int &iProxySocket )
{
    const ZVBINConnectionManager *m = GetConnectionManager();
    ProxyReopen o = { m, 0, 0 };
    ResolveAddress(true, o.iAddress, o.iPort);
    Buffer oRequest, oReply;
    Socks4Exchange::BuildConnectRequest(Socks4Exchange::GetDestinationAddress(sHost), sHost, iPort, oRequest);
    const uint32_t iTimeout = (m ? m->GetSocketTimeout() : 5) * 1000;
    const Socks4Exchange::Result e = Socks4Exchange::Run(iProxySocket, oRequest, 4, iTimeout, ReopenProxy, &o, oReply);
    if (e == Socks4Exchange::kGranted) return true;
    if (e == Socks4Exchange::kDenied && pManager) pManager->SetPendingWarning(String("Proxy NetworkRequest Denied"));
    if (iProxySocket != -1) Socket_Posix::Close(iProxySocket);
    iProxySocket = -1;
    return false;
}

bool ZVBINRequest::Reconnect( )
{
    if (Connect()) return true;
    DropSocket();
    return false;
}

float ZVBINRequest::UpdateIdleTimer( )
{
    std::lock_guard<std::mutex> oLock(oTimerLock);
    oIdleTimer.Update();
    return oIdleTimer.GetElapsed();
}

float ZVBINRequest::UpdateReplyTimer( )
{
    std::lock_guard<std::mutex> oLock(oTimerLock);
    oReplyTimer.Update();
    return oReplyTimer.GetElapsed();
}

void ZVBINRequest::QueueRequestsForUsers( const uint32_t *pCodes, uint32_t nCodes, const uint32_t *pUsers, uint32_t nUsers, bool bAhead )
{
    const ThreadView v(GetConnectionManager());
    Buffer oBuilt;
    for (uint32_t u = 0; u < nUsers; ++u)
        for (uint32_t c = 0; c < nCodes; ++c) BuildOneRequest(pCodes[c], pUsers[u], 0, oBuilt, false, &v);
    if (oBuilt.GetDataSize() == 0) return;
    if (bAhead) QueueAhead(oBuilt);
    else Queue(false, oBuilt.GetDataSize(), oBuilt.GetData(), false, 0);
}

bool ZVBINRequest::Send( )
{
    if (!IsConnected()) return false;                               // connecting comes with the relay thread
    // Once the side being sent is empty, the queued side is taken whole (a flip under the send
    // lock); the sends run without it, so queueing never waits for a socket
    const uint8_t q = iQueueSide;
    if (OutgoingFrames(q ^ 1).IsEmpty() && aOutgoingVoice[q ^ 1].IsEmpty() && oSendLock.try_lock())
    {
        const uint64_t n = OutgoingFrames(q).GetUnsentSize() + aOutgoingVoice[q].GetUnsentSize();
        if (n)
        {
            iQueueSide = q ^ 1;
            iSending = uint32_t(n);
            NoteSendingShared();
        }
        bQueued = false;
        oSendLock.unlock();
    }
    // The frames, then the voice, in one gathered send: a frame that a full socket cut is never
    // followed by bytes of the other queue
    ZVBINOutgoingQueue &oSendFrames = OutgoingFrames(iQueueSide ^ 1), &oSendVoice = aOutgoingVoice[iQueueSide ^ 1];
    const uint64_t iFrames = oSendFrames.GetUnsentSize();
    const int64_t iSent = SendQueues(oSendFrames, &oSendVoice);
    if (iSent > 0)
    {
        const uint32_t iKept = GetKeptQueueCapacity();
        const uint64_t iFramesSent = uint64_t(iSent) < iFrames ? uint64_t(iSent) : iFrames;
        oSendFrames.Consume(iFramesSent, iKept);
        oSendVoice.Consume(uint64_t(iSent) - iFramesSent, iKept);
        iSending = uint32_t(oSendFrames.GetUnsentSize() + oSendVoice.GetUnsentSize());
        NoteSendingShared();
        StampSendProgress();
    }
    if (!bError.load() && iSent > 0 && uint64_t(iSent) > iFrames)
    {
        RestartTimers();
        bWaiting = false;
    }
    const bool bSent = !bError.load();
    if (!bSent) LoseConnection();
    return bSent;
}

int64_t ZVBINRequest::SendQueues( ZVBINOutgoingQueue &oFrames, ZVBINOutgoingQueue *pVoice )
{
    Socket_Posix::Slice aSlices[Socket_Posix::kMaxSlices];
    uint32_t n = oFrames.GetSlices(aSlices, Socket_Posix::kMaxSlices);
    if (pVoice && n < Socket_Posix::kMaxSlices && (n == 0 || oFrames.GetUnsentSize() == SliceBytes(aSlices, n)))
        n += pVoice->GetSlices(aSlices + n, Socket_Posix::kMaxSlices - n);
    if (n == 0) return 0;
    const int s = iSocket.load();
    if (s == -1) { bError = true; return -1; }
    const ssize_t k = Socket_Posix::SendSlicesNow(s, aSlices, n);
    if (k < 0)
    {
        NoteSocketFailure(Socket_Posix::GetLastError());
        return -1;
    }
    return int64_t(k);
}

bool ZVBINRequest::Receive( )
{
    if (!IsConnected() || bClosed.load()) return false;
    const int32_t iReceived = ReceiveIntoBuffer(oReceive);
    if (iReceived < 0)
    {
        if (bError.load()) LoseConnection();
        return false;
    }
    const uint32_t iSet = bFillA.load() ? 0 : 1;
    InboundSet &s = aInbound[iSet];
    s.oLock.Lock();
    const uint64_t iBefore = InboundBytes(s.oAIMessages, s.oSessionFrames, s.oVoiceFrames);
    const uint32_t iSessionBefore = s.oSessionFrames.GetDataSize();
    // The first bytes of a new socket: the mark in front of them
    if (const uint32_t iSerial = iSocketSerial.load(); iSerial != iParsedSerial)
    {
        iParsedSerial = iSerial;
        uint8_t aMark[ZVBINFrame::kHeaderSize];
        PutZVBINFrameHeader(aMark, ZVBINFrame::kTagDefault, kSocketMark, 0, iSerial, 0);
        s.oSessionFrames.AddData(sizeof(aMark), aMark);
    }
    const uint32_t iConsumed = ParseZVBINFrames(*this, oReceive, &s.oAIMessages, &s.oSessionFrames, &s.oVoiceFrames);
    const uint64_t iDelivered = InboundBytes(s.oAIMessages, s.oSessionFrames, s.oVoiceFrames) - iBefore;
    iSessionDelivered += s.oSessionFrames.GetDataSize() - iSessionBefore;
    if (bHeldForAdmission) iHoldMark = iSessionDelivered;
    // Counted under the set's lock: the update that takes them counts the set anew under it
    iInboundBytes += iDelivered;
    CountInboundStorage(iSet);
    s.oLock.Unlock();
    if (iDelivered)
        if (ZVBINConnectionManager *m = GetConnectionManager()) m->SignalReceived();
    if (bFrameRejected)
    {
        DropAfterRejectedFrame();
        return false;
    }
    // Emptied, the buffer keeps no more than its first storage
    if (iConsumed >= oReceive.GetDataSize())
    {
        oReceive.Empty(oReceive.GetCapacity() > kReceiveStart);
        CountReceiveStorage();
    }
    else if (iConsumed) oReceive.RemoveLeft(iConsumed);
    if (iConsumed || iReceived > 0)
    {
        RestartTimers();
        bWaiting = false;
    }
    return true;
}

// Collecting -------------------------------------------------------------------------------------

// The set the thread is not filling is drained; once it is empty in all three kinds while the
// thread's set holds bytes, the switch flips and the set the thread filled is drained at once
// (one hand-off: frames reach the update that follows their receipt)
bool ZVBINRequest::Take( int iKind )
{
    Buffer &oMain = iKind == kAIMessages ? static_cast<Buffer &>(oAIMessages) : iKind == kSessionFrames ? oSessionFrames : oVoiceFrames;
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        const bool bFillA0 = bFillA.load();
        InboundSet &d = aInbound[bFillA0 ? 1 : 0];                  // the set the thread is not filling
        InboundSet &o = aInbound[bFillA0 ? 0 : 1];
        if (!d.oLock.TryLock()) break;
        Buffer &oSet = iKind == kAIMessages ? static_cast<Buffer &>(d.oAIMessages) : iKind == kSessionFrames ? d.oSessionFrames : d.oVoiceFrames;
        if (const uint32_t n = oSet.GetDataSize())
        {
            // Into an empty buffer the storage changes hands: no copy, and nothing more held
            if (oMain.GetDataSize() == 0) oMain.Swap(oSet);
            else oMain.AddData(n, oSet.GetData());
            EmptyKeepingSmall(oSet, kKeptReceiveCapacity);
            iInboundBytes -= n;
            CountInboundStorage(bFillA0 ? 1 : 0);                   // the main thread's buffer counts with the update
        }
        const bool bDrained = d.oAIMessages.GetDataSize() == 0 && d.oSessionFrames.GetDataSize() == 0 && d.oVoiceFrames.GetDataSize() == 0;
        d.oLock.Unlock();
        if (!bDrained || !o.oLock.TryLock()) break;
        const bool bAny = o.oAIMessages.GetDataSize() || o.oSessionFrames.GetDataSize() || o.oVoiceFrames.GetDataSize();
        o.oLock.Unlock();
        if (!bAny) break;
        bFillA = !bFillA0;
    }
    return oMain.GetDataSize() != 0;
}

bool ZVBINRequest::TakeAIMessages( )    { return Take(kAIMessages); }
bool ZVBINRequest::TakeSessionFrames( ) { return bSessionBacklog || Take(kSessionFrames); }
bool ZVBINRequest::TakeVoiceFrames( )   { return Take(kVoiceFrames); }

// Disconnecting ----------------------------------------------------------------------------------

void ZVBINRequest::Disconnect( )
{
    if (!IsConnected()) return;
    NetworkEnvironment *e = pManager ? pManager->GetClientEnvironment() : nullptr;
    Game *g = e ? e->GetGame() : nullptr;
    if (g)
    {
        if (bOpenedHere)
        {
            // A leave for every local player: a distant player is another connection's to speak
            // for, and the server drops a request about a user not bound to this one
            Buffer oLeave;
            if (BuildRequest(kRequestLeave, kNoUser, 0, oLeave, false)) Queue(false, oLeave.GetDataSize(), oLeave.GetData(), false, 0);
        }
        if (ZVBINConnectionManager *m = GetConnectionManager()) m->RemoveConnection(this);
    }
    // The last send and the close happen with or without a game: a socket is never left behind.
    // What the thread took goes first; the queue follows only behind whole frames.
    oSendLock.lock();
    ZVBINOutgoingQueue &oTaken = OutgoingFrames(iQueueSide ^ 1);
    const uint64_t iTaken = oTaken.GetUnsentSize();
    const bool bWhole = iTaken == 0 || SendQueues(oTaken, nullptr) == int64_t(iTaken);
    if (bWhole) SendQueues(OutgoingFrames(iQueueSide), nullptr);
    oTaken.Clear(0);
    OutgoingFrames(iQueueSide).Clear(0);
    iSending = uint32_t(aOutgoingVoice[iQueueSide ^ 1].GetUnsentSize());
    oSendLock.unlock();
    CloseSocket();
}

}} // namespace Corvane::ClientCore
