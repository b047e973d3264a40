// Package "scene": ray casts at colliders, sensors and terrain chunks and the terrain functions,
// through the Lua harness on a scene built in code; then a scene file with a collider terrain:
// chunk grids, heights and casts agree at every grid vertex, a body comes to rest on the ground,
// and the terrain functions read it through Lua.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ObjectScriptCase.h"
#include "support/ResourceSandbox.h"
#include "support/SceneFileWriter.h"
#include "support/SceneRayFixture.h"
#include "support/TerrainChunkFixture.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Checks ray casts and terrain functions against scenes whose geometry is known in advance. The
// first part is a table of Lua snippets whose printed results are compared with fixed text, run on
// the ray scene that Prepare builds; two further tests check the terrain setters and a scene with
// no terrain. The second part saves a generated terrain into a block, writes it into a scene file
// in a sandbox, loads that scene and compares height maps, height queries, casts and a falling box
// with each other. Lua reaches the loaded scene through __loaded, which hands out a handle to the
// shared pLoadedScene.
class SceneRayCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // The base class prepares the script world first; the ray scene is then built into it.
        ObjectScriptCaseTest::Prepare(w);
        oWorld.Build(w);
    }
    VelmoTest::SceneRayWorld oWorld;
};

// I(handle, tag): the handle names the tagged object
#define S_ "local S, h = scene, __handle(4) local function I(o, t) return o ~= nil and object.isEqualTo(o, S.getTaggedObject(h, t)) end "
// Collects results as text. select('#', ...) also counts nil values, so a miss is recorded as
// "nil" and does not shorten the list, and a call placed last in add(...) contributes all its
// results.
#define LIST "local r = { } local function add(...) for i = 1, select('#', ...) do r[#r + 1] = tostring(select(i, ...)) end end "
// Puts a blank after every item, the last included, which is why the expected strings end in one.
#define JOIN "local s = '' for i = 1, #r do s = s .. r[i] .. ' ' end "
// Origin and direction only, so each case can add its own length and IDs.
#define DOWN0 "0.2, 10, 0.3, 0, -1, 0"                              // onto the plates at x 0
#define SENSE "20, 0, 10, 0, 0, -1"                                 // along -Z onto the sensors
#define GROUND "44, 10, 4, 0, -1, 0"                                // onto the terrain chunk

// Lua prints floats here as doubles with 14 digits, so 0.2 comes back as 0.20000000298023. Adding
// 0 to a normal's component turns -0 into 0, and math.abs accepts either facing. 0/0 supplies a
// NaN length: colliders miss with it, while a sensor around the origin is still hit.
// UnresolvedScenes collects 31 values for each wrong argument and compares each value with the one
// 31 places later, so all kinds must give the same results; only the first 31 are then printed.
// Changing the calls in that loop means changing this 31 as well.
const ScriptCase aCases[] = {
    // Colliders
    { "NearestColliderInEitherOrder", "", 0,
      S_ "local a, d, i = S.getFirstHitCollider(h, " DOWN0 ", 20) local b, e, k = S.getFirstHitCollider(h, 10.2, 10, 0.3, 0, -1, 0, 20) "
      "return I(a, 'up0'), d, i, I(b, 'up10'), e, k",
      "true, 5, 0, true, 5, 0", "" },
    { "DirectionIsNormalisedAndExRowsGivePointAndNormal", "", 0,
      S_ LIST "local o, d, i, x, y, z, ni, nj, nk = S.getFirstHitColliderEx(h, 0.2, 10, 0.3, 0, -3, 0, 20) "
      "add(I(o, 'up0'), d, i, x, y, z, ni + 0, math.abs(nj), nk + 0) "
      "local b, px, py, pz, qi, qj, qk, q = S.launchRay(h, 0.2, 10, 0.3, 0, -0.5, 0, 20) add(b, px, py, pz, qi + 0, math.abs(qj), qk + 0, q) "
      JOIN "return s",
      "\"true 5 0 0.20000000298023 5 0.30000001192093 0 1 0 true 0.20000000298023 5 0.30000001192093 0 1 0 5 \"", "" },
    { "LengthsAndDirections", "", 0,
      S_ LIST "add(S.getFirstHitCollider(h, 0.2, 10, 0.3, 0, 0, 0, 20)) add(S.getFirstHitCollider(h, 0.2, 10, 0.3, 0, 1e-6, 0, 20)) "
      "add(S.getFirstHitCollider(h, " DOWN0 ", 0)) add(S.getFirstHitCollider(h, " DOWN0 ", 0/0)) "
      "add(S.getFirstHitCollider(h, " DOWN0 ", 4.99)) local o, d = S.getFirstHitCollider(h, " DOWN0 ", 5.01) add(I(o, 'up0'), d) "
      "o, d = S.getFirstHitCollider(h, 0.2, 10, 0.3, 0, 1, 0, -20) add(I(o, 'up0'), d) "
      "add(S.launchRay(h, 0.2, 10, 0.3, 0, 0, 0, 20)) " JOIN "return s",
      "\"nil 0 0 nil 0 0 nil 0 0 nil 0 0 nil 0 0 true 5 true 5 false 0 0 0 0 0 0 0 \"", "" },
    { "SurfaceIDs", "", 0,
      S_ LIST "local o, d = S.getFirstHitColliderWithID(h, " DOWN0 ", 20, 7) add(I(o, 'low0'), d) "
      "o, d = S.getFirstHitColliderWithID(h, " DOWN0 ", 20, 263.9) add(I(o, 'low0'), d) "
      "o, d = S.getFirstHitColliderWithID(h, " DOWN0 ", 20, 256) add(I(o, 'up0'), d) "
      "add(S.getFirstHitColliderWithID(h, " DOWN0 ", 20, 3)) add(S.getFirstHitColliderWithIDEx(h, " DOWN0 ", 20, -253)) "
      "local q, e, x, y, z = S.getFirstHitColliderWithIDEx(h, " DOWN0 ", 20, 7) add(I(q, 'low0'), e, y) "
      "local _, _, id = S.getFirstHitCollider(h, 0.2, -10, 0.3, 0, 1, 0, 20) add(id) " JOIN "return s",
      "\"true 10 true 10 true 5 nil 0 nil 0 0 0 0 0 0 0 true 10 0 7 \"", "" },
    { "DisabledColliderIsPassed", "", 0,
      S_ "collider.setAlwaysDisabled(S.getTaggedObject(h, 'up0'), true) local o, d, i = S.getFirstHitCollider(h, " DOWN0 ", 20) "
      "local b = S.launchRay(h, " DOWN0 ", 4) return I(o, 'low0'), d, i, b",
      "true, 10, 7, false", "" },
    // Sensors
    { "FirstSensorOnTheRay", "", 0,
      S_ LIST "local o, d, i = S.getFirstHitSensor(h, " SENSE ", 100) add(I(o, 'ball'), d, i) "
      "o, d, i = S.getFirstHitSensor(h, " SENSE ", 9) add(I(o, 'ball'), d, i) add(S.getFirstHitSensor(h, " SENSE ", 8.99)) "
      "add(S.getFirstHitSensor(h, " SENSE ", -1)) add(S.getFirstHitSensor(h, 20, 0, 10, 0, 0, 0, 100)) "
      "o, d, i = S.getFirstHitSensor(h, 20, 0, 10, 0, 0, -1e-3, 100) add(I(o, 'ball'), d, i) " JOIN "return s",
      "\"true 9 255 true 9 255 nil 0 0 nil 0 0 nil 0 0 true 9 255 \"", "" },
    { "SensorIDsAndRanges", "", 0,
      S_ LIST "local o, d = S.getFirstHitSensorWithID(h, " SENSE ", 100, -1) add(I(o, 'ball'), d) "
      "o, d = S.getFirstHitSensorWithID(h, " SENSE ", 100, 263) add(I(o, 'crate'), d) add(S.getFirstHitSensorWithID(h, " SENSE ", 100, 8)) "
      "local i o, d, i = S.getFirstHitSensorWithIDInRange(h, " SENSE ", 100, 7, 9) add(I(o, 'crate'), d, i) "
      "o, d, i = S.getFirstHitSensorWithIDInRange(h, " SENSE ", 100, 8, 265) add(I(o, 'far'), d, i) "
      "add(S.getFirstHitSensorWithIDInRange(h, " SENSE ", 100, 9, 7)) add(S.getFirstHitSensorWithIDInRange(h, " SENSE ", 18.9, 8, 9)) "
      JOIN "return s",
      "\"true 9 true 14 nil 0 true 14 7 true 19 9 nil 0 0 nil 0 0 \"", "" },
    { "RayFromInsideASphereSensor", "", 0,
      S_ LIST "for _, n in ipairs({ 0, 5, 0/0 }) do local o, d, i = S.getFirstHitSensor(h, 20, 0.5, 0, 0, 0, -1, n) add(I(o, 'ball'), d, i) end "
      "add(S.getFirstHitSensor(h, 20, 0.5, 0, 0, 0, -1, -0.5)) " JOIN "return s",
      "\"true 0 255 true 0 255 true 0 255 nil 0 0 \"", "" },
    // Terrain chunks and functions
    { "ChunkCasts", "", 0,
      S_ LIST "add(S.getFirstHitTerrainChunk(h, " GROUND ", 20)) add(S.getFirstHitTerrainChunk(h, " GROUND ", 8.51)) "
      "add(S.getFirstHitTerrainChunk(h, " GROUND ", 8.4)) add(S.getFirstHitTerrainChunk(h, " GROUND ", -20)) "
      "add(S.getFirstHitTerrainChunk(h, 44, 10, 4, 0, 0, 0, 20)) add(S.getFirstHitTerrainChunk(h, 50, 10, 4, 0, -1, 0, 20)) "
      "add(S.getFirstHitTerrainChunk(h, 41.3, -5, 2.6, 0, 2, 0, 20)) " JOIN "return s",
      "\"0 8.5 0 0 8.5 0 nil 0 0 nil 0 0 nil 0 0 nil 0 0 0 6.1624999046326 0 \"", "" },
    { "TerrainHeightAndNormal", "", 0,
      S_ LIST "add(S.getTerrainHeight(h, 44, 4), S.getTerrainHeight(h, 40, 0), S.getTerrainHeight(h, 48, 8), S.getTerrainHeight(h, 42, '7'), "
      "S.getTerrainHeight(h, 48.01, 4), S.getTerrainHeight(h, 44, -0.01), S.getTerrainHeight(h, 0/0, 4)) "
      "local i, j, k = S.getTerrainNormal(h, 44, 4) add(i < -0.1, j < 0.99 and j > 0.9, k) add(S.getTerrainNormal(h, 49, 4)) "
      "add(S.getTerrainVegetationLayerCount(h), S.getTerrainStatus(h) >= 0) " JOIN "return s",
      "\"1.5 1 2 1.25 nil nil nil true true 0 0 1 0 2 true \"", "" },
    // Arguments of every kind where a scene is due: the miss and neutral results
    { "UnresolvedScenes", "", 0,
      "local S = scene " LIST "for _, x in ipairs({ false, 1, 'a', { }, __handle(2), __handle(3), __handle(8) }) do "
      "add(S.getFirstHitCollider(x, 0.2, 10, 0.3, 0, -1, 0, 20)) add(S.getFirstHitColliderWithIDEx(x, 0.2, 10, 0.3, 0, -1, 0, 20, 7)) "
      "add(S.getFirstHitSensorWithIDInRange(x, 20, 0, 10, 0, 0, -1, 100, 0, 255)) add(S.getFirstHitTerrainChunk(x, 44, 10, 4, 0, -1, 0, 20)) "
      "add(S.launchRay(x, 0.2, 10, 0.3, 0, -1, 0, 20)) add(S.getTerrainHeight(x, 44, 4)) add(S.getTerrainNormal(x, 44, 4)) "
      "add(S.getTerrainStatus(x), S.getTerrainVegetationLayerCount(x)) S.setTerrainLODSwitchThreshold(x, 3) "
      "S.setTerrainVegetationLayerVisible(x, 0, false) end "
      "for i = 1, #r - 31 do if r[i] ~= r[i + 31] then return 'differs at', i end end "
      "for i = 32, #r do r[i] = nil end " JOIN "return #r, s",
      "31, \"nil 0 0 nil 0 0 0 0 0 0 0 nil 0 0 nil 0 0 false 0 0 0 0 0 0 0 nil 0 1 0 -1 0 \"", "" },
};

VELMO_SCRIPT_CASES(SceneRayCaseTest, SceneRay, aCases)

// Setters reach the terrain; layer indexes are unsigned and checked against the count
TEST(SceneTerrainSetters, StoreTheirValuesOnlyForLayersInRange)
{
    // Declared before the ray scene, so it is destroyed after it.
    VelmoTest::ScriptWorld w;
    VelmoTest::SceneRayWorld oWorld;
    oWorld.Build(w);
    Terrain &t = *w.pScene->GetTerrain();
    // The values of layer 0 are remembered before the script runs, as the check for bad indexes is
    // that they have not moved.
    const uint32_t iAnchors = t.GetVegetationLayerMaxVisibleAnchorsAt(0);
    const uint8_t iFiltering = t.GetVegetationLayerGrassTextureFilteringModeAt(0);
    // Gives layer 1 a mode that differs from the expected 1, so the final check can pass only if
    // the script wrote it.
    t.SetVegetationLayerGrassTextureFilteringModeAt(1, 9);
    // The first calls use valid layers with awkward values: nil counts as false and index 1.5
    // means layer 1. The loop then tries indexes that must be ignored: 2 and 2.9 are just past the
    // two layers, -1 is below them and 1e10 is far too large.
    EXPECT_EQ(w.Call("local S, h = scene, __handle(4) S.setTerrainTextureFilteringMode(h, 258) S.setTerrainLODSwitchThreshold(h, -2.5) "
                     "S.setTerrainVegetationLayerMaxVisibleInstances(h, 1, 77.9) S.setTerrainVegetationLayerVisible(h, 0, nil) "
                     "S.setTerrainVegetationLayerTextureFilteringMode(h, 1.5, 513) "
                     "for _, i in ipairs({ 2, -1, 2.9, 1e10 }) do S.setTerrainVegetationLayerVisible(h, i, false) "
                     "S.setTerrainVegetationLayerMaxVisibleInstances(h, i, 5) S.setTerrainVegetationLayerTextureFilteringMode(h, i, 0) end"), "");
    // 258 keeps its low 8 bits: 258 - 256 = 2.
    EXPECT_EQ(t.GetTextureFilteringMode(), 2u);
    EXPECT_EQ(t.GetNodeScreenSizeThreshold(), -2.5f);
    // The chunk tree keeps its own copy of the threshold, so the setter has to reach both. The
    // negative value passes through unchanged.
    EXPECT_EQ(t.GetChunkTree()->GetNodeScreenSizeThreshold(), -2.5f);
    // 77.9 loses its fraction. It also shows that the 5 sent with the bad indexes did not land on
    // this layer.
    EXPECT_EQ(t.GetVegetationLayerMaxVisibleAnchorsAt(1), 77u);
    EXPECT_FALSE(t.IsVegetationLayerEnabledAt(0));
    // No valid call hides layer 1, so it would be off only if one of the bad indexes had been
    // taken for it.
    EXPECT_TRUE(t.IsVegetationLayerEnabledAt(1));
    // 513 - 2 * 256 = 1, written to layer 1 through index 1.5.
    EXPECT_EQ(t.GetVegetationLayerGrassTextureFilteringModeAt(1), 1u);
    // 2, -1 and 1e10 name no layer: layer 0 keeps its defaults
    EXPECT_EQ(t.GetVegetationLayerMaxVisibleAnchorsAt(0), iAnchors);
    EXPECT_EQ(t.GetVegetationLayerGrassTextureFilteringModeAt(0), iFiltering);
}

TEST(SceneTerrainSetters, SceneWithoutTerrainGivesTheNeutrals)
{
    // No ray scene is built into this world, so its scene has no terrain.
    VelmoTest::ScriptWorld w;
    // The setters must simply do nothing. The normal is first stored in three locals because Lua
    // cuts a call in the middle of a return list to one value; the chunk cast stands last and so
    // gives all three of its results.
    EXPECT_EQ(w.Call("local S, h = scene, __handle(4) S.setTerrainLODSwitchThreshold(h, 3) S.setTerrainVegetationLayerVisible(h, 0, true) "
                     "local a, b, c = S.getTerrainNormal(h, 0, 0) "
                     "return S.getTerrainHeight(h, 0, 0), a, b, c, S.getTerrainStatus(h), "
                     "S.getTerrainVegetationLayerCount(h), S.getFirstHitTerrainChunk(h, 0, 10, 0, 0, -1, 0, 20)"),
              "nil, 0, 1, 0, -1, 0, nil, 0, 0");
}

// ------------------------------------------------------------------------------------------------
// A scene file with a collider terrain

std::string TerrainBlock( Terrain &t )
{
    // Saves the terrain through a File and returns the written bytes, which can then be placed
    // inside a scene file.
    File f;
    f.OpenForSave("", true);
    t.Save(f);
    // Built with an explicit length, since the block is binary and may hold zero bytes. The copy
    // has to be made before the file is discarded.
    std::string s(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
    f.Discard();
    return s;
}

// Heights that differ along the two map coordinates (c along Z, r along X) and between chunks
float Asymmetric( uint32_t i, uint8_t c, uint8_t r )  { return float(i) * 0.5f + 0.25f * float(c) + 1.5f * float(r) - 0.125f * float(c * r); }

// Kept outside the fixture because the Lua function below is a plain function with no access to
// fixture members. Load and TearDown manage its reference.
Scene *pLoadedScene = nullptr;
// Gives scripts a handle to the scene loaded last, where __handle(4) would name the scene of the
// script world. The returned 1 tells Lua that one value was pushed.
int LoadedSceneHandle( lua_State *L )
{
    ScriptAPICall::PushHandle(L, AIStack::kHandleScene, pLoadedScene);
    return 1;
}

class SceneTerrainFileTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The script world comes first and the sandbox second; TearDown takes them down in the
        // opposite order.
        w = std::make_unique<VelmoTest::ScriptWorld>();
        pBox = std::make_unique<VelmoTest::ResourceSandbox>(Kernel::kModeClient);
        lua_register(w->L(), "__loaded", LoadedSceneHandle);
    }
    void TearDown( ) override
    {
        // The scene goes before the sandbox and the script world it was loaded under.
        if (pLoadedScene) pLoadedScene->Release();
        // The pointer outlives the fixture, so without this the next test would release the same
        // scene again.
        pLoadedScene = nullptr;
        pBox.reset();
        w.reset();
    }
    // The scene "Level" from a file whose terrain is an nx x nz grid of 16-unit chunks, 5 x 5 heights
    Scene *Load( uint32_t nx, uint32_t nz, bool bCollider, float (*fHeight)( uint32_t, uint8_t, uint8_t ) = Asymmetric )
    {
        std::string sBlock;
        {
            // The terrain lives only in this block: from here on just its saved bytes are used,
            // and the scene has to rebuild everything from them.
            Terrain t;
            EXPECT_TRUE(AddTestGrid(t, nx, nz, 16.0f, 5, fHeight));
            t.SetCollider(bCollider);
            // Saving changes the terrain itself, so the result of this first save is dropped and
            // the second one writes the settled heights.
            TerrainBlock(t);                                        // borders unified, heights rounded
            sBlock = TerrainBlock(t);
        }
        VelmoTest::SceneFileWriter::Values v;
        v.bTerrain = true;
        v.sTerrainBlock = sBlock;
        // The file must be in the sandbox before the scene is asked for by name.
        pBox->Tree().AddFile("Scenes/Level.scn", VelmoTest::SceneFileWriter::File(42, v).String());
        // The grid test calls Load twice under the same scene name, so the earlier scene is
        // released before the next is created.
        if (pLoadedScene) pLoadedScene->Release();
        pLoadedScene = Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String("Level"));
        // These are EXPECT checks because ASSERT cannot be used in a function that returns a
        // value. Callers therefore test the returned pointer themselves.
        EXPECT_NE(pLoadedScene, nullptr);
        EXPECT_TRUE(pLoadedScene && pLoadedScene->Load());
        return pLoadedScene;
    }

    std::unique_ptr<VelmoTest::ScriptWorld> w;
    std::unique_ptr<VelmoTest::ResourceSandbox> pBox;
};

// At every grid vertex the chunk cast and the height query give the height of the map of a chunk
// owning that vertex (borders are shared; the corner of four chunks keeps pairwise averages), and
// inside a chunk exactly its map's: a transposed axis in either shows with these heights. The
// chunk cast names the chunk that holds its hit point.
TEST_F(SceneTerrainFileTest, ChunkGridsHeightsAndCastsAgreeAtEveryVertex)
{
    // One chunk has no shared borders; 2 x 2 chunks add shared edges and a corner where four
    // chunks meet.
    for (uint32_t n : { 1u, 2u })
    {
        SCOPED_TRACE(n);
        Scene *s = Load(n, n, true);
        ASSERT_NE(s, nullptr);
        const Terrain &t = *s->GetTerrain();
        ASSERT_EQ(t.GetChunkCount(), n * n);
        // One collision grid per chunk, which the casts below depend on.
        ASSERT_EQ(s->GetDynamicsManager()->GetTerrainStaticGeomCount(), n * n);
        const float fEnd = 16.0f * float(n);
        // Five heights per chunk make four steps of 4 units, and neighbours share their border
        // row. For n = 2 that is 9 vertices a side over 32 units, 81 in all.
        for (uint32_t k = 0; k < 4 * n + 1; ++k)                     // along Z
            for (uint32_t j = 0; j < 4 * n + 1; ++j)                 // along X
            {
                const float x = 4.0f * float(j), z = 4.0f * float(k);
                std::vector<float> aOwners;                         // the heights of the maps holding the vertex
                std::vector<uint32_t> aChunks;
                for (uint32_t cz = 0; cz < n; ++cz)
                    for (uint32_t cx = 0; cx < n; ++cx)
                        if (j >= 4 * cx && j <= 4 * cx + 4 && k >= 4 * cz && k <= 4 * cz + 4)
                        {
                            aChunks.push_back(cx + n * cz);
                            // The map takes its Z step first and its X step second, both counted
                            // from the chunk's own corner. Swapping them would read a different
                            // height, because the height function is not symmetric.
                            aOwners.push_back(t.GetChunkGeometryMapAt(cx + n * cz)->GetHeight(uint8_t(k - 4 * cz), uint8_t(j - 4 * cx)));
                        }
                // Accepts the height of any owner, since the maps may differ slightly where they
                // meet. The query gets a tight tolerance and the cast a wider one.
                const auto IsOwnerHeight = [&]( float f, float fTolerance ) {
                    for (float h : aOwners) if (std::fabs(h - f) <= fTolerance) return true;
                    return false;
                };
                float fQuery = 0.0f;
                ASSERT_TRUE(t.GetHeight(x, z, fQuery));
                EXPECT_TRUE(IsOwnerHeight(fQuery, 1e-4f)) << x << ", " << z << ": " << fQuery;
                // A hair inside the outer edges, where the grid ends
                AIScriptAPI_Scene::RayArguments r;
                // Only outer vertices move, x 0 becoming 0.001 for example. The steepest rise
                // along X is 1.5 over 4 units, so the shift changes the height by less than
                // 0.0004, far below the tolerance of 0.01.
                r.vOrigin = Vector3(std::fmin(std::fmax(x, 0.001f), fEnd - 0.001f), 50.0f, std::fmin(std::fmax(z, 0.001f), fEnd - 0.001f));
                r.vDirection = Vector3(0.0f, -1.0f, 0.0f);
                // From y 50 the ray reaches down to y -50, well past the heights used here, which
                // lie between 0 and 7.5.
                r.fLength = 100.0f;
                AIScriptAPI_Scene::RayHit h;
                // Calls the C++ function behind the binding, which gives the hit point and chunk
                // as fields to check.
                ASSERT_TRUE(AIScriptAPI_Scene::GetFirstHitTerrainChunk(s, r, h)) << x << ", " << z;
                // The ray points straight down from y 50, so the height of the hit is 50 minus the
                // distance.
                EXPECT_TRUE(IsOwnerHeight(50.0f - h.fDistance, 0.01f)) << x << ", " << z << ": " << 50.0f - h.fDistance;
                EXPECT_NE(std::find(aChunks.begin(), aChunks.end(), h.iChunk), aChunks.end()) << x << ", " << z;
                EXPECT_EQ(h.iID, 0u);
                // On a shared vertex the query and the cast may answer from different owners, so
                // the stricter checks are limited to vertices with a single one.
                if (aChunks.size() != 1) continue;
                // With one owner there is only one right height, so cast and query must agree
                // directly.
                EXPECT_NEAR(50.0f - h.fDistance, fQuery, 0.01f) << x << ", " << z;
                uint32_t iContaining = 0;
                // Looks the chunk up again from the hit point, a second route to the index that
                // the cast reported.
                ASSERT_TRUE(t.GetContainingChunk(iContaining, h.vPoint, true));
                EXPECT_EQ(h.iChunk, iContaining) << x << ", " << z;
            }
    }
}

TEST_F(SceneTerrainFileTest, TerrainWithoutTheColliderFlagHasNoGrids)
{
    // Two chunks in a row, saved with the collider flag off.
    Scene *s = Load(2, 1, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetTerrain()->GetChunkCount(), 2u);
    // The chunks are loaded all the same; only their collision grids are missing.
    EXPECT_EQ(s->GetDynamicsManager()->GetTerrainStaticGeomCount(), 0u);
    // The ray passes through the middle of the first chunk, so the miss is due to the missing
    // grids and not to the position.
    EXPECT_EQ(w->Call("return scene.getFirstHitTerrainChunk(__loaded(), 8, 50, 8, 0, -1, 0, 100)"), "nil, 0, 0");
}

// A box of side 0.5 dropped over a level chunk rests on it, its centre half a side above the ground
TEST_F(SceneTerrainFileTest, DroppedBoxComesToRestOnTheGround)
{
    // The same height everywhere, so the resting place does not depend on where the box lands. The
    // lambda captures nothing and can therefore be passed as a plain function pointer.
    Scene *s = Load(2, 2, true, []( uint32_t, uint8_t, uint8_t ) { return 2.5f; });
    ASSERT_NE(s, nullptr);
    Object *p = s->CreateObject(Object::kTypeDummy);
    // Over the second chunk along X, away from the chunk borders and from the grid vertices, which
    // lie at multiples of 4.
    p->GetTransform().SetTranslation(Vector3(21.0f, 10.0f, 11.0f), Transform::kGlobalSpace);
    p->Update(true);
    ASSERT_TRUE(p->CreateDYNController());
    DYNController &c = *p->GetDYNController();
    c.CreateBoxBody(Vector3(0.5f));
    c.EnableDynamics(true);
    c.EnableCollisions(true);
    // 240 frames of 1/60 make four seconds of simulated time, in which the box has to fall 7.25
    // units, from 10 to 2.75, and settle.
    for (int i = 0; i < 240; ++i) s->GetDynamicsManager()->RunOneFrame(1.0f / 60.0f);
    const Vector3 v = p->GetTransform().GetTranslation(Transform::kGlobalSpace);
    EXPECT_NEAR(v.y, 2.5f + 0.25f, 0.01f);
    // Level ground must not push the box sideways, so x and z stay where it was dropped.
    EXPECT_NEAR(v.x, 21.0f, 0.01f);
    EXPECT_NEAR(v.z, 11.0f, 0.01f);
    // The right height alone could be a moment of passing through; a speed near zero shows that
    // the box has come to rest.
    EXPECT_LT(c.GetLinearVelocity().Length(), 0.05f);
}

TEST_F(SceneTerrainFileTest, TerrainFunctionsReadTheLoadedTerrainThroughLua)
{
    Scene *s = Load(2, 2, true);
    ASSERT_NE(s, nullptr);
    float fHeight = 0.0f;
    // The height read in C++ is the reference for the Lua results that follow.
    ASSERT_TRUE(s->GetTerrain()->GetHeight(20.0f, 6.0f, fHeight));
    // x 20 is in the second chunk along X and z 6 in the first row, so the chunk index is 1 + 2 *
    // 0 = 1. x 33 lies past the 32 units of the grid and gives nil. The heights are compared with
    // a tolerance because std::to_string keeps only six decimals, and the cast gets a wider one.
    EXPECT_EQ(w->Call("local S, h = scene, __loaded() local y = S.getTerrainHeight(h, 20, 6) "
                      "local c, d = S.getFirstHitTerrainChunk(h, 20, 50, 6, 0, -1, 0, 100) "
                      "return math.abs(y - " + std::to_string(fHeight) + ") < 1e-4, c, math.abs(50 - d - y) < 0.02, "
                      "S.getTerrainHeight(h, 33, 6), S.getTerrainVegetationLayerCount(h)"),
              "true, 1, true, nil, 0");
}

} // namespace
