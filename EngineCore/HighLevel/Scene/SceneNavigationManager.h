#pragma once
// The navigation mesh of a scene: walkable nodes on a regular grid, each linked to up to eight
// neighbours, grouped into connected clusters, with a lookup table of runs of nodes along X for
// nearest-node searches, and the working state of the path search. Nodes come from vertical rays
// cast onto shape objects; the remesh sorts, merges, links, indexes and clusters them. The scene
// file stores the mesh as its navigation section. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Box;
class File;
class Object;
class Ray3;
class Scene;

// A connected group of navigation nodes (SceneNavigationManager::NodeClusterInfo); declared here so
// that the manager's arrays can hold it
struct SceneNavigationNodeClusterInfo
{
    Array<uint32_t, kMemNavigation> aNodes;                         // node indices, copied with the cluster
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::SceneNavigationNodeClusterInfo);

namespace Corvane { namespace EngineCore {

class SceneNavigationManager
{
public:
    static constexpr uint32_t kNoNode           = 0xFFFFFFFFu;
    static constexpr uint16_t kNodeFlagBorder   = 0x1;
    static constexpr uint16_t kNodeFlagInUse    = 0x100;
    static constexpr uint16_t kNodeFlagDisabled = 0x200;
    static constexpr uint8_t  kNodeSelected     = 0x1;               // bit of the selection byte

    enum Direction : uint32_t { kN = 0, kS = 1, kE = 2, kW = 3, kNE = 4, kSE = 5, kNW = 6, kSW = 7, kDirectionCount = 8 };

    // One node, copied bitwise; the search values mean something only during a search
    struct Node
    {
        uint16_t    iFlags          = 0;
        uint8_t     iSelection      = 0;
        uint8_t     iSearchStamp    = 0;                            // the open or closed stamp while searched
        uint32_t    iCluster        = 0;
        uint32_t    iSpare          = 0;                            // read by no accessor, never stored
        float       fTotalCost      = 0.0f;                         // cost so far + estimate
        float       fCost           = 0.0f;
        float       fEstimate       = 0.0f;
        Node       *pParent         = nullptr;
        Vector3     vPosition       = Vector3(0.0f, 0.0f, 0.0f);
        uint32_t    aNeighbours[kDirectionCount] = { kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode };
    };

    // A run of nodes along X: the nodes array is sorted so that each run is contiguous
    struct NodeLookupInfo
    {
        float       fX              = 0.0f;                         // X of the run's first node
        uint32_t    iFirst          = 0;
        uint32_t    iCount          = 0;
    };

    // A connected group of nodes
    using NodeClusterInfo = SceneNavigationNodeClusterInfo;

    // Lifetime
                SceneNavigationManager  ( )                         { }
               ~SceneNavigationManager  ( )                         { }     // the arrays free themselves
                SceneNavigationManager  ( const SceneNavigationManager &o ) { *this = o; }
    SceneNavigationManager &operator=   ( const SceneNavigationManager &o ); // scene, arrays, precision, stamps

    Scene      *GetScene        ( ) const                           { return pScene; }
    void        SetScene        ( Scene *p )                        { pScene = p; }
    float       GetPrecision    ( ) const                           { return fPrecision; }
    void        SetPrecision    ( float f );                        // a change of 1e-6 or more clears the mesh

    // Building the mesh
    void        Clear           ( );                                // nodes, lookup table, open list; clusters stay
    bool        Add             ( const Array<Object *, 0> &aObjects );  // samples the shape objects, then remeshes
    bool        Add             ( Object *pObject );
    bool        Remove          ( Object *pObject );                // the nodes under or over a shape object
    bool        RemoveSelection ( );
    void        Copy            ( const SceneNavigationManager &o );    // nodes, lookup table, clusters, precision
    uint32_t    ComputeSystemMemoryUsed( ) const;                   // 72 bytes a node, 12 a lookup entry
    static int  NodeSortFunc    ( const Node *a, const Node *b );   // columns by x, rows by z, height descending

    // Navigation section of the scene file (versions 1 to 6, written at 6)
    static constexpr uint8_t kSectionVersion = 6;
    bool        Load            ( File &oFile );                    // false for a section that cannot hold its counts
    bool        Save            ( File &oFile ) const;
    uint8_t     GetOpenStamp    ( ) const                           { return iOpenStamp; }
    uint8_t     GetClosedStamp  ( ) const                           { return iClosedStamp; }

    // Nodes. Scripts pass these indexes: one not below the count reads as no node (origin, no flags,
    // no cluster, no links) and changes nothing.
    uint32_t    GetNodeCount    ( ) const                           { return aNodes.GetCount(); }
    const Vector3 &GetNodePositionAt( uint32_t i ) const            { return i < aNodes.GetCount() ? aNodes[i].vPosition : kNoPosition; }
    uint16_t    GetNodeFlagsAt  ( uint32_t i ) const                { return i < aNodes.GetCount() ? aNodes[i].iFlags : uint16_t(0); }
    uint32_t    GetNodeClusterAt( uint32_t i ) const                { return i < aNodes.GetCount() ? aNodes[i].iCluster : kNoNode; }
    uint32_t    GetNodeNConnectedNodeAt ( uint32_t i ) const        { return Link(i, kN); }
    uint32_t    GetNodeSConnectedNodeAt ( uint32_t i ) const        { return Link(i, kS); }
    uint32_t    GetNodeEConnectedNodeAt ( uint32_t i ) const        { return Link(i, kE); }
    uint32_t    GetNodeWConnectedNodeAt ( uint32_t i ) const        { return Link(i, kW); }
    uint32_t    GetNodeNEConnectedNodeAt( uint32_t i ) const        { return Link(i, kNE); }
    uint32_t    GetNodeSEConnectedNodeAt( uint32_t i ) const        { return Link(i, kSE); }
    uint32_t    GetNodeNWConnectedNodeAt( uint32_t i ) const        { return Link(i, kNW); }
    uint32_t    GetNodeSWConnectedNodeAt( uint32_t i ) const        { return Link(i, kSW); }
    bool        IsNodeOnBorderAt( uint32_t i ) const                { return (GetNodeFlagsAt(i) & kNodeFlagBorder) != 0; }
    bool        IsNodeSelectedAt( uint32_t i ) const                { return i < aNodes.GetCount() && (aNodes[i].iSelection & kNodeSelected) != 0; }
    void        SetNodeSelectedAt( uint32_t i, bool b );
    bool        IsNodeInUseAt   ( uint32_t i ) const                { return (GetNodeFlagsAt(i) & kNodeFlagInUse) != 0; }
    void        SetNodeInUseAt  ( uint32_t i, bool b )              { SetNodeFlag(i, kNodeFlagInUse, b); }
    bool        IsNodeDisabledAt( uint32_t i ) const                { return (GetNodeFlagsAt(i) & kNodeFlagDisabled) != 0; }
    void        SetNodeDisabledAt( uint32_t i, bool b )             { SetNodeFlag(i, kNodeFlagDisabled, b); }

    // Neighbours of a node record: direction 0 N, 1 S, 2 E, 3 W, 4 NE, 5 SE, 6 NW, 7 SW
    static uint32_t GetNodeConnectedNodeIndex( const Node *pNode, uint32_t iDirection );  // none for other directions
    Node       *GetNodeConnectedNode( const Node *pNode, uint32_t iDirection );           // null without one
    const Node *GetNodeConnectedNode( const Node *pNode, uint32_t iDirection ) const;

    // Queries. Node and cluster indexes come from scripts: one that is neither below the count nor
    // none makes the query answer false or none and change nothing.
    bool        FindPath        ( uint32_t iStart, uint32_t iGoal, Array<uint32_t, kMemNavigation> &aPath );  // goal first, start last, appended
    uint32_t    FindNearestNodeUsingLookupTable( const Vector3 &p ) const;  // disabled nodes included
    uint32_t    FindNearestNodeUsingBruteForce ( const Vector3 &p ) const;  // enabled nodes only
    uint32_t    FindNearestNode ( const Vector3 &p ) const;
    uint32_t    FindNearestNodeInCluster( const Vector3 &p, uint32_t iCluster ) const;
    uint32_t    FindRandomNode  ( ) const;
    uint32_t    FindRandomNodeInCluster( uint32_t iCluster ) const;
    bool        FindNearestPoint( const Vector3 &p, Vector3 &vResult ) const;     // on the nearest node or its links
    Vector3     GetNodeNormalVector( uint32_t i ) const;             // (0, 1, 0) when undefined
    void        EnableNodesInBox( const Box &oBox, bool bEnable );  // bounds included
    bool        LaunchRay       ( const Ray3 & ) const              { return false; }

    // Tagged nodes are not supported
    uint32_t    GetTaggedNodeCount( ) const                         { return 0; }
    uint32_t    GetTaggedNodeAt ( uint32_t ) const                  { return kNoNode; }
    uint32_t    GetTaggedNode   ( const String & ) const            { return kNoNode; }

    // The records, for the mesh services
    Array<Node, kMemNavigation>            &GetNodes       ( )      { return aNodes; }
    const Array<Node, kMemNavigation>      &GetNodes       ( ) const { return aNodes; }
    Array<NodeLookupInfo, kMemNavigation>  &GetLookupTable ( )      { return aLookupTable; }
    const Array<NodeLookupInfo, kMemNavigation> &GetLookupTable( ) const { return aLookupTable; }
    Array<NodeClusterInfo, kMemNavigation> &GetClusters    ( )      { return aClusters; }
    const Array<NodeClusterInfo, kMemNavigation> &GetClusters( ) const { return aClusters; }

private:
    friend struct SceneNavigationTestAccess;

    void        SetNodeFlag     ( uint32_t i, uint16_t iFlag, bool b );
    uint32_t    Link            ( uint32_t i, uint32_t d ) const    { return i < aNodes.GetCount() ? aNodes[i].aNeighbours[d] : kNoNode; }
    static inline const Vector3 kNoPosition = Vector3(0.0f, 0.0f, 0.0f);
    bool        Remesh          ( );
    void        SortNodes       ( );
    void        CleanNodes      ( );
    bool        BuildConnectedNodes( );
    void        FindBorderNodes ( );
    bool        BuildLookupTable( );
    bool        BuildClusterTable( );
    bool        BuildClusterTableRecursive( uint32_t iNode, Array<uint32_t, kMemNavigation> &aList, Array<uint32_t, kMemNavigation> &aClusterOf );  // an explicit stack
    bool        BuildLODs       ( )                                 { return true; }
    bool        CheckIntegrity  ( bool bFix );
    void        UpdateBorderFlag( Node &n );
    bool        SampleObject    ( Object *pObject );                // false when it is not a shape
    void        OpenListSiftDown( uint32_t d );
    void        OpenListSiftUp  ( uint32_t j, bool bStrict );

    static float fNodeTolerance;                                    // a quarter of the precision of the last remesh

    Scene      *pScene          = nullptr;
    Array<Node, kMemNavigation>            aNodes;
    Array<NodeLookupInfo, kMemNavigation>  aLookupTable;
    Array<NodeClusterInfo, kMemNavigation> aClusters;
    float       fPrecision      = 1.0f;                             // node spacing
    Array<Node *, kMemNavigation>          aOpenList;               // the path search's working list
    uint8_t     iOpenStamp      = 2;
    uint8_t     iClosedStamp    = 3;
};

}} // namespace Corvane::EngineCore
