/*
 * Checks the bit sets from 8 to 256 bits: single bits, whole-set fills, indices out of range and
 * the placement of bits in 32-bit words. The wide types share one typed test that tries every bit.
 */
#include "EngineCore/LowLevel/Core/BitField.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Corvane::EngineCore;

namespace {

// Reads the i-th 32-bit word of the object's raw memory; memcpy avoids aliasing trouble.
template<class T> uint32_t Word( const T &o, uint32_t i ) { uint32_t w; std::memcpy(&w, reinterpret_cast<const char *>(&o) + 4 * i, 4); return w; }

template<class T> class WideSets : public ::testing::Test { };
typedef ::testing::Types<BitField64, BitField128, BitField256> WideTypes;
TYPED_TEST_SUITE(WideSets, WideTypes);

} // namespace

TEST(BitField, NarrowSets)
{
    BitField8 a;
    a.Set(7, true);
    a.Set(0, true);
    a.Set(0, false);
    EXPECT_EQ(a.GetBits(), 0x80);
    EXPECT_TRUE(a.Get(7));
    EXPECT_FALSE(a.Get(8));
    BitField16 b;
    b.SetAll(true);
    EXPECT_EQ(b.GetBits(), 0xFFFF);
    b.Set(15, false);
    EXPECT_EQ(b.GetBits(), 0x7FFF);
    BitField32 c(0x80000001u);
    EXPECT_TRUE(c.Get(31));
    // An index past the width is ignored, not wrapped: 40 would otherwise land on bit 8.
    c.Set(40, true);
    EXPECT_EQ(c.GetBits(), 0x80000001u);
    c.SetAll(false);
    EXPECT_EQ(c.GetBits(), 0u);
}

TEST(BitField, WordLayout)
{
    BitField64 a;
    a.Set(33, true);
    ASSERT_EQ(sizeof(a), 8u);
    EXPECT_EQ(Word(a, 0), 0u);
    EXPECT_EQ(Word(a, 1), 0x2u);
    BitField256 b;
    b.Set(255, true);
    b.Set(100, true);
    ASSERT_EQ(sizeof(b), 32u);
    EXPECT_EQ(Word(b, 7), 0x80000000u);
    // 100 = 3 * 32 + 4, so word 3 holds 1 << 4.
    EXPECT_EQ(Word(b, 3), 0x10u);
}

TYPED_TEST(WideSets, EveryBitOnItsOwn)
{
    const uint32_t n = sizeof(TypeParam) * 8;
    for (uint32_t i = 0; i < n; ++i)
    {
        TypeParam o;
        o.Set(i, true);
        EXPECT_EQ(Word(o, i / 32), 1u << (i % 32)) << i;
        for (uint32_t k = 0; k < n; ++k) if (k != i) { ASSERT_FALSE(o.Get(k)) << i << " " << k; }
        EXPECT_TRUE(o.Get(i));
        o.SetAll(true);
        o.Set(i, false);
        EXPECT_FALSE(o.Get(i));
        // The neighbour must survive the clear; the modulo takes the last bit back to bit 0.
        EXPECT_TRUE(o.Get((i + 1) % n));
    }
    TypeParam o;
    o.Set(n, true);
    EXPECT_FALSE(o.Get(n));
    for (uint32_t w = 0; w < n / 32; ++w) EXPECT_EQ(Word(o, w), 0u);
}
