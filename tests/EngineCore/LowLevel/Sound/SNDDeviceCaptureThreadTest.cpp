// A recording as a voice stream with every thread at work: the main thread's frame updates append
// captured blocks to the stream's input, the converter thread encodes them, and a reader thread drains
// the encoded voice under the recording-buffer lock, as the network voice code does.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "support/HangBound.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::TestSoundDevice;

namespace {

// Takes whatever encoded voice is there, as one piece
std::string Drain( SNDDevice &d )
{
    d.LockRecordingBuffer();
    const Buffer &o = d.GetRecordingBuffer();
    std::string s(reinterpret_cast<const char *>(o.GetData()), o.GetDataSize());
    d.ClearRecordingBuffer();
    d.UnlockRecordingBuffer();
    return s;
}

} // namespace

TEST(SNDDeviceCaptureThread, EncodedVoiceIsDrainedWhileBlocksArrive)
{
    RecordingAudioBackend b;
    b.SupportCapture();
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    d.SetAudioCaptureFrequency(8000);
    ASSERT_TRUE(d.EnableAudioCapture(true));
    ASSERT_TRUE(d.EnableAudioCaptureSpectrumAnalyzer(true));
    d.SetRecordingQuality(0.5f);
    ASSERT_TRUE(d.StartRecordingAsStream());
    ASSERT_EQ(d.Converter().GetStreamCount(), 1u);

    std::atomic<bool> bStop { false };
    std::atomic<size_t> iDrained { 0 };
    std::string sVoice;                                             // the reader's, read after the join
    std::thread oReader([&] {
        while (!bStop.load())
        {
            const std::string s = Drain(d);
            sVoice += s;
            iDrained += s.size();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });

    // 160 frames of 512 samples: 81920 samples, about 40000 data bytes once encoded
    constexpr int kFrames = 160, kBlock = 512;
    for (int f = 0; f < kFrames; ++f)
    {
        std::vector<int16_t> a(kBlock);
        for (int i = 0; i < kBlock; ++i) a[size_t(i)] = int16_t(std::lround(9000.0 * std::sin(0.07 * (f * kBlock + i))));
        b.QueueCapturedSamples(a);
        d.Update(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_GT(d.GetAudioCaptureActivityLevel(), 0.2f);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The encoder leaves the last part of the input (less than a block); the rest must come through,
    // however slow the converter's thread.
    const auto tEnd = VelmoTest::HangDeadline();
    while (iDrained.load() < 36000 && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d.StopRecording();
    bStop.store(true);
    oReader.join();
    sVoice += Drain(d);                                             // kept after the stop
    EXPECT_FALSE(d.IsRecordingForStream());
    EXPECT_EQ(d.Converter().GetStreamCount(), 0u);

    // Whole pieces in order: a header, then up to 256 data bytes, again and again
    ASSERT_GE(sVoice.size(), 36000u);
    size_t iData = 0;
    for (size_t i = 0; i < sVoice.size(); )
    {
        ASSERT_EQ(uint8_t(sVoice[i]), SNDStream::kHeaderMark) << "at byte " << i;
        ASSERT_LE(i + SNDStream::kHeaderSize, sVoice.size());
        ASSERT_LE(uint8_t(sVoice[i + 1]), 88) << "step index at byte " << i;
        const size_t n = std::min<size_t>(SNDStream::kBytesPerHeader, sVoice.size() - i - SNDStream::kHeaderSize);
        iData += n;
        i += SNDStream::kHeaderSize + n;
    }
    EXPECT_LE(iData, size_t(kFrames * kBlock / 2));
    EXPECT_TRUE(d.Shutdown());
    EXPECT_FALSE(d.IsRecording());
}
