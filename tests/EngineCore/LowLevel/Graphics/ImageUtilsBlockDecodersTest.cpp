#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using Bytes = std::vector<uint8_t>;
using PF = ImageUtils::PixelFormat;
using RGB = std::array<int, 3>;
using RGBA = std::array<int, 4>;

namespace {

constexpr size_t kGuard = 16;
constexpr uint8_t kFill = 0xCD;

// Output with guard bytes on both sides; Pixels() is the part between them.
struct GuardedOutput
{
    explicit GuardedOutput( size_t n ) : a(n + 2 * kGuard, kFill), iSize(n) { }
    uint8_t *Pixels( )                  { return a.data() + kGuard; }
    bool GuardsIntact( ) const
    {
        for (size_t i = 0; i < kGuard; ++i)
            if (a[i] != kFill || a[kGuard + iSize + i] != kFill) return false;
        return true;
    }
    RGB Rgb( size_t iPixel ) const      { const uint8_t *p = &a[kGuard + iPixel * 3]; return { p[0], p[1], p[2] }; }
    RGBA Rgba( size_t iPixel ) const    { const uint8_t *p = &a[kGuard + iPixel * 4]; return { p[0], p[1], p[2], p[3] }; }
    Bytes a;
    size_t iSize;
};

// A colour block: two 5-6-5 colours and the 2-bit indices of pixels 0, 1, 2, ...
Bytes ColorBlock( uint16_t c0, uint16_t c1, std::initializer_list<uint32_t> aIndices )
{
    uint32_t iBits = 0, i = 0;
    for (uint32_t k : aIndices) iBits |= k << (2 * i++);
    ByteWriter w;
    w.U16(c0).U16(c1).U32(iBits);
    return w.Data();
}

} // namespace

TEST(ImageUtilsBlockDecoders, DXT1PalettesFollowBothRules)
{
    struct Case { uint16_t c0, c1; RGB a[4]; };
    const Case aCases[] = {
        { 0xF800, 0x001F, { { 248, 0, 0 }, { 0, 0, 248 }, { 165, 0, 83 }, { 83, 0, 165 } } },
        { 0x001F, 0xF800, { { 0, 0, 248 }, { 248, 0, 0 }, { 124, 0, 124 }, { 0, 0, 0 } } },
        // Equal colours take the second rule too; 5-6-5 widening leaves the low bits zero.
        { 0xFFFF, 0xFFFF, { { 248, 252, 248 }, { 248, 252, 248 }, { 248, 252, 248 }, { 0, 0, 0 } } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.c0);
        const Bytes oBlock = ColorBlock(c.c0, c.c1, { 0, 1, 2, 3 });
        GuardedOutput o(4 * 4 * 3);
        ASSERT_TRUE(ImageUtils::DecompressDXT1(4, 4, oBlock.data(), oBlock.size(), o.Pixels(), ImageUtils::kPixelFormatR8G8B8));
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(o.Rgb(i), c.a[i]) << "index " << i;
        EXPECT_EQ(o.Rgb(15), c.a[0]);
        EXPECT_TRUE(o.GuardsIntact());
    }
}

TEST(ImageUtilsBlockDecoders, DXT1WritesEveryOutputLayoutWithOpaqueAlpha)
{
    // Pixel 0 reads colour 2 of red and blue: R 165, B 83; alpha or the ignored byte 255.
    const Bytes oBlock = ColorBlock(0xF800, 0x001F, { 2 });
    const char *const aLayouts[11] = { "", "RGB", "BGR", "RGBA", "RGBX", "BGRA", "BGRX", "ARGB", "XRGB", "ABGR", "XBGR" };
    for (int f = 1; f <= 10; ++f)
    {
        SCOPED_TRACE(aLayouts[f]);
        const size_t n = std::string(aLayouts[f]).size();
        GuardedOutput o(16 * n);
        ASSERT_TRUE(ImageUtils::DecompressDXT1(4, 4, oBlock.data(), oBlock.size(), o.Pixels(), PF(f)));
        for (size_t k = 0; k < n; ++k)
        {
            const char c = aLayouts[f][k];
            EXPECT_EQ(o.Pixels()[k], c == 'R' ? 165 : c == 'G' ? 0 : c == 'B' ? 83 : 255) << c;
        }
        EXPECT_TRUE(o.GuardsIntact());
    }
}

TEST(ImageUtilsBlockDecoders, RefusesOtherOutputFormatsAndShortInput)
{
    const Bytes oBlocks(64, 0x5A);
    typedef bool (*Decoder)( uint16_t, uint16_t, const uint8_t *, uint64_t, uint8_t *, PF );
    struct Case { const char *pName; Decoder p; uint64_t iBlockSize; };
    const Case aCases[] = {
        { "DXT1", ImageUtils::DecompressDXT1, 8 },
        { "DXT3", ImageUtils::DecompressDXT3, 16 },
        { "DXT5", ImageUtils::DecompressDXT5, 16 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        GuardedOutput o(6 * 6 * 4);
        for (uint32_t f : { 0u, 11u, 255u }) EXPECT_FALSE(c.p(6, 6, oBlocks.data(), oBlocks.size(), o.Pixels(), PF(f)));
        // A 6 x 6 image reads 2 x 2 blocks: one byte less is refused.
        EXPECT_FALSE(c.p(6, 6, oBlocks.data(), 4 * c.iBlockSize - 1, o.Pixels(), ImageUtils::kPixelFormatR8G8B8A8));
        EXPECT_EQ(o.a, Bytes(o.a.size(), kFill));
        EXPECT_TRUE(c.p(6, 0, oBlocks.data(), 0, o.Pixels(), ImageUtils::kPixelFormatR8G8B8A8));
        EXPECT_TRUE(c.p(6, 6, oBlocks.data(), 4 * c.iBlockSize, o.Pixels(), ImageUtils::kPixelFormatR8G8B8A8));
        EXPECT_TRUE(o.GuardsIntact());
    }
    GuardedOutput o(4 * 4 * 3);
    EXPECT_FALSE(ImageUtils::DecompressETC1(4, 4, oBlocks.data(), 7, o.Pixels(), ImageUtils::kPixelFormatR8G8B8));
    EXPECT_FALSE(ImageUtils::DecompressPVRTC(oBlocks.data(), 31, false, 4, 4, o.Pixels()));
    EXPECT_EQ(o.a, Bytes(o.a.size(), kFill));
    EXPECT_FALSE(ImageUtils::CompressDXT1(4, 4, 3, oBlocks.data(), o.Pixels()));
    EXPECT_FALSE(ImageUtils::CompressDXT5(4, 4, 4, oBlocks.data(), o.Pixels()));
}

TEST(ImageUtilsBlockDecoders, DXT3DecodesEdgeBlocksCutAtTheImage)
{
    // 6 x 6 from 2 x 2 blocks; block b has alpha value b + 1 (x 17) everywhere and colour 1 (white)
    // at every index, so each pixel tells which block it came from.
    ByteWriter w;
    for (uint32_t b = 0; b < 4; ++b)
    {
        w.Fill(8, uint8_t((b + 1) * 0x11));
        w.Bytes(ColorBlock(0x0000, 0xFFFF, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }));
    }
    const Bytes oBlocks = w.Data();
    GuardedOutput o(6 * 6 * 4);
    ASSERT_TRUE(ImageUtils::DecompressDXT3(6, 6, oBlocks.data(), oBlocks.size(), o.Pixels(), ImageUtils::kPixelFormatR8G8B8A8));
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x)
        {
            const int b = int((y / 4) * 2 + x / 4);
            EXPECT_EQ(o.Rgba(y * 6 + x), (RGBA{ 248, 252, 248, (b + 1) * 17 })) << x << "," << y;
        }
    EXPECT_TRUE(o.GuardsIntact());
}

TEST(ImageUtilsBlockDecoders, DXT3AndDXT5AlwaysUseTheFourColourRule)
{
    // Colour 0 below colour 1: index 3 still interpolates (no black).
    ByteWriter w;
    w.Fill(8, 0xFF).Bytes(ColorBlock(0x001F, 0xF800, { 3 }));
    const Bytes oBlock = w.Data();
    for (auto p : { ImageUtils::DecompressDXT3, ImageUtils::DecompressDXT5 })
    {
        GuardedOutput o(16 * 4);
        ASSERT_TRUE(p(4, 4, oBlock.data(), oBlock.size(), o.Pixels(), ImageUtils::kPixelFormatR8G8B8A8));
        EXPECT_EQ(o.Rgba(0), (RGBA{ 165, 0, 83, 255 }));
    }
}

TEST(ImageUtilsBlockDecoders, DXT5AlphaPalettes)
{
    struct Case { uint8_t a0, a1; int aAlpha[8]; };
    const Case aCases[] = {
        { 255, 0, { 255, 0, 219, 182, 146, 109, 73, 36 } },
        { 0, 255, { 0, 255, 51, 102, 153, 204, 0, 255 } },
        { 10, 10, { 10, 10, 10, 10, 10, 10, 0, 255 } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(int(c.a0));
        // Pixels 0 to 7 take alpha indices 0 to 7 (3 bits each, pixel 0 lowest).
        uint64_t iBits = 0;
        for (uint64_t i = 0; i < 8; ++i) iBits |= i << (3 * i);
        ByteWriter w;
        w.U8(c.a0).U8(c.a1);
        for (int i = 0; i < 6; ++i) w.U8(uint8_t(iBits >> (8 * i)));
        w.Bytes(ColorBlock(0xFFFF, 0xFFFF, { }));
        const Bytes oBlock = w.Data();
        GuardedOutput o(16 * 4);
        ASSERT_TRUE(ImageUtils::DecompressDXT5(4, 4, oBlock.data(), oBlock.size(), o.Pixels(), ImageUtils::kPixelFormatA8R8G8B8));
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(o.Pixels()[i * 4], c.aAlpha[i]) << "index " << i;
        // Layouts with an ignored byte get 255 there, whatever the alpha.
        GuardedOutput x(16 * 4);
        ASSERT_TRUE(ImageUtils::DecompressDXT5(4, 4, oBlock.data(), oBlock.size(), x.Pixels(), ImageUtils::kPixelFormatX8R8G8B8));
        EXPECT_EQ(x.Pixels()[4 * 6], 255);
    }
}

namespace {

Bytes BigEndianBlock( uint32_t hi, uint32_t lo )
{
    return { uint8_t(hi >> 24), uint8_t(hi >> 16), uint8_t(hi >> 8), uint8_t(hi), uint8_t(lo >> 24), uint8_t(lo >> 16), uint8_t(lo >> 8), uint8_t(lo) };
}

uint32_t EtcIndices( std::initializer_list<std::pair<uint32_t, uint32_t>> aPixelIndex )
{
    // Pixel number x * 4 + y; index bit 1 in the upper half, bit 0 in the lower.
    uint32_t lo = 0;
    for (auto [iPixel, iIndex] : aPixelIndex) lo |= ((iIndex >> 1) << (16 + iPixel)) | ((iIndex & 1) << iPixel);
    return lo;
}

} // namespace

TEST(ImageUtilsBlockDecoders, ETC1HandComputedBlocks)
{
    // Individual mode: sub-block colours 8 and 4 (x 17 = 136 and 68) in every channel, tables 0
    // (2, 8) and 7 (47, 183).
    const uint32_t iIndividual = (8u << 28) | (4u << 24) | (8u << 20) | (4u << 16) | (8u << 12) | (4u << 8) | (0u << 5) | (7u << 2);
    const uint32_t lo = EtcIndices({ { 0, 3 }, { 12, 1 }, { 13, 3 }, { 8, 0 } });
    // Differential: red 16 and 16 - 4, green 0 and 0 + 3, blue 31 and 31; tables 0 and 1 (5, 17).
    const uint32_t iDiff = (16u << 27) | (4u << 24) | (0u << 19) | (3u << 16) | (31u << 11) | (0u << 8) | (0u << 5) | (1u << 2) | 2u;
    struct Case { const char *pName; uint32_t hi, lo; std::pair<uint32_t, RGB> aPixels[4]; };
    const Case aCases[] = {
        // Left half (x < 2) is sub-block 1.
        { "individual", iIndividual, lo, { { 0, { 128, 128, 128 } }, { 3, { 251, 251, 251 } }, { 7, { 0, 0, 0 } }, { 2, { 115, 115, 115 } } } },
        // Flipped: top half (y < 2) is sub-block 1.
        { "flipped", iIndividual | 1u, lo, { { 0, { 128, 128, 128 } }, { 3, { 144, 144, 144 } }, { 7, { 128, 128, 128 } }, { 2, { 138, 138, 138 } } } },
        // Colours widened 5 to 8 bits by replication (132, 0, 255 and 99, 24, 255), then clamped.
        { "differential", iDiff, EtcIndices({ { 15, 3 } }), { { 0, { 134, 2, 255 } }, { 15, { 82, 7, 238 } }, { 3, { 104, 29, 255 } }, { 12, { 134, 2, 255 } } } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const Bytes oBlock = BigEndianBlock(c.hi, c.lo);
        GuardedOutput o(16 * 3);
        // The format argument is not used: always 3 bytes per pixel.
        ASSERT_TRUE(ImageUtils::DecompressETC1(4, 4, oBlock.data(), oBlock.size(), o.Pixels(), ImageUtils::kPixelFormatR8G8B8A8));
        for (auto [iPixel, oColor] : c.aPixels) EXPECT_EQ(o.Rgb(iPixel), oColor) << "pixel " << iPixel;
        EXPECT_TRUE(o.GuardsIntact());
    }
}

TEST(ImageUtilsBlockDecoders, ETC1DecodesWholeBlocksOnly)
{
    const Bytes oBlock = BigEndianBlock((8u << 28) | (8u << 24) | (8u << 20) | (8u << 16) | (8u << 12) | (8u << 8), 0);
    GuardedOutput o(6 * 6 * 3);
    ASSERT_TRUE(ImageUtils::DecompressETC1(6, 6, oBlock.data(), oBlock.size(), o.Pixels(), ImageUtils::kPixelFormatR8G8B8));
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(o.Rgb(y * 6 + x), (x < 4 && y < 4 ? RGB{ 138, 138, 138 } : RGB{ kFill, kFill, kFill })) << x << "," << y;
    EXPECT_TRUE(o.GuardsIntact());
    // Smaller than one block: nothing to decode.
    EXPECT_TRUE(ImageUtils::DecompressETC1(3, 8, nullptr, 0, o.Pixels(), ImageUtils::kPixelFormatR8G8B8));
}

namespace {

// Colour word: B in the upper half, A in the lower; both opaque. A: red 31, blue 15 (widened to
// 31); B: green 31.
constexpr uint32_t kOpaqueA = 0x8000u | (31u << 10) | (15u << 1);
constexpr uint32_t kOpaqueB = 0x8000u | (31u << 5);

Bytes PVRTCBlocks( size_t n, uint32_t iModulation, uint32_t iColorWord )
{
    ByteWriter w;
    for (size_t i = 0; i < n; ++i) w.U32(iModulation).U32(iColorWord);
    return w.Data();
}

} // namespace

TEST(ImageUtilsBlockDecoders, PVRTCUniformBlocks)
{
    struct Case { const char *pName; bool b2Bits; uint32_t w, h, iMod; RGBA oExpected; };
    const Case aCases[] = {
        { "4 bits, colour A", false, 8, 8, 0x00000000u, { 255, 0, 255, 255 } },
        { "4 bits, colour B", false, 8, 8, 0xFFFFFFFFu, { 0, 255, 0, 255 } },
        { "4 bits, 3/8", false, 8, 8, 0x55555555u, { 159, 95, 159, 255 } },
        { "2 bits, colour A", true, 16, 8, 0x00000000u, { 255, 0, 255, 255 } },
        { "2 bits, colour B", true, 16, 8, 0xFFFFFFFFu, { 0, 255, 0, 255 } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const Bytes oBlocks = PVRTCBlocks(4, c.iMod, (kOpaqueB << 16) | kOpaqueA);
        GuardedOutput o(size_t(c.w) * c.h * 4);
        ASSERT_TRUE(ImageUtils::DecompressPVRTC(oBlocks.data(), oBlocks.size(), c.b2Bits, c.w, c.h, o.Pixels()));
        for (size_t i = 0; i < size_t(c.w) * c.h; ++i) ASSERT_EQ(o.Rgba(i), c.oExpected) << "pixel " << i;
        EXPECT_TRUE(o.GuardsIntact());
    }
}

TEST(ImageUtilsBlockDecoders, PVRTCPunchThroughAndTranslucentColours)
{
    // Mode bit set, every index 2: half way between A and B, alpha 0.
    const Bytes oPunch = PVRTCBlocks(4, 0xAAAAAAAAu, (kOpaqueB << 16) | kOpaqueA | 1u);
    GuardedOutput o(8 * 8 * 4);
    ASSERT_TRUE(ImageUtils::DecompressPVRTC(oPunch.data(), oPunch.size(), false, 8, 8, o.Pixels()));
    EXPECT_EQ(o.Rgba(27), (RGBA{ 127, 127, 127, 0 }));
    // Translucent A: alpha 3 bits (5 -> 10 of 15), red 4 bits (15 -> 31), green 0, blue 3 bits (7 -> 31).
    const uint32_t iA = (5u << 12) | (15u << 8) | (0u << 4) | (7u << 1);
    const Bytes oTranslucent = PVRTCBlocks(4, 0, (kOpaqueB << 16) | iA);
    ASSERT_TRUE(ImageUtils::DecompressPVRTC(oTranslucent.data(), oTranslucent.size(), false, 8, 8, o.Pixels()));
    EXPECT_EQ(o.Rgba(9), (RGBA{ 255, 0, 255, 170 }));
}

TEST(ImageUtilsBlockDecoders, PVRTCReadsBlocksInTwiddledOrder)
{
    // 4 x 2 blocks of 4 x 4 pixels (16 x 8): block (x, y) sits at twiddled index y bit 0 | x bit 0 << 1
    // | (x >> 1) << 2. Each block's colour A has a red of its own; a pixel at a block's centre takes
    // that block's colour alone.
    const uint32_t aTwiddled[2][4] = { { 0, 2, 4, 6 }, { 1, 3, 5, 7 } };
    ByteWriter w;
    for (uint32_t i = 0; i < 8; ++i) w.U32(0).U32(0x8000u | ((i * 4) << 10));
    const Bytes oBlocks = w.Data();
    GuardedOutput o(16 * 8 * 4);
    ASSERT_TRUE(ImageUtils::DecompressPVRTC(oBlocks.data(), oBlocks.size(), false, 16, 8, o.Pixels()));
    for (uint32_t by = 0; by < 2; ++by)
        for (uint32_t bx = 0; bx < 4; ++bx)
        {
            const int r5 = int(aTwiddled[by][bx] * 4);
            EXPECT_EQ(o.Rgba((by * 4 + 2) * 16 + bx * 4 + 2)[0], (r5 << 3) | (r5 >> 2)) << bx << "," << by;
        }
    EXPECT_TRUE(o.GuardsIntact());
}

TEST(ImageUtilsBlockDecoders, PVRTCImageSmallerThanTheGridStaysInItsBuffer)
{
    // 4 x 4 at 4 bits and 4 x 4 at 2 bits: the grid is 2 x 2 blocks, the output only 4 x 4 pixels
    // (an exact-size buffer, so that a write past it is caught).
    for (bool b2Bits : { false, true })
    {
        const Bytes oBlocks = PVRTCBlocks(4, 0, (kOpaqueB << 16) | kOpaqueA);
        std::vector<uint8_t> aOut(4 * 4 * 4, kFill);
        ASSERT_TRUE(ImageUtils::DecompressPVRTC(oBlocks.data(), oBlocks.size(), b2Bits, 4, 4, aOut.data()));
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(aOut[i * 4 + 1], 0) << i;
        // Odd sizes below one block as well.
        std::vector<uint8_t> aOdd(3 * 1 * 4, kFill);
        ASSERT_TRUE(ImageUtils::DecompressPVRTC(oBlocks.data(), oBlocks.size(), b2Bits, 3, 1, aOdd.data()));
        EXPECT_EQ(aOdd[8], 255);
    }
}
