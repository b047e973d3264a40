/*
 * Checks how the sound device treats music and channel calls before they reach a back-end. CallAll
 * runs one fixed series of calls and collects the answers as text, while RecordingAudioBackend
 * notes the calls that got through, so a test can compare both sides of the device. The first test
 * walks one device through its unusable states and then a usable one, so its steps depend on their
 * order. The second runs the same series on the NULL driver.
 */
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::TestSoundDevice;

namespace {

class NamedMusic : public SNDMusic
{
public:
    // The name M shows up in the recorded play line.
    NamedMusic( ) { SetName(String("M")); iStreamHandle = 7; }
    // Deletes only when DropReference answers true, with Memory::Delete as the counterpart of the
    // Memory::New in the tests.
    void Release( ) override { if (DropReference()) { NamedMusic *p = this; Memory::Delete(p); } }
};

typedef std::vector<std::string> Calls;

// Every music and channel operation once, with the channel given
void CallAll( SNDDevice &d, SNDMusic *pMusic, int iChannel, std::vector<std::string> &aResults )
{
    // Eight calls give six answers: the two void setters add nothing, so their effect can only be
    // seen in the back-end's record.
    aResults.push_back(std::to_string(d.Play(pMusic, 0.5f, true, 1.0f, 0.25f)));
    aResults.push_back(std::to_string(d.StopChannel(iChannel)));
    aResults.push_back(std::to_string(d.PauseChannel(iChannel, true)));
    d.SetMusicChannelVolume(iChannel, 0.5f);
    aResults.push_back(RecordingAudioBackend::Num(d.GetChannelPlaybackProgress(iChannel)));
    aResults.push_back(std::to_string(d.SetGlobalReverbPropertiesByPreset(3)));
    d.SetGlobalReverbLevel(0.5f);
    aResults.push_back(RecordingAudioBackend::Num(d.StreamGetCursor(7)));
}

} // namespace

TEST(SNDDeviceMusic, GuardsAndMusicVolume)
{
    RecordingAudioBackend oBackend;
    oBackend.fProgress = 0.5f;
    oBackend.fCursor = 3.0f;
    // The back-end is declared before the device that points at it, so it is destroyed after it.
    TestSoundDevice d(&oBackend);
    NamedMusic *pMusic = Memory::New<NamedMusic>();

    // Not initialised, suspended, without back-end, with a negative channel: nothing reaches the back-end
    for (int iCase = 0; iCase < 3; ++iCase)
    {
        // The cases build on each other: case 0 is the untouched device, case 1 initialises and
        // suspends it, and case 2 resumes it but takes the back-end away.
        if (iCase == 1) { ASSERT_TRUE(d.Init()); d.SetSuspended(true); }
        if (iCase == 2) { d.SetSuspended(false); d.UseBackend(nullptr); }
        std::vector<std::string> aResults;
        CallAll(d, pMusic, 2, aResults);
        EXPECT_EQ(aResults, (std::vector<std::string>{ "-1", "0", "0", "0", "0", "0" })) << iCase;
        EXPECT_EQ(oBackend.Take(), Calls{ }) << iCase;
        // The reverb level leaves no text line in the record, so it needs a counter of its own.
        EXPECT_EQ(oBackend.iReverbCalls, 0);
    }
    d.UseBackend(&oBackend);
    EXPECT_EQ(d.Play(nullptr, 1.0f, true, 1.0f, 0.0f), -1);
    EXPECT_FALSE(d.StopChannel(-1));
    EXPECT_FALSE(d.PauseChannel(-1, false));
    d.SetMusicChannelVolume(-1, 1.0f);
    EXPECT_EQ(d.GetChannelPlaybackProgress(-1), 0.0f);
    EXPECT_EQ(oBackend.Take(), Calls{ });

    // Usable: each call goes through, volumes scaled by the musics volume
    d.SetMusicsVolume(0.5f);
    std::vector<std::string> aResults;
    CallAll(d, pMusic, 2, aResults);
    // Volumes are 0.5 x 0.5 = 0.25 at the back-end, while the progress 0.5 and the cursor 3 come
    // back unscaled.
    EXPECT_EQ(aResults, (std::vector<std::string>{ "0", "1", "1", "0.5", "1", "3" }));
    EXPECT_EQ(oBackend.Take(), (Calls{ "play M 0.25 loop 1 0.25 -> 0", "stop 2", "pause 2 on", "volume 2 0.25", "progress 2",
                                       "preset 3", "cursor 7" }));
    EXPECT_EQ(oBackend.fReverbLevel, 0.5f);

    // A music asks the kernel's device for its cursor; without a device or a stream it is 0
    Kernel *k = Kernel::GetInstance();
    // The kernel instance is shared and d is local to this test, so the old pointer has to go back
    // before d is destroyed.
    SNDDevice *pOld = k->pSNDDevice;
    k->pSNDDevice = nullptr;
    EXPECT_EQ(pMusic->GetCursor(), 0.0f);
    k->pSNDDevice = &d;
    EXPECT_EQ(pMusic->GetCursor(), 3.0f);
    k->pSNDDevice = pOld;
    pMusic->Release();
}

TEST(SNDDeviceMusic, SilentBackend)
{
    SNDDevice d;
    ASSERT_TRUE(d.SetDriver(SNDDevice::kDriverNULL));
    ASSERT_TRUE(d.Init());
    NamedMusic *pMusic = Memory::New<NamedMusic>();
    std::vector<std::string> aResults;
    CallAll(d, pMusic, 0, aResults);
    // Play finds no channel and answers -1, yet stopping and pausing channel 0 still count as
    // done.
    EXPECT_EQ(aResults, (std::vector<std::string>{ "-1", "1", "1", "0", "0", "0" }));
    pMusic->Release();
}
