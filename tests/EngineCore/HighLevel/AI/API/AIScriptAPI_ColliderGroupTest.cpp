// Packages "collider" and "group" through the Lua harness: records, the collider attribute and
// its switches, the sub-objects of a group, and every default for missing or foreign handles.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Collider.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Group.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "support/ObjectScriptCase.h"

#include <cstring>

using namespace Corvane::EngineCore;
using VelmoTest::ObjectScriptCaseTest;
using VelmoTest::ScriptCase;

namespace {

// Checks two Lua packages from both sides: their function records are compared field by field with
// expected tables, and their behaviour is checked by scripts whose returned values must match an
// expected text. ExpectRecords pairs table row and package function by index, so the tables have
// to keep the packages' own order. The script cases build their objects themselves and pass on
// nothing to each other through the table.
struct GoldenRecord { const char *pName, *pParameters, *pResults; };

// Transcribed by hand from the packages' tables
const GoldenRecord aCollider[] = {
    { "create", "hObject", "bOK" },
    { "destroy", "hObject", "" },
    { "setAlwaysDisabled", "hObject, bSet", "" },
    { "isAlwaysDisabled", "hObject", "bYes" },
    { "setDisabledWhenObjectInactive", "hObject, bSet", "" },
    { "isDisabledWhenObjectInactive", "hObject", "bYes" },
};
const GoldenRecord aGroup[] = {
    { "getSubObjectCount", "hObject", "nCount" },
    { "getSubObjectAt", "hObject, nIndex", "hObject" },
};

// N is deduced from the table, so adding a row raises the expected function count by itself. A
// function added to a package without a row here fails the count check.
template<size_t N>
void ExpectRecords( const ScriptAPIPackage &p, const char *pName, const GoldenRecord (&a)[N] )
{
    EXPECT_STREQ(p.GetName(), pName);
    EXPECT_EQ(p.GetConstantCount(), 0u);
    // Has to be an ASSERT: with a longer table the loop would ask the package for functions past
    // its end. It leaves only this helper, so the caller still goes on to its next package.
    ASSERT_EQ(p.GetFunctionCount(), N);
    for (uint32_t i = 0; i < N; ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        SCOPED_TRACE(a[i].pName);
        EXPECT_STREQ(f.pName, a[i].pName);
        // Both packages are expected to have no hidden function and no note, which is why the
        // tables have no column for either.
        EXPECT_EQ(int(f.bHidden), 0);
        EXPECT_STREQ(f.pParameterNames, a[i].pParameters);
        EXPECT_STREQ(f.pResultNames, a[i].pResults);
        EXPECT_STREQ(f.pNote, "");
    }
}

TEST(AIScriptAPI_ColliderGroupRecordsTest, RecordsMatchTheTranscribedTables)
{
    ExpectRecords(AIScriptAPI_Collider::oInstance, "collider", aCollider);
    ExpectRecords(AIScriptAPI_Group::oInstance, "group", aGroup);
}

// A group of three dummies (g), an empty group (e) and a plain dummy (d)
#define GROUP "local g, e, d = __object(2), __object(2), __object(0) " \
              "for i = 1, 3 do object.setParent(__object(0), g, true) end "

// Object numbers follow creation order. GROUP makes g, e and d as 1 to 3 and the loop's children
// as 4 to 6, so index 0 is __obj(4) and index 2 is __obj(6); adding an object to GROUP before the
// loop shifts these. A fractional index such as 1.9 still finds a sub-object. Switch values follow
// Lua truth, so 1 sets and nil clears. A switch set without a collider is not remembered: the
// collider created afterwards reads false.
const ScriptCase aCases[] = {
    { "CreateOnceThenDestroy", "", 0,
      "local C, d = collider, __object(0) local a, b = C.create(d), C.create(d) C.destroy(d) C.destroy(d) "
      "return a, b, C.create(d), C.isAlwaysDisabled(d)",
      "true, false, true, false", "" },
    { "Switches", "", 0,
      "local C, d = collider, __object(0) C.create(d) C.setAlwaysDisabled(d, true) local a1, i1 = C.isAlwaysDisabled(d), C.isDisabledWhenObjectInactive(d) "
      "C.setDisabledWhenObjectInactive(d, 1) C.setAlwaysDisabled(d, nil) "
      "return a1, i1, C.isAlwaysDisabled(d), C.isDisabledWhenObjectInactive(d)",
      "true, false, false, true", "" },
    { "SwitchesWithoutAColliderChangeNothing", "", 0,
      "local C, d = collider, __object(0) C.setAlwaysDisabled(d, true) C.setDisabledWhenObjectInactive(d, true) "
      "return C.isAlwaysDisabled(d), C.isDisabledWhenObjectInactive(d), C.create(d), C.isAlwaysDisabled(d)",
      "false, false, true, false", "" },
    { "ColliderDefaultsForBadHandles", "", 0,
      "local C = collider C.destroy() C.setAlwaysDisabled(__handle(3), true) C.setDisabledWhenObjectInactive({}, true) "
      "return C.create(), C.create(__handle(12)), C.create('x'), C.isAlwaysDisabled(__handle(4)), C.isDisabledWhenObjectInactive(0/0)",
      "false, false, false, false, false", "" },
    { "SubObjectsByIndex", "", 0,
      GROUP "local third = group.getSubObjectAt(g, 2) "
      "return group.getSubObjectCount(g), group.getSubObjectCount(e), group.getSubObjectCount(d), "
      "group.getSubObjectAt(g, -1), group.getSubObjectAt(g, 3), group.getSubObjectAt(e, 0), group.getSubObjectAt(d, 0), "
      "object.isEqualTo(third, __obj(6)), object.isEqualTo(group.getSubObjectAt(g, 0), __obj(4)), group.getSubObjectAt(g, 1.9) ~= nil",
      "3, 0, 0, nil, nil, nil, nil, true, true, true", "" },
    { "EachCallMakesANewHandle", "", 0,
      GROUP "local a, b = group.getSubObjectAt(g, 1), group.getSubObjectAt(g, 1) return a ~= b, object.isEqualTo(a, b)",
      "true, true", "" },
    { "GroupDefaultsForBadHandles", "", 0,
      "return group.getSubObjectCount(), group.getSubObjectCount(__handle(12)), group.getSubObjectAt(), group.getSubObjectAt(__handle(8), 0), "
      "group.getSubObjectAt('g', 'x')",
      "0, 0, nil, nil, nil", "" },
};
VELMO_SCRIPT_CASES(ObjectScriptCaseTest, ColliderGroup, aCases)

} // namespace
