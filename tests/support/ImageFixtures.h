#pragma once
// Image file fixtures built field by field: DDS and DDZ (the tools' writer), PVR version 3 and
// legacy, KTX, TGA (raw or run-length, bottom-up or top-down, with or without the footer and its
// "VLMX" block) and JPEG encoded with libjpeg here (colour or grey). Pixels are given in the file's own order.

#include "tools/lib/DDSWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VelmoTest {

using ImageBytes = std::vector<uint8_t>;

// DDS and DDZ files: the tools' writer (header fields as stored; bDDZ writes "DDZ " and deflates
// the payload)
using DDSFields = Corvane::Tools::DDSWriter::Fields;
inline ImageBytes MakeDDS( const DDSFields &f, const ImageBytes &aPayload, bool bDDZ = false ) { return Corvane::Tools::DDSWriter::Make(f, aPayload, bDDZ); }
inline DDSFields DDSOfDXT( uint32_t w, uint32_t h, const char *pFourCC, uint32_t iMips = 0 ) { return Corvane::Tools::DDSWriter::OfDXT(w, h, pFourCC, iMips); }
inline DDSFields DDSOfRGB( uint32_t w, uint32_t h, uint32_t iBits, bool bAlpha, uint32_t iAlphaMask = 0 ) { return Corvane::Tools::DDSWriter::OfRGB(w, h, iBits, bAlpha, iAlphaMask); }

// PVR version 3 (iVersion may be the byte-swapped value) and legacy
ImageBytes  MakePVR3            ( uint32_t w, uint32_t h, uint32_t iPixelFormat, uint32_t iMips, uint32_t iMetaBytes,
                                  const ImageBytes &aPayload, uint32_t iVersion = 0x03525650u );
ImageBytes  MakePVRLegacy       ( uint32_t w, uint32_t h, uint32_t iType, uint32_t iAlphaMask, uint32_t iMipsAfter0,
                                  const ImageBytes &aPayload, int64_t iDataSize = -1, const char *pMagic = "PVR!" );

// KTX: each level written as a 32-bit size and its bytes; iSizeOverride replaces the first level's size
ImageBytes  MakeKTX             ( uint32_t w, uint32_t h, uint32_t iInternalFormat, const std::vector<ImageBytes> &aLevels,
                                  uint32_t iKeyValueBytes = 0, int64_t iFileMipCount = -1, int64_t iSizeOverride = -1 );

// TGA of B, G, R (A) pixels, rows in file order; run-length writes packets across rows
struct TGAFooter { bool bFooter = false; bool bBlock = false; uint16_t iSlices = 0; int64_t iOffsetOverride = -1; };
ImageBytes  MakeTGA             ( uint32_t w, uint32_t h, uint32_t iBits, const ImageBytes &aPixels, bool bRunLength,
                                  bool bTopDown, const TGAFooter &oFooter = TGAFooter(), uint8_t iIDLength = 0 );

// JPEG from R, G, B rows top first (or one byte per pixel for grey)
ImageBytes  MakeJPEG            ( uint32_t w, uint32_t h, const ImageBytes &aPixels, bool bGrey = false, int iQuality = 90 );

// A pattern of w x h pixels of n bytes, varied enough for run and literal packets
ImageBytes  MakePattern         ( uint32_t w, uint32_t h, uint32_t n, uint32_t iSeed = 1 );

// Writes bytes to a file; true when complete
bool        WriteBytes          ( const std::string &sPath, const ImageBytes &a );

} // namespace VelmoTest
