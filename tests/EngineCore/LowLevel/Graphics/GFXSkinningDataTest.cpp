/*
 * Checks how GFXSkinningData turns the relative pose of a skeleton's joints into absolute and
 * blending values. Edits go between Lock(write) and Unlock, and Unlock recomputes the joints, then
 * passes the result on to bound transforms and controlled instances. A read lock recomputes
 * nothing. Most tests share a two-joint chain, Root and Child, whose bind pose puts the child at
 * (0, 2, 0). The last two tests also make sure that instances driving each other and joints with
 * looping parents do not recurse forever.
 */
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Root (0, 1, 0) and its child (0, 1, 0), identity rotations; more names add root joints.
GFXSkeleton *MakeSkeleton( const std::vector<const char *> &aExtra = { } )
{
    GFXSkeleton *p = nullptr;
    GFXSkeleton::Create(&p);
    p->AddEmptyJoint(String("Root"));
    p->AddEmptyJoint(String("Child"));
    for (const char *s : aExtra) p->AddEmptyJoint(String(s));
    // Indices are looked up only after the last joint is added, since each addition can shift
    // them. ComputeAbsoluteValues comes last so that the bind pose includes the translations and
    // the parent link. The caller owns the returned reference.
    uint8_t r = 0, c = 0;
    p->GetJointIndex(String("Root"), r);
    p->GetJointIndex(String("Child"), c);
    p->SetJointRelativeTranslationAt(r, Vector3(0.0f, 1.0f, 0.0f));
    p->SetJointRelativeTranslationAt(c, Vector3(0.0f, 1.0f, 0.0f));
    p->SetJointParent(c, String("Root"));
    p->ComputeAbsoluteValues();
    return p;
}

bool Near( const Vector3 &a, const Vector3 &b ) { return a.IsEqualTo(b, 1e-5f); }

class GFXSkinningDataTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        s = MakeSkeleton();
        d = GFXSkinningData::Create();
        d->SetSkeleton(s);
        s->GetJointIndex(String("Root"), r);
        s->GetJointIndex(String("Child"), c);
    }
    // The data goes first, while the test's own reference still keeps its skeleton alive.
    void TearDown( ) override { d->Release(); s->Release(); }

    GFXSkeleton *s = nullptr;
    GFXSkinningData *d = nullptr;
    uint8_t r = 0, c = 0;
};

} // namespace

TEST_F(GFXSkinningDataTest, PoseCases)
{
    // Each case edits the pose between Lock(write) and Unlock, then checks the child.
    struct Case
    {
        const char *pName;
        // The arguments are the data, the parent's index and the child's index.
        std::function<void( GFXSkinningData &, uint8_t, uint8_t )> fEdit;
        Vector3 vChildTranslation, vChildScale;
    };
    // The child's place is the parent's place plus its own offset times the parent's scale: with a
    // parent scale of 2 that is 1 + 2 * 1 = 3 on y. The scale itself passes to the child only if
    // the child inherits it and it is uniform, so (2, 1, 1) leaves the child at 1. Runtime values
    // come on top of the relative ones. An override blends by weight: at 0.5, halfway between (0,
    // 2, 0) and (4, 0, 0) is (2, 1, 0).
    const Case aCases[] = {
        { "bind pose", []( GFXSkinningData &, uint8_t, uint8_t ) { }, Vector3(0.0f, 2.0f, 0.0f), Vector3(1.0f) },
        { "moved child", []( GFXSkinningData &x, uint8_t, uint8_t k ) { x.SetJointRelativeTranslationAt(k, Vector3(0.0f, 2.0f, 0.0f)); },
          Vector3(0.0f, 3.0f, 0.0f), Vector3(1.0f) },
        { "scaled parent", []( GFXSkinningData &x, uint8_t p, uint8_t ) { x.SetJointRelativeScaleAt(p, Vector3(2.0f)); },
          Vector3(0.0f, 3.0f, 0.0f), Vector3(1.0f) },
        { "inherited uniform scale", []( GFXSkinningData &x, uint8_t p, uint8_t k ) { x.SetJointRelativeScaleAt(p, Vector3(2.0f)); x.SetJointInheritsUniformScaleAt(k, true); },
          Vector3(0.0f, 3.0f, 0.0f), Vector3(2.0f) },
        { "non-uniform parent scale", []( GFXSkinningData &x, uint8_t p, uint8_t k ) { x.SetJointRelativeScaleAt(p, Vector3(2.0f, 1.0f, 1.0f)); x.SetJointInheritsUniformScaleAt(k, true); },
          Vector3(0.0f, 2.0f, 0.0f), Vector3(1.0f) },
        { "runtime scale", []( GFXSkinningData &x, uint8_t p, uint8_t ) { x.SetJointRuntimeScaleAt(p, Vector3(2.0f)); },
          Vector3(0.0f, 3.0f, 0.0f), Vector3(1.0f) },
        { "runtime translation", []( GFXSkinningData &x, uint8_t, uint8_t k ) { x.SetJointRuntimeTranslationAt(k, Vector3(1.0f, 0.0f, 0.0f)); },
          Vector3(1.0f, 2.0f, 0.0f), Vector3(1.0f) },
        { "root runtime translation ignored", []( GFXSkinningData &x, uint8_t p, uint8_t ) { x.SetJointRuntimeTranslationAt(p, Vector3(5.0f, 0.0f, 0.0f)); },
          Vector3(0.0f, 2.0f, 0.0f), Vector3(1.0f) },
        { "override weight 1", []( GFXSkinningData &x, uint8_t, uint8_t k ) { x.SetJointAbsoluteTranslationOverrideAt(k, Vector3(4.0f, 0.0f, 0.0f), 1.0f); },
          Vector3(4.0f, 0.0f, 0.0f), Vector3(1.0f) },
        { "override weight 0.5", []( GFXSkinningData &x, uint8_t, uint8_t k ) { x.SetJointAbsoluteTranslationOverrideAt(k, Vector3(4.0f, 0.0f, 0.0f), 0.5f); },
          Vector3(2.0f, 1.0f, 0.0f), Vector3(1.0f) },
    };
    for (const Case &e : aCases)
    {
        d->SetInitialPose();
        // The flag is cleared for each case, so one that turns it on cannot affect the next.
        d->SetJointInheritsUniformScaleAt(c, false);
        d->Lock(GFXSkinningData::kLockModeWrite);
        e.fEdit(*d, r, c);
        d->Unlock();
        EXPECT_TRUE(Near(d->GetJointAbsoluteTranslationAt(c), e.vChildTranslation)) << e.pName;
        EXPECT_TRUE(Near(d->GetJointAbsoluteScaleAt(c), e.vChildScale)) << e.pName;
        // Unlock has used up the edit: the changed flag is down again and no lock is left.
        EXPECT_FALSE(d->HasChanged());
        EXPECT_EQ(d->GetLockMode(), GFXSkinningData::kLockModeNone);
    }
    // In the bind pose the blending matrix is the identity; moving the child shows in its blending values.
    d->SetInitialPose();
    EXPECT_TRUE(d->GetJointBlendingMatrixAt(c).IsIdentity33());
    EXPECT_TRUE(Near(d->GetJointBlendingMatrixAt(c).GetTranslation(), Vector3(0.0f)));
    d->Lock(GFXSkinningData::kLockModeWrite);
    d->SetJointRelativeTranslationAt(c, Vector3(0.0f, 2.0f, 0.0f));
    d->Unlock();
    // Blending values are relative to the bind pose. The child went from y = 2 to y = 3, so its
    // blending translation is 1 on y, and a vertex bound at the joint's old place moves along to y
    // = 3.
    EXPECT_TRUE(Near(d->GetJointBlendingTranslationAt(c), Vector3(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(Near(d->GetJointBlendingMatrixAt(c).TransformVector34(Vector3(0.0f, 2.0f, 0.0f)), Vector3(0.0f, 3.0f, 0.0f)));
    // The box spans the absolute joint positions, here the root at y = 1 and the moved child at y
    // = 3.
    EXPECT_TRUE(Near(d->GetJointsBoundingBox().max, Vector3(0.0f, 3.0f, 0.0f)));
    EXPECT_TRUE(Near(d->GetJointsBoundingBox().min, Vector3(0.0f, 1.0f, 0.0f)));
}

TEST_F(GFXSkinningDataTest, SettersThatChangeNothingCostNothing)
{
    EXPECT_TRUE(d->GetJointHasParentAt(r));                         // true for the root: no parent
    EXPECT_FALSE(d->GetJointHasParentAt(c));
    EXPECT_EQ(d->GetJointParentIndexAt(c), r);

    d->Lock(GFXSkinningData::kLockModeWrite);
    d->SetJointAbsoluteTranslationOverrideAt(c, Vector3(0.0f), 0.0f);   // equal to the reset values
    d->SetJointAbsoluteRotationOverrideAt(c, Quaternion(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    d->SetJointRuntimeRotationAt(c, Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    d->SetJointInheritsUniformScaleAt(c, false);
    // The flag must be read before Unlock, which lowers it after a write lock and would hide a
    // change.
    EXPECT_FALSE(d->HasChanged());
    d->Unlock();
    EXPECT_EQ(d->GetJointRuntimeRotationAt(c).y, 1.0f);             // stored all the same

    // A read lock recomputes nothing.
    d->Lock(GFXSkinningData::kLockModeRead);
    // The 5 is stored as the relative value, but the absolute one stays at 2 until a write lock
    // ends.
    d->SetJointRelativeTranslationAt(c, Vector3(0.0f, 5.0f, 0.0f));
    d->Unlock();
    EXPECT_TRUE(Near(d->GetJointAbsoluteTranslationAt(c), Vector3(0.0f, 2.0f, 0.0f)));

    // The same skeleton keeps the values; another one starts from its bind pose.
    d->SetSkeleton(s);
    d->Lock(GFXSkinningData::kLockModeWrite);
    d->Unlock();
    d->Lock(GFXSkinningData::kLockModeWrite);
    d->SetJointRelativeScaleAt(r, Vector3(1.0f));
    d->Unlock();
    // The 5 set under the read lock now counts: 1 + 5 = 6. Had setting the same skeleton again
    // reset the pose, this would be 2.
    EXPECT_TRUE(Near(d->GetJointAbsoluteTranslationAt(c), Vector3(0.0f, 6.0f, 0.0f)));
    GFXSkeleton *t = MakeSkeleton({ "Hip" });
    d->SetSkeleton(t);
    EXPECT_EQ(d->GetJointsCount(), 3u);
    uint8_t k = 0;
    // Hip has a smaller key than the other two and shifts them, so c does not fit this skeleton
    // and the child is looked up again.
    t->GetJointIndex(String("Child"), k);
    EXPECT_TRUE(Near(d->GetJointAbsoluteTranslationAt(k), Vector3(0.0f, 2.0f, 0.0f)));
    d->SetSkeleton(s);
    t->Release();
}

TEST_F(GFXSkinningDataTest, BoundTransformsFollowTheirJoint)
{
    Transform t;
    d->AddJointBoundTransform(c, &t);
    // Binding the same transform twice counts once: after the single removal below, t no longer
    // follows the joint and keeps y = 3 while the child returns to 2.
    d->AddJointBoundTransform(c, &t);
    d->Lock(GFXSkinningData::kLockModeWrite);
    d->SetJointRelativeTranslationAt(c, Vector3(0.0f, 2.0f, 0.0f));
    d->Unlock();
    EXPECT_TRUE(Near(t.GetTranslation(Transform::kParentSpace), Vector3(0.0f, 3.0f, 0.0f)));
    EXPECT_TRUE(t.NeedsUpdate());
    // The transform lives on the stack and d outlives it, so the binding has to go before the test
    // ends.
    d->RemoveJointBoundTransform(c, &t);
    d->SetInitialPose();
    EXPECT_TRUE(Near(t.GetTranslation(Transform::kParentSpace), Vector3(0.0f, 3.0f, 0.0f)));
}

TEST_F(GFXSkinningDataTest, ControlledInstancesTakeTheirSharedJoints)
{
    // Another skeleton holding only the child's key (and one of its own): it gets the child only.
    GFXSkeleton *t = nullptr;
    GFXSkeleton::Create(&t);
    t->AddEmptyJoint(String("Child"));
    t->AddEmptyJoint(String("Leaf"));
    t->ComputeAbsoluteValues();
    GFXSkinningData *e = GFXSkinningData::Create();
    e->SetSkeleton(t);
    uint8_t k = 0, l = 0;
    t->GetJointIndex(String("Child"), k);
    t->GetJointIndex(String("Leaf"), l);
    GFXSkinningData *same = GFXSkinningData::Create();
    same->SetSkeleton(s);
    d->AddControlledInstance(e);
    d->AddControlledInstance(e);
    d->AddControlledInstance(same);
    // One reference is the test's and one is d's; adding e a second time took no further one.
    EXPECT_EQ(e->GetRefCount(), 2u);

    d->Lock(GFXSkinningData::kLockModeWrite);
    // In d the child now stands at (0, 1, 0) + (3, 0, 0) = (3, 1, 0). An instance on the same
    // skeleton gets that result, while e gets the relative value and has no Root to add, which
    // leaves (3, 0, 0).
    d->SetJointRelativeTranslationAt(c, Vector3(3.0f, 0.0f, 0.0f));
    d->Unlock();
    EXPECT_TRUE(Near(e->GetJointAbsoluteTranslationAt(k), Vector3(3.0f, 0.0f, 0.0f)));   // recomputed as a root there
    EXPECT_TRUE(Near(e->GetJointAbsoluteTranslationAt(l), Vector3(0.0f)));
    EXPECT_TRUE(Near(same->GetJointAbsoluteTranslationAt(c), Vector3(3.0f, 1.0f, 0.0f))); // taken directly
    EXPECT_TRUE(Near(same->GetJointBlendingMatrixAt(c).GetTranslation(), d->GetJointBlendingMatrixAt(c).GetTranslation()));

    // A <-> B: each drives the other; the pass stops instead of recursing forever.
    e->AddControlledInstance(d);
    d->Lock(GFXSkinningData::kLockModeWrite);
    d->SetJointRelativeTranslationAt(c, Vector3(4.0f, 0.0f, 0.0f));
    d->Unlock();
    EXPECT_TRUE(Near(e->GetJointAbsoluteTranslationAt(k), Vector3(4.0f, 0.0f, 0.0f)));
    // Each instance holds a reference to the other, so both links must be cut or neither count
    // could reach zero.
    e->RemoveAllControlledInstances();
    d->RemoveControlledInstance(e);
    EXPECT_EQ(e->GetRefCount(), 1u);
    d->RemoveAllControlledInstances();
    same->Release();
    e->Release();
    t->Release();
}

TEST_F(GFXSkinningDataTest, ParentCyclesEndTheRecursion)
{
    GFXSkeleton *t = nullptr;
    GFXSkeleton::Create(&t);
    t->AddEmptyJoint(String("A"));
    t->AddEmptyJoint(String("B"));
    t->AddEmptyJoint(String("C"));
    // Parents are set by index because the order follows the keys, not the names: whichever joints
    // sit at 0 and 1 form the loop.
    t->SetJointParent(0, t->GetJointAt(1));
    t->SetJointParent(1, t->GetJointAt(0));
    t->SetJointParent(2, t->GetJointAt(2));                         // its own parent
    t->ComputeAbsoluteValues();
    GFXSkinningData *e = GFXSkinningData::Create();
    e->SetSkeleton(t);
    e->Lock(GFXSkinningData::kLockModeWrite);
    // Every joint gets a new value, so the recompute has to enter both the loop and the joint that
    // is its own parent.
    for (uint8_t i = 0; i < 3; ++i) e->SetJointRelativeTranslationAt(i, Vector3(1.0f, 0.0f, 0.0f));
    e->Unlock();
    // A joint that is its own parent counts as a root, its offset added once: 1 on x, not 2. For
    // the other two it is enough that Unlock returned.
    EXPECT_TRUE(Near(e->GetJointAbsoluteTranslationAt(2), Vector3(1.0f, 0.0f, 0.0f)));
    e->Release();
    t->Release();
}
