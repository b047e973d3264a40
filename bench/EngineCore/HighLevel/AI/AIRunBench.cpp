// AI at run time, each beside the raw Lua 5.1 C API on the same state:
// - AIInstance::CallHandler of an empty handler with 0, 2 and 8 number arguments, against fetching
//   the function from the model's table (kept in the registry) and lua_pcall (target: at most 1.5x);
// - SendAIMessage + FlushAIMessages of 100,000 messages with 1 and 4 arguments to a handler that
//   does nothing, against 100,000 raw lua_pcall calls with the same arguments (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;

namespace {

constexpr int kMessages = 100000;

int Writer( lua_State *, const void *p, size_t n, void *pOut )
{
    static_cast<std::string *>(pOut)->append(static_cast<const char *>(p), n);
    return 0;
}

// A running game whose user 0 runs "Bench" with empty handlers h0, h2 and h8
struct World
{
    World( )
    {
        Log::Enable(false);
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        pGame = k.pGameFactory->CreateEmptyGame();
        k.pCurrentGame = pGame;
        pModel = static_cast<AIModel *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeAIModel, String("Bench")));
        const char *const aHandlers[][2] = { { "h0", "" }, { "h1", "a" }, { "h2", "a, b" }, { "h4", "a, b, c, d" }, { "h8", "a, b, c, d, e, f, g, h" } };
        for (const auto &h : aHandlers)
        {
            const std::string sText = std::string("function Bench.") + h[0] + " ( " + h[1] + " ) end";
            lua_State *S = luaL_newstate();
            std::string sCode;
            luaL_loadbuffer(S, sText.data(), sText.size(), h[0]);
            lua_dump(S, Writer, &sCode);
            lua_close(S);
            Script *s = nullptr;
            Script::Create(&s);
            Buffer b;
            b.AddData(uint32_t(sCode.size()), sCode.data());
            s->SetByteCode(b);
            pModel->AddEmptyHandler(String(h[0]))->SetScript(s);
            s->Release();
        }
        pGame->AddDefaultPlayerAIModel(pModel);
        pUser = pGame->CreatePlayer(0, 0, 0);
        pInstance = pUser->GetAIController()->GetAIInstanceAt(0);
        pInstance->CallHandler("h0", 0, nullptr);              // initialised, and the model registered
        L = pGame->GetAIStack()->GetLuaState();
        lua_getglobal(L, "Bench");
        iTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    Game       *pGame       = nullptr;
    AIModel    *pModel      = nullptr;
    GamePlayer *pUser       = nullptr;
    AIInstance *pInstance   = nullptr;
    lua_State  *L           = nullptr;
    int         iTableRef   = 0;
};

World &GetWorld( )
{
    static World o;
    return o;
}

const char *HandlerName( int n )
{
    return n == 0 ? "h0" : n == 1 ? "h1" : n == 2 ? "h2" : n == 4 ? "h4" : "h8";
}

// One raw call: the model table from the registry, the function by name, the arguments, pcall
inline void RawCall( lua_State *L, int iRef, const char *pName, int n )
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, iRef);
    lua_pushstring(L, pName);
    lua_rawget(L, -2);
    for (int i = 0; i < n; ++i) lua_pushnumber(L, lua_Number(float(i)));
    lua_pcall(L, n, 0, 0);
    lua_pop(L, 1);
}

void BM_CallHandler( benchmark::State &state )
{
    World &w = GetWorld();
    const int n = int(state.range(0));
    AIVariable a[8];
    for (int i = 0; i < 8; ++i) a[i].Set(float(i));
    const String sName(HandlerName(n));
    for (auto _ : state) benchmark::DoNotOptimize(w.pInstance->CallHandler(sName, uint8_t(n), a));
}
BENCHMARK(BM_CallHandler)->Arg(0)->Arg(2)->Arg(8);

void BM_CallHandler_RawLua( benchmark::State &state )
{
    World &w = GetWorld();
    const int n = int(state.range(0));
    const char *pName = HandlerName(n);
    for (auto _ : state) RawCall(w.L, w.iTableRef, pName, n);
}
BENCHMARK(BM_CallHandler_RawLua)->Arg(0)->Arg(2)->Arg(8);

void BM_SendAndFlushMessages( benchmark::State &state )
{
    World &w = GetWorld();
    const int n = int(state.range(0));
    MessageManager &m = *w.pGame->GetMessageManager();
    const char *pName = HandlerName(n);
    for (auto _ : state)
    {
        for (int k = 0; k < kMessages; ++k)
        {
            m.PushMessageArgument(pName);
            for (int i = 0; i < n; ++i) m.PushMessageArgument(float(i));
            m.SendAIMessage(w.pUser, "Bench", MessageManager::kTypeUserHandler);
        }
        m.SetMaxMessageBouncePerFrame(kMessages * 2);
        m.FlushAIMessages();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SendAndFlushMessages)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_SendAndFlushMessages_RawLua( benchmark::State &state )
{
    World &w = GetWorld();
    const int n = int(state.range(0));
    const char *pName = HandlerName(n);
    for (auto _ : state)
        for (int k = 0; k < kMessages; ++k) RawCall(w.L, w.iTableRef, pName, n);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SendAndFlushMessages_RawLua)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
