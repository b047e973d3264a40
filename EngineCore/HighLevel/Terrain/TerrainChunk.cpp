#include "EngineCore/HighLevel/Terrain/TerrainChunk.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"

namespace Corvane { namespace EngineCore {

TerrainChunk::TerrainChunk( )
    : oBoundingBox(Vector3(-16.0f), Vector3(16.0f))
{
}

bool TerrainChunk::Copy( const TerrainChunk &o )
{
    if (&o == this) return true;
    iFlags = o.iFlags;
    if (pObject && o.pObject)
    {
        pObject->GetTransform().SetTranslation(o.pObject->GetTransform().GetTranslation(Transform::kGlobalSpace), Transform::kGlobalSpace);
        pObject->GetTransform().Invalidate();
    }
    oBoundingBox = o.oBoundingBox;
    bool bOk = oGeometryMap.Copy(o.oGeometryMap);
    sAlbedoMapName = o.sAlbedoMapName;
    sNormalMapName = o.sNormalMapName;
    sLightMapName = o.sLightMapName;
    oVegetationInfos.RemoveAll();
    for (uint32_t k = 0; k < o.oVegetationInfos.GetCount(); ++k)
    {
        const uint32_t iKey = *o.oVegetationInfos.GetKeyAt(k);
        VegetationInfos *p = oVegetationInfos.AddEmpty(iKey) ? oVegetationInfos.Get(iKey) : nullptr;
        if (p == nullptr) { bOk = false; continue; }
        p->aAnchors = o.oVegetationInfos.GetAt(k)->aAnchors;
        if (p->aAnchors.GetCount() != o.oVegetationInfos.GetAt(k)->aAnchors.GetCount()) bOk = false;
    }
    return bOk;
}

bool TerrainChunk::SetMesh( GFXMesh *pMesh )
{
    ObjectShapeAttributes *pShape = pObject ? pObject->GetShapeAttributes() : nullptr;
    if (pShape == nullptr || !pShape->CreateMeshInstance(pMesh)) return false;
    ResourceFactory *pFactory = Resource::GetFactory();
    GFXMaterial *pMaterial = pFactory ? static_cast<GFXMaterial *>(pFactory->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
    if (pMaterial == nullptr) return true;
    pMaterial->SetDynLightingShadowCaster(true);
    pMaterial->SetDynLightingShadowReceiver(true);
    pObject->Update(true);
    pShape->GetMeshInstance()->SetMaterial(0, pMaterial);
    pMaterial->Release();
    return true;
}

}} // namespace Corvane::EngineCore
