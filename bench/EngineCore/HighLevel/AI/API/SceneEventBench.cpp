// Package scene, events to all objects, in the script test world: scene.sendEventToAllObjects with
// "*" over 10,000 objects with one AI instance each, against 10,000 object.sendEvent calls from a
// Lua loop over a table of their handles queuing the same messages (target: at most 1x).
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

using namespace Corvane::EngineCore;

namespace {

constexpr int kObjects = 10000;

struct EventWorld
{
    VelmoTest::ScriptWorld w;
    EventWorld( )
    {
        AIModel *m = w.Model("Walker");
        w.Handler(m, "onHit", "n", "");
        for (int i = 0; i < kObjects; ++i)
        {
            Object *p = w.pScene->CreateObject(Object::kTypeDummy);
            if (p && p->CreateAIController()) p->GetAIController()->AddAIInstance(m);
        }
    }
};

EventWorld &World( )
{
    static EventWorld w;
    return w;
}

// The chunk runs with the scene's handle, after the untimed setup chunk when there is one; the
// message queue is emptied after each run (untimed)
void RunChunk( benchmark::State &s, const char *pChunk, const char *pSetup = nullptr )
{
    VelmoTest::ScriptWorld &w = World().w;
    lua_State *L = w.L();
    MessageManager &m = *w.pGame->GetMessageManager();
    uint32_t iBytes = 0;
    for (auto _ : s)
    {
        s.PauseTiming();
        w.pStack->Reset();
        const uint32_t h0 = w.pStack->CreateTemporaryHandle(AIStack::kHandleScene, w.pScene, false);
        if (pSetup && luaL_loadstring(L, pSetup) == 0)
        {
            lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h0)));
            lua_call(L, 1, 0);
        }
        if (luaL_loadstring(L, pChunk) != 0) { s.SkipWithError("chunk"); lua_settop(L, 0); return; }
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h0)));
        s.ResumeTiming();
        lua_call(L, 1, 0);
        s.PauseTiming();
        iBytes = m.GetAIMessageBuffer().GetSize();
        m.GetAIMessageBuffer().Empty(false);
        s.ResumeTiming();
    }
    s.counters["queued bytes"] = double(iBytes);                    // the two sides queue the same messages
    w.pStack->Reset();
}

// Both sides first fill the table of handles untimed (which also brings the objects into the caches)
const char *const kGather = "local h = ... __objects = { } for i = 0, scene.getObjectCount(h) - 1 do __objects[i + 1] = scene.getObjectAt(h, i) end";

void BM_SendEventToAllObjects_Script( benchmark::State &s )
{
    RunChunk(s, "local h = ... scene.sendEventToAllObjects(h, '*', 'onHit', 2.5)", kGather);
}

void BM_SendEventToAllObjects_TableOfSendEventBaseline( benchmark::State &s )
{
    RunChunk(s, "local t, f = __objects, object.sendEvent for i = 1, #t do f(t[i], 'Walker', 'onHit', 2.5) end", kGather);
}

} // namespace

BENCHMARK(BM_SendEventToAllObjects_Script)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SendEventToAllObjects_TableOfSendEventBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
