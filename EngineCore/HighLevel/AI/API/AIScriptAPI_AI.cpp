/*
 * Lets Lua code act for the AI instance that is running at the moment of the call. The variable,
 * link, event and state functions take no instance argument: they ask AIInstance for the running
 * one and give nil, a null handle or no effect without it. Messages are built on the current
 * game's MessageManager, arguments first and then one Deliver that picks the receiver. Plug-in
 * calls go through the current AIStack instead, converting Lua values to VLMX variables and the
 * results back.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Vlmx/AIFunction.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <lua.hpp>

#include <cstdint>

namespace Corvane { namespace EngineCore {

namespace {

using namespace ScriptAPICall;

constexpr int kLogScripting = 5;

// Null while no game is current. Callers test for it before pushing any message argument, so a
// call that cannot deliver leaves nothing pushed for the next message.
MessageManager *CurrentMessageManager( )
{
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    return pGame ? pGame->GetMessageManager() : nullptr;
}

// Sends or posts what was pushed to the running instance: to its user, else to its object
void Deliver( MessageManager &m, const AIInstance &oInstance, uint8_t iObjectType, bool bPost, float fDelay )
{
    const char *pModel = oInstance.GetModel() ? oInstance.GetModel()->GetName().GetSafeBuffer() : nullptr;
    if (oInstance.GetPlayer())
    {
        // The user variant of a message type is the object type with bit 0x10 set, so callers pass
        // only the object constant; a type of 2 would go out as 0x12.
        const uint8_t iType = uint8_t(iObjectType | 0x10);
        if (bPost) m.PostAIMessage(oInstance.GetPlayer(), pModel, iType, fDelay);
        else       m.SendAIMessage(oInstance.GetPlayer(), pModel, iType);
    }
    else
    {
        if (bPost) m.PostAIMessage(oInstance.GetObject(), pModel, iObjectType, fDelay);
        else       m.SendAIMessage(oInstance.GetObject(), pModel, iObjectType);
    }
}

// With one argument this reads a variable of the running instance, with exactly two it assigns
// first and then reads. An explicit nil as second argument counts as a value, since lua_gettop
// counts it. The pushed result is what the variable holds after the attempt.
int SetGet( lua_State *L )
{
    AIInstance *pInstance = AIInstance::GetRunningInstance();
    // The name is read only if a model exists, so a non-null pName also proves pInstance and its
    // model for the next test.
    const char *pName = pInstance && pInstance->GetModel() ? ReadText(L, 1) : nullptr;
    uint32_t i;
    AIVariable *pVariable = nullptr;
    if (pName && pInstance->GetModel()->GetVariableIndex(String(pName), i)) pVariable = pInstance->GetVariableAt(i);
    if (pVariable == nullptr) { lua_pushnil(L); return 1; }
    if (lua_gettop(L) == 2) AssignVariable(L, 2, *pVariable);      // a refused value is not reported
    PushVariable(L, *pVariable);
    return 1;
}

int GetLinkedObject( lua_State *L )
{
    const AIInstance *p = AIInstance::GetRunningInstance();
    PushHandle(L, AIStack::kHandleObject, p ? p->GetObject() : nullptr);
    return 1;
}

int GetLinkedUser( lua_State *L )
{
    const AIInstance *p = AIInstance::GetRunningInstance();
    PushHandle(L, AIStack::kHandleUser, p ? p->GetPlayer() : nullptr);
    return 1;
}

int SendStateChange( lua_State *L )
{
    const AIInstance *p = AIInstance::GetRunningInstance();
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || m == nullptr) return 0;
    m->PushMessageArgument(ReadText(L, 1));
    Deliver(*m, *p, MessageManager::kTypeObjectState, false, 0.0f);
    return 0;
}

int PostStateChange( lua_State *L )
{
    const AIInstance *p = AIInstance::GetRunningInstance();
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || m == nullptr) return 0;
    const float fDelay = ReadNumber(L, 1);
    m->PushMessageArgument(ReadText(L, 2));
    Deliver(*m, *p, MessageManager::kTypeObjectState, true, fDelay);
    return 0;
}

// The event name is the first message argument and the script's remaining values follow in order:
// SendEvent("onHit", 5) pushes "onHit", then the values from Lua index 2 on.
int SendEvent( lua_State *L )
{
    const AIInstance *p = AIInstance::GetRunningInstance();
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || m == nullptr) return 0;
    m->PushMessageArgument(ReadText(L, 1));
    PushMessageArguments(L, 2, *m);
    Deliver(*m, *p, MessageManager::kTypeObjectHandler, false, 0.0f);
    return 0;
}

// The delay comes first, so name and values sit one index later than in SendEvent: in
// PostEvent(0.5, "onHit", 5) the name is at 2 and the values start at 3.
int PostEvent( lua_State *L )
{
    const AIInstance *p = AIInstance::GetRunningInstance();
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || m == nullptr) return 0;
    const float fDelay = ReadNumber(L, 1);
    m->PushMessageArgument(ReadText(L, 2));
    PushMessageArguments(L, 3, *m);
    Deliver(*m, *p, MessageManager::kTypeObjectHandler, true, fDelay);
    return 0;
}

// Plug-in functions that returned more results than are read: each is told about once
const VLMX::NativeCallback *FindWarned( VLMX::NativeCallback p, bool bAdd )
{
    static VLMX::NativeCallback aWarned[64];
    static uint32_t iWarned = 0;
    for (uint32_t i = 0; i < iWarned; ++i) if (aWarned[i] == p) return &aWarned[i];
    if (bAdd && iWarned < 64) { aWarned[iWarned] = p; return &aWarned[iWarned++]; }
    return nullptr;
}

int CallNativePluginFunction( lua_State *L )
{
    const AIStack *pStack = GetCurrentAIStack();
    if (pStack == nullptr) return 0;
    const VLMX::AIFunction *pFunction = pStack->GetNativePluginFunction(ReadInteger(L, 1));
    if (pFunction == nullptr || pFunction->pCallback == nullptr) return 0;

    VLMX::AIVariable aIn[AIScriptAPI_AI::kMaxNativeValues], aOut[AIScriptAPI_AI::kMaxNativeValues];
    int m = lua_gettop(L);
    // m is the last Lua index to read. Index 1 is the function number, so the limit is one above
    // the number of values, and index 2 fills aIn[0]; further values are dropped.
    if (m > int(AIScriptAPI_AI::kMaxNativeValues) + 1) m = int(AIScriptAPI_AI::kMaxNativeValues) + 1;
    for (int i = 2; i <= m; ++i)
    {
        VLMX::AIVariable &v = aIn[i - 2];
        switch (GetLuaArgumentKind(L, i))
        {
            case kArgumentBoolean:  v.SetBooleanValue(lua_toboolean(L, i) != 0); break;
            // A float holds whole numbers exactly only up to 2^24, so 16777217 reaches the plug-in
            // as 16777216.
            case kArgumentNumber:   v.SetNumberValue(float(lua_tonumber(L, i))); break;
            case kArgumentString:   v.SetStringValue(lua_tostring(L, i)); break;      // valid during the call
            case kArgumentHandle:   v.SetHandleValue(lua_touserdata(L, i)); break;     // the handle number
            default:                break;                                              // nil keeps its place
        }
    }
    // The callback gets the count of values without the function number: m of 4 gives 3, and 0 or
    // 1 gives 0.
    int r = pFunction->pCallback(m >= 2 ? m - 1 : 0, aIn, aOut);
    if (r < 0) r = 0;
    if (r > int(AIScriptAPI_AI::kMaxNativeValues))
    {
        if (FindWarned(pFunction->pCallback, false) == nullptr)
        {
            FindWarned(pFunction->pCallback, true);
            Log::WarningF(kLogScripting, "Native function '%s' returned %d results, only %u are read",
                          pFunction->pName ? pFunction->pName : "?", r, AIScriptAPI_AI::kMaxNativeValues);
        }
        r = int(AIScriptAPI_AI::kMaxNativeValues);
    }
    // Reserves slots before pushing; if Lua cannot grow its stack, the script gets no results.
    if (!lua_checkstack(L, r)) return 0;
    int iPushed = 0;
    for (; iPushed < r; ++iPushed)
    {
        const VLMX::AIVariable &v = aOut[iPushed];
        switch (v.GetType())
        {
            case VLMX::AIVariable::eTypeNil:        lua_pushnil(L); break;
            case VLMX::AIVariable::eTypeNumber:     lua_pushnumber(L, lua_Number(v.GetNumberValue())); break;
            case VLMX::AIVariable::eTypeString:
                if (const char *s = v.GetStringValue()) lua_pushstring(L, s);
                else lua_pushnil(L);
                break;
            case VLMX::AIVariable::eTypeBoolean:    lua_pushboolean(L, v.GetBooleanValue()); break;
            case VLMX::AIVariable::eTypeHandle:     lua_pushlightuserdata(L, const_cast<void *>(v.GetHandleValue())); break;
            default:                                return iPushed;     // unknown type: what was pushed
        }
    }
    return iPushed;
}

} // namespace

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_AI.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
