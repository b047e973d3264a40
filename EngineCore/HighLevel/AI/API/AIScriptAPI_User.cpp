/*
 * Carries out the script functions that act on a user, and offers them to scripts twice: as Lua
 * functions and as native functions. Both bindings follow the same path: they turn a handle into a
 * GamePlayer, read the remaining arguments by position, call the shared static operation and push
 * its result. The operations accept a null player for a handle that did not resolve and answer
 * with a neutral value such as 0, false, null or empty text; many treat a user that is not local
 * the same way. They keep no state here: the current game and its message manager come from the
 * kernel on each call, and models, variables and environment belong to the player. The record
 * tables included last follow both bindings.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIEventArguments.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"

#include <lua.hpp>

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogScripting = 5;

// Null while no game is current, so callers test the result before use. The kernel instance itself
// is taken as present. The game is looked up again on each call, so no pointer here can outlast a
// change of game.
Game *CurrentGame( )                        { return Kernel::GetInstance()->GetCurrentGame(); }

// Null when there is no game or the game has no message manager. SendEvent and PostEvent test for
// both with a single comparison.
MessageManager *CurrentMessageManager( )
{
    const Game *pGame = CurrentGame();
    return pGame ? pGame->GetMessageManager() : nullptr;
}

// Local users only
AIController *ControllerOf( const GamePlayer *p )
{
    // A remote user gives null just like a missing one. The model and variable operations rest on
    // this: they test only the controller and need no locality test of their own.
    return (p && p->IsLocal()) ? p->GetAIController() : nullptr;
}

// Null has three causes that callers cannot tell apart: no local user, no controller, or no
// instance under that name.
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
    // Hands back the same pointer or null, so an operation can filter and test in one expression,
    // as in (p = LocalOnly(p)). From there on a remote user and an unresolved handle take the same
    // path.
    return (p && p->IsLocal()) ? p : nullptr;
}

// Answers for remote users too, unlike GetScene below, which requires a local one. The text
// returned belongs to the scene's name, so it should be used at once, as both bindings do by
// pushing it straight away.
const char *AIScriptAPI_User::GetSceneName( const GamePlayer *p )
{
    const Game *pGame = CurrentGame();
    // A scene ID of 0 is taken as no scene and is not looked up.
    if (p == nullptr || pGame == nullptr || p->GetSceneID() == 0) return "";
    const Scene *s = pGame->GetReferencedScene(p->GetSceneID());
    // The inner choice covers a scene whose name has no buffer, the outer one an ID the game does
    // not know. Both give empty text, so the result is never null.
    return s ? s->GetName().GetBuffer() ? s->GetName().GetBuffer() : "" : "";
}

// Accepts null, and the getters below rely on that: once it has answered true, they can use the
// player without another test.
bool AIScriptAPI_User::IsLocal( const GamePlayer *p )       { return p && p->IsLocal(); }
uint32_t AIScriptAPI_User::GetID( const GamePlayer *p )     { return p ? p->GetID() : 0u; }

// Operations: events --------------------------------------------------------------------------------

void AIScriptAPI_User::SendEvent( const GamePlayer *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    MessageManager *m = CurrentMessageManager();
    // All refusals come before the first push, so no argument is pushed for a message that is not
    // sent afterwards. The user need not be local here; only the immediate form requires that.
    if (p == nullptr || pModel == nullptr || m == nullptr) return;
    // The event name travels as the first message argument and the script's values follow in their
    // own order. Pushing a value before the name would shift what the receiver reads.
    m->PushMessageArgument(pEvent);
    for (uint32_t i = 0; i < a.GetCount(); ++i) ScriptEventArguments::Push(*m, a[i]);
    m->SendAIMessage(p, pModel, MessageManager::kTypeUserHandler);
}

// Works as SendEvent does, with the same argument order, but hands the message over with a delay.
// Remote users are accepted here as well.
void AIScriptAPI_User::PostEvent( const GamePlayer *p, float fDelay, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || pModel == nullptr || m == nullptr) return;
    // NaN is the one kind of float that differs from itself, so this comparison finds it without a
    // library call. A negative delay is passed on unchanged.
    if (fDelay != fDelay) fDelay = 0.0f;                            // NaN would break the pending order
    m->PushMessageArgument(pEvent);
    for (uint32_t i = 0; i < a.GetCount(); ++i) ScriptEventArguments::Push(*m, a[i]);
    m->PostAIMessage(p, pModel, MessageManager::kTypeUserHandler, fDelay);
}

// The values live in slots of this call and are freed after the handler ran
void AIScriptAPI_User::SendEventImmediate( const GamePlayer *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    // The handler is called directly on an instance held by the user's controller, without going
    // through the message manager. That is why the user must be local and why no game is needed.
    if (p == nullptr || !p->IsLocal() || pModel == nullptr || pEvent == nullptr) return;
    // Only the part after the last slash is used for the lookup: "Pack/Doors/Main" becomes "Main",
    // and a name without a slash stays whole. The pointer moves within the caller's text, so
    // nothing is copied until the String is built.
    if (const char *pSlash = std::strrchr(pModel, '/')) pModel = pSlash + 1;
    AIInstance *pInstance = FindInstance(p, String(pModel));
    if (pInstance == nullptr) return;
    uint32_t n = a.GetCount();
    // The limit keeps the loop below within aValues. Values past it are dropped with a warning and
    // the handler still runs with the first ones.
    if (n > kMaxImmediateValues)
    {
        Log::WarningF(kLogScripting, "user.sendEventImmediate ( ) : %u values, only the first %u are passed", n, kMaxImmediateValues);
        n = kMaxImmediateValues;
    }
    // Every slot is constructed, but only the first n are filled and announced to the handler. The
    // array must outlive the call below, so it cannot move into a narrower scope.
    AIVariable aValues[kMaxImmediateValues];
    for (uint32_t i = 0; i < n; ++i) ScriptEventArguments::Store(aValues[i], a[i]);
    // The handler runs to its end before this returns, and pInstance is not touched afterwards.
    // While it runs, RemoveAIModel leaves a running instance in place.
    pInstance->CallHandler(pEvent, uint8_t(n), aValues);
}

// Operations: local sound source, main camera and object ----------------------------------------

void AIScriptAPI_User::SetLocalSoundSourceObject( GamePlayer *p, Object *pObject )
{
    // The sound source operations test only for a null user, whereas GetMainCamera and
    // GetMainObject also require a local one. A null object is passed on to the player as it is.
    if (p) p->SetSoundSourceObject(pObject);
}

Object *AIScriptAPI_User::GetLocalSoundSourceObject( const GamePlayer *p )  { return p ? p->GetSoundSourceObject() : nullptr; }

void AIScriptAPI_User::SetLocalSoundSourceRolloffFactor( GamePlayer *p, float f )
{
    // The factor is limited before the player sees it: -1.5 and NaN both arrive as 0, while 0.25
    // passes unchanged. The reference distance below follows the same rule.
    if (p) p->SetSoundSourceRolloffFactor(NotNegative(f));
}

float AIScriptAPI_User::GetLocalSoundSourceRolloffFactor( const GamePlayer *p ) { return p ? p->GetSoundSourceRolloffFactor() : 0.0f; }

void AIScriptAPI_User::SetLocalSoundSourceReferenceDistance( GamePlayer *p, float f )
{
    if (p) p->SetSoundSourceReferenceDistance(NotNegative(f));
}

float AIScriptAPI_User::GetLocalSoundSourceReferenceDistance( const GamePlayer *p ) { return p ? p->GetSoundSourceReferenceDistance() : 0.0f; }

// A remote user gives null here, which a script cannot tell from a local user without a main
// camera.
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
    // The index goes to the controller untested. Null, whether from a missing controller or from
    // the controller itself, becomes empty text in both bindings.
    return c ? c->GetAIModelNameAt(i) : nullptr;
}

bool AIScriptAPI_User::HasAIModel( const GamePlayer *p, const String &sModel )
{
    return FindInstance(p, sModel) != nullptr;
}

bool AIScriptAPI_User::HasAIEventHandler( const GamePlayer *p, const String &sModel, const String &sHandler )
{
    const AIController *c = ControllerOf(p);
    return c && c->HasAIEventHandler(sModel, sHandler);
}

// Gives the live variable, not a copy. The bindings' SetAIVariable writes through this pointer,
// which is why it is not const although the player is.
AIVariable *AIScriptAPI_User::GetAIVariable( const GamePlayer *p, const String &sModel, const String &sVariable )
{
    const AIController *c = ControllerOf(p);
    return c ? c->GetAIVariable(sModel, sVariable) : nullptr;
}

const char *AIScriptAPI_User::GetAIState( const GamePlayer *p, const String &sModel )
{
    const AIController *c = ControllerOf(p);
    // Null when the user has no usable controller, or when the controller gives no state. Both
    // bindings replace it with empty text, so a script receives a string in each case.
    return c ? c->GetAIState(sModel) : nullptr;
}

// The instance keeps its own reference on the model; the controller refuses a second instance
bool AIScriptAPI_User::AddAIModel( GamePlayer *p, const String &sModel )
{
    AIController *c = ControllerOf(p);
    if (c == nullptr) return false;
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    // The script's name is resolved first, and the factory is asked for the resolved name. Without
    // a factory r stays null and the call ends in false like a failed lookup.
    Resource *r = f ? f->GetResource(Resource::kTypeAIModel, ScriptAPICall::ResolveRunningAIModelResourceName(sModel)) : nullptr;
    if (r == nullptr) return false;
    // The cast relies on kTypeAIModel having been asked for above, so the requested type and the
    // cast must change together.
    c->AddAIInstance(static_cast<AIModel *>(r));
    // The reference that came with GetResource is given back only now, after the instance has had
    // the chance to take its own. Released earlier, the model could be freed while it is being
    // added.
    r->Release();
    // True tells that the model resource was found. What the controller did with it is not part of
    // the answer.
    return true;
}

// The first instance by exact resource name, left in place while it runs. Its variables forget
// the handles on their tables, hash tables and XML documents as they are freed
void AIScriptAPI_User::RemoveAIModel( GamePlayer *p, const String &sModel )
{
    AIController *c = ControllerOf(p);
    if (c == nullptr) return;
    // The walk goes by index because removal needs the position. It stops at the first match, so
    // the shift of later instances after a removal does not matter.
    for (uint32_t i = 0; i < c->GetAIInstanceCount(); ++i)
    {
        const AIInstance *pInstance = c->GetAIInstanceAt(i);
        const AIModel *pModel = pInstance ? pInstance->GetModel() : nullptr;
        // The name is compared as given, without the resolving step of AddAIModel. An instance
        // without a model is passed over.
        if (pModel == nullptr || !(pModel->GetName() == sModel)) continue;
        // Removing an instance whose handler is still executing would free data that the handler
        // goes on using. The walk ends here instead of trying a later match, so the call then
        // changes nothing.
        if (pInstance == AIInstance::GetRunningInstance() || AIInstance::IsInstanceRunning(pInstance)) return;
        c->RemoveAIInstanceAt(i);
        return;
    }
}

// Operations: view, camera and scene ------------------------------------------------------------

void AIScriptAPI_User::SetDisplay( GamePlayer *p, uint8_t i )       { if ((p = LocalOnly(p))) p->SetDisplay(i); }

bool AIScriptAPI_User::SetViewport( GamePlayer *p, float fLeft, float fBottom, float fWidth, float fHeight )
{
    // Written as a negated comparison so that NaN fails along with negative sizes. A width or
    // height of 0 is accepted, and left and bottom may have any value.
    if ((p = LocalOnly(p)) == nullptr || !(fWidth >= 0.0f) || !(fHeight >= 0.0f)) return false;
    const GFXViewport v(fLeft, fBottom, fWidth, fHeight);
    p->SetViewport(&v);
    return true;
}

void AIScriptAPI_User::GetViewport( GamePlayer *p, float (&aOut)[4] )
{
    // All four outputs are written in every case. A user that is not local, or one without a
    // viewport, gives four zeros, so the caller may pass an array it has not filled.
    const GFXViewport *v = (p = LocalOnly(p)) ? p->GetViewport() : nullptr;
    aOut[0] = v ? v->fX : 0.0f;
    aOut[1] = v ? v->fY : 0.0f;
    aOut[2] = v ? v->fWidth : 0.0f;
    aOut[3] = v ? v->fHeight : 0.0f;
}

void AIScriptAPI_User::SetClearMode( GamePlayer *p, uint8_t i )     { if ((p = LocalOnly(p))) p->SetClearMode(i); }
// The getters test with IsLocal instead of LocalOnly because their player is const and LocalOnly
// takes and returns one that is not.
uint8_t AIScriptAPI_User::GetClearMode( const GamePlayer *p )       { return IsLocal(p) ? p->GetClearMode() : 0; }
void AIScriptAPI_User::EnableRendering( GamePlayer *p, bool b )     { if ((p = LocalOnly(p))) p->SetRenderingEnabled(b); }
bool AIScriptAPI_User::IsRenderingEnabled( const GamePlayer *p )    { return IsLocal(p) && p->IsRenderingEnabled(); }
void AIScriptAPI_User::SetRenderPriority( GamePlayer *p, uint8_t i ) { if ((p = LocalOnly(p))) p->SetRenderPriority(i); }
uint8_t AIScriptAPI_User::GetRenderPriority( const GamePlayer *p )  { return IsLocal(p) ? p->GetRenderPriority() : 0; }

Object *AIScriptAPI_User::GetActiveCamera( const GamePlayer *p )    { return IsLocal(p) ? p->GetActiveCamera() : nullptr; }

bool AIScriptAPI_User::SetActiveCamera( GamePlayer *p, Object *pCamera )
{
    // The type is a set of bits, so an object qualifies when its camera bit is set, whatever other
    // bits it carries. A null camera is refused, so this call cannot be used to clear the active
    // one.
    if ((p = LocalOnly(p)) == nullptr || pCamera == nullptr || (pCamera->GetType() & Object::kTypeCamera) == 0) return false;
    p->SetActiveCamera(pCamera);
    return true;
}

Scene *AIScriptAPI_User::GetScene( const GamePlayer *p )
{
    const Game *pGame = CurrentGame();
    // IsLocal comes first because it also covers a null user; the scene ID may only be read after
    // it.
    if (!IsLocal(p) || pGame == nullptr || p->GetSceneID() == 0) return nullptr;
    return pGame->GetReferencedScene(p->GetSceneID());
}

namespace {

// A name holding "/" is referenced first (taken from the scene factory when new)
Scene *FindScene( Game &g, const char *pName )
{
    // A null name becomes the empty text, so the lookup below always has a String to work with.
    const String sName(pName ? pName : "");
    // Adding the reference has to come before the lookup, or a scene named for the first time
    // would not be found. A name without a slash can only find a scene the game already
    // references.
    if (sName.Contains('/')) g.AddReferencedScene(sName, Game::kSceneRefExternal | Game::kSceneRefRuntime);
    return g.GetReferencedScene(sName);
}

} // namespace

Scene *AIScriptAPI_User::SetScene( GamePlayer *p, const char *pName, const char *pURL )
{
    Game *pGame = CurrentGame();
    if (p == nullptr) return nullptr;
    // A remote user, or a missing game, leaves everything as it was. The result is then the scene
    // the user already has, not null.
    if (!p->IsLocal() || pGame == nullptr) return p->GetScene();
    Scene *s = FindScene(*pGame, pName);
    // Asking for the scene already in use changes nothing: it is not reloaded, and a URL given
    // with it is not applied. The null test matters because otherwise an unknown name would count
    // as a match for a user without a scene.
    if (s != nullptr && s == p->GetScene()) return s;
    Log::MessageF(kLogScripting, "Changing user %d scene to : '%s'", int(p->GetID()), pName ? pName : "");
    // The old scene is unloaded before the new one is loaded. When the new one is unknown or fails
    // to load, there is no scene to return to, and the user ends with none through the last
    // branch.
    if (p->GetScene() && p->GetSceneID() != 0) pGame->UnloadReferencedScene(p->GetSceneID());
    // The order of the tests matters: Load is called only on a scene that was found, and the
    // player receives a scene only after it has loaded.
    if (s != nullptr && s->Load())
    {
        p->SetScene(s);
        // The data URL (a folder) only when it passes the URI check; a refused one leaves the URL as it was
        if (pURL && s->GetTerrain())
        {
            const String sURL(pURL);
            // The URL is set on the terrain of the scene just loaded, which is why this waits
            // until after Load. A scene without terrain ignores it.
            if (ScriptAPIPaths::CheckURI(sURL, ScriptAPIPaths::kList)) s->GetTerrain()->SetDatasURL(sURL);
        }
    }
    else p->SetScene(nullptr);
    // Read back from the player instead of returning s, so the script sees what the change ended
    // in, including a failed load.
    return p->GetScene();
}

// Turns a script number into a count from 1 to 255. For example 0.2 gives 1, 3.9 gives 3 since the
// fraction is cut, and 400 gives 255.
uint8_t AIScriptAPI_User::FilesPerFrame( float f )
{
    // The negated comparison sends NaN, negative numbers and everything up to 1 to the lowest
    // count, so preloading is never asked for 0 files per frame.
    if (!(f > 1.0f)) return 1;
    // The upper limit is tested before the cast, because converting a float that does not fit the
    // target integer type is undefined in C++.
    return f >= 255.0f ? 255 : uint8_t(f);
}

bool AIScriptAPI_User::StartScenePreloading( GamePlayer *p, const char *pName, const Array<AIVariable, 0> *pModels, uint8_t iFilesPerFrame )
{
    Game *pGame = CurrentGame();
    if ((p = LocalOnly(p)) == nullptr || pGame == nullptr) return false;
    Scene *s = FindScene(*pGame, pName);
    if (s == nullptr) return false;
    // The user's current scene counts as success at once, and the player is not asked to preload
    // anything.
    if (s == p->GetScene()) return true;
    Array<String, 0> aNames;
    // The model table is optional. A null one leaves the list empty, and the scene is preloaded
    // without extra model names.
    CollectModelNames(pModels, aNames);
    if (!p->StartScenePreloading(s, aNames, iFilesPerFrame)) return false;
    Log::MessageF(kLogScripting, "Preloading scene: '%s'", s->GetName().GetSafeBuffer());
    return true;
}

// Reduces a script table to a list of distinct names in order of first appearance. Other kinds of
// values are skipped without a warning: the elements "A", 3, "B", "A" give "A" and "B".
void AIScriptAPI_User::CollectModelNames( const Array<AIVariable, 0> *pModels, Array<String, 0> &aNames )
{
    for (uint32_t i = 0; pModels && i < pModels->GetCount(); ++i)
    {
        const AIVariable &v = (*pModels)[i];
        if (!v.IsString()) continue;
        const String sName(v.GetStringValue());
        if (!aNames.Contains(sName)) aNames.Add(sName);
    }
}

// The value -1 is used only here for a user that is missing or not local; other results come from
// the player unchanged.
float AIScriptAPI_User::GetScenePreloadingStatus( const GamePlayer *p ) { return IsLocal(p) ? p->GetScenePreloadingStatus() : -1.0f; }

// Operations: environment ------------------------------------------------------------------------

bool AIScriptAPI_User::ClearEnvironment( GamePlayer *p )
{
    // The answer only tells whether there was a local user. Clearing an environment that is
    // already empty also gives true.
    if ((p = LocalOnly(p)) == nullptr) return false;
    p->RemoveAllEnvironmentVariables();
    return true;
}

// The player's own result is returned here and in the two calls below. The && stops before the
// player is used when the user is missing or remote, so false can mean either that or a refusal by
// the player.
bool AIScriptAPI_User::SaveEnvironment( GamePlayer *p, bool bFailIfExists )         { return (p = LocalOnly(p)) && p->SaveEnvironment(bFailIfExists); }
bool AIScriptAPI_User::LoadEnvironment( GamePlayer *p, const String &sName )        { return (p = LocalOnly(p)) && p->LoadEnvironment(sName); }
bool AIScriptAPI_User::DeleteEnvironment( GamePlayer *p, const String &sName )      { return (p = LocalOnly(p)) && p->DeleteEnvironment(sName); }
// Without a local user the status is 1, while the save, load and delete results below fall back to
// 0. Callers must not treat the two fallbacks alike.
uint32_t AIScriptAPI_User::GetEnvironmentStatus( const GamePlayer *p )              { return IsLocal(p) ? p->GetEnvironmentStatus() : 1u; }
int32_t AIScriptAPI_User::GetEnvironmentSaveResult( const GamePlayer *p )           { return IsLocal(p) ? p->GetEnvironmentLastSaveResult() : 0; }
int32_t AIScriptAPI_User::GetEnvironmentLoadResult( const GamePlayer *p )           { return IsLocal(p) ? p->GetEnvironmentLastLoadResult() : 0; }
int32_t AIScriptAPI_User::GetEnvironmentDeleteResult( const GamePlayer *p )         { return IsLocal(p) ? p->GetEnvironmentLastDeleteResult() : 0; }

// The three setters answer true once there is a local user; the text itself is not checked here.
bool AIScriptAPI_User::SetEnvironmentName( GamePlayer *p, const String &s )         { if ((p = LocalOnly(p)) == nullptr) return false; p->SetEnvironmentName(s); return true; }
bool AIScriptAPI_User::SetEnvironmentTitle( GamePlayer *p, const String &s )        { if ((p = LocalOnly(p)) == nullptr) return false; p->SetEnvironmentTitle(s); return true; }
bool AIScriptAPI_User::SetEnvironmentDescription( GamePlayer *p, const String &s )  { if ((p = LocalOnly(p)) == nullptr) return false; p->SetEnvironmentDescription(s); return true; }
// The address is taken from a reference the player returns, so the text remains the player's. It
// should be read before the environment is changed; the bindings push it immediately.
const String *AIScriptAPI_User::GetEnvironmentName( const GamePlayer *p )           { return IsLocal(p) ? &p->GetEnvironmentName() : nullptr; }
const String *AIScriptAPI_User::GetEnvironmentTitle( const GamePlayer *p )          { return IsLocal(p) ? &p->GetEnvironmentTitle() : nullptr; }
const String *AIScriptAPI_User::GetEnvironmentDescription( const GamePlayer *p )    { return IsLocal(p) ? &p->GetEnvironmentDescription() : nullptr; }
uint32_t AIScriptAPI_User::GetEnvironmentVariableCount( const GamePlayer *p )       { return IsLocal(p) ? p->GetEnvironmentVariableCount() : 0u; }

const String *AIScriptAPI_User::GetEnvironmentVariableNameAt( const GamePlayer *p, uint32_t i )
{
    // The index is checked here because the result is taken by reference, which leaves the player
    // no way to answer null for a position out of range. With 3 variables, index 2 is the last
    // valid one.
    return (IsLocal(p) && i < p->GetEnvironmentVariableCount()) ? &p->GetEnvironmentVariableNameAt(i) : nullptr;
}

// The caller passes the value in all three forms together with its kind, and only the form that
// matches the kind is stored. This lets both bindings share one operation without it knowing how
// arguments are read.
bool AIScriptAPI_User::SetEnvironmentVariable( GamePlayer *p, const String &sName, int iKind, bool b, float f, const String &s, const char *pWarning )
{
    AIVariable *v = (p = LocalOnly(p)) ? p->AddEnvironmentVariable(sName) : nullptr;
    if (v == nullptr) return false;
    switch (iKind)
    {
        case ScriptAPICall::kArgumentBoolean:   v->Set(b); return true;
        case ScriptAPICall::kArgumentNumber:    v->Set(f); return true;
        case ScriptAPICall::kArgumentString:    v->Set(s); return true;
        default: break;
    }
    // Reached for kinds other than boolean, number and string. The text comes from the caller, so
    // the warning can name the script function.
    Log::Warning(kLogScripting, pWarning);
    return false;
}

const AIVariable *AIScriptAPI_User::GetEnvironmentVariable( GamePlayer *p, const String &sName )
{
    // The pointer leads to the player's own variable and may be null. The bindings narrow it
    // further and pass on only numbers, strings and booleans.
    return (p = LocalOnly(p)) ? p->GetEnvironmentVariableA(sName) : nullptr;
}

// After a removal the walk goes on at the same position
bool AIScriptAPI_User::UnsetEnvironmentVariable( GamePlayer *p, const String &sName )
{
    if ((p = LocalOnly(p)) == nullptr) return false;
    // A name without a star goes straight to removal by name, and the answer is true whether or
    // not such a variable existed.
    if (!sName.Contains('*')) { p->RemoveEnvironmentVariable(sName); return true; }
    // The count is read again each turn because it shrinks. Take a1, a2, b and a pattern matching
    // the first two: a1 goes at 0, a2 moves to 0 and goes too, b then stays and i becomes 1, which
    // ends the walk. Advancing after a removal would skip a2.
    for (uint32_t i = 0; i < p->GetEnvironmentVariableCount(); )
    {
        // This refers to the name inside the variable list, so it must not be used once the
        // variable at i has been removed.
        const String &sVariable = p->GetEnvironmentVariableNameAt(i);     // an empty name never matches
        if (!sVariable.IsEmpty() && sVariable.Match(sName.GetBuffer(), 0, true)) p->RemoveEnvironmentVariableAt(i);
        else ++i;
    }
    return true;
}

bool AIScriptAPI_User::SaveEnvironmentVariable( GamePlayer *p, const String &sName ) { return (p = LocalOnly(p)) && p->SaveEnvironmentVariable(sName); }
bool AIScriptAPI_User::LoadEnvironmentVariable( GamePlayer *p, const String &sName ) { return (p = LocalOnly(p)) && p->LoadEnvironmentVariable(sName); }

uint16_t AIScriptAPI_User::GetEnvironmentVariableStatus( const GamePlayer *p, const String &sName )
{
    // A missing or remote user is reported like a variable that does not exist.
    return IsLocal(p) ? p->GetEnvironmentVariableStatus(sName) : uint16_t(GamePlayer::kVariableMissing);
}

void AIScriptAPI_User::SetEnvironmentSystemUserID( GamePlayer *p, float f )
{
    uint32_t i = 0;
    // The ID takes the 32 bits of the float as they are, not its numeric value: a script number of
    // 1.0 gives 0x3F800000, not 1. A numeric conversion would round large IDs, as a float holds
    // whole numbers exactly only up to 2^24. Copying with memcpy also avoids reading a float
    // through an integer pointer.
    std::memcpy(&i, &f, sizeof i);
    if ((p = LocalOnly(p))) p->SetEnvironmentSystemUserID(i);
}

float AIScriptAPI_User::GetEnvironmentSystemUserID( const GamePlayer *p )
{
    // The reverse of the setter: the ID's bits become a float. The number is meant to be handed
    // back as it is, not calculated with; an ID of 1 appears as a tiny fraction, not as 1.0.
    const uint32_t i = IsLocal(p) ? p->GetEnvironmentSystemUserID() : 0u;
    float f = 0.0f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The binding functions below carry the same names as the operations, so each call must be
// qualified with U. Without it, GetSceneName inside GetSceneName would refer to the binding
// function itself.
typedef AIScriptAPI_User U;

// The cast is only valid because the matching handle kind is asked for; kind and type must be kept
// in step. The same holds for ObjectAt and for the table read in StartScenePreloading.
GamePlayer *UserAt( lua_State *L, int i )   { return static_cast<GamePlayer *>(ReadHandle(L, i, AIStack::kHandleUser)); }
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }

// A text argument as a String; a missing one is the empty text
String TextAt( lua_State *L, int i )
{
    const char *p = ReadText(L, i);
    return String(p ? p : "");
}

// Pushes exactly one value in both cases, so a script that asks for a name gets a string and not
// nil. The return value is the result count Lua expects, which lets callers return this call
// directly.
int PushName( lua_State *L, const String *s )
{
    if (s) PushString(L, *s);
    else   PushText(L, "");
    return 1;
}

// The pattern of the functions below: arguments count from 1 with the user first, and the returned
// integer tells Lua how many of the pushed values are results.
int GetSceneName( lua_State *L )    { PushText(L, U::GetSceneName(UserAt(L, 1))); return 1; }
int IsLocal( lua_State *L )         { PushBoolean(L, U::IsLocal(UserAt(L, 1))); return 1; }
int GetID( lua_State *L )           { PushUnsigned(L, U::GetID(UserAt(L, 1))); return 1; }

// Shared by both bindings, so that warnings about the values read the same in either. The other
// two event functions pass an empty prefix.
const char *const kSendEventImmediatePrefix = "user.sendEventImmediate ( ) : ";

int SendEvent( lua_State *L )
{
    const GamePlayer *p = UserAt(L, 1);
    if (p == nullptr) return 0;
    const char *pModel = ReadText(L, 2), *pEvent = ReadText(L, 3);
    ScriptEventArguments a;
    // The values begin at position 4, after user, model and event. They are gathered before the
    // operation runs, so the operation does not depend on which binding it was called from.
    a.Read(L, 4, false, "");
    U::SendEvent(p, pModel, pEvent, a);
    return 0;
}

int SendEventImmediate( lua_State *L )
{
    // The locality test is made here as well as in the operation, so for a remote user no value is
    // read and no warning about one can arise.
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
    // The delay sits between the user and the model, so each later position is one higher than in
    // SendEvent and the values begin at 5.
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
    // The text is read only when there is a local user, as && stops before TextAt otherwise. The
    // functions below use the same order.
    PushBoolean(L, p && U::HasAIModel(p, TextAt(L, 2)));
    return 1;
}

int HasAIEventHandler( lua_State *L )
{
    const GamePlayer *p = U::LocalOnly(UserAt(L, 1));
    PushBoolean(L, p && U::HasAIEventHandler(p, TextAt(L, 2), TextAt(L, 3)));
    return 1;
}

// Shared by GetAIVariable and SetAIVariable: user, model and variable name stand in positions 1 to
// 3 in both, which leaves position 4 for the new value.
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
    // False means either that the variable was not found or that the assignment was refused. A
    // variable is not created by this call.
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

// View, camera and scene

int SetDisplay( lua_State *L )          { U::SetDisplay(UserAt(L, 1), ReadByte(L, 2)); return 0; }
int SetViewport( lua_State *L )         { PushBoolean(L, U::SetViewport(UserAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5))); return 1; }

int GetViewport( lua_State *L )
{
    float a[4];
    U::GetViewport(UserAt(L, 1), a);
    // Pushes left, bottom, width and height in that order. Four results are returned even without
    // a viewport, so the count must match the loop.
    for (float f : a) PushNumber(L, f);
    return 4;
}

int SetClearMode( lua_State *L )        { U::SetClearMode(UserAt(L, 1), ReadByte(L, 2)); return 0; }
int GetClearMode( lua_State *L )        { PushUnsigned(L, U::GetClearMode(UserAt(L, 1))); return 1; }
int EnableRendering( lua_State *L )     { U::EnableRendering(UserAt(L, 1), ReadBoolean(L, 2)); return 0; }
int IsRenderingEnabled( lua_State *L )  { PushBoolean(L, U::IsRenderingEnabled(UserAt(L, 1))); return 1; }
int SetRenderPriority( lua_State *L )   { U::SetRenderPriority(UserAt(L, 1), ReadByte(L, 2)); return 0; }
int GetRenderPriority( lua_State *L )   { PushUnsigned(L, U::GetRenderPriority(UserAt(L, 1))); return 1; }
int GetActiveCamera( lua_State *L )     { PushHandle(L, AIStack::kHandleObject, U::GetActiveCamera(UserAt(L, 1))); return 1; }
int SetActiveCamera( lua_State *L )     { PushBoolean(L, U::SetActiveCamera(UserAt(L, 1), ObjectAt(L, 2))); return 1; }
int GetScene( lua_State *L )            { PushHandle(L, AIStack::kHandleScene, U::GetScene(UserAt(L, 1))); return 1; }

// The terrain's data URL only with exactly three arguments
int SetScene( lua_State *L )
{
    GamePlayer *p = UserAt(L, 1);
    // Only an unresolved user takes this way out. A remote user goes on to the operation, which
    // answers with the scene that user already has.
    if (p == nullptr) { PushNil(L); return 1; }
    const char *pURL = lua_gettop(L) == 3 ? ReadText(L, 3) : nullptr;
    PushHandle(L, AIStack::kHandleScene, U::SetScene(p, ReadText(L, 2), pURL));
    return 1;
}

int StartScenePreloading( lua_State *L )
{
    const int n = lua_gettop(L);
    // The argument count is tested before the optional arguments are read. Without a third one the
    // table is null, and without a fourth one file per frame is used.
    const AIVariable::TableType *pModels = n > 2 ? static_cast<const AIVariable::TableType *>(ReadHandle(L, 3, AIStack::kHandleTable)) : nullptr;
    const uint8_t iFiles = n > 3 ? U::FilesPerFrame(ReadNumber(L, 4)) : 1;
    PushBoolean(L, U::StartScenePreloading(UserAt(L, 1), ReadText(L, 2), pModels, iFiles));
    return 1;
}

int GetScenePreloadingStatus( lua_State *L ) { PushNumber(L, U::GetScenePreloadingStatus(UserAt(L, 1))); return 1; }

// Environment

int ClearEnvironment( lua_State *L )    { PushBoolean(L, U::ClearEnvironment(UserAt(L, 1))); return 1; }
// The flag may be left out and then counts as false, so an existing save is no reason to fail.
int SaveEnvironment( lua_State *L )     { PushBoolean(L, U::SaveEnvironment(UserAt(L, 1), lua_gettop(L) >= 2 && ReadBoolean(L, 2))); return 1; }
// The test here only covers an unresolved handle and spares reading the text; the operation makes
// the locality test. The environment functions below share this division.
int LoadEnvironment( lua_State *L )     { GamePlayer *p = UserAt(L, 1); PushBoolean(L, p && U::LoadEnvironment(p, TextAt(L, 2))); return 1; }
int DeleteEnvironment( lua_State *L )   { GamePlayer *p = UserAt(L, 1); PushBoolean(L, p && U::DeleteEnvironment(p, TextAt(L, 2))); return 1; }
int GetEnvironmentStatus( lua_State *L ) { PushUnsigned(L, U::GetEnvironmentStatus(UserAt(L, 1))); return 1; }
// The signed result is pushed as a float, the number type PushNumber is given in this file;
// negative values keep their sign.
int GetEnvironmentSaveResult( lua_State *L ) { PushNumber(L, float(U::GetEnvironmentSaveResult(UserAt(L, 1)))); return 1; }
int GetEnvironmentLoadResult( lua_State *L ) { PushNumber(L, float(U::GetEnvironmentLoadResult(UserAt(L, 1)))); return 1; }
int GetEnvironmentDeleteResult( lua_State *L ) { PushNumber(L, float(U::GetEnvironmentDeleteResult(UserAt(L, 1)))); return 1; }
int SetEnvironmentName( lua_State *L )  { GamePlayer *p = UserAt(L, 1); PushBoolean(L, p && U::SetEnvironmentName(p, TextAt(L, 2))); return 1; }
int SetEnvironmentTitle( lua_State *L ) { GamePlayer *p = UserAt(L, 1); PushBoolean(L, p && U::SetEnvironmentTitle(p, TextAt(L, 2))); return 1; }
int SetEnvironmentDescription( lua_State *L ) { GamePlayer *p = UserAt(L, 1); PushBoolean(L, p && U::SetEnvironmentDescription(p, TextAt(L, 2))); return 1; }
int GetEnvironmentName( lua_State *L )  { return PushName(L, U::GetEnvironmentName(UserAt(L, 1))); }
int GetEnvironmentTitle( lua_State *L ) { return PushName(L, U::GetEnvironmentTitle(UserAt(L, 1))); }
int GetEnvironmentDescription( lua_State *L ) { return PushName(L, U::GetEnvironmentDescription(UserAt(L, 1))); }
int GetEnvironmentVariableCount( lua_State *L ) { PushUnsigned(L, U::GetEnvironmentVariableCount(UserAt(L, 1))); return 1; }
int GetEnvironmentVariableNameAt( lua_State *L ) { return PushName(L, U::GetEnvironmentVariableNameAt(UserAt(L, 1), ReadIndex(L, 2))); }

const char *const kInvalidEnvironmentType = "user.setEnvironmentVariable : invalid variable type.";

int SetEnvironmentVariable( lua_State *L )
{
    GamePlayer *p = UserAt(L, 1);
    const int iKind = GetLuaArgumentKind(L, 3);
    // The argument is read as boolean and as number whatever its kind, but as text only when it is
    // a string. The operation then stores the form named by iKind, so the other readings have no
    // effect.
    PushBoolean(L, p && U::SetEnvironmentVariable(p, TextAt(L, 2), iKind, ReadBoolean(L, 3), ReadNumber(L, 3),
                                                  iKind == kArgumentString ? TextAt(L, 3) : String(), kInvalidEnvironmentType));
    return 1;
}

int GetEnvironmentVariable( lua_State *L )
{
    GamePlayer *p = UserAt(L, 1);
    const AIVariable *v = p ? U::GetEnvironmentVariable(p, TextAt(L, 2)) : nullptr;
    // Lets through the same three kinds that SetEnvironmentVariable can store. A variable of
    // another kind looks to the script like a missing one.
    if (v && (v->IsNumber() || v->IsString() || v->IsBoolean())) PushVariable(L, *v); else PushNil(L);
    return 1;
}

int UnsetEnvironmentVariable( lua_State *L ) { GamePlayer *p = UserAt(L, 1); PushBoolean(L, p && U::UnsetEnvironmentVariable(p, TextAt(L, 2))); return 1; }
int SaveEnvironmentVariable( lua_State *L )  { GamePlayer *p = UserAt(L, 1); PushBoolean(L, p && U::SaveEnvironmentVariable(p, TextAt(L, 2))); return 1; }
int LoadEnvironmentVariable( lua_State *L )  { GamePlayer *p = UserAt(L, 1); PushBoolean(L, p && U::LoadEnvironmentVariable(p, TextAt(L, 2))); return 1; }
int GetEnvironmentVariableStatus( lua_State *L ) { GamePlayer *p = UserAt(L, 1); PushUnsigned(L, p ? U::GetEnvironmentVariableStatus(p, TextAt(L, 2)) : 1u); return 1; }

int GetMainCamera( lua_State *L )   { PushHandle(L, AIStack::kHandleObject, U::GetMainCamera(UserAt(L, 1))); return 1; }
int GetMainObject( lua_State *L )   { PushHandle(L, AIStack::kHandleObject, U::GetMainObject(UserAt(L, 1))); return 1; }

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations as the Lua binding, read from (argc, args) by 0-based position.

namespace {

typedef AIScriptAPI_User U;
// Two types named AIVariable meet here: V is the one in which native code passes arguments and
// results, while the unqualified name in the functions below is the engine's own, as returned by
// the operations.
typedef VLMX::AIVariable V;

// Positions count from 0 here, so each one is a step lower than in the Lua binding: the user is at
// 0 and the first value of SendEvent at 3.
GamePlayer *NUser( const NativeArgs &a, uint32_t k )   { return static_cast<GamePlayer *>(a.ReadHandle(k, AIStack::kHandleUser)); }
// Joins reading and locality test, for functions that should do nothing further for a remote user.
GamePlayer *NLocal( const NativeArgs &a, uint32_t k )  { return U::LocalOnly(NUser(a, k)); }
Object *NObject( const NativeArgs &a, uint32_t k )     { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
String  NString( const NativeArgs &a, uint32_t k )     { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }

// One setter or getter per line: A the arguments, R the results
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

// Each use expands to a function named Native plus the given name. The macro adds the last
// semicolon and returns the count of pushed results, so a body needs a return of its own only to
// leave early, as SendEvent does. A body may contain commas, since the macro takes everything
// after the name as one piece.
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

VELMO_NATIVE(SetViewport,       R.PushBoolean(U::SetViewport(NUser(A, 0), A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4))))
VELMO_NATIVE(GetViewport,       float a[4]; U::GetViewport(NUser(A, 0), a); for (float f : a) R.PushNumber(f))
VELMO_NATIVE(SetClearMode,      U::SetClearMode(NUser(A, 0), A.ReadByte(1)))
VELMO_NATIVE(GetClearMode,      R.PushByte(U::GetClearMode(NUser(A, 0))))
VELMO_NATIVE(EnableRendering,   U::EnableRendering(NUser(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(IsRenderingEnabled, R.PushBoolean(U::IsRenderingEnabled(NUser(A, 0))))
VELMO_NATIVE(SetRenderPriority, U::SetRenderPriority(NUser(A, 0), A.ReadByte(1)))
VELMO_NATIVE(GetRenderPriority, R.PushByte(U::GetRenderPriority(NUser(A, 0))))
VELMO_NATIVE(GetActiveCamera,   R.PushHandle(AIStack::kHandleObject, U::GetActiveCamera(NUser(A, 0))))
VELMO_NATIVE(SetActiveCamera,   R.PushBoolean(U::SetActiveCamera(NUser(A, 0), NObject(A, 1))))
VELMO_NATIVE(GetScene,          R.PushHandle(AIStack::kHandleScene, U::GetScene(NUser(A, 0))))
VELMO_NATIVE(SetScene,
             GamePlayer *p = NUser(A, 0); if (p == nullptr) { R.PushNil(); return R.GetCount(); }
             R.PushHandle(AIStack::kHandleScene, U::SetScene(p, A.ReadText(1).GetBuffer(), A.GetCount() == 3 ? A.ReadText(2).GetBuffer() : nullptr)))
VELMO_NATIVE(StartScenePreloading,
             const auto *pModels = A.GetCount() > 2 ? static_cast<const AIVariable::TableType *>(A.ReadHandle(2, AIStack::kHandleTable)) : nullptr;
             R.PushBoolean(U::StartScenePreloading(NUser(A, 0), A.ReadText(1).GetBuffer(), pModels, A.GetCount() > 3 ? U::FilesPerFrame(A.ReadNumber(3)) : 1)))
VELMO_NATIVE(GetScenePreloadingStatus, R.PushNumber(U::GetScenePreloadingStatus(NUser(A, 0))))

VELMO_NATIVE(ClearEnvironment,  R.PushBoolean(U::ClearEnvironment(NUser(A, 0))))
VELMO_NATIVE(SaveEnvironment,   R.PushBoolean(U::SaveEnvironment(NUser(A, 0), A.GetCount() >= 2 && A.ReadBoolean(1))))
VELMO_NATIVE(LoadEnvironment,   R.PushBoolean(U::LoadEnvironment(NUser(A, 0), NString(A, 1))))
VELMO_NATIVE(GetEnvironmentStatus,      R.PushUnsigned(U::GetEnvironmentStatus(NUser(A, 0))))
VELMO_NATIVE(GetEnvironmentSaveResult,  R.PushInteger(U::GetEnvironmentSaveResult(NUser(A, 0))))
VELMO_NATIVE(GetEnvironmentLoadResult,  R.PushInteger(U::GetEnvironmentLoadResult(NUser(A, 0))))
VELMO_NATIVE(SetEnvironmentName,        R.PushBoolean(U::SetEnvironmentName(NUser(A, 0), NString(A, 1))))
VELMO_NATIVE(SetEnvironmentTitle,       R.PushBoolean(U::SetEnvironmentTitle(NUser(A, 0), NString(A, 1))))
VELMO_NATIVE(SetEnvironmentDescription, R.PushBoolean(U::SetEnvironmentDescription(NUser(A, 0), NString(A, 1))))
VELMO_NATIVE(GetEnvironmentName,        const String *s = U::GetEnvironmentName(NUser(A, 0)); if (s) R.PushString(*s); else R.PushText(""))
VELMO_NATIVE(GetEnvironmentTitle,       const String *s = U::GetEnvironmentTitle(NUser(A, 0)); if (s) R.PushString(*s); else R.PushText(""))
VELMO_NATIVE(GetEnvironmentDescription, const String *s = U::GetEnvironmentDescription(NUser(A, 0)); if (s) R.PushString(*s); else R.PushText(""))
VELMO_NATIVE(GetEnvironmentVariableCount, R.PushUnsigned(U::GetEnvironmentVariableCount(NUser(A, 0))))
VELMO_NATIVE(GetEnvironmentVariableNameAt,
             const String *s = U::GetEnvironmentVariableNameAt(NUser(A, 0), A.ReadIndex(1)); if (s) R.PushString(*s); else R.PushText(""))
VELMO_NATIVE(SetEnvironmentVariable,
             const int iKind = A.GetNativeArgumentVariableType(2);
             R.PushBoolean(U::SetEnvironmentVariable(NUser(A, 0), NString(A, 1), iKind, A.ReadBoolean(2), A.ReadNumber(2),
                                                     iKind == ScriptAPICall::kArgumentString ? NString(A, 2) : String(), kInvalidEnvironmentType)))
VELMO_NATIVE(GetEnvironmentVariable,
             const AIVariable *v = U::GetEnvironmentVariable(NUser(A, 0), NString(A, 1));
             if (v && (v->IsNumber() || v->IsString() || v->IsBoolean())) R.PushVariable(*v); else R.PushNil())
VELMO_NATIVE(UnsetEnvironmentVariable,  R.PushBoolean(U::UnsetEnvironmentVariable(NUser(A, 0), NString(A, 1))))
VELMO_NATIVE(SaveEnvironmentVariable,   R.PushBoolean(U::SaveEnvironmentVariable(NUser(A, 0), NString(A, 1))))
VELMO_NATIVE(LoadEnvironmentVariable,   R.PushBoolean(U::LoadEnvironmentVariable(NUser(A, 0), NString(A, 1))))
VELMO_NATIVE(GetEnvironmentVariableStatus, R.PushUnsigned(U::GetEnvironmentVariableStatus(NUser(A, 0), NString(A, 1))))
VELMO_NATIVE(SetEnvironmentSystemUserID, U::SetEnvironmentSystemUserID(NUser(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetEnvironmentSystemUserID, R.PushNumber(U::GetEnvironmentSystemUserID(NUser(A, 0))))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// The macro must be defined before the next include, which builds the record tables from the file
// it names. Both lines stand outside the namespaces closed above and after the functions of both
// bindings.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_User.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
