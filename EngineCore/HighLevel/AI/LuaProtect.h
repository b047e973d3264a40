#pragma once
// Runs a sequence of Lua API calls that may raise (allocation, tables, library registration)
// under lua_cpcall, so that an error returns here instead of reaching Lua's panic handler. Values
// the sequence pushes are dropped when it ends: it must store what it makes in tables.

#include "EngineCore/LowLevel/Core/Log.h"

#include <lua.hpp>

#include <type_traits>

namespace Corvane { namespace EngineCore {

template<class F> bool LuaProtect( lua_State *L, F &&f )
{
    using Body = std::remove_reference_t<F>;
    const lua_CFunction pTrampoline = [](lua_State *S) -> int
    {
        Body &oBody = *static_cast<Body *>(lua_touserdata(S, 1));
        lua_pop(S, 1);
        oBody(S);
        return 0;
    };
    if (lua_cpcall(L, pTrampoline, static_cast<void *>(&f)) == 0) return true;
    const char *pMessage = lua_tostring(L, -1);
    Log::Warning(5, pMessage ? pMessage : "Lua error");
    lua_pop(L, 1);
    return false;
}

}} // namespace Corvane::EngineCore
