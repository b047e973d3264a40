#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

TerrainChunkTree::TerrainChunkTree( Terrain *pOwner )
    : pTerrain(pOwner)
{
    sTextureFileExtension = ".dds";
    // One material for every node mesh: baked lighting from the light map, dynamic shadows both ways
    ResourceFactory *pFactory = Resource::GetFactory();
    pNodeMaterial = pFactory ? static_cast<GFXMaterial *>(pFactory->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
    if (pNodeMaterial)
    {
        pNodeMaterial->SetPreLightingReceiver(true);
        pNodeMaterial->SetDynLightingShadowCaster(true);
        pNodeMaterial->SetDynLightingShadowReceiver(true);
        pNodeMaterial->SetPreLightingType(2);
    }
}

TerrainChunkTree::~TerrainChunkTree( )
{
    aRoots.RemoveAll();
    DestroyNodes();
    if (pNodeMaterial) pNodeMaterial->Release();
    pNodeMaterial = nullptr;
}

void TerrainChunkTree::DestroyNodes( )
{
    for (Node *p : aNodes)
    {
        if (p == nullptr) continue;
        if (p->pObject) p->pObject->Release();
        for (GFXTexture *&t : p->apMaps)
        {
            if (t) t->Release();
            t = nullptr;
        }
        Memory::Delete(p);
    }
    aNodes.RemoveAll();
    aRoots.RemoveAll();
    iLevelCount = 0;
}

}} // namespace Corvane::EngineCore
