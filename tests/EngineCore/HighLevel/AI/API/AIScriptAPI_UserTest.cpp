// Package "user": identity, events, the local sound source and the AI models and variables of
// users, through the Lua harness. The world has local users 0 and 1 and a distant user 2; a model
// "Enemies/Walker" (namespaced resource name, Lua name Walker) whose handlers write what they
// received into the Lua global __last.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "support/ByteWriter.h"
#include "support/ObjectScriptCase.h"

#include <cmath>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Runs short Lua chunks in a scripted world and compares their results and log lines as text, then
// checks some operations directly from C++. Most checks sit in one table of cases, where Walker's
// handlers record what they receive in a global that the chunk reads back. Later tests compare a
// queued event with its expected bytes and follow the environment status while a storage double
// reports that it is busy. This first constant is the Lua code that joins a handler's arguments
// into the text s.
const char *const kList =
    "local s = '' for i = 1, select('#', ...) do local v = select(i, ...) "
    "s = s .. (i > 1 and ' ' or '') .. (type(v) == 'userdata' and '<h>' or tostring(v)) end ";

// Registers Walker with three handlers and one variable for each type the cases assign to. It only
// makes the model known to the world; a case must add it to a user before events or variables
// work.
void MakeWalker( VelmoTest::ScriptWorld &w )
{
    AIModel *p = w.Model("Enemies/Walker");
    // Deliveries are appended with " | " between them, so both their number and their order can be
    // read: the values 1, nil, 'a' followed by a second event with 2 give "1 nil a | 2". The loop
    // runs up to select('#'), because a nil in the middle would make the length of a table
    // unreliable.
    w.Handler(p, "onHit", "...", std::string(kList) + "__last = (__last and __last .. ' | ' or '') .. s");
    w.Handler(p, "onCount", "...", "__last = select('#', ...)");
    // The handler removes the very model it is running in, then records the count. The case that
    // uses it expects 2 both inside the handler and afterwards, so the removal is refused while
    // the model runs.
    w.Handler(p, "onRemove", "", "local u = application.getCurrentUser() user.removeAIModel(u, 'Enemies/Walker') __last = user.getAIModelCount(u)");
    AIVariable v;
    v.Set(1.0f);                            w.Variable(p, "n", v);
    v.SetStringValue(String("a"));          w.Variable(p, "s", v);
    v.Set(true);                            w.Variable(p, "b", v);
    // From here on only the type is set. That is enough for the assignment rule, which judges a
    // new value by the variable's type; the object variable reads as nil until it is given an
    // object.
    v.SetType(AIVariable::eTypeTable);      w.Variable(p, "t", v);
    v.SetType(AIVariable::eTypeObject);     w.Variable(p, "o", v);
    v.SetType(AIVariable::eTypeHashTable);  w.Variable(p, "h", v);
    v.SetType(AIVariable::eTypeXMLObject);  w.Variable(p, "x", v);
}

class UserCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    // The base class prepares the world first, and Walker is then added to what it set up.
    void Prepare( VelmoTest::ScriptWorld &w ) override { ObjectScriptCaseTest::Prepare(w); MakeWalker(w); }
};

// u: the current user (0) running Walker beside the harness model; d: the distant user (2)
#define WALKER "local U, u, d = user, application.getCurrentUser(), application.getUser(2) U.addAIModel(u, 'Enemies/Walker') "
// Adds Walker and sends it one event before the main chunk starts. That event carries no values,
// so onCount leaves 0 in __last.
#define WALKER_SETUP WALKER "U.sendEventImmediate(u, 'Walker', 'onCount')"
// Lua locals end with their chunk, so the main chunk has to fetch the users again. It also clears
// the 0 that the setup left in __last; otherwise a case expecting nil would read that number.
#define WALKER_AGAIN "local U, u, d = user, application.getCurrentUser(), application.getUser(2) __last = nil "
// Immediate events report a value they cannot pass as an error that starts with the name of the
// call, while queued events use the WARN_ forms, with the same text as a warning and no name. The
// argument must be a string literal, since the pieces are joined by the preprocessor's
// neighbouring-literal rule.
#define ERR_HANDLE(p) "error 5 " p "Unsupported handle argument type : only use object handles"
#define ERR_VALUE(p) "error 5 " p "Unsupported argument : please contact support (because it should be)"
#define WARN_HANDLE "warning 5 Unsupported handle argument type : only use object handles"
#define WARN_VALUE "warning 5 Unsupported argument : please contact support (because it should be)"
#define IMM "user.sendEventImmediate ( ) : "

// A row holds the case name, a setup chunk, the number of frames to run after it, the main chunk,
// the expected results as text and the expected log lines joined by newlines. The frame count
// matters for queued events: with 1, an event sent in the setup has arrived when the main chunk
// reads __last, while one posted with a delay of 0.1 has not. A delay of 0/0 is NaN and counts as
// no delay, so that event does arrive, and the result is "2".
const ScriptCase aCases[] = {
    // Identity
    { "Identity", "", 0,
      "local U, u, v, d = user, application.getCurrentUser(), application.getUser(1), application.getUser(2) "
      "return U.getID(u), U.getID(v), U.getID(d), U.isLocal(u), U.isLocal(d), U.getID(nil), U.isLocal(nil), "
      "U.getID(__handle(2)), U.isLocal(__handle(2)), U.getSceneName(u), U.getSceneName(nil)",
      "0, 1, 2, true, false, 0, false, 0, false, \"\", \"\"", "" },
    // Local sound source: any user, one object, numbers never negative
    { "LocalSoundSource", "", 0,
      "local U, u, d = user, application.getCurrentUser(), application.getUser(2) local o = __runtime() "
      "U.setLocalSoundSourceObject(u, o) U.setLocalSoundSourceObject(u, o) local a = U.getLocalSoundSourceObject(u) "
      "U.setLocalSoundSourceRolloffFactor(u, -3) U.setLocalSoundSourceReferenceDistance(u, 2.5) "
      "U.setLocalSoundSourceRolloffFactor(d, 0/0) U.setLocalSoundSourceReferenceDistance(d, 4) "
      "local r = { a, U.getLocalSoundSourceRolloffFactor(u), U.getLocalSoundSourceReferenceDistance(u), "
      "U.getLocalSoundSourceRolloffFactor(d), U.getLocalSoundSourceReferenceDistance(d) } "
      "U.setLocalSoundSourceObject(u, nil) "
      "return r[1], r[2], r[3], r[4], r[5], U.getLocalSoundSourceObject(u), U.getLocalSoundSourceObject(nil), "
      "U.getLocalSoundSourceRolloffFactor(nil), U.getLocalSoundSourceReferenceDistance(__handle(2))",
      "<h:2>, 0, 2.5, 0, 4, nil, nil, 0, 0", "" },
    { "MainCameraAndObjectOfLocalUsersOnly", "", 0,
      "local U = user return U.getMainCamera(application.getUser(2)), U.getMainObject(application.getUser(2)), U.getMainCamera(nil), U.getMainObject(nil)",
      "nil, nil, nil, nil", "" },
    // Models
    { "AddFindAndNameModels", "", 0,
      "local U, u = user, application.getCurrentUser() local n = U.getAIModelCount(u) "
      "return n, U.addAIModel(u, 'Enemies/Walker'), U.addAIModel(u, 'Enemies/Walker'), U.getAIModelCount(u), U.getAIModelNameAt(u, n), "
      "U.getAIModelNameAt(u, n + 1), U.getAIModelNameAt(u, -1), U.hasAIModel(u, 'Walker'), U.hasAIModel(u, 'Enemies/Walker'), "
      "U.hasAIEventHandler(u, 'Walker', 'onHit'), U.hasAIEventHandler(u, 'Walker', 'onNone'), U.addAIModel(u, 'Enemies/Nobody')",
      "1, true, true, 2, \"Enemies/Walker\", \"\", \"\", true, false, true, false, false", nullptr },
    { "DistantAndBadUsersHaveNoModels", "", 0,
      "local U, d = user, application.getUser(2) U.removeAIModel(d, 'Harness') "
      "return U.addAIModel(d, 'Enemies/Walker'), U.getAIModelCount(d), U.getAIModelNameAt(d, 0), U.hasAIModel(d, 'Walker'), "
      "U.hasAIEventHandler(d, 'Walker', 'onHit'), U.getAIVariable(d, 'Walker', 'n'), U.setAIVariable(d, 'Walker', 'n', 2), "
      "U.getAIState(d, 'Walker'), U.getAIModelCount(nil), U.addAIModel(__handle(2), 'Enemies/Walker'), U.getAIModelCount(__handle(2))",
      "false, 0, \"\", false, false, nil, false, \"\", 0, false, 0", "" },
    { "RemovingNeedsTheResourceName", "", 0,
      WALKER "U.removeAIModel(u, 'Walker') local n = U.getAIModelCount(u) U.removeAIModel(u, 'Enemies/Walker') "
      "return n, U.getAIModelCount(u), U.hasAIModel(u, 'Walker')",
      "2, 1, false", "" },
    { "ARunningModelIsNotRemoved", WALKER_SETUP, 0,
      WALKER_AGAIN "U.sendEventImmediate(u, 'Walker', 'onRemove') return __last, U.getAIModelCount(u)", "2, 2", "" },
    { "ATableHandleOfARemovedInstanceNamesNothing", "", 0,
      WALKER "local t = U.getAIVariable(u, 'Walker', 't') local h = U.getAIVariable(u, 'Walker', 'h') table.add(t, 5) "
      "local n = table.getSize(t) U.removeAIModel(u, 'Enemies/Walker') return n, t, h, table.getSize(t), hashtable.getSize(h)",
      "1, <h:0>, <h:0>, 0, 0", nullptr },
    { "StateOfAnInstanceInNoState", "", 0,
      WALKER "return U.getAIState(u, 'Walker'), U.getAIState(u, 'Enemies/Walker'), U.getAIState(u)", "\"\", \"\", \"\"", "" },
    // Variables: the read rule and the assign rule, the type never changes
    { "VariablesByTheirType", "", 0,
      WALKER "local function S(n, v) return tostring(U.setAIVariable(u, 'Walker', n, v)) end "
      "local a = S('n', '12') .. S('n', true) .. S('n', 'x') .. S('s', 5) .. S('b', nil) .. S('b', 1) .. S('o', nil) "
      "local o1 = U.getAIVariable(u, 'Walker', 'o') local b = S('o', __runtime()) .. S('o', u) .. S('t', __handle(8)) .. S('t', __handle(11)) "
      ".. S('h', __handle(11)) .. S('x', __handle(12)) .. S('x', __handle(8)) .. S('none', 1) "
      "return a, b, o1, U.getAIVariable(u, 'Walker', 'n'), U.getAIVariable(u, 'Walker', 's'), U.getAIVariable(u, 'Walker', 'b'), "
      "U.getAIVariable(u, 'Walker', 'o'), U.getAIVariable(u, 'Walker', 't'), U.getAIVariable(u, 'Walker', 'h'), "
      "U.getAIVariable(u, 'Walker', 'x'), U.getAIVariable(u, 'Walker', 'none'), U.getAIVariable(u, 'Nobody', 'n')",
      "\"truefalsefalsetruefalsefalsetrue\", \"truefalsetruefalsetruetruefalsefalse\", nil, 12, \"5\", true, <h:2>, <h:8>, <h:11>, <h:12>, nil, nil",
      "" },
    // View: local users only, sizes never negative, bytes as given
    { "Viewport", "", 0,
      "local U, u, d = user, application.getCurrentUser(), application.getUser(2) "
      "local a = { U.setViewport(u, 2, 0, 0, 0.5) } local b = { U.getViewport(u) } "
      "local c = { U.setViewport(u, 0, 0, -0.1, 1), U.setViewport(u, 0, 0, 1, 0/0), U.setViewport(d, 0, 0, 1, 1), U.setViewport(nil, 0, 0, 1, 1) } "
      "local e = { U.getViewport(u) } "
      "return a[1], b[1], b[2], b[3], b[4], c[1], c[2], c[3], c[4], e[1], e[3], e[4], select('#', U.getViewport(d)), U.getViewport(d)",
      "true, 2, 0, 0, 0.5, false, false, false, false, 2, 0, 0.5, 4, 0, 0, 0, 0", "" },
    { "BytesAndRendering", "", 0,
      "local U, u, d = user, application.getCurrentUser(), application.getUser(2) "
      "U.setRenderPriority(u, 256) local p1 = U.getRenderPriority(u) U.setRenderPriority(u, 3.9) U.setClearMode(u, U.kClearModeNothing) "
      "U.enableRendering(u, false) local r1 = U.isRenderingEnabled(u) U.enableRendering(u, true) U.setDisplay(u, 2) "
      "U.setRenderPriority(d, 7) U.setClearMode(d, 1) "
      "return p1, U.getRenderPriority(u), U.getClearMode(u), r1, U.isRenderingEnabled(u), U.getRenderPriority(d), U.getClearMode(d), "
      "U.isRenderingEnabled(d), U.getClearMode(nil)",
      "0, 3, 1, false, true, 0, 0, false, 0", "" },
    { "ActiveCameraNeedsTheCameraAttribute", "", 0,
      "local U, u, d = user, application.getCurrentUser(), application.getUser(2) local c, o = __object(1), __object(0) "
      "local a = U.getActiveCamera(u) "
      "return a, U.setActiveCamera(u, o), U.setActiveCamera(u, nil), U.setActiveCamera(u, c), U.getActiveCamera(u), "
      "U.setActiveCamera(d, c), U.getActiveCamera(d), U.setActiveCamera(u, __handle(4))",
      "nil, false, false, true, <h:2>, false, nil, false", nullptr },
    // Scenes: a name that the game does not reference leaves the user in none
    { "SceneNotReferenced", "", 0,
      "local U, u, d = user, application.getCurrentUser(), application.getUser(2) "
      "return U.getScene(u), U.setScene(u, 'Nowhere'), U.getScene(u), U.setScene(d, 'Nowhere'), U.setScene(nil, 'Nowhere'), "
      "U.startScenePreloading(u, 'Nowhere'), U.startScenePreloading(d, 'Nowhere'), U.getScenePreloadingStatus(u), "
      "U.getScenePreloadingStatus(d), U.getSceneName(u)",
      "nil, nil, nil, nil, nil, false, false, -1, -1, \"\"", "message 5 Changing user 0 scene to : 'Nowhere'" },
    // Environment
    { "EnvironmentTexts", "", 0,
      "local U, u, d = user, application.getCurrentUser(), application.getUser(2) "
      "local a = { U.setEnvironmentName(u, 'Save1'), U.setEnvironmentTitle(u, 'T'), U.setEnvironmentDescription(u), U.setEnvironmentName(d, 'x') } "
      "return a[1], a[2], a[3], a[4], U.getEnvironmentName(u), U.getEnvironmentTitle(u), U.getEnvironmentDescription(u), "
      "U.getEnvironmentName(d), U.getEnvironmentStatus(u), U.getEnvironmentStatus(d), U.getEnvironmentSaveResult(d)",
      "true, true, true, false, \"Save1\", \"T\", \"\", \"\", 0, 1, 0", "" },
    { "EnvironmentVariablesSortedAndTyped", "", 0,
      "local U, u = user, application.getCurrentUser() "
      "local a = { U.setEnvironmentVariable(u, 'b', 1), U.setEnvironmentVariable(u, 'a', 'x'), U.setEnvironmentVariable(u, 'c', true), "
      "U.setEnvironmentVariable(u, 'n', nil), U.setEnvironmentVariable(u, 'h', __handle(2)) } "
      "return a[1], a[2], a[3], a[4], a[5], U.getEnvironmentVariableCount(u), U.getEnvironmentVariableNameAt(u, 0), "
      "U.getEnvironmentVariableNameAt(u, 5), U.getEnvironmentVariableNameAt(u, -1), U.getEnvironmentVariable(u, 'a'), "
      "U.getEnvironmentVariable(u, 'b'), U.getEnvironmentVariable(u, 'c'), U.getEnvironmentVariable(u, 'n'), "
      "U.getEnvironmentVariableStatus(u, 'zz'), U.getEnvironmentVariable(application.getUser(2), 'a')",
      "true, true, true, false, false, 5, \"a\", \"\", \"\", \"x\", 1, true, nil, 1, nil",
      "warning 5 user.setEnvironmentVariable : invalid variable type.\nwarning 5 user.setEnvironmentVariable : invalid variable type." },
    { "UnsetEnvironmentVariablesByPattern", "", 0,
      "local U, u = user, application.getCurrentUser() "
      "for _, n in ipairs({ 'ab1', 'ab2', 'Ab3', 'b', 'c' }) do U.setEnvironmentVariable(u, n, 1) end "
      // the table's order: shorter names first, then bytes
      "local r1 = U.unsetEnvironmentVariable(u, 'ab*') local n1 = U.getEnvironmentVariableCount(u) "
      "local s1 = U.getEnvironmentVariableNameAt(u, 0) U.unsetEnvironmentVariable(u, 'b') local n2 = U.getEnvironmentVariableCount(u) "
      "local r2 = U.unsetEnvironmentVariable(u, 'none') U.unsetEnvironmentVariable(u, '*') "
      "return r1, n1, s1, n2, r2, U.getEnvironmentVariableCount(u), "
      "U.unsetEnvironmentVariable(application.getUser(2), '*'), U.clearEnvironment(u), U.clearEnvironment(nil)",
      "true, 3, \"b\", 2, true, 0, false, true, false", "" },
    // Events
    { "ImmediateEventConvertsItsValues", WALKER_SETUP, 0,
      WALKER_AGAIN "U.sendEventImmediate(u, 'Enemies/Walker', 'onHit', nil, true, 2.5, 'txt', __runtime(), __handle(4), { }, print, 7) return __last",
      "\"nil true 2.5 txt <h> 7\"",
      ERR_HANDLE(IMM) "\n" ERR_VALUE(IMM) "\n" ERR_VALUE(IMM) },
    { "ImmediateEventKeepsSixtyFourValues", WALKER_SETUP, 0,
      WALKER_AGAIN "local a = { } for i = 1, 70 do a[i] = i end U.sendEventImmediate(u, 'Walker', 'onCount', unpack(a)) return __last",
      "64", "warning 5 " IMM "70 values, only the first 64 are passed" },
    { "ImmediateEventOfDistantOrBadUsersDoesNothing", WALKER_SETUP, 0,
      WALKER_AGAIN "U.sendEventImmediate(d, 'Walker', 'onHit', 1) U.sendEventImmediate(nil, 'Walker', 'onHit', 1) "
      "U.sendEventImmediate(u, 'Nobody', 'onHit', 1) U.sendEventImmediate(u) return __last",
      "nil", "" },
    { "SentEventsArriveAtTheNextFlush", WALKER "U.sendEvent(u, 'Enemies/Walker', 'onHit', 1, nil, 'a') U.sendEvent(u, 'Walker', 'onHit', 2) "
      "U.sendEvent(u, 'Walker', 'onNone', 3) U.sendEvent(u, nil, 'onHit', 4) U.sendEvent(nil, 'Walker', 'onHit', 5)", 1,
      "return __last", "\"1 nil a | 2\"", "" },
    { "PostedEventsWaitTheirDelayAndNaNCountsAsZero", WALKER "U.postEvent(u, 0.1, 'Walker', 'onHit', 1) U.postEvent(u, 0/0, 'Walker', 'onHit', 2)", 1,
      "return __last", "\"2\"", "" },
    { "SentEventsSkipUnsupportedValuesWithWarnings", "", 0,
      WALKER "U.sendEvent(u, 'Walker', 'onHit', { }, 1, __handle(3), 2, print) U.postEvent(d, 0, 'Walker', 'onHit', __handle(8), { })",
      "", WARN_VALUE "\n" WARN_HANDLE "\n" WARN_VALUE "\n" WARN_HANDLE "\n" WARN_VALUE },
};

// Runs each row under the fixture above. Two results are easier to follow with a trace. The
// pattern 'ab*' removes ab1 and ab2 but keeps Ab3, since case matters; Ab3, b and c remain, and
// index 0 is "b" because shorter names sort first. In "truefalsefalse...", each word is one
// assignment: '12' is accepted by the number variable, true and 'x' are not, then 5 is accepted by
// the string variable and reads back as "5".
VELMO_SCRIPT_CASES(UserCaseTest, User, aCases)

// The operations on plain values, as the native binding calls them
TEST(UserOperationsTest, SoundSourceNumbersAndLocalOnly)
{
    VelmoTest::ScriptWorld w;
    // Goes through the setter with a negative number, which has to come back as 0 and not as its
    // absolute value.
    AIScriptAPI_User::SetLocalSoundSourceRolloffFactor(w.pUser, -1.0f);
    EXPECT_EQ(AIScriptAPI_User::GetLocalSoundSourceRolloffFactor(w.pUser), 0.0f);
    // NaN compares false with every number, so a plain "less than zero" test would let it through;
    // the expected 0 makes sure that it is caught as well.
    AIScriptAPI_User::SetLocalSoundSourceReferenceDistance(w.pUser, std::nanf(""));
    EXPECT_EQ(AIScriptAPI_User::GetLocalSoundSourceReferenceDistance(w.pUser), 0.0f);
    // The filter hands back the same pointer for a local user and null for a distant one. The
    // second user is included because local does not mean current: user 1 passes too.
    EXPECT_EQ(AIScriptAPI_User::LocalOnly(w.pDistantUser), nullptr);
    EXPECT_EQ(AIScriptAPI_User::LocalOnly(w.pSecondUser), w.pSecondUser);
    // Identity is not limited to local users, so the distant user still reports its ID.
    EXPECT_EQ(AIScriptAPI_User::GetID(w.pDistantUser), 2u);
    // A null user gives an empty string and not a null pointer, so callers can use the text
    // without a check.
    EXPECT_STREQ(AIScriptAPI_User::GetSceneName(nullptr), "");
}

// Files per frame: 1..255, truncated
TEST(UserOperationsTest, FilesPerFrame)
{
    // Everything below 1, including NaN, becomes 1, and everything from 255 up becomes 255;
    // between them the fraction is dropped, so 254.9 gives 254. The limits must be applied before
    // the conversion, because converting a float such as 1e30 to uint8_t is undefined in C++.
    const struct { float f; uint8_t i; } aRows[] = { { 0.0f, 1 }, { 1.0f, 1 }, { -5.0f, 1 }, { std::nanf(""), 1 }, { 2.9f, 2 },
                                                     { 254.9f, 254 }, { 255.0f, 255 }, { 1000.0f, 255 }, { 1e30f, 255 } };
    for (const auto &r : aRows) EXPECT_EQ(AIScriptAPI_User::FilesPerFrame(r.f), r.i) << r.f;
}

// The identifier keeps the float's bits: 5 reads back as 5 and as the pattern 0x40A00000
TEST(UserOperationsTest, EnvironmentSystemUserIDKeepsTheBits)
{
    VelmoTest::ScriptWorld w;
    // 5 is 1.25 times 2 squared: the exponent field is 127 + 2 = 129, which gives 0x40800000, and
    // the fraction .25 adds 0x00200000, together 0x40A00000. A numeric conversion would have
    // stored the integer 5 instead.
    AIScriptAPI_User::SetEnvironmentSystemUserID(w.pUser, 5.0f);
    EXPECT_EQ(AIScriptAPI_User::GetEnvironmentSystemUserID(w.pUser), 5.0f);
    EXPECT_EQ(w.pUser->GetEnvironmentSystemUserID(), 0x40A00000u);
    AIScriptAPI_User::SetEnvironmentSystemUserID(w.pDistantUser, 5.0f);
    // The raw field is read here, because it shows that the setter wrote nothing to the distant
    // user.
    EXPECT_EQ(w.pDistantUser->GetEnvironmentSystemUserID(), 0u);
    EXPECT_EQ(AIScriptAPI_User::GetEnvironmentSystemUserID(nullptr), 0.0f);
}

// The record that sendEvent queues for user 1, against one typed from the message layout: type
// 17, the user's ID (no object identifier), the model name after its last "/", then the handler
// name and one argument of each accepted kind (the table is skipped)
TEST(UserEventRecordTest, SentRecordMatchesTheLayoutByteForByte)
{
    VelmoTest::ScriptWorld w;
    VelmoTest::ScriptObjects o;
    o.Attach(w);
    // This is the object that __obj(1) stands for in the Lua call, and its key is the last field
    // of the expected record.
    Object *r = o.MakeRuntime();
    MessageManager &m = *w.pGame->GetMessageManager();
    // Clears the queue so that the comparison starts at the first byte of this record. No frame
    // may run before the comparison, since a frame delivers the queued events.
    m.GetAIMessageBuffer().Empty(false);
    ASSERT_EQ(w.Call("user.sendEvent(application.getUser(1), 'Enemies/Walker', 'onHit', 2.5, 'ab', true, nil, __obj(1), { })"), "");
    VelmoTest::ByteWriter b;
    // Each string is written with its terminator counted: "Walker" has length 7 and "onHit" 6,
    // which is why the lengths are passed to std::string by hand. The 6 that ends this line is the
    // number of arguments: the handler name, 2.5, 'ab', true, nil and the object. Each one starts
    // with a byte for its kind; nil and the object share kind 10, and nil is marked by a key of 0.
    b.U8(17).U32(1).U32(7).Chars(std::string("Walker", 7)).U8(6)
     .U8(9).U32(6).Chars(std::string("onHit", 6))
     .U8(8).F32(2.5f)
     .U8(9).U32(3).Chars(std::string("ab", 3))
     .U8(1).U8(1)
     .U8(10).U32(0)
     .U8(10).U32(r->GetKey());
    VelmoTest::ByteWriter e;
    // The record is preceded by its size in 16 bits, and that size does not include the two bytes
    // of the prefix: a body of 53 bytes makes 55 in the queue.
    e.U16(uint16_t(b.Size())).Bytes(b.Data());
    const CommandBuffer &q = m.GetAIMessageBuffer();
    // The sizes must agree before the contents are compared, so a missing or extra field is
    // reported as a plain difference in length.
    ASSERT_EQ(q.GetSize(), e.Size());
    EXPECT_EQ(std::vector<uint8_t>(q.GetData(), q.GetData() + q.GetSize()), e.Data());
    // Takes the record out again, so nothing is left to be delivered after the objects are
    // detached.
    m.GetAIMessageBuffer().Empty(false);
    o.Detach();
}

// A storage double: answers, reports busy and a last result as told
struct BusyStorage
{
    // What Call returns to the game, that is, whether the operation was accepted.
    bool    bAnswer     = true;
    bool    bBusy       = true;
    std::string sLast;
    // Static, so that it can be registered as a plain function; pData brings back the double that
    // was given at registration. One function serves save, load and delete, and sLast tells which
    // name came through last.
    static bool Call( GamePlayer *, const String &sName, void *pData )
    {
        BusyStorage &s = *static_cast<BusyStorage *>(pData);
        s.sLast = sName.GetSafeBuffer();
        // The busy flag and the last result are static members of FileUtils, shared by the whole
        // process. Raising the flag here makes the operation look as if it were still running
        // after the call has returned, and the 0 clears the result of the previous one.
        FileUtils::bPersistentPoolBusy = s.bBusy;
        FileUtils::iPersistentPoolLastOperationResult = 0;
        return s.bAnswer;
    }
};

// Statuses 3, 2 and 4 while the storage works, their end in the game frame, the name stored by a
// refused load; without services every operation is refused
TEST(UserEnvironmentTest, BusyStorageStatusesEndInTheFrame)
{
    VelmoTest::ScriptWorld w;
    // No callbacks are registered yet, so both operations answer false. The refused load has still
    // stored "A" as the environment's name, and neither status nor result has moved from 0.
    EXPECT_EQ(w.Call("local U, u = user, application.getCurrentUser() return U.saveEnvironment(u), U.loadEnvironment(u, 'A'), "
                     "U.getEnvironmentName(u), U.getEnvironmentStatus(u), U.getEnvironmentLoadResult(u)"),
              "false, false, \"A\", 0, 0");
    // The game keeps a pointer to this local object, so the callbacks have to be removed before
    // the function ends.
    BusyStorage s;
    w.pGame->SetPlayerEnvironmentSaveCallback(&BusyStorage::Call, &s);
    w.pGame->SetPlayerEnvironmentLoadCallback(&BusyStorage::Call, &s);
    w.pGame->SetPlayerEnvironmentDeleteCallback(&BusyStorage::Call, &s);
    // The three arrays are read with the same index: the operation, what it gives at once, and the
    // call that reads its result.
    const char *const aOps[] = { "U.saveEnvironment(u, true)", "U.loadEnvironment(u, 'Slot')", "U.deleteEnvironment(u, 'Gone')" };
    // Accepted, then the status while working, then a result that is still 0. The middle number
    // differs for each operation: 3 while saving, 2 while loading, 4 while deleting.
    const char *const aStatus[] = { "true, 3, 0", "true, 2, 0", "true, 4, 0" };
    const char *const aResult[] = { "U.getEnvironmentSaveResult(u)", "U.getEnvironmentLoadResult(u)", "U.getEnvironmentDeleteResult(u)" };
    for (int i = 0; i < 3; ++i)
    {
        // Each round begins with an idle storage, because an operation is refused while the flag
        // is up.
        FileUtils::bPersistentPoolBusy = false;
        EXPECT_EQ(w.Call(std::string("local U, u = user, application.getCurrentUser() return ") + aOps[i] + ", U.getEnvironmentStatus(u), " + aResult[i]),
                  aStatus[i]) << aOps[i];
        // Busy: nothing else starts, the load stores its name all the same
        EXPECT_EQ(w.Call("local U, u = user, application.getCurrentUser() return U.loadEnvironment(u, 'Other'), U.getEnvironmentName(u)"),
                  "false, \"Other\"");
        // Plays the end of the operation by hand: the storage is idle again and reports success.
        // The frame that follows is what carries this over to the user, after which the status is
        // 0 and the operation's own result is 1.
        FileUtils::bPersistentPoolBusy = false;
        FileUtils::iPersistentPoolLastOperationResult = 1;
        w.Frames(1);
        EXPECT_EQ(w.Call(std::string("local U, u = user, application.getCurrentUser() return U.getEnvironmentStatus(u), ") + aResult[i]), "0, 1") << aOps[i];
    }
    // Had the refused load of 'Other' in the last round reached the double, this would read
    // "Other". It shows that the busy check comes before the callback.
    EXPECT_EQ(s.sLast, "Gone");
    // A distant user: status 1, results 0, refused
    EXPECT_EQ(w.Call("local U, d = user, application.getUser(2) return U.saveEnvironment(d), U.getEnvironmentStatus(d), U.getEnvironmentSaveResult(d)"),
              "false, 1, 0");
    // Puts the shared flags back, since they outlive this test and would affect whatever runs next
    // in the process.
    FileUtils::bPersistentPoolBusy = false;
    FileUtils::iPersistentPoolLastOperationResult = 0;
    // Removes the pointers to s while both it and the game are still alive.
    w.pGame->SetPlayerEnvironmentSaveCallback(nullptr, nullptr);
    w.pGame->SetPlayerEnvironmentLoadCallback(nullptr, nullptr);
    w.pGame->SetPlayerEnvironmentDeleteCallback(nullptr, nullptr);
}

} // namespace
