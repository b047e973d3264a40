/*
 * Registers AI models with an AIStack and checks what appears in its Lua state. The fixture makes
 * a model through the resource factory, compiles Lua text to byte code in a throwaway state and
 * attaches it as a handler or function; RegisterAIModel then builds the model's table. The tests
 * read the result back from the globals with Eval, Keys and Source, and compare logged lines and
 * reference counts. The log callbacks write to vectors shared by the tests, so SetUp empties them.
 * Reinit replaces the Lua state, after which the fixture's L has to be fetched again.
 */
#include "EngineCore/HighLevel/AI/AIFunction.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIState.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aMessages, aWarnings;
void OnMessage( int, const char *p ) { aMessages.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Answers with a fixed text, so a test can tell that a name is bound to a callable function
// without caring which one it is.
int Native( lua_State *L ) { lua_pushliteral(L, "native"); return 1; }

// A package of the test: every function answers "native"
class TestPackage : public ScriptAPIPackage
{
public:
    // Keeps pName as a bare pointer, so the text has to outlive the package; the string literals
    // used here do. Constants are made as numbers of value 5, which is what object.kGlobalSpace
    // reads as later on.
    TestPackage( const char *pName, std::vector<const char *> aF, std::vector<const char *> aC ) : pName(pName)
    {
        for (const char *p : aF) aFunctions.push_back(ScriptAPIFunction { p, Native, "", "", "", 0 });
        for (const char *p : aC) { ScriptAPIConstant c { p, ScriptAPIConstant::kTypeNumber, { }, 0 }; c.uValue.fNumber = 5; aConstants.push_back(c); }
    }
    const char *GetName( ) const override { return pName; }
    uint32_t GetFunctionCount( ) const override { return uint32_t(aFunctions.size()); }
    uint32_t GetConstantCount( ) const override { return uint32_t(aConstants.size()); }
    // The returned address points into the vector. It stays valid because the constructor is the
    // last place that adds entries.
    const ScriptAPIFunction *GetFunctionAt( uint32_t i ) const override { return &aFunctions[i]; }
    const ScriptAPIConstant *GetConstantAt( uint32_t i ) const override { return &aConstants[i]; }
private:
    const char *pName;
    std::vector<ScriptAPIFunction> aFunctions;
    std::vector<ScriptAPIConstant> aConstants;
};

// lua_dump hands the byte code over in pieces, so each one is appended. Returning 0 asks for the
// next piece; another value would stop the dump.
int Writer( lua_State *, const void *p, size_t n, void *pOut )
{
    static_cast<std::string *>(pOut)->append(static_cast<const char *>(p), n);
    return 0;
}

// Byte code of a text, its chunk named as the model names its scripts
Script *Compiled( const std::string &sText, const char *pChunk )
{
    // The separate state keeps compiling from leaving traces in the state under test. The dumped
    // code lives in sCode, so it survives lua_close.
    lua_State *L = luaL_newstate();
    std::string sCode;
    // A text that does not compile leaves sCode empty, and the script then gets an empty buffer
    // instead of reporting the syntax error.
    if (luaL_loadbuffer(L, sText.data(), sText.size(), pChunk) == 0) lua_dump(L, Writer, &sCode);
    lua_close(L);
    Script *p = nullptr;
    if (!Script::Create(&p)) return nullptr;
    Buffer b;
    b.AddData(uint32_t(sCode.size()), sCode.data());
    p->SetByteCode(b);
    // The caller owns the reference from Script::Create and has to release it.
    return p;
}

class AIStackModelsTest : public ::testing::Test
{
protected:
    AIStackModelsTest( )
        : oAI("ai", { "setget", "sendStateChange", "sendEvent" }, { "kAI" }),
          oObject("object", { "getTranslation", "setTranslation", "getObject" }, { "kGlobalSpace", "kLocalSpace" }),
          oScene("scene", { "getTaggedObject" }, { "kSceneOne" })
    {
        // The order counts: the first registered package is the one that LoadScriptAPI puts into
        // Lua whole, so "ai" comes before the two whose names are added on demand.
        oAPI.RegisterPackage(&oAI);
        oAPI.RegisterPackage(&oObject);
        oAPI.RegisterPackage(&oScene);
    }
    void SetUp( ) override
    {
        oTree.AddFolder("Resources/Scripts");
        oTree.AddFolder("Resources/AIModels");
        Kernel::GetInstance()->SetWorkPath(String((oTree.Root() + "/").c_str()));
        Kernel::GetInstance()->pResourceFactory = &oFactory;
        aMessages.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        // Built after the callbacks are in place, so what the constructor and LoadScriptAPI log
        // lands in the vectors. The second clearing below drops those messages, which lets the
        // tests compare aMessages with exact lists.
        pStack = new AIStack();
        pStack->LoadScriptAPI(&oAPI);
        L = pStack->GetLuaState();
        aMessages.clear();
    }
    void TearDown( ) override
    {
        // The stack goes first, while the fixture's references still keep the models alive. The
        // factory pointer in the kernel is cleared last because oFactory dies with the fixture.
        delete pStack;
        for (AIModel *p : aModels) p->Release();
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->pResourceFactory = nullptr;
        Kernel::GetInstance()->SetWorkPath(String());
    }
    AIModel *Model( const char *pName )
    {
        // The fixture keeps one reference until TearDown. This is why a registered model counts 2
        // (fixture and stack) and an unregistered one 1.
        AIModel *p = static_cast<AIModel *>(oFactory.CreatePersistantResource(Resource::kTypeAIModel, String(pName)));
        aModels.push_back(p);
        return p;
    }
    void AddHandler( AIModel *p, const char *pName, const std::string &sText )
    {
        // The chunk name is compiled into the byte code, and run-time errors derive their
        // "[Handler] Hero.onHit" text from it. The temporary String lives to the end of this
        // statement, long enough for Compiled to read its buffer.
        Script *s = Compiled(sText, p->BuildScriptName("_Handler_", String(pName), nullptr).GetSafeBuffer());
        p->AddEmptyHandler(String(pName))->SetScript(s);
        // Gives up the reference from Compiled; the handler keeps the script through SetScript.
        s->Release();
    }
    void AddFunction( AIModel *p, const char *pName, const std::string &sText )
    {
        Script *s = Compiled(sText, p->BuildScriptName("_Function_", String(pName), nullptr).GetSafeBuffer());
        p->AddEmptyFunction(String(pName))->SetScript(s);
        s->Release();
    }
    std::string Eval( const std::string &sExpression )
    {
        // The saved top lets both outcomes, a value or an error message, be removed together at
        // the end. The text is copied into s before that, since Lua may free the string once it
        // leaves the stack. An expression giving several values shows its first.
        const int iTop = lua_gettop(L);
        std::string s = "return tostring(" + sExpression + ")";
        if (luaL_loadbuffer(L, s.data(), s.size(), "=eval") != 0 || lua_pcall(L, 0, 1, 0) != 0)
            s = std::string("error: ") + lua_tostring(L, -1);
        else
            s = lua_tostring(L, -1);
        lua_settop(L, iTop);
        return s;
    }
    // The keys of a global table, sorted
    std::string Keys( const char *pTable )
    {
        std::vector<std::string> a;
        lua_getglobal(L, pTable);
        // A missing table gives "(none)", while an empty one gives "", so tests can tell the two
        // apart.
        if (!lua_istable(L, -1)) { lua_pop(L, 1); return "(none)"; }
        lua_pushnil(L);
        // lua_next needs the previous key on top, so just the value is popped. At the end it
        // removes the key itself, leaving the table for the pop below. Reading the key with
        // lua_tostring is fine for string keys; a number key would be converted in place and upset
        // the walk.
        while (lua_next(L, -2)) { lua_pop(L, 1); a.push_back(lua_tostring(L, -1)); }
        lua_pop(L, 1);
        // Lua promises no order for a table walk, so sorting is what makes the expected strings
        // stable.
        std::sort(a.begin(), a.end());
        std::string s;
        for (const std::string &k : a) s += (s.empty() ? "" : " ") + k;
        return s;
    }
    // The source text of a function: the statement that made it
    std::string Source( const std::string &sExpression )
    {
        const std::string s = "return " + sExpression;
        if (luaL_loadbuffer(L, s.data(), s.size(), "=src") != 0 || lua_pcall(L, 0, 1, 0) != 0 || !lua_isfunction(L, -1))
        {
            // Empties the whole stack, unlike Eval, which goes back to the height it found.
            lua_settop(L, 0);
            return "(none)";
        }
        lua_Debug ar;
        // The ">" takes the function from the stack. The source field is the chunk name, so this
        // yields the generated statement because the statement is also the name it was loaded
        // under.
        lua_getinfo(L, ">S", &ar);
        return ar.source;
    }

    TestPackage         oAI, oObject, oScene;
    ScriptAPI           oAPI;
    VelmoTest::TempTree oTree;
    ResourceFactory     oFactory;
    AIStack            *pStack = nullptr;
    lua_State          *L = nullptr;
    std::vector<AIModel *> aModels;
};

TEST_F(AIStackModelsTest, RegistersOnlyWhatTheModelUses)
{
    // "ai" is complete before a model exists, while "object" has no table at all yet.
    EXPECT_EQ(Keys("ai"), "kAI sendEvent sendStateChange setget");
    EXPECT_EQ(Keys("object"), "(none)");

    AIModel *p = Model("Hero");
    // The text calls this.getObject, not object.getObject, yet getObject is expected in the object
    // table below. setTranslation and kLocalSpace are not mentioned by the script and stay out.
    AddHandler(p, "onInit", "function Hero.onInit ( )\n local x = object.getTranslation ( this.getObject ( ), object.kGlobalSpace )\nend");
    ASSERT_TRUE(pStack->RegisterAIModel(p));
    EXPECT_EQ(Keys("object"), "getObject getTranslation kGlobalSpace");
    EXPECT_EQ(Keys("scene"), "(none)");
    EXPECT_EQ(Eval("object.getTranslation()"), "native");
    EXPECT_EQ(Eval("object.kGlobalSpace"), "5");
    EXPECT_EQ(Eval("type(Hero.onInit)"), "function");
    EXPECT_TRUE(pStack->IsAIModelRegistered(p));
    EXPECT_EQ(p->GetRefCount(), 2u);
    EXPECT_FALSE(p->GetHandlerAt(0)->GetScript()->HasByteCode());     // released after registration
    EXPECT_EQ(aMessages, (std::vector<std::string>{ "Registered AIModel 'Hero'" }));

    // a second model adds what it needs beside what is there
    AIModel *q = Model("Scout");
    AddFunction(q, "look", "function Scout.look ( )\n return scene.kSceneOne, scene.getTaggedObject ( )\nend");
    ASSERT_TRUE(pStack->RegisterAIModel(q));
    EXPECT_EQ(Keys("scene"), "getTaggedObject kSceneOne");
    EXPECT_EQ(Keys("object"), "getObject getTranslation kGlobalSpace");

    // registering again: everything runs, then the warning
    EXPECT_FALSE(pStack->RegisterAIModel(q));
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Failed registering AIModel 'Scout'" }));
    EXPECT_EQ(q->GetRefCount(), 2u);

    // without a loaded script API: false, nothing said
    aWarnings.clear();
    // With the script API gone, registration gives up before it logs anything. The warnings are
    // cleared first because the failed repeat above left one.
    pStack->LoadScriptAPI(nullptr);
    EXPECT_FALSE(pStack->RegisterAIModel(Model("Other")));
    EXPECT_TRUE(aWarnings.empty());
    EXPECT_FALSE(pStack->RegisterAIModel(nullptr));
}

TEST_F(AIStackModelsTest, GeneratedStatements)
{
    AIModel *p = Model("Hero");
    p->AddVariable(String("speed"));
    p->AddVariable(String("target"));
    p->AddEmptyState(String("idle"));
    ASSERT_TRUE(pStack->RegisterAIModel(p));
    // Each expected text ends in a newline because Source returns the complete statement.
    // Variables and states pass their own name as the first argument; the other entries are
    // present in a model that declares nothing for them.
    const struct { const char *pField, *pStatement; } aGolden[] = {
        { "speed",           "Hero.speed=function(...)return ai.setget(\"speed\",...)end\n" },
        { "target",          "Hero.target=function(...)return ai.setget(\"target\",...)end\n" },
        { "getObject",       "Hero.getObject=function()return ai.getLinkedObject()end\n" },
        { "getUser",         "Hero.getUser=function()return ai.getLinkedUser()end\n" },
        { "sendEvent",       "Hero.sendEvent=function(...)return ai.sendEvent(...)end\n" },
        { "postEvent",       "Hero.postEvent=function(...)return ai.postEvent(...)end\n" },
        { "postStateChange", "Hero.postStateChange=function(...)return ai.postStateChange(...)end\n" },
        { "sendStateChange", "Hero.sendStateChange=function(...)return ai.sendStateChange(...)end\n" },
        { "setBaseVariable", "Hero.setBaseVariable=function(_a_,_b_)return ai.setBaseVariable(_a_,_b_)end\n" },
        { "idle",            "Hero.idle=function(...)return ai.sendStateChange(\"idle\",...)end\n" },
    };
    for (const auto &g : aGolden) EXPECT_EQ(Source(std::string("Hero.") + g.pField), g.pStatement) << g.pField;

    // the arguments reach the script functions, nils included
    ASSERT_EQ(luaL_dostring(L, "function ai.setget(...) return select('#', ...), ... end"
                               " function ai.sendStateChange(...) return select('#', ...), ... end"), 0);
    EXPECT_EQ(Eval("select(1, Hero.speed(nil, 3))"), "3");
    EXPECT_EQ(Eval("select(2, Hero.speed(nil, 3))"), "speed");
    EXPECT_EQ(Eval("select(4, Hero.speed(nil, 3))"), "3");
    EXPECT_EQ(Eval("select(2, Hero.idle())"), "idle");
}

TEST_F(AIStackModelsTest, NamespacesShareOneTableAndGlobalsAreReused)
{
    // The part before the slash becomes a table that both models share, and the log shows the name
    // with a dot. The scripts say Hero.onInit without the prefix, yet no global Hero may appear.
    AIModel *a = Model("Pack/Hero");
    AIModel *b = Model("Pack/Villain");
    AddHandler(a, "onInit", "function Hero.onInit ( ) return 'hero' end");
    AddHandler(b, "onInit", "function Villain.onInit ( ) return print ~= nil end");
    ASSERT_TRUE(pStack->RegisterAIModel(a));
    ASSERT_TRUE(pStack->RegisterAIModel(b));
    EXPECT_EQ(Keys("Pack"), "Hero Villain");
    EXPECT_EQ(Eval("Hero"), "nil");
    EXPECT_EQ(Eval("Pack.Hero.onInit()"), "hero");
    EXPECT_EQ(Eval("Pack.Villain.onInit()"), "true");          // the model's functions see the globals
    EXPECT_EQ(Eval("Pack.Hero.getObject ~= nil"), "true");
    EXPECT_EQ(aMessages, (std::vector<std::string>{ "Registered AIModel 'Pack.Hero'", "Registered AIModel 'Pack.Villain'" }));

    // unregistering and registering again reuses the global table
    AIModel *h = Model("Hero");
    AddHandler(h, "onInit", "function Hero.onInit ( ) return 1 end");
    ASSERT_TRUE(pStack->RegisterAIModel(h));
    // keep and keepPack hold on to the present tables, so rawequal can later prove that
    // registering again filled the same table and did not make a new one.
    ASSERT_EQ(luaL_dostring(L, "Hero.marker = true keep = Hero keepPack = Pack"), 0);
    aMessages.clear();
    pStack->UnregisterAIModel(h);
    EXPECT_FALSE(pStack->IsAIModelRegistered(h));
    EXPECT_EQ(h->GetRefCount(), 1u);
    EXPECT_EQ(aMessages, (std::vector<std::string>{ "Unregistered AIModel 'Hero'" }));
    pStack->UnregisterAIModel(h);                                 // not registered: nothing
    EXPECT_EQ(aMessages.size(), 1u);
    ASSERT_TRUE(pStack->RegisterAIModel(h));
    EXPECT_EQ(Eval("rawequal(Hero, keep)"), "true");
    EXPECT_EQ(Eval("Hero.marker"), "true");
    pStack->UnregisterAIModel(b);
    ASSERT_TRUE(pStack->RegisterAIModel(b));
    EXPECT_EQ(Eval("rawequal(Pack, keepPack)"), "true");
    EXPECT_EQ(Eval("Pack.Hero ~= nil"), "true");

    aMessages.clear();
    pStack->UnregisterAllAIModels();
    // Three models are registered at this point (Pack.Hero, Pack.Villain and Hero), each giving a
    // line, and the closing summary makes four.
    EXPECT_EQ(aMessages.size(), 4u);
    EXPECT_EQ(aMessages.back(), "Unregistered all AIModels");
    EXPECT_EQ(a->GetRefCount(), 1u);
}

TEST_F(AIStackModelsTest, BrokenScriptsAndHostileNamesDoNotStopTheRest)
{
    AIModel *p = Model("Hero");
    p->AddVariable(String("ok"));
    // The quote in this name would end the string literal of the generated statement and let the
    // rest run as Lua. The name is refused with a warning, as is "bad state" with its space.
    p->AddVariable(String("x\",nil)end os=nil--"));
    p->AddEmptyState(String("bad state"));
    p->AddEmptyState(String("idle"));
    Script *s = nullptr;
    ASSERT_TRUE(Script::Create(&s));
    // Set as text, not through AddHandler, because Compiled would turn the syntax error into empty
    // byte code and the stack would never see it.
    s->SetText(String("function Hero.onHit ( \n"));
    p->AddEmptyHandler(String("onHit"))->SetScript(s);
    s->Release();
    AddHandler(p, "onInit", "function Hero.onInit ( ) return 'fine' end");
    ASSERT_TRUE(pStack->RegisterAIModel(p));
    EXPECT_EQ(std::count(aWarnings.begin(), aWarnings.end(), "LUA Error ! Unable to load buffer"), 1);
    // Two refused names and one script that does not load. Registration still succeeds, and the
    // items around them work.
    EXPECT_EQ(aWarnings.size(), 3u);
    EXPECT_EQ(Eval("Hero.onInit()"), "fine");
    EXPECT_EQ(Eval("type(Hero.ok)"), "function");
    EXPECT_EQ(Eval("type(Hero.idle)"), "function");
    EXPECT_EQ(Eval("type(Hero.onHit)"), "nil");

    aWarnings.clear();
    // A model name that starts with a digit cannot be a Lua identifier, so here the whole
    // registration fails.
    EXPECT_FALSE(pStack->RegisterAIModel(Model("2bad")));
    EXPECT_EQ(aWarnings.size(), 1u);
}

TEST_F(AIStackModelsTest, HandlerErrorsNameTheModelAndTheHandler)
{
    AIModel *p = Model("Hero");
    // The call passes no argument, so n is nil. Both operands are then nil, and Lua names the
    // first one, local 'n', on the third line of the text.
    AddHandler(p, "onHit", "function Hero.onHit ( n )\n    local t = { }\n    t.x = n + nil\nend");
    ASSERT_TRUE(pStack->RegisterAIModel(p));
    EXPECT_FALSE(pStack->CallFunction(Array<String, 0>(), String("Hero"), String("onHit"), 0, nullptr));
    EXPECT_STREQ(lua_tostring(L, -1), "[Handler] Hero.onHit (line 3): attempt to perform arithmetic on local 'n' (a nil value)");

    // Reinit forgets the models and their tables; the stack's references are dropped
    ASSERT_TRUE(pStack->Reinit());
    // The old state is closed, so the pointer taken in SetUp must not be used any more.
    L = pStack->GetLuaState();
    EXPECT_FALSE(pStack->IsAIModelRegistered(p));
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_EQ(Eval("Hero"), "nil");
    EXPECT_EQ(Keys("ai"), "kAI sendEvent sendStateChange setget");
}

} // namespace
