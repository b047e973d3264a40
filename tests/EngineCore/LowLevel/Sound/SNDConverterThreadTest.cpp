// The converter: which streams join the mix and which play on their own, the mixer over outputs made
// by hand (pans, clamped sums, quiet voices, starving and resynchronisation), and the thread itself:
// start and end cycles with the mix buffer's registration, registrations while it ends, destruction,
// and a producer, the converter and a consumer running together (a ThreadSanitizer program).
#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "support/HangBound.h"
#include "support/RecordingAudioBackend.h"
#include "support/VoiceStreamProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ManualConverter;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::StreamProbe;
using VelmoTest::TestSoundDevice;

namespace {

typedef std::vector<std::string> Lines;
typedef std::vector<int16_t> Samples;

const uint32_t kDecodeMix = SNDStream::kTaskDecode | SNDStream::kTaskMix;

// Waits for the condition, bounded only against a hang
template <typename F> bool WaitFor( F f )
{
    const auto tEnd = VelmoTest::HangDeadline();
    while (!f())
    {
        if (std::chrono::steady_clock::now() > tEnd) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Registration opens the stream: a mono voice at f Hz with the task given
void Voice( StreamProbe &s, uint32_t iTask, int f, int iChannels = 1 )
{
    StreamProbe::Setup(s, iTask, f);
    s.SetAudioChannelCount(iChannels);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Registration

TEST(SNDConverterThread, MonoVoicesAtTheMixFrequencyJoinTheMixOthersPlayOnTheirOwn)
{
    RecordingAudioBackend b;
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    b.TakeJournal();
    ManualConverter c(&d);

    StreamProbe v1, v2, v3, v4, v5;
    Voice(v1, kDecodeMix, 22050);
    c.RegisterStream(&v1);
    EXPECT_EQ(c.GetMixedStreamCount(), 1u);
    EXPECT_EQ(c.MixFrequency(), 22050u);
    EXPECT_EQ(v1.GetTask(), kDecodeMix);

    Voice(v2, kDecodeMix, 16000);                           // another frequency while one is mixed
    c.RegisterStream(&v2);
    Voice(v3, kDecodeMix, 22050, 2);                        // stereo
    c.RegisterStream(&v3);
    Voice(v4, kDecodeMix, 22050);
    c.RegisterStream(&v4);
    EXPECT_EQ(b.TakeJournal(), Lines({ "RegisterPCMStream 16000 1 -> true", "RegisterPCMStream 22050 2 -> true" }));
    EXPECT_EQ(v2.GetTask(), uint32_t(SNDStream::kTaskDecode));     // the mix bit is dropped
    EXPECT_TRUE(v2.OwnPCMStream());
    EXPECT_EQ(c.GetMixedStreamCount(), 2u);
    EXPECT_EQ(c.GetStreamCount(), 4u);

    // Taken back from the back-end on unregistration: it would otherwise keep a buffer that dies
    // with its stream.
    c.UnregisterStream(&v2);
    EXPECT_EQ(b.TakeJournal(), Lines({ "UnregisterPCMStream 16000 1" }));
    EXPECT_FALSE(v2.OwnPCMStream());
    EXPECT_EQ(v2.GetCodec(), uint32_t(SNDStream::kCodecNone));      // stopped: codec closed
    EXPECT_EQ(c.GetMixedStreamCount(), 2u);

    // With no voice mixed any more, the next one sets the mix frequency.
    c.UnregisterStream(&v1);
    c.UnregisterStream(&v4);
    EXPECT_EQ(c.GetMixedStreamCount(), 0u);
    Voice(v5, kDecodeMix, 16000);
    c.RegisterStream(&v5);
    EXPECT_EQ(c.GetMixedStreamCount(), 1u);
    EXPECT_EQ(c.MixFrequency(), 16000u);
    EXPECT_GE(c.GetMixBuffer().oBuffer.GetCapacity(), 32000u);
    EXPECT_TRUE(b.TakeJournal().empty());
}

TEST(SNDConverterThread, StreamsThatCannotOpenAreNotRegistered)
{
    struct Case { uint32_t iTask; int iFrequency; float fQuality; bool bRegistered; };
    const Case aCases[] =
    {
        { SNDStream::kTaskDecode,   8000, 0.0f, true  },
        { SNDStream::kTaskDecode,   0,    0.0f, false },
        { kDecodeMix,               0,    0.0f, false },    // and no PCM stream for it
        { SNDStream::kTaskEncode,   8000, 0.0f, false },
        { SNDStream::kTaskEncode,   8000, 0.5f, true  },
        { 0,                        0,    0.0f, true  },    // nothing to open
    };
    for (const Case &k : aCases)
    {
        RecordingAudioBackend b;
        TestSoundDevice d(&b);
        ASSERT_TRUE(d.Init());
        b.TakeJournal();
        ManualConverter c(&d);
        StreamProbe s;
        StreamProbe::Setup(s, k.iTask, k.iFrequency, k.fQuality);
        c.RegisterStream(&s);
        EXPECT_EQ(c.GetStreamCount(), k.bRegistered ? 1u : 0u) << k.iTask << " " << k.iFrequency << " " << k.fQuality;
        EXPECT_TRUE(b.TakeJournal().empty());
        c.UnregisterStream(&s);
    }
}

TEST(SNDConverterThread, RegisteringTwiceChangesNothing)
{
    ManualConverter c;
    StreamProbe s;
    Voice(s, kDecodeMix, 8000);
    c.RegisterStream(&s);
    s.AddInput(std::vector<uint8_t>(10, 0));
    s.SetReadOffset(6);
    c.RegisterStream(&s);
    EXPECT_EQ(c.GetStreamCount(), 1u);
    EXPECT_EQ(c.GetMixedStreamCount(), 1u);
    EXPECT_EQ(s.ReadOffset(), 6u);                          // not opened again
    c.UnregisterStream(&s);
    EXPECT_EQ(c.GetMixedStreamCount(), 0u);
    c.UnregisterStream(&s);                                 // not registered: nothing
    EXPECT_EQ(c.GetMixedStreamCount(), 0u);
}

TEST(SNDConverterThread, PassesAdvanceEveryStreamsClock)
{
    ManualConverter c;
    EXPECT_FALSE(c.RunPass(0.5f));                          // no stream: the last pass
    StreamProbe a, e;
    Voice(a, SNDStream::kTaskDecode, 8000);
    StreamProbe::Setup(e, SNDStream::kTaskEncode, 8000, 0.5f);
    c.RegisterStream(&a);
    c.RegisterStream(&e);
    EXPECT_TRUE(c.RunPass(0.5f));
    EXPECT_TRUE(c.RunPass(0.25f));
    EXPECT_EQ(a.Clock(), 0.75f);
    EXPECT_EQ(e.Clock(), 0.75f);
    EXPECT_EQ(c.MixClock(), 0.0f);                          // nothing mixed: the mix clock stands
    c.UnregisterStream(&a);
    EXPECT_EQ(a.Clock(), 0.0f);                             // stopped
}

// ---------------------------------------------------------------------------------------------
// Mixer. The voices are at 4 Hz and one pass of a second is due: 2 x 4 = 8 bytes, 4 samples.

namespace {

struct VoiceCase
{
    Samples     aOutput;
    uint16_t    iPeak;
    float       fLeft, fRight;
    uint32_t    iSkip;
    size_t      iOutputAfter;                               // bytes
};

struct MixCase
{
    const char *pName;
    std::vector<VoiceCase> aVoices;
    Samples     aFrames;                                    // left, right, left, right ...
    bool        bPlayed;                                    // the back-end took the mix buffer
};

} // namespace

TEST(SNDConverterThread, MixerTable)
{
    const MixCase aCases[] =
    {
        { "one voice passes through",
          { { { 1000, -2000, 3000, 400 }, 3000, 1.0f, 1.0f, 0, 0 } },
          { 1000, 1000, -2000, -2000, 3000, 3000, 400, 400 }, true },
        // (s x pan) >> 16: -3 x 0.5 gives -2, -3 x 0.25 gives -1 (floor)
        { "pans",
          { { { 1000, -2000, 3000, -3 }, 3000, 0.5f, 0.25f, 0, 0 } },
          { 500, 250, -1000, -500, 1500, 750, -2, -1 }, true },
        { "a pan of 1.0 or more passes the sample",
          { { { 1000, -2000, 3000, -3 }, 3000, 2.0f, 1.0f, 0, 0 } },
          { 1000, 1000, -2000, -2000, 3000, 3000, -3, -3 }, true },
        // a + b - (a b) >> 16: 1000 + 500 - 7 = 1493; -2000 + 500 + 16 = -1484; 3000 - 1000 + 46 = 2046; 0 + 700
        { "two voices",
          { { { 1000, -2000, 3000, 0 }, 3000, 1.0f, 1.0f, 0, 0 }, { { 500, 500, -1000, 700 }, 1000, 1.0f, 1.0f, 0, 0 } },
          { 1493, 1493, -1484, -1484, 2046, 2046, 700, 700 }, true },
        // 32767 + 32767 - 16383 = 49151 and -32768 - 32768 - 16384 = -81920 are clamped (16 bits would
        // wrap them to -16385 and -16384); 32767 - 32768 + 16384 = 16383
        { "two full-scale voices are clamped",
          { { { 32767, -32768, 32767, 0 }, 32768, 1.0f, 1.0f, 0, 0 }, { { 32767, -32768, -32768, 0 }, 32768, 1.0f, 1.0f, 0, 0 } },
          { 32767, 32767, -32768, -32768, 16383, 16383, 0, 0 }, true },
        // The quiet voice (peak 256) counts for the amount but is not heard; the longest keeps the rest:
        // 1000 - 500 + 8 = 508
        { "three voices, one quiet",
          { { { 1000, 1000, 1000, 1000 }, 1000, 1.0f, 1.0f, 0, 0 }, { { 200, 200, 200, 200 }, 256, 1.0f, 1.0f, 0, 0 },
            { { -500, -500, -500, -500, 7, 7 }, 500, 1.0f, 1.0f, 0, 4 } },
          { 508, 508, 508, 508, 508, 508, 508, 508 }, true },
        // No pan: not part of the amount, yet it drops as much as the others
        { "a voice without pan",
          { { { 1000, 2000, 3000, 4000, 5000 }, 5000, 0.0f, 0.0f, 0, 2 }, { { 10, 20, 30, 40 }, 300, 1.0f, 0.0f, 0, 0 } },
          { 10, 0, 20, 0, 30, 0, 40, 0 }, true },
        { "the skip is read past and dropped",
          { { { 9, 1000, 2000, 3000, 4000 }, 4000, 1.0f, 1.0f, 2, 0 } },
          { 1000, 1000, 2000, 2000, 3000, 3000, 4000, 4000 }, true },
        { "a mix buffer the back-end refused is not filled",
          { { { 1000, 2000, 3000, 4000 }, 4000, 1.0f, 1.0f, 0, 0 } },
          { }, false },
    };
    for (const MixCase &m : aCases)
    {
        SCOPED_TRACE(m.pName);
        ManualConverter c;
        c.SetMixBufferPlayed(m.bPlayed);
        std::vector<std::unique_ptr<StreamProbe>> aVoices;
        for (const VoiceCase &v : m.aVoices)
        {
            aVoices.push_back(std::make_unique<StreamProbe>());
            StreamProbe &s = *aVoices.back();
            Voice(s, kDecodeMix, 4);
            c.RegisterStream(&s);
            s.SetOutput(v.aOutput, v.iPeak);
            s.SetSkip(v.iSkip);
            s.SetAudioPanning(v.fLeft, v.fRight);
        }
        EXPECT_TRUE(c.RunPass(1.0f));
        EXPECT_EQ(c.TakeMix(), m.aFrames);
        for (size_t i = 0; i < aVoices.size(); ++i)
        {
            EXPECT_EQ(aVoices[i]->Output().size(), m.aVoices[i].iOutputAfter) << i;
            EXPECT_EQ(aVoices[i]->Skip(), 0u) << i;
        }
        EXPECT_EQ(c.MixedUntil(), 2.0f);                    // 1 + 8 bytes / (2 x 4)
    }
}

// Starving: after more than 0.2 s without output, every decoded voice owes what the mix wanted, and
// the mix starts over from the clock. Too little output for what is due: wait, lag dropped.
TEST(SNDConverterThread, MixerStarvesAndResynchronises)
{
    ManualConverter c;
    StreamProbe a, n;
    Voice(a, kDecodeMix, 4);
    Voice(n, kDecodeMix, 4);
    c.RegisterStream(&a);
    c.RegisterStream(&n);
    a.SetDecoded(true);                                     // n has never decoded

    c.RunPass(0.125f);                                      // 0.125 s behind: 2 x trunc(0.5) = 0 wanted
    EXPECT_EQ(a.Skip(), 0u);
    EXPECT_EQ(c.MixedUntil(), 0.0f);
    c.RunPass(0.125f);                                      // 0.25 s: 2 bytes wanted, over 0.2 s starved
    EXPECT_EQ(a.Skip(), 2u);
    EXPECT_EQ(n.Skip(), 0u);
    EXPECT_EQ(c.MixedUntil(), 0.25f);

    // 6 bytes, 2 owed: 4 bytes available where 8 are due
    a.SetOutput({ 1, 2, 3 }, 1000);
    c.RunPass(1.0f);
    EXPECT_EQ(c.MixedUntil(), 1.25f);
    EXPECT_EQ(c.MixLag(), 0.0f);
    EXPECT_EQ(a.Output().size(), 6u);
    EXPECT_TRUE(c.TakeMix().empty());
}

// The lag grows when a mix step is more than twice the previous one.
TEST(SNDConverterThread, MixerLag)
{
    ManualConverter c;
    StreamProbe a;
    Voice(a, kDecodeMix, 4);
    c.RegisterStream(&a);
    a.SetOutput(Samples(4, 1000), 1000);
    c.RunPass(1.0f);                                        // 8 bytes: until 1 + 8 / 8 = 2
    EXPECT_EQ(c.MixedUntil(), 2.0f);
    EXPECT_EQ(c.LastMixStep(), 1.0f);
    c.RunPass(1.0f);                                        // nothing wanted yet
    a.SetOutput(Samples(16, 1000), 1000);
    c.RunPass(3.0f);                                        // clock 5, 3 s since: 24 bytes wanted, 32 there
    EXPECT_EQ(c.MixLag(), 2.0f);                            // 2 x 1 < 3: lag += 3 - 1
    EXPECT_EQ(c.LastMixStep(), 3.0f);
    EXPECT_EQ(c.MixedUntil(), 9.0f);                        // 5 + 32 / 8
    EXPECT_EQ(c.TakeMix().size(), size_t(2 * (4 + 16)));
}

// Time-to-byte conversions of a stalled mixer saturate.
TEST(SNDConverterThread, HugeMixStepsSaturate)
{
    ManualConverter c;
    StreamProbe a;
    Voice(a, kDecodeMix, 65535);
    c.RegisterStream(&a);
    a.SetDecoded(true);
    c.RunPass(1.0e30f);
    EXPECT_EQ(a.Skip(), 0xFFFFFFFEu);                       // 2 x INT32_MAX wanted
    c.RunPass(1.0e30f);
    EXPECT_EQ(a.Skip(), 0xFFFFFFFFu);                       // that again, and the skip: kept in 32 bits
}

// ---------------------------------------------------------------------------------------------
// The thread

// Each start registers the mix buffer (22050 Hz stereo until a voice is mixed) and each end, after a
// pass with no stream, unregisters it.
TEST(SNDConverterThread, StartsAtTheFirstRegistrationAndEndsWithoutStreams)
{
    RecordingAudioBackend b;
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    b.TakeJournal();
    SNDConverterThread &c = d.Converter();
    EXPECT_FALSE(c.IsRunning());
    for (int i = 0; i < 3; ++i)
    {
        StreamProbe s;
        Voice(s, SNDStream::kTaskDecode, 8000);
        EXPECT_TRUE(d.RegisterStream(&s));
        EXPECT_TRUE(c.IsRunning());
        EXPECT_TRUE(WaitFor([&] { return s.Clock() > 0.0f; }));
        d.UnregisterStream(&s);
        EXPECT_TRUE(WaitFor([&] { return !c.IsRunning(); }));
    }
    EXPECT_EQ(b.TakeJournal(), Lines({ "RegisterPCMStream 22050 2 -> true", "UnregisterPCMStream 22050 2",
                                       "RegisterPCMStream 22050 2 -> true", "UnregisterPCMStream 22050 2",
                                       "RegisterPCMStream 22050 2 -> true", "UnregisterPCMStream 22050 2" }));
}

TEST(SNDConverterThread, DeviceGuardsKeepTheMixBufferFromAnIdleBackend)
{
    RecordingAudioBackend b;
    TestSoundDevice d(&b);                                  // not initialised
    StreamProbe s;
    Voice(s, kDecodeMix, 8000);
    d.RegisterStream(&s);
    EXPECT_TRUE(WaitFor([&] { return s.Clock() > 0.0f; }));
    d.UnregisterStream(&s);
    EXPECT_TRUE(WaitFor([&] { return !d.Converter().IsRunning(); }));
    EXPECT_TRUE(b.TakeJournal().empty());
}

// A stream registered while the thread makes its last pass, or ends after it, is still served.
TEST(SNDConverterThread, RegistrationsWhileTheThreadEndsAreServed)
{
    RecordingAudioBackend b;
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    b.TakeJournal();
    StreamProbe s;
    for (int i = 0; i < 150; ++i)
    {
        Voice(s, SNDStream::kTaskDecode, 8000);
        d.RegisterStream(&s);
        ASSERT_TRUE(WaitFor([&] { return s.Clock() > 0.0f; })) << i;
        d.UnregisterStream(&s);
        std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 30)));  // 0 to 3 ms: around the last pass
    }
    ASSERT_TRUE(WaitFor([&] { return !d.Converter().IsRunning(); }));
    const Lines a = b.TakeJournal();
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size() % 2, 0u);
    for (size_t i = 0; i < a.size(); ++i)                   // always a registration, then its end
        EXPECT_EQ(a[i], i % 2 == 0 ? "RegisterPCMStream 22050 2 -> true" : "UnregisterPCMStream 22050 2") << i;
}

// The device goes first: its converter waits for the thread and lets go of the stream, which then
// dies without reaching it.
TEST(SNDConverterThread, DeviceDestroyedWithStreamsRegistered)
{
    RecordingAudioBackend b;
    StreamProbe s;
    {
        TestSoundDevice d(&b);
        ASSERT_TRUE(d.Init());
        Voice(s, kDecodeMix, 8000);
        d.RegisterStream(&s);
        EXPECT_TRUE(WaitFor([&] { return s.Clock() > 0.0f; }));
    }
    EXPECT_EQ(b.CountJournal("RegisterPCMStream"), 1u);
    EXPECT_EQ(b.CountJournal("UnregisterPCMStream"), 0u);   // the device had shut down first
}

// A producer appends captured sound to an encoder and received voice to two decoders (one mixed), the
// converter runs them, a consumer takes the outputs and the mix, and the main thread reads the
// streams' progress and moves a pan, all at once.
TEST(SNDConverterThread, ProducerConverterAndConsumer)
{
    const int f = 8000;
    std::vector<uint8_t> aVoice;                            // about a second of encoded sine, one block
    {
        StreamProbe e;
        StreamProbe::Setup(e, SNDStream::kTaskEncode, f, 1.0f);
        ASSERT_TRUE(e.OpenStreamForEncode(nullptr, true));
        Samples a;
        for (int i = 0; i < 8 * 1024 + 1; ++i) a.push_back(int16_t(std::lround(6000.0 * std::sin(0.3 * i))));
        e.AddSamples(a);
        e.Convert(0.0f);
        aVoice = e.Output();
    }
    ASSERT_GT(aVoice.size(), 4000u);

    RecordingAudioBackend b;
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    StreamProbe oEncoder, oDecoder, oMixed;
    StreamProbe::Setup(oEncoder, SNDStream::kTaskEncode, f, 1.0f);
    Voice(oDecoder, SNDStream::kTaskDecode, f);
    Voice(oMixed, kDecodeMix, f);
    d.RegisterStream(&oEncoder);
    d.RegisterStream(&oDecoder);
    d.RegisterStream(&oMixed);
    SNDStream::AudioBuffer &oMix = d.Converter().GetMixBuffer();

    std::atomic<bool> bDone { false };
    std::thread oProducer([&] {
        Samples aChunk(200);
        for (int i = 0; i < 300 && !bDone.load(); ++i)
        {
            for (size_t k = 0; k < aChunk.size(); ++k) aChunk[k] = int16_t(std::lround(5000.0 * std::sin(0.05 * double(i * 200 + int(k)))));
            const std::vector<uint8_t> aPCM = StreamProbe::Bytes(aChunk);
            for (StreamProbe *p : { &oEncoder, &oDecoder, &oMixed })
            {
                const std::vector<uint8_t> &a = p == &oEncoder ? aPCM : aVoice;
                const size_t iFrom = p == &oEncoder ? 0 : (size_t(i) * 40) % (aVoice.size() - 40);
                p->LockInputAudioBuffer();
                p->ClearInputAudioBuffer();
                p->GetInputAudioBuffer().AddData(p == &oEncoder ? uint32_t(a.size()) : 40u, a.data() + iFrom);
                p->UnlockInputAudioBuffer();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bDone.store(true);
    });
    size_t iSent = 0, iDecoded = 0, iMixed = 0;
    // On a loaded machine the converter may first run after the producer is done: the consumer then
    // goes on until both outputs came (bounded only against a hang).
    const auto tConsumerEnd = VelmoTest::HangDeadline();
    std::thread oConsumer([&] {
        while (!bDone.load() || ((iSent == 0 || iDecoded == 0) && std::chrono::steady_clock::now() < tConsumerEnd))
        {
            for (StreamProbe *p : { &oEncoder, &oDecoder })
            {
                p->LockOutputAudioBuffer();
                const uint32_t n = p->GetOutputAudioBuffer().oBuffer.GetDataSize();
                (p == &oEncoder ? iSent : iDecoded) += n;
                p->ClearOutputAudioBuffer(n);
                p->UnlockOutputAudioBuffer();
            }
            oMix.oLock.Lock();
            iMixed += oMix.oBuffer.GetDataSize();
            oMix.oBuffer.Empty(false);
            oMix.oLock.Unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    float fSum = 0.0f;
    for (int i = 0; i < 200 && !bDone.load(); ++i)
    {
        fSum += oDecoder.GetPlaybackProgress() + oEncoder.GetPlaybackCursorInSeconds();
        oMixed.SetAudioPanning(float(i % 3) * 0.5f, 1.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    oProducer.join();
    oConsumer.join();
    d.UnregisterStream(&oEncoder);
    d.UnregisterStream(&oDecoder);
    d.UnregisterStream(&oMixed);
    EXPECT_TRUE(WaitFor([&] { return !d.Converter().IsRunning(); }));
    EXPECT_GT(iSent, 0u);
    EXPECT_GT(iDecoded, 0u);
    EXPECT_GE(fSum, 0.0f);
    (void)iMixed;                                           // depends on timing: the voices may never catch up with the mix
}
