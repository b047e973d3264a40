// The action interpreter, each beside a named baseline of the same run:
// - One step of an action of 10,000 SetPosition commands on a valid component against 10,000
//   records (component, x, y) read from a plain array, each component checked with the tree as the
//   interpreter checks it and given the same HUDElement::SetPosition with the same unit conversion
//   (target: at most 3x), and against a Lua 5.1 loop calling a lua_CFunction that checks the
//   component and makes the same call (target: the interpreter is faster).
// - 100 actions interpolating a position for one frame against the same arithmetic and setter
//   calls written directly (target: at most 3x).
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdint>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kCommands = 10000, kActions = 100;

struct Setup
{
    Setup( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        t = Memory::New<HUDTree>();
        c = t->CreateElement(HUDElement::kComponentTypeLabel, "c");
    }
    ~Setup( )                   { t->Release(); Kernel::GetInstance()->Shutdown(); Log::Enable(true); }
    HUDTree    *t               = nullptr;
    HUDElement *c               = nullptr;
};

float X( uint32_t i ) { return float(i % 100); }
float Y( uint32_t i ) { return float((i * 7) % 100); }

HUDTree    *pLuaTree            = nullptr;
const HUDElement *pCheckedElement = nullptr;                       // the checked baseline's last valid component
uint64_t    iCheckedRemovals    = ~uint64_t(0);

// setPosition(component, x, y): the component is looked up before use, as every binding does
int LuaSetPosition( lua_State *L )
{
    HUDElement *p = static_cast<HUDElement *>(lua_touserdata(L, 1));
    if (pLuaTree->IsElementValid(p))
        p->SetPosition(Vector2(float(lua_tonumber(L, 2)) * 0.02f - 1.0f, float(lua_tonumber(L, 3)) * 0.02f - 1.0f));
    return 0;
}

} // namespace

static void BM_HUDAction_SetPositionCommands( benchmark::State &oState )
{
    Setup s;
    HUDAction *a = s.t->CreateAction("a");
    for (uint32_t i = 0; i < kCommands; ++i)
    {
        a->BeginCommand(HUDAction::kCommandTypeSetPosition);
        a->PushCommandArgumentPointer(s.c);
        a->PushCommandArgumentNumber(X(i));
        a->PushCommandArgumentNumber(Y(i));
        a->EndCommand();
    }
    for (auto _ : oState)
    {
        bool bFinished = false;
        a->PrepareCall();
        a->RunOneFrame(0.016f, bFinished);
        benchmark::DoNotOptimize(bFinished);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kCommands);
}
BENCHMARK(BM_HUDAction_SetPositionCommands)->Unit(benchmark::kMicrosecond);

static void BM_HUDAction_Baseline_CheckedSetPosition( benchmark::State &oState )
{
    Setup s;
    struct Record { HUDElement *p; float x, y; };
    std::vector<Record> aRecords;
    for (uint32_t i = 0; i < kCommands; ++i) aRecords.push_back(Record { s.c, X(i), Y(i) });
    for (auto _ : oState)
    {
        for (const Record &r : aRecords)
        {
            // The component checked as the interpreter checks it: the last one found stays valid
            // until the tree removes a component
            HUDElement *p = r.p;
            benchmark::DoNotOptimize(p);
            const uint64_t iRemovals = s.t->GetElementRemovalCount();
            if (p != pCheckedElement || iRemovals != iCheckedRemovals)
            {
                if (!s.t->IsElementValid(p)) continue;
                pCheckedElement = p;
                iCheckedRemovals = iRemovals;
            }
            p->SetPosition(Vector2(r.x * 0.02f - 1.0f, r.y * 0.02f - 1.0f));
            benchmark::ClobberMemory();
        }
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kCommands);
}
BENCHMARK(BM_HUDAction_Baseline_CheckedSetPosition)->Unit(benchmark::kMicrosecond);

static void BM_HUDAction_Baseline_LuaSetPosition( benchmark::State &oState )
{
    Setup s;
    pLuaTree = s.t;
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "setPosition", LuaSetPosition);
    const char *pChunk = "local c = ... for i = 0, 9999 do setPosition(c, i % 100, (i * 7) % 100) end";
    if (luaL_loadstring(L, pChunk) != 0) { oState.SkipWithError("chunk"); lua_close(L); return; }
    for (auto _ : oState)
    {
        lua_pushvalue(L, -1);
        lua_pushlightuserdata(L, s.c);
        lua_call(L, 1, 0);
    }
    lua_close(L);
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kCommands);
}
BENCHMARK(BM_HUDAction_Baseline_LuaSetPosition)->Unit(benchmark::kMicrosecond);

// Each action moves its own component over a duration no run reaches, so every iteration is one
// more frame of the same interpolation; both sides start each component again from (0, 0)
static void BM_HUDAction_InterpolatePosition( benchmark::State &oState )
{
    Setup s;
    std::vector<HUDAction *> aActions;
    std::vector<HUDElement *> aElements;
    for (uint32_t i = 0; i < kActions; ++i)
    {
        HUDElement *e = s.t->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
        HUDAction *a = s.t->CreateAction(nullptr);
        a->BeginCommand(HUDAction::kCommandTypeInterpolatePosition);
        a->PushCommandArgumentPointer(e);
        a->PushCommandArgumentNumber(X(i));
        a->PushCommandArgumentNumber(Y(i));
        a->PushCommandArgumentNumber(HUDAction::kInterpolatorTypePower2);
        a->PushCommandArgumentNumber(1e9f);
        a->EndCommand();
        a->PrepareCall();
        aActions.push_back(a);
        aElements.push_back(e);
    }
    for (auto _ : oState)
    {
        for (uint32_t i = 0; i < kActions; ++i)
        {
            aElements[i]->SetPosition(Vector2(0.0f, 0.0f));
            bool bFinished = false;
            aActions[i]->RunOneFrame(0.016f, bFinished);
        }
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kActions);
}
BENCHMARK(BM_HUDAction_InterpolatePosition)->Unit(benchmark::kMicrosecond);

static void BM_HUDAction_Baseline_DirectInterpolation( benchmark::State &oState )
{
    Setup s;
    std::vector<HUDElement *> aElements;
    for (uint32_t i = 0; i < kActions; ++i) aElements.push_back(s.t->CreateElement(HUDElement::kComponentTypeLabel, nullptr));
    HUDAction oCurves;
    for (auto _ : oState)
    {
        for (uint32_t i = 0; i < kActions; ++i)
        {
            HUDElement *e = aElements[i];
            e->SetPosition(Vector2(0.0f, 0.0f));
            const Vector2 vTarget(X(i) * 0.02f - 1.0f, Y(i) * 0.02f - 1.0f);
            const Vector2 v = e->GetPosition();
            const float f = oCurves.ComputeDeltaFactor(HUDAction::kInterpolatorTypePower2, 0.0f, 0.016f, 1e6f);
            e->SetPosition(Vector2(v.x + f * (vTarget.x - v.x), v.y + f * (vTarget.y - v.y)));
        }
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kActions);
}
BENCHMARK(BM_HUDAction_Baseline_DirectInterpolation)->Unit(benchmark::kMicrosecond);
