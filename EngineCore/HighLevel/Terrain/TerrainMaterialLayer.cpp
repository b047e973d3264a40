/*
 * Copies a layer's settings and moves them to and from a terrain file, leaving the chunk list and
 * masks to TerrainMaskTables. Load follows the field order of Save but skips what older versions
 * lack, and skipped fields keep the values they had before the call. The texture slots take no
 * part in copying or file transfer; the destructor releases them.
 */
#include "EngineCore/HighLevel/Terrain/TerrainMaterialLayer.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

TerrainMaterialLayer::TerrainMaterialLayer( )
{
    // Stays in force for records of version 15 or lower, which carry no colour.
    oColor.SetR8G8B8A8(0xFFFFFFFF);
}

TerrainMaterialLayer::~TerrainMaterialLayer( )
{
    // Taken by reference so that the null is written to the slot itself.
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
    // The settings are already replaced at this point, so false means new settings beside an
    // incomplete chunk list or set of masks.
    return TerrainMaskTables::CopyAffectedChunks(aAffectedChunks, oMasks, o.aAffectedChunks, o.oMasks);
}


bool TerrainMaterialLayer::Load( File &f, uint8_t v, uint32_t nChunks, uint32_t &iDropped )
{
    f >> iType;
    // Each gate matches the version that introduced its fields. A version 7 record supplies the
    // operator and three slope values, while the slope maximum softness and the height range keep
    // their present values.
    if (v > 5) f >> iOperator;
    f >> iFlags;
    if (!f.GetBoundedString(sAlbedoMapName) || !f.GetBoundedString(sNormalMapName)) return false;
    f >> vUVOffset >> vUVScale;
    if (v > 6) f >> fSlopeMin >> fSlopeMax >> fSlopeMinSoftness;
    if (v > 7) f >> fSlopeMaxSoftness;
    if (v > 23) f >> fHeightMin >> fHeightMax >> fHeightMinSoftness >> fHeightMaxSoftness >> fSoftness;
    if (v > 24) f >> iRelaxingIterations;
    // Records below version 4 hold three further 32-bit values here. They are read and discarded
    // so that the chunk list starts at the right byte.
    if (v < 4) { uint32_t iObsolete = 0; f >> iObsolete >> iObsolete >> iObsolete; }
    if (f.HasReadError()) return false;
    // Versions up to 27 store bare chunk indexes; those chunks get empty masks and so full weight.
    if (!TerrainMaskTables::LoadAffectedChunks(f, aAffectedChunks, oMasks, v > 27, nChunks, iDropped)) return false;
    if (v > 14 && !f.GetBoundedString(sName)) return false;
    if (v > 15) f >> oColor;
    return !f.HasReadError();
}

void TerrainMaterialLayer::Save( File &f )
{
    // Writes the full layout with no gates, the one Load expects for versions above 27. A new
    // field needs a gate in Load at the same position.
    f << iType << iOperator << iFlags << sAlbedoMapName << sNormalMapName << vUVOffset << vUVScale;
    f << fSlopeMin << fSlopeMax << fSlopeMinSoftness << fSlopeMaxSoftness;
    f << fHeightMin << fHeightMax << fHeightMinSoftness << fHeightMaxSoftness << fSoftness << iRelaxingIterations;
    TerrainMaskTables::SaveAffectedChunks(f, aAffectedChunks, oMasks);
    f << sName << oColor;
}

}} // namespace Corvane::EngineCore
