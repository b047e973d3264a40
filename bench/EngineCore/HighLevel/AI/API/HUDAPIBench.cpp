// Package hud in the script test world: 10^6 calls of hud.getComponentPosition on a component
// handle from a Lua loop, against a raw lua_CFunction that resolves the same handle entry, makes
// the same conversion and pushes the same two numbers (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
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

int RawGetComponentPosition( lua_State *L )
{
    const HUDElement *c = nullptr;
    if (lua_islightuserdata(L, 1))
    {
        const AIStack::Handle *e = World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1))));
        if (e && (e->iKind & 0xFF) == AIStack::kHandleHUDComponent) c = static_cast<const HUDElement *>(e->pPointer);
    }
    lua_pushnumber(L, c ? float(double(c->GetPosition().x) * 50.0 + 50.0) : 50.0f);
    lua_pushnumber(L, c ? float(double(c->GetPosition().y) * 50.0 + 50.0) : 50.0f);
    return 2;
}

void RunLoop( benchmark::State &s, const char *pChunk )
{
    lua_register(World().L(), "__rawGetComponentPosition", RawGetComponentPosition);
    VelmoTest::RunScriptChunk(s, World(), pChunk);
}

void BM_GetComponentPosition_Script( benchmark::State &s )  { RunLoop(s, "local f, c = hud.getComponentPosition, __handle(5) for i = 1, 1000000 do f(c) end"); }
void BM_GetComponentPosition_Raw( benchmark::State &s )     { RunLoop(s, "local f, c = __rawGetComponentPosition, __handle(5) for i = 1, 1000000 do f(c) end"); }

BENCHMARK(BM_GetComponentPosition_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetComponentPosition_Raw)->Unit(benchmark::kMillisecond);

} // namespace
