#pragma once
// Writer of 8-bit NRV2B streams for fixtures: token by token (literal, match, repeat of the last
// offset, end marker) or a whole block with a simple greedy match search.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvane { namespace Tools {

class Nrv2bWriter
{
public:
    void        Literal         ( uint8_t b );
    void        Match           ( uint32_t iOffset, uint32_t iLength );  // offset >= 1; length >= 2, >= 3 past 0xD00
    void        RepeatMatch     ( uint32_t iLength );                    // reuses the last offset
    void        End             ( );
    const std::vector<uint8_t> &GetBytes( ) const                   { return aOut; }

    static std::vector<uint8_t> Compress( const uint8_t *p, uint32_t n );   // whole block with end marker

private:
    void        PutBit          ( uint32_t b );
    void        PutByte         ( uint8_t b )                       { aOut.push_back(b); }
    void        PutGamma        ( uint32_t v );                     // v >= 2
    void        PutLength       ( uint32_t iOffset, uint32_t iLength );

    std::vector<uint8_t> aOut;
    size_t      iBitByte        = 0;                                // position of the current control byte
    uint32_t    iBitCount       = 8;                                // bits used in it
    uint32_t    iLastOffset     = 1;
};

}} // namespace Corvane::Tools
