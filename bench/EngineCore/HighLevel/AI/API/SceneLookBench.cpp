// Package scene, look settings, in the script test world: scene.getBloomIntensity and
// scene.setFogColor, 1,000,000 calls each from a Lua loop, against raw lua_CFunctions making the
// same scene calls (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;

namespace {

// Compares reading and writing a scene setting through the registered Lua functions with plain C
// functions that reach the scene through SceneOf. All cases share one world and one Lua state.
// RunChunk prepares each iteration afresh with the clock stopped, pushing chunk, function and
// scene handle in that order, and times the single lua_call that consumes them.
VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

// Turns the handle number held in argument 1 into its table entry and compares the low byte of the
// kind; anything but a scene gives null.
Scene *SceneOf( lua_State *L )
{
    const AIStack::Handle *e = lua_islightuserdata(L, 1)
        ? World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1)))) : nullptr;
    return (e && (e->iKind & 0xFF) == AIStack::kHandleScene) ? static_cast<Scene *>(e->pPointer) : nullptr;
}

int RawGetBloomIntensity( lua_State *L )
{
    const Scene *p = SceneOf(L);
    // The script name says intensity, but the scene's getter is GetBloomExposure. Without a scene
    // 0 is pushed, so the caller still gets its one result.
    lua_pushnumber(L, p ? p->GetBloomExposure() : 0.0f);
    return 1;
}

int RawSetFogColor( lua_State *L )
{
    if (Scene *p = SceneOf(L))
        p->SetFogColor(GFXColor(float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)), 1.0f));
    return 0;
}

void RunChunk( benchmark::State &s, const char *pChunk, lua_CFunction pRaw, const char *pFunction )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    // Each run starts from an empty handle table (the stack reset), so none pays for another's growth
    for (auto _ : s)
    {
        s.PauseTiming();
        w.pStack->Reset();
        // Compiled again for each iteration because lua_call pops the chunk. On failure lua_settop
        // clears the error text.
        if (luaL_loadstring(L, pChunk) != 0) { s.SkipWithError("chunk"); lua_settop(L, 0); return; }
        if (pRaw) lua_pushcfunction(L, pRaw);
        else { lua_getglobal(L, "scene"); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
        // Created after the reset, which would otherwise drop it.
        const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleScene, w.pScene, false);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        s.ResumeTiming();
        lua_call(L, 2, 0);
    }
    w.pStack->Reset();
}

const char *const kGetLoop = "local f, h = ... for i = 1, 1000000 do local x = f(h) end";
const char *const kSetLoop = "local f, h = ... for i = 1, 1000000 do f(h, 0.5, 0.25, 1) end";

void BM_GetBloomIntensity_Script( benchmark::State &s )      { RunChunk(s, kGetLoop, nullptr, "getBloomIntensity"); }
void BM_GetBloomIntensity_RawBaseline( benchmark::State &s ) { RunChunk(s, kGetLoop, RawGetBloomIntensity, nullptr); }
void BM_SetFogColor_Script( benchmark::State &s )            { RunChunk(s, kSetLoop, nullptr, "setFogColor"); }
void BM_SetFogColor_RawBaseline( benchmark::State &s )       { RunChunk(s, kSetLoop, RawSetFogColor, nullptr); }

} // namespace

// A million calls per iteration let the milliseconds read as nanoseconds per call.
BENCHMARK(BM_GetBloomIntensity_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetBloomIntensity_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SetFogColor_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SetFogColor_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
