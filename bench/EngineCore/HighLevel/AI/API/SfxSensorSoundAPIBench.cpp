// Script packages from a Lua loop of 1,000,000 calls, in the script test world, against a raw
// lua_CFunction doing the same resolve, work and push (target: at most 2x): sensor.getBoxCenterAt
// in global space on a box sensor of a turned and moved object.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "support/ObjectScriptCase.h"
#include "support/ScriptBenchLoop.h"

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

Object *RawObject( lua_State *L )    { return VelmoTest::RawObjectAt(World().w, L, 1); }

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

void BM_SensorGetBoxCenterAt_Script( benchmark::State &s )      { VelmoTest::RunScriptLoop(s, World().w, "sensor", "getBoxCenterAt", nullptr, World().pSensors, "f(h, 0, 0)"); }
void BM_SensorGetBoxCenterAt_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetBoxCenterAt, World().pSensors, "f(h, 0, 0)"); }

} // namespace

BENCHMARK(BM_SensorGetBoxCenterAt_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SensorGetBoxCenterAt_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
