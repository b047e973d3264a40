// The HUD tree's input dispatch, beside a named baseline of the same run:
// - UpdateFromInput with 1,000 top-level components (100 of them containers with five children
//   each), the mouse moving every frame and every event sent to two AI models of the user, against
//   FindUnderCursorElement alone at the same points. Target: at most 3x.
// - The same with 10,000 top-level components (1,000 containers). Target: at most 12x the 1,000 case.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kPoints = 256;

// A running game whose user has two AI models handling every mouse event, and a tree of n
// top-level components, one in ten a container with five children
struct Setup
{
    explicit Setup( uint32_t n )
    {
        Log::Enable(false);
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        g = k.pGameFactory->CreateEmptyGame();
        k.pCurrentGame = g;
        u = g->CreatePlayer(1, 0, 0);
        t = u->GetHUDTree();
        for (const char *pName : { "A", "B" })
        {
            AIModel *m = static_cast<AIModel *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeAIModel, String(pName)));
            for (const char *pHandler : { "onMouseMove", "onMouseButtonDown", "onMouseButtonUp" })
                m->AddEmptyHandler(String(pHandler))->SetAsEmpty(true);
            u->GetAIController()->AddAIInstance(m);
            aModels.push_back(m);
        }
        std::mt19937 r(11);
        std::uniform_real_distribution<float> p(-1.0f, 1.0f), s(0.02f, 0.2f);
        for (uint32_t i = 0; i < n; ++i)
        {
            const bool bContainer = i % 10 == 0;
            HUDElement *e = t->CreateElement(bContainer ? HUDElement::kComponentTypeContainer : HUDElement::kComponentTypeButton, nullptr);
            e->SetPosition(Vector2(p(r), p(r)));
            e->SetSize(Vector2(s(r), s(r)));
            e->SetActive(true);
            e->SetFocusable(true);
            for (uint32_t j = 0; bContainer && j < 5; ++j)
            {
                HUDElement *c = t->CreateElement(HUDElement::kComponentTypeButton, nullptr);
                c->SetPosition(Vector2(p(r) * 0.8f, p(r) * 0.8f));
                c->SetSize(Vector2(0.3f, 0.3f));
                c->SetActive(true);
                c->SetFocusable(true);
                e->ContainerAddChild(c);
            }
        }
        for (uint32_t i = 0; i < kPoints; ++i) aPoints.push_back(Vector2(p(r), p(r)));
        k.pINPDevice->EnableMouseHandling();
    }
    ~Setup( )
    {
        Kernel &k = *Kernel::GetInstance();
        for (AIModel *m : aModels) m->Release();
        k.Shutdown();
        Log::Enable(true);
    }
    Game       *g               = nullptr;
    GamePlayer *u               = nullptr;
    HUDTree    *t               = nullptr;
    std::vector<AIModel *> aModels;
    std::vector<Vector2> aPoints;
};

void RunDispatch( benchmark::State &oState, uint32_t n )
{
    Setup s(n);
    INPDevice *d = Kernel::GetInstance()->pINPDevice;
    MessageManager *m = s.g->GetMessageManager();
    uint32_t i = 0;
    for (auto _ : oState)
    {
        d->ExternalSetMousePos(s.aPoints[i++ % kPoints]);
        d->Update();
        benchmark::DoNotOptimize(s.t->UpdateFromInput(false));
        m->GetAIMessageBuffer().Empty(false);                       // the frame's messages, delivered elsewhere
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()));
}

void RunBaseline( benchmark::State &oState, uint32_t n )
{
    Setup s(n);
    uint32_t i = 0;
    for (auto _ : oState)
    {
        HUDTree::SubElement e = HUDTree::kSubElementNone;
        int32_t iParam = -1;
        benchmark::DoNotOptimize(s.t->FindUnderCursorElement(s.aPoints[i++ % kPoints], e, iParam));
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()));
}

} // namespace

static void BM_HUDInput_UpdateFromInput_1000( benchmark::State &oState )     { RunDispatch(oState, 1000); }
static void BM_HUDInput_Baseline_FindUnderCursor_1000( benchmark::State &oState ) { RunBaseline(oState, 1000); }
static void BM_HUDInput_UpdateFromInput_10000( benchmark::State &oState )    { RunDispatch(oState, 10000); }
static void BM_HUDInput_Baseline_FindUnderCursor_10000( benchmark::State &oState ) { RunBaseline(oState, 10000); }
BENCHMARK(BM_HUDInput_UpdateFromInput_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDInput_Baseline_FindUnderCursor_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDInput_UpdateFromInput_10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDInput_Baseline_FindUnderCursor_10000)->Unit(benchmark::kMicrosecond);
