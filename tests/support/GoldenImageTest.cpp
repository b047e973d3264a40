/*
 * Checks the comparison limits, the reference and artefact files, and the exact-pixel helpers on
 * small made-up images, so no renderer is needed. The file test runs in a temporary tree, with
 * scoped environment variables pointing the data and artefact folders into it. Its steps build on
 * each other: the reference written first is what the later comparisons read, until a second
 * update replaces it.
 */
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using GoldenImage::Image;

namespace {

// Gives each channel the same value, so that a test can change single bytes and know every
// difference.
Image Flat( int w, int h, uint8_t v )
{
    Image o;
    o.iWidth = w;
    o.iHeight = h;
    o.aRGB.assign(size_t(w) * size_t(h) * 3, v);
    return o;
}

TEST(GoldenImage, CompareTakesTheWorstChannelOfEachPixel)
{
    // Each failing case breaks just one limit: 49 is above the largest difference, 100 of 10000
    // pixels leave 0.99 within 2, and a shift of 1 gives a mean of 1.
    struct Case { const char *pWhat; int iNoise; int iFarPixels; int iFar; int iShift; bool bPasses; } aCases[] = {
        { "identical",                 0, 0,  0, 0, true  },
        { "sparse noise of 2",         2, 0,  0, 0, true  },
        { "one pixel 40 away",         0, 1, 40, 0, true  },
        { "one pixel 49 away",         0, 1, 49, 0, false },
        { "1 % of pixels 10 away",     0, 100, 10, 0, false },
        { "mean shift of 1",           0, 0,  0, 1, false },
    };
    for (const Case &c : aCases)
    {
        Image a = Flat(100, 100, 128), b = a;
        // The fixed seed repeats the same noise in each run. For noise 2, g() % 5 - 2 gives -2 to
        // 2, and the step of 30 bytes lands on the red channel.
        std::mt19937 g(7);
        // Sparse noise: one pixel in ten off by up to iNoise in one channel
        if (c.iNoise)
            for (size_t i = 0; i < b.aRGB.size(); i += 30) b.aRGB[i] = uint8_t(128 + int(g() % (2 * c.iNoise + 1)) - c.iNoise);
        // The stride of 37 pixels keeps the changed pixels distinct and inside the image: the last
        // of 100 is pixel 3663. The + 1 picks green.
        for (int i = 0; i < c.iFarPixels; ++i) b.aRGB[3 * size_t(i) * 37 + 1] = uint8_t(128 + c.iFar);
        if (c.iShift) for (uint8_t &v : b.aRGB) v = uint8_t(v + c.iShift);
        const GoldenImage::Stats s = GoldenImage::Compare(a, b);
        EXPECT_EQ(GoldenImage::Passes(s), c.bPasses) << c.pWhat << ": mean " << s.fMean << " max " << s.iMax << " within " << s.fWithin2;
    }
}

TEST(GoldenImage, FailureWritesArtefactsAndUpdateRewritesTheReference)
{
    VelmoTest::TempTree t;
    const std::string sData = t.AddFolder("data"), sOut = t.AddFolder("out");
    // The update writes into this folder but does not create it.
    t.AddFolder("data/golden");
    ScopedEnv oData { "VELMO_TEST_DATA", sData.c_str() };
    ScopedEnv oOut { "VELMO_TEST_ARTEFACTS", sOut.c_str() };
    Image a = Flat(8, 4, 10), b = Flat(8, 4, 10);
    // Byte 5 is the blue channel of pixel (1, 0), since 5 = 3 x 1 + 2.
    b.aRGB[5] = 200;
    {
        // The block ends the update mode. Were it still on, the comparison of b below would
        // rewrite the reference and succeed.
        ScopedEnv oUpdate { "VELMO_UPDATE_GOLDEN", "1" };
        EXPECT_TRUE(GoldenImage::MatchesGolden(a, "self"));
    }
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "self"));
    // One changed pixel of 32 breaks all three limits, with a difference of 190.
    EXPECT_FALSE(GoldenImage::MatchesGolden(b, "self"));
    Image o;
    ASSERT_TRUE(GoldenImage::ReadPPM(sOut + "/self.diff.ppm", o));
    EXPECT_EQ(o.At(1, 0)[2], 255);                  // (200 - 10) x 8, saturated
    EXPECT_EQ(o.At(0, 0)[0], 0);
    ASSERT_TRUE(GoldenImage::ReadPPM(sOut + "/self.actual.ppm", o));
    EXPECT_EQ(o.aRGB, b.aRGB);
    ASSERT_TRUE(GoldenImage::ReadPPM(sOut + "/self.expected.ppm", o));
    EXPECT_EQ(o.aRGB, a.aRGB);
    for (const char *pKind : { "actual", "expected", "diff" })                 // the same pictures as PNG
    {
        Image p, q;
        ASSERT_TRUE(GoldenImage::ReadPNG(sOut + "/self." + pKind + ".png", p)) << pKind;
        ASSERT_TRUE(GoldenImage::ReadPPM(sOut + "/self." + pKind + ".ppm", q)) << pKind;
        EXPECT_EQ(p.iWidth, 8);
        EXPECT_EQ(p.aRGB, q.aRGB) << pKind;
    }
    {
        ScopedEnv oUpdate { "UPDATE_GOLDEN", "1" };                             // the short name rewrites too
        EXPECT_TRUE(GoldenImage::MatchesGolden(b, "self"));
    }
    // The reference now holds b, which failed against the old one.
    EXPECT_TRUE(GoldenImage::MatchesGolden(b, "self"));
    EXPECT_FALSE(GoldenImage::MatchesGolden(Flat(4, 4, 10), "self"));      // size differs
    EXPECT_FALSE(GoldenImage::MatchesGolden(a, "missing"));
}

TEST(GoldenImage, RowsComeTopFirstAndExactHelpersCount)
{
    // The fourth byte is 0 throughout, which shows that it plays no part in the result.
    const uint8_t aRGBA[2 * 2 * 4] = { 1, 2, 3, 0, 1, 2, 3, 0,          // bottom row
                                       9, 9, 9, 0, 9, 9, 8, 0 };        // top row
    const Image a = GoldenImage::FromRGBA(aRGBA, 2, 2, true);
    EXPECT_EQ(a.At(0, 0)[0], 9);
    EXPECT_TRUE(GoldenImage::RowIsColor(a, 1, 0x010203));
    // The second pixel of the top row is (9, 9, 8), so the row fails while the count below still
    // finds one match.
    EXPECT_FALSE(GoldenImage::RowIsColor(a, 0, 0x090909));
    EXPECT_EQ(GoldenImage::CountColor(a, 0x010203), 2u);
    EXPECT_EQ(GoldenImage::CountColor(a, 0x090909), 1u);
}

} // namespace

namespace {

// Identical takes no difference at all, says how many pixels differ and where the first is, and
// refuses images of other sizes or without pixels
TEST(GoldenImage, IdenticalAllowsNoDifference)
{
    const Image a = Flat(8, 4, 50);
    EXPECT_TRUE(GoldenImage::Identical(a, a));
    Image b = a;
    b.aRGB[3 * (2 * 8 + 5) + 2] = 51;                               // pixel (5, 2), blue one level off
    b.aRGB[3 * (3 * 8 + 1)] = 49;
    const ::testing::AssertionResult r = GoldenImage::Identical(a, b);
    EXPECT_FALSE(r);
    // The changed pixels have the indices 21 and 25; 21 is column 5 of row 2 at width 8.
    EXPECT_STREQ(r.message(), "2 pixels differ, the first at (5, 2)");
    // Both have 32 pixels of one value, so only the check of the sides can tell them apart.
    EXPECT_FALSE(GoldenImage::Identical(a, Flat(4, 8, 50)));
    EXPECT_FALSE(GoldenImage::Identical(Image(), Image()));
}

} // namespace
