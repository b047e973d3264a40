#pragma once
// Triangle tree for segment queries. Each node splits in two by one axis-aligned plane placed at
// the vertex coordinate nearest the mean of its triangles; triangles crossing the plane stay in
// the node, and a node of 16 triangles or fewer is a leaf.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Ray3;

// One node of the triangle tree (Octree::Node).
struct OctreeNode
{
    float               fSplitValue     = 0.0f;                 // set on nodes that split
    uint8_t             iSplitAxis      = 0;                    // Octree::SplitAxis, set on nodes that split
    uint32_t            iUpperChild     = 0xFFFFFFFF;           // coordinates >= split value
    uint32_t            iLowerChild     = 0xFFFFFFFF;           // coordinates <= split value
    uint32_t            iParent         = 0xFFFFFFFF;
    Array<uint32_t, 0>  aTriangles;                             // triangles kept at this node
    Box                 oBounds;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::OctreeNode);

namespace Corvane { namespace EngineCore {

class Octree
{
public:
    static constexpr uint32_t kNone             = 0xFFFFFFFF;
    static constexpr uint32_t kMaxLeafTriangles = 16;

    enum SplitAxis : uint8_t
    {
        kSplitAxisX     = 1,
        kSplitAxisY     = 2,
        kSplitAxisZ     = 3
    };

    typedef OctreeNode Node;

    struct Triangle
    {
        Vector3             a, b, c;
        Vector3             normal;                             // unit, as the ray test computes it
    };

    // Lifetime
                Octree          ( )                                 { }
                Octree          ( const Octree &o )                 { *this = o; }
    Octree     &operator=       ( const Octree &o );
    void        Clear           ( );

    // Building: every three consecutive vertices form a triangle
    void        Build           ( const Vector3 *pVertices, uint32_t iVertexCount, uint32_t iMaxDepth );
    template<uint8_t C> void Build( const Array<Vector3, C> &aVertices, uint32_t iMaxDepth ) { Build(aVertices.GetData(), aVertices.GetCount(), iMaxDepth); }

    // Queries
    uint32_t    GetNodeCount    ( ) const                           { return aNodes.GetCount(); }
    uint32_t    GetTriangleCount( ) const                           { return aTriangles.GetCount(); }
    uint32_t    GetDepth        ( ) const                           { return iDepth; }
    const Vector3 &GetTrianglePointAt ( uint32_t iTriangle, uint8_t iCorner ) const { return (&aTriangles[iTriangle].a)[iCorner]; } // unchecked
    const Vector3 &GetTriangleNormalAt( uint32_t iTriangle ) const  { return aTriangles[iTriangle].normal; }                          // unchecked
    const Node &GetNodeAt       ( uint32_t i ) const                { return aNodes[i]; }                                              // unchecked
    uint32_t    GetMinTriangleCountPerNode ( ) const;               // 0x7FFFFFFF without nodes
    uint32_t    GetMaxTriangleCountPerNode ( ) const;               // 0 without nodes

    // Segment tests (squared distances from the ray's origin)
    bool        FindAllIntersections    ( const Ray3 &oRay, bool bCullBackFaces, Array<uint32_t, 0> &aHits ) const; // appends
    bool        FindNearestIntersection ( const Ray3 &oRay, bool bCullBackFaces, float &fSqrDist ) const;
    bool        FindNearestIntersection ( const Ray3 &oRay, bool bCullBackFaces, float &fSqrDist, Vector3 &vNormal ) const;
    bool        CheckIntersection       ( const Ray3 &oRay, bool bCullBackFaces ); // retries the last hit first
    static uint32_t GetLastCheckIntersectionDepth     ( )           { return iLastCheckIntersectionDepth; }
    static uint32_t GetLastCheckIntersectionTestCount ( )           { return iLastCheckIntersectionTestCount; }

private:
    void        BuildRecursive          ( uint32_t iNode, uint32_t iRemaining, const Array<uint32_t, 0> &aList );
    uint8_t     FindBestSplitAxis       ( uint32_t iNode ) const;
    Box         ComputeRootNodeBoundingBox( const Vector3 *pVertices, uint32_t iVertexCount ) const;
    uint32_t    AddChild                ( uint32_t iParent, const Box &oBounds );     // kNone when the array is full
    bool        FindAllIntersectionsRecursive    ( uint32_t iNode, const Ray3 &oRay, bool bCull, Array<uint32_t, 0> &aHits ) const;
    bool        FindNearestIntersectionRecursive ( uint32_t iNode, const Ray3 &oRay, bool bCull, float &fBest, uint32_t &iBest ) const;
    bool        CheckIntersectionRecursive       ( uint32_t iNode, const Ray3 &oRay, bool bCull );
    bool        VisitUpper              ( const Node &n, const Ray3 &oRay ) const;
    bool        VisitLower              ( const Node &n, const Ray3 &oRay ) const;

    Array<Node, 0>      aNodes;                                     // node 0 is the root
    Array<Triangle, 0>  aTriangles;                                 // in input order
    uint32_t            iDepth          = 0;
    uint32_t            iLastHit        = kNone;

    static uint32_t     iLastCheckIntersectionDepth;                // nodes visited by the last check
    static uint32_t     iLastCheckIntersectionTestCount;            // triangle tests it made
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::Octree);
