// hud.getComponentPosition of a placed component called through the kernel's filled engine API
// table with a resolved handle, against the same call made plainly: a callback of the same form
// reached through a function pointer, which resolves the component handle in a plain table (bounds
// and kind), tests the component, converts its position to percent and writes the two number
// results (target: at most 2x). HUDElement::GetPosition with the same conversion called directly,
// storing two floats, is reported beside them as the floor (no target).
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

#include <cstdint>
#include <vector>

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

// The plain callback's handle table: handle n is entry n - 1
struct PlainHandle { uint8_t iKind; void *pPointer; };
std::vector<PlainHandle> aPlainHandles;

int PlainGetComponentPosition( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const uintptr_t h = (argc > 0 && args) ? reinterpret_cast<uintptr_t>(args[0].GetHandleValue()) : 0;
    const HUDElement *c = (h != 0 && h <= aPlainHandles.size() && aPlainHandles[h - 1].iKind == AIStack::kHandleHUDComponent)
                        ? static_cast<const HUDElement *>(aPlainHandles[h - 1].pPointer) : nullptr;
    if (c == nullptr) { results[0].SetNumberValue(50.0f); results[1].SetNumberValue(50.0f); return 2; }
    const Vector2 &v = c->GetPosition();
    results[0].SetNumberValue(AIScriptAPI_HUD::PositionToScript(v.x));
    results[1].SetNumberValue(AIScriptAPI_HUD::PositionToScript(v.y));
    return 2;
}

void PlainGetComponentPositionBaseline( benchmark::State &s )
{
    World &o = TheWorld();
    aPlainHandles.assign(1, PlainHandle { AIStack::kHandleHUDComponent, o.pComponent });
    VLMX::NativeCallback f = PlainGetComponentPosition;
    benchmark::DoNotOptimize(f);                                    // called through the pointer, as the table's
    VLMX::AIVariable aArgs[1], aOut[VLMX::kMaxResultCount];
    aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(1)));
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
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
BENCHMARK(PlainGetComponentPositionBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectGetComponentPosition)->Unit(benchmark::kMillisecond);
