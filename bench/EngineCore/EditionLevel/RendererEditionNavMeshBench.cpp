// The navigation nodes of the editing overlay: 100,000 nodes (a 316 x 316 grid, some selected, in
// use, disabled or on the border) drawn as points on the null device with no journal attached,
// beside its baseline: the same work written plainly, every draw sorting the nodes by their flags
// into five kept arrays and issuing the same DrawPoints batches of at most 64. Target <= 2x.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "support/NavigationGrid.h"
#include "support/RendererEditionBenchSetup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Measures how fast navigation nodes are classified by their flags and sent to the device as
// coloured points. This accessor lets the first benchmark call the navigation pass directly,
// without the rest of Draw, which is why Setup also has to give the manager its scene by hand.
// Setup builds the grid and spreads overlapping flags over it; the baseline then reads the same
// flags through the navigation manager and does its own sorting and batching.
struct RendererEditionManagerTestAccess
{
    static void SetScene( RendererEditionManager &m, Scene *s )     { m.pScene = s; }
    static bool NavMesh( RendererEditionManager &m, Scene *s )      { return m.DrawNavMesh(s); }
};
}} // namespace Corvane::EngineCore

namespace {

constexpr uint32_t kSide = 316;                                     // 99,856 nodes

struct Setup : RendererEditionBenchSetup
{
    Setup( )
    {
        NewScene(0x00010000u);
        RendererEditionManagerTestAccess::SetScene(*m, s);
        SceneNavigationManager &n = *s->GetNavigationManager();
        NavigationGrid::Build(n, kSide, kSide);
        // The strides overlap on purpose of coverage: node 0 receives all four flags, and node
        // 1643 (31 x 53) is both in use and disabled. The border flag is added here to the first
        // and last column, 632 nodes, without touching the other flags of a node.
        for (uint32_t i = 0; i < n.GetNodeCount(); ++i)
        {
            if (i % 97 == 0) n.SetNodeSelectedAt(i, true);
            if (i % 31 == 0) n.SetNodeInUseAt(i, true);
            if (i % 53 == 0) n.SetNodeDisabledAt(i, true);
            if (i % kSide == 0 || i % kSide == kSide - 1) n.GetNodes()[i].iFlags |= SceneNavigationManager::kNodeFlagBorder;
        }
    }
};

} // namespace

static void BM_EditionNavMesh_Nodes100000( benchmark::State &oState )
{
    Setup s;
    for (auto _ : oState) RendererEditionManagerTestAccess::NavMesh(*s.m, s.s);
    oState.SetItemsProcessed(oState.iterations() * int64_t(kSide * kSide));
}
BENCHMARK(BM_EditionNavMesh_Nodes100000)->Unit(benchmark::kMillisecond);

static void BM_EditionNavMesh_Baseline_SortedArrays100000( benchmark::State &oState )
{
    Setup s;
    const SceneNavigationManager &n = *s.s->GetNavigationManager();
    std::vector<Vector3> a[5];
    // Any of the five arrays could receive all the nodes, so each reserves the full count.
    // Together with clear(), which keeps the capacity, this leaves no reallocation inside the
    // timed loop.
    for (std::vector<Vector3> &v : a) v.reserve(n.GetNodeCount());
    // Colours and sizes are indexed by the same class number p that is computed in the loop, so
    // the order of both tables must follow the order of its tests.
    static const uint32_t kColours[5] = { 0xFF0000FFu, 0xFF00FFFFu, 0x404040FFu, 0xFFFF00FFu, 0x00FF00FFu };
    static const uint32_t kSizes[5] = { 5, 7, 3, 3, 5 };
    GFXDevice *d = s.k.pGFXDevice;
    for (auto _ : oState)
    {
        for (std::vector<Vector3> &v : a) v.clear();
        for (uint32_t i = 0; i < n.GetNodeCount(); ++i)
        {
            // The first match wins: selected, in use, disabled, then inside the grid, and border
            // last. Node 1643 therefore lands in array 1, and a selected border node is drawn as
            // selected.
            const uint32_t p = n.IsNodeSelectedAt(i) ? 0 : n.IsNodeInUseAt(i) ? 1 : n.IsNodeDisabledAt(i) ? 2 : !n.IsNodeOnBorderAt(i) ? 3 : 4;
            a[p].push_back(n.GetNodePositionAt(i));
        }
        for (uint32_t p = 0; p < 5; ++p)
        {
            GFXColor c;
            c.SetR8G8B8A8(kColours[p]);
            // The last batch takes what is left and an empty array makes no call. The 1,030
            // selected nodes (multiples of 97) go out as 16 batches of 64 and one of 6.
            for (size_t i = 0; i < a[p].size(); i += 64)
                d->DrawPoints(a[p].data() + i, uint32_t(std::min<size_t>(64, a[p].size() - i)), 12, c, kSizes[p]);
        }
        benchmark::ClobberMemory();
    }
    // Throughput counts the real 99,856 nodes, not the rounded figure in the benchmark's name.
    oState.SetItemsProcessed(oState.iterations() * int64_t(kSide * kSide));
}
BENCHMARK(BM_EditionNavMesh_Baseline_SortedArrays100000)->Unit(benchmark::kMillisecond);
