// PVR and ETC files (version 3 and legacy headers) on hostile bytes: the ImageUtils header reader and
// PVRTC decoder, then the texture loaders of both extensions (PVRTC and ETC1 forced on).
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    uint32_t w = 0, h = 0, m = 0, e = 0, iMips = 0;
    if (ImageUtils::ReadHeaderInfosPVR(pData, uint32_t(iSize), w, h, m, e, iMips) && ImageFuzz::SmallEnough(w, h))
    {
        std::vector<uint8_t> aOut(size_t(w) * h * m);
        ImageUtils::DecompressPVR(pData, uint32_t(iSize), w, h, aOut.data());
    }
    ImageFuzz::LoadAsTexture(pData, iSize, "pvr");
    ImageFuzz::LoadAsTexture(pData, iSize, "etc");
    return 0;
}
