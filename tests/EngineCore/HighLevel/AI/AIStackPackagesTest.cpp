/*
 * Checks how an AIStack brings packages of functions and constants into Lua, from a ScriptAPI and
 * from native plug-ins. Script packages bind C functions directly, while plug-in functions become
 * Lua stubs that pass a running number and their arguments to ai.callNativePluginFunction. A
 * recorder written in Lua takes the place of that function, so the tests can check numbers and
 * arguments without running plug-in code. The last test covers the native API object and the
 * global pointer through which it is published. Reinit starts a new Lua state, so the recorder has
 * to be installed again after it.
 */
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "EngineCore/Vlmx/Plugin.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aMessages, aWarnings;
void OnMessage( int, const char *p ) { aMessages.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Answer and Other return different values, so a test can see which function a name was bound to.
int Answer( lua_State *L ) { lua_pushnumber(L, 42); return 1; }
int Other( lua_State *L )  { lua_pushliteral(L, "other"); return 1; }

// Script packages ----------------------------------------------------------------------------------

class TestPackage : public ScriptAPIPackage
{
public:
    TestPackage( const char *pName, std::vector<ScriptAPIFunction> aF, std::vector<ScriptAPIConstant> aC )
        : pName(pName), aFunctions(std::move(aF)), aConstants(std::move(aC)) { }
    const char *GetName( ) const override { return pName; }
    uint32_t GetFunctionCount( ) const override { return uint32_t(aFunctions.size()); }
    uint32_t GetConstantCount( ) const override { return uint32_t(aConstants.size()); }
    const ScriptAPIFunction *GetFunctionAt( uint32_t i ) const override { return &aFunctions[i]; }
    const ScriptAPIConstant *GetConstantAt( uint32_t i ) const override { return &aConstants[i]; }

    const char *pName;
    std::vector<ScriptAPIFunction> aFunctions;
    std::vector<ScriptAPIConstant> aConstants;
};

ScriptAPIFunction Fn( const char *p, lua_CFunction f ) { return ScriptAPIFunction { p, f, "", "", "", 0 }; }
// The type and the member of uValue that is filled have to agree: fNumber for numbers, pString for
// strings.
ScriptAPIConstant Number( const char *p, float f ) { ScriptAPIConstant c { p, ScriptAPIConstant::kTypeNumber, { }, 0 }; c.uValue.fNumber = f; return c; }
ScriptAPIConstant Text( const char *p, const char *s ) { ScriptAPIConstant c { p, ScriptAPIConstant::kTypeString, { }, 0 }; c.uValue.pString = s; return c; }
// Made with type 7 to see how an unexpected type is handled; the test expects the constant to be
// left out, so that it reads as nil.
ScriptAPIConstant Odd( const char *p ) { ScriptAPIConstant c { p, 7, { }, 0 }; c.uValue.pString = nullptr; return c; }

// Native plug-ins ------------------------------------------------------------------------------------

class FakePackage : public VLMX::APIPackage
{
public:
    const char *GetName( ) override { return pName; }
    uint32_t GetFunctionCount( ) override { return uint32_t(aFunctions.size()); }
    uint32_t GetConstantCount( ) override { return uint32_t(aConstants.size()); }
    // Hands out entries as they are, null ones included, so a test can place gaps in the list. The
    // package owns none of them.
    const VLMX::AIFunction *GetFunctionAt( uint32_t i ) override { return aFunctions[i]; }
    const VLMX::AIConstant *GetConstantAt( uint32_t i ) override { return aConstants[i]; }

    const char *pName = nullptr;
    std::vector<const VLMX::AIFunction *> aFunctions;
    std::vector<const VLMX::AIConstant *> aConstants;
};

class FakeAPI : public VLMX::AIEngineAPI
{
public:
    void RegisterCallback( uint32_t, VLMX::NativeCallback ) override { ++iCalls; }
    int iCalls = 0;
};

class FakePlugin : public VLMX::Plugin
{
public:
    uint32_t GetSDKVersion( ) override { return VLMX::kSDKVersion; }
    void SetContentsDirectory( const char * ) override { }
    VLMX::AIEngineAPI *GetEngineAPI( ) override { return pAPI; }
    // Counts how often it is asked, which shows whether the stack reads the package count once or
    // again on each round.
    uint32_t GetAPIPackageCount( ) override { ++iCountAsked; return uint32_t(aPackages.size()); }
    VLMX::APIPackage *GetAPIPackageAt( uint32_t i ) override { return aPackages[i]; }

    std::vector<VLMX::APIPackage *> aPackages;
    // Null by default: a plug-in without a native API of its own. One test sets it to reach the
    // callback registration.
    VLMX::AIEngineAPI *pAPI = nullptr;
    int iCountAsked = 0;
};

// Serves as an address to register. The stubs end in the recorder, so these tests do not depend on
// its result.
int NoOp( int, const VLMX::AIVariable *, VLMX::AIVariable * ) { return 0; }

class AIStackPackagesTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aMessages.clear();
        aWarnings.clear();
        // oStack is a member, so it is built before this and destroyed after TearDown. What its
        // constructor and destructor log does not reach the vectors.
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
    }
    std::string Eval( const std::string &sExpression )
    {
        // Fetched on each call, because Reinit replaces the state and a stored pointer would be
        // stale.
        lua_State *L = oStack.GetLuaState();
        const int iTop = lua_gettop(L);
        std::string s = "return tostring(" + sExpression + ")";
        if (luaL_loadbuffer(L, s.data(), s.size(), "=eval") != 0 || lua_pcall(L, 0, 1, 0) != 0)
            s = std::string("error: ") + lua_tostring(L, -1);
        else
            s = lua_tostring(L, -1);
        lua_settop(L, iTop);
        return s;
    }
    // Records the calls that the generated plug-in functions make
    void InstallRecorder( )
    {
        lua_State *L = oStack.GetLuaState();
        // Notes each call as "number:argument count" and returns the number followed by the
        // arguments. The ai table is created when absent, since the plug-in tests load no script
        // API.
        const char a[] = "ai = ai or {} calls = {} function ai.callNativePluginFunction(n, ...)"
                         " calls[#calls + 1] = n .. ':' .. select('#', ...) return n, ... end";
        // The size excludes the terminating zero, which is not part of the Lua text.
        ASSERT_EQ(luaL_loadbuffer(L, a, sizeof(a) - 1, "=recorder"), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    }

    AIStack oStack;
};

TEST_F(AIStackPackagesTest, LoadingAScriptAPIRegistersItsFirstPackageWhole)
{
    // The entries with a null name must be passed over without harming their neighbours. A null
    // string value is a different case: kNull exists and reads as an empty string.
    TestPackage oAI("ai", { Fn("answer", Answer), Fn("hidden", Other), Fn(nullptr, Answer) },
                    { Number("kOne", 1.5f), Text("kName", "hero"), Text("kNull", nullptr), Odd("kOdd"), Number(nullptr, 2) });
    TestPackage oObject("object", { Fn("getX", Answer) }, { Number("kGlobalSpace", 0) });
    ScriptAPI oAPI;
    oAPI.RegisterPackage(&oAI);
    oAPI.RegisterPackage(&oObject);
    EXPECT_TRUE(oStack.LoadScriptAPI(&oAPI));
    EXPECT_EQ(oStack.GetLoadedScriptAPI(), &oAPI);
    EXPECT_EQ(Eval("ai.answer()"), "42");
    EXPECT_EQ(Eval("ai.hidden()"), "other");
    EXPECT_EQ(Eval("ai.kOne"), "1.5");
    EXPECT_EQ(Eval("ai.kName"), "hero");
    EXPECT_EQ(Eval("ai.kNull"), "");
    EXPECT_EQ(Eval("ai.kOdd"), "nil");
    // The second package is known to the API but gets no table, since loading registers just the
    // first one.
    EXPECT_EQ(Eval("object"), "nil");

    // Reinit loads it again
    ASSERT_TRUE(oStack.Reinit());
    EXPECT_EQ(Eval("ai.answer()"), "42");
    EXPECT_EQ(Eval("object"), "nil");

    // a null API or one without packages
    EXPECT_TRUE(oStack.LoadScriptAPI(nullptr));
    EXPECT_EQ(oStack.GetLoadedScriptAPI(), nullptr);
    ScriptAPI oEmpty;
    EXPECT_TRUE(oStack.LoadScriptAPI(&oEmpty));
}

TEST_F(AIStackPackagesTest, APackageNamedLikeANonTableGlobalIsRefusedWithoutPanic)
{
    // The base library already has a function called print. Lua reports the name conflict by
    // raising an error, which would end the process outside a protected call; here it must come
    // back as one warning, with print untouched and the load still successful.
    TestPackage oPrint("print", { Fn("answer", Answer) }, { });
    ScriptAPI oAPI;
    oAPI.RegisterPackage(&oPrint);
    EXPECT_TRUE(oStack.LoadScriptAPI(&oAPI));
    EXPECT_EQ(Eval("type(print)"), "function");
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_NE(aWarnings[0].find("name conflict"), std::string::npos) << aWarnings[0];
}

TEST_F(AIStackPackagesTest, PluginFunctionsAreNumberedAcrossPluginsAndAfterReinit)
{
    VLMX::AIFunction fA { "alpha", NoOp }, fB { "beta", NoOp }, fC { "gamma", nullptr };
    FakePackage p1, p2, pNull, pEmpty;
    // The null entry takes no number, so alpha is 0 and beta 1. gamma follows as 2 from the second
    // plug-in, although its function pointer is null.
    p1.pName = "first";  p1.aFunctions = { &fA, nullptr, &fB };
    p2.pName = "second"; p2.aFunctions = { &fC };
    pEmpty.pName = "";
    FakePlugin a, b;
    // Only the first of these three entries yields functions; the null package and the one with an
    // empty name are passed over.
    a.aPackages = { &p1, nullptr, &pEmpty };
    b.aPackages = { &p2 };
    InstallRecorder();

    EXPECT_TRUE(oStack.RegisterNativePlugin(&a));
    EXPECT_FALSE(oStack.RegisterNativePlugin(&a));          // once
    EXPECT_TRUE(oStack.RegisterNativePlugin(&b));
    EXPECT_FALSE(oStack.RegisterNativePlugin(nullptr));
    EXPECT_EQ(oStack.GetNativePluginCount(), 2u);
    EXPECT_EQ(oStack.GetNativeFunctionCount(), 3u);
    EXPECT_EQ(oStack.GetNativePluginFunction(0), &fA);
    EXPECT_EQ(oStack.GetNativePluginFunction(1), &fB);
    EXPECT_EQ(oStack.GetNativePluginFunction(2), &fC);
    EXPECT_EQ(oStack.GetNativePluginFunction(3), nullptr);
    // Three packages make four questions: one before each package and one that ends the loop.
    EXPECT_GE(a.iCountAsked, 4);                            // asked again after each package

    // the stubs forward the number and every argument, nils included
    EXPECT_EQ(Eval("select(2, first.beta(7, nil, 'x'))"), "7");
    EXPECT_EQ(Eval("select('#', first.beta(7, nil, 'x'))"), "4");
    EXPECT_EQ(Eval("first.beta()"), "1");
    EXPECT_EQ(Eval("second.gamma()"), "2");
    EXPECT_EQ(Eval("calls[1]"), "1:3");

    // Reinit: a new state, the packages registered again, numbers from 0
    ASSERT_TRUE(oStack.Reinit());
    InstallRecorder();
    // Still 3 and not 6: Reinit empties the function list before it registers the packages again.
    EXPECT_EQ(oStack.GetNativeFunctionCount(), 3u);
    EXPECT_EQ(oStack.GetNativePluginFunction(0), &fA);
    EXPECT_EQ(Eval("first.alpha()"), "0");
    EXPECT_EQ(Eval("second.gamma()"), "2");

    // Called directly, it appends to the list without emptying it. The new stubs replace the old
    // ones under the same names, so alpha now carries 3, behind the earlier 0 to 2.
    EXPECT_TRUE(oStack.RegisterAllNativePluginsAPIPackages());
    EXPECT_EQ(oStack.GetNativeFunctionCount(), 6u);
    EXPECT_EQ(Eval("first.alpha()"), "3");

    // Drops the functions but keeps the plug-ins, so a Reinit at this point would register them
    // again. Once the plug-ins are gone too, the next state has no "first" table.
    oStack.UnregisterAllNativePluginsAPIPackages();
    EXPECT_EQ(oStack.GetNativeFunctionCount(), 0u);
    EXPECT_EQ(oStack.GetNativePluginCount(), 2u);
    oStack.UnregisterAllNativePlugins();
    EXPECT_EQ(oStack.GetNativePluginCount(), 0u);
    ASSERT_TRUE(oStack.Reinit());
    EXPECT_EQ(Eval("first"), "nil");
}

TEST_F(AIStackPackagesTest, PluginConstantsByTypeAndGlobalsReplaced)
{
    VLMX::AIConstant cNumber { "kSpeed", VLMX::AIVariable(2.5f) };
    VLMX::AIConstant cText { "kName", VLMX::AIVariable("plug") };
    // The cast selects the string constructor, giving a string variable whose pointer is null. It
    // is expected to read as "" in Lua.
    VLMX::AIConstant cNullText { "kNull", VLMX::AIVariable(static_cast<const char *>(nullptr)) };
    VLMX::AIConstant cBool { "kFlag", VLMX::AIVariable(true) };
    VLMX::AIConstant cUnnamed { nullptr, VLMX::AIVariable(1.0f) };
    FakePackage p;
    // Unlike a script package of this name, which is refused, the plug-in package wins over the
    // function.
    p.pName = "print";                                          // replaces the base library's global
    p.aConstants = { &cNumber, nullptr, &cText, &cNullText, &cBool, &cUnnamed };
    FakePlugin o;
    o.aPackages = { &p };
    EXPECT_TRUE(oStack.RegisterNativePlugin(&o));
    EXPECT_EQ(Eval("type(print)"), "table");
    EXPECT_EQ(Eval("print.kSpeed"), "2.5");
    EXPECT_EQ(Eval("print.kName"), "plug");
    EXPECT_EQ(Eval("print.kNull"), "");
    EXPECT_EQ(Eval("print.kFlag"), "nil");
    // Five of the six entries count: the null pointer does not, while the boolean and the unnamed
    // constant do, even though kFlag never shows up in Lua.
    EXPECT_EQ(oStack.GetNativeConstantCount(), 5u);
}

TEST_F(AIStackPackagesTest, HostileNamesAreSkippedWithAWarning)
{
    VLMX::AIFunction fBad { "x=1 os=nil --", NoOp }, fKeyword { "end", NoOp }, fNull { nullptr, NoOp }, fGood { "ok", NoOp };
    FakePackage pBad, pGood;
    pBad.pName = "bad name";
    // fGood is valid, but the name of its package is not, so the package is dropped as a whole.
    pBad.aFunctions = { &fGood };
    pGood.pName = "good";
    pGood.aFunctions = { &fBad, &fKeyword, &fNull, &fGood };
    FakePlugin o;
    o.aPackages = { &pBad, &pGood };
    InstallRecorder();
    EXPECT_TRUE(oStack.RegisterNativePlugin(&o));
    // One warning for the package name and three for the function names: the one with code in it,
    // the keyword and the null.
    EXPECT_EQ(aWarnings.size(), 4u);
    EXPECT_EQ(oStack.GetNativeFunctionCount(), 1u);
    // Refused functions use up no number, so ok gets 0 although it stands fourth in the list.
    EXPECT_EQ(Eval("good.ok()"), "0");
    EXPECT_EQ(Eval("x"), "nil");
}

TEST_F(AIStackPackagesTest, NativeAPIObjects)
{
    FakeAPI oPluginAPI;
    FakePlugin o;
    o.pAPI = &oPluginAPI;
    aMessages.clear();
    EXPECT_TRUE(oStack.RegisterNativePlugin(&o));
    ASSERT_EQ(aMessages.size(), 1u);
    Corvane::EngineCore::AINativeAPI oCounted;
    // Registering into a separate object gives the size of the list, so the expected message stays
    // right when functions are added.
    const uint32_t iPairs = NativeAPIRegistration::Register(oCounted);   // the number comes from the list
    EXPECT_EQ(aMessages[0], "Registered " + std::to_string(iPairs) + " native API functions");
    EXPECT_EQ(oStack.GetLoadedNativeAPI(), nullptr);        // a plug-in's object is not recorded

    // The pointer is global and outlives the test, whereas oEngine and oOther are locals. The old
    // value is put back at the end so that later code does not find a dangling address.
    VLMX::AIEngineAPI *pBefore = VLMX::__pVLMXEAPIMI;
    AINativeAPI oEngine;
    EXPECT_TRUE(oStack.LoadNativeAPI(&oEngine));
    EXPECT_EQ(oStack.GetLoadedNativeAPI(), &oEngine);
    EXPECT_EQ(VLMX::__pVLMXEAPIMI, &oEngine);
    // Loading the object that is already in use changes nothing and reports false.
    EXPECT_FALSE(oStack.LoadNativeAPI(&oEngine));           // already the one in use

    // Reinit publishes the loaded object again when another took its place
    FakeAPI oOther;
    // Simulates another object taking over the global, so the check after Reinit cannot pass
    // merely because the pointer was left alone.
    VLMX::__pVLMXEAPIMI = &oOther;
    ASSERT_TRUE(oStack.Reinit());
    EXPECT_EQ(VLMX::__pVLMXEAPIMI, &oEngine);
    VLMX::__pVLMXEAPIMI = pBefore;
}

} // namespace
