// The OpenGL back-end's resource operations on the machine's driver (llvmpipe, SDL's offscreen
// video driver) against the bare OpenGL calls they wrap, and the fake fan index buffer against a
// plain loop. Baselines and targets:
// - BM_GL_CreateTexture2D_RGBA1024 against BM_Baseline_TexImage2D_RGBA1024 (at most 1.05 times);
// - BM_GL_UpdateVertexBuffer_64K against BM_Baseline_BufferSubData_64K (at most 1.05 times);
// - BM_FakeTriangleFan_65535 against BM_Baseline_FanLoop_65535 (at most 1.5 times).
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The using-declarations give the two inherited fan-buffer methods public access here, so
// BM_FakeTriangleFan_65535 can call them. The struct adds no state or behaviour of its own.
struct Device : GFXDevice
{
    using GFXDevice::GetFakeTriangleFanBuffer;
    using GFXDevice::DestroyFakeTriangleFanBuffers;
};

// One OpenGL device for the whole program, the Kernel's, with a resource factory of its own
Device *GetDevice( )
{
    // Set-up runs on the first call and later calls return the same device, so GL state left
    // behind by one benchmark is still there for the next.
    static Device *p = nullptr;
    static ResourceFactory *pFactory = nullptr;
    if (p == nullptr)
    {
        // Must come before Init, because SDL reads the variable when its video part starts. The
        // last argument, 1, replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Kernel *k = Kernel::GetInstance();
        if (k->pResourceFactory == nullptr) { pFactory = new ResourceFactory; k->pResourceFactory = pFactory; }
        p = new Device;
        k->pGFXDevice = p;
        // Ending the program here lets callers use the returned pointer without a null test.
        if (!p->Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, false)) std::abort();
    }
    return p;
}

constexpr uint32_t kSide = 1024;

const std::vector<uint8_t> &Pixels( )
{
    // Built once and kept, so the 1024 x 1024 x 4 = 4,194,304 bytes are allocated and filled
    // outside the timed loops, and both texture benchmarks upload the same data.
    static std::vector<uint8_t> a(size_t(kSide) * kSide * 4, 0x7F);
    return a;
}

} // namespace

static void BM_GL_CreateTexture2D_RGBA1024( benchmark::State &oState )
{
    GFXDevice &d = *GetDevice();
    const std::vector<uint8_t> &a = Pixels();
    for (auto _ : oState)
    {
        GFXHandle h = 0, p = 0, s = 0;
        if (!d.CreateHardwareTexture2D(h, 3, kSide, kSide, 1, 0, 0, a.data(), a.size(), 3, p, s, 0)) oState.SkipWithError("refused");
        // Waits for the upload, so that its cost falls in this iteration and not in a later one.
        // The baseline finishes at the same point, between upload and deletion.
        GLEntryPoints::oTable.glFinish();
        d.DestroyHardwareTexture2D(h, p, s);
    }
}
BENCHMARK(BM_GL_CreateTexture2D_RGBA1024)->Unit(benchmark::kMillisecond);

static void BM_Baseline_TexImage2D_RGBA1024( benchmark::State &oState )
{
    // Called for its effect alone: with a benchmark filter this may be the first benchmark to run,
    // and the bare calls below need a GL context.
    GetDevice();
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    const std::vector<uint8_t> &a = Pixels();
    for (auto _ : oState)
    {
        GLuint n = 0;
        gl.glGenTextures(1, &n);
        gl.glBindTexture(GL_TEXTURE_2D, n);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        gl.glFinish();
        gl.glDeleteTextures(1, &n);
    }
}
BENCHMARK(BM_Baseline_TexImage2D_RGBA1024)->Unit(benchmark::kMillisecond);

static void BM_GL_UpdateVertexBuffer_64K( benchmark::State &oState )
{
    GFXDevice &d = *GetDevice();
    std::vector<uint8_t> a(65536, 1);
    GFXHandle h = 0;
    if (!d.CreateHardwareVertexBuffer(h, 32, 65536, 1, 0, 0)) { oState.SkipWithError("no buffer"); return; }
    for (auto _ : oState) d.UpdateHardwareVertexBuffer(h, 0, 65536, a.data(), 0);
    // Outside the timed loop, so the loop measures the update calls themselves. The baseline
    // places its finish the same way.
    GLEntryPoints::oTable.glFinish();
    d.DestroyHardwareVertexBuffer(h);
}
BENCHMARK(BM_GL_UpdateVertexBuffer_64K);

static void BM_Baseline_BufferSubData_64K( benchmark::State &oState )
{
    GFXDevice &d = *GetDevice();
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    std::vector<uint8_t> a(65536, 1);
    GFXHandle h = 0;
    // Created through the device as in the measured benchmark, so both loops write to a buffer
    // made with the same arguments.
    if (!d.CreateHardwareVertexBuffer(h, 32, 65536, 1, 0, 0)) { oState.SkipWithError("no buffer"); return; }
    for (auto _ : oState)
    {
        // The device's handle is used directly as the GL buffer name. Binding and unbinding are
        // part of the timed baseline.
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, GLuint(h));
        gl.glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, 65536, a.data());
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    gl.glFinish();
    d.DestroyHardwareVertexBuffer(h);
}
BENCHMARK(BM_Baseline_BufferSubData_64K);

static void BM_FakeTriangleFan_65535( benchmark::State &oState )
{
    // No device for the buffers: the indices stay in memory
    Kernel *k = Kernel::GetInstance();
    GFXDevice *pSaved = k->pGFXDevice;
    k->pGFXDevice = nullptr;
    {
        // The inner scope destroys this device while the Kernel's pointer is still null; the
        // shared device is put back only afterwards.
        Device d;
        for (auto _ : oState)
        {
            benchmark::DoNotOptimize(d.GetFakeTriangleFanBuffer(65535));
            // Dropping the buffers in each iteration keeps a fan built earlier from being handed
            // back, so building it is what gets timed.
            d.DestroyFakeTriangleFanBuffers();
        }
    }
    k->pGFXDevice = pSaved;
}
BENCHMARK(BM_FakeTriangleFan_65535);

static void BM_Baseline_FanLoop_65535( benchmark::State &oState )
{
    std::vector<uint16_t> a(65535);
    for (auto _ : oState)
    {
        // Every third index is the hub 0, the other two walk the rim: i = 0..2 gives 0, 1, 2 and i
        // = 3..5 gives 0, 2, 3. The last, i = 65534, gives 21844 + 2 = 21846, which fits 16 bits.
        for (uint32_t i = 0; i < 65535; ++i) a[i] = uint16_t(i % 3 == 0 ? 0 : i / 3 + i % 3);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_FanLoop_65535);
