/*
 * Drives SceneEditionManager through a real kernel in authoring mode and checks its selection
 * lists, filters, layers, pick and tool state, and the references it holds on objects. The fixture
 * starts the kernel, gets a scene and borrows the manager that the scene owns; tests then call the
 * public methods and reach private members through an accessor struct. Selections are compared as
 * strings built from the lists, so order counts as well as membership. On the way out the scene is
 * released before the object pool is counted, which turns an object reference left behind by a
 * test or by the manager into a failure.
 */
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/Kernel/Kernel.h"

#include "support/NavigationGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using M = SceneEditionManager;
using Item = SceneEditionManager::SelectionItem;

namespace Corvane { namespace EngineCore {

// The members that later tool operations reach, read and set for the table tests
struct SceneEditionManagerTestAccess
{
    static uint32_t ListCount( const M &m )                         { return m.oSelections.GetCount(); }
    // GetKeyAt gives a pointer to the key, and the cast to a signed integer lets the negative item
    // types compare as -5 to -1.
    static int32_t  ListKeyAt( const M &m, uint32_t i )             { return int32_t(*m.oSelections.GetKeyAt(i)); }
    // Returning a reference to the pointer lets a test both read and set the member. An assignment
    // through it is a plain pointer write: it takes no reference on the object and runs none of
    // the manager's own code.
    static Object *&PreviewObject( M &m )                           { return m.pPreviewObject; }
    static Object *&TemporaryPreviewObject( M &m )                  { return m.pTemporaryPreviewObject; }
    static Object *&PickedObject( M &m )                            { return m.pPickedObject; }
    static uint32_t &PickedMeshSubset( M &m )                       { return m.iPickedMeshSubset; }
    static uint32_t &PickedMeshFace( M &m )                         { return m.iPickedMeshFace; }
    static uint32_t &PickedTerrainChunk( M &m )                     { return m.iPickedTerrainChunk; }
    static uint32_t &PickedTerrainRoadPoint( M &m )                 { return m.iPickedTerrainRoadPoint; }
    static M::ToolMode &ToolMode( M &m )                            { return m.eToolMode; }
    static M::ToolOption &ToolOption( M &m )                        { return m.eToolOption; }
    static uint8_t &ToolSelectedAxis( M &m )                        { return m.iToolSelectedAxis; }
    static bool    &ToolDisabled( M &m )                            { return m.bToolDisabled; }
    static bool    &ToolInUse( M &m )                               { return m.bToolInUse; }
    // Gives the start of the array, so the caller must keep the index in range; the tests use 0 to
    // 8.
    static bool    *AxisConstraints( M &m )                         { return m.abAxisConstraints; }
    static M::GroupMode &GroupMode( M &m )                          { return m.eGroupMode; }
    static M::TranslationToolAxisMode &AxisMode( M &m )             { return m.eTranslationToolAxisMode; }
    static M::TranslationToolSnapMode &SnapMode( M &m )             { return m.eTranslationToolSnapMode; }
    static float   &GridCellSize( M &m )                            { return m.fGridCellSize; }
    static uint32_t &GridCellCount( M &m )                          { return m.iGridCellCount; }
    static Array<uint32_t, 0> &TerrainModifiers( M &m )             { return m.aSelectedTerrainModifiers; }
    static Array<uint32_t, 0> &TerrainVegetation( M &m )            { return m.aSelectedTerrainVegetationLayers; }
    static Array<uint32_t, 0> &TerrainMaterials( M &m )             { return m.aSelectedTerrainMaterialLayers; }
    static Array<uint32_t, 0> &TerrainRoads( M &m )                 { return m.aSelectedTerrainRoadLayers; }
    static Array<Object *, 0> &CopyBuffer( M &m )                   { return m.aCopyBuffer; }
    static Array<Object *, 0> &ToBeDeleted( M &m )                  { return m.aToBeDeletedObjects; }
    static const M::PrelightingSettings &Prelighting( const M &m )  { return m.oPrelighting; }
};

}} // namespace Corvane::EngineCore

using A = SceneEditionManagerTestAccess;

namespace {

// Copies the list of one item type in its stored order. A type that has no list counts 0 items, so
// it comes back as an empty vector.
std::vector<Item> List( const M &m, int32_t t )
{
    std::vector<Item> v;
    for (uint32_t i = 0; i < m.GetSelectedItemCount(M::SelectionItemType(t)); ++i) v.push_back(m.GetSelectedItemAt(M::SelectionItemType(t), i));
    return v;
}

// Writes each item as (type,key,subkey1,subkey2), so one string comparison covers content and
// order, and a failure prints both lists in full. For instance, the second curve of shape 5 reads
// (16,5,1,1).
std::string Str( const std::vector<Item> &v )
{
    std::string s;
    for (const Item &o : v) s += "(" + std::to_string(o.iType) + "," + std::to_string(o.iKey) + "," + std::to_string(o.iSubKey1) + "," + std::to_string(o.iSubKey2) + ")";
    return s;
}

// Packs red into the highest byte and alpha into the lowest, so a value ending in FF is opaque.
// Color below is the inverse.
uint32_t Rgba( const GFXColor &c ) { return c.GetR8G8B8A8(); }
GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// Gives each test a fresh kernel, scene and manager. The manager is borrowed from the scene and is
// not released here; it must not be used once the scene is gone.
class SceneEditionManagerTest : public ::testing::Test
{
protected:
    // Bound to the singleton once, so the reference stays usable when a test shuts the kernel down
    // and initialises it again in another mode.
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    M *m = nullptr;
    void SetUp( ) override
    {
        // A failed ASSERT here makes the test framework skip the test body, so tests can use s and
        // m without checking them again.
        ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
        s = k.GetSceneFactory()->GetScene(String("Edited"));
        ASSERT_NE(s, nullptr);
        m = s->GetEditionManager();
        ASSERT_NE(m, nullptr);
    }
    void TearDown( ) override
    {
        // The order matters: objects made through the scene live until it goes, so the pool can be
        // empty only after this release, and the factory has to be asked before the kernel shuts
        // down.
        s->Release();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    // Objects made this way belong to the scene and tests do not release them. An object taken
    // straight from the object factory is different: its creation reference must be released or
    // handed to the manager.
    Object *Make( uint32_t iType ) { return s->CreateObject(iType); }
    // A shape of n curves
    Object *Shape( uint32_t nCurves, uint32_t iExtra = 0 )
    {
        // The curve count decides how many items of type 16 a selection yields: one for the shape
        // itself and one for each curve, so two curves give three items.
        Object *p = Make(Object::kTypeShape | iExtra);
        for (uint32_t i = 0; i < nCurves; ++i) p->GetShapeAttributes()->AddCurve();
        return p;
    }
    static bool Selected( const Object *p )           { return p->GetEditionData()->IsSelected(); }
    static bool Implicit( const Object *p )           { return p->GetEditionData()->IsImplicitlySelected(); }
};

} // namespace

// The mode passed to Init decides whether a scene gets an edition manager, so the kernel has to be
// restarted to see both cases.
TEST_F(SceneEditionManagerTest, AuthoringScenesOwnABoundManagerClientScenesNone)
{
    EXPECT_EQ(m->GetScene(), s);
    s->Release();
    k.Shutdown();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    Scene *c = k.GetSceneFactory()->GetScene(String("Played"));
    EXPECT_EQ(c->GetEditionManager(), nullptr);
    c->Release();
    k.Shutdown();
    // TearDown releases s and shuts the kernel down once more, so both must exist again by the
    // end. m is not fetched again and still names the manager of the released scene, so nothing
    // may use it from here on.
    ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
    s = k.GetSceneFactory()->GetScene(String("Edited"));
}

TEST_F(SceneEditionManagerTest, NewManagerHoldsTheMemberTableDefaults)
{
    // A manager built on its own is bound to no scene, which shows the constructor's values
    // without anything a scene might set.
    M n;
    ASSERT_EQ(A::ListCount(n), 16u);
    std::vector<int32_t> aKeys;
    for (uint32_t i = 0; i < 16; ++i) aKeys.push_back(A::ListKeyAt(n, i));
    // Sorted because the order in which the map stores its lists is not part of what is checked.
    std::sort(aKeys.begin(), aKeys.end());
    // Sixteen lists: five with negative types, the object list at 0, and ten at the powers of two
    // from 1 to 512. A value in between, such as 3, has no list.
    EXPECT_EQ(aKeys, (std::vector<int32_t>{ -5, -4, -3, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 }));
    for (int32_t t : aKeys) EXPECT_EQ(n.GetSelectedItemCount(M::SelectionItemType(t)), 0u);
    EXPECT_EQ(n.GetScene(), nullptr);
    EXPECT_EQ(n.GetMainObject(), nullptr);
    EXPECT_EQ(n.GetLayerCount(), 1u);
    EXPECT_EQ(Rgba(n.GetLayerColor(0)), 0x575757FFu);
    EXPECT_EQ(n.GetDefaultLayer(), 0u);
    // Clear puts this same mask back, so a changed default has to be changed in the test of Clear
    // too.
    EXPECT_EQ(n.GetDisplayFilterMask(), 0xFE62FFFFu);
    EXPECT_EQ(A::GridCellCount(n), 20u);
    EXPECT_EQ(A::GridCellSize(n), 1.0f);
    EXPECT_EQ(n.GetPaintBrushSize(), 1.0f);
    EXPECT_EQ(n.GetPaintBrushNormal(), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(n.GetPaintBrushPosition(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(n.GetPaintBrushSplatVB(), nullptr);
    // All bits set marks an index as not picked, since 0 is a valid index.
    EXPECT_EQ(A::PickedMeshSubset(n), 0xFFFFFFFFu);
    EXPECT_EQ(A::PickedMeshFace(n), 0xFFFFFFFFu);
    EXPECT_EQ(A::PickedTerrainChunk(n), 0xFFFFFFFFu);
    EXPECT_EQ(A::PickedTerrainRoadPoint(n), 0xFFFFFFFFu);
    EXPECT_EQ(n.GetSelectionFilter(), 0u);
    EXPECT_EQ(n.GetSelectionMode(), 0u);
    EXPECT_FALSE(n.IsSelectionGrayed());
    EXPECT_EQ(A::Prelighting(n).iAmbientOcclusionQuality, 50u);
    EXPECT_EQ(A::Prelighting(n).fTerrainAmbientOcclusionDistance, 10.0f);
    EXPECT_TRUE(n.GetDisplayFilterString().IsEmpty());
    EXPECT_EQ(n.GetMouseRay().GetEndPoint(), Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(SceneEditionManagerTest, MouseRayKeepsThePreviousOne)
{
    // The two rays differ in origin and end point, so a previous ray that was overwritten too
    // late, with b instead of a, would show.
    const Ray3 a(Vector3(1, 2, 3), Vector3(4, 5, 6)), b(Vector3(7, 8, 9), Vector3(0, 0, 1));
    m->SetMouseRay(a);
    m->SetMouseRay(b);
    EXPECT_EQ(m->GetPreviousMouseRay().GetOrigin(), a.GetOrigin());
    EXPECT_EQ(m->GetPreviousMouseRay().GetEndPoint(), a.GetEndPoint());
    EXPECT_EQ(m->GetMouseRay().GetOrigin(), b.GetOrigin());
}

// Selecting an object lists its attribute parts in the fixed kind order; deselecting empties them.
TEST_F(SceneEditionManagerTest, ObjectItemCascadesToItsAttributeParts)
{
    // Carries two curves, three sensors and a collider, so the expected lists below have three
    // items of type 16, three of type 32 and none of type 128.
    Object *pShape = Shape(2, Object::kTypeSensor | Object::kTypeCollider);
    uint32_t iSensor = 0;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pShape->GetSensorAttributes()->CreateSensor(iSensor));
    Object *pSfx = Make(Object::kTypeSfx | Object::kTypeLight | Object::kTypeProjector | Object::kTypeReflector);
    ObjectSfxAttributes *x = pSfx->GetSfxAttributes();
    // Two emitters and one trail, with the attractor field added next, make up the four items of
    // type 8 expected for this object.
    ASSERT_TRUE(x->CreateParticleEmitter(nullptr) && x->CreateParticleEmitter(nullptr) && x->CreatePolygonTrail(nullptr));
    ASSERT_NE(x->AddParticleAttractorField(0), ObjectSfxAttributes::kInvalidIndex);
    const uint32_t a = pShape->GetID(), b = pSfx->GetID();

    m->SelectItem(Item(0, a, 0, 0), true);
    m->SelectItem(Item(0, b, 0, 0), true);
    m->SelectItem(Item(0, 999, 0, 0), true);                       // names no object: only its own list
    const std::string sa = std::to_string(a), sb = std::to_string(b);
    // Expected lists after selecting a, b and 999. For type 16 the item with subkeys 0,0 is the
    // shape and 1,i is curve i; for type 32 the first subkey is the sensor index. The items for
    // 999 stop at the object list, because no object is found whose parts could be added.
    struct Case { int32_t t; std::string sList; } aCases[] =
    {
        { 0,   "(0," + sa + ",0,0)(0," + sb + ",0,0)(0,999,0,0)" },
        { 16,  "(16," + sa + ",0,0)(16," + sa + ",1,0)(16," + sa + ",1,1)" },
        { 32,  "(32," + sa + ",0,0)(32," + sa + ",1,0)(32," + sa + ",2,0)" },
        { 128, "" },                                                // colliders only when selected directly
        { 8,   "(8," + sb + ",0,0)(8," + sb + ",0,1)(8," + sb + ",1,0)(8," + sb + ",2,0)" },
        { 4,   "(4," + sb + ",0,0)" },
        { 512, "(512," + sb + ",0,0)" },
        { 256, "(256," + sb + ",0,0)" },
        { 1,   "" },
    };
    for (const Case &c : aCases) EXPECT_EQ(Str(List(*m, c.t)), c.sList) << "type " << c.t;

    // A part moves its object to the end; selecting it twice keeps one copy
    m->SelectItem(Item(4, b, 0, 0), true);
    // The object list goes from a, b, 999 to a, 999, b after the call above, and to 999, b, a
    // here. The part lists keep their lengths because those parts were already listed.
    m->SelectItem(Item(16, a, 1, 1), true);
    m->SelectItem(Item(16, a, 1, 1), true);
    EXPECT_EQ(Str(List(*m, 0)), "(0,999,0,0)(0," + sb + ",0,0)(0," + sa + ",0,0)");
    EXPECT_EQ(List(*m, 16).size(), 3u);
    EXPECT_EQ(List(*m, 4).size(), 1u);

    // Deselecting a part deselects the object but leaves the other parts
    m->SelectItem(Item(32, a, 1, 0), false);
    EXPECT_EQ(Str(List(*m, 32)), "(32," + sa + ",0,0)(32," + sa + ",2,0)");
    EXPECT_EQ(Str(List(*m, 0)), "(0,999,0,0)(0," + sb + ",0,0)");
    m->SelectItem(Item(32, a, 7, 0), false);                        // not listed: nothing
    EXPECT_EQ(List(*m, 32).size(), 2u);

    // The object item empties its parts, the collider item stays (selected directly)
    m->SelectItem(Item(128, a, 0, 0), true);
    m->SelectItem(Item(0, a, 0, 0), false);
    EXPECT_EQ(List(*m, 16).size(), 0u);
    EXPECT_EQ(List(*m, 32).size(), 0u);
    EXPECT_EQ(Str(List(*m, 128)), "(128," + sa + ",0,0)");
    m->SelectItem(Item(0, b, 0, 0), false);
    EXPECT_EQ(List(*m, 8).size() + List(*m, 4).size() + List(*m, 512).size() + List(*m, 256).size(), 0u);

    // A type without a list: nothing anywhere
    m->SelectItem(Item(3, a, 0, 0), true);
    m->ToggleItemSelection(Item(3, a, 0, 0));
    EXPECT_FALSE(m->IsItemSelected(Item(3, a, 0, 0)));
    EXPECT_EQ(m->GetSelectedItemCount(M::SelectionItemType(3)), 0u);
    EXPECT_TRUE(m->GetFirstSelectedItem(M::SelectionItemType(3), false).IsNull());
    EXPECT_EQ(Str(List(*m, 0)), "(0,999,0,0)");
}

TEST_F(SceneEditionManagerTest, ToggleAndIsSelected)
{
    // Type -3 is the terrain chunk list, which the last check counts by its name. Toggling looks
    // at whether the exact item is listed and does the opposite.
    const Item o(-3, 7, 0, 0);
    m->ToggleItemSelection(o);
    EXPECT_TRUE(m->IsItemSelected(o));
    m->ToggleItemSelection(o);
    EXPECT_FALSE(m->IsItemSelected(o));
    EXPECT_EQ(m->GetSelectedItemCount(M::kItemTerrainChunk), 0u);
}

// One cursor serves every list: reading another list in between, or a removal that leaves the
// cursor past the end, must fall back to the search and still walk in order.
TEST_F(SceneEditionManagerTest, FirstLastNextShareOneCursorSafely)
{
    for (uint32_t i = 0; i < 4; ++i) m->SelectItem(Item(-3, 10 + i, 0, 0), true);
    for (uint32_t i = 0; i < 2; ++i) m->SelectItem(Item(-5, 20 + i, 0, 0), true);

    std::vector<uint32_t> aChunks, aNodes;
    // Each pass of the loop takes one step in both lists, so a Next call comes after a read of the
    // other list. It therefore has to find its place from the item passed in and cannot rely on
    // where the cursor stands.
    Item c = m->GetFirstSelectedItem(M::kItemTerrainChunk, false);
    Item n = m->GetFirstSelectedItem(M::kItemNavigationNode, false);
    while (!c.IsNull() || !n.IsNull())
    {
        if (!c.IsNull()) { aChunks.push_back(c.iKey); c = m->GetNextSelectedItem(c, false); }
        // Asking for the last node between reading n and asking for its successor disturbs the
        // walk on purpose; 20 must still be followed by 21.
        if (!n.IsNull()) { aNodes.push_back(n.iKey); EXPECT_EQ(m->GetLastSelectedItem(M::kItemNavigationNode, true).iKey, 21u); n = m->GetNextSelectedItem(n, false); }
    }
    EXPECT_EQ(aChunks, (std::vector<uint32_t>{ 10, 11, 12, 13 }));
    EXPECT_EQ(aNodes, (std::vector<uint32_t>{ 20, 21 }));

    // The cursor left at index 3, the list shrunk to two: the next of the last is none
    EXPECT_EQ(m->GetLastSelectedItem(M::kItemTerrainChunk, false).iKey, 13u);
    // Removing 10 and 13 turns the list 10, 11, 12, 13 into 11, 12. Index 3 no longer exists, so
    // 12 has no successor, 11 is followed by 12, and 13 is not found at all.
    m->SelectItem(Item(-3, 10, 0, 0), false);
    m->SelectItem(Item(-3, 13, 0, 0), false);
    EXPECT_TRUE(m->GetNextSelectedItem(Item(-3, 12, 0, 0), false).IsNull());
    EXPECT_EQ(m->GetNextSelectedItem(Item(-3, 11, 0, 0), false).iKey, 12u);
    EXPECT_TRUE(m->GetNextSelectedItem(Item(-3, 13, 0, 0), false).IsNull());    // not listed
    EXPECT_TRUE(m->GetNextSelectedItem(Item(3, 13, 0, 0), false).IsNull());     // no list

    EXPECT_EQ(m->GetSelectedItemAt(M::kItemTerrainChunk, 1).iKey, 12u);
    EXPECT_TRUE(m->GetSelectedItemAt(M::kItemTerrainChunk, 2).IsNull());        // at the count
    m->ClearItemSelection(M::kItemTerrainChunk);
    EXPECT_TRUE(m->GetFirstSelectedItem(M::kItemTerrainChunk, false).IsNull());
    EXPECT_TRUE(m->GetLastSelectedItem(M::kItemTerrainChunk, false).IsNull());
}

TEST_F(SceneEditionManagerTest, ClearItemSelectionCascades)
{
    Object *p = Shape(1, Object::kTypeCamera);
    NavigationGrid::Build(*s->GetNavigationManager(), 2, 2);
    SceneNavigationManager &nav = *s->GetNavigationManager();
    for (uint32_t i = 0; i < 4; ++i) nav.SetNodeSelectedAt(i, true);
    m->SelectItem(Item(0, p->GetID(), 0, 0), true);
    // Put in directly, because selecting the object above does not add collider items.
    m->SelectItem(Item(128, 5, 0, 0), true);
    for (int32_t t : { -5, -4, -3, -2, -1 }) m->SelectItem(Item(t, 1, 2, 3), true);

    // Clearing the object list empties the eleven lists with types from 0 up, colliders included,
    // which goes further than deselecting single object items. The five negative lists and the
    // node flags in the navigation manager are left as they are.
    m->ClearItemSelection(M::kItemObject);
    for (int32_t t : { 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 }) EXPECT_EQ(List(*m, t).size(), 0u) << t;
    for (int32_t t : { -5, -4, -3, -2, -1 }) EXPECT_EQ(List(*m, t).size(), 1u) << t;
    EXPECT_TRUE(nav.IsNodeSelectedAt(2));

    // Clears the navigation manager's own flags as well as the list. The list named only node 1
    // while four nodes were flagged, so the flags are reset for the whole grid and not just for
    // listed nodes.
    m->ClearItemSelection(M::kItemNavigationNode);
    EXPECT_EQ(List(*m, -5).size(), 0u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FALSE(nav.IsNodeSelectedAt(i));
    EXPECT_EQ(List(*m, -4).size(), 1u);
}

// Deselecting every scene object at once gives what deselecting them one by one gives.
TEST_F(SceneEditionManagerTest, ClearObjectSelectionFromSceneMatchesOneByOne)
{
    std::vector<Object *> aObjects = { Shape(2, Object::kTypeCollider), Shape(0, Object::kTypeSensor), Make(Object::kTypeLight), Make(0) };
    uint32_t iSensor = 0;
    ASSERT_TRUE(aObjects[1]->GetSensorAttributes()->CreateSensor(iSensor));
    // Applies the same selections to two managers, so that one can be emptied item by item and the
    // other in a single call.
    auto Fill = [&]( M &x )
    {
        // An item holds only an object ID, so the manager needs the scene to find the object and
        // its parts. The one built on its own starts without a scene.
        x.SetScene(s);
        for (Object *p : aObjects) x.SelectItem(Item(0, p->GetID(), 0, 0), true);
        x.SelectItem(Item(128, aObjects[0]->GetID(), 0, 0), true);     // kept: colliders are not cascaded
        // Selecting this part also adds the object item (0,4242,0,0), one of the two entries that
        // are still in the object list at the end.
        x.SelectItem(Item(16, 4242, 0, 0), true);                      // kept: no such object
        x.SelectItem(Item(0, aObjects[2]->GetID(), 1, 0), true);       // kept: not the object item
        x.SelectItem(Item(-3, 1, 0, 0), true);
    };
    M oOne;
    Fill(oOne);
    for (Object *p : aObjects) oOne.SelectItem(Item(0, p->GetID(), 0, 0), false);
    Fill(*m);
    // The flags on the objects are stored apart from the lists. They are set only after the other
    // manager is finished, so clearing them can be credited to the call that follows.
    for (Object *p : aObjects) p->GetEditionData()->SetSelected(true, true);
    // With true the manager walks the objects of the scene, and with false the entries of its
    // list. Entries whose ID matches no scene object therefore survive here.
    m->ClearObjectSelection(true);
    for (int32_t t : { -5, -4, -3, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 })
        EXPECT_EQ(Str(List(*m, t)), Str(List(oOne, t))) << "type " << t;
    EXPECT_EQ(List(*m, 0).size(), 2u);                              // (0, 4242, 0, 0) and (0, id, 1, 0)
    for (Object *p : aObjects) EXPECT_FALSE(Selected(p) || Implicit(p));
    // The index follows: the removed items can be selected again
    m->SelectItem(Item(0, aObjects[3]->GetID(), 0, 0), true);
    EXPECT_EQ(m->GetLastSelectedItem(M::kItemObject, false).iKey, aObjects[3]->GetID());
}

TEST_F(SceneEditionManagerTest, ClearObjectSelectionOfTheListClearsFlagsOfObjectsFound)
{
    Object *a = Shape(1), *b = Make(0), *c = Make(0);
    for (Object *p : { a, b, c }) p->GetEditionData()->SetSelected(true, true);
    m->SelectItem(Item(0, a->GetID(), 0, 0), true);
    m->SelectItem(Item(0, b->GetID(), 0, 0), true);
    m->SelectItem(Item(0, 777, 0, 0), true);
    Object *d = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    // Has to happen before the object joins the scene and is selected, so that the later calls
    // meet an object without edition data.
    d->DestroyEditionData();                                        // no edition data: neither read nor written
    ASSERT_TRUE(s->AddObject(d));
    // Drops the creation reference; the scene now keeps d alive, which is why it can still be used
    // below.
    d->Release();
    m->SelectItem(Item(0, d->GetID(), 0, 0), true);
    // Walking the list removes each entry, 777 included, although that ID leads to no object.
    // Flags are cleared only on objects that were listed, so c stays selected.
    m->ClearObjectSelection(false);
    EXPECT_FALSE(Selected(a) || Implicit(a) || Selected(b));
    EXPECT_TRUE(Selected(c));                                       // not in the list
    EXPECT_EQ(List(*m, 0).size() + List(*m, 16).size(), 0u);
    // Without edition data there is no name to filter and nowhere to record a layer: the object
    // passes the name filter, counts as being on the default layer, and cannot be given another
    // one.
    EXPECT_TRUE(m->TestObjectDisplayFilterString(d));
    EXPECT_EQ(m->GetObjectLayer(d), m->GetDefaultLayer());
    EXPECT_FALSE(m->SetObjectLayer(d, 0));
}

TEST_F(SceneEditionManagerTest, ClearResetsWhatTheTableResetsAndKeepsTheRest)
{
    Object *pMain = Make(0), *pPreview = Make(0), *pSel = Shape(1);
    NavigationGrid::Build(*s->GetNavigationManager(), 1, 2);
    // Comes before the selections because switching the filter drops what is selected.
    m->SetSelectionFilter(M::kFilterShapes);
    uint16_t i;
    m->AddLayer(i); m->AddLayer(i);
    m->SetDefaultLayer(1);
    m->SetDisplayFilterString(String("tree rock"));
    for (int j = 0; j < 9; ++j) A::AxisConstraints(*m)[j] = true;
    m->SelectItem(Item(0, pSel->GetID(), 0, 0), true);
    for (int32_t t : { -5, -4, -3, -2, -1 }) m->SelectItem(Item(t, 1, 0, 0), true);
    A::TerrainModifiers(*m).Add(1); A::TerrainVegetation(*m).Add(2); A::TerrainMaterials(*m).Add(3); A::TerrainRoads(*m).Add(4);
    Object *pCopy = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    // The buffer takes over the creation reference. Clear has to release it, or the pool count in
    // TearDown would not be 0; the temporary preview object below is handed over in the same way.
    A::CopyBuffer(*m).Add(pCopy);
    Object *pTemp = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    A::TemporaryPreviewObject(*m) = pTemp;
    m->SetMainObject(pMain);
    A::PreviewObject(*m) = pPreview;
    A::PickedObject(*m) = pSel;
    // Four different values, so that the checks can tell which were reset: the mesh subset and the
    // terrain chunk go back to not picked, while the face stays 4 and the road point stays 6.
    A::PickedMeshSubset(*m) = 3; A::PickedMeshFace(*m) = 4; A::PickedTerrainChunk(*m) = 5; A::PickedTerrainRoadPoint(*m) = 6;
    A::ToolMode(*m) = M::ToolMode(2); A::ToolOption(*m) = M::ToolOption(3); A::ToolSelectedAxis(*m) = 4;
    A::ToolDisabled(*m) = true; A::ToolInUse(*m) = true; A::GroupMode(*m) = M::GroupMode(1);
    A::AxisMode(*m) = M::TranslationToolAxisMode(1); A::SnapMode(*m) = M::TranslationToolSnapMode(2);
    A::GridCellCount(*m) = 7;
    m->SetSelectionMode(M::SelectionMode(2)); m->SetSelectionGrayed(true);
    m->SetDisplayFilterMask(1);
    m->SetMeasureMode(M::MeasureMode(1)); m->SetMeasureDistanceEnd(Vector3(1, 2, 3));
    m->SetPaintMode(M::PaintMode(2)); m->SetPaintBrushSize(4.0f); m->AddPaintBrushInnerCircleVertex(Vector3(1, 0, 0));
    m->SetInfoBoxText(String("info"));
    m->SetRectangleSelectionEnd(Vector2(0.5f, 0.5f));
    m->SelectItem(Item(0, pSel->GetID(), 0, 0), true);
    m->SelectItem(Item(0, 999, 0, 0), true);
    pSel->GetEditionData()->SetSelected(true, false);

    m->Clear();
    // Reset
    EXPECT_TRUE(m->GetDisplayFilterString().IsEmpty());
    EXPECT_EQ(m->GetDisplayFilterWordCount(), 0u);
    EXPECT_EQ(m->GetLayerCount(), 1u);
    EXPECT_EQ(m->GetDefaultLayer(), 0u);
    for (int j = 0; j < 9; ++j) EXPECT_FALSE(A::AxisConstraints(*m)[j]);
    // Clear deselects by walking the scene's objects, so the entry for pSel goes and 999, which no
    // object answers to, remains.
    EXPECT_EQ(Str(List(*m, 0)), "(0,999,0,0)");                    // an object no longer in the scene stays
    EXPECT_EQ(List(*m, 16).size(), 0u);
    EXPECT_FALSE(Selected(pSel));
    EXPECT_EQ(List(*m, -3).size() + List(*m, -2).size(), 0u);
    EXPECT_EQ(A::TerrainModifiers(*m).GetCount() + A::TerrainVegetation(*m).GetCount() + A::TerrainMaterials(*m).GetCount() + A::TerrainRoads(*m).GetCount(), 0u);
    EXPECT_EQ(A::CopyBuffer(*m).GetCount(), 0u);
    EXPECT_EQ(A::TemporaryPreviewObject(*m), nullptr);
    EXPECT_EQ(A::PickedObject(*m), nullptr);
    EXPECT_EQ(A::PickedMeshSubset(*m), 0xFFFFFFFFu);
    EXPECT_EQ(A::PickedTerrainChunk(*m), 0xFFFFFFFFu);
    // One sum stands for six checks, as it is 0 only when each value is 0. A failure therefore
    // does not tell which member was left set.
    EXPECT_EQ(uint32_t(A::ToolMode(*m)) + A::ToolOption(*m) + A::ToolSelectedAxis(*m) + A::GroupMode(*m) + A::AxisMode(*m) + A::SnapMode(*m), 0u);
    EXPECT_FALSE(A::ToolDisabled(*m) || A::ToolInUse(*m) || m->IsSelectionGrayed());
    EXPECT_EQ(uint32_t(m->GetSelectionMode()) + m->GetSelectionFilter() + m->GetMeasureMode(), 0u);
    EXPECT_EQ(m->GetDisplayFilterMask(), 0xFE62FFFFu);
    // Kept
    for (int32_t t : { -5, -4, -1 }) EXPECT_EQ(List(*m, t).size(), 1u) << t;
    EXPECT_EQ(m->GetScene(), s);
    EXPECT_EQ(m->GetMainObject(), pMain);
    // The preview object stays because it is not the temporary preview object that Clear released;
    // when both pointers name the same object, this one becomes null as well.
    EXPECT_EQ(A::PreviewObject(*m), pPreview);
    EXPECT_EQ(A::PickedMeshFace(*m), 4u);
    EXPECT_EQ(A::PickedTerrainRoadPoint(*m), 6u);
    EXPECT_EQ(A::GridCellCount(*m), 7u);
    EXPECT_EQ(m->GetPaintMode(), 2u);
    EXPECT_EQ(m->GetPaintBrushSize(), 4.0f);
    EXPECT_EQ(m->GetPaintBrushInnerCircleVertexCount(), 1u);
    EXPECT_EQ(m->GetMeasureDistanceEnd(), Vector3(1, 2, 3));
    EXPECT_STREQ(m->GetInfoBoxText().GetSafeBuffer(), "info");
    EXPECT_EQ(m->GetRectangleSelectionEnd().x, 0.5f);
}

// Dropping the last references must not leave the plain pointers naming the released objects.
TEST_F(SceneEditionManagerTest, ReleasingRecordsNullsPointersToReleasedObjects)
{
    Object *a = Make(0), *b = Make(0), *c = Make(0);
    for (Object *p : { a, b })
    {
        // The extra reference belongs to the record of objects to be deleted. Once the scene lets
        // go of the object, that reference is the last one, so releasing the record destroys the
        // object while the manager's plain pointers still name it.
        p->AddRef();
        A::ToBeDeleted(*m).Add(p);
        ASSERT_TRUE(s->RemoveObject(p, true));
    }
    m->SetMainObject(a);
    A::PreviewObject(*m) = b;
    A::PickedObject(*m) = a;
    m->ReleaseToBeDeletedObjects();
    EXPECT_EQ(A::ToBeDeleted(*m).GetCount(), 0u);
    // A capacity of 0 shows that the storage is given back too, not just the count reset.
    EXPECT_EQ(A::ToBeDeleted(*m).GetCapacity(), 0u);
    EXPECT_EQ(m->GetMainObject(), nullptr);
    EXPECT_EQ(A::PreviewObject(*m), nullptr);
    EXPECT_EQ(A::PickedObject(*m), nullptr);

    Object *t = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    A::TemporaryPreviewObject(*m) = t;
    // Both pointers name t, so releasing the temporary object in Clear has to null this one as
    // well. The main object c is still in the scene and must stay.
    A::PreviewObject(*m) = t;
    m->SetMainObject(c);
    m->Clear();
    EXPECT_EQ(A::PreviewObject(*m), nullptr);
    EXPECT_EQ(m->GetMainObject(), c);
}

TEST_F(SceneEditionManagerTest, SelectionFilterSwitchesDropTheOldSelection)
{
    Object *a = Shape(1);
    NavigationGrid::Build(*s->GetNavigationManager(), 1, 2);
    SceneNavigationManager &nav = *s->GetNavigationManager();
    // Selects in each place the manager has to clean up: the object list and the object's own
    // flag, the node list and the node's own flag, and the face list.
    auto Select = [&]
    {
        m->SelectItem(Item(0, a->GetID(), 0, 0), true);
        a->GetEditionData()->SetSelected(true, false);
        m->SelectItem(Item(-5, 1, 0, 0), true);
        nav.SetNodeSelectedAt(1, true);
        m->SelectItem(Item(-1, a->GetID(), 0, 2), true);
    };
    Select();
    m->SetSelectionFilter(M::kFilterObjects);                       // the current one: nothing
    // One object item plus one node item; choosing the filter that is already active must not
    // disturb them.
    EXPECT_EQ(List(*m, 0).size() + List(*m, -5).size(), 2u);
    m->SetSelectionFilter(M::kFilterNavigationNodes);
    EXPECT_EQ(m->GetSelectionFilter(), 10u);
    EXPECT_EQ(List(*m, 0).size() + List(*m, 16).size() + List(*m, -5).size(), 0u);
    EXPECT_FALSE(Selected(a));
    EXPECT_FALSE(nav.IsNodeSelectedAt(1));
    // Faces are emptied only when the face filter is the one being left, so the switch from
    // objects to nodes keeps them.
    EXPECT_EQ(List(*m, -1).size(), 1u);

    // Leaving the face filter with a temporary preview empties the faces and drops the preview
    Object *t = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
    m->SetSelectionFilter(M::kFilterMeshFaces);
    A::TemporaryPreviewObject(*m) = t;
    A::PreviewObject(*m) = a;
    // Selected only after the face filter is active, because the switch to it would have emptied
    // the lists again.
    Select();
    m->SetSelectionFilter(M::kFilterShapes);
    EXPECT_EQ(List(*m, -1).size() + List(*m, 0).size() + List(*m, -5).size(), 0u);
    // The preview pointer goes to null although it names a and not the temporary object, which
    // differs from what Clear does with a separate preview object.
    EXPECT_EQ(A::PreviewObject(*m), nullptr);
    // Clear releases a temporary preview object that the manager still holds, since TearDown
    // expects an empty pool.
    m->Clear();
}

TEST_F(SceneEditionManagerTest, DisplayFilterBitsAndObjectVisibility)
{
    // The filter number wraps at 32, so 35 addresses bit 3, worth 8, and the low byte goes from FF
    // to F7.
    m->SetDisplayFilter(M::DisplayFilter(35), false);               // bit 3
    EXPECT_EQ(m->GetDisplayFilterMask(), 0xFE62FFF7u);
    EXPECT_FALSE(m->GetDisplayFilter(M::DisplayFilter(3)));
    // Bit 16 is clear in the default mask, so the true read back through 48, which wraps to 16,
    // can only come from this call.
    m->SetDisplayFilter(M::DisplayFilter(16), true);
    EXPECT_TRUE(m->GetDisplayFilter(M::DisplayFilter(48)));

    Object *pDummy = Make(0), *pCamera = Make(Object::kTypeCamera), *pShapeSensor = Make(Object::kTypeShape | Object::kTypeSensor);
    Object *pGroup = Make(Object::kTypeGroup), *pChild = Make(0);
    ASSERT_TRUE(pGroup->GetGroupAttributes()->AddSubObject(pChild, false));
    // Makes these five visible on their own, so that the mask and the parent alone decide the
    // results in the table.
    for (Object *p : { pDummy, pCamera, pShapeSensor, pGroup, pChild }) p->SetVisible(true);
    Object *pHidden = Make(0);
    pHidden->SetVisible(false);
    // An object passes when one of its attribute bits is in the mask, and an object without
    // attributes when bit 0 is. With 0x40 the shape with a sensor shows through its sensor bit
    // alone, while the camera and the plain objects do not. The object's own hidden flag and a
    // hidden parent win over a full mask.
    struct Case { uint32_t iMask; bool bHiddenParent; bool bDummy, bCamera, bShapeSensor, bChild, bHidden; } aCases[] =
    {
        { 0xFFFFFFFFu, false, true,  true,  true,  true,  false },
        { 0x00000001u, false, true,  false, false, true,  false },  // bit 0: attribute-less only
        { 0xFFFFFFFDu, false, true,  false, true,  true,  false },  // camera bit clear
        { 0x00000040u, false, false, false, true,  false, false },  // the sensor bit alone shows the shape
        { 0x00000000u, false, false, false, false, false, false },
        { 0xFFFFFFFFu, true,  true,  true,  true,  false, false },  // under a hidden parent: never
    };
    for (const Case &c : aCases)
    {
        m->SetDisplayFilterMask(c.iMask);
        pGroup->SetVisible(!c.bHiddenParent);
        EXPECT_EQ(m->TestObjectVisibility(pDummy), c.bDummy) << std::hex << c.iMask;
        EXPECT_EQ(m->TestObjectVisibility(pCamera), c.bCamera) << std::hex << c.iMask;
        EXPECT_EQ(m->TestObjectVisibility(pShapeSensor), c.bShapeSensor) << std::hex << c.iMask;
        EXPECT_EQ(m->TestObjectVisibility(pChild), c.bChild) << std::hex << c.iMask;
        EXPECT_EQ(m->TestObjectVisibility(pHidden), c.bHidden) << std::hex << c.iMask;
    }
    EXPECT_FALSE(m->TestObjectVisibility(nullptr));
}

TEST_F(SceneEditionManagerTest, FilterWordsAndNameMatching)
{
    // Words are separated by spaces, and a run of spaces at the start, middle or end yields no
    // empty word. The text itself is kept exactly as given, spaces included.
    struct Case { const char *pText; std::vector<std::string> aWords; } aCases[] =
    {
        { "  tree  rock ", { "tree", "rock" } },
        { "tree",          { "tree" } },
        { "",              { } },
        { " ",             { } },
        { "a b  c",        { "a", "b", "c" } },
    };
    for (const Case &c : aCases)
    {
        m->SetDisplayFilterString(String(c.pText));
        std::vector<std::string> v;
        for (uint32_t i = 0; i < m->GetDisplayFilterWordCount(); ++i) v.push_back(m->GetDisplayFilterWordAt(i).GetSafeBuffer());
        EXPECT_EQ(v, c.aWords) << '"' << c.pText << '"';
        EXPECT_STREQ(m->GetDisplayFilterString().GetSafeBuffer(), c.pText);
    }

    Object *p = Make(0);
    p->GetEditionData()->SetName(String("Big_OakTree"));
    // A name passes when it contains at least one of the words, whatever the case: in "rock tREE"
    // the second word is enough. A word longer than the name cannot match, and an empty filter
    // lets everything through.
    struct Match { const char *pText; bool b; } aMatches[] =
    {
        { "",            true },                                    // no word
        { "tree",        true },
        { "OAK",         true },
        { "rock tREE",   true },
        { "rock",        false },
        { "Big_OakTree2", false },
    };
    for (const Match &c : aMatches)
    {
        m->SetDisplayFilterString(String(c.pText));
        EXPECT_EQ(m->TestObjectDisplayFilterString(p), c.b) << c.pText;
    }
    // A null object passes the name filter, whereas the visibility test answers false for null.
    EXPECT_TRUE(m->TestObjectDisplayFilterString(nullptr));
}

TEST_F(SceneEditionManagerTest, LayerColoursByIndex)
{
    const uint32_t aExpected[10] = { 0x575757FF, 0x57CC57FF, 0x5757CCFF, 0x575700FF, 0x577A8AFF,
                                     0x57EF8AFF, 0x577AFFFF, 0x577A33FF, 0x579DBDFF, 0x5712BDFF };
    for (uint16_t i = 1; i < 10; ++i)
    {
        // A new layer goes to the end, and its index comes back through the argument: with one
        // layer present the first call gives 1.
        uint16_t iIndex = 0;
        ASSERT_TRUE(m->AddLayer(iIndex));
        EXPECT_EQ(iIndex, i);
    }
    for (uint16_t i = 0; i < 10; ++i) EXPECT_EQ(Rgba(m->GetLayerColor(i)), aExpected[i]) << i;
    // With ten layers, 10 is the first invalid index. Reads then give a neutral value, such as
    // this grey, an empty name, 0 or null, and writes return false.
    EXPECT_EQ(Rgba(m->GetLayerColor(10)), 0x808080FFu);
    EXPECT_TRUE(m->GetLayerName(10).IsEmpty());
    EXPECT_FALSE(m->SetLayerName(10, String("x")));
    EXPECT_FALSE(m->SetLayerColor(10, Color(0)));
    EXPECT_FALSE(m->SetLayerHide(10, true));
    EXPECT_FALSE(m->GetLayerFreeze(10));
    EXPECT_EQ(m->GetLayerObjectCount(10), 0u);
    EXPECT_EQ(m->GetLayerObjectAt(10, 0), nullptr);
}

TEST_F(SceneEditionManagerTest, LayerColourAdjustment)
{
    // Each colour is made opaque. One with a lightness below 15 gets 0x10 added to each channel,
    // so red 1E becomes 2E and the zeros become 10; one above 220 loses 0x10, so FF becomes EF and
    // D8 becomes C8. The rows on both sides of each limit pin down where it lies.
    struct Case { uint32_t iIn, iOut; } aCases[] =
    {
        { 0x000000FF, 0x101010FF },     // lightness 0: lifted
        { 0x1E0000FF, 0x2E1010FF },     // 14: lifted
        { 0x1F0000FF, 0x1F0000FF },     // 15: kept
        { 0xFFFFFFFF, 0xEFEFEFFF },     // 239: pulled down
        { 0xFFD8D8FF, 0xEFC8C8FF },     // 221: pulled down
        { 0xFFD7D7FF, 0xFFD7D7FF },     // 220: kept
        { 0x80808000, 0x808080FF },     // transparent: made opaque only
        { 0x33669980, 0x336699FF },
        { 0x336699FF, 0x336699FF },
        { 0x00000000, 0x101010FF },
    };
    for (const Case &c : aCases)
    {
        ASSERT_TRUE(m->SetLayerColor(0, Color(c.iIn)));
        EXPECT_EQ(Rgba(m->GetLayerColor(0)), c.iOut) << std::hex << c.iIn;
    }
}

TEST_F(SceneEditionManagerTest, LayerFlagsNamesAndMembership)
{
    uint16_t i;
    m->AddLayer(i); m->AddLayer(i);
    ASSERT_TRUE(m->SetLayerName(1, String("Props")));
    EXPECT_STREQ(m->GetLayerName(1).GetSafeBuffer(), "Props");
    EXPECT_TRUE(m->SetLayerHide(1, true));
    EXPECT_TRUE(m->SetLayerFreeze(1, true));
    // Hide and freeze are separate flags, so taking one away must leave the other set.
    EXPECT_TRUE(m->SetLayerHide(1, false));
    EXPECT_FALSE(m->GetLayerHide(1));
    EXPECT_TRUE(m->GetLayerFreeze(1));

    Object *a = Make(0), *b = Make(0);
    // 65535 is the largest 16-bit value and stands for no layer, so it cannot be mistaken for an
    // existing index here.
    EXPECT_EQ(m->GetObjectLayer(a), 65535u);                        // a new object has no layer yet
    EXPECT_FALSE(m->SetObjectLayer(a, 3));                          // past the layers
    EXPECT_FALSE(m->SetObjectLayer(nullptr, 0));
    ASSERT_TRUE(m->SetObjectLayer(a, 1));
    ASSERT_TRUE(m->SetObjectLayer(b, 1));
    // Moving a takes it out of layer 1, where b becomes entry 0. Setting the same layer once more
    // must not list a twice, hence the count of 1 for layer 2.
    ASSERT_TRUE(m->SetObjectLayer(a, 2));
    ASSERT_TRUE(m->SetObjectLayer(a, 2));
    EXPECT_EQ(m->GetObjectLayer(a), 2u);
    EXPECT_EQ(m->GetLayerObjectCount(1), 1u);
    EXPECT_EQ(m->GetLayerObjectAt(1, 0), b);
    EXPECT_EQ(m->GetLayerObjectCount(2), 1u);
    EXPECT_EQ(m->GetLayerObjectAt(2, 0), a);
    EXPECT_EQ(m->GetLayerObjectAt(2, 1), nullptr);
    s->RemoveObject(a, true);                                       // gone: resolved to null
    EXPECT_EQ(m->GetLayerObjectAt(2, 0), nullptr);
}

// Removing and swapping layers keep the objects' recorded layers pointing at the same records.
TEST_F(SceneEditionManagerTest, RemoveAndSwapLayersRenumberTheirObjects)
{
    uint16_t i;
    for (int j = 0; j < 3; ++j) m->AddLayer(i);                     // layers 0 to 3
    std::vector<Object *> o;
    // Object j goes on layer j, and the layer is named after its number, so names and objects can
    // still be traced to their first layer after renumbering.
    for (uint16_t j = 0; j < 4; ++j) { o.push_back(Make(0)); ASSERT_TRUE(m->SetObjectLayer(o[j], j)); m->SetLayerName(j, String(std::to_string(j).c_str())); }

    m->SetDefaultLayer(2);
    m->RemoveLayer(2);                                              // the default: nothing
    m->RemoveLayer(7);
    EXPECT_EQ(m->GetLayerCount(), 4u);
    // Layers 1, 2 and 3 move down to 0, 1 and 2, and the default follows its record from 2 to 1.
    // Object 0 loses its layer and joins the default, which then holds objects 0 and 2.
    m->RemoveLayer(0);                                              // before the default: default 1
    EXPECT_EQ(m->GetLayerCount(), 3u);
    EXPECT_EQ(m->GetDefaultLayer(), 1u);
    EXPECT_STREQ(m->GetLayerName(1).GetSafeBuffer(), "2");
    EXPECT_EQ(m->GetObjectLayer(o[0]), 1u);                         // went to the default
    EXPECT_EQ(m->GetObjectLayer(o[1]), 0u);
    EXPECT_EQ(m->GetObjectLayer(o[2]), 1u);
    EXPECT_EQ(m->GetObjectLayer(o[3]), 2u);
    EXPECT_EQ(m->GetLayerObjectCount(1), 2u);

    // The names go from 1, 2, 3 to 3, 2, 1. Objects 1 and 3 have their recorded indexes exchanged,
    // while the default in the middle keeps index 1.
    m->SwapLayers(0, 2);
    m->SwapLayers(0, 3);                                            // out of range: nothing
    EXPECT_STREQ(m->GetLayerName(0).GetSafeBuffer(), "3");
    EXPECT_EQ(m->GetDefaultLayer(), 1u);
    EXPECT_EQ(m->GetObjectLayer(o[1]), 2u);
    EXPECT_EQ(m->GetObjectLayer(o[3]), 0u);
    m->SetLayerFreeze(2, true);
    // Goes through the index recorded on the object, which shows that it leads to the layer the
    // object moved with.
    EXPECT_TRUE(m->GetLayerFreeze(m->GetObjectLayer(o[1])));

    m->RemoveAllLayers();                                           // the default ("2") stays, as layer 0
    EXPECT_EQ(m->GetLayerCount(), 1u);
    EXPECT_EQ(m->GetDefaultLayer(), 0u);
    EXPECT_STREQ(m->GetLayerName(0).GetSafeBuffer(), "2");
    // The objects of the removed layers join the surviving one, so it ends up with all four and
    // each must record index 0.
    EXPECT_EQ(m->GetLayerObjectCount(0), 4u);
    for (Object *p : o) EXPECT_EQ(m->GetObjectLayer(p), 0u);
}

TEST_F(SceneEditionManagerTest, RemoveAllLayersWithDefaultTwoOfFour)
{
    uint16_t i;
    for (int j = 0; j < 3; ++j) m->AddLayer(i);
    m->SetLayerName(2, String("keep"));
    m->SetDefaultLayer(2);
    m->RemoveAllLayers();
    EXPECT_EQ(m->GetLayerCount(), 1u);
    EXPECT_EQ(m->GetDefaultLayer(), 0u);
    EXPECT_STREQ(m->GetLayerName(0).GetSafeBuffer(), "keep");
    // This is the colour a layer gets at index 2. It stays with the layer when the index becomes
    // 0, so the surviving record is moved and not built anew.
    EXPECT_EQ(Rgba(m->GetLayerColor(0)), 0x5757CCFFu);
}

TEST_F(SceneEditionManagerTest, PaintBrushListsAndSplatWithoutTerrain)
{
    m->AddPaintBrushInnerCircleVertex(Vector3(1, 0, 0));
    m->AddPaintBrushOuterCircleVertex(Vector3(2, 0, 0));
    m->AddPaintBrushOuterCircleVertex(Vector3(3, 0, 0));
    EXPECT_EQ(m->GetPaintBrushOuterCircleVertexCount(), 2u);
    EXPECT_EQ(m->GetPaintBrushOuterCircleVertexAt(1), Vector3(3, 0, 0));
    m->ClearPaintBrushOuterCircleVertices();
    EXPECT_EQ(m->GetPaintBrushOuterCircleVertexCount(), 0u);
    EXPECT_EQ(m->GetPaintBrushInnerCircleVertexCount(), 1u);
    // The scene has no terrain to take geometry from, so the call has to return normally and leave
    // the vertex list empty.
    m->ComputePaintBrushSplatVB(Vector2(0, 0), Vector2(1, 1), 0.0f);
    EXPECT_EQ(m->GetPaintBrushSplatVertices().GetCount(), 0u);
}

// Many selections and deselections against a plain ordered model: the list index must agree with
// the list after every step (membership, order, removal by key through attribute items).
TEST_F(SceneEditionManagerTest, RandomSelectionsAgreeWithAPlainModel)
{
    std::vector<Item> aChunks, aObjects;
    uint32_t iSeed = 12345;
    // A small generator with a fixed seed, so a failing step can be repeated. The multiplication
    // wraps as unsigned arithmetic, the upper 16 bits are used, and the result lies from 0 to n -
    // 1, so n must not be 0.
    auto Next = [&]( uint32_t n ) { iSeed = iSeed * 1103515245u + 12345u; return (iSeed >> 16) % n; };
    auto Erase = []( std::vector<Item> &v, const Item &o ) { v.erase(std::remove(v.begin(), v.end(), o), v.end()); };
    for (int iStep = 0; iStep < 20000; ++iStep)
    {
        // There are 900 possible items over 20000 steps, so items are often selected again,
        // removed, or deselected while not listed. Two out of three draws select, which keeps the
        // list well filled.
        const Item c(-3, Next(300), Next(3), 0);
        const bool bSelect = Next(3) != 0;
        m->SelectItem(c, bSelect);
        // Selecting a listed chunk again leaves it in its place, so the model appends only what is
        // missing.
        if (bSelect) { if (std::find(aChunks.begin(), aChunks.end(), c) == aChunks.end()) aChunks.push_back(c); }
        else         Erase(aChunks, c);
        // An attribute item of an unknown object: the object list loses every item of that key
        const Item a(64, 1000 + Next(200), 0, 0);
        const bool bAttribute = Next(2) != 0;
        m->SelectItem(a, bAttribute);
        // Erasing before appending mirrors how a part moves its object to the end of the object
        // list; when the part is deselected, the object item just disappears.
        Erase(aObjects, Item(0, a.iKey, 0, 0));
        if (bAttribute) aObjects.push_back(Item(0, a.iKey, 0, 0));
        // Comparing full lists is slow, so it is done at step 0 and then at each multiple of 997.
        if (iStep % 997 == 0)
        {
            ASSERT_EQ(Str(List(*m, -3)), Str(aChunks)) << iStep;
            ASSERT_EQ(Str(List(*m, 0)), Str(aObjects)) << iStep;
        }
    }
    // Goes through the 900 possible chunk items, so the lookup is also checked for items that are
    // not listed. The loop variable k hides the fixture's kernel reference here.
    for (uint32_t k = 0; k < 300; ++k)
        for (uint32_t s1 = 0; s1 < 3; ++s1)
        {
            const Item c(-3, k, s1, 0);
            EXPECT_EQ(m->IsItemSelected(c), std::find(aChunks.begin(), aChunks.end(), c) != aChunks.end());
        }
    EXPECT_EQ(Str(List(*m, -3)), Str(aChunks));
    EXPECT_EQ(Str(List(*m, 0)), Str(aObjects));
}
