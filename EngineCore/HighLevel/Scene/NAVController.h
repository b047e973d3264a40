#pragma once
// Moves an object along paths of its scene's navigation mesh: it stands on a current node, plans a
// path to a target node of the same cluster, walks it node by node on a Catmull-Rom curve with a
// speed that grows up to a limit, waits while the next node is taken by another walker and drops the
// path after a maximum wait. The nodes it holds carry the mesh's in-use flag so that other searches
// avoid them. The object creates, runs and destroys it.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cfloat>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;
class SceneNavigationManager;

class NAVController
{
public:
    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

                NAVController   ( )                                 { }
               ~NAVController   ( );                                // releases the held nodes
                NAVController   ( const NAVController & )           = delete;
    NAVController &operator=    ( const NAVController & )           = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner

    // Path and nodes (the path index is not checked)
    uint32_t    GetCurrentPathNodeCount( ) const                    { return aCurrentPath.GetCount(); }
    uint32_t    GetCurrentPathNodeAt( uint32_t i ) const            { return aCurrentPath[i]; }
    void        ResetCurrentPath( )                                 { aCurrentPath.RemoveAll(); }
    uint32_t    GetCurrentNode  ( ) const                           { return iCurrentNode; }
    uint32_t    GetTargetNode   ( ) const                           { return iTargetNode; }
    uint32_t    GetCurrentCluster( ) const                          { return iCurrentCluster; }
    float       GetTargetNodeDistance( ) const                      { return fTargetNodeDistance; }

    // Nodes. An index that is neither below the mesh's node count nor none changes nothing.
    void        SetCurrentNode  ( uint32_t iNode );                 // places the object on the node
    void        SetNearestCurrentNode( );                           // the node nearest to the object
    bool        SetTargetNode   ( uint32_t iNode );                 // false for a goal outside the current cluster
    void        SetPathMaxLength( float f );                        // and shortens the current path
    void        SetMaxWaitTime  ( float f )                         { fMaxWaitTime = f; }
    void        SetYOffset      ( float f );                        // moves a placed object by the change

    // Motion
    float       GetCurrentSpeed ( ) const                           { return fCurrentSpeed; }
    const Vector3 &GetCurrentVelocity( ) const                      { return vCurrentVelocity; }
    float       GetAcceleration ( ) const                           { return fAcceleration; }
    void        SetAcceleration ( float f )                         { fAcceleration = f; }
    float       GetSpeedLimit   ( ) const                           { return fSpeedLimit; }
    void        SetSpeedLimit   ( float f )                         { fSpeedLimit = f < 0.0f ? 0.0f : f; }
    float       GetYOffset      ( ) const                           { return fYOffset; }
    float       GetPathMaxLength( ) const                           { return fPathMaxLength; }
    float       GetMaxWaitTime  ( ) const                           { return fMaxWaitTime; }

    // Behaviour the object calls
    bool        RunOneFrame     ( float fTime );                    // one step along the path
    void        ClearNodeList   ( )                                 { ResetCurrentPath(); }
    bool        Reinit          ( );
    bool        Copy            ( const NAVController *pSource );   // nodes, speed, acceleration, limits; false without a source
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section is skipped
    bool        Save            ( File &oFile ) const;              // a section holding a 32-bit 0

private:
    friend struct NAVControllerTestAccess;

    SceneNavigationManager *GetMesh( ) const;                       // null when the object is in no scene
    void        LimitCurrentPathLength( );
    void        RunOneFramePathFinding( float fTime );
    void        Wait            ( float fTime );
    Vector3     ComputeNextPosition( uint32_t iNode );

    Object     *pObject         = nullptr;
    Array<uint32_t, kMemNavigation> aCurrentPath;
    float       fCurrentSpeed   = 0.0f;
    float       fPathFollowValue = 0.0f;
    uint32_t    iPreviousNode   = kNoNode;
    uint32_t    iCurrentNode    = kNoNode;
    uint32_t    iNextNode       = kNoNode;
    uint32_t    iTargetNode     = kNoNode;
    float       fAcceleration   = 1.0f;
    float       fSpeedLimit     = 10.0f;
    Vector3     vCurrentVelocity = Vector3(0.0f, 0.0f, 0.0f);
    float       fTargetNodeDistance = 0.0f;
    float       fYOffset        = 0.0f;
    float       fPathMaxLength  = FLT_MAX;
    uint32_t    iCurrentCluster = kNoNode;
    float       fMaxWaitTime    = 1.0f;
    float       fWaitTime       = 0.0f;
};

}} // namespace Corvane::EngineCore
