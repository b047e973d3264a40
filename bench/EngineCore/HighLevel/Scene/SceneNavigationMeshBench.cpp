// The navigation mesh's rebuild and loading, each beside its named baseline:
// - the remesh of one million nodes (a shuffled 1000 x 1000 grid) against std::sort of one million
//   72-byte records plus one linear pass over them (target: 4x);
// - the connect step per node at 100,000 and 1,000,000 nodes on grids of 1,000-node columns (its
//   scans cover a node's column and the next: per node time within 1.3x from one size to the other);
// - loading a one-million-node section against reading the same bytes and copying them (target: 2x).
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct SceneNavigationTestAccess
{
    static bool Remesh( SceneNavigationManager &m )                 { return m.Remesh(); }
    static bool Connect( SceneNavigationManager &m )                { return m.BuildConnectedNodes(); }
};
}} // namespace Corvane::EngineCore

namespace {

using M = SceneNavigationManager;

std::vector<M::Node> Grid( uint32_t iColumns, uint32_t iRows, bool bShuffle )
{
    std::vector<M::Node> a;
    a.reserve(size_t(iColumns) * iRows);
    for (uint32_t x = 0; x < iColumns; ++x)
        for (uint32_t z = 0; z < iRows; ++z)
        {
            M::Node n;
            n.vPosition = Vector3(float(x), 0.0f, float(z));
            a.push_back(n);
        }
    if (bShuffle) std::shuffle(a.begin(), a.end(), std::mt19937(5));
    return a;
}

void Fill( M &m, const std::vector<M::Node> &a )
{
    m.GetNodes().RemoveAll();
    m.GetNodes().Reserve(uint32_t(a.size()));
    for (const M::Node &n : a) m.GetNodes().Add(n);
}

struct Quiet
{
    Quiet( )  { Log::Enable(false); Kernel::GetInstance()->Init(Kernel::kModeClient); }
    ~Quiet( ) { Kernel::GetInstance()->Shutdown(); }
};

void BM_NavigationRemesh( benchmark::State &state )
{
    Quiet q;
    const std::vector<M::Node> a = Grid(1000, 1000, true);
    M m;
    for (auto _ : state)
    {
        state.PauseTiming();
        Fill(m, a);
        state.ResumeTiming();
        SceneNavigationTestAccess::Remesh(m);
    }
}

struct Record72 { float x, y, z; uint8_t aRest[60]; };

void BM_Baseline_SortAndPass72( benchmark::State &state )
{
    std::vector<Record72> a(1000000);
    std::mt19937 r(5);
    for (Record72 &e : a) { e.x = float(r() % 1000); e.y = 0.0f; e.z = float(r() % 1000); }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Record72> b = a;
        state.ResumeTiming();
        std::sort(b.begin(), b.end(), []( const Record72 &l, const Record72 &h ) { return l.x < h.x || (l.x == h.x && l.z < h.z); });
        float s = 0.0f;
        for (const Record72 &e : b) s += e.y;
        benchmark::DoNotOptimize(s);
    }
}

void BM_NavigationConnectPerNode( benchmark::State &state )
{
    Quiet q;
    const uint32_t iColumns = uint32_t(state.range(0)) / 1000;
    M m;
    Fill(m, Grid(iColumns, 1000, false));
    for (auto _ : state) SceneNavigationTestAccess::Connect(m);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

std::vector<uint8_t> Section( )
{
    M m;
    Fill(m, Grid(1000, 1000, false));
    SceneNavigationTestAccess::Remesh(m);
    File f;
    f.OpenForSave("", true);
    m.Save(f);
    const uint8_t *p = f.GetStream().GetData();
    return std::vector<uint8_t>(p, p + f.GetLength());
}

void BM_NavigationLoad( benchmark::State &state )
{
    Quiet q;
    const std::vector<uint8_t> s = Section();
    M m;
    for (auto _ : state)
    {
        File f;
        f.OpenForSave("", true);
        f.GetStream().AddData(uint32_t(s.size()), s.data());
        f.Goto(0);
        m.Load(f);
    }
}

void BM_Baseline_ReadAndCopyBytes( benchmark::State &state )
{
    Quiet q;
    const std::vector<uint8_t> s = Section();
    std::vector<uint8_t> b(s.size());
    for (auto _ : state)
    {
        File f;
        f.OpenForSave("", true);
        f.GetStream().AddData(uint32_t(s.size()), s.data());
        f.Goto(0);
        f.ReadBuffer(b.data(), 1, uint32_t(b.size()));
        benchmark::DoNotOptimize(b.data());
    }
}

} // namespace

BENCHMARK(BM_NavigationRemesh)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Baseline_SortAndPass72)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NavigationConnectPerNode)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NavigationLoad)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Baseline_ReadAndCopyBytes)->Unit(benchmark::kMillisecond)->Iterations(2);
