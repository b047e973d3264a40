// The sound device on its default driver, OpenAL, through OpenAL Soft's null output (no sound card):
// it initialises, plays and refills, while capture, with no capture device, fails cleanly.
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int c, const char *p ) { aWarnings.push_back(std::to_string(c) + " " + p); }

} // namespace

TEST(AudioBackend_OpenALNull, TheDefaultDriverRunsOnTheNullOutputWithoutCapture)
{
    // Read when OpenAL first starts: before any OpenAL call of this program
    ASSERT_EQ(setenv("ALSOFT_DRIVERS", "null", 1), 0);
    Log::SetWarningCallback(OnWarning);
    {
        SNDDevice d;
        ASSERT_EQ(d.GetDriver(), SNDDevice::kDriverOpenAL);
        EXPECT_STREQ(d.GetCurrentBackend()->GetName(), "OpenAL");
        ASSERT_TRUE(d.Init());
        EXPECT_EQ(AudioBackend_OpenAL::GetInstance()->GetSourceCount(), 64u);
        EXPECT_EQ(d.GetCaps()->iMusicChannels, 2u);
        EXPECT_TRUE(d.GetCaps()->bEFXSupported);

        d.SetAudioCaptureFrequency(22050);
        EXPECT_FALSE(d.EnableAudioCapture(true));
        EXPECT_EQ(d.GetAudioCaptureFrequency(), 22050u);
        EXPECT_TRUE(d.StartRecordingAsMusic(String("take")));
        for (int i = 0; i < 3; ++i) d.Update(Vector3(float(i), 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(d.GetAudioCaptureActivityLevel(), 0.0f);
        d.StopRecording();
        EXPECT_TRUE(d.EnableAudioCapture(false));
        EXPECT_TRUE(d.SetGlobalReverbPropertiesByPreset(SNDDevice::kReverbPresetCave));
        EXPECT_TRUE(d.Shutdown());
        EXPECT_FALSE(AudioBackend_OpenAL::GetInstance()->IsInitialized());
        ASSERT_TRUE(d.Init());                                      // and once more
        EXPECT_TRUE(d.Shutdown());
    }
    Log::SetWarningCallback(nullptr);
    EXPECT_EQ(aWarnings, std::vector<std::string>{ });
}
