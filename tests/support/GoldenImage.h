#pragma once
// Comparison of a rendered frame against a reference image, and the exact-pixel helpers of pixel
// tests. Images are RGB, 8 bits a channel, rows top row first (as stored in a PPM file).
//
//   GoldenImage::Image a = GoldenImage::FromRGBA(pixels, w, h, true);     // GL rows come bottom-up
//   EXPECT_TRUE(GoldenImage::MatchesGolden(a, "renderer_skybox"));        // tests/data/golden/<name>.ppm
//
// A frame matches when the largest channel difference of a pixel is at most 2 for at least 99.5 %
// of the pixels, never above 48, and its mean over the frame is at most 0.5. A mismatch writes
// <name>.actual, <name>.expected and <name>.diff (differences amplified 8 times), each as .ppm and
// .png, into VELMO_TEST_ARTEFACTS (made if missing; else the current folder) and names them in the
// failure message. VELMO_UPDATE_GOLDEN=1 (or UPDATE_GOLDEN=1) rewrites the reference instead.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace GoldenImage {

struct Image
{
    int                     iWidth  = 0;
    int                     iHeight = 0;
    std::vector<uint8_t>    aRGB;                                   // top row first
    const uint8_t  *At      ( int x, int y ) const                 { return &aRGB[3 * (size_t(y) * size_t(iWidth) + size_t(x))]; }
};

struct Stats
{
    double      fMean       = 0.0;                                  // of the largest channel difference
    int         iMax        = 0;
    double      fWithin2    = 1.0;                                  // fraction of pixels at most 2 away
};

Image       FromRGBA        ( const uint8_t *pRGBA, int w, int h, bool bBottomUp );
bool        ReadPPM         ( const std::string &sPath, Image &o );
bool        WritePPM        ( const std::string &sPath, const Image &o );
bool        ReadPNG         ( const std::string &sPath, Image &o );      // 8-bit RGB out of any PNG
bool        WritePNG        ( const std::string &sPath, const Image &o );
Stats       Compare         ( const Image &a, const Image &b );      // same size required
bool        Passes          ( const Stats &s );
// Compares against tests/data/golden/<name>.ppm and writes the artefacts on failure
::testing::AssertionResult MatchesGolden( const Image &a, const std::string &sName );
// Two draws of one scene give exactly the same pixels (on failure: how many differ, and the first)
::testing::AssertionResult Identical( const Image &a, const Image &b );
// Exact-pixel helpers
size_t      CountColor      ( const Image &a, uint32_t iRGB );
bool        RowIsColor      ( const Image &a, int y, uint32_t iRGB );

} // namespace GoldenImage
