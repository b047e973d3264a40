#pragma once
// A scene's terrain: a list of chunks, each a global bounding box, the object that places it and
// a geometry map of heights. The scene owns it. The streamed chunk tree, layers and the terrain's
// file block come with the terrain subsystem; here the block is empty and chunks are added in
// memory.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;
class ObjectModel;
class Scene;
class TerrainGeometryMap;

// One chunk (Terrain::Chunk); declared here so that arrays can hold it.
struct TerrainChunk
{
    Box                 oBoundingBox;                               // global
    Object             *pObject     = nullptr;                      // counted; its global translation places the chunk
    TerrainGeometryMap *pGeometryMap = nullptr;                     // owned
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainChunk);

namespace Corvane { namespace EngineCore {

class Terrain
{
public:
    using Chunk = TerrainChunk;

                Terrain         ( )                                 { }
               ~Terrain         ( );                                // chunks released
                Terrain         ( const Terrain & )                 = delete;
    Terrain    &operator=       ( const Terrain & )                 = delete;

    Scene      *GetScene        ( ) const                           { return pScene; }
    void        SetScene        ( Scene *p )                        { pScene = p; }
    bool        Copy            ( const Terrain *pSource );         // chunks, heights and the collider switch

    // Chunks
    bool        AddChunk        ( const Box &oBox, Object *pObject, uint8_t iMapSize, const float *pHeights );
    void        RemoveAllChunks ( );
    uint32_t    GetChunkCount   ( ) const                           { return aChunks.GetCount(); }
    Box         GetChunkBoundingBoxAt( uint32_t i ) const;          // the all-zero box past the end
    TerrainGeometryMap *GetChunkGeometryMapAt( uint32_t i ) const   { return i < aChunks.GetCount() ? aChunks[i].pGeometryMap : nullptr; }
    Object     *GetChunkObjectAt( uint32_t i ) const                { return i < aChunks.GetCount() ? aChunks[i].pObject : nullptr; }
    Box         GetBoundingBox  ( ) const;                          // every chunk's box; all-zero without chunks
    // Height and upward normal at (x, z): the heights of the chunk whose box holds the point,
    // spread over the box and raised by the chunk object's global height, read bilinearly.
    // False outside the terrain's box and between chunks.
    bool        GetHeightAndNormal( float x, float z, float &fHeight, Vector3 &vNormal ) const;

    bool        IsCollider      ( ) const                           { return bCollider; }
    void        SetCollider     ( bool b )                          { bCollider = b; }

    // Scene file block and searches
    bool        Save            ( File & ) const                    { return true; }
    bool        Load            ( File & )                          { return true; }
    bool        SearchReferencedObjectModels( uint32_t, Array<ObjectModel *, 0> & ) const { return false; }
    bool        SearchReferencedResources( Resource::Type, Array<ResourceRef, 0> &, bool, bool ) const { return false; }

private:
    Scene      *pScene          = nullptr;
    Array<Chunk, kMemTerrain> aChunks;
    bool        bCollider       = false;
};

}} // namespace Corvane::EngineCore
