// The relay manager with peers on the loopback: as a server, its watch over accepted peers (pings,
// time-outs, the close at the third), its connection limit, the cut-off of peers past its send
// budget, a peer's users kept in id order and a guest that comes back on a new connection; as a
// client, the whole way from the scripts' server choice to a joined session, and that session
// through a link that goes silent or is reset.
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"

#include "support/net/ConnectionFlood.h"
#include "support/net/RelayServerFixture.h"
#include "support/net/RelayTurnGate.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <utility>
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

size_t CountLines( const std::string &sPart )
{
    return size_t(std::count_if(ZvbinLogLines().begin(), ZvbinLogLines().end(),
                                [&]( const std::string &s ) { return s.find(sPart) != std::string::npos; }));
}

// Frames of that request code about the user that the peer received
size_t CountAbout( const RelayPeer &o, uint32_t iCode, uint32_t iUserID )
{
    return size_t(std::count_if(o.Received().begin(), o.Received().end(),
                                [&]( const RelayFrame &f ) { return f.iTarget == iCode && f.iSender == iUserID; }));
}

// Voice frames the peer received that carry exactly that block
size_t CountBlock( const RelayPeer &o, const RelayBytes &aBlock )
{
    const std::vector<RelayFrame> a = o.ReceivedOfKind('N');
    return size_t(std::count_if(a.begin(), a.end(), [&]( const RelayFrame &f ) { return f.aPayload == aBlock; }));
}

// The send budget's cut-off: by the main thread while the relay thread rests at the top of a turn
// (holding no connection), or by the relay thread itself while it holds the connections (as for
// a poll, the way its fan-out of a broadcast cuts them)
struct BudgetCut
{
    const char *pName;
    bool        bByRelayThread;
};

const BudgetCut aBudgetCuts[] = {
    { "ByTheMainThreadWhileTheRelayThreadRests", false },
    { "ByTheRelayThreadHoldingThem", true },
};

void PrintTo( const BudgetCut &o, std::ostream *p ) { *p << o.pName; }

class ZVBINSendBudgetCutTest : public RelayServerFixture, public ::testing::WithParamInterface<BudgetCut> { };

// Two admitted peers never read (small receive buffers); a guest broadcasts to them until, for
// each, the side the relay thread took is stuck in the full socket with bytes of a shared copy
// unsent and more is queued behind it. Past the send budget both are cut off: what they queued and
// the side the thread took go at the cut, not when an update frees them, since the thread does
// not hold them or is the one cutting. Right after the cut, before any update, the send count is
// what the connections' queues hold: every shared copy left it, once. The update then frees both,
// one line each; the guest stays.
TEST_P(ZVBINSendBudgetCutTest, CutOffPeersLeaveTheSendCountAtTheCut)
{
    UseFakeClock();
    StartServer();
    RelayPeer oSilent(RelayPeer::kClient, 2), oSender(RelayPeer::kClient, 2);
    const uint32_t iFirst = Admit(oSilent), iSecond = Admit(oSilent), iSender = Admit(oSender);
    ASSERT_NE(iFirst, 0u);
    ASSERT_NE(iSecond, 0u);
    ASSERT_NE(iSender, 0u);
    const int iSmall = 4096;
    for (size_t c = 0; c < 2; ++c)
        ASSERT_EQ(::setsockopt(oSilent.GetConnection(c).iSocket, SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof(iSmall)), 0);
    ZVBINRequest *pSender = m->GetUserConnection(iSender);
    const std::vector<ZVBINRequest *> aSilent = { m->GetUserConnection(iFirst), m->GetUserConnection(iSecond) };
    ASSERT_NE(pSender, nullptr);
    ASSERT_NE(aSilent[0], nullptr);
    ASSERT_NE(aSilent[1], nullptr);
    const uint32_t iConnections = m->GetConnectionCount();
    const RelayBytes aBroadcast = Frame("QXS5", 'B', iSender, 77, Record(34, 77, "Mdl", "onNothing", { Text(std::string(30000, 'x')) }));
    auto Step = [&] { m->Update(); oSender.Pump(1); oSender.ClearReceived(); };
    auto BackedUp = [&] {
        for (ZVBINRequest *p : aSilent)
            if (p->GetSendingSharedBytes() == 0 || p->GetOutgoingSize() <= uint64_t(p->GetSendingSharedBytes())) return false;
        return !pSender->HasOutgoing();
    };
    // A hundred broadcasts of 30 KB at the most: far within each peer's cap
    for (int i = 0; i < 100 && !BackedUp(); ++i)
    {
        ASSERT_TRUE(oSender.SendStepping(0, aBroadcast, Step));
        Step();
    }
    ASSERT_TRUE(WaitFor(BackedUp, Step)) << aSilent[0]->GetSendingSharedBytes() << " and " << aSilent[1]->GetSendingSharedBytes()
                                         << " shared bytes in sending";
    // The relay thread held at the top of a turn, where it holds no connection, while they still are
    RelayTurnGate oGate;
    const auto tEnd = HangDeadline();
    for (;;)
    {
        ASSERT_TRUE(oGate.Hold(*m));
        if (BackedUp()) break;
        oGate.Release();
        ASSERT_LT(std::chrono::steady_clock::now(), tEnd);
        Step();
    }
    ZvbinLogLines().clear();
    m->SetSendBudget(1);
    // At the cut: one more broadcast for both, one shared copy, queued as a fan-out queues it; the
    // first queueing passes the budget and cuts off both
    struct Figures
    {
        int64_t     iHeld = 0, iQueues = 0;
        int64_t     aSendingShared[2] = { -1, -1 };
        uint32_t    aOutgoing[2] = { ~0u, ~0u };
    } f;
    const bool bByRelayThread = GetParam().bByRelayThread;
    auto Cut = [&] {
        auto Take = [&]( bool b ) {
            m->Lock();
            for (ZVBINRequest *p : aSilent) p->SetInUse(b);
            m->Unlock();
        };
        // Taken as the relay thread takes the connections it polls
        if (bByRelayThread) Take(true);
        ZVBINSharedFrames *pShared = nullptr;
        m->Lock();
        for (ZVBINRequest *p : aSilent)
            if (!p->IsClosed()) p->QueueOutgoingFrame(uint32_t(aBroadcast.size()), aBroadcast.data(), pShared);
        m->Unlock();
        ZVBINSharedFrames::Release(pShared);
        f.iHeld = m->GetSendHeld();
        f.iQueues = QueuesHold();
        for (size_t i = 0; i < 2; ++i)
        {
            f.aSendingShared[i] = aSilent[i]->GetSendingSharedBytes();
            f.aOutgoing[i] = aSilent[i]->GetOutgoingSize();
        }
        if (bByRelayThread) Take(false);
    };
    if (bByRelayThread) ASSERT_TRUE(oGate.Run(Cut));
    else Cut();
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(aSilent[i]->IsCutOff());
        EXPECT_EQ(f.aSendingShared[i], 0);
        EXPECT_EQ(f.aOutgoing[i], 0u);
    }
    EXPECT_EQ(f.iHeld, f.iQueues) << "the send count against what the queues hold, right after the cut";
    EXPECT_EQ(m->GetConnectionCount(), iConnections);              // none freed yet
    EXPECT_FALSE(pSender->IsClosed());
    m->SetSendBudget(ZVBINConnectionManager::kDefaultSendBudget);
    oGate.Release();
    EXPECT_TRUE(WaitFor([&] { return m->GetConnectionCount() == iConnections - 2 && m->GetRetiredCount() == 0; }, Step));
    EXPECT_EQ(CountLines("past the send budget of 1 bytes"), 2u);
    EXPECT_EQ(m->GetUserConnection(iSender), pSender);
}

INSTANTIATE_TEST_SUITE_P(Relay, ZVBINSendBudgetCutTest, ::testing::ValuesIn(aBudgetCuts),
                         []( const ::testing::TestParamInfo<BudgetCut> &o ) { return std::string(o.param.pName); });

// A peer of protocol version 1 brings users whose ids it keeps (a hello, then a channel list from
// the id, then a join of "Default"): 90, 30 and 70, in that order. 30 and then 90 leave the
// channel, and the peer hangs up. All along, the connection's first user is its lowest id (the
// target a version-1 peer reads a broadcast's frame as meant for), its users and the channel's
// members stay in id order, a guest hears each join and leave once, and a voice block for all of
// its users reaches the peer once. Once the update freed the connection, its routes and players
// are gone, and a voice block reaches the listener left.
TEST_F(ZVBINRelayServerTest, UsersArrivingAndLeavingOutOfOrderKeepRoutesChannelAndVoice)
{
    UseFakeClock();
    StartServer();
    RelayPeer oSpeaker(RelayPeer::kClient, 2), oListener(RelayPeer::kClient, 2), oOld(RelayPeer::kClient, 1);
    const uint32_t iSpeaker = Admit(oSpeaker), iListener = Admit(oListener);
    ASSERT_NE(iSpeaker, 0u);
    ASSERT_NE(iListener, 0u);
    auto ChannelUsers = [&] {
        m->GetChannelUsers(String(ZVBINConnectionManager::kDefaultChannel));
        const Array<uint32_t, 0> &a = m->GetUserList();
        return std::vector<uint32_t>(a.begin(), a.end());
    };
    auto RoutedUsers = [&]( const ZVBINRequest *p ) {
        m->Lock();
        const Array<uint32_t, 0> &a = p->GetRoutedUsers();
        std::vector<uint32_t> v(a.begin(), a.end());
        m->Unlock();
        return v;
    };
    // The channel with the given users besides those in it now (the host's and both guests'), in id order
    const std::vector<uint32_t> aBefore = ChannelUsers();
    ASSERT_TRUE(std::is_sorted(aBefore.begin(), aBefore.end()));
    auto ChannelWith = [&]( std::vector<uint32_t> a ) {
        a.insert(a.end(), aBefore.begin(), aBefore.end());
        std::sort(a.begin(), a.end());
        return a;
    };
    const uint32_t iConnections = m->GetConnectionCount();
    const int s = RelayPeer::ConnectLoopback(iPort);
    ASSERT_GE(s, 0);
    oOld.Attach(s);
    RelayBytes aGame;
    PutU32(aGame, e.GetGameID());
    auto Step = [&] { m->Update(); oSpeaker.Pump(1); oListener.Pump(1); oOld.Pump(1); };
    for (const uint32_t iUser : { 90u, 30u, 70u })
    {
        SCOPED_TRACE(iUser);
        ASSERT_TRUE(oOld.SendFrame(0, 'S', iUser, kHello, aGame));
        ASSERT_TRUE(oOld.SendRequest(0, kChannelList, iUser, aGame));
        ASSERT_TRUE(oOld.SendRequest(0, kJoin, iUser, JoinPayload(e.GetGameID())));
        ASSERT_TRUE(WaitFor([&] { return e.GetPlayer(iUser) != nullptr && CountAbout(oListener, kJoin, iUser) > 0; }, Step));
    }
    ZVBINRequest *pOld = m->GetUserConnection(90);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(m->GetUserConnection(30), pOld);
    EXPECT_EQ(m->GetUserConnection(70), pOld);
    EXPECT_EQ(m->GetConnectionUserId(pOld), 30u);
    EXPECT_EQ(RoutedUsers(pOld), (std::vector<uint32_t>{ 30, 70, 90 }));   // the ids its hellos were given went
    EXPECT_EQ(ChannelUsers(), ChannelWith({ 30, 70, 90 }));
    for (const uint32_t iUser : { 90u, 30u, 70u }) EXPECT_EQ(CountAbout(oListener, kJoin, iUser), 1u) << iUser;
    // A broadcast reaches the old peer framed for its first user
    ASSERT_TRUE(oSpeaker.SendFrame(0, 'B', iSpeaker, 0, Record(34, 0, "Mdl", "onNothing", { Number(1) })));
    ASSERT_TRUE(WaitFor([&] { return !oOld.ReceivedOfKind('B').empty(); }, Step));
    EXPECT_EQ(oOld.ReceivedOfKind('B')[0].iTarget, 30u);
    // The speaker's listeners, out of order: its voice goes to the old peer once for all three
    RelayBytes aListeners;
    PutU32(aListeners, 0);
    PutU32(aListeners, 4);
    for (const uint32_t i : { 70u, iListener, 90u, 30u }) PutU32(aListeners, i);
    ASSERT_TRUE(oSpeaker.SendRequest(0, kVoiceListeners, iSpeaker, aListeners));
    ASSERT_TRUE(WaitFor([&] { const GamePlayer *p = g->GetPlayer(iSpeaker); return p && p->GetSoundDiffusionListUserCount() == 4; }, Step));
    const RelayBytes aFirst = VoiceBlock(87586, RelayBytes(64, 0x11)), aSecond = VoiceBlock(87586, RelayBytes(64, 0x22)),
                     aThird = VoiceBlock(87586, RelayBytes(64, 0x33));
    ASSERT_TRUE(oSpeaker.SendFrame(0, 'N', iSpeaker, 0, aFirst));
    ASSERT_TRUE(WaitFor([&] { return CountBlock(oOld, aFirst) > 0 && CountBlock(oListener, aFirst) > 0; }, Step));
    // 30 leaves, then 90: the channel keeps 70 (their routes stay: a peer's user may join again)
    for (const uint32_t iUser : { 30u, 90u })
    {
        SCOPED_TRACE(iUser);
        ASSERT_TRUE(oOld.SendRequest(0, kLeave, iUser, { }));
        ASSERT_TRUE(WaitFor([&] { return e.GetPlayer(iUser) == nullptr && CountAbout(oListener, kLeave, iUser) > 0; }, Step));
    }
    EXPECT_EQ(ChannelUsers(), ChannelWith({ 70 }));
    EXPECT_NE(e.GetPlayer(70), nullptr);
    EXPECT_EQ(m->GetConnectionUserId(pOld), 30u);
    EXPECT_EQ(RoutedUsers(pOld), (std::vector<uint32_t>{ 30, 70, 90 }));
    // The next block arrives behind the first on each connection's voice queue: the first came once
    ASSERT_TRUE(oSpeaker.SendFrame(0, 'N', iSpeaker, 0, aSecond));
    ASSERT_TRUE(WaitFor([&] { return CountBlock(oOld, aSecond) > 0 && CountBlock(oListener, aSecond) > 0; }, Step));
    EXPECT_EQ(CountBlock(oOld, aFirst), 1u);
    EXPECT_EQ(CountBlock(oListener, aFirst), 1u);
    // The old peer hangs up: the update frees its connection, its routes and its last player go, the
    // listener hears 70 leave (and nothing more of 30 and 90)
    oOld.Close(0);
    ASSERT_TRUE(WaitFor([&] { return m->GetConnectionCount() == iConnections && CountAbout(oListener, kLeave, 70) > 0; }, Step));
    // A message relayed to the listener afterwards comes behind every leave the update queued
    ASSERT_TRUE(oSpeaker.SendFrame(0, 'M', iSpeaker, iListener, Record(17, iListener, "Mdl", "onTalk", { Number(2) })));
    ASSERT_TRUE(WaitFor([&] { return !oListener.ReceivedOfKind('M').empty(); }, Step));
    for (const uint32_t iUser : { 30u, 70u, 90u })
    {
        EXPECT_EQ(m->GetUserConnection(iUser), nullptr) << iUser;
        EXPECT_EQ(e.GetPlayer(iUser), nullptr) << iUser;
        EXPECT_EQ(CountAbout(oListener, kLeave, iUser), 1u) << iUser;
    }
    EXPECT_EQ(ChannelUsers(), aBefore);
    ASSERT_TRUE(oSpeaker.SendFrame(0, 'N', iSpeaker, 0, aThird));
    ASSERT_TRUE(WaitFor([&] { return CountBlock(oListener, aThird) > 0; }, Step));
    EXPECT_EQ(CountBlock(oListener, aSecond), 1u);
    EXPECT_NE(m->GetUserConnection(iListener), nullptr);
    EXPECT_NE(m->GetUserConnection(iSpeaker), nullptr);
}

// A guest whose link went silent comes back as the relay's client does: a new connection whose
// hello names its old id while the old connection still stands, silent. The host admits it under a
// new id, takes its join and scene under that id and relays its messages both ways; the other
// guest hears it join. The old connection is closed at its third time-out, and the old id leaves
// the host's game and the channel. The guests' answers to the host's pings name the host's own
// users: they are taken as such, and no request is logged as dropped.
TEST_F(ZVBINRelayServerTest, GuestBackOnANewConnectionTakesItsNewIdWhileTheOldOneTimesOut)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    StartServer();
    RelayPeer oWitness(RelayPeer::kClient, 2), oOld(RelayPeer::kClient, 2), oNew(RelayPeer::kClient, 2);
    const uint32_t iWitness = Admit(oWitness), iOld = Admit(oOld);
    ASSERT_NE(iWitness, 0u);
    ASSERT_NE(iOld, 0u);
    ZVBINRequest *const pOld = m->GetUserConnection(iOld), *const pWitness = m->GetUserConnection(iWitness);
    ASSERT_NE(pOld, nullptr);
    ZvbinLogLines().clear();
    // The host's frames (its relay thread pings about the users of the last one); the old
    // connection says nothing more
    auto Step = [&] { n.Update(); oWitness.Pump(1); oNew.Pump(1); };
    // Hello and channel list under the old id; join and scene under the id the answer names
    const int s = RelayPeer::ConnectLoopback(iPort);
    ASSERT_GE(s, 0);
    oNew.Attach(s);
    RelayBytes aGame;
    PutU32(aGame, e.GetGameID());
    ASSERT_TRUE(oNew.SendRequest(0, kHello, iOld, HelloPayload()));
    ASSERT_TRUE(oNew.SendRequest(0, kChannelList, iOld, aGame));
    uint32_t iNew = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (const RelayFrame &f : oNew.Received()) if (f.iTarget == uint32_t(kHello) && GetU32(f.aPayload, 2) == iOld) iNew = GetU32(f.aPayload, 6);
        return iNew != 0;
    }, Step));
    EXPECT_NE(iNew, iOld);
    RelayBytes aScene;
    PutU32(aScene, 10);
    ASSERT_TRUE(oNew.SendRequest(0, kJoin, iNew, JoinPayload(e.GetGameID())));
    ASSERT_TRUE(oNew.SendRequest(0, kScene, iNew, aScene));
    ASSERT_TRUE(WaitFor([&] {
        const GamePlayer *p = e.GetPlayer(iNew);
        return p && !p->IsLocal() && p->GetSceneID() == 10 && CountAbout(oWitness, kJoin, iNew) == 1 && CountAbout(oWitness, kScene, iNew) >= 1;
    }, Step));
    ZVBINRequest *const pNew = m->GetUserConnection(iNew);
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pOld);
    EXPECT_NE(e.GetPlayer(iOld), nullptr);                          // its connection still stands
    // Messages both ways under the new id: to the host's user 1, and from it
    MessageManager &oMessages = *g->GetMessageManager();
    oMessages.GetAIMessageBuffer().Empty(false);
    const RelayBytes aToHost = Record(17, 1, "Mdl", "onTalk", { Text("back") });
    ASSERT_TRUE(oNew.SendFrame(0, 'M', iNew, 1, aToHost));
    EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() == aToHost.size(); }, Step));
    const RelayBytes aToGuest = Record(17, iNew, "Mdl", "onTalk", { Text("welcome back") });
    CommandBuffer oRecords;
    oRecords.AddData(uint32_t(aToGuest.size()), aToGuest.data());
    pNew->QueueMessageFrame(oRecords, 1, iNew);
    ASSERT_TRUE(WaitFor([&] { return !oNew.ReceivedOfKind('M').empty(); }, Step));
    EXPECT_EQ(oNew.ReceivedOfKind('M')[0].aPayload, aToGuest);
    // The old connection stays silent: pinged and unanswered, it counts a time-out at each second
    // advance of the clock and goes at the third; after each advance the relay thread watched past
    // it and the others answered the host's pings
    const size_t iWitnessPings = CountOf(oWitness, kPing), iNewPings = CountOf(oNew, kPing);
    for (int i = 0; i < 12 && m->GetUserConnection(iOld) != nullptr; ++i)
    {
        AdvanceClock(1.5);
        const uint64_t iTurn = m->GetSendTurn();                    // the next turn watches past the advance
        ASSERT_TRUE(WaitFor([&] { return m->GetSendTurn() >= iTurn + 2 && !pWitness->IsWaiting() && !pNew->IsWaiting(); }, Step)) << i;
    }
    ASSERT_EQ(m->GetUserConnection(iOld), nullptr);
    m->Update();
    EXPECT_EQ(e.GetPlayer(iOld), nullptr);
    EXPECT_TRUE(WaitFor([&] { return CountAbout(oWitness, kLeave, iOld) == 1 && CountAbout(oNew, kLeave, iOld) == 1; }, Step));
    EXPECT_EQ(CountLines("closed: silent three times past the time-out of 1 s"), 1u) << ::testing::PrintToString(ZvbinLogLines());
    // The guest stays under its new id, and every ping to it and to the witness was answered
    EXPECT_EQ(m->GetUserConnection(iNew), pNew);
    EXPECT_NE(e.GetPlayer(iNew), nullptr);
    EXPECT_TRUE(m->GetUserChannel(iOld).IsEmpty());
    EXPECT_EQ(std::string(m->GetUserChannel(iNew).GetSafeBuffer()), "Default");
    EXPECT_GT(CountOf(oWitness, kPing), iWitnessPings);
    EXPECT_GT(CountOf(oNew, kPing), iNewPings);
    EXPECT_EQ(pWitness->GetIdleCount(), 0u);
    EXPECT_EQ(pNew->GetIdleCount(), 0u);
    EXPECT_EQ(CountLines("dropped"), 0u) << ::testing::PrintToString(ZvbinLogLines());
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
    const std::string sName = std::string(ProgramLoopback::Host()) + ":" + std::to_string(iPort);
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


// A guest in a joined session with a host that speaks as the relay's server does: every hello gets
// a new id (from 100 on), a request about a user not given to the connection it comes on is
// dropped (counted here: a peer never speaks for another), and a join answers with the user's own
// join and scene and those of the host's user, in scene 10. The host takes a message from a user
// that joined on the connection it comes on. The clock is the tests'.
class ZVBINRelayGuestTest : public RelayManagerFixture
{
protected:
    static constexpr uint32_t kHostUser = 50;
    RelayPeer oHost { RelayPeer::kServer, 2 };
    uint32_t iNextID = 100;
    std::vector<std::pair<uint32_t, uint32_t>> aDropped;             // (code, user) of the requests the host dropped
    std::map<size_t, std::vector<uint32_t>> aJoined;                // by connection, the users whose join the host took
    std::string sHostName;

    void SetUp( ) override
    {
        RelayManagerFixture::SetUp();
        oHost.SetGameID(e.GetGameID());
        oHost.SetAnswer(kHello, [this]( RelayPeer &p, size_t c, const RelayFrame &f ) {
            const uint32_t iNew = iNextID++;
            RelayBytes a = { 2, 'U' };
            PutU32(a, f.iSender);
            PutU32(a, iNew);
            p.GetConnection(c).aUsers.push_back(iNew);
            p.SendRequest(c, kHello, f.iSender, a);
        });
        oHost.SetAnswer(kJoin, [this]( RelayPeer &p, size_t c, const RelayFrame &f ) {
            if (!IsGiven(c, f.iSender)) { aDropped.push_back({ kJoin, f.iSender }); return; }
            aJoined[c].push_back(f.iSender);
            for (const uint32_t iUser : { f.iSender, kHostUser })
            {
                p.SendRequest(c, kJoin, iUser, JoinPayload());
                RelayBytes aScene;
                PutU32(aScene, iUser == kHostUser ? 10 : 0);
                p.SendRequest(c, kScene, iUser, aScene);
            }
        });
        oHost.SetAnswer(kScene, [this]( RelayPeer &, size_t c, const RelayFrame &f ) {
            if (!IsGiven(c, f.iSender)) aDropped.push_back({ kScene, f.iSender });
        });
    }
    // The host's join of a user: this game's id and the channel "Default"
    RelayBytes JoinPayload( )
    {
        RelayBytes a;
        PutU32(a, e.GetGameID());
        PutU32(a, 8);
        const char *p = "Default";
        a.insert(a.end(), p, p + 8);
        return a;
    }
    size_t CountPings( ) const
    {
        return size_t(std::count_if(oHost.Received().begin(), oHost.Received().end(), []( const RelayFrame &f ) { return f.iTarget == kPing; }));
    }
    bool IsGiven( size_t c, uint32_t iUser )
    {
        const std::vector<uint32_t> &u = oHost.GetConnection(c).aUsers;
        return std::find(u.begin(), u.end(), iUser) != u.end();
    }
    std::vector<uint32_t> Given( size_t c ) { return c < oHost.GetConnectionCount() ? oHost.GetConnection(c).aUsers : std::vector<uint32_t>(); }
    std::vector<uint32_t> Joined( size_t c )
    {
        std::vector<uint32_t> a = aJoined[c];
        std::sort(a.begin(), a.end());
        return a;
    }
    Kernel::NetworkInfos &Infos( ) { return *k.GetNetworkInfos(); }
    // A frame of the guest's game and of the host; without the host, the link is silent
    void Frame( ) { n.Update(); HostFrame(); }
    // A frame of the host alone: the guest's game runs no update, its relay thread goes on
    void HostFrame( ) { oHost.AcceptOne(0); oHost.Pump(2); }
    // The relay's warnings (category 116) logged since the lines were last cleared, in order
    static std::vector<std::string> RelayWarnings( )
    {
        std::vector<std::string> a;
        for (const std::string &s : ZvbinLogLines()) if (s.rfind("116:", 0) == 0) a.push_back(s);
        return a;
    }
    // On the tests' clock with a socket time-out of 1 s, joined, and past the time-out with its
    // pings answered: the message connection's socket has lasted the time-out of its connect. The
    // lines logged until then are cleared.
    void JoinSessionPastTheTimeOut( )
    {
        UseFakeClock();
        n.SetSocketTimeout(1);
        JoinSession();
        ASSERT_NE(m->GetMessageConnection(), nullptr);
        PassTheTimeOut();
        ZvbinLogLines().clear();
    }
    void GiveUpOnAHostThatEndsEveryConnection( bool bReset );
    void PassTheTimeOut( )
    {
        const size_t iPings = CountPings();
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return CountPings() >= iPings + 3 && !m->GetMessageConnection()->IsWaiting(); }, [&] { Frame(); }));
        WaitFor([] { return false; }, [&] { Frame(); }, 200);
    }
    // The scripts choose the host, then its session "Default": joined once the host's user is there
    void JoinSession( )
    {
        const int iPort = oHost.Listen();
        ASSERT_GT(iPort, 0);
        sHostName = std::string(ProgramLoopback::Host()) + ":" + std::to_string(iPort);
        const uint32_t iServer = Crc32::Compute(sHostName.c_str(), 0), iSession = Crc32::Compute("Default", 0);
        Infos().aServers.AddEmpty(iServer);
        Infos().aServers.Get(iServer)->sName = String(sHostName.c_str());
        Infos().iCurrentServer = iServer;
        Infos().iCurrentServerStatus = 1;
        ASSERT_TRUE(WaitFor([&] {
            const Kernel::ServerInfos *p = Infos().aServers.Get(iServer);
            return Infos().iCurrentServerStatus == 2 && p && p->aSessions.Get(iSession) && e.IsLocalPlayer(100) && e.IsLocalPlayer(101)
                && e.IsLocalPlayer(102);
        }, [&] { Frame(); }));
        Infos().iCurrentSession = iSession;
        Infos().iCurrentSessionStatus = 1;
        ASSERT_TRUE(WaitFor([&] { return Infos().iCurrentSessionStatus == 2 && Joined(0).size() == 3 && e.GetPlayer(kHostUser) != nullptr; },
                            [&] { Frame(); }));
        ASSERT_EQ(Joined(0), (std::vector<uint32_t>{ 100, 101, 102 }));
    }
    // The users of the guest joined the host on the connection under the ids given on it, their
    // own now, and nothing was dropped
    void ExpectRejoined( size_t c )
    {
        std::vector<uint32_t> aGiven = Given(c);
        std::sort(aGiven.begin(), aGiven.end());
        ASSERT_EQ(aGiven.size(), 3u);
        EXPECT_EQ(Joined(c), aGiven);
        for (const uint32_t iUser : aGiven) EXPECT_TRUE(e.IsLocalPlayer(iUser)) << iUser;
        EXPECT_EQ(g->GetDefaultPlayerID(), Given(c)[0]);
        EXPECT_TRUE(aDropped.empty()) << aDropped.size() << " dropped, the first about user " << aDropped[0].second;
        EXPECT_EQ(Infos().iCurrentSessionStatus, 2u);
        EXPECT_EQ(Infos().iCurrentServerStatus, 2u);
        const GamePlayer *pHost = e.GetPlayer(kHostUser);
        ASSERT_NE(pHost, nullptr);
        EXPECT_FALSE(pHost->IsLocal());
        EXPECT_EQ(pHost->GetSceneID(), 10u);
    }
    // The guest's game sends the host's user a message through its route, which the host takes on
    // the connection; the host's user sends the guest's default user one, which its game gets
    void ExpectMessagesBothWays( size_t c )
    {
        const uint32_t iGuest = g->GetDefaultPlayerID();
        const RelayBytes aToHost = Record(17, kHostUser, "Mdl", "onTalk", { Text("to the host") });
        CommandBuffer oRecords;
        oRecords.AddData(uint32_t(aToHost.size()), aToHost.data());
        oRecords.SetReadCursorPosition(0);
        EXPECT_TRUE(ClientEnvironment::DispatchFlushedMessage(oRecords, &e));
        EXPECT_TRUE(WaitFor([&] {
            const std::vector<uint32_t> a = Joined(c);
            for (const RelayFrame &f : oHost.Received())
                if (f.iConnection == c && f.cKind == 'M' && f.iTarget == kHostUser && f.aPayload == aToHost
                    && std::find(a.begin(), a.end(), f.iSender) != a.end()) return true;
            return false;
        }, [&] { Frame(); })) << "the host took no message of a user that joined on connection " << c;
        MessageManager &oMessages = *g->GetMessageManager();
        oMessages.GetAIMessageBuffer().Empty(false);
        const RelayBytes aToGuest = Record(17, iGuest, "Mdl", "onTalk", { Text("to the guest") });
        ASSERT_TRUE(oHost.SendFrame(c, 'M', kHostUser, iGuest, aToGuest));
        EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() == aToGuest.size(); }, [&] { Frame(); }))
            << oMessages.GetAIMessageBufferSize() << " bytes of messages";
    }
};

// The link goes silent past two time-outs (the host's side stays open, nothing moves either way),
// then comes back. The guest pings, reconnects at each time-out and says hello and asks for the
// channel list on the new socket; once the host hears it again, the answers give each user a new
// id, under which it joins and tells its scene: the host drops nothing, and messages flow both ways
// again with no further time-out (the clock stands still from the link's return on)
TEST_F(ZVBINRelayGuestTest, SilentLinkPastTwoTimeOutsJoinsAgainUnderTheNewIds)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    JoinSession();
    ZVBINRequest *const c = m->GetMessageConnection();
    ASSERT_NE(c, nullptr);
    ExpectMessagesBothWays(0);
    ZvbinLogLines().clear();
    // Silent: the guest's frames go on, the host hears nothing and says nothing
    for (uint32_t iTimeOut = 1; iTimeOut <= 2; ++iTimeOut)
    {
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return c->IsWaiting(); }, [&] { n.Update(); })) << iTimeOut;
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return c->GetIdleCount() == iTimeOut && !c->IsWaiting() && c->IsConnected(); }, [&] { n.Update(); }))
            << iTimeOut;
    }
    EXPECT_EQ(oHost.GetConnectionCount(), 1u);
    // The link is back: the host takes the two new connections (the first ended by the guest) and
    // reads what waited; the second's users join again
    ASSERT_TRUE(WaitFor([&] { return oHost.GetConnectionCount() == 3 && Joined(2).size() == 3 && Given(2).size() == 3; }, [&] { Frame(); }))
        << oHost.GetConnectionCount() << " connections, " << aDropped.size() << " requests dropped";
    ExpectRejoined(2);
    EXPECT_EQ(m->GetMessageConnection(), c);
    ExpectMessagesBothWays(2);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(CountLines("6:Changed user ID from " + std::to_string(100 + i) + " to " + std::to_string(Given(2)[i])), 1u) << i;
    EXPECT_EQ(CountLines("116:"), 0u) << ::testing::PrintToString(ZvbinLogLines());
}

// The host's side of the connection is reset (SO_LINGER 0) after it served past the time-out: the
// guest's read that fails names it in one line and the guest reconnects at once, with no time-out;
// its users join again under the ids the new hello's answers give, and messages flow. A socket
// reset again within the time-out of its connect waits that time-out before the next connect, so
// that a server that drops every connection is not asked again and again.
TEST_F(ZVBINRelayGuestTest, ResetConnectionIsNamedAndReconnectedAtOnce)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    JoinSession();
    ZVBINRequest *const c = m->GetMessageConnection();
    ASSERT_NE(c, nullptr);
    // Past the time-out, its pings answered
    const size_t iPings = CountPings();
    AdvanceClock(1.5);
    ASSERT_TRUE(WaitFor([&] { return CountPings() >= iPings + 3 && !c->IsWaiting(); }, [&] { Frame(); }));
    WaitFor([] { return false; }, [&] { Frame(); }, 200);
    ZvbinLogLines().clear();
    oHost.Reset(0);
    const std::string sLost = "116:Relay server " + sHostName + " lost: the connection was reset by the peer; reconnecting";
    ASSERT_TRUE(WaitFor([&] { return oHost.GetConnectionCount() == 2 && Joined(1).size() == 3; }, [&] { Frame(); }))
        << oHost.GetConnectionCount() << " connections; " << ::testing::PrintToString(ZvbinLogLines());
    ExpectRejoined(1);
    EXPECT_EQ(m->GetMessageConnection(), c);
    EXPECT_EQ(c->GetIdleCount(), 0u);
    ExpectMessagesBothWays(1);
    EXPECT_EQ(CountLines("116:"), 1u) << ::testing::PrintToString(ZvbinLogLines());
    EXPECT_EQ(CountLines(sLost), 1u) << ::testing::PrintToString(ZvbinLogLines());
    // Reset again at once: named, and no connect before the time-out has passed
    ZvbinLogLines().clear();
    oHost.Reset(1);
    ASSERT_TRUE(WaitFor([&] { return CountLines(sLost + " after the time-out") == 1 && !c->IsConnected(); }, [&] { Frame(); }))
        << ::testing::PrintToString(ZvbinLogLines());
    WaitFor([] { return false; }, [&] { Frame(); }, 300);
    EXPECT_EQ(oHost.GetConnectionCount(), 2u);
    EXPECT_FALSE(c->IsConnected());
    AdvanceClock(1.5);
    ASSERT_TRUE(WaitFor([&] { return oHost.GetConnectionCount() == 3 && Joined(2).size() == 3; }, [&] { Frame(); }))
        << oHost.GetConnectionCount() << " connections";
    ExpectRejoined(2);
    ExpectMessagesBothWays(2);
    EXPECT_EQ(CountLines("116:"), 1u) << ::testing::PrintToString(ZvbinLogLines());
}


// The voice connection follows its users' new ids: a server binds a voice-only connection to the
// user whose voice it carried first, so once the answers to a reconnect's hellos gave new ids it
// closes its socket, drops what it still held under the old ids, and the next block opens a new
// one. (The connection is reset here, past the time-out; a silent link ends the same way.) The
// relay thread is held while a block waits under the old id and the update takes the new ids, so
// that the block is still queued when the connection starts over.
TEST_F(ZVBINRelayGuestTest, VoiceConnectionStartsOverUnderTheNewIds)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    JoinSession();
    ZVBINRequest *const v = m->GetVoiceConnection();
    ASSERT_NE(v, nullptr);
    auto Voice = [&]( uint8_t iFill ) {
        const RelayBytes a = RelayCodec::Frame("QXS5", 'N', g->GetDefaultPlayerID(), 0, VoiceBlock(87586, RelayBytes(64, iFill)));
        v->QueueOutgoingStreamData(uint32_t(a.size()), a.data());
    };
    // The connection the host heard the block on, -1 for none
    auto HeardOn = [&]( uint32_t iSender, uint8_t iFill ) {
        for (const RelayFrame &f : oHost.Received())
            if (f.cKind == 'N' && f.iSender == iSender && f.aPayload == VoiceBlock(87586, RelayBytes(64, iFill))) return int(f.iConnection);
        return -1;
    };
    // The first block opens the voice connection, the host's second
    Voice(1);
    ASSERT_TRUE(WaitFor([&] { return HeardOn(100, 1) == 1; }, [&] { Frame(); })) << HeardOn(100, 1);
    const size_t iPings = CountPings();
    AdvanceClock(1.5);
    ASSERT_TRUE(WaitFor([&] { return CountPings() >= iPings + 3 && !m->GetMessageConnection()->IsWaiting(); }, [&] { Frame(); }));
    WaitFor([] { return false; }, [&] { Frame(); }, 200);
    // The message connection is lost; the new socket's answers are read before the game's update
    ZVBINRequest *const c = m->GetMessageConnection();
    const uint64_t iBacklog = c->GetSessionBacklog();
    oHost.Reset(0);
    ASSERT_TRUE(WaitFor([&] { return Given(2).size() == 3 && c->GetSessionBacklog() >= iBacklog + 6; }, [&] { HostFrame(); }))
        << oHost.GetConnectionCount() << " connections";
    // A block queued under the old id, unsent, while the update takes the new ids
    {
        RelayTurnGate oGate;
        ASSERT_TRUE(oGate.Hold(*m));
        Voice(2);
        ASSERT_TRUE(WaitFor([&] { return !e.IsLocalPlayer(100); }, [&] { n.Update(); }));
        ASSERT_TRUE(v->HasOutgoing());
    }
    ASSERT_TRUE(WaitFor([&] { return Joined(2).size() == 3; }, [&] { Frame(); })) << oHost.GetConnectionCount() << " connections";
    ExpectRejoined(2);
    const uint32_t iNew = g->GetDefaultPlayerID();
    ASSERT_NE(iNew, 100u);
    // The next block goes on a new socket under the new id; the old one ends
    Voice(3);
    ASSERT_TRUE(WaitFor([&] { return HeardOn(iNew, 3) != -1; }, [&] { Frame(); }));
    ASSERT_EQ(HeardOn(iNew, 3), 3) << "a block under the new id on the old voice socket, which its server bound to user 100";
    EXPECT_EQ(oHost.GetConnectionCount(), 4u);
    EXPECT_TRUE(WaitFor([&] { return !oHost.GetConnection(1).bOpen; }, [&] { Frame(); }));
    WaitFor([] { return false; }, [&] { Frame(); }, 200);
    // Nothing under the old id reached the new socket: the block that waited was dropped
    EXPECT_EQ(HeardOn(100, 2), -1) << "the block queued under the old id was sent after the start-over";
    for (const RelayFrame &f : oHost.Received())
    {
        if (f.cKind != 'N') continue;
        EXPECT_TRUE((f.iConnection == 1 && f.iSender == 100) || (f.iConnection == 3 && f.iSender == iNew)) << f.iConnection << " " << f.iSender;
    }
}

// A host that resets every voice connection as soon as it takes it, as a server at its connection
// limit does with every further one: the guest, which speaks every frame, connects it once, names
// the loss in one line and connects again only once the time-out has passed, the clock standing
// still until then; its message connection and session carry on
TEST_F(ZVBINRelayGuestTest, VoiceConnectionResetAtOnceWaitsTheTimeOutBeforeTheNext)
{
    UseFakeClock();
    n.SetSocketTimeout(1);
    JoinSession();
    ZVBINRequest *const v = m->GetVoiceConnection();
    ASSERT_NE(v, nullptr);
    ZvbinLogLines().clear();
    const RelayBytes aBlock = RelayCodec::Frame("QXS5", 'N', g->GetDefaultPlayerID(), 0, VoiceBlock(87586, RelayBytes(64, 1)));
    // A frame of the guest's game, which speaks, and of the host, which resets every new connection
    auto Speak = [&] {
        v->QueueOutgoingStreamData(uint32_t(aBlock.size()), aBlock.data());
        n.Update();
        oHost.AcceptOne(0);
        for (size_t c = 1; c < oHost.GetConnectionCount(); ++c) oHost.Reset(c);
        oHost.Pump(2);
    };
    // Reset or closed by the peer, as the guest's read or send saw it first
    const std::string sLost = "116:Relay server " + sHostName + " voice connection lost: the connection was ";
    const std::string sPaced = " by the peer; the next voice block reconnects it after the time-out";
    auto Losses = [&] {
        size_t i = 0;
        for (const std::string &s : RelayWarnings())
            i += s.rfind(sLost, 0) == 0 && s.size() > sPaced.size() && s.compare(s.size() - sPaced.size(), sPaced.size(), sPaced) == 0;
        return i;
    };
    for (size_t iConnections = 2; iConnections <= 3; ++iConnections)
    {
        SCOPED_TRACE(iConnections);
        ASSERT_TRUE(WaitFor([&] { return oHost.GetConnectionCount() == iConnections && Losses() == iConnections - 1 && v->IsPacedAfterLoss(); },
                            Speak)) << oHost.GetConnectionCount() << " connections; " << ::testing::PrintToString(ZvbinLogLines());
        // The clock stands still: no other connection, no other line
        WaitFor([] { return false; }, Speak, 400);
        EXPECT_EQ(oHost.GetConnectionCount(), iConnections);
        EXPECT_EQ(RelayWarnings().size(), iConnections - 1) << ::testing::PrintToString(ZvbinLogLines());
        AdvanceClock(1.5);
    }
    EXPECT_TRUE(m->GetMessageConnection()->IsConnected());
    EXPECT_TRUE(oHost.GetConnection(0).bOpen);
    EXPECT_EQ(Infos().iCurrentSessionStatus, 2u);
}

// The answers to a socket's hellos, read while the game runs no update, and that socket then lost
// and reopened (the update comes after a frame longer than the time-out): the lost socket's answers
// are not taken for the new one. The users join under the ids the newest socket's answers name,
// the host drops nothing, and each loss has its line, both logged by the one update that follows.
TEST_F(ZVBINRelayGuestTest, AnswersOfALostSocketAreNotTakenForTheNextOne)
{
    JoinSessionPastTheTimeOut();
    ZVBINRequest *const c = m->GetMessageConnection();
    // Reset: the guest reconnects at once, and reads the new socket's six answers (its hellos' and
    // channel lists') with no update to take them
    const uint64_t iBacklog = c->GetSessionBacklog();
    oHost.Reset(0);
    ASSERT_TRUE(WaitFor([&] { return Given(1).size() == 3 && c->GetSessionBacklog() >= iBacklog + 6; }, [&] { HostFrame(); }))
        << oHost.GetConnectionCount() << " connections, " << c->GetSessionBacklog() << " frames waiting";
    // Reset again within the time-out of its connect: it waits that time-out, then reopens, and the
    // third socket's answers are read too
    oHost.Reset(1);
    ASSERT_TRUE(WaitFor([&] { return c->IsPacedAfterLoss(); }, [&] { HostFrame(); }));
    AdvanceClock(1.5);
    ASSERT_TRUE(WaitFor([&] { return Given(2).size() == 3 && c->GetSessionBacklog() >= iBacklog + 12; }, [&] { HostFrame(); }))
        << oHost.GetConnectionCount() << " connections, " << c->GetSessionBacklog() << " frames waiting";
    EXPECT_TRUE(ZvbinLogLines().empty()) << ::testing::PrintToString(ZvbinLogLines());
    // The game's updates again
    ASSERT_TRUE(WaitFor([&] { return Joined(2).size() == 3; }, [&] { Frame(); }))
        << aDropped.size() << " requests dropped; " << ::testing::PrintToString(ZvbinLogLines());
    ExpectRejoined(2);
    EXPECT_TRUE(Joined(1).empty());
    ExpectMessagesBothWays(2);
    const std::string sLost = "116:Relay server " + sHostName + " lost: the connection was reset by the peer; reconnecting";
    EXPECT_EQ(RelayWarnings(), (std::vector<std::string>{ sLost, sLost + " after the time-out" }));
}

// A host that resets (or closes) every new connection and answers nothing: each loss has its line,
// each reconnect waits the time-out, and the third time-out closes the connection with a line that
// names what its connections met; the loss before it promises no reconnect
void ZVBINRelayGuestTest::GiveUpOnAHostThatEndsEveryConnection( bool bReset )
{
    JoinSessionPastTheTimeOut();
    ZVBINRequest *const c = m->GetMessageConnection();
    oHost.SetAnswer(kHello, nullptr);
    oHost.SetAnswer(kChannelList, nullptr);
    // A close comes once the host read what the connection sent (its hellos and channel lists):
    // unread bytes would make it a reset
    auto ReadOn = [&]( size_t i ) {
        return size_t(std::count_if(oHost.Received().begin(), oHost.Received().end(), [&]( const RelayFrame &f ) { return f.iConnection == i; }));
    };
    auto Ending = [&] {
        n.Update();
        oHost.AcceptOne(0);
        oHost.Pump(2);
        for (size_t i = 0; i < oHost.GetConnectionCount(); ++i)
        {
            if (bReset) oHost.Reset(i);
            else if (i == 0 || ReadOn(i) >= 6) oHost.Close(i);
        }
    };
    // The first loss reconnects at once; every later socket is lost within the time-out of its connect
    for (size_t iConnections = 2; iConnections <= 4; ++iConnections)
    {
        SCOPED_TRACE(iConnections);
        ASSERT_TRUE(WaitFor([&] { return oHost.GetConnectionCount() == iConnections && c->IsPacedAfterLoss(); }, Ending))
            << oHost.GetConnectionCount() << " connections; " << ::testing::PrintToString(ZvbinLogLines());
        AdvanceClock(1.5);
    }
    const std::string sHow = bReset ? "reset" : "closed";
    const std::string sServer = "116:Relay server " + sHostName;
    const std::string sClosed = sServer + " closed: " + sHow + " by the peer three times within the time-out of 1 s";
    ASSERT_TRUE(WaitFor([&] { return CountLines(sClosed) == 1; }, Ending)) << ::testing::PrintToString(ZvbinLogLines());
    const std::string sLost = sServer + " lost: the connection was " + sHow + " by the peer";
    EXPECT_EQ(RelayWarnings(), (std::vector<std::string>{ sLost + "; reconnecting", sLost + "; reconnecting after the time-out",
                                                          sLost + "; reconnecting after the time-out", sLost, sClosed }));
    EXPECT_EQ(oHost.GetConnectionCount(), 4u);
    EXPECT_TRUE(WaitFor([&] { return Infos().iCurrentServerStatus == 0 && Infos().iCurrentSessionStatus == 0; }, Ending));
}

TEST_F(ZVBINRelayGuestTest, ServerResettingEveryConnectionIsGivenUpOnWithThatReason) { GiveUpOnAHostThatEndsEveryConnection(true); }
TEST_F(ZVBINRelayGuestTest, ServerClosingEveryConnectionIsGivenUpOnWithThatReason)   { GiveUpOnAHostThatEndsEveryConnection(false); }

} // namespace
