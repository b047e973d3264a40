#include "EngineCore/HighLevel/Terrain/TerrainVegetationLayer.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

TerrainVegetationLayer::TerrainVegetationLayer( )
{
    oGrassColor.SetR8G8B8A8(0x808080FF);
}

TerrainVegetationLayer::~TerrainVegetationLayer( )
{
    SetGrassTexture(nullptr);
    SetMeshModel(nullptr);
}

void TerrainVegetationLayer::SetGrassTexture( GFXTexture *p )
{
    if (p == pGrassTexture) return;
    if (p) p->AddRef();
    if (pGrassTexture) pGrassTexture->Release();
    pGrassTexture = p;
}

void TerrainVegetationLayer::SetMeshModel( ObjectModel *p )
{
    if (p == pMeshModel) return;
    if (p) p->AddRef();
    if (pMeshModel) pMeshModel->Release();
    pMeshModel = p;
}

bool TerrainVegetationLayer::Copy( const TerrainVegetationLayer &o )
{
    if (&o == this) return true;
    iType = o.iType;
    iFlags = o.iFlags;
    oGrassColor = o.oGrassColor;
    vGrassSize = o.vGrassSize;
    fScaleRandomFactor = o.fScaleRandomFactor;
    fGrassViewDistance = o.fGrassViewDistance;
    fGrassAlphaReference = o.fGrassAlphaReference;
    fGrassDensity = o.fGrassDensity;
    fGrassSlopeMin = o.fGrassSlopeMin;
    fGrassSlopeMax = o.fGrassSlopeMax;
    fGrassSlopeMinSoftness = o.fGrassSlopeMinSoftness;
    fGrassSlopeMaxSoftness = o.fGrassSlopeMaxSoftness;
    fGrassSlopeInfluence = o.fGrassSlopeInfluence;
    fGrassWindAmplitude = o.fGrassWindAmplitude;
    fGrassWindSpeed = o.fGrassWindSpeed;
    fGrassAlbedoMapMix = o.fGrassAlbedoMapMix;
    fGrassLightMapMix = o.fGrassLightMapMix;
    fGrassHeightMin = o.fGrassHeightMin;
    fGrassHeightMax = o.fGrassHeightMax;
    fGrassHeightMinSoftness = o.fGrassHeightMinSoftness;
    fGrassHeightMaxSoftness = o.fGrassHeightMaxSoftness;
    sName = o.sName;
    // The other's grass texture for grass, its model for meshes, each with a reference of ours
    if (o.iType == kTypeGrass && o.pGrassTexture) SetGrassTexture(o.pGrassTexture);
    if (o.iType == kTypeMesh && o.pMeshModel) SetMeshModel(o.pMeshModel);
    return TerrainMaskTables::CopyAffectedChunks(aAffectedChunks, oMasks, o.aAffectedChunks, o.oMasks);
}

}} // namespace Corvane::EngineCore
