/*
 * Implements the scene object: a reference-counted node that is made of optional attributes and
 * controllers, takes its defaults from a model and sits in a tree through its parent. iType and
 * iStatusFlags mirror which parts exist, so creation and destruction change flag and pointer
 * together and then refresh the scene's cache. Update runs down the tree, refreshing transforms
 * first, then notifying the parts, then rebuilding the bounding volumes. Changes of parent, scene
 * or model are announced to the parts through the On... methods. Being in a parent or a scene
 * holds a reference, so leaving one may end the object's life.
 */
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectKeyTable.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// Each value is both the index into apAttributes and the bit number in iType: kShape is 4, so its
// attributes sit in slot 4 and are announced by bit 0x10. Reordering the list would break that
// match with the kType masks.
enum Kind : uint32_t { kCamera, kGroup, kLight, kSfx, kShape, kSensor, kOccluder, kCollider, kReflector, kProjector };

// The attributes that may give the object its box, in the order they are asked.
constexpr uint32_t kBoxOrder[] = { kShape, kOccluder, kGroup, kSensor, kLight, kReflector, kProjector, kSfx };

// The cast back to the concrete type gives Memory::Delete a pointer of the same type that
// NewAttributes allocated.
template<class T> void DeleteAs( ObjectAttributes *p ) { T *q = static_cast<T *>(p); Memory::Delete(q); }

// Counterpart of NewAttributes: both switches must pair the same kind with the same class. The
// default branch handles kProjector, so iKind has to be a valid kind.
void DeleteAttributes( uint32_t iKind, ObjectAttributes *p )
{
    switch (iKind)
    {
        case kCamera:    DeleteAs<ObjectCameraAttributes>(p); break;
        case kGroup:     DeleteAs<ObjectGroupAttributes>(p); break;
        case kLight:     DeleteAs<ObjectLightAttributes>(p); break;
        case kSfx:       DeleteAs<ObjectSfxAttributes>(p); break;
        case kShape:     DeleteAs<ObjectShapeAttributes>(p); break;
        case kSensor:    DeleteAs<ObjectSensorAttributes>(p); break;
        case kOccluder:  DeleteAs<ObjectOccluderAttributes>(p); break;
        case kCollider:  DeleteAs<ObjectColliderAttributes>(p); break;
        case kReflector: DeleteAs<ObjectReflectorAttributes>(p); break;
        default:         DeleteAs<ObjectProjectorAttributes>(p); break;
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Lifetime and references

Object::~Object( )
{
    // The key stops resolving before anything of the object is torn down.
    ObjectKeyTable::Unregister(GetKey());
    if (pModel)
    {
        // The member is cleared before the reference is dropped, so the attributes notified below
        // already find the object without a model. A default object took no reference on its own
        // model in SetModel and therefore gives none back.
        ObjectModel *pOld = pModel;
        pModel = nullptr;
        if (pOld->GetDefaultObject() != this) pOld->Release();
        oTransform.Invalidate();
        OnModelChanged();
    }
    // False skips the bounding volume update, which would be wasted on an object that is going
    // away.
    DestroyAttributes(kTypeAny, false);
    RemoveAllLinkedResources();
    DestroyAIController();
    DestroyAnimController();
    DestroyNAVController();
    DestroyDYNController();
    DestroySoundController();
    DestroyEditionData();
    aLinkedResources.RemoveAll(true);
}

// Adds no reference of its own; a caller that keeps the object has to call AddRef.
Object *Object::FindByKey( uint32_t iKey )
{
    return static_cast<Object *>(ObjectKeyTable::Find(iKey));
}

// Release allows for a null result and then deletes the object without a factory.
ObjectFactory *Object::GetFactory( )
{
    return Kernel::GetInstance()->GetObjectFactory();
}

void Object::Release( )
{
    // Only the call that brings the count to zero goes on to dispose of the object.
    if (--iRefCount != 0) return;
    // The factory takes the object back into its pool slot, or frees a heap object. Nothing of this
    // object may be touched afterwards: the slot already holds a fresh object.
    if (ObjectFactory *pFactory = GetFactory())
    {
        pFactory->RemoveObject(this);
        return;
    }
    ObjectFactory::DeleteDetached(this);
}

// ------------------------------------------------------------------------------------------------
// Queries

bool Object::IsKindOf( uint32_t iMask ) const
{
    // The two special masks are handled before the bit test. kTypeAny accepts every object, while
    // kTypeDummy demands that the whole type equals it, so an object that has gained attributes no
    // longer matches. Other masks need just one common bit.
    if (iMask == kTypeAny) return true;
    if (iMask == kTypeDummy) return iType == kTypeDummy;
    return (iType & iMask) != 0;
}

// False without a parent, even for kTypeAny, so that mask can be used to ask whether there is a
// parent at all.
bool Object::IsParentKindOf( uint32_t iMask ) const
{
    const Object *p = GetParent();
    if (p == nullptr) return false;
    return iMask == kTypeAny || p->IsKindOf(iMask);
}

// An object without a model has nothing to wait for and counts as ready.
bool Object::IsReady( ) const
{
    return pModel == nullptr || pModel->IsReady();
}

// Names the parts that RunOneFrame advances: four of the controllers and the sfx attributes. The
// DYN controller is not stepped there, so having one does not make an object runnable. A new part
// stepped in RunOneFrame belongs here too.
bool Object::IsRunnable( ) const
{
    constexpr uint32_t kRunnableControllers = kStatusHasAIController | kStatusHasAnimController | kStatusHasNAVController | kStatusHasSoundController;
    return (iType & kTypeSfx) != 0 || (iStatusFlags & kRunnableControllers) != 0;
}

// Looks at this object first and then at each ancestor up to the root, so a flag set on a group
// holds for its whole subtree.
bool Object::ChainHasStatus( uint32_t iFlag ) const
{
    for (const Object *p = this; p; p = p->GetParent())
        if (p->iStatusFlags & iFlag) return true;
    return false;
}

// The reverse of ChainHasStatus: the flag must be set on every link of the chain. One hidden
// ancestor hides the object although its own flag stays set.
bool Object::IsVisible( ) const
{
    for (const Object *p = this; p; p = p->GetParent())
        if (!(p->iStatusFlags & kStatusVisible)) return false;
    return true;
}

bool Object::IsReflectable( ) const { return !ChainHasStatus(kStatusNotReflectable); }
bool Object::IsRefractable( ) const { return !ChainHasStatus(kStatusNotRefractable); }

float Object::DistTo( const Vector3 &p ) const
{
    return std::sqrt(SqrDistTo(p));
}

// The sphere is tested first and the box only if the sphere passes. Both are the stored volumes,
// so the answer is as current as the last bounding volume update.
bool Object::IsInFrustum( const Frustum &f ) const
{
    return f.IntersectFast(oBoundingSphere) && f.IntersectFast(oBoundingBox);
}

// The static casts in these getters hold because CreateAttributes fills slot k only with what
// NewAttributes(k) returned. DestroyAttributes sets the slot back to null, so callers must check
// the result.
ObjectCameraAttributes    *Object::GetCameraAttributes   ( ) const { return static_cast<ObjectCameraAttributes *>(apAttributes[kCamera]); }
ObjectGroupAttributes     *Object::GetGroupAttributes    ( ) const { return static_cast<ObjectGroupAttributes *>(apAttributes[kGroup]); }
ObjectLightAttributes     *Object::GetLightAttributes    ( ) const { return static_cast<ObjectLightAttributes *>(apAttributes[kLight]); }
ObjectSfxAttributes       *Object::GetSfxAttributes      ( ) const { return static_cast<ObjectSfxAttributes *>(apAttributes[kSfx]); }
ObjectShapeAttributes     *Object::GetShapeAttributes    ( ) const { return static_cast<ObjectShapeAttributes *>(apAttributes[kShape]); }
ObjectSensorAttributes    *Object::GetSensorAttributes   ( ) const { return static_cast<ObjectSensorAttributes *>(apAttributes[kSensor]); }
ObjectOccluderAttributes  *Object::GetOccluderAttributes ( ) const { return static_cast<ObjectOccluderAttributes *>(apAttributes[kOccluder]); }
ObjectColliderAttributes  *Object::GetColliderAttributes ( ) const { return static_cast<ObjectColliderAttributes *>(apAttributes[kCollider]); }
ObjectReflectorAttributes *Object::GetReflectorAttributes( ) const { return static_cast<ObjectReflectorAttributes *>(apAttributes[kReflector]); }
ObjectProjectorAttributes *Object::GetProjectorAttributes( ) const { return static_cast<ObjectProjectorAttributes *>(apAttributes[kProjector]); }

// ------------------------------------------------------------------------------------------------
// State and links

void Object::SetToBeDeleted( bool b )
{
    // Only runtime objects can be marked. For others the bit is cleared, even when b is true.
    SetBit(iState, kStateToBeDeleted, b && IsRuntime());
}

void Object::SetNeverActive( bool b, bool bRecursive )
{
    SetBit(iStatusFlags, kStatusNeverActive, b);
    if (!bRecursive) return;
    // Without group attributes there are no sub-objects, and the recursion ends here.
    if (const ObjectGroupAttributes *pGroup = GetGroupAttributes())
        for (uint32_t i = 0; i < pGroup->GetSubObjectCount(); ++i) pGroup->GetSubObjectAt(i)->SetNeverActive(b, true);
}

// Links the transform to a joint of the parent's skeleton, or unlinks it with kNoSkeletonJoint.
// The parent is read through GetParent, so an existing link must be undone before pParent changes.
void Object::SetTransformLinkedToParentSkeletonJoint( uint32_t iJoint )
{
    if (iJoint == iLinkedSkeletonJoint) return;
    // The transform moves from the old joint's bound transforms to the new joint's in the parent's
    // skinning data (when the parent is a shape with a skinned mesh instance).
    const Object *pParentObject = GetParent();
    // Each step yields null if the one before it did, so a parent that is missing, is no shape or
    // has no mesh instance ends with pSkinning null.
    const ObjectShapeAttributes *pShape = (pParentObject && (pParentObject->GetType() & kTypeShape)) ? pParentObject->GetShapeAttributes() : nullptr;
    const GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
    GFXSkinningData *pSkinning = pInstance ? pInstance->GetSkinningData() : nullptr;
    if (pSkinning && pSkinning->GetSkeleton())
    {
        const GFXSkeleton *pSkeleton = pSkinning->GetSkeleton();
        uint8_t iIndex = 0;
        // Joints are stored by identifier and turned into the skeleton's 8-bit index here. Going
        // from joint A to joint B removes &oTransform from A's entry and adds it to B's; an
        // identifier the skeleton does not know is passed over.
        if (iLinkedSkeletonJoint != kNoSkeletonJoint && pSkeleton->GetJointIndex(iLinkedSkeletonJoint, iIndex))
            pSkinning->RemoveJointBoundTransform(iIndex, &oTransform);
        if (iJoint != kNoSkeletonJoint && pSkeleton->GetJointIndex(iJoint, iIndex))
            pSkinning->AddJointBoundTransform(iIndex, &oTransform);
    }
    // Recorded even if no skeleton was found, so the link and its status flag always agree with
    // each other.
    iLinkedSkeletonJoint = iJoint;
    SetBit(iStatusFlags, kStatusLinkedToParentSkeletonJoint, iJoint != kNoSkeletonJoint);
}

// Starts at the parent of p, so an object is not its own ancestor.
bool Object::IsAncestorOf( const Object *p ) const
{
    if (p == nullptr) return false;
    for (const Object *q = p->GetParent(); q; q = q->GetParent())
        if (q == this) return true;
    return false;
}

uint32_t Object::GetChildCount( ) const
{
    const ObjectGroupAttributes *pGroup = GetGroupAttributes();
    return pGroup ? pGroup->GetSubObjectCount() : 0;
}

// Null for an index past the end or an object without group attributes, so callers need no
// separate check for a group.
Object *Object::GetChildAt( uint32_t i ) const
{
    const ObjectGroupAttributes *pGroup = GetGroupAttributes();
    return (pGroup && i < pGroup->GetSubObjectCount()) ? pGroup->GetSubObjectAt(i) : nullptr;
}

void Object::SetParent( Object *pNewParent, bool bKeepGlobal )
{
    if (pNewParent == GetParent()) return;
    // Must come before pParent changes: the unlinking looks up the skinning data through the old
    // parent.
    if (IsTransformLinkedToParentSkeletonJoint()) SetTransformLinkedToParentSkeletonJoint(kNoSkeletonJoint);
    pParent = pNewParent;
    if (pNewParent)
    {
        // The place under a parent holds one reference, which the branch for a null parent gives
        // back.
        AddRef();
        iStatusFlags |= kStatusHasParent;
        oTransform.SetParent(&pNewParent->oTransform, bKeepGlobal);
        OnParentChanged();
        return;
    }
    iStatusFlags &= ~kStatusHasParent;
    oTransform.SetParent(nullptr, bKeepGlobal);
    OnParentChanged();
    // Comes last because it may drop the final reference, after which no member may be touched.
    Release();
}

// Detaches without the early return of SetParent and drops the parent's reference unconditionally,
// so it must be called only on an object that has a parent.
void Object::UnlinkFromParent( bool bKeepGlobal )
{
    SetTransformLinkedToParentSkeletonJoint(kNoSkeletonJoint);
    iStatusFlags &= ~kStatusHasParent;
    pParent = nullptr;
    oTransform.SetParent(nullptr, bKeepGlobal);
    OnParentChanged();
    Release();
}

void Object::SetScene( Scene *pNewScene )
{
    if (pNewScene == pScene) return;
    // Runs while pScene is still the old scene, so parts can sign off from it; OnSceneChanged
    // below runs with the new one in place.
    OnSceneWillChange();
    pScene = pNewScene;
    if (pNewScene)
    {
        AddRef();
        OnSceneChanged();
        return;
    }
    OnSceneChanged();
    // The scene's reference goes after the notification, since this call may end the object.
    Release();
}

// Swaps the model and its reference. A model's default object takes none, because a count held
// from inside would keep the model from ever reaching zero. The transform is only invalidated here
// and is recomputed by the next Update.
bool Object::SetModel( ObjectModel *p )
{
    if (p == pModel) return true;
    if (pModel && pModel->GetDefaultObject() != this) pModel->Release();
    pModel = p;
    if (p && p->GetDefaultObject() != this) p->AddRef();
    oTransform.Invalidate();
    OnModelChanged();
    return true;
}

void Object::DetachModel( )
{
    if (pModel) SetModel(nullptr);
}

// Takes flags, distances, attributes, controllers and linked resources over from the model's
// default object. Placement, parent and scene stay as they are. Returns false without changes if
// there is no model or no default object.
bool Object::UpdateFromModel( )
{
    const Object *pDefault = pModel ? pModel->GetDefaultObject() : nullptr;
    if (pDefault == nullptr) return false;
    CopyStatusFlags(*pDefault);
    fActivationDistanceIn   = pDefault->fActivationDistanceIn;
    fActivationDistanceOut  = pDefault->fActivationDistanceOut;
    fClippingDistanceIn     = pDefault->fClippingDistanceIn;
    fClippingDistanceOut    = pDefault->fClippingDistanceOut;
    fClippingFadeTime       = pDefault->fClippingFadeTime;
    CopyAttributes(*pDefault);
    CopyControllers(*pDefault);
    CopyLinkedResources(*pDefault);
    // The copies above leave the bounding volumes alone, so a forced update rebuilds them and
    // tells the parts and sub-objects.
    return Update(true);
}

// ------------------------------------------------------------------------------------------------
// Attributes and controllers

ObjectAttributes *Object::NewAttributes( uint32_t iKind )
{
    switch (iKind)
    {
        case kCamera:    return Memory::New<ObjectCameraAttributes>();
        case kGroup:     return Memory::New<ObjectGroupAttributes>();
        case kLight:     return Memory::New<ObjectLightAttributes>();
        case kSfx:       return Memory::New<ObjectSfxAttributes>();
        case kShape:     return Memory::New<ObjectShapeAttributes>();
        case kSensor:    return Memory::New<ObjectSensorAttributes>();
        case kOccluder:  return Memory::New<ObjectOccluderAttributes>();
        case kCollider:  return Memory::New<ObjectColliderAttributes>();
        case kReflector: return Memory::New<ObjectReflectorAttributes>();
        case kProjector: return Memory::New<ObjectProjectorAttributes>();
        default:         return nullptr;
    }
}

// Called after each change of attributes or controllers; does nothing for an object outside a
// scene.
void Object::UpdateSceneCache( )
{
    if (pScene) pScene->UpdateFastAccessCacheForObject(this);
}

// Adds the kinds in iMask that are not there yet: a mask of 0x12 asks for bits 1 and 4, group and
// shape. Existing attributes are kept with their contents. A kind that cannot be allocated is left
// out and its bit stays clear, yet the result is still true.
bool Object::CreateAttributes( uint32_t iMask, bool bUpdateBoundingVolumes )
{
    for (uint32_t k = 0; k < kAttributeKindCount; ++k)
    {
        const uint32_t iBit = 1u << k;
        if (!(iMask & iBit) || (iType & iBit)) continue;
        ObjectAttributes *p = NewAttributes(k);
        if (p == nullptr) continue;
        // Bit and slot are both set before SetObject, so the new attributes meet an owner that
        // already lists them.
        iType |= iBit;
        apAttributes[k] = p;
        p->SetObject(this);
    }
    UpdateSceneCache();
    if (bUpdateBoundingVolumes) UpdateBoundingVolumesInternal();
    return true;
}

void Object::DestroyAttributes( uint32_t iMask, bool bUpdateBoundingVolumes )
{
    for (uint32_t k = 0; k < kAttributeKindCount; ++k)
    {
        const uint32_t iBit = 1u << k;
        if (!(iMask & iBit) || !(iType & iBit)) continue;
        if (ObjectAttributes *p = apAttributes[k])
        {
            // The slot is emptied before the deletion, so nothing called from the destructor can
            // reach the dying attributes through the object. The type bit falls only afterwards;
            // UpdateBoundingVolumesInternal copes with that state by checking the pointer as well
            // as the bit.
            apAttributes[k] = nullptr;
            DeleteAttributes(k, p);
        }
        iType &= ~iBit;
    }
    UpdateSceneCache();
    if (bUpdateBoundingVolumes) UpdateBoundingVolumesInternal();
}

// Repairs a type bit that has no attributes behind it. DestroyAttributes finds the slot null,
// deletes nothing and just clears the bit, then refreshes cache and volumes.
bool Object::CheckIntegrity( bool )
{
    for (uint32_t k = 0; k < kAttributeKindCount; ++k)
        if ((iType & (1u << k)) && apAttributes[k] == nullptr) DestroyAttributes(1u << k, true);
    return true;
}

namespace {

// Shared by the controllers that learn their owner through SetObject. The pointer is overwritten,
// so the slot is expected to be empty, as CopyControllers makes sure. On failure the flag is
// cleared, to keep it in step with the null pointer.
template<class T> bool CreateController( Object *pOwner, T *&p, uint32_t &iStatusFlags, uint32_t iFlag )
{
    p = Memory::New<T>();
    if (p == nullptr)
    {
        iStatusFlags &= ~iFlag;
        return false;
    }
    iStatusFlags |= iFlag;
    p->SetObject(pOwner);
    return true;
}

template<class T> void DestroyController( T *&p, uint32_t &iStatusFlags, uint32_t iFlag )
{
    if (p) Memory::Delete(p);
    iStatusFlags &= ~iFlag;
}

} // namespace

// Does not go through CreateController because the AI controller gets its owner in the
// constructor.
bool Object::CreateAIController( )
{
    oAIController.p = Memory::New<AIController>(this, nullptr);
    SetBit(iStatusFlags, kStatusHasAIController, oAIController.p != nullptr);
    if (oAIController.p == nullptr) return false;
    UpdateSceneCache();
    return true;
}

bool Object::CreateAnimController( )
{
    if (!CreateController(this, pAnimController, iStatusFlags, kStatusHasAnimController)) return false;
    UpdateSceneCache();
    return true;
}

bool Object::CreateNAVController( )
{
    if (!CreateController(this, pNAVController, iStatusFlags, kStatusHasNAVController)) return false;
    UpdateSceneCache();
    return true;
}

bool Object::CreateDYNController( )
{
    if (!CreateController(this, pDYNController, iStatusFlags, kStatusHasDYNController)) return false;
    UpdateSceneCache();
    return true;
}

bool Object::CreateSoundController( )
{
    if (!CreateController(this, pSoundController, iStatusFlags, kStatusHasSoundController)) return false;
    UpdateSceneCache();
    return true;
}

void Object::DestroyAIController( )
{
    DestroyController(oAIController.p, iStatusFlags, kStatusHasAIController);
    UpdateSceneCache();
}

void Object::DestroyAnimController( )
{
    DestroyController(pAnimController, iStatusFlags, kStatusHasAnimController);
    UpdateSceneCache();
}

void Object::DestroyNAVController( )
{
    // The controller is reset and its node list emptied while the object still points to it,
    // before it is deleted.
    if (pNAVController)
    {
        pNAVController->Reinit();
        pNAVController->ClearNodeList();
    }
    DestroyController(pNAVController, iStatusFlags, kStatusHasNAVController);
    UpdateSceneCache();
}

void Object::DestroyDYNController( )
{
    DestroyController(pDYNController, iStatusFlags, kStatusHasDYNController);
    UpdateSceneCache();
}

void Object::DestroySoundController( )
{
    DestroyController(pSoundController, iStatusFlags, kStatusHasSoundController);
    UpdateSceneCache();
}

// ------------------------------------------------------------------------------------------------
// Linked resources

void Object::AddLinkedResource( Resource *p )
{
    // A resource is listed at most once, so it carries one reference per object however often it
    // is added. The reference is taken only after the list has accepted the entry; a failed Add
    // leaves the count untouched.
    if (p == nullptr || aLinkedResources.Contains(p)) return;
    if (aLinkedResources.Add(p) == Array<Resource *, kMemSceneObject>::kInvalidIndex) return;
    p->AddRef();
}

void Object::RemoveLinkedResource( Resource *p )
{
    uint32_t i;
    if (p == nullptr || !aLinkedResources.Search(p, i)) return;
    // The entry goes before the reference does, so the list never holds a resource that may
    // already be gone.
    aLinkedResources.RemoveAt(i);
    p->Release();
}

void Object::RemoveLinkedResourceAt( uint32_t i )
{
    if (i >= aLinkedResources.GetCount()) return;
    Resource *p = aLinkedResources[i];
    aLinkedResources.RemoveAt(i);
    if (p) p->Release();
}

void Object::RemoveAllLinkedResources( )
{
    // Reads the list afresh on each turn instead of counting, so it stays correct if a Release
    // changes the list. Taking from the end avoids shifting the remaining entries.
    while (!aLinkedResources.IsEmpty())
    {
        Resource *p = aLinkedResources.GetLast();
        aLinkedResources.RemoveLast();
        if (p) p->Release();
    }
}

// ------------------------------------------------------------------------------------------------
// Bounding volumes

void Object::UpdateBoundingVolumesInternal( )
{
    // Builds the box as the union of what the attributes report. The first kind in kBoxOrder that
    // gives a box sets it, later ones extend it: (0,0,0)-(1,1,1) joined with (2,0,0)-(3,1,1)
    // becomes (0,0,0)-(3,1,1). Camera and collider are not in the list and have no influence.
    bool bHaveBox = false;
    for (uint32_t k : kBoxOrder)
    {
        // The type mask says which attributes exist without touching their pointers.
        if (!(iType & (1u << k))) continue;
        const ObjectAttributes *p = apAttributes[k];
        if (p == nullptr) continue;
        Box b(Vector3(0.0f), Vector3(0.0f));
        // Starting from a zero box lets the union below recognise attributes that left it
        // untouched; joining such a box would stretch the result to the origin.
        const bool bGiven = p->ComputeBoundingBox(b);
        if (!bHaveBox)
        {
            if (!bGiven) continue;
            oBoundingBox = b;
            bHaveBox = true;
        }
        else if (!b.IsZero())
        {
            oBoundingBox.min.Set(std::min(oBoundingBox.min.x, b.min.x), std::min(oBoundingBox.min.y, b.min.y), std::min(oBoundingBox.min.z, b.min.z));
            oBoundingBox.max.Set(std::max(oBoundingBox.max.x, b.max.x), std::max(oBoundingBox.max.y, b.max.y), std::max(oBoundingBox.max.z, b.max.z));
        }
    }
    if (!bHaveBox || oBoundingBox.IsZero())
    {
        // Without a usable box the object gets a unit cube around its global position, so it never
        // ends up without extent. At (10,0,0) that is (9.5,-0.5,-0.5) to (10.5,0.5,0.5), with a
        // sphere radius of about 0.866, half the diagonal.
        const Vector3 t = oTransform.GetTranslation(Transform::kGlobalSpace);
        oBoundingBox = Box(t - Vector3(0.5f), t + Vector3(0.5f));
    }
    const Vector3 c = (oBoundingBox.min + oBoundingBox.max) * 0.5f;
    oBoundingSphere.SetCenter(c);
    oBoundingSphere.SetRadius((oBoundingBox.max - oBoundingBox.min).Length() * 0.5f);
    // The distance of the sphere's centre from the origin, not from a camera.
    fSphereCenterDistance = c.Length();
    iState &= ~kStateBoundingVolumesOutOfDate;
    // The sector manager is told last, once box, sphere and state bit are all current.
    if (pScene)
        if (SceneSectorManager *pSectors = pScene->GetSectorManager()) pSectors->UpdateObject(this, nullptr);
}

// Only marks; the work is left to UpdateBoundingVolumes or Update. The upward pass does not go
// down again and the downward pass does not go up, so siblings stay untouched and the recursion
// cannot bounce between parent and child.
void Object::InvalidateBoundingVolumesInternal( bool bUpwards, bool bDownwards )
{
    iState |= kStateBoundingVolumesOutOfDate;
    if (bUpwards)
        if (Object *p = GetParent()) p->InvalidateBoundingVolumesInternal(true, false);
    if (bDownwards)
        for (uint32_t i = 0, n = GetChildCount(); i < n; ++i) GetChildAt(i)->InvalidateBoundingVolumesInternal(false, true);
}

void Object::UpdateBoundingVolumes( )
{
    // Sub-objects go first, so they are current by the time their group is asked for its box.
    for (uint32_t i = 0, n = GetChildCount(); i < n; ++i) GetChildAt(i)->UpdateBoundingVolumes();
    if (!AreBoundingVolumesUpToDate()) UpdateBoundingVolumesInternal();
}

// ------------------------------------------------------------------------------------------------
// Notifications

void Object::OnModelChanged( )
{
    for (ObjectAttributes *p : apAttributes)
        if (p) p->OnObjectModelChanged();
}

void Object::OnParentChanged( )
{
    // The transform is recomputed at once instead of waiting for Update, because the volumes and
    // the attributes notified below need the placement under the new parent.
    oTransform.Invalidate();
    oTransform.Update();
    UpdateBoundingVolumesInternal();
    for (ObjectAttributes *p : apAttributes)
        if (p) p->OnObjectParentChanged();
}

void Object::OnSceneWillChange( )
{
    for (ObjectAttributes *p : apAttributes)
        if (p) p->OnObjectSceneWillChange();
    // The NAV controller is reset here, before the scene changes, whereas the other controllers
    // are reset in OnSceneChanged, once the new scene is set.
    if (pNAVController) pNAVController->Reinit();
}

void Object::OnSceneChanged( )
{
    for (ObjectAttributes *p : apAttributes)
        if (p) p->OnObjectSceneChanged();
    // The AI instances rebuild their variable mappings and initialise again on their next run.
    if (oAIController.p) oAIController.p->Reinit();
    if (pDYNController) pDYNController->Reinit();
    if (pSoundController) pSoundController->Reinit();
}

// ------------------------------------------------------------------------------------------------
// Frame

void Object::RunOneFrame( float fTime, const Object *pCamera )
{
    // Navigation is skipped for steps of 1e-6 or less; the other parts are run even when no time
    // has passed.
    if (pNAVController && fTime > 1e-6f) pNAVController->RunOneFrame(fTime);
    if (pSoundController) pSoundController->RunOneFrame(fTime);
    if (pAnimController) pAnimController->RunOneFrame(fTime, pCamera, false);
    if (oAIController.p) oAIController.p->RunOneFrame(fTime);
    if (ObjectAttributes *p = apAttributes[kSfx]) p->OnObjectRunOneFrame(fTime);
}

void Object::OnActivate( )
{
    // Only the AI controller, the sounds and the collider react to activation. OnDeactivate
    // mirrors this list and has to be kept in step with it.
    if (oAIController.p) oAIController.p->OnObjectActivate();
    if (pSoundController) pSoundController->AutoPauseAllSounds(false);
    if (ObjectAttributes *p = apAttributes[kCollider]) p->OnObjectActivate();
}

void Object::OnDeactivate( )
{
    if (oAIController.p) oAIController.p->OnObjectDeactivate();
    if (pSoundController) pSoundController->AutoPauseAllSounds(true);
    if (ObjectAttributes *p = apAttributes[kCollider]) p->OnObjectDeactivate();
}

// Fades the object by distance d. The cursor C runs from 0 to F while fading in and from 0 to -F
// while fading out. With F = 2 and dt = 0.5, a fully faded object (C = -2) coming within In gets C
// = 0.5 and opacity 0.25; a fully visible one (C = 2) passing Out gets C = -0.5 and opacity (2 -
// 0.5) / 2 = 0.75.
void Object::UpdateDistanceClipping( float d, float dt )
{
    if (!UseDistanceClipping()) return;
    const float In = fClippingDistanceIn, Out = fClippingDistanceOut, F = fClippingFadeTime;
    float &C = fClippingFadeCursor;
    if (F <= 1e-6f)
    {
        // Without a fade time the opacity switches at once. Between In and Out it keeps its last
        // value, so an object hovering near one limit does not flicker.
        if (d <= In) fClippingFadeOpacity = 1.0f;
        else if (d >= Out) fClippingFadeOpacity = 0.0f;
        return;
    }
    // A fade in starts from cursor 0 even when it interrupts a fade out, and the other way round;
    // between In and Out only a fade already under way goes on.
    if (d <= In)
    {
        // The fade in has finished and opacity already stands at 1.
        if (!(C < F)) return;
        C = std::min(F, std::max(0.0f, C) + dt);
    }
    else if (d >= Out)
    {
        if (!(C > -F)) return;
        C = std::max(-F, std::min(0.0f, C) - dt);
    }
    else if (C > 0.0f && C < F) C = std::min(F, C + dt);
    else if (C < 0.0f && C > -F) C = std::max(-F, C - dt);
    else return;
    fClippingFadeOpacity = (C >= 0.0f) ? C / F : (F + C) / F;
}

bool Object::Update( bool bForce )
{
    bool bChanged = bForce;
    if (bForce || oTransform.NeedsUpdate())
    {
        oTransform.Update();
        bChanged = true;
    }
    // Remembers whether this object itself changed, before the sub-objects are asked. Only that
    // forces them all: if just child A has moved, sibling B still gets Update(false), while A's
    // result makes this object notify its parts and rebuild its box around A.
    const bool bOwnChange = bChanged;
    for (uint32_t i = 0, n = GetChildCount(); i < n; ++i)
        if (GetChildAt(i)->Update(bOwnChange)) bChanged = true;
    if (bChanged)
    {
        // The parts are told first, so the box computed next reflects what they did in response.
        OnUpdate();
        UpdateBoundingVolumesInternal();
        return true;
    }
    // Handles volumes that were invalidated without any movement. The result stays false, so a
    // parent does not treat this as a change.
    if (!AreBoundingVolumesUpToDate()) UpdateBoundingVolumesInternal();
    return false;
}

// Climbs to the root and updates from there, so that ancestors' transforms are current before this
// object's own is computed.
bool Object::UpdateTopLevelParent( bool bForce )
{
    Object *p = this;
    while (p->HasParent()) p = p->pParent;
    return p->Update(bForce);
}

bool Object::IsUpToDate( bool bRecursive ) const
{
    if (oTransform.NeedsUpdate() || !AreBoundingVolumesUpToDate()) return false;
    if (bRecursive)
        for (uint32_t i = 0, n = GetChildCount(); i < n; ++i)
            if (!GetChildAt(i)->IsUpToDate(true)) return false;
    return true;
}

// The sound and DYN controllers follow the attributes; the AI, animation and NAV controllers are
// not told of updates.
void Object::OnUpdate( )
{
    for (ObjectAttributes *p : apAttributes)
        if (p) p->OnObjectUpdate();
    if (pSoundController) pSoundController->OnObjectUpdate();
    if (pDYNController) pDYNController->OnObjectUpdate();
}

void Object::Reinit( )
{
    if (pNAVController) pNAVController->Reinit();
    if (pDYNController) pDYNController->Reinit();
    if (pSoundController) pSoundController->Reinit();
    if (oAIController.p) oAIController.p->Reinit();
    for (ObjectAttributes *p : apAttributes)
        if (p) p->OnObjectReinit();
}

// ------------------------------------------------------------------------------------------------
// Copies and searches

bool Object::Copy( const Object &o, bool bWithModel )
{
    // The model comes first, since SetModel invalidates the transform and notifies the attributes;
    // the values copied below then have the last word. Parent, scene and reference count are not
    // copied.
    if (bWithModel) SetModel(o.pModel);
    iState                  = o.iState;
    fActivationDistanceIn   = o.fActivationDistanceIn;
    fActivationDistanceOut  = o.fActivationDistanceOut;
    fClippingDistanceIn     = o.fClippingDistanceIn;
    fClippingDistanceOut    = o.fClippingDistanceOut;
    fClippingFadeTime       = o.fClippingFadeTime;
    fClippingFadeCursor     = o.fClippingFadeCursor;
    fClippingFadeOpacity    = o.fClippingFadeOpacity;
    oBoundingBox            = o.oBoundingBox;
    // The placement is copied whole; the copy starts outside any transform tree. It leaves its
    // old parent's child list first, so that list never names a transform that forgot it.
    oTransform.ClearLinks();
    oTransform = o.oTransform;
    oTransform.ClearLinks();
    CopyStatusFlags(o);
    CopyControllers(o);
    CopyAttributes(o);
    CopyLinkedResources(o);
    CopyEditionData(o);
    return true;
}

// Filled before any object exists, as the engine library loads
constinit Object::EditionHooks Object::oEditionHooks;

// Edition data exists only when hooks are installed. Without them the pointer stays null and the
// result is still true, so lacking an editor is no error.
bool Object::CreateEditionData( )
{
    if (oEditionData.p) return true;
    if (oEditionHooks.pCreate) oEditionData.p = oEditionHooks.pCreate();
    return true;
}

void Object::DestroyEditionData( )
{
    // Data can exist only if pCreate was set, so pDestroy is called without a check. The hooks
    // must therefore be installed as a complete set.
    if (oEditionData.p) oEditionHooks.pDestroy(oEditionData.p);
    oEditionData.p = nullptr;
}

bool Object::CopyEditionData( const Object &o )
{
    // Copies only between two existing blocks; it neither creates one here nor removes one.
    if (oEditionData.p && o.oEditionData.p) oEditionHooks.pCopy(*oEditionData.p, *o.oEditionData.p);
    return true;
}

bool Object::CopyStatusFlags( const Object &o )
{
    constexpr uint32_t kCopied = kStatusVisible | kStatusTemporary | kStatusEditionSpecific | kStatusDistanceAutoActivation
                               | kStatusFrustumAutoActivation | kStatusDistanceClipping | kStatusNotOccludable
                               | kStatusNotReflectable | kStatusNotRefractable | kStatusCustomAIEventsWhenInactive
                               | kStatusNeverActive;
    // Replaces just the flags in kCopied. Those that describe this object's own links and parts,
    // such as having a parent or a controller, must survive or they would no longer match the
    // pointers. With own flags 1001, source 0110 and a copied mask of 0011, the result is 1010.
    iStatusFlags = (iStatusFlags & ~kCopied) | (o.iStatusFlags & kCopied);
    return true;
}

bool Object::CopyControllers( const Object &o )
{
    // First the set of controllers is matched to the source: surplus ones are destroyed, missing
    // ones created, existing ones kept.
    if (!o.oAIController.p) DestroyAIController();
    else if (!oAIController.p) CreateAIController();
    if (!o.pAnimController) DestroyAnimController();
    else if (!pAnimController) CreateAnimController();
    if (!o.pNAVController) DestroyNAVController();
    else if (!pNAVController) CreateNAVController();
    if (!o.pDYNController) DestroyDYNController();
    else if (!pDYNController) CreateDYNController();
    if (!o.pSoundController) DestroySoundController();
    else if (!pSoundController) CreateSoundController();
    // Both pointers are tested again because a creation above may have failed; such a controller
    // is simply left out.
    if (o.oAIController.p && oAIController.p) oAIController.p->Copy(o.oAIController.p);
    if (o.pAnimController && pAnimController) pAnimController->Copy(o.pAnimController);
    if (o.pNAVController && pNAVController) pNAVController->Copy(o.pNAVController);
    if (o.pDYNController && pDYNController) pDYNController->Copy(o.pDYNController);
    if (o.pSoundController && pSoundController) pSoundController->Copy(o.pSoundController);
    return true;
}

bool Object::CopyAttributes( const Object &o )
{
    // Matches the set of kinds before any contents are copied. If this object has a light and the
    // source a shape, the light is destroyed and a shape created. False leaves the bounding
    // volumes to the caller.
    for (uint32_t k = 0; k < kAttributeKindCount; ++k)
    {
        const uint32_t iBit = 1u << k;
        if (!(o.iType & iBit) && (iType & iBit)) DestroyAttributes(iBit, false);
        else if ((o.iType & iBit) && !(iType & iBit)) CreateAttributes(iBit, false);
    }
    for (ObjectAttributes *p : apAttributes)
        if (p) p->Copy(&o);
    return true;
}

bool Object::CopyLinkedResources( const Object &o )
{
    // Dropping this object's references first does no harm to resources both objects share, since
    // the source's list still holds its own.
    RemoveAllLinkedResources();
    for (Resource *p : o.aLinkedResources) AddLinkedResource(p);
    return true;
}

namespace {
// Models whose default object this thread is walking in a search: a model that holds one of its
// own instances (a sub-object of its default object) is walked once, not without end.
thread_local std::vector<const ObjectModel *> tModelsInWalk;
}

// Collects resources reached through the model, the controllers, the attributes and the linked
// resources. The result says whether something new was added to aOut, so a match that was already
// there does not count.
bool Object::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModelDefaultObject ) const
{
    bool bFound = false;
    if (pModel && !bSkipModelDefaultObject && std::find(tModelsInWalk.begin(), tModelsInWalk.end(), pModel) == tModelsInWalk.end())
    {
        const Object *pDefault = pModel->GetDefaultObject();
        // A default object belongs to its own model, so without this test it would start a second
        // search of itself.
        if (pDefault && pDefault != this)
        {
            // Marks the model for the duration of the walk. If the default object of M contains an
            // instance of M, that instance finds M listed and skips the model, but its own
            // controllers and attributes are still searched.
            tModelsInWalk.push_back(pModel);
            bFound |= pDefault->SearchReferencedResources(eType, aOut, bOnlyModified, false);
            tModelsInWalk.pop_back();
        }
    }
    if (oAIController.p) bFound |= oAIController.p->SearchReferencedResources(eType, aOut, bOnlyModified);
    if (pAnimController) bFound |= pAnimController->SearchReferencedResources(eType, aOut, bOnlyModified);
    if (pSoundController) bFound |= pSoundController->SearchReferencedResources(eType, aOut, bOnlyModified);
    for (const ObjectAttributes *p : apAttributes)
        if (p) bFound |= p->SearchReferencedResources(eType, aOut, bOnlyModified, bSkipModelDefaultObject);
    for (const Resource *p : aLinkedResources)
    {
        if (p == nullptr) continue;
        if ((uint32_t(eType) == kTypeAny || p->GetType() == eType) && (!bOnlyModified || p->HasBeenModified()))
        {
            const ResourceRef oRef(uint8_t(p->GetType()), p->GetName());
            if (aOut.AddIfNotPresent(oRef)) bFound = true;
        }
        // Searched even if the resource itself did not match, since an unsuitable or unmodified
        // one may still refer to others that do.
        bFound |= p->SearchReferencedResources(eType, aOut, bOnlyModified, bSkipModelDefaultObject);
    }
    return bFound;
}

bool Object::SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut ) const
{
    bool bFound = false;
    if (pModel && pModel->GetDefaultObject() != this)
    {
        // The model is recorded even while it is being walked; the list of walked models only
        // stops the descent into its default object. AddIfNotPresent keeps each model in aOut
        // once.
        if (aOut.AddIfNotPresent(pModel)) bFound = true;
        const Object *pDefault = pModel->GetDefaultObject();
        if (pDefault && std::find(tModelsInWalk.begin(), tModelsInWalk.end(), pModel) == tModelsInWalk.end())
        {
            tModelsInWalk.push_back(pModel);
            bFound |= pDefault->SearchReferencedObjectModels(iType, aOut);
            tModelsInWalk.pop_back();
        }
    }
    for (const ObjectAttributes *p : apAttributes)
        if (p) bFound |= p->SearchReferencedObjectModels(iType, aOut);
    return bFound;
}

}} // namespace Corvane::EngineCore
