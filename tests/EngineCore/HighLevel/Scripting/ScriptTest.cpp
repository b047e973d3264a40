/*
 * Tests the Script resource: loading and saving files, refusing foreign byte code, and searching
 * or rewriting Lua text. Tests that touch files run in the ScriptFiles fixture, which points the
 * Kernel singleton at a temporary tree and a local factory and gathers warnings in aWarnings; the
 * others call Script or Lua directly. Real byte code comes through Fixture, which reads chunks
 * compiled by the build, so those tests need the fixture folder. Kernel and Log are shared by the
 * whole process, so the fixture must undo its changes after each test.
 */
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Filled by OnWarning through a plain function pointer, hence a global. ScriptFiles::SetUp empties
// it, so a test sees just its own warnings.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// A script with a chosen name, which Load and Save turn into a path: "Pack/Hero_Function_update"
// is read from Pack/Resources/Scripts/Hero_Function_update.lub. The caller owns the reference that
// Make returns and gives it back with Release.
class NamedScript : public Script
{
public:
    static NamedScript *Make( const char *pName )
    {
        NamedScript *p = Memory::New<NamedScript>();
        p->SetName(String(pName));
        return p;
    }
    NamedScript( ) { }
};
// The class may add no data members: with one, the size would differ from Script and the build
// would stop here.
static_assert(sizeof(NamedScript) == sizeof(Script), "released as a Script");

// The using declaration makes CreateGenericResource callable from the tests.
class TestFactory : public ResourceFactory
{
public:
    using ResourceFactory::CreateGenericResource;
};

// The byte code that the build compiled from tests/data/scripts (beside the test program when
// run by hand).
std::string Fixture( const char *pName )
{
    // The environment variable wins. Without it the folder is found from the running program's own
    // path, through /proc/self/exe, so that fallback needs Linux and not a particular working
    // directory.
    const char *pDir = std::getenv("VELMO_TEST_FIXTURES");
    const std::string sDir = pDir ? std::string(pDir) : std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/fixtures";
    std::ifstream in(sDir + "/scripts/" + pName + ".lub", std::ios::binary);
    // A file that can't be opened gives an empty string and no error, which is why tests check the
    // result for emptiness or size before relying on it.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Buffer ToBuffer( const std::string &s )
{
    Buffer b;
    // The size is passed explicitly, so zero bytes inside the byte code are kept.
    b.AddData(uint32_t(s.size()), s.data());
    return b;
}

std::string Str( const String &s )
{
    return std::string(s.GetSafeBuffer(), s.GetLength());
}

std::vector<std::string> Strs( const Array<String, 0> &a )
{
    std::vector<std::string> v;
    for (uint32_t i = 0; i < a.GetCount(); ++i) v.push_back(Str(a[i]));
    return v;
}

class ScriptFiles : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The trailing slash is part of the work path. Script files are then looked up below the
        // temporary tree, so tests must place them there under Resources/Scripts.
        Kernel::GetInstance()->SetWorkPath(String((oTree.Root() + "/").c_str()));
        Kernel::GetInstance()->pResourceFactory = &oFactory;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // The kernel must let go of oFactory here: it is a member of the fixture and is destroyed
        // soon after TearDown, while the kernel lives on.
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->pResourceFactory = nullptr;
        Kernel::GetInstance()->SetWorkPath(String());
    }
    VelmoTest::TempTree oTree;
    TestFactory         oFactory;
};

} // namespace

TEST(Script, CreatedEmptyByTheFactory)
{
    TestFactory oFactory;
    Resource *p = oFactory.CreateGenericResource(Resource::kTypeScript);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), Resource::kTypeScript);
    EXPECT_TRUE(p->CanBeSaved());
    Script *s = static_cast<Script *>(p);
    EXPECT_FALSE(s->HasText());
    EXPECT_FALSE(s->HasByteCode());
    // Three arbitrary bytes are accepted, so SetByteCode doesn't demand a Lua header. The header
    // checks show up in Load, tested further down.
    EXPECT_TRUE(s->SetByteCode(ToBuffer("abc")));
    EXPECT_TRUE(s->HasByteCode());
    s->ClearByteCode();
    EXPECT_EQ(s->GetByteCode().GetCapacity(), 0u);
    p->Release();
}

TEST_F(ScriptFiles, LoadsByteCodeBelowThePackPart)
{
    const std::string sCode = Fixture("Hero_Function_update");
    ASSERT_FALSE(sCode.empty());
    oTree.AddFile("Resources/Scripts/Hero_Function_update.lub", sCode);
    // One extra byte makes the pack's file tell itself apart by size. If the pack part of the name
    // were ignored, b would load the shorter file and the size check below would fail.
    oTree.AddFile("Pack/Resources/Scripts/Hero_Function_update.lub", sCode + "x");
    NamedScript *a = NamedScript::Make("Hero_Function_update");
    NamedScript *b = NamedScript::Make("Pack/Hero_Function_update");
    NamedScript *c = NamedScript::Make("Missing");
    EXPECT_TRUE(a->Load());
    EXPECT_TRUE(b->Load());
    EXPECT_TRUE(c->Load());                                         // a missing file loads empty
    EXPECT_EQ(a->GetByteCode().GetDataSize(), sCode.size());
    EXPECT_EQ(b->GetByteCode().GetDataSize(), sCode.size() + 1);
    EXPECT_FALSE(c->HasByteCode());
    EXPECT_FALSE(a->HasText());
    // Text set by hand must not outlive a reload: afterwards the script again holds just what the
    // file gave it.
    a->SetText(String("x"));
    EXPECT_TRUE(a->Reload());
    EXPECT_FALSE(a->HasText());
    EXPECT_TRUE(a->HasByteCode());
    a->Release();
    b->Release();
    c->Release();
}

TEST_F(ScriptFiles, ByteCodeOfAnotherLuaIsRefused)
{
    const std::string sCode = Fixture("Hero_Function_update");
    // A Lua 5.1 chunk starts with a 12-byte header, so this guards the two single-byte edits
    // below. Byte 4 is the version (0x51 for 5.1) and byte 10 the size of a Lua number.
    ASSERT_GT(sCode.size(), 12u);
    std::string sOld = sCode, sOther = sCode;
    sOld[4] = 0x50;                                                 // a 5.0 chunk
    sOther[10] = 4;                                                 // 4-byte numbers
    oTree.AddFile("Resources/Scripts/Old.lub", sOld);
    oTree.AddFile("Resources/Scripts/Other.lub", sOther);
    oTree.AddFile("Resources/Scripts/Text.lub", "return 1");        // source text is not a chunk: left to Lua
    for (const char *pName : { "Old", "Other", "Text" })
    {
        aWarnings.clear();
        NamedScript *p = NamedScript::Make(pName);
        // Load answers true even for refused byte code. The refusal shows in HasByteCode and in
        // the warning, so callers can't rely on the return value alone.
        EXPECT_TRUE(p->Load());
        EXPECT_EQ(p->HasByteCode(), std::string(pName) == "Text") << pName;
        if (std::string(pName) == "Old")
        {
            EXPECT_EQ(aWarnings, std::vector<std::string>{ "Script 'Old' not loaded: Lua 5.0 byte code, this engine runs Lua 5.1" });
        }
        if (std::string(pName) == "Other")
        {
            EXPECT_EQ(aWarnings, std::vector<std::string>{ "Script 'Other' not loaded: Lua 5.1 byte code of another build (format, byte order or sizes)" });
        }
        p->Release();
    }
}

TEST_F(ScriptFiles, SaveEndsLoneCarriageReturns)
{
    oTree.AddFolder("Resources/Scripts/Sub");
    NamedScript *p = NamedScript::Make("Sub/Hero_Function_f");
    // Covers a lone "\r" in the middle, a complete "\r\n" that must not be doubled, and a lone
    // "\r" at the very end. Save changes the text in memory as well as in the file.
    p->SetText(String("a\rb\r\nc\r"));
    EXPECT_TRUE(p->Save());
    EXPECT_EQ(oTree.Read("Resources/Scripts/Sub/Hero_Function_f.lua"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(Str(p->GetText()), "a\r\nb\r\nc\r\n");
    p->Release();

    // A name that climbs out of the script folder makes Save fail with a warning.
    NamedScript *q = NamedScript::Make("../Escape");
    q->SetText(String("x"));
    EXPECT_FALSE(q->Save());
    EXPECT_EQ(aWarnings.back(), "Could not save script '../Escape'");
    q->Release();
}

TEST(Script, CompilerKeepsTheChunkNameAndLines)
{
    const std::string sCode = Fixture("Hero_Function_update");
    // The unique_ptr closes the Lua state even when an ASSERT leaves the test early.
    std::unique_ptr<lua_State, void (*)( lua_State * )> oState(luaL_newstate(), lua_close);
    lua_State *L = oState.get();
    luaL_openlibs(L);
    // A binary chunk carries its own source name, so the name given here must not appear in error
    // messages. "ignored" would show up if the build had stripped that information.
    ASSERT_EQ(luaL_loadbuffer(L, sCode.data(), sCode.size(), "ignored"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);                   // the chunk needs the table Hero
    const std::string sError = lua_tostring(L, -1);
    // rfind with position 0 tests for a prefix: it can match at the start or not at all. The ":1:"
    // proves that line numbers survived compilation too.
    EXPECT_EQ(sError.rfind("[string \"Hero_Function_update\"]:1:", 0), 0u) << sError;
    lua_settop(L, 0);
    ASSERT_EQ(luaL_dostring(L, "Hero = { }"), 0);
    // The chunk is loaded a second time because lua_pcall took the first function off the stack.
    ASSERT_EQ(luaL_loadbuffer(L, sCode.data(), sCode.size(), "ignored"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    lua_getglobal(L, "Hero");
    lua_getfield(L, -1, "update");
    lua_pushnumber(L, 1);
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), LUA_ERRRUN);
    EXPECT_EQ(std::string(lua_tostring(L, -1)).rfind("[string \"Hero_Function_update\"]:3:", 0), 0u) << lua_tostring(L, -1);
}

TEST(Script, BuildStrippedText)
{
    // S empties string literals but keeps their quotes; J turns line breaks into spaces and drops
    // the one at the end. Without J a removed comment leaves its line breaks behind, so "a --[[
    // one\ntwo\r\nthree ]] b" still spans three lines and later line numbers don't move.
    struct Case { const char *pIn; bool S, J; const char *pOut; };
    const Case aCases[] = {
        { "local  a = 1 -- set a\nb  =  'x -- y'\nc = 2\n", false, false, "local a=1\nb='x -- y'\nc=2\n" },
        { "x = print('a b') .. \"c d\"\n",                   true,  false, "x=print('')..\"\"\n" },
        { "a --[[ one\ntwo\r\nthree ]] b\n",                  false, false, "a\n\n b\n" },  // line breaks keep no "previous"
        { "a --[[ one\ntwo\r\nthree ]] b\n",                  false, true,  "a b" },
        { "local a\r\nlocal b\n",                            false, false, "local a\nlocal b\n" },
        { "local a\r\nlocal b\n",                            false, true,  "local a local b" },
        { "s = 'it\\'s' -- c",                               false, false, "s='it\\'s'" },
        { "return x",                                        false, false, "return x" },         // last character kept
        { "a -- comment\r\nb",                               false, false, "a\nb" },
        { "",                                                false, false, "" },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(Str(Script::BuildStrippedText(String(c.pIn), c.S, c.J)), c.pOut) << c.pIn << " S=" << c.S << " J=" << c.J;
}

TEST(Script, FunctionNameAndMetatable)
{
    struct Case { const char *pIn; const char *pTable, *pName; };
    const Case aCases[] = {
        { "function Hero.onInit ( )\nend",  "Hero", "onInit" },
        { "function Hero.update(dt)\nend",  "Hero", "update" },
        { "function Hero.update\n",         "Hero", "" },                   // no "(" after the "."
        { "local x = 1",                    "",     "" },
        { "function f ( )",                 "",     "" },
    };
    for (const Case &c : aCases)
    {
        String sTable, sName;
        // The expected result follows from the expected string: a search returns true exactly when
        // the table row names something to find. Table and name are found separately, so "function
        // Hero.update" without a parenthesis yields the table alone.
        EXPECT_EQ(Script::FindFunctionMetatable(String(c.pIn), sTable), *c.pTable != 0) << c.pIn;
        EXPECT_EQ(Str(sTable), c.pTable);
        EXPECT_EQ(Script::FindFunctionName(String(c.pIn), sName), *c.pName != 0) << c.pIn;
        EXPECT_EQ(Str(sName), c.pName);
    }
    Script *p = nullptr;
    ASSERT_TRUE(Script::Create(&p));
    // The comment line ahead of the function and the spaces around the parentheses must come
    // through both replacements untouched.
    p->SetText(String("-- x\nfunction Hero.update ( dt )\nend\n"));
    EXPECT_TRUE(p->ReplaceFunctionName(String("tick")));
    EXPECT_TRUE(p->ReplaceFunctionMetatable(String("Villain")));
    EXPECT_EQ(Str(p->GetText()), "-- x\nfunction Villain.tick ( dt )\nend\n");
    // Without a "Table." part there is nothing to replace, so both calls refuse instead of adding
    // one. Empty text is refused as well.
    p->SetText(String("function f ( )"));
    EXPECT_FALSE(p->ReplaceFunctionName(String("g")));
    EXPECT_FALSE(p->ReplaceFunctionMetatable(String("g")));
    p->SetText(String());
    EXPECT_FALSE(p->ReplaceFunctionName(String("g")));
    p->Release();
}

TEST(Script, ParametersReturnsAndLocals)
{
    Array<String, 0> a;
    EXPECT_TRUE(Script::FindFunctionParameters(String("function M.h ( a, b )\nend"), a));
    EXPECT_EQ(Strs(a), (std::vector<std::string>{ "a", "b" }));
    // The array still holds "a" and "b" from the call above, so this shows that a search empties
    // its output even when it finds nothing.
    EXPECT_FALSE(Script::FindFunctionParameters(String("function M.h ( )\nend"), a));
    EXPECT_TRUE(a.IsEmpty());
    // Line breaks and tabs between parameters are skipped, and "..." isn't listed as a parameter.
    EXPECT_TRUE(Script::FindFunctionParameters(String("function M.h(x,\n\ty, ...)"), a));
    EXPECT_EQ(Strs(a), (std::vector<std::string>{ "x", "y" }));
    // For a list that is never closed two outcomes pass: a false result, or true with exactly one
    // entry.
    EXPECT_FALSE(Script::FindFunctionParameters(String("function M.h ( a"), a) && a.GetCount() != 1);

    struct Case { const char *pIn; uint32_t iCount; };
    // Commas count only at the outer level: in "return (a), f(b, c); d, e" the one inside f( ) is
    // skipped and the semicolon ends the list, which leaves 2. Commas inside strings are skipped
    // too, and "return" must be a whole word.
    const Case aReturns[] = {
        { "function M.f ( )\n  if a then return a, b end\n  return\nend\n", 2 },
        { "myreturn(x)\n",                                                  0 },
        { "return f(a, b)",                                                 1 },
        { "return \"a, b\", c",                                             2 },
        { "return\n",                                                       0 },
        { "x = 1 return (a), f(b, c); d, e",                                2 },
    };
    for (const Case &c : aReturns)
    {
        // 99 matches no expected count, so a search that forgot to write its output would be
        // caught, also where the count is 0.
        uint32_t n = 99;
        EXPECT_EQ(Script::FindFunctionReturns(String(c.pIn), n), c.iCount > 0) << c.pIn;
        EXPECT_EQ(n, c.iCount) << c.pIn;
    }

    // The second "local a" adds no entry: names are listed once, in order of first appearance.
    EXPECT_TRUE(Script::FindLocalVariables(String("local a, b = 1, 2\nfor i = 1, 3 do\nlocal a\nend\n"), a));
    EXPECT_EQ(Strs(a), (std::vector<std::string>{ "a", "b", "i" }));
    EXPECT_TRUE(Script::FindLocalVariables(String("local function f ( )\nfor k, v in pairs(t) do end"), a));
    EXPECT_EQ(Strs(a), (std::vector<std::string>{ "function", "k" }));
    EXPECT_FALSE(Script::FindLocalVariables(String("nonlocal = 1\nformat ( )"), a));
    // An 80-character name comes back cut to 63 characters.
    const std::string sLong = "local " + std::string(80, 'q');
    EXPECT_TRUE(Script::FindLocalVariables(String(sLong.c_str()), a));
    EXPECT_EQ(a[0].GetLength(), 63u);
}

TEST(Script, BodyIsEmpty)
{
    struct Case { const char *pIn; bool bDecided, bEmpty; };
    const Case aCases[] = {
        { "function M.onInit ( )\n-- nothing\n\t\n--[[ more ]]\nend\n", true,  true  },
        { "function M.onInit ( )\n  x = 1\nend\n",                     true,  false },
        { "function M.onInit ( )\n  s = 'end)'\nend\n",                true,  false },
        { "function M.onInit\nend\n",                                  false, false },    // no ")"
        { "function M.onInit ( )\n",                                   false, false },    // no "end"
        { "",                                                          false, false },
    };
    for (const Case &c : aCases)
    {
        // Starts as the opposite of the expected value, which proves that the output is written in
        // each case, including those where no decision is possible and false is stored.
        bool bEmpty = !c.bEmpty;
        EXPECT_EQ(Script::FindIfBodyIsEmpty(String(c.pIn), bEmpty), c.bDecided) << c.pIn;
        EXPECT_EQ(bEmpty, c.bEmpty) << c.pIn;
    }
}

TEST(Script, ByteCodeSearches)
{
    Script *p = nullptr;
    ASSERT_TRUE(Script::Create(&p));
    ASSERT_TRUE(p->SetByteCode(ToBuffer(Fixture("Hero_Handler_onInit"))));
    StringHashTable<uint32_t, 0> oWords;
    // 3 and 64 are the shortest and longest word to collect, so "ai" with two letters must be
    // missing below.
    const uint32_t n = p->FindStringsInByteCode(3, 64, oWords);
    EXPECT_EQ(n, oWords.GetCount());
    for (const char *pWord : { "object", "getTranslation", "kGlobalSpace", "getObject", "this", "log", "message", "Hero", "onInit" })
        EXPECT_TRUE(oWords.Contains(String(pWord))) << pWord;
    EXPECT_FALSE(oWords.Contains(String("ai")));
    EXPECT_TRUE(oWords.Contains(String("Heroat")));                 // "Hero at " loses its spaces, not its run
    // Keys follow the table's order: shorter first.
    for (uint32_t i = 1; i < oWords.GetCount(); ++i) EXPECT_LT(oWords.GetKeyAt(i - 1)->CompareFast(*oWords.GetKeyAt(i)), 0);

    // Hand-made bytes: runs end at zero bytes only; other bytes are skipped; caps apply.
    const std::string sBytes = std::string("ab\0ab_c\0\x01x\x02yz\0" "abcdef\0nozero", 27);
    StringHashTable<uint32_t, 0> oHand;
    // "ab" is below the minimum of 3 and "nozero" has no closing zero byte, so three words remain.
    // "abcdef" is kept as its first five letters, because 5 is the maximum.
    EXPECT_EQ(Script::FindStringsInBytes(reinterpret_cast<const uint8_t *>(sBytes.data()), uint32_t(sBytes.size()), 3, 5, oHand), 3u);
    EXPECT_TRUE(oHand.Contains(String("abc")));                     // "_" skipped
    EXPECT_TRUE(oHand.Contains(String("xyz")));
    EXPECT_TRUE(oHand.Contains(String("abcde")));                   // collection stops at the maximum

    ASSERT_TRUE(p->SetByteCode(ToBuffer(std::string("\x1bLua\x51 getObject\0", 16))));
    EXPECT_EQ(p->FindTextInByteCode(String("\x1bLua"), 0, -1), 0);
    // The result counts from the start offset: the word begins at byte 6, the search at byte 2, so
    // the answer is 4.
    EXPECT_EQ(p->FindTextInByteCode(String("getObject"), 2, -1), 4);
    EXPECT_EQ(p->FindTextInByteCode(String("getObject"), 2, 13), 4);
    // The last argument is a length from the start offset, with -1 for no limit. The word's nine
    // letters end 4 + 9 = 13 bytes after the start, so 13 just fits and 12 cuts off the last
    // letter.
    EXPECT_EQ(p->FindTextInByteCode(String("getObject"), 2, 12), -1);
    // Starting at the very end of the 16 bytes finds nothing and is not an error.
    EXPECT_EQ(p->FindTextInByteCode(String("x"), 16, -1), -1);
    EXPECT_EQ(p->FindTextInByteCode(String("absent"), 0, -1), -1);
    p->Release();
}
