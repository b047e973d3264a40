/*
 * Checks the relay's frame code both ways: the writers against bytes typed by hand, and the parser
 * for splitting, size limits and routing. A frame is a 17-byte header (tag, kind, payload length,
 * sender, target) followed by its payload. Parsed frames end up in one of three buffers, in
 * another connection's outgoing queue, or nowhere, and the tests tell these apart mainly by byte
 * counts. The parser reports how many bytes it used and leaves their removal to the caller. In the
 * server tests a sender has to be registered on the connection its frames arrive on before they
 * count as its messages.
 */
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"

#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

// Typed by hand: a voice block of 4 bytes from user 7 (22050 Hz, mono)
const char *const kVoiceFrame = "51585335 4e 0c000000 07000000 00000000" "04000000 22560100 01020304";
// A user message to user 1 from user 3: model "Mdl", handler "onPing", one number (1.0)
const char *const kRecord = "1f00 11 01000000 04000000 4d646c00 02 09 07000000 6f6e50696e6700 08 0000803f";
// The length 0x21 is 33: the record's 2 length bytes plus the 31 (0x1f) bytes they announce.
// Changing the record's text or arguments means changing both lengths.
const char *const kMessageHeader = "51585335 4d 21000000 03000000 01000000";

Buffer BufferOf( const RelayBytes &a )
{
    Buffer b;
    b.AddData(uint32_t(a.size()), a.data());
    return b;
}

RelayBytes Cat( std::initializer_list<RelayBytes> l )
{
    RelayBytes a;
    for (const RelayBytes &x : l) a.insert(a.end(), x.begin(), x.end());
    return a;
}

// GoogleTest builds a new fixture for each test, so the buffers and the connection's flags carry
// over only between Parse calls of one test. Loops over cases have to reset what they compare.
class ZVBINFrameTest : public ZvbinFixture
{
protected:
    // Made with Connection(false), an accepted connection; Connection(true) makes one opened from
    // this side, which the fan-out treats differently.
    ZVBINRequest *c = nullptr;
    // Receives bare records without their frame header, while session and voice receive whole
    // frames. The 50-byte message frame therefore adds 33 bytes here, and an empty session frame
    // adds 17 to session.
    CommandBuffer ai;
    Buffer session, voice;

    void SetUp( ) override
    {
        ZvbinFixture::SetUp();
        c = Connection(false);
    }
    // Parses a temporary copy, so an unused tail is lost with it and cannot be completed by a
    // later call; ByteByByteSplitDeliversOnce keeps its own buffer for that reason. Output is
    // appended to the three buffers. Without p the frames arrive on c.
    uint32_t Parse( const RelayBytes &a, ZVBINRequest *p = nullptr )
    {
        Buffer b = BufferOf(a);
        return ParseZVBINFrames(p ? *p : *c, b, &ai, &session, &voice);
    }
};

} // namespace

// Writers ----------------------------------------------------------------------------------------

TEST_F(ZVBINFrameTest, WritersProduceTheHandTypedFrames)
{
    Buffer oAudio, oOut;
    const uint8_t aSamples[] = { 1, 2, 3, 4 };
    oAudio.AddData(4, aSamples);
    // The last argument packs the channel count above the low 16 bits and the sample rate in them:
    // 1 * 65536 + 22050 = 87586 = 0x00015622, which is 22 56 01 00 on the wire.
    EXPECT_TRUE(WriteZVBINStreamFrame(oAudio, oOut, m, 7, 1 * 65536 + 22050));
    EXPECT_EQ(HexOf(oOut), Hex(FromHex(kVoiceFrame)));
    // The audio may be the output itself
    EXPECT_TRUE(WriteZVBINStreamFrame(oAudio, oAudio, m, 7, 1 * 65536 + 22050));
    EXPECT_EQ(HexOf(oAudio), Hex(FromHex(kVoiceFrame)));

    CommandBuffer oRecords;
    const RelayBytes aRecord = FromHex(kRecord);
    oRecords.AddData(uint32_t(aRecord.size()), aRecord.data());
    // A second copy behind the first shows that one call takes exactly one record: the cursor
    // stops at 33, then at 66 after the call without an output.
    oRecords.AddData(uint32_t(aRecord.size()), aRecord.data());
    Buffer oFrame;
    EXPECT_TRUE(WriteZVBINMessageFrame(&oFrame, m, oRecords, 3, 1));
    EXPECT_EQ(oRecords.GetReadCursorPosition(), aRecord.size());
    EXPECT_EQ(HexOf(oFrame), Hex(Cat({ FromHex(kMessageHeader), aRecord })));
    // The test peer's codec builds the same record and reads the same frame
    EXPECT_EQ(Hex(Record(17, 1, "Mdl", "onPing", { Number(1.0f) })), Hex(aRecord));
    RelayBytes aWire(oFrame.GetData(), oFrame.GetData() + oFrame.GetDataSize());
    std::vector<RelayFrame> aFrames;
    Split(aWire, aFrames, 0);
    ASSERT_EQ(aFrames.size(), 1u);
    EXPECT_EQ(aFrames[0].cKind, 'M');
    EXPECT_EQ(aFrames[0].iSender, 3u);
    EXPECT_EQ(Hex(aFrames[0].aPayload), Hex(aRecord));
    // Without an output the record is skipped
    EXPECT_TRUE(WriteZVBINMessageFrame(nullptr, m, oRecords, 3, 1));
    EXPECT_EQ(oRecords.GetReadCursorPosition(), 2 * aRecord.size());
}

TEST_F(ZVBINFrameTest, BroadcastLeavesTheCursorOnTheRecord)
{
    CommandBuffer oRecords;
    const RelayBytes aRecord = Record(34, 10, "Mdl", "onHit", { Boolean(true) });
    oRecords.AddData(uint32_t(aRecord.size()), aRecord.data());
    Buffer oFrame;
    // The result says whether the cursor moved past the record. It is false for this type 34
    // record, which is framed but stays at the cursor, so a caller that loops until the records
    // run out must advance it itself.
    EXPECT_FALSE(WriteZVBINMessageFrame(&oFrame, m, oRecords, 1, 10));
    EXPECT_EQ(oRecords.GetReadCursorPosition(), 0u);
    EXPECT_EQ(HexOf(oFrame), Hex(Frame("QXS5", 'B', 1, 10, aRecord)));
    // A cut record frames nothing and moves to the end
    CommandBuffer oCut;
    // Five bytes hold the length prefix but not the bytes it announces. The call still returns
    // true, so success alone doesn't mean that a frame was written; the output's size does.
    oCut.AddData(5, aRecord.data());
    Buffer oNone;
    EXPECT_TRUE(WriteZVBINMessageFrame(&oNone, m, oCut, 1, 10));
    EXPECT_EQ(oNone.GetDataSize(), 0u);
    EXPECT_EQ(oCut.GetReadCursorPosition(), 5u);
}

// Reader: splitting and size checks --------------------------------------------------------------

TEST_F(ZVBINFrameTest, ReaderTable)
{
    // With an empty payload the frame is just its header, hence the 17 in the session column for
    // each row that delivers one.
    const RelayBytes aPing = Frame("QXS5", 'S', 1, 256, { });
    const RelayBytes aRecord = FromHex(kRecord);
    const RelayBytes aMessage = Cat({ FromHex(kMessageHeader), aRecord });
    // The whole header and 3 of the 33 payload bytes: the length is known and valid, but the frame
    // has to wait without an error.
    const RelayBytes aHalf(aMessage.begin(), aMessage.begin() + 20);
    RelayBytes aNoZero = aRecord;
    // The record ends with a tag byte and a 4-byte number, so the sixth byte from the end is the
    // handler text's terminator and the fifth is the number's tag.
    aNoZero[aNoZero.size() - 6] = 'x';                                  // the handler text loses its 0
    RelayBytes aTag11 = aRecord;
    aTag11[aTag11.size() - 5] = 11;                                     // the second argument's tag
    RelayBytes aLongName = aRecord;
    // Byte 7 starts the model name's length, after the 2-byte record length, the type and the
    // 4-byte id. It grows from 4 to 64, more than the 33-byte record can hold.
    aLongName[7] = 0x40;                                                // the model name runs past the record
    // Builds a header alone. An error on such a row shows that the announced length is judged
    // before any payload arrives; otherwise the parser would just wait for more.
    auto Big = []( char cKind, uint32_t L ) { return Header("QXS5", cKind, L, 1, 0); };
    struct Case { const char *pName; RelayBytes a; uint64_t iConsumed; bool bError; size_t iAI, iSession, iVoice; };
    // Consumed bytes include skipped garbage: 3 stray bytes and a ping give 20. A possible start
    // of a tag is kept, so the row ending in aabb515853 uses 17 + 2 and leaves 3. A bad frame is
    // not consumed, but good ones before it are, hence 17 together with an error. For L =
    // 0xFFFFFFF0, adding the 17 header bytes in 32 bits would wrap to 1, so a size check must not
    // rely on that sum.
    const Case aCases[] = {
        { "one and a half frames",  Cat({ aMessage, aHalf }),              aMessage.size(), false, aRecord.size(), 0, 0 },
        { "QXN5 on a QXS5 side",    Frame("QXN5", 'S', 1, 256, { }),       17, false, 0, 17, 0 },
        { "garbage before a tag",   Cat({ FromHex("00ff51"), aPing }),     20, false, 0, 17, 0 },
        { "3 tag bytes at the end", Cat({ aPing, FromHex("aabb515853") }), 19, false, 0, 17, 0 },
        { "short of a header",      Cat({ FromHex("aa"), Big('S', 0) }) , 18, false, 0, 17, 0 },
        { "unknown kind skipped",   Cat({ Frame("QXS5", 'Z', 1, 0, { 1, 2, 3 }), aPing }), 37, false, 0, 17, 0 },
        { "voice frame",            FromHex(kVoiceFrame),                  29, false, 0, 0, 29 },
        { "'M' one past its cap",   Big('M', 65538),                       0, true, 0, 0, 0 },
        { "'N' one past its cap",   Big('N', (1u << 20) + 9),              0, true, 0, 0, 0 },
        { "'S' one past its cap",   Big('S', 65537),                       0, true, 0, 0, 0 },
        { "unknown one past its cap", Big('Z', 65537),                     0, true, 0, 0, 0 },
        { "L = 0xFFFFFFF0",         Big('Z', 0xFFFFFFF0u),                 0, true, 0, 0, 0 },
        { "'N' whose D disagrees",  Frame("QXS5", 'N', 7, 0, FromHex("05000000 22560100 01020304")), 0, true, 0, 0, 0 },
        { "'B' shorter than 7",     Frame("QXS5", 'B', 1, 10, FromHex("0400 22 0a00")), 0, true, 0, 0, 0 },
        { "'M' of type 34",         Frame("QXS5", 'M', 1, 1, Record(34, 1, "", "on", { })), 0, true, 0, 0, 0 },
        { "'M' with a longer L",    Frame("QXS5", 'M', 1, 1, Cat({ aRecord, { 0 } })), 0, true, 0, 0, 0 },
        { "model name past the record", Frame("QXS5", 'M', 1, 1, aLongName), 0, true, 0, 0, 0 },
        { "argument tag 11",        Frame("QXS5", 'M', 1, 1, aTag11),      0, true, 0, 0, 0 },
        { "text without its 0",     Frame("QXS5", 'M', 1, 1, aNoZero),     0, true, 0, 0, 0 },
        { "good frame, then a bad one", Cat({ aPing, Big('S', 65537) }),  17, true, 0, 17, 0 },
    };
    for (const Case &t : aCases)
    {
        SCOPED_TRACE(t.pName);
        ai.Empty(false); session.Empty(false); voice.Empty(false);
        // A row with an error leaves the connection closed as well, so both flags are cleared
        // before the next row.
        c->SetError(false); c->SetClosed(false);
        EXPECT_EQ(Parse(t.a), t.iConsumed);
        EXPECT_EQ(c->HasError(), t.bError);
        EXPECT_EQ(c->IsClosed(), t.bError);
        EXPECT_EQ(ai.GetDataSize(), t.iAI);
        EXPECT_EQ(session.GetDataSize(), t.iSession);
        EXPECT_EQ(voice.GetDataSize(), t.iVoice);
    }
}

TEST_F(ZVBINFrameTest, ByteByByteSplitDeliversOnce)
{
    const RelayBytes a = Cat({ FromHex(kVoiceFrame), Frame("QXS5", 'M', 3, 1, FromHex(kRecord)) });
    Buffer b;
    for (uint8_t x : a)
    {
        b.AddData(1, &x);
        const uint32_t n = ParseZVBINFrames(*c, b, &ai, &session, &voice);
        ASSERT_LE(n, b.GetDataSize());
        // Without this removal the voice frame, complete at byte 29, would be parsed and delivered
        // again with each further byte.
        b.RemoveLeft(n);
    }
    EXPECT_EQ(b.GetDataSize(), 0u);
    EXPECT_EQ(HexOf(voice), Hex(FromHex(kVoiceFrame)));
    EXPECT_EQ(HexOf(ai), Hex(FromHex(kRecord)));
    EXPECT_FALSE(c->HasError());
}

TEST_F(ZVBINFrameTest, SessionFramesResetTheIdleState)
{
    c->SetIdleCount(2);
    c->SetWaiting(true);
    // Puts the timer 30 s back, so the final bound of 5 s can hold only if the parsed frame
    // restarted it.
    c->GetIdleTimer().Backdate(30);
    c->GetIdleTimer().Update();
    EXPECT_EQ(Parse(Frame("QXS5", 'Y', 1, 512, { })), 17u);
    EXPECT_EQ(c->GetIdleCount(), 0u);
    EXPECT_FALSE(c->IsWaiting());
    c->GetIdleTimer().Update();
    EXPECT_LT(c->GetIdleTimer().GetElapsed(), 5.0f);
}

// Reader: routing --------------------------------------------------------------------------------

TEST_F(ZVBINFrameTest, BroadcastReachesPlayersByPeerVersion)
{
    // Version 1: every local player (the default one, 0, too), each as a user message to it;
    // version 2: only the local players of scene 10. Never the distant player 7, of scene 10: a
    // message to it would go back out to the relay.
    const RelayBytes aRecord = Record(34, 10, "Mdl", "onHit", { Number(2.0f) });
    struct Case { uint8_t iVersion; std::vector<uint32_t> aUsers; };
    for (const Case &t : { Case { 1, { 0, 1, 2 } }, Case { 2, { 1 } } })
    {
        SCOPED_TRACE(int(t.iVersion));
        ai.Empty(false);
        c->SetClientSideVersion(t.iVersion);
        ASSERT_EQ(Parse(Frame("QXS5", 'B', 9, 10, aRecord)), 17 + aRecord.size());
        // One copy of the record per receiving user: three for version 1, one for version 2.
        ASSERT_EQ(ai.GetDataSize(), t.aUsers.size() * aRecord.size());
        for (size_t i = 0; i < t.aUsers.size(); ++i)
        {
            RelayBytes a(ai.GetData() + i * aRecord.size(), ai.GetData() + (i + 1) * aRecord.size());
            RelayBytes aExpected = aRecord;
            // The expected copy differs from the broadcast in type and id alone: byte 2 goes from
            // 34 to 17, and bytes 3 to 6, little-endian, from scene 10 to the user's id. The ids
            // here fit in the lowest byte.
            aExpected[2] = 17;
            aExpected[3] = uint8_t(t.aUsers[i]); aExpected[4] = aExpected[5] = aExpected[6] = 0;
            EXPECT_EQ(Hex(a), Hex(aExpected));
        }
    }
}

TEST_F(ZVBINFrameTest, UserMessageGoesToALocalPlayerARouteOrNowhere)
{
    m->SetServer(true);
    int a[2];
    ASSERT_TRUE(Socket_Posix::CreatePair(a));
    ZVBINRequest *pRoute = Connection(false, a[0]);
    m->RegisterUserConnection(pRoute, 42);
    m->RegisterUserConnection(c, 9);                                // the sender of the frames
    const RelayBytes aToLocal = Frame("QXS5", 'M', 9, 1, Record(17, 1, "Mdl", "onPing", { }));
    const RelayBytes aToRoute = Frame("QXS5", 'M', 9, 42, Record(17, 42, "Mdl", "onPing", { }));
    const RelayBytes aToNobody = Frame("QXS5", 'M', 9, 43, Record(17, 43, "Mdl", "onPing", { }));
    // The three frames differ only in the target id, so their sizes are equal. The one for user
    // 43, who has no route, is consumed like the others and raises no error.
    EXPECT_EQ(Parse(Cat({ aToLocal, aToRoute, aToNobody })), aToLocal.size() * 3);
    EXPECT_EQ(ai.GetDataSize(), aToLocal.size() - 17);
    // The routed frame leaves unchanged, once
    EXPECT_EQ(pRoute->GetOutgoingSize(), aToRoute.size());
    EXPECT_TRUE(pRoute->Send());
    // The 8 spare bytes let recv return more than one frame's size if anything extra had been
    // sent, which an exact buffer would hide.
    RelayBytes aGot(aToRoute.size() + 8);
    EXPECT_EQ(::recv(a[1], aGot.data(), aGot.size(), MSG_DONTWAIT), ssize_t(aToRoute.size()));
    aGot.resize(aToRoute.size());
    EXPECT_EQ(Hex(aGot), Hex(aToRoute));
    ::close(a[1]);
    // A client forwards nothing
    m->SetServer(false);
    Parse(aToRoute);
    EXPECT_EQ(pRoute->GetOutgoingSize(), 0u);
}

// A server takes a peer's messages only from the user bound to the connection they came on:
// others (the host's own user, another peer's, nobody's) are neither delivered nor relayed nor
// fanned out; the first of them is posted for the update to log, once per connection
TEST_F(ZVBINFrameTest, ServerDropsMessagesOfSendersNotBoundToTheConnection)
{
    m->SetServer(true);
    ZVBINRequest *pOther = Connection(false);
    m->RegisterUserConnection(pOther, 42);
    m->RegisterUserConnection(c, 9);
    pOther->SetServerSideVersion(2);
    struct Case { uint32_t iSender; bool bBound; };
    // User 0 comes first because the warning checked after the loop must name the first dropped
    // sender. The bound user 9 comes last, showing that earlier drops don't block the connection.
    for (const Case &t : { Case { 0, false }, Case { 1, false }, Case { 42, false }, Case { 77, false }, Case { 9, true } })
    {
        SCOPED_TRACE(t.iSender);
        ai.Empty(false);
        const RelayBytes aToLocal = Frame("QXS5", 'M', t.iSender, 1, Record(17, 1, "Mdl", "onPing", { }));
        const RelayBytes aToRoute = Frame("QXS5", 'M', t.iSender, 42, Record(17, 42, "Mdl", "onPing", { }));
        const RelayBytes aBroadcast = Frame("QXS5", 'B', t.iSender, 10, Record(34, 10, "Mdl", "onHit", { }));
        const RelayBytes aAll = Frame("QXS5", 'C', t.iSender, 0, Record(17, 0, "Mdl", "onHit", { }));
        const RelayBytes aFrames = Cat({ aToLocal, aToRoute, aBroadcast, aAll });
        // The other connection's queue is not emptied between cases, so growth is compared rather
        // than size.
        const uint32_t iQueued = pOther->GetOutgoingSize();
        EXPECT_EQ(Parse(aFrames), aFrames.size());                   // consumed: the connection stays
        EXPECT_FALSE(c->IsClosed());
        EXPECT_EQ(ai.GetDataSize() != 0, t.bBound);
        EXPECT_EQ(pOther->GetOutgoingSize() != iQueued, t.bBound);
    }
    String s;
    ASSERT_TRUE(c->TakePostedWarning(s));
    EXPECT_EQ(std::string(s.GetSafeBuffer()), "Relay message of user 0 dropped: not bound to this connection");
    EXPECT_FALSE(c->TakePostedWarning(s));
    // The update logs what the thread posted
    Parse(Frame("QXS5", 'M', 0, 1, Record(17, 1, "Mdl", "onPing", { })), pOther);
    ZvbinLogLines().clear();
    m->Update();
    // Exactly one line is expected: the warning posted on c was already taken above, which leaves
    // the one from pOther.
    EXPECT_EQ(ZvbinLogLines(), std::vector<std::string>{ "116:Relay message of user 0 dropped: not bound to this connection" });
}

TEST_F(ZVBINFrameTest, ServerFansBroadcastsOutToOtherAcceptedMessageConnections)
{
    m->SetServer(true);
    ZVBINRequest *pOther = Connection(false);
    ZVBINRequest *pVoiceOnly = Connection(false);
    pVoiceOnly->SetConnectionKind(ZVBINRequest::kKindVoice);
    ZVBINRequest *pOwn = Connection(true);
    ZVBINRequest *pClosed = Connection(false);
    pClosed->SetClosed(true);
    // All four get the same version, so what sets them apart is their kind, who opened them and
    // whether they are closed.
    for (ZVBINRequest *p : { pOther, pVoiceOnly, pOwn, pClosed }) p->SetServerSideVersion(2);
    m->RegisterUserConnection(c, 9);                                // the sender of the frames
    const RelayBytes aB = Frame("QXS5", 'B', 9, 10, Record(34, 10, "Mdl", "onHit", { }));
    const RelayBytes aC = Frame("QXS5", 'C', 9, 0, Record(17, 0, "Mdl", "onHit", { }));
    Parse(Cat({ aB, aC }));
    // Both frames are queued whole, headers included, whereas local delivery strips the header.
    EXPECT_EQ(pOther->GetOutgoingSize(), aB.size() + aC.size());
    EXPECT_EQ(c->GetOutgoingSize(), 0u);
    EXPECT_EQ(pVoiceOnly->GetOutgoingSize(), 0u);
    EXPECT_EQ(pOwn->GetOutgoingSize(), 0u);
    EXPECT_EQ(pClosed->GetOutgoingSize(), 0u);
    // 'C' on a connection opened here is not fanned out; 'B' is
    ZVBINRequest *pFromHere = Connection(true);
    m->SetServer(true);
    Parse(aC, pFromHere);
    EXPECT_EQ(pOther->GetOutgoingSize(), aB.size() + aC.size());
}
