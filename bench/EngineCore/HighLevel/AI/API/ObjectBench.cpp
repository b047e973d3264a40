// Package object from a Lua loop of 1,000,000 calls, in the script test world, against a raw
// lua_CFunction that resolves the same handle entry and makes the same engine call (target: at
// most 2x): object.translate in local space and object.isVisible.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "support/ScriptBenchLoop.h"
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

Object *RawObject( lua_State *L )    { return VelmoTest::RawObjectAt(World(), L, 1); }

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

void Loop( benchmark::State &s, const char *pFunction, lua_CFunction pRaw, const char *pCall )
{
    VelmoTest::RunScriptLoop(s, World(), "object", pFunction, pRaw, World().pObject, pCall);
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
