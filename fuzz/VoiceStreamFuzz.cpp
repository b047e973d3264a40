// Received voice bytes are outside input: random bytes go into decoding streams in random chunks,
// between converter passes with random clock steps, and the decoded voices are mixed. Two voices join
// the mix, a third is read on its own; outputs are taken and cut at random sizes.
//
// Input: a frequency byte, then operations (low two bits of a byte): 0 a chunk (length byte, bytes),
// 1 a pass (step byte in 1/64 s; bit 2: a stalled thread's huge step), 2 a reader (cut size byte),
// 3 a pan (value byte).
#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "../tests/support/VoiceStreamProbes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Corvane::EngineCore;
using VelmoTest::ManualConverter;
using VelmoTest::StreamProbe;

namespace {

void Append( StreamProbe &s, const uint8_t *p, uint32_t n )
{
    s.LockInputAudioBuffer();
    s.ClearInputAudioBuffer();
    s.GetInputAudioBuffer().AddData(n, p);
    s.UnlockInputAudioBuffer();
}

uint32_t OutputSize( StreamProbe &s )
{
    s.LockOutputAudioBuffer();
    const uint32_t n = s.GetOutputAudioBuffer().oBuffer.GetDataSize();
    s.UnlockOutputAudioBuffer();
    return n;
}

void Cut( StreamProbe &s, uint32_t n )
{
    s.LockOutputAudioBuffer();
    s.ClearOutputAudioBuffer(n);
    s.UnlockOutputAudioBuffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    const int f = (int(pData[0]) + 1) * 64;                 // 64 .. 16384 Hz
    ManualConverter c;
    StreamProbe a, b, o;
    StreamProbe::Setup(a, SNDStream::kTaskDecode | SNDStream::kTaskMix, f);
    StreamProbe::Setup(b, SNDStream::kTaskDecode | SNDStream::kTaskMix, f);
    StreamProbe::Setup(o, SNDStream::kTaskDecode, f);
    c.RegisterStream(&a);
    c.RegisterStream(&b);
    c.RegisterStream(&o);
    if (c.GetMixedStreamCount() != 2) std::abort();

    size_t i = 1;
    while (i < iSize)
    {
        const uint8_t iOp = pData[i++];
        const uint8_t v = i < iSize ? pData[i++] : 0;
        switch (iOp & 3)
        {
            case 0:
            {
                const uint32_t n = uint32_t(std::min<size_t>(v, iSize - i));
                Append(a, pData + i, n);
                Append(o, pData + i, n);
                if (iOp & 4) Append(b, pData + i, n);
                i += n;
                break;
            }
            case 1:
                c.RunPass((iOp & 4) ? 1.0e6f : float(v) / 64.0f);
                break;
            case 2:
                Cut(o, OutputSize(o));
                Cut(a, uint32_t(v) * 16);
                c.TakeMix();
                break;
            default:
                a.SetAudioPanning(float(v) / 128.0f - 0.5f, float(iOp >> 2) / 32.0f);
                break;
        }
        for (StreamProbe *p : { &a, &b, &o })
            if (OutputSize(*p) % 2 != 0) std::abort();      // whole samples only
    }
    if (c.TakeMix().size() % 2 != 0) std::abort();
    return 0;
}
