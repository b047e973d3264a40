/*
 * Holds a 128-bit value for comparison and ordering only, with no arithmetic, and derives its
 * other relations from equality and less-than.
 */
#pragma once
// Unsigned 128-bit value: two 64-bit halves, the low half first. Ordered by the high half, then
// the low half.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class uint128
{
public:
                uint128         ( )                                 { }
                // The low half comes first: (1, 0) is the number 1, while (0, 1) is 2 to the power
                // 64.
                uint128         ( uint64_t iLo, uint64_t iHi )      : iLow(iLo), iHigh(iHi) { }

    uint64_t    GetLow          ( ) const                           { return iLow; }
    uint64_t    GetHigh         ( ) const                           { return iHigh; }

    bool        operator==      ( const uint128 &o ) const          { return iLow == o.iLow && iHigh == o.iHigh; }
    bool        operator!=      ( const uint128 &o ) const          { return !(*this == o); }
    // The low halves matter only when the high halves are equal, so (9, 1) is less than (0, 2).
    bool        operator<       ( const uint128 &o ) const          { return iHigh != o.iHigh ? iHigh < o.iHigh : iLow < o.iLow; }
    bool        operator>       ( const uint128 &o ) const          { return o < *this; }
    bool        operator<=      ( const uint128 &o ) const          { return !(o < *this); }
    bool        operator>=      ( const uint128 &o ) const          { return !(*this < o); }

    // Both halves start at zero, so a default-constructed value is 0.
    uint64_t    iLow            = 0;                                // bytes 0-7
    uint64_t    iHigh           = 0;                                // bytes 8-15
};

}} // namespace Corvane::EngineCore
