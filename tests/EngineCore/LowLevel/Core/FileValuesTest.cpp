/*
 * Checks how File reads and writes values, nested sections, strings, raw buffers and compressed
 * blocks, in binary and in text form. OpenMemory fills a File's stream with given bytes and sets
 * the cursor to 0; StreamBytes or Text then takes out the whole content for comparison. Binary
 * layouts are spelled out as little-endian hex, so a writer and a reader that share the same
 * mistake still fail. Reads and writes use one cursor, so tests rewind it or open a second File to
 * read back. A read error stays raised until ClearReadError or the next open.
 */
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Wave.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

typedef std::vector<uint8_t> Bytes;

// "0a 0b ..." to bytes
Bytes Hex( const char *p )
{
    Bytes a;
    while (*p)
    {
        // Spaces are skipped between bytes but must not split one, because two characters are
        // taken at a time.
        if (*p == ' ') { ++p; continue; }
        a.push_back(uint8_t(std::stoul(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return a;
}

Bytes StreamBytes( File &o )
{
    // Starts at the first byte whatever the cursor is, so the content can be taken in the middle
    // of a test.
    const uint8_t *p = o.GetStream().GetData();
    return Bytes(p, p + o.GetLength());
}

// An in-memory file: no path, so nothing reaches the disk
void OpenMemory( File &o, bool bBinary, const Bytes &aContent = Bytes() )
{
    // Opened for saving even where a test just reads, since the content is put into the stream by
    // hand.
    o.OpenForSave("", bBinary);
    // Goes straight to the stream, past the operators, so the bytes arrive unchanged in text mode
    // too. An empty vector is skipped because its data() may be null.
    if (!aContent.empty()) o.GetStream().AddData(uint32_t(aContent.size()), aContent.data());
    // AddData leaves content ahead of the cursor; from 0 a test can read it or write over it.
    o.Goto(0);
}

std::string Text( File &o )
{
    const Bytes a = StreamBytes(o);
    return std::string(a.begin(), a.end());
}

} // namespace

TEST(FileValues, NestedSectionsArePatchedAtTheirEnd)
{
    File o;
    OpenMemory(o, true);
    EXPECT_TRUE(o.BeginWriteSection());
    o << static_cast<unsigned char>(1);
    EXPECT_TRUE(o.BeginWriteSection());
    o << 7;
    EXPECT_TRUE(o.EndWriteSection());
    EXPECT_TRUE(o.EndWriteSection());
    // A size does not count its own four bytes. The inner section holds one int, so 4; the outer
    // holds one byte, the inner size and the int, so 1 + 4 + 4 = 9.
    EXPECT_EQ(StreamBytes(o), Hex("09 00 00 00 01 04 00 00 00 07 00 00 00"));
    // After the sizes are patched in, the cursor is back at the end, ready for the next write.
    EXPECT_EQ(o.GetOffset(), 13u);
}

TEST(FileValues, ReadSectionsLandAtTheirEnd)
{
    File o;
    OpenMemory(o, true, Hex("09 00 00 00 01 04 00 00 00 07 00 00 00 2a"));
    EXPECT_TRUE(o.BeginReadSection());
    EXPECT_EQ(o.GetCurrentSectionSize(), 9u);
    unsigned char c = 0;
    o >> c;
    EXPECT_EQ(c, 1);
    EXPECT_TRUE(o.BeginReadSection());
    EXPECT_EQ(o.GetCurrentSectionSize(), 4u);
    // The end comes from the stored size, not from what was read: the inner data starts at 9 and 9
    // + 4 = 13, the outer starts at 4 and 4 + 9 = 13.
    EXPECT_TRUE(o.EndReadSection());                        // nothing consumed
    EXPECT_EQ(o.GetOffset(), 13u);
    EXPECT_TRUE(o.EndReadSection());
    EXPECT_EQ(o.GetOffset(), 13u);
    o >> c;
    // The first byte after both sections, which shows that the cursor landed exactly.
    EXPECT_EQ(c, 0x2a);

    // A reader that consumed too much is brought back to the end as well
    o.Goto(0);
    o.BeginReadSection();
    int i;
    // From offset 4 this reads 4 + 4 + 1 + 1 bytes and ends at 14, one past the section.
    o >> i >> i >> c >> c;
    EXPECT_EQ(o.GetOffset(), 14u);
    o.EndReadSection();
    EXPECT_EQ(o.GetOffset(), 13u);
    // Stopping early inside the outer section also lands at its end
    o.Goto(0);
    o.BeginReadSection();
    o.EndReadSection();
    EXPECT_EQ(o.GetOffset(), 13u);
    // Reading over the end of a section while staying inside the stream is not a read error.
    EXPECT_FALSE(o.HasReadError());
    // With no section open the size is 0.
    EXPECT_EQ(o.GetCurrentSectionSize(), 0u);
}

TEST(FileValues, SectionSizeBeyondTheStreamStopsAtItsEnd)
{
    // The first size claims 16 bytes where 2 follow. The second is 0xfffffff8, which taken as
    // signed would be -8 and lead backwards, so it has to count as a very large length.
    for (const char *p : { "10 00 00 00 01 02", "f8 ff ff ff 01 02 03 04 05 06 07 08 09 0a 0b" })
    {
        File o;
        OpenMemory(o, true, Hex(p));
        o.BeginReadSection();
        o.EndReadSection();
        EXPECT_EQ(o.GetOffset(), o.GetLength()) << p;      // never wraps to an earlier position
        EXPECT_TRUE(o.HasReadError()) << p;
    }
    File o;
    OpenMemory(o, true);
    // Ending a section that was not begun returns false.
    EXPECT_FALSE(o.EndReadSection());
    EXPECT_FALSE(o.EndWriteSection());
}

TEST(FileValues, BoundedReadsStayInsideTheSection)
{
    // A section of 10 bytes holding a 2-character text and a nested section of 4 bytes, then 3
    // bytes after the section
    File o;
    // The section data runs from 4 to 13: the text length at 4, "AB" at 8, the nested size at 10.
    // The last three bytes lie at 14 to 16.
    OpenMemory(o, true, Hex("0a 00 00 00 02 00 00 00 41 42 00 00 00 00 07 08 09"));
    // With no section open, the bytes left are those of the whole stream; inside a section they
    // are those up to its end.
    EXPECT_EQ(o.GetReadBytesLeft(), 17u);
    ASSERT_TRUE(o.TryBeginReadSection());
    EXPECT_EQ(o.GetReadBytesLeft(), 10u);
    String s;
    ASSERT_TRUE(o.GetBoundedString(s));
    EXPECT_STREQ(s.GetSafeBuffer(), "AB");
    // The text took 6 of the 10 bytes, 4 for its length and 2 for its characters.
    EXPECT_EQ(o.GetReadBytesLeft(), 4u);
    ASSERT_TRUE(o.TryBeginReadSection());                           // size 0: fits
    EXPECT_EQ(o.GetReadBytesLeft(), 0u);
    // Three more bytes follow in the stream, but they lie outside the section and must not be
    // used.
    EXPECT_FALSE(o.GetBoundedString(s));                            // no room for a length
    EXPECT_TRUE(o.HasReadError());
    // A raised read error does not keep sections from being closed, so the cursor still reaches
    // 14.
    EXPECT_TRUE(o.EndReadSection());
    EXPECT_TRUE(o.EndReadSection());
    EXPECT_EQ(o.GetOffset(), 14u);
    EXPECT_EQ(o.GetReadBytesLeft(), 3u);
    EXPECT_FALSE(o.TryBeginReadSection());                          // fewer than 4 bytes
    EXPECT_EQ(o.GetOffset(), 14u);

    // A section or a text longer than what is left is refused; the section leaves the cursor
    File p;
    OpenMemory(p, true, Hex("08 00 00 00 05 00 00 00 41 42 43 44"));
    ASSERT_TRUE(p.TryBeginReadSection());
    // The length has been consumed when the text is refused, so the cursor stands at 8, on the
    // "ABCD" that the next call takes for a size.
    EXPECT_FALSE(p.GetBoundedString(s));                            // 5 characters, 4 left
    // The string still held "AB" from before; a refused read clears it.
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(p.TryBeginReadSection());                          // its size 0x44434241 runs past
    EXPECT_EQ(p.GetOffset(), 8u);
}

TEST(FileValues, EveryBinaryValueType)
{
    Wave oWave;
    oWave.SetShapeType(Wave::kShapeTypeTriangle);
    oWave.SetBase(1.0f);
    oWave.SetAmplitude(2.0f);
    oWave.SetPhase(0.5f);
    oWave.SetFrequency(-1.0f);
    FileUtils::FileTime oTime;
    oTime.iYear = 2026; oTime.iMonth = 12; oTime.iDayOfWeek = 0; oTime.iDay = 13;
    oTime.iHour = 19; oTime.iMinute = 5; oTime.iSecond = 59; oTime.iMilliseconds = 999;
    GFXColor oColour;
    oColour.SetR8G8B8A8(0x01020304);                        // red 1, green 2, blue 3, alpha 4

    // The values in the order they are written below. A text is its 32-bit length and its
    // characters with no terminator, so an empty one is four zero bytes. The colour goes out as
    // one 32-bit value, low byte first. The time is eight 16-bit fields: the year 2026 is 0x07ea,
    // hence "ea 07".
    const Bytes aExpected = Hex(
        "fe" "ff" "fe ff" "34 12" "fe ff ff ff" "78 56 34 12" "00 00 c0 3f"
        "03 00 00 00 61 62 63" "00 00 00 00"
        "00 00 80 3f 00 00 00 c0" "00 00 80 3f 00 00 00 40 00 00 40 40"
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f"
        "04 03 02 01"
        "02 00 00 00 00 00 80 3f 00 00 00 40 00 00 00 3f 00 00 80 bf"
        "ea 07 0c 00 00 00 0d 00 13 00 05 00 3b 00 e7 03");

    File o;
    OpenMemory(o, true);
    // The casts choose the operator and with it the width; a plain -2 is an int and takes four
    // bytes.
    o << static_cast<signed char>(-2) << static_cast<unsigned char>(255) << static_cast<short>(-2)
      << static_cast<unsigned short>(0x1234) << -2 << 0x12345678u << 1.5f << String("abc") << String("")
      << Vector2(1.0f, -2.0f) << Vector3(1.0f, 2.0f, 3.0f) << Quaternion(0, 0, 0, 1) << oColour << oWave << oTime;
    EXPECT_EQ(StreamBytes(o), aExpected);

    File r;
    OpenMemory(r, true, aExpected);
    signed char sc; unsigned char uc; short s; unsigned short us; int i; unsigned int u; float f;
    // Not empty beforehand, so the read has to replace the old text, also with an empty one.
    String sA("x"), sB("y");
    Vector2 v2; Vector3 v3; Quaternion q; GFXColor oC; Wave oW; FileUtils::FileTime oT;
    r >> sc >> uc;
    EXPECT_EQ(r.GetLastByteRead(), 255);
    r >> s >> us >> i >> u >> f >> sA >> sB >> v2 >> v3 >> q >> oC >> oW >> oT;
    EXPECT_EQ(sc, -2);
    EXPECT_EQ(uc, 255);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(us, 0x1234);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x12345678u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(sA == "abc");
    EXPECT_TRUE(sB.IsEmpty());
    EXPECT_TRUE(v2 == Vector2(1.0f, -2.0f));
    EXPECT_TRUE(v3 == Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(oC.GetR8G8B8A8(), 0x01020304u);
    EXPECT_EQ(oW.GetShapeType(), Wave::kShapeTypeTriangle);
    EXPECT_EQ(oW.GetFrequency(), -1.0f);
    EXPECT_EQ(oW.Evaluate(0.25f), oWave.Evaluate(0.25f));
    EXPECT_EQ(oT.iYear, 2026);
    EXPECT_EQ(oT.iMilliseconds, 999);
    // Ending exactly at the length shows that each type reads as many bytes as it writes.
    EXPECT_EQ(r.GetOffset(), r.GetLength());
    EXPECT_FALSE(r.HasReadError());
}

TEST(FileValues, WaveKeepsItsReservedBytes)
{
    // The first byte alone gives the shape type, 5. The three after it are not part of it, yet
    // they must come out again unchanged when the wave is written.
    const Bytes a = Hex("05 7f 34 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    File r;
    OpenMemory(r, true, a);
    Wave oWave;
    r >> oWave;
    EXPECT_EQ(oWave.GetShapeType(), Wave::kShapeTypeSawtoothInv);
    File w;
    OpenMemory(w, true);
    w << oWave;
    EXPECT_EQ(StreamBytes(w), a);
}

TEST(FileValues, TextForms)
{
    Wave oWave;
    // In text form the type is written as the character with that code, which makes the expected
    // text readable.
    oWave.SetShapeType(Wave::ShapeType(65));                // 'A'
    oWave.SetBase(1.0f);
    oWave.SetAmplitude(0.25f);
    GFXColor oColour;
    oColour.SetR8G8B8A8(0xFF000001);
    FileUtils::FileTime oTime;
    oTime.iYear = 2026; oTime.iMonth = 1;

    const unsigned char x = 'x', k = ';';
    File o;
    OpenMemory(o, false);
    o << x << static_cast<unsigned char>(0) << static_cast<short>(-5) << k << 42 << k << 0xFFFFFFFFu << k
      << 1.23456f << k << String("Hi") << k << Vector2(1.0f, -0.5f) << k << Vector3(0.0f, 1.0f, 2.0f) << k
      << Quaternion(0, 0, 0, 1) << k << oColour << k << oWave << k << oTime;
    // A zero byte writes nothing, so "-5" follows "x" directly. Unsigned values and colours print
    // as signed ones: 0xFFFFFFFF is -1 and 0xFF000001 is -16777215. Floats get three decimals. The
    // parts of a wave or a time run together without separators, so the time is 2026, 1 and six
    // zeros.
    EXPECT_EQ(Text(o), "x-5;42;-1;1.235;Hi;1.000 -0.500;0.000 1.000 2.000;0.000 0.000 0.000 1.000;-16777215;"
                       "A01.0000.2500.0000.000;20261000000");

    // The largest floats keep every digit, also four of them in one value
    const float m = -std::numeric_limits<float>::max();
    char aOne[64];
    std::snprintf(aOne, sizeof(aOne), "%.3f", double(m));
    File w;
    OpenMemory(w, false);
    w << Quaternion(m, m, m, m);
    const std::string sOne(aOne);
    const std::string sAll = Text(w);
    EXPECT_EQ(sAll, sOne + " " + sOne + " " + sOne + " " + sOne);
    File r;
    OpenMemory(r, false, Bytes(sAll.begin(), sAll.end()));
    Quaternion q(0, 0, 0, 0);
    r >> q;
    // With all integer digits printed, reading the text gives back the identical float.
    EXPECT_EQ(q.w, m);
    EXPECT_FALSE(r.HasReadError());
}

TEST(FileValues, TextReading)
{
    const char *p = "  -17 3.25 1.5 0.5 -16777215 rest of it";
    File r;
    OpenMemory(r, false, Bytes(p, p + std::strlen(p)));
    int i; float f; Vector2 v; GFXColor c; String s;
    // Numbers skip the blanks before them, and a vector takes two of them. The string skips
    // nothing, so it keeps its leading space.
    r >> i >> v >> f >> c >> s;
    EXPECT_EQ(i, -17);
    EXPECT_EQ(v.x, 3.25f);
    EXPECT_EQ(v.y, 1.5f);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(c.GetR8G8B8A8(), 0xFF000001u);
    EXPECT_TRUE(s == " rest of it");                        // no separators: the rest of the stream
    EXPECT_EQ(r.GetOffset(), r.GetLength());

    // A character at the end gives 255 and the cursor stays
    unsigned char b = 0;
    r >> b;
    // This holds for text mode; in binary mode a byte read at the end gives 0 and raises the read
    // error.
    EXPECT_EQ(b, 255);
    EXPECT_EQ(r.GetLastByteRead(), 255);
    EXPECT_EQ(r.GetOffset(), r.GetLength());
    // A number that is not there reads as 0 and raises the read error
    r >> i;
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(r.HasReadError());
}

TEST(FileValues, SecureStringLimit)
{
    const Bytes a = Hex("05 00 00 00 68 65 6c 6c 6f");
    File r;
    OpenMemory(r, true, a);
    String s("old");
    // The text has 5 characters and the limit is 4. It is refused without a read error, and just
    // the length has been consumed.
    r.GetSecureString(s, 4);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(r.GetOffset(), 4u);                           // at the first character of the text
    EXPECT_FALSE(r.HasReadError());
    r.Goto(0);
    // A length equal to the limit is accepted.
    r.GetSecureString(s, 5);
    EXPECT_TRUE(s == "hello");
    EXPECT_EQ(r.GetOffset(), 9u);

    // A length beyond what is left fails instead of over-reading, and the failure sticks
    File t;
    // Claims 16 characters where 2 are left.
    OpenMemory(t, true, Hex("10 00 00 00 68 65"));
    t >> s;
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(t.HasReadError());
    EXPECT_EQ(t.GetOffset(), t.GetLength());
    t.Goto(0);
    unsigned int n;
    t >> n;
    EXPECT_EQ(n, 16u);
    // Neither the rewind nor the good read of n clears the error.
    EXPECT_TRUE(t.HasReadError());
    t.OpenForSave("", true);
    EXPECT_FALSE(t.HasReadError());                         // cleared by the next open
}

TEST(FileValues, ReadsPastTheEndGiveZeros)
{
    File r;
    OpenMemory(r, true, Hex("01 02 03"));
    int i = 5;
    r >> i;
    // Three bytes are left for a four-byte value. The result is 0, not the partial 0x030201, and
    // the cursor goes to the end.
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(r.HasReadError());
    EXPECT_EQ(r.GetOffset(), 3u);
    r.ClearReadError();
    r.Goto(1);
    unsigned short u;
    r >> u;
    EXPECT_EQ(u, 0x0302);
    EXPECT_FALSE(r.HasReadError());
    // Moving past the end is accepted; it is the read that follows which fails.
    r.Goto(100);
    float f = 1.0f;
    r >> f;
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(r.HasReadError());

    // ReadBuffer copies what is left
    uint8_t a[5] = { 9, 9, 9, 9, 9 };
    r.Goto(1);
    // Two bytes are left from offset 1, so two are copied and the rest of the array keeps its 9s.
    // The operators, by contrast, give zero when a value does not fit.
    r.ReadBuffer(a, 1, 5);
    EXPECT_EQ(a[0], 2);
    EXPECT_EQ(a[1], 3);
    EXPECT_EQ(a[2], 9);
    EXPECT_EQ(r.GetOffset(), 3u);
}

TEST(FileValues, CursorMovesAndOverwrites)
{
    File o;
    OpenMemory(o, true, Hex("01 02 03 04"));
    // Moves are held between 0 and the length instead of wrapping or leaving the stream.
    o.Forward(10);
    EXPECT_EQ(o.GetOffset(), 4u);
    o.Backward(10);
    EXPECT_EQ(o.GetOffset(), 0u);
    o.Goto(2);
    // The first two bytes replace those at 2 and 3, and the third lengthens the stream to 5.
    o << static_cast<unsigned short>(0xAABB) << static_cast<unsigned char>(0xCC);
    EXPECT_EQ(StreamBytes(o), Hex("01 02 bb aa cc"));
    o.Goto(1);
    o.WriteBuffer("xy", 1, 2);
    // A null source or an element size of 0 writes nothing and leaves the cursor, so it is still
    // at 1 + 2 = 3 below.
    o.WriteBuffer(nullptr, 1, 2);
    o.WriteBuffer("zz", 0, 2);
    EXPECT_EQ(StreamBytes(o), Hex("01 78 79 aa cc"));
    EXPECT_EQ(o.GetOffset(), 3u);

    // Many small writes without a size hint
    File b;
    OpenMemory(b, true);
    for (uint32_t k = 0; k < 20000; ++k) b << k;
    EXPECT_EQ(b.GetLength(), 80000u);
    // Values are four bytes each, so number 12345 lies at 4 * 12345. Reading it back shows that
    // earlier content survived the growth of the stream.
    b.Goto(4 * 12345);
    uint32_t k = 0;
    b >> k;
    EXPECT_EQ(k, 12345u);
}

TEST(FileValues, CompressedBlocks)
{
    std::vector<uint32_t> aData(3000);
    // The values repeat every 31 elements, so the data compresses well below its 12000 bytes.
    for (uint32_t k = 0; k < aData.size(); ++k) aData[k] = k * 7 % 31;
    File o;
    OpenMemory(o, true);
    o.WriteCompressedBuffer(aData.data(), 4, uint32_t(aData.size()));
    // A marker behind the block, used below to show where reading resumes.
    o << 0x11223344u;
    const uint32_t iEnd = o.GetOffset();
    Bytes aFile = StreamBytes(o);
    const uint32_t c = aFile[0] | (aFile[1] << 8) | (aFile[2] << 16) | (uint32_t(aFile[3]) << 24);
    // The end is the 4-byte length, the c compressed bytes and the 4-byte marker.
    EXPECT_EQ(c + 8, iEnd);
    EXPECT_LT(c, 4 * aData.size());
    EXPECT_EQ(aFile[4], 0x78);                              // zlib stream header
    EXPECT_EQ(aFile[5], 0xda);                              // level 9

    // Filled with 1 so that an element the read leaves alone would show.
    std::vector<uint32_t> aBack(aData.size(), 1);
    File r;
    OpenMemory(r, true, aFile);
    r.ReadCompressedBuffer(aBack.data(), 4, uint32_t(aBack.size()));
    EXPECT_EQ(aBack, aData);
    EXPECT_EQ(r.GetOffset(), c + 4);
    uint32_t iAfter;
    r >> iAfter;
    EXPECT_EQ(iAfter, 0x11223344u);
    EXPECT_FALSE(r.HasReadError());

    // A length larger than the stream: zeros, no over-read
    Bytes aBad = aFile;
    // Raises the top byte of the length, which then claims about two billion bytes.
    aBad[3] = 0x7f;
    File t;
    OpenMemory(t, true, aBad);
    t.ReadCompressedBuffer(aBack.data(), 4, uint32_t(aBack.size()));
    EXPECT_EQ(aBack, std::vector<uint32_t>(aData.size(), 0));
    EXPECT_TRUE(t.HasReadError());
    EXPECT_EQ(t.GetOffset(), t.GetLength());

    // Corrupt compressed bytes, or a target too small: zeros
    aBad = aFile;
    // The length and the two zlib header bytes at 4 and 5 stay intact, so the failure has to come
    // from the compressed data itself.
    for (size_t k = 10; k < 30; ++k) aBad[k] ^= 0x5a;
    File u;
    OpenMemory(u, true, aBad);
    // The previous failure left zeros here, which would hide a read that does nothing.
    aBack.assign(aData.size(), 1);
    u.ReadCompressedBuffer(aBack.data(), 4, uint32_t(aBack.size()));
    EXPECT_EQ(aBack, std::vector<uint32_t>(aData.size(), 0));
    EXPECT_TRUE(u.HasReadError());
    File v;
    OpenMemory(v, true, aFile);
    std::vector<uint32_t> aSmall(10, 1);
    // Room for 40 bytes where the block unpacks to 12000: the target is zeroed, not filled with
    // the first ten values.
    v.ReadCompressedBuffer(aSmall.data(), 4, 10);
    EXPECT_EQ(aSmall, std::vector<uint32_t>(10, 0));
    // The stored length was good, so the cursor still moves behind the block.
    EXPECT_EQ(v.GetOffset(), c + 4);
}

TEST(FileValues, FixedWidthReadsAtEveryCursorNearTheEnd)
{
    // Each width read from every cursor of a 6-byte stream, and past it: a whole value composed
    // little-endian, or zero, the read error and the cursor at the end.
    const Bytes a = Hex("11 22 33 44 55 66");
    for (uint32_t iWidth : { 1u, 2u, 4u })
        for (uint32_t iAt = 0; iAt <= 8; ++iAt)
        {
            SCOPED_TRACE(std::to_string(iWidth) + " at " + std::to_string(iAt));
            File r;
            OpenMemory(r, true, a);
            r.Goto(iAt);
            // This and the seeds below are nonzero, so a failed read that leaves its target alone
            // is caught.
            uint32_t v = 0xDEADBEEFu;
            if (iWidth == 1) { unsigned char c = 0xEE; r >> c; v = c; }
            if (iWidth == 2) { unsigned short u = 0xEEEE; r >> u; v = u; }
            if (iWidth == 4) { unsigned int u = 0xEEEEEEEEu; r >> u; v = u; }
            // A width of 4 fits at offset 2, since 2 + 4 = 6, but not at 3, although three bytes
            // are left there.
            const bool bFits = iAt + iWidth <= a.size();
            uint32_t iExpected = 0;
            // Width 2 at offset 1 gives 0x22 | 0x33 << 8 = 0x3322. If the value does not fit, the
            // loop does not run and 0 is expected.
            for (uint32_t b = 0; bFits && b < iWidth; ++b) iExpected |= uint32_t(a[iAt + b]) << (8 * b);
            EXPECT_EQ(v, iExpected);
            EXPECT_EQ(r.HasReadError(), !bFits);
            // A failed read moves the cursor forward to the end but not back: from 4 it goes to 6,
            // from 8 it stays at 8.
            EXPECT_EQ(r.GetOffset(), bFits ? iAt + iWidth : std::max<uint32_t>(iAt, uint32_t(a.size())));
            if (iWidth == 1)
            {
                EXPECT_EQ(r.GetLastByteRead(), uint8_t(iExpected));
            }

            // A float and a section size take the same path
            r.ClearReadError();
            // The integer read moved the cursor, so it is set again for the float.
            r.Goto(iAt);
            float f = 1.0f;
            r >> f;
            uint32_t iBits;
            // Compares the bits, as an arbitrary pattern need not be a number that equals itself
            // as a float.
            std::memcpy(&iBits, &f, 4);
            EXPECT_EQ(r.HasReadError(), iAt + 4 > a.size());
            const uint32_t iFloatBits = iAt + 4 <= a.size()
                ? uint32_t(a[iAt]) | uint32_t(a[iAt + 1]) << 8 | uint32_t(a[iAt + 2]) << 16 | uint32_t(a[iAt + 3]) << 24 : 0u;
            EXPECT_EQ(iBits, iFloatBits);
        }
}
