// BMP files on hostile bytes: the ImageUtils decoder at the size the header gives (outputs sized
// exactly). BMP files are not loaded as textures; the loader is run to show that it refuses them.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    if (iSize >= 26)
    {
        const uint32_t w = uint32_t(pData[18]) | uint32_t(pData[19]) << 8 | uint32_t(pData[20]) << 16 | uint32_t(pData[21]) << 24;
        const uint32_t h = uint32_t(pData[22]) | uint32_t(pData[23]) << 8 | uint32_t(pData[24]) << 16 | uint32_t(pData[25]) << 24;
        if (ImageFuzz::SmallEnough(w, h))
        {
            std::vector<uint8_t> aOut(size_t(w) * h * 3);
            ImageUtils::DecompressBMP(pData, uint32_t(iSize), w, h, aOut.data());
        }
    }
    ImageFuzz::LoadAsTexture(pData, iSize, "bmp");
    return 0;
}
