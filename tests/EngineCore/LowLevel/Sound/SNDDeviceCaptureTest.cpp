// Sound capture on a recording back-end that hands out scripted blocks: the capture frequency, the
// activity and spectrum levels (magnitudes supplied by the test, and once through the real
// transform), recording as music (normalisation, the Ogg Vorbis file read back, the cache file and
// its name rules) and as a voice stream, the guards and the shutdown rules.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FFTSampleIter.h"
#include "EngineCore/LowLevel/Core/FFTransform.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "support/HangBound.h"
#include "support/OggFixtures.h"
#include "support/RecordingAudioBackend.h"
#include "support/VoiceStreamProbes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::TestSoundDevice;

namespace {

typedef std::vector<std::string> Lines;
typedef std::vector<int16_t> Samples;

std::string B( bool b ) { return b ? "true" : "false"; }

std::string Bytes( const Samples &a )
{
    std::string s;
    for (int16_t v : a) { s.push_back(char(uint16_t(v) & 0xFF)); s.push_back(char(uint16_t(v) >> 8)); }
    return s;
}

Samples ToSamples( const std::string &s )
{
    Samples a;
    for (size_t i = 0; i + 1 < s.size(); i += 2) a.push_back(int16_t(uint16_t(uint8_t(s[i]) | (uint8_t(s[i + 1]) << 8))));
    return a;
}

// n samples of a sine peaking at fPeak
Samples Sine( uint32_t n, uint32_t iRate, float fFrequency, float fPeak )
{
    Samples a(n);
    for (uint32_t i = 0; i < n; ++i) a[i] = int16_t(std::lround(fPeak * std::sin(2.0 * M_PI * fFrequency * i / iRate)));
    return a;
}

// Waits for the condition, bounded only against a hang
template <typename F> bool WaitFor( F f )
{
    const auto tEnd = VelmoTest::HangDeadline();
    while (!f())
    {
        if (std::chrono::steady_clock::now() > tEnd) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The device with its capture and recording state in reach
class CaptureDevice : public TestSoundDevice
{
public:
    using TestSoundDevice::TestSoundDevice;
    using SNDDevice::StoreSpectrumLevels;
    using SNDDevice::NormalizeRecording;
    void        Frame( )                                            { Update(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f)); }
    std::string Name( ) const                                       { return sRecordingName.GetSafeBuffer(); }
    SNDStream  *Stream( ) const                                     { return pRecordingStream; }
    FFTransform *Transform( ) const                                 { return pSpectrumTransform; }
    FFTSampleIter *Input( ) const                                   { return pSpectrumInput; }
    void        SetCaptureFrequencyDirectly( uint32_t f )           { iCaptureFrequency = f; }
    // The back-end's journal, taken under the device lock that the converter thread also holds when it
    // registers its mix buffer; those registrations are the converter's and left out.
    Lines       TakeJournalLocked( RecordingAudioBackend &r )
    {
        oDeviceLock.Lock();
        Lines a = r.TakeJournal();
        oDeviceLock.Unlock();
        std::erase_if(a, []( const std::string &s ) { return s.find("PCMStream") != std::string::npos; });
        return a;
    }
    void        SetRecordingSamples( const Samples &a )
    {
        const std::string s = Bytes(a);
        oRecordingBuffer.Empty(false);
        oRecordingBuffer.AddData(uint32_t(s.size()), s.data());
    }
    std::string RecordingBytes( )                                   // whichever buffer is the recording's
    {
        LockRecordingBuffer();
        const Buffer &o = GetRecordingBuffer();
        const std::string s(reinterpret_cast<const char *>(o.GetData()), o.GetDataSize());
        UnlockRecordingBuffer();
        return s;
    }
    std::string StreamInput( )
    {
        pRecordingStream->LockInputAudioBuffer();
        const Buffer &o = pRecordingStream->GetInputAudioBuffer();
        const std::string s(reinterpret_cast<const char *>(o.GetData()), o.GetDataSize());
        pRecordingStream->UnlockInputAudioBuffer();
        return s;
    }
};

// Files handed to the host's cache, and warnings
struct CacheFile { std::string sName, sBytes; };
std::vector<CacheFile> aCacheFiles;
bool bCacheAnswer = true;
Lines aWarnings;

bool OnCacheCreate( const String &sName, const Buffer &o, void * )
{
    aCacheFiles.push_back({ sName.GetSafeBuffer(), std::string(reinterpret_cast<const char *>(o.GetData()), o.GetDataSize()) });
    return bCacheAnswer;
}

void OnWarning( int iCategory, const char *p ) { aWarnings.push_back(std::to_string(iCategory) + " " + p); }

class SNDDeviceCaptureTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aCacheFiles.clear();
        aWarnings.clear();
        bCacheAnswer = true;
        Kernel::GetInstance()->SetCacheCreateFileCallback(OnCacheCreate, nullptr);
        Log::SetWarningCallback(OnWarning);
        SNDDevice::Caps oCaps;
        oCaps.bCaptureSupported = true;
        oCaps.bCanSuspend = true;
        b.oInitCaps = oCaps;
        b.bCaptureResult = true;
        ASSERT_TRUE(d.Init());
        d.TakeJournalLocked(b);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
        SNDDevice::SetSpectrumMagnitudesForTests(nullptr);
    }
    void Capture( const Samples &a )                                { b.QueueCapturedSamples(a); d.Frame(); }

    RecordingAudioBackend b;
    CaptureDevice d { &b };
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Capture switch

TEST_F(SNDDeviceCaptureTest, CaptureFrequencySnapsDownToTheFiveRates)
{
    enum State { kAllowed, kNotInitialised, kSuspended };
    struct Case { State eState; uint32_t f, iStored; };
    const Case aCases[] = {
        { kAllowed, 0, 5000 }, { kAllowed, 4999, 5000 }, { kAllowed, 7999, 5000 }, { kAllowed, 8000, 8000 },
        { kAllowed, 11024, 8000 }, { kAllowed, 11025, 11025 }, { kAllowed, 22049, 11025 }, { kAllowed, 22050, 22050 },
        { kAllowed, 44099, 22050 }, { kAllowed, 44100, 44100 }, { kAllowed, 100000, 44100 }, { kAllowed, UINT32_MAX, 44100 },
        { kNotInitialised, 44100, 11025 }, { kNotInitialised, 5000, 11025 }, { kSuspended, 44100, 11025 }, { kSuspended, 8000, 11025 },
    };
    for (const Case &c : aCases)
    {
        RecordingAudioBackend r;
        CaptureDevice t(&r);
        if (c.eState != kNotInitialised) { ASSERT_TRUE(t.Init()); }
        t.SetSuspended(c.eState == kSuspended);
        t.SetAudioCaptureFrequency(c.f);
        EXPECT_EQ(t.GetAudioCaptureFrequency(), c.iStored) << c.f << " in state " << c.eState;
        EXPECT_EQ(t.GetAudioCaptureChannels(), 1u);
    }
}

TEST_F(SNDDeviceCaptureTest, TheBackendSwitchesCaptureAndMayChangeTheFrequency)
{
    d.SetAudioCaptureFrequency(44100);
    b.iCaptureFrequency = 22050;                                    // what it could open
    EXPECT_TRUE(d.EnableAudioCapture(true));
    EXPECT_EQ(d.GetAudioCaptureFrequency(), 22050u);
    EXPECT_TRUE(b.bCapturing);
    b.bCaptureResult = false;
    EXPECT_FALSE(d.EnableAudioCapture(false));
    EXPECT_EQ(d.GetAudioCaptureFrequency(), 22050u);
    EXPECT_EQ(d.TakeJournalLocked(b), (Lines{ "EnableAudioCapture true 44100 -> true 22050", "EnableAudioCapture false 22050 -> false 22050" }));
}

// ---------------------------------------------------------------------------------------------
// Levels

TEST_F(SNDDeviceCaptureTest, LevelCountsAndIndexes)
{
    const struct { uint32_t n, iStored; } aCounts[] = { { 0, 0 }, { 1, 1 }, { 255, 255 }, { 256, 256 }, { 257, 256 }, { 1000, 256 }, { UINT32_MAX, 256 } };
    EXPECT_EQ(d.GetAudioCaptureSpectrumLevelCount(), 256u);
    for (const auto &c : aCounts)
    {
        d.SetAudioCaptureSpectrumLevelCount(c.n);
        EXPECT_EQ(d.GetAudioCaptureSpectrumLevelCount(), c.iStored) << c.n;
    }

    // Levels up to 255 are readable whatever the count; indexes from 256 read 0
    SNDDevice::SetSpectrumMagnitudesForTests([]( FFTransform & ) -> const float * {
        static float a[512];
        for (float &f : a) f = 255.0f * 3.0f;
        return a;
    });
    ASSERT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(true));
    d.SetAudioCaptureSpectrumLevelCount(256);
    Capture(Samples(1024, 1));
    d.SetAudioCaptureSpectrumLevelCount(2);
    const struct { uint32_t i; float f; } aIndexes[] = { { 0, 3.0f }, { 2, 3.0f }, { 254, 3.0f }, { 255, 0.0f }, { 256, 0.0f }, { 1000, 0.0f }, { UINT32_MAX, 0.0f } };
    for (const auto &c : aIndexes) EXPECT_EQ(d.GetAudioCaptureSpectrumLevelAt(c.i), c.f) << c.i;
}

TEST_F(SNDDeviceCaptureTest, ActivityLevelIsThePeakOfEveryBlockAnalyserOnOrOff)
{
    struct Case { const char *pName; std::string sBlock; float fLevel; };
    const Case aCases[] = {
        { "half scale", Bytes({ 100, 16384, -200 }), 0.5f },
        { "-32768 gives exactly 1", Bytes({ 5, -32768, 32767 }), 1.0f },
        { "32767", Bytes({ 32767 }), 32767.0f / 32768.0f },
        { "a negative peak", Bytes({ -16384, 100 }), 0.5f },
        { "small", Bytes({ 1, -2, 3 }), 3.0f / 32768.0f },
        { "silence", Bytes(Samples(300, 0)), 0.0f },
        { "an odd last byte is not a sample", Bytes({ 8192 }) + "\x7f", 0.25f },
        { "one byte", std::string("\x7f", 1), 0.0f },
        { "empty", std::string(), 0.0f },
        { "long", Bytes(Samples(3000, -4096)), 0.125f },
    };
    for (bool bAnalyser : { false, true })
    {
        ASSERT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(bAnalyser));
        for (const Case &c : aCases)
        {
            b.aCapturedBlocks.push_back(c.sBlock);
            d.Frame();
            EXPECT_EQ(d.GetAudioCaptureActivityLevel(), c.fLevel) << c.pName << (bAnalyser ? ", analyser on" : "");
        }
    }
    // A frame without a block keeps the level
    d.Frame();
    EXPECT_EQ(d.GetAudioCaptureActivityLevel(), 0.125f);
    EXPECT_EQ(d.GetRecordingBuffer().GetDataSize(), 0u);             // nothing recorded without a recording
}

TEST_F(SNDDeviceCaptureTest, AnalyserSwitch)
{
    // Without capture support it stays off
    d.oCaps.bCaptureSupported = false;
    EXPECT_FALSE(d.EnableAudioCaptureSpectrumAnalyzer(true));
    EXPECT_FALSE(d.IsAudioCaptureSpectrumAnalyzerEnabled());
    EXPECT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(false));

    // On: a transform for the capture frequency of this moment and 2048 samples, and a blank input
    d.oCaps.bCaptureSupported = true;
    d.SetAudioCaptureFrequency(22050);
    EXPECT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(true));
    ASSERT_TRUE(d.IsAudioCaptureSpectrumAnalyzerEnabled());
    FFTransform *p = d.Transform();
    EXPECT_EQ(p->GetSampleRate(), 22050);
    EXPECT_EQ(p->GetCapacity(), 2048);
    EXPECT_EQ(d.Input()->iChannel, 3);
    d.SetAudioCaptureFrequency(8000);
    EXPECT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(true));         // already on: kept
    EXPECT_EQ(d.Transform(), p);
    EXPECT_EQ(p->GetSampleRate(), 22050);

    // Off, and on again at the new frequency; the shutdown switches it off
    EXPECT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(false));
    EXPECT_FALSE(d.IsAudioCaptureSpectrumAnalyzerEnabled());
    EXPECT_EQ(d.Input(), nullptr);
    EXPECT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(true));
    EXPECT_EQ(d.Transform()->GetSampleRate(), 8000);
    EXPECT_TRUE(d.Shutdown());
    EXPECT_FALSE(d.IsAudioCaptureSpectrumAnalyzerEnabled());

    // No guard: it switches on before Init when the capabilities allow it; the destructor frees it
    CaptureDevice t(&b);
    t.oCaps.bCaptureSupported = true;
    EXPECT_TRUE(t.EnableAudioCaptureSpectrumAnalyzer(true));
}

namespace {

// The magnitudes the levels read: a pattern over the bins of the block, and a value past them that
// no level may show
enum Pattern { kRising, kFalling, kNegative };
Pattern eSeamPattern = kRising;
int32_t iSeamSamples = -1;                                          // the transform's block, -1 when not run
float aSeamMagnitudes[2048];

const float *SeamMagnitudes( FFTransform &o )
{
    iSeamSamples = o.GetSampleCount();
    const int32_t iBins = iSeamSamples / 2;
    for (int32_t k = 0; k < 2048; ++k)
    {
        if (k >= iBins)                 aSeamMagnitudes[k] = 1e9f;
        else if (eSeamPattern == kRising)   aSeamMagnitudes[k] = float(k) + 0.75f;
        else if (eSeamPattern == kFalling)  aSeamMagnitudes[k] = 600.0f - float(k) + 0.25f;
        else                            aSeamMagnitudes[k] = -5.0f;
    }
    return aSeamMagnitudes;
}

} // namespace

TEST_F(SNDDeviceCaptureTest, SpectrumGrouping)
{
    // Every row starts from levels 0 to 254 at 7 (a block of 1024 samples, 256 levels, flat
    // magnitudes of 7 x 255; the top level reads 0), then sets its count and captures its block.
    // Levels are given as value x 255 for the first indexes; the others keep what they held.
    struct Case
    {
        const char *pName;
        uint32_t    iSamples, iCount;
        Pattern     ePattern;
        int32_t     iTransformed;                                   // samples the transform saw
        std::vector<int32_t> aValues;                               // levels 0 .. size-1, x 255
        uint32_t    iKeptFrom;                                      // levels from here keep 7 (255 keeps 0)
    };
    std::vector<int32_t> aPairs, aSingles, aSinglesTo100;
    for (int32_t k = 0; k < 255; ++k) aPairs.push_back(2 * k + 3);     // bins 2k+2 and 2k+3
    aPairs.push_back(0);                                            // 512 bins close the last pair: the top level reads 0
    for (int32_t k = 0; k < 63; ++k) aSingles.push_back(k + 1);     // group 0: every bin a group, bin 0 left out
    aSingles.push_back(0);
    aSinglesTo100 = aSingles;
    aSingles.resize(256, 0);                                        // values no group stored read 0
    aSinglesTo100.resize(100, 0);
    const Case aCases[] = {
        { "3000 samples: the first 1024, groups of 129", 3000, 3, kRising, 1024, { 257, 386, 511 }, 3 },
        { "600 samples: the first 512, groups of 65", 600, 3, kRising, 512, { 129, 194, 255 }, 3 },
        { "1024 samples, 256 levels of 2 bins", 1024, 256, kRising, 1024, aPairs, 256 },
        { "128 samples, 256 levels: group 0", 128, 256, kRising, 128, aSingles, 256 },
        { "129 samples, 100 levels: the first 128, group 0", 129, 100, kRising, 128, aSinglesTo100, 100 },
        { "128 samples, 1 level: the unfinished group", 128, 1, kRising, 128, { 63 }, 1 },
        { "falling: each group's first bin", 1024, 3, kFalling, 1024, { 471, 342, 213 }, 3 },
        { "negative magnitudes: the maximum stays 0", 1024, 3, kNegative, 1024, { 0, 0, 0 }, 3 },
        { "127 samples: not analysed", 127, 3, kRising, -1, { 7 * 255, 7 * 255, 7 * 255 }, 3 },
        { "no level", 2048, 0, kRising, 1024, { }, 0 },
    };
    SNDDevice::SetSpectrumMagnitudesForTests(SeamMagnitudes);
    ASSERT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(true));
    for (const Case &c : aCases)
    {
        SNDDevice::SetSpectrumMagnitudesForTests([]( FFTransform & ) -> const float * {
            static float a[512];
            for (float &f : a) f = 255.0f * 7.0f;
            return a;
        });
        d.SetAudioCaptureSpectrumLevelCount(256);
        Capture(Samples(1024, 1));
        SNDDevice::SetSpectrumMagnitudesForTests(SeamMagnitudes);
        eSeamPattern = c.ePattern;
        iSeamSamples = -1;
        d.SetAudioCaptureSpectrumLevelCount(c.iCount);
        Capture(Sine(c.iSamples, 11025, 440.0f, 1000.0f));
        EXPECT_EQ(iSeamSamples, c.iTransformed) << c.pName;
        if (c.iTransformed > 0)
        {
            EXPECT_EQ(d.Input()->iChannel, 2) << c.pName;
            EXPECT_EQ(d.Input()->iByteCount, 2 * c.iTransformed) << c.pName;
            EXPECT_EQ(d.Input()->iBytesPerSample, 2) << c.pName;
            EXPECT_FALSE(d.Input()->bStereo) << c.pName;
        }
        for (uint32_t k = 0; k < c.aValues.size(); ++k)
            EXPECT_EQ(d.GetAudioCaptureSpectrumLevelAt(k), float(c.aValues[k]) / 255.0f) << c.pName << ", level " << k;
        for (uint32_t k = c.iKeptFrom; k < 256; ++k)
            EXPECT_EQ(d.GetAudioCaptureSpectrumLevelAt(k), k == 255 ? 0.0f : 7.0f) << c.pName << ", kept level " << k;
    }
}

TEST_F(SNDDeviceCaptureTest, SpectrumOfARealBlock)
{
    // The first 1024 samples hold a cosine on bin 300 of amplitude 40 x 255; the rest is loud
    // noise that the analysis must not read. With 3 levels bin 300 falls in level 1 (bins 258-386).
    Samples a(3000);
    for (uint32_t i = 0; i < a.size(); ++i)
        a[i] = i < 1024 ? int16_t(std::lround(10200.0 * std::cos(2.0 * M_PI * 300.0 * i / 1024.0)))
                        : int16_t((i * 7919u) % 2 ? 32767 : -32768);
    ASSERT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(true));
    d.SetAudioCaptureSpectrumLevelCount(3);
    Capture(a);
    EXPECT_NEAR(d.GetAudioCaptureSpectrumLevelAt(1), 40.0f, 0.01f);
    EXPECT_LT(d.GetAudioCaptureSpectrumLevelAt(0), 0.05f);
    EXPECT_LT(d.GetAudioCaptureSpectrumLevelAt(2), 0.05f);
    EXPECT_EQ(d.GetAudioCaptureSpectrumLevelAt(3), 0.0f);

    // The public entry point does the same on any samples
    d.ComputeActivityAndSpectrumLevels(nullptr, 2048);
    EXPECT_EQ(d.GetAudioCaptureActivityLevel(), 0.0f);
    EXPECT_NEAR(d.GetAudioCaptureSpectrumLevelAt(1), 40.0f, 0.01f);
}

// ---------------------------------------------------------------------------------------------
// Recording as music

TEST_F(SNDDeviceCaptureTest, NormalisationTable)
{
    struct Case { const char *pName; Samples aIn, aOut; };
    const Case aCases[] = {
        { "peak 16000: x 32767 / 16000, truncated", { 16000, -16000, 8000, -1, 0, 7 }, { 32766, -32766, 16383, -2, 0, 14 } },
        { "peak 20000: floored at -32767", { -20000, 19999, 10001 }, { -32767, 32765, 16385 } },
        { "peak 1", { 1, -1, 0 }, { 32767, -32767, 0 } },
        { "peak 32766", { 32766, -32766, 3 }, { 32767, -32767, 3 } },
        { "peak 12345", { 12345, -12345, -12344, 6172 }, { 32767, -32767, -32764, 16382 } },
        { "peak 32767: unchanged", { 32767, -100, 5 }, { 32767, -100, 5 } },
        { "peak 32768: unchanged", { -32768, 100 }, { -32768, 100 } },
        { "silence: unchanged", { 0, 0, 0 }, { 0, 0, 0 } },
    };
    for (const Case &c : aCases)
    {
        d.SetRecordingSamples(c.aIn);
        d.NormalizeRecording();
        EXPECT_EQ(ToSamples(d.RecordingBytes()), c.aOut) << c.pName;
    }
}

TEST_F(SNDDeviceCaptureTest, MusicTakeIsWrittenToTheCacheAndReadsBack)
{
    // One row per capture frequency; the take is three blocks, an odd byte on the second
    const uint32_t aRates[] = { 5000, 8000, 11025, 22050, 44100 };
    for (uint32_t iRate : aRates)
    {
        aCacheFiles.clear();
        d.SetAudioCaptureFrequency(iRate);
        d.SetRecordingQuality(0.5f);
        ASSERT_TRUE(d.StartRecordingAsMusic(String("take")));
        EXPECT_TRUE(d.IsRecording());
        EXPECT_FALSE(d.IsRecordingForStream());
        EXPECT_EQ(d.Name(), "take.mus");
        const Samples a = Sine(iRate / 2, iRate, 400.0f, 16000.0f);
        Capture(Samples(a.begin(), a.begin() + 1000));
        b.aCapturedBlocks.push_back(Bytes(Samples(a.begin() + 1000, a.begin() + 2000)) + "x");
        d.Frame();
        Capture(Samples(a.begin() + 2000, a.end()));
        EXPECT_EQ(ToSamples(d.RecordingBytes()), a) << iRate;
        d.StopRecording();
        EXPECT_FALSE(d.IsRecording());
        EXPECT_EQ(d.Name(), "");
        EXPECT_EQ(d.RecordingBytes(), "");
        ASSERT_EQ(aCacheFiles.size(), 1u) << iRate;
        EXPECT_EQ(aCacheFiles[0].sName, "take.mus");
        const VelmoTest::PlainDecoding r = VelmoTest::DecodeWithVorbisfile(aCacheFiles[0].sBytes);
        ASSERT_TRUE(r.bOpened) << iRate;
        EXPECT_EQ(r.iChannels, 1);
        EXPECT_EQ(r.iRate, long(iRate));
        EXPECT_EQ(r.iFrames, int64_t(a.size()));
        // Normalised before encoding: the 16000 peak comes back near full scale
        int iPeak = 0;
        for (int16_t v : ToSamples(r.sPCM)) iPeak = std::max(iPeak, std::abs(int(v)));
        EXPECT_GT(iPeak, 29000) << iRate;
    }
    EXPECT_EQ(aWarnings, Lines{ });
}

TEST_F(SNDDeviceCaptureTest, TakesThatWriteNoFile)
{
    // No sample: nothing is encoded
    ASSERT_TRUE(d.StartRecordingAsMusic(String("")));
    EXPECT_EQ(d.Name(), ".mus");
    d.Frame();
    d.StopRecording();
    EXPECT_FALSE(d.IsRecording());

    // An encoding that fails: the samples are dropped
    ASSERT_TRUE(d.StartRecordingAsMusic(String("bad")));
    Capture(Samples(500, 300));
    d.SetCaptureFrequencyDirectly(0);
    d.StopRecording();
    EXPECT_FALSE(d.IsRecording());
    EXPECT_EQ(d.RecordingBytes(), "");
    EXPECT_EQ(d.Name(), "");
    EXPECT_TRUE(aCacheFiles.empty());
    EXPECT_EQ(aWarnings, Lines{ });
}

TEST_F(SNDDeviceCaptureTest, AFailedCacheWriteIsLogged)
{
    for (bool bHook : { true, false })
    {
        aWarnings.clear();
        bCacheAnswer = false;
        if (!bHook) Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
        ASSERT_TRUE(d.StartRecordingAsMusic(String("lost")));
        Capture(Samples(2000, 1000));
        d.StopRecording();
        EXPECT_FALSE(d.IsRecording());
        EXPECT_EQ(aWarnings, Lines{ "7 Cannot write the recording to the cache file 'lost.mus' : the recording is lost" }) << bHook;
    }
    EXPECT_EQ(aCacheFiles.size(), 1u);
}

TEST_F(SNDDeviceCaptureTest, RecordingNames)
{
    struct Case { const char *pName; std::string sName; bool bTaken; };
    const Case aCases[] = {
        { "plain", "take", true },
        { "empty", "", true },
        { "spaces and dots", "my take.v2", true },
        { "UTF-8", "pri\xC3\xA8re", true },
        { "one letter", "C", true },
        { "255 bytes", std::string(255, 'a'), true },
        { "256 bytes", std::string(256, 'a'), false },
        { "slash", "a/b", false },
        { "backslash", "a\\b", false },
        { "root", "/take", false },
        { "parent", "..", false },
        { "dots inside", "a..b", false },
        { "drive", "C:take", false },
        { "drive alone", "c:", false },
        { "tab", "a\tb", false },
        { "new line", "take\n", false },
        { "delete", "a\x7f", false },
        { "NUL inside", std::string("a\0b", 3), false },
    };
    // A stopped stream recording is left alone by a refused name
    ASSERT_TRUE(d.StartRecordingAsStream());
    d.StopRecording();
    SNDStream *pStream = d.Stream();
    ASSERT_NE(pStream, nullptr);
    for (const Case &c : aCases)
    {
        aWarnings.clear();
        String s;
        s.AddData(uint32_t(c.sName.size()), c.sName.data());
        EXPECT_EQ(d.StartRecordingAsMusic(s), c.bTaken) << c.pName;
        EXPECT_EQ(d.IsRecording(), c.bTaken) << c.pName;
        if (c.bTaken)
        {
            EXPECT_EQ(d.Name(), c.sName + ".mus") << c.pName;
            EXPECT_EQ(d.Stream(), nullptr) << c.pName;
            EXPECT_EQ(aWarnings, Lines{ }) << c.pName;
            d.StopRecording();
            ASSERT_TRUE(d.StartRecordingAsStream());
            d.StopRecording();
            pStream = d.Stream();
        }
        else
        {
            EXPECT_EQ(d.Name(), "") << c.pName;
            EXPECT_EQ(d.Stream(), pStream) << c.pName;
            ASSERT_EQ(aWarnings.size(), 1u) << c.pName;
            EXPECT_EQ(aWarnings[0].rfind("7 Cannot record as music under the name '", 0), 0u) << aWarnings[0];
        }
    }
    // The log shows control characters as '?' and cuts long names
    aWarnings.clear();
    EXPECT_FALSE(d.StartRecordingAsMusic(String("a\tb\x1b[2J/")));
    EXPECT_FALSE(d.StartRecordingAsMusic(String(std::string(300, 'n').c_str())));
    EXPECT_EQ(aWarnings, (Lines{
        "7 Cannot record as music under the name 'a?b?[2J/' : it must be a file name of at most 255 bytes, without folders or control characters",
        "7 Cannot record as music under the name '" + std::string(64, 'n') + "...' : it must be a file name of at most 255 bytes, without folders or control characters" }));
    EXPECT_TRUE(aCacheFiles.empty());
}

TEST_F(SNDDeviceCaptureTest, SwitchingCaptureOffOrResettingStopsTheTake)
{
    const std::function<void( CaptureDevice & )> aStops[] = {
        []( CaptureDevice &t ) { EXPECT_TRUE(t.EnableAudioCapture(false)); },
        []( CaptureDevice &t ) { EXPECT_FALSE(t.Reset()); },
    };
    for (const auto &fStop : aStops)
    {
        aCacheFiles.clear();
        ASSERT_TRUE(d.EnableAudioCapture(true));
        ASSERT_TRUE(d.StartRecordingAsMusic(String("take")));
        Capture(Samples(1000, 2000));
        d.TakeJournalLocked(b);
        fStop(d);
        EXPECT_FALSE(d.IsRecording());
        ASSERT_EQ(aCacheFiles.size(), 1u);
        EXPECT_EQ(b.CountJournal("EnableAudioCapture"), 1u);
        EXPECT_FALSE(b.bCapturing);
    }
}

// ---------------------------------------------------------------------------------------------
// Recording as a stream

TEST_F(SNDDeviceCaptureTest, StreamRecordingFeedsTheEncoderAndKeepsItsLastBytes)
{
    d.SetAudioCaptureFrequency(22050);
    ASSERT_TRUE(d.StartRecordingAsStream());
    EXPECT_TRUE(d.IsRecording());
    EXPECT_TRUE(d.IsRecordingForStream());
    EXPECT_EQ(d.Name(), "");
    SNDStream *p = d.Stream();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTask(), uint32_t(SNDStream::kTaskEncode));
    EXPECT_EQ(p->GetCodec(), uint32_t(SNDStream::kCodecADPCM));
    EXPECT_EQ(p->GetAudioChannelCount(), 1);
    EXPECT_EQ(p->GetAudioFrequency(), 22050);
    EXPECT_EQ(p->GetOutputAudioBuffer().iFrequency, 22050);
    EXPECT_EQ(p->GetOutputAudioBuffer().iChannelCount, 1);
    EXPECT_EQ(d.Converter().GetStreamCount(), 1u);
    EXPECT_FALSE(d.StartRecordingAsStream());                       // one recording at a time
    EXPECT_FALSE(d.StartRecordingAsMusic(String("take")));
    EXPECT_EQ(d.Stream(), p);

    // Blocks go to the stream's input. At 22050 Hz the encoder waits for more than 2756 bytes and
    // takes the largest power of two below what is there: nothing from 2000 or 4000 bytes, 4096 of
    // 6000. It then waits for a reader to empty its output.
    const Samples a = Sine(22050, 22050, 300.0f, 8000.0f);
    for (uint32_t iFed = 0; iFed < 3; ++iFed)
    {
        Capture(Samples(a.begin() + 1000 * iFed, a.begin() + 1000 * (iFed + 1)));
        if (iFed == 0) { EXPECT_EQ(d.StreamInput(), Bytes(Samples(a.begin(), a.begin() + 1000))); }
    }
    ASSERT_TRUE(WaitFor([&] { return !d.RecordingBytes().empty(); }));
    const std::string sEncoded = d.RecordingBytes();
    EXPECT_EQ(uint8_t(sEncoded[0]), SNDStream::kHeaderMark);

    // The next block drops what the encoder consumed before it is appended
    const std::string sBefore = d.StreamInput();
    ASSERT_GT(p->GetPlaybackProgress(), 0.0f);
    const std::string sBlock = Bytes(Samples(a.begin() + 20000, a.begin() + 21000)) + "z";
    b.aCapturedBlocks.push_back(sBlock);
    d.Frame();
    const std::string sAfter = d.StreamInput();
    EXPECT_EQ(p->GetPlaybackProgress(), 0.0f);
    EXPECT_LT(sAfter.size(), sBefore.size() + 2000);
    EXPECT_EQ(sAfter.substr(sAfter.size() - 2000), sBlock.substr(0, 2000));

    // Stopped: unregistered, but the stream and its last bytes stay for the readers
    d.StopRecording();
    EXPECT_FALSE(d.IsRecording());
    EXPECT_FALSE(d.IsRecordingForStream());
    EXPECT_EQ(d.Converter().GetStreamCount(), 0u);
    EXPECT_EQ(d.Stream(), p);
    EXPECT_EQ(d.RecordingBytes(), sEncoded);
    d.Frame();                                                      // no recording: blocks go nowhere
    EXPECT_EQ(d.RecordingBytes(), sEncoded);
    d.LockRecordingBuffer();
    d.ClearRecordingBuffer();
    EXPECT_EQ(d.GetRecordingBuffer().GetDataSize(), 0u);
    d.UnlockRecordingBuffer();

    // A recording as music after it records into the recording buffer and writes its file
    ASSERT_TRUE(d.StartRecordingAsMusic(String("after")));
    EXPECT_EQ(d.Stream(), nullptr);
    Capture(Samples(3000, 1234));
    EXPECT_EQ(d.RecordingBytes(), Bytes(Samples(3000, 1234)));
    d.StopRecording();
    ASSERT_EQ(aCacheFiles.size(), 1u);
    EXPECT_EQ(aCacheFiles[0].sName, "after.mus");
}

// However far the converter got (here it is held: no thread, and the test runs the passes), every
// way of stopping a stream recording encodes what was captured; the encoder keeps back less than
// one of its blocks. The voice code may take the output once after the stop, until the next
// recording starts.
TEST_F(SNDDeviceCaptureTest, StoppingAStreamRecordingEncodesWhatTheConverterDidNotReach)
{
    const std::function<void( CaptureDevice & )> aStops[] = {
        []( CaptureDevice &t ) { t.StopRecording(); },
        []( CaptureDevice &t ) { EXPECT_TRUE(t.EnableAudioCapture(false)); },
        []( CaptureDevice &t ) { EXPECT_FALSE(t.Reset()); },
    };
    d.Converter().HoldForTests(true);
    d.SetAudioCaptureFrequency(11025);
    const Samples a = Sine(12 * 1024, 11025, 440.0f, 12000.0f);
    for (int iPasses : { 0, 1 })
        for (const auto &fStop : aStops)
        {
            SCOPED_TRACE(iPasses);
            ASSERT_TRUE(d.EnableAudioCapture(true));
            ASSERT_TRUE(d.StartRecordingAsStream());
            EXPECT_FALSE(d.TakeStoppedStreamFlush());
            for (uint32_t i = 0; i < 12; ++i) Capture(Samples(a.begin() + 1024 * i, a.begin() + 1024 * (i + 1)));
            for (int i = 0; i < iPasses; ++i) d.Converter().RunPass(0.001f);
            fStop(d);
            EXPECT_FALSE(d.IsRecordingForStream());
            EXPECT_EQ(d.Converter().GetStreamCount(), 0u);
            const std::string s = d.RecordingBytes();
            EXPECT_EQ(VelmoTest::EncodedSampleCount(reinterpret_cast<const uint8_t *>(s.data()), s.size()), 11 * 1024);
            EXPECT_TRUE(d.TakeStoppedStreamFlush());
            EXPECT_FALSE(d.TakeStoppedStreamFlush());
        }

    // A stop that is taken by a new recording before the voice code came is not due any more
    ASSERT_TRUE(d.StartRecordingAsStream());
    d.StopRecording();
    ASSERT_TRUE(d.StartRecordingAsMusic(String("take")));
    EXPECT_FALSE(d.TakeStoppedStreamFlush());
    d.StopRecording();
    EXPECT_FALSE(d.TakeStoppedStreamFlush());
}

TEST_F(SNDDeviceCaptureTest, StreamRecordingStartsAfreshEachTime)
{
    // Quality 0: the encoder cannot open, nothing is registered, the recording still runs
    d.SetRecordingQuality(0.0f);
    ASSERT_TRUE(d.StartRecordingAsStream());
    EXPECT_EQ(d.Converter().GetStreamCount(), 0u);
    Capture({ 1, 2 });
    Capture({ 3 });
    EXPECT_EQ(d.StreamInput(), Bytes({ 1, 2, 3 }));
    d.StopRecording();

    // The next start replaces the stream
    d.SetRecordingQuality(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(d.StartRecordingAsStream());
    EXPECT_EQ(d.Converter().GetStreamCount(), 0u);                  // NaN is 0
    d.StopRecording();
    d.SetRecordingQuality(7.0f);
    ASSERT_TRUE(d.StartRecordingAsStream());
    EXPECT_EQ(d.Converter().GetStreamCount(), 1u);
    EXPECT_EQ(d.StreamInput(), "");
    EXPECT_TRUE(d.Shutdown());
    EXPECT_EQ(d.Stream(), nullptr);
    EXPECT_EQ(d.Converter().GetStreamCount(), 0u);
    EXPECT_FALSE(d.IsRecording());
}

// ---------------------------------------------------------------------------------------------
// Guards and shutdown

TEST_F(SNDDeviceCaptureTest, RefusedOperationsLeaveCaptureAndRecordingAlone)
{
    enum State { kNotInitialised, kSuspended, kAllowed };
    struct Row { const char *pName; std::function<std::string( CaptureDevice & )> fCall; std::string sPassed, sRefused; Lines aJournal; };
    const Row aRows[] = {
        { "SetAudioCaptureFrequency", []( CaptureDevice &t ) { t.SetAudioCaptureFrequency(8000); return std::to_string(t.GetAudioCaptureFrequency()); },
          "8000", "11025", { } },
        { "EnableAudioCapture", []( CaptureDevice &t ) { return B(t.EnableAudioCapture(true)); },
          "true", "false", { "EnableAudioCapture true 11025 -> true 11025" } },
        { "StartRecordingAsMusic", []( CaptureDevice &t ) { const bool b = t.StartRecordingAsMusic(String("x")); return B(b) + " " + t.Name(); },
          "true x.mus", "false ", { } },
        { "StartRecordingAsStream", []( CaptureDevice &t ) {
              const bool b = t.StartRecordingAsStream();
              return B(b) + " " + std::to_string(t.Converter().GetStreamCount()); },
          "true 1", "false 0", { } },
        { "StopRecording", []( CaptureDevice &t ) { t.StopRecording(); return B(t.IsRecording()); },
          "false", "false", { } },
        // No guard
        { "SetAudioCaptureSpectrumLevelCount", []( CaptureDevice &t ) { t.SetAudioCaptureSpectrumLevelCount(9); return std::to_string(t.GetAudioCaptureSpectrumLevelCount()); },
          "9", "9", { } },
        { "SetRecordingQuality", []( CaptureDevice &t ) { t.SetRecordingQuality(-1.0f); return B(t.StartRecordingAsStream()); },
          "true", "false", { } },
    };
    for (int iState = kNotInitialised; iState <= kAllowed; ++iState)
        for (const Row &r : aRows)
        {
            RecordingAudioBackend rb;
            rb.bCaptureResult = true;
            CaptureDevice t(&rb);
            if (iState != kNotInitialised) { ASSERT_TRUE(t.Init()); }
            t.SetSuspended(iState == kSuspended);
            t.TakeJournalLocked(rb);
            EXPECT_EQ(r.fCall(t), iState == kAllowed ? r.sPassed : r.sRefused) << r.pName << " in state " << iState;
            EXPECT_EQ(t.TakeJournalLocked(rb), iState == kAllowed ? r.aJournal : Lines{ }) << r.pName << " in state " << iState;
        }

    // A running take survives refused calls while suspended, then stops once resumed
    ASSERT_TRUE(d.StartRecordingAsMusic(String("take")));
    Capture(Samples(1000, 500));
    d.Suspend(true);
    ASSERT_TRUE(d.IsSuspended());
    d.StopRecording();
    EXPECT_FALSE(d.EnableAudioCapture(false));
    EXPECT_FALSE(d.StartRecordingAsStream());
    EXPECT_FALSE(d.StartRecordingAsMusic(String("other")));
    d.SetAudioCaptureFrequency(44100);
    EXPECT_TRUE(d.IsRecording());
    EXPECT_EQ(d.Name(), "take.mus");
    EXPECT_EQ(d.GetAudioCaptureFrequency(), 11025u);
    EXPECT_EQ(d.RecordingBytes(), Bytes(Samples(1000, 500)));
    d.Suspend(false);
    d.StopRecording();
    ASSERT_EQ(aCacheFiles.size(), 1u);
    EXPECT_EQ(aCacheFiles[0].sName, "take.mus");
}

TEST_F(SNDDeviceCaptureTest, ShutdownWhileSuspendedEndsTheRecording)
{
    for (bool bStream : { false, true })
    {
        ASSERT_TRUE(d.Init());
        ASSERT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(true));
        ASSERT_TRUE(bStream ? d.StartRecordingAsStream() : d.StartRecordingAsMusic(String("take")));
        Capture(Samples(1000, 500));
        d.Suspend(true);
        d.TakeJournalLocked(b);
        EXPECT_TRUE(d.Shutdown());
        EXPECT_EQ(d.TakeJournalLocked(b), Lines{ "Shutdown -> true" }) << bStream;
        EXPECT_FALSE(d.IsRecording()) << bStream;
        EXPECT_EQ(d.Stream(), nullptr) << bStream;
        EXPECT_EQ(d.Converter().GetStreamCount(), 0u) << bStream;
        EXPECT_FALSE(d.IsAudioCaptureSpectrumAnalyzerEnabled()) << bStream;
        EXPECT_TRUE(aCacheFiles.empty()) << bStream;

        // A later recording is not refused
        d.SetSuspended(false);
        ASSERT_TRUE(d.Init());
        EXPECT_TRUE(d.StartRecordingAsStream()) << bStream;
        EXPECT_TRUE(d.Shutdown());
        EXPECT_FALSE(d.IsRecording());
    }

    // Not suspended: the take is written, and capture switched off
    ASSERT_TRUE(d.Init());
    ASSERT_TRUE(d.StartRecordingAsMusic(String("last")));
    Capture(Samples(1000, 500));
    d.TakeJournalLocked(b);
    EXPECT_TRUE(d.Shutdown());
    EXPECT_EQ(d.TakeJournalLocked(b), (Lines{ "EnableAudioCapture false 11025 -> true 11025", "Shutdown -> true" }));
    ASSERT_EQ(aCacheFiles.size(), 1u);
    EXPECT_EQ(aCacheFiles[0].sName, "last.mus");
}
