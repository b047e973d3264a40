/*
 * Checks UCL decoding with streams written out by hand and streams built by Nrv2bWriter, and ZLIB
 * in both directions. The UCL tests mostly go through Decode, which puts guard bytes behind the
 * output and returns the text even after a failure, because partial output is checked too. Length
 * arguments work both ways, capacity going in and byte count coming out, so they are set again
 * before each call. The refusal to compress is seen through a log callback.
 */
#include "EngineCore/LowLevel/Core/Compressor.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "tools/lib/Nrv2bWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::Nrv2bWriter;

namespace {

struct Decoded
{
    bool        bOk;
    std::string sOut;
};

Decoded Decode( const std::vector<uint8_t> &aIn, uint32_t iCapacity )
{
    // Sixteen guard bytes follow the capacity. With a capacity of 8, bytes 8 to 23 must still be
    // 0xEE afterwards, whether or not decoding succeeded.
    std::vector<uint8_t> aOut(iCapacity + 16, 0xEE);
    uint32_t iLength = iCapacity;
    const bool bOk = Compressor::DecompressUCL(aIn.data(), uint32_t(aIn.size()), aOut.data(), iLength);
    for (size_t i = iCapacity; i < aOut.size(); ++i) EXPECT_EQ(aOut[i], 0xEE) << "written past the capacity";
    // iLength now holds the number of bytes produced, so a failed decode shows how far it got.
    return { bOk, std::string(reinterpret_cast<const char *>(aOut.data()), iLength) };
}

std::string sLastWarning;
void OnWarning( int, const char *p ) { sLastWarning = p; }

} // namespace

// Streams assembled by hand, bit by bit: control bytes most significant bit first, interleaved
// with the literal and offset bytes.
TEST(CompressorUCL, HandAssembledStreams)
{
    // literal 'A', end marker (gamma 0x1000002, byte 0xFF)
    const std::vector<uint8_t> aLiteral = { 0x80, 0x41, 0x00, 0x00, 0x00, 0x00, 0x02, 0x40, 0xFF };
    // literals 'a' 'b', match offset 2 length 6 (overlapping), end marker
    const std::vector<uint8_t> aOverlap = { 0xD9, 0x61, 0x62, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x02, 0x40, 0xFF };
    Decoded d = Decode(aLiteral, 16);
    EXPECT_TRUE(d.bOk);
    EXPECT_EQ(d.sOut, "A");
    // 0xD9 is 11011001: two 1 bits announce the literals 0x61 and 0x62, and the 0 after them
    // starts a match whose offset byte 0x01 means offset 2. Copying six bytes from two back
    // repeats "ab" three times, eight bytes in all.
    d = Decode(aOverlap, 16);
    EXPECT_TRUE(d.bOk);
    EXPECT_EQ(d.sOut, "abababab");
    d = Decode(aOverlap, 8);                    // exact capacity
    EXPECT_TRUE(d.bOk);

    // The writer produces the same bytes.
    Nrv2bWriter w;
    w.Literal('a');
    w.Literal('b');
    w.Match(2, 6);
    w.End();
    // Ties the writer to the stream built by hand, so the tests below can build their input with
    // it.
    EXPECT_EQ(w.GetBytes(), aOverlap);
}

TEST(CompressorUCL, MalformedStreamsFail)
{
    const std::vector<uint8_t> aOverlap = { 0xD9, 0x61, 0x62, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x02, 0x40, 0xFF };

    std::vector<uint8_t> aTrailing = aOverlap;
    aTrailing.push_back(0);
    Decoded d = Decode(aTrailing, 16);          // end marker before the last byte
    // The output is complete, but success also requires the end marker to use up the input.
    EXPECT_FALSE(d.bOk);
    EXPECT_EQ(d.sOut, "abababab");

    d = Decode(aOverlap, 7);                    // one byte more than the capacity
    EXPECT_FALSE(d.bOk);
    // Two literals and a match of six need 8 bytes where 7 are available, so the length stays at
    // 2.
    EXPECT_EQ(d.sOut, "ab");                    // the match is refused whole

    for (size_t n = 0; n < aOverlap.size(); ++n)  // every truncation
    {
        d = Decode(std::vector<uint8_t>(aOverlap.begin(), aOverlap.begin() + n), 16);
        EXPECT_FALSE(d.bOk) << n;
    }

    Nrv2bWriter oBefore;                        // offset reaching before the start
    oBefore.Literal('x');
    // Only one byte has been written, so offset 2 points one byte before the output.
    oBefore.Match(2, 3);
    oBefore.End();
    EXPECT_FALSE(Decode(oBefore.GetBytes(), 16).bOk);

    Nrv2bWriter oRepeat;                        // last offset (1) with nothing written yet
    oRepeat.RepeatMatch(2);
    oRepeat.End();
    EXPECT_FALSE(Decode(oRepeat.GetBytes(), 16).bOk);

    Nrv2bWriter oLong;                          // length gamma reaching the capacity
    oLong.Literal('x');
    oLong.Match(1, 40);
    oLong.End();
    // One literal and 40 copied bytes make 41: too many for 20, an exact fit for 41.
    EXPECT_FALSE(Decode(oLong.GetBytes(), 20).bOk);
    EXPECT_TRUE(Decode(oLong.GetBytes(), 41).bOk);

    // An offset code above the largest one.
    const std::vector<uint8_t> aTooBig = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x40, 0xFF };
    // The first zero bit starts a match and the following ones keep doubling its offset code.
    // After 25 doublings it is 0x2000000, above the 0x1000002 of the end marker.
    EXPECT_FALSE(Decode(aTooBig, 16).bOk);
    EXPECT_FALSE(Decode({}, 16).bOk);
    uint32_t iLength = 4;
    EXPECT_FALSE(Compressor::DecompressUCL(nullptr, 0, nullptr, iLength));
    // The length is reset on failure too, so the capacity passed in cannot be mistaken for a
    // result.
    EXPECT_EQ(iLength, 0u);
}

TEST(CompressorUCL, RepeatAndFarMatches)
{
    std::string sExpected;
    Nrv2bWriter w;
    // 0x1000 literals, so that an offset of 0xE00 stays inside what has been written.
    for (int i = 0; i < 0x1000; ++i) { const char c = char('a' + (i * 7) % 26); w.Literal(uint8_t(c)); sExpected += c; }
    w.Match(0xE00, 3);                          // past 0xD00: one more byte is implied in the code
    sExpected += sExpected.substr(sExpected.size() - 0xE00, 3);
    w.RepeatMatch(5);
    // The repeat uses the last offset, 0xE00. The string grows with each step, so the source
    // position moves along with it.
    for (int i = 0; i < 5; ++i) sExpected += sExpected[sExpected.size() - 0xE00];
    w.End();
    const Decoded d = Decode(w.GetBytes(), uint32_t(sExpected.size()));
    EXPECT_TRUE(d.bOk);
    // A plain comparison keeps a failure from printing two texts of over four thousand characters.
    EXPECT_TRUE(d.sOut == sExpected);
}

TEST(CompressorUCL, WriterRoundTrip)
{
    std::vector<uint8_t> aData(200000);
    // Each block of 1000 bytes has a half that repeats every 256 bytes and a half of runs of seven
    // equal bytes, which gives the writer both distant and close matches.
    for (size_t i = 0; i < aData.size(); ++i) aData[i] = uint8_t((i % 1000) < 500 ? i * 13 : (i / 7));
    const std::vector<uint8_t> aPacked = Nrv2bWriter::Compress(aData.data(), uint32_t(aData.size()));
    EXPECT_LT(aPacked.size(), aData.size());
    std::vector<uint8_t> aOut(aData.size());
    uint32_t iLength = uint32_t(aOut.size());
    ASSERT_TRUE(Compressor::DecompressUCL(aPacked.data(), uint32_t(aPacked.size()), aOut.data(), iLength));
    EXPECT_EQ(iLength, aData.size());
    EXPECT_EQ(aOut, aData);
}

TEST(CompressorUCL, CompressionIsRefused)
{
    Log::SetWarningCallback(OnWarning);
    uint8_t aTarget[4] = { 1, 2, 3, 4 };
    uint32_t iLength = 4;
    // Source and target are the same array, and the first byte is checked afterwards to see that
    // it was left alone.
    EXPECT_FALSE(Compressor::CompressUCL(aTarget, 4, aTarget, iLength));
    EXPECT_EQ(sLastWarning, "UCL compression not supported anymore, use ZLIB instead...");
    EXPECT_EQ(aTarget[0], 1);
    Log::SetWarningCallback(nullptr);
}

TEST(CompressorZLIB, RoundTripAndFailures)
{
    std::string sText;
    for (int i = 0; i < 1000; ++i) sText += "velmo pack entry " + std::to_string(i % 17);
    std::vector<uint8_t> aPacked(sText.size() + 64);
    uint32_t iPacked = uint32_t(aPacked.size());
    ASSERT_TRUE(Compressor::CompressZLIB(reinterpret_cast<const uint8_t *>(sText.data()), uint32_t(sText.size()), aPacked.data(), iPacked));
    EXPECT_LT(iPacked, sText.size() / 4);
    std::vector<uint8_t> aOut(sText.size());
    uint32_t iOut = uint32_t(aOut.size());
    ASSERT_TRUE(Compressor::DecompressZLIB(aPacked.data(), iPacked, aOut.data(), iOut));
    EXPECT_EQ(std::string(aOut.begin(), aOut.end()), sText);

    // Set again because the previous call replaced the capacity with the decoded size.
    iOut = uint32_t(aOut.size() - 1);           // target too small
    EXPECT_FALSE(Compressor::DecompressZLIB(aPacked.data(), iPacked, aOut.data(), iOut));
    iOut = uint32_t(aOut.size());
    // The target is large enough again, so the three missing input bytes are the only cause of
    // failure.
    EXPECT_FALSE(Compressor::DecompressZLIB(aPacked.data(), iPacked - 3, aOut.data(), iOut));
    uint32_t iSmall = 8;
    EXPECT_FALSE(Compressor::CompressZLIB(reinterpret_cast<const uint8_t *>(sText.data()), uint32_t(sText.size()), aPacked.data(), iSmall));
}
