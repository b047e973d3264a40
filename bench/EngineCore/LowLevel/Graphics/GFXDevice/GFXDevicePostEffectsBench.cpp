// CPU set-up of the post-effect passes inside one bracket, on the null back-end with the OpenGL
// driver byte and cached programs (nothing reaches a graphics interface), against the plainest
// pass, BM_SfxByPass. Targets: <= 2x for a pass, <= 4x for ambient occlusion with 32 samples.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

struct SizedTexture : DrawFixtures::Texture
{
    SizedTexture( GFXHandle h, uint16_t w, uint16_t hgt ) : DrawFixtures::Texture(h) { iWidth = w; iHeight = hgt; }
};

struct Bracket
{
    GFXDeviceTestAccess d;
    SizedTexture        oColor { 11, 1024, 1024 }, oDepth { 12, 1024, 1024 }, oNoise { 13, 16, 16 };
    Matrix44            oProj;
    bool                bReady = false;

    GFXDevice::Variants oSavedGL = GFXDevice::oVariantsGL;

    Bracket( )
    {
        // Buffers get the null back-end's device copies under the OpenGL driver byte
        GFXDevice::oVariantsGL.pCreateHardwareVertexBuffer  = GFXDevice::oVariantsNULL.pCreateHardwareVertexBuffer;
        GFXDevice::oVariantsGL.pUpdateHardwareVertexBuffer  = GFXDevice::oVariantsNULL.pUpdateHardwareVertexBuffer;
        GFXDevice::oVariantsGL.pDestroyHardwareVertexBuffer = GFXDevice::oVariantsNULL.pDestroyHardwareVertexBuffer;
        Ctx::ResetCurrentForTests();
        if (!d.Init(0, 0, 160, 90, false, false, 0, false, nullptr, false, false, true)) return;
        GFXDevice::Caps &c = d.MutableCaps();
        c.bVertexPrograms = c.bFragmentPrograms = true;
        c.iMaxTextureUnits = 4;
        d.SetDriver(GFXDevice::kDriverOpenGL);
        d.EnableVertexPrograms(true);
        d.EnableFragmentPrograms(true);
        d.SetNoiseTexture(&oNoise);
        oProj.SetIdentity();
        bReady = d.DrawSfxBegin();
    }
    ~Bracket( )
    {
        if (bReady) d.DrawSfxEnd();
        d.SetNoiseTexture(nullptr);
        d.Shutdown();
        GFXDevice::oVariantsGL = oSavedGL;
    }
    // No program back-end is installed: the special programs stand in the caches as made
    void CacheProgramsAsUsable( )
    {
        GFXDevice::ProgramCaches &k = d.GetProgramCaches();
        for (uint64_t i = 0; i < 128; ++i)
        {
            GFXDevice::VertexProgram v;
            v.iDeviceID = 1000 + i;
            GFXDevice::FragmentProgram f;
            f.iDeviceID = 2000 + i;
            if (k.oSpecialVertex.Get(i) == nullptr) k.oSpecialVertex.Add(i, v);
            if (k.oSpecialFragment.Get(i) == nullptr) k.oSpecialFragment.Add(i, f);
        }
    }
};

void Run( benchmark::State &state, const std::function<bool( Bracket & )> &fn )
{
    Bracket b;
    if (!b.bReady) { state.SkipWithError("no bracket"); return; }
    b.CacheProgramsAsUsable();
    if (!fn(b)) { state.SkipWithError("pass refused"); return; }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fn(b));
        benchmark::ClobberMemory();
    }
}

void BM_SfxByPass( benchmark::State &s )
{
    Run(s, []( Bracket &b ) { return b.d.DrawSfxByPass(&b.oColor, GFXDevice::kSfxBlendTypeAlpha, 0.5f); });
}
BENCHMARK(BM_SfxByPass);

void BM_SfxBlurU( benchmark::State &s )
{
    Run(s, []( Bracket &b ) { return b.d.DrawSfxBlurU(&b.oColor, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f); });
}
BENCHMARK(BM_SfxBlurU);

void BM_SfxDownsampleHiPass2( benchmark::State &s )
{
    Run(s, []( Bracket &b ) { return b.d.DrawSfxDownsampleHiPass2(&b.oColor, &b.oDepth, 0.9f, 0.8f, 0.5f); });
}
BENCHMARK(BM_SfxDownsampleHiPass2);

void BM_SfxVelocityBlur( benchmark::State &s )
{
    Run(s, []( Bracket &b ) { return b.d.DrawSfxVelocityBlur(&b.oColor, GFXDevice::kSfxBlendTypeReplace, 1.0f, &b.oDepth, b.oProj, b.oProj); });
}
BENCHMARK(BM_SfxVelocityBlur);

void BM_SfxDepthOutline( benchmark::State &s )
{
    GFXColor c;
    c.SetR8G8B8A8(0xFFFFFFFF);
    Run(s, [c]( Bracket &b ) { return b.d.DrawSfxDepthOutline(c, GFXDevice::kSfxBlendTypeAlpha, 1.0f, 0.1f, 2.0f, 10.0f, 50.0f, &b.oDepth, 1.0f, 100.0f); });
}
BENCHMARK(BM_SfxDepthOutline);

void BM_SfxSSAO32( benchmark::State &s )
{
    GFXColor c;
    c.SetR8G8B8A8(0x000000FF);
    Run(s, [c]( Bracket &b ) { return b.d.DrawSfxSSAO(c, GFXDevice::kSfxBlendTypeModulate, 1.0f, 0.5f, 1.0f, 0.01f, 10.0f, 50.0f, 32,
                                                     &b.oDepth, &b.oColor, 1.0f, 100.0f, b.oProj); });
}
BENCHMARK(BM_SfxSSAO32);

} // namespace
