/*
 * Keeps a text and its size in the object itself, so its own code allocates nothing. Assignment
 * and appending take a text whole or leave the old one as it was, and both return the object, so a
 * caller learns of a refusal only by looking at the content or length. The other appends and Right
 * go through AddData, except the one for a single character; searching is handed to String.
 */
#pragma once
// Fixed-capacity text held inside its owner (paths for the pack reader and the file manager).
// The empty value is size 1 with a zero first byte; at most N - 1 characters fit.

#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

template<uint32_t N, uint8_t iCategory>
class StaticString
{
public:
    // Lifetime
                StaticString    ( )                                 { aBuffer[0] = 0; }
                StaticString    ( const char *p )                   { aBuffer[0] = 0; *this = p; }  // a text that does not fit gives the empty string

    // Assignment and concatenation
    StaticString &operator=     ( const char *p );
    StaticString &operator+=    ( const char *p )                   { return p ? AddData(uint32_t(std::strlen(p)), p) : *this; }
    StaticString &operator+=    ( const StaticString &o )           { return AddData(o.GetLength(), o.aBuffer); }
    StaticString &operator+=    ( char c );
    StaticString &AddData       ( uint32_t n, const char *p );
    void        Empty           ( )                                 { if (iSize) { iSize = 1; aBuffer[0] = 0; } }

    // Queries
    const char *GetBuffer       ( ) const                           { return aBuffer; }
    // Writing through this pointer does not update iSize: the caller must keep the length and the
    // terminator as they are.
    char       *GetBuffer       ( )                                 { return aBuffer; }
    uint32_t    GetSize         ( ) const                           { return iSize; }
    uint32_t    GetLength       ( ) const                           { return iSize ? iSize - 1 : 0; }
    char        GetAt           ( uint32_t i ) const                { return aBuffer[i]; }
    bool        IsEmpty         ( ) const                           { return iSize < 2; }

    // Sub-string and search, as for String
    StaticString Right          ( uint32_t n ) const;               // the last n characters
    bool        BeginsBy        ( const StaticString &oPrefix ) const;
    int         FindFirst       ( const char *pText, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive, bool bWholeWord ) const
                                { return String::FindFirstIn(aBuffer, iSize, pText, iStart, iEnd, bCaseSensitive, bWholeWord); }

private:
    // Counts the terminator: "abc" has size 4 and length 3. The methods also accept 0 and treat it
    // as empty.
    uint32_t    iSize           = 1;
    char        aBuffer[N];
};

template<uint32_t N, uint8_t C> StaticString<N, C> &StaticString<N, C>::operator=( const char *p )
{
    if (p == nullptr || *p == 0)
    {
        if (iSize) { iSize = 1; aBuffer[0] = 0; }
        return *this;
    }
    const size_t n = std::strlen(p);
    if (n >= N) return *this;                       // too long: unchanged
    // The text may lie in this same buffer, which memmove allows; n + 1 takes the terminator
    // along.
    std::memmove(aBuffer, p, n + 1);
    iSize = uint32_t(n) + 1;
    return *this;
}

template<uint32_t N, uint8_t C> StaticString<N, C> &StaticString<N, C>::AddData( uint32_t n, const char *p )
{
    if (n == 0 || p == nullptr || *p == 0) return *this;     // nothing to add
    const uint32_t iBase = iSize ? iSize : 1;
    // The sum is made in 64 bits so that a huge n cannot wrap and pass the test. With N = 8 and
    // "abc" held (iBase 4), 4 more characters fit exactly and 5 are refused.
    if (uint64_t(iBase) + n > N) return *this;     // would not fit: unchanged
    // Starts on the old terminator, at index 3 for "abc". Appending an object to itself works too,
    // since the new terminator is written only after the move.
    std::memmove(aBuffer + iBase - 1, p, n);
    iSize = iBase + n;
    aBuffer[iSize - 1] = 0;
    return *this;
}

template<uint32_t N, uint8_t C> StaticString<N, C> &StaticString<N, C>::operator+=( char c )
{
    const uint32_t iBase = iSize ? iSize : 1;
    if (iBase + 1 < N)
    {
        aBuffer[iBase - 1] = c;
        iSize = iBase + 1;
        aBuffer[iSize - 1] = 0;
    }
    return *this;
}

template<uint32_t N, uint8_t C> StaticString<N, C> StaticString<N, C>::Right( uint32_t n ) const
{
    StaticString oResult;
    const uint32_t iLength = GetLength();
    if (n > iLength) n = iLength;
    // The last 2 of "abcdef" start at offset 4. The result has the same capacity as the source, so
    // the piece fits.
    oResult.AddData(n, aBuffer + iLength - n);
    return oResult;
}

template<uint32_t N, uint8_t C> bool StaticString<N, C>::BeginsBy( const StaticString &oPrefix ) const
{
    if (oPrefix.iSize < 2) return true;
    // Both sizes include the terminator, so they compare like lengths; this also keeps memcmp
    // within the text held here.
    if (oPrefix.iSize > iSize) return false;
    return std::memcmp(aBuffer, oPrefix.aBuffer, oPrefix.iSize - 1) == 0;
}

}} // namespace Corvane::EngineCore
