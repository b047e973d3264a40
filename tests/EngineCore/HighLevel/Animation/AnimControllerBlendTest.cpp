// Animation controller evaluation: the blend formulas, joints of a skinned mesh (weights, single
// keys, additive offsets, missing channels, skeleton scale, baked against keyed tracks, meshes not
// drawn lately) and the object channel (weights, full levels, ignored tracks, root motion).
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "support/AnimBankBuilder.h"
#include "support/MeshFixtures.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace Corvane { namespace EngineCore {
// Checks AnimController's evaluation against expected numbers, first through the static blend
// formulas, then through poses written to a live object. The access struct opens the private joint
// and object steps, so a test can evaluate at a fixed cursor, while the full RunOneFrame also
// moves the cursors. The fixture builds a kernel, a shape with a three-joint mesh and an empty
// clip bank. A test fills the bank, points layers at clips with Play, evaluates, then reads the
// joints or the object's transform. Clips must be in the bank before Play, which takes over their
// key frame range.
struct AnimControllerTestAccess
{
    // bForce evaluates the joints even when the mesh has not been drawn lately. The result tells
    // whether an evaluation took place, which the visibility and missing-mesh tests rely on.
    static bool Joints( AnimController &c, float dt, bool bForce )  { return c.RunOneFrame_Joints(dt, bForce); }
    static bool ObjectChannel( AnimController &c, float dt )        { return c.RunOneFrame_Object(dt, false); }
};
}}

namespace {

using Access = AnimControllerTestAccess;
using AC = AnimController;
using TKey = AC::JointTBlendKey;
using RKey = AC::JointRBlendKey;
using SKey = AC::JointSBlendKey;

// The tolerance is absolute and applies to each component. Tests use this where the expected value
// goes through weights or a rotation, and EXPECT_EQ where a value has to arrive exactly.
void ExpectVec( const Vector3 &a, const Vector3 &b, float fEps = 1e-5f )
{
    EXPECT_NEAR(a.x, b.x, fEps); EXPECT_NEAR(a.y, b.y, fEps); EXPECT_NEAR(a.z, b.z, fEps);
}

Quaternion AxisAngle( float x, float y, float z, float a )
{
    Quaternion q;
    q.SetAxisAngle(Vector3(x, y, z), a);
    return q;
}

// ------------------------------------------------------------------------------------------------
// Blend formulas

// The sequential slerp in double precision: r = slerp(r, q_i, level_i / sum)
void ReferenceRotation( const RKey *k, uint32_t n, double *r )
{
    // The sum runs over all levels, the first included, before any blending. With three levels of
    // 1, both steps therefore use t = 1/3; a running sum would give 1/2 and then 1/3.
    double fSum = 0.0;
    for (uint32_t i = 0; i < n; ++i) fSum += k[i].fLevel;
    // Indexing from x reads four floats in a row, so this depends on the quaternion keeping its
    // components next to each other. The first rotation is the start value, and its own level
    // counts through the sum alone.
    for (int c = 0; c < 4; ++c) r[c] = (&k[0].qRotation.x)[c];
    for (uint32_t i = 1; i < n; ++i)
    {
        double q[4], d = 0.0;
        for (int c = 0; c < 4; ++c) { q[c] = (&k[i].qRotation.x)[c]; d += r[c] * q[c]; }
        // q and -q are the same rotation. Flipping the sign takes the shorter arc and keeps d from
        // being negative, which is what the "other hemisphere" row exercises.
        if (d < 0.0) { for (double &v : q) v = -v; d = -d; }
        const double t = k[i].fLevel / fSum;
        double a = 1.0 - t, b = t;
        // Close to d = 1 the division by sin(th) loses its meaning, so the linear weights stay.
        // Inputs that are not unit length can give d above 1, such as 2 for the last row; 1 - d is
        // then negative, the linear branch is kept and acos never sees a value outside its domain.
        if (1.0 - d > 1e-6) { const double th = std::acos(d); a = std::sin((1.0 - t) * th) / std::sin(th); b = std::sin(t * th) / std::sin(th); }
        for (int c = 0; c < 4; ++c) r[c] = a * r[c] + b * q[c];
    }
}

TEST(AnimControllerBlendFormulas, WeightedMeansAndSums)
{
    // The levels sum to 1 and the values have exact float forms, so 0.75 x 4 = 3 can be compared
    // for equality.
    const TKey a[] = { { 0.25f, Vector3(0.0f) }, { 0.75f, Vector3(4.0f, 0.0f, 0.0f) } };
    EXPECT_EQ(AC::ComputeFinalTranslation(a, 2), Vector3(3.0f, 0.0f, 0.0f));
    const TKey b[] = { { 0.5f, Vector3(2.0f, 0.0f, 0.0f) }, { 0.5f, Vector3(4.0f, 0.0f, 0.0f) }, { 0.5f, Vector3(0.0f, 6.0f, 0.0f) } };
    // The sum of levels is 1.5: x is (0.5 x 2 + 0.5 x 4) / 1.5 = 2 and y is 0.5 x 6 / 1.5 = 2.
    ExpectVec(AC::ComputeFinalTranslation(b, 3), Vector3(2.0f, 2.0f, 0.0f));     // levels need not sum to 1
    // The full-level variant adds the translations and leaves the levels out: 2 + 4 in x and 6 in
    // y.
    EXPECT_EQ(AC::ComputeFinalTranslationFullLevels(b, 3), Vector3(6.0f, 6.0f, 0.0f));
    const SKey s[] = { { 0.2f, Vector3(1.0f) }, { 0.6f, Vector3(3.0f) } };
    // (0.2 x 1 + 0.6 x 3) / 0.8 = 2.5, so scales are divided by the sum of levels as translations
    // are.
    ExpectVec(AC::ComputeFinalScale(s, 2), Vector3(2.5f));
}

TEST(AnimControllerBlendFormulas, RotationsAreSlerpedInSequenceWithoutRenormalising)
{
    struct Row { const char *pName; std::vector<RKey> a; };
    const Quaternion q0 = AxisAngle(0, 1, 0, 0.0f), q1 = AxisAngle(0, 1, 0, 1.2f), q2 = AxisAngle(1, 0, 0, 2.0f);
    Quaternion qNeg = q1; qNeg.Neg();
    const Row aRows[] = {
        { "three equal levels",     { { 1.0f, q0 }, { 1.0f, q1 }, { 1.0f, q2 } } },
        { "uneven levels",          { { 0.1f, q2 }, { 0.7f, q1 }, { 0.2f, q0 }, { 0.4f, AxisAngle(1, 1, 1, -2.5f) } } },
        { "other hemisphere",       { { 0.5f, q0 }, { 0.5f, qNeg } } },
        { "nearly equal: linear",   { { 0.5f, q1 }, { 0.5f, AxisAngle(0, 1, 0, 1.2001f) } } },
        { "not unit: linear, kept", { { 0.5f, Quaternion(0.0f, 0.0f, 0.0f, 2.0f) }, { 0.5f, q0 } } },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        // Both sides get the same keys in the same order. Order is part of the result, since each
        // slerp starts from what the earlier keys produced.
        const Quaternion q = AC::ComputeFinalRotation(r.a.data(), uint32_t(r.a.size()));
        double ref[4];
        ReferenceRotation(r.a.data(), uint32_t(r.a.size()), ref);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR((&q.x)[c], ref[c], 2e-6) << c;
    }
    // The not-unit row keeps its length: 0.5 x 2 + 0.5 x 1
    const RKey aLong[] = { { 0.5f, Quaternion(0.0f, 0.0f, 0.0f, 2.0f) }, { 0.5f, q0 } };
    EXPECT_FLOAT_EQ(AC::ComputeFinalRotation(aLong, 2).w, 1.5f);
    // Three equal levels are not the even mean of the three rotations
    const RKey aEven[] = { { 1.0f, q0 }, { 1.0f, q1 }, { 1.0f, q2 } };
    // Adding the components and normalising gives the even mean that a symmetric blend would
    // produce. It stands here as the value the controller must not return.
    Quaternion qMean = q0 + q1 + q2;
    qMean.Normalize();
    EXPECT_FALSE(AC::ComputeFinalRotation(aEven, 3).IsEqualTo(qMean, 1e-3f));
    Quaternion qSeq, qTmp;
    // Each step uses level / total = 1/3. The second step scales down what the first one mixed, so
    // the shares come to roughly 4/9, 2/9 and 3/9 and not a third each.
    qTmp.Slerp(q0, q1, 1.0f / 3.0f);
    qSeq.Slerp(qTmp, q2, 1.0f / 3.0f);
    EXPECT_TRUE(AC::ComputeFinalRotation(aEven, 3).IsEqualTo(qSeq, 1e-5f));
}

// ------------------------------------------------------------------------------------------------
// A shape object whose skinned mesh has three root joints "root", "arm" and "leg"

class AnimControllerBlendTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    // Made after the kernel starts and destroyed before it shuts down. BakedTracksServeFastLayers
    // also hands it to the builder's Bake.
    std::unique_ptr<ResourceSandbox> pBox;
    // Holds the objects from Make, whose references the fixture gives back in TearDown. The
    // pointers o, c and d below are borrowed from the first of them and are not released on their
    // own.
    std::vector<Object *> aObjects;
    Object *o = nullptr;
    AnimController *c = nullptr;
    GFXSkinningData *d = nullptr;
    AnimBankBuilder *b = nullptr;
    // The arm's bind pose differs from zero and identity, so a joint that fell back to the bind
    // pose cannot be mistaken for one that was cleared.
    const Vector3 vBindArm = Vector3(1.0f, 2.0f, 3.0f);
    const Quaternion qBindArm = AxisAngle(0, 0, 1, 0.5f);
    const Vector3 vBindScale = Vector3(1.0f, 1.0f, 1.0f);
    uint8_t iArm = 0, iLeg = 0;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        // Whether a mesh counts as drawn lately depends on this timer, and past one second an
        // unforced joint evaluation is skipped. Starting from 0 keeps the new mesh inside that
        // second.
        k.GetMainTimer()->SetElapsed(0.0f);
        pBox = std::make_unique<ResourceSandbox>();
        b = new AnimBankBuilder();
        GFXSkeleton *s = nullptr;
        ASSERT_TRUE(GFXSkeleton::Create(&s));
        for (const char *p : { "root", "arm", "leg" }) s->AddEmptyJoint(String(p));
        ASSERT_TRUE(s->GetJointIndex(String("arm"), iArm));
        ASSERT_TRUE(s->GetJointIndex(String("leg"), iLeg));
        s->SetJointRelativeTranslationAt(iArm, vBindArm);
        s->SetJointRelativeRotationAt(iArm, qBindArm);
        s->SetJointRelativeTranslationAt(iLeg, Vector3(0.0f, -1.0f, 0.0f));
        MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
        // The skeleton is set before the mesh instance is created below, because the test reads
        // the instance's skinning data right afterwards and a mesh without a skeleton is not
        // evaluated.
        m->SetSkeleton(s);
        s->Release();
        o = Make(Object::kTypeShape);
        ASSERT_TRUE(o->GetShapeAttributes()->CreateMeshInstance(m.get()));
        d = o->GetShapeAttributes()->GetMeshInstance()->GetSkinningData();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(o->CreateAnimController());
        c = o->GetAnimController();
        // The bank is still empty at this point. Tests add clips to the same bank later, and the
        // controller finds them by identifier when Play changes the clip.
        c->SetAnimBank(b->Bank());
    }
    void TearDown( ) override
    {
        // Reverse order of creation, so an object added later, such as the child in the object
        // channel test, is released before the shape that groups it.
        for (auto it = aObjects.rbegin(); it != aObjects.rend(); ++it) (*it)->Release();
        // The controller holds a reference to the builder's bank, so the objects go first and the
        // builder after them. The kernel outlives all of these.
        delete b;
        pBox.reset();
        k.Shutdown();
    }
    Object *Make( uint32_t iType )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        aObjects.push_back(p);
        return p;
    }
    // Layer i plays clip iClip at the level from cursor f
    void Play( uint8_t i, uint32_t iClip, float fLevel, float f = 0.0f )
    {
        // ChangeClip comes first because it moves the cursor to the clip's first key frame;
        // setting the cursor last lets f win. It also marks an update as pending, which forces the
        // next scheduled frame.
        c->ChangeClip(i, iClip);
        c->ChangePlaybackLevel(i, fLevel);
        c->SetPlaybackCursor(i, f);
    }
    // A clip whose "arm" channel holds constant tracks
    AnimClip *ArmClip( uint32_t iID, const Vector3 &t, const Quaternion &q, const Vector3 &s = Vector3(1.0f) )
    {
        AnimClip *p = b->Clip(iID);
        AnimChannel *ch = AnimBankBuilder::Channel(p, "arm");
        // One key at frame 0 gives the same value wherever the cursor stands, so tests using these
        // clips need not care about time.
        AnimBankBuilder::Translation(ch, { { 0, t } });
        AnimBankBuilder::Rotation(ch, { { 0, q } });
        AnimBankBuilder::Scale(ch, { { 0, s } });
        AnimBankBuilder::Finish(p);
        return p;
    }
    // These read absolute values. They can be compared directly with the relative track values
    // because the joints have no parents.
    const Vector3 &T( uint8_t j ) const      { return d->GetJointAbsoluteTranslationAt(j); }
    const Quaternion &R( uint8_t j ) const   { return d->GetJointAbsoluteRotationAt(j); }
    const Vector3 &S( uint8_t j ) const      { return d->GetJointAbsoluteScaleAt(j); }
};

TEST_F(AnimControllerBlendTest, DefaultLayersAreWeightedAndASingleKeyIsTakenAsIs)
{
    ArmClip(1, Vector3(0.0f), AxisAngle(0, 1, 0, 0.0f), Vector3(1.0f));
    ArmClip(2, Vector3(4.0f, 0.0f, 0.0f), AxisAngle(0, 1, 0, 1.0f), Vector3(3.0f));
    // Levels 0.25 and 0.75 give 0.75 x 4 = 3 for the translation, 0.25 x 1 + 0.75 x 3 = 2.5 for
    // the scale and 0.75 of the way to angle 1 for the rotation.
    Play(0, 1, 0.25f);
    Play(3, 2, 0.75f);                                              // layers between are skipped
    o->InvalidateBoundingVolumes(false);
    // The box is brought up to date first, so finding it out of date after the evaluation can be
    // put down to the new pose.
    o->UpdateBoundingVolumes();
    ASSERT_TRUE(o->AreBoundingVolumesUpToDate());
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    ExpectVec(T(iArm), Vector3(3.0f, 0.0f, 0.0f));
    ExpectVec(S(iArm), Vector3(2.5f));
    EXPECT_TRUE(R(iArm).IsEqualTo(AxisAngle(0, 1, 0, 0.75f), 1e-5f));
    EXPECT_FALSE(o->AreBoundingVolumesUpToDate());                  // the pose moved the box

    c->ChangePlaybackLevel(0, 0.0f);                                // one layer left: its value, unweighted
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    EXPECT_EQ(T(iArm), Vector3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(S(iArm), Vector3(3.0f));

    Access::Joints(*c, 0.0f, true);                                 // a finished layer does not contribute
    c->ChangePlaybackMode(3, AC::kPlaybackModeOnce);
    c->ChangePlaybackLevel(0, 1.0f);
    c->SetPlaybackCursor(3, 0.0f);
    // The end moves onto the cursor. A layer that plays once is marked finished on the update that
    // starts at its end, so a single frame is enough here.
    c->ChangePlaybackKeyFrameEnd(3, 0);
    c->RunOneFrame(0.1f, nullptr, false);                           // at its end: finished on this frame
    EXPECT_TRUE(c->IsPlaybackFinished(3));
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    // Layer 0 holds translation 0 at level 1. Had layer 3 still counted at 0.75, the result would
    // be 3 / 1.75, about 1.71.
    EXPECT_EQ(T(iArm), Vector3(0.0f));
}

TEST_F(AnimControllerBlendTest, AdditiveLayersOffsetTranslationAndScaleOnly)
{
    ArmClip(1, Vector3(5.0f, 0.0f, 0.0f), AxisAngle(1, 0, 0, 0.3f), Vector3(2.0f));
    ArmClip(2, vBindArm + Vector3(2.0f, 0.0f, 0.0f), AxisAngle(0, 1, 0, 1.5f), Vector3(3.0f));
    Play(0, 1, 1.0f);
    Play(1, 2, 0.5f);
    c->ChangeBlendMode(1, AC::kPlaybackBlendModeAdditive);
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    // An additive layer adds level x (clip value - bind value). The clip lies 2 beyond the bind
    // translation, so 5 + 0.5 x 2 = 6; layer 1's rotation of 1.5 leaves no trace.
    ExpectVec(T(iArm), Vector3(6.0f, 0.0f, 0.0f));
    EXPECT_TRUE(R(iArm).IsEqualTo(AxisAngle(1, 0, 0, 0.3f), 1e-6f));
    ExpectVec(S(iArm), Vector3(3.0f));                              // 2 + 0.5 x (3 - 1)

    // Additive alone: bind pose plus the offsets
    c->ChangePlaybackLevel(0, 0.0f);
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    ExpectVec(T(iArm), vBindArm + Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(R(iArm).IsEqualTo(qBindArm, 1e-6f));
    // The offset is measured from the bind scale of 1: 1 + 0.5 x (3 - 1) = 2.
    ExpectVec(S(iArm), Vector3(2.0f));
}

TEST_F(AnimControllerBlendTest, MissingChannelsHoldTheBindPoseOrThePreviousPose)
{
    // This clip animates the leg alone and clip 2 the arm alone, so switching between them leaves
    // one joint without a channel each time.
    AnimClip *pLeg = b->Clip(1);
    AnimBankBuilder::Translation(pLeg, "leg", { { 0, Vector3(9.0f) } });
    AnimBankBuilder::Finish(pLeg);
    ArmClip(2, Vector3(7.0f), qBindArm);
    Play(0, 1, 1.0f);
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    EXPECT_EQ(T(iLeg), Vector3(9.0f));
    ExpectVec(T(iArm), vBindArm);                                   // untouched: bind pose from the start

    c->ChangeClip(0, 2);                                            // flag 0x4 set: the leg keeps its pose
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    EXPECT_EQ(T(iLeg), Vector3(9.0f));
    EXPECT_EQ(T(iArm), Vector3(7.0f));
    // With the flag off, the channel missing from the clip is filled from the bind pose, which
    // overwrites the 9 left by the earlier clip.
    c->ChangePlaybackIgnoreNotAnimatedChannels(0, false);           // clear: back to the bind pose
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    EXPECT_EQ(T(iLeg), Vector3(0.0f, -1.0f, 0.0f));
}

TEST_F(AnimControllerBlendTest, SkeletonScaleAndIgnoredScaleTracks)
{
    AnimClip *p = b->Clip(1);
    AnimBankBuilder::Translation(p, "arm", { { 0, Vector3(1.0f, 1.0f, 1.0f) } });
    AnimBankBuilder::Scale(p, "arm", { { 0, Vector3(4.0f) } });
    AnimBankBuilder::Rotation(p, "leg", { { 0, AxisAngle(0, 1, 0, 1.0f) } });  // no translation track
    AnimBankBuilder::Finish(p);
    Play(0, 1, 1.0f);
    c->ChangeSkeletonScale(0, 2.0f);
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    // The skeleton scale multiplies the translation track, 1 x 2 = 2. It does not touch the scale
    // track, which still gives 4 below.
    EXPECT_EQ(T(iArm), Vector3(2.0f));
    EXPECT_EQ(T(iLeg), Vector3(0.0f, -1.0f, 0.0f));                 // the bind translation, unscaled
    EXPECT_EQ(S(iArm), Vector3(4.0f));
    c->SetIgnoreJointsScaleTracks(true);
    ASSERT_TRUE(Access::Joints(*c, 0.0f, true));
    // Ignoring the scale tracks puts the bind scale back; the 4 from the previous evaluation is
    // not kept.
    EXPECT_EQ(S(iArm), vBindScale);
}

// A layer moving about a key frame or more per frame reads the baked track (truncated to whole
// frames); slower ones the keyed track
TEST_F(AnimControllerBlendTest, BakedTracksServeFastLayers)
{
    AnimClip *p = b->NamedClip(1, "Wave");
    // At cursor 1.5 the keyed track lies halfway between 1 and 3 and gives 2, while the baked one
    // is read at whole frame 1 and gives 1. The result therefore tells which track was used.
    AnimBankBuilder::Translation(p, "arm", { { 0, Vector3(0.0f) }, { 1, Vector3(1.0f, 0.0f, 0.0f) }, { 2, Vector3(3.0f, 0.0f, 0.0f) }, { 10, Vector3(0.0f) } });
    ASSERT_TRUE(AnimBankBuilder::Bake(*pBox, p));
    ASSERT_EQ(p->GetChannel(AnimBankBuilder::ChannelID("arm"))->GetBakedTrackMask(), 0x2u);
    struct Row { float fSpeed, dt; bool bBaked; };
    // The deciding value is speed x max(dt, 1/60), in key frames. A speed of 60 with dt 0.001
    // would move just 0.06, yet the lower bound on dt makes it 1.0, so the baked track is read.
    const Row aRows[] = {
        { 60.0f, 1.0f / 60.0f, true },                              // 1.0 > 0.99
        { 30.0f, 1.0f / 60.0f, false },
        { 60.0f, 0.001f, true },                                    // dt below 1/60 counts as 1/60
        { 59.0f, 1.0f / 60.0f, false },                             // 0.983
        { 59.5f, 1.0f / 60.0f, true },                              // 0.9917: the threshold is 0.99, not 1
        { 30.0f, 1.0f / 30.0f, true },
        { 1.0f, 2.0f, true },
    };
    // Evaluating the joints leaves the cursor alone, so all rows sample the same 1.5.
    Play(0, 1, 1.0f, 1.5f);
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.fSpeed);
        c->ChangePlaybackSpeed(0, r.fSpeed);
        ASSERT_TRUE(Access::Joints(*c, r.dt, true));
        EXPECT_EQ(T(iArm), Vector3(r.bBaked ? 1.0f : 2.0f, 0.0f, 0.0f));
    }
}

TEST_F(AnimControllerBlendTest, MeshesNotDrawnForASecondKeepTheirJoints)
{
    ArmClip(1, Vector3(5.0f), qBindArm);
    Play(0, 1, 1.0f);
    struct Row { float fElapsed; bool bForce, bEvenIfNotVisible, bEvaluated; };
    const Row aRows[] = {
        { 1.0f, false, false, true },                               // exactly a second: still drawn lately
        { 1.5f, false, false, false },
        { 1.5f, true,  false, true },
        { 1.5f, false, true,  true },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.fElapsed);
        // Going back to the bind pose before each row makes a skipped evaluation visible;
        // otherwise the 5 from the row before would still be there.
        d->SetInitialPose();
        k.GetMainTimer()->SetElapsed(r.fElapsed);
        c->SetUpdateJointsEvenIfNotVisible(r.bEvenIfNotVisible);
        EXPECT_EQ(Access::Joints(*c, 0.0f, r.bForce), r.bEvaluated);
        ExpectVec(T(iArm), r.bEvaluated ? Vector3(5.0f) : vBindArm);
    }
    // The schedule's own frames are not forced once the clip change is through: a mesh not drawn
    // keeps its pose there too
    c->SetUpdateJointsEvenIfNotVisible(false);
    // Play left an update pending, and a pending update is forced. This frame uses it up, so after
    // the reset the next frame shows how an unforced one behaves.
    c->RunOneFrame(0.0f, nullptr, false);
    d->SetInitialPose();
    c->RunOneFrame(0.0f, nullptr, false);
    ExpectVec(T(iArm), vBindArm);
}

TEST_F(AnimControllerBlendTest, JointsNeedASkinnedMeshInstance)
{
    Object *pPlain = Make(Object::kTypeDummy);
    ASSERT_TRUE(pPlain->CreateAnimController());
    EXPECT_FALSE(Access::Joints(*pPlain->GetAnimController(), 0.0f, true));
    Object *pShape = Make(Object::kTypeShape);
    ASSERT_TRUE(pShape->CreateAnimController());
    // Forcing overrides the visibility rule but not a missing mesh instance or a mesh without a
    // skeleton.
    EXPECT_FALSE(Access::Joints(*pShape->GetAnimController(), 0.0f, true));  // no instance
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    ASSERT_TRUE(pShape->GetShapeAttributes()->CreateMeshInstance(m.get()));
    EXPECT_FALSE(Access::Joints(*pShape->GetAnimController(), 0.0f, true));  // not skinned
}

// ------------------------------------------------------------------------------------------------
// Object channel

TEST_F(AnimControllerBlendTest, ObjectChannelBlendsOntoTheOwnersTransform)
{
    const Quaternion q1 = AxisAngle(0, 1, 0, 0.4f), q2 = AxisAngle(0, 1, 0, 1.2f);
    // With both layers at 0.5, the two clips average to translation 4, scale 2 and angle 0.8. With
    // full levels the translations add to 2 + 6 = 8, while rotation and scale stay weighted.
    for (uint32_t id : { 1u, 2u })
    {
        AnimClip *p = b->Clip(id);
        AnimChannel *ch = AnimBankBuilder::Channel(p, "Root");
        AnimBankBuilder::Translation(ch, { { 0, Vector3(id == 1 ? 2.0f : 6.0f, 0.0f, 0.0f) } });
        AnimBankBuilder::Rotation(ch, { { 0, id == 1 ? q1 : q2 } });
        AnimBankBuilder::Scale(ch, { { 0, Vector3(id == 1 ? 1.0f : 3.0f) } });
        AnimBankBuilder::Finish(p);
    }
    Play(0, 1, 0.5f);
    Play(1, 2, 0.5f);
    struct Row { const char *pName; uint32_t iFlags; bool bT, bR, bS; Vector3 vT; };
    const Row aRows[] = {
        { "weighted",               0x00, true,  true,  true,  Vector3(4.0f, 0.0f, 0.0f) },
        { "full levels",            0x80, true,  true,  true,  Vector3(8.0f, 0.0f, 0.0f) },
        { "no translation",         0x08, false, true,  true,  Vector3(0.0f) },
        { "no rotation",            0x10, true,  false, true,  Vector3(4.0f, 0.0f, 0.0f) },
        { "no scale",               0x20, true,  true,  false, Vector3(4.0f, 0.0f, 0.0f) },
        { "nothing",                0x38, false, false, false, Vector3(0.0f) },
    };
    // The child is there to show whether a change to the owner's transform also marks its
    // sub-objects for an update.
    Object *pChild = Make(Object::kTypeDummy);
    ASSERT_TRUE(o->CreateGroupAttributes());
    ASSERT_TRUE(o->GetGroupAttributes()->AddSubObject(pChild, false));
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        Transform &t = o->GetTransform();
        t.SetTranslation(Vector3(0.0f), Transform::kParentSpace);
        t.ResetRotation(Transform::kParentSpace);
        t.ResetScale();
        // Clearing the flags and updating both transforms gives each row a clean start, so what is
        // checked below comes from this row's evaluation.
        t.UnsetFlags(Transform::kFlagHasTranslation | Transform::kFlagHasRotation | Transform::kFlagHasScale);
        t.Update();
        pChild->GetTransform().Update();
        c->SetObjectChannel(String());                              // no channel name: nothing
        ASSERT_TRUE(Access::ObjectChannel(*c, 0.0f));
        // Without a channel the evaluation still returns true, but it must leave the transforms
        // untouched.
        EXPECT_TRUE(pChild->GetTransform().IsUpToDate());
        c->SetObjectChannel(String("Root"));
        c->SetObjectChannelIgnoreTranslationTrack(r.iFlags & 0x08);
        c->SetObjectChannelIgnoreRotationTrack(r.iFlags & 0x10);
        c->SetObjectChannelIgnoreScaleTrack(r.iFlags & 0x20);
        c->SetObjectChannelUseTranslationTrackFullPlaybackLevels(r.iFlags & 0x80);
        ASSERT_TRUE(Access::ObjectChannel(*c, 0.0f));
        ExpectVec(t.GetTranslation(Transform::kParentSpace), r.vT);
        EXPECT_TRUE(t.GetRotation(Transform::kParentSpace).IsEqualTo(r.bR ? AxisAngle(0, 1, 0, 0.8f) : Quaternion(0.0f, 0.0f, 0.0f, 1.0f), 1e-5f));
        ExpectVec(t.GetScale(), Vector3(r.bS ? 2.0f : 1.0f));
        const uint32_t iExpected = (r.bT ? Transform::kFlagHasTranslation : 0u) | (r.bR ? Transform::kFlagHasRotation : 0u) | (r.bS ? Transform::kFlagHasScale : 0u);
        EXPECT_EQ(t.GetFlags() & 0x1Cu, iExpected);
        // The "nothing" row ignores all three tracks. Neither the owner nor the child may then ask
        // for an update, even though the channel exists in both clips.
        EXPECT_EQ(t.NeedsUpdate(), iExpected != 0);
        EXPECT_EQ(pChild->GetTransform().NeedsUpdate(), iExpected != 0);
    }
}

// Root motion: the translation track moves 1 unit per key frame; the object moves by what the track
// moved since the last evaluation, turned by its own rotation, also across the loop's wrap
TEST_F(AnimControllerBlendTest, RootMotionAcrossALoopWrapOnARotatedObject)
{
    AnimClip *p = b->Clip(1);
    AnimBankBuilder::Translation(p, "Root", { { 0, Vector3(0.0f) }, { 10, Vector3(10.0f, 0.0f, 0.0f) } });
    AnimBankBuilder::Finish(p);
    const Quaternion q = AxisAngle(0, 1, 0, 0.7f);
    o->GetTransform().SetRotation(q, Transform::kParentSpace);
    // A start away from the origin shows that the motion is added to the object's own position and
    // does not replace it.
    o->GetTransform().SetTranslation(Vector3(5.0f, 0.0f, 0.0f), Transform::kParentSpace);
    c->SetObjectChannel(String("Root"));
    c->SetObjectChannelUseTranslationTrackIncrementalUpdates(true);
    // Layer 0 has level 1 and loops by default, so the clip and a speed of 1 are enough: dt 1.5
    // then moves the cursor 1.5 key frames.
    c->ChangeClip(0, 1);
    c->ChangePlaybackSpeed(0, 1.0f);
    const Vector3 vDir = q.TransformVector(Vector3(1.0f, 0.0f, 0.0f));
    // Each frame evaluates at the cursor, then moves it 1.5 key frames: the first frame moves
    // nothing, every later one 1.5 units, wraps included
    for (int n = 1; n <= 20; ++n)
    {
        c->RunOneFrame(1.5f, nullptr, false);
        // The seventh frame evaluates at 9 and the cursor wraps to 0.5. The eighth must still move
        // 10 - 9 + 0.5 = 1.5 units, not back by 8.5.
        ExpectVec(o->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(5.0f, 0.0f, 0.0f) + vDir * (1.5f * float(n - 1)), 1e-4f);
    }
    EXPECT_TRUE(o->GetTransform().GetRotation(Transform::kParentSpace).IsEqualTo(q, 1e-7f));

    // Setting the cursor starts the last translation again from there: no jump, only what the
    // last wrap still owes
    c->SetPlaybackCursor(0, 8.0f);
    const Vector3 v0 = o->GetTransform().GetTranslation(Transform::kParentSpace);
    // The twentieth frame evaluated at 8.5 and then landed on 10, which wraps to 0, so a wrap is
    // still owed. It is copied before the next frame uses it up.
    const Vector3 vOwed = c->GetLayer(0).vObjectChannelTranslationDelta;
    c->RunOneFrame(1.5f, nullptr, false);
    ExpectVec(o->GetTransform().GetTranslation(Transform::kParentSpace), v0 + q.TransformVector(vOwed), 1e-4f);
    c->SetPlaybackCursor(0, 2.0f);
    const Vector3 v1 = o->GetTransform().GetTranslation(Transform::kParentSpace);
    // The cursor went from 8 to 9.5 without a wrap, so nothing is owed now and setting the cursor
    // back to 2 must not move the object.
    c->RunOneFrame(1.5f, nullptr, false);
    ExpectVec(o->GetTransform().GetTranslation(Transform::kParentSpace), v1, 1e-4f);
}

} // namespace
