#pragma once
// A binary tree of axis-aligned boxes over the triangles of one subset, so that only the triangles
// of the nodes in view are drawn. Each triangle is stored in exactly one node: a leaf, or the node
// whose split it straddles. Vertex indices are 16-bit: at most 65,535 vertices. Built once, then
// read every frame by UpdateIB. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Frustum;
class GFXIndexBuffer;
class GFXVertexBuffer;
class Matrix44;

struct GFXCullingTreeNode
{
    float       fSplitValue     = 0.0f;
    uint8_t     eSplitAxis      = 0;                // 0 none, 1 X, 2 Y, 3 Z
    int32_t     iFirstChild     = -1;               // the upper side of the split
    int32_t     iSecondChild    = -1;               // the lower side
    int32_t     iParent         = -1;
    uint32_t    iFirstIndex     = 0;
    uint32_t    iIndexCount     = 0;
    Box         oBounds         { Vector3(0.0f), Vector3(0.0f) };
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::GFXCullingTreeNode);

namespace Corvane { namespace EngineCore {

class GFXCullingTree
{
public:
    enum SplitAxis : uint8_t { kSplitAxisNone = 0, kSplitAxisX = 1, kSplitAxisY = 2, kSplitAxisZ = 3 };
    static constexpr uint32_t kLeafIndices  = 48;  // a range this small is never split
    static constexpr uint32_t kMaxVertices  = 65535;
    using Node = GFXCullingTreeNode;

                        GFXCullingTree      ( )                         = default;
    GFXCullingTree     &operator=           ( const GFXCullingTree &o );
    void                Clear               ( );

    // Over the triangles of the vertex buffer, through the index buffer or in vertex order. An
    // index at or above the vertex count fails the build; the last one or two indices of a count
    // that is not a multiple of three are ignored.
    bool                Build               ( GFXVertexBuffer *pVB, GFXIndexBuffer *pIB, uint32_t iLevels );
    // Writes the indices of every node in view into a 16-bit index buffer; pMatrix (the object's
    // inverse world matrix) takes the frustum into the subset's space.
    bool                UpdateIB            ( GFXIndexBuffer *pIB, const Frustum &oFrustum, const Matrix44 *pMatrix ) const;

    uint32_t            GetDepth            ( ) const                   { return iDepth; }
    uint32_t            GetNodeCount        ( ) const                   { return aNodes.GetCount(); }
    const Node         &GetNodeAt           ( uint32_t i ) const        { return aNodes[i]; }
    uint32_t            GetIndexCount       ( ) const                   { return aIndices.GetCount(); }
    const uint16_t     *GetIndices          ( ) const                   { return aIndices.GetData(); }

protected:
    void                BuildRecursive      ( int32_t iNode, uint32_t iLevels, uint16_t *pRange, uint32_t iCount, const GFXVertexBuffer &oVB );
    SplitAxis           FindBestSplitAxis   ( int32_t iNode ) const;
    static Box          ComputeRootNodeBoundingBox( GFXVertexBuffer *pVB, const uint16_t *pIndices, uint32_t iCount );

private:
    Array<Node, kMemDefault>        aNodes;
    Array<uint16_t, kMemDefault>    aIndices;
    Array<uint32_t, kMemDefault>    aSubtreeEnd;            // per node: the end of its subtree's indices
    uint32_t                        iDepth          = 0;
    uint32_t                        iLowestLevel    = 0;    // while building
};

}} // namespace Corvane::EngineCore
