/*
 * Assembles texture files in memory by appending header fields and payload in file order, and has
 * libjpeg encode the JPEG ones. Size, count and offset arguments that default to -1 are derived
 * from the data; a value of zero or more is written as given, so a header can disagree with its
 * payload. MakePattern supplies repeatable pixels and WriteBytes puts a result on disk.
 */
#include "support/ImageFixtures.h"
#include "support/ByteWriter.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace VelmoTest {

ImageBytes MakePVR3( uint32_t w, uint32_t h, uint32_t iPixelFormat, uint32_t iMips, uint32_t iMetaBytes,
                     const ImageBytes &aPayload, uint32_t iVersion )
{
    ByteWriter b;
    // Thirteen 32-bit fields make a 52-byte header, with height before width; the metadata filler
    // comes between header and payload.
    b.U32(iVersion).U32(0).U32(iPixelFormat).U32(0).U32(0).U32(0).U32(h).U32(w).U32(1).U32(1).U32(1).U32(iMips)
     .U32(iMetaBytes).Fill(iMetaBytes, 0x5A).Bytes(aPayload);
    return b.Data();
}

ImageBytes MakePVRLegacy( uint32_t w, uint32_t h, uint32_t iType, uint32_t iAlphaMask, uint32_t iMipsAfter0,
                          const ImageBytes &aPayload, int64_t iDataSize, const char *pMagic )
{
    ByteWriter b;
    b.U32(52).U32(h).U32(w).U32(iMipsAfter0).U32(0x8000 | iType)
     .U32(iDataSize < 0 ? uint32_t(aPayload.size()) : uint32_t(iDataSize)).U32(4).U32(0).U32(0).U32(0)
     .U32(iAlphaMask).Bytes(pMagic, 4).U32(1).Bytes(aPayload);
    return b.Data();
}

ImageBytes MakeKTX( uint32_t w, uint32_t h, uint32_t iInternalFormat, const std::vector<ImageBytes> &aLevels,
                    uint32_t iKeyValueBytes, int64_t iFileMipCount, int64_t iSizeOverride )
{
    ByteWriter b;
    b.Hex("AB 4B 54 58 20 31 31 BB 0D 0A 1A 0A").U32(0x04030201).U32(0).U32(1).U32(0).U32(iInternalFormat)
     .U32(0x1907).U32(w).U32(h).U32(0).U32(0).U32(1)
     .U32(iFileMipCount < 0 ? uint32_t(aLevels.size()) : uint32_t(iFileMipCount)).U32(iKeyValueBytes).Fill(iKeyValueBytes, 0x11);
    // The override changes only the stated size of level 0; its bytes are still written in full.
    for (size_t i = 0; i < aLevels.size(); ++i)
        b.U32(i == 0 && iSizeOverride >= 0 ? uint32_t(iSizeOverride) : uint32_t(aLevels[i].size())).Bytes(aLevels[i]);
    return b.Data();
}

ImageBytes MakeTGA( uint32_t w, uint32_t h, uint32_t iBits, const ImageBytes &aPixels, bool bRunLength, bool bTopDown,
                    const TGAFooter &oFooter, uint8_t iIDLength )
{
    ByteWriter b;
    b.U8(iIDLength).U8(0).U8(bRunLength ? 10 : 2).Fill(5).U16(0).U16(0).U16(uint16_t(w)).U16(uint16_t(h))
     .U8(uint8_t(iBits)).U8(bTopDown ? 0x20 : 0).Fill(iIDLength, 'i');
    const size_t m = iBits / 8, n = size_t(w) * h;
    if (!bRunLength) b.Bytes(aPixels);
    else
    {
        // Runs of equal pixels, else literal packets; both may cross rows.
        size_t i = 0;
        // A packet holds 1 to 128 pixels and stores its count less one, with the top bit marking a
        // run. A literal stops only once two neighbours match, so it takes the first pixel of the
        // run that follows: A B B B becomes 0x01 A B, then 0x81 B.
        while (i < n)
        {
            size_t r = 1;
            while (i + r < n && r < 128 && std::memcmp(&aPixels[(i + r) * m], &aPixels[i * m], m) == 0) ++r;
            if (r > 1) { b.U8(uint8_t(0x80 | (r - 1))).Bytes(&aPixels[i * m], m); i += r; continue; }
            size_t k = 1;
            while (i + k < n && k < 128 && std::memcmp(&aPixels[(i + k) * m], &aPixels[(i + k - 1) * m], m) != 0) ++k;
            b.U8(uint8_t(k - 1)).Bytes(&aPixels[i * m], k * m);
            i += k;
        }
    }
    if (oFooter.bFooter)
    {
        // Taken before the block is appended, so the footer's second field points at the block's
        // first byte.
        const size_t iOffset = b.Size();
        if (oFooter.bBlock) b.Chars("VLMX").U8(0).U16(oFooter.iSlices);
        b.U32(0).U32(oFooter.iOffsetOverride >= 0 ? uint32_t(oFooter.iOffsetOverride) : uint32_t(iOffset))
         .Chars("TRUEVISION-XFILE.").U8(0);
    }
    return b.Data();
}

ImageBytes MakeJPEG( uint32_t w, uint32_t h, const ImageBytes &aPixels, bool bGrey, int iQuality )
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char *pOut = nullptr;
    unsigned long iOut = 0;
    // Starting from a null pointer makes libjpeg allocate the buffer, which the caller must free;
    // destroying the compressor does not.
    jpeg_mem_dest(&c, &pOut, &iOut);
    c.image_width = w;
    c.image_height = h;
    c.input_components = bGrey ? 1 : 3;
    c.in_color_space = bGrey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so it is set first, and quality after them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, iQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < h)
    {
        JSAMPROW p = const_cast<uint8_t *>(&aPixels[size_t(c.next_scanline) * w * c.input_components]);
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    ImageBytes a(pOut, pOut + iOut);
    jpeg_destroy_compress(&c);
    free(pOut);
    return a;
}

ImageBytes MakePattern( uint32_t w, uint32_t h, uint32_t n, uint32_t iSeed )
{
    ImageBytes a(size_t(w) * h * n);
    uint32_t s = iSeed * 2654435761u + 1;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Stretches of equal pixels between noisy ones.
        if ((i / n) % 7 < 3 && i >= n) { a[i] = a[i - n]; continue; }
        s = s * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat quickly.
        a[i] = uint8_t(s >> 24);
    }
    return a;
}

bool WriteBytes( const std::string &sPath, const ImageBytes &a )
{
    FILE *f = std::fopen(sPath.c_str(), "wb");
    if (!f) return false;
    const bool bOK = a.empty() || std::fwrite(a.data(), 1, a.size(), f) == a.size();
    // Closing comes first in the test so the file is closed even after a short write, and a failed
    // final flush counts as failure.
    return std::fclose(f) == 0 && bOK;
}

} // namespace VelmoTest
