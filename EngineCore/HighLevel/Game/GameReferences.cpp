// What a game references: its scenes, GPU programs, the default user's models and the content it
// needs besides them.

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"

namespace Corvane { namespace EngineCore {

void Game::AddReferencedScene( const String &sName, uint32_t iSceneFlags )
{
    const uint32_t iID = Crc32::Compute(sName.GetSafeBuffer(), 0);
    if (aReferencedScenes.Contains(iID)) return;
    SceneFactory *pFactory = Kernel::GetInstance()->GetSceneFactory();
    if (Scene *pScene = pFactory ? pFactory->GetScene(sName) : nullptr)
    {
        if (!aReferencedScenes.Add(iID, SceneRef{ pScene, iSceneFlags })) pScene->Release();
    }
    SetModified(true);
}

void Game::RemoveReferencedSceneAt( uint32_t i )
{
    if (i >= aReferencedScenes.GetCount()) return;
    Scene *pScene = aReferencedScenes.GetAt(i)->pScene;
    if (pScene == nullptr) return;
    aReferencedScenes.RemoveAt(i);
    pScene->Release();
    SetModified(true);
}

void Game::RemoveReferencedScene( const String &sName )
{
    uint32_t i;
    if (aReferencedScenes.GetIndex(Crc32::Compute(sName.GetSafeBuffer(), 0), i)) RemoveReferencedSceneAt(i);
}

void Game::RemoveAllReferencedScenes( )
{
    while (!aReferencedScenes.IsEmpty())
    {
        Scene *pScene = aReferencedScenes.GetAt(0)->pScene;
        aReferencedScenes.RemoveAt(0);
        if (pScene) pScene->Release();
    }
    SetModified(true);
}

const char *Game::GetReferencedSceneNameAt( uint32_t i ) const
{
    const Scene *pScene = GetReferencedSceneAt(i);
    return pScene ? pScene->GetName().GetSafeBuffer() : nullptr;
}

Scene *Game::GetReferencedScene( uint32_t iSceneID ) const
{
    const SceneRef *p = aReferencedScenes.Get(iSceneID);
    return p ? p->pScene : nullptr;
}

Scene *Game::GetReferencedScene( const String &sName ) const
{
    return GetReferencedScene(Crc32::Compute(sName.GetSafeBuffer(), 0));
}

void Game::SetReferencedSceneExternalAt( uint32_t i, bool b )
{
    if (i >= aReferencedScenes.GetCount()) return;
    SceneRef *p = aReferencedScenes.GetAt(i);
    p->iFlags = b ? (p->iFlags | kSceneRefExternal) : (p->iFlags & ~kSceneRefExternal);
    SetModified(true);
}

void Game::AddReferencedShader( uint8_t iCategory, uint8_t iType, uint64_t iID )
{
    aReferencedShaders.Add(ShaderInfo{ iCategory, iType, iID });
}

void Game::RemoveAllReferencedShaders( )
{
    if (aReferencedShaders.IsEmpty()) return;
    aReferencedShaders.RemoveAll();
    SetModified(true);
}

void Game::AddAdditionalObjectModelReference( const String &sName )
{
    aAdditionalModels.AddIfNotPresent(sName);
    SetModified(true);
}

void Game::RemoveAdditionalObjectModelReference( const String &sName )
{
    aAdditionalModels.Remove(sName);
    SetModified(true);
}

void Game::RemoveAdditionalObjectModelReferenceAt( uint32_t i )
{
    if (i < aAdditionalModels.GetCount()) aAdditionalModels.RemoveAt(i);
    SetModified(true);
}

void Game::AddAdditionalResourceReference( uint8_t iType, const String &sName )
{
    aAdditionalResources.AddIfNotPresent(ResourceRef(iType, sName));
    SetModified(true);
}

void Game::RemoveAdditionalResourceReference( uint8_t iType, const String &sName )
{
    aAdditionalResources.Remove(ResourceRef(iType, sName));
    SetModified(true);
}

void Game::RemoveAdditionalResourceReferenceAt( uint32_t i )
{
    if (i < aAdditionalResources.GetCount()) aAdditionalResources.RemoveAt(i);
    SetModified(true);
}

bool Game::AddDefaultPlayerAIModel( AIModel *pModel )
{
    if (pModel == nullptr || aDefaultPlayerAIModels.Contains(pModel)) return false;
    if (aDefaultPlayerAIModels.Add(pModel) == decltype(aDefaultPlayerAIModels)::kInvalidIndex) return false;
    pModel->AddRef();
    SetModified(true);
    return true;
}

void Game::RemoveDefaultPlayerAIModelAt( uint32_t i )
{
    if (i >= aDefaultPlayerAIModels.GetCount()) return;
    AIModel *pModel = aDefaultPlayerAIModels[i];
    aDefaultPlayerAIModels.RemoveAt(i);
    if (pModel) pModel->Release();
    SetModified(true);
}

void Game::RemoveAllDefaultPlayerAIModels( )
{
    while (!aDefaultPlayerAIModels.IsEmpty()) RemoveDefaultPlayerAIModelAt(aDefaultPlayerAIModels.GetCount() - 1);
    aDefaultPlayerAIModels.RemoveAll();
}

void Game::SwapDefaultPlayerAIModels( uint32_t i, uint32_t j )
{
    if (i >= aDefaultPlayerAIModels.GetCount() || j >= aDefaultPlayerAIModels.GetCount()) return;
    aDefaultPlayerAIModels.Swap(i, j);
    SetModified(true);
}

static void ReplaceModel( ObjectModel *&pHeld, ObjectModel *pNew, Game &oGame )
{
    if (pHeld == pNew) return;
    if (pHeld) pHeld->Release();
    pHeld = pNew;
    if (pNew) pNew->AddRef();
    oGame.SetModified(true);
}

void Game::SetDefaultPlayerMainObjectModel( ObjectModel *p )  { ReplaceModel(pDefaultPlayerMainObjectModel, p, *this); }
void Game::SetDefaultPlayerMainCameraModel( ObjectModel *p )  { ReplaceModel(pDefaultPlayerMainCameraModel, p, *this); }

}} // namespace Corvane::EngineCore
