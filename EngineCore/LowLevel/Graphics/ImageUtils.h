#pragma once
// Static operations on plain pixel buffers: layout conversion, scaling, flipping and rotating,
// compositing, 16-bit 5-6-5 packing, the neutral colour-grading table and the block decoders.
// Buffers hold width x height pixels row after row without padding unless an operation says otherwise.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ImageUtils
{
public:
    // Byte layouts, the values of the texture formats 1 to 10; an X byte reads as alpha and is
    // written 255 when a conversion adds it
    enum PixelFormat : uint32_t
    {
        kPixelFormatR8G8B8      = 1,
        kPixelFormatB8G8R8      = 2,
        kPixelFormatR8G8B8A8    = 3,
        kPixelFormatR8G8B8X8    = 4,
        kPixelFormatB8G8R8A8    = 5,
        kPixelFormatB8G8R8X8    = 6,
        kPixelFormatA8R8G8B8    = 7,
        kPixelFormatX8R8G8B8    = 8,
        kPixelFormatA8B8G8R8    = 9,
        kPixelFormatX8B8G8R8    = 10,
    };

    // Conversion between layouts. Sources 4 to 6 are refused, and sources 7 to 10 into 5 and 6.
    // Source and destination may be the same buffer (widening conversions then run backwards).
    static bool Convert         ( uint32_t iWidth, uint32_t iHeight, const uint8_t *pSrc, PixelFormat eSrcFormat,
                                  uint8_t *pDst, PixelFormat eDstFormat );

    // Scaling by truncated 2 x 2 averages (an integer path for exact halves); source rows hold
    // max(width, row length) pixels, destination rows are packed; a zero size does nothing
    static void Resample        ( uint32_t iSrcWidth, uint32_t iSrcHeight, uint32_t iPixelSize, const uint8_t *pSrc,
                                  uint32_t iDstWidth, uint32_t iDstHeight, uint8_t *pDst, uint32_t iSrcRowLength = 0 );

    // Orientation, in place
    static bool Flip            ( uint32_t iWidth, uint32_t iHeight, uint32_t iPixelSize, uint8_t *pPixels, bool bVertical ); // false: no work memory
    static void Rotate          ( uint32_t iWidth, uint32_t iHeight, uint32_t iPixelSize, uint8_t *pPixels, bool bDirection ); // result: height x width

    // Draws a source image (formats 2, 3, 5) at (x, y) of a destination (formats 2, 3, 5), clipped,
    // blending by alpha
    static void BitBlt          ( uint32_t iSrcWidth, uint32_t iSrcHeight, PixelFormat eSrcFormat, const uint8_t *pSrc,
                                  int32_t x, int32_t y, uint32_t iDstWidth, uint32_t iDstHeight, PixelFormat eDstFormat,
                                  uint8_t *pDst );

    // 16-bit 5-6-5 words from and into the first three bytes (R, G, B) of each pixel; false only
    // for pixels of fewer than 3 bytes
    static bool CompressR5G6B5  ( uint32_t iWidth, uint32_t iHeight, uint32_t iPixelSize, const uint8_t *pSrc, uint16_t *pDst );
    static bool DecompressR5G6B5( uint32_t iWidth, uint32_t iHeight, uint32_t iPixelSize, const uint16_t *pSrc, uint8_t *pDst );

    // size^3 entries of R, G, B bytes, blue slowest and red fastest, each the identity ramp
    static bool CreateNeutral3DLUT( uint32_t iSize, uint8_t *pDst );

    // Block-compressed pixels into plain ones (ImageUtils_BlockDecoders.cpp). Each decoder takes the
    // byte size of its blocks and refuses (false, nothing written) fewer bytes than the image needs.
    // S3TC: 4 x 4 blocks left to right, then top to bottom; edge blocks cut at the image; output in
    // formats 1 to 10 (false for any other), ignored bytes 255, DXT1 alpha always 255.
    static bool DecompressDXT1  ( uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                                  uint8_t *pDst, PixelFormat eDstFormat );
    static bool DecompressDXT3  ( uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                                  uint8_t *pDst, PixelFormat eDstFormat );
    static bool DecompressDXT5  ( uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                                  uint8_t *pDst, PixelFormat eDstFormat );
    // ETC1: whole blocks only (pixels of partial edge blocks untouched), always R, G, B bytes whatever
    // the format argument says; true once decoded
    static bool DecompressETC1  ( uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                                  uint8_t *pDst, PixelFormat eUnused );
    // PVRTC 2 or 4 bits per pixel, blocks in twiddled order on a grid of at least 2 x 2 blocks; R, G,
    // B, A bytes for the width x height pixels that the grid covers
    static bool DecompressPVRTC ( const uint8_t *pBlocks, uint64_t iBlockBytes, bool b2BitsPerPixel,
                                  uint32_t iWidth, uint32_t iHeight, uint8_t *pDst );
    // No compression is done: false
    static bool CompressDXT1    ( uint32_t iWidth, uint32_t iHeight, uint32_t iBytesPerPixel, const uint8_t *pSrc, uint8_t *pDst );
    static bool CompressDXT5    ( uint32_t iWidth, uint32_t iHeight, uint32_t iBytesPerPixel, const uint8_t *pSrc, uint8_t *pDst );

    // Image files (ImageUtils_Codecs.cpp, ImageUtils_JPG.cpp). Decoded images are R, G, B (A) with
    // packed rows: TGA and JPEG bottom row first, DDS and PVR in the file's order, BMP top row first
    // in the file's B, G, R order. Encoders take R, G, B (A) pixels, bottom row first. The path
    // readers load the whole file and warn about an empty one; the decoders check every size
    // against the data and fail on a short file.
    static bool ReadHeaderInfosTGA  ( const char *pPath, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel );
    static bool ReadHeaderInfosTGA  ( const uint8_t *pData, uint32_t iSize, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel );
    static bool DecompressTGA       ( const uint8_t *pData, uint32_t iSize, uint32_t iWidth, uint32_t iHeight, uint8_t *pDst );
    // Into pDst of ioSize bytes (false when they are too few); ioSize becomes the bytes written
    static bool CompressTGA         ( uint32_t iWidth, uint32_t iHeight, uint32_t iBytesPerPixel, const uint8_t *pSrc,
                                      uint8_t *pDst, uint32_t &ioSize, bool bRunLength, bool bAlreadyBGR );
    static bool WriteTGA            ( const char *pPath, uint32_t iWidth, uint32_t iHeight, uint32_t iBytesPerPixel,
                                      const uint8_t *pSrc, bool bRunLength, bool bAlreadyBGR );
    static bool WriteTGAMetaData    ( const char *pPath, uint32_t iValue );
    static bool ReadTGAMetaData     ( const char *pPath, uint32_t &iValue );

    static bool ReadHeaderInfosJPG  ( const char *pPath, uint32_t &iWidth, uint32_t &iHeight );
    static bool ReadHeaderInfosJPG  ( const uint8_t *pData, uint32_t iSize, uint32_t &iWidth, uint32_t &iHeight );
    // Into width x height x 3 bytes, resampled when the JPEG has another size
    static bool DecompressJPG       ( const uint8_t *pData, uint32_t iSize, uint32_t iWidth, uint32_t iHeight, uint8_t *pDst );
    static bool CompressJPG         ( uint32_t iWidth, uint32_t iHeight, uint32_t iBytesPerPixel, const uint8_t *pSrc,
                                      uint8_t *pDst, uint32_t &ioSize, uint8_t iQuality, bool bUnused );
    static bool WriteJPG            ( const char *pPath, uint32_t iWidth, uint32_t iHeight, uint32_t iBytesPerPixel,
                                      const uint8_t *pSrc, uint8_t iQuality, bool bSwapRedBlue );

    static bool ReadHeaderInfosDDS  ( const char *pPath, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel );
    static bool ReadHeaderInfosDDS  ( const uint8_t *pData, uint32_t iSize, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel );
    static bool ReadHeaderInfosDDS  ( const uint8_t *pData, uint32_t iSize, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel,
                                      uint32_t &iFormat, uint32_t &iMipCount );
    static bool DecompressDDS       ( const uint8_t *pData, uint32_t iSize, uint32_t iWidth, uint32_t iHeight, uint8_t *pDst );
    static bool ReadHeaderInfosDDZ  ( const char *pPath, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel );
    static bool ReadHeaderInfosDDZ  ( const uint8_t *pData, uint32_t iSize, uint32_t &iWidth, uint32_t &iHeight );
    static bool DecompressDDZ       ( const uint8_t *, uint32_t, uint32_t, uint32_t, uint8_t * )   { return false; }  // not supported

    static bool ReadHeaderInfosPVR  ( const char *pPath, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel );
    static bool ReadHeaderInfosPVR  ( const uint8_t *pData, uint32_t iSize, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel );
    static bool ReadHeaderInfosPVR  ( const uint8_t *pData, uint32_t iSize, uint32_t &iWidth, uint32_t &iHeight, uint32_t &iBytesPerPixel,
                                      uint32_t &iFormat, uint32_t &iMipCount );
    static bool DecompressPVR       ( const uint8_t *pData, uint32_t iSize, uint32_t iWidth, uint32_t iHeight, uint8_t *pDst );

    static bool DecompressBMP       ( const uint8_t *pData, uint32_t iSize, uint32_t iWidth, uint32_t iHeight, uint8_t *pDst );
    static bool WriteBMP            ( const char *pPath, uint32_t iWidth, uint32_t iHeight, uint32_t iBytesPerPixel, const uint8_t *pSrc );
    // A whole BMP file (54-byte header, rows in the source's order padded to 4 bytes) of 3- or 4-byte
    // source pixels written as 3 or 4 bytes (24 or 32 bits), red and blue exchanged when asked; into
    // pDst of ioSize bytes (false when they are too few), ioSize becoming the bytes written
    static uint64_t GetBMPFileSize  ( uint32_t iWidth, uint32_t iHeight, uint32_t iDstBytesPerPixel );
    static bool CompressBMP         ( uint32_t iWidth, uint32_t iHeight, uint32_t iSrcBytesPerPixel, const uint8_t *pSrc,
                                      uint32_t iDstBytesPerPixel, bool bSwapRedBlue, uint8_t *pDst, uint32_t &ioSize );
    static bool WritePPM            ( const char *pPath, uint32_t iWidth, uint32_t iHeight, uint32_t iBytesPerPixel, const uint8_t *pSrc );

    // Worker threads of one image job each (ImageUtils_JPGDecompressor.h and its siblings)
    class JPGDecompressor;
    class TGADecompressor;
    class DXTCompressor;
};

} } // namespace Corvane::EngineCore
