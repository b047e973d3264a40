// Package "shape" from Lua loops in the script test world (target: at most 2x each):
// shape.getMeshOpacity against a raw lua_CFunction doing the same resolve, read and push;
// shape.getSkeletonJointTranslation in global space against a raw lua_CFunction doing the same
// lock, read, unlock and transform (1,000,000 calls each); shape.evaluateCurve on a B-spline of
// 1,000 points against one of 10 points (100,000 calls, factors spread over the curve);
// shape.getMeshSubsetMaterialDiffuseOverride against a raw lua_CFunction doing the same resolve,
// read and four pushes (target 2x); shape.overrideMeshMaterialEmissive on a 64-subset mesh against
// a raw lua_CFunction making the 64 SetOverriddenEmissive calls (100,000 calls, target 1.2x).
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "support/ObjectScriptCase.h"
#include "support/ScriptBenchLoop.h"
#include "support/ShapeFixtures.h"

#include <cmath>

using namespace Corvane::EngineCore;

namespace {

// Holds the objects the benchmarks call on: a skinned shape, a long and a short curve, and a shape
// whose mesh has 64 subsets. The two shape pointers are set to null if their mesh could not be set
// up.
struct Setting
{
    // Declared before the script objects so that it is destroyed after them.
    VelmoTest::ScriptWorld  w;
    VelmoTest::ScriptObjects o;
    Object *pShape = nullptr, *pLongCurve = nullptr, *pShortCurve = nullptr, *pWide = nullptr;

    // The skinned shape is made first, because the script calls below address it as __obj(1).
    // Making another object ahead of it would move and colour the wrong one.
    Setting( )
    {
        o.Attach(w);
        pShape = o.Make(Object::kTypeShape);
        if (!ShapeFixtures::MakeSkinnedShape(pShape)) pShape = nullptr;
        // Both a move and a quarter turn about y, so the conversion of the joint to global space
        // has a real rotation and translation to apply.
        w.Call("object.setTranslation(__obj(1), 10, 0, 0, object.kGlobalSpace) object.setRotation(__obj(1), 0, 90, 0, object.kGlobalSpace)");
        pLongCurve = o.Make(0);
        pShortCurve = o.Make(0);
        for (Object *p : { pLongCurve, pShortCurve })
        {
            const uint32_t n = p == pLongCurve ? 1000 : 10;
            AIScriptAPI_Shape::AddCurve(p, 1);
            for (uint32_t i = 0; i < n; ++i)
            {
                // Both curves follow the same path, one turn of a helix with radius 1 that rises
                // from 0 towards 1, and differ only in point count. With n = 10, point 5 has angle
                // pi and lies at about (-1, 0.5, 0). As i stops at n - 1, the full turn is never
                // reached.
                const float a = float(i) * 6.2831853f / float(n);
                AIScriptAPI_Shape::AddCurvePoint(p, 0, Vector3(std::cos(a), float(i) / float(n), std::sin(a)));
            }
            AIScriptAPI_Shape::GetCurveLength(p, 0);            // lengths computed once, outside the loop
        }
        // Sets the override on subset 1, the same index the diffuse benchmarks read, so they fetch
        // a colour that was really overridden.
        w.Call("shape.overrideMeshSubsetMaterialDiffuse(__obj(1), 1, 0.25, 0.5, 0.75, 1)");
        pWide = o.Make(Object::kTypeShape);                     // 64 subsets
        GFXMesh *m = static_cast<GFXMesh *>(Resource::GetFactory()->CreatePersistantResource(Resource::kTypeMesh, String("Wide")));
        // The null test sits in the loop condition, so a mesh that could not be created simply
        // gets no subsets, and pWide is cleared below.
        for (int i = 0; m && i < 64; ++i) m->CreateSubset();
        if (m == nullptr || !ShapeFixtures::ShowMesh(pWide, m)) pWide = nullptr;
        // Drops the reference obtained from the factory, also when showing the mesh failed.
        if (m) m->Release();
    }
    // Detaches the objects in the body, while the world member they are attached to still exists.
    ~Setting( )                                                     { o.Detach(); }
};

// Created by the first benchmark that runs and reused by the others, so they must not change state
// that another one depends on.
Setting &World( )
{
    static Setting s;
    return s;
}

// Resolves handle, object, shape attributes and mesh instance in turn. A null at any step is
// carried to the end and gives an opacity of 0, so the loop always receives a number.
int RawGetMeshOpacity( lua_State *L )
{
    const Object *p = VelmoTest::RawObjectAt(World().w, L, 1);
    const ObjectShapeAttributes *a = (p && (p->GetType() & Object::kTypeShape)) ? p->GetShapeAttributes() : nullptr;
    const GFXMeshInstance *m = a ? a->GetMeshInstance() : nullptr;
    lua_pushnumber(L, m ? m->GetOpacity() : 0.0f);
    return 1;
}

// Does the full work of one call, including the search for the joint by name, which is repeated
// each time. Returns three numbers, or three nils if there is no skinning data, no name or no such
// joint.
int RawGetSkeletonJointTranslation( lua_State *L )
{
    const Object *p = VelmoTest::RawObjectAt(World().w, L, 1);
    const ObjectShapeAttributes *a = (p && (p->GetType() & Object::kTypeShape)) ? p->GetShapeAttributes() : nullptr;
    const GFXMeshInstance *m = a ? a->GetMeshInstance() : nullptr;
    GFXSkinningData *d = m ? m->GetSkinningData() : nullptr;
    const char *pName = lua_tostring(L, 2);
    uint8_t j = 0;
    // All the ways to fail are dealt with before the lock is taken, so no return path leaves the
    // skinning data locked. GetJointIndex fills j on success.
    if (d == nullptr || pName == nullptr || !d->GetSkeleton()->GetJointIndex(String(pName), j)) { lua_pushnil(L); lua_pushnil(L); lua_pushnil(L); return 3; }
    d->Lock(GFXSkinningData::kLockModeRead);
    // The translation is copied out under the read lock, which is then released at once; the
    // transform below works on the copy and does not lengthen the lock.
    Vector3 v = d->GetJointAbsoluteTranslationAt(j);
    d->Unlock();
    // Space 0 is global; any other value leaves the translation as it was read. The object cannot
    // be null here, since skinning data was reached through it.
    if (lua_tonumber(L, 3) == 0) p->GetTransform().LocalToGlobal(v, true, true, true, true);
    lua_pushnumber(L, v.x); lua_pushnumber(L, v.y); lua_pushnumber(L, v.z);
    return 3;
}

int RawGetDiffuseOverride( lua_State *L )
{
    const Object *p = VelmoTest::RawObjectAt(World().w, L, 1);
    const ObjectShapeAttributes *a = (p && (p->GetType() & Object::kTypeShape)) ? p->GetShapeAttributes() : nullptr;
    const GFXMeshInstance *m = a ? a->GetMeshInstance() : nullptr;
    const double f = lua_tonumber(L, 2);
    // Goes through int64_t so that a negative number wraps to a large index instead of being an
    // undefined conversion: -1 becomes 4294967295, and 1.9 becomes 1. Without a mesh, a default
    // colour is pushed.
    const GFXColor c = m ? m->GetOverriddenDiffuse(uint32_t(int64_t(f))) : GFXColor();
    lua_pushnumber(L, c.GetRF()); lua_pushnumber(L, c.GetGF()); lua_pushnumber(L, c.GetBF()); lua_pushnumber(L, c.GetAF());
    return 4;
}

// The colour is built once from the four arguments and then written to each subset. Nothing is
// returned to Lua.
int RawOverrideEmissive( lua_State *L )
{
    const Object *p = VelmoTest::RawObjectAt(World().w, L, 1);
    ObjectShapeAttributes *a = (p && (p->GetType() & Object::kTypeShape)) ? p->GetShapeAttributes() : nullptr;
    GFXMeshInstance *m = a ? a->GetMeshInstance() : nullptr;
    const GFXColor c(float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)), float(lua_tonumber(L, 5)));
    // The 64 matches the number of subsets Setting creates for the wide mesh; change both
    // together, or the two sides no longer do equal work. A null mesh ends the loop before its
    // first pass.
    for (uint32_t i = 0; m && i < 64; ++i) m->SetOverriddenEmissive(i, c);
    return 0;
}

// The call text is shared by both sides of a pair. In the joint benchmarks, 'Tip' is the joint
// name and 0 asks for global space.
void BM_ShapeGetMeshOpacity_Script( benchmark::State &s )       { VelmoTest::RunScriptLoop(s, World().w, "shape", "getMeshOpacity", nullptr, World().pShape, "f(h)"); }
void BM_ShapeGetMeshOpacity_RawBaseline( benchmark::State &s )  { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetMeshOpacity, World().pShape, "f(h)"); }
void BM_ShapeGetJointTranslation_Script( benchmark::State &s )  { VelmoTest::RunScriptLoop(s, World().w, "shape", "getSkeletonJointTranslation", nullptr, World().pShape, "f(h, 'Tip', 0)"); }
void BM_ShapeGetJointTranslation_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetSkeletonJointTranslation, World().pShape, "f(h, 'Tip', 0)"); }
// The factor runs from 0 to 996/997 and starts over, so it stays below 1: i = 1000 gives 3/997,
// about 0.003. Both curves see the same factors, which leaves the number of points as the only
// difference.
void BM_ShapeEvaluateCurve_1000Points( benchmark::State &s )    { VelmoTest::RunScriptLoop(s, World().w, "shape", "evaluateCurve", nullptr, World().pLongCurve, "f(h, 0, (i % 997) / 997)", 100000); }
void BM_ShapeEvaluateCurve_10PointsBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, "shape", "evaluateCurve", nullptr, World().pShortCurve, "f(h, 0, (i % 997) / 997)", 100000); }

void BM_ShapeGetDiffuseOverride_Script( benchmark::State &s )      { VelmoTest::RunScriptLoop(s, World().w, "shape", "getMeshSubsetMaterialDiffuseOverride", nullptr, World().pShape, "f(h, 1)"); }
void BM_ShapeGetDiffuseOverride_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetDiffuseOverride, World().pShape, "f(h, 1)"); }
// Each call writes 64 subsets, so these two run 100,000 calls in place of 1,000,000.
void BM_ShapeOverrideMeshEmissive64_Script( benchmark::State &s )  { VelmoTest::RunScriptLoop(s, World().w, "shape", "overrideMeshMaterialEmissive", nullptr, World().pWide, "f(h, 1, 0.5, 0.25, 1)", 100000); }
void BM_ShapeOverrideMeshEmissive64_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawOverrideEmissive, World().pWide, "f(h, 1, 0.5, 0.25, 1)", 100000); }

} // namespace

// The fixed count of three holds for the whole list, as one iteration is already a loop of at
// least 100,000 calls.
BENCHMARK(BM_ShapeGetMeshOpacity_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeGetMeshOpacity_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeGetJointTranslation_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeGetJointTranslation_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeEvaluateCurve_1000Points)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeEvaluateCurve_10PointsBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeGetDiffuseOverride_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeGetDiffuseOverride_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeOverrideMeshEmissive64_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeOverrideMeshEmissive64_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
