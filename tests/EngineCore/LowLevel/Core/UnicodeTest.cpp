/*
 * Checks conversion between UTF-8 bytes and numeric character codes in both directions, along with
 * byte and character counts. Decoding accepts sequences of up to six bytes while encoding stops at
 * four, so the two are not inverses over the whole range.
 */
#include "EngineCore/LowLevel/Core/Unicode.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Corvane::EngineCore;

static const unsigned char *Bytes( const char *p ) { return reinterpret_cast<const unsigned char *>(p); }

TEST(Unicode, DecodesSequencesOfOneToSixBytes)
{
    // Each row gives the input, the byte count returned and the code. A count of 0 marks a refused
    // sequence.
    struct Case { const char *bytes; uint8_t n; unsigned int code; } aCases[] = {
        { "A", 1, 0x41 }, { "\xc3\xa9", 2, 0xE9 }, { "\xe2\x82\xac", 3, 0x20AC }, { "\xf0\x9f\x98\x80", 4, 0x1F600 },
        { "\xf8\x88\x80\x80\x80", 5, 0x200000 }, { "\xfd\xbf\xbf\xbf\xbf\xbf", 6, 0x7FFFFFFF },
        { "\xc0\x80", 2, 0 },                                   // overlong forms are not checked
        { "\xa9", 0, 0 }, { "\xfe", 0, 0 }, { "\xff", 0, 0 },   // no lead byte
        { "\xc3", 0, 0 }, { "\xe2\x82", 0, 0 }, { "\xc3" "A", 0, 0 }, // cut short or not continued
    };
    for (const Case &c : aCases)
    {
        // Starts at a value no row expects, so the refused rows prove that the code is overwritten
        // with 0 and not left alone.
        unsigned int iCode = 12345;
        EXPECT_EQ(Unicode::UTF8toUCS4(Bytes(c.bytes), &iCode), c.n) << c.bytes;
        EXPECT_EQ(iCode, c.code) << c.bytes;
        EXPECT_EQ(Unicode::UTF8toUCS4(Bytes(c.bytes)), c.code);
        // The count is judged from the lead byte alone, so a lone \xc3 still gives 2 though it
        // does not decode. Refused rows are therefore left out.
        if (c.n) { EXPECT_EQ(Unicode::UTF8CharByteCount(Bytes(c.bytes)), c.n); }
    }
    EXPECT_EQ(Unicode::UTF8CharByteCount(Bytes("\xa9")), 0);
    EXPECT_EQ(Unicode::UTF8CharByteCount(Bytes("\xfc")), 6);
    EXPECT_EQ(Unicode::UTF8CharByteCount(Bytes("\xc3")), 2);
    EXPECT_EQ(Unicode::UTF8toUCS2(Bytes("\xf0\x9f\x98\x80")), 0xF600);       // low 16 bits
    EXPECT_EQ(Unicode::UTF8toUCS2(Bytes("\xc3\xa9")), 0xE9);
    unsigned short iShort = 7;
    EXPECT_EQ(Unicode::UTF8toUCS2(Bytes("A"), &iShort), 0);
    EXPECT_EQ(iShort, 7);
}

TEST(Unicode, EncodesAtMostFourBytes)
{
    // The codes sit on both sides of each length change: 0x7F and 0x80, 0x7FF and 0x800. For
    // 0x20AC the bits split into 0010, 000010 and 101100, giving e2 82 ac.
    struct Case { unsigned int code; const char *bytes; } aCases[] = {
        { 0x41, "A" }, { 0x7F, "\x7f" }, { 0x80, "\xc2\x80" }, { 0xE9, "\xc3\xa9" }, { 0x7FF, "\xdf\xbf" },
        { 0x800, "\xe0\xa0\x80" }, { 0x20AC, "\xe2\x82\xac" }, { 0xFFFF, "\xef\xbf\xbf" }, { 0x1F600, "\xf0\x9f\x98\x80" },
        { 0x10FFFF, "\xf4\x8f\xbf\xbf" }, { 0x7FFFFFFF, "\xff\xbf\xbf\xbf" },
    };
    for (const Case &c : aCases)
    {
        // The 0xAA bytes reveal a write beyond the sequence. Index 4 is not checked.
        unsigned char aOut[8] = { 0, 0, 0, 0, 0, 0xAA, 0xAA, 0xAA };
        const uint8_t n = Unicode::UCS4toUTF8(c.code, aOut);
        // Stops the test on a mismatch, because n is the length of the comparison that follows.
        // strlen works since no row contains a zero byte.
        ASSERT_EQ(n, std::strlen(c.bytes)) << std::hex << c.code;
        EXPECT_EQ(std::memcmp(aOut, c.bytes, n), 0) << std::hex << c.code;
        EXPECT_EQ(aOut[5], 0xAA);
        EXPECT_EQ(Unicode::UTF8CharByteCount(c.code), n);
    }
    unsigned char aOut[4];
    EXPECT_EQ(Unicode::UCS2toUTF8(0x20AC, aOut), 3);
    EXPECT_EQ(std::memcmp(aOut, "\xe2\x82\xac", 3), 0);
    // The cast picks the overload for 16-bit codes, which takes a character code and not a pointer
    // to bytes.
    EXPECT_EQ(Unicode::UTF8CharByteCount(static_cast<unsigned short>(0x7F)), 1);
    EXPECT_EQ(Unicode::UTF8CharByteCount(static_cast<unsigned short>(0x7FF)), 2);
    EXPECT_EQ(Unicode::UTF8CharByteCount(static_cast<unsigned short>(0xFFFF)), 3);
}

TEST(Unicode, CountsCharacters)
{
    EXPECT_EQ(Unicode::UTF8StringCharCount(Bytes("a\xc3\xa9\xe2\x82\xac")), 3u);
    EXPECT_EQ(Unicode::UTF8StringCharCount(Bytes("")), 0u);
    EXPECT_EQ(Unicode::UTF8StringCharCount(nullptr), 0u);
    EXPECT_EQ(Unicode::UTF8StringCharCount(Bytes("\xa9\xa9x")), 1u);     // continuation bytes are not counted
}
