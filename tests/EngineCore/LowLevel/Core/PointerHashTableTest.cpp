/*
 * Checks a table that keeps pointer keys in ascending address order, with values reached by key or
 * by index. Made-up addresses pin the ordering, while allocation counts show when storage is
 * taken, kept or released.
 */
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The result serves only as a key and must not be dereferenced.
const void *Address( uintptr_t n ) { return reinterpret_cast<const void *>(n); }

std::vector<uintptr_t> Keys( const PointerHashTable<uint32_t, 0> &t )
{
    std::vector<uintptr_t> v;
    for (uint32_t i = 0; i < t.GetCount(); ++i) v.push_back(reinterpret_cast<uintptr_t>(t.GetKeyAt(i)));
    return v;
}

} // namespace

TEST(PointerHashTable, SortedPlaces)
{
    // Keys are added in the order of aAdd and must be listed as aOrder, which covers inserts at
    // the front, middle and end. The last row would come out wrong if addresses were compared as
    // signed numbers.
    struct Case { std::vector<uintptr_t> aAdd; std::vector<uintptr_t> aOrder; } aCases[] = {
        { { 30, 10, 20 },                               { 10, 20, 30 } },
        { { 10, 20, 30, 5 },                            { 5, 10, 20, 30 } },
        { { 10, 20, 30, 40 },                           { 10, 20, 30, 40 } },
        { { 20, 10 },                                   { 10, 20 } },
        { { 0x100000010ull, 0x10, 0 },                  { 0, 0x10, 0x100000010ull } },
        { { 0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull, 1 }, { 1, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull } },
    };
    for (const Case &c : aCases)
    {
        PointerHashTable<uint32_t, 0> t;
        for (uintptr_t k : c.aAdd) EXPECT_TRUE(t.Add(Address(k), uint32_t(k)));
        EXPECT_EQ(Keys(t), c.aOrder);
        for (uintptr_t k : c.aAdd) EXPECT_EQ(*t.Get(Address(k)), uint32_t(k));
    }
}

TEST(PointerHashTable, AddressesAbove4GiBStayDistinct)
{
    // Equal in their low 32 bits: a table keyed by 32-bit values would take them for one key.
    PointerHashTable<uint32_t, 0> t;
    EXPECT_TRUE(t.Add(Address(0x100000010ull), 1));
    EXPECT_TRUE(t.Add(Address(0x200000010ull), 2));
    EXPECT_TRUE(t.Add(Address(0x10), 3));
    EXPECT_EQ(t.GetCount(), 3u);
    EXPECT_EQ(*t.Get(Address(0x200000010ull)), 2u);
    // Shares its low 32 bits with the stored keys but was never added.
    EXPECT_EQ(t.Get(Address(0x300000010ull)), nullptr);
    EXPECT_TRUE(t.Remove(Address(0x100000010ull)));
    EXPECT_EQ(*t.Get(Address(0x10)), 3u);
}

TEST(PointerHashTable, EmptyTableAndDuplicates)
{
    PointerHashTable<uint32_t, 0> t;
    const uint32_t iAllocs = Memory::GetAllocCount();
    EXPECT_EQ(t.Get(nullptr), nullptr);
    EXPECT_FALSE(t.Contains(nullptr));
    EXPECT_FALSE(t.Remove(nullptr));
    // Removing from an empty table must be harmless.
    t.RemoveAt(0);
    EXPECT_TRUE(t.Reserve(0));
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
    int a = 0;
    EXPECT_TRUE(t.Add(&a, 1));
    // A duplicate is refused and the stored value stays 1.
    EXPECT_FALSE(t.Add(&a, 2));
    EXPECT_EQ(*t.Get(&a), 1u);
    // Null is a valid key and sorts first, which moves &a to index 1.
    EXPECT_TRUE(t.Add(nullptr, 7));
    EXPECT_EQ(t.GetKeyAt(0), nullptr);
    // With two entries, index 2 is one past the end.
    EXPECT_FALSE(t.SetAt(2, 5));
    EXPECT_TRUE(t.SetAt(1, 5));
    EXPECT_EQ(t.GetKeyAt(1), &a);
    EXPECT_EQ(*t.Get(&a), 5u);
}

TEST(PointerHashTable, StorageAndStringValues)
{
    PointerHashTable<String, 0> t;
    int aObjects[3];
    for (int &o : aObjects) t.Add(&o, String("v"));
    EXPECT_TRUE(t.Remove(&aObjects[1]));
    // The last value must still match its key after the middle entry is gone.
    EXPECT_TRUE(*t.Get(&aObjects[2]) == "v");
    // Taken before the table is emptied, to show that removing the last entries keeps the storage.
    const uint32_t iAllocs = Memory::GetAllocCount();
    t.Remove(&aObjects[0]);
    t.Remove(&aObjects[2]);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
    t.Add(&aObjects[0], String("w"));
    PointerHashTable<String, 0> c;
    c = t;
    t.RemoveAll(true);
    // RemoveAll(true) gives back two allocations and the copy in c holds two, so the total is
    // unchanged.
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs - 2 + 2);
    EXPECT_TRUE(*c.Get(&aObjects[0]) == "w");
    // Assigning an empty table must also drop the entries c already had.
    c = t;
    EXPECT_TRUE(c.IsEmpty());
}
