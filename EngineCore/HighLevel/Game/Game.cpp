/*
 * Sets up a game's own services, takes them down again in a fixed order, and keeps track of which
 * game is current. The constructor makes the message queue and AI stack and, in authoring mode,
 * the edition data through hooks installed beforehand. Lifetime is by reference: the last Release
 * deletes the game, and the destructor then drops what it holds. The Kernel's current-game slot
 * holds a reference too, taken and given back by the scope pair at the end. The pack folder used
 * for file confinement is shared state outside the game, set with the pack path.
 */
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Md5.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Vlmx/AIEngineAPI.h"
#include "EngineCore/Vlmx/AINativeAPI.h"

#include <cstdio>

namespace Corvane { namespace EngineCore {

Game::Game( )
{
    Kernel *pKernel = Kernel::GetInstance();
    oFrameTimer.Reset();
    sNativePluginsDirectory = pKernel->GetWorkPath() + "Plugins/";
    CreateMessageManager();
    CreateAIStack();
    ApplyDefaultOptions();
    // An authoring tool works on the game in place (its folder is the work folder) and keeps its
    // edition data; the player creates none.
    if (pKernel->GetMode() == Kernel::kModeAuthoring)
    {
        sPackDirectory = pKernel->GetWorkPath();
        CreateEditionData();
    }
}

Game::~Game( )
{
    Log::MessageF(0, "Average FPS : %f", double(Math::InvIfNotNull(fAverageFrameTime)));
    // The folder is shared, so it is cleared only while it is still this game's; another game may
    // have set its own since.
    if (!sPackDirectory.IsEmpty() && FileConfinement::GetPackFolder() == sPackDirectory) FileConfinement::SetPackFolder(String());

    StopOverlayMovie();
    DestroyAllPlayers();
    DestroyAllRuntimeObjects();

    RemoveAllReferencedShaders();
    RemoveAllObjectModelsForcedToBeLoaded();
    RemoveAllResourcesForcedToBeLoaded();
    RemoveAllDefaultPlayerAIModels();
    SetDefaultPlayerMainObjectModel(nullptr);
    SetDefaultPlayerMainCameraModel(nullptr);
    SetGlobalAudioListenerObject(nullptr);
    pCurrentRenderer = nullptr;
    RemoveAllReferencedScenes();

    DestroyMessageManager();
    DestroyEditionData();
    // UnregisterAllNativePlugins does nothing while this flag is set, so it has to be dropped
    // first.
    bNativePluginsForcedLoaded = false;
    UnregisterAllNativePlugins();

    if (GameFactory *pFactory = GetFactory()) pFactory->RemoveGame(this);
    if (pAIStack) Memory::Delete(pAIStack);
}

bool Game::CreateMessageManager( )
{
    // An existing manager is kept, so a second call is harmless; false means the allocation
    // failed.
    if (pMessageManager == nullptr) pMessageManager = Memory::New<MessageManager>();
    return pMessageManager != nullptr;
}

void Game::DestroyMessageManager( )
{
    if (pMessageManager) Memory::Delete(pMessageManager);
}

// Filled before any game exists, as the engine library loads
constinit Game::EditionHooks Game::oEditionHooks;

// True does not promise edition data: without a create hook, or when the hook returns null,
// pEditionData stays null.
bool Game::CreateEditionData( )
{
    if (pEditionData) return true;
    if (oEditionHooks.pCreate) pEditionData = oEditionHooks.pCreate(this);
    return true;
}

void Game::DestroyEditionData( )
{
    // Hooks must come in pairs: whoever supplies pCreate has to supply pDestroy, which is called
    // here without a test.
    if (pEditionData) oEditionHooks.pDestroy(pEditionData);
    pEditionData = nullptr;
}

void Game::CreateAIStack( )
{
    // The first game fills the Kernel's engine API object and publishes it to native code; later
    // games find it published already.
    Kernel *pKernel = Kernel::GetInstance();
    pAIStack = Memory::New<AIStack>();
    // Out of memory leaves the game without an AI stack, and neither API is loaded.
    if (pAIStack == nullptr) return;
    if (ScriptAPI *pAPI = pKernel->GetAIScriptAPI()) pAIStack->LoadScriptAPI(pAPI);
    AINativeAPI *pNative = pKernel->GetAINativeAPI();
    if (pNative && pNative != VLMX::__pVLMXEAPIMI) pAIStack->LoadNativeAPI(pNative);
}

bool Game::SetGlobalAudioListenerObject( Object *p )
{
    // Besides saving work, this protects the object: releasing it first could drop its last
    // reference before AddRef.
    if (p == pGlobalAudioListener) return true;
    if (pGlobalAudioListener) pGlobalAudioListener->Release();
    pGlobalAudioListener = p;
    if (p) p->AddRef();
    return true;
}

void Game::Release( )
{
    if (!DropReference()) return;
    Game *pThis = this;
    Memory::Delete(pThis);
}

GameFactory *Game::GetFactory( )
{
    return Kernel::GetInstance()->pGameFactory;
}

String Game::GetGUID( ) const
{
    // The largest 32-bit value, 4294967295, needs 10 digits and a terminator, so 16 is enough. The
    // hash covers the digits alone: ID 42 hashes the two characters "42".
    char aDecimal[16];
    const int n = std::snprintf(aDecimal, sizeof aDecimal, "%u", iNetworkID);
    return Md5::Compute(uint32_t(n), aDecimal);
}

void Game::SetPackPath( const String &sPath )
{
    sPackPath = sPath;
    sPackPath.Replace('\\', '/');
    const int iSlash = sPackPath.FindLast('/');
    // The directory keeps its last slash: "data\demo.pack" becomes "data/demo.pack" and gives
    // "data/". A bare "demo.pack" gives "./".
    sPackDirectory = iSlash < 0 ? String("./") : sPackPath.Left(uint32_t(iSlash) + 1);
    // Names that scripts give relative to the pack may read plain files beside it
    FileConfinement::SetPackFolder(sPackDirectory);
}

void Game::BeginCurrentGameScope( )
{
    Kernel *pKernel = Kernel::GetInstance();
    // A game that is already current takes no second reference, so nested begins do not add up and
    // the first end closes them all.
    if (pKernel->pCurrentGame == this) return;
    if (pKernel->pCurrentGame) pKernel->pCurrentGame->Release();
    pKernel->pCurrentGame = this;
    AddRef();
}

void Game::EndCurrentGameScope( )
{
    Kernel *pKernel = Kernel::GetInstance();
    Game *pHeld = pKernel->pCurrentGame;
    // The slot is emptied before the release, so if that destroys the game, its destructor does
    // not run while the Kernel still points to it.
    pKernel->pCurrentGame = nullptr;
    if (pHeld) pHeld->Release();
}

}} // namespace Corvane::EngineCore
