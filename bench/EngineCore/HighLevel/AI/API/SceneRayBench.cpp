// Package scene, ray casts and terrain, in the script test world, 10,000 calls per run from a Lua
// loop: scene.getFirstHitCollider over 200 static colliders and scene.getFirstHitTerrainChunk over
// 64 chunk grids, each against a raw lua_CFunction that collides a ray geom of its own with the
// same space through dSpaceCollide2, keeping the nearest contact (target: at most 1.1x); and
// scene.getTerrainHeight (1,000,000 calls) against a raw lua_CFunction calling Terrain::GetHeight
// (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "support/MeshFixtures.h"
#include "support/ScriptWorld.h"
#include "support/TerrainChunkFixture.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <ode/ode.h>

#include <cmath>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// 200 plates (half size 1) on a 20 x 10 grid of 3-unit cells at x, z >= 0, heights 0 to 4; an
// 8 x 8 collider terrain of 16-unit chunks (17 x 17 heights) from x 1000
struct RayWorld
{
    // Declared first and so destroyed last: the destructor body frees the ray, then the mesh
    // pointers go, and the world goes only after both.
    VelmoTest::ScriptWorld w;
    std::vector<MeshFixtures::MeshPtr> aMeshes;
    dGeomID pRay = nullptr;

    // Builds the plates first, then the terrain. A chunk's position and box are final before the
    // chunk tree is rebuilt and before its static geom is created, so keep that order when adding
    // to the scene.
    RayWorld( )
    {
        Scene &s = *w.pScene;
        // Two triangles per plate, wound so that their normals point up (+y), towards the rays
        // that come straight down.
        const std::vector<uint32_t> aIndices = { 0, 2, 1, 0, 3, 2 };
        for (int i = 0; i < 200; ++i)
        {
            aMeshes.push_back(MeshFixtures::NewMesh());
            MeshFixtures::Fill(*aMeshes.back()->CreateSubset(), GFXVertexBuffer::kVertexFormatPC,
                               { { -1, 0, -1 }, { 1, 0, -1 }, { 1, 0, 1 }, { -1, 0, 1 } }, &aIndices);
            Object *p = s.CreateObject(Object::kTypeShape | Object::kTypeCollider);
            // Column i % 20, row i / 20, height i % 5: plate 47 sits at (21, 2, 6) and covers x 20
            // to 22 and z 5 to 7. A half size of 1 in a 3-unit cell leaves a 1-unit gap between
            // neighbours.
            p->GetTransform().SetTranslation(Vector3(3.0f * float(i % 20), float(i % 5), 3.0f * float(i / 20)), Transform::kGlobalSpace);
            p->Update(true);
            p->GetShapeAttributes()->CreateMeshInstance(aMeshes.back().get());
            s.GetDynamicsManager()->CreateObjectStaticGeom(p);
        }
        s.CreateTerrain();
        Terrain &t = *s.GetTerrain();
        // With c and r up to 16, the largest sample is 2 + 1.6 + 0.8 = 4.4, far below the y 50
        // where the chunk rays start and well within their length of 100.
        AddTestGrid(t, 8, 8, 16.0f, 17, []( uint32_t i, uint8_t c, uint8_t r ) { return float(i % 3) + 0.1f * float(c) + 0.05f * float(r); });
        for (uint32_t i = 0; i < t.GetChunkCount(); ++i)
        {
            // Position and bounding box are stored apart, so both get the same 1000-unit shift.
            // The plates end at x 58, which keeps the two groups out of each other's rays.
            t.SetChunkPositionAt(i, t.GetChunkPositionAt(i) + Vector3(1000.0f, 0.0f, 0.0f));
            Box b = t.GetChunkBoundingBoxAt(i);
            b.min.x += 1000.0f;
            b.max.x += 1000.0f;
            t.SetChunkBoundingBoxAt(i, b);
        }
        t.RebuildChunkTree();
        t.SetCollider(true);
        for (uint32_t i = 0; i < t.GetChunkCount(); ++i) s.GetDynamicsManager()->CreateTerrainStaticGeom(i);
        // The length of 1 is only a starting value; RawCast sets the real one before it collides.
        pRay = dCreateRay(nullptr, 1.0);                            // outside every space
    }
    // The ray belongs to no space, so no space would destroy it along with its own geoms. This
    // runs while the world member still exists.
    ~RayWorld( )                                                    { dGeomDestroy(pRay); }
};

// Built on the first call and shared by all benchmarks here. RunChunk makes that call before its
// loop, so building the scene is not timed.
RayWorld &World( )
{
    static RayWorld w;
    return w;
}

// The light userdata holds a handle number, not an address: it is cast back to 32 bits and looked
// up on the stack. Only the low byte of the kind is compared, and another kind, another Lua type
// or an unknown handle gives null.
Scene *SceneOf( lua_State *L )
{
    const AIStack::Handle *e = lua_islightuserdata(L, 1)
        ? World().w.pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1)))) : nullptr;
    return (e && (e->iKind & 0xFF) == AIStack::kHandleScene) ? static_cast<Scene *>(e->pPointer) : nullptr;
}

// The per-contact work of the casts: one contact per geom, the nearest kept; terrain geoms carry
// no data, collider geoms their handle
struct Nearest
{
    bool        bTerrain;
    dGeomID     pGeom = nullptr;
    dContactGeom k { };
    // Starts at the ray length and shrinks with each closer hit, so it is both the limit of the
    // cast and the best distance so far.
    dReal       fBest;
};

// Runs once for each candidate pair that dSpaceCollide2 reports. The ray may arrive as either
// argument, so the other one is taken as the geom to test.
void NearCallback( void *pData, dGeomID a, dGeomID b )
{
    Nearest &n = *static_cast<Nearest *>(pData);
    const dGeomID g = a == World().pRay ? b : a;
    // Drops geoms of the wrong kind before the costly dCollide: a collider cast skips geoms
    // without data, a terrain cast skips those that have some.
    if ((dGeomGetData(g) == nullptr) != n.bTerrain) return;
    dContactGeom k;
    // For a ray, the contact depth is the distance from its start to the hit. With a length of 20,
    // hits at 9, 7 and 8 leave 7; a hit at exactly 20 is refused, as the comparison is strict.
    if (dCollide(World().pRay, g, 1, &k, sizeof(dContactGeom)) <= 0 || !(k.depth < n.fBest)) return;
    n.pGeom = g;
    n.k = k;
    n.fBest = k.depth;
}

// Arguments are the handle, start x, y, z, direction x, y, z and length. A hit returns the geom,
// its distance and 0; a miss, or a handle that is no scene, returns nil, 0, 0. The Lua loops use
// only the first value.
int RawCast( lua_State *L, bool bTerrain )
{
    Scene *p = SceneOf(L);
    SceneDynamicsManager *m = p ? p->GetDynamicsManager() : nullptr;
    const float x = float(lua_tonumber(L, 2)), y = float(lua_tonumber(L, 3)), z = float(lua_tonumber(L, 4));
    Vector3 d(float(lua_tonumber(L, 5)), float(lua_tonumber(L, 6)), float(lua_tonumber(L, 7)));
    const float fLength = float(lua_tonumber(L, 8));
    d.Normalize();
    Nearest n { bTerrain, nullptr, { }, fLength };
    if (m)
    {
        // The one shared ray is rewritten for each cast. dGeomRaySet gives it a start and a
        // direction only, so the length needs its own call.
        dGeomRaySet(World().pRay, x, y, z, d.x, d.y, d.z);
        dGeomRaySetLength(World().pRay, fLength);
        // NearCallback asks for a single contact per geom. Without this flag, a triangle mesh
        // could answer with any triangle the ray crosses instead of the nearest.
        dGeomRaySetClosestHit(World().pRay, 1);
        // An ODE space is itself a geom, hence the cast: the ray is tested against what the space
        // contains. The callback finishes before this call returns, so n can live on the C stack.
        dSpaceCollide2(World().pRay, reinterpret_cast<dGeomID>(m->GetODESpace()), &n, NearCallback);
    }
    if (n.pGeom == nullptr) { lua_pushnil(L); lua_pushnumber(L, 0); lua_pushnumber(L, 0); return 3; }
    lua_pushlightuserdata(L, n.pGeom);
    lua_pushnumber(L, n.k.depth);
    lua_pushnumber(L, 0);
    return 3;
}

int RawCollider( lua_State *L )     { return RawCast(L, false); }
int RawChunk( lua_State *L )        { return RawCast(L, true); }

int RawTerrainHeight( lua_State *L )
{
    const Scene *p = SceneOf(L);
    const Terrain *t = p ? p->GetTerrain() : nullptr;
    float f = 0.0f;
    if (t && t->GetHeight(float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), f)) lua_pushnumber(L, f);
    else                                                                             lua_pushnil(L);
    return 1;
}

// Runs one Lua chunk per iteration, with the function under test and a scene handle as its
// arguments. If pRaw is set it is the function and pFunction is not read; otherwise pFunction is
// looked up in the script package "scene". Loading and pushing happen with the timer paused, so
// only the lua_call counts.
void RunChunk( benchmark::State &s, const char *pChunk, lua_CFunction pRaw, const char *pFunction )
{
    VelmoTest::ScriptWorld &w = World().w;
    lua_State *L = w.L();
    uint32_t iHits = 0;
    for (auto _ : s)
    {
        s.PauseTiming();
        // Comes before the new handle is made, so that the reset cannot drop the handle this
        // iteration is about to use.
        w.pStack->Reset();
        if (luaL_loadstring(L, pChunk) != 0) { s.SkipWithError("chunk"); lua_settop(L, 0); return; }
        // Both branches must leave just the chunk and the function on the stack; lua_remove takes
        // out the package table. The handle goes on top, which gives lua_call its two arguments.
        if (pRaw) lua_pushcfunction(L, pRaw);
        else { lua_getglobal(L, "scene"); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
        const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleScene, w.pScene, false);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        s.ResumeTiming();
        lua_call(L, 2, 1);
        iHits = uint32_t(lua_tonumber(L, -1));
        lua_settop(L, 0);
    }
    s.counters["hits"] = double(iHits);                          // every call hits: the two sides did the same work
    w.pStack->Reset();
}

// Each call a new cell, straight down from y 10 (colliders) or y 50 (chunks)
const char *const kColliderLoop = "local f, h = ... local n = 0 for i = 0, 9999 do local c = i - math.floor(i / 200) * 200 "
    "local o = f(h, 3 * (c - math.floor(c / 20) * 20) + 0.3, 10, 3 * math.floor(c / 20) + 0.2, 0, -1, 0, 20) if o then n = n + 1 end end return n";
// Walks the 64 chunks row by row. For i = 75, c is 11, so column 3 and row 1 give x 1053.3 and z
// 23.1, a point inside the chunk and away from its edges.
const char *const kChunkLoop = "local f, h = ... local n = 0 for i = 0, 9999 do local c = i - math.floor(i / 64) * 64 "
    "local o = f(h, 1000 + 16 * (c - math.floor(c / 8) * 8) + 5.3, 50, 16 * math.floor(c / 8) + 7.1, 0, -1, 0, 100) if o then n = n + 1 end end return n";
// Steps x through 1000.5 to 1127.5, the 128-unit width of the terrain, at a fixed z: i = 300 gives
// x 1044.5. The hits counter ends at 1,000,000 when each query finds a height.
const char *const kHeightLoop = "local f, h = ... local n = 0 for i = 1, 1000000 do if f(h, 1000 + (i - math.floor(i / 128) * 128) + 0.5, 37.25) then n = n + 1 end end return n";

// Both benchmarks of a pair get the same chunk text, so only the function called differs. Change a
// loop string and both sides change with it.
void BM_GetFirstHitCollider_Script( benchmark::State &s )          { RunChunk(s, kColliderLoop, nullptr, "getFirstHitCollider"); }
void BM_GetFirstHitCollider_SpaceCollideBaseline( benchmark::State &s ) { RunChunk(s, kColliderLoop, RawCollider, nullptr); }
void BM_GetFirstHitTerrainChunk_Script( benchmark::State &s )      { RunChunk(s, kChunkLoop, nullptr, "getFirstHitTerrainChunk"); }
void BM_GetFirstHitTerrainChunk_SpaceCollideBaseline( benchmark::State &s ) { RunChunk(s, kChunkLoop, RawChunk, nullptr); }
void BM_GetTerrainHeight_Script( benchmark::State &s )             { RunChunk(s, kHeightLoop, nullptr, "getTerrainHeight"); }
void BM_GetTerrainHeight_RawBaseline( benchmark::State &s )        { RunChunk(s, kHeightLoop, RawTerrainHeight, nullptr); }

} // namespace

// The iteration count is fixed and small because a single iteration already makes 10,000 calls, or
// 1,000,000 for the terrain height.
BENCHMARK(BM_GetFirstHitCollider_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetFirstHitCollider_SpaceCollideBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetFirstHitTerrainChunk_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetFirstHitTerrainChunk_SpaceCollideBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetTerrainHeight_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetTerrainHeight_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
