// A connection's outgoing queue gives its bytes in the order they were queued, its own and shared
// frames alike, through any split of the sends and with frames put ahead; its counters follow its
// storage, and a frame shared by many queues counts once and goes with its last reference.
#include "EngineCore/Network/Zvbin/ZVBINOutgoingQueue.h"
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using namespace Corvane::ClientCore;
using Corvane::EngineCore::Socket_Posix;

namespace {

typedef std::vector<uint8_t> Bytes;

struct Op
{
    char        cKind;                  // 'o' own bytes, 's' a shared frame, 'a' bytes ahead, 'c' n bytes sent
    size_t      n;
};

struct Case
{
    const char *pName;
    std::vector<Op> aOps;
};

// n frames of the size, each behind an own byte, then the further steps
std::vector<Op> Interleaved( size_t n, size_t iFrame, std::vector<Op> aThen )
{
    std::vector<Op> a;
    for (size_t i = 0; i < n; ++i) { a.push_back({ 'o', 1 }); a.push_back({ 's', iFrame }); }
    a.insert(a.end(), aThen.begin(), aThen.end());
    return a;
}

const Case aCases[] = {
    { "own bytes sent in pieces", { { 'o', 100 }, { 'c', 7 }, { 'o', 50 }, { 'c', 93 }, { 'c', 1 }, { 'c', 49 } } },
    { "shared frames between own bytes, sends across their edges",
      { { 'o', 10 }, { 's', 300 }, { 'o', 20 }, { 's', 400 }, { 's', 256 }, { 'c', 5 }, { 'c', 10 }, { 'c', 299 }, { 'c', 30 }, { 'c', 1000 } } },
    { "a shared frame first and last", { { 's', 500 }, { 'c', 499 }, { 'o', 3 }, { 's', 260 }, { 'c', 1 }, { 'c', 263 } } },
    { "ahead of a shared frame half sent", { { 'o', 30 }, { 's', 400 }, { 'o', 30 }, { 'c', 230 }, { 'a', 17 }, { 'c', 10 }, { 'c', 237 } } },
    { "ahead of own bytes half sent and of an empty queue", { { 'a', 9 }, { 'o', 40 }, { 'c', 20 }, { 'a', 17 }, { 's', 300 }, { 'c', 386 } } },
    { "more frames than one send takes", Interleaved(40, 300, { { 'c', 3000 }, { 'c', 4000 }, { 'c', 6000 } }) },
    { "sent past what was queued", { { 'o', 10 }, { 's', 300 }, { 'c', 5000 }, { 'o', 4 }, { 'c', 4 } } },
};

class ZVBINOutgoingQueueTest : public ::testing::TestWithParam<Case> { };

// The slices as one run of bytes
Bytes Gathered( const ZVBINOutgoingQueue &q )
{
    Socket_Posix::Slice a[Socket_Posix::kMaxSlices];
    const uint32_t n = q.GetSlices(a, Socket_Posix::kMaxSlices);
    Bytes b;
    for (uint32_t i = 0; i < n; ++i)
    {
        EXPECT_GT(a[i].n, 0u);
        const uint8_t *p = static_cast<const uint8_t *>(a[i].p);
        b.insert(b.end(), p, p + a[i].n);
    }
    return b;
}

TEST_P(ZVBINOutgoingQueueTest, GivesTheBytesInTheOrderTheyWereQueued)
{
    std::atomic<int64_t> iOwner { 0 }, iTotal { 0 };
    std::deque<uint8_t> aWire;                                      // what the peer has yet to receive, in order
    uint8_t iNext = 1;
    int64_t iShared = 0;                                            // the shared frames still referred to, as counted
    {
        ZVBINOutgoingQueue q;
        q.SetCounters(&iOwner, &iTotal);
        std::vector<ZVBINSharedFrames *> aFrames;
        for (const Op &o : GetParam().aOps)
        {
            Bytes b(o.n);
            for (uint8_t &c : b) c = iNext++;
            switch (o.cKind)
            {
            case 'o': ASSERT_TRUE(q.GetBytes().AddData(uint32_t(b.size()), b.data())); q.Recount(); aWire.insert(aWire.end(), b.begin(), b.end()); break;
            case 'a': ASSERT_TRUE(q.InsertAhead(uint32_t(b.size()), b.data())); aWire.insert(aWire.begin(), b.begin(), b.end()); break;
            case 's':
            {
                ZVBINSharedFrames *p = ZVBINSharedFrames::Create(uint32_t(b.size()), b.data(), &iTotal);
                ASSERT_NE(p, nullptr);
                ASSERT_TRUE(q.AppendShared(p));
                EXPECT_EQ(p->GetReferenceCount(), 2u);
                ZVBINSharedFrames::Release(p);                      // the queue's reference stays
                aWire.insert(aWire.end(), b.begin(), b.end());
                break;
            }
            case 'c':
            {
                q.Consume(o.n, 1024);
                aWire.erase(aWire.begin(), aWire.begin() + std::min(o.n, aWire.size()));
                break;
            }
            }
            SCOPED_TRACE(std::string(1, o.cKind) + std::to_string(o.n));
            ASSERT_EQ(q.GetUnsentSize(), aWire.size());
            const Bytes aGot = Gathered(q);
            ASSERT_LE(aGot.size(), aWire.size());
            EXPECT_TRUE(std::equal(aGot.begin(), aGot.end(), aWire.begin())) << "the slices are not the unsent bytes in order";
            if (q.GetSharedCount() < Socket_Posix::kMaxSlices / 2) { EXPECT_EQ(aGot.size(), aWire.size()); }
            EXPECT_EQ(q.IsEmpty(), aWire.empty());
            EXPECT_EQ(iOwner.load(), int64_t(q.GetStorage()));
            iShared = iTotal.load() - iOwner.load();
            EXPECT_GE(iShared, 0);
        }
        // Emptied, it kept little storage
        if (aWire.empty()) { EXPECT_LE(q.GetStorage(), 1024u + 64u * 16u); }
    }
    // Gone, it left nothing counted, its shared frames freed with it
    EXPECT_EQ(iOwner.load(), 0);
    EXPECT_EQ(iTotal.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Queue, ZVBINOutgoingQueueTest, ::testing::ValuesIn(aCases),
                         []( const ::testing::TestParamInfo<Case> &o ) {
                             std::string s;
                             for (const char *p = o.param.pName; *p; ++p) s += std::isalnum(uint8_t(*p)) ? *p : '_';
                             return s;
                         });

// A frame in many queues counts once in the relay's total and is freed when the last of them has sent it
TEST(ZVBINOutgoingQueueSharing, AFrameInManyQueuesCountsOnceAndGoesWithItsLastReference)
{
    std::atomic<int64_t> iOwnerA { 0 }, iOwnerB { 0 }, iTotal { 0 };
    ZVBINOutgoingQueue a, b;
    a.SetCounters(&iOwnerA, &iTotal);
    b.SetCounters(&iOwnerB, &iTotal);
    const Bytes aFrame(60000, 0x42);
    ZVBINSharedFrames *p = ZVBINSharedFrames::Create(uint32_t(aFrame.size()), aFrame.data(), &iTotal);
    ASSERT_NE(p, nullptr);
    const int64_t iFrame = int64_t(p->GetStorage());
    ASSERT_TRUE(a.AppendShared(p));
    ASSERT_TRUE(b.AppendShared(p));
    ZVBINSharedFrames::Release(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(iTotal.load(), iFrame + iOwnerA.load() + iOwnerB.load());
    EXPECT_LT(iTotal.load(), iFrame + 4096);                        // not a copy per queue
    EXPECT_EQ(a.GetUnsentSize(), aFrame.size());
    EXPECT_EQ(b.GetUnsentSize(), aFrame.size());
    a.Consume(aFrame.size(), 0);
    EXPECT_EQ(iTotal.load(), iFrame + iOwnerB.load());              // b still refers to it
    b.Consume(30000, 0);
    EXPECT_EQ(iTotal.load(), iFrame + iOwnerB.load());
    b.Clear(0);
    EXPECT_EQ(iTotal.load(), 0);
    EXPECT_EQ(iOwnerA.load() + iOwnerB.load(), 0);
}

} // namespace
