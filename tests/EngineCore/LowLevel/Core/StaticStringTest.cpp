/*
 * Exercises StaticString on its limits: appends that add nothing or don't fit, prefix tests, and
 * searches inside a window with optional case and whole-word matching. Each search returns the
 * index of the match, or -1 for a miss and for a window or text it can't use.
 */
#include "EngineCore/LowLevel/Core/StaticString.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;

typedef StaticString<1024, 0> Path;

TEST(StaticString, AddDataOfNothingChangesNothing)
{
    Path s("ab");
    s.AddData(3, "");                                   // an empty text, whatever the count
    s.AddData(3, nullptr);
    s.AddData(0, "xyz");
    EXPECT_STREQ(s.GetBuffer(), "ab");
    // The size counts the terminator, so "ab" has length 2 and size 3.
    EXPECT_EQ(s.GetSize(), 3u);
    s.AddData(2, "cdef");
    EXPECT_STREQ(s.GetBuffer(), "abcd");

    Path t(std::string(1000, 'a').c_str());
    // 1000 + 24 characters and the terminator need 1025 places out of 1024: the whole append is
    // refused, not cut short. With 23 it fits exactly.
    t.AddData(24, std::string(24, 'b').c_str());
    EXPECT_EQ(t.GetLength(), 1000u);
    t.AddData(23, std::string(24, 'b').c_str());
    EXPECT_EQ(t.GetLength(), 1023u);
    EXPECT_EQ(t.GetAt(1022), 'b');
}

TEST(StaticString, BeginsBy)
{
    const struct { const char *s, *p; bool b; } aCases[] = {
        { "", "", true }, { "abc", "", true }, { "abc", "abc", true }, { "abc", "abd", false },
        { "abc", "ab", true }, { "abc", "Ab", false }, { "ab", "abc", false }, { "", "a", false },
    };
    for (const auto &c : aCases) EXPECT_EQ(Path(c.s).BeginsBy(Path(c.p)), c.b) << c.s << " / " << c.p;
}

TEST(StaticString, FindFirstWindowAndWholeWords)
{
    const Path s("xab ab");
    // The end is exclusive, and 0xFFFFFFFF stands for the whole rest of the text. "xab ab" has
    // size 7, so 6 is the largest explicit end accepted; the window 2 to 6 holds "b ab" after the
    // first 'a' and finds the match at 4.
    const struct { const char *pText; uint32_t iStart, iEnd; bool bCase, bWord; int iWant; } aCases[] = {
        { "ab", 0, 0xFFFFFFFFu, true, true, 4 },        // the match at 1 follows a letter
        { "ab", 0, 0xFFFFFFFFu, true, false, 1 },
        { "AB", 0, 0xFFFFFFFFu, false, true, 4 },
        { "AB", 0, 0xFFFFFFFFu, true, false, -1 },
        { "ab", 2, 6, true, false, 4 },
        { "ab", 5, 6, true, false, -1 },                // fewer characters than the text in the window
        { "ab", 0, 7, true, false, -1 },                // an end not below the size
        { "ab", 7, 0xFFFFFFFFu, true, false, -1 },
        { "ab", 4, 3, true, false, -1 },                // an end below the start
        { "", 0, 0xFFFFFFFFu, true, false, -1 },
        { nullptr, 0, 0xFFFFFFFFu, true, false, -1 },
    };
    for (const auto &c : aCases)
        EXPECT_EQ(s.FindFirst(c.pText, c.iStart, c.iEnd, c.bCase, c.bWord), c.iWant)
            << (c.pText ? c.pText : "null") << " " << c.iStart << ".." << c.iEnd;
    EXPECT_EQ(Path().FindFirst("a", 0, 0xFFFFFFFFu, true, false), -1);
    // A match that ends at the window's end counts whatever follows it.
    EXPECT_EQ(Path("abc").FindFirst("ab", 0, 2, true, true), 0);
    // Here the window takes in the 'c', so "ab" is no longer a whole word.
    EXPECT_EQ(Path("abc").FindFirst("ab", 0, 3, true, true), -1);
}
