// The settings block of the manager (selection filter, display filter mask, grid, prelighting and
// layers) and the copy of these settings between managers.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/EditionBlockReader.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kLoadedDisplayFilterBit  = 0x02000000u;
constexpr uint32_t kLayerRecordMinSize      = 16;                   // name length, colour, flags, count

bool ReadF32( File &f, float &v )
{
    uint32_t i = 0;
    if (!EditionBlockReader::ReadU32(f, i)) return false;
    std::memcpy(&v, &i, 4);
    return true;
}

bool ReadColor( File &f, GFXColor &c )
{
    uint32_t i = 0;
    if (!EditionBlockReader::ReadU32(f, i)) return false;
    c.SetR8G8B8A8(i);
    return true;
}

unsigned char Flag( uint8_t b )
{
    return b != 0 ? 1 : 0;
}

} // namespace

bool SceneEditionManager::Save( File &f ) const
{
    const PrelightingSettings &p = oPrelighting;
    f << static_cast<unsigned char>(kSettingsVersion);
    f << static_cast<unsigned int>(eSelectionFilter == kFilterMeshFaces ? kFilterObjects : eSelectionFilter);
    f << static_cast<unsigned int>(iDisplayFilterMask);
    f << static_cast<unsigned int>(iGridCellCount) << fGridCellSize;
    f << p.fClipDistance << p.oSkylightColor << Flag(p.bUseAmbientOcclusion) << static_cast<unsigned short>(p.iAmbientOcclusionQuality);
    f << p.fAmbientOcclusionSurfaceOffset << p.fAmbientOcclusionDistance << Flag(p.bAmbientOcclusionUseDistanceAttenuation);
    f << static_cast<unsigned char>(p.iLightmapResolution) << static_cast<unsigned char>(p.iLightmapCompression);
    f << static_cast<unsigned char>(p.iLightmapSubsampling) << Flag(p.bLightmapUseQuantizer);
    f << static_cast<unsigned char>(p.iLightmapQuantizerDecimals) << Flag(p.bLightmapUseBlur);
    f << p.fLightmapSurfaceOffset << p.fAmbientOcclusionAmount;
    f << p.fTerrainAmbientOcclusionAmount << p.fTerrainAmbientOcclusionDistance;
    f << static_cast<unsigned short>(iDefaultLayer) << static_cast<unsigned short>(aLayers.GetCount());
    for (const Layer &o : aLayers)
    {
        // The members still in the scene, so that a load finds each of them
        uint32_t n = 0;
        for (uint32_t iID : o.aObjectIDs) n += FindObject(iID) != nullptr ? 1 : 0;
        f << o.sName << o.oColor << static_cast<unsigned int>(o.iFlags) << static_cast<unsigned int>(n);
        for (uint32_t iID : o.aObjectIDs)
            if (FindObject(iID) != nullptr) f << static_cast<unsigned int>(iID);
    }
    f << Flag(p.bUseBackfaceRayCasting) << Flag(p.bAmbientOcclusionUseAveragedNormals) << Flag(p.bUseShadowCasting);
    return true;
}

// Each field is read when the block's version has it, in the order of the block, and only when
// it fits in what is left of the section; the first one that does not ends the load with false,
// keeping what came before. Counts are checked against the bytes left before anything is added.
bool SceneEditionManager::Load( File &f )
{
    using R = EditionBlockReader;
    PrelightingSettings &p = oPrelighting;
    uint8_t v = 0;
    uint32_t iFilter = 0, iMask = 0;
    if (!R::ReadU8(f, v) || !R::ReadU32(f, iFilter) || !R::ReadU32(f, iMask)) return false;
    eSelectionFilter = SelectionFilter(iFilter);
    iDisplayFilterMask = iMask | kLoadedDisplayFilterBit;
    if (v >= 1 && !(R::ReadU32(f, iGridCellCount) && ReadF32(f, fGridCellSize))) return false;
    if (v >= 2)
    {
        const bool bRead = ReadF32(f, p.fClipDistance) && ReadColor(f, p.oSkylightColor) && R::ReadU8(f, p.bUseAmbientOcclusion)
                        && R::ReadU16(f, p.iAmbientOcclusionQuality) && ReadF32(f, p.fAmbientOcclusionSurfaceOffset)
                        && ReadF32(f, p.fAmbientOcclusionDistance) && R::ReadU8(f, p.bAmbientOcclusionUseDistanceAttenuation)
                        && R::ReadU8(f, p.iLightmapResolution) && R::ReadU8(f, p.iLightmapCompression)
                        && R::ReadU8(f, p.iLightmapSubsampling) && R::ReadU8(f, p.bLightmapUseQuantizer)
                        && R::ReadU8(f, p.iLightmapQuantizerDecimals) && R::ReadU8(f, p.bLightmapUseBlur);
        if (!bRead) return false;
    }
    if (v >= 3 && !ReadF32(f, p.fLightmapSurfaceOffset)) return false;
    if (v >= 4 && !ReadF32(f, p.fAmbientOcclusionAmount)) return false;
    if (v >= 7 && !(ReadF32(f, p.fTerrainAmbientOcclusionAmount) && ReadF32(f, p.fTerrainAmbientOcclusionDistance))) return false;
    if (v >= 5)
    {
        uint16_t iDefault = 0, n = 0;
        if (!R::ReadU16(f, iDefault) || !R::ReadU16(f, n)) return false;
        if (uint64_t(n) * kLayerRecordMinSize > f.GetReadBytesLeft()) return false;
        iDefaultLayer = iDefault;
        for (uint32_t i = 0; i < n; ++i)
        {
            // The whole record is read before a layer is touched: a damaged one adds nothing
            String sName;
            GFXColor oColor;
            uint32_t iFlags = 0, m = 0;
            if (!R::ReadString(f, sName) || !ReadColor(f, oColor) || !R::ReadU32(f, iFlags) || !R::ReadU32(f, m)) return false;
            if (uint64_t(m) * 4 > f.GetReadBytesLeft()) return false;
            uint16_t iLayer = 0;
            if (i > 0 || aLayers.IsEmpty())
            {
                if (!AddLayer(iLayer)) { f.Forward(m * 4); continue; }
            }
            Layer &o = aLayers[iLayer];
            o.sName = sName;
            o.oColor = AdjustLayerColor(oColor);
            o.iFlags = iFlags;
            for (uint32_t j = 0; j < m; ++j)
            {
                uint32_t iID = 0;
                R::ReadU32(f, iID);
                if (Object *pObject = FindObject(iID)) SetObjectLayer(pObject, iLayer);
            }
        }
    }
    if (v >= 8 && !R::ReadU8(f, p.bUseBackfaceRayCasting)) return false;
    if (v >= 9 && !R::ReadU8(f, p.bAmbientOcclusionUseAveragedNormals)) return false;
    if (v >= 10 && !R::ReadU8(f, p.bUseShadowCasting)) return false;
    return true;
}

bool SceneEditionManager::Copy( const SceneEditionManager *pOther )
{
    if (pOther == nullptr || pOther == this) return true;
    eSelectionFilter = pOther->eSelectionFilter;
    iDisplayFilterMask = pOther->iDisplayFilterMask;
    fGridCellSize = pOther->fGridCellSize;
    iGridCellCount = pOther->iGridCellCount;
    oPrelighting = pOther->oPrelighting;
    iDefaultLayer = pOther->iDefaultLayer;
    for (uint32_t i = 0; i < pOther->aLayers.GetCount(); ++i)
    {
        uint16_t iLayer = 0;
        if ((i > 0 || aLayers.IsEmpty()) && !AddLayer(iLayer)) continue;
        const Layer &s = pOther->aLayers[i];
        Layer &o = aLayers[iLayer];
        o.sName = s.sName;
        o.oColor = s.oColor;
        o.iFlags = s.iFlags;
        // Members by ID in this scene; an ID it does not hold stays listed and resolves to null
        for (uint32_t iID : s.aObjectIDs)
        {
            Object *pObject = FindObject(iID);
            if (pObject == nullptr || !SetObjectLayer(pObject, iLayer)) o.aObjectIDs.AddIfNotPresent(iID);
        }
    }
    return true;
}

}} // namespace Corvane::EngineCore
