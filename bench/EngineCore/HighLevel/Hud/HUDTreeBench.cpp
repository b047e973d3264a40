// The HUD tree's tables and frame step, each beside a named baseline of the same run:
// - IsElementValid over 10,000 components against std::binary_search on a sorted vector of the same
//   addresses. Target: at most 2x.
// - Destroying 10,000 tagged components (last made first, as instance destruction takes them)
//   against creating them. Target: at most 2x.
// - RunOneFrame with 50 running timers and 100 paused running actions against a loop calling the
//   same timers' RunOneFrame. Target: at most 2x.
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kComponents = 10000, kTimers = 50, kPausedActions = 100;

// Starts the kernel before the tree is made and releases the tree before the kernel shuts down.
// Logging is off for the whole lifetime, so that messages do not weigh on the timings.
struct Setup
{
    Setup( )                    { Log::Enable(false); Kernel::GetInstance()->Init(Kernel::kModeClient); t = Memory::New<HUDTree>(); }
    ~Setup( )                   { t->Release(); Kernel::GetInstance()->Shutdown(); Log::Enable(true); }
    HUDTree    *t               = nullptr;
};

// Built ahead of the timed loops so that formatting is not measured. The zero padding gives the
// tags one length, component00042 and component09999 alike, so hashing or comparing them costs
// about the same.
std::vector<std::string> Tags( )
{
    std::vector<std::string> a(kComponents);
    char s[32];
    for (uint32_t i = 0; i < kComponents; ++i) { std::snprintf(s, sizeof(s), "component%05u", i); a[i] = s; }
    return a;
}

// The addresses of the components in a random order, with as many addresses that are not components
std::vector<const HUDElement *> Probes( HUDTree *t )
{
    std::vector<const HUDElement *> a;
    for (uint32_t i = 0; i < kComponents; ++i)
    {
        const HUDElement *p = t->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
        a.push_back(p);
        // Eight bytes into the component, so it lies near real addresses but starts no component.
        // It is only good for comparing as an address and must never be dereferenced.
        a.push_back(reinterpret_cast<const HUDElement *>(reinterpret_cast<uintptr_t>(p) + 8));
    }
    // The fixed seed gives the same permutation in each run, and mixing hits with misses keeps the
    // lookups from walking memory in creation order.
    std::shuffle(a.begin(), a.end(), std::mt19937(7));
    return a;
}

} // namespace

static void BM_HUDTree_IsElementValid( benchmark::State &oState )
{
    Setup s;
    const std::vector<const HUDElement *> a = Probes(s.t);
    for (auto _ : oState)
    {
        uint32_t n = 0;
        // Counts the hits, so that the calls have a result that is used: 10,000 of the 20,000
        // probes are components.
        for (const HUDElement *p : a) n += s.t->IsElementValid(p);
        benchmark::DoNotOptimize(n);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_HUDTree_IsElementValid)->Unit(benchmark::kMicrosecond);

static void BM_HUDTree_Baseline_BinarySearch( benchmark::State &oState )
{
    Setup s;
    const std::vector<const HUDElement *> a = Probes(s.t);
    std::vector<uintptr_t> aSorted;
    // Copied and sorted once, outside the timing, so the baseline pays nothing for keeping the
    // order. A search over 10,000 entries then takes about 14 comparisons, as 2^14 is 16,384.
    for (uint32_t i = 0; i < s.t->GetElementCount(); ++i) aSorted.push_back(reinterpret_cast<uintptr_t>(s.t->GetElementAt(i)));
    std::sort(aSorted.begin(), aSorted.end());
    for (auto _ : oState)
    {
        uint32_t n = 0;
        for (const HUDElement *p : a) n += std::binary_search(aSorted.begin(), aSorted.end(), reinterpret_cast<uintptr_t>(p));
        benchmark::DoNotOptimize(n);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_HUDTree_Baseline_BinarySearch)->Unit(benchmark::kMicrosecond);

static void BM_HUDTree_DestroyTagged( benchmark::State &oState )
{
    Setup s;
    const std::vector<std::string> aTags = Tags();
    std::vector<HUDElement *> a(kComponents);
    for (auto _ : oState)
    {
        oState.PauseTiming();
        // The same 10,000 tags are used in each pass, which works because the pass before has
        // destroyed their former owners.
        for (uint32_t i = 0; i < kComponents; ++i) a[i] = s.t->CreateElement(HUDElement::kComponentTypeLabel, aTags[i].c_str());
        oState.ResumeTiming();
        // Counts down without wrapping the unsigned index: the test sees 10000 and the body gets
        // 9999, and after the body has run with 0 the test fails.
        for (uint32_t i = kComponents; i-- > 0; ) s.t->DestroyElement(a[i]);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kComponents);
}
BENCHMARK(BM_HUDTree_DestroyTagged)->Unit(benchmark::kMillisecond);

static void BM_HUDTree_Baseline_CreateTagged( benchmark::State &oState )
{
    Setup s;
    const std::vector<std::string> aTags = Tags();
    std::vector<HUDElement *> a(kComponents);
    for (auto _ : oState)
    {
        for (uint32_t i = 0; i < kComponents; ++i) a[i] = s.t->CreateElement(HUDElement::kComponentTypeLabel, aTags[i].c_str());
        oState.PauseTiming();
        // The same destruction order as in the timed benchmark, here with the clock stopped, so
        // that both leave the tree in a like state for the next creation.
        for (uint32_t i = kComponents; i-- > 0; ) s.t->DestroyElement(a[i]);
        oState.ResumeTiming();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kComponents);
}
BENCHMARK(BM_HUDTree_Baseline_CreateTagged)->Unit(benchmark::kMillisecond);

static void BM_HUDTree_RunOneFrame( benchmark::State &oState )
{
    Setup s;
    for (uint32_t i = 0; i < kTimers; ++i)
    {
        HUDTimer *p = s.t->CreateTimer(nullptr);
        // With frames of 1/60 against a tick time of 1, a timer comes due about once in 60 calls,
        // so the measured figure is an average of mostly idle frames. No tick action is set, so a
        // tick starts nothing.
        p->SetTickTime(1.0f);
        p->Start();
    }
    for (uint32_t i = 0; i < kPausedActions; ++i)
    {
        HUDAction *p = s.t->CreateAction(nullptr);
        // The action holds nothing but an end mark. It is called first and paused after that, so
        // it stays among the running actions without finishing, and each frame has to step past
        // it.
        p->CommandWrite_EndMark();
        s.t->CallAction(p);
        p->SetPaused(true);
    }
    for (auto _ : oState) benchmark::DoNotOptimize(s.t->RunOneFrame(1.0f / 60.0f));
    oState.SetItemsProcessed(int64_t(oState.iterations()));
}
BENCHMARK(BM_HUDTree_RunOneFrame)->Unit(benchmark::kNanosecond);

// The same 50 timers with the same settings, but called straight from a vector. The difference to
// the benchmark above is what the tree adds, the 100 paused actions included.
static void BM_HUDTree_Baseline_TimersOnly( benchmark::State &oState )
{
    Setup s;
    std::vector<HUDTimer *> a;
    for (uint32_t i = 0; i < kTimers; ++i)
    {
        HUDTimer *p = s.t->CreateTimer(nullptr);
        p->SetTickTime(1.0f);
        p->Start();
        a.push_back(p);
    }
    for (auto _ : oState)
    {
        uint32_t n = 0;
        for (HUDTimer *p : a) n += p->RunOneFrame(1.0f / 60.0f);
        benchmark::DoNotOptimize(n);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()));
}
BENCHMARK(BM_HUDTree_Baseline_TimersOnly)->Unit(benchmark::kNanosecond);
