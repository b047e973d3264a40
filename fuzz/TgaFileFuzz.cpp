// TGA files on hostile bytes: the ImageUtils header reader and decoder (output sized exactly), the
// slice count behind the footer, then the texture loader.
#include "ImageFuzz.h"
#include "EngineCore/LowLevel/Graphics/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    uint32_t w = 0, h = 0, m = 0;
    if (ImageUtils::ReadHeaderInfosTGA(pData, uint32_t(iSize), w, h, m) && ImageFuzz::SmallEnough(w, h))
    {
        std::vector<uint8_t> aOut(size_t(w) * h * (iSize > 16 && pData[16] == 32 ? 4 : 3));
        ImageUtils::DecompressTGA(pData, uint32_t(iSize), w, h, aOut.data());
    }
    ImageFile::TGAInfo o;
    if (ImageFile::ReadTGAHeader(pData, iSize, o)) ImageFile::ReadTGASliceCount(pData, iSize, o);
    ImageFuzz::LoadAsTexture(pData, iSize, "tga");
    return 0;
}
