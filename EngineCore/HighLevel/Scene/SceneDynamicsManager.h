#pragma once
// A scene's rigid-body world on the physics engine: one world, one hash space, one group for the
// contact joints of a step and one ray reused by every ray cast. Once per scene frame it advances
// the world in fixed steps around the dynamics controllers of the scene's objects (body and joint
// creation, step forces, collisions with combined surface values, read-back, interpolation).
//
// It also holds the scene's static collision geometry: one triangle-mesh geom per mesh subset of
// every collider object and one per terrain chunk when the terrain collides. Object geoms are
// known outside by 32-bit handles unique in the process while their record lives (never
// addresses); terrain geoms by their chunk index. Ray casts answer against that geometry.
//
// Main thread only. The two table locks are recursive, so other code may hold a table while the
// manager re-enters it.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

struct dSurfaceParameters;
struct dxGeom;
struct dxJointGroup;
struct dxSpace;
struct dxTriMeshData;
struct dxWorld;

namespace Corvane { namespace EngineCore {

class DYNController;
class File;
class GFXMeshSubset;
class Object;
class ObjectColliderAttributes;
class Ray3;
class Scene;

class SceneDynamicsManager
{
public:
    // One static triangle-mesh geom; the arrays are complete before the mesh data is built and
    // never move while the geom lives.
    struct ODEStaticGeom
    {
        Object         *pObject     = nullptr;                      // holds a reference; null for terrain
        dxGeom         *pGeom       = nullptr;
        dxTriMeshData  *pMeshData   = nullptr;
        Array<Vector3, kMemDynamics> aVertices;
        Array<int, kMemDynamics> aIndices;
        uint32_t        iSourceIndex = 0;                           // subset index, or chunk index
    };

    static constexpr float      kDefaultFixedTimeStep   = 1.0f / 120.0f;
    static constexpr uint32_t   kDefaultIterations      = 10;
    // Surface mode of every contact: friction approximated in both directions, soft CFM, bounce
    static constexpr int        kContactSurfaceMode     = 0x3014;

    // Lifetime
                SceneDynamicsManager( Scene *pScene );              // defaults, then Clear
               ~SceneDynamicsManager( );
                SceneDynamicsManager( const SceneDynamicsManager & ) = delete;
    SceneDynamicsManager &operator=( const SceneDynamicsManager & ) = delete;

    // Process-wide: memory handlers and start-up (once, by the kernel), shutdown, configuration log
    static void Init            ( );
    static void Shutdown        ( );
    static void PrintODEConfiguration( );

    Scene      *GetScene        ( ) const                           { return pScene; }
    void        SetScene        ( Scene *p )                        { pScene = p; }
    void        Clear           ( );                                // a new world with its defaults
    void        Reinit          ( );
    bool        Copy            ( const SceneDynamicsManager & )    { return true; }
    void        RunOneFrame     ( float fFrameTime );

    // Settings
    float       GetFixedTimeStep( ) const                           { return fFixedTimeStep; }
    void        SetFixedTimeStep( float f )                         { fFixedTimeStep = f; }
    uint32_t    GetIterationsPerStep( ) const                       { return iIterationsPerStep; }
    void        SetIterationsPerStep( uint32_t n )                  { iIterationsPerStep = n < 1 ? 1 : (n > 100 ? 100 : n); }
    const Vector3 &GetGlobalGravity( ) const                        { return vGlobalGravity; }
    void        SetGlobalGravity( const Vector3 &v );
    float       GetTimeAccumulator( ) const                         { return fTimeAccumulator; }
    dxWorld    *GetODEWorld     ( ) const                           { return pWorld; }
    dxSpace    *GetODESpace     ( ) const                           { return pSpace; }
    dxGeom     *GetODERay       ( ) const                           { return pRay; }
    uint32_t    GetActiveControllerCount( ) const                   { return aActiveControllers.GetCount(); }
    uint32_t    GetLastStepContactCount( ) const                    { return iStepContactCount; }

    // Static geometry of collider objects (handles) and terrain chunks
    void        UpdateObjectStaticGeomData( Object *pObject );      // removed and built again
    void        UpdateStaticGeomTransform( uint32_t iHandle );
    void        EnableStaticGeom( uint32_t iHandle, bool bEnable );
    void        CreateObjectStaticGeom( Object *pObject );
    void        RemoveObjectStaticGeom( Object *pObject );
    // The same for a collider its object no longer lists (while the collider is destroyed)
    void        RemoveObjectStaticGeom( Object *pObject, ObjectColliderAttributes *pCollider );
    void        CreateTerrainStaticGeom( uint32_t iChunk );
    void        RemoveTerrainStaticGeom( uint32_t iChunk );
    void        ODERebuildSceneStaticGeom( );
    uint32_t    GetObjectStaticGeomCount( ) const                   { return oObjectStaticGeoms.GetCount(); }
    uint32_t    GetTerrainStaticGeomCount( ) const                  { return oTerrainStaticGeoms.GetCount(); }
    const ODEStaticGeom *GetObjectStaticGeom( uint32_t iHandle ) const;     // null when unknown
    const ODEStaticGeom *GetTerrainStaticGeom( uint32_t iChunk ) const;
    void        LockObjectStaticGeom( )                             { oObjectStaticGeomLock.Lock(); }
    void        UnlockObjectStaticGeom( )                           { oObjectStaticGeomLock.Unlock(); }
    void        LockTerrainStaticGeom( )                            { oTerrainStaticGeomLock.Lock(); }
    void        UnlockTerrainStaticGeom( )                          { oTerrainStaticGeomLock.Unlock(); }

    // Ray casts against the static geometry; true on a hit
    bool        LaunchRayOnObjectStaticGeomFast( const Vector3 &vOrigin, const Vector3 &vDirection, float fLength, Vector3 &vHitPoint );
    bool        LaunchRayOnObjectStaticGeom( const Ray3 &oRay, Object *&pHitObject, Vector3 &vHitPoint, Vector3 &vHitNormal, float &fHitDistance, unsigned char &iSurfaceID );
    bool        LaunchRayOnObjectStaticGeomWithSurfaceID( const Ray3 &oRay, Object *&pHitObject, Vector3 &vHitPoint, Vector3 &vHitNormal, float &fHitDistance, unsigned char iSurfaceID );
    bool        LaunchRayOnTerrainStaticGeom( const Ray3 &oRay, unsigned &iHitChunk, Vector3 &vHitPoint, Vector3 &vHitNormal, float &fHitDistance, unsigned char &iSurfaceID );

    // Scene file section: one byte, written as 1 and ignored when read
    bool        Load            ( File &oFile );
    bool        Save            ( File &oFile ) const;
    bool        SearchReferencedResources( Resource::Type, Array<ResourceRef, 0> &, bool ) const { return false; }

private:
    friend struct SceneDynamicsManagerTestAccess;
    using ControllerList = Array<DYNController *, kMemDynamics>;
    using StaticGeomTable = IntegerHashTable<ODEStaticGeom *, kMemDynamics>;

    static void ODENearCollisionCallback( void *pData, dxGeom *g1, dxGeom *g2 );
    // Both sides' surfaces combined (either may be null, not both): least friction, most bounce,
    // least bounce threshold, most softness
    static void ComputeContactSurface( const DYNController *c1, const DYNController *c2, dSurfaceParameters &oOut );
    void        DestroyWorld    ( );                                // bodies of controllers forgotten first
    void        ODEClearSceneStaticGeom( );
    bool        UpdateObjectCaches( );
    void        UpdateObjectsBeforeODE( float fFrameTime );
    void        UpdateObjectsJustBeforeODE( float fStep );
    void        UpdateObjectsJustAfterODE( float fStep );
    void        UpdateObjectsAfterODE( float fAlpha );
    void        UpdateObjectsOnSkipODE( );
    bool        BuildCollisionMesh( Object *pObject, const GFXMeshSubset *pSubset, const char *pMeshName, ODEStaticGeom &oGeom ) const;
    static void DestroyStaticGeom( ODEStaticGeom *&p );             // geom, mesh data, record
    uint32_t    NewStaticGeomHandle( ) const;
    bool        SetRay          ( const Vector3 &vOrigin, const Vector3 &vDirection, float fLength, bool bClosestHit, double aBox[6] );
    void        ParkRay         ( );
    bool        CastOnObjectGeoms( const Ray3 &oRay, bool bFilterSurface, unsigned char iFilterSurfaceID, Object *&pHitObject, Vector3 &vHitPoint, Vector3 &vHitNormal, float &fHitDistance, unsigned char *pSurfaceID );

    Scene      *pScene          = nullptr;
    float       fTimeAccumulator = 0.0f;
    float       fFixedTimeStep  = kDefaultFixedTimeStep;
    uint32_t    iIterationsPerStep = kDefaultIterations;
    Vector3     vGlobalGravity  = Vector3(0.0f, -9.81f, 0.0f);
    ControllerList aActiveControllers;
    ControllerList aControllersNeedingBody;
    ControllerList aControllersNeedingJoints;
    dxWorld    *pWorld          = nullptr;
    dxSpace    *pSpace          = nullptr;
    dxJointGroup *pContactGroup = nullptr;
    dxGeom     *pRay            = nullptr;
    StaticGeomTable oObjectStaticGeoms;                             // by handle (creation order)
    StaticGeomTable oTerrainStaticGeoms;                            // by chunk index
    // Handles of object geoms forgotten by Clear whose objects keep the creation reference until
    // RemoveObjectStaticGeom; given back when the manager goes
    IntegerHashTable<Object *, kMemDynamics> oClearedObjectStaticGeoms;
    Thread::Mutex oObjectStaticGeomLock;
    Thread::Mutex oTerrainStaticGeomLock;
    uint32_t    iStepContactCount = 0;

    // The world, space and contact group of the manager whose frame runs; null otherwise
    static dxWorld *pODECurrentWorld;
    static dxSpace *pODECurrentSpace;
    static dxJointGroup *pODECurrentJointGroup;
};

}} // namespace Corvane::EngineCore
