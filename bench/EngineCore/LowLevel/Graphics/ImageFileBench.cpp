// Image file decoding against its plain baseline, in one run:
//   raw TGA decode of a 2048 x 2048 32-bit image      vs memcpy of its bytes          (target <= 3x)
//   run-length TGA decode of the same image           vs the same memcpy              (target <= 5x)
//   DecompressJPG of a 1024 x 1024 JPEG               vs a plain libjpeg decode       (target <= 1.10x)
//   DDZ payload inflate (ImageFile::InflateExactly)   vs zlib uncompress              (target <= 1.05x)
#include "EngineCore/LowLevel/Graphics/ImageFile.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>
#include <zlib.h>

using namespace Corvane::EngineCore;
using ImageBytes = std::vector<uint8_t>;

namespace {

constexpr uint32_t kTGASide = 2048;
constexpr uint32_t kJPEGSide = 1024;

// A photo-like image: smooth gradients with some noise, so that RLE finds short runs.
ImageBytes Photo( uint32_t w, uint32_t h, uint32_t m )
{
    ImageBytes a(size_t(w) * h * m);
    uint32_t s = 7;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t c = 0; c < m; ++c)
            {
                s = s * 1664525u + 1013904223u;
                const uint32_t iNoise = (x / 4 + y / 4) % 3 == 0 ? 0 : (s >> 30);
                a[(size_t(y) * w + x) * m + c] = uint8_t((x * (c + 1) / 8 + y / 8 + iNoise) & 0xFF);
            }
    return a;
}

const ImageBytes &TGAPixels( ) { static const ImageBytes a = Photo(kTGASide, kTGASide, 4); return a; }

void TGABench( benchmark::State &oState, bool bRLE )
{
    ImageBytes aFile(size_t(kTGASide) * kTGASide * 6 + 128);
    uint32_t n = uint32_t(aFile.size());
    ImageUtils::CompressTGA(kTGASide, kTGASide, 4, TGAPixels().data(), aFile.data(), n, bRLE, true);
    aFile.resize(n);
    ImageBytes aOut(size_t(kTGASide) * kTGASide * 4);
    for (auto _ : oState)
    {
        ImageUtils::DecompressTGA(aFile.data(), uint32_t(aFile.size()), kTGASide, kTGASide, aOut.data());
        benchmark::DoNotOptimize(aOut.data());
        benchmark::ClobberMemory();
    }
    oState.counters["file_MB"] = double(aFile.size()) / 1e6;
}

const ImageBytes &JPEGFile( )
{
    static const ImageBytes a = [] {
        ImageBytes aOut(size_t(kJPEGSide) * kJPEGSide * 3);
        uint32_t n = uint32_t(aOut.size());
        ImageUtils::CompressJPG(kJPEGSide, kJPEGSide, 3, Photo(kJPEGSide, kJPEGSide, 3).data(), aOut.data(), n, 85, false);
        aOut.resize(n);
        return aOut;
    }();
    return a;
}

struct PlainError { jpeg_error_mgr oBase; std::jmp_buf oJump; };
extern "C" void PlainErrorExit( j_common_ptr p ) { std::longjmp(reinterpret_cast<PlainError *>(p->err)->oJump, 1); }

// The library alone: header, start, scan lines into the output, finish.
bool PlainDecode( const ImageBytes &a, uint8_t *pOut )
{
    jpeg_decompress_struct d;
    PlainError e;
    d.err = jpeg_std_error(&e.oBase);
    e.oBase.error_exit = &PlainErrorExit;
    if (setjmp(e.oJump)) { jpeg_destroy_decompress(&d); return false; }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, a.data(), a.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height)
    {
        JSAMPROW p = pOut + size_t(d.output_scanline) * d.output_width * 3;
        jpeg_read_scanlines(&d, &p, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

const ImageBytes &DDZPixels( ) { static const ImageBytes a = Photo(1024, 1024, 4); return a; }
const ImageBytes &DDZStream( )
{
    static const ImageBytes a = [] {
        uLongf n = compressBound(uLong(DDZPixels().size()));
        ImageBytes z(n);
        compress(z.data(), &n, DDZPixels().data(), uLong(DDZPixels().size()));
        z.resize(n);
        return z;
    }();
    return a;
}

} // namespace

static void BM_ImageFile_DecodeTGARaw( benchmark::State &oState ) { TGABench(oState, false); }
BENCHMARK(BM_ImageFile_DecodeTGARaw)->Unit(benchmark::kMillisecond);

static void BM_ImageFile_DecodeTGARunLength( benchmark::State &oState ) { TGABench(oState, true); }
BENCHMARK(BM_ImageFile_DecodeTGARunLength)->Unit(benchmark::kMillisecond);

// Baseline of the TGA decoders: memcpy of the image's bytes.
static void BM_Baseline_MemcpyTGAPixels( benchmark::State &oState )
{
    const ImageBytes &a = TGAPixels();
    ImageBytes aOut(a.size());
    for (auto _ : oState)
    {
        std::memcpy(aOut.data(), a.data(), a.size());
        benchmark::DoNotOptimize(aOut.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_MemcpyTGAPixels)->Unit(benchmark::kMillisecond);

static void BM_ImageFile_DecompressJPG( benchmark::State &oState )
{
    const ImageBytes &a = JPEGFile();
    ImageBytes aOut(size_t(kJPEGSide) * kJPEGSide * 3);
    for (auto _ : oState)
    {
        ImageUtils::DecompressJPG(a.data(), uint32_t(a.size()), kJPEGSide, kJPEGSide, aOut.data());
        benchmark::DoNotOptimize(aOut.data());
    }
}
BENCHMARK(BM_ImageFile_DecompressJPG)->Unit(benchmark::kMillisecond);

// Baseline of DecompressJPG: the library's own decode of the same file.
static void BM_Baseline_PlainJPEGDecode( benchmark::State &oState )
{
    const ImageBytes &a = JPEGFile();
    ImageBytes aOut(size_t(kJPEGSide) * kJPEGSide * 3);
    for (auto _ : oState)
    {
        PlainDecode(a, aOut.data());
        benchmark::DoNotOptimize(aOut.data());
    }
}
BENCHMARK(BM_Baseline_PlainJPEGDecode)->Unit(benchmark::kMillisecond);

static void BM_ImageFile_InflateDDZ( benchmark::State &oState )
{
    const ImageBytes &z = DDZStream();
    ImageBytes aOut(DDZPixels().size());
    for (auto _ : oState)
    {
        ImageFile::InflateExactly(z.data(), z.size(), aOut.data(), aOut.size());
        benchmark::DoNotOptimize(aOut.data());
    }
}
BENCHMARK(BM_ImageFile_InflateDDZ)->Unit(benchmark::kMillisecond);

// Baseline of the DDZ inflate: zlib's uncompress of the same stream.
static void BM_Baseline_ZlibUncompress( benchmark::State &oState )
{
    const ImageBytes &z = DDZStream();
    ImageBytes aOut(DDZPixels().size());
    for (auto _ : oState)
    {
        uLongf n = uLongf(aOut.size());
        uncompress(aOut.data(), &n, z.data(), uLong(z.size()));
        benchmark::DoNotOptimize(aOut.data());
    }
}
BENCHMARK(BM_Baseline_ZlibUncompress)->Unit(benchmark::kMillisecond);
