#pragma once
// A hand-built navigation mesh for query and controller tests: a w x h grid of cell 1, sorted as the
// remesh sorts it (index x * h + z), linked N (z - 1), S (z + 1), E (x + 1), W (x - 1) and the
// diagonals, one lookup entry a column and one cluster holding every node.
//
//   SceneNavigationManager m; NavigationGrid::Build(m, 5, 5);

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

namespace NavigationGrid {

using namespace Corvane::EngineCore;

inline void Build( SceneNavigationManager &m, uint32_t w, uint32_t h, bool bDiagonals = true, float fSlope = 0.0f )
{
    using M = SceneNavigationManager;
    constexpr uint32_t X = M::kNoNode;
    auto &aNodes = m.GetNodes();
    aNodes.RemoveAll();
    m.GetLookupTable().RemoveAll();
    m.GetClusters().RemoveAll();
    m.GetClusters().AddEmpty(1, true);
    auto at = [&]( int x, int z ) { return (x < 0 || z < 0 || x >= int(w) || z >= int(h)) ? X : uint32_t(x) * h + uint32_t(z); };
    for (uint32_t x = 0; x < w; ++x)
    {
        M::NodeLookupInfo e;
        e.fX = float(x); e.iFirst = x * h; e.iCount = h;
        m.GetLookupTable().Add(e);
        for (uint32_t z = 0; z < h; ++z)
        {
            M::Node n;
            n.vPosition = Vector3(float(x), float(x) * fSlope, float(z));
            const int ix = int(x), iz = int(z);
            const uint32_t a[8] = { at(ix, iz - 1), at(ix, iz + 1), at(ix + 1, iz), at(ix - 1, iz),
                                    at(ix + 1, iz - 1), at(ix + 1, iz + 1), at(ix - 1, iz - 1), at(ix - 1, iz + 1) };
            for (uint32_t d = 0; d < 8; ++d) n.aNeighbours[d] = (d < 4 || bDiagonals) ? a[d] : X;
            aNodes.Add(n);
            m.GetClusters()[0].aNodes.Add(x * h + z);
        }
    }
}

} // namespace NavigationGrid
