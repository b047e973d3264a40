/*
 * Turns image file bytes held in memory into small records, and unpacks those payloads that are
 * not stored as plain consecutive levels. A reader clears its output record, collects fields
 * through U32 and U16, maps the file's format code to an engine format, and then weighs sides and
 * payload against the data. The readers of level chains end in FinishChain, which settles the
 * level count and byte total that callers use to size their buffers. TGA runs in stages instead:
 * ReadTGAHeader, CheckTGA, then DecodeTGA. The records hold pointers into the caller's data, so
 * that data must outlive them.
 */
#include "EngineCore/LowLevel/Graphics/ImageFile.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Corvane { namespace EngineCore {

namespace {

// Little-endian fields; bytes past the data read as 0 (headers of files shorter than their header).
uint32_t U32( const uint8_t *p, uint64_t iSize, uint64_t iOffset )
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i)
        if (iOffset + i < iSize) v |= uint32_t(p[iOffset + i]) << (8 * i);
    return v;
}

// Goes through U32 and keeps the low half. The two extra bytes may lie past the end of the data,
// which U32 tolerates by testing each offset.
uint16_t U16( const uint8_t *p, uint64_t iSize, uint64_t iOffset )
{
    return uint16_t(U32(p, iSize, iOffset) & 0xFFFF) ;
}

// The upper bound also keeps width times height within 32 bits: 65535 * 65535 is 4294836225.
bool SideOK( uint32_t n ) { return n != 0 && n <= ImageFile::kMaxSide; }

// Lowers a stored count (0 meaning one level) to the full chain and fills the needed bytes.
void FinishChain( ImageFile::Info &o, uint64_t iCount )
{
    // Format, width and height must be set in the record before this runs, as both computations
    // read them. The count comes in as 64 bits because legacy PVR adds one to a stored 32-bit
    // value, and 0xFFFFFFFF would otherwise wrap to 0. For 256 x 64 the full chain is 9, so a
    // stored 20 becomes 9 and a stored 0 becomes 1.
    const uint32_t iFull = ImageFile::ComputeFullMipCount(o.iWidth, o.iHeight);
    o.iMipCount = uint32_t(std::clamp<uint64_t>(iCount, 1, iFull));
    o.iNeededBytes = GFXTexture::ComputeChainBytes(o.eFormat, o.iWidth, o.iHeight, 1, o.iMipCount);
}

} // namespace

// Counts halvings of the larger side until it reaches 1. 256 takes eight halvings and gives 9; 300
// passes through 150, 75, 37, 18, 9, 4, 2 and 1 and also gives 9. Sides of 0 are treated as 1, so
// the result is at least 1.
uint32_t ImageFile::ComputeFullMipCount( uint32_t w, uint32_t h )
{
    uint32_t n = std::max<uint32_t>(std::max(w, h), 1), k = 1;
    while (n > 1) { n >>= 1; ++k; }
    return k;
}

// ---------------------------------------------------------------------------------------------
// DDS and DDZ

ImageFile::Result ImageFile::ReadDDS( const uint8_t *p, uint64_t iSize, bool bDDZ, Info &o )
{
    // Cleared before the first test, so a record from an earlier call never shows through a
    // failure. Fields read before a later failure do stay filled, which lets a caller report them.
    o = Info();
    if (p == nullptr || iSize < 125) return kResultTooShort;
    if (std::memcmp(p, bDDZ ? "DDZ " : "DDS ", 4) != 0) return kResultBadMagic;

    const uint32_t iFlags = U32(p, iSize, 8);
    o.iHeight = U32(p, iSize, 12);
    o.iWidth = U32(p, iSize, 16);
    (void)iFlags;
    o.iFileMipCount = U32(p, iSize, 28);
    const uint32_t iPFFlags = U32(p, iSize, 80);
    const uint32_t iFourCC = U32(p, iSize, 84);
    const uint32_t iBits = U32(p, iSize, 88);
    const uint32_t iAlphaMask = U32(p, iSize, 104);
    // Data of 125 to 127 bytes gets past the length test although the payload starts at 128. The
    // pointer is therefore held at the end of the data and the byte count at 0, where a bare
    // subtraction would wrap to a huge number.
    o.pPayload = p + std::min<uint64_t>(iSize, 128);
    o.iPayloadBytes = iSize > 128 ? iSize - 128 : 0;

    auto FourCC = []( const char *s ) { return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24; };
    // Flag 0x40 marks plain pixels, told apart by the alpha flag 0x1 and the bit count; flag 0x4
    // marks a four-character code. With 16 bits and alpha, a mask of 0xF000 exceeds 0x8000 and
    // gives code 9, while a one-bit mask of 0x8000 gives 0. Combinations that match nothing leave
    // code 0, which the switch below refuses.
    if (iPFFlags & 0x40)
    {
        if (!(iPFFlags & 0x1)) o.iDDSCode = iBits == 16 ? 8 : iBits == 24 ? 6 : 0;
        else                   o.iDDSCode = (iBits == 16 && iAlphaMask > 0x8000) ? 9 : iBits == 32 ? 7 : 0;
    }
    else if (iPFFlags & 0x4)
    {
        o.iDDSCode = iFourCC == FourCC("DXT1") ? 1 : iFourCC == FourCC("DXT3") ? 3 : iFourCC == FourCC("DXT5") ? 5 : 0;
    }
    switch (o.iDDSCode)
    {
    case 1: o.eFormat = GFXTexture::kFormatDXT1;     o.iBytesPerPixel = 3; break;
    case 3: o.eFormat = GFXTexture::kFormatDXT3;     o.iBytesPerPixel = 4; break;
    case 5: o.eFormat = GFXTexture::kFormatDXT5;     o.iBytesPerPixel = 4; break;
    case 6: o.eFormat = GFXTexture::kFormatR8G8B8;   o.iBytesPerPixel = 3; break;
    case 7: o.eFormat = GFXTexture::kFormatR8G8B8A8; o.iBytesPerPixel = 4; break;
    case 8: o.eFormat = GFXTexture::kFormatR5G6B5;   o.iBytesPerPixel = 2; break;
    case 9: o.eFormat = GFXTexture::kFormatR4G4B4A4; o.iBytesPerPixel = 2; break;
    default: return kResultBadFormat;
    }
    if (!SideOK(o.iWidth) || !SideOK(o.iHeight)) return kResultBadSize;
    FinishChain(o, o.iFileMipCount);
    // A DDZ payload is compressed, so being shorter than the chain is normal for it and says
    // nothing about its validity.
    if (!bDDZ && o.iPayloadBytes < o.iNeededBytes) return kResultBadSize;
    return kResultOK;
}

// Inflates in a single call into a buffer whose final size is known. Both counts must fit zlib's
// 32-bit fields, hence the early refusal of larger ones.
bool ImageFile::InflateExactly( const uint8_t *pSrc, uint64_t iSrcBytes, uint8_t *pDst, uint64_t iBytes )
{
    if (pSrc == nullptr || pDst == nullptr || iSrcBytes > 0xFFFFFFFFu || iBytes > 0xFFFFFFFFu) return false;
    z_stream z;
    // Null allocator fields make zlib use its own default allocation functions.
    std::memset(&z, 0, sizeof(z));
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<uint8_t *>(pSrc);
    z.avail_in = uInt(iSrcBytes);
    z.next_out = pDst;
    z.avail_out = uInt(iBytes);
    const int r = inflate(&z, Z_FINISH);
    // A full output buffer is the measure of success. A stream that holds more than iBytes stops
    // with Z_BUF_ERROR or Z_OK and still counts, whereas a data error is refused even if the
    // buffer was filled first.
    const bool bFull = z.avail_out == 0 && (r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR);
    // Runs on success and failure alike, since the state made by inflateInit would leak otherwise.
    inflateEnd(&z);
    return bFull;
}

// ---------------------------------------------------------------------------------------------
// PVR and ETC

bool ImageFile::IsPVRVersion3( const uint8_t *p, uint64_t iSize )
{
    // Byte-swapped headers answer true here as well, although ReadPVR refuses them. Data shorter
    // than four bytes reads as zero-padded and matches neither value.
    const uint32_t v = U32(p, iSize, 0);
    return v == 0x03525650u || v == 0x50565203u;
}

ImageFile::Result ImageFile::ReadPVR( const uint8_t *p, uint64_t iSize, bool bETC, Info &o )
{
    o = Info();
    // A header with nothing behind it is refused too, so iAfterHeader is at least 1.
    if (p == nullptr || iSize <= kPVRHeaderSize) return kResultTooShort;
    const uint32_t iVersion = U32(p, iSize, 0);
    const uint64_t iAfterHeader = iSize - kPVRHeaderSize;
    uint64_t iCount = 0;
    if (iVersion == 0x03525650u || iVersion == 0x50565203u)
    {
        // The version 3 pixel format is 64 bits wide. A high word other than 0 describes a channel
        // layout instead of a numbered compressed format, so it is not accepted.
        const uint32_t iLow = U32(p, iSize, 8), iHigh = U32(p, iSize, 12);
        o.iHeight = U32(p, iSize, 24);
        o.iWidth = U32(p, iSize, 28);
        o.iFileMipCount = U32(p, iSize, 44);
        const uint32_t iMeta = U32(p, iSize, 48);
        iCount = o.iFileMipCount;
        // Formats 0 and 2 are the PVRTC variants without alpha, and ETC1 has none either.
        o.iBytesPerPixel = (iLow == 0 || iLow == 2 || bETC) ? 3 : 4;
        // Byte-swapped headers are written by big-endian tools; no device of ours reads them.
        if (iVersion == 0x50565203u) return kResultBadFormat;
        if (bETC) o.eFormat = (iLow == 6 && iHigh == 0) ? GFXTexture::kFormatETC1 : 0;
        else if (iHigh == 0 && iLow <= 3)
        {
            // Indexed by the low format word, so the order must stay that of the file's values 0
            // to 3.
            static const uint32_t aFormats[4] = { GFXTexture::kFormatPVRTC2RGB, GFXTexture::kFormatPVRTC2RGBA,
                                                  GFXTexture::kFormatPVRTC4RGB, GFXTexture::kFormatPVRTC4RGBA };
            o.eFormat = aFormats[iLow];
        }
        // Must come before the subtraction below, which would wrap if the metadata claimed more
        // bytes than follow the header.
        if (iMeta > iAfterHeader) return kResultBadSize;
        o.pPayload = p + kPVRHeaderSize + iMeta;
        o.iPayloadBytes = iAfterHeader - iMeta;
    }
    else
    {
        o.iHeight = U32(p, iSize, 4);
        o.iWidth = U32(p, iSize, 8);
        o.iFileMipCount = U32(p, iSize, 12);
        const uint32_t iType = U32(p, iSize, 16) & 0xFF;
        const uint32_t iDataSize = U32(p, iSize, 20);
        const bool bAlpha = U32(p, iSize, 40) != 0;
        // The legacy header leaves level 0 out of its count: a stored 8 means 9 levels. The
        // version 3 count already includes it.
        iCount = uint64_t(o.iFileMipCount) + 1;
        o.iBytesPerPixel = bAlpha && !bETC ? 4 : 3;
        // Tested after the fields are read, so a record returned with kResultBadMagic can carry
        // meaningless sides.
        if (std::memcmp(p + 44, "PVR!", 4) != 0) return kResultBadMagic;
        // The low byte of the flags word is the pixel type. Two type numbers exist for each PVRTC
        // bit depth, 12 and 24 for 2 bits, 13 and 25 for 4 bits, and alpha comes from the separate
        // mask field instead of the type.
        if (bETC) o.eFormat = iType == 0x36 ? GFXTexture::kFormatETC1 : 0;
        else if (iType == 12 || iType == 24) o.eFormat = bAlpha ? GFXTexture::kFormatPVRTC2RGBA : GFXTexture::kFormatPVRTC2RGB;
        else if (iType == 13 || iType == 25) o.eFormat = bAlpha ? GFXTexture::kFormatPVRTC4RGBA : GFXTexture::kFormatPVRTC4RGB;
        if (iDataSize > iAfterHeader) return kResultBadSize;
        o.pPayload = p + kPVRHeaderSize;
        // The payload is what the header declares, so bytes after it do not count towards the
        // chain.
        o.iPayloadBytes = iDataSize;
    }
    // Catches the format codes that neither header branch could map.
    if (o.eFormat == 0) return kResultBadFormat;
    if (!SideOK(o.iWidth) || !SideOK(o.iHeight)) return kResultBadSize;
    FinishChain(o, iCount);
    return o.iPayloadBytes < o.iNeededBytes ? kResultBadSize : kResultOK;
}

// ---------------------------------------------------------------------------------------------
// KTX (ATC)

ImageFile::Result ImageFile::ReadKTX( const uint8_t *p, uint64_t iSize, Info &o )
{
    static const uint8_t aIdentifier[12] = { 0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A };
    o = Info();
    if (p == nullptr || iSize <= 64) return kResultTooShort;
    if (std::memcmp(p, aIdentifier, 12) != 0) return kResultBadMagic;
    const uint32_t iInternal = U32(p, iSize, 28);
    o.iWidth = U32(p, iSize, 36);
    o.iHeight = U32(p, iSize, 40);
    o.iFileMipCount = U32(p, iSize, 56);
    const uint32_t iKeyValueBytes = U32(p, iSize, 60);
    if (iInternal == 0x8C92)      { o.eFormat = GFXTexture::kFormatATCRGB;  o.iBytesPerPixel = 3; }
    else if (iInternal == 0x8C93) { o.eFormat = GFXTexture::kFormatATCRGBA; o.iBytesPerPixel = 4; }
    else return kResultBadFormat;
    // The key/value data is skipped by its count.
    if (iKeyValueBytes > iSize - 64) return kResultBadSize;
    o.pPayload = p + 64 + iKeyValueBytes;
    o.iPayloadBytes = iSize - 64 - iKeyValueBytes;
    if (!SideOK(o.iWidth) || !SideOK(o.iHeight)) return kResultBadSize;
    FinishChain(o, o.iFileMipCount);
    // Sizes are interleaved with the levels, so the payload length cannot simply be compared with
    // iNeededBytes. A walk without a destination checks each level instead, and a later copying
    // walk over the same data meets the same sizes.
    return GatherKTXLevels(o, p, iSize, nullptr) ? kResultOK : kResultBadSize;
}

// Serves as a check when pDst is null and as a copy otherwise. It reads the format, sides and
// level count from the record, so FinishChain must have run on it.
bool ImageFile::GatherKTXLevels( const Info &o, const uint8_t *pData, uint64_t iSize, uint8_t *pDst )
{
    // Each level: a 32-bit size then its bytes; a size must cover the level and lie in the data.
    if (o.pPayload == nullptr || o.pPayload < pData || o.pPayload > pData + iSize) return false;
    const uint8_t *p = o.pPayload;
    uint64_t iLeft = uint64_t(pData + iSize - p);
    uint32_t w = o.iWidth, h = o.iHeight;
    for (uint32_t i = 0; i < o.iMipCount; ++i)
    {
        if (iLeft < 4) return false;
        const uint32_t n = U32(p, 4, 0);
        p += 4;
        iLeft -= 4;
        const uint64_t iLevel = GFXTexture::ComputeLevelBytes(o.eFormat, w, h, 1);
        // A stored size may exceed the level, for instance through padding. The copy takes iLevel
        // bytes while the source advances by the full n, so the output ends up packed without
        // gaps.
        if (n < iLevel || n > iLeft) return false;
        if (pDst) { std::memcpy(pDst, p, size_t(iLevel)); pDst += iLevel; }
        p += n;
        iLeft -= n;
        // Sides halve separately and stop at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        w = std::max<uint32_t>(w / 2, 1);
        h = std::max<uint32_t>(h / 2, 1);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TGA

bool ImageFile::ReadTGAHeader( const uint8_t *p, uint64_t iSize, TGAInfo &o )
{
    o = TGAInfo();
    if (p == nullptr || iSize < kTGAHeaderSize) return false;
    const uint32_t iIDLength = p[0];
    o.iColorMapType = p[1];
    o.iImageType = p[2];
    o.iOriginX = U16(p, iSize, 8);
    o.iOriginY = U16(p, iSize, 10);
    o.iWidth = U16(p, iSize, 12);
    o.iHeight = U16(p, iSize, 14);
    o.iBitsPerPixel = p[16];
    o.iDescriptor = p[17];
    // On this failure the other fields stay filled but pPixels remains null, which DecodeTGA and
    // ReadTGASliceCount both test. A colour map is not skipped when the pixel pointer is set;
    // CheckTGA refuses files that have one.
    if (kTGAHeaderSize + iIDLength > iSize) return false;
    o.pPixels = p + kTGAHeaderSize + iIDLength;
    o.iPixelBytes = iSize - kTGAHeaderSize - iIDLength;
    return true;
}

// Should pass before DecodeTGA is called, because the decoder takes a type other than 2 as
// run-length and a bit count other than 32 as three bytes per pixel. The sides come from 16-bit
// fields, so testing for 0 is enough.
ImageFile::Result ImageFile::CheckTGA( const TGAInfo &o )
{
    if (o.iImageType != 2 && o.iImageType != 10) return kResultBadFormat;
    if (o.iColorMapType != 0 || (o.iBitsPerPixel != 24 && o.iBitsPerPixel != 32)) return kResultBadFormat;
    if (o.iWidth == 0 || o.iHeight == 0) return kResultBadSize;
    return kResultOK;
}

namespace {

// B, G, R (A) into R, G, B (A); n pixels.
inline void SwapRedBlue( const uint8_t *pSrc, uint8_t *pDst, uint32_t n, uint32_t iPixel )
{
    if (iPixel == 4)
    {
        uint32_t i = 0;
#if defined(__SSE2__)
        // Four pixels at a time: keep G and A, exchange the bytes of R and B within each word.
        const __m128i kGA = _mm_set1_epi32(int(0xFF00FF00u)), kRB = _mm_set1_epi32(0x00FF00FF);
        for (; i + 4 <= n; i += 4)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pSrc + 4 * i));
            const __m128i rb = _mm_and_si128(v, kRB);
            // rb holds bytes 0 and 2 of each word. Shifting left by 16 moves byte 0 into place 2
            // and drops the old byte 2; shifting right does the reverse.
            const __m128i r = _mm_or_si128(_mm_and_si128(v, kGA), _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pDst + 4 * i), r);
        }
#endif
        // Takes the up to three pixels left by the SSE2 loop, or the whole row without SSE2. Bytes
        // 10 20 30 40 (hex) load as 0x40302010, become 0x40102030 and are stored as 30 20 10 40.
        for (; i < n; ++i)
        {
            uint32_t v;
            std::memcpy(&v, pSrc + 4 * i, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(pDst + 4 * i, &v, 4);
        }
    }
    else
    {
        // The source's first byte is read after the destination's first byte is written, so the
        // two buffers must not be the same.
        for (uint32_t i = 0; i < n; ++i)
        {
            pDst[3 * i + 0] = pSrc[3 * i + 2];
            pDst[3 * i + 1] = pSrc[3 * i + 1];
            pDst[3 * i + 2] = pSrc[3 * i + 0];
        }
    }
}

} // namespace

namespace {

// Run-length packets run on from one row into the next; a run is cut at the pixels left. Packets
// that stay inside their row, far from the end of the data, take the short path without checks.
template<uint32_t M>
bool DecodeRunLength( const ImageFile::TGAInfo &o, uint8_t *pDst )
{
    // r is the file row, x the next column in it and pOut the start of its output row. These three
    // carry over between packets, and both paths below keep x under w at the top of the loop.
    const uint32_t w = o.iWidth, h = o.iHeight;
    const size_t iRow = size_t(w) * M;
    auto RowOf = [&]( uint32_t r ) { return pDst + (o.IsTopDown() ? size_t(h - 1 - r) : size_t(r)) * iRow; };
    auto Pixel = []( const uint8_t *s, uint8_t *d ) {
        if constexpr (M == 4)
        {
            uint32_t v;
            std::memcpy(&v, s, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(d, &v, 4);
        }
        else { d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; }
    };
    const uint8_t *p = o.pPixels, *pEnd = o.pPixels + o.iPixelBytes;
    // The largest packet is one head byte and 128 pixels, 513 bytes for M = 4 and 385 for M = 3.
    // Starting below pSafe, any packet lies wholly in the data. For shorter data pSafe equals the
    // start, so the checked path does all the work.
    const uint8_t *pSafe = o.iPixelBytes > 1 + 128 * M ? pEnd - (1 + 128 * M) : o.pPixels;
    uint32_t r = 0, x = 0;
    uint8_t *pOut = RowOf(0);
    while (r < h)
    {
        if (p < pSafe)
        {
            // The low seven bits store the pixel count minus one and the top bit marks a run: 0x83
            // repeats one pixel four times, 0x03 is followed by four separate pixels.
            const uint8_t iHead = *p;
            const uint32_t n = (iHead & 0x7F) + 1u;
#if defined(__SSE2__)
            // Whole groups of four pixels, the last one spilling over pixels that later packets of
            // the row write again.
            if (M == 4 && x + ((n + 3) & ~3u) <= w)
            {
                uint8_t *d = pOut + size_t(x) * 4;
                const __m128i kGA = _mm_set1_epi32(int(0xFF00FF00u)), kRB = _mm_set1_epi32(0x00FF00FF);
                auto Swap = [&]( __m128i v ) {
                    const __m128i rb = _mm_and_si128(v, kRB);
                    return _mm_or_si128(_mm_and_si128(v, kGA), _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
                };
                if (iHead & 0x80)
                {
                    uint32_t v;
                    std::memcpy(&v, p + 1, 4);
                    const __m128i q = Swap(_mm_set1_epi32(int(v)));
                    for (uint32_t i = 0; i < n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4 * i), q);
                    p += 5;
                }
                else
                {
                    for (uint32_t i = 0; i < n; i += 4)
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4 * i), Swap(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1 + 4 * i))));
                    p += 1 + size_t(n) * 4;
                }
                x += n;
                // RowOf is called for existing rows only, since h - 1 - r would wrap at r == h.
                if (x == w) { x = 0; if (++r < h) pOut = RowOf(r); }
                continue;
            }
#endif
            // Strictly less, so x cannot reach w here and no row change is needed. A packet that
            // ends exactly on the row's end goes to the checked path.
            if (x + n < w)
            {
                uint8_t *d = pOut + size_t(x) * M;
                if (iHead & 0x80)
                {
                    uint8_t aPixel[4] = { };
                    Pixel(p + 1, aPixel);
                    for (uint32_t i = 0; i < n; ++i) std::memcpy(d + size_t(i) * M, aPixel, M);
                    p += 1 + M;
                }
                else
                {
                    if (n >= 8) SwapRedBlue(p + 1, d, n, M);
                    else for (uint32_t i = 0; i < n; ++i) Pixel(p + 1 + size_t(i) * M, d + size_t(i) * M);
                    p += 1 + size_t(n) * M;
                }
                x += n;
                continue;
            }
        }
        // Checked path: packets crossing rows or near the end of the data.
        if (p >= pEnd) return false;
        const uint8_t iHead = *p++;
        uint32_t n = (iHead & 0x7F) + 1u;
        if (iHead & 0x80)
        {
            if (uint64_t(pEnd - p) < M) return false;
            uint8_t aPixel[4] = { };
            Pixel(p, aPixel);
            p += M;
            // Splits the run at row ends. With w = 10, x = 8 and n = 5, two pixels finish the row
            // and three start the next. After the last row the rest of the run is dropped.
            while (n > 0 && r < h)
            {
                const uint32_t k = std::min(n, w - x);
                for (uint32_t i = 0; i < k; ++i) std::memcpy(pOut + size_t(x + i) * M, aPixel, M);
                x += k; n -= k;
                if (x == w) { x = 0; if (++r < h) pOut = RowOf(r); }
            }
        }
        else
        {
            while (n > 0 && r < h)
            {
                const uint32_t k = std::min(n, w - x);
                // Tested for each piece, so the pieces before a premature end of the data have
                // already been written.
                if (uint64_t(pEnd - p) < uint64_t(k) * M) return false;
                SwapRedBlue(p, pOut + size_t(x) * M, k, M);
                p += size_t(k) * M;
                x += k; n -= k;
                if (x == w) { x = 0; if (++r < h) pOut = RowOf(r); }
            }
        }
    }
    return true;
}

} // namespace

bool ImageFile::DecodeTGA( const TGAInfo &o, uint8_t *pDst )
{
    if (o.pPixels == nullptr || pDst == nullptr || o.iWidth == 0 || o.iHeight == 0) return false;
    const uint32_t m = o.BytesPerPixel(), w = o.iWidth, h = o.iHeight;
    const size_t iRow = size_t(w) * m;
    // File row r goes to output row r when rows are stored from the bottom, else to h - 1 - r.
    auto RowOf = [&]( uint32_t r ) { return pDst + (o.IsTopDown() ? size_t(h - 1 - r) : size_t(r)) * iRow; };

    if (o.iImageType == 2)
    {
        // Surplus bytes after the last row, such as a footer, are accepted.
        if (o.iPixelBytes < uint64_t(iRow) * h) return false;
        for (uint32_t r = 0; r < h; ++r) SwapRedBlue(o.pPixels + r * iRow, RowOf(r), w, m);
        return true;
    }

    return o.BytesPerPixel() == 4 ? DecodeRunLength<4>(o, pDst) : DecodeRunLength<3>(o, pDst);
}

uint32_t ImageFile::ReadTGASliceCount( const uint8_t *p, uint64_t iSize, const TGAInfo &o )
{
    static const char aSignature[18] = "TRUEVISION-XFILE.";        // with its zero byte
    // Room for the 26-byte footer and the header also keeps the offsets counted back from the end
    // from going below zero.
    if (p == nullptr || o.pPixels == nullptr || iSize < 26 + kTGAHeaderSize) return 0;
    if (std::memcmp(p + iSize - 18, aSignature, 18) != 0) return 0;
    // The footer ends with the 18-byte signature, and the four bytes just before it hold the
    // developer-area offset.
    const uint64_t iOffset = U32(p, iSize, iSize - 22);
    const uint64_t iFirst = uint64_t(o.pPixels - p);
    // The seven bytes are the five of the tag and the two of the count. An offset of 0, which
    // means there is no such area, falls below iFirst and is refused here.
    if (iOffset < iFirst || iOffset + 7 > iSize) return 0;
    if (std::memcmp(p + iOffset, "VLMX", 5) != 0) return 0;         // the tag and its zero byte
    return U16(p, iSize, iOffset + 5);
}

// ---------------------------------------------------------------------------------------------
// BMP

ImageFile::Result ImageFile::ReadBMP( const uint8_t *p, uint64_t iSize, BMPInfo &o )
{
    o = BMPInfo();
    if (p == nullptr || iSize < 54) return kResultTooShort;
    if (p[0] != 'B' || p[1] != 'M') return kResultBadMagic;
    o.iPixelOffset = U32(p, iSize, 10);
    o.iWidth = U32(p, iSize, 18);
    o.iHeight = U32(p, iSize, 22);
    o.iBitsPerPixel = U16(p, iSize, 28);
    o.iCompression = U32(p, iSize, 30);
    o.iImageSize = U32(p, iSize, 34);
    if (o.iCompression != 0 || o.iBitsPerPixel != 24) return kResultBadFormat;
    // Negative heights (rows from the top) count as out of range, as do empty images.
    if (!SideOK(o.iWidth) || !SideOK(o.iHeight)) return kResultBadSize;
    // Rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels and takes
    // 16.
    const uint64_t iRow = (uint64_t(o.iWidth) * 3 + 3) & ~uint64_t(3);
    // The offset is tested first so that the subtraction cannot wrap.
    if (o.iPixelOffset > iSize || iSize - o.iPixelOffset < iRow * o.iHeight) return kResultBadSize;
    return kResultOK;
}

}} // namespace Corvane::EngineCore
