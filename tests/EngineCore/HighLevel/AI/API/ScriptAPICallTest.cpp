// The calling kit's readers and pushes on a bare Lua state (no game is needed for them), and the
// completion of resource names.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <string>

using namespace Corvane::EngineCore;
using namespace Corvane::EngineCore::ScriptAPICall;

namespace {

// Gives each test its own bare Lua state, with no libraries opened, as the tests use the C API
// alone. Both Push overloads clear the stack first, so the value under test is always argument 1.
class ScriptAPICallTest : public ::testing::Test
{
protected:
    void SetUp( ) override { L = luaL_newstate(); }
    void TearDown( ) override { lua_close(L); }
    void Push( double f ) { lua_settop(L, 0); lua_pushnumber(L, f); }
    void Push( const char *p ) { lua_settop(L, 0); lua_pushstring(L, p); }
    lua_State *L = nullptr;
};

TEST_F(ScriptAPICallTest, IntegersAreTheNumberTruncatedTowardZeroOnTheLow32Bits)
{
    struct Case { double f; uint32_t i; uint16_t s; uint8_t b; };
    const double fNaN = std::numeric_limits<double>::quiet_NaN();
    const Case aCases[] = {
        { 2.7,          2,              2,      2 },
        { -2.7,         4294967294u,    65534,  254 },
        { -1,           4294967295u,    65535,  255 },
        { 4294967296.0, 0,              0,      0 },            // 2^32: the low bits
        { 4294967297.0, 0,              0,      0 },            // 2^32 + 1 as a float is 2^32
        { 65537,        65537,          1,      1 },
        { 256,          256,            256,    0 },
        { 300,          300,            300,    44 },
        { -0.5,         0,              0,      0 },
        { fNaN,         0,              0,      0 },
        { 1e30,         0,              0,      0 },            // past 2^63
        { -1e30,        0,              0,      0 },
        { 9.2e18,       0,              0,      0 },            // a multiple of 2^32 below 2^63
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.f);
        Push(c.f);
        // An index is read just like an integer, so -1 becomes 4294967295: a huge index, not a
        // negative one.
        EXPECT_EQ(ReadInteger(L, 1), c.i);
        EXPECT_EQ(ReadIndex(L, 1), c.i);
        EXPECT_EQ(ReadShort(L, 1), c.s);
        EXPECT_EQ(ReadByte(L, 1), c.b);
    }
}

// The whole text must be a decimal number, with spaces allowed around it. "12ab" therefore gives 0
// and not 12, and "0x10" and "nan" are refused as well.
TEST_F(ScriptAPICallTest, NumbersFromTextsAndOtherValues)
{
    struct Case { const char *p; float f; };
    const Case aCases[] = { { "12", 12 }, { "  12  ", 12 }, { "12ab", 0 }, { "0x10", 0 }, { "1e3", 1000 }, { "-2.5", -2.5f }, { "", 0 }, { "nan", 0 } };
    for (const Case &c : aCases)
    {
        Push(c.p);
        EXPECT_EQ(ReadNumber(L, 1), c.f) << c.p;
    }
    // Argument 1 is now a boolean, argument 2 a table, and 3 and 9 do not exist. All of them read
    // as 0 rather than raising an error.
    lua_settop(L, 0);
    lua_pushboolean(L, 1);
    lua_newtable(L);
    EXPECT_EQ(ReadNumber(L, 1), 0.0f);
    EXPECT_EQ(ReadNumber(L, 2), 0.0f);
    EXPECT_EQ(ReadNumber(L, 3), 0.0f);                          // past the last argument
    EXPECT_EQ(ReadInteger(L, 9), 0u);
}

// Numbers become text with six significant digits, so 1234567 turns into "1.23457e+06", where
// Lua's usual conversion would keep all seven digits.
TEST_F(ScriptAPICallTest, TextsFromNumbersUseTheEnginesFloat)
{
    struct Case { double f; const char *p; };
    const Case aCases[] = { { 3, "3" }, { 0.1, "0.1" }, { 1234567, "1.23457e+06" }, { -0.0, "-0" }, { 16777217.0, "1.67772e+07" } };
    for (const Case &c : aCases)
    {
        Push(c.f);
        // This first read already replaces the number on the stack with its text, so the next one
        // reads a string. The ASSERT stops before a null pointer is compared.
        ASSERT_NE(ReadText(L, 1), nullptr);
        EXPECT_STREQ(ReadText(L, 1), c.p);
        EXPECT_EQ(lua_type(L, 1), LUA_TSTRING);                 // converted in place
    }
    lua_settop(L, 0);
    lua_pushboolean(L, 1);
    EXPECT_EQ(ReadText(L, 1), nullptr);
    EXPECT_EQ(ReadText(L, 2), nullptr);
}

// Each push must add exactly one value, whatever its input, because results are counted by
// position; the checks by index depend on the total of 8.
TEST_F(ScriptAPICallTest, PushesOfEveryKind)
{
    lua_settop(L, 0);
    // Unsigned values travel as floats: 4294967295 has no exact float and rounds up to 4294967296.
    PushUnsigned(L, 4294967295u);
    PushUnsigned(L, 16777217u);                                 // above 2^24: the float's rounding
    PushText(L, nullptr);
    PushText(L, "a");
    // An empty engine string arrives as a Lua string of length 0, unlike the null text above,
    // which becomes nil.
    PushString(L, String());
    PushNil(L);
    PushBoolean(L, true);
    PushNumber(L, 0.1f);
    ASSERT_EQ(lua_gettop(L), 8);
    EXPECT_EQ(lua_tonumber(L, 1), 4294967296.0);
    EXPECT_EQ(lua_tonumber(L, 2), 16777216.0);
    EXPECT_TRUE(lua_isnil(L, 3));
    EXPECT_STREQ(lua_tostring(L, 4), "a");
    EXPECT_EQ(lua_type(L, 5), LUA_TSTRING);
    EXPECT_EQ(lua_objlen(L, 5), 0u);
    EXPECT_TRUE(lua_isnil(L, 6));
    EXPECT_EQ(lua_toboolean(L, 7), 1);
    EXPECT_EQ(lua_tonumber(L, 8), double(0.1f));
    // Handles need a running game: without one they are nil, and owned ones are not taken
    PushHandle(L, 2, this);
    EXPECT_TRUE(lua_isnil(L, -1));
    // False tells the caller that it still owns the object, here the fixture itself.
    EXPECT_FALSE(PushOwnedHandle(L, 11, this));
    EXPECT_TRUE(lua_isnil(L, -1));
}

TEST(ResolveAIModelResourceNameTest, NamespacesGoInFrontOfNamesWithoutASlash)
{
    AIModel *p = nullptr;
    ASSERT_TRUE(AIModel::Create(&p));
    String s;
    ResolveAIModelResourceName(s, String("Font"), p);
    EXPECT_STREQ(s.GetSafeBuffer(), "Font");                    // no namespaces
    ResolveAIModelResourceName(s, String("Font"), nullptr);
    EXPECT_STREQ(s.GetSafeBuffer(), "Font");
    p->SetName(String("Game/Menus/Main"));                      // one namespace, "Game/Menus"
    ASSERT_EQ(p->GetLuaNamespaceCount(), 1u);
    ResolveAIModelResourceName(s, String("Font"), p);
    EXPECT_STREQ(s.GetSafeBuffer(), "Game/Menus/Font");
    ResolveAIModelResourceName(s, String("Other/Font"), p);
    EXPECT_STREQ(s.GetSafeBuffer(), "Other/Font");
    // An empty name still gets the namespace and its slash.
    ResolveAIModelResourceName(s, String(), p);
    EXPECT_STREQ(s.GetSafeBuffer(), "Game/Menus/");
    p->Release();
}

} // namespace
