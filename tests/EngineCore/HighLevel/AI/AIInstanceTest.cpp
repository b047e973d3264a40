// AI instances and controllers running in a real game.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "support/AIGame.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;

namespace {

// Target of the native functions callOther and callOtherOver. A lua_CFunction receives nothing but
// the lua_State, so the instance has to be reachable from file scope. A test sets it after adding
// the instance and before the handler call that needs it; TearDown clears it because it must not
// outlive the controller deleted there.
AIInstance *pOther = nullptr;

// callOther(name): runs a handler of another instance from inside a handler
int CallOther( lua_State *L )
{
    // lua_tostring gives null when the argument is missing or is neither a string nor a number,
    // and that null goes on to CallHandler. The boolean is pushed after the call, so it is on top
    // when "return 1" hands over the top value.
    lua_pushboolean(L, pOther->CallHandler(lua_tostring(L, 1), 0, nullptr));
    return 1;
}

// callOtherOver(k): with k values of its own on the stack, runs the other instance's "onSum" with
// the numbers 1 to 8; true when the call ran and left those k values as they were
int CallOtherOver( lua_State *L )
{
    const int k = int(lua_tonumber(L, 1));
    // k must be read before this line, which drops the argument so that the stack holds exactly
    // the k numbers pushed below and gettop can be compared with k.
    lua_settop(L, 0);
    // Lua promises a C function a limited number of free slots, and k goes up to 300, so room is
    // reserved before pushing. When it cannot be had, the handler gets no result at all.
    if (!lua_checkstack(L, k)) return 0;
    for (int i = 1; i <= k; ++i) lua_pushnumber(L, i);
    AIVariable a[8];
    for (int i = 0; i < 8; ++i) a[i].Set(float(i + 1));
    const bool bCalled = pOther->CallHandler("onSum", 8, a);
    // Checked before the result is pushed, since that push would raise the top by one. The loop
    // stops at the first value that differs.
    bool bKept = lua_gettop(L) == k;
    for (int i = 1; bKept && i <= k; ++i) bKept = lua_tonumber(L, i) == i;
    lua_pushboolean(L, bCalled && bKept);
    return 1;
}

// mkhandle(): one more plain temporary handle; the count of handles after it
int MakeHandle( lua_State *L )
{
    AIStack *pStack = Kernel::GetInstance()->GetCurrentGame()->GetAIStack();
    // The stack's own address merely serves as a pointer to hand over; the tests look at the
    // count. Because the count is read afterwards, it includes the new handle: the first one made
    // yields 1.
    pStack->CreateTemporaryHandle(AIStack::kHandleUser, pStack, false);
    lua_pushnumber(L, pStack->GetTemporaryHandleCount());
    return 1;
}

int RunningCount( lua_State *L )
{
    lua_pushnumber(L, AIInstance::GetRunningInstanceCount());
    return 1;
}

// Fixture holding one game, at most one controller and at most one object. Handlers record what
// they do with the Lua function T, and g.Trace() returns the entries since the previous read,
// joined by spaces, and starts afresh. A test can therefore drop unwanted entries by calling it
// and ignoring the result.
class AIInstanceTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // These become globals of the Lua state the game has now. After a Reinit of the AI stack
        // there is a new state, so a test that wants them there has to register them again.
        lua_register(g.L(), "callOther", CallOther);
        lua_register(g.L(), "running", RunningCount);
        lua_register(g.L(), "mkhandle", MakeHandle);
        lua_register(g.L(), "callOtherOver", CallOtherOver);
    }
    void TearDown( ) override
    {
        // The controller goes before the object it was built on. Neither pointer is reset here, so
        // a test that calls TearDown itself must null both, or the framework's own call would free
        // them a second time.
        delete pUser;
        if (pObject) pObject->Release();
        pOther = nullptr;
    }
    // A model "Hero" whose built-in events and state "idle" trace themselves
    AIModel *Hero( bool bInitialState, const char *pName = "Hero" )
    {
        AIModel *p = g.Model(pName);
        g.Handler(p, "onInit", "", "T'init'");
        g.Handler(p, "onActivate", "", "T'activate'");
        g.Handler(p, "onDeactivate", "", "T'deactivate'");
        g.Handler(p, "onEnterFrame", "", "T'frame'");
        g.State(p, "idle", "T'idle.enter'", "T'idle.loop'", "T'idle.leave'");
        g.State(p, "walk", "T'walk.enter'", "", "T'walk.leave'");
        // With an initial state the first frame enters "idle" after onInit; without one the
        // instance stays at state index -1 until CallState picks a state.
        if (bInitialState) p->SetInitialStateName(String("idle"));
        return p;
    }
    AIController *UserController( )
    {
        // No object stands behind this controller, so its instances get onInit but no onActivate
        // on their first frame. Call one of the two controller helpers once per test: TearDown
        // deletes just the last controller stored in pUser.
        pUser = new AIController(nullptr, nullptr);
        return pUser;
    }
    AIController *ObjectController( )
    {
        // The reference obtained here is given back by the Release in TearDown.
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000010u);
        pUser = new AIController(pObject, nullptr);
        return pUser;
    }

    // TearDown runs before the fixture's members are destroyed, so the game, its models and its
    // Lua state still exist while the controller and the object are being freed.
    VelmoTest::AIGame g;
    AIController *pUser = nullptr;
    Object       *pObject = nullptr;
};

// The three rows separate the two conditions: "activate" needs an object, "idle.enter" needs an
// initial state. From the second frame on, onEnterFrame runs before the loop of the current state,
// and with no state there is no loop.
TEST_F(AIInstanceTest, FirstFrameInitialisesInOrderThenFramesRunHandlerAndLoop)
{
    struct Case { bool bObject; bool bInitial; const char *pFirst; const char *pSecond; };
    const Case aCases[] = {
        { true,  true,  "init activate idle.enter", "frame idle.loop" },
        { false, true,  "init idle.enter",          "frame idle.loop" },
        { false, false, "init",                     "frame" },
    };
    int n = 0;
    for (const Case &c : aCases)
    {
        // The rows share one game, so each gets a model of its own name: Hero0, Hero1, Hero2.
        AIModel *p = Hero(c.bInitial, ("Hero" + std::to_string(n++)).c_str());
        AIController *pC = c.bObject ? ObjectController() : UserController();
        AIInstance *i = pC->AddAIInstance(p);
        ASSERT_NE(i, nullptr);
        // -1 stands for no state; adding an instance does not yet enter the initial one.
        EXPECT_EQ(i->GetCurrentStateIndex(), -1);
        pC->RunOneFrame(0.0f);
        EXPECT_EQ(g.Trace(), c.pFirst) << c.bObject << c.bInitial;
        pC->RunOneFrame(0.0f);
        EXPECT_EQ(g.Trace(), c.pSecond);
        EXPECT_EQ(AIInstance::GetRunningInstanceCount(), 0u);
        EXPECT_EQ(lua_gettop(g.L()), 0);
        // Frees this row's controller and object. Nulling the pointers keeps the framework's
        // TearDown from freeing the last row's again, and keeps the second row, which makes no
        // object, from seeing the first row's.
        TearDown();
        pUser = nullptr; pObject = nullptr;
    }
}

TEST_F(AIInstanceTest, StatesAreNeverReenteredAndAFailingLeaveBlocksTheChange)
{
    AIModel *p = g.Model("Guard");
    // fail_leave starts out undefined, so "and" stops at nil and the leave succeeds. Once it is
    // true, nil + 1 is evaluated and raises an error after the trace entry was written.
    g.State(p, "a", "T'a.enter'", "", "T'a.leave' return fail_leave and nil + 1");
    g.State(p, "b", "T'b.enter' local x = nil + 1", "", "");
    AIInstance *i = UserController()->AddAIInstance(p);
    EXPECT_TRUE(i->CallState("a"));
    EXPECT_EQ(g.Trace(), "a.enter");
    EXPECT_TRUE(i->CallState("a"));                      // current: nothing runs
    EXPECT_EQ(g.Trace(), "");
    luaL_dostring(g.L(), "fail_leave = true");
    // The leave function raises, so the change is given up before "b" is entered: the trace has no
    // "b.enter" and the state is still "a".
    EXPECT_FALSE(i->CallState("b"));
    EXPECT_EQ(g.Trace(), "a.leave");
    EXPECT_STREQ(i->GetCurrentStateName(), "a");
    luaL_dostring(g.L(), "fail_leave = false");
    EXPECT_FALSE(i->CallState("b"));                     // onEnter fails, the state has changed
    EXPECT_EQ(g.Trace(), "a.leave b.enter");
    EXPECT_STREQ(i->GetCurrentStateName(), "b");
    // An unknown name and a null name are refused without leaving the current state.
    EXPECT_FALSE(i->CallState("missing"));
    EXPECT_FALSE(i->CallState(static_cast<const char *>(nullptr)));
    EXPECT_STREQ(i->GetCurrentStateName(), "b");
}

TEST_F(AIInstanceTest, HandlersReceiveEveryArgumentTypeAndSeeTheirOwnThis)
{
    AIModel *p = g.Model("Hero");
    g.Handler(p, "onHit", "a, b, c, d, e, f", "T(a) T(b) T(c) T(d) T(type(e)) T(f) T(this == Hero)");
    AIController *pC = ObjectController();
    AIInstance *i = pC->AddAIInstance(p);
    Kernel::GetInstance()->GetCurrentGame();
    AIVariable a[6];
    a[0].Set(2.5f);
    // The six arguments cover number, string, boolean, nil, a null object and a table. The last
    // three all reach the handler as nil.
    a[1].SetStringValue(String("text"));
    a[2].Set(true);
    a[3].SetType(AIVariable::eTypeNil);
    a[4].SetObjectValue(nullptr);
    a[5].SetType(AIVariable::eTypeTable);
    EXPECT_TRUE(i->CallHandler("onHit", 6, a));
    // In order: a, b, c, d, the type name of e, f, and the comparison of this with the model's
    // table.
    EXPECT_EQ(g.Trace(), "2.5 text true nil nil nil true");
    // A handler call that finds its handler initialises the instance as well, with no frame run
    // before it.
    EXPECT_TRUE(i->IsInitialized());
}

// The stack keeps the names it calls by, not the functions: a function replaced or removed from
// the model's table is what the next call finds.
TEST_F(AIInstanceTest, HandlerAndStateFunctionsAreLookedUpByNameAtEveryCall)
{
    AIModel *p = g.Model("Hero");
    g.Handler(p, "onGo", "n", "T(n)");
    g.State(p, "idle", "T'enter'", "T'loop'", "");
    AIInstance *i = UserController()->AddAIInstance(p);
    AIVariable a;
    a.Set(1.0f);
    EXPECT_TRUE(i->CallHandler("onGo", 1, &a));
    // State functions live in the model's table under state name, underscore and event, here
    // idle_onLoop. Replacing the entry is enough; neither the model nor the instance is told.
    luaL_dostring(g.L(), "Hero.onGo = function(n) T('new ' .. n) end Hero.idle_onLoop = function() T'new loop' end");
    EXPECT_TRUE(i->CallHandler("onGo", 1, &a));
    EXPECT_TRUE(i->CallState("idle"));
    // Runs the frame on the instance directly, not through its controller. The state is already
    // "idle", so the replaced loop is what this adds to the trace.
    i->RunOneFrame();
    EXPECT_EQ(g.Trace(), "1 new 1 enter new loop");
    luaL_dostring(g.L(), "Hero.onGo = nil");
    // The model still lists onGo, but its function is gone from the Lua table. The failed call
    // must also take its entry off the running stack and leave no values on the Lua stack, as the
    // next checks show.
    EXPECT_FALSE(i->CallHandler("onGo", 1, &a));
    EXPECT_EQ(AIInstance::GetRunningInstanceCount(), 0u);
    EXPECT_EQ(lua_gettop(g.L()), 0);
}

// What a registered model keeps in the Lua state goes with its registration: a model that leaves
// the stack and returns with other handlers (as a reload does), or a stack on a new Lua state,
// calls what the model holds now.
TEST_F(AIInstanceTest, HandlersRunTheirCurrentCodeAfterTheModelReturnsOrTheStackRestarts)
{
    AIModel *p = g.Model("Hero");
    g.Handler(p, "onA", "", "hits = 'a'");
    g.Handler(p, "onB", "", "hits = 'b'");
    AIInstance *i = UserController()->AddAIInstance(p);
    EXPECT_TRUE(i->CallHandler("onB", 0, nullptr));
    EXPECT_EQ(g.Eval("hits"), "b");
    // The handlers are changed while the model is off the stack. The instance keeps pointing at
    // the same AIModel, and its next CallHandler works without the test registering the model
    // again.
    g.pStack->UnregisterAIModel(p);
    p->RemoveAllHandlers();
    g.Handler(p, "onAA", "", "hits = 'aa'");            // sorts before onB: the indexes move
    g.Handler(p, "onB", "", "hits = 'b2'");
    EXPECT_TRUE(i->CallHandler("onB", 0, nullptr));
    EXPECT_EQ(g.Eval("hits"), "b2");
    EXPECT_TRUE(i->CallHandler("onAA", 0, nullptr));
    EXPECT_EQ(g.Eval("hits"), "aa");
    EXPECT_FALSE(i->CallHandler("onA", 0, nullptr));    // still in the Lua table, gone from the model
    ASSERT_TRUE(g.pStack->Reinit());                     // a new Lua state: the model registers again
    EXPECT_TRUE(i->CallHandler("onAA", 0, nullptr));
    EXPECT_EQ(g.Eval("hits"), "aa");
    EXPECT_TRUE(i->CallHandler("onB", 0, nullptr));
    EXPECT_EQ(g.Eval("hits"), "b2");
}

// Calls remember where the last handler was found: another model's table, a name of the same
// length with another last byte, or a name the model lacks must still go by the name.
TEST_F(AIInstanceTest, HandlerNamesAreNotConfusedAcrossModelsOrAtTheSameLength)
{
    AIModel *a = g.Model("First");
    g.Handler(a, "onA", "", "T'first.a'");
    g.Handler(a, "onB", "", "T'first.b'");
    AIModel *b = g.Model("Second");
    g.Handler(b, "onB", "", "T'second.b'");
    g.Handler(b, "onC", "", "T'second.c'");
    AIController *pC = UserController();
    AIInstance *i = pC->AddAIInstance(a);
    AIInstance *j = pC->AddAIInstance(b);
    // The order alternates so that a remembered position would mislead. By name, onB is second in
    // First but first in Second, and the second place in Second is onC. "onC" has the length of
    // "onB" but is unknown to First, while "onBB" and "on" share its beginning and differ in
    // length.
    const struct { AIInstance *p; const char *pName; bool bFound; } aCalls[] = {
        { i, "onB", true }, { j, "onC", true }, { j, "onB", true }, { i, "onC", false }, { i, "onB", true },
        { i, "onA", true }, { j, "onA", false }, { j, "onBB", false }, { j, "on", false },
    };
    for (const auto &c : aCalls) EXPECT_EQ(c.p->CallHandler(c.pName, 0, nullptr), c.bFound) << c.pName;
    // The five calls marked true leave one entry each; the four misses leave none, so no
    // neighbouring handler ran in their place.
    EXPECT_EQ(g.Trace(), "first.b second.c second.b first.b first.a");
}

// The lookup fails before initialisation starts. This model has onInit and an initial state, so a
// premature initialisation would show up in the trace.
TEST_F(AIInstanceTest, AMissingHandlerFailsWithoutInitialising)
{
    AIModel *p = Hero(true);
    AIInstance *i = UserController()->AddAIInstance(p);
    EXPECT_FALSE(i->CallHandler("onNothing", 0, nullptr));
    EXPECT_FALSE(i->CallHandler(static_cast<const char *>(nullptr), 0, nullptr));
    EXPECT_FALSE(i->IsInitialized());
    EXPECT_EQ(g.Trace(), "");
}

TEST_F(AIInstanceTest, CallsWithoutAGameFailAndLeaveTheRunningStackAlone)
{
    AIModel *p = g.Model("Hero");
    g.Handler(p, "onHit", "", "T'hit'");
    AIInstance *i = UserController()->AddAIInstance(p);
    Kernel &k = *Kernel::GetInstance();
    Game *pGame = k.pCurrentGame;
    // Kernel's current game is taken away directly. The checks before it is put back are EXPECTs,
    // which do not end the test, so a failure cannot leave the kernel without a game for TearDown.
    k.pCurrentGame = nullptr;
    EXPECT_FALSE(i->CallHandler("onHit", 0, nullptr));
    EXPECT_EQ(AIInstance::GetRunningInstanceCount(), 0u);
    k.pCurrentGame = pGame;
    EXPECT_TRUE(i->CallHandler("onHit", 0, nullptr));
    EXPECT_EQ(g.Trace(), "hit");
}

TEST_F(AIInstanceTest, NestedCallsMakeTheInnerInstanceThisAndRestoreTheOuter)
{
    AIModel *a = g.Model("Outer");
    AIModel *b = g.Model("Inner");
    g.Handler(a, "onGo", "", "T(this == Outer) T(running()) T(callOther('onIn')) T(this == Outer) T(running())");
    g.Handler(b, "onIn", "", "T(this == Inner) T(running())");
    AIController *pC = UserController();
    AIInstance *i = pC->AddAIInstance(a);
    pOther = pC->AddAIInstance(b);
    EXPECT_TRUE(i->CallHandler("onGo", 0, nullptr));
    // callOther is evaluated before the T around it writes, so the inner "true 2" comes before the
    // "true" for its result. The last "true 1" shows that this and the running count are back to
    // the outer instance's.
    EXPECT_EQ(g.Trace(), "true 1 true 2 true true 1");
    EXPECT_EQ(AIInstance::GetRunningInstanceCount(), 0u);
    EXPECT_EQ(g.pStack->GetAIInstance(), nullptr);
}

// Handles made at any depth live until the outermost call ends, then go, whether the calls ran
// clean or failed; the running stack grows past its first entry and comes back empty
TEST_F(AIInstanceTest, HandlesMadeInNestedCallsLiveUntilTheOutermostCallEnds)
{
    AIModel *a = g.Model("Outer");
    AIModel *b = g.Model("Inner");
    g.Handler(a, "onGo", "", "T(mkhandle()) T(callOther('onIn')) T(this == Outer) T(mkhandle())");
    g.Handler(a, "onPlain", "", "T(running())");
    g.Handler(a, "onBad", "", "T(mkhandle()) local x = nil; x()");
    // Calls itself once more: entered at depth 2 it is below 3 and recurses, entered at depth 3 it
    // stops. The same instance is then on the running stack twice, above the outer one.
    g.Handler(b, "onIn", "", "T(mkhandle()) if running() < 3 then T(callOther('onIn')) end T(this == Inner) T(running())");
    AIController *pC = UserController();
    AIInstance *i = pC->AddAIInstance(a);
    pOther = pC->AddAIInstance(b);
    // The second pass repeats the first after a failed call. Its first handle must be number 1
    // again, which holds only if nothing was left over.
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_TRUE(i->CallHandler("onGo", 0, nullptr));
        // Outer makes handle 1, the first Inner call 2, the second 3. The second traces "true 3";
        // back in the first come its result and "true 2"; back in Outer come the result, this, and
        // handle 4. A count that restarted after an inner call would show handles freed too early.
        EXPECT_EQ(g.Trace(), "1 2 3 true 3 true true 2 true true 4");
        EXPECT_EQ(g.pStack->GetTemporaryHandleCount(), 0u);
        EXPECT_EQ(AIInstance::GetRunningInstanceCount(), 0u);
        EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
        EXPECT_EQ(g.pStack->GetAIInstance(), nullptr);
        EXPECT_EQ(lua_gettop(g.L()), 0);

        EXPECT_TRUE(i->CallHandler("onPlain", 0, nullptr));
        EXPECT_EQ(g.Trace(), "1");
        // Calling nil raises an error after a handle was made. The handle and the values on the
        // Lua stack must go just as after a clean call.
        EXPECT_FALSE(i->CallHandler("onBad", 0, nullptr));
        EXPECT_EQ(g.Trace(), "1");
        EXPECT_EQ(g.pStack->GetTemporaryHandleCount(), 0u);
        EXPECT_EQ(lua_gettop(g.L()), 0);
    }
}

// A nested call from a native function that holds values of its own: with few the call fits in the
// slots Lua leaves free, with more the stack grows; the caller's values stay either way
TEST_F(AIInstanceTest, NestedCallsFromAFullNativeStackKeepItsValues)
{
    AIModel *a = g.Model("Outer");
    AIModel *b = g.Model("Inner");
    // The function and its eight arguments need nine slots on top of the k values. A C function
    // starts with 20 free slots (LUA_MINSTACK): 7 + 9 = 16 fits, 14 + 9 = 23 does not.
    g.Handler(a, "onGo", "", "for _, k in ipairs({ 0, 5, 6, 7, 14, 40, 300 }) do T(callOtherOver(k)) end");
    g.Handler(b, "onSum", "a, b, c, d, e, f, h, i", "T(a + b + c + d + e + f + h + i)");
    AIController *pC = UserController();
    AIInstance *i = pC->AddAIInstance(a);
    pOther = pC->AddAIInstance(b);
    EXPECT_TRUE(i->CallHandler("onGo", 0, nullptr));
    // The numbers 1 to 8 add up to 36, once for each of the seven values of k; a lost or shifted
    // argument would change the sum.
    EXPECT_EQ(g.Trace(), "36 true 36 true 36 true 36 true 36 true 36 true 36 true");
    EXPECT_EQ(lua_gettop(g.L()), 0);
}

TEST_F(AIInstanceTest, AModelInAFolderSeesItsNamespaceTableAsThis)
{
    AIModel *p = g.Model("Folder/Hero");
    // The type is traced too, because the comparison alone would also hold if both sides were nil.
    g.Handler(p, "onGo", "", "T(this == Folder.Hero) T(type(this))");
    AIInstance *i = UserController()->AddAIInstance(p);
    EXPECT_TRUE(i->CallHandler("onGo", 0, nullptr));
    EXPECT_EQ(g.Trace(), "true table");
}

TEST_F(AIInstanceTest, ReinitRunsOnInitAgainWithoutLeavingTheOldState)
{
    AIModel *p = Hero(false);
    AIInstance *i = UserController()->AddAIInstance(p);
    pUser->RunOneFrame(0);
    EXPECT_TRUE(i->CallState("idle"));
    // Drops "init idle.enter", so that the next read shows what happened after the Reinit. An
    // "idle.leave" there would mean the old state had been left.
    g.Trace();
    pUser->Reinit();
    EXPECT_FALSE(i->IsInitialized());
    pUser->RunOneFrame(0);
    EXPECT_EQ(g.Trace(), "init");
    EXPECT_EQ(i->GetCurrentStateIndex(), -1);
}

TEST_F(AIInstanceTest, DisabledInstancesSkipFramesButGetActivation)
{
    AIModel *p = Hero(true);
    AIController *pC = ObjectController();
    AIInstance *i = pC->AddAIInstance(p);
    pC->RunOneFrame(0);
    g.Trace();
    // Disabling stops the per-frame work alone: neither onEnterFrame nor the loop runs, yet the
    // object's activation events below still reach the instance.
    i->Enable(false);
    pC->RunOneFrame(0);
    EXPECT_EQ(g.Trace(), "");
    pC->OnObjectDeactivate();
    pC->OnObjectActivate();
    EXPECT_EQ(g.Trace(), "deactivate activate");
}

TEST_F(AIInstanceTest, AnInstanceAddedDuringAFrameRunsInThatFrame)
{
    // Static because the lambda is passed as a lua_CFunction: only a lambda without captures
    // converts to a function pointer, and such a lambda can still use static locals.
    static AIController *pC;
    static AIModel *pLate;
    AIModel *p = g.Model("First");
    g.Handler(p, "onInit", "", "T'first' addLate()");
    pLate = g.Model("Late");
    g.Handler(pLate, "onInit", "", "T'late'");
    pC = UserController();
    lua_register(g.L(), "addLate", [](lua_State *) { pC->AddAIInstance(pLate); return 0; });
    pC->AddAIInstance(p);
    pC->RunOneFrame(0);
    // The list of instances grew while the controller was running through it. The new entry comes
    // after the current one and is reached in the same pass.
    EXPECT_EQ(g.Trace(), "first late");
    EXPECT_EQ(pC->GetAIInstanceCount(), 2u);
}

TEST_F(AIInstanceTest, ControllerFindsByModelAndLuaNameOnly)
{
    AIModel *a = g.Model("Folder/Hero");
    AIModel *b = g.Model("Villain");
    AIController *pC = UserController();
    AIInstance *i = pC->AddAIInstance(a);
    ASSERT_NE(i, nullptr);
    // A controller holds one instance per model, so a repeated model is refused, as is a null one;
    // neither changes the count.
    EXPECT_EQ(pC->AddAIInstance(a), nullptr);
    EXPECT_EQ(pC->AddAIInstance(nullptr), nullptr);
    EXPECT_EQ(pC->GetAIInstanceCount(), 1u);
    pC->AddAIInstance(b);
    // Lookup by name uses the last part of the model's path, the name it has as a Lua table. The
    // full path finds nothing.
    EXPECT_EQ(pC->GetAIInstance(String("Hero")), i);
    EXPECT_EQ(pC->GetAIInstance(String("Folder/Hero")), nullptr);
    EXPECT_EQ(pC->GetAIInstance(a), i);
    pC->RemoveAIInstance(a);
    EXPECT_EQ(pC->GetAIInstance(a), nullptr);
    // An index past the end is ignored; the one remaining instance stays.
    pC->RemoveAIInstanceAt(5);
    EXPECT_EQ(pC->GetAIInstanceCount(), 1u);
}

TEST_F(AIInstanceTest, VariablesComeFromOverridesAndXmlStartsWithAnElement)
{
    AIModel *p = g.Model("Hero");
    AIVariable v;
    v.Set(3.0f);
    g.Variable(p, "speed", v);
    v.SetStringValue(String("bob"));
    g.Variable(p, "name", v);
    v.SetType(AIVariable::eTypeXMLObject);
    g.Variable(p, "doc", v);
    AIInstance *i = UserController()->AddAIInstance(p);
    EXPECT_EQ(i->GetVariable(String("speed"))->GetNumberValue(), 3.0f);
    EXPECT_EQ(i->GetVariable(String("nothing")), nullptr);
    String sXML;
    // The variable was given a type but no content, yet the instance's document is not empty: its
    // dump contains "xml".
    i->GetVariable(String("doc"))->GetXMLObjectValue()->DumpToString(sXML);
    EXPECT_NE(std::string(sXML.GetSafeBuffer()).find("xml"), std::string::npos);

    // A new override takes over the type of the model's variable. A second one for the same name,
    // or one for a name the model lacks, gives null.
    AIVariable *o = i->CreateVariableOverride(String("speed"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetType(), AIVariable::eTypeNumber);
    o->Set(9.0f);
    EXPECT_EQ(i->CreateVariableOverride(String("speed")), nullptr);
    EXPECT_EQ(i->CreateVariableOverride(String("unknown")), nullptr);
    EXPECT_EQ(i->GetVariable(String("speed"))->GetNumberValue(), 3.0f);   // at the next rebuild
    i->Reinit();
    EXPECT_EQ(i->GetVariable(String("speed"))->GetNumberValue(), 9.0f);
}

// The instance's stored overrides, and the controller record around them
struct MemoryFile
{
    File f;
    MemoryFile( ) { f.OpenForSave("", true); }
    // Writing and reading share one File and one offset, so this must come between saving and
    // loading.
    void Rewind( ) { f.Goto(0); }
};

TEST_F(AIInstanceTest, OverridesSaveAtMost255AndLoadBack)
{
    AIModel *p = g.Model("Hero");
    AIVariable v;
    v.Set(1.0f);
    for (int n = 0; n < 300; ++n) g.Variable(p, ("v" + std::to_string(n)).c_str(), v);
    AIInstance *i = UserController()->AddAIInstance(p);
    for (int n = 0; n < 300; ++n) i->CreateVariableOverride(String(("v" + std::to_string(n)).c_str()))->Set(float(n));
    MemoryFile m;
    i->Save(m.f);
    m.Rewind();
    uint8_t iCount = 0;
    // The count comes first and is a single byte, hence the limit of 255 for 300 overrides.
    // Reading it moves the offset, so the file is rewound again before Load.
    m.f >> iCount;
    EXPECT_EQ(iCount, 255);
    m.Rewind();
    // Made by hand rather than by UserController, which would overwrite pUser and lose the first
    // controller.
    AIController *pC2 = new AIController();
    AIInstance *j = pC2->AddAIInstance(p);
    EXPECT_TRUE(j->Load(m.f, 3));
    EXPECT_EQ(j->GetVariableOverrideCount(), 255u);
    EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());        // exactly the pairs that were counted
    delete pC2;
}

TEST_F(AIInstanceTest, LoadReadsTwoGroupsBeforeVersion3AndStopsAtAnUnknownName)
{
    AIModel *p = g.Model("Hero");
    AIVariable v;
    v.Set(1.0f);
    g.Variable(p, "a", v);
    g.Variable(p, "b", v);
    MemoryFile m;
    AIVariable w;
    w.Set(5.0f);
    // Three groups of one override, each with its own count byte. Loading as version 2 takes the
    // first two; the offset then stands at the third, which the version 3 load reads without a
    // rewind.
    m.f << uint8_t(1) << String("a"); w.Save(m.f);
    m.f << uint8_t(1) << String("b"); w.Save(m.f);
    m.f << uint8_t(1) << String("zz"); w.Save(m.f);
    m.Rewind();
    AIInstance *i = UserController()->AddAIInstance(p);
    EXPECT_TRUE(i->Load(m.f, 2));
    EXPECT_TRUE(i->HasVariableOverride(String("a")));
    EXPECT_TRUE(i->HasVariableOverride(String("b")));
    EXPECT_FALSE(i->Load(m.f, 3));                      // "zz" is not a variable of the model
}

TEST_F(AIInstanceTest, ControllerRecordRoundTripsAndSkipsMissingModels)
{
    AIModel *a = g.Model("Hero");
    AIModel *b = g.Model("Villain");
    AIVariable v;
    v.Set(1.0f);
    g.Variable(a, "hp", v);
    AIController *pC = UserController();
    pC->AddAIInstance(a)->CreateVariableOverride(String("hp"))->Set(7.0f);
    pC->AddAIInstance(b);
    MemoryFile m;
    EXPECT_TRUE(pC->Save(m.f));
    m.Rewind();
    AIController oLoaded;
    EXPECT_TRUE(oLoaded.Load(m.f));
    ASSERT_EQ(oLoaded.GetAIInstanceCount(), 2u);
    EXPECT_EQ(oLoaded.GetAIInstanceAt(0)->GetModel(), a);
    EXPECT_EQ(oLoaded.GetAIInstanceAt(1)->GetModel(), b);
    EXPECT_EQ(oLoaded.GetAIInstanceAt(0)->GetVariableOverride(String("hp"))->GetNumberValue(), 7.0f);
    EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());

    // A model missing from the pack: its entry and overrides are passed over
    MemoryFile r;
    AIVariable w;
    w.Set(4.0f);
    // The record is an outer section with a leading 3, the number of entries, and for each entry
    // the model name followed by a section of overrides. That inner section lets the loader jump
    // over the overrides of a model it cannot find and still read "Hero" at the right place.
    r.f.BeginWriteSection();
    r.f << uint8_t(3) << uint8_t(2) << String("Missing");
    r.f.BeginWriteSection(); r.f << uint8_t(1) << String("x"); w.Save(r.f); r.f.EndWriteSection();
    r.f << String("Hero");
    r.f.BeginWriteSection(); r.f << uint8_t(1) << String("hp"); w.Save(r.f); r.f.EndWriteSection();
    r.f.EndWriteSection();
    r.Rewind();
    AIController oPartial;
    EXPECT_TRUE(oPartial.Load(r.f));
    ASSERT_EQ(oPartial.GetAIInstanceCount(), 1u);
    EXPECT_EQ(oPartial.GetAIInstanceAt(0)->GetVariableOverride(String("hp"))->GetNumberValue(), 4.0f);

    // A count beyond the section: what fits is read, nothing past it
    MemoryFile t;
    t.f.BeginWriteSection();
    // Announces 200 entries but holds one name, without even an overrides section.
    t.f << uint8_t(3) << uint8_t(200) << String("Hero");
    t.f.EndWriteSection();
    t.f << uint32_t(0xDEADBEEF);
    t.Rewind();
    AIController oShort;
    EXPECT_TRUE(oShort.Load(t.f));
    EXPECT_EQ(oShort.GetAIInstanceCount(), 1u);
    uint32_t iAfter = 0;
    // The marker was written after the section, so reading it intact shows that the load ended
    // exactly at the section's end.
    t.f >> iAfter;
    EXPECT_EQ(iAfter, 0xDEADBEEFu);

    AIController oCopy;
    EXPECT_TRUE(oCopy.Copy(pC));
    EXPECT_EQ(oCopy.GetAIInstanceCount(), 2u);
    // Copying from null fails and also empties the target, which held two instances.
    EXPECT_FALSE(oCopy.Copy(nullptr));
    EXPECT_EQ(oCopy.GetAIInstanceCount(), 0u);
}

TEST_F(AIInstanceTest, DefaultUserGetsTheDefaultModelsAndUsersAreListed)
{
    AIModel *a = g.Model("Hero");
    g.pGame->AddDefaultPlayerAIModel(a);
    GamePlayer *p0 = g.pGame->CreatePlayer(0, 0x80000000u, 0x80000000u);
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(p0->GetID(), 0u);
    EXPECT_EQ(p0->GetGame(), g.pGame);
    EXPECT_TRUE(p0->IsLocal());
    ASSERT_NE(p0->GetAIController(), nullptr);
    EXPECT_EQ(p0->GetAIController()->GetPlayer(), p0);
    ASSERT_EQ(p0->GetAIController()->GetAIInstanceCount(), 1u);
    EXPECT_EQ(p0->GetAIController()->GetAIInstanceAt(0)->GetPlayer(), p0);
    // An ID already in use returns the existing player, and the other arguments make no
    // difference.
    EXPECT_EQ(g.pGame->CreatePlayer(0, 0, 0), p0);
    GamePlayer *p1 = g.pGame->CreatePlayer(1, 0, 0);
    EXPECT_EQ(p1->GetAIController()->GetAIInstanceCount(), 0u);
    g.pGame->CreatePlayer(3, 0, 0);
    // 0xFFFFFFFF asks for the lowest free ID: with 0, 1 and 3 taken it gives 2, and the next
    // request gives 4.
    EXPECT_EQ(g.pGame->CreatePlayer(0xFFFFFFFF, 0, 0)->GetID(), 2u);
    EXPECT_EQ(g.pGame->CreatePlayer(0xFFFFFFFF, 0, 0)->GetID(), 4u);
    g.pGame->DestroyPlayer(1);
    EXPECT_EQ(g.pGame->GetPlayer(1), nullptr);
    // IDs 0 to 4 existed and 1 was destroyed, which leaves four.
    EXPECT_EQ(g.pGame->GetPlayerCount(), 4u);
    g.pGame->DestroyAllPlayers();
    EXPECT_EQ(g.pGame->GetPlayerCount(), 0u);
}

} // namespace
