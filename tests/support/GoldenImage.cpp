/*
 * Turns rendered frames into RGB images, moves them to and from PPM and PNG files, and judges them
 * against stored references. MatchesGolden ties the parts together: it either rewrites the
 * reference, or reads it, checks the size and hands the figures of Compare to Passes. Artefacts
 * are written only when those figures fail, not when the reference is unreadable or of another
 * size. The environment is read anew on each call, so a test can change it between calls.
 * Identical, CountColor and RowIsColor touch neither files nor environment.
 */
#include "support/GoldenImage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace GoldenImage {

Image FromRGBA( const uint8_t *pRGBA, int w, int h, bool bBottomUp )
{
    // The source holds 4 bytes a pixel and the result 3: the fourth byte is stepped over and
    // dropped.
    Image o;
    o.iWidth = w;
    o.iHeight = h;
    o.aRGB.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
    {
        // With h = 4 and bBottomUp, result row 0 comes from source row 3 and row 3 from source row
        // 0.
        const int iSource = bBottomUp ? h - 1 - y : y;
        for (int x = 0; x < w; ++x)
            std::memcpy(&o.aRGB[3 * (size_t(y) * size_t(w) + size_t(x))], pRGBA + 4 * (size_t(iSource) * size_t(w) + size_t(x)), 3);
    }
    return o;
}

// The header is parsed with plain number fields, so a file with comment lines in its header is
// refused. The image is left untouched until the header is accepted; after a short pixel block it
// has the new size but the result is false.
bool ReadPPM( const std::string &sPath, Image &o )
{
    FILE *f = std::fopen(sPath.c_str(), "rb");
    if (f == nullptr) return false;
    int w = 0, h = 0, iMax = 0;
    const int iFields = std::fscanf(f, "P6 %d %d %d", &w, &h, &iMax);
    // One whitespace byte ends the header and %d leaves it unread. If it stayed, each channel
    // would be shifted by one byte and the last read would fall short.
    std::fgetc(f);
    // The limits are checked before the allocation, which they hold to 8192 x 8192 x 3 bytes. A
    // maximum of 255 means one byte a channel.
    bool bOK = iFields == 3 && w > 0 && h > 0 && w <= 8192 && h <= 8192 && iMax == 255;
    if (bOK)
    {
        o.iWidth = w;
        o.iHeight = h;
        o.aRGB.assign(size_t(w) * size_t(h) * 3, 0);
        bOK = std::fread(o.aRGB.data(), 1, o.aRGB.size(), f) == o.aRGB.size();
    }
    std::fclose(f);
    return bOK;
}

bool WritePPM( const std::string &sPath, const Image &o )
{
    FILE *f = std::fopen(sPath.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", o.iWidth, o.iHeight);
    const bool bOK = std::fwrite(o.aRGB.data(), 1, o.aRGB.size(), f) == o.aRGB.size();
    // Closing flushes what is still buffered, so its result counts too. It stands first in the
    // condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && bOK;
}

bool WritePNG( const std::string &sPath, const Image &o )
{
    png_image oImage;
    // libpng wants the structure zeroed, with only the version set, before the first call that
    // uses it.
    std::memset(&oImage, 0, sizeof oImage);
    oImage.version = PNG_IMAGE_VERSION;
    oImage.width = png_uint_32(o.iWidth);
    oImage.height = png_uint_32(o.iHeight);
    oImage.format = PNG_FORMAT_RGB;
    const bool bOK = png_image_write_to_file(&oImage, sPath.c_str(), 0, o.aRGB.data(), 0, nullptr) != 0;
    png_image_free(&oImage);
    return bOK;
}

bool ReadPNG( const std::string &sPath, Image &o )
{
    png_image oImage;
    std::memset(&oImage, 0, sizeof oImage);
    oImage.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&oImage, sPath.c_str())) return false;
    // This must follow the begin call, which stores the file's own format here. The new value
    // makes libpng convert grey, palette or 16-bit files to 8-bit RGB.
    oImage.format = PNG_FORMAT_RGB;
    if (oImage.width == 0 || oImage.height == 0 || oImage.width > 8192 || oImage.height > 8192) { png_image_free(&oImage); return false; }
    o.iWidth = int(oImage.width);
    o.iHeight = int(oImage.height);
    // The zero fill also serves as background: given no background colour, libpng composes
    // transparent pixels onto what the buffer holds, here black.
    o.aRGB.assign(PNG_IMAGE_SIZE(oImage), 0);
    const bool bOK = png_image_finish_read(&oImage, nullptr, o.aRGB.data(), 0, nullptr) != 0;
    png_image_free(&oImage);
    return bOK;
}

// The distance of two pixels is that of their worst channel: (10, 20, 30) against (12, 15, 30)
// gives 5.
static int PixelDifference( const uint8_t *a, const uint8_t *b )
{
    int d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a[k]) - int(b[k])));
    return d;
}

// Both images must have the same size, as b is indexed by the pixel count of a. Without pixels the
// default figures come back, which Passes accepts.
Stats Compare( const Image &a, const Image &b )
{
    Stats s;
    const size_t n = size_t(a.iWidth) * size_t(a.iHeight);
    if (n == 0) return s;
    size_t iWithin = 0;
    double fSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const int d = PixelDifference(&a.aRGB[3 * i], &b.aRGB[3 * i]);
        fSum += d;
        s.iMax = std::max(s.iMax, d);
        if (d <= 2) ++iWithin;
    }
    s.fMean = fSum / double(n);
    s.fWithin2 = double(iWithin) / double(n);
    return s;
}

// All three limits must hold. In a frame of 100 x 100 pixels, 50 may be more than 2 away (0.995),
// but 51 fail.
bool Passes( const Stats &s )
{
    return s.fWithin2 >= 0.995 && s.iMax <= 48 && s.fMean <= 0.5;
}

static std::string ArtefactPath( const std::string &sName, const char *pKind, const char *pExtension = "ppm" )
{
    // A variable that is set but empty counts as not set and gives the current folder.
    const char *p = std::getenv("VELMO_TEST_ARTEFACTS");
    return std::string(p && *p ? p : ".") + "/" + sName + "." + pKind + "." + pExtension;
}

// VELMO_UPDATE_GOLDEN=1, or UPDATE_GOLDEN=1
static bool UpdateRequested( )
{
    for (const char *pName : { "VELMO_UPDATE_GOLDEN", "UPDATE_GOLDEN" })
        if (const char *p = std::getenv(pName)) if (std::strcmp(p, "1") == 0) return true;
    return false;
}

::testing::AssertionResult MatchesGolden( const Image &a, const std::string &sName )
{
    const char *pData = std::getenv("VELMO_TEST_DATA");
    if (pData == nullptr) return ::testing::AssertionFailure() << "VELMO_TEST_DATA is not set";
    const std::string sPath = std::string(pData) + "/golden/" + sName + ".ppm";
    // This comes before the read, so that a reference that does not exist yet can be made. The
    // golden folder itself must already be there.
    if (UpdateRequested())
    {
        if (!WritePPM(sPath, a)) return ::testing::AssertionFailure() << "cannot write " << sPath;
        return ::testing::AssertionSuccess() << "rewritten: " << sPath;
    }
    Image oExpected;
    if (!ReadPPM(sPath, oExpected)) return ::testing::AssertionFailure() << "cannot read " << sPath;
    // Compare and the difference loop below index both images by the size of a, so unequal sizes
    // must end here.
    if (oExpected.iWidth != a.iWidth || oExpected.iHeight != a.iHeight)
        return ::testing::AssertionFailure() << sPath << " is " << oExpected.iWidth << " x " << oExpected.iHeight << ", the frame "
                                             << a.iWidth << " x " << a.iHeight;
    const Stats s = Compare(a, oExpected);
    if (Passes(s)) return ::testing::AssertionSuccess();

    // The copy supplies the size; each byte is then replaced. A channel difference of 10 becomes
    // 80, and from 32 on it saturates at 255.
    Image oDiff = a;
    for (size_t i = 0; i < a.aRGB.size(); ++i)
        oDiff.aRGB[i] = uint8_t(std::min(255, 8 * std::abs(int(a.aRGB[i]) - int(oExpected.aRGB[i]))));
    // The three pictures, as PPM and as PNG (which a browser shows)
    std::error_code e;
    // With an error code passed in, a folder that cannot be made does not throw, and the
    // comparison result is still reported.
    std::filesystem::create_directories(std::filesystem::path(ArtefactPath(sName, "actual")).parent_path(), e);
    const std::pair<const char *, const Image *> aArtefacts[] = { { "actual", &a }, { "expected", &oExpected }, { "diff", &oDiff } };
    for (const auto &x : aArtefacts)
    {
        WritePPM(ArtefactPath(sName, x.first), *x.second);
        WritePNG(ArtefactPath(sName, x.first, "png"), *x.second);
    }
    return ::testing::AssertionFailure() << sName << ": " << s.fWithin2 * 100.0 << " % of pixels within 2, largest difference "
                                         << s.iMax << ", mean " << s.fMean << "; artefacts in " << ArtefactPath(sName, "*", "{ppm,png}");
}

::testing::AssertionResult Identical( const Image &a, const Image &b )
{
    if (a.iWidth != b.iWidth || a.iHeight != b.iHeight)
        return ::testing::AssertionFailure() << a.iWidth << " x " << a.iHeight << " against " << b.iWidth << " x " << b.iHeight;
    // Two empty images would otherwise count as identical, and a draw that gave nothing would
    // pass.
    if (a.iWidth == 0 || a.iHeight == 0) return ::testing::AssertionFailure() << "no pixels";
    // The counter is raised only at a differing pixel, so iFirst is set once, at the first in row
    // order. Index 21 at width 8 is reported as (5, 2).
    size_t n = 0, iFirst = 0;
    for (size_t i = 0; i < size_t(a.iWidth) * size_t(a.iHeight); ++i)
        if (PixelDifference(&a.aRGB[3 * i], &b.aRGB[3 * i]) != 0 && n++ == 0) iFirst = i;
    if (n == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n << " pixels differ, the first at (" << iFirst % size_t(a.iWidth) << ", "
                                         << iFirst / size_t(a.iWidth) << ")";
}

// The colour is 0xRRGGBB; a value with any of the top 8 bits set matches no pixel.
size_t CountColor( const Image &a, uint32_t iRGB )
{
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.aRGB.size(); i += 3)
        if (((uint32_t(a.aRGB[i]) << 16) | (uint32_t(a.aRGB[i + 1]) << 8) | a.aRGB[i + 2]) == iRGB) ++n;
    return n;
}

bool RowIsColor( const Image &a, int y, uint32_t iRGB )
{
    for (int x = 0; x < a.iWidth; ++x)
    {
        const uint8_t *p = a.At(x, y);
        if (((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]) != iRGB) return false;
    }
    // A row without pixels is no match, though the loop found nothing wrong. The caller keeps y
    // below the height.
    return a.iWidth > 0;
}

} // namespace GoldenImage
