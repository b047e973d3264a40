#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"

namespace Corvane { namespace EngineCore {

float TerrainGeometryMap::GetHeight( uint8_t a, uint8_t b ) const
{
    if (a >= iSize || b >= iSize) return 0.0f;
    return aHeights[uint32_t(b) * iSize + a];
}

bool TerrainGeometryMap::SetHeights( uint8_t iN, const float *pHeights )
{
    aHeights.RemoveAll();
    iSize = 0;
    const uint32_t n = uint32_t(iN) * iN;
    if (n == 0) return true;
    if (pHeights == nullptr || !aHeights.Reserve(n)) return false;
    for (uint32_t i = 0; i < n; ++i) aHeights.Add(pHeights[i]);
    iSize = iN;
    return true;
}

}} // namespace Corvane::EngineCore
