// The relay against peers that push past its limits, one row per peer of this tree's relay test
// peer (tests/support/net/RelayPeer, a flood of bare connections, or waves of hostile voice senders,
// tests/support/net/RelayFlood) behaving as the row says, the manager as the hosting player's relay
// server or as a client. Every row ends in bounded time (all waits are bounded), with what the peer
// sent dropped or refused, a logged reason, and the relay serving the well-behaved peers. The
// memory rows measure the memory of this process, which runs the engine's relay server (resident
// bytes; heap bytes in use under a sanitizer), and print the figures.
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"

#include "support/ProcessMemory.h"
#include "support/net/ConnectionFlood.h"
#include "support/net/RelayFlood.h"
#include "support/net/RelayServerFixture.h"
#include "support/net/RelayTurnGate.h"
#include "support/net/UserPresenceFlood.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

constexpr int kWait = kHangMilliseconds;                            // the bound of every wait for frames (against a hang)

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
    kFramesBeforeAdmission,     // each frame kind before a hello, and more bytes than admission needs
    kUnadmittedVoiceFlood,      // waves of 700 connections announcing 1 MiB of voice without a hello, then a guest
    kAdmittedVoiceFlood,        // the same waves, each connection admitted by a hello first, then a guest
    kSixteenSpeakers,           // a session of 16 guests all speaking at once
    kServerRepliesFromPeer,     // an admitted guest sending server replies about the host's users
    kFramesBehindHello,         // clients whose messages and voice follow their hello before the reply
    kReconnectSaysHelloFirst,   // a client reconnecting with frames still queued for the lost connection
    kSilentReadersBroadcast,    // 600 admitted peers that never read; a guest broadcasts 6 MB, another speaks 6 MB to all of them
    kSilentReadersMessages,     // the same peers, each sent messages of its own, 120 MB in all, past the send budget; then a steady reader
    kSlowSteadyReader,          // a peer that reads slowly but steadily among fast readers, while a guest broadcasts
    kHelloWaitingForTheHost,    // a hello that came in time waits past the hello time-out for a busy host's update
    kHelloUnreadBehindASlowTurn,// a hello that came in time lies unread in its socket past the hello time-out, behind a slow turn
    kSessionFloodFromPeer,      // an admitted guest sends session frames as fast as the host reads them, another guest messages
    kReceiveBudgetCountsStorage,// a server sends its client more than the receive budget while the client's updates wait
    kStalledHostKeepsAFloodingGuest, // the host makes no update for 60 s while a guest floods it with session frames, another hangs up
    kStalledHostClosesAGuestThatHungUp, // the same stall, a guest's frames waiting unread behind its backlog as it shuts its sending side
    kStalledGuestPausedForTheBudget,    // the guest makes no update for 60 s while its server sends it past the receive budget
    kPausedReadCutsOffAnUnfinishedPeer, // a guest's read paused at the receive budget, then another guest holds a frame it never finishes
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
    { "FramesBeforeAdmission", Peer::kFramesBeforeAdmission },
    { "UnadmittedVoiceFlood", Peer::kUnadmittedVoiceFlood },
    { "AdmittedVoiceFlood", Peer::kAdmittedVoiceFlood },
    { "SixteenSpeakers", Peer::kSixteenSpeakers },
    { "ServerRepliesFromPeer", Peer::kServerRepliesFromPeer },
    { "FramesBehindHello", Peer::kFramesBehindHello },
    { "ReconnectSaysHelloFirst", Peer::kReconnectSaysHelloFirst },
    { "SilentReadersBroadcast", Peer::kSilentReadersBroadcast },
    { "SilentReadersMessages", Peer::kSilentReadersMessages },
    { "SlowSteadyReader", Peer::kSlowSteadyReader },
    { "HelloWaitingForTheHost", Peer::kHelloWaitingForTheHost },
    { "HelloUnreadBehindASlowTurn", Peer::kHelloUnreadBehindASlowTurn },
    { "SessionFloodFromPeer", Peer::kSessionFloodFromPeer },
    { "ReceiveBudgetCountsStorage", Peer::kReceiveBudgetCountsStorage },
    { "StalledHostKeepsAFloodingGuest", Peer::kStalledHostKeepsAFloodingGuest },
    { "StalledHostClosesAGuestThatHungUp", Peer::kStalledHostClosesAGuestThatHungUp },
    { "StalledGuestPausedForTheBudgetKeepsItsServer", Peer::kStalledGuestPausedForTheBudget },
    { "PausedReadCutsOffAnUnfinishedPeer", Peer::kPausedReadCutsOffAnUnfinishedPeer },
};

constexpr uint64_t kMiB = 1u << 20;

constexpr size_t kFloodWave = 700;                                  // connections in a wave of the voice floods
constexpr size_t kSilentPeers = 600;                                // admitted peers that never read

// The local port of a connected socket: the server names its peer by it
uint16_t LocalPort( int s )
{
    sockaddr_in a = { };
    socklen_t n = sizeof(a);
    return ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0 ? ntohs(a.sin_port) : 0;
}

size_t CountLines( const std::string &sPart )
{
    return size_t(std::count_if(ZvbinLogLines().begin(), ZvbinLogLines().end(),
                                [&]( const std::string &s ) { return s.find(sPart) != std::string::npos; }));
}

// A relay server's messages to one user, 140 of 60 KB (8 MB), sent as its socket takes them, never waiting
class MessageFlood
{
public:
    static constexpr size_t kMessages = 140;

                MessageFlood    ( int iNewSocket, uint32_t iUser )
        : iSocket(iNewSocket), aRecord(Record(17, iUser, "Mdl", "onTalk", { Text(std::string(60000, 'z')) }))
    {
        const RelayBytes aFrame = Frame("QXS5", 'M', 5, iUser, aRecord);
        for (size_t i = 0; i < kMessages; ++i) aAll.insert(aAll.end(), aFrame.begin(), aFrame.end());
    }
    void        SendSome        ( )
    {
        for (ssize_t k; iOffset < aAll.size() && (k = ::send(iSocket, aAll.data() + iOffset, aAll.size() - iOffset, MSG_NOSIGNAL | MSG_DONTWAIT)) > 0; )
            iOffset += size_t(k);
    }
    size_t      GetSent         ( ) const                   { return iOffset; }
    bool        IsSent          ( ) const                   { return iOffset == aAll.size(); }
    // The bytes the messages' records make in a game's message buffer
    size_t      GetRecordBytes  ( ) const                   { return kMessages * aRecord.size(); }
    size_t      GetRecordSize   ( ) const                   { return aRecord.size(); }

private:
    int         iSocket;
    RelayBytes  aRecord;
    RelayBytes  aAll;
    size_t      iOffset         = 0;
};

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
        // The heap in use under a sanitizer (its quarantine keeps what the floods freed resident)
        const size_t iBefore = ProcessMemoryBytes();
        ASSERT_GT(iBefore, 0u);
        for (int i = 0; i < 12; ++i)
        {
            SCOPED_TRACE(i);
            ConnectionFlood oFlood;
            TakeIn(oFlood, 1200);
            Outwait(oFlood, iConnections);
        }
        const size_t iAfter = ProcessMemoryBytes();
        std::printf("%s memory before the floods %zu KiB, after %zu KiB\n", ProcessMemoryKind(), iBefore / 1024, iAfter / 1024);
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
        const int s = RelayPeer::ConnectLoopback(ProgramLoopback::Host(), iPort, ProgramLoopback::Host(2));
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

    // Admission and the receive budget -------------------------------------------------------------

    // One line that contains each of the parts
    size_t CountLinesWith( const std::vector<std::string> &aParts )
    {
        return size_t(std::count_if(ZvbinLogLines().begin(), ZvbinLogLines().end(), [&]( const std::string &s ) {
            return std::all_of(aParts.begin(), aParts.end(), [&]( const std::string &p ) { return s.find(p) != std::string::npos; });
        }));
    }
    static std::string PeerName( int s ) { return "127.0.0.1:" + std::to_string(LocalPort(s)); }
    // A bare peer from 127.0.0.1 (its connection 0) sends the bytes (in pieces of that size, 0: at
    // once); the name the server logs it by, empty on failure
    std::string ConnectAndSend( RelayPeer &o, const RelayBytes &a, size_t iPiece = 0 )
    {
        const int s = RelayPeer::ConnectLoopback(iPort);
        if (s < 0) return std::string();
        o.Attach(s);
        return o.SendRaw(0, a, iPiece) ? PeerName(s) : std::string();
    }

    // A guest that joins exchanges messages with the host: its message reaches the host's game, and
    // one of the host's user 1 reaches it through its route (each step within the time given)
    void ExpectGuestExchangesMessages( int iMilliseconds = kWait )
    {
        RelayPeer oGuest(RelayPeer::kClient, 2);
        const uint32_t iGuest = Admit(oGuest, nullptr, iMilliseconds);
        ASSERT_NE(iGuest, 0u);
        MessageManager &oMessages = *g->GetMessageManager();
        oMessages.GetAIMessageBuffer().Empty(false);
        ASSERT_TRUE(oGuest.SendFrame(0, 'M', iGuest, 1, Record(17, 1, "Mdl", "onTalk", { Text("to the host") })));
        EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() != 0; }, [&] { m->Update(); oGuest.Pump(1); }, iMilliseconds));
        ZVBINRequest *c = m->GetUserConnection(iGuest);
        ASSERT_NE(c, nullptr);
        const RelayBytes a = Record(17, iGuest, "Mdl", "onTalk", { Text("to the guest") });
        CommandBuffer oRecords;
        oRecords.AddData(uint32_t(a.size()), a.data());
        c->QueueMessageFrame(oRecords, 1, iGuest);
        ASSERT_TRUE(WaitFor([&] { return !oGuest.ReceivedOfKind('M').empty(); }, [&] { m->Update(); oGuest.Pump(2); }, iMilliseconds));
        EXPECT_EQ(oGuest.ReceivedOfKind('M')[0].iSender, 1u);
        EXPECT_EQ(oGuest.ReceivedOfKind('M')[0].aPayload, a);
    }

    // Before a hello or a channel list admits it, a peer may send session frames within the
    // bytes of the largest one, and the voice of a user admitted from its host (which admits it);
    // anything else closes it at the frame's header, with one line naming it
    void FramesBeforeAdmission( )
    {
        StartServer();
        RelayPeer oGuest(RelayPeer::kClient, 2);
        const uint32_t iGuest = Admit(oGuest);                      // from 127.0.0.1, as every row's peer
        ASSERT_NE(iGuest, 0u);
        const uint32_t iOwn = m->GetConnectionCount();
        RelayBytes aPings;                                          // pings about nobody: each dropped, more than the limit in all
        while (aPings.size() <= ZVBINRequest::kMaxUnadmittedBytes)
        {
            const RelayBytes f = Frame("QXS5", 'T', 77, kPing, { });
            aPings.insert(aPings.end(), f.begin(), f.end());
        }
        RelayBytes aGame;
        PutU32(aGame, e.GetGameID());
        RelayBytes aV1 = Frame("QXS5", 'S', 0, kHello, aGame);     // a version-1 client: no version byte
        const RelayBytes aList = Frame("QXS5", 'S', 0, kChannelList, aGame);
        aV1.insert(aV1.end(), aList.begin(), aList.end());
        const RelayBytes aBlock = VoiceBlock(87586, RelayBytes(64, 3));
        struct Case { const char *pName; RelayBytes aBytes; std::vector<std::string> aLine; uint32_t iAnswer; };
        const Case aCases[] = {
            { "user message",       Frame("QXS5", 'M', 40, 1, Record(17, 1, "Mdl", "onTalk", { })), { "closed before its admission: a frame of kind 0x4D" }, 0 },
            { "broadcast",          Frame("QXS5", 'B', 40, 10, Record(34, 10, "Mdl", "onHit", { })), { "closed before its admission: a frame of kind 0x42" }, 0 },
            { "message to all",     Frame("QXS5", 'C', 40, 0, Record(17, 0, "Mdl", "onHit", { })), { "closed before its admission: a frame of kind 0x43" }, 0 },
            { "server reply",       Frame("QXS5", 'Y', 40, kRefused, { }), { "closed before its admission: a frame of kind 0x59 (0 bytes)" }, 0 },
            { "unknown kind",       Frame("QXS5", 'Z', 40, 0, { 1, 2, 3 }), { "closed before its admission: a frame of kind 0x5A (3 bytes)" }, 0 },
            { "voice of nobody",    Frame("QXS5", 'N', 40, 0, aBlock), { "Relay voice of user 40 dropped: not bound to this connection; peer", "closed before its admission" }, 0 },
            { "voice header of 1 MiB", Header("QXS5", 'N', (1u << 20) + 8, 40, 0), { "Relay voice of user 40 dropped", "closed before its admission" }, 0 },
            { "voice of the host's own user", Frame("QXS5", 'N', 1, 0, aBlock), { "Relay voice of user 1 dropped" }, 0 },
            { "pings past the limit", aPings, { "closed before its admission: more than 65553 bytes" }, 0 },
            { "oversized hello",    Header("QXS5", 'T', 65537, 40, kHello), { "closed: an oversized frame (kind 0x54, 65537 bytes)" }, 0 },
            { "hello",              Frame("QXS5", 'T', 40, kHello, HelloPayload()), { }, kHello },
            { "version-1 hello and channel list", aV1, { }, kChannelList },
            { "a scan's probe",     Frame("QXS5", 'T', 0, kPing, { }), { }, kPingReply },
            { "voice of the guest from its host", Frame("QXS5", 'N', iGuest, 0, aBlock), { }, 0 },
        };
        for (const Case &t : aCases)
        {
            SCOPED_TRACE(t.pName);
            ZvbinLogLines().clear();
            RelayPeer oPeer(RelayPeer::kClient, 2);
            const std::string sPeer = ConnectAndSend(oPeer, t.aBytes);
            ASSERT_FALSE(sPeer.empty());
            auto Step = [&] { m->Update(); oPeer.Pump(1); oGuest.Pump(1); };
            if (!t.aLine.empty())
            {
                // Cut off: one line naming it, with the reason
                ASSERT_TRUE(WaitFor([&] { return !oPeer.GetConnection(0).bOpen; }, Step, kWait));
                std::vector<std::string> aParts = t.aLine;
                aParts.push_back(sPeer);
                EXPECT_EQ(CountLinesWith(aParts), 1u);
                EXPECT_EQ(CountLinesWith({ sPeer }), 1u);
                EXPECT_EQ(oPeer.Received().size(), 0u);
                continue;
            }
            // Taken: answered (or, for the voice, carried as the guest's voice), and still open
            if (t.iAnswer) { EXPECT_TRUE(WaitFor([&] { return CountOf(oPeer, t.iAnswer) > 0; }, Step, kWait)); }
            else { EXPECT_TRUE(WaitFor([&] { return m->GetUserStreamConnection(iGuest) != nullptr; }, Step, kWait)); }
            WaitFor([] { return false; }, Step, 100);
            EXPECT_TRUE(oPeer.GetConnection(0).bOpen);
            EXPECT_EQ(CountLinesWith({ sPeer }), 0u);
        }
        EXPECT_TRUE(WaitFor([&] { return m->GetConnectionCount() == iOwn; }, [&] { m->Update(); oGuest.Pump(1); }, kWait));
        EXPECT_TRUE(Answers(oGuest, iGuest));
    }

    // A client need not wait for the reply to its hello: what follows the hello in the same read
    // waits, unread, for the update's answer, and is taken once the peer is admitted. A version-1
    // client keeps its id, so its message to the host's user arrives; a version-2 client's message
    // still names the id it had (dropped by the sender check, logged once), its voice is carried.
    // Neither is cut off. Behind a hello of another game, at most the admission's bytes are held
    // until the hello time-out closes the peer.
    void FramesBehindHello( )
    {
        StartServer();
        MessageManager &oMessages = *g->GetMessageManager();
        oMessages.GetAIMessageBuffer().Empty(false);
        RelayBytes aGame;
        PutU32(aGame, e.GetGameID());
        const RelayBytes aBlock = VoiceBlock(87586, RelayBytes(64, 3));
        auto Join = []( std::initializer_list<RelayBytes> a ) {
            RelayBytes r;
            for (const RelayBytes &f : a) r.insert(r.end(), f.begin(), f.end());
            return r;
        };
        struct Case { const char *pName; RelayBytes aBytes; uint32_t iAnswer; bool bDelivered; const char *pDropped; };
        const Case aCases[] = {
            { "version 1: hello, channel list, message", Join({ Frame("QXS5", 'S', 40, kHello, aGame), Frame("QXS5", 'S', 40, kChannelList, aGame),
                                                                Frame("QXS5", 'M', 40, 1, Record(17, 1, "Mdl", "onTalk", { Text("early") })) }),
              kChannelList, true, nullptr },
            { "version 2: hello, message, voice", Join({ Frame("QXS5", 'T', 41, kHello, HelloPayload()),
                                                         Frame("QXS5", 'M', 41, 1, Record(17, 1, "Mdl", "onTalk", { Text("early") })),
                                                         Frame("QXS5", 'N', 41, 0, aBlock) }),
              kHello, false, "Relay message of user 41 dropped: not bound to this connection" },
        };
        for (const Case &t : aCases)
        {
            SCOPED_TRACE(t.pName);
            ZvbinLogLines().clear();
            oMessages.GetAIMessageBuffer().Empty(false);
            RelayPeer oPeer(RelayPeer::kClient, 2);
            const std::string sPeer = ConnectAndSend(oPeer, t.aBytes);
            ASSERT_FALSE(sPeer.empty());
            auto Step = [&] { m->Update(); oPeer.Pump(1); };
            EXPECT_TRUE(WaitFor([&] { return CountOf(oPeer, t.iAnswer) > 0 && (!t.bDelivered || oMessages.GetAIMessageBufferSize() != 0)
                                             && (t.pDropped == nullptr || CountLines(t.pDropped) > 0); }, Step, kWait));
            WaitFor([] { return false; }, Step, 200);
            EXPECT_TRUE(oPeer.GetConnection(0).bOpen);
            EXPECT_EQ(CountLines("closed"), 0u);
            EXPECT_EQ(CountLinesWith({ sPeer }), 0u);
            EXPECT_EQ(oMessages.GetAIMessageBufferSize() != 0, t.bDelivered);
            EXPECT_EQ(CountLines("dropped"), t.pDropped ? 1u : 0u);
            if (t.pDropped) { EXPECT_EQ(CountLines(t.pDropped), 1u); }
        }
        // A hello of another game, then a voice frame announcing 1 MiB and most of it: refused,
        // the peer holds no more than the admission's bytes, and goes at the hello time-out
        RelayPeer oPeer(RelayPeer::kClient, 2);
        RelayBytes aOther = { 2 };
        PutU32(aOther, e.GetGameID() ^ 0x55u);
        RelayBytes aBytes = Join({ Frame("QXS5", 'T', 42, kHello, aOther), Header("QXS5", 'N', (1u << 20) + 8, 42, 0) });
        aBytes.resize(aBytes.size() + (256u << 10), 0);
        ASSERT_FALSE(ConnectAndSend(oPeer, aBytes, 16u << 10).empty());
        const ZVBINRequest *pHeld = nullptr;
        int64_t iMostHeld = 0;
        auto Step = [&] {
            m->Update();
            oPeer.Pump(1);
            m->Lock();
            for (uint32_t i = 0; i < m->GetConnectionCount(); ++i)
            {
                const ZVBINRequest *p = m->GetConnectionAt(i);
                if (p->IsOpenedHere() || p->IsAdmitted() || p->IsClosed()) continue;
                pHeld = p;
                iMostHeld = std::max(iMostHeld, p->GetHeldBytes());
            }
            m->Unlock();
        };
        ASSERT_TRUE(WaitFor([&] { return CountOf(oPeer, kRefused) > 0; }, Step, kWait));
        EXPECT_TRUE(WaitFor([&] { return !oPeer.GetConnection(0).bOpen; }, Step, 2 * kWait));
        EXPECT_NE(pHeld, nullptr);
        EXPECT_GT(iMostHeld, 0);
        EXPECT_LE(uint64_t(iMostHeld), uint64_t(ZVBINRequest::kMaxUnadmittedBytes));
        std::printf("a refused hello followed by %zu bytes of voice: the peer held at most %lld bytes until its hello time-out\n",
                    aBytes.size(), (long long)iMostHeld);
    }

    // What the flood left, the memory of this process at its start, its most while the waves ran and
    // when the server had freed every connection
    struct FloodFigures
    {
        uint64_t    iStart = 0, iPeak = 0, iEnd = 0, iSent = 0;
        int64_t     iMostHeld = 0;                              // the relay's receive count at its most
        size_t      iConnections = 0, iCutOff = 0, iAdmitted = 0;
        size_t      iLines = 0;                                 // log lines with the reason looked for
        size_t      iPortsNamed = 0, iPortsNamedTwice = 0;      // of every 50th connection, by its local port
        bool        bSettled = true;
    };
    // Waves of the flood, each pumped with the server's updates until every connection was cut off
    // (without a hello), or was admitted and then sent all it would or was cut off, so that the
    // server took every one in; then closed. The next comes once the server freed them all (and
    // logged why it cut them off: the lines of each wave are counted, then cleared, as ports come
    // again). fWhileHeld runs once the last wave settled, while its connections are still open.
    FloodFigures Flood( bool bHello, int iWaves, size_t nConnections, const std::string &sReason,
                        const std::function<void( )> &fWhileHeld = nullptr )
    {
        FloodFigures f;
        const uint32_t iOwn = m->GetConnectionCount();
        RelayFlood::Plan o;
        o.iPort = iPort;
        o.iConnections = nConnections;
        o.bHello = bHello;
        o.iGameID = e.GetGameID();
        auto Sample = [&] {
            f.iPeak = std::max(f.iPeak, ProcessMemoryBytes());
            f.iMostHeld = std::max(f.iMostHeld, m->GetReceiveHeld());
        };
        f.iStart = f.iPeak = ProcessMemoryBytes();
        for (int w = 0; w < iWaves && f.bSettled; ++w)
        {
            RelayFlood oFlood;
            f.bSettled = oFlood.Open(o);
            const auto tEnd = HangDeadline();
            auto Settled = [&] { return bHello ? oFlood.IsSettled() : oFlood.CountCutOff() == nConnections; };
            while (f.bSettled && !Settled() && std::chrono::steady_clock::now() < tEnd)
            {
                oFlood.Pump(1);
                m->Update();
                Sample();
            }
            f.bSettled = f.bSettled && Settled();
            f.iConnections += nConnections;
            f.iCutOff += oFlood.CountCutOff();
            f.iAdmitted += oFlood.CountAdmitted();
            if (fWhileHeld && w == iWaves - 1) fWhileHeld();
            f.iSent += oFlood.GetBytesSent();
            const std::vector<uint16_t> aPorts = oFlood.GetLocalPorts();
            oFlood.Close();
            f.bSettled = f.bSettled && WaitFor([&] {
                return m->GetConnectionCount() == iOwn && m->GetRetiredCount() == 0 && m->GetPendingPeerCount() == 0;
            }, [&] { m->Update(); Sample(); }, kWait);
            f.iLines += CountLinesWith({ sReason });
            for (size_t i = 0; i < aPorts.size(); i += 50)
            {
                const size_t n = CountLinesWith({ "peer 127.0.0.1:" + std::to_string(aPorts[i]) + " closed" });
                f.iPortsNamed += n == 1;
                f.iPortsNamedTwice += n > 1;
            }
            ZvbinLogLines().clear();
        }
        // What the connections held goes back to the system within a second or two of updates
        WaitFor([&] { return ProcessMemoryBytes() < f.iStart + 16 * kMiB; }, [&] { m->Update(); Sample(); }, 4000);
        f.iEnd = ProcessMemoryBytes();
        std::printf("%s flood of %zu connections (%zu cut off, %zu admitted, %.0f MiB sent): %s memory %.1f MiB at the start, "
                    "%.1f MiB more at the most, %.1f MiB more at the end; the relay's receive count at most %.1f MiB\n",
                    bHello ? "admitted" : "unadmitted", f.iConnections, f.iCutOff, f.iAdmitted, double(f.iSent) / kMiB, ProcessMemoryKind(),
                    double(f.iStart) / kMiB, double(f.iPeak - f.iStart) / kMiB, (double(f.iEnd) - double(f.iStart)) / kMiB,
                    double(f.iMostHeld) / kMiB);
        return f;
    }

    // Waves of 700 connections that never say hello, each announcing 1 MiB of voice and sending
    // all but 4 KiB of it: each is cut off at its header, one line naming it; the host grows by
    // less than 64 MB, and a guest that joins afterwards exchanges messages with the host
    void UnadmittedVoiceFlood( )
    {
        ASSERT_TRUE(ConnectionFlood::RaiseFileLimit(4096));
        StartServer();
        ZvbinLogLines().clear();
        const FloodFigures f = Flood(false, 2, kFloodWave, "Relay voice of user 40 dropped: not bound to this connection; peer 127.0.0.1:");
        ASSERT_TRUE(f.bSettled);
        EXPECT_LT(f.iPeak - f.iStart, 64u * 1000 * 1000);
        EXPECT_EQ(f.iLines, f.iConnections);                        // (some maybe after the flood sent all it would)
        EXPECT_EQ(f.iPortsNamed, f.iConnections / 50);              // each by its own address once
        ExpectGuestExchangesMessages();
    }

    // The same waves, each connection admitted by a hello of the game before its voice: the peers
    // holding the most unfinished bytes are cut off past the receive budget, one line each; the host
    // grows by less than 150 MB, its memory returns near its start once the connections close, and
    // a guest that joins while the last wave holds the budget full exchanges messages with the host
    // (each step within 30 s: the server reads through the wave's pending bytes meanwhile, which
    // under ThreadSanitizer on a busy machine takes seconds a pass)
    void AdmittedVoiceFlood( )
    {
        ASSERT_TRUE(ConnectionFlood::RaiseFileLimit(4096));
        StartServer();
        ZvbinLogLines().clear();
        const FloodFigures f = Flood(true, 2, kFloodWave, "unfinished past the receive budget of 67108864 bytes", [&] { ExpectGuestExchangesMessages(30000); });
        ASSERT_TRUE(f.bSettled);
        EXPECT_GT(f.iAdmitted, f.iConnections / 2);                 // on a busy machine a few miss the hello time-out
        EXPECT_LT(f.iPeak - f.iStart, 150u * 1000 * 1000);
        EXPECT_LT(double(f.iEnd), double(f.iStart) + 16.0 * kMiB);
        EXPECT_LE(uint64_t(f.iMostHeld), m->GetReceiveBudget());
        EXPECT_EQ(m->GetReceiveBudget(), ZVBINConnectionManager::kDefaultReceiveBudget);
        // Cut off past the budget: most of them (some after they sent all they would), each
        // logged once by the address it came from
        EXPECT_GT(f.iLines, f.iConnections / 2);
        EXPECT_GE(f.iLines, f.iCutOff);
        EXPECT_LE(f.iLines, f.iConnections);
        EXPECT_GT(f.iPortsNamed, 0u);
        EXPECT_EQ(f.iPortsNamedTwice, 0u);
        // Every peer's count was given back: what is left is the storage the host's own connections keep
        EXPECT_EQ(m->GetReceiveHeld(), HeldByConnections());
        EXPECT_LE(HeldByConnections(), int64_t(m->GetConnectionCount()) * 64 * 1024);
    }

    // 16 guests, each the listener of the 15 others, all speaking at once: 10 blocks each of 100 ms
    // of 44.1 kHz stereo reach every listener, nobody is cut off, and the relay's receive count
    // stays far under the budget
    void SixteenSpeakers( )
    {
        constexpr size_t kGuests = 16, kBlocks = 10;
        StartServer();
        std::vector<std::unique_ptr<RelayPeer>> aGuests;
        std::vector<uint32_t> aIDs;
        for (size_t i = 0; i < kGuests; ++i)
        {
            aGuests.push_back(std::make_unique<RelayPeer>(RelayPeer::kClient, 2));
            aIDs.push_back(Admit(*aGuests.back()));
            ASSERT_NE(aIDs.back(), 0u) << i;
        }
        auto Step = [&] { m->Update(); for (auto &p : aGuests) p->Pump(1); };
        for (size_t i = 0; i < kGuests; ++i)
        {
            RelayBytes a;
            PutU32(a, 0);
            PutU32(a, uint32_t(kGuests - 1));
            for (size_t k = 0; k < kGuests; ++k) if (k != i) PutU32(a, aIDs[k]);
            ASSERT_TRUE(aGuests[i]->SendRequest(0, kVoiceListeners, aIDs[i], a));
        }
        ASSERT_TRUE(WaitFor([&] {
            for (uint32_t iID : aIDs) { const GamePlayer *p = g->GetPlayer(iID); if (p == nullptr || p->GetSoundDiffusionListUserCount() != kGuests - 1) return false; }
            return true;
        }, Step, kWait));
        ZvbinLogLines().clear();
        for (auto &p : aGuests) p->ClearReceived();
        const uint64_t iStart = ProcessMemoryBytes();
        uint64_t iPeak = iStart;
        int64_t iMostHeld = 0;
        const RelayBytes aBlock = VoiceBlock(2 * 65536 + 44100, RelayBytes(17640, 0x5A));
        for (size_t b = 0; b < kBlocks; ++b)
            for (size_t i = 0; i < kGuests; ++i) ASSERT_TRUE(aGuests[i]->SendFrame(0, 'N', aIDs[i], 0, aBlock));
        auto Heard = [&] {
            for (auto &p : aGuests) if (p->ReceivedOfKind('N').size() < (kGuests - 1) * kBlocks) return false;
            return true;
        };
        EXPECT_TRUE(WaitFor(Heard, [&] {
            Step();
            iPeak = std::max(iPeak, ProcessMemoryBytes());
            iMostHeld = std::max(iMostHeld, m->GetReceiveHeld());
        }, 30000));
        for (size_t i = 0; i < kGuests; ++i)
        {
            const std::vector<RelayFrame> a = aGuests[i]->ReceivedOfKind('N');
            EXPECT_EQ(a.size(), (kGuests - 1) * kBlocks) << i;
            for (const RelayFrame &f : a) { EXPECT_NE(f.iSender, aIDs[i]); EXPECT_EQ(f.aPayload, aBlock); }
        }
        EXPECT_EQ(CountLines("closed"), 0u);
        EXPECT_LT(uint64_t(iMostHeld), m->GetReceiveBudget() / 4);
        std::printf("16 guests speaking at once (%zu blocks of %zu bytes each): the relay's receive count at most %.2f MiB of a %.0f MiB "
                    "budget; %s memory %.1f MiB more at the most (the guests' records of what they heard with it)\n", kBlocks, aBlock.size(), double(iMostHeld) / kMiB,
                    double(m->GetReceiveBudget()) / kMiB, ProcessMemoryKind(), (double(iPeak) - double(iStart)) / kMiB);
    }

    // A peer is the server's client: the replies a server sends ('Y') never come from it. An
    // admitted guest's refusal, leave, hello reply and channel list as a server would send them,
    // about the host's own users, are dropped (one line): the host keeps its server, its session
    // and its users' ids, and still answers the guest
    void ServerRepliesFromPeer( )
    {
        StartServer();
        RelayPeer oGuest(RelayPeer::kClient, 2);
        const uint32_t iGuest = Admit(oGuest);
        ASSERT_NE(iGuest, 0u);
        ZvbinLogLines().clear();
        RelayBytes aRenamed = { 2, 'U' };
        PutU32(aRenamed, 1);
        PutU32(aRenamed, 9999);
        RelayBytes aList;
        PutU32(aList, 0);
        aList.push_back('U');
        PutU32(aList, 9998);
        const uint32_t iHost = g->GetDefaultPlayerID();
        for (const RelayBytes &a : { Frame("QXS5", 'Y', iHost, kRefused, { }), Frame("QXS5", 'Y', 2, kLeave, { }),
                                     Frame("QXS5", 'Y', 1, kHello, aRenamed), Frame("QXS5", 'Y', iHost, kChannelList, aList) })
            ASSERT_TRUE(oGuest.SendRaw(0, a));
        EXPECT_TRUE(WaitFor([] { return CountLines("a peer sends no server replies") > 0; }, [&] { m->Update(); oGuest.Pump(1); }, kWait));
        WaitFor([] { return false; }, [&] { m->Update(); oGuest.Pump(1); }, 300);
        EXPECT_TRUE(m->IsServer());
        EXPECT_FALSE(m->IsDisconnectRequested());
        EXPECT_EQ(n.GetServerTables().iSessionStatus, 2u);
        EXPECT_TRUE(e.IsLocalPlayer(1) && e.IsLocalPlayer(2) && e.IsLocalPlayer(iHost));
        EXPECT_EQ(e.GetPlayer(9999), nullptr);
        EXPECT_EQ(e.GetPlayer(9998), nullptr);
        EXPECT_EQ(CountLines("dropped"), 1u);
        EXPECT_EQ(CountLines("Relay reply 1024 about user " + std::to_string(iHost) + " dropped: a peer sends no server replies"), 1u);
        EXPECT_TRUE(Answers(oGuest, iGuest));
    }

    // The send budget --------------------------------------------------------------------------------

    // The server started (on the tests' clock) and the 600 admitted peers that never read, each
    // with a 4 KiB receive buffer (every wait bounded); the ids the server gave them, none when
    // that failed
    std::vector<uint32_t> StartWithSilentPeers( RelayFlood &oFlood )
    {
        if (!ConnectionFlood::RaiseFileLimit(4096)) return { };
        UseFakeClock();
        StartServer();
        RelayFlood::Plan o;
        o.iPort = iPort;
        o.iConnections = kSilentPeers;
        o.bHello = true;
        o.bSilent = true;
        o.iReceiveBuffer = 4096;
        o.iGameID = e.GetGameID();
        if (!oFlood.Open(o)) return { };
        WaitFor([&] { return oFlood.IsSettled(); }, [&] { oFlood.Pump(1); m->Update(); }, kWait);
        return oFlood.GetUserIDs();
    }
    // What the host held while peers were sent to: this process's memory and the relay's send count
    struct SendFigures
    {
        uint64_t    iStart = ProcessMemoryBytes(), iPeak = iStart;
        int64_t     iMostHeld = 0;
        void        Sample( const ZVBINConnectionManager &o )
        {
            iPeak = std::max(iPeak, ProcessMemoryBytes());
            iMostHeld = std::max(iMostHeld, o.GetSendHeld());
        }
    };
    // What the connections count in the receive budget, each its own
    int64_t HeldByConnections( )
    {
        int64_t n = 0;
        m->Lock();
        for (uint32_t i = 0; i < m->GetConnectionCount(); ++i) n += m->GetConnectionAt(i)->GetHeldBytes();
        m->Unlock();
        return n;
    }
    // Every closed connection was freed (its reason logged)
    bool NoneClosed( )
    {
        m->Lock();
        bool bNone = m->GetRetiredCount() == 0;
        for (uint32_t i = 0; i < m->GetConnectionCount() && bNone; ++i) bNone = !m->GetConnectionAt(i)->IsClosed();
        m->Unlock();
        return bNone;
    }
    // The connections the server still has of the silent peers
    size_t CountOpenOf( const std::vector<uint32_t> &aIDs )
    {
        return size_t(std::count_if(aIDs.begin(), aIDs.end(), [&]( uint32_t i ) { return m->GetUserConnection(i) != nullptr; }));
    }
    // Lines that name a silent peer as cut off, and the peers named more than once
    std::pair<size_t, size_t> CountCutOffLines( const std::vector<uint16_t> &aPorts, const std::string &sReason )
    {
        size_t nNamed = 0, nTwice = 0;
        for (uint16_t iLocal : aPorts)
        {
            const size_t n = CountLinesWith({ "Relay peer 127.0.0.1:" + std::to_string(iLocal) + " closed: ", sReason });
            nNamed += n >= 1;
            nTwice += n > 1;
        }
        return { nNamed, nTwice };
    }

    // 600 admitted peers never read. A guest broadcasts 100 frames of 60 KB (to a handler nobody
    // has) and another speaks 100 blocks of 60 KB to all of them: each frame is held once, shared by
    // every queue; a silent peer is cut off at its own cap (one line naming it), the host stays far
    // within its send budget, and the two guests, which read, hear every frame. A guest that joins
    // afterwards exchanges messages with the host.
    void SilentReadersBroadcast( )
    {
        RelayFlood oFlood;
        const std::vector<uint32_t> aSilent = StartWithSilentPeers(oFlood);
        ASSERT_EQ(aSilent.size(), kSilentPeers);
        RelayPeer oSender(RelayPeer::kClient, 2), oSpeaker(RelayPeer::kClient, 2);
        const uint32_t iSender = Admit(oSender), iSpeaker = Admit(oSpeaker);
        ASSERT_NE(iSender, 0u);
        ASSERT_NE(iSpeaker, 0u);
        RelayBytes aListeners;
        PutU32(aListeners, 0);
        PutU32(aListeners, uint32_t(aSilent.size() + 1));
        for (uint32_t i : aSilent) PutU32(aListeners, i);
        PutU32(aListeners, iSender);
        ASSERT_TRUE(oSpeaker.SendRequest(0, kVoiceListeners, iSpeaker, aListeners));
        ASSERT_TRUE(WaitFor([&] { const GamePlayer *p = g->GetPlayer(iSpeaker); return p && p->GetSoundDiffusionListUserCount() == aSilent.size() + 1; },
                            [&] { m->Update(); oSpeaker.Pump(1); oSender.Pump(1); }, kWait));
        ZvbinLogLines().clear();
        constexpr size_t kFrames = 100;
        const RelayBytes aBroadcast = Frame("QXS5", 'B', iSender, 77, Record(34, 77, "Mdl", "onNothing", { Text(std::string(60000, 'x')) }));
        const RelayBytes aVoice = Frame("QXS5", 'N', iSpeaker, 0, VoiceBlock(87586, RelayBytes(60000, 0x5A)));
        size_t nBroadcastsHeard = 0, nVoiceHeard = 0;
        SendFigures f;
        auto Step = [&] {
            m->Update();
            oFlood.Pump(0);
            oSender.Pump(1);
            oSpeaker.Pump(1);
            nBroadcastsHeard += oSpeaker.ReceivedOfKind('B').size();
            nVoiceHeard += oSender.ReceivedOfKind('N').size();
            oSpeaker.ClearReceived();
            oSender.ClearReceived();
            f.Sample(*m);
        };
        for (size_t i = 0; i < kFrames; ++i)
        {
            ASSERT_TRUE(oSender.SendStepping(0, aBroadcast, Step));
            ASSERT_TRUE(oSpeaker.SendStepping(0, aVoice, Step));
            Step();
        }
        EXPECT_TRUE(WaitFor([&] { return nBroadcastsHeard == kFrames && nVoiceHeard == kFrames && CountOpenOf(aSilent) == 0; }, Step, kWait))
            << nBroadcastsHeard << " broadcasts and " << nVoiceHeard << " voice blocks heard, " << CountOpenOf(aSilent) << " silent peers left";
        const auto [nNamed, nTwice] = CountCutOffLines(oFlood.GetLocalPorts(), "bytes queued to send");
        std::printf("%zu silent peers, %zu broadcasts and %zu voice blocks of 60 KB: %s memory %.1f MiB more at the most, the relay's send "
                    "count at most %.1f MiB of a %.0f MiB budget; %zu peers cut off at their cap\n", aSilent.size(), kFrames, kFrames,
                    ProcessMemoryKind(), (double(f.iPeak) - double(f.iStart)) / kMiB, double(f.iMostHeld) / kMiB,
                    double(m->GetSendBudget()) / kMiB, nNamed);
        EXPECT_EQ(nBroadcastsHeard, kFrames);
        EXPECT_EQ(nVoiceHeard, kFrames);
        EXPECT_EQ(nNamed, aSilent.size());
        EXPECT_EQ(nTwice, 0u);
        EXPECT_LE(uint64_t(f.iMostHeld), m->GetSendBudget());
        EXPECT_LT(f.iPeak - f.iStart, m->GetSendBudget() + 32 * kMiB);
        EXPECT_EQ(CountLines("past the send budget"), 0u);          // shared, the frames never filled it
        // The shared frames left the count with the last queue that held them, once
        EXPECT_TRUE(WaitFor([&] { return NoneClosed() && m->GetSendHeld() == QueuesHold(); }, Step, kWait))
            << m->GetSendHeld() << " bytes counted, the queues hold " << QueuesHold();
        ExpectGuestExchangesMessages();
    }

    // The same 600 silent peers, each sent four messages of 50 KB of its own by a guest (120 MB in
    // all, past the send budget once the system's send buffer of each is full; within each peer's
    // cap): silent peers are cut off, one line each, and the relay holds no more than its budget;
    // then a steady reader's turn (below); the sender and a guest that joins afterwards go on
    void SilentReadersMessages( )
    {
        RelayFlood oFlood;
        const std::vector<uint32_t> aSilent = StartWithSilentPeers(oFlood);
        ASSERT_EQ(aSilent.size(), kSilentPeers);
        RelayPeer oSender(RelayPeer::kClient, 2);
        const uint32_t iSender = Admit(oSender);
        ASSERT_NE(iSender, 0u);
        ZvbinLogLines().clear();
        constexpr int kMessagesEach = 4;
        SendFigures f;
        auto Step = [&] { m->Update(); oFlood.Pump(0); oSender.Pump(1); oSender.ClearReceived(); f.Sample(*m); };
        uint64_t iSent = 0;
        ASSERT_NO_FATAL_FAILURE(SendToEach(oSender, iSender, aSilent, kMessagesEach, Step, iSent));
        // Every message was routed or dropped once the sender's ping comes back
        EXPECT_TRUE(Answers(oSender, iSender));
        WaitFor([] { return false; }, Step, 300);
        const auto [nNamed, nTwice] = CountCutOffLines(oFlood.GetLocalPorts(), "past the send budget of 33554432 bytes");
        std::printf("%zu silent peers sent %.1f MiB of messages: %s memory %.1f MiB more at the most, the relay's send count at most "
                    "%.1f MiB of a %.0f MiB budget; %zu peers cut off past the budget, %zu still held\n", aSilent.size(), double(iSent) / kMiB,
                    ProcessMemoryKind(), (double(f.iPeak) - double(f.iStart)) / kMiB, double(f.iMostHeld) / kMiB, double(m->GetSendBudget()) / kMiB,
                    nNamed, CountOpenOf(aSilent));
        EXPECT_EQ(m->GetSendBudget(), ZVBINConnectionManager::kDefaultSendBudget);
        EXPECT_LE(uint64_t(f.iMostHeld), m->GetSendBudget() + kMiB);  // a frame or two past it before the cut
        EXPECT_LT(f.iPeak - f.iStart, m->GetSendBudget() + 32 * kMiB);
        // At least what the budget could not hold, beside what the system holds for each peer
        const uint64_t iSystem = aSilent.size() * 2 * uint64_t(ZVBINConnectionManager::kPeerSendBuffer);
        EXPECT_GT(nNamed, (iSent - m->GetSendBudget() - std::min(iSystem, iSent - m->GetSendBudget())) / (kMessagesEach * 50000));
        EXPECT_EQ(nTwice, 0u);
        EXPECT_EQ(nNamed + CountOpenOf(aSilent), aSilent.size());   // the others are within the budget
        EXPECT_EQ(CountLines("bytes queued to send"), 0u);
        ASSERT_NO_FATAL_FAILURE(ExpectSteadyReaderKept(oFlood, aSilent, oSender, iSender));
        ExpectGuestExchangesMessages();
    }

    // Four messages of 50 KB from the guest to each of the targets, the step run between them (as
    // the guest's player keeps updating); the bytes sent are added up
    void SendToEach( RelayPeer &oSender, uint32_t iSender, const std::vector<uint32_t> &aTargets, int iEach,
                     const std::function<void( )> &fStep, uint64_t &iSent )
    {
        for (int k = 0; k < iEach; ++k)
            for (uint32_t iTarget : aTargets)
            {
                const RelayBytes a = Frame("QXS5", 'M', iSender, iTarget, Record(17, iTarget, "Mdl", "onTalk", { Text(std::string(50000, char('a' + k))) }));
                ASSERT_TRUE(oSender.SendStepping(0, a, fStep));
                iSent += a.size();
                fStep();
            }
    }

    // Then, while the silent peers that are left hold the send budget (it is set half a MiB under
    // what they hold, so that the reader's turn passes it however fast the machine lets the reader
    // read), a guest that reads steadily (a 64 KiB receive buffer, 32 KiB every 5 ms: about 6.4 MB/s)
    // is sent 40 messages of 60 KB faster than it reads them: past the budget the silent peers are
    // cut off, one line each, never the reader, which gets every message whole and in order; the
    // relay's send count stays within the budget. Once the silent peers have gone, what the send
    // count holds is what the remaining connections' queues hold: what the cut-off ones held left it
    // once.
    void ExpectSteadyReaderKept( RelayFlood &oFlood, const std::vector<uint32_t> &aSilent, RelayPeer &oSender, uint32_t iSender )
    {
        RelayPeer oReader(RelayPeer::kClient, 2);
        const uint32_t iReader = Admit(oReader);
        ASSERT_NE(iReader, 0u);
        const int s = oReader.GetConnection(0).iSocket;
        const int iSmall = 65536;
        ASSERT_EQ(::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof(iSmall)), 0);
        const std::string sReader = "Relay peer " + PeerName(s) + " closed";
        SendFigures f;
        auto Step = [&] { m->Update(); oFlood.Pump(0); oSender.Pump(1); oSender.ClearReceived(); oReader.Pump(0); f.Sample(*m); };
        // The peers cut off so far are freed (and logged) before the reader's turn
        ASSERT_TRUE(WaitFor([&] { return NoneClosed(); }, Step, kWait));
        const size_t iOpenBefore = CountOpenOf(aSilent);
        ZvbinLogLines().clear();
        ASSERT_GT(m->GetSendHeld(), int64_t(16 * kMiB));
        const uint64_t iBudget = uint64_t(m->GetSendHeld()) - kMiB / 2;
        m->SetSendBudget(iBudget);
        f = SendFigures();
        // The reader takes 32 KiB every 5 ms, as a player on a slow line would
        RelayBytes aReaderBytes;
        std::vector<RelayFrame> aReaderFrames;
        auto tNextRead = std::chrono::steady_clock::now();
        auto Read = [&] {
            if (std::chrono::steady_clock::now() < tNextRead) return;
            uint8_t aPiece[32768];
            const ssize_t n = ::recv(s, aPiece, sizeof(aPiece), MSG_DONTWAIT);
            if (n > 0) aReaderBytes.insert(aReaderBytes.end(), aPiece, aPiece + n);
            Split(aReaderBytes, aReaderFrames, 0);
            tNextRead += std::chrono::milliseconds(5);
        };
        auto ReaderStep = [&] { m->Update(); oFlood.Pump(0); oSender.Pump(1); oSender.ClearReceived(); Read(); f.Sample(*m); };
        constexpr size_t kMessages = 40;
        std::vector<RelayBytes> aRecords;
        for (size_t i = 0; i < kMessages; ++i)
        {
            aRecords.push_back(Record(17, iReader, "Mdl", "onTalk", { Text(std::string(60000, char('A' + i % 26))) }));
            ASSERT_TRUE(oSender.SendStepping(0, Frame("QXS5", 'M', iSender, iReader, aRecords.back()), ReaderStep));
        }
        auto Messages = [&] { return size_t(std::count_if(aReaderFrames.begin(), aReaderFrames.end(), []( const RelayFrame &o ) { return o.cKind == 'M'; })); };
        EXPECT_TRUE(WaitFor([&] { return Messages() == kMessages; }, ReaderStep, kWait)) << Messages() << " messages read";
        const size_t iCutOff = iOpenBefore - CountOpenOf(aSilent);
        EXPECT_TRUE(WaitFor([&] { return NoneClosed(); }, ReaderStep, kWait));  // each logged as it is freed
        std::printf("a steady reader among %zu silent peers was sent %zu messages of 60 KB past a send budget of %.1f MiB: %zu silent "
                    "peers cut off meanwhile, the relay's send count at most %.1f MiB\n", iOpenBefore, kMessages, double(iBudget) / kMiB,
                    iCutOff, double(f.iMostHeld) / kMiB);
        EXPECT_NE(m->GetUserConnection(iReader), nullptr);
        EXPECT_EQ(CountLines(sReader), 0u);
        EXPECT_GT(iCutOff, 0u);                                     // the budget was passed, and held
        EXPECT_EQ(CountLines("past the send budget of " + std::to_string(iBudget) + " bytes"), iCutOff);
        EXPECT_LE(uint64_t(f.iMostHeld), iBudget + kMiB);           // a frame or two past it before the cut
        std::vector<RelayFrame> aMessages;
        for (const RelayFrame &o : aReaderFrames) if (o.cKind == 'M') aMessages.push_back(o);
        ASSERT_EQ(aMessages.size(), kMessages);
        for (size_t i = 0; i < kMessages; ++i)
        {
            EXPECT_EQ(aMessages[i].iSender, iSender) << i;
            EXPECT_TRUE(aMessages[i].aPayload == aRecords[i]) << i;
        }
        // The silent peers hang up: once the host freed them, the send count is what the queues
        // of the connections left hold (no shared copy stays behind them, none counted twice)
        oFlood.Close();
        EXPECT_TRUE(WaitFor([&] { return CountOpenOf(aSilent) == 0 && m->GetRetiredCount() == 0 && m->GetSendHeld() == QueuesHold(); },
                            ReaderStep, kWait)) << m->GetSendHeld() << " bytes counted, the queues hold " << QueuesHold();
    }

    // A guest's hello read in time that waits for the host's update (a host too busy to update for
    // longer than the hello time-out) keeps the guest, which the next update admits; one left
    // waiting past the longer limit for that answer is closed. The clock is the tests'.
    void HelloWaitingForTheHost( )
    {
        UseFakeClock();
        StartServer();
        const uint32_t iOwn = m->GetConnectionCount();
        for (const double fWait : { double(ZVBINConnectionManager::kHelloTimeout) + 0.5, double(ZVBINConnectionManager::kHelloAnswerTimeout) + 0.5 })
        {
            SCOPED_TRACE(fWait);
            const bool bStays = fWait < ZVBINConnectionManager::kHelloAnswerTimeout;
            ASSERT_TRUE(WaitFor([&] { return m->GetConnectionCount() == iOwn; }, [&] { m->Update(); }, kWait));
            RelayPeer oGuest(RelayPeer::kClient, 2);
            const int s = RelayPeer::ConnectLoopback(iPort);
            ASSERT_GE(s, 0);
            oGuest.Attach(s);
            // Wrapped by an update, then read by the relay thread alone: the hello waits for the next update
            ASSERT_TRUE(WaitFor([&] { return CountWaitingPeers() == 1; }, [&] { m->Update(); }, kWait));
            // Read once the relay thread has passed it on: the peer's count then holds more than the
            // receive buffer's first storage
            const ZVBINRequest *p = nullptr;
            m->Lock();
            for (uint32_t i = 0; i < m->GetConnectionCount(); ++i) if (!m->GetConnectionAt(i)->IsOpenedHere()) p = m->GetConnectionAt(i);
            m->Unlock();
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(oGuest.SendRequest(0, kHello, 40, HelloPayload()));
            ASSERT_TRUE(WaitFor([&] { return p->GetHeldBytes() > int64_t(ZVBINRequest::kReceiveStart); }, [] { }, kWait));
            AdvanceClock(fWait);
            // The relay thread's passes alone: it closes the peer or keeps it
            const bool bClosed = WaitFor([&] { return CountWaitingPeers() == 0; }, [] { }, bStays ? 500 : kWait);
            EXPECT_EQ(bClosed, !bStays);
            if (!bStays)
            {
                EXPECT_TRUE(WaitFor([&] { return !oGuest.GetConnection(0).bOpen; }, [&] { m->Update(); oGuest.Pump(1); }, kWait));
                EXPECT_EQ(CountOf(oGuest, kHello), 0u);
                continue;
            }
            ASSERT_TRUE(WaitFor([&] { return CountOf(oGuest, kHello) > 0; }, [&] { m->Update(); oGuest.Pump(1); }, kWait));
            EXPECT_EQ(CountWaitingPeers(), 0u);
        }
    }

    // A turn of the relay thread slower than the hello time-out: the hello of a guest that came in
    // time still lies unread in its socket when the turn's time-outs run. The guest stays (its hello
    // is read in that turn) and is admitted; a peer that never said a thing goes, unlogged; one that
    // sent a few bytes but no hello goes with one line naming it and the time-out. The clock is the tests'.
    void HelloUnreadBehindASlowTurn( )
    {
        UseFakeClock();
        StartServer();
        RelayPeer oGuest(RelayPeer::kClient, 2), oSilent(RelayPeer::kClient, 2), oMumbler(RelayPeer::kClient, 2);
        std::vector<std::string> aNames;
        for (RelayPeer *p : { &oGuest, &oSilent, &oMumbler })
        {
            const int s = RelayPeer::ConnectLoopback(iPort);
            ASSERT_GE(s, 0);
            p->Attach(s);
            aNames.push_back(PeerName(s));
        }
        ASSERT_TRUE(WaitFor([&] { return CountWaitingPeers() == 3; }, [&] { m->Update(); }, kWait));
        ZvbinLogLines().clear();
        // The host's end of the guest's connection, where its hello is to lie unread
        int iHostEnd = -1;
        m->Lock();
        for (uint32_t i = 0; i < m->GetConnectionCount(); ++i)
            if (std::string(m->GetConnectionAt(i)->GetPeerName().GetSafeBuffer()) == aNames[0]) iHostEnd = m->GetConnectionAt(i)->GetSocket();
        m->Unlock();
        ASSERT_NE(iHostEnd, -1);
        {
            RelayTurnGate oTurn;                                    // a turn slower than the time-outs passed meanwhile
            ASSERT_TRUE(oTurn.Hold(*m));
            ASSERT_TRUE(oGuest.SendRequest(0, kHello, 40, HelloPayload()));
            ASSERT_TRUE(oMumbler.SendRaw(0, { 'Q', 'X', 'S' }));
            ASSERT_TRUE(WaitFor([&] { return Socket_Posix::GetPendingByteCount(iHostEnd) > 0; }, [] { }, kWait));
            AdvanceClock(ZVBINConnectionManager::kHelloTimeout + 0.5);
        }
        // The turn's time-outs ran, then its reads: the next update answers the hello
        ASSERT_TRUE(WaitFor([&] { return CountOf(oGuest, kHello) > 0; }, [&] { m->Update(); oGuest.Pump(1); }, kWait));
        EXPECT_TRUE(WaitFor([&] { return !oSilent.GetConnection(0).bOpen && !oMumbler.GetConnection(0).bOpen; },
                            [&] { m->Update(); oGuest.Pump(1); oSilent.Pump(1); oMumbler.Pump(1); }, kWait));
        EXPECT_TRUE(oGuest.GetConnection(0).bOpen);
        EXPECT_EQ(CountLinesWith({ aNames[0] }), 0u);
        EXPECT_EQ(CountLinesWith({ aNames[1] }), 0u);
        EXPECT_EQ(CountLines("116:Relay peer " + aNames[2] + " closed: not admitted within the hello time-out of 3 s"), 1u);
        EXPECT_EQ(CountLinesWith({ aNames[2] }), 1u);
    }

    // An admitted guest announces users (server replies a peer may not send, each dropped, the
    // first with a line) as fast as the host reads them, for 10 s, while a second guest sends the
    // host's user a message every 50 ms: the host reads the flood no faster than its updates handle
    // it (never more than its backlog and one read behind), holds little for it and cuts nobody
    // off, and every message of the second guest reaches the host's game while the flood lasts
    void SessionFloodFromPeer( )
    {
        StartServer();
        RelayPeer oFlooder(RelayPeer::kClient, 2), oGuest(RelayPeer::kClient, 2);
        const uint32_t iFlooder = Admit(oFlooder), iGuest = Admit(oGuest);
        ASSERT_NE(iFlooder, 0u);
        ASSERT_NE(iGuest, 0u);
        const ZVBINRequest *const c = m->GetUserConnection(iFlooder);
        ASSERT_NE(c, nullptr);
        MessageManager &oMessages = *g->GetMessageManager();
        oMessages.GetAIMessageBuffer().Empty(false);
        ZvbinLogLines().clear();
        UserPresenceFlood oFlood(oFlooder.GetConnection(0).iSocket, 500000);
        const RelayBytes aRecord = Record(17, 1, "Mdl", "onTalk", { Text("through the flood") });
        const uint64_t iStart = ProcessMemoryBytes();
        uint64_t iPeak = iStart, iMostBacklog = 0;
        int64_t iMostHeld = 0;
        size_t nMessages = 0;
        const auto tStart = std::chrono::steady_clock::now(), tEnd = tStart + std::chrono::seconds(10);
        auto tNextMessage = tStart;
        while (std::chrono::steady_clock::now() < tEnd)
        {
            oFlood.Send(size_t(-1));
            if (std::chrono::steady_clock::now() >= tNextMessage)
            {
                ASSERT_TRUE(oGuest.SendFrame(0, 'M', iGuest, 1, aRecord));
                ++nMessages;
                tNextMessage += std::chrono::milliseconds(50);
            }
            // An update frees a connection it found closed: the flooder's is looked up anew after each
            m->Update();
            const ZVBINRequest *f = m->GetUserConnection(iFlooder);
            ASSERT_EQ(f, c) << "the flooder was cut off after " << oFlood.GetSent() << " frames: " << ::testing::PrintToString(ZvbinLogLines());
            iPeak = std::max(iPeak, ProcessMemoryBytes());
            iMostBacklog = std::max(iMostBacklog, f->GetSessionBacklog());
            iMostHeld = std::max(iMostHeld, m->GetReceiveHeld());
        }
        const size_t nDelivered = oMessages.GetAIMessageBufferSize() / aRecord.size();
        ASSERT_TRUE(oFlood.Finish(kWait, [&] { m->Update(); }));
        std::printf("a guest sent %zu session frames in 10 s (%.0f a second), its backlog at most %llu frames; the relay's receive count "
                    "at most %.2f MiB; %s memory %.1f MiB more at the most; %zu of %zu messages of another guest delivered meanwhile\n",
                    oFlood.GetSent(), double(oFlood.GetSent()) / 10.0, (unsigned long long)iMostBacklog, double(iMostHeld) / kMiB,
                    ProcessMemoryKind(), (double(iPeak) - double(iStart)) / kMiB, nDelivered, nMessages);
        EXPECT_GT(oFlood.GetSent(), size_t(ZVBINRequest::kMaxSessionBacklog) * 4);
        EXPECT_LE(iMostBacklog, ZVBINRequest::kMaxSessionBacklog + ZVBINRequest::kMaxReadSlice / ZVBINFrame::kHeaderSize);
        EXPECT_LT(uint64_t(iMostHeld), 8 * kMiB);
        EXPECT_LT(iPeak - iStart, 64u * 1000 * 1000);
        EXPECT_GE(2 * nDelivered, nMessages);                       // the last ones may be on their way
        EXPECT_EQ(CountLines("closed"), 0u);
        EXPECT_EQ(m->GetUserConnection(iFlooder), c);
        EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() / aRecord.size() == nMessages; },
                            [&] { m->Update(); oGuest.Pump(1); }, kWait));
        EXPECT_TRUE(Answers(oGuest, iGuest));
    }

    // The hosting player's game makes no update for 60 s (a long load) while an admitted guest
    // sends it session frames: the relay stops reading that guest once its backlog is full, and the
    // guest's bytes wait in the socket. That guest is not silent: it stays through every time-out
    // the stall passes, and is heard once the updates resume. Another guest that sent frames the
    // same way and then hung up is gone: it is closed at the third time-out, as a silent one is,
    // although what it sent still waits unread.
    void StalledHostKeepsAFloodingGuest( )
    {
        UseFakeClock();
        StartServer();
        RelayPeer oFlooder(RelayPeer::kClient, 2), oGone(RelayPeer::kClient, 2);
        const uint32_t iFlooder = Admit(oFlooder), iGone = Admit(oGone);
        ASSERT_NE(iFlooder, 0u);
        ASSERT_NE(iGone, 0u);
        const ZVBINRequest *const c = m->GetUserConnection(iFlooder), *const d = m->GetUserConnection(iGone);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(d, nullptr);
        const std::string sGone = "Relay peer 127.0.0.1:" + std::to_string(LocalPort(oGone.GetConnection(0).iSocket));
        ZvbinLogLines().clear();
        // No update from here on: both are read up to their backlog, the rest waits in the sockets
        UserPresenceFlood oFlood(oFlooder.GetConnection(0).iSocket, 500000), oGoneFlood(oGone.GetConnection(0).iSocket, 600000);
        ASSERT_TRUE(WaitFor([&] { return c->IsSessionBacklogFull() && c->HasUnreadBytes() && d->IsSessionBacklogFull() && d->HasUnreadBytes(); },
                            [&] { oFlood.Send(size_t(-1)); oGoneFlood.Send(size_t(-1)); }, kWait))
            << c->GetSessionBacklog() << " and " << d->GetSessionBacklog() << " frames waiting";
        oGone.Close(0);
        // 60 s pass for the relay thread, a second at a time, each followed by two of its turns
        for (int i = 0; i < 60; ++i) ASSERT_TRUE(PassRelaySecond()) << i;
        EXPECT_FALSE(c->IsClosed()) << ::testing::PrintToString(ZvbinLogLines());
        EXPECT_EQ(c->GetIdleCount(), 0u);
        EXPECT_TRUE(d->IsClosed());
        // The updates resume: the gone guest's line, the flood read on and handled to its end, and the
        // flooder answered
        m->Update();
        EXPECT_EQ(CountLines("116:" + sGone + " closed: silent three times past the time-out of 5 s"), 1u);
        EXPECT_EQ(CountLines("closed"), 1u) << ::testing::PrintToString(ZvbinLogLines());
        ASSERT_EQ(m->GetUserConnection(iFlooder), c);
        ASSERT_TRUE(oFlood.Finish(kWait, [&] { m->Update(); }));
        EXPECT_TRUE(WaitFor([&] { return c->GetSessionBacklog() == 0 && !c->HasUnreadBytes(); }, [&] { m->Update(); }, kWait))
            << c->GetSessionBacklog() << " frames waiting";
        EXPECT_TRUE(Answers(oFlooder, iFlooder));
        EXPECT_EQ(m->GetUserConnection(iFlooder), c);
        EXPECT_EQ(m->GetUserConnection(iGone), nullptr);
    }

    // The same stall, and a guest that sent session frames up to its backlog and a few more, then
    // shut the sending side of its connection: its end reaches the host (its socket has room), with
    // those few frames still waiting unread in front of it. What waits does not keep a peer that
    // hung up: pinged past the time-out (second 6), it counts a time-out at each unanswered ping
    // (seconds 12 and 24) and is closed at the third (second 36), with its line.
    void StalledHostClosesAGuestThatHungUp( )
    {
        UseFakeClock();
        StartServer();
        RelayPeer oGuest(RelayPeer::kClient, 2);
        const uint32_t iGuest = Admit(oGuest);
        ASSERT_NE(iGuest, 0u);
        const ZVBINRequest *const c = m->GetUserConnection(iGuest);
        ASSERT_NE(c, nullptr);
        const int s = oGuest.GetConnection(0).iSocket;
        const std::string sGuest = "Relay peer 127.0.0.1:" + std::to_string(LocalPort(s));
        ZvbinLogLines().clear();
        // No update from here on: the host reads the backlog's worth, the frames behind it wait
        UserPresenceFlood oFlood(s, 500000);
        ASSERT_TRUE(WaitFor([&] { return c->IsSessionBacklogFull(); }, [&] { oFlood.Send(ZVBINRequest::kMaxSessionBacklog); }, kWait))
            << c->GetSessionBacklog() << " frames waiting";
        ASSERT_TRUE(WaitFor([&] { return c->HasUnreadBytes(); }, [&] { oFlood.Send(ZVBINRequest::kMaxSessionBacklog + 64); }, kWait));
        ASSERT_TRUE(oFlood.Finish(kWait));
        ASSERT_EQ(::shutdown(s, SHUT_WR), 0);
        ASSERT_TRUE(WaitFor([&] { return Socket_Posix::HasPeerHungUp(c->GetSocket()); }, [] { }, kWait));
        // A second at a time; the host never reads it meanwhile, so its end is never read either
        int iClosedAt = 0;
        uint32_t iCountBefore = 0;
        for (int i = 1; i <= 60 && iClosedAt == 0; ++i)
        {
            ASSERT_TRUE(c->HasUnreadBytes()) << i;
            iCountBefore = c->GetIdleCount();
            ASSERT_TRUE(PassRelaySecond()) << i;
            if (c->IsClosed()) iClosedAt = i;
        }
        EXPECT_EQ(iClosedAt, 36) << ::testing::PrintToString(ZvbinLogLines());
        EXPECT_EQ(iCountBefore, 2u);
        // The updates resume: its line, and it is gone
        m->Update();
        EXPECT_EQ(CountLines("116:" + sGuest + " closed: silent three times past the time-out of 5 s"), 1u)
            << ::testing::PrintToString(ZvbinLogLines());
        EXPECT_EQ(CountLines("closed"), 1u);
        EXPECT_EQ(m->GetUserConnection(iGuest), nullptr);
    }

    // One guest reads slowly but steadily (at most 32 KiB every 5 ms, a small receive buffer) among 8
    // that read at once, while another broadcasts 40 frames of 60 KB as fast as it can: frames wait
    // for the slow one, nobody is cut off, and every reader, the slow one too, hears every frame in order
    void SlowSteadyReader( )
    {
        UseFakeClock();
        StartServer();
        constexpr size_t kFast = 8, kFrames = 40;
        std::vector<std::unique_ptr<RelayPeer>> aFast;
        for (size_t i = 0; i < kFast; ++i)
        {
            aFast.push_back(std::make_unique<RelayPeer>(RelayPeer::kClient, 2));
            ASSERT_NE(Admit(*aFast.back()), 0u) << i;
        }
        RelayPeer oSlow(RelayPeer::kClient, 2), oSender(RelayPeer::kClient, 2);
        const uint32_t iSlow = Admit(oSlow), iSender = Admit(oSender);
        ASSERT_NE(iSlow, 0u);
        ASSERT_NE(iSender, 0u);
        const int s = oSlow.GetConnection(0).iSocket;
        const int iSmall = 65536;
        ASSERT_EQ(::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof(iSmall)), 0);
        ZvbinLogLines().clear();
        std::vector<size_t> aHeard(kFast, 0);
        RelayBytes aSlowBytes;
        std::vector<RelayFrame> aSlowFrames;
        uint32_t iMostQueued = 0;
        auto tNextRead = std::chrono::steady_clock::now();
        auto Step = [&] {
            m->Update();
            for (size_t i = 0; i < kFast; ++i)
            {
                aFast[i]->Pump(1);
                aHeard[i] += aFast[i]->ReceivedOfKind('B').size();
                aFast[i]->ClearReceived();
            }
            oSender.Pump(1);
            oSender.ClearReceived();
            if (std::chrono::steady_clock::now() >= tNextRead)
            {
                uint8_t aPiece[32768];
                const ssize_t n = ::recv(s, aPiece, sizeof(aPiece), MSG_DONTWAIT);
                if (n > 0) aSlowBytes.insert(aSlowBytes.end(), aPiece, aPiece + n);
                Split(aSlowBytes, aSlowFrames, 0);
                tNextRead += std::chrono::milliseconds(5);
            }
            if (ZVBINRequest *c = m->GetUserConnection(iSlow)) iMostQueued = std::max(iMostQueued, c->GetOutgoingSize());
        };
        const RelayBytes aRecord = Record(34, 77, "Mdl", "onNothing", { Text(std::string(60000, 'y')) });
        const auto tStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kFrames; ++i)
        {
            ASSERT_TRUE(oSender.SendStepping(0, Frame("QXS5", 'B', iSender, 77, aRecord), Step));
            Step();
        }
        auto Broadcasts = [&] { return size_t(std::count_if(aSlowFrames.begin(), aSlowFrames.end(), []( const RelayFrame &o ) { return o.cKind == 'B'; })); };
        EXPECT_TRUE(WaitFor([&] { return Broadcasts() == kFrames && *std::min_element(aHeard.begin(), aHeard.end()) == kFrames; }, Step, kWait))
            << Broadcasts() << " heard by the slow reader; the fast ones " << ::testing::PrintToString(aHeard);
        const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        std::printf("a slow reader heard %zu broadcasts of 60 KB in %.1f s; at most %.1f MiB waited for it; the relay's send count %.1f MiB at the end\n",
                    Broadcasts(), fSeconds, double(iMostQueued) / kMiB, double(m->GetSendHeld()) / kMiB);
        EXPECT_EQ(Broadcasts(), kFrames);
        for (const RelayFrame &o : aSlowFrames) if (o.cKind == 'B') { EXPECT_EQ(o.iSender, iSender); EXPECT_EQ(o.aPayload, aRecord); }
        EXPECT_GT(iMostQueued, 0u);
        EXPECT_NE(m->GetUserConnection(iSlow), nullptr);
        EXPECT_EQ(CountLines("closed"), 0u);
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
        sServerName = std::string(ProgramLoopback::Host()) + ":" + std::to_string(iListening);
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

    // Frames queued while the connection could not send them (its socket dropped, or a server that
    // stopped reading) do not precede the hello on the new connection: the server takes nothing
    // but an admission from a new peer. The new connection says hello first; the frames follow.
    void ReconnectSaysHelloFirst( )
    {
        UseFakeClock();
        n.SetSocketTimeout(1);
        RelayPeer oServer(RelayPeer::kServer, 2);
        ChooseServer(oServer);
        ZVBINRequest *c = m->GetMessageConnection();
        ASSERT_NE(c, nullptr);
        // The connection is dropped after a bad frame of the server's; a broadcast and a message
        // are queued while it has no socket
        ASSERT_TRUE(oServer.SendRaw(0, Frame("QXS5", 'M', 5, 1, { 1, 2, 3 })));
        ASSERT_TRUE(WaitFor([&] { return !oServer.GetConnection(0).bOpen; }, [&] { NextFrame(oServer); }, kWait));
        const RelayBytes aBroadcast = Frame("QXS5", 'B', 1, 10, Record(34, 10, "Mdl", "onHit", { }));
        const RelayBytes aMessage = Frame("QXS5", 'M', 1, 7, Record(17, 7, "Mdl", "onTalk", { Text("queued") }));
        c->QueueOutgoingFrame(uint32_t(aBroadcast.size()), aBroadcast.data());
        c->QueueOutgoingFrame(uint32_t(aMessage.size()), aMessage.data());
        oServer.ClearReceived();
        AdvanceClock(1.5);
        ASSERT_TRUE(WaitFor([&] { return oServer.GetConnectionCount() == 2 && CountOf(oServer, kChannelList) > 0
                                         && oServer.ReceivedOfKind('M').size() == 1; }, [&] { NextFrame(oServer); }, kWait));
        std::vector<RelayFrame> aNew;
        for (const RelayFrame &f : oServer.Received()) if (f.iConnection == 1) aNew.push_back(f);
        ASSERT_GE(aNew.size(), 4u);
        EXPECT_EQ(aNew[0].iTarget, uint32_t(kHello));
        EXPECT_NE(aNew[0].cKind, 'B');
        // Every session frame of the new connection comes before the queued frames, which keep their order
        size_t iFirstQueued = aNew.size();
        for (size_t i = 0; i < aNew.size(); ++i)
            if (aNew[i].cKind == 'B' || aNew[i].cKind == 'M') { iFirstQueued = i; break; }
        ASSERT_LT(iFirstQueued + 1, aNew.size());
        for (size_t i = 0; i < iFirstQueued; ++i) EXPECT_TRUE(aNew[i].cKind == 'S' || aNew[i].cKind == 'T') << i;
        EXPECT_EQ(aNew[iFirstQueued].cKind, 'B');
        EXPECT_EQ(aNew[iFirstQueued + 1].cKind, 'M');
        EXPECT_EQ(aNew[iFirstQueued + 1].iTarget, 7u);
    }

    // Without updates the relay thread fills what it may of the receive budget and pauses the
    // connection's reads; the system's buffers take what they can of the rest of the flood (little
    // when other programs hold much of its socket memory). True once the count holds still, past
    // half the budget, with the reads paused.
    bool PauseAtTheBudget( const ZVBINRequest *c, MessageFlood &oFlood )
    {
        int64_t iLast = -1;
        return WaitFor([&] {
            const int64_t n = m->GetReceiveHeld();
            const bool bSteady = n == iLast && n > int64_t(m->GetReceiveBudget() / 2) && c->IsReadPaused();
            iLast = n;
            return bSteady;
        }, [&] { oFlood.SendSome(); std::this_thread::sleep_for(std::chrono::milliseconds(50)); }, kWait);
    }
    // A frame of the guest while the server's flood goes on; the server answers the guest's pings
    // only once the flood is sent, so that its replies never cut into a message
    void FloodFrame( RelayPeer &oServer, MessageFlood &oFlood )
    {
        oFlood.SendSome();
        if (oFlood.IsSent()) NextFrame(oServer);
        else n.Update();
    }

    // The server sends its client 8 MB of messages while the client's updates wait: the relay
    // thread reads until the receive budget (2 MiB here) is full and then pauses; what it counts
    // is the storage its buffers hold, not the bytes in them, and stays within the budget. The
    // updates then deliver every message. The clock is the tests'.
    void ReceiveBudgetCountsStorage( )
    {
        UseFakeClock();
        RelayPeer oServer(RelayPeer::kServer, 2);
        ChooseServer(oServer);
        m->SetReceiveBudget(2 * kMiB);
        ZVBINRequest *c = m->GetMessageConnection();
        ASSERT_NE(c, nullptr);
        MessageManager &oMessages = *g->GetMessageManager();
        oMessages.GetAIMessageBuffer().Empty(false);
        MessageFlood oFlood(oServer.GetConnection(0).iSocket, g->GetDefaultPlayerID());
        auto Held = [&] { return m->GetReceiveHeld(); };
        ASSERT_TRUE(PauseAtTheBudget(c, oFlood)) << oFlood.GetSent() << " bytes sent, " << Held() << " counted";
        // Its count is the storage, compared while the thread is held at the top of a turn (it
        // tries a paused read again whenever the count leaves room, outside any lock)
        uint64_t iStorage = 0, iData = 0;
        int64_t iHeld = 0;
        {
            RelayTurnGate oTurn;
            ASSERT_TRUE(oTurn.Hold(*m));
            iStorage = c->GetReceiveStorage();
            iData = uint64_t(c->GetReceiveBuffer().GetDataSize());
            iHeld = Held();
            EXPECT_EQ(c->GetHeldBytes(), iHeld);
        }
        std::printf("the client's receive count %.2f MiB, its buffers' storage %.2f MiB (the receive buffer's bytes %.2f MiB) of a %.0f MiB budget\n",
                    double(iHeld) / kMiB, double(iStorage) / kMiB, double(iData) / kMiB, double(m->GetReceiveBudget()) / kMiB);
        EXPECT_EQ(uint64_t(iHeld), iStorage);
        EXPECT_LE(uint64_t(iHeld), m->GetReceiveBudget());
        // The updates deliver every message; what the system held reaches the client meanwhile
        EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() == oFlood.GetRecordBytes(); }, [&] { FloodFrame(oServer, oFlood); }, kWait))
            << oMessages.GetAIMessageBufferSize() / oFlood.GetRecordSize() << " of " << MessageFlood::kMessages << " messages delivered";
        EXPECT_EQ(CountLines("closed"), 0u);
    }

    // The guest's game makes no update for 60 s (a long load) while its server sends it the same
    // 8 MB: the relay thread pauses the connection's reads at the receive budget, and the rest
    // waits in the socket. The server is not silent, only unread: the guest keeps its one
    // connection through every time-out of the stall (no reconnect, which would throw away what
    // waits), and once the updates give the budget room it reads on and every message arrives.
    void StalledGuestPausedForTheBudgetKeepsItsServer( )
    {
        UseFakeClock();
        RelayPeer oServer(RelayPeer::kServer, 2);
        ChooseServer(oServer);
        m->SetReceiveBudget(2 * kMiB);
        ZVBINRequest *const c = m->GetMessageConnection();
        ASSERT_NE(c, nullptr);
        const int iSocket = c->GetSocket();
        MessageManager &oMessages = *g->GetMessageManager();
        oMessages.GetAIMessageBuffer().Empty(false);
        ZvbinLogLines().clear();
        MessageFlood oFlood(oServer.GetConnection(0).iSocket, g->GetDefaultPlayerID());
        ASSERT_TRUE(PauseAtTheBudget(c, oFlood)) << oFlood.GetSent() << " bytes sent, " << m->GetReceiveHeld() << " counted";
        ASSERT_TRUE(c->HasUnreadBytes());
        const int64_t iHeld = m->GetReceiveHeld();
        // Less is held than the budget, though not little enough for the paused read: the relay
        // thread waits for that room in its pass interval, it does not turn on and on over the
        // readable socket. A second of wall time holds about a hundred idle turns (10 ms each).
        ASSERT_LT(iHeld, int64_t(m->GetReceiveBudget()));
        const uint64_t iTurn = m->GetSendTurn();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const uint64_t iTurns = m->GetSendTurn() - iTurn;
        std::printf("%llu relay turns in 1 s of wall time, its reads paused with %.2f of %.0f MiB held\n",
                    (unsigned long long)iTurns, double(iHeld) / kMiB, double(m->GetReceiveBudget()) / kMiB);
        EXPECT_LT(iTurns, 400u);
        ASSERT_TRUE(c->IsReadPaused());
        ASSERT_EQ(m->GetReceiveHeld(), iHeld);
        // 60 s pass for the relay thread, a second at a time (or until it ends)
        for (int i = 0; i < 60 && m->IsRunning(); ++i) ASSERT_TRUE(PassRelaySecond()) << i;
        ASSERT_FALSE(c->IsClosed()) << "the guest dropped its server during the stall, its idle count " << c->GetIdleCount();
        EXPECT_EQ(c->GetIdleCount(), 0u);
        EXPECT_EQ(c->GetSocket(), iSocket);
        // Still paused with the bytes waiting: nothing but the watch kept it
        EXPECT_TRUE(c->IsReadPaused());
        EXPECT_TRUE(c->HasUnreadBytes());
        EXPECT_EQ(m->GetReceiveHeld(), iHeld);
        // The updates resume: the budget has room, the reads go on and deliver every message, on
        // the one connection
        EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() == oFlood.GetRecordBytes(); }, [&] { FloodFrame(oServer, oFlood); }, kWait))
            << oMessages.GetAIMessageBufferSize() / oFlood.GetRecordSize() << " of " << MessageFlood::kMessages << " messages delivered";
        EXPECT_EQ(m->GetMessageConnection(), c);
        EXPECT_EQ(c->GetSocket(), iSocket);
        EXPECT_EQ(c->GetIdleCount(), 0u);
        EXPECT_EQ(oServer.GetConnectionCount(), 1u);
        EXPECT_FALSE(oServer.AcceptOne(0));                         // no new connection came
        EXPECT_EQ(CountLines("closed"), 0u) << ::testing::PrintToString(ZvbinLogLines());
    }

    // Storage the budget counts beside the connections' (the update's buffers, say), set while the
    // relay thread is held at the top of a turn so that the budget leaves exactly the room given
    int64_t iOtherHeld = 0;
    void LeaveReceiveRoom( int64_t iRoom )
    {
        const int64_t n = int64_t(m->GetReceiveBudget()) - m->GetReceiveHeld() - iRoom;
        m->CountReceiveHeld(n);
        iOtherHeld += n;
    }

    // A guest's read paused at the receive budget while no peer held unfinished bytes is not left
    // behind a peer that came to hold some afterwards (a frame it never finishes): once room is
    // freed that would take the paused read but for those bytes, the read cuts that peer off, one
    // line naming it, and goes on; its message reaches the host. The room is set from what the
    // paused read needs, the relay thread held meanwhile.
    void PausedReadCutsOffAnUnfinishedPeer( )
    {
        UseFakeClock();
        StartServer();
        m->SetReceiveBudget(4 * kMiB);
        RelayPeer oReader(RelayPeer::kClient, 2), oHolder(RelayPeer::kClient, 2);
        const uint32_t iReader = Admit(oReader), iHolder = Admit(oHolder);
        ASSERT_NE(iReader, 0u);
        ASSERT_NE(iHolder, 0u);
        ZVBINRequest *const c = m->GetUserConnection(iReader), *const d = m->GetUserConnection(iHolder);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(d, nullptr);
        const std::string sHolder = PeerName(oHolder.GetConnection(0).iSocket);
        MessageManager &oMessages = *g->GetMessageManager();
        oMessages.GetAIMessageBuffer().Empty(false);
        ZvbinLogLines().clear();
        RelayTurnGate oGate;
        // Too little room for any read: the reader's message waits in its socket, and nobody holds unfinished bytes
        ASSERT_TRUE(oGate.Hold(*m));
        LeaveReceiveRoom(8 << 10);
        oGate.Release();
        const RelayBytes aRecord = Record(17, 1, "Mdl", "onTalk", { Text(std::string(8000, 'r')) });
        const RelayBytes aMessage = Frame("QXS5", 'M', iReader, 1, aRecord);
        ASSERT_TRUE(oReader.SendRaw(0, aMessage));
        const int iReaderSocket = c->GetSocket();
        auto Unread = [&] { return Socket_Posix::GetPendingByteCount(iReaderSocket); };
        ASSERT_TRUE(WaitFor([&] { return c->IsReadPaused() && Unread() == int(aMessage.size()); }, [] { }, kWait)) << Unread() << " bytes unread";
        // Room for less than the paused read needs, though for a smaller read: the holder's frame
        // header and a little of its payload, the rest never sent
        uint64_t iNeed = 0;
        ASSERT_TRUE(oGate.Hold(*m));
        ASSERT_TRUE(oGate.Run([&] { iNeed = c->GetReadRoomNeed(); }));
        LeaveReceiveRoom(int64_t(iNeed) - 1);
        oGate.Release();
        RelayBytes aPart = Header("QXS5", 'M', 60000, iHolder, 1);
        aPart.resize(aPart.size() + 100, 'h');
        ASSERT_TRUE(oHolder.SendRaw(0, aPart));
        // Read by the relay thread (looked at while it is held), unless the paused read cut it off already
        uint64_t iUnfinished = 0;
        ASSERT_TRUE(WaitFor([&] {
            if (d->IsClosed()) return true;
            const bool bRan = oGate.Hold(*m) && oGate.Run([&] { iUnfinished = d->GetUnfinishedBytes(); });
            oGate.Release();
            return bRan && iUnfinished == aPart.size();
        }, [] { }, kWait)) << iUnfinished << " of the holder's bytes read";
        // Room is freed that would take the paused read but for what the holder holds
        ASSERT_TRUE(oGate.Hold(*m));
        ASSERT_TRUE(oGate.Run([&] { iNeed = c->GetReadRoomNeed(); }));
        LeaveReceiveRoom(int64_t(iNeed) + (4 << 10) - d->GetHeldBytes());
        oGate.Release();
        ASSERT_TRUE(WaitFor([&] { return d->IsClosed() && Unread() < int(aMessage.size()); }, [] { }, kWait))
            << "the holder " << (d->IsClosed() ? "cut off" : "kept") << ", " << Unread() << " of the reader's " << aMessage.size() << " bytes unread";
        EXPECT_FALSE(c->IsClosed());
        // The budget's room is its own again: the holder's line, and the reader's message reaches the host
        m->CountReceiveHeld(-iOtherHeld);
        iOtherHeld = 0;
        EXPECT_TRUE(WaitFor([&] { return oMessages.GetAIMessageBufferSize() == aRecord.size(); }, [&] { m->Update(); }, kWait))
            << oMessages.GetAIMessageBufferSize() << " bytes of messages";
        EXPECT_EQ(CountLines("116:Relay peer " + sHolder + " closed: 117 bytes received and unfinished past the receive budget of 4194304 bytes"), 1u)
            << ::testing::PrintToString(ZvbinLogLines());
        EXPECT_EQ(CountLines("closed"), 1u);
        EXPECT_EQ(m->GetUserConnection(iReader), c);
        EXPECT_EQ(m->GetUserConnection(iHolder), nullptr);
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
    case Peer::kFramesBeforeAdmission:      FramesBeforeAdmission(); break;
    case Peer::kUnadmittedVoiceFlood:       UnadmittedVoiceFlood(); break;
    case Peer::kAdmittedVoiceFlood:         AdmittedVoiceFlood(); break;
    case Peer::kSixteenSpeakers:            SixteenSpeakers(); break;
    case Peer::kServerRepliesFromPeer:      ServerRepliesFromPeer(); break;
    case Peer::kFramesBehindHello:          FramesBehindHello(); break;
    case Peer::kReconnectSaysHelloFirst:    ReconnectSaysHelloFirst(); break;
    case Peer::kSilentReadersBroadcast:     SilentReadersBroadcast(); break;
    case Peer::kSilentReadersMessages:      SilentReadersMessages(); break;
    case Peer::kSlowSteadyReader:           SlowSteadyReader(); break;
    case Peer::kHelloWaitingForTheHost:     HelloWaitingForTheHost(); break;
    case Peer::kHelloUnreadBehindASlowTurn: HelloUnreadBehindASlowTurn(); break;
    case Peer::kSessionFloodFromPeer:       SessionFloodFromPeer(); break;
    case Peer::kReceiveBudgetCountsStorage: ReceiveBudgetCountsStorage(); break;
    case Peer::kStalledHostKeepsAFloodingGuest: StalledHostKeepsAFloodingGuest(); break;
    case Peer::kStalledHostClosesAGuestThatHungUp: StalledHostClosesAGuestThatHungUp(); break;
    case Peer::kStalledGuestPausedForTheBudget: StalledGuestPausedForTheBudgetKeepsItsServer(); break;
    case Peer::kPausedReadCutsOffAnUnfinishedPeer: PausedReadCutsOffAnUnfinishedPeer(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Relay, ZVBINRelayLimitsTest, ::testing::ValuesIn(aRows),
                         []( const ::testing::TestParamInfo<Row> &o ) { return std::string(o.param.pName); });

} // namespace
