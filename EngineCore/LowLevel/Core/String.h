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
    // Takes a counted work block (sized storage of bytes) holding iLength bytes as the text: it
    // becomes the buffer, cut to size, or is copied into a pooled one when short; the block is
    // gone in every case. False when out of memory (the text is then unchanged).
    bool        AdoptWorkBlock  ( char *pWork, uint32_t iLength );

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

    // Sub-strings (positions and lengths count bytes; out-of-range values are clamped to the text)
    String      Left            ( uint32_t n ) const;
    String      Right           ( uint32_t n ) const;
    String      Mid             ( uint32_t iStart, uint32_t n ) const;

    // Editing in place
    String     &InsertData      ( const ConstString &oText, uint32_t iPos );     // before byte iPos
    String     &RemoveData      ( uint32_t iPos, uint32_t iCount );              // all removed: size 1
    String     &Reverse         ( );
    String     &Replace         ( char cFrom, char cTo );
    String     &Replace         ( const ConstString &oFrom, const ConstString &oTo, bool bGuarded, const ConstString &oSeparators );
    String     &TrimLeft        ( const char *pSet );
    String     &TrimRight       ( const char *pSet );
    String     &ToLower         ( );
    String     &ToUpper         ( );
    String     &OverwriteRight  ( const ConstString &oOther );                   // right-aligned, same length
    String     &Format          ( const char *pFormat, ... ) __attribute__((format(printf, 2, 3)));  // any length, any thread

    // Search (results are byte indexes, -1 when not found; iEnd 0xFFFFFFFF: to the end)
    bool        BeginsBy        ( const ConstString &oPrefix ) const;
    bool        EndsBy          ( const ConstString &oSuffix ) const;
    bool        Contains        ( const ConstString &oText ) const;
    bool        Contains        ( char c ) const;
    bool        ContainsOnly    ( const char *pSet ) const;
    int         FindFirst       ( const char *pText, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive, bool bWholeWord ) const;
    int         FindLast        ( const char *pText, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive, bool bWholeWord ) const;
    int         FindFirstOf     ( const char *pSet, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive ) const;   // iEnd excluded
    int         FindLastOf      ( const char *pSet, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive ) const;   // iEnd included
    int         FindFirst       ( char c ) const;                   // the terminator counts: a zero byte gives the length
    int         FindLast        ( char c ) const;
    bool        Match           ( const char *pPattern, uint32_t iStart, bool bCaseSensitive ) const; // "*" wildcards
    bool        FindFirstMatching( const char *pPattern, int &iMatchStart, int &iMatchEnd, uint32_t iStart, uint32_t iEnd ) const; // Lua-style pattern
    // Steps a pattern search may take before it gives up, at least (plus 256 per searched byte).
    // Lowered only by tests and the fuzz target, whose runaway patterns would otherwise cost seconds.
    static void SetMinMatchBudgetForTests( uint64_t n );
    static int  FindFirstIn     ( const char *pText, uint32_t iSize, const char *pWhat, uint32_t iStart, uint32_t iEnd,
                                  bool bCaseSensitive, bool bWholeWord );       // FindFirst on any sized text

    // Paths ("/" only)
    bool        SplitAfterLastSlash( String &oFolder, String &oName, bool bDropSlash ) const;
    String      TrimAfterLastSlash ( bool bDropSlash, bool bEmptyWhenNoSlash ) const;

    // Encodings
    String     &HTMLEncode      ( );                                // numeric character references
    String     &HTMLDecode      ( );                                // named (Windows-1252) and numeric references
    String     &URLEncode       ( );                                // form encoding: "+" and "%XX"
    String     &URLDecode       ( );

    // Values
    bool        IsInt           ( uint32_t *pValue = nullptr ) const;   // sign, decimal or "0x" + upper-case hex
    bool        IsUint          ( uint32_t *pValue = nullptr ) const;   // decimal or "0x" + hex of either case
    bool        IsFloat         ( float *pValue = nullptr ) const;
    bool        IsBoolean       ( bool *pValue = nullptr ) const;       // exactly "true" or "false"
    static bool ParseFloat      ( const char *pText, uint32_t iLength, bool bStrict, float *pValue );

private:
    struct Sink;                                                    // output of a rewriting pass, grows as it is written
    struct Tally;                                                   // the length a rewriting pass would write

    String     &Append          ( const char *p, uint32_t iOtherSize );
    String     &AppendBytes     ( const char *p, uint32_t n );      // exactly n bytes, then a terminator
    bool        Reallocate      ( uint32_t iNewSize );              // fresh buffer of iNewSize, old text lost
    void        AssignBytes     ( const char *p, uint32_t iNewSize );
    void        TakeBuffer      ( char *pNew, uint32_t iNewSize );  // releases the own buffer, keeps pNew
    // A rewriting pass (a function of the text, its length and a Sink or a Tally), then the result
    // cut to its exact size. Measured first: the output block is allocated once, at its size.
    template<bool bMeasureFirst, class F> String &Rewrite( F fRewrite );

    uint32_t    iSize           = 0;
    char       *pBuffer         = nullptr;
};

String      operator+           ( const String &a, const String &b );
String      operator+           ( const String &a, const char *b );
String      operator+           ( const String &a, char b );

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::String);
