// Packages "collider" and "group" through the Lua harness: records, the collider attribute and
// its switches, the sub-objects of a group, and every default for missing or foreign handles.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Collider.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Group.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "support/MeshFixtures.h"
#include "support/ObjectScriptCase.h"

#include <lua.hpp>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ObjectScriptCaseTest;
using VelmoTest::ScriptCase;

namespace {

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

template<size_t N>
void ExpectRecords( const ScriptAPIPackage &p, const char *pName, const GoldenRecord (&a)[N] )
{
    EXPECT_STREQ(p.GetName(), pName);
    EXPECT_EQ(p.GetConstantCount(), 0u);
    ASSERT_EQ(p.GetFunctionCount(), N);
    for (uint32_t i = 0; i < N; ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        SCOPED_TRACE(a[i].pName);
        EXPECT_STREQ(f.pName, a[i].pName);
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

// A shape showing a mesh of two plates: __plate(inScene) makes one and returns a handle,
// __geoms() counts the static geometries of the world's scene
class ColliderSceneCaseTest : public ObjectScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Prepare(w);
        pCurrent = this;
        pMesh = MeshFixtures::NewMesh();
        const std::vector<uint32_t> aIndices = { 0, 2, 1, 0, 3, 2 };
        for (float y : { 0.0f, 1.0f })
        {
            GFXMeshSubset *b = pMesh->CreateSubset();
            MeshFixtures::Fill(*b, GFXVertexBuffer::kVertexFormatPC, { { -5, y, -5 }, { 5, y, -5 }, { 5, y, 5 }, { -5, y, 5 } }, &aIndices);
            b->SetPrimitiveType(GFXMeshSubset::kPrimitiveTypeTriangleList);
        }
        pMesh->ComputeBoundingVolumes();
        lua_register(w.L(), "__plate", Plate);
        lua_register(w.L(), "__geoms", Geoms);
    }
    void Finish( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Finish(w);
        pMesh.reset();
        pCurrent = nullptr;
    }
    static int Plate( lua_State *L )
    {
        Object *p = pCurrent->oObjects.Make(Object::kTypeShape, lua_isnoneornil(L, 1) || lua_toboolean(L, 1));
        if (p == nullptr) return 0;
        p->GetShapeAttributes()->CreateMeshInstance(pCurrent->pMesh.get());
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(pCurrent->w->pStack->CreateTemporaryHandle(AIStack::kHandleObject, p, false))));
        return 1;
    }
    static int Geoms( lua_State *L )
    {
        const SceneDynamicsManager *m = pCurrent->w->pScene ? pCurrent->w->pScene->GetDynamicsManager() : nullptr;
        lua_pushnumber(L, m ? m->GetObjectStaticGeomCount() : -1);
        return 1;
    }
    static ColliderSceneCaseTest *pCurrent;
    MeshFixtures::MeshPtr pMesh;
};
ColliderSceneCaseTest *ColliderSceneCaseTest::pCurrent = nullptr;

// The plate's two subsets enter the dynamics world with the collider and leave with it
const ScriptCase aSceneCases[] = {
    { "StaticGeometryFollowsTheCollider", "", 0,
      "local C, p, q = collider, __plate(), __plate(false) local r = { __geoms() } local function P(v) r[#r + 1] = v end "
      "P(C.create(p)) P(__geoms()) P(C.create(p)) P(__geoms()) C.setAlwaysDisabled(p, true) P(__geoms()) C.destroy(p) P(__geoms()) "
      "P(C.create(q)) P(__geoms()) P(C.create(p)) P(__geoms()) C.destroy(p) C.destroy(q) P(__geoms()) return unpack(r)",
      "0, true, 2, false, 2, 2, 0, true, 0, true, 2, 0", "" },
};
VELMO_SCRIPT_CASES(ColliderSceneCaseTest, ColliderScene, aSceneCases)

} // namespace
