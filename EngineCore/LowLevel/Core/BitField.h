/*
 * Holds flags by value without heap memory, all clear unless a constructor is given bits. The sets
 * of up to 32 bits shift and mask an integer and give access to it as a whole; the wider ones only
 * choose a half, subtract its first index and pass the call down, so each of their accesses ends
 * in a BitField32. Set is a plain read, change and write, so threads that share a set need a lock
 * of their own, even for different bits.
 */
#pragma once
// Bit sets of 8 to 256 bits. Bit i lives in bit (i mod 32) of 32-bit word (i div 32); each wide set
// is two of the next narrower one, low bits first. Indexes beyond the width are ignored (Get: false).

#include <cstdint>

namespace Corvane { namespace EngineCore {

class BitField8
{
public:
                BitField8       ( )                                 { }
                // Not explicit, so a plain integer converts to a set of bits: 5 means bits 0 and
                // 2, not bit 5.
                BitField8       ( uint8_t i )                       : iBits(i) { }
    void        SetBits         ( uint8_t i )                       { iBits = i; }
    uint8_t     GetBits         ( ) const                           { return iBits; }
    // The operators work on int, so the result is cut back to 8 bits; clearing bit 1 of 0x07
    // leaves 0x05.
    void        Set             ( uint32_t i, bool b )              { if (i < 8) iBits = uint8_t(b ? iBits | (1u << i) : iBits & ~(1u << i)); }
    // & binds tighter than &&, so this reads as a range test and then the tested bit.
    bool        Get             ( uint32_t i ) const                { return i < 8 && (iBits >> i) & 1u; }
    void        SetAll          ( bool b )                          { iBits = b ? 0xFF : 0; }

private:
    uint8_t     iBits           = 0;
};

class BitField16
{
public:
                BitField16      ( )                                 { }
                BitField16      ( uint16_t i )                      : iBits(i) { }
    void        SetBits         ( uint16_t i )                      { iBits = i; }
    uint16_t    GetBits         ( ) const                           { return iBits; }
    void        Set             ( uint32_t i, bool b )              { if (i < 16) iBits = uint16_t(b ? iBits | (1u << i) : iBits & ~(1u << i)); }
    bool        Get             ( uint32_t i ) const                { return i < 16 && (iBits >> i) & 1u; }
    void        SetAll          ( bool b )                          { iBits = b ? 0xFFFF : 0; }

private:
    uint16_t    iBits           = 0;
};

class BitField32
{
public:
                BitField32      ( )                                 { }
                BitField32      ( uint32_t i )                      : iBits(i) { }
    void        SetBits         ( uint32_t i )                      { iBits = i; }
    uint32_t    GetBits         ( ) const                           { return iBits; }
    // The range test is also needed for the shift itself, as shifting a 32-bit value by 32 or more
    // is undefined.
    void        Set             ( uint32_t i, bool b )              { if (i < 32) iBits = b ? iBits | (1u << i) : iBits & ~(1u << i); }
    bool        Get             ( uint32_t i ) const                { return i < 32 && (iBits >> i) & 1u; }
    void        SetAll          ( bool b )                          { iBits = b ? 0xFFFFFFFFu : 0u; }

private:
    uint32_t    iBits           = 0;
};

class BitField64
{
public:
    // Index 40 becomes bit 8 of oHigh. An index of 64 or more matches neither half and changes
    // nothing.
    void        Set             ( uint32_t i, bool b )              { if (i < 32) oLow.Set(i, b); else if (i < 64) oHigh.Set(i - 32, b); }
    // Groups as i < 32 ? low : (i < 64 && high), so the range test guards only the upper half.
    bool        Get             ( uint32_t i ) const                { return i < 32 ? oLow.Get(i) : i < 64 && oHigh.Get(i - 32); }
    void        SetAll          ( bool b )                          { oLow.SetAll(b); oHigh.SetAll(b); }

private:
    BitField32  oLow;                                               // bits 0-31
    BitField32  oHigh;                                              // bits 32-63
};

class BitField128
{
public:
    void        Set             ( uint32_t i, bool b )              { if (i < 64) oLow.Set(i, b); else if (i < 128) oHigh.Set(i - 64, b); }
    bool        Get             ( uint32_t i ) const                { return i < 64 ? oLow.Get(i) : i < 128 && oHigh.Get(i - 64); }
    void        SetAll          ( bool b )                          { oLow.SetAll(b); oHigh.SetAll(b); }

private:
    BitField64  oLow;                                               // bits 0-63
    BitField64  oHigh;                                              // bits 64-127
};

class BitField256
{
public:
    // Index 200 goes to oHigh as 72, there to the upper 64 bits as 8, and so lands in bit 8 of
    // their low word.
    void        Set             ( uint32_t i, bool b )              { if (i < 128) oLow.Set(i, b); else if (i < 256) oHigh.Set(i - 128, b); }
    bool        Get             ( uint32_t i ) const                { return i < 128 ? oLow.Get(i) : i < 256 && oHigh.Get(i - 128); }
    void        SetAll          ( bool b )                          { oLow.SetAll(b); oHigh.SetAll(b); }

private:
    BitField128 oLow;                                               // bits 0-127
    BitField128 oHigh;                                              // bits 128-255
};

}} // namespace Corvane::EngineCore
