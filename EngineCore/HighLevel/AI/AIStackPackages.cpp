// Script packages and native plug-in packages in the Lua state of the AI stack.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"

#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/LuaProtect.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AIEngineAPI.h"
#include "EngineCore/Vlmx/Plugin.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogCore      = 1;
constexpr int kLogScripting = 5;

void PushNativeConstant( lua_State *L, const VLMX::AIVariable &v )
{
    switch (v.GetType())
    {
        case VLMX::AIVariable::eTypeNumber: lua_pushnumber(L, v.GetNumberValue()); break;
        case VLMX::AIVariable::eTypeString:
        {
            const char *p = v.GetStringValue();
            lua_pushstring(L, p ? p : "");
            break;
        }
        default: lua_pushnil(L); break;
    }
}

} // namespace

// Script packages --------------------------------------------------------------------------------

bool AIStack::LoadScriptAPI( ScriptAPI *pAPI )
{
    pLoadedScriptAPI = pAPI;
    if (pAPI == nullptr || pAPI->GetPackageCount() == 0) return true;
    oRegisteredPackages.Reserve(64);
    oRegisteredFunctions.Reserve(512);
    oRegisteredConstants.Reserve(256);
    RegisterScriptAPIPackage(pAPI->GetPackageAt(0));
    return true;
}

void AIStack::PushConstantValue( const ScriptAPIConstant &o )
{
    switch (o.iType)
    {
        case ScriptAPIConstant::kTypeNumber: lua_pushnumber(pLuaState, o.uValue.fNumber); break;
        case ScriptAPIConstant::kTypeString: lua_pushstring(pLuaState, o.uValue.pString ? o.uValue.pString : ""); break;
        default:                             lua_pushnil(pLuaState); break;
    }
}

bool AIStack::PushPackageTable( const ScriptAPIPackage *pPackage )
{
    // Called inside a protected sequence: the package's global table (made or reused) on top
    static const luaL_Reg aEmpty[] = { { nullptr, nullptr } };
    luaL_register(pLuaState, pPackage->GetName(), aEmpty);
    if (!oRegisteredPackages.Contains(pPackage)) oRegisteredPackages.Add(pPackage, pPackage);
    return true;
}

bool AIStack::RegisterScriptAPIPackage( const ScriptAPIPackage *pPackage )
{
    if (pPackage == nullptr || pLuaState == nullptr) return false;
    const char *pName = pPackage->GetName();
    if (pName == nullptr || *pName == '\0') return false;

    Array<luaL_Reg, kMemAI> aList;
    const uint32_t iFunctions = pPackage->GetFunctionCount();
    aList.Reserve(iFunctions + 1);
    for (uint32_t i = 0; i < iFunctions; ++i)
    {
        const ScriptAPIFunction *p = pPackage->GetFunctionAt(i);
        if (p == nullptr || p->pName == nullptr || p->pFunction == nullptr) continue;
        aList.Add(luaL_Reg { p->pName, p->pFunction });
    }
    aList.Add(luaL_Reg { nullptr, nullptr });
    if (aList.GetLast().name != nullptr) return false;      // out of memory

    const bool bDone = LuaProtect(pLuaState, [&](lua_State *L)
    {
        luaL_register(L, pName, aList.GetData());
        const uint32_t iConstants = pPackage->GetConstantCount();
        for (uint32_t i = 0; i < iConstants; ++i)
        {
            const ScriptAPIConstant *p = pPackage->GetConstantAt(i);
            if (p == nullptr || p->pName == nullptr) continue;
            lua_pushstring(L, p->pName);
            PushConstantValue(*p);
            lua_rawset(L, -3);
        }
    });
    if (!bDone) return false;
    for (uint32_t i = 0; i < iFunctions; ++i)
    {
        const ScriptAPIFunction *p = pPackage->GetFunctionAt(i);
        if (p && p->pName && p->pFunction && !oRegisteredFunctions.Contains(p)) oRegisteredFunctions.Add(p, p);
    }
    for (uint32_t i = 0, n = pPackage->GetConstantCount(); i < n; ++i)
    {
        const ScriptAPIConstant *p = pPackage->GetConstantAt(i);
        if (p && p->pName && !oRegisteredConstants.Contains(p)) oRegisteredConstants.Add(p, p);
    }
    FullGC();
    if (!oRegisteredPackages.Contains(pPackage)) oRegisteredPackages.Add(pPackage, pPackage);
    return true;
}

// Native API ---------------------------------------------------------------------------------------

bool AIStack::RegisterNativeAPICallbacks( VLMX::AIEngineAPI *pAPI )
{
    const uint32_t iCount = NativeAPIRegistration::Register(*pAPI);
    Log::MessageF(kLogCore, "Registered %d native API functions", int(iCount));
    return true;
}

bool AIStack::LoadNativeAPI( VLMX::AIEngineAPI *pAPI )
{
    if (pAPI == VLMX::__pVLMXEAPIMI) return false;
    RegisterNativeAPICallbacks(pAPI);
    pLoadedNativeAPI = pAPI;
    VLMX::__pVLMXEAPIMI = pAPI;
    return true;
}

// Native plug-ins ----------------------------------------------------------------------------------

bool AIStack::RegisterNativePlugin( VLMX::Plugin *pPlugin )
{
    if (pPlugin == nullptr || aNativePlugins.Contains(pPlugin)) return false;
    if (aNativePlugins.Add(pPlugin) == Array<VLMX::Plugin *, kMemAI>::kInvalidIndex) return false;
    RegisterNativePluginAPIPackages_Lua(pPlugin);
    VLMX::AIEngineAPI *pAPI = pPlugin->GetEngineAPI();
    return pAPI == nullptr || RegisterNativeAPICallbacks(pAPI);
}

bool AIStack::RegisterNativePluginAPIPackages_Lua( VLMX::Plugin *pPlugin )
{
    if (pPlugin == nullptr || pLuaState == nullptr) return true;
    String sStatement;
    for (uint32_t iPackage = 0; iPackage < pPlugin->GetAPIPackageCount(); ++iPackage)
    {
        VLMX::APIPackage *pPackage = pPlugin->GetAPIPackageAt(iPackage);
        if (pPackage == nullptr) continue;
        const char *pName = pPackage->GetName();
        if (pName == nullptr || *pName == '\0') continue;
        if (!IsValidLuaIdentifier(pName))
        {
            Log::WarningF(kLogScripting, "Skipped native plugin package '%s': not a Lua name", pName);
            continue;
        }
        LuaProtect(pLuaState, [&](lua_State *L)
        {
            lua_pushstring(L, pName);
            lua_newtable(L);
            lua_rawset(L, LUA_GLOBALSINDEX);
        });
        for (uint32_t i = 0, n = pPackage->GetFunctionCount(); i < n; ++i)
        {
            const VLMX::AIFunction *p = pPackage->GetFunctionAt(i);
            if (p == nullptr) continue;
            if (!IsValidLuaIdentifier(p->pName))
            {
                Log::WarningF(kLogScripting, "Skipped native plugin function '%s.%s': not a Lua name", pName, p->pName ? p->pName : "");
                continue;
            }
            const uint32_t iNumber = aNativeFunctions.Add(p);
            if (iNumber == Array<const VLMX::AIFunction *, kMemAI>::kInvalidIndex) continue;
            sStatement.Format("%s.%s=function(...)return ai.callNativePluginFunction(%u,...)end\n", pName, p->pName, iNumber);
            RunCommand(sStatement);
        }
        LuaProtect(pLuaState, [&](lua_State *L)
        {
            lua_pushstring(L, pName);
            lua_rawget(L, LUA_GLOBALSINDEX);
            for (uint32_t i = 0, n = pPackage->GetConstantCount(); i < n; ++i)
            {
                const VLMX::AIConstant *p = pPackage->GetConstantAt(i);
                if (p == nullptr) continue;
                if (aNativeConstants.Add(p) == Array<const VLMX::AIConstant *, kMemAI>::kInvalidIndex) continue;
                if (p->pName == nullptr || !lua_istable(L, -1)) continue;
                lua_pushstring(L, p->pName);
                PushNativeConstant(L, p->oValue);
                lua_rawset(L, -3);
            }
        });
        FullGC();
    }
    return true;
}

bool AIStack::RegisterAllNativePluginsAPIPackages( )
{
    bool bAll = true;
    for (uint32_t i = 0; i < aNativePlugins.GetCount(); ++i)
        bAll = RegisterNativePluginAPIPackages(aNativePlugins[i]) && bAll;
    return bAll;
}

void AIStack::UnregisterAllNativePluginsAPIPackages( )
{
    aNativeFunctions.RemoveAll();
    aNativeConstants.RemoveAll();
}

void AIStack::UnregisterAllNativePlugins( )
{
    aNativePlugins.RemoveAll();
    UnregisterAllNativePluginsAPIPackages();
}

}} // namespace Corvane::EngineCore
