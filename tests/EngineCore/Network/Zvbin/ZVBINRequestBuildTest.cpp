// Session requests as a connection builds them, byte for byte.
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "EngineCore/Kernel/Kernel.h"

#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

// Gives both build tests a kernel whose current session is named "Default", plus a helper that
// turns one built request into hex.
class ZVBINRequestBuildTest : public ZvbinFixture
{
protected:
    std::string sGame;                                                  // the game id, little-endian hex

    // The base SetUp runs before e and k are used. Keys 1 and 2 must match iCurrentServer and
    // iCurrentSession, because that pair is how the session name "Default" is found; the second
    // test breaks the match to lose the name.
    void SetUp( ) override
    {
        ZvbinFixture::SetUp();
        RelayBytes a;
        PutU32(a, e.GetGameID());
        sGame = Hex(a);
        Kernel::NetworkInfos &o = *k.GetNetworkInfos();
        Kernel::ServerInfos oServer;
        Kernel::SessionInfos oSession;
        oSession.sName = String("Default");
        oServer.aSessions.Add(2, oSession);
        o.aServers.Add(1, oServer);
        o.iCurrentServer = 1;
        o.iCurrentSession = 2;
    }
    // Uses a fresh buffer per call, so the hex holds that call's bytes alone, and an empty string
    // means nothing was built. The return value must agree with whether the buffer was filled.
    std::string Build( ZVBINRequest &c, uint32_t iCode, uint32_t iUser, uint32_t iSecond, bool bReply )
    {
        Buffer b;
        const bool bBuilt = c.BuildRequest(iCode, iUser, iSecond, b, bReply);
        EXPECT_EQ(bBuilt, b.GetDataSize() != 0);
        return HexOf(b);
    }
};

} // namespace

// Each message starts with a 17-byte header: four fixed bytes, a type letter, then payload size,
// user and code as little-endian 32-bit values. The size leaves the header out: a join carries 4
// bytes of game id and 12 of session name, hence 10000000 for 16.
TEST_F(ZVBINRequestBuildTest, RequestBytes)
{
    ZVBINRequest *pClient = Connection(true);
    ZVBINRequest *pPeer = Connection(false);                            // accepted: builds replies
    // The version picks the letter: at 2 the opened connection sends 'T' (54) and the accepted one
    // 'Y' (59).
    pClient->SetClientSideVersion(2);
    pPeer->SetServerSideVersion(2);
    g->GetPlayer(1)->AddUserToSoundDiffusionList(5);
    g->GetPlayer(1)->AddUserToSoundDiffusionList(9);
    m->AddUserToChannel(String("Default"), 1);
    m->AddUserToChannel(String("Default"), 5);
    // The length prefix counts the terminating zero: seven letters plus one gives 8.
    const std::string sDefault = "08000000" "44656661756c7400";
    EXPECT_EQ(Build(*pClient, 1, 1, 0, false),    "51585335" "54" "10000000" "01000000" "01000000" + sGame + sDefault);
    EXPECT_EQ(Build(*pClient, 4, 1, 0, false),    "51585335" "54" "04000000" "01000000" "04000000" + sGame);
    EXPECT_EQ(Build(*pPeer, 4, 5, 0, true),       "51585335" "59" "14000000" "05000000" "04000000" "01000000" + sDefault + "02000000");
    pPeer->SetServerSideVersion(1);
    // At version 1 the same reply turns to 'S' and gains 'U' (55) plus the user id, so its size
    // grows from 20 to 25.
    EXPECT_EQ(Build(*pPeer, 4, 5, 0, true),       "51585335" "53" "19000000" "05000000" "04000000" "01000000" + sDefault + "02000000" "55" "05000000");
    EXPECT_EQ(Build(*pClient, 16, 2, 0, false),   "51585335" "54" "04000000" "02000000" "10000000" "14000000");
    // The 02000000 counts the two users put on player 1's diffusion list above, and their ids
    // follow in the order they were added.
    EXPECT_EQ(Build(*pClient, 64, 1, 0, false),   "51585335" "54" "10000000" "01000000" "40000000" "00000000" "02000000" "05000000" "09000000");
    EXPECT_EQ(Build(*pClient, 256, 1, 0, false),  "51585335" "54" "00000000" "01000000" "00010000");
    EXPECT_EQ(Build(*pClient, 4096, 1, 0, false), "51585335" "54" "05000000" "01000000" "00100000" "02" + sGame);
    pPeer->SetServerSideVersion(0);
    EXPECT_EQ(Build(*pPeer, 4096, 1, 6, true),    "51585335" "59" "0a000000" "01000000" "00100000" "02" "55" "01000000" "06000000");
    // Same payload as the 4096 reply, but the header names the second user, 6, instead of 1.
    EXPECT_EQ(Build(*pPeer, 0x4000, 1, 6, true),  "51585335" "59" "0a000000" "06000000" "00400000" "02" "55" "01000000" "06000000");
    EXPECT_EQ(Build(*pClient, 0x4000, 1, 0, false), "51585335" "54" "05000000" "01000000" "00400000" "02" + sGame);
}

TEST_F(ZVBINRequestBuildTest, WhatBuildsNothingAndWhoIsAskedFor)
{
    ZVBINRequest *pClient = Connection(true);
    ZVBINRequest *pPeer = Connection(false);
    // Missing players, no session name, a version-1 peer's hello, unknown codes
    EXPECT_EQ(Build(*pClient, 16, 99, 0, false), "");
    EXPECT_EQ(Build(*pClient, 64, 99, 0, false), "");
    pClient->SetClientSideVersion(1);
    EXPECT_EQ(Build(*pClient, 4096, 1, 0, false), "");
    pPeer->SetServerSideVersion(1);
    EXPECT_EQ(Build(*pPeer, 4096, 1, 6, true), "");
    // Codes are matched whole: 3 is not taken as 1 and 2 combined.
    EXPECT_EQ(Build(*pClient, 3, 1, 0, false), "");
    // A reply asked for on a connection opened here by a client is a request ('S' below version 2)
    EXPECT_EQ(Build(*pClient, 2, 1, 0, true), "51585335" "53" "00000000" "01000000" "02000000");
    // -1: every local player (0, 1, 2), or the default player as a reply
    EXPECT_EQ(Build(*pClient, 32, ZVBINRequest::kNoUser, 0, false),
              "51585335" "53" "00000000" "00000000" "20000000"
              "51585335" "53" "00000000" "01000000" "20000000"
              "51585335" "53" "00000000" "02000000" "20000000");
    EXPECT_EQ(Build(*pPeer, 512, ZVBINRequest::kNoUser, 0, true), "51585335" "53" "00000000" "00000000" "00020000");
    // A join built as a reply is followed by the channel list; no session name builds no join
    m->AddUserToChannel(String("Default"), 5);
    // User 5 is alone in the channel here, so the list ends with a count of 1 before the 'U'
    // field.
    EXPECT_EQ(Build(*pPeer, 1, 5, 0, true), "51585335" "53" "10000000" "05000000" "01000000" + sGame + "08000000" "44656661756c7400"
                                            "51585335" "53" "19000000" "05000000" "04000000" "01000000" "08000000" "44656661756c7400" "01000000" "55" "05000000");
    // No session is stored under key 3, so the name lookup finds nothing.
    k.GetNetworkInfos()->iCurrentSession = 3;
    EXPECT_EQ(Build(*pClient, 1, 1, 0, false), "");
    // Only "Default" can be joined
    EXPECT_FALSE(m->AddUserToChannel(String("Other"), 7));
    EXPECT_EQ(m->GetUserChannel(5), String("Default"));
    EXPECT_TRUE(m->RemoveUserFromChannel(String("Default"), 5));
    // Removing the last member also removes the channel.
    EXPECT_EQ(m->GetChannelCount(), 0u);
    EXPECT_TRUE(m->GetUserChannel(5).IsEmpty());
}

TEST_F(ZVBINRequestBuildTest, NotifyChannelReachesAcceptedMessageConnectionsOfTheChannel)
{
    ZVBINRequest *a = Connection(false), *b = Connection(false), *pOwn = Connection(true), *pVoice = Connection(false);
    m->RegisterUserConnection(a, 5);
    m->RegisterUserConnection(b, 6);
    m->RegisterUserConnection(pOwn, 1);
    m->RegisterUserConnection(pVoice, 8);
    pVoice->SetConnectionKind(ZVBINRequest::kKindVoice);
    // Users 1 and 8 are members too, so their empty queues below come from the kind of connection,
    // not from membership.
    for (uint32_t u : { 1u, 5u, 6u, 8u }) m->AddUserToChannel(String("Default"), u);
    m->RegisterUserConnection(Connection(false), 9);                     // in no channel
    m->NotifyChannel(32, 6, 0);
    // 17 bytes is one bare header, as code 32 has no payload. User 6, whom the message is about,
    // receives it as well.
    EXPECT_EQ(a->GetOutgoingSize(), 17u);
    EXPECT_EQ(b->GetOutgoingSize(), 17u);
    EXPECT_EQ(pOwn->GetOutgoingSize(), 0u);
    EXPECT_EQ(pVoice->GetOutgoingSize(), 0u);
    m->NotifyChannel(32, ZVBINRequest::kNoUser, 0);
    m->NotifyChannel(32, 9, 0);
    // Still 17: neither no user nor a user outside the channels adds a message.
    EXPECT_EQ(a->GetOutgoingSize(), 17u);
}
