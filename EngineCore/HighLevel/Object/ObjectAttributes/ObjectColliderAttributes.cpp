/*
 * Keeps a list of geom identifiers in step with an object's place in a scene. Scene and object
 * events create, move or remove geoms through the scene's SceneDynamicsManager, which fills the
 * list while it builds. Two flag bits say when the geoms should be active, and one state bit
 * remembers what they were last told, so repeated requests are dropped. The manager is looked up
 * through the owner on each use, so without an owner or scene the geom calls do nothing. The
 * scene-will-change event has to come before the owner's scene link changes, and the scene-changed
 * event after it.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

namespace Corvane { namespace EngineCore {

ObjectColliderAttributes::~ObjectColliderAttributes( )
{
    // An owner whose last reference is gone is being torn down: the world holds no geom of it any
    // more (each geom holds a reference), and taking a reference now would hand it back twice.
    Object *pOwner = GetObject();
    SceneDynamicsManager *pManager = GetDynamicsManager();
    // A non-null manager implies a non-null owner, because GetDynamicsManager reaches the manager
    // through it; testing pManager first is what makes the pOwner calls valid.
    if (pManager && !aSceneStaticGeomIDs.IsEmpty() && pOwner->GetRefCount() > 0)
        pManager->RemoveObjectStaticGeom(pOwner, this);             // the owner no longer lists this collider
    aSceneStaticGeomIDs.RemoveAll();
}

SceneDynamicsManager *ObjectColliderAttributes::GetDynamicsManager( ) const
{
    const Object *pOwner = GetObject();
    const Scene *pScene = pOwner ? pOwner->GetScene() : nullptr;
    return pScene ? pScene->GetDynamicsManager() : nullptr;
}

// Example: with only kFlagDisableWhenObjectInactive set, an inactive owner gives false and an
// active one true; with no flag set the owner's activity does not matter.
bool ObjectColliderAttributes::IsWantedEnabled( ) const
{
    if (GetAlwaysDisabled()) return false;
    const Object *pOwner = GetObject();
    return !GetDisableWhenObjectInactive() || pOwner == nullptr || pOwner->IsActive();
}

void ObjectColliderAttributes::CreateSceneStaticGeoms( SceneDynamicsManager *pManager )
{
    pManager->CreateObjectStaticGeom(GetObject());
    // New geoms take the state the collider has; the flags then decide, so that a collider read
    // from a record or set up outside a scene blocks bodies only as its flags say.
    EnableSceneStaticGeoms(IsWantedEnabled());
}

void ObjectColliderAttributes::RemoveSceneStaticGeomID( uint32_t iID )
{
    for (uint32_t i = 0; i < aSceneStaticGeomIDs.GetCount(); ++i)
        if (aSceneStaticGeomIDs[i] == iID)
        {
            aSceneStaticGeomIDs.RemoveAt(i);
            return;
        }
}

void ObjectColliderAttributes::UpdateSceneStaticGeomData( )
{
    Object *pOwner = GetObject();
    SceneDynamicsManager *pManager = GetDynamicsManager();
    if (pManager == nullptr || !(pOwner->GetType() & Object::kTypeCollider)) return;
    // Each geom holds a reference on the owner, so removing them could drop the last one and
    // destroy the owner together with this collider. The extra reference lasts until the new geoms
    // exist; nothing may touch members after Release.
    pOwner->AddRef();
    pManager->RemoveObjectStaticGeom(pOwner);
    CreateSceneStaticGeoms(pManager);
    pOwner->Release();
}

// ------------------------------------------------------------------------------------------------
// Enabling

void ObjectColliderAttributes::SetDisableWhenObjectInactive( bool b )
{
    if (GetDisableWhenObjectInactive() == b) return;
    iFlags = b ? (iFlags | kFlagDisableWhenObjectInactive) : (iFlags & ~kFlagDisableWhenObjectInactive);
    // The flag is already updated here, so clearing it on an inactive owner switches the geoms
    // back on, unless the always-disabled bit holds them off.
    if (GetAlwaysDisabled()) EnableSceneStaticGeoms(false);
    else if (b && GetObject()) EnableSceneStaticGeoms(GetObject()->IsActive());
    else EnableSceneStaticGeoms(true);
}

void ObjectColliderAttributes::SetAlwaysDisabled( bool b )
{
    if (GetAlwaysDisabled() == b) return;
    if (b)
    {
        iFlags |= kFlagAlwaysDisabled;
        EnableSceneStaticGeoms(false);
        return;
    }
    iFlags &= ~kFlagAlwaysDisabled;
    if (const Object *pOwner = GetObject()) EnableSceneStaticGeoms(!GetDisableWhenObjectInactive() || pOwner->IsActive());
}

void ObjectColliderAttributes::EnableSceneStaticGeoms( bool bEnable )
{
    if (GetObject() == nullptr || bEnable == IsEnabled()) return;
    SceneDynamicsManager *pManager = GetDynamicsManager();
    if (pManager == nullptr) return;
    // The lock covers both the lookup and the switch of each identifier; no path may leave the
    // loop without reaching the unlock.
    pManager->LockObjectStaticGeom();
    for (uint32_t i = 0; i < aSceneStaticGeomIDs.GetCount(); ++i)
        if (pManager->GetObjectStaticGeom(aSceneStaticGeomIDs[i])) pManager->EnableStaticGeom(aSceneStaticGeomIDs[i], bEnable);
    pManager->UnlockObjectStaticGeom();
    iState = bEnable ? (iState | kStateEnabled) : (iState & ~kStateEnabled);
}

// ------------------------------------------------------------------------------------------------
// Events

void ObjectColliderAttributes::OnObjectChanged( )
{
    // Geoms are built only when none are listed, so a collider that already has some is left as it
    // is; a changed mesh goes through UpdateSceneStaticGeomData instead.
    if (SceneDynamicsManager *pManager = GetDynamicsManager())
        if (aSceneStaticGeomIDs.IsEmpty()) CreateSceneStaticGeoms(pManager);
}

void ObjectColliderAttributes::OnObjectSceneWillChange( )
{
    if (SceneDynamicsManager *pManager = GetDynamicsManager())
        if (!aSceneStaticGeomIDs.IsEmpty()) pManager->RemoveObjectStaticGeom(GetObject());
}

void ObjectColliderAttributes::OnObjectSceneChanged( )
{
    if (SceneDynamicsManager *pManager = GetDynamicsManager()) CreateSceneStaticGeoms(pManager);
}

void ObjectColliderAttributes::OnObjectUpdate( )
{
    if (SceneDynamicsManager *pManager = GetDynamicsManager())
        for (uint32_t i = 0; i < aSceneStaticGeomIDs.GetCount(); ++i) pManager->UpdateStaticGeomTransform(aSceneStaticGeomIDs[i]);
}

void ObjectColliderAttributes::OnObjectActivate( )
{
    if (GetDisableWhenObjectInactive() && !GetAlwaysDisabled()) EnableSceneStaticGeoms(true);
}

void ObjectColliderAttributes::OnObjectDeactivate( )
{
    // No test of the always-disabled bit is needed: both ask for the same result, off.
    if (GetDisableWhenObjectInactive()) EnableSceneStaticGeoms(false);
}

bool ObjectColliderAttributes::ComputeBoundingBox( Box &oBox ) const
{
    oBox = Box(Vector3(0.0f), Vector3(0.0f));
    return true;
}

// ------------------------------------------------------------------------------------------------
// Copy and record section

bool ObjectColliderAttributes::Copy( const Object *pSource )
{
    const ObjectColliderAttributes *p = pSource ? pSource->GetColliderAttributes() : nullptr;
    if (p == nullptr || p == this) return true;
    // Going through the setters, rather than assigning iFlags, also switches geoms that already
    // exist; the always-disabled bit comes last and so has the final say.
    const bool bDisableWhenInactive = p->GetDisableWhenObjectInactive(), bAlwaysDisabled = p->GetAlwaysDisabled();
    SetDisableWhenObjectInactive(bDisableWhenInactive);
    SetAlwaysDisabled(bAlwaysDisabled);
    return true;
}

bool ObjectColliderAttributes::Load( File &oFile, uint8_t iVersion )
{
    if (!oFile.TryBeginReadSection()) return false;
    // For records up to version 42 no flags are read and iFlags keeps its value; later ones need
    // the four bytes of one u32.
    if (iVersion > 42)
    {
        if (oFile.GetReadBytesLeft() < 4)
        {
            Log::Warning(3, "Corrupted collider attributes section");
            oFile.EndReadSection();
            return false;
        }
        unsigned int iNewFlags = 0;
        oFile >> iNewFlags;
        iFlags = iNewFlags;
    }
    return oFile.EndReadSection();
}

bool ObjectColliderAttributes::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    oFile << (unsigned int)iFlags;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
