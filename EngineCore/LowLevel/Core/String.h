#pragma once
// The engine's owning text: a size (characters + 1, 0 when empty) and a buffer from the
// StringManager of exactly that size. Ordered by size first, then bytes (CompareFast).

#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class String
{
public:
    // Lifetime
                String          ( )                                 { }
                String          ( const char *p );
                String          ( const String &o );
                String          ( const ConstString &o );
    explicit    String          ( uint32_t iValue, uint8_t iBase );
    explicit    String          ( int iValue );
    explicit    String          ( float fValue );
               ~String          ( )                                 { Empty(); }
    void        Empty           ( );

    // Assignment and concatenation
    String     &operator=       ( const String &o );
    String     &operator=       ( const char *p );
    String     &operator=       ( char c );
    String     &operator+=      ( const String &o )                 { return Append(o.pBuffer, o.iSize); }
    String     &operator+=      ( const ConstString &o )            { return Append(o.GetBuffer(), o.GetSize()); }
    String     &operator+=      ( const char *p );
    String     &operator+=      ( char c );
    String     &AddData         ( const char *p );
    String     &AddData         ( uint32_t n, const char *p );      // exactly n bytes of p

    // Queries
    uint32_t    GetLength       ( ) const                           { return iSize ? iSize - 1 : 0; }
    uint32_t    GetSize         ( ) const                           { return iSize; }
    bool        IsEmpty         ( ) const                           { return iSize < 2; }
    char        GetAt           ( uint32_t i ) const                { return pBuffer[i]; }
    void        SetAt           ( uint32_t i, char c )              { pBuffer[i] = c; }
    const char *GetBuffer       ( ) const                           { return pBuffer; }
    char       *GetBuffer       ( )                                 { return pBuffer; }
    const char *GetSafeBuffer   ( ) const                           { return (iSize && pBuffer) ? pBuffer : ""; }
    operator    ConstString     ( ) const                           { return ConstString(pBuffer, iSize); }

    // Comparison
    int         CompareFast     ( const String &o ) const;          // size first, then unsigned bytes
    int         Compare         ( const String &o, bool bCaseSensitive ) const;
    bool        operator==      ( const String &o ) const;
    bool        operator!=      ( const String &o ) const           { return !(*this == o); }
    bool        operator==      ( const char *p ) const;
    bool        operator!=      ( const char *p ) const             { return !(*this == p); }

private:
    String     &Append          ( const char *p, uint32_t iOtherSize );
    String     &AppendBytes     ( const char *p, uint32_t n );      // exactly n bytes, then a terminator
    bool        Reallocate      ( uint32_t iNewSize );              // fresh buffer of iNewSize, old text lost
    void        AssignBytes     ( const char *p, uint32_t iNewSize );

    uint32_t    iSize           = 0;
    char       *pBuffer         = nullptr;
};

String      operator+           ( const String &a, const String &b );
String      operator+           ( const String &a, const char *b );
String      operator+           ( const String &a, char b );

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::String);
