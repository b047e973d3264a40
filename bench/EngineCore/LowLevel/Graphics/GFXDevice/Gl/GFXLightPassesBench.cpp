// Twelve point lights on one draw, split into passes by the default per-vertex limits (three
// points a pass: four passes, the later three additive), each pass through the render-state,
// vertex and fixed-function fragment set-ups and the OpenGL primitive draw on no-op GL thunks.
// Baseline: BM_PreselectedPasses, the same four passes issued as single-pass draws whose lights,
// additive flag, depth bias and black overrides are set beforehand (no counting, selection,
// saving or restoring). Target: at most 1.15x.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GLRecorder.h"

#include <benchmark/benchmark.h>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

constexpr uint32_t kLights = 12;

// The pass set-up and the ambient override, for the baseline
struct BenchDevice : GFXDeviceTestAccess
{
    using GFXDevice::RunPassSetup;
    GFXColor OverriddenAmbient( ) const { return oOverriddenAmbient; }
};

// A device on OpenGL with a current context of its own, a lit subset and twelve point lights
struct LitDraw
{
    BenchDevice                 d;
    Ctx                         ctx;
    GFXMaterial                *pMaterial = nullptr;
    DrawFixtures::Texture       oBase { 21, 1, false };
    // position, normal, uv0
    DrawFixtures::VertexBuffer  vb { 32, { 0, 12, 24 }, 24 };
    DrawFixtures::IndexBuffer   ib { 2, { 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8,
                                          12, 13, 14, 14, 15, 12, 16, 17, 18, 18, 19, 16, 20, 21, 22, 22, 23, 20 } };
    GFXLight                    aLights[kLights];

    LitDraw( )
    {
        d.SetDriver(GFXDevice::kDriverOpenGL);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bFixedFunction = c.bMultitexture = c.bTextureCombine = c.bTextureEnvAdd = true;
        c.iMaxTextureUnits = 4;
        ctx.pDevice = &d;
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
        Ctx::ResetState(&ctx);
        ctx.SetViewportRect(0, 0, 1280, 720);

        GFXMaterial::Create(&pMaterial);
        pMaterial->SetEffectMap0Texture(&oBase);
        pMaterial->SetDiffuse(GFXColor(1.0f, 1.0f, 1.0f, 1.0f));
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        d.SetVertexSource(&vb);
        d.SetIndexSource(&ib);
        d.SetMaterial(pMaterial);
        d.SetPrimitiveType(GFXDevice::kPrimitiveTriangleList);
        for (uint32_t i = 0; i < kLights; ++i)
        {
            aLights[i].iType = GFXLight::kTypePoint;
            aLights[i].vPosition = Vector3(float(i), 2.0f, -float(i));
            aLights[i].fAttenuation = 0.25f;
            aLights[i].oColor.SetR8G8B8A8(0xC0A080FFu);
            d.AddLight(&aLights[i]);
        }
    }
    ~LitDraw( )
    {
        d.RemoveAllLights();
        d.SetVertexSource(nullptr);
        d.SetIndexSource(nullptr);
        d.SetMaterial(nullptr);
        pMaterial->SetEffectMap0Texture(nullptr);
        pMaterial->Release();
        Ctx::ResetCurrentForTests();
    }
    // The passes as the light passes issue them, with everything decided beforehand
    void PreselectedPasses( )
    {
        const uint32_t iPerPass = d.GetLightLimit(GFXDevice::kLimitPntPerVertexPass);
        const GFXColor oEmissive = d.OverriddenEmissive(), oAmbient = d.OverriddenAmbient(), oBlack(0.0f, 0.0f, 0.0f, 1.0f);
        for (uint32_t iFirst = 0; iFirst < kLights; iFirst += iPerPass)
        {
            d.aPassPntLights.RemoveAll(false);
            for (uint32_t i = iFirst; i < iFirst + iPerPass && i < kLights; ++i) d.aPassPntLights.Add(&aLights[i]);
            d.bAdditivePass = iFirst > 0;
            d.fDepthBias = iFirst > 0 ? -1.0f : 0.0f;
            d.SetMaterialOverriddenEmissive(iFirst > 0 ? oBlack : oEmissive);
            d.SetMaterialOverriddenAmbient(iFirst > 0 ? oBlack : oAmbient);
            if (d.RunPassSetup(false)) d.DrawPrimitives();
            d.PostDrawCleanup();
        }
        d.aPassPntLights.RemoveAll(false);
        d.bAdditivePass = false;
        d.SetMaterialOverriddenEmissive(oEmissive);
        d.SetMaterialOverriddenAmbient(oAmbient);
    }
};

void BM_DrawLights( benchmark::State &state )
{
    LitDraw s;
    GLRecorder oRec;
    oRec.Install();
    s.d.Draw_Lights(&s.ctx, 0.0f, 0, false);
    double fDraws = 0.0;
    for (const auto &c : oRec.aCalls) fDraws += c.sName.rfind("glDraw", 0) == 0 ? 1.0 : 0.0;
    state.counters["draws"] = fDraws;                               // 4: three points a pass
    GLRecorder::InstallNoOp();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.d.Draw_Lights(&s.ctx, 0.0f, 0, false));
        benchmark::ClobberMemory();
    }
    GLEntryPoints::oTable.Clear();
}
BENCHMARK(BM_DrawLights);

void BM_PreselectedPasses( benchmark::State &state )
{
    LitDraw s;
    GLRecorder oRec;
    oRec.Install();
    s.PreselectedPasses();
    double fDraws = 0.0;
    for (const auto &c : oRec.aCalls) fDraws += c.sName.rfind("glDraw", 0) == 0 ? 1.0 : 0.0;
    state.counters["draws"] = fDraws;
    GLRecorder::InstallNoOp();
    for (auto _ : state)
    {
        s.PreselectedPasses();
        benchmark::ClobberMemory();
    }
    GLEntryPoints::oTable.Clear();
}
BENCHMARK(BM_PreselectedPasses);

} // namespace
