#pragma once
// Colour of four 8-bit channels held as one 32-bit value 0xRRGGBBAA (bytes alpha, blue, green,
// red at increasing addresses). A plain value: no base, no virtual table, copied as one word.
// Every float form goes through the two conversions below, which other code relies on too.

#include "EngineCore/LowLevel/Core/fixed32.h"

#include <cstdint>
#include <type_traits>

namespace Corvane { namespace EngineCore {

class GFXColor
{
public:
    // Lifetime
                GFXColor        ( )                                 { }
                GFXColor        ( float r, float g, float b, float a );     // each channel FloatToByte

    // Channel conversions shared by every float operation of the type
    static float    ByteToFloat ( uint8_t i )                       { return float(i) * (1.0f / 255.0f); }   // 255 gives exactly 1.0
    static uint8_t  FloatToByte ( float f );                        // x 255, truncated, saturating; NaN gives 0
    static fixed32  ByteToFixed ( uint8_t i );                      // 255 gives raw 65536
    static uint8_t  FixedToByte ( fixed32 x )                       { return FloatToByte(float(x)); }

    // Packed forms
    uint32_t    GetR8G8B8A8     ( ) const                           { return iValue; }
    uint32_t    GetR8G8B8       ( ) const                           { return iValue >> 8; }
    uint32_t    GetB8G8R8A8     ( ) const                           { return (uint32_t(B()) << 24) | (uint32_t(G()) << 16) | (uint32_t(R()) << 8) | A(); }
    uint32_t    GetB8G8R8       ( ) const                           { return (uint32_t(B()) << 16) | (uint32_t(G()) << 8) | R(); }
    uint32_t    GetA8R8G8B8     ( ) const                           { return (iValue >> 8) | (uint32_t(A()) << 24); }
    uint32_t    GetA8B8G8R8     ( ) const                           { return __builtin_bswap32(iValue); }   // vertex colour form
    void        SetR8G8B8A8     ( uint32_t v )                      { iValue = v; }
    void        SetR8G8B8       ( uint32_t v )                      { iValue = (v << 8) | 0xFF; }          // top byte dropped
    void        SetR5G6B5       ( uint16_t v );                     // low bits stay zero, alpha 255
    void        SetA8           ( uint8_t v )                       { SetByte(0, v); }

    // Channels as floats (0 to 1) and 16.16 fixed point (0 to 65536)
    float       GetRF           ( ) const                           { return ByteToFloat(R()); }
    float       GetGF           ( ) const                           { return ByteToFloat(G()); }
    float       GetBF           ( ) const                           { return ByteToFloat(B()); }
    float       GetAF           ( ) const                           { return ByteToFloat(A()); }
    void        SetRF           ( float f )                         { SetByte(24, FloatToByte(f)); }
    void        SetGF           ( float f )                         { SetByte(16, FloatToByte(f)); }
    void        SetBF           ( float f )                         { SetByte(8, FloatToByte(f)); }
    void        SetAF           ( float f )                         { SetByte(0, FloatToByte(f)); }
    fixed32     GetRX           ( ) const                           { return ByteToFixed(R()); }
    fixed32     GetGX           ( ) const                           { return ByteToFixed(G()); }
    fixed32     GetBX           ( ) const                           { return ByteToFixed(B()); }
    fixed32     GetAX           ( ) const                           { return ByteToFixed(A()); }
    void        SetRX           ( fixed32 x )                       { SetByte(24, FixedToByte(x)); }
    void        SetGX           ( fixed32 x )                       { SetByte(16, FixedToByte(x)); }
    void        SetBX           ( fixed32 x )                       { SetByte(8, FixedToByte(x)); }
    void        SetAX           ( fixed32 x )                       { SetByte(0, FixedToByte(x)); }
    void        ScaleRF         ( float f )                         { ScaleByte(24, f); }  // byte x f, truncated, saturating
    void        ScaleGF         ( float f )                         { ScaleByte(16, f); }
    void        ScaleBF         ( float f )                         { ScaleByte(8, f); }
    void        ScaleAF         ( float f )                         { ScaleByte(0, f); }
    void        ScaleRX         ( fixed32 x )                       { ScaleRF(float(x)); }
    void        ScaleGX         ( fixed32 x )                       { ScaleGF(float(x)); }
    void        ScaleBX         ( fixed32 x )                       { ScaleBF(float(x)); }
    void        ScaleAX         ( fixed32 x )                       { ScaleAF(float(x)); }

    // Arithmetic on all four channels, alpha included
    GFXColor    operator+       ( const GFXColor &o ) const;        // saturates at 255
    GFXColor   &operator+=      ( const GFXColor &o )               { return *this = *this + o; }
    GFXColor   &operator-=      ( const GFXColor &o );              // floored at 0
    GFXColor    operator*       ( const GFXColor &o ) const;        // product of the float forms
    GFXColor    operator*       ( float f ) const;                  // float forms x f, at most 1
    GFXColor    operator/       ( float f ) const;                  // float forms x (1 / f)
    GFXColor   &operator*=      ( float f );                        // every channel as by ScaleRF
    GFXColor   &operator/=      ( float f )                         { return *this *= 1.0f / f; }
    GFXColor    GetInverse      ( ) const                           { GFXColor o; o.iValue = ~iValue; return o; }
    GFXColor   &FadeToColor     ( const GFXColor &oTarget, float t ); // in place, t from 0 to 1

private:
    uint8_t     R               ( ) const                           { return uint8_t(iValue >> 24); }
    uint8_t     G               ( ) const                           { return uint8_t(iValue >> 16); }
    uint8_t     B               ( ) const                           { return uint8_t(iValue >> 8); }
    uint8_t     A               ( ) const                           { return uint8_t(iValue); }
    void        SetByte         ( int iShift, uint8_t v )           { iValue = (iValue & ~(0xFFu << iShift)) | (uint32_t(v) << iShift); }
    void        ScaleByte       ( int iShift, float f );

    uint32_t    iValue          = 0;                                // 0xRRGGBBAA
};

static_assert(sizeof(GFXColor) == 4 && std::is_trivially_copyable_v<GFXColor> && !std::is_polymorphic_v<GFXColor>,
              "colours are stored packed in arrays, vertex buffers and files");

} } // namespace Corvane::EngineCore
