#pragma once
// Byte-order conversions. The platform is little-endian: the little-endian forms change nothing and
// the big-endian forms reverse the bytes of every value wider than one byte.

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

class Endian
{
public:
    Endian     &operator=       ( const Endian & )                  { return *this; }   // static members only

    static bool IsLittle        ( );                                // tested at run time
    static bool IsBig           ( )                                 { return !IsLittle(); }

    // Little-endian data: unchanged
    template<class T> static T  FromLittle  ( T v )                 { return v; }
    template<class T> static T  ToLittle    ( T v )                 { return v; }
    template<class T> static void FromLittle( uint32_t, T * )       { }
    template<class T> static void ToLittle  ( uint32_t, T * )       { }

    // Big-endian data: bytes reversed (8-bit values unchanged)
    static char             FromBig ( char v )                      { return v; }
    static signed char      FromBig ( signed char v )               { return v; }
    static unsigned char    FromBig ( unsigned char v )             { return v; }
    static short            FromBig ( short v )                     { return short(Flip16(uint16_t(v))); }
    static unsigned short   FromBig ( unsigned short v )            { return Flip16(v); }
    static int              FromBig ( int v )                       { return int(Flip32(uint32_t(v))); }
    static unsigned int     FromBig ( unsigned int v )              { return Flip32(v); }
    static int64_t          FromBig ( int64_t v )                   { return int64_t(Flip64(uint64_t(v))); }
    static uint64_t         FromBig ( uint64_t v )                  { return Flip64(v); }
    static float            FromBig ( float v )                     { return FlipFloat(v); }
    static double           FromBig ( double v )                    { return FlipDouble(v); }
    template<class T> static T ToBig( T v )                         { return FromBig(v); }
    template<class T> static void FromBig( uint32_t n, T *p )       { for (uint32_t i = 0; i < n; ++i) p[i] = FromBig(p[i]); }
    template<class T> static void ToBig ( uint32_t n, T *p )        { FromBig(n, p); }

private:
    static uint16_t Flip16      ( uint16_t v )                      { return uint16_t((v >> 8) | (v << 8)); }
    static uint32_t Flip32      ( uint32_t v )                      { return __builtin_bswap32(v); }
    static uint64_t Flip64      ( uint64_t v )                      { return __builtin_bswap64(v); }
    // Floats are reversed as raw bytes, never through float arithmetic.
    static float    FlipFloat   ( float v )                         { uint32_t u; std::memcpy(&u, &v, 4); u = Flip32(u); std::memcpy(&v, &u, 4); return v; }
    static double   FlipDouble  ( double v )                        { uint64_t u; std::memcpy(&u, &v, 8); u = Flip64(u); std::memcpy(&v, &u, 8); return v; }
};

inline bool Endian::IsLittle( )
{
    uint32_t iWord = 0;
    uint8_t iOne = 1;
    std::memcpy(&iWord, &iOne, 1);
    return iWord == 1;
}

}} // namespace Corvane::EngineCore
