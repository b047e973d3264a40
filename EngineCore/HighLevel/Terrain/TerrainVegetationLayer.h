#pragma once
// Grass quads or object-model instances placed at per-chunk anchors, with the chunks the layer
// affects, a mask per affected chunk and the anchors chosen for drawing each frame. Holds one
// reference on its grass texture and on its model; records move as bytes and are never copied
// as values (Copy copies content).

#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXEntityAnchor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXTexture;
class ObjectModel;

class TerrainVegetationLayer
{
public:
    enum Type : uint8_t { kTypeGrass = 0, kTypeMesh = 1 };
    static constexpr uint8_t kFlagDisabled      = 0x02;
    static constexpr uint8_t kFlagReflectable   = 0x04;
    static constexpr uint8_t kFlagRefractable   = 0x08;
    static constexpr uint8_t kFlagGrowsOnRoads  = 0x10;

                TerrainVegetationLayer  ( );
               ~TerrainVegetationLayer  ( );                        // texture and model released
                TerrainVegetationLayer  ( const TerrainVegetationLayer & ) = delete;
    TerrainVegetationLayer &operator=   ( const TerrainVegetationLayer & ) = delete;
    bool        Copy                    ( const TerrainVegetationLayer &o );   // not the filtering mode nor the anchor maximum
    void        SetGrassTexture         ( GFXTexture *p );          // old released, new referenced
    void        SetMeshModel            ( ObjectModel *p );

    // File record of a terrain of version v. Load is false when the record is cut short or memory
    // runs out; a texture or model that cannot be found stays null; affected chunks not below nChunks are counted in iDropped and left out.
    bool        Load                    ( File &f, uint8_t v, uint32_t nChunks, uint32_t &iDropped );
    void        Save                    ( File &f );                // masks full of 255 emptied

    uint8_t     iType                   = kTypeGrass;
    uint8_t     iFlags                  = 0;
    uint8_t     iGrassTextureFilteringMode = 1;
    GFXTexture *pGrassTexture           = nullptr;                  // counted
    ObjectModel *pMeshModel             = nullptr;                  // counted
    GFXColor    oGrassColor;                                        // 0x808080FF
    Vector2     vGrassSize              { 1.0f, 1.0f };
    float       fScaleRandomFactor      = 0.7f;
    float       fGrassViewDistance      = 0.0f;
    float       fGrassAlphaReference    = 0.0f;
    float       fGrassDensity           = 0.5f;
    float       fGrassSlopeMin          = 0.0f;
    float       fGrassSlopeMax          = 1.0f;
    float       fGrassSlopeMinSoftness  = 0.0f;
    float       fGrassSlopeMaxSoftness  = 0.0f;
    float       fGrassSlopeInfluence    = 1.0f;
    float       fGrassWindAmplitude     = 0.2f;
    float       fGrassWindSpeed         = 1.0f;
    Array<uint32_t, kMemTerrain> aAffectedChunks;
    IntegerHashTable<TerrainMaskMap, kMemTerrain> oMasks;           // keyed by chunk index
    float       fGrassAlbedoMapMix      = 0.0f;
    float       fGrassLightMapMix       = 0.0f;
    float       fGrassHeightMin         = -10000.0f;
    float       fGrassHeightMax         = 10000.0f;
    float       fGrassHeightMinSoftness = 0.0f;
    float       fGrassHeightMaxSoftness = 0.0f;
    uint32_t    iMaxVisibleAnchors      = 1000000;
    Array<GFXEntityAnchor, kMemTerrain> aVisibleAnchors;            // refilled each frame
    String      sName;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainVegetationLayer);
