#pragma once
// An authoring-time height operator of the terrain (Terrain::GeometryModifier): type, operator,
// amount and ranges, eight parameters, two counted resources (height maps in practice) and the
// chunks it affects with a mask per chunk. The destructor releases the resources; records move
// as bytes and are never copied as values (Copy copies content).

#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Resource;

class TerrainGeometryModifier
{
public:
    static constexpr uint8_t  kFlagDisabled     = 0x02;
    static constexpr uint32_t kParameterCount   = 8;
    static constexpr uint32_t kResourceCount    = 2;

                TerrainGeometryModifier ( )                         { }
               ~TerrainGeometryModifier ( );                        // resources released
                TerrainGeometryModifier ( const TerrainGeometryModifier & ) = delete;
    TerrainGeometryModifier &operator=  ( const TerrainGeometryModifier & ) = delete;
    bool        Copy                    ( const TerrainGeometryModifier &o );  // every field; resources gain a reference
    void        SetResource             ( uint32_t r, Resource *p );        // r below 2; old released, new referenced
    void        Save                    ( File &f );                // file record; masks full of 255 emptied

    uint8_t     iFlags              = 0;
    uint8_t     iType               = 0;
    uint8_t     iOperatorType       = 0;
    float       fAmount             = 1.0f;
    float       fSoftness           = 0.5f;
    float       fHeightMin          = 1.17549435e-38f;
    float       fHeightMax          = 3.4028235e38f;
    float       fDotMin             = 1.17549435e-38f;
    float       fDotMax             = 3.4028235e38f;
    float       afParameters[kParameterCount] = { };
    Resource   *apResources[kResourceCount]   = { nullptr, nullptr };  // counted, of any type
    Array<uint32_t, kMemTerrain> aAffectedChunks;
    IntegerHashTable<TerrainMaskMap, kMemTerrain> oMasks;           // keyed by chunk index
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainGeometryModifier);
