// Block decoders of ImageUtils: S3TC (DXT1, DXT3, DXT5), ETC1 and PVRTC into plain pixels. One pass
// over the blocks into the caller's buffer; nothing is allocated.
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Corvane { namespace EngineCore {

static_assert(std::endian::native == std::endian::little, "output pixels are stored as little-endian words");

namespace {

// Byte positions of an output layout; iA is the alpha or ignored byte (bX: ignored, written 255).
struct OutLayout
{
    uint8_t iSize, iR, iG, iB, iA;
    bool    bAlpha, bX;
};

const OutLayout kOutLayouts[11] = {
    { 0, 0, 0, 0, 0, false, false },
    { 3, 0, 1, 2, 0, false, false },    // R G B
    { 3, 2, 1, 0, 0, false, false },    // B G R
    { 4, 0, 1, 2, 3, true,  false },    // R G B A
    { 4, 0, 1, 2, 3, false, true  },    // R G B X
    { 4, 2, 1, 0, 3, true,  false },    // B G R A
    { 4, 2, 1, 0, 3, false, true  },    // B G R X
    { 4, 1, 2, 3, 0, true,  false },    // A R G B
    { 4, 1, 2, 3, 0, false, true  },    // X R G B
    { 4, 3, 2, 1, 0, true,  false },    // A B G R
    { 4, 3, 2, 1, 0, false, true  },    // X B G R
};

inline uint16_t Read16( const uint8_t *p ) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Read32( const uint8_t *p ) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
inline uint32_t Read32BE( const uint8_t *p ) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]); }

enum S3TCKind { kDXT1, kDXT3, kDXT5 };

// Four colours of a block as output pixels in little-endian words (the low three bytes used for
// 3-byte layouts); the alpha byte is 0 for layouts with alpha, 255 for an ignored byte and for DXT1.
[[gnu::always_inline]] inline void BuildPalette( const uint8_t *pColorBlock, bool bDXT1Rules, const OutLayout &o, uint32_t aOut[4] )
{
    const uint32_t c0 = Read16(pColorBlock), c1 = Read16(pColorBlock + 2);
    // 5-6-5 expansion without replication: the low bits stay zero.
    const uint32_t r0 = (c0 >> 8) & 0xF8, g0 = (c0 >> 3) & 0xFC, b0 = (c0 << 3) & 0xFF;
    const uint32_t r1 = (c1 >> 8) & 0xF8, g1 = (c1 >> 3) & 0xFC, b1 = (c1 << 3) & 0xFF;
    uint32_t r[4] = { r0, r1 }, g[4] = { g0, g1 }, b[4] = { b0, b1 };
    if (!bDXT1Rules || c0 > c1)
    {
        r[2] = (2 * r0 + r1 + 1) / 3; g[2] = (2 * g0 + g1 + 1) / 3; b[2] = (2 * b0 + b1 + 1) / 3;
        r[3] = (r0 + 2 * r1 + 1) / 3; g[3] = (g0 + 2 * g1 + 1) / 3; b[3] = (b0 + 2 * b1 + 1) / 3;
    }
    else
    {
        r[2] = (r0 + r1) / 2; g[2] = (g0 + g1) / 2; b[2] = (b0 + b1) / 2;
        r[3] = g[3] = b[3] = 0;
    }
    const uint32_t iAlpha = (o.bX || (o.bAlpha && bDXT1Rules)) ? 255u << (8 * o.iA) : 0;
    for (int i = 0; i < 4; ++i) aOut[i] = (r[i] << (8 * o.iR)) | (g[i] << (8 * o.iG)) | (b[i] << (8 * o.iB)) | iAlpha;
}

// Sixteen alpha values of a DXT3 or DXT5 block, pixel 0 first.
[[gnu::always_inline]] inline void DecodeAlpha( const uint8_t *pAlphaBlock, S3TCKind eKind, uint8_t aAlpha[16] )
{
    if (eKind == kDXT3)
    {
        for (int i = 0; i < 16; ++i) aAlpha[i] = uint8_t(((pAlphaBlock[i >> 1] >> ((i & 1) * 4)) & 0xF) * 17);
        return;
    }
    const uint32_t a0 = pAlphaBlock[0], a1 = pAlphaBlock[1];
    uint32_t aPalette[8] = { a0, a1 };
    if (a0 > a1)
        for (uint32_t i = 1; i <= 6; ++i) aPalette[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    else
    {
        for (uint32_t i = 1; i <= 4; ++i) aPalette[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        aPalette[6] = 0;
        aPalette[7] = 255;
    }
    uint64_t iBits = 0;
    for (int i = 0; i < 6; ++i) iBits |= uint64_t(pAlphaBlock[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) aAlpha[i] = uint8_t(aPalette[(iBits >> (3 * i)) & 7]);
}

template<uint32_t kPixelSize, S3TCKind eKind>
void DecodeS3TCBlocks( uint32_t iWidth, uint32_t iHeight, const uint8_t *pBlocks, const OutLayout &o, uint8_t *pDst )
{
    const uint32_t iBlockSize = eKind == kDXT1 ? 8 : 16;
    const uint32_t iBlocksX = (iWidth + 3) / 4, iBlocksY = (iHeight + 3) / 4;
    const bool bWriteAlpha = eKind != kDXT1 && o.bAlpha;
    const size_t iRowBytes = size_t(iWidth) * kPixelSize;
    for (uint32_t by = 0; by < iBlocksY; ++by)
    {
        const uint32_t iRows = std::min<uint32_t>(4, iHeight - by * 4);
        for (uint32_t bx = 0; bx < iBlocksX; ++bx, pBlocks += iBlockSize)
        {
            const uint32_t iCols = std::min<uint32_t>(4, iWidth - bx * 4);
            const uint8_t *pColor = eKind == kDXT1 ? pBlocks : pBlocks + 8;
            uint32_t aPalette[4];
            BuildPalette(pColor, eKind == kDXT1, o, aPalette);
            uint8_t aAlpha[16];
            if (bWriteAlpha) DecodeAlpha(pBlocks, eKind, aAlpha);
            const uint32_t iIndices = Read32(pColor + 4);
            const uint32_t iAlphaShift = 8u * o.iA;
            uint8_t *pRow = pDst + size_t(by) * 4 * iRowBytes + size_t(bx) * 4 * kPixelSize;
            for (uint32_t y = 0; y < iRows; ++y, pRow += iRowBytes)
                for (uint32_t x = 0; x < iCols; ++x)
                {
                    const uint32_t i = y * 4 + x;
                    uint32_t v = aPalette[(iIndices >> (2 * i)) & 3];
                    if (bWriteAlpha) v |= uint32_t(aAlpha[i]) << iAlphaShift;
                    std::memcpy(pRow + kPixelSize * x, &v, kPixelSize);
                }
        }
    }
}

bool DecompressS3TC( S3TCKind eKind, uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                     uint8_t *pDst, ImageUtils::PixelFormat eFormat )
{
    if (eFormat < 1 || eFormat > 10) return false;
    if (iWidth == 0 || iHeight == 0) return true;
    const uint64_t iNeeded = uint64_t((iWidth + 3) / 4) * ((iHeight + 3) / 4) * (eKind == kDXT1 ? 8 : 16);
    if (pBlocks == nullptr || pDst == nullptr || iBlockBytes < iNeeded) return false;
    const OutLayout &o = kOutLayouts[eFormat];
    switch (eKind * 2 + (o.iSize == 4))
    {
    case 0:  DecodeS3TCBlocks<3, kDXT1>(iWidth, iHeight, pBlocks, o, pDst); break;
    case 1:  DecodeS3TCBlocks<4, kDXT1>(iWidth, iHeight, pBlocks, o, pDst); break;
    case 2:  DecodeS3TCBlocks<3, kDXT3>(iWidth, iHeight, pBlocks, o, pDst); break;
    case 3:  DecodeS3TCBlocks<4, kDXT3>(iWidth, iHeight, pBlocks, o, pDst); break;
    case 4:  DecodeS3TCBlocks<3, kDXT5>(iWidth, iHeight, pBlocks, o, pDst); break;
    default: DecodeS3TCBlocks<4, kDXT5>(iWidth, iHeight, pBlocks, o, pDst); break;
    }
    return true;
}

// ---- ETC1 ----

const int kETC1Modifiers[8][4] = {
    { 2, 8, -2, -8 }, { 5, 17, -5, -17 }, { 9, 29, -9, -29 }, { 13, 42, -13, -42 },
    { 18, 60, -18, -60 }, { 24, 80, -24, -80 }, { 33, 106, -33, -106 }, { 47, 183, -47, -183 },
};

inline uint8_t Clamp255( int v ) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// One 4 x 4 block into R, G, B bytes at pDst, rows iRowBytes apart.
void DecodeETC1Block( const uint8_t *pBlock, uint8_t *pDst, size_t iRowBytes )
{
    const uint32_t hi = Read32BE(pBlock), lo = Read32BE(pBlock + 4);
    int aBase[2][3];
    if (hi & 2)
    {
        // Differential: a 5-bit base and a signed 3-bit offset per channel.
        for (int c = 0; c < 3; ++c)
        {
            const int iShift = 27 - 8 * c;
            const int v = int((hi >> iShift) & 0x1F);
            int d = int((hi >> (iShift - 3)) & 7);
            if (d >= 4) d -= 8;
            const int v2 = (v + d) & 0x1F;
            aBase[0][c] = (v << 3) | (v >> 2);
            aBase[1][c] = (v2 << 3) | (v2 >> 2);
        }
    }
    else
    {
        // Individual: two 4-bit colours per channel.
        for (int c = 0; c < 3; ++c)
        {
            const int iShift = 28 - 8 * c;
            aBase[0][c] = int((hi >> iShift) & 0xF) * 17;
            aBase[1][c] = int((hi >> (iShift - 4)) & 0xF) * 17;
        }
    }
    const int *aTables[2] = { kETC1Modifiers[(hi >> 5) & 7], kETC1Modifiers[(hi >> 2) & 7] };
    const bool bFlip = (hi & 1) != 0;
    for (uint32_t x = 0; x < 4; ++x)
        for (uint32_t y = 0; y < 4; ++y)
        {
            // Pixels are numbered column by column; the index's high bit is in the upper half.
            const uint32_t i = x * 4 + y;
            const uint32_t iIndex = (((lo >> (16 + i)) & 1) << 1) | ((lo >> i) & 1);
            const int s = bFlip ? (y >= 2) : (x >= 2);
            const int m = aTables[s][iIndex];
            uint8_t *p = pDst + y * iRowBytes + x * 3;
            p[0] = Clamp255(aBase[s][0] + m);
            p[1] = Clamp255(aBase[s][1] + m);
            p[2] = Clamp255(aBase[s][2] + m);
        }
}

// ---- PVRTC ----

// Block index in the twiddled order: y bits at even positions, x bits at odd ones up to the
// smaller side, the larger index's remaining bits above.
uint64_t Twiddle( uint32_t iSizeX, uint32_t iSizeY, uint32_t x, uint32_t y )
{
    const uint32_t iMin = std::min(iSizeX, iSizeY);
    uint64_t iRest = iSizeY < iSizeX ? x : y;
    uint64_t r = 0;
    uint32_t iShift = 0;
    for (uint32_t iBit = 1; iBit < iMin && iShift < 31; iBit <<= 1, ++iShift)
    {
        if (y & iBit) r |= uint64_t(1) << (2 * iShift);
        if (x & iBit) r |= uint64_t(2) << (2 * iShift);
    }
    return r | ((iRest >> iShift) << (2 * iShift));
}

// Colours A and B of one block as 5-bit red, green, blue and 4-bit alpha.
struct PVRTCBlock
{
    int     aA[4], aB[4];
    uint8_t aMod[4][8];     // modulation index 0 to 3 per pixel (stored pixels only, for 2 bits)
    bool    bModeBit;       // punch-through (4 bits) or interpolated modulation (2 bits)
    uint8_t iSubMode;       // 2 bits interpolated: 1 both neighbours, 2 horizontal, 3 vertical
};

void UnpackColor( uint32_t v, bool bColorA, int aOut[4] )
{
    if (v & 0x8000)
    {
        aOut[0] = int((v >> 10) & 0x1F);
        aOut[1] = int((v >> 5) & 0x1F);
        aOut[2] = bColorA ? int((v & 0x1E) | ((v & 0x1E) >> 4)) : int(v & 0x1F);
        aOut[3] = 0xF;
    }
    else
    {
        aOut[3] = int((v >> 11) & 0xE);
        aOut[0] = int(((v >> 7) & 0x1E) | ((v >> 11) & 1));
        aOut[1] = int(((v >> 3) & 0x1E) | ((v >> 7) & 1));
        aOut[2] = bColorA ? int(((v & 0xE) << 1) | ((v & 0xE) >> 2)) : int(((v & 0xF) << 1) | ((v & 0xF) >> 3));
    }
}

void UnpackPVRTCBlock( const uint8_t *p, bool b2Bits, PVRTCBlock &o )
{
    uint32_t iMod = Read32(p);
    const uint32_t iColor = Read32(p + 4);
    UnpackColor(iColor >> 16, false, o.aB);
    UnpackColor(iColor & 0xFFFF, true, o.aA);
    o.bModeBit = (iColor & 1) != 0;
    o.iSubMode = 0;
    if (!b2Bits)
    {
        for (int i = 0; i < 16; ++i) o.aMod[i >> 2][i & 3] = uint8_t((iMod >> (2 * i)) & 3);
        return;
    }
    if (!o.bModeBit)
    {
        // One bit per pixel: index 0 or 3.
        for (int i = 0; i < 32; ++i) o.aMod[i >> 3][i & 7] = uint8_t(((iMod >> i) & 1) * 3);
        return;
    }
    // Two bits per stored (checkerboard) pixel; bit 0 chooses one-direction interpolation and the
    // bit of the middle pixel which direction, both bits then standing in for that pixel's value.
    o.iSubMode = 1;
    if (iMod & 1)
    {
        o.iSubMode = (iMod & (1u << 20)) ? 3 : 2;
        iMod = (iMod & ~1u) | ((iMod >> 20) & 1);
    }
    iMod = (iMod & ~2u) | (((iMod >> 21) & 1) << 1);
    std::memset(o.aMod, 0, sizeof(o.aMod));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if (((x ^ y) & 1) == 0)
            {
                o.aMod[y][x] = uint8_t(iMod & 3);
                iMod >>= 2;
            }
}

const int kModWeights[4] = { 0, 3, 5, 8 };

} // namespace

bool ImageUtils::DecompressDXT1( uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                                 uint8_t *pDst, PixelFormat eDstFormat )
{
    return DecompressS3TC(kDXT1, iWidth, iHeight, pBlocks, iBlockBytes, pDst, eDstFormat);
}

bool ImageUtils::DecompressDXT3( uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                                 uint8_t *pDst, PixelFormat eDstFormat )
{
    return DecompressS3TC(kDXT3, iWidth, iHeight, pBlocks, iBlockBytes, pDst, eDstFormat);
}

bool ImageUtils::DecompressDXT5( uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                                 uint8_t *pDst, PixelFormat eDstFormat )
{
    return DecompressS3TC(kDXT5, iWidth, iHeight, pBlocks, iBlockBytes, pDst, eDstFormat);
}

bool ImageUtils::DecompressETC1( uint16_t iWidth, uint16_t iHeight, const uint8_t *pBlocks, uint64_t iBlockBytes,
                                 uint8_t *pDst, PixelFormat )
{
    const uint32_t iBlocksX = iWidth / 4u, iBlocksY = iHeight / 4u;
    if (iBlocksX == 0 || iBlocksY == 0) return true;
    if (pBlocks == nullptr || pDst == nullptr || iBlockBytes < uint64_t(iBlocksX) * iBlocksY * 8) return false;
    const size_t iRowBytes = size_t(iWidth) * 3;
    for (uint32_t by = 0; by < iBlocksY; ++by)
        for (uint32_t bx = 0; bx < iBlocksX; ++bx, pBlocks += 8)
            DecodeETC1Block(pBlocks, pDst + size_t(by) * 4 * iRowBytes + size_t(bx) * 12, iRowBytes);
    return true;
}

bool ImageUtils::DecompressPVRTC( const uint8_t *pBlocks, uint64_t iBlockBytes, bool b2Bits, uint32_t iWidth, uint32_t iHeight,
                                  uint8_t *pDst )
{
    if (iWidth == 0 || iHeight == 0) return true;
    const uint32_t W = b2Bits ? 8 : 4, H = 4;
    const uint32_t iGridX = std::max<uint32_t>(2, iWidth / W), iGridY = std::max<uint32_t>(2, iHeight / H);
    // The twiddled index grows with x and with y: the last block is the furthest one read.
    if (pBlocks == nullptr || pDst == nullptr || iBlockBytes / 8 <= Twiddle(iGridX, iGridY, iGridX - 1, iGridY - 1)) return false;

    // Each tile lies between the centres of four neighbouring blocks P (top left), Q, R and S and is
    // interpolated between them; its pixels are the lower right quarter of P, the lower left of Q,
    // the upper right of R and the upper left of S (wrapping at the image's edges). Pixels that the
    // grid covers beyond the image (grids of at least 2 x 2 blocks) are not written.
    const int D = int(W * H);
    const uint64_t iGridWidth = uint64_t(iGridX) * W, iGridHeight = uint64_t(iGridY) * H;
    PVRTCBlock aBlocks[4];
    for (uint32_t ty = 0; ty < iGridY; ++ty)
        for (uint32_t tx = 0; tx < iGridX; ++tx)
        {
            const uint32_t x1 = (tx + 1) % iGridX, y1 = (ty + 1) % iGridY;
            UnpackPVRTCBlock(pBlocks + 8 * Twiddle(iGridX, iGridY, tx, ty), b2Bits, aBlocks[0]);
            UnpackPVRTCBlock(pBlocks + 8 * Twiddle(iGridX, iGridY, x1, ty), b2Bits, aBlocks[1]);
            UnpackPVRTCBlock(pBlocks + 8 * Twiddle(iGridX, iGridY, tx, y1), b2Bits, aBlocks[2]);
            UnpackPVRTCBlock(pBlocks + 8 * Twiddle(iGridX, iGridY, x1, y1), b2Bits, aBlocks[3]);

            // Modulation index of a pixel in the 2W x 2H neighbourhood of the four blocks.
            auto Stored = [&]( int lx, int ly ) -> int {
                return aBlocks[(ly >= int(H)) * 2 + (lx >= int(W))].aMod[ly % H][lx % W];
            };
            for (uint32_t j = 0; j < H; ++j)
            {
                const uint64_t py = (uint64_t(ty) * H + H / 2 + j) % iGridHeight;
                if (py >= iHeight) continue;
                for (uint32_t i = 0; i < W; ++i)
                {
                    const uint64_t px = (uint64_t(tx) * W + W / 2 + i) % iGridWidth;
                    if (px >= iWidth) continue;
                    const int lx = int(W / 2 + i), ly = int(H / 2 + j);
                    const PVRTCBlock &oOwn = aBlocks[(ly >= int(H)) * 2 + (lx >= int(W))];

                    int iMod = 0;
                    bool bPunch = false;
                    if (!b2Bits)
                    {
                        const int k = Stored(lx, ly);
                        if (oOwn.bModeBit) { iMod = k == 0 ? 0 : k == 3 ? 8 : 4; bPunch = k == 2; }
                        else iMod = kModWeights[k];
                    }
                    else if (oOwn.iSubMode == 0 || ((lx ^ ly) & 1) == 0) iMod = kModWeights[Stored(lx, ly)];
                    else if (oOwn.iSubMode == 1)
                        iMod = (kModWeights[Stored(lx, ly - 1)] + kModWeights[Stored(lx, ly + 1)]
                                + kModWeights[Stored(lx - 1, ly)] + kModWeights[Stored(lx + 1, ly)] + 2) / 4;
                    else if (oOwn.iSubMode == 2) iMod = (kModWeights[Stored(lx - 1, ly)] + kModWeights[Stored(lx + 1, ly)] + 1) / 2;
                    else iMod = (kModWeights[Stored(lx, ly - 1)] + kModWeights[Stored(lx, ly + 1)] + 1) / 2;

                    // Bilinear weights out of D = W x H, then widened to 8 bits as bit replication
                    // does: 5-bit v to (v << 3) + (v >> 2), 4-bit alpha to (v << 4) + v.
                    const int wP = int((W - i) * (H - j)), wQ = int(i * (H - j)), wR = int((W - i) * j), wS = int(i * j);
                    uint8_t *p = pDst + (py * iWidth + px) * 4;
                    for (int c = 0; c < 4; ++c)
                    {
                        const int a = wP * aBlocks[0].aA[c] + wQ * aBlocks[1].aA[c] + wR * aBlocks[2].aA[c] + wS * aBlocks[3].aA[c];
                        const int b = wP * aBlocks[0].aB[c] + wQ * aBlocks[1].aB[c] + wR * aBlocks[2].aB[c] + wS * aBlocks[3].aB[c];
                        int a8, b8;
                        if (c < 3) { a8 = (a * 8 + a / 4) / D; b8 = (b * 8 + b / 4) / D; }
                        else       { a8 = a * 17 / D;          b8 = b * 17 / D; }
                        p[c] = uint8_t((a8 * (8 - iMod) + b8 * iMod) / 8);
                    }
                    if (bPunch) p[3] = 0;
                }
            }
        }
    return true;
}

bool ImageUtils::CompressDXT1( uint32_t, uint32_t, uint32_t, const uint8_t *, uint8_t * )
{
    return false;
}

bool ImageUtils::CompressDXT5( uint32_t, uint32_t, uint32_t, const uint8_t *, uint8_t * )
{
    return false;
}

}} // namespace Corvane::EngineCore
