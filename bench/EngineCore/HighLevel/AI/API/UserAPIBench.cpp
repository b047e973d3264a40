// Package user in the script test world:
// - user.getID, 1,000,000 times from a Lua loop, against a raw lua_CFunction doing the same
//   resolve and push (target: at most 2x);
// - user.sendEvent with four extra arguments, 10,000 times from a Lua loop, against building and
//   queueing the same message through the MessageManager from C++ (target: at most 1.5x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;

namespace {

// Shared by the script loop and the C++ baseline, so that their times per iteration compare
// directly.
constexpr int kEvents = 10000;

// Built on first use, which in each case comes before the timed loop; the calls from RawGetID
// inside it only fetch the existing world.
VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

MessageManager &Messages( )             { return *World().pGame->GetMessageManager(); }

// Runs the chunk with (function, user handle, object handle) as its arguments, once per iteration
template <typename AfterEach>
void RunChunk( benchmark::State &s, const std::string &sChunk, lua_CFunction pRaw, const char *pFunction, AfterEach fAfter )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "loop") != 0) { s.SkipWithError("chunk"); lua_settop(L, 0); return; }
    const int iChunk = lua_gettop(L);
    // With pRaw set, pFunction is not read and may be null. Otherwise the name is looked up in the
    // user table, which is then removed from under the function.
    if (pRaw) lua_pushcfunction(L, pRaw);
    else { lua_getglobal(L, "user"); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
    const int iFunction = lua_gettop(L);
    // Both handles are made once and reused by each iteration, so Reset has to wait until the loop
    // is over.
    const uint32_t hUser = w.pStack->CreateTemporaryHandle(AIStack::kHandleUser, w.pUser, false);
    const uint32_t hObject = w.pStack->CreateTemporaryHandle(AIStack::kHandleObject, w.pObject, false);
    for (auto _ : s)
    {
        lua_pushvalue(L, iChunk);
        lua_pushvalue(L, iFunction);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(hUser)));
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(hObject)));
        lua_call(L, 3, 0);
        // fAfter runs off the clock, so clearing up after the chunk is not charged to the call
        // under test.
        s.PauseTiming();
        fAfter();
        s.ResumeTiming();
    }
    lua_settop(L, 0);
    w.pStack->Reset();
}

int RawGetID( lua_State *L )
{
    const AIStack::Handle *e = lua_islightuserdata(L, 1)
        ? World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1)))) : nullptr;
    // An argument that is no light userdata, does not resolve or is of another kind ends as null,
    // and 0 is pushed.
    const GamePlayer *p = (e && (e->iKind & 0xFF) == AIStack::kHandleUser) ? static_cast<const GamePlayer *>(e->pPointer) : nullptr;
    lua_pushnumber(L, p ? double(p->GetID()) : 0.0);
    return 1;
}

// The chunk names only two of the three arguments it is passed; Lua discards the object handle.
// Script and raw cases run this same text, so they differ only in f.
const char *const kGetIDLoop = "local f, u = ... for i = 1, 1000000 do local n = f(u) end";

void BM_GetID_Script( benchmark::State &s )         { RunChunk(s, kGetIDLoop, nullptr, "getID", [] { }); }
void BM_GetID_RawBaseline( benchmark::State &s )    { RunChunk(s, kGetIDLoop, RawGetID, nullptr, [] { }); }

void BM_SendEvent_Script( benchmark::State &s )
{
    // Each call passes the user, the AI name, the handler name and four extra arguments: a number,
    // a string, a boolean and the object handle. The queue is emptied after each iteration, or it
    // would grow by 10,000 messages every time.
    RunChunk(s, "local f, u, h = ... for i = 1, " + std::to_string(kEvents) + " do f(u, 'Walker', 'onHit', 2.5, 'text', true, h) end",
             nullptr, "sendEvent", [] { Messages().GetAIMessageBuffer().Empty(false); });
}

void BM_SendEvent_CppBaseline( benchmark::State &s )
{
    MessageManager &m = Messages();
    const GamePlayer *u = World().pUser;
    const Object *p = World().pObject;
    for (auto _ : s)
    {
        for (int i = 0; i < kEvents; ++i)
        {
            // The handler name travels as the first argument, ahead of the four extras, so each
            // message takes five pushes. They come before the send, which itself names only the
            // user, the AI and the message type.
            m.PushMessageArgument("onHit");
            m.PushMessageArgument(2.5f);
            m.PushMessageArgument("text");
            m.PushMessageArgument(true);
            m.PushMessageArgument(p);
            m.SendAIMessage(u, "Walker", MessageManager::kTypeUserHandler);
        }
        // Emptied off the clock, as in the script case, so both start each iteration with an empty
        // queue.
        s.PauseTiming();
        m.GetAIMessageBuffer().Empty(false);
        s.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_GetID_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetID_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
// An iteration is 10,000 events, so 1 ms here stands for 100 ns per event, unlike getID above,
// where 1 ms stands for 1 ns per call.
BENCHMARK(BM_SendEvent_Script)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SendEvent_CppBaseline)->Unit(benchmark::kMillisecond)->Iterations(200);
