// Package "scene" through its native callbacks: ray casts and terrain on the scene of the Lua ray
// tests, users, tags and runtime objects, dynamics and thresholds, every callback on no scene, and
// parity with the Lua binding (the same edits leave equal scenes, the same events queue the same
// bytes).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"
#include "support/SceneRayFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

// Calls the native callbacks of package "scene" by name and compares their printed results with
// expected text, while setters are mostly checked on the engine objects they change. The fixture
// attaches the object helper to the harness and builds the ray scene before each test; every
// native call is made inside w.Within, and FirstResultObject reads the results the latest call
// left behind. The short helpers here build the argument values. The last two tests run the same
// work once as Lua text and once through the callbacks, then compare the two scenes or the two
// message queues.
VLMX::AIVariable N( float f )           { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
VLMX::AIVariable T( const char *p )     { VLMX::AIVariable v; v.SetStringValue(p); return v; }
VLMX::AIVariable B( bool b )            { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
VLMX::AIVariable Nil( )                 { return VLMX::AIVariable(); }

class AIScriptAPI_SceneNativeTest : public ::testing::Test
{
protected:
    // The objects are attached before the scene is filled, and both steps need the harness, which
    // is ready by then because it is a member.
    void SetUp( ) override      { oObjects.Attach(w); oWorld.Build(w); }
    void TearDown( ) override   { oObjects.Detach(); }

    std::string I( const char *pName, const std::vector<VLMX::AIVariable> &a ) { return w.Invoke(pName, a); }
    VLMX::AIVariable S( )                       { return w.MakeHandle(AIStack::kHandleScene, w.pScene); }
    VLMX::AIVariable O( Object *p )             { return w.MakeHandle(AIStack::kHandleObject, p); }
    Object *Tagged( const char *p ) const       { return w.pScene->GetTaggedObject(String(p)); }
    Object *FirstResultObject( ) const          { return static_cast<Object *>(NativeArgs(1, w.aInvoked).ReadHandle(0, AIStack::kHandleObject)); }
    // The scene, then the numbers
    std::vector<VLMX::AIVariable> Args( const std::vector<float> &a )
    {
        // The scene handle always goes first, as the callbacks expect: { 44, 4 } becomes scene,
        // 44, 4.
        std::vector<VLMX::AIVariable> v = { S() };
        for (float f : a) v.push_back(N(f));
        return v;
    }

    // Declared first, so it is destroyed last and outlives the two helpers that were handed a
    // reference to it.
    NativeCallHarness           w;
    VelmoTest::ScriptObjects    oObjects;
    VelmoTest::SceneRayWorld    oWorld;
};

const float kNaN = std::nanf("");

TEST_F(AIScriptAPI_SceneNativeTest, RayCasts)
{
    // Arguments are origin, direction, length and then IDs; a null pTag marks a miss. Directions
    // are normalised: (0, -3, 0) still gives distance 5. IDs keep their low 8 bits: 263 is 7, 256
    // is 0 and -1 is 255, so the range 8 to 265 means 8 to 9 and finds "far" past "crate". A range
    // with its ends swapped finds nothing. A collider ray with negative length runs backwards,
    // while a sensor ray with negative length misses even from inside. Zero length misses
    // colliders but hits a sensor that holds the origin.
    const struct { const char *pName; std::vector<float> aArgs; const char *pResults, *pTag; } aRows[] = {
        { "scene.getFirstHitCollider",            { 0.2f, 10, 0.3f, 0, -1, 0, 20 },      "<h:2>, 5, 0", "up0" },
        { "scene.getFirstHitCollider",            { 10.2f, 10, 0.3f, 0, -1, 0, 20 },     "<h:2>, 5, 0", "up10" },
        { "scene.getFirstHitCollider",            { 0.2f, 10, 0.3f, 0, 1, 0, -20 },      "<h:2>, 5, 0", "up0" },     // backwards
        { "scene.getFirstHitCollider",            { 0.2f, 10, 0.3f, 0, 0, 0, 20 },       "nil, 0, 0", nullptr },
        { "scene.getFirstHitCollider",            { 0.2f, 10, 0.3f, 0, -1, 0, 0 },       "nil, 0, 0", nullptr },
        { "scene.getFirstHitCollider",            { 0.2f, 10, 0.3f, 0, -1, 0, 4.99f },   "nil, 0, 0", nullptr },
        { "scene.getFirstHitCollider",            { 0.2f, 10, 0.3f, 0, -1, 0, kNaN },    "nil, 0, 0", nullptr },
        { "scene.getFirstHitColliderEx",          { 0.2f, 10, 0.3f, 0, -3, 0, 20 },      "<h:2>, 5, 0, 0.200000003, 5, 0.300000012, -0, 1, -0", "up0" },
        { "scene.getFirstHitColliderEx",          { 0.2f, 10, 0.3f, 0, 0, 0, 20 },       "nil, 0, 0, 0, 0, 0, 0, 0, 0", nullptr },
        { "scene.getFirstHitColliderWithID",      { 0.2f, 10, 0.3f, 0, -1, 0, 20, 7 },   "<h:2>, 10", "low0" },
        { "scene.getFirstHitColliderWithID",      { 0.2f, 10, 0.3f, 0, -1, 0, 20, 256 }, "<h:2>, 5", "up0" },
        { "scene.getFirstHitColliderWithID",      { 0.2f, 10, 0.3f, 0, -1, 0, 20, 3 },   "nil, 0", nullptr },
        { "scene.getFirstHitColliderWithIDEx",    { 0.2f, 10, 0.3f, 0, -1, 0, 20, 263 }, "<h:2>, 10, 0.200000003, 0, 0.300000012, -0, 1, -0", "low0" },
        { "scene.getFirstHitColliderWithIDEx",    { 0.2f, 10, 0.3f, 0, -1, 0, 20, 3 },   "nil, 0, 0, 0, 0, 0, 0, 0", nullptr },
        { "scene.getFirstHitSensor",              { 20, 0, 10, 0, 0, -1, 100 },          "<h:2>, 9, 255", "ball" },
        { "scene.getFirstHitSensor",              { 20, 0, 10, 0, 0, -1, 9 },            "<h:2>, 9, 255", "ball" },  // just within
        { "scene.getFirstHitSensor",              { 20, 0, 10, 0, 0, -1, 8.99f },        "nil, 0, 0", nullptr },     // just past
        { "scene.getFirstHitSensor",              { 20, 0, 10, 0, 0, -1, -1 },           "nil, 0, 0", nullptr },
        { "scene.getFirstHitSensor",              { 20, 0.5f, 0, 0, 0, -1, 0 },          "<h:2>, 0, 255", "ball" },  // from inside
        { "scene.getFirstHitSensor",              { 20, 0.5f, 0, 0, 0, -1, -0.5f },      "nil, 0, 0", nullptr },
        { "scene.getFirstHitSensorWithID",        { 20, 0, 10, 0, 0, -1, 100, -1 },      "<h:2>, 9", "ball" },
        { "scene.getFirstHitSensorWithID",        { 20, 0, 10, 0, 0, -1, 100, 263 },     "<h:2>, 14", "crate" },
        { "scene.getFirstHitSensorWithID",        { 20, 0, 10, 0, 0, -1, 100, 8 },       "nil, 0", nullptr },
        { "scene.getFirstHitSensorWithIDInRange", { 20, 0, 10, 0, 0, -1, 100, 7, 9 },    "<h:2>, 14, 7", "crate" },
        { "scene.getFirstHitSensorWithIDInRange", { 20, 0, 10, 0, 0, -1, 100, 8, 265 },  "<h:2>, 19, 9", "far" },
        { "scene.getFirstHitSensorWithIDInRange", { 20, 0, 10, 0, 0, -1, 100, 9, 7 },    "nil, 0, 0", nullptr },
        { "scene.getFirstHitTerrainChunk",        { 44, 10, 4, 0, -1, 0, 20 },           "0, 8.5, 0", nullptr },
        { "scene.getFirstHitTerrainChunk",        { 44, 10, 4, 0, -1, 0, 8.4f },         "nil, 0, 0", nullptr },
        { "scene.getFirstHitTerrainChunk",        { 44, 10, 4, 0, -1, 0, -20 },          "nil, 0, 0", nullptr },
        { "scene.getFirstHitTerrainChunk",        { 44, 10, 4, 0, 0, 0, 20 },            "nil, 0, 0", nullptr },
    };
    w.Within([&]( )
    {
        for (const auto &r : aRows)
        {
            // Many rows share a callback name, so the expected text is added to the trace to tell
            // which row failed.
            SCOPED_TRACE(std::string(r.pName) + " " + r.pResults);
            EXPECT_EQ(I(r.pName, Args(r.aArgs)), r.pResults);
            // Rows that hit differ only by distance in the text, "<h:2>" being the same for every
            // object, so the handle is also compared with the object under the tag.
            if (r.pTag) { EXPECT_EQ(FirstResultObject(), Tagged(r.pTag)); }
        }
    });
}

TEST_F(AIScriptAPI_SceneNativeTest, TerrainQueriesAndSetters)
{
    // Taken by reference before the calls, so the same terrain the setters change can be read
    // again after them.
    Terrain &t = *w.pScene->GetTerrain();
    w.Within([&]( )
    {
        // Agrees with the chunk cast in the table above at the same point: from y 10 the ray
        // travels 8.5, which leaves a height of 1.5.
        EXPECT_EQ(I("scene.getTerrainHeight", Args({ 44, 4 })), "1.5");
        // The far corner still belongs to the terrain, while x 48.01 on the next line is already
        // outside and gives nil instead of a height.
        EXPECT_EQ(I("scene.getTerrainHeight", Args({ 48, 8 })), "2");
        EXPECT_EQ(I("scene.getTerrainHeight", Args({ 48.01f, 4 })), "nil");
        // x 49 lies off the terrain, where the normal falls back to straight up; the next line
        // shows that a point on the slope does not get this fallback.
        EXPECT_EQ(I("scene.getTerrainNormal", Args({ 49, 4 })), "0, 1, 0");
        EXPECT_NE(I("scene.getTerrainNormal", Args({ 44, 4 })), "0, 1, 0");
        EXPECT_EQ(I("scene.getTerrainVegetationLayerCount", Args({ })), "2");
        // Switched off and on again, so a setter that ignores its flag fails one of the two
        // checks.
        I("scene.setTerrainVegetationLayerVisible", { S(), N(1), B(false) });
        EXPECT_FALSE(t.IsVegetationLayerEnabledAt(1));
        I("scene.setTerrainVegetationLayerVisible", { S(), N(1), B(true) });
        EXPECT_TRUE(t.IsVegetationLayerEnabledAt(1));
        // With two layers, 2 is the first index past the end and -1 is below the start. Both must
        // be ignored, leaving the two real layers enabled.
        for (float i : { 2.0f, -1.0f }) I("scene.setTerrainVegetationLayerVisible", { S(), N(i), B(false) });
        EXPECT_TRUE(t.IsVegetationLayerEnabledAt(0) && t.IsVegetationLayerEnabledAt(1));
        // The instance count loses its fraction: 123.7 is stored as 123.
        I("scene.setTerrainVegetationLayerMaxVisibleInstances", Args({ 0, 123.7f }));
        // The mode is cut to 8 bits: 258 - 256 = 2. The terrain's own mode on the next line gets
        // there from below, as -254 + 256 = 2.
        I("scene.setTerrainVegetationLayerTextureFilteringMode", Args({ 1, 258 }));
        I("scene.setTerrainTextureFilteringMode", Args({ -254 }));
        // 0.125 has an exact float form, so the check after the calls can ask for equality.
        I("scene.setTerrainLODSwitchThreshold", Args({ 0.125f }));
    });
    // Read from the engine rather than through getters of the package, so a setter that stores
    // into the wrong layer or field shows up.
    EXPECT_EQ(t.GetVegetationLayerMaxVisibleAnchorsAt(0), 123u);
    EXPECT_EQ(t.GetVegetationLayerGrassTextureFilteringModeAt(1), 2u);
    EXPECT_EQ(t.GetTextureFilteringMode(), 2u);
    EXPECT_EQ(t.GetNodeScreenSizeThreshold(), 0.125f);
}

// Every callback on a handle that names no scene: the member table's defaults, fixed result counts
TEST_F(AIScriptAPI_SceneNativeTest, NoSceneGivesTheDefaults)
{
    // An empty expected text means that the callback returns no result at all, which differs from
    // returning nil. The counts matter to scripts that unpack several values: a miss of
    // scene.getFirstHitColliderEx still gives nine results.
    const struct { const char *pName, *pResults; } aRows[] = {
        { "scene.getName", "\"\"" }, { "scene.getUserCount", "0" }, { "scene.getUserAt", "nil" }, { "scene.getObjectCount", "0" },
        { "scene.getObjectAt", "nil" }, { "scene.getTaggedObjectCount", "0" }, { "scene.getTaggedObjectAt", "nil" },
        { "scene.getTaggedObjectTagAt", "\"\"" }, { "scene.getTaggedObject", "nil" }, { "scene.getObjectTag", "\"\"" },
        { "scene.setObjectTag", "false" }, { "scene.setRuntimeObjectTag", "false" }, { "scene.createRuntimeObject", "nil" },
        { "scene.destroyRuntimeObject", "" }, { "scene.combineRuntimeObjectsGroup", "nil" }, { "scene.sendEventToAllUsers", "" },
        { "scene.sendEventToAllObjects", "" },
        { "scene.getFirstHitCollider", "nil, 0, 0" }, { "scene.getFirstHitColliderEx", "nil, 0, 0, 0, 0, 0, 0, 0, 0" },
        { "scene.getFirstHitColliderWithID", "nil, 0" }, { "scene.getFirstHitColliderWithIDEx", "nil, 0, 0, 0, 0, 0, 0, 0" },
        { "scene.getFirstHitSensor", "nil, 0, 0" }, { "scene.getFirstHitSensorWithID", "nil, 0" },
        { "scene.getFirstHitSensorWithIDInRange", "nil, 0, 0" }, { "scene.getFirstHitTerrainChunk", "nil, 0, 0" },
        { "scene.getTerrainHeight", "nil" }, { "scene.getTerrainNormal", "0, 1, 0" }, { "scene.getTerrainStatus", "-1" },
        { "scene.setTerrainTextureFilteringMode", "" }, { "scene.setTerrainLODSwitchThreshold", "" },
        { "scene.setTerrainVegetationLayerVisible", "" }, { "scene.getTerrainVegetationLayerCount", "0" },
        { "scene.getDynamicsTimeStep", "0.00833333377" }, { "scene.getDynamicsIterationsPerStep", "10" },
        { "scene.getDynamicsGravity", "0, 0, 0" }, { "scene.isPaused", "false" }, { "scene.setPaused", "" },
        { "scene.getPerPixelLightingMinScreenSize", "0" }, { "scene.getSpecularLightingFadeScreenSize", "0" },
        { "scene.getDynamicShadowsFadeDistance", "9999" }, { "scene.getDynamicShadowsMaxDistance", "9999" },
        { "scene.getPotentiallyOccludedObjectMaxSize", "9999" }, { "scene.sectorize", "" },
    };
    // The object is made before the log is cleared, so that entries from its creation cannot fail
    // the empty log check at the end.
    Object *p = oObjects.Make(0);
    w.TakeLog();
    w.Within([&]( )
    {
        // Five ways to name no scene: nil, a number, a string, and handles of two other types. All
        // rows get the same nine numbers after it; as a ray they point down at the plate "up0", so
        // the nil of the collider casts comes from the missing scene and not from a ray that hits
        // nothing.
        for (const VLMX::AIVariable &x : { Nil(), N(1), T("scene"), O(p), w.MakeHandle(AIStack::kHandleUser, w.pUser) })
            for (const auto &r : aRows)
                EXPECT_EQ(I(r.pName, { x, N(0.2f), N(10), N(0.3f), N(0), N(-1), N(0), N(20), N(0), N(255) }), r.pResults) << r.pName;
    });
    // An unresolved scene is passed over silently: no callback in the table writes a warning.
    EXPECT_EQ(w.TakeLog(), std::vector<std::string>());
}

TEST_F(AIScriptAPI_SceneNativeTest, UsersObjectsTagsAndRuntimeObjects)
{
    // User 0 exists and 7 does not, which separates the count of players from the players that can
    // be resolved.
    w.pScene->AddPlayer(0);
    w.pScene->AddPlayer(7);                                         // no such user
    // Two objects of this scene and one made outside it, which the tag functions must refuse.
    Object *a = oObjects.Make(0), *b = oObjects.Make(0), *pElsewhere = oObjects.Make(0, false, 9);
    // Drops whatever the set-up logged, since the log is compared as a whole at the end.
    w.TakeLog();
    w.Within([&]( )
    {
        // Both players count, even the one with no user behind it, so a script that loops up to
        // this count must expect nil from scene.getUserAt.
        EXPECT_EQ(I("scene.getUserCount", { S() }), "2");
        // Index 0 gives a user handle, index 1 is the player with no user, and -1 is out of range;
        // the three results are joined without separators.
        EXPECT_EQ(I("scene.getUserAt", { S(), N(0) }) + I("scene.getUserAt", { S(), N(1) })
                  + I("scene.getUserAt", { S(), N(-1) }), "<h:3>nilnil");
        EXPECT_EQ(I("scene.setObjectTag", { S(), O(a), T("hero") }), "true");
        // Giving an object the tag it already has succeeds and logs nothing.
        EXPECT_EQ(I("scene.setRuntimeObjectTag", { S(), O(a), T("hero") }), "true");
        // A tag names one object at most: the second object is refused with a warning, the first
        // keeps the tag and b stays untagged, as the next checks show.
        EXPECT_EQ(I("scene.setObjectTag", { S(), O(b), T("hero") }), "false");
        // Refused like a tag in use, but without a warning.
        EXPECT_EQ(I("scene.setObjectTag", { S(), O(pElsewhere), T("x") }), "false");
        EXPECT_EQ(I("scene.getObjectTag", { S(), O(a) }) + I("scene.getObjectTag", { S(), O(b) }), "\"hero\"\"\"");
        EXPECT_EQ(I("scene.getTaggedObject", { S(), T("hero") }), "<h:2>");
        EXPECT_EQ(FirstResultObject(), a);
        const std::string sCount = I("scene.getTaggedObjectCount", { S() });
        EXPECT_EQ(I("scene.getTaggedObjectTagAt", { S(), N(-1) }) + I("scene.getTaggedObjectAt", { S(), T(sCount.c_str()) }), "\"\"nil");
        // A nil tag asks for removal, and removing from an object that has no tag still reports
        // success.
        EXPECT_EQ(I("scene.setObjectTag", { S(), O(b), Nil() }), "true");  // untagged: nothing to remove

        // The same boundary check for objects. The count is also kept to measure the growth after
        // a runtime object is created.
        const std::string sObjects = I("scene.getObjectCount", { S() });
        EXPECT_EQ(I("scene.getObjectAt", { S(), T(sObjects.c_str()) }) + I("scene.getObjectAt", { S(), N(-1) }), "nilnil");
        // An empty model name is accepted and gives an object, unlike the unknown name further
        // down.
        EXPECT_EQ(I("scene.createRuntimeObject", { S(), T("") }), "<h:2>");
        Object *r = FirstResultObject();
        // Inside the lambda a failed assertion leaves only the lambda, so the log check after it
        // still runs.
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->IsRuntime() && r->IsVisible());
        EXPECT_EQ(I("scene.getObjectCount", { S() }), std::to_string(std::stoi(sObjects) + 1));
        // A model that cannot be loaded gives nil and the second of the two warnings expected
        // below.
        EXPECT_EQ(I("scene.createRuntimeObject", { S(), T("NoSuchModel") }), "nil");
        EXPECT_EQ(I("scene.combineRuntimeObjectsGroup", { S(), O(r) }), "nil");  // not a group
        // Tagged just before it is destroyed, so the lookup that follows proves that the tag goes
        // away with the object.
        I("scene.setObjectTag", { S(), O(r), T("temp") });
        I("scene.destroyRuntimeObject", { S(), O(r) });
        // b was not created at runtime, so the call is ignored without a log entry.
        I("scene.destroyRuntimeObject", { S(), O(b) });         // not a runtime object
        EXPECT_EQ(I("scene.getTaggedObject", { S(), T("temp") }), "nil");
    });
    // Exactly these two entries in this order. Any warning from the repeated tag, the foreign
    // object, the failed combine or the ignored destroy would break the match.
    EXPECT_EQ(w.TakeLog(), std::vector<std::string>({ "warning 1 Tag 'hero' already in use", "warning 0 Cannot load object model 'NoSuchModel'" }));
}

TEST_F(AIScriptAPI_SceneNativeTest, DynamicsPauseAndThresholds)
{
    const SceneDynamicsManager &m = *w.pScene->GetDynamicsManager();
    w.Within([&]( )
    {
        // The stored count stays within 1 to 100, and fractions are dropped: 7.9 gives 7. A
        // negative input lands on the upper limit, not the lower one, as a value wrapped to
        // unsigned would: -3 gives 100.
        const struct { float fIn; uint32_t iOut; } aIterations[] = { { 0, 1 }, { 500, 100 }, { -3, 100 }, { 7.9f, 7 }, { 100, 100 } };
        for (const auto &c : aIterations)
        {
            I("scene.setDynamicsIterationsPerStep", Args({ c.fIn }));
            EXPECT_EQ(m.GetIterationsPerStep(), c.iOut) << c.fIn;
        }
        // Unlike the iteration count, the time step is not limited: even a negative value is
        // stored and read back.
        I("scene.setDynamicsTimeStep", Args({ -0.5f }));
        EXPECT_EQ(I("scene.getDynamicsTimeStep", { S() }), "-0.5");
        I("scene.setDynamicsGravity", Args({ 1, -2, 3.5f }));
        EXPECT_EQ(I("scene.getDynamicsGravity", { S() }), "1, -2, 3.5");
        // Both states are set and read, so neither can pass merely by being the initial one.
        I("scene.setPaused", { S(), B(true) });
        EXPECT_EQ(I("scene.isPaused", { S() }), "true");
        I("scene.setPaused", { S(), B(false) });
        EXPECT_EQ(I("scene.isPaused", { S() }), "false");
        // Thresholds are stored as given, with no lower bound: -7 comes back as -7.
        I("scene.setDynamicShadowsMaxDistance", Args({ -7 }));
        I("scene.setNormalMappingFadeScreenSize", Args({ 2.5f }));
        EXPECT_EQ(I("scene.getDynamicShadowsMaxDistance", { S() }) + " " + I("scene.getNormalMappingFadeScreenSize", { S() }), "-7 2.5");
        // launchRay is a function of the Lua table alone, so looking it up among the native
        // callbacks must give null.
        EXPECT_EQ(NativeCallHarness::Find("scene.launchRay"), nullptr);
    });
    // The engine keeps these two values under other names than the script functions use; this ties
    // each function to its field.
    EXPECT_EQ(w.pScene->GetShadowClipDistance(), -7.0f);
    EXPECT_EQ(w.pScene->GetFadeNormalMappingScreenSize(), 2.5f);
}

// The same edits through both bindings on two scenes leave them equal
TEST_F(AIScriptAPI_SceneNativeTest, ParityWithTheLuaBinding)
{
    // A scene is given up through Release and not deleted. Holding it in a unique_ptr makes that
    // happen even when an assertion ends the test early.
    struct Releaser { void operator()( Scene *p ) const { p->Release(); } };
    std::unique_ptr<Scene, Releaser> pHeld(Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr));
    Scene *pOther = pHeld.get();
    ASSERT_NE(pOther, nullptr);
    std::vector<Object *> aOwn, aOther;
    for (int i = 0; i < 3; ++i)
    {
        // Objects are made in pairs, so equal positions in the two lists stand for the same object
        // in both scenes. The Lua text below also relies on these being the first three made, as
        // __obj counts from 1.
        aOwn.push_back(oObjects.Make(0));
        aOther.push_back(pOther->CreateObject(Object::kTypeDummy));
    }
    // Deliberately out of alphabetical order, so that the lookups are tested on tags that do not
    // arrive sorted.
    const char *const aTags[] = { "b", "aa", "c" };
    std::string sLua = "local S, h = scene, __handle(4) ";
    for (int i = 0; i < 3; ++i) sLua += "S.setObjectTag(h, __obj(" + std::to_string(i + 1) + "), '" + aTags[i] + "') ";
    // After the plain tags come a refused one ('b' is taken by the first object) and an empty one
    // that removes 'c', so both bindings must also agree on failure and removal.
    sLua += "S.setObjectTag(h, __obj(2), 'b') S.setObjectTag(h, __obj(3), '') S.setDynamicsIterationsPerStep(h, -3) "
            "S.setDynamicsTimeStep(h, 0.02) S.setDynamicsGravity(h, 0, -3, 1) S.setSpecularLightingMinScreenSize(h, 0.75) "
            "S.setPotentiallyOccludedObjectMaxSize(h, 12)";
    EXPECT_EQ(w.Call(sLua), "");
    w.Within([&]( )
    {
        // S() would name the harness scene, so the second scene needs its own handle for the same
        // edits.
        const VLMX::AIVariable h = w.MakeHandle(AIStack::kHandleScene, pOther);
        for (int i = 0; i < 3; ++i) I("scene.setObjectTag", { h, O(aOther[i]), T(aTags[i]) });
        I("scene.setObjectTag", { h, O(aOther[1]), T("b") });
        I("scene.setObjectTag", { h, O(aOther[2]), T("") });
        I("scene.setDynamicsIterationsPerStep", { h, N(-3) });
        // Lua starts from 0.02 as a double and this line from a float; both must end as the same
        // stored float, because the steps are compared for equality below.
        I("scene.setDynamicsTimeStep", { h, N(0.02f) });
        I("scene.setDynamicsGravity", { h, N(0), N(-3), N(1) });
        I("scene.setSpecularLightingMinScreenSize", { h, N(0.75f) });
        I("scene.setPotentiallyOccludedObjectMaxSize", { h, N(12) });
    });
    const Scene &A = *w.pScene, &B = *pOther;                      // A also holds the ray scene's tags
    // Both scenes end with two of the new tags, "b" and "aa"; the other seven in A were there from
    // the fixture.
    EXPECT_EQ(A.GetTaggedObjectCount(), B.GetTaggedObjectCount() + 7);
    // The scenes hold different objects, so pointers cannot be compared across them. Positions
    // can, and -1 stands for a null or unlisted object.
    const auto IndexOf = []( const Object *p, const std::vector<Object *> &a ) { for (size_t k = 0; k < a.size(); ++k) if (a[k] == p) return int(k); return -1; };
    for (const char *pTag : { "aa", "b", "c" })
        EXPECT_EQ(IndexOf(A.GetTaggedObject(String(pTag)), aOwn), IndexOf(B.GetTaggedObject(String(pTag)), aOther)) << pTag;
    // Agreement alone would also hold if both bindings were wrong in the same way, so the expected
    // owners are spelled out for one scene.
    EXPECT_EQ(IndexOf(B.GetTaggedObject(String("b")), aOther), 0);     // in use: the second object keeps "aa"
    EXPECT_EQ(IndexOf(B.GetTaggedObject(String("aa")), aOther), 1);
    EXPECT_EQ(B.GetTaggedObject(String("c")), nullptr);                 // removed by the empty tag
    const SceneDynamicsManager &a = *A.GetDynamicsManager(), &b = *B.GetDynamicsManager();
    EXPECT_EQ(a.GetIterationsPerStep(), b.GetIterationsPerStep());
    EXPECT_EQ(a.GetFixedTimeStep(), b.GetFixedTimeStep());
    EXPECT_TRUE(a.GetGlobalGravity().x == b.GetGlobalGravity().x && a.GetGlobalGravity().y == b.GetGlobalGravity().y && a.GetGlobalGravity().z == b.GetGlobalGravity().z);
    EXPECT_EQ(A.GetClipSpecularLightingScreenSize(), B.GetClipSpecularLightingScreenSize());
    EXPECT_EQ(A.GetPotentiallyOccludedObjectMaxSize(), B.GetPotentiallyOccludedObjectMaxSize());
    // Pins the shared result of -3 to the upper limit, for the same reason as the tag checks
    // above.
    EXPECT_EQ(a.GetIterationsPerStep(), 100u);
}

// The same event through both bindings queues the same bytes and logs the same warnings
TEST_F(AIScriptAPI_SceneNativeTest, EventsQueueWhatTheLuaBindingQueues)
{
    // The players are added out of numeric order, and both bindings must walk them in the same way
    // to produce equal bytes.
    w.pScene->AddPlayer(1);
    w.pScene->AddPlayer(0);
    w.pScene->AddPlayer(2);
    MessageManager &m = *w.pGame->GetMessageManager();
    // Copies the queue with its explicit size, so zero bytes inside the messages do not cut the
    // comparison short.
    const auto Bytes = [&m]( ) { const CommandBuffer &q = m.GetAIMessageBuffer(); return std::string(reinterpret_cast<const char *>(q.GetData()), q.GetSize()); };
    // The queue and the log are both emptied first, so each holds only what the next two sends
    // add.
    m.GetAIMessageBuffer().Empty(false);
    w.TakeLog();
    // The arguments cover a number, a string, a boolean, a handle and nil. The handle names a
    // user, which events do not carry, and that is what produces the warning checked at the end.
    EXPECT_EQ(w.Call("local S, h = scene, __handle(4) S.sendEventToAllUsers(h, 'Harness', 'onHit', 1.5, 'x', true, __handle(3), nil) "
                     "S.sendEventToAllObjects(h, '*', 'onHit', 2)"), "");
    // Saved before the queue is emptied, as the native calls write into the same buffer.
    const std::string sLua = Bytes();
    const std::vector<std::string> aLuaLog = w.TakeLog();
    m.GetAIMessageBuffer().Empty(false);
    w.Within([&]( )
    {
        // The values and their order must mirror the Lua call exactly, or the bytes differ for
        // reasons that have nothing to do with the bindings.
        I("scene.sendEventToAllUsers", { S(), T("Harness"), T("onHit"), N(1.5f), T("x"), B(true), w.MakeHandle(AIStack::kHandleUser, w.pUser), Nil() });
        I("scene.sendEventToAllObjects", { S(), T("*"), T("onHit"), N(2) });
    });
    // Without this, two bindings that both queue nothing would count as equal.
    EXPECT_FALSE(sLua.empty());
    EXPECT_EQ(Bytes(), sLua);
    EXPECT_EQ(w.TakeLog(), aLuaLog);
    // One entry although three players were added: the unsupported argument is reported once per
    // call, not once per receiver.
    EXPECT_EQ(aLuaLog, std::vector<std::string>({ "warning 5 Unsupported handle argument type : only use object handles" }));
    // Leaves no test events in the queue for code that runs later.
    m.GetAIMessageBuffer().Empty(false);
}

} // namespace
