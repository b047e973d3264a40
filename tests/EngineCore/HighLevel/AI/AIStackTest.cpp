/*
 * Exercises the AIStack itself: opening the Lua state, its allocator and garbage collection,
 * running commands and scripts, calling functions, rewriting error messages, and temporary
 * handles. AIStackTestAccess opens the way to RunCommand, RunScriptChunk and LuaAllocate; the rest
 * goes through the stack's own methods or straight through the Lua API. A failed call leaves its
 * message on the Lua stack, where Top reads it, so several tests empty the stack between cases.
 * Precompiled scripts come from fixture files.
 */
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/StringManager.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

// The single way by which these tests reach the three functions below; each method only passes its
// arguments on.
struct AIStackTestAccess
{
    static bool RunCommand( AIStack &o, const char *p ) { return o.RunCommand(p); }
    static bool RunChunk( AIStack &o, const Script &s, const Array<String, 0> &aNamespaces, const char *pLuaName )
    {
        return o.RunScriptChunk(s, aNamespaces, String(pLuaName));
    }
    // Takes the arguments in the order Lua uses for its allocator: user data, block, old size, new
    // size. The string manager is the user data.
    static void *Allocate( void *p, size_t iOld, size_t iNew ) { return AIStack::LuaAllocate(StringManager::GetInstance(), p, iOld, iNew); }
};

}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;

namespace {

using Access = AIStackTestAccess;

std::vector<std::string> aMessages, aWarnings;
void OnMessage( int, const char *p ) { aMessages.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Its public constructor lets Memory::New build a script directly, without Script::Create.
class NamedScript : public Script
{
public:
    NamedScript( ) { }
};

std::string Fixture( const char *pName )
{
    // The environment variable wins; otherwise the folder is looked for beside the running
    // program, whose path /proc/self/exe gives on Linux.
    const char *pDir = std::getenv("VELMO_TEST_FIXTURES");
    const std::string sDir = pDir ? std::string(pDir) : std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/fixtures";
    // Binary mode, because the files hold byte code. A file that cannot be opened yields an empty
    // string, not an error, so a caller has to check the size where that matters.
    std::ifstream in(sDir + "/scripts/" + pName + ".lub", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ScriptHolder
{
    NamedScript *p = Memory::New<NamedScript>();
    // Releasing here also covers a test that leaves early through a failed ASSERT. A holder must
    // not be copied, as both copies would release the same script.
    ~ScriptHolder( ) { p->Release(); }
};

class AIStackTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aMessages.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        // Created after the callbacks are set, so the constructor's messages are recorded as well;
        // a test that compares aMessages clears them first.
        pStack = new AIStack();
        L = pStack->GetLuaState();
    }
    void TearDown( ) override
    {
        delete pStack;
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
    }
    bool Run( const char *p ) { return Access::RunCommand(*pStack, p); }
    // The value of a Lua expression as text ("nil" for nil)
    std::string Eval( const std::string &sExpression )
    {
        // Going back to this height keeps the helper from disturbing tests that check lua_gettop
        // or read a message left on the stack.
        const int iTop = lua_gettop(L);
        std::string s = "return tostring(" + sExpression + ")";
        if (luaL_loadbuffer(L, s.data(), s.size(), "=eval") != 0 || lua_pcall(L, 0, 1, 0) != 0)
        {
            s = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, iTop);
            return s;
        }
        s = lua_tostring(L, -1);
        lua_settop(L, iTop);
        return s;
    }
    // lua_tostring gives null for nil, a table or an empty stack, and a std::string must not be
    // built from null.
    std::string Top( ) { const char *p = lua_tostring(L, -1); return p ? p : "(none)"; }

    AIStack    *pStack = nullptr;
    lua_State  *L = nullptr;
};

// Lua state and library ----------------------------------------------------------------------------

TEST_F(AIStackTest, OpensTheBaseLibraryWithoutFileLoadersAndByteCodeAtRunTime)
{
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Eval("type(print)"), "function");
    EXPECT_EQ(Eval("type(coroutine)"), "table");
    EXPECT_EQ(Eval("dofile"), "nil");
    EXPECT_EQ(Eval("loadfile"), "nil");
    EXPECT_EQ(Eval("io"), "nil");
    EXPECT_EQ(Eval("loadstring('return 1 + 2')()"), "3");
    // loadstring returns nil and a message on failure, so select(2, ...) picks the message.
    // Without a given name, the text itself serves as the chunk name.
    EXPECT_EQ(Eval("select(2, loadstring('return +'))"), "[string \"return +\"]:1: unexpected symbol near '+'");
    // a reader handing text in pieces
    EXPECT_EQ(Eval("load(coroutine.wrap(function() coroutine.yield('return ') coroutine.yield('7') end))()"), "7");

    // byte code handed to load or loadstring is refused
    const std::string sCode = Fixture("Hero_Function_update");
    // Guards the two checks below: an empty string is a valid text chunk and would load without
    // complaint.
    ASSERT_GT(sCode.size(), 4u);
    // Pushed with its length because byte code contains zero bytes, at which a plain C string
    // would end.
    lua_pushlstring(L, sCode.data(), sCode.size());
    lua_setglobal(L, "code");
    EXPECT_EQ(Eval("select(2, loadstring(code))"), "attempt to load a binary chunk");
    // The reader clears the global as it hands the code over, so its second call returns nil and
    // ends the input.
    EXPECT_EQ(Eval("select(2, load(function() local c = code; code = nil; return c end))"), "attempt to load a binary chunk");
    EXPECT_EQ(Eval("select(2, pcall(load, 42))"), "bad argument #1 to '?' (function expected, got number)");
}

TEST_F(AIStackTest, AllocatorFreesShrinksInPlaceOnFailureAndCopiesTheSmallerSize)
{
    // Freeing a null block is a valid request and returns null.
    EXPECT_EQ(Access::Allocate(nullptr, 0, 0), nullptr);
    char *p = static_cast<char *>(Access::Allocate(nullptr, 0, 40));
    ASSERT_NE(p, nullptr);
    // Each byte holds its own index, so the loops below can tell whether growing to 300 kept the
    // 40 old bytes and shrinking to 10 kept the first ten.
    for (int i = 0; i < 40; ++i) p[i] = char(i);
    char *q = static_cast<char *>(Access::Allocate(p, 40, 300));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(q[i], char(i));
    char *r = static_cast<char *>(Access::Allocate(q, 300, 10));
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r[i], char(i));
    EXPECT_EQ(Access::Allocate(r, 10, 0), nullptr);
    // a request the allocator cannot serve: a growth fails, a shrink keeps the block
    char *s = static_cast<char *>(Access::Allocate(nullptr, 0, 64));
    // One tebibyte cannot be served. A failed growth must leave the old block intact, since Lua
    // goes on using it; this is why s is still freed at the end.
    EXPECT_EQ(Access::Allocate(s, 64, size_t(1) << 40), nullptr);
    EXPECT_EQ(Access::Allocate(nullptr, 0, size_t(1) << 40), nullptr);
    Access::Allocate(s, 64, 0);
}

TEST_F(AIStackTest, GarbageCollectionCountsInKilobytes)
{
    // Makes 20000 separate strings, enough for the count to rise well above what the base library
    // takes.
    ASSERT_TRUE(Run("big = {} for i = 1, 20000 do big[i] = tostring(i) end"));
    const uint32_t iFull = pStack->GetGCCount();
    EXPECT_GT(iFull, 100u);
    // The next collection is due at twice the present size, so a count of 500 would give a
    // threshold of 1000.
    EXPECT_EQ(pStack->GetGCThreshold(), iFull * 2);
    ASSERT_TRUE(Run("big = nil"));
    // With false the count must stay the same although the big table is already unreachable; with
    // true the memory is really reclaimed.
    pStack->CallGC(false);
    EXPECT_EQ(pStack->GetGCCount(), iFull);
    pStack->CallGC(true);
    EXPECT_LT(pStack->GetGCCount(), iFull / 4);
}

TEST(AIStackPanic, PanicLogsAndEndsTheProcess)
{
    // Lua ends the process (a leak report under the sanitizers may follow)
    EXPECT_DEATH(
    {
        Log::SetErrorCallback([](int, const char *p) { std::fprintf(stderr, "%s\n", p); });
        AIStack o;
        lua_pushliteral(o.GetLuaState(), "outside any protected call");
        lua_error(o.GetLuaState());
    }, "Panic in Lua!");
}

// Commands, scripts, calls -------------------------------------------------------------------------

TEST_F(AIStackTest, RunCommandLogsLoadAndRunTimeErrorsAndReportsRunTimeErrors)
{
    EXPECT_TRUE(Run(""));
    EXPECT_TRUE(Run("x = 1 + 2"));
    EXPECT_EQ(Eval("x"), "3");
    EXPECT_FALSE(Run("x = = 2"));
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "[string \"x = = 2\"]:1: unexpected symbol near '='");
    // A command that fails to compile leaves the stack empty, whereas the run-time error below
    // leaves its message behind.
    EXPECT_EQ(lua_gettop(L), 0);
    // A run-time error goes to the script error log as well (written once, then counted)
    EXPECT_FALSE(Run("undefined()"));
    ASSERT_EQ(aWarnings.size(), 2u);
    EXPECT_NE(aWarnings[1].find("attempt to call global 'undefined' (a nil value)"), std::string::npos) << aWarnings[1];
    EXPECT_EQ(lua_gettop(L), 1);          // the message stays until the stack is emptied
    pStack->Reset();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(AIStackTest, RunsTextAndByteCodeScriptsAndRefusesOtherChunks)
{
    const Array<String, 0> aNone;
    // The scripts define Hero.twice and Hero.onInit as fields, so the table has to exist before
    // they run.
    ASSERT_TRUE(Run("Hero = {}"));
    ScriptHolder oText;
    oText.p->SetText(String("-- comment\nfunction Hero.twice ( n )\n    return n * 2 -- doubled\nend\n"));
    EXPECT_TRUE(Access::RunChunk(*pStack, *oText.p, aNone, "Hero"));
    EXPECT_EQ(Eval("Hero.twice(21)"), "42");

    ScriptHolder oCode;
    const std::string s = Fixture("Hero_Handler_onInit");
    Buffer b;
    b.AddData(uint32_t(s.size()), s.data());
    ASSERT_TRUE(oCode.p->SetByteCode(b));
    EXPECT_TRUE(Access::RunChunk(*pStack, *oCode.p, aNone, "Hero"));
    EXPECT_EQ(Eval("type(Hero.onInit)"), "function");

    ScriptHolder oEmpty;
    // A script with neither text nor byte code counts as success and logs nothing.
    EXPECT_TRUE(Access::RunChunk(*pStack, *oEmpty.p, aNone, "Hero"));
    EXPECT_TRUE(aWarnings.empty());

    ScriptHolder oBroken;
    oBroken.p->SetText(String("function Hero.broken ( \n"));
    EXPECT_FALSE(Access::RunChunk(*pStack, *oBroken.p, aNone, "Hero"));
    ASSERT_EQ(aWarnings.size(), 1u);
    // The log gets this fixed line and not Lua's syntax message, unlike RunCommand.
    EXPECT_EQ(aWarnings[0], "LUA Error ! Unable to load buffer");

    // a chunk of another Lua version (5.0 header)
    ScriptHolder oOld;
    const char aOld[] = "\x1bLua\x50\x01\x04\x04\x04\x08\x08\x04";
    Buffer c;
    // The size leaves out the zero that the compiler adds to the literal.
    c.AddData(sizeof(aOld) - 1, aOld);
    ASSERT_TRUE(oOld.p->SetByteCode(c));
    EXPECT_FALSE(Access::RunChunk(*pStack, *oOld.p, aNone, "Hero"));
    // One warning from the broken text and one from the old header; neither leaves a value on the
    // stack.
    EXPECT_EQ(aWarnings.size(), 2u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(AIStackTest, ScriptsOfANamespacedModelDefineInTheNamespaceAndSeeTheGlobals)
{
    ASSERT_TRUE(Run("Pack = { Hero = {} } helper = function() return 'global' end"));
    Array<String, 0> aNamespaces;
    aNamespaces.Add(String("Pack"));
    ScriptHolder o;
    // The chunk writes plain Hero, which has to resolve inside Pack. helper and Pack itself exist
    // only among the globals, so the functions must find those as well.
    o.p->SetText(String("function Hero.who ( ) return helper() end\nfunction Hero.where ( ) return Pack end"));
    EXPECT_TRUE(Access::RunChunk(*pStack, *o.p, aNamespaces, "Hero"));
    EXPECT_EQ(Eval("Hero"), "nil");
    EXPECT_EQ(Eval("Pack.Hero.who()"), "global");
    EXPECT_EQ(Eval("Pack.Hero.where() == Pack"), "true");
}

TEST_F(AIStackTest, CallFunctionPushesEveryArgumentType)
{
    ASSERT_TRUE(Run("T = { f = function(...) seen = { n = select('#', ...), ... } end }"
                    " function g(a) seen = a end"
                    " N = { T = { h = function(a) seen = a end } }"));
    Array<AIVariable, 0> a;
    a.AddEmpty(8, true);
    a[0].Set(1.5f);
    // A nil in the middle must keep its place: seen.n is 8 and the 3 stays at index 3.
    a[1].SetType(AIVariable::eTypeNil);
    a[2].Set(3.0f);
    a[3].SetStringValue(String("text"));
    a[4].Set(true);
    // The last three arguments get a type but no content. They arrive as nil, and no temporary
    // handle is made for them.
    a[5].SetType(AIVariable::eTypeXMLObject);
    a[6].SetType(AIVariable::eTypeTable);
    a[7].SetType(AIVariable::eTypeHashTable);
    const Array<String, 0> aNone;
    ASSERT_TRUE(pStack->CallFunction(aNone, String("T"), String("f"), 8, a.GetData()));
    EXPECT_EQ(Eval("seen.n"), "8");
    EXPECT_EQ(Eval("seen[1]"), "1.5");
    EXPECT_EQ(Eval("seen[2]"), "nil");
    EXPECT_EQ(Eval("seen[3]"), "3");
    EXPECT_EQ(Eval("seen[4]"), "text");
    EXPECT_EQ(Eval("seen[5]"), "true");
    EXPECT_EQ(Eval("seen[6]"), "nil");
    EXPECT_EQ(Eval("seen[7]"), "nil");
    EXPECT_EQ(Eval("seen[8]"), "nil");
    EXPECT_EQ(pStack->GetTemporaryHandleCount(), 0u);

    AIVariable oEmpty;
    // An empty string must reach Lua as a string and not turn into nil. The empty table name on
    // the next line makes the call look for g among the globals.
    oEmpty.SetStringValue(String(""));
    ASSERT_TRUE(pStack->CallFunction(aNone, String(), String("g"), 1, &oEmpty));
    EXPECT_EQ(Eval("type(seen)"), "string");

    Array<String, 0> aPath;
    aPath.Add(String("N"));
    // The path is walked first, so this calls N.T.h and not the T at the top level. Only the first
    // element of the array is passed.
    ASSERT_TRUE(pStack->CallFunction(aPath, String("T"), String("h"), 1, a.GetData()));
    EXPECT_EQ(Eval("seen"), "1.5");

    // no table, or a missing function: nothing is called
    EXPECT_FALSE(pStack->CallFunction(aNone, String("Missing"), String("f"), 0, nullptr));
    EXPECT_FALSE(pStack->CallFunction(aPath, String("Missing"), String("f"), 0, nullptr));
    // The table exists here and the function does not, and this case leaves Lua's message on the
    // stack.
    EXPECT_FALSE(pStack->CallFunction(aNone, String("T"), String("missing"), 0, nullptr));
    EXPECT_EQ(Top(), "attempt to call a nil value");
}

TEST_F(AIStackTest, RunTimeErrorsTakeTheLocationOfTheModelItem)
{
    const Array<String, 0> aNone;
    ASSERT_TRUE(Run("Hero = {}"));
    ScriptHolder o;
    const std::string s = Fixture("Hero_Function_update");
    Buffer b;
    b.AddData(uint32_t(s.size()), s.data());
    ASSERT_TRUE(o.p->SetByteCode(b));
    ASSERT_TRUE(Access::RunChunk(*pStack, *o.p, aNone, "Hero"));
    AIVariable v;
    v.Set(2.0f);
    EXPECT_FALSE(pStack->CallFunction(aNone, String("Hero"), String("update"), 1, &v));
    EXPECT_EQ(Top(), "[Function] Hero.update (line 3): attempt to perform arithmetic on a nil value");

    struct Case { const char *pChunk; const char *pExpected; };
    // Names with a _Handler_, _State_ or _Function_ marker become "[Kind] Model.item"; with two
    // markers, as in Hero_State_a_Handler_b, the state wins. Other names lose the first 9
    // characters of Lua's short form, the length of the opening [string ". So "plain" keeps
    // plain"], "0123456789file" becomes "9file", and "short", with only 5 characters, becomes
    // empty.
    const Case aCases[] = {
        { "Hero_Handler_onHit",            "[Handler] Hero.onHit (line 2): attempt to call global 'boom' (a nil value)" },
        { "Hero_State_idle_onLoop",        "[State] Hero.idle_onLoop (line 2): attempt to call global 'boom' (a nil value)" },
        { "Pack/Hero_Function_run",        "[Function] Pack/Hero.run (line 2): attempt to call global 'boom' (a nil value)" },
        { "Hero_State_a_Handler_b",        "[State] Hero.a_Handler_b (line 2): attempt to call global 'boom' (a nil value)" },
        { "plain",                         "plain\"] (Line 2): attempt to call global 'boom' (a nil value)" },
        { "=short",                        " (Line 2): attempt to call global 'boom' (a nil value)" },
        { "@0123456789file",               "9file (Line 2): attempt to call global 'boom' (a nil value)" },
    };
    for (const Case &c : aCases)
    {
        lua_settop(L, 0);
        const char aBody[] = "return function()\n boom()\nend";
        ASSERT_EQ(luaL_loadbuffer(L, aBody, sizeof(aBody) - 1, c.pChunk), 0);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
        lua_setglobal(L, "f");
        EXPECT_FALSE(pStack->CallFunction(aNone, String(), String("f"), 0, nullptr)) << c.pChunk;
        EXPECT_EQ(Top(), c.pExpected) << c.pChunk;
    }

    // an unnamed chunk: a text script is loaded without a name
    lua_settop(L, 0);
    ScriptHolder oText;
    oText.p->SetText(String("function Hero.fail ( )\n    missing ( )\nend\n"));
    ASSERT_TRUE(Access::RunChunk(*pStack, *oText.p, aNone, "Hero"));
    EXPECT_FALSE(pStack->CallFunction(aNone, String("Hero"), String("fail"), 0, nullptr));
    // Lua names such a chunk "?", and the same cut of 9 characters leaves ?"] in front of the
    // line.
    EXPECT_EQ(Top(), "?\"] (Line 2): attempt to call global 'missing' (a nil value)");

    // errors raised by a C function or by error() keep Lua's own text
    lua_settop(L, 0);
    ASSERT_TRUE(Run("function e1() error('mine') end function e2() error({}) end"));
    EXPECT_FALSE(pStack->CallFunction(aNone, String(), String("e1"), 0, nullptr));
    EXPECT_EQ(Top(), "[string \"function e1() error('mine') end function e2...\"]:1: mine");
    EXPECT_FALSE(pStack->CallFunction(aNone, String(), String("e2"), 0, nullptr));
    // An error value that is not a string is passed on as it is, without being turned into text.
    EXPECT_EQ(lua_type(L, -1), LUA_TTABLE);
}

TEST_F(AIStackTest, LongChunkNamesAreCutAtTheWiderLimit)
{
    // The marker stands behind 300 characters, so it falls to Lua's shortening of the name. The
    // error is therefore reported in the form used for names without a marker.
    const std::string sLong = std::string(300, 'M') + "_Handler_onHit";
    const char aBody[] = "return function()\n boom()\nend";
    ASSERT_EQ(luaL_loadbuffer(L, aBody, sizeof(aBody) - 1, sLong.c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    lua_setglobal(L, "f");
    EXPECT_FALSE(pStack->CallFunction(Array<String, 0>(), String(), String("f"), 0, nullptr));
    // 238 characters kept behind "[string \"", then "...\"]": no marker survives
    EXPECT_EQ(Top(), std::string(238, 'M') + "...\"] (Line 2): attempt to call global 'boom' (a nil value)");
}

// Handles -------------------------------------------------------------------------------------------

TEST_F(AIStackTest, HandlesAreOneBasedAndOwnedPayloadsFreedOnClearing)
{
    int a = 0, b = 0;
    // 0 is never a handle, so it can stand for "none"; handle 1 is the first entry.
    EXPECT_EQ(pStack->GetTemporaryHandle(0), nullptr);
    EXPECT_EQ(pStack->GetTemporaryHandle(1), nullptr);
    EXPECT_EQ(pStack->CreateTemporaryHandle(AIStack::kHandleScene, &a, false), 1u);
    EXPECT_EQ(pStack->CreateTemporaryHandle(AIStack::kHandleXMLElement, &b, false), 2u);
    ASSERT_NE(pStack->GetTemporaryHandle(2), nullptr);
    EXPECT_EQ(pStack->GetTemporaryHandle(2)->pPointer, &b);
    EXPECT_EQ(pStack->GetTemporaryHandle(2)->iKind, uint32_t(AIStack::kHandleXMLElement));
    EXPECT_EQ(pStack->GetTemporaryHandle(3), nullptr);

    auto *pTable = Memory::New<AIVariable::TableType>();
    pTable->AddEmpty(3, true);
    (*pTable)[1].SetStringValue(String("an owned text long enough to be allocated"));
    auto *pHash = Memory::New<AIVariable::HashTableType>();
    AIVariable v;
    v.SetStringValue(String("another owned text, also long enough"));
    pHash->Add(String("key"), v);
    auto *pXML = Memory::New<XMLObject>();
    ASSERT_TRUE(pXML->CreateFromString("<a><b c=\"d\"/></a>"));
    EXPECT_EQ(pStack->CreateTemporaryHandle(AIStack::kHandleTable, pTable, true), 3u);
    // Ownership is a flag added to the kind, so code that compares kinds has to mask it out for
    // owned handles.
    EXPECT_EQ(pStack->GetTemporaryHandle(3)->iKind, AIStack::kHandleTable | AIStack::kHandleOwned);
    pStack->CreateTemporaryHandle(AIStack::kHandleHashTable, pHash, true);
    pStack->CreateTemporaryHandle(AIStack::kHandleXMLObject, pXML, true);
    // The same object sits behind two handles, but only the owned one frees it.
    pStack->CreateTemporaryHandle(AIStack::kHandleXMLObject, pXML, false);      // borrowed: not freed twice

    // growth beyond the reserve
    for (int i = 0; i < 200; ++i) pStack->CreateTemporaryHandle(AIStack::kHandleObject, &a, false);
    // Six handles were made before the loop, and 200 more give 206.
    EXPECT_EQ(pStack->GetTemporaryHandleCount(), 206u);
    EXPECT_EQ(pStack->GetTemporaryHandle(206)->pPointer, &a);

    pStack->Reset();                     // frees the three payloads (ASan reports leaks otherwise)
    EXPECT_EQ(pStack->GetTemporaryHandleCount(), 0u);
    EXPECT_EQ(pStack->GetTemporaryHandle(1), nullptr);
    // Numbering starts again after Reset, so an old handle kept across it may refer to a different
    // object.
    EXPECT_EQ(pStack->CreateTemporaryHandle(AIStack::kHandleUser, &a, false), 1u);
}

TEST_F(AIStackTest, ReinitOpensAFreshState)
{
    ASSERT_TRUE(Run("leftover = 1"));
    int a = 0;
    pStack->CreateTemporaryHandle(AIStack::kHandleScene, &a, false);
    // Drops the constructor's messages, so the list below holds only what Reinit logs, in that
    // order. The packages line appears even though no script API was loaded.
    aMessages.clear();
    ASSERT_TRUE(pStack->Reinit());
    // The state from SetUp no longer exists; Eval uses L and would otherwise work on a closed
    // state.
    L = pStack->GetLuaState();
    EXPECT_EQ(Eval("leftover"), "nil");
    EXPECT_EQ(Eval("dofile"), "nil");
    EXPECT_EQ(pStack->GetTemporaryHandleCount(), 0u);
    const std::vector<std::string> aExpected = { "Unregistered all AIModels", "Reinitialized Lua", "Registered scripting packages" };
    EXPECT_EQ(aMessages, aExpected);
}

TEST_F(AIStackTest, CopiesShareTheLuaState)
{
    AIStack *pCopy = new AIStack(*pStack);
    EXPECT_EQ(pCopy->GetLuaState(), L);
    // Only the original may close the shared state. If the copy did so too, the command after this
    // would run on freed memory.
    delete pCopy;                           // the original still owns and closes it
    EXPECT_TRUE(Run("x = 1"));
    AIStack oOther;
    // oOther is destroyed when the test body ends, before TearDown deletes the original, so the
    // borrowed state is still open at that time.
    oOther = *pStack;
    EXPECT_EQ(oOther.GetLuaState(), L);
}

TEST_F(AIStackTest, NativeStringPoolSize)
{
    EXPECT_EQ(pStack->GetNativeStringPoolSize(), AIStack::kDefaultStringPoolSize);
    pStack->SetNativeStringPoolSize(4096);
    // The size is read back after a reset to show that the pool is rebuilt with the chosen size
    // and does not fall back to the default.
    EXPECT_TRUE(pStack->ResetNativeStringPool());
    EXPECT_EQ(pStack->GetNativeStringPoolSize(), 4096u);
}

TEST(AIStackNames, LuaIdentifiers)
{
    for (const char *p : { "a", "_", "speed", "Hero_2", "_G" }) EXPECT_TRUE(AIStack::IsValidLuaIdentifier(p)) << p;
    // Besides bad characters and a leading digit, reserved words such as "end" are refused, since
    // they could not be used as a field name after a dot. Letters outside ASCII are refused too.
    for (const char *p : { "", "2a", "a b", "a\"b", "a.b", "end", "nil", "x-y", "\xc3\xa9" })
        EXPECT_FALSE(AIStack::IsValidLuaIdentifier(p)) << p;
    EXPECT_FALSE(AIStack::IsValidLuaIdentifier(nullptr));
}

} // namespace
