#pragma once
// Package "navigation": objects walking over the navigation mesh of their scene: the node they
// stand on and the one they walk to, speed, acceleration, height, waiting time and path length,
// their motion and path, and switching nodes of the mesh on and off.
//
// The operations take objects and scenes resolved (null: a handle that did not resolve). Nodes are
// plain indexes into the scene's node array, never handles; kNoNode (0xFFFFFFFF) is no node.
// Object functions other than SetNearestNode need the object's navigation controller; without
// one setters do nothing and getters give their neutral result.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class NAVController;
class Object;
class Scene;
class SceneNavigationManager;

class AIScriptAPI_Navigation : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Navigation)

    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

    static NAVController *GetController ( const Object *p );            // null without one
    static SceneNavigationManager *GetMesh( const Scene *p );          // null without a scene

    // Targets and placement
    static bool         SetTargetNode   ( Object *p, uint32_t iNode );  // false for no node of the scene
    static bool         SetRandomTargetNode( Object *p );
    static bool         SetNearestTargetNode( Object *p, const Object *pOther );
    static bool         SetNearestNode  ( Object *p, const Object *pOther );   // null other: off the mesh, true

    // Settings
    static void         SetAcceleration ( Object *p, float f );         // unchanged
    static float        GetAcceleration ( const Object *p );
    static void         SetSpeedLimit   ( Object *p, float f );         // 0 when not above 0
    static float        GetSpeedLimit   ( const Object *p );
    static void         SetHeightOffset ( Object *p, float f );
    static float        GetHeightOffset ( const Object *p );
    static void         SetWaitTimeout  ( Object *p, float f );
    static float        GetWaitTimeout  ( const Object *p );
    static void         SetPathMaxLength( Object *p, float f );         // trims the path at once
    static float        GetPathMaxLength( const Object *p );            // the largest float when neutral

    // Motion and path
    static uint32_t     GetNode         ( const Object *p );            // kNoNode when neutral
    static uint32_t     GetTargetNode   ( const Object *p );
    static float        GetTargetNodeDistance( const Object *p );
    static float        GetSpeed        ( const Object *p );
    static Vector3      GetVelocity     ( const Object *p );
    static uint32_t     GetPathNodeCount( const Object *p );
    static uint32_t     GetPathNodeAt   ( const Object *p, uint32_t i ); // index 0 is the far end; kNoNode past the count

    // Nodes of a scene's mesh
    static void         EnableNodesInBox( Scene *p, const Vector3 &a, const Vector3 &b, bool bEnable );  // corners in any order
    static void         EnableNode      ( Scene *p, uint32_t iNode, bool bEnable );
    static bool         GetNodeTranslation( const Scene *p, uint32_t iNode, Vector3 &v );   // false: no such node
    static bool         IsNodeOnBorder  ( const Scene *p, uint32_t iNode );
    static bool         IsNodeEnabled   ( const Scene *p, uint32_t iNode );
    static bool         IsNodeInUse     ( const Scene *p, uint32_t iNode );  // true while an object stands on it
};

}} // namespace Corvane::EngineCore
