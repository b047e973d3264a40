/*
 * Checks a signed 16.16 fixed-point number by its raw int32_t value, where 65536 stands for 1.0.
 * Two of the tests list their cases in a table, whose entries are computed as it is built, and
 * compare them in one loop. Together they pin the rounding: construction from float,
 * multiplication and division cut toward zero, conversion to an integer rounds down, and sums and
 * negation wrap.
 */
#include "EngineCore/LowLevel/Core/fixed32.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {
// Sets the raw value directly, which reaches single steps of 1/65536 and INT32_MIN without going
// through a converting constructor.
fixed32 Raw( int32_t i ) { fixed32 f; f.SetFixedValue(i); return f; }
}

TEST(fixed32, Construction)
{
    // An integer argument keeps its low 16 bits as the whole part: 70000 - 65536 = 4464, and
    // unsigned short 40000 sets the sign bit, so it reads as -25536. Floats out of range give
    // INT32_MIN whatever their sign.
    struct Case { fixed32 f; int32_t iRaw; } aCases[] = {
        { fixed32(1.5f),                    0x18000 },
        { fixed32(-1.5f),                   -0x18000 },
        { fixed32(1.0f / 131072.0f),        0 },                // below one step: truncated
        { fixed32(-0.99999f),               -65535 },           // toward zero
        { fixed32(70000),                   int32_t(4464u << 16) },
        { fixed32(-1),                      int32_t(0xFFFF0000u) },
        { fixed32(static_cast<unsigned short>(40000)), int32_t(40000u << 16) },
        { fixed32(static_cast<signed char>(-2)), -0x20000 },
        { fixed32(static_cast<unsigned char>(255)), 255 << 16 },
        { fixed32(1e12f),                   INT32_MIN },
        { fixed32(-1e12f),                  INT32_MIN },
    };
    for (const Case &c : aCases) EXPECT_EQ(c.f.GetFixedValue(), c.iRaw) << c.iRaw;
}

TEST(fixed32, Conversions)
{
    const fixed32 f(-1.5f);
    // -1.5 is raw -0x18000, whose upper 16 bits are 0xFFFE, hence -2 and not -1. Narrower targets
    // keep the low bits of the whole part: 0x1234 becomes 0x34.
    EXPECT_EQ(static_cast<int>(f), -2);
    EXPECT_EQ(static_cast<short>(f), -2);
    EXPECT_EQ(static_cast<signed char>(f), -2);
    EXPECT_EQ(static_cast<unsigned short>(f), 0xFFFE);
    EXPECT_EQ(static_cast<unsigned int>(f), 0xFFFFFFFEu);
    EXPECT_EQ(static_cast<float>(f), -1.5f);
    EXPECT_EQ(static_cast<unsigned char>(Raw(0x12345678)), 0x34);
    EXPECT_EQ(static_cast<float>(Raw(1)), 1.0f / 65536.0f);
}

TEST(fixed32, Arithmetic)
{
    // 1 / 3 is 65536 / 3 = 21845.33, cut to 21845. Raw -1 times 0.5 is half a step and becomes 0,
    // where a plain right shift would leave -1. A zero divisor gives the limit with the dividend's
    // sign instead of trapping.
    struct Case { fixed32 r; int32_t iRaw; const char *pWhat; } aCases[] = {
        { fixed32(2.5f) * fixed32(-1.25f),      -0x32000,           "2.5 * -1.25" },
        { fixed32(3) * 2,                       6 << 16,            "3 * 2" },
        { fixed32(1) / fixed32(3),              21845,              "1 / 3" },
        { fixed32(-7) / 2,                      -0x38000,           "-7 / 2" },
        { fixed32(1.5f) + 1,                    0x28000,            "1.5 + 1" },
        { fixed32(1.5f) - 2.25f,                -0xC000,            "1.5 - 2.25" },
        { Raw(3) * static_cast<unsigned short>(40000), 3 * -25536,  "low 16 bits read as signed" },
        { Raw(0x10000) * fixed32(-0.5f),        -0x8000,            "1 * -0.5" },
        { Raw(-1) * fixed32(0.5f),              0,                  "rounds toward zero" },
        { fixed32(-3) * fixed32(-1.5f),         0x48000,            "-3 * -1.5" },
        { Raw(INT32_MAX) + Raw(1),              INT32_MIN,          "wraps" },
        { -Raw(INT32_MIN),                      INT32_MIN,          "negation wraps" },
        { fixed32(10) / fixed32(0.5f),          20 << 16,           "10 / 0.5" },
        { fixed32(-9.5f) / fixed32(-2),         0x4C000,            "-9.5 / -2" },
        { fixed32(5) / fixed32(0),              INT32_MAX,          "zero divisor" },
        { fixed32(-5) / 0,                      INT32_MIN,          "zero divisor, negative" },
    };
    for (const Case &c : aCases) EXPECT_EQ(c.r.GetFixedValue(), c.iRaw) << c.pWhat;
    EXPECT_FLOAT_EQ(static_cast<float>(fixed32(2.5f) * fixed32(-1.25f)), -3.125f);
    EXPECT_NEAR(static_cast<float>(fixed32(1) / fixed32(3)), 0.333328f, 1e-6f);
}
