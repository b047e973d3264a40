// The Direct3D 9 commit on the no-op stand-in against replaying its own call list. Baselines:
// BM_CommitReplay_DX9_* (the same calls with no state logic). The after-reset pair includes the
// reset of BM_PrepareAfterReset_DX9 in both loops.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "support/D3DStandIn.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

struct DeviceAccess : GFXDevice
{
    DeviceAccess( )
    {
        oCaps.iMaxTextureUnits = 4;
        oCaps.bMultitexture = oCaps.bTextureCombine = oCaps.bMipmaps = true;
        oCaps.bTextureMirroredRepeat = oCaps.bTextureBorderClamp = oCaps.bAnisotropicFiltering = true;
    }
};

// A context with two textured units and two lights, as a lit, textured draw leaves it.
struct Scene
{
    // Declared before oCtx, so it is destroyed after it and the device pointer held by the context
    // stays valid for the context's whole life.
    D3DStandIn      oStandIn;
    DeviceAccess    oDevice;
    Ctx             oCtx;
    Scene( )
    {
        GFXDevice::SetActiveDriver(GFXDevice::kDriverDirect3D9);
        oCtx.pDevice = &oDevice;
        oCtx.pD3D9Device = oStandIn.Device9();
        oCtx.iWidth = 1280;
        oCtx.iHeight = 720;
        Prepare(true);
    }
    void Prepare( bool bReset )
    {
        if (!bReset)
        {
            // A clean commit still visits the bound units.
            oCtx.iTextureUnitCount = 2;
            return;
        }
        Ctx::ResetState(&oCtx);
        oCtx.SetViewportRect(0, 0, 1280, 720);
        oCtx.SetRenderState(Ctx::kRSLightingEnable, 1);
        oCtx.SetTexture(0, 11, 0);
        oCtx.SetTexture(1, 12, 0);
        GFXColor c;
        c.SetR8G8B8A8(0xFFFFFFFFu);
        oCtx.AddDirLight(c, Vector3(0, 0, -1));
        oCtx.AddPntLight(c, Vector3(1, 2, 3), 0.1f);
    }
};

void Commit( benchmark::State &state, bool bReset )
{
    Scene s;
    s.oStandIn.bRecordState = false;
    // The first commit sends the whole initial state; kept out of the loop, it cannot distort the
    // clean case.
    Ctx::CommitState(&s.oCtx);
    for (auto _ : state)
    {
        s.Prepare(bReset);
        Ctx::CommitState(&s.oCtx);
        benchmark::ClobberMemory();
    }
}

void Replay( benchmark::State &state, bool bReset )
{
    Scene s;
    s.oStandIn.bRecordState = false;
    Ctx::CommitState(&s.oCtx);
    // Puts the context in the state every timed iteration starts from, so the captured list
    // matches what Commit measures.
    s.Prepare(bReset);
    std::vector<std::function<void()>> aCalls;
    s.oStandIn.pReplay = &aCalls;
    Ctx::CommitState(&s.oCtx);
    s.oStandIn.pReplay = nullptr;
    state.counters["calls"] = double(aCalls.size());
    for (auto _ : state)
    {
        s.Prepare(bReset);
        for (const auto &f : aCalls) f();
        benchmark::ClobberMemory();
    }
}

void BM_PrepareAfterReset_DX9( benchmark::State &state )
{
    Scene s;
    for (auto _ : state)
    {
        s.Prepare(true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrepareAfterReset_DX9);

void BM_CommitState_DX9_Clean( benchmark::State &state )        { Commit(state, false); }
void BM_CommitReplay_DX9_Clean( benchmark::State &state )       { Replay(state, false); }
void BM_CommitState_DX9_AfterReset( benchmark::State &state )   { Commit(state, true); }
void BM_CommitReplay_DX9_AfterReset( benchmark::State &state )  { Replay(state, true); }
BENCHMARK(BM_CommitState_DX9_Clean);
BENCHMARK(BM_CommitReplay_DX9_Clean);
BENCHMARK(BM_CommitState_DX9_AfterReset);
BENCHMARK(BM_CommitReplay_DX9_AfterReset);

} // namespace
