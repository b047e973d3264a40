// Decodes arbitrary bytes as an NRV2B stream and as a zlib block. The first byte chooses the
// target's capacity; the target is a heap block of exactly that size, so any write past it is caught.
#include "EngineCore/LowLevel/Core/Compressor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    const uint32_t iCapacity = uint32_t(pData[0]) * 16 + 1;
    std::vector<uint8_t> aTarget(iCapacity);

    uint32_t iLength = iCapacity;
    Compressor::DecompressUCL(pData + 1, uint32_t(iSize - 1), aTarget.data(), iLength);
    if (iLength > iCapacity) std::abort();

    iLength = iCapacity;
    Compressor::DecompressZLIB(pData + 1, uint32_t(iSize - 1), aTarget.data(), iLength);
    if (iLength > iCapacity) std::abort();
    return 0;
}
