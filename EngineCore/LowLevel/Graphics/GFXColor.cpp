/*
 * Implements colour arithmetic on channels packed into one 32-bit word. Sums, differences and
 * fades work on each byte as an integer, while products and quotients go through floats and back.
 * Results are limited to 0 to 255 per channel before packing, so no channel spills into its
 * neighbour.
 */
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

namespace Corvane { namespace EngineCore {

namespace {

// Truncation of a byte-scaled float, saturating at both ends (NaN gives 0).
uint8_t TruncateToByte( float f )
{
    if (!(f > 0.0f)) return 0;
    if (f >= 255.0f) return 255;
    return uint8_t(f);
}

} // namespace

GFXColor::GFXColor( float r, float g, float b, float a )
{
    iValue = (uint32_t(FloatToByte(r)) << 24) | (uint32_t(FloatToByte(g)) << 16) |
             (uint32_t(FloatToByte(b)) << 8) | FloatToByte(a);
}

// Clamping in float before the double product keeps every in-range result (0.5 -> 127, 1 -> 255)
// and gives large values, infinities and NaN a defined byte instead of a wrapped or undefined one.
uint8_t GFXColor::FloatToByte( float f )
{
    if (!(f > 0.0f)) return 0;
    if (f > 1.0f) f = 1.0f;
    return uint8_t(int32_t(double(f) * 255.0));
}

fixed32 GFXColor::ByteToFixed( uint8_t i )
{
    fixed32 x;
    // Truncates: byte 128 gives 32896.
    x.SetFixedValue(int32_t(ByteToFloat(i) * 65536.0f));
    return x;
}

void GFXColor::SetR5G6B5( uint16_t v )
{
    // Moves each field to the top of its byte, so 0xFFFF becomes 0xF8FCF8FF, not full white.
    const uint32_t r = (uint32_t(v) >> 8) & 0xF8, g = (uint32_t(v) >> 3) & 0xFC, b = (uint32_t(v) << 3) & 0xFF;
    iValue = (r << 24) | (g << 16) | (b << 8) | 0xFF;
}

void GFXColor::ScaleByte( int iShift, float f )
{
    const uint8_t i = uint8_t(iValue >> iShift);
    SetByte(iShift, TruncateToByte(ByteToFloat(i) * 255.0f * f));
}

GFXColor GFXColor::operator+( const GFXColor &o ) const
{
    GFXColor r;
    for (int iShift = 0; iShift < 32; iShift += 8)
    {
        // Summed in 32 bits so the overflow is visible: 200 + 100 = 300 is stored as 255.
        const uint32_t s = ((iValue >> iShift) & 0xFF) + ((o.iValue >> iShift) & 0xFF);
        r.iValue |= (s > 255 ? 255u : s) << iShift;
    }
    return r;
}

GFXColor &GFXColor::operator-=( const GFXColor &o )
{
    uint32_t v = 0;
    for (int iShift = 0; iShift < 32; iShift += 8)
    {
        const uint32_t a = (iValue >> iShift) & 0xFF, b = (o.iValue >> iShift) & 0xFF;
        v |= (a > b ? a - b : 0u) << iShift;
    }
    iValue = v;
    return *this;
}

GFXColor GFXColor::operator*( const GFXColor &o ) const
{
    return GFXColor(GetRF() * o.GetRF(), GetGF() * o.GetGF(), GetBF() * o.GetBF(), GetAF() * o.GetAF());
}

GFXColor GFXColor::operator*( float f ) const
{
    auto Scale = [f]( float c ) { const float v = c * f; return v > 1.0f ? 1.0f : v; };
    return GFXColor(Scale(GetRF()), Scale(GetGF()), Scale(GetBF()), Scale(GetAF()));
}

GFXColor GFXColor::operator/( float f ) const
{
    // With f = 0 the reciprocal is infinite: non-zero channels become 255, and zero channels
    // become NaN and then 0.
    const float k = 1.0f / f;
    return GFXColor(GetRF() * k, GetGF() * k, GetBF() * k, GetAF() * k);
}

GFXColor &GFXColor::operator*=( float f )
{
    for (int iShift = 0; iShift < 32; iShift += 8) ScaleByte(iShift, f);
    return *this;
}

GFXColor &GFXColor::FadeToColor( const GFXColor &oTarget, float t )
{
    if (!(t >= 0.000001f)) return *this;                        // NaN counts as no fade
    // Copies the target outright, since a t just under 1 would otherwise truncate to a weight of
    // 254.
    if (t > 1.0f - 0.000001f) { iValue = oTarget.iValue; return *this; }
    // Weight in 255ths: t = 0.5 gives 127. A t below 1/255 gives 0 and changes nothing.
    const int32_t d = int32_t(t * 255.0f);
    uint32_t v = 0;
    for (int iShift = 0; iShift < 32; iShift += 8)
    {
        const int32_t c = int32_t((iValue >> iShift) & 0xFF), e = int32_t((oTarget.iValue >> iShift) & 0xFF);
        // Signed, so fading down works too; the division truncates toward zero. At weight 127, 100
        // towards 200 gives 149, and 200 towards 100 gives 151.
        v |= uint32_t(uint8_t(c + ((e - c) * d) / 255)) << iShift;
    }
    iValue = v;
    return *this;
}

} } // namespace Corvane::EngineCore
