#pragma once
// Road curves laid over the terrain with an inner and an outer width, the chunks they cross and
// two texture slots (counted, released by the destructor). Records move as bytes and are never
// copied as values (Copy copies content).

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Curve3.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXTexture;

class TerrainRoadLayer
{
public:
    static constexpr uint8_t kFlagDisabled      = 0x02;
    static constexpr uint8_t kCurveType         = 3;                // type byte of every road curve

                TerrainRoadLayer    ( );
               ~TerrainRoadLayer    ( );                            // texture slots released
                TerrainRoadLayer    ( const TerrainRoadLayer & )    = delete;
    TerrainRoadLayer &operator=     ( const TerrainRoadLayer & )    = delete;
    bool        Copy                ( const TerrainRoadLayer &o );  // not the type nor the slots; curves replaced, chunks appended

    // File record (no version gates). Load is false when the record is cut short or memory runs
    // out; chunks not below nChunks are counted in iDropped and left out.
    bool        Load                ( File &f, uint32_t nChunks, uint32_t &iDropped );
    void        Save                ( File &f ) const;

    uint8_t     iType               = 0;
    uint8_t     iFlags              = 0;
    String      aTextureNames[2];
    GFXTexture *apTextures[2]       = { nullptr, nullptr };         // counted
    GFXColor    oColor;                                             // 0xFFFFFFFF
    float       fRoadParameter      = 0.0f;
    float       fInnerWidth         = 2.0f;
    float       fOuterWidth         = 8.0f;
    Array<Curve3, kMemTerrain>   aCurves;
    Array<uint32_t, kMemTerrain> aChunks;
    String      sName;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainRoadLayer);
