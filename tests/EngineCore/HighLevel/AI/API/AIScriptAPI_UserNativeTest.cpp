// Native callbacks of package "user": each reads its arguments, calls the operation its Lua twin
// calls and writes the results. Rows on the local user, the distant user and bad handles; the argc
// cases; the same edits through both bindings leave the same user state.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
// Calls the native callbacks by name with prepared arguments and compares their results as text.
// The fixture gives one harness world a Walker model with three variables and adds it to the
// current user, so the local column of the big table has something to read while the distant and
// bad columns check the refusals. Calls within a test share that world, so later ones see what
// earlier ones stored. The last test makes the same edits through Lua on one local user and
// through the callbacks on the other, then compares the two players.
typedef NativeCallHarness::Arg Arg;

namespace {

class UserNativeTest : public ::testing::Test
{
protected:
    // Registers Walker with a number, a string and a table variable, then adds it to the current
    // user through Lua. That user already runs one model, which is why the table below expects a
    // model count of 2.
    void SetUp( ) override
    {
        AIModel *p = w.Model("Enemies/Walker");
        w.Handler(p, "onCount", "...", "__last = select('#', ...)");
        AIVariable v;
        v.Set(1.0f);                        w.Variable(p, "n", v);
        v.SetStringValue(String("a"));      w.Variable(p, "s", v);
        v.SetType(AIVariable::eTypeTable);  w.Variable(p, "t", v);
        w.Call("user.addAIModel(application.getCurrentUser(), 'Enemies/Walker')");
    }
    Arg Local( )    { return Arg::Target(AIStack::kHandleUser, w.pUser); }
    Arg Distant( )  { return Arg::Target(AIStack::kHandleUser, w.pDistantUser); }
    // Text form of one callback's results, with several values joined by ", " as in "0, 0, 1, 1"
    // for a viewport. The check inside is an EXPECT because ASSERT can only be used in a function
    // returning void; after a failure the results are still returned and compared.
    std::string Run( const char *pName, const std::vector<Arg> &a )
    {
        const NativeCallHarness::Outcome o = w.CallNative(pName, a);
        EXPECT_TRUE(o.bCanaryKept) << pName;
        return o.sResults;
    }
    // GoogleTest builds a new fixture for each test, so world state carries over between the calls
    // of one test but not between tests.
    NativeCallHarness w;
};

TEST_F(UserNativeTest, EveryCallbackOnLocalDistantAndBadUsers)
{
    // aTail holds the arguments after the user. The same tail is sent three times, once for each
    // kind of user, and the three strings are the expected results: texts keep their quotes, and a
    // handle is shown with its kind, as in <h:8> for the table variable.
    struct Row { const char *pName; std::vector<Arg> aTail; const char *pLocal, *pDistant, *pBad; };
    // The order of the rows matters for the local user. setEnvironmentName stores "Save1" before
    // the next row reads it, and setEnvironmentVariable adds v, which the count (1), the name at
    // index 0 and the value depend on until the "*" row removes it. A new row that writes to the
    // environment has to respect those that read after it.
    const Row aRows[] = {
        { "user.getSceneName",              { },                                    "\"\"", "\"\"", "\"\"" },
        { "user.isLocal",                   { },                                    "true", "false", "false" },
        { "user.getID",                     { },                                    "0", "2", "0" },
        { "user.getAIModelCount",           { },                                    "2", "0", "0" },
        { "user.getAIModelNameAt",          { Arg::Number(1) },                     "\"Enemies/Walker\"", "\"\"", "\"\"" },
        { "user.getAIModelNameAt",          { Arg::Number(-1) },                    "\"\"", "\"\"", "\"\"" },
        { "user.hasAIModel",                { Arg::Text("Walker") },                "true", "false", "false" },
        { "user.hasAIEventHandler",         { Arg::Text("Walker"), Arg::Text("onCount") }, "true", "false", "false" },
        { "user.getAIVariable",             { Arg::Text("Walker"), Arg::Text("s") }, "\"a\"", "nil", "nil" },
        { "user.getAIVariable",             { Arg::Text("Walker"), Arg::Text("t") }, "<h:8>", "nil", "nil" },
        { "user.setAIVariable",             { Arg::Text("Walker"), Arg::Text("n"), Arg::Text("12") }, "true", "false", "false" },
        { "user.getAIState",                { Arg::Text("Walker") },                "\"\"", "\"\"", "\"\"" },
        { "user.addAIModel",                { Arg::Text("Enemies/Walker") },        "true", "false", "false" },
        { "user.getLocalSoundSourceRolloffFactor", { },                             "1", "1", "0" },
        { "user.getViewport",               { },                                    "0, 0, 1, 1", "0, 0, 0, 0", "0, 0, 0, 0" },
        { "user.setViewport",               { Arg::Number(0), Arg::Number(0), Arg::Number(-1), Arg::Number(1) }, "false", "false", "false" },
        { "user.getClearMode",              { },                                    "0", "0", "0" },
        { "user.isRenderingEnabled",        { },                                    "true", "false", "false" },
        { "user.getActiveCamera",           { },                                    "nil", "nil", "nil" },
        { "user.setActiveCamera",           { Arg::Live(AIStack::kHandleObject) },  "false", "false", "false" },
        { "user.getScene",                  { },                                    "nil", "nil", "nil" },
        { "user.getScenePreloadingStatus",  { },                                    "-1", "-1", "-1" },
        { "user.startScenePreloading",      { Arg::Text("Nowhere") },               "false", "false", "false" },
        { "user.getEnvironmentStatus",      { },                                    "0", "1", "1" },
        { "user.getEnvironmentSaveResult",  { },                                    "0", "0", "0" },
        { "user.setEnvironmentName",        { Arg::Text("Save1") },                 "true", "false", "false" },
        { "user.getEnvironmentName",        { },                                    "\"Save1\"", "\"\"", "\"\"" },
        { "user.setEnvironmentVariable",    { Arg::Text("v"), Arg::Boolean(true) }, "true", "false", "false" },
        { "user.getEnvironmentVariable",    { Arg::Text("v") },                     "true", "nil", "nil" },
        { "user.getEnvironmentVariableCount", { },                                  "1", "0", "0" },
        { "user.getEnvironmentVariableNameAt", { Arg::Number(0) },                  "\"v\"", "\"\"", "\"\"" },
        { "user.getEnvironmentVariableStatus", { Arg::Text("none") },               "1", "1", "1" },
        { "user.unsetEnvironmentVariable",  { Arg::Text("*") },                     "true", "false", "false" },
        { "user.clearEnvironment",          { },                                    "true", "false", "false" },
        { "user.getEnvironmentSystemUserID", { },                                   "0", "0", "0" },
    };
    for (const Row &r : aRows)
    {
        // The bad user is a live handle of the wrong kind, an object where a user is expected, so
        // these calls test the check of the kind and not that of a nil argument.
        std::vector<Arg> a { Local() }, d { Distant() }, b { Arg::Live(AIStack::kHandleObject) };
        a.insert(a.end(), r.aTail.begin(), r.aTail.end());
        d.insert(d.end(), r.aTail.begin(), r.aTail.end());
        b.insert(b.end(), r.aTail.begin(), r.aTail.end());
        EXPECT_EQ(Run(r.pName, d), r.pDistant) << r.pName << " distant";
        EXPECT_EQ(Run(r.pName, b), r.pBad) << r.pName << " bad";
        EXPECT_EQ(Run(r.pName, a), r.pLocal) << r.pName << " local";
    }
    // Callbacks without a script record of their own, and records without a callback
    EXPECT_NE(NativeCallHarness::Find("user.setEnvironmentSystemUserID"), nullptr);
    // The Lua side does offer setDisplay and getMainCamera; only the callback table has no entry
    // for them, and Find answers null for such a name.
    EXPECT_EQ(NativeCallHarness::Find("user.setDisplay"), nullptr);
    EXPECT_EQ(NativeCallHarness::Find("user.getMainCamera"), nullptr);
}

TEST_F(UserNativeTest, ArgumentCountCases)
{
    // The save flag is read only when given; a distant user's scene comes back, nobody moves
    EXPECT_EQ(Run("user.saveEnvironment", { Local() }), "false");          // no storage service here
    // The distant user is in no scene, so handing back its own scene reads as nil, the same text
    // that a nil user gives.
    EXPECT_EQ(Run("user.setScene", { Distant(), Arg::Text("Nowhere") }), "nil");
    EXPECT_EQ(Run("user.setScene", { Arg::Nil(), Arg::Text("Nowhere") }), "nil");
    // Drops the lines logged so far, so that aLog[0] below is the first line of the next call.
    w.TakeLog();
    EXPECT_EQ(Run("user.setScene", { Local(), Arg::Text("Nowhere"), Arg::Text("http://127.0.0.1/t") }), "nil");
    const std::vector<std::string> aLog = w.TakeLog();
    // Stops the test when nothing was logged, since indexing an empty vector is undefined.
    ASSERT_FALSE(aLog.empty());
    // The change is announced before its outcome is known: the line appears although no scene
    // "Nowhere" exists and the call gave nil.
    EXPECT_EQ(aLog[0], "message 5 Changing user 0 scene to : 'Nowhere'");
    // Even with the optional table and files per frame supplied, an unknown scene name makes the
    // call answer false.
    EXPECT_EQ(Run("user.startScenePreloading", { Local(), Arg::Text("Nowhere"), Arg::Live(AIStack::kHandleTable), Arg::Number(1000) }), "false");
}

TEST_F(UserNativeTest, EventsAndTheSixtyFourValueCap)
{
    // The vector ends up with 73 entries: user, model and handler name, then 70 numbers. The
    // warning counts only the 70 values, of which 64 reach the handler and 6 are dropped.
    std::vector<Arg> a { Local(), Arg::Text("Enemies/Walker"), Arg::Text("onCount") };
    for (int i = 0; i < 70; ++i) a.push_back(Arg::Number(float(i)));
    w.TakeLog();
    EXPECT_EQ(Run("user.sendEventImmediate", a), "");
    // No frame has run in between, so the handler must have finished before the callback returned.
    EXPECT_EQ(w.Call("return __last"), "64");
    const std::vector<std::string> aLog = w.TakeLog();
    // One warning per call (the model's script also logs its registration)
    EXPECT_EQ(std::count(aLog.begin(), aLog.end(), "warning 5 user.sendEventImmediate ( ) : 70 values, only the first 64 are passed"), 1);
    // A distant user gets nothing at once; queued events reach the handler at the next frame
    w.Call("__last = nil");
    Run("user.sendEventImmediate", { Distant(), Arg::Text("Walker"), Arg::Text("onCount"), Arg::Number(1) });
    EXPECT_EQ(w.Call("return __last"), "nil");
    // Three values follow the handler name, but the expected count is 2: the scene handle is
    // skipped, while the nil is passed on and counted by select('#').
    Run("user.sendEvent", { Local(), Arg::Text("Walker"), Arg::Text("onCount"), Arg::Number(1), Arg::Live(AIStack::kHandleScene), Arg::Nil() });
    w.Frames(1);
    EXPECT_EQ(w.Call("return __last"), "2");
}

// The same edits through the Lua twins and the callbacks leave the two local users alike
TEST_F(UserNativeTest, BothBindingsLeaveTheSameState)
{
    // Of the three variables set here, the pattern 'a*' removes 'a' and 'ab' and leaves 'b', hence
    // the count of 1 checked at the end.
    w.Call("local U, u = user, application.getCurrentUser() U.setViewport(u, 0.25, 0.5, 0.5, 0.25) U.setRenderPriority(u, 260) "
           "U.setClearMode(u, 1) U.enableRendering(u, false) U.setLocalSoundSourceRolloffFactor(u, -2) "
           "U.setLocalSoundSourceReferenceDistance(u, 3) U.setEnvironmentTitle(u, 'T') U.setEnvironmentVariable(u, 'b', 1) "
           "U.setEnvironmentVariable(u, 'a', 'x') U.setEnvironmentVariable(u, 'ab', true) U.unsetEnvironmentVariable(u, 'a*')");
    // The second local user takes the native calls, so both results exist side by side in one
    // world. The values must match the Lua chunk above one for one, and an edit added to one side
    // has to be added to the other.
    const Arg s = Arg::Target(AIStack::kHandleUser, w.pSecondUser);
    Run("user.setViewport", { s, Arg::Number(0.25f), Arg::Number(0.5f), Arg::Number(0.5f), Arg::Number(0.25f) });
    // 260 does not fit in the byte that is kept: 260 - 256 = 4. The value wraps and is not limited
    // to 255.
    Run("user.setRenderPriority", { s, Arg::Number(260) });
    Run("user.setClearMode", { s, Arg::Number(1) });
    Run("user.enableRendering", { s, Arg::Boolean(false) });
    // A negative factor is stored as 0, which is checked below as a plain number.
    Run("user.setLocalSoundSourceRolloffFactor", { s, Arg::Number(-2) });
    Run("user.setLocalSoundSourceReferenceDistance", { s, Arg::Number(3) });
    Run("user.setEnvironmentTitle", { s, Arg::Text("T") });
    Run("user.setEnvironmentVariable", { s, Arg::Text("b"), Arg::Number(1) });
    Run("user.setEnvironmentVariable", { s, Arg::Text("a"), Arg::Text("x") });
    Run("user.setEnvironmentVariable", { s, Arg::Text("ab"), Arg::Boolean(true) });
    Run("user.unsetEnvironmentVariable", { s, Arg::Text("a*") });
    GamePlayer *u = w.pUser, *v = w.pSecondUser;
    // Comparing the users only shows that the bindings agree. The fixed numbers, 4 here and 0.0f
    // for the rolloff, also catch the case where both are wrong in the same way.
    EXPECT_EQ(u->GetRenderPriority(), 4);
    EXPECT_EQ(v->GetRenderPriority(), u->GetRenderPriority());
    EXPECT_EQ(v->GetClearMode(), u->GetClearMode());
    EXPECT_EQ(v->IsRenderingEnabled(), u->IsRenderingEnabled());
    EXPECT_EQ(v->GetViewport()->fX, u->GetViewport()->fX);
    EXPECT_EQ(v->GetViewport()->fHeight, u->GetViewport()->fHeight);
    EXPECT_EQ(v->GetSoundSourceRolloffFactor(), 0.0f);
    EXPECT_EQ(v->GetSoundSourceRolloffFactor(), u->GetSoundSourceRolloffFactor());
    EXPECT_EQ(v->GetSoundSourceReferenceDistance(), u->GetSoundSourceReferenceDistance());
    EXPECT_EQ(v->GetEnvironmentTitle(), u->GetEnvironmentTitle());
    // The counts are asserted first, because two empty tables would also give equal names at index
    // 0.
    ASSERT_EQ(u->GetEnvironmentVariableCount(), 1u);
    ASSERT_EQ(v->GetEnvironmentVariableCount(), 1u);
    EXPECT_EQ(v->GetEnvironmentVariableNameAt(0), u->GetEnvironmentVariableNameAt(0));
}

} // namespace
