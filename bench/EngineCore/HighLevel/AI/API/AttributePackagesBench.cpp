// Packages light and navigation from a Lua loop of 1,000,000 calls, in the script test world,
// against raw lua_CFunctions that resolve the same handle entry and make the same engine calls
// (target: at most 2x): light.getColor of a light and navigation.getNode of a placed object.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "support/NavigationGrid.h"
#include "support/ObjectScriptCase.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

using namespace Corvane::EngineCore;

namespace {

struct Setting
{
    VelmoTest::ScriptWorld  w;
    VelmoTest::ScriptObjects o;
    Object *pLight = nullptr, *pWalker = nullptr;

    Setting( )
    {
        o.Attach(w);
        NavigationGrid::Build(*w.pScene->GetNavigationManager(), 4, 4);
        pLight = o.Make(Object::kTypeLight);
        pWalker = o.Make(0);
        if (pLight) pLight->GetLightAttributes()->SetColor(GFXColor(0.25f, 0.5f, 0.75f, 1.0f));
        if (pWalker && pWalker->CreateNAVController()) pWalker->GetNAVController()->SetCurrentNode(5);
    }
    ~Setting( )                                                     { o.Detach(); }
};

Setting &World( )
{
    static Setting s;
    return s;
}

Object *RawObject( lua_State *L )
{
    if (!lua_islightuserdata(L, 1)) return nullptr;
    const AIStack::Handle *e = World().w.pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1))));
    return (e && (e->iKind & 0xFF) == AIStack::kHandleObject) ? static_cast<Object *>(e->pPointer) : nullptr;
}

int RawGetColor( lua_State *L )
{
    const Object *p = RawObject(L);
    const ObjectLightAttributes *a = (p && (p->GetType() & Object::kTypeLight)) ? p->GetLightAttributes() : nullptr;
    const GFXColor c = a ? a->GetColor() : GFXColor();
    lua_pushnumber(L, a ? c.GetRF() : 0.0f);
    lua_pushnumber(L, a ? c.GetGF() : 0.0f);
    lua_pushnumber(L, a ? c.GetBF() : 0.0f);
    return 3;
}

int RawGetNode( lua_State *L )
{
    const Object *p = RawObject(L);
    const NAVController *c = (p && p->HasNAVController()) ? p->GetNAVController() : nullptr;
    const uint32_t i = c ? c->GetCurrentNode() : NAVController::kNoNode;
    if (i == NAVController::kNoNode) lua_pushnil(L); else lua_pushnumber(L, float(i));
    return 1;
}

// The loop runs as a chunk given the function and the handle
void Loop( benchmark::State &s, const char *pPackage, const char *pFunction, lua_CFunction pRaw, Object *pObject )
{
    VelmoTest::ScriptWorld &w = World().w;
    lua_State *L = w.L();
    const std::string sChunk = "local f, h = ... for i = 1, 1000000 do f(h) end";
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "loop") != 0) { s.SkipWithError("chunk"); return; }
    const int iChunk = lua_gettop(L);
    if (pRaw) lua_pushcfunction(L, pRaw);
    else { lua_getglobal(L, pPackage); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
    const int iFunction = lua_gettop(L);
    if (!lua_isfunction(L, iFunction) || pObject == nullptr) { s.SkipWithError("not registered"); lua_settop(L, 0); return; }
    const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleObject, pObject, false);
    for (auto _ : s)
    {
        lua_pushvalue(L, iChunk);
        lua_pushvalue(L, iFunction);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        lua_call(L, 2, 0);
    }
    lua_settop(L, 0);
    w.pStack->Reset();
}

void BM_LightGetColor_Script( benchmark::State &s )         { Loop(s, "light", "getColor", nullptr, World().pLight); }
void BM_LightGetColor_RawBaseline( benchmark::State &s )    { Loop(s, nullptr, nullptr, RawGetColor, World().pLight); }
void BM_NavigationGetNode_Script( benchmark::State &s )     { Loop(s, "navigation", "getNode", nullptr, World().pWalker); }
void BM_NavigationGetNode_RawBaseline( benchmark::State &s ) { Loop(s, nullptr, nullptr, RawGetNode, World().pWalker); }

} // namespace

BENCHMARK(BM_LightGetColor_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LightGetColor_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NavigationGetNode_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NavigationGetNode_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
