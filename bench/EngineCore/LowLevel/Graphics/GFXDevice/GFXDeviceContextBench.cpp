// The OpenGL commit against replaying its own call list, and the render-state setter against plain
// stores. Baselines: BM_CommitReplay_* (the same calls with no state logic) and BM_PlainStores.
// The after-reset pair includes the reset of BM_PrepareAfterReset in both loops.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "support/GLRecorder.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// Measures what the context's bookkeeping costs on top of the OpenGL calls and of plain memory
// writes. Commit and Replay prepare the context identically, then either commit it or run the
// calls recorded from one commit. Both go through the static entry point table, so a table must be
// installed before the first commit, and each clears it at the end. The setter pair needs neither
// table nor device, since it never commits.
struct DeviceAccess : GFXDevice
{
    DeviceAccess( )
    {
        oCaps.iMaxTextureUnits = 4;
        oCaps.bMultitexture = oCaps.bTextureCombine = oCaps.bMipmaps = true;
        oCaps.bTextureEdgeClamp = oCaps.bTextureMirroredRepeat = oCaps.bTextureBorderClamp = true;
    }
};

// A context with two textured units and two lights, as a lit, textured draw leaves it.
struct Scene
{
    DeviceAccess    oDevice;
    Ctx             oCtx;
    Scene( )
    {
        GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
        oCtx.pDevice = &oDevice;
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
    // The reset branch repeats the requests of the constructor, so every iteration commits the
    // same scene. The other branch leaves the requested state alone, and what was committed before
    // still holds.
    void Prepare( bool bReset )
    {
        if (bReset)
        {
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
        else
        {
            // A clean commit still visits the bound units.
            oCtx.iTextureUnitCount = 2;
        }
    }
};

void Commit( benchmark::State &state, bool bReset )
{
    Scene s;
    // Installed before the first commit, which already calls through the table.
    GLRecorder::InstallNoOp();
    Ctx::CommitState(&s.oCtx);
    for (auto _ : state)
    {
        s.Prepare(bReset);
        Ctx::CommitState(&s.oCtx);
        benchmark::ClobberMemory();
    }
    // The table is static and outlives this function, so the entries are removed for whatever runs
    // next.
    GLEntryPoints::oTable.Clear();
}

void Replay( benchmark::State &state, bool bReset )
{
    Scene s;
    GLRecorder oRec;
    oRec.Install();
    Ctx::CommitState(&s.oCtx);
    s.Prepare(bReset);
    // Discards the calls of the first commit, so the replay holds only those of the commit that
    // follows.
    oRec.Clear();
    Ctx::CommitState(&s.oCtx);
    // Replaces the recorder before anything is replayed, so the timed calls reach the same empty
    // functions as in Commit and nothing more is recorded.
    GLRecorder::InstallNoOp();
    const std::vector<std::function<void()>> aCalls = oRec.MakeReplay();
    state.counters["calls"] = double(aCalls.size());
    for (auto _ : state)
    {
        s.Prepare(bReset);
        for (const auto &f : aCalls) f();
        benchmark::ClobberMemory();
    }
    GLEntryPoints::oTable.Clear();
}

// The preparation that both loops above run before each commit or replay (subtract it from both)
void BM_PrepareAfterReset( benchmark::State &state )
{
    Scene s;
    for (auto _ : state)
    {
        s.Prepare(true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrepareAfterReset);

void BM_CommitState_GL_Clean( benchmark::State &state )      { Commit(state, false); }
void BM_CommitReplay_Clean( benchmark::State &state )        { Replay(state, false); }
void BM_CommitState_GL_AfterReset( benchmark::State &state ) { Commit(state, true); }
void BM_CommitReplay_AfterReset( benchmark::State &state )   { Replay(state, true); }
BENCHMARK(BM_CommitState_GL_Clean);
BENCHMARK(BM_CommitReplay_Clean);
BENCHMARK(BM_CommitState_GL_AfterReset);
BENCHMARK(BM_CommitReplay_AfterReset);

constexpr uint32_t kSetterCalls = 1000000;

void BM_RenderStateSetters( benchmark::State &state )
{
    Ctx oCtx;
    for (auto _ : state)
    {
        // Walks through every render state in turn with values from 0 to 7; call 9, for example,
        // passes the value 1. Without a commit in the loop, only the setter is timed.
        for (uint32_t i = 0; i < kSetterCalls; ++i) oCtx.SetRenderState(i % Ctx::kRenderStateCount, i & 7);
        // Makes the array and both dirty masks count as used, so the compiler cannot drop the
        // stores.
        benchmark::DoNotOptimize(oCtx.aRequested);
        benchmark::DoNotOptimize(oCtx.iDirtyA);
        benchmark::DoNotOptimize(oCtx.iDirtyB);
    }
}
BENCHMARK(BM_RenderStateSetters);

void BM_PlainStores( benchmark::State &state )
{
    // Same size, index and value sequence as the setter loop, so the difference in time is what
    // SetRenderState does beyond the store.
    uint32_t a[Ctx::kRenderStateCount] = { };
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kSetterCalls; ++i) a[i % Ctx::kRenderStateCount] = i & 7;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_PlainStores);

} // namespace
