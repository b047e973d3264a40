// Ogg Vorbis decoding of a whole sound against its plain baseline, in one run:
//   SNDDevice::DecompressOGG of 10 s of stereo at 44100 Hz   vs a plain vorbisfile ov_read loop over
//   the same bytes in memory, straight into the output                              (target <= 1.10x)
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/OggFixtures.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Corvane::EngineCore::SNDDevice;

namespace {

// The static local encodes the sound on the first call only. Both benchmarks call this before
// their timed loops, so encoding is never measured and both decode the same bytes. 441000 frames
// at 44100 Hz make the 10 s.
const std::string &TenSeconds( )
{
    static const std::string s = VelmoTest::MakeOggVorbis({ 2, 44100, 441000, 440.0f, 0.5f, 0.4f, 1 });
    return s;
}

// Frames times 4 bytes, two channels of 16-bit samples: 1,764,000 bytes.
constexpr uint32_t kDecodedSize = 441000 * 4;

// The baseline's reader: the least vorbisfile needs to read from memory
struct Memory { const char *p; size_t n, i; };
// Returns bytes, which equals fread's item count because vorbisfile asks with an item size of 1.
// Zero at the end of the data means end of file. The subtraction relies on i never passing n.
size_t MemoryRead( void *pOut, size_t iSize, size_t iCount, void *pSource )
{
    Memory *m = static_cast<Memory *>(pSource);
    const size_t n = std::min(iSize * iCount, m->n - m->i);
    std::memcpy(pOut, m->p + m->i, n);
    m->i += n;
    return n;
}
// Clamps the target to 0..n, which keeps MemoryRead's subtraction from wrapping. With n = 1000, an
// offset of -100 from the end gives 900 and +50 gives 1000. Returning 0 also tells vorbisfile that
// the source is seekable.
int MemorySeek( void *pSource, ogg_int64_t iOffset, int iWhence )
{
    Memory *m = static_cast<Memory *>(pSource);
    const ogg_int64_t iBase = iWhence == SEEK_SET ? 0 : (iWhence == SEEK_CUR ? ogg_int64_t(m->i) : ogg_int64_t(m->n));
    const ogg_int64_t iTo = iBase + iOffset;
    m->i = iTo < 0 ? 0 : (size_t(iTo) > m->n ? m->n : size_t(iTo));
    return 0;
}
long MemoryTell( void *pSource ) { return long(static_cast<Memory *>(pSource)->i); }

void BM_DecompressOGG( benchmark::State &oState )
{
    const std::string &s = TenSeconds();
    std::vector<char> aOut(kDecodedSize + 128);
    for (auto _ : oState)
    {
        uint32_t n = 0;
        bool bOverflow = false;
        if (!SNDDevice::DecompressOGG(s.data(), uint32_t(s.size()), uint32_t(aOut.size()), aOut.data(), n, bOverflow) || n != kDecodedSize)
            oState.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(aOut.data());
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kDecodedSize);
}
BENCHMARK(BM_DecompressOGG)->Unit(benchmark::kMillisecond);

void BM_PlainOvRead( benchmark::State &oState )
{
    const std::string &s = TenSeconds();
    // The 128 spare bytes leave room for 32 extra frames, so a decode that runs long shows up as a
    // wrong size.
    std::vector<char> aOut(kDecodedSize + 128);
    // The null close callback leaves the source alone in ov_clear; Memory is a local of the loop.
    const ov_callbacks oCallbacks = { &MemoryRead, &MemorySeek, nullptr, &MemoryTell };
    for (auto _ : oState)
    {
        // A fresh reader at position 0 for each pass, since the previous pass left its own at the
        // end.
        Memory m = { s.data(), s.size(), 0 };
        OggVorbis_File oFile;
        if (ov_open_callbacks(&m, &oFile, nullptr, 0, oCallbacks) != 0)
        {
            oState.SkipWithError("open failed");
            break;
        }
        size_t iDone = 0;
        int iLink = 0;
        // Asks for little-endian, 16-bit, signed samples. ov_read may return less than requested,
        // so iDone advances by what came. Zero (end) and negative values (errors) both stop the
        // loop; the size check below tells them apart.
        for (long n; (n = ov_read(&oFile, aOut.data() + iDone, int(std::min<size_t>(32768, aOut.size() - iDone)), 0, 2, 1, &iLink)) > 0;)
            iDone += size_t(n);
        ov_clear(&oFile);
        if (iDone != kDecodedSize) oState.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(aOut.data());
        benchmark::ClobberMemory();
    }
    // Counts decoded bytes, not compressed ones, as the other benchmark does, so the two rates
    // compare directly.
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kDecodedSize);
}
BENCHMARK(BM_PlainOvRead)->Unit(benchmark::kMillisecond);

} // namespace
