// The script calling kit beside the raw Lua 5.1 C API, in the script test world:
// - hashtable.get of a text key in a table of 1,000 keys, against a raw lua_CFunction that reads
//   the key, looks it up in the same table and pushes the number (target: at most 2x);
// - 100,000 handle results in one call through the kit's PushHandle, against a raw function
//   appending (kind, pointer) to a std::vector and pushing a light userdata (target: at most 2x);
// - 10,000 inserts of shuffled keys through hashtable.add, against the same binary search and
//   insert on a std::vector<std::string> in the same key order (target: at most 1.5x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int kKeys = 1000;
constexpr int kHandles = 100000;
constexpr int kInserts = 10000;

VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

std::vector<std::string> Keys( int n, uint32_t iSeed )
{
    std::vector<std::string> a;
    for (int i = 0; i < n; ++i) a.push_back("key" + std::to_string(i * 7919 % 100003));
    std::mt19937 r(iSeed);
    std::shuffle(a.begin(), a.end(), r);
    return a;
}

AIVariable::HashTableType oTable;

// The same lookup and push as hashtable.get, without the handle table or the read rule
int RawGet( lua_State *L )
{
    const AIVariable *v = oTable.Get(String(lua_tostring(L, 2)));
    if (v && v->IsNumber()) lua_pushnumber(L, v->GetNumberValue());
    else lua_pushnil(L);
    return 1;
}

void GetLoop( benchmark::State &s, bool bScript )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    if (oTable.IsEmpty())
    {
        AIVariable v;
        int i = 0;
        for (const std::string &k : Keys(kKeys, 1)) { v.Set(float(i++)); oTable.Add(String(k.c_str()), v); }
    }
    const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleHashTable, &oTable, false);
    if (bScript) { lua_getglobal(L, "hashtable"); lua_getfield(L, -1, "get"); lua_remove(L, -2); }
    else         lua_pushcfunction(L, RawGet);
    const int iFunction = lua_gettop(L);
    lua_pushstring(L, "key7919");
    const int iKey = lua_gettop(L);
    for (auto _ : s)
    {
        lua_pushvalue(L, iFunction);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        lua_pushvalue(L, iKey);
        lua_call(L, 2, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    w.pStack->Reset();
}

void BM_HashTableGet_Script( benchmark::State &s )      { GetLoop(s, true); }
void BM_HashTableGet_RawBaseline( benchmark::State &s ) { GetLoop(s, false); }

void BM_HandleResults_Kit( benchmark::State &s )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    for (auto _ : s)
    {
        for (int i = 0; i < kHandles; ++i)
        {
            ScriptAPICall::PushHandle(L, AIStack::kHandleObject, w.pObject);
            lua_pop(L, 1);
        }
        s.PauseTiming();
        w.pStack->Reset();
        s.ResumeTiming();
    }
}

void BM_HandleResults_RawBaseline( benchmark::State &s )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    struct Entry { uint32_t iKind; void *p; };
    std::vector<Entry> a;
    a.reserve(64);
    for (auto _ : s)
    {
        for (int i = 0; i < kHandles; ++i)
        {
            a.push_back(Entry { AIStack::kHandleObject, w.pObject });
            lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(a.size())));
            lua_pop(L, 1);
        }
        s.PauseTiming();
        a.clear();
        s.ResumeTiming();
    }
}

void BM_SortedInserts_Script( benchmark::State &s )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    AIVariable::HashTableType oInserts;
    const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleHashTable, &oInserts, false);
    lua_getglobal(L, "hashtable");
    lua_getfield(L, -1, "add");
    lua_remove(L, -2);
    const int iFunction = lua_gettop(L);
    lua_newtable(L);
    const int iKeys = lua_gettop(L);
    int i = 0;
    for (const std::string &k : Keys(kInserts, 2)) { lua_pushstring(L, k.c_str()); lua_rawseti(L, iKeys, ++i); }
    for (auto _ : s)
    {
        for (int k = 1; k <= kInserts; ++k)
        {
            lua_pushvalue(L, iFunction);
            lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
            lua_rawgeti(L, iKeys, k);
            lua_pushnumber(L, k);
            lua_call(L, 3, 0);
        }
        s.PauseTiming();
        oInserts.RemoveAll(false);
        s.ResumeTiming();
    }
    lua_settop(L, 0);
    w.pStack->Reset();
}

void BM_SortedInserts_VectorBaseline( benchmark::State &s )
{
    const std::vector<std::string> aKeys = Keys(kInserts, 2);
    std::vector<std::string> a;
    auto Less = []( const std::string &x, const std::string &y ) { return x.size() != y.size() ? x.size() < y.size() : x < y; };
    for (auto _ : s)
    {
        for (const std::string &k : aKeys)
        {
            const auto it = std::lower_bound(a.begin(), a.end(), k, Less);
            if (it == a.end() || *it != k) a.insert(it, k);
        }
        s.PauseTiming();
        a.clear();
        s.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_HashTableGet_Script);
BENCHMARK(BM_HashTableGet_RawBaseline);
BENCHMARK(BM_HandleResults_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandleResults_RawBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedInserts_Script)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedInserts_VectorBaseline)->Unit(benchmark::kMillisecond);
