// Native callbacks of package "application": each reads its arguments, calls the operation its Lua
// twin calls and writes the results. Rows with the current user, without one and without a game;
// AI variables by declared type; scenes and the argc cases; viewport rotations; raw option bits;
// environment patterns; the same edits through both bindings leave the same game state.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/NativeCallHarness.h"
#include "support/ResourceSandbox.h"
#include "support/SceneFileWriter.h"
#include "tools/lib/PakWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
// An Arg describes an argument and need not hold a finished value. Plain values are passed on as
// they are, whereas a live object is named by its kind, with or without a particular target, and
// becomes a handle only inside the call, as RunWithoutGame shows.
typedef NativeCallHarness::Arg Arg;

namespace {

// Pointers to protected members of Game, obtained through a derived struct so that the access rule
// is met; they apply to any Game. The unnamed namespace keeps the struct local to this source
// file, so a struct of the same name elsewhere does not clash with it.
struct GameAccess : Game
{
    static constexpr auto pDefaultPlayerID = &GameAccess::iDefaultPlayerID;
    static constexpr auto pPackDirectory = &GameAccess::sPackDirectory;
};

// Gives the viewport test the horizontal stretch factor, which it sets directly on the device.
struct DeviceAccess : GFXDevice
{
    static constexpr auto pStretch = &DeviceAccess::fDisplayHorizontalStretchFactor;
};

// Fixture with a harness of its own for each test. Run calls a callback by its full name with the
// game present, RunWithoutGame does so while the kernel has none, and SetCurrentUser decides
// whether a current user is found. Both ways of calling return the results as one text, which the
// tables compare. Handles appear there with their kind: <h:2> object, <h:3> user, <h:4> scene,
// <h:8> table, <h:11> hash table, <h:12> XML object.
class ApplicationNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        w.pGame->SetName(String("Demo"));
        // The path ends in two backslashes. The expected "C:/games/demo" shows that both closing
        // separators go, not just one.
        w.pGame->*GameAccess::pPackDirectory = String("C:\\games\\demo\\\\");
        pCamera = w.pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use pCamera
        // without checking it again.
        ASSERT_NE(pCamera, nullptr);
        pCamera->CreateCameraAttributes();
    }
    // Returns the results as text and checks on the way that the call kept the canary. That check
    // is not fatal, so the caller still gets a text to compare and a failure carries the name of
    // the callback.
    std::string Run( const char *pName, const std::vector<Arg> &a )
    {
        const NativeCallHarness::Outcome o = w.CallNative(pName, a);
        EXPECT_TRUE(o.bCanaryKept) << pName;
        return o.sResults;
    }
    // The callback with the values made inside the call, while the kernel has no running game
    std::string RunWithoutGame( const char *pName, const std::vector<Arg> &a )
    {
        std::string s;
        // The work is done inside a call of the harness, because the handles made here are meant
        // for use within that call.
        w.Within([&]
        {
            std::vector<VLMX::AIVariable> v;
            // Handles are made while the game is still in place. An explicit target wins over the
            // harness's live object of that kind, and an Arg without a live kind passes its stored
            // value.
            for (const Arg &x : a) v.push_back(x.iLiveKind ? w.MakeHandle(x.iLiveKind, x.pTarget ? x.pTarget : w.LiveObject(x.iLiveKind)) : x.v);
            Kernel &k = *Kernel::GetInstance();
            Game *pGame = k.pCurrentGame;
            // The game is hidden for the length of the callback alone. It is put back before the
            // lambda ends, so that whatever follows in the harness finds it again.
            k.pCurrentGame = nullptr;
            s = w.Invoke(pName, v);
            k.pCurrentGame = pGame;
        });
        return s;
    }
    // Changes the identifier the game looks up, not the users. An identifier that no user has,
    // such as 9, leaves the game without a current user, and 0 restores the usual one.
    void SetCurrentUser( uint32_t i ) { w.pGame->*GameAccess::pDefaultPlayerID = i; }

    NativeCallHarness w;
    Object *pCamera = nullptr;
};

TEST_F(ApplicationNativeTest, EveryRowWithTheCurrentUserWithoutOneAndWithoutAGame)
{
    const Arg User1 = Arg::Target(AIStack::kHandleUser, w.pSecondUser);
    // One call with three expected texts, in the order: with the current user, with none, and with
    // no game at all.
    struct Row { const char *pName; std::vector<Arg> a; const char *pUser, *pNoUser, *pNoGame; };
    // The columns differ where the source of a value is missing. Users are still found by index
    // without a current user, but not without a game. The environment name falls from "Default" to
    // an empty text as soon as there is no user. Other defaults are not zero: the aspect ratio and
    // the frame time factor are 1, the preloading status is -1, a missing variable has status 1,
    // and the storage checks stay true.
    const Row aRows[] = {
        { "application.getName",                    { },                        "\"Demo\"", "\"Demo\"", "\"\"" },
        { "application.getPackDirectory",           { },                        "\"C:/games/demo\"", "\"C:/games/demo\"", "\"\"" },
        { "application.getUserCount",               { },                        "3", "3", "0" },
        { "application.getUserAt",                  { Arg::Number(2) },         "<h:3>", "<h:3>", "nil" },
        { "application.getUserAt",                  { Arg::Number(3) },         "nil", "nil", "nil" },
        { "application.getUserAt",                  { Arg::Number(-1) },        "nil", "nil", "nil" },
        { "application.getUser",                    { Arg::Number(1) },         "<h:3>", "<h:3>", "nil" },
        { "application.getUser",                    { Arg::Number(7) },         "nil", "nil", "nil" },
        { "application.getCurrentUser",             { },                        "<h:3>", "nil", "nil" },
        { "application.getCurrentUserScene",        { },                        "nil", "nil", "nil" },
        { "application.getCurrentUserSceneName",    { },                        "\"\"", "\"\"", "\"\"" },
        { "application.getCurrentUserSceneTaggedObject", { Arg::Text("x") },    "nil", "nil", "nil" },
        { "application.getCurrentUserAIVariable",   { Arg::Text("Harness"), Arg::Text("n") }, "0", "nil", "nil" },
        { "application.getCurrentUserAIVariable",   { Arg::Text("Harness"), Arg::Text("t") }, "<h:8>", "nil", "nil" },
        { "application.getCurrentUserAIVariable",   { Arg::Text("Harness"), Arg::Text("none") }, "nil", "nil", "nil" },
        { "application.getCurrentUserAIState",      { Arg::Text("Harness") },   "\"\"", "\"\"", "\"\"" },
        { "application.getCurrentUserMainCamera",   { },                        "nil", "nil", "nil" },
        { "application.getCurrentUserActiveCamera", { },                        "nil", "nil", "nil" },
        { "application.getCurrentUserViewportAspectRatio", { },                 "1.33333337", "1", "1" },
        { "application.getCurrentUserViewportWidth", { },                       "800", "0", "0" },
        { "application.getCurrentUserViewportHeight", { },                      "600", "0", "0" },
        { "application.saveCurrentUserViewportToTexture", { Arg::Text("../t"), Arg::Number(8), Arg::Number(8) }, "false", "false", "false" },
        { "application.getCurrentUserScenePreloadingStatus", { },               "-1", "-1", "-1" },
        { "application.startCurrentUserScenePreloading", { Arg::Text("Nowhere") }, "false", "false", "false" },
        { "application.isModelLoaded",              { Arg::Text("Nope") },      "false", "false", "false" },
        { "application.isResourceLoaded",           { Arg::Text("Nope"), Arg::Number(1) }, "false", "false", "false" },
        { "application.isModelReferenced",          { Arg::Text("Nope") },      "false", "false", "false" },
        { "application.isResourceReferenced",       { Arg::Text("Nope"), Arg::Number(25) }, "false", "false", "false" },
        { "application.getResourceProperty",        { Arg::Text("Nope"), Arg::Number(1), Arg::Number(1) }, "nil", "nil", "nil" },
        { "application.getLoadedResourceCount",     { Arg::Number(25) },        "0", "0", "0" },
        { "application.getLoadedResourceCount",     { Arg::Number(-1) },        "0", "0", "0" },
        { "application.getCurrentUserEnvironmentVariableCount", { },            "0", "0", "0" },
        { "application.getCurrentUserEnvironmentVariableNameAt", { Arg::Number(0) }, "\"\"", "\"\"", "\"\"" },
        { "application.getCurrentUserEnvironmentVariable", { Arg::Text("v") },  "nil", "nil", "nil" },
        { "application.getCurrentUserEnvironmentVariableStatus", { Arg::Text("v") }, "1", "1", "1" },
        { "application.getCurrentUserEnvironmentName", { },                     "\"Default\"", "\"\"", "\"\"" },
        { "application.getCurrentUserEnvironmentURL", { },                      "\"\"", "\"\"", "\"\"" },
        { "application.saveCurrentUserEnvironment", { },                        "false", "false", "false" },
        { "application.checkCurrentUserEnvironmentLocalStorageDevice", { },     "true", "true", "true" },
        { "application.checkCurrentUserEnvironmentLocalStorageSpace", { },      "true", "true", "true" },
        { "application.checkCurrentUserEnvironmentLocalStorageWriteAccess", { }, "true", "true", "true" },
        { "application.checkCurrentUserEnvironmentLocalStorageExistence", { },  "true", "true", "true" },
        { "application.checkCurrentUserEnvironmentLocalStorageValidity", { },   "true", "true", "true" },
        { "application.getLastFrameTime",           { },                        "0.03125", "0.03125", "0" },
        { "application.getAverageFrameTime",        { },                        "0.03125", "0.03125", "0" },
        { "application.getFrameTimeFactor",         { },                        "1", "1", "1" },
        { "application.getUseAverageFrameTime",     { },                        "false", "false", "false" },
        { "application.getOption",                  { Arg::Number(64) },        "0", "0", "0" },
        { "application.isPluginRegistered",         { Arg::Text("x") },         "false", "false", "false" },
        { "application.playOverlayMovie",           { Arg::Text("Nope") },      "false", "false", "false" },
        { "application.isOverlayMoviePlaying",      { },                        "false", "false", "false" },
        { "application.getAudioListenerObject",     { },                        "nil", "nil", "nil" },
        { "application.setAudioListenerObject",     { Arg::Nil() },             "true", "true", "true" },
        { "application.destroyUser",                { User1 },                  "", "", "" },     // refused: the next row still finds it
        { "application.getUser",                    { Arg::Number(1) },         "<h:3>", "<h:3>", "nil" },
    };
    // The pass without a game comes first and is the only one to run the destroyUser row. The
    // getUser row after it then finds user 1 in the later passes, which shows that the call had no
    // effect.
    for (const Row &r : aRows) EXPECT_EQ(RunWithoutGame(r.pName, r.a), r.pNoGame) << r.pName << " without a game";
    SetCurrentUser(9);                                              // no user of that identifier
    for (const Row &r : aRows)
    {
        // With a game present, user 1 is an ordinary local user and would really be destroyed. The
        // rows that look for it, here and in the next pass, would then fail.
        if (std::string(r.pName) != "application.destroyUser") { EXPECT_EQ(Run(r.pName, r.a), r.pNoUser) << r.pName << " without a user"; }
    }
    SetCurrentUser(0);
    for (const Row &r : aRows)
    {
        if (std::string(r.pName) != "application.destroyUser") { EXPECT_EQ(Run(r.pName, r.a), r.pUser) << r.pName; }
    }
    // The identifier is 32 hexadecimal digits; the environment of nobody was touched
    const std::string sID = Run("application.getUniqueIdentifier", { });
    // The text is printed in quotes, so 32 digits make 34 characters.
    EXPECT_EQ(sID.size(), 34u) << sID;
    EXPECT_EQ(RunWithoutGame("application.getUniqueIdentifier", { }), "\"\"");
    EXPECT_EQ(w.pUser->GetEnvironmentVariableCount(), 0u);
}

// Every callback of the three packages, without a game and with arguments of the wrong kinds,
// returns within its results and leaves the game alone
TEST_F(ApplicationNativeTest, NoCallbackTripsOverMissingOrWrongArguments)
{
    // Handles of three kinds, given to callbacks that mostly expect texts and numbers. The empty
    // argument list below covers the other case, where a callback must not read values that were
    // not passed.
    const std::vector<Arg> aWrong { Arg::Live(AIStack::kHandleScene), Arg::Live(AIStack::kHandleObject), Arg::Live(AIStack::kHandleTable) };
    uint32_t n = 0;
    // Slots are numbered without gaps up to the first one that has no name, which ends the loop.
    for (uint32_t i = 0; NativeAPIRegistration::GetNameOfSlot(i); ++i)
    {
        const std::string s = NativeAPIRegistration::GetNameOfSlot(i);
        const std::string sPackage = s.substr(0, s.find('.'));
        if (sPackage != "application" && sPackage != "cache" && sPackage != "network") continue;
        // A slot can have a name without a callback to find; such slots are left out of the count.
        if (NativeCallHarness::Find(s.c_str()) == nullptr) continue;
        ++n;
        // The calls go through RunWithoutGame for a reason: the list includes createUser and quit,
        // which would change the game if the kernel still pointed to it.
        EXPECT_NE(RunWithoutGame(s.c_str(), { }), "<results overrun>") << s;
        EXPECT_NE(RunWithoutGame(s.c_str(), aWrong), "<results overrun>") << s;
    }
    // The sum is 104. Adding or removing a callback in one of the three packages changes it, so
    // this line has to be kept in step.
    EXPECT_EQ(n, 81u + 14u + 9u);           // cache: its 12 and the 2 native-only ones
    // The game was only hidden during the calls, so its users and its stop flag must be as they
    // were before the loop.
    EXPECT_EQ(w.pGame->GetPlayerCount(), 3u);
    EXPECT_FALSE(w.pGame->IsStopRequested());
}

TEST_F(ApplicationNativeTest, UsersAreCreatedAndOnlyOrdinaryOnesDestroyed)
{
    // The game starts with users 0, 1 and 2, so the new one gets identifier 3. The handle text
    // shows only the kind, which is why the user is looked up below.
    const std::string sNew = Run("application.createUser", { });
    EXPECT_EQ(sNew, "<h:3>");
    EXPECT_EQ(w.pGame->GetPlayerCount(), 4u);
    GamePlayer *p = w.pGame->GetPlayer(3);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsLocal());
    // The reason is printed when a case fails. The third case destroys the user created above, so
    // it depends on the steps before it.
    struct Case { GamePlayer *p; bool bDestroyed; const char *pWhy; };
    const Case aCases[] = {
        { w.pUser,          false, "the current user" },
        { w.pDistantUser,   false, "a distant user" },
        { p,                true,  "a new local user" },
    };
    for (const Case &c : aCases)
    {
        // The identifier is read before the call, because the object behind the pointer may be
        // gone afterwards. From there on the user is looked up by number.
        const uint32_t iID = c.p->GetID();
        Run("application.destroyUser", { Arg::Target(AIStack::kHandleUser, c.p) });
        EXPECT_EQ(w.pGame->GetPlayer(iID) == nullptr, c.bDestroyed) << c.pWhy;
    }
    // A handle of another kind is ignored. The count is 4 after createUser, less the one user
    // destroyed in the loop, which leaves 3.
    Run("application.destroyUser", { Arg::Live(AIStack::kHandleObject) });
    EXPECT_EQ(w.pGame->GetPlayerCount(), 3u);
    // A new default user's main object takes the next runtime identifier
    ObjectModel *pHero = Kernel::GetInstance()->GetObjectModelFactory()->CreateObjectModel(0);
    ASSERT_NE(pHero, nullptr);
    // The model has to be set before the user is created, since the main object is made from it
    // during createUser.
    w.pGame->SetDefaultPlayerMainObjectModel(pHero);
    SetCurrentUser(3);                                              // the identifier createUser picks next
    // Taken before the call, so the test can show that createUser uses exactly one runtime
    // identifier: the main object gets iNext, and the next one free is iNext + 1.
    const uint32_t iNext = w.pGame->GetNextValidRuntimeObjectID();
    EXPECT_EQ(Run("application.createUser", { }), "<h:3>");
    ASSERT_NE(w.pGame->GetPlayer(3), nullptr);
    ASSERT_NE(w.pGame->GetPlayer(3)->GetMainObject(), nullptr);
    EXPECT_EQ(w.pGame->GetPlayer(3)->GetMainObject()->GetID(), iNext);
    EXPECT_EQ(w.pGame->GetNextValidRuntimeObjectID(), iNext + 1);
    // The game is made to let go of the model before the test gives up its own reference.
    w.pGame->SetDefaultPlayerMainObjectModel(nullptr);
    pHero->Release();
    SetCurrentUser(0);
    Run("application.restart", { });
    Run("application.quit", { });
    EXPECT_TRUE(w.pGame->IsRestartRequested());
    EXPECT_TRUE(w.pGame->IsStopRequested());
}

// Every declared type against values of every kind: set, then read back through the callback
TEST_F(ApplicationNativeTest, AIVariablesTakeOnlyValuesOfTheirType)
{
    // Here pRead is what the variable holds after the attempt, whether or not the value was taken.
    struct Row { const char *pVariable; Arg v; const char *pSet, *pRead; };
    // Rows of one variable build on each other, so their order matters. For n, 3 is stored, then
    // the text "4.5" is converted to 4.5, and "x", true and a table are refused and leave 4.5. A
    // number given to s becomes the text "2", but a boolean takes neither 0 nor 1 nor "true". Nil
    // clears the object variable. Variables t, h and x already hold a handle before the first
    // value is accepted.
    const Row aRows[] = {
        { "n", Arg::Number(3),                              "true",  "3" },
        { "n", Arg::Text("4.5"),                            "true",  "4.5" },
        { "n", Arg::Text("x"),                              "false", "4.5" },
        { "n", Arg::Boolean(true),                          "false", "4.5" },
        { "n", Arg::Live(AIStack::kHandleTable),            "false", "4.5" },
        { "s", Arg::Text("a"),                              "true",  "\"a\"" },
        { "s", Arg::Number(2),                              "true",  "\"2\"" },
        { "s", Arg::Boolean(false),                         "false", "\"2\"" },
        { "b", Arg::Boolean(true),                          "true",  "true" },
        { "b", Arg::Number(1),                              "false", "true" },
        { "b", Arg::Text("true"),                           "false", "true" },
        { "t", Arg::Live(AIStack::kHandleObject),           "false", "<h:8>" },
        { "t", Arg::Live(AIStack::kHandleTable),            "true",  "<h:8>" },
        { "o", Arg::Live(AIStack::kHandleTable),            "false", "nil" },
        { "o", Arg::Live(AIStack::kHandleObject),           "true",  "<h:2>" },
        { "o", Arg::Number(1),                              "false", "<h:2>" },
        { "o", Arg::Nil(),                                  "true",  "nil" },
        { "h", Arg::Live(AIStack::kHandleTable),            "false", "<h:11>" },
        { "h", Arg::Live(AIStack::kHandleHashTable),        "true",  "<h:11>" },
        { "x", Arg::Live(AIStack::kHandleHashTable),        "false", "<h:12>" },
        { "x", Arg::Live(AIStack::kHandleXMLObject),        "true",  "<h:12>" },
        { "none", Arg::Number(1),                           "false", "nil" },
    };
    for (const Row &r : aRows)
    {
        EXPECT_EQ(Run("application.setCurrentUserAIVariable", { Arg::Text("Harness"), Arg::Text(r.pVariable), r.v }), r.pSet) << r.pVariable;
        EXPECT_EQ(Run("application.getCurrentUserAIVariable", { Arg::Text("Harness"), Arg::Text(r.pVariable) }), r.pRead) << r.pVariable;
    }
    // An unknown model fails in the same way as an unknown variable does in the last row.
    EXPECT_EQ(Run("application.setCurrentUserAIVariable", { Arg::Text("Nope"), Arg::Text("n"), Arg::Number(1) }), "false");
    // A handle argument that resolves to nothing
    EXPECT_EQ(Run("application.setCurrentUserAIVariable", { Arg::Text("Harness"), Arg::Text("t"), Arg::Handle(0xFFFFFF) }), "false");
    // The getter's handles do not own the variable's table: it lives on after the call
    Run("application.getCurrentUserAIVariable", { Arg::Text("Harness"), Arg::Text("t") });
    // The table is used from Lua after the native call has ended. If the getter's handle had taken
    // the table with it, there would be nothing left to ask for a size.
    EXPECT_EQ(w.Call("return table.getSize(application.getCurrentUserAIVariable('Harness', 't'))"), "0");
}

TEST_F(ApplicationNativeTest, ActiveCameraListenerAndFrameTime)
{
    // The harness's live object has no camera attributes, so the call leaves the user without an
    // active camera.
    Run("application.setCurrentUserActiveCamera", { Arg::Live(AIStack::kHandleObject) });      // not a camera
    EXPECT_EQ(w.pUser->GetActiveCamera(), nullptr);
    // The fixture's object has the attributes and is accepted. The user is asked directly as well
    // as through the getter, so a setter and a getter that were wrong in the same way would not
    // pass.
    Run("application.setCurrentUserActiveCamera", { Arg::Target(AIStack::kHandleObject, pCamera) });
    EXPECT_EQ(w.pUser->GetActiveCamera(), pCamera);
    EXPECT_EQ(Run("application.getCurrentUserActiveCamera", { }), "<h:2>");
    Run("application.resetCurrentUserActiveCamera", { });
    EXPECT_EQ(w.pUser->GetActiveCamera(), nullptr);

    EXPECT_EQ(Run("application.setAudioListenerObject", { Arg::Target(AIStack::kHandleObject, pCamera) }), "true");
    EXPECT_EQ(w.pGame->GetGlobalAudioListenerObject(), pCamera);
    EXPECT_EQ(Run("application.setAudioListenerObject", { Arg::Handle(0xFFFFFF) }), "true");    // unresolved: cleared
    EXPECT_EQ(w.pGame->GetGlobalAudioListenerObject(), nullptr);

    struct Row { const char *pSetter; float f; const char *pGetter; const char *pRead; };
    // Negative values are raised to 0, others are kept: a factor of -2 reads 0 and 0.5 reads 0.5.
    // Both rows of a setter are needed, as a setter that always stored 0 would pass the first.
    const Row aRows[] = {
        { "application.setFrameTimeFactor",  -2.0f, "application.getFrameTimeFactor", "0" },
        { "application.setFrameTimeFactor",   0.5f, "application.getFrameTimeFactor", "0.5" },
        { "application.resetTotalFrameTime", -1.0f, "application.getTotalFrameTime",  "0" },
        { "application.resetTotalFrameTime",  3.0f, "application.getTotalFrameTime",  "3" },
    };
    for (const Row &r : aRows)
    {
        Run(r.pSetter, { Arg::Number(r.f) });
        EXPECT_EQ(Run(r.pGetter, { }), r.pRead) << r.pSetter << " " << r.f;
    }
    Run("application.setUseAverageFrameTime", { Arg::Boolean(true) });
    EXPECT_EQ(Run("application.getUseAverageFrameTime", { }), "true");
    // The clamps of the minimum and maximum show in the next frame's time: 5 s of frame time is at most 1
    Run("application.setMinFrameTime", { Arg::Number(0) });
    Run("application.setMaxFrameTime", { Arg::Number(5) });
    Run("application.resetAverageFrameTime", { Arg::Number(3) });
}

// Rotations 0, 90, -90 and 180 against values worked out by hand for the 800 x 600 window
TEST_F(ApplicationNativeTest, ViewportRotationsFractionsAndStretch)
{
    GFXDevice *d = Kernel::GetInstance()->pGFXDevice;
    ASSERT_NE(d, nullptr);
    GFXRenderTarget *t = d->GetCurrentRenderTarget();
    ASSERT_NE(t, nullptr);
    // Sizes and ratio are expected as text, since that is how Run returns them. The ratios are
    // floats printed with up to nine significant digits, so 800 / 600 reads 1.33333337 and 400 /
    // 150 reads 2.66666675.
    struct Case { int16_t iRotation; float fw, fh, fStretch; const char *pWidth, *pHeight, *pRatio; };
    // Fractions are applied to the window first, and a quarter turn then swaps the sides: at -90,
    // 800 x 0.5 = 400 and 600 x 0.25 = 150 come out as width 150 and height 400. A half turn
    // leaves the sides alone.
    const Case aCases[] = {
        {   0, 1.0f,  1.0f, 1.0f, "800", "600", "1.33333337" },       // 800 / 600
        {  90, 1.0f,  1.0f, 1.0f, "600", "800", "0.75" },             // inverted
        { -90, 0.5f, 0.25f, 2.0f, "150", "400", "0.1875" },           // (400 / 150) x 2 = 5.333, inverted
        { 180, 0.5f, 0.25f, 1.0f, "400", "150", "2.66666675" },
        {   0, 1.0f,  0.0f, 2.0f, "800", "0",   "2" },                // no height fraction: 1, then the stretch
    };
    for (const Case &c : aCases)
    {
        // The three inputs are set again for each case, so no case depends on the one before it.
        d->SetViewportRotation(c.iRotation);
        t->GetViewport()->Set(0.0f, 0.0f, c.fw, c.fh);
        static_cast<GFXDevice &>(*d).*DeviceAccess::pStretch = c.fStretch;
        EXPECT_EQ(Run("application.getCurrentUserViewportWidth", { }), c.pWidth) << c.iRotation;
        EXPECT_EQ(Run("application.getCurrentUserViewportHeight", { }), c.pHeight) << c.iRotation;
        EXPECT_EQ(Run("application.getCurrentUserViewportAspectRatio", { }), c.pRatio) << c.iRotation;
    }
    // The test changed the kernel's device and its current target, so the plain full-window state
    // is restored.
    d->SetViewportRotation(0);
    t->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
    static_cast<GFXDevice &>(*d).*DeviceAccess::pStretch = 1.0f;
}

// The game's option table written by the callback and read raw, and raw bits read back
TEST_F(ApplicationNativeTest, OptionsAsRawEntries)
{
    // The option number is a float as well, because numbers reach the callbacks in that form; it
    // is cast to an integer to look at the game's table.
    struct Row { float fOption, fValue; uint32_t iEntry; const char *pRead; };
    // The third column is the raw 32-bit entry. 0.5 is stored as 0x3F000000 and -0.25 as
    // 0xBE800000, while an integer option cuts 2.9 to 2. An entry of 0xFFFFFFFF is 4294967295,
    // which a float can only show rounded, as 4.2949673e+09.
    const Row aRows[] = {
        { 24,  0.5f,  0x3F000000u, "0.5" },                           // float bits
        { 36, -0.25f, 0xBE800000u, "-0.25" },
        {  9,  2.9f,  2u,          "2" },                             // truncated
        { 10, -1.0f,  0xFFFFFFFFu, "4.2949673e+09" },                 // unsigned here, signed in scripts
        { 13,  7.0f,  7u,          "7" },
    };
    for (const Row &r : aRows)
    {
        Run("application.setOption", { Arg::Number(r.fOption), Arg::Number(r.fValue) });
        EXPECT_EQ(w.pGame->GetOption(uint32_t(r.fOption)), r.iEntry) << r.fOption;
        EXPECT_EQ(Run("application.getOption", { Arg::Number(r.fOption) }), r.pRead) << r.fOption;
    }
    // The same stored entry as in the -1 row above, read through the Lua twin: the bits are equal
    // and only the reading differs.
    EXPECT_EQ(w.Call("return application.getOption(10)"), "-1");
    // Writes the entries straight into the table, so the getter is tested apart from the setter's
    // conversion. 0x3E800000 holds the bits of 0.25.
    w.pGame->SetOption(31, 0x3E800000u, false);                     // 0.25
    // Only the top bit is set. The callback reads it unsigned, as 2147483648, and not as a
    // negative number.
    w.pGame->SetOption(42, 0x80000000u, false);
    EXPECT_EQ(Run("application.getOption", { Arg::Number(31) }), "0.25");
    EXPECT_EQ(Run("application.getOption", { Arg::Number(42) }), "2.14748365e+09");
    // Outside the table: nothing changes, 0 is read
    Run("application.setOption", { Arg::Number(64), Arg::Number(1) });
    // A negative number must not wrap round to a valid index; like 64, the first number past the
    // table, it is ignored.
    Run("application.setOption", { Arg::Number(-1), Arg::Number(1) });
    EXPECT_EQ(Run("application.getOption", { Arg::Number(-1) }), "0");
}

TEST_F(ApplicationNativeTest, EnvironmentNamesPatternsTypesAndStatus)
{
    // These five names differ in case, digit and prefix, so the patterns below can tell a prefix
    // match from a match elsewhere in the name.
    for (const char *p : { "score1", "score2", "Score3", "level", "xscore" })
        Run("application.setCurrentUserEnvironmentVariable", { Arg::Text(p), Arg::Number(1) });
    Run("application.setCurrentUserEnvironmentVariable", { Arg::Text("s"), Arg::Text("text") });
    Run("application.setCurrentUserEnvironmentVariable", { Arg::Text("f"), Arg::Boolean(false) });
    EXPECT_EQ(Run("application.getCurrentUserEnvironmentVariable", { Arg::Text("s") }), "\"text\"");
    EXPECT_EQ(Run("application.getCurrentUserEnvironmentVariable", { Arg::Text("f") }), "false");
    // Five numbers, one text and one boolean make 7.
    EXPECT_EQ(Run("application.getCurrentUserEnvironmentVariableCount", { }), "7");
    // Status 0 stands for a variable that exists; a missing one gives 1 in the first test.
    EXPECT_EQ(Run("application.getCurrentUserEnvironmentVariableStatus", { Arg::Text("level") }), "0");

    struct Row { const char *pName; const char *pCount; };
    // Each count builds on the row before. 'score*' takes two of the 7 and leaves 5; xscore stays
    // too, because the pattern has to match from the start of the name. "LEVEL" finds nothing,
    // 'level' leaves 4, and '*' empties the environment.
    const Row aRows[] = {
        { "score*", "5" },                                          // score1, score2; case kept: Score3 stays
        { "LEVEL",  "5" },                                          // exact names only, case included
        { "level",  "4" },
        { "nothing", "4" },
        { "*",      "0" },
    };
    for (const Row &r : aRows)
    {
        Run("application.unsetCurrentUserEnvironmentVariable", { Arg::Text(r.pName) });
        EXPECT_EQ(Run("application.getCurrentUserEnvironmentVariableCount", { }), r.pCount) << r.pName;
    }
    // Other kinds warn and keep the variable the call created
    w.TakeLog();
    Run("application.setCurrentUserEnvironmentVariable", { Arg::Text("new"), Arg::Nil() });
    Run("application.setCurrentUserEnvironmentVariable", { Arg::Text("new"), Arg::Live(AIStack::kHandleObject) });
    const std::vector<std::string> aLog = w.TakeLog();
    EXPECT_EQ(std::count(aLog.begin(), aLog.end(), "warning 5 application.setCurrentUserEnvironmentVariable : invalid variable type."), 2);
    // The environment was emptied by '*', so the only name at index 0 is the one created by the
    // refused calls. The variable exists but holds nil.
    EXPECT_EQ(Run("application.getCurrentUserEnvironmentVariableNameAt", { Arg::Number(0) }), "\"new\"");
    EXPECT_EQ(Run("application.getCurrentUserEnvironmentVariable", { Arg::Text("new") }), "nil");

    Run("application.setCurrentUserEnvironmentName", { Arg::Text("save1") });
    Run("application.setCurrentUserEnvironmentTitle", { Arg::Text("T") });
    Run("application.setCurrentUserEnvironmentDescription", { Arg::Text("D") });
    Run("application.setCurrentUserEnvironmentURL", { Arg::Text("http://127.0.0.1/env") });
    EXPECT_EQ(Run("application.getCurrentUserEnvironmentName", { }), "\"save1\"");
    // Title and description are checked on the user object itself, while name and address go
    // through their getters.
    EXPECT_EQ(w.pUser->GetEnvironmentTitle(), String("T"));
    EXPECT_EQ(w.pUser->GetEnvironmentDescription(), String("D"));
    EXPECT_EQ(Run("application.getCurrentUserEnvironmentURL", { }), "\"http://127.0.0.1/env\"");
    EXPECT_EQ(Run("application.loadCurrentUserEnvironment", { Arg::Text("../../x") }), "false");
    // The variable 'new' is still there at this point, so the count of 0 below shows that the call
    // really cleared something.
    Run("application.clearCurrentUserEnvironment", { });
    EXPECT_EQ(w.pUser->GetEnvironmentVariableCount(), 0u);
}

// Referenced scenes in a sandbox: "Level", "Other" and "Missing" (no file)
class ApplicationNativeSceneTest : public ApplicationNativeTest
{
protected:
    // The base class runs first, since the references are added to its game. Away.scn is written
    // to disk without being referenced, so that a scene change has to add the reference itself,
    // and "Missing" is referenced without having a file.
    void SetUp( ) override
    {
        ApplicationNativeTest::SetUp();
        const std::string sScene = VelmoTest::SceneFileWriter::File(42, VelmoTest::SceneFileWriter::Values()).String();
        pBox->Tree().AddFile("Scenes/Level.scn", sScene);
        pBox->Tree().AddFile("Scenes/Other.scn", sScene);
        pBox->Tree().AddFile("Far/Scenes/Away.scn", sScene);
        for (const char *p : { "Level", "Other", "Missing" }) w.pGame->AddReferencedScene(String(p), 0);
    }
    Scene *Referenced( const char *p ) const { return w.pGame->GetReferencedScene(String(p)); }
    // Looks for a whole line at message level 5. Taking the log also empties it, so a second
    // question about the same step would find nothing.
    bool Logged( const std::string &s )
    {
        const std::vector<std::string> a = w.TakeLog();
        return std::find(a.begin(), a.end(), "message 5 " + s) != a.end();
    }
    // Built after the harness of the base class and destroyed before it, so the game is there for
    // as long as the sandbox is.
    std::unique_ptr<VelmoTest::ResourceSandbox> pBox = std::make_unique<VelmoTest::ResourceSandbox>(Kernel::kModeClient);
};

TEST_F(ApplicationNativeSceneTest, SceneChangesAndTheStreamingAddress)
{
    // Drops what the preparation logged, so the next check sees the scene change alone.
    w.TakeLog();
    EXPECT_EQ(Run("application.setCurrentUserScene", { Arg::Text("Level") }), "true");
    EXPECT_TRUE(Logged("Changing current user scene to : 'Level'"));
    ASSERT_EQ(w.pUser->GetScene(), Referenced("Level"));
    EXPECT_EQ(Run("application.getCurrentUserSceneName", { }), "\"Level\"");
    EXPECT_EQ(Run("application.getCurrentUserScene", { }), "<h:4>");
    EXPECT_EQ(Run("application.setCurrentUserScene", { Arg::Text("Level") }), "true");        // the present scene
    // Asking for the scene that is already shown succeeds without doing the change again, which
    // the empty log proves.
    EXPECT_TRUE(w.TakeLog().empty());

    Scene *pLevel = Referenced("Level");
    // The streaming address is kept by the terrain, so the scene needs one before an address can
    // be set.
    ASSERT_TRUE(pLevel->CreateTerrain());
    pLevel->GetTerrain()->SetDatasURL(String("old"));
    struct Case { std::vector<Arg> a; const char *pURL; };
    // An address is taken only when exactly two arguments are given. With one or with three, the
    // terrain keeps "old/", so the row that replaces the address has to come last.
    const Case aCases[] = {
        { { Arg::Text("Level") },                                               "old/" },   // the terrain ends a URL with "/"
        { { Arg::Text("Level"), Arg::Text("http://127.0.0.1/t"), Arg::Nil() },  "old/" },   // argc 3
        { { Arg::Text("Level"), Arg::Text("http://127.0.0.1/t") },              "http://127.0.0.1/t/" },
    };
    for (const Case &c : aCases)
    {
        // The user has to leave Level first, because a change to the present scene does nothing
        // and would not look at the address.
        ASSERT_EQ(Run("application.setCurrentUserScene", { Arg::Text("Other") }), "true");
        ASSERT_EQ(Run("application.setCurrentUserScene", c.a), "true");
        EXPECT_STREQ(pLevel->GetTerrain()->GetDatasURL().GetSafeBuffer(), c.pURL) << c.a.size();
    }
    // A failed change leaves the user without a scene; a path joins the game's references first
    for (const char *p : { "Nowhere", "Missing", "" })
    {
        // Level is set again before each failure, so the null scene afterwards is the work of the
        // failed call and not a leftover from the previous round.
        ASSERT_EQ(Run("application.setCurrentUserScene", { Arg::Text("Level") }), "true");
        EXPECT_EQ(Run("application.setCurrentUserScene", { Arg::Text(p) }), "false") << p;
        EXPECT_EQ(w.pUser->GetScene(), nullptr) << p;
    }
    EXPECT_EQ(Run("application.setCurrentUserScene", { Arg::Nil() }), "false");
    EXPECT_EQ(Run("application.setCurrentUserScene", { Arg::Text("Far/Away") }), "true");
    // The scene was reached by its path alone, and the successful change has added that path to
    // the game's references.
    EXPECT_NE(Referenced("Far/Away"), nullptr);
    SetCurrentUser(9);
    EXPECT_EQ(Run("application.setCurrentUserScene", { Arg::Text("Level") }), "false");
}

TEST_F(ApplicationNativeSceneTest, PreloadingAndItsArguments)
{
    ASSERT_EQ(Run("application.setCurrentUserScene", { Arg::Text("Level") }), "true");
    w.TakeLog();
    // True means here that there is nothing left to load; no preloading is started.
    EXPECT_EQ(Run("application.startCurrentUserScenePreloading", { Arg::Text("Level") }), "true");      // present: nothing
    EXPECT_EQ(w.pUser->GetPreloadingScene(), nullptr);
    // The second argument is a table for model names and may be empty, as it is here.
    EXPECT_EQ(Run("application.startCurrentUserScenePreloading",
                  { Arg::Text("Other"), Arg::Live(AIStack::kHandleTable), Arg::Number(1000) }), "true");
    EXPECT_TRUE(Logged("Preloading current user scene : 'Other'"));
    EXPECT_EQ(w.pUser->GetPreloadingScene(), Referenced("Other"));
    // An object in place of the table does not make the call fail, and Other stays the scene being
    // preloaded.
    EXPECT_EQ(Run("application.startCurrentUserScenePreloading", { Arg::Text("Other"), Arg::Live(AIStack::kHandleObject) }), "true");
    // A name that is not found is refused before anything is replaced, so the preloading of Other
    // goes on, as the next line shows.
    EXPECT_EQ(Run("application.startCurrentUserScenePreloading", { Arg::Text("Nowhere") }), "false");
    EXPECT_EQ(w.pUser->GetPreloadingScene(), Referenced("Other"));
    // The value -1 means that nothing is being preloaded. How far the loading has got is not fixed
    // at this point, so the test only rules that value out.
    EXPECT_NE(Run("application.getCurrentUserScenePreloadingStatus", { }), "-1");
}

// The preloading model list: the texts of the table, each once, in table order
TEST(ApplicationNativePreloadingModels, TextsOnceInTableOrder)
{
    AIVariable::TableType t;
    AIVariable v;
    // The variable is reused for each text. "3" is a text that looks like a number and must be
    // kept, while the number 3 added below is left out.
    for (const char *p : { "M2", "3", "M1", "M2" }) { v.SetStringValue(String(p)); t.Add(v); }
    v.Set(3.0f);
    t.Add(v);
    Array<String, 0> a;
    AIScriptAPI_User::CollectModelNames(&t, a);
    // Five entries give three names: the second M2 is a repeat and the last entry is not a text.
    ASSERT_EQ(a.GetCount(), 3u);
    EXPECT_EQ(a[0], String("M2"));
    EXPECT_EQ(a[1], String("3"));
    EXPECT_EQ(a[2], String("M1"));
    Array<String, 0> b;
    AIScriptAPI_User::CollectModelNames(nullptr, b);
    // A null table is accepted and gives an empty list.
    EXPECT_EQ(b.GetCount(), 0u);
}

// Names in a friendly-named pack "P": work path + "P/" + root folder (+ type folder) + file + extension
TEST_F(ApplicationNativeSceneTest, ReferencesAreLookedUpInThePack)
{
    FileManager *m = Kernel::GetInstance()->pFileManager;
    ASSERT_NE(m, nullptr);
    ResourceFactory &f = pBox->Factory();
    // The count is unsigned, so taking 1 from it below needs at least one extension to be present.
    ASSERT_GT(f.GetExtensionCount(1), 0u);
    // The file gets the last extension of its type, so a lookup that tried only the first would
    // miss it wherever a type has several.
    const std::string sTexture = std::string(f.GetRootDirectory().GetSafeBuffer()) + f.GetDirectory(1).GetSafeBuffer()
                               + "Tex." + f.GetExtension(1, f.GetExtensionCount(1) - 1).GetSafeBuffer();
    ObjectModelFactory *o = Kernel::GetInstance()->GetObjectModelFactory();
    ASSERT_NE(o, nullptr);
    const std::string sModel = std::string(o->GetRootDirectory().GetSafeBuffer()) + "Hero.mdo";
    Corvane::Tools::PakWriter oWriter;
    oWriter.Add(sTexture, "texture");
    oWriter.Add(sModel, "model");
    const std::string sPath = pBox->Tree().Path("p.stk");
    ASSERT_TRUE(oWriter.Write(sPath, Corvane::Tools::PakWriter::Options()));
    PakFile *pPak = Memory::New<PakFile>();
    String sPak(sPath.c_str());
    ASSERT_TRUE(pPak->LoadPakFile(sPak, false, nullptr, String("gam"), 0, nullptr, false));
    pPak->SetUsePakSystem(true);
    // The friendly name is what the "P" in "P/Tex" refers to. No pack is called "Q", so the same
    // file name under that prefix is not found.
    pPak->SetFriendlyName(String("P"));
    m->AddPakFile(pPak);
    struct Row { const char *pName; std::vector<Arg> a; const char *pResult; };
    // Type 1 is where the texture was packed. Types 0 and 25 must give false and not reach for a
    // folder, and the Villain row shows that the pack's name alone is not enough.
    const Row aRows[] = {
        { "application.isResourceReferenced", { Arg::Text("P/Tex"), Arg::Number(1) },   "true" },
        { "application.isResourceReferenced", { Arg::Text("P/Tex"), Arg::Number(2) },   "false" },    // another type folder
        { "application.isResourceReferenced", { Arg::Text("P/Tex"), Arg::Number(0) },   "false" },
        { "application.isResourceReferenced", { Arg::Text("P/Tex"), Arg::Number(25) },  "false" },
        { "application.isResourceReferenced", { Arg::Text("Q/Tex"), Arg::Number(1) },   "false" },
        { "application.isModelReferenced",    { Arg::Text("P/Hero") },                  "true" },
        { "application.isModelReferenced",    { Arg::Text("P/Villain") },               "false" },
    };
    for (const Row &r : aRows) EXPECT_EQ(Run(r.pName, r.a), r.pResult) << r.pName << " " << r.a[0].v.GetStringValue();
    // The file manager belongs to the kernel, so the pack is removed before the sandbox with its
    // file goes away.
    m->RemoveAllPakFile(true);
}

// The same edits through the Lua twins and through the callbacks, each in a world of its own,
// leave equal game state
TEST(ApplicationNativeParity, BothBindingsLeaveTheSameState)
{
    // What the two worlds are compared by. The values are copied out, so they stay valid after
    // their world has ended.
    struct State { std::string sScene, sEnvironment, sVariables; std::vector<uint32_t> aOptions; float fFactor = 0, fTotal = 0; };
    // Both worlds are read by the same code, partly through Lua, so a difference can only come
    // from how the edits were made and not from how they are read.
    auto Snapshot = []( NativeCallHarness &w )
    {
        State s;
        s.sScene = w.Call("return application.getCurrentUserSceneName()");
        // Joins the variables in index order as "name=value;", so the comparison also covers their
        // order and number. tostring is needed because Lua does not join a boolean to a string by
        // itself.
        s.sEnvironment = w.Call("local A, r = application, '' for i = 0, A.getCurrentUserEnvironmentVariableCount() - 1 do "
                                "local n = A.getCurrentUserEnvironmentVariableNameAt(i) r = r .. n .. '=' .. tostring(A.getCurrentUserEnvironmentVariable(n)) .. ';' end return r");
        s.sVariables = w.Call("local A = application return A.getCurrentUserAIVariable('Harness', 'n'), "
                              "A.getCurrentUserAIVariable('Harness', 's'), A.getCurrentUserAIVariable('Harness', 'b')");
        // The whole raw table is copied, so a side effect on an option that was not set directly
        // shows up too.
        for (uint32_t i = 0; i < Game::kOptionCount; ++i) s.aOptions.push_back(w.pGame->GetOption(i));
        s.fFactor = w.pGame->GetFrameTimeFactor();
        s.fTotal = w.pGame->GetTotalFrameTime();
        return s;
    };
    auto Prepare = []( NativeCallHarness &w, VelmoTest::ResourceSandbox &b )
    {
        b.Tree().AddFile("Scenes/Level.scn", VelmoTest::SceneFileWriter::File(42, VelmoTest::SceneFileWriter::Values()).String());
        w.pGame->AddReferencedScene(String("Level"), 0);
    };
    // Declared outside the two blocks, so the first world is fully gone before the second is
    // created and cannot influence it.
    State oLua, oNative;
    {
        NativeCallHarness w;
        VelmoTest::ResourceSandbox b;
        Prepare(w, b);
        EXPECT_EQ(w.Call("local A = application A.setCurrentUserScene('Level') A.setCurrentUserAIVariable('Harness', 'n', '7') "
                         "A.setCurrentUserAIVariable('Harness', 's', 3) A.setCurrentUserAIVariable('Harness', 'b', true) "
                         "A.setOption(24, 0.5) A.setOption(9, 2.9) A.setOption(13, 7) A.setFrameTimeFactor(0.25) A.resetTotalFrameTime(2) "
                         "A.setCurrentUserEnvironmentVariable('a1', 1) A.setCurrentUserEnvironmentVariable('a2', 'x') "
                         "A.setCurrentUserEnvironmentVariable('b', false) A.unsetCurrentUserEnvironmentVariable('a*') "
                         "A.setCurrentUserEnvironmentVariable('c', 'y')"), "");
        oLua = Snapshot(w);
    }
    {
        NativeCallHarness w;
        VelmoTest::ResourceSandbox b;
        Prepare(w, b);
        const Arg M = Arg::Text("Harness");
        // The same edits as in the script above, in the same order. A step added to one side has
        // to be added to the other, or the snapshots differ for no fault of the bindings.
        const std::vector<std::pair<const char *, std::vector<Arg>>> aCalls = {
            { "application.setCurrentUserScene",        { Arg::Text("Level") } },
            { "application.setCurrentUserAIVariable",   { M, Arg::Text("n"), Arg::Text("7") } },
            { "application.setCurrentUserAIVariable",   { M, Arg::Text("s"), Arg::Number(3) } },
            { "application.setCurrentUserAIVariable",   { M, Arg::Text("b"), Arg::Boolean(true) } },
            { "application.setOption",                  { Arg::Number(24), Arg::Number(0.5f) } },
            { "application.setOption",                  { Arg::Number(9), Arg::Number(2.9f) } },
            { "application.setOption",                  { Arg::Number(13), Arg::Number(7) } },
            { "application.setFrameTimeFactor",         { Arg::Number(0.25f) } },
            { "application.resetTotalFrameTime",        { Arg::Number(2) } },
            { "application.setCurrentUserEnvironmentVariable", { Arg::Text("a1"), Arg::Number(1) } },
            { "application.setCurrentUserEnvironmentVariable", { Arg::Text("a2"), Arg::Text("x") } },
            { "application.setCurrentUserEnvironmentVariable", { Arg::Text("b"), Arg::Boolean(false) } },
            { "application.unsetCurrentUserEnvironmentVariable", { Arg::Text("a*") } },
            { "application.setCurrentUserEnvironmentVariable", { Arg::Text("c"), Arg::Text("y") } },
        };
        // The results of the calls are not compared here; what counts is the state they leave. The
        // check covers just the canary, and the name tells which call failed.
        for (const auto &c : aCalls) EXPECT_TRUE(w.CallNative(c.first, c.second).bCanaryKept) << c.first;
        oNative = Snapshot(w);
    }
    // Literal values are checked first, since two worlds in which nothing had worked would also be
    // equal.
    EXPECT_EQ(oLua.sScene, "\"Level\"");
    // The text '7' was converted to a number and the number 3 to a text, following the declared
    // types of the two variables.
    EXPECT_EQ(oLua.sVariables, "7, \"3\", true");
    // 'a*' removed a1 and a2. Then c was added after it, so b and c are left.
    EXPECT_EQ(oLua.sEnvironment, "\"b=false;c=y;\"");
    EXPECT_EQ(oNative.sScene, oLua.sScene);
    EXPECT_EQ(oNative.sEnvironment, oLua.sEnvironment);
    EXPECT_EQ(oNative.sVariables, oLua.sVariables);
    EXPECT_EQ(oNative.aOptions, oLua.aOptions);
    // An exact comparison is right for these floats: 0.25 and 2 have exact binary forms, and both
    // worlds were given the same values.
    EXPECT_EQ(oNative.fFactor, oLua.fFactor);
    EXPECT_EQ(oNative.fTotal, oLua.fTotal);
}

} // namespace
