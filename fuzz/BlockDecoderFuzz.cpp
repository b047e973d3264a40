// Block decoders on hostile blocks: the first byte chooses the decoder (DXT1, DXT3, DXT5, ETC1,
// PVRTC 4 or 2 bits) and the output layout, the next two the width and height, the rest are the
// blocks. The output holds exactly width x height pixels, so a write past it is caught.
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 3 || iSize > (1u << 20)) return 0;
    const uint8_t iKind = pData[0] % 6;
    const auto eFormat = ImageUtils::PixelFormat((pData[0] / 6) % 12);     // 0 and 11 are refused
    const uint16_t w = pData[1], h = pData[2];
    const uint8_t *pBlocks = pData + 3;
    const size_t iBlocks = iSize - 3;
    const size_t iPixelSize = iKind >= 4 ? 4 : iKind == 3 ? 3 : (eFormat == 1 || eFormat == 2) ? 3 : 4;
    std::vector<uint8_t> aOut(size_t(w) * h * iPixelSize);
    switch (iKind)
    {
    case 0:  ImageUtils::DecompressDXT1(w, h, pBlocks, iBlocks, aOut.data(), eFormat); break;
    case 1:  ImageUtils::DecompressDXT3(w, h, pBlocks, iBlocks, aOut.data(), eFormat); break;
    case 2:  ImageUtils::DecompressDXT5(w, h, pBlocks, iBlocks, aOut.data(), eFormat); break;
    case 3:  ImageUtils::DecompressETC1(w, h, pBlocks, iBlocks, aOut.data(), eFormat); break;
    default: ImageUtils::DecompressPVRTC(pBlocks, iBlocks, iKind == 5, w, h, aOut.data()); break;
    }
    return 0;
}
