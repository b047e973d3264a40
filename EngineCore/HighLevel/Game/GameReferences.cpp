// What a game references: its scenes, GPU programs, the default user's models and the content it
// needs besides them.

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"

namespace Corvane { namespace EngineCore {

// The table is keyed by the CRC-32 of the scene name, computed with seed 0. Lookup and removal by
// name repeat that computation, so changing it in one place would make stored scenes unreachable
// by name. A key already present leaves the entry and its flags as they were.
void Game::AddReferencedScene( const String &sName, uint32_t iSceneFlags )
{
    const uint32_t iID = Crc32::Compute(sName.GetSafeBuffer(), 0);
    if (aReferencedScenes.Contains(iID)) return;
    SceneFactory *pFactory = Kernel::GetInstance()->GetSceneFactory();
    if (Scene *pScene = pFactory ? pFactory->GetScene(sName) : nullptr)
    {
        // The factory's reference passes to the table entry. When the table cannot take the entry,
        // the reference is given back here, since nothing else would release it.
        if (!aReferencedScenes.Add(iID, SceneRef{ pScene, iSceneFlags })) pScene->Release();
        MessageManager::InvalidateResolvedTargets();
    }
    SetModified(true);
}

void Game::RemoveReferencedSceneAt( uint32_t i )
{
    if (i >= aReferencedScenes.GetCount()) return;
    // The scene pointer is copied out first because the entry it is read from is gone after
    // RemoveAt. Release comes last, as it may destroy the scene: by then the table no longer holds
    // it and the resolved message targets have been invalidated.
    Scene *pScene = aReferencedScenes.GetAt(i)->pScene;
    if (pScene == nullptr) return;
    aReferencedScenes.RemoveAt(i);
    MessageManager::InvalidateResolvedTargets();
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
    // Takes the first entry until none is left. RemoveReferencedSceneAt cannot stand in for the
    // body: it returns without removing an entry whose scene is null, so the loop would never end
    // on one.
    while (!aReferencedScenes.IsEmpty())
    {
        Scene *pScene = aReferencedScenes.GetAt(0)->pScene;
        aReferencedScenes.RemoveAt(0);
        MessageManager::InvalidateResolvedTargets();
        if (pScene) pScene->Release();
    }
    SetModified(true);
}

const char *Game::GetReferencedSceneNameAt( uint32_t i ) const
{
    const Scene *pScene = GetReferencedSceneAt(i);
    return pScene ? pScene->GetName().GetSafeBuffer() : nullptr;
}

// Returns the table's own pointer without adding a reference. A caller that keeps it beyond the
// entry's life must take its own. An unknown ID gives null.
Scene *Game::GetReferencedScene( uint32_t iSceneID ) const
{
    const SceneRef *p = aReferencedScenes.Get(iSceneID);
    return p ? p->pScene : nullptr;
}

Scene *Game::GetReferencedScene( const String &sName ) const
{
    return GetReferencedScene(Crc32::Compute(sName.GetSafeBuffer(), 0));
}

// Changes only the external bit and keeps the other flags. The bit decides whether a failed load
// of this scene makes LoadAllReferencedScenes report failure.
void Game::SetReferencedSceneExternalAt( uint32_t i, bool b )
{
    if (i >= aReferencedScenes.GetCount()) return;
    SceneRef *p = aReferencedScenes.GetAt(i);
    p->iFlags = b ? (p->iFlags | kSceneRefExternal) : (p->iFlags & ~kSceneRefExternal);
    SetModified(true);
}

// Tries every eligible scene even after a failure, so one call warns about all that did not load.
// Example: of three scenes the first and third load and the second, marked external, fails; one
// warning is logged and the result is still true. Without the external mark it would be false.
bool Game::LoadAllReferencedScenes( )
{
    bool bAll = true;
    for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i)
    {
        const SceneRef *p = aReferencedScenes.GetAt(i);
        // Scenes flagged as runtime references are passed over without a load or a warning, and do
        // not affect the result.
        if ((p->iFlags & kSceneRefRuntime) || p->pScene == nullptr) continue;
        if (p->pScene->Load()) continue;
        Log::WarningF(3, "Game '%s' references the scene '%s', which did not load", sName.GetSafeBuffer(), p->pScene->GetName().GetSafeBuffer());
        if (!(p->iFlags & kSceneRefExternal)) bAll = false;
    }
    return bAll;
}

// Empties the scenes but keeps the table entries and their references, so the game still
// references the same scenes afterwards. Preloading is stopped before the content is cleared.
void Game::UnloadAllReferencedScenes( )
{
    for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i)
    {
        Scene *pScene = aReferencedScenes.GetAt(i)->pScene;
        if (pScene == nullptr) continue;
        pScene->StopPreloading(true);
        pScene->Clear();
    }
}

// Only records the ID; nothing is unloaded during this call. Repeated requests for one scene leave
// a single entry.
void Game::UnloadReferencedScene( uint32_t iSceneID )
{
    aScenesToUnload.AddIfNotPresent(iSceneID);
}

void Game::AddReferencedShader( uint8_t iCategory, uint8_t iType, uint64_t iID )
{
    aReferencedShaders.Add(ShaderInfo{ iCategory, iType, iID });
}

void Game::RemoveAllReferencedShaders( )
{
    // An empty list returns early so that the game is not marked modified when nothing changes.
    if (aReferencedShaders.IsEmpty()) return;
    aReferencedShaders.RemoveAll();
    SetModified(true);
}

// Keeps the name only and loads nothing. The model is fetched by name when
// SearchReferencedResources runs, so a wrong name goes unnoticed until then.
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

// Returns true only when the model was really added; null, a duplicate or a failed insertion gives
// false. The list takes its own reference, and only after the insertion succeeded, so a failure
// leaves the caller's count untouched.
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

// Removes from the end, so no remaining entry has to move, and lets the single removal release
// each model and mark the game modified.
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

// Shared by both default model setters. The game holds one reference on each model. The equality
// test must stay ahead of Release: setting the same model again could otherwise drop its last
// reference before AddRef is reached. Null clears the slot.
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

// Forced loading ------------------------------------------------------------------------------------

void Game::ForceObjectModelToBeLoaded( const String &sName, bool bForce )
{
    for (uint32_t i = 0; i < aObjectModelsForcedToBeLoaded.GetCount(); ++i)
    {
        ObjectModel *pModel = aObjectModelsForcedToBeLoaded[i];
        if (!(pModel->GetName() == sName)) continue;
        if (bForce) return;
        aObjectModelsForcedToBeLoaded.RemoveAt(i);
        pModel->Release();                                          // the factory drops a model whose last reference goes
        return;
    }
    if (!bForce || sName.IsEmpty()) return;
    ObjectModelFactory *pFactory = Kernel::GetInstance()->GetObjectModelFactory();
    ObjectModel *pModel = pFactory ? pFactory->GetObjectModel(sName) : nullptr;  // warns when it cannot load
    if (pModel == nullptr) return;
    // GetObjectModel returned a counted reference, which the list now keeps. If the list cannot
    // grow, it is released at once.
    if (aObjectModelsForcedToBeLoaded.Add(pModel) == decltype(aObjectModelsForcedToBeLoaded)::kInvalidIndex) pModel->Release();
}

// Works like the model variant, but an entry matches only when both type and name agree.
void Game::ForceResourceToBeLoaded( uint8_t iType, const String &sName, bool bForce )
{
    for (uint32_t i = 0; i < aResourcesForcedToBeLoaded.GetCount(); ++i)
    {
        Resource *pResource = aResourcesForcedToBeLoaded[i];
        if (pResource->GetType() != iType || !(pResource->GetName() == sName)) continue;
        if (bForce) return;
        aResourcesForcedToBeLoaded.RemoveAt(i);
        pResource->Release();
        return;
    }
    if (!bForce || sName.IsEmpty()) return;
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    Resource *pResource = pFactory ? pFactory->GetResource(iType, sName) : nullptr;
    if (pResource == nullptr) return;
    if (aResourcesForcedToBeLoaded.Add(pResource) == decltype(aResourcesForcedToBeLoaded)::kInvalidIndex) pResource->Release();
}

void Game::RemoveAllObjectModelsForcedToBeLoaded( )
{
    for (ObjectModel *p : aObjectModelsForcedToBeLoaded) p->Release();
    aObjectModelsForcedToBeLoaded.RemoveAll();
}

void Game::RemoveAllResourcesForcedToBeLoaded( )
{
    for (Resource *p : aResourcesForcedToBeLoaded) p->Release();
    aResourcesForcedToBeLoaded.RemoveAll();
}

// Searches ------------------------------------------------------------------------------------------

namespace {

// Returns true only when the list grew, so a duplicate does not count as an addition in the search
// results built from it.
bool AddRefIfAbsent( Array<ResourceRef, 0> &aRefs, uint8_t iType, const String &sName )
{
    const ResourceRef oRef(iType, sName);
    if (aRefs.Contains(oRef)) return false;
    return aRefs.Add(oRef) != Array<ResourceRef, 0>::kInvalidIndex;
}

bool SearchModelTemplate( const ObjectModel *pModel, uint32_t iType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified )
{
    const Object *pTemplate = pModel ? pModel->GetDefaultObject() : nullptr;
    return pTemplate && pTemplate->SearchReferencedResources(Resource::Type(iType), aRefs, bOnlyModified, false);
}

} // namespace

// Appends to aRefs and returns true if at least one entry was new. The results are combined with
// |=, which always evaluates its right side; a short-circuiting || would skip later searches once
// one had added something.
bool Game::SearchReferencedResources( uint32_t iType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bPassThrough )
{
    const bool bAnyType = iType == kAnyResourceType;
    bool bAdded = false;

    for (uint32_t i = 0; i < aDefaultPlayerAIModels.GetCount(); ++i)
    {
        const AIModel *pModel = aDefaultPlayerAIModels[i];
        // This test governs only whether the AI model itself is listed. Its own references are
        // searched in either case, so a search for another type still reaches what the model uses.
        if ((bAnyType || iType == Resource::kTypeAIModel) && (!bOnlyModified || pModel->HasBeenModified()))
            bAdded |= AddRefIfAbsent(aRefs, Resource::kTypeAIModel, pModel->GetName());
        bAdded |= pModel->SearchReferencedResources(Resource::Type(iType), aRefs, bOnlyModified, bPassThrough);
    }

    bAdded |= SearchModelTemplate(pDefaultPlayerMainObjectModel, iType, aRefs, bOnlyModified);
    bAdded |= SearchModelTemplate(pDefaultPlayerMainCameraModel, iType, aRefs, bOnlyModified);

    for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i)
        if (const Scene *pScene = aReferencedScenes.GetAt(i)->pScene)
            bAdded |= pScene->SearchReferencedResources(Object::kTypeAny, iType, aRefs, bOnlyModified, bPassThrough, false);

    Kernel *pKernel = Kernel::GetInstance();
    if (ObjectModelFactory *pModels = pKernel->GetObjectModelFactory())
    {
        for (uint32_t i = 0; i < aAdditionalModels.GetCount(); ++i)
        {
            if (aAdditionalModels[i].IsEmpty()) continue;
            // The model is fetched for this search only, and its reference is released as soon as
            // its template has been searched.
            ObjectModel *pModel = pModels->GetObjectModel(aAdditionalModels[i]);   // warns when it cannot load
            if (pModel == nullptr) continue;
            bAdded |= SearchModelTemplate(pModel, iType, aRefs, bOnlyModified);
            pModel->Release();
        }
    }

    ResourceFactory *pFactory = pKernel->pResourceFactory;
    if (pFactory == nullptr) return bAdded;
    for (uint32_t i = 0; i < aAdditionalResources.GetCount(); ++i)
    {
        const uint8_t iRefType = aAdditionalResources[i].GetType();
        const String sRefName = aAdditionalResources[i].GetName();
        if (!bAnyType && iRefType != iType) continue;

        const bool bHasReferences = ResourceFactory::CanResourceTypeHaveReferences(iRefType);
        // A type that cannot have references is listed by name without loading it, as long as its
        // modified state does not matter.
        if (!bHasReferences && !bOnlyModified)
        {
            bAdded |= AddRefIfAbsent(aRefs, iRefType, sRefName);
            continue;
        }
        if (!bHasReferences && pFactory->SearchResource(iRefType, sRefName) == nullptr)
        {
            bAdded |= AddRefIfAbsent(aRefs, iRefType, sRefName);    // not loaded: cannot tell, so listed
            continue;
        }
        // Reached by types that can have references, and by already loaded resources of other
        // types when only modified ones are wanted. For example, a loaded, unmodified resource is
        // then fetched but not listed by the next test.
        Resource *pResource = pFactory->GetResource(iRefType, sRefName);   // warns on an empty name or a failed load
        if (pResource == nullptr) continue;
        if (!bOnlyModified || pResource->HasBeenModified()) bAdded |= AddRefIfAbsent(aRefs, iRefType, sRefName);
        bAdded |= pResource->SearchReferencedResources(Resource::Type(iType), aRefs, bOnlyModified, bPassThrough);
        pResource->Release();
    }
    return bAdded;
}

// The models are appended as plain pointers without added references, so the list must not outlive
// their holders. Each default model is listed itself, then its template is searched;
// iObjectTypeMask does not filter the default models themselves.
bool Game::SearchReferencedObjectModels( uint32_t iObjectTypeMask, Array<ObjectModel *, 0> &aModels, bool bFlag )
{
    bool bAdded = false;
    for (ObjectModel *pModel : { pDefaultPlayerMainObjectModel, pDefaultPlayerMainCameraModel })
    {
        if (pModel == nullptr) continue;
        if (aModels.AddIfNotPresent(pModel)) bAdded = true;
        if (const Object *pTemplate = pModel->GetDefaultObject())
            bAdded |= pTemplate->SearchReferencedObjectModels(iObjectTypeMask, aModels);
    }
    for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i)
        if (const Scene *pScene = aReferencedScenes.GetAt(i)->pScene)
            bAdded |= pScene->SearchReferencedObjectModels(iObjectTypeMask, aModels, bFlag);
    return bAdded;
}

}} // namespace Corvane::EngineCore
