// Two players over the in-tree relay peer, each engine player a process of the engine library's
// host program running the relay players' pack headless:
// - the peer is the relay server (version 2) on this program's loopback host 1 and both engine
//   players its clients: they find it by LAN scan (which probes only that host's /24, host 1
//   first, so that no server another program runs is found before it), join "Default", exchange AI
//   user messages and scene broadcasts (seen through the hosts' current-user event hooks), A speaks
//   to B (B's voice stream gets A's voice byte for byte), and A sees B go;
// - the engine player A hosts on this program's host 4 and the peer plays B as a version-1 client:
//   hello, channel list, join "Default", A's message in, B's message out, A's scene broadcast in,
//   leave.
// Every wait is bounded in seconds; the players are bounded in frames.
#include "support/net/ProgramLoopback.h"
#include "support/net/RelayPeer.h"
#include "tests/EngineCore/Engine/RelayPlayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

using VelmoTest::RelayBytes;
using VelmoTest::RelayFrame;
using VelmoTest::RelayPeer;
using VelmoTest::TempTree;
namespace RelayCodec = VelmoTest::RelayCodec;
namespace RelayPlayers = VelmoTest::RelayPlayers;

namespace {

const uint32_t kGameID = Corvane::Tools::DemoPack::kNetworkID;

// A join's payload: the game id and the channel "Default"
RelayBytes JoinPayload( )
{
    RelayBytes a;
    RelayCodec::PutU32(a, kGameID);
    RelayCodec::PutU32(a, 8);
    const char *k = "Default";
    a.insert(a.end(), k, k + 8);
    return a;
}

RelayBytes U32( uint32_t v )
{
    RelayBytes a;
    RelayCodec::PutU32(a, v);
    return a;
}

bool HoldsUser( RelayPeer &p, size_t c, uint32_t iUser )
{
    const std::vector<uint32_t> &u = p.GetConnection(c).aUsers;
    return std::find(u.begin(), u.end(), iUser) != u.end();
}

// The relay peer as a server that tells the channel: a user's join reaches the users already in and
// brings the new user theirs; a leave about a user of the leaving connection reaches the others.
void TellTheChannel( RelayPeer &p, std::shared_ptr<std::set<uint32_t>> pJoined )
{
    p.SetGameID(kGameID);
    p.SetAnswer(RelayCodec::kJoin, [pJoined]( RelayPeer &r, size_t c, const RelayFrame &f ) {
        if (!HoldsUser(r, c, f.iSender)) return;
        r.SendRequest(c, RelayCodec::kJoin, f.iSender, JoinPayload());
        r.SendRequest(c, RelayCodec::kScene, f.iSender, U32(0));
        for (size_t o = 0; o < r.GetConnectionCount(); ++o)
        {
            if (o == c || !r.GetConnection(o).bOpen) continue;
            for (uint32_t u : r.GetConnection(o).aUsers)
            {
                if (!pJoined->count(u)) continue;
                r.SendRequest(c, RelayCodec::kJoin, u, JoinPayload());
                r.SendRequest(o, RelayCodec::kJoin, f.iSender, JoinPayload());
            }
        }
        pJoined->insert(f.iSender);
    });
    p.SetAnswer(RelayCodec::kLeave, [pJoined]( RelayPeer &r, size_t c, const RelayFrame &f ) {
        if (!HoldsUser(r, c, f.iSender) || pJoined->erase(f.iSender) == 0) return;
        for (size_t o = 0; o < r.GetConnectionCount(); ++o)
            if (o != c && r.GetConnection(o).bOpen) r.SendRequest(o, RelayCodec::kLeave, f.iSender, { });
    });
}

bool Running( VelmoTest::ChildProgram &p ) { return p.Wait(0) == -1; }

class ClientRelayServerPlayersTest : public RelayPlayers::PackSuite { };

TEST_F(ClientRelayServerPlayersTest, BothPlayersJoinTheRelayServerAndExchangeMessages)
{
    const char *const kAddress = VelmoTest::ProgramLoopback::Host();
    RelayPeer oRelay(RelayPeer::kServer, 2);
    auto pJoined = std::make_shared<std::set<uint32_t>>();
    TellTheChannel(oRelay, pJoined);
    const int iPort = oRelay.Listen(kAddress, 0);
    ASSERT_GT(iPort, 0);
    const std::string sPort = std::to_string(iPort);

    TempTree a, b;
    auto pA = RelayPlayers::Start(a, *t, "client", sPort, kAddress, { .aHooks = { "onHello" }, .bDumpVoice = true, .bSpeak = true });
    auto pB = RelayPlayers::Start(b, *t, "guest", sPort, kAddress, { .aHooks = { "onHello" }, .bDumpVoice = true });
    // The relay serves until both players ended, at most kPlayerSeconds
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(RelayPlayers::kPlayerSeconds);
    while (std::chrono::steady_clock::now() < tEnd && (Running(*pA) || Running(*pB)))
    {
        oRelay.AcceptOne(5);
        oRelay.Pump(5);
    }

    EXPECT_EQ(pB->Wait(0), 0) << b.Read("run/VLMClient.log") << b.Read("stderr.txt");
    EXPECT_EQ(pA->Wait(0), 0) << a.Read("run/VLMClient.log") << a.Read("stderr.txt");
    const std::string sA = a.Read("run/VLMClient.log"), sB = b.Read("run/VLMClient.log");
    for (const std::string &sLine : { std::string("Two: B found ") + kAddress, std::string("Two: B joins Default"), std::string("Two: B got A 41"),
                                      std::string("Two: B got A-scene 43"), std::string("Two: B heard A stop"), std::string("Two: B leaves") })
        EXPECT_NE(sB.find(sLine), std::string::npos) << sLine << "\n" << sB;
    for (const std::string &sLine : { std::string("Two: A found ") + kAddress, std::string("Two: A joins Default"), std::string("Two: A sends to user "),
                                      std::string("Two: A got B 42"), std::string("Two: A got B-scene 44"), std::string("Two: A speaks true true to 1"),
                                      std::string("Two: A stops speaking"), std::string("Two: A saw its distant player go") })
        EXPECT_NE(sA.find(sLine), std::string::npos) << sLine << "\n" << sA;
    RelayPlayers::ExpectMessagesBroadcastsAndVoice(a, b);
    // The messages, broadcasts and voice went through the relay, each from a user of its connection
    // (messages to one of another), from both players (voice from A alone); and B's leave
    for (char cKind : { 'M', 'B', 'N' })
    {
        std::set<uint32_t> aSenders;
        for (const RelayFrame &f : oRelay.ReceivedOfKind(cKind))
        {
            EXPECT_TRUE(HoldsUser(oRelay, f.iConnection, f.iSender)) << cKind;
            if (cKind == 'M') { EXPECT_FALSE(HoldsUser(oRelay, f.iConnection, f.iTarget)); }
            aSenders.insert(f.iSender);
        }
        EXPECT_EQ(aSenders.size(), cKind == 'N' ? 1u : 2u) << cKind;
    }
    size_t iLeaves = 0;
    for (const RelayFrame &f : oRelay.ReceivedOfKind('T')) iLeaves += f.iTarget == RelayCodec::kLeave;
    EXPECT_GE(iLeaves, 1u);
}

TEST_F(ClientRelayServerPlayersTest, AVersionOneClientPlaysBAgainstAHostingPlayer)
{
    const char *const kAddress = VelmoTest::ProgramLoopback::Host(4);
    TempTree a;
    std::string sPort, sError;
    auto pA = RelayPlayers::StartHost(a, *t, kAddress, sPort, sError);
    ASSERT_TRUE(pA) << sError;

    RelayPeer oB(RelayPeer::kClient, 1);
    const int s = RelayPeer::ConnectLoopback(kAddress, uint16_t(std::stoi(sPort)));
    ASSERT_GE(s, 0);
    const size_t c = oB.Attach(s);
    // A version-1 hello ('S', no version byte), then the channel list about user 0
    ASSERT_TRUE(oB.SendFrame(c, 'S', 0, RelayCodec::kHello, U32(kGameID)));
    ASSERT_TRUE(oB.SendRequest(c, RelayCodec::kChannelList, 0, U32(kGameID)));
    // Waits at most kPlayerSeconds for the frames wanted, in steps
    auto PumpUntil = [&]( const std::function<bool( )> &pDone ) {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(RelayPlayers::kPlayerSeconds);
        while (!pDone() && std::chrono::steady_clock::now() < tEnd && oB.GetConnection(c).bOpen) oB.Pump(10);
        return pDone();
    };
    auto Find = [&]( char cKind, uint32_t iTarget ) -> const RelayFrame * {
        for (const RelayFrame &f : oB.Received()) if (f.cKind == cKind && (cKind == 'M' || f.iTarget == iTarget)) return &f;
        return nullptr;
    };
    // The list answers as version 1: 'S', one channel "Default", then 'U' and the id assigned
    ASSERT_TRUE(PumpUntil([&] { return Find('S', RelayCodec::kChannelList) != nullptr; })) << a.Read("run/VLMClient.log");
    const RelayBytes aList = Find('S', RelayCodec::kChannelList)->aPayload;
    ASSERT_GE(aList.size(), 5u);
    ASSERT_EQ(aList[aList.size() - 5], 'U');
    const uint32_t iB = RelayCodec::GetU32(aList, aList.size() - 4);
    EXPECT_GE(iB, 5u);

    // Join: B's own join and scene, then A's, all as 'S'
    ASSERT_TRUE(oB.SendRequest(c, RelayCodec::kJoin, iB, JoinPayload()));
    ASSERT_TRUE(PumpUntil([&] { return Find('M', 0) != nullptr; })) << a.Read("run/VLMClient.log");
    const RelayFrame oFromA = *Find('M', 0);
    const uint32_t iA = oFromA.iSender;
    EXPECT_NE(iA, iB);
    bool bJoinOfB = false, bJoinOfA = false;
    for (const RelayFrame &f : oB.Received())
    {
        if (f.cKind != 'S' || f.iTarget != RelayCodec::kJoin) continue;
        bJoinOfB = bJoinOfB || f.iSender == iB;
        bJoinOfA = bJoinOfA || f.iSender == iA;
    }
    EXPECT_TRUE(bJoinOfB);
    EXPECT_TRUE(bJoinOfA);
    // A's message: for B's id in the frame's target (as a version-1 peer reads it) and in the record
    EXPECT_EQ(oFromA.iTarget, iB);
    EXPECT_EQ(RelayCodec::Hex(oFromA.aPayload),
              RelayCodec::Hex(RelayCodec::Record(17, iB, "DemoUser", "onHello", { RelayCodec::Text("A"), RelayCodec::Number(41) })));

    // B answers; A's AI logs it
    ASSERT_TRUE(oB.SendFrame(c, 'M', iB, iA, RelayCodec::Record(17, iA, "DemoUser", "onHello", { RelayCodec::Text("B"), RelayCodec::Number(42) })));
    EXPECT_TRUE(pA->WaitForText(a, "run/VLMClient.log", "Two: A got B 42", RelayPlayers::kPlayerSeconds)) << a.Read("run/VLMClient.log");
    // A's scene broadcast then, with B's id in the frame's target (the first id of its connection)
    ASSERT_TRUE(PumpUntil([&] { return Find('B', iB) != nullptr; })) << a.Read("run/VLMClient.log");
    const RelayBytes aBroadcast = Find('B', iB)->aPayload;
    const std::string sScene = "A-scene";
    EXPECT_NE(std::search(aBroadcast.begin(), aBroadcast.end(), sScene.begin(), sScene.end()), aBroadcast.end()) << RelayCodec::Hex(aBroadcast);
    // B leaves and goes; A sees its distant player go and quits
    ASSERT_TRUE(oB.SendRequest(c, RelayCodec::kLeave, iB, { }));
    oB.Pump(50);
    oB.Close(c);
    EXPECT_EQ(pA->Wait(RelayPlayers::kPlayerSeconds), 0) << a.Read("run/VLMClient.log") << a.Read("stderr.txt");
    const std::string sA = a.Read("run/VLMClient.log");
    for (const std::string &sLine : { "Two: A sends to user " + std::to_string(iB), std::string("Two: A saw its distant player go") })
        EXPECT_NE(sA.find(sLine), std::string::npos) << sLine << "\n" << sA;
    EXPECT_TRUE(oB.ReceivedOfKind('Y').empty()) << "a version-1 peer got a version-2 reply";
}

} // namespace
