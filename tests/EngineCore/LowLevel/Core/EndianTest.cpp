/*
 * Pins byte-order conversion on a little-endian platform: the big-endian calls reverse the bytes
 * of a value and the little-endian calls return it unchanged. Single values come back as results,
 * while the array forms take a count and convert in place.
 */
#include "EngineCore/LowLevel/Core/Endian.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

TEST(Endian, PlatformIsLittle)
{
    EXPECT_TRUE(Endian::IsLittle());
    EXPECT_FALSE(Endian::IsBig());
}

TEST(Endian, BigReversesBytes)
{
    EXPECT_EQ(Endian::FromBig(0x11223344u), 0x44332211u);
    // The low byte 0x80 moves to the top and sets the sign bit, so a positive int turns negative.
    EXPECT_EQ(Endian::FromBig(int(0x11223380)), int(0x80332211));
    EXPECT_EQ(Endian::FromBig(static_cast<unsigned short>(0x1122)), 0x2211);
    EXPECT_EQ(Endian::FromBig(static_cast<short>(0x11F0)), static_cast<short>(0xF011));
    EXPECT_EQ(Endian::FromBig(static_cast<unsigned char>(0x12)), 0x12);
    EXPECT_EQ(Endian::FromBig(static_cast<signed char>(-3)), -3);
    EXPECT_EQ(Endian::FromBig(uint64_t(0x1122334455667788ull)), 0x8877665544332211ull);
    EXPECT_EQ(Endian::ToBig(0x11223344u), 0x44332211u);
    // 1.0f is 3F 80 00 00: reversed it reads as the bytes 00 00 80 3F.
    const float f = Endian::FromBig(1.0f);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    EXPECT_EQ(u, 0x0000803Fu);
    EXPECT_EQ(Endian::ToBig(f), 1.0f);
    // Reversing twice restores the value, which is why the To and From calls can share one
    // operation.
    EXPECT_EQ(Endian::FromBig(Endian::FromBig(2.5)), 2.5);
}

TEST(Endian, LittleChangesNothing)
{
    EXPECT_EQ(Endian::FromLittle(0x11223344u), 0x11223344u);
    EXPECT_EQ(Endian::ToLittle(1.25f), 1.25f);
    EXPECT_EQ(Endian::FromLittle(static_cast<short>(-2)), -2);
    unsigned int a[2] = { 1, 2 };
    Endian::FromLittle(2, a);
    EXPECT_EQ(a[1], 2u);
}

TEST(Endian, ArrayForms)
{
    unsigned short a[3] = { 0x0102, 0x0304, 0x0506 };
    Endian::FromBig(3, a);
    EXPECT_EQ(a[0], 0x0201);
    EXPECT_EQ(a[2], 0x0605);
    int b[2] = { 0x01020304, -1 };
    Endian::ToBig(2, b);
    EXPECT_EQ(b[0], 0x04030201);
    // All four bytes of -1 are FF, so reversal leaves it as it is.
    EXPECT_EQ(b[1], -1);
}
