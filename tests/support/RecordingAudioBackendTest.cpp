// The recording back-end's records when the converter thread registers PCM streams (under the
// device's lock) while the main thread calls an operation the device does not lock: every call is
// recorded once, none lost or torn.
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

using VelmoTest::RecordingAudioBackend;

TEST(RecordingAudioBackend, CallsFromTwoThreadsAreEachRecorded)
{
    constexpr size_t kCalls = 20000;
    RecordingAudioBackend b;
    std::thread oConverter([&] {
        for (size_t i = 0; i < kCalls; ++i)
        {
            b.RegisterPCMStream(nullptr);
            b.UnregisterPCMStream(nullptr);
        }
    });
    for (size_t i = 0; i < kCalls; ++i)
    {
        uint32_t iFrequency = 8000;
        b.EnableAudioCapture(i % 2 == 0, iFrequency);
        b.SetGlobalReverbPropertiesByPreset(3);
    }
    oConverter.join();
    EXPECT_EQ(b.CountJournal("RegisterPCMStream"), kCalls);
    EXPECT_EQ(b.CountJournal("UnregisterPCMStream"), kCalls);
    EXPECT_EQ(b.CountJournal("EnableAudioCapture"), kCalls);
    EXPECT_EQ(b.Take().size(), kCalls);                             // the presets
    EXPECT_EQ(b.TakeJournal().size(), 4 * kCalls);
}
