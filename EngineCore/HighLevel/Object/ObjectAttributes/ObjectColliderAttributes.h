#pragma once
// The attributes of an object that is static collision geometry in its scene's dynamics world:
// the mesh of the object's shape becomes one triangle-mesh geom per subset, built when the
// collider is attached in a scene or the object enters one, moved with the object, removed before
// it leaves and when the collider goes. The geometry itself lives in the world and is known here
// by the 32-bit identifiers the world issued (never addresses); the collider switches it on and
// off through the world's table, tied to the object's activation when asked.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"

namespace Corvane { namespace EngineCore {

class SceneDynamicsManager;

class ObjectColliderAttributes : public ObjectAttributes
{
public:
    static constexpr uint32_t kFlagDisableWhenObjectInactive = 0x1;
    static constexpr uint32_t kFlagAlwaysDisabled           = 0x2;
    static constexpr uint32_t kStateEnabled                 = 0x1;

               ~ObjectColliderAttributes( ) override;               // the owner's geoms leave the scene's world

    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    bool        GetDisableWhenObjectInactive( ) const               { return (iFlags & kFlagDisableWhenObjectInactive) != 0; }
    bool        GetAlwaysDisabled( ) const                          { return (iFlags & kFlagAlwaysDisabled) != 0; }
    uint32_t    GetState        ( ) const                           { return iState; }
    bool        IsEnabled       ( ) const                           { return (iState & kStateEnabled) != 0; }

    // Both do nothing when the bit keeps its value; the always-disabled bit wins over everything
    void        SetDisableWhenObjectInactive( bool b );
    void        SetAlwaysDisabled( bool b );

    // Static geometries registered for the owner (the index is not checked)
    uint32_t    GetSceneStaticGeomIDCount( ) const                  { return aSceneStaticGeomIDs.GetCount(); }
    uint32_t    GetSceneStaticGeomIDAt( uint32_t i ) const          { return aSceneStaticGeomIDs[i]; }
    // Kept by the dynamics manager while it builds or removes the owner's geoms
    void        AddSceneStaticGeomID( uint32_t i )                  { aSceneStaticGeomIDs.Add(i); }
    void        RemoveSceneStaticGeomID( uint32_t i );              // the first equal one
    // The owner's geoms removed and built again (after the shape's mesh changed)
    void        UpdateSceneStaticGeomData( );

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // the state and identifiers stay
    bool        Save            ( File &oFile ) const override;
    bool        Copy            ( const Object *pSource ) override;
    void        OnObjectSceneWillChange( ) override;
    void        OnObjectSceneChanged( ) override;
    void        OnObjectUpdate  ( ) override;
    void        OnObjectChanged ( ) override;
    void        OnObjectActivate( ) override;
    void        OnObjectDeactivate( ) override;
    bool        ComputeBoundingBox( Box &oBox ) const override;    // all zero: no box of its own

protected:
    // Nothing without owner, when the state already has the value, or outside a scene (the state
    // then stays); identifiers the world no longer knows are skipped
    void        EnableSceneStaticGeoms( bool bEnable );

private:
    friend struct ObjectAttributesTestAccess;

    SceneDynamicsManager *GetDynamicsManager( ) const;              // the owner's scene's, or null
    bool        IsWantedEnabled ( ) const;                          // what the two flags ask for now
    void        CreateSceneStaticGeoms( SceneDynamicsManager *pManager );

    uint32_t    iFlags          = 0;
    uint32_t    iState          = kStateEnabled;
    Array<uint32_t, kMemDefault> aSceneStaticGeomIDs;               // identifiers issued by the dynamics manager
};

}} // namespace Corvane::EngineCore
