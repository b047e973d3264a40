/*
 * Implements a vegetation layer's ownership of its texture and model, its content copy and its
 * file record. Both resources are reference counted and go through two setters, which the
 * destructor, Copy and Load all use, so the counts change in one place. Load reads fields behind
 * version gates, then the resource name, the affected chunks with their masks and the layer name.
 * Save writes the same sequence without gates, so the two must change together.
 */
#include "EngineCore/HighLevel/Terrain/TerrainVegetationLayer.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

TerrainVegetationLayer::TerrainVegetationLayer( )
{
    oGrassColor.SetR8G8B8A8(0x808080FF);
}

TerrainVegetationLayer::~TerrainVegetationLayer( )
{
    // Passing null makes each setter give back the reference held and take no new one.
    SetGrassTexture(nullptr);
    SetMeshModel(nullptr);
}

void TerrainVegetationLayer::SetGrassTexture( GFXTexture *p )
{
    if (p == pGrassTexture) return;
    // The new reference is taken before the old one is released, so p cannot die if the old
    // texture was what kept it alive.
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
    // A self-copy ends here, so CopyAffectedChunks below never gets the same arrays as source and
    // target.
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
    // The fields above are already overwritten by now, so a false result leaves the layer partly
    // copied.
    return TerrainMaskTables::CopyAffectedChunks(aAffectedChunks, oMasks, o.aAffectedChunks, o.oMasks);
}


bool TerrainVegetationLayer::Load( File &f, uint8_t v, uint32_t nChunks, uint32_t &iDropped )
{
    f >> iType >> iFlags >> oGrassColor >> vGrassSize >> fGrassViewDistance >> fGrassAlphaReference >> fGrassDensity;
    // A gated field that the file lacks keeps its current value, the header default in a fresh
    // layer. With v = 30 the slope range, softness, heights, wind and map mixes are read, while
    // fGrassSlopeInfluence stays 1.0 and fScaleRandomFactor 0.7. The gates follow the order in the
    // record, not the version numbers.
    if (v > 1) f >> fGrassSlopeMin >> fGrassSlopeMax;
    if (v > 20) f >> fGrassSlopeMinSoftness >> fGrassSlopeMaxSoftness;
    if (v > 36) f >> fGrassSlopeInfluence;
    if (v > 28) f >> fGrassHeightMin >> fGrassHeightMax >> fGrassHeightMinSoftness >> fGrassHeightMaxSoftness;
    if (v > 2) f >> fGrassWindAmplitude >> fGrassWindSpeed;
    if (v > 19) f >> fGrassAlbedoMapMix >> fGrassLightMapMix;
    if (v > 32) f >> fScaleRandomFactor;
    // Checked before iType decides whether a resource name follows in the record.
    if (f.HasReadError()) return false;
    if (iType == kTypeGrass || iType == kTypeMesh)
    {
        String sResource;
        if (!f.GetBoundedString(sResource)) return false;
        if (!sResource.IsEmpty())
        {
            Kernel *pKernel = Kernel::GetInstance();
            const String sFull = pKernel->GetPackName() + sResource;
            if (iType == kTypeGrass)
            {
                ResourceFactory *pFactory = Resource::GetFactory();
                Resource *p = pFactory ? pFactory->GetResource(Resource::kTypeTexture, sFull) : nullptr;
                // The cast relies on the request for kTypeTexture. A null p clears the texture and
                // loading goes on.
                SetGrassTexture(static_cast<GFXTexture *>(p));
                if (p) p->Release();                                // the factory's reference; the layer holds its own
            }
            else
            {
                ObjectModelFactory *pFactory = pKernel->GetObjectModelFactory();
                ObjectModel *p = pFactory ? pFactory->GetObjectModel(sFull) : nullptr;
                SetMeshModel(p);
                if (p) p->Release();
            }
        }
    }
    // The caller indexes its chunks with the surviving entries unchecked, so nChunks must be the
    // number of chunks already loaded.
    if (!TerrainMaskTables::LoadAffectedChunks(f, aAffectedChunks, oMasks, v > 26, nChunks, iDropped)) return false;
    if (v > 35 && !f.GetBoundedString(sName)) return false;
    return !f.HasReadError();
}

void TerrainVegetationLayer::Save( File &f )
{
    f << iType << iFlags << oGrassColor << vGrassSize << fGrassViewDistance << fGrassAlphaReference << fGrassDensity;
    f << fGrassSlopeMin << fGrassSlopeMax << fGrassSlopeMinSoftness << fGrassSlopeMaxSoftness << fGrassSlopeInfluence;
    f << fGrassHeightMin << fGrassHeightMax << fGrassHeightMinSoftness << fGrassHeightMaxSoftness;
    f << fGrassWindAmplitude << fGrassWindSpeed << fGrassAlbedoMapMix << fGrassLightMapMix << fScaleRandomFactor;
    // A missing resource still writes an empty string, because Load expects one for both types;
    // another type writes none and Load reads none.
    if (iType == kTypeGrass) f << (pGrassTexture ? pGrassTexture->GetName() : String());
    else if (iType == kTypeMesh) f << (pMeshModel ? pMeshModel->GetName() : String());
    TerrainMaskTables::SaveAffectedChunks(f, aAffectedChunks, oMasks);
    f << sName;
}

}} // namespace Corvane::EngineCore
