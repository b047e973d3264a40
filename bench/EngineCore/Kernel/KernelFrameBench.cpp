// The empty frame loop: one running game with one user whose AI model is empty, drawn on the null
// device, beside a loop of virtual no-op calls as many as the frame makes on its way (about 64).
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

#include <benchmark/benchmark.h>

using namespace Corvane::EngineCore;

static void BM_Kernel_EmptyFrameLoop( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
    GFXRenderTarget *pTarget = k.pGFXDevice->GetDefaultRenderTarget();
    pTarget->AddRef();
    k.pMainRenderTarget = pTarget;
    Game *g = k.pGameFactory->CreateEmptyGame();
    AIModel *pModel = static_cast<AIModel *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeAIModel, String("Empty")));
    g->AddDefaultPlayerAIModel(pModel);
    pModel->Release();
    g->Run();
    for (auto _ : oState) benchmark::DoNotOptimize(k.RunOneFrame());
    oState.SetItemsProcessed(oState.iterations());
    g->Release();
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_Kernel_EmptyFrameLoop);

namespace {
struct Step { virtual ~Step( ) { } virtual void Run( ) = 0; };
struct NoOp : Step { void Run( ) override { benchmark::ClobberMemory(); } };
}

static void BM_Kernel_Baseline_64VirtualNoOpCalls( benchmark::State &oState )
{
    NoOp aSteps[64];
    Step *aPointers[64];
    for (int i = 0; i < 64; ++i) aPointers[i] = &aSteps[i];
    benchmark::DoNotOptimize(aPointers);
    for (auto _ : oState)
        for (Step *p : aPointers) p->Run();
    oState.SetItemsProcessed(oState.iterations());
}
BENCHMARK(BM_Kernel_Baseline_64VirtualNoOpCalls);
