// Packages input and microphone in the script test world: 10^6 calls of input.getJoypadType (a
// local user's handle, joypad 0) and of microphone.getActivityLevel from a Lua loop, against raw
// lua_CFunctions that resolve the same handle entry and make the same device calls (target: at
// most 2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/ScriptBenchLoop.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>

using namespace Corvane::EngineCore;

namespace {

VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

// The user of the kind-3 entry named by argument i, local users only
const GamePlayer *RawUserAt( lua_State *L, int i )
{
    if (!lua_islightuserdata(L, i)) return nullptr;
    const AIStack::Handle *e = World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, i))));
    const GamePlayer *p = (e && (e->iKind & 0xFF) == AIStack::kHandleUser) ? static_cast<const GamePlayer *>(e->pPointer) : nullptr;
    return (p && p->IsLocal()) ? p : nullptr;
}

int RawGetJoypadType( lua_State *L )
{
    const GamePlayer *p = RawUserAt(L, 1);
    const double n = lua_tonumber(L, 2);
    const uint8_t j = uint8_t(std::isfinite(n) ? int64_t(n) : 0);
    lua_pushnumber(L, p ? Kernel::GetInstance()->pINPDevice->GetJoypadType(j) : 0);
    return 1;
}

int RawGetActivityLevel( lua_State *L )
{
    lua_pushnumber(L, Kernel::GetInstance()->pSNDDevice->GetAudioCaptureActivityLevel());
    return 1;
}

// A Lua loop of 10^6 calls per iteration
void RunLoop( benchmark::State &s, const char *pChunk )
{
    lua_register(World().L(), "__rawGetJoypadType", RawGetJoypadType);
    lua_register(World().L(), "__rawGetActivityLevel", RawGetActivityLevel);
    VelmoTest::RunScriptChunk(s, World(), pChunk);
}

void BM_GetJoypadType_Script( benchmark::State &s )     { RunLoop(s, "local f, u = input.getJoypadType, __handle(3) for i = 1, 1000000 do f(u, 0) end"); }
void BM_GetJoypadType_Raw( benchmark::State &s )        { RunLoop(s, "local f, u = __rawGetJoypadType, __handle(3) for i = 1, 1000000 do f(u, 0) end"); }
void BM_GetActivityLevel_Script( benchmark::State &s )  { RunLoop(s, "local f = microphone.getActivityLevel for i = 1, 1000000 do f() end"); }
void BM_GetActivityLevel_Raw( benchmark::State &s )     { RunLoop(s, "local f = __rawGetActivityLevel for i = 1, 1000000 do f() end"); }

BENCHMARK(BM_GetJoypadType_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetJoypadType_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetActivityLevel_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetActivityLevel_Raw)->Unit(benchmark::kMillisecond);

} // namespace
