#pragma once
// The quadtree of nodes above a terrain's chunks: leaves are the chunks, each interior node stands
// for a square block of chunks with its own shape object and baked textures. Here: the node
// records, the shared node material, the level-of-detail threshold and the loading progress;
// building (from the chunks), the node records of the terrain file, copies, the per-frame choice
// of active nodes by screen size, and the height and normal under a point. Node meshes and
// texture streaming come with their own operations.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXMaterial;
class GFXTexture;
class Object;
class ObjectCameraAttributes;
class Terrain;
class TerrainGeometryMap;

// One node (TerrainChunkTree::Node), allocated by itself
struct TerrainChunkTreeNode
{
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    uint32_t    iParent         = kNone;                            // node index; none for a root
    uint32_t    aChildren[4]    = { kNone, kNone, kNone, kNone };   // none for a leaf
    uint32_t    iChunk          = kNone;                            // a leaf's chunk index
    uint32_t    iFlags          = 0;                                // 0x02 mesh to (re)build; 0x04-0x10 maps unavailable; 0x20-0x80 maps preloading
    Box         oBox;
    uint8_t     iLevel          = 0;                                // 0 for a leaf
    Object     *pObject         = nullptr;                          // counted
    String      aMapNames[3];                                       // albedo, normal, light
    GFXTexture *apMaps[3]       = { nullptr, nullptr, nullptr };    // counted; loaded or null
    uint32_t    aMapCRCs[3]     = { 0, 0, 0 };                      // of the texture's pack file; 0 when not shared
};

// One node chosen for drawing this frame (TerrainChunkTree::ActiveNode)
struct TerrainChunkTreeActiveNode
{
    uint32_t    iNode           = 0;
    float       fSquaredDistance = 0.0f;                            // smallest over the cameras, to the node object
    uint8_t     iVisible        = 0;                                // nonzero when the box meets a camera frustum
    GFXTexture *apMaps[3]       = { nullptr, nullptr, nullptr };    // albedo, normal, light to draw with; not counted
    Vector2     vUVOffset       { 0.0f, 0.0f };
    Vector2     vUVScale        { 1.0f, 1.0f };
};

class TerrainChunkTree
{
public:
    using Node       = TerrainChunkTreeNode;
    using ActiveNode = TerrainChunkTreeActiveNode;

    static constexpr uint8_t kMaxLevelCount = 32;                   // deeper trees in a file are refused

    // Lifetime
    explicit    TerrainChunkTree( Terrain *pTerrain );              // the node material; threshold 0.5
               ~TerrainChunkTree( );                                // nodes destroyed, node material released
                TerrainChunkTree( const TerrainChunkTree & )        = delete;
    TerrainChunkTree &operator= ( const TerrainChunkTree & )        = delete;
    void        DestroyNodes    ( );                                // releases every node's object and textures

    // Building, file records and copies. Save and Load write and read the records inside the
    // terrain's tree section (the terrain opens and closes it).
    bool        Build           ( Terrain *pTerrain );              // false for null or without chunks
    bool        Load            ( File &oFile, uint8_t iVersion, Terrain *pTerrain );  // false (no tree) for a broken one
    bool        Save            ( File &oFile );                    // interior boxes recomputed first
    bool        Copy            ( const TerrainChunkTree &o );      // nodes bound to this terrain's chunks
    void        UpdateLevels    ( );
    void        UpdateBoundingVolumes( );                           // interior boxes from their children
    void        UpdateNodesSectors( );                              // each node object's sector in the scene

    // Per frame: the active nodes for these cameras (visible first, then nearest, then by index)
    void        Update          ( const Array<Object *, 0> &aCameras );

    // Height and normal of the chunk map under (x, z); the point is clamped into the grid
    // (the height, a hot path, is inline in Terrain.h)
    float       GetVertexHeight ( float x, float z, bool bInterpolate ) const;
    Vector3     GetVertexNormal ( float x, float z, bool bInterpolate ) const;

    // Settings and state
    Terrain    *GetTerrain      ( ) const                           { return pTerrain; }
    const Box  &GetBoundingBox  ( ) const                           { return oBoundingBox; }
    void        SetBoundingBox  ( const Box &o )                    { oBoundingBox = o; }    // the terrain's box
    float       GetNodeScreenSizeThreshold( ) const                 { return fNodeScreenSizeThreshold; }
    void        SetNodeScreenSizeThreshold( float f )               { fNodeScreenSizeThreshold = f; }
    float       GetLoadingProgress( ) const                         { return fLoadingProgress; }  // 0 to 1
    GFXMaterial *GetNodeMaterial( ) const                           { return pNodeMaterial; }
    const String &GetTextureFileExtension( ) const                  { return sTextureFileExtension; }
    void        UpdateModificationFlags( )                          { }     // nodes follow edited chunks: with streaming

    // Nodes (indexes unchecked)
    uint32_t    GetNodeCount    ( ) const                           { return aNodes.GetCount(); }
    uint32_t    GetNodeParentAt ( uint32_t i ) const                { return aNodes[i]->iParent; }
    uint32_t    GetNodeChildAt  ( uint32_t i, uint32_t k ) const    { return aNodes[i]->aChildren[k]; }
    uint32_t    GetNodeChunkAt  ( uint32_t i ) const                { return aNodes[i]->iChunk; }
    uint8_t     GetNodeLevelAt  ( uint32_t i ) const                { return aNodes[i]->iLevel; }
    const Box  &GetNodeAABBoxAt ( uint32_t i ) const                { return aNodes[i]->oBox; }
    const String &GetNodeAlbedoMapNameAt( uint32_t i ) const        { return aNodes[i]->aMapNames[0]; }
    const String &GetNodeNormalMapNameAt( uint32_t i ) const        { return aNodes[i]->aMapNames[1]; }
    const String &GetNodeLightMapNameAt ( uint32_t i ) const        { return aNodes[i]->aMapNames[2]; }
    uint32_t    GetRootNodeCount( ) const                           { return aRoots.GetCount(); }
    GFXTexture *GetRootNodeAlbedoMapAt( uint32_t i ) const          { return aNodes[aRoots[i]]->apMaps[0]; }
    GFXTexture *GetRootNodeNormalMapAt( uint32_t i ) const          { return aNodes[aRoots[i]]->apMaps[1]; }
    GFXTexture *GetRootNodeLightMapAt ( uint32_t i ) const          { return aNodes[aRoots[i]]->apMaps[2]; }
    uint8_t     GetLevelCount   ( ) const                           { return iLevelCount; }
    uint32_t    GetChunkWidth   ( ) const                           { return iChunkWidth; }

    // Active nodes of the last Update (indexes unchecked)
    uint32_t    GetActiveNodeCount( ) const                         { return aActiveNodes.GetCount(); }
    uint32_t    GetActiveNodeAt ( uint32_t i ) const                { return aActiveNodes[i].iNode; }
    bool        IsActiveNodeVisibleAt( uint32_t i ) const           { return aActiveNodes[i].iVisible != 0; }
    float       GetActiveNodeSquaredDistanceAt( uint32_t i ) const  { return aActiveNodes[i].fSquaredDistance; }
    const Box  &GetActiveNodeAABBoxAt( uint32_t i ) const           { return aNodes[aActiveNodes[i].iNode]->oBox; }
    Object     *GetActiveNodeObjectAt( uint32_t i ) const           { return aNodes[aActiveNodes[i].iNode]->pObject; }
    uint32_t    GetActiveNodeChunkAt( uint32_t i ) const            { return aNodes[aActiveNodes[i].iNode]->iChunk; }
    GFXTexture *GetActiveNodeAlbedoMapAt( uint32_t i ) const        { return aActiveNodes[i].apMaps[0]; }
    GFXTexture *GetActiveNodeNormalMapAt( uint32_t i ) const        { return aActiveNodes[i].apMaps[1]; }
    GFXTexture *GetActiveNodeLightMapAt ( uint32_t i ) const        { return aActiveNodes[i].apMaps[2]; }
    const Vector2 &GetActiveNodeUVOffsetAt( uint32_t i ) const      { return aActiveNodes[i].vUVOffset; }
    const Vector2 &GetActiveNodeUVScaleAt ( uint32_t i ) const      { return aActiveNodes[i].vUVScale; }

private:
    void        CopyTerrainSettings( const Terrain &oTerrain );     // box, counts, chunk width, threshold
    Node       *AppendNode      ( uint32_t iParent, uint32_t &iIndex );  // flags 0x02; null out of memory
    bool        BindLeaf        ( Node &n, uint32_t iChunk );       // the chunk's object (one more reference) and box
    void        SetLeafNames    ( Node &n, bool bWithLight );       // from its chunk; Build takes albedo and normal only
    bool        GiveInteriorObject( Node &n );                      // a shape object at the box centre, Y 0
    bool        BuildRecursive  ( uint32_t iNode, uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1 );
    bool        CheckStructure  ( ) const;                          // every node reached once from the roots, depth bounded
    uint8_t     UpdateLevelsRecursive( uint32_t iNode );
    void        UpdateBoundingVolumesRecursive( uint32_t iNode );
    bool        UpdateRecursive ( uint32_t iNode );
    void        AppendActiveNode( uint32_t iNode, bool bExactForFirst );
    static bool NodeSortFunc    ( const ActiveNode &a, const ActiveNode &b );
    const TerrainGeometryMap *LocateMap( float x, float z, float &fz, float &fx ) const;   // clamped cell and fractions; inline in Terrain.h
    // Column or row of a coordinate: trunc(count x offset / extent), kept in [0, count - 1]
    // (a point outside the grid, a zero extent or a NaN reads the nearest edge)
    static uint32_t GridCell    ( float f, float fMin, float fExtent, uint32_t n )
    {
        const float t = float(n) * (f - fMin) / fExtent;
        if (!(t > 0.0f)) return 0;
        if (!(t < float(n - 1))) return n - 1;
        return uint32_t(t);
    }
    static float Fraction01     ( float f )                         { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }  // NaN as 0
    // Node meshes and texture streaming fill these in
    void        BuildNodeMesh   ( uint32_t )                        { }
    void        LoadNodeTextures( uint32_t )                        { }
    void        UnloadResourcesRecursive( uint32_t )                { }
    void        HandleVisualQualityChange( )                        { }

    Terrain    *pTerrain        = nullptr;                          // the owner
    Box         oBoundingBox    { Vector3(0.0f), Vector3(0.0f) };
    uint32_t    iChunkCountInX  = 0;
    uint32_t    iChunkCountInZ  = 0;
    uint32_t    iChunkWidth     = 0;
    Array<uint32_t, kMemTerrain> aRoots;                            // node indexes
    Array<Node *, kMemTerrain>   aNodes;                            // owned; index = node identity
    Array<ActiveNode, kMemTerrain> aActiveNodes;                    // refilled each Update
    Array<Vector3, kMemTerrain>  aCameraPositions;                  // in camera order, each Update
    Array<Frustum, kMemTerrain>  aCameraFrustums;
    Array<const ObjectCameraAttributes *, kMemTerrain> aCameraAttributes;  // the same cameras' attributes
    uint32_t    iTextureLoadsPerFrame   = 1;
    uint32_t    iFramesSinceLastLoad    = 0;
    float       fLoadingProgress        = 0.0f;
    float       fNodeScreenSizeThreshold = 0.5f;
    GFXMaterial *pNodeMaterial  = nullptr;                          // temporary, shared by every node mesh
    uint8_t     iVisualQuality  = 0;
    uint8_t     iLevelCount     = 0;
    String      sPackName;                                          // of the terrain's scene, on the first Update
    String      sTextureFileExtension;                              // ".dds"
};

}} // namespace Corvane::EngineCore
