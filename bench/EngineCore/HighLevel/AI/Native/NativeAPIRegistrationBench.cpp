// Filling a fresh engine API object with the engine's native callbacks, beside inserting the same
// (identifier, callback) pairs into a std::unordered_map<uint32_t, void *> (target: at most 1x).
// The pairs are those the registration passes today: packages add theirs as they land.
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/AIGame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

VelmoTest::AIGame &World( )
{
    static VelmoTest::AIGame g;
    return g;
}

struct Recorder : public VLMX::AIEngineAPI
{
    std::vector<std::pair<uint32_t, VLMX::NativeCallback>> a;
    void RegisterCallback( uint32_t i, VLMX::NativeCallback p ) override { a.push_back({ i, p }); }
};

void Register( benchmark::State &s )
{
    World();
    for (auto _ : s)
    {
        auto p = std::make_unique<AINativeAPI>();
        benchmark::DoNotOptimize(NativeAPIRegistration::Register(*p));
        benchmark::DoNotOptimize(p->aSlots[0]);
    }
}

void MapBaseline( benchmark::State &s )
{
    World();
    Recorder r;
    NativeAPIRegistration::Register(r);
    s.counters["pairs"] = double(r.a.size());
    for (auto _ : s)
    {
        std::unordered_map<uint32_t, void *> m;
        for (const auto &e : r.a) m[e.first] = reinterpret_cast<void *>(e.second);
        benchmark::DoNotOptimize(m);
    }
}

} // namespace

BENCHMARK(Register)->Unit(benchmark::kMicrosecond);
BENCHMARK(MapBaseline)->Unit(benchmark::kMicrosecond);
