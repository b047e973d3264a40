// The Ogg Vorbis memory reader: its four callbacks over a byte range, the sample conversion, and
// decoding compared with vorbisfile's own reader over the same bytes.
#include "External/Ogg/OGGMemoryWrapper.h"
#include "support/OggFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using Corvane::EngineCore::OGGMemoryWrapper;
using VelmoTest::MakeOggVorbis;
using VelmoTest::OggFixture;

namespace {

typedef OGGMemoryWrapper::Source Source;

// Appends blocks until Read returns 0 at the end or a negative value on failure. Both end the loop
// alike, so callers compare the length or the content. A block smaller than one frame gives an
// empty string. The reader is left where it stopped, so a second pass needs a Rewind first.
std::string ReadAll( OGGMemoryWrapper &o, uint32_t iBlock )
{
    std::string s;
    std::vector<char> a(iBlock);
    for (int32_t n; (n = o.Read(a.data(), iBlock)) > 0;) s.append(a.data(), size_t(n));
    return s;
}

} // namespace

TEST(OGGMemoryWrapper, ReadCallbackCopiesWhatIsLeft)
{
    const uint8_t aData[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    Source s;
    s.pData = aData;
    s.iSize = sizeof(aData);
    uint8_t aOut[16] = { };
    // size x count bytes, counted in bytes, then what is left, then nothing
    EXPECT_EQ(OGGMemoryWrapper::ReadCallback(aOut, 2, 3, &s), 6u);
    // The request was 2 x 3 bytes and the result is 6, where fread would have answered 3 items.
    // The position moves by the same 6.
    EXPECT_EQ(s.iPosition, 6u);
    EXPECT_EQ(aOut[5], 5);
    // Sixteen bytes are asked and four are left, so values 6 to 9 land at the start of the buffer.
    EXPECT_EQ(OGGMemoryWrapper::ReadCallback(aOut, 1, 16, &s), 4u);
    EXPECT_EQ(aOut[0], 6);
    EXPECT_EQ(aOut[3], 9);
    EXPECT_EQ(s.iPosition, 10u);
    EXPECT_EQ(OGGMemoryWrapper::ReadCallback(aOut, 1, 16, &s), 0u);
    // A product that does not fit a size_t reads what is left
    s.iPosition = 8;
    // Position 8 of 10 leaves 2 bytes, and that is the answer however large the request is.
    EXPECT_EQ(OGGMemoryWrapper::ReadCallback(aOut, SIZE_MAX / 2, 4, &s), 2u);
    EXPECT_EQ(OGGMemoryWrapper::ReadCallback(aOut, 1, 1, nullptr), 0u);
    EXPECT_EQ(OGGMemoryWrapper::CloseCallback(&s), 1);
}

TEST(OGGMemoryWrapper, SeekCallbackStaysInsideTheData)
{
    // Each row starts at iFrom in 10 bytes of data and must end at iTo, held between 0 and 10. The
    // extreme offsets check that the sum cannot overflow: 5 plus the largest int64_t has to give
    // 10, not a negative position.
    const struct { uint64_t iFrom; int64_t iOffset; int iWhence; uint64_t iTo; } aCases[] = {
        { 5, 3, SEEK_SET, 3 },
        { 5, 100, SEEK_SET, 10 },
        { 5, -4, SEEK_SET, 0 },
        { 5, 2, SEEK_CUR, 7 },
        { 5, 6, SEEK_CUR, 10 },                                     // past the end: the end
        { 5, std::numeric_limits<int64_t>::max(), SEEK_CUR, 10 },
        { 5, -2, SEEK_CUR, 3 },
        { 5, -6, SEEK_CUR, 0 },                                     // past the start: the start
        { 5, std::numeric_limits<int64_t>::min(), SEEK_CUR, 0 },
        { 5, -3, SEEK_END, 10 },                                    // the end, whatever the offset
        { 5, 3, 7, 5 },                                             // an unknown origin changes nothing
    };
    for (const auto &c : aCases)
    {
        // No data pointer is set: seeking and telling are expected to work from size and position
        // alone.
        Source s;
        s.iSize = 10;
        s.iPosition = c.iFrom;
        // The result is 0 even when the target was clamped or the origin is unknown. A seek
        // callback that returns -1 tells vorbisfile that the stream cannot seek.
        EXPECT_EQ(OGGMemoryWrapper::SeekCallback(&s, c.iOffset, c.iWhence), 0);
        EXPECT_EQ(s.iPosition, c.iTo) << c.iOffset << " " << c.iWhence;
        EXPECT_EQ(OGGMemoryWrapper::TellCallback(&s), long(c.iTo));
    }
}

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const struct { float x; int16_t s; } kConversions[] = {
    { 0.0f, 0 }, { 1.0f, 32767 }, { -1.0f, -32768 }, { 0.5f, 16384 }, { -0.5f, -16384 },
    { 1.5f, 32767 }, { -2.0f, -32768 }, { kInf, 32767 }, { -kInf, -32768 }, { kNaN, 0 }, { -0.0f, 0 },
    { 32766.4f / 32768.0f, 32766 }, { 32766.6f / 32768.0f, 32767 }, { -32767.6f / 32768.0f, -32768 },
    { 0.4f / 32768.0f, 0 }, { 0.6f / 32768.0f, 1 }, { -0.6f / 32768.0f, -1 },
    // Halfway: to the even neighbour
    { 0.5f / 32768.0f, 0 }, { 1.5f / 32768.0f, 2 }, { -2.5f / 32768.0f, -2 }, { 100.5f / 32768.0f, 100 },
};
constexpr size_t kConversionCount = sizeof(kConversions) / sizeof(kConversions[0]);

} // namespace

TEST(OGGMemoryWrapper, SamplesConvertToTheNearest16BitValue)
{
    for (const auto &c : kConversions) EXPECT_EQ(OGGMemoryWrapper::ToPCM16(c.x), c.s) << c.x;
}

TEST(OGGMemoryWrapper, FramesConvertLikeSingleSamplesAndInterleave)
{
    // Frame counts around the blocks of eight that mono and stereo convert at once
    for (uint32_t iChannels : { 1u, 2u, 3u })
        for (uint32_t iFrames : { 0u, 7u, 8u, 21u })
        {
            std::vector<std::vector<float>> aChannels(iChannels, std::vector<float>(iFrames));
            std::vector<const float *> aPointers;
            for (uint32_t k = 0; k < iChannels; ++k)
            {
                // Steps three table entries per frame and one per channel, so the channels of a
                // frame take different entries and the special values reach different places in a
                // block. Frame 2 of channel 1 takes entry 7, the positive infinity.
                for (uint32_t f = 0; f < iFrames; ++f) aChannels[k][f] = kConversions[(f * 3 + k) % kConversionCount].x;
                aPointers.push_back(aChannels[k].data());
            }
            // One byte more than the frames need, filled with 0xEE to reveal a write past the end.
            // With no frames it is the only byte.
            std::vector<uint8_t> aOut(size_t(iFrames) * iChannels * 2 + 1, 0xEE);
            OGGMemoryWrapper::ConvertFrames(aPointers.data(), iChannels, iFrames, aOut.data());
            for (uint32_t f = 0; f < iFrames; ++f)
                for (uint32_t k = 0; k < iChannels; ++k)
                {
                    // Byte offset of a sample in the interleaved output: frame 2, channel 1 of
                    // stereo is (2 * 2 + 1) * 2 = 10. The low byte comes first, whatever the
                    // machine's own order.
                    const size_t i = (size_t(f) * iChannels + k) * 2;
                    EXPECT_EQ(int16_t(uint16_t(aOut[i] | (aOut[i + 1] << 8))), kConversions[(f * 3 + k) % kConversionCount].s)
                        << iChannels << " " << iFrames << " " << f << " " << k;
                }
            EXPECT_EQ(aOut.back(), 0xEE);                           // nothing past the frames
        }
}

TEST(OGGMemoryWrapper, RefusesWhatIsNotOggVorbis)
{
    const std::string sGood = MakeOggVorbis({ 1, 8000, 800, 440.0f, 0.5f, 0.1f, 1 });
    // Nothing at all, the page marker alone, bytes without the marker, the marker followed by
    // zeros, and a good file cut at 40 bytes and at a third of its length.
    const std::string aBad[] = { std::string(), std::string("OggS"), std::string(200, 'x'), std::string("OggS") + std::string(300, '\0'),
                                 sGood.substr(0, 40), sGood.substr(0, sGood.size() / 3) };
    for (const std::string &s : aBad)
    {
        OGGMemoryWrapper o;
        EXPECT_FALSE(o.Open(s.data(), uint32_t(s.size()))) << s.size();
        EXPECT_FALSE(o.IsOpen());
        char a[16];
        // After a failed Open the object answers as a closed one: -1 for reading and for the size,
        // 0 for the channels, and no rewinding.
        EXPECT_EQ(o.Read(a, sizeof(a)), -1);
        EXPECT_EQ(o.GetChannelCount(), 0u);
        EXPECT_EQ(o.GetTotalDecodedSize(), -1);
        EXPECT_FALSE(o.Rewind());
    }
    OGGMemoryWrapper o;
    EXPECT_FALSE(o.Open(nullptr, 10));
}

TEST(OGGMemoryWrapper, DecodesAsVorbisfileDoes)
{
    const OggFixture aCases[] = {
        { 1,  8000,  8000, 440.0f, 0.9f, 0.1f, 1 },
        { 2, 22050, 30000, 300.0f, 1.0f, 0.3f, 2 },                 // full scale: some samples clamp
        { 2, 44100,  1000,   0.0f, 0.5f, 0.1f, 3 },
    };
    for (const OggFixture &f : aCases)
    {
        const std::string sFile = MakeOggVorbis(f);
        // The reference comes from vorbisfile reading the same bytes, so the comparison does not
        // depend on exact sample values written into the test.
        const VelmoTest::PlainDecoding d = VelmoTest::DecodeWithVorbisfile(sFile);
        ASSERT_TRUE(d.bOpened);
        OGGMemoryWrapper o;
        ASSERT_TRUE(o.Open(sFile.data(), uint32_t(sFile.size())));
        EXPECT_EQ(o.GetChannelCount(), f.iChannels);
        EXPECT_EQ(o.GetRate(), f.iRate);
        EXPECT_TRUE(o.IsSeekable());
        EXPECT_GT(o.GetNominalBitRate(), 0);
        ASSERT_NE(o.GetComments(), nullptr);
        EXPECT_EQ(o.GetComments()->comments, 1);
        // Sizes count decoded bytes, two per sample: 30000 stereo frames give 120000.
        EXPECT_EQ(o.GetTotalDecodedSize(), int64_t(f.iFrames) * f.iChannels * 2);
        EXPECT_FLOAT_EQ(o.GetTotalTime(), float(f.iFrames) / float(f.iRate));
        // Blocks of any size that holds a frame give the same bytes
        for (uint32_t iBlock : { 32768u, 4095u, 6u })
        {
            // Each pass leaves the reader at the end, so the next one has to rewind. A block of
            // 4095 bytes can take at most 4092 bytes of stereo, and 6 bytes hold one stereo frame
            // or three mono ones.
            ASSERT_TRUE(o.Rewind());
            EXPECT_EQ(o.GetCurrentDecodedPosition(), 0);
            EXPECT_EQ(ReadAll(o, iBlock), d.sPCM) << f.iChannels << " " << iBlock;
            EXPECT_EQ(o.GetCurrentDecodedPosition(), int64_t(d.sPCM.size()));
        }
        o.Close();
        EXPECT_FALSE(o.IsOpen());
        EXPECT_EQ(o.GetRate(), 0u);
    }
}

TEST(OGGMemoryWrapper, ReadsWholeFramesOnly)
{
    const std::string sFile = MakeOggVorbis({ 2, 11025, 2000, 440.0f, 0.5f, 0.1f, 1 });
    OGGMemoryWrapper o;
    ASSERT_TRUE(o.Open(sFile.data(), uint32_t(sFile.size())));
    char a[16];
    EXPECT_EQ(o.Read(a, 3), -1);                                    // a stereo frame takes 4 bytes
    EXPECT_EQ(o.Read(a, 7), 4);
    EXPECT_EQ(o.Read(a, 16), 16);
    // 4 + 16 bytes: the refused read of 3 bytes did not move the position.
    EXPECT_EQ(o.GetCurrentDecodedPosition(), 20);
    EXPECT_EQ(o.Read(nullptr, 16), -1);
}

TEST(OGGMemoryWrapper, RewindAfterTheEndStartsAgainAndSeeksLandOnFrames)
{
    const std::string sFile = MakeOggVorbis({ 1, 22050, 20000, 440.0f, 0.5f, 0.1f, 1 });
    OGGMemoryWrapper o;
    ASSERT_TRUE(o.Open(sFile.data(), uint32_t(sFile.size())));
    const std::string sAll = ReadAll(o, 16384);
    ASSERT_EQ(sAll.size(), 40000u);
    char a[256];
    // The end is reported as 0, apart from the -1 of a failure, and is reported again on a
    // repeated read.
    EXPECT_EQ(o.Read(a, sizeof(a)), 0);                             // the end
    EXPECT_FLOAT_EQ(o.GetCurrentTime(), 20000.0f / 22050.0f);
    ASSERT_TRUE(o.Rewind());
    ASSERT_EQ(o.Read(a, sizeof(a)), 256);
    EXPECT_EQ(std::string(a, 256), sAll.substr(0, 256));

    // A byte position in the middle of a frame seeks to that frame
    ASSERT_TRUE(o.SeekToDecodedPosition(20001));
    // 20001 / 2 rounds down to frame 10000, which starts at byte 20000. Starting in mid-frame
    // would pair bytes of two samples.
    EXPECT_EQ(o.GetCurrentDecodedPosition(), 20000);
    ASSERT_EQ(o.Read(a, sizeof(a)), 256);
    EXPECT_EQ(std::string(a, 256), sAll.substr(20000, 256));
    EXPECT_FALSE(o.SeekToDecodedPosition(400000));                  // past the end
}

TEST(OGGMemoryWrapper, SizeOfAFileThatLiesAboutItsLength)
{
    // The last granule decides the size; decoding stops at the sound's real end (its last block whole).
    const std::string sFile = MakeOggVorbis({ 2, 11025, 4000, 440.0f, 0.5f, 0.1f, 1, 2 });
    for (int64_t iGranule : { int64_t(20000000), int64_t(1) << 40, std::numeric_limits<int64_t>::max() })
    {
        const std::string s = VelmoTest::WithLastGranule(sFile, iGranule);
        OGGMemoryWrapper o;
        ASSERT_TRUE(o.Open(s.data(), uint32_t(s.size())));
        // A frame is 4 bytes, so the size is four times the granule: 20000000 gives 80000000. The
        // largest granule would overflow when multiplied, and the size stays at the int64_t
        // maximum instead.
        const int64_t iExpected = iGranule > std::numeric_limits<int64_t>::max() / 4 ? std::numeric_limits<int64_t>::max() : iGranule * 4;
        EXPECT_EQ(o.GetTotalDecodedSize(), iExpected) << iGranule;
        EXPECT_GT(o.GetTotalTime(), 1000.0f);
        // The sound has 4000 frames. The bound of 4096 leaves room for the rest of its last block,
        // which is no longer trimmed when the granule lies beyond it.
        EXPECT_LE(ReadAll(o, 32768).size(), 4096u * 4);
    }
}
