// Post-effect passes drawn on the machine's driver (llvmpipe, SDL's offscreen video driver) at
// 1280 x 720 from a texture of that size, each iteration finished with glFinish, after a warm-up
// draw; baseline BM_GL_SfxByPass (one tap). Target: at most 1.5 x the pass's taps the baseline's
// time (the seven-tap blur at most 10.5 x).
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 1280, kHeight = 720;

// A 1280 x 720 RGBA texture on the device (read in pixels unless the driver takes any size)
struct FrameTexture : GFXTexture
{
    explicit FrameTexture( GFXDevice &d )
    {
        iWidth = kWidth;
        iHeight = kHeight;
        eFormat = kFormatR8G8B8A8;
        iStateFlags = kStateNonPowerOfTwo;
        std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4);
        for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i * 37);
        GFXHandle h = 0, hPixels = 0, hSecond = 0;
        bOK = d.CreateHardwareTexture2D(h, kFormatR8G8B8A8, kWidth, kHeight, 1, 0, 0, a.data(), a.size(), kFormatR8G8B8A8,
                                        hPixels, hSecond, 0);
        iHardwareHandle = h;
    }
    bool bOK = false;
};

// One OpenGL device for the whole program, the Kernel's, with programs on and a frame open
GFXDevice *GetDevice( )
{
    static GFXDevice *p = nullptr;
    if (p == nullptr)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Kernel *k = Kernel::GetInstance();
        if (k->pResourceFactory == nullptr) k->pResourceFactory = new ResourceFactory;
        p = new GFXDevice;
        k->pGFXDevice = p;
        if (!p->Init(0, 0, kWidth, kHeight, false, false, 0, false, nullptr, false, false, false)) std::abort();
        p->EnableVertexPrograms(true);
        p->EnableFragmentPrograms(true);
        p->BeginScene(true, true, false);
    }
    return p;
}

FrameTexture *GetTexture( )
{
    static FrameTexture *p = new FrameTexture(*GetDevice());
    return p->bOK ? p : nullptr;
}

void Run( benchmark::State &state, const std::function<bool( GFXDevice &, const GFXTexture * )> &fn )
{
    GFXDevice &d = *GetDevice();
    const GFXTexture *t = GetTexture();
    if (t == nullptr || !d.UseFragmentPrograms()) { state.SkipWithError("no texture or programs"); return; }
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    d.DrawSfxBegin();
    if (!fn(d, t)) { d.DrawSfxEnd(); state.SkipWithError("pass refused"); return; }
    gl.glFinish();
    for (auto _ : state)
    {
        fn(d, t);
        gl.glFinish();
    }
    d.DrawSfxEnd();
}

} // namespace

static void BM_GL_SfxByPass( benchmark::State &s )
{
    Run(s, []( GFXDevice &d, const GFXTexture *t ) { return d.DrawSfxByPass(t, GFXDevice::kSfxBlendTypeReplace, 1.0f); });
}
BENCHMARK(BM_GL_SfxByPass)->Unit(benchmark::kMillisecond);

static void BM_GL_SfxBlurU( benchmark::State &s )     // 7 taps
{
    Run(s, []( GFXDevice &d, const GFXTexture *t ) { return d.DrawSfxBlurU(t, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f); });
}
BENCHMARK(BM_GL_SfxBlurU)->Unit(benchmark::kMillisecond);

static void BM_GL_SfxColorDownsample( benchmark::State &s )     // 4 taps
{
    Run(s, []( GFXDevice &d, const GFXTexture *t ) { return d.DrawSfxColorDownsample(t); });
}
BENCHMARK(BM_GL_SfxColorDownsample)->Unit(benchmark::kMillisecond);

static void BM_GL_SfxHiPass( benchmark::State &s )     // 1 tap
{
    Run(s, []( GFXDevice &d, const GFXTexture *t ) { return d.DrawSfxHiPass(t, GFXDevice::kSfxBlendTypeReplace, 1.0f, 0.5f, 1.0f); });
}
BENCHMARK(BM_GL_SfxHiPass)->Unit(benchmark::kMillisecond);

static void BM_GL_SfxBloomComposite( benchmark::State &s )     // 2 taps
{
    Run(s, []( GFXDevice &d, const GFXTexture *t ) { return d.DrawSfxBloomComposite(t, 1.0f, t, 1.0f); });
}
BENCHMARK(BM_GL_SfxBloomComposite)->Unit(benchmark::kMillisecond);

static void BM_GL_SfxGamma( benchmark::State &s )     // 1 tap
{
    Run(s, []( GFXDevice &d, const GFXTexture *t ) { return d.DrawSfxGamma(t, 2.2f); });
}
BENCHMARK(BM_GL_SfxGamma)->Unit(benchmark::kMillisecond);
