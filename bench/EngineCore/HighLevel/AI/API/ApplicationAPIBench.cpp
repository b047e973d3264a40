// Package application in the script test world: 10^6 calls of
// application.getCurrentUserEnvironmentVariable (a number variable) and of application.getOption
// from a Lua loop, each against a raw lua_CFunction doing the same look-up and push, registered in
// the same state (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

using namespace Corvane::EngineCore;

namespace {

// Times two script API calls against hand-written C functions inside one shared Lua state. Each
// benchmark passes a Lua chunk to RunLoop, which registers the raw functions as globals, compiles
// the chunk once and runs it once per benchmark iteration. The state comes from World, whose first
// call also stores the number 42 under "score", so both environment variable loops have a value to
// look up.
VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    static bool bReady = false;
    if (!bReady)
    {
        AIVariable v;
        v.Set(42.0f);
        w.pUser->SetEnvironmentVariableA(String("score"), v);
        bReady = true;
    }
    return w;
}

// Pushes exactly one result on every path: the number if game, default player, name and a numeric
// variable are all present, otherwise nil.
int RawEnvironmentVariable( lua_State *L )
{
    Game *g = Kernel::GetInstance()->GetCurrentGame();
    GamePlayer *u = g ? g->GetDefaultPlayer() : nullptr;
    const char *p = lua_tostring(L, 1);
    const AIVariable *v = (u && p) ? u->GetEnvironmentVariableA(String(p)) : nullptr;
    if (v && v->IsNumber()) lua_pushnumber(L, v->GetNumberValue()); else lua_pushnil(L);
    return 1;
}

int RawOption( lua_State *L )
{
    Game *g = Kernel::GetInstance()->GetCurrentGame();
    // With no current game the result is 0 rather than nil, so the caller still receives a number.
    lua_pushnumber(L, g ? double(g->GetOption(uint32_t(lua_tonumber(L, 1)))) : 0.0);
    return 1;
}

void RunLoop( benchmark::State &s, const char *pChunk )
{
    lua_State *L = World().L();
    lua_register(L, "__rawEnvironmentVariable", RawEnvironmentVariable);
    lua_register(L, "__rawOption", RawOption);
    if (luaL_loadstring(L, pChunk) != 0) { s.SkipWithError(lua_tostring(L, -1)); lua_settop(L, 0); return; }
    // The compiled chunk stays at this index for the whole run. lua_pcall pops the function it
    // calls, so each iteration pushes a fresh copy and compiling stays outside the timed loop.
    const int iChunk = lua_gettop(L);
    for (auto _ : s)
    {
        lua_pushvalue(L, iChunk);
        if (lua_pcall(L, 0, 0, 0) != 0) { s.SkipWithError(lua_tostring(L, -1)); break; }
    }
    lua_settop(L, 0);
}

void BM_EnvironmentVariable_Script( benchmark::State &s )
{
    // Holding the function in a local leaves the global and table look-ups outside the inner loop.
    // One iteration makes 1,000,000 calls, so a reading of 80 ms means 80 ns per call, loop cost
    // included.
    RunLoop(s, "local f = application.getCurrentUserEnvironmentVariable for i = 1, 1000000 do f('score') end");
}
void BM_EnvironmentVariable_Raw( benchmark::State &s )  { RunLoop(s, "local f = __rawEnvironmentVariable for i = 1, 1000000 do f('score') end"); }
void BM_Option_Script( benchmark::State &s )            { RunLoop(s, "local f = application.getOption for i = 1, 1000000 do f(17) end"); }
void BM_Option_Raw( benchmark::State &s )               { RunLoop(s, "local f = __rawOption for i = 1, 1000000 do f(17) end"); }

} // namespace

BENCHMARK(BM_EnvironmentVariable_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvironmentVariable_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Option_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Option_Raw)->Unit(benchmark::kMillisecond);
