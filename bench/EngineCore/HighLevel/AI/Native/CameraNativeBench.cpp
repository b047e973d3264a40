// camera.projectPoint of a placed camera called through the kernel's filled engine API table with
// a resolved handle, against the same operation (the matrices refreshed for the display, then the
// point transformed) called directly, storing the same three floats (target: at most 1.5x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Camera.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"

#include <benchmark/benchmark.h>

using namespace Corvane::EngineCore;

namespace {

constexpr int kCalls = 100000;             // calls per iteration, inside one AI call

// A camera at (0, 0, 10) looking down -z
struct World
{
    VelmoTest::NativeCallHarness w;
    Object *pCamera = nullptr;

    World( )
    {
        pCamera = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        pCamera->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 10.0f), Transform::kGlobalSpace);
        AIScriptAPI_Camera::SetFieldOfView(pCamera, 45.0f);
    }
    ~World( )                                   { pCamera->Release(); }
};

World &TheWorld( )
{
    static World w;
    return w;
}

void NativeProjectPoint( benchmark::State &s )
{
    World &o = TheWorld();
    const VLMX::NativeCallback f = Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName("camera.projectPoint")];
    VLMX::AIVariable aArgs[4], aOut[VLMX::kMaxResultCount];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(o.w.pStack->CreateTemporaryHandle(AIStack::kHandleObject, o.pCamera, false))));
            aArgs[1].SetNumberValue(1.5f);
            aArgs[2].SetNumberValue(2.0f);
            aArgs[3].SetNumberValue(0.0f);
            for (int i = 0; i < kCalls; ++i)
            {
                benchmark::DoNotOptimize(f(4, aArgs, aOut));
                benchmark::DoNotOptimize(aOut[2]);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kCalls);
}

void DirectProjectPoint( benchmark::State &s )
{
    World &o = TheWorld();
    float aOut[3];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            for (int i = 0; i < kCalls; ++i)
            {
                const Vector3 v = AIScriptAPI_Camera::ProjectPoint(o.pCamera, Vector3(1.5f, 2.0f, 0.0f));
                aOut[0] = v.x; aOut[1] = v.y; aOut[2] = v.z;
                benchmark::DoNotOptimize(aOut);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kCalls);
}

} // namespace

BENCHMARK(NativeProjectPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectProjectPoint)->Unit(benchmark::kMillisecond);
