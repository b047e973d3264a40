// The object side of the scene edition manager: group and hierarchy rules, queries and patterns,
// rectangle selection, the copy buffer and the to-be-deleted records.
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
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

namespace {

// Fixture that gives each test a kernel started in authoring mode, one empty scene and that
// scene's edition manager. Objects made through Make belong to the scene, so releasing the scene
// has to return them to the pool. What a test creates or holds outside the scene it must release
// itself, or the pool check in TearDown fails.
class SceneEditionObjectSelectionTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    M *m = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
        s = k.GetSceneFactory()->GetScene(String("Edited"));
        m = s->GetEditionManager();
        ASSERT_NE(m, nullptr);
    }
    void TearDown( ) override
    {
        // The order matters: the scene goes first, then the pool is counted while the factory
        // still exists, and only then does the kernel shut down. A count above zero means that
        // some reference outlived the scene.
        s->Release();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    Object *Make( uint32_t iType )                  { return s->CreateObject(iType); }
    // Creates the object in the scene first and then attaches it, so a child is both a scene
    // object and a member of its group. pGroup must have been made with the group type, since its
    // group attributes are used unchecked.
    Object *Child( Object *pGroup, uint32_t iType )
    {
        Object *p = Make(iType);
        EXPECT_TRUE(pGroup->GetGroupAttributes()->AddSubObject(p, false));
        return p;
    }
    // Packs the two selection flags into two characters: "S-" is selected directly, "SI" selected
    // through a group, "--" not selected. These flags live on the object, apart from the manager's
    // item lists, so the tests check both.
    static std::string Flags( const Object *p )
    {
        const ObjectEditionData *d = p->GetEditionData();
        return std::string(d->IsSelected() ? "S" : "-") + (d->IsImplicitlySelected() ? "I" : "-");
    }
    // Returns the object keys in list order. The order is part of what is tested, because the
    // first, last and next queries depend on it.
    std::vector<uint32_t> Objects( ) const
    {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < m->GetSelectedObjectCount(); ++i) v.push_back(m->GetSelectedItemAt(M::kItemObject, i).iKey);
        return v;
    }
};

} // namespace

// A hierarchy: root group R { a, G { b, c }, d }, and a top-level object t.
TEST_F(SceneEditionObjectSelectionTest, GroupAndHierarchyRules)
{
    Object *R = Make(Object::kTypeGroup);
    Object *a = Child(R, 0);
    Object *G = Child(R, Object::kTypeGroup);
    Object *b = Child(G, 0), *c = Child(G, 0);
    Object *d = Child(R, 0);
    Object *t = Make(0);
    const uint32_t r = R->GetID(), g = G->GetID();

    // One click on an empty selection: the two modes, the object clicked, then the expected list
    // in order and the expected flags. When a whole hierarchy is selected, a nested group comes
    // before its own children but the group the selection starts from comes last, hence a, G, b,
    // c, d, R.
    struct Case
    {
        uint32_t iGroupMode, iSelectionMode; Object *pClicked;
        std::vector<uint32_t> aList; std::string sFlags;            // flags of R a G b c d t
    } aCases[] =
    {
        { 0, 0, t, { t->GetID() },                                        "-- -- -- -- -- -- S-" },
        { 0, 0, b, { a->GetID(), g, b->GetID(), c->GetID(), d->GetID(), r }, "S- SI SI SI SI SI --" },   // through the root
        { 0, 1, b, { },                                                   "-- -- -- -- -- -- --" },   // not the root mode: nothing
        { 0, 0, R, { a->GetID(), g, b->GetID(), c->GetID(), d->GetID(), r }, "S- SI SI SI SI SI --" },
        { 1, 0, b, { b->GetID() },                                        "-- -- -- S- -- -- --" },
        { 1, 0, R, { r },                                                 "S- -- -- -- -- -- --" },   // the group's own items only
        { 1, 1, G, { g },                                                 "-- -- S- -- -- -- --" },
    };
    const std::vector<Object *> aAll = { R, a, G, b, c, d, t };
    for (const Case &x : aCases)
    {
        // Cleared before the modes change, so that every case starts from no items and no flags. A
        // flag left over from the previous case would show up in the string, which covers the
        // unselected objects too.
        m->ClearObjectSelection(true);
        m->SetGroupMode(M::GroupMode(x.iGroupMode));
        m->SetSelectionMode(M::SelectionMode(x.iSelectionMode));
        m->SelectObject(x.pClicked, true);
        std::string sFlags;
        for (Object *p : aAll) sFlags += (sFlags.empty() ? "" : " ") + Flags(p);
        const std::string sCase = std::to_string(x.iGroupMode) + "/" + std::to_string(x.iSelectionMode) + " clicked " + std::to_string(x.pClicked->GetID());
        EXPECT_EQ(Objects(), x.aList) << sCase;
        EXPECT_EQ(sFlags, x.sFlags) << sCase;
        // The group that was acted on is appended last, so it is also what the last-object query
        // returns. With b clicked in modes 0/0 that is R, not b.
        if (!x.aList.empty()) { EXPECT_EQ(m->GetLastSelectedObject(M::kAllTypes, false)->GetID(), x.aList.back()) << sCase; }
        // Groups are listed a second time under their own item kind. The expected number is how
        // often r and g occur in the object list: 2 for a click through the root, 1 for R alone in
        // group mode 1, 0 for t.
        EXPECT_EQ(m->GetSelectedItemCount(M::kItemGroup), uint32_t(std::count(x.aList.begin(), x.aList.end(), r) + std::count(x.aList.begin(), x.aList.end(), g))) << sCase;
    }

    // Group mode 0: a second click on a child toggles the root off; deselecting clears every flag
    m->ClearObjectSelection(true);
    m->SetGroupMode(M::GroupMode(0));
    m->SetSelectionMode(M::SelectionMode(0));
    m->SelectObject(c, true);
    // Six are R, a, G, b, c and d; t lies outside the hierarchy.
    EXPECT_EQ(m->GetSelectedObjectCount(), 6u);
    m->SelectObject(c, true);
    EXPECT_EQ(m->GetSelectedObjectCount(), 0u);
    for (Object *p : aAll) EXPECT_EQ(Flags(p), "--");

    // Selecting a group when some children were already selected keeps their place
    m->SetGroupMode(M::GroupMode(1));
    // In group mode 1 this lists c alone, with the flags "S-". The group selection that follows
    // must not list c again: it adds b, then G, and turns c's flags into "SI".
    m->SelectObject(c, true);
    m->SetGroupMode(M::GroupMode(0));
    m->SetGroupSelected(G, true);
    EXPECT_EQ(Objects(), (std::vector<uint32_t>{ c->GetID(), b->GetID(), g }));
    EXPECT_EQ(Flags(c), "SI");
    // Null is accepted by both calls. There is nothing to compare afterwards; the test only has to
    // get past them.
    m->ToggleObjectSelection(nullptr);
    m->SelectObject(nullptr, true);
}

// A deep chain of groups, as a file may hold: no recursion in the walk.
TEST_F(SceneEditionObjectSelectionTest, DeepGroupChainSelectsWithoutRecursion)
{
    Object *pTop = Make(Object::kTypeGroup), *p = pTop, *pFirst = nullptr;
    // Each new group goes inside the previous one, so p ends as the innermost and pFirst stays the
    // outermost child. A walk using one stack frame per level would go 3000 deep here.
    for (int i = 0; i < 3000; ++i) { p = Child(p, Object::kTypeGroup); if (!pFirst) pFirst = p; }
    m->SetGroupSelected(pTop, true);
    EXPECT_EQ(m->GetSelectedObjectCount(), 3001u);
    EXPECT_EQ(m->GetLastSelectedObject(M::kAllTypes, false), pTop);
    // The 3000 descendants fill indices 0 to 2999 from the outside in, and pTop follows at 3000.
    // So the first object is pTop's direct child and index 2999 is the innermost group.
    EXPECT_EQ(m->GetFirstSelectedObject(M::kAllTypes, false), pFirst);
    EXPECT_EQ(m->GetSelectedItemAt(M::kItemObject, 2999).iKey, p->GetID());
    // Deselecting has to cover the same depth, and must empty the list down to the last of the
    // 3001 entries.
    m->SetGroupSelected(pTop, false);
    EXPECT_EQ(m->GetSelectedObjectCount(), 0u);
}

TEST_F(SceneEditionObjectSelectionTest, CountsClassesAndPatterns)
{
    Object *G = Make(Object::kTypeGroup);
    Object *H = Child(G, Object::kTypeGroup);
    Object *g1 = Child(H, Object::kTypeShape), *g2 = Child(H, 0);
    Object *out = Make(Object::kTypeShape);
    const uint32_t iOut = out->GetID();
    m->SetGroupMode(M::GroupMode(1));
    // Asks for patterns 0 to 6 and writes one digit for each, so the character at position i
    // answers pattern i. Comparing the whole string also catches a pattern that matches when it
    // should not.
    auto Patterns = [&]
    {
        std::string s;
        for (uint32_t i = 0; i <= 6; ++i) s += m->IsSelectionMatchingPattern(M::SelectionPattern(i)) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(Patterns(), "1000000");
    m->SelectObject(g1, true);
    EXPECT_EQ(Patterns(), "0100000");
    // Naming the selected object as main object switches on pattern 4 and leaves pattern 1 as it
    // was.
    m->SetMainObject(g1);
    EXPECT_EQ(Patterns(), "0100100");
    // Group mode 1 adds G without its content, so H stays unselected. The group pattern at
    // position 2 must therefore find g1 and g2 below G through a level that is not itself in the
    // selection.
    m->SelectObject(G, true);
    m->SelectObject(g2, true);
    EXPECT_EQ(Patterns(), "0011110");                               // a group holding its grandchildren
    m->SelectObject(out, true);
    EXPECT_EQ(Patterns(), "0001110");                               // one object outside
    // The items of the removed object stay in the lists. The patterns look the keys up in the
    // scene, so position 2 matches again although the stale entry is still there.
    s->RemoveObject(out, true);
    EXPECT_EQ(Patterns(), "0011110");                               // gone from the scene: not counted
    m->SelectItem(Item(16, iOut, 0, 0), false);                     // its part, and with it its object item

    // The three left are g1, G and g2. By class, g1 is the one shape and G the one group; H is a
    // group too but was not selected.
    EXPECT_EQ(m->GetSelectedObjectCount(), 3u);
    EXPECT_EQ(m->SearchSelectedObjectCount(M::kAllTypes), m->GetSelectedObjectCount());
    EXPECT_EQ(m->SearchSelectedObjectCount(Object::kTypeShape), 1u);
    EXPECT_EQ(m->SearchSelectedObjectCount(Object::kTypeGroup), 1u);
    EXPECT_EQ(m->SearchSelectedObjectCount(3), 0u);                    // no such list
    EXPECT_FALSE(m->AreAllSelectedObjectsOfClass(Object::kTypeShape));
    EXPECT_TRUE(m->AreAllSelectedObjectsOfClass(M::kAllTypes));
    m->ClearObjectSelection(true);
    m->SelectObject(g1, true);
    EXPECT_TRUE(m->AreAllSelectedObjectsOfClass(Object::kTypeShape));
    // Pattern 5 matched with several objects selected; with g1 alone it does not, just as in the
    // single-object strings above.
    EXPECT_FALSE(m->IsSelectionMatchingPattern(M::SelectionPattern(5)));
}

// Over an attribute list where one object holds several items, the walk still reaches every object.
TEST_F(SceneEditionObjectSelectionTest, NextSelectedObjectSkipsTheObjectsOtherItems)
{
    std::vector<Object *> a;
    for (int i = 0; i < 3; ++i)
    {
        // Both attribute types on one object, each with several entries, so selecting it puts
        // several items with the same key next to each other in the shape and sensor lists.
        // Stepping by one item would return the same object again.
        Object *p = Make(Object::kTypeShape | Object::kTypeSensor);
        p->GetShapeAttributes()->AddCurve();
        p->GetShapeAttributes()->AddCurve();
        uint32_t j;
        p->GetSensorAttributes()->CreateSensor(j);
        p->GetSensorAttributes()->CreateSensor(j);
        a.push_back(p);
    }
    Object *pPlain = Make(0);
    m->SetGroupMode(M::GroupMode(1));
    // pPlain stands between a[0] and a[1]. It has neither attribute, so the typed walks must pass
    // from a[0] to a[1], while the walk over all types must return it in its place.
    for (Object *p : { a[0], pPlain, a[1], a[2] }) m->SelectObject(p, true);
    m->SelectItem(Item(16, 4242, 0, 0), true);                      // no object: the walk ends on null
    for (uint32_t iType : { uint32_t(Object::kTypeShape), uint32_t(Object::kTypeSensor), M::kAllTypes })
    {
        std::vector<Object *> v;
        for (Object *p = m->GetFirstSelectedObject(iType, false); p != nullptr; p = m->GetNextSelectedObject(p, iType, false))
        {
            v.push_back(p);
            // Reading another list in between moves the shared cursor: the walk must not notice
            m->GetLastSelectedItem(M::kItemObject, false);
        }
        const std::vector<Object *> aExpected = iType == M::kAllTypes ? std::vector<Object *>{ a[0], pPlain, a[1], a[2] } : a;
        EXPECT_EQ(v, aExpected) << iType;
    }
    // The object is in the scene but was not selected, so there is no position to continue from
    // and the result is null. A null starting object gives the same.
    EXPECT_EQ(m->GetNextSelectedObject(Make(0), M::kAllTypes, false), nullptr);   // not listed
    EXPECT_EQ(m->GetNextSelectedObject(nullptr, M::kAllTypes, false), nullptr);
}

// ------------------------------------------------------------------------------------------------
// Rectangle selection: a camera at the origin looking down -z

namespace {

// Adds an active camera to the base fixture, with its matrices computed and the display filter
// fully open, so that an object left out of a rectangle was left out by the rule under test and
// not by the display mask.
struct Rect : SceneEditionObjectSelectionTest
{
    Object *pCamera = nullptr;
    void SetUp( ) override
    {
        // The base part runs first because Make and the calls below need the scene and the manager
        // it sets up.
        SceneEditionObjectSelectionTest::SetUp();
        pCamera = Make(Object::kTypeCamera);
        pCamera->SetVisible(true);
        pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        s->SetActiveCamera(pCamera);
        m->SetDisplayFilterMask(0xFFFFFFFFu);
    }
    void TearDown( ) override
    {
        // The camera is detached while the scene is still alive; the base part then releases the
        // scene and counts the pool.
        s->SetActiveCamera(nullptr);
        SceneEditionObjectSelectionTest::TearDown();
    }
    // The position is set in global space and the object made visible, so a test that wants a
    // hidden object has to switch it off afterwards.
    Object *At( uint32_t iType, const Vector3 &v )
    {
        Object *p = Make(iType);
        p->SetVisible(true);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        return p;
    }
    // Uses the camera's own projection, so borders can be placed relative to where a point really
    // lands instead of by hand-computed numbers. x and y are in the rectangle's coordinates; z
    // between 0 and 1 means within the depth range.
    Vector3 Projected( const Vector3 &v ) const
    {
        Vector3 p;
        pCamera->GetCameraAttributes()->ProjectPoint(p, v);
        return p;
    }
    void SetRect( float x0, float y0, float x1, float y1 )
    {
        // The larger corner is passed as the start and the smaller as the end, so each rectangle
        // in these tests also checks that the manager sorts its corners.
        m->SetRectangleSelectionStart(Vector2(x1, y1));             // any corner order
        m->SetRectangleSelectionEnd(Vector2(x0, y0));
    }
};

} // namespace

TEST_F(Rect, ObjectsStrictlyInsideTheRectangleAndTheFrustum)
{
    Object *pIn = At(0, Vector3(0, 0, -10));
    Object *pLeft = At(0, Vector3(-2, 0, -10));
    Object *pBehind = At(0, Vector3(0, 0, 10));
    Object *pFar = At(0, Vector3(0, 0, -1e7f));                     // past the far plane
    Object *pHidden = At(0, Vector3(0.1f, 0, -10));
    pHidden->SetVisible(false);
    Object *pFrozen = At(0, Vector3(0, 0.1f, -10));
    uint16_t iLayer;
    ASSERT_TRUE(m->AddLayer(iLayer));
    // A frozen layer excludes its objects from the rectangle. pFrozen sits almost at pIn's place,
    // so only the layer can explain its absence from the results; pHidden does the same for
    // visibility.
    ASSERT_TRUE(m->SetObjectLayer(pFrozen, iLayer));
    m->SetLayerFreeze(iLayer, true);
    m->SetGroupMode(M::GroupMode(1));

    const Vector3 pl = Projected(pLeft->GetTransform().GetTranslation(Transform::kGlobalSpace));
    // Makes sure that pLeft is within the depth range. Otherwise its absence from the first result
    // would say nothing about the border.
    ASSERT_GT(pl.z, 0.0f);
    ASSERT_LT(pl.z, 1.0f);
    // The left object exactly on the left border: outside; a hair further: inside
    SetRect(pl.x, -1.0f, 1.0f, 1.0f);
    m->SelectObjectInRectangle(true);
    EXPECT_EQ(Objects(), (std::vector<uint32_t>{ pIn->GetID() }));
    SetRect(pl.x - 1e-3f, -1.0f, 1.0f, 1.0f);
    // pIn is still selected from the first pass and must stay listed once: selecting by rectangle
    // sets the state, it does not toggle it.
    m->SelectObjectInRectangle(true);
    EXPECT_EQ(Objects(), (std::vector<uint32_t>{ pIn->GetID(), pLeft->GetID() }));
    EXPECT_EQ(Flags(pLeft), "S-");
    // Deselecting by rectangle goes through the object rules too
    m->SelectObjectInRectangle(false);
    EXPECT_EQ(m->GetSelectedObjectCount(), 0u);
    EXPECT_EQ(Flags(pLeft), "--");
    (void)pBehind; (void)pFar;

    // Toggling works on items only: no flags
    SetRect(-1.0f, -1.0f, 1.0f, 1.0f);
    // The active camera, the hidden and frozen objects and those behind or too far stay out here
    // too, so toggling applies the same tests as selecting. The second toggle finds both items
    // listed and removes them.
    m->ToggleInRectangleSelection();
    EXPECT_EQ(Objects(), (std::vector<uint32_t>{ pIn->GetID(), pLeft->GetID() }));
    EXPECT_EQ(Flags(pIn), "--");
    m->ToggleInRectangleSelection();
    EXPECT_EQ(m->GetSelectedObjectCount(), 0u);

    // Filters: lights only; 8, 9, 11, 14 select nothing; no active camera, nothing
    Object *pLight = At(Object::kTypeLight, Vector3(0.2f, 0.2f, -10));
    m->SetSelectionFilter(M::kFilterLights);
    m->ToggleInRectangleSelection();
    // Toggling a light lists it under the light kind and as an object, so both counts become 1.
    EXPECT_EQ(m->GetSelectedItemCount(M::kItemLight), 1u);
    EXPECT_EQ(m->GetSelectedObjectCount(), 1u);
    EXPECT_EQ(m->GetSelectedItemAt(M::kItemObject, 0).iKey, pLight->GetID());
    for (uint32_t f : { 8u, 9u, 11u, 14u })
    {
        m->SetSelectionFilter(M::SelectionFilter(f));
        // The light's object item from the step before must go first, or the zero expected below
        // would fail for a reason unrelated to the filter.
        m->ClearItemSelection(M::kItemObject);
        m->SelectObjectInRectangle(true);
        EXPECT_EQ(m->GetSelectedObjectCount(), 0u) << f;
    }
    m->SetSelectionFilter(M::kFilterObjects);
    // With the object filter back, pIn and pLeft would be picked again, so the empty result comes
    // from the absent camera alone.
    s->SetActiveCamera(nullptr);
    m->SelectObjectInRectangle(true);
    EXPECT_EQ(m->GetSelectedObjectCount(), 0u);
}

TEST_F(Rect, NavigationNodesSelectAndToggleWithTheirFlags)
{
    SceneNavigationManager &nav = *s->GetNavigationManager();
    NavigationGrid::Build(nav, 3, 3);                               // nodes at x, z in 0..2, y 0
    // Moved in front of the camera: x in -1..1, z in -12..-10
    for (auto &n : nav.GetNodes()) n.vPosition = n.vPosition + Vector3(-1.0f, 0.0f, -12.0f);
    // Node 2 is the last of the x = -1 column and node 3 the first of the x = 0 column. The right
    // border goes halfway between their projections, which separates the columns without relying
    // on the camera's field of view.
    const float x2 = Projected(nav.GetNodePositionAt(2)).x, x3 = Projected(nav.GetNodePositionAt(3)).x;
    ASSERT_LT(x2, x3);
    m->SetSelectionFilter(M::kFilterNavigationNodes);
    SetRect(-1.0f, -0.5f, (x2 + x3) * 0.5f, 0.5f);                  // the x = -1 column only
    m->SelectObjectInRectangle(true);
    EXPECT_EQ(m->GetSelectedItemCount(M::kItemNavigationNode), 3u);
    // Nodes carry their own selected flag, and it must agree with the item list: set for 0 to 2,
    // clear for 3 to 8.
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(nav.IsNodeSelectedAt(i), i < 3) << i;
    m->ToggleInRectangleSelection();
    EXPECT_EQ(m->GetSelectedItemCount(M::kItemNavigationNode), 0u);
    // Unlike objects, whose flags a rectangle toggle leaves alone, nodes have theirs updated
    // together with the items.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FALSE(nav.IsNodeSelectedAt(i));
    m->SetSelectionFilter(M::kFilterTerrainChunks);                 // no terrain: nothing
    m->SelectObjectInRectangle(true);
    m->SetSelectionFilter(M::kFilterTerrainRoadPoints);
    m->SelectObjectInRectangle(true);
    EXPECT_EQ(m->GetSelectedItemCount(M::kItemTerrainChunk) + m->GetSelectedItemCount(M::kItemTerrainRoadPoint), 0u);
}

TEST_F(Rect, ActiveCameraIsNeverPickedEvenInView)
{
    // A second camera in plain view shows that the filter does pick cameras, so the count of 1
    // means that the active one was passed over and not that cameras are ignored.
    Object *pOther = At(Object::kTypeCamera, Vector3(0, 0, -10));
    SetRect(-1.0f, -1.0f, 1.0f, 1.0f);
    m->SetSelectionFilter(M::kFilterCameras);
    m->ToggleInRectangleSelection();
    EXPECT_EQ(m->GetSelectedItemCount(M::kItemCamera), 1u);
    EXPECT_EQ(m->GetSelectedItemAt(M::kItemCamera, 0).iKey, pOther->GetID());
}

// ------------------------------------------------------------------------------------------------
// Copy buffer and deletion records

TEST_F(SceneEditionObjectSelectionTest, BackupCopiesSelectedTopLevelObjects)
{
    Object *G = Make(Object::kTypeGroup);
    Object *c = Child(G, Object::kTypeShape);
    Object *t = Make(Object::kTypeLight);
    t->GetEditionData()->SetName(String("Lamp"));
    // Counted before any backup, so that the copies can be told apart from the three scene objects
    // in the pool.
    const uint32_t iLive = k.GetObjectFactory()->GetPoolCount();
    m->SetGroupMode(M::GroupMode(1));
    for (Object *p : { c, t }) m->SelectObject(p, true);
    m->SelectItem(Item(0, 999, 0, 0), true);                        // missing: skipped
    // The mode is read when the backup is made, not when the objects were selected: the same
    // selection gives one copy now and two after the switch back to mode 1.
    m->SetGroupMode(M::GroupMode(0));
    m->BackupObjectSelection();
    ASSERT_EQ(m->GetCopyBuffer().GetCount(), 1u);                   // the child skipped under group mode 0
    Object *pCopy = m->GetCopyBuffer()[0];
    EXPECT_EQ(pCopy->GetType(), uint32_t(Object::kTypeLight));
    EXPECT_STREQ(pCopy->GetEditionData()->GetName().GetSafeBuffer(), "Lamp");
    // The buffer holds the only reference and the copy belongs to no scene, so it goes away with
    // the buffer and not with the scene.
    EXPECT_EQ(pCopy->GetRefCount(), 1u);
    EXPECT_EQ(pCopy->GetScene(), nullptr);
    m->SetGroupMode(M::GroupMode(1));
    m->BackupObjectSelection();                                     // refilled, not appended
    EXPECT_EQ(m->GetCopyBuffer().GetCount(), 2u);
    // Two copies, not three: refilling released the first copy of t before or while making the new
    // ones.
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), iLive + 2);
    m->ClearObjectSelectionBackup();
    EXPECT_EQ(m->GetCopyBuffer().GetCount(), 0u);
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), iLive);
}

TEST_F(SceneEditionObjectSelectionTest, DeletionsRestoreLastInFirstOut)
{
    Object *a = Make(0), *b = Make(Object::kTypeShape);
    const uint32_t ia = a->GetID(), ib = b->GetID(), iLive = k.GetObjectFactory()->GetPoolCount();
    // Marking takes the object out of the scene but keeps it alive in the manager's list, so a and
    // b stay usable as pointers and can be put back later.
    EXPECT_TRUE(m->SetObjectAsToBeDeleted(a));
    EXPECT_TRUE(m->SetObjectAsToBeDeleted(b));
    EXPECT_FALSE(m->SetObjectAsToBeDeleted(b));                     // no longer in the scene
    EXPECT_FALSE(m->SetObjectAsToBeDeleted(nullptr));
    // Created straight from the factory, so the test owns its one reference. The refused call must
    // not take it over, and the Release below returns it to the pool.
    Object *pLoose = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    EXPECT_FALSE(m->SetObjectAsToBeDeleted(pLoose));                // never in the scene: left alone
    EXPECT_EQ(pLoose->GetRefCount(), 1u);
    pLoose->Release();
    EXPECT_EQ(s->GetObjectWithID(ia), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1u);                                // the list's reference
    EXPECT_EQ(m->GetToBeDeletedObjectCount(), 2u);

    // b was marked last and comes back first. Restoring hands the reference from the list back to
    // the scene, so the count stays at 1 and the object keeps its ID.
    EXPECT_EQ(m->RestoreLastToBeDeletedObject(), b);
    EXPECT_EQ(s->GetObjectWithID(ib), b);
    EXPECT_EQ(b->GetRefCount(), 1u);                                // the scene's
    EXPECT_EQ(m->RestoreLastToBeDeletedObject(), a);
    EXPECT_EQ(s->GetObjectWithID(ia), a);
    EXPECT_EQ(m->RestoreLastToBeDeletedObject(), nullptr);
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), iLive);

    // Made final by Clear: the objects go back to the pool
    EXPECT_TRUE(m->SetObjectAsToBeDeleted(a));
    // a is now held by the deletion list alone. Clear destroys it, so the main object has to be
    // reset as well or it would refer to a released object.
    m->SetMainObject(a);
    m->Clear();
    EXPECT_EQ(m->GetMainObject(), nullptr);
    // One less than before: a is gone, while b was restored and still belongs to the scene.
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), iLive - 1);
}

TEST_F(SceneEditionObjectSelectionTest, RebuildFromTheObjectsFlags)
{
    Object *a = Make(Object::kTypeShape), *b = Make(0), *c = Make(0);
    a->GetShapeAttributes()->AddCurve();
    // Sets the flags directly on the objects, leaving the manager's lists untouched. The lists and
    // the flags now disagree in both directions: a and c are flagged but not listed, b is listed
    // but not flagged.
    a->GetEditionData()->SetSelected(true, false);
    c->GetEditionData()->SetSelected(true, true);
    m->SelectItem(Item(0, b->GetID(), 0, 0), true);                 // listed but not flagged: dropped
    m->RebuildObjectSelectionFromScene();
    EXPECT_EQ(Objects(), (std::vector<uint32_t>{ a->GetID(), c->GetID() }));
    // The rebuild also lists a's shape items, not just its object item. The flags are the source
    // and are only read, so c keeps its implicit mark.
    EXPECT_EQ(m->GetSelectedItemCount(M::kItemShape), 2u);
    EXPECT_EQ(Flags(c), "SI");
}
