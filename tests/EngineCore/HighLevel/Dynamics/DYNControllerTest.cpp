/*
 * Checks a dynamics controller from its defaults through its setters, body and joint creation, and
 * the binary section it is loaded from and saved to. The kernel is started before every test and
 * shut down after it. Setters record work as bits in a pending-changes mask, so tests clear that
 * mask through an access helper first and then compare what one operation adds. Joints need a
 * body, and their vectors are stored relative to the owning object, which is why the joint test
 * takes its controller from a placed and turned object. Section tests build bytes by hand, load
 * them from memory and compare fields or saved bytes.
 */
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "support/ByteWriter.h"
#include "support/DYNWorldDriver.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;


namespace {

using Access = DYNControllerTestAccess;
// The angle limit test compares clamped limits with this value by exact equality, so it has to be
// the very float the controller clamps to.
constexpr float kPi = 3.1415927f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// The tolerance is absolute, 1e-5 for each component, because these vectors have been through a
// rotation and back. Values that are merely stored are compared exactly elsewhere.
void ExpectVector( const Vector3 &a, const Vector3 &b )
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

class DYNControllerTest : public ::testing::Test
{
protected:
    // The kernel is a single shared instance and the reference is bound when the fixture is
    // constructed, before SetUp runs Init. Anything a test leaves in the kernel would reach the
    // next one without the shutdown in TearDown.
    Kernel &k = *Kernel::GetInstance();
    // A failed assertion here makes GoogleTest skip the test body, so no test runs on a kernel
    // that did not start. TearDown is still called.
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); }
    void TearDown( ) override   { k.Shutdown(); }
};

TEST_F(DYNControllerTest, ANewControllerHasNoBodyAndRotationsAndGravityOn)
{
    DYNController c;
    // The top byte 0xF9 leaves two bits clear, 0x2000000 and 0x4000000, and all others set. The
    // second is the bit that creating a joint sets, so a new controller has its settings pending
    // but announces no created joint.
    EXPECT_EQ(c.GetPendingChanges(), 0xF9FFFFFFu);
    EXPECT_FALSE(c.HasNewlyCreatedBody());
    EXPECT_FALSE(c.HasNewlyCreatedJoint());
    // 0x28 is 0x08 for rotations plus 0x20 for gravity; the four queries that follow read the same
    // flags one at a time.
    EXPECT_EQ(c.GetStateFlags(), 0x28u);
    EXPECT_FALSE(c.UseDynamics());
    EXPECT_FALSE(c.UseCollisions());
    EXPECT_TRUE(c.UseRotations());
    EXPECT_TRUE(c.UseGravity());
    EXPECT_EQ(c.GetBodyType(), 0u);
    EXPECT_EQ(c.GetSkippedFrameCount(), 0u);
    EXPECT_EQ(c.GetCollisionCategory().GetBits(), 1u);
    EXPECT_EQ(c.GetCollisionMask().GetBits(), 1u);
    EXPECT_EQ(c.GetAutoIdleLinearThreshold(), 0.01f);
    EXPECT_EQ(c.GetAutoIdleAngularThreshold(), 0.01f);
    EXPECT_EQ(c.GetAutoIdleTime(), 0.1f);
    EXPECT_EQ(c.GetMass(), 75.0f);
    EXPECT_EQ(c.GetFriction(), 1.0f);
    EXPECT_EQ(c.GetSoftness(), 0.00001f);
    EXPECT_EQ(c.GetBounce(), 0.0f);
    EXPECT_EQ(c.GetBounceThreshold(), 0.0f);
    EXPECT_EQ(c.GetLinearDamping(), Vector3(0.01f));
    EXPECT_EQ(c.GetAngularDamping(), Vector3(0.01f));
    EXPECT_EQ(c.GetBoxBodySize(), Vector3(1.0f));
    EXPECT_EQ(c.GetLinearVelocityLimit(), 9999.0f);
    EXPECT_EQ(c.GetAngularVelocityLimit(), 999.0f);
    EXPECT_EQ(c.GetGuardBox().min, Vector3(-9999.0f));
    EXPECT_EQ(c.GetGuardBox().max, Vector3(9999.0f));
    EXPECT_EQ(c.GetBodyOffset(), Vector3(0.0f));
    EXPECT_EQ(c.GetJointCount(), 0u);
    EXPECT_EQ(c.GetCompositeBodyGeomCount(), 0u);
    EXPECT_EQ(c.GetLastCollisionContactCount(), 0u);
    // With no contacts, index 0 is already past the end, and the answer is a null pointer rather
    // than a reference to nothing.
    EXPECT_EQ(c.GetLastCollisionContactAt(0), nullptr);
    EXPECT_EQ(c.GetLastCollisionTime(), 0.0f);
}

// Driven by a table: each row applies one change to a fresh controller, then checks both the
// stored value and the complete pending mask.
TEST_F(DYNControllerTest, EverySetterClampsAndMarksExactlyItsBit)
{
    using C = DYNController;
    // The bit is the whole mask expected after the call, not one bit to look for, so 0 means the
    // call must leave nothing pending.
    struct Row { const char *pName; uint32_t iBit; std::function<void( C & )> fnSet; std::function<bool( const C & )> fnCheck; };
    // Negative input becomes 0 for friction, softness, bounce threshold, damping, linear limit and
    // mass, and damping is clamped per component: (-1, 0.5, -2) gives (0, 0.5, 0). The idle
    // thresholds and idle time keep negative values, and a guard box with its minimum above its
    // maximum is stored as given. Category and mask share bit 0x1000000. Body offset and forces
    // mark nothing, and forces add up: two pushes of 1 along X give 2.
    const Row aRows[] = {
        { "friction",           0x2,      [](C &c) { c.SetFriction(-1.0f); },               [](const C &c) { return c.GetFriction() == 0.0f; } },
        { "softness",           0x4,      [](C &c) { c.SetSoftness(-1.0f); },               [](const C &c) { return c.GetSoftness() == 0.0f; } },
        { "bounce",             0x8,      [](C &c) { c.SetBounce(0.5f); },                  [](const C &c) { return c.GetBounce() == 0.5f; } },
        { "bounce threshold",   0x10,     [](C &c) { c.SetBounceThreshold(-2.0f); },        [](const C &c) { return c.GetBounceThreshold() == 0.0f; } },
        { "linear damping",     0x20,     [](C &c) { c.SetLinearDamping(-1.0f, 0.5f, -2.0f); }, [](const C &c) { return c.GetLinearDamping() == Vector3(0.0f, 0.5f, 0.0f); } },
        { "angular damping",    0x40,     [](C &c) { c.SetAngularDamping(1.0f, -0.5f, 2.0f); }, [](const C &c) { return c.GetAngularDamping() == Vector3(1.0f, 0.0f, 2.0f); } },
        { "linear limit",       0x80,     [](C &c) { c.SetLinearVelocityLimit(-5.0f); },    [](const C &c) { return c.GetLinearVelocityLimit() == 0.0f; } },
        { "linear velocity",    0x100,    [](C &c) { c.SetLinearVelocity(Vector3(-1.0f)); }, [](const C &c) { return c.GetLinearVelocity() == Vector3(-1.0f); } },
        { "angular limit",      0x200,    [](C &c) { c.SetAngularVelocityLimit(7.0f); },    [](const C &c) { return c.GetAngularVelocityLimit() == 7.0f; } },
        { "angular velocity",   0x400,    [](C &c) { c.SetAngularVelocity(Vector3(2.0f)); }, [](const C &c) { return c.GetAngularVelocity() == Vector3(2.0f); } },
        { "guard box",          0x800,    [](C &c) { c.SetGuardBox(Box(Vector3(1.0f), Vector3(-1.0f))); }, [](const C &c) { return c.GetGuardBox().min == Vector3(1.0f); } },
        { "dynamics",           0x1000,   [](C &c) { c.EnableDynamics(true); },             [](const C &c) { return c.UseDynamics(); } },
        { "collisions",         0x2000,   [](C &c) { c.EnableCollisions(true); },           [](const C &c) { return c.UseCollisions(); } },
        { "rotations",          0x4000,   [](C &c) { c.EnableRotations(false); },           [](const C &c) { return !c.UseRotations(); } },
        { "use guard box",      0x8000,   [](C &c) { c.EnableGuardBox(true); },             [](const C &c) { return c.UseGuardBox(); } },
        { "gravity",            0x10000,  [](C &c) { c.EnableGravity(false); },             [](const C &c) { return !c.UseGravity(); } },
        { "auto idle",          0x20000,  [](C &c) { c.EnableAutoIdle(true); },             [](const C &c) { return c.UseAutoIdle(); } },
        { "idle linear",        0x40000,  [](C &c) { c.SetAutoIdleLinearThreshold(-1.0f); }, [](const C &c) { return c.GetAutoIdleLinearThreshold() == -1.0f; } },
        { "idle angular",       0x80000,  [](C &c) { c.SetAutoIdleAngularThreshold(0.2f); }, [](const C &c) { return c.GetAutoIdleAngularThreshold() == 0.2f; } },
        { "idle time",          0x100000, [](C &c) { c.SetAutoIdleTime(-0.5f); },           [](const C &c) { return c.GetAutoIdleTime() == -0.5f; } },
        { "idle",               0x200000, [](C &c) { c.SetIdle(true); },                    [](const C &c) { return c.IsIdle(); } },
        { "kinematic",          0x400000, [](C &c) { c.SetKinematic(true); },               [](const C &c) { return c.IsKinematic(); } },
        { "moved",              0x800000, [](C &c) { c.OnObjectUpdate(); },                 [](const C &) { return true; } },
        { "category",           0x1000000, [](C &c) { c.SetCollisionCategory(BitField16(6)); }, [](const C &c) { return c.GetCollisionCategory().GetBits() == 6; } },
        { "mask",               0x1000000, [](C &c) { c.SetCollisionMask(BitField16(0)); }, [](const C &c) { return c.GetCollisionMask().GetBits() == 0; } },
        { "mass",               0x1,      [](C &c) { c.SetMass(-5.0f); },                   [](const C &c) { return c.GetMass() == 0.0f; } },
        { "body offset",        0x0,      [](C &c) { c.SetBodyOffset(Vector3(3.0f)); },     [](const C &c) { return c.GetBodyOffset() == Vector3(3.0f); } },
        { "forces",             0x0,      [](C &c) { c.AddPonctualForce(Vector3(1.0f, 0.0f, 0.0f)); c.AddPonctualForce(Vector3(1.0f, 0.0f, 0.0f)); c.AddConstantTorque(Vector3(0.0f, 2.0f, 0.0f)); },
                                          [](const C &c) { return c.GetPonctualForce() == Vector3(2.0f, 0.0f, 0.0f) && c.GetConstantTorque() == Vector3(0.0f, 2.0f, 0.0f) && c.GetPonctualTorque().IsNull() && c.GetConstantForce().IsNull(); } },
    };
    for (const Row &r : aRows)
    {
        // A controller reused across rows would carry flags and values over, and a row could then
        // pass because of an earlier one.
        DYNController c;
        // A new controller starts with nearly all bits pending, which would hide the one bit the
        // setter adds.
        Access::ClearPending(c);
        r.fnSet(c);
        // Equality also catches a setter that marks a bit too many. The row name is printed
        // because all rows fail at this same line.
        EXPECT_EQ(c.GetPendingChanges(), r.iBit) << r.pName;
        EXPECT_TRUE(r.fnCheck(c)) << r.pName;
    }
}

TEST_F(DYNControllerTest, MassAndKinematicRules)
{
    DYNController c;
    Access::ClearPending(c);
    // FLT_MAX works as a switch to kinematic, not as a mass: the stored 75 stays, and only bit
    // 0x400000 is marked, without the mass bit 0x1.
    c.SetMass(FLT_MAX);
    EXPECT_EQ(c.GetMass(), 75.0f);
    EXPECT_TRUE(c.IsKinematic());
    EXPECT_EQ(c.GetPendingChanges(), 0x400000u);
    Access::ClearPending(c);
    c.SetMass(FLT_MAX);                                             // already kinematic
    EXPECT_EQ(c.GetPendingChanges(), 0u);
    // An ordinary mass also leaves kinematic mode, so two things change at once: 0x400000 for the
    // mode and 0x1 for the mass make 0x400001.
    c.SetMass(10.0f);
    EXPECT_EQ(c.GetMass(), 10.0f);
    EXPECT_FALSE(c.IsKinematic());
    EXPECT_EQ(c.GetPendingChanges(), 0x400001u);
    Access::ClearPending(c);
    c.SetKinematic(false);                                          // no change, no bit
    EXPECT_EQ(c.GetPendingChanges(), 0u);
    c.SetKinematic(true);
    c.SetKinematic(true);
    EXPECT_EQ(c.GetPendingChanges(), 0x400000u);
    // 0x128 is the default 0x28 with the kinematic flag 0x100 added.
    EXPECT_EQ(c.GetStateFlags(), 0x128u);
}

TEST_F(DYNControllerTest, BodiesKeepAbsoluteSizes)
{
    DYNController c;
    Access::ClearPending(c);
    // The sign of a size is dropped when it is stored, so a radius of -0.5 reads back as 0.5.
    c.CreateCapsuleBody(-0.5f, 2.0f, DYNController::kAxisZ);
    EXPECT_EQ(c.GetBodyType(), DYNController::kBodyTypeCapsule);
    EXPECT_EQ(c.GetCapsuleBodyAxis(), DYNController::kAxisZ);
    EXPECT_EQ(c.GetCapsuleBodyRadius(), 0.5f);
    EXPECT_EQ(c.GetCapsuleBodyLength(), 2.0f);
    EXPECT_TRUE(c.HasNewlyCreatedBody());

    c.CreateSphereBody(-2.0f);
    EXPECT_EQ(c.GetSphereBodyRadius(), 2.0f);
    // A null other object is accepted. The joint serves as a witness here: it survives while the
    // body is left alone and disappears when the body is rebuilt.
    ASSERT_TRUE(c.CreateBallJoint(1, nullptr));
    c.CreateSphereBody(2.0f);                                       // the same sphere: the joint stays
    EXPECT_EQ(c.GetJointCount(), 1u);
    // The size passed in is compared with the stored one before its sign is dropped. The stored
    // radius is 2, so 2 counts as unchanged while -2 differs and rebuilds the body, although the
    // resulting radius is again 2.
    c.CreateSphereBody(-2.0f);                                      // rebuilt: joints go
    EXPECT_EQ(c.GetJointCount(), 0u);

    c.CreateBoxBody(Vector3(-1.0f, 2.0f, -3.0f));
    EXPECT_EQ(c.GetBoxBodySize(), Vector3(1.0f, 2.0f, 3.0f));

    EXPECT_FALSE(c.AddCompositeBodySphereGeom(Vector3(0.0f), 1.0f)); // not composite
    // Clearing here shows that starting a composite body marks nothing; the new body is announced
    // only after it has been finalized with its parts.
    Access::ClearPending(c);
    c.CreateCompositeBody();
    EXPECT_EQ(c.GetPendingChanges(), 0u);
    EXPECT_FALSE(c.FinalizeCompositeBody());                        // no part yet
    // Parts are numbered in the order they are added, so the sphere is 0, the box 1 and the
    // capsule 2. Sizes lose their sign as they do for simple bodies.
    EXPECT_TRUE(c.AddCompositeBodySphereGeom(Vector3(1.0f, 0.0f, 0.0f), -0.25f));
    EXPECT_TRUE(c.AddCompositeBodyBoxGeom(Vector3(-1.0f), Vector3(-1.0f, -2.0f, 3.0f)));
    EXPECT_TRUE(c.AddCompositeBodyCapsuleGeom(Vector3(0.0f, -1.0f, 0.0f), -0.5f, -4.0f, DYNController::kAxisY));
    ASSERT_EQ(c.GetCompositeBodyGeomCount(), 3u);
    EXPECT_EQ(c.GetCompositeBodyGeomTypeAt(0), DYNController::kBodyTypeSphere);
    EXPECT_EQ(c.GetCompositeBodySphereGeomRadiusAt(0), 0.25f);
    EXPECT_EQ(c.GetCompositeBodyGeomOffsetAt(1), Vector3(-1.0f));   // offsets as passed
    EXPECT_EQ(c.GetCompositeBodyBoxGeomSizeAt(1), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(c.GetCompositeBodyCapsuleGeomRadiusAt(2), 0.5f);
    EXPECT_EQ(c.GetCompositeBodyCapsuleGeomLengthAt(2), 4.0f);
    EXPECT_EQ(c.GetCompositeBodyCapsuleGeomAxisAt(2), DYNController::kAxisY);
    EXPECT_TRUE(c.FinalizeCompositeBody());
    EXPECT_TRUE(c.HasNewlyCreatedBody());
    // Destroying the body empties the part list but leaves the body type at composite, so the type
    // alone does not tell whether there are parts.
    c.DestroyBody();
    EXPECT_EQ(c.GetCompositeBodyGeomCount(), 0u);
    EXPECT_EQ(c.GetBodyType(), DYNController::kBodyTypeComposite);
}

TEST_F(DYNControllerTest, JointsOfTheFiveTypesWithTheirCreationValues)
{
    ObjectFactory *f = k.GetObjectFactory();
    Object *a = f->CreateObject(Object::kTypeDummy, 0), *b = f->CreateObject(Object::kTypeDummy, 0);
    // The two objects stand 4 apart along global Y, and only the first is turned. A vector stored
    // in the wrong space therefore comes out visibly different in the checks below.
    a->GetTransform().SetTranslation(Vector3(2.0f, 0.0f, 0.0f), Transform::kParentSpace);
    a->GetTransform().Rotate(Vector3(0.0f, 0.0f, 1.0f), kPi * 0.5f, Transform::kParentSpace);   // local X is global Y
    b->GetTransform().SetTranslation(Vector3(2.0f, 4.0f, 0.0f), Transform::kParentSpace);
    // Both objects are updated before any joint is made, because joint anchors and axes are worked
    // out from where the two objects are.
    a->Update(true);
    b->Update(true);
    // The object provides the controller, so the reference taken from it is used only until the
    // object is released at the end of the test.
    ASSERT_TRUE(a->CreateDYNController());
    DYNController &c = *a->GetDYNController();
    EXPECT_FALSE(c.CreateBallJoint(1, b));                          // no body yet
    c.CreateSphereBody(1.0f);
    // Creating the sphere has marked bits of its own; without them the mask after the first joint
    // is exactly the joint bit 0x4000000.
    Access::ClearPending(c);
    ASSERT_TRUE(c.CreateBallJoint(1, b));
    EXPECT_EQ(c.GetPendingChanges(), 0x4000000u);
    EXPECT_TRUE(c.HasNewlyCreatedJoint());
    // Identifiers are shared by all joint types: 1 belongs to the ball joint, so a hinge cannot
    // take it either.
    EXPECT_FALSE(c.CreateHingeJoint(1, b));                         // identifier in use
    // From here on identifiers and indices differ by one: identifier 2 sits at index 1, and so on
    // up to identifier 6 at index 5. The getters ending in At take the index, while GetJoint and
    // RemoveJoint take the identifier.
    ASSERT_TRUE(c.CreateHingeJoint(2, nullptr));
    ASSERT_TRUE(c.CreateHinge2Joint(3, b));
    ASSERT_TRUE(c.CreateSliderJoint(4, b));
    ASSERT_TRUE(c.CreateUniversalJoint(5, nullptr));
    ASSERT_TRUE(c.CreateSliderJoint(6, nullptr));
    ASSERT_EQ(c.GetJointCount(), 6u);

    // Stored in a's local space: taken back to global space they are the creation values
    const Transform &t = a->GetTransform();
    // The vector is taken by value because LocalToGlobal changes its argument in place. An anchor
    // needs the whole transform.
    const auto Point = [&t]( Vector3 v ) { t.LocalToGlobal(v, true, true, true, true); return v; };
    // An axis is only turned; if the object's translation of 2 along X were applied too, it would
    // no longer be a direction.
    const auto Direction = [&t]( Vector3 v ) { t.LocalToGlobal(v, false, true, false, false); return v; };
    const Vector3 vUp(0.0f, 1.0f, 0.0f), vRight(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(c.GetJointTypeAt(0), DYNController::kJointTypeBall);
    EXPECT_EQ(c.GetJointOtherObjectAt(0), b);
    // Although this joint has another object, its anchor is the local origin of the owner and not
    // a point between the two.
    ExpectVector(c.GetBallJointAnchorAt(0), Vector3(0.0f));
    EXPECT_EQ(c.GetJointAt(0).iChanged, 1u);
    // Creating a joint only records its description and marks it as changed; at this point there
    // is no joint behind the pointer yet.
    EXPECT_EQ(c.GetJointAt(0).pJoint, nullptr);

    EXPECT_EQ(c.GetJointTypeAt(1), DYNController::kJointTypeHinge);
    ExpectVector(c.GetHingeJointAnchorAt(1), Vector3(0.0f));
    ExpectVector(Direction(c.GetHingeJointAxisAt(1)), vUp);
    // With the object turned by a quarter, global Y is its local X, so the stored axis is about
    // (1, 0, 0). An axis stored in global space would have a Y of 1 and fail here.
    EXPECT_NEAR(std::fabs(c.GetHingeJointAxisAt(1).y), 0.0f, 1e-5f);  // turned: not the local Y
    // The parameters form one flat array that starts with the vectors, three floats each. A hinge
    // has an anchor and an axis, so its scalar values begin at 3 + 3 = 6, with the two angle
    // limits first.
    const float *h = c.GetJointAt(1).afParameters;
    // Infinite limits mean that a newly created hinge can turn without restriction.
    EXPECT_EQ(h[6], -kInf);
    EXPECT_EQ(h[7], kInf);
    EXPECT_EQ(h[8], 0.5f);
    EXPECT_EQ(h[9], 0.01f);

    ExpectVector(Point(c.GetHinge2JointAnchorAt(2)), Vector3(2.0f, 2.0f, 0.0f));   // midway
    ExpectVector(Direction(c.GetHinge2JointAxis1At(2)), vUp);
    ExpectVector(Direction(c.GetHinge2JointAxis2At(2)), vRight);
    const float *h2 = c.GetJointAt(2).afParameters;
    // An anchor and two axes fill slots 0 to 8, so these values start at slot 9. The pair of
    // infinities lands in 11 and 12, the angle limits of the first axis.
    const float aHinge2[] = { 0.5f, 0.0f, -kInf, kInf, 0.5f, 0.01f, 0.0f, 0.0f };
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(h2[9 + i], aHinge2[i]) << i;

    ExpectVector(Direction(c.GetSliderJointAxisAt(3)), vUp);                      // towards b, unit
    // The objects are 4 apart, so an axis that had not been normalized would have length 4 here.
    EXPECT_NEAR(c.GetSliderJointAxisAt(3).Length(), 1.0f, 1e-5f);
    const float *s = c.GetJointAt(3).afParameters;
    // A slider has an axis but no anchor, which puts its scalar values at slot 3, starting with
    // the two limits.
    const float aSlider[] = { -kInf, kInf, 0.5f, 0.01f, 0.0f };
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(s[3 + i], aSlider[i]) << i;
    // This one is compared without turning it back. Unlike the hinge made without another object,
    // whose axis is global Y, the slider falls back to the owner's own Y.
    ExpectVector(c.GetSliderJointAxisAt(5), Vector3(0.0f, 1.0f, 0.0f));           // local Y without another object

    ExpectVector(c.GetUniversalJointAnchorAt(4), Vector3(0.0f));
    ExpectVector(Direction(c.GetUniversalJointAxis1At(4)), vUp);
    ExpectVector(Direction(c.GetUniversalJointAxis2At(4)), vRight);
    const float *u = c.GetJointAt(4).afParameters;
    // Two groups of four, one for each axis: limits in slots 9 and 10 for the first, 13 and 14 for
    // the second.
    const float aUniversal[] = { -kInf, kInf, 0.5f, 0.01f, -kInf, kInf, 0.5f, 0.01f };
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(u[9 + i], aUniversal[i]) << i;

    // The 4 is an identifier, so this removes the slider at index 3 and not the universal joint at
    // index 4.
    c.RemoveJoint(4);
    EXPECT_EQ(c.GetJointCount(), 5u);
    EXPECT_EQ(c.GetJoint(4), nullptr);
    a->Release();
    b->Release();
}

TEST_F(DYNControllerTest, AngleLimitsClampToAHalfTurnOnTheirOwnJointType)
{
    DYNController c;
    c.CreateBoxBody(Vector3(1.0f));
    ASSERT_TRUE(c.CreateHingeJoint(1, nullptr));
    ASSERT_TRUE(c.CreateHinge2Joint(2, nullptr));
    ASSERT_TRUE(c.CreateUniversalJoint(3, nullptr));
    // The setters share one signature, so a member pointer can name each of them; the slot is the
    // element of the parameter array that the setter must write.
    struct Row { void (DYNController::*pSet)( uint32_t, float ); uint32_t iID, iSlot; };
    const Row aRows[] = {
        { &DYNController::SetHingeJointAxisAngleLimitMin, 1, 6 },
        { &DYNController::SetHingeJointAxisAngleLimitMax, 1, 7 },
        { &DYNController::SetHinge2JointAxis1AngleLimitMin, 2, 11 },
        { &DYNController::SetHinge2JointAxis1AngleLimitMax, 2, 12 },
        { &DYNController::SetUniversalJointAxis1AngleLimitMin, 3, 9 },
        { &DYNController::SetUniversalJointAxis1AngleLimitMax, 3, 10 },
        { &DYNController::SetUniversalJointAxis2AngleLimitMin, 3, 13 },
        { &DYNController::SetUniversalJointAxis2AngleLimitMax, 3, 14 },
    };
    struct Value { float fIn, fOut; };
    // 10 and -10 are cut to a half turn, and 1 passes unchanged. Negative infinity becomes -pi, so
    // passing it does not bring back the unlimited state a joint is created with. NaN has to end
    // at the lower bound: one that slipped through would fail the check, since it equals nothing.
    const Value aValues[] = { { 10.0f, kPi }, { -10.0f, -kPi }, { 1.0f, 1.0f }, { -kInf, -kPi }, { std::nanf(""), -kPi } };
    for (const Row &r : aRows)
        for (const Value &v : aValues)
        {
            (c.*r.pSet)(r.iID, v.fIn);
            EXPECT_EQ(c.GetJoint(r.iID)->afParameters[r.iSlot], v.fOut) << r.iID << " " << r.iSlot << " " << v.fIn;
        }
    // Slot 6 holds a hinge's lower limit, but in a hinge-2 joint it belongs to the second axis. A
    // setter that ignored the joint type would damage that axis.
    const float fBefore = c.GetJoint(2)->afParameters[6];
    c.SetHingeJointAxisAngleLimitMin(2, 1.0f);                      // a hinge-2 joint: not a hinge
    EXPECT_EQ(c.GetJoint(2)->afParameters[6], fBefore);
    // There is nothing to compare for an unknown identifier; the call only has to return without
    // touching memory it does not own.
    c.SetHingeJointAxisAngleLimitMin(99, 1.0f);                     // no such joint
    c.RemoveAllJoints();
    EXPECT_EQ(c.GetJointCount(), 0u);
}

TEST_F(DYNControllerTest, LastCollisionContactsByIndex)
{
    DYNController c;
    // The helper fills in contacts without a simulation step. It also sets the collision time,
    // which reads 0.5 below instead of the initial 0.
    Access::AddContacts(c, 3);
    ASSERT_EQ(c.GetLastCollisionContactCount(), 3u);
    ASSERT_NE(c.GetLastCollisionContactAt(2), nullptr);
    EXPECT_EQ(c.GetLastCollisionContactAt(2)->vPosition, Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(c.GetLastCollisionContactAt(2)->pOtherObject, nullptr);
    // Valid indices run from 0 to 2, so the count itself is the first one to give null.
    EXPECT_EQ(c.GetLastCollisionContactAt(3), nullptr);
    EXPECT_EQ(c.GetLastCollisionTime(), 0.5f);
}

// ------------------------------------------------------------------------------------------------
// The dynamics section

struct MemoryFile
{
    File f;
    // Opened for saving and left at the start, this form receives what a controller writes.
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // The writer's bytes are placed in the stream directly, then the position goes back to 0 so
    // that a load starts at the first byte.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Copies the whole stream from offset 0, wherever the file position stands, so saved bytes can
    // be compared as a vector.
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

// A composite body of two parts, every field set, as written at record version 52
ByteWriter CompositeSection( bool bFilter = true, float fMass = 12.5f )
{
    ByteWriter w;
    // Body type 4 is composite. It is followed by the box size and the number of parts, and each
    // part is then a nested section of its own.
    w.BeginSection().U8(4).F32(1.0f).F32(1.0f).F32(1.0f).U16(2);
    // Every part has room for three dimensions before its offset. A sphere uses only the first, so
    // 0.5 is its radius and (1, 2, 3) its offset.
    w.BeginSection().U8(1).U16(0).F32(0.5f).F32(0.0f).F32(0.0f).F32(1.0f).F32(2.0f).F32(3.0f).EndSection();
    w.BeginSection().U8(3).U16(9).F32(0.25f).F32(2.0f).F32(1.0f).F32(-1.0f).F32(0.0f).F32(0.5f).EndSection();
    w.F32(0.0f).F32(0.5f).F32(0.0f);                                // body offset
    w.F32(0.0f).F32(0.0f).F32(0.0f);                                // reserved
    // 0x2E is 0x02 + 0x04 + 0x08 + 0x20, in the order of the names given here.
    w.U16(0x2E);                                                    // dynamics, collisions, rotations, gravity
    // Mass, friction, softness, bounce and bounce threshold. The mass is a parameter so that a
    // test can store FLT_MAX.
    w.F32(fMass).F32(0.75f).F32(0.001f).F32(0.25f).F32(2.0f);
    w.F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f).F32(0.5f).F32(0.6f);
    // Only the linear velocity limit is part of the record; the idle thresholds and idle time
    // follow directly.
    w.F32(50.0f);
    w.F32(0.02f).F32(0.03f).F32(0.5f);
    w.F32(-10.0f).F32(-20.0f).F32(-30.0f).F32(10.0f).F32(20.0f).F32(30.0f);
    // Category, then mask. Records before version 50 end without these two words, so a test can
    // leave them out.
    if (bFilter) w.U16(0x0006).U16(0x00F0);
    return w.EndSection();
}

TEST_F(DYNControllerTest, ACompositeSectionReadsAndWritesBackByteForByte)
{
    const ByteWriter w = CompositeSection();
    MemoryFile in(w);
    DYNController c;
    // The controller starts with a different body and a joint, so the load has something to
    // replace and the checks cannot pass on a blank state.
    c.CreateSphereBody(1.0f);
    ASSERT_TRUE(c.CreateBallJoint(1, nullptr));
    ASSERT_TRUE(c.Load(in.f, 52));
    // The position must be exactly at the end of the section, since whatever comes next in a
    // larger file is read from there.
    EXPECT_EQ(in.f.GetOffset(), w.Size());
    EXPECT_EQ(c.GetJointCount(), 0u);                               // loading removes the joints
    EXPECT_EQ(c.GetBodyType(), DYNController::kBodyTypeComposite);
    ASSERT_EQ(c.GetCompositeBodyGeomCount(), 2u);
    EXPECT_EQ(c.GetCompositeBodySphereGeomRadiusAt(0), 0.5f);
    EXPECT_EQ(c.GetCompositeBodyGeomOffsetAt(0), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(c.GetCompositeBodyCapsuleGeomLengthAt(1), 2.0f);
    EXPECT_EQ(c.GetCompositeBodyCapsuleGeomAxisAt(1), DYNController::kAxisY);
    EXPECT_EQ(c.GetBodyOffset(), Vector3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(c.GetStateFlags(), 0x2Eu);
    EXPECT_EQ(c.GetMass(), 12.5f);
    EXPECT_EQ(c.GetFriction(), 0.75f);
    EXPECT_EQ(c.GetSoftness(), 0.001f);
    EXPECT_EQ(c.GetBounce(), 0.25f);
    EXPECT_EQ(c.GetBounceThreshold(), 2.0f);
    EXPECT_EQ(c.GetLinearDamping(), Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(c.GetAngularDamping(), Vector3(0.4f, 0.5f, 0.6f));
    EXPECT_EQ(c.GetLinearVelocityLimit(), 50.0f);
    EXPECT_EQ(c.GetAutoIdleLinearThreshold(), 0.02f);
    EXPECT_EQ(c.GetAutoIdleAngularThreshold(), 0.03f);
    EXPECT_EQ(c.GetAutoIdleTime(), 0.5f);
    EXPECT_EQ(c.GetGuardBox().min, Vector3(-10.0f, -20.0f, -30.0f));
    EXPECT_EQ(c.GetGuardBox().max, Vector3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(c.GetCollisionCategory().GetBits(), 6u);
    EXPECT_EQ(c.GetCollisionMask().GetBits(), 0xF0u);
    // Loading marks every bit, including the two that a new controller leaves clear, so the body
    // and all its settings count as new.
    EXPECT_EQ(c.GetPendingChanges(), 0xFFFFFFFFu);

    MemoryFile out;
    ASSERT_TRUE(c.Save(out.f));
    // Comparing bytes also covers what no getter above looks at, such as the reserved floats and
    // the 16-bit word in each part.
    EXPECT_EQ(out.Bytes(), w.Data());

    // The copy takes the settings and the parts, not the joints, and marks everything
    DYNController d;
    EXPECT_FALSE(d.Copy(nullptr));
    ASSERT_TRUE(d.Copy(&c));
    MemoryFile copy;
    ASSERT_TRUE(d.Save(copy.f));
    EXPECT_EQ(copy.Bytes(), w.Data());
    EXPECT_EQ(d.GetPendingChanges(), 0xFFFFFFFFu);
}

TEST_F(DYNControllerTest, SectionFieldsFollowTheRecordVersion)
{
    // bFilter says whether the bytes contain the category and mask, and bFields whether the load
    // is expected to read the fields at all.
    struct Row { uint8_t iVersion; bool bFilter; bool bFields; uint16_t iCategory; };
    // The rows sit on both sides of two boundaries: fields are read from version 31 on, and the
    // filter words from 50 on. Where the filter is not read, the category keeps its default of 1.
    const Row aRows[] = {
        { 17, false, false, 1 },                                    // skipped: defaults stay
        { 30, true,  false, 1 },
        { 31, false, true,  1 },
        { 49, false, true,  1 },
        { 50, true,  true,  6 },
        { 52, true,  true,  6 },
    };
    for (const Row &r : aRows)
    {
        const ByteWriter w = CompositeSection(r.bFilter);
        MemoryFile in(w);
        DYNController c;
        ASSERT_TRUE(c.Load(in.f, r.iVersion)) << int(r.iVersion);
        EXPECT_EQ(in.f.GetOffset(), w.Size()) << int(r.iVersion);   // the section is always passed whole
        EXPECT_EQ(c.GetBodyType(), r.bFields ? 4u : 0u) << int(r.iVersion);
        EXPECT_EQ(c.GetMass(), r.bFields ? 12.5f : 75.0f) << int(r.iVersion);
        EXPECT_EQ(c.GetGuardBox().max.z, r.bFields ? 30.0f : 9999.0f) << int(r.iVersion);
        EXPECT_EQ(c.GetCollisionCategory().GetBits(), r.iCategory) << int(r.iVersion);
        // Everything is marked even when the section was skipped and no value changed.
        EXPECT_EQ(c.GetPendingChanges(), 0xFFFFFFFFu);
    }

    // No section: false
    MemoryFile empty;
    DYNController c;
    EXPECT_FALSE(c.Load(empty.f, 52));

    // The largest mass makes the body kinematic and is kept
    MemoryFile in(CompositeSection(true, FLT_MAX));
    // Loading differs from SetMass here: the setter keeps the previous mass when given FLT_MAX,
    // while the load stores the value itself.
    ASSERT_TRUE(c.Load(in.f, 52));
    EXPECT_TRUE(c.IsKinematic());
    EXPECT_EQ(c.GetMass(), FLT_MAX);

    // A kinematic body saved and loaded stays kinematic
    DYNController k2;
    // The setter leaves the mass at 75, and 75 is what comes back after loading, so the kinematic
    // state has to travel in the state flags and not through the mass.
    k2.SetMass(FLT_MAX);
    MemoryFile saved;
    ASSERT_TRUE(k2.Save(saved.f));
    // Saving leaves the position behind the written bytes; without going back, the load would find
    // no section.
    saved.f.Goto(0);
    DYNController k3;
    ASSERT_TRUE(k3.Load(saved.f, 52));
    EXPECT_TRUE(k3.IsKinematic());
    EXPECT_EQ(k3.GetMass(), 75.0f);
}

TEST_F(DYNControllerTest, HostileSectionsAreBounded)
{
    // A part count far beyond the section's bytes, a part section running past its end, unknown shape
    ByteWriter big;
    // The count announces 65535 parts while only one follows, so the reader has to stop at the end
    // of the section and not trust the count.
    big.BeginSection().U8(4).F32(1.0f).F32(1.0f).F32(1.0f).U16(0xFFFF);
    big.BeginSection().U8(1).U16(0).F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).EndSection();
    big.EndSection();
    MemoryFile in(big);
    DYNController c;
    ASSERT_TRUE(c.Load(in.f, 52));
    // The check leaves open whether the single complete part is kept, but nothing beyond it may
    // appear.
    EXPECT_LE(c.GetCompositeBodyGeomCount(), 1u);
    EXPECT_EQ(in.f.GetOffset(), big.Size());

    ByteWriter odd;
    // Shape 9 is unknown, and the section ends after 13 bytes, before the part count and all later
    // fields. The load still succeeds, and the body type stays at 0.
    odd.BeginSection().U8(9).F32(std::nanf("")).F32(1.0f).F32(1.0f).EndSection();
    MemoryFile in2(odd);
    DYNController d;
    ASSERT_TRUE(d.Load(in2.f, 52));
    EXPECT_EQ(d.GetBodyType(), 0u);
    EXPECT_EQ(d.GetBoxBodySize(), Vector3(1.0f));                   // not a number: the previous size
}

} // namespace
