// The native callbacks of package "table", called through the kernel's engine API object inside
// one AI call: values in by the argument's type and out by the stored type, indexes compared
// unsigned, kept handles after destroying calls, the shuffle's draws, stores stopped at the bounds
// of what a table holds, and tables built through one binding read through the other.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using Arg = NativeCallHarness::Arg;
// Feeds typed values straight into the table callbacks and compares the printed results with
// expected text. Do prints what a callback returns, while One hands back a single value, mostly a
// handle, for the next call to use. The fixture holds one harness per test, and a lambda given to
// Within makes many calls in a row, so handles from one step serve later steps of the same lambda.
// Tests that go on after Within reach the harness's own table again by its kind or as __handle(8),
// since its contents carry over from one call to the next.
typedef VLMX::AIVariable Value;

namespace {

Value Num( float f )            { Value v; v.SetNumberValue(f); return v; }
Value Txt( const char *p )      { Value v; v.SetStringValue(p); return v; }
Value Bool( bool b )            { Value v; v.SetBooleanValue(b); return v; }
Value Nil( )                    { return Value(); }
// A handle is a number carried in a pointer-typed field. It is looked up and never dereferenced
// here, which is why a made-up 9999 can stand for a handle that names nothing.
Value Hnd( uintptr_t h )        { Value v; v.SetHandleValue(reinterpret_cast<const void *>(h)); return v; }

// One callback, its results printed
std::string Do( const char *pName, std::initializer_list<Value> a )
{
    // The prefix is added here, so callers pass "add"; One takes the full name because it also
    // calls into the xml package.
    const std::vector<Value> r = NativeCallHarness::Invoke((std::string("table.") + pName).c_str(), a);
    // The printed text tells no result, "", from one nil result, "nil". Several checks below
    // depend on that difference.
    return NativeCallHarness::Canonical(r.data(), int(r.size()));
}

// A handle result (the only result)
Value One( const char *pName, std::initializer_list<Value> a )
{
    const std::vector<Value> r = NativeCallHarness::Invoke(pName, a);
    // An EXPECT lets the function still return a value; gtest's ASSERT macros need a void
    // function. With no result the caller gets nil.
    EXPECT_EQ(r.size(), 1u) << pName;
    return r.empty() ? Nil() : r[0];
}

class TableNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { w = std::make_unique<NativeCallHarness>(); }
    void TearDown( ) override   { w.reset(); }

    // Two calls with the same kind lead to the same harness object, so contents stored through one
    // handle are seen through the next.
    Value Live( uint8_t iKind ) { return Hnd(w->pStack->CreateTemporaryHandle(iKind, w->LiveObject(iKind), false)); }

    std::unique_ptr<NativeCallHarness> w;
};

} // namespace

TEST_F(TableNativeTest, ValuesGoInByTheirTypeAndComeOutByTheStoredType)
{
    w->Within([&]( )
    {
        const Value t = One("table.newInstance", { });
        EXPECT_EQ(NativeCallHarness::Canonical(&t, 1), "<h:8>");
        // The entry's kind is 0x100 + 8, so it holds a bit more than the 8 that Canonical prints.
        EXPECT_EQ(w->pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(t.GetHandleValue())))->iKind, 0x108);
        EXPECT_EQ(Do("isEmpty", { t }), "true");
        Do("add", { t, Num(1) });
        Do("add", { t, Txt("1") });
        Do("add", { t, Bool(false) });
        Do("add", { t, Live(AIStack::kHandleObject) });
        Do("add", { t, Live(AIStack::kHandleHashTable) });
        Do("add", { t, Live(AIStack::kHandleXMLObject) });
        Do("add", { t, Live(AIStack::kHandleScene) });        // an unknown kind leaves the element nil
        Do("add", { t, Hnd(9999) });                           // as does a handle naming nothing
        // All eight adds count, including the two that could only store nil.
        EXPECT_EQ(Do("getSize", { t }), "8");
        // The count -1 is taken as 4294967295. From index 0 the sum does not wrap, so the range is
        // simply cut to the eight elements.
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(-1) }), "1, \"1\", false, <h:2>, <h:11>, <h:12>, nil, nil");
        // As an unsigned index -1 is 4294967295, far past the end, so it does not count back from
        // the last element.
        EXPECT_EQ(Do("getAt", { t, Num(-1) }), "nil");
        EXPECT_EQ(Do("getAt", { t, Num(8) }), "nil");
        // A string index is converted to a number: "1" picks element 1, which happens to hold the
        // string "1".
        EXPECT_EQ(Do("getAt", { t, Txt("1") }), "\"1\"");
        EXPECT_EQ(Do("getLast", { t }), "");                    // a nil last element: no result at all
        Do("setAt", { t, Num(0), Nil() });                      // nil stores a reference to no object
        EXPECT_EQ(Do("getFirst", { t }), "nil");
        EXPECT_EQ(Do("contains", { t, Nil() }), "true");
        // The number at index 0 was just overwritten, and the string "1" at index 1 does not match
        // the number 1, because contains compares types as well.
        EXPECT_EQ(Do("contains", { t, Num(1) }), "false");
        EXPECT_EQ(Do("contains", { t, Txt("1") }), "true");
        EXPECT_EQ(Do("contains", { t, Num(std::numeric_limits<float>::quiet_NaN()) }), "false");
        EXPECT_EQ(Do("contains", { t, Bool(false) }), "true");
        // The handle comes from a second call to Live, yet the element at index 3 matches: what
        // counts is the object named.
        EXPECT_EQ(Do("contains", { t, Live(AIStack::kHandleObject) }), "true");
        EXPECT_EQ(Do("contains", { t, Live(AIStack::kHandleScene) }), "true");   // behaves like nil
        Do("setAt", { t, Num(0), Num(std::numeric_limits<float>::quiet_NaN()) });
        // Now a NaN really is stored at index 0 and is still not found, since NaN never equals
        // itself.
        EXPECT_EQ(Do("contains", { t, Num(std::numeric_limits<float>::quiet_NaN()) }), "false");
        Do("setAt", { t, Num(8), Num(5) });                     // past the end: nothing
        Do("setAt", { t, Num(-1), Num(5) });
        EXPECT_EQ(Do("getSize", { t }), "8");
        // Index 7 is the last valid one of eight, so this replaces the nil left by the unknown
        // handle and getLast has a value to return.
        Do("setAt", { t, Num(7), Num(12.5f) });
        EXPECT_EQ(Do("getLast", { t }), "12.5");

        // Wrong-kind and missing tables: defaults and no-ops
        for (const Value &x : { Nil(), Num(1), Live(AIStack::kHandleHashTable), Hnd(9999) })
        {
            EXPECT_EQ(Do("isEmpty", { x }), "true");
            EXPECT_EQ(Do("getSize", { x }), "0");
            EXPECT_EQ(Do("getAt", { x, Num(0) }), "nil");
            // Without a table getLast does return a nil, unlike above, where a nil last element
            // gave no result.
            EXPECT_EQ(Do("getLast", { x }), "nil");
            EXPECT_EQ(Do("reserve", { x, Num(1) }), "false");
            EXPECT_EQ(Do("contains", { x, Nil() }), "false");
            EXPECT_EQ(Do("getRangeAt", { x, Num(0), Num(5) }), "");
            Do("add", { x, Num(1) });
            Do("copy", { x, t });
            // A source that is no table must leave the target alone. If copy emptied t before
            // checking x, the size of 8 expected after the loop would be lost.
            Do("copy", { t, x });
        }
        EXPECT_EQ(Do("getSize", { t }), "8");
    });
}

TEST_F(TableNativeTest, IndexesRangesAndOrder)
{
    w->Within([&]( )
    {
        const Value t = One("table.newInstance", { });
        for (int i = 0; i < 4; ++i) Do("add", { t, Num(float(i)) });
        Do("insertAt", { t, Num(4), Txt("end") });              // at the size: appended
        Do("insertAt", { t, Num(6), Txt("no") });               // past it: nothing
        // By now there are five elements, so this shifts them all up by one and makes six.
        Do("insertAt", { t, Num(0), Txt("first") });
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(-1) }), "\"first\", 0, 1, 2, 3, \"end\"");
        EXPECT_EQ(Do("getRangeAt", { t, Num(2), Num(-1) }), "");   // 2 + 4294967295 wraps to 1
        // 4 + 100 is cut to the size of 6, which leaves elements 4 and 5.
        EXPECT_EQ(Do("getRangeAt", { t, Num(4), Num(100) }), "3, \"end\"");
        EXPECT_EQ(Do("getRangeAt", { t, Num(1), Num(0) }), "");
        // This drops "first", index -1 removes nothing, and the next two calls take "end" and 0
        // off the two ends, leaving 1, 2, 3.
        Do("removeAt", { t, Num(0) });
        Do("removeAt", { t, Num(-1) });
        Do("removeLast", { t });
        Do("removeFirst", { t });
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(10) }), "1, 2, 3");
        Do("add", { t, Num(4) });
        Do("setRangeAt", { t, Num(3), Txt("a"), Txt("b"), Txt("c") });   // only element 3
        // Index 4 equals the size, so nothing is written: setRangeAt overwrites elements but never
        // appends.
        Do("setRangeAt", { t, Num(4), Txt("x") });
        Do("setRangeAt", { t, Num(0) });
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(10) }), "1, 2, 3, \"a\"");
        Do("setRangeAt", { t, Num(1), Bool(true), Nil() });
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(10) }), "1, true, nil, \"a\"");
        Do("reverse", { t });
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(10) }), "\"a\", nil, true, 1");
        Do("swap", { t, Num(0), Num(3) });
        // Index 4 is one past the last element, and one bad index is enough to leave both places
        // as they were.
        Do("swap", { t, Num(0), Num(4) });
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(10) }), "1, nil, true, \"a\"");
        EXPECT_EQ(Do("reserve", { t, Num(0) }), "true");
        EXPECT_EQ(Do("reserve", { t, Num(1000) }), "true");
        Do("copy", { t, t });                                   // onto itself: unchanged
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(10) }), "1, nil, true, \"a\"");
        Do("empty", { t });
        EXPECT_EQ(Do("isEmpty", { t }), "true");
        EXPECT_EQ(Do("getLast", { t }), "nil");
        EXPECT_EQ(Do("getFirst", { t }), "nil");

        // Seed 1 of the shared generator draws 16807, 282475249, 1622650073, 984943658: times
        // (4 - 1e-6) / 2^31 gives j = 0, 0, 3, 1, so [1 2 3 4] -> i0 stays, swap 1-0, 2-3, 3-1
        for (int i = 1; i <= 4; ++i) Do("add", { t, Num(float(i)) });
        Math::SetRandomSeed(1);
        Do("shuffle", { t });
        // The exchanges run [1 2 3 4], [2 1 3 4], [2 1 4 3], [2 3 4 1]. Any other order of draws
        // or exchanges would give another result.
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(10) }), "2, 3, 4, 1");
        // The seed equals the fourth draw, so the shuffle draws exactly once per element, even
        // when an element stays in place.
        EXPECT_EQ(Math::GetRandomSeed(), 984943658);
    });
}

// Handles into elements die with what they name: removed, emptied, overwritten or copied over
TEST_F(TableNativeTest, KeptHandlesIntoFreedValuesReadAsMissing)
{
    w->Within([&]( )
    {
        const Value t = One("table.newInstance", { });
        const Value u = One("table.newInstance", { });
        Do("add", { u, Txt("inner") });
        for (const char *pStep : { "removeAt", "empty", "setAt", "copy", "removeLast" })
        {
            // Every round starts from an empty table, so the handles taken below belong to
            // elements made in this round.
            Do("empty", { t });
            Do("add", { t, u });                                // a copy of u
            Do("add", { t, Live(AIStack::kHandleHashTable) });
            Do("add", { t, Live(AIStack::kHandleXMLObject) });
            const Value hTable = One("table.getAt", { t, Num(0) });
            const Value hHash = One("table.getAt", { t, Num(1) });
            const Value hXML = One("table.getAt", { t, Num(2) });
            // This handle points one level deeper, into the element's own XML document, and has to
            // die together with that element.
            const Value hRoot = One("xml.getRootElement", { hXML });
            EXPECT_EQ(NativeCallHarness::Canonical(&hRoot, 1), "<h:13>");
            Do("add", { hTable, Num(2) });                      // through the handle: the element changes
            // The element started as a copy of u with one string; the number added through hTable
            // makes two.
            EXPECT_EQ(Do("getSize", { One("table.getFirst", { t }) }), "2");
            EXPECT_EQ(Do("getSize", { u }), "1");               // the source stays as it was

            const std::string s = pStep;
            // Removal runs from the back so that indexes 1 and 0 still name the same elements
            // after each step.
            if (s == "removeAt")        { Do("removeAt", { t, Num(2) }); Do("removeAt", { t, Num(1) }); Do("removeAt", { t, Num(0) }); }
            else if (s == "empty")      Do("empty", { t });
            else if (s == "setAt")      { Do("setAt", { t, Num(0), Num(1) }); Do("setAt", { t, Num(1), Num(1) }); Do("setAt", { t, Num(2), Num(1) }); }
            else if (s == "copy")       Do("copy", { t, u });
            else                        { Do("removeLast", { t }); Do("removeLast", { t }); Do("removeLast", { t }); }
            // The kept numbers are unchanged, but looking them up must now find no entry, for the
            // nested root element as well.
            for (const Value &h : { hTable, hHash, hXML, hRoot })
                EXPECT_EQ(NativeCallHarness::Canonical(&h, 1), "<h:none>") << pStep;
            EXPECT_EQ(Do("getSize", { hTable }), "0") << pStep;
            // The vector returned by Invoke lives until the end of the full expression, so its
            // data pointer is still valid while Canonical reads it.
            EXPECT_EQ(NativeCallHarness::Canonical(NativeCallHarness::Invoke("xml.getElementName", { hRoot }).data(), 1), "\"\"") << pStep;
        }
    });
}

TEST_F(TableNativeTest, RangesStopAtTheResultArray)
{
    w->Within([&]( )
    {
        const Value t = Live(AIStack::kHandleTable);
        Do("empty", { t });
        for (int i = 0; i < 40; ++i) Do("add", { t, Num(float(i)) });
    });
    // 0 + 40 fits the table exactly, so it is the result array, not the table's size, that limits
    // the count here.
    const NativeCallHarness::Outcome o = w->CallNative("table.getRangeAt", { Arg::Live(AIStack::kHandleTable), Arg::Number(0), Arg::Number(40) });
    EXPECT_EQ(o.iReturned, int(VLMX::kMaxResultCount));
    EXPECT_TRUE(o.bCanaryKept);
    EXPECT_EQ(o.sResults.substr(0, 10), "0, 1, 2, 3");
    // 38 + 40 is cut to the table's 40 elements, so just two results come back, well below the
    // array's limit.
    const NativeCallHarness::Outcome n = w->CallNative("table.getRangeAt", { Arg::Live(AIStack::kHandleTable), Arg::Number(38), Arg::Number(40) });
    EXPECT_EQ(n.sResults, "38, 39");
    EXPECT_TRUE(n.bCanaryKept);
    // A new instance is owned by its entry and gone after the call (the leak checker sees it)
    const NativeCallHarness::Outcome x = w->CallNative("table.newInstance", { });
    EXPECT_EQ(x.sResults, "<h:8>");
    // Read through Lua, the harness's table still has all its elements after the native range
    // calls and the new instance.
    EXPECT_EQ(w->Call("return table.getSize(__handle(8))"), "40");
}

// A table added to itself doubles: the adds stop at the bound on elements, each refusal warned of,
// and a table that nests 64 deep goes into no other
TEST_F(TableNativeTest, StoresStopAtTheBounds)
{
    const std::string sRefused = "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements";
    // Empties the log first, so that the count at the end covers this test's warnings alone.
    w->TakeLog();
    w->Within([&]( )
    {
        const Value t = One("table.newInstance", { });
        // Each add stores a copy of the whole table, so the total goes from n to 2n + 1: 0, 1, 3,
        // 7 and so on. Twenty adds reach 1048575, which fits under 1048576; the next would need
        // 2097151, so the last two adds are refused.
        for (int i = 0; i < 22; ++i) Do("add", { t, t });
        EXPECT_EQ(Do("getSize", { t }), "20");
        Value c = One("table.newInstance", { });
        // c starts as one table and gains an outer one in each of 63 rounds, ending 64 deep.
        for (int i = 1; i < 64; ++i)
        {
            const Value o = One("table.newInstance", { });
            Do("add", { o, c });
            c = o;
        }
        const Value a = One("table.newInstance", { });
        Do("add", { a, c });                                    // 65 deep: refused
        Do("insertAt", { a, Num(0), c });
        // The 1 would fit on its own, but the whole range is checked before the first write, so c
        // causes both to be turned down.
        Do("setRangeAt", { t, Num(0), Num(1), c });             // nothing of the range is written
        EXPECT_EQ(Do("getSize", { a }), "0");
        // The first element of c is 63 deep, so with a around it the depth is exactly the 64
        // allowed.
        Do("add", { a, One("table.getAt", { c, Num(0) }) });    // 64 deep
        EXPECT_EQ(Do("getSize", { a }), "1");
        EXPECT_EQ(Do("getSize", { One("table.getAt", { t, Num(0) }) }), "0");
    });
    // Two refusals come from the self-adds and three from the stores of c, one warning each.
    EXPECT_EQ(w->TakeLog(), std::vector<std::string>(5, sRefused));
}

// A table built through one binding reads the same through the other
TEST_F(TableNativeTest, BothBindingsSeeTheSameTable)
{
    w->Within([&]( )
    {
        const Value t = Live(AIStack::kHandleTable);
        Do("empty", { t });
        const Value n = One("table.newInstance", { });
        Do("add", { n, Txt("deep") });
        // The order fixes the indexes read from Lua below: the nested table sits at 3, the object
        // at 4 and nil at 5.
        for (const Value &v : { Num(1.5f), Txt("two"), Bool(true), n, Live(AIStack::kHandleObject), Nil() }) Do("add", { t, v });
    });
    // The sixth result is false because two handles to one object need not be equal as Lua values.
    EXPECT_EQ(w->Call("local t = __handle(8) return table.getSize(t), table.getAt(t, 0), table.getAt(t, 1), table.getAt(t, 2), "
                      "table.getAt(table.getAt(t, 3), 0), table.getAt(t, 4) == __handle(2), table.contains(t, nil), table.contains(t, 'two')"),
              "6, 1.5, \"two\", true, \"deep\", false, true, true");
    // contains does find the object that the equality test above could not match, because it looks
    // at what the handle names.
    EXPECT_EQ(w->Call("local t = __handle(8) return table.contains(t, __handle(2)), table.getAt(t, 5)"), "true, nil");
    // The other direction: Lua replaces the contents and nests a table of its own, and the native
    // callbacks then read both levels.
    w->Call("local t = __handle(8) table.empty(t) table.add(t, 'lua') local u = table.newInstance() table.add(u, 7) table.add(t, u) table.add(t, false)");
    w->Within([&]( )
    {
        const Value t = Live(AIStack::kHandleTable);
        EXPECT_EQ(Do("getRangeAt", { t, Num(0), Num(10) }), "\"lua\", <h:8>, false");
        EXPECT_EQ(Do("getAt", { One("table.getAt", { t, Num(1) }), Num(0) }), "7");
    });
}
