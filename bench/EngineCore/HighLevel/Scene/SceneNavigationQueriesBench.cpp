// The navigation path search beside its named baseline: 64 paths between fixed random pairs across a
// 512 x 512 grid with a fifth of the nodes disabled at random, against a textbook A* over the same
// links (std::priority_queue open list, a closed-set bit vector, costs 10 and 14, the heuristic
// 10 x (|dz| + |dx|)). Target: within 1.5x of the baseline.
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <random>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using M = SceneNavigationManager;
constexpr uint32_t kSide = 512;
// Marks a missing neighbour in the grid, and in the textbook search a node without a parent.
constexpr uint32_t X = M::kNoNode;

struct World
{
    M m;
    std::vector<std::pair<uint32_t, uint32_t>> aPairs;

    World( )
    {
        // Nodes are numbered column by column, so (1, 2) is 1 x 512 + 2 = 514. Coordinates are
        // signed so that a step off the low edge arrives as -1 and gives X.
        auto at = [&]( int x, int z ) { return (x < 0 || z < 0 || x >= int(kSide) || z >= int(kSide)) ? X : uint32_t(x) * kSide + uint32_t(z); };
        std::mt19937 oRandom(11);
        m.GetNodes().Reserve(kSide * kSide);
        for (uint32_t x = 0; x < kSide; ++x)
            for (uint32_t z = 0; z < kSide; ++z)
            {
                M::Node n;
                n.vPosition = Vector3(float(x), 0.0f, float(z));
                const int ix = int(x), iz = int(z);
                // The four straight links come first and the four diagonals last; kStep in
                // TextbookPath is indexed by the same order and must change with it.
                const uint32_t a[8] = { at(ix, iz - 1), at(ix, iz + 1), at(ix + 1, iz), at(ix - 1, iz),
                                        at(ix + 1, iz - 1), at(ix + 1, iz + 1), at(ix - 1, iz - 1), at(ix - 1, iz + 1) };
                for (uint32_t d = 0; d < 8; ++d) n.aNeighbours[d] = a[d];
                // Links into a disabled node stay in place, so a search has to test the flag
                // itself.
                if (oRandom() % 5 == 0) n.iFlags = M::kNodeFlagDisabled;
                m.GetNodes().Add(n);
            }
        Array<uint32_t, kMemNavigation> aPath;
        while (aPairs.size() < 64)
        {
            const uint32_t a = oRandom() % (kSide * kSide), b = oRandom() % (kSide * kSide);
            if (a == b || m.IsNodeDisabledAt(a) || m.IsNodeDisabledAt(b)) continue;
            aPath.RemoveAll(false);
            // Only pairs that FindPath can join are kept, so neither benchmark spends time on a
            // search that must exhaust the grid.
            if (m.FindPath(a, b, aPath)) aPairs.emplace_back(a, b);
        }
    }
};

World &Shared( )
{
    // Built on the first call and then shared, so both benchmarks search the same grid and pairs;
    // they call this before their timed loops.
    static World w;
    return w;
}

// Textbook A*: lazy deletion in a binary heap of (estimate, node), a closed bit vector
bool TextbookPath( const M &m, uint32_t iStart, uint32_t iGoal, std::vector<uint32_t> &aPath,
                   std::vector<float> &aCost, std::vector<uint32_t> &aParent, std::vector<bool> &aClosed )
{
    static constexpr float kStep[8] = { 10, 10, 10, 10, 14, 14, 14, 14 };
    const auto &aNodes = m.GetNodes();
    const uint32_t n = aNodes.GetCount();
    // Refilling all 262,144 entries is part of each timed search, but assign reuses the memory
    // after the first one.
    aCost.assign(n, INFINITY);
    aParent.assign(n, X);
    aClosed.assign(n, false);
    const Vector3 &g = aNodes[iGoal].vPosition;
    // A diagonal step costs 14 but is estimated at 20, so the estimate can exceed the real cost
    // and the path found need not be the cheapest.
    auto h = [&]( uint32_t i ) { const Vector3 &p = aNodes[i].vPosition; return 10.0f * (std::fabs(p.z - g.z) + std::fabs(p.x - g.x)); };
    using Entry = std::pair<float, uint32_t>;
    // std::greater puts the smallest estimate on top; equal estimates are ordered by node index,
    // which keeps runs repeatable.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> oOpen;
    aCost[iStart] = 0.0f;
    oOpen.emplace(h(iStart), iStart);
    while (!oOpen.empty())
    {
        const uint32_t c = oOpen.top().second;
        oOpen.pop();
        // A node is pushed again whenever a cheaper way to it turns up. The first pop settles it,
        // and its older entries are dropped here.
        if (aClosed[c]) continue;
        aClosed[c] = true;
        if (c == iGoal)
        {
            // The path is appended from the goal back to the start, whose parent is still X and
            // ends the walk.
            for (uint32_t i = iGoal; i != X; i = aParent[i]) aPath.push_back(i);
            return true;
        }
        for (uint32_t d = 0; d < 8; ++d)
        {
            const uint32_t k = aNodes[c].aNeighbours[d];
            // X is tested first because it is no valid index into the closed bits or the nodes.
            if (k == X || aClosed[k] || (aNodes[k].iFlags & M::kNodeFlagDisabled)) continue;
            const float fCost = aCost[c] + kStep[d];
            // Costs start at infinity, so the first way found to a node is always taken.
            if (fCost < aCost[k])
            {
                aCost[k] = fCost;
                aParent[k] = c;
                oOpen.emplace(fCost + h(k), k);
            }
        }
    }
    return false;
}

void BM_FindPath( benchmark::State &state )
{
    World &w = Shared();
    Array<uint32_t, kMemNavigation> aPath;
    for (auto _ : state)
        for (const auto &p : w.aPairs)
        {
            aPath.RemoveAll(false);
            benchmark::DoNotOptimize(w.m.FindPath(p.first, p.second, aPath));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w.aPairs.size()));
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMillisecond);

void BM_FindPath_Baseline_TextbookAStar( benchmark::State &state )
{
    World &w = Shared();
    // Kept outside the loop so that their memory is reused from path to path.
    std::vector<uint32_t> aPath, aParent;
    std::vector<float> aCost;
    std::vector<bool> aClosed;
    for (auto _ : state)
        for (const auto &p : w.aPairs)
        {
            // TextbookPath only appends, so the previous path has to be removed first.
            aPath.clear();
            benchmark::DoNotOptimize(TextbookPath(w.m, p.first, p.second, aPath, aCost, aParent, aClosed));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w.aPairs.size()));
}
BENCHMARK(BM_FindPath_Baseline_TextbookAStar)->Unit(benchmark::kMillisecond);

} // namespace
