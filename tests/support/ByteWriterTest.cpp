#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

using VelmoTest::ByteWriter;

namespace {

std::vector<uint8_t> Hex( std::string_view s ) { return ByteWriter().Hex(s).Data(); }

} // namespace

TEST(ByteWriter, IntegersOfEveryWidthAreLittleEndian)
{
    ByteWriter w;
    w.U8(0x01).U16(0x0302).U32(0x07060504).U64(0x0F0E0D0C0B0A0908ull);
    w.I8(-2).I16(-3).I32(-4).I64(-5).Bool(true).Bool(false);
    EXPECT_EQ(w.Data(), Hex("01 0203 04050607 08090A0B0C0D0E0F"
                            "FE FDFF FCFFFFFF FBFFFFFFFFFFFFFF 01 00"));
}

TEST(ByteWriter, FloatsAreWrittenBitForBit)
{
    ByteWriter w;
    w.F32(1.0f).F32(-0.5f).F64(1.0).F32(std::numeric_limits<float>::infinity());
    EXPECT_EQ(w.Data(), Hex("0000803F 000000BF 000000000000F03F 0000807F"));
    uint32_t iNaN = 0;
    ByteWriter n;
    n.F32(std::nanf(""));
    std::memcpy(&iNaN, n.Ptr(), 4);
    EXPECT_EQ(iNaN & 0x7F800000u, 0x7F800000u);
    EXPECT_NE(iNaN & 0x007FFFFFu, 0u);
}

TEST(ByteWriter, StringsCarryA32BitLengthAndNoTerminator)
{
    ByteWriter w;
    w.Str("abc").Str("").Chars("xy");
    EXPECT_EQ(w.Data(), Hex("03000000 616263 00000000 7879"));
    EXPECT_EQ(w.String(), std::string("\x03\0\0\0abc\0\0\0\0xy", 13));
}

TEST(ByteWriter, ResourceHeaderIsTheTagStringAndAVersionByte)
{
    for (const char *pTag : { "NcP", "NcI", "NcX" })
    {
        ByteWriter w;
        w.Header(pTag, 42);
        std::vector<uint8_t> a = Hex("03000000");
        a.insert(a.end(), pTag, pTag + 3);
        a.push_back(42);
        EXPECT_EQ(w.Data(), a) << pTag;
    }
}

TEST(ByteWriter, SectionSizesArePatchedWithoutTheirOwnPrefix)
{
    ByteWriter w;
    w.U8(0xAA).BeginSection().U16(1).BeginSection().EndSection().BeginSection().U8(7).EndSection().EndSection().U8(0xBB);
    EXPECT_EQ(w.OpenSections(), 0u);
    EXPECT_EQ(w.Data(), Hex("AA 0B000000 0100 00000000 01000000 07 BB"));
}

TEST(ByteWriter, BytesHexFillAndPatch)
{
    const uint8_t a[] = { 1, 2 };
    ByteWriter w;
    w.Bytes(a, 2).Bytes(std::vector<uint8_t>{ 3 }).Bytes(nullptr, 0).Hex("de AD\nbe ef").Fill(3, 0x5A).Fill(1);
    w.PatchU32(1, 0x44332211);
    EXPECT_EQ(w.Data(), Hex("01 11223344 BEEF 5A5A5A 00"));
    EXPECT_EQ(w.Size(), 11u);
}

TEST(ByteWriter, MisuseThrowsInsteadOfWritingGarbage)
{
    ByteWriter w;
    EXPECT_THROW(w.EndSection(), std::logic_error);
    EXPECT_THROW(w.Hex("ABC"), std::invalid_argument);
    EXPECT_THROW(w.Hex("zz"), std::invalid_argument);
    w.U16(0);
    EXPECT_THROW(w.PatchU32(0, 1), std::out_of_range);
}
