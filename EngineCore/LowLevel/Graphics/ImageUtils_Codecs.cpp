// Image file readers and writers of ImageUtils: TGA (with the engine's metadata block), DDS, DDZ,
// PVR, BMP and PPM. The layouts are read through ImageFile's checked readers.
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/ImageFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace Corvane { namespace EngineCore {

namespace {

// The whole file through File; an empty one is warned about.
bool LoadWhole( const char *pPath, File &oFile )
{
    if (pPath == nullptr || !oFile.OpenForLoad(pPath, true)) return false;
    if (oFile.GetLength() == 0)
    {
        Log::WarningF(3, "Null size image file : '%s'", pPath);
        return false;
    }
    return true;
}

const uint8_t *DataOf( File &oFile ) { return oFile.GetStream().GetData(); }

// Bytes written into a fixed capacity; the first write that does not fit fails the whole output.
struct Sink
{
    uint8_t    *p;
    uint64_t    iCapacity;
    uint64_t    n       = 0;
    bool        bFull   = false;

    void Put( const void *pSrc, uint64_t k )
    {
        if (bFull || k > iCapacity - n) { bFull = true; return; }
        std::memcpy(p + n, pSrc, size_t(k));
        n += k;
    }
    void Byte( uint8_t v ) { Put(&v, 1); }
};

void PutLE16( uint8_t *p, uint32_t v ) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void PutLE32( uint8_t *p, uint32_t v ) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }

#if defined(__SSE2__)
// 4 pixels a shuffle where the processor has byte shuffles: each 16-byte store writes 12 bytes and
// 4 that the next one overwrites; returns the pixels done
__attribute__((target("ssse3"))) size_t CopySwapped3_SSSE3( uint8_t *d, const uint8_t *s, size_t n )
{
    const __m128i kOrder = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    const size_t iBytes = n * 3;
    size_t j = 0;
    for (; j + 52 <= iBytes; j += 48)
        for (size_t c = 0; c < 48; c += 12)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + j + c),
                             _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + j + c)), kOrder));
    for (; j + 16 <= iBytes; j += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + j), _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + j)), kOrder));
    // The last group of 4 pixels stores its 12 bytes alone: nothing is written past the pixels
    for (; j + 12 <= iBytes; j += 12)
    {
        alignas(16) uint8_t a[16] = { };
        std::memcpy(a, s + j, 12);
        const __m128i v = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i *>(a)), kOrder);
        _mm_store_si128(reinterpret_cast<__m128i *>(a), v);
        std::memcpy(d + j, a, 12);
    }
    return j / 3;
}
const bool bHasSSSE3 = [] { __builtin_cpu_init(); return __builtin_cpu_supports("ssse3") != 0; }();
#endif

// n pixels of 3 bytes with the first and third exchanged, into another buffer
void CopySwapped3( uint8_t *d, const uint8_t *s, size_t n )
{
    size_t i = 0;
#if defined(__SSE2__)
    if (bHasSSSE3 && n >= 18)
    {
        i = CopySwapped3_SSSE3(d, s, n);
        for (; i < n; ++i) { d[3 * i] = s[3 * i + 2]; d[3 * i + 1] = s[3 * i + 1]; d[3 * i + 2] = s[3 * i]; }
        return;
    }
    // 16 pixels a step, each byte taken from 2 bytes ahead, in place or 2 bytes back by its place in
    // its pixel; from the second pixel on, so that the look-back stays inside the source.
    if (n >= 18)
    {
        alignas(16) static const uint8_t kMasks[3][48] = {
            #define VELMO_M(a, b, c) a, b, c, a, b, c, a, b, c, a, b, c, a, b, c, a, b, c, a, b, c, a, b, c, \
                                     a, b, c, a, b, c, a, b, c, a, b, c, a, b, c, a, b, c, a, b, c, a, b, c
            { VELMO_M(0xFF, 0, 0) }, { VELMO_M(0, 0xFF, 0) }, { VELMO_M(0, 0, 0xFF) }
            #undef VELMO_M
        };
        const size_t iBytes = n * 3;
        size_t j = 3;
        d[0] = s[2]; d[1] = s[1]; d[2] = s[0];
        for (; j + 50 <= iBytes; j += 48)
            for (size_t c = 0; c < 48; c += 16)
            {
                const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + j + c + 2)), _mm_load_si128(reinterpret_cast<const __m128i *>(kMasks[0] + c)));
                const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + j + c)),     _mm_load_si128(reinterpret_cast<const __m128i *>(kMasks[1] + c)));
                const __m128i e = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + j + c - 2)), _mm_load_si128(reinterpret_cast<const __m128i *>(kMasks[2] + c)));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + j + c), _mm_or_si128(_mm_or_si128(a, b), e));
            }
        // The last whole block again, ending within 5 bytes of the end (same bytes where it overlaps)
        j = (iBytes - 50) / 3 * 3;
        for (size_t c = 0; c < 48; c += 16)
        {
            const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + j + c + 2)), _mm_load_si128(reinterpret_cast<const __m128i *>(kMasks[0] + c)));
            const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + j + c)),     _mm_load_si128(reinterpret_cast<const __m128i *>(kMasks[1] + c)));
            const __m128i e = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + j + c - 2)), _mm_load_si128(reinterpret_cast<const __m128i *>(kMasks[2] + c)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + j + c), _mm_or_si128(_mm_or_si128(a, b), e));
        }
        i = (j + 48) / 3;
    }
#endif
    for (; i < n; ++i) { d[3 * i] = s[3 * i + 2]; d[3 * i + 1] = s[3 * i + 1]; d[3 * i + 2] = s[3 * i]; }
}

// n pixels of 4 bytes with the first and third exchanged, into another buffer
void CopySwapped4( uint8_t *d, const uint8_t *s, size_t n )
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i kKeep = _mm_set1_epi32(int(0xFF00FF00u)), kLow = _mm_set1_epi32(0xFF), kThird = _mm_set1_epi32(0xFF0000);
    for (; i + 4 <= n; i += 4)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * i));
        const __m128i w = _mm_or_si128(_mm_and_si128(v, kKeep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), kLow),
                                                                            _mm_and_si128(_mm_slli_epi32(v, 16), kThird)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4 * i), w);
    }
#endif
    for (; i < n; ++i) { d[4 * i] = s[4 * i + 2]; d[4 * i + 1] = s[4 * i + 1]; d[4 * i + 2] = s[4 * i]; d[4 * i + 3] = s[4 * i + 3]; }
}

// n pixels of m bytes, the first and third exchanged unless kept as they are
uint8_t *WritePixels( uint8_t *d, const uint8_t *s, size_t n, uint32_t m, bool bAsIs )
{
    if (bAsIs || m < 3)  std::memcpy(d, s, n * m);
    else if (m == 3)     CopySwapped3(d, s, n);
    else                 CopySwapped4(d, s, n);
    return d + n * m;
}

// The value of pixel x of a row (3 bytes read as 4 where the row goes on)
inline uint32_t PixelKey( const uint8_t *pRow, uint32_t x, uint32_t w, uint32_t m )
{
    const uint8_t *q = pRow + size_t(x) * m;
    uint32_t v = 0;
    if (m == 4 || (m == 3 && x + 1 < w)) { std::memcpy(&v, q, 4); return m == 4 ? v : (v & 0xFFFFFFu); }
    for (uint32_t i = 0; i < m; ++i) v |= uint32_t(q[i]) << (8 * i);
    return v;
}

// Whether pixel j of a row equals pixel j + 1 (never for the last one)
inline bool NextIsEqual( const uint8_t *pRow, uint32_t j, uint32_t w, uint32_t m )
{
    return j + 1 < w && PixelKey(pRow, j, w, m) == PixelKey(pRow, j + 1, w, m);
}

#if defined(__SSE2__)
// For the 16 pixels from q (17 readable): bit i x s set when pixel i equals pixel i + 1, s being 3
// for 3-byte pixels and 1 for 4-byte ones; other bits clear.
inline uint64_t NextEqualBits( const uint8_t *q, uint32_t m )
{
    auto Eq = [q]( size_t o, size_t k ) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + o)), _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + o + k)));
    };
    if (m == 4)
    {
        uint64_t e = 0;
        for (int i = 0; i < 4; ++i)
        {
            const __m128i v = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 16 * i)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 16 * i + 4)));
            e |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(v))) << (4 * i);
        }
        return e;
    }
    // Byte k against byte k + 3; a pixel is equal when its three bytes are
    const uint64_t e = uint64_t(uint32_t(_mm_movemask_epi8(Eq(0, 3)))) | uint64_t(uint32_t(_mm_movemask_epi8(Eq(16, 3)))) << 16
                     | uint64_t(uint32_t(_mm_movemask_epi8(Eq(32, 3)))) << 32;
    return e & (e >> 1) & (e >> 2) & 0x249249249249ull;
}
#endif

// The row's "equals the next pixel" answers as bits, pixel j at bit j x s (s = 3 for 3-byte pixels,
// else 1), for the packing below: each comparison made once, packets found a word at a time.
template<uint32_t s> class RowEqualBits
{
public:
    RowEqualBits( const uint8_t *pRow, uint32_t w, uint32_t m ) : iWords((uint64_t(w) * s + 64) / 64)
    {
        std::memset(aBits, 0, size_t(iWords) * 8);
        uint32_t j = 0;
#if defined(__SSE2__)
        if (m >= 3)
            for (; j + 17 <= w; j += 16)
            {
                const uint64_t e = NextEqualBits(pRow + size_t(j) * m, m);
                const uint64_t p = uint64_t(j) * s;
                aBits[p >> 6] |= e << (p & 63);
                if ((p & 63) != 0) aBits[(p >> 6) + 1] |= e >> (64 - (p & 63));
            }
#endif
        for (; j + 1 < w; ++j)
            if (NextIsEqual(pRow, j, w, m)) aBits[(uint64_t(j) * s) >> 6] |= uint64_t(1) << ((uint64_t(j) * s) & 63);
    }
    bool        Get             ( uint32_t j ) const                { const uint64_t p = uint64_t(j) * s; return (aBits[p >> 6] >> (p & 63)) & 1; }
    // The first pixel j in [x, iLimit) whose bit is bWanted, else iLimit
    uint32_t    Find            ( uint32_t x, uint32_t iLimit, bool bWanted ) const
    {
        const uint64_t pEnd = uint64_t(iLimit) * s;
        for (uint64_t p = uint64_t(x) * s, k = p >> 6; (k << 6) < pEnd && k < iWords; ++k)
        {
            uint64_t v = bWanted ? aBits[k] : ~aBits[k] & Places(k);
            if (k == (p >> 6)) v &= ~uint64_t(0) << (p & 63);
            if (v != 0) return uint32_t(std::min<uint64_t>(iLimit, ((k << 6) + uint64_t(__builtin_ctzll(v))) / s));
        }
        return iLimit;
    }

private:
    // The bits of word k that stand for pixels
    uint64_t    Places          ( uint64_t k ) const
    {
        static const uint64_t kThirds[3] = { 0x9249249249249249ull, 0x4924924924924924ull, 0x2492492492492492ull };
        return s == 1 ? ~uint64_t(0) : kThirds[k % 3];
    }

    uint64_t    iWords;
    uint64_t    aBits[(65535 * 3 + 64) / 64];
};

// One row run-length packed into d, which has room for the worst case: a run packet for 2 to 128
// equal pixels, else a literal packet of up to 128 pixels that ends before a pixel starting a run.
template<uint32_t s> uint8_t *PackRow( uint8_t *d, const uint8_t *pRow, uint32_t w, uint32_t m, bool bAsIs )
{
    const RowEqualBits<s> oEqual(pRow, w, m);
    uint32_t x = 0;
    while (x < w)
    {
        if (oEqual.Get(x))
        {
            const uint32_t r = oEqual.Find(x, std::min(x + 127, w - 1), false) - x + 1;
            *d++ = uint8_t(0x80 | (r - 1));
            d = WritePixels(d, pRow + size_t(x) * m, 1, m, bAsIs);
            x += r;
            continue;
        }
        const uint32_t n = oEqual.Find(x, std::min(x + 128, w), true) - x;
        *d++ = uint8_t(n - 1);
        d = WritePixels(d, pRow + size_t(x) * m, n, m, bAsIs);
        x += n;
    }
    return d;
}

// Worst case of an encoded TGA: header, and per row every pixel plus one packet byte per 128 pixels.
uint64_t TGABound( uint32_t w, uint32_t h, uint32_t m )
{
    return ImageFile::kTGAHeaderSize + uint64_t(h) * (uint64_t(w) * m + (w + 127) / 128 + 1);
}

// Header, then the pixels, raw or packed row by row.
void EncodeTGA( uint32_t w, uint32_t h, uint32_t m, const uint8_t *pSrc, bool bRunLength, bool bAsIs, Sink &o )
{
    uint8_t aHeader[18] = { };
    aHeader[2] = uint8_t(m == 1 ? (bRunLength ? 11 : 3) : (bRunLength ? 10 : 2));
    PutLE16(aHeader + 12, w);
    PutLE16(aHeader + 14, h);
    aHeader[16] = uint8_t(8 * m);
    o.Put(aHeader, sizeof(aHeader));

    bAsIs = bAsIs || m < 3;
    auto PutPixels = [&]( const uint8_t *p, uint32_t n ) {
        if (bAsIs) { o.Put(p, uint64_t(n) * m); return; }
        for (uint32_t i = 0; i < n; ++i, p += m)
        {
            const uint8_t a[4] = { p[2], p[1], p[0], m == 4 ? p[3] : uint8_t(0) };
            o.Put(a, m);
        }
    };
    const size_t iRow = size_t(w) * m;
    const uint64_t iRowBound = uint64_t(w) * m + (w + 127) / 128;
    for (uint32_t y = 0; y < h && !o.bFull; ++y)
    {
        const uint8_t *pRow = pSrc + y * iRow;
        // Unchecked writes while the row's worst case fits in what is left
        if (o.iCapacity - o.n >= iRowBound)
        {
            uint8_t *d = o.p + o.n;
            if (!bRunLength) d = WritePixels(d, pRow, w, m, bAsIs);
            else             d = m == 3 ? PackRow<3>(d, pRow, w, m, bAsIs) : PackRow<1>(d, pRow, w, m, bAsIs);
            o.n = uint64_t(d - o.p);
            continue;
        }
        if (!bRunLength) { PutPixels(pRow, w); continue; }
        auto Same = [&]( uint32_t a, uint32_t b ) { return std::memcmp(pRow + size_t(a) * m, pRow + size_t(b) * m, m) == 0; };
        uint32_t x = 0;
        while (x < w)
        {
            uint32_t r = 1;
            while (x + r < w && r < 128 && Same(x + r, x)) ++r;
            if (r >= 2)
            {
                o.Byte(uint8_t(0x80 | (r - 1)));
                PutPixels(pRow + size_t(x) * m, 1);
                x += r;
                continue;
            }
            // Pixels that start no run, at most 128 together.
            const uint32_t iStart = x;
            uint32_t n = 0;
            while (x < w && n < 128 && !(x + 1 < w && Same(x + 1, x))) { ++x; ++n; }
            o.Byte(uint8_t(n - 1));
            PutPixels(pRow + size_t(iStart) * m, n);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGA

bool ImageUtils::ReadHeaderInfosTGA( const char *pPath, uint32_t &w, uint32_t &h, uint32_t &m )
{
    File oFile;
    if (!LoadWhole(pPath, oFile)) return false;
    return ReadHeaderInfosTGA(DataOf(oFile), oFile.GetLength(), w, h, m);
}

bool ImageUtils::ReadHeaderInfosTGA( const uint8_t *p, uint32_t iSize, uint32_t &w, uint32_t &h, uint32_t &m )
{
    if (p == nullptr || iSize < ImageFile::kTGAHeaderSize) return false;
    w = uint32_t(p[12]) | uint32_t(p[13]) << 8;
    h = uint32_t(p[14]) | uint32_t(p[15]) << 8;
    m = p[16] / 8u;
    return true;
}

bool ImageUtils::DecompressTGA( const uint8_t *p, uint32_t iSize, uint32_t w, uint32_t h, uint8_t *pDst )
{
    // True-colour images only: the output holds 3 or 4 bytes per pixel.
    if (p == nullptr || iSize == 0 || w == 0 || h == 0 || pDst == nullptr) return false;
    ImageFile::TGAInfo o;
    if (!ImageFile::ReadTGAHeader(p, iSize, o) || o.iWidth != w || o.iHeight != h) return false;
    if (ImageFile::CheckTGA(o) != ImageFile::kResultOK) return false;
    return ImageFile::DecodeTGA(o, pDst);
}

bool ImageUtils::CompressTGA( uint32_t w, uint32_t h, uint32_t m, const uint8_t *pSrc, uint8_t *pDst, uint32_t &ioSize,
                              bool bRunLength, bool bAlreadyBGR )
{
    if ((m != 3 && m != 4) || pSrc == nullptr || pDst == nullptr || w > 0xFFFF || h > 0xFFFF) return false;
    Sink o { pDst, ioSize };
    EncodeTGA(w, h, m, pSrc, bRunLength, bAlreadyBGR, o);
    if (o.bFull) return false;
    ioSize = uint32_t(o.n);
    return true;
}

bool ImageUtils::WriteTGA( const char *pPath, uint32_t w, uint32_t h, uint32_t m, const uint8_t *pSrc, bool bRunLength, bool bAlreadyBGR )
{
    if (pPath == nullptr || pSrc == nullptr || (m != 1 && m != 3 && m != 4) || w > 0xFFFF || h > 0xFFFF) return false;
    const uint64_t iBound = TGABound(w, h, m);
    uint8_t *pOut = nullptr;
    if (iBound > 0xFFFFFFF0u || !Memory::AllocSizedBlock(uint32_t(iBound), pOut)) return false;
    Sink o { pOut, iBound };
    EncodeTGA(w, h, m, pSrc, bRunLength, bAlreadyBGR, o);
    File oFile;
    const bool bOK = !o.bFull && oFile.OpenForSave(pPath, true);
    if (bOK)
    {
        oFile.WriteBuffer(pOut, 1, uint32_t(o.n));
        oFile.Close();
    }
    Memory::FreeSizedBlock(pOut);
    return bOK;
}

bool ImageUtils::WriteTGAMetaData( const char *pPath, uint32_t iValue )
{
    File oFile;
    if (!LoadWhole(pPath, oFile)) return false;
    ImageFile::TGAInfo o;
    if (!ImageFile::ReadTGAHeader(DataOf(oFile), oFile.GetLength(), o) || ImageFile::CheckTGA(o) != ImageFile::kResultOK) return false;
    const uint32_t m = o.BytesPerPixel();
    const uint64_t iPixels = uint64_t(o.iWidth) * o.iHeight * m;
    const uint64_t iBound = TGABound(o.iWidth, o.iHeight, m) + 7 + 26;
    uint8_t *pPixels = nullptr, *pOut = nullptr;
    bool bOK = iBound <= 0xFFFFFFF0u && Memory::AllocSizedBlock(uint32_t(iPixels), pPixels)
            && Memory::AllocSizedBlock(uint32_t(iBound), pOut) && ImageFile::DecodeTGA(o, pPixels);
    oFile.Close();
    if (bOK)
    {
        Sink s { pOut, iBound };
        EncodeTGA(o.iWidth, o.iHeight, m, pPixels, true, false, s);
        if (iValue > 1)
        {
            // The block, then the footer that points at it.
            uint8_t aBlock[7] = { 'V', 'L', 'M', 'X', 0, 0, 0 };
            PutLE16(aBlock + 5, iValue);
            const uint32_t iOffset = uint32_t(s.n);
            s.Put(aBlock, sizeof(aBlock));
            uint8_t aFooter[26] = { };
            PutLE32(aFooter + 4, iOffset);
            std::memcpy(aFooter + 8, "TRUEVISION-XFILE.", 18);
            s.Put(aFooter, sizeof(aFooter));
        }
        Buffer oOut;
        bOK = !s.bFull && oOut.AddData(uint32_t(s.n), pOut) && oOut.DumpToFile(pPath);
    }
    Memory::FreeSizedBlock(pPixels);
    Memory::FreeSizedBlock(pOut);
    return bOK;
}

bool ImageUtils::ReadTGAMetaData( const char *pPath, uint32_t &iValue )
{
    File oFile;
    if (!LoadWhole(pPath, oFile)) return false;
    const uint8_t *p = DataOf(oFile);
    const uint32_t n = oFile.GetLength();
    // The tag 33 bytes before the end, its value 28 bytes before it; the footer is not checked.
    if (n < 33 || std::memcmp(p + n - 33, "VLMX", 4) != 0) return false;
    iValue = uint32_t(p[n - 28]) | uint32_t(p[n - 27]) << 8;
    return true;
}

// ---------------------------------------------------------------------------------------------
// DDS and DDZ

bool ImageUtils::ReadHeaderInfosDDS( const char *pPath, uint32_t &w, uint32_t &h, uint32_t &m )
{
    File oFile;
    if (!LoadWhole(pPath, oFile)) return false;
    return ReadHeaderInfosDDS(DataOf(oFile), oFile.GetLength(), w, h, m);
}

bool ImageUtils::ReadHeaderInfosDDS( const uint8_t *p, uint32_t iSize, uint32_t &w, uint32_t &h, uint32_t &m )
{
    uint32_t iFormat = 0, iMips = 0;
    return ReadHeaderInfosDDS(p, iSize, w, h, m, iFormat, iMips);
}

bool ImageUtils::ReadHeaderInfosDDS( const uint8_t *p, uint32_t iSize, uint32_t &w, uint32_t &h, uint32_t &m,
                                     uint32_t &iFormat, uint32_t &iMipCount )
{
    // Header only; the 16-bit formats are not read here.
    ImageFile::Info o;
    const ImageFile::Result r = ImageFile::ReadDDS(p, iSize, false, o);
    if ((r != ImageFile::kResultOK && r != ImageFile::kResultBadSize) || o.iDDSCode == 8 || o.iDDSCode == 9) return false;
    static const uint8_t aFormats[8] = { 0, 11, 0, 12, 0, 13, 1, 7 };
    w = o.iWidth;
    h = o.iHeight;
    m = o.iBytesPerPixel;
    iFormat = aFormats[o.iDDSCode];
    iMipCount = std::max<uint32_t>(o.iFileMipCount, 1);
    return true;
}

bool ImageUtils::DecompressDDS( const uint8_t *p, uint32_t iSize, uint32_t, uint32_t, uint8_t *pDst )
{
    // Level 0 only, rows in the file's order.
    ImageFile::Info o;
    const ImageFile::Result r = ImageFile::ReadDDS(p, iSize, false, o);
    if ((r != ImageFile::kResultOK && r != ImageFile::kResultBadSize) || pDst == nullptr) return false;
    if (o.iDDSCode == 8 || o.iDDSCode == 9 || o.iWidth == 0 || o.iHeight == 0 || o.iWidth > 0xFFFF || o.iHeight > 0xFFFF) return false;
    const uint64_t iLevel0 = GFXTexture::ComputeLevelBytes(o.eFormat, o.iWidth, o.iHeight, 1);
    if (o.iPayloadBytes < iLevel0) return false;
    const uint16_t w = uint16_t(o.iWidth), h = uint16_t(o.iHeight);
    switch (o.iDDSCode)
    {
    case 1: return DecompressDXT1(w, h, o.pPayload, iLevel0, pDst, kPixelFormatR8G8B8);
    case 3: return DecompressDXT3(w, h, o.pPayload, iLevel0, pDst, kPixelFormatR8G8B8A8);
    case 5: return DecompressDXT5(w, h, o.pPayload, iLevel0, pDst, kPixelFormatR8G8B8A8);
    case 6: return Convert(w, h, o.pPayload, kPixelFormatB8G8R8, pDst, kPixelFormatR8G8B8);
    default:
        // B, G, R, A to R, G, B, A here: Convert takes no source of that layout
        CopySwapped4(pDst, o.pPayload, size_t(w) * h);
        return true;
    }
}

bool ImageUtils::ReadHeaderInfosDDZ( const char *pPath, uint32_t &w, uint32_t &h, uint32_t & )
{
    File oFile;
    if (!LoadWhole(pPath, oFile)) return false;
    if (ReadHeaderInfosDDZ(DataOf(oFile), oFile.GetLength(), w, h)) return true;
    Log::WarningF(3, "The file \"%s\" doesn't appear to be a valid .ddz file !", pPath);
    return false;
}

bool ImageUtils::ReadHeaderInfosDDZ( const uint8_t *p, uint32_t n, uint32_t &w, uint32_t &h )
{
    if (p == nullptr || n < 20 || std::memcmp(p, "DDZ ", 4) != 0) return false;
    h = uint32_t(p[12]) | uint32_t(p[13]) << 8 | uint32_t(p[14]) << 16 | uint32_t(p[15]) << 24;
    w = uint32_t(p[16]) | uint32_t(p[17]) << 8 | uint32_t(p[18]) << 16 | uint32_t(p[19]) << 24;
    return true;
}

// ---------------------------------------------------------------------------------------------
// PVR

bool ImageUtils::ReadHeaderInfosPVR( const char *pPath, uint32_t &w, uint32_t &h, uint32_t &m )
{
    File oFile;
    if (!LoadWhole(pPath, oFile)) return false;
    return ReadHeaderInfosPVR(DataOf(oFile), oFile.GetLength(), w, h, m);
}

bool ImageUtils::ReadHeaderInfosPVR( const uint8_t *p, uint32_t iSize, uint32_t &w, uint32_t &h, uint32_t &m )
{
    uint32_t iFormat = 0, iMips = 0;
    return ReadHeaderInfosPVR(p, iSize, w, h, m, iFormat, iMips);
}

bool ImageUtils::ReadHeaderInfosPVR( const uint8_t *p, uint32_t iSize, uint32_t &w, uint32_t &h, uint32_t &m,
                                     uint32_t &iFormat, uint32_t &iMipCount )
{
    // Header only: a version-3 file of another pixel format gives format 0 and true.
    if (p == nullptr || iSize < ImageFile::kPVRHeaderSize) return false;
    uint8_t aHeader[ImageFile::kPVRHeaderSize + 1] = { };
    std::memcpy(aHeader, p, ImageFile::kPVRHeaderSize);
    ImageFile::Info o;
    const ImageFile::Result r = ImageFile::ReadPVR(aHeader, sizeof(aHeader), false, o);
    if (r == ImageFile::kResultTooShort || r == ImageFile::kResultBadMagic) return false;
    w = o.iWidth;
    h = o.iHeight;
    m = o.iBytesPerPixel;
    if (ImageFile::IsPVRVersion3(p, iSize))
    {
        iFormat = o.eFormat;
        iMipCount = std::max<uint32_t>(o.iFileMipCount, 1);
    }
    else
    {
        const uint32_t iType = p[16];
        const bool bAlpha = m == 4, b2 = iType == 12 || iType == 24;
        iFormat = b2 ? (bAlpha ? GFXTexture::kFormatPVRTC2RGBA : GFXTexture::kFormatPVRTC2RGB)
                     : (bAlpha ? GFXTexture::kFormatPVRTC4RGBA : GFXTexture::kFormatPVRTC4RGB);
        iMipCount = std::max<uint32_t>(o.iFileMipCount, 1);
    }
    return true;
}

bool ImageUtils::DecompressPVR( const uint8_t *p, uint32_t iSize, uint32_t w, uint32_t h, uint8_t *pDst )
{
    ImageFile::Info o;
    const ImageFile::Result r = ImageFile::ReadPVR(p, iSize, false, o);
    if ((r != ImageFile::kResultOK && r != ImageFile::kResultBadSize) || o.eFormat == 0 || pDst == nullptr) return false;
    if (o.iWidth != w || o.iHeight != h || w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) return false;
    const bool b2 = o.eFormat == GFXTexture::kFormatPVRTC2RGB || o.eFormat == GFXTexture::kFormatPVRTC2RGBA;
    if (GFXTexture::HasAlphaChannel(o.eFormat)) return DecompressPVRTC(o.pPayload, o.iPayloadBytes, b2, w, h, pDst);
    // Without alpha through an R, G, B, A image.
    const uint64_t n = uint64_t(w) * h * 4;
    uint8_t *pTemp = nullptr;
    if (n > 0xFFFFFFF0u || !Memory::AllocSizedBlock(uint32_t(n), pTemp)) return false;
    const bool bOK = DecompressPVRTC(o.pPayload, o.iPayloadBytes, b2, w, h, pTemp)
                  && Convert(w, h, pTemp, kPixelFormatR8G8B8A8, pDst, kPixelFormatR8G8B8);
    Memory::FreeSizedBlock(pTemp);
    return bOK;
}

// ---------------------------------------------------------------------------------------------
// BMP and PPM

bool ImageUtils::DecompressBMP( const uint8_t *p, uint32_t iSize, uint32_t w, uint32_t h, uint8_t *pDst )
{
    // 24-bit uncompressed files only; rows B, G, R, top row first.
    if (p == nullptr || iSize == 0 || w == 0 || h == 0 || pDst == nullptr) return false;
    ImageFile::BMPInfo o;
    if (ImageFile::ReadBMP(p, iSize, o) != ImageFile::kResultOK || o.iWidth != w || o.iHeight != h) return false;
    const size_t iRow = size_t(w) * 3, iStride = (iRow + 3) & ~size_t(3);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(pDst + size_t(h - 1 - y) * iRow, p + o.iPixelOffset + y * iStride, iRow);
    return true;
}

uint64_t ImageUtils::GetBMPFileSize( uint32_t w, uint32_t h, uint32_t n )
{
    return ((uint64_t(w) * n + 3) & ~uint64_t(3)) * h + 54;
}

bool ImageUtils::CompressBMP( uint32_t w, uint32_t h, uint32_t m, const uint8_t *pSrc, uint32_t n, bool bSwapRedBlue,
                              uint8_t *pDst, uint32_t &ioSize )
{
    if (pSrc == nullptr || pDst == nullptr || (m != 3 && m != 4) || (n != 3 && n != 4) || w > 0xFFFF || h > 0xFFFF) return false;
    const uint64_t iStride = (uint64_t(w) * n + 3) & ~uint64_t(3);
    const uint64_t iFile = GetBMPFileSize(w, h, n);
    if (iFile > ioSize) return false;
    uint8_t *q = pDst;
    std::memset(q, 0, 54);
    // The header's sizes count the padded rows.
    q[0] = 'B'; q[1] = 'M';
    PutLE32(q + 2, uint32_t(iFile));
    PutLE32(q + 10, 54);
    PutLE32(q + 14, 40);
    PutLE32(q + 18, w);
    PutLE32(q + 22, h);
    PutLE16(q + 26, 1);
    PutLE16(q + 28, uint16_t(n * 8));
    PutLE32(q + 34, uint32_t(iFile - 54));
    const uint32_t r = bSwapRedBlue ? 2 : 0, b = bSwapRedBlue ? 0 : 2;
    for (uint32_t y = 0; y < h; ++y)
    {
        const uint8_t *s = pSrc + size_t(y) * w * m;
        uint8_t *d = q + 54 + y * iStride;
        if (m == n)
            d = WritePixels(d, s, w, m, !bSwapRedBlue);
        else if (n == 3)
            for (uint32_t x = 0; x < w; ++x, s += m, d += 3) { d[0] = s[r]; d[1] = s[1]; d[2] = s[b]; }
        else
            for (uint32_t x = 0; x < w; ++x, s += m, d += 4) { d[0] = s[r]; d[1] = s[1]; d[2] = s[b]; d[3] = m == 4 ? s[3] : 255; }
        std::memset(d, 0, size_t(iStride - uint64_t(w) * n));
    }
    ioSize = uint32_t(iFile);
    return true;
}

bool ImageUtils::WriteBMP( const char *pPath, uint32_t w, uint32_t h, uint32_t m, const uint8_t *pSrc )
{
    if (pPath == nullptr || pSrc == nullptr || (m != 3 && m != 4) || w > 0xFFFF || h > 0xFFFF) return false;
    const uint64_t iFile = GetBMPFileSize(w, h, 3);
    if (iFile > 0xFFFFFFF0u) return false;
    Buffer oOut;
    if (!oOut.Reserve(uint32_t(iFile)) || !oOut.SetDataSize(uint32_t(iFile))) return false;
    uint32_t iSize = uint32_t(iFile);
    return CompressBMP(w, h, m, pSrc, 3, true, oOut.GetData(), iSize) && oOut.DumpToFile(pPath);
}

bool ImageUtils::WritePPM( const char *pPath, uint32_t w, uint32_t h, uint32_t, const uint8_t *pSrc )
{
    if (pPath == nullptr || (pSrc == nullptr && uint64_t(w) * h != 0)) return false;
    char aHeader[48];
    const int n = std::snprintf(aHeader, sizeof(aHeader), "P6\n%d %d\n255\n", int(w), int(h));
    const uint64_t iBytes = uint64_t(w) * h * 3;
    if (n <= 0 || iBytes + uint64_t(n) > 0xFFFFFFF0u) return false;
    Buffer oOut;
    if (!oOut.AddData(uint32_t(n), aHeader) || (iBytes && !oOut.AddData(uint32_t(iBytes), pSrc))) return false;
    return oOut.DumpToFile(pPath);
}

}} // namespace Corvane::EngineCore
