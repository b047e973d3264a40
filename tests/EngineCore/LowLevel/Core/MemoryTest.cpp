/*
 * Checks the allocation counters by the change each call makes to them. The counters belong to the
 * whole process, so a test first notes the current count and size and then expects differences
 * from them, not absolute values. Array and block storage is counted with a 4-byte header, single
 * objects with their class size alone, and the audio decoder hooks go through the same counters.
 * The last test moves blocks between threads and needs the totals to be exact at the points where
 * the threads are known to have finished their work.
 */
#include "EngineCore/LowLevel/Core/Memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

TEST(Memory, ZeroElementArrayIsNullAndUncounted)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    // Starts as a non-null value, so that the null seen afterwards must have been written by
    // AllocArray. The call still reports success for zero elements, while FreeArray on the null
    // pointer returns false.
    int *p = reinterpret_cast<int *>(1);
    EXPECT_TRUE(Memory::AllocArray(0, p));
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(Memory::FreeArray(p));
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

TEST(Memory, SizedStorageCountsHeaderAndRestores)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    uint32_t *p = nullptr;
    ASSERT_TRUE(Memory::AllocArray(10, p));
    // Ten 4-byte elements plus the 4-byte header: 10 * 4 + 4 = 44.
    EXPECT_EQ(Memory::GetAllocSize(), iSize + 44);
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
    EXPECT_EQ(Memory::GetSizedCount(p), 10u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);     // 8- and 16-byte elements stay aligned
    EXPECT_TRUE(Memory::FreeArray(p));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);

    uint8_t *pBlock = nullptr;
    ASSERT_TRUE(Memory::AllocSizedBlock(0, pBlock));        // the header alone
    EXPECT_NE(pBlock, nullptr);
    EXPECT_EQ(Memory::GetAllocSize(), iSize + 4);
    EXPECT_TRUE(Memory::FreeSizedBlock(pBlock));
    // The first free set pBlock to null, so a second one finds nothing to release: it returns
    // false and leaves the counters alone.
    EXPECT_FALSE(Memory::FreeSizedBlock(pBlock));
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

TEST(Memory, OversizedCountFailsWithoutCounting)
{
    const uint32_t iCount = Memory::GetAllocCount();
    uint64_t *p = nullptr;
    EXPECT_FALSE(Memory::AllocArray(0x40000000u, p));       // 8 GiB: does not fit the 32-bit counters
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
}

TEST(Memory, SingleObjectsCountTheirClassSize)
{
    // The initializer of b shows that New runs the constructor: the 7 checked below cannot come
    // from raw storage.
    struct Thing { double a[5]; int b = 7; };
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    Thing *p = Memory::New<Thing>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->b, 7);
    EXPECT_EQ(Memory::GetAllocSize(), iSize + sizeof(Thing));
    Memory::Delete(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    // The maxima of the ordinary counters stay at 0 even after allocations; only the device
    // counters keep real maxima.
    EXPECT_EQ(Memory::GetMaxAllocCount(), 0u);
    EXPECT_EQ(Memory::GetMaxAllocSize(), 0u);
}

TEST(Memory, DeviceCountersKeepTheirMaxima)
{
    const uint32_t iSize = Memory::GetDeviceAllocSize(), iCount = Memory::GetDeviceAllocCount();
    Memory::AddDeviceAlloc(0, 100);
    Memory::RemoveDeviceAlloc(0, 100);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize);
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount);
    // At least, not equal: the maximum covers the whole process, and an earlier peak may have been
    // higher than this one.
    EXPECT_GE(Memory::GetMaxDeviceAllocSize(), iSize + 100);
    EXPECT_GE(Memory::GetMaxDeviceAllocCount(), iCount + 1);
}

TEST(Memory, CategoriesAreInert)
{
    Memory::RegisterCategory(18, "Objects");
    EXPECT_EQ(Memory::GetCategoryCount(), 0u);
    EXPECT_EQ(Memory::GetCategoryName(18), nullptr);
    EXPECT_EQ(Memory::GetCategoryAllocSize(18), 0u);
}

TEST(Memory, DecoderHooks)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    EXPECT_EQ(AudioLibMalloc(0), nullptr);
    EXPECT_EQ(AudioLibCalloc(0, 16), nullptr);
    // Each factor fits a 64-bit size_t, but the product is 2 to the power 80. A wrapped product
    // would be 0 and look like an empty request.
    EXPECT_EQ(AudioLibCalloc(size_t(1) << 40, size_t(1) << 40), nullptr);   // overflowing product

    uint8_t *p = static_cast<uint8_t *>(AudioLibCalloc(4, 4));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    for (int i = 0; i < 16; ++i) p[i] = uint8_t(i + 1);
    // 4 * 4 bytes asked for plus the 4-byte header make 20. After the shrink to 6 bytes the count
    // is 6 + 4 = 10, so the old block must have been released as well.
    EXPECT_EQ(Memory::GetAllocSize(), iSize + 20);

    uint8_t *q = static_cast<uint8_t *>(AudioLibRealloc(p, 6));            // shrinks: copies exactly 6
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(q[i], i + 1);
    EXPECT_EQ(Memory::GetAllocSize(), iSize + 10);
    q = static_cast<uint8_t *>(AudioLibRealloc(q, 32));                    // grows: copies the old 6
    for (int i = 0; i < 6; ++i) EXPECT_EQ(q[i], i + 1);
    EXPECT_EQ(AudioLibRealloc(q, 0), nullptr);                              // frees
    // Freeing null does nothing, and reallocating null acts as a plain allocation; the final
    // totals would show a miscount in either.
    AudioLibFree(nullptr);
    void *r = AudioLibRealloc(nullptr, 8);
    AudioLibFree(r);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

// Blocks made on one set of threads and freed on another: the counters are exact once the work is
// done, both while the threads still run and after they have ended.
TEST(Memory, CountersStayExactAcrossThreads)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    constexpr int kThreads = 4, kBlocks = 500;
    std::vector<std::vector<uint8_t *>> aBlocks(kThreads, std::vector<uint8_t *>(kBlocks));
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t)
        aThreads.emplace_back([&aBlocks, t] { for (int i = 0; i < kBlocks; ++i) Memory::AllocArray(uint32_t(i % 7 + 1), aBlocks[size_t(t)][size_t(i)]); });
    for (std::thread &o : aThreads) o.join();
    aThreads.clear();
    uint32_t iBytes = 0;
    // What one thread allocates: sizes run 1 to 7 and repeat, each with a 4-byte header. For 500
    // blocks that is 71 * 28 + 1 + 2 + 3 = 1994 bytes of data and 2000 of headers, 3994 in all.
    for (int i = 0; i < kBlocks; ++i) iBytes += uint32_t(i % 7 + 1) + 4;
    EXPECT_EQ(Memory::GetAllocCount(), iCount + kThreads * kBlocks);
    EXPECT_EQ(Memory::GetAllocSize(), iSize + kThreads * iBytes);

    // Each thread frees another thread's blocks, then waits until the main thread has read the counters.
    std::atomic<int> iDone{0};
    std::atomic<bool> bRead{false};
    for (int t = 0; t < kThreads; ++t)
        aThreads.emplace_back([&, t] {
            // The reference makes FreeArray null the pointer inside the vector. No two threads
            // share a list, because each takes the one after its own, modulo the thread count.
            for (uint8_t *&p : aBlocks[size_t((t + 1) % kThreads)]) Memory::FreeArray(p);
            iDone.fetch_add(1);
            while (!bRead.load()) std::this_thread::yield();
        });
    while (iDone.load() != kThreads) std::this_thread::yield();
    // The threads have finished freeing but are still alive, held by bRead. Counts kept per thread
    // and merged only at thread exit would be wrong here; the same check after the joins covers
    // threads that have ended.
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    bRead.store(true);
    for (std::thread &o : aThreads) o.join();
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);

    // A block from the main thread freed by a thread that then ends, and the reverse.
    struct Thing { int a[3]; };
    Thing *p = Memory::New<Thing>();
    // The join comes before p is used again, so the two threads and the main thread never touch it
    // at the same time.
    std::thread([&p] { Memory::Delete(p); }).join();
    std::thread([&p] { p = Memory::New<Thing>(); }).join();
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
    EXPECT_EQ(Memory::GetAllocSize(), iSize + sizeof(Thing));
    Memory::Delete(p);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
}
