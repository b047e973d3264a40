#include "EngineCore/HighLevel/Terrain/TerrainMaterialLayer.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

TerrainMaterialLayer::TerrainMaterialLayer( )
{
    oColor.SetR8G8B8A8(0xFFFFFFFF);
}

TerrainMaterialLayer::~TerrainMaterialLayer( )
{
    for (GFXTexture *&p : apTextures)
    {
        if (p) p->Release();
        p = nullptr;
    }
}

bool TerrainMaterialLayer::Copy( const TerrainMaterialLayer &o )
{
    if (&o == this) return true;
    iFlags = o.iFlags;
    iOperator = o.iOperator;
    sAlbedoMapName = o.sAlbedoMapName;
    sNormalMapName = o.sNormalMapName;
    oColor = o.oColor;
    vUVOffset = o.vUVOffset;
    vUVScale = o.vUVScale;
    fSoftness = o.fSoftness;
    fHeightMin = o.fHeightMin;
    fHeightMax = o.fHeightMax;
    fHeightMinSoftness = o.fHeightMinSoftness;
    fHeightMaxSoftness = o.fHeightMaxSoftness;
    fSlopeMin = o.fSlopeMin;
    fSlopeMax = o.fSlopeMax;
    fSlopeMinSoftness = o.fSlopeMinSoftness;
    fSlopeMaxSoftness = o.fSlopeMaxSoftness;
    iRelaxingIterations = o.iRelaxingIterations;
    sName = o.sName;
    return TerrainMaskTables::CopyAffectedChunks(aAffectedChunks, oMasks, o.aAffectedChunks, o.oMasks);
}

}} // namespace Corvane::EngineCore
