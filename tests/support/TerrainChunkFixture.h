#pragma once
// A terrain chunk built through the terrain's own operations, for tests of the terrain's users:
// a new chunk with the given global box, position and n x n heights (element order), then the
// terrain's box and grid counts recomputed.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

inline bool AddTestChunk( Terrain &t, const Box &oBox, const Vector3 &vPosition, uint8_t n, const float *pHeights, uint32_t *pIndex = nullptr )
{
    uint32_t i = 0;
    if (!t.AddChunk(i)) return false;
    t.SetChunkBoundingBoxAt(i, oBox);
    t.SetChunkPositionAt(i, vPosition);
    t.GetChunkObjectAt(i)->Update(true);
    if (pHeights && !t.GetChunkGeometryMapAt(i)->SetHeights(n, pHeights)) return false;
    t.RebuildChunkTree();                                           // box and counts; no tree yet
    if (pIndex) *pIndex = i;
    return true;
}

}} // namespace Corvane::EngineCore
