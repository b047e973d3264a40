/*
 * Converts between UTF-8 and code points with shifts and masks. Decoding and the length query for
 * a text share one lead-byte classifier, and the 16-bit conversions go through the 32-bit ones.
 * Results are plain byte counts, with 0 standing for a sequence that cannot be decoded.
 */
#include "EngineCore/LowLevel/Core/Unicode.h"

namespace Corvane { namespace EngineCore {

// Length of the sequence a lead byte announces, with the mask of its payload bits.
static uint8_t LeadByte( unsigned char b, unsigned char &iMask )
{
    if (b < 0x80)           { iMask = 0x7F; return 1; }
    if ((b & 0xE0) == 0xC0) { iMask = 0x1F; return 2; }
    if ((b & 0xF0) == 0xE0) { iMask = 0x0F; return 3; }
    if ((b & 0xF8) == 0xF0) { iMask = 0x07; return 4; }
    if ((b & 0xFC) == 0xF8) { iMask = 0x03; return 5; }
    // One payload bit here and five continuation bytes of six bits make 31 bits, so even the
    // longest form fits the 32-bit result.
    if ((b & 0xFE) == 0xFC) { iMask = 0x01; return 6; }
    iMask = 0;
    return 0;                                       // continuation byte, 0xFE or 0xFF
}

uint8_t Unicode::UTF8CharByteCount( const unsigned char *pText )
{
    unsigned char iMask;
    return LeadByte(pText[0], iMask);
}

uint8_t Unicode::UTF8CharByteCount( unsigned short iCode )
{
    return iCode < 0x80 ? 1 : (iCode < 0x800 ? 2 : 3);
}

uint8_t Unicode::UTF8CharByteCount( unsigned int iCode )
{
    if (iCode < 0x80)    return 1;
    if (iCode < 0x800)   return 2;
    if (iCode <= 0xFFFF) return 3;
    return 4;
}

uint32_t Unicode::UTF8StringCharCount( const unsigned char *pText )
{
    if (pText == nullptr) return 0;
    uint32_t n = 0;
    for (; *pText; ++pText)
        if (*pText < 0x80 || *pText >= 0xC0) ++n;  // continuation bytes are not counted
    return n;
}

uint8_t Unicode::UTF8toUCS4( const unsigned char *pText, unsigned int *pCode )
{
    unsigned char iMask;
    const uint8_t n = LeadByte(pText[0], iMask);
    unsigned int iValue = pText[0] & iMask;
    // The terminator is not a continuation byte, so the loop never passes the end of the text.
    for (uint8_t i = 1; i < n; ++i)
    {
        if ((pText[i] & 0xC0) != 0x80) { *pCode = 0; return 0; }
        // Each continuation byte adds six low bits: 0xC3 0xA9 starts as 3 and becomes 3 * 64 +
        // 0x29 = 0xE9.
        iValue = (iValue << 6) | (pText[i] & 0x3F);
    }
    *pCode = n ? iValue : 0;
    // The count tells an empty text from an invalid one: a terminator gives code 0 with length 1,
    // a bad sequence code 0 with length 0.
    return n;
}

unsigned int Unicode::UTF8toUCS4( const unsigned char *pText )
{
    unsigned int iCode;
    UTF8toUCS4(pText, &iCode);
    return iCode;
}

unsigned short Unicode::UTF8toUCS2( const unsigned char *pText )
{
    // Codes above 0xFFFF lose their high bits and no surrogate pair is made: 0x1F600 becomes
    // 0xF600.
    return static_cast<unsigned short>(UTF8toUCS4(pText) & 0xFFFF);
}

uint8_t Unicode::UTF8toUCS2( const unsigned char *, unsigned short * )
{
    return 0;
}

// The caller provides the room, four bytes for an arbitrary code, since pOut is written without a
// size check.
uint8_t Unicode::UCS4toUTF8( unsigned int iCode, unsigned char *pOut )
{
    if (iCode < 0x80)
    {
        pOut[0] = static_cast<unsigned char>(iCode);
        return 1;
    }
    if (iCode < 0x800)
    {
        pOut[0] = static_cast<unsigned char>(0xC0 | (iCode >> 6));
        pOut[1] = static_cast<unsigned char>(0x80 | (iCode & 0x3F));
        return 2;
    }
    if (iCode < 0x10000)
    {
        pOut[0] = static_cast<unsigned char>(0xE0 | (iCode >> 12));
        pOut[1] = static_cast<unsigned char>(0x80 | ((iCode >> 6) & 0x3F));
        pOut[2] = static_cast<unsigned char>(0x80 | (iCode & 0x3F));
        return 3;
    }
    // Never more than four bytes, whatever the value: the lead byte keeps only its low bits.
    pOut[0] = static_cast<unsigned char>(0xF0 | (iCode >> 18));
    // For 0x1F600 the four bytes come out as F0 9F 98 80.
    pOut[1] = static_cast<unsigned char>(0x80 | ((iCode >> 12) & 0x3F));
    pOut[2] = static_cast<unsigned char>(0x80 | ((iCode >> 6) & 0x3F));
    pOut[3] = static_cast<unsigned char>(0x80 | (iCode & 0x3F));
    return 4;
}

uint8_t Unicode::UCS2toUTF8( unsigned short iCode, unsigned char *pOut )
{
    return UCS4toUTF8(static_cast<unsigned int>(iCode), pOut);
}

}} // namespace Corvane::EngineCore
