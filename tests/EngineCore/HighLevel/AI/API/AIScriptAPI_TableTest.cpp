// Package "table" through the Lua harness: each case runs in a fresh world; handles kept across a
// freeing operation must name nothing afterwards (ASan watches the freed memory); stores that would
// pass the bounds of what a table holds change nothing and warn.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Table.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "support/ScriptHarness.h"

#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Runs short Lua scripts against the table package and compares their returned values and warnings
// with expected text, then checks a few parts directly from C++. The macros supply the opening
// lines of most scripts, aCases holds the scripts with their expectations, and one macro line
// turns the array into tests. The plain tests that follow cover what scripts show poorly: the
// arithmetic behind the store limits, the order of the package's function records, and a shuffle
// whose first draw rounds up to the table's size.
#define NEW "local T = table local t = T.newInstance() "
// Adjacent string literals are joined by the compiler, so the trailing space matters: without it
// the last statement would run into the script that follows. The four letters sit at indexes 0 to
// 3.
#define ABCD NEW "T.add(t, 'a') T.add(t, 'b') T.add(t, 'c') T.add(t, 'd') "
// Chain(n): n tables, each holding the next; Depth(t): the tables along first elements
#define CHAIN "local T = table " \
    "local function Chain ( n ) local c = T.newInstance() for i = 2, n do local o = T.newInstance() T.add(o, c) c = o end return c end " \
    "local function Depth ( t ) local d = 1 while T.getSize(t) > 0 and type(T.getAt(t, 0)) ~= 'number' do d = d + 1 t = T.getAt(t, 0) end return d end "

// An entry holds a name, Lua run beforehand that may leave globals such as Gone, a number, the
// script, its printed results and the expected log. Expected values follow the package's
// arithmetic. A count passes through a 32-bit float and keeps its low 32 bits: 2^32 + 1024 is
// exact as a float and leaves 1024, cut to four elements, while 2^32 + 3 rounds to 2^32 and leaves
// 0. Elements are totalled through all levels, so 20 self-adds give 2^20 - 1 and the 21st is
// refused.
const ScriptCase aCases[] = {
    { "IndexesOutOfRangeGiveNil", "", 0,
      ABCD "local e = T.newInstance() "
           "return T.getAt(t, -1), T.getAt(t, T.getSize(t)), T.getAt(e, 0), T.getFirst(e), T.getLast(e), T.getAt(t, 1.9), "
           "T.getFirst(t), T.getLast(t), T.isEmpty(e), T.isEmpty(t), T.getSize(t), T.getAt(t, '2')",
      "nil, nil, nil, nil, nil, \"b\", \"a\", \"d\", true, false, 4, \"c\"", "" },
    { "InsertAtUpToTheCount", "", 0,
      NEW "T.insertAt(t, 0, 'b') T.insertAt(t, T.getSize(t), 'c') T.insertAt(t, T.getSize(t) + 1, 'x') T.insertAt(t, 0, 'a') "
          "T.insertAt(t, -1, 'y') T.insertAt(t, 1, __handle(3)) "
          "return T.getSize(t), T.getRangeAt(t, 0, 10)",
      "4, \"a\", nil, \"b\", \"c\"", "" },
    { "AddNilAndContainsNil", "", 0,
      NEW "T.add(t, 1) local a = T.contains(t, nil) T.add(t, nil) T.add(t) "
          "return T.getSize(t), T.getLast(t), a, T.contains(t, nil), T.contains(t), T.contains(t, __handle(3)), T.contains(t, __handle(2))",
      "3, nil, false, true, true, true, false", "" },
    { "StoredTablesAreCopiesElementHandlesAreTheElements", "", 0,
      NEW "local u = T.newInstance() T.add(u, 1) T.add(t, u) T.add(u, 2) local v = T.getLast(t) T.add(v, 3) "
          "return T.getSize(u), T.getSize(T.getLast(t)), T.getAt(T.getLast(t), 1)",
      "2, 2, 3", "" },
    { "SetAtKeepsTheOldValueForOtherKinds", "", 0,
      ABCD "T.setAt(t, 0, __handle(3)) T.setAt(t, 1, __handle(13)) T.setAt(t, 2, nil) T.setAt(t, 4, 'x') T.setAt(t, 3, { }) "
           "local dead = T.newInstance() T.setAt(t, 1, __handle(2)) "
           "return T.getRangeAt(t, 0, 4)",
      "\"a\", <h:2>, nil, nil", "" },
    { "AHandleNamingNoEntryKeepsTheOldValue", "for i = 1, 40 do __handle(2) end Gone = __handle(2)", 0,
      NEW "T.add(t, 'a') T.add(t, 'b') T.setAt(t, 0, Gone) T.setRangeAt(t, 0, 'x', Gone) T.add(t, Gone) T.insertAt(t, 0, Gone) "
          "return T.getSize(t), T.getRangeAt(t, 0, 4)",
      "4, nil, \"x\", \"b\", nil", "" },
    { "SetRangeAtNeverGrows", "", 0,
      NEW "T.add(t, 1) T.add(t, 2) T.add(t, 3) T.setRangeAt(t, 1, 'x', 'y', 'z') T.setRangeAt(t, 3, 'w') T.setRangeAt(t, 0) "
          "T.setRangeAt(t, 0, __handle(3), false) "
          "return T.getSize(t), T.getRangeAt(t, 0, 3)",
      "3, 1, false, \"y\"", "" },
    { "GetRangeAtCountsInThirtyTwoBits", "", 0,
      ABCD "local function n ( ... ) return select('#', ...) end "
           "return n(T.getRangeAt(t, 2, 10)), n(T.getRangeAt(t, 4, 1)), n(T.getRangeAt(t, 0, 0)), n(T.getRangeAt(t, 2, -1)), "
           "n(T.getRangeAt(t, 1, 2)), n(T.getRangeAt(t)), n(T.getRangeAt(t, 0, 2^32 + 1024)), n(T.getRangeAt(t, 0, 2^32 + 3))",
      "2, 0, 0, 0, 2, 0, 4, 0", "" },
    { "ALongRangeGrowsTheLuaStack", "", 0,
      NEW "for i = 1, 5000 do T.add(t, i) end local function n ( ... ) return select('#', ...), select(5000, ...) end "
          "return n(T.getRangeAt(t, 0, 10000))",
      "5000, 5000", "" },
    { "ReserveAddsRoomOnly", "", 0,
      ABCD "return T.reserve(t, 0), T.reserve(t, -1), T.reserve(t, 100), T.getSize(t), T.reserve(), T.reserve(t, 2^32 - 4)",
      "true, true, true, 4, false, true", "" },
    { "ContainsByKind", "", 0,
      NEW "T.add(t, '1') T.add(t, '') T.add(t, true) T.add(t, 2.5) T.add(t, __handle(2)) "
          "return T.contains(t, 1), T.contains(t, '1'), T.contains(t, ''), T.contains(t, false), T.contains(t, true), "
          "T.contains(t, 2.5), T.contains(t, '2.5'), T.contains(t, __handle(2)), T.contains(t, { }), T.contains(), T.contains(t, 0/0)",
      "false, true, false, false, true, true, false, true, false, false, false", "" },
    { "ReverseAndSwap", "", 0,
      ABCD "T.reverse(t) local a = T.getAt(t, 0) .. T.getAt(t, 1) .. T.getAt(t, 2) .. T.getAt(t, 3) "
           "T.swap(t, 0, 3) T.swap(t, 0, 4) T.swap(t, -1, 0) T.swap(t, 1, 1) "
           "return a, T.getAt(t, 0) .. T.getAt(t, 1) .. T.getAt(t, 2) .. T.getAt(t, 3)",
      "\"dcba\", \"acbd\"", "" },
    { "ShuffleFollowsTheGenerator", "", 0,
      NEW "for i = 1, 4 do T.add(t, i) end math.resetRandomSeed(1) T.shuffle(t) "
          "local u = T.newInstance() for i = 1, 4 do T.add(u, i) end math.resetRandomSeed(1) T.shuffle(u) "
          "local same = true for i = 0, 3 do same = same and T.getAt(t, i) == T.getAt(u, i) end "
          "T.shuffle(T.newInstance()) T.shuffle() "
          "return same, T.getRangeAt(t, 0, 4)",
      "true, 2, 3, 4, 1", "" },
    { "CopyReplacesAndNeverEmptiesItself", "", 0,
      ABCD "local u = T.newInstance() T.add(u, 'x') T.copy(t, t) local a = T.getSize(t) T.copy(u, t) T.add(t, 'e') T.copy(t, nil) T.copy(nil, t) "
           "return a, T.getSize(u), T.getLast(u), T.getSize(t)",
      "4, 4, \"d\", 5", "" },
    { "OtherKindsAreNotTables", "", 0,
      "local T = table local r = { } for _, h in ipairs({ __handle(11), __handle(2), __handle(3), 5, 'x' }) do "
      "T.add(h, 1) T.setAt(h, 0, 1) T.empty(h) T.shuffle(h) T.reverse(h) "
      "r[#r + 1] = tostring(T.isEmpty(h)) .. T.getSize(h) .. tostring(T.getAt(h, 0)) .. tostring(T.reserve(h, 1)) .. tostring(T.contains(h, nil)) end "
      "return r[1], r[2] == r[1], r[3] == r[1], r[4] == r[1], r[5] == r[1], T.getSize(__handle(8))",
      "\"true0nilfalsefalse\", true, true, true, true, 0", "" },

    // What a table may hold: a store that would pass the bounds changes nothing and warns
    { "SelfAddsStopAtTheElementBound", "", 0,
      NEW "for i = 1, 21 do T.add(t, t) end "
          "local n, x = 0, t while T.getSize(x) > 0 do n = n + 1 x = T.getLast(x) end "
          "return T.getSize(t), n",
      "20, 20",
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements" },
    { "NoTableNestsDeeperThanSixtyFour", "", 0,
      CHAIN "local a, b = T.newInstance(), T.newInstance() T.add(a, Chain(63)) T.add(b, Chain(64)) "
            "return T.getSize(a), T.getSize(b), Depth(a)",
      "1, 0, 64",
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements" },
    { "EveryStoreKeepsTheBounds", "", 0,
      CHAIN "local deep = Chain(64) local t = T.newInstance() T.add(t, 1) T.add(t, 2) "
            "T.setAt(t, 0, deep) T.insertAt(t, 0, deep) T.setRangeAt(t, 0, 'x', deep) "
            // Through an element's handle a table nests one more: copied whole it would pass
            "local leaf = deep while T.getSize(leaf) > 0 do leaf = T.getAt(leaf, 0) end T.add(leaf, T.newInstance()) "
            "T.copy(t, deep) "
            "local u = T.newInstance() T.copy(u, Chain(64)) "
            "return T.getSize(t), T.getAt(t, 0), T.getAt(t, 1), Depth(u), T.reserve(t, 2^20 - 1), T.reserve(t, 2^20 - 2)",
      "2, 1, 2, 64, false, true",
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements\n"
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements\n"
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements\n"
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements\n"
      "warning 5 Script table full: a store past 1048576 elements is refused" },

    // Handles on elements' own tables, kept across each freeing operation
    { "KeptHandlesNameNothingAfterRemoval", "", 0,
      NEW "local inner = T.newInstance() local deep = T.newInstance() T.add(deep, 1) T.add(inner, deep) "
          "local H = hashtable.newInstance() hashtable.add(H, 'k', 1) "
          "local r = { } "
          "local ops = { function ( ) T.removeAt(t, 0) end, function ( ) T.removeFirst(t) end, function ( ) T.removeLast(t) end, "
          "  function ( ) T.empty(t) end, function ( ) T.setAt(t, 0, 5) end, function ( ) T.setRangeAt(t, 0, 5) end, "
          "  function ( ) T.copy(t, T.newInstance()) end } "
          "for k, op in ipairs(ops) do T.empty(t) T.add(t, inner) T.add(t, H) if k == 3 then T.reverse(t) end "
          "  local e = T.getFirst(t) local d = T.getAt(e, 0) local h = T.getLast(t) if k == 3 then e = T.getLast(t) d = T.getAt(e, 0) h = T.getFirst(t) end "
          "  local before = T.getSize(e) .. T.getSize(d) "
          "  op() T.add(e, 1) T.add(d, 1) T.reverse(e) "
          "  r[#r + 1] = before .. '>' .. T.getSize(e) .. T.getSize(d) .. tostring(T.getAt(d, 0)) "
          "end "
          "return unpack(r)",
      "\"11>00nil\", \"11>00nil\", \"11>00nil\", \"11>00nil\", \"11>00nil\", \"11>00nil\", \"11>00nil\"", "" },
    { "KeptHashTableAndNestedHandlesNameNothing", "", 0,
      NEW "local H = hashtable.newInstance() hashtable.add(H, 'k', 1) T.add(t, H) local h = T.getAt(t, 0) "
          "local u = T.newInstance() T.add(u, T.newInstance()) T.add(t, u) local w = T.getAt(T.getAt(t, 1), 0) "
          "T.copy(t, T.getAt(t, 1)) "
          "return hashtable.getSize(h), hashtable.get(h, 'k'), T.getSize(w), T.getSize(t), T.getSize(T.getAt(t, 0))",
      "0, nil, 0, 1, 0", "" },
};

// A new case needs only an entry in the array. The expected log is part of the check, with its
// lines in order: EveryStoreKeepsTheBounds lists four refusals, for setAt, insertAt, setRangeAt
// and copy, and then the different warning from reserve. There t holds 2 elements, so room for
// 2^20 - 1 more would make 1048577 and fails, while 2^20 - 2 more reaches 1048576 exactly and
// succeeds.
VELMO_SCRIPT_CASES(ScriptCaseTest, Table, aCases)

// A table's own elements take a store's room: a full table takes nothing more, not even a number
TEST(TablePackage, TheRoomOfAStore)
{
    // Taken from the class, so the cases below move with the limit instead of repeating its
    // number.
    const uint32_t kMax = AIVariable::kMaxTableElements;
    // iCount is what the table already holds, iAdded the number of new direct elements, and
    // iElements the room then left for whatever those new elements contain themselves.
    struct Case { uint32_t iCount, iAdded; bool bRefused; uint32_t iElements; };
    // The room is the limit less both counts, so 10 held and 0 added leave kMax - 10. Landing
    // exactly on the limit is accepted with 0 left, and a full table still accepts a store of
    // nothing. In the last case 4294967295 + 1 would wrap to 0 in 32 bits and look like an empty
    // table, so it has to be refused without relying on that sum.
    const Case aCases[] = {
        { 0, 1, false, kMax - 1 }, { 10, 0, false, kMax - 10 }, { kMax - 1, 1, false, 0 }, { kMax, 0, false, 0 },
        { kMax, 1, true, 0 }, { 0xFFFFFFFFu, 1, true, 0 },
    };
    for (const Case &c : aCases)
    {
        const ScriptAPICall::StoreRoom o = ScriptAPICall::GetStoreRoom(c.iCount, c.iAdded);
        // The two counts are printed with a failure, because the loop gives no other hint of which
        // case it was in.
        EXPECT_EQ(o.bRefused, c.bRefused) << c.iCount << " + " << c.iAdded;
        EXPECT_EQ(o.iElements, c.iElements) << c.iCount << " + " << c.iAdded;
        // The receiving table uses up one level itself, so a stored value may nest one less than
        // the maximum: with 64 levels allowed, 63 remain. A refusal reports no depth and no
        // elements at all, so a caller that went on would have no room to use.
        EXPECT_EQ(o.iDepth, c.bRefused ? 0u : AIVariable::kMaxTableDepth - 1) << c.iCount << " + " << c.iAdded;
    }
}

TEST(TablePackage, RecordsInOrder)
{
    // The position in this array is part of the expectation, since records are compared index by
    // index. A function that is added, removed or moved in the package needs the same change here.
    // Names are listed as one comma-separated string, an empty string means no results or no
    // parameters, and "..." stands for a variable number of values.
    const struct { const char *pName, *pResults, *pParameters; } aRecords[] = {
        { "isEmpty", "bYes", "hTable" }, { "getSize", "nSize", "hTable" }, { "getAt", "vElement", "hTable, nIndex" },
        { "getLast", "vElement", "hTable" }, { "getFirst", "vElement", "hTable" }, { "setAt", "", "hTable, nIndex, vValue" },
        { "empty", "", "hTable" }, { "add", "", "hTable, vValue" }, { "removeAt", "", "hTable, nIndex" },
        { "removeLast", "", "hTable" }, { "removeFirst", "", "hTable" }, { "insertAt", "", "hTable, nIndex, vValue" },
        { "contains", "bYes", "hTable, vValue" }, { "shuffle", "", "hTable" }, { "reverse", "", "hTable" },
        { "swap", "", "hTable, nIndex0, nIndex1" }, { "reserve", "bOK", "hTable, nCount" },
        { "getRangeAt", "...", "hTable, nIndex, nCount" }, { "setRangeAt", "", "hTable, nIndex, ..." },
        { "newInstance", "hTable", "" }, { "copy", "", "hTable, hTableToCopy" },
    };
    const ScriptAPIPackage &p = AIScriptAPI_Table::oInstance;
    EXPECT_STREQ(p.GetName(), "table");
    // This has to be an ASSERT: the loop below runs to the package's own count, and with more
    // functions than records it would read past the end of aRecords.
    ASSERT_EQ(p.GetFunctionCount(), std::size(aRecords));
    EXPECT_EQ(p.GetConstantCount(), 0u);
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction *f = p.GetFunctionAt(i);
        // The string checks compare the text, not the pointers, and the index printed with a
        // failure shows where the two lists first part.
        EXPECT_STREQ(f->pName, aRecords[i].pName) << i;
        EXPECT_STREQ(f->pResultNames, aRecords[i].pResults) << i;
        EXPECT_STREQ(f->pParameterNames, aRecords[i].pParameters) << i;
        // gtest treats a null pointer and an empty string as different, so a record without a note
        // must hold "" and not null.
        EXPECT_STREQ(f->pNote, "") << i;
        EXPECT_EQ(f->bHidden, 0u) << i;
    }
}

// After seed 739806647 the generator gives 2147483646, whose float value times 64 - 1e-6 is 64:
// the exchange stays inside the table and every element is kept once
TEST(TablePackage, ShuffleStaysInsideTheTable)
{
    // A world of its own, because this test calls Lua directly and does not go through the case
    // array.
    VelmoTest::ScriptWorld w;
    Math::SetRandomSeed(739806647);
    // Confirms that the seed really leads to the wanted draw. If the generator changed, this would
    // fail first and show that the shuffle below no longer meets the edge.
    EXPECT_EQ(Math::NextRandom(), 2147483646);
    // The check above used up the draw, so the seed is set again to make it the first one the
    // shuffle takes.
    Math::SetRandomSeed(739806647);
    // As floats, 2147483646 becomes 2^31 and 64 - 1e-6 becomes 64, so the scaled draw is 64, one
    // past the last index of 63. The script adds a value to sum only the first time it is seen.
    // The full total 1 + 2 + ... + 64 = 64 * 65 / 2 = 2080 is therefore reached only if no element
    // was lost or doubled by the exchange.
    EXPECT_EQ(w.Call("local T = table local t = T.newInstance() for i = 1, 64 do T.add(t, i) end T.shuffle(t) "
                     "local seen, sum = { }, 0 for i = 0, 63 do local v = T.getAt(t, i) if not seen[v] then seen[v] = true sum = sum + v end end "
                     "return T.getSize(t), sum"),
              "64, 2080");
}

} // namespace
