#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogScripting = 5;

bool IsFloatOption( uint32_t i )    { return i == 24 || i == 31 || i == 32 || i == 36; }

// The name up to and including its last "/", and the rest
void SplitAtLastSlash( const String &sName, String &sFolder, String &sRest )
{
    const int i = sName.FindLast('/');
    if (i < 0) { sFolder = String(); sRest = sName; return; }
    sFolder = sName.Left(uint32_t(i) + 1);
    sRest = sName.Mid(uint32_t(i) + 1, sName.GetLength() - uint32_t(i) - 1);
}

bool IsInPack( const String &sPath )
{
    FileManager *p = Kernel::GetInstance()->pFileManager;
    return p && p->GetCRCInPackFile(sPath) != 0;
}

// The window's render target, only while there is a current user
GFXRenderTarget *ViewportTarget( GFXDevice *&pDevice )
{
    pDevice = AIScriptAPI_Application::GetCurrentUser() ? Kernel::GetInstance()->pGFXDevice : nullptr;
    return pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
}

bool IsQuarterTurn( const GFXDevice *p ) { const int r = p->GetViewportRotation(); return r == 90 || r == -90; }

} // namespace

// Operations ---------------------------------------------------------------------------------------

Game *AIScriptAPI_Application::GetGame( )
{
    return Kernel::GetInstance()->GetCurrentGame();
}

GamePlayer *AIScriptAPI_Application::GetCurrentUser( )
{
    Game *p = GetGame();
    return p ? p->GetDefaultPlayer() : nullptr;
}

String AIScriptAPI_Application::GetPackDirectory( )
{
    Game *p = GetGame();
    if (p == nullptr) return String();
    String s = p->GetPackDirectory();
    s.Replace('\\', '/');
    while (s.GetLength() && s.GetBuffer()[s.GetLength() - 1] == '/') s = s.Left(s.GetLength() - 1);
    return s;
}

void AIScriptAPI_Application::FlushAIEvents( )
{
    Game *p = GetGame();
    if (p && p->GetMessageManager()) p->GetMessageManager()->FlushAIMessages();
}

uint32_t AIScriptAPI_Application::GetUserCount( )           { Game *p = GetGame(); return p ? p->GetPlayerCount() : 0u; }
GamePlayer *AIScriptAPI_Application::GetUserAt( uint32_t i ) { Game *p = GetGame(); return p ? p->GetPlayerAt(i) : nullptr; }
GamePlayer *AIScriptAPI_Application::GetUser( uint32_t iID ) { Game *p = GetGame(); return p ? p->GetPlayer(iID) : nullptr; }

GamePlayer *AIScriptAPI_Application::CreateUser( )
{
    Game *p = GetGame();
    return p ? p->CreatePlayer(GamePlayer::kInvalidID, GamePlayer::kInvalidID, GamePlayer::kInvalidID) : nullptr;
}

bool AIScriptAPI_Application::DestroyUser( GamePlayer *p )
{
    Game *pGame = GetGame();
    if (pGame == nullptr || p == nullptr || p->GetGame() != pGame || !p->IsLocal() || p == pGame->GetDefaultPlayer()) return false;
    // A user whose AI runs below this call keeps living: its handler is on the stack
    if (AIController *c = p->GetAIController())
        for (uint32_t i = 0; i < c->GetAIInstanceCount(); ++i)
            if (AIInstance::IsInstanceRunning(c->GetAIInstanceAt(i))) return false;
    if (AIStack *s = pGame->GetAIStack())
    {
        s->ForgetTemporaryHandles(p);
        if (p->GetHUDTree()) s->ForgetTemporaryHandles(p->GetHUDTree());
    }
    pGame->DestroyPlayer(p->GetID());
    return true;
}

bool AIScriptAPI_Application::SetCurrentUserScene( const String &sName, const String *pStreamingURL )
{
    Game *pGame = GetGame();
    GamePlayer *pUser = pGame ? pGame->GetDefaultPlayer() : nullptr;
    if (pUser == nullptr) return false;

    // A path names a scene outside the game's own list: it joins it as an external runtime scene
    if (sName.Contains('/')) pGame->AddReferencedScene(sName, Game::kSceneRefExternal | Game::kSceneRefRuntime);
    Scene *pScene = pGame->GetReferencedScene(sName);
    Scene *pPresent = pUser->GetScene();
    if (pScene != nullptr && pScene == pPresent) return true;

    Log::MessageF(kLogScripting, "Changing current user scene to : '%s'", sName.GetSafeBuffer());
    if (pPresent != nullptr) pGame->UnloadReferencedScene(pPresent->GetID());    // released at the end of the frame if no local user stays
    if (pScene != nullptr && pScene->Load())
    {
        pUser->SetScene(pScene);
        if (pStreamingURL && pScene->GetTerrain()) pScene->GetTerrain()->SetDatasURL(*pStreamingURL);
        return true;
    }
    pUser->SetScene(nullptr);
    return false;
}

Object *AIScriptAPI_Application::GetCurrentUserSceneTaggedObject( const String &sTag )
{
    GamePlayer *p = GetCurrentUser();
    return (p && p->GetScene()) ? p->GetScene()->GetTaggedObject(sTag) : nullptr;
}

AIVariable *AIScriptAPI_Application::GetCurrentUserAIVariable( const String &sModel, const String &sVariable )
{
    GamePlayer *p = GetCurrentUser();
    AIInstance *pInstance = (p && p->GetAIController()) ? p->GetAIController()->GetAIInstance(sModel) : nullptr;
    uint32_t i = 0;
    if (pInstance == nullptr || pInstance->GetModel() == nullptr || !pInstance->GetModel()->GetVariableIndex(sVariable, i)) return nullptr;
    return pInstance->GetVariableAt(i);
}

const char *AIScriptAPI_Application::GetCurrentUserAIState( const String &sModel )
{
    GamePlayer *p = GetCurrentUser();
    AIInstance *pInstance = (p && p->GetAIController()) ? p->GetAIController()->GetAIInstance(sModel) : nullptr;
    const char *pState = pInstance ? pInstance->GetCurrentStateName() : nullptr;
    return pState ? pState : "";
}

uint8_t AIScriptAPI_Application::ClampFilesPerFrame( bool bGiven, float f )
{
    if (!bGiven || !(f > 1.0f)) return 1;
    return uint8_t(f < 255.0f ? f : 255.0f);
}

bool AIScriptAPI_Application::StartCurrentUserScenePreloading( const String &sName, const Array<String, 0> &aModels, uint8_t iFilesPerFrame )
{
    Game *pGame = GetGame();
    GamePlayer *pUser = pGame ? pGame->GetDefaultPlayer() : nullptr;
    if (pUser == nullptr) return false;
    if (sName.Contains('/')) pGame->AddReferencedScene(sName, Game::kSceneRefExternal | Game::kSceneRefRuntime);
    Scene *pScene = pGame->GetReferencedScene(sName);
    if (pScene == nullptr) return false;
    if (pScene == pUser->GetScene()) return true;
    if (pScene == pUser->GetPreloadingScene())
    {
        Log::MessageF(kLogScripting, "Preloading current user scene : '%s'", sName.GetSafeBuffer());
        return true;
    }
    if (!pUser->StartScenePreloading(pScene, aModels, iFilesPerFrame)) return false;
    Log::MessageF(kLogScripting, "Preloading current user scene : '%s'", sName.GetSafeBuffer());
    return true;
}

float AIScriptAPI_Application::GetCurrentUserScenePreloadingStatus( )
{
    GamePlayer *p = GetCurrentUser();
    return p ? p->GetScenePreloadingStatus() : -1.0f;
}

bool AIScriptAPI_Application::IsResourceLoaded( const String &sName, uint32_t iType )
{
    ResourceFactory *p = Kernel::GetInstance()->pResourceFactory;
    return p && p->IsResourceLoaded(iType, sName);
}

bool AIScriptAPI_Application::IsModelReferenced( const String &sName )
{
    Game *pGame = GetGame();
    if (pGame == nullptr) return false;
    if (pGame->HasAdditionalObjectModelReference(sName)) return true;
    Kernel *k = Kernel::GetInstance();
    if (k->GetObjectModelFactory() == nullptr) return false;
    String sFolder, sRest;
    SplitAtLastSlash(sName, sFolder, sRest);
    return IsInPack(k->GetWorkPath() + sFolder + k->GetObjectModelFactory()->GetRootDirectory() + sRest + ".mdo");
}

bool AIScriptAPI_Application::IsResourceReferenced( const String &sName, uint32_t iType )
{
    Game *pGame = GetGame();
    if (pGame == nullptr || iType < 1 || iType > 24) return false;
    if (pGame->HasAdditionalResourceReference(uint8_t(iType), sName, true)) return true;
    Kernel *k = Kernel::GetInstance();
    ResourceFactory *f = k->pResourceFactory;
    if (f == nullptr) return false;
    String sFolder, sRest;
    SplitAtLastSlash(sName, sFolder, sRest);
    const String sStem = k->GetWorkPath() + sFolder + f->GetRootDirectory() + f->GetDirectory(iType) + sRest + ".";
    for (uint32_t i = 0; i < f->GetExtensionCount(iType); ++i)
        if (IsInPack(sStem + f->GetExtension(iType, i))) return true;
    return false;
}

uint32_t AIScriptAPI_Application::GetLoadedResourceCount( uint32_t iType )
{
    ResourceFactory *p = Kernel::GetInstance()->pResourceFactory;
    if (p == nullptr || iType < 1 || iType > 24) return 0;
    return p->GetLoadedPersistantResourceCount(iType) + p->GetLoadedTemporaryResourceCount(iType);
}

uint32_t AIScriptAPI_Application::GetLoadedModelCount( )
{
    ObjectModelFactory *p = Kernel::GetInstance()->GetObjectModelFactory();
    return p ? p->GetLoadedObjectModelCount() : 0u;
}

void AIScriptAPI_Application::SetCurrentUserActiveCamera( Object *p )
{
    GamePlayer *pUser = GetCurrentUser();
    if (pUser && p && (p->GetType() & Object::kTypeCamera)) pUser->SetActiveCamera(p);
}

float AIScriptAPI_Application::GetCurrentUserViewportAspectRatio( )
{
    GFXDevice *d = nullptr;
    GFXRenderTarget *t = ViewportTarget(d);
    if (t == nullptr) return 1.0f;
    const float w = t->GetWidth(), h = t->GetHeight();
    if (w == 0.0f || h == 0.0f) return 1.0f;
    const GFXViewport *v = t->GetViewport();
    float r = v->fHeight > 0.0f ? (w * v->fWidth) / (h * v->fHeight) : 1.0f;
    r *= d->GetDisplayHorizontalStretchFactor();
    if (IsQuarterTurn(d) && r != 0.0f) r = 1.0f / r;
    return r;
}

bool AIScriptAPI_Application::GetCurrentUserViewportSize( float &fWidth, float &fHeight )
{
    GFXDevice *d = nullptr;
    GFXRenderTarget *t = ViewportTarget(d);
    if (t == nullptr) return false;
    const GFXViewport *v = t->GetViewport();
    fWidth = float(t->GetWidth()) * v->fWidth;
    fHeight = float(t->GetHeight()) * v->fHeight;
    if (IsQuarterTurn(d)) { const float f = fWidth; fWidth = fHeight; fHeight = f; }
    return true;
}

bool AIScriptAPI_Application::SaveCurrentUserViewport( const String &sName, bool bToTexture, uint32_t iWidth, uint32_t iHeight )
{
    Game *pGame = GetGame();
    GFXDevice *d = Kernel::GetInstance()->pGFXDevice;
    if (pGame == nullptr || d == nullptr || pGame->GetDefaultPlayer() == nullptr) return false;
    // Names come from scripts: a file for the host stays a relative name as well
    if (!FileUtils::IsConfinedName(sName.GetBuffer(), sName.GetLength()))
    {
        Log::WarningF(kLogScripting, "application : refused file name ( '%s' ) : it must be a relative name", sName.GetSafeBuffer());
        return false;
    }
    uint16_t w = uint16_t(iWidth & 0xFFFFu), h = uint16_t(iHeight & 0xFFFFu);
    if (IsQuarterTurn(d)) { const uint16_t t = w; w = h; h = t; }
    return pGame->TakeScreenshot(sName, bToTexture, w, h);
}

// The current user's environment through the user package's operations (the current user is local)
bool AIScriptAPI_Application::SetCurrentUserEnvironmentVariable( const String &sName, int iKind, bool b, float f, const String &s )
{
    return AIScriptAPI_User::SetEnvironmentVariable(GetCurrentUser(), sName, iKind, b, f, s,
                                                    "application.setCurrentUserEnvironmentVariable : invalid variable type.");
}

void AIScriptAPI_Application::UnsetCurrentUserEnvironmentVariable( const String &sName )
{
    AIScriptAPI_User::UnsetEnvironmentVariable(GetCurrentUser(), sName);
}

uint16_t AIScriptAPI_Application::GetCurrentUserEnvironmentVariableStatus( const String &sName )
{
    return AIScriptAPI_User::GetEnvironmentVariableStatus(GetCurrentUser(), sName);
}

uint32_t AIScriptAPI_Application::OptionEntryFromNumber( uint32_t iOption, double d )
{
    if (IsFloatOption(iOption))
    {
        const float f = float(d);
        uint32_t i = 0;
        std::memcpy(&i, &f, sizeof i);
        return i;
    }
    // Truncated toward zero; the low 32 bits (a signed value keeps its two's complement bits)
    if (!(std::fabs(d) < 9.2e18)) return 0;
    return uint32_t(uint64_t(int64_t(d)));
}

double AIScriptAPI_Application::NumberFromOptionEntry( uint32_t iOption, uint32_t iEntry )
{
    if (IsFloatOption(iOption)) { float f = 0.0f; std::memcpy(&f, &iEntry, sizeof f); return f; }
    if (iOption == 10) return double(int32_t(iEntry));
    return double(iEntry);
}

void AIScriptAPI_Application::SetOption( uint32_t iOption, double d )
{
    Game *p = GetGame();
    if (p && iOption < Game::kOptionCount) p->SetOption(iOption, OptionEntryFromNumber(iOption, d), true);
}

double AIScriptAPI_Application::GetOption( uint32_t iOption )
{
    Game *p = GetGame();
    return (p && iOption < Game::kOptionCount) ? NumberFromOptionEntry(iOption, p->GetOption(iOption)) : 0.0;
}

bool AIScriptAPI_Application::PlayOverlayMovie( const String &sName, bool bExternal )
{
    Game *p = GetGame();
    if (p == nullptr) return false;
    return bExternal ? p->PlayOverlayExternalMovie(sName) : p->PlayOverlayMovie(sName);
}

void AIScriptAPI_Application::SetAudioListenerObject( Object *p )
{
    if (Game *g = GetGame()) g->SetGlobalAudioListenerObject(p);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Application P;

String TextAt( lua_State *L, int i )        { const char *p = ReadText(L, i); return p ? String(p) : String(); }
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
int Nothing( )                              { return 0; }
int Boolean( lua_State *L, bool b )         { PushBoolean(L, b); return 1; }
int Number( lua_State *L, float f )         { PushNumber(L, f); return 1; }
int Unsigned( lua_State *L, uint32_t i )    { PushUnsigned(L, i); return 1; }
int Text( lua_State *L, const String &s )   { PushString(L, s); return 1; }
int Handle( lua_State *L, uint8_t k, void *p ) { PushHandle(L, k, p); return 1; }

// Game and users
int GetName( lua_State *L )                 { Game *g = P::GetGame(); return Text(L, g ? g->GetName() : String()); }
int GetUniqueIdentifier( lua_State *L )     { Game *g = P::GetGame(); return Text(L, g ? g->GetGUID() : String()); }
int GetPackDirectory( lua_State *L )        { return Text(L, P::GetPackDirectory()); }
int FlushAIEvents( lua_State * )            { P::FlushAIEvents(); return Nothing(); }
int GetUserCount( lua_State *L )            { return Unsigned(L, P::GetUserCount()); }
int GetUserAt( lua_State *L )               { return Handle(L, AIStack::kHandleUser, P::GetUserAt(ReadIndex(L, 1))); }
int GetUser( lua_State *L )                 { return Handle(L, AIStack::kHandleUser, P::GetUser(ReadInteger(L, 1))); }
int CreateUser( lua_State *L )              { return Handle(L, AIStack::kHandleUser, P::CreateUser()); }
int DestroyUser( lua_State *L )             { P::DestroyUser(static_cast<GamePlayer *>(ReadHandle(L, 1, AIStack::kHandleUser))); return Nothing(); }
int GetCurrentUser( lua_State *L )          { return Handle(L, AIStack::kHandleUser, P::GetCurrentUser()); }
int GetCurrentUserScene( lua_State *L )     { GamePlayer *u = P::GetCurrentUser(); return Handle(L, AIStack::kHandleScene, u ? u->GetScene() : nullptr); }

int GetCurrentUserSceneName( lua_State *L )
{
    GamePlayer *u = P::GetCurrentUser();
    return Text(L, (u && u->GetScene()) ? u->GetScene()->GetName() : String());
}

// setCurrentUserScene (sName, sStreamingURL = "") -> bOK; the address only with exactly two arguments
int SetCurrentUserScene( lua_State *L )
{
    const char *pName = P::GetCurrentUser() ? ReadText(L, 1) : nullptr;
    if (pName == nullptr) return Boolean(L, false);
    const String sURL = TextAt(L, 2);
    return Boolean(L, P::SetCurrentUserScene(String(pName), lua_gettop(L) == 2 ? &sURL : nullptr));
}

int GetCurrentUserSceneTaggedObject( lua_State *L ) { return Handle(L, AIStack::kHandleObject, P::GetCurrentUserSceneTaggedObject(TextAt(L, 1))); }

int GetCurrentUserAIVariable( lua_State *L )
{
    const AIVariable *v = P::GetCurrentUserAIVariable(TextAt(L, 1), TextAt(L, 2));
    if (v) PushVariable(L, *v); else PushNil(L);
    return 1;
}

int SetCurrentUserAIVariable( lua_State *L )
{
    AIVariable *v = P::GetCurrentUserAIVariable(TextAt(L, 1), TextAt(L, 2));
    return Boolean(L, v && AssignVariable(L, 3, *v));
}

int GetCurrentUserAIState( lua_State *L )   { PushText(L, P::GetCurrentUserAIState(TextAt(L, 1))); return 1; }
int GetCurrentUserMainObject( lua_State *L ) { GamePlayer *u = P::GetCurrentUser(); return Handle(L, AIStack::kHandleObject, u ? u->GetMainObject() : nullptr); }
int GetCurrentUserMainCamera( lua_State *L ) { GamePlayer *u = P::GetCurrentUser(); return Handle(L, AIStack::kHandleObject, u ? u->GetMainCamera() : nullptr); }

// Preloading, models and resources
int StartCurrentUserScenePreloading( lua_State *L )
{
    if (P::GetCurrentUser() == nullptr) return Boolean(L, false);
    const String sName = TextAt(L, 1);
    Array<String, 0> aModels;
    if (lua_gettop(L) >= 2)
        if (const AIVariable::TableType *t = static_cast<const AIVariable::TableType *>(ReadHandle(L, 2, AIStack::kHandleTable)))
            for (uint32_t i = 0; i < t->GetCount(); ++i)
                if ((*t)[i].IsString() && !aModels.Contains((*t)[i].GetStringValue())) aModels.Add((*t)[i].GetStringValue());
    const uint8_t n = P::ClampFilesPerFrame(lua_gettop(L) >= 3, ReadNumber(L, 3));
    return Boolean(L, P::StartCurrentUserScenePreloading(sName, aModels, n));
}

int GetCurrentUserScenePreloadingStatus( lua_State *L ) { return Number(L, P::GetCurrentUserScenePreloadingStatus()); }

int ForceModelToStayLoaded( lua_State *L )
{
    if (Game *g = P::GetGame()) g->ForceObjectModelToBeLoaded(TextAt(L, 1), ReadBoolean(L, 2));
    return Nothing();
}

int ForceResourceToStayLoaded( lua_State *L )
{
    const uint32_t iType = ReadInteger(L, 2);
    if (Game *g = P::GetGame()) if (iType <= 0xFFu) g->ForceResourceToBeLoaded(uint8_t(iType), TextAt(L, 1), ReadBoolean(L, 3));
    return Nothing();
}

int IsModelLoaded( lua_State *L )
{
    ObjectModelFactory *f = Kernel::GetInstance()->GetObjectModelFactory();
    return Boolean(L, f && f->IsObjectModelLoaded(TextAt(L, 1)));
}

int IsResourceLoaded( lua_State *L )        { return Boolean(L, P::IsResourceLoaded(TextAt(L, 1), ReadInteger(L, 2))); }
int IsModelReferenced( lua_State *L )       { return Boolean(L, P::IsModelReferenced(TextAt(L, 1))); }
int IsResourceReferenced( lua_State *L )    { return Boolean(L, P::IsResourceReferenced(TextAt(L, 1), ReadInteger(L, 2))); }
int GetResourceProperty( lua_State *L )     { PushNil(L); return 1; }
int GetLoadedResourceCount( lua_State *L )  { return Unsigned(L, P::GetLoadedResourceCount(ReadInteger(L, 1))); }
int GetLoadedModelCount( lua_State *L )     { return Unsigned(L, P::GetLoadedModelCount()); }

// Camera, viewport and frame time
int GetCurrentUserActiveCamera( lua_State *L ) { GamePlayer *u = P::GetCurrentUser(); return Handle(L, AIStack::kHandleObject, u ? u->GetActiveCamera() : nullptr); }
int SetCurrentUserActiveCamera( lua_State *L ) { P::SetCurrentUserActiveCamera(ObjectAt(L, 1)); return Nothing(); }
int ResetCurrentUserActiveCamera( lua_State * ) { if (GamePlayer *u = P::GetCurrentUser()) u->SetActiveCamera(nullptr); return Nothing(); }
int GetCurrentUserViewportAspectRatio( lua_State *L ) { return Number(L, P::GetCurrentUserViewportAspectRatio()); }
int GetCurrentUserViewportWidth( lua_State *L )  { float w = 0.0f, h = 0.0f; P::GetCurrentUserViewportSize(w, h); return Number(L, w); }
int GetCurrentUserViewportHeight( lua_State *L ) { float w = 0.0f, h = 0.0f; P::GetCurrentUserViewportSize(w, h); return Number(L, h); }
int SaveCurrentUserViewportToTexture( lua_State *L ) { return Boolean(L, P::SaveCurrentUserViewport(TextAt(L, 1), true, ReadInteger(L, 2), ReadInteger(L, 3))); }
int SaveCurrentUserScreen( lua_State *L )   { P::SaveCurrentUserViewport(TextAt(L, 1), false, ReadInteger(L, 2), ReadInteger(L, 3)); return Nothing(); }
int GetLastFrameTime( lua_State *L )        { Game *g = P::GetGame(); return Number(L, g ? g->GetLastFrameTime() : 0.0f); }
int GetAverageFrameTime( lua_State *L )     { Game *g = P::GetGame(); return Number(L, g ? g->GetAverageFrameTime() : 0.0f); }
int SetMinFrameTime( lua_State *L )         { if (Game *g = P::GetGame()) g->SetMinFrameTime(ReadNumber(L, 1)); return Nothing(); }
int SetMaxFrameTime( lua_State *L )         { if (Game *g = P::GetGame()) g->SetMaxFrameTime(ReadNumber(L, 1)); return Nothing(); }
int GetTotalFrameTime( lua_State *L )       { Game *g = P::GetGame(); return Number(L, g ? g->GetTotalFrameTime() : 0.0f); }
int ResetTotalFrameTime( lua_State *L )     { if (Game *g = P::GetGame()) g->SetTotalFrameTime(ReadNumber(L, 1)); return Nothing(); }
int ResetAverageFrameTime( lua_State *L )   { if (Game *g = P::GetGame()) g->ResetAverageFrameTimeSampleQueue(ReadInteger(L, 1)); return Nothing(); }
int GetFrameTimeFactor( lua_State *L )      { Game *g = P::GetGame(); return Number(L, g ? g->GetFrameTimeFactor() : 1.0f); }
int SetFrameTimeFactor( lua_State *L )      { if (Game *g = P::GetGame()) g->SetFrameTimeFactor(ReadNumber(L, 1)); return Nothing(); }
int SetUseAverageFrameTime( lua_State *L )  { if (Game *g = P::GetGame()) g->SetUseAverageFrameTime(ReadBoolean(L, 1)); return Nothing(); }
int GetUseAverageFrameTime( lua_State *L )  { Game *g = P::GetGame(); return Boolean(L, g && g->GetUseAverageFrameTime()); }

// Environment
int GetCurrentUserEnvironmentVariableCount( lua_State *L ) { GamePlayer *u = P::GetCurrentUser(); return Unsigned(L, u ? u->GetEnvironmentVariableCount() : 0u); }

int GetCurrentUserEnvironmentVariableNameAt( lua_State *L )
{
    GamePlayer *u = P::GetCurrentUser();
    const uint32_t i = ReadIndex(L, 1);
    return Text(L, (u && i < u->GetEnvironmentVariableCount()) ? u->GetEnvironmentVariableNameAt(i) : String());
}

int SetCurrentUserEnvironmentVariable( lua_State *L )
{
    if (P::GetCurrentUser() == nullptr) return Nothing();
    const int iKind = GetLuaArgumentKind(L, 2);
    P::SetCurrentUserEnvironmentVariable(TextAt(L, 1), iKind, ReadBoolean(L, 2), ReadNumber(L, 2),
                                         iKind == kArgumentString ? TextAt(L, 2) : String());
    return Nothing();
}

int GetCurrentUserEnvironmentVariable( lua_State *L )
{
    GamePlayer *u = P::GetCurrentUser();
    const AIVariable *v = u ? u->GetEnvironmentVariableA(TextAt(L, 1)) : nullptr;
    if (v && (v->IsNumber() || v->IsString() || v->IsBoolean())) PushVariable(L, *v); else PushNil(L);
    return 1;
}

int UnsetCurrentUserEnvironmentVariable( lua_State *L ) { P::UnsetCurrentUserEnvironmentVariable(TextAt(L, 1)); return Nothing(); }
int ClearCurrentUserEnvironment( lua_State * ) { if (GamePlayer *u = P::GetCurrentUser()) u->RemoveAllEnvironmentVariables(); return Nothing(); }
int SaveCurrentUserEnvironment( lua_State *L ) { GamePlayer *u = P::GetCurrentUser(); return Boolean(L, u && u->SaveEnvironment(false)); }
int LoadCurrentUserEnvironment( lua_State *L ) { GamePlayer *u = P::GetCurrentUser(); return Boolean(L, u && u->LoadEnvironment(TextAt(L, 1))); }
int SetCurrentUserEnvironmentName( lua_State *L ) { if (GamePlayer *u = P::GetCurrentUser()) u->SetEnvironmentName(TextAt(L, 1)); return Nothing(); }
int GetCurrentUserEnvironmentName( lua_State *L ) { GamePlayer *u = P::GetCurrentUser(); return Text(L, u ? u->GetEnvironmentName() : String()); }
int SetCurrentUserEnvironmentTitle( lua_State *L ) { if (GamePlayer *u = P::GetCurrentUser()) u->SetEnvironmentTitle(TextAt(L, 1)); return Nothing(); }
int SetCurrentUserEnvironmentDescription( lua_State *L ) { if (GamePlayer *u = P::GetCurrentUser()) u->SetEnvironmentDescription(TextAt(L, 1)); return Nothing(); }
int GetCurrentUserEnvironmentVariableStatus( lua_State *L ) { return Unsigned(L, P::GetCurrentUserEnvironmentVariableStatus(TextAt(L, 1))); }
int SaveCurrentUserEnvironmentVariable( lua_State *L ) { if (GamePlayer *u = P::GetCurrentUser()) u->SaveEnvironmentVariable(TextAt(L, 1)); return Nothing(); }
int LoadCurrentUserEnvironmentVariable( lua_State *L ) { if (GamePlayer *u = P::GetCurrentUser()) u->LoadEnvironmentVariable(TextAt(L, 1)); return Nothing(); }

int SetCurrentUserEnvironmentURL( lua_State *L )
{
    Kernel::NetworkInfos *n = Kernel::GetInstance()->GetNetworkInfos();
    if (n && P::GetCurrentUser()) n->sCurrentPlayerEnvironmentURL = TextAt(L, 1);
    return Nothing();
}

int GetCurrentUserEnvironmentURL( lua_State *L )
{
    Kernel::NetworkInfos *n = Kernel::GetInstance()->GetNetworkInfos();
    return Text(L, (n && P::GetCurrentUser()) ? n->sCurrentPlayerEnvironmentURL : String());
}

// The local storage checks always pass
int CheckCurrentUserEnvironmentLocalStorageDevice( lua_State *L )      { return Boolean(L, true); }
int CheckCurrentUserEnvironmentLocalStorageSpace( lua_State *L )       { return Boolean(L, true); }
int CheckCurrentUserEnvironmentLocalStorageWriteAccess( lua_State *L ) { return Boolean(L, true); }
int CheckCurrentUserEnvironmentLocalStorageExistence( lua_State *L )   { return Boolean(L, true); }
int CheckCurrentUserEnvironmentLocalStorageValidity( lua_State *L )    { return Boolean(L, true); }
int CloseCurrentUserEnvironmentLocalStorageDevice( lua_State * ) { FileUtils::ClosePersistentPoolDevice(); return Nothing(); }

// Options
int SetOption( lua_State *L )               { P::SetOption(ReadInteger(L, 1), ReadNumber(L, 2)); return Nothing(); }
int GetOption( lua_State *L )               { return Number(L, float(P::GetOption(ReadInteger(L, 1)))); }

// Overlay movies, listener, plug-ins, restart and quit
int PlayOverlayExternalMovie( lua_State *L ) { return Boolean(L, P::PlayOverlayMovie(TextAt(L, 1), true)); }
int PlayOverlayMovie( lua_State *L )        { return Boolean(L, P::PlayOverlayMovie(TextAt(L, 1), false)); }
int StopOverlayMovie( lua_State * )         { if (Game *g = P::GetGame()) g->StopOverlayMovie(); return Nothing(); }
int IsOverlayMoviePlaying( lua_State *L )   { Game *g = P::GetGame(); return Boolean(L, g && g->IsOverlayMoviePlaying()); }
int SetAudioListenerObject( lua_State *L )  { P::SetAudioListenerObject(ObjectAt(L, 1)); return Boolean(L, true); }
int GetAudioListenerObject( lua_State *L )  { Game *g = P::GetGame(); return Handle(L, AIStack::kHandleObject, g ? g->GetGlobalAudioListenerObject() : nullptr); }
int IsPluginRegistered( lua_State *L )      { Game *g = P::GetGame(); return Boolean(L, g && g->IsNativePluginRegistered(TextAt(L, 1))); }
int RegisterNativePlugin( lua_State *L )    { Game *g = P::GetGame(); return Boolean(L, g && g->RegisterNativePlugin(TextAt(L, 1))); }
int Restart( lua_State * )                  { if (Game *g = P::GetGame()) g->RestartNextFrame(); return Nothing(); }
int Quit( lua_State * )                     { if (Game *g = P::GetGame()) g->StopNextFrame(); return Nothing(); }

} // namespace

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
