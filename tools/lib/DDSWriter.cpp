/*
 * Builds DDS or DDZ images as byte vectors from a Fields record, and writes 24-bit pictures to
 * disk. OfDXT and OfRGB prepare the record, Make lays out the header and adds the payload plain or
 * deflated, and WriteRGB chains OfRGB and Make before saving.
 */
#include "tools/lib/DDSWriter.h"

#include <cstdio>
#include <zlib.h>

namespace Corvane { namespace Tools {

namespace {

// Shifting writes the lowest byte first on every host: 0x1007 becomes 07 10 00 00.
void U32( std::vector<uint8_t> &a, uint32_t v )
{
    for (int i = 0; i < 4; ++i) a.push_back(uint8_t(v >> (8 * i)));
}

void Fill( std::vector<uint8_t> &a, size_t n ) { a.insert(a.end(), n, 0); }

} // namespace

DDSWriter::Fields DDSWriter::OfDXT( uint32_t w, uint32_t h, const char *pFourCC, uint32_t iMips )
{
    Fields f;
    f.iWidth = w; f.iHeight = h; f.pFourCC = pFourCC; f.iMipCount = iMips; f.iPFFlags = 0x4;
    return f;
}

// The pitch is the bytes in a row: 32 pixels of 24 bits give 96. The code is four zero bytes,
// since Make always copies four from pFourCC.
DDSWriter::Fields DDSWriter::OfRGB( uint32_t w, uint32_t h, uint32_t iBits, bool bAlpha, uint32_t iAlphaMask )
{
    Fields f;
    f.iWidth = w; f.iHeight = h; f.iBits = iBits; f.iPFFlags = 0x40 | (bAlpha ? 0x1 : 0); f.pFourCC = "\0\0\0\0";
    f.iAlphaMask = iAlphaMask;
    f.iPitch = w * iBits / 8;
    return f;
}

std::vector<uint8_t> DDSWriter::Make( const Fields &f, const std::vector<uint8_t> &aPayload, bool bDDZ )
{
    std::vector<uint8_t> a;
    a.insert(a.end(), bDDZ ? "DDZ " : "DDS ", (bDDZ ? "DDZ " : "DDS ") + 4);
    U32(a, 124); U32(a, 0x1007); U32(a, f.iHeight); U32(a, f.iWidth); U32(a, f.iPitch); U32(a, 0);
    U32(a, f.iMipCount); Fill(a, 44); U32(a, 32); U32(a, f.iPFFlags);
    a.insert(a.end(), f.pFourCC, f.pFourCC + 4);
    U32(a, f.iBits); U32(a, 0xFF0000); U32(a, 0xFF00); U32(a, 0xFF); U32(a, f.iAlphaMask); Fill(a, 20);
    if (!bDDZ)
    {
        a.insert(a.end(), aPayload.begin(), aPayload.end());
        return a;
    }
    uLongf n = compressBound(uLong(aPayload.size()));
    std::vector<uint8_t> z(n);
    compress(z.data(), &n, aPayload.data(), uLong(aPayload.size()));
    a.insert(a.end(), z.begin(), z.begin() + long(n));
    return a;
}

// Swaps red and blue, so that a pixel read as a little-endian number fits the masks in the header:
// red FF 00 00 is stored as 00 00 FF, which reads as 0xFF0000.
bool DDSWriter::WriteRGB( const std::string &sPath, uint32_t w, uint32_t h, const uint8_t *pRGB )
{
    std::vector<uint8_t> aPixels(size_t(w) * h * 3);
    for (size_t i = 0; i < aPixels.size(); i += 3)
    {
        aPixels[i] = pRGB[i + 2];
        aPixels[i + 1] = pRGB[i + 1];
        aPixels[i + 2] = pRGB[i];
    }
    const std::vector<uint8_t> a = Make(OfRGB(w, h, 24, false), aPixels);
    std::FILE *f = std::fopen(sPath.c_str(), "wb");
    if (f == nullptr) return false;
    const bool bOk = std::fwrite(a.data(), 1, a.size(), f) == a.size();
    // Closing comes first in the expression, so it happens even after a short write, and it can
    // itself fail while flushing.
    return (std::fclose(f) == 0) && bOk;
}

}} // namespace Corvane::Tools
