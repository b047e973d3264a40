// The native-call bar: object.getTranslation in global space of an object with a parent, called
// through the kernel's filled engine API table with a resolved handle, against a direct
// Transform::GetTranslation of the same object storing the same three floats (target: at most
// 1.5x). The same call made by a loaded plug-in through its own engine API object (filled by the
// engine's registration) is the bar seen from a real plug-in, against the same direct call (target:
// at most 1.5x). The same call through the Lua binding is reported beside them (no target).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"

#include "EngineCore/Vlmx/Plugin.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <string>

using namespace Corvane::EngineCore;

namespace {

constexpr int kCalls = 100000;             // calls per iteration, inside one AI call

// A parent at (4, 0, 0) with scale 3 and its child, the game's runtime object (object values
// resolve to it), which is also the harness model's object variable "o", for the Lua loop
struct World
{
    VelmoTest::NativeCallHarness w;
    Object *pParent = nullptr, *pChild = nullptr;

    World( )
    {
        pParent = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        pChild = w.pObject;
        pParent->GetTransform().SetTranslation(Vector3(4, 0, 0), Transform::kGlobalSpace);
        pParent->GetTransform().SetScale(Vector3(3, 3, 3));
        pParent->CreateGroupAttributes();
        pParent->GetGroupAttributes()->AddSubObject(pChild, false);
        pChild->GetTransform().SetTranslation(Vector3(1, 2, 3), Transform::kParentSpace);
        w.pInstance->GetVariable(String("o"))->SetObjectValue(pChild);
    }
    ~World( )                                   { pParent->Release(); }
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

// The bench plug-in, loaded once and its engine API object filled; null when it does not load
typedef float (*PluginCall)( const VLMX::AIVariable *, int );
PluginCall LoadPlugin( )
{
    static PluginCall p = [ ]( ) -> PluginCall
    {
        void *h = dlopen(VELMO_BENCH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        auto pfnGet = h ? reinterpret_cast<VLMX::Plugin *(*)( )>(dlsym(h, "GetPlugin")) : nullptr;
        VLMX::Plugin *pPlugin = pfnGet ? pfnGet() : nullptr;
        VLMX::AIEngineAPI *pAPI = pPlugin ? pPlugin->GetEngineAPI() : nullptr;
        if (pAPI == nullptr) return nullptr;
        NativeAPIRegistration::Register(*pAPI);
        return reinterpret_cast<PluginCall>(dlsym(h, "BenchPlugin_GetTranslation"));
    }();
    return p;
}

void PluginGetTranslation( benchmark::State &s )
{
    World &o = TheWorld();
    const PluginCall f = LoadPlugin();
    if (f == nullptr) { s.SkipWithError("the bench plug-in does not load"); return; }
    VLMX::AIVariable aArgs[2];
    for (auto _ : s)
    {
        o.w.Within([&]( )
        {
            aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(o.w.pStack->CreateTemporaryHandle(AIStack::kHandleObject, o.pChild, false))));
            aArgs[1].SetNumberValue(0);
            const float fSum = f(aArgs, kCalls);
            if (fSum != 22.0f) s.SkipWithError("the plug-in reads a wrong translation");
            benchmark::DoNotOptimize(fSum);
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
    const std::string sCode = "local O, h = object, Harness.o() for i = 1, " + std::to_string(kCalls) + " do O.getTranslation(h, 0) end";
    const std::string sCheck = o.w.Call("local x, y, z = object.getTranslation(Harness.o(), 0) return x, y, z");
    if (sCheck != "7, 6, 9") { s.SkipWithError(("the Lua call gives " + sCheck).c_str()); return; }
    for (auto _ : s) benchmark::DoNotOptimize(o.w.Call(sCode));
    s.SetItemsProcessed(s.iterations() * kCalls);
}

} // namespace

BENCHMARK(NativeGetTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(PluginGetTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectGetTranslation)->Unit(benchmark::kMillisecond);
BENCHMARK(LuaGetTranslation)->Unit(benchmark::kMillisecond);
