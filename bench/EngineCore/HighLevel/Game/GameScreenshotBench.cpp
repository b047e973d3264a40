// The screenshot encoders on a 1920 x 1080 frame of R, G, B pixels, each beside its baseline:
// BMP and TGA against memcpy of the frame (BM_Screenshot_MemcpyFrame), the JPEG encoder against
// libjpeg-turbo called directly at quality 90 on the same pixels (BM_Screenshot_LibjpegQuality90).
// The frame is a rendered-looking picture: a smooth sky over the top half (rows of one colour), a
// textured ground below (four bits of noise in each channel).
// The output buffer is kept from one iteration to the next, so the encoders are measured, not the heap.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kWidth = 1920, kHeight = 1080;

struct GameAccess : Game
{
    using Game::EncodeBMP;
    using Game::EncodeJPG;
    using Game::EncodeTGA;
};

std::vector<uint8_t> Frame( )
{
    std::vector<uint8_t> a(size_t(kWidth) * kHeight * 3);
    uint32_t s = 1;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            uint8_t *p = &a[(size_t(y) * kWidth + x) * 3];
            if (y >= kHeight / 2) { p[0] = uint8_t(60 + y / 8); p[1] = uint8_t(120 + y / 16); p[2] = 230; continue; }
            // A textured ground: a few bits of noise in each channel
            s = s * 1103515245u + 12345u;
            p[0] = uint8_t(90 + ((s >> 12) & 15) + x / 64); p[1] = uint8_t(70 + ((s >> 18) & 15)); p[2] = uint8_t(40 + ((s >> 24) & 15));
        }
    return a;
}

// The frame in a pixel buffer of format 1, as a screenshot on OpenGL reads it
struct FramePixels
{
    FramePixels( )
    {
        GFXPixelBuffer::Create(kWidth * kHeight, GFXPixelBuffer::kPixelFormatR8G8B8, &p);
        const std::vector<uint8_t> a = Frame();
        p->Lock(GFXPixelBuffer::kLockModeWrite, 0, 0);
        std::memcpy(p->GetLockedData(0), a.data(), a.size());
        p->Unlock();
    }
    ~FramePixels( ) { p->Release(); }
    GFXPixelBuffer *p = nullptr;
};

template<bool (*Encode)( GFXPixelBuffer *, uint32_t, uint32_t, Buffer & )>
void RunEncoder( benchmark::State &oState )
{
    FramePixels f;
    Buffer b;
    for (auto _ : oState)
    {
        b.SetDataSize(0);
        if (!Encode(f.p, kWidth, kHeight, b)) oState.SkipWithError("encoding failed");
        benchmark::DoNotOptimize(b.GetData());
    }
    oState.counters["bytes_out"] = double(b.GetDataSize());
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kWidth * kHeight * 3);
}

} // namespace

static void BM_Screenshot_MemcpyFrame( benchmark::State &oState )
{
    const std::vector<uint8_t> a = Frame();
    std::vector<uint8_t> d(a.size());
    for (auto _ : oState)
    {
        std::memcpy(d.data(), a.data(), a.size());
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_Screenshot_MemcpyFrame)->Unit(benchmark::kMillisecond);

static void BM_Screenshot_EncodeBMP( benchmark::State &oState ) { RunEncoder<&GameAccess::EncodeBMP>(oState); }
BENCHMARK(BM_Screenshot_EncodeBMP)->Unit(benchmark::kMillisecond);

static void BM_Screenshot_EncodeTGA( benchmark::State &oState ) { RunEncoder<&GameAccess::EncodeTGA>(oState); }
BENCHMARK(BM_Screenshot_EncodeTGA)->Unit(benchmark::kMillisecond);

static void BM_Screenshot_LibjpegQuality90( benchmark::State &oState )
{
    std::vector<uint8_t> a = Frame();
    std::vector<uint8_t> aOut(a.size() + 1024);
    unsigned long iSize = 0;
    for (auto _ : oState)
    {
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        unsigned char *pOut = aOut.data();
        iSize = aOut.size();
        jpeg_mem_dest(&c, &pOut, &iSize);
        c.image_width = kWidth;
        c.image_height = kHeight;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < kHeight)
        {
            JSAMPROW r = a.data() + size_t(kHeight - 1 - c.next_scanline) * kWidth * 3;
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        benchmark::DoNotOptimize(pOut);
    }
    oState.counters["bytes_out"] = double(iSize);
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_Screenshot_LibjpegQuality90)->Unit(benchmark::kMillisecond);

static void BM_Screenshot_EncodeJPG( benchmark::State &oState ) { RunEncoder<&GameAccess::EncodeJPG>(oState); }
BENCHMARK(BM_Screenshot_EncodeJPG)->Unit(benchmark::kMillisecond);
