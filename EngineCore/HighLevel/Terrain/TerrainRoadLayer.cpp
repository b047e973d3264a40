#include "EngineCore/HighLevel/Terrain/TerrainRoadLayer.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

TerrainRoadLayer::TerrainRoadLayer( )
{
    oColor.SetR8G8B8A8(0xFFFFFFFF);
}

TerrainRoadLayer::~TerrainRoadLayer( )
{
    for (GFXTexture *&p : apTextures)
    {
        if (p) p->Release();
        p = nullptr;
    }
}

bool TerrainRoadLayer::Copy( const TerrainRoadLayer &o )
{
    if (&o == this) return true;
    iFlags = o.iFlags;
    aTextureNames[0] = o.aTextureNames[0];
    aTextureNames[1] = o.aTextureNames[1];
    oColor = o.oColor;
    fRoadParameter = o.fRoadParameter;
    fInnerWidth = o.fInnerWidth;
    fOuterWidth = o.fOuterWidth;
    sName = o.sName;
    aCurves.Copy(o.aCurves);
    const uint32_t iChunks = aChunks.GetCount();
    aChunks.Append(o.aChunks);
    return aCurves.GetCount() == o.aCurves.GetCount() && aChunks.GetCount() == iChunks + o.aChunks.GetCount();
}

}} // namespace Corvane::EngineCore
