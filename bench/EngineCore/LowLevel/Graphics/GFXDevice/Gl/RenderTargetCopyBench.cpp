// A frame read back into a pixel buffer through the OpenGL render-target copy, on the machine's
// driver (llvmpipe, SDL's offscreen video driver), against the bare read of the same rectangle.
// Baseline and target: BM_GL_CopyToPixelBuffer_RGBA1024x768 against
// BM_Baseline_ReadPixels_RGBA1024x768 (at most 1.05 times).
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "support/GFXRenderTargetTestAccess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 1024, kHeight = 768;

// One OpenGL device for the whole program, the Kernel's, with a frame cleared to a colour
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
        p->SetupViewport(1.0f);
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        gl.glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glFinish();
    }
    return p;
}

} // namespace

static void BM_GL_CopyToPixelBuffer_RGBA1024x768( benchmark::State &oState )
{
    GFXDevice &d = *GetDevice();
    GFXPixelBuffer *p = nullptr;
    if (!GFXPixelBuffer::Create(uint32_t(kWidth) * kHeight, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p)) { oState.SkipWithError("no buffer"); return; }
    for (auto _ : oState)
    {
        if (!GFXRenderTargetTestAccess::CopyToPixelBuffer_GL(*d.GetDefaultRenderTarget(), p, 0, 0, kWidth, kHeight))
            oState.SkipWithError("refused");
        benchmark::ClobberMemory();
    }
    p->Release();
}
BENCHMARK(BM_GL_CopyToPixelBuffer_RGBA1024x768)->Unit(benchmark::kMillisecond);

static void BM_Baseline_ReadPixels_RGBA1024x768( benchmark::State &oState )
{
    GetDevice();
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4);
    for (auto _ : oState)
    {
        gl.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_ReadPixels_RGBA1024x768)->Unit(benchmark::kMillisecond);
