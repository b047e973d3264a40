/*
 * Works on uncompressed pixel arrays in memory: changes their byte layout, resizes, mirrors, turns
 * and blends them, packs them to 16 bits, and fills a neutral colour cube. Convert and BitBlt look
 * up byte positions in one constant table by pixel format, while the others need at most a pixel
 * size and treat pixels as groups of bytes. The functions keep no state between calls, so they can
 * be used in any order. Rows are taken as tightly packed, except that Resample accepts a longer
 * source row. Flip in its vertical form and Rotate borrow work memory and release it before
 * returning.
 */
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Corvane { namespace EngineCore {

static_assert(std::endian::native == std::endian::little, "pixel words are assembled little-endian");

namespace {

// Byte positions of one layout; an X byte counts as alpha.
struct Layout
{
    // iSize is the number of bytes per pixel and the rest are offsets inside the pixel. iA has a
    // meaning only when bAlpha is set.
    uint8_t iSize, iR, iG, iB, iA;
    bool    bAlpha;
};

// The index is the PixelFormat value itself, so the order must follow that enum. Entry 0 fills the
// slot of a value that Convert refuses.
const Layout kLayouts[11] = {
    { 0, 0, 0, 0, 0, false },
    { 3, 0, 1, 2, 0, false },   // R G B
    { 3, 2, 1, 0, 0, false },   // B G R
    { 4, 0, 1, 2, 3, true  },   // R G B A
    { 4, 0, 1, 2, 3, true  },   // R G B X
    { 4, 2, 1, 0, 3, true  },   // B G R A
    { 4, 2, 1, 0, 3, true  },   // B G R X
    { 4, 1, 2, 3, 0, true  },   // A R G B
    { 4, 1, 2, 3, 0, true  },   // X R G B
    { 4, 3, 2, 1, 0, true  },   // A B G R
    { 4, 3, 2, 1, 0, true  },   // X B G R
};

// A and X variants of one byte order compare equal, so converting between them is a plain copy
// that carries the fourth byte along unchanged.
bool SameLayout( const Layout &a, const Layout &b )
{
    return a.iSize == b.iSize && a.iR == b.iR && a.iG == b.iG && a.iB == b.iB && a.bAlpha == b.bAlpha && (!a.bAlpha || a.iA == b.iA);
}

// Going through memcpy allows addresses that are not aligned to the word size, which three-byte
// pixels regularly produce.
uint32_t Load32( const uint8_t *p ) { uint32_t v; std::memcpy(&v, p, 4); return v; }
uint64_t Load64( const uint8_t *p ) { uint64_t v; std::memcpy(&v, p, 8); return v; }
void     Store32( uint8_t *p, uint32_t v ) { std::memcpy(p, &v, 4); }

void MovePixel( const uint8_t *s, const Layout &oSrc, uint8_t *d, const Layout &oDst )
{
    // All channels are read before one is written, so source and destination may be the same
    // pixel. A source without alpha counts as opaque.
    const uint8_t r = s[oSrc.iR], g = s[oSrc.iG], b = s[oSrc.iB], a = oSrc.bAlpha ? s[oSrc.iA] : 255;
    d[oDst.iR] = r;
    d[oDst.iG] = g;
    d[oDst.iB] = b;
    if (oDst.bAlpha) d[oDst.iA] = a;
}

// Three bytes per pixel to the same three bytes plus alpha 255, four pixels per step from three
// 32-bit words. Backwards when widening in place: every block is read whole before it is written,
// and a block's output never reaches the source of an earlier block.
void WidenAddAlpha( uint64_t n, const uint8_t *pSrc, uint8_t *pDst, bool bBackwards )
{
    const uint32_t kA = 0xFF000000u;
    auto Block = [&]( uint64_t i ) {
        const uint8_t *s = pSrc + i * 3;
        // The twelve bytes load as r0 g0 b0 r1, g1 b1 r2 g2 and b2 r3 g3 b3. Pixel 1, for example,
        // takes r1 from the top of w0 and g1 b1 from the bottom of w1; the r2 that comes along
        // lands in the alpha byte, where the OR with kA turns it into 255.
        const uint32_t w0 = Load32(s), w1 = Load32(s + 4), w2 = Load32(s + 8);
        uint8_t *d = pDst + i * 4;
        Store32(d,      (w0 & 0x00FFFFFFu) | kA);
        Store32(d + 4,  (w0 >> 24) | (w1 << 8) | kA);
        Store32(d + 8,  (w1 >> 16) | (w2 << 16) | kA);
        Store32(d + 12, (w2 >> 8) | kA);
    };
    // Reads byte by byte because a 32-bit load of the last pixel would touch one byte beyond the
    // source.
    auto Single = [&]( uint64_t i ) {
        const uint8_t *s = pSrc + i * 3;
        const uint32_t v = uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16) | kA;
        Store32(pDst + i * 4, v);
    };
    const uint64_t iBlocks = n / 4;
    if (!bBackwards)
    {
        for (uint64_t k = 0; k < iBlocks; ++k) Block(k * 4);
        for (uint64_t i = iBlocks * 4; i < n; ++i) Single(i);
        return;
    }
    // The leftover pixels lie highest in memory, so going backwards they come first. With n = 6
    // the order is pixel 5, pixel 4, then the block of pixels 0 to 3.
    for (uint64_t i = n; i > iBlocks * 4; --i) Single(i - 1);
    for (uint64_t k = iBlocks; k > 0; --k) Block((k - 1) * 4);
}

// Index of a sample, min(v, last) truncated; compared in double so that a large last index that
// a float cannot hold never lets the index run past it.
uint32_t SampleIndex( float v, uint32_t iLast )
{
    // Expects v to be zero or more. With a last index of 3, 2.9 gives 2 and 3.7 gives 3.
    return double(v) < double(iLast) ? uint32_t(v) : iLast;
}

// The sum is at most 1020 and the fraction is dropped: 1, 2, 2, 2 add up to 7 and give 1.
uint8_t Average4( uint32_t a, uint32_t b, uint32_t c, uint32_t d )
{
    return uint8_t((a + b + c + d) >> 2);
}

// Exact half of 4-byte pixels: both pixels of a source row pair come in one 64-bit word each, the
// even and odd bytes are summed in 16-bit lanes (at most 1020, no carry between lanes).
void HalveRow4( const uint8_t *s0, const uint8_t *s1, uint8_t *d, uint32_t iWidth )
{
    uint32_t x = 0;
#if defined(__SSE2__)
    // Four destination pixels per step: the bytes widened to 16 bits, the rows added, the even and
    // odd source pixels paired by 64-bit halves, then shifted and packed back.
    const __m128i z = _mm_setzero_si128();
    // iWidth counts destination pixels, so each step consumes eight source pixels, 32 bytes, from
    // both rows.
    for (; x + 4 <= iWidth; x += 4)
    {
        const uint64_t o = uint64_t(x) * 8;
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s0 + o));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s0 + o + 16));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s1 + o));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s1 + o + 16));
        const __m128i v0 = _mm_add_epi16(_mm_unpacklo_epi8(a0, z), _mm_unpacklo_epi8(b0, z));    // pixels 0, 1
        const __m128i v1 = _mm_add_epi16(_mm_unpackhi_epi8(a0, z), _mm_unpackhi_epi8(b0, z));    // pixels 2, 3
        const __m128i v2 = _mm_add_epi16(_mm_unpacklo_epi8(a1, z), _mm_unpacklo_epi8(b1, z));    // pixels 4, 5
        const __m128i v3 = _mm_add_epi16(_mm_unpackhi_epi8(a1, z), _mm_unpackhi_epi8(b1, z));    // pixels 6, 7
        // The low halves of v0 and v1 are pixels 0 and 2, the high halves 1 and 3, so the sum
        // forms the pairs 0 + 1 and 2 + 3. After the shift the lanes are at most 255 and the
        // packing does not saturate.
        const __m128i q01 = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(v0, v1), _mm_unpackhi_epi64(v0, v1)), 2);
        const __m128i q23 = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(v2, v3), _mm_unpackhi_epi64(v2, v3)), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + uint64_t(x) * 4), _mm_packus_epi16(q01, q23));
    }
#endif
    const uint64_t M = 0x00FF00FF00FF00FFull;
    for (; x < iWidth; ++x)
    {
        // Finishes what the SSE2 loop left. lo holds channels 0 and 2, hi channels 1 and 3, each
        // in 16-bit lanes with the second pixel in the upper 32 bits.
        const uint64_t a = Load64(s0 + uint64_t(x) * 8), c = Load64(s1 + uint64_t(x) * 8);
        uint64_t lo = (a & M) + (c & M);
        uint64_t hi = ((a >> 8) & M) + ((c >> 8) & M);
        lo += lo >> 32;
        hi += hi >> 32;
        // The shift pushes the low bits of one lane into the top of the lane below; the mask
        // removes them. A lane holding 10 + 11 + 12 + 13 = 46 gives 11.
        const uint32_t v = uint32_t((lo >> 2) & 0x00FF00FFu) | (uint32_t((hi >> 2) & 0x00FF00FFu) << 8);
        Store32(d + uint64_t(x) * 4, v);
    }
}

// The same average as HalveRow4 for any other pixel size, one byte channel at a time.
void HalveRow( const uint8_t *s0, const uint8_t *s1, uint8_t *d, uint32_t iWidth, uint32_t n )
{
    for (uint32_t x = 0; x < iWidth; ++x)
    {
        const uint64_t o = uint64_t(x) * 2 * n;
        for (uint32_t c = 0; c < n; ++c)
            d[uint64_t(x) * n + c] = Average4(s0[o + c], s0[o + n + c], s1[o + c], s1[o + n + c]);
    }
}

} // namespace

bool ImageUtils::Convert( uint32_t iWidth, uint32_t iHeight, const uint8_t *pSrc, PixelFormat eSrcFormat,
                          uint8_t *pDst, PixelFormat eDstFormat )
{
    if (pSrc == nullptr || pDst == nullptr || iWidth == 0 || iHeight == 0) return false;
    if (eSrcFormat < 1 || eSrcFormat > 10 || eDstFormat < 1 || eDstFormat > 10) return false;
    // These tests rely on the numeric order of the enum, so inserting or moving a value there
    // changes which pairs are accepted. They come before the layout comparison, so a source in
    // this range is refused even when the destination format is the same.
    if (eSrcFormat >= kPixelFormatR8G8B8X8 && eSrcFormat <= kPixelFormatB8G8R8X8) return false;
    if (eSrcFormat >= kPixelFormatA8R8G8B8 && (eDstFormat == kPixelFormatB8G8R8A8 || eDstFormat == kPixelFormatB8G8R8X8)) return false;

    const Layout &oSrc = kLayouts[eSrcFormat], &oDst = kLayouts[eDstFormat];
    const uint64_t n = uint64_t(iWidth) * iHeight;
    if (SameLayout(oSrc, oDst))
    {
        if (pSrc != pDst) std::memmove(pDst, pSrc, n * oSrc.iSize);
        return true;
    }
    const bool bWiden = oDst.iSize > oSrc.iSize;
    // In-place work is recognised by equal pointers alone. When widening from three to four bytes
    // the buffers must therefore be identical or fully apart, and an identical one must have room
    // for the larger result.
    const bool bBackwards = bWiden && pSrc == pDst;
    // Applies when the colour bytes keep their order and alpha goes last, as from R G B to R G B A
    // or from B G R to B G R A.
    if (oSrc.iSize == 3 && oDst.iSize == 4 && oSrc.iR == oDst.iR && oSrc.iG == oDst.iG && oSrc.iB == oDst.iB && oDst.iA == 3)
    {
        WidenAddAlpha(n, pSrc, pDst, bBackwards);
        return true;
    }
    if (bBackwards)
    {
        for (uint64_t i = n; i > 0; --i) MovePixel(pSrc + (i - 1) * oSrc.iSize, oSrc, pDst + (i - 1) * oDst.iSize, oDst);
        return true;
    }
    // Going forwards also suits the same buffer when pixels shrink or keep their size: output
    // pixel i starts no later than source pixel i, so no unread pixel is overwritten.
    for (uint64_t i = 0; i < n; ++i) MovePixel(pSrc + i * oSrc.iSize, oSrc, pDst + i * oDst.iSize, oDst);
    return true;
}

void ImageUtils::Resample( uint32_t iSrcWidth, uint32_t iSrcHeight, uint32_t iPixelSize, const uint8_t *pSrc,
                           uint32_t iDstWidth, uint32_t iDstHeight, uint8_t *pDst, uint32_t iSrcRowLength )
{
    if (pSrc == nullptr || pDst == nullptr || iPixelSize == 0) return;
    if (iSrcWidth == 0 || iSrcHeight == 0 || iDstWidth == 0 || iDstHeight == 0) return;
    const uint32_t n = iPixelSize;
    // iSrcRowLength is in pixels, and a value below the width, 0 included, means rows without a
    // gap.
    const uint64_t iSrcStride = uint64_t(iSrcRowLength > iSrcWidth ? iSrcRowLength : iSrcWidth) * n;
    const uint64_t iDstStride = uint64_t(iDstWidth) * n;

    // An exact halving in both directions averages separate 2 x 2 squares with integers alone. The
    // doubling is done in 64 bits so that a large destination side cannot wrap into a false match.
    if (uint64_t(iSrcWidth) == uint64_t(iDstWidth) * 2 && uint64_t(iSrcHeight) == uint64_t(iDstHeight) * 2)
    {
        for (uint32_t y = 0; y < iDstHeight; ++y)
        {
            const uint8_t *s0 = pSrc + uint64_t(y) * 2 * iSrcStride, *s1 = s0 + iSrcStride;
            uint8_t *d = pDst + uint64_t(y) * iDstStride;
            if (n == 4) HalveRow4(s0, s1, d, iDstWidth);
            else        HalveRow(s0, s1, d, iDstWidth, n);
        }
        return;
    }

    // Otherwise each output pixel averages the four source pixels at the truncated position and
    // one step right and down, held at the last column and row. From width 3 to 2 the step is 1.5:
    // column 0 uses source columns 0 and 1, column 1 uses 1 and 2. At equal sizes neighbours are
    // averaged as well, so the result is not a plain copy.
    const float fx = float(iSrcWidth) / float(iDstWidth), fy = float(iSrcHeight) / float(iDstHeight);
    for (uint32_t y = 0; y < iDstHeight; ++y)
    {
        const float vy = float(y) * fy;
        const uint8_t *r0 = pSrc + uint64_t(SampleIndex(vy, iSrcHeight - 1)) * iSrcStride;
        const uint8_t *r1 = pSrc + uint64_t(SampleIndex(vy + 1.0f, iSrcHeight - 1)) * iSrcStride;
        uint8_t *d = pDst + uint64_t(y) * iDstStride;
        for (uint32_t x = 0; x < iDstWidth; ++x, d += n)
        {
            const float vx = float(x) * fx;
            const uint64_t o0 = uint64_t(SampleIndex(vx, iSrcWidth - 1)) * n, o1 = uint64_t(SampleIndex(vx + 1.0f, iSrcWidth - 1)) * n;
            for (uint32_t c = 0; c < n; ++c) d[c] = Average4(r0[o0 + c], r0[o1 + c], r1[o0 + c], r1[o1 + c]);
        }
    }
}

bool ImageUtils::Flip( uint32_t iWidth, uint32_t iHeight, uint32_t iPixelSize, uint8_t *pPixels, bool bVertical )
{
    // An empty image counts as done, so false means that the work row could not be obtained.
    if (pPixels == nullptr || iWidth == 0 || iHeight == 0 || iPixelSize == 0) return true;
    const uint64_t iRow = uint64_t(iWidth) * iPixelSize;
    if (bVertical)
    {
        // Rows swap pairwise through one row of work memory.
        uint8_t *pTemp = nullptr;
        // The allocation takes a 32-bit count, so a longer row is refused before the cast could
        // cut it.
        if (iRow > 0xFFFFFFFFull || !AllocateByteArray(uint32_t(iRow), pTemp) || pTemp == nullptr) return false;
        // With an odd height the middle row is its own partner and stays where it is; the middle
        // column does likewise in the horizontal case below.
        for (uint32_t y = 0; y < iHeight / 2; ++y)
        {
            uint8_t *a = pPixels + uint64_t(y) * iRow, *b = pPixels + uint64_t(iHeight - 1 - y) * iRow;
            std::memcpy(pTemp, a, iRow);
            std::memcpy(a, b, iRow);
            std::memcpy(b, pTemp, iRow);
        }
        Memory::FreeArray(pTemp);
        return true;
    }
    for (uint32_t y = 0; y < iHeight; ++y)
    {
        uint8_t *pRow = pPixels + uint64_t(y) * iRow;
        for (uint32_t x = 0; x < iWidth / 2; ++x)
        {
            uint8_t *a = pRow + uint64_t(x) * iPixelSize, *b = pRow + uint64_t(iWidth - 1 - x) * iPixelSize;
            for (uint32_t c = 0; c < iPixelSize; ++c) { const uint8_t t = a[c]; a[c] = b[c]; b[c] = t; }
        }
    }
    return true;
}

void ImageUtils::Rotate( uint32_t iWidth, uint32_t iHeight, uint32_t iPixelSize, uint8_t *pPixels, bool bDirection )
{
    if (pPixels == nullptr || iWidth == 0 || iHeight == 0 || iPixelSize == 0) return;
    const uint64_t iBytes = uint64_t(iWidth) * iHeight * iPixelSize;
    uint8_t *pCopy = nullptr;
    // Without the copy nothing is changed, and as there is no return value the caller is not told.
    if (iBytes > 0xFFFFFFFFull || !AllocateByteArray(uint32_t(iBytes), pCopy) || pCopy == nullptr) return;
    std::memcpy(pCopy, pPixels, iBytes);
    // The result has iHeight columns and iWidth rows.
    for (uint32_t i = 0; i < iWidth; ++i)
        for (uint32_t j = 0; j < iHeight; ++j)
        {
            // Take a 3 x 2 image with rows 0 1 2 and 3 4 5. With bDirection set the result rows
            // are 2 5, 1 4 and 0 3, otherwise 3 0, 4 1 and 5 2. The caller must treat width and
            // height as exchanged afterwards.
            const uint64_t iSrc = bDirection ? uint64_t(j) * iWidth + (iWidth - 1 - i) : uint64_t(iHeight - 1 - j) * iWidth + i;
            std::memcpy(pPixels + (uint64_t(i) * iHeight + j) * iPixelSize, pCopy + iSrc * iPixelSize, iPixelSize);
        }
    Memory::FreeArray(pCopy);
}

void ImageUtils::BitBlt( uint32_t iSrcWidth, uint32_t iSrcHeight, PixelFormat eSrcFormat, const uint8_t *pSrc,
                         int32_t x, int32_t y, uint32_t iDstWidth, uint32_t iDstHeight, PixelFormat eDstFormat,
                         uint8_t *pDst )
{
    // Composites the source over the destination at (x, y), which may be negative. Three formats
    // are accepted, and others leave the destination untouched.
    auto Blittable = []( PixelFormat e ) { return e == kPixelFormatB8G8R8 || e == kPixelFormatR8G8B8A8 || e == kPixelFormatB8G8R8A8; };
    if (pSrc == nullptr || pDst == nullptr || !Blittable(eSrcFormat) || !Blittable(eDstFormat)) return;
    const Layout &oSrc = kLayouts[eSrcFormat], &oDst = kLayouts[eDstFormat];

    // Source columns and rows that land inside the destination.
    const int64_t i0 = x < 0 ? -int64_t(x) : 0, j0 = y < 0 ? -int64_t(y) : 0;
    // With x = -3, a source width of 10 and a destination width of 5, columns 3 to 7 land on 0 to
    // 4. Where nothing overlaps the end is not above the start and the loops do not run. The
    // 64-bit type also lets the most negative x be negated.
    const int64_t i1 = std::min<int64_t>(iSrcWidth, int64_t(iDstWidth) - x), j1 = std::min<int64_t>(iSrcHeight, int64_t(iDstHeight) - y);
    for (int64_t j = j0; j < j1; ++j)
        for (int64_t i = i0; i < i1; ++i)
        {
            const uint8_t *s = pSrc + (uint64_t(j) * iSrcWidth + uint64_t(i)) * oSrc.iSize;
            uint8_t *d = pDst + (uint64_t(j + y) * iDstWidth + uint64_t(i + x)) * oDst.iSize;
            const uint32_t sa = oSrc.bAlpha ? s[oSrc.iA] : 255;
            if (sa == 0) continue;
            const uint32_t da = oDst.bAlpha ? d[oDst.iA] : 255;
            // t is the weight the old pixel keeps: what the source alpha leaves free, scaled by
            // the destination's own alpha. For sa = 128 it is 127 over an opaque pixel and 127 *
            // 100 / 255 = 49 over an alpha of 100. When it is 0, also through rounding down, the
            // source pixel replaces the old one.
            const uint32_t t = sa == 255 || da == 0 ? 0 : (255 - sa) * da / 255;
            if (t == 0)
            {
                d[oDst.iR] = s[oSrc.iR];
                d[oDst.iG] = s[oSrc.iG];
                d[oDst.iB] = s[oSrc.iB];
                if (oDst.bAlpha) d[oDst.iA] = uint8_t(sa);
                continue;
            }
            // sa is at least 1 here, so the divisions are defined. Dividing by u makes the two
            // weights add up to about 1, which keeps colours from darkening over a partly
            // transparent destination.
            const uint32_t u = sa + t;
            const float ft = float(t) / float(u), fs = float(sa) / float(u);
            auto Blend = [&]( uint8_t &c, uint8_t v ) {
                // Equal values are left alone because rounding in the weights followed by
                // truncation could lower them by one.
                if (c == v) return;
                const float f = float(c) * ft + float(v) * fs;
                c = f >= 255.0f ? 255 : uint8_t(f);
            };
            Blend(d[oDst.iR], s[oSrc.iR]);
            Blend(d[oDst.iG], s[oSrc.iG]);
            Blend(d[oDst.iB], s[oSrc.iB]);
            if (oDst.bAlpha) d[oDst.iA] = uint8_t(u > 255 ? 255 : u);
        }
}

// Keeps the top 5, 6 and 5 bits of the first three bytes, the first byte highest, and skips
// further bytes of a pixel. 255, 128, 8 becomes 0xF800 + 0x0400 + 0x0001 = 0xFC01.
bool ImageUtils::CompressR5G6B5( uint32_t iWidth, uint32_t iHeight, uint32_t iPixelSize, const uint8_t *pSrc, uint16_t *pDst )
{
    if (iPixelSize < 3) return false;
    const uint64_t n = uint64_t(iWidth) * iHeight;
    for (uint64_t i = 0; i < n; ++i, pSrc += iPixelSize)
        pDst[i] = uint16_t(((pSrc[0] >> 3) << 11) | ((pSrc[1] >> 2) << 5) | (pSrc[2] >> 3));
    return true;
}

// Shifts the fields back to the top of their bytes and leaves the low bits 0, so 0xFC01 gives 248,
// 128, 8 and 0xFFFF gives 248, 252, 248. Bytes after the third are not written, so a caller with
// four-byte pixels has to set alpha itself.
bool ImageUtils::DecompressR5G6B5( uint32_t iWidth, uint32_t iHeight, uint32_t iPixelSize, const uint16_t *pSrc, uint8_t *pDst )
{
    if (iPixelSize < 3) return false;
    const uint64_t n = uint64_t(iWidth) * iHeight;
    for (uint64_t i = 0; i < n; ++i, pDst += iPixelSize)
    {
        const uint32_t v = pSrc[i];
        pDst[0] = uint8_t((v >> 8) & 0xF8);
        pDst[1] = uint8_t((v >> 3) & 0xFC);
        pDst[2] = uint8_t((v << 3) & 0xFF);
    }
    return true;
}

bool ImageUtils::CreateNeutral3DLUT( uint32_t iSize, uint8_t *pDst )
{
    if (iSize == 0 || pDst == nullptr) return true;
    // k rounded to a float, the products in double: size 32 ends at 254, size 16 at 255.
    const float k = iSize > 1 ? float(255.0 * (1.0 / double(iSize - 1))) : 0.0f;
    // Red runs fastest and blue slowest, so entry (r, g, b) starts at byte ((b * iSize + g) *
    // iSize + r) * 3, and pDst needs 3 * iSize * iSize * iSize bytes. At size 16 the step is 17,
    // so index 3 stores 51; size 1 yields a single black entry.
    for (uint32_t b = 0; b < iSize; ++b)
        for (uint32_t g = 0; g < iSize; ++g)
            for (uint32_t r = 0; r < iSize; ++r, pDst += 3)
            {
                pDst[0] = uint8_t(double(r) * k);
                pDst[1] = uint8_t(double(g) * k);
                pDst[2] = uint8_t(double(b) * k);
            }
    return true;
}

} } // namespace Corvane::EngineCore
