#pragma once
// The quadtree of nodes above a terrain's chunks: leaves are the chunks, each interior node stands
// for a square block of chunks with its own shape object and baked textures. Here: the node
// records, the shared node material, the level-of-detail threshold and the loading progress;
// building (from the chunks), the node records of the terrain file, copies, the per-frame choice
// of active nodes by screen size, and the height and normal under a point; node meshes built on
// activation and node textures streamed from the pack's preload queue or the download cache, with
// two small caches and a table sharing identical texture files by their pack CRC.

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
class GFXMesh;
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
    bool        bHoldsResources = false;                            // this node or one below may hold a mesh, a map or the preload
};

// A mesh kept alive by the mesh cache (TerrainChunkTree::LRUMeshInfo)
struct TerrainChunkTreeLRUMeshInfo
{
    uint32_t    iNode           = 0;
    GFXMesh    *pMesh           = nullptr;                          // counted
};

// A texture shared by the nodes whose pack files have its CRC (TerrainChunkTree::TextureInfo)
struct TerrainChunkTreeTextureInfo
{
    uint32_t    iCrc            = 0;
    GFXTexture *pTexture        = nullptr;                          // not counted: each user node holds one
    uint32_t    iUseCount       = 0;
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
    using LRUMeshInfo = TerrainChunkTreeLRUMeshInfo;
    using TextureInfo = TerrainChunkTreeTextureInfo;

    static constexpr uint8_t  kMaxLevelCount = 32;                  // deeper trees in a file are refused
    static constexpr uint32_t kCacheSize     = 92;                  // entries of each cache ring
    static constexpr uint32_t kFlagMeshToBuild        = 0x02;
    static constexpr uint32_t kFlagAlbedoUnavailable  = 0x04;       // normal 0x08, light 0x10
    static constexpr uint32_t kFlagAlbedoPreloading   = 0x20;       // normal 0x40, light 0x80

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
    uint8_t     GetVisualQuality( ) const                           { return iVisualQuality; }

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
    uint32_t    GetNodeFlagsAt  ( uint32_t i ) const                { return aNodes[i]->iFlags; }
    GFXTexture *GetNodeMapAt    ( uint32_t i, uint32_t k ) const    { return aNodes[i]->apMaps[k]; }   // 0 albedo, 1 normal, 2 light
    uint32_t    GetNodeMapCrcAt ( uint32_t i, uint32_t k ) const    { return aNodes[i]->aMapCRCs[k]; }
    Object     *GetNodeObjectAt ( uint32_t i ) const                { return aNodes[i]->pObject; }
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

    // Node meshes, built only while flag 0x02 is set; (s + 1)^2 grid vertices plus four skirts of
    // s + 1 for an interior node, s the terrain's chunk size. Nodes are checked.
    bool        BuildNodeMesh   ( uint32_t iNode );
    void        DestroyNodeMesh ( uint32_t iNode );                 // flag 0x02 set again
    void        EditionNeedsChunkMeshToBeLoaded( uint32_t iChunk, bool bLoad );   // the first node of the chunk

    // Node textures: the root from the resources, other nodes through the file manager's preload
    // queue, or the download cache when the terrain has a datas URL. Names come from the scene file:
    // an absolute one or one holding "..", ":" or a control character marks its map unavailable.
    bool        LoadNodeTextures( uint32_t iNode );                 // true when a texture was attached
    void        UnloadNodeAlbedoTexture( uint32_t iNode )           { UnloadNodeMap(iNode, 0); }
    void        UnloadNodeNormalTexture( uint32_t iNode )           { UnloadNodeMap(iNode, 1); }
    void        UnloadNodeLightTexture ( uint32_t iNode )           { UnloadNodeMap(iNode, 2); }
    void        UnloadResourcesRecursive( uint32_t iNode );         // mesh and maps of the node and its subtree
    void        SetNodeAlbedoMapNameAt( uint32_t iNode, const String &s ) { SetNodeMapNameAt(iNode, 0, s); }
    void        SetNodeNormalMapNameAt( uint32_t iNode, const String &s ) { SetNodeMapNameAt(iNode, 1, s); }
    void        SetNodeLightMapNameAt ( uint32_t iNode, const String &s ) { SetNodeMapNameAt(iNode, 2, s); }

    // Caches: rings of kCacheSize entries holding one reference each; the oldest goes when full
    void        AddTextureToLRUCache( GFXTexture *p );              // nothing for null or present
    void        RemoveTextureFromLRUCache( GFXTexture * )           { ClearCaches(); }   // empties both rings
    void        AddMeshToLRUCache( uint32_t iNode, GFXMesh *p );    // nothing for null; no duplicate test
    void        RemoveMeshFromLRUCache( uint32_t )                  { ClearCaches(); }
    GFXMesh    *GetMeshFromLRUCache( uint32_t iNode ) const;        // the oldest of the node; no reference
    void        ClearCaches     ( );
    uint32_t    GetTextureCacheCount( ) const                       { return aTextureCache.GetCount(); }
    GFXTexture *GetTextureCacheAt( uint32_t i ) const               { return aTextureCache[i]; }   // oldest first
    uint32_t    GetMeshCacheCount( ) const                          { return aMeshCache.GetCount(); }

    // Textures shared by pack CRC (CRC 0 is never shared)
    GFXTexture *SearchForTextureWithSameCrc32( uint32_t iCrc ) const;
    void        RememberTextureWithCrc32( uint32_t iCrc, GFXTexture *p );
    void        ForgetTextureWithCrc32( uint32_t iCrc );
    uint32_t    GetTextureCrc32UseCount( uint32_t iCrc ) const;     // 0 when absent

    // Fallbacks, visual quality and edited chunks
    uint32_t    ChooseBestTexturesAndUVsForActiveNode( uint32_t iActive );  // the node to load, or kNone
    bool        NodeTexturesCanBeIgnored( uint32_t iNode ) const;
    void        HandleVisualQualityChange( );
    void        UpdateModificationFlags( );                         // after an editing tool set chunk flags
    void        UpdateModificationFlagsRecursive( uint32_t iNode );
    const String &GetPendingDownloadName( ) const                   { return sPendingDownload; }
    const String &GetPendingPreloadName( ) const                    { return sPendingPreloadName; }

private:
    void        CopyTerrainSettings( const Terrain &oTerrain );     // box, counts, chunk width, threshold
    Node       *AppendNode      ( uint32_t iParent, uint32_t &iIndex );  // flags 0x02; null out of memory
    bool        BindLeaf        ( Node &n, uint32_t iChunk );       // the chunk's object (one more reference) and box
    void        SetLeafNames    ( Node &n, bool bWithLight );       // from its chunk; Build takes albedo and normal only
    bool        GiveInteriorObject( Node &n );                      // a shape object at the box centre, Y 0
    bool        BuildRecursive  ( uint32_t iNode, uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1 );
    bool        CheckStructure  ( ) const;                          // every node reached once from the roots, depth bounded
    void        LinkParents     ( );                                // parents from the children links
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
    bool        FillNodeMesh    ( const Node &n, GFXMesh &oMesh ) const;   // one subset, uploaded
    void        GetVertexSample ( float x, float z, float &fHeight, Vector3 &vNormal ) const;  // both queries without interpolation, one lookup
    // Grid vertex j of side 0 (k = 0), 1 (k = s), 2 (i = 0) or 3 (i = s); rows of s + 1 along k
    static uint32_t SideVertex  ( uint32_t iSide, uint32_t j, uint32_t s )
    {
        const uint32_t w = s + 1;
        return iSide == 0 ? j * w : iSide == 1 ? j * w + s : iSide == 2 ? j : s * w + j;
    }
    void        UnloadNodeMap   ( uint32_t iNode, uint32_t k );
    void        MarkResources   ( uint32_t iNode );                 // the node and its unmarked ancestors
    void        SetNodeMapNameAt( uint32_t iNode, uint32_t k, const String &s );
    void        StreamTextures  ( );                                // the end of Update
    bool        LoadRootMap     ( uint32_t iNode, uint32_t k, const String &sName );
    bool        LoadPackMap     ( uint32_t iNode, uint32_t k, const String &sName );
    bool        LoadDownloadedMap( uint32_t iNode, uint32_t k, const String &sName, bool &bStop );
    bool        AttachResource  ( uint32_t iNode, uint32_t k, const String &sResource, uint32_t iCrc );
    bool        AttachMap       ( uint32_t iNode, uint32_t k, GFXTexture *p, uint32_t iCrc );   // takes the caller's reference
    void        ClearPendingPreload( );
    bool        IsIgnoredByQuality( const Node &n ) const;          // the level rule alone
    void        ForgetStreamingState( );                            // caches, CRC table, pending names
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
    Array<GFXTexture *, kMemTerrain>  aTextureCache;                // oldest first
    Array<LRUMeshInfo, kMemTerrain>   aMeshCache;                   // oldest first
    Array<TextureInfo, kMemTerrain>   aSharedTextures;              // by CRC
    String      sPendingDownload;                                   // cache name of the one outstanding download
    String      sPendingPreloadName;                                // node map name of the one outstanding preload
    String      sPendingPreloadPath;
};

}} // namespace Corvane::EngineCore
