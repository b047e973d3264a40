// Package object from a Lua loop of 1,000,000 calls, in the script test world, against a raw
// lua_CFunction that resolves the same handle entry and makes the same engine call (target: at
// most 2x): object.translate in local space and object.isVisible.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

using namespace Corvane::EngineCore;

namespace {

VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

Object *RawObject( lua_State *L )
{
    if (!lua_islightuserdata(L, 1)) return nullptr;
    const AIStack::Handle *e = World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1))));
    return (e && (e->iKind & 0xFF) == AIStack::kHandleObject) ? static_cast<Object *>(e->pPointer) : nullptr;
}

int RawTranslate( lua_State *L )
{
    if (Object *p = RawObject(L))
    {
        p->GetTransform().Translate(Vector3(float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4))),
                                    uint32_t(lua_tonumber(L, 5)));
        p->InvalidateBoundingVolumes(true);
    }
    return 0;
}

int RawIsVisible( lua_State *L )
{
    const Object *p = RawObject(L);
    lua_pushboolean(L, p && p->IsVisible());
    return 1;
}

// The loop runs as a chunk given the function and the handle
void Loop( benchmark::State &s, const char *pPackageFunction, lua_CFunction pRaw, const char *pCall )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    const std::string sChunk = std::string("local f, h = ... for i = 1, 1000000 do ") + pCall + " end";
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "loop") != 0) { s.SkipWithError("chunk"); return; }
    const int iChunk = lua_gettop(L);
    if (pRaw) lua_pushcfunction(L, pRaw);
    else { lua_getglobal(L, "object"); lua_getfield(L, -1, pPackageFunction); lua_remove(L, -2); }
    const int iFunction = lua_gettop(L);
    if (!lua_isfunction(L, iFunction)) { s.SkipWithError("not registered"); lua_settop(L, 0); return; }
    const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleObject, w.pObject, false);
    for (auto _ : s)
    {
        lua_pushvalue(L, iChunk);
        lua_pushvalue(L, iFunction);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        lua_call(L, 2, 0);
    }
    lua_settop(L, 0);
    w.pStack->Reset();
}

void BM_Translate_Script( benchmark::State &s )         { Loop(s, "translate", nullptr, "f(h, 0.001, 0, 0, 2)"); }
void BM_Translate_RawBaseline( benchmark::State &s )    { Loop(s, nullptr, RawTranslate, "f(h, 0.001, 0, 0, 2)"); }
void BM_IsVisible_Script( benchmark::State &s )         { Loop(s, "isVisible", nullptr, "f(h)"); }
void BM_IsVisible_RawBaseline( benchmark::State &s )    { Loop(s, nullptr, RawIsVisible, "f(h)"); }

} // namespace

BENCHMARK(BM_Translate_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Translate_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IsVisible_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IsVisible_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
