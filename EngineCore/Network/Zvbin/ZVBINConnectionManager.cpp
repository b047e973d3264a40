#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "EngineCore/Network/NetworkEnvironment.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "EngineCore/Network/Http/LocalMachineAddress.h"
#include "Platform/Posix/Socket_Posix.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

static constexpr uint32_t kLogNetwork = 116;

ZVBINConnectionManager::~ZVBINConnectionManager( )
{
    bRestart = false;
    StopThread();
    DestroyListener();
    for (uint32_t i = 0; i < aAcceptedSockets.GetCount(); ++i) Socket_Posix::Close(aAcceptedSockets[i]);
    // Each connection leaves the list as it is destroyed
    while (!aConnections.IsEmpty())
    {
        ZVBINRequest *p = aConnections.GetLast();
        aConnections.RemoveLast();
        Memory::Delete(p);
    }
    for (uint32_t i = 0; i < aRetired.GetCount(); ++i) Memory::Delete(aRetired[i]);
    aRetired.RemoveAll();
    aMessageRoutes.RemoveAll();
    aVoiceRoutes.RemoveAll();
}

void ZVBINConnectionManager::SetFrameTag( const char *pTag )
{
    if (pTag == nullptr || std::strlen(pTag) != 4) return;
    std::memcpy(aFrameTag, pTag, 4);
}

// Thread control ----------------------------------------------------------------------------------

void ZVBINConnectionManager::StopThread( )
{
    bStop = true;
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool ZVBINConnectionManager::StartThread( )
{
    bStop = false;
    if (IsRunning()) return true;
    RefreshFacts();
    SetName("Relay");
    return Start();
}

void ZVBINConnectionManager::GrowSleep( )
{
    const uint32_t i = iSleep.load();
    if (i < 10) iSleep = i + 1;
}

void ZVBINConnectionManager::Lock( )
{
#ifndef NDEBUG
    // A wait counts when the thread stayed in one waiting phase from before the try to after it
    const uint32_t iBefore = iPhaseWord.load();
    if (oLock.TryLock()) return;
    const uint32_t iAfter = iPhaseWord.load();
    if (iBefore == iAfter && Thread::GetCallingThreadID() != iRelayThreadID.load())
    {
        if ((iAfter & 3u) == kPhaseConnecting) ++iLockWaitsConnecting;
        else if ((iAfter & 3u) == kPhasePolling) ++iLockWaitsPolling;
    }
#endif
    oLock.Lock();
}

void ZVBINConnectionManager::EnterPhase( Phase e )
{
#ifndef NDEBUG
    iPhaseWord = ((iPhaseWord.load() >> 2) + 1) << 2 | uint32_t(e);
#else
    (void)e;
#endif
}

// Main thread ------------------------------------------------------------------------------------

// With the thread stopped: nothing is in use
void ZVBINConnectionManager::DestroyConnections( )
{
    Lock();
    while (!aConnections.IsEmpty())
    {
        ZVBINRequest *p = aConnections.GetLast();
        aConnections.RemoveLast();
        Memory::Delete(p);                                          // leaves the (emptied) list and its routes
    }
    for (uint32_t i = 0; i < aRetired.GetCount(); ++i) Memory::Delete(aRetired[i]);
    aRetired.RemoveAll();
    aMessageRoutes.RemoveAll();
    aVoiceRoutes.RemoveAll();
    ++iRouteGeneration;
    pMessageConnection = nullptr;
    pVoiceConnection = nullptr;
    Unlock();
}

void ZVBINConnectionManager::ClearConnectionState( )
{
    if (pNetworkManager)
    {
        ServerTables &t = pNetworkManager->GetServerTables();
        t.iConnectedServerID = 0;
        t.iServerStatus = 0;
        t.iCurrentSessionID = 0;
        t.iSessionStatus = 0;
    }
    if (Kernel::NetworkInfos *p = Kernel::GetInstance()->GetNetworkInfos())
    {
        p->iCurrentServer = 0;
        p->iCurrentServerStatus = 0;
        p->iCurrentSession = 0;
        p->iCurrentSessionStatus = 0;
    }
}

void ZVBINConnectionManager::CreateClientConnections( )
{
    Lock();
    ZVBINRequest *aOld[2] = { pMessageConnection, pVoiceConnection };
    pMessageConnection = nullptr;
    pVoiceConnection = nullptr;
    for (ZVBINRequest *p : aOld)
        if (p) { aConnections.Remove(p); Memory::Delete(p); }
    if (pNetworkManager)
    {
        pMessageConnection = Memory::New<ZVBINRequest>(pNetworkManager, iTransport, -1);
        pVoiceConnection = Memory::New<ZVBINRequest>(pNetworkManager, iTransport, -1);
        pMessageConnection->SetConnectionKind(ZVBINRequest::kKindMessageConnection);
        pVoiceConnection->SetConnectionKind(ZVBINRequest::kKindVoice);
        aConnections.Add(pMessageConnection);
        aConnections.Add(pVoiceConnection);
    }
    Unlock();
}

void ZVBINConnectionManager::DestroyListener( )
{
    if (pListener == nullptr) return;
    pListener->CloseSocket();
    Memory::Delete(pListener);
    pListener = nullptr;
}

// The thread reads the listener: it is stopped while the listener changes
void ZVBINConnectionManager::StartServer( int32_t iPort )
{
    const bool bWasRunning = IsRunning();
    StopThread();
    bStop = false;
    if (iPort <= 0 || iPort > 0xFFFF)
    {
        bServer = false;
        DestroyListener();
        ClearConnectionState();
        if (iPort != 0 && bWasRunning) StartThread();
        return;
    }
    if (pListener) pListener->CloseSocket();
    else pListener = Memory::New<ZVBINRequest>(pNetworkManager, iTransport, -1);
    if (!pListener->CreateListener(uint16_t(iPort)) || pNetworkManager == nullptr)
    {
        if (bWasRunning) StartThread();
        return;
    }
    bServer = true;
    char aPort[16];
    std::snprintf(aPort, sizeof(aPort), ":%d", int(iPort));
    const String sKey = pListener->GetHost() + String(aPort);
    const uint32_t iServerID = Crc32::Compute(sKey.GetSafeBuffer(), 0);
    const uint32_t iSessionID = Crc32::Compute(kDefaultChannel, 0);
    ServerTables &t = pNetworkManager->GetServerTables();
    if (!t.aServers.Contains(iServerID)) t.aServers.AddEmpty(iServerID);
    if (ServerInfos *p = t.aServers.Get(iServerID))
    {
        p->iKey = iServerID;
        p->sName = sKey;
        p->sSession = String(kDefaultChannel);
        if (!p->aSessions.Contains(iSessionID)) p->aSessions.AddEmpty(iSessionID);
        if (SessionInfos *q = p->aSessions.Get(iSessionID)) q->sName = String(kDefaultChannel);
    }
    t.iConnectedServerID = iServerID;
    t.iCurrentSessionID = iSessionID;
    t.iServerStatus = 2;
    t.iSessionStatus = 1;
    if (Kernel::NetworkInfos *k = Kernel::GetInstance()->GetNetworkInfos())
    {
        if (!k->aServers.Contains(iServerID)) k->aServers.AddEmpty(iServerID);
        if (Kernel::ServerInfos *p = k->aServers.Get(iServerID))
        {
            p->sName = sKey;
            if (!p->aSessions.Contains(iSessionID)) p->aSessions.AddEmpty(iSessionID);
            if (Kernel::SessionInfos *q = p->aSessions.Get(iSessionID)) q->sName = String(kDefaultChannel);
        }
        k->iCurrentServer = iServerID;
        k->iCurrentSession = iSessionID;
        k->iCurrentServerStatus = 2;
        k->iCurrentSessionStatus = 1;
    }
    if (pMessageConnection == nullptr || pVoiceConnection == nullptr) CreateClientConnections();
    for (ZVBINRequest *p : { pMessageConnection, pVoiceConnection })
        if (p) { p->SetClientSideVersion(2); p->SetServerSideVersion(2); }
    NetworkEnvironment *e = pNetworkManager->GetClientEnvironment();
    Game *g = e ? e->GetGame() : nullptr;
    if (g && pMessageConnection) pMessageConnection->SendRequest(false, 0, ZVBINRequest::kRequestHello, g->GetDefaultPlayerID());
    StartThread();
}

void ZVBINConnectionManager::StartServerScan( int32_t iPort )
{
    if (iPort == 0 && iTransport == 1) StopThread();
    if (pNetworkManager) iScanNetworkStatus = pNetworkManager->GetServerTables().iNetworkStatus;
    iScanHost = 1;
    iScanPort = iPort;
    StartThread();
}

void ZVBINConnectionManager::ApplyScanResult( )
{
    if (pNetworkManager) iScanNetworkStatus = pNetworkManager->GetServerTables().iNetworkStatus;
    if (!bScanDone.exchange(false) || pNetworkManager == nullptr) return;
    oAcceptLock.Lock();
    const String sFound = sScanFound;
    const int32_t iPort = iScanFoundPort;
    sScanFound = String();
    oAcceptLock.Unlock();
    ServerTables &t = pNetworkManager->GetServerTables();
    if (!sFound.IsEmpty())
    {
        const uint32_t iID = ServerTables::GetKey(sFound);
        if (!t.aServers.Contains(iID)) t.aServers.AddEmpty(iID);
        if (ServerInfos *p = t.aServers.Get(iID))
        {
            p->iKey = iID;
            p->sHost = sFound;
            p->sName = sFound;
            p->iPort = iPort;
            p->sSession = String(kDefaultChannel);
        }
    }
    t.iNetworkStatus = ServerTables::kStatusSearchFinished;
    iScanNetworkStatus = t.iNetworkStatus;
}

// Addresses travel in network order: the first byte in memory is the first of the dotted form
static uint32_t ToHostOrder( uint32_t iAddress )
{
    uint8_t a[4];
    std::memcpy(a, &iAddress, 4);
    return (uint32_t(a[0]) << 24) | (uint32_t(a[1]) << 16) | (uint32_t(a[2]) << 8) | a[3];
}

static uint32_t ToNetworkOrder( uint32_t iHostOrder )
{
    const uint8_t a[4] = { uint8_t(iHostOrder >> 24), uint8_t(iHostOrder >> 16), uint8_t(iHostOrder >> 8), uint8_t(iHostOrder) };
    uint32_t i;
    std::memcpy(&i, a, 4);
    return i;
}

static bool IsScannable( uint32_t iHostOrder )
{
    return (iHostOrder >> 24) == 10 || (iHostOrder >> 24) == 127 || (iHostOrder >> 20) == 0xAC1 || (iHostOrder >> 16) == 0xC0A8;
}

// A one-second probe, then a ping on a second socket that must get any reply
bool ZVBINConnectionManager::ProbeServer( uint32_t iAddress, uint16_t iPort )
{
    const int iProbe = Socket_Posix::CreateTCPSocket(1);
    if (iProbe == -1) return false;
    const bool bOpen = Socket_Posix::Connect(iProbe, iAddress, iPort);
    Socket_Posix::Close(iProbe);
    if (!bOpen) return false;
    const uint32_t iTimeout = GetSocketTimeout();
    const int s = Socket_Posix::CreateTCPSocket(iTimeout ? iTimeout : 1);
    if (s == -1) return false;
    bool bAnswered = false;
    if (Socket_Posix::Connect(s, iAddress, iPort))
    {
        ZVBINRequest oPing(pNetworkManager, iTransport, -1);
        Buffer oBytes;
        oPing.BuildThreadRequest(ZVBINRequest::kRequestPing, 0, oBytes);
        uint8_t c;
        bAnswered = Socket_Posix::Send(s, oBytes.GetData(), oBytes.GetDataSize()) == ssize_t(oBytes.GetDataSize())
                 && Socket_Posix::WaitReadable(s, (iTimeout ? iTimeout : 1) * 1000) == 1 && Socket_Posix::ReceiveNow(s, &c, 1) == 1;
    }
    Socket_Posix::Close(s);
    return bAnswered;
}

static std::atomic<ZVBINConnectionManager::ScanProbe> pScanProbe { nullptr };

void ZVBINConnectionManager::SetScanProbe( ScanProbe p ) { pScanProbe = p; }

void ZVBINConnectionManager::ScanStep( )
{
    const int32_t iPort = iScanPort.load();
    if (iScanNetworkStatus.load() != ServerTables::kStatusPending)
    {
        iScanHost = 1;
        iScanPort = -1;
        return;
    }
    if (iPort == -1) { bScanDone = true; return; }
    const int32_t iHost = iScanHost.load();
    if (iHost > kLastScanHost)
    {
        iScanPort = -1;
        bScanDone = true;
        return;
    }
    uint32_t iLocal = GetLocalAddress();
    if (iLocal == 0) Socket_Posix::ParseDottedAddress("127.0.0.1", iLocal);
    const uint32_t iHostOrder = ToHostOrder(iLocal);
    if (iLocal != 0xFFFFFFFFu && IsScannable(iHostOrder) && iPort > 0 && iPort <= 0xFFFF)
    {
        // Every host number once: a server on .127 is found like any other
        const uint32_t iCandidate = ToNetworkOrder((iHostOrder & 0xFFFFFF00u) | uint32_t(iHost));
        const ScanProbe pProbe = pScanProbe.load();
        if (pProbe ? pProbe(iCandidate, uint16_t(iPort)) : ProbeServer(iCandidate, uint16_t(iPort)))
        {
            oAcceptLock.Lock();
            sScanFound = Socket_Posix::FormatAddress(iCandidate);
            iScanFoundPort = iPort;
            oAcceptLock.Unlock();
            iScanPort = -1;
            bScanDone = true;
        }
    }
    iScanHost = iHost + 1;
}

void ZVBINConnectionManager::WrapAcceptedSockets( )
{
    if (!oAcceptLock.TryLock()) return;                             // never waits on the thread
    // Held until they are in the list: the thread counts them against the limits meanwhile (it
    // only try-locks it and accepts at its next turn)
    for (uint32_t i = 0; i < aAcceptedSockets.GetCount(); ++i)
    {
        ZVBINRequest *p = Memory::New<ZVBINRequest>(pNetworkManager, iTransport, aAcceptedSockets[i]);
        p->SetOpenedHere(false);
        AddConnection(p);
    }
    aAcceptedSockets.RemoveAll(false);
    oAcceptLock.Unlock();
}

bool ZVBINConnectionManager::StopForChange( )
{
    const bool bWasRunning = IsRunning();
    StopThread();
    return bWasRunning;
}

void ZVBINConnectionManager::Restart( bool bRunAfter )
{
    const bool bWasRunning = bRunAfter;
    StopThread();
    bEndedOnItsOwn = false;
    bServer = false;
    DestroyListener();
    bClearStatePosted = false;
    ClearConnectionState();
    DestroyConnections();
    CreateClientConnections();
    if (bWasRunning) StartThread();
}

void ZVBINConnectionManager::SetHost( const String &sHost, int32_t iPort )
{
    bRestart = false;
    StopThread();
    bRestart = true;
    bEndedOnItsOwn = false;
    bClearStatePosted = false;
    DestroyConnections();
    CreateClientConnections();
    const bool bOff = sHost.IsEmpty() || iPort < 0 || iPort > 0xFFFF;
    const uint16_t iTo = bOff ? ZVBINRequest::kNoPort : uint16_t(iPort);
    if (pMessageConnection) pMessageConnection->SetHost(sHost, iTo);
    if (pVoiceConnection) pVoiceConnection->SetHost(sHost, iTo);
    if (bOff)
    {
        Disconnect();
        return;
    }
    StartThread();
}

// For good: no listener, no server switch, no connection state; the thread stays stopped
void ZVBINConnectionManager::Disconnect( )
{
    DestroyListener();
    bServer = false;
    ClearConnectionState();
    bStop = true;
}

bool ZVBINConnectionManager::WaitForReceived( uint32_t iMicroseconds )
{
    if (oReceived.IsSignalled()) return true;
    Socket_Posix::WaitEntry w;
    w.iSocket = oReceived.GetDescriptor();
    w.bRead = true;
    return Socket_Posix::WaitReady(&w, 1, iMicroseconds) > 0 || oReceived.IsSignalled();
}

void ZVBINConnectionManager::Update( )
{
    if (oReceived.IsSignalled()) oReceived.Drain();                 // what came before is taken below
    RefreshFacts();
    FollowConnectionCount();
    if (bClearStatePosted.exchange(false)) ClearConnectionState();
    ApplyScanResult();
    if (!bStop.load()) WrapAcceptedSockets();
    NetworkEnvironment *e = pNetworkManager ? pNetworkManager->GetClientEnvironment() : nullptr;
    Game *g = e ? e->GetGame() : nullptr;
    MessageManager *pMessages = g ? g->GetMessageManager() : nullptr;
    aUserList.Reserve(aConnections.GetCount() + aUserChannels.GetCount());
    if (!aRetired.IsEmpty())
    {
        Lock();
        FreeRetired();
        Unlock();
    }
    String sWarning;
    HoldWakes();
    for (uint32_t i = 0; i < aConnections.GetCount(); )
    {
        ZVBINRequest *p = aConnections[i];
        // Closed, or a peer's connection the frame reader or the socket put in error: freed
        if (p->IsClosed() || (p->HasError() && !p->IsOpenedHere()))
        {
            while (p->TakePostedWarning(sWarning)) Log::Warning(kLogNetwork, sWarning.GetBuffer());
            if (p->TakeCloseReason(sWarning)) Log::Warning(kLogNetwork, sWarning.GetBuffer());
            Lock();                                                 // the thread takes or gives back nothing meanwhile
            if (p == pMessageConnection) pMessageConnection = nullptr;
            if (p == pVoiceConnection) pVoiceConnection = nullptr;
            if (p->IsInUse())
            {
                // The thread still polls or connects it: it leaves the list, its users and routes
                // now, and is freed once given back
                RemoveConnection(p);
                aRetired.Add(p);
            }
            else Memory::Delete(p);                                 // leaves the list, its users and routes
            Unlock();
            continue;
        }
        while (p->TakePostedWarning(sWarning)) Log::Warning(kLogNetwork, sWarning.GetBuffer());
        if (p->TakeSessionFrames()) p->HandleSessionFrames();
        if (p->TakeAIMessages())
        {
            if (pMessages) pMessages->SendAIMessageBuffer(p->GetAIMessages());
            Buffer &oTaken = p->GetAIMessages();
            oTaken.Empty(oTaken.GetCapacity() > ZVBINRequest::kKeptReceiveCapacity);
        }
        if (p->TakeVoiceFrames()) p->HandleVoiceFrames();
        // Handling may have destroyed connections: the index only moves on when this one is still here
        if (i < aConnections.GetCount() && aConnections[i] == p)
        {
            p->CountMainStorage();
            ++i;
        }
    }
    ReleaseWakes();
    if (iGivenBack.load() >= kReleaseAfter && oReleaseTimer.UpdateAndGetDt() >= 1.0f)
    {
        iGivenBack = 0;
        oReleaseTimer.Reset();
        Memory::ReleaseFreePages();
    }
    // A manager whose thread ended on its own (a lost server) starts afresh
    if (bStop.load() && !IsRunning() && bEndedOnItsOwn.load() && !bDisconnectRequested && !aConnections.IsEmpty())
    {
        bEndedOnItsOwn = false;
        Restart();
    }
    if (bDisconnectRequested)
    {
        bDisconnectRequested = false;
        SetHost(String(), -1);
    }
}

void ZVBINConnectionManager::FreeRetired( )
{
    for (uint32_t i = aRetired.GetCount(); i-- > 0; )
    {
        ZVBINRequest *p = aRetired[i];
        if (p->IsInUse()) continue;
        aRetired.RemoveAt(i);
        Memory::Delete(p);
    }
}

// Relay thread -----------------------------------------------------------------------------------

uint32_t ZVBINConnectionManager::Run( )
{
    return iTransport == 1 ? RunSockets() : 0;
}

void ZVBINConnectionManager::RestartPingTimer( )
{
    std::lock_guard<std::mutex> oLock(oPingLock);
    oPingTimer.Reset();
}

float ZVBINConnectionManager::UpdatePingTimer( )
{
    std::lock_guard<std::mutex> oLock(oPingLock);
    oPingTimer.Update();
    return oPingTimer.GetElapsed();
}

static void LocalUsers( const Array<ZVBINConnectionManager::PlayerEntry, 0> &aPlayers, Array<uint32_t, 0> &aOut )
{
    aOut.RemoveAll(false);
    for (uint32_t i = 0; i < aPlayers.GetCount(); ++i)
        if (aPlayers[i].bLocal) aOut.Add(aPlayers[i].iUserID);
}

// Outside the lock (a connect may wait the socket time-out). A watched connection then says hello
// and asks for the channel list for every local user. These go ahead of what was queued before
// (pings and messages the lost connection did not send): a server takes nothing but its admission
// from a new peer. A connection that had a socket before reopens the session: with a current
// session each user joins it again and tells its scene, under the id the server names in its
// answer to this socket's hello (a new peer's user is not the old one's to the server, which
// drops what the old id says on it).
bool ZVBINConnectionManager::ServeConnection( ZVBINRequest *p, bool bReconnect, const Array<PlayerEntry, 0> &aPlayers )
{
    const bool bReopen = bReconnect || p->HasOpenedBefore();
    const bool bConnected = bReconnect ? p->Reconnect() : p->Connect();
    if (bConnected && (p->GetConnectionKind() & ZVBINRequest::kKindWatched))
    {
        Array<uint32_t, 0> aUsers;
        LocalUsers(aPlayers, aUsers);
        static const uint32_t aCodes[2] = { ZVBINRequest::kRequestHello, ZVBINRequest::kRequestChannelList };
        // Before the hellos leave: no answer comes first
        if (bReopen) p->SetRejoinUsers(aUsers.GetCount() ? &aUsers[0] : nullptr, aUsers.GetCount());
        if (!aUsers.IsEmpty()) p->QueueRequestsForUsers(aCodes, 2, &aUsers[0], aUsers.GetCount(), true);
    }
    return bConnected;
}

// Under the lock. A connection idle past the socket time-out is pinged; still silent (or without a
// socket) past the time-out once more, it counts a time-out: a client reconnects at the first two,
// the third closes it (and stops a client's thread), one line naming the peer or server and what
// the three met (silence, a connect that failed, a socket reset or closed by the peer). A
// connection this side stopped reading while the peer's bytes wait is not silent: no time-out
// counts (a reconnect would throw away what waits). A connected client also pings every 10 s.
bool ZVBINConnectionManager::WatchConnection( ZVBINRequest *p, const Array<PlayerEntry, 0> &aPlayers )
{
    const float fTimeout = float(GetSocketTimeout());
    const bool bClient = p->IsOpenedHere() && !bServer;
    bool bReconnect = false;
    Array<uint32_t, 0> aUsers;
    if (p->UpdateIdleTimer() > fTimeout)
    {
        if (!p->IsConnected() || p->IsWaiting())
        {
            if (p->UpdateReplyTimer() > fTimeout)
            {
                if (!p->IsHeardUnread())
                {
                    const uint32_t iCount = p->GetIdleCount() + 1;
                    p->SetIdleCount(iCount);
                    p->NoteTimeOutMet(iCount);
                    if (iCount >= kMaxTimeOuts)
                    {
                        p->CloseForTimeout(p->DescribeTimeOuts().GetSafeBuffer(), fTimeout);
                        if (!bServer) { bEndedOnItsOwn = true; bStop = true; }
                        return false;
                    }
                    bReconnect = bClient;
                }
                p->RestartTimers();
                p->SetWaiting(false);
            }
        }
        else
        {
            p->RestartTimers();
            LocalUsers(aPlayers, aUsers);
            const uint32_t iPing = ZVBINRequest::kRequestPing;
            if (!aUsers.IsEmpty()) p->QueueRequestsForUsers(&iPing, 1, &aUsers[0], aUsers.GetCount());
            p->SetWaiting(true);
        }
    }
    if (bClient && p->IsConnected() && !bReconnect)
    {
        // Until a round-trip time is known the first ping is repeated once a second, not every turn
        const float fPing = UpdatePingTimer();
        if (fPing > kPingPeriod || (fRoundTripTime.load() < 0.0f && fPing > kFirstPingPeriod))
        {
            LocalUsers(aPlayers, aUsers);
            const uint32_t iPing = ZVBINRequest::kRequestPing;
            if (!aUsers.IsEmpty()) p->QueueRequestsForUsers(&iPing, 1, &aUsers[0], aUsers.GetCount());
            else RestartPingTimer();
        }
    }
    return bReconnect;
}

// The hello time-out counts the peer's time, not the host's: a hello that came in time is heard
// even when it waits for a busy host's update, or still lies unread in the socket because this
// turn came late (it is read in this very turn), up to the longer limit. A peer with nothing
// waiting goes.
void ZVBINConnectionManager::WatchHello( ZVBINRequest *p )
{
    const float fWaited = p->UpdateHelloTimer();
    if (fWaited <= kHelloTimeout) return;
    if (fWaited > kHelloAnswerTimeout)
    {
        p->CloseForTimeout("its hello not answered within the longer time-out", kHelloAnswerTimeout);
        return;
    }
    // A peer held for its admission was read up to its hello: what waits behind it is no hello
    if (p->AwaitsSessionAnswer() || (!p->IsHeldForAdmission() && p->HasUnreadBytes())) return;
    p->CloseForTimeout("not admitted within the hello time-out", kHelloTimeout);
}

static std::atomic<ZVBINConnectionManager::TurnHook> pTurnHook { nullptr };

void ZVBINConnectionManager::SetTurnHook( TurnHook p ) { pTurnHook = p; }

int ZVBINConnectionManager::WaitForWork( Array<Socket_Posix::WaitEntry, 0> &aWait, uint32_t iMicroseconds )
{
    for (uint32_t i = 0; i < aWait.GetCount(); ++i)
    {
        aWait[i].bReadable = false;
        aWait[i].bWritable = false;
        aWait[i].bInvalid = false;
    }
    EnterPhase(kPhasePolling);
    const int n = Socket_Posix::WaitReady(&aWait[0], aWait.GetCount(), iMicroseconds);
    EnterPhase(kPhaseOther);
    if (n > 0 && aWait.GetLast().bReadable)
    {
        // A frame was queued: it is sent in this turn
        oWake.Drain();
        iSleep = 0;
    }
    return n;
}

// Every peer waiting on the listener, each counted against the limits: past the share of the
// limit that peers still to say hello may take, the oldest of them makes room (a flood of silent
// connections never keeps an admitted peer out); past the limit itself the new one is closed.
void ZVBINConnectionManager::AcceptPeers( )
{
    static constexpr uint32_t kMaxAcceptsPerTurn = 256;
    if (!oAcceptLock.TryLock()) return;                             // the update wraps what came: next turn
    for (uint32_t iAccepted = 0; iAccepted < kMaxAcceptsPerTurn; ++iAccepted)
    {
        const int s = Socket_Posix::AcceptNow(pListener->GetSocket());
        if (s == -1) break;
        const uint32_t iLimit = iConnectionLimit.load(), iShare = GetUnadmittedLimit();
        Lock();
        uint32_t nOpen = aAcceptedSockets.GetCount(), nWaiting = aAcceptedSockets.GetCount();
        ZVBINRequest *pOldest = nullptr;
        for (uint32_t i = 0; i < aConnections.GetCount(); ++i)
        {
            ZVBINRequest *p = aConnections[i];
            if (p->IsClosed()) continue;
            ++nOpen;
            if (p->IsOpenedHere() || p->IsAdmitted()) continue;
            ++nWaiting;
            if (pOldest == nullptr) pOldest = p;
        }
        if (nWaiting >= iShare)
        {
            // The one that makes room no longer counts as open
            bool bMadeRoom = true;
            if (pOldest) pOldest->SetClosed(true);                  // freed by the next update
            else if (!aAcceptedSockets.IsEmpty())
            {
                Socket_Posix::Close(aAcceptedSockets[0]);
                aAcceptedSockets.RemoveAt(0);
            }
            else bMadeRoom = false;
            if (bMadeRoom) --nOpen;
        }
        Unlock();
        if (nOpen >= iLimit) Socket_Posix::Close(s);
        else
        {
            Socket_Posix::SetSendBufferSize(s, kPeerSendBuffer);
            aAcceptedSockets.Add(s);
        }
    }
    oAcceptLock.Unlock();
}

uint32_t ZVBINConnectionManager::GetPendingPeerCount( )
{
    oAcceptLock.Lock();
    const uint32_t n = aAcceptedSockets.GetCount();
    oAcceptLock.Unlock();
    return n;
}

// The peer holding the most unfinished bytes is cut off until the bytes fit with a sixteenth of
// the budget to spare (a flood is cut off a few peers at a time, not at every read): its receive
// buffer is freed at once and its count given back (what waits in its inbound sets goes when the
// update frees it). Only peers are cut off: this side's own connections wait.
bool ZVBINConnectionManager::MakeReceiveRoom( ZVBINRequest *p, uint64_t n )
{
    const uint64_t iBudget = iReceiveBudget.load();
    if (HasReceiveRoomFor(n)) return true;
    const int64_t iTarget = int64_t(iBudget - iBudget / 16);
    Lock();
    bool bRoom = true;
    while (bRoom && iReceiveHeld.load() + int64_t(n) > iTarget)
    {
        ZVBINRequest *pMost = nullptr;
        uint64_t iMost = 0;
        for (uint32_t i = 0; i < aConnections.GetCount(); ++i)
        {
            ZVBINRequest *q = aConnections[i];
            if (q->IsClosed() || q->IsOpenedHere()) continue;
            const uint64_t iUnfinished = q->GetUnfinishedBytes();
            if (iUnfinished > iMost) { iMost = iUnfinished; pMost = q; }
        }
        if (pMost == nullptr) break;
        pMost->CloseForBudget(iBudget);
        bRoom = pMost != p;
    }
    bRoom = bRoom && iReceiveHeld.load() + int64_t(n) <= int64_t(iBudget);
    Unlock();
    return bRoom;
}

// The relay thread leaves a paused read out of its wait until the budget has room for it: the
// update that frees that room (frames taken, a connection gone) ends the wait at once. The thread
// publishes what it waits for before it checks the count one last time, and a freeing thread
// changes the count before it reads that, so one of the two always sees the other.
void ZVBINConnectionManager::CountReceiveHeld( int64_t n )
{
    const int64_t iHeld = iReceiveHeld += n;
    if (n >= 0) return;
    iGivenBack += uint64_t(-n);
    const uint64_t iAwaited = iRoomAwaited.load();
    if (iAwaited != 0 && iHeld + int64_t(iAwaited) <= int64_t(iReceiveBudget.load()) && iRoomAwaited.exchange(0) != 0) WakeThread();
}

// Drained queues keep at most a sixteenth of the budget, shared among the connections that send (a
// loop-back never queues); worked out again when the connection count or the budget changed
void ZVBINConnectionManager::FollowConnectionCount( bool bForce )
{
    if (!bForce && aConnections.GetCount() == iFollowedCount) return;
    iFollowedCount = aConnections.GetCount();
    uint64_t n = 1;
    for (uint32_t i = 0; i < aConnections.GetCount(); ++i) n += !aConnections[i]->IsLoopBack();
    const uint64_t iShare = iSendBudget.load() / 16 / n;
    iKeptQueueCapacity = uint32_t(iShare < ZVBINRequest::kKeptQueueCapacity ? iShare : ZVBINRequest::kKeptQueueCapacity);
}

// Past the budget the connections that stopped taking bytes go first: the one whose sends made no
// progress for the most relay turns (a reader that takes bytes stays up to date however much waits
// for it), among equals the one holding the most unsent bytes. What cut-off connections still hold
// (the side the relay thread took, until it gives it back) counts as gone, its shared copies at
// most once in all, so that a cut-off is never followed by more for the same bytes.
void ZVBINConnectionManager::KeepSendBudget( )
{
    const uint64_t iBudget = iSendBudget.load();
    const int64_t iTarget = int64_t(iBudget - iBudget / 16);
    Lock();
    int64_t iOwn = 0, iGoingOwn = 0, iGoingShared = 0;
    for (uint32_t i = 0; i < aConnections.GetCount(); ++i)
    {
        const ZVBINRequest *p = aConnections[i];
        const int64_t n = p->GetSendStorage();
        iOwn += n;
        if (p->IsClosed()) { iGoingOwn += n; iGoingShared += p->GetSendingSharedBytes(); }
    }
    // The shared copies are what the count holds beyond the queues' own storage
    auto Going = [&] { return iGoingOwn + std::min(iGoingShared, std::max<int64_t>(0, iSendHeld.load() - iOwn)); };
    while (iSendHeld.load() - Going() > iTarget)
    {
        ZVBINRequest *pStalled = nullptr;
        uint64_t iOldest = 0;
        uint32_t iMost = 0;
        for (uint32_t i = 0; i < aConnections.GetCount(); ++i)
        {
            ZVBINRequest *q = aConnections[i];
            if (q->IsClosed() || !q->HasOutgoing()) continue;
            const uint64_t iProgress = q->GetSendProgress();
            if (pStalled && iProgress > iOldest) continue;
            const uint32_t iUnsent = q->GetOutgoingSize();
            if (iUnsent == 0 || (pStalled && iProgress == iOldest && iUnsent <= iMost)) continue;
            pStalled = q;
            iOldest = iProgress;
            iMost = iUnsent;
        }
        if (pStalled == nullptr) break;
        const int64_t iBefore = pStalled->GetSendStorage();
        pStalled->CloseForSendBudget(iBudget);
        const int64_t iAfter = pStalled->GetSendStorage();
        iOwn -= iBefore - iAfter;
        iGoingOwn += iAfter;
        iGoingShared += pStalled->GetSendingSharedBytes();
    }
    Unlock();
}

bool ZVBINConnectionManager::MayCarryVoiceOf( const ZVBINRequest *p, uint32_t iUserID )
{
    Lock();
    ZVBINRequest *const *pp = aMessageRoutes.Get(iUserID);
    ZVBINRequest *const *pv = aVoiceRoutes.Get(iUserID);
    const ZVBINRequest *pMessages = pp && *pp && !(*pp)->IsClosed() ? *pp : nullptr;
    const ZVBINRequest *pVoice = pv && *pv && !(*pv)->IsClosed() ? *pv : nullptr;
    const bool bMay = pMessages != nullptr && pMessages != p && p->GetPeerAddress() != 0
                   && pMessages->GetPeerAddress() == p->GetPeerAddress() && (pVoice == nullptr || pVoice == p);
    Unlock();
    return bMay;
}

uint32_t ZVBINConnectionManager::RunSockets( )
{
    static constexpr uint32_t kMaxSockets = 1024;
    iRelayThreadID = Thread::GetCallingThreadID();
    Array<PlayerEntry, 0> aPlayers;
    uint32_t iPlayersSeen = 0;                                      // no generation: copied at the first turn
    Array<ZVBINRequest *, 0> aToConnect;
    Array<bool, 0> aReconnect;
    Array<ZVBINRequest *, 0> aPolled;
    Array<Socket_Posix::WaitEntry, 0> aWait;
    Socket_Posix::WaitEntry oWakeEntry;
    oWakeEntry.iSocket = oWake.GetDescriptor();
    oWakeEntry.bRead = true;
    while (!bStop.load())
    {
        iSendTurn.fetch_add(1, std::memory_order_relaxed);
        if (const TurnHook h = pTurnHook.load()) h();
        if (iScanPort.load() != -1)
        {
            ScanStep();
            if (bStop.load()) break;
        }
        if (pListener)
        {
            if (!pListener->IsConnected()) { bEndedOnItsOwn = true; bStop = true; break; }
            AcceptPeers();
        }
        CopyPlayerTableIfChanged(aPlayers, iPlayersSeen);
        aWait.RemoveAll(false);
        // Time-outs, pings, and the connections to (re)connect: chosen under the lock
        bool bPeerToCutOff = false;                                 // a read past the budget may cut off a peer
        Lock();
        for (uint32_t i = 0; i < aConnections.GetCount() && !bStop.load(); ++i)
        {
            ZVBINRequest *p = aConnections[i];
            if (p->IsClosed()) continue;
            if (!p->IsOpenedHere() && p->GetUnfinishedBytes() > 0) bPeerToCutOff = true;
            // A peer that has not said hello in time goes
            if (!p->IsOpenedHere() && !p->IsAdmitted())
            {
                WatchHello(p);
                continue;
            }
            // A client connection pointed at no server, or a server's own pair (it loops back): nothing to do
            if (p->IsOpenedHere() && (!p->IsRemote() || bServer)) continue;
            // The voice connection after its users' ids changed (nothing holds it here)
            if (p == pVoiceConnection && p->TakeStartOver()) p->StartOver();
            bool bReconnect = false;
            if (p->GetConnectionKind() & ZVBINRequest::kKindWatched) bReconnect = WatchConnection(p, aPlayers);
            // A connection that is not watched (voice) lost soon after its connect: its wait ends
            // once the time-out passed
            else if (p->IsPacedAfterLoss() && p->UpdateReplyTimer() > float(GetSocketTimeout())) p->SetWaiting(false);
            if (p->IsClosed()) continue;
            const bool bConnect = !bReconnect && p->IsOpenedHere() && !p->IsConnected() && !p->IsWaiting()
                               && !(p->GetConnectionKind() == ZVBINRequest::kKindVoice && !p->HasOutgoing());
            if (!bReconnect && !bConnect) continue;
            p->SetConnecting(true);
            p->SetInUse(true);
            aToConnect.Add(p);
            aReconnect.Add(bReconnect);
        }
        Unlock();
        // Connecting, outside the lock: the main thread's table changes never wait for it
        if (!aToConnect.IsEmpty())
        {
            EnterPhase(kPhaseConnecting);
            for (uint32_t i = 0; i < aToConnect.GetCount(); ++i)
                if (!bStop.load()) ServeConnection(aToConnect[i], aReconnect[i], aPlayers);
            EnterPhase(kPhaseOther);
        }

        // The connected connections are taken for the wait and its transfers, which run without
        // the lock; the connects are given back in the same hold
        Lock();
        for (uint32_t i = 0; i < aToConnect.GetCount(); ++i)
        {
            if (aToConnect[i]->IsCutOff()) aToConnect[i]->DropSendingSide();
            aToConnect[i]->SetConnecting(false);
            aToConnect[i]->SetInUse(false);
        }
        aToConnect.RemoveAll(false);                                // given back: the update may free them
        aReconnect.RemoveAll(false);
        aPolled.RemoveAll(false);
        // Peers awaiting their admission come first in the pass (they send little by then): a
        // flood of busy peers never holds a guest's hello back past its time-out
        uint64_t iRoomWanted = 0;                                   // the least room a read left out waits for
        for (uint32_t i = 0, n = aConnections.GetCount(); !bStop.load() && i < 2 * n && aWait.GetCount() < kMaxSockets; ++i)
        {
            ZVBINRequest *p = aConnections[i % n];
            if (p->IsClosed() || !p->IsConnected() || p->HasError() || (i < n ? !p->IsAwaitingAdmission() : p->IsInUse())) continue;
            Socket_Posix::WaitEntry w;
            w.iSocket = p->GetSocket();
            // Held for its admission: not read until the update admitted it. Past its backlog of
            // session frames: not read until the updates drained it (its socket slows the sender)
            w.bRead = !(p->IsHeldForAdmission() && !p->MayResumeAfterAdmission()) && !p->IsSessionBacklogFull();
            // Paused past the budget: read again once the budget has room for what the read needs,
            // or while a peer holds unfinished bytes that the read would cut off; its readable
            // socket never ends the wait before
            if (w.bRead && p->IsReadPaused())
            {
                const uint64_t iNeed = std::max<uint64_t>(p->GetReadRoomNeed(), 1);
                w.bRead = HasReceiveRoomFor(iNeed) || (bPeerToCutOff && HasReceiveRoom());
                if (!w.bRead && (iRoomWanted == 0 || iNeed < iRoomWanted)) iRoomWanted = iNeed;
            }
            w.bWrite = p->HasOutgoing();                            // a writable socket with nothing to send is no activity
            aWait.Add(w);
            aPolled.Add(p);
            p->SetInUse(true);
        }
        Unlock();
        if (bStop.load()) break;
        // The wait: at most the pass interval (0 right after a pass that moved data), cut short by
        // the sockets, a peer at the listener or a queued frame
        const uint32_t iListenerEntry = aWait.GetCount();
        if (pListener)
        {
            Socket_Posix::WaitEntry w;
            w.iSocket = pListener->GetSocket();
            w.bRead = true;
            aWait.Add(w);
        }
        aWait.Add(oWakeEntry);
        // A read left out for the budget: the room freed for it meanwhile ends the wait
        iRoomAwaited = iRoomWanted;
        const uint32_t iWait = iRoomWanted != 0 && HasReceiveRoomFor(iRoomWanted) ? 0 : iSleep.load() * 1000u;
        const bool bWoken = WaitForWork(aWait, iWait) > 0 && aWait.GetLast().bReadable;
        iRoomAwaited = 0;
        bool bMoved = bWoken || (pListener && aWait[iListenerEntry].bReadable);
        for (uint32_t i = 0; i < aPolled.GetCount(); ++i)
        {
            const Socket_Posix::WaitEntry &w = aWait[i];
            ZVBINRequest *p = aPolled[i];
            if (w.bInvalid || p->IsClosed()) continue;             // a closed one sends nothing more
            // After a wake a queue goes out now: a socket with room takes it without another wait
            const bool bQueued = bWoken && p->HasQueuedOutput();
            // A peer held for its admission is read again once admitted and the frames in front
            // were handled: what it holds goes first (a hang-up is learnt then, or the hello
            // time-out closes it)
            const bool bHeld = p->IsHeldForAdmission(), bResumed = bHeld && p->MayResumeAfterAdmission();
            const bool bReadable = bHeld ? bResumed : w.bReadable;
            if (!bReadable && !w.bWritable && !bQueued) continue;
            if (w.bWritable) bMoved = true;
            if (bReadable)
            {
                p->Receive();
                // A read still paused for the budget moved nothing
                if (!p->IsReadPaused()) bMoved = true;
            }
            p->Send();
        }
        if (bMoved) iSleep = 0;
        else GrowSleep();
        Lock();
        for (uint32_t i = 0; i < aPolled.GetCount(); ++i)
        {
            // What a connection cut off meanwhile still held to send goes now
            if (aPolled[i]->IsCutOff()) aPolled[i]->DropSendingSide();
            aPolled[i]->SetInUse(false);
        }
        aPolled.RemoveAll(false);
        Unlock();
    }
    // Nothing stays taken: the update frees what it has to
    Lock();
    for (uint32_t i = 0; i < aToConnect.GetCount(); ++i)
    {
        if (aToConnect[i]->IsCutOff()) aToConnect[i]->DropSendingSide();
        aToConnect[i]->SetConnecting(false);
        aToConnect[i]->SetInUse(false);
    }
    for (uint32_t i = 0; i < aPolled.GetCount(); ++i)
    {
        if (aPolled[i]->IsCutOff()) aPolled[i]->DropSendingSide();
        aPolled[i]->SetInUse(false);
    }
    Unlock();
    // The main thread clears the connection state: this thread never writes the tables
    if (bRestart.load()) bClearStatePosted = true;
    iRelayThreadID = 0;
    return 0;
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
    ++iRouteGeneration;
    // The routes go first, so that nothing told about these users is sent on this connection (the
    // highest id first)
    Array<uint32_t, 0> aUsers;
    aUsers.Reserve(p->GetRoutedUserCount());
    for (uint32_t i = p->GetRoutedUserCount(); i-- > 0; )
    {
        const uint32_t iUserID = p->GetRoutedUsers()[i];
        aUsers.Add(iUserID);
        aMessageRoutes.Remove(iUserID);
    }
    p->RemoveRoutedUsers();
    for (uint32_t i = aVoiceRoutes.GetCount(); i-- > 0; )
        if (*aVoiceRoutes.GetAt(i) == p) aVoiceRoutes.RemoveAt(i);
    NetworkEnvironment *e = pNetworkManager ? pNetworkManager->GetClientEnvironment() : nullptr;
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

// Connections are freed on the main thread only, and every route change or removal moves the
// generation on: while it stands, the route found last is the route, and its connection is alive
ZVBINRequest *ZVBINConnectionManager::GetUserConnectionOnMainThread( uint32_t iUserID )
{
    const uint32_t iGeneration = iRouteGeneration.load();
    if (iUserID != iLastRouteUser || iGeneration != iLastRouteGeneration)
    {
        Lock();
        ZVBINRequest *const *pp = aMessageRoutes.Get(iUserID);
        pLastRoute = pp ? *pp : nullptr;
        Unlock();
        iLastRouteUser = iUserID;
        iLastRouteGeneration = iGeneration;
    }
    return pLastRoute && !pLastRoute->IsClosed() ? pLastRoute : nullptr;
}
ZVBINRequest *ZVBINConnectionManager::GetUserStreamConnection( uint32_t iUserID ) { return OpenRoute(aVoiceRoutes, iUserID); }

void ZVBINConnectionManager::RegisterUserConnection( ZVBINRequest *p, uint32_t iUserID )
{
    if (p == nullptr) return;
    Lock();
    // Each connection counts the users routed to it
    ZVBINRequest **pp = aMessageRoutes.Get(iUserID);
    ZVBINRequest *pOld = pp ? *pp : nullptr;
    if (pp) *pp = p;
    if (pOld != p && (pp || aMessageRoutes.Add(iUserID, p)))
    {
        if (pOld) pOld->RemoveRoutedUser(iUserID);
        p->AddRoutedUser(iUserID);
    }
    ++iRouteGeneration;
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
    if (ZVBINRequest *const *pp = aMessageRoutes.Get(iUserID)) { if (*pp) (*pp)->RemoveRoutedUser(iUserID); }
    aMessageRoutes.Remove(iUserID);
    aVoiceRoutes.Remove(iUserID);
    ++iRouteGeneration;
    Unlock();
}

uint32_t ZVBINConnectionManager::GetConnectionUserId( const ZVBINRequest *p )
{
    // Each connection keeps its users in order: the first is the lowest id routed to it
    if (p == nullptr || p->GetRoutedUserCount() == 0) return ZVBINRequest::kNoUser;
    Lock();
    const uint32_t iUserID = p->GetFirstRoutedUser();
    Unlock();
    return iUserID;
}

bool ZVBINConnectionManager::AddSortedID( Array<uint32_t, 0> &a, uint32_t iID )
{
    const uint32_t *p = std::lower_bound(a.begin(), a.end(), iID);
    if (p != a.end() && *p == iID) return false;
    return a.InsertAt(uint32_t(p - a.begin()), iID);
}

bool ZVBINConnectionManager::RemoveSortedID( Array<uint32_t, 0> &a, uint32_t iID )
{
    const uint32_t *p = std::lower_bound(a.begin(), a.end(), iID);
    if (p == a.end() || *p != iID) return false;
    a.RemoveAt(uint32_t(p - a.begin()));
    return true;
}

// Channels --------------------------------------------------------------------------------------

bool ZVBINConnectionManager::AddUserToChannel( const String &sChannel, uint32_t iUserID )
{
    if (!(sChannel == ConstString(kDefaultChannel))) return false;
    Lock();
    Array<uint32_t, 0> *pUsers = aChannels.Get(sChannel);
    if (pUsers == nullptr && aChannels.AddEmpty(sChannel)) pUsers = aChannels.Get(sChannel);
    if (pUsers) AddSortedID(*pUsers, iUserID);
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
        RemoveSortedID(*pUsers, iUserID);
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

// Every frame: the players are compared where they stand with the snapshot (which the main thread
// alone writes), and a new snapshot is made only when they changed
void ZVBINConnectionManager::RefreshPlayerTable( const NetworkEnvironment *pEnvironment )
{
    const uint32_t n = pEnvironment ? pEnvironment->GetPlayerCount() : 0;
    uint32_t k = 0;
    bool bSame = true;
    for (uint32_t i = 0; i < n && bSame; ++i)
    {
        const GamePlayer *p = pEnvironment->GetPlayerAt(i);
        if (p == nullptr) continue;
        bSame = k < aPlayers.GetCount() && aPlayers[k].iUserID == p->GetID() && aPlayers[k].iSceneID == p->GetSceneID()
             && aPlayers[k].bLocal == p->IsLocal();
        ++k;
    }
    if (bSame && k == aPlayers.GetCount()) return;
    Array<PlayerEntry, 0> a;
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
    // The game's table is in user id order already: the users are found by bisection
    auto ByID = []( const PlayerEntry &x, const PlayerEntry &y ) { return x.iUserID < y.iUserID; };
    if (a.GetCount() > 1 && !std::is_sorted(&a[0], &a[0] + a.GetCount(), ByID)) std::sort(&a[0], &a[0] + a.GetCount(), ByID);
    oPlayerLock.Lock();
    aPlayers = a;
    iPlayerGeneration = NextPlayerGeneration();
    oPlayerLock.Unlock();
}

const ZVBINConnectionManager::PlayerEntry *ZVBINConnectionManager::FindPlayer( const Array<PlayerEntry, 0> &a, uint32_t iUserID )
{
    const PlayerEntry *pFirst = a.GetCount() ? &a[0] : nullptr, *pEnd = pFirst + a.GetCount();
    const PlayerEntry *p = std::lower_bound(pFirst, pEnd, iUserID, []( const PlayerEntry &e, uint32_t i ) { return e.iUserID < i; });
    return p != pEnd && p->iUserID == iUserID ? p : nullptr;
}

// Unique across the process: a copy of one table never passes for a copy of another
uint32_t ZVBINConnectionManager::NextPlayerGeneration( )
{
    static std::atomic<uint32_t> iLast { 0 };
    uint32_t i;
    while ((i = ++iLast) == 0) { }
    return i;
}

bool ZVBINConnectionManager::CopyPlayerTableIfChanged( Array<PlayerEntry, 0> &aOut, uint32_t &iSeen )
{
    if (iPlayerGeneration.load() == iSeen) return false;
    oPlayerLock.Lock();
    aOut = aPlayers;
    iSeen = iPlayerGeneration.load();
    oPlayerLock.Unlock();
    return true;
}

void ZVBINConnectionManager::CopyPlayerTable( Array<PlayerEntry, 0> &aOut )
{
    oPlayerLock.Lock();
    aOut = aPlayers;
    oPlayerLock.Unlock();
}

void ZVBINConnectionManager::RefreshFacts( )
{
    NetworkEnvironment *e = pNetworkManager ? pNetworkManager->GetClientEnvironment() : nullptr;
    const uint32_t iGameID = e ? e->GetGameID() : 0;
    const String sSession = ZVBINRequest::GetCurrentSessionName();
    if (pNetworkManager) iSocketTimeout = pNetworkManager->GetSocketTimeout();
    oPlayerLock.Lock();
    iFactGameID = iGameID;
    if (!(sFactSessionName == sSession)) sFactSessionName = sSession;
    oPlayerLock.Unlock();
}

void ZVBINConnectionManager::CopyFacts( uint32_t &iGameID, String &sSessionName )
{
    oPlayerLock.Lock();
    iGameID = iFactGameID;
    sSessionName = sFactSessionName;
    oPlayerLock.Unlock();
}

}} // namespace Corvane::ClientCore
