// Two players over the relay, each a process of the engine library's host program running the relay
// players' pack headless: A hosts through the create-host request on this program's loopback
// host 1, B finds it by LAN scan (the machine announcing that address, so the scan stays on its /24
// of the loopback), selects it and joins "Default". The scan probes host 1 first, where A holds the
// port, and no other program's server is in that /24. Each AI sends the other a user message and a
// scene broadcast, which the host programs' current-user event hooks print; A speaks (its capture
// scripted from a file) to B, whose voice stream gets A's voice byte for byte; then B leaves, and A
// sees its distant player go. Neither side drops anything the other sent.
// Both runs are bounded in frames (a pause after each frame bounds them in time too).
#include "support/net/ProgramLoopback.h"
#include "tests/EngineCore/Engine/RelayPlayers.h"

#include <gtest/gtest.h>

#include <string>

using VelmoTest::TempTree;
namespace RelayPlayers = VelmoTest::RelayPlayers;

namespace {

class ClientRelayTwoPlayersTest : public RelayPlayers::PackSuite { };

TEST_F(ClientRelayTwoPlayersTest, AHostsBJoinsTheyExchangeMessagesAndBroadcastsAndBHearsA)
{
    const char *const kAddress = VelmoTest::ProgramLoopback::Host();
    TempTree a, b;
    std::string sPort, sError;
    auto pA = RelayPlayers::StartHost(a, *t, kAddress, sPort, sError, { .aHooks = { "onHello" }, .bDumpVoice = true, .bSpeak = true });
    ASSERT_TRUE(pA) << sError;
    auto pB = RelayPlayers::Start(b, *t, "guest", sPort, kAddress, { .aHooks = { "onHello" }, .bDumpVoice = true });

    EXPECT_EQ(pB->Wait(RelayPlayers::kPlayerSeconds), 0) << b.Read("run/VLMClient.log") << b.Read("stderr.txt");
    EXPECT_EQ(pA->Wait(RelayPlayers::kPlayerSeconds), 0) << a.Read("run/VLMClient.log") << a.Read("stderr.txt");
    const std::string sA = a.Read("run/VLMClient.log"), sB = b.Read("run/VLMClient.log");
    for (const std::string &sLine : { std::string("Two: B found ") + kAddress, std::string("Two: B joins Default"), std::string("Two: B got A 41"),
                                      std::string("Two: B got A-scene 43"), std::string("Two: B heard A stop"), std::string("Two: B leaves") })
        EXPECT_NE(sB.find(sLine), std::string::npos) << sLine << "\n" << sB;
    for (const char *pLine : { "Two: A sends to user ", "Two: A got B 42", "Two: A got B-scene 44", "Two: A speaks true true to 1",
                               "Two: A stops speaking", "Two: A saw its distant player go" })
        EXPECT_NE(sA.find(pLine), std::string::npos) << pLine << "\n" << sA;

    // Nothing either sent was dropped: no warning of a drop in either log
    EXPECT_EQ(sA.find("dropped"), std::string::npos) << sA;
    EXPECT_EQ(sB.find("dropped"), std::string::npos) << sB;

    RelayPlayers::ExpectMessagesBroadcastsAndVoice(a, b);
}

} // namespace
