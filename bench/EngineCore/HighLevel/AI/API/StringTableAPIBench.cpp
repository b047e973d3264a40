// Packages string and table in the script test world:
// - string.format of a five-item format, against Lua 5.1's own string.format registered under
//   another name in the same state (target: at most 1.5x);
// - string.findFirstMatching over 100 KiB, against Lua's string.find with the same pattern
//   (target: at most 1.5x);
// - table.getAt, against a raw lua_CFunction reading the same element (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;

namespace {

VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

// Lua's own string function of that name, taken from a state of its own
lua_CFunction LuaString( const char *pName )
{
    lua_State *T = luaL_newstate();
    lua_pushcfunction(T, luaopen_string);
    lua_pushstring(T, LUA_STRLIBNAME);
    lua_call(T, 1, 0);
    lua_getglobal(T, LUA_STRLIBNAME);
    lua_getfield(T, -1, pName);
    const lua_CFunction f = lua_tocfunction(T, -1);
    lua_close(T);
    return f;
}

// Calls the function on the stack's arguments once per iteration
void CallLoop( benchmark::State &s, int iFunction, int iFirst, int iCount )
{
    lua_State *L = World().L();
    for (auto _ : s)
    {
        lua_pushvalue(L, iFunction);
        for (int i = 0; i < iCount; ++i) lua_pushvalue(L, iFirst + i);
        lua_call(L, iCount, 1);
        benchmark::DoNotOptimize(lua_touserdata(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
}

void PushPackageFunction( lua_State *L, const char *pPackage, const char *pName )
{
    lua_getglobal(L, pPackage);
    lua_getfield(L, -1, pName);
    lua_remove(L, -2);
}

void FormatLoop( benchmark::State &s, bool bEngine )
{
    lua_State *L = World().L();
    if (bEngine) PushPackageFunction(L, "string", "format");
    else         lua_pushcfunction(L, LuaString("format"));
    lua_pushstring(L, "%s scored %d points in %5.2f s (%x, %g)");
    lua_pushstring(L, "player");
    lua_pushnumber(L, 1250);
    lua_pushnumber(L, 93.25);
    lua_pushnumber(L, 48879);
    lua_pushnumber(L, 0.001);
    CallLoop(s, 1, 2, 6);
}

const std::string &Haystack( )
{
    static const std::string s = std::string(100 * 1024 - 4, 'a') + "123z";
    return s;
}

void FindLoop( benchmark::State &s, bool bEngine )
{
    lua_State *L = World().L();
    if (bEngine) PushPackageFunction(L, "string", "findFirstMatching");
    else         lua_pushcfunction(L, LuaString("find"));
    lua_pushlstring(L, Haystack().data(), Haystack().size());
    lua_pushstring(L, "%d+z");
    CallLoop(s, 1, 2, 2);
}

AIVariable::TableType oTable;

int RawGetAt( lua_State *L )
{
    const uint32_t i = uint32_t(lua_tonumber(L, 2));
    if (i < oTable.GetCount()) lua_pushnumber(L, oTable[i].GetNumberValue());
    else lua_pushnil(L);
    return 1;
}

void GetAtLoop( benchmark::State &s, bool bEngine )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    if (oTable.GetCount() == 0)
        for (int i = 0; i < 100; ++i) { const uint32_t k = oTable.AddEmpty(1, true); oTable[k].Set(float(i)); }
    const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleTable, &oTable, false);
    if (bEngine) PushPackageFunction(L, "table", "getAt");
    else         lua_pushcfunction(L, RawGetAt);
    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
    lua_pushnumber(L, 57);
    CallLoop(s, 1, 2, 2);
    w.pStack->Reset();
}

void BM_Format_Engine( benchmark::State &s )            { FormatLoop(s, true); }
void BM_Format_LuaBaseline( benchmark::State &s )       { FormatLoop(s, false); }
void BM_FindFirstMatching_Engine( benchmark::State &s ) { FindLoop(s, true); }
void BM_FindFirstMatching_LuaFind( benchmark::State &s ){ FindLoop(s, false); }
void BM_GetAt_Engine( benchmark::State &s )             { GetAtLoop(s, true); }
void BM_GetAt_RawBaseline( benchmark::State &s )        { GetAtLoop(s, false); }

} // namespace

BENCHMARK(BM_Format_Engine);
BENCHMARK(BM_Format_LuaBaseline);
BENCHMARK(BM_FindFirstMatching_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindFirstMatching_LuaFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetAt_Engine);
BENCHMARK(BM_GetAt_RawBaseline);
