/*
 * Exercises one relay connection over a local socket pair, with the test holding the far end and
 * playing the peer. Most tests run on a single thread and take both roles in turn: queueing,
 * collecting and handling as the update does, Send and Receive as the relay thread does. Outgoing
 * bytes are checked by draining the far end. Incoming ones are written there, read by Receive into
 * the set being filled, and reach the getters once a Take call has flipped the sets. Two tests go
 * further, one with real threads and an echo peer, the other with the relay test server.
 */
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/HangBound.h"
#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

// What the peer end of a pair holds now (waits at most 200 ms for the first byte)
RelayBytes Drain( int iSocket )
{
    RelayBytes a;
    pollfd p = { iSocket, POLLIN, 0 };
    // A timeout gives an empty result, which the tests read as nothing sent; such a check costs
    // the full 200 ms.
    if (::poll(&p, 1, 200) <= 0) return a;
    // The loop below ends at -1 when no more bytes are waiting and at 0 when the other end has
    // closed. Both look the same to the caller, so a test that needs to see the close does its own
    // recv afterwards.
    uint8_t aChunk[65536];
    ssize_t n;
    while ((n = ::recv(iSocket, aChunk, sizeof(aChunk), MSG_DONTWAIT)) > 0) a.insert(a.end(), aChunk, aChunk + n);
    return a;
}

// Holds a lock on another thread until released
class LockHolder
{
public:
    // The lock is taken and released on the same helper thread, and the constructor returns once
    // bHeld is set, so the caller's next statement meets a lock that is really held. Another
    // thread is needed because trying a lock one already holds succeeds on a recursive mutex and
    // is undefined on a std::mutex.
    explicit LockHolder( Thread::Mutex &o ) : oThread([&o, this] { o.Lock(); bHeld = true; while (!bRelease) std::this_thread::yield(); o.Unlock(); })
    {
        while (!bHeld) std::this_thread::yield();
    }
    // The same hand-shake for the send lock, whose methods are spelled in lower case.
    explicit LockHolder( ZVBINRequest::SendLock &o ) : oThread([&o, this] { o.lock(); bHeld = true; while (!bRelease) std::this_thread::yield(); o.unlock(); })
    {
        while (!bHeld) std::this_thread::yield();
    }
    // bRelease has to be set before the join, or the helper would spin forever and the join would
    // not return. After the destructor the lock is free again.
    ~LockHolder( ) { bRelease = true; oThread.join(); }

private:
    // Declared before oThread because members are initialised in this order: the helper thread
    // starts in the constructor's initialiser list and touches both flags at once.
    std::atomic<bool> bHeld { false }, bRelease { false };
    std::thread oThread;
};

class ZVBINRequestTest : public ZvbinFixture
{
protected:
    // a[0] is handed to the connection, which closes it; a[1] stays with the test. A test that
    // closes a[1] or gives it away sets it to -1, so that TearDown does not close a descriptor
    // number twice.
    int a[2] = { -1, -1 };
    ZVBINRequest *c = nullptr;

    void SetUp( ) override
    {
        ZvbinFixture::SetUp();
        ASSERT_TRUE(Socket_Posix::CreatePair(a));
        // False makes this an accepted connection, the server's side of a peer; true stands for
        // one opened from here.
        c = Connection(false, a[0]);
    }
    void TearDown( ) override
    {
        if (a[1] >= 0) ::close(a[1]);
        ZvbinFixture::TearDown();
    }
};

} // namespace

TEST_F(ZVBINRequestTest, LoopBackDeliversAtTheNextUpdateWithoutASocket)
{
    ZVBINRequest *pOwn = Connection(true);
    m->SetServer(true);
    ASSERT_TRUE(pOwn->IsLoopBack());
    EXPECT_FALSE(c->IsLoopBack());
    const RelayBytes aRecord = Record(34, 10, "Mdl", "onHit", { });
    const RelayBytes aFrame = Frame("QXS5", 'B', 1, 10, aRecord);
    const RelayBytes aVoice = Frame("QXS5", 'N', 1, 0, VoiceBlock(22050, { 1, 2 }));
    pOwn->QueueOutgoingFrame(uint32_t(aFrame.size()), aFrame.data());
    pOwn->QueueOutgoingStreamData(uint32_t(aVoice.size()), aVoice.data());
    // Nothing waits to be sent: queueing has already put the frame and the voice block among the
    // incoming data, where the Take calls find them.
    EXPECT_EQ(pOwn->GetOutgoingSize(), 0u);
    EXPECT_TRUE(pOwn->TakeAIMessages());
    // Messages arrive as the bare record with the 17-byte header taken off, while the voice and
    // session sets checked below keep their frames whole.
    EXPECT_EQ(HexOf(pOwn->GetAIMessages()), Hex(aRecord));
    EXPECT_TRUE(pOwn->TakeVoiceFrames());
    EXPECT_EQ(HexOf(pOwn->GetVoiceFrames()), Hex(aVoice));
    // A request reaches this process's own session frames without a socket
    EXPECT_TRUE(pOwn->SendRequest(false, 0, 256, 1));
    EXPECT_EQ(pOwn->GetOutgoingSize(), 0u);
    EXPECT_TRUE(pOwn->TakeSessionFrames());
    // The header in order: 4 bytes of tag, the kind 'S' (53), payload length 0, sender 1 and
    // target 256, each number little-endian, so 256 reads 00 01 00 00. That makes 17 bytes.
    EXPECT_EQ(HexOf(pOwn->GetSessionFrames()), "51585335" "53" "00000000" "01000000" "00010000");
}

TEST_F(ZVBINRequestTest, PeersBelowVersion2ReadTheirUserInTheTargetField)
{
    const RelayBytes aFrame = Frame("QXS5", 'B', 1, 10, Record(34, 10, "Mdl", "onHit", { }));
    // The first 13 bytes stop just before the target field (4 tag + 1 kind + 4 length + 4 sender),
    // so the user's id lands right behind them and 17 bytes go out.
    const RelayBytes aHead(aFrame.begin(), aFrame.begin() + 13);
    struct Case { const char *pName; uint8_t iVersion; bool bRegistered; const RelayBytes *pGiven; uint32_t iTarget; };
    const Case aCases[] = {
        { "version 1, user 9",         1, true,  &aFrame, 9 },
        { "version 0, user 9",         0, true,  &aFrame, 9 },
        { "version 1, nobody",         1, false, &aFrame, 0xFFFFFFFFu },
        { "version 2 unchanged",       2, true,  &aFrame, 10 },
        { "13 bytes get the id",       1, true,  &aHead,  9 },
    };
    for (const Case &t : aCases)
    {
        SCOPED_TRACE(t.pName);
        c->SetServerSideVersion(t.iVersion);
        // The binding outlasts a case, so the case without a user has to remove 9 explicitly; its
        // target then goes out as 0xFFFFFFFF.
        if (t.bRegistered) m->RegisterUserConnection(c, 9); else m->UnregisterUser(9);
        c->QueueOutgoingFrame(uint32_t(t.pGiven->size()), t.pGiven->data());
        EXPECT_TRUE(c->Send());
        const RelayBytes aGot = Drain(a[1]);
        ASSERT_EQ(aGot.size(), t.pGiven == &aHead ? 17u : aFrame.size());
        EXPECT_EQ(GetU32(aGot, 13), t.iTarget);
        // Just the 4 bytes at offset 13 may change: what stands before them is compared here, the
        // payload from offset 17 on below.
        EXPECT_TRUE(std::equal(aGot.begin(), aGot.begin() + 13, aFrame.begin()));
        if (aGot.size() > 17) { EXPECT_TRUE(std::equal(aGot.begin() + 17, aGot.end(), aFrame.begin() + 17)); }
    }
}

// One hand-off: the collection that finds its set empty and the thread's set holding frames flips
// the switch and takes those frames at once
// A flushed message framed straight into the queue: the same bytes, cursor and result as
// WriteZVBINMessageFrame gives, for a whole user message, a broadcast (the cursor stays), a cut
// record and a record behind others
TEST_F(ZVBINRequestTest, MessageFramesQueuedInPlaceMatchTheWriter)
{
    const RelayBytes aUser = Record(17, 42, "Mdl", "onTalk", { Number(3.0f), Text("hi") });
    const RelayBytes aScene = Record(34, 10, "Mdl", "onHit", { });
    struct Case { const char *pName; RelayBytes aRecords; uint32_t iCursor; };
    const Case aCases[] = {
        { "user message", aUser, 0 },
        { "broadcast", aScene, 0 },
        { "cut record", RelayBytes(aUser.begin(), aUser.end() - 3), 0 },
        { "behind another", [&] { RelayBytes a = aScene; a.insert(a.end(), aUser.begin(), aUser.end()); return a; }(), uint32_t(aScene.size()) },
    };
    for (const Case &t : aCases)
    {
        SCOPED_TRACE(t.pName);
        // Two buffers with the same records and cursor, because each of the two calls moves the
        // read cursor of the buffer it is given.
        CommandBuffer oQueued, oWritten;
        for (CommandBuffer *b : { &oQueued, &oWritten })
        {
            b->AddData(uint32_t(t.aRecords.size()), t.aRecords.data());
            // In the last case the cursor starts behind the broadcast, so the user message is the
            // record that gets framed.
            b->SetReadCursorPosition(t.iCursor);
        }
        Buffer oExpected;
        const bool bExpected = WriteZVBINMessageFrame(&oExpected, m, oWritten, 5, 42);
        EXPECT_EQ(c->QueueMessageFrame(oQueued, 5, 42), bExpected);
        EXPECT_EQ(oQueued.GetReadCursorPosition(), oWritten.GetReadCursorPosition());
        EXPECT_EQ(c->GetOutgoingSize(), oExpected.GetDataSize());
        EXPECT_TRUE(c->Send());
        EXPECT_EQ(Hex(Drain(a[1])), HexOf(oExpected));
    }
    // Past the queue's cap the connection closes and the record is skipped
    RelayBytes aBlock(1u << 20, 0x55);
    // Seven blocks of 1,048,576 bytes and one of 1,048,536 make 8,388,568 bytes, which the queue
    // still accepts. The next frame, a 17-byte header and its record, no longer fits.
    for (int i = 0; i < 7; ++i) c->QueueOutgoingStreamData(uint32_t(aBlock.size()), aBlock.data());
    c->QueueOutgoingStreamData(uint32_t(aBlock.size() - 40), aBlock.data());
    ASSERT_FALSE(c->IsClosed());
    CommandBuffer oLast;
    oLast.AddData(uint32_t(aUser.size()), aUser.data());
    // The result is true although the frame was not queued: the record counts as used up and the
    // cursor stands behind it, so a caller working through its records still moves on.
    EXPECT_TRUE(c->QueueMessageFrame(oLast, 5, 42));
    EXPECT_EQ(oLast.GetReadCursorPosition(), aUser.size());
    EXPECT_TRUE(c->IsClosed());
}

TEST_F(ZVBINRequestTest, FillSwitchFlipsAndFramesArriveAtTheNextUpdate)
{
    const RelayBytes aPing = Frame("QXS5", 'S', 1, 256, { });
    ASSERT_EQ(::send(a[1], aPing.data(), aPing.size(), 0), ssize_t(aPing.size()));
    // This reads the test's own end, so the ping stays in the socket for Receive; the connection
    // itself has sent nothing yet.
    ASSERT_EQ(Drain(a[1]).size(), 0u);
    EXPECT_TRUE(c->Receive());
    // True means the thread fills set A. The successful collection below turns it to false, and
    // GetSessionFrames then gives the set just taken.
    EXPECT_TRUE(c->GetFillSwitch());
    EXPECT_TRUE(c->TakeSessionFrames());
    EXPECT_FALSE(c->GetFillSwitch());
    EXPECT_EQ(HexOf(c->GetSessionFrames()), Hex(aPing));
    // The thread now fills set B; the next collection flips back
    ASSERT_EQ(::send(a[1], aPing.data(), aPing.size(), 0), ssize_t(aPing.size()));
    EXPECT_TRUE(c->Receive());
    // Handling empties the set in the main thread's hands. While frames remain there a collection
    // does not flip, so this has to come before the next Take.
    c->HandleSessionFrames();
    EXPECT_TRUE(c->TakeSessionFrames());
    EXPECT_TRUE(c->GetFillSwitch());
    EXPECT_EQ(HexOf(c->GetSessionFrames()), Hex(aPing));
    // Nothing new: no flip
    c->HandleSessionFrames();
    EXPECT_FALSE(c->TakeSessionFrames());
    EXPECT_TRUE(c->GetFillSwitch());
}

TEST_F(ZVBINRequestTest, BusyLocksAreSkippedNotWaitedFor)
{
    const RelayBytes aFrame = Frame("QXS5", 'S', 1, 256, { });
    c->QueueOutgoingData(uint32_t(aFrame.size()), aFrame.data());
    {
        LockHolder h(c->GetSendLock());
        // A busy send lock is no failure: Send returns true, writes nothing and leaves the frame
        // queued for the next call.
        EXPECT_TRUE(c->Send());
        EXPECT_EQ(Drain(a[1]).size(), 0u);
    }
    EXPECT_TRUE(c->Send());
    EXPECT_EQ(Drain(a[1]).size(), aFrame.size());

    ASSERT_EQ(::send(a[1], aFrame.data(), aFrame.size(), 0), ssize_t(aFrame.size()));
    EXPECT_TRUE(c->Receive());
    // The switch is true here, so the received frame lies in set A and the main thread holds set
    // B. A flip needs both locks, and holding either one is enough to put it off.
    for (bool bSetA : { false, true })                                  // the set the main thread drains, the thread's
    {
        LockHolder h(c->GetInboundLock(bSetA));
        EXPECT_FALSE(c->TakeSessionFrames()) << bSetA;
        EXPECT_TRUE(c->GetFillSwitch()) << bSetA;                      // no flip without the locks
    }
    EXPECT_TRUE(c->TakeSessionFrames());
}

// Drained queues keep their storage for the next burst, up to a size: after a burst of twice that
// size of voice and of frames has gone out, the storage is given back; a small burst's stays
TEST_F(ZVBINRequestTest, DrainedQueuesKeepLittleStorageAfterABurst)
{
    const RelayBytes aSmall(4096, 0x11), aLarge(2 * ZVBINRequest::kKeptQueueCapacity, 0x22);
    for (const RelayBytes *p : { &aSmall, &aLarge })
    {
        SCOPED_TRACE(p->size());
        c->QueueOutgoingStreamData(uint32_t(p->size()), p->data());
        c->QueueOutgoingData(uint32_t(p->size()), p->data());
        size_t iGot = 0;
        // Draining inside the loop makes room in the socket; without it the large burst would fill
        // the socket and Send could get no further. The count of 1000 bounds the loop if the queue
        // does not empty.
        for (int i = 0; i < 1000 && c->GetOutgoingSize() != 0; ++i)
        {
            ASSERT_TRUE(c->Send());
            iGot += Drain(a[1]).size();
        }
        iGot += Drain(a[1]).size();
        EXPECT_EQ(iGot, 2 * p->size());
        EXPECT_EQ(c->GetOutgoingSize(), 0u);
        // The small burst leaves at least 2 × 4096 = 8192 bytes of storage over both queues; after
        // the large one the two together must hold less than the limit.
        if (p == &aSmall) { EXPECT_GE(c->GetOutgoingStorage(), 2 * aSmall.size()); }
        else { EXPECT_LT(c->GetOutgoingStorage(), uint64_t(ZVBINRequest::kKeptQueueCapacity)); }
    }
}

TEST_F(ZVBINRequestTest, OutgoingCapClosesTheConnection)
{
    RelayBytes aBlock(1u << 20, 0x55);
    for (int i = 0; i < 7; ++i) c->QueueOutgoingStreamData(uint32_t(aBlock.size()), aBlock.data());
    EXPECT_FALSE(c->IsClosed());
    // Voice and frames count against one cap: 7 × 1,048,576 + 1,048,512 = 8,388,544 bytes are
    // accepted, and the further block of 1 MiB closes the connection.
    c->QueueOutgoingData(uint32_t(aBlock.size() - 64), aBlock.data());
    EXPECT_FALSE(c->IsClosed());
    c->QueueOutgoingFrame(uint32_t(aBlock.size()), aBlock.data());
    EXPECT_TRUE(c->IsClosed());
    EXPECT_TRUE(c->HasError());
    // The block that broke the cap is not added, so the queue stays within its limit even after
    // the close.
    EXPECT_LE(c->GetOutgoingSize(), ZVBINRequest::kMaxOutgoing);
}

// A peer's connection on a server says nothing more; a client's connection to its server ends with
// a leave for each of its local players (0, 1 and 2), never for a distant one (7): a server drops a
// request about a user not bound to the connection that sends it.
TEST_F(ZVBINRequestTest, DisconnectSendsTheQueuedFramesLastAndLeavesTheTables)
{
    for (const bool bOpenedHere : { false, true })
    {
        SCOPED_TRACE(bOpenedHere ? "client" : "peer");
        // The first pass uses the accepted connection from SetUp. The second finds c null, as the
        // end of the loop leaves it, and makes an opened one on a new pair.
        if (c == nullptr)
        {
            ASSERT_TRUE(Socket_Posix::CreatePair(a));
            c = Connection(bOpenedHere, a[0]);
        }
        m->RegisterUserConnection(c, 9);
        const RelayBytes aFrame = Frame("QXS5", 'M', 1, 9, Record(17, 9, "Mdl", "onBye", { }));
        c->QueueOutgoingData(uint32_t(aFrame.size()), aFrame.data());
        c->Disconnect();
        EXPECT_FALSE(c->IsConnected());
        EXPECT_EQ(m->GetUserConnection(9), nullptr);
        EXPECT_EQ(m->GetConnectionCount(), 0u);
        RelayBytes aExpected = aFrame;
        if (bOpenedHere)
            for (uint32_t iUser : { 0u, 1u, 2u })
            {
                // Each leave names the departing player as its sender and carries the code in the
                // target field; the leaves follow the queued frame in player order.
                const RelayBytes aLeave = Frame("QXS5", 'S', iUser, kLeave, { });
                aExpected.insert(aExpected.end(), aLeave.begin(), aLeave.end());
            }
        EXPECT_EQ(Hex(Drain(a[1])), Hex(aExpected));
        uint8_t x;
        // Drain has emptied the stream, so 0 here is the end of the connection and not missing
        // data.
        EXPECT_EQ(::recv(a[1], &x, 1, 0), 0);                           // closed behind it
        Memory::Delete(c);
        c = nullptr;
        ::close(a[1]);
        a[1] = -1;
    }
}

TEST_F(ZVBINRequestTest, ReceiveFailsForGoodWhenThePeerCloses)
{
    ::close(a[1]);
    a[1] = -1;
    EXPECT_FALSE(c->Receive());
    EXPECT_TRUE(c->HasError());
    c->CloseSocket();
    EXPECT_FALSE(c->IsConnected());
    EXPECT_FALSE(c->Send());
    Buffer b;
    // An empty buffer gives 0 even without a socket; with one byte to send the same call fails
    // with -1.
    EXPECT_EQ(c->SendBuffer(b), 0);
    b.AddData(1, "x");
    EXPECT_EQ(c->SendBuffer(b), -1);
    EXPECT_EQ(c->ReceiveIntoBuffer(b), -1);
}

TEST_F(ZVBINRequestTest, HostAndListenerMessages)
{
    ZVBINRequest *p = Connection(true);
    EXPECT_FALSE(p->IsRemote());
    p->SetClosing(true);
    p->SetHost(String("127.0.0.1"), 4000);
    EXPECT_TRUE(p->IsRemote());
    // SetHost has cleared the closing mark set above, so a connection given a new host can be used
    // again.
    EXPECT_FALSE(p->IsClosed());
    p->SetHost(String(""), 4000);
    EXPECT_FALSE(p->IsRemote());
    EXPECT_FALSE(p->CreateListener(0));
    const std::vector<std::string> aExpected = {
        "0:Connected ( false ) :SetHost :65535->127.0.0.1:4000",
        "0:Connected ( false ) :SetHost 127.0.0.1:4000->:4000",
        "116:Cannot create listener  : invalid port.",
    };
    EXPECT_EQ(ZvbinLogLines(), aExpected);
}

// The relay thread's part on a real second thread: the main thread queues, the thread sends and
// receives, an echo peer sends every frame back, and the main thread collects them all in order.
TEST_F(ZVBINRequestTest, SendAndReceiveOnARealThread)
{
    constexpr uint32_t kFrames = 300;
    std::atomic<bool> bStop { false };
    const auto tEnd = HangDeadline();
    std::thread oEcho([&] {
        uint8_t aChunk[4096];
        while (!bStop && std::chrono::steady_clock::now() < tEnd)
        {
            pollfd p = { a[1], POLLIN, 0 };
            if (::poll(&p, 1, 5) <= 0) continue;
            const ssize_t n = ::recv(a[1], aChunk, sizeof(aChunk), MSG_DONTWAIT);
            if (n <= 0) break;
            // A send may take part of the chunk, so the loop goes on from where it stopped;
            // otherwise echoed frames would lose bytes and the count of 300 would not be reached.
            for (ssize_t i = 0; i < n; ) { const ssize_t k = ::send(a[1], aChunk + i, size_t(n - i), MSG_NOSIGNAL); if (k <= 0) return; i += k; }
        }
    });
    std::thread oRelay([&] {
        while (!bStop && std::chrono::steady_clock::now() < tEnd)
        {
            c->Send();
            c->Receive();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    uint32_t iQueued = 0, iTaken = 0;
    bool bInOrder = true;
    while (iTaken < kFrames && std::chrono::steady_clock::now() < tEnd)
    {
        // At most seven frames a turn keeps queueing, sending and collecting overlapped: 300
        // frames take 43 turns, the last one adding 6.
        for (int i = 0; i < 7 && iQueued < kFrames; ++i, ++iQueued)
        {
            // The frame's number travels as its sender, which lets the collecting side check the
            // order.
            const RelayBytes f = Frame("QXS5", 'S', iQueued, 0x8000, { });   // a code nobody answers
            c->QueueOutgoingData(uint32_t(f.size()), f.data());
        }
        if (c->TakeSessionFrames())
        {
            Buffer &b = c->GetSessionFrames();
            // These frames have no payload, so each is exactly 17 bytes and the sender sits at
            // offset 9. It is copied out with memcpy because that position need not be aligned.
            for (uint32_t o = 0; o + 17 <= b.GetDataSize(); o += 17, ++iTaken)
            {
                uint32_t iSender;
                std::memcpy(&iSender, b.GetData() + o + 9, 4);
                bInOrder = bInOrder && iSender == iTaken;
            }
            // Reading comes first, since handling empties the set the frames lie in.
            c->HandleSessionFrames();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    bStop = true;
    oRelay.join();
    oEcho.join();
    EXPECT_EQ(iTaken, kFrames);
    EXPECT_TRUE(bInOrder);
    // Looked at after both threads have been joined, so nothing can still be changing the
    // connection.
    EXPECT_FALSE(c->HasError());
}

// Against the relay test server: its frames arrive split byte by byte, one for nobody is dropped,
// the engine's own frame reaches it intact, and an oversized frame closes the connection.
TEST_F(ZVBINRequestTest, TalksToTheRelayTestServer)
{
    RelayPeer oPeer(RelayPeer::kServer, 2);
    oPeer.Attach(a[1]);
    // The test peer has taken over this end, so TearDown must not close it.
    a[1] = -1;
    const RelayBytes aRecord = Record(17, 1, "Mdl", "onPing", { Text("hi"), Number(3.0f) });
    // Sent ahead of the frame for user 1: had this one been kept, the messages collected below
    // would not equal the single record.
    ASSERT_TRUE(oPeer.SendRaw(0, Frame("QXS5", 'M', 6, 99, Record(17, 99, "Mdl", "onPing", { }))));
    ASSERT_TRUE(oPeer.SendRaw(0, Frame("QXS5", 'M', 6, 1, aRecord), 1));
    for (int i = 0; i < 200 && !c->TakeAIMessages(); ++i)
    {
        c->Receive();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(HexOf(c->GetAIMessages()), Hex(aRecord));

    CommandBuffer oRecords;
    oRecords.AddData(uint32_t(aRecord.size()), aRecord.data());
    Buffer oFrame;
    ASSERT_TRUE(WriteZVBINMessageFrame(&oFrame, m, oRecords, 1, 6));
    c->QueueOutgoingData(oFrame.GetDataSize(), oFrame.GetData());
    EXPECT_TRUE(c->Send());
    oPeer.Pump(500, 1);
    ASSERT_EQ(oPeer.Received().size(), 1u);
    EXPECT_EQ(oPeer.Received()[0].cKind, 'M');
    EXPECT_EQ(oPeer.Received()[0].iSender, 1u);
    EXPECT_EQ(oPeer.Received()[0].iTarget, 6u);
    EXPECT_EQ(Hex(oPeer.Received()[0].aPayload), Hex(aRecord));

    // A header alone, announcing 1,048,576 + 9 = 1,048,585 bytes of payload that do not follow.
    // The connection must close on the announced length without waiting for the data.
    ASSERT_TRUE(oPeer.SendRaw(0, Header("QXS5", 'N', (1u << 20) + 9, 6, 0)));
    for (int i = 0; i < 200 && !c->IsClosed(); ++i)
    {
        c->Receive();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(c->IsClosed());
    EXPECT_TRUE(c->HasError());
}
