/*
 * Pins two facts about a 128-bit value built from its low and high halves: comparison weighs the
 * high half first and the low half on a tie, and the low half comes first in memory.
 */
#include "EngineCore/LowLevel/Core/uint128.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Corvane::EngineCore;

TEST(uint128, OrderByHighHalfFirst)
{
    const uint128 a(0, 1), b(~0ull, 0);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(b <= a && a >= b);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // The top bit of the high half is set, so a signed comparison would turn this result round.
    EXPECT_TRUE(uint128(1, 0x8000000000000000ull) > uint128(2, 0x7FFFFFFFFFFFFFFFull));
    EXPECT_TRUE(uint128(2, 5) > uint128(1, 5));
    EXPECT_TRUE(uint128(3, 4) == uint128(3, 4));
    EXPECT_TRUE(uint128(3, 4) <= uint128(3, 4));
    EXPECT_FALSE(uint128(3, 4) < uint128(3, 4));
}

TEST(uint128, LowHalfFirstInMemory)
{
    // Each byte holds its own offset, so a swapped half or byte shows at once.
    const uint128 v(0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull);
    ASSERT_EQ(sizeof(v), 16u);
    unsigned char aBytes[16];
    std::memcpy(aBytes, &v, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(aBytes[i], i);
}
