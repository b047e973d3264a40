// Package "hashtable" through its native callbacks: key order and key reading, values of every
// type in and out, handles into stored values, copies, owned instances, and one table filled
// through one binding read through the other.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using Arg = NativeCallHarness::Arg;

namespace {

class AIScriptAPI_HashTableNativeTest : public ::testing::Test
{
protected:
    NativeCallHarness w;

    // The string holds the results as text, with strings in quotes. A callback without results
    // gives an empty string, while one empty string as a result gives a pair of quotes, so the two
    // outcomes stay distinct. The raw results are left in w.aInvoked, and a test that needs one
    // takes it from there before its next Invoke.
    std::string Invoke( const char *pName, const std::vector<VLMX::AIVariable> &aArgs ) { return w.Invoke(pName, aArgs); }
    static VLMX::AIVariable N( float f )            { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
    static VLMX::AIVariable T( const char *p )      { VLMX::AIVariable v; v.SetStringValue(p); return v; }
    static VLMX::AIVariable B( bool b )             { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
    static VLMX::AIVariable Nil( )                  { return VLMX::AIVariable(); }

    // The kind is used twice, to pick the harness's object and to tag the handle, so the two
    // match. Lua code reaches the same live objects by number: __handle(11) is the hashtable.
    VLMX::AIVariable Live( uint8_t iKind )          { return w.MakeHandle(iKind, w.LiveObject(iKind)); }
};

// Length decides the order first and bytes second: '1' (0x31), 'B' (0x42), 'a' and 'b' have one
// character, then comes 'aa', then the eleven characters of '1.23457e+06'. A number becomes text
// before the lookup, so 1 and '1' name one entry.
TEST_F(AIScriptAPI_HashTableNativeTest, KeysInStringOrderNumbersAsTheirText)
{
    w.Within([&]( )
    {
        const VLMX::AIVariable h = Live(AIStack::kHandleHashTable);
        for (const char *p : { "b", "a", "aa", "B" }) Invoke("hashtable.add", { h, T(p), T(p) });
        Invoke("hashtable.add", { h, N(1), N(10) });
        Invoke("hashtable.add", { h, T("1"), N(20) });                      // one key with the number 1
        // The key text keeps six significant digits, so 1234567 is stored as 1.23457e+06, and
        // another number that rounds to the same text would meet the same entry.
        Invoke("hashtable.add", { h, N(1234567), B(true) });
        std::string sKeys;
        // Seven adds leave six entries, because the second add under key 1 is ignored. That is
        // also why get returns 10 for that key below, and not 20.
        for (int i = 0; i < 6; ++i) sKeys += Invoke("hashtable.getKeyAt", { h, N(float(i)) }) + " ";
        EXPECT_EQ(sKeys, "\"1\" \"B\" \"a\" \"b\" \"aa\" \"1.23457e+06\" ");
        EXPECT_EQ(Invoke("hashtable.getSize", { h }), "6");
        EXPECT_EQ(Invoke("hashtable.get", { h, T("1") }), "10");
        EXPECT_EQ(Invoke("hashtable.getIndex", { h, T("b") }), "3");
        EXPECT_EQ(Invoke("hashtable.getIndex", { h, T("zz") }), "-1");
        EXPECT_EQ(Invoke("hashtable.getKeyAt", { h, N(6) }), "\"\"");         // past the size (decided)
        EXPECT_EQ(Invoke("hashtable.getAt", { h, N(-1) }), "nil");
        // The index is truncated, not rounded: 1.9 reads entry 1, which is 'B'.
        EXPECT_EQ(Invoke("hashtable.getAt", { h, N(1.9f) }), "\"B\"");
        // nil, booleans and handles are the empty key
        Invoke("hashtable.add", { h, Nil(), N(7) });
        // The lookup with true finds the 7 that was stored under nil, since both read as the empty
        // key.
        EXPECT_EQ(Invoke("hashtable.get", { h, B(true) }), "7");
        // The empty key has length 0 and sorts before all others, so the older entries move up by
        // one: 'b' was at index 3 above and is at 4 in the Lua call below.
        EXPECT_EQ(Invoke("hashtable.getKeyAt", { h, N(0) }), "\"\"");
    });
    // The same table read through the Lua binding
    EXPECT_EQ(w.Call("local H, h = hashtable, __handle(11) return H.getSize(h), H.getKeyAt(h, 1), H.get(h, 1), H.get(h, 'aa'), H.getIndex(h, 'b')"),
              "7, \"1\", 10, \"aa\", 4");
}

// Each step builds on the state left by the one before, so their order matters: the first set must
// leave the table empty for add to insert 2, the second add is ignored, and then set changes the 2
// to 4.
TEST_F(AIScriptAPI_HashTableNativeTest, SetNeverInsertsAddNeverReplaces)
{
    w.Within([&]( )
    {
        const VLMX::AIVariable h = Live(AIStack::kHandleHashTable);
        Invoke("hashtable.set", { h, T("a"), N(1) });
        EXPECT_EQ(Invoke("hashtable.contains", { h, T("a") }), "false");
        Invoke("hashtable.add", { h, T("a"), N(2) });
        Invoke("hashtable.add", { h, T("a"), N(3) });
        EXPECT_EQ(Invoke("hashtable.get", { h, T("a") }), "2");
        Invoke("hashtable.set", { h, T("a"), N(4) });
        EXPECT_EQ(Invoke("hashtable.get", { h, T("a") }), "4");
        Invoke("hashtable.add", { h, T("n"), Nil() });
        // The two results are joined to check them together: contains gives true while get gives
        // nil. A nil from get therefore does not prove that a key is absent; only contains tells
        // the cases apart.
        EXPECT_EQ(Invoke("hashtable.contains", { h, T("n") }) + Invoke("hashtable.get", { h, T("n") }), "truenil");
        // The key 'n' with its nil value remains after this removal, so isEmpty still answers
        // false.
        Invoke("hashtable.remove", { h, T("a") });
        EXPECT_EQ(Invoke("hashtable.contains", { h, T("a") }) + Invoke("hashtable.isEmpty", { h }), "falsefalse");
        Invoke("hashtable.empty", { h });
        EXPECT_EQ(Invoke("hashtable.isEmpty", { h }) + Invoke("hashtable.getSize", { h }), "true0");
        Invoke("hashtable.add", { h, T("k"), N(1) });
        Invoke("hashtable.copy", { h, h });                                   // onto itself: nothing (decided)
        Invoke("hashtable.copy", { h, N(99) });                               // unresolved source: nothing
        EXPECT_EQ(Invoke("hashtable.getSize", { h }), "1");
    });
}

TEST_F(AIScriptAPI_HashTableNativeTest, BadHandlesGiveTheDefaults)
{
    struct Case { const char *pName; std::vector<VLMX::AIVariable> aArgs; const char *pExpected; };
    w.Within([&]( )
    {
        // Besides nil, a number and a text, the list has handles to live objects of two other
        // kinds: a handle that resolves is not enough, its kind must be the hashtable's too.
        for (const VLMX::AIVariable &h : { Nil(), N(1e9f), T("x"), Live(AIStack::kHandleTable), Live(AIStack::kHandleObject) })
        {
            // Built anew for each h because the handle is part of the argument lists. The seven
            // readers must give a default of their own type, such as true, 0 or -1, while the five
            // writers return no result at all.
            const Case aCases[] = {
                { "hashtable.isEmpty", { h }, "true" }, { "hashtable.getSize", { h }, "0" }, { "hashtable.get", { h, T("a") }, "nil" },
                { "hashtable.getAt", { h, N(0) }, "nil" }, { "hashtable.getIndex", { h, T("a") }, "-1" },
                { "hashtable.getKeyAt", { h, N(0) }, "\"\"" }, { "hashtable.contains", { h, T("a") }, "false" },
                { "hashtable.set", { h, T("a"), N(1) }, "" }, { "hashtable.add", { h, T("a"), N(1) }, "" },
                { "hashtable.remove", { h, T("a") }, "" }, { "hashtable.empty", { h }, "" }, { "hashtable.copy", { h, h }, "" },
            };
            // One line checks all twelve callbacks, so the name is streamed into the message to
            // tell which one failed.
            for (const Case &c : aCases) EXPECT_EQ(Invoke(c.pName, c.aArgs), c.pExpected) << c.pName;
        }
    });
}

TEST_F(AIScriptAPI_HashTableNativeTest, ValuesInByTheirTypeOutByTheStoredType)
{
    w.Within([&]( )
    {
        const VLMX::AIVariable h = Live(AIStack::kHandleHashTable);
        VLMX::AIVariable aUnknown;
        // The cast to a void pointer keeps compilers from warning about a raw write over a class
        // object.
        std::memset(static_cast<void *>(&aUnknown), 0x77, sizeof aUnknown);       // an unknown type byte
        // The order of this list is the order of the expected string: entries are read back by
        // key, so the table's own sorting plays no part. The null text under 'e' must come back as
        // an empty string, not as nil.
        const std::vector<std::pair<const char *, VLMX::AIVariable>> aIn = {
            { "n", N(2.5f) }, { "s", T("text") }, { "e", T(nullptr) }, { "b", B(false) }, { "o", Live(AIStack::kHandleObject) },
            { "t", Live(AIStack::kHandleTable) }, { "x", Live(AIStack::kHandleXMLObject) }, { "u", Live(AIStack::kHandleUser) },
            { "z", Nil() }, { "q", aUnknown },
        };
        for (const auto &p : aIn) Invoke("hashtable.add", { h, T(p.first), p.second });
        std::string s;
        for (const auto &p : aIn) s += Invoke("hashtable.get", { h, T(p.first) }) + " ";
        // user handles are an unknown kind: the value stays nil; nil and unknown bytes store no object
        EXPECT_EQ(s, "2.5 \"text\" \"\" false <h:2> <h:8> <h:12> nil nil nil ");
        // Ten adds give ten entries: 'u', 'z' and 'q' read as nil but still hold their keys.
        EXPECT_EQ(Invoke("hashtable.getSize", { h }), "10");
        // A returned handle points into the stored value: the object value names the live object
        Invoke("hashtable.get", { h, T("o") });
        // Wraps the one result of the get above as an argument list, so that ReadHandle resolves
        // it as it would a callback's argument. It must give the address of the live object
        // itself.
        const NativeArgs a(1, w.aInvoked);
        EXPECT_EQ(a.ReadHandle(0, AIStack::kHandleObject), w.pObject);
    });
    // This runs after the Within block, so it also shows that the stored values outlast the call
    // that stored them.
    EXPECT_EQ(w.Call("return hashtable.get(__handle(11), 's'), hashtable.get(__handle(11), 'n'), object.isEqualTo(hashtable.get(__handle(11), 'o'), __handle(2))"),
              "\"text\", 2.5, true");
}

TEST_F(AIScriptAPI_HashTableNativeTest, StoredTablesAreCopiesReachedThroughHandles)
{
    w.Within([&]( )
    {
        const VLMX::AIVariable h = Live(AIStack::kHandleHashTable);
        EXPECT_EQ(Invoke("hashtable.newInstance", { }), "<h:11>");
        // Taken by value, because later calls write their own results to aInvoked.
        const VLMX::AIVariable t = w.aInvoked[0];
        Invoke("hashtable.add", { t, T("k"), N(1) });
        Invoke("hashtable.add", { h, T("inner"), t });                        // a copy
        Invoke("hashtable.add", { t, T("later"), N(2) });                     // not in the copy
        EXPECT_EQ(Invoke("hashtable.get", { h, T("inner") }), "<h:11>");
        const VLMX::AIVariable u = w.aInvoked[0];
        // Two sizes joined as text, 1 for the stored copy and 2 for t, not the number twelve. The
        // copy was made before 'later' was added to t.
        EXPECT_EQ(Invoke("hashtable.getSize", { u }) + Invoke("hashtable.getSize", { t }), "12");
        Invoke("hashtable.add", { u, T("q"), T("through the handle") });       // changes the stored copy
        // Many owned instances in one call are freed when it ends (leak checker)
        for (int i = 0; i < 100; ++i)
        {
            Invoke("hashtable.newInstance", { });
            // The handle is copied into the argument vector before the call starts, so results
            // written to aInvoked cannot disturb the argument.
            Invoke("hashtable.add", { w.aInvoked[0], T("x"), T("owned") });
        }
    });
    // The stored copy now holds 'k' and 'q', which makes two. Its handle is fetched again here
    // instead of being carried over from the block above.
    EXPECT_EQ(w.Call("local i = hashtable.get(__handle(11), 'inner') return hashtable.getSize(i), hashtable.get(i, 'q'), hashtable.contains(i, 'later')"),
              "2, \"through the handle\", false");
    // newInstance handles die with the call that made them
    EXPECT_EQ(w.CallNative("hashtable.newInstance", { }).sResults, "<h:11>");
}

TEST_F(AIScriptAPI_HashTableNativeTest, FilledByLuaReadNatively)
{
    // The number key 2 is stored as the text '2', so the sorted keys are '2', 'b', 't', 'x'. That
    // is why index 0 gives 'two' and index 3 gives the key 'x' below.
    w.Call("local H, h = hashtable, __handle(11) H.add(h, 'b', 1) H.add(h, 2, 'two') H.add(h, 'x', Harness.x()) H.add(h, 't', true)");
    EXPECT_EQ(w.CallNative("hashtable.getSize", { Arg::Live(AIStack::kHandleHashTable) }).sResults, "4");
    // The native side turns its number 2 into the same key text as the Lua side did; if the two
    // bindings formatted numbers differently, this lookup would miss.
    EXPECT_EQ(w.CallNative("hashtable.get", { Arg::Live(AIStack::kHandleHashTable), Arg::Number(2) }).sResults, "\"two\"");
    EXPECT_EQ(w.CallNative("hashtable.getAt", { Arg::Live(AIStack::kHandleHashTable), Arg::Number(0) }).sResults, "\"two\"");
    EXPECT_EQ(w.CallNative("hashtable.getKeyAt", { Arg::Live(AIStack::kHandleHashTable), Arg::Number(3) }).sResults, "\"x\"");
    EXPECT_EQ(w.CallNative("hashtable.get", { Arg::Live(AIStack::kHandleHashTable), Arg::Text("x") }).sResults, "<h:12>");
    EXPECT_EQ(w.CallNative("hashtable.get", { Arg::Live(AIStack::kHandleHashTable), Arg::Text("t") }).sResults, "true");
}

} // namespace
