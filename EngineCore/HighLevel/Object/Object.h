#pragma once
// One thing in a scene. What it is, is a mask of attribute types, each bit owning one attribute
// object; optional controllers drive it. It is counted by reference, allocated only by the
// ObjectFactory and handed back to it when the last reference goes. Main thread only.

#include "EngineCore/HighLevel/Object/ObjectKeyTable.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIController;
class AnimController;
class DYNController;
class File;
class Frustum;
class Game;
class NAVController;
class ObjectAttributes;
class ObjectEditionData;
class ObjectCameraAttributes;
class ObjectColliderAttributes;
class ObjectFactory;
class ObjectGroupAttributes;
class ObjectLightAttributes;
class ObjectModel;
class ObjectModelFactory;
class ObjectOccluderAttributes;
class ObjectProjectorAttributes;
class ObjectReflectorAttributes;
class ObjectSensorAttributes;
class ObjectSfxAttributes;
class ObjectShapeAttributes;
class Scene;
class SoundController;
struct ObjectTestAccess;

class Object : private ObjectKeyHolder
{
public:
    // Attribute type mask
    enum Type : uint32_t
    {
        kTypeDummy      = 0x0,
        kTypeCamera     = 0x1,
        kTypeGroup      = 0x2,
        kTypeLight      = 0x4,
        kTypeSfx        = 0x8,
        kTypeShape      = 0x10,
        kTypeSensor     = 0x20,
        kTypeOccluder   = 0x40,
        kTypeCollider   = 0x80,
        kTypeReflector  = 0x100,
        kTypeProjector  = 0x200,
        kTypeAny        = 0x7FFFFFFF,
    };
    static constexpr uint32_t kAttributeKindCount = 10;             // bit i of the mask is kind i

    enum ControllerType : uint32_t
    {
        kControllerTypeAny = 0, kControllerTypeAI = 1, kControllerTypeAnimation = 2,
        kControllerTypeDynamics = 3, kControllerTypeNavigation = 4, kControllerTypeSound = 5,
    };

    // Status flags (saved with the object; other bits pass through)
    static constexpr uint32_t kStatusVisible                    = 0x1;
    static constexpr uint32_t kStatusDistanceAutoActivation     = 0x2;
    static constexpr uint32_t kStatusTemporary                  = 0x4;
    static constexpr uint32_t kStatusDistanceClipping           = 0x8;
    static constexpr uint32_t kStatusEditionSpecific            = 0x10;
    static constexpr uint32_t kStatusHasParent                  = 0x20;
    static constexpr uint32_t kStatusHasAIController            = 0x40;
    static constexpr uint32_t kStatusHasAnimController          = 0x80;
    static constexpr uint32_t kStatusHasNAVController           = 0x100;
    static constexpr uint32_t kStatusHasDYNController           = 0x200;
    static constexpr uint32_t kStatusHasSoundController         = 0x400;
    static constexpr uint32_t kStatusNotOccludable              = 0x800;
    static constexpr uint32_t kStatusNotReflectable             = 0x1000;
    static constexpr uint32_t kStatusNotRefractable             = 0x2000;
    static constexpr uint32_t kStatusFrustumAutoActivation      = 0x4000;
    static constexpr uint32_t kStatusCustomAIEventsWhenInactive = 0x8000;
    static constexpr uint32_t kStatusLinkedToParentSkeletonJoint = 0x10000;
    static constexpr uint32_t kStatusNeverActive                = 0x20000;

    // State bits (not saved)
    static constexpr uint32_t kStateActive                      = 0x1;
    static constexpr uint32_t kStateToBeDeleted                 = 0x2;
    static constexpr uint32_t kStateBoundingVolumesOutOfDate    = 0x4;

    // The 8-byte header in front of every object record; read and written field by field
    struct FileHeader
    {
        uint32_t    iType       = 0;                                // type mask (an old type number up to version 7)
        uint8_t     iVersion    = 0;
        uint8_t     iReserved0  = 0;
        uint16_t    iReserved1  = 0;
    };
    static constexpr uint8_t  kFileVersion                      = 52;

    static constexpr uint32_t kRuntimeIDFlag                    = 0x80000000u;
    static constexpr uint32_t kNoSector                         = 0xFFFFFFFFu;
    static constexpr uint32_t kNoSkeletonJoint                  = 0xFFFFFFFFu;

                Object          ( )                                 { }
               ~Object          ( );                                // model link, attributes, resources, controllers; its key no longer resolves
                Object          ( const Object & )                  = default;  // fields as they are, no references; a key of its own
    Object     &operator=       ( const Object & )                  = default;  // fields as they are; keeps its key

    // References
    void        AddRef          ( )                                 { ++iRefCount; }
    void        Release         ( );                                // at 0 back to the factory
    uint32_t    GetRefCount     ( ) const                           { return iRefCount; }
    static ObjectFactory *GetFactory( );

    // Identity and type
    using ObjectKeyHolder::GetKey;                                  // process-unique while alive, never 0
    using ObjectKeyHolder::GetCreationSerial;                       // process-wide creation order
    static Object *FindByKey    ( uint32_t iKey );                  // the live object with that key, else null
    uint32_t    GetID           ( ) const                           { return iID; }
    bool        IsRuntime       ( ) const                           { return (iID & kRuntimeIDFlag) != 0; }
    uint32_t    GetType         ( ) const                           { return iType; }
    bool        IsKindOf        ( uint32_t iMask ) const;           // 0x7FFFFFFF: any; 0: dummies only
    bool        IsParentKindOf  ( uint32_t iMask ) const;           // false without a parent
    bool        IsReady         ( ) const;                          // the model's readiness; true without one
    bool        IsRunnable      ( ) const;                          // sfx, or an AI, animation, navigation or sound controller
    uint32_t    GetSector       ( ) const                           { return iSector; }
    void       *GetUserData     ( ) const                           { return pUserData; }
    void        SetUserData     ( void *p )                         { pUserData = p; }

    // State and status
    bool        IsActive        ( ) const                           { return (iState & kStateActive) != 0; }
    void        SetActive       ( bool b )                          { SetBit(iState, kStateActive, b); }   // no hook
    bool        IsToBeDeleted   ( ) const                           { return (iState & kStateToBeDeleted) != 0; }
    void        SetToBeDeleted  ( bool b );                         // runtime objects only
    uint32_t    GetStatusFlags  ( ) const                           { return iStatusFlags; }
    bool        IsVisible       ( ) const;                          // this and every ancestor
    void        SetVisible      ( bool b )                          { SetBit(iStatusFlags, kStatusVisible, b); }
    bool        UseDistanceAutoActivation( ) const                  { return (iStatusFlags & kStatusDistanceAutoActivation) != 0; }
    void        SetDistanceAutoActivation( bool b )                 { SetBit(iStatusFlags, kStatusDistanceAutoActivation, b); }
    bool        IsTemporary     ( ) const                           { return (iStatusFlags & kStatusTemporary) != 0 || IsRuntime(); }
    void        SetTemporary    ( bool b )                          { SetBit(iStatusFlags, kStatusTemporary, b); }
    bool        UseDistanceClipping( ) const                        { return (iStatusFlags & kStatusDistanceClipping) != 0; }
    void        SetUseDistanceClipping( bool b )                    { SetBit(iStatusFlags, kStatusDistanceClipping, b); }
    bool        IsEditionSpecific( ) const                          { return (iStatusFlags & kStatusEditionSpecific) != 0; }
    void        SetEditionSpecific( bool b )                        { SetBit(iStatusFlags, kStatusEditionSpecific, b); }
    bool        IsOccludable    ( ) const                           { return (iStatusFlags & kStatusNotOccludable) == 0; }
    void        SetOccludable   ( bool b )                          { SetBit(iStatusFlags, kStatusNotOccludable, !b); }
    bool        IsReflectable   ( ) const;                          // false when this or an ancestor is not
    void        SetReflectable  ( bool b )                          { SetBit(iStatusFlags, kStatusNotReflectable, !b); }
    bool        IsRefractable   ( ) const;
    void        SetRefractable  ( bool b )                          { SetBit(iStatusFlags, kStatusNotRefractable, !b); }
    bool        UseFrustumAutoActivation( ) const                   { return (iStatusFlags & kStatusFrustumAutoActivation) != 0; }
    void        SetFrustumAutoActivation( bool b )                  { SetBit(iStatusFlags, kStatusFrustumAutoActivation, b); }
    bool        CanHandleCustomAIEventsWhenInactive( ) const        { return (iStatusFlags & kStatusCustomAIEventsWhenInactive) != 0; }
    void        SetCanHandleCustomAIEventsWhenInactive( bool b )    { SetBit(iStatusFlags, kStatusCustomAIEventsWhenInactive, b); }
    bool        IsNeverActive   ( ) const                           { return (iStatusFlags & kStatusNeverActive) != 0; }
    void        SetNeverActive  ( bool b, bool bRecursive );
    bool        IsTransformLinkedToParentSkeletonJoint( ) const     { return (iStatusFlags & kStatusLinkedToParentSkeletonJoint) != 0; }
    uint32_t    GetLinkedParentSkeletonJoint( ) const               { return iLinkedSkeletonJoint; }
    void        SetTransformLinkedToParentSkeletonJoint( uint32_t iJoint );  // 0xFFFFFFFF: none

    // Distances
    float       GetDistanceAutoActivationThresholdIn( ) const       { return fActivationDistanceIn; }
    void        SetDistanceAutoActivationThresholdIn( float f )     { fActivationDistanceIn = f; }
    float       GetDistanceAutoActivationThresholdOut( ) const      { return fActivationDistanceOut; }
    void        SetDistanceAutoActivationThresholdOut( float f )    { fActivationDistanceOut = f; }
    float       GetDistanceClippingThresholdIn( ) const             { return fClippingDistanceIn; }
    void        SetDistanceClippingThresholdIn( float f )           { fClippingDistanceIn = f; }
    float       GetDistanceClippingThresholdOut( ) const            { return fClippingDistanceOut; }
    void        SetDistanceClippingThresholdOut( float f )          { fClippingDistanceOut = f; }
    float       GetDistanceClippingFadeTime( ) const                { return fClippingFadeTime; }
    void        SetDistanceClippingFadeTime( float f )              { fClippingFadeTime = f; }
    float       GetDistanceClippingFadeCursor( ) const              { return fClippingFadeCursor; }
    void        SetDistanceClippingFadeCursor( float f )            { fClippingFadeCursor = f; }
    float       GetDistanceClippingFadeOpacity( ) const             { return fClippingFadeOpacity; }

    // Links
    bool        HasParent       ( ) const                           { return (iStatusFlags & kStatusHasParent) != 0; }
    Object     *GetParent       ( ) const                           { return HasParent() ? pParent : nullptr; }
    bool        IsAncestorOf    ( const Object *p ) const;
    uint32_t    GetChildCount   ( ) const;                          // the group's sub-objects; 0 without a group
    Object     *GetChildAt      ( uint32_t i ) const;
    Scene      *GetScene        ( ) const                           { return pScene; }
    ObjectModel *GetModel       ( ) const                           { return pModel; }
    bool        HasModel        ( ) const                           { return pModel != nullptr; }
    bool        SetModel        ( ObjectModel *p );                 // true
    void        DetachModel     ( );
    bool        UpdateFromModel ( );                                // false without a model or default object
    bool        CreateModel     ( );                                // a new model whose default object copies this one
    Transform  &GetTransform    ( )                                 { return oTransform; }
    const Transform &GetTransform( ) const                          { return oTransform; }

    // Attributes: each is non-null exactly when its type bit is set
    ObjectCameraAttributes    *GetCameraAttributes   ( ) const;
    ObjectGroupAttributes     *GetGroupAttributes    ( ) const;
    ObjectLightAttributes     *GetLightAttributes    ( ) const;
    ObjectSfxAttributes       *GetSfxAttributes      ( ) const;
    ObjectShapeAttributes     *GetShapeAttributes    ( ) const;
    ObjectSensorAttributes    *GetSensorAttributes   ( ) const;
    ObjectOccluderAttributes  *GetOccluderAttributes ( ) const;
    ObjectColliderAttributes  *GetColliderAttributes ( ) const;
    ObjectReflectorAttributes *GetReflectorAttributes( ) const;
    ObjectProjectorAttributes *GetProjectorAttributes( ) const;
    ObjectAttributes *GetAttributesAt( uint32_t iKind ) const       { return iKind < kAttributeKindCount ? apAttributes[iKind] : nullptr; }
    bool        CreateCameraAttributes   ( )                        { return CreateAttributes(kTypeCamera, true); }
    bool        CreateGroupAttributes    ( )                        { return CreateAttributes(kTypeGroup, true); }
    bool        CreateLightAttributes    ( )                        { return CreateAttributes(kTypeLight, true); }
    bool        CreateSfxAttributes      ( )                        { return CreateAttributes(kTypeSfx, true); }
    bool        CreateShapeAttributes    ( )                        { return CreateAttributes(kTypeShape, true); }
    bool        CreateSensorAttributes   ( )                        { return CreateAttributes(kTypeSensor, true); }
    bool        CreateOccluderAttributes ( )                        { return CreateAttributes(kTypeOccluder, true); }
    bool        CreateColliderAttributes ( )                        { return CreateAttributes(kTypeCollider, true); }
    bool        CreateReflectorAttributes( )                        { return CreateAttributes(kTypeReflector, true); }
    bool        CreateProjectorAttributes( )                        { return CreateAttributes(kTypeProjector, true); }
    void        DestroyCameraAttributes   ( )                       { DestroyAttributes(kTypeCamera, true); }
    void        DestroyGroupAttributes    ( )                       { DestroyAttributes(kTypeGroup, true); }
    void        DestroyLightAttributes    ( )                       { DestroyAttributes(kTypeLight, true); }
    void        DestroySfxAttributes      ( )                       { DestroyAttributes(kTypeSfx, true); }
    void        DestroyShapeAttributes    ( )                       { DestroyAttributes(kTypeShape, true); }
    void        DestroySensorAttributes   ( )                       { DestroyAttributes(kTypeSensor, true); }
    void        DestroyOccluderAttributes ( )                       { DestroyAttributes(kTypeOccluder, true); }
    void        DestroyColliderAttributes ( )                       { DestroyAttributes(kTypeCollider, true); }
    void        DestroyReflectorAttributes( )                       { DestroyAttributes(kTypeReflector, true); }
    void        DestroyProjectorAttributes( )                       { DestroyAttributes(kTypeProjector, true); }

    // Controllers: each is non-null exactly when its status flag is set
    bool        HasAIController ( ) const                           { return (iStatusFlags & kStatusHasAIController) != 0; }
    bool        HasAnimController( ) const                          { return (iStatusFlags & kStatusHasAnimController) != 0; }
    bool        HasNAVController( ) const                           { return (iStatusFlags & kStatusHasNAVController) != 0; }
    bool        HasDYNController( ) const                           { return (iStatusFlags & kStatusHasDYNController) != 0; }
    bool        HasSoundController( ) const                         { return (iStatusFlags & kStatusHasSoundController) != 0; }
    AIController    *GetAIController   ( ) const                    { return oAIController.p; }
    AnimController  *GetAnimController ( ) const                    { return pAnimController; }
    NAVController   *GetNAVController  ( ) const                    { return pNAVController; }
    DYNController   *GetDYNController  ( ) const                    { return pDYNController; }
    SoundController *GetSoundController( ) const                    { return pSoundController; }
    bool        CreateAIController   ( );                           // false, flag clear, when it cannot be allocated
    bool        CreateAnimController ( );
    bool        CreateNAVController  ( );
    bool        CreateDYNController  ( );
    bool        CreateSoundController( );
    void        DestroyAIController   ( );
    void        DestroyAnimController ( );
    void        DestroyNAVController  ( );
    void        DestroyDYNController  ( );
    void        DestroySoundController( );

    // Linked resources: kept loaded, one reference each, no duplicates
    uint32_t    GetLinkedResourceCount( ) const                     { return aLinkedResources.GetCount(); }
    Resource   *GetLinkedResourceAt( uint32_t i ) const             { return i < aLinkedResources.GetCount() ? aLinkedResources[i] : nullptr; }
    void        AddLinkedResource( Resource *p );
    void        RemoveLinkedResource( Resource *p );
    void        RemoveLinkedResourceAt( uint32_t i );
    void        RemoveAllLinkedResources( );

    // Bounding volumes (global space)
    const Box  &GetBoundingBox  ( ) const                           { return oBoundingBox; }
    const Sphere &GetBoundingSphere( ) const                        { return oBoundingSphere; }
    float       GetBoundingSphereCenterDistToOrigin( ) const        { return fSphereCenterDistance; }
    bool        AreBoundingVolumesUpToDate( ) const                 { return (iState & kStateBoundingVolumesOutOfDate) == 0; }
    void        InvalidateBoundingVolumes( bool bAlsoSubObjects )   { InvalidateBoundingVolumesInternal(true, bAlsoSubObjects); }
    void        InvalidateBoundingVolumesInternal( bool bUpwards, bool bDownwards );
    void        UpdateBoundingVolumes( );                           // sub-objects first, then this one when out of date
    bool        IsInFrustum     ( const Frustum &f ) const;
    float       SqrDistTo       ( const Vector3 &p ) const          { return oTransform.GetTranslation(Transform::kGlobalSpace).SqrDistTo(p); }
    float       DistTo          ( const Vector3 &p ) const;
    float       FastDistTo      ( const Vector3 &p ) const          { return DistTo(p); }

    // Frame
    void        RunOneFrame     ( float fTime, const Object *pCamera );
    void        UpdateDistanceClipping( float fDistance, float fTime );
    bool        Update          ( bool bForce );                    // true when something changed
    bool        UpdateTopLevelParent( bool bForce );
    bool        IsUpToDate      ( bool bRecursive ) const;
    void        Reinit          ( );

    // The static meshes of a group's sub-objects merged into one new mesh shown by the target
    // (a temporary mesh for a runtime target, else a named one); false, nothing changed, when a
    // condition fails
    static bool CombineObjectsGroup( Object *pGroup, Object *pTarget, const String &sName, bool bTemporary );

    // Copies and searches
    bool        Copy            ( const Object &oSource, bool bWithModel );
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModelDefaultObject ) const;
    bool        SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut ) const;

    // Record (always written at the current version; every older version is read)
    bool        Save            ( File &oFile );                    // true
    bool        Load            ( File &oFile );                    // header, attributes of its type, body; false past the file

    // Edition data: the factory gives it in authoring mode only (null in the player)
    bool        CreateEditionData( );                               // true; keeps one already there
    void        DestroyEditionData( );
    ObjectEditionData *GetEditionData( ) const                      { return oEditionData.p; }
    // Edition hooks: the edition level attaches here; without them an object keeps no edition data
    struct EditionHooks
    {
        ObjectEditionData *(*pCreate)( )                            = nullptr;  // every handle accepted; null when out of memory
        void    (*pDestroy)         ( ObjectEditionData *p )        = nullptr;
        void    (*pCopy)            ( ObjectEditionData &o, const ObjectEditionData &oFrom ) = nullptr;
        void    (*pLoad)            ( ObjectEditionData &o, File &f ) = nullptr;    // the record's block: replaces the levels of detail
        void    (*pSave)            ( const ObjectEditionData &o, File &f ) = nullptr;
    };
    static void SetEditionHooks     ( const EditionHooks &o )       { oEditionHooks = o; }

protected:
    friend class Game;
    friend class ObjectFactory;
    friend class ObjectGroupAttributes;
    friend class ObjectModel;
    friend class ObjectModelFactory;
    friend class Scene;
    friend class SceneSectorManager;
    friend struct ObjectTestAccess;

    void        SetID           ( uint32_t i )                      { iID = i; }
    void        SetParent       ( Object *pNewParent, bool bKeepGlobal );  // a parent link holds one reference on the child
    void        UnlinkFromParent( bool bKeepGlobal );               // the group's unlink: flag, pointer, transform, reference
    void        SetScene        ( Scene *pNewScene );               // a scene link holds one reference
    void        SetModelLink    ( ObjectModel *p )                  { pModel = p; }  // a model's own template: no reference

    bool        CreateAttributes( uint32_t iMask, bool bUpdateBoundingVolumes );
    void        DestroyAttributes( uint32_t iMask, bool bUpdateBoundingVolumes );
    bool        CheckIntegrity  ( bool );                           // clears type bits whose attributes are missing

    static bool LoadHeader      ( File &oFile, FileHeader &oHeader );   // maps old type numbers; true
    bool        Load            ( File &oFile, uint8_t iVersion );  // the body; the caller read the header
    bool        SaveLinkedResources( File &oFile ) const;
    bool        LoadLinkedResources( File &oFile, uint8_t iVersion );
    void        UpdateBoundingVolumesInternal( );

    bool        CopyStatusFlags ( const Object &o );
    bool        CopyControllers ( const Object &o );
    bool        CopyAttributes  ( const Object &o );
    bool        CopyLinkedResources( const Object &o );
    bool        CopyEditionData ( const Object &o );                // when both have one; true

    void        OnModelChanged  ( );
    void        OnParentChanged ( );
    void        OnSceneWillChange( );
    void        OnSceneChanged  ( );
    void        OnUpdate        ( );
    void        OnActivate      ( );
    void        OnDeactivate    ( );

private:
    static void SetBit          ( uint32_t &iField, uint32_t iBit, bool b ) { iField = b ? (iField | iBit) : (iField & ~iBit); }
    static ObjectAttributes *NewAttributes( uint32_t iKind );
    void        UpdateSceneCache( );
    bool        ChainHasStatus  ( uint32_t iFlag ) const;           // this or an ancestor has the flag

    // What the scene's activation walk reads of every object, every frame, shares the first line
    uint32_t    iType           = kTypeDummy;
    uint32_t    iStatusFlags    = 0;
    uint32_t    iState          = kStateActive;
    uint32_t    iRefCount       = 1;
    float       fActivationDistanceIn   = 100.0f;
    float       fActivationDistanceOut  = 100.0f;
    Sphere      oBoundingSphere;
    uint32_t    iID             = 0;
    uint32_t    iSector         = kNoSector;
    float       fClippingDistanceIn     = 100.0f;
    float       fClippingDistanceOut    = 125.0f;
    float       fClippingFadeTime       = 0.5f;
    float       fClippingFadeCursor     = 0.0f;
    float       fClippingFadeOpacity    = 0.0f;
    ObjectModel *pModel         = nullptr;                          // counted unless this is the model's default object
    Object     *pParent         = nullptr;                          // meaningful only with kStatusHasParent
    Scene      *pScene          = nullptr;
    Transform   oTransform;
    Box         oBoundingBox    = Box(Vector3(0.0f), Vector3(0.0f)); // computed when the factory creates the object
    float       fSphereCenterDistance   = 0.0f;
    uint32_t    iLinkedSkeletonJoint    = kNoSkeletonJoint;
    ObjectAttributes *apAttributes[kAttributeKindCount] = { };      // in type order
    // An owned controller; a copy of the object starts without one (copies make their own)
    struct OwnedAIController
    {
        AIController *p = nullptr;
        OwnedAIController( ) { }
        OwnedAIController( const OwnedAIController & ) { }
        OwnedAIController &operator=( const OwnedAIController & ) { return *this; }
    } oAIController;
    AnimController  *pAnimController    = nullptr;
    NAVController   *pNAVController     = nullptr;
    DYNController   *pDYNController     = nullptr;
    SoundController *pSoundController   = nullptr;
    Array<Resource *, kMemSceneObject> aLinkedResources;
    void       *pUserData       = nullptr;
    // Owned edition data; a copy of the object starts without one
    struct OwnedEditionData
    {
        ObjectEditionData *p = nullptr;
        OwnedEditionData( ) { }
        OwnedEditionData( const OwnedEditionData & ) { }
        OwnedEditionData &operator=( const OwnedEditionData & ) { return *this; }
    } oEditionData;
    static EditionHooks oEditionHooks;
};

}} // namespace Corvane::EngineCore
