#pragma once
// Moves an object along paths of its scene's navigation mesh: the current path as node indices,
// the current and target nodes, and the speed, acceleration and limits of the motion. The object
// creates and destroys it. Setting nodes, path following and the file section come with the
// controller's behaviour.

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

class NAVController
{
public:
    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

                NAVController   ( )                                 { }
               ~NAVController   ( )                                 { }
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
    bool        RunOneFramePathFinding( float fTime );              // one step along the path
    void        ClearNodeList   ( )                                 { ResetCurrentPath(); }
    bool        Reinit          ( );
    bool        Copy            ( const NAVController *pSource );   // nodes, speed, acceleration, limits; false without a source
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section, skipped for now
    bool        Save            ( File &oFile ) const;              // an empty section for now

private:
    friend struct NAVControllerTestAccess;

    Object     *pObject         = nullptr;
    uint32_t    iPathFindingState = 0;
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
    uint32_t    iWaitState      = 0;
};

}} // namespace Corvane::EngineCore
