// Package hud in the script test world: 10^6 calls of hud.getComponentPosition on a component
// handle from a Lua loop, against a raw lua_CFunction that resolves the same handle entry, makes
// the same conversion and pushes the same two numbers (target: at most 2x). The same for
// hud.getLabelText (a ten-letter text); and a 1,000-command action (sleep 500 with a run-time
// value) built through the four command functions, against one raw function called as often that
// resolves the action and appends the same bytes.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/LowLevel/Core/String.h"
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

template <class T>
T *RawEntry( lua_State *L, int i, uint8_t iKind )
{
    if (!lua_islightuserdata(L, i)) return nullptr;
    const AIStack::Handle *e = World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, i))));
    return (e && (e->iKind & 0xFF) == iKind) ? static_cast<T *>(e->pPointer) : nullptr;
}

int RawGetLabelText( lua_State *L )
{
    const HUDElement *c = RawEntry<const HUDElement>(L, 1, AIStack::kHandleHUDComponent);
    if (c) lua_pushlstring(L, c->GetText().GetSafeBuffer(), c->GetText().GetLength()); else lua_pushstring(L, "");
    return 1;
}

// __rawAppend(a, what, value): 1 command byte, 2 number, 3 run-time value, 4 end mark
int RawAppend( lua_State *L )
{
    HUDAction *a = RawEntry<HUDAction>(L, 1, AIStack::kHandleHUDAction);
    if (a == nullptr) return 0;
    switch (lua_tointeger(L, 2))
    {
        case 1: a->BeginCommand(HUDAction::CommandType(uint8_t(lua_tointeger(L, 3)))); break;
        case 2: a->PushCommandArgumentNumber(float(lua_tonumber(L, 3))); break;
        case 3: a->PushCommandRuntimeArgument(HUDAction::RuntimeValue(uint8_t(lua_tointeger(L, 3)))); break;
        default: a->EndCommand(); break;
    }
    return 0;
}

void RunLoop( benchmark::State &s, const char *pChunk )
{
    lua_register(World().L(), "__rawGetComponentPosition", RawGetComponentPosition);
    lua_register(World().L(), "__rawGetLabelText", RawGetLabelText);
    lua_register(World().L(), "__rawAppend", RawAppend);
    if (luaL_dostring(World().L(), "hud.setLabelText(__handle(5), 'Score 1234')") != 0) lua_pop(World().L(), 1);
    VelmoTest::RunScriptChunk(s, World(), pChunk);
}

void BM_GetComponentPosition_Script( benchmark::State &s )  { RunLoop(s, "local f, c = hud.getComponentPosition, __handle(5) for i = 1, 1000000 do f(c) end"); }
void BM_GetComponentPosition_Raw( benchmark::State &s )     { RunLoop(s, "local f, c = __rawGetComponentPosition, __handle(5) for i = 1, 1000000 do f(c) end"); }

void BM_GetLabelText_Script( benchmark::State &s )          { RunLoop(s, "local f, c = hud.getLabelText, __handle(5) for i = 1, 1000000 do f(c) end"); }
void BM_GetLabelText_Raw( benchmark::State &s )             { RunLoop(s, "local f, c = __rawGetLabelText, __handle(5) for i = 1, 1000000 do f(c) end"); }
void BM_BuildAction_Script( benchmark::State &s )
{
    RunLoop(s, "local H = hud local a = H.newAction(__handle(3)) local B, P, R, E = H.beginActionCommand, H.pushActionCommandArgument, "
               "H.pushActionCommandRuntimeArgument, H.endActionCommand "
               "for i = 1, 1000 do B(a, 13) P(a, 500) R(a, 7) E(a) end H.destroyAction(a)");
}
void BM_BuildAction_Raw( benchmark::State &s )
{
    RunLoop(s, "local H = hud local a = H.newAction(__handle(3)) local A = __rawAppend "
               "for i = 1, 1000 do A(a, 1, 13) A(a, 2, 500) A(a, 3, 7) A(a, 4) end H.destroyAction(a)");
}

BENCHMARK(BM_GetComponentPosition_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetComponentPosition_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetLabelText_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetLabelText_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAction_Script)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAction_Raw)->Unit(benchmark::kMicrosecond);

} // namespace
