// The relay test peer against itself: its session answers in both protocol versions, its
// forwarding as a server, a connection over this program's loopback host 1, and its sends bounded
// by a stall time.
#include "support/net/RelayPeer.h"

#include "support/HangBound.h"
#include "support/net/ProgramLoopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

// Must not be 0, as that would switch off the server's check of the game id.
constexpr uint32_t kGame = 0x12345678;

// A server and a client peer joined by a socket pair: connection 0 on both sides
struct Pair
{
    RelayPeer oServer, oClient;
    Pair( uint8_t iVersion ) : oServer(RelayPeer::kServer, iVersion), oClient(RelayPeer::kClient, iVersion)
    {
        int a[2];
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, a), 0);
        // Each peer owns its end from here on and closes it when the Pair goes.
        oServer.Attach(a[0]);
        oClient.Attach(a[1]);
        oServer.SetGameID(kGame);
    }
    // One request from the client, the answers the client got
    std::vector<RelayFrame> Ask( uint32_t iCode, uint32_t iSender, const RelayBytes &aPayload, size_t iAnswers = 1 )
    {
        // Clearing lets iAnswers count from zero. The server's list keeps growing, so its limit
        // below is the present count plus one.
        oClient.ClearReceived();
        EXPECT_TRUE(oClient.SendRequest(0, iCode, iSender, aPayload));
        // Both peers share this thread, so the server has to be pumped first. It has sent its
        // answers by the time Pump returns, and they wait in the client's socket. A missing answer
        // costs the 200 ms and leaves a shorter list.
        oServer.Pump(200, oServer.Received().size() + 1);
        oClient.Pump(200, iAnswers);
        return oClient.Received();
    }
};

RelayBytes U32s( std::initializer_list<uint32_t> l )
{
    RelayBytes a;
    for (uint32_t v : l) PutU32(a, v);
    return a;
}

} // namespace

TEST(RelayPeerTest, HelloAssignsAnIdAndAForeignGameIsRefused)
{
    Pair p(2);
    // A version-2 client sends its hello as 'T', where the version byte comes before the game id.
    RelayBytes aHello = { 2 };
    PutU32(aHello, kGame);
    const std::vector<RelayFrame> a = p.Ask(kHello, 1, aHello);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].cKind, 'Y');
    EXPECT_EQ(a[0].iTarget, kHello);
    // The version, 'U' (55), the sender's old id 1 and the new id 5, the first one a server gives.
    EXPECT_EQ(Hex(a[0].aPayload), "02" "55" "01000000" "05000000");
    EXPECT_EQ(p.oServer.GetConnection(0).aUsers, std::vector<uint32_t>{ 5 });

    // Another game on the same connection is refused before an id is assigned.
    RelayBytes aOther = { 2 };
    PutU32(aOther, kGame + 1);
    const std::vector<RelayFrame> b = p.Ask(kHello, 1, aOther);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].iTarget, kRefused);
}

TEST(RelayPeerTest, ChannelListByVersion)
{
    // Version 1 assigns an id behind 'U' to a user below 5 and keeps 7; version 2 sends no 'U'
    struct Case { uint8_t iVersion; uint32_t iSender; const char *pTail; char cLetter; };
    // Each tail is the user count, then for version 1 'U' and the id. Sender 3 becomes 5, and 7
    // stays. In version 2 the list assigns nothing and no hello came before, so the count is 0.
    for (const Case &t : { Case { 1, 3, "01000000" "5505000000", 'S' }, Case { 1, 7, "01000000" "5507000000", 'S' },
                           Case { 2, 3, "00000000", 'Y' } })
    {
        SCOPED_TRACE(t.iSender);
        Pair p(t.iVersion);
        const std::vector<RelayFrame> a = p.Ask(kChannelList, t.iSender, U32s({ kGame }));
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].cKind, t.cLetter);
        // One channel, a name length of 8, then "Default" with its terminator.
        EXPECT_EQ(Hex(a[0].aPayload), std::string("01000000" "08000000" "44656661756c7400") + t.pTail);
    }
}

TEST(RelayPeerTest, JoinAndPingAnswersAndTheTableIsExtended)
{
    Pair p(2);
    RelayBytes aJoin = U32s({ kGame, 8 });
    for (char c : std::string("Default")) aJoin.push_back(uint8_t(c));
    aJoin.push_back(0);
    // Waits for two frames, the join and the scene that the server sends behind it.
    const std::vector<RelayFrame> a = p.Ask(kJoin, 5, aJoin, 2);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].iTarget, kJoin);
    EXPECT_EQ(a[1].iTarget, kScene);
    EXPECT_EQ(p.Ask(kPing, 5, { })[0].iTarget, kPingReply);
    // A test's own answer replaces the table's
    p.oServer.SetAnswer(kPing, []( RelayPeer &s, size_t c, const RelayFrame &f ) { s.SendRequest(c, kRefused, f.iSender, { }); });
    EXPECT_EQ(p.Ask(kPing, 5, { })[0].iTarget, kRefused);
}

TEST(RelayPeerTest, ServerForwardsFramesToTheConnectionsOfTheirIds)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    RelayPeer aClients[3] = { { RelayPeer::kClient, 2 }, { RelayPeer::kClient, 2 }, { RelayPeer::kClient, 2 } };
    for (RelayPeer &c : aClients)
    {
        int a[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, a), 0);
        // Attach returns 0, 1 and 2 in turn, so each client's id is its index plus 5.
        oServer.AssignUser(oServer.Attach(a[0]));                       // ids 5, 6, 7
        c.Attach(a[1]);
    }
    const RelayBytes aRecord = Record(17, 7, "Mdl", "onPing", { Text("hi") });
    ASSERT_TRUE(aClients[0].SendFrame(0, 'M', 5, 7, aRecord));
    // No client has id 10: a 'B' frame goes to all but its sender, whatever its target.
    ASSERT_TRUE(aClients[0].SendFrame(0, 'B', 5, 10, Record(34, 10, "Mdl", "onHit", { })));
    // Two frames are enough, since each is forwarded in the same round in which it is recorded.
    oServer.Pump(300, 2);
    // Only the third client gets two frames and stops early. The others wait the full 100 ms,
    // which would also catch a frame sent to them wrongly.
    for (RelayPeer &c : aClients) c.Pump(100, 2);
    EXPECT_EQ(aClients[0].Received().size(), 0u);
    ASSERT_EQ(aClients[1].Received().size(), 1u);
    EXPECT_EQ(aClients[1].Received()[0].cKind, 'B');
    ASSERT_EQ(aClients[2].Received().size(), 2u);
    // The payload has to arrive unchanged, byte for byte.
    EXPECT_EQ(Hex(aClients[2].Received()[0].aPayload), Hex(aRecord));
}

TEST(RelayPeerTest, SplitFindsFramesBehindGarbageAndWaitsForTheRest)
{
    // The garbage ends in 51 58, "QX", a false start that the search must step over to find the
    // real tag right behind it.
    RelayBytes a = FromHex("00 51 58");
    const RelayBytes f = Frame("QXN5", 'S', 1, 256, { 9 });
    a.insert(a.end(), f.begin(), f.end());
    // Ten bytes reach past the tag, the kind and the length but not to the end of the 17-byte
    // header.
    a.insert(a.end(), f.begin(), f.begin() + 10);
    std::vector<RelayFrame> aOut;
    Split(a, aOut, 3);
    ASSERT_EQ(aOut.size(), 1u);
    EXPECT_EQ(aOut[0].sTag, "QXN5");
    EXPECT_EQ(aOut[0].iConnection, 3u);
    // Of 31 bytes, 3 of garbage and the 18 of the whole frame are gone; the begun frame stays for
    // a later call.
    EXPECT_EQ(a.size(), 10u);
}

TEST(RelayPeerTest, ServesOverLoopbackTcp)
{
    RelayPeer oServer(RelayPeer::kServer, 2), oClient(RelayPeer::kClient, 2);
    const int iPort = oServer.Listen();
    ASSERT_GT(iPort, 0);
    const int s = RelayPeer::ConnectLoopback(uint16_t(iPort));
    ASSERT_GE(s, 0);
    sockaddr_in o = { };
    socklen_t n = sizeof(o);
    ASSERT_EQ(::getpeername(s, reinterpret_cast<sockaddr *>(&o), &n), 0);
    EXPECT_EQ(o.sin_addr.s_addr, ProgramLoopback::Address());
    oClient.Attach(s);
    // The connect above succeeds before this, because the system completes it into the listener's
    // queue. That lets one thread play both ends.
    ASSERT_TRUE(oServer.AcceptOne(1000));
    ASSERT_TRUE(oClient.SendRequest(0, kPing, 5, { }));
    oServer.Pump(500, 1);
    oClient.Pump(500, 1);
    ASSERT_EQ(oClient.Received().size(), 1u);
    EXPECT_EQ(oClient.Received()[0].iTarget, kPingReply);
}

// A send given a stall time fails once the other side has taken nothing for that long, after
// sending what fitted (the frame is cut)
TEST(RelayPeerTest, SendGivesUpWhenNothingIsTakenForTheStallTime)
{
    Pair o(2);
    constexpr int kStall = 300;
    const RelayBytes a(8u << 20, 0x5A);                         // far more than the pair's buffers hold
    const auto tStart = std::chrono::steady_clock::now();
    // The step does nothing and nobody reads the server's end, so the socket fills and stays full.
    EXPECT_FALSE(o.oClient.SendStepping(0, a, [] { }, kStall));
    const auto tTaken = std::chrono::steady_clock::now() - tStart;
    // The stall time starts anew with the last bytes taken, so the whole call cannot be shorter
    // than it.
    EXPECT_GE(tTaken, std::chrono::milliseconds(kStall));
    EXPECT_LT(tTaken, kHangBound);
    uint8_t iFirst = 0;
    // Read straight from the socket, without Pump, to show that the first bytes arrived although
    // the send reported failure.
    EXPECT_EQ(::recv(o.oServer.GetConnection(0).iSocket, &iFirst, 1, MSG_DONTWAIT), 1);
    EXPECT_EQ(iFirst, 0x5A);
}
