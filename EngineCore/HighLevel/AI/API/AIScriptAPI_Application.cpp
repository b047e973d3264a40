/*
 * Lets scripts drive the running game: its users, scenes, preloading, cameras, viewport,
 * environment, options, frame time and movies. The static operations come first and hold the
 * checks and the defaults. They start from the kernel's current game, or from that game's default
 * player, which counts as the current user, and give a neutral result when it is absent. Two thin
 * layers sit on top, one for Lua and one for native callbacks: they read the arguments, call an
 * operation and push its result. A rule put in an operation therefore holds for both layers, while
 * a rule about argument counts or kinds has to be kept in each.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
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

// First argument of the log calls made here, so that they all go out under one number.
constexpr int kLogScripting = 5;

// These option entries hold the bits of a float, the others an integer. Both directions,
// OptionEntryFromNumber and NumberFromOptionEntry, ask this one function, so they cannot disagree.
// An option left out here is stored with its fraction cut off and read back as an integer.
bool IsFloatOption( uint32_t i )    { return i == 24 || i == 31 || i == 32 || i == 36; }

// The name up to and including its last "/", and the rest
void SplitAtLastSlash( const String &sName, String &sFolder, String &sRest )
{
    // For "pack/sub/Tree" i is 8, so the folder is "pack/sub/" and the rest is "Tree". The slash
    // stays with the folder, so that a directory name can be put straight after it.
    const int i = sName.FindLast('/');
    // A name without a slash has no folder part: "Tree" gives an empty folder and "Tree" as the
    // rest. The outputs must be other strings than sName, because sFolder is written before sName
    // is read for the last time.
    if (i < 0) { sFolder = String(); sRest = sName; return; }
    sFolder = sName.Left(uint32_t(i) + 1);
    sRest = sName.Mid(uint32_t(i) + 1, sName.GetLength() - uint32_t(i) - 1);
}

// A CRC of 0 counts as "not in a pack", and so does a kernel without a file manager. The path has
// to be complete, with work path and extension, as the two "referenced" checks below build it.
bool IsInPack( const String &sPath )
{
    FileManager *p = Kernel::GetInstance()->pFileManager;
    return p && p->GetCRCInPackFile(sPath) != 0;
}

// The window's render target, only while there is a current user
GFXRenderTarget *ViewportTarget( GFXDevice *&pDevice )
{
    // The device is handed back as well, because the callers need its rotation and stretch factor.
    // Without a current user both the device and the target are null, so a caller that has tested
    // the target can use the device without a second test.
    pDevice = AIScriptAPI_Application::GetCurrentUser() ? Kernel::GetInstance()->pGFXDevice : nullptr;
    return pDevice ? pDevice->GetCurrentRenderTarget() : nullptr;
}

// At 90 or -90 the picture lies on its side, and the callers swap width and height or invert the
// ratio. Just these two values count: a rotation given as 270 would be handled like an upright
// screen.
bool IsQuarterTurn( const GFXDevice *p ) { const int r = p->GetViewportRotation(); return r == 90 || r == -90; }

} // namespace

// Operations ---------------------------------------------------------------------------------------

Game *AIScriptAPI_Application::GetGame( )
{
    return Kernel::GetInstance()->GetCurrentGame();
}

// The current user is the game's default player. Null stands both for "no game" and for "no
// default player", so the callers need a single test.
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
    // Backslashes are turned first, so that the loop below has one kind of separator to strip:
    // "C:\Demo\" becomes "C:/Demo/" and then "C:/Demo". A path of slashes alone ends up empty, and
    // the length test then stops the loop before it reads in front of the buffer.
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
// Takes a position in the game's list of players, while GetUser takes a player's identifier.
// Neither is checked here: the number goes to the game as it comes.
GamePlayer *AIScriptAPI_Application::GetUserAt( uint32_t i ) { Game *p = GetGame(); return p ? p->GetPlayerAt(i) : nullptr; }
GamePlayer *AIScriptAPI_Application::GetUser( uint32_t iID ) { Game *p = GetGame(); return p ? p->GetPlayer(iID) : nullptr; }

GamePlayer *AIScriptAPI_Application::CreateUser( )
{
    Game *p = GetGame();
    // The next free identifier; the main object and camera (of a new default user) take the next runtime identifiers
    return p ? p->CreatePlayer(GamePlayer::kInvalidID, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag) : nullptr;
}

// Refuses, with false, a null user, a user of another game, one that is not local and the default
// user, on which all the current user operations rest. Both bindings drop the result, so a script
// is not told about a refusal.
bool AIScriptAPI_Application::DestroyUser( GamePlayer *p )
{
    Game *pGame = GetGame();
    if (pGame == nullptr || p == nullptr || p->GetGame() != pGame || !p->IsLocal() || p == pGame->GetDefaultPlayer()) return false;
    // A user whose AI runs below this call keeps living: its handler is on the stack
    if (AIController *c = p->GetAIController())
        for (uint32_t i = 0; i < c->GetAIInstanceCount(); ++i)
            if (AIInstance::IsInstanceRunning(c->GetAIInstanceAt(i))) return false;
    // The script stack may hold temporary handles to the user and to its HUD tree. They have to be
    // forgotten while both still exist, or a handle could outlive what it points to. This stands
    // after the last refusal, so that a refused call leaves the handles as they were.
    if (AIStack *s = pGame->GetAIStack())
    {
        s->ForgetTemporaryHandles(p);
        if (p->GetHUDTree()) s->ForgetTemporaryHandles(p->GetHUDTree());
    }
    // From here on p has to be treated as gone; its identifier is read before the call.
    pGame->DestroyPlayer(p->GetID());
    return true;
}

// Moves the default user to the scene of that name: find the scene, give up the present one, load,
// then set. If the user is already in the scene the answer is true at once, nothing is loaded
// again and the streaming address is not looked at. A null pStreamingURL leaves the terrain's
// address alone, whereas an empty one is set without the URI check.
bool AIScriptAPI_Application::SetCurrentUserScene( const String &sName, const String *pStreamingURL )
{
    Game *pGame = GetGame();
    GamePlayer *pUser = pGame ? pGame->GetDefaultPlayer() : nullptr;
    if (pUser == nullptr) return false;

    // A path names a scene outside the game's own list: it joins it as an external runtime scene
    if (sName.Contains('/')) pGame->AddReferencedScene(sName, Game::kSceneRefExternal | Game::kSceneRefRuntime);
    // Looked up after the possible join above, so that a path used for the first time can be found
    // as well.
    Scene *pScene = pGame->GetReferencedScene(sName);
    Scene *pPresent = pUser->GetScene();
    // The null test matters for a user without a scene: for an unknown name both pointers would be
    // null, and the call would report success without having a scene.
    if (pScene != nullptr && pScene == pPresent) return true;

    Log::MessageF(kLogScripting, "Changing current user scene to : '%s'", sName.GetSafeBuffer());
    // This happens before the load, and also when the new scene was not found. A failed change
    // therefore does not fall back to the present scene: the user ends up without one.
    if (pPresent != nullptr) pGame->UnloadReferencedScene(pPresent->GetID());    // released at the end of the frame if no local user stays
    if (pScene != nullptr && pScene->Load())
    {
        // Set only once the load has worked. A streaming address refused below does not undo the
        // change: the user stays in the new scene, the terrain keeps its address and the result is
        // still true.
        pUser->SetScene(pScene);
        // A data address (a folder) from the script must pass the URI check (which reports a refusal)
        if (pStreamingURL && pScene->GetTerrain() && (pStreamingURL->IsEmpty() || ScriptAPIPaths::CheckURI(*pStreamingURL, ScriptAPIPaths::kList)))
            pScene->GetTerrain()->SetDatasURL(*pStreamingURL);
        return true;
    }
    // The scene's own warning says why its file did not load
    Log::WarningF(kLogScripting, "Cannot change current user scene to '%s': %s", sName.GetSafeBuffer(),
                  pScene == nullptr ? "the game does not list it" : "its file is missing or damaged (see above)");
    // The former scene was given up above, so the user must not go on pointing to it.
    pUser->SetScene(nullptr);
    return false;
}

Object *AIScriptAPI_Application::GetCurrentUserSceneTaggedObject( const String &sTag )
{
    GamePlayer *p = GetCurrentUser();
    return (p && p->GetScene()) ? p->GetScene()->GetTaggedObject(sTag) : nullptr;
}

// Finds the user's AI instance by the model's name, asks the model for the variable's index and
// takes the entry at that index from the instance. The pointer leads to the instance's own
// variable, not to a copy: the set bindings write through it.
AIVariable *AIScriptAPI_Application::GetCurrentUserAIVariable( const String &sModel, const String &sVariable )
{
    GamePlayer *p = GetCurrentUser();
    AIInstance *pInstance = (p && p->GetAIController()) ? p->GetAIController()->GetAIInstance(sModel) : nullptr;
    uint32_t i = 0;
    // The tests run from left to right, so the model is asked only when there is an instance that
    // has one. GetVariableIndex fills i as part of the test, and i is used only if it succeeded.
    if (pInstance == nullptr || pInstance->GetModel() == nullptr || !pInstance->GetModel()->GetVariableIndex(sVariable, i)) return nullptr;
    return pInstance->GetVariableAt(i);
}

const char *AIScriptAPI_Application::GetCurrentUserAIState( const String &sModel )
{
    GamePlayer *p = GetCurrentUser();
    AIInstance *pInstance = (p && p->GetAIController()) ? p->GetAIController()->GetAIInstance(sModel) : nullptr;
    const char *pState = pInstance ? pInstance->GetCurrentStateName() : nullptr;
    // Never null, because the bindings push the result straight on as text. No user, no such AI
    // and no current state all read as an empty string.
    return pState ? pState : "";
}

// Turns a script's number into 1 to 255 files per frame. The test is written as "not greater than
// 1", so that NaN also gives 1, as do a number not given, zero and negative numbers. 2.7 is cut to
// 2 and 300 becomes 255.
uint8_t AIScriptAPI_Application::ClampFilesPerFrame( bool bGiven, float f )
{
    if (!bGiven || !(f > 1.0f)) return 1;
    // The bound is applied before the cast, because C++ leaves the conversion of a float that does
    // not fit the integer type undefined.
    return uint8_t(f < 255.0f ? f : 255.0f);
}

// Asks the default user to load a scene ahead of time, without moving the user there: that stays
// with SetCurrentUserScene. A path joins the game's list first, in the same way as there. False
// means no user, a name the game does not know, or a start the user refused.
bool AIScriptAPI_Application::StartCurrentUserScenePreloading( const String &sName, const Array<String, 0> &aModels, uint8_t iFilesPerFrame )
{
    Game *pGame = GetGame();
    GamePlayer *pUser = pGame ? pGame->GetDefaultPlayer() : nullptr;
    if (pUser == nullptr) return false;
    if (sName.Contains('/')) pGame->AddReferencedScene(sName, Game::kSceneRefExternal | Game::kSceneRefRuntime);
    Scene *pScene = pGame->GetReferencedScene(sName);
    if (pScene == nullptr) return false;
    // Nothing is left to load ahead when the user is already in the scene, so this counts as
    // success.
    if (pScene == pUser->GetScene()) return true;
    // Repeating the call while this scene is being preloaded starts nothing anew. The models and
    // the files per frame of the repeated call are then ignored: those of the first call stay in
    // force.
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
    // Without a current user the status is -1; otherwise the user's own value is passed on
    // unchanged.
    return p ? p->GetScenePreloadingStatus() : -1.0f;
}

bool AIScriptAPI_Application::IsResourceLoaded( const String &sName, uint32_t iType )
{
    ResourceFactory *p = Kernel::GetInstance()->pResourceFactory;
    return p && p->IsResourceLoaded(iType, sName);
}

// A model counts as referenced when the game lists it as an additional one, or else when its file
// is found in a pack. The list is asked first, as it needs neither a factory nor a path.
bool AIScriptAPI_Application::IsModelReferenced( const String &sName )
{
    Game *pGame = GetGame();
    if (pGame == nullptr) return false;
    if (pGame->HasAdditionalObjectModelReference(sName)) return true;
    Kernel *k = Kernel::GetInstance();
    if (k->GetObjectModelFactory() == nullptr) return false;
    String sFolder, sRest;
    SplitAtLastSlash(sName, sFolder, sRest);
    // The factory's root directory goes between the folder and the last part of the name, which is
    // why the name was split. "lib/Tree" gives the work path, then "lib/", the root directory,
    // "Tree" and ".mdo".
    return IsInPack(k->GetWorkPath() + sFolder + k->GetObjectModelFactory()->GetRootDirectory() + sRest + ".mdo");
}

// Works like IsModelReferenced, but a resource type has its own directory and may have several
// file extensions, so more than one path can be tried.
bool AIScriptAPI_Application::IsResourceReferenced( const String &sName, uint32_t iType )
{
    Game *pGame = GetGame();
    // Types run from 1 to 24. The test also has to stand before the cast to uint8_t below, where
    // 257 would otherwise pass as type 1.
    if (pGame == nullptr || iType < 1 || iType > 24) return false;
    if (pGame->HasAdditionalResourceReference(uint8_t(iType), sName, true)) return true;
    Kernel *k = Kernel::GetInstance();
    ResourceFactory *f = k->pResourceFactory;
    if (f == nullptr) return false;
    String sFolder, sRest;
    SplitAtLastSlash(sName, sFolder, sRest);
    // Ends with the dot, so that the loop only has to add an extension. "lib/Stone" gives the work
    // path, "lib/", the root directory, the type's directory and "Stone.".
    const String sStem = k->GetWorkPath() + sFolder + f->GetRootDirectory() + f->GetDirectory(iType) + sRest + ".";
    // One file found under any of the type's extensions is enough. A type without extensions gives
    // false.
    for (uint32_t i = 0; i < f->GetExtensionCount(iType); ++i)
        if (IsInPack(sStem + f->GetExtension(iType, i))) return true;
    return false;
}

// The factory counts persistent and temporary resources apart, and scripts get the sum. A type
// outside 1 to 24 gives 0, as does a kernel without a resource factory.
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
    // The type is a set of bits, so an object may have other types besides the camera one. Null
    // and objects without the camera bit are ignored, so passing null does not reset the camera:
    // ResetCurrentUserActiveCamera does that by handing null to the user itself.
    if (pUser && p && (p->GetType() & Object::kTypeCamera)) pUser->SetActiveCamera(p);
}

// Width divided by height of the viewport as the user sees it. With a target of 1920 by 1080,
// viewport factors 0.5 and 1 and a stretch of 1, the ratio is 960 / 1080, about 0.889; after a
// quarter turn it is 1.125. Without a user, a target or a size the answer is 1, which a caller can
// divide by.
float AIScriptAPI_Application::GetCurrentUserViewportAspectRatio( )
{
    GFXDevice *d = nullptr;
    GFXRenderTarget *t = ViewportTarget(d);
    if (t == nullptr) return 1.0f;
    const float w = t->GetWidth(), h = t->GetHeight();
    if (w == 0.0f || h == 0.0f) return 1.0f;
    const GFXViewport *v = t->GetViewport();
    // The viewport's width and height are factors of the target's size. A height factor of zero or
    // less would spoil the division, so the ratio then starts from 1.
    float r = v->fHeight > 0.0f ? (w * v->fWidth) / (h * v->fHeight) : 1.0f;
    r *= d->GetDisplayHorizontalStretchFactor();
    // Inverted last, so that the stretch factor acts on the device's own horizontal direction and
    // not on the turned one. A ratio of 0, from a viewport without width, stays 0 and is not
    // divided by.
    if (IsQuarterTurn(d) && r != 0.0f) r = 1.0f / r;
    return r;
}

// Viewport size in the target's pixels, turned to the user's view. On false the two outputs are
// left untouched, so the bindings set them to 0 beforehand and report 0. The display's stretch
// factor plays no part here, so width divided by height can differ from the aspect ratio given
// above.
bool AIScriptAPI_Application::GetCurrentUserViewportSize( float &fWidth, float &fHeight )
{
    GFXDevice *d = nullptr;
    GFXRenderTarget *t = ViewportTarget(d);
    if (t == nullptr) return false;
    const GFXViewport *v = t->GetViewport();
    fWidth = float(t->GetWidth()) * v->fWidth;
    fHeight = float(t->GetHeight()) * v->fHeight;
    // 1280 by 720 is reported as 720 by 1280.
    if (IsQuarterTurn(d)) { const float f = fWidth; fWidth = fHeight; fHeight = f; }
    return true;
}

// Has the game take a screenshot of the asked size, either to a texture or under a file name. The
// name is checked for both uses before the game sees it, and a refused name is logged and gives
// false.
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
    // The game takes 16-bit sizes, so just the low 16 bits count: 1024 stays 1024, while 65537
    // becomes 1.
    uint16_t w = uint16_t(iWidth & 0xFFFFu), h = uint16_t(iHeight & 0xFFFFu);
    // The script gives the size as the user sees it, the way GetCurrentUserViewportSize reports
    // it. On a screen turned by a quarter it is swapped back to the device's own orientation.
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

// Packs a script's number into the 32 bits in which the game keeps an option. A float option keeps
// the bits of the float: 1.5 is stored as 0x3FC00000. NumberFromOptionEntry is the way back.
uint32_t AIScriptAPI_Application::OptionEntryFromNumber( uint32_t iOption, double d )
{
    if (IsFloatOption(iOption))
    {
        const float f = float(d);
        uint32_t i = 0;
        // memcpy copies the bits without changing them, where a cast would convert the value and a
        // cast of the pointer would break C++'s aliasing rules.
        std::memcpy(&i, &f, sizeof i);
        return i;
    }
    // Truncated toward zero; the low 32 bits (a signed value keeps its two's complement bits)
    if (!(std::fabs(d) < 9.2e18)) return 0;
    // Going through int64_t first makes negative numbers well defined: -1 becomes 0xFFFFFFFF, and
    // 2.9 becomes 2. The limit above lies just under 2 to the power of 63, beyond which the cast
    // to int64_t would be undefined; NaN fails that test too and gives 0.
    return uint32_t(uint64_t(int64_t(d)));
}

// Unpacks an option entry for a script, choosing between float, signed and unsigned by the
// option's number.
double AIScriptAPI_Application::NumberFromOptionEntry( uint32_t iOption, uint32_t iEntry, bool bAllUnsigned )
{
    if (IsFloatOption(iOption)) { float f = 0.0f; std::memcpy(&f, &iEntry, sizeof f); return f; }
    // Option 10 is the one integer option read as signed: an entry of 0xFFFFFFFF gives -1. With
    // bAllUnsigned, which the native binding passes, the same entry gives 4294967295.
    if (iOption == 10 && !bAllUnsigned) return double(int32_t(iEntry));
    return double(iEntry);
}

void AIScriptAPI_Application::SetOption( uint32_t iOption, double d )
{
    Game *p = GetGame();
    // A number at or past kOptionCount is dropped without a message; GetOption answers such a
    // number with 0.
    if (p && iOption < Game::kOptionCount) p->SetOption(iOption, OptionEntryFromNumber(iOption, d), true);
}

double AIScriptAPI_Application::GetOption( uint32_t iOption, bool bAllUnsigned )
{
    Game *p = GetGame();
    return (p && iOption < Game::kOptionCount) ? NumberFromOptionEntry(iOption, p->GetOption(iOption), bAllUnsigned) : 0.0;
}

bool AIScriptAPI_Application::PlayOverlayMovie( const String &sName, bool bExternal )
{
    Game *p = GetGame();
    if (p == nullptr) return false;
    return bExternal ? p->PlayOverlayExternalMovie(sName) : p->PlayOverlayMovie(sName);
}

void AIScriptAPI_Application::SetAudioListenerObject( Object *p )
{
    // Null is not filtered out here: a script that passes no object hands null to the game.
    if (Game *g = GetGame()) g->SetGlobalAudioListenerObject(p);
}

// Operations with a game or a current user, else their defaults ----------------------------------

String AIScriptAPI_Application::GetGameName( )              { Game *g = GetGame(); return g ? g->GetName() : String(); }
String AIScriptAPI_Application::GetGameIdentifier( )        { Game *g = GetGame(); return g ? g->GetGUID() : String(); }
Scene *AIScriptAPI_Application::GetCurrentUserScene( )      { GamePlayer *u = GetCurrentUser(); return u ? u->GetScene() : nullptr; }

String AIScriptAPI_Application::GetCurrentUserSceneName( )
{
    const Scene *s = GetCurrentUserScene();
    return s ? s->GetName() : String();
}

Object *AIScriptAPI_Application::GetCurrentUserMainObject( ) { GamePlayer *u = GetCurrentUser(); return u ? u->GetMainObject() : nullptr; }
Object *AIScriptAPI_Application::GetCurrentUserMainCamera( ) { GamePlayer *u = GetCurrentUser(); return u ? u->GetMainCamera() : nullptr; }
// Like Quit below, this only leaves a request with the game, since the caller is a script that is
// still running inside it.
void AIScriptAPI_Application::Restart( )                    { if (Game *g = GetGame()) g->RestartNextFrame(); }
void AIScriptAPI_Application::Quit( )                       { if (Game *g = GetGame()) g->StopNextFrame(); }

// Takes the models as a script table, turns them into a list of names and goes on with the
// overload above. The bindings pass null when the script gave no second argument. The user is
// tested first, so that no list is built in vain.
bool AIScriptAPI_Application::StartCurrentUserScenePreloading( const String &sName, const Array<AIVariable, 0> *pModels, uint8_t iFilesPerFrame )
{
    if (GetCurrentUser() == nullptr) return false;
    Array<String, 0> aModels;
    AIScriptAPI_User::CollectModelNames(pModels, aModels);
    return StartCurrentUserScenePreloading(sName, aModels, iFilesPerFrame);
}

void AIScriptAPI_Application::ForceModelToStayLoaded( const String &sName, bool bForce )
{
    if (Game *g = GetGame()) g->ForceObjectModelToBeLoaded(sName, bForce);
}

void AIScriptAPI_Application::ForceResourceToStayLoaded( const String &sName, uint32_t iType, bool bForce )
{
    // The game takes the type as a uint8_t. Larger numbers are dropped rather than cut, or 257
    // would act on type 1.
    if (Game *g = GetGame()) if (iType <= 0xFFu) g->ForceResourceToBeLoaded(uint8_t(iType), sName, bForce);
}

bool AIScriptAPI_Application::IsModelLoaded( const String &sName )
{
    ObjectModelFactory *f = Kernel::GetInstance()->GetObjectModelFactory();
    return f && f->IsObjectModelLoaded(sName);
}

Object *AIScriptAPI_Application::GetCurrentUserActiveCamera( ) { GamePlayer *u = GetCurrentUser(); return u ? u->GetActiveCamera() : nullptr; }
void AIScriptAPI_Application::ResetCurrentUserActiveCamera( ) { if (GamePlayer *u = GetCurrentUser()) u->SetActiveCamera(nullptr); }

// Reads one of four times. The smallest and largest frame time can be set but not read, so they
// fall to the default and give 0. Without a game the factor is 1, which changes nothing in a
// multiplication, and the times are 0.
float AIScriptAPI_Application::GetFrameTime( FrameTime e )
{
    const Game *g = GetGame();
    if (g == nullptr) return e == kFrameTimeFactor ? 1.0f : 0.0f;
    switch (e)
    {
        case kLastFrameTime:    return g->GetLastFrameTime();
        case kAverageFrameTime: return g->GetAverageFrameTime();
        case kTotalFrameTime:   return g->GetTotalFrameTime();
        case kFrameTimeFactor:  return g->GetFrameTimeFactor();
        default:                return 0.0f;
    }
}

// The last and the average frame time are results of the game and cannot be set: they reach the
// default and nothing happens. The value is passed on as given, with no range test.
void AIScriptAPI_Application::SetFrameTime( FrameTime e, float f )
{
    Game *g = GetGame();
    if (g == nullptr) return;
    switch (e)
    {
        case kTotalFrameTime:   g->SetTotalFrameTime(f); break;
        case kFrameTimeFactor:  g->SetFrameTimeFactor(f); break;
        case kMinFrameTime:     g->SetMinFrameTime(f); break;
        case kMaxFrameTime:     g->SetMaxFrameTime(f); break;
        default:                break;
    }
}

void AIScriptAPI_Application::ResetAverageFrameTime( uint32_t n ) { if (Game *g = GetGame()) g->ResetAverageFrameTimeSampleQueue(n); }
void AIScriptAPI_Application::SetUseAverageFrameTime( bool b ) { if (Game *g = GetGame()) g->SetUseAverageFrameTime(b); }
bool AIScriptAPI_Application::GetUseAverageFrameTime( )     { const Game *g = GetGame(); return g && g->GetUseAverageFrameTime(); }

uint32_t AIScriptAPI_Application::GetCurrentUserEnvironmentVariableCount( )
{
    const GamePlayer *u = GetCurrentUser();
    return u ? u->GetEnvironmentVariableCount() : 0u;
}

String AIScriptAPI_Application::GetCurrentUserEnvironmentVariableNameAt( uint32_t i )
{
    const GamePlayer *u = GetCurrentUser();
    // The index is tested against the count here, so a script that counts too far gets an empty
    // name and the user is not asked.
    return (u && i < u->GetEnvironmentVariableCount()) ? u->GetEnvironmentVariableNameAt(i) : String();
}

const AIVariable *AIScriptAPI_Application::GetCurrentUserEnvironmentVariable( const String &sName )
{
    GamePlayer *u = GetCurrentUser();
    const AIVariable *v = u ? u->GetEnvironmentVariableA(sName) : nullptr;
    // Scripts are given numbers, strings and booleans only. A variable of another type looks the
    // same as one that does not exist, and both bindings push nil for it. The pointer leads to the
    // user's own variable, so it should be read before the environment is changed.
    return (v && (v->IsNumber() || v->IsString() || v->IsBoolean())) ? v : nullptr;
}

void AIScriptAPI_Application::ClearCurrentUserEnvironment( ) { if (GamePlayer *u = GetCurrentUser()) u->RemoveAllEnvironmentVariables(); }
bool AIScriptAPI_Application::SaveCurrentUserEnvironment( )  { GamePlayer *u = GetCurrentUser(); return u && u->SaveEnvironment(false); }
bool AIScriptAPI_Application::LoadCurrentUserEnvironment( const String &sName ) { GamePlayer *u = GetCurrentUser(); return u && u->LoadEnvironment(sName); }

void AIScriptAPI_Application::SetCurrentUserEnvironmentText( EnvironmentText e, const String &s )
{
    GamePlayer *u = GetCurrentUser();
    if (u == nullptr) return;
    // Whatever is neither the name nor the title is written as the description, so a new kind of
    // text needs its own branch before the last one.
    if (e == kEnvironmentName) u->SetEnvironmentName(s);
    else if (e == kEnvironmentTitle) u->SetEnvironmentTitle(s);
    else u->SetEnvironmentDescription(s);
}

String AIScriptAPI_Application::GetCurrentUserEnvironmentName( ) { const GamePlayer *u = GetCurrentUser(); return u ? u->GetEnvironmentName() : String(); }
void AIScriptAPI_Application::SaveCurrentUserEnvironmentVariable( const String &sName ) { if (GamePlayer *u = GetCurrentUser()) u->SaveEnvironmentVariable(sName); }
void AIScriptAPI_Application::LoadCurrentUserEnvironmentVariable( const String &sName ) { if (GamePlayer *u = GetCurrentUser()) u->LoadEnvironmentVariable(sName); }

void AIScriptAPI_Application::SetCurrentUserEnvironmentURL( const String &sURL )
{
    Kernel::NetworkInfos *n = Kernel::GetInstance()->GetNetworkInfos();
    // The address is kept in the kernel's network data and not in the user. The current user only
    // has to exist: there is one address, whoever the user is. The getter below keeps the same
    // condition and gives an empty string otherwise.
    if (n && GetCurrentUser()) n->sCurrentPlayerEnvironmentURL = sURL;
}

String AIScriptAPI_Application::GetCurrentUserEnvironmentURL( )
{
    const Kernel::NetworkInfos *n = Kernel::GetInstance()->GetNetworkInfos();
    return (n && GetCurrentUser()) ? n->sCurrentPlayerEnvironmentURL : String();
}

// A constant answer, shared by the five Lua checks and the single native one.
bool AIScriptAPI_Application::CheckCurrentUserEnvironmentLocalStorage( )   { return true; }
// Goes straight to the file utilities, so it acts even without a game or a current user.
void AIScriptAPI_Application::CloseCurrentUserEnvironmentLocalStorageDevice( ) { FileUtils::ClosePersistentPoolDevice(); }

void AIScriptAPI_Application::StopOverlayMovie( )           { if (Game *g = GetGame()) g->StopOverlayMovie(); }
bool AIScriptAPI_Application::IsOverlayMoviePlaying( )      { const Game *g = GetGame(); return g && g->IsOverlayMoviePlaying(); }
Object *AIScriptAPI_Application::GetAudioListenerObject( )  { const Game *g = GetGame(); return g ? g->GetGlobalAudioListenerObject() : nullptr; }
bool AIScriptAPI_Application::IsPluginRegistered( const String &sName ) { const Game *g = GetGame(); return g && g->IsNativePluginRegistered(sName); }
bool AIScriptAPI_Application::RegisterNativePlugin( const String &sPath ) { Game *g = GetGame(); return g && g->RegisterNativePlugin(sPath); }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// Short name for the operations, and also what keeps the two levels apart: within this namespace a
// plain GetUserCount is the binding, while P::GetUserCount is the operation it calls.
typedef AIScriptAPI_Application P;

// An argument without text becomes an empty string, so the operation runs with an empty name
// instead of failing. A binding that has to tell the two apart calls ReadText itself, as
// SetCurrentUserScene does.
String TextAt( lua_State *L, int i )        { const char *p = ReadText(L, i); return p ? String(p) : String(); }
// ReadHandle gives an untyped pointer, and the cast is right only because the object kind was
// asked for. The kind and the type of the cast have to be changed together; the user, scene and
// table handles follow the same rule.
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
// A Lua C function returns how many results it has pushed. This one is for bindings without a
// result; the helpers below push one value and return 1, so that a binding can be a single return
// statement.
int Nothing( )                              { return 0; }
int Boolean( lua_State *L, bool b )         { PushBoolean(L, b); return 1; }
int Number( lua_State *L, float f )         { PushNumber(L, f); return 1; }
int Unsigned( lua_State *L, uint32_t i )    { PushUnsigned(L, i); return 1; }
int Text( lua_State *L, const String &s )   { PushString(L, s); return 1; }
int Handle( lua_State *L, uint8_t k, void *p ) { PushHandle(L, k, p); return 1; }

// Game and users
int GetName( lua_State *L )                 { return Text(L, P::GetGameName()); }
int GetUniqueIdentifier( lua_State *L )     { return Text(L, P::GetGameIdentifier()); }
int GetPackDirectory( lua_State *L )        { return Text(L, P::GetPackDirectory()); }
int FlushAIEvents( lua_State * )            { P::FlushAIEvents(); return Nothing(); }
int GetUserCount( lua_State *L )            { return Unsigned(L, P::GetUserCount()); }
int GetUserAt( lua_State *L )               { return Handle(L, AIStack::kHandleUser, P::GetUserAt(ReadIndex(L, 1))); }
int GetUser( lua_State *L )                 { return Handle(L, AIStack::kHandleUser, P::GetUser(ReadInteger(L, 1))); }
int CreateUser( lua_State *L )              { return Handle(L, AIStack::kHandleUser, P::CreateUser()); }
int DestroyUser( lua_State *L )             { P::DestroyUser(static_cast<GamePlayer *>(ReadHandle(L, 1, AIStack::kHandleUser))); return Nothing(); }
int GetCurrentUser( lua_State *L )          { return Handle(L, AIStack::kHandleUser, P::GetCurrentUser()); }
int GetCurrentUserScene( lua_State *L )     { return Handle(L, AIStack::kHandleScene, P::GetCurrentUserScene()); }
int GetCurrentUserSceneName( lua_State *L ) { return Text(L, P::GetCurrentUserSceneName()); }

// setCurrentUserScene (sName, sStreamingURL = "") -> bOK; the address only with exactly two arguments
int SetCurrentUserScene( lua_State *L )
{
    // The name is read only if there is a current user. No user and no readable name both give
    // false here, before anything is logged or a scene is given up.
    const char *pName = P::GetCurrentUser() ? ReadText(L, 1) : nullptr;
    if (pName == nullptr) return Boolean(L, false);
    // Always read, but handed over only with exactly two arguments. With any other count the
    // operation gets null and leaves the terrain's address alone, whereas an empty string as
    // second argument is a real value and is set.
    const String sURL = TextAt(L, 2);
    return Boolean(L, P::SetCurrentUserScene(String(pName), lua_gettop(L) == 2 ? &sURL : nullptr));
}

int GetCurrentUserSceneTaggedObject( lua_State *L ) { return Handle(L, AIStack::kHandleObject, P::GetCurrentUserSceneTaggedObject(TextAt(L, 1))); }

int GetCurrentUserAIVariable( lua_State *L )
{
    const AIVariable *v = P::GetCurrentUserAIVariable(TextAt(L, 1), TextAt(L, 2));
    // Nil stands for no user, no such AI and no such variable alike.
    if (v) PushVariable(L, *v); else PushNil(L);
    return 1;
}

int SetCurrentUserAIVariable( lua_State *L )
{
    AIVariable *v = P::GetCurrentUserAIVariable(TextAt(L, 1), TextAt(L, 2));
    // Argument 3 is written straight into the AI's own variable. The left side of the "and" keeps
    // AssignVariable from being reached without one, and the script then gets false.
    return Boolean(L, v && AssignVariable(L, 3, *v));
}

int GetCurrentUserAIState( lua_State *L )   { PushText(L, P::GetCurrentUserAIState(TextAt(L, 1))); return 1; }
int GetCurrentUserMainObject( lua_State *L ) { return Handle(L, AIStack::kHandleObject, P::GetCurrentUserMainObject()); }
int GetCurrentUserMainCamera( lua_State *L ) { return Handle(L, AIStack::kHandleObject, P::GetCurrentUserMainCamera()); }

// Preloading, models and resources
int StartCurrentUserScenePreloading( lua_State *L )
{
    const String sName = TextAt(L, 1);
    // The stack's height tells how many arguments were given. The table is looked up only if there
    // is a second one; otherwise the operation gets null.
    const AIVariable::TableType *t = lua_gettop(L) >= 2 ? static_cast<const AIVariable::TableType *>(ReadHandle(L, 2, AIStack::kHandleTable)) : nullptr;
    // The third argument is read even when it is absent. The flag makes ClampFilesPerFrame
    // disregard what was read in that case and take 1.
    const uint8_t n = P::ClampFilesPerFrame(lua_gettop(L) >= 3, ReadNumber(L, 3));
    return Boolean(L, P::StartCurrentUserScenePreloading(sName, t, n));
}

int GetCurrentUserScenePreloadingStatus( lua_State *L ) { return Number(L, P::GetCurrentUserScenePreloadingStatus()); }
int ForceModelToStayLoaded( lua_State *L )  { P::ForceModelToStayLoaded(TextAt(L, 1), ReadBoolean(L, 2)); return Nothing(); }
int ForceResourceToStayLoaded( lua_State *L ) { P::ForceResourceToStayLoaded(TextAt(L, 1), ReadInteger(L, 2), ReadBoolean(L, 3)); return Nothing(); }
int IsModelLoaded( lua_State *L )           { return Boolean(L, P::IsModelLoaded(TextAt(L, 1))); }
int IsResourceLoaded( lua_State *L )        { return Boolean(L, P::IsResourceLoaded(TextAt(L, 1), ReadInteger(L, 2))); }
int IsModelReferenced( lua_State *L )       { return Boolean(L, P::IsModelReferenced(TextAt(L, 1))); }
int IsResourceReferenced( lua_State *L )    { return Boolean(L, P::IsResourceReferenced(TextAt(L, 1), ReadInteger(L, 2))); }
int GetResourceProperty( lua_State *L )     { PushNil(L); return 1; }
int GetLoadedResourceCount( lua_State *L )  { return Unsigned(L, P::GetLoadedResourceCount(ReadInteger(L, 1))); }
int GetLoadedModelCount( lua_State *L )     { return Unsigned(L, P::GetLoadedModelCount()); }

// Camera, viewport and frame time
int GetCurrentUserActiveCamera( lua_State *L ) { return Handle(L, AIStack::kHandleObject, P::GetCurrentUserActiveCamera()); }
int SetCurrentUserActiveCamera( lua_State *L ) { P::SetCurrentUserActiveCamera(ObjectAt(L, 1)); return Nothing(); }
int ResetCurrentUserActiveCamera( lua_State * ) { P::ResetCurrentUserActiveCamera(); return Nothing(); }
int GetCurrentUserViewportAspectRatio( lua_State *L ) { return Number(L, P::GetCurrentUserViewportAspectRatio()); }
int GetCurrentUserViewportWidth( lua_State *L )  { float w = 0.0f, h = 0.0f; P::GetCurrentUserViewportSize(w, h); return Number(L, w); }
int GetCurrentUserViewportHeight( lua_State *L ) { float w = 0.0f, h = 0.0f; P::GetCurrentUserViewportSize(w, h); return Number(L, h); }
int SaveCurrentUserViewportToTexture( lua_State *L ) { return Boolean(L, P::SaveCurrentUserViewport(TextAt(L, 1), true, ReadInteger(L, 2), ReadInteger(L, 3))); }
// Same operation as for the texture, but under a file name and with the result dropped. A refused
// name therefore shows in the log and not in the script.
int SaveCurrentUserScreen( lua_State *L )   { P::SaveCurrentUserViewport(TextAt(L, 1), false, ReadInteger(L, 2), ReadInteger(L, 3)); return Nothing(); }
int GetLastFrameTime( lua_State *L )        { return Number(L, P::GetFrameTime(P::kLastFrameTime)); }
int GetAverageFrameTime( lua_State *L )     { return Number(L, P::GetFrameTime(P::kAverageFrameTime)); }
int SetMinFrameTime( lua_State *L )         { P::SetFrameTime(P::kMinFrameTime, ReadNumber(L, 1)); return Nothing(); }
int SetMaxFrameTime( lua_State *L )         { P::SetFrameTime(P::kMaxFrameTime, ReadNumber(L, 1)); return Nothing(); }
int GetTotalFrameTime( lua_State *L )       { return Number(L, P::GetFrameTime(P::kTotalFrameTime)); }
// Writes the script's number as the new total, so the count goes on from that number and not
// necessarily from zero.
int ResetTotalFrameTime( lua_State *L )     { P::SetFrameTime(P::kTotalFrameTime, ReadNumber(L, 1)); return Nothing(); }
int ResetAverageFrameTime( lua_State *L )   { P::ResetAverageFrameTime(ReadInteger(L, 1)); return Nothing(); }
int GetFrameTimeFactor( lua_State *L )      { return Number(L, P::GetFrameTime(P::kFrameTimeFactor)); }
int SetFrameTimeFactor( lua_State *L )      { P::SetFrameTime(P::kFrameTimeFactor, ReadNumber(L, 1)); return Nothing(); }
int SetUseAverageFrameTime( lua_State *L )  { P::SetUseAverageFrameTime(ReadBoolean(L, 1)); return Nothing(); }
int GetUseAverageFrameTime( lua_State *L )  { return Boolean(L, P::GetUseAverageFrameTime()); }

// Environment
int GetCurrentUserEnvironmentVariableCount( lua_State *L ) { return Unsigned(L, P::GetCurrentUserEnvironmentVariableCount()); }
int GetCurrentUserEnvironmentVariableNameAt( lua_State *L ) { return Text(L, P::GetCurrentUserEnvironmentVariableNameAt(ReadIndex(L, 1))); }

int SetCurrentUserEnvironmentVariable( lua_State *L )
{
    if (P::GetCurrentUser() == nullptr) return Nothing();
    // The kind of argument 2 decides which of the readings below counts. The boolean and the
    // number are read in any case, as the operation takes them side by side; the text is read only
    // for a string, and other kinds pass an empty one.
    const int iKind = GetLuaArgumentKind(L, 2);
    P::SetCurrentUserEnvironmentVariable(TextAt(L, 1), iKind, ReadBoolean(L, 2), ReadNumber(L, 2),
                                         iKind == kArgumentString ? TextAt(L, 2) : String());
    return Nothing();
}

int GetCurrentUserEnvironmentVariable( lua_State *L )
{
    const AIVariable *v = P::GetCurrentUserEnvironmentVariable(TextAt(L, 1));
    if (v) PushVariable(L, *v); else PushNil(L);
    return 1;
}

int UnsetCurrentUserEnvironmentVariable( lua_State *L ) { P::UnsetCurrentUserEnvironmentVariable(TextAt(L, 1)); return Nothing(); }
int ClearCurrentUserEnvironment( lua_State * ) { P::ClearCurrentUserEnvironment(); return Nothing(); }
int SaveCurrentUserEnvironment( lua_State *L ) { return Boolean(L, P::SaveCurrentUserEnvironment()); }
int LoadCurrentUserEnvironment( lua_State *L ) { return Boolean(L, P::LoadCurrentUserEnvironment(TextAt(L, 1))); }
int SetCurrentUserEnvironmentName( lua_State *L ) { P::SetCurrentUserEnvironmentText(P::kEnvironmentName, TextAt(L, 1)); return Nothing(); }
int GetCurrentUserEnvironmentName( lua_State *L ) { return Text(L, P::GetCurrentUserEnvironmentName()); }
int SetCurrentUserEnvironmentTitle( lua_State *L ) { P::SetCurrentUserEnvironmentText(P::kEnvironmentTitle, TextAt(L, 1)); return Nothing(); }
int SetCurrentUserEnvironmentDescription( lua_State *L ) { P::SetCurrentUserEnvironmentText(P::kEnvironmentDescription, TextAt(L, 1)); return Nothing(); }
int GetCurrentUserEnvironmentVariableStatus( lua_State *L ) { return Unsigned(L, P::GetCurrentUserEnvironmentVariableStatus(TextAt(L, 1))); }
int SaveCurrentUserEnvironmentVariable( lua_State *L ) { P::SaveCurrentUserEnvironmentVariable(TextAt(L, 1)); return Nothing(); }
int LoadCurrentUserEnvironmentVariable( lua_State *L ) { P::LoadCurrentUserEnvironmentVariable(TextAt(L, 1)); return Nothing(); }
int SetCurrentUserEnvironmentURL( lua_State *L ) { P::SetCurrentUserEnvironmentURL(TextAt(L, 1)); return Nothing(); }
int GetCurrentUserEnvironmentURL( lua_State *L ) { return Text(L, P::GetCurrentUserEnvironmentURL()); }
// The local storage checks always pass
int CheckCurrentUserEnvironmentLocalStorageDevice( lua_State *L )      { return Boolean(L, P::CheckCurrentUserEnvironmentLocalStorage()); }
int CheckCurrentUserEnvironmentLocalStorageSpace( lua_State *L )       { return Boolean(L, P::CheckCurrentUserEnvironmentLocalStorage()); }
int CheckCurrentUserEnvironmentLocalStorageWriteAccess( lua_State *L ) { return Boolean(L, P::CheckCurrentUserEnvironmentLocalStorage()); }
int CheckCurrentUserEnvironmentLocalStorageExistence( lua_State *L )   { return Boolean(L, P::CheckCurrentUserEnvironmentLocalStorage()); }
int CheckCurrentUserEnvironmentLocalStorageValidity( lua_State *L )    { return Boolean(L, P::CheckCurrentUserEnvironmentLocalStorage()); }
int CloseCurrentUserEnvironmentLocalStorageDevice( lua_State * ) { P::CloseCurrentUserEnvironmentLocalStorageDevice(); return Nothing(); }

// Options
int SetOption( lua_State *L )               { P::SetOption(ReadInteger(L, 1), ReadNumber(L, 2)); return Nothing(); }
// The value is narrowed to float before it is pushed. A float holds whole numbers exactly up to
// 16777216, and larger integer entries may come back rounded.
int GetOption( lua_State *L )               { return Number(L, float(P::GetOption(ReadInteger(L, 1)))); }

// Overlay movies, listener, plug-ins, restart and quit
int PlayOverlayExternalMovie( lua_State *L ) { return Boolean(L, P::PlayOverlayMovie(TextAt(L, 1), true)); }
int PlayOverlayMovie( lua_State *L )        { return Boolean(L, P::PlayOverlayMovie(TextAt(L, 1), false)); }
int StopOverlayMovie( lua_State * )         { P::StopOverlayMovie(); return Nothing(); }
int IsOverlayMoviePlaying( lua_State *L )   { return Boolean(L, P::IsOverlayMoviePlaying()); }
// Answers true whatever the operation did, even without a game; the native callback does the same.
int SetAudioListenerObject( lua_State *L )  { P::SetAudioListenerObject(ObjectAt(L, 1)); return Boolean(L, true); }
int GetAudioListenerObject( lua_State *L )  { return Handle(L, AIStack::kHandleObject, P::GetAudioListenerObject()); }
int IsPluginRegistered( lua_State *L )      { return Boolean(L, P::IsPluginRegistered(TextAt(L, 1))); }
int RegisterNativePlugin( lua_State *L )    { return Boolean(L, P::RegisterNativePlugin(TextAt(L, 1))); }
int Restart( lua_State * )                  { P::Restart(); return Nothing(); }
int Quit( lua_State * )                     { P::Quit(); return Nothing(); }

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations as the Lua binding, read from (argc, args) by 0-based position.

namespace {

// Unnamed namespaces of one source file are the same namespace, and C++ allows a typedef to be
// repeated there as long as it names the same type. Three operations are bound for Lua only: the
// main object, saving the screen to a file and registering a plug-in. The argument that Lua finds
// at 1 is at 0 here.
typedef AIScriptAPI_Application P;

// Counterpart of TextAt: a text without a buffer becomes an empty string, as a null pointer must
// not reach the String constructor.
String NString( const NativeArgs &a, uint32_t k )       { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }
// Counterpart of ObjectAt, with the same tie between the handle kind asked for and the type of the
// cast.
Object *NObject( const NativeArgs &a, uint32_t k )      { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }

// Variable arguments are needed because a callback's body may contain commas outside parentheses:
// "float w = 0.0f, h = 0.0f;" reaches the preprocessor as two arguments, and __VA_ARGS__ puts them
// together again. The macro is undefined after the last callback, so it does not reach the header
// included at the end.
#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

// Game and users
VELMO_NATIVE(GetName,               R.PushString(P::GetGameName()))
VELMO_NATIVE(GetUniqueIdentifier,   R.PushString(P::GetGameIdentifier()))
VELMO_NATIVE(GetPackDirectory,      R.PushString(P::GetPackDirectory()))
VELMO_NATIVE(FlushAIEvents,         P::FlushAIEvents())
VELMO_NATIVE(GetUserCount,          R.PushUnsigned(P::GetUserCount()))
VELMO_NATIVE(GetUserAt,             R.PushHandle(AIStack::kHandleUser, P::GetUserAt(A.ReadIndex(0))))
VELMO_NATIVE(GetUser,               R.PushHandle(AIStack::kHandleUser, P::GetUser(A.ReadIndex(0))))
VELMO_NATIVE(CreateUser,            R.PushHandle(AIStack::kHandleUser, P::CreateUser()))
VELMO_NATIVE(DestroyUser,           P::DestroyUser(static_cast<GamePlayer *>(A.ReadHandle(0, AIStack::kHandleUser))))
VELMO_NATIVE(GetCurrentUser,        R.PushHandle(AIStack::kHandleUser, P::GetCurrentUser()))
VELMO_NATIVE(Restart,               P::Restart())
VELMO_NATIVE(Quit,                  P::Quit())

// Current user's scene and AI
VELMO_NATIVE(GetCurrentUserScene,   R.PushHandle(AIStack::kHandleScene, P::GetCurrentUserScene()))
VELMO_NATIVE(GetCurrentUserSceneName, R.PushString(P::GetCurrentUserSceneName()))
VELMO_NATIVE(SetCurrentUserScene,
             const char *pName = P::GetCurrentUser() ? A.ReadText(0).GetBuffer() : nullptr;
             const String sURL = NString(A, 1);
             R.PushBoolean(pName && P::SetCurrentUserScene(String(pName), A.GetCount() == 2 ? &sURL : nullptr)))
VELMO_NATIVE(GetCurrentUserSceneTaggedObject, R.PushHandle(AIStack::kHandleObject, P::GetCurrentUserSceneTaggedObject(NString(A, 0))))
VELMO_NATIVE(StartCurrentUserScenePreloading,
             const auto *pModels = A.GetCount() >= 2 ? static_cast<const AIVariable::TableType *>(A.ReadHandle(1, AIStack::kHandleTable)) : nullptr;
             R.PushBoolean(P::StartCurrentUserScenePreloading(NString(A, 0), pModels, P::ClampFilesPerFrame(A.GetCount() >= 3, A.ReadNumber(2)))))
VELMO_NATIVE(GetCurrentUserScenePreloadingStatus, R.PushNumber(P::GetCurrentUserScenePreloadingStatus()))
VELMO_NATIVE(GetCurrentUserAIVariable,
             const AIVariable *v = P::GetCurrentUserAIVariable(NString(A, 0), NString(A, 1));
             if (v) R.PushVariable(*v); else R.PushNil())
VELMO_NATIVE(SetCurrentUserAIVariable,
             AIVariable *v = P::GetCurrentUserAIVariable(NString(A, 0), NString(A, 1));
             R.PushBoolean(v && A.AssignAIVariable(2, *v)))
VELMO_NATIVE(GetCurrentUserAIState, R.PushText(P::GetCurrentUserAIState(NString(A, 0))))

// Current user's cameras and viewport
VELMO_NATIVE(GetCurrentUserMainCamera,   R.PushHandle(AIStack::kHandleObject, P::GetCurrentUserMainCamera()))
VELMO_NATIVE(GetCurrentUserActiveCamera, R.PushHandle(AIStack::kHandleObject, P::GetCurrentUserActiveCamera()))
VELMO_NATIVE(SetCurrentUserActiveCamera, P::SetCurrentUserActiveCamera(NObject(A, 0)))
VELMO_NATIVE(ResetCurrentUserActiveCamera, P::ResetCurrentUserActiveCamera())
VELMO_NATIVE(GetCurrentUserViewportAspectRatio, R.PushNumber(P::GetCurrentUserViewportAspectRatio()))
VELMO_NATIVE(GetCurrentUserViewportWidth,  float w = 0.0f, h = 0.0f; P::GetCurrentUserViewportSize(w, h); R.PushNumber(w))
VELMO_NATIVE(GetCurrentUserViewportHeight, float w = 0.0f, h = 0.0f; P::GetCurrentUserViewportSize(w, h); R.PushNumber(h))
VELMO_NATIVE(SaveCurrentUserViewportToTexture,
             R.PushBoolean(P::SaveCurrentUserViewport(NString(A, 0), true, uint32_t(A.ReadInteger(1)), uint32_t(A.ReadInteger(2)))))

// Models and resources
VELMO_NATIVE(ForceModelToStayLoaded,    P::ForceModelToStayLoaded(NString(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(ForceResourceToStayLoaded, P::ForceResourceToStayLoaded(NString(A, 0), A.ReadIndex(1), A.ReadBoolean(2)))
VELMO_NATIVE(IsModelLoaded,             R.PushBoolean(P::IsModelLoaded(NString(A, 0))))
VELMO_NATIVE(IsResourceLoaded,          R.PushBoolean(P::IsResourceLoaded(NString(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(IsModelReferenced,         R.PushBoolean(P::IsModelReferenced(NString(A, 0))))
VELMO_NATIVE(IsResourceReferenced,      R.PushBoolean(P::IsResourceReferenced(NString(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetResourceProperty,       R.PushNil())
VELMO_NATIVE(GetLoadedResourceCount,    R.PushUnsigned(P::GetLoadedResourceCount(A.ReadIndex(0))))
VELMO_NATIVE(GetLoadedModelCount,       R.PushUnsigned(P::GetLoadedModelCount()))

// Current user's environment
VELMO_NATIVE(GetCurrentUserEnvironmentVariableCount,  R.PushUnsigned(P::GetCurrentUserEnvironmentVariableCount()))
VELMO_NATIVE(GetCurrentUserEnvironmentVariableNameAt, R.PushString(P::GetCurrentUserEnvironmentVariableNameAt(A.ReadIndex(0))))
VELMO_NATIVE(SetCurrentUserEnvironmentVariable,
             const int iKind = A.GetNativeArgumentVariableType(1);
             P::SetCurrentUserEnvironmentVariable(NString(A, 0), iKind, A.ReadBoolean(1), A.ReadNumber(1),
                                                  iKind == ScriptAPICall::kArgumentString ? NString(A, 1) : String()))
VELMO_NATIVE(GetCurrentUserEnvironmentVariable,
             const AIVariable *v = P::GetCurrentUserEnvironmentVariable(NString(A, 0));
             if (v) R.PushVariable(*v); else R.PushNil())
VELMO_NATIVE(UnsetCurrentUserEnvironmentVariable,     P::UnsetCurrentUserEnvironmentVariable(NString(A, 0)))
VELMO_NATIVE(ClearCurrentUserEnvironment,             P::ClearCurrentUserEnvironment())
VELMO_NATIVE(SaveCurrentUserEnvironment,              R.PushBoolean(P::SaveCurrentUserEnvironment()))
VELMO_NATIVE(LoadCurrentUserEnvironment,              R.PushBoolean(P::LoadCurrentUserEnvironment(NString(A, 0))))
VELMO_NATIVE(SetCurrentUserEnvironmentName,           P::SetCurrentUserEnvironmentText(P::kEnvironmentName, NString(A, 0)))
VELMO_NATIVE(GetCurrentUserEnvironmentName,           R.PushString(P::GetCurrentUserEnvironmentName()))
VELMO_NATIVE(SetCurrentUserEnvironmentTitle,          P::SetCurrentUserEnvironmentText(P::kEnvironmentTitle, NString(A, 0)))
VELMO_NATIVE(SetCurrentUserEnvironmentDescription,    P::SetCurrentUserEnvironmentText(P::kEnvironmentDescription, NString(A, 0)))
VELMO_NATIVE(GetCurrentUserEnvironmentVariableStatus, R.PushUnsigned(P::GetCurrentUserEnvironmentVariableStatus(NString(A, 0))))
VELMO_NATIVE(SaveCurrentUserEnvironmentVariable,      P::SaveCurrentUserEnvironmentVariable(NString(A, 0)))
VELMO_NATIVE(LoadCurrentUserEnvironmentVariable,      P::LoadCurrentUserEnvironmentVariable(NString(A, 0)))
VELMO_NATIVE(SetCurrentUserEnvironmentURL,            P::SetCurrentUserEnvironmentURL(NString(A, 0)))
VELMO_NATIVE(GetCurrentUserEnvironmentURL,            R.PushString(P::GetCurrentUserEnvironmentURL()))
VELMO_NATIVE(CheckCurrentUserEnvironmentLocalStorage, R.PushBoolean(P::CheckCurrentUserEnvironmentLocalStorage()))
VELMO_NATIVE(CloseCurrentUserEnvironmentLocalStorageDevice, P::CloseCurrentUserEnvironmentLocalStorageDevice())

// Frame time
VELMO_NATIVE(GetLastFrameTime,          R.PushNumber(P::GetFrameTime(P::kLastFrameTime)))
VELMO_NATIVE(GetAverageFrameTime,       R.PushNumber(P::GetFrameTime(P::kAverageFrameTime)))
VELMO_NATIVE(GetTotalFrameTime,         R.PushNumber(P::GetFrameTime(P::kTotalFrameTime)))
VELMO_NATIVE(GetFrameTimeFactor,        R.PushNumber(P::GetFrameTime(P::kFrameTimeFactor)))
VELMO_NATIVE(GetUseAverageFrameTime,    R.PushBoolean(P::GetUseAverageFrameTime()))
VELMO_NATIVE(SetMinFrameTime,           P::SetFrameTime(P::kMinFrameTime, A.ReadNumber(0)))
VELMO_NATIVE(SetMaxFrameTime,           P::SetFrameTime(P::kMaxFrameTime, A.ReadNumber(0)))
VELMO_NATIVE(SetFrameTimeFactor,        P::SetFrameTime(P::kFrameTimeFactor, A.ReadNumber(0)))
VELMO_NATIVE(ResetTotalFrameTime,       P::SetFrameTime(P::kTotalFrameTime, A.ReadNumber(0)))
VELMO_NATIVE(ResetAverageFrameTime,     P::ResetAverageFrameTime(A.ReadIndex(0)))
VELMO_NATIVE(SetUseAverageFrameTime,    P::SetUseAverageFrameTime(A.ReadBoolean(0)))

// Options (every integer option read back unsigned), plug-ins, overlay movies and the listener
VELMO_NATIVE(SetOption,                 P::SetOption(A.ReadIndex(0), A.ReadNumber(1)))
VELMO_NATIVE(GetOption,                 R.PushNumber(float(P::GetOption(A.ReadIndex(0), true))))
VELMO_NATIVE(IsPluginRegistered,        R.PushBoolean(P::IsPluginRegistered(NString(A, 0))))
VELMO_NATIVE(PlayOverlayExternalMovie,  R.PushBoolean(P::PlayOverlayMovie(NString(A, 0), true)))
VELMO_NATIVE(PlayOverlayMovie,          R.PushBoolean(P::PlayOverlayMovie(NString(A, 0), false)))
VELMO_NATIVE(StopOverlayMovie,          P::StopOverlayMovie())
VELMO_NATIVE(IsOverlayMoviePlaying,     R.PushBoolean(P::IsOverlayMoviePlaying()))
VELMO_NATIVE(SetAudioListenerObject,    P::SetAudioListenerObject(NObject(A, 0)); R.PushBoolean(true))
VELMO_NATIVE(GetAudioListenerObject,    R.PushHandle(AIStack::kHandleObject, P::GetAudioListenerObject()))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Has to be defined before the include below, so that the header can see which record list belongs
// to this package. The bindings above sit in unnamed namespaces and cannot be named from another
// source file, so tables that refer to them have to be built here, after their definitions.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
