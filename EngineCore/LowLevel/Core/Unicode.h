#pragma once
// Static conversions between UTF-8 byte sequences and code points (UCS-4 in 32 bits, UCS-2 in 16).
// Decoding accepts lead bytes of sequences up to six bytes long; encoding writes at most four bytes.
// No check is made for overlong forms, surrogates or values above U+10FFFF. Nothing allocates.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Unicode
{
public:
    // Sequence lengths
    static uint8_t      UTF8CharByteCount   ( const unsigned char *pText );           // from the lead byte; 0 when it cannot start one
    static uint8_t      UTF8CharByteCount   ( unsigned short iCode );                 // bytes to encode a UCS-2 code
    static uint8_t      UTF8CharByteCount   ( unsigned int iCode );                   // bytes to encode a UCS-4 code (1 to 4)
    static uint32_t     UTF8StringCharCount ( const unsigned char *pText );           // characters of a terminated text

    // Decoding one sequence (invalid: 0)
    static uint8_t      UTF8toUCS4          ( const unsigned char *pText, unsigned int *pCode ); // bytes read, code written
    static unsigned int UTF8toUCS4          ( const unsigned char *pText );
    static unsigned short UTF8toUCS2        ( const unsigned char *pText );           // low 16 bits of the code point
    static uint8_t      UTF8toUCS2          ( const unsigned char *pText, unsigned short *pCode ); // always 0, writes nothing

    // Encoding one code point (no terminator written)
    static uint8_t      UCS4toUTF8          ( unsigned int iCode, unsigned char *pOut ); // 1 to 4 bytes
    static uint8_t      UCS2toUTF8          ( unsigned short iCode, unsigned char *pOut );
};

}} // namespace Corvane::EngineCore
