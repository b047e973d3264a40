#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringManager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

static StringManager &Manager( ) { return *StringManager::GetInstance(); }

TEST(StringManager, TestsRunOnTheOwnerThread)
{
    EXPECT_TRUE(Manager().IsOwnerThread());
}

TEST(StringManager, RequestsFallInTheirClass)
{
    struct Case { uint32_t n, iClass; } aCases[] = { { 1, 16 }, { 16, 16 }, { 17, 32 }, { 64, 64 }, { 65, 128 }, { 256, 256 } };
    for (const Case &c : aCases)
    {
        char *p = Manager().GetBuffer(c.n);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Manager().IsPoolBuffer(p, c.iClass)) << c.n;
        Manager().ReleaseBuffer(c.n, p);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(StringManager, LargeRequestsUseTheHeapWithALengthWord)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    char *p = Manager().GetBuffer(257);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Memory::GetSizedCount(p), 257u);
    EXPECT_FALSE(Manager().IsPoolBuffer(p, 256));
    EXPECT_EQ(Memory::GetAllocSize(), iSize + 261);
    Manager().ReleaseBuffer(257, p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

TEST(StringManager, ReleaseOfNothingChangesNothing)
{
    char *p = nullptr;
    Manager().ReleaseBuffer(16, p);
    char *q = Manager().GetBuffer(8);
    char *pKeep = q;
    Manager().ReleaseBuffer(0, q);
    EXPECT_EQ(q, pKeep);
    Manager().ReleaseBuffer(8, q);
}

TEST(StringManager, FullClassGetsASecondPoolAndReusesTheFirst)
{
    // Fill every free 16-byte block there is, then one more.
    std::vector<char *> aHeld;
    const uint32_t iPools = Manager().GetPoolCount(16);
    while (Manager().GetPoolCount(16) == (iPools ? iPools : 1) || aHeld.empty())
    {
        aHeld.push_back(Manager().GetBuffer(10));
        if (aHeld.size() > 8192u * (iPools + 2)) break;
    }
    EXPECT_EQ(Manager().GetPoolCount(16), (iPools ? iPools : 1) + 1);
    char *pLast = aHeld.back();
    EXPECT_TRUE(Manager().IsPoolBuffer(pLast, 16));
    // Release one of the early blocks: the next request takes it back from the older pool.
    char *pEarly = aHeld[0];
    Manager().ReleaseBuffer(10, aHeld[0]);
    char *pAgain = Manager().GetBuffer(12);
    EXPECT_EQ(pAgain, pEarly);
    aHeld[0] = pAgain;
    for (char *&p : aHeld) Manager().ReleaseBuffer(10, p);
}

TEST(StringManager, OtherThreadsUseTheHeap)
{
    std::thread oWorker([] {
        EXPECT_FALSE(Manager().IsOwnerThread());
        const uint32_t iCount = Memory::GetAllocCount();
        char *p = Manager().GetBuffer(10);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Memory::GetSizedCount(p), 10u);
        EXPECT_FALSE(Manager().IsPoolBuffer(p, 16));
        Manager().ReleaseBuffer(10, p);
        EXPECT_EQ(p, nullptr);
        (void)iCount;
    });
    oWorker.join();
}

TEST(StringManager, HeapBufferReleasedOnTheOwnerGoesToTheHeap)
{
    char *p = nullptr;
    std::thread oWorker([&] { p = Manager().GetBuffer(10); });
    oWorker.join();
    const uint32_t iCount = Memory::GetAllocCount();
    Manager().ReleaseBuffer(10, p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), iCount - 1);
}

TEST(StringManager, PoolStringsDestroyedOnAnotherThreadComeBackToTheOwner)
{
    // Strings built on the main thread and destroyed by workers: their pool blocks are queued and
    // the owner reuses them, never handing them to the heap.
    constexpr int kThreads = 4, kPerThread = 2000;
    std::vector<std::vector<String>> aBatches(kThreads);
    for (auto &aBatch : aBatches)
        for (int i = 0; i < kPerThread; ++i) aBatch.emplace_back(String("pooled text"));
    const char *pFirst = aBatches[0][0].GetBuffer();
    ASSERT_TRUE(Manager().IsPoolBuffer(pFirst, 12));

    const uint32_t iCount = Memory::GetAllocCount();
    std::vector<std::thread> aWorkers;
    for (auto &aBatch : aBatches)
        aWorkers.emplace_back([&aBatch] { aBatch.clear(); });
    // Meanwhile the owner keeps working with its pools.
    for (int i = 0; i < 5000; ++i) { String s("owner side"); s += "!"; }
    for (std::thread &t : aWorkers) t.join();
    EXPECT_EQ(Memory::GetAllocCount(), iCount);    // nothing went to or came from the heap

    // Every queued block is back in a pool: taking free blocks one by one reaches it again.
    std::vector<char *> aTaken;
    bool bReused = false;
    while (!bReused && aTaken.size() < 4u * 8192u)
    {
        aTaken.push_back(Manager().GetBuffer(12));
        bReused = aTaken.back() == pFirst;
    }
    EXPECT_TRUE(bReused);
    for (char *&p : aTaken) Manager().ReleaseBuffer(12, p);
}

TEST(StringManager, BlocksOfSeveralPoolsReturnToTheirPoolAndTheOldestServesFirst)
{
    // Three fresh pools of the 256-byte class, all full.
    std::vector<char *> aHeld;
    const uint32_t iPools = Manager().GetPoolCount(256);
    std::vector<size_t> aFirstOfPool;
    while (Manager().GetPoolCount(256) < iPools + 3 || aHeld.size() < aFirstOfPool.back() + 1024)
    {
        const uint32_t iBefore = Manager().GetPoolCount(256);
        aHeld.push_back(Manager().GetBuffer(200));
        ASSERT_NE(aHeld.back(), nullptr);
        if (Manager().GetPoolCount(256) != iBefore) aFirstOfPool.push_back(aHeld.size() - 1);
        ASSERT_LT(aHeld.size(), 1024u * (iPools + 4));
    }
    ASSERT_EQ(aFirstOfPool.size(), 3u);

    // Blocks of the newest, the oldest and the middle pool go back to their pools, not the heap.
    const uint32_t iCount = Memory::GetAllocCount();
    const size_t aOrder[] = { aFirstOfPool[2] + 7, aFirstOfPool[0] + 5, aFirstOfPool[1] + 3 };
    for (size_t i : aOrder)
    {
        char *p = aHeld[i];
        Manager().ReleaseBuffer(200, p);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);

    // Requests take them back oldest pool first, then need nothing new.
    const size_t aExpected[] = { aOrder[1], aOrder[2], aOrder[0] };
    for (size_t i : aExpected)
    {
        char *p = Manager().GetBuffer(129);
        EXPECT_EQ(p, aHeld[i]);
        if (p != aHeld[i]) Manager().ReleaseBuffer(129, p);
    }
    EXPECT_EQ(Manager().GetPoolCount(256), iPools + 3);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    for (char *&p : aHeld) Manager().ReleaseBuffer(256, p);
}

TEST(StringManager, BlocksReleasedByWorkersWhileTheOwnerAllocatesAllComeBack)
{
    // Workers queue the owner's pool blocks while the owner keeps taking and giving back its own;
    // afterwards every queued block is found again and nothing touched the heap.
    constexpr int kThreads = 3, kPerThread = 3000;
    std::vector<std::vector<char *>> aBatches(kThreads);
    for (auto &aBatch : aBatches)
        for (int i = 0; i < kPerThread; ++i) aBatch.push_back(Manager().GetBuffer(40));
    const uint32_t iCount = Memory::GetAllocCount();
    std::vector<std::thread> aWorkers;
    for (auto &aBatch : aBatches)
        aWorkers.emplace_back([&aBatch] { for (char *&p : aBatch) { Manager().ReleaseBuffer(40, p); EXPECT_EQ(p, nullptr); } });
    for (int i = 0; i < 20000; ++i) { char *p = Manager().GetBuffer(50); Manager().ReleaseBuffer(50, p); }
    for (std::thread &t : aWorkers) t.join();
    std::vector<char *> aTaken;
    for (int i = 0; i < kThreads * kPerThread; ++i) aTaken.push_back(Manager().GetBuffer(64));
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    for (char *&p : aTaken) Manager().ReleaseBuffer(64, p);
}
