/*
 * Exercises a table that keeps its keys and values in two parallel arrays, in insertion order, and
 * finds entries by key or by index. Two counters make storage visible: Memory::GetAllocCount,
 * which falls when blocks are released, and Counted::iLive, which follows the values' constructors
 * and destructors. Tests compare them before and after an operation, so each table must give back
 * what it took for the later counts to hold.
 */
#include "EngineCore/LowLevel/Core/HashTable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Counts live instances to show when the table destroys its values.
struct Counted
{
    // Shared by all the tests that store Counted, so it has to be back at 0 when a test ends.
    // Assignment leaves it alone because no instance appears or goes.
    static int iLive;
    int iValue = 0;
    Counted( ) { ++iLive; }
    Counted( int v ) : iValue(v) { ++iLive; }
    Counted( const Counted &o ) : iValue(o.iValue) { ++iLive; }
    Counted &operator=( const Counted &o ) { iValue = o.iValue; return *this; }
    ~Counted( ) { --iLive; }
};
int Counted::iLive = 0;

// Too large for any array block: every growth of a value array fails without allocating.
struct Huge { char a[0x40000000]; };

// Reads the keys by index, so the result shows the table's storage order, not just its contents.
template<class T> std::vector<uint32_t> Keys( const T &t )
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < t.GetCount(); ++i) v.push_back(*t.GetKeyAt(i));
    return v;
}

} // namespace

VELMO_RELOCATABLE(Counted);

TEST(HashTable, EmptyTable)
{
    HashTable<uint32_t, uint32_t, 0> t;
    // Taken after the table is built; the equal count at the end shows that none of these calls on
    // an empty table leaves a block behind.
    const uint32_t iAllocs = Memory::GetAllocCount();
    EXPECT_EQ(t.GetCount(), 0u);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.Get(1), nullptr);
    EXPECT_FALSE(t.Contains(1));
    EXPECT_FALSE(t.Remove(1));
    t.RemoveAt(0);
    t.RemoveAll(true);
    t.RemoveAll(false);
    uint32_t i = 77;
    EXPECT_FALSE(t.GetIndex(1, i));
    // A failed GetIndex leaves the output as it was, so callers must test the result and not the
    // index.
    EXPECT_EQ(i, 77u);
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
}

TEST(HashTable, LinearTableKeepsInsertionOrder)
{
    HashTable<uint32_t, uint32_t, 0> t;
    EXPECT_TRUE(t.Add(30, 300));
    EXPECT_TRUE(t.Add(10, 100));
    EXPECT_TRUE(t.Add(20, 200));
    EXPECT_FALSE(t.Add(10, 999));
    EXPECT_EQ(Keys(t), (std::vector<uint32_t>{ 30, 10, 20 }));
    // The refused duplicate did not overwrite the first value: 100 stays, not 999.
    EXPECT_EQ(*t.Get(10), 100u);
    uint32_t i = 0;
    EXPECT_TRUE(t.GetIndex(20, i));
    EXPECT_EQ(i, 2u);
}

TEST(HashTable, SetAndSetAt)
{
    HashTable<uint32_t, uint32_t, 0> t;
    t.Add(1, 10);
    t.Add(2, 20);
    EXPECT_TRUE(t.Set(1, 11));
    EXPECT_FALSE(t.Set(3, 30));
    EXPECT_EQ(t.GetCount(), 2u);
    // With two entries the valid indices are 0 and 1, so index 2 is refused and not treated as an
    // append.
    EXPECT_FALSE(t.SetAt(2, 99));
    EXPECT_TRUE(t.SetAt(1, 22));
    EXPECT_EQ(*t.GetKeyAt(1), 2u);
    EXPECT_EQ(*t.GetAt(0), 11u);
    EXPECT_EQ(*t.GetAt(1), 22u);
}

TEST(HashTable, RemoveMiddleShiftsBothArrays)
{
    HashTable<uint32_t, Counted, 0> t;
    t.Add(1, Counted(10));
    t.Add(2, Counted(20));
    t.Add(3, Counted(30));
    // The temporaries passed to Add are gone by the end of each statement, so only the three
    // stored copies count.
    EXPECT_EQ(Counted::iLive, 3);
    EXPECT_TRUE(t.Remove(2));
    EXPECT_EQ(Counted::iLive, 2);
    EXPECT_EQ(*t.GetKeyAt(1), 3u);
    EXPECT_EQ(t.GetAt(1)->iValue, 30);
    // An index past the end is ignored.
    t.RemoveAt(5);
    EXPECT_EQ(t.GetCount(), 2u);
    // Passing false keeps the storage but still destroys the values, hence 0 live instances.
    t.RemoveAll(false);
    EXPECT_EQ(Counted::iLive, 0);
}

TEST(HashTable, RemoveAllKeepsOrReleasesStorage)
{
    HashTable<uint32_t, uint32_t, 0> t;
    for (uint32_t k = 0; k < 5; ++k) t.Add(k, k);
    const uint32_t iAllocs = Memory::GetAllocCount();
    t.RemoveAll(false);
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
    for (uint32_t k = 0; k < 8; ++k) t.Add(k, k);            // old capacity of 8: no new block
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
    t.RemoveAll(true);
    // Exactly two blocks go back, one for the keys and one for the values.
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs - 2);
}

TEST(HashTable, StringKeysAndValues)
{
    HashTable<String, String, 0> t;
    EXPECT_TRUE(t.Add(String(""), String("empty")));
    EXPECT_TRUE(t.Add(String("abc"), String("x")));
    EXPECT_FALSE(t.Add(String("abc"), String("y")));
    ASSERT_NE(t.Get(String("")), nullptr);
    EXPECT_TRUE(*t.Get(String("")) == "empty");
    EXPECT_TRUE(t.AddEmpty(String("new")));
    EXPECT_TRUE(t.Get(String("new"))->IsEmpty());
}

TEST(HashTable, CopyAndAssignmentReplaceEntries)
{
    HashTable<uint32_t, Counted, 0> a, b;
    for (uint32_t k = 0; k < 3; ++k) a.Add(k + 1, Counted(int(k)));
    for (uint32_t k = 0; k < 5; ++k) b.Add(k + 10, Counted(int(k)));
    EXPECT_TRUE(b.Copy(a));
    EXPECT_EQ(Keys(b), (std::vector<uint32_t>{ 1, 2, 3 }));
    // Three values in a plus three in b: the five old entries of b were destroyed by the copy,
    // otherwise this would be 11.
    EXPECT_EQ(Counted::iLive, 6);
    HashTable<uint32_t, Counted, 0> c;
    c = a;
    HashTable<uint32_t, Counted, 0> d(a);
    EXPECT_EQ(Keys(c), Keys(a));
    EXPECT_EQ(Keys(d), Keys(a));
    a.RemoveAll(true);
    EXPECT_EQ(d.GetAt(2)->iValue, 2);                        // no shared storage
    b = a;
    // Assigning an emptied table clears the target as well.
    EXPECT_TRUE(b.IsEmpty());
}

TEST(HashTable, DestructionReleasesValuesAndKeys)
{
    const uint32_t iAllocs = Memory::GetAllocCount();
    {
        HashTable<uint32_t, Counted, 0> t;
        for (uint32_t k = 0; k < 6; ++k) t.Add(k, Counted(1));
        EXPECT_EQ(Counted::iLive, 6);
    }
    EXPECT_EQ(Counted::iLive, 0);
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
}

TEST(HashTable, FailedValueGrowthTakesTheKeyBack)
{
    HashTable<uint32_t, Huge, 0> t;
    // The key goes in first and the value array then fails to grow. The key has to come out again,
    // or the two arrays would differ in length and indices would no longer match.
    EXPECT_FALSE(t.AddEmpty(7));
    EXPECT_EQ(t.GetCount(), 0u);
    EXPECT_FALSE(t.Contains(7));
}
