// Engine start-up and shutdown beside its largest part done the plain way: 8,192 objects of the
// same size constructed and destroyed one heap block each, as the object pool replaces.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

static void BM_Kernel_InitShutdown( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    for (auto _ : oState)
    {
        k.Init(Kernel::kModeClient);
        benchmark::DoNotOptimize(k.GetObjectFactory());
        k.Shutdown();
    }
    Log::Enable(true);
}
BENCHMARK(BM_Kernel_InitShutdown)->Unit(benchmark::kMillisecond);

static void BM_Kernel_Baseline_NewDelete8192Objects( benchmark::State &oState )
{
    std::vector<Object *> aObjects(8192);
    for (auto _ : oState)
    {
        for (Object *&p : aObjects) p = new Object;
        benchmark::DoNotOptimize(aObjects.data());
        for (Object *p : aObjects) delete p;
    }
}
BENCHMARK(BM_Kernel_Baseline_NewDelete8192Objects)->Unit(benchmark::kMillisecond);
