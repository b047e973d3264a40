/*
 * Exercises three tables that keep integer keys of 32, 64 and 128 bits in ascending unsigned
 * order, with each value at the same index as its key. The typed tests run one set of rules over
 * all three widths, using KeyOf to turn a small number into a key of the right type. The separate
 * tests then cover what small numbers cannot show: sign bits, and keys whose upper and lower
 * halves disagree. The last ones look at storage, string values and failed growth.
 */
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable128.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable64.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The three integer tables share their rules; small numbers map to keys of each width.
template<class Table> struct KeyOf;
// Each table type needs its own specialisation, since the primary template has no body; a new
// table type in TableTypes will not compile without one.
template<class V> struct KeyOf<IntegerHashTable<V, 0>>    { static uint32_t Make( uint32_t n ) { return n; } };
template<class V> struct KeyOf<IntegerHashTable64<V, 0>>  { static uint64_t Make( uint32_t n ) { return n; } };
// The first argument of uint128 is the low half, so small numbers keep their order with a high
// half of 0.
template<class V> struct KeyOf<IntegerHashTable128<V, 0>> { static uint128  Make( uint32_t n ) { return uint128(n, 0); } };

// Turns stored keys back into small numbers by trying 0 to 999 for each index. A key of 1000 or
// more would simply be absent from the result, so the tests using this stay below that.
template<class Table> std::vector<uint32_t> SmallKeys( const Table &t )
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < t.GetCount(); ++i)
        for (uint32_t n = 0; n < 1000; ++n)
            if (*t.GetKeyAt(i) == KeyOf<Table>::Make(n)) v.push_back(n);
    return v;
}

template<class T> class IntegerTables : public ::testing::Test { };
typedef ::testing::Types<IntegerHashTable<uint32_t, 0>, IntegerHashTable64<uint32_t, 0>, IntegerHashTable128<uint32_t, 0>> TableTypes;
TYPED_TEST_SUITE(IntegerTables, TableTypes);

} // namespace

// Covers insertion into an empty table, before the first key, between keys, after the last key,
// and on top of an existing one, at several sizes. These are the places where a search for the
// insertion point can be off by one.
TYPED_TEST(IntegerTables, InsertionPlaces)
{
    // Each case: keys already present (added in order), key added, expected result and key order.
    struct Case { std::vector<uint32_t> aStart; uint32_t iKey; bool bAdded; std::vector<uint32_t> aAfter; } aCases[] = {
        { { },                  5,  true,  { 5 } },
        { { 10 },               5,  true,  { 5, 10 } },
        { { 10 },               15, true,  { 10, 15 } },
        { { 10 },               10, false, { 10 } },
        { { 10, 20 },           5,  true,  { 5, 10, 20 } },
        { { 10, 20 },           15, true,  { 10, 15, 20 } },
        { { 10, 20 },           25, true,  { 10, 20, 25 } },
        { { 10, 20 },           20, false, { 10, 20 } },
        { { 10, 20, 30, 40 },   25, true,  { 10, 20, 25, 30, 40 } },
        { { 10, 20, 30, 40 },   50, true,  { 10, 20, 30, 40, 50 } },
        { { 10, 20, 30, 40 },   5,  true,  { 5, 10, 20, 30, 40 } },
        { { 10, 20, 30, 40 },   30, false, { 10, 20, 30, 40 } },
        { { 10, 20, 30, 40 },   10, false, { 10, 20, 30, 40 } },
        { { 10, 20, 30, 40 },   40, false, { 10, 20, 30, 40 } },
        { { 10, 20, 30, 40, 50 }, 45, true, { 10, 20, 30, 40, 45, 50 } },
        { { 10, 20, 30 },       0,  true,  { 0, 10, 20, 30 } },
    };
    for (const auto &c : aCases)
    {
        TypeParam t;
        for (uint32_t k : c.aStart) ASSERT_TRUE(t.Add(KeyOf<TypeParam>::Make(k), k * 10));
        // The added value 999 differs from the k * 10 of the starting keys, so a refused duplicate
        // that still overwrote its entry would show up. For { 10 } plus 10, Get must still return
        // 100.
        EXPECT_EQ(t.Add(KeyOf<TypeParam>::Make(c.iKey), 999), c.bAdded) << c.iKey;
        EXPECT_EQ(SmallKeys(t), c.aAfter) << c.iKey;
        // Looks up every starting key again: after an insertion in the middle, the shifted values
        // must still belong to their keys.
        for (uint32_t k : c.aStart) EXPECT_EQ(*t.Get(KeyOf<TypeParam>::Make(k)), k * 10);
        if (c.bAdded) { EXPECT_EQ(*t.Get(KeyOf<TypeParam>::Make(c.iKey)), 999u); }
    }
}

TYPED_TEST(IntegerTables, ValuesFollowTheirKeys)
{
    TypeParam t;
    // Added as 30, 10, 20, so the second and third insertion both have to move the value of 30
    // along with its key.
    t.Add(KeyOf<TypeParam>::Make(30), 3);
    t.Add(KeyOf<TypeParam>::Make(10), 1);
    t.Add(KeyOf<TypeParam>::Make(20), 2);
    EXPECT_FALSE(t.Add(KeyOf<TypeParam>::Make(20), 7));
    EXPECT_EQ(SmallKeys(t), (std::vector<uint32_t>{ 10, 20, 30 }));
    EXPECT_EQ(*t.GetAt(0), 1u);
    EXPECT_EQ(*t.GetAt(1), 2u);
    EXPECT_EQ(*t.GetAt(2), 3u);
}

TYPED_TEST(IntegerTables, EmptyTableSearchEndsAtOnce)
{
    TypeParam t;
    uint32_t i = 5;
    EXPECT_FALSE(t.GetIndex(KeyOf<TypeParam>::Make(0), i));
    // The output index keeps its old value when the key is not found.
    EXPECT_EQ(i, 5u);
    EXPECT_EQ(t.Get(KeyOf<TypeParam>::Make(0)), nullptr);
    EXPECT_FALSE(t.Remove(KeyOf<TypeParam>::Make(0)));
    t.RemoveAt(0);
    EXPECT_TRUE(t.IsEmpty());
}

TYPED_TEST(IntegerTables, RemoveKeepsOrder)
{
    TypeParam t;
    for (uint32_t k : { 1, 2, 3 }) t.Add(KeyOf<TypeParam>::Make(k), k);
    EXPECT_TRUE(t.Remove(KeyOf<TypeParam>::Make(2)));
    EXPECT_FALSE(t.Remove(KeyOf<TypeParam>::Make(2)));
    EXPECT_EQ(SmallKeys(t), (std::vector<uint32_t>{ 1, 3 }));
    EXPECT_EQ(*t.GetAt(1), 3u);
    // Putting 2 back lands between 1 and 3, at index 1, although it was added last.
    EXPECT_TRUE(t.Add(KeyOf<TypeParam>::Make(2), 2));
    uint32_t i = 0;
    EXPECT_TRUE(t.GetIndex(KeyOf<TypeParam>::Make(2), i));
    EXPECT_EQ(i, 1u);
}

// Compares the table with a plain vector over 600 additions and 200 removals. Drawing from only
// 1000 numbers makes repeated keys and successful removals likely, so both outcomes of Add and
// Remove get tested.
TYPED_TEST(IntegerTables, RandomOrderMatchesSortedReference)
{
    std::mt19937 oRandom(7);
    std::vector<uint32_t> aRef;
    TypeParam t;
    for (int k = 0; k < 600; ++k)
    {
        const uint32_t n = oRandom() % 1000;
        // Must be worked out before Add, because it predicts whether the table will accept the
        // key.
        const bool bNew = std::find(aRef.begin(), aRef.end(), n) == aRef.end();
        EXPECT_EQ(t.Add(KeyOf<TypeParam>::Make(n), n), bNew);
        if (bNew) aRef.push_back(n);
        if (k % 3 == 2)
        {
            const uint32_t r = oRandom() % 1000;
            const auto it = std::find(aRef.begin(), aRef.end(), r);
            EXPECT_EQ(t.Remove(KeyOf<TypeParam>::Make(r)), it != aRef.end());
            if (it != aRef.end()) aRef.erase(it);
        }
    }
    // The reference is in arrival order until here; sorting it gives the order the table should
    // have kept all along.
    std::sort(aRef.begin(), aRef.end());
    ASSERT_EQ(t.GetCount(), aRef.size());
    for (uint32_t i = 0; i < aRef.size(); ++i)
    {
        EXPECT_TRUE(*t.GetKeyAt(i) == KeyOf<TypeParam>::Make(aRef[i]));
        EXPECT_EQ(*t.GetAt(i), aRef[i]);
        EXPECT_EQ(*t.Get(KeyOf<TypeParam>::Make(aRef[i])), aRef[i]);
    }
}

TYPED_TEST(IntegerTables, CopyKeepsOrderAndSearches)
{
    TypeParam a, b;
    for (uint32_t k : { 5, 1, 9, 3 }) a.Add(KeyOf<TypeParam>::Make(k), k);
    b.Add(KeyOf<TypeParam>::Make(100), 100);
    b = a;
    EXPECT_EQ(SmallKeys(b), (std::vector<uint32_t>{ 1, 3, 5, 9 }));
    EXPECT_EQ(*b.Get(KeyOf<TypeParam>::Make(9)), 9u);
    // The entry that b held before the assignment is gone, not merged with the new ones.
    EXPECT_EQ(b.Get(KeyOf<TypeParam>::Make(100)), nullptr);
}

TEST(IntegerHashTable, UnsignedOrder)
{
    IntegerHashTable<uint32_t, 0> t;
    // As signed numbers 2147483648 and 4294967295 would be negative and sort before 0; they must
    // come last.
    for (uint32_t k : { 4294967295u, 2147483648u, 0u, 2147483647u, 1u }) EXPECT_TRUE(t.Add(k, k));
    const uint32_t aExpected[] = { 0u, 1u, 2147483647u, 2147483648u, 4294967295u };
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(*t.GetKeyAt(i), aExpected[i]);
    EXPECT_EQ(*t.Get(2147483648u), 2147483648u);
}

TEST(IntegerHashTable64, HighWordDecides)
{
    IntegerHashTable64<uint32_t, 0> t;
    // 4294967296 has high word 1 and low word 0, while 4294967295 has high word 0 and a full low
    // word. Comparing the low words first would swap the two.
    for (uint64_t k : { 4294967296ull, 4294967295ull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull, 0ull }) EXPECT_TRUE(t.Add(k, 1));
    const uint64_t aExpected[] = { 0ull, 4294967295ull, 4294967296ull, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull };
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(*t.GetKeyAt(i), aExpected[i]);
    EXPECT_TRUE(t.Contains(4294967296ull));
    // Differs from the stored 4294967296 only in the lowest bit, so a match on the high word alone
    // is not enough.
    EXPECT_FALSE(t.Contains(4294967297ull));
}

TEST(IntegerHashTable128, HighHalfDecides)
{
    IntegerHashTable128<uint32_t, 0> t;
    // The low half comes first: uint128(0, 1) is larger than uint128(~0ull, 0). The key with the
    // top bit set in its high half checks that this half is compared as unsigned.
    const uint128 aKeys[] = {
        uint128(0, 1), uint128(~0ull, 0), uint128(5, 0x8000000000000000ull), uint128(0, 0), uint128(1, 1), uint128(0x100000000ull, 0),
    };
    for (const uint128 &k : aKeys) EXPECT_TRUE(t.Add(k, 0));
    EXPECT_FALSE(t.Add(uint128(1, 1), 0));
    const uint128 aExpected[] = {
        uint128(0, 0), uint128(0x100000000ull, 0), uint128(~0ull, 0), uint128(0, 1), uint128(1, 1), uint128(5, 0x8000000000000000ull),
    };
    for (uint32_t i = 0; i < 6; ++i) EXPECT_TRUE(*t.GetKeyAt(i) == aExpected[i]) << i;
    EXPECT_TRUE(t.Contains(uint128(~0ull, 0)));
    // Its low half matches one stored key and its high half matches others, but no key has both.
    EXPECT_FALSE(t.Contains(uint128(~0ull, 1)));
}

TEST(IntegerHashTable, ReserveAllocatesOnce)
{
    IntegerHashTable<String, 0> t;
    const uint32_t iAllocs = Memory::GetAllocCount();
    EXPECT_TRUE(t.Reserve(0));
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
    EXPECT_TRUE(t.Reserve(10));
    // One block for the keys and one for the values. The ten additions below then fit without any
    // further block, and the empty strings hold none either.
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs + 2);
    for (uint32_t k = 0; k < 10; ++k) t.AddEmpty(k);
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs + 2);
    EXPECT_TRUE(t.GetAt(9)->IsEmpty());
}

TEST(IntegerHashTable, StringValuesReleasedOnRemove)
{
    IntegerHashTable<String, 0> t;
    t.Add(2, String("two"));
    t.Add(1, String("one"));
    t.Add(3, String("three"));
    // Key 1 was added second but sits at index 0, so removing it moves both remaining strings
    // down; they must survive the move intact.
    EXPECT_TRUE(t.Remove(1));
    EXPECT_TRUE(*t.Get(2) == "two");
    EXPECT_TRUE(*t.Get(3) == "three");
}

namespace {
// One element takes 2 to the 30 bytes, so even the first value cannot be stored.
struct Huge { char a[0x40000000]; };
}

TEST(IntegerHashTable, FailedValueGrowthKeepsArraysPaired)
{
    IntegerHashTable<Huge, 0> t;
    // The count stays 0 after this failure: a key left without a value would put the two arrays
    // out of step.
    EXPECT_FALSE(t.AddEmpty(1));
    EXPECT_EQ(t.GetCount(), 0u);
    EXPECT_FALSE(t.Reserve(4));
}
