#pragma once
// CRC-32 of zlib (ISO-HDLC / IEEE 802.3): the key of every name lookup. Passing an earlier result as
// the previous value continues a checksum; 0 starts a new one.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Crc32
{
public:
    Crc32      &operator=       ( const Crc32 & )                   { return *this; }   // no instance data

    static void     Init        ( );                                // builds the table
    static uint32_t Compute     ( uint32_t n, const void *p, uint32_t iPrevious );
    static uint32_t Compute     ( const char *pText, uint32_t iPrevious );  // characters before the terminator
    static const uint32_t *GetTable( )                              { return aTable; }  // reflected table, after Init

private:
    static uint32_t aTable[256];
};

}} // namespace Corvane::EngineCore
