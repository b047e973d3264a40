// The scene's objects: adding and removing them, identifiers, tags, the per-kind fast lists and the
// walks over every object.

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"

namespace Corvane { namespace EngineCore {

namespace {

// Controller status flag of each controller list, in list order
constexpr uint32_t kControllerListFlags[5] = {
    Object::kStatusHasAIController, Object::kStatusHasAnimController, Object::kStatusHasDYNController,
    Object::kStatusHasNAVController, Object::kStatusHasSoundController,
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Adding and removing

bool Scene::AddObject( Object *pObject )
{
    // Runtime objects keep the identifier they bring; the others take the next number from the
    // scene's counter. A null object passes false here and is turned down by the overload below.
    return AddObject(pObject, pObject && !pObject->IsRuntime());
}

namespace {

// Objects found by ID elsewhere (the edition selection, the targets of AI messages) are looked up
// again after any change of a scene's table
uint64_t iObjectTablesGeneration = 1;

// One counter serves all scenes, so a change in one table makes holders of objects from the others
// look them up again too.
void ObjectTableChanged( )
{
    ++iObjectTablesGeneration;
    MessageManager::InvalidateResolvedTargets();
}

} // namespace

uint64_t Scene::GetObjectTablesGeneration( )
{
    return iObjectTablesGeneration;
}

// The table entry comes before SetID and SetScene, so an object the table refuses is left
// untouched. A number taken from the counter is not given back when the add fails.
bool Scene::AddObject( Object *pObject, bool bTakeNewID )
{
    if (pObject == nullptr) return false;
    const uint32_t iObjectID = bTakeNewID ? iNextObjectID++ : pObject->GetID();
    if (iObjectID == 0)
    {
        Log::Warning(0, "Skipping object with invalid ID");
        return false;
    }
    if (!aObjects.Add(iObjectID, pObject)) return false;
    ObjectTableChanged();
    pObject->SetID(iObjectID);
    if (pObject->GetScene() != this) pObject->SetScene(this);     // will-change, reference, changed
    pObject->GetTransform().Invalidate();
    UpdateFastAccessCacheForObject(pObject);
    if (pObject->GetGroupAttributes() && !AddGroupObjectSubObjects(pObject, bTakeNewID))
    {
        Log::Warning(0, "Could not add group object sub objects");
        return false;
    }
    if (pObject->IsRuntime() && pObject->GetAnimController())
        pObject->GetAnimController()->RunOneFrame(0.0f, nullptr, true);
    pObject->Update(true);
    UpdateDistanceClippingFromCamera(pObject);
    return true;
}

// Each sub object goes through AddObject, which comes back here for a sub object that is itself a
// group, so nested groups are added at any depth. bTakeNewID is handed down unchanged to the whole
// tree.
bool Scene::AddGroupObjectSubObjects( Object *pGroup, bool bTakeNewID )
{
    const ObjectGroupAttributes *g = pGroup->GetGroupAttributes();
    for (uint32_t i = 0; g && i < g->GetSubObjectCount(); ++i)
        if (!AddObject(g->GetSubObjectAt(i), bTakeNewID)) return false;
    return true;
}

// Does nothing without an active camera or for an object that does not use clipping. The distance
// is measured to the centre of the bounding sphere, so AddObject calls this after Update.
void Scene::UpdateDistanceClippingFromCamera( Object *pObject )
{
    if (!pObject->UseDistanceClipping() || pActiveCamera == nullptr) return;
    const Vector3 vCamera = pActiveCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    // A time step of 1000 s puts the fade at its end state at once.
    pObject->UpdateDistanceClipping(pObject->GetBoundingSphere().GetCenter().DistTo(vCamera), 1000.0f);
}

// A new object arrives with its creator's reference. Once AddObject has succeeded the scene holds
// its own, so the creator's is dropped and the returned pointer is borrowed from the scene.
Object *Scene::AddCreatedObject( Object *pObject )
{
    if (pObject == nullptr) return nullptr;
    if (AddObject(pObject)) pObject->Release();                    // the scene's reference remains
    return pObject;
}

Object *Scene::CreateObject( uint32_t iType )
{
    ObjectFactory *pFactory = GetObjectFactory();
    return pFactory ? AddCreatedObject(pFactory->CreateObject(iType, 0)) : nullptr;
}

// The copy is filled before it joins the scene, so that AddObject files it and its sub objects by
// the copied state.
Object *Scene::CreateObject( const Object *pSource )
{
    ObjectFactory *pFactory = GetObjectFactory();
    if (pSource == nullptr || pFactory == nullptr) return nullptr;
    Object *p = pFactory->CreateObject(pSource->GetType(), 0);
    if (p) p->Copy(*pSource, true);
    return AddCreatedObject(p);
}

// Starts from a dummy and lets the model's default object overwrite it. With a null model, or one
// without a default object, the plain dummy is added.
Object *Scene::CreateObject( ObjectModel *pModel )
{
    ObjectFactory *pFactory = GetObjectFactory();
    if (pFactory == nullptr) return nullptr;
    Object *p = pFactory->CreateObject(uint32_t(Object::kTypeDummy), 0);
    if (p && pModel)
        if (const Object *pDefault = pModel->GetDefaultObject()) p->Copy(*pDefault, true);
    return AddCreatedObject(p);
}

bool Scene::RemoveObject( Object *pObject, bool bRemoveSubObjects )
{
    if (pObject == nullptr) return false;
    // The identifier alone is not enough: an object of another scene can carry the same number, so
    // the entry must also point to this very object.
    Object **pEntry = aObjects.Get(pObject->GetID());
    if (pEntry == nullptr || *pEntry != pObject)
    {
        Log::WarningF(0, "Trying to remove an object which is not in the scene (ID:%x)", pObject->GetID());
        return false;
    }
    // The object may live only through the scene's reference: hold it until the end.
    pObject->AddRef();
    if (const String *pTag = aObjectTags.Get(pObject))
    {
        // The text is copied first: pTag points into aObjectTags, and RemoveObjectTag erases that
        // entry while holding a reference to the string it was given.
        const String sTag = *pTag;
        RemoveObjectTag(sTag);
    }
    aObjects.Remove(pObject->GetID());
    ObjectTableChanged();
    aActiveSensors.Remove(pObject);                                 // the frame's sensor pass may still run
    if (ObjectGroupAttributes *g = pObject->GetGroupAttributes())
    {
        if (bRemoveSubObjects)
        {
            for (uint32_t i = 0; i < g->GetSubObjectCount(); ++i) RemoveObject(g->GetSubObjectAt(i), true);
        }
        else g->RemoveAllSubObjects(true);
    }
    if (pObject->GetScene()) pObject->SetScene(nullptr);           // will-change, unlinked, changed, released
    // Reads the object's creation serial, so it must come before the Release below, which may be
    // the last.
    RemoveFastAccessCacheForObject(pObject);
    pObject->Release();
    return true;
}

bool Scene::RemoveAllObjects( )
{
    // No particle job may still refer to an object that goes.
    if (GFXParticleSystemUpdater *pUpdater = Kernel::GetInstance()->GetParticleSystemUpdater()) pUpdater->Flush();
    // The table and the fast lists are emptied first, so that nothing reached from a release finds a
    // dead entry; each object then drops the scene's reference (at 0 it goes back to the pool).
    IntegerHashTable<Object *, kMemSceneObject> aOld;
    aOld.Copy(aObjects);
    aObjects.RemoveAll();
    ObjectTableChanged();
    aActiveSensors.RemoveAll(false);
    ClearFastAccessCacheForObject();
    for (uint32_t i = 0; i < aOld.GetCount(); ++i)
    {
        Object *p = *aOld.GetAt(i);
        if (p->GetScene() == this) p->SetScene(nullptr);
    }
    // A tag holds a reference of its own, so tagged objects live on through the loop above and may
    // go only here.
    RemoveAllObjectTags();
    // The camera reference is given back here too, so that a direct call loses no reference.
    SetActiveCamera(nullptr);
    iNextObjectID = 1;
    return true;
}

// Works in two passes, since RemoveObject takes entries out of aObjects and would shift the
// positions of a walk in progress. Only objects without a parent are gathered; their sub objects
// go with them through the true argument.
bool Scene::RemoveAllTemporaryObjects( )
{
    aScratchObjects.RemoveAll(false);
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        if (!p->HasParent() && p->IsTemporary()) aScratchObjects.Add(p);
    }
    bool bResult = true;
    // RemoveObject stands before bResult in the && so that one failure does not keep the later
    // objects from being removed.
    for (uint32_t i = 0; i < aScratchObjects.GetCount(); ++i)
        bResult = RemoveObject(aScratchObjects[i], true) && bResult;
    aScratchObjects.RemoveAll(false);
    return bResult;
}

// ------------------------------------------------------------------------------------------------
// Identifiers and walks

Object *Scene::GetObjectWithID( uint32_t iObjectID ) const
{
    Object *const *p = aObjects.Get(iObjectID);
    return p ? *p : nullptr;
}

// Searches backwards for the last space followed by an opening bracket and cuts there: "Box (2)"
// matches at position 3 and gives "Box", while "Box (1) (2)" loses only its last part. What stands
// in the brackets is not looked at. Names of one or two characters come back unchanged.
String Scene::GenerateValidObjectName( const String &sName )
{
    if (sName.IsEmpty()) return String("New Object");
    const uint32_t n = sName.GetLength();
    if (n <= 2) return sName;
    const char *p = sName.GetBuffer();
    for (uint32_t i = n - 1; i-- > 0; )
        if (p[i] == ' ' && p[i + 1] == '(') return sName.Left(i);
    return sName;
}

// Gaps are not filled: with identifiers 3, 7 and 12 the next one is 13.
void Scene::ComputeNextValidObjectID( )
{
    // The table is in ascending unsigned order: its last key is the largest.
    const uint32_t n = aObjects.GetCount();
    iNextObjectID = n ? *aObjects.GetKeyAt(n - 1) + 1 : 1;
}

// The table key is taken as the truth and the object's own identifier is set to match it. A
// repaired mismatch does not count as a failure, so with bRepair the result is true.
bool Scene::CheckIntegrity( bool bRepair )
{
    bool bResult = true;
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        const uint32_t iKey = *aObjects.GetKeyAt(i);
        if (p->GetID() == iKey) continue;
        if (bRepair)
        {
            p->SetID(iKey);
            Log::Warning(3, "Found bad object SceneID, problem corrected");
        }
        else
        {
            Log::Warning(3, "Found bad object SceneID, problem not corrected");
            bResult = false;
        }
    }
    return bResult;
}

void Scene::UpdateAllObjects( )
{
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        if (!p->HasParent()) p->Update(false);
    }
}

// The flag is cleared before OnDeactivate runs, so the handler already finds the object inactive.
void Scene::DeactivateAllObjects( )
{
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        if (!p->IsActive()) continue;
        p->SetActive(false);
        p->OnDeactivate();
    }
}

void Scene::ForceDistanceClippingHardUpdate( )
{
    if (pActiveCamera == nullptr) return;
    constexpr uint32_t kClippedKinds = Object::kTypeGroup | Object::kTypeLight | Object::kTypeSfx | Object::kTypeShape |
                                       Object::kTypeReflector | Object::kTypeProjector;
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        if (p->GetType() & kClippedKinds) UpdateDistanceClippingFromCamera(p);
    }
}

void Scene::UpdateObjectSector( Object *pObject )
{
    if (pSectorManager) pSectorManager->UpdateObject(pObject, nullptr);
}

void Scene::ForceUpdateAllObjectsSectors( )
{
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i) UpdateObjectSector(*aObjects.GetAt(i));
}

// Builds a model from the scene's top-level objects, leaving out temporary and edition-specific
// ones. Several objects become copies inside a group model; a single one gets the model attached
// to itself and stays in the scene. The caller owns the reference to the returned model.
ObjectModel *Scene::CreateObjectModel( ) const
{
    Array<Object *, 0> aTaken;
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        if (!p->IsTemporary() && !p->IsEditionSpecific() && !p->HasParent()) aTaken.Add(p);
    }
    ObjectModelFactory *pModels = GetObjectModelFactory();
    if (aTaken.IsEmpty())
    {
        Log::Warning(1, "Cannot create an empty object model");
        return nullptr;
    }
    if (aTaken.GetCount() > 1)
    {
        ObjectModel *pModel = pModels ? pModels->CreateObjectModel(Object::kTypeGroup) : nullptr;
        Object *pDefault = pModel ? pModel->GetDefaultObject() : nullptr;
        ObjectGroupAttributes *g = pDefault ? pDefault->GetGroupAttributes() : nullptr;
        ObjectFactory *pFactory = GetObjectFactory();
        if (g == nullptr || pFactory == nullptr)
        {
            // Only the model needs giving back here, because pDefault and g were reached through
            // it.
            if (pModel) pModel->Release();
            Log::Warning(1, "Cannot create object model : unknown reason");
            return nullptr;
        }
        // The group takes copies: adding the scene's own objects to a group outside the scene
        // would take them out of the scene.
        for (Object *p : aTaken)
        {
            Object *pCopy = pFactory->CreateObject(p, 0);
            if (pCopy == nullptr) continue;
            g->AddSubObject(pCopy, true);
            pCopy->Release();
        }
        return pModel;
    }
    Object *p = aTaken[0];
    if (p->HasModel())
    {
        Log::Warning(1, "Cannot create an object model for an object that already have one");
        return nullptr;
    }
    ObjectModel *pModel = pModels ? pModels->CreateObjectModel(p->GetType()) : nullptr;
    if (pModel == nullptr) return nullptr;
    p->SetModel(pModel);
    if (!pModel->UpdateDefaultObject(p))
    {
        // SetModel already linked the object to the model, so the link is undone before the model
        // is released.
        p->DetachModel();
        pModel->Release();
        return nullptr;
    }
    return pModel;                                                  // the creation reference, for the caller
}

// Walks the same selection twice: the first walk averages the centres, the second extends the
// sphere by each object's own. Centres at x = 0 and x = 10 put the centre at 5. An empty selection
// returns the sphere as constructed.
Sphere Scene::ComputeBoundingSphere( uint32_t iType, bool bExcludeActiveCamera )
{
    Sphere oResult;
    UpdateAllObjects();
    const Object *pSkip = bExcludeActiveCamera ? pActiveCamera : nullptr;
    SceneObjectIterator it(this);
    Vector3 vSum(0.0f);
    uint32_t n = 0;
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
    {
        if (p == pSkip) continue;
        vSum += p->GetBoundingSphere().GetCenter();
        ++n;
    }
    if (n == 0) return oResult;
    // The divisor counts the objects summed: a skipped camera is left out of both.
    oResult.SetCenter(vSum * (1.0f / float(n)));
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
        if (p != pSkip) oResult.Extend(p->GetBoundingSphere());
    return oResult;
}

// ------------------------------------------------------------------------------------------------
// Tags

bool Scene::AddObjectTag( const String &sTag, uint32_t iObjectID )
{
    // Two maps are kept in step, tag to object and object to tag. Asking again for a tag the
    // object already has succeeds without a change; a tag held by another object is refused.
    if (Object **pTagged = aTaggedObjects.Get(sTag))
    {
        if ((*pTagged)->GetID() == iObjectID) return true;
        Log::WarningF(1, "Tag '%s' already in use", sTag.GetSafeBuffer());
        return false;
    }
    Object *pObject = GetObjectWithID(iObjectID);
    if (pObject == nullptr) return false;
    // The maps together hold one reference per tagged object. When an old tag is replaced, its
    // reference passes to the new one, so AddRef runs only for an object that had no tag.
    bool bHadTag = false;
    if (const String *pOld = aObjectTags.Get(pObject))
    {
        aTaggedObjects.Remove(*pOld);
        aObjectTags.Remove(pObject);
        bHadTag = true;
    }
    if (!aTaggedObjects.Add(sTag, pObject)) return false;
    if (!aObjectTags.Add(pObject, sTag))
    {
        aTaggedObjects.Remove(sTag);
        // With the old tag already taken out and the new one not stored, the object has no tag
        // left, so the old tag's reference goes.
        if (bHadTag) pObject->Release();
        return false;
    }
    if (!bHadTag) pObject->AddRef();
    return true;
}

// Release comes last because the tag may hold the final reference, and pObject is still needed as
// a key before it. An unknown tag is ignored.
void Scene::RemoveObjectTag( const String &sTag )
{
    Object **pTagged = aTaggedObjects.Get(sTag);
    if (pTagged == nullptr) return;
    Object *pObject = *pTagged;
    aTaggedObjects.Remove(sTag);
    aObjectTags.Remove(pObject);
    pObject->Release();
}

// The objects are gathered first and released only when both maps are empty, so a release that
// destroys one leaves no entry pointing to it.
void Scene::RemoveAllObjectTags( )
{
    Array<Object *, 0> aTagged;
    for (uint32_t i = 0; i < aTaggedObjects.GetCount(); ++i) aTagged.Add(*aTaggedObjects.GetAt(i));
    aTaggedObjects.RemoveAll();
    aObjectTags.RemoveAll();
    for (Object *p : aTagged) p->Release();
}

Object *Scene::GetTaggedObject( const String &sTag ) const
{
    Object *const *p = aTaggedObjects.Get(sTag);
    return p ? *p : nullptr;
}

// ------------------------------------------------------------------------------------------------
// Fast access lists

void Scene::UpdateFastAccessCacheForObject( Object *pObject )
{
    if (pObject == nullptr) return;
    const uint64_t iKey = pObject->GetCreationSerial();
    const uint32_t iType = pObject->GetType(), iFlags = pObject->GetStatusFlags();
    // The first lists follow the type bits, list k for bit k; the controller lists follow the
    // status flags, counted from kFastListAI. An object can stand in several lists. Since this
    // both adds and removes, it can be called again after the flags have changed.
    for (uint32_t k = 0; k < kFastListCount; ++k)
    {
        const bool bIn = k < Object::kAttributeKindCount ? (iType & (1u << k)) != 0
                                                         : (iFlags & kControllerListFlags[k - kFastListAI]) != 0;
        // Removal is tried only when the serial could be in the list. With a last key of 50,
        // serial 51 is skipped without a search, while serial 30 is looked for.
        ObjectList &l = aFastLists[k];
        if (bIn) l.Add(iKey, pObject);                              // a present object stays as it is
        // Keys ascend: one above the last cannot be present (new objects, as when a scene loads)
        else if (l.GetCount() != 0 && !(*l.GetKeyAt(l.GetCount() - 1) < iKey)) l.Remove(iKey);
    }
}

// Tries each list without asking the type or the flags, which may have changed since the object
// was filed.
void Scene::RemoveFastAccessCacheForObject( Object *pObject )
{
    if (pObject == nullptr) return;
    const uint64_t iKey = pObject->GetCreationSerial();
    for (ObjectList &l : aFastLists) l.Remove(iKey);
}

void Scene::ClearFastAccessCacheForObject( )
{
    for (ObjectList &l : aFastLists) l.RemoveAll();
}

}} // namespace Corvane::EngineCore
