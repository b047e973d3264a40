// Package "object", identity to scaling, through the Lua harness: objects come from __object
// (support/ObjectScriptCase.h), each case in a fresh world.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "support/MeshFixtures.h"
#include "support/ObjectScriptCase.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ObjectScriptCaseTest;

namespace {

// A group 1 with two children 2 and 3, 4 under 3; a lone object 5 outside every scene with ID 42
#define TREE "local O = object local g, a, b, c = __object(2), __object(0), __object(2), __object(0) " \
             "local lone = __object(16, false, 42) O.setParent(a, g, true) O.setParent(b, g, true) O.setParent(c, b, true) "

// Each script's return values are compared with the row as one text: strings in quotes, handles by
// number, nil spelled out. Indexes and masks are cut to integers: getChildAt(g, 1.9) gives child
// 1, 2^32 gives child 0, and -1 gives nil. In ChainRuleOfInheritance, option 0 can't be cleared
// while scale (2) is inherited, so the first s(0, false) is false; after s(2, false) the same call
// succeeds. With 0 off, 1 and 2 are refused, and 1 can't be cleared while 2 is on. Keys 5, -1 and
// 7 return false.
const ScriptCase aCases[] = {
    // Identity
    { "HashCodeIsTheIDInHex", "", 0,
      TREE "return O.getHashCode(lone), O.getHashCode(nil), O.getHashCode(__handle(4)), O.getHashCode(5), O.getHashCode()",
      "\"0x0000002a\", \"00000000\", \"00000000\", \"00000000\", \"00000000\"", "" },
    { "EqualityOfResolvedAndUnresolvedHandles", "", 0,
      TREE "return O.isEqualTo(nil, nil), O.isEqualTo(__handle(3), nil), O.isEqualTo(a, nil), O.isEqualTo(a, __obj(2)), "
           "O.isEqualTo(a, b), O.isEqualTo(O.getParent(a), g)",
      "true, true, false, true, false, true", "" },
    { "KindOfMatchesABitOrOnlyDummiesForZero", "", 0,
      "local O = object local d, s, cam = __object(0), __object(16), __object(1) "
      "return O.isKindOf(d, O.kTypeDummy), O.isKindOf(s, O.kTypeDummy), O.isKindOf(cam, 3), O.isKindOf(cam, O.kTypeGroup), "
      "O.isKindOf(s, 16.9), O.isKindOf(d), O.isKindOf(nil, 0), O.isKindOf(__handle(4), 0)",
      "true, false, true, false, true, true, false, false", "" },
    { "ControllersByType", "", 0,
      "local O = object local d = __object(0) "
      "return O.hasController(d, 0), O.hasController(d, 1), O.hasController(d, 6), O.hasController(d), O.hasController(nil, 0)",
      "false, false, false, false, false", "" },
    { "SceneOfAnObjectInNoSceneNamesNoScene", "", 0,
      TREE "return O.getScene(a), O.getScene(lone), O.getScene(nil), O.getScene(__handle(4))",
      "<h:4>, <h:4>, nil, nil", "" },
    { "ModelNameIsEmptyWithoutAModel", "", 0,
      TREE "return O.getModelName(a), O.getModelName(nil), O.getModelName(__handle(4))", "\"\", \"\", \"\"", "" },
    // Hierarchy
    { "ParentsAndChildren", "", 0,
      TREE "return O.getParent(g), O.getParent(c), O.isEqualTo(O.getParent(c), b), O.getChildCount(g), O.getChildCount(a), "
           "O.getChildCount(nil), O.isEqualTo(O.getChildAt(g, 0), a), O.isEqualTo(O.getChildAt(g, 1), b)",
      "nil, <h:2>, true, 2, 0, 0, true, true", "" },
    { "ChildIndexIsTruncatedAndUnsigned", "", 0,
      TREE "return O.getChildAt(g, -1), O.getChildAt(g, 2), O.isEqualTo(O.getChildAt(g, 1.9), b), O.isEqualTo(O.getChildAt(g, '1'), b), "
           "O.isEqualTo(O.getChildAt(g), a), O.getChildAt(g, 0/0) ~= nil, O.isEqualTo(O.getChildAt(g, 2^32), a), O.getChildAt(a, 0), O.getChildAt(nil, 0)",
      "nil, nil, true, true, true, true, true, nil, nil", "" },
    { "TakingTheOnlyChildAwayRemovesTheGroup", "", 0,
      TREE "O.setParent(c, nil, true) return O.getParent(c), O.getChildCount(b), O.isKindOf(b, O.kTypeGroup), O.isKindOf(g, O.kTypeGroup)",
      "nil, 0, false, true", "" },
    { "ParentToSelfOnlyDetaches", "", 0,
      TREE "O.setParent(a, a, true) return O.getParent(a), O.getChildCount(g), O.isKindOf(a, O.kTypeGroup)", "nil, 1, false", "" },
    { "ParentToADescendantLeavesItDetached", "", 0,
      TREE "O.setParent(b, c, true) return O.getParent(b), O.getChildCount(g), O.isEqualTo(O.getParent(c), b), O.getChildCount(c)",
      "nil, 1, true, 0", "" },
    { "UnresolvedParentDetachesUnresolvedObjectDoesNothing", "", 0,
      TREE "O.setParent(nil, g, true) O.setParent(a, __handle(4), true) O.setParent(b, 99, true) "
           "return O.getParent(a), O.getParent(b), O.getChildCount(g), O.isKindOf(g, 2)",
      "nil, nil, 0, false", "" },
    { "NewParentGainsAGroup", "", 0,
      TREE "local d = __object(16) O.setParent(lone, d, true) "
           "return O.isKindOf(d, O.kTypeGroup), O.isEqualTo(O.getParent(lone), d), O.getScene(lone), O.getChildCount(d)",
      "true, true, <h:4>, 1", "" },
    // Flags
    { "VisibilityReadsThroughTheAncestors", "", 0,
      TREE "O.setVisible(b, true) O.setVisible(g, false) O.setVisible(c, true) local r1 = O.isVisible(c) O.setVisible(g, true) "
           "return r1, O.isVisible(c), O.isVisible(nil), O.isVisible(__handle(4))",
      "false, true, false, false", "" },
    { "OcclusionReadsOnlyTheOwnFlag", "", 0,
      TREE "O.setCanBeOccluded(b, false) O.setCanBeReflected(b, false) O.setCanBeRefracted(b, false) "
           "return O.canBeOccluded(c), O.canBeReflected(c), O.canBeRefracted(c), O.canBeOccluded(b), O.canBeReflected(a), "
           "O.canBeRefracted(a), O.canBeOccluded(nil), O.canBeReflected(nil), O.canBeRefracted(nil)",
      "true, false, false, false, true, true, false, false, false", "" },
    { "ActivityOfUnresolvedIsFalse", "", 0,
      TREE "return O.isActive(nil), O.isActive(__handle(3)), O.isActive(a)", "false, false, true", "" },
    // Transform options: the chain rule
    { "ChainRuleOfInheritance", "", 0,
      TREE "local r = '' local function s(k, e) r = r .. ' ' .. tostring(O.setTransformOption(a, k, e)) end "
           "s(0, false) s(2, false) s(0, false) s(1, true) s(2, true) s(0, true) s(1, true) s(2, true) s(1, false) s(2, false) s(1, false) "
           "s(3, false) s(4, false) s(5, true) s(-1, true) s(7) "
           "return r, O.getTransformOption(a, 0), O.getTransformOption(a, 1), O.getTransformOption(a, 2), "
           "O.getTransformOption(a, 3), O.getTransformOption(a, 4), O.getTransformOption(a, 5), O.getTransformOption(nil, 0), "
           "O.setTransformOption(nil, 0, true)",
      "\" false true true false false true true true false true true true true false false false\", true, false, false, false, false, false, false, false",
      "" },
    { "RotationOptionRefusedWithoutTranslation", "", 0,
      TREE "O.setTransformOption(a, 2, false) O.setTransformOption(a, 1, false) O.setTransformOption(a, 0, false) "
           "return O.setTransformOption(a, 1, true), O.getTransformOption(a, 1), O.getTransformOption(a, 0)",
      "false, false, false", "" },
    { "JointBindingNeedsASkinnedParent", "", 0,
      TREE "local r = O.bindTransformToParentSkeletonJoint(c, 'Hips') O.unbindTransformFromParentSkeletonJoint(c) "
           "return r, O.bindTransformToParentSkeletonJoint(g, 'Hips'), O.bindTransformToParentSkeletonJoint(nil, 'Hips'), "
           "O.bindTransformToParentSkeletonJoint(c)",
      "false, false, false, false", "" },
    // Moving
    { "SettersTolerateHostileArguments", "", 0,
      TREE "for _, h in ipairs({ a, nil, __handle(4), 0, 2^32 }) do O.setTranslation(h, 0/0, 1e30, -1, 2^32) O.translate(h) "
           "O.setRotationQuaternion(h, 0, 0, 0, 0) O.rotateToQuaternion(h, 0/0, 0, 0, 0, -1, 0/0) O.lookAt(h, 0, 0, 0) "
           "O.lookAtWithUp(h, 1, 2, 3, 0, 0, 0, 5, 2) O.setScale(h, 0, -1, 0/0) O.setUniformScale(h) O.rotateAround(h) "
           "O.interpolateTranslation(h) O.interpolateRotation(h, 1, 2, 3, 4, 5, 6, 7, 8, 9) O.matchTranslation(h, nil) "
           "O.matchRotation(h, g, 7) O.resetTranslation(h, 1) O.resetRotation(h, 1) end return O.getChildCount(g)",
      "2", "" },
};

// Hands the rows above to the shared fixture under the name Object. Without it the table would
// compile but none of its scripts would run.
VELMO_SCRIPT_CASES(ObjectScriptCaseTest, Object, aCases)

// The record table transcribed by hand: name, hidden, parameters, results
const struct { const char *pName; int bHidden; const char *pParameters, *pResults; } aGoldenFunctions[] = {
    { "getHashCode", 0, "hObject", "sHashCode" },
    { "isEqualTo", 0, "hObject, hOtherObject", "bYes" },
    { "isKindOf", 0, "hObject, kType", "bYes" },
    { "hasController", 0, "hObject, kControllerType", "bYes" },
    { "getScene", 0, "hObject", "hScene" },
    { "getParent", 0, "hObject", "hObject" },
    { "setParent", 0, "hObject, hParent, bKeepGlobalTransform", "" },
    { "getModelName", 0, "hObject", "sName" },
    { "getChildCount", 0, "hObject", "nCount" },
    { "getChildAt", 0, "hObject, nIndex", "hObject" },
    { "enableDistanceClipping", 0, "hObject, bEnable", "" },
    { "setDistanceClippingThresholds", 0, "hObject, nInDistance, nOutDistance", "" },
    { "setDistanceClippingFadeTime", 0, "hObject, nTime", "" },
    { "enableDistanceActivation", 0, "hObject, bEnable", "" },
    { "setDistanceActivationThresholds", 0, "hObject, nInDistance, nOutDistance", "" },
    { "enableFrustumActivation", 0, "hObject, bEnable", "" },
    { "setCanBeReflected", 0, "hObject, bCan", "" },
    { "setCanBeRefracted", 0, "hObject, bCan", "" },
    { "setCanBeOccluded", 0, "hObject, bCan", "" },
    { "canBeReflected", 0, "hObject", "bCan" },
    { "canBeRefracted", 0, "hObject", "bCan" },
    { "canBeOccluded", 0, "hObject", "bCan" },
    { "setVisible", 0, "hObject, bVisible", "" },
    { "isVisible", 0, "hObject", "bVisible" },
    { "isActive", 0, "hObject", "bActive" },
    { "forceInactive", 0, "hObject, bForce, bRecursive", "" },
    { "setTransformOption", 0, "hObject, kTransformOption, bEnable", "bOK" },
    { "getTransformOption", 0, "hObject, kTransformOption", "bEnabled" },
    { "bindTransformToParentSkeletonJoint", 0, "hObject, sJointName", "bOK" },
    { "unbindTransformFromParentSkeletonJoint", 0, "hObject", "" },
    { "resetTranslation", 0, "hObject, kSpace", "" },
    { "matchTranslation", 0, "hObject, hOtherObject, kSpace", "" },
    { "setTranslation", 0, "hObject, nTx, nTy, nTz, kSpace", "" },
    { "translate", 0, "hObject, nTx, nTy, nTz, kSpace", "" },
    { "translateTo", 0, "hObject, nTx, nTy, nTz, kSpace, nFactor", "" },
    { "resetRotation", 0, "hObject, kSpace", "" },
    { "matchRotation", 0, "hObject, hOtherObject, kSpace", "" },
    { "setRotation", 0, "hObject, nRx, nRy, nRz, kSpace", "" },
    { "setRotationYPR", 0, "hObject, nYaw, nPitch, nRoll, kSpace", "" },
    { "setRotationAxisAngle", 0, "hObject, nAxisX, nAxisY, nAxisZ, nAngle, kSpace", "" },
    { "setRotationQuaternion", 0, "hObject, nQuatX, nQuatY, nQuatZ, nQuatW, kSpace", "" },
    { "rotate", 0, "hObject, nRx, nRy, nRz, kSpace", "" },
    { "rotateYPR", 0, "hObject, nYaw, nPitch, nRoll, kSpace", "" },
    { "rotateAxisAngle", 0, "hObject, nAxisX, nAxisY, nAxisZ, nAngle, kSpace", "" },
    { "rotateQuaternion", 0, "hObject, nQuatX, nQuatY, nQuatZ, nQuatW, kSpace", "" },
    { "rotateTo", 0, "hObject, nRx, nRy, nRz, kSpace, nFactor", "" },
    { "rotateToYPR", 0, "hObject, nYaw, nPitch, nRoll, kSpace, nFactor", "" },
    { "rotateToAxisAngle", 0, "hObject, nAxisX, nAxisY, nAxisZ, nAngle, kSpace, nFactor", "" },
    { "rotateToQuaternion", 0, "hObject, nQuatX, nQuatY, nQuatZ, nQuatW, kSpace, nFactor", "" },
    { "rotateAround", 0, "hObject, nPx, nPy, nPz, nRx, nRy, nRz, kSpace", "" },
    { "rotateAroundTo", 1, "hObject, nPx, nPy, nPz, nRx, nRy, nRz, kSpace, nFactor", "" },
    { "lookAt", 0, "hObject, nPx, nPy, nPz, kSpace, nFactor", "" },
    { "lookAtWithUp", 0, "hObject, nPx, nPy, nPz, nUx, nUy, nUz, kSpace, nFactor", "" },
    { "setUniformScale", 0, "hObject, nScale", "" },
    { "setScale", 0, "hObject, nSx, nSy, nSz", "" },
    { "interpolateTranslation", 1, "", "" },
    { "interpolateRotation", 1, "", "" },
    { "sendEvent", 0, "hObject, sAIModelName, sEventName, ...", "" },
    { "sendEventImmediate", 0, "hObject, sAIModelName, sEventName, ...", "..." },
    { "postEvent", 0, "hObject, nDelay, sAIModelName, sEventName, ...", "" },
    { "addAIModel", 0, "hObject, sAIModel", "bOK" },
    { "removeAIModel", 0, "hObject, sAIModel", "" },
    { "getAIModelCount", 0, "hObject", "nCount" },
    { "getAIModelNameAt", 0, "hObject, nIndex", "sName" },
    { "hasAIModel", 0, "hObject, sAIModel", "bYes" },
    { "hasAIEventHandler", 0, "hObject, sAIModel, sHandler", "bYes" },
    { "getAIVariable", 0, "hObject, sAIModel, sVariable", "vValue" },
    { "setAIVariable", 0, "hObject, sAIModel, sVariable, vValue", "bOK" },
    { "getAIState", 0, "hObject, sAIModel", "sState" },
    { "setReceivesCustomAIEventsWhenInactive", 0, "hObject, bReceives", "" },
    { "getReceivesCustomAIEventsWhenInactive", 0, "hObject", "bReceives" },
    { "setSoundBank", 0, "hObject, sSoundBank", "bOK" },
    { "setAnimBank", 0, "hObject, sAnimBank", "bOK" },
    { "getTranslation", 0, "hObject, kSpace", "x, y, z" },
    { "getRotation", 0, "hObject, kSpace", "x, y, z" },
    { "getRotationQuaternion", 0, "hObject, kSpace", "x, y, z, w" },
    { "getScale", 0, "hObject", "x, y, z" },
    { "getDirection", 0, "hObject, kSpace", "x, y, z" },
    { "getXAxis", 0, "hObject, kSpace", "x, y, z" },
    { "getYAxis", 0, "hObject, kSpace", "x, y, z" },
    { "getZAxis", 0, "hObject, kSpace", "x, y, z" },
    { "getDistanceToObject", 0, "hObject, hOtherObject", "nDistance" },
    { "getBoundingSphereRadius", 0, "hObject", "nRadius" },
    { "getBoundingSphereCenter", 0, "hObject", "x, y, z" },
    { "getBoundingBoxMin", 0, "hObject", "x, y, z" },
    { "getBoundingBoxMax", 0, "hObject", "x, y, z" },
    { "transformVector", 0, "hObject, nVx, nVy, nVz, kSrcSpace, kDstSpace", "x, y, z" },
    { "transformPoint", 0, "hObject, nPx, nPy, nPz, kSrcSpace, kDstSpace", "x, y, z" },
};

// Kinds other than dummy are single bits, so a script can test several at once: mask 3 matches a
// camera (1) or a group (2). Dummy is 0 and has no bit, which is why isKindOf treats a zero mask
// as a case of its own. Controller types and transform options are plain consecutive numbers and
// can't be combined this way.
const struct { const char *pName; float fValue; int bHidden; } aGoldenConstants[] = {
    { "kGlobalSpace", 0, 0 }, { "kParentSpace", 1, 0 }, { "kLocalSpace", 2, 0 }, { "kTypeDummy", 0, 0 },
    { "kTypeCamera", 1, 0 }, { "kTypeGroup", 2, 0 }, { "kTypeLight", 4, 0 }, { "kTypeSfx", 8, 0 },
    { "kTypeShape", 16, 0 }, { "kTypeSensor", 32, 0 }, { "kTypeOccluder", 64, 1 }, { "kTypeCollider", 128, 0 },
    { "kTypeReflector", 256, 0 }, { "kTypeProjector", 512, 0 }, { "kControllerTypeAny", 0, 0 },
    { "kControllerTypeAI", 1, 0 }, { "kControllerTypeAnimation", 2, 0 }, { "kControllerTypeDynamics", 3, 0 },
    { "kControllerTypeNavigation", 4, 0 }, { "kControllerTypeSound", 5, 0 },
    { "kTransformOptionInheritsParentTranslation", 0, 0 }, { "kTransformOptionInheritsParentRotation", 1, 0 },
    { "kTransformOptionInheritsParentScale", 2, 0 }, { "kTransformOptionTranslationAffectedByParentRotation", 3, 0 },
    { "kTransformOptionTranslationAffectedByParentScale", 4, 0 },
};

// Compares records by position, so the order is part of what is pinned: a function inserted in the
// middle of the package must go to the same place in the table above. Needs no world, since it
// reads only the static package instance.
TEST(AIScriptAPI_ObjectRecordsTest, RecordsMatchTheTranscribedTable)
{
    const AIScriptAPI_Object &p = AIScriptAPI_Object::oInstance;
    EXPECT_STREQ(p.GetName(), "object");
    // Has to be an assertion that stops the test: the loop runs to the package's count but also
    // indexes the golden table, so a longer package would read past the end of the array.
    ASSERT_EQ(p.GetFunctionCount(), std::size(aGoldenFunctions));
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        const auto &g = aGoldenFunctions[i];
        // Adds the expected name to each failure below. When two records have changed places, the
        // first name reported shows where package and table part.
        SCOPED_TRACE(g.pName);
        EXPECT_STREQ(f.pName, g.pName);
        // The flag is turned into an int because the table holds 0 or 1. Hidden functions are
        // still in the record list and count towards its size, as rotateAroundTo does.
        EXPECT_EQ(int(f.bHidden), g.bHidden);
        EXPECT_STREQ(f.pParameterNames, g.pParameters);
        EXPECT_STREQ(f.pResultNames, g.pResults);
        // The 11 characters are the length of "interpolate", so this matches
        // interpolateTranslation and interpolateRotation. A new function whose name starts that
        // way would be expected to carry the deprecation note too.
        const bool bDeprecated = std::strncmp(g.pName, "interpolate", 11) == 0;
        // Functions without a note must hold an empty string, not a null pointer, as EXPECT_STREQ
        // tells the two apart.
        EXPECT_STREQ(f.pNote, bDeprecated ? "Deprecated : do not use" : "");
    }
    // Same guard as for the functions: equal counts are what keeps the index into aGoldenConstants
    // in range.
    ASSERT_EQ(p.GetConstantCount(), std::size(aGoldenConstants));
    for (uint32_t i = 0; i < p.GetConstantCount(); ++i)
    {
        const ScriptAPIConstant &c = *p.GetConstantAt(i);
        EXPECT_STREQ(c.pName, aGoldenConstants[i].pName);
        // Exact float comparison is fine here, because the values are small whole numbers that a
        // float holds without rounding. The name is printed since this loop sets no trace.
        EXPECT_EQ(c.uValue.fNumber, aGoldenConstants[i].fValue) << c.pName;
        EXPECT_EQ(int(c.bHidden), aGoldenConstants[i].bHidden) << c.pName;
    }
}

// The C++ side of the cases: what the script calls did to the engine objects -------------------

class ObjectPackageTest : public ::testing::Test
{
protected:
    // Builds a new world for each test, so object numbers start again at 1. The world must exist
    // before o can attach to it.
    void        SetUp           ( ) override                        { w = std::make_unique<VelmoTest::ScriptWorld>(); o.Attach(*w); }
    // Undoes SetUp in reverse: o lets go of the world while it still exists, and only then is the
    // world destroyed.
    void        TearDown        ( ) override                        { o.Detach(); w.reset(); }
    // Runs a script in the world and gives back its return values as one text, such as "false,
    // true". A script that returns nothing gives an empty text, which the setter tests rely on.
    std::string Call            ( const std::string &s )            { return w->Call(s); }

    // Declared before o, so even without TearDown the members would be destroyed with o first and
    // the world last.
    std::unique_ptr<VelmoTest::ScriptWorld> w;
    // Holds the objects in order of creation, whether a script made them with __object or the test
    // made them with Make. At counts from 0 and __obj in scripts counts from 1, so At(0) and
    // __obj(1) are the same object. At gives null past the end, which ends the search loops below.
    VelmoTest::ScriptObjects o;
};

// Compares each component on its own with an absolute tolerance of 1e-5. That leaves room for
// about ten float steps at values near 12, the largest coordinate the re-parenting test expects. A
// NaN component fails. Failures don't stop the test, so pWhat is needed to tell the checks apart.
void ExpectNear( const Vector3 &a, const Vector3 &b, const char *pWhat )
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << pWhat;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << pWhat;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << pWhat;
}

// Same rotation, either sign
void ExpectSameRotation( const Quaternion &a, const Quaternion &b, const char *pWhat )
{
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, and q and -q give the same rotation, hence the absolute value. A result of 1
    // means equal. The tolerance of 1e-5 on that cosine lets through a difference of about half a
    // degree. Both inputs must have length 1, or the product says nothing about the angle.
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(d, 1.0f, 1e-5f) << pWhat;
}

// Uses a chain of three, g over a over b, so that a recursive call has to pass through a child to
// reach the grandchild.
TEST_F(ObjectPackageTest, ForceInactiveIsRecursiveOnlyWhenAsked)
{
    // Object a is made as a dummy and becomes a parent through the second setParent. The last
    // argument false limits the call to g itself.
    Call("local O = object local g, a, b = __object(2), __object(0), __object(0) O.setParent(a, g, true) O.setParent(b, a, true) "
         "O.forceInactive(g, true, false)");
    EXPECT_TRUE(o.At(0)->IsNeverActive());
    // The direct child is enough to show that the first call did not go down the tree.
    EXPECT_FALSE(o.At(1)->IsNeverActive());
    Call("object.forceInactive(__obj(1), true, true)");
    EXPECT_TRUE(o.At(1)->IsNeverActive());
    EXPECT_TRUE(o.At(2)->IsNeverActive());
    // The number 1 stands for the recursive flag and has to count as true.
    Call("object.forceInactive(__obj(1), false, 1)");
    // The grandchild was forced inactive by the call before, so it can only be cleared here if the
    // recursion ran with the flag given as 1.
    EXPECT_FALSE(o.At(2)->IsNeverActive());
}

// Reads the values back through the C++ getters, so a setter that wrote to the wrong field would
// show up even if the script side agreed with itself.
TEST_F(ObjectPackageTest, FlagSettersReachTheObject)
{
    // Mixes argument forms on purpose: a negative distance, the number 1 as a flag and the string
    // '7' as a number. In both pairs the first threshold is larger than the second, and neither is
    // swapped or clamped.
    Call("local O, a = object, __object(0) O.enableDistanceClipping(a, true) O.setDistanceClippingThresholds(a, 30, -5) "
         "O.setDistanceClippingFadeTime(a, 2.5) O.enableDistanceActivation(a, 1) O.setDistanceActivationThresholds(a, '7', 3) "
         "O.enableFrustumActivation(a, true)");
    // The reference stays valid for the second script too, which works on the same object through
    // __obj(1).
    const Object &a = *o.At(0);
    EXPECT_TRUE(a.UseDistanceClipping());
    // Exact comparison, since 30, -5, 2.5, 7 and 3 are all held by a float without rounding and
    // must arrive unchanged.
    EXPECT_EQ(a.GetDistanceClippingThresholdIn(), 30.0f);
    EXPECT_EQ(a.GetDistanceClippingThresholdOut(), -5.0f);
    EXPECT_EQ(a.GetDistanceClippingFadeTime(), 2.5f);
    EXPECT_TRUE(a.UseDistanceAutoActivation());
    EXPECT_EQ(a.GetDistanceAutoActivationThresholdIn(), 7.0f);
    EXPECT_EQ(a.GetDistanceAutoActivationThresholdOut(), 3.0f);
    EXPECT_TRUE(a.UseFrustumAutoActivation());
    // A missing argument, nil and false all have to switch a flag off. The three flags were turned
    // on above, so a call that did nothing would be noticed.
    Call("local O, a = object, __obj(1) O.enableDistanceClipping(a) O.enableDistanceActivation(a, nil) O.enableFrustumActivation(a, false)");
    EXPECT_FALSE(a.UseDistanceClipping() || a.UseDistanceAutoActivation() || a.UseFrustumAutoActivation());
}

// Re-parenting with and without the global placement kept
TEST_F(ObjectPackageTest, ReparentingKeepsTheGlobalOrTheParentPlacement)
{
    // The nil row shows that leaving out the third argument means the same as false: the
    // parent-space placement is kept and the object moves.
    const struct { const char *pKeep; bool bKeep; } aRows[] = { { "true", true }, { "false", false }, { "nil", false } };
    for (const auto &r : aRows)
    {
        SCOPED_TRACE(r.pKeep);
        // Each row makes its own pair in the same world, so the objects are 1 and 2 in the first
        // row, 3 and 4 in the second, 5 and 6 in the third.
        Object *p = o.Make(Object::kTypeDummy), *a = o.Make(Object::kTypeDummy);
        p->GetTransform().SetTranslation(Vector3(10, 0, 0), Transform::kGlobalSpace);
        // A scale other than 1 makes the parent space differ from global space by more than an
        // offset, so a conversion that only subtracts the position would fail.
        p->GetTransform().SetScale(Vector3(2, 2, 2));
        a->GetTransform().SetTranslation(Vector3(1, 2, 3), Transform::kGlobalSpace);
        std::string sP, sA;
        // Turns the two pointers into the numbers __obj takes, adding 1 because At counts from 0.
        for (size_t i = 0; o.At(i); ++i) { if (o.At(i) == p) sP = std::to_string(i + 1); if (o.At(i) == a) sA = std::to_string(i + 1); }
        Call("object.setParent(__obj(" + sA + "), __obj(" + sP + "), " + r.pKeep + ")");
        // Stops the test on failure, as the parent-space values below mean nothing without the
        // parent.
        ASSERT_EQ(a->GetParent(), p);
        if (r.bKeep)
        {
            ExpectNear(a->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(1, 2, 3), "global kept");
            // The offset from the parent divided by its scale: (1 - 10) / 2 = -4.5, 2 / 2 = 1 and
            // 3 / 2 = 1.5.
            ExpectNear(a->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(-4.5f, 1, 1.5f), "parent recomputed");
        }
        else
        {
            // Before it had a parent the object stood at (1, 2, 3), and those same numbers are now
            // read relative to the parent.
            ExpectNear(a->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(1, 2, 3), "parent kept");
            // The parent's position plus its scale times the kept values: 10 + 2 * 1 = 12, 2 * 2 =
            // 4, 2 * 3 = 6.
            ExpectNear(a->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(12, 4, 6), "moves with the parent");
        }
        // Must hold in both modes, even where the object has not moved in global space.
        EXPECT_FALSE(a->AreBoundingVolumesUpToDate());
        // Detaches with the global placement kept in all rows, so the position checked afterwards
        // depends only on how the object was attached.
        Call("object.setParent(__obj(" + sA + "), nil, true)");
        EXPECT_EQ(a->GetParent(), nullptr);
        // The parent was made as a dummy and got its group only through the child, so losing the
        // only child takes the group away again.
        EXPECT_FALSE(p->IsKindOf(Object::kTypeGroup));
        ExpectNear(a->GetTransform().GetTranslation(Transform::kGlobalSpace),
                   r.bKeep ? Vector3(1, 2, 3) : Vector3(12, 4, 6), "leaves with its global placement");
    }
}

// Every setter and rotation form in the three spaces on a child of a turned, scaled parent, with
// and without inherited rotation, against the same Transform calls made directly on a twin
TEST_F(ObjectPackageTest, SettersMatchTheTransformInEverySpace)
{
    namespace C = ScriptAPIConversions;
    // The call text uses two Lua locals, c for the object and S for the space, which the loop puts
    // in front. iKind picks the matching Transform call in the switch, with v and q as its
    // arguments. The factors of kinds 6 and 7 are fixed there at 0.25 and 0.5, so a new row of
    // those kinds must use the same factor in its text. rotateToYPR passes 2, which is clamped to
    // 1, and therefore has kind 8, a plain SetRotation.
    const struct { const char *pName; const char *pCall; int iKind; Vector3 v; Quaternion q; } aRows[] = {
        { "setTranslation",     "setTranslation(c, 1, 2, 3, S)",            0, Vector3(1, 2, 3), { } },
        { "translate",          "translate(c, 1, 2, 3, S)",                 1, Vector3(1, 2, 3), { } },
        { "setRotation",        "setRotation(c, 10, 20, 30, S)",            2, { }, C::RotationFromEuler(10, 20, 30) },
        { "setRotationYPR",     "setRotationYPR(c, 10, 20, 30, S)",         2, { }, C::RotationFromYawPitchRoll(10, 20, 30) },
        { "setRotationAxisAngle", "setRotationAxisAngle(c, 0, 1, 1, 40, S)", 2, { }, C::RotationFromAxisAngle(0, 1, 1, 40) },
        { "setRotationQuaternion", "setRotationQuaternion(c, 0.1, 0.2, 0.3, 0.9, S)", 2, { }, C::RotationFromQuaternion(0.1f, 0.2f, 0.3f, 0.9f) },
        { "rotate",             "rotate(c, 10, 20, 30, S)",                 3, { }, C::RotationFromEuler(10, 20, 30) },
        { "rotateYPR",          "rotateYPR(c, 10, 20, 30, S)",              3, { }, C::RotationFromYawPitchRoll(10, 20, 30) },
        { "rotateAxisAngle",    "rotateAxisAngle(c, 1, 0, 0, 40, S)",       3, { }, C::RotationFromAxisAngle(1, 0, 0, 40) },
        { "rotateQuaternion",   "rotateQuaternion(c, 0, 0.5, 0, 0.8, S)",   3, { }, C::RotationFromQuaternion(0, 0.5f, 0, 0.8f) },
        { "rotateAround",       "rotateAround(c, 1, 2, 3, 0, 90, 0, S)",    4, Vector3(1, 2, 3), C::RotationFromEuler(0, 90, 0) },
        { "rotateAroundTo",     "rotateAroundTo(c, 1, 2, 3, 0, 90, 0, S, 0)", 4, Vector3(1, 2, 3), C::RotationFromEuler(0, 90, 0) },
        { "lookAt",             "lookAt(c, 5, 6, 7, S, 1)",                 5, Vector3(5, 6, 7), { } },
        { "translateTo",        "translateTo(c, 4, 5, 6, S, 0.25)",         6, Vector3(4, 5, 6), { } },
        { "rotateTo",           "rotateTo(c, 10, 20, 30, S, 0.5)",          7, { }, C::RotationFromEuler(10, 20, 30) },
        { "rotateToYPR",        "rotateToYPR(c, 10, 20, 30, S, 2)",         8, { }, C::RotationFromYawPitchRoll(10, 20, 30) },
        { "rotateToAxisAngle",  "rotateToAxisAngle(c, 0, 0, 1, 40, S, 0.5)", 7, { }, C::RotationFromAxisAngle(0, 0, 1, 40) },
        { "rotateToQuaternion", "rotateToQuaternion(c, 0, 0, 1, 1, S, 0.5)", 7, { }, C::RotationFromQuaternion(0, 0, 1, 1) },
    };
    // Runs 2 * 4 * 18 = 144 combinations in one world. Space 7 is none of the three named spaces;
    // it goes unchanged to both sides, so the script call must treat an unknown space just as
    // Transform does.
    for (const bool bInherits : { true, false })
        for (uint32_t iSpace : { 0u, 1u, 2u, 7u })
            for (const auto &r : aRows)
            {
                SCOPED_TRACE(std::string(r.pName) + " space " + std::to_string(iSpace) + (bInherits ? " inherited" : " not inherited"));
                // The first index picks the pair, the second the parent (0) or the child (1). The
                // script moves the child of pair 0 and direct C++ calls move the child of pair 1,
                // so the test needs no precomputed numbers.
                Object *aPair[2][2];
                for (auto &pair : aPair)
                {
                    Object *p = o.Make(Object::kTypeDummy), *c = o.Make(Object::kTypeDummy);
                    p->GetTransform().SetTranslation(Vector3(3, -2, 1), Transform::kGlobalSpace);
                    p->GetTransform().SetRotation(C::RotationFromEuler(30, 45, 60), Transform::kGlobalSpace);
                    // Together with the turn above, an uneven scale makes global, parent and local
                    // space give different results, so a mixed-up space can't pass unnoticed.
                    p->GetTransform().SetScale(Vector3(2, 3, 0.5f));
                    // The parent is made as a dummy and has no group yet; it needs one before a
                    // child can be added through it.
                    p->CreateGroupAttributes();
                    p->GetGroupAttributes()->AddSubObject(c, false);
                    // Placed after linking, because values in parent space should be relative to
                    // this parent. It also overrides whatever position the linking left.
                    c->GetTransform().SetTranslation(Vector3(1, 1, 1), Transform::kParentSpace);
                    c->GetTransform().SetRotation(C::RotationFromEuler(5, 10, 15), Transform::kParentSpace);
                    // Scale goes first, in the order the script option requires:
                    // ChainRuleOfInheritance shows that rotation can't be switched off while scale
                    // is still inherited.
                    if (!bInherits) { c->GetTransform().SetInheritsScale(false); c->GetTransform().SetInheritsRotation(false); }
                    pair[0] = p; pair[1] = c;
                }
                Object *c = aPair[0][1];
                Transform &t = aPair[1][1]->GetTransform();
                std::string sIndex;
                // Finds the script number of the child in the first pair. The list grows by four
                // objects per combination, so the number has to be looked up each time.
                for (size_t i = 0; o.At(i); ++i) if (o.At(i) == c) sIndex = std::to_string(i + 1);
                // The first combination gives "local S = 0 local c = __obj(2)
                // object.setTranslation(c, 1, 2, 3, S)".
                std::string sCall = std::string("local S = ") + std::to_string(iSpace) + " local c = __obj(" + sIndex + ") object." + r.pCall;
                // These functions return nothing, so the text must be empty. Anything else ends
                // the test before the twin is compared with an object the script may not have
                // moved.
                ASSERT_EQ(Call(sCall), "");
                switch (r.iKind)
                {
                    case 0: t.SetTranslation(r.v, iSpace); break;
                    case 1: t.Translate(r.v, iSpace); break;
                    case 2: t.SetRotation(r.q, iSpace); break;
                    case 3: t.Rotate(r.q, iSpace); break;
                    case 4: t.RotateAround(r.v, r.q, iSpace); break;
                    // lookAt takes no up vector from the script, so the expected call supplies the
                    // Y axis, with factor 1 for the full turn.
                    case 5: t.Target(r.v, Vector3(0, 1, 0), 1.0f, iSpace); break;
                    // Starts from the twin's current position in the same space. In parent space a
                    // quarter of the way from (1, 1, 1) to (4, 5, 6) is (1.75, 2, 2.25).
                    case 6: t.InterpolateTranslation(t.GetTranslation(iSpace), r.v, iSpace, 0.25f); break;
                    // Has to read the current rotation in the space of the call, as half of the
                    // way from a global start and from a parent-space start lead to different
                    // rotations.
                    case 7: { Quaternion q; q.Slerp(t.GetRotation(iSpace), r.q, 0.5f); t.SetRotation(q, iSpace); break; }
                    case 8: t.SetRotation(r.q, iSpace); break;
                }
                const Transform &s = c->GetTransform();
                // Compares in global and parent space whatever space the call used. With
                // inheritance switched off the two are linked differently, so agreeing in one does
                // not prove the other.
                for (uint32_t k : { 0u, 1u })
                {
                    ExpectNear(s.GetTranslation(k), t.GetTranslation(k), "translation");
                    ExpectSameRotation(s.GetRotation(k), t.GetRotation(k), "rotation");
                }
                EXPECT_FALSE(c->AreBoundingVolumesUpToDate());
            }
}

TEST_F(ObjectPackageTest, RotationFormsAndScales)
{
    namespace C = ScriptAPIConversions;
    Object *a = o.Make(Object::kTypeDummy);
    // A quaternion of length 2 along w must be brought to length 1, which gives the identity.
    Call("object.setRotationQuaternion(__obj(1), 0, 0, 0, 2)");
    ExpectSameRotation(a->GetTransform().GetRotation(Transform::kGlobalSpace), Quaternion(0, 0, 0, 1), "normalised");
    // Turns the object by 90 degrees first, so the identity read afterwards can only come from the
    // all-zero quaternion and not from an untouched start value.
    Call("object.setRotation(__obj(1), 0, 90, 0) object.setRotationQuaternion(__obj(1), 0, 0, 0, 0)");
    const Quaternion q = a->GetTransform().GetRotation(Transform::kParentSpace);
    // Compared exactly, since the fallback for a zero quaternion is the identity itself and not
    // the result of a division.
    EXPECT_EQ(q.x, 0.0f); EXPECT_EQ(q.y, 0.0f); EXPECT_EQ(q.z, 0.0f); EXPECT_EQ(q.w, 1.0f);
    // In Lua 0/0 is NaN. One such component must not spread to w when the quaternion is
    // normalised.
    Call("object.setRotationQuaternion(__obj(1), 0/0, 0, 0, 1)");
    EXPECT_FALSE(std::isnan(a->GetTransform().GetRotation(Transform::kParentSpace).w));
    // Yaw 30 turns as the Euler form with -30 about Y
    Call("object.setRotationYPR(__obj(1), 30, 0, 0)");
    ExpectSameRotation(a->GetTransform().GetRotation(Transform::kGlobalSpace), C::RotationFromEuler(0, -30, 0), "yaw");
    // Scales are stored unchanged
    Call("object.setScale(__obj(1), 0, -2, 0)");
    // Zero and negative factors are kept as given, with no clamp to a smallest size and no
    // absolute value.
    ExpectNear(a->GetTransform().GetScale(), Vector3(0, -2, 0), "zero and negative");
    Call("object.setUniformScale(__obj(1), 3)");
    ExpectNear(a->GetTransform().GetScale(), Vector3(3, 3, 3), "uniform");
    // Orbit: a quarter turn about Y around the origin keeps the orientation
    a->GetTransform().SetTranslation(Vector3(1, 0, 0), Transform::kGlobalSpace);
    // Clears the rotation left by the yaw call, so that the identity can serve as the reference
    // for the unchanged orientation.
    a->GetTransform().ResetRotation(Transform::kGlobalSpace);
    Call("object.rotateAround(__obj(1), 0, 0, 0, 0, 90, 0, object.kGlobalSpace)");
    const Vector3 v = a->GetTransform().GetTranslation(Transform::kGlobalSpace);
    // Distance 1 in the XZ plane together with x near 0 leaves (0, 0, 1) or (0, 0, -1). The check
    // therefore proves a quarter turn but not its direction.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), 1.0f, 1e-5f);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    ExpectSameRotation(a->GetTransform().GetRotation(Transform::kGlobalSpace), Quaternion(0, 0, 0, 1), "orientation kept");
}

TEST_F(ObjectPackageTest, InterpolationFactorsAndTheDeprecatedForms)
{
    Object *a = o.Make(Object::kTypeDummy);
    // Expected x after moving from 0 towards 10: factor 0.5 gives 5 and 3 is clamped to 1, giving
    // 10. A negative factor, NaN and nil all count as 0 and leave the object where it was.
    const struct { const char *pFactor; float fX; } aRows[] = { { "0.5", 5 }, { "3", 10 }, { "-1", 0 }, { "0/0", 0 }, { "nil", 0 } };
    for (const auto &r : aRows)
    {
        // Puts the object back at the origin, as translateTo starts from the current position and
        // the rows would otherwise build on each other.
        a->GetTransform().SetTranslation(Vector3(0, 0, 0), Transform::kGlobalSpace);
        Call(std::string("object.translateTo(__obj(1), 10, 0, 0, object.kGlobalSpace, ") + r.pFactor + ")");
        ExpectNear(a->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(r.fX, 0, 0), r.pFactor);
    }
    // By position: start 2..4, ignored 5, end 6..8, space 9, factor 10
    Call("object.interpolateTranslation(__obj(1), 0, 0, 0, 99, 10, 20, 30, 0, 0.5)");
    ExpectNear(a->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(5, 10, 15), "deprecated translation");
    // Factor 1 reaches the end rotation, so the result must be the 90 degrees about Y alone,
    // without a trace of the ignored 99.
    Call("object.interpolateRotation(__obj(1), 0, 0, 0, 99, 0, 90, 0, 0, 1)");
    ExpectSameRotation(a->GetTransform().GetRotation(Transform::kGlobalSpace), ScriptAPIConversions::RotationFromEuler(0, 90, 0), "deprecated rotation");
    // lookAt: a negative factor does nothing, 1 turns fully towards the point
    a->GetTransform().SetTranslation(Vector3(0, 0, 0), Transform::kGlobalSpace);
    a->GetTransform().ResetRotation(Transform::kGlobalSpace);
    Call("object.lookAt(__obj(1), 10, 0, 0, object.kGlobalSpace, -1)");
    // With no rotation an object faces along negative Z, so this is also the direction of an
    // object that has not been turned.
    ExpectNear(a->GetTransform().GetDirection(Transform::kGlobalSpace), Vector3(0, 0, -1), "negative factor");
    Call("object.lookAt(__obj(1), 10, 0, 0, object.kGlobalSpace, 1)");
    ExpectNear(a->GetTransform().GetDirection(Transform::kGlobalSpace), Vector3(1, 0, 0), "full turn");
    // match* in local space changes nothing
    Object *b = o.Make(Object::kTypeDummy);
    b->GetTransform().SetTranslation(Vector3(7, 8, 9), Transform::kGlobalSpace);
    Call("object.matchTranslation(__obj(1), __obj(2), object.kLocalSpace) object.matchRotation(__obj(1), __obj(2), object.kLocalSpace)");
    // Had matchRotation copied the other rotation, the direction would be back at (0, 0, -1). The
    // position is looked at only after the global call below.
    ExpectNear(a->GetTransform().GetDirection(Transform::kGlobalSpace), Vector3(1, 0, 0), "match in local space");
    Call("object.matchTranslation(__obj(1), __obj(2), object.kGlobalSpace)");
    ExpectNear(a->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(7, 8, 9), "match in global space");
}

TEST_F(ObjectPackageTest, JointBindingFindsTheJointOfTheParentsSkeleton)
{
    GFXSkeleton *pSkeleton = nullptr;
    // Stops the test if creation fails, because the pointer is used right away to add the joints.
    ASSERT_TRUE(GFXSkeleton::Create(&pSkeleton));
    pSkeleton->AddEmptyJoint(String("root"));
    pSkeleton->AddEmptyJoint(String("hand"));
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    m->SetSkeleton(pSkeleton);
    // Gives up the test's own reference once the mesh has the skeleton. The lookups below still
    // find the joint through the mesh, and pSkeleton is not used again.
    pSkeleton->Release();
    // The order matters: the parent becomes __obj(1) and the child __obj(2) in the scripts. The
    // parent must be a shape, as the mesh is reached through its shape attributes.
    Object *pParent = o.Make(Object::kTypeShape), *pChild = o.Make(Object::kTypeDummy);
    ASSERT_TRUE(pParent->GetShapeAttributes()->CreateMeshInstance(m.get()));
    EXPECT_EQ(Call("return object.bindTransformToParentSkeletonJoint(__obj(2), 'hand')"), "false");     // no parent yet
    // Both calls run with the same skinned parent, so the name alone decides: 'foot' is not a
    // joint of the skeleton and is refused, 'hand' is one and is bound.
    EXPECT_EQ(Call("object.setParent(__obj(2), __obj(1), true) return object.bindTransformToParentSkeletonJoint(__obj(2), 'foot'), "
                   "object.bindTransformToParentSkeletonJoint(__obj(2), 'hand')"), "false, true");
    // The object stores a key computed from the joint's name, so the test computes the same key
    // instead of expecting the joint's index.
    EXPECT_EQ(pChild->GetLinkedParentSkeletonJoint(), GFXSkeleton::ComputeJointKey(String("hand")));
    Call("object.unbindTransformFromParentSkeletonJoint(__obj(2))");
    // An unbound object holds this marker value, which is how the absence of a link is told from a
    // real joint key.
    EXPECT_EQ(pChild->GetLinkedParentSkeletonJoint(), Object::kNoSkeletonJoint);
    Call("object.setParent(__obj(2), nil, true)");
}

// Calls the conversion functions directly, with no world or script, to pin the edge values that
// the script tests reach only through their effects.
TEST(ScriptAPIConversionsTest, FactorsAndColours)
{
    namespace C = ScriptAPIConversions;
    // NaN needs its own check, as comparisons with it are false and a clamp made of plain
    // comparisons could let it through.
    EXPECT_EQ(C::ClampFactor(std::nanf("")), 0.0f);
    EXPECT_EQ(C::ClampFactor(-0.5f), 0.0f);
    EXPECT_EQ(C::ClampFactor(0.25f), 0.25f);
    EXPECT_EQ(C::ClampFactor(7.0f), 1.0f);
    const GFXColor c = C::ColorFromComponents(1.0f, 0.5f, -1.0f, 2.0f);
    // The components are clamped to 0..1, scaled to 255 and packed with red in the top byte. 1.0
    // gives FF, 0.5 gives 127.5, which is cut to 7F and not rounded up to 80, -1.0 gives 00, and
    // 2.0 gives FF for alpha.
    EXPECT_EQ(c.GetR8G8B8A8(), 0xFF7F00FFu);
    EXPECT_EQ(C::ComponentFromByte(255), 1.0f);
    // Tests both sides of the limit: only a quaternion of practically no length may become the
    // identity. The second has a squared length of just 1e-8 and must still be scaled up to length
    // 1.
    const Quaternion z = C::RotationFromQuaternion(0, 0, 0, 0), t = C::RotationFromQuaternion(1e-4f, 0, 0, 0);
    EXPECT_EQ(z.w, 1.0f);
    EXPECT_NEAR(t.SqrMagnitude(), 1.0f, 1e-5f);
}

} // namespace
