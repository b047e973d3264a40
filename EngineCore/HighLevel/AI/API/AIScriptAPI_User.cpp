#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIEventArguments.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <lua.hpp>

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogScripting = 5;

Game *CurrentGame( )                        { return Kernel::GetInstance()->GetCurrentGame(); }

MessageManager *CurrentMessageManager( )
{
    const Game *pGame = CurrentGame();
    return pGame ? pGame->GetMessageManager() : nullptr;
}

// Local users only
AIController *ControllerOf( const GamePlayer *p )
{
    return (p && p->IsLocal()) ? p->GetAIController() : nullptr;
}

AIInstance *FindInstance( const GamePlayer *p, const String &sLuaName )
{
    const AIController *c = ControllerOf(p);
    return c ? c->GetAIInstance(sLuaName) : nullptr;
}

// Negative numbers and NaN as 0
float NotNegative( float f )                { return f >= 0.0f ? f : 0.0f; }

} // namespace

// Operations: identity ----------------------------------------------------------------------------

GamePlayer *AIScriptAPI_User::LocalOnly( GamePlayer *p )
{
    return (p && p->IsLocal()) ? p : nullptr;
}

const char *AIScriptAPI_User::GetSceneName( const GamePlayer *p )
{
    const Game *pGame = CurrentGame();
    if (p == nullptr || pGame == nullptr || p->GetSceneID() == 0) return "";
    const Scene *s = pGame->GetReferencedScene(p->GetSceneID());
    return s ? s->GetName().GetBuffer() ? s->GetName().GetBuffer() : "" : "";
}

bool AIScriptAPI_User::IsLocal( const GamePlayer *p )       { return p && p->IsLocal(); }
uint32_t AIScriptAPI_User::GetID( const GamePlayer *p )     { return p ? p->GetID() : 0u; }

// Operations: events --------------------------------------------------------------------------------

void AIScriptAPI_User::SendEvent( const GamePlayer *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || pModel == nullptr || m == nullptr) return;
    m->PushMessageArgument(pEvent);
    for (uint32_t i = 0; i < a.GetCount(); ++i) ScriptEventArguments::Push(*m, a[i]);
    m->SendAIMessage(p, pModel, MessageManager::kTypeUserHandler);
}

void AIScriptAPI_User::PostEvent( const GamePlayer *p, float fDelay, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || pModel == nullptr || m == nullptr) return;
    if (fDelay != fDelay) fDelay = 0.0f;                            // NaN would break the pending order
    m->PushMessageArgument(pEvent);
    for (uint32_t i = 0; i < a.GetCount(); ++i) ScriptEventArguments::Push(*m, a[i]);
    m->PostAIMessage(p, pModel, MessageManager::kTypeUserHandler, fDelay);
}

// The values live in slots of this call and are freed after the handler ran
void AIScriptAPI_User::SendEventImmediate( const GamePlayer *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    if (p == nullptr || !p->IsLocal() || pModel == nullptr || pEvent == nullptr) return;
    if (const char *pSlash = std::strrchr(pModel, '/')) pModel = pSlash + 1;
    AIInstance *pInstance = FindInstance(p, String(pModel));
    if (pInstance == nullptr) return;
    uint32_t n = a.GetCount();
    if (n > kMaxImmediateValues)
    {
        Log::WarningF(kLogScripting, "user.sendEventImmediate ( ) : %u values, only the first %u are passed", n, kMaxImmediateValues);
        n = kMaxImmediateValues;
    }
    AIVariable aValues[kMaxImmediateValues];
    for (uint32_t i = 0; i < n; ++i) ScriptEventArguments::Store(aValues[i], a[i]);
    pInstance->CallHandler(pEvent, uint8_t(n), aValues);
}

// Operations: local sound source, main camera and object ----------------------------------------

void AIScriptAPI_User::SetLocalSoundSourceObject( GamePlayer *p, Object *pObject )
{
    if (p) p->SetSoundSourceObject(pObject);
}

Object *AIScriptAPI_User::GetLocalSoundSourceObject( const GamePlayer *p )  { return p ? p->GetSoundSourceObject() : nullptr; }

void AIScriptAPI_User::SetLocalSoundSourceRolloffFactor( GamePlayer *p, float f )
{
    if (p) p->SetSoundSourceRolloffFactor(NotNegative(f));
}

float AIScriptAPI_User::GetLocalSoundSourceRolloffFactor( const GamePlayer *p ) { return p ? p->GetSoundSourceRolloffFactor() : 0.0f; }

void AIScriptAPI_User::SetLocalSoundSourceReferenceDistance( GamePlayer *p, float f )
{
    if (p) p->SetSoundSourceReferenceDistance(NotNegative(f));
}

float AIScriptAPI_User::GetLocalSoundSourceReferenceDistance( const GamePlayer *p ) { return p ? p->GetSoundSourceReferenceDistance() : 0.0f; }

Object *AIScriptAPI_User::GetMainCamera( const GamePlayer *p )  { return (p && p->IsLocal()) ? p->GetMainCamera() : nullptr; }
Object *AIScriptAPI_User::GetMainObject( const GamePlayer *p )  { return (p && p->IsLocal()) ? p->GetMainObject() : nullptr; }

// Operations: AI models and variables -----------------------------------------------------------

uint32_t AIScriptAPI_User::GetAIModelCount( const GamePlayer *p )
{
    const AIController *c = ControllerOf(p);
    return c ? c->GetAIInstanceCount() : 0u;
}

const String *AIScriptAPI_User::GetAIModelNameAt( const GamePlayer *p, uint32_t i )
{
    const AIController *c = ControllerOf(p);
    const AIInstance *pInstance = (c && i < c->GetAIInstanceCount()) ? c->GetAIInstanceAt(i) : nullptr;
    return (pInstance && pInstance->GetModel()) ? &pInstance->GetModel()->GetName() : nullptr;
}

bool AIScriptAPI_User::HasAIModel( const GamePlayer *p, const String &sModel )
{
    return FindInstance(p, sModel) != nullptr;
}

bool AIScriptAPI_User::HasAIEventHandler( const GamePlayer *p, const String &sModel, const String &sHandler )
{
    const AIInstance *pInstance = FindInstance(p, sModel);
    return pInstance && pInstance->GetModel() && pInstance->GetModel()->HasHandler(sHandler);
}

AIVariable *AIScriptAPI_User::GetAIVariable( const GamePlayer *p, const String &sModel, const String &sVariable )
{
    AIInstance *pInstance = FindInstance(p, sModel);
    return pInstance ? pInstance->GetVariable(sVariable) : nullptr;
}

const char *AIScriptAPI_User::GetAIState( const GamePlayer *p, const String &sModel )
{
    const AIInstance *pInstance = FindInstance(p, sModel);
    return pInstance ? pInstance->GetCurrentStateName() : nullptr;
}

// The instance keeps its own reference on the model; the controller refuses a second instance
bool AIScriptAPI_User::AddAIModel( GamePlayer *p, const String &sModel )
{
    AIController *c = ControllerOf(p);
    if (c == nullptr) return false;
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    Resource *r = f ? f->GetResource(Resource::kTypeAIModel, ScriptAPICall::ResolveRunningAIModelResourceName(sModel)) : nullptr;
    if (r == nullptr) return false;
    c->AddAIInstance(static_cast<AIModel *>(r));
    r->Release();
    return true;
}

// The first instance by exact resource name, left in place while it runs. Its variables forget
// the handles on their tables, hash tables and XML documents as they are freed
void AIScriptAPI_User::RemoveAIModel( GamePlayer *p, const String &sModel )
{
    AIController *c = ControllerOf(p);
    if (c == nullptr) return;
    for (uint32_t i = 0; i < c->GetAIInstanceCount(); ++i)
    {
        const AIInstance *pInstance = c->GetAIInstanceAt(i);
        const AIModel *pModel = pInstance ? pInstance->GetModel() : nullptr;
        if (pModel == nullptr || !(pModel->GetName() == sModel)) continue;
        if (pInstance == AIInstance::GetRunningInstance() || AIInstance::IsInstanceRunning(pInstance)) return;
        c->RemoveAIInstanceAt(i);
        return;
    }
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_User U;

GamePlayer *UserAt( lua_State *L, int i )   { return static_cast<GamePlayer *>(ReadHandle(L, i, AIStack::kHandleUser)); }
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }

// A text argument as a String; a missing one is the empty text
String TextAt( lua_State *L, int i )
{
    const char *p = ReadText(L, i);
    return String(p ? p : "");
}

int PushName( lua_State *L, const String *s )
{
    if (s) PushString(L, *s);
    else   PushText(L, "");
    return 1;
}

int GetSceneName( lua_State *L )    { PushText(L, U::GetSceneName(UserAt(L, 1))); return 1; }
int IsLocal( lua_State *L )         { PushBoolean(L, U::IsLocal(UserAt(L, 1))); return 1; }
int GetID( lua_State *L )           { PushUnsigned(L, U::GetID(UserAt(L, 1))); return 1; }

const char *const kSendEventImmediatePrefix = "user.sendEventImmediate ( ) : ";

int SendEvent( lua_State *L )
{
    const GamePlayer *p = UserAt(L, 1);
    if (p == nullptr) return 0;
    const char *pModel = ReadText(L, 2), *pEvent = ReadText(L, 3);
    ScriptEventArguments a;
    a.Read(L, 4, false, "");
    U::SendEvent(p, pModel, pEvent, a);
    return 0;
}

int SendEventImmediate( lua_State *L )
{
    const GamePlayer *p = U::LocalOnly(UserAt(L, 1));
    if (p == nullptr) return 0;
    const char *pModel = ReadText(L, 2), *pEvent = ReadText(L, 3);
    ScriptEventArguments a;
    a.Read(L, 4, true, kSendEventImmediatePrefix);
    U::SendEventImmediate(p, pModel, pEvent, a);
    return 0;
}

int PostEvent( lua_State *L )
{
    const GamePlayer *p = UserAt(L, 1);
    if (p == nullptr) return 0;
    const float fDelay = ReadNumber(L, 2);
    const char *pModel = ReadText(L, 3), *pEvent = ReadText(L, 4);
    ScriptEventArguments a;
    a.Read(L, 5, false, "");
    U::PostEvent(p, fDelay, pModel, pEvent, a);
    return 0;
}

int SetLocalSoundSourceObject( lua_State *L )   { U::SetLocalSoundSourceObject(UserAt(L, 1), ObjectAt(L, 2)); return 0; }
int GetLocalSoundSourceObject( lua_State *L )   { PushHandle(L, AIStack::kHandleObject, U::GetLocalSoundSourceObject(UserAt(L, 1))); return 1; }
int SetLocalSoundSourceRolloffFactor( lua_State *L )     { U::SetLocalSoundSourceRolloffFactor(UserAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetLocalSoundSourceRolloffFactor( lua_State *L )     { PushNumber(L, U::GetLocalSoundSourceRolloffFactor(UserAt(L, 1))); return 1; }
int SetLocalSoundSourceReferenceDistance( lua_State *L ) { U::SetLocalSoundSourceReferenceDistance(UserAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetLocalSoundSourceReferenceDistance( lua_State *L ) { PushNumber(L, U::GetLocalSoundSourceReferenceDistance(UserAt(L, 1))); return 1; }

int GetAIModelCount( lua_State *L )     { PushUnsigned(L, U::GetAIModelCount(UserAt(L, 1))); return 1; }
int GetAIModelNameAt( lua_State *L )    { return PushName(L, U::GetAIModelNameAt(UserAt(L, 1), ReadIndex(L, 2))); }

int HasAIModel( lua_State *L )
{
    const GamePlayer *p = U::LocalOnly(UserAt(L, 1));
    PushBoolean(L, p && U::HasAIModel(p, TextAt(L, 2)));
    return 1;
}

int HasAIEventHandler( lua_State *L )
{
    const GamePlayer *p = U::LocalOnly(UserAt(L, 1));
    PushBoolean(L, p && U::HasAIEventHandler(p, TextAt(L, 2), TextAt(L, 3)));
    return 1;
}

AIVariable *VariableAt( lua_State *L )
{
    const GamePlayer *p = U::LocalOnly(UserAt(L, 1));
    return p ? U::GetAIVariable(p, TextAt(L, 2), TextAt(L, 3)) : nullptr;
}

int GetAIVariable( lua_State *L )
{
    if (const AIVariable *v = VariableAt(L)) PushVariable(L, *v);
    else PushNil(L);
    return 1;
}

int SetAIVariable( lua_State *L )
{
    AIVariable *v = VariableAt(L);
    PushBoolean(L, v && AssignVariable(L, 4, *v));
    return 1;
}

int GetAIState( lua_State *L )
{
    const GamePlayer *p = U::LocalOnly(UserAt(L, 1));
    const char *s = p ? U::GetAIState(p, TextAt(L, 2)) : nullptr;
    PushText(L, s ? s : "");
    return 1;
}

int AddAIModel( lua_State *L )
{
    GamePlayer *p = U::LocalOnly(UserAt(L, 1));
    PushBoolean(L, p && U::AddAIModel(p, TextAt(L, 2)));
    return 1;
}

int RemoveAIModel( lua_State *L )
{
    if (GamePlayer *p = U::LocalOnly(UserAt(L, 1))) U::RemoveAIModel(p, TextAt(L, 2));
    return 0;
}

int GetMainCamera( lua_State *L )   { PushHandle(L, AIStack::kHandleObject, U::GetMainCamera(UserAt(L, 1))); return 1; }
int GetMainObject( lua_State *L )   { PushHandle(L, AIStack::kHandleObject, U::GetMainObject(UserAt(L, 1))); return 1; }

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations as the Lua binding, read from (argc, args) by 0-based position.

namespace {

typedef AIScriptAPI_User U;
typedef VLMX::AIVariable V;

GamePlayer *NUser( const NativeArgs &a, uint32_t k )   { return static_cast<GamePlayer *>(a.ReadHandle(k, AIStack::kHandleUser)); }
GamePlayer *NLocal( const NativeArgs &a, uint32_t k )  { return U::LocalOnly(NUser(a, k)); }
Object *NObject( const NativeArgs &a, uint32_t k )     { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
String  NString( const NativeArgs &a, uint32_t k )     { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }

// One setter or getter per line: A the arguments, R the results
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

VELMO_NATIVE(GetSceneName,  R.PushText(U::GetSceneName(NUser(A, 0))))
VELMO_NATIVE(IsLocal,       R.PushBoolean(U::IsLocal(NUser(A, 0))))
VELMO_NATIVE(GetID,         R.PushUnsigned(U::GetID(NUser(A, 0))))

VELMO_NATIVE(SendEvent,
             const GamePlayer *p = NUser(A, 0); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 3, false, "");
             U::SendEvent(p, A.ReadText(1).GetBuffer(), A.ReadText(2).GetBuffer(), e))
VELMO_NATIVE(PostEvent,
             const GamePlayer *p = NUser(A, 0); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 4, false, "");
             U::PostEvent(p, A.ReadNumber(1), A.ReadText(2).GetBuffer(), A.ReadText(3).GetBuffer(), e))
VELMO_NATIVE(SendEventImmediate,
             const GamePlayer *p = NLocal(A, 0); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 3, true, kSendEventImmediatePrefix);
             U::SendEventImmediate(p, A.ReadText(1).GetBuffer(), A.ReadText(2).GetBuffer(), e))

VELMO_NATIVE(SetLocalSoundSourceObject,            U::SetLocalSoundSourceObject(NUser(A, 0), NObject(A, 1)))
VELMO_NATIVE(GetLocalSoundSourceObject,            R.PushHandle(AIStack::kHandleObject, U::GetLocalSoundSourceObject(NUser(A, 0))))
VELMO_NATIVE(SetLocalSoundSourceRolloffFactor,     U::SetLocalSoundSourceRolloffFactor(NUser(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetLocalSoundSourceRolloffFactor,     R.PushNumber(U::GetLocalSoundSourceRolloffFactor(NUser(A, 0))))
VELMO_NATIVE(SetLocalSoundSourceReferenceDistance, U::SetLocalSoundSourceReferenceDistance(NUser(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetLocalSoundSourceReferenceDistance, R.PushNumber(U::GetLocalSoundSourceReferenceDistance(NUser(A, 0))))

VELMO_NATIVE(GetAIModelCount,   R.PushUnsigned(U::GetAIModelCount(NUser(A, 0))))
VELMO_NATIVE(GetAIModelNameAt,  const String *s = U::GetAIModelNameAt(NUser(A, 0), A.ReadIndex(1)); if (s) R.PushString(*s); else R.PushText(""))
VELMO_NATIVE(HasAIModel,        const GamePlayer *p = NLocal(A, 0); R.PushBoolean(p && U::HasAIModel(p, NString(A, 1))))
VELMO_NATIVE(HasAIEventHandler, const GamePlayer *p = NLocal(A, 0); R.PushBoolean(p && U::HasAIEventHandler(p, NString(A, 1), NString(A, 2))))
VELMO_NATIVE(GetAIVariable,
             const GamePlayer *p = NLocal(A, 0); const AIVariable *v = p ? U::GetAIVariable(p, NString(A, 1), NString(A, 2)) : nullptr;
             if (v) R.PushVariable(*v); else R.PushNil())
VELMO_NATIVE(SetAIVariable,
             const GamePlayer *p = NLocal(A, 0); AIVariable *v = p ? U::GetAIVariable(p, NString(A, 1), NString(A, 2)) : nullptr;
             R.PushBoolean(v && A.AssignAIVariable(3, *v)))
VELMO_NATIVE(GetAIState,        const GamePlayer *p = NLocal(A, 0); const char *s = p ? U::GetAIState(p, NString(A, 1)) : nullptr; R.PushText(s ? s : ""))
VELMO_NATIVE(AddAIModel,        GamePlayer *p = NLocal(A, 0); R.PushBoolean(p && U::AddAIModel(p, NString(A, 1))))
VELMO_NATIVE(RemoveAIModel,     if (GamePlayer *p = NLocal(A, 0)) U::RemoveAIModel(p, NString(A, 1)))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_User.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
