// Package object in the script test world:
// - object.sendEvent with a number, a text, a boolean and an object, 10,000 times from a Lua loop,
//   against building and queueing the same message through the MessageManager from C++ (target:
//   at most 1.5x);
// - object.getTranslation in global space of a child four levels deep, 1,000,000 times from a Lua
//   loop, against a raw lua_CFunction making the same engine call (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;

namespace {

// Measures two object functions called from Lua: sending an event, set against C++ code that
// queues the same message, and reading a translation, set against a plain C function. RunChunk
// drives the Lua cases: it compiles the chunk once, hands it the function and one object handle,
// and calls a hook with the clock stopped after each run. Both event cases empty the shared
// message queue in such a pause, so messages do not pile up from one iteration to the next. The
// translation cases read the child that DeepChild builds once and keeps.
constexpr int kEvents = 10000;

VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

MessageManager &Messages( )             { return *World().pGame->GetMessageManager(); }

uint32_t Handle( Object *p )            { return World().pStack->CreateTemporaryHandle(AIStack::kHandleObject, p, false); }

// Runs the chunk with (function, handle) as its arguments, once per iteration
template <typename AfterEach>
void RunChunk( benchmark::State &s, const std::string &sChunk, lua_CFunction pRaw, const char *pFunction, Object *pObject, AfterEach fAfter )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    // A failed load leaves its error text on the stack, which lua_settop clears.
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "loop") != 0) { s.SkipWithError("chunk"); lua_settop(L, 0); return; }
    const int iChunk = lua_gettop(L);
    if (pRaw) lua_pushcfunction(L, pRaw);
    else { lua_getglobal(L, "object"); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
    const int iFunction = lua_gettop(L);
    const uint32_t h = Handle(pObject);
    for (auto _ : s)
    {
        lua_pushvalue(L, iChunk);
        lua_pushvalue(L, iFunction);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        lua_call(L, 2, 0);
        // The clock stops and restarts even when the hook is empty, so both translation cases
        // carry the same overhead.
        s.PauseTiming();
        fAfter();
        s.ResumeTiming();
    }
    lua_settop(L, 0);
    // Every iteration passes the same h, so the handles may be dropped only now.
    w.pStack->Reset();
}

void BM_SendEvent_Script( benchmark::State &s )
{
    // The last h is the fourth event value: the receiver itself, matching the pointer the C++ side
    // pushes last.
    RunChunk(s, "local f, h = ... for i = 1, " + std::to_string(kEvents) + " do f(h, 'Walker', 'onHit', 2.5, 'text', true, h) end",
             nullptr, "sendEvent", World().pObject, [] { Messages().GetAIMessageBuffer().Empty(false); });
}

void BM_SendEvent_CppBaseline( benchmark::State &s )
{
    MessageManager &m = Messages();
    const Object *p = World().pObject;
    for (auto _ : s)
    {
        for (int i = 0; i < kEvents; ++i)
        {
            // The event name goes in first and the four values follow in the order of the Lua
            // call; the receiver and the model name come only with the send.
            m.PushMessageArgument("onHit");
            m.PushMessageArgument(2.5f);
            m.PushMessageArgument("text");
            m.PushMessageArgument(true);
            m.PushMessageArgument(p);
            m.SendAIMessage(p, "Walker", MessageManager::kTypeObjectHandler);
        }
        s.PauseTiming();
        m.GetAIMessageBuffer().Empty(false);
        s.ResumeTiming();
    }
}

// A chain of four parents above the measured child, made once
Object *DeepChild( )
{
    static Object *pChild = nullptr;
    if (pChild) return pChild;
    ObjectFactory *f = Kernel::GetInstance()->GetObjectFactory();
    Object *pParent = nullptr;
    // Five objects give four links: i = 0 is the root without a parent, i = 1 to 4 each go under
    // the one before, and the last one is returned.
    for (int i = 0; i < 5; ++i)
    {
        Object *p = f->CreateObject(Object::kTypeDummy, 0);
        // Each node has its own offset and rotation, so the child's global position depends on
        // every level above it.
        p->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kParentSpace);
        p->GetTransform().SetRotation(Quaternion(0.0f, 0.38268343f, 0.0f, 0.9238795f), Transform::kParentSpace);
        if (pParent)
        {
            // Must come before the next line, which attaches the child through these attributes.
            pParent->CreateGroupAttributes();
            pParent->GetGroupAttributes()->AddSubObject(p, false);
        }
        pParent = p;
    }
    return pChild = pParent;
}

int RawGetTranslation( lua_State *L )
{
    const AIStack::Handle *e = lua_islightuserdata(L, 1)
        ? World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1)))) : nullptr;
    const Object *p = (e && (e->iKind & 0xFF) == AIStack::kHandleObject) ? static_cast<const Object *>(e->pPointer) : nullptr;
    // A null object falls back to a fixed vector instead of returning early, so three numbers are
    // pushed on both paths, as the return count promises.
    const Vector3 v = p ? p->GetTransform().GetTranslation(uint32_t(lua_tonumber(L, 2))) : Vector3(0.0f);
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return 3;
}

// The three locals take all three results, and the 0 is the space argument that RawGetTranslation
// reads at index 2.
const char *const kTranslationLoop = "local f, h = ... for i = 1, 1000000 do local x, y, z = f(h, 0) end";

// DeepChild() is evaluated as an argument, before RunChunk enters its loop, so building the chain
// is not timed.
void BM_GetTranslation_Script( benchmark::State &s )       { RunChunk(s, kTranslationLoop, nullptr, "getTranslation", DeepChild(), [] { }); }
void BM_GetTranslation_RawBaseline( benchmark::State &s )  { RunChunk(s, kTranslationLoop, RawGetTranslation, nullptr, DeepChild(), [] { }); }

} // namespace

// 200 iterations of 10,000 events make 2,000,000 sends per case; 1 ms per iteration means 100 ns
// per event.
BENCHMARK(BM_SendEvent_Script)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SendEvent_CppBaseline)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_GetTranslation_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetTranslation_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
