#pragma once
// One drawable part of a mesh: a vertex buffer drawn with one primitive type, optionally through an
// index buffer, with an optional tangent-space buffer, coarser index buffers for levels of detail,
// the skeleton joints its skinning indices refer to, its bounding box and an optional culling tree.
// Subsets are created, loaded, saved and destroyed by their mesh only. Main thread only.
//
// The accessors go by the flags, not by the pointers: a cleared bit hides what it stands for.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXCullingTree;
class GFXIndexBuffer;
class GFXSkeleton;
class GFXVertexBuffer;
class String;

// One level of detail: an index buffer (one reference held) used below a screen size.
struct GFXMeshSubsetLODInfo
{
    GFXIndexBuffer *pIB         = nullptr;
    float           fScreenSize = 0.0f;
};

// One influencing joint: the CRC-32 key of its name and its index in the skeleton (255: unresolved).
struct GFXMeshSubsetJointInfo
{
    uint32_t        iKey        = 0;
    uint8_t         iIndex      = 255;
};

// A candidate edge of the level-of-detail generation: a collapse removes the first vertex.
struct GFXMeshSubsetLODEdge
{
    uint32_t        iFirst      = 0;
    uint32_t        iSecond     = 0;
};

// One entry of the position search: a vertex (or triangle corner) and its distance to a box corner.
struct GFXMeshSubsetIndexDist
{
    uint32_t        iIndex      = 0;
    float           fDist       = 0.0f;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::GFXMeshSubsetLODInfo);
VELMO_RELOCATABLE(Corvane::EngineCore::GFXMeshSubsetJointInfo);
VELMO_RELOCATABLE(Corvane::EngineCore::GFXMeshSubsetIndexDist);
VELMO_RELOCATABLE(Corvane::EngineCore::GFXMeshSubsetLODEdge);

namespace Corvane { namespace EngineCore {

class GFXMeshSubset
{
public:
    enum PrimitiveType : uint32_t
    {
        kPrimitiveTypeTriangleList = 0, kPrimitiveTypeTriangleStrip = 1, kPrimitiveTypeTriangleFan = 2,
        kPrimitiveTypeLineList = 3, kPrimitiveTypeLineStrip = 4, kPrimitiveTypeQuadList = 5,
    };
    static constexpr uint32_t kFlagHasIB            = 0x01;
    static constexpr uint32_t kFlagHasLOD           = 0x02;
    static constexpr uint32_t kFlagHasJoints        = 0x04;
    static constexpr uint32_t kFlagHasTangentSpace  = 0x10;
    static constexpr uint32_t kFlagNoNullArea       = 0x20;     // the last check found no null-area triangle
    static constexpr uint32_t kFlagHasCullingTree   = 0x40;     // never written to a file
    static constexpr uint32_t kMaxJoints            = 255;      // matrix indices are one byte

    using GFXLODInfo = GFXMeshSubsetLODInfo;
    using GFXJointInfo = GFXMeshSubsetJointInfo;
    using GFXLODEdge = GFXMeshSubsetLODEdge;

    // Flags and primitive type
    uint32_t            GetFlags                    ( ) const       { return iFlags; }
    PrimitiveType       GetPrimitiveType            ( ) const       { return PrimitiveType(ePrimitiveType); }
    void                SetPrimitiveType            ( PrimitiveType e ) { ePrimitiveType = e; }

    // Buffers (one reference held on each)
    GFXVertexBuffer    *GetVB                       ( ) const       { return pVB; }
    GFXIndexBuffer     *GetIB                       ( uint32_t i = 0 ) const { return i == 0 ? pIB : aLODs[i - 1].pIB; }   // i < GetLODCountIncludingBaseIB
    void                SetVB                       ( GFXVertexBuffer *p );
    void                SetIB                       ( GFXIndexBuffer *p );
    bool                HasTangentSpace             ( ) const       { return (iFlags & kFlagHasTangentSpace) != 0; }
    GFXVertexBuffer    *GetTangentSpaceVB           ( ) const       { return HasTangentSpace() ? pTangentVB : nullptr; }
    void                RemoveTangentSpace          ( );

    // Levels of detail, added with decreasing screen sizes
    void                AddLOD                      ( GFXIndexBuffer *p, float fScreenSize );
    void                SetLOD                      ( uint32_t i, GFXIndexBuffer *p, float fScreenSize );
    void                RemoveLOD                   ( uint32_t i );
    void                RemoveAllLOD                ( );
    uint32_t            GetLODCount                 ( ) const       { return (iFlags & kFlagHasLOD) ? aLODs.GetCount() : 0; }
    uint32_t            GetLODCountIncludingBaseIB  ( ) const       { return GetLODCount() + (pIB ? 1 : 0); }
    float               GetLODScreenSize            ( uint32_t i ) const { return aLODs[i].fScreenSize; }
    GFXIndexBuffer     *ChooseIB                    ( float fScreenSize ) const;
    uint32_t            GenerateLOD                 ( float fScreenSize, float fKeepRatio );   // the candidate edges left; 0: nothing made

    // Influencing joints: matrix index k of a vertex designates entry k
    void                AddInfluencingJoint         ( uint32_t iKey );
    void                AddInfluencingJoint         ( const String &sName );
    void                RemoveAllInfluencingJoints  ( );
    bool                HasInfluencingJoints        ( ) const       { return (iFlags & kFlagHasJoints) != 0; }
    uint8_t             GetInfluencingJointsCount   ( ) const       { return HasInfluencingJoints() ? uint8_t(aJoints.GetCount()) : 0; }
    uint32_t            GetInfluencingJointAt       ( uint8_t i ) const { return aJoints[i].iKey; }
    uint8_t             GetInfluencingJointIndexAt  ( uint8_t i ) const { return aJoints[i].iIndex; }
    void                ComputeInfluencingJointsIndices( const GFXSkeleton *pSkeleton );
    void                RemoveUnusedInfluencingJoints( );

    // Bounding box
    const Box          &GetBoundingBox              ( ) const       { return oBoundingBox; }
    void                SetBoundingBox              ( const Box &b ) { oBoundingBox = b; }
    bool                ComputeBoundingBox          ( );

    // Null-area triangles
    bool                CheckNullAreaPolygons       ( );
    bool                HasNullAreaPolygons         ( ) const       { return (iFlags & kFlagNoNullArea) == 0; }

    // Culling tree
    bool                HasCullingTree              ( ) const       { return (iFlags & kFlagHasCullingTree) != 0; }
    GFXCullingTree     *GetCullingTree              ( ) const       { return HasCullingTree() ? pCullingTree : nullptr; }
    bool                BuildCullingTree            ( uint8_t iLevels );
    void                RemoveCullingTree           ( );

    // Index building: identity indices, welding and compaction, expansion to one vertex per index
    bool                BuildIB                     ( );
    bool                OptimizeIB                  ( );
    void                RemoveIB                    ( );

    // Normals and tangent space (triangle lists; formats without the components read are refused).
    // SmoothNormals compares every pair of vertices: for subsets of modest size.
    bool                ComputeNormals              ( );
    bool                AverageNormals              ( );
    bool                ComputeAverageNormals       ( Array<Vector3, kMemDefault> &aNormals );     // one per vertex, appended
    bool                ComputeAverageNormals       ( );
    bool                SmoothNormals               ( float fAngle );
    bool                BuildTangentSpace           ( );

    // Texture coordinates of set 0 from the positions
    bool                ComputeTexCoordsCubic       ( float fScale );
    bool                ComputeTexCoordsPlanar      ( float )       { return true; }
    bool                ComputeTexCoordsSpherical   ( float )       { return true; }
    bool                ComputeTexCoordsCylindrical ( float )       { return true; }

    // Blends the vertices between two other subsets' (the first common count of vertices)
    bool                Morph                       ( GFXMeshSubset *pFrom, GFXMeshSubset *pTo, float fFactor, bool bPositions, bool bNormals, bool bTangents, float fMaxDistance );

    // Copy of buffers, joints, flags and box; levels of detail and culling tree are not copied
    bool                Copy                        ( const GFXMeshSubset *pSource );

    // Memory
    uint32_t            ComputeDeviceMemoryUsed     ( ) const;
    uint32_t            ComputeSystemMemoryUsed     ( ) const       { return 0; }

    // Record inside the mesh file (iVersion: the mesh file's version). Load fails on a buffer record
    // that does not read, on counts the bytes left cannot hold and on indices that leave the vertices.
    bool                Load                        ( File &oFile, uint8_t iVersion );
    bool                Save                        ( File &oFile );

    // The position search: entries sorted by distance, and the range of candidates of a distance
    static void         SortByDistance              ( Array<GFXMeshSubsetIndexDist, kMemDefault> &a );
    static uint32_t     FindFirstCandidate          ( const Array<GFXMeshSubsetIndexDist, kMemDefault> &a, float fDist );    // the first entry the candidate scan starts at

private:
    friend class GFXMesh;
    friend class Memory;
    friend struct GFXMeshSubsetTestAccess;                         // tests reach the edge list
                        GFXMeshSubset               ( )             = default;
                       ~GFXMeshSubset               ( );
                        GFXMeshSubset               ( const GFXMeshSubset & ) = delete;
    GFXMeshSubset      &operator=                   ( const GFXMeshSubset & ) = delete;

    Vector3             CalculateTangentSpaceVector ( const Vector3 &p0, const Vector3 &p1, const Vector3 &p2, const float *pST ) const;
    bool                FindCollapsableEdgeList     ( Array<GFXLODEdge, kMemDefault> &aEdges, Array<uint32_t, kMemDefault> &aBorder ) const;
    bool                CollapseEdge                ( Array<GFXLODEdge, kMemDefault> &aEdges, Array<uint32_t, kMemDefault> &aBorder, Array<uint32_t, kMemDefault> &aIndices,
                                                      GFXVertexBuffer *pVertices, Array<uint32_t, kMemDefault> &aRemovedFaces ) const;
    bool                LoadLODInfos                ( File &oFile );
    bool                LoadSkinningInfos           ( File &oFile, uint8_t iVersion );
    bool                CheckIndices                ( ) const;      // base indices below the vertex count, weighted matrix indices below the joint count
    void                ReleaseAll                  ( );

    uint32_t            iFlags                      = 0;
    uint32_t            ePrimitiveType              = kPrimitiveTypeTriangleList;
    Box                 oBoundingBox                { Vector3(0.0f), Vector3(0.0f) };
    GFXIndexBuffer     *pIB                         = nullptr;
    GFXVertexBuffer    *pVB                         = nullptr;
    GFXVertexBuffer    *pTangentVB                  = nullptr;
    Array<GFXLODInfo, kMemDefault>   aLODs;
    Array<GFXJointInfo, kMemDefault> aJoints;
    GFXCullingTree     *pCullingTree                = nullptr;      // owned
};

}} // namespace Corvane::EngineCore
