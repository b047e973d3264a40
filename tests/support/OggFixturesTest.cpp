// The Ogg Vorbis fixture generator, checked with vorbisfile alone: exact decoded lengths, the
// channels and rate asked, the sound it was given, and the granule rewrite.
#include "support/OggFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using VelmoTest::DecodeWithVorbisfile;
using VelmoTest::MakeOggVorbis;
using VelmoTest::OggFixture;

TEST(OggFixtures, DecodeToExactlyTheFramesAsked)
{
    const OggFixture aCases[] = {
        { 1,  8000,  8000, 440.0f, 0.5f, 0.1f, 1 },
        { 2,  8000,   333,   0.0f, 0.5f, 0.1f, 2 },
        { 1, 11025, 11025,   0.0f, 0.5f, 0.1f, 3 },
        { 2, 22050,  5000, 300.0f, 0.3f, 0.1f, 4 },
        { 1, 44100,     1, 440.0f, 0.5f, 0.1f, 5 },
        { 2, 44100, 44100, 440.0f, 0.5f, 0.4f, 6 },
    };
    for (const OggFixture &o : aCases)
    {
        const std::string sFile = MakeOggVorbis(o);
        ASSERT_FALSE(sFile.empty()) << o.iRate;
        const VelmoTest::PlainDecoding d = DecodeWithVorbisfile(sFile);
        ASSERT_TRUE(d.bOpened);
        EXPECT_EQ(d.iStreams, 1);
        EXPECT_EQ(d.iChannels, int(o.iChannels));
        EXPECT_EQ(d.iRate, long(o.iRate));
        EXPECT_EQ(d.iFrames, int64_t(o.iFrames)) << o.iChannels << " " << o.iRate;
        EXPECT_EQ(d.sPCM.size(), size_t(o.iFrames) * o.iChannels * 2) << o.iChannels << " " << o.iRate;
        EXPECT_EQ(d.aComments, (std::vector<std::string>{ "TITLE=fixture" }));
    }
}

TEST(OggFixtures, HoldTheSineOrSilenceGiven)
{
    const OggFixture oSine = { 2, 22050, 4410, 441.0f, 0.5f, 0.6f, 1 };
    const VelmoTest::PlainDecoding d = DecodeWithVorbisfile(MakeOggVorbis(oSine));
    ASSERT_EQ(d.sPCM.size(), 4410u * 4);
    // Lossy: each sample within a few hundredths of full scale of the sine given
    double fWorst = 0.0;
    for (uint32_t i = 100; i < 4300; ++i)
        for (uint32_t c = 0; c < 2; ++c)
        {
            const size_t k = (size_t(i) * 2 + c) * 2;
            const int16_t s = int16_t(uint16_t(uint8_t(d.sPCM[k]) | (uint8_t(d.sPCM[k + 1]) << 8)));
            fWorst = std::max(fWorst, std::fabs(s / 32768.0 - VelmoTest::FixtureSample(oSine, c, i)));
        }
    EXPECT_LT(fWorst, 0.05);

    const VelmoTest::PlainDecoding z = DecodeWithVorbisfile(MakeOggVorbis({ 1, 8000, 800, 0.0f, 0.5f, 0.1f, 1 }));
    EXPECT_EQ(z.sPCM, std::string(1600, '\0'));
}

TEST(OggFixtures, LastGranuleRewriteKeepsAValidFile)
{
    // Several pages: the first one's granule sets where the count starts
    const std::string sFile = MakeOggVorbis({ 1, 11025, 4000, 440.0f, 0.5f, 0.1f, 1, 2 });
    const std::string sLonger = VelmoTest::WithLastGranule(sFile, 123456789);
    ASSERT_EQ(sLonger.size(), sFile.size());
    EXPECT_NE(sLonger, sFile);
    EXPECT_EQ(DecodeWithVorbisfile(sLonger).iFrames, 123456789);
}
