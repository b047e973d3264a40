/*
 * Feeds ImageFile's DDS, DDZ, PVR, KTX, TGA and BMP readers with files built in memory and checks
 * the result code, the level count and the bytes needed. A good file is built first, then copies
 * of it are cut short or patched so that each defect becomes one table row, and a loop runs the
 * rows. Rows that fail late still state a level count, which pins how far the reader got. The KTX
 * test also copies the levels out, using the Info that the reader filled.
 */
#include "EngineCore/LowLevel/Graphics/ImageFile.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ByteWriter.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;
using namespace VelmoTest;
using R = ImageFile::Result;

namespace {

// Works on its own copy, so one good file can serve several rows. The min keeps a large n from
// padding the file with zeros.
ImageBytes Cut( ImageBytes a, size_t n ) { a.resize(std::min(n, a.size())); return a; }
// Writes v lowest byte first, as these headers store it: 70000 (0x00011170) becomes 70 11 01 00.
// There is no bounds check, so iOffset + 3 must lie inside the array.
ImageBytes Patch32( ImageBytes a, size_t iOffset, uint32_t v ) { for (int i = 0; i < 4; ++i) a[iOffset + i] = uint8_t(v >> (8 * i)); return a; }

// iMips 0 means that the level count is not compared, for rows refused before a count is expected.
struct Case { std::string sName; ImageBytes a; R eWant; uint32_t iMips; };

} // namespace

TEST(ImageFile, DDSTable)
{
    // A 128-byte header and one 8-byte block make 136 bytes, so the cut to 135 below loses just
    // the last payload byte.
    const ImageBytes aDXT1 = MakeDDS(DDSOfDXT(4, 4, "DXT1"), ImageBytes(8, 0));
    // The header claims 255 levels, but 4 x 4 halves only to 2 x 2 and 1 x 1. Each level still
    // takes a whole block, hence 3 x 8 = 24 bytes.
    const ImageBytes aChain = MakeDDS(DDSOfDXT(4, 4, "DXT1", 255), ImageBytes(24, 0));       // 3 levels of 8 bytes
    const Case aCases[] = {
        { "dxt1", aDXT1, R::kResultOK, 1 },
        { "mips 255 lowered", aChain, R::kResultOK, 3 },
        { "mips 255 short", Cut(aChain, aChain.size() - 1), R::kResultBadSize, 3 },
        { "header cut", Cut(aDXT1, 100), R::kResultTooShort, 0 },
        { "payload cut", Cut(aDXT1, 135), R::kResultBadSize, 1 },
        { "magic", Patch32(aDXT1, 0, 0x20534444 + 1), R::kResultBadMagic, 0 },
        { "zero width", Patch32(aDXT1, 16, 0), R::kResultBadSize, 0 },
        { "wide", Patch32(aDXT1, 16, 70000), R::kResultBadSize, 0 },
        { "high 2^32-1", Patch32(aDXT1, 12, 0xFFFFFFFF), R::kResultBadSize, 0 },
        { "one-bit alpha", MakeDDS(DDSOfRGB(4, 4, 16, true, 0x8000), ImageBytes(32)), R::kResultBadFormat, 0 },
        { "4444", MakeDDS(DDSOfRGB(4, 4, 16, true, 0xF000), ImageBytes(32)), R::kResultOK, 1 },
        { "rgb 24 short", MakeDDS(DDSOfRGB(4, 4, 24, false), ImageBytes(47)), R::kResultBadSize, 1 },
        { "fourcc", MakeDDS(DDSOfDXT(4, 4, "ATI1"), ImageBytes(8)), R::kResultBadFormat, 0 },
    };
    for (const Case &c : aCases)
    {
        // A fresh Info for each row, so that a count left by an earlier row cannot satisfy this
        // one.
        ImageFile::Info o;
        EXPECT_EQ(ImageFile::ReadDDS(c.a.data(), c.a.size(), false, o), c.eWant) << c.sName;
        // Also checked on failed rows: "payload cut" expects 1, so the count must be set before
        // the payload is found too short.
        if (c.iMips) { EXPECT_EQ(o.iMipCount, c.iMips) << c.sName; }
    }
    // DDZ: the payload is not measured here, only the header.
    const ImageBytes aDDZ = MakeDDS(DDSOfDXT(8, 8, "DXT5"), ImageBytes(64, 1), true);
    ImageFile::Info o;
    EXPECT_EQ(ImageFile::ReadDDS(aDDZ.data(), aDDZ.size(), true, o), R::kResultOK);
    // 8 x 8 is four blocks of 16 bytes in DXT5.
    EXPECT_EQ(o.iNeededBytes, 64u);
    // The flag selects which magic is accepted, so the same bytes are refused as a plain DDS.
    EXPECT_EQ(ImageFile::ReadDDS(aDDZ.data(), aDDZ.size(), false, o), R::kResultBadMagic);
}

TEST(ImageFile, PVRTable)
{
    const ImageBytes a3 = MakePVR3(8, 8, 2, 1, 8, ImageBytes(32, 0));          // PVRTC 4, 2 x 2 blocks minimum
    const ImageBytes aL = MakePVRLegacy(8, 8, 25, 0, 0, ImageBytes(32, 0));
    // At 16 x 16 the first level has 4 x 4 blocks, 128 bytes; the four smaller ones are held at
    // the 2 x 2 minimum, 32 bytes each. The legacy header counts levels beyond the first: 0 gives
    // 1 level, and 254 means 255, lowered to 5.
    const Case aCases[] = {
        { "v3", a3, R::kResultOK, 1 },
        { "legacy", aL, R::kResultOK, 1 },
        { "v3 5 levels", MakePVR3(16, 16, 2, 5, 0, ImageBytes(128 + 32 * 4)), R::kResultOK, 5 },
        { "v3 mips 255", MakePVR3(16, 16, 2, 255, 0, ImageBytes(128 + 32 * 4)), R::kResultOK, 5 },
        { "legacy mips 255 short", MakePVRLegacy(16, 16, 13, 0, 254, ImageBytes(128)), R::kResultBadSize, 5 },
        { "52 bytes", Cut(a3, 52), R::kResultTooShort, 0 },
        { "swapped", MakePVR3(8, 8, 2, 1, 0, ImageBytes(32), 0x50565203u), R::kResultBadFormat, 0 },
        { "meta past end", Patch32(a3, 48, 0xFFFFFFF0u), R::kResultBadSize, 0 },
        { "payload cut", Cut(a3, a3.size() - 1), R::kResultBadSize, 1 },
        { "legacy data size", MakePVRLegacy(8, 8, 25, 0, 0, ImageBytes(32), 0x7FFFFFFF), R::kResultBadSize, 0 },
        { "legacy magic", MakePVRLegacy(8, 8, 25, 0, 0, ImageBytes(32), -1, "PVR?"), R::kResultBadMagic, 0 },
        { "legacy type", MakePVRLegacy(8, 8, 0x36, 0, 0, ImageBytes(32)), R::kResultBadFormat, 0 },
        { "zero side", Patch32(a3, 28, 0), R::kResultBadSize, 0 },
        { "v3 etc", MakePVR3(8, 8, 6, 1, 0, ImageBytes(32)), R::kResultBadFormat, 0 },
    };
    for (const Case &c : aCases)
    {
        ImageFile::Info o;
        EXPECT_EQ(ImageFile::ReadPVR(c.a.data(), c.a.size(), false, o), c.eWant) << c.sName;
        if (c.iMips) { EXPECT_EQ(o.iMipCount, c.iMips) << c.sName; }
    }
    // ETC1: 8 bytes per 4 x 4 block.
    ImageFile::Info o;
    // Same format as the "v3 etc" row, which is refused with the flag false; true lets ETC1
    // through.
    const ImageBytes aETC = MakePVR3(8, 8, 6, 1, 0, ImageBytes(32));
    EXPECT_EQ(ImageFile::ReadPVR(aETC.data(), aETC.size(), true, o), R::kResultOK);
    EXPECT_EQ(o.eFormat, uint32_t(GFXTexture::kFormatETC1));
    // 8 x 8 needs 4 blocks, 32 bytes, so 31 is one short.
    const ImageBytes aETCL = MakePVRLegacy(8, 8, 0x36, 0, 0, ImageBytes(31));
    EXPECT_EQ(ImageFile::ReadPVR(aETCL.data(), aETCL.size(), true, o), R::kResultBadSize);
}

TEST(ImageFile, KTXTable)
{
    // Each level is filled with its own number, so the gathered output shows where every byte came
    // from.
    const std::vector<ImageBytes> aLevels = { ImageBytes(32, 1), ImageBytes(8, 2), ImageBytes(8, 3), ImageBytes(8, 4) };
    const ImageBytes a = MakeKTX(8, 8, 0x8C92, aLevels);
    // Level 0 needs 32 bytes, so a stored size of 31 is refused. 0xFFFFFFF8 is close enough to
    // 2^32 that adding an offset in 32 bits would wrap round to a small number.
    const Case aCases[] = {
        { "atc", a, R::kResultOK, 4 },
        { "rgba one level", MakeKTX(4, 4, 0x8C93, { ImageBytes(16) }), R::kResultOK, 1 },
        { "count 255 lowered", MakeKTX(8, 8, 0x8C92, aLevels, 0, 255), R::kResultOK, 4 },
        { "hostile size", MakeKTX(8, 8, 0x8C92, aLevels, 0, -1, 0xFFFFFFF8), R::kResultBadSize, 4 },
        { "short size", MakeKTX(8, 8, 0x8C92, aLevels, 0, -1, 31), R::kResultBadSize, 4 },
        { "level cut", Cut(a, a.size() - 1), R::kResultBadSize, 4 },
        { "key/value skipped", MakeKTX(8, 8, 0x8C92, aLevels, 12), R::kResultOK, 4 },
        { "key/value past end", Patch32(a, 60, 0x7FFFFFFF), R::kResultBadSize, 0 },
        { "identifier", Patch32(a, 0, 0), R::kResultBadMagic, 0 },
        { "format", MakeKTX(8, 8, 0x8D64, aLevels), R::kResultBadFormat, 0 },
        { "64 bytes", Cut(a, 64), R::kResultTooShort, 0 },
        { "zero side", Patch32(a, 36, 0), R::kResultBadSize, 0 },
    };
    for (const Case &c : aCases)
    {
        ImageFile::Info o;
        EXPECT_EQ(ImageFile::ReadKTX(c.a.data(), c.a.size(), o), c.eWant) << c.sName;
        if (c.iMips) { EXPECT_EQ(o.iMipCount, c.iMips) << c.sName; }
    }
    // Levels gathered one after the other without their sizes.
    ImageFile::Info o;
    // The 12 key/value bytes make the gathering step find the first level behind them too.
    const ImageBytes b = MakeKTX(8, 8, 0x8C92, aLevels, 12);
    ASSERT_EQ(ImageFile::ReadKTX(b.data(), b.size(), o), R::kResultOK);
    // GatherKTXLevels is not told the output size, so the buffer has to be sized from
    // iNeededBytes.
    ImageBytes aOut(o.iNeededBytes);
    // 32 + 8 + 8 + 8 = 56. This must stop the test on failure, since bytes up to index 48 are read
    // below.
    ASSERT_EQ(aOut.size(), 56u);
    ASSERT_TRUE(ImageFile::GatherKTXLevels(o, b.data(), b.size(), aOut.data()));
    // Levels start at 0, 32, 40 and 48.
    EXPECT_EQ(aOut[0], 1); EXPECT_EQ(aOut[32], 2); EXPECT_EQ(aOut[48], 4);
}

TEST(ImageFile, TGAAndBMPTables)
{
    const ImageBytes aPixels = MakePattern(4, 4, 3);
    const ImageBytes a = MakeTGA(4, 4, 24, aPixels, false, false);
    ImageFile::TGAInfo o;
    // One byte less than the 18-byte TGA header.
    EXPECT_FALSE(ImageFile::ReadTGAHeader(a.data(), 17, o));
    ImageBytes aID = a;
    // Byte 0 is the ID length: 18 + 255 = 273, more than the 100 bytes stated in the call.
    aID[0] = 255;
    EXPECT_FALSE(ImageFile::ReadTGAHeader(aID.data(), 100, o));                     // ID bytes past the end
    struct T { int iOffset; uint8_t v; R eWant; };
    // Each row changes one header byte: 1 is the colour map type, 2 the image type, 12 the low
    // byte of the width, 16 the bits per pixel. Types 10 and 32 bits pass although the pixels stay
    // uncompressed 24-bit, as CheckTGA is given only the header info.
    const T aTypes[] = { { 2, 1, R::kResultBadFormat }, { 2, 3, R::kResultBadFormat }, { 2, 11, R::kResultBadFormat },
                         { 1, 1, R::kResultBadFormat }, { 16, 16, R::kResultBadFormat }, { 12, 0, R::kResultBadSize },
                         { 2, 10, R::kResultOK }, { 16, 32, R::kResultOK } };
    for (const T &t : aTypes)
    {
        ImageBytes b = a;
        b[size_t(t.iOffset)] = t.v;
        // Reading must succeed even for the refused rows: judging the values is left to CheckTGA.
        ASSERT_TRUE(ImageFile::ReadTGAHeader(b.data(), b.size(), o));
        // The cast prints the byte as a number instead of a character.
        EXPECT_EQ(ImageFile::CheckTGA(o), t.eWant) << t.iOffset << " " << int(t.v);
    }

    // BMP: 2 x 2, image size 0, rows padded to 8 bytes.
    ByteWriter w;
    // 54 header bytes and 2 rows of 8 (6 bytes of pixels, 2 of padding) give 70. With the image
    // size stored as 0, the payload length has to come from the width, height and depth.
    w.Chars("BM").U32(70).U32(0).U32(54).U32(40).U32(2).U32(2).U16(1).U16(24).U32(0).U32(0).Fill(16).Fill(16, 7);
    const ImageBytes b = w.Data();
    ImageFile::BMPInfo oB;
    EXPECT_EQ(ImageFile::ReadBMP(b.data(), b.size(), oB), R::kResultOK);
    EXPECT_EQ(ImageFile::ReadBMP(b.data(), b.size() - 1, oB), R::kResultBadSize);
    EXPECT_EQ(ImageFile::ReadBMP(b.data(), 53, oB), R::kResultTooShort);
    // The patched temporary lives until the end of the full expression, so its pointer stays valid
    // during the call; patching keeps the length, so b.size() still fits.
    EXPECT_EQ(ImageFile::ReadBMP(Patch32(b, 10, 0xFFFFFFFF).data(), b.size(), oB), R::kResultBadSize);
    // Read as a signed height this is -2.
    EXPECT_EQ(ImageFile::ReadBMP(Patch32(b, 22, 0xFFFFFFFE).data(), b.size(), oB), R::kResultBadSize);   // top-down
    EXPECT_EQ(ImageFile::ReadBMP(Patch32(b, 30, 1).data(), b.size(), oB), R::kResultBadFormat);
    EXPECT_EQ(ImageFile::ReadBMP(Patch32(b, 0, 0).data(), b.size(), oB), R::kResultBadMagic);
}
