#pragma once
// Writer of DDS and DDZ files, header field by field: the image fixtures of the tests (any flags,
// also broken ones) and the tools' uncompressed pictures (terrain maps, which the engine streams
// as DDS files only). DDZ deflates the payload with zlib.

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane { namespace Tools {

class DDSWriter
{
public:
    // Header fields as stored
    struct Fields
    {
        uint32_t    iWidth          = 4;
        uint32_t    iHeight         = 4;
        uint32_t    iPitch          = 0;
        uint32_t    iMipCount       = 0;
        uint32_t    iPFFlags        = 0x4;                  // 0x1 alpha, 0x4 four-character code, 0x40 RGB
        const char *pFourCC         = "DXT1";
        uint32_t    iBits           = 0;
        uint32_t    iAlphaMask      = 0;
    };

    static std::vector<uint8_t> Make    ( const Fields &f, const std::vector<uint8_t> &aPayload, bool bDDZ = false );
    static Fields   OfDXT               ( uint32_t w, uint32_t h, const char *pFourCC, uint32_t iMips = 0 );
    static Fields   OfRGB               ( uint32_t w, uint32_t h, uint32_t iBits, bool bAlpha, uint32_t iAlphaMask = 0 );

    // An uncompressed 24-bit file of w x h R, G, B pixels, top row first (stored B, G, R); true when written
    static bool     WriteRGB            ( const std::string &sPath, uint32_t w, uint32_t h, const uint8_t *pRGB );
};

}} // namespace Corvane::Tools
