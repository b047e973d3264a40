// Sound playback and the channel operations of the sound device: the guards, the sounds volume and
// the spatialization switch in front of the back-end.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::TestSoundDevice;

namespace {

class NamedSound : public SNDSound
{
public:
    NamedSound( ) { SetName(String("S")); }
    void Release( ) override { if (DropReference()) { NamedSound *p = this; Memory::Delete(p); } }
};

typedef std::vector<std::string> Calls;

// Every sound and channel operation once, with the channel given; the answers as text
std::vector<std::string> CallAll( SNDDevice &d, SNDSound *pSound, int c )
{
    const float aPos[3] = { 1.0f, 2.0f, 3.0f };
    std::vector<std::string> a;
    a.push_back(std::to_string(d.Play(pSound, 0.5f, true, 2.0f, 0.25f, true, aPos, 3.0f, 4.0f)));
    a.push_back(std::to_string(d.IsChannelPlaying(c)));
    a.push_back(std::to_string(d.IsChannelPaused(c)));
    d.SetChannelPlaybackProgress(c, 0.75f);
    d.SetSoundChannelVolume(c, 0.5f);
    d.SetChannelPitch(c, 1.5f);
    d.SetChannelLooping(c, true);
    d.SetChannelPosition(c, Vector3(4.0f, 5.0f, 6.0f));
    d.SetChannelRolloffFactor(c, 2.0f);
    d.SetChannelReferenceDistance(c, 8.0f);
    return a;
}

} // namespace

TEST(SNDDeviceSound, GuardsVolumeAndSpatialization)
{
    RecordingAudioBackend oBackend;
    TestSoundDevice d(&oBackend);
    NamedSound *pSound = Memory::New<NamedSound>();

    // Not initialised, suspended, without back-end: nothing reaches the back-end
    for (int iCase = 0; iCase < 3; ++iCase)
    {
        if (iCase == 1) { ASSERT_TRUE(d.Init()); d.SetSuspended(true); }
        if (iCase == 2) { d.SetSuspended(false); d.UseBackend(nullptr); }
        EXPECT_EQ(CallAll(d, pSound, 0), (Calls{ "-1", "0", "0" })) << iCase;
        EXPECT_EQ(oBackend.Take(), Calls{ }) << iCase;
    }
    d.UseBackend(&oBackend);
    // A negative channel or no sound
    EXPECT_EQ(d.Play(nullptr, 1.0f, false, 1.0f, 0.0f, true, nullptr, 0.0f, 1.0f), -1);
    EXPECT_EQ(CallAll(d, pSound, -1), (Calls{ "0", "0", "0" }));
    EXPECT_EQ(oBackend.Take(), (Calls{ "play sound S 0.5 loop 2 0.25 reverb at 1,2,3 rolloff 3 ref 4 -> 0" }));

    // Usable: volumes scaled by the sounds volume, the channel's states from the back-end
    d.SetSoundsVolume(0.5f);
    oBackend.aPaused.insert(0);
    EXPECT_EQ(CallAll(d, pSound, 0), (Calls{ "1", "1", "1" }));
    EXPECT_EQ(oBackend.Take(), (Calls{ "play sound S 0.25 loop 2 0.25 reverb at 1,2,3 rolloff 3 ref 4 -> 1", "set progress 0 0.75",
                                       "volume 0 0.25", "pitch 0 1.5", "looping 0 on", "position 0 4,5,6", "rolloff 0 2", "ref 0 8" }));

    // Without spatialization sounds start without a position and the three spatial setters do nothing
    d.EnableAudioSpatialization(false);
    CallAll(d, pSound, 0);
    EXPECT_EQ(oBackend.Take(), (Calls{ "play sound S 0.25 loop 2 0.25 reverb nowhere rolloff 3 ref 4 -> 2", "set progress 0 0.75",
                                       "volume 0 0.25", "pitch 0 1.5", "looping 0 on" }));
    pSound->Release();
}

TEST(SNDDeviceSound, SilentBackend)
{
    SNDDevice d;
    ASSERT_TRUE(d.SetDriver(SNDDevice::kDriverNULL));
    ASSERT_TRUE(d.Init());
    NamedSound *pSound = Memory::New<NamedSound>();
    EXPECT_EQ(CallAll(d, pSound, 0), (Calls{ "-1", "0", "0" }));
    pSound->Release();
}
