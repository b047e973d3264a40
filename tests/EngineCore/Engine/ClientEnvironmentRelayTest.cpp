// The client environment's relay paths: flushed messages framed for the relay, local users
// announced, scene changes and leaves of local players, and captured voice, each against relay
// test peers over socket pairs.
#include "EngineCore/Engine/ClientEnvironment.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/HangBound.h"
#include "support/RecordingAudioBackend.h"
#include "support/VoiceStreamProbes.h"
#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

class ClientEnvironmentRelayTest : public ZvbinFixture
{
protected:
    void SetUp( ) override
    {
        ZvbinFixture::SetUp();
        SetSessionActive(true);
    }
    void SetSessionActive( bool b ) { k.GetNetworkInfos()->iCurrentSessionStatus = b ? 2 : 0; }
    // An engine connection of protocol version 2 and a test peer on the two ends of a pair
    ZVBINRequest *Pair( RelayPeer &oPeer, bool bOpenedHere )
    {
        int a[2];
        EXPECT_TRUE(Socket_Posix::CreatePair(a));
        oPeer.Attach(a[1]);
        ZVBINRequest *c = Connection(bOpenedHere, a[0]);
        c->SetClientSideVersion(2);
        c->SetServerSideVersion(2);
        return c;
    }
    std::vector<RelayFrame> Answers( RelayPeer &oPeer, ZVBINRequest *c, size_t n = 1 )
    {
        c->Send();
        oPeer.ClearReceived();
        oPeer.Pump(100, n);
        return oPeer.Received();
    }
    static void Records( CommandBuffer &o, const RelayBytes &a )
    {
        o.Empty(false);
        o.AddData(uint32_t(a.size()), a.data());
        o.SetReadCursorPosition(0);
    }
};

} // namespace

// A server's broadcast goes once on every open peer connection (never on its own loop-back) and
// stays to be delivered here; a client's goes on its main connection; no session, no relay
TEST_F(ClientEnvironmentRelayTest, BroadcastsReachEveryPeerOnceAndStayLocal)
{
    const RelayBytes aRecord = Record(MessageManager::kTypeSceneHandler, 10, "Model", "onHit", { Number(2.0f) });
    CommandBuffer o;

    m->SetServer(true);
    RelayPeer oFive(RelayPeer::kClient, 2), oSix(RelayPeer::kClient, 2);
    ZVBINRequest *a = Pair(oFive, false), *b = Pair(oSix, false);
    ZVBINRequest *pOwn = Connection(true);
    m->SetMessageConnection(pOwn);
    ZVBINRequest *pClosed = Connection(false);
    pClosed->SetClosed(true);
    Records(o, aRecord);
    EXPECT_FALSE(ClientEnvironment::DispatchFlushedMessage(o, &e));
    EXPECT_EQ(o.GetReadCursorPosition(), 0u);
    for (auto [pPeer, c] : { std::pair { &oFive, a }, std::pair { &oSix, b } })
    {
        const std::vector<RelayFrame> f = Answers(*pPeer, c, 2);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].cKind, 'B');
        EXPECT_EQ(f[0].iTarget, 10u);
        EXPECT_EQ(f[0].iSender, g->GetDefaultPlayerID());
        EXPECT_EQ(f[0].aPayload, aRecord);
    }
    EXPECT_EQ(pOwn->GetAIMessages().GetDataSize(), 0u);
    EXPECT_EQ(pClosed->GetOutgoingSize(), 0u);

    m->SetServer(false);
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *pMain = Pair(oServer, true);
    m->SetMessageConnection(pMain);
    Records(o, aRecord);
    EXPECT_FALSE(ClientEnvironment::DispatchFlushedMessage(o, &e));
    EXPECT_EQ(Answers(oServer, pMain, 2).size(), 1u);
    EXPECT_EQ(a->GetOutgoingSize(), 0u);

    SetSessionActive(false);
    Records(o, aRecord);
    EXPECT_FALSE(ClientEnvironment::DispatchFlushedMessage(o, &e));
    EXPECT_EQ(Answers(oServer, pMain).size(), 0u);
}

// A message to a routed distant user leaves by its route, unchanged, and is consumed; one to a
// local user or to a user without a route stays here
TEST_F(ClientEnvironmentRelayTest, MessagesToDistantUsersLeaveByTheirRouteOnly)
{
    RelayPeer oSeven(RelayPeer::kClient, 2);
    ZVBINRequest *c = Pair(oSeven, false);
    m->SetServer(true);
    m->RegisterUserConnection(c, 7);
    struct Case { uint32_t iTarget; bool bSent; };
    const Case aCases[] = { { 7, true }, { 9, false }, { 1, false } };
    CommandBuffer o;
    for (const Case &t : aCases)
    {
        SCOPED_TRACE(t.iTarget);
        const RelayBytes aRecord = Record(MessageManager::kTypeUserHandler, t.iTarget, "Model", "onTalk", { Text("hi") });
        Records(o, aRecord);
        EXPECT_EQ(ClientEnvironment::DispatchFlushedMessage(o, &e), t.bSent);
        EXPECT_EQ(o.GetReadCursorPosition(), t.bSent ? aRecord.size() : 0u);
        const std::vector<RelayFrame> f = Answers(oSeven, c, 2);
        ASSERT_EQ(f.size(), t.bSent ? 1u : 0u);
        if (!t.bSent) continue;
        EXPECT_EQ(f[0].cKind, 'M');
        EXPECT_EQ(f[0].iTarget, 7u);
        EXPECT_EQ(f[0].aPayload, aRecord);
    }
}

// Local users other than the default one are announced with 0x4000 on the main connection once;
// the server's answers give them their ids, and each then joins with its scene
TEST_F(ClientEnvironmentRelayTest, UpdateAnnouncesLocalUsers)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    m->SetMessageConnection(c);
    SetSessionActive(false);
    e.Update();
    EXPECT_EQ(c->GetOutgoingSize(), 0u);

    SetSessionActive(true);
    oServer.SetAnswer(RelayCodec::kHello2, nullptr);
    e.Update();
    std::vector<RelayFrame> f = Answers(oServer, c, 3);
    ASSERT_EQ(f.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(f[i].cKind, 'T');
        EXPECT_EQ(f[i].iTarget, uint32_t(RelayCodec::kHello2));
        EXPECT_EQ(f[i].iSender, uint32_t(i + 1));
    }
    EXPECT_EQ(m->GetUserConnection(1), c);
    e.Update();
    EXPECT_EQ(Answers(oServer, c).size(), 0u);
}

// Scene changes of a local player with a route send 16 or 32 while the session is active; a local
// player's removal sends 2 and keeps it; a renamed player leaves its old route
TEST_F(ClientEnvironmentRelayTest, ScenesLeavesAndRenamesOfLocalPlayers)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    m->RegisterUserConnection(c, 1);
    ASSERT_EQ(g->GetPlayerSceneChangedCallbackOwner(), &e);
    GamePlayer *p = g->GetPlayer(1);
    auto Changed = [&]( uint32_t iScene ) {
        p->SetSceneID(iScene);
        g->GetPlayerSceneChangedCallback()(p, g->GetPlayerSceneChangedCallbackOwner());
    };
    Changed(30);
    Changed(0);
    std::vector<RelayFrame> f = Answers(oServer, c, 3);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].iTarget, uint32_t(RelayCodec::kScene));
    EXPECT_EQ(Hex(f[0].aPayload), "1e000000");
    EXPECT_EQ(f[1].iTarget, uint32_t(RelayCodec::kPresent));
    EXPECT_EQ(f[1].iSender, 1u);
    SetSessionActive(false);
    Changed(40);
    g->GetPlayerSceneChangedCallback()(g->GetPlayer(7), &e);            // a distant player: nothing either
    EXPECT_EQ(Answers(oServer, c).size(), 0u);

    e.RemovePlayer(1);
    ASSERT_NE(g->GetPlayer(1), nullptr);
    f = Answers(oServer, c);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].iTarget, uint32_t(RelayCodec::kLeave));
    EXPECT_EQ(f[0].iSender, 1u);

    e.ChangePlayerID(1, 11);
    EXPECT_EQ(m->GetUserConnection(1), nullptr);
    EXPECT_TRUE(e.IsLocalPlayer(11));
}

// Captured voice: a changed listener list goes out (64) before the stream frame; an unchanged one
// does not; a server queues the stream on each listener's route
TEST_F(ClientEnvironmentRelayTest, VoiceGoesToTheListenersAfterTheirList)
{
    RecordingAudioBackend b;
    b.SupportCapture();
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    struct Restore { Kernel &k; SNDDevice *p; ~Restore( ) { k.pSNDDevice = p; } } oRestore { k, k.pSNDDevice };
    k.pSNDDevice = &d;
    d.SetAudioCaptureFrequency(22050);
    ASSERT_TRUE(d.StartRecordingAsStream());
    auto Captured = [&]( const std::string &s ) {
        d.LockRecordingBuffer();
        d.GetRecordingBuffer().AddData(uint32_t(s.size()), s.data());
        d.UnlockRecordingBuffer();
    };
    const uint32_t iFormat = 65536u + d.GetAudioCaptureFrequency();
    GamePlayer *p = g->GetDefaultPlayer();
    ASSERT_NE(p, nullptr);
    const uint32_t iID = p->GetID();

    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    m->RegisterUserConnection(c, iID);
    Captured("abcd");
    e.SendVoiceStreams();                                               // nobody listens: dropped
    EXPECT_EQ(c->GetOutgoingSize(), 0u);

    p->AddUserToSoundDiffusionList(7);
    Captured("efgh");
    e.SendVoiceStreams();
    std::vector<RelayFrame> f = Answers(oServer, c, 2);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].iTarget, uint32_t(RelayCodec::kVoiceListeners));
    EXPECT_EQ(Hex(f[0].aPayload), "00000000" "01000000" "07000000");
    EXPECT_EQ(f[1].cKind, 'N');
    EXPECT_EQ(f[1].iSender, iID);
    EXPECT_EQ(f[1].aPayload, VoiceBlock(iFormat, { 'e', 'f', 'g', 'h' }));
    EXPECT_FALSE(p->HasSoundDiffusionListBeenModified());
    Captured("ij");
    e.SendVoiceStreams();
    f = Answers(oServer, c, 2);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].cKind, 'N');

    m->SetServer(true);
    RelayPeer oFive(RelayPeer::kClient, 2), oSix(RelayPeer::kClient, 2);
    ZVBINRequest *a = Pair(oFive, false), *s = Pair(oSix, false);
    m->RegisterUserConnection(a, 5);
    m->RegisterUserStreamConnection(s, 6);
    p->AddUserToSoundDiffusionList(5);
    p->AddUserToSoundDiffusionList(6);
    Captured("kl");
    e.SendVoiceStreams();
    for (auto [pPeer, x] : { std::pair { &oFive, a }, std::pair { &oSix, s } })
    {
        f = Answers(*pPeer, x, 2);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].cKind, 'N');
        EXPECT_EQ(f[0].aPayload, VoiceBlock(iFormat, { 'k', 'l' }));
    }
    d.StopRecording();
}

// Voice captured before the diffusion stops goes out however far the converter got: held (no thread),
// the test runs its passes, none, one after the last captured block, or one after each. Twelve blocks
// of 1,024 samples at 11,025 Hz: the stop encodes what no pass reached, the next send carries it and
// no later send sends anything; the encoder keeps back one of its smallest blocks in every case.
TEST_F(ClientEnvironmentRelayTest, VoiceCapturedBeforeTheStopIsSentWhateverTheConverterReached)
{
    enum Passes { kNone, kAfterTheLastBlock, kAfterEachBlock };
    struct Restore { Kernel &k; SNDDevice *p; ~Restore( ) { k.pSNDDevice = p; } } oRestore { k, k.pSNDDevice };
    GamePlayer *p = g->GetDefaultPlayer();
    ASSERT_NE(p, nullptr);
    p->AddUserToSoundDiffusionList(7);
    p->SetSoundDiffusionListModified(false);                           // no listener list before the voice
    RelayPeer oServer(RelayPeer::kServer, 2);
    ZVBINRequest *c = Pair(oServer, true);
    m->RegisterUserConnection(c, p->GetID());
    for (Passes ePasses : { kNone, kAfterTheLastBlock, kAfterEachBlock })
    {
        SCOPED_TRACE(ePasses);
        RecordingAudioBackend b;
        b.SupportCapture();
        TestSoundDevice d(&b);
        ASSERT_TRUE(d.Init());
        k.pSNDDevice = &d;
        d.Converter().HoldForTests(true);
        d.SetAudioCaptureFrequency(11025);
        ASSERT_TRUE(d.EnableAudioCapture(true));
        ASSERT_TRUE(d.StartRecordingAsStream());

        RelayBytes aSent;
        size_t nFrames = 0;
        auto Send = [&] {
            e.SendVoiceStreams();
            if (c->GetOutgoingSize() == 0) return;
            for (const RelayFrame &f : Answers(oServer, c))
            {
                ASSERT_EQ(f.cKind, 'N');
                ASSERT_GT(f.aPayload.size(), 8u);
                aSent.insert(aSent.end(), f.aPayload.begin() + 8, f.aPayload.end());
                ++nFrames;
            }
        };
        for (int i = 0; i < 12; ++i)
        {
            std::vector<int16_t> a(1024);
            for (int j = 0; j < 1024; ++j) a[size_t(j)] = int16_t(std::lround(12000.0 * std::sin(0.25 * (1024 * i + j))));
            b.QueueCapturedSamples(a);
            d.Update(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
            if (ePasses == kAfterEachBlock || (ePasses == kAfterTheLastBlock && i == 11)) d.Converter().RunPass(0.001f);
            Send();
        }
        const size_t nBeforeTheStop = nFrames;
        d.StopRecording();
        Send();
        const size_t iSent = aSent.size();
        Send();
        Send();
        EXPECT_EQ(aSent.size(), iSent);
        EXPECT_EQ(nFrames, ePasses == kAfterEachBlock ? nBeforeTheStop : nBeforeTheStop + 1);
        EXPECT_EQ(EncodedSampleCount(aSent.data(), aSent.size()), 11 * 1024);
        k.pSNDDevice = nullptr;
    }
}

// Attaching a game (or none) starts the relay again: a fresh client pair pointed at no server, no
// connection state, the thread still running; the server sees the old connection close
TEST_F(ClientEnvironmentRelayTest, AttachingAGameRestartsTheRelay)
{
    for (bool bWithGame : { true, false })
    {
        RelayPeer oServer(RelayPeer::kServer, 2);
        const int iPort = oServer.Listen();
        ASSERT_GT(iPort, 0);
        m->SetHost(String(VelmoTest::ProgramLoopback::Host()), iPort);
        ASSERT_TRUE(oServer.AcceptOne(VelmoTest::kHangMilliseconds));
        Kernel::NetworkInfos &o = *k.GetNetworkInfos();
        o.iCurrentServer = 9; o.iCurrentServerStatus = 2;
        n.GetServerTables().iConnectedServerID = 9; n.GetServerTables().iServerStatus = 2;
        e.AttachGame(bWithGame ? g : nullptr, String("file:///packs/relay.zvk"));
        EXPECT_TRUE(m->IsRunning()) << bWithGame;
        ASSERT_NE(m->GetMessageConnection(), nullptr);
        EXPECT_FALSE(m->GetMessageConnection()->IsRemote()) << bWithGame;
        EXPECT_EQ(o.iCurrentServer + o.iCurrentServerStatus, 0u) << bWithGame;
        EXPECT_EQ(n.GetServerTables().iConnectedServerID + n.GetServerTables().iServerStatus, 0u) << bWithGame;
        for (const auto tEnd = VelmoTest::HangDeadline(); oServer.GetConnection(0).bOpen && std::chrono::steady_clock::now() < tEnd; ) oServer.Pump(10);
        EXPECT_FALSE(oServer.GetConnection(0).bOpen) << bWithGame;
        m->SetHost(String(), -1);
    }
    e.AttachGame(g, String("file:///packs/relay.zvk"));
}
