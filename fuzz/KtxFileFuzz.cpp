// KTX files holding ATC on hostile bytes: the checked reader with its level walk, then the texture
// loader (ATC forced on).
#include "ImageFuzz.h"
#include "EngineCore/LowLevel/Graphics/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    ImageFile::Info o;
    if (ImageFile::ReadKTX(pData, iSize, o) == ImageFile::kResultOK && o.iNeededBytes <= (64u << 20))
    {
        std::vector<uint8_t> aOut(size_t(o.iNeededBytes));
        ImageFile::GatherKTXLevels(o, pData, iSize, aOut.data());
    }
    ImageFuzz::LoadAsTexture(pData, iSize, "atc");
    return 0;
}
