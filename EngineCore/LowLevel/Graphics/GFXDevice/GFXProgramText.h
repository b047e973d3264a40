#pragma once
// Assembly of a program text into a fixed buffer (the device's 64 KiB program text buffer): lines
// are appended while they fit; the first one that does not marks the text overflowed, and Finish
// then gives an empty text, which the creators treat as a failed program. Formatted lines go
// through a separate line buffer. No allocation.

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

class GFXProgramText
{
public:
                GFXProgramText  ( char *pBuffer, uint32_t iCapacity, char *pLine, uint32_t iLineCapacity )
                                : pText(pBuffer), iCapacity(iCapacity), pLineBuffer(pLine), iLineCapacity(iLineCapacity)
                                { pText[0] = '\0'; }

    void        Append          ( const char *p, uint32_t n )
    {
        if (bOverflow || n >= iCapacity - iLength) { bOverflow = true; return; }
        std::memcpy(pText + iLength, p, n);
        iLength += n;
        pText[iLength] = '\0';
    }
    void        Raw             ( const char *p )                   { Append(p, uint32_t(std::strlen(p))); }
    void        Line            ( const char *p )                   { Raw(p); Append("\n", 1); }   // the line and a line feed
    void        LineF           ( const char *pFormat, ... ) __attribute__((format(printf, 2, 3)));

    const char *Finish          ( )                                 { if (bOverflow) { pText[0] = '\0'; iLength = 0; } return pText; }
    uint32_t    GetLength       ( ) const                           { return iLength; }
    bool        HasOverflowed   ( ) const                           { return bOverflow; }

private:
    char       *pText;
    uint32_t    iCapacity;
    char       *pLineBuffer;
    uint32_t    iLineCapacity;
    uint32_t    iLength         = 0;
    bool        bOverflow       = false;
};

inline void GFXProgramText::LineF( const char *pFormat, ... )
{
    va_list a;
    va_start(a, pFormat);
    const int n = std::vsnprintf(pLineBuffer, iLineCapacity, pFormat, a);
    va_end(a);
    if (n < 0 || uint32_t(n) >= iLineCapacity) { bOverflow = true; return; }
    Append(pLineBuffer, uint32_t(n));
    Append("\n", 1);
}

}} // namespace Corvane::EngineCore
