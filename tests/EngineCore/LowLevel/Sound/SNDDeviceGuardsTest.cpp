// The one guard rule of the sound device, operation by operation: not initialised or suspended
// refuses, a negative channel refuses channel operations, spatialization off refuses the three
// spatial setters; what passes reaches the back-end with its volumes scaled, and its answer comes
// back. Also the volume rules, the driver choice and suspension.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::TestSoundDevice;

namespace {

// Journal lines in the order the back-end received its calls. Comparing two of these checks the
// text, the count and the order together, so an extra or swapped call fails as surely as a wrong
// number.
typedef std::vector<std::string> Lines;

// A sound made without any file, whose name S is what the journal prints for it, as in "PlaySound
// S". It brings its own Release: the last dropped reference hands the object back to
// Memory::Delete, the counterpart of the Memory::New that makes it. The music and movie classes
// below follow the same pattern with M and V.
class NamedSound : public SNDSound
{
public:
    NamedSound( ) { SetName(String("S")); }
    void Release( ) override { if (DropReference()) { NamedSound *p = this; Memory::Delete(p); } }
};

class NamedMusic : public SNDMusic
{
public:
    NamedMusic( ) { SetName(String("M")); }
    void Release( ) override { if (DropReference()) { NamedMusic *p = this; Memory::Delete(p); } }
};

class NamedMovie : public MOVMovie
{
public:
    NamedMovie( ) { SetName(String("V")); }
    void Release( ) override { if (DropReference()) { NamedMovie *p = this; Memory::Delete(p); } }
};

// A sound whose decoding ends at the third FinishLoading
class DecodingSound : public NamedSound
{
public:
    // Loading lasts while fewer than three FinishLoading calls have been made. The counter goes up
    // before the comparison, so calls one and two answer false and the third answers true, and
    // from then on IsLoading is false.
    bool IsLoading( ) const override { return iFinishCalls < 3; }
    bool FinishLoading( ) override { return ++iFinishCalls >= 3; }
    int  iFinishCalls = 0;
};

// Formats a float with the back-end's own formatter, so that answers and journal lines spell the
// same number the same way, for instance 0.5 and 2 rather than 0.500000 and 2.000000.
std::string N( float f ) { return RecordingAudioBackend::Num(f); }

// The objects the operations are called with
struct Things
{
    // The three objects are made by the member initialisers and hold their creation reference
    // until the destructor drops it. One set serves all the rows run against a device, so a row
    // must not release them itself.
    NamedSound *pSound = Memory::New<NamedSound>();
    NamedMusic *pMusic = Memory::New<NamedMusic>();
    NamedMovie *pMovie = Memory::New<NamedMovie>();
    SNDStream::AudioBuffer oPCM;
    // These two values identify the stream in the journal: "RegisterPCMStream 22050 2" is
    // frequency, then channel count.
    Things( )  { oPCM.iFrequency = 22050; oPCM.iChannelCount = 2; }
    ~Things( ) { pSound->Release(); pMusic->Release(); pMovie->Release(); }
};

// Who may pass: U no guard, I only initialised, G the guards, C also channel >= 0, S also spatialization
enum Kind { U, I, G, C, S };

// One operation of the device with everything expected of it. The same row is run in every state;
// its kind decides whether the passed or the refused answer applies and whether a journal is
// expected.
struct Row
{
    const char *pName;
    Kind        eKind;
    // The last argument is the channel, 2 or -1 depending on the state. Rows that take no channel
    // ignore it. Operations returning nothing answer with an empty text, so for them the journal
    // is the real check.
    std::function<std::string( SNDDevice &, Things &, int )> fCall;    // the answer as text
    std::string sPassed, sRefused;                                      // answers
    Lines       aJournal;                                               // with channel 2, when passed
    // The one-line default means "same as aJournal". An empty list could not mark that, because it
    // is itself a valid expectation: no call at all.
    Lines       aJournalWithoutSpatialization = { "unused" };           // when it differs
};

std::string B( bool b ) { return b ? "true" : "false"; }

// The rows run top to bottom on one device, so their order matters. Play sound takes channel 5 and
// Play music then gets 6. Mute then unmute expects the initial master volume 0.5 to return, so it
// must precede the row that stores 0.8. Reset answers false whether passed or refused, since its
// capture step answers false here; its journal tells the two apart.
std::vector<Row> Rows( )
{
    return {
        { "Play sound", G, []( SNDDevice &d, Things &t, int ) {
              // The volume arrives as 0.5 times the sounds volume 0.25, which is 0.125. With
              // spatialization off the play still passes, but the position is withheld and the
              // journal says "nowhere", while the last two distances 3 and 4 go through unchanged.
              // That is why this row has kind G and a second journal.
              const float p[3] = { 1.0f, 2.0f, 3.0f };
              return std::to_string(d.Play(t.pSound, 0.5f, true, 2.0f, 0.25f, true, p, 3.0f, 4.0f)); },
          "5", "-1", { "PlaySound S 0.125 loop 2 0.25 reverb 1,2,3 3 4 -> 5" },
          { "PlaySound S 0.125 loop 2 0.25 reverb nowhere 3 4 -> 5" } },
        { "Play music", G, []( SNDDevice &d, Things &t, int ) { return std::to_string(d.Play(t.pMusic, 0.5f, true, 1.0f, 0.5f)); },
          "6", "-1", { "PlayMusic M 0.25 loop 1 0.5 -> 6" } },
        { "IsChannelPlaying", C, []( SNDDevice &d, Things &, int c ) { return B(d.IsChannelPlaying(c)); },
          "true", "false", { "IsChannelPlaying 2 -> true" } },
        { "IsChannelPaused", C, []( SNDDevice &d, Things &, int c ) { return B(d.IsChannelPaused(c)); },
          "true", "false", { "IsChannelPaused 2 -> true" } },
        { "GetChannelPlaybackProgress", C, []( SNDDevice &d, Things &, int c ) { return N(d.GetChannelPlaybackProgress(c)); },
          "0.5", "0", { "GetChannelPlaybackProgress 2 -> 0.5" } },
        { "SetChannelPlaybackProgress", C, []( SNDDevice &d, Things &, int c ) { d.SetChannelPlaybackProgress(c, 0.75f); return ""; },
          "", "", { "SetChannelPlaybackProgress 2 0.75" } },
        { "PauseChannel", C, []( SNDDevice &d, Things &, int c ) { return B(d.PauseChannel(c, false)); },
          "true", "false", { "PauseChannel 2 false -> true" } },
        { "PauseAllChannels", G, []( SNDDevice &d, Things &, int ) { return B(d.PauseAllChannels(true)); },
          "true", "false", { "PauseAllChannels true -> true" } },
        { "SetChannelPitch", C, []( SNDDevice &d, Things &, int c ) { d.SetChannelPitch(c, 1.5f); return ""; },
          "", "", { "SetChannelPitch 2 1.5" } },
        { "SetChannelLooping", C, []( SNDDevice &d, Things &, int c ) { d.SetChannelLooping(c, true); return ""; },
          "", "", { "SetChannelLooping 2 true" } },
        { "SetChannelPosition", S, []( SNDDevice &d, Things &, int c ) { d.SetChannelPosition(c, Vector3(4.0f, 5.0f, 6.0f)); return ""; },
          "", "", { "SetChannelPosition 2 4,5,6" } },
        { "SetChannelRolloffFactor", S, []( SNDDevice &d, Things &, int c ) { d.SetChannelRolloffFactor(c, 2.0f); return ""; },
          "", "", { "SetChannelRolloffFactor 2 2" } },
        { "SetChannelReferenceDistance", S, []( SNDDevice &d, Things &, int c ) { d.SetChannelReferenceDistance(c, 8.0f); return ""; },
          "", "", { "SetChannelReferenceDistance 2 8" } },
        { "SetGlobalReverbPropertiesByPreset", G, []( SNDDevice &d, Things &, int ) { return B(d.SetGlobalReverbPropertiesByPreset(SNDDevice::kReverbPresetRoom)); },
          "true", "false", { "SetGlobalReverbPropertiesByPreset 3 -> true" } },
        { "SetGlobalReverbLevel", G, []( SNDDevice &d, Things &, int ) { d.SetGlobalReverbLevel(0.5f); return ""; },
          "", "", { "SetGlobalReverbLevel 0.5" } },
        { "Mute then unmute", G, []( SNDDevice &d, Things &, int ) { d.Mute(true); const bool b = d.IsMuted(); d.Mute(false); return B(b); },
          "true", "false", { "SetMasterVolume 0", "SetMasterVolume 0.5" } },
        { "SetMasterVolume", G, []( SNDDevice &d, Things &, int ) { d.SetMasterVolume(0.8f); return N(d.GetMasterVolume()); },
          "0.8", "0.5", { "SetMasterVolume 0.8" } },
        { "SetAllChannelsVolume", G, []( SNDDevice &d, Things &, int ) { d.SetAllChannelsVolume(0.5f); return ""; },
          "", "", { "SetAllChannelsVolume 0.5" } },
        { "SetMusicChannelVolume", C, []( SNDDevice &d, Things &, int c ) { d.SetMusicChannelVolume(c, 0.5f); return ""; },
          "", "", { "SetChannelVolume 2 0.25" } },
        { "SetSoundChannelVolume", C, []( SNDDevice &d, Things &, int c ) { d.SetSoundChannelVolume(c, 0.5f); return ""; },
          "", "", { "SetChannelVolume 2 0.125" } },
        { "RegisterMovie", G, []( SNDDevice &d, Things &t, int ) { return B(d.RegisterMovie(t.pMovie)); },
          "true", "false", { "RegisterMovie V -> true" } },
        { "GetMovieQueuedTime", G, []( SNDDevice &d, Things &t, int ) { return N(d.GetMovieQueuedTime(t.pMovie)); },
          "1.5", "0", { "GetMovieQueuedTime V -> 1.5" } },
        { "UnregisterMovie", G, []( SNDDevice &d, Things &t, int ) { d.UnregisterMovie(t.pMovie); return ""; },
          "", "", { "UnregisterMovie V" } },
        { "RegisterPCMStream", G, []( SNDDevice &d, Things &t, int ) { return B(d.RegisterPCMStream(&t.oPCM)); },
          "true", "false", { "RegisterPCMStream 22050 2 -> true" } },
        { "UnregisterPCMStream", G, []( SNDDevice &d, Things &t, int ) { d.UnregisterPCMStream(&t.oPCM); return ""; },
          "", "", { "UnregisterPCMStream 22050 2" } },
        { "SampleLoad", G, []( SNDDevice &d, Things &, int ) {
              // 77 is a marker: a refused load must leave the caller's handle untouched, giving
              // "false 77", while a successful one overwrites it with the back-end's 1.
              uint32_t h = 77;
              const bool b = d.SampleLoad(h, "name", "abcd", 4, true, 22050, 1);
              return B(b) + " " + std::to_string(h); },
          "true 1", "false 77", { "SampleLoad 4 raw 22050 1 -> true 1" } },
        { "SampleGetLength", G, []( SNDDevice &d, Things &, int ) { return N(d.SampleGetLength(1)); },
          "2", "0", { "SampleGetLength 1 -> 2" } },
        { "SampleFree", G, []( SNDDevice &d, Things &, int ) { d.SampleFree(1); return ""; },
          "", "", { "SampleFree 1" } },
        { "StreamOpen", G, []( SNDDevice &d, Things &, int ) {
              // The same marker as for SampleLoad, showing that a refused open does not write the
              // handle.
              uint32_t h = 77;
              const bool b = d.StreamOpen(h, "name", "abc", 3);
              return B(b) + " " + std::to_string(h); },
          "true 1", "false 77", { "StreamOpen 3 -> true 1" } },
        { "StreamGetLength", G, []( SNDDevice &d, Things &, int ) { return N(d.StreamGetLength(1)); },
          "4", "0", { "StreamGetLength 1 -> 4" } },
        { "StreamGetCursor", G, []( SNDDevice &d, Things &, int ) { return N(d.StreamGetCursor(1)); },
          "3", "0", { "StreamGetCursor 1 -> 3" } },
        { "StreamClose", G, []( SNDDevice &d, Things &, int ) { d.StreamClose(1); return ""; },
          "", "", { "StreamClose 1" } },
        { "Update", G, []( SNDDevice &d, Things &, int ) {
              // One update makes two back-end calls, the listener first and then the poll for
              // captured samples. The poll happens although no capture was started, and its false
              // answer is expected here.
              d.Update(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f)); return ""; },
          "", "", { "UpdateListener 1,2,3 0,0,-1 0,1,0", "GetCapturedData -> false" } },
        { "StopChannel", C, []( SNDDevice &d, Things &, int c ) { return B(d.StopChannel(c)); },
          "true", "false", { "StopChannel 2 -> true" } },
        { "StopAllChannels", G, []( SNDDevice &d, Things &, int ) { return B(d.StopAllChannels()); },
          "true", "false", { "StopAllChannels -> true" } },
        { "Reset", G, []( SNDDevice &d, Things &, int ) { return B(d.Reset()); },
          "false", "false", { "StopAllChannels -> true", "EnableAudioCapture false 11025 -> false 11025",
                              "SetGlobalReverbPropertiesByPreset 0 -> true", "SetGlobalReverbLevel 0" } },
        // Only the initialised flag: suspension does not matter, nothing reaches the back-end
        { "SetMusicsVolume", I, []( SNDDevice &d, Things &, int ) { d.SetMusicsVolume(0.3f); return N(d.GetMusicsVolume()); },
          "0.3", "1", { } },
        { "SetSoundsVolume", I, []( SNDDevice &d, Things &, int ) { d.SetSoundsVolume(0.3f); return N(d.GetSoundsVolume()); },
          "0.3", "1", { } },
        // No guard
        { "GetCaps and GetDriver", U, []( SNDDevice &d, Things &, int ) {
              // The 7 is the driver chosen with UseDriver before the rows run; both getters answer
              // even on a device that was not initialised.
              return B(d.GetCaps() == &d.oCaps) + " " + std::to_string(d.GetDriver()); },
          "true 7", "true 7", { } },
        { "SetAudioBackend and the plug-in slots", U, []( SNDDevice &d, Things &, int ) {
              return B(d.SetAudioBackend(nullptr)) + " " + std::to_string(d.GetAudioBackendCount()); },
          "true 0", "true 0", { } },
        { "EnableAudioSpatialization", U, []( SNDDevice &d, Things &, int ) {
              // Leaves spatialization switched on, whatever it was before. In the state that tests
              // it switched off, this row must therefore stay after the spatial setters and Play
              // sound, or those would run with it on again.
              d.EnableAudioSpatialization(false); const bool b = d.IsAudioSpatializationEnabled(); d.EnableAudioSpatialization(true);
              return B(b) + " " + B(d.IsAudioSpatializationEnabled()); },
          "false true", "false true", { } },
    };
}

} // namespace

TEST(SNDDeviceGuards, EveryOperationFollowsTheOneGuardRule)
{
    // The order carries meaning: each state after the first clears the obstacle of the one before,
    // so the kinds can be tested with >=. A negative channel, for example, still lets kind G
    // through but stops C and S.
    enum State { kNotInitialised, kSuspended, kNegativeChannel, kSpatializationOff, kAllowed };
    const char *aStateNames[] = { "not initialised", "suspended", "negative channel", "spatialization off", "allowed" };
    auto Passes = []( Kind k, State s ) {
        switch (k)
        {
            case U: return true;
            // Suspension does not stop this kind, so in the suspended state SetMusicsVolume still
            // answers 0.3.
            case I: return s != kNotInitialised;
            case G: return s >= kNegativeChannel;
            case C: return s >= kSpatializationOff;
            case S: return s == kAllowed;
        }
        return false;
    };

    for (int iState = kNotInitialised; iState <= kAllowed; ++iState)
    {
        const State s = State(iState);
        // Back-end and device are new for each state, so volumes, mute and channels left by one
        // pass cannot reach the next. The back-end is declared before the device that holds its
        // address, and so is destroyed after it.
        RecordingAudioBackend b;
        b.iNextChannel = 5;
        b.aPlaying = { 2 };
        b.aPaused = { 2 };
        // The prepared answers all differ: progress 0.5, cursor 3, queued time 1.5, sample length
        // 2, stream length 4. A getter wired to the wrong back-end call would show the wrong
        // number.
        b.fProgress = 0.5f;
        b.fCursor = 3.0f;
        b.fMovieQueuedTime = 1.5f;
        b.fSampleLength = 2.0f;
        b.fStreamLength = 4.0f;
        TestSoundDevice d(&b);
        // Has to come before Init, since a device refuses a change of driver once initialised.
        d.UseDriver(SNDDevice::kDriverExternal);
        // An uninitialised device would refuse these volumes. It keeps its initial 1, which is the
        // refused answer in the SetMusicsVolume and SetSoundsVolume rows. The values 0.5 and 0.25
        // differ so that a music volume scaled by the sounds factor is noticed.
        if (s != kNotInitialised)
        {
            ASSERT_TRUE(d.Init());
            d.SetMusicsVolume(0.5f);
            d.SetSoundsVolume(0.25f);
        }
        // Sets the state directly, because Suspend would do nothing on a device without the
        // bCanSuspend capability.
        if (s == kSuspended) d.SetSuspended(true);
        if (s == kSpatializationOff) d.EnableAudioSpatialization(false);
        const int iChannel = s == kNegativeChannel ? -1 : 2;
        // Discards the line written by Init, so the first row starts from an empty journal.
        b.TakeJournal();

        Things t;
        for (const Row &r : Rows())
        {
            const bool bPasses = Passes(r.eKind, s);
            const std::string sAnswer = r.fCall(d, t, iChannel);
            Lines aExpected;
            if (bPasses && r.eKind != I && r.eKind != U)
                aExpected = (s == kSpatializationOff && r.aJournalWithoutSpatialization != Lines{ "unused" }) ? r.aJournalWithoutSpatialization : r.aJournal;
            EXPECT_EQ(sAnswer, bPasses ? r.sPassed : r.sRefused) << r.pName << ", " << aStateNames[s];
            // Taking the journal also empties it, so each row is compared with its own calls
            // alone.
            EXPECT_EQ(b.TakeJournal(), aExpected) << r.pName << ", " << aStateNames[s];
        }
    }
}

TEST(SNDDeviceGuards, APlayWaitsForASoundStillDecoding)
{
    RecordingAudioBackend b;
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    DecodingSound *p = Memory::New<DecodingSound>();
    // One Play call drives FinishLoading until it answers true, three calls here, and then starts
    // the sound once. The 0 is the first channel the back-end hands out, a valid answer; refusal
    // is -1.
    EXPECT_EQ(d.Play(p, 1.0f, false, 1.0f, 0.0f, false, nullptr, 1.0f, 1.0f), 0);
    EXPECT_EQ(p->iFinishCalls, 3);
    EXPECT_EQ(b.CountJournal("PlaySound"), 1u);
    // Decoded: played at once
    EXPECT_EQ(d.Play(p, 1.0f, false, 1.0f, 0.0f, false, nullptr, 1.0f, 1.0f), 1);
    EXPECT_EQ(p->iFinishCalls, 3);
    // Refused plays never wait
    DecodingSound *q = Memory::New<DecodingSound>();
    d.SetSuspended(true);
    // The guards come before the wait: a refused play returns at once and leaves the decoding
    // where it was, with zero FinishLoading calls.
    EXPECT_EQ(d.Play(q, 1.0f, false, 1.0f, 0.0f, false, nullptr, 1.0f, 1.0f), -1);
    EXPECT_EQ(q->iFinishCalls, 0);
    p->Release();
    q->Release();
}

TEST(SNDDeviceGuards, MasterVolumeAndMuteWorkTogether)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *pName;
        // Takes the base class, but the suspended case casts down to TestSoundDevice. That holds
        // because the loop below passes a TestSoundDevice; a plain SNDDevice must not be given to
        // these functions.
        std::function<void( SNDDevice & )> fRun;
        float fMaster;
        bool bMuted;
        Lines aJournal;
    };
    // Where a case expects 0.5, that is the initial master volume left alone. In the
    // stored-while-muted case, muting sends 0, storing 0.3 sends nothing, and unmuting sends 0.3,
    // hence two journal lines rather than three.
    const Case aCases[] = {
        { "above 1", []( SNDDevice &d ) { d.SetMasterVolume(1.5f); }, 1.0f, false, { "SetMasterVolume 1" } },
        { "below 0", []( SNDDevice &d ) { d.SetMasterVolume(-0.5f); }, 0.0f, false, { "SetMasterVolume 0" } },
        { "NaN", [=]( SNDDevice &d ) { d.SetMasterVolume(fNaN); }, 0.0f, false, { "SetMasterVolume 0" } },
        { "stored while muted, applied by unmuting", []( SNDDevice &d ) { d.Mute(true); d.SetMasterVolume(0.3f); d.Mute(false); },
          0.3f, false, { "SetMasterVolume 0", "SetMasterVolume 0.3" } },
        { "mute twice", []( SNDDevice &d ) { d.Mute(true); d.Mute(true); }, 0.5f, true, { "SetMasterVolume 0" } },
        { "unmute when not muted", []( SNDDevice &d ) { d.Mute(false); }, 0.5f, false, { } },
        { "refused while suspended", []( SNDDevice &d ) { static_cast<TestSoundDevice &>(d).SetSuspended(true); d.Mute(true); d.SetMasterVolume(0.9f); },
          0.5f, false, { } },
    };
    for (const Case &c : aCases)
    {
        RecordingAudioBackend b;
        TestSoundDevice d(&b);
        ASSERT_TRUE(d.Init());
        b.TakeJournal();
        c.fRun(d);
        EXPECT_EQ(d.GetMasterVolume(), c.fMaster) << c.pName;
        EXPECT_EQ(d.IsMuted(), c.bMuted) << c.pName;
        EXPECT_EQ(b.TakeJournal(), c.aJournal) << c.pName;
    }
}

TEST(SNDDeviceGuards, MusicsAndSoundsVolumesReadNaNAsZeroAndScaleOnlyLaterCalls)
{
    RecordingAudioBackend b;
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    d.SetMusicsVolume(std::numeric_limits<float>::quiet_NaN());
    d.SetSoundsVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(d.GetMusicsVolume(), 0.0f);
    EXPECT_EQ(d.GetSoundsVolume(), 0.0f);
    // Only the sounds volume is raised again; the musics volume stays at the 0 that NaN became, so
    // the two channel calls below must give different results.
    d.SetSoundsVolume(0.5f);
    b.TakeJournal();
    // Sound channel 3 gets 0.5 times 0.5, which is 0.25, and music channel 4 gets 0.5 times 0,
    // which is 0. SetAllChannelsVolume is scaled by neither factor and passes 0.5 on as it is.
    d.SetSoundChannelVolume(3, 0.5f);
    d.SetMusicChannelVolume(4, 0.5f);
    d.SetAllChannelsVolume(0.5f);
    EXPECT_EQ(b.TakeJournal(), (Lines{ "SetChannelVolume 3 0.25", "SetChannelVolume 4 0", "SetAllChannelsVolume 0.5" }));
}

TEST(SNDDeviceGuards, TheDriverIsChosenOnlyBeforeInitialisation)
{
    SNDDevice d;
    struct Case { uint32_t iDriver; bool bTaken; const char *pBackend; };
    EXPECT_STREQ(d.GetCurrentBackend()->GetName(), "OpenAL");
    // The cases run in sequence on one device. The refused values 0 and 2 must leave the choice
    // made just before them, so OpenAL from the third case is still expected after both.
    const Case aCases[] = { { 7, true, "External" }, { 13, true, "NULL" }, { 1, true, "OpenAL" }, { 0, false, "OpenAL" }, { 2, false, "OpenAL" } };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(d.SetDriver(SNDDevice::Driver(c.iDriver)), c.bTaken) << c.iDriver;
        EXPECT_STREQ(d.GetCurrentBackend()->GetName(), c.pBackend) << c.iDriver;
    }
    EXPECT_EQ(d.GetDriver(), SNDDevice::kDriverOpenAL);
    EXPECT_EQ(d.GetXAudio2(), nullptr);

    RecordingAudioBackend b;
    TestSoundDevice t(&b);
    ASSERT_TRUE(t.Init());
    // The NULL driver was accepted above before initialisation, so the refusal here comes from the
    // initialised state. Neither the driver number nor the back-end in use may change.
    EXPECT_FALSE(t.SetDriver(SNDDevice::kDriverNULL));
    EXPECT_EQ(t.GetDriver(), SNDDevice::kDriverOpenAL);
    EXPECT_EQ(t.GetCurrentBackend(), &b);
}

TEST(SNDDeviceGuards, InitAndShutdownGoThroughTheBackend)
{
    RecordingAudioBackend b;
    // A failed Init leaves the device uninitialised, so the same device can try again below once
    // the back-end is set to succeed.
    b.bInitResult = false;
    TestSoundDevice d(&b);
    EXPECT_FALSE(d.Init());
    EXPECT_FALSE(d.IsInitialized());

    // Init fills the capabilities through the back-end
    b.bInitResult = true;
    SNDDevice::Caps oCaps;
    oCaps.iMaxChannels = 16;
    oCaps.bCanSuspend = true;
    oCaps.bMusicFromMemory = true;
    b.oInitCaps = oCaps;
    b.iMusicChannels = 1;
    EXPECT_TRUE(d.Init());
    // A repeated Init answers true without asking the back-end again: the journal holds one failed
    // and one successful line for the three calls.
    EXPECT_TRUE(d.Init());
    EXPECT_EQ(d.GetCaps()->iMaxChannels, 16u);
    EXPECT_EQ(d.GetCaps()->iMusicChannels, 1u);
    EXPECT_TRUE(d.GetCaps()->bCanSuspend);
    EXPECT_TRUE(d.GetCaps()->bMusicFromMemory);
    EXPECT_EQ(b.TakeJournal(), (Lines{ "Init -> false", "Init -> true" }));

    // Shutdown: capture off unless suspended, then the back-end's
    EXPECT_TRUE(d.Shutdown());
    // A second Shutdown likewise answers true and adds nothing to the journal. The device can be
    // initialised again afterwards.
    EXPECT_TRUE(d.Shutdown());
    EXPECT_EQ(b.TakeJournal(), (Lines{ "EnableAudioCapture false 11025 -> false 11025", "Shutdown -> true" }));
    ASSERT_TRUE(d.Init());
    // Takes effect because Init has filled in bCanSuspend from the prepared capabilities. The
    // journal is then emptied, so that the Shutdown line stands alone and shows that the capture
    // step was skipped.
    d.Suspend(true);
    b.TakeJournal();
    EXPECT_TRUE(d.Shutdown());
    EXPECT_EQ(b.TakeJournal(), (Lines{ "Shutdown -> true" }));
}

TEST(SNDDeviceGuards, SuspendActsOnlyWithTheCapabilityAndAChange)
{
    std::vector<std::string> aLog;
    // The callback is a lambda without captures, so it cannot reach the local aLog; a static
    // pointer can be used without capturing. It is assigned in a separate statement because a
    // static initialiser runs once, and a repeated run of the test has a new aLog.
    static std::vector<std::string> *pLog;
    pLog = &aLog;
    Log::SetMessageCallback([]( int iCategory, const char *p ) { pLog->push_back(std::to_string(iCategory) + " " + p); });

    RecordingAudioBackend b;
    TestSoundDevice d(&b);
    d.Suspend(true);                                            // not initialised
    ASSERT_TRUE(d.Init());
    d.Suspend(true);                                            // cannot suspend
    EXPECT_FALSE(d.IsSuspended());
    // Granted after Init, since Init fills in the capabilities and this test needs the device to
    // lack this one for the call just above.
    d.oCaps.bCanSuspend = true;
    d.Suspend(false);                                           // no change
    d.Suspend(true);
    d.Suspend(true);
    EXPECT_TRUE(d.IsSuspended());
    EXPECT_TRUE(b.bSuspended);
    d.Suspend(false);
    // Unhooked before the test ends, because the callback writes through pLog into a local vector
    // that is gone afterwards.
    Log::SetMessageCallback(nullptr);
    EXPECT_FALSE(d.IsSuspended());
    // Of the six Suspend calls, two reach the back-end. The calls before Init, without the
    // capability, and those asking for the current state leave neither a journal line nor a log
    // message.
    EXPECT_EQ(b.TakeJournal(), (Lines{ "Init -> true", "Suspend true", "Suspend false" }));
    EXPECT_EQ(aLog, (Lines{ "7 Audio device suspended", "7 Audio device resumed" }));
}

TEST(SNDDeviceGuards, DistanceFormulas)
{
    struct Case { float fDistance, fRolloff, fReference, fGain; };
    // The rows fit gain = reference / (reference + rolloff * (distance - reference)). For the last
    // one that is 10 / (10 + 2 * 20) = 0.2. The second sits at the reference distance, where the
    // gain is 1 whatever the rolloff.
    const Case aCases[] = { { 10.0f, 1.0f, 1.0f, 0.1f }, { 1.0f, 3.0f, 1.0f, 1.0f }, { 5.0f, 0.5f, 2.0f, 2.0f / 3.5f }, { 30.0f, 2.0f, 10.0f, 0.2f } };
    for (const Case &c : aCases)
    {
        EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceGainFromDistance(c.fDistance, c.fRolloff, c.fReference), c.fGain) << c.fDistance;
        // The inverse must lead back to the distance: reference + (reference / gain - reference) /
        // rolloff, for the last row 10 + (50 - 10) / 2 = 30.
        EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceDistanceFromGain(c.fGain, c.fRolloff, c.fReference), c.fDistance) << c.fDistance;
    }
    // The gain is floored at 1e-6, NaN included
    const float fFar = 1.0f + (1.0f / 1e-6f - 1.0f);
    // A gain of 0 would mean an infinite distance; the floor turns it into about one million with
    // rolloff and reference 1. NaN compares false with every number, so a change to how the floor
    // is tested can easily let it through.
    EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceDistanceFromGain(0.0f, 1.0f, 1.0f), fFar);
    EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceDistanceFromGain(-1.0f, 1.0f, 1.0f), fFar);
    EXPECT_FLOAT_EQ(SNDDevice::ComputeSourceDistanceFromGain(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f), fFar);
}
