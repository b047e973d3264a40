#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <lua.hpp>

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using namespace ScriptAPICall;

constexpr int kLogScripting = 5;

// The current user: the game's default user
GamePlayer *CurrentUser( Game *&pGame )
{
    pGame = Kernel::GetInstance()->GetCurrentGame();
    return pGame ? pGame->GetDefaultPlayer() : nullptr;
}

// setCurrentUserScene (sName, sStreamingURL = "") -> bOK
int SetCurrentUserScene( lua_State *L )
{
    Game *pGame = nullptr;
    GamePlayer *pUser = CurrentUser(pGame);
    const char *pName = pUser ? ReadText(L, 1) : nullptr;
    if (pName == nullptr) { lua_pushboolean(L, 0); return 1; }
    const String sName(pName);

    // A path names a scene outside the game's own list: it joins it as an external runtime scene
    if (std::strchr(pName, '/') != nullptr) pGame->AddReferencedScene(sName, Game::kSceneRefExternal | Game::kSceneRefRuntime);
    Scene *pScene = pGame->GetReferencedScene(sName);
    Scene *pPresent = pUser->GetScene();
    if (pScene != nullptr && pScene == pPresent) { lua_pushboolean(L, 1); return 1; }

    Log::MessageF(kLogScripting, "Changing current user scene to : '%s'", pName);
    if (pPresent != nullptr) pGame->UnloadReferencedScene(pPresent->GetID());    // released at the end of the frame if no local user stays
    if (pScene != nullptr && pScene->Load())
    {
        pUser->SetScene(pScene);
        // The streaming address goes to the scene's terrain; terrains take none yet.
        lua_pushboolean(L, 1);
        return 1;
    }
    pUser->SetScene(nullptr);
    lua_pushboolean(L, 0);
    return 1;
}

} // namespace

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
