/*
 * Checks the sound device's own state with the NULL driver: defaults, the life cycle from
 * SetDriver over Init to Shutdown, volume limits, suspension and the recording buffer. The driver
 * has to be chosen before Init, and most setters tested here work only between Init and Shutdown.
 * Log messages are collected through a callback where a change of state should be announced just
 * once.
 */
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aLines;
// Puts the category in front, so a line such as "7 Audio device suspended" checks both at once.
void OnMessage( int iCategory, const char *p ) { aLines.push_back(std::to_string(iCategory) + " " + p); }

} // namespace

TEST(SNDDevice, StartsWithItsDefaultsAndInitialisesOnTheSilentBackend)
{
    SNDDevice d;
    EXPECT_FALSE(d.IsInitialized());
    EXPECT_EQ(d.GetDriver(), SNDDevice::kDriverOpenAL);
    EXPECT_EQ(d.GetMasterVolume(), 0.5f);
    EXPECT_EQ(d.GetMusicsVolume(), 1.0f);
    EXPECT_EQ(d.GetSoundsVolume(), 1.0f);
    EXPECT_EQ(d.GetAudioCaptureFrequency(), 11025u);
    EXPECT_TRUE(d.SetDriver(SNDDevice::kDriverNULL));
    // A value that names no driver is refused and leaves the NULL driver chosen just before.
    EXPECT_FALSE(d.SetDriver(SNDDevice::Driver(2)));
    EXPECT_STREQ(d.GetCurrentBackend()->GetName(), "NULL");
    EXPECT_TRUE(d.Init());
    EXPECT_FALSE(d.SetDriver(SNDDevice::kDriverOpenAL));     // refused while initialised
    EXPECT_EQ(d.GetDriver(), SNDDevice::kDriverNULL);
    EXPECT_EQ(d.GetCaps()->iMaxChannels, 0u);                // the silent back-end leaves the caps alone
    d.Update(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(d.Reset());
    EXPECT_TRUE(d.Shutdown());
    EXPECT_FALSE(d.IsInitialized());
    // A second shutdown is harmless and still answers true.
    EXPECT_TRUE(d.Shutdown());
}

TEST(SNDDevice, VolumesClampAndMuteKeepsTheMasterValue)
{
    SNDDevice d;
    ASSERT_TRUE(d.SetDriver(SNDDevice::kDriverNULL));        // the silent back-end
    d.SetMusicsVolume(0.25f);                                // not initialised: ignored
    EXPECT_EQ(d.GetMusicsVolume(), 1.0f);
    ASSERT_TRUE(d.Init());
    // Volumes are held between 0 and 1: 1.5 becomes 1, -2 becomes 0, and 0.3 is stored unchanged.
    struct Case { float fIn, fOut; } aCases[] = { { 1.5f, 1.0f }, { -2.0f, 0.0f }, { 0.3f, 0.3f } };
    for (const Case &c : aCases)
    {
        d.SetMasterVolume(c.fIn);
        d.SetMusicsVolume(c.fIn);
        d.SetSoundsVolume(c.fIn);
        EXPECT_EQ(d.GetMasterVolume(), c.fOut);
        EXPECT_EQ(d.GetMusicsVolume(), c.fOut);
        EXPECT_EQ(d.GetSoundsVolume(), c.fOut);
    }
    d.Mute(true);
    EXPECT_TRUE(d.IsMuted());
    d.SetMasterVolume(0.8f);                                 // stored while muted
    // The getter gives the stored volume, not the audible one, so unmuting has a value to return
    // to.
    EXPECT_EQ(d.GetMasterVolume(), 0.8f);
    d.Mute(false);
    EXPECT_FALSE(d.IsMuted());
}

TEST(SNDDevice, SuspendNeedsABackendThatCanSuspend)
{
    SNDDevice d;
    ASSERT_TRUE(d.SetDriver(SNDDevice::kDriverNULL));
    ASSERT_TRUE(d.Init());
    aLines.clear();
    Log::SetMessageCallback(OnMessage);
    d.Suspend(true);                                         // the silent back-end cannot suspend
    EXPECT_FALSE(d.IsSuspended());
    // The capability is switched on by hand, because this back-end does not set it.
    d.oCaps.bCanSuspend = true;
    d.Suspend(true);
    // The repeated call changes nothing and must not log again: the list below has one suspended
    // line for two calls.
    d.Suspend(true);
    EXPECT_TRUE(d.IsSuspended());
    d.SetMasterVolume(0.1f);                                 // refused while suspended
    // Still the default of 0.5, as the 0.1 was dropped and not kept for later.
    EXPECT_EQ(d.GetMasterVolume(), 0.5f);
    d.Suspend(false);
    Log::SetMessageCallback(nullptr);
    EXPECT_EQ(aLines, (std::vector<std::string>{ "7 Audio device suspended", "7 Audio device resumed" }));
}

TEST(SNDDevice, RecordingBufferStartsEmptyUnderItsLock)
{
    SNDDevice d;
    // The lock is held across filling, clearing and reading, so ClearRecordingBuffer has to work
    // while its caller holds it.
    d.LockRecordingBuffer();
    EXPECT_EQ(d.GetRecordingBuffer().GetDataSize(), 0u);
    d.GetRecordingBuffer().AddData(4, "abcd");
    d.ClearRecordingBuffer();
    EXPECT_EQ(d.GetRecordingBuffer().GetDataSize(), 0u);
    d.UnlockRecordingBuffer();
    EXPECT_FALSE(d.IsRecordingForStream());
}
