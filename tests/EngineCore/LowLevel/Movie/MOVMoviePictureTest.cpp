// The building blocks of the movie that need no file: the YUV to RGB conversion in every byte order,
// the colour key, sample conversion and the feeding rules of the Ogg reader.
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using Rgb = std::array<uint8_t, 3>;

// Planes of a picture whose every pixel has the same Y, U and V.
struct Picture
{
    Picture( uint32_t w, uint32_t h, uint8_t y, uint8_t u, uint8_t v )
        : aY(size_t(w) * h, y), aU(size_t(w / 2) * ((h + 1) / 2), u), aV(aU.size(), v)
    {
        aPlanes[0] = { aY.data(), ptrdiff_t(w) };
        aPlanes[1] = { aU.data(), ptrdiff_t(w / 2) };
        aPlanes[2] = { aV.data(), ptrdiff_t(w / 2) };
    }
    std::vector<uint8_t> aY, aU, aV;
    MOVMovie::PicturePlane aPlanes[3];
};

struct Order { uint32_t eFormat; uint32_t iTexel; int iR, iG, iB, iA; };     // byte positions; iA -1: none
const Order kOrders[] = {
    { 1, 3, 0, 1, 2, -1 }, { 2, 3, 2, 1, 0, -1 },
    { 3, 4, 0, 1, 2, 3 },  { 4, 4, 0, 1, 2, 3 },  { 5, 4, 2, 1, 0, 3 },  { 6, 4, 2, 1, 0, 3 },
    { 7, 4, 1, 2, 3, 0 },  { 8, 4, 1, 2, 3, 0 },  { 9, 4, 3, 2, 1, 0 },  { 10, 4, 3, 2, 1, 0 },
};

GFXColor Key( uint8_t r, uint8_t g, uint8_t b, uint8_t iTolerance )
{
    GFXColor c;
    c.SetR8G8B8A8((uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | iTolerance);
    return c;
}

} // namespace

// Values worked out by hand with the 16.16 coefficients: each product rounds down (an arithmetic
// shift), which differs from a division by 65536 for every negative product below.
TEST(MOVMoviePicture, ConvertsEveryByteOrderWithFlooredShifts)
{
    struct Case { uint8_t y, u, v; Rgb oExpected; } aCases[] = {
        { 100, 100, 120, { 88, 116, 50 } },                         // truncation would give 89, 114, 51
        { 150, 200,  30, { 12, 196, 255 } },                        // blue clamped
        { 128, 127, 129, { 129, 129, 126 } },
        { 235,  90, 240, { 255, 170, 167 } },
        {  60,  10, 250, { 231, 14, 0 } },
        {   0, 255,   0, { 0, 49, 225 } },
        {  16, 128, 128, { 16, 16, 16 } },
    };
    for (const Order &o : kOrders)
        for (const Case &c : aCases)
        {
            Picture p(4, 2, c.y, c.u, c.v);
            std::vector<uint8_t> aOut(size_t(4) * 2 * o.iTexel, 0xEE);
            ASSERT_TRUE(MOVMovie::ConvertPicture(p.aPlanes, 4, 2, o.eFormat, aOut.data(), size_t(4) * o.iTexel)) << o.eFormat;
            for (uint32_t i = 0; i < 8; ++i)
            {
                const uint8_t *q = aOut.data() + size_t(i) * o.iTexel;
                EXPECT_EQ((Rgb{ q[o.iR], q[o.iG], q[o.iB] }), c.oExpected) << "format " << o.eFormat << " yuv " << int(c.y) << "," << int(c.u) << "," << int(c.v);
                if (o.iA >= 0) { EXPECT_EQ(q[o.iA], 0xEE) << "no alpha is written, format " << o.eFormat; }
            }
        }
}

TEST(MOVMoviePicture, FlipsRowsAndSharesChromaBetweenTwoPixels)
{
    // 4 x 3: luma rows 10, 20, 30 (+ column); chroma rows 0 and 1, two samples each.
    const uint32_t w = 4, h = 3;
    std::vector<uint8_t> aY(w * h), aU = { 128, 200, 60, 128 }, aV = { 128, 128, 128, 220 };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) aY[y * w + x] = uint8_t(10 * (y + 1) + x);
    MOVMovie::PicturePlane a[3] = { { aY.data(), ptrdiff_t(w) }, { aU.data(), 2 }, { aV.data(), 2 } };
    std::vector<uint8_t> aOut(size_t(8) * h * 4, 0);                // rows wider than the picture
    ASSERT_TRUE(MOVMovie::ConvertPicture(a, w, h, 3, aOut.data(), size_t(8) * 4));

    auto At = [&]( uint32_t x, uint32_t y ) { const uint8_t *q = &aOut[(size_t(y) * 8 + x) * 4]; return Rgb{ q[0], q[1], q[2] }; };
    // Output row 0 is picture row 2 with chroma row 1; rows 1 and 2 use chroma row 0.
    const uint8_t y20 = 30, y21 = 31;                               // picture row 2, columns 0 and 1
    // chroma (60, 128): b = (-68 * 116129) >> 16 = -121, g = (-68 * 22553) >> 16 = -24
    EXPECT_EQ(At(0, 0), (Rgb{ y20, uint8_t(y20 + 24), 0 }));
    EXPECT_EQ(At(1, 0), (Rgb{ y21, uint8_t(y21 + 24), 0 }));
    // chroma (128, 220): r = (92 * 91881) >> 16 = 128, g = (92 * 46801) >> 16 = 65
    EXPECT_EQ(At(2, 0), (Rgb{ 32 + 128, 0, 32 }));
    EXPECT_EQ(At(3, 0), (Rgb{ 33 + 128, 0, 33 }));
    // picture row 1 (20..23) and row 0 (10..13), chroma row 0: grey, then (200, 128)
    EXPECT_EQ(At(0, 1), (Rgb{ 20, 20, 20 }));
    EXPECT_EQ(At(1, 2), (Rgb{ 11, 11, 11 }));
    // u = 72: b = 127, g = 24
    EXPECT_EQ(At(2, 1), (Rgb{ 22, 0, 149 }));
    EXPECT_EQ(At(3, 2), (Rgb{ 13, 0, 140 }));
    // Nothing beyond the picture's width is touched
    for (uint32_t y = 0; y < h; ++y) EXPECT_EQ(At(5, y), (Rgb{ 0, 0, 0 }));
}

TEST(MOVMoviePicture, RefusesWhatItCannotWrite)
{
    Picture p(4, 2, 1, 2, 3);
    std::vector<uint8_t> aOut(64, 0);
    EXPECT_FALSE(MOVMovie::ConvertPicture(p.aPlanes, 4, 2, 0, aOut.data(), 16));    // no byte order
    EXPECT_FALSE(MOVMovie::ConvertPicture(p.aPlanes, 4, 2, 11, aOut.data(), 16));   // compressed
    EXPECT_FALSE(MOVMovie::ConvertPicture(p.aPlanes, 4, 2, 22, aOut.data(), 16));   // 16-bit texels
    EXPECT_FALSE(MOVMovie::ConvertPicture(p.aPlanes, 4, 2, 3, aOut.data(), 15));    // a row too short
    EXPECT_FALSE(MOVMovie::ConvertPicture(p.aPlanes, 4, 2, 3, nullptr, 16));
}

TEST(MOVMoviePicture, ColorKeyWindowPerChannel)
{
    struct Case { GFXColor oKey; Rgb oPixel; uint8_t iAlpha; } aCases[] = {
        { Key(0, 255, 0, 16),    { 10, 250, 5 },   0 },             // pure green, tolerance 16
        { Key(0, 255, 0, 16),    { 20, 250, 5 },   255 },
        { Key(0, 255, 0, 16),    { 16, 239, 16 },  0 },             // every bound inclusive
        { Key(0, 255, 0, 16),    { 0, 238, 0 },    255 },
        { Key(250, 5, 128, 10),  { 255, 0, 138 },  0 },             // windows cut at 0 and 255
        { Key(250, 5, 128, 10),  { 239, 0, 128 },  255 },
        { Key(250, 5, 128, 10),  { 250, 16, 128 }, 255 },
        { Key(250, 5, 128, 10),  { 250, 5, 117 },  255 },
        { Key(40, 40, 40, 0),    { 40, 40, 40 },   0 },             // tolerance 0: the key only
        { Key(40, 40, 40, 0),    { 40, 41, 40 },   255 },
    };
    for (const Order &o : kOrders)
        for (const Case &c : aCases)
        {
            uint8_t a[4 * 2] = { };
            for (int iPixel = 0; iPixel < 2; ++iPixel)
            {
                uint8_t *q = a + iPixel * 4;
                q[o.iR] = c.oPixel[0]; q[o.iG] = c.oPixel[1]; q[o.iB] = c.oPixel[2];
                if (o.iA >= 0) q[o.iA] = 77;
            }
            uint8_t aBefore[8];
            std::copy(a, a + 8, aBefore);
            MOVMovie::ApplyColorKey(a, 8, 2, 1, o.eFormat, c.oKey);
            if (o.iTexel == 3)
            {
                EXPECT_TRUE(std::equal(a, a + 8, aBefore)) << "3-byte formats have no alpha, format " << o.eFormat;
                continue;
            }
            EXPECT_EQ(a[o.iA], c.iAlpha) << "format " << o.eFormat << " pixel " << int(c.oPixel[0]) << "," << int(c.oPixel[1]) << "," << int(c.oPixel[2]);
            EXPECT_EQ(a[4 + o.iA], c.iAlpha);
            EXPECT_EQ((Rgb{ a[o.iR], a[o.iG], a[o.iB] }), c.oPixel);    // colours untouched
        }
}

TEST(MOVMoviePicture, OpaqueAlphaWhereEachFormatKeepsIt)
{
    for (const Order &o : kOrders)
    {
        std::vector<uint8_t> a(16, 0);
        MOVMovie::MakeOpaque(a.data(), a.size(), o.eFormat);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i], o.iA >= 0 && int(i % 4) == o.iA ? 255 : 0) << "format " << o.eFormat << " byte " << i;
    }
}

TEST(MOVMoviePicture, SamplesToSignedShorts)
{
    struct Case { float f; int16_t i; } aCases[] = {
        { 1.0f, 32767 }, { -1.0f, -32767 }, { 1.5f, 32767 }, { -7.0f, -32767 }, { 0.0f, 0 },
        { 0.5f, 16384 },                                            // 16383.5 + 0.5
        { -0.25f, -8192 },                                          // floor(-8191.25): truncation would give -8191
        { -0.5f, -16383 },
        { 1.0f / 32767.0f, 1 },
        { std::nanf(""), 0 },
    };
    for (const Case &c : aCases) EXPECT_EQ(MOVMovie::SampleToShort(c.f), c.i) << c.f;
}

// The Ogg reader is fed from the file buffer, 16384 bytes at most: every byte of a whole file, the
// buffer emptied once all were read; a streamed buffer waits for 16384 unread bytes, keeps its last
// byte back until more comes and drops what was read once the read position passes a quarter of
// the stream size.
TEST(MOVMoviePicture, FeedingRules)
{
    using F = MOVMovie::FeedStep;
    struct Case { uint32_t iCount, iRead; bool bConsumed, bStreamed; uint32_t iMax; F e; uint32_t iCopy; } aCases[] = {
        { 100,   0,     false, false, 0,     MOVMovie::kFeedCopy,           100 },
        { 20000, 0,     true,  false, 0,     MOVMovie::kFeedCopy,           16384 },
        { 20000, 16384, true,  false, 0,     MOVMovie::kFeedCopy,           3616 },
        { 20000, 19999, true,  false, 0,     MOVMovie::kFeedCopy,           1 },     // the last byte too
        { 20000, 20000, true,  false, 0,     MOVMovie::kFeedMarkEmpty,      0 },     // every byte given
        { 0,     0,     false, false, 0,     MOVMovie::kFeedMarkEmpty,      0 },
        { 0,     0,     true,  false, 0,     MOVMovie::kFeedEnded,          0 },
        { 40000, 16385, true,  true,  65536, MOVMovie::kFeedRemoveConsumed, 0 },     // past a quarter of 64 KiB
        { 40000, 16384, true,  true,  65536, MOVMovie::kFeedCopy,           16384 },
        { 30000, 16000, true,  true,  65536, MOVMovie::kFeedWait,           0 },     // 14000 unread
        { 32768, 16384, true,  true,  65536, MOVMovie::kFeedCopy,           16383 },
        { 32768, 32767, true,  true,  1 << 20, MOVMovie::kFeedWait,         0 },     // the byte held back stays
        { 0,     0,     true,  true,  65536, MOVMovie::kFeedEnded,          0 },
        { 0,     0,     false, true,  65536, MOVMovie::kFeedMarkEmpty,      0 },
        { 20000, 1,     true,  true,  0,     MOVMovie::kFeedRemoveConsumed, 0 },
    };
    for (const Case &c : aCases)
    {
        uint32_t iCopy = 12345;
        EXPECT_EQ(MOVMovie::PlanFeed(c.iCount, c.iRead, c.bConsumed, c.bStreamed, c.iMax, iCopy), c.e)
            << c.iCount << " " << c.iRead << " " << c.bConsumed << " " << c.bStreamed;
        EXPECT_EQ(iCopy, c.iCopy) << c.iCount << " " << c.iRead;
    }
}
