#pragma once
// The engine's block codecs on caller-supplied buffers: zlib both ways and decoding of the NRV2B
// format of older packs. On entry the target length is the target's capacity, on return the
// number of bytes produced.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Compressor
{
public:
    static constexpr uint32_t kMaxGammaValue = 0x1000002;          // largest gamma-coded match offset code

    static bool     DecompressZLIB  ( const uint8_t *pSource, uint32_t iSourceLength, uint8_t *pTarget, uint32_t &iTargetLength );
    static bool     CompressZLIB    ( const uint8_t *pSource, uint32_t iSourceLength, uint8_t *pTarget, uint32_t &iTargetLength ); // level 9
    static bool     DecompressUCL   ( const uint8_t *pSource, uint32_t iSourceLength, uint8_t *pTarget, uint32_t &iTargetLength ); // NRV2B, 8-bit
    static bool     CompressUCL     ( const uint8_t *pSource, uint32_t iSourceLength, uint8_t *pTarget, uint32_t &iTargetLength ); // refused
};

}} // namespace Corvane::EngineCore
