#pragma once
// The call of a model function by its interned key (AIStack::CallModelFunction), inline: every
// handler and state call of an AI instance runs it, and a call across files costs a good share of
// the little work it does besides Lua's. Included by the AI stack and the AI instance only.

#include "EngineCore/HighLevel/AI/AILuaKey.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"

#include <lua.hpp>

#include <cstdint>

namespace Corvane { namespace EngineCore {

namespace AIStackCall {

// Registry slots set when the state is opened: the error function and the name "this"
constexpr int kRegistryErrorHandler = 1;
constexpr int kRegistryThisKey      = 3;

// The arguments of a call, as CallModelFunction takes them: Count gives how many there are (none
// without values), Plain whether the direct path may push them (their pushes cannot raise), Push
// puts them on the stack, which has room for them.

// Script values: numbers, booleans, objects as temporary handles, nil for the rest; text goes to
// the path by name.
struct Variables
{
    const AIVariable *pArguments;

    [[gnu::always_inline]] uint8_t Count( uint8_t iArgumentCount ) const { return pArguments ? iArgumentCount : 0; }
    [[gnu::always_inline]] bool Plain( uint8_t iArgumentCount ) const
    {
        for (uint32_t i = 0; i < iArgumentCount; ++i) if (pArguments[i].GetType() == AIVariable::eTypeString) return false;
        return true;
    }
    [[gnu::always_inline]] void Push( AIStack &oStack, lua_State *L, uint8_t iArgumentCount ) const
    {
        for (uint32_t i = 0; i < iArgumentCount; ++i)
        {
            const AIVariable &v = pArguments[i];
            // Numbers first: the common argument
            if (v.GetType() == AIVariable::eTypeNumber) { lua_pushnumber(L, v.GetNumberValue()); continue; }
            switch (v.GetType())
            {
                case AIVariable::eTypeBoolean:  lua_pushboolean(L, v.GetBooleanValue()); break;
                case AIVariable::eTypeObject:
                {
                    Object *pObject = v.GetObjectValue();
                    if (pObject == nullptr) { lua_pushnil(L); break; }
                    const uint32_t h = oStack.CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
                    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
                    break;
                }
                default:                        lua_pushnil(L); break;
            }
        }
    }
};

// Numbers only (the arguments of most messages), pushed as script numbers are
struct Numbers
{
    const float *pNumbers;

    [[gnu::always_inline]] uint8_t Count( uint8_t iArgumentCount ) const { return pNumbers ? iArgumentCount : 0; }
    [[gnu::always_inline]] bool Plain( uint8_t ) const                { return true; }
    [[gnu::always_inline]] void Push( AIStack &, lua_State *L, uint8_t iArgumentCount ) const
    {
        const float *const p = pNumbers;
        for (uint32_t i = 0; i < iArgumentCount; ++i) lua_pushnumber(L, lua_Number(p[i]));
    }
};

// The model's table as SetupAIInstance and CallFunction reach it by raw gets: with no namespace
// the global of its Lua name (nil when absent), with one the field of the namespace's table. False,
// and nothing pushed, when the keys are not of the state of that serial or the namespace is not a
// table.
[[gnu::always_inline]] inline bool PushModelTableByKeys( lua_State *L, uint32_t iSerial, const AIModel &oModel )
{
    const AILuaKey &oName = oModel.GetLuaNameKey();
    if (oName.iState != iSerial || iSerial == 0) return false;
    const uint32_t iNamespaces = oModel.GetLuaNamespaceCount();
    if (iNamespaces == 0)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, oName.iReference);
        lua_rawget(L, LUA_GLOBALSINDEX);
        return true;
    }
    const AILuaKey &oNamespace = oModel.GetLuaNamespaceKey();
    if (iNamespaces > 1 || oNamespace.iState != iSerial) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, oNamespace.iReference);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) { lua_pop(L, 1); return false; }
    lua_rawgeti(L, LUA_REGISTRYINDEX, oName.iReference);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    return true;
}

} // namespace AIStackCall

// The same steps as SetupAIInstance and CallFunction's direct path, with the names pushed by their
// keys and the model's table fetched once for both. Whatever the direct path leaves to the
// protected one (no table, no function, text arguments) goes back to the caller.
template<class Arguments>
[[gnu::always_inline]] inline int AIStack::CallModelFunction( AIInstance *pInstance, const AILuaKey &oFunction, uint8_t iArgumentCount,
                                       const Arguments &oArguments, bool &bStackEmptied )
{
    using namespace AIStackCall;
    bStackEmptied = false;
    // The state is read from the stack at each use: one load, where a copy in a local is saved
    // and restored around every Lua call once the registers run out
    lua_State *const &L = pLuaState;
    const AIModel *pModel = pInstance ? pInstance->GetModel() : nullptr;
    if (L == nullptr || pModel == nullptr || oFunction.iState != iLuaSerial || iLuaSerial == 0) return -1;
    iArgumentCount = oArguments.Count(iArgumentCount);
    if (!oArguments.Plain(iArgumentCount)) return -1;
    // Lua leaves LUA_MINSTACK free slots above a C function's arguments and above the bottom of an
    // empty stack; what is on the stack now takes from them. Beyond that the stack is asked to grow.
    const int iTop = lua_gettop(L);
    const int iNeed = int(iArgumentCount) + 6;
    if (iTop + iNeed > LUA_MINSTACK && !lua_checkstack(L, iNeed)) return -1;
    const int iTable = iTop + 2;
    lua_rawgeti(L, LUA_REGISTRYINDEX, kRegistryErrorHandler);      // iTop + 1: the error function
    if (!PushModelTableByKeys(L, iLuaSerial, *pModel))              // iTop + 2: the table
    {
        lua_settop(L, iTop);
        return -1;
    }
    pCurrentInstance = pInstance;
    // Written every time: reading it first to skip an equal write costs about as much as the
    // write, and twice as much when it differs
    lua_rawgeti(L, LUA_REGISTRYINDEX, kRegistryThisKey);
    lua_pushvalue(L, iTable);
    lua_rawset(L, LUA_GLOBALSINDEX);
    if (lua_type(L, iTable) == LUA_TTABLE)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, oFunction.iReference);
        lua_rawget(L, iTable);
        if (lua_type(L, -1) == LUA_TFUNCTION)
        {
            oArguments.Push(*this, L, iArgumentCount);
            if (lua_pcall(L, iArgumentCount, 0, iTop + 1) == 0)
            {
                lua_settop(L, iTop);
                bStackEmptied = iTop == 0;
                return 1;
            }
            lua_replace(L, iTop + 1);                               // the message stays, alone
            lua_settop(L, iTop + 1);
            return 0;
        }
    }
    lua_settop(L, iTop);
    return -1;
}

}} // namespace Corvane::EngineCore
