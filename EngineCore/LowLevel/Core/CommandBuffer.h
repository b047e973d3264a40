#pragma once
// A Buffer with a read cursor and typed values at their natural width, native little-endian,
// unaligned, untagged. Texts are a 32-bit length (characters + terminator, 0 for no text) and the
// bytes with the terminator. Reads are bounds-checked: a value that does not lie wholly within the
// data reads as zero, moves the cursor to the end and raises a sticky error flag.

#include "EngineCore/LowLevel/Core/Buffer.h"

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

class CommandBuffer : public Buffer
{
public:
    static constexpr uint32_t kPointerSize = sizeof(void *);       // in-process records only

    // Lifetime
                CommandBuffer   ( )                                 { }
    CommandBuffer &operator=    ( const CommandBuffer &o );

    // Appending writes (integers store their low 1, 2 or 4 bytes)
    void        Write_int8      ( int32_t v )                       { Put(GetDataSize(), &v, 1); }
    void        Write_uint8     ( uint32_t v )                      { Put(GetDataSize(), &v, 1); }
    void        Write_int16     ( int32_t v )                       { Put(GetDataSize(), &v, 2); }
    void        Write_uint16    ( uint32_t v )                      { Put(GetDataSize(), &v, 2); }
    void        Write_int32     ( int32_t v )                       { Put(GetDataSize(), &v, 4); }
    void        Write_uint32    ( uint32_t v )                      { Put(GetDataSize(), &v, 4); }
    void        Write_float     ( float v )                         { Put(GetDataSize(), &v, 4); }
    void        Write_pointer   ( const void *v )                   { Put(GetDataSize(), &v, kPointerSize); }
    void        Write_string    ( const char *p )                   { Write_string(GetDataSize(), p); }

    // Writes at an offset: overwrite in place, extending the size when the value runs past it
    void        Write_int8      ( uint32_t o, int32_t v )           { Put(o, &v, 1); }
    void        Write_uint8     ( uint32_t o, uint32_t v )          { Put(o, &v, 1); }
    void        Write_int16     ( uint32_t o, int32_t v )           { Put(o, &v, 2); }
    void        Write_uint16    ( uint32_t o, uint32_t v )          { Put(o, &v, 2); }
    void        Write_int32     ( uint32_t o, int32_t v )           { Put(o, &v, 4); }
    void        Write_uint32    ( uint32_t o, uint32_t v )          { Put(o, &v, 4); }
    void        Write_float     ( uint32_t o, float v )             { Put(o, &v, 4); }
    void        Write_pointer   ( uint32_t o, const void *v )       { Put(o, &v, kPointerSize); }
    void        Write_string    ( uint32_t o, const char *p );

    // Reads at the cursor
    int8_t      Read_int8       ( )                                 { return int8_t(Fixed<uint8_t>()); }
    uint8_t     Read_uint8      ( )                                 { return Fixed<uint8_t>(); }
    int16_t     Read_int16      ( )                                 { return int16_t(Fixed<uint16_t>()); }
    uint16_t    Read_uint16     ( )                                 { return Fixed<uint16_t>(); }
    int32_t     Read_int32      ( )                                 { return int32_t(Fixed<uint32_t>()); }
    uint32_t    Read_uint32     ( )                                 { return Fixed<uint32_t>(); }
    float       Read_float      ( )                                 { const uint32_t i = Fixed<uint32_t>(); float f; std::memcpy(&f, &i, 4); return f; }
    void       *Read_pointer    ( )                                 { return reinterpret_cast<void *>(Fixed<uintptr_t>()); }
    const char *Read_string     ( );                                // inside the buffer; "" for no text or on error

    // Cursor and state
    uint32_t    GetSize         ( ) const                           { return GetDataSize(); }
    uint32_t    GetReadCursorPosition( ) const                      { return iReadCursor; }
    void        SetReadCursorPosition( uint32_t n )                 { iReadCursor = n; }
    void        IncReadCursorPosition( uint32_t n )                 { iReadCursor += n; }
    void        DecReadCursorPosition( uint32_t n )                 { iReadCursor = n < iReadCursor ? iReadCursor - n : 0; }
    bool        HasReadError    ( ) const                           { return bReadError; }  // sticky
    void        ClearReadError  ( )                                 { bReadError = false; }

private:
    void        Put             ( uint32_t iOffset, const void *p, uint32_t n );
    uint64_t    Get             ( uint32_t n );                     // little-endian value of n bytes
    template<class T> T Fixed   ( )                                 // the common case inline: the whole value is there
    {
        const uint32_t iSize = GetDataSize();
        if (iReadCursor > iSize || sizeof(T) > iSize - iReadCursor) return T(Get(sizeof(T)));
        T v;
        std::memcpy(&v, GetData() + iReadCursor, sizeof(T));
        iReadCursor += sizeof(T);
        return v;
    }
    bool        Take            ( uint32_t n, const uint8_t *&p );  // n bytes at the cursor

    uint32_t    iReadCursor     = 0;
    bool        bReadError      = false;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::CommandBuffer);
