// Package "dynamics" through the Lua harness: objects come from __object (support/ObjectScriptCase.h),
// a flat terrain ground from __ground(); __joint, __body and __sum read the controller back.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "support/ObjectScriptCase.h"
#include "support/TerrainChunkFixture.h"

#include <lua.hpp>

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

VelmoTest::ScriptWorld *pWorld = nullptr;

DYNController *ControllerAt( lua_State *L, int i )
{
    return AIScriptAPI_Dynamics::GetController(static_cast<Object *>(ScriptAPICall::ReadHandle(L, i, AIStack::kHandleObject)));
}

const DYNController::Joint *JointAt( lua_State *L )
{
    const DYNController *c = ControllerAt(L, 1);
    return c ? c->GetJoint(Crc32::Compute(lua_tostring(L, 2), 0)) : nullptr;
}

// A flat terrain chunk of 40 x 40 at height 0 around the origin, colliding
int Ground( lua_State * )
{
    Scene *s = pWorld->pScene;
    if (!s->CreateTerrain()) return 0;
    const std::vector<float> aHeights(9 * 9, 0.0f);
    AddTestChunk(*s->GetTerrain(), Box(Vector3(-20.0f, 0.0f, -20.0f), Vector3(20.0f, 0.0f, 20.0f)), Vector3(0.0f), 9, aHeights.data());
    s->GetTerrain()->SetCollider(true);
    s->GetDynamicsManager()->Reinit();
    return 0;
}

// __joint(o, name, slot): the joint's parameter at the slot; nil without the joint
int JointParameter( lua_State *L )
{
    const DYNController::Joint *j = JointAt(L);
    const lua_Integer i = lua_tointeger(L, 3);
    if (j && i >= 0 && i < lua_Integer(DYNController::kJointParameterCount)) lua_pushnumber(L, j->afParameters[i]); else lua_pushnil(L);
    return 1;
}

// __jointinfo(o, name): type, whether it has another object, whether it is built; nil without the joint
int JointInfo( lua_State *L )
{
    const DYNController::Joint *j = JointAt(L);
    if (j == nullptr) { lua_pushnil(L); return 1; }
    lua_pushinteger(L, j->iType);
    lua_pushboolean(L, j->pOtherObject != nullptr);
    lua_pushboolean(L, j->pJoint != nullptr);
    return 3;
}

// __body(o): joint count, stored size (three), composite part count, body built; nil without a controller
int Body( lua_State *L )
{
    const DYNController *c = ControllerAt(L, 1);
    if (c == nullptr) { lua_pushnil(L); return 1; }
    lua_pushinteger(L, c->GetJointCount());
    const Vector3 &v = c->GetBoxBodySize();
    lua_pushnumber(L, v.x); lua_pushnumber(L, v.y); lua_pushnumber(L, v.z);
    lua_pushinteger(L, c->GetCompositeBodyGeomCount());
    lua_pushboolean(L, c->GetODEBody() != nullptr);
    return 6;
}

// __sum(o, i): 0 force, 1 torque, 2 impulse, 3 impulse torque sums
int Sum( lua_State *L )
{
    const DYNController *c = ControllerAt(L, 1);
    if (c == nullptr) { lua_pushnil(L); return 1; }
    const lua_Integer i = lua_tointeger(L, 2);
    const Vector3 &v = i == 0 ? c->GetConstantForce() : i == 1 ? c->GetConstantTorque() : i == 2 ? c->GetPonctualForce() : c->GetPonctualTorque();
    lua_pushnumber(L, v.x); lua_pushnumber(L, v.y); lua_pushnumber(L, v.z);
    return 3;
}

// __changes(o): pending-change mask and state flags of the controller
int Changes( lua_State *L )
{
    const DYNController *c = ControllerAt(L, 1);
    if (c == nullptr) { lua_pushnil(L); return 1; }
    lua_pushinteger(L, c->GetPendingChanges());
    lua_pushinteger(L, c->GetStateFlags());
    return 2;
}

// __controller(o): a controller without a body, which no script function makes
int Controller( lua_State *L )
{
    Object *p = static_cast<Object *>(ScriptAPICall::ReadHandle(L, 1, AIStack::kHandleObject));
    lua_pushboolean(L, p && p->CreateDYNController());
    return 1;
}

void Register( VelmoTest::ScriptWorld &w )
{
    lua_register(w.L(), "__controller", Controller);
    pWorld = &w;
    lua_register(w.L(), "__ground", Ground);
    lua_register(w.L(), "__joint", JointParameter);
    lua_register(w.L(), "__jointinfo", JointInfo);
    lua_register(w.L(), "__body", Body);
    lua_register(w.L(), "__sum", Sum);
    lua_register(w.L(), "__changes", Changes);
}

class DynamicsCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    void        Prepare         ( VelmoTest::ScriptWorld &w ) override { ObjectScriptCaseTest::Prepare(w); Register(w); }
    void        Finish          ( VelmoTest::ScriptWorld &w ) override { ObjectScriptCaseTest::Finish(w); pWorld = nullptr; }
};

// D: the package; o: a plain object of the scene without a controller; b: one with a sphere body;
// n: one with a controller but no body
#define DYN "local D = dynamics local o = __object(0) "
#define BODY DYN "local b = __object(0) D.createSphereBody(b, 0.5) local n = __object(0) D.createSphereBody(n, 1) D.destroyBody(n) "
#define BARE BODY "__controller(n) "

const ScriptCase aCases[] = {
    // Defaults without an object, without a controller, and through a handle of another kind
    { "GettersGiveTheirDefaultsWithoutAController", "", 0,
      DYN "local r = {} for _, h in ipairs({ o, false, __handle(4), 7, 'x' }) do "
          "local t = { D.getBodyType(h), D.getMass(h), D.isKinematic(h), D.getFriction(h), D.getBounce(h), D.getBounceThreshold(h), "
          "D.getSoftness(h), D.getAngularSpeedLimit(h), D.getLinearSpeedLimit(h), D.getLinearSpeed(h), D.isIdle(h), "
          "D.getLastCollisionTime(h), D.getLastCollisionContactCount(h), D.getCollisionCategoryBit(h, 0), D.getCollisionMaskBit(h, 0), "
          "D.finalizeCompositeBody(h), D.addCompositeBodySphereGeometry(h, 1, 0, 0, 0), D.createBallJoint(h, nil, 'j') } "
          "local q = '' for _, k in ipairs({ 1, 2, 3, 4, 8, 9, 11, 14, 16, 17, 18 }) do q = q .. (k > 1 and ' ' or '') .. tostring(t[k]) end "
          "r[#r + 1] = q end "
          "return r[1], r[2], r[3], r[4], r[5], __body(o)",
      "\"nil 0 false 0 999 9999 true false false false false\", \"nil 0 false 0 999 9999 true false false false false\", "
      "\"nil 0 false 0 999 9999 true false false false false\", \"nil 0 false 0 999 9999 true false false false false\", "
      "\"nil 0 false 0 999 9999 true false false false false\", nil", "" },
    { "VectorGettersGiveZerosAndContactGettersNils", "", 0,
      DYN "local a = { D.getOffset(o) } local b = { D.getLinearDamping(o) } local c = { D.getAngularDamping(o) } "
          "local d = { D.getLinearVelocity(o, 0) } local e = { D.getAngularVelocity(nil, 2) } local f = { D.getCenterOfGravityOffset(nil) } "
          "return #a + #b + #c + #d + #e + #f, a[1], b[2], c[3], d[1], e[2], f[3], "
          "select('#', D.getLastCollisionContactPositionAt(o, 0)), select('#', D.getLastCollisionContactNormalAt(o, 0)), "
          "D.getLastCollisionContactObjectAt(o, 0), D.getLastCollisionContactPositionAt(o, 0)",
      "18, 0, 0, 0, 0, 0, 0, 3, 3, nil, nil, nil, nil", "" },
    { "SettersWithoutAControllerMakeNone", "", 0,
      DYN "D.setMass(o, 3) D.setFriction(o, 2) D.setOffset(o, 1, 2, 3) D.addForce(o, 1, 0, 0, 0) D.setLinearVelocity(o, 1, 0, 0, 0) "
          "D.enableDynamics(o, true) D.setCollisionMaskBit(o, 3, true) D.setIdle(o, false) D.setKinematic(o, true) D.destroyBody(o) "
          "D.destroyJoint(o, 'j') D.setBallJointAnchor(o, 'j', 1, 2, 3, 0) D.setHingeJointAxisAngleLimitMin(o, 'j', 10) "
          "D.setGuardBox(o, 0, 0, 0, 1, 1, 1) D.setCenterOfGravityOffset(o, 1, 1, 1) "
          "return __body(o), D.getMass(o), D.createHingeJoint(o, nil, 'j')",
      "nil, 0, false", "" },
    { "FunctionsWithoutResultsPushNone", "", 0,
      BODY "local n1 = select('#', D.setMass(b, 2)) local n2 = select('#', D.destroyJoint(b, 'x')) local n3 = select('#', D.addPonctualForce(b, 0, 1, 0)) "
           "local n4 = select('#', D.setCenterOfGravityOffset(b, 1, 2, 3)) local n5 = select('#', D.getCenterOfGravityOffset(b)) "
           "local n6 = select('#', D.getLastCollisionContactObjectAt(b, 0)) local n7 = select('#', D.getBodyType(o)) "
           "return n1, n2, n3, n4, n5, n6, n7",
      "0, 0, 0, 0, 3, 1, 1", "" },

    // Wrong types and hostile values read as the kit reads them; non-finite values are refused
    { "HostileArgumentsReadAsTheKitSays", "", 0,
      BODY "D.createBoxBody(o, '2', 'x', true) local _, x, y, z = __body(o) D.createCapsuleBody(n, 1, 1, -1) local _, _, _, a = __body(n) "
           "D.setFriction(b, {}) D.enableDynamics(b, 'no') D.setLinearVelocity(b, 1/0, 0, 0, 0) D.setLinearVelocity(b, 0/0, 1, 0, 0) "
           "D.setGuardBox(b, 0/0, 0, 0, 1, 1, 1) D.addForce(b, 1, 0, 0, 2^40 + 2) D.setOffset(b, -1/0, 0, 0) D.createSphereBody(b, 0/0) "
           "local _, s = __changes(b) local gx = D.getLinearVelocity(b, 0) local f = __sum(b, 0) "
           "return x, y, z, a, D.getFriction(b), s % 4 >= 2, gx, f, D.getOffset(b), __body(b)",
      "2, 0, 0, 255, 0, true, 0, 1, 0, 0, 0.5, 1, 1, 0, false", "" },

    // Bodies (body rule)
    { "CreateSphereBodyMakesTheController", "", 0,
      DYN "local ok = D.createSphereBody(o, 2) local t, m = D.getBodyType(o), D.getMass(o) local _, r = __body(o) "
          "return ok, t, m, r, D.isKinematic(o), D.createSphereBody(nil, 1), D.createSphereBody(__handle(4), 1), D.createSphereBody(), D.getOffset(o)",
      "true, 1, 75, 2, false, false, false, false, 0, 0, 0", "" },
    { "EqualSizesKeepTheJointsNegativeSizesRebuild", "", 0,
      BODY "D.createSphereBody(o, 2) D.createBallJoint(o, nil, 'j') D.createSphereBody(o, 2) local a = __body(o) "
           "D.createSphereBody(o, -2) D.createBallJoint(o, nil, 'j') D.createSphereBody(o, -2) local c, r = __body(o) "
           "return a, c, r",
      "1, 0, 2", "" },
    { "BoxAndCapsuleSizesAndAxisBytes", "", 0,
      BODY "D.createBoxBody(o, 1, -2, 3) local t1 = D.getBodyType(o) local _, x, y, z = __body(o) "
           "D.createCapsuleBody(o, -1, 4, 1.9) local t2 = D.getBodyType(o) local _, r, l, a = __body(o) "
           "D.createBallJoint(o, nil, 'j') D.createCapsuleBody(o, 1, 4, 1) local j1 = __body(o) D.createCapsuleBody(o, 1, 4, 7) local _, _, _, a7 = __body(o) "
           "D.createCapsuleBody(o, 1, 4, 263) local _, _, _, a263 = __body(o) "
           "return t1, x, y, z, t2, r, l, a, j1, a7, a263, D.kTypeSphere, D.kTypeBox, D.kTypeCapsule, D.kAxisX, D.kAxisY, D.kAxisZ",
      "2, 1, 2, 3, 3, 1, 4, 1, 1, 7, 7, 1, 2, 3, 0, 1, 2", "" },
    { "CapsuleWithTheSameSizesAndAxisKeepsItsJoints", "", 0,
      DYN "D.createCapsuleBody(o, 1, 4, 2) D.createBallJoint(o, nil, 'j') D.createCapsuleBody(o, 1, 4, 2.5) local a = __body(o) "
          "D.createCapsuleBody(o, 1, 4, 1) return a, __body(o)",
      "1, 0, 1, 4, 1, 0, false", "" },
    { "CompositeBodyNeedsAPartToFinalize", "", 0,
      BODY "local a = D.createCompositeBody(o) local f0 = D.finalizeCompositeBody(o) "
           "local g1 = D.addCompositeBodySphereGeometry(o, -1, 1, 2, 3) local g2 = D.addCompositeBodyBoxGeometry(o, 1, -2, 3, 0, 0, -1) "
           "local g3 = D.addCompositeBodyCapsuleGeometry(o, 1, 2, D.kAxisZ, 0, 1, 0) local f1 = D.finalizeCompositeBody(o) "
           "local again = D.createCompositeBody(o) local _, _, _, _, parts = __body(o) "
           "return a, f0, g1, g2, g3, f1, again, parts, D.getBodyType(o), D.addCompositeBodyBoxGeometry(b, 1, 1, 1, 0, 0, 0), "
           "D.finalizeCompositeBody(b), D.addCompositeBodyBoxGeometry(n, 1, 1, 1, 0, 0, 0), D.getBodyType(n)",
      "true, false, true, true, true, true, true, 3, 4, false, false, false, nil", "" },
    { "CompositeBodyIsNotMarkedNewUntilFinalized", "", 0,
      DYN "D.createCompositeBody(o) local p0 = __changes(o) D.addCompositeBodySphereGeometry(o, 1, 0, 0, 0) local p1 = __changes(o) "
          "D.finalizeCompositeBody(o) local p2 = __changes(o) "
          "local bit = 0x2000000 return p0 % (2 * bit) >= bit, p1 % (2 * bit) >= bit, p2 % (2 * bit) >= bit",
      "false, false, true", "" },
    { "DestroyBodyRemovesTheController", "", 0,
      BODY "D.setMass(b, 10) D.destroyBody(b) local m, t = D.getMass(b), D.getBodyType(b) D.createSphereBody(b, 1) "
           "return m, t, D.getMass(b), D.getBodyType(b)",
      "0, nil, 75, 1", "" },
    { "OffsetIsStoredAsPassed", "", 0,
      BODY "D.setOffset(b, 1, -2, 3.5) D.setCenterOfGravityOffset(b, 9, 9, 9) local x, y, z = D.getOffset(b) "
           "return x, y, z, D.getCenterOfGravityOffset(b)",
      "1, -2, 3.5, 0, 0, 0", "" },

    // Mass rule
    { "MassOfTheLargestFloatMakesTheBodyKinematic", "", 0,
      BODY "D.setMass(b, 20) D.setMass(b, math.kInfinity) local k1, m1 = D.isKinematic(b), D.getMass(b) "
           "D.setMass(b, 10) local k2, m2 = D.isKinematic(b), D.getMass(b) D.setMass(b, -5) local m3 = D.getMass(b) "
           "D.setMass(b, 1/0) D.setMass(b, 0/0) D.setMass(b, 'x') local m4 = D.getMass(b) "
           "return k1, m1, k2, m2, m3, m4",
      "true, 20, false, 10, 0, 0", "" },
    { "KinematicSwitch", "", 0,
      BODY "D.setKinematic(b, true) local a = D.isKinematic(b) D.setKinematic(b, nil) return a, D.isKinematic(b), D.isKinematic(n)",
      "true, false, false", "" },

    // Surface, damping, limits
    { "SurfaceValuesNeverNegative", "", 0,
      BODY "local d = { D.getFriction(b), D.getBounce(b), D.getBounceThreshold(b), D.getSoftness(b) } "
           "D.setFriction(b, -1) D.setBounce(b, 0.5) D.setBounceThreshold(b, -3) D.setSoftness(b, 0.25) "
           "local a = { D.getFriction(b), D.getBounce(b), D.getBounceThreshold(b), D.getSoftness(b) } D.setFriction(b, 3) "
           "return d[1], d[2], d[3], d[4], a[1], a[2], a[3], a[4], D.getFriction(b)",
      "1, 0, 0, 9.99999975e-06, 0, 0.5, 0, 0.25, 3", "" },
    { "DampingOnAllAxesOrOnePerAxis", "", 0,
      BODY "local x0, y0, z0 = D.getLinearDamping(b) D.setLinearDamping(b, 0.2) local x1, y1, z1 = D.getLinearDamping(b) "
           "D.setLinearDampingEx(b, 0.1, -1, 0.3) local x2, y2, z2 = D.getLinearDamping(b) "
           "D.setAngularDamping(b, 5) local a1 = D.getAngularDamping(b) D.setAngularDampingEx(b, -1, 0, 2) "
           "return x0, x1, y1, z1, x2, y2, z2, a1, D.getAngularDamping(b)",
      "0.00999999978, 0.200000003, 0.200000003, 0.200000003, 0.100000001, 0, 0.300000012, 5, 0, 0, 2", "" },
    { "SpeedLimitsNeverNegative", "", 0,
      BODY "local a, l = D.getAngularSpeedLimit(b), D.getLinearSpeedLimit(b) D.setAngularSpeedLimit(b, -1) D.setLinearSpeedLimit(b, 12.5) "
           "return a, l, D.getAngularSpeedLimit(b), D.getLinearSpeedLimit(b)",
      "999, 9999, 0, 12.5", "" },
    { "LinearSpeedIsTheLengthOfTheVelocity", "", 0,
      BODY "D.setLinearVelocity(b, 3, 4, 0, 0) return D.getLinearSpeed(b), D.getLinearVelocity(b, 0)",
      "5, 3, 4, 0", "" },
    { "AngularVelocityReadBackAsSet", "", 0,
      BODY "D.setAngularVelocity(b, 1, -2, 3, 0) return D.getAngularVelocity(b, 2)",
      "1, -2, 3", "" },

    // Forces, impulses and the alias records
    { "ForcesAddUpInTheirSums", "", 0,
      BODY "D.addForce(b, 0, 10, 0, 0) D.addConstantForce(b, 0, 10, 0, 0) D.addTorque(b, 1, 0, 0, 0) D.addConstantTorque(b, 1, 0, 0, 0) "
           "D.addLinearImpulse(b, 0, 0, 1, 0) D.addPonctualForce(b, 0, 0, 2, 0) D.addAngularImpulse(b, 3, 0, 0) D.addPonctualTorque(b, 0, 3, 0) "
           "local f = { __sum(b, 0) } local t = { __sum(b, 1) } local i = { __sum(b, 2) } local a = { __sum(b, 3) } "
           "return f[2], t[1], i[3], a[1], a[2]",
      "20, 2, 3, 3, 3", "" },
    { "ForceSpacesOfAnObjectTurnedAboutY", "", 0,
      BODY "object.setRotation(b, 0, 90, 0, object.kGlobalSpace) "
           "for _, s in ipairs({ 0, 1, 3, -1, 0/0, 'x' }) do D.addForce(b, 1, 0, 0, s) end local g = { __sum(b, 0) } "
           "D.addLinearImpulse(b, 1, 0, 0, 2) D.addLinearImpulse(b, 1, 0, 0, 2.7) local l = { __sum(b, 2) } "
           "return g[1], g[2], g[3], math.abs(l[1]) < 1e-6, l[2], math.abs(l[3] + 2) < 1e-6",
      "6, 0, 0, true, 0, true", "" },

    // Switches
    { "SwitchesStoreAndMarkEvenUnchanged", "", 0,
      BODY "local _, s0 = __changes(b) D.enableDynamics(b, true) D.enableCollisions(b, 1) D.enableRotations(b, false) "
           "D.enableGuardBox(b, true) D.enableGravity(b, nil) D.enableAutoIdle(b, true) local _, s1 = __changes(b) "
           "return s0, s1",
      "40, 86", "" },

    // Collision bits
    { "CollisionBitsZeroToFifteenOnly", "", 0,
      BODY "local c0, c1 = D.getCollisionCategoryBit(b, 0), D.getCollisionCategoryBit(b, 1) "
           "D.setCollisionCategoryBit(b, 3, true) D.setCollisionCategoryBit(b, 2.9, true) D.setCollisionCategoryBit(b, 0, false) "
           "for _, i in ipairs({ 16, 40, -1, 2^32, 0/0 }) do D.setCollisionMaskBit(b, i, true) end D.setCollisionMaskBit(b, 15, true) "
           "return c0, c1, D.getCollisionCategoryBit(b, 3), D.getCollisionCategoryBit(b, 2), D.getCollisionCategoryBit(b, 0), "
           "D.getCollisionMaskBit(b, 16), D.getCollisionMaskBit(b, 40), D.getCollisionMaskBit(b, 15), D.getCollisionMaskBit(b, 0), "
           "D.getCollisionMaskBit(b, 1)",
      "true, false, true, true, false, false, false, true, true, false", "" },

    // Idling, contact indexes
    { "IdleThresholdsAndState", "", 0,
      BODY "D.setAutoIdleLinearThreshold(b, -2) D.setAutoIdleAngularThreshold(b, 5) D.setAutoIdleTime(b, 0) D.setIdle(b, true) "
           "local a = D.isIdle(b) D.setIdle(b, false) return a, D.isIdle(b)",
      "true, false", "" },
    { "ContactIndexesWithoutContactsGiveNils", "", 0,
      BODY "local p, q = { D.getLastCollisionContactPositionAt(b, 0) }, { D.getLastCollisionContactNormalAt(b, -1) } "
           "return D.getLastCollisionContactCount(b), select('#', D.getLastCollisionContactPositionAt(b, 0)), "
           "select('#', D.getLastCollisionContactNormalAt(b, -1)), p[1], q[3], D.getLastCollisionContactObjectAt(b, 2^32)",
      "0, 3, 3, nil, nil, nil", "" },

    // Joints: creation and keys
    { "JointsNeedABodyAndAFreeKey", "", 0,
      BARE "local a = D.createHingeJoint(n, nil, 'j') local h1 = D.createHingeJoint(b, nil, 'j') local h2 = D.createHingeJoint(b, nil, 'j') "
           "local h3 = D.createBallJoint(b, nil, 'j') local k = D.createSliderJoint(b, nil, 'k') local t = __jointinfo(b, 'j') "
           "return a, h1, h2, h3, k, t, __jointinfo(b, 'k')",
      "false, true, false, false, true, 2, 4, false, false", "" },
    { "OtherObjectPerJointType", "", 0,
      BODY "local p = __object(0) local c = __object(0) D.createSphereBody(c, 1) "
           "local r = { D.createBallJoint(b, p, 'b1'), D.createBallJoint(b, c, 'b2'), D.createSliderJoint(b, p, 's'), D.createHingeJoint(b, p, 'h'), "
           "D.createUniversalJoint(b, p, 'u'), D.createHinge2Joint(b, p, 'x1'), D.createHinge2Joint(b, nil, 'x2'), D.createHinge2Joint(b, c, 'x3'), "
           "D.createHinge2Joint(p, c, 'x4'), D.createBallJoint(b, __handle(4), 'b3') } "
           "local _, o1 = __jointinfo(b, 'b1') local _, o2 = __jointinfo(b, 'b2') local _, o3 = __jointinfo(b, 's') local _, o4 = __jointinfo(b, 'x3') "
           "local _, o5 = __jointinfo(b, 'b3') "
           "return r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], o1, o2, o3, o4, o5",
      "true, true, true, true, true, false, false, true, false, true, false, true, true, true, false", "" },
    { "JointKeysAreTheCRCOfTheNameText", "", 0,
      BODY "local a = D.createBallJoint(b, nil, 12) local b2 = D.createBallJoint(b, nil, '12') local c = D.createBallJoint(b, nil) "
           "local d = D.createBallJoint(b, nil, '') local e = D.createBallJoint(b, nil, {}) local before = __body(b) D.destroyJoint(b) "
           "local after = __body(b) D.destroyJoint(b, 'none') D.destroyJoint(b, 12) "
           "return a, b2, c, d, e, before, after, __body(b), __jointinfo(b, '12')",
      "true, false, true, false, false, 2, 1, 0, nil", "" },
    { "DestroyingTheBodyEndsItsJoints", "", 0,
      BODY "D.createBallJoint(b, nil, 'j') D.createBoxBody(b, 1, 1, 1) local a = __body(b) D.createBallJoint(b, nil, 'j') D.destroyBody(b) "
           "D.createSphereBody(b, 1) return a, __body(b)",
      "0, 0, 1, 1, 1, 0, false", "" },

    // Joint anchors and axes: the type must match; spaces of an unmoved object
    { "AnchorsAndAxesOnlyOnTheirJointType", "", 0,
      BODY "D.createBallJoint(b, nil, 'ball') D.createSliderJoint(b, nil, 'slider') "
           "D.setHingeJointAxis(b, 'ball', 5, 5, 5, 2) D.setBallJointAnchor(b, 'slider', 5, 5, 5, 2) D.setBallJointAnchor(b, 'none', 5, 5, 5, 2) "
           "local before = { __joint(b, 'ball', 0), __joint(b, 'slider', 0) } "
           "D.setBallJointAnchor(b, 'ball', 1, 2, 3, 7) D.setSliderJointAxis(b, 'slider', 0, 0, 2, 2) "
           "return before[1], before[2], __joint(b, 'ball', 0), __joint(b, 'ball', 1), __joint(b, 'ball', 2), "
           "__joint(b, 'slider', 0), __joint(b, 'slider', 1), __joint(b, 'slider', 2)",
      "0, 0, 1, 2, 3, 0, 0, 2", "" },
    { "AnchorOfATranslatedObjectInGlobalSpace", "", 0,
      BODY "object.setTranslation(b, 10, 0, 0, object.kGlobalSpace) D.createBallJoint(b, nil, 'j') D.setBallJointAnchor(b, 'j', 10, 1, 0, 0) "
           "local x, y, z = __joint(b, 'j', 0), __joint(b, 'j', 1), __joint(b, 'j', 2) D.setBallJointAnchor(b, 'j', 10, 1, 0, 2) "
           "return x, y, z, __joint(b, 'j', 0)",
      "0, 1, 0, 10", "" },
    { "EveryAnchorAndAxisSetterReachesItsSlot", "", 0,
      BODY "local c = __object(0) D.createSphereBody(c, 1) D.createHingeJoint(b, nil, 'h') D.createHinge2Joint(b, c, 'x') D.createUniversalJoint(b, nil, 'u') "
           "D.setHingeJointAnchor(b, 'h', 1, 2, 3, 2) D.setHingeJointAxis(b, 'h', 4, 5, 6, 2) "
           "D.setHinge2JointAnchor(b, 'x', 1, 2, 3, 2) D.setHinge2JointAxis1(b, 'x', 4, 5, 6, 2) D.setHinge2JointAxis2(b, 'x', 7, 8, 9, 2) "
           "D.setUniversalJointAnchor(b, 'u', 1, 2, 3, 2) D.setUniversalJointAxis1(b, 'u', 4, 5, 6, 2) D.setUniversalJointAxis2(b, 'u', 7, 8, 9, 2) "
           "local r = '' for _, j in ipairs({ 'h', 'x', 'u' }) do for i = 0, j == 'h' and 5 or 8 do r = r .. ' ' .. __joint(b, j, i) end end "
           "return r",
      "\" 1 2 3 4 5 6 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9\"", "" },
};

VELMO_SCRIPT_CASES(DynamicsCaseTest, Dynamics, aCases)

// Limits and clamps: each setter on a joint of its type (read at its slot) and on a joint of another
// type (which keeps its value)
struct LimitCase { const char *pFunction; const char *pJoint; uint32_t iSlot; const char *pInput; float fExpected; };
const LimitCase aLimits[] = {
    { "setHingeJointAxisAngleLimitMax",         "h", 7,  "90",          1.57079637f },
    { "setHingeJointAxisAngleLimitMax",         "h", 7,  "270",         3.14159274f },
    { "setHingeJointAxisAngleLimitMin",         "h", 6,  "-200",        -3.14159274f },
    { "setHingeJointAxisAngleLimitMin",         "h", 6,  "0/0",         -3.14159274f },   // the controller never stores NaN
    { "setHingeJointAxisAngleLimitERP",         "h", 8,  "1.5",         1.0f },
    { "setHingeJointAxisAngleLimitERP",         "h", 8,  "-0.2",        0.0f },
    { "setHingeJointAxisAngleLimitCFM",         "h", 9,  "0.8",         0.800000012f },
    { "setHingeJointAxisAngleLimitCFM",         "h", 9,  "0/0",         0.0f },
    { "setSliderJointAxisExtensionLimitMin",    "s", 3,  "-2",          -2.0f },
    { "setSliderJointAxisExtensionLimitMax",    "s", 4,  "1e6",         1e6f },
    { "setSliderJointAxisExtensionLimitERP",    "s", 5,  "0.8",         0.800000012f },
    { "setSliderJointAxisExtensionLimitCFM",    "s", 6,  "1.5",         1.0f },
    { "setSliderJointAxisExtensionLimitBounce", "s", 7,  "-0.2",        0.0f },
    { "setHinge2JointAxis1AngleLimitMin",       "x", 11, "-200",        -3.14159274f },
    { "setHinge2JointAxis1AngleLimitMax",       "x", 12, "90",          1.57079637f },
    { "setHinge2JointAxis1AngleMin",            "x", 11, "90",          1.57079637f },
    { "setHinge2JointAxis1AngleMax",            "x", 12, "270",         3.14159274f },
    { "setHinge2JointAxis1AngleLimitERP",       "x", 13, "0.8",         0.800000012f },
    { "setHinge2JointAxis1AngleLimitCFM",       "x", 14, "1.5",         1.0f },
    { "setHinge2JointAxis2MotorSpeedLimit",     "x", 15, "-360",        -6.28318548f },
    { "setHinge2JointAxis2MotorAcceleration",   "x", 16, "-5",          0.0f },
    { "setHinge2JointAxis2MotorAcceleration",   "x", 16, "0",           0.0f },
    { "setHinge2JointAxis2MotorAcceleration",   "x", 16, "57.29578",    1.0f },
    { "setHinge2JointAxis2MotorAcceleration",   "x", 16, "180",         3.14159274f },
    { "setHinge2JointAxis1SuspensionERP",       "x", 9,  "-0.2",        0.0f },
    { "setHinge2JointAxis1SuspensionCFM",       "x", 10, "0.8",         0.800000012f },
    { "setUniversalJointAxis1AngleLimitMin",    "u", 9,  "-200",        -3.14159274f },
    { "setUniversalJointAxis1AngleLimitMax",    "u", 10, "90",          1.57079637f },
    { "setUniversalJointAxis1AngleLimitERP",    "u", 11, "1.5",         1.0f },
    { "setUniversalJointAxis1AngleLimitCFM",    "u", 12, "0.8",         0.800000012f },
    { "setUniversalJointAxis2AngleLimitMin",    "u", 13, "270",         3.14159274f },
    { "setUniversalJointAxis2AngleLimitMax",    "u", 14, "-90",         -1.57079637f },
    { "setUniversalJointAxis2AngleLimitERP",    "u", 15, "-0.2",        0.0f },
    { "setUniversalJointAxis2AngleLimitCFM",    "u", 16, "0/0",         0.0f },
};

class DynamicsWorldTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        w = std::make_unique<VelmoTest::ScriptWorld>();
        o.Attach(*w);
        Register(*w);
    }
    void TearDown( ) override                                       { o.Detach(); pWorld = nullptr; w.reset(); }

    float Number( const std::string &sCode )                        { return std::stof(w->Call(sCode)); }

    std::unique_ptr<VelmoTest::ScriptWorld> w;
    VelmoTest::ScriptObjects o;
};

TEST_F(DynamicsWorldTest, LimitsAreConvertedAndClampedOnTheirJointTypeOnly)
{
    // Object 1 owns one joint of each type; object 2 is the hinge-2 joint's other body
    ASSERT_EQ(w->Call("local D = dynamics local a, c = __object(0), __object(0) D.createSphereBody(a, 1) D.createSphereBody(c, 1) "
                      "return D.createHingeJoint(a, nil, 'h'), D.createSliderJoint(a, nil, 's'), D.createHinge2Joint(a, c, 'x'), "
                      "D.createUniversalJoint(a, nil, 'u'), D.createBallJoint(a, nil, 'b')"),
              "true, true, true, true, true");
    const char *aJoints[] = { "h", "s", "x", "u", "b" };
    for (const LimitCase &c : aLimits)
    {
        SCOPED_TRACE(std::string(c.pFunction) + "(" + c.pInput + ")");
        // Every joint of another type first: each slot stays as it was
        for (const char *pOther : aJoints)
        {
            if (std::string(pOther) == c.pJoint) continue;
            const std::string sBefore = w->Call(std::string("return __joint(__obj(1), '") + pOther + "', " + std::to_string(c.iSlot) + ")");
            w->Call(std::string("dynamics.") + c.pFunction + "(__obj(1), '" + pOther + "', " + c.pInput + ")");
            EXPECT_EQ(w->Call(std::string("return __joint(__obj(1), '") + pOther + "', " + std::to_string(c.iSlot) + ")"), sBefore) << pOther;
        }
        w->Call(std::string("dynamics.") + c.pFunction + "(__obj(1), '" + c.pJoint + "', " + c.pInput + ")");
        const float f = Number(std::string("return __joint(__obj(1), '") + c.pJoint + "', " + std::to_string(c.iSlot) + ")");
        EXPECT_NEAR(f, c.fExpected, 2e-7f);
        // A missing joint, an object without the joint and no object change nothing and do not fail
        EXPECT_EQ(w->Call(std::string("dynamics.") + c.pFunction + "(__obj(1), 'none', 1) dynamics." + c.pFunction + "(__obj(2), 'x', 1) "
                          "dynamics." + c.pFunction + "(nil, 'x', 1) return __jointinfo(__obj(1), 'none')"), "nil");
    }
}

TEST_F(DynamicsWorldTest, AFiftySevenDegreeMotorPowerIsAboutOne)
{
    w->Call("local D = dynamics local a, c = __object(0), __object(0) D.createSphereBody(a, 1) D.createSphereBody(c, 1) "
            "D.createHinge2Joint(a, c, 'x') D.setHinge2JointAxis2MotorAcceleration(a, 'x', 57.29578)");
    const DYNController::Joint *j = o.At(0)->GetDYNController()->GetJoint(AIScriptAPI_Dynamics::GetJointKey("x"));
    ASSERT_NE(j, nullptr);
    EXPECT_NEAR(j->afParameters[16], 1.0f, 1e-6f);
}

TEST_F(DynamicsWorldTest, JointKeyIsTheCRC32OfTheText)
{
    EXPECT_EQ(AIScriptAPI_Dynamics::GetJointKey("12"), 0x4F5344CDu);
    EXPECT_EQ(AIScriptAPI_Dynamics::GetJointKey(""), 0u);
    EXPECT_EQ(AIScriptAPI_Dynamics::GetJointKey(nullptr), 0u);
    w->Call("local a = __object(0) dynamics.createSphereBody(a, 1) dynamics.createBallJoint(a, nil, 12)");
    EXPECT_NE(o.At(0)->GetDYNController()->GetJoint(0x4F5344CDu), nullptr);
}

// Spaces: parent p at (10, 0, 0) turned 90 degrees about Y (its X axis is global -Z, its Z axis global
// X) and scaled by 2; child c at (1, 0, 0) in p's space, turned 90 degrees about X (its Y axis is
// p's Z axis, so global X; its Z axis is p's -Y, so global -Y)
class DynamicsSpacesTest : public DynamicsWorldTest
{
protected:
    void SetUp( ) override
    {
        DynamicsWorldTest::SetUp();
        w->Call("local p, c = __object(0), __object(0) object.setParent(c, p, false) "
                "object.setRotation(p, 0, 90, 0, object.kGlobalSpace) object.setScale(p, 2, 2, 2) "
                "object.setTranslation(p, 10, 0, 0, object.kGlobalSpace) "
                "object.setTranslation(c, 1, 0, 0, object.kParentSpace) object.setRotation(c, 90, 0, 0, object.kParentSpace) "
                "dynamics.createSphereBody(c, 1) dynamics.createSphereBody(p, 1)");
        c = o.At(1)->GetDYNController();
    }
    void Expect( const Vector3 &a, float x, float y, float z )
    {
        EXPECT_NEAR(a.x, x, 1e-5f); EXPECT_NEAR(a.y, y, 1e-5f); EXPECT_NEAR(a.z, z, 1e-5f);
    }
    void Expect( const std::string &sResults, float x, float y, float z )
    {
        float a[3] = { 0, 0, 0 };
        ASSERT_EQ(std::sscanf(sResults.c_str(), "%f, %f, %f", &a[0], &a[1], &a[2]), 3) << sResults;
        Expect(Vector3(a[0], a[1], a[2]), x, y, z);
    }
    DYNController *c = nullptr;
};

TEST_F(DynamicsSpacesTest, ForcesTurnIntoGlobalSpaceByRuleA)
{
    ASSERT_NE(c, nullptr);
    const struct { const char *pCall; float x, y, z; } aRows[] = {
        { "dynamics.addForce(__obj(2), 0, 1, 0, 2)",    1, 0, 0 },     // local Y: global X (no scale)
        { "dynamics.addForce(__obj(2), 0, 0, 1, 2.9)",  0, -1, 0 },    // local Z: global -Y
        { "dynamics.addForce(__obj(2), 1, 0, 0, 1)",    0, 0, -1 },    // parent X: global -Z
        { "dynamics.addForce(__obj(2), 0, 0, 3, 0)",    0, 0, 3 },     // global as passed
        { "dynamics.addForce(__obj(2), 0, 0, 3, 7)",    0, 0, 3 },
        { "dynamics.addForce(__obj(1), 1, 0, 0, 1)",    1, 0, 0 },     // parent space without a parent: global
    };
    for (const auto &r : aRows)
    {
        SCOPED_TRACE(r.pCall);
        DYNController *d = (std::string(r.pCall).find("__obj(1)") != std::string::npos) ? o.At(0)->GetDYNController() : c;
        const Vector3 vBefore = d->GetConstantForce();
        w->Call(r.pCall);
        Expect(d->GetConstantForce() - vBefore, r.x, r.y, r.z);
    }
}

TEST_F(DynamicsSpacesTest, VelocitiesComeBackByRuleB)
{
    w->Call("dynamics.setLinearVelocity(__obj(2), 0, 2, 0, 2)");
    Expect(c->GetLinearVelocity(), 2, 0, 0);
    Expect(w->Call("return dynamics.getLinearVelocity(__obj(2), 0)"), 2, 0, 0);
    Expect(w->Call("return dynamics.getLinearVelocity(__obj(2), 2)"), 0, 2, 0);
    Expect(w->Call("return dynamics.getLinearVelocity(__obj(2), 1)"), 0, 0, 2);     // global X is p's Z
    w->Call("dynamics.setLinearVelocity(__obj(1), 2, 0, 0, 1)");
    Expect(w->Call("return dynamics.getLinearVelocity(__obj(1), 1)"), 2, 0, 0);     // no parent: global
    w->Call("dynamics.setAngularVelocity(__obj(2), 1, 0, 0, 1)");
    Expect(c->GetAngularVelocity(), 0, 0, -1);
    Expect(w->Call("return dynamics.getAngularVelocity(__obj(2), 2)"), 1, 0, 0);   // global -Z is p's X, which is c's X
}

TEST_F(DynamicsSpacesTest, JointPointsAndDirectionsReachLocalSpace)
{
    w->Call("dynamics.createBallJoint(__obj(1), nil, 'b') dynamics.createHingeJoint(__obj(2), nil, 'h')");
    const DYNController::Joint *b = o.At(0)->GetDYNController()->GetJoint(AIScriptAPI_Dynamics::GetJointKey("b"));
    const DYNController::Joint *h = c->GetJoint(AIScriptAPI_Dynamics::GetJointKey("h"));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(h, nullptr);
    // Global point (10, 1, -2) on p: (0, 1, -2) from its origin; global -Z is p's X; no scale
    w->Call("dynamics.setBallJointAnchor(__obj(1), 'b', 10, 1, -2, 0)");
    Expect(b->GetVector(0), 2, 1, 0);
    // Parent point (1, 0, 3) on c: (0, 0, 3) from its origin; p's Z is c's Y
    w->Call("dynamics.setHingeJointAnchor(__obj(2), 'h', 1, 0, 3, 1)");
    Expect(h->GetVector(0), 0, 3, 0);
    // Global direction (2, 0, 0): p's Z, then c's Y; unnormalised
    w->Call("dynamics.setHingeJointAxis(__obj(2), 'h', 2, 0, 0, 0)");
    Expect(h->GetVector(1), 0, 2, 0);
    w->Call("dynamics.setHingeJointAxis(__obj(2), 'h', 0, 0, 2, 1)");
    Expect(h->GetVector(1), 0, 2, 0);
    w->Call("dynamics.setHingeJointAxis(__obj(2), 'h', 0, 0, 2, 2)");
    Expect(h->GetVector(1), 0, 0, 2);
    w->Call("dynamics.setHingeJointAnchor(__obj(2), 'h', 4, 5, 6, -1)");
    Expect(h->GetVector(0), 4, 5, 6);
}

// Simulation through the scene's frames (1/32 s each, steps of 1/120 s)
class DynamicsSimulationTest : public DynamicsWorldTest
{
protected:
    // The harness scene is no user's scene: its frames run here, each with a new frame number
    void        Frames          ( int n )                           { for (int i = 0; i < n; ++i) w->pScene->RunOneFrame(VelmoTest::ScriptWorld::kFrameTime, ++iFrame); }
    uint32_t    iFrame          = 1000000;
    Vector3 At( size_t i ) const                                    { return o.At(i)->GetTransform().GetTranslation(Transform::kGlobalSpace); }
    DYNController &C( size_t i ) const                              { return *o.At(i)->GetDYNController(); }
};

TEST_F(DynamicsSimulationTest, ABodyMovesOnlyAfterEnableDynamics)
{
    w->Call("local a = __object(0) object.setTranslation(a, 0, 5, 0, object.kGlobalSpace) dynamics.createSphereBody(a, 0.5)");
    Frames(5);
    EXPECT_FLOAT_EQ(At(0).y, 5.0f);
    w->Call("dynamics.enableDynamics(__obj(1), true)");
    Frames(5);
    EXPECT_LT(At(0).y, 4.9f);
    EXPECT_LT(C(0).GetLinearVelocity().y, -1.0f);
}

TEST_F(DynamicsSimulationTest, AnImpulseActsInOneStepOnly)
{
    w->Call("local a = __object(0) local D = dynamics D.createSphereBody(a, 0.5) D.setMass(a, 1) D.enableDynamics(a, true) "
            "D.enableGravity(a, false) D.setLinearDampingEx(a, 0, 0, 0)");
    Frames(2);
    EXPECT_FLOAT_EQ(C(0).GetLinearVelocity().y, 0.0f);
    w->Call("dynamics.addLinearImpulse(__obj(1), 0, 1, 0, 0)");
    Frames(1);
    EXPECT_NEAR(C(0).GetLinearVelocity().y, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(C(0).GetPonctualForce().y, 0.0f);
    Frames(2);
    EXPECT_NEAR(C(0).GetLinearVelocity().y, 1.0f, 1e-4f);
    EXPECT_EQ(w->Call("return dynamics.getLinearSpeed(__obj(1)) > 0.999"), "true");
}

TEST_F(DynamicsSimulationTest, AForceGivenTwiceInAFrameActsInThatFrameOnly)
{
    w->Call("local a = __object(0) local D = dynamics D.createSphereBody(a, 0.5) D.setMass(a, 1) D.enableDynamics(a, true) "
            "D.enableGravity(a, false) D.setLinearDampingEx(a, 0, 0, 0)");
    Frames(1);                                                   // the body is built; the step clock runs
    const float fTime = w->pScene->GetDynamicsManager()->GetTimeAccumulator();
    w->Call("dynamics.addForce(__obj(1), 0, 10, 0, 0) dynamics.addConstantForce(__obj(1), 0, 10, 0, 0)");
    Frames(1);
    // 20 N on 1 kg over the steps of the frame
    const float fStep = w->pScene->GetDynamicsManager()->GetFixedTimeStep();
    const int iSteps = int((fTime + VelmoTest::ScriptWorld::kFrameTime) / fStep);
    ASSERT_GE(iSteps, 3);
    EXPECT_NEAR(C(0).GetLinearVelocity().y, 20.0f * fStep * float(iSteps), 1e-3f);
    EXPECT_FLOAT_EQ(C(0).GetConstantForce().y, 0.0f);
    const float v = C(0).GetLinearVelocity().y;
    Frames(2);
    EXPECT_NEAR(C(0).GetLinearVelocity().y, v, 1e-4f);
}

TEST_F(DynamicsSimulationTest, ContactsWhileRestingAndAfterLeavingTheGround)
{
    w->Call("__ground() local a, b = __object(0), __object(0) local D = dynamics "
            "object.setTranslation(a, 0, 0.6, 0, object.kGlobalSpace) D.createSphereBody(a, 0.5) D.enableDynamics(a, true) D.enableCollisions(a, true) "
            "object.setTranslation(b, 5, 1.2, 0, object.kGlobalSpace) D.createBoxBody(b, 1, 1, 1) D.enableDynamics(b, true) D.enableCollisions(b, true) "
            "object.setTranslation(__object(0), 5, 3, 0, object.kGlobalSpace) D.createSphereBody(__obj(3), 0.5) D.enableDynamics(__obj(3), true) "
            "D.enableCollisions(__obj(3), true)");
    Frames(40);
    for (int i = 0; i < 3; ++i)
    {
        Frames(1);
        EXPECT_GE(C(0).GetLastCollisionContactCount(), 1u);
        EXPECT_EQ(C(0).GetLastCollisionTime(), 0.0f);
    }
    EXPECT_NEAR(At(0).y, 0.5f, 0.05f);
    // Terrain: no object; a contact normal points at the body
    EXPECT_EQ(w->Call("local D = dynamics local a = __obj(1) local n = D.getLastCollisionContactCount(a) local x, y, z = D.getLastCollisionContactNormalAt(a, 0) "
                      "local px, py, pz = D.getLastCollisionContactPositionAt(a, n - 1) "
                      "return n >= 1, D.getLastCollisionContactObjectAt(a, 0), math.abs(y - 1) < 0.001, math.abs(py) < 0.05, "
                      "D.getLastCollisionContactPositionAt(a, n), D.getLastCollisionContactObjectAt(a, n)"),
              "true, nil, true, true, nil, nil");
    // The sphere resting on the box: a new handle on the box each call
    std::string s;
    for (uint32_t i = 0; i < C(2).GetLastCollisionContactCount() && s.empty(); ++i)
        if (C(2).GetLastCollisionContactAt(i)->pOtherObject == o.At(1))
            s = w->Call("local D = dynamics local h1, h2 = D.getLastCollisionContactObjectAt(__obj(3), " + std::to_string(i) + "), "
                        "D.getLastCollisionContactObjectAt(__obj(3), " + std::to_string(i) + ") "
                        "return h1 ~= h2, D.getBodyType(h1), D.getBodyType(h2)");
    EXPECT_EQ(s, "true, 2, 2");
    // Leaving the ground: no contact from the next stepping frame, the time grows by the frame time
    w->Call("object.setTranslation(__obj(1), -10, 10, 0, object.kGlobalSpace) dynamics.enableGravity(__obj(1), false) "
            "dynamics.setLinearVelocity(__obj(1), 0, 0, 0, 0)");
    Frames(1);
    EXPECT_EQ(C(0).GetLastCollisionContactCount(), 0u);
    EXPECT_FLOAT_EQ(C(0).GetLastCollisionTime(), VelmoTest::ScriptWorld::kFrameTime);
    Frames(1);
    EXPECT_FLOAT_EQ(C(0).GetLastCollisionTime(), 2.0f * VelmoTest::ScriptWorld::kFrameTime);
    EXPECT_EQ(w->Call("return dynamics.getLastCollisionContactCount(__obj(1)), dynamics.getLastCollisionContactPositionAt(__obj(1), 0)"),
              "0, nil, nil, nil");
}

TEST_F(DynamicsSimulationTest, ACollisionBitMarksTheFilterChanged)
{
    w->Call("dynamics.createSphereBody(__object(0), 0.5)");
    Frames(1);
    const uint32_t kFilter = DYNController::kPendingCollisionFilter;
    EXPECT_EQ(C(0).GetPendingChanges() & kFilter, 0u);
    w->Call("dynamics.setCollisionMaskBit(__obj(1), 16, true) dynamics.setCollisionCategoryBit(__obj(1), -1, false)");
    EXPECT_EQ(C(0).GetPendingChanges() & kFilter, 0u);
    w->Call("dynamics.setCollisionCategoryBit(__obj(1), 1, true)");
    EXPECT_EQ(C(0).GetPendingChanges() & kFilter, kFilter);
    EXPECT_EQ(C(0).GetCollisionCategory().GetBits(), 3u);
    Frames(1);
    w->Call("dynamics.setCollisionMaskBit(__obj(1), 0, false)");
    EXPECT_EQ(C(0).GetPendingChanges() & kFilter, kFilter);
    EXPECT_EQ(C(0).GetCollisionMask().GetBits(), 0u);
}

TEST_F(DynamicsSimulationTest, AutomaticIdleStopsARestingBody)
{
    w->Call("__ground() local D = dynamics for i = 1, 2 do local a = __object(0) object.setTranslation(a, 4 * i, 0.6, 0, object.kGlobalSpace) "
            "D.createSphereBody(a, 0.5) D.enableDynamics(a, true) D.enableCollisions(a, true) end "
            "D.enableAutoIdle(__obj(1), true)");
    Frames(60);
    EXPECT_EQ(w->Call("return dynamics.isIdle(__obj(1)), dynamics.isIdle(__obj(2))"), "true, false");
    EXPECT_EQ(w->Call("return dynamics.getLinearSpeed(__obj(1))"), "0");
    // Switching it off wakes the body
    w->Call("dynamics.enableAutoIdle(__obj(1), false)");
    Frames(1);
    EXPECT_EQ(w->Call("return dynamics.isIdle(__obj(1))"), "false");
}

TEST_F(DynamicsSimulationTest, TheGuardBoxHoldsTheBodyOnOneFace)
{
    w->Call("local a = __object(0) local D = dynamics D.createSphereBody(a, 0.5) D.enableDynamics(a, true) D.enableGravity(a, false) "
            "D.setGuardBox(a, -10, -1, -10, 10, 2, 10) D.enableGuardBox(a, true) D.setLinearVelocity(a, 1, 40, 0, 0)");
    Frames(6);
    EXPECT_NEAR(At(0).y, 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(C(0).GetLinearVelocity().y, 0.0f);
    EXPECT_NEAR(C(0).GetLinearVelocity().x, 1.0f, 0.01f);          // the other axes keep moving
    EXPECT_GT(At(0).x, 0.1f);
}

TEST_F(DynamicsSimulationTest, DestroyingTheOtherBodyLeavesTheJointInert)
{
    w->Call("local a, c = __object(0), __object(0) local D = dynamics D.createSphereBody(a, 0.5) D.enableDynamics(a, true) "
            "object.setTranslation(c, 2, 0, 0, object.kGlobalSpace) D.createSphereBody(c, 0.5) D.createHingeJoint(a, c, 'j')");
    Frames(2);
    EXPECT_EQ(w->Call("return __jointinfo(__obj(1), 'j')"), "2, true, true");
    w->Call("dynamics.destroyBody(__obj(2))");
    Frames(3);
    w->Call("dynamics.createSphereBody(__obj(2), 0.5) dynamics.setHingeJointAxisAngleLimitMax(__obj(1), 'j', 45)");
    Frames(3);
    EXPECT_EQ(w->Call("return __jointinfo(__obj(1), 'j')"), "2, true, true");
    EXPECT_LT(At(0).y, 0.0f);                                       // it still falls
}

TEST_F(DynamicsSimulationTest, AJointWaitsForTheOtherBody)
{
    w->Call("local a, c = __object(0), __object(0) local D = dynamics D.createSphereBody(a, 0.5) D.enableDynamics(a, true) "
            "D.createSphereBody(c, 0.5) D.destroyBody(c) D.createCompositeBody(c) D.createBallJoint(a, c, 'j')");
    Frames(2);
    EXPECT_EQ(w->Call("return __jointinfo(__obj(1), 'j')"), "1, true, false");
    w->Call("dynamics.createSphereBody(__obj(2), 0.5)");
    Frames(2);
    EXPECT_EQ(w->Call("return __jointinfo(__obj(1), 'j')"), "1, true, false");   // not tried again yet
    w->Call("dynamics.createHingeJoint(__obj(1), nil, 'k')");
    Frames(1);
    EXPECT_EQ(w->Call("local _, _, b1 = __jointinfo(__obj(1), 'j') local _, _, b2 = __jointinfo(__obj(1), 'k') return b1, b2"), "true, true");
}

// The record table, transcribed from the package's index table (aliases and hidden records included)
struct Golden { const char *pName, *pParameters, *pResults; bool bHidden; };
#define VEC "hObject, sJointName, x, y, z, kSpace"
#define VAL( n ) "hObject, sJointName, " n
const Golden aGolden[] = {
    { "getBodyType", "hObject", "kType", false },
    { "createSphereBody", "hObject, nRadius", "bOK", false },
    { "createBoxBody", "hObject, nSx, nSy, nSz", "bOK", false },
    { "createCapsuleBody", "hObject, nRadius, nLength, kAxis", "bOK", false },
    { "createCompositeBody", "hObject", "bOK", false },
    { "addCompositeBodySphereGeometry", "hObject, nRadius, nOx, nOy, nOz", "bOK", false },
    { "addCompositeBodyBoxGeometry", "hObject, nSx, nSy, nSz, nOx, nOy, nOz", "bOK", false },
    { "addCompositeBodyCapsuleGeometry", "hObject, nRadius, nLength, kAxis, nOx, nOy, nOz", "bOK", false },
    { "finalizeCompositeBody", "hObject", "bOK", false },
    { "destroyBody", "hObject", "", false },
    { "setOffset", "hObject, x, y, z", "", false },                                     // 10
    { "getOffset", "hObject", "x, y, z", false },
    { "setMass", "hObject, nMass", "", false },
    { "getMass", "hObject", "nMass", false },
    { "setKinematic", "hObject, bKinematic", "", false },
    { "isKinematic", "hObject", "bKinematic", false },
    { "setFriction", "hObject, nCoef", "", false },
    { "getFriction", "hObject", "nFriction", false },
    { "setBounce", "hObject, nCoef", "", false },
    { "getBounce", "hObject", "nBounce", false },
    { "setBounceThreshold", "hObject, nThreshold", "", false },                         // 20
    { "getBounceThreshold", "hObject", "nThreshold", false },
    { "setLinearDamping", "hObject, nCoef", "", false },
    { "setLinearDampingEx", "hObject, x, y, z", "", false },
    { "getLinearDamping", "hObject", "x, y, z", false },
    { "setAngularDamping", "hObject, nCoef", "", false },
    { "setAngularDampingEx", "hObject, x, y, z", "", false },
    { "getAngularDamping", "hObject", "x, y, z", false },
    { "addForce", "hObject, x, y, z, kSpace", "", false },
    { "addTorque", "hObject, x, y, z, kSpace", "", false },
    { "addLinearImpulse", "hObject, x, y, z, kSpace", "", false },                      // 30
    { "addAngularImpulse", "hObject, x, y, z, kSpace", "", false },
    { "getAngularVelocity", "hObject, kSpace", "vx, vy, vz", false },
    { "setAngularVelocity", "hObject, x, y, z, kSpace", "", false },
    { "setAngularSpeedLimit", "hObject, nLimit", "", false },
    { "getAngularSpeedLimit", "hObject", "nLimit", false },
    { "getLinearVelocity", "hObject, kSpace", "vx, vy, vz", false },
    { "setLinearVelocity", "hObject, x, y, z, kSpace", "", false },
    { "getLinearSpeed", "hObject", "nSpeed", false },
    { "setLinearSpeedLimit", "hObject, nLimit", "", false },
    { "getLinearSpeedLimit", "hObject", "nLimit", false },                              // 40
    { "setGuardBox", "hObject, xmin, ymin, zmin, xmax, ymax, zmax", "", false },
    { "enableDynamics", "hObject, bEnable", "", false },
    { "enableCollisions", "hObject, bEnable", "", false },
    { "enableRotations", "hObject, bEnable", "", false },
    { "enableGuardBox", "hObject, bEnable", "", false },
    { "enableGravity", "hObject, bEnable", "", false },
    { "enableAutoIdle", "hObject, bEnable", "", false },
    { "setCollisionCategoryBit", "hObject, nBit, bValue", "", false },
    { "getCollisionCategoryBit", "hObject, nBit", "bValue", false },
    { "setCollisionMaskBit", "hObject, nBit, bValue", "", false },                      // 50
    { "getCollisionMaskBit", "hObject, nBit", "bValue", false },
    { "setAutoIdleLinearThreshold", "hObject, nThreshold", "", false },
    { "setAutoIdleAngularThreshold", "hObject, nThreshold", "", false },
    { "setAutoIdleTime", "hObject, nTime", "", false },
    { "setIdle", "hObject, bIdle", "", false },
    { "isIdle", "hObject", "bIdle", false },
    { "getLastCollisionTime", "hObject", "nTime", false },
    { "getLastCollisionContactCount", "hObject", "nCount", false },
    { "getLastCollisionContactPositionAt", "hObject, nContact", "x, y, z", false },
    { "getLastCollisionContactNormalAt", "hObject, nContact", "x, y, z", false },       // 60
    { "getLastCollisionContactObjectAt", "hObject, nContact", "hObject", false },
    { "createBallJoint", "hObject, hOtherObject, sJointName", "bOK", false },
    { "createSliderJoint", "hObject, hOtherObject, sJointName", "bOK", false },
    { "createHingeJoint", "hObject, hOtherObject, sJointName", "bOK", false },
    { "createHinge2Joint", "hObject, hOtherObject, sJointName", "bOK", false },
    { "createUniversalJoint", "hObject, hOtherObject, sJointName", "bOK", false },
    { "destroyJoint", "hObject, sJointName", "", false },
    { "setBallJointAnchor", VEC, "", false },
    { "setSliderJointAxis", VEC, "", false },
    { "setSliderJointAxisExtensionLimitMin", VAL("nDistance"), "", false },              // 70
    { "setSliderJointAxisExtensionLimitMax", VAL("nDistance"), "", false },
    { "setSliderJointAxisExtensionLimitERP", VAL("nValue"), "", false },
    { "setSliderJointAxisExtensionLimitCFM", VAL("nValue"), "", false },
    { "setSliderJointAxisExtensionLimitBounce", VAL("nValue"), "", false },
    { "setHingeJointAnchor", VEC, "", false },
    { "setHingeJointAxis", VEC, "", false },
    { "setHingeJointAxisAngleLimitMin", VAL("nAngle"), "", false },
    { "setHingeJointAxisAngleLimitMax", VAL("nAngle"), "", false },
    { "setHingeJointAxisAngleLimitERP", VAL("nValue"), "", false },
    { "setHingeJointAxisAngleLimitCFM", VAL("nValue"), "", false },                     // 80
    { "setHinge2JointAnchor", VEC, "", false },
    { "setHinge2JointAxis1", VEC, "", false },
    { "setHinge2JointAxis2", VEC, "", false },
    { "setHinge2JointAxis1AngleLimitMin", VAL("nAngle"), "", false },
    { "setHinge2JointAxis1AngleLimitMax", VAL("nAngle"), "", false },
    { "setHinge2JointAxis1AngleLimitERP", VAL("nValue"), "", false },
    { "setHinge2JointAxis1AngleLimitCFM", VAL("nValue"), "", false },
    { "setHinge2JointAxis2MotorSpeedLimit", VAL("nSpeed"), "", false },
    { "setHinge2JointAxis2MotorAcceleration", VAL("nPower"), "", false },
    { "setHinge2JointAxis1SuspensionERP", VAL("nValue"), "", false },                   // 90
    { "setHinge2JointAxis1SuspensionCFM", VAL("nValue"), "", false },
    { "setUniversalJointAnchor", VEC, "", false },
    { "setUniversalJointAxis1", VEC, "", false },
    { "setUniversalJointAxis2", VEC, "", false },
    { "setUniversalJointAxis1AngleLimitMin", VAL("nAngle"), "", false },
    { "setUniversalJointAxis1AngleLimitMax", VAL("nAngle"), "", false },
    { "setUniversalJointAxis1AngleLimitERP", VAL("nValue"), "", false },
    { "setUniversalJointAxis1AngleLimitCFM", VAL("nValue"), "", false },
    { "setUniversalJointAxis2AngleLimitMin", VAL("nAngle"), "", false },
    { "setUniversalJointAxis2AngleLimitMax", VAL("nAngle"), "", false },                // 100
    { "setUniversalJointAxis2AngleLimitERP", VAL("nValue"), "", false },
    { "setUniversalJointAxis2AngleLimitCFM", VAL("nValue"), "", false },
    { "setCenterOfGravityOffset", "hObject, x, y, z", "", true },
    { "getCenterOfGravityOffset", "hObject", "x, y, z", true },
    { "addPonctualForce", "", "", true },
    { "addConstantForce", "", "", true },
    { "addPonctualTorque", "", "", true },
    { "addConstantTorque", "", "", true },
    { "setSoftness", "hObject, nCoef", "", true },
    { "getSoftness", "hObject", "nSoftness", true },                                    // 110
    { "setHinge2JointAxis1AngleMin", VAL("nAngle"), "", true },
    { "setHinge2JointAxis1AngleMax", VAL("nAngle"), "", true },
};
#undef VEC
#undef VAL

// Alias records and the listed record whose function they share
const struct { uint32_t iAlias, iListed; } aAliases[] = { { 105, 30 }, { 106, 28 }, { 107, 31 }, { 108, 29 }, { 111, 84 }, { 112, 85 } };

TEST(AIScriptAPI_DynamicsRecordsTest, RecordsMatchTheTranscribedTable)
{
    const AIScriptAPI_Dynamics &p = AIScriptAPI_Dynamics::oInstance;
    EXPECT_STREQ(p.GetName(), "dynamics");
    ASSERT_EQ(p.GetFunctionCount(), 113u);
    ASSERT_EQ(std::size(aGolden), 113u);
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        SCOPED_TRACE(aGolden[i].pName);
        EXPECT_STREQ(f.pName, aGolden[i].pName);
        EXPECT_STREQ(f.pParameterNames, aGolden[i].pParameters);
        EXPECT_STREQ(f.pResultNames, aGolden[i].pResults);
        EXPECT_EQ(bool(f.bHidden), aGolden[i].bHidden);
        EXPECT_STREQ(f.pNote, "");
    }
    for (const auto &a : aAliases)
        EXPECT_EQ(p.GetFunctionAt(a.iAlias)->pFunction, p.GetFunctionAt(a.iListed)->pFunction) << aGolden[a.iAlias].pName;
    const struct { const char *pName; float f; } aConstants[] = {
        { "kTypeSphere", 1 }, { "kTypeBox", 2 }, { "kTypeCapsule", 3 }, { "kAxisX", 0 }, { "kAxisY", 1 }, { "kAxisZ", 2 } };
    ASSERT_EQ(p.GetConstantCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(p.GetConstantAt(i)->pName, aConstants[i].pName);
        EXPECT_EQ(p.GetConstantAt(i)->uValue.fNumber, aConstants[i].f);
        EXPECT_FALSE(p.GetConstantAt(i)->bHidden);
    }
}

} // namespace
