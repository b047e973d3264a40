#pragma once
// One cell of the terrain grid: its flags and global box, the counted shape-and-collider object
// that places it, its relief, the names of its baked textures and what each layer keeps per
// chunk (vegetation anchors by vegetation layer, the influencing material layers as keys). The
// terrain creates, copies and destroys chunks; a chunk's index in the terrain is its identity.
// Copying a chunk record copies the object pointer without a reference: Copy copies content.

#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXMesh;
class Object;

// One vegetation placement (TerrainChunk::EntityAnchor)
struct TerrainChunkEntityAnchor
{
    Vector3     vPosition;                                          // relative to the chunk position
    int8_t      aRight[3]       = { 0, 0, 0 };                      // basis components x 127, truncated
    int8_t      aUp[3]          = { 0, 0, 0 };
    int8_t      aFront[3]       = { 0, 0, 0 };
    GFXColor    oColor;                                             // alpha holds the scale (scale = alpha / 255)
    float       fSortKey        = 0.0f;                             // squared distance of the last sort; never saved
};

// A vegetation layer's anchors in one chunk (TerrainChunk::VegetationInfos)
struct TerrainChunkVegetationInfos
{
    Vector3     vReferencePoint { 0.0f, 0.0f, 0.0f };               // camera point of the last anchor sort
    Array<TerrainChunkEntityAnchor, kMemTerrain> aAnchors;
};

// A material layer's entry in one chunk: the key alone says the layer influences the chunk
struct TerrainChunkMaterialInfos
{
    uint8_t     iUnused         = 0;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainChunkVegetationInfos);

namespace Corvane { namespace EngineCore {

class TerrainChunk
{
public:
    using EntityAnchor   = TerrainChunkEntityAnchor;
    using VegetationInfos = TerrainChunkVegetationInfos;
    using MaterialInfos  = TerrainChunkMaterialInfos;

    static constexpr uint32_t kFlagGeometryModified     = 0x02;
    static constexpr uint32_t kFlagAlbedoMapModified    = 0x04;
    static constexpr uint32_t kFlagNormalMapModified    = 0x08;
    static constexpr uint32_t kFlagLightMapModified     = 0x10;

    // Lifetime: the object reference is the terrain's to take and release
                TerrainChunk    ( );                                // flags 0, box -16..16, no object
    bool        Copy            ( const TerrainChunk &o );          // content; material keys not copied; false out of memory
    bool        SetMesh         ( GFXMesh *pMesh );                 // a mesh instance on the shape, shadowed material on subset 0

    // File record of a terrain of version v. Load is false when the record is cut short, a count
    // exceeds the bytes left or memory runs out; vegetation keys are the terrain's to check.
    bool        Load            ( File &f, uint8_t v );
    void        Save            ( File &f );                        // the geometry map rounded as it is written

    // Re-sorts entry k of the vegetation table (farthest anchor from C first) when the camera at C
    // moved or turned enough since that entry's last sort; the reference point becomes C.
    void        UpdateVegetationLayer( const Vector3 &vCamera, uint32_t k );
    static bool VegetationAnchorSortFunc( const EntityAnchor &a, const EntityAnchor &b );  // larger key first

    uint32_t    iFlags          = 0;
    Box         oBoundingBox;                                       // global
    Object     *pObject         = nullptr;                          // counted; its global translation places the chunk
    TerrainGeometryMap oGeometryMap;
    String      sAlbedoMapName;                                     // texture names without extension
    String      sNormalMapName;
    String      sLightMapName;
    IntegerHashTable<VegetationInfos, kMemTerrain> oVegetationInfos;   // keyed by vegetation layer index
    IntegerHashTable<MaterialInfos, kMemTerrain>   oMaterialInfos;     // keyed by material layer index
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainChunk);
