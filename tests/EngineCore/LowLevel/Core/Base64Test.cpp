/*
 * Checks Base64::Encode against known texts, padding, empty input and output length.
 */
#include "EngineCore/LowLevel/Core/Base64.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Corvane::EngineCore;

TEST(Base64, PaddingAndAlphabet)
{
    // The last input yields the 6-bit values 62, 63, 62, 63, covering both symbols of the
    // alphabet.
    struct Case { const char *in, *out; } aCases[] = {
        { "a", "YQ==" }, { "ab", "YWI=" }, { "abc", "YWJj" }, { "foobar", "Zm9vYmFy" }, { "fooba", "Zm9vYmE=" },
        { "\xfb\xff\xbf", "+/+/" },
    };
    for (const Case &c : aCases)
        EXPECT_STREQ(Base64::Encode(uint32_t(std::strlen(c.in)), c.in).GetSafeBuffer(), c.out) << c.in;
    EXPECT_TRUE(Base64::Encode(0, "x").IsEmpty());
    // Kept out of the table because strlen would stop at a zero byte.
    const uint8_t aZeros[2] = { 0, 0 };
    EXPECT_STREQ(Base64::Encode(2, aZeros).GetSafeBuffer(), "AAA=");
    char aLong[100];
    std::memset(aLong, 'z', sizeof(aLong));
    // 100 bytes make 34 groups of three, the last one padded: 34 * 4 = 136.
    EXPECT_EQ(Base64::Encode(sizeof(aLong), aLong).GetLength(), 136u);   // no line breaks
}
