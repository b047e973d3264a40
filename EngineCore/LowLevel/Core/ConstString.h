#pragma once
// A non-owning view of text held elsewhere, with the two fields of String: lets C text travel
// into String operations without a copy.

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

class ConstString
{
public:
                ConstString     ( )                                 { }
                ConstString     ( const char *p )                   : iSize(p ? uint32_t(std::strlen(p)) + 1 : 0), pBuffer(p) { }
                ConstString     ( const char *p, uint32_t iSz )     : iSize(iSz), pBuffer(p) { }

    uint32_t    GetLength       ( ) const                           { return iSize ? iSize - 1 : 0; }
    uint32_t    GetSize         ( ) const                           { return iSize; }
    char        GetAt           ( uint32_t i ) const                { return pBuffer[i]; }
    bool        IsEmpty         ( ) const                           { return iSize < 2; }
    const char *GetBuffer       ( ) const                           { return pBuffer; }

private:
    uint32_t    iSize           = 0;                                // characters + 1, or 0
    const char *pBuffer         = nullptr;
};

}} // namespace Corvane::EngineCore
