/*
 * Checks the Array template: how its capacity grows, shrinks and is reserved, how elements shift
 * on insertion and removal, and which element operations run. Plain integers cover layout and
 * capacity, Probe counts live objects, and String elements show that each slot owns its text.
 * Tests that watch Memory take its counters before the arrays exist and compare again after the
 * scope closes, so the inner braces matter: the arrays must be destroyed before the last check.
 */
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Counts constructions and destructions to show which element operations the array runs.
struct Probe
{
    // Live objects of this type, temporaries included. The test that uses it requires zero at the
    // start, so another test must not leave a Probe alive.
    static int iLive;
    // -1 marks a default-constructed element, which tells it apart from one that kept moved bytes.
    int iValue = -1;
    Probe( ) { ++iLive; }
    Probe( int v ) : iValue(v) { ++iLive; }
    Probe( const Probe &o ) : iValue(o.iValue) { ++iLive; }
    Probe &operator=( const Probe &o ) { iValue = o.iValue; return *this; }
    ~Probe( ) { --iLive; }
    bool operator==( const Probe &o ) const { return iValue == o.iValue; }
};
int Probe::iLive = 0;

// Copies the elements into a std::vector so that one EXPECT_EQ compares count, order and values
// together.
template<class A> std::vector<uint32_t> Values( const A &a )
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < a.GetCount(); ++i) v.push_back(a[i]);
    return v;
}

} // namespace

// Lets the array move Probe elements as raw bytes. No constructor or destructor runs then, so
// iLive doesn't change on growth.
VELMO_RELOCATABLE(Probe);

TEST(Array, GrowthLadder)
{
    Array<uint32_t, 0> a;
    EXPECT_EQ(a.GetCapacity(), 0u);
    EXPECT_EQ(a.GetData(), nullptr);
    // Each row gives a count and the capacity expected on reaching it. Capacity starts at 4 and
    // doubles up to 2048, then grows by 1024: the 2049th element gives 3072, and the 4097th takes
    // 4096 to 5120.
    struct Step { uint32_t iCount, iCapacity; } aSteps[] = {
        { 1, 4 }, { 4, 4 }, { 5, 8 }, { 9, 16 }, { 1024, 1024 }, { 1025, 2048 }, { 2048, 2048 }, { 2049, 3072 }, { 4097, 5120 },
    };
    for (const Step &s : aSteps)
    {
        while (a.GetCount() < s.iCount)
        {
            const uint32_t iExpected = a.GetCount();
            ASSERT_EQ(a.Add(iExpected), iExpected);
        }
        EXPECT_EQ(a.GetCapacity(), s.iCapacity) << "count " << s.iCount;
    }
    EXPECT_EQ(Memory::GetSizedCount(a.GetData()), 5120u);
}

TEST(Array, OffLadderCapacityClimbsFromWhereItIs)
{
    Array<uint32_t, 0> a;
    const uint32_t iCount = Memory::GetAllocCount();
    // An explicit reserve is exact: 10 stays 10 and isn't rounded up to 16.
    EXPECT_TRUE(a.Reserve(10));
    EXPECT_EQ(a.GetCapacity(), 10u);
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
    for (uint32_t i = 0; i < 11; ++i) a.Add(i);
    // The eleventh element doubles the odd capacity, 10 to 20, rather than joining the 4, 8, 16
    // series.
    EXPECT_EQ(a.GetCapacity(), 20u);
    // Requests at or below the current capacity succeed and never shrink the block.
    EXPECT_TRUE(a.Reserve(0));
    EXPECT_TRUE(a.Reserve(9));
    EXPECT_EQ(a.GetCapacity(), 20u);
    while (a.GetCount() < 641) a.Add(0);
    EXPECT_EQ(a.GetCapacity(), 1280u);
    while (a.GetCount() < 1281) a.Add(0);
    // 1280 is already past the doubling range, so the step is 1024: 1280 + 1024 = 2304.
    EXPECT_EQ(a.GetCapacity(), 2304u);
}

TEST(Array, AppendReservesTwiceTheCountPlusIncoming)
{
    Array<uint32_t, 0> a, b, empty;
    for (uint32_t i = 0; i < 5; ++i) a.Add(i);
    EXPECT_EQ(a.GetCapacity(), 8u);
    b.Add(10); b.Add(11); b.Add(12);

    Array<uint32_t, 0> c; c = a;
    EXPECT_EQ(c.Append(b), 5u);
    // Twice the old count plus the incoming elements: 2 * 5 + 3 = 13.
    EXPECT_EQ(c.GetCapacity(), 13u);
    EXPECT_EQ(Values(c), (std::vector<uint32_t>{ 0, 1, 2, 3, 4, 10, 11, 12 }));

    Array<uint32_t, 0> d; for (uint32_t i = 0; i < 5; ++i) d.Add(i);
    EXPECT_EQ(d.Append(empty), 5u);
    EXPECT_EQ(d.GetCount(), 5u);
    // The reserve happens even when nothing is appended: 2 * 5 + 0 = 10, which exceeds the 8
    // already held.
    EXPECT_EQ(d.GetCapacity(), 10u);

    const uint32_t *pBlock = d.GetData();
    d.Copy(b);                                      // the block is large enough: kept
    EXPECT_EQ(d.GetData(), pBlock);
    EXPECT_EQ(Values(d), (std::vector<uint32_t>{ 10, 11, 12 }));
}

TEST(Array, FreeExtraShrinksToTheCount)
{
    Array<uint32_t, 0> a;
    for (uint32_t i = 0; i < 3; ++i) a.Add(i);
    a.FreeExtra();
    EXPECT_EQ(a.GetCapacity(), 3u);
    EXPECT_EQ(Memory::GetSizedCount(a.GetData()), 3u);
    EXPECT_EQ(Values(a), (std::vector<uint32_t>{ 0, 1, 2 }));
    // Empties the array but keeps the block, so the FreeExtra below meets a count of zero and must
    // release the storage entirely.
    a.RemoveAll(false, true);
    EXPECT_EQ(a.GetCapacity(), 3u);
    a.FreeExtra();
    EXPECT_EQ(a.GetCapacity(), 0u);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(Array, RemoveAtRanges)
{
    // A range that runs past the end is refused whole, not cut: index 2 with 3 elements would need
    // five, so all four stay. In the last row index plus count wraps to 1 in 32 bits, and it must
    // still be refused.
    struct Case { uint32_t iIndex, n; std::vector<uint32_t> aAfter; } aCases[] = {
        { 2, 3, { 0, 1, 2, 3 } }, { 1, 3, { 0 } }, { 1, 0, { 0, 1, 2, 3 } }, { 0, 4, {} },
        { 3, 1, { 0, 1, 2 } }, { 4, 1, { 0, 1, 2, 3 } }, { 0xFFFFFFFF, 2, { 0, 1, 2, 3 } },
    };
    for (const Case &c : aCases)
    {
        Array<uint32_t, 0> a;
        for (uint32_t i = 0; i < 4; ++i) a.Add(i);
        a.RemoveAt(c.iIndex, c.n);
        EXPECT_EQ(Values(a), c.aAfter) << c.iIndex << "," << c.n;
        EXPECT_EQ(a.GetCapacity(), 4u);
    }
    Array<uint32_t, 0> e;
    EXPECT_FALSE(e.RemoveFirst());
    EXPECT_FALSE(e.RemoveLast());
    // The upper bound is the count minus one, so an empty array wraps to the largest uint32_t.
    EXPECT_EQ(e.GetUpperBound(), 0xFFFFFFFFu);
}

TEST(Array, InsertionShiftsAndConstructs)
{
    Array<uint32_t, 0> a;
    a.Add(7); a.Add(8); a.Add(9);
    EXPECT_TRUE(a.InsertEmptyAt(1));                // plain elements keep the moved bytes
    EXPECT_EQ(Values(a), (std::vector<uint32_t>{ 7, 8, 8, 9 }));
    EXPECT_TRUE(a.InsertAt(0, 1));
    EXPECT_EQ(Values(a), (std::vector<uint32_t>{ 1, 7, 8, 8, 9 }));
    // An index equal to the count is valid and appends.
    EXPECT_TRUE(a.InsertAt(a.GetCount(), 5));
    EXPECT_EQ(a.GetLast(), 5u);
    a.Swap(0, 5);
    EXPECT_EQ(a.GetFirst(), 5u);
    EXPECT_EQ(a.GetLast(), 1u);
}

TEST(Array, SearchRemoveAndAddIfNotPresent)
{
    Array<uint32_t, 0> a;
    uint32_t iIndex = 99;
    EXPECT_FALSE(a.Search(3, iIndex));
    // A failed search leaves the caller's index untouched.
    EXPECT_EQ(iIndex, 99u);
    a.Add(3); a.Add(4); a.Add(3);
    EXPECT_FALSE(a.AddIfNotPresent(4));
    EXPECT_EQ(a.GetCount(), 3u);
    EXPECT_TRUE(a.AddIfNotPresent(5));
    EXPECT_TRUE(a.Remove(3));
    // Only the first match goes, and the rest keep their order: 3, 4, 3, 5 becomes 4, 3, 5.
    EXPECT_EQ(Values(a), (std::vector<uint32_t>{ 4, 3, 5 }));
    EXPECT_TRUE(a.Search(3, iIndex));
    EXPECT_EQ(iIndex, 1u);
    EXPECT_FALSE(a.Remove(9));
}

TEST(Array, ElementOperationsRunExactlyOncePerElement)
{
    ASSERT_EQ(Probe::iLive, 0);
    {
        Array<Probe, 0> a;
        for (int i = 0; i < 10; ++i) a.Add(Probe(i));     // growth moves bytes: no extra constructions
        EXPECT_EQ(Probe::iLive, 10);
        EXPECT_TRUE(a.InsertEmptyAt(3));
        EXPECT_EQ(a[3].iValue, -1);                       // a freshly constructed element
        EXPECT_EQ(a[4].iValue, 3);
        EXPECT_EQ(Probe::iLive, 11);
        a.RemoveAt(0, 2);
        EXPECT_EQ(Probe::iLive, 9);
        // Returns the index of the first new element, which is the old count of 9.
        EXPECT_EQ(a.AddEmpty(2, true), 9u);
        EXPECT_EQ(Probe::iLive, 11);
        Array<Probe, 0> b;
        b.Add(Probe(100));
        a.Copy(b);
        // The eleven old elements of a are destroyed and one is copied in, leaving one Probe in
        // each array.
        EXPECT_EQ(Probe::iLive, 2);
        a.RemoveAll(false, true);
        EXPECT_EQ(Probe::iLive, 1);
        EXPECT_NE(a.GetData(), nullptr);
    }
    EXPECT_EQ(Probe::iLive, 0);
}

TEST(Array, StringElementsOwnTheirText)
{
    String oWarm("pools exist");            // the first pooled string creates the pools
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    {
        Array<String, 18> a;
        a.Add(String("alpha")); a.Add(String("beta")); a.Add(String("gamma"));
        EXPECT_EQ(a.AddEmpty(2, true), 3u);
        EXPECT_EQ(a[3].GetSize(), 0u);
        String oMiddle("inserted");
        EXPECT_TRUE(a.InsertAt(1, oMiddle));
        // The inserted element holds its own copy of the text, not the buffer of the source
        // string.
        EXPECT_NE(a[1].GetBuffer(), oMiddle.GetBuffer());
        EXPECT_TRUE(a[0] == "alpha" && a[1] == "inserted" && a[2] == "beta" && a[3] == "gamma");
        const char *pBeta = a[2].GetBuffer();
        a.Swap(2, 3);
        // Swapping exchanges the strings' buffers without copying text, so the pointer moves along
        // with its element.
        EXPECT_EQ(a[3].GetBuffer(), pBeta);
        Array<String, 0> b; b.Add(String("x"));
        Array<String, 18> c; c = a;
        EXPECT_TRUE(c[1] == "inserted");
        a.RemoveAll(true, true);
        // c was copied after the swap, and its strings must outlive the removal of those in a.
        EXPECT_TRUE(c[2] == "gamma");
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

TEST(Array, BlocksAreCountedFromTheirHeader)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    {
        Array<uint32_t, 0> a;
        a.Add(1);
        // The first Add makes room for four elements of 4 bytes, so the total rises by 16 bytes
        // plus 4 more.
        EXPECT_EQ(Memory::GetAllocSize(), iSize + 4 * 4 + 4);
        EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
        a.Reserve(100);
        EXPECT_EQ(Memory::GetAllocSize(), iSize + 4 * 101 + 4);
        // Growing replaces the block, so there is still just one live allocation.
        EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}
