// AI models in the Lua state of the AI stack: the package functions and constants a model uses,
// the model's table with its generated accessors and messaging functions, and the model's code.
#include "EngineCore/HighLevel/AI/AIStack.h"

#include "EngineCore/HighLevel/AI/AIFunction.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIState.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/LuaProtect.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogCore      = 1;
constexpr int kLogScripting = 5;

// The statements of the model table that every model gets, after its variables
const char *const kModelStatements[] = {
    ".getObject=function()return ai.getLinkedObject()end\n",
    ".getUser=function()return ai.getLinkedUser()end\n",
    ".sendEvent=function(...)return ai.sendEvent(...)end\n",
    ".postEvent=function(...)return ai.postEvent(...)end\n",
    ".postStateChange=function(...)return ai.postStateChange(...)end\n",
    ".sendStateChange=function(...)return ai.sendStateChange(...)end\n",
    ".setBaseVariable=function(_a_,_b_)return ai.setBaseVariable(_a_,_b_)end\n",
};

void PushText( lua_State *L, const String &s )
{
    lua_pushlstring(L, s.GetBuffer() ? s.GetBuffer() : "", s.GetLength());
}

} // namespace

bool AIStack::RunScript( const Script *pScript, AIModel *pModel )
{
    if (pScript == nullptr || pModel == nullptr) return false;
    return RunScriptChunk(*pScript, pModel->GetLuaNamespaceList(), pModel->GetLuaName());
}

bool AIStack::RegisterAIModelAPIDependencies( AIModel *pModel )
{
    if (pLoadedScriptAPI == nullptr || pModel == nullptr || pLuaState == nullptr) return false;
    if (!pModel->RebuildAPIDependencies(pLoadedScriptAPI)) return false;
    LuaProtect(pLuaState, [&](lua_State *L)
    {
        for (uint32_t i = 0; i < pModel->GetAPIFunctionsDependencyCount(); ++i)
        {
            const ScriptAPIPackage *pPackage = pModel->GetAPIFunctionsDependencyPackageAt(i);
            const ScriptAPIFunction *p = pModel->GetAPIFunctionsDependencyFunctionAt(i);
            if (pPackage == nullptr || p == nullptr || p->pName == nullptr || p->pFunction == nullptr) continue;
            if (oRegisteredFunctions.Contains(p)) continue;
            PushPackageTable(pPackage);
            lua_pushstring(L, p->pName);
            lua_pushcclosure(L, p->pFunction, 0);
            lua_rawset(L, -3);
            lua_pop(L, 1);
            oRegisteredFunctions.Add(p, p);
        }
        for (uint32_t i = 0; i < pModel->GetAPIConstantsDependencyCount(); ++i)
        {
            const ScriptAPIPackage *pPackage = pModel->GetAPIConstantsDependencyPackageAt(i);
            const ScriptAPIConstant *p = pModel->GetAPIConstantsDependencyConstantAt(i);
            if (pPackage == nullptr || p == nullptr || p->pName == nullptr) continue;
            if (oRegisteredConstants.Contains(p)) continue;
            PushPackageTable(pPackage);
            lua_pushstring(L, p->pName);
            PushConstantValue(*p);
            lua_rawset(L, -3);
            lua_pop(L, 1);
            oRegisteredConstants.Add(p, p);
        }
    });
    FullGC();
    return true;
}

bool AIStack::RegisterAIModel( AIModel *pModel )
{
    if (!RegisterAIModelAPIDependencies(pModel)) return false;
    if (pModel->GetLuaName().IsEmpty()) pModel->ComputeLuaNameAndNamespaces();

    // The path: at most one namespace, then the Lua name. Both come from packs and end up in
    // generated statements, so both must be Lua names.
    const String &sLuaName = pModel->GetLuaName();
    const bool bNamespace = pModel->GetLuaNamespaceCount() > 0;
    const String sFirst = bNamespace ? pModel->GetLuaNamespaceAt(0) : sLuaName;
    if (!IsValidLuaIdentifier(sLuaName.GetSafeBuffer()) || !IsValidLuaIdentifier(sFirst.GetSafeBuffer()))
    {
        Log::WarningF(kLogScripting, "Skipped AIModel '%s': not a Lua name", pModel->GetName().GetSafeBuffer());
        return false;
    }
    String sPath;
    if (bNamespace) { sPath = sFirst; sPath += "."; }
    sPath += sLuaName;

    // The tables: the first one is reused when it is a global this stack made before
    const bool bKnown = oRegisteredGlobalTables.Contains(sFirst);
    LuaProtect(pLuaState, [&](lua_State *L)
    {
        bool bMade = !bKnown;
        if (bKnown)
        {
            PushText(L, sFirst);
            lua_rawget(L, LUA_GLOBALSINDEX);
            if (!lua_istable(L, -1)) { lua_pop(L, 1); bMade = true; }
        }
        if (bMade) lua_newtable(L);
        if (bNamespace)
        {
            PushText(L, sLuaName);
            lua_newtable(L);
            lua_rawset(L, -3);
        }
        if (bMade)
        {
            PushText(L, sFirst);
            lua_pushvalue(L, -2);
            lua_rawset(L, LUA_GLOBALSINDEX);
        }
    });
    if (!bKnown) oRegisteredGlobalTables.Add(sFirst, sFirst);

    String sStatement;
    for (uint32_t i = 0; i < pModel->GetVariablesCount(); ++i)
    {
        const String &sName = pModel->GetVariableNameAt(i);
        if (!IsValidLuaIdentifier(sName.GetSafeBuffer()))
        {
            Log::WarningF(kLogScripting, "Skipped variable '%s' of AIModel '%s': not a Lua name", sName.GetSafeBuffer(), sPath.GetSafeBuffer());
            continue;
        }
        sStatement = sPath;
        sStatement += "."; sStatement += sName;
        sStatement += "=function(...)return ai.setget(\""; sStatement += sName; sStatement += "\",...)end\n";
        RunCommand(sStatement);
    }
    for (const char *p : kModelStatements)
    {
        sStatement = sPath;
        sStatement += p;
        RunCommand(sStatement);
    }
    for (uint32_t i = 0; i < pModel->GetFunctionsCount(); ++i)
        if (const Script *p = pModel->GetFunctionAt(i)->GetScript()) RunScript(p, pModel);
    for (uint32_t i = 0; i < pModel->GetStatesCount(); ++i)
    {
        const AIState *pState = pModel->GetStateAt(i);
        if (const Script *p = pState->GetOnEnterScript()) RunScript(p, pModel);
        if (const Script *p = pState->GetOnLoopScript())  RunScript(p, pModel);
        if (const Script *p = pState->GetOnLeaveScript()) RunScript(p, pModel);
        const String &sName = pModel->GetStateNameAt(i);
        if (!IsValidLuaIdentifier(sName.GetSafeBuffer()))
        {
            Log::WarningF(kLogScripting, "Skipped state '%s' of AIModel '%s': not a Lua name", sName.GetSafeBuffer(), sPath.GetSafeBuffer());
            continue;
        }
        sStatement = sPath;
        sStatement += "."; sStatement += sName;
        sStatement += "=function(...)return ai.sendStateChange(\""; sStatement += sName; sStatement += "\",...)end\n";
        RunCommand(sStatement);
    }
    for (uint32_t i = 0; i < pModel->GetHandlersCount(); ++i)
        if (const Script *p = pModel->GetHandlerAt(i)->GetScript()) RunScript(p, pModel);
    FullGC();

    if (!oRegisteredAIModels.Add(pModel, pModel))
    {
        Log::WarningF(kLogScripting, "Failed registering AIModel '%s'", sPath.GetSafeBuffer());
        return false;
    }
    pModel->AddRef();
    MakeModelKeys(pModel);
    pModel->UnloadAllScripts();
    Log::MessageF(kLogCore, "Registered AIModel '%s'", sPath.GetSafeBuffer());
    return true;
}

void AIStack::UnregisterAIModel( AIModel *pModel )
{
    if (pModel == nullptr || !oRegisteredAIModels.Remove(pModel)) return;
    ReleaseModelKeys(pModel);
    Log::MessageF(kLogCore, "Unregistered AIModel '%s'", pModel->GetName().GetSafeBuffer());
    pModel->Release();
}

void AIStack::UnregisterAllAIModels( )
{
    while (!oRegisteredAIModels.IsEmpty())
        UnregisterAIModel(*oRegisteredAIModels.GetAt(oRegisteredAIModels.GetCount() - 1));
    oRegisteredGlobalTables.RemoveAll(false);
    Log::Message(kLogCore, "Unregistered all AIModels");
}

}} // namespace Corvane::EngineCore
