// Session frames handled by a relay connection, against the relay test peer over socket pairs; the
// test drives Receive, the collection, the handling and Send as the relay thread and update would.
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "EngineCore/LowLevel/Core/Crc32.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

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
