#pragma once
// Bilinear sampling shared by the terrain's grids. Along each axis a fraction f (taken into 0..1,
// NaN as 0) is scaled, truncated to the first cell i0 (at most iLast), paired with the next cell
// i1 (at most iLast) and weighted by what the scaled fraction passes i0, or by 1 when i0 and i1
// are the same cell, so that the far edge reads its last value exactly. Float steps throughout.

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct TerrainMapSample
{
    uint32_t    i0;
    uint32_t    i1;
    float       t;                                                  // weight of i1

    TerrainMapSample( float f, uint32_t iScale, uint32_t iLast )
    {
        const float x = float(iScale) * (f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f);
        i0 = uint32_t(x);
        if (i0 > iLast) i0 = iLast;
        i1 = i0 < iLast ? i0 + 1 : iLast;
        t = i0 == i1 ? 1.0f : x - float(i0);
    }

    // a along the first coordinate, b along the second; vAB is the value at (a.iA, b.iB)
    template<class T>
    static T Blend( const TerrainMapSample &a, const TerrainMapSample &b, const T &v00, const T &v10, const T &v01, const T &v11 )
    {
        return (v11 * a.t + v01 * (1.0f - a.t)) * b.t + (v10 * a.t + v00 * (1.0f - a.t)) * (1.0f - b.t);
    }
};

}} // namespace Corvane::EngineCore
