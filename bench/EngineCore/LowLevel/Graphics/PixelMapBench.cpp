// Pixel map work on a 1024 x 1024 map of the null device: ApplyFilterBox of radius 1 against a
// plain 3 x 3 box loop over the same bytes with the same arithmetic (target: at most 1.5 times the
// baseline); DrawRectangle filling the whole map in blend mode 0 against a loop writing the same
// colour into every pixel (target: at most 3 times the baseline).
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kSize = 1024;

std::vector<uint8_t> Noise( size_t n )
{
    std::vector<uint8_t> a(n);
    uint32_t x = 1;
    for (uint8_t &c : a) { x = x * 1103515245u + 12345u; c = uint8_t(x >> 23); }
    return a;
}

class BenchDevice : public GFXDevice
{
public:
    Caps &MutableCaps( ) { return oCaps; }
};

// A locked kSize x kSize pixel map on the null device, with the kernel's factory and device set
// for its lifetime.
class BenchMap
{
public:
    BenchMap( )
    {
        oDevice.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true);
        oDevice.MutableCaps().iMaxTextureSize = 4096;
        oDevice.MutableCaps().eColorFormat32 = GFXTexture::kFormatR8G8B8A8;
        Kernel *k = Kernel::GetInstance();
        pSavedDevice = k->pGFXDevice;
        pSavedFactory = k->pResourceFactory;
        k->pGFXDevice = &oDevice;
        k->pResourceFactory = &oFactory;
        GFXPixelMap::Create(&p);
        bReady = p != nullptr && p->Resize(kSize, kSize) && p->Lock();
    }
    ~BenchMap( )
    {
        if (p) p->Release();
        Kernel *k = Kernel::GetInstance();
        k->pGFXDevice = pSavedDevice;
        k->pResourceFactory = pSavedFactory;
        oDevice.Shutdown();
    }
    BenchDevice         oDevice;
    ResourceFactory     oFactory;
    GFXPixelMap        *p               = nullptr;
    bool                bReady          = false;
    GFXDevice          *pSavedDevice    = nullptr;
    ResourceFactory    *pSavedFactory   = nullptr;
};

inline uint8_t UnitToByte( float f )
{
    if (!(f > 0.0f)) return 0;
    if (f > 1.0f) f = 1.0f;
    return uint8_t(int32_t(double(f) * 255.0));
}

// The plain loop: every sample clamped, the same weights and float sums, from a source buffer into
// a destination buffer.
void PlainBox3x3( const uint8_t *pSrc, uint8_t *pDst, int32_t w, int32_t h )
{
    const float k = 1.0f / 9.0f;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            float s[4] = { 0, 0, 0, 0 };
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t j = 0; j < 3; ++j)
                {
                    const int32_t sx = std::clamp(x - 1 + j, 0, w - 1), sy = std::clamp(y - 1 + i, 0, h - 1);
                    const uint8_t *q = pSrc + (size_t(sy) * w + sx) * 4;
                    for (int c = 0; c < 4; ++c) s[c] += k * (float(q[c]) * (1.0f / 255.0f));
                }
            uint8_t *o = pDst + (size_t(y) * w + x) * 4;
            for (int c = 0; c < 4; ++c) o[c] = UnitToByte(s[c]);
        }
}

} // namespace

static void BM_PixelMap_FilterBox1( benchmark::State &oState )
{
    BenchMap m;
    if (!m.bReady) { oState.SkipWithError("no pixel map"); return; }
    const std::vector<uint8_t> aNoise = Noise(size_t(kSize) * kSize * 4);
    m.p->SetPixels(aNoise.data());
    for (auto _ : oState)
    {
        m.p->ApplyFilterBox(1);
        benchmark::ClobberMemory();
    }
    // The same bytes from the plain loop once: the two must agree.
    m.p->SetPixels(aNoise.data());
    m.p->ApplyFilterBox(1);
    std::vector<uint8_t> aPlain(aNoise.size());
    PlainBox3x3(aNoise.data(), aPlain.data(), kSize, kSize);
    if (std::memcmp(aPlain.data(), m.p->GetPixelBytes(), aPlain.size()) != 0) oState.SkipWithError("results differ from the plain loop");
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSize * kSize);
}
BENCHMARK(BM_PixelMap_FilterBox1)->Unit(benchmark::kMillisecond);

// Baseline of the filter: the plain 3 x 3 box loop over the same bytes.
static void BM_Baseline_PlainBox3x3( benchmark::State &oState )
{
    std::vector<uint8_t> aSrc = Noise(size_t(kSize) * kSize * 4), aDst(aSrc.size());
    for (auto _ : oState)
    {
        PlainBox3x3(aSrc.data(), aDst.data(), kSize, kSize);
        std::swap(aSrc, aDst);
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSize * kSize);
}
BENCHMARK(BM_Baseline_PlainBox3x3)->Unit(benchmark::kMillisecond);

static void BM_PixelMap_FillRectangleDecal( benchmark::State &oState )
{
    BenchMap m;
    if (!m.bReady) { oState.SkipWithError("no pixel map"); return; }
    m.p->SetPenMode(GFXPixelMap::kPenModeNone);
    m.p->SetFillMode(GFXPixelMap::kFillModeSolid);
    m.p->SetBlendMode(GFXPixelMap::kBlendModeDecal);
    uint32_t v = 0x123456FFu;
    for (auto _ : oState)
    {
        GFXColor c;
        c.SetR8G8B8A8(v += 0x100);
        m.p->SetFillColor(c);
        m.p->DrawRectangle(0, 0, kSize - 1, kSize - 1);
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSize * kSize);
}
BENCHMARK(BM_PixelMap_FillRectangleDecal)->Unit(benchmark::kMillisecond);

// Baseline of the fill: a loop writing one colour into every pixel.
static void BM_Baseline_FillLoop( benchmark::State &oState )
{
    std::vector<uint32_t> a(size_t(kSize) * kSize);
    uint32_t v = 0x123456FFu;
    for (auto _ : oState)
    {
        v += 0x100;
        for (uint32_t &x : a) x = v;
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSize * kSize);
}
BENCHMARK(BM_Baseline_FillLoop)->Unit(benchmark::kMillisecond);
