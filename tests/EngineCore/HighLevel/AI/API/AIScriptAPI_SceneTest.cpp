// Package "scene": objects, users, tags, runtime objects, events to all, dynamics and settings,
// through the Lua harness, and the queued event records, read back from the message buffer.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ObjectScriptCase.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// The world's scene holds users 0 (local) and 2 (distant); user 1 is local but elsewhere
class SceneCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // The two users are added on top of what the base prepares. UsersByIndex reads the
        // outcome: getUserCount gives 2, and index 2 is past the end although user 2 is in the
        // scene.
        ObjectScriptCaseTest::Prepare(w);
        w.pScene->AddPlayer(0);
        w.pScene->AddPlayer(2);
    }
};

// Opens a chunk with the package in S and handle 4, the scene, in h. The trailing space matters
// here and in the next three macros, because adjacent literals are joined without a separator.
#define S_ "local S, h = scene, __handle(4) "
// select('#', ...) counts nils too, so a nil result is stored as the text 'nil' and r has no
// holes. Lua cuts each call but the last in an argument list to one value, so a call with several
// results has to stand last in its add.
#define LIST "local r = { } local function add(...) for i = 1, select('#', ...) do r[#r + 1] = tostring(select(i, ...)) end end "
// A space follows the last entry too, so the expected texts of the rows that use this end in a
// space before the closing quote.
#define JOIN "local s = '' for i = 1, #r do s = s .. r[i] .. ' ' end "
// The tags go in as b, aa, c but are read back by index as b, c, aa, which is not alphabetical
// either. Object b holds 'aa' and so sits at index 2, not 1.
#define TAGGED S_ "local a, b, c = __object(0), __object(0), __object(0) S.setObjectTag(h, a, 'b') S.setObjectTag(h, b, 'aa') S.setObjectTag(h, c, 'c') "

// A row holds a name, a first chunk, a frame count, the chunk whose results are compared, the
// expected results as text and the expected log. What shows only after a frame needs the first
// chunk and a count of 1: a destroyed runtime object still counts within the same chunk, but not
// after the frame. HostileArguments stores 13 results for each of 8 values and 4 more at the end,
// so 8 * 13 + 4 = 108.
const ScriptCase aCases[] = {
    // Objects and users
    { "ObjectsInIDOrderRuntimeLast", "", 0,
      S_ "local a, b = __object(0), __object(0) local r = S.createRuntimeObject(h, '') local n = S.getObjectCount(h) "
      "local I = object.isEqualTo return n, I(S.getObjectAt(h, 0), a), I(S.getObjectAt(h, 0.9), a), I(S.getObjectAt(h, 1), b), "
      "I(S.getObjectAt(h, n - 1), r), S.getObjectAt(h, -1), S.getObjectAt(h, n), S.getObjectAt(h, 4294967296)",
      "3, true, true, true, true, nil, nil, <h:2>", "" },
    { "UsersByIndex", "", 0,
      S_ "return S.getUserCount(h), S.getUserAt(h, 0), S.getUserAt(h, 1), S.getUserAt(h, 2), S.getUserAt(h, -1), S.getName(h)",
      "2, <h:3>, <h:3>, nil, nil, \"\"", "" },
    // Tags
    { "TagsInTableOrder", "", 0,
      TAGGED "local I = object.isEqualTo return S.getTaggedObjectCount(h), S.getTaggedObjectTagAt(h, 0), S.getTaggedObjectTagAt(h, 1), "
      "S.getTaggedObjectTagAt(h, 2), S.getTaggedObjectTagAt(h, 3), S.getTaggedObjectTagAt(h, -1), I(S.getTaggedObjectAt(h, 0), a), "
      "I(S.getTaggedObjectAt(h, 2), b), S.getTaggedObjectAt(h, 3), I(S.getTaggedObject(h, 'c'), c), S.getTaggedObject(h, 'd'), "
      "S.getTaggedObject(h), S.getObjectTag(h, b)",
      "3, \"b\", \"c\", \"aa\", \"\", \"\", true, true, nil, true, nil, nil, \"aa\"", "" },
    { "TagConflictKeepsBothTags", "", 0,
      TAGGED "return S.setObjectTag(h, a, 'aa'), S.getObjectTag(h, a), S.getObjectTag(h, b), S.setObjectTag(h, a, 'b'), S.getTaggedObjectCount(h)",
      "false, \"b\", \"aa\", true, 3", "warning 1 Tag 'aa' already in use" },
    { "SecondTagReplacesTheFirst", "", 0,
      TAGGED "local r1 = S.setObjectTag(h, a, 'first') local r2 = S.getTaggedObject(h, 'b') local r3 = S.getObjectTag(h, a) "
      "return r1, r2, r3, S.setObjectTag(h, a, ''), S.getObjectTag(h, a), S.getTaggedObjectCount(h), S.setObjectTag(h, a), "
      "S.setRuntimeObjectTag(h, a, 'x'), S.getObjectTag(h, a)",
      "true, nil, \"first\", true, \"\", 2, true, true, \"x\"", "" },
    { "TagsOnlyForObjectsOfTheScene", "", 0,
      S_ "local o = __object(0, false, 7) return S.setObjectTag(h, o, 'x'), S.getObjectTag(h, o), S.getTaggedObjectCount(h), "
      "S.setObjectTag(h, nil, 'x'), S.setObjectTag(nil, __object(0), 'x'), S.setObjectTag(__handle(2), __object(0), 'x')",
      "false, \"\", 0, false, false, false", "" },
    // Runtime objects
    { "CreatedRuntimeObjects", "", 0,
      S_ "local r = S.createRuntimeObject(h, '') local q = S.createRuntimeObject(h) "
      "return r, object.isVisible(r), object.getChildCount(r), object.isEqualTo(r, q), S.getObjectCount(h), "
      "S.createRuntimeObject(h, 'NoSuchModel'), S.getObjectCount(h), S.createRuntimeObject(nil, ''), S.createRuntimeObject(__handle(3), '')",
      "<h:2>, true, 0, false, 2, nil, 2, nil, nil", "warning 0 Cannot load object model 'NoSuchModel'" },
    { "DestroyedRuntimeObjectStaysUntilTheDestructionStep", "", 0,
      S_ "local r = S.createRuntimeObject(h, '') S.setObjectTag(h, r, 't') S.destroyRuntimeObject(h, r) "
      "return S.getObjectCount(h), S.getTaggedObjectCount(h), S.getObjectAt(h, 0) ~= nil",
      "1, 0, true", "" },
    { "DestroyedRuntimeObjectIsGoneAfterTheFrame", S_ "local r = S.createRuntimeObject(h, '') S.destroyRuntimeObject(h, r)", 1,
      S_ "return S.getObjectCount(h)", "0", "" },
    { "LoadedObjectsAreNotDestroyed", S_ "local a = __object(0) S.destroyRuntimeObject(h, a) S.destroyRuntimeObject(h, nil) "
      "S.destroyRuntimeObject(nil, a)", 1,
      S_ "return S.getObjectCount(h)", "1", "" },
    { "LastSubObjectTakesTheGroupAway", "", 0,
      S_ "local g, r = S.createRuntimeObject(h, ''), S.createRuntimeObject(h, '') object.setParent(r, g, false) "
      "local k = object.isKindOf(g, 2) local n = object.getChildCount(g) S.destroyRuntimeObject(h, r) "
      "return k, n, object.getChildCount(g), object.isKindOf(g, 2), object.getParent(r)",
      "true, 1, 0, false, nil", "" },
    { "FailedCombinationLeavesNothing", "", 0,
      S_ "local r = S.createRuntimeObject(h, '') local n = S.getObjectCount(h) "
      "return S.combineRuntimeObjectsGroup(h, r), S.getObjectCount(h) == n, S.combineRuntimeObjectsGroup(h, nil), "
      "S.combineRuntimeObjectsGroup(nil, r)",
      "nil, true, nil, nil", nullptr },
    // Dynamics and settings
    { "Dynamics", "", 0,
      S_ LIST "add(S.getDynamicsTimeStep(nil), S.getDynamicsIterationsPerStep(__handle(2)), S.getDynamicsGravity(nil)) "
      "S.setDynamicsTimeStep(h, 0) add(S.getDynamicsTimeStep(h)) S.setDynamicsTimeStep(h, 0.25) add(S.getDynamicsTimeStep(h)) "
      "for _, n in ipairs({ 0, 250, -3, 5.9, '7' }) do S.setDynamicsIterationsPerStep(h, n) add(S.getDynamicsIterationsPerStep(h)) end "
      "S.setDynamicsGravity(h, 1, -2, 3.5) add(S.getDynamicsGravity(h)) S.setDynamicsGravity(h, 'x') add(S.getDynamicsGravity(h)) "
      "S.setDynamicsTimeStep(nil, 3) S.setDynamicsGravity(nil, 1, 1, 1) " JOIN "return s",
      "\"0.0083333337679505 10 0 0 0 0 0.25 1 100 100 5 7 1 -2 3.5 0 0 0 \"", "" },
    { "Pause", "", 0,
      S_ "S.setPaused(h, true) S.setPaused(h, true) local a = S.isPaused(h) S.setPaused(h) "
      "return a, S.isPaused(h), S.isPaused(nil), S.isPaused(__handle(2))",
      "true, false, false, false", "" },
    { "Thresholds", "", 0,
      S_ LIST "local names = { 'PerPixelLightingMinScreenSize', 'NormalMappingMinScreenSize', 'NormalMappingFadeScreenSize', "
      "'SpecularLightingMinScreenSize', 'SpecularLightingFadeScreenSize', 'DynamicShadowsFadeDistance', 'DynamicShadowsMaxDistance', "
      "'PotentiallyOccludedObjectMaxSize' } "
      "for i, n in ipairs(names) do add(S['get' .. n](nil)) S['set' .. n](h, i * 1.5 - 4) S['set' .. n](nil, 1) end "
      "for _, n in ipairs(names) do add(S['get' .. n](h)) end " JOIN "return s",
      "\"0 0 0 0 0 9999 9999 9999 -2.5 -1 0.5 2 3.5 5 6.5 8 \"", "" },
    { "ReverbAndSectors", "", 0,
      S_ "S.setSoundReverbLevel(h, 0.5) S.setSoundReverbLevel(nil, 1) S.sectorize(nil) "
      "return S.setSoundReverbPreset(h, 0), S.setSoundReverbPreset(h, 12.7), S.setSoundReverbPreset(h, 40), "
      "S.setSoundReverbPreset(h, -1), S.setSoundReverbPreset(nil, 3)",
      "true, true, false, false, false", "" },
    // Arguments of every kind where a scene or an object is due
    { "HostileArguments", "", 0,
      "local S = scene " LIST "for _, x in ipairs({ false, 1, 'a', { }, print, __handle(2), __handle(3), __handle(8) }) do "
      "add(S.getName(x), S.getUserCount(x), S.getUserAt(x, 0), S.getObjectCount(x), S.getObjectAt(x, 0), S.getTaggedObjectCount(x), "
      "S.getTaggedObjectAt(x, 0), S.getTaggedObjectTagAt(x, 0), S.getTaggedObject(x, 'a'), S.getObjectTag(x, x), "
      "S.setObjectTag(x, x, x), S.createRuntimeObject(x, x), S.combineRuntimeObjectsGroup(x, x)) "
      "S.destroyRuntimeObject(x, x) S.sendEventToAllUsers(x, x, x) S.sendEventToAllObjects(x, x, x) "
      "S.setDynamicsGravity(x, x, x, x) S.setPaused(x, x) S.sectorize(x) end "
      "local h = __handle(4) add(S.getTaggedObject(h, { }), S.getObjectTag(h, h), S.setObjectTag(h, h, 'a'), S.getUserAt(h, 'x') ~= nil) "
      "return #r, r[1], r[2], r[9], r[13], r[#r - 3], r[#r - 2], r[#r - 1], r[#r]",
      "108, \"\", \"0\", \"nil\", \"nil\", \"nil\", \"\", \"false\", \"true\"", "" },
    // Neutral results: ocean values without an ocean, terrain functions and rays on a scene with neither
    { "PlaceholderNeutrals", "", 0,
      S_ LIST "add(S.getOceanSurfaceColorFactor(h), S.getOceanReflectedObjectsMaxSurfaceDistance(nil), S.getTerrainStatus(h), "
      "S.getTerrainHeight(h, 0, 0)) add(S.getTerrainNormal(h, 0, 0)) add(S.launchRay(h, 0, 0, 0, 0, 0, 1, 10)) "
      "add(S.getFirstHitColliderEx(h, 0, 0, 0, 0, 0, 1, 10)) " JOIN "return s",
      "\"0 9999 -1 nil 0 1 0 false 0 0 0 0 0 0 0 nil 0 0 0 0 0 0 0 0 \"", "" },
};

VELMO_SCRIPT_CASES(SceneCaseTest, Scene, aCases)

// Events: the queued records ----------------------------------------------------------------------

// One queued record as "kind target model argc: values" (objects: the object ID as target)
std::vector<std::string> ReadRecords( const CommandBuffer &q )
{
    // A record is a length, a kind, a target, a model name, an argument count and the tagged
    // arguments. The event name is the first argument and is counted: kind 1 for object 12, model
    // Walker, event onHit with the value 1.5 reads '1 12 Walker 2: onHit 1.50'.
    std::vector<std::string> a;
    const uint8_t *p = q.GetData(), *pEnd = p + q.GetSize();
    // Builds the number from single bytes, lowest first, so alignment does not matter. It also
    // moves p on, so the order of the U32 calls must be the order of the fields.
    auto U32 = [&]( ) { uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; p += 4; return v; };
    while (p + 2 <= pEnd)
    {
        // The length leaves out its own two bytes: 0x0A 0x00 puts the next record 12 bytes on. It
        // has to be worked out before p moves.
        const uint8_t *pNext = p + 2 + (uint32_t(p[0]) | uint32_t(p[1]) << 8);
        p += 2;
        const uint8_t iKind = *p++;
        // Object records carry one more 32-bit value ahead of the object ID; it is read and
        // dropped so that the next U32 gives the target.
        if (iKind == MessageManager::kTypeObjectHandler) U32();
        std::string s = std::to_string(iKind) + " " + std::to_string(U32());
        const uint32_t iName = U32();
        // The stored length counts the closing zero, so 'Guard' has length 6 and prints 5
        // characters. The test on iName keeps a length of 0 from wrapping to a huge size; an empty
        // name leaves two spaces in a row.
        s += " " + std::string(reinterpret_cast<const char *>(p), iName ? iName - 1 : 0);
        p += iName;
        const uint8_t n = *p++;
        s += " " + std::to_string(n) + ":";
        for (uint8_t i = 0; i < n; ++i)
        {
            // The tag fixes what follows: one byte for a boolean, four for a float or a handle, a
            // length and its characters for a string. Floats are cut to four characters, so 1.5
            // prints as 1.50. An unknown tag has an unknown size, so the loop stops there with a
            // question mark.
            const uint8_t t = *p++;
            if (t == 1)      s += std::string(" ") + (*p++ ? "true" : "false");
            else if (t == 8) { float f; std::memcpy(&f, p, 4); p += 4; s += " " + std::to_string(f).substr(0, 4); }
            else if (t == 9) { const uint32_t k = U32(); s += " " + std::string(reinterpret_cast<const char *>(p), k ? k - 1 : 0); p += k; }
            else if (t == 10) s += U32() ? " <o>" : " <none>";
            else             { s += " ?"; break; }
        }
        a.push_back(s);
        // Goes by the record's own length and not by where the argument loop stopped, so an
        // unknown tag spoils one record and not those after it.
        p = pNext;
    }
    return a;
}

// Sends events from a script and compares what was queued. Three objects carry two AI instances
// each and a fourth has none, so it must never show up in the expected lists. Send empties the
// queue and the log before its call, so the records it returns, and the warnings taken after it,
// belong to that call.
class SceneEventTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        w = std::make_unique<VelmoTest::ScriptWorld>();
        o.Attach(*w);
        AIModel *pWalker = w->Model("Enemies/Walker"), *pGuard = w->Model("Guard"), *pCrowd = w->Model("Crowd");
        // Walker and Crowd handle onHit, Guard only onIdle. That separates the '*' form, which
        // needs the handler, from the named form, which queues onHit for Guard all the same.
        w->Handler(pWalker, "onHit", "...", "");
        w->Handler(pCrowd, "onHit", "...", "");
        w->Handler(pGuard, "onIdle", "", "");
        // Walker comes first on one object and second on the next, so '*' has to look past an
        // instance without the handler. The order here is also that of aIDs and of the expected
        // records.
        const std::vector<std::vector<AIModel *>> aInstances = { { pWalker, pGuard }, { pGuard, pWalker }, { pCrowd, pGuard } };
        for (const auto &a : aInstances)
        {
            Object *p = o.Make(Object::kTypeDummy);
            ASSERT_TRUE(p && p->CreateAIController());
            for (AIModel *m : a) p->GetAIController()->AddAIInstance(m);
            aIDs.push_back(std::to_string(p->GetID()));
        }
        o.Make(Object::kTypeDummy);                                 // no AI
    }
    void TearDown( ) override { o.Detach(); w.reset(); }

    std::vector<std::string> Send( const std::string &sCall )
    {
        MessageManager &m = *w->pGame->GetMessageManager();
        m.GetAIMessageBuffer().Empty(false);
        w->TakeLog();
        EXPECT_EQ(w->Call("local S, h = scene, __handle(4) " + sCall), "");
        return ReadRecords(m.GetAIMessageBuffer());
    }

    std::unique_ptr<VelmoTest::ScriptWorld> w;
    VelmoTest::ScriptObjects o;
    std::vector<std::string> aIDs;
};

TEST_F(SceneEventTest, AnyModelTakesTheInstancesWithTheHandler)
{
    // The model was made as 'Enemies/Walker' but the record carries 'Walker'. Each object gives
    // one record, for its instance with an onHit handler; Guard is passed over.
    const std::vector<std::string> e = {
        "1 " + aIDs[0] + " Walker 3: onHit 1.50 txt",
        "1 " + aIDs[1] + " Walker 3: onHit 1.50 txt",
        "1 " + aIDs[2] + " Crowd 3: onHit 1.50 txt" };
    EXPECT_EQ(Send("S.sendEventToAllObjects(h, '*', 'onHit', 1.5, 'txt')"), e);
}

TEST_F(SceneEventTest, ModelNameTakesEveryInstanceOfThatModel)
{
    const std::vector<std::string> e = {
        "1 " + aIDs[0] + " Guard 5: onHit true <none> <o> 2.00",
        "1 " + aIDs[1] + " Guard 5: onHit true <none> <o> 2.00",
        "1 " + aIDs[2] + " Guard 5: onHit true <none> <o> 2.00" };
    EXPECT_EQ(Send("S.sendEventToAllObjects(h, 'Guard', 'onHit', true, nil, __obj(1), 2)"), e);
}

TEST_F(SceneEventTest, NamesAreNeitherCompletedNorMatchedLoosely)
{
    // nil and '' are no wildcards, 'Walker' is not completed to 'Enemies/Walker', '**' is no
    // pattern, case counts, '*' needs a model with the handler, and the first argument must be a
    // scene. In each case nothing is queued.
    for (const char *p : { "S.sendEventToAllObjects(h, nil, 'onHit', 1)", "S.sendEventToAllObjects(h, '', 'onHit')",
                           "S.sendEventToAllObjects(h, 'Walker', 'onHit')", "S.sendEventToAllObjects(h, '**', 'onHit')",
                           "S.sendEventToAllObjects(h, 'guard', 'onHit')", "S.sendEventToAllObjects(h, '*', 'onNone')",
                           "S.sendEventToAllObjects(nil, '*', 'onHit')", "S.sendEventToAllObjects(__handle(2), '*', 'onHit')" })
        EXPECT_TRUE(Send(p).empty()) << p;
}

TEST_F(SceneEventTest, UnsupportedValuesAreDroppedWithAWarning)
{
    // The table, the handle that is no object and the function are left out and the other values
    // close up, so the count is 3 and not 6.
    const std::vector<std::string> e = {
        "1 " + aIDs[0] + " Walker 3: onHit 1.00 2.00",
        "1 " + aIDs[1] + " Walker 3: onHit 1.00 2.00",
        "1 " + aIDs[2] + " Crowd 3: onHit 1.00 2.00" };
    EXPECT_EQ(Send("S.sendEventToAllObjects(h, '*', 'onHit', { }, 1, __handle(3), 2, print)"), e);
    // Three bad values give three warnings, in argument order. Three objects got the event, so a
    // check for each target would have given nine.
    const std::vector<std::string> eLog = {
        "warning 5 Unsupported argument : please contact support (because it should be)",
        "warning 5 Unsupported handle argument type : only use object handles",
        "warning 5 Unsupported argument : please contact support (because it should be)" };
    EXPECT_EQ(w->TakeLog(), eLog);
}

TEST_F(SceneEventTest, UsersGetTheSceneMessageThenOnePerLocalUserInTheScene)
{
    const std::string sScene = std::to_string(w->pScene->GetID());
    // No user has been added yet, so the only record is the one for the scene itself, kind 34.
    EXPECT_EQ(Send("S.sendEventToAllUsers(h, 'Harness', 'onHit', 'x')"),
              std::vector<std::string>({ "34 " + sScene + " Harness 2: onHit x" }));
    w->pScene->AddPlayer(2);                                        // distant
    w->pScene->AddPlayer(1);
    w->pScene->AddPlayer(0);
    // Users went in as 2, 1, 0, yet the records come for 0 and then 1, so the order of adding does
    // not carry over. The distant user 2 gets no record of its own.
    EXPECT_EQ(Send("S.sendEventToAllUsers(h, nil, 'onHit', { }, 3)"),
              std::vector<std::string>({ "34 " + sScene + "  2: onHit 3.00", "17 0  2: onHit 3.00", "17 1  2: onHit 3.00" }));
    EXPECT_EQ(w->TakeLog(), std::vector<std::string>({ "warning 5 Unsupported argument : please contact support (because it should be)" }));
    EXPECT_TRUE(Send("S.sendEventToAllUsers(nil, 'Harness', 'onHit')").empty());
}

// Engine side -----------------------------------------------------------------------------------

TEST(SceneRecords, TableShape)
{
    const AIScriptAPI_Scene &p = AIScriptAPI_Scene::oInstance;
    // Asserted and not just expected, because the checks below index functions up to 168 and
    // constants up to 10, and a shorter table would be read past its end.
    ASSERT_EQ(p.GetFunctionCount(), 169u);
    ASSERT_EQ(p.GetConstantCount(), 11u);
    EXPECT_STREQ(p.GetName(), "scene");
    // Rows pin the position as well as the exact texts, down to the separator that ends the
    // parameters of row 164. A function inserted in the table shifts the later positions, and
    // these have to follow.
    const struct { uint32_t i; const char *pName, *pResults, *pParameters; bool bHidden; } aRows[] = {
        { 0,   "getName",                              "sName",    "hScene",                           false },
        { 3,   "sendEventToAllUsers",                  "",         "hScene, sAIModel, sEvent, ...",    false },
        { 10,  "setObjectTag",                         "bOK",      "hScene, hObject, sTag",            false },
        { 11,  "setRuntimeObjectTag",                  "bOK",      "hScene, hObject, sTag",            true },
        { 14,  "combineRuntimeObjectsGroup",           "hObject",  "hScene, hGroupObject",             false },
        { 121, "getColorGradingFadeTime",              "nFadeTime", "hScene",                          false },
        { 123, "getObjectAt",                          "hObject",  "hScene, nIndex",                   false },
        { 125, "getFirstHitColliderEx",                "hHitColliderObject, nHitColliderDist, nHitColliderSurfaceID, x, y, z, i, j, k",
                                                       "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength", false },
        { 164, "getPotentiallyOccludedObjectMaxSize",  "nSize",    "hScene, ",                         false },
        { 165, "setSoundReverbPreset",                 "bOK",      "hScene, kReverbPreset",            false },
        { 168, "launchRay",                            "bHit, x, y, z, i, j, k, d",
                                                       "hScene, nRayPosX, nRayPosY, nRayPosZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength", true },
    };
    for (const auto &r : aRows)
    {
        const ScriptAPIFunction *f = p.GetFunctionAt(r.i);
        SCOPED_TRACE(r.pName);
        EXPECT_STREQ(f->pName, r.pName);
        EXPECT_STREQ(f->pResultNames, r.pResults);
        EXPECT_STREQ(f->pParameterNames, r.pParameters);
        EXPECT_EQ(f->bHidden != 0, r.bHidden);
    }
    // Rows 11 and 168 are the two hidden ones, so the total also shows that no function left out
    // of the rows is hidden.
    uint32_t iHidden = 0;
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        EXPECT_STREQ(p.GetFunctionAt(i)->pNote, "");
        iHidden += p.GetFunctionAt(i)->bHidden != 0;
    }
    EXPECT_EQ(iHidden, 2u);
    // setRuntimeObjectTag is a second name for setObjectTag: both entries point to one callback,
    // so changing it changes both.
    EXPECT_EQ(p.GetFunctionAt(10)->pFunction, p.GetFunctionAt(11)->pFunction);
    const char *const aConstants[] = { "kAddressingModeClamp", "kAddressingModeRepeat", "kFilteringModeNearest",
        "kFilteringModeBilinear", "kFilteringModeTrilinear", "kSkyBoxFaceFront", "kSkyBoxFaceRight", "kSkyBoxFaceBack",
        "kSkyBoxFaceLeft", "kSkyBoxFaceTop", "kSkyBoxFaceBottom" };
    // Numbering starts again with each group, and Clamp is 1 while Repeat is 0, so the values do
    // not simply follow the order of the names.
    const float aValues[] = { 1, 0, 0, 1, 2, 0, 1, 2, 3, 4, 5 };
    for (uint32_t i = 0; i < 11; ++i)
    {
        EXPECT_STREQ(p.GetConstantAt(i)->pName, aConstants[i]);
        EXPECT_EQ(p.GetConstantAt(i)->uValue.fNumber, aValues[i]);
        EXPECT_EQ(p.GetConstantAt(i)->bHidden, 0u);
    }
}

TEST(SceneSettings, SamePresetDoesNotCallTheDevice)
{
    VelmoTest::ScriptWorld w;
    w.oAudio.Take();
    EXPECT_EQ(w.Call("return scene.setSoundReverbPreset(__handle(4), 0), scene.setSoundReverbPreset(__handle(4), 7), "
                     "scene.setSoundReverbPreset(__handle(4), 7), scene.setSoundReverbPreset(__handle(4), 41)"),
              "true, true, true, false");
    // Preset 0 is already set and the second 7 repeats the first, so both return true without a
    // device call. 41 does reach the device and is refused only after that.
    EXPECT_EQ(w.oAudio.Take(), std::vector<std::string>({ "preset 7", "preset 41" }));
}

TEST(SceneRuntimeObjects, FailedCombinationLeavesNoRuntimeObject)
{
    VelmoTest::ScriptWorld w;
    const uint32_t n = w.pGame->GetRuntimeObjectCount();
    EXPECT_EQ(w.Call("local h = scene.createRuntimeObject(__handle(4), '') return scene.combineRuntimeObjectsGroup(__handle(4), h)"), "nil");
    // The one object more is the one the script made; the failed combination leaves no group
    // behind in the game or in the scene.
    EXPECT_EQ(w.pGame->GetRuntimeObjectCount(), n + 1);
    EXPECT_EQ(w.pScene->GetObjectCount(), 1u);
}

// A model found by name gives its copy; the lookup's reference goes back, as when the game makes one
TEST(SceneRuntimeObjects, ModelCopyKeepsNoLookupReference)
{
    VelmoTest::ScriptWorld w;
    ObjectModel *m = Kernel::GetInstance()->GetObjectModelFactory()->CreateObjectModel(Object::kTypeGroup);
    ASSERT_NE(m, nullptr);
    m->SetName(String("Props/Crate"));
    // Read before any object uses the model, so that the object made directly shows how many
    // references one object takes. The test then needs no fixed number.
    const uint32_t iBefore = m->GetRefCount();
    Object *pDirect = w.pGame->CreateRuntimeObject(m, Object::kRuntimeIDFlag);
    ASSERT_NE(pDirect, nullptr);
    const uint32_t iPerObject = m->GetRefCount() - iBefore;
    EXPECT_EQ(w.Call("local r = scene.createRuntimeObject(__handle(4), 'Props/Crate') "
                     "return object.isKindOf(r, 2), object.isVisible(r), object.isEqualTo(scene.getObjectAt(__handle(4), 0), r)"),
              "true, false, true");
    // If an object takes one reference, a count of 1 must end at 3; a lookup reference that was
    // kept would make it 4.
    EXPECT_EQ(m->GetRefCount(), iBefore + 2 * iPerObject);
    w.pGame->DestroyRuntimeObject(pDirect->GetID(), false, true);
    m->Release();
}

} // namespace
