/*
 * Checks the engine's String and StaticString through their public calls: building, comparing,
 * editing, searching, encoding, parsing and pattern matching. Many tests hold a table of inputs
 * with expected results and run one loop over it, printing the failing row's input. The allocation
 * counters in Memory are global, so a test that compares them first makes the pools it will use
 * and then takes its snapshot. The pattern tests share a warning list that their fixture clears,
 * and the last one changes a global search budget that it has to put back.
 */
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/StaticString.h"
#include "EngineCore/LowLevel/Core/String.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "support/StringPools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

// GetSize counts the terminator and GetLength does not, yet an empty text has size 0 rather than 1
// because it holds no buffer at all. Code that needs a readable pointer therefore takes
// GetSafeBuffer, which yields "" where GetBuffer yields null.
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
    // Size decides before content: "b" has size 2 and "aa" size 3, so the result is -1 although b
    // sorts after a. Equal sizes fall back to bytes compared as unsigned values, which is why \xff
    // ranks above a; as signed characters it would be -1 and rank below.
    struct Case { const char *a, *b; int r; } aCases[] = {
        { "b", "aa", -1 }, { "ab", "b", 1 }, { "ab", "ac", -1 }, { "abc", "abc", 0 }, { "", "", 0 },
        { "", "a", -1 }, { "\xff", "a", 1 },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(String(c.a).CompareFast(String(c.b)), c.r) << c.a << " vs " << c.b;
}

TEST(String, CompareCaseRules)
{
    // Compare is alphabetical, so the same pair gives the opposite sign to CompareFast: "ab"
    // against "b" is -1 here and 1 there. Sorting with one and searching with the other would
    // break the order.
    EXPECT_EQ(String("ab").Compare(String("b"), true), -1);
    EXPECT_EQ(String("ABC").Compare(String("abc"), false), 0);
    EXPECT_EQ(String("ab").Compare(String("abc"), false), -1);
    EXPECT_EQ(String("abc").Compare(String("ab"), false), 1);
    EXPECT_EQ(String().Compare(String(""), true), 0);
}

TEST(String, EqualityWithCText)
{
    String e;
    // Null and "" both count as the empty text on the right-hand side, but null equals no text
    // that has characters, as the last check shows.
    EXPECT_TRUE(e == static_cast<const char *>(nullptr));
    EXPECT_TRUE(e == "");
    EXPECT_FALSE(String("abc") == "abcd");
    EXPECT_TRUE(String("abc") == "abc");
    EXPECT_FALSE(String("abc") == static_cast<const char *>(nullptr));
}

TEST(String, NumberTexts)
{
    // The second field is the number base. Base 2 of the largest value gives the longest text an
    // unsigned 32-bit number can have, 32 digits plus the terminator.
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
    // The lowest int is written as a subtraction because 2147483648 alone does not fit an int. Its
    // magnitude has no positive int counterpart, so a conversion that simply negates the value
    // would overflow on it.
    EXPECT_TRUE(String(int(-2147483647 - 1)) == "-2147483648");
    // A literal 0 could also stand for a null pointer; the expected "0" shows that the number
    // constructor is chosen, not the text one that would give an empty string.
    EXPECT_TRUE(String(0) == "0");
    EXPECT_TRUE(String(1.5f) == "1.500000");
    // 3.0e38 has 39 digits before the decimal point, so the number buffer must hold far more than
    // the usual handful of characters.
    EXPECT_TRUE(String(3.0e38f).GetLength() > 38);
}

TEST(String, AppendingKeepsZeroByteAndSizes)
{
    String s("ab");
    // A zero character is stored as data: the size becomes 4, for a, b, the zero and the
    // terminator. The length comes from the stored size and not from a scan for the first zero.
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
    // The count comes first and is an upper limit. Count 0 adds nothing, an empty source adds
    // nothing whatever the count, and count 2 below takes just "12" from "12345".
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
    // Both texts have size 4, so the assignment copies into the existing block and the pointer
    // stays the same. The next assignments change the size and go down to no buffer and back up
    // again.
    const char *pBefore = a.GetBuffer();
    a = b;
    EXPECT_EQ(a.GetBuffer(), pBefore);
    EXPECT_TRUE(a == "xyz");
    a = "";
    EXPECT_EQ(a.GetSize(), 0u);
    a = 'q';
    EXPECT_TRUE(a == "q");
    a = "hello";
    // The source points into the buffer being assigned. The new size differs from the old one, so
    // the text has to be copied out before the old block is given up.
    a = a.GetBuffer() + 2;                    // self-overlapping assignment
    EXPECT_TRUE(a == "llo");
}

TEST(String, StringsReturnEveryByteToTheCounters)
{
    VelmoTest::MakeStringPools();                               // they stay once made: not counted as the strings'
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    {
        // The inner block ends the strings' lives before the counters are read again. "short"
        // comes from a pool and leaves the counters alone, so two allocations are expected.
        String aLong[3] = { String(std::string(300, 'x').c_str()), String(std::string(1000, 'y').c_str()), String("short") };
        EXPECT_EQ(Memory::GetAllocCount(), iCount + 2);
        // Each heap text costs its characters, the terminator and a 4-byte length word: 300 + 1 +
        // 4 and 1000 + 1 + 4.
        EXPECT_EQ(Memory::GetAllocSize(), iSize + 301 + 4 + 1001 + 4);
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

TEST(String, AdoptedWorkBlocksBecomeTheText)
{
    // Long: the block itself, cut to the length and a terminator; short: a pooled copy.
    const struct { uint32_t iLength; uint32_t iRoom; } aCases[] = { { 300, 1024 }, { 10, 64 }, { 0, 16 } };
    // An ASSERT inside the lambda leaves just the lambda, not the test, so the counter checks
    // after the second run still take place. The lambda must return void for ASSERT to compile in
    // it.
    auto Run = [&aCases]( )
    {
        for (const auto &c : aCases)
        {
            char *pWork = static_cast<char *>(Memory::AllocSized(c.iRoom, 1));
            ASSERT_NE(pWork, nullptr);
            for (uint32_t i = 0; i < c.iLength; ++i) pWork[i] = char('a' + i % 26);
            // The string starts with a text of its own, so adopting a block also has to give back
            // what was held before; the unchanged counters at the end prove it.
            String s("old");
            // Ownership of the block passes to the string, and the test does not free it. This
            // also holds for length 0, where the string ends with size 0 and the block must still
            // be released.
            ASSERT_TRUE(s.AdoptWorkBlock(pWork, c.iLength));
            EXPECT_EQ(s.GetLength(), c.iLength);
            EXPECT_EQ(s.GetSize(), c.iLength ? c.iLength + 1 : 0u);
            for (uint32_t i = 0; i < c.iLength; ++i) ASSERT_EQ(s.GetAt(i), char('a' + i % 26));
            if (c.iLength) { EXPECT_EQ(s.GetBuffer()[c.iLength], 0); }
        }
    };
    Run();                                                          // the pools of short texts stay once made
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    Run();
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

TEST(StaticString, CapacityRules)
{
    StaticString<1024, 0> s("abc");
    EXPECT_EQ(s.GetSize(), 4u);
    // Text that does not fit is refused whole instead of being cut: 1024 characters need 1025
    // bytes, so "abc" stays. Appending follows the same rule: 1000 + 24 leaves no room for the
    // terminator, while 1000 + 23 fits exactly.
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
    // An empty StaticString has size 1, since its storage is part of the object and holds the
    // terminator. Size checks written for String, where empty gives 0, do not carry over.
    EXPECT_EQ(t.GetSize(), 1u);
    EXPECT_TRUE(t.IsEmpty());
    for (int i = 0; i < 600; ++i) t += 'x';
    // Appending single characters stops at capacity minus 2, so 510 here, one less than appending
    // a whole text reaches. The 90 characters beyond that are dropped silently.
    EXPECT_EQ(t.GetLength(), 510u);
    t.Empty();
    EXPECT_EQ(t.GetSize(), 1u);
    t = "y";
    t = "";
    EXPECT_EQ(t.GetSize(), 1u);
    StaticString<16, 0> u(std::string(20, 'q').c_str());
    EXPECT_TRUE(u.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Editing and search

static std::string Text( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

// Counts past the end are cut to what is there, and a start past the end gives an empty text
// instead of an error. Callers need no length check beforehand.
TEST(String, SubStringsClampToTheText)
{
    const String s("abcdef");
    EXPECT_EQ(Text(s.Left(2)), "ab");
    EXPECT_EQ(Text(s.Right(2)), "ef");
    EXPECT_EQ(Text(s.Mid(1, 3)), "bcd");
    EXPECT_EQ(s.Left(0).GetSize(), 0u);
    EXPECT_EQ(Text(s.Right(99)), "abcdef");
    EXPECT_EQ(Text(s.Mid(4, 99)), "ef");
    EXPECT_EQ(s.Mid(99, 2).GetSize(), 0u);
    EXPECT_EQ(String().Left(3).GetSize(), 0u);
}

TEST(String, InsertAndRemove)
{
    String s("held");
    s.InsertData(String("llo wor"), 2);
    EXPECT_EQ(Text(s), "hello world");
    s.InsertData("", 0);
    EXPECT_EQ(Text(s), "hello world");
    s.InsertData("!", 99);                      // past the end: appended
    EXPECT_EQ(Text(s), "hello world!");
    // The arguments are position and count: six characters from index 5 take out " world" and
    // leave "hello!".
    s.RemoveData(5, 6);
    EXPECT_EQ(Text(s), "hello!");
    s.RemoveData(4, 99);                        // clamped to the text
    EXPECT_EQ(Text(s), "hell");
    String t;
    t.InsertData("abc", 5);
    EXPECT_EQ(Text(t), "abc");
    // The source is the buffer being opened up. Shifting the tail first and then reading the
    // source would pick up moved bytes; the right result is a, then the old abc, then bc.
    t.InsertData(t, 1);                         // inserting itself
    EXPECT_EQ(Text(t), "aabcbc");
    t.RemoveData(0, t.GetLength());
    EXPECT_TRUE(t.IsEmpty());
    // Removing all characters keeps a buffer that holds just the terminator, so the size is 1,
    // where assigning "" gives 0. IsEmpty is true here, which makes it the test for emptiness to
    // use after edits.
    EXPECT_EQ(t.GetSize(), 1u);
    EXPECT_STREQ(t.GetSafeBuffer(), "");
}

TEST(String, InPlaceEdits)
{
    String s("Hello, World");
    // The edits change the string itself and return it for chaining, so the second Reverse starts
    // from the reversed text and restores it.
    EXPECT_EQ(Text(s.Reverse()), "dlroW ,olleH");
    EXPECT_EQ(Text(s.Reverse()), "Hello, World");
    EXPECT_EQ(Text(String("abcd").Reverse()), "dcba");
    EXPECT_EQ(Text(String("a").Reverse()), "a");
    EXPECT_EQ(Text(s.Replace('l', 'L')), "HeLLo, WorLd");
    EXPECT_EQ(Text(s.ToLower()), "hello, world");
    EXPECT_EQ(Text(s.ToUpper()), "HELLO, WORLD");
    String b("\xe9x");                          // bytes above 0x7F stay as they are
    EXPECT_EQ(Text(b.ToUpper()), "\xe9X");
    String f("model.dds");
    // The replacement covers as many characters at the end as it has itself, so the size cannot
    // change. One longer than the whole text, such as the next, is ignored.
    EXPECT_EQ(Text(f.OverwriteRight("tga")), "model.tga");
    EXPECT_EQ(Text(f.OverwriteRight("much longer")), "model.tga");
    EXPECT_EQ(f.GetSize(), 10u);
}

TEST(String, FormatHasExactSizeAndNoLimit)
{
    String s;
    s.Format("%d-%s", 42, "x");
    EXPECT_EQ(Text(s), "42-x");
    EXPECT_EQ(s.GetSize(), 5u);
    const std::string sLong(5000, 'q');
    s.Format("<%s>", sLong.c_str());
    EXPECT_EQ(s.GetLength(), 5002u);
    EXPECT_EQ(s.GetAt(5001), '>');
    s = "abc";
    s.Format("%s%s", s.GetBuffer(), s.GetBuffer());   // arguments in the own buffer
    EXPECT_EQ(Text(s), "abcabc");
    s.Format("%s", "");
    // A format that produces no characters leaves the string without a buffer, so the size is 0
    // and not 1.
    EXPECT_EQ(s.GetSize(), 0u);
    for (size_t n : { 510u, 511u, 512u, 513u })             // around the formatting work area
    {
        const std::string sText(n, 'w');
        s.Format("%s", sText.c_str());
        EXPECT_EQ(Text(s), sText) << n;
    }
}

TEST(String, FormatRunsOnSeveralThreads)
{
    std::vector<std::thread> aThreads;
    std::atomic<int> iBad{0};
    // Each worker builds the same text with snprintf into its own array, so a buffer shared
    // between threads would show up as a mismatch. The lambda copies t, because the loop changes
    // it while threads run, and the counter is atomic because all four may raise it.
    for (int t = 0; t < 4; ++t)
        aThreads.emplace_back([t, &iBad]
        {
            for (int i = 0; i < 2000; ++i)
            {
                String s;
                s.Format("%d:%d:%s", t, i, "payload");
                char aWant[64];
                std::snprintf(aWant, sizeof(aWant), "%d:%d:payload", t, i);
                if (!(s == aWant)) ++iBad;
            }
        });
    for (std::thread &o : aThreads) o.join();
    EXPECT_EQ(iBad.load(), 0);
}

TEST(String, ReplaceTexts)
{
    // With the guard on, an occurrence that touches a separator character on either side is left
    // alone: in "_ab ab" the first ab follows the underscore and stays. In "aaab" the search for
    // "aab" fails at the third a and does not go back to index 1, so the occurrence there is
    // missed. Matches do not overlap, so "aaaa" gives two replacements.
    struct Case { const char *s, *from, *to; bool guarded; const char *seps, *want; } aCases[] = {
        { "abab", "ab", "x", false, "", "xx" },
        { "_ab ab", "ab", "x", true, "_", "_ab x" },
        { "ab_", "ab", "x", true, "_", "ab_" },
        { "aaab", "aab", "X", false, "", "aaab" },     // partial matches are not restarted
        { "aaaa", "aa", "b", false, "", "bb" },
        { "a.b.c", ".", "", false, "", "abc" },
        { "abc", "", "x", false, "", "abc" },
        { "xyz", "xyz", "", false, "", "" },
        { "one two", "two", "three", false, "", "one three" },
    };
    for (const Case &c : aCases)
    {
        String s(c.s);
        s.Replace(String(c.from), String(c.to), c.guarded, String(c.seps));
        EXPECT_EQ(Text(s), c.want) << c.s << " / " << c.from;
    }
    String s("cat hat");
    const char *pBefore = s.GetBuffer();
    s.Replace("at", "og", false, "");
    EXPECT_EQ(Text(s), "cog hog");
    EXPECT_EQ(s.GetBuffer(), pBefore);               // same size: same buffer
}

TEST(String, Trims)
{
    // The second field is a set of characters, not a text to match as a unit, and a null set trims
    // nothing.
    struct Case { const char *s, *set; bool left; const char *want; } aCases[] = {
        { "ab \t ", " \t", false, "ab" }, { "   ", " ", false, "" }, { "ab", " ", false, "ab" },
        { " \tab ", " \t", true, "ab " }, { "xxx", "x", true, "" }, { "ab", nullptr, true, "ab" },
    };
    for (const Case &c : aCases)
    {
        String s(c.s);
        if (c.left) s.TrimLeft(c.set); else s.TrimRight(c.set);
        EXPECT_EQ(Text(s), c.want) << c.s;
    }
    String e("   ");
    e.TrimRight(" ");
    // Trimming everything away drops the buffer, unlike RemoveData, which leaves size 1.
    EXPECT_EQ(e.GetSize(), 0u);
}

TEST(String, PrefixSuffixAndContains)
{
    const String s("prefix.body.suffix");
    EXPECT_TRUE(s.BeginsBy("prefix"));
    EXPECT_TRUE(s.BeginsBy(""));
    EXPECT_TRUE(s.BeginsBy(String()));
    EXPECT_FALSE(s.BeginsBy("body"));
    EXPECT_TRUE(s.BeginsBy(s));
    EXPECT_FALSE(String("ab").BeginsBy("abc"));
    EXPECT_TRUE(s.EndsBy(".suffix"));
    EXPECT_FALSE(s.EndsBy("prefix"));
    EXPECT_TRUE(s.Contains(String()));
    EXPECT_TRUE(s.Contains("body"));
    EXPECT_FALSE(s.Contains("bodies"));
    EXPECT_FALSE(String("ab").Contains("abc"));
    EXPECT_TRUE(String("ab").Contains("ab"));
    EXPECT_TRUE(s.Contains('.'));
    EXPECT_FALSE(s.Contains('z'));
    EXPECT_TRUE(String("1234").ContainsOnly("0123456789"));
    EXPECT_FALSE(String("12a4").ContainsOnly("0123456789"));
    // An empty set admits no character, so just the empty text passes; the next line shows that
    // one character is enough to fail.
    EXPECT_TRUE(String().ContainsOnly(""));
    EXPECT_FALSE(String("a").ContainsOnly(""));
}

TEST(String, FindTextInRanges)
{
    // All bits set means up to the end of the text. It is a special value and not merely a large
    // number: an end of 7 on the six-character "abcabc" makes FindFirst fail, while this one is
    // accepted.
    const uint32_t kAll = 0xFFFFFFFFu;
    // The end is exclusive and the whole occurrence must lie before it. With range 0 to 5, the
    // second abc ends at 6 and is out, so FindLast gives 0; with 0 to 6 it gives 3. The whole-word
    // flag skips the cat inside "concat" and finds the one at 7.
    struct Case { const char *s, *what; uint32_t start, end; bool cs, ww; int first, last; } aCases[] = {
        { "abcb", "b", 0, kAll, true, false, 1, 3 },
        { "abcb", "b", 2, kAll, true, false, 3, 3 },
        { "concat cat", "cat", 0, kAll, true, true, 7, 7 },
        { "concat cat", "cat", 0, kAll, true, false, 3, 7 },
        { "xab", "AB", 0, kAll, false, false, 1, 1 },
        { "xab", "AB", 0, kAll, true, false, -1, -1 },
        { "abcabc", "abc", 1, 5, true, false, -1, -1 },          // no occurrence inside the range
        { "abcabc", "abc", 1, 3, true, false, -1, -1 },          // range shorter than the text
        { "abcabc", "abc", 0, 5, true, false, 0, 0 },
        { "abcabc", "abc", 0, 6, true, false, 0, 3 },
        { "abcabc", "abc", 0, 7, true, false, -1, 3 },           // end past the text: no FindFirst
        { "abc", "abc", 3, kAll, true, false, -1, -1 },
        { "catx", "cat", 0, 3, true, true, 0, 0 },               // the last candidate ignores what follows
        { "catx", "cat", 0, 4, true, true, -1, -1 },
        { "a cat", "", 0, kAll, true, false, -1, -1 },
        { "", "a", 0, kAll, true, false, -1, -1 },
    };
    for (const Case &c : aCases)
    {
        const String s(c.s);
        EXPECT_EQ(s.FindFirst(c.what, c.start, c.end, c.cs, c.ww), c.first) << c.s << " / " << c.what;
        EXPECT_EQ(s.FindLast(c.what, c.start, c.end, c.cs, c.ww), c.last) << c.s << " / " << c.what;
    }
}

TEST(String, FindCharacters)
{
    const String s("a;b;c;d");
    EXPECT_EQ(s.FindFirstOf(";", 2, 5, true), 3);
    // FindFirstOf leaves the end out: the semicolon at index 5 is not seen by a range of 4 to 5.
    // FindLastOf below includes its end, so the same bounds mean different ranges in the two
    // calls.
    EXPECT_EQ(s.FindFirstOf(";", 4, 5, true), -1);
    EXPECT_EQ(s.FindLastOf(";", 0, 0xFFFFFFFFu, true), 5);
    EXPECT_EQ(s.FindLastOf(";", 0, 3, true), 3);                 // the end is included
    EXPECT_EQ(s.FindLastOf(";", 4, 3, true), -1);
    EXPECT_EQ(s.FindFirstOf("CD", 0, 0xFFFFFFFFu, false), 4);
    EXPECT_EQ(s.FindFirstOf("CD", 0, 0xFFFFFFFFu, true), -1);
    EXPECT_EQ(s.FindFirst(';'), 1);
    EXPECT_EQ(s.FindLast(';'), 5);
    // Searching for the zero character finds the terminator, at the index equal to the length. A
    // string without a buffer has none, hence -1 in the last check.
    EXPECT_EQ(s.FindFirst('\0'), 7);
    EXPECT_EQ(s.FindLast('\0'), 7);
    EXPECT_EQ(s.FindFirst('z'), -1);
    EXPECT_EQ(String().FindFirst('a'), -1);
    EXPECT_EQ(String().FindLast('\0'), -1);
}

TEST(String, WildcardMatch)
{
    // The pattern must cover the text from the start position to its end, and a star may stand for
    // nothing, so "*" matches at start 3 of "abc". An empty text matches nothing, not even "*".
    // The last row offers many ways to divide a run of equal letters among the stars.
    struct Case { const char *s, *pattern; uint32_t start; bool cs, want; } aCases[] = {
        { "a.xml", "*.xml", 0, true, true }, { "a.xmlx", "*.xml", 0, true, false },
        { "abc", "A*", 0, false, true }, { "abc", "A*", 0, true, false },
        { "abc", "**", 0, true, true }, { "abc", "a*b*c", 0, true, true }, { "abc", "a*c*", 0, true, true },
        { "aXbXc", "*b*", 0, true, true }, { "abc", "abcd", 0, true, false }, { "abc", "ab", 0, true, false },
        { "abc", "bc", 1, true, true }, { "abc", "*", 3, true, true }, { "abc", "c", 3, true, false },
        { "", "*", 0, true, false }, { "abc", "", 0, true, false }, { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*ab", 0, true, true },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(String(c.s).Match(c.pattern, c.start, c.cs), c.want) << c.s << " ~ " << c.pattern;
}

TEST(String, SlashPaths)
{
    String oFolder("untouched"), oName("untouched");
    EXPECT_TRUE(String("a/b/c.txt").SplitAfterLastSlash(oFolder, oName, false));
    EXPECT_EQ(Text(oFolder), "a/b/");
    EXPECT_EQ(Text(oName), "c.txt");
    EXPECT_TRUE(String("a/b/").SplitAfterLastSlash(oFolder, oName, true));
    EXPECT_EQ(Text(oFolder), "a/b");
    EXPECT_EQ(oName.GetSize(), 0u);
    // Without a slash the call returns false and leaves both outputs as they were; the next line
    // still sees the folder of the earlier call.
    EXPECT_FALSE(String("c.txt").SplitAfterLastSlash(oFolder, oName, false));
    EXPECT_EQ(Text(oFolder), "a/b");
    String s("x/y");
    // Writing the folder destroys the source here, so the name has to be taken out before the
    // string is overwritten.
    EXPECT_TRUE(s.SplitAfterLastSlash(s, oName, true));           // output is the string itself
    EXPECT_EQ(Text(s), "x");
    EXPECT_EQ(Text(oName), "y");
    // The first flag also removes the slash itself; the second decides what happens without any
    // slash, keeping the text when false and clearing it when true.
    EXPECT_EQ(Text(String("a/b/c").TrimAfterLastSlash(false, false)), "a/b/");
    EXPECT_EQ(Text(String("a/b/c").TrimAfterLastSlash(true, false)), "a/b");
    EXPECT_EQ(Text(String("abc").TrimAfterLastSlash(true, false)), "abc");
    EXPECT_EQ(String("abc").TrimAfterLastSlash(true, true).GetSize(), 0u);
}

TEST(StaticString, SearchAsString)
{
    StaticString<512, 0> s("Games/level.xml"), p("Games/"), q("Gamez");
    EXPECT_STREQ(s.Right(3).GetBuffer(), "xml");
    EXPECT_STREQ(s.Right(99).GetBuffer(), "Games/level.xml");
    EXPECT_EQ(s.Right(0).GetSize(), 1u);
    EXPECT_TRUE(s.BeginsBy(p));
    EXPECT_FALSE(s.BeginsBy(q));
    EXPECT_TRUE(s.BeginsBy(StaticString<512, 0>()));
    // The whole-word check passes because the neighbours, a slash and a dot, are not word
    // characters.
    EXPECT_EQ(s.FindFirst("level", 0, 0xFFFFFFFFu, true, true), 6);
    EXPECT_EQ(s.FindFirst("LEVEL", 0, 0xFFFFFFFFu, false, false), 6);
    EXPECT_EQ(s.FindFirst("level", 7, 0xFFFFFFFFu, true, false), -1);
}

// ---------------------------------------------------------------------------------------------
// Encodings and values

TEST(String, HTMLEncodeCases)
{
    // Valid UTF-8 sequences become one number: C3 A9 gives 3 * 64 + 41 = 233. A byte that starts
    // no valid sequence is written by its own value, so a lone E9 gives 233 too. In a run of
    // spaces every second one becomes 160, which keeps the run visible in HTML.
    struct Case { const char *s, *want; } aCases[] = {
        { "a<b", "a&#60;b" }, { "\xc3\xa9", "&#233;" }, { "\xe9", "&#233;" }, { "a  b", "a &#160;b" },
        { "a   b", "a &#160; b" }, { "  ", " &#160;" }, { "a\tb\r\n", "a\tb\r\n" }, { "\xe2\x82\xac", "&#8364;" },
        { "\xc3x", "&#195;x" }, { "\x7f&", "&#127;&#38;" }, { "AZaz09", "AZaz09" },
        { "\xf0\x9f\x98\x80", "&#128512;" }, { "\xff", "&#255;" },
    };
    for (const Case &c : aCases)
    {
        String s(c.s);
        EXPECT_EQ(Text(s.HTMLEncode()), c.want) << c.s;
    }
}

TEST(String, HTMLDecodeCases)
{
    // Numbers such as 8364 become UTF-8, while names such as eacute become single bytes. Decoding
    // is done once: "&amp;lt;" gives "&lt;" and not "<". Hexadecimal references are not read as
    // numbers, and that reference disappears.
    struct Case { const char *s, *want; } aCases[] = {
        { "&lt;tag&gt;", "<tag>" }, { "&#65;", "A" }, { "&#8364;", "\xe2\x82\xac" }, { "&eacute;", "\xe9" },
        { "&#160;", " " }, { "&nbsp;", " " }, { "&unknown;", "&unknown;" }, { "a & b", "a & b" },
        { "&#x41;", "" }, { "&amp;lt;", "&lt;" }, { "&euro;&mdash;&yuml;", "\x80\x97\xff" },
        { "&#0;&lt;", "&lt;" },                 // the byte after a removed reference is not a start
        { "&#1605;", "\xd9\x85" },              // starts like "#160" but is another number
        { "&#160x;", "\xa0" }, { "&#65x;", "A" }, { "&#-1;", "\xff\xbf\xbf\xbf" },
        { "&ampx;", "&ampx;" },                 // a name must be followed by its ";"
        { "a&#", "a&#" }, { "&;", "&;" }, { "&&lt;", "&<" }, { "x&quot;y&quot;", "x\"y\"" },
    };
    for (const Case &c : aCases)
    {
        String s(c.s);
        EXPECT_EQ(Text(s.HTMLDecode()), c.want) << c.s;
    }
}

TEST(String, HTMLRoundTripOfPrintableText)
{
    std::string sText;
    uint32_t x = 12345;
    // A fixed seed and wrapping 32-bit arithmetic give the same text on each run. The remainder of
    // 95 plus 32 keeps characters between 32 and 126. Double spaces survive the round trip because
    // reference 160 decodes to a plain space.
    for (int i = 0; i < 4000; ++i) { x = x * 1103515245u + 12345u; sText += char(32 + (x >> 16) % 95); }
    String s(sText.c_str());
    s.HTMLEncode();
    EXPECT_EQ(Text(s).find_first_of("<>\"'"), std::string::npos);
    s.HTMLDecode();
    EXPECT_EQ(Text(s), sText);
}

TEST(String, URLCases)
{
    // Incomplete or non-hexadecimal escapes such as "%4" and "%zz" stay as they are. Decoding runs
    // once, so "%2525" gives "%25". A literal plus is encoded as %2B, since a bare plus means a
    // space.
    struct Case { const char *s, *want; bool encode; } aCases[] = {
        { "a b&c", "a+b%26c", true }, { "a-b", "a%2Db", true }, { "\xe9/", "%E9%2F", true }, { "Az09", "Az09", true },
        { "a+b%26c", "a b&c", false }, { "a+", "a ", false }, { "%4", "%4", false }, { "%zz", "%zz", false },
        { "%2525", "%25", false }, { "%00", "", false }, { "%41%42", "AB", false }, { "%e9", "\xe9", false },
        { "100%", "100%", false }, { "%2B", "+", false },
    };
    for (const Case &c : aCases)
    {
        String s(c.s);
        if (c.encode) s.URLEncode(); else s.URLDecode();
        EXPECT_EQ(Text(s), c.want) << c.s;
    }
    std::string sAll;
    // The loop starts at 1 because a zero byte would end the C text handed to the constructor.
    for (int b = 1; b < 256; ++b) sAll += char(b);
    String s(sAll.c_str());
    s.URLEncode();
    EXPECT_EQ(s.ContainsOnly("%+0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), true);
    s.URLDecode();
    EXPECT_EQ(Text(s), sAll);
}

// The decoder writes over its own buffer and cuts it: long texts that stay long, become short or
// become empty keep their exact size
TEST(String, URLDecodeCutsItsBufferToSize)
{
    const std::string sLong(300, 'a');
    struct Case { std::string s, want; } aCases[] = {
        { sLong + "+%41", sLong + " A" }, { sLong, sLong },
        { std::string(120, '+') + "%2B" + std::string(150, 'a'), std::string(120, ' ') + "+" + std::string(150, 'a') },
        { [] { std::string t; for (int i = 0; i < 200; ++i) t += "%41"; return t; }(), std::string(200, 'A') },
        { [] { std::string t; for (int i = 0; i < 100; ++i) t += "%00"; return t; }(), "" },
    };
    for (const Case &c : aCases)
    {
        String s(c.s.c_str());
        s.URLDecode();
        EXPECT_EQ(Text(s), c.want);
        // Results that become empty must drop the buffer, giving size 0. The row of 200 escapes
        // shrinks from 600 characters to 200, so its size must fall to 201.
        EXPECT_EQ(s.GetSize(), c.want.empty() ? 0u : uint32_t(c.want.size() + 1));
        s += "z";                               // the cut buffer takes further edits
        EXPECT_EQ(Text(s), c.want + "z");
    }
}

TEST(String, IntegerParsingHas32BitSemantics)
{
    // Negative values are stored as their unsigned 32-bit pattern: -12 gives 4294967296 - 12 =
    // 4294967284. Values out of range end at 4294967295, which is also what "-1" gives, so the
    // result alone cannot tell them apart. IsInt accepts hexadecimal letters in upper case only,
    // IsUint in both.
    struct Case { const char *s; bool bInt; uint32_t iInt; bool bUint; uint32_t iUint; } aCases[] = {
        { "0x1F", true, 31, true, 31 }, { "-12", true, 4294967284u, false, 0 }, { "0xD0", true, 208, true, 208 },
        { "0x1f", false, 0, true, 31 }, { "1.5", false, 0, false, 0 }, { "99999999999", true, 4294967295u, true, 4294967295u },
        { "-99999999999", true, 4294967295u, false, 0 }, { "4294967295", true, 4294967295u, true, 4294967295u },
        { "4294967296", true, 4294967295u, true, 4294967295u }, { "0xFFFFFFFFF", true, 4294967295u, true, 4294967295u },
        { "12", true, 12, true, 12 }, { "-", false, 0, false, 0 }, { "", false, 0, false, 0 }, { "0x", false, 0, false, 0 },
        { "+5", false, 0, false, 0 }, { "-0x5", false, 0, false, 0 }, { "0XAB", false, 0, false, 0 }, { "-1", true, 4294967295u, false, 0 },
        { " 1", false, 0, false, 0 },
    };
    for (const Case &c : aCases)
    {
        uint32_t v = 7;
        EXPECT_EQ(String(c.s).IsInt(&v), c.bInt) << c.s;
        if (c.bInt) { EXPECT_EQ(v, c.iInt) << c.s; }
        EXPECT_EQ(String(c.s).IsInt(), c.bInt) << c.s;
        v = 7;
        EXPECT_EQ(String(c.s).IsUint(&v), c.bUint) << c.s;
        if (c.bUint) { EXPECT_EQ(v, c.iUint) << c.s; }
    }
}

TEST(String, FloatAndBooleanParsing)
{
    // Strict parsing rejects leading blanks and trailing characters; the loose form skips the
    // blanks and reads as far as it can, so "  12abc" gives 12. A lone minus counts as zero.
    struct Case { const char *s; bool strict, ok; float v; } aCases[] = {
        { "1.5e2", true, true, 150.0f }, { "-0.25", true, true, -0.25f }, { "1-2", true, false, 0 }, { "+3", true, true, 3.0f },
        { "1e-2", true, true, 0.01f }, { "abc", true, false, 0 }, { " 1", true, false, 0 }, { "  12abc", false, true, 12.0f },
        { "   ", false, true, 0.0f }, { "2.5E+1", true, true, 25.0f }, { "-", true, true, -0.0f },
    };
    for (const Case &c : aCases)
    {
        float f = 99.0f;
        EXPECT_EQ(String::ParseFloat(c.s, uint32_t(std::strlen(c.s)), c.strict, &f), c.ok) << c.s;
        if (c.ok) { EXPECT_FLOAT_EQ(f, c.v) << c.s; }
    }
    float f = 1.0f;
    EXPECT_FALSE(String::ParseFloat("", 0, false, &f));
    // An empty text fails but still writes 0, so the earlier value in f does not survive the
    // failure.
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(String::ParseFloat(nullptr, 3, false, &f));
    // The exponent itself is too large for 32 bits. It must end in infinity; a wrapped exponent
    // could give an ordinary number.
    EXPECT_TRUE(String::ParseFloat("1e99999999999", 13, true, &f));
    EXPECT_TRUE(std::isinf(f));
    EXPECT_TRUE(String::ParseFloat("12", 1, true, &f));          // the length bounds the reading
    EXPECT_EQ(f, 1.0f);

    EXPECT_TRUE(String("1.5").IsFloat(&f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(String("1-2").IsFloat());                      // without a value only the characters count
    EXPECT_FALSE(String("1-2").IsFloat(&f));
    EXPECT_FALSE(String("1x").IsFloat());
    EXPECT_FALSE(String().IsFloat());

    bool b = false;
    EXPECT_TRUE(String("true").IsBoolean(&b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(String("false").IsBoolean(&b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(String("True").IsBoolean(&b));
    EXPECT_FALSE(String("truex").IsBoolean());
    // A null second argument only asks for the locale. The number texts rely on a point as the
    // decimal separator, which another numeric locale could turn into a comma.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// ---------------------------------------------------------------------------------------------
// Pattern search

static std::vector<std::string> aWarnings;
// The callback is a plain function without a user pointer, so the texts are collected in a list at
// file level.
static void OnWarning( int, const char *pText ) { aWarnings.push_back(pText); }

// Gives each pattern test an empty warning list and routes engine warnings into it. TearDown
// removes the callback, so warnings raised by later tests outside this fixture do not end up in
// the list.
class StringPattern : public ::testing::Test
{
protected:
    void SetUp( ) override      { aWarnings.clear(); Log::SetWarningCallback(OnWarning); }
    void TearDown( ) override   { Log::SetWarningCallback(nullptr); }
};

TEST_F(StringPattern, Matches)
{
    const uint32_t kAll = 0xFFFFFFFFu;
    // The match runs from the first index up to, not including, the second. The caret binds to the
    // start argument and the dollar to the range end, so "o$" matches at 1 to 2 when the range
    // ends at 2. A lazy item still starts leftmost: "a-b" takes all of "aaab". The form %f with
    // parentheses requires its text just before the match without including it, hence 3 to 6 in
    // "foobar".
    struct Case { const char *s, *pattern; uint32_t start, end; bool found; int from, to; } aCases[] = {
        { "abc123def", "%d+", 0, kAll, true, 3, 6 }, { "abc123def", "^%d+", 0, kAll, false, 0, 0 },
        { "abc123def", "^%d+", 3, kAll, true, 3, 6 }, { "aaab", "a-b", 0, kAll, true, 0, 4 },
        { "bbb", "a*", 0, kAll, true, 0, 0 }, { "axxyzyb", "%bxy", 0, kAll, true, 1, 6 },
        { "  hello", "%f[%w]%w+", 0, kAll, true, 2, 7 }, { "xaa", "(a)%1", 0, kAll, true, 1, 3 },
        { "foo", "o$", 0, kAll, true, 2, 3 }, { "foo", "o$", 0, 2, true, 1, 2 },
        { "xxbcay", "[a-c]+", 0, kAll, true, 2, 5 }, { "abcd", "[^a-c]", 0, kAll, true, 3, 4 },
        { "a.b", "%.", 0, kAll, true, 1, 2 }, { "a]b", "[]]", 0, kAll, true, 1, 2 }, { "x-y", "[%-]", 0, kAll, true, 1, 2 },
        { "key = value", "(%w+)%s*=%s*(%w+)", 0, kAll, true, 0, 11 }, { "abab", "(ab)%1", 0, kAll, true, 0, 4 },
        { "THE (quick) fox", "%((%a+)%)", 0, kAll, true, 4, 11 }, { "f(a(b)c)d", "%b()", 0, kAll, true, 1, 8 },
        { "abc", "()b", 0, kAll, true, 1, 2 }, { "x1y", "%D%d%D", 0, kAll, true, 0, 3 },
        { "b", "a?b", 0, kAll, true, 0, 1 }, { "ab", "a?b", 0, kAll, true, 0, 2 },
        { "foobar", "%f(foo)bar", 0, kAll, true, 3, 6 }, { "xxbar", "%f(foo)bar", 0, kAll, false, 0, 0 },
        { "ab", "%f()b", 0, kAll, true, 1, 2 }, { "aXb", ".%u.", 0, kAll, true, 0, 3 }, { "hello", "l+", 0, kAll, true, 2, 4 },
        { "a(b)c", "%f(%(b%))c", 0, kAll, true, 4, 5 }, { "abc", "a$b", 0, kAll, false, 0, 0 }, { "a$b", "a$b", 0, kAll, true, 0, 3 },
        { "abc", "a*", 3, kAll, true, 3, 3 }, { "abc", "a", 4, kAll, false, 0, 0 }, { "abc", "a", 2, 1, false, 0, 0 },
        { "abc", "", 0, kAll, false, 0, 0 }, { "", "a*", 0, kAll, false, 0, 0 }, { "hello world", "^world", 6, kAll, true, 6, 11 },
        { "a1b2", "%w%d", 1, kAll, true, 2, 4 }, { "tab\there", "%s", 0, kAll, true, 3, 4 }, { "\x80" "a", "%p", 0, kAll, false, 0, 0 },
        { "a,b", "%p", 0, kAll, true, 1, 2 }, { "x\x01", "%c", 0, kAll, true, 1, 2 }, { "zF", "%x", 0, kAll, true, 1, 2 },
    };
    for (const Case &c : aCases)
    {
        // The values are impossible as indexes, so the check below proves that a failed search
        // leaves both outputs untouched.
        int iFrom = -7, iTo = -7;
        EXPECT_EQ(String(c.s).FindFirstMatching(c.pattern, iFrom, iTo, c.start, c.end), c.found) << c.s << " ~ " << c.pattern;
        if (c.found)
        {
            EXPECT_EQ(iFrom, c.from) << c.s << " ~ " << c.pattern;
            EXPECT_EQ(iTo, c.to) << c.s << " ~ " << c.pattern;
        }
        else EXPECT_TRUE(iFrom == -7 && iTo == -7);
    }
    // The list is not cleared between rows, so one warning from any row would fail here.
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(StringPattern, MalformedPatternsWarnAndFail)
{
    std::string sOpen33(33, '('), sClose33(33, ')'), sOpen32(32, '('), sClose32(32, ')');
    // Every lazy item tries the rest of the pattern one call deeper.
    const std::string sDeep = [] { std::string s; for (int i = 0; i < 300; ++i) s += "a-"; return s + "b"; }();
    // 32 captures are the limit: 33 nested ones fail, and the search after the loop shows that 32
    // pass. A warning does not always mean failure, as the row with "(a)%2" still matches, so the
    // two results are checked separately.
    struct Case { const char *s; std::string pattern; bool found; const char *warning; } aCases[] = {
        { "abc", "%", false, "malformed pattern (ends with `%')" },
        { "abc", "a%", false, "malformed pattern (ends with `%')" },
        { "abc", "[abc", false, "malformed pattern (missing `]')" },
        { "abc", "[a%", false, "malformed pattern (missing `]')" },
        { "abc", "[^", false, "malformed pattern (missing `]')" },
        { "abc", "%b", false, "unbalanced pattern" },
        { "abc", "a%bx", false, "unbalanced pattern" },
        { "abc", "%fx", false, "missing `[' or `(' after `%f' in pattern" },
        { "abc", "%f", false, "missing `[' or `(' after `%f' in pattern" },
        { "abc", "%f(ab", false, "malformed pattern (missing `)')" },
        { "abc", "%f(a%)", false, "malformed pattern (missing `)')" },
        { "a", sOpen33 + "a" + sClose33, false, "too many captures" },
        { "a", "a)", false, "invalid capture index" },
        { "a", "%1", false, "invalid capture index" },
        { "aa", "(a)%2", true, "invalid capture index" },            // capture 1 stands in
        { "xb", sDeep, false, "pattern too complex" },
    };
    for (const Case &c : aCases)
    {
        aWarnings.clear();
        int iFrom = -1, iTo = -1;
        EXPECT_EQ(String(c.s).FindFirstMatching(c.pattern.c_str(), iFrom, iTo, 0, 0xFFFFFFFFu), c.found) << c.pattern;
        // ASSERT is needed here, since the next line reads the first element and an empty list
        // would have none.
        ASSERT_EQ(aWarnings.size(), 1u) << c.pattern;                 // once per search, not per attempt
        EXPECT_EQ(aWarnings[0], c.warning) << c.pattern;
    }
    int iFrom = -1, iTo = -1;
    aWarnings.clear();
    EXPECT_TRUE(String("a").FindFirstMatching((sOpen32 + "a" + sClose32).c_str(), iFrom, iTo, 0, 0xFFFFFFFFu));
    EXPECT_EQ(iTo, 1);
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(StringPattern, LongSubjectsStayBounded)
{
    // Greedy items iterate rather than recurse: a long run costs no stack.
    const std::string sLong(200000, 'a');
    int iFrom = -1, iTo = -1;
    EXPECT_TRUE(String(sLong.c_str()).FindFirstMatching("a*$", iFrom, iTo, 0, 0xFFFFFFFFu));
    EXPECT_EQ(iTo, 200000);
    // The lazy item has to grow across the whole run, one letter at a time, before it reaches the
    // b at index 200000.
    EXPECT_TRUE(String((sLong + "b").c_str()).FindFirstMatching("a-b", iFrom, iTo, 0, 0xFFFFFFFFu));
    EXPECT_EQ(iTo, 200001);
    EXPECT_FALSE(String(sLong.c_str()).FindFirstMatching("%", iFrom, iTo, 0, 0xFFFFFFFFu));
    // The two successful searches above add nothing, so the single warning belongs to the
    // malformed pattern, despite 200000 possible start positions.
    EXPECT_EQ(aWarnings.size(), 1u);
}

TEST_F(StringPattern, RunawayBacktrackingStopsWithAWarning)
{
    // Nested greedy items that never complete would take ages: the search gives up instead.
    const std::string sText(60, 'a');
    int iFrom = -1, iTo = -1;
    // There is no b in the text, so all attempts must fail. From the first position alone, eight
    // items can share up to 60 letters in more than seven billion ways, which is why a step budget
    // has to end the search.
    EXPECT_FALSE(String(sText.c_str()).FindFirstMatching("a*a*a*a*a*a*a*a*b", iFrom, iTo, 0, 0xFFFFFFFFu));
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "pattern too complex");
}

TEST_F(StringPattern, LoweredBudgetFloorGivesUpSooner)
{
    // A search of some hundred thousand steps finishes under the engine's floor, and gives up
    // under a lowered one; a zero floor puts the engine's back.
    const std::string sText(30, 'a');
    int iFrom = -1, iTo = -1;
    // The order matters: the first 0 shows the normal floor, 1000 lowers it, and the final 0
    // restores it for tests that run later. The checks are EXPECT and not ASSERT, so a failure
    // does not skip that last step.
    for (const uint64_t iFloor : { uint64_t(0), uint64_t(1000), uint64_t(0) })
    {
        aWarnings.clear();
        String::SetMinMatchBudgetForTests(iFloor);
        // The search fails in all three rounds, as there is no c; just the warning tells a
        // finished search from an abandoned one. Four items over 30 letters can be divided in
        // 46376 ways from the first position and 324632 over all positions, far above 1000.
        EXPECT_FALSE(String(sText.c_str()).FindFirstMatching("a*a*a*a*c", iFrom, iTo, 0, 0xFFFFFFFFu));
        EXPECT_EQ(aWarnings.size(), iFloor ? 1u : 0u) << iFloor;
    }
}
