// CPU set-up of the post-effect passes inside one bracket, on the null back-end with the OpenGL
// driver byte and cached programs (nothing reaches a graphics interface), against the plainest
// pass, BM_SfxByPass: target <= 2x for a pass. Ambient occlusion with 32 samples writes 49
// constants where that pass writes 3: its baseline, BM_Baseline_PlainSSAO32, is the plainest pass
// followed by the occlusion's own work written straight into the context (the projection's
// inverse, the other 46 constants, two more texture units): target <= 1.5x.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// The base constructor takes only the handle here, so the size is written afterwards. The
// occlusion baseline divides by these sizes, so they must not be zero.
struct SizedTexture : DrawFixtures::Texture
{
    SizedTexture( GFXHandle h, uint16_t w, uint16_t hgt ) : DrawFixtures::Texture(h) { iWidth = w; iHeight = hgt; }
};

// Holds one open post-effect bracket and everything a pass needs. It changes the static OpenGL
// function table, so two of these must not overlap: the second would save the first one's patched
// table as the original.
struct Bracket
{
    GFXDeviceTestAccess d;
    SizedTexture        oColor { 11, 1024, 1024 }, oDepth { 12, 1024, 1024 }, oNoise { 13, 16, 16 };
    Matrix44            oProj;
    bool                bReady = false;

    // Member initialisers run before the constructor body, so this copy is taken before the
    // entries are replaced.
    GFXDevice::Variants oSavedGL = GFXDevice::oVariantsGL;

    Bracket( )
    {
        // Buffers get the null back-end's device copies under the OpenGL driver byte
        GFXDevice::oVariantsGL.pCreateHardwareVertexBuffer  = GFXDevice::oVariantsNULL.pCreateHardwareVertexBuffer;
        GFXDevice::oVariantsGL.pUpdateHardwareVertexBuffer  = GFXDevice::oVariantsNULL.pUpdateHardwareVertexBuffer;
        GFXDevice::oVariantsGL.pDestroyHardwareVertexBuffer = GFXDevice::oVariantsNULL.pDestroyHardwareVertexBuffer;
        Ctx::ResetCurrentForTests();
        // An early return leaves bReady false. The destructor still runs, skips DrawSfxEnd and
        // puts the function table back.
        if (!d.Init(0, 0, 160, 90, false, false, 0, false, nullptr, false, false, true)) return;
        GFXDevice::Caps &c = d.MutableCaps();
        // Set after Init so that these values stand whatever Init wrote, and before the programs
        // are enabled and the bracket is opened.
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
        // Teardown goes in reverse: the bracket is closed only if it was opened, and the noise
        // texture is detached while it still exists. The table comes last, so any buffer that
        // Shutdown destroys still goes to the null back-end function matching the one that created
        // it.
        if (bReady) d.DrawSfxEnd();
        d.SetNoiseTexture(nullptr);
        d.Shutdown();
        GFXDevice::oVariantsGL = oSavedGL;
    }
    // No program back-end is installed: the special programs stand in the caches as made
    void CacheProgramsAsUsable( )
    {
        GFXDevice::ProgramCaches &k = d.GetProgramCaches();
        // Fills keys 0 to 127 and leaves existing entries alone. The identifiers are non-zero and
        // the two ranges do not meet: key 5 gives vertex program 1005 and fragment program 2005.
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

// Shared driver for all the passes here. The std::function call is inside the timing of each one,
// so it weighs equally on both sides of a ratio.
void Run( benchmark::State &state, const std::function<bool( Bracket & )> &fn )
{
    Bracket b;
    if (!b.bReady) { state.SkipWithError("no bracket"); return; }
    b.CacheProgramsAsUsable();
    // The untimed first call shows that the pass is accepted, since a refused pass would return
    // early and look fast. It also takes any first-use work out of the measurement.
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
    // The radius, strength, bias, fade range, far distance and sample count here are repeated as
    // constants in BM_Baseline_PlainSSAO32; change both together or the ratio compares different
    // work.
    Run(s, [c]( Bracket &b ) { return b.d.DrawSfxSSAO(c, GFXDevice::kSfxBlendTypeModulate, 1.0f, 0.5f, 1.0f, 0.01f, 10.0f, 50.0f, 32,
                                                     &b.oDepth, &b.oColor, 1.0f, 100.0f, b.oProj); });
}
BENCHMARK(BM_SfxSSAO32);

void BM_Baseline_PlainSSAO32( benchmark::State &s )
{
    Run(s, []( Bracket &b )
    {
        // A refusal is passed on as false, so Run reports an error and does not time the constants
        // alone.
        if (!b.d.DrawSfxByPass(&b.oColor, GFXDevice::kSfxBlendTypeModulate, 1.0f)) return false;
        Ctx *c = Ctx::GetCurrent();
        const GFXTexture *pDepth = &b.oDepth, *pNormal = &b.oColor, *pNoise = &b.oNoise;
        const float fRadius = 0.5f, fStrength = 1.0f, fBias = 0.01f, fFadeStart = 10.0f, fFadeEnd = 50.0f, fFar = 100.0f;
        const float *k = b.d.GetHemisphereKernel();
        // In these calls the second argument stays a fixed distance above the first: 64 for vertex
        // constants (2 and 66) and 5 for fragment constants (9 and 14).
        c->SetVertexProgramConstant(0, 64, 2.0f, -1.0f, 1.0f, 0.0f);
        // With the sizes in Bracket this is 1024 / 16 = 64 in both directions.
        c->SetVertexProgramConstant(2, 66, float(pNormal->GetWidth()) / float(pNoise->GetWidth()),
                                    float(pNormal->GetHeight()) / float(pNoise->GetHeight()), 1.0f, 1.0f);
        // Inverts a copy, because oProj itself is read again further down and on the next
        // iteration. The inversion is repeated on each call as part of the measured work.
        Matrix44 oInv = b.oProj;
        oInv.Invert();
        // Takes every fourth element, so constant 3 + j holds e[j], e[4 + j], e[8 + j] and e[12 +
        // j]; for j = 3 these are elements 3, 7, 11 and 15.
        for (uint32_t j = 0; j < 4; ++j) c->SetVertexProgramConstant(3 + j, 67 + j, oInv.e[j], oInv.e[4 + j], oInv.e[8 + j], oInv.e[12 + j]);
        c->SetVertexProgramConstant(7, 71, 1.0f, 1.0f, 1.0f, 1.0f);
        c->SetFragmentProgramConstant(0, 5, float(pDepth->GetWidth()), float(pDepth->GetHeight()), 0.0f, fRadius);
        // The 32 is the sample count, so each sample carries 1 / 32 = 0.03125 of the strength.
        c->SetFragmentProgramConstant(1, 6, fFar, 1.0f / fRadius, 0.5f, fStrength / 32.0f);
        c->SetFragmentProgramConstant(2, 7, 1.0f, fBias, 2.0f, 0.0f);
        for (uint32_t j = 0; j < 3; ++j)
            c->SetFragmentProgramConstant(3 + j, 8 + j, b.oProj.e[j], b.oProj.e[4 + j], b.oProj.e[8 + j], b.oProj.e[12 + j]);
        // The second value is 1 / (50 - 10) = 0.025, the inverse length of the fade range; start
        // and end must differ or it divides by zero.
        c->SetFragmentProgramConstant(6, 11, fFadeStart, 1.0f / (fFadeEnd - fFadeStart), 0.0f, 0.0f);
        // The divisors are 255, 255 squared and 255 cubed.
        c->SetFragmentProgramConstant(7, 12, 1.0f, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f);
        c->SetFragmentProgramConstant(8, 13, 0.0f, 0.0f, 0.0f, 0.0f);
        // The kernel is read in steps of four floats and the fourth is replaced by zero. Sample 31
        // reads elements 124 to 126 and goes to constant 40, so the kernel needs at least 127
        // floats.
        for (uint32_t i = 0; i < 32; ++i) c->SetFragmentProgramConstant(9 + i, 14 + i, k[4 * i], k[4 * i + 1], k[4 * i + 2], 0.0f);
        for (uint32_t u = 0; u < 3; ++u)
        {
            const GFXTexture *t = u == 0 ? pDepth : u == 1 ? pNormal : pNoise;
            c->SetTexture(u, t->GetHardwareHandle(), t->GetDeviceKind());
            c->SetTextureStageState(Ctx::kTSMinFilter, u, Ctx::kFilterNearest);
            c->SetTextureStageState(Ctx::kTSMagFilter, u, Ctx::kFilterMagNearest);
        }
        // Only the noise unit gets an address mode here; it is the small texture, for which the
        // 64-fold scale was written above.
        c->SetTextureStageState(Ctx::kTSAddressU, 2, Ctx::kAddressMirror);
        c->SetTextureStageState(Ctx::kTSAddressV, 2, Ctx::kAddressMirror);
        return true;
    });
}
BENCHMARK(BM_Baseline_PlainSSAO32);

} // namespace
