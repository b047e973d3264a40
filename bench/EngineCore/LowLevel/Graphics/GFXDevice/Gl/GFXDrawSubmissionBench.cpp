// One lit mesh subset per draw with two texture units (base map and lightmap) and the state left
// unchanged between draws: the render-state set-up, two texture set-ups, the vertex streams and the
// OpenGL primitive draw on no-op GL thunks. Baseline: BM_DrawReplay, the GL calls that one such draw
// makes, replayed through the same thunks with no set-up logic (the set-up re-sends matrices,
// colours, material terms and sampler state on purpose, so a ratio near 3 is expected).
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GLRecorder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// A device on OpenGL with a current context of its own and a subset ready to draw
struct Subset
{
    GFXDeviceTestAccess         d;
    Ctx                         ctx;
    GFXMaterial                *pMaterial = nullptr;
    DrawFixtures::Texture       oBase { 21, 1, false };
    DrawFixtures::Texture       oLightMap { 22, 1, false };
    // position, normal, uv0, uv1
    DrawFixtures::VertexBuffer  vb { 40, { 0, 12, 24, 32 }, 24 };
    DrawFixtures::IndexBuffer   ib { 2, { 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8,
                                          12, 13, 14, 14, 15, 12, 16, 17, 18, 18, 19, 16, 20, 21, 22, 22, 23, 20 } };
    GFXLight                    oLight;

    Subset( )
    {
        d.SetDriver(GFXDevice::kDriverOpenGL);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bMultitexture = true;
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
        oLight.iType = GFXLight::kTypeDirectional;
        oLight.vDirection = Vector3(0.0f, -1.0f, 0.0f);
        oLight.oColor.SetR8G8B8A8(0xFFFFFFFFu);

        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        d.SetVertexSource(&vb);
        d.SetLightMapSource(&vb);
        d.SetIndexSource(&ib);
        d.SetLightMap(&oLightMap);
        d.SetMaterial(pMaterial);
        d.SetPrimitiveType(GFXDevice::kPrimitiveTriangleList);
        d.aPassDirLights.Add(&oLight);
    }
    ~Subset( )
    {
        d.aPassDirLights.RemoveAll(false);
        d.SetVertexSource(nullptr);
        d.SetLightMapSource(nullptr);
        d.SetIndexSource(nullptr);
        d.SetLightMap(nullptr);
        d.SetMaterial(nullptr);
        pMaterial->SetEffectMap0Texture(nullptr);
        pMaterial->Release();
        Ctx::ResetCurrentForTests();
    }
    void Draw( )
    {
        d.SetupRS();
        d.SetupBaseTexture(0);
        d.SetupLightMapTexture(1);
        d.SetupVPU_Streams();
        d.DrawPrimitives();
        d.PostDrawCleanup();
    }
};

void BM_DrawSubset( benchmark::State &state )
{
    Subset s;
    GLRecorder::InstallNoOp();
    s.Draw();
    for (auto _ : state)
    {
        s.Draw();
        benchmark::ClobberMemory();
    }
    GLEntryPoints::oTable.Clear();
}
BENCHMARK(BM_DrawSubset);

void BM_DrawReplay( benchmark::State &state )
{
    Subset s;
    GLRecorder oRec;
    oRec.Install();
    s.Draw();
    oRec.Clear();
    s.Draw();
    GLRecorder::InstallNoOp();
    const std::vector<std::function<void()>> aCalls = oRec.MakeReplay();
    state.counters["calls"] = double(aCalls.size());
    double fDraws = 0.0;
    for (const auto &c : oRec.aCalls) fDraws += c.sName.rfind("glDraw", 0) == 0 ? 1.0 : 0.0;
    state.counters["draws"] = fDraws;                               // 1: the set-up did reach the draw
    for (auto _ : state)
    {
        for (const auto &f : aCalls) f();
        benchmark::ClobberMemory();
    }
    GLEntryPoints::oTable.Clear();
}
BENCHMARK(BM_DrawReplay);

} // namespace
