// Package "dynamics" from Lua loops in the script test world, against raw lua_CFunctions doing the
// same resolve, space conversion, controller call and push (target: at most 2x):
// dynamics.getLinearVelocity in local space (1,000,000 calls) and dynamics.addForce in local space
// (10,000 calls), on a turned child of a turned and scaled parent.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "support/ObjectScriptCase.h"
#include "support/ScriptBenchLoop.h"

using namespace Corvane::EngineCore;

namespace {

// Times a velocity read and a force write whose vectors must be converted between local and global
// space. The static Setting runs a Lua script that builds a parent and child with different
// rotations, gives the child a body and a velocity, and keeps that child as the test object. The
// raw functions share RawController and RawSpace, then convert in opposite directions: the read
// goes from global to the requested space, the write from that space to global.
struct Setting
{
    VelmoTest::ScriptWorld  w;
    VelmoTest::ScriptObjects o;
    Object *pBody = nullptr;

    Setting( )
    {
        o.Attach(w);
        // The order matters: the child is parented before its rotation is given in parent space,
        // and its body is created before a velocity is set on it.
        w.Call("local p, c = __object(0), __object(0) object.setParent(c, p, false) "
               "object.setRotation(p, 0, 90, 0, object.kGlobalSpace) object.setScale(p, 2, 2, 2) "
               "object.setRotation(c, 90, 0, 0, object.kParentSpace) dynamics.createSphereBody(c, 1) "
               "dynamics.setLinearVelocity(c, 1, 2, 3, 0)");
        // Index 1 is the child, the second object the script makes. If the script did not leave it
        // with a controller, the pointer is cleared below.
        pBody = o.At(1);
        if (pBody && !pBody->HasDYNController()) pBody = nullptr;
    }
    ~Setting( )                                                     { o.Detach(); }
};

Setting &World( )
{
    static Setting s;
    return s;
}

DYNController *RawController( lua_State *L )
{
    const Object *p = VelmoTest::RawObjectAt(World().w, L, 1);
    return (p && p->HasDYNController()) ? p->GetDYNController() : nullptr;
}

uint32_t RawSpace( lua_State *L, int i )
{
    const lua_Number f = lua_tonumber(L, i);
    // Truncates towards zero and maps everything outside the uint32 range, NaN included, to 0. For
    // example 2.9 gives 2, -0.5 gives 0 and 4294967296 gives 0.
    return (f > -1.0 && f < 4294967296.0) ? uint32_t(f) : 0u;
}

int RawGetLinearVelocity( lua_State *L )
{
    const DYNController *c = RawController(L);
    Vector3 v(0.0f);
    if (c)
    {
        v = c->GetLinearVelocity();
        const uint32_t s = RawSpace(L, 2);
        const Transform &t = c->GetObject()->GetTransform();
        // The controller's velocity is taken as global, so a space value other than parent or
        // local returns it unchanged.
        if (s == Transform::kParentSpace)     t.GlobalToParent(v, false, true, false, true);
        else if (s == Transform::kLocalSpace) t.GlobalToLocal(v, false, true, false, true);
    }
    // Without a controller these are three zeros, so the script still gets three results.
    lua_pushnumber(L, v.x); lua_pushnumber(L, v.y); lua_pushnumber(L, v.z);
    return 3;
}

int RawAddForce( lua_State *L )
{
    DYNController *c = RawController(L);
    if (c == nullptr) return 0;
    Vector3 v(float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)));
    const uint32_t s = RawSpace(L, 5);
    const Transform &t = c->GetObject()->GetTransform();
    // The force must be global before it reaches the controller, hence the reverse of the
    // conversion in RawGetLinearVelocity, with the same four flags.
    if (s == Transform::kParentSpace)     t.ParentToGlobal(v, false, true, false, true);
    else if (s == Transform::kLocalSpace) t.LocalToGlobal(v, false, true, false, true);
    c->AddConstantForce(v);
    return 0;
}

void BM_DynamicsGetLinearVelocity_Script( benchmark::State &s )      { VelmoTest::RunScriptLoop(s, World().w, "dynamics", "getLinearVelocity", nullptr, World().pBody, "f(h, 2)"); }
void BM_DynamicsGetLinearVelocity_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetLinearVelocity, World().pBody, "f(h, 2)"); }
// The last argument lowers the loop to 10,000 calls.
void BM_DynamicsAddForce_Script( benchmark::State &s )               { VelmoTest::RunScriptLoop(s, World().w, "dynamics", "addForce", nullptr, World().pBody, "f(h, 0, 1, 0, 2)", 10000); }
void BM_DynamicsAddForce_RawBaseline( benchmark::State &s )          { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawAddForce, World().pBody, "f(h, 0, 1, 0, 2)", 10000); }

} // namespace

BENCHMARK(BM_DynamicsGetLinearVelocity_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DynamicsGetLinearVelocity_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
// 100 iterations of 10,000 calls make 1,000,000 calls in total. A reading of 1,000 microseconds
// means 100 ns per call.
BENCHMARK(BM_DynamicsAddForce_Script)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_DynamicsAddForce_RawBaseline)->Unit(benchmark::kMicrosecond)->Iterations(100);
