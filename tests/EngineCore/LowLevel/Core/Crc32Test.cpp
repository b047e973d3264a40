/*
 * Compares the Crc32 table and its text, sized and continued forms with zlib and with well-known
 * check values.
 */
#include "EngineCore/LowLevel/Core/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

using namespace Corvane::EngineCore;

TEST(Crc32, TableIsTheReflectedTable)
{
    // Called before the table is read.
    Crc32::Init();
    const z_crc_t *pZlib = get_crc_table();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(Crc32::GetTable()[i], uint32_t(pZlib[i])) << i;
    EXPECT_EQ(Crc32::GetTable()[1], 0x77073096u);
    EXPECT_EQ(Crc32::GetTable()[255], 0x2D02EF8Du);
}

TEST(Crc32, KnownValues)
{
    struct Case { const char *text; uint32_t crc; } aCases[] = {
        { "abc", 0x352441C2u }, { "123456789", 0xCBF43926u }, { "", 0u },
        { "The quick brown fox jumps over the lazy dog", 0x414FA339u },
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(Crc32::Compute(c.text, 0), c.crc) << c.text;
        // Both overloads have to agree; the sized one takes its length from the caller and does
        // not look for a terminator.
        EXPECT_EQ(Crc32::Compute(uint32_t(std::strlen(c.text)), c.text, 0), c.crc) << c.text;
    }
}

TEST(Crc32, ContinuesFromPreviousValue)
{
    // A previous result is passed in as the start value, so "ab" followed by "c" equals "abc" in
    // one go.
    EXPECT_EQ(Crc32::Compute("c", Crc32::Compute("ab", 0)), 0x352441C2u);
    EXPECT_EQ(Crc32::Compute(2, "bc", Crc32::Compute(1, "a", 0)), 0x352441C2u);
    // Without input, whether by zero length or null text, the previous value comes back unchanged.
    EXPECT_EQ(Crc32::Compute(0, "abc", 0x12345678u), 0x12345678u);
    EXPECT_EQ(Crc32::Compute(static_cast<const char *>(nullptr), 0x12345678u), 0x12345678u);
    const uint8_t aBytes[] = { 0x00, 0xFF, 0x80, 0x7F };
    EXPECT_EQ(Crc32::Compute(4, aBytes, 0), uint32_t(crc32(0, aBytes, 4)));
}
