#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

Game::Game( )
{
}

Game::~Game( )
{
    // The references the game holds go back before it leaves the factory's list.
    while (!aRuntimeObjects.IsEmpty())
    {
        Object *p = *aRuntimeObjects.GetAt(0);
        aRuntimeObjects.RemoveAt(0);
        if (p) p->Release();
    }
    while (!aReferencedScenes.IsEmpty())
    {
        Scene *p = aReferencedScenes.GetAt(0)->pScene;
        aReferencedScenes.RemoveAt(0);
        if (p) p->Release();
    }
    if (GameFactory *pFactory = GetFactory()) pFactory->RemoveGame(this);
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

Object *Game::GetObjectA( uint32_t iObjectID, uint32_t iSceneID ) const
{
    if (iSceneID != 0)
    {
        const SceneRef *pRef = aReferencedScenes.Get(iSceneID);
        if (pRef == nullptr || pRef->pScene == nullptr || !pRef->pScene->IsLoaded()) return nullptr;
        return pRef->pScene->GetObjectWithID(iObjectID);
    }
    Object *const *p = aRuntimeObjects.Get(iObjectID);
    return p ? *p : nullptr;
}

GamePlayer *Game::GetPlayer( uint32_t iUserID ) const
{
    GamePlayer *const *p = aPlayers.Get(iUserID);
    return p ? *p : nullptr;
}

}} // namespace Corvane::EngineCore
