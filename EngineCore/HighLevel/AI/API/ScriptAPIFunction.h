#pragma once
// One script function of a package: static read-only data, one table per package. Two records may
// name the same C function: the second is an alias under another name. Only the name and the
// function are read at run time; the other fields document the function.

#include <lua.hpp>

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct ScriptAPIFunction
{
    const char         *pName;                  // name inside the package's Lua table, e.g. "getUserAt"
    lua_CFunction       pFunction;
    const char         *pResultNames;           // "hUser", "" when none, "..." when it depends on the arguments
    const char         *pParameterNames;        // "sName, nMaxFilesPerFrame = 1"
    const char         *pNote;                  // "" for nearly all functions
    uint32_t            bHidden;                // 1: left out of the documentation
};

}} // namespace Corvane::EngineCore
