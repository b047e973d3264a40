/*
 * Turns bytes into Base64 text in a temporary buffer, three bytes to four characters, and returns
 * it as a String, which is empty when there is no input or no memory.
 */
#include "EngineCore/LowLevel/Core/Base64.h"

#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

String Base64::Encode( uint32_t n, const void *p )
{
    static const char aAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    String sResult;
    if (n == 0 || p == nullptr) return sResult;
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters. In 64 bits the sum cannot
    // wrap.
    const uint64_t iLength = (uint64_t(n) + 2) / 3 * 4;
    if (iLength >= 0xFFFFFFFFull) return sResult;

    char *pText = nullptr;
    if (!Memory::AllocArray(uint32_t(iLength), pText)) return sResult;
    const uint8_t *s = static_cast<const uint8_t *>(p);
    char *d = pText;
    uint32_t i = 0;
    for (; i + 3 <= n; i += 3)
    {
        const uint32_t v = (uint32_t(s[i]) << 16) | (uint32_t(s[i + 1]) << 8) | s[i + 2];
        *d++ = aAlphabet[v >> 18];
        *d++ = aAlphabet[(v >> 12) & 63];
        *d++ = aAlphabet[(v >> 6) & 63];
        *d++ = aAlphabet[v & 63];
    }
    if (i < n)
    {
        // Missing bytes count as zero bits: the single byte 0x4D gives indexes 19 and 16, so
        // "TQ==".
        const uint32_t v = (uint32_t(s[i]) << 16) | (i + 1 < n ? uint32_t(s[i + 1]) << 8 : 0);
        *d++ = aAlphabet[v >> 18];
        *d++ = aAlphabet[(v >> 12) & 63];
        *d++ = i + 1 < n ? aAlphabet[(v >> 6) & 63] : '=';
        *d++ = '=';
    }
    sResult.AddData(uint32_t(iLength), pText);
    Memory::FreeArray(pText);
    return sResult;
}

}} // namespace Corvane::EngineCore
