// JPEG files on hostile bytes: the ImageUtils header reader and decoder at the file's size and at a
// resampled size, then the texture loader (decoded on the caller, so that each run ends with it).
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    uint32_t w = 0, h = 0;
    if (!ImageUtils::ReadHeaderInfosJPG(pData, uint32_t(iSize), w, h) || !ImageFuzz::SmallEnough(w, h)) return 0;
    std::vector<uint8_t> aOut(size_t(w) * h * 3);
    ImageUtils::DecompressJPG(pData, uint32_t(iSize), w, h, aOut.data());
    std::vector<uint8_t> aSmall(16 * 16 * 3);
    ImageUtils::DecompressJPG(pData, uint32_t(iSize), 16, 16, aSmall.data());
    ImageFuzz::LoadAsTexture(pData, iSize, "jpg");
    return 0;
}
