/*
 * Feeds hand-typed, generated and freshly written images through the TGA, JPG, DDS, PVR, BMP and
 * PPM functions of ImageUtils and compares bytes, sizes and return values. Inputs come from the
 * Make... fixtures or from the writers under test, whose files land in a TempTree and return
 * through ReadAll. Many output buffers carry an extra 0xEE byte at the end, which shows whether a
 * decoder or encoder wrote past its range. The encoders take their last size argument as a
 * capacity and replace it with the encoded size, so it has to be set again before each call.
 * Shortened data or a capacity one byte too small must give false.
 */
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "EngineCore/LowLevel/Graphics/ImageFile.h"
#include "support/ImageFixtures.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace {

// A file that cannot be opened gives an empty vector, the same result as an empty file, so a
// caller has to check the size before it relies on fixed offsets.
ImageBytes ReadAll( const std::string &s )
{
    // Binary mode keeps line-end translation away from the image bytes.
    FILE *f = std::fopen(s.c_str(), "rb");
    ImageBytes a;
    if (!f) return a;
    // An int, not a byte: fgetc returns EOF outside the byte range, so a 0xFF in the file does not
    // end the loop.
    int c;
    while ((c = std::fgetc(f)) != EOF) a.push_back(uint8_t(c));
    std::fclose(f);
    return a;
}

// File-order B, G, R (A) rows into R, G, B (A) rows, bottom row first.
ImageBytes Expected( const ImageBytes &aFile, uint32_t w, uint32_t h, uint32_t m, bool bTopDown )
{
    // The result has the size of the input, so aFile must hold exactly w x h x m bytes of bare
    // pixels, without header or padding.
    ImageBytes a(aFile.size());
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t x = 0; x < w; ++x)
        {
            const uint8_t *s = &aFile[(size_t(r) * w + x) * m];
            // With h = 3 and bTopDown set, file row 0 goes to output row 2 and row 2 to row 0;
            // otherwise the rows keep their places.
            uint8_t *d = &a[(size_t(bTopDown ? h - 1 - r : r) * w + x) * m];
            d[0] = s[2]; d[1] = s[1]; d[2] = s[0];
            if (m == 4) d[3] = s[3];
        }
    return a;
}

// Packet heads of one encoded row: (run?, count) in order.
std::vector<std::pair<bool, int>> Packets( const uint8_t *p, size_t n, uint32_t m )
{
    // The walk trusts its input: p must start on a packet head and n must end with the last
    // packet, otherwise pixel bytes are taken for heads.
    std::vector<std::pair<bool, int>> a;
    size_t i = 0;
    while (i < n)
    {
        const bool bRun = p[i] & 0x80;
        // The low seven bits hold the count minus one, so 0x7F is a literal of 128 pixels and 0xAB
        // is a run of 44.
        const int k = (p[i] & 0x7F) + 1;
        a.push_back({ bRun, k });
        // A run stores one pixel and a literal stores k of them. With m = 3 a run takes 4 bytes
        // whatever its length, and a literal of 44 takes 1 + 132 = 133.
        i += 1 + (bRun ? m : size_t(k) * m);
    }
    return a;
}

} // namespace

// The 18 header bytes are typed out, so this case depends on neither the fixtures nor the writer:
// byte 2 is the uncompressed true-colour type, bytes 12 to 15 are the size and byte 16 is the
// depth.
TEST(ImageUtilsTGA, TypedFileDecodesBottomRowFirst)
{
    // 2 x 2, 24 bits, rows stored from the bottom: blue, green / red, white.
    const ImageBytes a = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0,
                           255, 0, 0,   0, 255, 0,   0, 0, 255,   255, 255, 255 };
    uint32_t w = 0, h = 0, m = 0;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosTGA(a.data(), uint32_t(a.size()), w, h, m));
    EXPECT_EQ(w, 2u); EXPECT_EQ(h, 2u); EXPECT_EQ(m, 3u);
    uint8_t aOut[12];
    ASSERT_TRUE(ImageUtils::DecompressTGA(a.data(), uint32_t(a.size()), 2, 2, aOut));
    // The file's first pixel 255, 0, 0 is blue in B, G, R order and comes out as 0, 0, 255. The
    // rows are already stored from the bottom, so they do not move.
    const uint8_t aWant[12] = { 0, 0, 255,  0, 255, 0,  255, 0, 0,  255, 255, 255 };
    EXPECT_EQ(0, std::memcmp(aOut, aWant, 12));
    // The size passed in must equal the one in the header; a smaller height is refused, not
    // treated as a request for fewer rows.
    EXPECT_FALSE(ImageUtils::DecompressTGA(a.data(), uint32_t(a.size()), 2, 1, aOut));     // size differs
    EXPECT_FALSE(ImageUtils::DecompressTGA(a.data(), uint32_t(a.size()) - 1, 2, 2, aOut));  // short
}

TEST(ImageUtilsTGA, FixturesDecodeInEveryLayout)
{
    struct Case { uint32_t w, h, iBits; bool bRLE, bTop; uint8_t iID; };
    // The sizes go from one pixel to rows of 300, which are longer than the 128 pixels a single
    // packet can hold.
    const Case aCases[] = {
        { 5, 3, 24, false, false, 0 }, { 5, 3, 32, false, true, 3 }, { 37, 11, 24, true, false, 0 },
        { 37, 11, 32, true, true, 1 }, { 300, 2, 32, true, false, 0 }, { 1, 1, 24, true, true, 0 },
        { 203, 40, 32, true, true, 0 }, { 203, 40, 32, true, false, 0 }, { 150, 30, 24, true, false, 0 },  // long data: short paths
    };
    for (const Case &c : aCases)
    {
        const uint32_t m = c.iBits / 8;
        const ImageBytes aPixels = MakePattern(c.w, c.h, m, c.w);
        const ImageBytes aFile = MakeTGA(c.w, c.h, c.iBits, aPixels, c.bRLE, c.bTop, TGAFooter(), c.iID);
        // One byte more than the image needs; it must still be 0xEE after decoding.
        ImageBytes aOut(aPixels.size() + 1, 0xEE);
        ASSERT_TRUE(ImageUtils::DecompressTGA(aFile.data(), uint32_t(aFile.size()), c.w, c.h, aOut.data())) << c.w;
        EXPECT_EQ(aOut.back(), 0xEE);
        // The guard byte goes away so that the vectors have equal sizes for the comparison, and
        // the truncated decodes below still have a full image of room.
        aOut.pop_back();
        EXPECT_EQ(aOut, Expected(aPixels, c.w, c.h, m, c.bTop)) << c.w << "x" << c.h << " " << c.iBits;
        // Every truncation fails.
        for (size_t n : { aFile.size() - 1, aFile.size() / 2, size_t(18) })
            EXPECT_FALSE(ImageUtils::DecompressTGA(aFile.data(), uint32_t(n), c.w, c.h, aOut.data())) << n;
    }
}

TEST(ImageUtilsTGA, RunPastTheImageIsCut)
{
    // A 3 x 1 image whose single run claims 128 pixels, then stray bytes.
    const ImageBytes a = { 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 24, 0, 0xFF, 1, 2, 3, 9, 9, 9 };
    uint8_t aOut[10];
    std::memset(aOut, 0xEE, sizeof(aOut));
    // A run that is too long is cut at the image end and still counts as success, and the stray 9s
    // behind it are ignored.
    ASSERT_TRUE(ImageUtils::DecompressTGA(a.data(), uint32_t(a.size()), 3, 1, aOut));
    // The pixel 1, 2, 3 is B, G, R in the file and comes out three times as 3, 2, 1, with the
    // guard byte untouched behind it.
    const uint8_t aWant[10] = { 3, 2, 1, 3, 2, 1, 3, 2, 1, 0xEE };
    EXPECT_EQ(0, std::memcmp(aOut, aWant, 10));
}

// Checks the writer at packet level first and only then through the decoder, because a round trip
// alone would also accept a poor split into packets.
TEST(ImageUtilsTGA, WriterPacketsAndRoundTrip)
{
    TempTree t;
    // 300 alternating pixels: literals of 128, 128, 44; 300 equal pixels: runs of 128, 128, 44.
    for (bool bEqual : { false, true })
    {
        ImageBytes aRow(300 * 3);
        // In the alternating row the first channel is 0, 1, 0, 1 and so on, so no two neighbours
        // are equal and no run can start.
        for (size_t i = 0; i < 300; ++i) { aRow[3 * i] = bEqual ? 7 : uint8_t(i & 1); aRow[3 * i + 1] = 2; aRow[3 * i + 2] = 3; }
        const std::string s = t.Path(bEqual ? "equal.tga" : "alt.tga");
        ASSERT_TRUE(ImageUtils::WriteTGA(s.c_str(), 300, 1, 3, aRow.data(), true, false));
        const ImageBytes a = ReadAll(s);
        // Must hold before the offsets below are used: with an empty vector, a.size() - 18 would
        // wrap to a huge length.
        ASSERT_GT(a.size(), 18u);
        EXPECT_EQ(a[2], 10);
        EXPECT_EQ(a[16], 24);
        // The packets start right behind the 18 header bytes, as no other field lies between them
        // here.
        const auto aPackets = Packets(a.data() + 18, a.size() - 18, 3);
        // 300 = 128 + 128 + 44, because a packet holds at most 128 pixels.
        const std::vector<std::pair<bool, int>> aWant = { { bEqual, 128 }, { bEqual, 128 }, { bEqual, 44 } };
        EXPECT_EQ(aPackets, aWant);
        // Pixels are written B, G, R.
        EXPECT_EQ(a[19], 3); EXPECT_EQ(a[21], bEqual ? 7 : 0);
        ImageBytes aBack(aRow.size());
        ASSERT_TRUE(ImageUtils::DecompressTGA(a.data(), uint32_t(a.size()), 300, 1, aBack.data()));
        EXPECT_EQ(aBack, aRow);
    }

    // In memory: every layout round-trips; raw B, G, R pixels are copied behind the header.
    for (uint32_t m : { 3u, 4u })
        for (bool bRLE : { false, true })
        {
            const ImageBytes aPixels = MakePattern(19, 7, m, 3);
            ImageBytes aOut(19 * 7 * 6 + 128);
            // On entry n is the room in aOut, on success the number of bytes written. The decoder
            // gets that n, not the size of the buffer.
            uint32_t n = uint32_t(aOut.size());
            ASSERT_TRUE(ImageUtils::CompressTGA(19, 7, m, aPixels.data(), aOut.data(), n, bRLE, false));
            ImageBytes aBack(aPixels.size());
            ASSERT_TRUE(ImageUtils::DecompressTGA(aOut.data(), n, 19, 7, aBack.data()));
            EXPECT_EQ(aBack, aPixels) << m << bRLE;
        }
    const ImageBytes aBGR = MakePattern(4, 3, 3, 9);
    ImageBytes aOut(200);
    uint32_t n = uint32_t(aOut.size());
    // The last argument keeps the source byte order, so the 4 x 3 x 3 = 36 pixel bytes appear
    // unchanged at offset 18.
    ASSERT_TRUE(ImageUtils::CompressTGA(4, 3, 3, aBGR.data(), aOut.data(), n, false, true));
    EXPECT_EQ(n, 18u + 36u);
    EXPECT_EQ(0, std::memcmp(aOut.data() + 18, aBGR.data(), 36));
    // Capacity one short, and layouts other than 3 or 4 bytes, fail.
    n = 18 + 35;
    EXPECT_FALSE(ImageUtils::CompressTGA(4, 3, 3, aBGR.data(), aOut.data(), n, false, true));
    // The capacity is ample again, so it is the single byte per pixel that makes the next call
    // fail.
    n = 200;
    EXPECT_FALSE(ImageUtils::CompressTGA(4, 3, 1, aBGR.data(), aOut.data(), n, false, true));
}

// The packing of a row with room for its worst case and the checked packing of the last rows (a
// capacity of exactly the encoded size) give the same bytes, for widths around the 16-pixel steps
// of the pixel copies, runs and literals mixed.
TEST(ImageUtilsTGA, FastAndCheckedPackingAgree)
{
    // Each combination is packed twice, first into a large buffer and then into one of exactly the
    // resulting size. The output must not depend on how much room was offered.
    for (uint32_t m : { 3u, 4u })
        for (uint32_t w : { 1u, 2u, 5u, 17u, 18u, 19u, 33u, 35u, 130u, 257u })
            for (bool bAsIs : { false, true })
            {
                SCOPED_TRACE(::testing::Message() << m << " bytes, " << w << " wide, as is " << bAsIs);
                const uint32_t h = 5;
                ImageBytes aPixels = MakePattern(w, h, m, w);
                // Copies pixel i over its successors: i = 0 gets one copy, i = 7 two and i = 14
                // three, which makes runs of 2, 3 and 4. The check of i + k keeps the copies
                // inside the image.
                for (uint32_t i = 0; i + 1 < w * h; i += 7)     // runs of 2 to 4 between the noise
                    for (uint32_t k = 1; k <= i % 3 + 1 && i + k < w * h; ++k) std::memcpy(&aPixels[(i + k) * m], &aPixels[i * m], m);
                // Rows 3 and 4 take the colour of pixel 0; at a width of 130 or 257 such a row is
                // longer than one packet can hold.
                for (uint32_t i = w * 3; i < w * h; ++i)         // rows 3 and 4: one colour, runs past 128
                    std::memcpy(&aPixels[i * m], &aPixels[0], m);
                // From the middle of row 4 every second pixel has the lowest bit of its first byte
                // flipped, so neighbours differ and the packer has to change from a run to
                // literals within the row.
                for (uint32_t i = w * 4 + w / 2; i < w * h; i += 2) aPixels[i * m] ^= 1;  // then alternating
                ImageBytes aBig(w * h * 6 + 128);
                uint32_t n = uint32_t(aBig.size());
                ASSERT_TRUE(ImageUtils::CompressTGA(w, h, m, aPixels.data(), aBig.data(), n, true, bAsIs));
                ImageBytes aExact(n);
                // The capacity is now exactly the encoded size, with nothing to spare for a worst
                // case at the end.
                uint32_t k = n;
                ASSERT_TRUE(ImageUtils::CompressTGA(w, h, m, aPixels.data(), aExact.data(), k, true, bAsIs));
                // Has to hold before the bytes are compared: only equal sizes show that both calls
                // chose packets of the same total length.
                ASSERT_EQ(k, n);
                EXPECT_EQ(aExact, ImageBytes(aBig.begin(), aBig.begin() + n));
                ImageBytes aBack(aPixels.size());
                ASSERT_TRUE(ImageUtils::DecompressTGA(aBig.data(), n, w, h, aBack.data()));
                // Packed as they are, R, G, B bytes stand where the file format has B, G, R. The
                // decoder exchanges red and blue regardless, so the exchange is undone here before
                // the comparison.
                if (bAsIs) for (uint32_t i = 0; i < w * h; ++i) std::swap(aBack[i * m], aBack[i * m + 2]);
                EXPECT_EQ(aBack, aPixels);
                // One byte less than needed must make the packer give up, even if only the last
                // packet no longer fits.
                k = n - 1;
                EXPECT_FALSE(ImageUtils::CompressTGA(w, h, m, aPixels.data(), aExact.data(), k, true, bAsIs));
            }
}

// Rewrites one file twice, so the order matters: the value 1 turns the raw file into a run-length
// one, and the value 4 then starts from that run-length file.
TEST(ImageUtilsTGA, MetaDataBlock)
{
    TempTree t;
    // 64 x 256 divides into 4 square slices of 64 x 64.
    const ImageBytes aPixels = MakePattern(64, 256, 3, 5);
    const std::string s = t.Path("slices.tga");
    ASSERT_TRUE(ImageUtils::WriteTGA(s.c_str(), 64, 256, 3, aPixels.data(), false, false));
    uint32_t v = 0;
    // A freshly written file has no slice count, and the read reports this by returning false.
    EXPECT_FALSE(ImageUtils::ReadTGAMetaData(s.c_str(), v));
    // Value 1: only re-encoded run-length, same pixels.
    ASSERT_TRUE(ImageUtils::WriteTGAMetaData(s.c_str(), 1));
    ImageBytes a = ReadAll(s);
    EXPECT_EQ(a[2], 10);
    // The value 1 stores no count, so a reader cannot tell such a file from one that was never
    // given a value.
    EXPECT_FALSE(ImageUtils::ReadTGAMetaData(s.c_str(), v));
    // Value 4: block and footer; the slice count reads back through the footer.
    ASSERT_TRUE(ImageUtils::WriteTGAMetaData(s.c_str(), 4));
    a = ReadAll(s);
    ASSERT_TRUE(ImageUtils::ReadTGAMetaData(s.c_str(), v));
    EXPECT_EQ(v, 4u);
    ImageFile::TGAInfo o;
    // The header has to be parsed first, because ReadTGASliceCount takes the TGAInfo that this
    // call fills.
    ASSERT_TRUE(ImageFile::ReadTGAHeader(a.data(), a.size(), o));
    EXPECT_EQ(ImageFile::ReadTGASliceCount(a.data(), a.size(), o), 4u);
    ImageBytes aBack(aPixels.size());
    // The pixels must survive both rewrites unchanged, and the added block and footer must not
    // disturb the decoder.
    ASSERT_TRUE(ImageUtils::DecompressTGA(a.data(), uint32_t(a.size()), 64, 256, aBack.data()));
    EXPECT_EQ(aBack, aPixels);
    EXPECT_FALSE(ImageUtils::WriteTGAMetaData(t.Path("missing.tga").c_str(), 4));
}

TEST(ImageUtilsTGA, SliceCountNeedsFooterInsideTheFile)
{
    const ImageBytes aPixels = MakePattern(4, 8, 3);
    // iWant is the expected slice count, with 0 standing for none.
    struct Case { TGAFooter f; uint32_t iWant; };
    const Case aCases[] = {
        { { false, false, 0, -1 }, 0 },
        { { true, false, 0, -1 }, 0 },              // footer without the block
        { { true, true, 4, -1 }, 4 },
        { { true, true, 4, 3 }, 0 },                // offset inside the header
        { { true, true, 4, 0x7FFFFFF0 }, 0 },       // offset past the end
    };
    for (const Case &c : aCases)
    {
        const ImageBytes a = MakeTGA(4, 8, 24, aPixels, false, false, c.f);
        ImageFile::TGAInfo o;
        // A bad footer does not spoil the header: this call succeeds in every case, and only the
        // slice count falls back to 0.
        ASSERT_TRUE(ImageFile::ReadTGAHeader(a.data(), a.size(), o));
        EXPECT_EQ(ImageFile::ReadTGASliceCount(a.data(), a.size(), o), c.iWant);
    }
}

TEST(ImageUtilsJPG, HeaderDecodeAndResample)
{
    // Top half red, bottom half blue, rows given top first.
    ImageBytes aRGB(32 * 32 * 3);
    // The first 16 * 32 = 512 pixels are the top 16 rows; green stays 0 from the construction of
    // the vector.
    for (size_t i = 0; i < 32 * 32; ++i) { const bool bTop = i < 16 * 32; aRGB[3 * i] = bTop ? 255 : 0; aRGB[3 * i + 2] = bTop ? 0 : 255; }
    const ImageBytes aJPEG = MakeJPEG(32, 32, aRGB);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosJPG(aJPEG.data(), uint32_t(aJPEG.size()), w, h));
    EXPECT_EQ(w, 32u); EXPECT_EQ(h, 32u);
    ImageBytes aOut(32 * 32 * 3);
    ASSERT_TRUE(ImageUtils::DecompressJPG(aJPEG.data(), uint32_t(aJPEG.size()), 32, 32, aOut.data()));
    // JPEG is lossy, so the colours are checked against wide limits and not for equality. Byte 2
    // is the blue of the first pixel.
    EXPECT_GT(aOut[2], 200); EXPECT_LT(aOut[0], 50);                                    // bottom row first: blue
    // Three bytes before the end lies the red of the last pixel.
    EXPECT_GT(aOut[aOut.size() - 3], 200);                                              // top row last: red

    // Another size resamples: a 100 x 100 image into 128 x 128.
    const ImageBytes a100 = MakeJPEG(100, 100, ImageBytes(100 * 100 * 3, 200));
    // Here the requested size differs from the one in the file, which the TGA and PVR decoders
    // refuse but the JPG decoder scales to. The extra byte guards the end of the larger image.
    ImageBytes a128(128 * 128 * 3 + 1, 0xEE);
    ASSERT_TRUE(ImageUtils::DecompressJPG(a100.data(), uint32_t(a100.size()), 128, 128, a128.data()));
    EXPECT_EQ(a128.back(), 0xEE);
    // An even image of 200 stays at 200 after resampling; the tolerance of 3 is for the lossy
    // coding.
    EXPECT_NEAR(a128[128 * 128 * 3 - 1], 200, 3);

    // Grey is refused; corrupt and empty data fail.
    const ImageBytes aGrey = MakeJPEG(8, 8, ImageBytes(64, 90), true);
    // Grey is already refused when the header is read, so a caller learns of it before it
    // allocates pixels.
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosJPG(aGrey.data(), uint32_t(aGrey.size()), w, h));
    EXPECT_FALSE(ImageUtils::DecompressJPG(aGrey.data(), uint32_t(aGrey.size()), 8, 8, aOut.data()));
    ImageBytes aBad = aJPEG;
    // Bytes 0 and 1, the JPEG start marker, stay intact, so the decoder gets past the signature
    // and has to fail on what follows.
    for (size_t i = 2; i < 40; ++i) aBad[i] = 0x00;
    EXPECT_FALSE(ImageUtils::DecompressJPG(aBad.data(), uint32_t(aBad.size()), 32, 32, aOut.data()));
    EXPECT_FALSE(ImageUtils::DecompressJPG(aJPEG.data(), 0, 32, 32, aOut.data()));
    // The first 20 bytes do not reach far enough to give the image size.
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosJPG(aJPEG.data(), 20, w, h));
}

TEST(ImageUtilsJPG, EncodersStayInsideTheirBuffer)
{
    ImageBytes aRGB = MakePattern(16, 8, 3);
    ImageBytes aOut(16 * 8 * 3 + 4096, 0xEE);
    // The capacity is given as one byte less than the buffer, 4479 of 4480, so the last byte
    // serves as guard.
    uint32_t n = uint32_t(aOut.size() - 1);
    ASSERT_TRUE(ImageUtils::CompressJPG(16, 8, 3, aRGB.data(), aOut.data(), n, 90, false));
    EXPECT_GT(n, 100u);
    EXPECT_EQ(aOut.back(), 0xEE);
    uint32_t w = 0, h = 0;
    // The n that comes back is a usable data size: the header reader gets just those bytes.
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosJPG(aOut.data(), n, w, h));
    EXPECT_EQ(w, 16u); EXPECT_EQ(h, 8u);
    // A 1 x 1 image into its 3 bytes: the headers do not fit.
    ImageBytes aTiny(4, 0xEE);
    // Only 3 of the 4 bytes are offered; the fourth shows whether a failing encoder still wrote
    // too far.
    n = 3;
    EXPECT_FALSE(ImageUtils::CompressJPG(1, 1, 3, aRGB.data(), aTiny.data(), n, 90, false));
    EXPECT_EQ(aTiny[3], 0xEE);
    n = 100;
    EXPECT_FALSE(ImageUtils::CompressJPG(4, 4, 4, aRGB.data(), aOut.data(), n, 90, false));

    // WriteJPG, with red and blue exchanged: a red image reads back blue, bottom row first.
    TempTree t;
    ImageBytes aRed(8 * 8 * 3);
    // Only red is set; the other channels are 0 from the construction of the vector.
    for (size_t i = 0; i < 64; ++i) aRed[3 * i] = 255;
    const std::string s = t.Path("swap.jpg");
    ASSERT_TRUE(ImageUtils::WriteJPG(s.c_str(), 8, 8, 3, aRed.data(), 95, true));
    // This call takes a path where the earlier ones take data and a size.
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosJPG(s.c_str(), w, h));
    const ImageBytes aFile = ReadAll(s);
    ImageBytes aBack(8 * 8 * 3);
    ASSERT_TRUE(ImageUtils::DecompressJPG(aFile.data(), uint32_t(aFile.size()), 8, 8, aBack.data()));
    // Byte 0 is red and byte 2 is blue, so the exchange made while writing is visible after a
    // normal decode.
    EXPECT_LT(aBack[0], 30); EXPECT_GT(aBack[2], 220);
    // A missing directory is not created; the write fails.
    EXPECT_FALSE(ImageUtils::WriteJPG(t.Path("no/such/dir/x.jpg").c_str(), 8, 8, 3, aRed.data(), 95, false));
}

TEST(ImageUtilsDDS, HeadersAndLevelZero)
{
    // iFormat and m are the format number and bytes per pixel expected from the header; they count
    // only where bOK is set.
    struct Case { DDSFields f; bool bOK; uint32_t iFormat, m; };
    const Case aCases[] = {
        { DDSOfDXT(8, 8, "DXT1"), true, 11, 3 }, { DDSOfDXT(8, 8, "DXT3"), true, 12, 4 }, { DDSOfDXT(8, 8, "DXT5"), true, 13, 4 },
        { DDSOfRGB(8, 8, 24, false), true, 1, 3 }, { DDSOfRGB(8, 8, 32, true), true, 7, 4 },
        { DDSOfRGB(8, 8, 16, false), false, 0, 0 }, { DDSOfRGB(8, 8, 16, true, 0xF000), false, 0, 0 },
        { DDSOfDXT(8, 8, "DXT2"), false, 0, 0 },
    };
    for (const Case &c : aCases)
    {
        // 256 bytes cover the largest layout here, 8 x 8 at 32 bits, and are more than the others
        // need, so no header is refused for lack of data.
        const ImageBytes a = MakeDDS(c.f, ImageBytes(8 * 8 * 4, 0x40));
        uint32_t w = 0, h = 0, m = 0, e = 0, iMips = 0;
        EXPECT_EQ(ImageUtils::ReadHeaderInfosDDS(a.data(), uint32_t(a.size()), w, h, m, e, iMips), c.bOK) << c.f.pFourCC << c.f.iBits;
        if (!c.bOK) continue;
        EXPECT_EQ(e, c.iFormat); EXPECT_EQ(m, c.m); EXPECT_EQ(w, 8u); EXPECT_EQ(iMips, 1u);
    }
    // 24 bits: red and blue exchanged; short data fails.
    ImageBytes aBGR(4 * 2 * 3);
    // Each byte holds its own index, so an output value tells where it came from.
    for (size_t i = 0; i < aBGR.size(); ++i) aBGR[i] = uint8_t(i);
    const ImageBytes a = MakeDDS(DDSOfRGB(4, 2, 24, false), aBGR);
    ImageBytes aOut(aBGR.size());
    ASSERT_TRUE(ImageUtils::DecompressDDS(a.data(), uint32_t(a.size()), 4, 2, aOut.data()));
    // The first pixel 0, 1, 2 comes out as 2, 1, 0 and the last one, 21, 22, 23, as 23, 22, 21,
    // which puts 21 at byte 23.
    EXPECT_EQ(aOut[0], 2); EXPECT_EQ(aOut[1], 1); EXPECT_EQ(aOut[2], 0); EXPECT_EQ(aOut[23], 21);
    EXPECT_FALSE(ImageUtils::DecompressDDS(a.data(), uint32_t(a.size() - 1), 4, 2, aOut.data()));
    // DXT1 blocks decode to R, G, B.
    const ImageBytes aDXT = MakeDDS(DDSOfDXT(4, 4, "DXT1"), { 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0 });
    ImageBytes aRGB(48);
    ASSERT_TRUE(ImageUtils::DecompressDDS(aDXT.data(), uint32_t(aDXT.size()), 4, 4, aRGB.data()));
    // Both colours of the block are the little-endian word 0xF800, a red of 31 with no green or
    // blue. Its five bits are shifted up without filling the low bits, so red reads 0xF8 and not
    // 255.
    EXPECT_EQ(aRGB[0], 0xF8); EXPECT_EQ(aRGB[1], 0); EXPECT_EQ(aRGB[2], 0);
    uint8_t aZ[4];
    // Plain DDS data is no DDZ data. The output has 4 bytes where a 4 x 2 image needs far more, so
    // the call has to fail before it writes pixels.
    EXPECT_FALSE(ImageUtils::DecompressDDZ(a.data(), uint32_t(a.size()), 4, 2, aZ));
}

// Uncompressed 32-bit files laid out as image tools write them: pixel-format flags 0x41 (RGB and
// alpha), 32 bits, masks FF0000, FF00, FF and FF000000, the pitch of a row, the header flags and caps
// of one level or of a mip chain. Level 0 comes out R, G, B, A in the file's row order, exactly.
TEST(ImageUtilsDDS, ThirtyTwoBitsAsToolsWriteThem)
{
    struct Case { uint32_t w, h, iMips, iFlags, iCaps; };
    // The 8 x 4 case has a full chain of four levels; the last case has a level count of 0 and
    // still decodes as a single level.
    const Case aCases[] = {
        { 1, 1, 1, 0x100F, 0x1000 }, { 3, 5, 1, 0x100F, 0x1000 }, { 257, 131, 1, 0x100F, 0x1000 },
        { 8, 4, 4, 0x2100F, 0x401008 }, { 5, 3, 0, 0x100F, 0x1000 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " mips " + std::to_string(c.iMips));
        DDSFields f = DDSOfRGB(c.w, c.h, 32, true, 0xFF000000u);
        f.iMipCount = c.iMips;
        ImageBytes aPayload;
        // Each step halves both sides but never goes below 1: 8 x 4, 4 x 2, 2 x 1, 1 x 1, which
        // makes 128 + 32 + 8 + 4 = 172 bytes. A count of 0 still gives one level.
        for (uint32_t w = c.w, h = c.h, k = 0; k < std::max(c.iMips, 1u); ++k, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u))
        {
            // The seed changes with the level, so pixels taken from a smaller level would not
            // match.
            const ImageBytes aLevel = MakePattern(w, h, 4, 7 + k);
            aPayload.insert(aPayload.end(), aLevel.begin(), aLevel.end());
        }
        ImageBytes a = MakeDDS(f, aPayload);
        // Overwrites the header flags at offset 8 and the caps at offset 108, lowest byte first:
        // 0x2100F becomes 0F 10 02 00.
        for (int i = 0; i < 4; ++i) { a[8 + i] = uint8_t(c.iFlags >> (8 * i)); a[108 + i] = uint8_t(c.iCaps >> (8 * i)); }

        uint32_t w = 0, h = 0, m = 0, e = 0, iMips = 0;
        ASSERT_TRUE(ImageUtils::ReadHeaderInfosDDS(a.data(), uint32_t(a.size()), w, h, m, e, iMips));
        EXPECT_EQ(w, c.w); EXPECT_EQ(h, c.h); EXPECT_EQ(m, 4u); EXPECT_EQ(e, 7u);
        // Level 0 lies directly behind the 128 header bytes. For 8 x 4 it is the first 128 of the
        // 172 payload bytes.
        const size_t iLevel0 = size_t(c.w) * c.h * 4;
        ImageBytes aOut(iLevel0 + 1, 0xEE);
        ASSERT_TRUE(ImageUtils::DecompressDDS(a.data(), uint32_t(a.size()), w, h, aOut.data()));
        EXPECT_EQ(aOut.back(), 0xEE);                               // nothing past level 0
        aOut.pop_back();
        // Passing false for bTopDown makes Expected exchange red and blue only, so this also
        // proves that the rows are not turned over.
        EXPECT_EQ(aOut, Expected(ImageBytes(aPayload.begin(), aPayload.begin() + long(iLevel0)), c.w, c.h, 4, false));
        // Data that stops inside level 0 fails
        EXPECT_FALSE(ImageUtils::DecompressDDS(a.data(), uint32_t(128 + iLevel0 - 1), w, h, aOut.data()));
    }
}

TEST(ImageUtilsPVR, HeadersAndDecoding)
{
    // Version 3, 4 bits with alpha; legacy, 2 bits without alpha.
    const ImageBytes a3 = MakePVR3(8, 8, 3, 1, 12, ImageBytes(32, 0x33));
    uint32_t w = 0, h = 0, m = 0, e = 0, iMips = 0;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosPVR(a3.data(), uint32_t(a3.size()), w, h, m, e, iMips));
    // 8 x 8 pixels at 4 bits are the 32 bytes given; the alpha shows in the 4 bytes per pixel.
    EXPECT_EQ(w, 8u); EXPECT_EQ(m, 4u); EXPECT_EQ(e, 21u); EXPECT_EQ(iMips, 1u);
    // 16 x 8 pixels at 2 bits also take 32 bytes, and without alpha they decode to 3 bytes per
    // pixel.
    const ImageBytes aL = MakePVRLegacy(16, 8, 24, 0, 0, ImageBytes(32, 0x44));
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosPVR(aL.data(), uint32_t(aL.size()), w, h, m, e, iMips));
    EXPECT_EQ(w, 16u); EXPECT_EQ(h, 8u); EXPECT_EQ(m, 3u); EXPECT_EQ(e, 18u); EXPECT_EQ(iMips, 1u);
    const ImageBytes aOther = MakePVR3(8, 8, 6, 1, 0, ImageBytes(32));
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosPVR(aOther.data(), uint32_t(aOther.size()), w, h, m, e, iMips));
    // An unsupported pixel format does not make the header call fail. It returns true with format
    // 0, so a caller has to look at the format as well.
    EXPECT_EQ(e, 0u);
    // A version 3 header has 52 bytes, so 51 are one too few. The format and level outputs can be
    // left out of the call.
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosPVR(a3.data(), 51, w, h, m));

    ImageBytes aOut(8 * 8 * 4 + 1, 0xEE);
    // Only success and the bounds are checked for PVR, not the decoded colours.
    EXPECT_TRUE(ImageUtils::DecompressPVR(a3.data(), uint32_t(a3.size()), 8, 8, aOut.data()));
    EXPECT_FALSE(ImageUtils::DecompressPVR(a3.data(), uint32_t(a3.size()), 8, 4, aOut.data()));   // size differs
    EXPECT_FALSE(ImageUtils::DecompressPVR(a3.data(), uint32_t(a3.size()) - 1, 8, 8, aOut.data())); // short
    EXPECT_EQ(aOut.back(), 0xEE);
    ImageBytes aRGB(16 * 8 * 3 + 1, 0xEE);
    EXPECT_TRUE(ImageUtils::DecompressPVR(aL.data(), uint32_t(aL.size()), 16, 8, aRGB.data()));
    EXPECT_EQ(aRGB.back(), 0xEE);
}

TEST(ImageUtilsBMP, WriterAndReader)
{
    TempTree t;
    const ImageBytes aRGB = MakePattern(3, 2, 3, 7);
    const std::string s = t.Path("three.bmp");
    ASSERT_TRUE(ImageUtils::WriteBMP(s.c_str(), 3, 2, 3, aRGB.data()));
    const ImageBytes a = ReadAll(s);
    // 54 bytes of headers, 14 + 40, and two rows whose 9 pixel bytes are padded to 12.
    ASSERT_EQ(a.size(), 54u + 2 * 12);
    EXPECT_EQ(a[0], 'B'); EXPECT_EQ(a[1], 'M'); EXPECT_EQ(a[10], 54); EXPECT_EQ(a[14], 40); EXPECT_EQ(a[28], 24);
    // Rows of 9 pixel bytes B, G, R and 3 zero bytes, the buffer's first row first.
    EXPECT_EQ(a[54], aRGB[2]); EXPECT_EQ(a[56], aRGB[0]);
    // The first row's pixels fill bytes 54 to 62, so its padding is 63 to 65 and the second row
    // starts at 66.
    EXPECT_EQ(a[63], 0); EXPECT_EQ(a[64], 0); EXPECT_EQ(a[65], 0);
    // The second row starts with pixel 3 of the buffer, bytes 9 to 11, and its blue comes first.
    EXPECT_EQ(a[66], aRGB[11]);
    // Read back: top row first (the buffer's last row), still B, G, R.
    ImageBytes aBack(18);
    // The output rows are packed: 2 x 9 = 18 bytes, without the padding of the file.
    ASSERT_TRUE(ImageUtils::DecompressBMP(a.data(), uint32_t(a.size()), 3, 2, aBack.data()));
    // The reader turns the rows over and the writer does not, so writing and reading back is no
    // identity: rows and channel order both come back reversed.
    EXPECT_EQ(aBack[0], aRGB[11]); EXPECT_EQ(aBack[2], aRGB[9]); EXPECT_EQ(aBack[9], aRGB[2]);

    // Typed byte by byte: 1 x 1, image size 0, one padded row.
    ImageBytes b = { 'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,
                     0, 0, 0, 0, 0, 0, 0, 0 };
    // The 38 typed bytes grow to the full 54 of the headers; the fields left out are 0.
    b.resize(54, 0);
    // Three pixel bytes and one of padding bring the total to 58, the file size typed at byte 2.
    b.insert(b.end(), { 10, 20, 30, 0 });
    uint8_t aPixel[3];
    ASSERT_TRUE(ImageUtils::DecompressBMP(b.data(), uint32_t(b.size()), 1, 1, aPixel));
    EXPECT_EQ(aPixel[0], 10); EXPECT_EQ(aPixel[2], 30);
    // Only the padding byte is missing here, yet the data counts as short: a row has to be present
    // with its padding.
    EXPECT_FALSE(ImageUtils::DecompressBMP(b.data(), uint32_t(b.size() - 1), 1, 1, aPixel));        // short row
    // Byte 30 is the compression field; a value other than 0 here must be refused.
    b[30] = 1;
    EXPECT_FALSE(ImageUtils::DecompressBMP(b.data(), uint32_t(b.size()), 1, 1, aPixel));            // compressed
}

// In memory: 24 and 32 bits from 3- and 4-byte pixels, red and blue exchanged or kept, every width
// around the 16-pixel steps of the pixel copies, rows padded with zeros
TEST(ImageUtilsBMP, EncoderPixelsAndPadding)
{
    // m is the bytes per pixel of the source, n that of the file. The widths are 1 to 20, then 27
    // and 34.
    for (uint32_t m : { 3u, 4u })
        for (uint32_t n : { 3u, 4u })
            for (uint32_t w = 1; w <= 40; w += (w < 20 ? 1 : 7))
                for (bool bSwap : { false, true })
                {
                    SCOPED_TRACE(::testing::Message() << m << " to " << n << ", " << w << " wide, swap " << bSwap);
                    const uint32_t h = 3;
                    const ImageBytes aPixels = MakePattern(w, h, m, w + m);
                    // GetBMPFileSize gives the exact size needed. The 0xEE fill makes padding that
                    // the encoder forgot to clear show up below.
                    ImageBytes aOut(size_t(ImageUtils::GetBMPFileSize(w, h, n)), 0xEE);
                    uint32_t k = uint32_t(aOut.size());
                    ASSERT_TRUE(ImageUtils::CompressBMP(w, h, m, aPixels.data(), n, bSwap, aOut.data(), k));
                    ASSERT_EQ(k, aOut.size());
                    EXPECT_EQ(aOut[28], n * 8);
                    // Rounds a row up to a multiple of 4: 5 pixels of 3 bytes are 15, (15 + 3) &
                    // ~3 = 16, so one padding byte follows.
                    const uint32_t iStride = (w * n + 3) & ~3u;
                    for (uint32_t y = 0; y < h; ++y)
                    {
                        for (uint32_t x = 0; x < w; ++x)
                        {
                            const uint8_t *s = &aPixels[(y * w + x) * m], *d = &aOut[54 + y * iStride + x * n];
                            // In the file blue comes first, so an R, G, B source needs the
                            // exchange, while a B, G, R source is kept as it is.
                            ASSERT_EQ(d[0], s[bSwap ? 2 : 0]);
                            ASSERT_EQ(d[1], s[1]);
                            ASSERT_EQ(d[2], s[bSwap ? 0 : 2]);
                            // A source without alpha gives opaque pixels, 255; an existing alpha
                            // is copied whatever the exchange does.
                            if (n == 4) { ASSERT_EQ(d[3], m == 4 ? s[3] : 255); }
                        }
                        for (uint32_t i = w * n; i < iStride; ++i) ASSERT_EQ(aOut[54 + y * iStride + i], 0);
                    }
                    // k was the encoded size; one byte less has to be refused.
                    k = uint32_t(aOut.size()) - 1;
                    EXPECT_FALSE(ImageUtils::CompressBMP(w, h, m, aPixels.data(), n, bSwap, aOut.data(), k));
                }
}

TEST(ImageUtilsPPM, Writer)
{
    TempTree t;
    const uint8_t aPixels[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    const std::string s = t.Path("x.ppm");
    ASSERT_TRUE(ImageUtils::WritePPM(s.c_str(), 2, 2, 3, aPixels));
    const ImageBytes a = ReadAll(s);
    // The text header is 3 + 4 + 4 = 11 bytes long, so the whole file has 23.
    const std::string sHead = "P6\n2 2\n255\n";
    ASSERT_EQ(a.size(), sHead.size() + 12);
    EXPECT_EQ(std::string(a.begin(), a.begin() + long(sHead.size())), sHead);
    // PPM stores R, G, B, so unlike in the TGA and BMP files the pixels follow in their given
    // order.
    EXPECT_EQ(0, std::memcmp(a.data() + sHead.size(), aPixels, 12));
    EXPECT_FALSE(ImageUtils::WritePPM(t.Path("no/dir/x.ppm").c_str(), 2, 2, 3, aPixels));
}
