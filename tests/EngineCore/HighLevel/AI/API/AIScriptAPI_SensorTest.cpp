// Package "sensor" through the Lua harness: objects come from __object (support/ObjectScriptCase.h).
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sensor.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "support/ObjectScriptCase.h"

#include <iterator>
#include <memory>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ObjectScriptCaseTest;

namespace {

// o: a plain object, given a sphere sensor (0) and a box sensor (1) by the cases that need them
#define SENSORS "local Z = sensor local o = __object(0) "
#define TWO SENSORS "Z.add(o, Z.kShapeTypeSphere) Z.add(o, Z.kShapeTypeBox) "

const ScriptCase aCases[] = {
    { "NeutralResultsWithoutSensors", "", 0,
      SENSORS "Z.setIDAt(o, 0, 3) Z.setAllActive(o, true) Z.removeAt(o, 0) Z.removeAll(o) "
              "return Z.getCount(o), Z.isActiveAt(o, 0), Z.getIDAt(o, 0), Z.getShapeTypeAt(o, 0), Z.getSphereRadiusAt(o, 0), "
              "Z.getCategoryBitAt(o, 0, 0), Z.getMaskBitAt(o, 0, 0), Z.getCount(__handle(4)), Z.getBoxSizeAt(o, 0)",
      "0, false, nil, nil, nil, false, false, 0, nil, nil, nil", "" },
    { "AddMakesAnActiveDefaultSensor", "", 0,
      SENSORS "local ok = Z.add(o, Z.kShapeTypeSphere) "
              "return ok, Z.getCount(o), Z.isActiveAt(o, 0), Z.getIDAt(o, 0), Z.getShapeTypeAt(o, 0), Z.getSphereRadiusAt(o, 0), "
              "Z.getCategoryBitAt(o, 0, 0), Z.getMaskBitAt(o, 0, 0), Z.getCategoryBitAt(o, 0, 1), Z.kShapeTypeBox, Z.kShapeTypeSphere",
      "true, 1, true, 0, 1, 1, true, true, false, 2, 1", "" },
    { "AddKeepsTheLowByteOfAnyShapeType", "", 0,
      SENSORS "Z.add(o, 258) Z.add(o, -1) Z.add(o, 'x') return Z.getShapeTypeAt(o, 0), Z.getShapeTypeAt(o, 1), Z.getShapeTypeAt(o, 2), "
              "Z.add(nil, 1), Z.add(__handle(4), 1)",
      "2, 255, 0, false, false", "" },
    { "RemovingTheLastSensorRemovesTheAttribute", "", 0,
      SENSORS "Z.add(o, 1) Z.removeAt(o, 0) local a = Z.getCount(o) "
              "local k1 = object.isKindOf(o, 32) Z.add(o, 2) return a, k1, Z.getCount(o), object.isKindOf(o, 32), Z.getShapeTypeAt(o, 0)",
      "0, false, 1, true, 2", "" },
    { "RemoveOutOfRangeAndRemoveAll", "", 0,
      TWO "Z.setIDAt(o, 1, 7) Z.removeAt(o, 2) Z.removeAt(o, -1) Z.removeAt(o, 2^32 + 512) local n = Z.getCount(o) "
          "Z.removeAt(o, 0) local id = Z.getIDAt(o, 0) Z.add(o, 1) Z.removeAll(o) "
          "return n, id, Z.getCount(o), object.isKindOf(o, 32)",
      "2, 7, 0, false", "" },
    { "ActiveSwitches", "", 0,
      TWO "Z.setActiveAt(o, 1, false) local a = Z.isActiveAt(o, 1) Z.setAllActive(o, false) local b = Z.isActiveAt(o, 0) "
          "Z.setAllActive(o, 1) return a, b, Z.isActiveAt(o, 0), Z.isActiveAt(o, 1), Z.isActiveAt(o, 2)",
      "false, false, true, true, false", "" },
    { "IDKeepsItsLowByte", "", 0,
      TWO "Z.setIDAt(o, 0, 300) Z.setIDAt(o, 1, -1) local a, b = Z.getIDAt(o, 0), Z.getIDAt(o, 1) Z.setIDAt(o, 1, 0/0) "
          "return a, b, Z.getIDAt(o, 1)",
      "44, 255, 0", "" },
    { "BoxSizeAndCentre", "", 0,
      TWO "Z.setBoxSizeAt(o, 1, 2, 4, 6) local x, y, z = Z.getBoxCenterAt(o, 1, 2) local sx, sy, sz = Z.getBoxSizeAt(o, 1) "
          "Z.setBoxCenterAt(o, 1, 10, 0, 0, 2) local cx = Z.getBoxCenterAt(o, 1, 2) local mx, my, mz = Z.getSphereCenterAt(o, 1, 2) "
          "return x, y, z, sx, sy, sz, cx, mx, my, mz",
      "0, 0, 0, 2, 4, 6, 10, 9, -2, -3", "" },
    { "NegativeSizesReadAsExtents", "", 0,
      TWO "Z.setBoxSizeAt(o, 1, -2, 4, -6) return Z.getBoxSizeAt(o, 1)",
      "2, 4, 6", "" },
    { "SphereFunctionsShareTheBoxMinimum", "", 0,
      TWO "Z.setSphereCenterAt(o, 1, 1, 2, 3, 2) Z.setSphereRadiusAt(o, 0, -4) "
          "local r = Z.getSphereRadiusAt(o, 0) local x, y, z = Z.getSphereCenterAt(o, 1, 2) return r, x, y, z, Z.getBoxSizeAt(o, 1)",
      "-4, 1, 2, 3, 1, 2, 3", "" },
    { "GlobalCentreOfATranslatedObject", "", 0,
      TWO "object.setTranslation(o, 0, 5, 0, object.kGlobalSpace) local x, y, z = Z.getSphereCenterAt(o, 0, 0) "
          "Z.setSphereCenterAt(o, 0, 1, 5, 0, 0) return x, y, z, Z.getSphereCenterAt(o, 0, 2)",
      "0, 5, 0, 1, 0, 0", "" },
    { "CategoryAndMaskBitsZeroToFifteenOnly", "", 0,
      TWO "Z.setCategoryBitAt(o, 0, 3, true) Z.setCategoryBitAt(o, 0, 0, false) Z.setMaskBitAt(o, 0, 15, true) "
          "for _, b in ipairs({ 16, 31, 32, -1, 2^32 }) do Z.setCategoryBitAt(o, 0, b, true) Z.setMaskBitAt(o, 0, b, true) end "
          "return Z.getCategoryBitAt(o, 0, 3), Z.getCategoryBitAt(o, 0, 16), Z.getCategoryBitAt(o, 0, 0), Z.getCategoryBitAt(o, 0, 32), "
          "Z.getMaskBitAt(o, 0, 15), Z.getMaskBitAt(o, 0, 0), Z.getMaskBitAt(o, 0, 32), Z.getCategoryBitAt(o, 1, 3)",
      "true, false, false, false, true, true, false, false", "" },
    { "IndexesPastTheCountNameNothing", "", 0,
      TWO "Z.setIDAt(o, 2, 9) Z.setBoxSizeAt(o, 2, 1, 1, 1) Z.setCategoryBitAt(o, -1, 1, true) "
          "return Z.getIDAt(o, 2), Z.getIDAt(o, -1), Z.getIDAt(o, 2^32), Z.getSphereCenterAt(o, 9, 0)",
      "nil, nil, 0, nil, nil, nil", "" },
};

VELMO_SCRIPT_CASES(ObjectScriptCaseTest, Sensor, aCases)

// Corners and centres read in C++ from the attribute after the Lua setters, under a parent turned
// by 90 degrees about Y and scaled by 2, worked out by hand
class SensorPlacementTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        w = std::make_unique<VelmoTest::ScriptWorld>();
        o.Attach(*w);
        w->Call("local p, c = __object(0), __object(0) object.setParent(c, p, false) "
                "object.setRotation(p, 0, 90, 0, object.kGlobalSpace) object.setScale(p, 2, 2, 2) "
                "object.setTranslation(p, 10, 0, 0, object.kGlobalSpace) sensor.add(c, sensor.kShapeTypeBox)");
        c = o.At(1);
    }
    void TearDown( ) override                                       { o.Detach(); w.reset(); }

    std::unique_ptr<VelmoTest::ScriptWorld> w;
    VelmoTest::ScriptObjects o;
    Object *c = nullptr;
};

TEST_F(SensorPlacementTest, GlobalPointsReachLocalSpaceThroughTheParent)
{
    ASSERT_NE(c, nullptr);
    // Global (10, 0, -2) lies 2 along the parent's turned X axis: local (1, 0, 0) after the scale
    w->Call("sensor.setBoxSizeAt(__obj(2), 0, 2, 4, 6) sensor.setBoxCenterAt(__obj(2), 0, 10, 0, -2, 0)");
    const ObjectSensorAttributes *a = c->GetSensorAttributes();
    ASSERT_NE(a, nullptr);
    const Box &b = a->GetSensorLocalBoxAt(0);
    EXPECT_NEAR(b.min.x, 0.0f, 1e-5f); EXPECT_NEAR(b.min.y, -2.0f, 1e-5f); EXPECT_NEAR(b.min.z, -3.0f, 1e-5f);
    EXPECT_NEAR(b.max.x, 2.0f, 1e-5f); EXPECT_NEAR(b.max.y, 2.0f, 1e-5f); EXPECT_NEAR(b.max.z, 3.0f, 1e-5f);
    Vector3 v(0.0f);
    ASSERT_TRUE(AIScriptAPI_Sensor::GetBoxCenterAt(c, 0, Transform::kGlobalSpace, v));
    EXPECT_NEAR(v.x, 10.0f, 1e-5f); EXPECT_NEAR(v.y, 0.0f, 1e-5f); EXPECT_NEAR(v.z, -2.0f, 1e-5f);
    ASSERT_TRUE(AIScriptAPI_Sensor::GetBoxCenterAt(c, 0, Transform::kParentSpace, v));
    EXPECT_NEAR(v.x, 1.0f, 1e-5f); EXPECT_NEAR(v.y, 0.0f, 1e-5f); EXPECT_NEAR(v.z, 0.0f, 1e-5f);
}

// The record table, transcribed from the package's table
const struct { const char *pName, *pParameters, *pResults; } aGoldenFunctions[] = {
    { "getCount", "hObject", "nCount" }, { "setActiveAt", "hObject, nIndex, bActive", "" },
    { "isActiveAt", "hObject, nIndex", "bActive" }, { "setAllActive", "hObject, bActive", "" },
    { "removeAll", "hObject", "" }, { "removeAt", "hObject, nIndex", "" }, { "add", "hObject, kShapeType", "bOK" },
    { "getIDAt", "hObject, nIndex", "nID" }, { "setIDAt", "hObject, nIndex, nID", "" },
    { "getShapeTypeAt", "hObject, nIndex", "kShapeType" }, { "setSphereCenterAt", "hObject, nIndex, x, y, z, kSpace", "" },
    { "setSphereRadiusAt", "hObject, nIndex, nRadius", "" }, { "getSphereCenterAt", "hObject, nIndex, kSpace", "x, y, z" },
    { "getSphereRadiusAt", "hObject, nIndex", "nRadius" }, { "setBoxCenterAt", "hObject, nIndex, x, y, z, kSpace", "" },
    { "setBoxSizeAt", "hObject, nIndex, sx, sy, sz", "" }, { "getBoxCenterAt", "hObject, nIndex, kSpace", "x, y, z" },
    { "getBoxSizeAt", "hObject, nIndex", "sx, sy, sz" }, { "setCategoryBitAt", "hObject, nIndex, nBit, bValue", "" },
    { "getCategoryBitAt", "hObject, nIndex, nBit", "bValue" }, { "setMaskBitAt", "hObject, nIndex, nBit, bValue", "" },
    { "getMaskBitAt", "hObject, nIndex, nBit", "bValue" },
};

TEST(AIScriptAPI_SensorRecordsTest, RecordsMatchTheTranscribedTable)
{
    const AIScriptAPI_Sensor &p = AIScriptAPI_Sensor::oInstance;
    EXPECT_STREQ(p.GetName(), "sensor");
    ASSERT_EQ(p.GetFunctionCount(), std::size(aGoldenFunctions));
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        SCOPED_TRACE(aGoldenFunctions[i].pName);
        EXPECT_STREQ(f.pName, aGoldenFunctions[i].pName);
        EXPECT_STREQ(f.pParameterNames, aGoldenFunctions[i].pParameters);
        EXPECT_STREQ(f.pResultNames, aGoldenFunctions[i].pResults);
        EXPECT_FALSE(f.bHidden);
        EXPECT_STREQ(f.pNote, "");
    }
    ASSERT_EQ(p.GetConstantCount(), 2u);
    EXPECT_STREQ(p.GetConstantAt(0)->pName, "kShapeTypeBox");
    EXPECT_EQ(p.GetConstantAt(0)->uValue.fNumber, 2.0f);
    EXPECT_STREQ(p.GetConstantAt(1)->pName, "kShapeTypeSphere");
    EXPECT_EQ(p.GetConstantAt(1)->uValue.fNumber, 1.0f);
}

} // namespace
