#pragma once
// The engine's growable block of bytes (file images, pack entries, downloads). Storage comes from
// the counted allocator and grows to exactly the size needed: callers that write much reserve.

#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstdint>
#include <cstdio>

namespace Corvane { namespace EngineCore {

class Buffer
{
public:
    static constexpr uint32_t kLoadChunkSize = 0x80000;            // file loads read 512 KiB at a time

    // Lifetime
                Buffer          ( )                                 { }
                Buffer          ( const Buffer &o )                 { *this = o; }
               ~Buffer          ( )                                 { Empty(true); }
    Buffer     &operator=       ( const Buffer &o );

    // Storage and size
    bool        Reserve         ( uint32_t n );                     // capacity at least n
    void        FreeExtra       ( );                                // capacity = size
    bool        SetDataSize     ( uint32_t n );                     // n must not exceed the capacity (inline below)
    uint32_t    GetDataSize     ( ) const                           { return iSize; }
    uint32_t    GetCapacity     ( ) const                           { return iCapacity; }
    uint8_t    *GetData         ( uint32_t iOffset = 0 ) const      { return iOffset < iSize ? pData + iOffset : pData; } // past the size: the start
    void        Empty           ( bool bFreeStorage );              // inline below
    void        Swap            ( Buffer &o )                       { Exchange(iCapacity, o.iCapacity); Exchange(iSize, o.iSize); Exchange(pData, o.pData); }   // storage and contents, no copy

    // Edits
    bool        AddData         ( uint32_t n, const void *p );      // null p: size grows, bytes unset
    bool        InsertDataAt    ( uint32_t n, const void *p, uint32_t iOffset );
    bool        InsertHoleAt    ( uint32_t n, uint32_t iOffset );   // n unset bytes at the offset
    bool        WriteDataAt     ( uint32_t n, const void *p, uint32_t iOffset ); // extends the size
    bool        RemoveLeft      ( uint32_t n );                     // n past the size removes all
    bool        RemoveMid       ( uint32_t iFirst, uint32_t iEnd ); // [first, end)
    bool        Mid             ( uint32_t iFirst, uint32_t iEnd, Buffer &oTarget ) const; // copy of [first, end)
    bool        ApplyKey        ( uint32_t iKeyLength, const uint8_t *pKey, uint32_t iOffset, uint32_t iCount, uint32_t iKeyOffset );

    // Search
    int32_t     FindData        ( uint32_t n, const void *pPattern, uint32_t iStart ) const; // -1 when absent
    bool        IsOwnStorage    ( const void *p ) const;            // p points into this buffer's storage (inline below)

    // Files
    bool        DumpToFile      ( const char *pPath ) const;        // "wb"
    bool        AppendToFile    ( const char *pPath ) const;        // "ab"
    bool        LoadFromFile    ( const char *pPath, uint32_t iOffset, uint32_t iLength );
    bool        LoadFromFile    ( FILE *pStream, uint32_t iOffset, uint32_t iLength ); // length 0: the rest
    bool        LoadFromDescriptor( int iFile, uint64_t iFileSize, uint32_t iOffset, uint32_t iLength ); // an open regular file of that size

private:
    template<class T> static void Exchange( T &a, T &b )           { T t = a; a = b; b = t; }
    bool        Reallocate      ( uint32_t n );                     // exact capacity n
    bool        GrowTo          ( uint32_t n )                      { return n <= iCapacity || Reallocate(n); }
    bool        WriteToFile     ( const char *pPath, const char *pMode ) const;

    uint32_t    iCapacity       = 0;
    uint32_t    iSize           = 0;
    uint8_t    *pData           = nullptr;
};

// Asked before every copy into a buffer, often per message: inline
// The size setters are inline: message and command writers call them for every few bytes they add
inline bool Buffer::SetDataSize( uint32_t n )
{
    // Larger than the capacity is a caller error; keep the size within the storage regardless.
    iSize = n <= iCapacity ? n : iCapacity;
    return true;
}

inline void Buffer::Empty( bool bFreeStorage )
{
    iSize = 0;
    if (bFreeStorage) Reallocate(0);
}

inline bool Buffer::IsOwnStorage( const void *p ) const
{
    const uint8_t *q = static_cast<const uint8_t *>(p);
    return pData && q >= pData && q < pData + iCapacity;
}

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::Buffer);
