// DDS and DDZ files on hostile bytes: the ImageUtils header readers and level-0 decoder, then the
// texture loader of the extension that the magic names.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    uint32_t w = 0, h = 0, m = 0, e = 0, iMips = 0;
    if (ImageUtils::ReadHeaderInfosDDS(pData, uint32_t(iSize), w, h, m, e, iMips) && ImageFuzz::SmallEnough(w, h))
    {
        std::vector<uint8_t> aOut(size_t(w) * h * m);
        ImageUtils::DecompressDDS(pData, uint32_t(iSize), w, h, aOut.data());
    }
    ImageFuzz::LoadAsTexture(pData, iSize, iSize >= 4 && pData[2] == 'Z' ? "ddz" : "dds");
    return 0;
}
