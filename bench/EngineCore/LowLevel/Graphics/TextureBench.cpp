// Texture work on the processor: DXT1 and DXT5 decoding of a 2048 x 2048 image into R, G, B, A
// bytes, against memset of the same output (target: at most 25 times the baseline); creation of a
// 2048 x 2048 R, G, B, A texture with its full mip chain on the null device, against memcpy of
// level 0 (target: at most 5 times the baseline).
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kSize = 2048;

std::vector<uint8_t> Noise( size_t n )
{
    std::vector<uint8_t> a(n);
    uint32_t x = 1;
    for (uint8_t &c : a) { x = x * 1103515245u + 12345u; c = uint8_t(x >> 23); }
    return a;
}

void DecodeBench( benchmark::State &oState, bool bDXT5 )
{
    const std::vector<uint8_t> aBlocks = Noise(size_t(kSize / 4) * (kSize / 4) * (bDXT5 ? 16 : 8));
    std::vector<uint8_t> aOut(size_t(kSize) * kSize * 4);
    for (auto _ : oState)
    {
        if (bDXT5) ImageUtils::DecompressDXT5(kSize, kSize, aBlocks.data(), aBlocks.size(), aOut.data(), ImageUtils::kPixelFormatR8G8B8A8);
        else ImageUtils::DecompressDXT1(kSize, kSize, aBlocks.data(), aBlocks.size(), aOut.data(), ImageUtils::kPixelFormatR8G8B8A8);
        benchmark::DoNotOptimize(aOut.data());
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSize * kSize);
}

} // namespace

static void BM_Texture_DecodeDXT1( benchmark::State &oState ) { DecodeBench(oState, false); }
BENCHMARK(BM_Texture_DecodeDXT1)->Unit(benchmark::kMillisecond);

static void BM_Texture_DecodeDXT5( benchmark::State &oState ) { DecodeBench(oState, true); }
BENCHMARK(BM_Texture_DecodeDXT5)->Unit(benchmark::kMillisecond);

// Baseline of the decoders: memset of the 2048 x 2048 R, G, B, A output.
static void BM_Baseline_MemsetRGBA( benchmark::State &oState )
{
    std::vector<uint8_t> aOut(size_t(kSize) * kSize * 4);
    uint8_t v = 0;
    for (auto _ : oState)
    {
        std::memset(aOut.data(), v++, aOut.size());
        benchmark::DoNotOptimize(aOut.data());
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSize * kSize);
}
BENCHMARK(BM_Baseline_MemsetRGBA)->Unit(benchmark::kMillisecond);

namespace {

// The null device with mipmaps, as the texture sees it
class BenchDevice : public GFXDevice
{
public:
    Caps &MutableCaps( ) { return oCaps; }
};

} // namespace

static void BM_Texture_CreateFromMemoryRGBA( benchmark::State &oState )
{
    BenchDevice oDevice;
    oDevice.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true);
    oDevice.MutableCaps().bMipmaps = true;
    Kernel *k = Kernel::GetInstance();
    GFXDevice *pSaved = k->pGFXDevice;
    k->pGFXDevice = &oDevice;
    const std::vector<uint8_t> aPixels = Noise(size_t(kSize) * kSize * 4);
    GFXTexture *p = nullptr;
    GFXTexture::CreateEmpty(&p);
    for (auto _ : oState)
    {
        const bool bOk = p->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, kSize, kSize, 1,
                                             aPixels.data(), aPixels.size(), 0, 0);
        benchmark::DoNotOptimize(bOk);
    }
    if (p->GetMipCount() != 12) oState.SkipWithError("no full chain");
    p->Release();
    k->pGFXDevice = pSaved;
    oDevice.Shutdown();
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSize * kSize);
}
BENCHMARK(BM_Texture_CreateFromMemoryRGBA)->Unit(benchmark::kMillisecond);

// Baseline of the creation: memcpy of level 0 into a buffer.
static void BM_Baseline_MemcpyLevel0( benchmark::State &oState )
{
    const std::vector<uint8_t> aPixels = Noise(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> aOut(aPixels.size());
    for (auto _ : oState)
    {
        std::memcpy(aOut.data(), aPixels.data(), aPixels.size());
        benchmark::DoNotOptimize(aOut.data());
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSize * kSize);
}
BENCHMARK(BM_Baseline_MemcpyLevel0)->Unit(benchmark::kMillisecond);
