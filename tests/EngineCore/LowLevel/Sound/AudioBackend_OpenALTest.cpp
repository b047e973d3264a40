// The OpenAL back-end on a loopback device (stereo 16-bit, 44100 Hz, mixed only when the test renders):
// the source pool (free sources, stealing, looping and refused priorities, bounds), channel settings
// read back from OpenAL, samples of every kind and the driver errors, what is heard, the reverb slot,
// capture through a device that refuses 48000 Hz, and the streams (music buffers and their rewind,
// start progress, slots, a starving PCM stream, a paused movie, progress).
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "Platform/OpenAL/OpenALDevice_Loopback.h"
#include "support/ByteWriter.h"
#include "support/MovieFixtures.h"
#include "support/MovieSandbox.h"
#include "support/OggFixtures.h"

#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace {

// Tests the one shared OpenAL back-end against a device whose time stands still between calls to
// Render, so playback states and offsets can be compared exactly. The fixture installs the device,
// runs Init and gathers log lines in aLog; its helpers load samples, wrap them in sounds and play
// them, and TearDown undoes this in reverse. Results are read from three places: OpenAL's own
// source and buffer queries, the back-end's stream records, and the rendered output. Stream tests
// alternate Render, which uses up queued buffers, with UpdateListener, which takes those back and
// queues new ones.
typedef std::vector<std::string> Lines;
// Global because the log callbacks are plain functions without a user pointer. Each line starts
// with M for a message or W for a warning and its number, as in "W1 text", so one string
// comparison checks kind, number and text.
Lines aLog;
void OnMessage( int c, const char *p ) { aLog.push_back("M" + std::to_string(c) + " " + p); }
void OnWarning( int c, const char *p ) { aLog.push_back("W" + std::to_string(c) + " " + p); }

// A sound around a sample that the test has already loaded. The length in seconds is the caller's
// word and is not derived from the sample, so it has to match the data given to Sample().
class Sound : public SNDSound
{
public:
    Sound( uint32_t iSample, float fSeconds ) { iSampleHandle = iSample; fLength = fSeconds; }
    ~Sound( ) override { iSampleHandle = 0; }                      // the test frees its samples
    void Release( ) override { if (DropReference()) { Sound *p = this; Memory::Delete(p); } }
};

// A music around a stream that the test has opened. The handle is zeroed before the base
// destructor runs, so closing the stream stays with the test.
class Music : public SNDMusic
{
public:
    explicit Music( uint32_t iStream ) { iStreamHandle = iStream; }
    ~Music( ) override { iStreamHandle = 0; }
    void Release( ) override { if (DropReference()) { Music *p = this; Memory::Delete(p); } }
};

// A loopback device whose capture refuses some frequencies and hands out the samples it is given
class CaptureLoopback : public OpenALDevice_Loopback
{
public:
    // Records each rate asked for, refused ones included, so that a test can check the order of
    // the attempts. Opening also fails when the buffer size is not the back-end's own constant.
    bool    OpenCapture( uint32_t f, uint32_t n ) override
    {
        aAsked.push_back(f);
        bOpen = f != iRefused && n == AudioBackend_OpenAL::kCaptureBufferSamples;
        return bOpen;
    }
    void    CloseCapture( ) override                                { bOpen = false; }
    bool    IsCaptureOpen( ) const override                         { return bOpen; }
    void    StartCapture( ) override                                { bStarted = true; }
    void    StopCapture( ) override                                 { bStarted = false; }
    int32_t GetCapturedSampleCount( ) override                      { return int32_t(aSamples.size()); }
    // Takes n samples from the front, so what has been read is gone and the rest moves up. n must
    // not exceed GetCapturedSampleCount().
    void    ReadCapturedSamples( void *p, int32_t n ) override
    {
        std::copy(aSamples.begin(), aSamples.begin() + n, static_cast<int16_t *>(p));
        aSamples.erase(aSamples.begin(), aSamples.begin() + n);
    }
    // The one rate that OpenCapture turns down; a test sets it to 0 to have no real rate refused.
    uint32_t iRefused = 48000;
    std::vector<uint32_t> aAsked;
    std::vector<int16_t> aSamples;
    bool    bOpen = false, bStarted = false;
};

// The amplitude must stay within 32767 for the cast to hold. The product is worked out in double
// before the division by iRate, so no integer division takes place. At 44100 Hz a 441 Hz tone
// repeats every 100 samples.
std::vector<int16_t> Sine( uint32_t n, float fHz, float fAmplitude, uint32_t iRate = 44100 )
{
    std::vector<int16_t> a(n);
    for (uint32_t i = 0; i < n; ++i) a[i] = int16_t(std::lround(fAmplitude * std::sin(2.0 * M_PI * fHz * i / iRate)));
    return a;
}

// OpenAL writes nothing when a query fails, so a bad source name or property reads as 0 and leaves
// an error for the next alGetError.
ALint SourceInt( ALuint s, ALenum e ) { ALint i = 0; alGetSourcei(s, e, &i); return i; }
float SourceFloat( ALuint s, ALenum e ) { ALfloat f = 0.0f; alGetSourcef(s, e, &f); return f; }

// The back-end is a singleton, so whatever a test changes in it lasts into the next one unless
// TearDown takes it back: the device pointer, the forced EAX 2.0 path and the log callbacks.
class AudioBackend_OpenALTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aLog.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        // The device has to be in place before Init, which opens it.
        b.SetDevice(&oDevice);
        ASSERT_TRUE(b.Init(&oOwner));
        // Drops the lines that Init has just logged, so a test finds only its own.
        aLog.clear();
    }
    void TearDown( ) override
    {
        // Sounds go before the samples they point to, and samples before the context that holds
        // them. The device is taken away only after Shutdown has closed it, because oDevice is
        // destroyed with the fixture.
        for (Sound *p : aSounds) p->Release();
        for (uint32_t h : aSamples) b.SampleFree(h);
        b.Shutdown();
        b.SetDevice(nullptr);
        b.ForceEAX2ForTests(false);
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
    }
    // A mono raw PCM sample, and a sound of it
    uint32_t Sample( const std::vector<int16_t> &a, uint32_t iRate = 44100, uint32_t iChannels = 1 )
    {
        uint32_t h = 0;
        // The size is in bytes, two for each 16-bit value; with two channels the values are
        // interleaved. The handle is noted for TearDown, so a test that frees it itself must clear
        // aSamples.
        EXPECT_TRUE(b.SampleLoad(h, reinterpret_cast<const char *>(a.data()), uint32_t(2 * a.size()), true, iRate, iChannels));
        aSamples.push_back(h);
        return h;
    }
    Sound *NewSound( uint32_t h, float fSeconds )
    {
        aSounds.push_back(Memory::New<Sound>(h, fSeconds));
        return aSounds.back();
    }
    // Plays from the start, without the reverb send and without a position, at reference distance
    // 1. Returns the channel, or -1 when no source could be had.
    int Play( Sound *p, float fPriority, bool bLoop = false, float fVolume = 1.0f, float fRolloff = 1.0f )
    {
        return b.PlaySound(p, fVolume, bLoop, fPriority, 0.0f, false, nullptr, fRolloff, 1.0f);
    }
    std::vector<int16_t> Render( uint32_t iFrames )
    {
        // Two values a frame, left and right: 4410 frames are 8820 values, a tenth of a second.
        std::vector<int16_t> a(2 * size_t(iFrames));
        EXPECT_TRUE(oDevice.Render(a.data(), iFrames));
        return a;
    }
    ALuint Source( int c ) const                                    { return b.GetSourceName(c); }
    void Restart( )                                                 // a new pool: samples go with the context
    {
        // The sounds are released while the old context still exists. Both lists are then emptied,
        // so that TearDown does not pass names of the old context to the new one.
        for (Sound *p : aSounds) p->Release();
        aSounds.clear();
        aSamples.clear();
        b.Shutdown();
        ASSERT_TRUE(b.Init(&oOwner));
    }

    AudioBackend_OpenAL &b = *AudioBackend_OpenAL::GetInstance();
    CaptureLoopback oDevice;
    SNDDevice oOwner;
    std::vector<Sound *> aSounds;
    std::vector<uint32_t> aSamples;
};

// Returns an int because the magnitude of -32768 is 32768, which int16_t cannot hold.
int Peak( const std::vector<int16_t> &a )
{
    int i = 0;
    for (int16_t v : a) i = std::max(i, std::abs(int(v)));
    return i;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Start and stop

TEST_F(AudioBackend_OpenALTest, InitFillsTheCapsLogsTheDriverAndMakesThePool)
{
    // SetUp has already run Init and thrown its log away, so the back-end is stopped here and
    // started again to catch the lines.
    b.Shutdown();
    aLog.clear();
    oOwner.oCaps = SNDDevice::Caps();
    // A leftover value that Init has to overwrite: the 0 expected below shows that the caps are
    // really written and not just left at their defaults.
    oOwner.oCaps.iMaxChannels = 9;
    ASSERT_TRUE(b.Init(&oOwner));
    EXPECT_EQ(b.GetSourceCount(), 64u);
    const SNDDevice::Caps &c = oOwner.oCaps;
    EXPECT_EQ(c.iMaxChannels, 0u);
    EXPECT_EQ(c.iMusicChannels, 2u);
    EXPECT_FALSE(c.bCanSuspend);
    EXPECT_TRUE(c.bMusicFromMemory);
    EXPECT_FALSE(c.bBackendDecodesSounds);
    EXPECT_FALSE(c.bASASupported);
    EXPECT_TRUE(c.bEFXSupported);
    EXPECT_FALSE(c.aEAXSupported[0]);                               // OpenAL Soft does not advertise it
    // Four lines are compared at the head and eight at the tail, so 13 means at least one more in
    // between; those middle lines are not compared.
    ASSERT_GE(aLog.size(), 13u);
    EXPECT_EQ(aLog[0], "M7 --------------------------------------------");
    EXPECT_EQ(aLog[1], "M7 SND Driver Vendor : OpenAL Community");
    EXPECT_EQ(aLog[2].rfind("M7 SND Driver : OpenAL Soft", 0), 0u) << aLog[2];
    EXPECT_EQ(aLog[3].rfind("M7 SND Driver Version : 1.1 ALSOFT 1.19", 0), 0u) << aLog[3];
    const std::vector<std::string> aTail(aLog.end() - 8, aLog.end());
    // The last line ends in a number that depends on the OpenAL library, so here it is compared
    // with itself and below only by its prefix.
    EXPECT_EQ(aTail, (Lines{ "M7 --------------------------------------------", "M7 SND ASA Support : No", "M7 SND EFX Support : Yes",
                             "M7 SND EAX 2.0 Support : No", "M7 SND EAX 3.0 Support : No", "M7 SND EAX 4.0 Support : No",
                             "M7 SND EAX 5.0 Support : No", aLog.back() }));
    EXPECT_EQ(aLog.back().rfind("M7 SND Max Auxiliary Sends : ", 0), 0u);
    for (int c = 0; c < 64; ++c) EXPECT_TRUE(alIsSource(Source(c))) << c;
    // 64 is the first index past the pool; 0 is OpenAL's name for no source.
    EXPECT_EQ(Source(64), 0u);

    // Shutdown deletes the sources and closes the device; Init again makes a new pool
    const ALuint s = Source(20);
    EXPECT_TRUE(b.Shutdown());
    EXPECT_EQ(b.GetSourceCount(), 0u);
    EXPECT_FALSE(b.IsInitialized());
    // A second Shutdown in a row has nothing left to stop and still answers true.
    EXPECT_TRUE(b.Shutdown());
    ASSERT_TRUE(b.Init(&oOwner));
    EXPECT_TRUE(alIsSource(Source(20)));
    (void)s;
}

// ---------------------------------------------------------------------------------------------
// The pool

TEST_F(AudioBackend_OpenALTest, SoundsTakeFreeSourcesThenStealByPriority)
{
    // fFirst and bLoop describe the 48 sounds that fill the pool, fNext is the priority of the one
    // that comes after them.
    struct Case { const char *pName; float fFirst; bool bLoop; float fNext; bool bStolen; };
    const Case aCases[] = {
        { "same priority: the oldest is stolen", 1.0f, false, 1.0f, true },
        { "higher priority steals too", 1.0f, false, 2.0f, true },
        { "lower priority is refused", 1.0f, false, 0.5f, false },
        { "looping sounds are never stolen", 1.0f, true, 5.0f, false },
    };
    for (const Case &c : aCases)
    {
        Restart();
        Sound *p = NewSound(Sample(Sine(44100, 440.0f, 8000.0f)), 1.0f);
        // Sounds use channels 16 to 63 of the 64, so 48 of them take every source open to sounds
        // and the next one must steal or be refused. The channels below 16 are where the stream
        // tests further down find their sources.
        for (int i = 0; i < 48; ++i) ASSERT_EQ(Play(p, c.fFirst, c.bLoop), 16 + i) << c.pName;
        EXPECT_EQ(Play(p, c.fNext), c.bStolen ? 16 : -1) << c.pName;
        if (c.bStolen)
        {
            EXPECT_EQ(SourceInt(Source(16), AL_SOURCE_STATE), AL_PLAYING) << c.pName;
            // The sound's device object is the OpenAL buffer name itself, so the stolen source
            // must now hold it.
            EXPECT_EQ(SourceInt(Source(16), AL_BUFFER), ALint(p->GetDeviceObject())) << c.pName;
        }
    }

    // A source of a higher priority is passed over; stopped sources are free again, searched from
    // after the last one taken
    Restart();
    Sound *p = NewSound(Sample(Sine(44100, 440.0f, 8000.0f)), 1.0f);
    // Channel 16 gets priority 2 and the others 1. A newcomer of priority 1 may steal from an
    // equal but not from a higher one, so it passes over 16, the oldest, and takes 17.
    for (int i = 0; i < 48; ++i) ASSERT_EQ(Play(p, i == 0 ? 2.0f : 1.0f), 16 + i);
    EXPECT_EQ(Play(p, 1.0f), 17);
    // Stopped as 40 then 20, yet handed out as 20 then 40: the search goes on upwards from 17, the
    // last one taken. Priority does not matter for a free source, so 0 is enough. With the pool
    // full again, -1 is lower than every playing sound and is refused.
    b.StopChannel(40);
    b.StopChannel(20);
    EXPECT_EQ(Play(p, 0.0f), 20);
    EXPECT_EQ(Play(p, 0.0f), 40);
    EXPECT_EQ(Play(p, -1.0f), -1);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioBackend_OpenALTest, ChannelSettingsReachTheSource)
{
    const uint32_t h = Sample(Sine(44100, 440.0f, 8000.0f));
    Sound *p = NewSound(h, 1.0f);
    const float aPosition[3] = { 1.0f, 2.0f, 3.0f };
    // Rolloff 0, reference distance 4 and start 0.5. The sample lasts one second, so the start
    // reads back as 0.5 seconds.
    const int c = b.PlaySound(p, 0.75f, true, 1.0f, 0.5f, false, aPosition, 0.0f, 4.0f);
    ASSERT_EQ(c, 16);
    const ALuint s = Source(c);
    EXPECT_EQ(SourceInt(s, AL_SOURCE_RELATIVE), AL_TRUE);           // rolloff 0
    EXPECT_EQ(SourceInt(s, AL_LOOPING), AL_TRUE);
    EXPECT_EQ(SourceInt(s, AL_BUFFER), ALint(h));
    EXPECT_FLOAT_EQ(SourceFloat(s, AL_GAIN), 0.75f);
    EXPECT_FLOAT_EQ(SourceFloat(s, AL_REFERENCE_DISTANCE), 4.0f);
    EXPECT_NEAR(SourceFloat(s, AL_SEC_OFFSET), 0.5f, 0.001f);
    ALfloat v[3] = { };
    alGetSource3f(s, AL_POSITION, &v[0], &v[1], &v[2]);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{ 1.0f, 2.0f, 3.0f }));
    EXPECT_TRUE(b.IsChannelPlaying(c));

    // The pitch has a floor of 0.03125, which is 1/32. Zero, a negative value and 0.03, just under
    // the floor, are all raised to it, while 0.5 and 2 pass unchanged.
    struct Pitch { float f, fSet; };
    for (const Pitch &t : { Pitch{ 0.0f, 0.03125f }, Pitch{ -2.0f, 0.03125f }, Pitch{ 0.03f, 0.03125f }, Pitch{ 0.5f, 0.5f }, Pitch{ 2.0f, 2.0f } })
    {
        b.SetChannelPitch(c, t.f);
        EXPECT_FLOAT_EQ(SourceFloat(s, AL_PITCH), t.fSet) << t.f;
    }
    b.SetChannelRolloffFactor(c, 2.0f);
    EXPECT_EQ(SourceInt(s, AL_SOURCE_RELATIVE), AL_FALSE);
    EXPECT_FLOAT_EQ(SourceFloat(s, AL_ROLLOFF_FACTOR), 2.0f);
    // A rolloff this close to zero is treated as zero, so the source becomes relative to the
    // listener again.
    b.SetChannelRolloffFactor(c, 1e-7f);
    EXPECT_EQ(SourceInt(s, AL_SOURCE_RELATIVE), AL_TRUE);
    b.SetChannelVolume(c, 0.25f);
    EXPECT_FLOAT_EQ(SourceFloat(s, AL_GAIN), 0.25f);
    b.SetChannelPosition(c, Vector3(4.0f, 5.0f, 6.0f));
    alGetSource3f(s, AL_POSITION, &v[0], &v[1], &v[2]);
    EXPECT_EQ(v[2], 6.0f);
    b.PauseChannel(c, true);
    EXPECT_TRUE(b.IsChannelPaused(c));
    // A paused channel still counts as playing; a caller that needs to tell the two apart must ask
    // IsChannelPaused as well.
    EXPECT_TRUE(b.IsChannelPlaying(c));
    b.PauseChannel(c, false);
    EXPECT_FALSE(b.IsChannelPaused(c));

    // Progress: clamped to 0 .. 1 (NaN 0) before the byte offset is set
    b.SetChannelLooping(c, false);
    // The sample holds 44100 mono 16-bit values, 88200 bytes, so progress 0.25 is byte 22050 and
    // 0.5 is byte 44100. Nothing is rendered between setting and reading, so the offset comes back
    // exactly.
    struct Progress { float p; ALint iOffset; };
    for (const Progress &t : { Progress{ 0.25f, 22050 }, Progress{ -1.0f, 0 }, Progress{ std::nanf(""), 0 }, Progress{ 0.5f, 44100 } })
    {
        b.SetChannelPlaybackProgress(c, t.p);
        EXPECT_EQ(SourceInt(s, AL_BYTE_OFFSET), t.iOffset) << t.p;
        EXPECT_NEAR(b.GetChannelPlaybackProgress(c), float(t.iOffset) / 88200.0f, 1e-6f) << t.p;
    }
    b.StopChannel(c);
    EXPECT_FALSE(b.IsChannelPlaying(c));
    // A stopped channel reports progress 0, whatever position it had reached.
    EXPECT_EQ(b.GetChannelPlaybackProgress(c), 0.0f);

    // Channels outside the pool are refused: nothing changes, nothing plays
    for (int iBad : { -1, 64, 1000 })
    {
        b.SetChannelVolume(iBad, 0.1f);
        b.SetChannelPitch(iBad, 0.1f);
        b.SetChannelPosition(iBad, Vector3(1.0f, 1.0f, 1.0f));
        EXPECT_FALSE(b.IsChannelPlaying(iBad));
        EXPECT_FALSE(b.IsChannelPaused(iBad));
        // Stopping a channel that does not exist counts as done, unlike the two queries above,
        // which answer false.
        EXPECT_TRUE(b.StopChannel(iBad));
        EXPECT_EQ(b.GetChannelPlaybackProgress(iBad), 0.0f);
    }
    // Had one of the bad indices reached OpenAL with an invalid source name, the error would still
    // be waiting here.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioBackend_OpenALTest, WhatIsHeard)
{
    const uint32_t h = Sample(Sine(44100, 441.0f, 16000.0f));
    Sound *p = NewSound(h, 1.0f);
    Render(64);
    int aPeaks[2] = { };
    // The same tone at volume 1 and then 0.5. Rolloff 0 keeps distance out of the result, and 4410
    // frames hold some 44 periods of the tone, so the peak is sure to be met.
    for (int k = 0; k < 2; ++k)
    {
        const int c = Play(p, 1.0f, false, k == 0 ? 1.0f : 0.5f, 0.0f);
        ASSERT_GE(c, 16);
        aPeaks[k] = Peak(Render(4410));
        b.StopChannel(c);
        Render(256);                                                // OpenAL fades a stopped voice out
        EXPECT_LE(Peak(Render(1024)), 1) << "silent after the stop (OpenAL dithers its 16-bit output)";
    }
    // The ratio means something only when the first peak is well above the dither: one step in
    // 3000 moves it by about 0.0003, against a tolerance of 0.005.
    ASSERT_GT(aPeaks[0], 3000);
    EXPECT_NEAR(double(aPeaks[1]) / double(aPeaks[0]), 0.5, 0.005);
}

// ---------------------------------------------------------------------------------------------
// Samples

TEST_F(AudioBackend_OpenALTest, SampleLoadOfEveryKind)
{
    // 800 mono 16-bit samples at 8000 Hz behind a 44-byte RIFF WAVE header
    std::string sPCM;
    // The low byte goes first. Going through uint16_t keeps the sign bits of negative samples out
    // of the shift.
    for (int16_t v : Sine(800, 500.0f, 9000.0f, 8000)) { sPCM.push_back(char(uint16_t(v) & 0xFF)); sPCM.push_back(char(uint16_t(v) >> 8)); }
    // The RIFF size leaves out its own tag and size field: 4 bytes for WAVE, 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus 1600 bytes of samples.
    const std::string sWave = ByteWriter().Chars("RIFF").U32(36 + 1600).Chars("WAVE").Chars("fmt ").U32(16).Hex("0100 0100")
                                          .U32(8000).U32(16000).Hex("0200 1000").Chars("data").U32(1600).String() + sPCM;
    ASSERT_EQ(sWave.size(), 44u + 1600u);
    // Sun AU: big-endian header of 24 bytes, 16-bit linear (3), 8000 Hz, mono, big-endian samples
    std::string sBigEndian;
    // Swaps the two bytes of each sample, so the Sun AU image carries the same tone as the WAVE
    // one.
    for (size_t i = 0; i < sPCM.size(); i += 2) { sBigEndian.push_back(sPCM[i + 1]); sBigEndian.push_back(sPCM[i]); }
    const std::string sAU = ByteWriter().Hex("2E736E64 00000018").Hex("00000640 00000003 00001F40 00000001").String() + sBigEndian;
    // VAG: header, a silent frame, two frames of 28 samples
    const std::string sVAG = ByteWriter().Hex("56414770 00000020 00000000 00000030 0000AC44").Fill(12).Chars("typed").Fill(11).Fill(16)
                                         .Hex("4C 00 21 F7 08").Fill(11).Hex("2D 00 3E").Fill(13).String();

    // Lengths are sample frames over rate: 800 mono samples at 8000 Hz last 0.1 s, while the same
    // bytes as stereo at 8000 Hz or as mono at 16000 Hz last 0.05 s. The broken WAVE images are
    // cut by offset: the format chunk fills bytes 12 to 35, so 30 ends inside it, joining 12 to 36
    // leaves it out, and bytes 40 to 43 are the data size.
    struct Case { const char *pName; std::string sData; bool bRaw; uint32_t iRate, iChannels; bool bLoaded; float fLength; Lines aLog; };
    const Case aCases[] = {
        { "RIFF WAVE", sWave, false, 0, 0, true, 0.1f, { } },
        { "Sun AU", sAU, false, 0, 0, true, 0.1f, { } },
        { "raw PCM, stereo", sPCM, true, 8000, 2, true, 0.05f, { } },
        { "raw PCM, mono", sPCM, true, 16000, 1, true, 0.05f, { } },
        { "VAG", sVAG, false, 0, 0, true, 56.0f / 44100.0f, { } },
        { "0xFF first", std::string("\xFF\xFB\x90\x00garbage", 11), false, 0, 0, false, 0.0f,
          { "W7 MP3 files not supported anymore. Use OGG Vorbis instead.", "W1 SND Driver Error : Unsupported file type." } },
        { "RIFF cut in the format", sWave.substr(0, 30), false, 0, 0, false, 0.0f, { "W1 SND Driver Error : The sound data was corrupt or truncated." } },
        { "RIFF cut in the data", sWave.substr(0, 1000), false, 0, 0, false, 0.0f, { "W1 SND Driver Error : The sound data was corrupt or truncated." } },
        { "RIFF data size too large", sWave.substr(0, 40) + "\xFF\xFF\xFF\x7F" + sPCM, false, 0, 0, false, 0.0f,
          { "W1 SND Driver Error : The sound data was corrupt or truncated." } },
        { "RIFF without a format", sWave.substr(0, 12) + sWave.substr(36), false, 0, 0, false, 0.0f,
          { "W1 SND Driver Error : The sound data was corrupt or truncated." } },
        { "Sun AU cut short", sAU.substr(0, 500), false, 0, 0, false, 0.0f, { "W1 SND Driver Error : The sound data was corrupt or truncated." } },
        { "Sun AU header only", sAU.substr(0, 20), false, 0, 0, false, 0.0f, { "W1 SND Driver Error : The sound data was corrupt or truncated." } },
        { "garbage", "not a sound file at all", false, 0, 0, false, 0.0f, { "W1 SND Driver Error : Unsupported file type." } },
    };
    for (const Case &c : aCases)
    {
        aLog.clear();
        // Starts at a value that is not zero, to show that a failed load clears the handle.
        uint32_t h = 77;
        EXPECT_EQ(b.SampleLoad(h, c.sData.data(), uint32_t(c.sData.size()), c.bRaw, c.iRate, c.iChannels), c.bLoaded) << c.pName;
        EXPECT_EQ(aLog, c.aLog) << c.pName;
        if (!c.bLoaded) { EXPECT_EQ(h, 0u) << c.pName; continue; }
        EXPECT_TRUE(alIsBuffer(h)) << c.pName;
        EXPECT_NEAR(b.SampleGetLength(h), c.fLength, 1e-5f) << c.pName;
        aSamples.push_back(h);
    }
    // Here the handle keeps its 5: null data or a size of 0 is turned away before the handle is
    // touched, unlike data that fails to decode.
    uint32_t h = 5;
    EXPECT_FALSE(b.SampleLoad(h, nullptr, 10, true, 8000, 1));
    EXPECT_FALSE(b.SampleLoad(h, "x", 0, true, 8000, 1));
    EXPECT_EQ(h, 5u);
    EXPECT_EQ(b.SampleGetLength(0), 0.0f);
}

// freealut steps over the pad byte after a chunk of odd size, present or not: an image whose last
// odd chunk has none would be read past its end. Each image lies in a buffer of its exact size, so
// a read past it is a heap overflow that AddressSanitizer reports.
TEST_F(AudioBackend_OpenALTest, RiffChunksOfOddSizeStepOverTheirPadByte)
{
    const std::string sPCM(1600, '\0');
    const std::string sFormat = ByteWriter().Hex("0100 0100").U32(8000).U32(16000).Hex("0200 1000").String();   // 16 bytes
    const std::string sFormat8 = ByteWriter().Hex("0100 0100").U32(8000).U32(8000).Hex("0100 0800").String();    // 8-bit samples
    // The size counts the WAVE tag and the chunks, hence 4 plus their length. Neither helper adds
    // a pad byte, so each case below spells out its own '\0' where it wants one.
    auto Riff = []( const std::string &sChunks ) { return ByteWriter().Chars("RIFF").U32(uint32_t(4 + sChunks.size())).Chars("WAVE").String() + sChunks; };
    auto Chunk = []( const char *pTag, const std::string &sBody ) { return ByteWriter().Chars(pTag).U32(uint32_t(sBody.size())).String() + sBody; };
    const std::string sData = Chunk("data", sPCM);
    // 16 bytes of format and one extra make 17, so the next chunk is expected one byte further on.
    const std::string sOddFormat = Chunk("fmt ", sFormat + '\x55');
    const std::string sOddList = Chunk("LIST", "abc");
    const std::string sOddData = Chunk("data", std::string(3, '\0'));
    const Lines aCorrupt = { "W1 SND Driver Error : The sound data was corrupt or truncated." };

    // bWhole is the answer of IsWholeFileImage, bLoaded that of SampleLoad. Without the pad byte,
    // a reader that steps over one lands on the second letter of the next tag and finds "ata" in
    // place of "data", so the image is refused. Three data bytes of 8-bit mono at 8000 Hz last
    // 3/8000 s.
    struct Case { const char *pName; std::string sImage; bool bWhole, bLoaded; float fLength; };
    const Case aCases[] = {
        { "format of 16 bytes", Riff(Chunk("fmt ", sFormat) + sData), true, true, 0.1f },
        { "odd format, padded", Riff(sOddFormat + '\0' + sData), true, true, 0.1f },
        { "odd list, padded", Riff(Chunk("fmt ", sFormat) + sOddList + '\0' + sData), true, true, 0.1f },
        { "odd data at the end, unpadded", Riff(Chunk("fmt ", sFormat8) + sOddData), true, true, 3.0f / 8000.0f },
        // The fuzzer's image: the empty data chunk's header starts on the pad byte's place
        { "odd format, unpadded, empty data at the end", Riff(sOddFormat + Chunk("data", "")), false, false, 0.0f },
        { "odd format, unpadded, data", Riff(sOddFormat + sData), false, false, 0.0f },
        { "odd list, unpadded, data", Riff(Chunk("fmt ", sFormat) + sOddList + sData), false, false, 0.0f },
        { "odd format, padded, ending there", Riff(sOddFormat + '\0'), false, false, 0.0f },
        { "odd format, unpadded, ending there", Riff(sOddFormat), false, false, 0.0f },
    };
    for (const Case &c : aCases)
    {
        const std::vector<char> aImage(c.sImage.begin(), c.sImage.end());
        // The static check is asserted on its own as well as through SampleLoad, so a failure
        // shows which of the two went wrong.
        EXPECT_EQ(AudioBackend_OpenAL::IsWholeFileImage(aImage.data(), uint32_t(aImage.size())), c.bWhole) << c.pName;
        aLog.clear();
        uint32_t h = 0;
        EXPECT_EQ(b.SampleLoad(h, aImage.data(), uint32_t(aImage.size()), false, 0, 0), c.bLoaded) << c.pName;
        // All refused images get the same single warning, whichever chunk is at fault.
        if (!c.bLoaded) { EXPECT_EQ(aLog, aCorrupt) << c.pName; continue; }
        EXPECT_TRUE(aLog.empty()) << c.pName;
        EXPECT_NEAR(b.SampleGetLength(h), c.fLength, 1e-5f) << c.pName;
        aSamples.push_back(h);
    }
}

// OpenAL refuses to delete a buffer that a source still holds, so SampleFree has to stop and
// detach each source that uses it first. A looping and a one-shot sound share the buffer here, so
// finding only one of them would not be enough.
TEST_F(AudioBackend_OpenALTest, SampleFreeDetachesItsSourcesFirst)
{
    const uint32_t h = Sample(Sine(44100, 440.0f, 8000.0f));
    Sound *p = NewSound(h, 1.0f);
    const int c1 = Play(p, 1.0f, true), c2 = Play(p, 1.0f);
    // The test frees the sample itself; left in the list, the handle would be freed a second time
    // in TearDown.
    aSamples.clear();
    b.SampleFree(h);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_FALSE(alIsBuffer(h));
    for (int c : { c1, c2 })
    {
        EXPECT_EQ(SourceInt(Source(c), AL_BUFFER), 0) << c;
        EXPECT_EQ(SourceInt(Source(c), AL_SOURCE_STATE), AL_STOPPED) << c;
    }
}

// Runs without the fixture: ReportError is static and needs no device, so the test sets the
// warning callback itself and takes it off again.
TEST(AudioBackend_OpenAL, ErrorReportTexts)
{
    aLog.clear();
    Log::SetWarningCallback(OnWarning);
    // The first six codes have a text of their own. The others are printed as plain decimal
    // numbers: 0x207 comes out as 519, and 0 and negative values are printed too.
    for (int32_t i : { 0x200, 0x20F, 0x211, 0xA001, 0xA004, 0xA005, 0, 0x207, -3 }) AudioBackend_OpenAL::ReportError(i);
    Log::SetWarningCallback(nullptr);
    EXPECT_EQ(aLog, (Lines{ "W1 SND Driver Error : ALUT ran out of memory.", "W1 SND Driver Error : Unsupported file type.",
                            "W1 SND Driver Error : The sound data was corrupt or truncated.", "W1 SND Driver Error : AL_INVALID_NAME",
                            "W1 SND Driver Error : AL_INVALID_OPERATION", "W1 SND Driver Error : AL_OUT_OF_MEMORY",
                            "W1 SND Driver Error : 0", "W1 SND Driver Error : 519", "W1 SND Driver Error : -3" }));
}

// ---------------------------------------------------------------------------------------------
// Reverb

namespace {

// Effect functions belong to an extension and are looked up by name while a context is current.
// The start value of -1 is no valid gain, so a failed query cannot pass for a silent slot.
float SlotGain( ALuint iSlot )
{
    const auto f = reinterpret_cast<LPALGETAUXILIARYEFFECTSLOTF>(alGetProcAddress("alGetAuxiliaryEffectSlotf"));
    ALfloat x = -1.0f;
    f(iSlot, AL_EFFECTSLOT_GAIN, &x);
    return x;
}

ALint EffectInt( ALuint iEffect, ALenum e )
{
    const auto f = reinterpret_cast<LPALGETEFFECTI>(alGetProcAddress("alGetEffecti"));
    ALint i = -1;
    f(iEffect, e, &i);
    return i;
}

float EffectFloat( ALuint iEffect, ALenum e )
{
    const auto f = reinterpret_cast<LPALGETEFFECTF>(alGetProcAddress("alGetEffectf"));
    ALfloat x = -1.0f;
    f(iEffect, e, &x);
    return x;
}

} // namespace

// Follows one effect slot through its life: made on first use, kept at level 0, reloaded by each
// preset, and forgotten by Shutdown.
TEST_F(AudioBackend_OpenALTest, ReverbPresetsAndLevel)
{
    // A level before any preset makes the slot with preset 8 (concert hall)
    EXPECT_EQ(b.GetEffectSlot(), 0u);
    // Setting the level is enough to make both the slot and its effect; no preset has to be chosen
    // before.
    b.SetGlobalReverbLevel(0.5f);
    ASSERT_NE(b.GetEffectSlot(), 0u);
    ASSERT_NE(b.GetEffect(), 0u);
    EXPECT_FLOAT_EQ(SlotGain(b.GetEffectSlot()), 0.5f);
    EXPECT_EQ(EffectInt(b.GetEffect(), AL_EFFECT_TYPE), AL_EFFECT_REVERB);
    EXPECT_FLOAT_EQ(EffectFloat(b.GetEffect(), AL_REVERB_DECAY_TIME), 3.9200f);   // concert hall
    EXPECT_EQ(b.GetReverbLevel(), 0.5f);

    // Level 0: the slot stays, its gain 0
    b.SetGlobalReverbLevel(0.0f);
    EXPECT_FLOAT_EQ(SlotGain(b.GetEffectSlot()), 0.0f);

    // The decay time serves to recognise a preset, and is read only where bEffect is set. Presets
    // 0 to 26 are accepted and 27 is the first one refused; 1 and 23 share 1.49, so this value
    // does not tell those two apart.
    struct Case { uint32_t iPreset; bool bResult; bool bEffect; float fDecay; };
    const Case aCases[] = {
        { 1, true, true, 1.49f },                                   // generic
        { 0, true, false, 0.0f },
        { 26, true, true, 7.56f },                                  // psychotic
        { 27, false, false, 0.0f },
        { 30, false, false, 0.0f },
        { 23, true, true, 1.49f },                                  // underwater
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(b.SetGlobalReverbPropertiesByPreset(c.iPreset), c.bResult) << c.iPreset;
        if (c.bEffect) { EXPECT_FLOAT_EQ(EffectFloat(b.GetEffect(), AL_REVERB_DECAY_TIME), c.fDecay) << c.iPreset; }
    }

    // The 23-parameter path when the EAX 2.0 name is there
    b.ForceEAX2ForTests(true);
    EXPECT_TRUE(b.SetGlobalReverbPropertiesByPreset(8));
    EXPECT_EQ(EffectInt(b.GetEffect(), AL_EFFECT_TYPE), AL_EFFECT_EAXREVERB);
    EXPECT_FLOAT_EQ(EffectFloat(b.GetEffect(), AL_EAXREVERB_DECAY_TIME), 3.92f);
    EXPECT_FLOAT_EQ(EffectFloat(b.GetEffect(), AL_EAXREVERB_GAINLF), 1.0f);
    EXPECT_FLOAT_EQ(EffectFloat(b.GetEffect(), AL_EAXREVERB_HFREFERENCE), 5000.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    // Shutdown forgets the slot: a later Init makes a new one
    b.Shutdown();
    ASSERT_TRUE(b.Init(&oOwner));
    // The level goes back to 0 together with the slot, so nothing of the old reverb setting
    // carries over; the next preset makes the slot anew.
    EXPECT_EQ(b.GetEffectSlot(), 0u);
    EXPECT_EQ(b.GetReverbLevel(), 0.0f);
    EXPECT_TRUE(b.SetGlobalReverbPropertiesByPreset(2));
    EXPECT_NE(b.GetEffectSlot(), 0u);
}

TEST_F(AudioBackend_OpenALTest, TheReverbTailFollowsTheLevel)
{
    // A short click played with the reverb send: at level 1 its tail is heard after the sound has
    // stopped; at level 0 (the sends disconnected, the slot silent) nothing is
    std::vector<int16_t> a(441, 0);
    // 40 samples jumping between 20000 and -20000, then silence up to 441, which is 10 ms and
    // matches the 0.01 s given to the sound.
    for (size_t i = 0; i < 40; ++i) a[i] = int16_t(i % 2 ? -20000 : 20000);
    Sound *p = NewSound(Sample(a), 0.01f);
    int aTails[2] = { };
    for (int k = 0; k < 2; ++k)
    {
        b.SetGlobalReverbLevel(k == 0 ? 1.0f : 0.0f);
        ASSERT_NE(b.GetEffectSlot(), 0u);
        // The sixth argument turns the reverb send on; the Play helper always leaves it off, so
        // PlaySound is called directly.
        const int c = b.PlaySound(p, 1.0f, false, 1.0f, 0.0f, true, nullptr, 0.0f, 1.0f);
        ASSERT_GE(c, 16);
        // 2048 frames outlast the 441 of the click, so the source has ended before the tail is
        // measured, and what is heard next can only come from the reverb.
        Render(2048);
        EXPECT_FALSE(b.IsChannelPlaying(c));
        aTails[k] = Peak(Render(4096));
        Render(44100);                                              // the tail dies away
    }
    // At level 0 a peak of 1 is still allowed for, as the 16-bit output is dithered.
    EXPECT_GT(aTails[0], 50);
    EXPECT_LE(aTails[1], 1);
}

// ---------------------------------------------------------------------------------------------
// Capture

TEST_F(AudioBackend_OpenALTest, CaptureFallsBackToTheRatesItCanOpen)
{
    ASSERT_TRUE(oOwner.oCaps.bCaptureSupported);
    // Goes in as the wanted rate and comes back as the one that was opened: 48000 is refused,
    // 44100 is tried next, and f then says 44100.
    uint32_t f = 48000;
    EXPECT_TRUE(b.EnableAudioCapture(true, f));
    EXPECT_EQ(f, 44100u);
    EXPECT_EQ(oDevice.aAsked, (std::vector<uint32_t>{ 48000, 44100 }));
    EXPECT_TRUE(oDevice.bStarted);

    uint32_t iSize = 0;
    const char *pData = nullptr;
    EXPECT_FALSE(b.GetCapturedData(iSize, pData));                  // nothing captured yet
    oDevice.aSamples = { 1, -2, 300, -32768, 32767 };
    ASSERT_TRUE(b.GetCapturedData(iSize, pData));
    // Five 16-bit samples are ten bytes. The string below is given its length because it contains
    // zero bytes, at which it would otherwise end.
    ASSERT_EQ(iSize, 10u);
    EXPECT_EQ(std::string(pData, 10), std::string("\x01\x00\xFE\xFF\x2C\x01\x00\x80\xFF\x7F", 10));
    // Ends the use of the block that GetCapturedData returned. The samples were taken from the
    // device when it was fetched, so the next call finds none.
    b.ReleaseCapturedData();
    EXPECT_FALSE(b.GetCapturedData(iSize, pData));

    // Every rate refused but the last; then none
    oDevice.aAsked.clear();
    // No rate is refused from here on, so 11025 opens at the first try, f keeps its value and the
    // list of attempts has one entry.
    oDevice.iRefused = 0;
    f = 11025;
    EXPECT_TRUE(b.EnableAudioCapture(true, f));
    EXPECT_EQ(f, 11025u);
    EXPECT_EQ(oDevice.aAsked, (std::vector<uint32_t>{ 11025 }));
    EXPECT_TRUE(b.EnableAudioCapture(false, f));
    EXPECT_FALSE(oDevice.bOpen);
    // With capture off the answer is false, as it is when nothing has been captured yet.
    EXPECT_FALSE(b.GetCapturedData(iSize, pData));
}

// ---------------------------------------------------------------------------------------------
// Streams

namespace {

// A mono music whose decoded size is exactly iBytes
std::string MusicBytes( uint32_t iBytes, uint32_t iChannels = 1 )
{
    VelmoTest::OggFixture o;
    o.iChannels = iChannels;
    // Two bytes a sample: 100000 bytes of mono are 50000 frames. iBytes must be a multiple of 2 *
    // iChannels, or the divisions round the size down.
    o.iFrames   = iBytes / 2 / iChannels;
    return VelmoTest::MakeOggVorbis(o);
}

} // namespace

TEST_F(AudioBackend_OpenALTest, MusicBuffersRewindAndStartWhereAsked)
{
    const std::string s = MusicBytes(100000);
    uint32_t h = 0;
    ASSERT_TRUE(b.StreamOpen(h, s.data(), uint32_t(s.size())));
    // Handles count from 1, so 0 can stand for no stream.
    ASSERT_EQ(h, 1u);
    const AudioBackend_OpenAL::StreamRecord *r = b.GetStreamRecord(h);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iTotalSize, 100000);
    EXPECT_EQ(r->iSource, -1);
    EXPECT_NEAR(b.StreamGetLength(h), 50000.0f / 44100.0f, 1e-4f);

    Music *m = Memory::New<Music>(h);
    // Returns the channel, which is also the index of the source the record now points to.
    EXPECT_EQ(b.PlayMusic(m, 0.8f, false, 1.0f, 0.0f), 0);
    EXPECT_EQ(r->iSource, 0);
    const ALuint s0 = Source(0);
    EXPECT_EQ(SourceInt(s0, AL_BUFFERS_QUEUED), 64);
    EXPECT_EQ(SourceInt(s0, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(s0, AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_FLOAT_EQ(SourceFloat(s0, AL_GAIN), 0.8f);
    // 100000 bytes are six buffers of 16384 and one of 1696. After that short buffer the decoder
    // goes back to byte 0, so sizes and positions repeat every seven buffers: i = 6 starts at
    // 98304 and i = 7 at 0 again.
    for (uint32_t i = 0; i < 14; ++i)
    {
        const uint32_t k = i % 7;
        EXPECT_EQ(r->aSizes[i], k < 6 ? 16384u : 1696u) << i;
        EXPECT_EQ(r->aPositions[i], uint64_t(k) * 16384u) << i;
    }
    // The write index wraps at 64, so after filling all 64 buffers it is back at the start.
    EXPECT_EQ(r->iWrite, 0u);
    // Music progress: the oldest queued buffer's start and the buffer being played
    Render(64);
    // Counted in whole buffers: the oldest one starts at 0 and is 16384 bytes long, so progress is
    // 0.16384 although only 64 frames have been rendered.
    EXPECT_NEAR(b.GetChannelPlaybackProgress(0), 16384.0f / 100000.0f, 1e-6f);

    // Played again from the middle: its source is stopped first, then 64 new buffers from byte 50000
    EXPECT_EQ(b.PlayMusic(m, 1.0f, false, 1.0f, 0.5f), 0);
    EXPECT_EQ(SourceInt(Source(0), AL_BUFFERS_QUEUED), 64);
    EXPECT_EQ(r->aPositions[0], 50000u);
    EXPECT_EQ(r->aSizes[3], 50000u - 3 * 16384u);
    EXPECT_EQ(r->aPositions[4], 0u);

    // Frames render, processed buffers are refilled two a frame
    Render(3 * 16384 / 2 + 100);
    b.UpdateListener(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(r->iRead, 3u);
    EXPECT_EQ(r->iWrite, 2u);
    EXPECT_EQ(r->iQueued, 63);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    // Stopping its source detaches the music
    b.StopChannel(0);
    EXPECT_EQ(r->iSource, -1);
    EXPECT_EQ(r->iRead, 0u);
    EXPECT_EQ(b.GetChannelPlaybackProgress(0), 0.0f);
    // The music is released before its stream is closed. After StreamClose the record is gone, so
    // r must not be used any more.
    m->Release();
    b.StreamClose(h);
    EXPECT_EQ(b.GetStreamRecord(h), nullptr);
}

TEST_F(AudioBackend_OpenALTest, SixteenStreamsAtMost)
{
    const std::string s = MusicBytes(4000);
    // Handles are given out in order from 1, which makes the sixteenth the last.
    for (uint32_t i = 1; i <= 16; ++i)
    {
        uint32_t h = 0;
        ASSERT_TRUE(b.StreamOpen(h, s.data(), uint32_t(s.size())));
        EXPECT_EQ(h, i);
    }
    uint32_t h = 0;
    EXPECT_FALSE(b.StreamOpen(h, s.data(), uint32_t(s.size())));
    SNDStream::AudioBuffer oPCM;
    // PCM streams draw on the same sixteen records as music, so a full table refuses them too.
    EXPECT_FALSE(b.RegisterPCMStream(&oPCM));
    // A closed record is the one used next, with its old handle: 5 comes back although 16 was the
    // last one given out.
    b.StreamClose(5);
    EXPECT_TRUE(b.StreamOpen(h, s.data(), uint32_t(s.size())));
    EXPECT_EQ(h, 5u);
    for (const std::string &sBad : { std::string("OggS"), std::string("Ogg"), std::string("RIFF and more bytes"), std::string("OggS but not vorbis") })
        EXPECT_FALSE(b.StreamOpen(h, sBad.data(), uint32_t(sBad.size()))) << sBad;
    // Handles outside 1 .. 16 reach nothing
    for (uint32_t iBad : { 0u, 17u, 1000u })
    {
        b.StreamClose(iBad);
        EXPECT_EQ(b.StreamGetLength(iBad), 0.0f);
        EXPECT_EQ(b.GetStreamRecord(iBad), nullptr);
    }
    // Shutdown frees every record
    b.Shutdown();
    for (uint32_t i = 1; i <= 16; ++i) EXPECT_EQ(b.GetStreamRecord(i), nullptr) << i;
}

TEST_F(AudioBackend_OpenALTest, APCMStreamStarvesThenPlaysAgain)
{
    SNDStream::AudioBuffer o;
    o.iChannelCount = 2;
    o.iFrequency    = 44100;
    ASSERT_TRUE(b.RegisterPCMStream(&o));
    const ALuint s = Source(0);
    EXPECT_NE(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING);           // played, then paused: with no buffer it stops
    const Vector3 v0(0.0f, 0.0f, 0.0f), vF(0.0f, 0.0f, -1.0f), vU(0.0f, 1.0f, 0.0f);
    // 4096 values read as stereo are 2048 frames, 8192 bytes: exactly what Render(2048) plays
    // below.
    const std::vector<int16_t> a = Sine(2 * 2048, 441.0f, 12000.0f);
    // The second round shows that a source which has run dry starts again as soon as new data is
    // queued.
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        // AddData does not go through the back-end, so the buffer's lock is taken by hand around
        // it.
        o.oLock.Lock();
        o.oBuffer.AddData(uint32_t(2 * a.size()), a.data());
        o.oLock.Unlock();
        // One update moves everything out of the stream's buffer into a single OpenAL buffer,
        // queues it and starts the source.
        b.UpdateListener(v0, vF, vU);
        EXPECT_EQ(o.oBuffer.GetDataSize(), 0u) << iRound;
        EXPECT_EQ(SourceInt(s, AL_BUFFERS_QUEUED), 1) << iRound;
        EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING) << iRound;
        EXPECT_GT(Peak(Render(2048)), 5000) << iRound;
        Render(512);                                                // plays out its queue and stops
        EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_STOPPED) << iRound;
        // Takes back the buffer that has been played, so the queue goes from 1 to 0.
        b.UpdateListener(v0, vF, vU);                               // nothing to queue: it stays stopped
        EXPECT_EQ(SourceInt(s, AL_BUFFERS_QUEUED), 0) << iRound;
        EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_STOPPED) << iRound;
    }
    // More than two channels is never queued
    o.iChannelCount = 3;
    o.oBuffer.AddData(12, "abcdefghijkl");
    b.UpdateListener(v0, vF, vU);
    EXPECT_EQ(o.oBuffer.GetDataSize(), 12u);
    EXPECT_EQ(SourceInt(s, AL_BUFFERS_QUEUED), 0);
    b.UnregisterPCMStream(&o);
    EXPECT_EQ(b.GetStreamRecord(1), nullptr);
}

TEST_F(AudioBackend_OpenALTest, APausedMoviePausesItsSource)
{
    // The sandbox installs its own warning callback, so the test's one has to be set after it.
    VelmoTest::MovieSandbox o;                                      // takes the warnings while it lives
    Log::SetWarningCallback(OnWarning);
    MOVPlayerThread oPlayer;                                        // never started: the test runs its passes
    std::vector<MOVMovie *> aMovies;
    // Makes a movie of 16 frames at 16 frames a second, one second in all, and registers it with
    // the player. A failed load returns null, is not kept, and is caught by the assertions after
    // the three calls.
    auto Open = [&]( const std::string &sName, uint32_t iChannels ) {
        VelmoTest::MovieFixture f;
        f.iFrames       = 16;
        f.iFpsNumerator = 16;
        f.iChannels     = iChannels;
        f.iRate         = 22050;
        f.fToneHz       = 300.0f;
        MOVMovie *m = o.Load(sName, VelmoTest::MakeMovie(f));
        if (m != nullptr)
        {
            aMovies.push_back(m);
            oPlayer.RegisterMovie(m);
        }
        return m;
    };
    // Passes of the player at 16 frames/s until the movie holds decoded sound
    auto Decode = [&]( MOVMovie *m ) {
        m->Play();
        m->GetTexture();
        for (int i = 0; i < 16 && !m->IsDecodedAudioBufferReady(); ++i)
        {
            oPlayer.RunOneFrame(i ? 1.0f / 16.0f : 0.0f);
            m->GetTexture();
        }
        return m->IsDecodedAudioBufferReady();
    };
    MOVMovie *pSilent = Open("Silent", 0), *p = Open("Tone", 1), *pSix = Open("Six", 6);
    ASSERT_NE(pSilent, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(pSix, nullptr);
    // A refused movie takes up no stream, so the next one gets stream 1 and source 0, and the
    // six-channel movie later gets stream 2 and source 1.
    EXPECT_FALSE(b.RegisterMovie(pSilent));                         // no sound
    ASSERT_TRUE(b.RegisterMovie(p));
    EXPECT_EQ(b.GetMovieQueuedTime(pSilent), 0.0f);
    EXPECT_EQ(b.GetMovieQueuedTime(p), 0.0f);                       // nothing queued yet
    const Vector3 v0(0.0f, 0.0f, 0.0f), vF(0.0f, 0.0f, -1.0f), vU(0.0f, 1.0f, 0.0f);
    const ALuint s = Source(0);

    // The decoded samples go to one buffer, the source plays them: the tone is heard
    ASSERT_TRUE(Decode(p));
    ASSERT_FALSE(p->GetDecodedAudioBuffer().IsEmpty());
    // The update empties the movie's decoded buffer and clears its ready flag, so the same samples
    // are not queued twice.
    b.UpdateListener(v0, vF, vU);
    EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(s, AL_BUFFERS_QUEUED), 1);
    EXPECT_TRUE(p->GetDecodedAudioBuffer().IsEmpty());
    EXPECT_FALSE(p->IsDecodedAudioBufferReady());
    EXPECT_NEAR(b.GetMovieQueuedTime(p), 16384.0f / 44100.0f, 1e-6f);   // one buffer of 16384 bytes, mono at 22050 Hz
    EXPECT_GT(Peak(Render(128)), 5000);

    // Paused with its movie, played again with it
    p->Pause();
    b.UpdateListener(v0, vF, vU);
    EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PAUSED);
    p->Play();
    b.UpdateListener(v0, vF, vU);
    EXPECT_EQ(SourceInt(s, AL_SOURCE_STATE), AL_PLAYING);

    // More than two channels: a warning for each refill of the frame, the samples stay with the movie
    ASSERT_TRUE(b.RegisterMovie(pSix));
    ASSERT_TRUE(Decode(pSix));
    EXPECT_EQ(pSix->GetAudioChannelCount(), 6u);
    // Noted before the update, to show afterwards that the refused samples have not been taken out
    // of the movie.
    const uint32_t iSix = pSix->GetDecodedAudioBuffer().GetCount();
    ASSERT_GT(iSix, 0u);
    // Drops earlier lines, so that exactly the warnings of the one update below are counted.
    aLog.clear();
    b.UpdateListener(v0, vF, vU);
    EXPECT_EQ(aLog, (Lines{ "W0 Too many audio channels (1 or 2 supported)", "W0 Too many audio channels (1 or 2 supported)" }));
    EXPECT_EQ(pSix->GetDecodedAudioBuffer().GetCount(), iSix);
    EXPECT_EQ(SourceInt(Source(1), AL_BUFFERS_QUEUED), 0);

    b.UnregisterMovie(p);
    EXPECT_EQ(b.GetStreamRecord(1), nullptr);
    // A second call for the same movie finds no stream and changes nothing; the other movie's
    // stream is still there to be removed after it.
    b.UnregisterMovie(p);
    b.UnregisterMovie(pSix);
    EXPECT_EQ(b.GetStreamRecord(2), nullptr);
    // The player is made to let go of each movie before the test releases it.
    for (MOVMovie *m : aMovies)
    {
        oPlayer.UnregisterMovie(m);
        m->Release();
    }
}
