// Session frames handled by a relay connection, against the relay test peer over socket pairs; the
// test drives Receive, the collection, the handling and Send as the relay thread and update would.
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "EngineCore/LowLevel/Core/Crc32.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <tuple>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

class ZVBINSessionTest : public ZvbinFixture
{
protected:
    // An engine connection and a test peer on the two ends of a pair
    ZVBINRequest *Pair( RelayPeer &oPeer, bool bOpenedHere )
    {
        int a[2];
        EXPECT_TRUE(Socket_Posix::CreatePair(a));
        oPeer.Attach(a[1]);
        return Connection(bOpenedHere, a[0]);
    }
    // One turn: the thread receives, the update collects and handles, the thread sends
    void Turn( ZVBINRequest *c )
    {
        for (int i = 0; i < 50; ++i)
        {
            c->Receive();
            if (c->TakeSessionFrames() || c->TakeSessionFrames()) break;
            usleep(1000);
        }
        c->HandleSessionFrames();
        c->Send();
    }
    RelayBytes Hello( uint32_t iGame ) { RelayBytes a = { 2 }; PutU32(a, iGame); return a; }
    RelayBytes Game( uint32_t iGame )  { RelayBytes a; PutU32(a, iGame); return a; }
    std::vector<RelayFrame> Answers( RelayPeer &oPeer, size_t n = 1 )
    {
        oPeer.ClearReceived();
        oPeer.Pump(300, n);
        return oPeer.Received();
    }
};

} // namespace

TEST_F(ZVBINSessionTest, ServerAdmitsAHelloOfThisGameAndRefusesAnother)
{
    m->SetServer(true);
    RelayPeer oPeer(RelayPeer::kClient, 2);
    ZVBINRequest *c = Pair(oPeer, false);
    ASSERT_TRUE(oPeer.SendRequest(0, kHello, 1, Hello(e.GetGameID())));
    Turn(c);
    std::vector<RelayFrame> a = Answers(oPeer);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].cKind, 'Y');
    EXPECT_EQ(a[0].iTarget, kHello);
    EXPECT_EQ(Hex(a[0].aPayload), "02" "55" "01000000" "05000000");
    EXPECT_EQ(m->GetUserConnection(5), c);
    EXPECT_EQ(c->GetServerSideVersion(), 2);

    RelayPeer oOther(RelayPeer::kClient, 2);
    ZVBINRequest *d = Pair(oOther, false);
    ASSERT_TRUE(oOther.SendRequest(0, kHello, 1, Hello(e.GetGameID() + 1)));
    Turn(d);
    a = Answers(oOther);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].iTarget, kRefused);
    EXPECT_EQ(m->GetConnectionUserId(d), ZVBINRequest::kNoUser);
}

TEST_F(ZVBINSessionTest, RemoteControlGameAdmitsAnyGame)
{
    g->SetName(String("VLMRemoteControl"));
    m->SetServer(true);
    RelayPeer oPeer(RelayPeer::kClient, 2);
    ZVBINRequest *c = Pair(oPeer, false);
    ASSERT_TRUE(oPeer.SendRequest(0, kHello2, 1, Hello(0xDEADBEEF)));
    Turn(c);
    const std::vector<RelayFrame> a = Answers(oPeer);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].iTarget, kHello2);
    EXPECT_EQ(a[0].iSender, 5u);                                        // the second form names the new id
}

TEST_F(ZVBINSessionTest, Version1ChannelListAssignsOrKeepsIds)
{
    m->SetServer(true);
    struct Case { uint32_t iSender; uint32_t iExpected; };
    RelayPeer aPeers[3] = { { RelayPeer::kClient, 1 }, { RelayPeer::kClient, 1 }, { RelayPeer::kClient, 1 } };
    ZVBINRequest *aConnections[3];
    // id 3 gets 5; 7 is kept; a second connection claiming the live 7 gets a new id
    const Case aCases[] = { { 3, 5 }, { 7, 7 }, { 7, 6 } };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        aConnections[i] = Pair(aPeers[i], false);
        ASSERT_TRUE(aPeers[i].SendRequest(0, kChannelList, aCases[i].iSender, Game(e.GetGameID())));
        Turn(aConnections[i]);
        const std::vector<RelayFrame> a = Answers(aPeers[i]);
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].cKind, 'S');
        ASSERT_GE(a[0].aPayload.size(), 5u);
        EXPECT_EQ(a[0].aPayload[a[0].aPayload.size() - 5], 'U');
        EXPECT_EQ(GetU32(a[0].aPayload, a[0].aPayload.size() - 4), aCases[i].iExpected);
        EXPECT_EQ(m->GetUserConnection(aCases[i].iExpected), aConnections[i]);
    }
    EXPECT_EQ(m->GetUserConnection(7), aConnections[1]);
}

// A version-1 hello gets no reply, so the id it was given is the one the channel list names, or it
// goes when the peer keeps its own: the frames framed for it (broadcasts) carry its id as their target
TEST_F(ZVBINSessionTest, AVersion1PeerKeepsOneIdFromHelloToChannelList)
{
    m->SetServer(true);
    struct Case { uint32_t iListSender; uint32_t iExpected; };
    const Case aCases[] = { { 0, 5 }, { 9, 9 } };                  // the hellos are given 5 and 6
    RelayPeer aPeers[2] = { { RelayPeer::kClient, 1 }, { RelayPeer::kClient, 1 } };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        ZVBINRequest *c = Pair(aPeers[i], false);
        ASSERT_TRUE(aPeers[i].SendFrame(0, 'S', 0, kHello, Game(e.GetGameID())));
        Turn(c);
        ASSERT_TRUE(aPeers[i].SendRequest(0, kChannelList, aCases[i].iListSender, Game(e.GetGameID())));
        Turn(c);
        std::vector<RelayFrame> a = Answers(aPeers[i]);
        ASSERT_EQ(a.size(), 1u);                                        // the list alone
        EXPECT_EQ(a[0].iTarget, kChannelList);
        ASSERT_GE(a[0].aPayload.size(), 5u);
        EXPECT_EQ(GetU32(a[0].aPayload, a[0].aPayload.size() - 4), aCases[i].iExpected);
        EXPECT_EQ(m->GetConnectionUserId(c), aCases[i].iExpected);
        const RelayBytes f = Frame("QXS5", 'M', 1, 77, Record(17, 77, "DemoUser", "onHello", { Number(1) }));
        c->QueueOutgoingFrame(uint32_t(f.size()), f.data());
        c->Send();
        a = Answers(aPeers[i]);
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].iTarget, aCases[i].iExpected);
    }
    EXPECT_EQ(m->GetUserConnection(6), nullptr);
}

TEST_F(ZVBINSessionTest, PingsAreAnsweredOnlyForAdmittedBoundUsers)
{
    m->SetServer(true);
    RelayPeer oPeer(RelayPeer::kClient, 2);
    ZVBINRequest *c = Pair(oPeer, false);
    // Before a hello: dropped, one warning for the connection
    ASSERT_TRUE(oPeer.SendRequest(0, kPing, 5, { }));
    ASSERT_TRUE(oPeer.SendRequest(0, kPing, 5, { }));
    Turn(c);
    EXPECT_EQ(Answers(oPeer).size(), 0u);
    EXPECT_EQ(std::count_if(ZvbinLogLines().begin(), ZvbinLogLines().end(),
                            []( const std::string &s ) { return s.find("not bound") != std::string::npos; }), 1);
    ASSERT_TRUE(oPeer.SendRequest(0, kHello, 1, Hello(e.GetGameID())));
    Turn(c);
    Answers(oPeer);
    // About its own id: 512 on the same connection; about another user: dropped
    c->SetWaiting(true);
    ASSERT_TRUE(oPeer.SendRequest(0, kPing, 5, { }));
    ASSERT_TRUE(oPeer.SendRequest(0, kPing, 9, { }));
    Turn(c);
    const std::vector<RelayFrame> a = Answers(oPeer, 2);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].iTarget, kPingReply);
    EXPECT_EQ(a[0].iSender, 5u);
    EXPECT_FALSE(c->IsWaiting());
}

// A run of pings handled in one update: each ping about the bound user gets its own 512 about that
// user, by the letter of the peer's version; one about another user among them is dropped
TEST_F(ZVBINSessionTest, ARunOfPingsGetsOneReplyEachByThePeersLetter)
{
    m->SetServer(true);
    const struct { uint8_t iVersion; char cReply; } aCases[] = { { 1, 'S' }, { 2, 'Y' } };
    for (const auto &t : aCases)
    {
        RelayPeer oPeer(RelayPeer::kClient, t.iVersion);
        ZVBINRequest *c = Pair(oPeer, false);
        ASSERT_TRUE(t.iVersion < 2 ? oPeer.SendFrame(0, 'S', 1, kHello, Game(e.GetGameID())) : oPeer.SendRequest(0, kHello, 1, Hello(e.GetGameID())));
        Turn(c);
        Answers(oPeer, t.iVersion < 2 ? 0 : 1);                     // a version-1 hello gets no reply
        const uint32_t iUser = m->GetConnectionUserId(c);
        ASSERT_NE(iUser, ZVBINRequest::kNoUser) << int(t.iVersion);
        for (const uint32_t u : { iUser, iUser, 9u, iUser }) ASSERT_TRUE(oPeer.SendRequest(0, kPing, u, { }));
        Turn(c);
        const std::vector<RelayFrame> a = Answers(oPeer, 3);
        ASSERT_EQ(a.size(), 3u) << int(t.iVersion);
        for (const RelayFrame &f : a)
        {
            EXPECT_EQ(f.cKind, t.cReply) << int(t.iVersion);
            EXPECT_EQ(f.iTarget, kPingReply) << int(t.iVersion);
            EXPECT_EQ(f.iSender, iUser) << int(t.iVersion);
            EXPECT_TRUE(f.aPayload.empty()) << int(t.iVersion);
        }
    }
}

// A LAN scan's probe (a ping about user 0, before any hello) gets its reply and admits nothing:
// the ping about a user that follows is still dropped
TEST_F(ZVBINSessionTest, AScanProbeIsAnsweredBeforeAHello)
{
    m->SetServer(true);
    RelayPeer oPeer(RelayPeer::kClient, 2);
    ZVBINRequest *c = Pair(oPeer, false);
    ASSERT_TRUE(oPeer.SendRequest(0, kPing, 0, { }));
    Turn(c);
    const std::vector<RelayFrame> a = Answers(oPeer);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].iTarget, kPingReply);
    EXPECT_EQ(a[0].iSender, 0u);
    EXPECT_EQ(m->GetUserConnection(0), nullptr);
    ASSERT_TRUE(oPeer.SendRequest(0, kPing, 5, { }));
    Turn(c);
    EXPECT_EQ(Answers(oPeer).size(), 0u);
    EXPECT_EQ(std::count_if(ZvbinLogLines().begin(), ZvbinLogLines().end(),
                            []( const std::string &s ) { return s.find("not bound") != std::string::npos; }), 1);
}

TEST_F(ZVBINSessionTest, ClientTakesTheAssignedIdAndMeasuresThePing)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    oServer.SetGameID(e.GetGameID());
    ZVBINRequest *c = Pair(oServer, true);
    c->SetClientSideVersion(2);
    EXPECT_TRUE(c->SendRequest(false, 0, kHello, 1));
    c->Send();
    oServer.Pump(300, 1);
    Turn(c);
    EXPECT_TRUE(e.IsLocalPlayer(5));
    EXPECT_FALSE(e.IsLocalPlayer(1));
    EXPECT_EQ(m->GetUserConnection(5), c);

    EXPECT_LT(m->GetRoundTripTime(), 0.0f);
    EXPECT_TRUE(c->SendRequest(false, 0, kPing, 5));
    c->Send();
    oServer.Pump(300, 2);
    Turn(c);
    EXPECT_GE(m->GetRoundTripTime(), 0.0f);
}

TEST_F(ZVBINSessionTest, FramesWaitForTheirRestAndLeftoverBytesAreSkipped)
{
    ZVBINRequest *c = Connection(true);
    const RelayBytes f = Frame("QXS5", 'Y', 1, kPingReply, { 1, 2, 3 });
    c->GetSessionFrames().AddData(uint32_t(f.size() - 1), f.data());
    c->HandleSessionFrames();
    EXPECT_EQ(c->GetSessionFrames().GetDataSize(), f.size() - 1);
    c->GetSessionFrames().AddData(1, &f.back());
    c->SetIdleCount(2);
    c->HandleSessionFrames();
    EXPECT_EQ(c->GetSessionFrames().GetDataSize(), 0u);
    EXPECT_EQ(c->GetIdleCount(), 0u);
}

// A reply on a loop-back connection lands in the frames being handled: it waits for the next
// update, and the frames behind it are still read from where the storage moved to
TEST_F(ZVBINSessionTest, RepliesLoopedBackWaitForTheNextUpdate)
{
    m->SetServer(true);
    ZVBINRequest *pOwn = Connection(true);
    ASSERT_TRUE(pOwn->IsLoopBack());
    pOwn->GetSessionFrames().FreeExtra();
    RelayBytes a = Frame("QXS5", 'S', 3, kChannelList, Game(e.GetGameID()));
    const RelayBytes aPing = Frame("QXS5", 'S', 5, kPing, { });
    a.insert(a.end(), aPing.begin(), aPing.end());
    pOwn->GetSessionFrames().AddData(uint32_t(a.size()), a.data());
    pOwn->GetSessionFrames().FreeExtra();
    pOwn->HandleSessionFrames();
    // The channel-list reply (with 'U' 5) and the ping reply wait, in that order
    std::vector<RelayFrame> aWaiting;
    RelayBytes aLeft(pOwn->GetSessionFrames().GetData(), pOwn->GetSessionFrames().GetData() + pOwn->GetSessionFrames().GetDataSize());
    Split(aLeft, aWaiting, 0);
    ASSERT_EQ(aWaiting.size(), 2u);
    EXPECT_EQ(aWaiting[0].iTarget, kChannelList);
    EXPECT_EQ(aWaiting[1].iTarget, kPingReply);
    EXPECT_EQ(m->GetUserConnection(5), pOwn);
}

// Scene, listeners and leave from an admitted peer reach the game and the channel; the same about
// another peer's user change nothing; a listener count past its frame closes the peer
TEST_F(ZVBINSessionTest, UserRequestsFromBoundPeers)
{
    m->SetServer(true);
    RelayPeer oFive(RelayPeer::kClient, 2), oSix(RelayPeer::kClient, 2);
    ZVBINRequest *a = Pair(oFive, false), *b = Pair(oSix, false);
    for (auto [pPeer, c] : { std::pair { &oFive, a }, std::pair { &oSix, b } })
    {
        ASSERT_TRUE(pPeer->SendRequest(0, kHello, 1, Hello(e.GetGameID())));
        Turn(c);
        Answers(*pPeer);
    }
    ASSERT_EQ(m->GetUserConnection(5), a);
    ASSERT_EQ(m->GetUserConnection(6), b);
    m->AddUserToChannel(String("Default"), 5);
    m->AddUserToChannel(String("Default"), 6);

    ASSERT_TRUE(oFive.SendRequest(0, kScene, 5, Game(30)));
    ASSERT_TRUE(oFive.SendRequest(0, kVoiceListeners, 5, RelayCodec::FromHex("00000000 02000000 01000000 02000000")));
    Turn(a);
    ASSERT_NE(g->GetPlayer(5), nullptr);
    EXPECT_FALSE(g->GetPlayer(5)->IsLocal());
    EXPECT_EQ(g->GetPlayer(5)->GetSceneID(), 30u);
    EXPECT_EQ(g->GetPlayer(5)->GetSoundDiffusionListUserCount(), 2u);
    b->Send();
    std::vector<RelayFrame> aSix = Answers(oSix);
    ASSERT_EQ(aSix.size(), 1u);
    EXPECT_EQ(aSix[0].iTarget, kScene);
    EXPECT_EQ(aSix[0].iSender, 5u);

    // Peer six speaks about user five: dropped
    ASSERT_TRUE(oSix.SendRequest(0, kScene, 5, Game(40)));
    ASSERT_TRUE(oSix.SendRequest(0, kLeave, 5, { }));
    Turn(b);
    EXPECT_EQ(g->GetPlayer(5)->GetSceneID(), 30u);

    // Five leaves: the channel hears it, the player goes
    ASSERT_TRUE(oFive.SendRequest(0, kLeave, 5, { }));
    Turn(a);
    EXPECT_EQ(g->GetPlayer(5), nullptr);
    EXPECT_TRUE(m->GetUserChannel(5).IsEmpty());
    b->Send();
    aSix = Answers(oSix);
    ASSERT_EQ(aSix.size(), 1u);
    EXPECT_EQ(aSix[0].iTarget, kLeave);

    // A listener count that the frame cannot hold
    ASSERT_TRUE(oSix.SendRequest(0, kVoiceListeners, 6, RelayCodec::FromHex("00000000 d0070000 01000000")));
    Turn(b);
    EXPECT_TRUE(b->IsClosed());
}

TEST_F(ZVBINSessionTest, ClientLearnsDistantUsersWithoutTellingAnyone)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    ASSERT_TRUE(oServer.SendRequest(0, kPresent, 9, { }));
    ASSERT_TRUE(oServer.SendRequest(0, kScene, 1, Game(50)));           // about a local user: ignored
    ASSERT_TRUE(oServer.SendRequest(0, kVoiceListeners, 9, RelayCodec::FromHex("00000000 d0070000")));
    Turn(c);
    ASSERT_NE(g->GetPlayer(9), nullptr);
    EXPECT_FALSE(g->GetPlayer(9)->IsLocal());
    EXPECT_EQ(m->GetUserConnection(9), c);
    EXPECT_EQ(g->GetPlayer(1)->GetSceneID(), 10u);
    EXPECT_FALSE(c->IsClosed());                                        // a client skips the bad list
    EXPECT_EQ(Answers(oServer).size(), 0u);
}

// A flood of session frames is handled a slice an update, in order: the frames received meanwhile
// are not taken until the ones in front of them were handled
TEST_F(ZVBINSessionTest, AFloodOfSessionFramesIsHandledASliceAnUpdate)
{
    constexpr uint32_t kSlice = ZVBINRequest::kMaxSessionFramesPerUpdate, kFlood = kSlice + 100, kFirst = 1000;
    m->SetDistantUserLimit(2 * kSlice);
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    RelayBytes a;
    for (uint32_t i = 0; i < kFlood; ++i)
    {
        const RelayBytes f = Frame("QXS5", 'Y', kFirst + i, kPresent, { });
        a.insert(a.end(), f.begin(), f.end());
    }
    c->GetSessionFrames().AddData(uint32_t(a.size()), a.data());
    auto Known = [&]( uint32_t n ) { return g->GetPlayer(kFirst + n - 1) != nullptr && g->GetPlayer(kFirst + n) == nullptr; };
    ASSERT_TRUE(c->TakeSessionFrames());
    c->HandleSessionFrames();
    EXPECT_TRUE(Known(kSlice));
    // One more arrives behind the flood
    ASSERT_TRUE(oServer.SendRequest(0, kPresent, kFirst + kFlood, { }));
    ASSERT_EQ(Socket_Posix::WaitReadable(c->GetSocket(), 2000), 1);
    ASSERT_TRUE(c->Receive());
    ASSERT_NE(c->GetUnfinishedBytes(), 0u);
    ASSERT_TRUE(c->TakeSessionFrames());
    c->HandleSessionFrames();
    EXPECT_TRUE(Known(kFlood));
    EXPECT_EQ(c->GetSessionFrames().GetDataSize(), 0u);
    EXPECT_NE(c->GetUnfinishedBytes(), 0u);                             // still waiting where it came
    ASSERT_TRUE(c->TakeSessionFrames());
    c->HandleSessionFrames();
    EXPECT_TRUE(Known(kFlood + 1));
    EXPECT_FALSE(c->TakeSessionFrames());
}

// ---------------------------------------------------------------------------------------------
// Joins, channel lists, refusals and connection removal

namespace {

class ZVBINSessionTableTest : public ZVBINSessionTest
{
protected:
    static constexpr uint32_t kServerID = 0x51, kSessionID = 0x52;

    void SetUp( ) override
    {
        ZVBINSessionTest::SetUp();
        // The current session "Default" of the connected server, in both records
        Kernel::NetworkInfos &o = *k.GetNetworkInfos();
        Kernel::ServerInfos oServer;
        Kernel::SessionInfos oSession;
        oSession.sName = String("Default");
        oServer.aSessions.Add(kSessionID, oSession);
        o.aServers.Add(kServerID, oServer);
        o.iCurrentServer = kServerID;
        o.iCurrentSession = kSessionID;
        ServerTables &t = n.GetServerTables();
        ASSERT_TRUE(t.aServers.AddEmpty(kServerID));
        t.aServers.Get(kServerID)->iKey = kServerID;
        t.iConnectedServerID = kServerID;
        t.iServerStatus = 1;
    }
    // Channel name field: length with the terminator, the bytes
    static RelayBytes Join( uint32_t iGame, const std::string &sChannel )
    {
        RelayBytes a;
        PutU32(a, iGame);
        PutU32(a, uint32_t(sChannel.size() + 1));
        a.insert(a.end(), sChannel.begin(), sChannel.end());
        a.push_back(0);
        return a;
    }
    // Admits a version-2 client peer on a new accepted connection; its assigned id
    uint32_t Admit( RelayPeer &oPeer, ZVBINRequest *&c )
    {
        c = Pair(oPeer, false);
        EXPECT_TRUE(oPeer.SendRequest(0, kHello, 1, Hello(e.GetGameID())));
        Turn(c);
        const std::vector<RelayFrame> a = Answers(oPeer);
        return a.empty() ? 0 : GetU32(a[0].aPayload, 6);
    }
    static std::vector<std::pair<uint32_t, uint32_t>> Codes( const std::vector<RelayFrame> &a )
    {
        std::vector<std::pair<uint32_t, uint32_t>> r;
        for (const RelayFrame &f : a) r.push_back({ f.iTarget, f.iSender });
        return r;
    }
};

typedef std::vector<std::pair<uint32_t, uint32_t>> CodeList;

} // namespace

// Five joins, then six: six gets its own join (with the channel list) and scene, then five's; five
// hears that six joined; both become distant players routed to their connections
TEST_F(ZVBINSessionTableTest, ServerJoinSequenceTellsTheChannel)
{
    m->SetServer(true);
    RelayPeer oFive(RelayPeer::kClient, 2), oSix(RelayPeer::kClient, 2);
    ZVBINRequest *a = nullptr, *b = nullptr;
    ASSERT_EQ(Admit(oFive, a), 5u);
    ASSERT_EQ(Admit(oSix, b), 6u);

    ASSERT_TRUE(oFive.SendRequest(0, kJoin, 5, Join(e.GetGameID(), "Default")));
    Turn(a);
    EXPECT_EQ(Codes(Answers(oFive, 3)), (CodeList { { kJoin, 5 }, { kChannelList, 5 }, { kScene, 5 } }));
    ASSERT_NE(g->GetPlayer(5), nullptr);
    EXPECT_FALSE(g->GetPlayer(5)->IsLocal());
    EXPECT_EQ(m->GetUserChannel(5), String("Default"));

    ASSERT_TRUE(oSix.SendRequest(0, kJoin, 6, Join(e.GetGameID(), "Default")));
    Turn(b);
    const std::vector<RelayFrame> aSix = Answers(oSix, 6);
    EXPECT_EQ(Codes(aSix), (CodeList { { kJoin, 6 }, { kChannelList, 6 }, { kScene, 6 }, { kJoin, 5 }, { kChannelList, 5 }, { kScene, 5 } }));
    ASSERT_GE(aSix.size(), 2u);
    EXPECT_EQ(aSix[0].cKind, 'Y');
    EXPECT_EQ(Hex(aSix[0].aPayload), Hex(Join(e.GetGameID(), "Default")));
    // The channel list counts both users
    EXPECT_EQ(Hex(aSix[1].aPayload), "01000000" "08000000" + Hex(RelayBytes { 'D', 'e', 'f', 'a', 'u', 'l', 't', 0 }) + "02000000");
    a->Send();
    EXPECT_EQ(Codes(Answers(oFive, 2)), (CodeList { { kJoin, 6 }, { kChannelList, 6 } }));
    EXPECT_EQ(m->GetUserConnection(6), b);
}

// Refusals and bad joins: another game gets 1024; another channel gets 2 (and the old channel hears
// that the user left); a join about another peer's user and one before any hello are dropped; a
// channel name without its terminator or past 255 bytes closes the peer
TEST_F(ZVBINSessionTableTest, ServerRefusesJoinsItCannotHonour)
{
    m->SetServer(true);
    RelayPeer oFive(RelayPeer::kClient, 2), oSix(RelayPeer::kClient, 2);
    ZVBINRequest *a = nullptr, *b = nullptr;
    ASSERT_EQ(Admit(oFive, a), 5u);
    ASSERT_EQ(Admit(oSix, b), 6u);
    ASSERT_TRUE(oSix.SendRequest(0, kJoin, 6, Join(e.GetGameID(), "Default")));
    Turn(b);
    Answers(oSix, 3);

    ASSERT_TRUE(oFive.SendRequest(0, kJoin, 5, Join(e.GetGameID() + 1, "Default")));
    Turn(a);
    EXPECT_EQ(Codes(Answers(oFive)), (CodeList { { kRefused, 5 } }));
    EXPECT_TRUE(m->GetUserChannel(5).IsEmpty());

    ASSERT_TRUE(oFive.SendRequest(0, kJoin, 6, Join(e.GetGameID(), "Default")));     // six's id
    Turn(a);
    EXPECT_EQ(Answers(oFive).size(), 0u);
    EXPECT_EQ(m->GetUserConnection(6), b);

    ASSERT_TRUE(oSix.SendRequest(0, kJoin, 6, Join(e.GetGameID(), "Lobby")));
    Turn(b);
    EXPECT_EQ(Codes(Answers(oSix)), (CodeList { { kLeave, 6 } }));
    EXPECT_TRUE(m->GetUserChannel(6).IsEmpty());

    RelayPeer oLate(RelayPeer::kClient, 2);
    ZVBINRequest *c = Pair(oLate, false);
    ASSERT_TRUE(oLate.SendRequest(0, kJoin, 9, Join(e.GetGameID(), "Default")));
    Turn(c);
    EXPECT_EQ(Answers(oLate).size(), 0u);
    EXPECT_EQ(g->GetPlayer(9), nullptr);

    struct Case { const char *pName; RelayBytes aPayload; };
    RelayBytes aUnterminated = Join(e.GetGameID(), "Default");
    aUnterminated.back() = 'x';
    const Case aCases[] = {
        { "no terminator", aUnterminated },
        { "256 bytes", Join(e.GetGameID(), std::string(256, 'a')) },
        { "length past the payload", RelayCodec::FromHex(Hex(Game(e.GetGameID())) + "09000000 44656661756c7400") },
    };
    for (const Case &o : aCases)
    {
        SCOPED_TRACE(o.pName);
        RelayPeer oPeer(RelayPeer::kClient, 2);
        ZVBINRequest *d = nullptr;
        const uint32_t iID = Admit(oPeer, d);
        ASSERT_TRUE(oPeer.SendRequest(0, kJoin, iID, o.aPayload));
        Turn(d);
        EXPECT_TRUE(d->IsClosed());
        EXPECT_TRUE(m->GetUserChannel(iID).IsEmpty());
    }
    // 255 bytes is the longest name: read, then refused as another channel
    RelayPeer oLong(RelayPeer::kClient, 2);
    ZVBINRequest *d = nullptr;
    const uint32_t iLong = Admit(oLong, d);
    ASSERT_TRUE(oLong.SendRequest(0, kJoin, iLong, Join(e.GetGameID(), std::string(255, 'a'))));
    Turn(d);
    EXPECT_FALSE(d->IsClosed());
    EXPECT_EQ(Codes(Answers(oLong)), (CodeList { { kLeave, iLong } }));
}

// A client's pending session: the server's channel list refills the sessions and sets both
// statuses; its join drops the distant players first, then makes each distant user known; our
// own join sends our scene back
TEST_F(ZVBINSessionTableTest, ClientJoinAndChannelListConnectTheSession)
{
    ServerTables &t = n.GetServerTables();
    t.iCurrentSessionID = kSessionID;
    t.iSessionStatus = 1;
    ServerInfos &s = *t.aServers.Get(kServerID);
    ASSERT_TRUE(s.aSessions.AddEmpty(0x99));
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);

    RelayBytes aList = RelayCodec::FromHex("02000000" "08000000 44656661756c7400 03000000" "01000000 00 00000000");
    ASSERT_TRUE(oServer.SendRequest(0, kChannelList, 1, aList));
    Turn(c);
    EXPECT_EQ(c->GetClientSideVersion(), 2);
    ASSERT_EQ(s.aSessions.GetCount(), 2u);
    const SessionInfos *pDefault = s.aSessions.Get(ServerTables::GetKey(String("Default")));
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(pDefault->iUserCount, 3u);
    EXPECT_NE(s.aSessions.Get(ServerTables::GetKey(String(""))), nullptr);
    EXPECT_EQ(t.iServerStatus, 2u);
    EXPECT_EQ(t.iSessionStatus, 2u);

    t.iSessionStatus = 1;
    ASSERT_TRUE(oServer.SendRequest(0, kJoin, 9, Join(e.GetGameID(), "Default")));
    ASSERT_TRUE(oServer.SendRequest(0, kJoin, 1, Join(e.GetGameID(), "Default")));
    Turn(c);
    EXPECT_EQ(g->GetPlayer(7), nullptr);                                // dropped with the pending session
    ASSERT_NE(g->GetPlayer(9), nullptr);
    EXPECT_FALSE(g->GetPlayer(9)->IsLocal());
    EXPECT_EQ(m->GetUserConnection(9), c);
    EXPECT_EQ(t.iSessionStatus, 2u);
    const std::vector<RelayFrame> a = Answers(oServer);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].iTarget, kScene);
    EXPECT_EQ(a[0].iSender, 1u);
    EXPECT_EQ(Hex(a[0].aPayload), "0a000000");
}

// A host's own join comes back through its loop-back while its session is pending: a guest its
// server admitted meanwhile keeps its player; a distant player routed nowhere here goes
TEST_F(ZVBINSessionTableTest, HostsOwnJoinKeepsTheGuestsItsServerAdmitted)
{
    m->SetServer(true);
    RelayPeer oGuest(RelayPeer::kClient, 2);
    ZVBINRequest *d = nullptr;
    const uint32_t iGuest = Admit(oGuest, d);
    ASSERT_NE(iGuest, 0u);
    ASSERT_TRUE(oGuest.SendRequest(0, kJoin, iGuest, Join(e.GetGameID(), "Default")));
    Turn(d);
    ASSERT_NE(g->GetPlayer(iGuest), nullptr);
    e.SetDistantPlayerScene(77, 0);                                     // left from an earlier session
    ASSERT_NE(g->GetPlayer(77), nullptr);

    ServerTables &t = n.GetServerTables();
    t.iCurrentSessionID = kSessionID;
    t.iSessionStatus = 1;
    RelayPeer oOwnServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oOwnServer, true);
    ASSERT_TRUE(oOwnServer.SendRequest(0, kJoin, 1, Join(e.GetGameID(), "Default")));
    Turn(c);
    EXPECT_EQ(t.iSessionStatus, 2u);
    ASSERT_NE(g->GetPlayer(iGuest), nullptr);
    EXPECT_FALSE(g->GetPlayer(iGuest)->IsLocal());
    EXPECT_EQ(m->GetUserConnection(iGuest), d);
    EXPECT_EQ(g->GetPlayer(77), nullptr);

    // Not hosting: the pending session drops every distant player, as a client's does
    m->SetServer(false);
    t.iSessionStatus = 1;
    ASSERT_TRUE(oOwnServer.SendRequest(0, kJoin, 1, Join(e.GetGameID(), "Default")));
    Turn(c);
    EXPECT_EQ(g->GetPlayer(iGuest), nullptr);
}

// Lists that do not fit their payload change nothing on a client and leave the connection open;
// a version-1 server's list names the default user's id behind 'U'
TEST_F(ZVBINSessionTableTest, ClientChannelListBoundsAndAssignedId)
{
    ServerTables &t = n.GetServerTables();
    ServerInfos &s = *t.aServers.Get(kServerID);
    ASSERT_TRUE(s.aSessions.AddEmpty(0x99));
    const char *aBad[] = {
        "05000000 08000000 44656661756c7400 03000000",                 // count past the payload
        "01000000 08000000 44656661756c7478 03000000",                 // no terminator
        "01000000 09000000 44656661756c7400 03000000",                 // length past the payload
        "01000000 00000000 03000000 00",                               // length 0
    };
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    for (const char *p : aBad)
    {
        SCOPED_TRACE(p);
        ASSERT_TRUE(oServer.SendRequest(0, kChannelList, 1, RelayCodec::FromHex(p)));
        Turn(c);
        EXPECT_FALSE(c->IsClosed());
        EXPECT_EQ(s.aSessions.GetCount(), 1u);
        EXPECT_EQ(t.iServerStatus, 1u);
    }

    RelayPeer oOld(RelayPeer::kServer, 1);
    ZVBINRequest *d = Pair(oOld, true);
    ASSERT_TRUE(oOld.SendRequest(0, kChannelList, 0, RelayCodec::FromHex("01000000 08000000 44656661756c7400 01000000 55 08000000")));
    Turn(d);
    EXPECT_EQ(d->GetClientSideVersion(), 1);
    EXPECT_TRUE(e.IsLocalPlayer(8));
    EXPECT_EQ(g->GetDefaultPlayerID(), 8u);
    EXPECT_EQ(m->GetUserConnection(8), d);
    EXPECT_EQ(t.iSessionStatus, 0u);                                    // no current session
}

// The ping reply keeps the round-trip time as the connected server's ping and averages it
TEST_F(ZVBINSessionTableTest, ClientPingFiguresReachTheConnectedServer)
{
    ServerInfos &s = *n.GetServerTables().aServers.Get(kServerID);
    s.fAveragePing = 1.0f;
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    EXPECT_TRUE(c->SendRequest(false, 0, kPing, 1));
    c->Send();
    oServer.Pump(300, 1);
    Turn(c);
    ASSERT_GE(m->GetRoundTripTime(), 0.0f);
    EXPECT_EQ(s.fPing, m->GetRoundTripTime());
    EXPECT_FLOAT_EQ(s.fAveragePing, (m->GetRoundTripTime() + 1.0f) * 0.5f);
}

// A leave or refusal about a local user ends the session (the player stays); about a distant
// user a refusal changes nothing and a leave removes it
TEST_F(ZVBINSessionTableTest, ClientLeaveAndRefusalOfLocalUsersEndTheSession)
{
    ServerTables &t = n.GetServerTables();
    struct Case { uint32_t iCode; uint32_t iUser; bool bEnds; bool bPlayerStays; };
    const Case aCases[] = {
        { kRefused, 7, false, true }, { kLeave, 7, false, false }, { kRefused, 1, true, true }, { kLeave, 2, true, true },
    };
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    for (const Case &o : aCases)
    {
        SCOPED_TRACE(::testing::Message() << o.iCode << " " << o.iUser);
        t.iServerStatus = t.iSessionStatus = 2;
        ASSERT_TRUE(oServer.SendRequest(0, o.iCode, o.iUser, { }));
        Turn(c);
        EXPECT_EQ(t.iSessionStatus, o.bEnds ? 0u : 2u);
        EXPECT_EQ(t.iServerStatus, o.bEnds ? 0u : 2u);
        EXPECT_EQ(g->GetPlayer(o.iUser) != nullptr, o.bPlayerStays);
    }
}

// A pending client's plain hello reply is followed by a join for the assigned id
TEST_F(ZVBINSessionTableTest, ClientHelloJoinsAPendingSession)
{
    n.GetServerTables().iSessionStatus = 1;
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    c->SetClientSideVersion(2);
    EXPECT_TRUE(c->SendRequest(false, 0, kHello, 1));
    c->Send();
    oServer.Pump(300, 1);
    oServer.ClearReceived();
    Turn(c);
    oServer.SetAnswer(kJoin, nullptr);
    const std::vector<RelayFrame> a = Answers(oServer);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].iTarget, kJoin);
    EXPECT_EQ(a[0].iSender, 5u);
}

// A reopened connection's users join again and tell their scenes once the server named their ids:
// each at the answer to its hello from a version-2 server (a hello answer about a user that was
// not reopened joins nothing in a connected session), all at a version-1 server's channel list,
// the default user under the id behind 'U'. Without a current session nothing goes, whichever
// form of hello was answered.
TEST_F(ZVBINSessionTableTest, ReopenedConnectionsUsersJoinAgainUnderTheNamedIds)
{
    n.GetServerTables().iSessionStatus = 2;
    auto HelloAnswer = []( uint32_t iOld, uint32_t iNew ) { RelayBytes a = { 2, 'U' }; PutU32(a, iOld); PutU32(a, iNew); return a; };
    RelayPeer oServer(RelayPeer::kServer, 2);
    oServer.SetAnswer(kJoin, nullptr);
    ZVBINRequest *c = Pair(oServer, true);
    c->SetClientSideVersion(2);
    const uint32_t aReopened[] = { 1, 2 };
    c->SetRejoinUsers(aReopened, 2);
    struct Step { uint32_t iOld, iNew; CodeList aSent; uint32_t iScene; bool bPending; };
    const Step aSteps[] = {
        { 1, 40, { { kJoin, 40 }, { kScene, 40 } }, 10, true },
        { 0, 41, { }, 0, true },
        { 2, 42, { { kJoin, 42 }, { kScene, 42 } }, 20, false },
    };
    for (const Step &o : aSteps)
    {
        SCOPED_TRACE(o.iOld);
        ASSERT_TRUE(oServer.SendRequest(0, kHello, o.iOld, HelloAnswer(o.iOld, o.iNew)));
        Turn(c);
        const std::vector<RelayFrame> a = Answers(oServer, o.aSent.empty() ? size_t(-1) : o.aSent.size());   // none: the whole wait
        EXPECT_EQ(Codes(a), o.aSent);
        if (a.size() == 2) { EXPECT_EQ(GetU32(a[1].aPayload, 0), o.iScene); }
        EXPECT_TRUE(e.IsLocalPlayer(o.iNew));
        EXPECT_EQ(c->IsRejoinPending(), o.bPending);
    }
    // Version 1: the channel list, whose 'U' renames the default user 41 to 8
    RelayPeer oOld(RelayPeer::kServer, 1);
    oOld.SetAnswer(kJoin, nullptr);
    ZVBINRequest *d = Pair(oOld, true);
    d->SetClientSideVersion(1);
    const uint32_t aUsers[] = { 41, 42 };
    d->SetRejoinUsers(aUsers, 2);
    ASSERT_TRUE(oOld.SendRequest(0, kChannelList, 41, RelayCodec::FromHex("01000000 08000000 44656661756c7400 01000000 55 08000000")));
    Turn(d);
    const std::vector<RelayFrame> a = Answers(oOld, 4);
    EXPECT_EQ(Codes(a), (CodeList { { kJoin, 8 }, { kScene, 8 }, { kJoin, 42 }, { kScene, 42 } }));
    for (const RelayFrame &f : a) EXPECT_EQ(f.cKind, 'S');
    EXPECT_EQ(g->GetDefaultPlayerID(), 8u);
    EXPECT_FALSE(d->IsRejoinPending());
    // No current session: the user takes its id, and neither a join nor a scene goes
    k.GetNetworkInfos()->iCurrentSession = 0;
    const uint32_t aAlone[] = { 8 };
    c->SetRejoinUsers(aAlone, 1);
    ASSERT_TRUE(oServer.SendRequest(0, kHello, 8, HelloAnswer(8, 43)));
    Turn(c);
    EXPECT_TRUE(Answers(oServer, size_t(-1)).empty());
    EXPECT_TRUE(e.IsLocalPlayer(43));
    EXPECT_FALSE(c->IsRejoinPending());
    // The second hello form's answer (which names the new id as its sender) likewise, and the
    // voice connection starts over under the new id
    m->Lock();
    m->CreateClientConnections();
    m->Unlock();
    ZVBINRequest *const v = m->GetVoiceConnection();
    ASSERT_NE(v, nullptr);
    const uint32_t aSecond[] = { 43 };
    c->SetRejoinUsers(aSecond, 1);
    ASSERT_TRUE(oServer.SendRequest(0, kHello2, 44, HelloAnswer(43, 44)));
    Turn(c);
    EXPECT_TRUE(Answers(oServer, size_t(-1)).empty());
    EXPECT_TRUE(e.IsLocalPlayer(44));
    EXPECT_FALSE(c->IsRejoinPending());
    EXPECT_TRUE(v->TakeStartOver());
}

// A server connection that goes takes its users with it: the channel hears that they left and
// their players go
TEST_F(ZVBINSessionTableTest, RemovingAConnectionRemovesItsUsers)
{
    m->SetServer(true);
    RelayPeer oFive(RelayPeer::kClient, 2), oSix(RelayPeer::kClient, 2);
    ZVBINRequest *a = nullptr, *b = nullptr;
    ASSERT_EQ(Admit(oFive, a), 5u);
    ASSERT_EQ(Admit(oSix, b), 6u);
    for (auto [pPeer, c, iID] : { std::tuple { &oFive, a, 5u }, std::tuple { &oSix, b, 6u } })
    {
        ASSERT_TRUE(pPeer->SendRequest(0, kJoin, iID, Join(e.GetGameID(), "Default")));
        Turn(c);
        Answers(*pPeer, 6);
    }
    a->Send();
    Answers(oFive);
    ASSERT_NE(g->GetPlayer(5), nullptr);
    Memory::Delete(a);
    EXPECT_EQ(g->GetPlayer(5), nullptr);
    EXPECT_TRUE(m->GetUserChannel(5).IsEmpty());
    EXPECT_EQ(m->GetUserConnection(5), nullptr);
    EXPECT_EQ(m->GetConnectionCount(), 1u);
    b->Send();
    EXPECT_EQ(Codes(Answers(oSix)), (CodeList { { kLeave, 5 } }));
    EXPECT_EQ(g->GetPlayer(6)->IsLocal(), false);
}
