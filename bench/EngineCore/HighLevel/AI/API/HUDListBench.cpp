// Package hud, lists, in the script test world: 10^6 calls of hud.getListItemTextAt on a list
// handle from a Lua loop, against a raw lua_CFunction that resolves the same handle entry and
// pushes the same text (target: at most 2x). And hud.selectListAllItems(l, true) on 10^4 items in
// single selection, 1,000 calls, against a raw function that runs a plain loop setting the same bits
// in an array of 10^4 flags (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ScriptBenchLoop.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

const HUDElement *RawComponent( lua_State *L, int i )
{
    if (!lua_islightuserdata(L, i)) return nullptr;
    const AIStack::Handle *e = World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, i))));
    return (e && (e->iKind & 0xFF) == AIStack::kHandleHUDComponent) ? static_cast<const HUDElement *>(e->pPointer) : nullptr;
}

int RawGetListItemTextAt( lua_State *L )
{
    const HUDElement *c = RawComponent(L, 1);
    const uint32_t i = uint32_t(lua_tonumber(L, 2)), k = uint32_t(lua_tonumber(L, 3));
    if (c) { const String &s = c->ListGetItemTextAt(i, k); lua_pushlstring(L, s.GetSafeBuffer(), s.GetLength()); }
    else lua_pushstring(L, "");
    return 1;
}

// The same bits as a select-all in single selection: every selected bit cleared, the last set
std::vector<uint32_t> aFlags(10000, 0u);
int RawSelectAll( lua_State *L )
{
    if (RawComponent(L, 1) == nullptr || !lua_toboolean(L, 2)) return 0;
    for (uint32_t &f : aFlags) f &= ~2u;
    if (!(aFlags.back() & 4u)) aFlags.back() |= 2u;
    return 0;
}

void RunLoop( benchmark::State &s, const char *pChunk )
{
    lua_register(World().L(), "__rawGetListItemTextAt", RawGetListItemTextAt);
    lua_register(World().L(), "__rawSelectAll", RawSelectAll);
    VelmoTest::RunScriptChunk(s, World(), pChunk);
}

#define LIST "local H = hud local l = H.newComponent(__handle(3), 3) H.addListItem(l, 'Item 12345') "
#define BIG_LIST "local H = hud local l = H.newComponent(__handle(3), 3) for i = 1, 10000 do H.addListItem(l) end H.enableListSingleSelection(l, true) "

void BM_GetListItemTextAt_Script( benchmark::State &s )     { RunLoop(s, LIST "local f = H.getListItemTextAt for i = 1, 1000000 do f(l, 0, 0) end H.destroyComponent(l)"); }
void BM_GetListItemTextAt_Raw( benchmark::State &s )        { RunLoop(s, LIST "local f = __rawGetListItemTextAt for i = 1, 1000000 do f(l, 0, 0) end H.destroyComponent(l)"); }

// Both build the same list each iteration; after the first call only the last item is selected,
// so every call clears and sets the whole list again
void BM_SelectListAllItems_Script( benchmark::State &s )
{
    RunLoop(s, BIG_LIST "local f = H.selectListAllItems for i = 1, 1000 do f(l, true) end H.destroyComponent(l)");
}
void BM_SelectListAllItems_Raw( benchmark::State &s )
{
    RunLoop(s, BIG_LIST "local f = __rawSelectAll for i = 1, 1000 do f(l, true) end H.destroyComponent(l)");
}

BENCHMARK(BM_GetListItemTextAt_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetListItemTextAt_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectListAllItems_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectListAllItems_Raw)->Unit(benchmark::kMillisecond);

} // namespace
