// dynamics.getLinearVelocity in local space of a body with a turned and scaled parent, called through
// the kernel's filled engine API table with a resolved handle, against the same controller read and
// conversion into local space called directly, storing the same three floats (target: at most 1.5x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"

#include <benchmark/benchmark.h>

using namespace Corvane::EngineCore;

namespace {

constexpr int kCalls = 100000;             // calls per iteration, inside one AI call

// A parent turned 90 degrees about Y and scaled by 3, and its child, the harness's object, with a
// sphere body moving at (1, 2, 3)
struct World
{
    VelmoTest::NativeCallHarness w;
    Object *pParent = nullptr, *pChild = nullptr;

    World( )
    {
        pParent = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        pChild = w.pObject;
        pParent->GetTransform().SetRotation(Quaternion(0.0f, 0.70710678f, 0.0f, 0.70710678f), Transform::kGlobalSpace);
        pParent->GetTransform().SetScale(Vector3(3, 3, 3));
        pParent->CreateGroupAttributes();
        pParent->GetGroupAttributes()->AddSubObject(pChild, false);
        AIScriptAPI_Dynamics::CreateSphereBody(pChild, 1.0f);
        pChild->GetDYNController()->SetLinearVelocity(Vector3(1, 2, 3));
    }
    ~World( )                                   { pParent->Release(); }
};

World &TheWorld( )
{
    static World w;
    return w;
}

void NativeGetLinearVelocity( benchmark::State &s )
{
    World &o = TheWorld();
    const VLMX::NativeCallback f = Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName("dynamics.getLinearVelocity")];
    VLMX::AIVariable aArgs[2], aOut[VLMX::kMaxResultCount];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(o.w.pStack->CreateTemporaryHandle(AIStack::kHandleObject, o.pChild, false))));
            aArgs[1].SetNumberValue(float(Transform::kLocalSpace));
            for (int i = 0; i < kCalls; ++i)
            {
                benchmark::DoNotOptimize(f(2, aArgs, aOut));
                benchmark::DoNotOptimize(aOut[2]);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kCalls);
}

void DirectGetLinearVelocity( benchmark::State &s )
{
    World &o = TheWorld();
    float aOut[3];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            for (int i = 0; i < kCalls; ++i)
            {
                Vector3 v = o.pChild->GetDYNController()->GetLinearVelocity();
                o.pChild->GetTransform().GlobalToLocal(v, false, true, false, true);
                aOut[0] = v.x; aOut[1] = v.y; aOut[2] = v.z;
                benchmark::DoNotOptimize(aOut);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kCalls);
}

} // namespace

BENCHMARK(NativeGetLinearVelocity)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectGetLinearVelocity)->Unit(benchmark::kMillisecond);
