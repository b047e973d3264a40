// Ogg Vorbis on the sound device: the header reader, the decoder into a capacity, the decoder thread,
// and the encoder of recordings read back with vorbisfile alone.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice_OGGDecompressor.h"
#include "support/OggFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::MakeOggVorbis;
using VelmoTest::OggFixture;

namespace {

struct Header
{
    // The defaults are also what a failed read is expected to leave, so a case written as { }
    // means false and all zeros.
    bool        bRead       = false;
    uint32_t    iChannels   = 0;
    uint32_t    iRate       = 0;
    float       fLength     = 0.0f;
    uint32_t    iDecodedSize = 0;
};

// The size is passed apart from the string, so a case can present just the first bytes of a file.
Header ReadHeader( const std::string &s, uint32_t iSize )
{
    Header h;
    h.bRead = SNDDevice::ReadHeaderInfosOGG(s.data(), iSize, h.iChannels, h.iRate, h.fLength, h.iDecodedSize);
    return h;
}

struct Decoded
{
    bool        bResult     = false;
    bool        bOverflow   = false;
    std::string sOutput;
};

// Into an output of exactly the capacity, which starts filled with 'x'
Decoded Decode( const std::string &s, uint32_t iCapacity )
{
    std::vector<char> a(iCapacity, 'x');
    // The count and the overflow flag start with values that no case expects from a decoder that
    // leaves them alone, so a missing write shows up.
    uint32_t n = 12345;
    Decoded d;
    d.bOverflow = true;
    d.bResult = SNDDevice::DecompressOGG(s.data(), uint32_t(s.size()), iCapacity, a.data(), n, d.bOverflow);
    EXPECT_LE(n, iCapacity);
    d.sOutput.assign(a.data(), n);
    return d;
}

} // namespace

TEST(SNDDeviceOgg, HeaderInfos)
{
    const std::string sMono = MakeOggVorbis({ 1, 8000, 12000, 440.0f, 0.5f, 0.1f, 1 });
    const std::string sStereo = MakeOggVorbis({ 2, 44100, 22050, 0.0f, 0.5f, 0.1f, 1, 2 });
    const std::string sNotOgg = "RIFF" + std::string(100, '\0');
    // Length is frames / rate and decoded size is frames x channels x 2 bytes: 12000 / 8000 = 1.5
    // s and 12000 x 1 x 2 = 24000 for mono, 22050 / 44100 = 0.5 s and 22050 x 2 x 2 = 88200 for
    // stereo.
    const struct { const std::string *p; uint32_t iSize; Header h; } aCases[] = {
        { &sMono, uint32_t(sMono.size()), { true, 1, 8000, 1.5f, 24000 } },
        { &sStereo, uint32_t(sStereo.size()), { true, 2, 44100, 0.5f, 88200 } },
        { &sMono, 3, { } },                                         // shorter than the signature
        { &sMono, 50, { } },                                        // cut inside the headers
        { &sNotOgg, uint32_t(sNotOgg.size()), { } },
    };
    for (const auto &c : aCases)
    {
        const Header h = ReadHeader(*c.p, c.iSize);
        EXPECT_EQ(h.bRead, c.h.bRead) << c.iSize;
        EXPECT_EQ(h.iChannels, c.h.iChannels) << c.iSize;
        EXPECT_EQ(h.iRate, c.h.iRate) << c.iSize;
        EXPECT_FLOAT_EQ(h.fLength, c.h.fLength) << c.iSize;
        EXPECT_EQ(h.iDecodedSize, c.h.iDecodedSize) << c.iSize;
    }
    uint32_t a = 0, b = 0, d = 0;
    float f = 0.0f;
    // The size is not zero here, so the null pointer itself has to be refused.
    EXPECT_FALSE(SNDDevice::ReadHeaderInfosOGG(nullptr, 100, a, b, f, d));
}

TEST(SNDDeviceOgg, DecodedSizeIsComputedIn64BitsAndSaturates)
{
    const std::string sFile = MakeOggVorbis({ 2, 11025, 4000, 440.0f, 0.5f, 0.1f, 1, 2 });
    // A stereo frame takes 4 bytes, so 20000000 frames give 80000000 and 0x3FFFFFFF give
    // 0xFFFFFFFC. One frame more needs 2^32, which in 32 bits would wrap to 0, so the size stays
    // at 0xFFFFFFFF instead. Only the last granule is patched; the audio in the file stays 4000
    // frames long.
    const struct { int64_t iGranule; uint32_t iDecodedSize; } aCases[] = {
        { 20000000, 80000000 },
        { 0x3FFFFFFF, 0xFFFFFFFC },                                 // the largest that fits
        { 0x40000000, 0xFFFFFFFF },                                 // 2^32 bytes: does not fit
        { int64_t(1) << 40, 0xFFFFFFFF },
        { int64_t(1) << 62, 0xFFFFFFFF },                           // frames x 4 past 2^63
    };
    for (const auto &c : aCases)
        EXPECT_EQ(ReadHeader(VelmoTest::WithLastGranule(sFile, c.iGranule), uint32_t(sFile.size())).iDecodedSize, c.iDecodedSize) << c.iGranule;
}

TEST(SNDDeviceOgg, DecompressIntoACapacity)
{
    // 30000 stereo frames: 120000 bytes, four blocks of 32768 bytes (the last one short)
    const std::string sFile = MakeOggVorbis({ 2, 22050, 30000, 440.0f, 0.5f, 0.1f, 1 });
    // The reference comes from vorbisfile directly, not from the device's decoder, so the two are
    // compared independently.
    const std::string sPCM = VelmoTest::DecodeWithVorbisfile(sFile).sPCM;
    ASSERT_EQ(sPCM.size(), 120000u);
    // Only whole blocks are kept. Three blocks make 98304 bytes and the last holds 120000 - 98304
    // = 21696, one more than 119999 leaves room for. With 65535 the second block would end at
    // 65536, so only the first stays.
    const struct { uint32_t iCapacity; bool bResult, bOverflow; uint32_t iOutput; } aCases[] = {
        { 120000 + 128, true, false, 120000 },
        { 120000, true, false, 120000 },
        { 119999, false, true, 98304 },                             // the last block does not fit: dropped
        { 65536, false, true, 65536 },                              // the third one does not: the decoding stops
        { 65535, false, true, 32768 },
        { 100, false, true, 0 },
        { 0, false, true, 0 },
    };
    for (const auto &c : aCases)
    {
        const Decoded d = Decode(sFile, c.iCapacity);
        EXPECT_EQ(d.bResult, c.bResult) << c.iCapacity;
        EXPECT_EQ(d.bOverflow, c.bOverflow) << c.iCapacity;
        EXPECT_EQ(d.sOutput.size(), c.iOutput) << c.iCapacity;
        // Whatever was kept must be an unbroken start of the full decoding, also after an
        // overflow.
        EXPECT_EQ(d.sOutput, sPCM.substr(0, d.sOutput.size())) << c.iCapacity;
    }
    // Not Ogg Vorbis: false without overflow, nothing written
    for (const std::string &s : { std::string("Og"), std::string("OggS") + std::string(64, '\0'), sFile.substr(0, 60) })
    {
        // A capacity of 1000 leaves room, so a false result here means unreadable input; callers
        // can tell it from a full output by the overflow flag.
        const Decoded d = Decode(s, 1000);
        EXPECT_FALSE(d.bResult);
        EXPECT_FALSE(d.bOverflow);
        EXPECT_EQ(d.sOutput, "");
    }
}

TEST(SNDDeviceOgg, DecompressStopsAtAnOutputThatIsNotThere)
{
    const std::string sFile = MakeOggVorbis({ 1, 8000, 800, 440.0f, 0.5f, 0.1f, 1 });
    uint32_t n = 7;
    bool bOverflow = false;
    // 800 mono frames need 1600 bytes and the capacity says 4096, so the overflow is reported
    // because of the null output and not for lack of room.
    EXPECT_FALSE(SNDDevice::DecompressOGG(sFile.data(), uint32_t(sFile.size()), 4096, nullptr, n, bOverflow));
    EXPECT_TRUE(bOverflow);
    EXPECT_EQ(n, 0u);
}

// ---------------------------------------------------------------------------------------------
// The decoder thread

namespace {

// Has the parameters of DecompressOGG, so it can stand in for it through
// SetDecodeFunctionForTests.
bool ThrowingDecode( const char *, uint32_t, uint32_t, char *, uint32_t &, bool & )
{
    throw std::runtime_error("decoder");
}

// Fills the decoder the way the sound resource does
SNDDevice::OGGDecompressor *NewDecompressor( const std::string &sFile, uint32_t iCapacity )
{
    // The compressed size goes in through the constructor, followed by the 2 channels and 22050 Hz
    // of the fixtures used below.
    SNDDevice::OGGDecompressor *p = Memory::New<SNDDevice::OGGDecompressor>(uint32_t(sFile.size()), 2u, 22050u);
    EXPECT_TRUE(Memory::AllocSizedBlock(uint32_t(sFile.size()), p->pCompressed));
    EXPECT_TRUE(Memory::AllocSizedBlock(iCapacity, p->pOutput));
    std::copy(sFile.begin(), sFile.end(), p->pCompressed);
    // Has to match the block allocated for pOutput, since it is the limit the decoding gets for
    // that block.
    p->iCapacity = iCapacity;
    return p;
}

} // namespace

TEST(SNDDeviceOgg, DecompressorThread)
{
    const std::string sFile = MakeOggVorbis({ 2, 22050, 3000, 440.0f, 0.5f, 0.1f, 1 });
    // 3000 stereo frames decode to 3000 x 4 = 12000 bytes, so 128 bytes stay spare.
    SNDDevice::OGGDecompressor *p = NewDecompressor(sFile, 12000 + 128);
    EXPECT_STREQ(p->GetName(), "OGGDecompressorThread");
    EXPECT_EQ(p->GetPriority(), -0.5f);
    EXPECT_EQ(p->GetProcessor(), 4u);
    ASSERT_TRUE(p->StartOrRun());
    Memory::Delete(p);                                              // waits for the thread

    // Decoded on the caller when no thread starts
    p = NewDecompressor(sFile, 12000 + 128);
    // The switch is static and holds for every decompressor, so it is put back right after the
    // call.
    SNDDevice::OGGDecompressor::RefuseThreadsForTests(true);
    // False means that no thread was started, not that the decoding failed. The work is finished
    // when the call returns, so the fields below can be read without waiting.
    EXPECT_FALSE(p->StartOrRun());
    SNDDevice::OGGDecompressor::RefuseThreadsForTests(false);
    EXPECT_FALSE(p->IsRunning());
    EXPECT_TRUE(p->bDecoded);
    EXPECT_FALSE(p->bOverflow);
    EXPECT_EQ(std::string(p->pOutput, p->iOutputSize), VelmoTest::DecodeWithVorbisfile(sFile).sPCM);
    EXPECT_EQ(p->iResult, 0u);
    Memory::Delete(p);

    // An exception out of the decoding is caught: Run answers 1
    SNDDevice::OGGDecompressor::SetDecodeFunctionForTests(&ThrowingDecode);
    p = NewDecompressor(sFile, 100);
    // Called directly first, on this thread, where an exception that escaped would fail the test
    // instead of ending the process.
    EXPECT_EQ(p->Run(), 1u);
    EXPECT_FALSE(p->bDecoded);
    ASSERT_TRUE(p->StartOrRun());
    // The result belongs to the thread while it runs, so iResult is read only after IsRunning
    // turns false.
    while (p->IsRunning()) { }
    EXPECT_EQ(p->iResult, 1u);
    Memory::Delete(p);
    SNDDevice::OGGDecompressor::SetDecodeFunctionForTests(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Encoding a recording

namespace {

// Opens the encoder to the tests and fills the recording buffer by hand, so no capture hardware is
// needed. Record sets the samples, the frequency and the quality that VorbisEncodeCapturedData
// works from; Encoded then copies out the result.
class RecordingDevice : public SNDDevice
{
public:
    using SNDDevice::VorbisEncodeCapturedData;
    void    Record( const std::vector<int16_t> &a, uint32_t iFrequency, float fQuality )
    {
        // Emptied first, because a test may record more than once on the same device.
        oRecordingBuffer.Empty(false);
        oRecordingBuffer.Reserve(uint32_t(a.size() * 2));
        for (int16_t v : a)
        {
            // Splits each sample low byte first, whatever the byte order of the host: -2 is 0xFFFE
            // and goes in as FE FF. The cast to unsigned keeps the shift free of the sign.
            const uint8_t b[2] = { uint8_t(uint16_t(v) & 0xFF), uint8_t(uint16_t(v) >> 8) };
            oRecordingBuffer.AddData(2, b);
        }
        iCaptureFrequency = iFrequency;
        fRecordingQuality = fQuality;
    }
    std::string Encoded( ) const
    {
        return std::string(reinterpret_cast<const char *>(oEncodedRecording.GetData()), oEncodedRecording.GetDataSize());
    }
    uint32_t EncodedCapacity( ) const                               { return oEncodedRecording.GetCapacity(); }
};

} // namespace

TEST(SNDDeviceOgg, EncodedSilenceReadsBackAsOneMonoStream)
{
    RecordingDevice d;
    d.Record(std::vector<int16_t>(11025, 0), 11025, 0.1f);
    ASSERT_TRUE(d.VorbisEncodeCapturedData());
    const VelmoTest::PlainDecoding r = VelmoTest::DecodeWithVorbisfile(d.Encoded());
    ASSERT_TRUE(r.bOpened);
    EXPECT_EQ(r.iStreams, 1);
    EXPECT_EQ(r.iChannels, 1);
    EXPECT_EQ(r.iRate, 11025);
    EXPECT_EQ(r.iFrames, 11025);
    EXPECT_EQ(r.aComments, (std::vector<std::string>{ "ENCODER=Velmo/Fenlux" }));
    // 11025 mono samples of 2 bytes each; silence has to come back as exact zeros although the
    // codec is lossy.
    EXPECT_EQ(r.sPCM, std::string(22050, '\0'));
    // Reserved for bytes x quality at first
    EXPECT_GE(d.EncodedCapacity(), 2205u);
}

TEST(SNDDeviceOgg, EncodedSoundKeepsItsSamples)
{
    // A sine at half scale, odd length, the last byte of an odd-sized buffer ignored
    std::vector<int16_t> a(20001);
    const OggFixture o = { 1, 22050, 20001, 441.0f, 0.5f, 0.1f, 1 };
    for (uint32_t i = 0; i < a.size(); ++i) a[i] = int16_t(VelmoTest::FixtureSample(o, 0, i) * 32767.0f);
    RecordingDevice d;
    d.Record(a, 22050, 0.8f);
    ASSERT_TRUE(d.VorbisEncodeCapturedData());
    const VelmoTest::PlainDecoding r = VelmoTest::DecodeWithVorbisfile(d.Encoded());
    // Stops the test on a wrong size, because the loop below indexes the decoded bytes by the
    // length of the original.
    ASSERT_EQ(r.sPCM.size(), a.size() * 2);
    int iWorst = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // The bytes go through uint8_t because char may be signed: a low byte of 0xFF would
        // otherwise widen to -1 and set all the high bits.
        const int16_t s = int16_t(uint16_t(uint8_t(r.sPCM[2 * i]) | (uint8_t(r.sPCM[2 * i + 1]) << 8)));
        iWorst = std::max(iWorst, std::abs(int(s) - int(a[i])));
    }
    // Vorbis does not return the same samples, so the worst difference is bounded instead: 1000 is
    // about 6 percent of a peak near 16383.
    EXPECT_LT(iWorst, 1000);

    // Nothing recorded: a valid stream of no samples
    d.Record({ }, 8000, 0.0f);
    ASSERT_TRUE(d.VorbisEncodeCapturedData());
    EXPECT_EQ(VelmoTest::DecodeWithVorbisfile(d.Encoded()).iChannels, 1);
}

TEST(SNDDeviceOgg, EncoderThatCannotBeSetUpWritesNothing)
{
    RecordingDevice d;
    d.Record(std::vector<int16_t>(1000, 5), 11025, 0.1f);
    // A good encoding comes first so that there is output to lose: the empty string below then
    // shows that the failed one does not leave the old stream behind.
    ASSERT_TRUE(d.VorbisEncodeCapturedData());
    // A sampling rate of 0 is what the encoder cannot be set up with.
    d.Record(std::vector<int16_t>(1000, 5), 0, 0.1f);
    EXPECT_FALSE(d.VorbisEncodeCapturedData());
    EXPECT_EQ(d.Encoded(), "");
}

TEST(SNDDeviceOgg, EncodingLeavesTheScriptsRandomSequenceAlone)
{
    // Notes the second and third numbers that follow this seed. The same seed gives the same
    // sequence again, so after reseeding and drawing the first number, each encoding must leave
    // the next one unchanged. A call to srand or rand on the way would shift or replace them.
    std::srand(4321);
    std::rand();
    const int iSecond = std::rand();
    const int iThird = std::rand();
    RecordingDevice d;
    d.Record(std::vector<int16_t>(4000, 0), 8000, 0.1f);
    std::srand(4321);
    std::rand();
    ASSERT_TRUE(d.VorbisEncodeCapturedData());
    EXPECT_EQ(std::rand(), iSecond);
    // Encoded a second time on the same device, in case only a later run touches the generator.
    ASSERT_TRUE(d.VorbisEncodeCapturedData());
    EXPECT_EQ(std::rand(), iThird);
}
