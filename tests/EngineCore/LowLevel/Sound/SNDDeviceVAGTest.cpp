// The VAG decoder on files typed byte by byte: samples worked out by hand, the end of the data, the
// end flag, predictors outside the five filters, the capacity and the 16-bit clamp.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvane::EngineCore::SNDDevice;
using VelmoTest::ByteWriter;

namespace {

// "VAGp", version, 0, data size and rate (big-endian, as the format has them; the decoder reads none
// of it), 12 unused bytes, a 16-byte name, then the first frame, which holds no sound.
std::string Head( )
{
    return ByteWriter().Hex("56414770 00000020 00000000 00000030 0000AC44").Fill(12).Chars("typed").Fill(11)
                       .Fill(16).String();
}

// Predictor 4 and shift 12: the nibbles 1, 2, 7, -1, -8 then zeros. With c0 = 1.90625, c1 = -0.9375:
//   v0 = 1                                   -> trunc(1.5)  = 1
//   v1 = 2 + 1.90625 * 1                     = 3.90625      -> 4
//   v2 = 7 + 1.90625 * 3.90625 - 0.9375 * 1  = 13.5087890625 -> 14
//   v3 = -1 + 1.90625 * v2 - 0.9375 * v1     = 21.08901977...  -> 21
//   v4 = -8 + 1.90625 * v3 - 0.9375 * v2     = 19.53645420...  -> 20
//   v5 = 1.90625 * v4 - 0.9375 * v3          = 17.47040978...  -> 17
// and the filter rings down from there.
const std::string kFrame1 = ByteWriter().Hex("4C 00 21 F7 08").Fill(11).String();
const std::vector<int16_t> kSamples1 = { 1, 4, 14, 21, 20, 17, 15, 12, 9, 6, 3, 0, -2, -4, -7, -8, -10, -11, -11, -12,
                                         -11, -11, -10, -9, -7, -5, -4, -2 };
// Predictor 2, shift 13: nibbles -2 and 3 (-1 and 1 after the shift); the filter goes on from frame 1
const std::string kFrame2 = ByteWriter().Hex("2D 00 3E").Fill(13).String();
const std::vector<int16_t> kSamples2 = { -2, 0, 0, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1 };
const std::string kEnd = ByteWriter().Hex("00 07").Fill(14).String();

struct Result
{
    std::vector<int16_t> aSamples;
    uint32_t    iOutputSize = 0;
    bool        bOverflow   = false;
};

// Into an output of exactly the capacity
Result Decode( const std::string &s, uint32_t iCapacity )
{
    std::vector<char> a(iCapacity);
    Result r;
    EXPECT_TRUE(SNDDevice::DecompressVAG(s.data(), uint32_t(s.size()), iCapacity, a.data(), r.iOutputSize, r.bOverflow));
    EXPECT_LE(r.iOutputSize, iCapacity);
    for (uint32_t i = 0; i + 2 <= r.iOutputSize; i += 2)
        r.aSamples.push_back(int16_t(uint16_t(uint8_t(a[i]) | (uint8_t(a[i + 1]) << 8))));
    return r;
}

std::vector<int16_t> Join( const std::vector<int16_t> &a, const std::vector<int16_t> &b )
{
    std::vector<int16_t> c = a;
    c.insert(c.end(), b.begin(), b.end());
    return c;
}

} // namespace

TEST(SNDDeviceVAG, FramesAfterTheHeader)
{
    const std::string sTwo = Head() + kFrame1 + kFrame2;
    const std::vector<int16_t> aBoth = Join(kSamples1, kSamples2);
    const struct { const char *pCase; std::string sFile; uint32_t iCapacity; std::vector<int16_t> aSamples; bool bOverflow; } aCases[] = {
        { "end flag at 80",      Head() + kFrame1 + kEnd + kFrame2, 1000, kSamples1, false },
        { "two frames",          sTwo + kEnd, 1000, aBoth, false },
        { "end of the data",     sTwo, 1000, aBoth, false },
        { "cut frame",           sTwo.substr(0, 64 + 16 + 9), 1000, kSamples1, false },
        { "predictor 5",         Head() + kFrame1 + ByteWriter().Hex("5C 00 77").Fill(13).String() + kFrame2, 1000, kSamples1, false },
        { "predictor 15",        Head() + kFrame1 + ByteWriter().Hex("F0 00 77").Fill(13).String(), 1000, kSamples1, false },
        { "capacity 100",        sTwo, 100, std::vector<int16_t>(aBoth.begin(), aBoth.begin() + 50), true },
        { "capacity 101",        sTwo, 101, std::vector<int16_t>(aBoth.begin(), aBoth.begin() + 50), true },
        { "capacity of a frame", sTwo + kEnd, 56, kSamples1, true },
        { "capacity 1",          sTwo, 1, { }, true },
        { "capacity 0",          sTwo, 0, { }, false },
        { "63 bytes",            sTwo.substr(0, 63), 1000, { }, false },
        { "header and first frame only", sTwo.substr(0, 64), 1000, { }, false },
        { "one byte short of a frame",   sTwo.substr(0, 79), 1000, { }, false },
        { "empty",               std::string(), 1000, { }, false },
    };
    for (const auto &c : aCases)
    {
        const Result r = Decode(c.sFile, c.iCapacity);
        EXPECT_EQ(r.aSamples, c.aSamples) << c.pCase;
        EXPECT_EQ(r.iOutputSize, uint32_t(c.aSamples.size() * 2)) << c.pCase;
        EXPECT_EQ(r.bOverflow, c.bOverflow) << c.pCase;
    }
}

TEST(SNDDeviceVAG, SamplesAreClampedTo16Bits)
{
    // Predictor 1, shift 0, nibbles 7 and 7: 28672, then 28672 + 0.9375 x 28672 = 55552, which the low
    // 16 bits would turn into -9984. Predictor 0, shift 0, nibble 8: -32768 + 0.5 toward zero.
    const struct { std::string sFrame; std::vector<int16_t> aFirst; } aCases[] = {
        { ByteWriter().Hex("10 00 77").Fill(13).String(), { 28672, 32767, 32767 } },
        { ByteWriter().Hex("00 00 08").Fill(13).String(), { -32767, 0, 0 } },
        { ByteWriter().Hex("10 00 88").Fill(13).String(), { -32767, -32768, -32768 } },
    };
    for (const auto &c : aCases)
    {
        const Result r = Decode(Head() + c.sFrame, 1000);
        ASSERT_EQ(r.aSamples.size(), 28u);
        EXPECT_EQ(std::vector<int16_t>(r.aSamples.begin(), r.aSamples.begin() + 3), c.aFirst);
    }
}

TEST(SNDDeviceVAG, NoDataOrNoOutput)
{
    uint32_t n = 99;
    bool bOverflow = true;
    char a[64];
    EXPECT_TRUE(SNDDevice::DecompressVAG(nullptr, 200, sizeof(a), a, n, bOverflow));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(bOverflow);
    const std::string s = Head() + kFrame1;
    EXPECT_TRUE(SNDDevice::DecompressVAG(s.data(), uint32_t(s.size()), 64, nullptr, n, bOverflow));
    EXPECT_EQ(n, 0u);
}
