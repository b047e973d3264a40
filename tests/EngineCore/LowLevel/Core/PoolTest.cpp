/*
 * Exercises a fixed-capacity Pool through its public calls: the order in which nodes are handed
 * out, refusal of addresses it does not own, iteration, and the lifetime of class values. Block
 * serves where only addresses matter, while Tracked counts its live objects in a static. Memory's
 * counters are read before the pool exists and again after it is gone, so storage that stayed
 * allocated would show.
 */
#include "EngineCore/LowLevel/Core/Pool.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {

struct Block { char a[16]; };

struct Tracked
{
    // A copy would skip the counting constructor yet still lower this on destruction, so the
    // totals hold only while objects are default-constructed.
    static int iLive;
    int iValue;
    Tracked( ) : iValue(42) { ++iLive; }
    ~Tracked( ) { --iLive; }
};
int Tracked::iLive = 0;

} // namespace

TEST(Pool, HandsOutCapacityThenReusesTheLastDeleted)
{
    Pool<Block, 23> oPool;
    ASSERT_TRUE(oPool.Create(3));
    Block *a = oPool.New(), *b = oPool.New(), *c = oPool.New();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(oPool.New(), nullptr);
    EXPECT_TRUE(oPool.IsFull());
    EXPECT_EQ(oPool.GetCount(), 3u);
    EXPECT_TRUE(oPool.Delete(b));
    // b is the one free node at this point, so New has no other address to return.
    EXPECT_EQ(oPool.New(), b);
}

TEST(Pool, DeleteRefusesForeignAddressesAndEmptyPools)
{
    Pool<Block, 23> oPool;
    Block oOutside;
    EXPECT_FALSE(oPool.Delete(&oOutside));          // never created
    ASSERT_TRUE(oPool.Create(2));
    Block *a = oPool.New();
    EXPECT_TRUE(oPool.Contains(a));
    EXPECT_FALSE(oPool.Delete(&oOutside));
    EXPECT_EQ(oPool.GetCount(), 1u);
    EXPECT_TRUE(oPool.Delete(a));
    EXPECT_FALSE(oPool.Contains(a));                // nothing in use, even inside the storage
    EXPECT_TRUE(oPool.IsInStorage(a));
    EXPECT_FALSE(oPool.Delete(a));                  // nothing in use
}

TEST(Pool, IteratesFromNewestToOldest)
{
    Pool<Block, 23> oPool;
    ASSERT_TRUE(oPool.Create(4));
    Block *a = oPool.New(), *b = oPool.New(), *c = oPool.New();
    EXPECT_EQ(oPool.GetFirst(), c);
    EXPECT_EQ(oPool.GetNext(c), b);
    EXPECT_EQ(oPool.GetNext(b), a);
    EXPECT_EQ(oPool.GetNext(a), nullptr);
    oPool.Delete(b);                                // unlink from the middle
    EXPECT_EQ(oPool.GetNext(c), a);
    oPool.Delete(c);                                // unlink the head
    EXPECT_EQ(oPool.GetFirst(), a);
}

TEST(Pool, ClassValuesAreConstructedFreshAndDestroyedOnce)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    {
        Pool<Tracked, 18> oPool;
        oPool.Destroy();                            // never had storage: nothing
        ASSERT_TRUE(oPool.Create(5));
        // Create constructs all 5 values up front, before any New, so this counts capacity and not
        // nodes in use.
        EXPECT_EQ(Tracked::iLive, 5);
        EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
        Tracked *p = oPool.New();
        p->iValue = 7;
        oPool.Delete(p);
        // Delete rebuilds the value: the 7 is gone and the constructor's 42 is back, with the live
        // total unchanged.
        EXPECT_EQ(p->iValue, 42);                   // a free node holds a fresh object
        EXPECT_EQ(Tracked::iLive, 5);
    }
    EXPECT_EQ(Tracked::iLive, 0);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}
