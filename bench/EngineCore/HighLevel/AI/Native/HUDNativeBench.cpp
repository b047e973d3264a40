// hud.getComponentPosition of a placed component called through the kernel's filled engine API
// table with a resolved handle, against HUDElement::GetPosition with the same percent conversion
// called directly, storing the same two floats (target: at most 1.5x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"

#include <benchmark/benchmark.h>

using namespace Corvane::EngineCore;

namespace {

constexpr int kCalls = 100000;             // calls per iteration, inside one AI call

// A component of user 0's HUD at (0.25, -0.5)
struct World
{
    VelmoTest::NativeCallHarness w;
    HUDElement *pComponent = nullptr;

    World( )
    {
        pComponent = w.pUser->GetHUDTree()->CreateElement(HUDElement::kComponentTypeLabel, "bench");
        pComponent->SetPosition(Vector2(0.25f, -0.5f));
    }
};

World &TheWorld( )
{
    static World w;
    return w;
}

void NativeGetComponentPosition( benchmark::State &s )
{
    World &o = TheWorld();
    const VLMX::NativeCallback f = Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName("hud.getComponentPosition")];
    VLMX::AIVariable aArgs[1], aOut[VLMX::kMaxResultCount];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(o.w.pStack->CreateTemporaryHandle(AIStack::kHandleHUDComponent, o.pComponent, false))));
            for (int i = 0; i < kCalls; ++i)
            {
                benchmark::DoNotOptimize(f(1, aArgs, aOut));
                benchmark::DoNotOptimize(aOut[1]);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kCalls);
}

void DirectGetComponentPosition( benchmark::State &s )
{
    World &o = TheWorld();
    float aOut[2];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            for (int i = 0; i < kCalls; ++i)
            {
                benchmark::DoNotOptimize(o.pComponent);     // read again each call, as the callback does
                const Vector2 &v = o.pComponent->GetPosition();
                aOut[0] = AIScriptAPI_HUD::PositionToScript(v.x);
                aOut[1] = AIScriptAPI_HUD::PositionToScript(v.y);
                benchmark::DoNotOptimize(aOut);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kCalls);
}

} // namespace

BENCHMARK(NativeGetComponentPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectGetComponentPosition)->Unit(benchmark::kMillisecond);
