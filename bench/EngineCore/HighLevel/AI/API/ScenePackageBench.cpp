// Package scene in the script test world:
// - scene.sendEventToAllObjects with "*" and four values over 1,000 AI objects of two instances
//   each, from Lua, against a C++ loop building and queueing the same messages through the
//   MessageManager (target: at most 1.5x);
// - scene.getObjectAt 1,000,000 times from a Lua loop, against a raw lua_CFunction making the same
//   engine call and handle push (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;

namespace {

constexpr int kObjects = 1000;

// The world with its scene filled once: each object runs "Walker" (with onHit) and "Guard"
VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    static bool bFilled = false;
    if (!bFilled)
    {
        bFilled = true;
        AIModel *pWalker = w.Model("Walker"), *pGuard = w.Model("Guard");
        w.Handler(pWalker, "onHit", "...", "");
        w.Handler(pGuard, "onHit", "...", "");
        ObjectFactory *f = Kernel::GetInstance()->GetObjectFactory();
        for (int i = 0; i < kObjects; ++i)
        {
            Object *p = f->CreateObject(Object::kTypeDummy, 0);
            w.pScene->AddObject(p);
            p->CreateAIController();
            p->GetAIController()->AddAIInstance(pWalker);
            p->GetAIController()->AddAIInstance(pGuard);
            p->Release();                                           // the scene keeps it
        }
    }
    return w;
}

MessageManager &Messages( )             { return *World().pGame->GetMessageManager(); }

void RunChunk( benchmark::State &s, const std::string &sChunk, lua_CFunction pRaw, const char *pFunction )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    // Each run starts from an empty handle table (the stack reset). The table keeps its storage, so
    // the first run in the process also pays for growing it and touching its pages for the first
    // time (a million entries: about 16 MiB); each case run here goes once before the clock, so that cost is
    // charged to none of them rather than to whichever happens to run first.
    auto Prepare = [&]
    {
        w.pStack->Reset();
        if (luaL_loadstring(L, sChunk.c_str()) != 0) return false;
        if (pRaw) lua_pushcfunction(L, pRaw);
        else { lua_getglobal(L, "scene"); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
        const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleScene, w.pScene, false);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        return true;
    };
    if (!Prepare()) { s.SkipWithError("chunk"); lua_settop(L, 0); return; }
    lua_call(L, 2, 0);
    Messages().GetAIMessageBuffer().Empty(false);
    for (auto _ : s)
    {
        s.PauseTiming();
        if (!Prepare()) { s.SkipWithError("chunk"); lua_settop(L, 0); return; }
        s.ResumeTiming();
        lua_call(L, 2, 0);
        s.PauseTiming();
        Messages().GetAIMessageBuffer().Empty(false);
        s.ResumeTiming();
    }
    w.pStack->Reset();
}

void BM_SendEventToAllObjects_Script( benchmark::State &s )
{
    RunChunk(s, "local f, h = ... f(h, '*', 'onHit', 2.5, 'text', true, nil)", nullptr, "sendEventToAllObjects");
}

void BM_SendEventToAllObjects_CppBaseline( benchmark::State &s )
{
    MessageManager &m = Messages();
    const Scene *pScene = World().pScene;
    const String sEvent("onHit");
    for (auto _ : s)
    {
        SceneObjectIterator it(pScene);
        for (Object *p = it.GetFirstObjectWithAIController(Object::kTypeAny); p; p = it.GetNextObject())
        {
            const AIController *c = p->GetAIController();
            for (uint32_t i = 0; i < c->GetAIInstanceCount(); ++i)
            {
                const AIModel *pModel = c->GetAIInstanceAt(i)->GetModel();
                if (!pModel->HasHandler(sEvent)) continue;
                m.PushMessageArgument("onHit");
                m.PushMessageArgument(2.5f);
                m.PushMessageArgument("text");
                m.PushMessageArgument(true);
                m.PushMessageArgument(static_cast<const Object *>(nullptr));
                m.SendAIMessage(p, pModel->GetName().GetBuffer(), MessageManager::kTypeObjectHandler);
            }
        }
        s.PauseTiming();
        m.GetAIMessageBuffer().Empty(false);
        s.ResumeTiming();
    }
}

int RawGetObjectAt( lua_State *L )
{
    AIStack &k = *World().pStack;
    const AIStack::Handle *e = lua_islightuserdata(L, 1)
        ? k.GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1)))) : nullptr;
    const Scene *p = (e && (e->iKind & 0xFF) == AIStack::kHandleScene) ? static_cast<const Scene *>(e->pPointer) : nullptr;
    Object *o = p ? p->GetObjectAt(uint32_t(lua_tonumber(L, 2))) : nullptr;
    if (o == nullptr) lua_pushnil(L);
    else lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(k.CreateTemporaryHandle(AIStack::kHandleObject, o, false))));
    return 1;
}

const char *const kObjectAtLoop = "local f, h = ... for i = 1, 1000000 do local o = f(h, 7) end";

void BM_GetObjectAt_Script( benchmark::State &s )       { RunChunk(s, kObjectAtLoop, nullptr, "getObjectAt"); }
void BM_GetObjectAt_RawBaseline( benchmark::State &s )  { RunChunk(s, kObjectAtLoop, RawGetObjectAt, nullptr); }

} // namespace

BENCHMARK(BM_SendEventToAllObjects_Script)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SendEventToAllObjects_CppBaseline)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_GetObjectAt_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetObjectAt_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
