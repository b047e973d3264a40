// Sound samples on hostile bytes, loaded by the OpenAL back-end on a loopback device (no sound card):
// RIFF WAVE, Sun AU and raw files through freealut, VAG through the engine's decoder, raw PCM. The
// first byte chooses raw PCM with its channel count and rate; a loaded sample is measured and freed.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "Platform/OpenAL/OpenALDevice_Loopback.h"

#include <cstdint>
#include <cstdlib>

using namespace Corvane::EngineCore;

namespace {

void Quiet( int, const char * ) { }

AudioBackend_OpenAL *Backend( )
{
    static AudioBackend_OpenAL *p = [] {
        static OpenALDevice_Loopback oDevice;
        static SNDDevice oOwner;
        Log::SetMessageCallback(Quiet);
        Log::SetWarningCallback(Quiet);
        AudioBackend_OpenAL *b = AudioBackend_OpenAL::GetInstance();
        b->SetDevice(&oDevice);
        if (!b->Init(&oOwner)) std::abort();
        return b;
    }();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    AudioBackend_OpenAL *b = Backend();
    const uint8_t iMode = pData[0];
    const char *p = reinterpret_cast<const char *>(pData + 1);
    const uint32_t n = uint32_t(iSize - 1);
    const bool bRaw = (iMode & 0x80) != 0;
    const uint32_t aRates[4] = { 8000, 22050, 44100, 1 };
    uint32_t h = 0;
    if (b->SampleLoad(h, p, n, bRaw, aRates[iMode & 3], (iMode & 4) ? 2 : 1))
    {
        if (h == 0) __builtin_trap();
        b->SampleGetLength(h);
        b->SampleFree(h);
    }
    return 0;
}
