/*
 * Checks the pixel operations of ImageUtils that work on plain buffers: conversion, resampling,
 * flipping, rotating, blending, R5G6B5 packing and the neutral colour table. Convert is compared
 * with a slow reference built from letter names, the other operations with values worked out by
 * hand or by a simple formula. Bytes that must stay untouched are filled with a marker such as
 * 0xAB or 0xCD beforehand. The tests share no state; the pseudo-random input from Pattern depends
 * only on its length and seed.
 */
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Bytes = std::vector<uint8_t>;

namespace {

using PF = ImageUtils::PixelFormat;

// Layouts written out independently of the engine's table: one letter per byte.
const char *const kLayoutNames[11] = { "", "RGB", "BGR", "RGBA", "RGBX", "BGRA", "BGRX", "ARGB", "XRGB", "ABGR", "XBGR" };

// The numbers index kLayoutNames: RGBX, BGRA and BGRX can be written by Convert but not read.
bool ReadableSource( int s ) { return s != 4 && s != 5 && s != 6; }
// The layouts from 7 up, with alpha or X in front, cannot become BGRA or BGRX either. So 7 to 5 is
// refused, while 7 to 3, ARGB to RGBA, is allowed.
bool Allowed( int s, int d ) { return ReadableSource(s) && !(s >= 7 && (d == 5 || d == 6)); }

// Reference conversion of one pixel: channels by letter, X read as alpha, missing alpha 255.
void ReferencePixel( const uint8_t *s, const char *pSrc, uint8_t *d, const char *pDst )
{
    // Alpha starts at 255 and is replaced only if the source has an A or X byte.
    uint8_t r = 0, g = 0, b = 0, a = 255;
    for (size_t i = 0; pSrc[i]; ++i)
        switch (pSrc[i]) { case 'R': r = s[i]; break; case 'G': g = s[i]; break; case 'B': b = s[i]; break; default: a = s[i]; }
    // For RGB to BGRX the pixel 1, 2, 3 becomes 3, 2, 1, 255; an X in the destination gets the
    // alpha value.
    for (size_t i = 0; pDst[i]; ++i)
        d[i] = pDst[i] == 'R' ? r : pDst[i] == 'G' ? g : pDst[i] == 'B' ? b : a;
}

Bytes Pattern( size_t n, uint32_t iSeed )
{
    Bytes a(n);
    uint32_t x = iSeed * 2654435761u + 1;
    // Takes the byte from bits 23 to 30, because the low bits of such a generator repeat after
    // short periods.
    for (uint8_t &c : a) { x = x * 1103515245u + 12345u; c = uint8_t(x >> 23); }
    return a;
}

} // namespace

TEST(ImageUtils, ConvertMatchesAPerPixelReferenceForEveryPair)
{
    // 7 x 3 = 21 pixels: whole groups of four and a remainder.
    const uint32_t w = 7, h = 3, n = w * h;
    // Goes through all 100 pairs, equal layouts included; a pair that is not allowed has to be
    // refused without touching the destination.
    for (int s = 1; s <= 10; ++s)
        for (int d = 1; d <= 10; ++d)
        {
            SCOPED_TRACE(std::to_string(s) + " -> " + std::to_string(d));
            const size_t ss = std::strlen(kLayoutNames[s]), ds = std::strlen(kLayoutNames[d]);
            // d stays below 16, so s * 16 + d gives each pair its own seed.
            const Bytes src = Pattern(n * ss, uint32_t(s * 16 + d));
            Bytes expected(n * ds);
            for (uint32_t i = 0; i < n; ++i) ReferencePixel(&src[i * ss], kLayoutNames[s], &expected[i * ds], kLayoutNames[d]);

            // Two buffers
            Bytes dst(n * ds, 0xCD);
            const bool bOk = ImageUtils::Convert(w, h, src.data(), PF(s), dst.data(), PF(d));
            EXPECT_EQ(bOk, Allowed(s, d));
            if (bOk) { EXPECT_EQ(dst, expected); }
            else     { EXPECT_EQ(dst, Bytes(n * ds, 0xCD)); }

            // One buffer, sized for the wider layout
            Bytes one(n * std::max(ss, ds), 0xEE);
            // Source and destination are now the same memory, so the conversion must not overwrite
            // pixels that it has yet to read.
            std::memcpy(one.data(), src.data(), src.size());
            EXPECT_EQ(ImageUtils::Convert(w, h, one.data(), PF(s), one.data(), PF(d)), Allowed(s, d));
            // Only the first n * ds bytes count: RGBA to RGB fills 63 of the 84 bytes, and what
            // remains behind them is not checked.
            if (bOk) { EXPECT_EQ(Bytes(one.begin(), one.begin() + long(n * ds)), expected); }
        }
}

TEST(ImageUtils, ConvertEdgeCases)
{
    // RGB to RGBA in place on a buffer sized for four bytes a pixel: alpha 255 everywhere.
    Bytes a = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0 };
    // Each pixel grows by a byte. Going from the front, the alpha of pixel 0 would land on byte 3,
    // the red of pixel 1, before that was read.
    ASSERT_TRUE(ImageUtils::Convert(3, 1, a.data(), ImageUtils::kPixelFormatR8G8B8, a.data(), ImageUtils::kPixelFormatR8G8B8A8));
    EXPECT_EQ(a, (Bytes{ 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255 }));
    // BGR to BGRX adds an X byte of 255.
    Bytes b = { 1, 2, 3 }, c(4, 0);
    ASSERT_TRUE(ImageUtils::Convert(1, 1, b.data(), ImageUtils::kPixelFormatB8G8R8, c.data(), ImageUtils::kPixelFormatB8G8R8X8));
    EXPECT_EQ(c, (Bytes{ 1, 2, 3, 255 }));

    Bytes x(64, 0);
    // ARGB to BGRA is one of the pairs without a conversion.
    EXPECT_FALSE(ImageUtils::Convert(1, 1, x.data(), ImageUtils::kPixelFormatA8R8G8B8, x.data() + 8, ImageUtils::kPixelFormatB8G8R8A8));
    // Unlike Flip, Convert reports an empty image as a failure.
    EXPECT_FALSE(ImageUtils::Convert(0, 1, x.data(), ImageUtils::kPixelFormatR8G8B8, x.data() + 8, ImageUtils::kPixelFormatR8G8B8A8));
    EXPECT_FALSE(ImageUtils::Convert(1, 0, x.data(), ImageUtils::kPixelFormatR8G8B8, x.data() + 8, ImageUtils::kPixelFormatR8G8B8A8));
    EXPECT_FALSE(ImageUtils::Convert(1, 1, nullptr, ImageUtils::kPixelFormatR8G8B8, x.data(), ImageUtils::kPixelFormatR8G8B8A8));
    EXPECT_FALSE(ImageUtils::Convert(1, 1, x.data(), ImageUtils::kPixelFormatR8G8B8, nullptr, ImageUtils::kPixelFormatR8G8B8A8));
    // 0 and 11 lie just outside the valid layouts 1 to 10.
    EXPECT_FALSE(ImageUtils::Convert(1, 1, x.data(), PF(0), x.data() + 8, ImageUtils::kPixelFormatR8G8B8A8));
    EXPECT_FALSE(ImageUtils::Convert(1, 1, x.data(), ImageUtils::kPixelFormatR8G8B8, x.data() + 8, PF(11)));
    // None of the refused calls may have written; a pixel written as RGBA would have left an alpha
    // of 255 among the zeros.
    EXPECT_EQ(x, Bytes(64, 0));
}

TEST(ImageUtils, ResampleExactHalfAveragesEachQuad)
{
    // 4 x 4 and 18 x 6 (whole groups of four destination pixels and a remainder), padded rows too.
    const uint32_t kSizes[][2] = { { 4, 4 }, { 18, 6 } };
    for (const auto &oSize : kSizes)
        for (uint32_t n : { 1u, 3u, 4u })
            for (uint32_t iExtra : { 0u, 2u })
            {
                const uint32_t sw = oSize[0], sh = oSize[1], dw = sw / 2, dh = sh / 2;
                // A row length of 0 means packed rows. With two extra pixels the 4-wide source has
                // a stride of 6, and the row length counts pixels, not bytes.
                const uint32_t iRowLength = iExtra ? sw + iExtra : 0, iStride = sw + iExtra;
                SCOPED_TRACE(std::to_string(sw) + " wide, " + std::to_string(n) + " bytes, row " + std::to_string(iRowLength));
                const Bytes src = Pattern(size_t(iStride) * sh * n, n + iExtra + sw);
                Bytes dst(size_t(dw) * dh * n + 1, 0xAB);
                ImageUtils::Resample(sw, sh, n, src.data(), dw, dh, dst.data(), iRowLength);
                for (uint32_t y = 0; y < dh; ++y)
                    for (uint32_t x = 0; x < dw; ++x)
                        for (uint32_t c = 0; c < n; ++c)
                        {
                            auto At = [&]( uint32_t sx, uint32_t sy ) { return uint32_t(src[(sy * iStride + sx) * n + c]); };
                            // The sum is divided once and rounded down: 1, 2, 3 and 4 give 10 / 4
                            // = 2. Rounding earlier, on pairs, could differ by one.
                            const uint32_t v = (At(2 * x, 2 * y) + At(2 * x + 1, 2 * y) + At(2 * x, 2 * y + 1) + At(2 * x + 1, 2 * y + 1)) / 4;
                            ASSERT_EQ(dst[(y * dw + x) * n + c], v) << x << "," << y << "," << c;
                        }
                EXPECT_EQ(dst.back(), 0xAB);                // destination rows packed, nothing past them
            }
    // Saturated bytes do not carry into their neighbours.
    const Bytes white(18 * 2 * 4, 0xFF);
    Bytes out(9 * 4, 0);
    // Four bytes of 255 add up to 1020, more than a byte holds, so any code that adds several
    // channels in one word has to leave room for the sum.
    ImageUtils::Resample(18, 2, 4, white.data(), 9, 1, out.data());
    EXPECT_EQ(out, Bytes(9 * 4, 0xFF));
}

TEST(ImageUtils, ResampleGeneralSamplesTwoByTwoNeighbours)
{
    // 4 x 4 to 3 x 3: fx = 4/3, so columns and rows sample (0, 1), (1, 2) and (2, 3).
    Bytes src(16);
    // Pixel i holds 17 * i, which reaches exactly 255 at i = 15.
    for (uint32_t i = 0; i < 16; ++i) src[i] = uint8_t(i * 16 + i);
    Bytes dst(9, 0);
    ImageUtils::Resample(4, 4, 1, src.data(), 3, 3, dst.data());
    // The same pairs serve for columns and rows. The position is cut to a whole number: 0, 4/3 and
    // 8/3 start at 0, 1 and 2.
    const uint32_t kPairs[3][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 } };
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x)
        {
            const uint32_t a = kPairs[x][0], b = kPairs[x][1], p = kPairs[y][0], q = kPairs[y][1];
            // The four samples weigh the same, whatever the fraction of the position. The first
            // result is (0 + 17 + 68 + 85) / 4 = 42.
            EXPECT_EQ(dst[y * 3 + x], (src[p * 4 + a] + src[p * 4 + b] + src[q * 4 + a] + src[q * 4 + b]) / 4) << x << "," << y;
        }

    // 1 x 1 to 4 x 4 repeats the pixel; 2 x 1 to 5 x 2 clamps the right neighbour at the last column.
    const Bytes one = { 10, 20, 30 };
    Bytes big(4 * 4 * 3, 0);
    // With a single source pixel both neighbours have to be clamped to it, in x and in y.
    ImageUtils::Resample(1, 1, 3, one.data(), 4, 4, big.data());
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Bytes(big.begin() + i * 3, big.begin() + i * 3 + 3), one);
    const Bytes two = { 0, 100 };
    Bytes wide(10, 0);
    // The source has one row, so its lower neighbour is clamped too and both output rows come out
    // equal.
    ImageUtils::Resample(2, 1, 1, two.data(), 5, 2, wide.data());
    // fx = 0.4: x 0..4 sample columns (0,1) (0,1) (0,1) (1,1) (1,1)
    EXPECT_EQ(wide, (Bytes{ 50, 50, 50, 100, 100, 50, 50, 50, 100, 100 }));

    // Row length in pixels: the padding column is never read.
    const Bytes padded = { 8, 16, 255, 24, 32, 255 };
    Bytes d1(1, 0);
    // The last argument is the row length of 3 for an image 2 wide; a 255 from the padding would
    // raise the average of 20.
    ImageUtils::Resample(2, 2, 1, padded.data(), 1, 1, d1.data(), 3);
    EXPECT_EQ(d1[0], (8 + 16 + 24 + 32) / 4);
    Bytes d3(9, 0);
    ImageUtils::Resample(2, 2, 1, padded.data(), 3, 3, d3.data(), 3);
    // fx = fy = 2/3: columns and rows sample (0, 1), (0, 1) and (1, 1).
    EXPECT_EQ(d3, (Bytes{ 20, 20, 24, 20, 20, 24, 28, 28, 32 }));
}

TEST(ImageUtils, ResampleWithAZeroSizeDoesNothing)
{
    const Bytes src(64, 7);
    // Source width and height, then destination width and height; each of the four is 0 in at
    // least one case.
    const uint32_t kSizes[][4] = { { 0, 4, 2, 2 }, { 4, 0, 2, 2 }, { 4, 4, 0, 2 }, { 4, 4, 2, 0 }, { 0, 0, 0, 0 } };
    for (const auto &s : kSizes)
    {
        Bytes dst(16, 0xAB);
        ImageUtils::Resample(s[0], s[1], 4, src.data(), s[2], s[3], dst.data());
        EXPECT_EQ(dst, Bytes(16, 0xAB));
    }
    Bytes dst(16, 0xAB);
    // Zero bytes per pixel is treated like an empty image.
    ImageUtils::Resample(2, 2, 0, src.data(), 1, 1, dst.data());
    EXPECT_EQ(dst, Bytes(16, 0xAB));
}

TEST(ImageUtils, FlipRowsOrColumns)
{
    // 3 x 2 pixels of 2 bytes
    const Bytes src = { 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6 };
    Bytes a = src;
    // True exchanges whole rows, false mirrors the pixels within each row. The 2 bytes of a pixel
    // stay together and in order.
    EXPECT_TRUE(ImageUtils::Flip(3, 2, 2, a.data(), true));
    EXPECT_EQ(a, (Bytes{ 4, 4, 5, 5, 6, 6, 1, 1, 2, 2, 3, 3 }));
    a = src;
    EXPECT_TRUE(ImageUtils::Flip(3, 2, 2, a.data(), false));
    EXPECT_EQ(a, (Bytes{ 3, 3, 2, 2, 1, 1, 6, 6, 5, 5, 4, 4 }));      // middle column kept
    Bytes b = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // With 3 rows the middle one has no partner and stays where it is.
    EXPECT_TRUE(ImageUtils::Flip(1, 3, 3, b.data(), true));
    EXPECT_EQ(b, (Bytes{ 7, 8, 9, 4, 5, 6, 1, 2, 3 }));
    // An empty image is a success that changes nothing.
    EXPECT_TRUE(ImageUtils::Flip(0, 3, 3, b.data(), true));
    EXPECT_TRUE(ImageUtils::Flip(3, 0, 3, b.data(), false));
    EXPECT_EQ(b, (Bytes{ 7, 8, 9, 4, 5, 6, 1, 2, 3 }));
}

TEST(ImageUtils, RotateAQuarterTurnEitherWay)
{
    // 3 x 2: rows 1 2 3 / 4 5 6; the result is 2 wide and 3 high.
    const Bytes src = { 1, 2, 3, 4, 5, 6 };
    Bytes a = src;
    // True turns counterclockwise: the last column 3, 6 becomes the first row. The buffer keeps
    // its size, but from here on it has to be read as 2 x 3.
    ImageUtils::Rotate(3, 2, 1, a.data(), true);
    EXPECT_EQ(a, (Bytes{ 3, 6, 2, 5, 1, 4 }));
    // Width and height are those of the image before the turn, so the way back passes 2 and 3.
    ImageUtils::Rotate(2, 3, 1, a.data(), false);
    EXPECT_EQ(a, src);
    // Clockwise, the first column read from the bottom, 4, 1, becomes the first row.
    ImageUtils::Rotate(3, 2, 1, a.data(), false);
    EXPECT_EQ(a, (Bytes{ 4, 1, 5, 2, 6, 3 }));

    // Four turns of a multi-byte image give it back.
    const Bytes img = Pattern(5 * 3 * 4, 9);
    Bytes r = img;
    // The sides change places with each turn, so the calls alternate between 5 x 3 and 3 x 5.
    for (int k = 0; k < 4; ++k) ImageUtils::Rotate(k % 2 ? 3 : 5, k % 2 ? 5 : 3, 4, r.data(), true);
    EXPECT_EQ(r, img);
}

TEST(ImageUtils, BitBltBlendsByAlpha)
{
    // The destination comes in by value, so each call blends into its own copy and returns it, and
    // the literals in the checks below stay independent.
    auto Blit1 = []( const Bytes &s, PF es, Bytes d, PF ed ) {
        ImageUtils::BitBlt(1, 1, es, s.data(), 0, 0, 1, 1, ed, d.data());
        return d;
    };
    const PF kRGBA = ImageUtils::kPixelFormatR8G8B8A8, kBGRA = ImageUtils::kPixelFormatB8G8R8A8, kBGR = ImageUtils::kPixelFormatB8G8R8;

    // Half-transparent red onto opaque blue: t = 127, u = 255, roughly half and half.
    const Bytes r = Blit1({ 255, 0, 0, 128 }, kRGBA, { 0, 0, 255, 255 }, kRGBA);
    // t = (255 - 128) x 255 / 255 = 127 is what remains of the destination and u = 128 + 127 the
    // new alpha. Red becomes 255 x 128 / 255 = 128 and blue about 127.
    EXPECT_NEAR(r[0], 128, 1);
    EXPECT_EQ(r[1], 0);
    EXPECT_NEAR(r[2], 127, 1);
    EXPECT_EQ(r[3], 255);
    // Opaque source, transparent destination, alpha 0 source, small t: written as they are or skipped.
    EXPECT_EQ(Blit1({ 1, 2, 3, 255 }, kRGBA, { 9, 9, 9, 200 }, kRGBA), (Bytes{ 1, 2, 3, 255 }));
    // Over a fully transparent destination the source is copied with its own alpha of 40, not
    // blended with the old 9s.
    EXPECT_EQ(Blit1({ 1, 2, 3, 40 }, kRGBA, { 9, 9, 9, 0 }, kRGBA), (Bytes{ 1, 2, 3, 40 }));
    // A source alpha of 0 leaves the destination as it was, including its alpha.
    EXPECT_EQ(Blit1({ 1, 2, 3, 0 }, kRGBA, { 9, 9, 9, 9 }, kRGBA), (Bytes{ 9, 9, 9, 9 }));
    EXPECT_EQ(Blit1({ 1, 2, 3, 200 }, kRGBA, { 9, 9, 9, 1 }, kRGBA), (Bytes{ 1, 2, 3, 200 }));   // t = 55 x 1 / 255 = 0
    // Both half transparent: t = 127 x 128 / 255 = 63, u = 191; equal channels are left alone.
    const Bytes h = Blit1({ 0, 50, 255, 128 }, kRGBA, { 255, 50, 0, 128 }, kRGBA);
    // The blend divides by the new alpha and cuts the fraction: 255 x 63 / 191 = 84.1 gives 84,
    // and the 128 / 191 below gives 170.
    EXPECT_EQ(h[0], uint8_t(255.0f * (63.0f / 191.0f)));
    EXPECT_EQ(h[1], 50);
    EXPECT_EQ(h[2], uint8_t(255.0f * (128.0f / 191.0f)));
    // 128 + 63 = 191, the u from above.
    EXPECT_EQ(h[3], 191);
    // Layouts: BGR counts as opaque on both sides; BGRA moves channels to their places.
    EXPECT_EQ(Blit1({ 1, 2, 3 }, kBGR, { 0, 0, 0, 0 }, kRGBA), (Bytes{ 3, 2, 1, 255 }));
    // Both sides store blue first, so the colour bytes pass unchanged and the alpha is dropped.
    EXPECT_EQ(Blit1({ 1, 2, 3, 255 }, kBGRA, { 0, 0, 0 }, kBGR), (Bytes{ 1, 2, 3 }));
    const Bytes o = Blit1({ 255, 0, 0, 128 }, kRGBA, { 255, 0, 0 }, kBGR);   // over opaque blue (BGR)
    EXPECT_NEAR(o[0], 127, 1);
    EXPECT_NEAR(o[2], 128, 1);
    // Other layouts are neither read nor written.
    EXPECT_EQ(Blit1({ 1, 2, 3 }, ImageUtils::kPixelFormatR8G8B8, { 9, 9, 9, 9 }, kRGBA), (Bytes{ 9, 9, 9, 9 }));
    // With an unsupported layout on either side the call changes nothing; it returns no error that
    // could be checked here.
    EXPECT_EQ(Blit1({ 1, 2, 3, 255 }, kRGBA, { 9, 9, 9, 9 }, ImageUtils::kPixelFormatA8R8G8B8), (Bytes{ 9, 9, 9, 9 }));
}

TEST(ImageUtils, BitBltClipsOnEverySide)
{
    // A 3 x 3 opaque source (pixel value = 1 + index) onto a 4 x 4 destination, one byte checked.
    Bytes src(9 * 4);
    // An alpha of 255 makes the blit a plain copy, so the first byte tells which source pixel
    // arrived.
    for (uint32_t i = 0; i < 9; ++i) { src[i * 4] = uint8_t(1 + i); src[i * 4 + 3] = 255; }
    // The list covers partial overlap at each side and positions just outside, such as 4 or -3. At
    // INT32_MAX, position plus width does not fit in 32 bits, so the clipping has to cope with
    // that.
    const int32_t kPositions[][2] = { { 0, 0 }, { -1, 0 }, { 2, 0 }, { 0, -1 }, { 0, 2 }, { -2, -2 }, { 3, 3 },
                                      { 4, 0 }, { 0, 4 }, { -3, 0 }, { 0, -3 }, { INT32_MIN, 0 }, { INT32_MAX, INT32_MAX } };
    for (const auto &p : kPositions)
    {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
        Bytes dst(16 * 4, 0);
        ImageUtils::BitBlt(3, 3, ImageUtils::kPixelFormatR8G8B8A8, src.data(), p[0], p[1], 4, 4, ImageUtils::kPixelFormatR8G8B8A8, dst.data());
        for (int64_t y = 0; y < 4; ++y)
            for (int64_t x = 0; x < 4; ++x)
            {
                // 64 bits, because x - INT32_MIN does not fit in 32. At position -1, 0 the
                // destination pixel 0, 0 shows source column 1, the value 2.
                const int64_t sx = x - p[0], sy = y - p[1];
                const bool bInside = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
                EXPECT_EQ(dst[(y * 4 + x) * 4], bInside ? uint8_t(1 + sy * 3 + sx) : 0) << x << "," << y;
            }
    }
}

TEST(ImageUtils, R5G6B5PackingDropsLowBits)
{
    const Bytes src = { 255, 255, 255, 7, 0x80, 0x40, 0x20, 7, 0x07, 0x03, 0x07, 7 };
    uint16_t w[3] = { 0, 0, 0 };
    EXPECT_TRUE(ImageUtils::CompressR5G6B5(3, 1, 4, src.data(), w));
    EXPECT_EQ(w[0], 0xFFFF);
    // 0x80 >> 3 = 16, 0x40 >> 2 = 16 and 0x20 >> 3 = 4 give 0x8000 + 0x200 + 4 = 0x8204.
    EXPECT_EQ(w[1], 0x8204);
    // 7 and 3 lie below the smallest step of their channels, 8 for red and blue and 4 for green,
    // so nothing is left.
    EXPECT_EQ(w[2], 0x0000);

    Bytes out(3 * 4, 0x55);
    EXPECT_TRUE(ImageUtils::DecompressR5G6B5(3, 1, 4, w, out.data()));
    // The low bits come back as 0, so white turns into F8, FC, F8. The fourth byte of each pixel
    // is not written and keeps its 0x55.
    EXPECT_EQ(out, (Bytes{ 0xF8, 0xFC, 0xF8, 0x55, 0x80, 0x40, 0x20, 0x55, 0, 0, 0, 0x55 }));

    // Every word survives expansion to 3 bytes and packing again.
    std::vector<uint16_t> aAll(65536), aBack(65536);
    // 256 x 256 pixels are just enough for each 16-bit word to occur once.
    for (uint32_t i = 0; i < 65536; ++i) aAll[i] = uint16_t(i);
    Bytes rgb(65536 * 3);
    ASSERT_TRUE(ImageUtils::DecompressR5G6B5(256, 256, 3, aAll.data(), rgb.data()));
    ASSERT_TRUE(ImageUtils::CompressR5G6B5(256, 256, 3, rgb.data(), aBack.data()));
    EXPECT_EQ(aBack, aAll);
    // Pixels of 2 bytes have no three channels to pack and are refused.
    EXPECT_FALSE(ImageUtils::CompressR5G6B5(1, 1, 2, src.data(), w));
}

TEST(ImageUtils, NeutralLUT)
{
    // Size 2: red fastest, then green, then blue.
    Bytes a(8 * 3 + 1, 0xAB);
    EXPECT_TRUE(ImageUtils::CreateNeutral3DLUT(2, a.data()));
    EXPECT_EQ(a, (Bytes{ 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0xAB }));

    // Size and expected end of the ramp. For 16 the step is 255 / 15 = 17 and ends at 255; for 32
    // the step 255 / 31 is slightly too small as a float, so 31 steps are cut to 254.
    for (const auto &o : { std::pair<uint32_t, uint8_t>{ 16, 255 }, { 32, 254 }, { 17, 255 } })
    {
        const uint32_t s = o.first;
        Bytes lut(size_t(s) * s * s * 3);
        EXPECT_TRUE(ImageUtils::CreateNeutral3DLUT(s, lut.data()));
        EXPECT_EQ(lut[(s - 1) * 3], o.second) << s;                   // red ramp end
        EXPECT_EQ(lut.back(), o.second) << s;                         // blue ramp end
        // The entry at red 0, green 1 and the middle blue slice: its green is a single step, 17
        // for size 16, whatever the blue.
        EXPECT_EQ(lut[(s * s * (s / 2) + s * 1 + 0) * 3 + 1], uint8_t(1.0 * double(float(255.0 / (s - 1))))) << s;
        // The red ramp has to rise with each entry, so no two neighbours may fall on the same
        // byte.
        for (uint32_t r = 1; r < s; ++r) EXPECT_GT(lut[r * 3], lut[(r - 1) * 3]);
    }

    Bytes one(4, 0xAB);
    // With one entry per side the step 255 / (s - 1) would divide by zero; the single entry has to
    // be black.
    EXPECT_TRUE(ImageUtils::CreateNeutral3DLUT(1, one.data()));
    EXPECT_EQ(one, (Bytes{ 0, 0, 0, 0xAB }));
    Bytes none(4, 0xAB);
    // Size 0 succeeds without writing a byte.
    EXPECT_TRUE(ImageUtils::CreateNeutral3DLUT(0, none.data()));
    EXPECT_EQ(none, Bytes(4, 0xAB));
}
