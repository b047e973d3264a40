// Packages math and log in the script test world:
// - 10^6 calls of math.vectorNormalize and of math.random from a Lua loop, against a raw
//   lua_CFunction doing the same work, registered in the same state (target: at most 2x);
// - log.message of a 40-character line with the log file open, against fwrite and fflush of the
//   same line (target: at most 1.5x; the flush per line stays).
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>

using namespace Corvane::EngineCore;

namespace {

constexpr const char *kLine = "player 7 reached checkpoint 12 at 93.5 s";   // 40 characters

VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

int RawNormalize( lua_State *L )
{
    Vector3 v(float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)));
    v.Normalize();
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return 3;
}

int RawRandom( lua_State *L )
{
    lua_pushnumber(L, Math::Rand(float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2))));
    return 1;
}

// Runs the chunk once per iteration: a Lua loop of 10^6 calls
void RunLoop( benchmark::State &s, const char *pChunk )
{
    lua_State *L = World().L();
    lua_register(L, "__rawNormalize", RawNormalize);
    lua_register(L, "__rawRandom", RawRandom);
    if (luaL_loadstring(L, pChunk) != 0) { s.SkipWithError(lua_tostring(L, -1)); lua_settop(L, 0); return; }
    const int iChunk = lua_gettop(L);
    for (auto _ : s)
    {
        lua_pushvalue(L, iChunk);
        if (lua_pcall(L, 0, 0, 0) != 0) { s.SkipWithError(lua_tostring(L, -1)); break; }
    }
    lua_settop(L, 0);
}

void BM_VectorNormalize_Script( benchmark::State &s )   { RunLoop(s, "local f = math.vectorNormalize for i = 1, 1000000 do f(3, i, 4) end"); }
void BM_VectorNormalize_Raw( benchmark::State &s )      { RunLoop(s, "local f = __rawNormalize for i = 1, 1000000 do f(3, i, 4) end"); }
void BM_Random_Script( benchmark::State &s )            { RunLoop(s, "local f = math.random for i = 1, 1000000 do f(0, 10) end"); }
void BM_Random_Raw( benchmark::State &s )               { RunLoop(s, "local f = __rawRandom for i = 1, 1000000 do f(0, 10) end"); }

// The log file is a temporary file; the host callbacks are off so that only the file is written
void BM_LogMessage_Script( benchmark::State &s )
{
    lua_State *L = World().L();
    FILE *f = std::tmpfile();
    if (f == nullptr) { s.SkipWithError("no temporary file"); return; }
    Log::SetOutputFile(f);
    Log::SetMessageCallback(nullptr);
    lua_getglobal(L, "log");
    lua_getfield(L, -1, "message");
    const int iFunction = lua_gettop(L);
    lua_pushstring(L, kLine);
    const int iLine = lua_gettop(L);
    for (auto _ : s)
    {
        lua_pushvalue(L, iFunction);
        lua_pushvalue(L, iLine);
        lua_call(L, 1, 0);
    }
    lua_settop(L, 0);
    Log::SetOutputFile(nullptr);
    std::fclose(f);
}

void BM_LogMessage_FwriteBaseline( benchmark::State &s )
{
    FILE *f = std::tmpfile();
    if (f == nullptr) { s.SkipWithError("no temporary file"); return; }
    const size_t n = std::strlen(kLine);
    for (auto _ : s)
    {
        std::fwrite(kLine, 1, n, f);
        std::fputc('\n', f);
        std::fflush(f);
    }
    std::fclose(f);
}

} // namespace

BENCHMARK(BM_VectorNormalize_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorNormalize_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogMessage_Script);
BENCHMARK(BM_LogMessage_FwriteBaseline);
