/*
 * Runs the glyph-list half of GFXFont: text becomes 16-bit glyph indexes, which are then
 * reordered, joined, measured and broken into lines. The fixture makes one bare font per kind in
 * SetUp and releases them in TearDown, while the tables of cases pick a font by the address of its
 * pointer. The calls edit the caller's array in place and pass count, cursor and flags by
 * reference, so the tests put filler around the used part and check both what was written and what
 * was left alone.
 */
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Core/Vector2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Creation alone leaves the dynamic font without a face and the last font without a kind, which
// gives the rows that expect a false result. Only pArabic has its code page changed; pLatin keeps
// the one it was created with.
class Fonts : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &pLatin));
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &pArabic));
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeNumeric, &pNumeric));
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeDynamic, &pDynamic));
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeNone, &pNone));
        pArabic->StaticFontSetCodePage(GFXFont::kCodePageArabic);
    }
    void TearDown( ) override
    {
        // Create handed the fixture one reference to each font, so each is released exactly once
        // here.
        for (GFXFont *p : { pLatin, pArabic, pNumeric, pDynamic, pNone }) p->Release();
    }
    GFXFont *pLatin = nullptr, *pArabic = nullptr, *pNumeric = nullptr, *pDynamic = nullptr, *pNone = nullptr;
};

// Widens one char to one glyph index. The texts passed in are plain ASCII; where char is signed, a
// byte above 0x7F would turn into 0xFFxx, close to the break marker and the control page.
std::vector<uint16_t> Glyphs( const std::string &s )
{
    return std::vector<uint16_t>(s.begin(), s.end());
}

} // namespace

TEST_F(Fonts, ConversionCases)
{
    // Each letter is two bytes of UTF-8, for example D9 84 for U+0644. The cursor offsets in the
    // Arabic rows count these bytes.
    const std::string sLam = "\xD9\x84", sAlef = "\xD8\xA7", sAlefHamzaBelow = "\xD8\xA5", sBeh = "\xD8\xA8";
    struct Case
    {
        const char             *pWhat;
        GFXFont               **ppFont;
        std::string             sText;
        bool                    bUTF8;
        // The cursor goes in as a byte offset into the text and comes out as a glyph index. 0xFFFF
        // stands for no cursor and has to come back unchanged.
        uint16_t                iCursorIn, iCursorOut;
        bool                    bResult;
        std::vector<uint16_t>   aGlyphs;
    };
    // In "cursor mapped" the bytes are C3 A9 61, so offset 2 is the 'a' and becomes glyph 1; an
    // offset past the end becomes the glyph count. Malformed UTF-8 ends the conversion with one
    // glyph 32, which is why the 'b' after FF is missing. Lam and alef merge into one glyph, 0x7F
    // alone or 0x1F after a letter. In "cursor on alef" byte 4 lies inside that merged glyph, so
    // the cursor lands on it, at index 1.
    const Case aCases[] = {
        { "utf8 e acute",       &pLatin,   "\xC3\xA9", true, 0xFFFF, 0xFFFF, true, { 0xE9 } },
        { "bytes",              &pLatin,   "\xC3\xA9", false, 1, 1, true, { 0xC3, 0xA9 } },
        { "cursor mapped",      &pLatin,   "\xC3\xA9" "a", true, 2, 1, true, { 0xE9, 'a' } },
        { "cursor past end",    &pLatin,   "\xC3\xA9" "a", true, 40, 2, true, { 0xE9, 'a' } },
        { "empty",              &pLatin,   "", true, 0xFFFF, 0xFFFF, true, { } },
        { "no glyph shows 32",  &pLatin,   "\xE4\xB8\x80", true, 0xFFFF, 0xFFFF, true, { 32 } },
        { "invalid ends",       &pLatin,   "a\xFF" "b", true, 0xFFFF, 0xFFFF, true, { 'a', 32 } },
        { "cut sequence",       &pLatin,   "a\xE2\x82", true, 0xFFFF, 0xFFFF, true, { 'a', 32 } },
        { "euro",               &pLatin,   "\xE2\x82\xAC", true, 0xFFFF, 0xFFFF, true, { 0x80 } },
        { "lam alef after space", &pArabic, " " + sLam + sAlef, true, 0xFFFF, 0xFFFF, true, { 0x20, 0x7F } },
        { "lam alef after letter", &pArabic, sBeh + sLam + sAlef, true, 0xFFFF, 0xFFFF, true, { 0xC8, 0x1F } },
        { "lam alef at start",  &pArabic,  sLam + sAlef, true, 0xFFFF, 0xFFFF, true, { 0x7F } },
        { "lam hamza alef",     &pArabic,  sBeh + sLam + sAlefHamzaBelow, true, 0xFFFF, 0xFFFF, true, { 0xC8, 0x7F } },
        { "cursor on alef",     &pArabic,  sBeh + sLam + sAlef, true, 4, 1, true, { 0xC8, 0x1F } },
        { "numeric",            &pNumeric, "1.5a\n", true, 0xFFFF, 0xFFFF, true, { 1, 12, 5, 15, 16 } },
        { "kind none",          &pNone,    "ab", true, 0xFFFF, 0xFFFF, false, { } },
        { "dynamic no face",    &pDynamic, "ab", true, 0xFFFF, 0xFFFF, false, { } },
    };
    for (const Case &c : aCases)
    {
        // Neither the filler nor the 99 may survive: a row that returns false still has to set the
        // count to 0 and write a terminator at index 0.
        std::vector<uint16_t> a(2 * c.sText.size() + 1, 0xAAAA);
        uint32_t n = 99;
        uint16_t iCursor = c.iCursorIn;
        EXPECT_EQ((*c.ppFont)->ConvertTextToGlyphList(a.data(), uint32_t(a.size()), n, c.sText.data(), uint32_t(c.sText.size()), iCursor, c.bUTF8),
                  c.bResult) << c.pWhat;
        EXPECT_EQ(std::vector<uint16_t>(a.begin(), a.begin() + n), c.aGlyphs) << c.pWhat;
        EXPECT_EQ(a[n], 0) << c.pWhat;
        EXPECT_EQ(iCursor, c.iCursorOut) << c.pWhat;
    }
}

TEST_F(Fonts, ConversionStopsAtTheCapacity)
{
    uint16_t a[6] = { 7, 7, 7, 7, 7, 7 };
    uint32_t n = 0;
    uint16_t iCursor = 0xFFFF;
    // The capacity includes the terminator, so 3 leaves room for two glyphs and a zero. Running
    // out of room is not a failure: the call returns true, and a[3] shows that nothing was written
    // past the limit.
    ASSERT_TRUE(pLatin->ConvertTextToGlyphList(a, 3, n, "abcdef", 6, iCursor, true));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[3], 7);
    ASSERT_TRUE(pLatin->ConvertTextToGlyphList(a, 3, n, "abcdef", 6, iCursor, false));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(a[3], 7);
    ASSERT_TRUE(pNumeric->ConvertTextToGlyphList(a, 1, n, "12", 2, iCursor, false));
    EXPECT_EQ(n, 0u);
    // The 'b' is left over from the byte conversion above. With a capacity of 1 just the
    // terminator at a[0] is written.
    EXPECT_EQ(a[1], 'b');
}

TEST_F(Fonts, RightToLeftAndCursive)
{
    struct Case { GFXFont **ppFont; bool bCursive; std::vector<uint16_t> aIn, aOut; bool bResult; };
    // Right-to-left reverses the list but keeps each run of digits readable: a b 1 2 c becomes c 1
    // 2 b a. Numeric fonts succeed and change nothing. In the cursive rows 0xC8 changes shape by
    // its neighbours: three in a row become 0x82, 0x83, 0x81, while 0x2E between two of them keeps
    // both unjoined. A Latin code page leaves the same indexes as they are.
    const Case aCases[] = {
        { &pLatin, false, { '1', '2', 'a', 'b' }, { 'b', 'a', '1', '2' }, true },
        { &pLatin, false, { 'a', '1', '2' }, { '1', '2', 'a' }, true },
        { &pLatin, false, { '1', '2', '3' }, { '1', '2', '3' }, true },
        { &pLatin, false, { 'a', 'b', '1', '2', 'c' }, { 'c', '1', '2', 'b', 'a' }, true },
        { &pNumeric, false, { 1, 2, 3 }, { 1, 2, 3 }, true },
        { &pDynamic, false, { 1, 2 }, { 1, 2 }, false },
        { &pArabic, true, { 0x20, 0xC8, 0x20 }, { 0x20, 0xC8, 0x20 }, true },
        { &pArabic, true, { 0xC8, 0xC8 }, { 0x82, 0x81 }, true },
        { &pArabic, true, { 0xC8, 0xC8, 0xC8 }, { 0x82, 0x83, 0x81 }, true },
        { &pArabic, true, { 0xC7, 0xC8 }, { 0xC7, 0x81 }, true },
        { &pArabic, true, { 0xCF, 0xC8 }, { 0xCF, 0xC8 }, true },            // nothing joins after a right-joining dal
        { &pArabic, true, { 0xC8, 0x2E, 0xC8 }, { 0xC8, 0x2E, 0xC8 }, true },
        { &pLatin, true, { 0xC8, 0xC8 }, { 0xC8, 0xC8 }, true },
        { &pDynamic, true, { 0xC8, 0xC8 }, { 0xC8, 0xC8 }, false },
    };
    for (const Case &c : aCases)
    {
        std::vector<uint16_t> a = c.aIn;
        a.insert(a.begin(), 0x55);                                  // the range starts at 1
        a.push_back(0x55);
        // The last two arguments are a start and a count, not a start and an end. The 0x55 on
        // either side must survive, as reordering has to stay within the range.
        const bool b = c.bCursive ? (*c.ppFont)->ConvertGlyphListToCursive(a.data(), 1, uint32_t(c.aIn.size()))
                                  : (*c.ppFont)->ConvertGlyphListToRTL(a.data(), 1, uint32_t(c.aIn.size()));
        EXPECT_EQ(b, c.bResult);
        EXPECT_EQ(std::vector<uint16_t>(a.begin() + 1, a.end() - 1), c.aOut);
        EXPECT_EQ(a.front(), 0x55);
        EXPECT_EQ(a.back(), 0x55);
    }
    // A long range takes the scratch from the heap.
    std::vector<uint16_t> aLong(1000);
    for (uint32_t i = 0; i < 1000; ++i) aLong[i] = uint16_t('a' + i % 20);
    ASSERT_TRUE(pLatin->ConvertGlyphListToRTL(aLong.data(), 0, 1000));
    // 999 % 20 is 19, so the last letter, now first, is 't'. With no digits in the list the result
    // is a plain reversal.
    EXPECT_EQ(aLong[0], 'a' + 999 % 20);
    EXPECT_EQ(aLong[999], 'a');
}

TEST_F(Fonts, Width)
{
    const uint16_t a[] = { 'a', 'b', 'c', 13, 13 };
    // Spacing goes between glyphs and not after the last one: three widths of 1 plus two gaps of
    // 0.1 make 3.2.
    EXPECT_NEAR(pLatin->ComputeGlyphListWidth(a, false, 0.1f, 0, 3), 3.2f, 1e-6f);
    EXPECT_NEAR(pLatin->ComputeGlyphListWidth(a, false, 0.1f, 0, 5), 3.2f, 1e-6f);    // carriage returns skipped
    // A range of nothing but carriage returns has no width and no gap either.
    EXPECT_EQ(pLatin->ComputeGlyphListWidth(a, false, 0.1f, 3, 2), 0.0f);
    EXPECT_EQ(pLatin->ComputeGlyphListWidth(nullptr, false, 0.1f, 0, 3), 0.0f);
    pLatin->StaticFontSetGlyphWidth('a', 0.5f);
    // Widths are stored as bytes, so 0.5 reads back as 127/255 and not exactly one half. The next
    // call asks for fixed widths, which ignore the stored value and count 1 for each glyph.
    EXPECT_NEAR(pLatin->ComputeGlyphListWidth(a, false, 0.0f, 0, 2), 127.0f / 255.0f + 1.0f, 1e-6f);
    EXPECT_NEAR(pLatin->ComputeGlyphListWidth(a, true, 0.0f, 0, 2), 2.0f, 1e-6f);
    const uint16_t d[] = { 0xFF0A, 0x0305 };                         // control page and a page that does not exist
    // Both glyphs measure 0, yet the gap between them still counts, which leaves the 0.5.
    EXPECT_NEAR(pDynamic->ComputeGlyphListWidth(d, false, 0.5f, 0, 2), 0.5f, 1e-6f);
}

// Line breaking with fixed widths (each glyph 1 text height) on lines of 5 text heights unless said.
TEST_F(Fonts, BreakingCases)
{
    struct Case
    {
        const char     *pWhat;
        std::string     sText;
        // A line is fBoxAspect / fTextHeight text heights wide: 1.0 / 0.2 gives 5, and 0.1 / 0.2
        // gives half a glyph.
        float           fTextHeight, fBoxAspect, fLineSpacing;
        bool            bTruncate;
        uint32_t        iExtraCapacity;                             // beyond count and terminator
        uint32_t        iLines;
        std::string     sOut;                                       // '|' for a marker
        bool            bTruncated;
    };
    // Four fixed-width glyphs fit on a line of 5; the one that would reach the edge moves down. A
    // break replaces a space, but after punctuation or inside a long word a marker is inserted and
    // the list grows by one. That needs a free slot: with no extra capacity "abcdefgh" is cut to
    // "abcd" and reported as truncated. At text height 0.4 two lines fit in the box, so the third
    // is dropped when truncation is on.
    const Case aCases[] = {
        { "space breaks",       "abc def",      0.2f, 1.0f, 0.0f, false, 8, 1, "abc|def", false },
        { "fits",               "abcd",         0.2f, 1.0f, 0.0f, false, 8, 0, "abcd", false },
        { "first too wide",     "abc",          0.2f, 0.1f, 0.0f, false, 8, 0, "abc", false },
        { "first too wide cut", "abc",          0.2f, 0.1f, 0.0f, true,  8, 0, "", true },
        { "word longer",        "abcdefgh",     0.2f, 1.0f, 0.0f, false, 8, 1, "abcd|efgh", false },
        { "punctuation",        "ab,cdef",      0.2f, 1.0f, 0.0f, false, 8, 1, "ab,|cdef", false },
        { "line feed fits",     "ab\ncd",       0.2f, 1.0f, 0.0f, false, 8, 1, "ab\ncd", false },
        { "tab becomes space",  "a\tb",         0.2f, 1.0f, 0.0f, false, 8, 0, "a b", false },
        { "overflowing space",  "abcd efgh",    0.2f, 1.0f, 0.0f, false, 8, 1, "abcd|efgh", false },
        // After a break at an overflowing space the next long word breaks again at the same place.
        { "second break",       "abcd efghi",   0.2f, 1.0f, 0.0f, false, 8, 3, "abcd|efgh|i", false },
        { "three lines in two", "abcd efgh ijkl", 0.4f, 2.0f, 0.0f, true, 8, 1, "abcd|efgh", true },
        { "no room for marker", "abcdefgh",     0.2f, 1.0f, 0.0f, false, 0, 0, "abcd", true },
        { "room for marker",    "abcdefgh",     0.2f, 1.0f, 0.0f, false, 1, 1, "abcd|efgh", false },
        { "zero text height",   "ab",           0.0f, 1.0f, 0.0f, false, 8, 0, "ab", false },
    };
    for (const Case &c : aCases)
    {
        std::vector<uint16_t> a = Glyphs(c.sText);
        uint32_t n = uint32_t(a.size());
        // The terminator has its own slot, and the extra slots behind it are what inserted markers
        // may use.
        a.push_back(0);
        a.resize(a.size() + c.iExtraCapacity, 0x7777);
        bool bTruncated = false;
        uint16_t iCursor = 0xFFFF;
        const uint32_t iLines = pLatin->ComputeGlyphListBreaks(a.data(), uint32_t(a.size()), n, true, 0.0f, c.fLineSpacing, c.fTextHeight,
                                                               c.fBoxAspect, c.bTruncate, bTruncated, iCursor);
        std::string sOut;
        // 0xFFFF is the marker for a line break; a line feed from the text stays in the list as
        // itself.
        for (uint32_t i = 0; i < n; ++i) sOut += a[i] == 0xFFFF ? '|' : char(a[i]);
        EXPECT_EQ(iLines, c.iLines) << c.pWhat;
        EXPECT_EQ(sOut, c.sOut) << c.pWhat;
        EXPECT_EQ(bTruncated, c.bTruncated) << c.pWhat;
    }
}

TEST_F(Fonts, BreakingMovesTheCursorAndFillsPositions)
{
    std::vector<uint16_t> a = Glyphs("abcdefgh");
    a.resize(17, 0);
    uint32_t n = 8;
    bool bTruncated = true;
    // The cursor starts on 'g'. The marker goes in at index 4, ahead of it, so everything from 'e'
    // on moves up one and the cursor becomes 7.
    uint16_t iCursor = 6;
    std::vector<Vector2> aPositions(17, Vector2(9.0f, 9.0f));
    std::vector<float> aWidths(17, 9.0f);
    EXPECT_EQ(pLatin->ComputeGlyphListBreaks(a.data(), 17, n, true, 0.0f, 0.0f, 0.2f, 1.0f, false, bTruncated, iCursor,
                                             aPositions.data(), aWidths.data()), 1u);
    EXPECT_FALSE(bTruncated);
    EXPECT_EQ(n, 9u);
    EXPECT_EQ(iCursor, 7);
    EXPECT_EQ(a[9], 0);                                             // the terminator moved up too
    // 'e' moved to the next line: its position is that line's start, its width its own.
    EXPECT_FLOAT_EQ(aPositions[5].x, -1.0f);
    // The box runs from 1 at the top to -1 at the bottom. Two lines of 0.2 reach down 0.4 of it,
    // so y is 1 - 0.8 = 0.2.
    EXPECT_FLOAT_EQ(aPositions[5].y, 1.0f - 2.0f * 0.4f);
    EXPECT_FLOAT_EQ(aWidths[5], 2.0f / 5.0f);
    // 'b' at index 1 and 'f' at index 6 are both second on their line and share the same x, -0.6.
    EXPECT_FLOAT_EQ(aPositions[1].x, 2.0f * 1.0f / 5.0f - 1.0f);
    EXPECT_FLOAT_EQ(aPositions[6].x, 2.0f * 1.0f / 5.0f - 1.0f);

    // Letter widths of the font, a null list and an empty one.
    pLatin->StaticFontSetGlyphWidth('i', 0.2f);
    std::vector<uint16_t> b = Glyphs("iiiiiiiiiiiiiiiiiiii");
    b.push_back(0);
    n = 20;
    iCursor = 0xFFFF;
    // Twenty letters of about 0.2 take roughly 4 of the 5 available, so nothing breaks. At fixed
    // width the same list would need several lines.
    EXPECT_EQ(pLatin->ComputeGlyphListBreaks(b.data(), 21, n, false, 0.0f, 0.0f, 0.2f, 1.0f, false, bTruncated, iCursor), 0u);
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(pLatin->ComputeGlyphListBreaks(nullptr, 0, n, false, 0.0f, 0.0f, 0.2f, 1.0f, false, bTruncated, iCursor), 0u);
}
