#pragma once
// Signed 16.16 fixed-point number: one 32-bit raw value, the number is raw / 65536. Integers enter
// through their low 16 bits; all arithmetic wraps in 32 bits.

#include <cstdint>
#include <type_traits>

namespace Corvane { namespace EngineCore {

class fixed32
{
public:
    // Right operands of the binary operators besides fixed32 itself
    template<class T> static constexpr bool kIsOperand =
        std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, short> ||
        std::is_same_v<T, unsigned short> || std::is_same_v<T, int> || std::is_same_v<T, unsigned int> ||
        std::is_same_v<T, float>;

    // Construction: integers shifted left by 16 (low 16 bits kept), floats scaled and truncated
                fixed32         ( )                                 { }     // raw value unset
                fixed32         ( float f )                         : iValue(FromFloat(f)) { }
                fixed32         ( signed char n )                   : iValue(FromInteger(uint32_t(n))) { }
                fixed32         ( unsigned char n )                 : iValue(FromInteger(n)) { }
                fixed32         ( short n )                         : iValue(FromInteger(uint32_t(n))) { }
                fixed32         ( unsigned short n )                : iValue(FromInteger(n)) { }
                fixed32         ( int n )                           : iValue(FromInteger(uint32_t(n))) { }
                fixed32         ( unsigned int n )                  : iValue(FromInteger(n)) { }

    // Raw value
    int32_t     GetFixedValue   ( ) const                           { return iValue; }
    void        SetFixedValue   ( int32_t i )                       { iValue = i; }

    // Conversions
    explicit    operator signed char    ( ) const                   { return static_cast<signed char>(uint32_t(iValue) >> 16); }   // bits 16-23
    explicit    operator unsigned char  ( ) const                   { return static_cast<unsigned char>(uint32_t(iValue) >> 16); }
    explicit    operator short          ( ) const                   { return static_cast<short>(uint32_t(iValue) >> 16); }         // bits 16-31
    explicit    operator unsigned short ( ) const                   { return static_cast<unsigned short>(uint32_t(iValue) >> 16); }
    explicit    operator int            ( ) const                   { return iValue >> 16; }                                       // floor
    explicit    operator unsigned int   ( ) const                   { return uint32_t(iValue >> 16); }
    explicit    operator float          ( ) const                   { return float(iValue) * (1.0f / 65536.0f); }

    // Arithmetic
    fixed32     operator+       ( ) const                           { return *this; }
    fixed32     operator-       ( ) const                           { return Raw(int32_t(0u - uint32_t(iValue))); }
    fixed32     operator+       ( const fixed32 &b ) const          { return Raw(int32_t(uint32_t(iValue) + uint32_t(b.iValue))); }
    fixed32     operator-       ( const fixed32 &b ) const          { return Raw(int32_t(uint32_t(iValue) - uint32_t(b.iValue))); }
    fixed32     operator*       ( const fixed32 &b ) const;         // rounds toward zero
    fixed32     operator/       ( const fixed32 &b ) const;         // a zero divisor gives the extreme of the dividend's sign
    template<class T> requires kIsOperand<T> fixed32 operator+ ( T n ) const { return *this + fixed32(n); }
    template<class T> requires kIsOperand<T> fixed32 operator- ( T n ) const { return *this - fixed32(n); }
    template<class T> requires kIsOperand<T> fixed32 operator* ( T n ) const { return *this * fixed32(n); }
    template<class T> requires kIsOperand<T> fixed32 operator/ ( T n ) const { return *this / fixed32(n); }

private:
    static fixed32  Raw         ( int32_t i )                       { fixed32 r; r.iValue = i; return r; }
    static int32_t  FromInteger ( uint32_t n )                      { return int32_t(n << 16); }
    static int32_t  FromFloat   ( float f );
    static uint32_t Magnitude   ( int32_t i )                       { return i < 0 ? 0u - uint32_t(i) : uint32_t(i); }

    int32_t     iValue          = 0;
};

// Out of the 32-bit range (and NaN) gives 0x80000000, as the processor's truncating conversion does.
inline int32_t fixed32::FromFloat( float f )
{
    const double d = double(f) * 65536.0;
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return int32_t(d);
}

inline fixed32 fixed32::operator*( const fixed32 &b ) const
{
    // An integer factor multiplies the raw value by its integer part read as a signed 16-bit value.
    if ((b.iValue & 0xFFFF) == 0)
        return Raw(int32_t(uint32_t(iValue) * uint32_t(int32_t(int16_t(uint16_t(uint32_t(b.iValue) >> 16))))));
    const uint32_t a = Magnitude(iValue), c = Magnitude(b.iValue);
    const uint32_t aH = a >> 16, aL = a & 0xFFFF, cH = c >> 16, cL = c & 0xFFFF;
    const uint32_t r = ((aL * cL) >> 16) + aL * cH + aH * cL + ((aH * cH) << 16);
    return Raw(int32_t((iValue < 0) != (b.iValue < 0) ? 0u - r : r));
}

inline fixed32 fixed32::operator/( const fixed32 &b ) const
{
    if (b.iValue == 0) return Raw(iValue < 0 ? INT32_MIN : INT32_MAX);
    const uint32_t a = Magnitude(iValue);
    uint32_t c = Magnitude(b.iValue);
    const uint32_t q = a / c;
    uint32_t r = a % c;
    // Keep r * 65536 within 32 bits: drop low bits of the remainder and the divisor together.
    while (r > 0xFFFF) { r >>= 1; c >>= 1; }
    const uint32_t v = (r << 16) / c + (q << 16);
    return Raw(int32_t((iValue < 0) != (b.iValue < 0) ? 0u - v : v));
}

}} // namespace Corvane::EngineCore
