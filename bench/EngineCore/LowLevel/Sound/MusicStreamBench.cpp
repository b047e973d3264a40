// One refill pass of the OpenAL back-end's music streams, against plain vorbisfile decoding the same
// amount, in the same run (target: at most 1.2 times its time):
// - four mono musics playing on a loopback device; each pass finds two buffers of each processed and
//   refills them (4 x 2 x 16 KiB decoded and handed to OpenAL); the mixing that frees the buffers is
//   left out of the timing;
// - the baseline decodes 128 KiB of the same music with ov_read over a memory reader.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "Platform/OpenAL/OpenALDevice_Loopback.h"
#include "support/OggFixtures.h"

#include <benchmark/benchmark.h>

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kMusics      = 4;
constexpr uint32_t kPassBytes   = kMusics * 2 * AudioBackend_OpenAL::kMusicBufferBytes;

const std::string &MusicFile( )
{
    static const std::string s = [] {
        VelmoTest::OggFixture o;
        o.iChannels = 1;
        o.iFrames   = 10 * 44100;
        o.fQuality  = 0.4f;
        return VelmoTest::MakeOggVorbis(o);
    }();
    return s;
}

class Music : public SNDMusic
{
public:
    explicit Music( uint32_t h ) { iStreamHandle = h; }
    ~Music( ) override { iStreamHandle = 0; }
};

void Quiet( int, const char * ) { }

void BM_MusicRefillPass( benchmark::State &state )
{
    Log::SetMessageCallback(Quiet);
    OpenALDevice_Loopback oDevice;
    SNDDevice oOwner;
    AudioBackend_OpenAL &b = *AudioBackend_OpenAL::GetInstance();
    b.SetDevice(&oDevice);
    if (!b.Init(&oOwner)) { state.SkipWithError("no loopback device"); return; }
    const std::string &s = MusicFile();
    std::vector<Music *> aMusics;
    for (uint32_t i = 0; i < kMusics; ++i)
    {
        uint32_t h = 0;
        if (!b.StreamOpen(h, s.data(), uint32_t(s.size()))) { state.SkipWithError("stream refused"); break; }
        aMusics.push_back(new Music(h));
        b.PlayMusic(aMusics.back(), 1.0f, true, 1.0f, 0.0f);
    }
    const Vector3 v0(0.0f, 0.0f, 0.0f), vF(0.0f, 0.0f, -1.0f), vU(0.0f, 1.0f, 0.0f);
    std::vector<int16_t> aMix(2 * 16384);
    for (auto _ : state)
    {
        state.PauseTiming();
        oDevice.Render(aMix.data(), 16384);                        // two buffers of every music played out
        state.ResumeTiming();
        b.UpdateListener(v0, vF, vU);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPassBytes);
    for (Music *p : aMusics) { b.StreamClose(p->GetDeviceObject()); delete p; }
    b.Shutdown();
    b.SetDevice(nullptr);
    Log::SetMessageCallback(nullptr);
}
BENCHMARK(BM_MusicRefillPass)->Unit(benchmark::kMicrosecond);

// Baseline: ov_read of the same 128 KiB
struct Memory { const std::string *p; size_t iPosition; };
size_t ReadMemory( void *pOut, size_t iSize, size_t iCount, void *pSource )
{
    Memory &m = *static_cast<Memory *>(pSource);
    const size_t n = std::min(iSize * iCount, m.p->size() - m.iPosition);
    std::memcpy(pOut, m.p->data() + m.iPosition, n);
    m.iPosition += n;
    return iSize != 0 ? n / iSize : 0;
}
int SeekMemory( void *pSource, ogg_int64_t iOffset, int iWhence )
{
    Memory &m = *static_cast<Memory *>(pSource);
    const int64_t iBase = iWhence == SEEK_SET ? 0 : iWhence == SEEK_CUR ? int64_t(m.iPosition) : int64_t(m.p->size());
    const int64_t i = iBase + iOffset;
    if (i < 0 || i > int64_t(m.p->size())) return -1;
    m.iPosition = size_t(i);
    return 0;
}
long TellMemory( void *pSource ) { return long(static_cast<Memory *>(pSource)->iPosition); }

void BM_PlainOvReadSameBytes( benchmark::State &state )
{
    const std::string &s = MusicFile();
    Memory m { &s, 0 };
    OggVorbis_File f;
    if (ov_open_callbacks(&m, &f, nullptr, 0, ov_callbacks { ReadMemory, SeekMemory, nullptr, TellMemory }) != 0)
    {
        state.SkipWithError("not Ogg Vorbis");
        return;
    }
    std::vector<char> aOut(kPassBytes);
    for (auto _ : state)
    {
        uint32_t n = 0;
        while (n < kPassBytes)
        {
            int iLink = 0;
            const long r = ov_read(&f, aOut.data() + n, int(kPassBytes - n), 0, 2, 1, &iLink);
            if (r <= 0) { ov_pcm_seek(&f, 0); continue; }
            n += uint32_t(r);
        }
        benchmark::DoNotOptimize(aOut.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPassBytes);
    ov_clear(&f);
}
BENCHMARK(BM_PlainOvReadSameBytes)->Unit(benchmark::kMicrosecond);

} // namespace
