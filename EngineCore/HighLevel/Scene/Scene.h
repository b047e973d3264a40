/*
 * Declares the scene class. Most rendering settings are plain fields behind inline accessors,
 * while object, file, frame and ocean work is defined out of line. One table keyed by identifier
 * holds the objects, and the tag tables and per-kind lists point at the same objects, so whatever
 * adds or removes an object has to keep them in step. Camera, textures and tagged objects are held
 * by reference, the local players' cameras are not. Ocean wave data is computed on another thread
 * under an atomic flag, and preloading collects models and resources over many steps for a later
 * Load.
 */
#pragma once
// One world of a game: its objects by identifier, their tags and per-kind lists, the camera it is
// seen through, the players in it, its rendering settings and the managers that live with it
// (sound, navigation, dynamics, lightmaps, sectors) and an optional terrain. Scenes are made by
// the SceneFactory and destroyed by their last Release. Main thread only.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable64.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleScene.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

// Names alone are enough here, because the class uses these types only through pointers and
// references. An inline body that looks inside one of them would need its header, so such code
// belongs in a source file.
class GFXMeshInstance;
class IFFTransform;
class GFXPixelMap;
class GFXTexture;
class ObjectModel;
class Frustum;
class ObjectModelFactory;
class Ray3;
class ResourceFactory;
class SceneDynamicsManager;
class SceneEditionManager;
class SceneFactory;
class SceneLightmapManager;
class SceneNavigationManager;
class SceneObjectIterator;
class SceneSectorManager;
class SceneSoundManager;
class Terrain;

// The two bases serve different users: RefCounter carries the lifetime, and GFXParticleScene is
// the narrow view that particle systems get. Its overrides are private here, so outside code
// reaches them through that interface.
class Scene : public RefCounter, public GFXParticleScene
{
public:
    // State flags
    static constexpr uint32_t kStateLoaded              = 0x02;
    // Each state is a bit of its own in iStateFlags, so states combine: a loaded scene that is
    // paused reads 0x02 | 0x10 = 0x12.
    static constexpr uint32_t kStatePersistent          = 0x04;
    static constexpr uint32_t kStateModified            = 0x08;
    static constexpr uint32_t kStatePaused              = 0x10;
    static constexpr uint32_t kStatePauseBackupPending  = 0x20;

    // Fast access lists: the ten attribute kinds, then the five controllers
    enum FastList : uint32_t
    {
        // Base index of the attribute lists, so the ten kinds take lists 0 to 9 and the
        // controllers start at 10.
        kFastListFirstAttribute = 0,
        kFastListAI             = 10,
        kFastListAnimation      = 11,
        kFastListDynamics       = 12,
        kFastListNavigation     = 13,
        kFastListSound          = 14,
        // Sizes aFastLists, so it must stay one past the last list: 14 + 1 = 15.
        kFastListCount          = 15,
    };
    // One list, kept in creation order of its objects (their 64-bit serial), so walks repeat
    using ObjectList = IntegerHashTable64<Object *, kMemSceneObject>;

    // Fog flag bits
    static constexpr uint8_t  kFogDistance              = 0x1;
    // The bits are independent and stored together in iFogFlags: distance and height fog at once
    // is 0x1 | 0x2 = 0x3.
    static constexpr uint8_t  kFogHeight                = 0x2;
    static constexpr uint8_t  kFogModulated             = 0x4;

    // References and identity
    void        Release         ( ) override;                       // destroyed when the last one goes
    // Returns a reference into the scene, so a caller that wants the name to outlast the scene or
    // a rename has to copy the string.
    const String &GetName       ( ) const                           { return sName; }
    uint32_t    GetID           ( ) const                           { return iID; }
    static SceneFactory *GetFactory( );
    String      ExtractPackName ( bool bWithoutSlash ) const;       // empty without a slash
    bool        SetPersistant   ( const String &sNewName );
    bool        IsLoaded        ( ) const                           { return (iStateFlags & kStateLoaded) != 0; }
    bool        IsPersistant    ( ) const                           { return (iStateFlags & kStatePersistent) != 0; }
    bool        IsPaused        ( ) const                           { return (iStateFlags & kStatePaused) != 0; }
    bool        HasBeenModified ( ) const                           { return (iStateFlags & kStateModified) != 0; }
    // Touches its own bit only. With flags 0x06 (loaded and persistent), true gives 0x0E and false
    // brings back 0x06.
    void        SetModified     ( bool b )                          { iStateFlags = b ? (iStateFlags | kStateModified) : (iStateFlags & ~kStateModified); }
    void        SetPaused       ( bool b );
    uint32_t    GetStateFlags   ( ) const                           { return iStateFlags; }
    SceneEditionManager *GetEditionManager( ) const                 { return pEditionManager; }   // authoring mode only
    // Edition hooks: the edition level attaches here; without them a scene has no edition manager
    struct EditionHooks
    {
        // Plain function pointers let this class work with an edition manager it knows only by
        // name. The constructor calls this one, and a null result leaves the scene without an
        // edition manager.
        SceneEditionManager *(*pCreate)( Scene *pScene )            = nullptr;  // null when out of memory
        // Called by the destructor before the scene is cleared, so the edition manager can still
        // reach the objects while it goes.
        void    (*pDestroy)         ( SceneEditionManager *p )      = nullptr;
        bool    (*pLoad)            ( SceneEditionManager &o, File &f ) = nullptr;  // false at the first damaged field
        void    (*pSave)            ( const SceneEditionManager &o, File &f ) = nullptr;
    };
    // Replaces all four hooks at once, and a hook left null in the argument becomes null here. A
    // scene consults pCreate only in its constructor, so scenes already built do not gain a
    // manager from a later call.
    static void SetEditionHooks     ( const EditionHooks &o )       { oEditionHooks = o; }
    // A fuzz target's budget: larger ocean grids are refused as sizes past 1,024 are
    static void LimitOceanGridForTests( uint32_t n );
    void        Optimize        ( )                                 { }
    void        RebuildObjectsNames( )                              { }
    // Static and looked up at each call, so the scene stores no factory pointer that could go
    // stale. Callers test the result for null.
    static ObjectFactory      *GetObjectFactory     ( );
    static ObjectModelFactory *GetObjectModelFactory( );
    static ResourceFactory    *GetResourceFactory   ( );

    // Life and the scene file (".scn" under the factory's root directory)
    static constexpr uint8_t kFileVersion = 42;
    bool        Load            ( );                                // from the work path; see the scene file
    bool        Reload          ( );                                // the loaded flag cleared first
    bool        Save            ( );                                // to the work path, in the current format
    // The state flags drop to zero too, so IsLoaded, IsPersistant, IsPaused and HasBeenModified
    // all answer false afterwards, and object IDs start again at 1. Contrast and gamma keep their
    // values.
    void        Clear           ( );                                // empties the scene, keeps it usable
    // Keeps the objects and their IDs: each one is reinitialized and put in its sector again, then
    // dynamics and sound follow. Settings, tags and terrain are not touched.
    void        Reinit          ( );
    // The result says nothing about completeness: an object that could not be created or added is
    // skipped and the answer is the same. Whatever this scene held before is cleared first, unless
    // the source is the scene itself.
    bool        Copy            ( const Scene &oSource );           // true
    bool        RunOneFrame     ( float fElapsed, uint32_t iFrame );

    // Objects, by identifier in ascending unsigned order (runtime objects last)
    bool        AddObject       ( Object *pObject );                // scene objects get a new ID, runtime objects keep theirs
    // Calls the protected overload with bTakeNewID false, so an object that was known as 57 comes
    // back as 57. AddObject would give a scene object a fresh number and break whatever refers to
    // the old one.
    bool        RestoreObject   ( Object *pObject )                 { return AddObject(pObject, false); }
    // This holds for all three overloads: the returned pointer is borrowed. Releasing it would
    // take away the scene's own reference, and a caller that wants the object to outlive its
    // removal has to call AddRef.
    Object     *CreateObject    ( uint32_t iType );                 // the scene's reference is the only one once added
    Object     *CreateObject    ( const Object *pSource );
    Object     *CreateObject    ( ObjectModel *pModel );
    bool        RemoveObject    ( Object *pObject, bool bRemoveSubObjects );
    bool        RemoveAllObjects( );
    bool        RemoveAllTemporaryObjects( );
    bool        RemoveAllImportedObjects( )                         { return true; }
    Object     *GetObjectWithID ( uint32_t iID ) const;
    uint32_t    GetObjectCount  ( ) const                           { return aObjects.GetCount(); }
    // An index is only good until the table changes, because the order follows the IDs. With IDs
    // 3, 7 and 9, index 1 is object 7; once object 5 is added, index 1 is object 5. Past the end
    // the answer is null.
    Object     *GetObjectAt     ( uint32_t i ) const                { return i < aObjects.GetCount() ? *aObjects.GetAt(i) : nullptr; }
    // Moves on whenever an object enters or leaves any scene's table: an object found by its ID
    // is still the one while the number stays the same
    static uint64_t GetObjectTablesGeneration( );
    static String GenerateValidObjectName( const String &sName );
    // Hands out the current number and moves on: after Clear the first call gives 1 and the next
    // gives 2. The object table is not consulted, and a number taken but not used is not given
    // back.
    uint32_t    GenerateValidObjectID( )                            { return iNextObjectID++; }
    // Needed after objects have come in with IDs of their own, as at the end of Copy, because the
    // counter does not follow such additions by itself.
    void        ComputeNextValidObjectID( );
    // Looks at the next number without using it up, unlike GenerateValidObjectID.
    uint32_t    GetNextObjectID ( ) const                           { return iNextObjectID; }
    bool        CheckIntegrity  ( bool bRepair );
    void        UpdateAllObjects( );
    void        DeactivateAllObjects( );
    // SetActiveCamera calls this when a new camera is set, since clipping by distance is measured
    // from the camera.
    void        ForceDistanceClippingHardUpdate( );
    void        ForceUpdateAllObjectsSectors( );
    void        UpdateObjectSector( Object *pObject );              // the sector rule; nothing without sectors
    ObjectModel *CreateObjectModel( ) const;
    Sphere      ComputeBoundingSphere( uint32_t iType, bool bExcludeActiveCamera );
    // Order matters among these three walks: IDs are copied before the copy enters its scene, tags
    // and lightmaps after it, because those two read the copy's scene and ID. All three are static
    // and take the scenes from the objects.
    static void CopyRecursivelyObjectHierarchyIDs ( const Object *pSource, Object *pCopy );
    static void CopyRecursivelyObjectHierarchyTags( const Object *pSource, Object *pCopy );
    static void CopyRecursivelyObjectHierarchyLightmaps( const Object *pSource, Object *pCopy );

    // Tags: one tag per object, one object per tag; a tag holds one reference on its object
    bool        AddObjectTag    ( const String &sTag, uint32_t iObjectID );
    void        RemoveObjectTag ( const String &sTag );
    void        RemoveAllObjectTags( );
    Object     *GetTaggedObject ( const String &sTag ) const;
    uint32_t    GetTaggedObjectCount( ) const                       { return aTaggedObjects.GetCount(); }
    // Reads the same table at the same index as GetObjectTagAt, so the two calls with one i give a
    // matching object and tag. Adding or removing a tag can shift the indices.
    Object     *GetTaggedObjectAt( uint32_t i ) const               { return i < aTaggedObjects.GetCount() ? *aTaggedObjects.GetAt(i) : nullptr; }
    // The pointer leads into the table itself, so copy the string before any call that changes the
    // tags.
    const String *GetObjectTagAt( uint32_t i ) const                { return i < aTaggedObjects.GetCount() ? aTaggedObjects.GetKeyAt(i) : nullptr; }
    // Null for an object without a tag, and the tag copy relies on that to pass over untagged
    // objects.
    const String *GetObjectTag  ( const Object *pObject ) const     { return aObjectTags.Get(pObject); }

    // Camera
    void        SetActiveCamera ( Object *pCamera );                // counted
    // Borrowed: the scene keeps the reference, and the object may go once another camera is set.
    // Null when no camera is active.
    Object     *GetActiveCamera ( ) const                           { return pActiveCamera; }
    // Stores the bare pointer, so the list has to be cleared before a camera in it is destroyed.
    // Nothing here checks for the same camera added twice.
    void        AddLocalPlayersActiveCamera( Object *pCamera )      { aLocalPlayersActiveCameras.Add(pCamera); }
    void        ClearLocalPlayersActiveCameras( )                   { aLocalPlayersActiveCameras.RemoveAll(false); }
    const Array<Object *, 0> &GetLocalPlayersActiveCameras( ) const { return aLocalPlayersActiveCameras; }

    // Players in the scene (key and value are the user ID)
    void        AddPlayer       ( uint32_t iID )                    { aPlayers.Add(iID, iID); }
    void        RemovePlayer    ( uint32_t iID )                    { aPlayers.Remove(iID); }
    void        RemoveAllPlayers( )                                 { aPlayers.RemoveAll(); }
    // Both the key and the value of the table are the user ID, so this is a plain test of
    // membership.
    bool        ContainsPlayer  ( uint32_t iID ) const              { return aPlayers.Contains(iID); }
    uint32_t    GetPlayerCount  ( ) const                           { return aPlayers.GetCount(); }
    // Dereferences without a range check, unlike GetObjectAt: i must be below GetPlayerCount, and
    // an empty player table has no valid index.
    uint32_t    GetPlayerIDAt   ( uint32_t i ) const                { return *aPlayers.GetKeyAt(i); }

    // Managers and terrain
    SceneNavigationManager *GetNavigationManager( ) const           { return pNavigationManager; }
    // The manager getters return the scene's own object, which lives until the scene is destroyed.
    // The pointer is null if the manager could not be allocated, so test it before use.
    SceneSectorManager     *GetSectorManager    ( ) const           { return pSectorManager; }
    SceneSoundManager      *GetSoundManager     ( ) const           { return pSoundManager; }
    SceneDynamicsManager   *GetDynamicsManager  ( ) const           { return pDynamicsManager; }
    SceneLightmapManager   *GetLightmapManager  ( ) const           { return pLightmapManager; }
    // Null until CreateTerrain succeeds. Do not keep the pointer: CreateTerrain, DestroyTerrain,
    // Clear and Copy all delete the terrain it leads to.
    Terrain    *GetTerrain      ( ) const                           { return pTerrain; }
    bool        CreateTerrain   ( );                                // a new empty terrain in place of the old one
    void        DestroyTerrain  ( );

    // Preloading: the scene file, the models named and the resources they reference are read
    // a little per step so that the later Load finds them at hand
    bool        StartPreloading ( const Array<String, 0> &aModelNames, uint8_t iMode );  // mode: resources per step (0 -> 1)
    // Pass true when the preloaded models are not going to be used, as the destructor and Copy do;
    // otherwise their references stay with the scene.
    void        StopPreloading  ( bool bReleaseModels );
    // Failure is told apart by sign, so test for a value below 0. A progress of 0 is a preload
    // that has only begun.
    float       StepPreloading  ( );                                // progress 0..1, -1 when it failed and stopped
    float       GetPreloadingStatus( ) const;
    uint32_t    GetPreloadedModelCount( ) const                     { return aPreloadedModels.GetCount(); }

    // Searches over the objects of a type mask (lists are appended to, never emptied)
    bool        ContainsObjectsOfType       ( uint32_t iType ) const;
    uint32_t    SearchObjectCount           ( uint32_t iType ) const;
    uint32_t    SearchTemporaryObjectCount  ( uint32_t iType ) const;   // temporary or runtime
    uint32_t    SearchInGroupObjectCount    ( uint32_t iType ) const;   // with a parent
    uint32_t    SearchSaveableObjectCount   ( uint32_t iType ) const;   // what the scene file stores
    bool        SearchAllObjects            ( uint32_t iType, Array<Object *, 0> &aOut ) const;
    // True can come with nothing appended, when objects of the type exist but none lies in the
    // frustum. Compare the size of aOut before and after to know.
    bool        SearchAllObjectsInFrustum   ( uint32_t iType, const Frustum &oFrustum, Array<Object *, 0> &aOut ) const;  // true when the type has objects
    // A bounding sphere is wider than the shape inside it, so the objects found are candidates for
    // contact and not proven hits. The same goes for the two overloads below.
    bool        SearchCollidingObjects      ( uint32_t iType, const Object &oOther, Array<Object *, 0> &aOut ) const;     // bounding spheres
    bool        SearchCollidingObjects      ( uint32_t iType, const Sphere &oSphere, Array<Object *, 0> &aOut ) const;
    bool        SearchCollidingObjects      ( uint32_t iType, const Ray3 &oRay, Array<Object *, 0> &aOut ) const;
    Object     *SearchObjectWithName        ( uint32_t iType, const String &sName, bool bCaseSensitive ) const;   // objects have no names: null
    bool        SearchObjectsWitchNameContains  ( uint32_t iType, const String &sText, Array<Object *, 0> &aOut, bool bCaseSensitive ) const;
    bool        SearchObjectsWitchNameBeginsWith( uint32_t iType, const String &sText, Array<Object *, 0> &aOut, bool bCaseSensitive ) const;

    // Searches over what the scene and its objects reference
    bool        SearchReferencedResources   ( uint32_t iType, uint32_t iResourceType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels, bool bSkipTerrain ) const;
    bool        SearchReferencedResourcesWitchNameBeginsWith( uint32_t iType, uint32_t iResourceType, const String &sText, Array<ResourceRef, 0> &aOut, bool bCaseSensitive ) const;
    bool        SearchReferencedResourcesWitchNameContains  ( uint32_t iType, uint32_t iResourceType, const String &sText, Array<ResourceRef, 0> &aOut, bool bCaseSensitive ) const;
    bool        SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut, bool bSkipObjects ) const;
    bool        SearchReferencedObjectModelsWitchNameBeginsWith( uint32_t iType, const String &sText, Array<ObjectModel *, 0> &aOut, bool bCaseSensitive ) const;
    bool        SearchReferencedObjectModelsWitchNameContains  ( uint32_t iType, const String &sText, Array<ObjectModel *, 0> &aOut, bool bCaseSensitive ) const;

    // Rays: the nearest shape hit, the first sensor met (squared distances from the ray's origin)
    bool        LaunchRay                   ( uint32_t iType, const Ray3 &oRay, Object *&pHit, Vector3 *pHitPoint, Vector3 *pHitNormal );
    // fDistance is squared: a sensor met 5 units from the origin gives 25. Compare it with squared
    // ranges, or take the root first.
    bool        GetFirstHitSensorObject     ( const Ray3 &oRay, Object *&pHit, float &fDistance, uint8_t &iSensorID );
    // Here iSensorID is the sensor looked for and is passed by value, while in the calls above and
    // below it is a result that is written back.
    bool        GetFirstHitSensorObjectWithID( const Ray3 &oRay, Object *&pHit, float &fDistance, uint8_t iSensorID );
    // iSensorID is written with the sensor that was met, while iMinID and iMaxID narrow which
    // sensors count.
    bool        GetFirstHitSensorObjectWithIDInRange( const Ray3 &oRay, Object *&pHit, float &fDistance, uint8_t &iSensorID, uint8_t iMinID, uint8_t iMaxID );

    // Fog
    float       GetFogDensity   ( ) const                           { return fFogDensity; }
    // Stored as given: the fog values have no clamping, unlike the bloom and level settings below,
    // so the caller is responsible for a sensible number.
    void        SetFogDensity   ( float f )                         { fFogDensity = f; }
    GFXColor    GetFogColor     ( ) const                           { return oFogColor; }
    void        SetFogColor     ( const GFXColor &c )               { oFogColor = c; }
    bool        UseDistanceFog  ( ) const                           { return (iFogFlags & kFogDistance) != 0; }
    // Goes through SetFogFlag, so turning distance fog on or off leaves the height and modulated
    // bits as they were.
    void        SetUseDistanceFog( bool b )                         { SetFogFlag(kFogDistance, b); }
    bool        UseHeightFog    ( ) const                           { return (iFogFlags & kFogHeight) != 0; }
    void        SetUseHeightFog ( bool b )                          { SetFogFlag(kFogHeight, b); }
    // A bit of its own: setting it does not turn distance or height fog on, and those two bits
    // have to be set separately.
    bool        UseModulatedDistanceAndHeightFog( ) const           { return (iFogFlags & kFogModulated) != 0; }
    void        SetUseModulatedDistanceAndHeightFog( bool b )       { SetFogFlag(kFogModulated, b); }
    float       GetHeightFogLevel( ) const                          { return fHeightFogLevel; }
    void        SetHeightFogLevel( float f )                        { fHeightFogLevel = f; }
    float       GetHeightFogDensityFactor( ) const                  { return fHeightFogDensityFactor; }
    void        SetHeightFogDensityFactor( float f )                { fHeightFogDensityFactor = f; }
    float       GetDistanceFogStart( ) const                        { return fDistanceFogStart; }
    void        SetDistanceFogStart( float f )                      { fDistanceFogStart = f; }

    // Bloom, levels, saturation, monochrome (clamped: a value that is not a number stores the low bound)
    float       GetBloomExposure( ) const                           { return fBloomExposure; }
    // An out-of-range value is moved to the nearest bound and not refused: 5 is stored as 3, and
    // -1 as 0. Read the getter to learn what was kept.
    void        SetBloomExposure( float f );                        // 0..3
    float       GetBloomThreshold( ) const                          { return fBloomThreshold; }
    void        SetBloomThreshold( float f );                       // 0..1
    float       GetBloomBlurPasses( ) const                         { return fBloomBlurPasses; }
    void        SetBloomBlurPasses( float f );                      // 0..3
    float       GetBloomColoring( ) const                           { return fBloomColoring; }
    void        SetBloomColoring( float f );                        // 0..1
    float       GetBloomMotionBlur( ) const                         { return fBloomMotionBlur; }
    void        SetBloomMotionBlur( float f );                      // 0..1
    float       GetLevelsMaster ( ) const                           { return fLevelsMaster; }
    void        SetLevelsMaster ( float f );                        // 0..1
    float       GetLevelsRed    ( ) const                           { return fLevelsRed; }
    // The channels reach up to 2 while the master stops at 1, so a value that fits one setter may
    // be cut by the other.
    void        SetLevelsRed    ( float f );                        // 0..2
    float       GetLevelsGreen  ( ) const                           { return fLevelsGreen; }
    void        SetLevelsGreen  ( float f );                        // 0..2
    float       GetLevelsBlue   ( ) const                           { return fLevelsBlue; }
    void        SetLevelsBlue   ( float f );                        // 0..2
    float       GetSaturationMaster( ) const                        { return fSaturationMaster; }
    void        SetSaturationMaster( float f );                     // 0..1, as the three channels
    float       GetSaturationRed( ) const                           { return fSaturationRed; }
    void        SetSaturationRed( float f );
    float       GetSaturationGreen( ) const                         { return fSaturationGreen; }
    void        SetSaturationGreen( float f );
    float       GetSaturationBlue( ) const                          { return fSaturationBlue; }
    void        SetSaturationBlue( float f );
    float       GetMonochromeMaster( ) const                        { return fMonochromeMaster; }
    void        SetMonochromeMaster( float f );                     // 0..1, as the three channels
    float       GetMonochromeRed( ) const                           { return fMonochromeRed; }
    void        SetMonochromeRed( float f );
    float       GetMonochromeGreen( ) const                         { return fMonochromeGreen; }
    void        SetMonochromeGreen( float f );
    float       GetMonochromeBlue( ) const                          { return fMonochromeBlue; }
    void        SetMonochromeBlue( float f );

    // Colour grading
    float       GetColorGradingMaster( ) const                      { return fColorGradingMaster; }
    void        SetColorGradingMaster( float f );                   // 0..1
    uint8_t     GetColorGradingLUTFilteringMode( ) const            { return iColorGradingLUTFilteringMode; }
    // Stored without a check, like the other mode bytes of this class, so an unknown mode is kept
    // as it is.
    void        SetColorGradingLUTFilteringMode( uint8_t i )        { iColorGradingLUTFilteringMode = i; }
    float       GetColorGradingLUTCrossfadeTime( ) const            { return fColorGradingLUTCrossfadeTime; }
    // Zero is a permitted time, so code that divides by it has to treat a crossfade without
    // duration as a case of its own.
    void        SetColorGradingLUTCrossfadeTime( float f );         // 0..8 seconds
    GFXTexture *GetColorGradingLUT( ) const                         { return pColorGradingLUT; }
    void        SetColorGradingLUT( GFXTexture *p );                // volume textures only; restarts the crossfade
    float       GetColorGradingLUTCrossfadeCursor( ) const          { return fColorGradingLUTCrossfadeCursor; }
    GFXTexture *GetColorGradingPreviousLUT( ) const                 { return pColorGradingPreviousLUT; }
    // The cursor stops at the end of the fade: with a time of 2 seconds and the cursor at 1.9, a
    // step of 0.2 leaves it at 2 and not at 2.1.
    void        AdvanceColorGradingLUTCrossfade( float fElapsed );  // cursor up to the crossfade time

    // Contrast and gamma
    float       GetContrastMaster( ) const                          { return fContrastMaster; }
    // Contrast, like gamma, survives Clear and so carries over when a scene object is emptied and
    // used again.
    void        SetContrastMaster( float f );                       // -1..100
    float       GetGammaMaster  ( ) const                           { return fGammaMaster; }
    void        SetGammaMaster  ( float f );                        // 0..100

    // Screen-space ambient occlusion
    float       GetSSAOMaster   ( ) const                           { return fSSAOMaster; }
    void        SetSSAOMaster   ( float f );                        // 0..8
    float       GetSSAODistance ( ) const                           { return fSSAODistance; }
    void        SetSSAODistance ( float f );                        // 0..100
    float       GetSSAOSamples  ( ) const                           { return fSSAOSamples; }
    // The getter may therefore return another number than the one set, and it can only be one of
    // these four values.
    void        SetSSAOSamples  ( float f );                        // snapped to 8, 16, 24 or 32
    float       GetSSAODepthBias( ) const                           { return fSSAODepthBias; }
    void        SetSSAODepthBias( float f );                        // 0..1
    float       GetSSAORed      ( ) const                           { return fSSAORed; }
    void        SetSSAORed      ( float f );                        // 0..1, as the other channels
    float       GetSSAOGreen    ( ) const                           { return fSSAOGreen; }
    void        SetSSAOGreen    ( float f );
    float       GetSSAOBlue     ( ) const                           { return fSSAOBlue; }
    void        SetSSAOBlue     ( float f );
    float       GetSSAOFadeDistance( ) const                        { return fSSAOFadeDistance; }
    void        SetSSAOFadeDistance( float f );                     // 0..9999
    float       GetSSAOClipDistance( ) const                        { return fSSAOClipDistance; }
    void        SetSSAOClipDistance( float f );                     // 0..9999

    // Depth outline
    float       GetDepthOutlineMaster( ) const                      { return fDepthOutlineMaster; }
    void        SetDepthOutlineMaster( float f );                   // 0..1
    float       GetDepthOutlineThreshold( ) const                   { return fDepthOutlineThreshold; }
    void        SetDepthOutlineThreshold( float f );                // 0..1
    float       GetDepthOutlineThickness( ) const                   { return fDepthOutlineThickness; }
    void        SetDepthOutlineThickness( float f );                // 0..4
    float       GetDepthOutlineFadeDistance( ) const                { return fDepthOutlineFadeDistance; }
    void        SetDepthOutlineFadeDistance( float f );             // 0..9999
    float       GetDepthOutlineClipDistance( ) const                { return fDepthOutlineClipDistance; }
    void        SetDepthOutlineClipDistance( float f );             // 0..9999
    float       GetDepthOutlineRed( ) const                         { return fDepthOutlineRed; }
    void        SetDepthOutlineRed( float f );                      // 0..1, as the other channels
    float       GetDepthOutlineGreen( ) const                       { return fDepthOutlineGreen; }
    void        SetDepthOutlineGreen( float f );
    float       GetDepthOutlineBlue( ) const                        { return fDepthOutlineBlue; }
    void        SetDepthOutlineBlue( float f );

    // Sky box (the textures are counted)
    GFXColor    GetSkyBoxColor  ( ) const                           { return oSkyBoxColor; }
    void        SetSkyBoxColor  ( const GFXColor &c )               { oSkyBoxColor = c; }
    GFXTexture *GetSkyBoxTexturePositiveX( ) const                  { return apSkyBoxTextures[0]; }
    // The slot follows from axis and sign: twice the axis number, plus one for the negative side.
    // Positive Y is 2 * 1 = 2 and negative Y is 3. The setters of all six faces must keep this
    // order.
    void        SetSkyBoxTexturePositiveX( GFXTexture *p )          { SetCountedTexture(apSkyBoxTextures[0], p); }
    GFXTexture *GetSkyBoxTextureNegativeX( ) const                  { return apSkyBoxTextures[1]; }
    void        SetSkyBoxTextureNegativeX( GFXTexture *p )          { SetCountedTexture(apSkyBoxTextures[1], p); }
    GFXTexture *GetSkyBoxTexturePositiveY( ) const                  { return apSkyBoxTextures[2]; }
    void        SetSkyBoxTexturePositiveY( GFXTexture *p )          { SetCountedTexture(apSkyBoxTextures[2], p); }
    GFXTexture *GetSkyBoxTextureNegativeY( ) const                  { return apSkyBoxTextures[3]; }
    void        SetSkyBoxTextureNegativeY( GFXTexture *p )          { SetCountedTexture(apSkyBoxTextures[3], p); }
    GFXTexture *GetSkyBoxTexturePositiveZ( ) const                  { return apSkyBoxTextures[4]; }
    void        SetSkyBoxTexturePositiveZ( GFXTexture *p )          { SetCountedTexture(apSkyBoxTextures[4], p); }
    GFXTexture *GetSkyBoxTextureNegativeZ( ) const                  { return apSkyBoxTextures[5]; }
    void        SetSkyBoxTextureNegativeZ( GFXTexture *p )          { SetCountedTexture(apSkyBoxTextures[5], p); }
    GFXTexture *GetCloudsShadowMap( ) const                         { return pCloudsShadowMap; }
    // Null is a valid argument and empties the slot, which is how Clear lets the texture go.
    void        SetCloudsShadowMap( GFXTexture *p )                 { SetCountedTexture(pCloudsShadowMap, p); }

    // Ambient and shadows
    GFXColor    GetAmbientColor ( ) const                           { return oAmbientColor; }
    void        SetAmbientColor ( const GFXColor &c )               { oAmbientColor = c; }
    GFXColor    GetShadowAmbientColor( ) const                      { return oShadowAmbientColor; }
    void        SetShadowAmbientColor( const GFXColor &c )          { oShadowAmbientColor = c; }
    float       GetShadowFadeDistance( ) const                      { return fShadowFadeDistance; }
    void        SetShadowFadeDistance( float f )                    { fShadowFadeDistance = f; }
    float       GetShadowClipDistance( ) const                      { return fShadowClipDistance; }
    void        SetShadowClipDistance( float f )                    { fShadowClipDistance = f; }
    uint8_t     GetShadowAttenuationMode( ) const                   { return iShadowAttenuationMode; }
    void        SetShadowAttenuationMode( uint8_t i )               { iShadowAttenuationMode = i; }
    float       GetPotentiallyOccludedObjectMaxSize( ) const        { return fPotentiallyOccludedObjectMaxSize; }
    void        SetPotentiallyOccludedObjectMaxSize( float f )      { fPotentiallyOccludedObjectMaxSize = f; }

    // Background (texture and pixel map counted)
    GFXColor    GetBackgroundColor( ) const                         { return oBackgroundColor; }
    void        SetBackgroundColor( const GFXColor &c )             { oBackgroundColor = c; }
    GFXTexture *GetBackgroundTexture( ) const                       { return pBackgroundTexture; }
    void        SetBackgroundTexture( GFXTexture *p )               { SetCountedTexture(pBackgroundTexture, p); }
    GFXPixelMap *GetBackgroundPixelMap( ) const                     { return pBackgroundPixelMap; }
    // Has a body of its own because SetCountedTexture works on GFXTexture slots only, and a pixel
    // map is another type.
    void        SetBackgroundPixelMap( GFXPixelMap *p );
    const Vector2 &GetBackgroundTextureUVOffset( ) const            { return vBackgroundTextureUVOffset; }
    void        SetBackgroundTextureUVOffset( const Vector2 &v )    { vBackgroundTextureUVOffset = v; }
    const Vector2 &GetBackgroundTextureUVScale( ) const             { return vBackgroundTextureUVScale; }
    void        SetBackgroundTextureUVScale( const Vector2 &v )     { vBackgroundTextureUVScale = v; }
    uint8_t     GetBackgroundTextureWrapU( ) const                  { return iBackgroundTextureWrapU; }
    void        SetBackgroundTextureWrapU( uint8_t i )              { iBackgroundTextureWrapU = i; }
    uint8_t     GetBackgroundTextureWrapV( ) const                  { return iBackgroundTextureWrapV; }
    void        SetBackgroundTextureWrapV( uint8_t i )              { iBackgroundTextureWrapV = i; }
    uint8_t     GetBackgroundTextureFilteringMode( ) const          { return iBackgroundTextureFilteringMode; }
    void        SetBackgroundTextureFilteringMode( uint8_t i )      { iBackgroundTextureFilteringMode = i; }

    // Screen-size thresholds (fractions of the screen an object covers)
    float       GetFadeShadowScreenSize( ) const                    { return afScreenSizes[kFadeShadow]; }
    // Written without comparing it to the matching clip size. The fade size is meant to be the
    // larger of the two, since an object fades out before it is clipped as it shrinks on the
    // screen.
    void        SetFadeShadowScreenSize( float f )                  { afScreenSizes[kFadeShadow] = f; }
    float       GetClipShadowScreenSize( ) const                    { return afScreenSizes[kClipShadow]; }
    void        SetClipShadowScreenSize( float f )                  { afScreenSizes[kClipShadow] = f; }
    float       GetFadeVisibilityScreenSize( ) const                { return afScreenSizes[kFadeVisibility]; }
    void        SetFadeVisibilityScreenSize( float f )              { afScreenSizes[kFadeVisibility] = f; }
    float       GetClipVisibilityScreenSize( ) const                { return afScreenSizes[kClipVisibility]; }
    void        SetClipVisibilityScreenSize( float f )              { afScreenSizes[kClipVisibility] = f; }
    float       GetClipPerPixelLightingScreenSize( ) const          { return afScreenSizes[kClipPerPixelLighting]; }
    void        SetClipPerPixelLightingScreenSize( float f )        { afScreenSizes[kClipPerPixelLighting] = f; }
    float       GetFadeSpecularLightingScreenSize( ) const          { return afScreenSizes[kFadeSpecular]; }
    void        SetFadeSpecularLightingScreenSize( float f )        { afScreenSizes[kFadeSpecular] = f; }
    float       GetClipSpecularLightingScreenSize( ) const          { return afScreenSizes[kClipSpecular]; }
    void        SetClipSpecularLightingScreenSize( float f )        { afScreenSizes[kClipSpecular] = f; }
    float       GetFadeNormalMappingScreenSize( ) const             { return afScreenSizes[kFadeNormalMapping]; }
    void        SetFadeNormalMappingScreenSize( float f )           { afScreenSizes[kFadeNormalMapping] = f; }
    float       GetClipNormalMappingScreenSize( ) const             { return afScreenSizes[kClipNormalMapping]; }
    void        SetClipNormalMappingScreenSize( float f )           { afScreenSizes[kClipNormalMapping] = f; }
    // Needs the clip size to be the smaller of the pair. With clip at 0.01 and fade at 0.03, an
    // object covering 0.005 of the screen gets 0 and one covering 0.05 gets 1.
    float       GetSpecularLightingFactorFromScreenSize( float fSize ) const;   // 0 below clip, 1 above fade
    float       GetNormalMappingFactorFromScreenSize( float fSize ) const;

    // Ocean state (the ocean surface itself comes with the ocean); its scene file section
    bool        SaveOceanSettings( File &oFile ) const;
    bool        LoadOceanSettings( File &oFile, uint8_t iSceneFileVersion );
    // Tests the mesh instance and not the settings: amplitude, colours and tilings can all be set
    // while there is no ocean.
    bool        HasOcean        ( ) const                           { return pOceanMeshInstance != nullptr; }
    // Clear passes false so that the foam map is released too. Pass true to keep it in its slot
    // for an ocean that is going to be made again.
    void        DestroyOcean    ( bool bKeepFoamMap );
    // iGridSize is the N of the N x N wave arrays, so memory and work grow with its square: going
    // from 64 to 128 takes four times the entries.
    bool        CreateOcean     ( uint16_t iGridSize, float fUnitSize, float fWavesTiling );
    void        UpdateOcean     ( float dt );                       // main-thread step, every frame
    void        FlattenOcean    ( );
    float       GetOceanHeightAtPoint( float x, float z ) const;
    Vector3     GetOceanNormalAtPoint( float x, float z ) const;
    const Vector3 &GetOceanOrigin( ) const                          { return vOceanOrigin; }
    float       GetOceanWavesMeanHeight( ) const                    { return vOceanOrigin.y; }
    // The mean height is no field of its own but the y of the ocean's origin. Setting 12 raises
    // the surface to 12 and leaves x and z alone.
    void        SetOceanWavesMeanHeight( float f )                  { vOceanOrigin.y = f; }
    float       GetOceanWavesAmplitude( ) const                     { return fOceanWavesAmplitude; }
    void        SetOceanWavesAmplitude( float f );
    float       GetOceanWavesTiling( ) const                        { return fOceanWavesTiling; }
    GFXMeshInstance *GetOceanMeshInstance( ) const                  { return pOceanMeshInstance; }
    float       GetOceanUnitSize( ) const                           { return fOceanUnitSize; }
    uint16_t    GetOceanGridSize( ) const                           { return iOceanGridSize; }
    bool        GetOceanReceiveFog( ) const                         { return (iOceanFlags & 0x1) != 0; }
    // Changes bit 0x1 and keeps the refraction bit: with flags 0x3, false leaves 0x2. The cast is
    // there because the bit operations are done in int.
    void        SetOceanReceiveFog( bool b )                        { iOceanFlags = uint16_t(b ? (iOceanFlags | 0x1) : (iOceanFlags & ~0x1)); }
    bool        GetOceanUseFramebufferForRefraction( ) const        { return (iOceanFlags & 0x2) != 0; }
    void        SetOceanUseFramebufferForRefraction( bool b );
    const Vector2 &GetOceanWindDirection( ) const                   { return vOceanWindDirection; }
    float       GetOceanWavesWindSpeed( ) const                     { return fOceanWavesWindSpeed; }
    void        SetOceanWavesWindSpeed( float f )                   { fOceanWavesWindSpeed = f; }
    float       GetOceanWaveTime( ) const                           { return fOceanWaveTime; }
    Object     *GetOceanReflector( ) const                          { return pOceanReflector; }
    float       GetOceanReflectorOffset( ) const                    { return fOceanReflectorOffset; }
    void        SetOceanReflectorOffset( float f )                  { fOceanReflectorOffset = f; }
    GFXColor    GetOceanReflectionColor( ) const                    { return oOceanReflectionColor; }
    void        SetOceanReflectionColor( const GFXColor &c );
    GFXColor    GetOceanUnderwaterFogColor( ) const                 { return oOceanUnderwaterFogColor; }
    void        SetOceanUnderwaterFogColor( const GFXColor &c );
    float       GetOceanUnderwaterFogDensity( ) const               { return fOceanUnderwaterFogDensity; }
    void        SetOceanUnderwaterFogDensity( float f );
    GFXTexture *GetOceanNormalMap( ) const                          { return pOceanNormalMap; }
    float       GetOceanNormalMapTiling( ) const                    { return fOceanNormalMapTiling; }
    void        SetOceanNormalMapTiling( float f )                  { fOceanNormalMapTiling = f; }
    const Vector2 &GetOceanNormalMapScrollingSpeed( ) const         { return vOceanNormalMapScrollingSpeed; }
    void        SetOceanNormalMapScrollingSpeed( const Vector2 &v ) { vOceanNormalMapScrollingSpeed = v; }
    GFXTexture *GetOceanFoamMap ( ) const                           { return pOceanFoamMap; }
    // The foam map is supplied from outside and counted here. The normal map has a getter but no
    // setter, since the scene makes that one itself.
    void        SetOceanFoamMap ( GFXTexture *p )                   { SetCountedTexture(pOceanFoamMap, p); }
    float       GetOceanFoamMapTiling( ) const                      { return fOceanFoamMapTiling; }
    void        SetOceanFoamMapTiling( float f )                    { fOceanFoamMapTiling = f; }
    const Vector2 &GetOceanFoamMapScrollingSpeed( ) const           { return vOceanFoamMapScrollingSpeed; }
    void        SetOceanFoamMapScrollingSpeed( const Vector2 &v )   { vOceanFoamMapScrollingSpeed = v; }
    float       GetOceanFresnelPower( ) const                       { return fOceanFresnelPower; }
    void        SetOceanFresnelPower( float f )                     { fOceanFresnelPower = f; }
    float       GetOceanFresnelBias( ) const                        { return fOceanFresnelBias; }
    void        SetOceanFresnelBias( float f )                      { fOceanFresnelBias = f; }
    float       GetOceanReflectionNoiseScale( ) const               { return fOceanReflectionNoiseScale; }
    void        SetOceanReflectionNoiseScale( float f )             { fOceanReflectionNoiseScale = f; }
    float       GetOceanRefractionNoiseScale( ) const               { return fOceanRefractionNoiseScale; }
    void        SetOceanRefractionNoiseScale( float f )             { fOceanRefractionNoiseScale = f; }
    float       GetOceanFullReflectionDistance( ) const             { return fOceanFullReflectionDistance; }
    void        SetOceanFullReflectionDistance( float f )           { fOceanFullReflectionDistance = f; }
    float       GetOceanDepthAttenuationFactor( ) const             { return fOceanDepthAttenuationFactor; }
    void        SetOceanDepthAttenuationFactor( float f )           { fOceanDepthAttenuationFactor = f; }
    float       GetOceanReflectedObjectsMaxSurfaceDistance( ) const { return fOceanReflectedObjectsMaxSurfaceDistance; }
    void        SetOceanReflectedObjectsMaxSurfaceDistance( float f ) { fOceanReflectedObjectsMaxSurfaceDistance = f; }
    // Ocean waves: the spectrum moved to the wave time, one pass at a time on the updater thread
    void        UpdateOceanPrimaryData( const Vector3 &vCameraPosition );
    // The acquire load goes with a releasing store on the worker's side: once 0 is read, the
    // heights and pixels written before that store can be read on this thread.
    bool        IsOceanUpdatePending( ) const                       { return iOceanUpdatePending.load(std::memory_order_acquire) != 0; }
    // The wave time is copied before the flag is raised, and the release order keeps it so for the
    // worker. The pass then works with a fixed time: queued at 10.0, it stays at 10.0 while the
    // main thread's own wave time moves on. Swapping the two stores could hand the worker an old
    // time.
    void        SetOceanUpdatePending( )                            { fOceanPassWaveTime = fOceanWaveTime; iOceanUpdatePending.store(1, std::memory_order_release); }
    const float *GetOceanHeights( ) const;                          // N x N in [0, 1] from the last finished pass, or null
    // Null while no pixel buffer exists. The buffer belongs to the scene and is filled by the wave
    // pass, so do not read it while IsOceanUpdatePending is true.
    const uint8_t *GetOceanNormalMapPixels( ) const                 { return pOceanNormalMapPixels; }
    static float OceanPhillips  ( const Vector2 &k, const Vector2 &vWind );
    // The caller has to bring the angle into range first: 4.0 lies outside, and 4.0 - 2 pi, about
    // -2.283, is the same angle inside it.
    static float OceanFastSine  ( float x );                        // x in [-pi, pi]

    // Fast access lists (read by the object iterator)
    const ObjectList &GetFastAccessList( uint32_t iList ) const     { return aFastLists[iList]; }

protected:
    // The constructor and destructor are protected, so Memory::New and Memory::Delete can reach
    // them only through this friendship.
    friend class Memory;
    friend class Object;
    friend class SceneFactory;
    friend class SceneObjectIterator;
    friend struct SceneTestAccess;

                // Protected, so other code cannot build a scene by itself and has to go through
                // the factory, which then knows of it.
                Scene           ( );                                // settings at their defaults, then the managers
               ~Scene           ( ) override;
                // A member-by-member copy would leave two scenes owning the same managers, terrain
                // and wave buffers, and both would delete them. Copy is the way to duplicate a
                // scene.
                Scene           ( const Scene & )                   = delete;
    Scene      &operator=       ( const Scene & )                   = delete;

    // bTakeNewID decides who chooses the number. RestoreObject and Copy pass false, and with false
    // the caller has to see to it that the object's ID is already the right one.
    bool        AddObject       ( Object *pObject, bool bTakeNewID );
    // Carries the same choice down to the children, so that a group and its sub-objects follow one
    // rule for their IDs.
    bool        AddGroupObjectSubObjects( Object *pGroup, bool bTakeNewID );
    // An object can stand in several lists at once, one for each attribute kind or controller it
    // has. The lists must be brought up to date when that set changes, or the iterator would miss
    // the object or visit it wrongly.
    void        UpdateFastAccessCacheForObject( Object *pObject );
    void        RemoveFastAccessCacheForObject( Object *pObject );
    void        ClearFastAccessCacheForObject( );
    void        UpdateSensors   ( );                                // sensor pairs and their events

    // Scene file: paths (false for a name that could leave the work folder), header, body, blocks
    bool        GetLoadPath     ( String &sPath ) const;            // work path + pack part + root + short name + ".scn"
    // The two paths differ for a name with a pack part. 'Pack/Level1' is read from the Pack part,
    // then the root, then 'Level1', but written under the root followed by the whole
    // 'Pack/Level1'. A saved file therefore need not be the one the next Load reads.
    bool        GetSavePath     ( String &sPath ) const;            // work path + root + whole name + ".scn"
    // iVersion is a result: it comes from the file's header and is what the block readers below
    // take as v.
    bool        OpenForLoadAndCheckHeader( File &oFile, uint8_t &iVersion, uint8_t iMaxVersion );
    // Reads the body, and expects the header to have been checked already, as it takes the version
    // from the caller.
    bool        Load            ( File &oFile, uint8_t iVersion );
    bool        Save            ( File &oFile );
    // The pattern for all the blocks below: the Load half takes the file's version so that older
    // files stay readable, the Save half takes none because it writes the current layout only. A
    // field added to one half needs its counterpart in the other, with a version check.
    bool        LoadVisibilitySettings  ( File &oFile, uint8_t v );
    bool        SaveVisibilitySettings  ( File &oFile ) const;
    bool        LoadFogSettings         ( File &oFile, uint8_t v );
    bool        SaveFogSettings         ( File &oFile ) const;
    bool        LoadLevelsSettings      ( File &oFile, uint8_t v );
    bool        SaveLevelsSettings      ( File &oFile ) const;
    bool        LoadSaturationSettings  ( File &oFile, uint8_t v );
    bool        SaveSaturationSettings  ( File &oFile ) const;
    bool        LoadContrastSettings    ( File &oFile, uint8_t v );
    bool        SaveContrastSettings    ( File &oFile ) const;
    bool        LoadGammaSettings       ( File &oFile, uint8_t v );
    bool        SaveGammaSettings       ( File &oFile ) const;
    bool        LoadBloomSettings       ( File &oFile, uint8_t v );
    bool        SaveBloomSettings       ( File &oFile ) const;
    bool        LoadMonochromeSettings  ( File &oFile, uint8_t v );
    bool        SaveMonochromeSettings  ( File &oFile ) const;
    bool        LoadSSAOSettings        ( File &oFile, uint8_t v );
    bool        SaveSSAOSettings        ( File &oFile ) const;
    bool        LoadDepthOutlineSettings( File &oFile, uint8_t v );
    bool        SaveDepthOutlineSettings( File &oFile ) const;
    bool        LoadAmbientSettings     ( File &oFile, uint8_t v );
    bool        SaveAmbientSettings     ( File &oFile ) const;
    bool        LoadBackgroundSettings  ( File &oFile, uint8_t v );
    bool        SaveBackgroundSettings  ( File &oFile ) const;
    bool        LoadSkyBoxSettings      ( File &oFile, uint8_t v );
    bool        SaveSkyBoxSettings      ( File &oFile ) const;
    bool        LoadShadowSettings      ( File &oFile, uint8_t v );
    bool        SaveShadowSettings      ( File &oFile ) const;
    bool        LoadObjects             ( File &oFile, uint8_t v );
    bool        SaveObjects             ( File &oFile );
    bool        LoadObjectTags          ( File &oFile, uint8_t v );
    bool        SaveObjectTags          ( File &oFile ) const;
    bool        LoadNavigationData      ( File &oFile, uint8_t v );
    bool        SaveNavigationData      ( File &oFile ) const;
    bool        LoadSoundData           ( File &oFile, uint8_t v );
    bool        SaveSoundData           ( File &oFile ) const;
    bool        LoadLightmapData        ( File &oFile, uint8_t v );
    bool        SaveLightmapData        ( File &oFile ) const;
    bool        LoadTerrainData         ( File &oFile, uint8_t v );
    bool        SaveTerrainData         ( File &oFile ) const;
    bool        LoadSectoringData       ( File &oFile, uint8_t v );
    bool        SaveSectoringData       ( File &oFile ) const;
    bool        LoadEditionData         ( File &oFile, uint8_t v );
    bool        SaveEditionData         ( File &oFile ) const;
    bool        LoadReferencedResources ( File &oFile, uint8_t v ); // into the preload list; position kept
    bool        SaveReferencedResources ( File &oFile ) const;
    // For a load that does not want the preload list filled: the file has to end up past the
    // block, where LoadReferencedResources goes back to where it started.
    bool        SkipReferencedResources ( File &oFile, uint8_t v );

private:
    // What the particle systems of its objects ask of the scene (their step's terrain query may
    // run on the particle updater's thread)
    GFXColor    GetParticleAmbientColor ( ) const override          { return oAmbientColor; }
    bool        HasParticleTerrain      ( ) const override          { return pTerrain != nullptr; }
    // May run on the particle updater's thread, so the terrain must not be replaced or destroyed
    // while a particle step is under way.
    bool        GetParticleTerrainHeight( float x, float z, float &fHeight, Vector3 &vNormal ) const override;
    // Const because particle systems see the scene as read-only, although the call takes a lock in
    // the dynamics manager. After true, the caller owes one UnlockParticleColliders; after false,
    // it must neither cast rays nor unlock.
    bool        LockParticleColliders   ( ) const override;
    bool        LaunchParticleRay       ( const Ray3 &oRay, Vector3 &vHitPoint, Vector3 &vHitNormal ) const override;
    void        UnlockParticleColliders ( ) const override;

    enum ScreenSize : uint32_t
    {
        // The values are indices into afScreenSizes. Sizes come as a fade and a clip pair, except
        // per-pixel lighting, which has only a clip size, so the pairs do not sit at regular
        // steps.
        kFadeShadow, kClipShadow, kFadeVisibility, kClipVisibility, kClipPerPixelLighting,
        // kScreenSizeCount closes the list and sizes the array, so a new threshold goes in before
        // it.
        kFadeSpecular, kClipSpecular, kFadeNormalMapping, kClipNormalMapping, kScreenSizeCount,
    };

    // Works on one bit and keeps the others. From 0x1, setting 0x2 gives 0x3, and then clearing
    // 0x1 gives 0x3 & ~0x1 = 0x2. The cast brings the int result back to a byte.
    void        SetFogFlag      ( uint8_t iBit, bool b )            { iFogFlags = uint8_t(b ? (iFogFlags | iBit) : (iFogFlags & ~iBit)); }
    // Takes the slot by reference so that it can replace the pointer as well as settle the counts.
    // The slot must hold null or a counted texture beforehand.
    static void SetCountedTexture( GFXTexture *&pSlot, GFXTexture *p );
    // The constructor passes false, since nothing is worth keeping yet; Clear passes true.
    void        ResetSettings   ( bool bKeepContrastAndGamma );     // defaults; Clear keeps contrast and gamma
    void        ResetOceanSettings( );
    // Copy calls this last, after Clear has put the defaults back and the objects are in.
    void        CopySettings    ( const Scene &o );
    Object     *AddCreatedObject( Object *pObject );                // AddObject, then the creation reference dropped
    void        UpdateDistanceClippingFromCamera( Object *pObject );

    // Frame
    struct SensorSweepEntry
    {
        // Two spheres can touch only if their intervals overlap. Distance 10 with radius 2 gives
        // 8..12 and distance 15 with radius 2 gives 13..17, so that pair is ruled out at once.
        // Overlap proves nothing: the two may lie on opposite sides of the origin, so the pair
        // still needs its own test.
        float       fStart, fEnd;                                   // centre distance to the origin -/+ radius
        uint32_t    iID;
        Object     *pObject;
    };
    void        RunObjectsSeenFrom( Object *pCamera, float dt );
    void        RunObjectsWithoutCamera( float dt );
    void        CollectActiveSensor( Object *p );
    void        TestSensorPair  ( Object *a, Object *b );
    // The common shape of the sensor ray queries: sensors are limited to iMinID..iMaxID, and the
    // one met is written to iSensorID.
    bool        CastRayOnSensors( const Ray3 &oRay, Object *&pHit, float &fDistance, uint8_t &iSensorID, uint8_t iMinID, uint8_t iMaxID );

    // May hold a pack part in front of a slash. An empty name is possible, and the destructor then
    // logs nothing.
    String      sName;
    uint32_t    iID             = 0;
    uint32_t    iNextObjectID   = 1;
    // Change it through SetActiveCamera only, which moves the reference and refreshes distance
    // clipping along with the pointer.
    Object     *pActiveCamera   = nullptr;                          // counted
    // The main table, which decides what is in the scene. The key is the object's ID, so an ID
    // must not change while the object is in here, or lookups would miss it.
    IntegerHashTable<Object *, kMemSceneObject> aObjects;
    StringHashTable<Object *, kMemSceneObject>  aTaggedObjects;     // tag -> object
    // The mirror of aTaggedObjects. Both have to change together, or GetTaggedObject and
    // GetObjectTag would contradict each other.
    PointerHashTable<String, kMemSceneObject>   aObjectTags;        // object -> tag
    // Working space kept as a member so that its storage can be used again. Its contents mean
    // nothing between uses.
    Array<Object *, 0>          aScratchObjects;
    Array<Object *, 0>          aActiveSensors;
    IntegerHashTable64<signed char, kMemGame>   aSensorPairs;
    Array<SensorSweepEntry, 0>  aSensorSweep;                       // the sensor pass's scratch
    bool                        bWarnedSensorPairAliasing = false;
    IntegerHashTable<unsigned int, kMemGame>    aPlayers;
    Array<Object *, 0>          aLocalPlayersActiveCameras;         // not counted
    // Indexed by FastList, and GetFastAccessList does not check the index, so it must be below
    // kFastListCount. The key here is the creation serial and not the object's ID, so the order
    // differs from that of aObjects when an older object has a higher ID.
    ObjectList                  aFastLists[kFastListCount];
    SceneNavigationManager     *pNavigationManager = nullptr;
    SceneSectorManager         *pSectorManager     = nullptr;
    SceneSoundManager          *pSoundManager      = nullptr;
    SceneDynamicsManager       *pDynamicsManager   = nullptr;
    SceneLightmapManager       *pLightmapManager   = nullptr;
    // Owned: made by CreateTerrain and deleted by DestroyTerrain. Null is the normal state of a
    // scene without ground.
    Terrain                    *pTerrain           = nullptr;
    SceneEditionManager        *pEditionManager    = nullptr;       // owned; authoring mode only
    // One set of hooks shared by all scenes. Its definition is constinit, so it has its nulls
    // before any code runs, and hooks stored while libraries load cannot be wiped by a later
    // initializer.
    static EditionHooks         oEditionHooks;

    // Ocean
    Vector3     vOceanOrigin;
    // The ocean values without an initializer get their first value from ResetOceanSettings in the
    // constructor. A member added here needs a line there or an initializer of its own.
    float       fOceanWavesAmplitude;
    float       fOceanWavesTiling;
    // Doubles as the sign that an ocean exists, since HasOcean reads nothing else. It must be null
    // again once the ocean is destroyed.
    GFXMeshInstance *pOceanMeshInstance = nullptr;
    float       fOceanUnitSize;
    uint16_t    iOceanGridSize;
    // Static, so a limit set through LimitOceanGridForTests holds for every scene in the process
    // and not for one of them.
    static uint32_t iLargestOceanGrid;
    // Bit 0x1 stands for receiving fog, bit 0x2 for using the framebuffer for refraction.
    uint16_t    iOceanFlags;
    Vector2     vOceanWindDirection;
    float       fOceanWavesWindSpeed;
    float       fOceanWaveTime;
    Object     *pOceanReflector = nullptr;                          // counted
    float       fOceanReflectorOffset;
    GFXColor    oOceanReflectionColor;
    GFXColor    oOceanUnderwaterFogColor;
    float       fOceanUnderwaterFogDensity;
    GFXTexture *pOceanNormalMap = nullptr;                          // counted
    float       fOceanNormalMapTiling;
    Vector2     vOceanNormalMapScrollingSpeed;
    GFXTexture *pOceanFoamMap   = nullptr;                          // counted
    float       fOceanFoamMapTiling;
    Vector2     vOceanFoamMapScrollingSpeed;
    float       fOceanFresnelPower;
    float       fOceanFresnelBias;
    float       fOceanReflectionNoiseScale;
    float       fOceanRefractionNoiseScale;
    float       fOceanFullReflectionDistance;
    float       fOceanDepthAttenuationFactor;
    float       fOceanReflectedObjectsMaxSurfaceDistance;
    IFFTransform *pOceanHeightTransform = nullptr;
    // One entry per grid cell, so a grid of 64 needs 64 * 64 = 4,096 of them. It stays as it was
    // made while the ocean lives.
    Vector2    *pOceanInitialSpectrum  = nullptr;                   // h0, N x N
    // Kept apart from h0 so that a pass can work out any wave time from the start state. Moving
    // one array forward in place would pile up rounding errors from pass to pass.
    Vector2    *pOceanSpectrum         = nullptr;                   // h at the wave time
    // Depends on the wave vector and not on time, so it is worked out once with the waves and read
    // by each pass.
    float      *pOceanFrequencies      = nullptr;                   // omega per wave vector
    // The index is the axis, 0 for x and 1 for z, and it is the same in pOceanSlopeSpectra: a
    // transform goes with the spectrum at its own index.
    IFFTransform *pOceanSlopeTransforms[2] = { nullptr, nullptr };  // x, z
    Vector2    *pOceanSlopeSpectra[2]  = { nullptr, nullptr };
    // The levels lie in a single buffer. A 4 x 4 map with all its levels has 16 + 4 + 1 = 21
    // texels, which makes 84 bytes.
    uint8_t    *pOceanNormalMapPixels  = nullptr;                   // every mip level, 4 bytes a texel
    // A plain float, which is fine only because it is written before the flag is raised and left
    // alone until the worker has cleared it.
    float       fOceanPassWaveTime      = 0.0f;                     // the wave time handed to the pass with the flag
    // The spectra and pixels are plain memory, so this flag alone keeps the two threads apart.
    // While it is 1 the worker has the arrays, and they must not be freed, rebuilt or read by the
    // main thread.
    std::atomic<uint8_t> iOceanUpdatePending { 0 };                 // set before queueing, cleared by the worker
    bool        CreateOceanWaves( bool bNormalMap );                // spectra, frequencies and transforms
    // The transforms, spectra and pixels belong to the scene, so the worker's pass must be over
    // before they go.
    void        DestroyOceanWaves( );
    void        UpdateOceanNormalMapPixels( );
    bool        CreateOceanMesh ( bool bShaderMode );
    void        CreateOceanReflector( bool bRefractionMap );
    void        CreateOceanNormalMap( );

    // Fog and post-render effects
    float       fFogDensity;
    GFXColor    oFogColor;
    // A set of kFog bits and not a mode number, so test it with a mask. Clear leaves kFogDistance
    // alone set.
    uint8_t     iFogFlags;
    float       fHeightFogLevel;
    float       fHeightFogDensityFactor;
    float       fDistanceFogStart;
    // The ranges are kept by the setters, not by these fields. Code inside the class that writes
    // one directly has to clamp the value itself.
    float       fBloomExposure, fBloomThreshold, fBloomBlurPasses, fBloomColoring, fBloomMotionBlur;
    float       fLevelsMaster, fLevelsRed, fLevelsGreen, fLevelsBlue;
    float       fSaturationMaster, fSaturationRed, fSaturationGreen, fSaturationBlue;
    float       fColorGradingMaster;
    // Changed through SetColorGradingLUT, which lets in volume textures only. During a crossfade
    // both this table and the previous one must stay alive, hence a reference for each.
    GFXTexture *pColorGradingLUT = nullptr;                         // counted, a volume texture
    GFXTexture *pColorGradingPreviousLUT = nullptr;                 // counted
    float       fColorGradingLUTCrossfadeTime;
    // In seconds, from 0 up to the crossfade time. The blend is the cursor over the time: 0.5 of 2
    // seconds is a quarter of the way.
    float       fColorGradingLUTCrossfadeCursor;
    uint8_t     iColorGradingLUTFilteringMode;
    // Contrast and gamma have initializers of their own because ResetSettings can be told to leave
    // them alone; the other settings are rewritten each time.
    float       fContrastMaster = 0.0f;
    float       fGammaMaster    = 1.0f;
    float       fMonochromeMaster, fMonochromeRed, fMonochromeGreen, fMonochromeBlue;
    float       fSSAOMaster, fSSAODistance, fSSAOSamples, fSSAODepthBias;
    float       fSSAORed, fSSAOGreen, fSSAOBlue, fSSAOFadeDistance, fSSAOClipDistance;
    float       fDepthOutlineMaster, fDepthOutlineRed, fDepthOutlineGreen, fDepthOutlineBlue;
    float       fDepthOutlineThreshold, fDepthOutlineThickness, fDepthOutlineFadeDistance, fDepthOutlineClipDistance;

    // Sky, ambient, background and shadows
    GFXColor    oSkyBoxColor;
    // The empty braces set all six to null. That is needed, because the first setter call would
    // otherwise treat a garbage pointer as a texture to release.
    GFXTexture *apSkyBoxTextures[6] = { };                          // +X, -X, +Y, -Y, +Z, -Z; counted
    GFXTexture *pCloudsShadowMap = nullptr;                         // counted
    GFXColor    oAmbientColor;
    GFXColor    oShadowAmbientColor;
    GFXColor    oBackgroundColor;
    // Counted apart from the background texture: the two slots are independent, and Clear empties
    // both.
    GFXPixelMap *pBackgroundPixelMap = nullptr;                     // counted
    GFXTexture *pBackgroundTexture = nullptr;                       // counted
    Vector2     vBackgroundTextureUVOffset;
    Vector2     vBackgroundTextureUVScale;
    uint8_t     iBackgroundTextureWrapU;
    uint8_t     iBackgroundTextureWrapV;
    uint8_t     iBackgroundTextureFilteringMode;
    uint8_t     iShadowAttenuationMode;
    float       fShadowFadeDistance;
    float       fShadowClipDistance;
    float       fPotentiallyOccludedObjectMaxSize;
    // Nine sizes, indexed by ScreenSize. The accessors use constant indices, so none of them can
    // run past the end.
    float       afScreenSizes[kScreenSizeCount];

    // Scene file objects: one record, and the renumbering of those whose ID was taken
    bool        LoadObjectRecord( File &oFile, Object *&pObject );  // false past the file; null for an empty or damaged record
    // For a record whose stored ID already belongs to another object. The object gets a new
    // number, so whatever in the file names it by the old one would find the other object.
    bool        AddLoadedObjectWithNewID( Object *pObject, bool bLogNewID );
    void        AddMissingSubObjects( Object *pGroup, uint32_t iDepth );

    // Preloading
    bool        IsPreloadEntryReady( const ResourceRef &oRef );     // requests the file when needed
    // Takes one name from aPreloadModels, so that the cost of reading models is spread over the
    // steps.
    void        PreloadNextModel( );
    void        LogPreloadingStatistics( ) const;

    uint8_t     iPreloadSortDone    = 0;
    uint8_t     iPreloadFileVersion = 0;
    String      sPreloadPath;                                       // the scene file while its preload is pending
    // A member and not a local, since the open file has to last from the preload steps to the Load
    // that follows them.
    File        oSceneFile;                                         // opened by preloading, left open for Load
    // At least 1: a batch of 0 would request nothing and the preload would never end, which is why
    // StartPreloading turns mode 0 into 1.
    uint32_t    iPreloadBatchSize   = 1;
    float       afPreloadSeconds[25] = { };
    // Runs parallel to afPreloadSeconds, so the mean for a slot is its seconds over its count: 0.5
    // seconds over 10 is 0.05 each. A slot with count 0 has no mean.
    uint32_t    aiPreloadCounts[25]  = { };
    Array<ResourceRef, 0>   aPreloadPending;
    Array<ResourceRef, 0>   aPreloadQueued;
    // The references keep loaded resources from being freed before Load asks for them. They have
    // to be given back when preloading stops.
    Array<Resource *, 0>    aPreloadLoaded;                         // one reference each
    // Taking from the end spares moving the rest of the array. A list of A, B, C is read in the
    // order C, B, A.
    Array<String, 0>        aPreloadModels;                         // still to read, taken from the end
    Array<String, 0>        aPreloadModelsToKeep;
    // The scene's references are what keep these models alive until objects use them.
    // StopPreloading with true gives them back.
    Array<ObjectModel *, 0> aPreloadedModels;                       // one reference each

    // Starts at the largest value so that the first frames, counted from 0, are not mistaken for
    // one that has already run.
    uint32_t    iLastFrameID    = 0xFFFFFFFFu;
    // Holds the kState bits together. Assigning a single constant would drop the others, so set
    // and clear bits as SetModified does.
    uint32_t    iStateFlags     = 0;
    CommandBuffer oPauseBackup;                                     // object AI messages held while paused
};

}} // namespace Corvane::EngineCore
