// The relay manager's main-thread control (pointing at a server, restarting, the update) and its
// thread's connecting, sending and receiving, against the relay test peer on this program's own
// loopback address.
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/Network/Http/LocalMachineAddress.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/net/HangingListener.h"
#include "support/net/RefusedPort.h"
#include "support/net/Socks4Proxy.h"
#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

// A clock the tests move: every timer of the process reads it
std::atomic<int64_t> iFakeClock { 0 };
int64_t ReadFakeClock( ) { return iFakeClock.load(); }
void AdvanceClock( double fSeconds ) { iFakeClock += int64_t(fSeconds * double(Timer::iProcessorFrequency)); }

// This machine as the tests see it: a host name and no private address
int32_t TestAddresses( String &sHostName, uint32_t *, uint32_t ) { sHostName = String("relay-test"); return 0; }

uint32_t Loopback( ) { return ProgramLoopback::Address(); }

// A port that was free a moment ago (bound to port 0, then closed): a name for a server that binds
// nothing (a server that binds takes StartServerOnFreePort)
uint16_t FreePort( )
{
    int s = -1;
    if (Socket_Posix::Listen(Loopback(), 0, 1, 1, s) != 0) return 0;
    const uint16_t iPort = Socket_Posix::GetLocalPort(s);
    Socket_Posix::Close(s);
    return iPort;
}

class ZVBINConnectionManagerTest : public ZvbinFixture
{
protected:
    void TearDown( ) override
    {
        m->SetHost(String(), -1);                                   // the thread ends before the game goes
        Timer::SetClock(nullptr);
        ZvbinFixture::TearDown();
    }
    void UseFakeClock( )
    {
        iFakeClock = int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        Timer::SetClock(ReadFakeClock);
    }
    // Waits (at most the hang bound) until the condition holds, updating the manager meanwhile
    template <typename F> bool WaitFor( F f, bool bUpdate = false )
    {
        const auto tEnd = HangDeadline();
        while (std::chrono::steady_clock::now() < tEnd)
        {
            if (f()) return true;
            if (bUpdate) m->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return f();
    }
    void SetConnected( )
    {
        ServerTables &t = n.GetServerTables();
        t.iConnectedServerID = 9; t.iServerStatus = 2; t.iCurrentSessionID = 3; t.iSessionStatus = 2;
        Kernel::NetworkInfos &o = *k.GetNetworkInfos();
        o.iCurrentServer = 9; o.iCurrentServerStatus = 2; o.iCurrentSession = 3; o.iCurrentSessionStatus = 2;
    }
    void ExpectStateCleared( )
    {
        const ServerTables &t = n.GetServerTables();
        EXPECT_EQ(t.iConnectedServerID + t.iServerStatus + t.iCurrentSessionID + t.iSessionStatus, 0u);
        const Kernel::NetworkInfos &o = *k.GetNetworkInfos();
        EXPECT_EQ(o.iCurrentServer + o.iCurrentServerStatus + o.iCurrentSession + o.iCurrentSessionStatus, 0u);
    }
    // A relay server whose own client pair loops back: the thread runs and polls only the peer
    // connections a test adds
    void RunAsServer( )
    {
        m->SetServer(true);
        m->SetHost(String(ProgramLoopback::Host()), FreePort());
        ASSERT_TRUE(m->IsRunning());
    }
    // A peer's connection the server admitted (its hello time-out never runs out)
    ZVBINRequest *AdmittedPeer( int iSocket )
    {
        ZVBINRequest *p = Connection(false, iSocket);
        p->SetAdmitted(true);
        return p;
    }
    // The manager connected to a listening test server; its hello and channel-list requests (one
    // pair per local user: 0, 1 and 2) recorded by the server
    void ConnectTo( RelayPeer &oServer )
    {
        const int iPort = oServer.Listen();
        ASSERT_GT(iPort, 0);
        m->SetHost(String(ProgramLoopback::Host()), iPort);
        ASSERT_TRUE(m->IsRunning());
        ASSERT_TRUE(oServer.AcceptOne(3000));
        oServer.Pump(3000, 6);
        ASSERT_EQ(oServer.Received().size(), 6u);
    }
};

TEST_F(ZVBINConnectionManagerTest, SetHostWithoutAServerLeavesTheManagerStoppedAndDisconnected)
{
    // Empty host, port -1, and an empty host with port 65535 (the network manager's drop)
    const struct { const char *pHost; int32_t iPort; } aCases[] = { { "", 5354 }, { ProgramLoopback::Host(), -1 }, { "", 65535 } };
    for (const auto &c : aCases)
    {
        const int32_t iPort = c.iPort;
        SetConnected();
        m->SetServer(true);
        m->SetHost(String(c.pHost), c.iPort);
        EXPECT_FALSE(m->IsRunning()) << iPort;
        EXPECT_TRUE(m->IsStopRequested()) << iPort;
        EXPECT_FALSE(m->IsServer()) << iPort;
        ExpectStateCleared();
        // A fresh client pair pointed at no server, and an update does not bring the thread back
        ASSERT_EQ(m->GetConnectionCount(), 2u);
        ASSERT_NE(m->GetMessageConnection(), nullptr);
        EXPECT_FALSE(m->GetMessageConnection()->IsRemote());
        EXPECT_EQ(m->GetMessageConnection()->GetConnectionKind(), ZVBINRequest::kKindMessageConnection);
        EXPECT_EQ(m->GetVoiceConnection()->GetConnectionKind(), ZVBINRequest::kKindVoice);
        m->Update();
        EXPECT_FALSE(m->IsRunning()) << iPort;
        EXPECT_EQ(m->GetConnectionCount(), 2u);
    }
}

TEST_F(ZVBINConnectionManagerTest, ThreadConnectsSaysHelloAndHandsRepliesToTheUpdate)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    oServer.SetGameID(e.GetGameID());
    ConnectTo(oServer);
    // Hello then channel list for every local user, on the message connection only (the channel
    // list in the version-1 letter while the versions are unknown)
    const std::vector<RelayFrame> &a = oServer.Received();
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].cKind, i % 2 ? 'S' : 'T') << i;
        EXPECT_EQ(a[i].iTarget, i % 2 ? uint32_t(kChannelList) : uint32_t(kHello)) << i;
        EXPECT_EQ(a[i].iConnection, 0u) << i;
    }
    EXPECT_EQ(a[0].iSender, 0u);
    EXPECT_EQ(a[2].iSender, 1u);
    EXPECT_EQ(a[4].iSender, 2u);
    EXPECT_FALSE(m->GetVoiceConnection()->IsConnected());          // nothing to send: never connected
    // The thread receives the replies; the update handles them: the channel list sets the versions
    ZVBINRequest *c = m->GetMessageConnection();
    for (int i = 0; i < 200 && c->GetServerSideVersion() != 2; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m->Update();
    }
    EXPECT_EQ(c->GetServerSideVersion(), 2);
    EXPECT_EQ(c->GetClientSideVersion(), 2);
    // A ping queued by the main thread leaves through the thread
    oServer.ClearReceived();
    c->SendRequest(false, 0, ZVBINRequest::kRequestPing, 1);
    oServer.Pump(3000, 1);
    ASSERT_EQ(oServer.Received().size(), 1u);
    EXPECT_EQ(oServer.Received()[0].iTarget, uint32_t(kPing));
}

TEST_F(ZVBINConnectionManagerTest, LocalUsersRefusalOrLeaveDisconnectsAtTheEndOfTheUpdate)
{
    for (uint32_t iCode : { uint32_t(kRefused), uint32_t(kLeave) })
    {
        RelayPeer oServer(RelayPeer::kServer, 2);
        oServer.SetAnswer(kHello, []( RelayPeer &, size_t, const RelayFrame & ) { });   // user 1 keeps its id
        ConnectTo(oServer);
        SetConnected();
        ASSERT_TRUE(oServer.SendRequest(0, iCode, 1, { }));
        for (int i = 0; i < 400 && m->IsRunning(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m->Update();
        }
        EXPECT_FALSE(m->IsRunning()) << iCode;
        EXPECT_FALSE(m->IsDisconnectRequested()) << iCode;
        ExpectStateCleared();
        ASSERT_NE(m->GetMessageConnection(), nullptr);
        EXPECT_FALSE(m->GetMessageConnection()->IsRemote()) << iCode;
        // The server sees its connection end (after the leave the manager's disconnect sends)
        oServer.Pump(500);
        EXPECT_FALSE(oServer.GetConnection(0).bOpen) << iCode;
    }
}

TEST_F(ZVBINConnectionManagerTest, ServersOwnClientPairIsNeverConnectedBySocket)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    const int iPort = oServer.Listen();
    ASSERT_GT(iPort, 0);
    m->SetServer(true);
    m->SetHost(String(ProgramLoopback::Host()), iPort);
    EXPECT_TRUE(m->IsRunning());
    EXPECT_FALSE(oServer.AcceptOne(300));
    EXPECT_FALSE(m->GetMessageConnection()->IsConnected());
}

TEST_F(ZVBINConnectionManagerTest, UpdateFreesPeerConnectionsInErrorOrClosed)
{
    m->Restart();
    int a[2], b[2];
    ASSERT_TRUE(Socket_Posix::CreatePair(a));
    ASSERT_TRUE(Socket_Posix::CreatePair(b));
    ZVBINRequest *pError = Connection(false, a[0]);
    ZVBINRequest *pClosed = Connection(false, b[0]);
    ZVBINRequest *pKept = Connection(false, -1);
    m->RegisterUserConnection(pError, 7);
    pError->SetError(true);
    pClosed->SetClosed(true);
    ASSERT_EQ(m->GetConnectionCount(), 5u);
    m->Update();
    EXPECT_EQ(m->GetConnectionCount(), 3u);
    EXPECT_EQ(m->GetConnectionAt(2), pKept);
    EXPECT_EQ(m->GetUserConnection(7), nullptr);
    EXPECT_EQ(g->GetPlayer(7), nullptr);                            // its distant user went with it
    // The error flag of a client-pair connection alone frees nothing (time-outs reconnect it)
    m->GetMessageConnection()->SetError(true);
    m->Update();
    EXPECT_EQ(m->GetConnectionCount(), 3u);
    Socket_Posix::Close(a[1]);
    Socket_Posix::Close(b[1]);
}

TEST_F(ZVBINConnectionManagerTest, RestartKeepsARunningThreadRunningWithAFreshPairAndNoState)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    ConnectTo(oServer);
    SetConnected();
    ZVBINRequest *pOld = m->GetMessageConnection();
    m->Restart();
    EXPECT_TRUE(m->IsRunning());
    ExpectStateCleared();
    EXPECT_EQ(m->GetConnectionCount(), 2u);
    EXPECT_NE(m->GetMessageConnection(), nullptr);
    EXPECT_FALSE(m->GetMessageConnection()->IsRemote());
    (void)pOld;
    // The thread, with nothing to connect, backs off to 10 ms sleeps
    EXPECT_TRUE(WaitFor([&] { return m->GetSleepMilliseconds() == 10; }));
}

TEST_F(ZVBINConnectionManagerTest, SilentServerIsPingedReconnectedTwiceThenClosedAndTheManagerRestarts)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    RelayPeer oServer(RelayPeer::kServer, 2);
    oServer.SetAnswer(kPing, []( RelayPeer &, size_t, const RelayFrame & ) { });   // never answers
    oServer.SetAnswer(kHello, []( RelayPeer &, size_t, const RelayFrame & ) { });
    oServer.SetAnswer(kChannelList, []( RelayPeer &, size_t, const RelayFrame & ) { });
    ConnectTo(oServer);
    ZVBINRequest *c = m->GetMessageConnection();
    for (uint32_t iRound = 1; iRound <= 2; ++iRound)
    {
        // Idle past the time-out: a ping per local user, then waiting for the reply
        oServer.ClearReceived();
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return c->IsWaiting(); })) << iRound;
        oServer.Pump(2000, 3);
        ASSERT_GE(oServer.ReceivedOfKind('T').size() + oServer.ReceivedOfKind('S').size(), 3u) << iRound;
        EXPECT_EQ(oServer.Received()[0].iTarget, uint32_t(kPing)) << iRound;
        // No reply within the time-out: a time-out counted, a new socket with hello and channel
        // list (the join and scene follow the answer to the hello, which never comes here)
        oServer.ClearReceived();
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return c->GetIdleCount() == iRound && !c->IsWaiting(); })) << iRound;
        ASSERT_TRUE(oServer.AcceptOne(3000)) << iRound;
        oServer.Pump(2000, 9);
        std::vector<uint32_t> aCodes;
        for (const RelayFrame &f : oServer.Received()) if (f.iSender == 1) aCodes.push_back(f.iTarget);
        // (a first ping may follow: no round-trip time is known)
        ASSERT_GE(aCodes.size(), 2u) << iRound;
        EXPECT_EQ(std::vector<uint32_t>(aCodes.begin(), aCodes.begin() + 2), (std::vector<uint32_t>{ kHello, kChannelList })) << iRound;
        EXPECT_EQ(std::count(aCodes.begin(), aCodes.end(), uint32_t(kJoin)) + std::count(aCodes.begin(), aCodes.end(), uint32_t(kScene)), 0)
            << iRound;
        EXPECT_EQ(oServer.Received().back().iConnection, iRound) << iRound;
    }
    // The third time-out closes the connection and stops the thread; the next update says why and
    // restarts the manager: a fresh pair, pointed at no server
    SetConnected();
    const std::string sServer = std::string("Relay server ") + ProgramLoopback::Host() + ":" + std::to_string(c->GetPort());
    ZvbinLogLines().clear();
    AdvanceClock(1.5);
    ASSERT_TRUE(WaitFor([&] { return c->IsWaiting(); }));
    AdvanceClock(1.5);
    ASSERT_TRUE(WaitFor([&] { return !m->IsRunning(); }));
    m->Update();
    const std::vector<std::string> &aLines = ZvbinLogLines();
    EXPECT_EQ(std::count(aLines.begin(), aLines.end(), "116:" + sServer + " closed: silent three times past the time-out of 1 s"), 1)
        << ::testing::PrintToString(aLines);
    ExpectStateCleared();
    ASSERT_NE(m->GetMessageConnection(), nullptr);
    EXPECT_NE(m->GetMessageConnection(), c);
    EXPECT_FALSE(m->GetMessageConnection()->IsRemote());
    EXPECT_EQ(m->GetConnectionCount(), 2u);
}

// A server that refuses every connect: each time-out counts while the connection has no socket;
// the third closes it, stops the thread, and the next update says which server was not reached
TEST_F(ZVBINConnectionManagerTest, UnreachableServerIsDroppedAtTheThirdTimeOutWithALine)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    RefusedPort oRefused(ProgramLoopback::Host());
    ASSERT_NE(oRefused.GetPort(), 0);
    m->SetHost(String(ProgramLoopback::Host()), oRefused.GetPort());
    ASSERT_TRUE(m->IsRunning());
    ZVBINRequest *c = m->GetMessageConnection();
    ZvbinLogLines().clear();
    for (uint32_t iRound = 1; iRound <= 2; ++iRound)
    {
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return c->GetIdleCount() == iRound; })) << iRound;
        EXPECT_FALSE(c->IsConnected());
    }
    AdvanceClock(1.5);
    ASSERT_TRUE(WaitFor([&] { return !m->IsRunning(); }));
    m->Update();
    const std::vector<std::string> &aLines = ZvbinLogLines();
    EXPECT_EQ(std::count(aLines.begin(), aLines.end(), std::string("116:Relay server ") + ProgramLoopback::Host() + ":"
                         + std::to_string(oRefused.GetPort()) + " closed: not reached three times within the time-out of 1 s"), 1)
        << ::testing::PrintToString(aLines);
    EXPECT_NE(m->GetMessageConnection(), c);
}

// The thread connects and reconnects, building hello and channel list, while the main thread keeps
// changing the server table, the session's name and the players' scenes: it reads none of them
// (the ThreadSanitizer run watches), only what the last update gave it. The join and scene of a
// reconnect follow the server's answer to the hello, from the update.
TEST_F(ZVBINConnectionManagerTest, ThreadConnectsWhileTheMainThreadChangesTheServerTable)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    RelayPeer oServer(RelayPeer::kServer, 2);
    oServer.SetAnswer(kPing, []( RelayPeer &, size_t, const RelayFrame & ) { });   // never answers: reconnects
    // Each user keeps its id; the answer is what a reconnected user's join and scene wait for
    oServer.SetAnswer(kHello, []( RelayPeer &p, size_t c, const RelayFrame &f ) {
        RelayBytes a = { 2, 'U' };
        PutU32(a, f.iSender);
        PutU32(a, f.iSender);
        p.SendRequest(c, kHello, f.iSender, a);
    });
    oServer.SetAnswer(kChannelList, []( RelayPeer &, size_t, const RelayFrame & ) { });
    oServer.SetAnswer(kJoin, []( RelayPeer &, size_t, const RelayFrame & ) { });
    Kernel::NetworkInfos &o = *k.GetNetworkInfos();
    auto Session = [&]( const char *pName ) {
        o.aServers.AddEmpty(9);
        o.aServers.Get(9)->aSessions.AddEmpty(3);
        o.aServers.Get(9)->aSessions.Get(3)->sName = String(pName);
        o.iCurrentServer = 9;
        o.iCurrentSession = 3;
    };
    Session("Default");
    const int iPort = oServer.Listen();
    ASSERT_GT(iPort, 0);
    m->SetHost(String(ProgramLoopback::Host()), iPort);
    ASSERT_TRUE(oServer.AcceptOne(3000));
    // Each main-thread turn rebuilds the server table (others come and go, the current one is made
    // anew with the session's name), writes player 1's scene, then updates the manager as the
    // network manager's frame does
    auto Churn = [&]( const char *pSession, uint32_t iScene ) {
        for (uint32_t i = 100; i < 140; ++i) o.aServers.AddEmpty(i);
        o.aServers.RemoveAll();
        Session(pSession);
        g->GetPlayer(1)->SetSceneID(iScene);
        m->Update();
        m->RefreshPlayerTable(&e);
    };
    // The answers to the first hellos are in before the clock moves (a frame restarts the time-outs)
    ASSERT_TRUE(WaitFor([&] {
        Churn("Default", 12);
        oServer.Pump(1);
        ZVBINRequest *c = m->GetMessageConnection();
        return m->GetUserConnection(0) == c && m->GetUserConnection(1) == c && m->GetUserConnection(2) == c;
    })) << oServer.GetConnectionCount() << " connections, " << oServer.Received().size() << " frames; "
        << ::testing::PrintToString(ZvbinLogLines());
    // Two reconnects: idle past the time-out (a ping), unanswered past it again (a new socket)
    for (uint32_t iRound = 1; iRound <= 2; ++iRound)
    {
        uint32_t iTurn = 0;
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] {
            ++iTurn;
            Churn(iTurn % 2 ? "Default" : "Other", 10 + iTurn % 3);
            oServer.Pump(1);
            return m->GetMessageConnection()->IsWaiting();
        })) << iRound;
        // The reconnect: the main thread churns without a pause meanwhile, the values staying
        Churn("Default", 12);
        oServer.ClearReceived();
        AdvanceClock(1.5);
        bool bAccepted = false;
        const auto tEnd = HangDeadline();
        while (!bAccepted && std::chrono::steady_clock::now() < tEnd)
        {
            for (int i = 0; i < 20; ++i) Churn("Default", 12);
            bAccepted = oServer.AcceptOne(0);
        }
        ASSERT_TRUE(bAccepted) << iRound;
        // Player 1's join and scene; the others' joins show that every answer is in before the
        // clock moves on (a frame restarts the time-outs)
        bool bJoin = false, bScene = false, bOthers = false;
        WaitFor([&] {
            Churn("Default", 12);
            oServer.Pump(1);
            size_t nOthers = 0;
            for (const RelayFrame &f : oServer.Received())
            {
                if (f.iConnection != iRound) continue;
                if (f.iSender != 1) { nOthers += f.iTarget == uint32_t(kJoin); continue; }
                if (f.iTarget == uint32_t(kJoin)) bJoin = f.aPayload.size() == 16 && std::string(f.aPayload.begin() + 8, f.aPayload.end() - 1) == "Default";
                if (f.iTarget == uint32_t(kScene)) bScene = GetU32(f.aPayload, 0) == 12;
            }
            bOthers = nOthers == 2;
            return bJoin && bScene && bOthers;
        });
        EXPECT_TRUE(bJoin) << iRound;
        EXPECT_TRUE(bScene) << iRound;
        EXPECT_TRUE(bOthers) << iRound;
    }
}

TEST_F(ZVBINConnectionManagerTest, ConnectedClientPingsEveryTenSeconds)
{
    UseFakeClock();
    n.SetSocketTimeout(60);
    RelayPeer oServer(RelayPeer::kServer, 2);
    ConnectTo(oServer);
    // The first ping comes within a second of fake time, the reply gives the round-trip time
    oServer.ClearReceived();
    AdvanceClock(1.1);
    oServer.Pump(2000, 3);
    ASSERT_EQ(oServer.Received().size(), 3u);
    EXPECT_EQ(oServer.Received()[0].iTarget, uint32_t(kPing));
    ASSERT_TRUE(WaitFor([&] { return m->GetRoundTripTime() >= 0.0f; }, true));
    // Then nothing before 10 s, and a ping per local user after
    oServer.ClearReceived();
    AdvanceClock(9.0);
    oServer.Pump(100);
    EXPECT_TRUE(oServer.Received().empty());
    AdvanceClock(1.5);
    oServer.Pump(2000, 3);
    ASSERT_EQ(oServer.Received().size(), 3u);
    for (const RelayFrame &f : oServer.Received()) EXPECT_EQ(f.iTarget, uint32_t(kPing));
}

TEST_F(ZVBINConnectionManagerTest, HangingConnectNeverHoldsTheLockTableChangesTake)
{
    HangingListener oHanging(ProgramLoopback::Host());
    ASSERT_TRUE(oHanging.IsReady());
    n.SetSocketTimeout(2);
    m->SetHost(String(ProgramLoopback::Host()), oHanging.GetPort());
    ZVBINRequest *c = m->GetMessageConnection();
    ASSERT_TRUE(WaitFor([&] { return c->IsConnecting(); }));
    // While the thread waits on the connect, route and connection-list changes go through at once
    int iChecked = 0;
    for (int i = 0; i < 20 && c->IsConnecting(); ++i, ++iChecked)
    {
        const auto t0 = std::chrono::steady_clock::now();
        m->RegisterUserConnection(c, 1);
        m->UnregisterUser(1);
        m->Update();
        const auto iMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(iMs, 200) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(iChecked, 3);
    EXPECT_FALSE(c->IsConnected());
    ASSERT_TRUE(ZVBINConnectionManager::kCountsLockWaits) << "test builds count lock waits";
    EXPECT_EQ(m->GetLockWaitsWhileConnecting(), 0u);
}

TEST_F(ZVBINConnectionManagerTest, TableChangesNeverWaitForThePollAndAQueuedFrameGoesOutAtOnce)
{
    RunAsServer();
    int a[2];
    ASSERT_TRUE(Socket_Posix::CreatePair(a));
    ZVBINRequest *c = AdmittedPeer(a[0]);
    // Idle, the thread backs off to its longest waits on the peer's socket; the table changes
    // meanwhile never find the lock taken by it
    ASSERT_TRUE(WaitFor([&] { return m->GetSleepMilliseconds() == 10; }));
    for (int i = 0; i < 200; ++i)
    {
        m->RegisterUserConnection(c, 1);
        m->UnregisterUser(1);
        m->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(ZVBINConnectionManager::kCountsLockWaits) << "test builds count lock waits";
    EXPECT_EQ(m->GetLockWaitsWhilePolling(), 0u);
    // A frame queued while the thread waits its longest goes out at once, not after the wait
    // (which would make the median about 5 ms)
    const RelayBytes f = Frame("QXS5", 'T', 1, kPing, RelayBytes());
    std::vector<double> aMs;
    for (int i = 0; i < 15; ++i)
    {
        ASSERT_TRUE(WaitFor([&] { return m->GetSleepMilliseconds() == 10; })) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto t0 = std::chrono::steady_clock::now();
        c->QueueOutgoingData(uint32_t(f.size()), f.data());
        ASSERT_EQ(Socket_Posix::WaitReadable(a[1], 1000), 1) << i;
        aMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        uint8_t aIn[256];
        size_t iGot = 0;
        for (int j = 0; j < 100 && iGot < f.size(); ++j)
        {
            const ssize_t k = Socket_Posix::ReceiveNow(a[1], aIn, sizeof(aIn));
            if (k > 0) iGot += size_t(k);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(iGot, f.size()) << i;
    }
    std::sort(aMs.begin(), aMs.end());
    EXPECT_LT(aMs[aMs.size() / 2], 3.0);
    Socket_Posix::Close(a[1]);
}

// A received frame wakes a main thread waiting for it, and the one update that follows hands it to
// the game: one hand-off each way, no polling of the main thread's side
TEST_F(ZVBINConnectionManagerTest, ReceivedFramesWakeTheMainThreadAndArriveWithItsNextUpdate)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    oServer.SetGameID(e.GetGameID());
    ConnectTo(oServer);
    ZVBINRequest *c = m->GetMessageConnection();
    ASSERT_TRUE(WaitFor([&] { return c->GetServerSideVersion() == 2; }, true));
    MessageManager &oMessages = *g->GetMessageManager();
    for (int i = 0; i < 5; ++i)
    {
        // Nothing came since the last update: the wait runs out
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        oServer.Pump(1);
        m->Update();
        oMessages.GetAIMessageBuffer().Empty(false);
        EXPECT_FALSE(m->WaitForReceived(20000)) << i;
        // A message to local user 1: the wait ends, the next update delivers it
        ASSERT_TRUE(oServer.SendFrame(0, 'M', 5, 1, Record(17, 1, "Mdl", "onTalk", { Number(float(i)) })));
        EXPECT_TRUE(m->WaitForReceived(3000000)) << i;
        m->Update();
        EXPECT_EQ(oMessages.GetAIMessageBufferSize(), Record(17, 1, "Mdl", "onTalk", { Number(float(i)) }).size()) << i;
    }
}

TEST_F(ZVBINConnectionManagerTest, ConnectionClosedWhileTheThreadReceivesIsFreedOnlyOnceGivenBack)
{
    RunAsServer();
    int a[2];
    ASSERT_TRUE(Socket_Posix::CreatePair(a));
    ZVBINRequest *c = AdmittedPeer(a[0]);
    m->RegisterUserConnection(c, 7);
    const uint32_t iCount = m->GetConnectionCount();
    // The thread's next receive on it stops at the inbound set this test holds
    Thread::Mutex &oInbound = c->GetInboundLock(c->GetFillSwitch());
    oInbound.Lock();
    const RelayBytes f = Frame("QXS5", 'T', 7, kPing, RelayBytes());
    ASSERT_EQ(Socket_Posix::Send(a[1], f.data(), f.size()), ssize_t(f.size()));
    ASSERT_TRUE(WaitFor([&] { return Socket_Posix::GetPendingByteCount(a[0]) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Meanwhile another thread changes the tables, closes the connection and updates: nothing
    // waits for the transfer, and the connection leaves the tables but is not freed under it
    std::atomic<bool> bDone { false };
    uint32_t iCountAfter = 0, iRetired = 0;
    bool bRouteGone = false, bPlayerGone = false;
    std::thread oMain([&]
    {
        m->RegisterUserConnection(c, 1);
        m->UnregisterUser(1);
        c->SetClosed(true);
        m->Update();
        iCountAfter = m->GetConnectionCount();
        iRetired = m->GetRetiredCount();
        bRouteGone = m->GetUserConnection(7) == nullptr;
        bPlayerGone = g->GetPlayer(7) == nullptr;
        bDone = true;
    });
    // A design that waits for the lock would finish only once it is given back, after this bound
    for (int i = 0; i < kHangMilliseconds / 10 && !bDone.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool bFinished = bDone.load();
    oInbound.Unlock();                                              // (a design that waits would finish only now)
    oMain.join();
    ASSERT_TRUE(bFinished) << "the update waited for the thread's transfer";
    EXPECT_EQ(iCountAfter, iCount - 1);
    EXPECT_EQ(iRetired, 1u);
    EXPECT_TRUE(bRouteGone);
    EXPECT_TRUE(bPlayerGone);
    // Given back after its transfer, it is freed by a later update: its socket closes
    ASSERT_TRUE(WaitFor([&] { return m->GetRetiredCount() == 0; }, true));
    uint8_t b = 0;
    EXPECT_TRUE(WaitFor([&] { return Socket_Posix::ReceiveNow(a[1], &b, 1) == 0; }));
    Socket_Posix::Close(a[1]);
}

TEST_F(ZVBINConnectionManagerTest, RefusingPeerIsReachedThroughTheProxyAndADenialLeavesTheWarning)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    const int iRelayPort = oServer.Listen();
    ASSERT_GT(iRelayPort, 0);
    const uint16_t iRefused = LoopbackListener::FindRefusedPort(ProgramLoopback::Host());
    for (Socks4Proxy::Mode eMode : { Socks4Proxy::kDeny, Socks4Proxy::kGrantAndRelay })
    {
        Socks4Proxy oProxy(eMode, uint16_t(iRelayPort), ProgramLoopback::Host());
        ASSERT_TRUE(oProxy.Start());
        {
            const std::string sProxy = std::string(ProgramLoopback::Host()) + ":" + std::to_string(oProxy.GetPort());
            ScopedEnv l("socks_proxy", sProxy.c_str()), u("SOCKS_PROXY", nullptr);
            n.Init(&k, &e);
        }
        n.SetSocketTimeout(1);
        ZvbinLogLines().clear();
        m->SetHost(String(ProgramLoopback::Host()), iRefused);
        if (eMode == Socks4Proxy::kDeny)
        {
            // The warning waits for the network manager's update, which logs it once
            ASSERT_TRUE(WaitFor([&] { return !oProxy.GetRequests().empty(); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m->SetHost(String(), -1);
            n.Update();
            int iWarnings = 0;
            for (const std::string &sLine : ZvbinLogLines()) iWarnings += sLine == "116:Proxy NetworkRequest Denied";
            EXPECT_GE(iWarnings, 1);
            EXPECT_FALSE(m->GetMessageConnection()->IsConnected());
        }
        else
        {
            // Granted: the tunnel leads to the relay server, which hears the hellos
            ASSERT_TRUE(oServer.AcceptOne(3000));
            oServer.Pump(3000, 6);
            ASSERT_EQ(oServer.Received().size(), 6u);
            EXPECT_EQ(oServer.Received()[0].iTarget, uint32_t(kHello));
            // The request names the refusing destination: 04 01, its port, its address, no user id
            const std::string r = oProxy.GetRequests().at(0);
            ASSERT_EQ(r.size(), 9u);
            EXPECT_EQ(uint8_t(r[0]), 4);
            EXPECT_EQ(uint8_t(r[1]), 1);
            EXPECT_EQ((uint8_t(r[2]) << 8) | uint8_t(r[3]), iRefused);
            uint32_t iNamed = 0;
            std::memcpy(&iNamed, r.data() + 4, 4);
            EXPECT_EQ(iNamed, ProgramLoopback::Address());
            m->SetHost(String(), -1);
        }
    }
}

// This machine at this program's loopback host 1 for the scan, so that every probe stays in its range
int32_t ScanAddresses( String &sHostName, uint32_t *p, uint32_t n )
{
    sHostName = String("relay-test");
    if (n == 0) return 0;
    p[0] = Loopback();
    return 1;
}

TEST_F(ZVBINConnectionManagerTest, ScanFindsTheServerAnsweringAPingOrEndsAfterTheLastHost)
{
    SetLocalAddressProvider(ScanAddresses);
    n.SetSocketTimeout(1);
    // A server on host 1: found there, named by its address, status 3
    {
        RelayPeer oServer(RelayPeer::kServer, 2);
        const int iPort = oServer.Listen();
        ASSERT_GT(iPort, 0);
        n.GetServerTables().iNetworkStatus = 1;
        m->StartServerScan(iPort);
        for (int i = 0; i < 600 && n.GetServerTables().iNetworkStatus != 3; ++i)
        {
            oServer.AcceptOne(1);
            oServer.Pump(4);
            m->Update();
        }
        EXPECT_EQ(n.GetServerTables().iNetworkStatus, 3u);
        const ServerInfos *p = n.GetServerTables().aServers.Get(ServerTables::GetKey(String(ProgramLoopback::Host())));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->sName.GetSafeBuffer()), ProgramLoopback::Host());
        EXPECT_EQ(std::string(p->sHost.GetSafeBuffer()), ProgramLoopback::Host());
        EXPECT_EQ(p->iPort, iPort);
        EXPECT_FALSE(m->IsScanning());
        ASSERT_FALSE(oServer.Received().empty());                   // the probe's ping
        EXPECT_EQ(oServer.Received()[0].iTarget, uint32_t(kPing));
    }
    // Nobody listens: every host up to 246 refuses, then status 3 and no server
    n.GetServerTables().aServers.RemoveAll();
    n.GetServerTables().iNetworkStatus = 1;
    m->StartServerScan(LoopbackListener::FindRefusedPort(ProgramLoopback::Host()));
    for (int i = 0; i < 2000 && n.GetServerTables().iNetworkStatus != 3; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m->Update();
    }
    EXPECT_EQ(n.GetServerTables().iNetworkStatus, 3u);
    EXPECT_EQ(n.GetServerTables().aServers.GetCount(), 0u);
    EXPECT_FALSE(m->IsScanning());
    SetLocalAddressProvider(nullptr);
}

// The network manager's frame work: a script's server choice points the relay at it, a session
// choice joins (every local user) or leaves on the server connection
TEST_F(ZVBINConnectionManagerTest, ServerAndSessionChoicesBecomeRelayConnectsJoinsAndLeaves)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    const int iPort = oServer.Listen();
    ASSERT_GT(iPort, 0);
    const std::string sName = std::string(ProgramLoopback::Host()) + ":" + std::to_string(iPort);
    const uint32_t iServer = Crc32::Compute(sName.c_str(), 0);
    Kernel::NetworkInfos &o = *k.GetNetworkInfos();
    o.aServers.AddEmpty(iServer);
    o.aServers.Get(iServer)->sName = String(sName.c_str());
    o.iCurrentServer = iServer;
    o.iCurrentServerStatus = 1;
    n.BuildHostName();
    ASSERT_TRUE(m->IsRunning());
    ASSERT_TRUE(oServer.AcceptOne(3000));
    oServer.Pump(3000, 6);
    ASSERT_EQ(oServer.Received().size(), 6u);                       // hello and channel list per local user
    std::vector<uint32_t> aLocal;
    for (const RelayFrame &f : oServer.Received()) if (f.iTarget == uint32_t(kHello)) aLocal.push_back(f.iSender);
    ASSERT_EQ(aLocal.size(), 3u);
    // Once the server is connected: join its session, then leave, for every local user
    n.GetServerTables().iServerStatus = 2;
    const uint32_t iSession = Crc32::Compute("Default", 0);
    o.aServers.Get(iServer)->aSessions.AddEmpty(iSession);
    o.aServers.Get(iServer)->aSessions.Get(iSession)->sName = String("Default");
    const struct { uint32_t iSession; uint32_t iCode; uint32_t iStatus; } aCases[] = { { iSession, kJoin, 1 }, { 0, kLeave, 0 } };
    for (const auto &c : aCases)
    {
        oServer.ClearReceived();
        o.iCurrentSession = c.iSession;
        o.iCurrentSessionStatus = 1;
        n.BuildHostName();
        EXPECT_EQ(n.GetServerTables().iCurrentSessionID, c.iSession);
        EXPECT_EQ(o.iCurrentSessionStatus, c.iStatus);
        // (the thread's pings may come in between)
        std::vector<uint32_t> aSenders;
        for (int i = 0; i < 60 && aSenders.size() < 3; ++i)
        {
            oServer.Pump(50);
            aSenders.clear();
            for (const RelayFrame &f : oServer.Received()) if (f.iTarget != uint32_t(kPing)) aSenders.push_back(f.iSender);
        }
        for (const RelayFrame &f : oServer.Received())
            if (f.iTarget != uint32_t(kPing)) { EXPECT_EQ(f.iTarget, c.iCode); }
        EXPECT_EQ(aSenders, aLocal) << c.iCode;
    }
}

class ZVBINServerTest : public ZVBINConnectionManagerTest
{
protected:
    void SetUp( ) override
    {
        ZVBINConnectionManagerTest::SetUp();
        SetLocalAddressProvider(TestAddresses);
        ZVBINRequest::SetListenAddress(Loopback());
    }
    void TearDown( ) override
    {
        m->StartServer(-1);
        ZVBINRequest::SetListenAddress(Socket_Posix::kAddressAny);
        SetLocalAddressProvider(nullptr);
        ZVBINConnectionManagerTest::TearDown();
    }
    bool Logged( const std::string &s )
    {
        for (const std::string &l : ZvbinLogLines()) if (l == s) return true;
        return false;
    }
};

TEST_F(ZVBINServerTest, BusyPortLogsTheBindErrorAndLeavesTheServerOff)
{
    int iBusy = -1;
    ASSERT_EQ(Socket_Posix::Listen(Loopback(), 0, 1, 1, iBusy), 0);
    const uint16_t iPort = Socket_Posix::GetLocalPort(iBusy);
    m->StartServer(iPort);
    EXPECT_FALSE(m->IsServer());
    EXPECT_FALSE(m->IsRunning());
    EXPECT_TRUE(Logged("116:Cannot bind listener (error code : 98).")) << ::testing::PrintToString(ZvbinLogLines());
    EXPECT_EQ(n.GetServerTables().iServerStatus, 0u);
    Socket_Posix::Close(iBusy);
}

// The Kernel's hooks: create host makes this a server, disconnect ends it; a LAN search runs the
// relay's scan (on the loopback only) and the servers it finds reach the scripts' table
TEST_F(ZVBINServerTest, KernelHooksHostSearchAndDisconnectThroughTheRelay)
{
    ASSERT_NE(StartServerOnFreePort([&]( uint16_t i ) { k.NetworkCreateHost(i); }), 0) << ::testing::PrintToString(ZvbinLogLines());
    EXPECT_TRUE(m->IsServer());
    EXPECT_NE(m->GetListener(), nullptr);
    EXPECT_EQ(n.GetServerTables().iServerStatus, 2u);
    k.NetworkDisconnect();
    EXPECT_FALSE(m->IsServer());
    EXPECT_EQ(m->GetListener(), nullptr);
    ExpectStateCleared();

    SetLocalAddressProvider(ScanAddresses);
    n.SetSocketTimeout(1);
    RelayPeer oServer(RelayPeer::kServer, 2);
    const int iServerPort = oServer.Listen();
    ASSERT_GT(iServerPort, 0);
    k.NetworkSearchLANServer(uint16_t(iServerPort));
    EXPECT_EQ(k.GetNetworkInfos()->iStatus, 1u);
    EXPECT_TRUE(m->IsScanning());
    for (int i = 0; i < 600 && k.GetNetworkInfos()->iStatus != 3; ++i)
    {
        oServer.AcceptOne(1);
        oServer.Pump(4);
        n.Update();
    }
    EXPECT_EQ(k.GetNetworkInfos()->iStatus, 3u);
    const Kernel::ServerInfos *p = k.GetNetworkInfos()->aServers.Get(ServerTables::GetKey(String(ProgramLoopback::Host())));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->sName.GetSafeBuffer()), ProgramLoopback::Host());
    EXPECT_EQ(n.GetServerTables().aServers.Get(ServerTables::GetKey(String(ProgramLoopback::Host())))->iPort, iServerPort);
    SetLocalAddressProvider(TestAddresses);
}

TEST_F(ZVBINServerTest, ServerPublishesItselfLoopsItsOwnHelloBackAndAnswersAPeer)
{
    const uint16_t iPort = StartServerOnFreePort([&]( uint16_t i ) { m->StartServer(i); });
    ASSERT_NE(iPort, 0) << ::testing::PrintToString(ZvbinLogLines());
    ASSERT_TRUE(m->IsServer());
    EXPECT_TRUE(m->IsRunning());
    const std::string sKey = "relay-test:" + std::to_string(iPort);
    EXPECT_TRUE(Logged("116:Server created on port " + std::to_string(iPort) + " (hostname: relay-test).")) << ::testing::PrintToString(ZvbinLogLines());
    // Both tables: the server "host:port" with the session "Default", connected and pending
    const uint32_t iServer = Crc32::Compute(sKey.c_str(), 0), iSession = Crc32::Compute("Default", 0);
    const ServerTables &t = n.GetServerTables();
    ASSERT_NE(t.aServers.Get(iServer), nullptr);
    EXPECT_EQ(std::string(t.aServers.Get(iServer)->sName.GetSafeBuffer()), sKey);
    EXPECT_NE(t.aServers.Get(iServer)->aSessions.Get(iSession), nullptr);
    EXPECT_EQ(t.iConnectedServerID, iServer);
    EXPECT_EQ(t.iCurrentSessionID, iSession);
    EXPECT_EQ(t.iServerStatus, 2u);
    EXPECT_EQ(t.iSessionStatus, 1u);
    const Kernel::NetworkInfos &o = *k.GetNetworkInfos();
    ASSERT_NE(o.aServers.Get(iServer), nullptr);
    EXPECT_NE(o.aServers.Get(iServer)->aSessions.Get(iSession), nullptr);
    EXPECT_EQ(o.iCurrentServer, iServer);
    EXPECT_EQ(o.iCurrentServerStatus, 2u);
    EXPECT_EQ(o.iCurrentSessionStatus, 1u);
    // The own pair: versions 2 and 2, its hello waits as a looped-back session frame, no socket
    ZVBINRequest *c = m->GetMessageConnection();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetClientSideVersion(), 2);
    EXPECT_EQ(c->GetServerSideVersion(), 2);
    EXPECT_TRUE(c->TakeSessionFrames());
    EXPECT_FALSE(c->IsConnected());
    // A peer connects and says hello: the next updates wrap its socket and answer it
    RelayPeer oPeer(RelayPeer::kClient, 2);
    const int s = RelayPeer::ConnectLoopback(iPort);
    ASSERT_GE(s, 0);
    oPeer.Attach(s);
    RelayBytes a = { 2 };
    PutU32(a, e.GetGameID());
    ASSERT_TRUE(oPeer.SendRequest(0, kHello, 40, a));
    for (int i = 0; i < 400 && oPeer.Received().empty(); ++i)
    {
        m->Update();
        oPeer.Pump(5);
    }
    ASSERT_FALSE(oPeer.Received().empty());
    EXPECT_EQ(oPeer.Received()[0].cKind, 'Y');
    EXPECT_EQ(oPeer.Received()[0].iTarget, uint32_t(kHello));
    EXPECT_EQ(m->GetConnectionCount(), 3u);
    // Stopping the server drops the listener and the state
    m->StartServer(-1);
    EXPECT_FALSE(m->IsServer());
    EXPECT_EQ(m->GetListener(), nullptr);
    ExpectStateCleared();
}

} // namespace
