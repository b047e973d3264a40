// The relay manager with peers on 127.0.0.1: as a server, its watch over accepted peers (pings,
// time-outs, the close at the third) and its connection limit; as a client, the whole way from the
// scripts' server choice to a joined session.
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "EngineCore/LowLevel/Core/Crc32.h"

#include "support/net/ConnectionFlood.h"
#include "support/net/RelayServerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

using ZVBINRelayServerTest = RelayServerFixture;

// Accepted peers are watched like the client's own connection: idle past the socket time-out they
// are pinged (once per local user); a peer that answers stays, a silent one counts a time-out per
// unanswered ping and is closed at the third. The next update frees it: its user leaves (the
// channel hears it), the server and the other peer carry on.
TEST_F(ZVBINRelayServerTest, SilentPeerIsClosedAtTheThirdTimeOutWhileAnAnsweringOneStays)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    StartServer();
    RelayPeer oSilent(RelayPeer::kClient, 2), oAnswering(RelayPeer::kClient, 2);
    oSilent.SetAnswer(kPing, []( RelayPeer &, size_t, const RelayFrame & ) { });
    const uint32_t iSilent = Admit(oSilent), iAnswering = Admit(oAnswering);
    ASSERT_NE(iSilent, 0u);
    ASSERT_NE(iAnswering, 0u);
    ZVBINRequest *pAnswering = m->GetUserConnection(iAnswering);
    ZVBINRequest *pSilent = m->GetUserConnection(iSilent);
    ASSERT_NE(pAnswering, nullptr);
    ASSERT_NE(pSilent, nullptr);
    const uint32_t iConnections = m->GetConnectionCount();
    auto Step = [&] { m->Update(); oSilent.Pump(2); oAnswering.Pump(2); };
    auto Answered = [&]( size_t iBefore ) { return CountOf(oAnswering, kPing) >= iBefore + 3 && !pAnswering->IsWaiting(); };
    // Frames already on their way are handled before the clock moves on
    auto Settle = [&] { WaitFor([] { return false; }, Step, 300); };
    for (uint32_t iRound = 1; iRound <= 3; ++iRound)
    {
        // Idle: both are pinged, one ping per local user (0, 1, 2); the answer clears the wait
        size_t iSilentPings = CountOf(oSilent, kPing), iAnsweringPings = CountOf(oAnswering, kPing);
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return pSilent->IsWaiting() && CountOf(oSilent, kPing) >= iSilentPings + 3
                                      && Answered(iAnsweringPings); }, Step)) << iRound;
        Settle();
        // Unanswered within the time-out: one more time-out, the third closes it (the answering
        // peer, idle again, is pinged again and answers)
        iAnsweringPings = CountOf(oAnswering, kPing);
        AdvanceClock(1.5);
        if (iRound < 3)
            ASSERT_TRUE(WaitFor([&] { return pSilent->GetIdleCount() == iRound && !pSilent->IsWaiting() && Answered(iAnsweringPings); }, Step)) << iRound;
        else
            ASSERT_TRUE(WaitFor([&] { return m->GetUserConnection(iSilent) == nullptr && Answered(iAnsweringPings); }, Step)) << iRound;
        Settle();
        EXPECT_EQ(pAnswering->GetIdleCount(), 0u) << iRound;
        EXPECT_FALSE(pAnswering->IsClosed()) << iRound;
    }
    // Freed by an update: its distant player goes, the other peer hears it leave, its socket ends
    m->Update();
    EXPECT_EQ(m->GetConnectionCount(), iConnections - 1);
    EXPECT_EQ(e.GetPlayer(iSilent), nullptr);
    EXPECT_NE(e.GetPlayer(iAnswering), nullptr);
    EXPECT_TRUE(WaitFor([&] { return !oSilent.GetConnection(0).bOpen; }, [&] { oSilent.Pump(2); }));
    EXPECT_TRUE(WaitFor([&] {
        return std::any_of(oAnswering.Received().begin(), oAnswering.Received().end(), [&]( const RelayFrame &f ) {
            return f.iTarget == uint32_t(kLeave) && f.iSender == iSilent; });
    }, [&] { oAnswering.Pump(2); }));
    EXPECT_TRUE(m->IsServer());
    EXPECT_TRUE(m->IsRunning());
    EXPECT_EQ(m->GetUserConnection(iAnswering), pAnswering);
}

// At the connection limit (1,024; a lower one here, as a full table of connections with their
// receive buffers takes seconds to build under the sanitizers) a further peer is closed as soon as
// it is accepted; once one goes, the next peer is taken in and answered
TEST_F(ZVBINRelayServerTest, PastTheConnectionLimitAcceptedPeersAreClosedAtOnce)
{
    EXPECT_EQ(m->GetConnectionLimit(), 1024u);
    const uint32_t iLimit = 16;
    m->SetConnectionLimit(iLimit);
    StartServer();
    // Inert admitted peers (no socket, never watched) fill the table up to the limit
    while (m->GetConnectionCount() < iLimit)
    {
        ZVBINRequest *p = Connection(false, -1);
        p->SetConnectionKind(0);
        p->SetAdmitted(true);
    }
    RelayPeer oRefused(RelayPeer::kClient, 2);
    for (int i = 0; i < 2; ++i)
    {
        const int s = RelayPeer::ConnectLoopback(iPort);
        ASSERT_GE(s, 0);
        oRefused.Attach(s);
    }
    EXPECT_TRUE(WaitFor([&] { return !oRefused.GetConnection(0).bOpen && !oRefused.GetConnection(1).bOpen; },
                        [&] { m->Update(); oRefused.Pump(2); }));
    EXPECT_EQ(m->GetConnectionCount(), iLimit);
    EXPECT_TRUE(oRefused.Received().empty());
    // One place free
    m->GetConnectionAt(m->GetConnectionCount() - 1)->SetClosed(true);
    m->Update();
    ASSERT_EQ(m->GetConnectionCount(), iLimit - 1);
    RelayPeer oTaken(RelayPeer::kClient, 2);
    EXPECT_NE(Admit(oTaken), 0u);
    EXPECT_EQ(m->GetConnectionCount(), iLimit);
    EXPECT_TRUE(oTaken.GetConnection(0).bOpen);
}

// Peers not admitted yet take at most the share of the limit (6 of 8 here), the oldest making room.
// When the waiting peers the update wrapped were all closed and are not freed yet (no update came),
// the peers accepted meanwhile count as what they are: the seventh makes the first of them go and
// is taken in itself. Once the update frees the closed ones, those waiting are admitted up to the
// limit, and a peer past it is closed at once.
TEST_F(ZVBINRelayServerTest, ClosedWaitingPeersLeaveRoomUpToTheLimit)
{
    const uint32_t iLimit = 8;
    m->SetConnectionLimit(iLimit);
    StartServer();
    const uint32_t iShare = m->GetUnadmittedLimit(), iOwn = m->GetConnectionCount();
    ASSERT_EQ(iShare, 6u);
    ASSERT_EQ(iOwn, 2u);                                            // the client pair, looping back
    auto Waiting = [&] {
        std::vector<ZVBINRequest *> a;
        for (uint32_t i = 0; i < m->GetConnectionCount(); ++i)
        {
            ZVBINRequest *p = m->GetConnectionAt(i);
            if (!p->IsOpenedHere() && !p->IsAdmitted() && !p->IsClosed()) a.push_back(p);
        }
        return a;
    };
    // The share filled by peers that say nothing, then all of them closed by the server
    ConnectionFlood oSilent;
    ASSERT_TRUE(oSilent.Open(iPort, iShare));
    ASSERT_TRUE(WaitFor([&] { return Waiting().size() == iShare; }, [&] { m->Update(); }));
    for (ZVBINRequest *p : Waiting()) p->SetClosed(true);
    // Peers come while no update runs: the thread keeps them for the update, up to the share
    RelayPeer oPeers(RelayPeer::kClient, 2);
    for (uint32_t i = 0; i <= iShare; ++i)
    {
        SCOPED_TRACE(i);
        const int s = RelayPeer::ConnectLoopback(iPort);
        ASSERT_GE(s, 0);
        oPeers.Attach(s);
        const uint32_t iPending = i < iShare ? i + 1 : iShare;
        ASSERT_TRUE(WaitFor([&] { return m->GetPendingPeerCount() == iPending && (i < iShare || !oPeers.GetConnection(0).bOpen); },
                            [&] { oPeers.Pump(1); })) << m->GetPendingPeerCount();
    }
    WaitFor([] { return false; }, [&] { oPeers.Pump(1); }, 100);
    EXPECT_FALSE(oPeers.GetConnection(0).bOpen);                   // made room
    for (uint32_t i = 1; i <= iShare; ++i) EXPECT_TRUE(oPeers.GetConnection(i).bOpen) << i;
    // The updates free the closed peers and take the waiting ones in (an update that finds the
    // thread accepting leaves them for the next one): each says hello and is admitted, up to the limit
    EXPECT_TRUE(WaitFor([&] { return m->GetConnectionCount() == iLimit; }, [&] { m->Update(); })) << m->GetConnectionCount();
    for (uint32_t i = 1; i <= iShare; ++i) ASSERT_TRUE(oPeers.SendRequest(i, kHello, 40, HelloPayload()));
    auto Admitted = [&] {
        size_t n = 0;
        for (const RelayFrame &f : oPeers.Received()) n += f.iTarget == uint32_t(kHello);
        return n;
    };
    EXPECT_TRUE(WaitFor([&] { return Admitted() == iShare; }, [&] { m->Update(); oPeers.Pump(2); }));
    EXPECT_EQ(m->GetConnectionCount(), iLimit);
    EXPECT_TRUE(Waiting().empty());
    // Past the limit: closed at once
    RelayPeer oRefused(RelayPeer::kClient, 2);
    const int s = RelayPeer::ConnectLoopback(iPort);
    ASSERT_GE(s, 0);
    oRefused.Attach(s);
    EXPECT_TRUE(WaitFor([&] { return !oRefused.GetConnection(0).bOpen; }, [&] { m->Update(); oRefused.Pump(2); }));
    EXPECT_EQ(m->GetConnectionCount(), iLimit);
    for (uint32_t i = 1; i <= iShare; ++i) EXPECT_TRUE(oPeers.GetConnection(i).bOpen) << i;
}

using ZVBINRelayClientTest = RelayManagerFixture;

// The scripts choose a server (as the server package does), then its "Default" session; the
// network manager's frames do the rest: connect, hello (the server's ids taken), channel list
// (server connected, its session listed for the scripts), join (the session connected, the old
// distant players dropped)
TEST_F(ZVBINRelayClientTest, ServerChoiceEndsInAJoinedSession)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    oServer.SetGameID(e.GetGameID());
    // Ids from 100 on, clear of the fixture's players
    oServer.SetAnswer(kHello, []( RelayPeer &p, size_t c, const RelayFrame &f ) {
        static uint32_t iNext = 100;
        RelayBytes a = { 2, 'U' };
        PutU32(a, f.iSender);
        PutU32(a, iNext++);
        p.GetConnection(c).aUsers.push_back(GetU32(a, 6));
        p.SendRequest(c, kHello, f.iSender, a);
    });
    const int iPort = oServer.Listen();
    ASSERT_GT(iPort, 0);
    const std::string sName = "127.0.0.1:" + std::to_string(iPort);
    const uint32_t iServer = Crc32::Compute(sName.c_str(), 0), iSession = Crc32::Compute("Default", 0);
    Kernel::NetworkInfos &o = *k.GetNetworkInfos();
    o.aServers.AddEmpty(iServer);
    o.aServers.Get(iServer)->sName = String(sName.c_str());
    o.iCurrentServer = iServer;
    o.iCurrentServerStatus = 1;
    auto Frame = [&] { n.Update(); oServer.AcceptOne(0); oServer.Pump(3); };
    ASSERT_TRUE(WaitFor([&] {
        const Kernel::ServerInfos *p = o.aServers.Get(iServer);
        return o.iCurrentServerStatus == 2 && p && p->aSessions.Get(iSession) && e.GetPlayer(100) && e.GetPlayer(101) && e.GetPlayer(102);
    }, Frame)) << o.iCurrentServerStatus;
    EXPECT_EQ(std::string(o.aServers.Get(iServer)->aSessions.Get(iSession)->sName.GetSafeBuffer()), "Default");
    EXPECT_EQ(n.GetServerTables().iConnectedServerID, iServer);
    EXPECT_TRUE(e.IsLocalPlayer(100) && e.IsLocalPlayer(101) && e.IsLocalPlayer(102));
    EXPECT_EQ(o.iCurrentSessionStatus, 0u);
    // The session choice
    o.iCurrentSession = iSession;
    o.iCurrentSessionStatus = 1;
    ASSERT_TRUE(WaitFor([&] { return o.iCurrentSessionStatus == 2; }, Frame)) << o.iCurrentSessionStatus;
    EXPECT_EQ(n.GetServerTables().iCurrentSessionID, iSession);
    EXPECT_EQ(n.GetServerTables().iSessionStatus, 2u);
    EXPECT_EQ(o.iCurrentServerStatus, 2u);
    EXPECT_EQ(e.GetPlayer(7), nullptr);                             // the distant player of before the join
    // The server heard a join from each local user, by the id it gave
    std::vector<uint32_t> aJoined;
    for (const RelayFrame &f : oServer.Received()) if (f.iTarget == uint32_t(kJoin)) aJoined.push_back(f.iSender);
    std::sort(aJoined.begin(), aJoined.end());
    EXPECT_EQ(aJoined, (std::vector<uint32_t>{ 100, 101, 102 }));
    EXPECT_TRUE(m->IsRunning());
}

} // namespace
