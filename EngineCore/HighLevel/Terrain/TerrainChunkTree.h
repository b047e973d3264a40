#pragma once
// The quadtree of nodes above a terrain's chunks: leaves are the chunks, each interior node stands
// for a square block of chunks with its own shape object and baked textures. Here: the node
// records, the shared node material, the level-of-detail threshold and the loading progress.
// Building, loading, copying and per-frame selection and streaming fill the tree elsewhere.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXMaterial;
class GFXTexture;
class Object;
class Terrain;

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

class TerrainChunkTree
{
public:
    using Node = TerrainChunkTreeNode;

    // Lifetime
    explicit    TerrainChunkTree( Terrain *pTerrain );              // the node material; threshold 0.5
               ~TerrainChunkTree( );                                // nodes destroyed, node material released
                TerrainChunkTree( const TerrainChunkTree & )        = delete;
    TerrainChunkTree &operator= ( const TerrainChunkTree & )        = delete;
    void        DestroyNodes    ( );                                // releases every node's object and textures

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

private:
    Terrain    *pTerrain        = nullptr;                          // the owner
    Box         oBoundingBox    { Vector3(0.0f), Vector3(0.0f) };
    uint32_t    iChunkCountInX  = 0;
    uint32_t    iChunkCountInZ  = 0;
    uint32_t    iChunkWidth     = 0;
    Array<uint32_t, kMemTerrain> aRoots;                            // node indexes
    Array<Node *, kMemTerrain>   aNodes;                            // owned; index = node identity
    uint32_t    iTextureLoadsPerFrame   = 1;
    uint32_t    iFramesSinceLastLoad    = 0;
    float       fLoadingProgress        = 0.0f;
    float       fNodeScreenSizeThreshold = 0.5f;
    GFXMaterial *pNodeMaterial  = nullptr;                          // temporary, shared by every node mesh
    uint8_t     iVisualQuality  = 0;
    uint8_t     iLevelCount     = 0;
    String      sTextureFileExtension;                              // ".dds"
};

}} // namespace Corvane::EngineCore
