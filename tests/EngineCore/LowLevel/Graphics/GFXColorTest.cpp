/*
 * Checks a four-byte colour whose packed value has red in the top byte and alpha in the lowest.
 * Results are mostly compared as packed 32-bit numbers, which pins the rounding as well as the
 * channel order: floats are scaled by 255 and truncated, and arithmetic clamps each channel to
 * 0..255 on its own. Packed and GetR8G8B8A8 carry the later tests, so a fault in that pair shows
 * up in nearly all of them.
 */
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Corvane::EngineCore;

namespace {

// Sets the four bytes without any float conversion, so the starting colour of a test is exact.
GFXColor Packed( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

} // namespace

TEST(GFXColor, FloatToByteTruncatesAndSaturates)
{
    const float kInf = std::numeric_limits<float>::infinity();
    // 0.5 x 255 = 127.5 gives 127 and 0.999 x 255 = 254.7 gives 254, so nothing is rounded up.
    // Infinities, NaN and 3e38, whose product with 255 overflows, have no defined cast to an
    // integer and need an answer before one is made.
    const struct { float f; uint8_t i; } kCases[] = {
        { 0.0f, 0 }, { 0.5f, 127 }, { 1.0f, 255 }, { -0.1f, 0 }, { 2.0f, 255 }, { 200.0f, 255 },
        { 128.5f, 255 }, { 1e-7f, 0 }, { 1.0f / 255.0f, 1 }, { 0.999f, 254 }, { 1.0001f, 255 },
        { -200.0f, 0 }, { kInf, 255 }, { -kInf, 0 }, { std::nanf(""), 0 }, { 3e38f, 255 },
    };
    for (const auto &o : kCases)
    {
        EXPECT_EQ(GFXColor::FloatToByte(o.f), o.i) << o.f;
        GFXColor c;
        c.SetRF(o.f);
        c.SetGF(o.f);
        c.SetBF(o.f);
        c.SetAF(o.f);
        // The factor 0x01010101 repeats the byte in the four channels: 127 gives 0x7F7F7F7F.
        EXPECT_EQ(c.GetR8G8B8A8(), o.i * 0x01010101u) << o.f;
        // The cast to uint32_t comes before the shift because 255 << 24 does not fit a signed int.
        EXPECT_EQ(GFXColor(o.f, 0, 0, 0).GetR8G8B8A8(), uint32_t(o.i) << 24) << o.f;
    }
}

TEST(GFXColor, ByteToFloatAndFixedPoint)
{
    EXPECT_EQ(GFXColor::ByteToFloat(0), 0.0f);
    EXPECT_EQ(GFXColor::ByteToFloat(255), 1.0f);
    EXPECT_EQ(GFXColor::ByteToFloat(1), 1.0f / 255.0f);
    EXPECT_EQ(GFXColor::ByteToFixed(255).GetFixedValue(), 65536);
    EXPECT_EQ(GFXColor::ByteToFixed(0).GetFixedValue(), 0);
    // 128 / 255 x 65536 = 32896.5, cut to 32896.
    EXPECT_EQ(GFXColor::ByteToFixed(128).GetFixedValue(), int32_t(128.0f * (1.0f / 255.0f) * 65536.0f));
    // Every byte survives the float round trip; the fixed-point one truncates twice and may lose 1.
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(GFXColor::FloatToByte(GFXColor::ByteToFloat(uint8_t(i))), i);
        const int j = GFXColor::FixedToByte(GFXColor::ByteToFixed(uint8_t(i)));
        EXPECT_TRUE(j == i || j == i - 1) << i;
    }
    EXPECT_EQ(GFXColor::FixedToByte(GFXColor::ByteToFixed(255)), 255);
    // 248 / 255 x 65536 = 63736.97 is stored as 63736; scaled back by 255 / 65536 that is 247.996,
    // cut to 247. 255 maps to exactly 65536 and so returns whole.
    EXPECT_EQ(GFXColor::FixedToByte(GFXColor::ByteToFixed(248)), 247);
    fixed32 x;
    // One step below zero and the largest raw value, almost 32768, must clamp to the ends of the
    // byte range.
    x.SetFixedValue(-1);
    EXPECT_EQ(GFXColor::FixedToByte(x), 0);
    x.SetFixedValue(0x7FFFFFFF);
    EXPECT_EQ(GFXColor::FixedToByte(x), 255);
}

TEST(GFXColor, FloatConstructorMapsArgumentsToRedGreenBlueAlpha)
{
    const GFXColor c(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(c.GetR8G8B8A8(), 0xFF0000FFu);
    uint8_t a[4];
    std::memcpy(a, &c, 4);
    EXPECT_EQ(a[0], 0xFF);                                  // alpha first in memory
    EXPECT_EQ(a[3], 0xFF);                                  // red last
    EXPECT_EQ(GFXColor(0.0f, 1.0f, 0.5f, 0.0f).GetR8G8B8A8(), 0x00FF7F00u);
    EXPECT_EQ(GFXColor().GetR8G8B8A8(), 0u);
    // Four different bytes settle the order, which 0xFF0000FF above leaves open because its red
    // and alpha are equal.
    std::memcpy(a, &(const GFXColor &)Packed(0x11223344), 4);
    EXPECT_EQ(a[0], 0x44);
    EXPECT_EQ(a[1], 0x33);
    EXPECT_EQ(a[2], 0x22);
    EXPECT_EQ(a[3], 0x11);
}

TEST(GFXColor, PackedGettersAndSetters)
{
    const GFXColor c = Packed(0x11223344);
    // The format names list channels from the high byte down. The three-channel getters leave the
    // top byte 0 and drop alpha.
    EXPECT_EQ(c.GetR8G8B8A8(), 0x11223344u);
    EXPECT_EQ(c.GetR8G8B8(), 0x00112233u);
    EXPECT_EQ(c.GetB8G8R8A8(), 0x33221144u);
    EXPECT_EQ(c.GetB8G8R8(), 0x00332211u);
    EXPECT_EQ(c.GetA8R8G8B8(), 0x44112233u);
    EXPECT_EQ(c.GetA8B8G8R8(), 0x44332211u);

    GFXColor d = c;
    // The top byte 0xAA is ignored and alpha becomes 255, so an alpha of one's own has to be set
    // after the colour.
    d.SetR8G8B8(0xAA123456);
    EXPECT_EQ(d.GetR8G8B8A8(), 0x123456FFu);
    d.SetA8(0x7E);
    EXPECT_EQ(d.GetR8G8B8A8(), 0x1234567Eu);
    // The 5- and 6-bit fields move to the top of their bytes and the low bits stay 0: 31 << 3 =
    // 0xF8 and 63 << 2 = 0xFC, so full white does not reach 0xFF. Alpha becomes 255 here too.
    d.SetR5G6B5(0xFFFF);
    EXPECT_EQ(d.GetR8G8B8A8(), 0xF8FCF8FFu);
    d.SetR5G6B5(0x0000);
    EXPECT_EQ(d.GetR8G8B8A8(), 0x000000FFu);
    d.SetR5G6B5(0x8410);                                    // top bit of each field
    EXPECT_EQ(d.GetR8G8B8A8(), 0x808080FFu);
    GFXColor e;
    e = c;
    EXPECT_EQ(e.GetR8G8B8A8(), 0x11223344u);
}

TEST(GFXColor, ChannelAccessorsTouchOnlyTheirChannel)
{
    // Shift of each channel in the value, then its accessors.
    struct Channel {
        int iShift;
        float (GFXColor::*pGetF)() const; void (GFXColor::*pSetF)(float);
        fixed32 (GFXColor::*pGetX)() const; void (GFXColor::*pSetX)(fixed32);
        void (GFXColor::*pScaleF)(float); void (GFXColor::*pScaleX)(fixed32);
    };
    // Member pointers let one loop run the same steps over the four channels. The order of the
    // steps matters, since each starts from the byte the one before left.
    const Channel kChannels[] = {
        { 24, &GFXColor::GetRF, &GFXColor::SetRF, &GFXColor::GetRX, &GFXColor::SetRX, &GFXColor::ScaleRF, &GFXColor::ScaleRX },
        { 16, &GFXColor::GetGF, &GFXColor::SetGF, &GFXColor::GetGX, &GFXColor::SetGX, &GFXColor::ScaleGF, &GFXColor::ScaleGX },
        { 8,  &GFXColor::GetBF, &GFXColor::SetBF, &GFXColor::GetBX, &GFXColor::SetBX, &GFXColor::ScaleBF, &GFXColor::ScaleBX },
        { 0,  &GFXColor::GetAF, &GFXColor::SetAF, &GFXColor::GetAX, &GFXColor::SetAX, &GFXColor::ScaleAF, &GFXColor::ScaleAX },
    };
    for (const Channel &o : kChannels)
    {
        SCOPED_TRACE(o.iShift);
        // The other three channels hold 0x5A, so a write that spills into a neighbour changes
        // iRest and is caught.
        const uint32_t iMask = 0xFFu << o.iShift, iRest = 0x5A5A5A5Au & ~iMask;
        GFXColor c = Packed(iRest | (200u << o.iShift));
        EXPECT_EQ((c.*o.pGetF)(), 200.0f * (1.0f / 255.0f));
        EXPECT_EQ((c.*o.pGetX)().GetFixedValue(), int32_t(200.0f * (1.0f / 255.0f) * 65536.0f));
        (c.*o.pScaleF)(0.5f);                               // 200 x 0.5
        EXPECT_EQ(c.GetR8G8B8A8(), iRest | (100u << o.iShift));
        (c.*o.pScaleF)(3.0f);                               // saturates
        EXPECT_EQ(c.GetR8G8B8A8(), iRest | (255u << o.iShift));
        (c.*o.pScaleF)(-1.0f);
        EXPECT_EQ(c.GetR8G8B8A8(), iRest);
        (c.*o.pSetF)(0.5f);
        EXPECT_EQ(c.GetR8G8B8A8(), iRest | (127u << o.iShift));
        (c.*o.pSetX)(fixed32(1.0f));
        EXPECT_EQ(c.GetR8G8B8A8(), iRest | (255u << o.iShift));
        EXPECT_EQ((c.*o.pGetF)(), 1.0f);
        EXPECT_EQ((c.*o.pGetX)().GetFixedValue(), 65536);
        (c.*o.pScaleX)(fixed32(0.25f));                     // 255 x 0.25 = 63.75
        EXPECT_EQ(c.GetR8G8B8A8(), iRest | (63u << o.iShift));
        (c.*o.pSetX)(fixed32(0.5f));
        EXPECT_EQ(c.GetR8G8B8A8(), iRest | (127u << o.iShift));
    }
}

TEST(GFXColor, AdditionAndSubtractionSaturatePerChannel)
{
    // 0xC8 + 0x64 = 300 and 0x32 + 0xFF = 305 clamp to 255, and no carry reaches the next channel.
    // In the subtraction below, 0x32 - 0x64 and 0x01 - 0x02 stop at 0 without a borrow.
    const GFXColor a = Packed(0xC8320A00), b = Packed(0x64FF0A01);
    EXPECT_EQ((a + b).GetR8G8B8A8(), 0xFFFF1401u);
    GFXColor c = a;
    c += b;
    EXPECT_EQ(c.GetR8G8B8A8(), 0xFFFF1401u);
    c = Packed(0x3264FF01);
    c -= Packed(0x64640102);
    EXPECT_EQ(c.GetR8G8B8A8(), 0x0000FE00u);
    // Alpha is inverted with the rest: 0x78 becomes 255 - 120 = 0x87.
    EXPECT_EQ(Packed(0).GetInverse().GetR8G8B8A8(), 0xFFFFFFFFu);
    EXPECT_EQ(Packed(0x12345678).GetInverse().GetR8G8B8A8(), 0xEDCBA987u);
}

TEST(GFXColor, MultiplicationAndDivision)
{
    const GFXColor c = Packed(0xFF80400A);
    EXPECT_EQ((c * Packed(0xFFFFFFFF)).GetR8G8B8A8(), 0xFF80400Au);
    // A byte of 128 scales by 128 / 255, a little more than one half. The expected colour goes
    // through the float constructor and so truncates in the same way.
    EXPECT_EQ((c * Packed(0x80808080)).GetR8G8B8A8(), GFXColor(1.0f * (128 / 255.0f), c.GetGF() * (128 / 255.0f),
              c.GetBF() * (128 / 255.0f), c.GetAF() * (128 / 255.0f)).GetR8G8B8A8());
    EXPECT_EQ((c * Packed(0)).GetR8G8B8A8(), 0u);
    EXPECT_EQ((c * 1.0f).GetR8G8B8A8(), 0xFF80400Au);
    EXPECT_EQ((c * 0.0f).GetR8G8B8A8(), 0u);
    EXPECT_EQ((c * 2.0f).GetR8G8B8A8(), 0xFFFF8014u);      // 255 stays 255, others double
    EXPECT_EQ((c * -1.0f).GetR8G8B8A8(), 0u);
    EXPECT_EQ((c * 1e30f).GetR8G8B8A8(), 0xFFFFFFFFu);
    // 255 / 2 = 127.5 is cut to 0x7F; the other three bytes halve exactly.
    EXPECT_EQ((c / 2.0f).GetR8G8B8A8(), 0x7F402005u);
    EXPECT_EQ((c / 0.5f).GetR8G8B8A8(), 0xFFFF8014u);
    EXPECT_EQ((c / 0.0f).GetR8G8B8A8(), 0xFFFFFFFFu);      // 1/0 is infinite: saturates
    EXPECT_EQ((Packed(0x00FF0000) / 0.0f).GetR8G8B8A8(), 0x00FF0000u); // 0 x infinity is NaN: 0
    GFXColor d = c;
    d *= 0.5f;
    EXPECT_EQ(d.GetR8G8B8A8(), 0x7F402005u);
    d = c;
    d *= 4.0f;
    EXPECT_EQ(d.GetR8G8B8A8(), 0xFFFFFF28u);
    d = c;
    d /= 2.0f;
    EXPECT_EQ(d.GetR8G8B8A8(), 0x7F402005u);
    d = c;
    d /= 0.0f;
    EXPECT_EQ(d.GetR8G8B8A8(), 0xFFFFFFFFu);
}

TEST(GFXColor, FadeToColor)
{
    const GFXColor oFrom = Packed(0x00FF8010), oTo = Packed(0xFF00FF10);
    // The ends must be hit exactly. 0.9999995 x 255 truncates to a weight of 254, which would
    // leave red at 254, so a t this close to 1 has to return the target itself. NaN returns the
    // start.
    const struct { float t; uint32_t iResult; } kCases[] = {
        { 0.0f, 0x00FF8010 }, { 0.0000009f, 0x00FF8010 }, { -1.0f, 0x00FF8010 }, { std::nanf(""), 0x00FF8010 },
        { 1.0f, 0xFF00FF10 }, { 0.9999995f, 0xFF00FF10 }, { 5.0f, 0xFF00FF10 },
        // d = 127: 0 + 255 x 127 / 255, 255 - 255 x 127 / 255, 128 + 127 x 127 / 255 (truncated)
        { 0.5f, 0x7F80BF10 },
        // d = 63: 255 x 63 / 255, 255 - 63, 128 + 127 x 63 / 255 = 128 + 31
        { 0.25f, 0x3FC09F10 },
    };
    for (const auto &o : kCases)
    {
        GFXColor c = oFrom;
        EXPECT_EQ(c.FadeToColor(oTo, o.t).GetR8G8B8A8(), o.iResult) << o.t;
        // The call also changes the colour it is made on, not just the returned one.
        EXPECT_EQ(c.GetR8G8B8A8(), o.iResult) << o.t;
    }
    // Toward a darker target: signed division truncates toward zero (255 - 254 x 127 / 255 = 255 - 126).
    GFXColor c = Packed(0xFF000000);
    EXPECT_EQ(c.FadeToColor(Packed(0x01000000), 0.5f).GetR8G8B8A8(), 0x81000000u);
    EXPECT_EQ(Packed(0).FadeToColor(Packed(0xFFFFFFFF), 0.5f).GetR8G8B8A8(), 0x7F7F7F7Fu);
}
