#pragma once
// The five predefined character references of XML text, with the conversions between characters
// and references that the parser (decoding) and the writer (encoding) apply to values.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct XmlEntity
{
    char        cEntity;                                            // the character
    char        aRef[10];                                           // its reference, zero-terminated
    int32_t     iRefSize;                                           // length of the reference
};

class XMLEntityTable
{
public:
    // Lifetime
    constexpr   XMLEntityTable  ( )                                 : pEntities(kDefaultEntities), iCount(5) { }
    static constexpr const XMLEntityTable *GetDefault( )            { return &oDefault; }

    // Queries
    const XmlEntity *GetEntityAt    ( uint32_t i ) const            { return i < iCount ? &pEntities[i] : nullptr; }
    const XmlEntity *GetEntity      ( char c ) const;               // the row of a character, or null
    const XmlEntity *GetReference   ( const char *p ) const;        // the row whose reference starts p, or null
    uint32_t    GetEntityCount  ( const char *p ) const;            // characters of p that have a row
    uint32_t    GetSize         ( ) const                           { return iCount; }

    // Conversions (in and out may be the same string)
    void        Ref2Entity      ( const String &sIn, String &sOut ) const;  // references -> characters, one pass
    void        Entity2Ref      ( const String &sIn, String &sOut ) const;  // characters -> references

    // Raw forms used by the parser and the writer: decode n bytes into a string, encode into a sink
    void        Ref2Entity      ( const char *p, uint32_t n, String &sOut ) const;
    template<class Sink> void Encode( const char *p, uint32_t n, Sink &oSink ) const;

private:
    static constexpr uint64_t   kDefaultMask    = (1ull << '&') | (1ull << '"') | (1ull << '\'') | (1ull << '<') | (1ull << '>');
    static const XmlEntity      kDefaultEntities[5];
    static const XMLEntityTable oDefault;

    const XmlEntity    *pEntities;
    uint32_t            iCount;
};

template<class Sink> void XMLEntityTable::Encode( const char *p, uint32_t n, Sink &oSink ) const
{
    // The default table's five characters all lie below 0x40: one mask test rules most bytes out.
    const bool bDefault = pEntities == kDefaultEntities && iCount == 5;
    uint32_t iRun = 0;                                              // start of the pending plain run
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t c = uint8_t(p[i]);
        if (bDefault && (c >= 0x40 || ((kDefaultMask >> c) & 1) == 0)) continue;
        const XmlEntity *pEntity = GetEntity(p[i]);
        if (pEntity == nullptr) continue;
        if (i > iRun) oSink.Append(p + iRun, i - iRun);
        oSink.Append(pEntity->aRef, uint32_t(pEntity->iRefSize));
        iRun = i + 1;
    }
    if (n > iRun) oSink.Append(p + iRun, n - iRun);
}

}} // namespace Corvane::EngineCore
