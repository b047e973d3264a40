// Package "hashtable" through the Lua harness: each case runs in a fresh world, its setup and call
// as outermost AI calls of the harness instance.
#include "support/ScriptHarness.h"

using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Starts a row's script with H as the package and h as a fresh, empty table owned by the running
// call. It relies on the joining of adjacent string literals, so the space at its end is needed to
// separate it from the first statement of the row. As h dies with the outermost call, a row must
// read all it wants to check in its own return statement. Rows that need a setup, a nested call or
// no table of their own leave the macro out, and rows that use it must not give H or h another
// meaning.
#define NEW "local H = hashtable local h = H.newInstance() "

// A row holds a name, a setup script, a number, the script, its results as text and the expected
// warnings; the number is 1 in the two rows with a setup and 0 elsewhere. Results are compared as
// exact text, so their order and quotes count. In the self-store row, h has one entry when it is
// copied under 'self', so the sizes are 2 for h and 1 for the copy. Setting 'a' to h then copies
// both entries, hence size 2, with 'a' still 1 inside. Taking the copy after the insertion would
// change these numbers.
const ScriptCase aCases[] = {
    // Key order: shorter keys first, then bytes; indexes follow it
    { "KeysInLengthThenByteOrder", "", 0,
      NEW "H.add(h, 'b', 1) H.add(h, 'a', 2) local k, i = H.getKeyAt(h, 0), H.getIndex(h, 'b') "
          "H.add(h, 'aa', 3) H.add(h, 'c', 4) H.add(h, 'B', 5) "
          "return k, i, H.getKeyAt(h, 0) .. H.getKeyAt(h, 1) .. H.getKeyAt(h, 2) .. H.getKeyAt(h, 3) .. H.getKeyAt(h, 4), H.getAt(h, 4)",
      "\"a\", 1, \"Babcaa\", 3", "" },
    { "AddKeepsAPresentKeySetChangesOnlyAKnownOne", "", 0,
      NEW "H.add(h, 'a', 2) H.add(h, 'a', 5) local r = H.get(h, 'a') H.set(h, 'a', 5) H.set(h, 'z', 1) "
          "return r, H.get(h, 'a'), H.contains(h, 'z'), H.getSize(h)",
      "2, 5, false, 1", "" },
    { "SetToNilKeepsTheKey", "", 0,
      NEW "H.add(h, 'a', 1) H.add(h, 'b', 1) H.set(h, 'a', nil) H.set(h, 'b') "
          "return H.contains(h, 'a'), H.get(h, 'a'), H.contains(h, 'b'), H.get(h, 'b'), H.getSize(h)",
      "true, nil, true, nil, 2", "" },
    { "NumberKeysAreTheirText", "", 0,
      NEW "H.add(h, 1, 'one') H.add(h, 0.1, 'tenth') H.add(h, 1234567, 'big') "
          "return H.get(h, '1'), H.get(h, 1), H.get(h, '0.1'), H.getKeyAt(h, 2), H.getIndex(h, 1)",
      "\"one\", \"one\", \"tenth\", \"1.23457e+06\", 0", "" },
    { "AnAbsentKeyIsTheEmptyText", "", 0,
      NEW "H.add(h) H.add(h, nil, 2) return H.getSize(h), H.getKeyAt(h, 0), H.contains(h, ''), H.get(h)",
      "1, \"\", true, nil", "" },
    { "IndexesAreTruncatedAndUnsigned", "", 0,
      NEW "H.add(h, 'a', 'A') H.add(h, 'b', 'B') "
          "return H.getAt(h, H.getSize(h)), H.getKeyAt(h, -1), H.getAt(h, -1), H.getAt(h, 1.9), H.getAt(h, '1'), "
          "H.getAt(h, 0/0), H.getAt(h, 1e30), H.getAt(h, -0.5), H.getIndex(h, 'zz')",
      "nil, \"\", nil, \"B\", \"B\", \"A\", \"A\", \"A\", -1", "" },
    { "HandlesThatDoNotResolveGiveTheDefaults", "", 0,
      "local H = hashtable local r = { } for _, h in ipairs({ 5, 'x', __handle(2), __handle(3), __handle(8) }) do "
      "H.add(h, 'a', 1) H.set(h, 'a', 1) H.remove(h, 'a') H.empty(h) H.copy(h, h) "
      "r[#r + 1] = tostring(H.isEmpty(h)) .. H.getSize(h) .. tostring(H.get(h, 'a')) .. tostring(H.getAt(h, 0)) "
      ".. H.getIndex(h, 'a') .. '[' .. H.getKeyAt(h, 0) .. ']' .. tostring(H.contains(h, 'a')) end "
      "return H.isEmpty(), H.getSize(), r[1], r[2] == r[1], r[3] == r[1], r[4] == r[1], r[5] == r[1]",
      "true, 0, \"true0nilnil-1[]false\", true, true, true, true", "" },
    // The store rule, kind by kind
    { "StoreRuleByValueKind", "", 0,
      NEW "H.add(h, 'b', false) H.add(h, 'n', '12') H.add(h, 's', 3) H.add(h, 'o', __handle(2)) H.add(h, 't', Harness.t()) "
          "H.add(h, 'h', H.newInstance()) H.add(h, 'x', Harness.x()) H.add(h, 'u', __handle(3)) H.add(h, 'f', print) H.add(h, 'l', { }) "
          "return H.get(h, 'b'), H.get(h, 'n'), H.get(h, 's'), H.get(h, 'o'), H.get(h, 't'), H.get(h, 'h'), H.get(h, 'x'), "
          "H.get(h, 'u'), H.get(h, 'f'), H.get(h, 'l'), H.getSize(h)",
      "false, \"12\", 3, <h:2>, <h:8>, <h:11>, <h:12>, nil, nil, nil, 10", "" },
    { "AHandleOfAnotherKindLeavesTheValue", "", 0,
      NEW "H.add(h, 'a', 7) H.set(h, 'a', __handle(3)) H.set(h, 'a', __handle(13)) local r = H.get(h, 'a') H.set(h, 'a', { }) "
          "return r, H.get(h, 'a'), H.contains(h, 'a')",
      "7, nil, true", "" },
    { "StoredContainersAreCopies", "", 0,
      NEW "local a = H.newInstance() H.add(a, 'k', 1) H.add(h, 'a', a) H.set(a, 'k', 2) "
          "local c = H.get(h, 'a') H.set(c, 'k', 3) return H.get(a, 'k'), H.get(H.get(h, 'a'), 'k')",
      "2, 3", "" },
    { "StoringATableIntoItselfStoresWhatItHeldBefore", "", 0,
      NEW "H.add(h, 'a', 1) H.add(h, 'self', h) local s = H.get(h, 'self') "
          "local n1, n2, c = H.getSize(h), H.getSize(s), H.contains(s, 'self') "
          "H.set(h, 'a', h) local a = H.get(h, 'a') "
          "return n1, n2, c, H.getSize(a), H.get(a, 'a'), H.getSize(H.get(a, 'self'))",
      "2, 1, false, 2, 1, 1", "" },
    { "CopyIntoItselfChangesNothing", "", 0,
      NEW "H.add(h, 'a', 1) H.copy(h, h) return H.getSize(h), H.get(h, 'a')", "1, 1", "" },
    { "CopyTakesEntriesNotTheTable", "", 0,
      NEW "local g = H.newInstance() H.add(g, 'x', 1) H.add(h, 'old', 0) H.copy(h, g) H.set(g, 'x', 2) H.add(g, 'y', 3) "
          "H.copy(h, 42) H.copy(7, g) return H.getSize(h), H.get(h, 'x'), H.contains(h, 'old')",
      "1, 1, false", "" },
    { "CopyOfANestedTableOverItsHolder", "", 0,
      NEW "local s = H.newInstance() H.add(s, 'x', 1) H.add(h, 'sub', s) local inner = H.get(h, 'sub') "
          "H.copy(h, inner) return H.getSize(h), H.get(h, 'x'), H.getSize(inner), inner",
      "1, 1, 0, <h:0>", "" },
    { "CopyOfAHolderIntoItsNestedTable", "", 0,
      NEW "local s = H.newInstance() H.add(s, 'x', 1) H.add(h, 'sub', s) local inner = H.get(h, 'sub') "
          "H.copy(inner, h) return H.getSize(inner), H.get(H.get(inner, 'sub'), 'x'), H.contains(inner, 'x')",
      "1, 1, false", "" },
    // Handles on values that die inside the call resolve to nothing
    { "HandlesOnRemovedValuesDie", "", 0,
      NEW "H.add(h, 'k', H.newInstance()) H.add(H.get(h, 'k'), 'n', 1) local t = H.get(h, 'k') local deep = H.get(t, 'n') "
          "H.remove(h, 'k') return H.getSize(t), H.get(t, 'n'), t, deep",
      "0, nil, <h:0>, 1", "" },
    { "HandlesOnEmptiedReplacedAndOverwrittenValuesDie", "", 0,
      NEW "local t = { } for i = 1, 4 do H.add(h, 'k' .. i, H.newInstance()) H.add(H.get(h, 'k' .. i), 'z', i) t[i] = H.get(h, 'k' .. i) end "
          "H.set(h, 'k1', 5) H.copy(h, H.newInstance()) local a, b, c = t[1], t[2], H.getSize(t[3]) "
          "local v = Harness.h() H.add(v, 'k', H.newInstance()) local u = H.get(v, 'k') Harness.h(H.newInstance()) "
          "local x = Harness.t() H.add(v, 'tt', x) local tt = H.get(v, 'tt') H.empty(v) "
          "return a, b, c, u, tt, H.getSize(v)",
      "<h:0>, <h:0>, 0, <h:0>, <h:0>, 0", "" },
    // Owned tables live until the outermost call ends
    { "NewInstanceIsAnOwnedTableOfTheCall", "", 0,
      "return hashtable.newInstance(), hashtable.isEmpty(hashtable.newInstance())", "<h:11>, true", "" },
    { "AnOwnedTableOfANestedCallLivesUntilTheOutermostEnds", "", 0,
      "__nested('g = hashtable.newInstance() hashtable.add(g, 1, 2)') local h = g __nested('hashtable.add(g, 3, 4)') "
      "return hashtable.getSize(g), hashtable.get(h, 1), hashtable.get(g, '3'), g",
      "2, 2, 4, <h:11>", "" },
    { "AnOwnedTableKeptInAGlobalIsGoneNextFrame", "g = hashtable.newInstance() hashtable.add(g, 'a', 1)", 1,
      "return hashtable.getSize(g), g, hashtable.get(g, 'a')", "0, <h:none>, nil", "" },
    { "CopyIntoAVariableKeepsTheContents", "local g = hashtable.newInstance() hashtable.add(g, 'a', 1) hashtable.copy(Harness.h(), g)", 1,
      "return hashtable.get(Harness.h(), 'a'), hashtable.getSize(Harness.h())", "1, 1", "" },
    { "EmptyRemovesEveryEntry", "", 0,
      NEW "H.add(h, 'a', 1) H.add(h, 'b', 2) H.empty(h) return H.isEmpty(h), H.getSize(h), H.getKeyAt(h, 0)", "true, 0, \"\"", "" },
    { "HostileKeysAndValues", "", 0,
      NEW "local big = __text(1048576) H.add(h, big, big) H.add(h, 'a\\0b', 1) "
          "return H.getSize(h), #H.get(h, big), H.getIndex(h, big), H.get(h, 1e30), H.get(h, 0/0)",
      "2, 1048576, 1, nil, nil", "" },
    // Hashtables count as levels of the tables' bound, tables inside them too: a store or copy that
    // would nest more than 64 changes nothing and warns
    { "NoHashTableNestsDeeperThanSixtyFour", "", 0,
      "local H = hashtable local c, n = H.newInstance(), 1 "
      "for i = 2, 65 do local o = H.newInstance() H.add(o, 'k', c) if H.getSize(o) == 1 then n = n + 1 c = o end end "
      "local s = H.newInstance() H.add(s, 'k', 0) H.set(s, 'k', c) local t = table.newInstance() table.add(t, c) "
      "local u = H.newInstance() H.copy(u, c) "
      "return n, H.get(s, 'k'), table.getSize(t), H.getSize(u)",
      "64, 0, 0, 1",
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements\n"
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements\n"
      "warning 5 Script table store refused: the value would nest more than 64 tables or hold more than 1048576 elements" },
};

} // namespace

// Hands the rows to the shared runner, so a new behaviour is covered by adding a row, not a test
// body. In the last row, c starts as one level and each accepted add wraps it in another, so i =
// 64 reaches 64 levels and i = 65 is refused, leaving o empty and n at 64. The set into s and the
// table.add would also make 65 levels, which accounts for the three warnings and for the old 0
// staying in s. Copying c into u takes over its entries without adding a level, so it succeeds and
// u has size 1.
VELMO_SCRIPT_CASES(ScriptCaseTest, HashTable, aCases)
