#pragma once
// The loop of the script package benchmarks: a Lua chunk calls a function 1,000,000 times with a
// handle on an object, the function being a package's (by table and name) or a raw lua_CFunction
// baseline that resolves the same handle entry (RawObjectAt) and makes the same engine calls.
// iCalls sets another count of calls per run. RunScriptChunk runs a whole chunk per iteration.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdint>
#include <string>

namespace VelmoTest {

// The object of the kind-2 entry named by argument i, as the package functions resolve it
inline Corvane::EngineCore::Object *RawObjectAt( ScriptWorld &w, lua_State *L, int i )
{
    using Corvane::EngineCore::AIStack;
    if (!lua_islightuserdata(L, i)) return nullptr;
    const AIStack::Handle *e = w.pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, i))));
    return (e && (e->iKind & 0xFF) == AIStack::kHandleObject) ? static_cast<Corvane::EngineCore::Object *>(e->pPointer) : nullptr;
}

// pCall uses f (the function) and h (the handle), e.g. "f(h, 0)"
inline void RunScriptLoop( benchmark::State &s, ScriptWorld &w, const char *pPackage, const char *pFunction, lua_CFunction pRaw,
                           Corvane::EngineCore::Object *pObject, const char *pCall, int iCalls = 1000000 )
{
    using Corvane::EngineCore::AIStack;
    lua_State *L = w.L();
    const std::string sChunk = "local f, h = ... for i = 1, " + std::to_string(iCalls) + " do " + pCall + " end";
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "loop") != 0) { s.SkipWithError("chunk"); return; }
    const int iChunk = lua_gettop(L);
    if (pRaw) lua_pushcfunction(L, pRaw);
    else { lua_getglobal(L, pPackage); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
    const int iFunction = lua_gettop(L);
    if (!lua_isfunction(L, iFunction) || pObject == nullptr) { s.SkipWithError("not registered"); lua_settop(L, 0); return; }
    const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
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

// Runs the chunk once per iteration (a chunk that loops over its calls itself); its error skips
inline void RunScriptChunk( benchmark::State &s, ScriptWorld &w, const char *pChunk )
{
    lua_State *L = w.L();
    if (luaL_loadstring(L, pChunk) != 0) { s.SkipWithError(lua_tostring(L, -1)); lua_settop(L, 0); return; }
    const int iChunk = lua_gettop(L);
    for (auto _ : s)
    {
        lua_pushvalue(L, iChunk);
        if (lua_pcall(L, 0, 0, 0) != 0) { s.SkipWithError(lua_tostring(L, -1)); break; }
    }
    lua_settop(L, 0);
    w.pStack->Reset();
}

} // namespace VelmoTest
