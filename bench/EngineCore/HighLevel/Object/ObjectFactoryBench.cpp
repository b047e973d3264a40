// A pooled CreateObject + Release pair beside the named baseline, new/delete of the same class.
// The counters report heap blocks taken per pair: none while the pool has room.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <benchmark/benchmark.h>

using namespace Corvane::EngineCore;

static void BM_ObjectFactory_CreateRelease( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    ObjectFactory *f = k.GetObjectFactory();
    const uint32_t iAllocsBefore = Memory::GetAllocCount();
    uint64_t iMaxExtra = 0;
    for (auto _ : oState)
    {
        Object *p = f->CreateObject(uint32_t(Object::kTypeDummy), 0);
        benchmark::DoNotOptimize(p);
        const uint32_t iNow = Memory::GetAllocCount();
        if (iNow - iAllocsBefore > iMaxExtra) iMaxExtra = iNow - iAllocsBefore;
        p->Release();
    }
    oState.counters["heap_blocks_per_pair"] = double(iMaxExtra);
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_ObjectFactory_CreateRelease);

static void BM_ObjectFactory_Baseline_NewDelete( benchmark::State &oState )
{
    for (auto _ : oState)
    {
        Object *p = new Object;
        benchmark::DoNotOptimize(p);
        delete p;
    }
}
BENCHMARK(BM_ObjectFactory_Baseline_NewDelete);
