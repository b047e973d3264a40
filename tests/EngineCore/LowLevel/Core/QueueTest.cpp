/*
 * Tests a fixed-capacity ring queue: refusal when full, reuse of freed slots after the end of the
 * storage, lookup across that wrap, and release of memory. Element addresses are compared to show
 * which slot a value occupies, which the values alone could not tell.
 */
#include "EngineCore/LowLevel/Core/Queue.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

TEST(Queue, NeverCreatedIsEmptyAndFull)
{
    // A queue with capacity 0 must act the same as one on which Create was never called.
    for (bool bCreateZero : { false, true })
    {
        Queue<int, 0> q;
        if (bCreateZero) { EXPECT_TRUE(q.Create(0)); }
        EXPECT_TRUE(q.IsEmpty());
        EXPECT_TRUE(q.IsFull());
        EXPECT_FALSE(q.PushBack(1));
        q.PopFirst();
        EXPECT_EQ(q.GetFirst(), nullptr);
        EXPECT_EQ(q.GetAt(0), nullptr);
        EXPECT_EQ(q.GetSize(), 0u);
        EXPECT_FALSE(q.Contains(0));
        q.Destroy();
    }
}

TEST(Queue, FullQueueRefusesThenWraps)
{
    Queue<char, 0> q;
    ASSERT_TRUE(q.Create(3));
    EXPECT_TRUE(q.PushBack('a'));
    EXPECT_TRUE(q.PushBack('b'));
    EXPECT_TRUE(q.PushBack('c'));
    EXPECT_TRUE(q.IsFull());
    EXPECT_FALSE(q.PushBack('d'));
    EXPECT_EQ(q.GetCount(), 3u);
    q.PopFirst();
    EXPECT_TRUE(q.PushBack('d'));
    EXPECT_EQ(*q.GetAt(0), 'b');
    EXPECT_EQ(*q.GetAt(1), 'c');
    EXPECT_EQ(*q.GetAt(2), 'd');
    EXPECT_EQ(q.GetAt(3), nullptr);
    EXPECT_EQ(q.GetFirst(), q.GetAt(0));
    EXPECT_EQ(q.GetAt(2), q.GetAt(0) - 1);                  // 'd' sits in slot 0
}

TEST(Queue, HeadMovesOnAndEmptyResetsIt)
{
    Queue<int, 0> q;
    ASSERT_TRUE(q.Create(4));
    q.PushBack(1);
    int *pSlot0 = q.GetFirst();
    q.PopFirst();
    EXPECT_TRUE(q.IsEmpty());
    q.PushBack(2);
    // Popping the last element leaves the head where it moved to, so 2 goes into slot 1; Empty is
    // what takes the head back to slot 0.
    EXPECT_EQ(q.GetFirst(), pSlot0 + 1);
    q.Empty();
    q.PushBack(3);
    EXPECT_EQ(q.GetFirst(), pSlot0);
    EXPECT_EQ(q.GetSize(), 4u);
}

TEST(Queue, ContainsAcrossTheWrap)
{
    Queue<int, 0> q;
    ASSERT_TRUE(q.Create(4));
    for (int v : { 1, 2, 3, 4 }) q.PushBack(v);
    q.PopFirst();
    q.PopFirst();
    q.PushBack(5);                                          // slots: 5 _ 3 4 with head at 2
    q.PushBack(6);
    EXPECT_FALSE(q.Contains(1));                            // popped, though its slot held it
    for (int v : { 3, 4, 5, 6 }) EXPECT_TRUE(q.Contains(v)) << v;
    q.PopFirst();
    q.PopFirst();
    q.PopFirst();                                           // only 6 is left, in slot 1
    // The head went from 2 through 3 and 0 to 1. Slot 0 is now outside the live range, so its 5
    // must not be found.
    EXPECT_FALSE(q.Contains(5));
    EXPECT_TRUE(q.Contains(6));
}

TEST(Queue, StorageIsCountedAndReleased)
{
    const uint32_t iAllocs = Memory::GetAllocCount();
    const uint32_t iSize = Memory::GetAllocSize();
    {
        Queue<uint64_t, 0> q;
        ASSERT_TRUE(q.Create(5));
        EXPECT_EQ(Memory::GetAllocCount(), iAllocs + 1);
        // Five 8-byte values take 40 bytes and the block adds 4, so the total grows by 44.
        EXPECT_EQ(Memory::GetAllocSize(), iSize + 5 * 8 + 4);
        EXPECT_TRUE(q.Create(2));                           // the first block is given back
        EXPECT_EQ(Memory::GetAllocCount(), iAllocs + 1);
        q.Destroy();
        EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
        // Storage is left in place on purpose, so the destructor has to release it.
        ASSERT_TRUE(q.Create(1));
    }
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
}
