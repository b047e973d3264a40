#pragma once
// Little-endian byte writer for hand-made file fixtures: every integer width, floats, strings as a
// 32-bit length and their bytes, sections whose 32-bit size is patched when they end, and the
// common resource header (tag string and version byte). Calls chain:
//     ByteWriter w; w.Header("NcP", 3).U32(7).BeginSection().Str("name").EndSection();

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VelmoTest {

class ByteWriter
{
public:
    // Values, little-endian
    ByteWriter &U8          ( uint8_t v )                   { return Put(v, 1); }
    ByteWriter &U16         ( uint16_t v )                  { return Put(v, 2); }
    ByteWriter &U32         ( uint32_t v )                  { return Put(v, 4); }
    ByteWriter &U64         ( uint64_t v )                  { return Put(v, 8); }
    ByteWriter &I8          ( int8_t v )                    { return Put(uint8_t(v), 1); }
    ByteWriter &I16         ( int16_t v )                   { return Put(uint16_t(v), 2); }
    ByteWriter &I32         ( int32_t v )                   { return Put(uint32_t(v), 4); }
    ByteWriter &I64         ( int64_t v )                   { return Put(uint64_t(v), 8); }
    ByteWriter &F32         ( float v );                    // IEEE single, bit for bit
    ByteWriter &F64         ( double v );
    ByteWriter &Bool        ( bool b )                      { return U8(b ? 1 : 0); }

    // Bytes and texts
    ByteWriter &Bytes       ( const void *p, size_t n );
    ByteWriter &Bytes       ( const std::vector<uint8_t> &a ) { return Bytes(a.data(), a.size()); }
    ByteWriter &Hex         ( std::string_view s );         // "4E 63 50" or "4e6350"; spaces ignored
    ByteWriter &Fill        ( size_t n, uint8_t v = 0 );
    ByteWriter &Str         ( std::string_view s );         // u32 length, then the bytes (no terminator)
    ByteWriter &Chars       ( std::string_view s )          { return Bytes(s.data(), s.size()); }   // bytes only

    // Structure
    ByteWriter &Header      ( std::string_view sTag, uint8_t iVersion ) { return Str(sTag).U8(iVersion); } // "NcP", "NcI", "NcX"
    ByteWriter &BeginSection( );                            // u32 placeholder
    ByteWriter &EndSection  ( );                            // patches the bytes written since, prefix excluded
    ByteWriter &PatchU32    ( size_t iOffset, uint32_t v ); // rewrites 4 bytes already written

    // Result
    const std::vector<uint8_t> &Data( ) const               { return aBytes; }
    const uint8_t *Ptr      ( ) const                       { return aBytes.data(); }
    size_t      Size        ( ) const                       { return aBytes.size(); }
    std::string String      ( ) const                       { return std::string(aBytes.begin(), aBytes.end()); }
    size_t      OpenSections( ) const                       { return aSections.size(); }

private:
    ByteWriter &Put         ( uint64_t v, int n );

    std::vector<uint8_t>    aBytes;
    std::vector<size_t>     aSections;                      // offsets of open size placeholders
};

} // namespace VelmoTest
