#pragma once
// Growable text the XML writer appends to: one counted block that doubles, so that writing a
// document costs time linear in its size; at the end the block itself becomes the String.

#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

class XMLTextBuilder
{
public:
    // Lifetime
                XMLTextBuilder  ( )                                 { }
               ~XMLTextBuilder  ( )                                 { if (pData) Memory::FreeSized(pData, 1); }
                XMLTextBuilder  ( const XMLTextBuilder & )          = delete;
    XMLTextBuilder &operator=   ( const XMLTextBuilder & )          = delete;

    // Appending (a failed growth marks the builder failed and drops the rest)
    void        Append          ( const char *p, uint32_t n );
    void        Append          ( char c );
    void        Append          ( const String &s )                 { Append(s.GetBuffer(), s.GetLength()); }
    void        AppendRepeated  ( char c, uint32_t n );

    // Queries and result
    uint32_t    GetLength       ( ) const                           { return iLength; }
    const char *GetData         ( ) const                           { return pData; }
    bool        HasFailed       ( ) const                           { return bFailed; }
    // The text (or n bytes from iStart) handed to sOut: the builder's block moves into the String,
    // which leaves the builder empty. False when the builder failed or out of memory.
    bool        ToString        ( String &sOut )                    { return ToString(sOut, 0, iLength); }
    bool        ToString        ( String &sOut, uint32_t iStart, uint32_t n );

private:
    bool        Grow            ( uint64_t iNeeded );

    char       *pData           = nullptr;
    uint32_t    iLength         = 0;
    uint32_t    iCapacity       = 0;
    bool        bFailed         = false;
};

inline void XMLTextBuilder::Append( const char *p, uint32_t n )
{
    if (n == 0 || bFailed) return;
    if (uint64_t(iLength) + n > iCapacity && !Grow(uint64_t(iLength) + n)) return;
    // Most pieces are a few bytes (marks, short names): a plain loop beats a library call there.
    char *pTo = pData + iLength;
    if (n <= 8) { for (uint32_t i = 0; i < n; ++i) pTo[i] = p[i]; }
    else std::memcpy(pTo, p, n);
    iLength += n;
}

inline void XMLTextBuilder::Append( char c )
{
    if (bFailed) return;
    if (iLength == iCapacity && !Grow(uint64_t(iLength) + 1)) return;
    pData[iLength++] = c;
}

inline void XMLTextBuilder::AppendRepeated( char c, uint32_t n )
{
    if (n == 0 || bFailed) return;
    if (uint64_t(iLength) + n > iCapacity && !Grow(uint64_t(iLength) + n)) return;
    std::memset(pData + iLength, c, n);
    iLength += n;
}

inline bool XMLTextBuilder::Grow( uint64_t iNeeded )
{
    // A String holds at most 0xFFFFFFFE characters and its terminator.
    if (iNeeded > 0xFFFFFFFEull) { bFailed = true; return false; }
    uint64_t iNew = iCapacity ? uint64_t(iCapacity) * 2 : 256;
    if (iNew < iNeeded) iNew = iNeeded;
    if (iNew > 0xFFFFFFFEull) iNew = 0xFFFFFFFEull;
    // Reallocated in place where the heap can: a large block then grows without a copy.
    char *pNew = static_cast<char *>(Memory::ReallocSized(pData, uint32_t(iNew), 1));
    if (pNew == nullptr) { bFailed = true; return false; }
    pData = pNew;
    iCapacity = uint32_t(iNew);
    return true;
}

inline bool XMLTextBuilder::ToString( String &sOut, uint32_t iStart, uint32_t n )
{
    if (bFailed || iStart > iLength || n > iLength - iStart) { sOut.Empty(); return false; }
    if (n == 0) { sOut.Empty(); return true; }
    if (iStart) std::memmove(pData, pData + iStart, n);
    char *pBlock = pData;
    pData = nullptr;
    iLength = iCapacity = 0;
    if (sOut.AdoptWorkBlock(pBlock, n)) return true;
    sOut.Empty();
    return false;
}

}} // namespace Corvane::EngineCore
