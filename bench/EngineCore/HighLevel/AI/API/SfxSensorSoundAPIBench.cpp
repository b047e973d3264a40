// Script packages from a Lua loop of 1,000,000 calls, in the script test world, against a raw
// lua_CFunction doing the same resolve, work and push (target: at most 2x): sensor.getBoxCenterAt
// in global space on a box sensor of a turned and moved object.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "support/ObjectScriptCase.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

using namespace Corvane::EngineCore;

namespace {

struct Setting
{
    VelmoTest::ScriptWorld  w;
    VelmoTest::ScriptObjects o;
    Object *pSensors = nullptr;

    Setting( )
    {
        o.Attach(w);
        pSensors = o.Make(Object::kTypeDummy);
        if (pSensors == nullptr || !pSensors->CreateSensorAttributes()) return;
        uint32_t i = 0;
        ObjectSensorAttributes *a = pSensors->GetSensorAttributes();
        if (a->CreateSensor(i)) a->SetSensorLocalBoxAt(i, Box(Vector3(-1.0f, -2.0f, -3.0f), Vector3(3.0f, 2.0f, 1.0f)));
        pSensors->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kGlobalSpace);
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

int RawGetBoxCenterAt( lua_State *L )
{
    const Object *p = RawObject(L);
    const ObjectSensorAttributes *a = (p && (p->GetType() & Object::kTypeSensor)) ? p->GetSensorAttributes() : nullptr;
    const uint32_t i = uint32_t(lua_tonumber(L, 2));
    if (a == nullptr || i >= a->GetSensorCount()) { lua_pushnil(L); lua_pushnil(L); lua_pushnil(L); return 3; }
    const Box &b = a->GetSensorLocalBoxAt(i);
    Vector3 v((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f);
    p->GetTransform().LocalToGlobal(v, true, true, true, true);
    lua_pushnumber(L, v.x); lua_pushnumber(L, v.y); lua_pushnumber(L, v.z);
    return 3;
}

// The loop runs as a chunk given the function and the handle
void Loop( benchmark::State &s, const char *pPackage, const char *pFunction, lua_CFunction pRaw, Object *pObject, const char *pCall )
{
    VelmoTest::ScriptWorld &w = World().w;
    lua_State *L = w.L();
    const std::string sChunk = std::string("local f, h = ... for i = 1, 1000000 do ") + pCall + " end";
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

void BM_SensorGetBoxCenterAt_Script( benchmark::State &s )      { Loop(s, "sensor", "getBoxCenterAt", nullptr, World().pSensors, "f(h, 0, 0)"); }
void BM_SensorGetBoxCenterAt_RawBaseline( benchmark::State &s ) { Loop(s, nullptr, nullptr, RawGetBoxCenterAt, World().pSensors, "f(h, 0, 0)"); }

} // namespace

BENCHMARK(BM_SensorGetBoxCenterAt_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SensorGetBoxCenterAt_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
