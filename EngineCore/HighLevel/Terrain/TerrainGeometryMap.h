#pragma once
// The heights of one terrain chunk: N x N samples, sample (a, b) at index b x N + a.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class TerrainGeometryMap
{
public:
    uint8_t     GetSize         ( ) const                           { return iSize; }   // 0: empty
    float       GetHeight       ( uint8_t a, uint8_t b ) const;     // 0 when empty or outside
    bool        SetHeights      ( uint8_t iN, const float *pHeights );  // N x N values; false when out of storage
    bool        Copy            ( const TerrainGeometryMap &o )     { return SetHeights(o.iSize, o.aHeights.GetData()); }

private:
    uint8_t     iSize           = 0;
    Array<float, kMemTerrain> aHeights;
};

}} // namespace Corvane::EngineCore
