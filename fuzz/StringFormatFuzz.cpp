// string.format with a format text and up to eight arguments of every Lua type decoded from the
// input, then toNumber, getSubString and hexadecimal encodeBase64 on the remaining bytes. The
// functions run in a bare Lua state through the package's records; none may raise a Lua error.
//
// Input: format length (1 byte), the format, argument count (1 byte, modulo 9), per argument a
// type byte and its payload; the rest is the text of the other three functions.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_String.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

struct Input
{
    const uint8_t  *p = nullptr;
    size_t          n = 0;
    uint8_t         Byte    ( )         { if (n == 0) return 0; --n; return *p++; }
    std::string     Take    ( size_t k ){ k = k < n ? k : n; std::string s(reinterpret_cast<const char *>(p), k); p += k; n -= k; return s; }
};

lua_State *L = nullptr;

lua_CFunction Function( const char *pName )
{
    const ScriptAPIPackage &o = AIScriptAPI_String::oInstance;
    for (uint32_t i = 0; i < o.GetFunctionCount(); ++i)
        if (std::strcmp(o.GetFunctionAt(i)->pName, pName) == 0) return o.GetFunctionAt(i)->pFunction;
    return nullptr;
}

void PushArgument( Input &in )
{
    const uint8_t k = in.Byte();
    switch (k % 8)
    {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, k & 0x10); break;
        case 2: { uint32_t w = 0; for (int i = 0; i < 4; ++i) w |= uint32_t(in.Byte()) << (8 * i); float f; std::memcpy(&f, &w, 4); lua_pushnumber(L, f); break; }
        case 3: lua_pushnumber(L, double(int8_t(in.Byte())) * 1000.0); break;
        case 4: { const std::string s = in.Take(in.Byte()); lua_pushlstring(L, s.data(), s.size()); break; }
        case 5: lua_newtable(L); break;
        case 6: lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(in.Byte()))); break;
        default: { const std::string s(size_t(in.Byte()) * 4, 'x'); lua_pushlstring(L, s.data(), s.size()); break; }
    }
}

void Call( lua_CFunction f, int iArguments )
{
    if (lua_pcall(L, iArguments, LUA_MULTRET, 0) != 0) __builtin_trap();     // script functions never raise
    lua_settop(L, 0);
    (void)f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (L == nullptr)
    {
        Log::SetOutputFile(nullptr);
        L = luaL_newstate();
    }
    if (L == nullptr || iSize > 8192) return 0;
    static const lua_CFunction pFormat = Function("format"), pToNumber = Function("toNumber"),
                               pGetSubString = Function("getSubString"), pEncodeBase64 = Function("encodeBase64");
    if (!pFormat || !pToNumber || !pGetSubString || !pEncodeBase64) __builtin_trap();

    Input in { pData, iSize };
    const std::string sFormat = in.Take(in.Byte());
    lua_pushcfunction(L, pFormat);
    lua_pushlstring(L, sFormat.data(), sFormat.size());
    const int iArguments = in.Byte() % 9;
    for (int i = 0; i < iArguments; ++i) PushArgument(in);
    Call(pFormat, 1 + iArguments);

    const int8_t iStart = int8_t(in.Byte()), iLength = int8_t(in.Byte());
    const std::string sRest = in.Take(in.n);
    lua_pushcfunction(L, pToNumber);
    lua_pushlstring(L, sRest.data(), sRest.size());
    Call(pToNumber, 1);
    lua_pushcfunction(L, pGetSubString);
    lua_pushlstring(L, sRest.data(), sRest.size());
    lua_pushnumber(L, iStart);
    lua_pushnumber(L, iLength);
    Call(pGetSubString, 3);
    lua_pushcfunction(L, pEncodeBase64);
    lua_pushlstring(L, sRest.data(), sRest.size());
    lua_pushboolean(L, 1);
    Call(pEncodeBase64, 2);
    lua_gc(L, LUA_GCCOLLECT, 0);                    // the input's garbage goes with it: the leak check stays quiet
    return 0;
}
