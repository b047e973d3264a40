// The silent back-end's answers, through the sound device on driver 13.
#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Puts one sound device on its NULL driver and compares what each call answers, turned into text,
// with the string listed beside it. The two local classes give the sound and the music a Release
// that deletes them through Memory. The table's rows run in order on the same device and share the
// sound, music, movie and PCM buffer, which the lambdas capture by reference and which must
// therefore outlive the loop. Capture is then asked of the back-end directly, and the device is
// shut down before the shared objects are released.
class Sound : public SNDSound
{
public:
    void Release( ) override { if (DropReference()) { Sound *p = this; Memory::Delete(p); } }
};

class Music : public SNDMusic
{
public:
    void Release( ) override { if (DropReference()) { Music *p = this; Memory::Delete(p); } }
};

std::string B( bool b ) { return b ? "true" : "false"; }
// std::to_string prints six decimals, so 0.25 becomes "0.250000" and a difference beyond the sixth
// decimal goes unnoticed.
std::string N( float f ) { return std::to_string(f); }

} // namespace

TEST(AudioBackendNULL, AnswersEveryOperationSilently)
{
    SNDDevice d;
    ASSERT_TRUE(d.SetDriver(SNDDevice::kDriverNULL));
    EXPECT_STREQ(d.GetCurrentBackend()->GetName(), "NULL");
    ASSERT_TRUE(d.Init());
    const SNDDevice::Caps &c = *d.GetCaps();                            // untouched
    // One sum stands for six counters: it is 0 when all of them are, but a failure does not tell
    // which one was set.
    EXPECT_EQ(c.iMaxChannels + c.aCounts[0] + c.aCounts[1] + c.aCounts[2] + c.aCounts[3] + c.iMusicChannels, 0u);
    EXPECT_FALSE(c.bCaptureSupported || c.bCanSuspend || c.bMusicFromMemory || c.bBackendDecodesSounds || c.bEFXSupported
                 || c.aEAXSupported[0] || c.aEAXSupported[1] || c.aEAXSupported[2] || c.aEAXSupported[3] || c.bASASupported);

    Sound *pSound = Memory::New<Sound>();
    Music *pMusic = Memory::New<Music>();
    MOVMovie *pMovie = nullptr;
    ASSERT_TRUE(MOVMovie::Create(&pMovie));
    SNDStream::AudioBuffer oPCM;
    const float aPos[3] = { 1.0f, 2.0f, 3.0f };

    // Answers are kept as text so that a flag, a number or a pair such as "true 0" fits one
    // column. Building the table calls nothing: fCall runs in the loop below.
    struct Row { const char *pName; std::function<std::string( )> fCall; std::string sAnswer; };
    const Row aRows[] = {
        { "Play sound", [&] { return std::to_string(d.Play(pSound, 1.0f, false, 1.0f, 0.0f, true, aPos, 1.0f, 1.0f)); }, "-1" },
        { "Play music", [&] { return std::to_string(d.Play(pMusic, 1.0f, true, 1.0f, 0.0f)); }, "-1" },
        { "RegisterMovie", [&] { return B(d.RegisterMovie(pMovie)); }, "false" },
        { "GetMovieQueuedTime", [&] { return N(d.GetMovieQueuedTime(pMovie)); }, N(0.0f) },
        { "RegisterPCMStream", [&] { return B(d.RegisterPCMStream(&oPCM)); }, "false" },
        { "IsChannelPlaying", [&] { return B(d.IsChannelPlaying(3)); }, "false" },
        { "IsChannelPaused", [&] { return B(d.IsChannelPaused(3)); }, "false" },
        { "GetChannelPlaybackProgress", [&] { return N(d.GetChannelPlaybackProgress(3)); }, N(0.0f) },
        { "PauseAllChannels", [&] { return B(d.PauseAllChannels(true)); }, "true" },
        { "PauseChannel", [&] { return B(d.PauseChannel(3, true)); }, "true" },
        { "StopAllChannels", [&] { return B(d.StopAllChannels()); }, "true" },
        { "StopChannel", [&] { return B(d.StopChannel(3)); }, "true" },
        { "SampleLoad: handle untouched", [&] { uint32_t h = 0; const bool b = d.SampleLoad(h, "n", "abc", 3, false, 0, 0); return B(b) + " " + std::to_string(h); }, "true 0" },
        { "SampleLoad keeps a set handle", [&] { uint32_t h = 5; d.SampleLoad(h, "n", "abc", 3, true, 22050, 1); return std::to_string(h); }, "5" },
        { "SampleGetLength", [&] { return N(d.SampleGetLength(5)); }, N(0.0f) },
        { "StreamOpen: handle untouched", [&] { uint32_t h = 0; const bool b = d.StreamOpen(h, "n", "M", 1); return B(b) + " " + std::to_string(h); }, "true 0" },
        { "StreamGetLength", [&] { return N(d.StreamGetLength(5)); }, N(0.0f) },
        { "StreamGetCursor", [&] { return N(d.StreamGetCursor(5)); }, N(0.0f) },
        { "SetGlobalReverbPropertiesByPreset", [&] { return B(d.SetGlobalReverbPropertiesByPreset(SNDDevice::kReverbPresetConcertHall)); }, "false" },
        { "Reset", [&] { return B(d.Reset()); }, "false" },
        { "the setters do nothing", [&] {
              // These calls have no answer to compare; the row passes when they all return and the
              // master volume set among them, 0.25, reads back from the device.
              d.UnregisterMovie(pMovie); d.UnregisterPCMStream(&oPCM); d.SetChannelPosition(3, Vector3(1.0f, 2.0f, 3.0f));
              d.SetChannelRolloffFactor(3, 1.0f); d.SetChannelReferenceDistance(3, 1.0f); d.SetChannelPlaybackProgress(3, 0.5f);
              d.SetMasterVolume(0.25f); d.SetAllChannelsVolume(0.5f); d.SetSoundChannelVolume(3, 0.5f); d.SetMusicChannelVolume(3, 0.5f);
              d.SetChannelPitch(3, 2.0f); d.SetChannelLooping(3, true); d.SampleFree(5); d.StreamClose(5); d.SetGlobalReverbLevel(0.5f);
              d.Update(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
              return N(d.GetMasterVolume()); }, N(0.25f) },
    };
    // The rows run in table order, so what one row does to the device is in place for the next.
    for (const Row &r : aRows) EXPECT_EQ(r.fCall(), r.sAnswer) << r.pName;

    // Passed as a variable because the back-end can change it: a refused capture has to leave
    // 11025 as it was.
    uint32_t iFrequency = 11025;
    EXPECT_FALSE(d.GetCurrentBackend()->EnableAudioCapture(true, iFrequency));
    EXPECT_EQ(iFrequency, 11025u);
    // Shutdown comes first, while the sound, music and movie that were handed to the device still
    // exist.
    EXPECT_TRUE(d.Shutdown());
    pSound->Release();
    pMusic->Release();
    pMovie->Release();
}
