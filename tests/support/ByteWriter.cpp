/*
 * Every value ends up as bytes appended to aBytes, integers through Put and floats by way of their
 * bit pattern. Open sections form a stack of offsets, so they may nest and EndSection closes the
 * innermost one.
 */
#include "support/ByteWriter.h"

#include <cstring>
#include <stdexcept>

namespace VelmoTest {

ByteWriter &ByteWriter::Put( uint64_t v, int n )
{
    // Lowest byte first, whatever the host's byte order: Put(0x1234, 2) appends 34 then 12.
    for (int i = 0; i < n; ++i) aBytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

ByteWriter &ByteWriter::F32( float v )
{
    uint32_t i;
    std::memcpy(&i, &v, 4);
    return U32(i);
}

ByteWriter &ByteWriter::F64( double v )
{
    uint64_t i;
    std::memcpy(&i, &v, 8);
    return U64(i);
}

ByteWriter &ByteWriter::Bytes( const void *p, size_t n )
{
    const uint8_t *q = static_cast<const uint8_t *>(p);
    // The test keeps a null pointer with zero length out of the pointer arithmetic.
    if (n) aBytes.insert(aBytes.end(), q, q + n);
    return *this;
}

ByteWriter &ByteWriter::Hex( std::string_view s )
{
    auto Digit = []( char c ) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("ByteWriter::Hex: not a hex digit");
    };
    // Holds the first digit of a pair, or -1 between pairs; white space may even split a pair.
    int iHigh = -1;
    for (char c : s)
    {
        if (c == ' ' || c == '\n' || c == '\t') continue;
        const int d = Digit(c);
        if (iHigh < 0) iHigh = d;
        else { aBytes.push_back(uint8_t(iHigh * 16 + d)); iHigh = -1; }
    }
    if (iHigh >= 0) throw std::invalid_argument("ByteWriter::Hex: odd number of digits");
    return *this;
}

ByteWriter &ByteWriter::Fill( size_t n, uint8_t v )
{
    aBytes.insert(aBytes.end(), n, v);
    return *this;
}

ByteWriter &ByteWriter::Str( std::string_view s )
{
    U32(uint32_t(s.size()));
    return Chars(s);
}

ByteWriter &ByteWriter::BeginSection( )
{
    aSections.push_back(aBytes.size());
    return U32(0);
}

ByteWriter &ByteWriter::EndSection( )
{
    if (aSections.empty()) throw std::logic_error("ByteWriter::EndSection without an open section");
    const size_t iStart = aSections.back();
    aSections.pop_back();
    // The 4 is the placeholder itself: a section begun at offset 8 with 5 bytes of content ends at
    // 17, and 17 - 8 - 4 = 5.
    return PatchU32(iStart, uint32_t(aBytes.size() - iStart - 4));
}

ByteWriter &ByteWriter::PatchU32( size_t iOffset, uint32_t v )
{
    // Patching never grows the buffer; all four bytes must exist already.
    if (iOffset + 4 > aBytes.size()) throw std::out_of_range("ByteWriter::PatchU32 past the end");
    for (int i = 0; i < 4; ++i) aBytes[iOffset + i] = uint8_t(v >> (8 * i));
    return *this;
}

} // namespace VelmoTest
