// Objects that scripts create while the game runs: identifiers with bit 31 set, held by the game's
// table until they are destroyed at once or at the end of the frame.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

// Creates, registers, finds and destroys the objects that exist only while the game runs. A new
// object enters aRuntimeObjects under a flagged identifier, its group's sub-objects follow with
// identifiers from iNextValidRuntimeObjectID, and the table holds one reference to each.
// Destruction either removes the object at once or marks it and queues its identifier in
// aRuntimeObjectsToDestroy, which the frame empties at its end. Both ways go through
// DestroyGroupChildren for groups and InvalidateObjectReferences for the message manager and the
// users. The pointer CreateRuntimeObject returns is borrowed from the table, so it is good only
// while the object stays registered.
Object *Game::CreateRuntimeObject( ObjectModel *pModel, uint32_t iID )
{
    // The bare flag, with no other bit set, asks for the next free identifier.
    if (iID == Object::kRuntimeIDFlag)
    {
        iID = iNextValidRuntimeObjectID++;
    }
    else if ((iID & Object::kRuntimeIDFlag) == 0)
    {
        Log::Warning(1, "Trying to create a runtime object without the ID runtime flag... ignored");
        return nullptr;
    }
    else if (iID + 1 > iNextValidRuntimeObjectID)
    {
        // An explicit identifier pushes the counter past itself, so automatic ones don't meet it
        // later. With the counter at 0x80000005, asking for 0x80000010 moves it to 0x80000011,
        // while asking for 0x80000003 leaves it alone.
        iNextValidRuntimeObjectID = iID + 1;
    }

    ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();
    Object *pObject = pFactory ? pFactory->CreateObject(uint32_t(Object::kTypeDummy), iID) : nullptr;
    // The object starts as a plain dummy and takes its content from the model's default object.
    // Without a model or a default object it simply stays a dummy.
    if (pObject && pModel && pModel->GetDefaultObject()) pObject->Copy(*pModel->GetDefaultObject(), true);
    if (pObject == nullptr)
    {
        Log::Warning(1, "Could not create a runtime object : model not found or object pool is full...");
        return nullptr;
    }
    if (!AddRuntimeObjectRecursive(iID, pObject))
    {
        Log::Warning(1, "Could not create a runtime object : ID already in use...");
        pObject->Release();
        return nullptr;
    }
    // The table keeps its own reference.
    pObject->Release();
    return pObject;
}

bool Game::AddRuntimeObjectRecursive( uint32_t iID, Object *pObject )
{
    if (aRuntimeObjects.Contains(iID) || !aRuntimeObjects.Add(iID, pObject))
    {
        Log::Warning(1, "Could not create a runtime object : ID already in use...");
        return false;
    }
    pObject->SetID(iID);
    pObject->AddRef();
    // The set of reachable objects has changed, so targets resolved earlier can't be relied on.
    // Each place that adds to or removes from the table makes this call.
    MessageManager::InvalidateResolvedTargets();
    // A group's sub-objects take the next identifiers in group order, each followed by its own.
    if (const ObjectGroupAttributes *pGroup = pObject->GetGroupAttributes())
    {
        // With the parent at 0x80000005 and the counter at 0x80000006, a group of A (which has one
        // sub-object) and B gives A 0x80000006, A's sub-object 0x80000007 and B 0x80000008.
        for (uint32_t i = 0; i < pGroup->GetSubObjectCount(); ++i)
            if (!AddRuntimeObjectRecursive(iNextValidRuntimeObjectID++, pGroup->GetSubObjectAt(i))) return false;
    }
    return true;
}

bool Game::DestroyRuntimeObject( uint32_t iID, bool bAtFrameEnd, bool bWithChildren )
{
    if ((iID & Object::kRuntimeIDFlag) == 0)
    {
        Log::Warning(1, "Trying to delete a non-runtime object... ignored");
        return false;
    }
    Object **pp = aRuntimeObjects.Get(iID);
    if (bAtFrameEnd)
    {
        // A deferred object stays in the table, so its identifier still finds it until the frame
        // ends. An unknown identifier queues nothing and still returns true.
        if (pp && *pp)
        {
            Object *pObject = *pp;
            DestroyGroupChildren(pObject, true, bWithChildren);
            pObject->SetToBeDeleted(true);
            aRuntimeObjectsToDestroy.Add(iID);
            InvalidateObjectReferences(pObject);
        }
        return true;
    }
    if (pp == nullptr) return false;
    Object *pObject = *pp;
    // The entry goes before any callback runs, so a nested call for the same identifier finds
    // nothing and can't release the object twice. The pointer was copied out first because pp
    // points into the table.
    aRuntimeObjects.Remove(iID);
    MessageManager::InvalidateResolvedTargets();
    if (pObject == nullptr) return true;
    if (pObject->IsActive())
    {
        pObject->SetActive(false);
        pObject->OnDeactivate();
    }
    DestroyGroupChildren(pObject, false, bWithChildren);
    InvalidateObjectReferences(pObject);
    if (Scene *pScene = pObject->GetScene()) pScene->RemoveObject(pObject, false);
    // This gives up the table's reference, and may be the last one. The scene and everyone told by
    // InvalidateObjectReferences must have let go of the object before this.
    pObject->Release();
    return true;
}

// The group branch of a destruction. Deferred: with children each sub-object is deferred too, then
// the group lets go of them and loses its group attributes. At once: with children each sub-object
// is destroyed at once with its own; without, the group only lets go of them.
void Game::DestroyGroupChildren( Object *pObject, bool bAtFrameEnd, bool bWithChildren )
{
    ObjectGroupAttributes *pGroup = pObject->GetGroupAttributes();
    if (pGroup == nullptr) return;
    if (bWithChildren)
    {
        // The list is copied first: destroying a sub-object may change it.
        Array<Object *, 0> aChildren;
        for (uint32_t i = 0; i < pGroup->GetSubObjectCount(); ++i) aChildren.Add(pGroup->GetSubObjectAt(i));
        for (Object *pChild : aChildren)
        {
            // The extra reference keeps the sub-object alive until its own destruction has
            // returned.
            pChild->AddRef();
            DestroyRuntimeObject(pChild->GetID(), bAtFrameEnd, true);
            pChild->Release();
        }
        if (!bAtFrameEnd) return;
    }
    // The attributes are fetched again because destroying the sub-objects may have changed them.
    if ((pGroup = pObject->GetGroupAttributes()) == nullptr) return;
    pGroup->RemoveAllSubObjects(true);
    // The frame end destroys queued objects with their children. Without its group attributes this
    // object has none by then, so sub-objects that were meant to survive are not reached.
    if (bAtFrameEnd) pObject->DestroyAttributes(Object::kTypeGroup, true);
}

void Game::DestroyAllRuntimeObjects( )
{
    while (!aRuntimeObjects.IsEmpty())
    {
        // A hierarchy goes from its top runtime object down.
        Object *pObject = *aRuntimeObjects.GetAt(0);
        while (pObject && pObject->GetParent() && pObject->GetParent()->IsRuntime()) pObject = pObject->GetParent();
        // Sub-objects are only let go of here and stay in the table for a later pass. If the
        // object can't be destroyed through its own identifier, or the entry is null, the first
        // entry is dropped by hand, so each pass shortens the table and the loop ends.
        if (pObject == nullptr || !DestroyRuntimeObject(pObject->GetID(), false, false))
        {
            Object *pFirst = *aRuntimeObjects.GetAt(0);
            aRuntimeObjects.RemoveAt(0);
            MessageManager::InvalidateResolvedTargets();
            if (pFirst) pFirst->Release();
        }
    }
    iNextValidRuntimeObjectID = kFirstRuntimeObjectID;
}

void Game::AdjustNextValidRuntimeObjectID( )
{
    // Identifiers still waiting for destruction count too, so a new object can't take one and be
    // destroyed in its place. If the highest identifier left in both lists is 0x80000004, the next
    // one is 0x80000005.
    uint32_t iNext = kFirstRuntimeObjectID;
    for (uint32_t i = 0; i < aRuntimeObjects.GetCount(); ++i)
        iNext = std::max(iNext, *aRuntimeObjects.GetKeyAt(i) + 1);
    for (uint32_t i = 0; i < aRuntimeObjectsToDestroy.GetCount(); ++i)
        iNext = std::max(iNext, aRuntimeObjectsToDestroy[i] + 1);
    iNextValidRuntimeObjectID = iNext;
}

Object *Game::GetObjectA( uint32_t iObjectID, uint32_t iSceneID ) const
{
    // Scene 0 stands for the runtime table. Any other scene must be referenced by the game and
    // loaded, otherwise the result is null.
    if (iSceneID != 0)
    {
        const SceneRef *pRef = aReferencedScenes.Get(iSceneID);
        if (pRef == nullptr || pRef->pScene == nullptr || !pRef->pScene->IsLoaded()) return nullptr;
        return pRef->pScene->GetObjectWithID(iObjectID);
    }
    Object *const *p = aRuntimeObjects.Get(iObjectID);
    return p ? *p : nullptr;
}

void Game::InvalidateObjectReferences( const Object *p )
{
    if (pMessageManager && p) pMessageManager->InvalidateObjectReferences(p);
    for (uint32_t i = 0; i < aPlayers.GetCount(); ++i)
        if (GamePlayer *pPlayer = *aPlayers.GetAt(i)) pPlayer->InvalidateObjectReferences(p);
}

}} // namespace Corvane::EngineCore
