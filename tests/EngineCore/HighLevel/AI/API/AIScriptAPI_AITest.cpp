// Package "ai" driven from the scripts of a running instance, through the generated model glue.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AIFunction.h"
#include "support/AIGame.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {
// Registers plug-in functions directly in the stack. The order of the calls decides the index that
// a script passes to ai.callNativePluginFunction.
struct AIStackTestAccess
{
    static void AddNativeFunction( AIStack &o, const VLMX::AIFunction *p ) { o.aNativeFunctions.Add(p); }
};
}}

using namespace Corvane::EngineCore;

namespace {

// Kept outside the fixture because the log callbacks are plain functions and cannot reach a
// fixture object. They outlive each test, so SetUp has to clear them.
std::vector<std::string> aErrors, aWarnings;
void OnError( int, const char *p ) { aErrors.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Gives the fixture access to aRuntimeObjects. Naming the member through a derived class satisfies
// the rule for protected access, and the resulting member pointer can still be applied to a plain
// Game.
struct GameAccess : Game
{
    static constexpr auto pRuntimeObjects = &GameAccess::aRuntimeObjects;
};

// The plug-in function of the tests: records its inputs, answers what the script asked for
int iSeenCount = -1;
// The inputs of the last call joined by single spaces, for example "1 a T nil nil h1".
std::string sSeen;
int iResults = 0;
// Fills the same 32 outputs on each call and lets iResults decide only the count it reports, so a
// test can claim more results than there are slots. The caller must provide all 32 slots.
int Native( int n, const VLMX::AIVariable *pIn, VLMX::AIVariable *pOut )
{
    iSeenCount = n;
    sSeen.clear();
    for (int i = 0; i < n; ++i)
    {
        const VLMX::AIVariable &v = pIn[i];
        sSeen += i ? " " : "";
        switch (v.GetType())
        {
            // The cast drops the fraction, so the tests pass whole numbers.
            case VLMX::AIVariable::eTypeNumber:  sSeen += std::to_string(int(v.GetNumberValue())); break;
            case VLMX::AIVariable::eTypeString:  sSeen += v.GetStringValue(); break;
            case VLMX::AIVariable::eTypeBoolean: sSeen += v.GetBooleanValue() ? "T" : "F"; break;
            case VLMX::AIVariable::eTypeHandle:  sSeen += "h" + std::to_string(uintptr_t(v.GetHandleValue())); break;
            default:                             sSeen += "nil"; break;
        }
    }
    for (int i = 0; i < 32; ++i) pOut[i].SetNumberValue(float(i));
    pOut[1].SetStringValue("two");
    pOut[2].SetBooleanValue(true);
    pOut[3].SetNil();
    pOut[4].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(9)));
    pOut[5].SetStringValue(nullptr);
    // The comma makes both assignments part of the if. The slot is reset first, then its first
    // byte, where the type is expected, is overwritten. With seven results this is the last one,
    // so the six before it are still valid.
    if (iResults == 7) pOut[6] = VLMX::AIVariable(), *reinterpret_cast<uint8_t *>(&pOut[6]) = 0x7F;   // an unknown type
    return iResults;
}
// The two stand at indexes 0 and 1 of the stack. The second has no function behind it, to test a
// call that finds an entry but nothing to run.
const VLMX::AIFunction oNative { "native", Native };
const VLMX::AIFunction oEmpty  { "empty", nullptr };

// Runs script text inside real instances. A test passes Lua code to Eval or Run, a handler of the
// Hero model loads and executes it, and the results come back through T and g.Trace() or through
// Lua globals read with g.Eval. One model serves two instances, one linked to a user and one to an
// object, so both kinds of link can be compared.
class AIScriptAPI_AITest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aErrors.clear();
        aWarnings.clear();
        Log::Enable(true);
        Log::SetErrorCallback(OnError);
        Log::SetWarningCallback(OnWarning);
        // Must stay before oEmpty: the tests call this one as index 0.
        AIStackTestAccess::AddNativeFunction(*g.pStack, &oNative);
        AIStackTestAccess::AddNativeFunction(*g.pStack, &oEmpty);
        pHero = g.Model("Hero");
        // One variable is reused for all seven declarations, each step changing its type before it
        // is handed over. Together they give the model one variable of each type that the setget
        // test needs.
        AIVariable v;
        v.Set(3.0f);                        g.Variable(pHero, "n", v);
        v.SetStringValue(String("s"));      g.Variable(pHero, "s", v);
        v.Set(false);                       g.Variable(pHero, "b", v);
        v.SetType(AIVariable::eTypeObject); g.Variable(pHero, "o", v);
        v.SetType(AIVariable::eTypeTable);  g.Variable(pHero, "t", v);
        v.SetType(AIVariable::eTypeHashTable); g.Variable(pHero, "h", v);
        v.SetType(AIVariable::eTypeXMLObject); g.Variable(pHero, "x", v);
        // onEval(code, a): runs the code as the instance; its results go to the trace
        g.Handler(pHero, "onEval", "code, a", "local r = { loadstring(code)(a) } T(tostring(r[1]))");
        // Drops the results, so unlike onEval it leaves the trace to whatever the code itself or a
        // later message writes.
        g.Handler(pHero, "onRun", "code, a", "loadstring(code)(a)");
        // Writes four values whatever the message carried, so arguments that were not sent show up
        // as nil.
        g.Handler(pHero, "onMsg", "a, b, c, d", "T(a) T(b) T(c) T(d)");
        g.State(pHero, "idle", "T'idle'", "", "");
        pUser = g.pGame->CreatePlayer(1, 0, 0);
        pInstance = pUser->GetAIController()->AddAIInstance(pHero);
        pInstance->RunOneFrame();
        m = g.pGame->GetMessageManager();
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000020u);
        (g.pGame->*GameAccess::pRuntimeObjects).Add(0x80000020u, pObject);
        // The fixture's own reference, given back by the Release in TearDown.
        pObject->AddRef();
        // The object needs its controller created before an instance can be added, while the
        // player is asked for its controller directly.
        pObject->CreateAIController();
        pObjectInstance = pObject->GetAIController()->AddAIInstance(pHero);
        pObjectInstance->RunOneFrame();
    }
    // The fixture member g is destroyed after this, so by then the callbacks are gone and logging
    // is off.
    void TearDown( ) override
    {
        pObject->Release();
        Log::SetErrorCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        Log::Enable(false);
    }
    // Runs the code in the user's instance (or the object's) and returns its first result
    std::string Eval( const std::string &sCode, AIInstance *p = nullptr, const AIVariable *pArgument = nullptr )
    {
        AIVariable a[2];
        a[0].SetStringValue(String(sCode.c_str()));
        // The argument reaches the code as "...", which is how a test hands over an engine object
        // that it cannot write as Lua text.
        if (pArgument) a[1] = *pArgument;
        (p ? p : pInstance)->CallHandler("onEval", 2, a);
        return g.Trace();
    }
    // For code whose effect is read elsewhere, such as a global, a queued message or the record
    // kept by Native.
    void Run( const std::string &sCode, AIInstance *p = nullptr )
    {
        AIVariable a[1];
        a[0].SetStringValue(String(sCode.c_str()));
        (p ? p : pInstance)->CallHandler("onRun", 1, a);
    }

    VelmoTest::AIGame g;
    AIModel *pHero = nullptr;
    GamePlayer *pUser = nullptr;
    AIInstance *pInstance = nullptr, *pObjectInstance = nullptr;
    MessageManager *m = nullptr;
    Object *pObject = nullptr;
};

TEST_F(AIScriptAPI_AITest, SetGetAssignsByTheDeclaredTypeOnlyWithExactlyTwoArguments)
{
    struct Case { const char *pCode; const char *pResult; };
    // The order matters, as each case starts from the value the one before it left. ' 8e0 ' sets n
    // to 8, and 'x' and '0x10' then return 8 because they are refused. Hero.n('7') arrives as
    // setget with the name and one value, which makes the two arguments that assign; Hero.n(1, 2)
    // makes three and only reads.
    const Case aCases[] = {
        { "return Hero.n()",            "3" },
        { "return Hero.n('7')",         "7" },
        { "return Hero.n(' 8e0 ')",     "8" },
        { "return Hero.n('x')",         "8" },
        { "return Hero.n('0x10')",      "8" },      // whole decimal texts only
        { "return Hero.n(1, 2)",        "8" },      // three arguments to setget: read only
        { "return ai.setget('n', 2.5)", "2.5" },
        { "return Hero.b(1)",           "false" },
        { "return Hero.b(nil)",         "false" },
        { "return Hero.b(true)",        "true" },
        { "return Hero.s(1/3)",         "0.333333" },
        { "return Hero.s(false)",       "0.333333" },
        { "return Hero.s('t')",         "t" },
        { "return Hero.o(nil)",         "nil" },
        { "return ai.setget('zz', 1)",  "nil" },
        { "return ai.setget()",         "nil" },
        { "return type(Hero.t())",      "userdata" },
        { "return type(Hero.t(Hero.h()))", "userdata" },   // refused: a hashtable handle
        { "return type(Hero.x())",      "userdata" },
    };
    for (const Case &c : aCases) EXPECT_EQ(Eval(c.pCode), c.pResult) << c.pCode;
    // Reads the variables from the engine side, which shows that the script's values reached the
    // instance and that the refused hashtable handle left t a table.
    EXPECT_EQ(pInstance->GetVariable(String("s"))->GetStringValue(), String("t"));
    EXPECT_EQ(pInstance->GetVariable(String("t"))->GetType(), AIVariable::eTypeTable);

    // Object variables take object handles (kind 2) and nil, nothing else
    AIVariable o;
    o.SetObjectValue(pObject);
    EXPECT_EQ(Eval("local h = ... return Hero.o(h) == nil", nullptr, &o), "false");
    EXPECT_EQ(pInstance->GetVariable(String("o"))->GetObjectValue(), pObject);
    // The result is userdata because o still holds the object from before, not because the user
    // handle was accepted; the next check tells the two apart.
    EXPECT_EQ(Eval("return type(Hero.o(ai.getLinkedUser()))"), "userdata");       // a user handle: refused
    EXPECT_EQ(pInstance->GetVariable(String("o"))->GetObjectValue(), pObject);
    EXPECT_EQ(Eval("return Hero.o(nil)"), "nil");
    EXPECT_EQ(pInstance->GetVariable(String("o"))->GetObjectValue(), nullptr);

    // Changes through a table handle change the variable itself
    pInstance->GetVariable(String("t"))->GetTableValue()->AddEmpty(2, true);
    // Assigns the table to itself. An assignment that emptied the target before copying would lose
    // the two entries, so the count after it must still be 2.
    EXPECT_EQ(Eval("return Hero.t(Hero.t()) ~= nil"), "true");
    EXPECT_EQ(pInstance->GetVariable(String("t"))->GetTableValue()->GetCount(), 2u);
}

TEST_F(AIScriptAPI_AITest, LinkedObjectAndUserAreHandlesOfKinds2And3)
{
    // Both instances write the same Lua globals, so the first pair has to be checked before the
    // second Run replaces it.
    Run("L = ai.getLinkedUser() O = ai.getLinkedObject()");
    EXPECT_EQ(g.Eval("type(L)") + " " + g.Eval("O"), "userdata nil");
    Run("L = ai.getLinkedUser() O = ai.getLinkedObject()", pObjectInstance);
    EXPECT_EQ(g.Eval("L") + " " + g.Eval("type(O)"), "nil userdata");
    // The handle resolves while the call runs; its entry is gone when the outermost call ends
    EXPECT_EQ(g.pStack->GetTemporaryHandleCount(), 0u);
    // Static because a lambda can be passed as a Lua C function only if it captures nothing.
    static uint8_t iKind;
    static void *pPointer;
    // The entry has to be read from inside the script call, since a handle kept until afterwards
    // no longer resolves.
    lua_register(g.L(), "inspect", [](lua_State *L) { ScriptAPICall::ReadHandleEntry(L, 1, iKind, pPointer); return 0; });
    Run("inspect(ai.getLinkedObject())", pObjectInstance);
    EXPECT_EQ(iKind, AIStack::kHandleObject);
    EXPECT_EQ(pPointer, pObject);
    Run("inspect(ai.getLinkedUser())");
    EXPECT_EQ(iKind, AIStack::kHandleUser);
    EXPECT_EQ(pPointer, pUser);
    // A plain number is no handle. The pointer still held the user from the call before, so null
    // shows that it was really written.
    Run("inspect(12345)");
    EXPECT_EQ(pPointer, nullptr);
}

// Sending only puts a message into the buffer; the handler runs at the next flush, so each trace
// is read after one.
TEST_F(AIScriptAPI_AITest, EventsCarryTheMessageRuleArgumentsToTheRunningInstance)
{
    Run("ai.sendEvent('onMsg', 1, 'x', true, nil)");
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "1 x true nil");
    Run("ai.sendEvent('onMsg', { }, 2, print)");
    EXPECT_EQ(aErrors.size(), 2u);
    EXPECT_EQ(aErrors[0], "Unsupported argument : please contact support (because it should be)");
    Run("ai.sendEvent('onMsg', ai.getLinkedUser(), 3)");
    ASSERT_EQ(aErrors.size(), 3u);
    EXPECT_EQ(aErrors[2], "Unsupported handle argument type : only use object handles");
    m->FlushAIMessages();
    // The two kinds of refused argument differ. The table and the function are left out, so 2
    // moves to the front and gives "2 nil nil nil". The user handle keeps its place as nil, so the
    // second event gives "nil 3 nil nil".
    EXPECT_EQ(g.Trace(), "2 nil nil nil nil 3 nil nil");

    // Object instances get type 1, users 17; the model is the running instance's
    Run("ai.sendEvent('onMsg', ai.getLinkedObject())", pObjectInstance);
    const CommandBuffer &b = m->GetAIMessageBuffer();
    // Guards the read of the type byte at index 2, which would lie outside an empty buffer.
    ASSERT_GT(b.GetSize(), 3u);
    EXPECT_EQ(b.GetData()[2], MessageManager::kTypeObjectHandler);
    m->FlushAIMessages();
    // Compares only the nine characters of "userdata:", as the address after them changes from run
    // to run.
    EXPECT_EQ(g.Trace().substr(0, 9), "userdata:");
    Run("Hero.sendEvent('onMsg', 4)");
    // Index 2 belongs to the first message in the buffer, so this works only because the earlier
    // messages were flushed.
    EXPECT_EQ(m->GetAIMessageBuffer().GetData()[2], MessageManager::kTypeUserHandler);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "4 nil nil nil");
}

TEST_F(AIScriptAPI_AITest, PostedEventsAndStateChangesWaitForTheirDelay)
{
    // A delay may be given as text: '0.5' counts as half a second and 'x' as zero. The three
    // messages are thus due at 0.5, 0 and 0.25 seconds, not in the order they were posted.
    Run("ai.postEvent('0.5', 'onMsg', 5) ai.postEvent('x', 'onMsg', 6) Hero.postStateChange(0.25, 'idle')");
    m->UpdateAIPendingMessages(0.01f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "6 nil nil nil");
    // The waiting time is now 0.26 seconds, enough for the state change but not for the event at
    // 0.5; the next step brings it to 0.51.
    m->UpdateAIPendingMessages(0.25f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "idle");
    EXPECT_STREQ(pInstance->GetCurrentStateName(), "idle");
    m->UpdateAIPendingMessages(0.25f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "5 nil nil nil");

    // The instance is already in idle from the posted change, so it is started over before idle is
    // requested again.
    pInstance->Reinit();
    pInstance->RunOneFrame();
    // Asks for the same state by both routes, the generated function and the package function, the
    // latter with an extra argument that must do no harm.
    Run("Hero.idle() ai.changeState('idle', 'ignored')");
    const uint32_t iSize = m->GetAIMessageBufferSize();
    EXPECT_GT(iSize, 0u);
    EXPECT_EQ(m->GetAIMessageBuffer().GetData()[2], MessageManager::kTypeUserState);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "idle");                           // entered once
}

TEST_F(AIScriptAPI_AITest, NativeCallsPassAtMost32InputsAndReadAtMost32Results)
{
    iResults = 6;
    // The index is not passed on, which leaves six inputs. The table has no plug-in form and
    // arrives as nil, but still takes up its place.
    Run("R = { ai.callNativePluginFunction(0, 1, 'a', true, nil, { }, ai.getLinkedUser()) }");
    EXPECT_EQ(iSeenCount, 6);
    EXPECT_EQ(sSeen, "1 a T nil nil h1");
    EXPECT_EQ(g.Eval("R[1]") + " " + g.Eval("R[2]") + " " + g.Eval("R[3]") + " " + g.Eval("R[4]") + " " + g.Eval("R[5]"), "0 two true nil userdata: 0x9");
    EXPECT_EQ(g.Eval("R[6]"), "");                          // the plug-in value reads a null text as empty

    std::string sArgs;
    for (int i = 0; i < 40; ++i) sArgs += ", " + std::to_string(i);
    iResults = 40;
    Run("N = select('#', ai.callNativePluginFunction('0'" + sArgs + "))");
    // Of the 40 inputs 32 arrive, and of the 40 results that Native claims 32 are read, the number
    // of slots it filled.
    EXPECT_EQ(iSeenCount, 32);
    EXPECT_EQ(g.Eval("N"), "32");
    Run("ai.callNativePluginFunction(0)");
    EXPECT_EQ(iSeenCount, 0);
    // The three calls so far have left a single warning.
    EXPECT_EQ(aWarnings.size(), 1u);                        // once per function

    iResults = 7;
    Run("N = select('#', ai.callNativePluginFunction('x'))");   // 'x' reads as index 0
    EXPECT_EQ(g.Eval("N"), "6");                            // stopped at the unknown type
    // These are an index below the range, the entry without a function and the first index past
    // the two entries. iResults is still 7, so a count of 0 together with the untouched -1 shows
    // that Native was not reached.
    for (const char *p : { "-1", "1", "2" })
    {
        iSeenCount = -1;
        Run(std::string("N = select('#', ai.callNativePluginFunction(") + p + "))");
        EXPECT_EQ(g.Eval("N"), "0") << p;
        EXPECT_EQ(iSeenCount, -1) << p;
    }
}

// Runs the code straight on the Lua state and not through a handler, so no instance is running
// during the calls.
TEST_F(AIScriptAPI_AITest, WithoutARunningInstanceTheFunctionsDoNothing)
{
    lua_State *L = g.L();
    for (const char *p : { "ai.setget('n')", "ai.getLinkedObject()", "ai.getLinkedUser()" })
    {
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + p).c_str()), 0) << p;
        EXPECT_TRUE(lua_isnil(L, -1)) << p;
        // Without this, the nil of one call would stay on the stack and could pass for the result
        // of a next call that returned nothing.
        lua_settop(L, 0);
    }
    // The calls must neither raise an error nor queue anything, so both the immediate and the
    // delayed buffer are checked.
    ASSERT_EQ(luaL_dostring(L, "ai.sendEvent('onMsg', 1) ai.postEvent(1, 'onMsg') ai.changeState('idle') ai.postStateChange(1, 'idle')"), 0);
    EXPECT_EQ(m->GetAIMessageBufferSize(), 0u);
    EXPECT_EQ(m->GetAIPendingMessageBufferSize(), 0u);
}

} // namespace
