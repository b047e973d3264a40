#include "EngineCore/LowLevel/Core/Crc32.h"

#include <cstring>
#include <zlib.h>

namespace Corvane { namespace EngineCore {

uint32_t Crc32::aTable[256] = { };

static uint32_t Reflect( uint32_t v, int iBits )
{
    uint32_t r = 0;
    for (int i = 0; i < iBits; ++i) { r = (r << 1) | (v & 1); v >>= 1; }
    return r;
}

void Crc32::Init( )
{
    // Polynomial 0x04C11DB7 run most significant bit first on reflected input, then reflected:
    // the usual table of the least-significant-bit-first checksum.
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t r = Reflect(i, 8) << 24;
        for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
        aTable[i] = Reflect(r, 32);
    }
}

// zlib's implementation gives the same checksum as the table loop (NOT previous, one table step
// per byte, NOT result) and runs several bytes per step; it needs no table of ours to be built.
uint32_t Crc32::Compute( uint32_t n, const void *p, uint32_t iPrevious )
{
    if (n == 0 || p == nullptr) return iPrevious;
    return uint32_t(crc32_z(iPrevious, static_cast<const Bytef *>(p), n));
}

uint32_t Crc32::Compute( const char *pText, uint32_t iPrevious )
{
    if (pText == nullptr) return iPrevious;
    return Compute(uint32_t(std::strlen(pText)), pText, iPrevious);
}

}} // namespace Corvane::EngineCore
