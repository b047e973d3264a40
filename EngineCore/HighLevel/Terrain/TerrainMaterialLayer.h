#pragma once
// A splatting rule of the terrain: albedo and normal maps, colour, UV transform and the height
// and slope ranges that authoring tools bake into the chunk textures, with the chunks it affects
// and a mask per affected chunk. The destructor releases the two texture slots; records move
// as bytes and are never copied as values (Copy copies content).

#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXTexture;

class TerrainMaterialLayer
{
public:
    static constexpr uint8_t kFlagDisabled              = 0x02;
    static constexpr uint8_t kFlagUseTerrainUVSpace     = 0x04;
    static constexpr uint8_t kFlagDisappearUnderRoads   = 0x08;

                TerrainMaterialLayer    ( );
               ~TerrainMaterialLayer    ( );                        // texture slots released
                TerrainMaterialLayer    ( const TerrainMaterialLayer & ) = delete;
    TerrainMaterialLayer &operator=     ( const TerrainMaterialLayer & ) = delete;
    bool        Copy                    ( const TerrainMaterialLayer &o );  // all but the type and texture slots

    // File record of a terrain of version v. Load is false when the record is cut short or memory
    // runs out; affected chunks not below nChunks are counted in iDropped and left out.
    bool        Load                    ( File &f, uint8_t v, uint32_t nChunks, uint32_t &iDropped );
    void        Save                    ( File &f );                // masks full of 255 emptied

    uint8_t     iType               = 0;                            // stored and saved, never copied
    uint8_t     iFlags              = 0;
    uint8_t     iOperator           = 0;
    String      sAlbedoMapName;
    String      sNormalMapName;
    GFXTexture *apTextures[2]       = { nullptr, nullptr };         // counted
    GFXColor    oColor;                                             // 0xFFFFFFFF
    Vector2     vUVOffset           { 0.0f, 0.0f };
    Vector2     vUVScale            { 1.0f, 1.0f };
    float       fSoftness           = 0.0f;
    float       fHeightMin          = -10000.0f;
    float       fHeightMax          = 10000.0f;
    float       fHeightMinSoftness  = 0.0f;
    float       fHeightMaxSoftness  = 0.0f;
    float       fSlopeMin           = 0.0f;
    float       fSlopeMax           = 1.0f;
    float       fSlopeMinSoftness   = 0.0f;
    float       fSlopeMaxSoftness   = 0.0f;
    uint16_t    iRelaxingIterations = 0;
    Array<uint32_t, kMemTerrain> aAffectedChunks;
    IntegerHashTable<TerrainMaskMap, kMemTerrain> oMasks;           // keyed by chunk index
    String      sName;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainMaterialLayer);
