#pragma once
// One world of a game: its objects by identifier, the camera it is seen through and the players
// in it. Scenes are made by the SceneFactory and destroyed by their last Release.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;
class ObjectModel;
class SceneFactory;

class Scene : public RefCounter
{
public:
    static constexpr uint32_t kStateLoaded      = 0x02;
    static constexpr uint32_t kStatePersistent  = 0x04;

    // References and identity
    void        Release         ( ) override;                       // destroyed when the last one goes
    const String &GetName       ( ) const                           { return sName; }
    uint32_t    GetID           ( ) const                           { return iID; }
    static SceneFactory *GetFactory( );
    bool        IsLoaded        ( ) const                           { return (iStateFlags & kStateLoaded) != 0; }
    bool        IsPersistant    ( ) const                           { return (iStateFlags & kStatePersistent) != 0; }

    // Life
    bool        Load            ( );                                // false until scene files load
    void        Clear           ( );                                // empties the scene, keeps it usable
    void        Reinit          ( );
    bool        RunOneFrame     ( float fElapsed, uint32_t iFrame );

    // Objects, by identifier in ascending unsigned order
    bool        AddObject       ( Object *pObject );                // scene objects get a new ID, runtime objects keep theirs
    bool        RemoveObject    ( Object *pObject, bool bRemoveSubObjects );
    bool        RemoveAllObjects( );
    Object     *GetObjectWithID ( uint32_t iID ) const;
    uint32_t    GetObjectCount  ( ) const                           { return aObjects.GetCount(); }
    void        DeactivateAllObjects( );
    void        UpdateFastAccessCacheForObject( Object * )          { }     // the per-kind fast lists come with the scene frame

    // Camera
    void        SetActiveCamera ( Object *pCamera );                // counted
    Object     *GetActiveCamera ( ) const                           { return pActiveCamera; }
    void        AddLocalPlayersActiveCamera( Object *pCamera )      { aLocalPlayersActiveCameras.Add(pCamera); }
    void        ClearLocalPlayersActiveCameras( )                   { aLocalPlayersActiveCameras.RemoveAll(false); }
    const Array<Object *, 0> &GetLocalPlayersActiveCameras( ) const { return aLocalPlayersActiveCameras; }

    // Players in the scene (key and value are the user ID)
    void        AddPlayer       ( uint32_t iID )                    { aPlayers.Add(iID, iID); }
    void        RemovePlayer    ( uint32_t iID )                    { aPlayers.Remove(iID); }
    void        RemoveAllPlayers( )                                 { aPlayers.RemoveAll(); }
    bool        ContainsPlayer  ( uint32_t iID ) const              { return aPlayers.Contains(iID); }
    uint32_t    GetPlayerCount  ( ) const                           { return aPlayers.GetCount(); }
    uint32_t    GetPlayerIDAt   ( uint32_t i ) const                { return *aPlayers.GetKeyAt(i); }

    // Preloading (nothing to preload until scene files load)
    bool        StartPreloading ( const Array<String, 0> &aNames, uint8_t iFlags );
    void        StopPreloading  ( bool bForce );
    float       StepPreloading  ( );
    float       GetPreloadingStatus( ) const;

    // Searches over what the objects reference
    bool        SearchReferencedResources   ( uint32_t iObjectTypeMask, uint32_t iResourceType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bPassThrough, bool bFlag ) const;
    bool        SearchReferencedObjectModels( uint32_t iObjectTypeMask, Array<ObjectModel *, 0> &aOut, bool bFlag ) const;

protected:
    friend class Memory;
    friend class SceneFactory;

                Scene           ( );
               ~Scene           ( ) override;
                Scene           ( const Scene & )                   = delete;
    Scene      &operator=       ( const Scene & )                   = delete;

    bool        AddObject       ( Object *pObject, bool bTakeNewID );

private:
    String      sName;
    uint32_t    iID             = 0;
    uint32_t    iNextObjectID   = 1;
    Object     *pActiveCamera   = nullptr;                          // counted
    IntegerHashTable<Object *, kMemSceneObject> aObjects;
    IntegerHashTable<unsigned int, kMemGame>    aPlayers;
    Array<Object *, 0>          aLocalPlayersActiveCameras;         // not counted
    uint32_t    iStateFlags     = 0;
};

}} // namespace Corvane::EngineCore
