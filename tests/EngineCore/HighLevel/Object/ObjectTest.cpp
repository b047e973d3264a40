/*
 * Tests objects made by the kernel's factory, from their defaults and hierarchy to bounding
 * volumes, model links, fading, updates, copying, searches and identifiers. An access struct
 * reaches into an object to plant recording attributes, which give a chosen box and append their
 * calls to one shared event list that is emptied before every test. Ownership runs through most of
 * the tests: creating an object or resource gives the test one reference, parents, scenes and
 * linked objects add theirs, and the counts are checked as they come and go. Each test has to
 * release what it made before the kernel shuts down, as the fixture keeps no list of it.
 */
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

// Places test attributes into an object's slots (and takes them out before it goes).
struct ObjectTestAccess
{
    // Slot and type bit belong together: kind 4 fills slot 4 and sets bit 1 << 4 = 16. What the
    // slot held before is overwritten without being freed, so the object must not have that kind
    // already.
    static void Install( Object &o, uint32_t iKind, ObjectAttributes *p )
    {
        o.apAttributes[iKind] = p;
        o.iType |= 1u << iKind;
    }
    // The planted attributes are locals of the test. The slot has to be emptied before the object
    // is released, or it would still point at an attribute it does not own.
    static void Uninstall( Object &o, uint32_t iKind )
    {
        o.apAttributes[iKind] = nullptr;
        o.iType &= ~(1u << iKind);
    }
    // Sets the bit and leaves the slot as it is, which makes the mismatch that CheckIntegrity is
    // tested on.
    static void SetTypeBitOnly( Object &o, uint32_t iBit )          { o.iType |= iBit; }
    static bool CheckIntegrity( Object &o )                         { return o.CheckIntegrity(true); }
    // Calls the hooks directly, because SetActive does not run them.
    static void Activate( Object &o, bool b )                       { if (b) o.OnActivate(); else o.OnDeactivate(); }
    // Numbers p and what is below it starting at i, and returns the next number not yet used.
    static uint32_t AssignIDs( ObjectFactory &f, Object *p, uint32_t i ) { return f.RecursivelyAssignID(p, i); }
};

}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;

namespace {

// Shared by all recording attributes, so the order of the entries is the order of the calls across
// objects. SetUp empties it, and a test clears it by hand between two checks.
std::vector<std::string> aEvents;

// An attribute that records what the object calls and gives the box it is told to.
class RecordingAttributes : public ObjectAttributes
{
public:
    // By default the attribute gives no box and holds an all-zero one, which suits the tests that
    // look at calls alone.
    explicit    RecordingAttributes( const char *p, bool bGives = false, Box b = Box(Vector3(0.0f), Vector3(0.0f)) )
                    : sName(p), bGivesBox(bGives), oBox(b) { }
    bool        Load            ( File &, uint8_t ) override        { return true; }
    bool        Save            ( File & ) const override           { return true; }
    // The box is written whatever the result is, so a caller sees oBox even when the attribute
    // returns false.
    bool        ComputeBoundingBox( Box &o ) const override         { o = oBox; return bGivesBox; }
    void        OnObjectUpdate  ( ) override                        { aEvents.push_back(sName + ".update"); }
    void        OnObjectRunOneFrame( float ) override               { aEvents.push_back(sName + ".run"); }
    void        OnObjectActivate( ) override                        { aEvents.push_back(sName + ".activate"); }
    void        OnObjectDeactivate( ) override                      { aEvents.push_back(sName + ".deactivate"); }

    std::string sName;
    bool        bGivesBox;
    Box         oBox;
};

// The smallest resource that can be created: loading and saving do nothing and succeed. Tests use
// it to watch reference counts and searches without a real texture or mesh.
class TestResource : public Resource
{
public:
    explicit    TestResource    ( const char *pName, Type e = kTypeTexture ) : Resource(e) { SetName(String(pName)); }
    // Deletes the resource when the last reference is dropped, which matches the Memory::New it is
    // created with. A test may read the count only while it still holds a reference itself.
    void        Release         ( ) override                        { if (DropReference()) { TestResource *p = this; Memory::Delete(p); } }
    bool        Load            ( ) override                        { return true; }
    bool        Reload          ( ) override                        { return true; }
    bool        Save            ( ) override                        { return true; }
};

class ObjectTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    ObjectFactory *f = nullptr;
    // The factory is fetched after Init, since it belongs to the kernel that Init sets up.
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); f = k.GetObjectFactory(); aEvents.clear(); }
    void TearDown( ) override   { k.Shutdown(); }

    Object *Make( uint32_t iType = Object::kTypeDummy ) { return f->CreateObject(iType, 0); }
};

// Compares exactly, without a tolerance. That works for the values used here, such as 0.5 and
// 10.5, which a float holds without rounding.
bool SameBox( const Box &a, const Box &b ) { return a.min == b.min && a.max == b.max; }

} // namespace

// Fixes the state of an untouched object, which later tests build on, above all the clipping
// thresholds and the unit cube.
TEST_F(ObjectTest, NewObjectDefaults)
{
    Object *p = Make();
    EXPECT_TRUE(p->IsActive());
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(p->GetType(), 0u);
    EXPECT_EQ(p->GetID(), 0u);
    EXPECT_EQ(p->GetSector(), 0xFFFFFFFFu);
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_EQ(p->GetDistanceAutoActivationThresholdIn(), 100.0f);
    EXPECT_EQ(p->GetDistanceAutoActivationThresholdOut(), 100.0f);
    // The gap between 100 and 125 is where a fade neither starts nor turns round; the fading test
    // relies on these two defaults.
    EXPECT_EQ(p->GetDistanceClippingThresholdIn(), 100.0f);
    EXPECT_EQ(p->GetDistanceClippingThresholdOut(), 125.0f);
    EXPECT_EQ(p->GetDistanceClippingFadeTime(), 0.5f);
    EXPECT_EQ(p->GetLinkedParentSkeletonJoint(), 0xFFFFFFFFu);
    EXPECT_TRUE(p->IsReady());
    EXPECT_FALSE(p->IsRunnable());
    // Nothing gives a box: the unit cube around the origin.
    EXPECT_TRUE(SameBox(p->GetBoundingBox(), Box(Vector3(-0.5f), Vector3(0.5f))));
    // Half the diagonal of the unit cube: sqrt(0.25 + 0.25 + 0.25) = 0.866.
    EXPECT_NEAR(p->GetBoundingSphere().GetRadius(), std::sqrt(3.0f) / 2.0f, 1e-6f);
    EXPECT_TRUE(p->AreBoundingVolumesUpToDate());
    p->SetToBeDeleted(true);                                        // not a runtime object
    EXPECT_FALSE(p->IsToBeDeleted());
    p->Release();
}

TEST_F(ObjectTest, KindQueries)
{
    struct Case { uint32_t iType, iMask; bool bKind; };
    // Mask 0 matches just an object of type 0, and 0x7FFFFFFF matches type 0 as well as a camera.
    // Otherwise one shared bit is enough: camera and shape against shape and group share the shape
    // bit, so the answer is true, while light against shape share none.
    const Case aCases[] = {
        { 0, 0, true }, { Object::kTypeShape, 0, false }, { 0, 0x7FFFFFFF, true }, { Object::kTypeCamera, 0x7FFFFFFF, true },
        { Object::kTypeShape | Object::kTypeSensor, Object::kTypeShape, true }, { Object::kTypeLight, Object::kTypeShape, false },
        { Object::kTypeCamera | Object::kTypeShape, Object::kTypeShape | Object::kTypeGroup, true },
    };
    for (const Case &c : aCases)
    {
        Object *p = Make(c.iType);
        EXPECT_EQ(p->GetType(), c.iType);
        EXPECT_EQ(p->IsKindOf(c.iMask), c.bKind) << std::hex << c.iType << " " << c.iMask;
        p->Release();
    }
    Object *pCamera = Make(Object::kTypeCamera | Object::kTypeCollider);
    EXPECT_NE(pCamera->GetCameraAttributes(), nullptr);
    EXPECT_NE(pCamera->GetColliderAttributes(), nullptr);
    EXPECT_EQ(pCamera->GetShapeAttributes(), nullptr);
    // Camera and collider attributes give no box: the unit cube around the translation.
    pCamera->GetTransform().SetTranslation(Vector3(4.0f, 0.0f, 0.0f), Transform::kParentSpace);
    // The new translation reaches the bounding box with an update; x then runs from 4 - 0.5 = 3.5
    // to 4 + 0.5 = 4.5.
    pCamera->Update(false);
    EXPECT_TRUE(SameBox(pCamera->GetBoundingBox(), Box(Vector3(3.5f, -0.5f, -0.5f), Vector3(4.5f, 0.5f, 0.5f))));
    pCamera->Release();
}

// Builds the tree a, b, c and checks parent links, child lists and reference counts while children
// are added, moved, refused, swapped and released.
TEST_F(ObjectTest, HierarchyRefusesCyclesAndCountsReferences)
{
    // Taken before the first object exists and compared at the end, so a block that is not freed
    // fails the test.
    const uint32_t iAllocs = Memory::GetAllocCount();
    Object *a = Make(Object::kTypeGroup), *b = Make(Object::kTypeGroup), *c = Make();
    ObjectGroupAttributes *ga = a->GetGroupAttributes(), *gb = b->GetGroupAttributes();
    ASSERT_TRUE(ga && gb);
    EXPECT_TRUE(ga->AddSubObject(b, false));
    EXPECT_TRUE(gb->AddSubObject(c, false));
    // One reference for the creator, one for the link to the parent a.
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_TRUE(a->IsAncestorOf(c));
    EXPECT_FALSE(c->IsAncestorOf(a));
    EXPECT_TRUE(c->IsParentKindOf(Object::kTypeGroup));
    EXPECT_FALSE(a->IsParentKindOf(Object::kTypeAny));

    // a under its own grandchild, or under itself: refused, nothing changes.
    Object *g = Make(Object::kTypeGroup);
    EXPECT_TRUE(g->GetGroupAttributes()->AddSubObject(c, false));  // c moves out of b's list? no: b's list keeps it
    // The parent link follows the latest add, while b's list still has its entry for c until it is
    // removed below.
    EXPECT_EQ(c->GetParent(), g);
    EXPECT_TRUE(gb->RemoveSubObject(c, false));                     // stale entry: no link, no release
    // The creator's reference and the one for the link to g. Removing the entry from b took
    // nothing away, because b was no longer the parent.
    EXPECT_EQ(c->GetRefCount(), 2u);
    EXPECT_FALSE(gb->GetSubObjectCount());
    EXPECT_TRUE(g->GetGroupAttributes()->RemoveSubObjectAt(0, false));
    EXPECT_EQ(c->GetRefCount(), 1u);
    // Puts c back under b, so that a is again the ancestor of a grandchild for the checks that
    // follow.
    EXPECT_TRUE(gb->AddSubObject(c, false));
    EXPECT_FALSE(c->GetGroupAttributes());
    // a is already the parent of b, so this would close a loop in which walking up the parents has
    // no end.
    EXPECT_FALSE(gb->AddSubObject(a, false));
    EXPECT_FALSE(ga->AddSubObject(a, false));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1u);
    // Adding a present child keeps its place.
    Object *d = Make();
    // The index 0 puts d before c, giving the list d, c.
    EXPECT_TRUE(gb->AddSubObject(d, false, 0));
    EXPECT_EQ(gb->FindSubObjectIndex(d), 0u);
    EXPECT_TRUE(gb->AddSubObject(d, false));
    EXPECT_EQ(gb->FindSubObjectIndex(d), 0u);
    EXPECT_EQ(gb->FindSubObjectIndex(a), 0xFFFFFFFFu);
    // The list becomes c, d. The next two calls change nothing: one swaps an entry with itself,
    // the other names index 2 in a list of two.
    gb->SwapSubObjects(0, 1);
    EXPECT_EQ(gb->GetSubObjectAt(1), d);
    gb->SwapSubObjects(1, 1);
    gb->SwapSubObjects(0, 2);
    EXPECT_EQ(gb->GetSubObjectAt(1), d);
    EXPECT_EQ(b->GetChildCount(), 2u);
    // Indices 0 and 1 are in use; one past the end gives null.
    EXPECT_EQ(b->GetChildAt(2), nullptr);

    // The creators' references go; the tree holds the rest and lets go with the root.
    b->Release(); c->Release(); d->Release(); g->Release();
    // Five objects were made. g had nothing but its creator's reference and is gone, while a is
    // still held by the test, b by a, and c and d by b.
    EXPECT_EQ(f->GetPoolCount(), 4u);
    // Releasing the root frees the whole chain: a lets go of b, and b of c and d.
    a->Release();
    EXPECT_EQ(f->GetPoolCount(), 0u);
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
}

// A child's own flag is not enough to show it, because the query also depends on its ancestors.
// Nothing travels the other way, from child to parent.
TEST_F(ObjectTest, VisibilityAndReflectionFollowTheAncestors)
{
    Object *a = Make(Object::kTypeGroup), *b = Make();
    a->GetGroupAttributes()->AddSubObject(b, false);
    b->SetVisible(true);
    // b's own flag is set, but a starts out invisible and hides it.
    EXPECT_FALSE(b->IsVisible());
    a->SetVisible(true);
    EXPECT_TRUE(b->IsVisible());
    a->SetReflectable(false);
    EXPECT_FALSE(b->IsReflectable());
    // Reflection and refraction are separate: switching off the one on a leaves the other on for
    // b.
    EXPECT_TRUE(b->IsRefractable());
    b->SetRefractable(false);
    EXPECT_FALSE(b->IsRefractable());
    EXPECT_TRUE(a->IsRefractable());
    // Acts on the children, so b is hidden although a itself was made visible above.
    a->GetGroupAttributes()->SetAllSubObjectsVisible(false);
    EXPECT_FALSE(b->IsVisible());
    a->SetNeverActive(true, true);
    EXPECT_TRUE(b->IsNeverActive());
    b->Release();
    a->Release();
}

// Uses planted attributes with known boxes, then a real group, to check how boxes merge, when the
// unit cube stands in and how far an invalidation spreads.
TEST_F(ObjectTest, BoundingVolumesFromAttributesInTheirOrder)
{
    Object *p = Make();
    // Shape first; a later all-zero box is skipped; others merge.
    RecordingAttributes oShape("shape", true, Box(Vector3(0.0f), Vector3(1.0f)));
    RecordingAttributes oLight("light", true, Box(Vector3(0.0f), Vector3(0.0f)));
    RecordingAttributes oSfx("sfx", false, Box(Vector3(-2.0f, 0.5f, 0.5f), Vector3(0.5f)));
    ObjectTestAccess::Install(*p, 4, &oShape);
    ObjectTestAccess::Install(*p, 2, &oLight);
    ObjectTestAccess::Install(*p, 3, &oSfx);
    p->InvalidateBoundingVolumes(false);
    EXPECT_FALSE(p->AreBoundingVolumesUpToDate());
    p->UpdateBoundingVolumes();
    // The union of shape and sfx: x from -2 to 1, y and z from 0 to 1. The sfx box counts although
    // that attribute returns false.
    EXPECT_TRUE(SameBox(p->GetBoundingBox(), Box(Vector3(-2.0f, 0.0f, 0.0f), Vector3(1.0f))));
    // The middle of that box: (-2 + 1) / 2 = -0.5 in x and 0.5 in y and z, which puts it sqrt(3 *
    // 0.25) = 0.866 from the origin.
    EXPECT_EQ(p->GetBoundingSphere().GetCenter(), Vector3(-0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(p->GetBoundingSphereCenterDistToOrigin(), std::sqrt(0.75f), 1e-6f);

    // A first box that is all zero falls back to the unit cube.
    oShape.oBox = Box(Vector3(0.0f), Vector3(0.0f));
    // The sfx box is zeroed too, since it would otherwise still widen the result to -2.
    oSfx.oBox = oShape.oBox;
    p->InvalidateBoundingVolumes(false);
    p->UpdateBoundingVolumes();
    EXPECT_TRUE(SameBox(p->GetBoundingBox(), Box(Vector3(-0.5f), Vector3(0.5f))));
    ObjectTestAccess::Uninstall(*p, 4);
    ObjectTestAccess::Uninstall(*p, 2);
    ObjectTestAccess::Uninstall(*p, 3);

    // A group's box is its children's; invalidation runs up and down.
    Object *g = Make(Object::kTypeGroup), *c1 = Make(), *c2 = Make();
    c2->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), Transform::kParentSpace);
    g->GetGroupAttributes()->AddSubObject(c1, false);
    g->GetGroupAttributes()->AddSubObject(c2, false);
    g->Update(true);
    // c1 spans -0.5 to 0.5 and c2, moved to x = 10, spans 9.5 to 10.5; together they reach from
    // -0.5 to 10.5.
    EXPECT_TRUE(SameBox(g->GetBoundingBox(), Box(Vector3(-0.5f), Vector3(10.5f, 0.5f, 0.5f))));
    // A child's change goes up to the group whose box depends on it, but leaves its sibling c2
    // alone.
    c1->InvalidateBoundingVolumes(false);
    EXPECT_FALSE(g->AreBoundingVolumesUpToDate());
    EXPECT_TRUE(c2->AreBoundingVolumesUpToDate());
    g->UpdateBoundingVolumes();
    // With true the invalidation goes down to the children as well.
    g->InvalidateBoundingVolumes(true);
    EXPECT_FALSE(c2->AreBoundingVolumesUpToDate());
    EXPECT_FALSE(g->IsUpToDate(false));
    g->UpdateBoundingVolumes();
    // Updating the group's volumes brought the children up to date too, which the argument true
    // includes in the question.
    EXPECT_TRUE(g->IsUpToDate(true));
    c1->Release(); c2->Release(); g->Release(); p->Release();
}

// An object whose type claims an attribute that its slot does not hold is repaired: the stray bit
// goes and the real kind stays.
TEST_F(ObjectTest, CheckIntegrityClearsBitsWithoutAttributes)
{
    Object *p = Make(Object::kTypeShape);
    ObjectTestAccess::SetTypeBitOnly(*p, Object::kTypeLight);
    p->GetTransform().SetTranslation(Vector3(2.0f, 0.0f, 0.0f), Transform::kParentSpace);
    // Updates the transform alone, so the bounding box still lies around the old place. The check
    // has to recompute it, with min x = 2 - 0.5 = 1.5.
    p->GetTransform().Update();
    EXPECT_TRUE(ObjectTestAccess::CheckIntegrity(*p));
    EXPECT_EQ(p->GetType(), uint32_t(Object::kTypeShape));
    EXPECT_EQ(p->GetBoundingBox().min, Vector3(1.5f, -0.5f, -0.5f));   // recomputed
    p->Release();
}

// A resource linked twice is kept once and costs one reference, so removing it once gives back
// what was taken.
TEST_F(ObjectTest, LinkedResourcesHoldOneReferenceEach)
{
    TestResource *r = Memory::New<TestResource>("tex"), *s = Memory::New<TestResource>("other");
    Object *p = Make();
    p->AddLinkedResource(r);
    p->AddLinkedResource(r);
    p->AddLinkedResource(nullptr);
    EXPECT_EQ(p->GetLinkedResourceCount(), 1u);
    // The test's reference and the object's; the second add and the null added nothing.
    EXPECT_EQ(r->GetRefCount(), 2u);
    p->RemoveLinkedResource(s);                                     // absent: nothing released
    EXPECT_EQ(s->GetRefCount(), 1u);
    p->AddLinkedResource(s);
    p->RemoveLinkedResourceAt(0);
    EXPECT_EQ(r->GetRefCount(), 1u);
    // Removing index 0 dropped r, and s moved up into its place.
    EXPECT_EQ(p->GetLinkedResourceAt(0), s);
    p->AddLinkedResource(r);
    p->Release();                                                   // gives both back
    EXPECT_EQ(r->GetRefCount(), 1u);
    EXPECT_EQ(s->GetRefCount(), 1u);
    // r comes first in the declaration above, and declarators are initialised from left to right,
    // so its serial is the smaller one.
    EXPECT_LT(r->GetCreationSerial(), s->GetCreationSerial());
    r->Release();
    s->Release();
}

// A model owns its default object. If that object's link back to the model were counted, the two
// would keep each other alive, so just links from other objects add to the count.
TEST_F(ObjectTest, ModelLinksAreCountedExceptForTheDefaultObject)
{
    ObjectModel *m = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeDummy);
    ASSERT_NE(m, nullptr);
    Object *d = m->GetDefaultObject();
    EXPECT_EQ(d->GetModel(), m);
    Object *p = f->CreateObject(m, 0);
    EXPECT_EQ(p->GetModel(), m);
    // The creator and p. The default object points at the model as well but adds nothing, or this
    // would be 3.
    EXPECT_EQ(m->GetRefCount(), 2u);
    RecordingAttributes oShape("shape");
    ObjectTestAccess::Install(*p, 4, &oShape);
    EXPECT_TRUE(p->SetModel(m));                                    // same model: nothing happens
    EXPECT_EQ(m->GetRefCount(), 2u);
    ObjectTestAccess::Uninstall(*p, 4);
    p->DetachModel();
    EXPECT_EQ(m->GetRefCount(), 1u);
    // Without a model there is nothing to take over, and the result says so.
    EXPECT_FALSE(p->UpdateFromModel());
    p->SetModel(m);
    // These changes come after p was linked to the model, so it is UpdateFromModel that has to
    // bring the flag, the threshold and the controller to p.
    d->SetUseDistanceClipping(true);
    d->SetDistanceClippingThresholdOut(300.0f);
    d->CreateDYNController();
    EXPECT_TRUE(p->UpdateFromModel());
    EXPECT_TRUE(p->UseDistanceClipping());
    EXPECT_EQ(p->GetDistanceClippingThresholdOut(), 300.0f);
    EXPECT_TRUE(p->HasDYNController());
    p->Release();
    EXPECT_EQ(m->GetRefCount(), 1u);
    m->Release();
}

// Drives the fade by distance and frame time with the default thresholds: in at 100, out at 125.
// The sign of the cursor tells the direction, positive for fading in and negative for fading out.
TEST_F(ObjectTest, DistanceClippingFades)
{
    // Each step: distance, frame time, then the expected cursor and opacity.
    struct Step { float d, dt, C, O; };
    struct Case { float F, C0; std::vector<Step> aSteps; };
    // With F = 0.5, fading in gives opacity C / F, so 0.1 / 0.5 = 0.2, and fading out gives 1 + C
    // / F, so 1 - 0.1 / 0.5 = 0.8. The cursor stops at 0.5 and at -0.5. A change of direction
    // restarts at 0, so opacity may jump, as from 0.6 to 0.8 in the fifth case. With F = 0 there
    // is no fade: opacity is 1 from distance 100 inwards, 0 from 125 outwards, and keeps its last
    // value between.
    const Case aCases[] = {
        { 0.5f, 0.0f, { {50, 0.1f, 0.1f, 0.2f}, {50, 0.1f, 0.2f, 0.4f}, {50, 0.1f, 0.3f, 0.6f}, {50, 0.1f, 0.4f, 0.8f}, {50, 0.1f, 0.5f, 1.0f}, {50, 0.1f, 0.5f, 1.0f} } },
        { 0.5f, 0.5f, { {130, 0.1f, -0.1f, 0.8f}, {130, 0.1f, -0.2f, 0.6f}, {130, 0.1f, -0.3f, 0.4f}, {130, 0.1f, -0.4f, 0.2f}, {130, 0.1f, -0.5f, 0.0f}, {130, 0.1f, -0.5f, 0.0f} } },
        { 0.5f, -0.2f, { {110, 0.1f, -0.3f, 0.4f} } },        // between: a fade out goes on
        { 0.5f, -0.2f, { {50, 0.1f, 0.1f, 0.2f} } },          // inside: a fade in restarts from 0
        { 0.5f, 0.2f, { {110, 0.1f, 0.3f, 0.6f}, {130, 0.1f, -0.1f, 0.8f} } },
        { 0.5f, 0.0f, { {110, 0.1f, 0.0f, 0.0f} } },          // between with no fade: nothing
        { 0.0f, 0.0f, { {100, 0.1f, 0.0f, 1.0f}, {110, 0.1f, 0.0f, 1.0f}, {125, 0.1f, 0.0f, 0.0f}, {110, 0.1f, 0.0f, 0.0f} } },
    };
    for (const Case &c : aCases)
    {
        Object *p = Make();
        p->SetUseDistanceClipping(true);
        p->SetDistanceClippingFadeTime(c.F);
        // Starts in the middle of a fade, or at its end, without running the steps that lead
        // there.
        p->SetDistanceClippingFadeCursor(c.C0);
        for (size_t i = 0; i < c.aSteps.size(); ++i)
        {
            const Step &s = c.aSteps[i];
            // The steps of a case run on one object, so each continues from the cursor and opacity
            // the last one left.
            p->UpdateDistanceClipping(s.d, s.dt);
            EXPECT_NEAR(p->GetDistanceClippingFadeCursor(), s.C, 1e-5f) << "F " << c.F << " C0 " << c.C0 << " step " << i;
            EXPECT_NEAR(p->GetDistanceClippingFadeOpacity(), s.O, 1e-5f) << "F " << c.F << " C0 " << c.C0 << " step " << i;
        }
        p->Release();
    }
    Object *p = Make();                                             // without the flag nothing moves
    p->UpdateDistanceClipping(10.0f, 0.1f);
    EXPECT_EQ(p->GetDistanceClippingFadeCursor(), 0.0f);
    p->Release();
}

// Checks that an update calls the attributes of changed objects and of their parents, children
// first, and skips the rest.
TEST_F(ObjectTest, UpdateReachesOnlyWhatChanged)
{
    Object *g = Make(Object::kTypeGroup), *a = Make(), *b = Make();
    g->GetGroupAttributes()->AddSubObject(a, false);
    g->GetGroupAttributes()->AddSubObject(b, false);
    // Makes the tree current before the recorders go in, so the first check starts with nothing
    // pending and no events.
    g->Update(true);
    RecordingAttributes oG("g"), oA("a"), oB("b");
    ObjectTestAccess::Install(*g, 4, &oG);
    ObjectTestAccess::Install(*a, 4, &oA);
    ObjectTestAccess::Install(*b, 4, &oB);
    EXPECT_TRUE(g->IsUpToDate(true));
    EXPECT_FALSE(g->Update(false));
    EXPECT_TRUE(aEvents.empty());
    b->GetTransform().Translate(Vector3(1.0f, 0.0f, 0.0f), Transform::kParentSpace);
    EXPECT_FALSE(g->IsUpToDate(true));
    EXPECT_TRUE(g->Update(false));
    // a did not move and is skipped. g is updated although its own transform is unchanged, because
    // a child below it changed, and it comes after b.
    EXPECT_EQ(aEvents, (std::vector<std::string>{ "b.update", "g.update" }));
    aEvents.clear();
    // Called on b, it climbs to the root g and updates from there. With true, objects that are up
    // to date are updated as well, so a appears too.
    EXPECT_TRUE(b->UpdateTopLevelParent(true));
    EXPECT_EQ(aEvents, (std::vector<std::string>{ "a.update", "b.update", "g.update" }));
    ObjectTestAccess::Uninstall(*g, 4);
    ObjectTestAccess::Uninstall(*a, 4);
    ObjectTestAccess::Uninstall(*b, 4);
    a->Release(); b->Release(); g->Release();
}

// Checks which hooks reach which attributes, what makes an object runnable, and how controllers
// are created, copied and destroyed.
TEST_F(ObjectTest, FrameHooks)
{
    Object *p = Make();
    RecordingAttributes oSfx("sfx"), oCollider("collider");
    ObjectTestAccess::Install(*p, 3, &oSfx);
    ObjectTestAccess::Install(*p, 7, &oCollider);
    EXPECT_TRUE(p->IsRunnable());
    p->RunOneFrame(0.0f, nullptr);
    p->SetActive(false);                                            // no hook
    ObjectTestAccess::Activate(*p, true);
    ObjectTestAccess::Activate(*p, false);
    // The frame went to the sfx attribute and the activation to the collider. The SetActive call
    // between them left no entry.
    EXPECT_EQ(aEvents, (std::vector<std::string>{ "sfx.run", "collider.activate", "collider.deactivate" }));
    // Both recorders go before the controllers are tested, as the planted sfx attribute alone
    // already made the object runnable.
    ObjectTestAccess::Uninstall(*p, 3);
    ObjectTestAccess::Uninstall(*p, 7);
    // A dynamics controller alone is not run; an update marks its body.
    EXPECT_TRUE(p->CreateDYNController());
    EXPECT_FALSE(p->IsRunnable());
    p->Update(true);
    // Masked to the transform bit, since other changes of a new controller may be pending as well.
    EXPECT_EQ(p->GetDYNController()->GetPendingChanges() & DYNController::kPendingTransform, DYNController::kPendingTransform);
    EXPECT_TRUE(p->CreateNAVController());
    EXPECT_TRUE(p->IsRunnable());
    // A frame of length 0 has to run as well as a normal one.
    p->RunOneFrame(0.0f, nullptr);
    p->RunOneFrame(0.1f, nullptr);
    p->DestroyNAVController();
    EXPECT_FALSE(p->HasNAVController());
    EXPECT_TRUE(p->CreateAIController());
    EXPECT_TRUE(p->IsRunnable());
    EXPECT_EQ(p->GetAIController()->GetObject(), p);
    p->RunOneFrame(0.1f, nullptr);
    Object *q = Make();
    q->Copy(*p, false);
    EXPECT_TRUE(q->HasAIController());
    // Copy gives q a controller of its own, bound to q; a shared one would go on steering p.
    EXPECT_NE(q->GetAIController(), p->GetAIController());
    EXPECT_EQ(q->GetAIController()->GetObject(), q);
    Object *pPlain = Make();
    // Copying also takes away: the source has no AI controller, so q loses the one it had.
    q->Copy(*pPlain, false);
    EXPECT_FALSE(q->HasAIController());
    pPlain->Release();
    q->Release();
    p->Release();
}

// Copies onto an object that already has another type, a controller and a linked resource, so the
// test sees both what arrives and what must go.
TEST_F(ObjectTest, CopyTakesPlacementFlagsControllersAndResources)
{
    TestResource *r = Memory::New<TestResource>("tex");
    Object *g = Make(Object::kTypeGroup), *s = Make(Object::kTypeShape);
    g->GetGroupAttributes()->AddSubObject(s, false);
    s->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kParentSpace);
    s->SetVisible(true);
    s->SetTemporary(true);
    s->SetNeverActive(true, false);
    s->CreateAnimController();
    s->AddLinkedResource(r);
    s->SetDistanceClippingFadeCursor(0.25f);

    // The target starts as a light with a sound controller and with r already linked, none of
    // which may be left over or counted twice afterwards.
    Object *c = Make(Object::kTypeLight);
    c->CreateSoundController();
    c->AddLinkedResource(r);
    EXPECT_TRUE(c->Copy(*s, false));
    EXPECT_EQ(c->GetType(), uint32_t(Object::kTypeShape));
    EXPECT_EQ(c->GetStatusFlags() & 0x2F81Fu, s->GetStatusFlags() & 0x2F81Fu);
    EXPECT_FALSE(c->HasParent());
    EXPECT_FALSE(c->GetTransform().HasParent());
    // The placement is copied, but the global transform has to be worked out anew, as the copy has
    // no parent.
    EXPECT_TRUE(c->GetTransform().NeedsUpdate());
    EXPECT_EQ(c->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(c->HasAnimController());
    EXPECT_FALSE(c->HasSoundController());
    EXPECT_EQ(c->GetDistanceClippingFadeCursor(), 0.25f);
    EXPECT_EQ(c->GetLinkedResourceCount(), 1u);
    // The test, s and c hold one each. c gave back its old reference when it took the link from s.
    EXPECT_EQ(r->GetRefCount(), 3u);

    // Eleven flags are copied; parent and controller flags are not.
    Object *x = Make();
    Object *y = Make();
    x->SetVisible(true); x->SetDistanceAutoActivation(true); x->SetTemporary(true); x->SetUseDistanceClipping(true);
    x->SetEditionSpecific(true); x->SetOccludable(false); x->SetReflectable(false); x->SetRefractable(false);
    x->SetFrustumAutoActivation(true); x->SetCanHandleCustomAIEventsWhenInactive(true); x->SetNeverActive(true, false);
    x->CreateDYNController();
    y->Copy(*x, false);
    // 0x2F81F has 1 + 4 + 1 + 1 + 4 = 11 bits set. 0x200 stands for the dynamics controller that y
    // received, and it goes with the controller two lines on.
    EXPECT_EQ(y->GetStatusFlags(), 0x2F81Fu | 0x200u);
    y->DestroyDYNController();
    EXPECT_EQ(y->GetStatusFlags(), 0x2F81Fu);

    // A group copy duplicates its children.
    Object *gc = f->CreateObject(g, 0);
    ASSERT_EQ(gc->GetChildCount(), 1u);
    EXPECT_NE(gc->GetChildAt(0), s);
    EXPECT_EQ(gc->GetChildAt(0)->GetParent(), gc);
    // The duplicated child holds r too, next to the test, s and c.
    EXPECT_EQ(r->GetRefCount(), 4u);
    // The duplicated child is held by gc alone, so this release frees it as well and gives back
    // its reference to r.
    gc->Release();
    x->Release(); y->Release(); c->Release(); s->Release(); g->Release();
    EXPECT_EQ(r->GetRefCount(), 1u);
    r->Release();
}

// Checks the order of the results, the filters, and that a second search into the same array adds
// nothing.
TEST_F(ObjectTest, SearchesListTheModelFirstWithoutDuplicates)
{
    TestResource *rd = Memory::New<TestResource>("fromModel"), *ro = Memory::New<TestResource>("own", Resource::kTypeMesh);
    ObjectModel *m = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeDummy);
    m->GetDefaultObject()->AddLinkedResource(rd);
    Object *p = f->CreateObject(m, 0);
    // p took over the model's link when it was created. Dropping it makes sure that the first
    // entry below is found through the model and not on p itself.
    p->RemoveAllLinkedResources();
    p->AddLinkedResource(ro);

    Array<ResourceRef, 0> aRefs;
    EXPECT_TRUE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    ASSERT_EQ(aRefs.GetCount(), 2u);
    EXPECT_TRUE(aRefs[0].GetName() == String("fromModel"));
    EXPECT_TRUE(aRefs[1].GetName() == String("own"));
    EXPECT_FALSE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    EXPECT_EQ(aRefs.GetCount(), 2u);
    Array<ResourceRef, 0> aMeshes;
    EXPECT_TRUE(p->SearchReferencedResources(Resource::kTypeMesh, aMeshes, false, true));
    // The model's resource is a texture, so the mesh filter leaves just the one linked to p.
    EXPECT_EQ(aMeshes.GetCount(), 1u);
    Array<ResourceRef, 0> aModified;
    EXPECT_FALSE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aModified, true, false));

    Array<ObjectModel *, 0> aModels;
    EXPECT_TRUE(p->SearchReferencedObjectModels(Object::kTypeCamera, aModels));   // no type filter on models
    ASSERT_EQ(aModels.GetCount(), 1u);
    EXPECT_EQ(aModels[0], m);
    Array<ObjectModel *, 0> aNone;
    // A model's default object does not report the model it belongs to.
    EXPECT_FALSE(m->GetDefaultObject()->SearchReferencedObjectModels(Object::kTypeAny, aNone));
    EXPECT_EQ(aNone.GetCount(), 0u);

    p->Release();
    m->Release();
    rd->Release();
    ro->Release();
}

// A model file may hold an instance of itself in its default group: searches end and list it once.
TEST_F(ObjectTest, SearchesEndOnAModelThatHoldsItself)
{
    // The model's default group will contain an object of the same model, so a search that follows
    // models and children comes back to where it began.
    TestResource *r = Memory::New<TestResource>("inModel");
    ObjectModel *m = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeGroup);
    m->GetDefaultObject()->AddLinkedResource(r);
    // Made while the default group is still empty, so the instance has no children; it is put into
    // the group afterwards.
    Object *pSelf = f->CreateObject(m, 0);
    m->GetDefaultObject()->GetGroupAttributes()->AddSubObject(pSelf, false);
    Object *p = f->CreateObject(m, 0);

    Array<ResourceRef, 0> aRefs;
    EXPECT_TRUE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    // r can be reached through p, through the model and through the instance inside it, yet is
    // listed once.
    ASSERT_EQ(aRefs.GetCount(), 1u);
    EXPECT_TRUE(aRefs[0].GetName() == String("inModel"));
    Array<ObjectModel *, 0> aModels;
    EXPECT_TRUE(p->SearchReferencedObjectModels(Object::kTypeAny, aModels));
    ASSERT_EQ(aModels.GetCount(), 1u);
    EXPECT_EQ(aModels[0], m);

    // The model holds pSelf through its group and pSelf holds the model through its link. The ring
    // has to be opened here, or neither count would reach zero.
    m->GetDefaultObject()->GetGroupAttributes()->RemoveSubObject(pSelf, false);
    pSelf->Release(); p->Release(); m->Release(); r->Release();
}

// A child takes on the scene of the group it is added to, along with an ID from that scene, and
// leaves the scene when its new parent is in none.
TEST_F(ObjectTest, GroupsMoveChildrenIntoTheirScene)
{
    Scene *s = k.GetSceneFactory()->GetScene(String("S"));
    ASSERT_NE(s, nullptr);
    Object *pGroup = Make(Object::kTypeGroup), *pChild = Make(), *pRuntimeChild = f->CreateObject(uint32_t(Object::kTypeDummy), 0x80000007u);
    ASSERT_TRUE(s->AddObject(pGroup));
    // The creator's reference and the scene's.
    EXPECT_EQ(pGroup->GetRefCount(), 2u);
    pGroup->GetGroupAttributes()->AddSubObject(pChild, false);
    pGroup->GetGroupAttributes()->AddSubObject(pRuntimeChild, false);
    EXPECT_EQ(pChild->GetScene(), s);
    EXPECT_EQ(pChild->GetID(), 2u);                                 // a new scene ID
    EXPECT_EQ(pRuntimeChild->GetID(), 0x80000007u);                 // runtime objects keep theirs
    EXPECT_EQ(pChild->GetRefCount(), 3u);                           // creator, scene, parent link
    Object *pOutside = Make(Object::kTypeGroup);
    pGroup->GetGroupAttributes()->RemoveSubObject(pChild, false);
    pOutside->GetGroupAttributes()->AddSubObject(pChild, false);    // the owner is in no scene: the child leaves it
    EXPECT_EQ(pChild->GetScene(), nullptr);
    // The scene gave its reference back, which leaves the creator's and the one for the new parent
    // link.
    EXPECT_EQ(pChild->GetRefCount(), 2u);
    pChild->Release(); pRuntimeChild->Release(); pGroup->Release(); pOutside->Release();
    s->Release();
}

// Numbers a tree from a given start, parents before their children, and returns the first number
// left over.
TEST_F(ObjectTest, IdentifiersAreAssignedDepthFirst)
{
    Object *g = Make(Object::kTypeGroup), *c = Make();
    Object *pRuntime = f->CreateObject(uint32_t(Object::kTypeDummy), 0x80000005u);
    // g has no children yet, so it takes 10 and 11 is the next one.
    EXPECT_EQ(ObjectTestAccess::AssignIDs(*f, g, 10), 11u);
    g->GetGroupAttributes()->AddSubObject(c, false);
    g->GetGroupAttributes()->AddSubObject(pRuntime, false);
    Object *h = Make(Object::kTypeGroup);
    h->GetGroupAttributes()->AddSubObject(g, false);
    // Earlier IDs are replaced: g drops its 10 for 2, and the runtime object loses 0x80000005,
    // which it would have kept on entering a scene.
    EXPECT_EQ(ObjectTestAccess::AssignIDs(*f, h, 1), 5u);          // depth first: h 1, g 2, c 3, runtime 4
    EXPECT_EQ(g->GetID(), 2u);
    EXPECT_EQ(c->GetID(), 3u);
    EXPECT_EQ(pRuntime->GetID(), 4u);
    pRuntime->Release(); c->Release(); g->Release(); h->Release();
}
