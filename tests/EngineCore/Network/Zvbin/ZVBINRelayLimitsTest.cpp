// The relay against peers that push past its limits, one row per peer of this tree's relay test
// peer (tests/support/net/RelayPeer, or a flood of bare connections) behaving as the row says, the
// manager as the hosting player's relay server or as a client. Every row ends in bounded time (all
// waits are bounded), with what the peer sent dropped or refused, a logged reason, and the relay
// serving the well-behaved peers. The memory row measures the resident memory of this process,
// which runs the engine's relay server.
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/LowLevel/Core/Crc32.h"

#include "support/net/ConnectionFlood.h"
#include "support/net/RelayServerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

constexpr int kWait = 10000;                                        // milliseconds: the bound of every wait for frames

enum class Peer
{
    kIdleFlood,                 // 1,100 connections that never send a byte, while a guest joins
    kRepeatedFloods,            // 12 floods of 1,200 idle connections
    kSpoofedMessage,            // a guest's messages naming the host's user and another guest as sender
    kSpoofedVoice,              // voice naming an admitted guest that has not spoken yet, from another host and another guest
    kPingBeforeHelloReply,      // a client pinging with its hello's id before the reply came
    kMalformedFrameToClient,    // a server sending its client a frame that breaks the format
    kOversizedFrameToClient,    // a server sending its client a frame past its kind's size cap
    kInvalidUserID,             // a server giving its client the id 0xFFFFFFFF
};

struct Row
{
    const char *pName;
    Peer        ePeer;
};

const Row aRows[] = {
    { "IdleFlood", Peer::kIdleFlood },
    { "RepeatedFloods", Peer::kRepeatedFloods },
    { "SpoofedMessage", Peer::kSpoofedMessage },
    { "SpoofedVoice", Peer::kSpoofedVoice },
    { "PingBeforeHelloReply", Peer::kPingBeforeHelloReply },
    { "MalformedFrameToClient", Peer::kMalformedFrameToClient },
    { "OversizedFrameToClient", Peer::kOversizedFrameToClient },
    { "InvalidUserID", Peer::kInvalidUserID },
};

// Resident bytes of this process
size_t ResidentBytes( )
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long iSize = 0, iResident = 0;
    const int n = std::fscanf(f, "%lu %lu", &iSize, &iResident);
    std::fclose(f);
    return n == 2 ? size_t(iResident) * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

size_t CountLines( const std::string &sPart )
{
    return size_t(std::count_if(ZvbinLogLines().begin(), ZvbinLogLines().end(),
                                [&]( const std::string &s ) { return s.find(sPart) != std::string::npos; }));
}

class ZVBINRelayLimitsTest : public RelayServerFixture, public ::testing::WithParamInterface<Row>
{
protected:
    std::vector<RelayPeer *> aGuests;                               // pumped while a flood lasts (they answer pings)

    void Step( )
    {
        m->Update();
        for (RelayPeer *p : aGuests) p->Pump(1);
    }
    // Server rows ----------------------------------------------------------------------------------

    // Peers accepted and wrapped that have not been admitted yet
    uint32_t CountWaitingPeers( )
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < m->GetConnectionCount(); ++i)
        {
            const ZVBINRequest *p = m->GetConnectionAt(i);
            n += !p->IsOpenedHere() && !p->IsAdmitted() && !p->IsClosed();
        }
        return n;
    }
    // A flood of n: every connection taken in (at most the share of the limit stays, the oldest
    // making room), then closed by the server once the hello time-out passed; the flood's sockets
    // all see their end. The clock is the tests'.
    void TakeIn( ConnectionFlood &oFlood, size_t n )
    {
        ASSERT_TRUE(oFlood.Open(iPort, n));
        ASSERT_TRUE(WaitFor([&] { return CountWaitingPeers() + oFlood.CountClosedByPeer() >= n; }, [&] { Step(); }, 20000))
            << CountWaitingPeers() << " waiting, " << oFlood.CountClosedByPeer() << " closed";
        EXPECT_EQ(CountWaitingPeers(), m->GetUnadmittedLimit());    // the share; the others were closed
    }
    // Past the hello time-out every idle peer is closed, the other connections stay
    void Outwait( ConnectionFlood &oFlood, uint32_t iConnections )
    {
        AdvanceClock(ZVBINConnectionManager::kHelloTimeout + 0.5);
        ASSERT_TRUE(WaitFor([&] { return oFlood.CountClosedByPeer() == oFlood.GetCount() && m->GetConnectionCount() == iConnections; },
                            [&] { Step(); }, 20000))
            << oFlood.CountClosedByPeer() << " closed, " << m->GetConnectionCount() << " connections";
        oFlood.Close();
    }
    // The guest still gets its pings answered
    bool Answers( RelayPeer &oGuest, uint32_t iID )
    {
        const size_t iBefore = CountOf(oGuest, kPingReply);
        return oGuest.SendRequest(0, kPing, iID, { })
            && WaitFor([&] { return CountOf(oGuest, kPingReply) > iBefore; }, [&] { m->Update(); oGuest.Pump(2); }, kWait);
    }

    void IdleFlood( )
    {
        ASSERT_TRUE(ConnectionFlood::RaiseFileLimit(4096));
        UseFakeClock();
        StartServer();
        const uint32_t iOwn = m->GetConnectionCount();
        // The flood is taken in first, up to the share of the limit; a guest comes behind it and
        // joins while it lasts
        ConnectionFlood oFlood;
        TakeIn(oFlood, 1100);
        RelayPeer oGuest(RelayPeer::kClient, 2);
        const uint32_t iGuest = Admit(oGuest);
        ASSERT_NE(iGuest, 0u);
        aGuests.push_back(&oGuest);
        EXPECT_LE(CountWaitingPeers(), m->GetUnadmittedLimit());
        // Past the hello time-out every idle peer is closed; the guest stays and is answered
        Outwait(oFlood, iOwn + 1);
        ASSERT_NE(m->GetUserConnection(iGuest), nullptr);
        EXPECT_TRUE(Answers(oGuest, iGuest));
    }

    void RepeatedFloods( )
    {
        ASSERT_TRUE(ConnectionFlood::RaiseFileLimit(4096));
        UseFakeClock();
        StartServer();
        RelayPeer oGuest(RelayPeer::kClient, 2);
        const uint32_t iGuest = Admit(oGuest);
        ASSERT_NE(iGuest, 0u);
        aGuests.push_back(&oGuest);
        const uint32_t iConnections = m->GetConnectionCount();
        const size_t iBefore = ResidentBytes();
        ASSERT_GT(iBefore, 0u);
        for (int i = 0; i < 12; ++i)
        {
            SCOPED_TRACE(i);
            ConnectionFlood oFlood;
            TakeIn(oFlood, 1200);
            Outwait(oFlood, iConnections);
        }
        const size_t iAfter = ResidentBytes();
        std::printf("resident memory before the floods %zu KiB, after %zu KiB\n", iBefore / 1024, iAfter / 1024);
        EXPECT_LE(double(iAfter), double(iBefore) * 1.2) << iBefore / 1024 << " KiB before, " << iAfter / 1024 << " KiB after";
        EXPECT_TRUE(Answers(oGuest, iGuest));
    }

    void SpoofedMessage( )
    {
        StartServer();
        RelayPeer oA(RelayPeer::kClient, 2), oB(RelayPeer::kClient, 2);
        const uint32_t iA = Admit(oA), iB = Admit(oB);
        ASSERT_NE(iA, 0u);
        ASSERT_NE(iB, 0u);
        MessageManager &oMessages = *g->GetMessageManager();
        oMessages.GetAIMessageBuffer().Empty(false);
        ZvbinLogLines().clear();
        oB.ClearReceived();
        auto Frames = [&] { WaitFor([] { return false; }, [&] { m->Update(); oA.Pump(1); oB.Pump(1); }, 300); };
        // Naming the host's own user and the other guest: to the host's user 1, to B, to scene 10
        const uint32_t iHost = g->GetDefaultPlayerID();
        for (uint32_t iSender : { iHost, iB })
        {
            ASSERT_TRUE(oA.SendFrame(0, 'M', iSender, 1, Record(17, 1, "Mdl", "onTalk", { Text("spoofed") })));
            ASSERT_TRUE(oA.SendFrame(0, 'M', iSender, iB, Record(17, iB, "Mdl", "onTalk", { Text("spoofed") })));
            ASSERT_TRUE(oA.SendFrame(0, 'B', iSender, 10, Record(34, 10, "Mdl", "onHit", { })));
        }
        // Handled once the warning is logged; frames still on their way are waited for too
        EXPECT_TRUE(WaitFor([] { return CountLines("Relay message of user") > 0; }, [&] { m->Update(); oA.Pump(1); oB.Pump(1); }, kWait));
        Frames();
        EXPECT_EQ(oMessages.GetAIMessageBufferSize(), 0u);          // not delivered, as nobody's
        EXPECT_TRUE(oB.ReceivedOfKind('M').empty());                 // nor relayed
        EXPECT_TRUE(oB.ReceivedOfKind('B').empty());
        EXPECT_EQ(CountLines("Relay message of user"), 1u);          // logged once for the connection
        EXPECT_EQ(CountLines("Relay message of user " + std::to_string(iHost) + " dropped: not bound to this connection"), 1u);
        // A's own messages still go through, unchanged
        ASSERT_TRUE(oA.SendFrame(0, 'M', iA, 1, Record(17, 1, "Mdl", "onTalk", { Text("mine") })));
        ASSERT_TRUE(oA.SendFrame(0, 'M', iA, iB, Record(17, iB, "Mdl", "onTalk", { Text("mine") })));
        EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() != 0 && oB.ReceivedOfKind('M').size() == 1; },
                            [&] { m->Update(); oA.Pump(1); oB.Pump(1); }, kWait));
        ASSERT_EQ(oB.ReceivedOfKind('M').size(), 1u);
        EXPECT_EQ(oB.ReceivedOfKind('M')[0].iSender, iA);
        EXPECT_EQ(CountLines("Relay message of user"), 1u);
    }

    void SpoofedVoice( )
    {
        StartServer();
        // A and B from this host, C listens to both; nobody has spoken yet
        RelayPeer oA(RelayPeer::kClient, 2), oB(RelayPeer::kClient, 2), oC(RelayPeer::kClient, 2);
        const uint32_t iA = Admit(oA), iB = Admit(oB), iC = Admit(oC);
        ASSERT_NE(iA, 0u);
        ASSERT_NE(iB, 0u);
        ASSERT_NE(iC, 0u);
        for (auto p : { std::make_pair(&oA, iA), std::make_pair(&oB, iB) })
        {
            RelayBytes aListeners;
            PutU32(aListeners, 0);
            PutU32(aListeners, 1);
            PutU32(aListeners, iC);
            ASSERT_TRUE(p.first->SendRequest(0, kVoiceListeners, p.second, aListeners));
        }
        ASSERT_TRUE(WaitFor([&] {
            const GamePlayer *a = g->GetPlayer(iA), *b = g->GetPlayer(iB);
            return a && b && a->GetSoundDiffusionListUserCount() == 1 && b->GetSoundDiffusionListUserCount() == 1;
        }, [&] { m->Update(); oA.Pump(1); oB.Pump(1); }, kWait));
        ZvbinLogLines().clear();
        RelayBytes aAudio(64);
        for (size_t i = 0; i < aAudio.size(); ++i) aAudio[i] = uint8_t(i);
        const RelayBytes aBlock = VoiceBlock(87586, aAudio);         // mono, 22050 Hz
        // A peer on another host opens a connection of its own and speaks as B; A speaks as B
        RelayPeer oSpoofer(RelayPeer::kClient, 2);
        const int s = RelayPeer::ConnectLoopback("127.0.0.1", iPort, "127.0.0.2");
        ASSERT_GE(s, 0);
        oSpoofer.Attach(s);
        ASSERT_TRUE(oSpoofer.SendFrame(0, 'N', iB, 0, aBlock));
        ASSERT_TRUE(oA.SendFrame(0, 'N', iB, 0, aBlock));
        auto Step = [&] { m->Update(); oA.Pump(1); oB.Pump(1); oC.Pump(1); oSpoofer.Pump(1); };
        auto Frames = [&] { WaitFor([] { return false; }, Step, 300); };
        EXPECT_TRUE(WaitFor([] { return CountLines("Relay voice of user") >= 2; }, Step, kWait));
        Frames();
        EXPECT_TRUE(oC.ReceivedOfKind('N').empty());
        EXPECT_EQ(m->GetUserStreamConnection(iB), nullptr);          // B's voice route is still its own to claim
        EXPECT_EQ(CountLines("Relay voice of user " + std::to_string(iB) + " dropped: not bound to this connection"), 2u);
        ASSERT_TRUE(oSpoofer.SendFrame(0, 'N', iB, 0, aBlock));     // once per connection
        Frames();
        EXPECT_EQ(CountLines("Relay voice of user"), 2u);
        // B's own voice reaches C unchanged
        ASSERT_TRUE(oB.SendFrame(0, 'N', iB, 0, aBlock));
        ASSERT_TRUE(WaitFor([&] { return !oC.ReceivedOfKind('N').empty(); }, [&] { m->Update(); oB.Pump(1); oC.Pump(1); }, kWait));
        EXPECT_EQ(oC.ReceivedOfKind('N')[0].iSender, iB);
        EXPECT_EQ(oC.ReceivedOfKind('N')[0].aPayload, aBlock);
        EXPECT_EQ(oC.ReceivedOfKind('N').size(), 1u);
    }

    void PingBeforeHelloReply( )
    {
        StartServer();
        // The hello and a ping about the same id leave together, before the reply names the new id
        RelayPeer oPeer(RelayPeer::kClient, 2);
        const int s = RelayPeer::ConnectLoopback(iPort);
        ASSERT_GE(s, 0);
        oPeer.Attach(s);
        RelayBytes aBoth = Frame("QXS5", 'T', 0, kHello, HelloPayload());
        const RelayBytes aPing = Frame("QXS5", 'T', 0, kPing, { });
        aBoth.insert(aBoth.end(), aPing.begin(), aPing.end());
        ZvbinLogLines().clear();
        ASSERT_TRUE(oPeer.SendRaw(0, aBoth));
        ASSERT_TRUE(WaitFor([&] { return CountOf(oPeer, kHello) == 1 && CountOf(oPeer, kPingReply) == 1; },
                            [&] { m->Update(); oPeer.Pump(2); }, kWait));
        EXPECT_EQ(CountLines("dropped"), 0u);
        // A real drop is still logged: a ping about a user this peer never named
        ASSERT_TRUE(oPeer.SendRequest(0, kPing, 77, { }));
        EXPECT_TRUE(WaitFor([] { return CountLines("about user 77") > 0; }, [&] { m->Update(); oPeer.Pump(1); }, kWait));
        WaitFor([] { return false; }, [&] { m->Update(); oPeer.Pump(1); }, 300);
        EXPECT_EQ(CountOf(oPeer, kPingReply), 1u);
        EXPECT_EQ(CountLines("Relay request 256 about user 77 dropped: not bound to this connection"), 1u);
        EXPECT_EQ(CountLines("dropped"), 1u);
    }

    // Client rows -----------------------------------------------------------------------------------

    // The scripts choose the relay test server (as the server package does); the network manager's
    // frames connect, say hello and take the channel list until the server reads as connected
    std::string sServerName;
    uint32_t iServer = 0;
    Kernel::NetworkInfos &Infos( ) { return *k.GetNetworkInfos(); }
    void NextFrame( RelayPeer &oServer ) { n.Update(); oServer.AcceptOne(0); oServer.Pump(2); }
    void ChooseServer( RelayPeer &oServer )
    {
        oServer.SetGameID(e.GetGameID());
        const int iListening = oServer.Listen();
        ASSERT_GT(iListening, 0);
        sServerName = "127.0.0.1:" + std::to_string(iListening);
        iServer = Crc32::Compute(sServerName.c_str(), 0);
        Infos().aServers.AddEmpty(iServer);
        Infos().aServers.Get(iServer)->sName = String(sServerName.c_str());
        Infos().iCurrentServer = iServer;
        Infos().iCurrentServerStatus = 1;
        ASSERT_TRUE(WaitFor([&] { return Infos().iCurrentServerStatus == 2; }, [&] { NextFrame(oServer); }, kWait))
            << Infos().iCurrentServerStatus;
    }

    void BadFrameToClient( const RelayBytes &aFrame, const std::string &sReason )
    {
        UseFakeClock();
        n.SetSocketTimeout(1);
        RelayPeer oServer(RelayPeer::kServer, 2);
        ChooseServer(oServer);
        ZvbinLogLines().clear();
        ASSERT_TRUE(oServer.SendRaw(0, aFrame));
        // The reason is logged, the connection dropped, and the scripts read the server as not
        // connected (server.getStatus gives 0)
        ASSERT_TRUE(WaitFor([&] { return Infos().iCurrentServerStatus == 0 && !oServer.GetConnection(0).bOpen; }, [&] { NextFrame(oServer); }, kWait))
            << Infos().iCurrentServerStatus;
        EXPECT_EQ(CountLines("116:Relay server " + sServerName + " sent " + sReason + ": connection dropped"), 1u);
        EXPECT_TRUE(m->IsRunning());
        // The time-outs reconnect it: a new connection says hello again and the server reads as
        // connected once more
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return oServer.GetConnectionCount() == 2; }, [&] { NextFrame(oServer); }, kWait));
        ASSERT_TRUE(WaitFor([&] { return Infos().iCurrentServerStatus == 2; }, [&] { NextFrame(oServer); }, kWait)) << Infos().iCurrentServerStatus;
        EXPECT_TRUE(std::any_of(oServer.Received().begin(), oServer.Received().end(),
                                []( const RelayFrame &f ) { return f.iConnection == 1 && f.iTarget == uint32_t(kHello); }));
    }

    void InvalidUserID( )
    {
        UseFakeClock();
        n.SetSocketTimeout(1);
        RelayPeer oServer(RelayPeer::kServer, 2);
        // Every hello is answered with the id 0xFFFFFFFF; pings are never answered (time-outs reconnect)
        oServer.SetAnswer(kHello, []( RelayPeer &p, size_t c, const RelayFrame &f ) {
            RelayBytes a = { 2, 'U' };
            PutU32(a, f.iSender);
            PutU32(a, 0xFFFFFFFFu);
            p.SendRequest(c, kHello, f.iSender, a);
        });
        oServer.SetAnswer(kPing, []( RelayPeer &, size_t, const RelayFrame & ) { });
        ChooseServer(oServer);
        for (int i = 0; i < 20; ++i) NextFrame(oServer);
        // Refused: the local users keep their ids, nobody is routed as 0xFFFFFFFF
        EXPECT_TRUE(e.IsLocalPlayer(0) && e.IsLocalPlayer(1) && e.IsLocalPlayer(2));
        EXPECT_EQ(e.GetPlayer(0xFFFFFFFFu), nullptr);
        EXPECT_EQ(m->GetUserConnection(0xFFFFFFFFu), nullptr);
        EXPECT_EQ(CountLines("116:Relay server gave the invalid user id 4294967295: refused"), 1u);
        // The hellos after a reconnect still name the users' own ids
        oServer.ClearReceived();
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return m->GetMessageConnection()->IsWaiting(); }, [&] { NextFrame(oServer); }, kWait));
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return CountOf(oServer, kHello) >= 3 && oServer.GetConnectionCount() == 2; }, [&] { NextFrame(oServer); }, kWait));
        std::vector<uint32_t> aSenders;
        for (const RelayFrame &f : oServer.Received()) if (f.iTarget == uint32_t(kHello)) aSenders.push_back(f.iSender);
        std::sort(aSenders.begin(), aSenders.end());
        EXPECT_EQ(aSenders, (std::vector<uint32_t>{ 0, 1, 2 }));
    }
};

TEST_P(ZVBINRelayLimitsTest, PeerIsHeldWithinTheLimits)
{
    switch (GetParam().ePeer)
    {
    case Peer::kIdleFlood:                  IdleFlood(); break;
    case Peer::kRepeatedFloods:             RepeatedFloods(); break;
    case Peer::kSpoofedMessage:             SpoofedMessage(); break;
    case Peer::kSpoofedVoice:               SpoofedVoice(); break;
    case Peer::kPingBeforeHelloReply:       PingBeforeHelloReply(); break;
    case Peer::kMalformedFrameToClient:     BadFrameToClient(Frame("QXS5", 'M', 5, 1, { 1, 2, 3 }), "a malformed frame (kind 0x4D, 3 bytes)"); break;
    case Peer::kOversizedFrameToClient:     BadFrameToClient(Header("QXS5", 'B', 0x20000, 5, 10), "an oversized frame (kind 0x42, 131072 bytes)"); break;
    case Peer::kInvalidUserID:              InvalidUserID(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Relay, ZVBINRelayLimitsTest, ::testing::ValuesIn(aRows),
                         []( const ::testing::TestParamInfo<Row> &o ) { return std::string(o.param.pName); });

} // namespace
