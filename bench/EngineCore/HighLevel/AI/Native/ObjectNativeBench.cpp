// The native-call bar: object.getTranslation in global space of an object with a parent, called
// through the kernel's filled engine API table with a resolved handle, against a direct
// Transform::GetTranslation of the same object storing the same three floats (target: at most
// 1.5x). The same call through the Lua binding is reported beside them (no target).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Corvane::EngineCore;

namespace {

constexpr int kCalls = 100000;             // calls per iteration, inside one AI call

struct World
{
    VelmoTest::NativeCallHarness w;
    VelmoTest::ScriptObjects o;
    Object *pChild = nullptr;

    World( )
    {
        o.Attach(w);
        Object *p = o.Make(Object::kTypeDummy);
        pChild = o.Make(Object::kTypeDummy);
        p->GetTransform().SetTranslation(Vector3(4, 0, 0), Transform::kGlobalSpace);
        p->GetTransform().SetScale(Vector3(3, 3, 3));
        p->CreateGroupAttributes();
        p->GetGroupAttributes()->AddSubObject(pChild, false);
        pChild->GetTransform().SetTranslation(Vector3(1, 2, 3), Transform::kParentSpace);
    }
};

World &TheWorld( )
{
    static World w;
    return w;
}

void NativeGetTranslation( benchmark::State &s )
{
    World &o = TheWorld();
    const VLMX::NativeCallback f = Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName("object.getTranslation")];
    VLMX::AIVariable aArgs[2], aOut[VLMX::kMaxResultCount];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(o.w.pStack->CreateTemporaryHandle(AIStack::kHandleObject, o.pChild, false))));
            aArgs[1].SetNumberValue(0);
            for (int i = 0; i < kCalls; ++i)
            {
                benchmark::DoNotOptimize(f(2, aArgs, aOut));
                benchmark::DoNotOptimize(aOut[2]);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kCalls);
}

void DirectGetTranslation( benchmark::State &s )
{
    World &o = TheWorld();
    float aOut[3];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            for (int i = 0; i < kCalls; ++i)
            {
                const Vector3 v = o.pChild->GetTransform().GetTranslation(Transform::kGlobalSpace);
                aOut[0] = v.x; aOut[1] = v.y; aOut[2] = v.z;
                benchmark::DoNotOptimize(aOut);
            }
        });
    }
    s.SetItemsProcessed(s.iterations() * kCalls);
}

void LuaGetTranslation( benchmark::State &s )
{
    World &o = TheWorld();
    const std::string sCode = "local O, h = object, __obj(2) for i = 1, " + std::to_string(kCalls) + " do O.getTranslation(h, 0) end";
    for (auto _ : s) benchmark::DoNotOptimize(o.w.Call(sCode));
    s.SetItemsProcessed(s.iterations() * kCalls);
}

} // namespace

BENCHMARK(NativeGetTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectGetTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(LuaGetTranslation)->Unit(benchmark::kMillisecond);
