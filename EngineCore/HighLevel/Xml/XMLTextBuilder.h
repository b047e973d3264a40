#pragma once
// Growable text the XML writer appends to: one counted block that doubles, so that writing a
// document costs time linear in its size; the text becomes a String once, at the end.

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
    bool        ToString        ( String &sOut ) const;             // false when the builder failed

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

inline bool XMLTextBuilder::ToString( String &sOut ) const
{
    if (bFailed) { sOut.Empty(); return false; }
    if (iLength == 0) { sOut.Empty(); return true; }
    // The text is built without a terminator: the view's size counts one, and String copies
    // exactly that many bytes, so give it a terminated copy through AddData.
    sOut.Empty();
    sOut.AddData(iLength, pData);
    return sOut.GetLength() == iLength;
}

}} // namespace Corvane::EngineCore
