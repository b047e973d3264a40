// The users one relay connection may bring. A guest against a hostile relay server on the loopback
// (this tree's relay test peer) that, once the guest said hello, announces distant users without
// end: "user present" replies, each about a new user id, as fast as the guest's socket takes them,
// while the guest's frames run. The users the connection brings stop at the limit (a lower one, and
// the default), the rest are dropped with one line naming the server, the frames go on, and what
// comes after the flood still arrives. The figures printed: the users taken and how fast, the frame
// times, and the growth of this process's memory (resident bytes; heap bytes in use under a
// sanitizer). A hosting player's peer likewise brings no more users than its hellos may name.
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"

#include "support/ProcessMemory.h"
#include "support/net/RelayServerFixture.h"
#include "support/net/UserPresenceFlood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

constexpr int kWait = kHangMilliseconds;                            // the bound of every wait (against a hang)
constexpr uint32_t kFirstUser = 100000;                             // the flood's ids, far from the session's own
constexpr uint32_t kMarker = 99999;                                 // the server's ping after the flood: its reply ends the wait
constexpr int kFloodMilliseconds = 5000;                            // the flood's bound in time, once past four times the limit (its count is the row's)

size_t CountLines( const std::string &sPart )
{
    return size_t(std::count_if(ZvbinLogLines().begin(), ZvbinLogLines().end(),
                                [&]( const std::string &s ) { return s.find(sPart) != std::string::npos; }));
}

struct Row
{
    const char *pName;
    uint32_t    iLimit;                                             // the setting; 0 keeps the default
    size_t      iAnnounced;                                         // announcements at most
};

const Row aRows[] = {
    { "LowerLimit", 300, 300000 },
    { "DefaultLimit", 0, 300000 },
};

// The guest: this process's network manager as the client of a relay test server
class ZVBINGuestFixture : public RelayServerFixture
{
protected:
    using Clock = std::chrono::steady_clock;

    std::string sServerName;
    Kernel::NetworkInfos &Infos( ) { return *k.GetNetworkInfos(); }

    // One frame of the guest: its network manager and its client environment
    void GuestFrame( )
    {
        n.Update();
        e.Update();
    }
    // The scripts choose the test server; the guest's frames connect, say hello and take the
    // channel list until the server reads as connected and every local user has its id from it
    void Connect( RelayPeer &oServer )
    {
        oServer.SetGameID(e.GetGameID());
        const int iListening = oServer.Listen();
        ASSERT_GT(iListening, 0);
        sServerName = std::string(ProgramLoopback::Host()) + ":" + std::to_string(iListening);
        const uint32_t iServer = Crc32::Compute(sServerName.c_str(), 0);
        Infos().aServers.AddEmpty(iServer);
        Infos().aServers.Get(iServer)->sName = String(sServerName.c_str());
        Infos().iCurrentServer = iServer;
        Infos().iCurrentServerStatus = 1;
        ASSERT_TRUE(WaitFor([&] {
            const ZVBINRequest *c = m->GetMessageConnection();
            return Infos().iCurrentServerStatus == 2 && oServer.GetConnectionCount() > 0 && c && c->GetRoutedUserCount() == g->GetLocalPlayerCount();
        }, [&] { GuestFrame(); oServer.AcceptOne(0); oServer.Pump(2); }, kWait));
    }
    // The players the flood made
    uint32_t CountFloodPlayers( ) const
    {
        uint32_t iCount = 0;
        for (uint32_t i = 0; i < g->GetPlayerCount(); ++i) iCount += g->GetPlayerAt(i)->GetID() >= kFirstUser;
        return iCount;
    }
};

class ZVBINUserLimitTest : public ZVBINGuestFixture, public ::testing::WithParamInterface<Row> { };

TEST_P(ZVBINUserLimitTest, ServerBringsNoMoreUsersThanTheLimit)
{
    const Row &r = GetParam();
    if (r.iLimit) m->SetDistantUserLimit(r.iLimit);
    const uint32_t iLimit = m->GetDistantUserLimit();
    if (!r.iLimit) { EXPECT_EQ(iLimit, ZVBINConnectionManager::kDefaultDistantUserLimit); }
    RelayPeer oServer(RelayPeer::kServer, 2);
    Connect(oServer);
    // The connection the server accepted stays the guest's one connection (a dropped one would be
    // made anew, and the server would accept another)
    auto Connected = [&] { return oServer.GetConnectionCount() == 1 && oServer.GetConnection(0).bOpen && m->GetMessageConnection() != nullptr; };
    ASSERT_TRUE(Connected());
    const uint32_t iOwnRoutes = m->GetMessageConnection()->GetRoutedUserCount();    // the local users, by the ids the server gave
    const uint32_t iLocal = g->GetDefaultPlayerID();
    ASSERT_TRUE(e.IsLocalPlayer(iLocal));
    ZvbinLogLines().clear();

    // The flood, the guest's frames running between its sends. Behind its last announcement the
    // server pings the guest: the reply tells that the guest handled every announcement.
    UserPresenceFlood oFlood(oServer.GetConnection(0).iSocket, kFirstUser);
    auto Answered = [&] {
        return std::any_of(oServer.Received().begin(), oServer.Received().end(),
                           []( const RelayFrame &f ) { return f.iTarget == uint32_t(kPingReply) && f.iSender == kMarker; });
    };
    const uint64_t iStart = ProcessMemoryBytes();
    uint64_t iPeak = iStart;
    const Clock::time_point tStart = Clock::now(), tFloodEnd = tStart + std::chrono::milliseconds(kFloodMilliseconds);
    const Clock::time_point tEnd = tFloodEnd + std::chrono::milliseconds(6 * kWait);
    double fFull = 0.0, fLongestFrame = 0.0, fFrames = 0.0;
    size_t iFrames = 0;
    // What the guest's side looked like, for a failure
    bool bPinged = false;
    auto State = [&] {
        const ZVBINRequest *c = m->GetMessageConnection();
        std::string s = std::to_string(oFlood.GetSent()) + " announced, pinged " + std::to_string(bPinged) + ", connected " + std::to_string(Connected())
                      + ", server connections " + std::to_string(oServer.GetConnectionCount());
        if (c) s += ", backlog " + std::to_string(c->GetSessionBacklog()) + ", read paused " + std::to_string(c->IsReadPaused())
                  + ", routed " + std::to_string(c->GetRoutedUserCount());
        for (const std::string &l : ZvbinLogLines()) s += "\n" + l;
        return s;
    };
    while (!Answered() && Clock::now() < tEnd)
    {
        if (!bPinged)
        {
            oFlood.Send(r.iAnnounced);
            // The guest reads no faster than it handles: on a loaded machine the time bound may
            // come before the flood has passed the limit, which it must pass first
            if (oFlood.GetSent() == r.iAnnounced || (Clock::now() >= tFloodEnd && oFlood.GetSent() > size_t(iLimit) * 4))
            {
                ASSERT_TRUE(oFlood.Finish(kWait, [&] { GuestFrame(); }));
                ASSERT_TRUE(oServer.SendRequest(0, kPing, kMarker, { })) << State();
                bPinged = true;
            }
        }
        const Clock::time_point t = Clock::now();
        GuestFrame();
        const double fFrame = std::chrono::duration<double>(Clock::now() - t).count();
        fLongestFrame = std::max(fLongestFrame, fFrame);
        fFrames += fFrame;
        ++iFrames;
        // The server answers the guest's pings between whole announcements (the guest reads the
        // rest of one only as its frames handle what it read)
        ASSERT_TRUE(oFlood.Finish(kWait, [&] { GuestFrame(); }));
        oServer.Pump(1);
        iPeak = std::max(iPeak, ProcessMemoryBytes());
        const ZVBINRequest *c = m->GetMessageConnection();
        if (fFull == 0.0 && c && c->GetRoutedUserCount() >= iLimit) fFull = std::chrono::duration<double>(Clock::now() - tStart).count();
    }
    ASSERT_TRUE(Answered()) << State();
    ASSERT_TRUE(Connected());
    const double fHandled = std::chrono::duration<double>(Clock::now() - tStart).count();
    const uint64_t iEnd = ProcessMemoryBytes();
    ASSERT_GT(oFlood.GetSent(), size_t(iLimit) * 4) << "the flood was too short to pass the limit";

    // The table stopped at the limit: the first users taken, the rest dropped
    EXPECT_EQ(m->GetMessageConnection()->GetRoutedUserCount(), iLimit);
    const uint32_t iTaken = iLimit - iOwnRoutes;
    EXPECT_EQ(CountFloodPlayers(), iTaken);
    EXPECT_NE(e.GetPlayer(kFirstUser + iTaken - 1), nullptr);
    EXPECT_EQ(e.GetPlayer(kFirstUser + iTaken), nullptr);
    EXPECT_EQ(m->GetUserConnection(kFirstUser + iTaken), nullptr);
    // One line, naming the server
    EXPECT_EQ(CountLines("116:Relay server " + sServerName + " brings more than " + std::to_string(iLimit) + " users: user "
                         + std::to_string(kFirstUser + iTaken) + " and later ones dropped"), 1u);
    EXPECT_EQ(CountLines("116:"), 1u);

    // The session goes on: the server still reads as connected, a message to the local user
    // arrives, and a user the table holds is still updated
    EXPECT_EQ(Infos().iCurrentServerStatus, 2u);
    MessageManager &oMessages = *g->GetMessageManager();
    oMessages.GetAIMessageBuffer().Empty(false);
    ASSERT_TRUE(oServer.SendFrame(0, 'M', kFirstUser, iLocal, Record(17, iLocal, "Mdl", "onTalk", { Text("after the flood") })));
    RelayBytes aScene;
    PutU32(aScene, 30);
    ASSERT_TRUE(oServer.SendRequest(0, kScene, kFirstUser, aScene));
    EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() != 0 && e.GetPlayer(kFirstUser)->GetSceneID() == 30; },
                        [&] { GuestFrame(); oServer.Pump(2); }, kWait));

    // Bounded growth: a few KiB for each user taken, whatever was announced; while the flood lasts
    // the frames not handled yet come on top, within the relay's receive budget
    const double fMiB = 1024.0 * 1024.0, fUsers = 8.0 + double(iLimit) * 8.0 / 1024.0;
    const double fPeak = (double(iPeak) - double(iStart)) / fMiB, fAfter = (double(iEnd) - double(iStart)) / fMiB;
    std::printf("%zu users announced, all handled after %.2f s (%.0f a second): %u taken (the table full after %.3f s), the rest dropped; "
                "%zu frames meanwhile, %.2f ms on average, %.2f ms at the longest; %s memory %.1f MiB more at the most, %.1f MiB more at the end\n",
                oFlood.GetSent(), fHandled, double(oFlood.GetSent()) / fHandled, iTaken, fFull, iFrames,
                1000.0 * fFrames / double(iFrames), 1000.0 * fLongestFrame, ProcessMemoryKind(), fPeak, fAfter);
    EXPECT_LT(fAfter, fUsers);
    EXPECT_LT(fPeak, fUsers + double(m->GetReceiveBudget()) / fMiB);
}

INSTANTIATE_TEST_SUITE_P(Relay, ZVBINUserLimitTest, ::testing::ValuesIn(aRows),
                         []( const ::testing::TestParamInfo<Row> &o ) { return std::string(o.param.pName); });

// A hostile server announces users as fast as the guest reads them, for 30 s. The guest reads its
// connection no faster than its updates handle the announcements (never more than its backlog and
// one read behind), so that it grows by little more than the users it takes; its frames go on, and
// messages that come on its other connection (the voice one) reach its game all along.
class ZVBINGuestBacklogTest : public ZVBINGuestFixture { };

TEST_F(ZVBINGuestBacklogTest, GuestReadsNoFasterThanItHandles)
{
    constexpr int kSeconds = 30;
    RelayPeer oServer(RelayPeer::kServer, 2);
    Connect(oServer);
    const uint32_t iLocal = g->GetDefaultPlayerID();
    ZVBINRequest *c = m->GetMessageConnection(), *v = m->GetVoiceConnection();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(v, nullptr);
    // The voice connection connects once it has voice to send
    const RelayBytes aVoice = Frame("QXS5", 'N', iLocal, 0, VoiceBlock(87586, RelayBytes(64, 1)));
    v->QueueOutgoingStreamData(uint32_t(aVoice.size()), aVoice.data());
    ASSERT_TRUE(WaitFor([&] { return oServer.GetConnectionCount() == 2; }, [&] { GuestFrame(); oServer.AcceptOne(0); oServer.Pump(1); }, kWait));
    MessageManager &oMessages = *g->GetMessageManager();
    oMessages.GetAIMessageBuffer().Empty(false);
    ZvbinLogLines().clear();

    UserPresenceFlood oFlood(oServer.GetConnection(0).iSocket, kFirstUser);
    const RelayBytes aRecord = Record(17, iLocal, "Mdl", "onTalk", { Text("on the other connection") });
    const uint64_t iStart = ProcessMemoryBytes();
    uint64_t iPeak = iStart, iMostBacklog = 0;
    size_t nMessages = 0, nDuring = 0, iFrames = 0;
    double fLongestFrame = 0.0;
    const Clock::time_point tStart = Clock::now(), tEnd = tStart + std::chrono::seconds(kSeconds);
    Clock::time_point tNextMessage = tStart;
    auto GuestStep = [&] {
        const Clock::time_point t = Clock::now();
        GuestFrame();
        fLongestFrame = std::max(fLongestFrame, std::chrono::duration<double>(Clock::now() - t).count());
        ++iFrames;
    };
    while (Clock::now() < tEnd)
    {
        oFlood.Send(size_t(-1));
        if (Clock::now() >= tNextMessage)
        {
            ASSERT_TRUE(oServer.SendFrame(1, 'M', 5, iLocal, aRecord));
            ++nMessages;
            tNextMessage += std::chrono::milliseconds(250);
        }
        GuestStep();
        // The server answers the guest's pings between whole announcements
        ASSERT_TRUE(oFlood.Finish(kWait, GuestStep));
        oServer.Pump(0);
        oServer.ClearReceived();
        iPeak = std::max(iPeak, ProcessMemoryBytes());
        iMostBacklog = std::max(iMostBacklog, c->GetSessionBacklog());
        nDuring = oMessages.GetAIMessageBufferSize() / aRecord.size();
    }
    const double fMiB = 1024.0 * 1024.0;
    std::printf("%zu users announced in %d s (%.0f a second), the guest's backlog at most %llu frames; %zu frames, %.1f ms at the longest; "
                "%s memory %.1f MiB more at the most; %zu of %zu messages on the other connection delivered meanwhile\n",
                oFlood.GetSent(), kSeconds, double(oFlood.GetSent()) / kSeconds, (unsigned long long)iMostBacklog, iFrames,
                1000.0 * fLongestFrame, ProcessMemoryKind(), (double(iPeak) - double(iStart)) / fMiB, nDuring, nMessages);
    EXPECT_GT(oFlood.GetSent(), size_t(m->GetDistantUserLimit()) * 4);
    EXPECT_LE(iMostBacklog, ZVBINRequest::kMaxSessionBacklog + ZVBINRequest::kMaxReadSlice / ZVBINFrame::kHeaderSize);
    EXPECT_LT(double(iPeak) - double(iStart), 64.0 * 1000 * 1000);
    EXPECT_GT(iFrames, size_t(kSeconds));                          // the frames went on
    EXPECT_GE(2 * nDuring, nMessages);                              // the last ones may be on their way
    EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() / aRecord.size() == nMessages; },
                        [&] { GuestFrame(); oServer.Pump(1); }, kWait));
    EXPECT_EQ(c->GetRoutedUserCount(), m->GetDistantUserLimit());
    EXPECT_EQ(Infos().iCurrentServerStatus, 2u);
}

// The guest's game makes no update for 60 s (a long load) while its server announces users: the
// relay stops reading the server once the backlog is full, and the rest of the flood waits in the
// socket. The server is not silent, only unread: the guest keeps its one connection through every
// time-out of the stall (no reconnect, which would throw away what waits), and once its updates
// resume it reads on, handles every announcement, and answers the server's ping behind them.
TEST_F(ZVBINGuestBacklogTest, StalledGuestKeepsItsServerAndLosesNoFrame)
{
    constexpr size_t kAnnounced = 3 * ZVBINRequest::kMaxSessionBacklog;
    UseFakeClock();
    m->SetDistantUserLimit(2 * kAnnounced);
    RelayPeer oServer(RelayPeer::kServer, 2);
    Connect(oServer);
    ZVBINRequest *const c = m->GetMessageConnection();
    ASSERT_NE(c, nullptr);
    const int iSocket = c->GetSocket();
    ZvbinLogLines().clear();
    UserPresenceFlood oFlood(oServer.GetConnection(0).iSocket, kFirstUser);
    auto State = [&] {
        std::string s = std::to_string(oFlood.GetSent()) + " announced, server connections " + std::to_string(oServer.GetConnectionCount());
        if (const ZVBINRequest *p = m->GetMessageConnection())
            s += ", backlog " + std::to_string(p->GetSessionBacklog()) + ", idle count " + std::to_string(p->GetIdleCount());
        for (const std::string &l : ZvbinLogLines()) s += "\n" + l;
        return s;
    };
    // No update from here on: the guest reads up to its backlog, the rest waits in its socket
    ASSERT_TRUE(WaitFor([&] { return c->IsSessionBacklogFull() && c->HasUnreadBytes(); }, [&] { oFlood.Send(kAnnounced); }, kWait)) << State();
    // 60 s pass for the relay thread, a second at a time, each followed by two of its turns (or its end)
    for (int i = 0; i < 60 && m->IsRunning(); ++i) ASSERT_TRUE(PassRelaySecond()) << i << ": " << State();
    if (c->IsClosed())
    {
        GuestFrame();                                               // frees it and says why
        FAIL() << "the guest dropped its server during the stall: " << State();
    }
    EXPECT_EQ(c->GetIdleCount(), 0u);
    EXPECT_EQ(c->GetSocket(), iSocket);
    // The updates resume: the rest of the flood, then the server's ping behind it
    auto Answered = [&] {
        return std::any_of(oServer.Received().begin(), oServer.Received().end(),
                           []( const RelayFrame &f ) { return f.iTarget == uint32_t(kPingReply) && f.iSender == kMarker; });
    };
    ASSERT_TRUE(WaitFor([&] { return oFlood.GetSent() == kAnnounced; },
                        [&] { oFlood.Send(kAnnounced); GuestFrame(); ASSERT_TRUE(oFlood.Finish(kWait, [&] { GuestFrame(); })); }, kWait)) << State();
    ASSERT_TRUE(oServer.SendStepping(0, Frame(oServer.GetTag(), oServer.RequestLetter(), kMarker, kPing, { }), [&] { GuestFrame(); }, kWait));
    ASSERT_TRUE(WaitFor(Answered, [&] { GuestFrame(); oServer.Pump(1); }, kWait)) << State();
    EXPECT_EQ(m->GetMessageConnection(), c);
    EXPECT_EQ(c->GetSocket(), iSocket);
    EXPECT_EQ(CountFloodPlayers(), kAnnounced);
    EXPECT_NE(e.GetPlayer(kFirstUser + kAnnounced - 1), nullptr);
    EXPECT_EQ(oServer.GetConnectionCount(), 1u);
    EXPECT_FALSE(oServer.AcceptOne(0));                             // no new connection came
    EXPECT_EQ(Infos().iCurrentServerStatus, 2u);
    EXPECT_EQ(CountLines("closed"), 0u) << State();
}

// A hosting player: a peer whose hellos go on past the users they may name gets ids for that many,
// the rest dropped with one line naming it; its users are still answered
class ZVBINPeerUserLimitTest : public RelayServerFixture { };

TEST_F(ZVBINPeerUserLimitTest, PeerBringsNoMoreUsersThanItsHellosMayName)
{
    constexpr uint32_t kHellos = 3 * ZVBINRequest::kMaxHelloUsers;
    StartServer();
    RelayPeer oPeer(RelayPeer::kClient, 2);
    const int s = RelayPeer::ConnectLoopback(iPort);
    ASSERT_GE(s, 0);
    oPeer.Attach(s);
    const std::string sPeer = "Relay peer 127.0.0.1:" + std::to_string(Socket_Posix::GetLocalPort(s));
    ZvbinLogLines().clear();
    RelayBytes aHellos;
    for (uint32_t i = 0; i < kHellos; ++i)
    {
        const RelayBytes f = Frame("QXS5", 'T', 40 + i, kHello, HelloPayload());
        aHellos.insert(aHellos.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(oPeer.SendRaw(0, aHellos));
    // Every hello was handled once a ping behind them is answered
    ASSERT_TRUE(oPeer.SendRequest(0, kPing, 40, { }));
    ASSERT_TRUE(WaitFor([&] { return CountOf(oPeer, kPingReply) > 0; }, [&] { m->Update(); oPeer.Pump(2); }, kWait));
    std::vector<uint32_t> aGiven;
    for (const RelayFrame &f : oPeer.Received())
        if (f.iTarget == uint32_t(kHello)) aGiven.push_back(GetU32(f.aPayload, 6));
    ASSERT_EQ(aGiven.size(), size_t(ZVBINRequest::kMaxHelloUsers));
    const ZVBINRequest *c = m->GetUserConnection(aGiven[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRoutedUserCount(), ZVBINRequest::kMaxHelloUsers);
    for (uint32_t iGiven : aGiven) EXPECT_EQ(m->GetUserConnection(iGiven), c) << iGiven;
    EXPECT_EQ(CountLines(sPeer + " brings more than " + std::to_string(ZVBINRequest::kMaxHelloUsers) + " users: a new user and later ones dropped"), 1u);
    EXPECT_EQ(CountLines("116:"), 1u);
    // Its users go on: one joins and is answered
    ASSERT_TRUE(oPeer.SendRequest(0, kJoin, aGiven[0], JoinPayload(e.GetGameID())));
    EXPECT_TRUE(WaitFor([&] { return e.GetPlayer(aGiven[0]) != nullptr && CountOf(oPeer, kJoin) > 0; }, [&] { m->Update(); oPeer.Pump(2); }, kWait));
}

} // namespace
