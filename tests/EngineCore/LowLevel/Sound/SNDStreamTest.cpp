// Voice streams: play state, codec opening, queries, the input and output rules, the ADPCM decoder and
// encoder on byte arrays worked out by hand, the transform behind the encoder's noise floor, the PCM
// decoder, and a sine through both codecs.
//
// Nibble arithmetic used in the comments below (step table T, index table I):
//   index' = clamp(index + I[n], 0, 88); diff = (step * (n & 7)) >> 2 + step >> 3 with the step before
//   the move; predictor +/- diff (minus when n & 8), clamped to 16 bits; step' = T[index'].
#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "EngineCore/LowLevel/Core/fixed32.h"
#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"
#include "support/VoiceStreamProbes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ManualConverter;
using VelmoTest::StreamProbe;

namespace {

typedef std::vector<uint8_t> Bytes;
typedef std::vector<int16_t> Samples;

// A decoding stream at f Hz holding the bytes, its timing started by a first step at clock 0
std::unique_ptr<StreamProbe> Decoder( int f, const Bytes &a )
{
    auto p = std::make_unique<StreamProbe>();
    StreamProbe::Setup(*p, SNDStream::kTaskDecode, f);
    EXPECT_TRUE(p->OpenStreamForDecode(nullptr, true));
    p->AddInput(a);
    p->Convert(0.0f);
    return p;
}

std::unique_ptr<StreamProbe> Encoder( int f )
{
    auto p = std::make_unique<StreamProbe>();
    StreamProbe::Setup(*p, SNDStream::kTaskEncode, f, 1.0f);
    EXPECT_TRUE(p->OpenStreamForEncode(nullptr, true));
    return p;
}

void EmptyOutput( SNDStream &s )
{
    s.LockOutputAudioBuffer();
    s.ClearOutputAudioBuffer(s.GetOutputAudioBuffer().oBuffer.GetDataSize());
    s.UnlockOutputAudioBuffer();
}

Bytes Concat( std::initializer_list<Bytes> a )
{
    Bytes r;
    for (const Bytes &b : a) r.insert(r.end(), b.begin(), b.end());
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// State

TEST(SNDStream, PlayPauseAndStopSetTheirBits)
{
    StreamProbe s;
    s.Stop();
    EXPECT_TRUE(s.IsPaused());
    EXPECT_TRUE(s.WantStop());
    EXPECT_TRUE(s.Play());
    EXPECT_FALSE(s.IsPaused());
    EXPECT_TRUE(s.WantStop());                              // only Play's bit is cleared
    s.Pause();
    EXPECT_TRUE(s.IsPaused());
    EXPECT_FALSE(s.IsWaiting());
    s.SetFlags(SNDStream::kFlagWaiting);
    EXPECT_TRUE(s.IsWaiting());
}

TEST(SNDStream, OpenConditions)
{
    struct Case { bool bEncode; bool bFlag; int iChannels; int iFrequency; float fQuality; bool bOpens; };
    const Case aCases[] =
    {
        { false, true,  1, 11025, 0.0f, true  },            // decoding needs no quality
        { false, false, 1, 11025, 0.0f, false },
        { false, true,  0, 11025, 0.0f, false },
        { false, true,  1, 0,     0.0f, false },
        { false, true,  1, 65536, 0.0f, false },            // kept in 16 bits: 0
        { true,  true,  1, 11025, 0.1f, true  },
        { true,  true,  1, 11025, 0.0f, false },
        { true,  false, 1, 11025, 0.5f, false },
        { true,  true,  0, 11025, 0.5f, false },
        { true,  true,  1, 0,     0.5f, false },
    };
    for (const Case &c : aCases)
    {
        StreamProbe s;
        s.SetAudioChannelCount(c.iChannels);
        s.SetAudioFrequency(c.iFrequency);
        s.SetAudioEncodeQuality(c.fQuality);
        s.SetFlags(SNDStream::kFlagClosed);
        s.AddInput(Bytes(10, 0));
        s.SetReadOffset(7);
        const bool b = c.bEncode ? s.OpenStreamForEncode("ignored", c.bFlag) : s.OpenStreamForDecode(nullptr, c.bFlag);
        SCOPED_TRACE(testing::Message() << c.bEncode << " " << c.bFlag << " " << c.iChannels << " " << c.iFrequency << " " << c.fQuality);
        EXPECT_EQ(b, c.bOpens);
        EXPECT_EQ(s.ReadOffset(), 0u);                      // in every case
        EXPECT_EQ(s.GetCodec(), b ? uint32_t(SNDStream::kCodecADPCM) : uint32_t(SNDStream::kCodecNone));
        EXPECT_EQ(s.GetTask(), b ? uint32_t(c.bEncode ? SNDStream::kTaskEncode : SNDStream::kTaskDecode) : 0u);
        EXPECT_EQ(s.Flags(), b ? 0u : uint32_t(SNDStream::kFlagClosed));   // opening clears the closed bit
        if (!b) continue;
        const SNDStream::AudioBuffer &o = s.GetOutputAudioBuffer();
        EXPECT_GE(o.oBuffer.GetCapacity(), uint32_t(c.bEncode ? c.iFrequency : 2 * c.iFrequency));
        EXPECT_EQ(o.iFrequency, uint16_t(c.iFrequency));
        EXPECT_EQ(o.iChannelCount, uint8_t(c.iChannels));
    }
}

TEST(SNDStream, QueriesAnswerForADPCMAndPCMOnly)
{
    struct Case { uint32_t iCodec; bool bAnswers; };
    const Case aCases[] = { { SNDStream::kCodecNone, false }, { SNDStream::kCodecADPCM, true },
                            { SNDStream::kCodecPCM, true }, { SNDStream::kCodecOgg, false } };
    for (const Case &c : aCases)
    {
        StreamProbe s;
        StreamProbe::Setup(s, SNDStream::kTaskDecode | SNDStream::kTaskMix, 8000);
        s.SetCodec(c.iCodec);
        s.AddInput(Bytes(40, 0));
        s.SetReadOffset(10);
        SCOPED_TRACE(c.iCodec);
        EXPECT_EQ(s.GetAudioChannelCount(), c.bAnswers ? 1 : 0);
        EXPECT_EQ(s.GetAudioFrequency(), c.bAnswers ? 8000 : 0);
        EXPECT_EQ(s.GetBufferringProgress(), c.bAnswers ? 1.0f : 0.0f);
        EXPECT_EQ(s.GetPlaybackProgress(), c.bAnswers ? 0.25f : 0.0f);
        EXPECT_EQ(s.GetAudioMinimalBitRate() + s.GetAudioNominalBitRate() + s.GetAudioMaximalBitRate(), 0);
    }
}

TEST(SNDStream, PlaybackProgressNeverExceedsPoint99)
{
    struct Case { uint32_t iSize; uint32_t iRead; float fProgress; };
    const Case aCases[] = { { 0, 0, 0.0f }, { 0, 30, 0.0f }, { 100, 50, 0.5f }, { 100, 99, 0.99f },
                            { 100, 100, 0.99f }, { 100, 150, 0.99f } };    // an offset past the size is owed by later input
    for (const Case &c : aCases)
    {
        StreamProbe s;
        StreamProbe::Setup(s, SNDStream::kTaskDecode, 8000);
        ASSERT_TRUE(s.OpenStreamForDecode(nullptr, true));
        s.AddInput(Bytes(c.iSize, 1));
        s.SetReadOffset(c.iRead);
        EXPECT_EQ(s.GetPlaybackProgress(), c.fProgress) << c.iSize << " " << c.iRead;
    }
}

TEST(SNDStream, SetAudioPanningStoresSixteenSixteen)
{
    struct Case { float fValue; int32_t iPan; };
    const Case aCases[] = { { 1.0f, 65536 }, { 0.5f, 32768 }, { 0.0f, 0 }, { -0.25f, -16384 }, { 1.0e10f, INT32_MAX },
                            { -1.0e10f, INT32_MIN }, { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const Case &c : aCases)
    {
        StreamProbe s;
        s.SetAudioPanning(c.fValue, 0.75f);
        EXPECT_EQ(s.LeftPan(), c.iPan) << c.fValue;
        EXPECT_EQ(s.RightPan(), 49152);
    }
}

TEST(SNDStream, ClearInputAudioBufferDropsWhatWasRead)
{
    struct Case { uint32_t iRead; Bytes aLeft; uint32_t iReadAfter; };
    const Case aCases[] = { { 0, { 1, 2, 3, 4 }, 0 }, { 1, { 2, 3, 4 }, 0 }, { 3, { 4 }, 0 }, { 4, { }, 0 }, { 6, { }, 2 } };
    for (const Case &c : aCases)
    {
        StreamProbe s;
        s.AddInput({ 1, 2, 3, 4 });
        s.SetReadOffset(c.iRead);
        s.ClearInputAudioBuffer();
        const Buffer &b = s.GetInputAudioBuffer();
        EXPECT_EQ(Bytes(b.GetData(), b.GetData() + b.GetDataSize()), c.aLeft) << c.iRead;
        EXPECT_EQ(s.ReadOffset(), c.iReadAfter) << c.iRead;
    }
}

// Dropping n bytes: fewer than the output holds drops them; at least the whole output empties it and
// a decoded stream owes the bytes beyond its output and skip (n itself when the output was empty).
TEST(SNDStream, ClearOutputAudioBufferAndItsSkip)
{
    struct Case { bool bDecoded; uint32_t iSize; uint32_t iSkip; uint32_t n; uint32_t iSizeAfter; uint32_t iSkipAfter; uint16_t iPeakAfter; };
    const Case aCases[] =
    {
        { true,  60, 7,  20,  40, 0,  900 },
        { true,  60, 0,  100, 0,  40, 0   },                // 100 - (0 + 60)
        { true,  60, 30, 100, 0,  10, 0   },                // 100 - (30 + 60)
        { true,  60, 50, 100, 0,  0,  0   },                // 100 is not above 50 + 60
        { true,  60, 0,  60,  0,  0,  0   },
        { true,  0,  5,  3,   0,  3,  0   },                // empty: the skip becomes n
        { true,  0,  5,  0,   0,  0,  0   },
        { false, 60, 9,  100, 0,  9,  0   },                // never decoded: the skip stays
    };
    for (const Case &c : aCases)
    {
        StreamProbe s;
        s.SetOutput(Samples(c.iSize / 2, 1), 900);
        s.SetDecoded(c.bDecoded);
        s.SetSkip(c.iSkip);
        s.LockOutputAudioBuffer();
        s.ClearOutputAudioBuffer(c.n);
        s.UnlockOutputAudioBuffer();
        SCOPED_TRACE(testing::Message() << c.bDecoded << " " << c.iSize << " " << c.iSkip << " " << c.n);
        EXPECT_EQ(s.Output().size(), size_t(c.iSizeAfter));
        EXPECT_EQ(s.Skip(), c.iSkipAfter);
        EXPECT_EQ(s.Peak(), c.iPeakAfter);
        EXPECT_EQ(s.IsOutputAudioBufferReady(), c.iSizeAfter > 0);
    }
}

// ---------------------------------------------------------------------------------------------
// ADPCM decoder

// 10 Hz, one second: due = (1.0 x 10) / 2 = 5 bytes, 10 nibbles. The header 55 20 E8 03 gives index 32
// (step 157) and predictor 0x03E8 = 1000; the data bytes 70 8F 41 2A 35 hold, high nibble first:
//   7: index 40; (157*7)>>2 + 157>>3 = 274 + 19 = 293; 1000 + 293 = 1293
//   0: index 39; 0 + 337>>3 = 42; 1335
//   8: index 38; 0 + 307>>3 = 38; 1335 - 38 = 1297
//   F: index 46; (279*7)>>2 + 279>>3 = 488 + 34 = 522; 1297 - 522 = 775   (a textbook IMA sum gives 521)
//   4: index 48; (598*4)>>2 + 598>>3 = 598 + 74 = 672; 1447
//   1: index 47; (724*1)>>2 + 724>>3 = 181 + 90 = 271; 1718
//   2: index 46; (658*2)>>2 + 658>>3 = 329 + 82 = 411; 2129
//   A: index 45; (598*2)>>2 + 598>>3 = 299 + 74 = 373; 2129 - 373 = 1756
//   3: index 44; (544*3)>>2 + 544>>3 = 408 + 68 = 476; 2232
//   5: index 48; (494*5)>>2 + 494>>3 = 617 + 61 = 678; 2910
const Bytes kHeader1000 = { 0x55, 0x20, 0xE8, 0x03 };
const Bytes kData1000 = { 0x70, 0x8F, 0x41, 0x2A, 0x35 };
const Samples kDecoded1000 = { 1293, 1335, 1297, 775, 1447, 1718, 2129, 1756, 2232, 2910 };

TEST(SNDStreamADPCM, DecodesAHeaderAndItsData)
{
    auto p = Decoder(10, Concat({ kHeader1000, kData1000 }));
    p->Convert(1.0f);
    EXPECT_EQ(p->OutputSamples(), kDecoded1000);
    EXPECT_EQ(p->Output(), Bytes({ 0x0D, 0x05, 0x37, 0x05, 0x11, 0x05, 0x07, 0x03, 0xA7, 0x05,
                                   0xB6, 0x06, 0x51, 0x08, 0xDC, 0x06, 0xB8, 0x08, 0x5E, 0x0B }));   // little-endian
    EXPECT_EQ(p->ReadOffset(), 9u);
    EXPECT_EQ(p->Predictor(), 2910);
    EXPECT_EQ(p->StepIndex(), 48);
    EXPECT_EQ(p->BlockCounter(), 5);                        // data bytes since the header
    EXPECT_EQ(p->Peak(), 2910);
    EXPECT_TRUE(p->Decoded());
    EXPECT_EQ(p->Pending(), 0);
}

// 14 Hz: 7 bytes due. 0x12 and 0x34 come where a header is looked for; not 0x55, they are data
// decoded from predictor 0, index 0 (step 7), and the header is looked for again at the next byte:
//   1: index 0; (7*1)>>2 + 0 = 1; 1     2: index 0; (7*2)>>2 = 3; 4
//   3: index 0; (7*3)>>2 = 5; 9         4: index 2; (7*4)>>2 = 7; 16
// then the header and the five bytes above.
TEST(SNDStreamADPCM, GarbageBeforeAHeaderIsDecodedAsData)
{
    auto p = Decoder(14, Concat({ { 0x12, 0x34 }, kHeader1000, kData1000 }));
    p->Convert(1.0f);
    Samples a = { 1, 4, 9, 16 };
    a.insert(a.end(), kDecoded1000.begin(), kDecoded1000.end());
    EXPECT_EQ(p->OutputSamples(), a);
    EXPECT_EQ(p->ReadOffset(), 11u);
}

// Step index 200 is read as 88 (step 32767); predictor 0. Data 80 7F 19 00 00:
//   8: index 87; 0 + 32767>>3 = 4095; -4095
//   0: index 86; 0 + 29794>>3 = 3724; -371
//   7: index 88; (27086*7)>>2 + 27086>>3 = 47400 + 3385 = 50785; -371 + 50785 clamped to 32767
//   F: index 88; (32767*7)>>2 + 4095 = 57342 + 4095 = 61437; 32767 - 61437 = -28670
//   1: index 87; (32767*1)>>2 + 4095 = 8191 + 4095 = 12286; -16384
//   9: index 86; (29794*1)>>2 + 3724 = 7448 + 3724 = 11172; -27556
//   0: index 85; 27086>>3 = 3385; -24171     0: index 84; 24623>>3 = 3077; -21094
//   0: index 83; 22385>>3 = 2798; -18296     0: index 82; 20350>>3 = 2543; -15753
TEST(SNDStreamADPCM, StepIndexOfAHeaderIsClamped)
{
    auto p = Decoder(10, { 0x55, 200, 0x00, 0x00, 0x80, 0x7F, 0x19, 0x00, 0x00 });
    p->Convert(1.0f);
    EXPECT_EQ(p->OutputSamples(), Samples({ -4095, -371, 32767, -28670, -16384, -27556, -24171, -21094, -18296, -15753 }));
    EXPECT_EQ(p->StepIndex(), 82);
    EXPECT_EQ(p->Peak(), 32767);
}

// 8 Hz: 4 bytes (8 nibbles) due. The header comes with 8 nibbles to go: it is passed over (read
// offset 4), not applied, and this step decodes nothing. The next second decodes 77 77 77 77 from
// predictor 0, index 0 (had the header been applied: index 16, predictor 256):
//   7: index 8;  (7*7)>>2 + 0 = 12; 12         7: index 16; (16*7)>>2 + 2 = 30; 42
//   7: index 24; (34*7)>>2 + 4 = 63; 105       7: index 32; (73*7)>>2 + 9 = 136; 241
//   7: index 40; (157*7)>>2 + 19 = 293; 534    7: index 48; (337*7)>>2 + 42 = 631; 1165
//   7: index 56; (724*7)>>2 + 90 = 1357; 2522  7: index 64; (1552*7)>>2 + 194 = 2910; 5432
TEST(SNDStreamADPCM, HeaderNearTheEndOfTheDueDataIsSkipped)
{
    auto p = Decoder(8, { 0x55, 0x10, 0x00, 0x01, 0x77, 0x77, 0x77, 0x77, 0x77 });
    p->Convert(1.0f);
    EXPECT_TRUE(p->Output().empty());
    EXPECT_EQ(p->ReadOffset(), 4u);
    EXPECT_EQ(p->BlockCounter(), 1);                        // the skipped header still counts
    EXPECT_TRUE(p->Decoded());
    EXPECT_EQ(p->Pending(), 5);
    p->Convert(1.0f);
    EXPECT_EQ(p->OutputSamples(), Samples({ 12, 42, 105, 241, 534, 1165, 2522, 5432 }));
    EXPECT_EQ(p->ReadOffset(), 8u);
}

// 522 Hz: 261 bytes due, 261 + (261 / 64) x 4 = 277 below the 289 bytes given. 256 zero bytes from
// predictor 0, index 0 stay 0 (diff 7>>3 = 0); the 0x55 after them is the next header, met with 5 data
// bytes (10 nibbles) still due: it reloads predictor 1000 and index 32, and the bytes decode as above.
TEST(SNDStreamADPCM, HeaderAfter256DataBytesReloadsTheState)
{
    const Bytes a = Concat({ { 0x55, 0x00, 0x00, 0x00 }, Bytes(256, 0x00), kHeader1000, kData1000, Bytes(20, 0x00) });
    auto p = Decoder(522, a);
    p->Convert(1.0f);
    Samples b(512, 0);
    b.insert(b.end(), kDecoded1000.begin(), kDecoded1000.end());
    EXPECT_EQ(p->OutputSamples(), b);
    EXPECT_EQ(p->ReadOffset(), 269u);
}

// 5 bytes due and 6 given: the header takes 4, so only two data bytes exist. The decoder stops at the
// end of the input (the buffer is exactly that long: a read past it is caught).
TEST(SNDStreamADPCM, DecoderStopsAtTheEndOfItsInput)
{
    auto p = Decoder(10, Concat({ kHeader1000, { 0x70, 0x8F } }));
    ASSERT_EQ(p->GetInputAudioBuffer().GetCapacity(), 6u);
    p->Convert(1.0f);
    EXPECT_EQ(p->OutputSamples(), Samples({ 1293, 1335, 1297, 775 }));
    EXPECT_EQ(p->ReadOffset(), 6u);
    EXPECT_EQ(p->Pending(), 0);
}

// 64 Hz over zero bytes (data, no header): due = (clock - cursor + lag) x 64 truncated, halved.
TEST(SNDStreamADPCM, DecoderTiming)
{
    auto p = Decoder(64, Bytes(1000, 0x00));
    EXPECT_EQ(p->Pending(), 1000);
    EXPECT_EQ(p->Cursor(), 0.0f);

    struct Step { float fDt; uint32_t iRead; float fCursor; float fLastStep; float fLag; int32_t iPending; };
    const Step aSteps[] =
    {
        { 0.015625f, 0,  0.0f,      0.0f,     0.0f,     1000 },  // 1 x 64 = 1, halved: 0, nothing due
        { 0.015625f, 1,  0.03125f,  0.03125f, 0.0f,     999  },  // 2 halved: 1 byte
        { 0.25f,     9,  0.28125f,  0.25f,    0.21875f, 991  },  // 8 bytes; 2 x 0.03125 < 0.25: lag += 0.25 - 0.03125
        { 0.25f,     24, 0.53125f,  0.25f,    0.21875f, 976  },  // (0.25 + 0.21875) x 64 = 30: 15 bytes; 0.5 is not below 0.46875
        { 100.0f,    24, 100.53125f, 0.25f,   0.0f,     976  },  // 3207 bytes due, too few given: wait, lag 0, cursor = clock
    };
    for (const Step &s : aSteps)
    {
        p->Convert(s.fDt);
        SCOPED_TRACE(s.fDt);
        EXPECT_EQ(p->ReadOffset(), s.iRead);
        EXPECT_EQ(p->Cursor(), s.fCursor);
        EXPECT_EQ(p->LastStep(), s.fLastStep);
        EXPECT_EQ(p->Lag(), s.fLag);
        EXPECT_EQ(p->Pending(), s.iPending);
        EXPECT_EQ(p->OutputSamples().size(), size_t(2 * s.iRead));
    }
}

// Hostile values of the clock side never reach an undefined conversion.
TEST(SNDStreamADPCM, HugeDueTimesSaturate)
{
    auto p = Decoder(65535, Bytes(100, 0x00));
    p->SetLag(std::numeric_limits<float>::infinity());
    p->Convert(1.0e30f);
    EXPECT_EQ(p->ReadOffset(), 0u);
    EXPECT_EQ(p->Lag(), 0.0f);                              // waited and resynchronised
    EXPECT_EQ(SNDStream::ToInt32(1.0e30), INT32_MAX);
    EXPECT_EQ(SNDStream::ToInt32(-1.0e30), INT32_MIN);
    EXPECT_EQ(SNDStream::ToInt32(std::nan("")), 0);
    EXPECT_EQ(SNDStream::ToInt32(-2.9), -2);
}

// ---------------------------------------------------------------------------------------------
// ADPCM encoder

TEST(SNDStreamADPCM, EncodeGainTargetIsTheFixedPointCurve)
{
    const fixed32 x = fixed32(1024) / fixed32(8912);
    const fixed32 y = x * 6 / (x * x + 1) - fixed32(0.2f) * x;
    EXPECT_EQ(y.GetFixedValue(), SNDStream::kEncodeGainTarget);
}

// 64 Hz: 20 bytes available, the block is 16 (above 64 / 8 = 8): 8 samples. The first block sets the
// noise floor and keeps the samples. Gain g = (g + 43086) >> 1 from 65536, s = (x g) >> 16, then from
// predictor 0, index 0 (step 7): code = min(4|d| / step, 7), diff = (step code) >> 2 + step >> 3.
//     x     g      s    d     code nibble  predictor  index step
//    10  54311     8    8     4    4       7          2     9
//    30  48698    22   15     6    6       21         8     16
//   -20  45892   -15  -36     7    F       -9         16    34
//   100  44489    67   76     7    7       54         24    73
//   400  43787   267  213     7    7       190        32    157
//   300  43436   198    8     0    0       209        31    143
//   -50  43261   -34 -243     6    E       -22        37    253
//  1000  43173   658  680     7    7       451        45    544
// Output: the header 55 00 00 00, then 46 F7 70 E7.
TEST(SNDStreamADPCM, EncodesOneBlock)
{
    auto p = Encoder(64);
    p->AddSamples({ 10, 30, -20, 100, 400, 300, -50, 1000, 1234, -1234 });
    p->Convert(0.0f);
    EXPECT_EQ(p->Output(), Bytes({ 0x55, 0x00, 0x00, 0x00, 0x46, 0xF7, 0x70, 0xE7 }));
    EXPECT_EQ(p->ReadOffset(), 16u);
    EXPECT_EQ(p->Predictor(), 451);
    EXPECT_EQ(p->StepIndex(), 45);
    EXPECT_EQ(p->EncodeGain(), 43173);
    EXPECT_EQ(p->BlockCounter(), 4);
    EXPECT_EQ(p->Cursor(), 0.0f);                           // 16 / (1 x 64 x 2): whole seconds only

    // The block's output is read whole first: until then nothing is encoded.
    p->AddSamples(Samples(8, 0));
    p->Convert(0.0f);
    EXPECT_EQ(p->ReadOffset(), 16u);
    EXPECT_EQ(p->Output().size(), 8u);
    EmptyOutput(*p);
    p->Convert(0.0f);
    EXPECT_EQ(p->ReadOffset(), 32u);
    EXPECT_EQ(p->Output().size(), 4u);                      // no header: 12 data bytes so far
}

// 8 Hz: a 2-byte block (above 8 / 8 = 1) holds one sample, 10: s = (10 x 54311) >> 16 = 8, code 4. The
// lone nibble goes into the high half of a byte.
TEST(SNDStreamADPCM, OddLastNibbleIsAppendedAlone)
{
    auto p = Encoder(8);
    p->AddInput({ 10, 0, 0x7F });
    p->Convert(0.0f);
    EXPECT_EQ(p->Output(), Bytes({ 0x55, 0x00, 0x00, 0x00, 0x40 }));
    EXPECT_EQ(p->ReadOffset(), 2u);
}

// Silence at 64 Hz: a block of 256 samples gives 128 data bytes, the next of 512 samples 256 more; its
// header comes after its first 128 bytes, 256 data bytes after the first header.
TEST(SNDStreamADPCM, HeadersEvery256DataBytesAcrossBlocks)
{
    auto p = Encoder(64);
    p->AddInput(Bytes(514, 0));
    p->Convert(0.0f);
    EXPECT_EQ(p->Output(), Concat({ { 0x55, 0x00, 0x00, 0x00 }, Bytes(128, 0x00) }));
    EmptyOutput(*p);
    p->AddInput(Bytes(1024, 0));
    p->Convert(0.0f);
    EXPECT_EQ(p->Output(), Concat({ Bytes(128, 0x00), { 0x55, 0x00, 0x00, 0x00 }, Bytes(128, 0x00) }));
    EXPECT_EQ(p->ReadOffset(), 1536u);
}

TEST(SNDStreamADPCM, EncoderBlockThreshold)
{
    struct Case { int iFrequency; uint32_t iAvailable; uint32_t iBlock; };
    const Case aCases[] =
    {
        { 11025, 2000, 0    },                              // 1024 is not above 11025 / 8 = 1378
        { 11025, 3000, 2048 },
        { 11025, 2048, 0    },                              // strictly below: 1024
        { 11025, 2049, 2048 },
        { 64,    17,   16   },
        { 64,    16,   0    },                              // 8 is not above 8
    };
    for (const Case &c : aCases)
    {
        auto p = Encoder(c.iFrequency);
        p->AddInput(Bytes(c.iAvailable, 0));
        p->Convert(0.0f);
        EXPECT_EQ(p->ReadOffset(), c.iBlock) << c.iFrequency << " " << c.iAvailable;
        EXPECT_EQ(p->Output().empty(), c.iBlock == 0);
    }
}

TEST(SNDStreamADPCM, ClosedStreamEncodesNothing)
{
    auto p = Encoder(64);
    p->AddInput(Bytes(100, 0));
    p->SetFlags(SNDStream::kFlagClosed);
    p->Convert(0.0f);
    EXPECT_TRUE(p->Output().empty());
    EXPECT_EQ(p->ReadOffset(), 0u);
}

// Finishing an encoding takes the blocks no pass reached, behind the output not yet read, and closes
// the stream: however many passes ran before (the reader emptying the output after each but the
// last), what was read and what is left make the encoding the passes alone would have made. At
// 11025 Hz, 12 x 2,048 bytes go as blocks of 16,384, 4,096 and 2,048 bytes; 2,048 stay.
TEST(SNDStreamADPCM, FinishingEncodesTheBlocksNoPassReached)
{
    Samples aVoice(12 * 1024);
    for (size_t i = 0; i < aVoice.size(); ++i) aVoice[i] = int16_t(std::lround(12000.0 * std::sin(0.25 * double(i))));
    auto r = Encoder(11025);
    r->AddSamples(aVoice);
    Bytes aAll;
    for (int i = 0; i < 3; ++i)
    {
        r->Convert(0.0f);
        const Bytes a = r->Output();
        aAll.insert(aAll.end(), a.begin(), a.end());
        EmptyOutput(*r);
    }
    ASSERT_EQ(r->ReadOffset(), 22528u);

    for (int iPasses = 0; iPasses <= 3; ++iPasses)
    {
        SCOPED_TRACE(iPasses);
        auto p = Encoder(11025);
        p->AddSamples(aVoice);
        Bytes aRead;
        for (int i = 0; i < iPasses; ++i)
        {
            const Bytes a = p->Output();
            aRead.insert(aRead.end(), a.begin(), a.end());
            EmptyOutput(*p);
            p->Convert(0.0f);
        }
        p->FinishEncoding();
        EXPECT_EQ(Concat({ aRead, p->Output() }), aAll);
        EXPECT_EQ(p->ReadOffset(), 22528u);
        EXPECT_NE(p->Flags() & SNDStream::kFlagClosed, 0u);
        EmptyOutput(*p);
        p->AddSamples(aVoice);
        p->Convert(0.0f);
        EXPECT_TRUE(p->Output().empty());
    }
}

// At 64 Hz a second is 128 bytes: a 128-byte block moves the cursor by 1, a 64-byte one by nothing.
TEST(SNDStreamADPCM, EncoderCursorCountsWholeSeconds)
{
    auto p = Encoder(64);
    p->AddInput(Bytes(129, 0));
    p->Convert(0.0f);
    EXPECT_EQ(p->ReadOffset(), 128u);
    EXPECT_EQ(p->GetPlaybackCursorInSeconds(), 1.0f);
    EmptyOutput(*p);
    p->AddInput(Bytes(64, 0));
    p->Convert(0.0f);
    EXPECT_EQ(p->ReadOffset(), 192u);
    EXPECT_EQ(p->GetPlaybackCursorInSeconds(), 1.0f);
}

// The noise floor: a first block stores the smallest |real part| among the first half of the points;
// a block with the floor between 0 and 16000 smooths it (0.8, 0.2), raises weaker real parts of the
// first n / 2 points to 1.5 x floor with their sign, transforms back and divides by n, truncated.
TEST(SNDStreamADPCM, NoiseFloorStep)
{
    const uint32_t n = 16;
    auto Block = [&]( int iSeed ) {
        Samples a;
        for (uint32_t i = 0; i < n; ++i) a.push_back(int16_t(std::lround(3000.0 * std::sin(0.7 * i + iSeed) + 40.0 * ((i * 7 + iSeed) % 5))));
        return a;
    };
    auto Spectrum = [&]( const Samples &a ) {
        std::vector<float> w(2 * n, 0.0f);
        for (uint32_t i = 0; i < n; ++i) w[i] = float(a[i]);
        SNDStream::FFT(w.data(), n, 1);
        return w;
    };
    auto Smallest = [&]( const std::vector<float> &w ) {
        float m = FLT_MAX;
        for (uint32_t k = 0; k < (n + 1) / 2; ++k) m = std::min(m, std::fabs(w[2 * k]));
        return m;
    };

    auto p = Encoder(64);                                   // blocks of 32 bytes: 16 samples
    const Samples a1 = Block(1), a2 = Block(2);
    p->AddSamples(a1);
    p->AddSamples(a2);
    p->Convert(0.0f);                                       // 64 bytes available: a1 alone
    const float m1 = Smallest(Spectrum(a1));
    EXPECT_EQ(p->NoiseFloor(), m1);
    ASSERT_GT(m1, 0.0f);
    ASSERT_LT(m1, 16000.0f);

    EmptyOutput(*p);
    p->AddInput({ 0 });
    p->Convert(0.0f);                                       // 33 available: a2
    std::vector<float> w = Spectrum(a2);
    const float fFloor = 0.8f * m1 + 0.2f * Smallest(w);
    EXPECT_EQ(p->NoiseFloor(), fFloor);
    const float t = 1.5f * fFloor;
    int iRaised = 0;
    for (uint32_t k = 0; k < n / 2; ++k)
        if (std::fabs(w[2 * k]) < t) { w[2 * k] = w[2 * k] < 0.0f ? -t : t; ++iRaised; }
    EXPECT_GT(iRaised, 0);
    SNDStream::FFT(w.data(), n, -1);
    Samples aExpected;
    for (uint32_t i = 0; i < n; ++i) aExpected.push_back(int16_t(int32_t(w[i] / float(n))));
    const Buffer &b = p->GetInputAudioBuffer();
    const Samples aWritten = StreamProbe::Samples(Bytes(b.GetData() + 32, b.GetData() + 32 + 2 * n));
    EXPECT_EQ(aWritten, aExpected);
    EXPECT_NE(aWritten, a2);
}

// ---------------------------------------------------------------------------------------------
// The transform against a direct sum: sign +1 gives sum x_j e^(+2 pi i jk / n); -1 the conjugate,
// unscaled, so forward then inverse gives n times the input.
TEST(SNDStreamADPCM, TransformMatchesTheDirectSum)
{
    for (uint32_t n : { 1u, 2u, 8u, 64u })
    {
        std::vector<float> w(2 * n);
        for (uint32_t i = 0; i < 2 * n; ++i) w[i] = float(std::sin(1.3 * i) * 1000.0 + (i % 3) * 50.0);
        const std::vector<float> aInput = w;
        SNDStream::FFT(w.data(), n, 1);
        for (uint32_t k = 0; k < n; ++k)
        {
            double re = 0.0, im = 0.0;
            for (uint32_t j = 0; j < n; ++j)
            {
                const double a = 2.0 * M_PI * double(j) * double(k) / double(n);
                re += aInput[2 * j] * std::cos(a) - aInput[2 * j + 1] * std::sin(a);
                im += aInput[2 * j] * std::sin(a) + aInput[2 * j + 1] * std::cos(a);
            }
            EXPECT_NEAR(w[2 * k], re, 0.05 * n) << n << " " << k;
            EXPECT_NEAR(w[2 * k + 1], im, 0.05 * n) << n << " " << k;
        }
        SNDStream::FFT(w.data(), n, -1);
        for (uint32_t i = 0; i < 2 * n; ++i) EXPECT_NEAR(w[i] / float(n), aInput[i], 0.05) << n << " " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// A 440 Hz sine at 8000 Hz through the encoder (as captured, 1024 samples a block) and the decoder.
// The decoded voice is the sine times the encoder's gain 43086 / 65536. The codec's step follows the
// signal's slope (up to 2 pi 440 / 8000 x 5260 = 1818 a sample here) and its error stays within a
// fraction of the step: 20 dB of signal to noise. A wrong table or nibble order falls far below.
TEST(SNDStreamADPCM, SineThroughEncoderAndDecoder)
{
    const int f = 8000;
    Samples aSine;
    for (int i = 0; i < 2 * f; ++i) aSine.push_back(int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / f))));

    auto e = Encoder(f);
    Bytes aVoice;
    e->AddInput({ 0, 0 });                                  // so that each 2048 bytes added give a 2048-byte block
    for (size_t i = 0; i + 1024 <= aSine.size(); i += 1024)
    {
        e->AddSamples(Samples(aSine.begin() + long(i), aSine.begin() + long(i + 1024)));
        e->Convert(0.0f);
        const Bytes b = e->Output();
        aVoice.insert(aVoice.end(), b.begin(), b.end());
        EmptyOutput(*e);
    }
    ASSERT_EQ(e->ReadOffset(), 15u * 2048u);

    auto d = Decoder(f, aVoice);
    for (int i = 0; i < 40; ++i) d->Convert(0.05f);
    const Samples aOut = d->OutputSamples();
    ASSERT_GT(aOut.size(), size_t(12000));
    double fSignal = 0.0, fNoise = 0.0;
    for (size_t i = 64; i < aOut.size(); ++i)
    {
        const double fWanted = double(aSine[i - 1]) * 43086.0 / 65536.0;   // the first two zero bytes are a sample
        fSignal += fWanted * fWanted;
        fNoise += (aOut[i] - fWanted) * (aOut[i] - fWanted);
    }
    EXPECT_GT(10.0 * std::log10(fSignal / fNoise), 20.0);
}

// ---------------------------------------------------------------------------------------------
// PCM decoder: every pending input byte goes to the output as it is.

TEST(SNDStreamPCM, DecodesPendingInputUnlessClosedOrWaiting)
{
    struct Case { uint32_t iFlags; bool bDecodes; };
    const Case aCases[] = { { 0, true }, { SNDStream::kFlagPaused | SNDStream::kFlagStopWanted, true },
                            { SNDStream::kFlagClosed, false }, { SNDStream::kFlagWaiting, false } };
    for (const Case &c : aCases)
    {
        StreamProbe s;
        StreamProbe::Setup(s, SNDStream::kTaskDecode, 50);
        s.SetCodec(SNDStream::kCodecPCM);
        s.SetFlags(c.iFlags);
        Bytes a(301);
        for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i * 7);
        s.AddInput(a);
        s.SetReadOffset(1);
        s.Convert(0.0f);
        SCOPED_TRACE(c.iFlags);
        EXPECT_EQ(s.Output(), c.bDecodes ? Bytes(a.begin() + 1, a.end()) : Bytes());
        EXPECT_EQ(s.ReadOffset(), c.bDecodes ? 301u : 1u);
        EXPECT_EQ(s.Cursor(), c.bDecodes ? 3.0f : 0.0f);    // 300 bytes at 100 a second: whole seconds
        s.Convert(0.0f);
        EXPECT_EQ(s.Output().size(), c.bDecodes ? 300u : 0u);
    }
}

TEST(SNDStreamPCM, CursorCountsWholeSecondsOfEachChunk)
{
    StreamProbe s;
    StreamProbe::Setup(s, SNDStream::kTaskDecode, 50);
    s.SetCodec(SNDStream::kCodecPCM);
    for (int i = 0; i < 5; ++i)
    {
        s.AddInput(Bytes(99, 0));
        s.Convert(0.25f);
    }
    EXPECT_EQ(s.GetPlaybackCursorInSeconds(), 0.0f);        // 99 bytes each: never a whole second
    s.AddInput(Bytes(250, 0));
    s.Convert(0.25f);
    EXPECT_EQ(s.GetPlaybackCursorInSeconds(), 2.0f);
}

// ---------------------------------------------------------------------------------------------

TEST(SNDStream, DestructionUnregistersFromItsConverter)
{
    ManualConverter c;
    {
        StreamProbe s;
        StreamProbe::Setup(s, SNDStream::kTaskDecode, 8000);
        c.RegisterStream(&s);
        EXPECT_EQ(c.GetStreamCount(), 1u);
    }
    EXPECT_EQ(c.GetStreamCount(), 0u);
    EXPECT_FALSE(c.RunPass(0.01f));
}
