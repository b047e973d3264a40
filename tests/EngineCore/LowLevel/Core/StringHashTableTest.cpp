/*
 * Checks that StringHashTable keeps its keys sorted and unique while entries are added, removed
 * and copied. Keys reads the table by index to expose the order, and the look-ups then confirm
 * that every value stayed with its key. Later tests cover allocation after Reserve, look-up among
 * many keys, and agreement between GetIndex and GetIndexOfText.
 */
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "support/StringPools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> Keys( const StringHashTable<int, 0> &t )
{
    std::vector<std::string> v;
    for (uint32_t i = 0; i < t.GetCount(); ++i) v.push_back(t.GetKeyAt(i)->GetSafeBuffer());
    return v;
}

} // namespace

// Shorter keys come first, and keys of equal length go by byte value: "zz" stands before "abc",
// and "Z" before "a". The byte 0xc3 sorts after "~", so bytes compare as unsigned.
TEST(StringHashTable, SizeFirstOrder)
{
    // Each case: keys added in order, expected order afterwards.
    struct Case { std::vector<const char *> aAdd; std::vector<std::string> aOrder; } aCases[] = {
        { { "aa", "b" },                        { "b", "aa" } },
        { { "b", "aa" },                        { "b", "aa" } },
        { { "zz", "a", "", "abc" },             { "", "a", "zz", "abc" } },
        { { "a", "\xc3", "Z", "~" },            { "Z", "a", "~", "\xc3" } },
        { { "Key", "key", "KEY" },              { "KEY", "Key", "key" } },
        { { "ccc", "bbb", "aaa", "b", "a" },    { "a", "b", "aaa", "bbb", "ccc" } },
        { { "m", "a", "z", "n", "b" },          { "a", "b", "m", "n", "z" } },
    };
    for (const Case &c : aCases)
    {
        StringHashTable<int, 0> t;
        int n = 0;
        for (const char *p : c.aAdd) EXPECT_TRUE(t.Add(String(p), n++)) << p;
        EXPECT_EQ(Keys(t), c.aOrder);
        n = 0;
        // The values are the numbers of insertion, so this fails if sorting moves a key without
        // its value.
        for (const char *p : c.aAdd) EXPECT_EQ(*t.Get(String(p)), n++) << p;
    }
}

TEST(StringHashTable, DuplicatesRefusedAtEveryPlace)
{
    StringHashTable<int, 0> t;
    const char *aKeys[] = { "", "a", "b", "aa", "ab", "abc", "hello", "world" };
    int n = 0;
    for (const char *p : aKeys) t.Add(String(p), n++);
    for (const char *p : aKeys)
    {
        // A refused key must leave the stored value alone: the empty key still holds 0 below, not
        // 99.
        EXPECT_FALSE(t.Add(String(p), 99)) << p;
        EXPECT_FALSE(t.AddEmpty(String(p))) << p;
    }
    EXPECT_EQ(t.GetCount(), 8u);
    EXPECT_EQ(*t.Get(String("")), 0);
    // A default String is the same key as an empty text.
    EXPECT_EQ(*t.Get(String()), 0);
    // These misses fall between keys and past the last one: "abd" belongs just after "abc",
    // "zzzzzz" after "world", and "0" between the empty key and "a".
    EXPECT_EQ(t.Get(String("abd")), nullptr);
    EXPECT_EQ(t.Get(String("zzzzzz")), nullptr);
    EXPECT_EQ(t.Get(String("0")), nullptr);
}

TEST(StringHashTable, EmptyAndSmallTables)
{
    StringHashTable<int, 0> t;
    EXPECT_EQ(t.Get(String("a")), nullptr);
    EXPECT_FALSE(t.Remove(String("a")));
    EXPECT_TRUE(t.Add(String("m"), 1));
    EXPECT_EQ(t.Get(String("a")), nullptr);
    EXPECT_EQ(*t.Get(String("m")), 1);
    EXPECT_TRUE(t.Remove(String("m")));
    EXPECT_TRUE(t.IsEmpty());
}

TEST(StringHashTable, RemoveAndAddBack)
{
    StringHashTable<int, 0> t;
    t.Add(String("a"), 1);
    t.Add(String("b"), 2);
    t.Add(String("c"), 3);
    EXPECT_TRUE(t.Remove(String("b")));
    EXPECT_EQ(Keys(t), (std::vector<std::string>{ "a", "c" }));
    EXPECT_TRUE(t.Add(String("b"), 4));
    uint32_t i = 0;
    EXPECT_TRUE(t.GetIndex(String("b"), i));
    // The key returns to its sorted place between "a" and "c", not to the end.
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(*t.GetAt(1), 4);
}

TEST(StringHashTable, StringValuesAndReserve)
{
    StringHashTable<String, 0> t;
    EXPECT_TRUE(t.Reserve(3));
    VelmoTest::MakeStringPools();                               // they stay once made: not counted as the table's
    // Taken after Reserve and the string pools, so the count can change only if the three adds
    // allocate. Reserve(3) covers exactly these three entries.
    const uint32_t iAllocs = Memory::GetAllocCount();
    t.Add(String("x"), String("1"));
    t.AddEmpty(String("w"));
    t.Add(String("y"), String("2"));
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
    EXPECT_TRUE(t.Get(String("w"))->IsEmpty());
    // The order is w, x, y, so index 2 is the "y" added last.
    EXPECT_TRUE(*t.GetAt(2) == "2");
    StringHashTable<String, 0> c;
    c = t;
    // The copy must own its entries: emptying the source leaves all three in c.
    t.RemoveAll(true);
    EXPECT_TRUE(*c.Get(String("x")) == "1");
    EXPECT_EQ(c.GetCount(), 3u);
}

TEST(StringHashTable, ManyKeysFoundByBisection)
{
    StringHashTable<uint32_t, 0> t;
    // 7919 shares no factor with 1000, so the 500 keys are distinct and arrive out of order: 0,
    // 919, 838 and so on.
    for (uint32_t k = 0; k < 500; ++k) EXPECT_TRUE(t.Add(String(k * 7919u % 1000u, 10), k));
    for (uint32_t k = 0; k < 500; ++k) EXPECT_EQ(*t.Get(String(k * 7919u % 1000u, 10)), k);
    // Strictly below zero: neighbours are in order and no two are equal.
    for (uint32_t i = 1; i < t.GetCount(); ++i) EXPECT_LT(t.GetKeyAt(i - 1)->CompareFast(*t.GetKeyAt(i)), 0);
}

// The look-up by a text view compares eight bytes at a time: it must find what GetIndex finds and
// miss what it misses, across lengths, shared prefixes longer than a word and high bytes.
TEST(StringHashTable, ViewLookUpAgreesWithTheTable)
{
    const std::vector<std::string> aKeys = {
        "a", "b", "onInit", "onEnterFrame", "onSensorCollision", "onSensorCollisionBegin",
        "onSensorCollisionEnd", "\xc3\xa9t\xc3\xa9", "\x7f", "\x80", "abcdefgh", "abcdefgi", "abcdefghi",
    };
    StringHashTable<int, 0> t;
    for (size_t i = 0; i < aKeys.size(); ++i) ASSERT_TRUE(t.Add(String(aKeys[i].c_str()), int(i)));
    std::vector<std::string> aProbes = aKeys;
    // Near misses: texts one character short or long, and "abcdefgg" and "abcdefgj", which differ
    // from stored keys only in the eighth byte and fall on either side of them.
    for (const char *p : { "", "c", "onIni", "onInitX", "onSensorCollisionBeginX", "abcdefgj", "abcdefgg", "\x81", "\xc3" })
        aProbes.push_back(p);
    for (const std::string &s : aProbes)
    {
        uint32_t i = 0xFFFF, j = 0xFFFF;
        const bool bTable = t.GetIndex(String(s.c_str()), i);
        const bool bView = t.GetIndexOfText(ConstString(s.c_str()), j);
        // The view look-up is expected to miss the empty text whatever the table answers.
        EXPECT_EQ(bView, bTable && !s.empty()) << s;
        // The indexes are compared only when both look-ups succeed; after a miss, nothing is
        // expected of them.
        if (bTable && bView) { EXPECT_EQ(j, i) << s; }
    }
}
