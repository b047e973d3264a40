// Received voice frames: played through the connection's voice stream on the sound device (OpenAL
// Soft's null output, its converter thread running), relayed by a server to its sender's listeners
// over socket pairs to relay test peers, and the panning of a played block.
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/RecordingAudioBackend.h"
#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

constexpr uint32_t kMono22050   = 87586;                            // 1 × 65536 + 22050
constexpr uint32_t kStereo44100 = 175172;                           // 2 × 65536 + 44100

RelayBytes Bytes( size_t n, uint8_t iFirst )
{
    RelayBytes a(n);
    for (size_t i = 0; i < n; ++i) a[i] = uint8_t(iFirst + i * 7);
    return a;
}

RelayBytes VoiceFrame( uint32_t iSender, uint32_t iFormat, const RelayBytes &aAudio )
{
    return Frame("QXS5", 'N', iSender, 0, VoiceBlock(iFormat, aAudio));
}

class ZVBINVoiceTest : public ZvbinFixture
{
protected:
    std::unique_ptr<TestSoundDevice> pDevice;
    SNDDevice *pKernelDevice = nullptr;

    void SetUp( ) override
    {
        ZvbinFixture::SetUp();
        AddPlayer(8, false, 10);
        AddPlayer(9, false, 10);
        pDevice = std::make_unique<TestSoundDevice>(AudioBackend_OpenAL::GetInstance());
        ASSERT_TRUE(pDevice->Init());                               // the null output: the test program sets it
        pKernelDevice = k.pSNDDevice;
        k.pSNDDevice = pDevice.get();
    }
    void TearDown( ) override
    {
        m->SetHost(String(), -1);                                   // the connections and their streams go first
        k.pSNDDevice = pKernelDevice;
        pDevice->Shutdown();
        pDevice.reset();
        ZvbinFixture::TearDown();
    }
    SNDConverterThread &Converter( )                                { return pDevice->Converter(); }

    // An engine connection accepted from (or opened to) a relay test peer on a socket pair
    ZVBINRequest *Pair( RelayPeer &oPeer, bool bOpenedHere = false )
    {
        int a[2];
        EXPECT_TRUE(Socket_Posix::CreatePair(a));
        oPeer.Attach(a[1]);
        return Connection(bOpenedHere, a[0]);
    }
    // Frames handed to the connection as the relay thread collects them, then one update
    void Handle( ZVBINRequest *c, const std::vector<RelayBytes> &aFrames )
    {
        for (const RelayBytes &a : aFrames) c->GetVoiceFrames().AddData(uint32_t(a.size()), a.data());
        m->Update();
    }
    // The frames a peer got from its connection
    std::vector<RelayFrame> Sent( RelayPeer &oPeer, ZVBINRequest *c, size_t iExpected )
    {
        c->Send();
        oPeer.ClearReceived();
        oPeer.Pump(iExpected ? 2000 : 50, iExpected ? iExpected : size_t(-1));
        return oPeer.Received();
    }
    static RelayBytes Input( SNDStream &s )
    {
        s.LockInputAudioBuffer();
        const Buffer &b = s.GetInputAudioBuffer();
        RelayBytes a(b.GetData(), b.GetData() + b.GetDataSize());
        s.UnlockInputAudioBuffer();
        return a;
    }
    static std::pair<float, float> Panning( SNDStream &s )
    {
        float l = 0.0f, r = 0.0f;
        s.GetAudioPanning(l, r);
        return { l, r };
    }
};

} // namespace

// A block in a new format sets the stream up anew: unregistered, mode 6, the format's channel count
// and frequency, the block as its whole input, registered again; the same format appends
TEST_F(ZVBINVoiceTest, FormatChangeSetsTheStreamUpAnew)
{
    ZVBINRequest *c = Connection(true);
    c->SetConnectionKind(ZVBINRequest::kKindVoice);
    const RelayBytes a = Bytes(300, 1), b = Bytes(200, 2), s = Bytes(400, 3), d = Bytes(100, 4);
    Handle(c, { VoiceFrame(7, kMono22050, a) });
    SNDStream *p = c->GetVoiceStream();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAudioFrequency(), 22050);
    EXPECT_EQ(p->GetAudioChannelCount(), 1);
    EXPECT_EQ(p->GetTask(), uint32_t(SNDStream::kTaskDecode | SNDStream::kTaskMix));
    EXPECT_EQ(Input(*p), a);
    EXPECT_EQ(Converter().GetStreamCount(), 1u);
    EXPECT_EQ(Converter().GetMixedStreamCount(), 1u);

    Handle(c, { VoiceFrame(7, kMono22050, b) });                    // appended behind what is left of a
    RelayBytes i = Input(*p);
    ASSERT_GE(i.size(), b.size());
    EXPECT_EQ(RelayBytes(i.end() - long(b.size()), i.end()), b);
    EXPECT_EQ(Panning(*p), std::make_pair(1.0f, 1.0f));            // the sender has no sound source

    // Stereo plays on its own through the back-end, outside the mono mix
    Handle(c, { VoiceFrame(7, kStereo44100, s) });
    EXPECT_EQ(c->GetVoiceStream(), p);
    EXPECT_EQ(p->GetAudioFrequency(), 44100);
    EXPECT_EQ(p->GetAudioChannelCount(), 2);
    EXPECT_EQ(Input(*p), s);
    EXPECT_EQ(Converter().GetStreamCount(), 1u);
    EXPECT_EQ(Converter().GetMixedStreamCount(), 0u);
    EXPECT_EQ(p->GetTask(), uint32_t(SNDStream::kTaskDecode));

    Handle(c, { VoiceFrame(7, kMono22050, d) });
    EXPECT_EQ(p->GetAudioFrequency(), 22050);
    EXPECT_EQ(p->GetAudioChannelCount(), 1);
    EXPECT_EQ(Input(*p), d);
    EXPECT_EQ(Converter().GetMixedStreamCount(), 1u);
    EXPECT_EQ(c->GetVoiceFrames().GetDataSize(), 0u);
    // The connection carries 7's voice and stays of the voice kind alone
    EXPECT_EQ(m->GetUserStreamConnection(7), c);
    EXPECT_EQ(c->GetConnectionKind(), ZVBINRequest::kKindVoice);
}

// A server gives the whole frame, unchanged, to every listener that is not local, on its voice
// route or else its message route, once per connection; it plays the block when a listener is local
TEST_F(ZVBINVoiceTest, ServerRelaysToEachListenerAndPlaysForLocalOnes)
{
    m->SetServer(true);
    RelayPeer oSource(RelayPeer::kClient, 2);
    ZVBINRequest *c = Pair(oSource);
    m->RegisterUserConnection(c, 7);
    // 20 to 23 on voice routes, 24 to 27 on message routes, 28 shares 27's connection, 29 has none
    std::vector<std::unique_ptr<RelayPeer>> aPeers;
    std::vector<ZVBINRequest *> aConnections;
    GamePlayer *pSender = g->GetPlayer(7);
    for (uint32_t i = 0; i < 8; ++i)
    {
        aPeers.push_back(std::make_unique<RelayPeer>(RelayPeer::kClient, 2));
        aConnections.push_back(Pair(*aPeers.back()));
        if (i < 4) m->RegisterUserStreamConnection(aConnections.back(), 20 + i);
        else m->RegisterUserConnection(aConnections.back(), 20 + i);
        ASSERT_TRUE(pSender->AddUserToSoundDiffusionList(20 + i));
    }
    m->RegisterUserConnection(aConnections[7], 28);
    for (uint32_t iListener : { 28u, 29u, 1u }) ASSERT_TRUE(pSender->AddUserToSoundDiffusionList(iListener));

    const RelayBytes a = Bytes(256, 9);
    ASSERT_TRUE(oSource.SendFrame(0, 'N', 7, 0, VoiceBlock(kMono22050, a)));
    for (int i = 0; i < 200 && c->GetVoiceFrames().GetDataSize() < 17 + 8 + a.size(); ++i)
    {
        c->Receive();
        c->TakeVoiceFrames();
        usleep(1000);
    }
    m->Update();
    const uint32_t n = 17 + 8 + uint32_t(a.size());
    for (size_t i = 0; i < aPeers.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aConnections[i]->GetOutgoingSize(), n);          // one copy, also for 27 and 28
        const std::vector<RelayFrame> f = Sent(*aPeers[i], aConnections[i], 1);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].sTag, "QXS5");
        EXPECT_EQ(f[0].cKind, 'N');
        EXPECT_EQ(f[0].iSender, 7u);
        EXPECT_EQ(f[0].iTarget, 0u);
        EXPECT_EQ(f[0].aPayload, VoiceBlock(kMono22050, a));
    }
    ASSERT_NE(c->GetVoiceStream(), nullptr);                       // 1 is local
    EXPECT_EQ(Input(*c->GetVoiceStream()), a);
    // c now carries 7's voice too, and still its messages
    EXPECT_EQ(m->GetUserStreamConnection(7), c);
    EXPECT_EQ(m->GetUserConnection(7), c);
    EXPECT_EQ(c->GetConnectionKind(), ZVBINRequest::kKindMessageConnection | ZVBINRequest::kKindVoice);

    // Without a local listener: relayed, not played
    pSender->RemoveUserFromSoundDiffusionList(1);
    const RelayBytes b = Bytes(128, 5);
    Handle(c, { VoiceFrame(7, kMono22050, b) });
    for (size_t i = 0; i < aPeers.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aConnections[i]->GetOutgoingSize(), 17 + 8 + b.size());
        const std::vector<RelayFrame> f = Sent(*aPeers[i], aConnections[i], 1);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].aPayload, VoiceBlock(kMono22050, b));
    }
    EXPECT_EQ(Input(*c->GetVoiceStream()), a);
}

// The sender named in a frame must be bound to the connection it came on: its message connection,
// or a voice-only connection from the same host that it claimed first while no other open one
// carries its voice (a peer on another host never claims an admitted user's voice, spoken yet or not)
TEST_F(ZVBINVoiceTest, ServerTakesVoiceOnlyFromTheSendersConnection)
{
    m->SetServer(true);
    RelayPeer oListener(RelayPeer::kClient, 2);
    ZVBINRequest *l = Pair(oListener);
    m->RegisterUserStreamConnection(l, 20);
    ZVBINRequest *c7 = Connection(false), *c8 = Connection(false);
    m->RegisterUserConnection(c7, 7);
    m->RegisterUserConnection(c8, 8);
    for (uint32_t iSender : { 7u, 8u, 9u }) ASSERT_TRUE(g->GetPlayer(iSender)->AddUserToSoundDiffusionList(20));
    ZVBINRequest *v = Connection(false), *w = Connection(false), *x = Connection(false), *y = Connection(false);
    for (ZVBINRequest *p : { v, w, x, y }) p->SetConnectionKind(0);    // accepted, not yet routed
    // Where the peers connect from: 7 from .7; 8, v, w and x from .8; y from .2
    uint32_t a7 = 0, a8 = 0, a2 = 0;
    Socket_Posix::ParseDottedAddress("127.0.0.7", a7);
    Socket_Posix::ParseDottedAddress("127.0.0.8", a8);
    Socket_Posix::ParseDottedAddress("127.0.0.2", a2);
    c7->SetPeerAddress(a7);
    for (ZVBINRequest *p : { c8, v, w, x }) p->SetPeerAddress(a8);
    y->SetPeerAddress(a2);

    const struct { ZVBINRequest *p; uint32_t iSender; bool bRelayed; } aCases[] = {
        { c7, 8, false },                                           // another user's message connection
        { c7, 7, true },
        { y,  8, false },                                           // another host: never 8's voice
        { v,  8, true },                                            // claims the voice of 8
        { v,  7, false },                                           // v carries 8's voice only
        { w,  8, false },                                           // 8's voice comes on v
        { x,  9, false },                                           // 9 was never admitted
        { c8, 8, true },
    };
    int iCase = 0;
    for (const auto &t : aCases)
    {
        SCOPED_TRACE(iCase++);
        Handle(t.p, { VoiceFrame(t.iSender, kMono22050, Bytes(64, uint8_t(iCase))) });
        EXPECT_EQ(Sent(oListener, l, t.bRelayed ? 1 : 0).size(), t.bRelayed ? 1u : 0u);
        EXPECT_EQ(t.p->GetVoiceFrames().GetDataSize(), 0u);
    }
    EXPECT_EQ(m->GetUserStreamConnection(8), c8);
    EXPECT_EQ(v->GetConnectionKind(), ZVBINRequest::kKindVoice);
    EXPECT_EQ(m->GetUserStreamConnection(9), nullptr);
    EXPECT_EQ(w->GetConnectionKind(), 0);
    EXPECT_EQ(std::count_if(ZvbinLogLines().begin(), ZvbinLogLines().end(),
                            []( const std::string &s ) { return s.find("voice of user") != std::string::npos; }), 5);
}

// A format without 1 or 2 channels or without a frequency drops the block before any stream set-up,
// relay or route; the frames around it are handled
TEST_F(ZVBINVoiceTest, BadChannelCountsAndZeroFrequencyAreDropped)
{
    const struct { uint32_t iFormat; bool bTaken; } aCases[] = {
        { 0x00005622u, false },                                     // 0 channels
        { 0x00035622u, false },                                     // 3
        { 0x00FF5622u, false },                                     // 255
        { 0x00010000u, false },                                     // mono at 0 Hz
        { 0x00020000u, false },                                     // stereo at 0 Hz
        { 0xAB015622u, true },                                      // the top byte is not read
    };
    for (bool bServer : { false, true })
    {
        m->SetServer(bServer);
        RelayPeer oListener(RelayPeer::kClient, 2);
        ZVBINRequest *l = Pair(oListener);
        m->RegisterUserStreamConnection(l, 20);
        ASSERT_TRUE(g->GetPlayer(7)->AddUserToSoundDiffusionList(20));
        ASSERT_TRUE(g->GetPlayer(7)->AddUserToSoundDiffusionList(1));
        for (const auto &t : aCases)
        {
            SCOPED_TRACE(::testing::Message() << std::hex << t.iFormat << " server " << bServer);
            ZVBINRequest *c = Connection(false);
            m->RegisterUserConnection(c, 7);
            Handle(c, { VoiceFrame(7, t.iFormat, Bytes(32, 1)) });
            EXPECT_EQ(c->GetVoiceStream() != nullptr, t.bTaken);
            EXPECT_EQ(Sent(oListener, l, bServer && t.bTaken ? 1 : 0).size(), bServer && t.bTaken ? 1u : 0u);
            EXPECT_EQ(m->GetUserStreamConnection(7) == c, t.bTaken);
            EXPECT_EQ(c->GetVoiceFrames().GetDataSize(), 0u);
            m->UnregisterUser(7);
            c->SetClosed(true);
            m->Update();                                            // freed, its stream with it
            EXPECT_EQ(Converter().GetStreamCount(), 0u);
        }
        // A bad block between two good ones
        ZVBINRequest *c = Connection(false);
        m->RegisterUserConnection(c, 7);
        const RelayBytes a = Bytes(40, 1), b = Bytes(50, 2);
        Handle(c, { VoiceFrame(7, kMono22050, a), VoiceFrame(7, 0x00035622u, Bytes(60, 3)), VoiceFrame(7, kMono22050, b) });
        ASSERT_NE(c->GetVoiceStream(), nullptr);
        const RelayBytes i = Input(*c->GetVoiceStream());
        ASSERT_GE(i.size(), b.size());
        EXPECT_EQ(RelayBytes(i.end() - long(b.size()), i.end()), b);
        EXPECT_LE(i.size(), a.size() + b.size());
        EXPECT_EQ(Sent(oListener, l, bServer ? 2 : 0).size(), bServer ? 2u : 0u);
        m->SetHost(String(), -1);
        AddPlayer(7, false, 10);                                    // its connection's end removed it
    }
}

// Incomplete frames wait for their rest; bytes in front of a tag and frames of other kinds go
TEST_F(ZVBINVoiceTest, IncompleteFramesWaitAndOtherBytesAreSkipped)
{
    ZVBINRequest *c = Connection(true);
    const RelayBytes a = Bytes(80, 1);
    const RelayBytes f = VoiceFrame(7, kMono22050, a);
    RelayBytes aFirst = { 'x', 'y', 'z' };
    const RelayBytes aSession = Frame("QXN5", 'S', 7, 256, { });
    aFirst.insert(aFirst.end(), aSession.begin(), aSession.end());
    aFirst.insert(aFirst.end(), f.begin(), f.begin() + 30);
    Handle(c, { aFirst });
    EXPECT_EQ(c->GetVoiceStream(), nullptr);
    EXPECT_EQ(c->GetVoiceFrames().GetDataSize(), 30u);              // the frame's start waits
    Handle(c, { RelayBytes(f.begin() + 30, f.end()) });
    ASSERT_NE(c->GetVoiceStream(), nullptr);
    EXPECT_EQ(Input(*c->GetVoiceStream()), a);
    EXPECT_EQ(c->GetVoiceFrames().GetDataSize(), 0u);
    // A client's message connection that brings voice stays watched and carrying messages
    EXPECT_EQ(c->GetConnectionKind(), ZVBINRequest::kKindMessageConnection | ZVBINRequest::kKindVoice);
    // A length that disagrees with D is skipped; the sender of a block must be a player
    RelayBytes aBad = VoiceFrame(7, kMono22050, Bytes(16, 2));
    aBad[17] = 15;
    Handle(c, { aBad, VoiceFrame(99, kStereo44100, Bytes(16, 3)) });
    EXPECT_EQ(c->GetVoiceStream()->GetAudioFrequency(), 22050);
    EXPECT_EQ(c->GetVoiceFrames().GetDataSize(), 0u);
    EXPECT_EQ(m->GetUserStreamConnection(99), nullptr);
}

// The gains: r / ((clamp(|d|, r, 1000) - r) × f + r), then the side s = e|e| from the listener's
// +X; no side at zero distance, no attenuation where the denominator is 0; always within 0.2 .. 1
TEST(ZVBINVoicePanning, FollowsDistanceAndSideAndStaysFinite)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float h = std::sqrt(0.5f);
    const struct { Vector3 vSource; float r, f; float fLeft, fRight; } aCases[] = {
        { Vector3(0.0f, 0.0f, 0.0f),      1.0f, 1.0f,  1.0f, 1.0f },       // zero distance
        { Vector3(0.0f, 0.0f, 0.0f),      0.0f, 1.0f,  1.0f, 1.0f },       // and no reference distance
        { Vector3(5.0f, 0.0f, 0.0f),      0.0f, 0.0f,  0.2f, 1.0f },       // no attenuation, on the right
        { Vector3(2.0f, 0.0f, 0.0f),      1.0f, 1.0f,  0.2f, 1.0f },       // gain 0.5
        { Vector3(-1.0f, 0.0f, 0.0f),     1.0f, 1.0f,  1.0f, 0.2f },       // on the left at r
        { Vector3(0.0f, 0.0f, -3.0f),     1.0f, 1.0f,  1.0f / 3.0f, 1.0f / 3.0f },
        { Vector3(h, 0.0f, -h),           1.0f, 1.0f,  0.5f, 1.0f },       // 45 degrees right: s = 0.5
        { Vector3(0.0f, 0.0f, -5000.0f),  1.0f, 1.0f,  0.2f, 0.2f },       // beyond 1000: gain 1/1000
        { Vector3(0.0f, 0.0f, -10.0f),    2000.0f, 1.0f, 1.0f, 1.0f },     // reference beyond the maximum
        { Vector3(fNaN, 0.0f, 0.0f),      1.0f, 1.0f,  1.0f, 1.0f },
    };
    int iCase = 0;
    for (const auto &t : aCases)
    {
        SCOPED_TRACE(iCase++);
        float l = -1.0f, r = -1.0f;
        ZVBINRequest::ComputeVoicePanning(t.vSource, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), t.r, t.f, l, r);
        EXPECT_TRUE(std::isfinite(l) && std::isfinite(r));
        EXPECT_NEAR(l, t.fLeft, 1e-5f);
        EXPECT_NEAR(r, t.fRight, 1e-5f);
    }
}

// The listener of a played block: the game's audio listener, else the default user's active
// camera, else none (no panning); a source that is the listener itself gives finite full gains
TEST_F(ZVBINVoiceTest, ListenerIsTheAudioListenerElseTheActiveCamera)
{
    ObjectFactory *pFactory = k.GetObjectFactory();
    Object *pSource = pFactory->CreateObject(Object::kTypeDummy, 0x80000010u);
    Object *pListener = pFactory->CreateObject(Object::kTypeDummy, 0x80000011u);
    Object *pCamera = pFactory->CreateObject(Object::kTypeCamera, 0x80000012u);
    ASSERT_TRUE(pSource && pListener && pCamera);
    pSource->GetTransform().SetTranslation(Vector3(2.0f, 0.0f, 0.0f), Transform::kGlobalSpace);
    pCamera->GetTransform().SetTranslation(Vector3(4.0f, 0.0f, 0.0f), Transform::kGlobalSpace);
    GamePlayer *pSender = g->GetPlayer(7);
    GamePlayer *pDefault = g->GetDefaultPlayer();
    ASSERT_NE(pDefault, nullptr);
    ZVBINRequest *c = Connection(true);
    Handle(c, { VoiceFrame(7, kMono22050, Bytes(32, 1)) });        // sets the stream up
    ASSERT_NE(c->GetVoiceStream(), nullptr);

    const struct { Object *pSourceObject; Object *pGlobal; Object *pActive; float fLeft, fRight; } aCases[] = {
        { pSource, pListener, pCamera, 0.2f, 1.0f },                // the listener at 0: the source 2 to its right
        { pSource, nullptr,   pCamera, 1.0f, 0.2f },                // the camera at 4: 2 to its left
        { pSource, nullptr,   nullptr, 1.0f, 1.0f },                // nobody listens: no panning
        { nullptr, pListener, pCamera, 1.0f, 1.0f },                // no sound source: no panning
        { pSource, pSource,   nullptr, 1.0f, 1.0f },                // the source hears itself
    };
    int iCase = 0;
    for (const auto &t : aCases)
    {
        SCOPED_TRACE(iCase++);
        pSender->SetSoundSourceObject(t.pSourceObject);
        g->SetGlobalAudioListenerObject(t.pGlobal);
        pDefault->SetActiveCamera(t.pActive);
        c->GetVoiceStream()->SetAudioPanning(0.5f, 0.5f);
        Handle(c, { VoiceFrame(7, kMono22050, Bytes(32, 2)) });
        const std::pair<float, float> p = Panning(*c->GetVoiceStream());
        EXPECT_NEAR(p.first, t.fLeft, 1e-4f);
        EXPECT_NEAR(p.second, t.fRight, 1e-4f);
    }
    pSender->SetSoundSourceObject(nullptr);
    g->SetGlobalAudioListenerObject(nullptr);
    pDefault->SetActiveCamera(nullptr);
    pSource->Release();
    pListener->Release();
    pCamera->Release();
}
