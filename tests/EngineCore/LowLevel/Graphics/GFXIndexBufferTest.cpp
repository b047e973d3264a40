/*
 * Checks an index buffer through a back end that records uploads and keeps the device's bytes.
 * Make() fills a buffer under a write lock and Indices() reads one back under a read lock, so
 * tests can compare plain vectors. ReorderDirect() is a slow reference that the triangle
 * reordering is checked against on random input. The fixture installs a warning callback whose
 * text lands in a file-level list, cleared before each test.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "support/GFXBufferBackEnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using IB = GFXIndexBuffer;
// Lets a unique_ptr give up its buffer through Release() rather than delete.
struct Releaser { void operator()( IB *p ) const { if (p) p->Release(); } };
using IBPtr = std::unique_ptr<IB, Releaser>;

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

IBPtr Make( uint8_t iSize, const std::vector<uint32_t> &a, IB::Usage u = IB::kUsageStatic )
{
    IB *p = nullptr;
    EXPECT_TRUE(IB::Create(iSize, u, 0, uint32_t(a.size()), &p));
    // Offset 0 with count 0 locks the whole buffer. An empty list skips the lock, which would fail
    // on an empty buffer and leave a warning behind.
    if (!a.empty() && p->Lock(IB::kLockModeWrite, 0, 0, IB::kLockOptionNone))
    {
        for (uint32_t i = 0; i < a.size(); ++i) p->SetIndex(i, a[i]);
        p->Unlock();
    }
    return IBPtr(p);
}

// Reads under a read lock, so it causes no upload. A refused lock gives an empty vector, which is
// also the answer for an empty buffer.
std::vector<uint32_t> Indices( IB &b )
{
    std::vector<uint32_t> a;
    if (!b.Lock(IB::kLockModeRead, 0, 0, IB::kLockOptionNone)) return a;
    for (uint32_t i = 0; i < b.GetIndexCount(); ++i) a.push_back(b.GetIndex(i));
    b.Unlock();
    return a;
}

// The reordering as the rule reads: every later triangle scanned for each position.
bool ReorderDirect( std::vector<uint32_t> &a )
{
    const size_t n = a.size() / 3;
    bool bMoved = false;
    // The form k + 1 < n also holds for n = 0, where n - 1 would wrap around.
    for (size_t k = 0; k + 1 < n; ++k)
    {
        size_t iBest = 0, iBestCount = 0;
        for (size_t m = k + 1; m < n; ++m)
        {
            size_t c = 0;
            // Counts equal corner pairs, 0 to 9, so repeated corners weigh more: { 4, 4, 4 }
            // against { 0, 4, 4 } gives 6, against { 4, 0, 0 } gives 3.
            for (int x = 0; x < 3; ++x) for (int y = 0; y < 3; ++y) c += a[3 * k + x] == a[3 * m + y];
            // The strict comparison keeps the earliest of equally good triangles.
            if (c > iBestCount) { iBestCount = c; iBest = m; }
        }
        // A best triangle already in the next place is not a move. Otherwise the two swap whole,
        // so the displaced one lands where the best one was.
        if (iBestCount > 0 && iBest != k + 1)
        {
            for (int x = 0; x < 3; ++x) std::swap(a[3 * iBest + x], a[3 * (k + 1) + x]);
            bMoved = true;
        }
    }
    return bMoved;
}

class GFXIndexBufferTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { aWarnings.clear(); Log::SetWarningCallback(OnWarning); }
    void TearDown( ) override   { Log::SetWarningCallback(nullptr); }

    // Buffers local to a test body are released before these members go, so the device and back
    // end outlive them.
    GFXBufferTestDevice oDevice;
    GFXBufferBackEnd    oBackEnd;
};

} // namespace

TEST_F(GFXIndexBufferTest, MinimumAndMaximumFollowStaticWrites)
{
    IBPtr s = Make(2, { 0, 1, 2, 2, 1, 3 });
    EXPECT_EQ(s->GetIndexMin(), 0u);
    EXPECT_EQ(s->GetIndexMax(), 3u);
    // SetIndex() counts from the start of the locked range, so this writes element 1. After the
    // write of 5 below, the buffer is { 5, 9, 2, 2, 1, 3 } and the minimum is the 1 at element 4.
    ASSERT_TRUE(s->Lock(IB::kLockModeWrite, 1, 2, IB::kLockOptionNone));
    s->SetIndex(0, 9);
    s->Unlock();
    EXPECT_EQ(s->GetIndexMax(), 9u);
    ASSERT_TRUE(s->Lock(IB::kLockModeWrite, 0, 1, IB::kLockOptionNone));
    s->SetIndex(0, 5);
    s->Unlock();
    EXPECT_EQ(s->GetIndexMin(), 1u);                    // over every index, not just the range

    // A dynamic buffer reports the widest range, 0 to all ones, instead of its real bounds. Going
    // back to static usage works them out again.
    IBPtr d = Make(2, { 0, 1, 2, 2, 1, 3 }, IB::kUsageDynamic);
    EXPECT_EQ(d->GetIndexMin(), 0u);
    EXPECT_EQ(d->GetIndexMax(), 0xFFFFFFFFu);
    ASSERT_TRUE(s->ChangeUsage(IB::kUsageDynamic));
    EXPECT_EQ(s->GetIndexMax(), 0xFFFFFFFFu);
    ASSERT_TRUE(s->ChangeUsage(IB::kUsageStatic));
    EXPECT_EQ(s->GetIndexMax(), 9u);
    EXPECT_EQ(oBackEnd.oCopies.at(s->GetDeviceHandle()).aBytes, (std::vector<uint8_t>{ 5, 0, 9, 0, 2, 0, 2, 0, 1, 0, 3, 0 }));

    IBPtr w = Make(4, { 70000, 3, 100000 });
    EXPECT_EQ(w->GetIndexMin(), 3u);
    EXPECT_EQ(w->GetIndexMax(), 100000u);
}

TEST_F(GFXIndexBufferTest, LocksCountsAndOddSizes)
{
    IBPtr b = Make(4, { 1, 2, 3, 4, 5 });
    oBackEnd.aUpdates.clear();
    // Three 4-byte indices from element 1 give byte offset 4 and size 12. Swap() is relative to
    // the range too and exchanges elements 1 and 3.
    ASSERT_TRUE(b->Lock(IB::kLockModeReadWrite, 1, 3, IB::kLockOptionDiscard));
    EXPECT_EQ(b->GetLockOffset(), 4u);
    b->Swap(0, 2);
    b->Unlock();
    ASSERT_EQ(oBackEnd.aUpdates.size(), 1u);
    EXPECT_EQ(oBackEnd.aUpdates[0].iOffset, 4u);
    EXPECT_EQ(oBackEnd.aUpdates[0].iSize, 12u);
    EXPECT_EQ(oBackEnd.aUpdates[0].iOption, 1u);
    EXPECT_EQ(Indices(*b), (std::vector<uint32_t>{ 1, 4, 3, 2, 5 }));
    EXPECT_EQ(oBackEnd.aUpdates.size(), 1u);            // the read lock uploaded nothing
    // 3 + 3 runs past the five indices. Count 0 means the whole buffer only from offset 0, so the
    // next lock fails as well.
    EXPECT_FALSE(b->Lock(IB::kLockModeRead, 3, 3, IB::kLockOptionNone));
    EXPECT_FALSE(b->Lock(IB::kLockModeRead, 1, 0, IB::kLockOptionNone));

    b->SetUsableIndexCount(3);
    // Clamped to the 5 indices there are. Shrinking to 2 below pulls the usable count of 3 down in
    // the same way.
    b->SetShadowUsableIndexCount(99);
    EXPECT_EQ(b->GetUsableIndexCount(), 3u);
    EXPECT_EQ(b->GetShadowUsableIndexCount(), 5u);
    ASSERT_TRUE(b->Resize(2));
    EXPECT_EQ(Indices(*b), (std::vector<uint32_t>{ 1, 4 }));
    EXPECT_EQ(b->GetUsableIndexCount(), 2u);
    // Growing fills with zeros; the indices cut off by the shrink do not come back.
    ASSERT_TRUE(b->Resize(4));
    EXPECT_EQ(Indices(*b), (std::vector<uint32_t>{ 1, 4, 0, 0 }));
    ASSERT_TRUE(b->Resize(0));
    EXPECT_EQ(b->GetIndexCount() + b->GetUsableIndexCount() + b->GetShadowUsableIndexCount(), 0u);
    EXPECT_EQ(b->GetSystemData(), nullptr);
    EXPECT_TRUE(oBackEnd.oCopies.empty());
    EXPECT_FALSE(b->Lock(IB::kLockModeRead, 0, 0, IB::kLockOptionNone));
    EXPECT_EQ(aWarnings.back(), "Locking an empty index buffer");

    // With an index size of 3 the storage exists, 2 * 3 bytes, but SetIndex() leaves it alone and
    // GetIndex() answers all ones.
    IBPtr t = Make(3, { 0, 0 });
    ASSERT_TRUE(t->Lock(IB::kLockModeReadWrite, 0, 0, IB::kLockOptionNone));
    t->SetIndex(0, 0x01020304u);
    EXPECT_EQ(t->GetIndex(0), 0xFFFFFFFFu);
    t->Unlock();
    EXPECT_EQ(std::vector<uint8_t>(t->GetSystemData(), t->GetSystemData() + 6), std::vector<uint8_t>(6, 0));
    EXPECT_EQ(t->GetIndexMax(), 0xFFFFFFFFu);

    // Kernel list and device counters
    const uint32_t iCount = Memory::GetDeviceAllocCount();
    IB *p = b.get();
    EXPECT_TRUE(Kernel::GetInstance()->aContextLossIndexBuffers.Contains(p));
    b.reset();
    t.reset();
    EXPECT_FALSE(Kernel::GetInstance()->aContextLossIndexBuffers.Contains(p));
    // b gave up its device copy at Resize(0), so only the allocation of t is left to go.
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount - 1);
}

TEST_F(GFXIndexBufferTest, CopyRangeShiftsAndWidens)
{
    IBPtr s = Make(2, { 0, 1, 2 });
    IBPtr d = Make(4, { 7, 7, 7, 7 });
    const uint32_t iOffset = 100;
    // The arguments after the source are its start, the destination start, the count and a value
    // added to each index. Element 0 of d lies outside the range and keeps its 7.
    ASSERT_TRUE(d->CopyRange(s.get(), 0, 1, 3, &iOffset));
    EXPECT_EQ(Indices(*d), (std::vector<uint32_t>{ 7, 100, 101, 102 }));
    EXPECT_EQ(d->GetIndexMin(), 7u);
    IBPtr e = Make(2, { 9, 9, 9 });
    ASSERT_TRUE(e->CopyRange(s.get(), 1, 0, 2, nullptr));
    EXPECT_EQ(Indices(*e), (std::vector<uint32_t>{ 1, 2, 9 }));
    const uint32_t iBig = 65535;
    ASSERT_TRUE(e->CopyRange(s.get(), 0, 0, 3, &iBig));
    EXPECT_EQ(Indices(*e), (std::vector<uint32_t>{ 65535, 0, 1 }));     // 16-bit stores keep the low bits
    EXPECT_FALSE(e->CopyRange(s.get(), 2, 0, 2, nullptr));
    EXPECT_FALSE(e->CopyRange(nullptr, 0, 0, 1, nullptr));
    EXPECT_FALSE(s->IsLocked());
}

TEST_F(GFXIndexBufferTest, OptimizeNarrowsAndReorders)
{
    struct Case { uint8_t iSize; std::vector<uint32_t> a; bool bReorder; bool bResult; uint8_t iSizeAfter; std::vector<uint32_t> after; };
    // The result is true when the indices were narrowed or a triangle moved. 65535 still fits 16
    // bits, 65536 does not. In the row starting 4, 4, 4 the last triangle scores 6 and swaps with
    // { 1, 2, 3 }; { 4, 0, 0 } then already follows it.
    const Case aCases[] =
    {
        { 4, { 0, 1, 65535 },                     false, true,  2, { 0, 1, 65535 } },
        { 4, { 0, 1, 65536 },                     false, false, 4, { 0, 1, 65536 } },
        { 4, { 0, 1, 2, 7, 8, 9, 2, 1, 5 },        true,  true,  2, { 0, 1, 2, 2, 1, 5, 7, 8, 9 } },
        { 2, { 0, 1, 2, 3, 4, 5 },                true,  false, 2, { 0, 1, 2, 3, 4, 5 } },
        { 2, { 0, 1, 2, 7, 8, 9, 2, 1, 5, 9 },     true,  true,  2, { 0, 1, 2, 2, 1, 5, 7, 8, 9, 9 } },  // the tenth stays
        { 2, { 0, 1, 2, 7, 8, 9, 2, 1 },          true,  false, 2, { 0, 1, 2, 7, 8, 9, 2, 1 } },
        { 2, { 4, 4, 4, 1, 2, 3, 4, 0, 0, 0, 4, 4 }, true, true, 2, { 4, 4, 4, 0, 4, 4, 4, 0, 0, 1, 2, 3 } },
        { 2, { },                                 true,  false, 2, { } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(c.a));
        IBPtr b = Make(c.iSize, c.a);
        EXPECT_EQ(b->Optimize(c.bReorder), c.bResult);
        EXPECT_EQ(b->GetIndexSize(), c.iSizeAfter);
        EXPECT_EQ(Indices(*b), c.after);
        // An empty buffer has no device copy, and at() would throw for it.
        if (b->IsLocked() || c.a.empty()) continue;
        EXPECT_EQ(oBackEnd.oCopies.at(b->GetDeviceHandle()).aBytes.size(), c.a.size() * c.iSizeAfter);
    }
}

TEST_F(GFXIndexBufferTest, ReorderingMatchesTheDirectRule)
{
    std::mt19937 oRandom(12345);
    for (int iRun = 0; iRun < 60; ++iRun)
    {
        // Every third run draws from at most 6 vertices, which brings many ties and repeated
        // corners. Up to two indices are added after the last whole triangle and must stay as they
        // are.
        const uint32_t iTriangles = 1 + oRandom() % 120, iVertices = 1 + oRandom() % (iRun % 3 == 0 ? 6 : 3 * iTriangles);
        std::vector<uint32_t> a(3 * iTriangles + oRandom() % 3);
        for (uint32_t &v : a) v = oRandom() % iVertices;
        std::vector<uint32_t> b = a, c(a.begin(), a.begin() + 3 * iTriangles);
        const bool bDirect = ReorderDirect(c);
        EXPECT_EQ(IB::ReorderTriangles(b.data(), iTriangles), bDirect) << iRun;
        EXPECT_EQ(std::vector<uint32_t>(b.begin(), b.begin() + 3 * iTriangles), c) << iRun;
        EXPECT_EQ(std::vector<uint32_t>(b.begin() + 3 * iTriangles, b.end()), std::vector<uint32_t>(a.begin() + 3 * iTriangles, a.end()));
    }
}
