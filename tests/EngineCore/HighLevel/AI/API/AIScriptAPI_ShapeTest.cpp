// Package "shape" through the Lua harness. Objects (support/ObjectScriptCase.h, in order): 1 a
// skinned shape of two subsets over the chain Root -> Mid -> Tip (support/ShapeFixtures.h), 2 a shape
// without mesh instance, 3 a plain object, 4 a second skinned shape, 5 a shape whose mesh has no
// skeleton.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXBufferBackEnd.h"
#include "support/ObjectScriptCase.h"
#include "support/ShapeFixtures.h"

#include <lua.hpp>

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Drives package "shape" from two sides over the same five objects: Lua chunks whose printed
// results are compared with expected text, and direct calls to the static functions of
// AIScriptAPI_Shape, after which the tests read reference counts, bounds flags and buffer bytes.
// The fixture builds the objects in Prepare, and scripts and C++ code then name them by their
// position, counted from 1, so the order of creation is part of the contract. Tests that start in
// Lua go on through At and InstanceOf to see what the script left behind. The test of the
// package's records stands apart: it needs no object and compares names, signatures, hidden flags
// and constants with tables written out by hand.
class ShapeScriptCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    // The order of the Make calls fixes the numbers used everywhere below: __obj(4) in a script
    // and At(4) in C++ both mean the fourth object made here. A new object belongs after the
    // fifth, and even then the clone link test must change, since it makes one more object and
    // calls it __obj(6).
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Prepare(w);
        // Lua cuts a call in the middle of an expression list down to its first result. Rows
        // therefore wrap getters with several results in __join, which turns them into one string:
        // a joint at (10, 3, 0) comes back as the single item "10, 3, 0" instead of just 10.
        lua_register(w.L(), "__join", Join);
        ShapeFixtures::MakeSkinnedShape(oObjects.Make(Object::kTypeShape));
        // Made with the shape type but given no mesh, so rows can tell a shape with nothing to
        // show from the plain object on the next line, which lacks the shape type altogether.
        oObjects.Make(Object::kTypeShape);
        oObjects.Make(0);
        ShapeFixtures::MakeSkinnedShape(oObjects.Make(Object::kTypeShape));
        // The false leaves the skeleton out. The object still answers mesh queries, while its
        // joint count is 0, its skeleton name is empty and writes to its joints must do nothing.
        // It is also the mesh on which frustum culling can be switched on, which skinned meshes
        // skip.
        ShapeFixtures::MakeSkinnedShape(oObjects.Make(Object::kTypeShape), false);
    }
    // __join(...): its arguments printed as the harness prints results, in one text
    static int Join( lua_State *L )
    {
        // Covers the stack from index 1 to the top, that is all the arguments, with the same
        // printing code the harness uses. An expected text can thus be written the same way inside
        // and outside a __join.
        const std::string s = VelmoTest::ScriptWorld::Canonical(L, 1, lua_gettop(L));
        // Lua makes its own copy of the bytes, so the local string may go away when the function
        // returns. Passing the length keeps the text whole even if it holds a zero byte.
        lua_pushlstring(L, s.data(), s.size());
        // One result: Lua takes the value on top of the stack, the joined text, and drops the
        // arguments still lying below it.
        return 1;
    }
    // Turns the scripts' count from 1 into the container's count from 0: At(1) reads index 0. The
    // argument must be at least 1, because 0 - 1 in size_t wraps to the largest value.
    Object *At( size_t i ) const                                   { return oObjects.At(i - 1); }
    // Asks the API again on each call rather than keeping a pointer, because a script run in
    // between may have given the object an instance or changed the mesh it shows. Tests that want
    // to compare before and after must save the mesh pointer themselves.
    GFXMeshInstance *InstanceOf( size_t i ) const                  { return AIScriptAPI_Shape::GetMeshInstance(At(i)); }
};

// Put in front of a row's chunk by literal concatenation, so the locals share its scope: a is the
// first skinned shape, e the shape without mesh instance, n the plain object, b the second skinned
// shape and u the shape without skeleton. A row may shadow them, as
// CurveColoursKeepTheOtherChannel does when it reuses b for blue.
#define SHAPES "local S = shape local a, e, n, b, u = __obj(1), __obj(2), __obj(3), __obj(4), __obj(5) "

// The fourth field of a row is the chunk and the fifth the text its results must print as, strings
// in double quotes. The last call of a return list keeps all its results and the earlier ones give
// one each, so JointGettersNeutralResults shows one nil for each of its first three calls and
// three for the last. Numbers lose their fraction and often their high bits: joint index 2.9 means
// 2, 256 means 0 and -255 means 1. Opacity 0.5 is stored as 127 of 255, hence 0.498039246.
const ScriptCase aCases[] = {
    // Mesh
    { "MeshQueries", "", 0,
      SHAPES "return S.getMeshSubsetCount(a), S.getMeshName(a), S.getMeshTriangleCount(a), S.getMeshVertexCount(a), "
             "S.getSkeletonName(a), S.getSkeletonJointCount(a), S.getSkeletonName(u), S.getSkeletonJointCount(u), S.getMeshOpacity(a)",
      "2, \"TwoSubsets\", 4, 12, \"Chain\", 3, \"\", 0, 1", "" },
    { "MeshNeutralResults", "", 0,
      SHAPES "local want, k = __join(0, 0, '', 0, 0, '', nil, 0, ''), 0 "
             "for _, h in ipairs({ e, n, false, -1, 2^32, 0/0, __handle(4), '1' }) do S.setMeshOpacity(h, 0.5) "
             "if __join(S.getMeshOpacity(h), S.getMeshSubsetCount(h), S.getMeshName(h), S.getMeshTriangleCount(h), "
             "S.getSkeletonJointCount(h), S.getSkeletonJointNameAt(h, 0), S.getMesh(h), S.getMeshVertexCount(h), S.getSkeletonName(h)) == want "
             "then k = k + 1 end end return k, S.getMeshOpacity(nil), S.getMeshName(), S.getMesh(nil)",
      "8, 0, \"\", nil", "" },
    { "OpacityIsAClampedByte", "", 0,
      SHAPES "S.setMeshOpacity(a, 0.5) local h = S.getMeshOpacity(a) S.setMeshOpacity(a, -3) local l = S.getMeshOpacity(a) "
             "S.setMeshOpacity(a, 7) local m = S.getMeshOpacity(a) S.setMeshOpacity(a, 0/0) return h, l, m, S.getMeshOpacity(a)",
      "0.498039246, 0, 1, 0", "" },
    { "JointNamesByLowByte", "", 0,
      SHAPES "return S.getSkeletonJointNameAt(a, 0), S.getSkeletonJointNameAt(a, 2.9), S.getSkeletonJointNameAt(a, 256), "
             "S.getSkeletonJointNameAt(a, 3), S.getSkeletonJointNameAt(a, -255), S.getSkeletonJointNameAt(a, -1), S.getSkeletonJointNameAt(u, 0)",
      "\"Tip\", \"Root\", \"Tip\", \"\", \"Mid\", \"\", \"\"", "" },
    { "RuntimeMeshCloneReplacesTheShownMesh", "", 0,
      SHAPES "local m = S.createRuntimeMesh(a, true) local g = S.getMesh(a) "
             "return m ~= nil, S.getMeshSubsetCount(a), S.getMeshName(a), S.getSkeletonJointCount(a), S.getMeshVertexCount(a), "
             "S.setMesh(b, m), S.getMeshName(b)",
      "true, 2, \"Temporary resource\", 3, 12, true, \"Temporary resource\"", "" },
    { "RuntimeMeshWithoutCloneIsEmpty", "", 0,
      SHAPES "local m = S.createRuntimeMesh(a, false) return S.getMeshSubsetCount(a), S.getSkeletonJointCount(a), S.getSkeletonName(a), "
             "S.getMeshName(a), S.createRuntimeMesh(a) ~= nil",
      "0, 0, \"\", \"Temporary resource\", true", "" },
    { "RuntimeMeshMakesAShape", "", 0,
      SHAPES "local k = object.isKindOf(n, 16) local m = S.createRuntimeMesh(n, true) local m2 = S.createRuntimeMesh(e, true) "
             "return k, object.isKindOf(n, 16), m ~= nil, S.getMeshSubsetCount(n), S.getMeshName(n), m2 ~= nil, S.getMeshName(e), "
             "S.createRuntimeMesh(nil, true), S.createRuntimeMesh(__handle(4), true)",
      "false, true, true, 0, \"Temporary resource\", true, \"Temporary resource\", nil, nil", "" },
    { "SetMeshChecksItsHandles", "", 0,
      SHAPES "local m = S.getMesh(a) local k = object.isKindOf(n, 16) "
             "return S.setMesh(a, m), S.getMeshName(a), S.setMesh(n, m), object.isKindOf(n, 16), S.getMeshSubsetCount(n), "
             "S.setMesh(e, m), S.getSkeletonJointCount(e), S.setMesh(a, __handle(15)), S.setMesh(a, __handle(2)), S.setMesh(a, nil), "
             "S.setMesh(nil, m), S.setMesh(a, 2^32), S.getMeshName(a), k",
      "true, \"TwoSubsets\", true, true, 2, true, 3, false, false, false, false, false, \"TwoSubsets\", false", "" },
    { "GetMeshOfAnInstanceWithoutMesh", "", 0,
      SHAPES "return S.getMesh(e), S.getMesh(a)",
      "nil, <h:16>", "" },
    // Skeleton joints
    { "JointTranslationsInEverySpace", "", 0,
      SHAPES "object.setTranslation(a, 10, 0, 0, object.kGlobalSpace) local t = {} "
             "for _, s in ipairs({ 0, 1, 2, 7, -1, 1.9, -0.5 }) do t[#t + 1] = __join(S.getSkeletonJointTranslation(a, 'Tip', s)) end "
             "return unpack(t)",
      "\"10, 3, 0\", \"10, 3, 0\", \"0, 3, 0\", \"0, 3, 0\", \"0, 3, 0\", \"10, 3, 0\", \"10, 3, 0\"", "" },
    { "JointGettersNeutralResults", "", 0,
      SHAPES "return S.getSkeletonJointTranslation(a, 'tip', 2), S.getSkeletonJointRotation(u, 'Tip', 2), S.getSkeletonJointXAxis(e, 'Tip', 2), "
             "S.getSkeletonJointParentJointName(a, 'Root'), S.getSkeletonJointParentJointName(a, 'Tip'), S.getSkeletonJointParentJointName(n, 'Tip'), "
             "S.getSkeletonJointZAxis(nil, 'Tip', 0)",
      "nil, nil, nil, \"\", \"Mid\", \"\", nil, nil, nil", "" },
    { "TranslationOverrideByFactor", "", 0,
      SHAPES "local function at() return __join(S.getSkeletonJointTranslation(a, 'Mid', 2)) end local t = {} "
             "for _, f in ipairs({ 1, 0.5, 1.7, -0.3, 0, 0/0 }) do S.overrideSkeletonJointTranslation(a, 'Mid', 4, 0, 0, 2, f) t[#t + 1] = at() end "
             "return unpack(t)",
      "\"4, 0, 0\", \"2, 1, 0\", \"4, 0, 0\", \"0, 2, 0\", \"0, 2, 0\", \"0, 2, 0\"", "" },
    { "RotationOverrides", "", 0,
      SHAPES "local function r(v) return math.floor(v * 1000 + 0.5) / 1000 end "
             "local function rot() local x, y, z = S.getSkeletonJointRotation(a, 'Mid', 2) return r(x) .. ' ' .. r(y) .. ' ' .. r(z) end "
             "local function ax() local x, y, z = S.getSkeletonJointXAxis(a, 'Mid', 2) return r(x) .. ' ' .. r(y) .. ' ' .. r(z) end "
             "S.overrideSkeletonJointRotation(a, 'Mid', 0, 90, 0, 2, 1) local e1, x1 = rot(), ax() "
             "S.overrideSkeletonJointRotationQuaternion(a, 'Mid', 0, 0, 0, 2, 2, 1) local e2 = rot() "
             "S.overrideSkeletonJointRotationQuaternion(a, 'Mid', 0, 0.7071068, 0, 0.7071068, 2, 1) local e3, x3 = rot(), ax() "
             "local x, y, z = S.getSkeletonJointYAxis(a, 'Mid', 2) local y3 = r(x) .. ' ' .. r(y) .. ' ' .. r(z) "
             "return e1, x1, e2, e3, x3, y3",
      "\"0 90 0\", \"0 0 -1\", \"0 0 0\", \"0 90 0\", \"0 0 -1\", \"0 1 0\"", "" },
    { "RuntimeTranslationMovesChildrenNotRoots", "", 0,
      SHAPES "S.setSkeletonJointTranslation(a, 'Root', 5, 0, 0) local r = __join(S.getSkeletonJointTranslation(a, 'Root', 2)) "
             "S.setSkeletonJointTranslation(a, 'Mid', 1, 0, 0) return r, __join(S.getSkeletonJointTranslation(a, 'Mid', 2)), "
             "__join(S.getSkeletonJointTranslation(a, 'Tip', 2))",
      "\"0, 1, 0\", \"1, 2, 0\", \"1, 3, 0\"", "" },
    { "ScaleInheritance", "", 0,
      SHAPES "local function at(j) return __join(S.getSkeletonJointTranslation(a, j, 2)) end "
             "S.setSkeletonJointCustomScale(a, 'Root', 2, 2, 2) local m1, t1 = at('Mid'), at('Tip') "
             "S.setSkeletonJointInheritsParentUniformScale(a, 'Mid', true) local t2 = at('Tip') "
             "S.setSkeletonJointInheritsParentUniformScale(a, 'Mid', false) S.setSkeletonJointUniformScale(a, 'Root', 3) local m3 = at('Mid') "
             "S.setSkeletonJointScale(b, 'Root', 3, 3, 3) "
             "return m1, t1, t2, m3, __join(S.getSkeletonJointTranslation(b, 'Mid', 2))",
      "\"0, 3, 0\", \"0, 4, 0\", \"0, 5, 0\", \"0, 4, 0\", \"0, 4, 0\"", "" },
    { "RuntimeRotationIsStoredOnly", "", 0,
      SHAPES "S.setSkeletonJointRotation(a, 'Mid', 0, 90, 0) return S.getSkeletonJointTranslation(a, 'Tip', 2)",
      "0, 3, 0", "" },
    { "WritersIgnoreMissingTargets", "", 0,
      SHAPES "for _, h in ipairs({ u, e, n, nil, __handle(4) }) do S.overrideSkeletonJointTranslation(h, 'Mid', 1, 1, 1, 2, 1) "
             "S.setSkeletonJointCustomScale(h, 'Mid', 2, 2, 2) S.setSkeletonJointInheritsParentUniformScale(h, 'Mid', true) end "
             "S.overrideSkeletonJointTranslation(a, 'Nope', 1, 1, 1, 2, 1) S.overrideSkeletonJointTranslation(a, nil, 1, 1, 1, 2, 1) "
             "S.overrideSkeletonJointTranslation(a, 42, 1, 1, 1, 2, 1) S.addSkeletonCloneModifier(a, u) S.addSkeletonCloneModifier(e, a) "
             "return S.getSkeletonJointTranslation(a, 'Mid', 2)",
      "0, 2, 0", "" },
    { "CloneLinkFollowsTheMaster", "", 0,
      SHAPES "S.addSkeletonCloneModifier(b, a) S.addSkeletonCloneModifier(b, a) S.overrideSkeletonJointTranslation(a, 'Mid', 4, 0, 0, 2, 1) "
             "return S.getSkeletonJointTranslation(b, 'Mid', 2)",
      "4, 0, 0", "" },
    // Masks, options, culling, materials
    { "LightMaskBitsUseTheLowFiveBits", "", 0,
      SHAPES "S.setMeshLightMaskBit(a, 3.9, true) S.setMeshLightMaskBit(a, 15, true) S.setMeshLightMaskBit(a, 20, true) "
             "local b0 = S.getMeshLightMaskBit(a, 0) S.setMeshLightMaskBit(a, 32, false) "
             "return b0, S.getMeshLightMaskBit(a, 0), S.getMeshLightMaskBit(a, 3), S.getMeshLightMaskBit(a, 35), S.getMeshLightMaskBit(a, 15), "
             "S.getMeshLightMaskBit(a, 20), S.getMeshLightMaskBit(a, -1), S.getMeshLightMaskBit(a, 0/0), S.getMeshLightMaskBit(e, 3), "
             "S.getMeshLightMaskBit(n, 0)",
      "true, false, true, true, true, false, false, false, false, false", "" },
    { "ProjectorMaskIsItsOwn", "", 0,
      SHAPES "S.setMeshProjectorMaskBit(a, 5, true) S.setMeshProjectorMaskBit(a, 0, false) "
             "return S.getMeshProjectorMaskBit(a, 5), S.getMeshProjectorMaskBit(a, 0), S.getMeshLightMaskBit(a, 5), S.getMeshLightMaskBit(a, 0), "
             "S.getMeshProjectorMaskBit(a, 37)",
      "true, false, false, true, true", "" },
    { "OptionsAreMasks", "", 0,
      SHAPES "S.setMeshOption(a, S.kMeshOptionStaticOccluder, true) local s, d = S.getMeshOption(a, S.kMeshOptionStaticOccluder), S.getMeshOption(a, 1) "
             "S.setMeshOption(a, S.kMeshOptionIgnoreShadowsWhenOccluded + S.kMeshOptionIgnoreShadowsWhenOutOfFrustum, true) "
             "local both = S.getMeshOption(a, 32) and S.getMeshOption(a, 64) S.setMeshOption(a, 36, false) "
             "return s, d, both, S.getMeshOption(a, 4), S.getMeshOption(a, 96), S.getMeshOption(a, 0x80000000), S.getMeshOption(e, 0xFFFFFFFF), "
             "S.getMeshOption(a, -1)",
      "true, false, true, false, true, false, false, true", "" },
    { "FrustumCullingSkipsSkinnedMeshes", "", 0,
      SHAPES "S.enableMeshFrustumCulling(a, true) S.enableMeshFrustumCulling(u, true) S.enableMeshFrustumCulling(e, true) return 1",
      "1", "" },
    { "CompareMaterialWithoutMaterials", "", 0,
      SHAPES "return S.compareMeshSubsetMaterial(a, 0, ''), S.compareMeshSubsetMaterial(a, 0, nil), S.compareMeshSubsetMaterial(n, 0, 'x')",
      "false, false, false", "" },
    // Curves
    { "AddCurveMakesAShape", "", 0,
      SHAPES "local k = object.isKindOf(n, 16) local ok = S.addCurve(n, S.kCurveTypePolyLine) "
             "return k, ok, object.isKindOf(n, 16), S.getCurveCount(n), S.getMeshSubsetCount(n), S.getMesh(n), S.addCurve(nil, 0), S.addCurve(__handle(4), 0)",
      "false, true, true, 1, 0, nil, false, false", "" },
    { "NewCurveDefaults", "", 0,
      SHAPES "S.addCurve(e, 7) return __join(S.getCurveStartColor(e, 0)), __join(S.getCurveEndColor(e, 0)), __join(S.evaluateCurve(e, 0, 0.5)), "
             "S.getCurveLength(e, 0), S.getCurvePointCount(e, 0)",
      "\"1, 1, 1\", \"1, 1, 1\", \"0, 0, 0, 1, 1, 1, 1\", 0, 0", "" },
    { "CurveIndexesPastTheCount", "", 0,
      SHAPES "S.addCurve(e, 0) S.addCurvePoint(e, 0, 1, 2, 3) S.addCurvePoint(e, 1, 1, 1, 1) S.setCurvePoint(e, 0, 1, 9, 9, 9) "
             "return S.getCurvePointCount(e, 1), __join(S.getCurvePoint(e, 0, 1)), __join(S.getCurvePoint(e, 0, 0)), S.getCurvePointCount(e, -1), "
             "__join(S.getCurveStartColor(e, 1)), S.evaluateCurve(e, 1, 0.5)",
      "0, \"0, 0, 0\", \"1, 2, 3\", 0, \"0, 0, 0\", 0, 0, 0, 0, 0, 0, 0", "" },
    { "RemovingTheOnlyCurve", "", 0,
      SHAPES "S.addCurve(e, 0) S.addCurvePoint(e, 0, 1, 0, 0) S.removeCurve(e, 1) local c = S.getCurveCount(e) S.removeCurve(e, 0) "
             "return c, S.getCurveCount(e), S.evaluateCurve(e, 0, 0.5)",
      "1, 0, 0, 0, 0, 0, 0, 0, 0", "" },
    { "CurveTypeKeepsItsLowByte", "", 0,
      SHAPES "S.addCurve(e, 2.9) S.addCurve(e, 7) S.addCurve(e, 257) return S.getCurveCount(e), S.addCurve(e, 0/0), S.addCurve(e, -1)",
      "3, true, true", "" },
    { "CurveColoursKeepTheOtherChannel", "", 0,
      SHAPES "S.addCurve(e, 0) S.setCurveStartOpacity(e, 0, 0.2) S.setCurveStartColor(e, 0, 2, -1, 0.5) S.setCurveEndColor(e, 0, 0, 0, 0) "
             "S.setCurveEndOpacity(e, 0, 0) local x, y, z, r, g, b, al = S.evaluateCurve(e, 0, 0) "
             "return __join(S.getCurveStartColor(e, 0)), al, __join(S.getCurveEndColor(e, 0)), select(7, S.evaluateCurve(e, 0, 1))",
      "\"1, 0, 0.498039246\", 0.200000018, \"0, 0, 0\", 0", "" },
    { "TwoPointCurveIsStraight", "", 0,
      SHAPES "S.addCurve(e, S.kCurveTypeBezier) S.addCurvePoint(e, 0, 0, 0, 0) S.addCurvePoint(e, 0, 4, 8, 0) S.setCurveEndColor(e, 0, 0, 0, 0) "
             "return __join(S.evaluateCurve(e, 0, 0.25)), __join(S.evaluateCurve(e, 0, 3)), math.floor(S.getCurveLength(e, 0) * 1e4 + 0.5)",
      "\"1, 2, 0, 0.75, 0.75, 0.75, 1\", \"4, 8, 0, 0, 0, 0, 1\", 89443", "" },
    { "PolylineByArcLength", "", 0,
      SHAPES "S.addCurve(e, S.kCurveTypePolyLine) for _, p in ipairs({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 3, 0 } }) do S.addCurvePoint(e, 0, p[1], p[2], p[3]) end "
             "local x, y, z = S.evaluateCurve(e, 0, 0.5) local x0, y0, z0 = S.evaluateCurve(e, 0, 0/0) "
             "return S.getCurveLength(e, 0), math.abs(x - 1) < 1e-6, math.abs(y - 1) < 1e-6, z, x0, y0, z0, S.getCurvePoint(e, 0, 2)",
      "4, true, true, 0, 0, 0, 0, 1, 3, 0", "" },
    { "SmoothCurvesOverCollinearPoints", "", 0,
      SHAPES "for k = 0, 3 do S.addCurve(e, k) for i = 0, 3 do S.addCurvePoint(e, k, i, 0, 0) end end "
             "return S.getCurveLength(e, 0), S.getCurveLength(e, 1), S.getCurveLength(e, 3), S.evaluateCurve(e, 1, 0.5)",
      "3, 3, 3, 1.5, 0, 0, 1, 1, 1, 1", "" },
    { "PointEditsInvalidateTheLength", "", 0,
      SHAPES "S.addCurve(e, 0) S.addCurvePoint(e, 0, 0, 0, 0) S.addCurvePoint(e, 0, 1, 0, 0) local l1 = S.getCurveLength(e, 0) "
             "S.setCurvePoint(e, 0, 1, 3, 0, 0) local l2 = S.getCurveLength(e, 0) S.addCurvePoint(e, 0, 3, 4, 0) local l3 = S.getCurveLength(e, 0) "
             "S.removeCurvePoint(e, 0, 0) S.removeCurvePoint(e, 0, 7) return l1, l2, l3, S.getCurveLength(e, 0), S.getCurvePointCount(e, 0)",
      "1, 3, 7, 4, 2", "" },
    // Vertex colours
    { "VertexColourRoundTrip", "", 0,
      SHAPES "local ok = S.createMeshSubsetVertexColorBuffer(a, 1) local l = S.lockMeshSubsetVertexColorBuffer(a, 1, S.kLockModeReadWrite) "
             "S.setMeshSubsetVertexColor(a, 1, 0, 255, 128, 0, 255) S.setMeshSubsetVertexColor(a, 1, 3, 256, -1, 127.9, 0/0) "
             "local r = { S.getMeshSubsetVertexColor(a, 1, 0) } local q = { S.getMeshSubsetVertexColor(a, 1, 3) } "
             "local z = { S.getMeshSubsetVertexColor(a, 1, 1) } local past = { S.getMeshSubsetVertexColor(a, 1, 4) } S.unlockMeshSubsetVertexColorBuffer(a, 1) "
             "return ok, l, S.getMeshSubsetVertexColorCount(a, 1), __join(unpack(r)), __join(unpack(q)), __join(unpack(z)), #past, "
             "S.getMeshSubsetVertexColor(a, 1, 0)",
      "true, true, 4, \"255, 128, 0, 255\", \"0, 255, 127, 0\", \"0, 0, 0, 0\", 0, nil, nil, nil, nil", "" },
    { "VertexColourBuffersNeedASubset", "", 0,
      SHAPES "return S.createMeshSubsetVertexColorBuffer(a, 2), S.createMeshSubsetVertexColorBuffer(a, -1), S.createMeshSubsetVertexColorBuffer(e, 0), "
             "S.createMeshSubsetVertexColorBuffer(n, 0), S.lockMeshSubsetVertexColorBuffer(a, 0, 2), S.getMeshSubsetVertexColorCount(a, 0), "
             "S.isMeshSubsetVertexColorBufferDynamic(a, 0), S.computeMeshSubsetVertexColors(a, 0), S.computeMeshSubsetVertexColors(nil, 0)",
      "false, false, false, false, false, 0, false, false, false", "" },
    { "VertexColourBufferReplacedAndDestroyed", "", 0,
      SHAPES "S.createMeshSubsetVertexColorBuffer(a, 0) S.lockMeshSubsetVertexColorBuffer(a, 0, 2) S.setMeshSubsetVertexColor(a, 0, 7, 1, 2, 3, 4) "
             "S.unlockMeshSubsetVertexColorBuffer(a, 0) S.createMeshSubsetVertexColorBuffer(a, 0) S.lockMeshSubsetVertexColorBuffer(a, 0, 1) "
             "local c = __join(S.getMeshSubsetVertexColor(a, 0, 7)) S.unlockMeshSubsetVertexColorBuffer(a, 0) "
             "local n8 = S.getMeshSubsetVertexColorCount(a, 0) S.destroyMeshSubsetVertexColorBuffer(a, 0) "
             "return c, n8, S.getMeshSubsetVertexColorCount(a, 0), S.lockMeshSubsetVertexColorBuffer(a, 0, 2)",
      "\"0, 0, 0, 0\", 8, 0, false", "" },
    { "VertexColourUsage", "", 0,
      SHAPES "S.createMeshSubsetVertexColorBuffer(a, 0) local s = S.isMeshSubsetVertexColorBufferDynamic(a, 0) "
             "S.setMeshSubsetVertexColorBufferDynamic(a, 0, true) local d = S.isMeshSubsetVertexColorBufferDynamic(a, 0) "
             "S.setMeshSubsetVertexColorBufferDynamic(a, 0, true) S.setMeshSubsetVertexColorBufferDynamic(a, 0, nil) "
             "return s, d, S.isMeshSubsetVertexColorBufferDynamic(a, 0)",
      "false, true, false", "" },
    { "ComputeNeedsAPreLitMaterial", "", 0,
      SHAPES "S.createMeshSubsetVertexColorBuffer(a, 0) return S.computeMeshSubsetVertexColors(a, 0), S.computeMeshSubsetVertexColors(a, 1)",
      "false, false", "" },
    // Hostile arguments
    { "HostileArgumentsAreNeutral", "", 0,
      SHAPES "local t = {} for _, v in ipairs({ -1, 2^32, 0/0, 1e30 }) do "
             "t[#t + 1] = __join(S.getCurvePointCount(a, v), S.getMeshLightMaskBit(e, v), S.getMeshSubsetVertexColorCount(a, v), "
             "S.lockMeshSubsetVertexColorBuffer(a, v, 2), S.getCurveLength(a, v)) end return unpack(t)",
      "\"0, false, 0, false, 0\", \"0, false, 0, false, 0\", \"0, false, 0, false, 0\", \"0, false, 0, false, 0\"", "" },
};

// Some expected texts above come from arithmetic. In ScaleInheritance, Root stands at height 1 and
// its scale of 2 doubles the step to Mid, giving 1 + 2 = 3; Tip follows at 3 + 1 = 4, or at 3 + 2
// = 5 once Mid inherits the scale. In PolylineByArcLength the segments measure 1 and 3, so factor
// 0.5 means 2 of 4 units, one unit into the second segment: (1, 1, 0). In TwoPointCurveIsStraight
// the length is the root of 16 + 64, about 8.94427, which rounds to 89443 after scaling by 1e4.
VELMO_SCRIPT_CASES(ShapeScriptCaseTest, Shape, aCases)

// The records, transcribed from the package's table -------------------------------------------------

// The function list as written for the package, names in record order, "(hidden)" after hidden ones
const char *const pTableList =
    "setMeshOpacity, getMeshOpacity, getMeshSubsetCount, setMeshSubsetMaterial, "
    "getMeshSubsetMaterialName, setMeshMaterial, compareMeshSubsetMaterial, enableMeshFrustumCulling, "
    "overrideMeshSubsetMaterialEmissive, overrideMeshSubsetMaterialAmbient, "
    "overrideMeshSubsetMaterialDiffuse, overrideMeshSubsetMaterialSpecular, "
    "overrideMeshSubsetMaterialFresnel (hidden), overrideMeshSubsetMaterialShininess, "
    "overrideMeshSubsetMaterialOpacity, overrideMeshSubsetMaterialOpacityThreshold, "
    "overrideMeshSubsetMaterialEffectIntensity, getMeshSubsetMaterialEmissiveOverride, "
    "getMeshSubsetMaterialAmbientOverride, getMeshSubsetMaterialDiffuseOverride, "
    "getMeshSubsetMaterialSpecularOverride, getMeshSubsetMaterialFresnelOverride (hidden), "
    "getMeshSubsetMaterialShininessOverride, getMeshSubsetMaterialOpacityOverride, "
    "getMeshSubsetMaterialOpacityThresholdOverride, getMeshSubsetMaterialEffectIntensityOverride, "
    "overrideMeshMaterialEmissive, overrideMeshMaterialAmbient, overrideMeshMaterialDiffuse, "
    "overrideMeshMaterialSpecular, overrideMeshMaterialFresnel (hidden), "
    "overrideMeshSubsetMaterialEffectMap0, overrideMeshMaterialEffectMap0, "
    "overrideMeshSubsetMaterialEffectMap1, overrideMeshMaterialEffectMap1, "
    "overrideMeshSubsetMaterialNormalMap, overrideMeshMaterialNormalMap, "
    "overrideMeshSubsetMaterialSpecularMap, overrideMeshMaterialSpecularMap, "
    "getMeshSubsetMaterialEffectMap0Override, getMeshSubsetMaterialEffectMap1Override, "
    "getMeshSubsetMaterialNormalMapOverride, getMeshSubsetMaterialSpecularMapOverride, "
    "getMeshSubsetMaterialEffectMap0, getMeshSubsetMaterialEffectMap1, getMeshSubsetMaterialNormalMap, "
    "getMeshSubsetMaterialSpecularMap, setMeshSubsetMaterialEffectMap0AdditionalUVOffset, "
    "setMeshSubsetMaterialEffectMap0AdditionalUVScale, "
    "setMeshSubsetMaterialEffectMap0AdditionalUVRotation, "
    "setMeshSubsetMaterialEffectMap1AdditionalUVOffset, "
    "setMeshSubsetMaterialEffectMap1AdditionalUVScale, "
    "setMeshSubsetMaterialEffectMap1AdditionalUVRotation, "
    "getMeshSubsetMaterialEffectMap0AdditionalUVOffset, "
    "getMeshSubsetMaterialEffectMap0AdditionalUVScale, "
    "getMeshSubsetMaterialEffectMap0AdditionalUVRotation, "
    "getMeshSubsetMaterialEffectMap1AdditionalUVOffset, "
    "getMeshSubsetMaterialEffectMap1AdditionalUVScale, "
    "getMeshSubsetMaterialEffectMap1AdditionalUVRotation, playMeshSubsetMaterialEffectMap0Movie, "
    "pauseMeshSubsetMaterialEffectMap0Movie, stopMeshSubsetMaterialEffectMap0Movie, "
    "getMeshSubsetMaterialEffectMap0MovieBufferingProgress, "
    "getMeshSubsetMaterialEffectMap0MoviePlaybackProgress, "
    "getMeshSubsetMaterialEffectMap0MoviePlaybackCursor, "
    "setMeshSubsetMaterialEffectMap0MovieTransparentColor, setMeshLightMaskBit, getMeshLightMaskBit, "
    "setMeshProjectorMaskBit, getMeshProjectorMaskBit, setMeshOption, getMeshOption, "
    "getMeshSubsetVertexColorCount, createMeshSubsetVertexColorBuffer, "
    "destroyMeshSubsetVertexColorBuffer, lockMeshSubsetVertexColorBuffer, "
    "unlockMeshSubsetVertexColorBuffer, setMeshSubsetVertexColor, getMeshSubsetVertexColor, "
    "setMeshSubsetVertexColorBufferDynamic, isMeshSubsetVertexColorBufferDynamic, "
    "computeMeshSubsetVertexColors, getMeshName, getMeshTriangleCount, getMeshVertexCount, "
    "getSkeletonName, getSkeletonJointCount, getSkeletonJointNameAt, createRuntimeMesh, getMesh, "
    "setMesh, overrideSkeletonJointTranslation, overrideSkeletonJointRotation, "
    "overrideSkeletonJointRotationQuaternion, setSkeletonJointCustomScale, getSkeletonJointTranslation, "
    "getSkeletonJointRotation, getSkeletonJointXAxis, getSkeletonJointYAxis, getSkeletonJointZAxis, "
    "getSkeletonJointParentJointName, setSkeletonJointInheritsParentUniformScale, "
    "addSkeletonCloneModifier, addCurve, removeCurve, getCurveCount, addCurvePoint, removeCurvePoint, "
    "getCurvePointCount, getCurvePoint, setCurvePoint, setCurveStartColor, setCurveEndColor, "
    "setCurveStartOpacity, setCurveEndOpacity, getCurveStartColor, getCurveEndColor, evaluateCurve, "
    "getCurveLength, setSkeletonJointTranslation (hidden), setSkeletonJointRotation (hidden), "
    "setSkeletonJointUniformScale (hidden), setSkeletonJointScale (hidden), "
    "setMeshSubsetAdditionalEmissive (hidden), setMeshSubsetAdditionalAmbient (hidden), "
    "setMeshSubsetAdditionalDiffuse (hidden), setMeshAdditionalEmissive (hidden), "
    "setMeshAdditionalAmbient (hidden), setMeshAdditionalDiffuse (hidden)";

// One row per function: name, hidden flag, parameter names, result names. Rows are compared by
// index, so they must stand in the package's own order, and a function added to the package needs
// its row here and its name in pTableList at the same position. The flag is an int so that it
// compares directly with the int made from the record's flag.
const struct { const char *pName; int bHidden; const char *pParameters, *pResults; } aGoldenFunctions[] = {
    { "setMeshOpacity", 0, "hObject, nOpacity", "" },
    { "getMeshOpacity", 0, "hObject", "nOpacity" },
    { "getMeshSubsetCount", 0, "hObject", "nCount" },
    { "setMeshSubsetMaterial", 0, "hObject, nSubsetIndex, sMaterialName", "" },
    { "getMeshSubsetMaterialName", 0, "hObject, nSubsetIndex", "sMaterialName" },
    { "setMeshMaterial", 0, "hObject, sMaterialName", "" },
    { "compareMeshSubsetMaterial", 0, "hObject, nSubsetIndex, sMaterialName", "bEqual" },
    { "enableMeshFrustumCulling", 0, "hObject, bEnable", "" },
    { "overrideMeshSubsetMaterialEmissive", 0, "hObject, nSubsetIndex, nRed, nGreen, nBlue, nFactor", "" },
    { "overrideMeshSubsetMaterialAmbient", 0, "hObject, nSubsetIndex, nRed, nGreen, nBlue, nFactor", "" },
    { "overrideMeshSubsetMaterialDiffuse", 0, "hObject, nSubsetIndex, nRed, nGreen, nBlue, nFactor", "" },
    { "overrideMeshSubsetMaterialSpecular", 0, "hObject, nSubsetIndex, nRed, nGreen, nBlue, nFactor", "" },
    { "overrideMeshSubsetMaterialFresnel", 1, "hObject, nSubsetIndex, nRed, nGreen, nBlue, nIntensity, nFactor", "" },
    { "overrideMeshSubsetMaterialShininess", 0, "hObject, nSubsetIndex, nShininess, nFactor", "" },
    { "overrideMeshSubsetMaterialOpacity", 0, "hObject, nSubsetIndex, nOpacity, nFactor", "" },
    { "overrideMeshSubsetMaterialOpacityThreshold", 0, "hObject, nSubsetIndex, nOpacity, nFactor", "" },
    { "overrideMeshSubsetMaterialEffectIntensity", 0, "hObject, nSubsetIndex, nIntensity, nFactor", "" },
    { "getMeshSubsetMaterialEmissiveOverride", 0, "hObject, nSubsetIndex", "nRed, nGreen, nBlue, nFactor" },
    { "getMeshSubsetMaterialAmbientOverride", 0, "hObject, nSubsetIndex", "nRed, nGreen, nBlue, nFactor" },
    { "getMeshSubsetMaterialDiffuseOverride", 0, "hObject, nSubsetIndex", "nRed, nGreen, nBlue, nFactor" },
    { "getMeshSubsetMaterialSpecularOverride", 0, "hObject, nSubsetIndex", "nRed, nGreen, nBlue, nFactor" },
    { "getMeshSubsetMaterialFresnelOverride", 1, "hObject, nSubsetIndex", "nRed, nGreen, nBlue, nIntensity, nFactor" },
    { "getMeshSubsetMaterialShininessOverride", 0, "hObject, nSubsetIndex", "nShininess, nFactor" },
    { "getMeshSubsetMaterialOpacityOverride", 0, "hObject, nSubsetIndex", "nOpacity, nFactor" },
    { "getMeshSubsetMaterialOpacityThresholdOverride", 0, "hObject, nSubsetIndex", "nThreshold, nFactor" },
    { "getMeshSubsetMaterialEffectIntensityOverride", 0, "hObject, nSubsetIndex", "nIntensity, nFactor" },
    { "overrideMeshMaterialEmissive", 0, "hObject, nRed, nGreen, nBlue, nFactor", "" },
    { "overrideMeshMaterialAmbient", 0, "hObject, nRed, nGreen, nBlue, nFactor", "" },
    { "overrideMeshMaterialDiffuse", 0, "hObject, nRed, nGreen, nBlue, nFactor", "" },
    { "overrideMeshMaterialSpecular", 0, "hObject, nRed, nGreen, nBlue, nFactor", "" },
    { "overrideMeshMaterialFresnel", 1, "hObject, nRed, nGreen, nBlue, nIntensity, nFactor", "" },
    { "overrideMeshSubsetMaterialEffectMap0", 0, "hObject, nSubsetIndex, sMapName, kMapType", "" },
    { "overrideMeshMaterialEffectMap0", 0, "hObject, sMapName, kMapType", "" },
    { "overrideMeshSubsetMaterialEffectMap1", 0, "hObject, nSubsetIndex, sMapName, kMapType", "" },
    { "overrideMeshMaterialEffectMap1", 0, "hObject, sMapName, kMapType", "" },
    { "overrideMeshSubsetMaterialNormalMap", 0, "hObject, nSubsetIndex, sMapName, kMapType", "" },
    { "overrideMeshMaterialNormalMap", 0, "hObject, sMapName, kMapType", "" },
    { "overrideMeshSubsetMaterialSpecularMap", 0, "hObject, nSubsetIndex, sMapName, kMapType", "" },
    { "overrideMeshMaterialSpecularMap", 0, "hObject, sMapName, kMapType", "" },
    { "getMeshSubsetMaterialEffectMap0Override", 0, "hObject, nSubsetIndex", "sMapName, kMapType" },
    { "getMeshSubsetMaterialEffectMap1Override", 0, "hObject, nSubsetIndex", "sMapName, kMapType" },
    { "getMeshSubsetMaterialNormalMapOverride", 0, "hObject, nSubsetIndex", "sMapName, kMapType" },
    { "getMeshSubsetMaterialSpecularMapOverride", 0, "hObject, nSubsetIndex", "sMapName, kMapType" },
    { "getMeshSubsetMaterialEffectMap0", 0, "hObject, nSubsetIndex", "sMapName, kMapType" },
    { "getMeshSubsetMaterialEffectMap1", 0, "hObject, nSubsetIndex", "sMapName, kMapType" },
    { "getMeshSubsetMaterialNormalMap", 0, "hObject, nSubsetIndex", "sMapName, kMapType" },
    { "getMeshSubsetMaterialSpecularMap", 0, "hObject, nSubsetIndex", "sMapName, kMapType" },
    { "setMeshSubsetMaterialEffectMap0AdditionalUVOffset", 0, "hObject, nSubsetIndex, u, v", "" },
    { "setMeshSubsetMaterialEffectMap0AdditionalUVScale", 0, "hObject, nSubsetIndex, u, v", "" },
    { "setMeshSubsetMaterialEffectMap0AdditionalUVRotation", 0, "hObject, nSubsetIndex, nCenterU, nCenterV, nAngle", "" },
    { "setMeshSubsetMaterialEffectMap1AdditionalUVOffset", 0, "hObject, nSubsetIndex, u, v", "" },
    { "setMeshSubsetMaterialEffectMap1AdditionalUVScale", 0, "hObject, nSubsetIndex, u, v", "" },
    { "setMeshSubsetMaterialEffectMap1AdditionalUVRotation", 0, "hObject, nSubsetIndex, nCenterU, nCenterV, nAngle", "" },
    { "getMeshSubsetMaterialEffectMap0AdditionalUVOffset", 0, "hObject, nSubsetIndex", "u, v" },
    { "getMeshSubsetMaterialEffectMap0AdditionalUVScale", 0, "hObject, nSubsetIndex", "u, v" },
    { "getMeshSubsetMaterialEffectMap0AdditionalUVRotation", 0, "hObject, nSubsetIndex", "nCenterU, nCenterV, nAngle" },
    { "getMeshSubsetMaterialEffectMap1AdditionalUVOffset", 0, "hObject, nSubsetIndex", "u, v" },
    { "getMeshSubsetMaterialEffectMap1AdditionalUVScale", 0, "hObject, nSubsetIndex", "u, v" },
    { "getMeshSubsetMaterialEffectMap1AdditionalUVRotation", 0, "hObject, nSubsetIndex", "nCenterU, nCenterV, nAngle" },
    { "playMeshSubsetMaterialEffectMap0Movie", 0, "hObject, nSubsetIndex", "" },
    { "pauseMeshSubsetMaterialEffectMap0Movie", 0, "hObject, nSubsetIndex", "" },
    { "stopMeshSubsetMaterialEffectMap0Movie", 0, "hObject, nSubsetIndex", "" },
    { "getMeshSubsetMaterialEffectMap0MovieBufferingProgress", 0, "hObject, nSubsetIndex", "nProgress" },
    { "getMeshSubsetMaterialEffectMap0MoviePlaybackProgress", 0, "hObject, nSubsetIndex", "nProgress" },
    { "getMeshSubsetMaterialEffectMap0MoviePlaybackCursor", 0, "hObject, nSubsetIndex", "nCursor" },
    { "setMeshSubsetMaterialEffectMap0MovieTransparentColor", 0, "hObject, nSubsetIndex, nRed, nGreen, nBlue, nTolerance", "" },
    { "setMeshLightMaskBit", 0, "hObject, nBit, bValue", "" },
    { "getMeshLightMaskBit", 0, "hObject, nBit", "bValue" },
    { "setMeshProjectorMaskBit", 0, "hObject, nBit, bValue", "" },
    { "getMeshProjectorMaskBit", 0, "hObject, nBit", "bValue" },
    { "setMeshOption", 0, "hObject, kOption, bEnable", "" },
    { "getMeshOption", 0, "hObject, kOption", "bEnabled" },
    { "getMeshSubsetVertexColorCount", 0, "hObject, nSubset", "nCount" },
    { "createMeshSubsetVertexColorBuffer", 0, "hObject, nSubset", "bOK" },
    { "destroyMeshSubsetVertexColorBuffer", 0, "hObject, nSubset", "" },
    { "lockMeshSubsetVertexColorBuffer", 0, "hObject, nSubset, kLockMode", "bOK" },
    { "unlockMeshSubsetVertexColorBuffer", 0, "hObject, nSubset", "" },
    { "setMeshSubsetVertexColor", 0, "hObject, nSubset, nVertex, r, g, b, a", "" },
    { "getMeshSubsetVertexColor", 0, "hObject, nSubset, nVertex", "r, g, b, a" },
    { "setMeshSubsetVertexColorBufferDynamic", 0, "hObject, nSubset, bDynamic", "" },
    { "isMeshSubsetVertexColorBufferDynamic", 0, "hObject, nSubset", "bDynamic" },
    { "computeMeshSubsetVertexColors", 0, "hObject, nSubset", "bOK" },
    { "getMeshName", 0, "hObject", "sName" },
    { "getMeshTriangleCount", 0, "hObject", "nCount" },
    { "getMeshVertexCount", 0, "hObject", "nCount" },
    { "getSkeletonName", 0, "hObject", "sName" },
    { "getSkeletonJointCount", 0, "hObject", "nCount" },
    { "getSkeletonJointNameAt", 0, "hObject, iJointIndex", "sName" },
    { "createRuntimeMesh", 0, "hObject, bCloneExisting", "hMesh" },
    { "getMesh", 0, "hObject", "hMesh" },
    { "setMesh", 0, "hObject, hMesh", "bOK" },
    { "overrideSkeletonJointTranslation", 0, "hObject, sJointName, tx, ty, tz, kSpace, nFactor", "" },
    { "overrideSkeletonJointRotation", 0, "hObject, sJointName, rx, ry, rz, kSpace, nFactor", "" },
    { "overrideSkeletonJointRotationQuaternion", 0, "hObject, sJointName, qx, qy, qz, qw, kSpace, nFactor", "" },
    { "setSkeletonJointCustomScale", 0, "hObject, sJointName, sx, sy, sz", "" },
    { "getSkeletonJointTranslation", 0, "hObject, sJointName, kSpace", "x, y, z" },
    { "getSkeletonJointRotation", 0, "hObject, sJointName, kSpace", "x, y, z" },
    { "getSkeletonJointXAxis", 0, "hObject, sJointName, kSpace", "x, y, z" },
    { "getSkeletonJointYAxis", 0, "hObject, sJointName, kSpace", "x, y, z" },
    { "getSkeletonJointZAxis", 0, "hObject, sJointName, kSpace", "x, y, z" },
    { "getSkeletonJointParentJointName", 0, "hObject, sJointName", "sParent" },
    { "setSkeletonJointInheritsParentUniformScale", 0, "hObject, sJointName, bInherits", "" },
    { "addSkeletonCloneModifier", 0, "hObject, hMasterObject", "" },
    { "addCurve", 0, "hObject, kCurveType", "bOK" },
    { "removeCurve", 0, "hObject, nCurveIndex", "" },
    { "getCurveCount", 0, "hObject", "nCount" },
    { "addCurvePoint", 0, "hObject, nCurveIndex, x, y, z", "" },
    { "removeCurvePoint", 0, "hObject, nCurveIndex, nPointIndex", "" },
    { "getCurvePointCount", 0, "hObject, nCurveIndex", "nCount" },
    { "getCurvePoint", 0, "hObject, nCurveIndex, nPointIndex", "x, y, z" },
    { "setCurvePoint", 0, "hObject, nCurveIndex, nPointIndex, x, y, z", "" },
    { "setCurveStartColor", 0, "hObject, nCurveIndex, nRed, nGreen, nBlue", "" },
    { "setCurveEndColor", 0, "hObject, nCurveIndex, nRed, nGreen, nBlue", "" },
    { "setCurveStartOpacity", 0, "hObject, nCurveIndex, nOpacity", "" },
    { "setCurveEndOpacity", 0, "hObject, nCurveIndex, nOpacity", "" },
    { "getCurveStartColor", 0, "hObject, nCurveIndex", "r, g, b" },
    { "getCurveEndColor", 0, "hObject, nCurveIndex", "r, g, b" },
    { "evaluateCurve", 0, "hObject, nCurveIndex, nFactor", "x, y, z, r, g, b, a" },
    { "getCurveLength", 0, "hObject, nCurveIndex", "nLength" },
    { "setSkeletonJointTranslation", 1, "hObject, sJointName, tx, ty, tz", "" },
    { "setSkeletonJointRotation", 1, "hObject, sJointName, rx, ry, rz", "" },
    { "setSkeletonJointUniformScale", 1, "hObject, sJointName, nScale", "" },
    { "setSkeletonJointScale", 1, "hObject, sJointName, sx, sy, sz", "" },
    { "setMeshSubsetAdditionalEmissive", 1, "hObject, nSubsetIndex, nRed, nGreen, nBlue", "" },
    { "setMeshSubsetAdditionalAmbient", 1, "hObject, nSubsetIndex, nRed, nGreen, nBlue", "" },
    { "setMeshSubsetAdditionalDiffuse", 1, "hObject, nSubsetIndex, nRed, nGreen, nBlue", "" },
    { "setMeshAdditionalEmissive", 1, "hObject, nRed, nGreen, nBlue", "" },
    { "setMeshAdditionalAmbient", 1, "hObject, nRed, nGreen, nBlue", "" },
    { "setMeshAdditionalDiffuse", 1, "hObject, nRed, nGreen, nBlue", "" },
};

// Compared by index as well, so the order counts and not the size of the value: kMapTypePixelMap
// with 5 stands before kMapTypeMovie with 4. The mesh options and lock modes are bits that scripts
// add up, which is why they are pinned by value: 32 + 64 sets both shadow options, and
// kLockModeReadWrite is 1 + 2.
const struct { const char *pName; float fValue; } aGoldenConstants[] = {
    { "kCurveTypePolyLine", 0 }, { "kCurveTypeBSpline", 1 }, { "kCurveTypeBezier", 2 }, { "kCurveTypeCatmullRom", 3 },
    { "kMapTypeUnknown", 0 }, { "kMapTypeTexture", 1 }, { "kMapTypeTextureClip", 2 }, { "kMapTypeRenderMap", 3 },
    { "kMapTypePixelMap", 5 }, { "kMapTypeMovie", 4 }, { "kMeshOptionDynamicOccluder", 1 }, { "kMeshOptionStaticOccluder", 4 },
    { "kMeshOptionIgnoreShadowsWhenOccluded", 32 }, { "kMeshOptionIgnoreShadowsWhenOutOfFrustum", 64 },
    { "kLockModeRead", 1 }, { "kLockModeWrite", 2 }, { "kLockModeReadWrite", 3 },
};

// Walks three sources in step: the package's records, aGoldenFunctions and the comma-separated
// pTableList. The two transcriptions are checked against the records separately, so a slip made in
// just one of them shows up as a mismatch. No script world is needed, since the records are read
// straight from the package object.
TEST(AIScriptAPI_ShapeRecordsTest, RecordsMatchTheTranscribedTable)
{
    const AIScriptAPI_Shape &p = AIScriptAPI_Shape::oInstance;
    EXPECT_STREQ(p.GetName(), "shape");
    // Must stop the test on a mismatch, because the loop below runs to the package's count and
    // uses the same index in the golden table.
    ASSERT_EQ(p.GetFunctionCount(), std::size(aGoldenFunctions));
    std::istringstream oList(pTableList);
    std::string sItem;
    uint32_t iHidden = 0;
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        const auto &g = aGoldenFunctions[i];
        // Adds the function's name to the message of any failure in this round, which the bare
        // index would leave hard to place.
        SCOPED_TRACE(g.pName);
        // Takes the text up to the next comma. It fails when the list runs out before the records
        // do, and stops there because the checks below would otherwise work on a stale item.
        ASSERT_TRUE(std::getline(oList, sItem, ','));
        while (!sItem.empty() && sItem[0] == ' ') sItem.erase(0, 1);
        // The marker is looked for before the name is cut out. For "setSkeletonJointScale
        // (hidden)" this gives true, and the cut below leaves "setSkeletonJointScale".
        const bool bListedHidden = sItem.find(" (hidden)") != std::string::npos;
        // Cuts at the first blank. Without a marker find returns npos and substr keeps the whole
        // item. The blanks left over from ", " must already be gone, or the first blank would be
        // at position 0 and the name would come out empty.
        EXPECT_EQ(sItem.substr(0, sItem.find(' ')), f.pName);
        EXPECT_EQ(int(bListedHidden), int(f.bHidden));
        EXPECT_STREQ(f.pName, g.pName);
        EXPECT_EQ(int(f.bHidden), g.bHidden);
        EXPECT_STREQ(f.pParameterNames, g.pParameters);
        // EXPECT_STREQ tells a null pointer from an empty string, so a function without results
        // must carry "" in its record and not null. The same goes for parameters and notes.
        EXPECT_STREQ(f.pResultNames, g.pResults);
        const bool bNote = std::strcmp(g.pName, "addSkeletonCloneModifier") == 0;
        // One function has a note, and its wording is pinned here in full. For the others the note
        // must be the empty string, so a note added to another function fails until this line
        // knows about it.
        EXPECT_STREQ(f.pNote, bNote ? "Call this function to link the transformations of the skeleton attached to the object with the ones of the specified master object." : "");
        iHidden += f.bHidden ? 1u : 0u;
    }
    // 3 for the Fresnel functions, 4 for the runtime joint setters and 6 for the additional colour
    // setters. The total has to be changed by hand when a function is hidden or shown, in addition
    // to its flag in both transcriptions.
    EXPECT_EQ(iHidden, 13u);
    // setSkeletonJointScale is setSkeletonJointCustomScale under another name
    const ScriptAPIFunction *pCustom = nullptr, *pScale = nullptr;
    // Looks both records up by name, so this check does not depend on where they stand in the
    // list.
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        if (std::strcmp(p.GetFunctionAt(i)->pName, "setSkeletonJointCustomScale") == 0) pCustom = p.GetFunctionAt(i);
        if (std::strcmp(p.GetFunctionAt(i)->pName, "setSkeletonJointScale") == 0) pScale = p.GetFunctionAt(i);
    }
    // Both names must have been found before the next line reads through the pointers.
    ASSERT_TRUE(pCustom && pScale);
    // Comparing the function pointers proves one shared implementation, which equal results could
    // not. ScaleInheritance calls the hidden name from Lua: Root scaled by 3 puts Mid at 1 + 3 =
    // 4.
    EXPECT_EQ(pCustom->pFunction, pScale->pFunction);
    // Guards the index into aGoldenConstants just as the check on the function count does above.
    ASSERT_EQ(p.GetConstantCount(), std::size(aGoldenConstants));
    for (uint32_t i = 0; i < p.GetConstantCount(); ++i)
    {
        EXPECT_STREQ(p.GetConstantAt(i)->pName, aGoldenConstants[i].pName);
        // Exact comparison is fine for these floats, since small whole numbers have an exact float
        // form.
        EXPECT_EQ(p.GetConstantAt(i)->uValue.fNumber, aGoldenConstants[i].fValue) << aGoldenConstants[i].pName;
        EXPECT_EQ(int(p.GetConstantAt(i)->bHidden), 0);
    }
}

// Runtime meshes and mesh handles: references counted by hand --------------------------------------

TEST_F(ShapeScriptCaseTest, RuntimeMeshReferences)
{
    GFXMesh *pOld = InstanceOf(1)->GetMesh();
    pOld->AddRef();                                         // kept to read its count
    // This count includes the reference the test has just taken, so the mesh had iOld - 1 before.
    // The expected values below are all relative to it, which leaves room for other holders.
    const uint32_t iOld = pOld->GetRefCount();
    // The clone is made and asked in one call, while the script's handle is still there. Its 2
    // subsets show that the content was copied; the counts are read after the call, when the
    // handle no longer adds to them.
    EXPECT_EQ(w->Call("Harness.n = 0 local m = shape.createRuntimeMesh(__obj(1), true) return shape.getMeshSubsetCount(__obj(1))"), "2");
    GFXMesh *pNew = InstanceOf(1)->GetMesh();
    // Stops here if the instance still shows the old mesh, since the counts below would then mix
    // both roles on one object.
    ASSERT_NE(pNew, pOld);
    EXPECT_EQ(pOld->GetRefCount(), iOld - 1);               // the instance let it go
    EXPECT_EQ(pNew->GetRefCount(), 1u);                     // the instance alone, once the handle died
    EXPECT_EQ(pNew->GetSkeleton(), pOld->GetSkeleton());    // a copy shares the skeleton
    // The clone brought the shared skeleton along, so the instance has skinning data for it. The
    // empty mesh set further down has no skeleton, and the data must be gone then.
    EXPECT_TRUE(InstanceOf(1)->HasSkinningData());
    // Replaced by another runtime mesh: the first goes
    EXPECT_EQ(w->Call("return shape.createRuntimeMesh(__obj(1), false) ~= nil"), "true");
    // The instance is the sole holder again, this time of the empty mesh. The pointer pNew must
    // not be used from here on, as the instance held its last reference.
    EXPECT_EQ(InstanceOf(1)->GetMesh()->GetRefCount(), 1u);
    EXPECT_FALSE(InstanceOf(1)->HasSkinningData());
    // Shown again by setMesh: the instance takes a reference, the runtime mesh goes
    pOld->AddRef();
    EXPECT_TRUE(AIScriptAPI_Shape::SetMesh(At(1), pOld));
    // The instance had let the mesh go, leaving iOld - 1. The AddRef above makes that iOld and the
    // instance's own reference iOld + 1. SetMesh therefore does not take over the caller's
    // reference, which the caller still has to release.
    EXPECT_EQ(pOld->GetRefCount(), iOld + 1);
    EXPECT_TRUE(AIScriptAPI_Shape::SetMesh(At(1), pOld));   // the same mesh: nothing changes
    // Setting the mesh already shown succeeds but must not count it twice, or the mesh would never
    // be freed.
    EXPECT_EQ(pOld->GetRefCount(), iOld + 1);
    // The two releases match the two AddRef calls of this test. That leaves iOld - 1, the count
    // found at the start, with the instance among the holders as before.
    pOld->Release();
    pOld->Release();
    // A shape without instance gets one holding the new mesh alone
    GFXMesh *pMade = AIScriptAPI_Shape::CreateRuntimeMesh(At(2), true);
    ASSERT_NE(pMade, nullptr);
    // The count of 1 belongs to the instance. The returned pointer carries no reference of its
    // own, so the test does not release it.
    EXPECT_EQ(pMade->GetRefCount(), 1u);
    // Cloning was asked for, but there was no mesh to copy. The call still succeeds and yields a
    // mesh without subsets rather than null.
    EXPECT_EQ(pMade->GetSubsetCount(), 0u);
}

// A handle made before setMesh frees its mesh still names a live mesh (ASan checks the reads)
TEST_F(ShapeScriptCaseTest, MeshHandleOutlivesTheMeshItNamed)
{
    // The first setMesh makes object 1 drop the runtime mesh, so the handle m alone keeps it alive
    // until object 5 takes it. Object 1 then reports the name of the mesh borrowed from object 4.
    // Object 5 had no skeleton, and its joint count of 3 shows that skinning follows the mesh it
    // is given.
    EXPECT_EQ(w->Call("local m = shape.createRuntimeMesh(__obj(1), true) shape.setMesh(__obj(1), shape.getMesh(__obj(4))) "
                      "return shape.getMeshName(__obj(1)), shape.setMesh(__obj(5), m), shape.getMeshSubsetCount(__obj(5)), "
                      "shape.getSkeletonJointCount(__obj(5))"),
              "\"TwoSubsets\", true, 2, 3");
    // With the script finished, the handle's reference is gone and object 5 is the one holder
    // left. A higher count here would mean that handles leak references.
    EXPECT_EQ(InstanceOf(5)->GetMesh()->GetRefCount(), 1u);
    // The name tells the runtime mesh from the one it was cloned from: a clone does not keep
    // "TwoSubsets".
    EXPECT_EQ(InstanceOf(5)->GetMesh()->GetName(), String("Temporary resource"));
}

// Clone links ------------------------------------------------------------------------------------

TEST_F(ShapeScriptCaseTest, CloneLinksRefuseSelfAndCycles)
{
    // Fetched once and kept, since no mesh is replaced in this test. Here a belongs to object 1,
    // the master, and b to object 4, its follower.
    GFXSkinningData *a = AIScriptAPI_Shape::GetSkinningData(At(1)), *b = AIScriptAPI_Shape::GetSkinningData(At(4));
    ASSERT_TRUE(a && b);
    // The first argument is the follower and the second the master. An object linked to itself
    // would be a cycle of length one, so the call reports failure and, as the next line checks,
    // leaves no link behind.
    EXPECT_FALSE(AIScriptAPI_Shape::AddSkeletonCloneModifier(At(1), At(1)));
    EXPECT_EQ(a->GetControlledInstanceCount(), 0u);
    EXPECT_TRUE(AIScriptAPI_Shape::AddSkeletonCloneModifier(At(4), At(1)));     // 1 drives 4
    // Asking for an existing link counts as success, although nothing is added. Callers can repeat
    // the request without keeping track of it.
    EXPECT_TRUE(AIScriptAPI_Shape::AddSkeletonCloneModifier(At(4), At(1)));     // linked once
    EXPECT_EQ(a->GetControlledInstanceCount(), 1u);
    // The link holds a reference to the follower's data besides the one held on the follower's own
    // side. A second link made by the repeated request would bring this to 3.
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_FALSE(AIScriptAPI_Shape::AddSkeletonCloneModifier(At(1), At(4)));    // 4 driving 1 would close a cycle
    EXPECT_EQ(b->GetControlledInstanceCount(), 0u);
    // A longer cycle: 6 driven by 4, then 1 driven by 6 is refused
    Object *c = oObjects.Make(Object::kTypeShape);
    ASSERT_TRUE(ShapeFixtures::MakeSkinnedShape(c));
    // Now 1 drives 4 and 4 drives 6. Objects 1 and 6 are not linked directly, so refusing the next
    // request takes a search along the whole chain and not just a look at the immediate followers.
    EXPECT_TRUE(AIScriptAPI_Shape::AddSkeletonCloneModifier(c, At(4)));
    EXPECT_FALSE(AIScriptAPI_Shape::AddSkeletonCloneModifier(At(1), c));
    // The script function returns nothing, so a refusal shows only in its effect: Tip of object 1
    // keeps its place at height 3. __obj(6) is the shape made above, the sixth in the list.
    EXPECT_EQ(w->Call("shape.addSkeletonCloneModifier(__obj(1), __obj(6)) return shape.getSkeletonJointTranslation(__obj(1), 'Tip', 2)"), "0, 3, 0");
}

// Joint writers invalidate bounds only when they write -------------------------------------------

TEST_F(ShapeScriptCaseTest, UniformScaleSwitchWritesOnlyOnChange)
{
    Object *p = At(1);
    // Without this the flag could be false from the start, and the check that an unchanged switch
    // leaves the bounds alone would prove nothing.
    p->UpdateBoundingVolumes();
    ASSERT_TRUE(p->AreBoundingVolumesUpToDate());
    AIScriptAPI_Shape::SetSkeletonJointInheritsParentUniformScale(p, String("Mid"), false);   // as it is
    EXPECT_TRUE(p->AreBoundingVolumesUpToDate());
    // A real change alters how scale passes down the joints and so can move the skinned vertices;
    // ScaleInheritance shows Tip going from 4 to 5. The bounds computed before no longer hold and
    // must be marked stale.
    AIScriptAPI_Shape::SetSkeletonJointInheritsParentUniformScale(p, String("Mid"), true);
    EXPECT_FALSE(p->AreBoundingVolumesUpToDate());
}

// Vertex colours reach the device in red, green, blue, alpha order --------------------------------

TEST_F(ShapeScriptCaseTest, VertexColourBytesAndUpload)
{
    // Set up before the colour buffer exists, so that its uploads are recorded from the first one
    // on. aUpdates lists the uploads with offset and size, and oCopies holds the bytes each buffer
    // has received.
    GFXBufferBackEnd oBackEnd;
    // The buffer must be created before it can be locked, and the return list calls the two in
    // that order. Mode 1 is kLockModeRead. Subset 1 has four vertices of four colour bytes, so the
    // buffer is 16 bytes long.
    ASSERT_EQ(w->Call("return shape.createMeshSubsetVertexColorBuffer(__obj(1), 1), shape.lockMeshSubsetVertexColorBuffer(__obj(1), 1, 1)"), "true, true");
    GFXVertexBuffer *v = InstanceOf(1)->GetColorVB(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetVertexFormat(), GFXVertexBuffer::kVertexFormatC);
    EXPECT_EQ(v->GetUsage(), GFXVertexBuffer::kUsageStatic);
    // Written under a read lock: in the data, not uploaded
    w->Call("shape.setMeshSubsetVertexColor(__obj(1), 1, 2, 17, 34, 51, 68) shape.unlockMeshSubsetVertexColorBuffer(__obj(1), 1)");
    // The unlock decides by the mode of the lock: after a read lock nothing is sent, even though a
    // colour was set. The device copy falls behind until the next write lock ends.
    EXPECT_TRUE(oBackEnd.aUpdates.empty());
    // Kept and read again after the second lock below, so the test also relies on the buffer's
    // system data staying at the same address from one lock to the next.
    const uint8_t *d = v->GetSystemData();
    ASSERT_NE(d, nullptr);
    // Vertex 2 starts at 2 * 4 = 8, and its red, green, blue and alpha fill bytes 8 to 11.
    EXPECT_EQ((std::vector<uint8_t>(d + 8, d + 12)), (std::vector<uint8_t>{ 17, 34, 51, 68 }));
    // A write lock uploads everything, red first
    w->Call("shape.lockMeshSubsetVertexColorBuffer(__obj(1), 1, shape.kLockModeWrite) "
            "shape.setMeshSubsetVertexColor(__obj(1), 1, 0, 255, 0, 0, 0) shape.setMeshSubsetVertexColor(__obj(1), 1, 1, 0, 255, 0, 0) "
            "shape.setMeshSubsetVertexColor(__obj(1), 1, 3, 0, 0, 255, 7) shape.unlockMeshSubsetVertexColorBuffer(__obj(1), 1)");
    // The third group is vertex 2, written under the earlier read lock. The script does not set it
    // again, so its presence shows that a write lock keeps the bytes already there.
    const std::vector<uint8_t> aWanted = { 255, 0, 0, 0,  0, 255, 0, 0,  17, 34, 51, 68,  0, 0, 255, 7 };
    EXPECT_EQ(std::vector<uint8_t>(d, d + 16), aWanted);
    // Three colours were set, yet there is one upload: it happens at the unlock and not at each
    // setter.
    ASSERT_EQ(oBackEnd.aUpdates.size(), 1u);
    EXPECT_EQ(oBackEnd.aUpdates[0].iOffset, 0u);
    // 4 vertices * 4 bytes, the whole buffer from offset 0. This also carries vertex 2 to the
    // device, which no upload had done before.
    EXPECT_EQ(oBackEnd.aUpdates[0].iSize, 16u);
    // Must hold before the next line, because at() throws for a missing key.
    ASSERT_EQ(oBackEnd.oCopies.count(oBackEnd.aUpdates[0].h), 1u);
    EXPECT_EQ(oBackEnd.oCopies.at(oBackEnd.aUpdates[0].h).aBytes, aWanted);
}

// A setter without a lock, or past the vertices, writes nothing
TEST_F(ShapeScriptCaseTest, VertexColourOutsideTheLockWritesNothing)
{
    ASSERT_TRUE(AIScriptAPI_Shape::CreateMeshSubsetVertexColorBuffer(At(1), 1));
    const uint8_t aRed[4] = { 255, 0, 0, 255 };
    // The setter returns nothing, so the check comes later: vertex 0 is read under the lock and
    // must still be zero.
    AIScriptAPI_Shape::SetMeshSubsetVertexColor(At(1), 1, 0, aRed);          // not locked
    ASSERT_TRUE(AIScriptAPI_Shape::LockMeshSubsetVertexColorBuffer(At(1), 1, 3));
    // 4 is the first index past the four vertices and 0xFFFFFFFF the largest possible. 0x40000000
    // aims at the multiplication: times 4 bytes it is 2^32, which wraps to 0 in 32 bits, so a
    // range check on the byte offset would let it through and turn vertex 0 red. The index itself
    // has to be compared with the vertex count.
    for (uint32_t i : { 4u, 0xFFFFFFFFu, 0x40000000u }) AIScriptAPI_Shape::SetMeshSubsetVertexColor(At(1), 1, i, aRed);
    // Filled with 9 so that a getter which reports success without writing cannot pass for one
    // that read zeros.
    uint8_t a[4] = { 9, 9, 9, 9 };
    EXPECT_TRUE(AIScriptAPI_Shape::GetMeshSubsetVertexColor(At(1), 1, 0, a));
    // The OR is 0 only if all four bytes are. It shows both that a new buffer starts out zeroed
    // and that the setter called before the lock wrote nothing.
    EXPECT_EQ(a[0] | a[1] | a[2] | a[3], 0);
    // Reading has the same limit as writing: the four vertices are 0 to 3, so 4 is refused.
    EXPECT_FALSE(AIScriptAPI_Shape::GetMeshSubsetVertexColor(At(1), 1, 4, a));
    AIScriptAPI_Shape::UnlockMeshSubsetVertexColorBuffer(At(1), 1);
    const GFXVertexBuffer *v = InstanceOf(1)->GetColorVB(1);
    // Goes over the whole buffer and not just vertex 0, so a stray write from one of the bad
    // indices would be found wherever it landed inside. The byte's position is added to the
    // failure message.
    for (uint32_t i = 0; i < v->GetBufferSize(); ++i) EXPECT_EQ(v->GetSystemData()[i], 0) << i;
}

// Frustum culling builds buffers for unskinned meshes only; material names compare exactly
TEST_F(ShapeScriptCaseTest, CullingBuffersAndMaterialNames)
{
    // Switching culling off where it was never on must be harmless and must not create buffers as
    // a side effect.
    AIScriptAPI_Shape::EnableMeshFrustumCulling(At(5), false);                 // never had buffers
    EXPECT_FALSE(InstanceOf(5)->HasRuntimeDynamicIBs());
    w->Call("shape.enableMeshFrustumCulling(__obj(1), true) shape.enableMeshFrustumCulling(__obj(5), true)");
    // Object 1 is skinned, so the request is ignored without an error. Object 5 got the same call,
    // shows the same kind of mesh without a skeleton, and is the one that reacts.
    EXPECT_FALSE(InstanceOf(1)->HasRuntimeDynamicIBs());
    EXPECT_FALSE(InstanceOf(5)->HasRuntimeDynamicIB(0));                       // its culling tree cannot be built
    // A failure on subset 0 must not end the work for the rest of the mesh. That is why the two
    // subsets are checked one by one instead of through HasRuntimeDynamicIBs.
    EXPECT_TRUE(InstanceOf(5)->HasRuntimeDynamicIB(1));                        // asked all the same
    w->Call("shape.enableMeshFrustumCulling(__obj(5), false)");
    // Switching off clears the buffers of the whole mesh, including the one that subset 1 had just
    // received.
    EXPECT_FALSE(InstanceOf(5)->HasRuntimeDynamicIBs());

    // The factory is asked for kTypeMaterial, which is what makes the downcast to GFXMaterial
    // valid.
    GFXMaterial *m = static_cast<GFXMaterial *>(Resource::GetFactory()->CreatePersistantResource(Resource::kTypeMaterial, String("Wood")));
    ASSERT_NE(m, nullptr);
    // Only subset 1 gets the material. Subset 0 stays without one and serves below as the case
    // where there is no name to compare with.
    InstanceOf(1)->SetMaterial(1, m);
    // Gives back the test's own reference. The instance has to hold one of its own, since the
    // comparisons below still need the material's name.
    m->Release();
    // The comparison is exact: "wood" fails on case and "Wood " on the trailing blank. Subset
    // index 1.9 loses its fraction and finds subset 1. Index 2 is past the two subsets and -1
    // names none, so both give false rather than an error.
    EXPECT_EQ(w->Call("local a = __obj(1) return shape.compareMeshSubsetMaterial(a, 1, 'Wood'), shape.compareMeshSubsetMaterial(a, 1, 'wood'), "
                      "shape.compareMeshSubsetMaterial(a, 1.9, 'Wood'), shape.compareMeshSubsetMaterial(a, 0, 'Wood'), "
                      "shape.compareMeshSubsetMaterial(a, 2, 'Wood'), shape.compareMeshSubsetMaterial(a, -1, 'Wood'), "
                      "shape.compareMeshSubsetMaterial(a, 1, 'Wood ')"),
              "true, false, true, false, false, false, false");
}

} // namespace
