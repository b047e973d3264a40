// The External back-end through the sound device: a host double records every callback it gets and
// answers as the test says; the cursor clock is stepped by the test.
#include "EngineCore/LowLevel/Sound/AudioBackend_External.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::TestSoundDevice;

namespace {

typedef std::vector<std::string> Lines;

// %g drops trailing zeros, so 0.25 is recorded as "0.25" and 1.0f as "1"; the expected lines
// depend on this.
std::string N( float f ) { char a[32]; std::snprintf(a, sizeof(a), "%g", f); return a; }
std::string B( bool b ) { return b ? "true" : "false"; }

// A sound without data: handle and length are set directly, so a test chooses the sample id the
// host sees and the moment the cursor clock ends it.
class Sound : public SNDSound
{
public:
    Sound( uint32_t iSample, float fSeconds ) { iSampleHandle = iSample; fLength = fSeconds; }
    void Release( ) override { if (DropReference()) { Sound *p = this; Memory::Delete(p); } }
};

class Music : public SNDMusic
{
public:
    Music( uint32_t iStream, float fSeconds ) { iStreamHandle = iStream; fLength = fSeconds; }
    void Release( ) override { if (DropReference()) { Music *p = this; Memory::Delete(p); } }
};

// A host that owns the sound output: records the callbacks, answers as told
struct Host
{
    Lines       aCalls;
    bool        bInitResult     = true;
    // Shared by the sound and the music load callback; 0 counts as a failed load.
    int         iLoadResult     = 9;
    int         iNextHandle     = 100;              // sound play handles in turn; negative fails
    // 0 means that the music started; with 1 the device's Play gives -1.
    int         iMusicPlayResult = 0;
    float       fStep           = 0.0f;             // what the clock gives at the next update

    // The callbacks are static and find their host through the user pointer they were registered
    // with, so two hosts can record side by side.
    static Host &Of( void *p ) { return *static_cast<Host *>(p); }
    static bool InitializeDevice( void *p )                 { Of(p).aCalls.push_back("device init"); return Of(p).bInitResult; }
    static void ShutdownDevice( void *p )                   { Of(p).aCalls.push_back("device shutdown"); }
    static void SuspendDevice( bool b, void *p )            { Of(p).aCalls.push_back("device suspend " + B(b)); }
    // Records the bytes themselves, cut to the size given, so a test sees that both data and
    // length arrived.
    static int  LoadSound( const char *d, int n, void *p )  { Of(p).aCalls.push_back("sound load " + std::string(d, size_t(n))); return Of(p).iLoadResult; }
    static void UnloadSound( int i, void *p )               { Of(p).aCalls.push_back("sound unload " + std::to_string(i)); }
    static int  PlaySound( int i, float v, bool l, float r, void *p )
    {
        Host &h = Of(p);
        h.aCalls.push_back("sound play " + std::to_string(i) + " " + N(v) + " " + B(l) + " " + N(r));
        // Only a successful play uses up a handle: 100, 101 and so on. A negative value is
        // returned unchanged, so the host goes on refusing until the test sets another.
        return h.iNextHandle < 0 ? h.iNextHandle : h.iNextHandle++;
    }
    static void PauseSound( int i, void *p )                { Of(p).aCalls.push_back("sound pause " + std::to_string(i)); }
    static void ResumeSound( int i, void *p )               { Of(p).aCalls.push_back("sound resume " + std::to_string(i)); }
    static void StopSound( int i, void *p )                 { Of(p).aCalls.push_back("sound stop " + std::to_string(i)); }
    static void SoundVolume( int i, float v, void *p )      { Of(p).aCalls.push_back("sound volume " + std::to_string(i) + " " + N(v)); }
    static void SoundPitch( int i, float v, void *p )       { Of(p).aCalls.push_back("sound pitch " + std::to_string(i) + " " + N(v)); }
    static void SoundLooping( int i, bool b, void *p )      { Of(p).aCalls.push_back("sound looping " + std::to_string(i) + " " + B(b)); }
    static int  LoadMusic( const char *d, int n, void *p )  { Of(p).aCalls.push_back("music load " + std::string(d, size_t(n))); return Of(p).iLoadResult; }
    static void UnloadMusic( int i, void *p )               { Of(p).aCalls.push_back("music unload " + std::to_string(i)); }
    static int  PlayMusic( int i, float v, bool l, float r, void *p )
    {
        Of(p).aCalls.push_back("music play " + std::to_string(i) + " " + N(v) + " " + B(l) + " " + N(r));
        return Of(p).iMusicPlayResult;
    }
    static void PauseMusic( int i, void *p )                { Of(p).aCalls.push_back("music pause " + std::to_string(i)); }
    static void ResumeMusic( int i, void *p )               { Of(p).aCalls.push_back("music resume " + std::to_string(i)); }
    static void StopMusic( int i, void *p )                 { Of(p).aCalls.push_back("music stop " + std::to_string(i)); }
    static void MusicVolume( int i, float v, void *p )      { Of(p).aCalls.push_back("music volume " + std::to_string(i) + " " + N(v)); }
    // Gives the seconds passed since the last update, not a running time: steps of 0.5 and 1.5
    // bring a cursor to 2. It is not recorded, so updates leave the call lists alone.
    static float Clock( void *p )                           { return Of(p).fStep; }

    // Swapping empties the record, so each check sees just the calls made since the one before.
    Lines Take( ) { Lines a; a.swap(aCalls); return a; }
};

// A device on its own External back-end, the host's callbacks all set, initialised
class ExternalTest : public ::testing::Test
{
protected:
    // Declared before the device that points to it, so it is destroyed after the device.
    AudioBackend_External   oBackend;
    TestSoundDevice         oDevice     { &oBackend };
    Host                    oHost;
    std::vector<Sound *>    aSounds;

    // Stops short of Init, so that a test can change callbacks first or check Init itself.
    void SetUp( ) override
    {
        oDevice.UseDriver(SNDDevice::kDriverExternal);
        oDevice.UseExternalBackend(&oBackend);
        oBackend.SetTimeSource(Host::Clock, &oHost);
        SetAll();
    }
    void TearDown( ) override
    {
        // Shut down here, while the host is still alive, because the shutdown calls back into it.
        oDevice.Shutdown();
        for (Sound *p : aSounds) p->Release();
    }

    // The suspend callback is left out on purpose: without it suspending goes through the pause
    // and resume callbacks, and the one test that wants it sets it itself.
    void SetAll( )
    {
        SNDDevice &d = oDevice;
        void *h = &oHost;
        d.SetExternalSoundDeviceInitializeCallback(Host::InitializeDevice, h);
        d.SetExternalSoundDeviceShutdownCallback(Host::ShutdownDevice, h);
        d.SetExternalSoundLoadCallback(Host::LoadSound, h);
        d.SetExternalSoundUnloadCallback(Host::UnloadSound, h);
        d.SetExternalSoundPlayCallback(Host::PlaySound, h);
        d.SetExternalSoundPauseCallback(Host::PauseSound, h);
        d.SetExternalSoundResumeCallback(Host::ResumeSound, h);
        d.SetExternalSoundStopCallback(Host::StopSound, h);
        d.SetExternalSoundSetVolumeCallback(Host::SoundVolume, h);
        d.SetExternalSoundSetPitchCallback(Host::SoundPitch, h);
        d.SetExternalSoundSetLoopingCallback(Host::SoundLooping, h);
        d.SetExternalMusicLoadCallback(Host::LoadMusic, h);
        d.SetExternalMusicUnloadCallback(Host::UnloadMusic, h);
        d.SetExternalMusicPlayCallback(Host::PlayMusic, h);
        d.SetExternalMusicPauseCallback(Host::PauseMusic, h);
        d.SetExternalMusicResumeCallback(Host::ResumeMusic, h);
        d.SetExternalMusicStopCallback(Host::StopMusic, h);
        d.SetExternalMusicSetVolumeCallback(Host::MusicVolume, h);
    }
    void Start( )
    {
        ASSERT_TRUE(oDevice.Init());
        // Drops the "device init" line, so the tests compare only the calls they cause.
        oHost.Take();
    }
    // Returns the channel, or -1 when nothing plays. The sound goes into aSounds before the device
    // is asked, so a refused one is released in TearDown as well.
    int Play( uint32_t iSample, float fLength, bool bLoop = false, float fVolume = 1.0f )
    {
        aSounds.push_back(Memory::New<Sound>(iSample, fLength));
        return oDevice.Play(aSounds.back(), fVolume, bLoop, 1.0f, 0.5f, true, nullptr, 1.0f, 1.0f);
    }
    // Runs one update in which f seconds pass; the three vectors are fixed and play no part in the
    // checks.
    void Step( float f )
    {
        oHost.fStep = f;
        oDevice.Update(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
    }
};

// Global because the message callback has no user pointer through which it could reach a test's
// own list.
Lines aLogLines;
void OnMessage( int iCategory, const char *p ) { aLogLines.push_back(std::to_string(iCategory) + " " + p); }

} // namespace

TEST_F(ExternalTest, InitNeedsTheHostsInitialiseCallbackAndFillsTheCapabilities)
{
    // Without the callback, and when it refuses: the device stays uninitialised
    oDevice.SetExternalSoundDeviceInitializeCallback(nullptr, nullptr);
    EXPECT_FALSE(oDevice.Init());
    EXPECT_FALSE(oDevice.IsInitialized());
    oDevice.SetExternalSoundDeviceInitializeCallback(Host::InitializeDevice, &oHost);
    oHost.bInitResult = false;
    EXPECT_FALSE(oDevice.Init());
    // One line for two attempts: the first Init had no callback to call, the second called it and
    // was refused.
    EXPECT_EQ(oHost.Take(), Lines{ "device init" });

    oHost.bInitResult = true;
    oDevice.oCaps.bEFXSupported = true;                         // left as it was
    aLogLines.clear();
    Log::SetMessageCallback(OnMessage);
    EXPECT_TRUE(oDevice.Init());
    // Taken off before the checks, so the list holds just what Init logged.
    Log::SetMessageCallback(nullptr);
    const SNDDevice::Caps &c = *oDevice.GetCaps();
    EXPECT_EQ(c.iMaxChannels, 16u);
    EXPECT_EQ(std::vector<uint32_t>(c.aCounts, c.aCounts + 4), (std::vector<uint32_t>{ 16, 0, 16, 0 }));
    EXPECT_EQ(c.iMusicChannels, 1u);
    EXPECT_FALSE(c.bCaptureSupported);
    EXPECT_TRUE(c.bCanSuspend);
    EXPECT_TRUE(c.bMusicFromMemory);
    EXPECT_TRUE(c.bBackendDecodesSounds);
    EXPECT_TRUE(c.bEFXSupported);
    EXPECT_EQ(aLogLines, (Lines{ "0 --------------------------------------------", "0 SND Driver Vendor : Unknown", "0 SND Driver : External",
                                 "0 SND Max Channels : 16", "0 --------------------------------------------" }));
    // -1 stands for no host sound. A channel that was never used passes it on, as in the "music
    // stop -1" of the first music.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(oBackend.GetChannel(i).iHostHandle, -1) << i;

    EXPECT_TRUE(oDevice.Shutdown());
    EXPECT_EQ(oHost.Take(), (Lines{ "device init", "device shutdown" }));
    oDevice.SetExternalSoundDeviceShutdownCallback(nullptr, nullptr);
    ASSERT_TRUE(oDevice.Init());
    EXPECT_TRUE(oDevice.Shutdown());                            // without the callback too
}

TEST_F(ExternalTest, SoundsTakeChannelsOneToFifteen)
{
    Start();
    oDevice.SetSoundsVolume(0.5f);
    std::vector<int> aChannels;
    // Sixteen sounds for fifteen places, since channel 0 is kept for music. The samples are
    // numbered from 1, so channel n plays sample n, and only the first one loops.
    for (int i = 0; i < 16; ++i) aChannels.push_back(Play(uint32_t(i + 1), 1.0f, i == 0, 0.5f));
    EXPECT_EQ(aChannels, (std::vector<int>{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1 }));
    const Lines a = oHost.Take();
    ASSERT_EQ(a.size(), 15u);                                   // no free channel: the host is not asked
    // Sample 1 at volume 0.5 times the sounds volume 0.5, which gives 0.25; the channel keeps this
    // product, as checked below.
    EXPECT_EQ(a[0], "sound play 1 0.25 true 1");
    const AudioBackend_External::Channel &c = oBackend.GetChannel(1);
    EXPECT_EQ(c.iHostHandle, 100);
    EXPECT_TRUE(c.bLooping);
    EXPECT_EQ(c.fVolume, 0.25f);
    EXPECT_EQ(c.iSampleHandle, 1u);

    // A stopped channel is free again; a host that refuses gives -1 and leaves it free
    EXPECT_TRUE(oDevice.StopChannel(4));
    // Any negative handle is a refusal, and the caller gets -1, not the host's -5.
    oHost.iNextHandle = -5;
    EXPECT_EQ(Play(20, 1.0f), -1);
    EXPECT_FALSE(oDevice.IsChannelPlaying(4));
    oHost.iNextHandle = 300;
    // Channel 4 is the only free one, as no update has run to end the others; getting it shows
    // that the refusal did not use it up.
    EXPECT_EQ(Play(20, 1.0f), 4);

    // Without the play callback nothing plays
    oDevice.SetExternalSoundPlayCallback(nullptr, nullptr);
    EXPECT_TRUE(oDevice.StopChannel(4));
    // Drops the stop of handle 300, so the empty list below speaks for the refused play alone.
    oHost.Take();
    EXPECT_EQ(Play(20, 1.0f), -1);
    EXPECT_EQ(oHost.Take(), Lines{ });
}

TEST_F(ExternalTest, TheCursorClockEndsAndWrapsSounds)
{
    Start();
    const int iOnce = Play(1, 2.0f);
    const int iLoop = Play(2, 2.0f, true);
    const int iEmpty = Play(3, 0.0f);
    const int iPaused = Play(4, 2.0f);
    ASSERT_TRUE(oDevice.PauseChannel(iPaused, true));
    // Progress is the cursor's share of the length; for a length of 0 it is given as 0, with no
    // division by zero.
    EXPECT_EQ(oDevice.GetChannelPlaybackProgress(iEmpty), 0.0f);  // length 0

    struct StepCase { float fStep; bool bOnce; float fOnce, fLoop; bool bEmpty; };
    // The cursors go to 0.5, 2.0 and 2.5 on sounds 2 seconds long. At 2.5 the single sound has
    // ended and reports 1, while the loop carries on at 0.5, a quarter of its length. All these
    // values are exact in binary, so the case of standing exactly at the end does not hang on
    // rounding.
    const StepCase aSteps[] = {
        { 0.5f, true, 0.25f, 0.25f, false },                        // a sound of length 0 ends at the first update
        { 1.5f, true, 1.0f, 1.0f, false },                          // exactly at its length: still playing
        { 0.5f, false, 1.0f, 0.25f, false },                        // past it: ended; the loop wrapped
    };
    for (const StepCase &s : aSteps)
    {
        Step(s.fStep);
        EXPECT_EQ(oDevice.IsChannelPlaying(iOnce), s.bOnce) << s.fStep;
        EXPECT_FLOAT_EQ(oDevice.GetChannelPlaybackProgress(iOnce), s.fOnce) << s.fStep;
        EXPECT_TRUE(oDevice.IsChannelPlaying(iLoop));
        EXPECT_FLOAT_EQ(oDevice.GetChannelPlaybackProgress(iLoop), s.fLoop) << s.fStep;
        EXPECT_EQ(oDevice.IsChannelPlaying(iEmpty), s.bEmpty) << s.fStep;
    }
    // Ending by the clock resets the handle to -1, whereas StopChannel keeps it.
    EXPECT_EQ(oBackend.GetChannel(iOnce).iHostHandle, -1);
    EXPECT_EQ(oBackend.GetChannel(iPaused).fCursor, 0.0f);      // paused: no time passes
    EXPECT_TRUE(oDevice.IsChannelPaused(iPaused));

    // The device's guards hold the clock too: a suspended device does not update
    oDevice.SetSuspended(true);
    Step(10.0f);
    oDevice.SetSuspended(false);
    EXPECT_FLOAT_EQ(oDevice.GetChannelPlaybackProgress(iLoop), 0.25f);
}

TEST_F(ExternalTest, AMusicStopsChannelZeroFirstAndPlaysThere)
{
    Start();
    Music *p = Memory::New<Music>(7, 4.0f);
    oDevice.SetMusicsVolume(0.5f);
    EXPECT_EQ(oDevice.Play(p, 1.0f, true, 2.0f, 0.5f), 0);
    // The stop is sent even though no music has played, with the unused channel's -1. The volume
    // is 1 times the musics volume 0.5.
    EXPECT_EQ(oHost.Take(), (Lines{ "music stop -1", "music play 7 0.5 true 2" }));
    // 5 seconds into a music of 4 leave the cursor at 1, a quarter of the length.
    Step(5.0f);
    EXPECT_FLOAT_EQ(oDevice.GetChannelPlaybackProgress(0), 0.25f);    // looping: wrapped

    // A host that refuses (non-zero) or no play callback: -1, the old music stopped all the same
    oHost.iMusicPlayResult = 1;
    // The stop comes before the host is asked to play, so a refusal leaves channel 0 silent and
    // does not bring the old music back.
    EXPECT_EQ(oDevice.Play(p, 1.0f, false, 1.0f, 0.0f), -1);
    EXPECT_FALSE(oDevice.IsChannelPlaying(0));
    oDevice.SetExternalMusicPlayCallback(nullptr, nullptr);
    EXPECT_EQ(oDevice.Play(p, 1.0f, false, 1.0f, 0.0f), -1);
    // Both stops carry 0, the handle of the first music: the refused play, which returned 1, did
    // not replace it. The last attempt has no play line because there was no callback to call.
    EXPECT_EQ(oHost.Take(), (Lines{ "music stop 0", "music play 7 0.5 false 1", "music stop 0" }));
    p->Release();
}

TEST_F(ExternalTest, ChannelVolumeIsComparedWithThePlayVolume)
{
    Start();
    const int c = Play(1, 1.0f, false, 0.5f);
    Music *p = Memory::New<Music>(7, 4.0f);
    ASSERT_EQ(oDevice.Play(p, 0.25f, true, 1.0f, 0.0f), 0);
    oHost.Take();
    oDevice.SetSoundChannelVolume(c, 0.5f);                     // the play volume: nothing
    // As a float this lies about 1.2e-7 above 0.5, well inside the tolerance.
    oDevice.SetSoundChannelVolume(c, 0.5000001f);               // within 1e-6: nothing
    oDevice.SetSoundChannelVolume(c, 0.75f);
    oDevice.SetSoundChannelVolume(c, 0.75f);                    // never stored: called again
    oDevice.SetSoundChannelVolume(c, 0.5f);                     // back to the play volume: nothing
    // Music follows the same rule with its own play volume of 0.25, so only the change to 1
    // reaches the host.
    oDevice.SetMusicChannelVolume(0, 0.25f);
    oDevice.SetMusicChannelVolume(0, 1.0f);
    // Index 16 is one past the last channel; the call goes straight to the back-end, so its own
    // range check is what is tested.
    oBackend.SetChannelVolume(16, 0.3f);                        // outside the table
    EXPECT_EQ(oHost.Take(), (Lines{ "sound volume 100 0.75", "sound volume 100 0.75", "music volume 0 1" }));
    p->Release();
}

TEST_F(ExternalTest, PitchAndLoopingReachOnlySoundChannels)
{
    Start();
    const int c = Play(1, 2.0f);
    oHost.Take();
    // The music channel, a sound channel and an index past the table; only the middle one may lead
    // to calls.
    for (int i : { 0, c, 16 })
    {
        oBackend.SetChannelPitch(i, 1.5f);
        oBackend.SetChannelLooping(i, true);
    }
    // The host is given its own handle, 100, and not the channel number 1.
    EXPECT_EQ(oHost.Take(), (Lines{ "sound pitch 100 1.5", "sound looping 100 true" }));
    // The cursor passes the length of 2 and wraps to 1, which shows that the looping flag was
    // stored along with the call.
    Step(3.0f);                                                 // now looping: wrapped, not ended
    EXPECT_TRUE(oDevice.IsChannelPlaying(c));

    // Without the looping callback the flag stays what the host has
    oDevice.SetExternalSoundSetLoopingCallback(nullptr, nullptr);
    oBackend.SetChannelLooping(c, false);
    // From 1 the cursor reaches 3 and wraps again; had the flag been cleared without the host
    // knowing, the sound would have ended here.
    Step(2.0f);
    EXPECT_TRUE(oDevice.IsChannelPlaying(c));
}

TEST_F(ExternalTest, ChannelsOutsideTheTableAreRefused)
{
    Start();
    // 16 is the first index outside the sixteen channels, the smallest that must be refused.
    for (int i : { 16, 17, 1000 })
    {
        EXPECT_FALSE(oDevice.IsChannelPlaying(i));
        EXPECT_FALSE(oDevice.IsChannelPaused(i));
        EXPECT_FALSE(oDevice.PauseChannel(i, true));
        EXPECT_FALSE(oDevice.StopChannel(i));
        EXPECT_EQ(oDevice.GetChannelPlaybackProgress(i), 0.0f);
        // Gives no result to test; the empty call list at the end shows that it did nothing.
        oDevice.SetSoundChannelVolume(i, 0.3f);
    }
    // -1 is what a refused Play returns, so it can easily be passed on as a channel.
    EXPECT_FALSE(oBackend.StopChannel(-1));
    EXPECT_EQ(oHost.Take(), Lines{ });
}

TEST_F(ExternalTest, PauseAndStopUseTheMusicOrSoundCallbacks)
{
    Start();
    const int c = Play(1, 2.0f);
    Music *p = Memory::New<Music>(7, 4.0f);
    ASSERT_EQ(oDevice.Play(p, 1.0f, true, 1.0f, 0.0f), 0);
    oHost.Take();
    EXPECT_TRUE(oDevice.PauseChannel(0, true));
    EXPECT_TRUE(oDevice.PauseChannel(c, true));
    EXPECT_TRUE(oDevice.IsChannelPaused(0));
    EXPECT_TRUE(oDevice.PauseChannel(c, false));
    EXPECT_FALSE(oDevice.IsChannelPaused(c));
    // The music's handle is 0, the value its play callback returned; the sound's is 100.
    EXPECT_EQ(oHost.Take(), (Lines{ "music pause 0", "sound pause 100", "sound resume 100" }));

    // Every sound channel, then the music; false when a sound channel's call fails
    EXPECT_TRUE(oDevice.PauseAllChannels(false));
    Lines a = oHost.Take();
    ASSERT_EQ(a.size(), 16u);
    EXPECT_EQ(a[0], "sound resume 100");
    EXPECT_EQ(a[1], "sound resume -1");
    EXPECT_EQ(a.back(), "music resume 0");
    oDevice.SetExternalSoundPauseCallback(nullptr, nullptr);
    // Each sound channel fails without its callback, yet the walk goes on to the music, so the
    // result is false although the music was paused.
    EXPECT_FALSE(oDevice.PauseAllChannels(true));
    EXPECT_EQ(oHost.Take(), (Lines{ "music pause 0" }));
    EXPECT_FALSE(oDevice.PauseChannel(c, true));

    // Stopping clears the flags and keeps the host handle
    EXPECT_TRUE(oDevice.StopChannel(c));
    EXPECT_FALSE(oDevice.IsChannelPlaying(c));
    // As the old handle stays, it does not tell whether a channel is sounding; the playing flag
    // does.
    EXPECT_EQ(oBackend.GetChannel(c).iHostHandle, 100);
    oDevice.SetExternalSoundStopCallback(nullptr, nullptr);
    EXPECT_FALSE(oDevice.StopChannel(c));
    // False because of the sound channels, but the music is stopped all the same.
    EXPECT_FALSE(oDevice.StopAllChannels());
    EXPECT_EQ(oHost.Take(), (Lines{ "sound stop 100", "music stop 0" }));
    EXPECT_FALSE(oDevice.IsChannelPlaying(0));
    p->Release();
}

TEST_F(ExternalTest, SuspendingWithTheHostsSuspendCallback)
{
    oDevice.SetExternalSoundDeviceSuspendCallback(Host::SuspendDevice, &oHost);
    Start();
    Play(1, 2.0f);
    oHost.Take();
    oDevice.Suspend(true);
    oDevice.Suspend(false);
    EXPECT_EQ(oHost.Take(), (Lines{ "device suspend true", "device suspend false" }));
    // With this callback the host silences its own output, so the back-end sends no pause for the
    // playing channel and leaves its flag alone.
    EXPECT_FALSE(oBackend.GetChannel(1).bPaused);
}

// Four states side by side: a sound playing with handle 100, one paused by the game with 101, one
// stopped with 102, and the music with handle 0.
TEST_F(ExternalTest, SuspendingWithoutItPausesWhatPlaysAndResumesOnlyThat)
{
    Start();
    const int a = Play(1, 2.0f);
    const int b = Play(2, 2.0f);
    const int c = Play(3, 2.0f);
    Music *p = Memory::New<Music>(7, 4.0f);
    ASSERT_EQ(oDevice.Play(p, 1.0f, true, 1.0f, 0.0f), 0);
    ASSERT_TRUE(oDevice.PauseChannel(b, true));                // paused by the game: left alone
    ASSERT_TRUE(oDevice.StopChannel(c));
    oHost.Take();

    oDevice.Suspend(true);
    EXPECT_EQ(oHost.Take(), (Lines{ "sound pause 100", "music pause 0" }));
    // This mark sets a pause made by the suspension apart from one made by the game; resuming goes
    // by it, so the second sound stays paused.
    EXPECT_TRUE(oBackend.GetChannel(a).bPausedBySuspension);
    EXPECT_FALSE(oBackend.GetChannel(b).bPausedBySuspension);
    oDevice.Suspend(false);
    EXPECT_EQ(oHost.Take(), (Lines{ "sound resume 100", "music resume 0" }));
    EXPECT_FALSE(oDevice.IsChannelPaused(a));
    EXPECT_TRUE(oDevice.IsChannelPaused(b));
    EXPECT_FALSE(oDevice.IsChannelPaused(0));

    // Both the sound pause and the sound resume callbacks are needed
    oDevice.SetExternalSoundResumeCallback(nullptr, nullptr);
    // Nothing is paused although the pause callback is still set, because a sound paused now could
    // not be resumed later. The music is left alone too, even with both of its callbacks in place.
    oDevice.Suspend(true);
    oDevice.Suspend(false);
    EXPECT_EQ(oHost.Take(), Lines{ });
    EXPECT_TRUE(oDevice.IsChannelPlaying(a));
    EXPECT_FALSE(oDevice.IsChannelPaused(a));
    p->Release();
}

TEST_F(ExternalTest, LoadsGiveTheHostsIds)
{
    Start();
    // iId is what the host answers, iHandle what the caller's handle must hold afterwards, and
    // aCalls what the host must have been asked.
    struct Case { bool bSound; bool bCallback; int iId; bool bResult; uint32_t iHandle; Lines aCalls; };
    const Case aCases[] = {
        { true, true, 9, true, 9, { "sound load abc" } },
        { true, true, 0, false, 0, { "sound load abc" } },
        { true, false, 9, false, 0, { } },
        { false, true, 12, true, 12, { "music load abc" } },
        { false, true, 0, false, 0, { "music load abc" } },
        { false, false, 12, false, 0, { } },
    };
    for (const Case &c : aCases)
    {
        if (c.bSound) oDevice.SetExternalSoundLoadCallback(c.bCallback ? Host::LoadSound : nullptr, &oHost);
        else          oDevice.SetExternalMusicLoadCallback(c.bCallback ? Host::LoadMusic : nullptr, &oHost);
        oHost.iLoadResult = c.iId;
        // Starts at a value that no case expects, so a failed load has to write 0 and cannot just
        // leave the handle as it was.
        uint32_t h = 77;
        // The host gets the data and its size but not the name: the record reads "abc".
        const bool b = c.bSound ? oDevice.SampleLoad(h, "name", "abc", 3, true, 22050, 1) : oDevice.StreamOpen(h, "name", "abc", 3);
        EXPECT_EQ(b, c.bResult) << c.iId;
        EXPECT_EQ(h, c.iHandle) << c.iId;
        EXPECT_EQ(oHost.Take(), c.aCalls) << c.iId;
    }
    // A size the host's int cannot hold is refused before the host is asked
    oDevice.SetExternalSoundLoadCallback(Host::LoadSound, &oHost);
    uint32_t h = 77;
    // 0x80000000 is 2147483648, one more than a 32-bit int can hold. The handle is cleared on this
    // path as well.
    EXPECT_FALSE(oBackend.SampleLoad(h, "abc", 0x80000000u, false, 0, 0));
    EXPECT_EQ(h, 0u);
    // Lengths are not known; closing handle 0 does nothing
    EXPECT_EQ(oDevice.SampleGetLength(9), 0.0f);
    EXPECT_EQ(oDevice.StreamGetLength(12), 0.0f);
    oDevice.StreamClose(0);
    oDevice.StreamClose(12);
    oDevice.SampleFree(0);
    // Handle 12 is the only one passed on; neither close with 0 reaches the host.
    EXPECT_EQ(oHost.Take(), (Lines{ "music unload 12" }));
}

// A channel is stopped for its sample only while it plays, paused or not. Sample id and host
// handle are not enough, since a stopped channel keeps both and the host may have given the handle
// to another sound.
TEST_F(ExternalTest, FreeingASampleStopsOnlyTheChannelsStillSoundingIt)
{
    Start();
    const int iPlaying = Play(9, 2.0f);                         // host handle 100
    const int iPaused = Play(9, 2.0f);                          // 101
    ASSERT_TRUE(oDevice.PauseChannel(iPaused, true));
    const int iReused = Play(9, 0.5f);                          // 102, ends, its channel taken again below
    const int iStale = Play(9, 2.0f);                           // 103, stopped: keeps its old handle
    const int iEnded = Play(9, 0.5f);                           // 104, ends: handle -1
    // One second ends the two sounds of 0.5 seconds and frees channels 3 and 5; the three of 2
    // seconds go on.
    Step(1.0f);
    ASSERT_TRUE(oDevice.StopChannel(iStale));
    oHost.iNextHandle = 103;                                    // the host hands 103 out again
    // Takes channel 3, the lowest free one, and gets handle 103, which the stopped channel 4 still
    // holds.
    const int iOther = Play(8, 2.0f);
    ASSERT_EQ((std::vector<int>{ iPlaying, iPaused, iReused, iStale, iEnded, iOther }), (std::vector<int>{ 1, 2, 3, 4, 5, 3 }));
    oHost.Take();

    oDevice.SampleFree(9);
    // The stops come before the unload, so the host never drops a sample that is still sounding. A
    // "sound stop 103" for the stale channel would have silenced the other sound.
    EXPECT_EQ(oHost.Take(), (Lines{ "sound stop 100", "sound stop 101", "sound unload 9" }));
    EXPECT_TRUE(oDevice.IsChannelPlaying(iOther));
    EXPECT_FALSE(oDevice.IsChannelPlaying(iPlaying));
    EXPECT_FALSE(oDevice.IsChannelPlaying(iPaused));
}

TEST_F(ExternalTest, CallbacksCanBeSetAndReplacedAtAnyTime)
{
    Start();
    Host oOther;
    // Each callback carries its own user pointer, so only plays move to the second host while the
    // rest stay with the first.
    oDevice.SetExternalSoundPlayCallback(Host::PlaySound, &oOther);
    EXPECT_EQ(Play(1, 1.0f), 1);
    EXPECT_EQ(oOther.Take(), (Lines{ "sound play 1 1 false 1" }));
    EXPECT_EQ(oHost.Take(), Lines{ });
}

TEST(AudioBackendExternal, DriverSevenPlaysThroughTheGlobalExternalBackend)
{
    Host oHost;
    SNDDevice d;
    ASSERT_TRUE(d.SetDriver(SNDDevice::kDriverExternal));
    EXPECT_EQ(d.GetCurrentBackend(), AudioBackend_External::GetInstance());
    EXPECT_STREQ(d.GetCurrentBackend()->GetName(), "External");
    EXPECT_FALSE(d.Init());                                     // no host yet
    d.SetExternalSoundDeviceInitializeCallback(Host::InitializeDevice, &oHost);
    EXPECT_TRUE(d.Init());
    EXPECT_TRUE(d.Shutdown());
    // The registration points to oHost, and the global back-end is shared beyond this test, so it
    // is taken back before oHost is destroyed.
    d.SetExternalSoundDeviceInitializeCallback(nullptr, nullptr);
    // One call in all: the first Init had no host to ask, and the shutdown succeeded without a
    // callback.
    EXPECT_EQ(oHost.Take(), Lines{ "device init" });
}
