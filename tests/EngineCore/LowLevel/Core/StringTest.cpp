#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/StaticString.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

TEST(String, EmptyTextHasNoBuffer)
{
    String s("");
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_STREQ(s.GetSafeBuffer(), "");
    String t(static_cast<const char *>(nullptr));
    EXPECT_EQ(t.GetSize(), 0u);
}

TEST(String, CompareFastOrdersBySizeFirst)
{
    struct Case { const char *a, *b; int r; } aCases[] = {
        { "b", "aa", -1 }, { "ab", "b", 1 }, { "ab", "ac", -1 }, { "abc", "abc", 0 }, { "", "", 0 },
        { "", "a", -1 }, { "\xff", "a", 1 },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(String(c.a).CompareFast(String(c.b)), c.r) << c.a << " vs " << c.b;
}

TEST(String, CompareCaseRules)
{
    EXPECT_EQ(String("ab").Compare(String("b"), true), -1);
    EXPECT_EQ(String("ABC").Compare(String("abc"), false), 0);
    EXPECT_EQ(String("ab").Compare(String("abc"), false), -1);
    EXPECT_EQ(String("abc").Compare(String("ab"), false), 1);
    EXPECT_EQ(String().Compare(String(""), true), 0);
}

TEST(String, EqualityWithCText)
{
    String e;
    EXPECT_TRUE(e == static_cast<const char *>(nullptr));
    EXPECT_TRUE(e == "");
    EXPECT_FALSE(String("abc") == "abcd");
    EXPECT_TRUE(String("abc") == "abc");
    EXPECT_FALSE(String("abc") == static_cast<const char *>(nullptr));
}

TEST(String, NumberTexts)
{
    struct Case { uint32_t v; uint8_t base; const char *text; } aCases[] = {
        { 255, 16, "ff" }, { 0, 10, "0" }, { 4294967295u, 10, "4294967295" },
        { 4294967295u, 2, "11111111111111111111111111111111" }, { 5, 2, "101" },
    };
    for (const Case &c : aCases)
    {
        String s(c.v, c.base);
        EXPECT_TRUE(s == c.text) << s.GetSafeBuffer();
        EXPECT_EQ(s.GetSize(), std::strlen(c.text) + 1);
    }
    EXPECT_TRUE(String(-7) == "-7");
    EXPECT_TRUE(String(int(-2147483647 - 1)) == "-2147483648");
    EXPECT_TRUE(String(0) == "0");
    EXPECT_TRUE(String(1.5f) == "1.500000");
    EXPECT_TRUE(String(3.0e38f).GetLength() > 38);
}

TEST(String, AppendingKeepsZeroByteAndSizes)
{
    String s("ab");
    s += '\0';
    EXPECT_EQ(s.GetSize(), 4u);
    EXPECT_EQ(s.GetAt(2), '\0');
    String t;
    t += 'x';
    EXPECT_EQ(t.GetSize(), 2u);
    t += String("yz");
    EXPECT_TRUE(t == "xyz");
    t += "";
    t += static_cast<const char *>(nullptr);
    t.AddData(0, "q");
    t.AddData(1, "");
    EXPECT_TRUE(t == "xyz");
    t.AddData(2, "12345");
    EXPECT_TRUE(t == "xyz12");
    EXPECT_TRUE(String("a") + "b" + 'c' + String("d") == "abcd");
}

TEST(String, AssignmentReusesEqualSizeBuffer)
{
    String a("abc"), b("xyz");
    const char *pBefore = a.GetBuffer();
    a = b;
    EXPECT_EQ(a.GetBuffer(), pBefore);
    EXPECT_TRUE(a == "xyz");
    a = "";
    EXPECT_EQ(a.GetSize(), 0u);
    a = 'q';
    EXPECT_TRUE(a == "q");
    a = "hello";
    a = a.GetBuffer() + 2;                    // self-overlapping assignment
    EXPECT_TRUE(a == "llo");
}

TEST(String, StringsReturnEveryByteToTheCounters)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    {
        String aLong[3] = { String(std::string(300, 'x').c_str()), String(std::string(1000, 'y').c_str()), String("short") };
        EXPECT_EQ(Memory::GetAllocCount(), iCount + 2);
        EXPECT_EQ(Memory::GetAllocSize(), iSize + 301 + 4 + 1001 + 4);
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

TEST(StaticString, CapacityRules)
{
    StaticString<1024, 0> s("abc");
    EXPECT_EQ(s.GetSize(), 4u);
    s = std::string(1024, 'z').c_str();
    EXPECT_STREQ(s.GetBuffer(), "abc");
    s = std::string(1000, 'a').c_str();
    s += std::string(24, 'b').c_str();
    EXPECT_EQ(s.GetLength(), 1000u);
    s += std::string(23, 'b').c_str();
    EXPECT_EQ(s.GetLength(), 1023u);
    s += 'c';
    EXPECT_EQ(s.GetLength(), 1023u);

    StaticString<512, 0> t;
    EXPECT_EQ(t.GetSize(), 1u);
    EXPECT_TRUE(t.IsEmpty());
    for (int i = 0; i < 600; ++i) t += 'x';
    EXPECT_EQ(t.GetLength(), 510u);
    t = "";
    EXPECT_EQ(t.GetSize(), 1u);
    StaticString<16, 0> u(std::string(20, 'q').c_str());
    EXPECT_TRUE(u.IsEmpty());
}
