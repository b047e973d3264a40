// One lit mesh subset per draw with two texture units (base map and lightmap) on Direct3D 9: the
// render-state set-up, two texture set-ups, the vertex streams and DrawPrimitives_DX9 (commit and
// the indexed draw from system memory) on the no-op stand-in. Baseline: BM_DrawReplay_DX9, the
// Direct3D calls that one such draw makes, replayed with no set-up logic. BM_SetupOnly_DX9 is the
// same pass without the primitive draw: DrawPrimitives_DX9 costs the difference.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/D3DStandIn.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// A device on Direct3D 9 with a current context of its own and a subset ready to draw
struct Subset
{
    D3DStandIn                  oStandIn;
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
        d.SetDriver(GFXDevice::kDriverDirect3D9);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bMultitexture = c.bTextureCombine = true;
        c.iMaxTextureUnits = 4;
        ctx.pDevice = &d;
        ctx.pD3D9Device = oStandIn.Device9();
        ctx.iWidth = 1280;
        ctx.iHeight = 720;
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverDirect3D9);
        Ctx::ResetState(&ctx);
        ctx.SetViewportRect(0, 0, 1280, 720);

        GFXMaterial::Create(&pMaterial);
        pMaterial->SetEffectMap0Texture(&oBase);
        oLight.iType = GFXLight::kTypeDirectional;
        oLight.vDirection = Vector3(0.0f, -1.0f, 0.0f);
        oLight.oColor.SetR8G8B8A8(0xFFFFFFFFu);

        vb.SetVertexFormat(1);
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
    void Draw( bool bPrimitives = true )
    {
        d.SetupRS();
        d.SetupBaseTexture(0);
        d.SetupLightMapTexture(1);
        d.SetupVPU_Streams();
        if (bPrimitives) d.DrawPrimitives();
        d.PostDrawCleanup();
    }
};

void BM_DrawSubset_DX9( benchmark::State &state )
{
    Subset s;
    s.oStandIn.bRecordState = false;
    s.Draw();
    for (auto _ : state)
    {
        s.Draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawSubset_DX9);

void BM_SetupOnly_DX9( benchmark::State &state )
{
    Subset s;
    s.oStandIn.bRecordState = false;
    s.Draw();
    for (auto _ : state)
    {
        s.Draw(false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetupOnly_DX9);

void BM_DrawReplay_DX9( benchmark::State &state )
{
    Subset s;
    s.Draw();
    std::vector<std::function<void()>> aCalls;
    s.oStandIn.aCalls.clear();
    s.oStandIn.pReplay = &aCalls;
    s.Draw();
    s.oStandIn.pReplay = nullptr;
    s.oStandIn.bRecordState = false;
    state.counters["calls"] = double(aCalls.size());
    double fDraws = 0.0;
    for (const std::string &c : s.oStandIn.aCalls) fDraws += c.rfind("DrawIndexedPrimitive", 0) == 0 ? 1.0 : 0.0;
    state.counters["draws"] = fDraws;                               // 1: the set-up did reach the draw
    for (auto _ : state)
    {
        for (const auto &f : aCalls) f();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawReplay_DX9);

} // namespace
