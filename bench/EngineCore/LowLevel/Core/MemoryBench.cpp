// The counted heap beside the plain C heap: one alloc + free of 64 bytes per iteration, from one
// thread (target: 1.3x) and from four at once (the cost per call must not grow with the thread
// count), and a batch of live blocks freed on another thread than the one that allocated them.
#include "EngineCore/LowLevel/Core/Memory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

static void BM_Memory_AllocFree64( benchmark::State &oState )
{
    for (auto _ : oState)
    {
        uint8_t *p = nullptr;
        Memory::AllocArray(64, p);
        benchmark::DoNotOptimize(p);
        Memory::FreeArray(p);
    }
}
BENCHMARK(BM_Memory_AllocFree64)->Threads(1)->Threads(4)->UseRealTime();

static void BM_Memory_NewDelete64( benchmark::State &oState )
{
    struct Object { uint8_t a[64]; };
    for (auto _ : oState)
    {
        Object *p = Memory::New<Object>();
        benchmark::DoNotOptimize(p);
        Memory::Delete(p);
    }
}
BENCHMARK(BM_Memory_NewDelete64)->Threads(1)->Threads(4)->UseRealTime();

static void BM_Baseline_MallocFree64( benchmark::State &oState )
{
    for (auto _ : oState)
    {
        void *p = std::malloc(64 + Memory::kHeaderSize);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_Baseline_MallocFree64)->Threads(1)->Threads(4)->UseRealTime();

// 1000 blocks allocated here and freed by a second thread.
static void BM_Memory_CrossThreadFree1000( benchmark::State &oState )
{
    std::vector<uint8_t *> a(1000);
    for (auto _ : oState)
    {
        for (uint8_t *&p : a) Memory::AllocArray(64, p);
        std::thread([&a] { for (uint8_t *&p : a) Memory::FreeArray(p); }).join();
    }
}
BENCHMARK(BM_Memory_CrossThreadFree1000)->UseRealTime();

static void BM_Baseline_CrossThreadFree1000( benchmark::State &oState )
{
    std::vector<void *> a(1000);
    for (auto _ : oState)
    {
        for (void *&p : a) p = std::malloc(64 + Memory::kHeaderSize);
        std::thread([&a] { for (void *p : a) std::free(p); }).join();
    }
}
BENCHMARK(BM_Baseline_CrossThreadFree1000)->UseRealTime();
