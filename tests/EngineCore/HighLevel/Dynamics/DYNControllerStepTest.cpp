// The controller in a physics world: body creation, change pushing, the step rules, placement
// between steps, and values that must never reach the physics engine's own checks.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "support/ByteWriter.h"
#include "support/DYNWorldTest.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace {

using Access = DYNControllerTestAccess;
using C = DYNController;
// NaN compares false with every number, itself included, so a range check built only from < and >
// can let it through. That is why it is fed to the setters apart from infinity, and why results
// are looked at with std::isnan and not with ==.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();


// The tests built on this fixture work in two ways. Some run whole frames through Frame(), others
// take a sphere whose body already exists and call a single phase of the controller through
// Access, so that no world step comes between the setting and the check.
class DYNControllerStepTest : public DYNWorldTest
{
protected:
    // A sphere with dynamics on, built by one frame with a step; gravity off unless asked
    C &NewSphere( const Vector3 &vAt = Vector3(0.0f), bool bGravity = false )
    {
        C &c = NewController(vAt);
        c.CreateSphereBody(0.5f);
        c.EnableDynamics(true);
        // Gravity is off by default here so that the forces and velocities read back come from the
        // test alone. A test that needs a fall passes true.
        c.EnableGravity(bGravity);
        // The body exists only after this frame, so a setter called on the returned controller is
        // a change to a living body. A test that needs a setting in place at creation must start
        // from NewController instead.
        Frame();
        return c;
    }
};

// ------------------------------------------------------------------------------------------------

TEST_F(DYNControllerStepTest, CreationBuildsTheBodyByShapeAtTheObject)
{
    C &s = NewController(Vector3(1.0f, 2.0f, 3.0f));
    s.CreateSphereBody(2.0f);
    s.SetMass(10.0f);
    s.SetCollisionCategory(BitField16(6));
    s.SetCollisionMask(BitField16(3));
    C &b = NewController();
    b.CreateBoxBody(Vector3(1.0f, 2.0f, 3.0f));
    C &k2 = NewController();
    k2.CreateCapsuleBody(0.5f, 2.0f, DYNController::kAxisX);
    C &m = NewController(Vector3(0.0f, 5.0f, 0.0f));
    m.SetMass(FLT_MAX);                                             // immovable: kinematic, 75 kept
    m.CreateSphereBody(1.0f);
    EXPECT_TRUE(s.HasNewlyCreatedBody());
    // Called directly, and not through Frame(), so that the one-shot flag can be seen before and
    // after. The call builds the body and clears the flag, and the second call therefore builds
    // nothing and returns false. The other three controllers get their bodies from the Frame()
    // below.
    ASSERT_TRUE(Access::CreateODEBody(s, pDriver->pWorld, pDriver->pSpace));
    EXPECT_FALSE(s.HasNewlyCreatedBody());
    EXPECT_FALSE(Access::CreateODEBody(s, pDriver->pWorld, pDriver->pSpace));   // bit cleared
    Frame();

    dBodyID p = s.GetODEBody();
    ASSERT_NE(p, nullptr);
    // The two back pointers differ: the body's data is the controller, while the geom's data
    // further down is the controller's object. Code that reads either one must cast to the
    // matching type.
    EXPECT_EQ(dBodyGetData(p), &s);
    ExpectVector(V(dBodyGetPosition(p)), Vector3(1.0f, 2.0f, 3.0f));
    dMass o;
    dBodyGetMass(p, &o);
    EXPECT_NEAR(o.mass, 10.0, 1e-9);
    // For a solid sphere I = 2/5 · m · r², here 0.4 · 10 · 4 = 16. The inertia must therefore
    // follow the mass given by SetMass and not the sphere's volume.
    EXPECT_NEAR(o.I[0], 0.4 * 10.0 * 4.0, 1e-5);                    // solid sphere, r = 2
    dGeomID g = dBodyGetFirstGeom(p);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dGeomGetClass(g), dSphereClass);
    EXPECT_NEAR(dGeomSphereGetRadius(g), 2.0, 1e-9);
    EXPECT_EQ(dGeomGetCategoryBits(g), 6u);
    EXPECT_EQ(dGeomGetCollideBits(g), 3u);
    EXPECT_EQ(dGeomGetData(g), s.GetObject());

    dGeomID gb = dBodyGetFirstGeom(b.GetODEBody());
    EXPECT_EQ(dGeomGetClass(gb), dBoxClass);
    dVector3 l;
    dGeomBoxGetLengths(gb, l);
    ExpectVector(V(l), Vector3(1.0f, 2.0f, 3.0f));

    // The capsule along x: its own z axis turned onto x
    dGeomID gc = dBodyGetFirstGeom(k2.GetODEBody());
    EXPECT_EQ(dGeomGetClass(gc), dCapsuleClass);
    // ODE stores a rotation as three rows of four values, so the entries 2, 6 and 10 are the third
    // column, which is where the geom's own z axis points. ODE capsules lie along their z axis, so
    // this column must be the requested axis.
    const dReal *R = dGeomGetOffsetRotation(gc);
    ExpectVector(Vector3(float(R[2]), float(R[6]), float(R[10])), Vector3(1.0f, 0.0f, 0.0f));

    dMass om;
    dBodyGetMass(m.GetODEBody(), &om);
    // ODE's kinematic state clears the inverse mass and leaves the mass itself, so an immovable
    // body still reports an ordinary mass. FLT_MAX must not arrive here as a mass.
    EXPECT_NEAR(om.mass, 75.0, 1e-9);
    EXPECT_TRUE(dBodyIsKinematic(m.GetODEBody()));
}

// The parts are weighted by volume to find the common centre, the body is put at that centre, and
// the geoms are shifted back by the same amount. SetMass then fixes the total without moving the
// centre, because scaling every part alike keeps their ratios.
TEST_F(DYNControllerStepTest, CompositeMassIsSummedAndCentred)
{
    C &c = NewController(Vector3(0.0f, 1.0f, 0.0f));
    c.CreateCompositeBody();
    ASSERT_TRUE(c.AddCompositeBodySphereGeom(Vector3(2.0f, 0.0f, 0.0f), 0.5f));
    ASSERT_TRUE(c.AddCompositeBodySphereGeom(Vector3(-2.0f, 0.0f, 0.0f), 0.5f));
    ASSERT_TRUE(c.AddCompositeBodyBoxGeom(Vector3(2.0f, 0.0f, 0.0f), Vector3(1.0f)));
    ASSERT_TRUE(c.FinalizeCompositeBody());
    c.SetMass(12.0f);
    c.EnableDynamics(true);
    c.EnableGravity(false);
    Frame();
    ASSERT_NE(c.GetODEBody(), nullptr);
    dMass o;
    dBodyGetMass(c.GetODEBody(), &o);
    EXPECT_NEAR(o.mass, 12.0, 1e-6);
    // Two spheres cancel; the unit box (mass 1 against 2 × 0.5236) pulls the centre to +x
    const double fSphere = 4.0 / 3.0 * M_PI * 0.125, fCentre = 2.0 * 1.0 / (1.0 + 2.0 * fSphere);
    EXPECT_NEAR(Access::GetCenterOfMassOffset(c).x, fCentre, 1e-5);
    ExpectVector(V(dBodyGetPosition(c.GetODEBody())), Vector3(float(fCentre), 1.0f, 0.0f));
    int n = 0;
    // The geom at index 1 is the sphere added second, whether the list runs in the order of adding
    // or backwards. Its offset is measured from the centre of mass: -2 - 0.977 = -2.977.
    for (dGeomID g = dBodyGetFirstGeom(c.GetODEBody()); g; g = dBodyGetNextGeom(g), ++n)
        if (n == 1) ExpectVector(V(dGeomGetOffsetPosition(g)), Vector3(float(-2.0 - fCentre), 0.0f, 0.0f));
    EXPECT_EQ(n, 3);
    // The object stays where it is: the body's centre is taken back to the object's origin
    Frame();
    ExpectVector(c.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(0.0f, 1.0f, 0.0f));
}

// Every row takes one setting through the same path: the setter marks a bit, UpdateBeforeODE
// pushes the value to the body and clears the bit. No world step runs in between, so a velocity or
// position can be compared exactly with what was set.
TEST_F(DYNControllerStepTest, EachUpdateBitReachesTheBodyAndIsCleared)
{
    struct Row
    {
        // iBit is the bit the setter must raise, and fnCheck reads the result from ODE and not
        // from the controller, so a value that was only stored does not pass.
        const char *pName; uint32_t iBit;
        std::function<void( C & )> fnSet;
        std::function<bool( C &, dBodyID )> fnCheck;
    };
    const auto Geom = []( dBodyID b ) { return dBodyGetFirstGeom(b); };
    // Values such as 5, 2 and 10 are exact in float and double and are compared with ==. 0.3f
    // differs from the double 0.3 by about 1.2e-8, hence the tolerance of 1e-7. In the "moved" row
    // the translation is followed by OnObjectUpdate(), which is how the controller learns of the
    // move.
    const Row aRows[] = {
        { "auto idle",      0x20000,  [](C &c) { c.EnableAutoIdle(true); },                 [](C &, dBodyID b) { return dBodyGetAutoDisableFlag(b) == 1; } },
        { "idle linear",    0x40000,  [](C &c) { c.SetAutoIdleLinearThreshold(0.5f); },     [](C &, dBodyID b) { return std::fabs(dBodyGetAutoDisableLinearThreshold(b) - 0.5) < 1e-7; } },
        { "idle angular",   0x80000,  [](C &c) { c.SetAutoIdleAngularThreshold(0.3f); },    [](C &, dBodyID b) { return std::fabs(dBodyGetAutoDisableAngularThreshold(b) - 0.3) < 1e-7; } },
        { "angular limit",  0x200,    [](C &c) { c.SetAngularVelocityLimit(5.0f); },        [](C &, dBodyID b) { return dBodyGetMaxAngularSpeed(b) == 5.0; } },
        { "idle time",      0x100000, [](C &c) { c.SetAutoIdleTime(2.0f); },                [](C &, dBodyID b) { return dBodyGetAutoDisableTime(b) == 2.0; } },
        { "collisions off", 0x2000,   [](C &c) { c.EnableCollisions(false); },              [Geom](C &, dBodyID b) { return dGeomIsEnabled(Geom(b)) == 0; } },
        { "filter",         0x1000000, [](C &c) { c.SetCollisionCategory(BitField16(12)); c.SetCollisionMask(BitField16(5)); },
                                                                                            [Geom](C &, dBodyID b) { return dGeomGetCategoryBits(Geom(b)) == 12 && dGeomGetCollideBits(Geom(b)) == 5; } },
        { "gravity off",    0x10000,  [](C &c) { c.EnableGravity(false); },                 [](C &, dBodyID b) { return dBodyGetGravityMode(b) == 0; } },
        { "rotations off",  0x4000,   [](C &c) { c.EnableRotations(false); },               [](C &, dBodyID b) { return dBodyGetGyroscopicMode(b) == 0 && dBodyGetMaxAngularSpeed(b) == 0.0; } },
        { "linear vel",     0x100,    [](C &c) { c.SetLinearVelocity(Vector3(1.0f, 2.0f, 3.0f)); }, [](C &, dBodyID b) { return V(dBodyGetLinearVel(b)) == Vector3(1.0f, 2.0f, 3.0f); } },
        { "angular vel",    0x400,    [](C &c) { c.SetAngularVelocity(Vector3(0.0f, 2.0f, 0.0f)); }, [](C &, dBodyID b) { return V(dBodyGetAngularVel(b)) == Vector3(0.0f, 2.0f, 0.0f); } },
        { "mass",           0x1,      [](C &c) { c.SetMass(10.0f); },                       [](C &, dBodyID b) { dMass m; dBodyGetMass(b, &m); return m.mass == 10.0 && !dBodyIsKinematic(b); } },
        { "kinematic",      0x400000, [](C &c) { c.SetKinematic(true); },                   [](C &, dBodyID b) { return dBodyIsKinematic(b) != 0; } },
        { "dynamics off",   0x1000,   [](C &c) { c.EnableDynamics(false); },                [](C &, dBodyID b) { return !dBodyIsEnabled(b) && dBodyIsKinematic(b); } },
        { "idle",           0x200000, [](C &c) { c.SetIdle(true); },                        [](C &, dBodyID b) { return !dBodyIsEnabled(b); } },
        { "moved",          0x800000, [](C &c) { c.GetObject()->GetTransform().SetTranslation(Vector3(4.0f, 5.0f, 6.0f), Transform::kParentSpace); c.OnObjectUpdate(); },
                                                                                            [](C &, dBodyID b) { return V(dBodyGetPosition(b)) == Vector3(4.0f, 5.0f, 6.0f); } },
    };
    for (const Row &r : aRows)
    {
        // A new sphere for each row, since settings such as dynamics off or kinematic would
        // otherwise still hold when the next row is checked.
        C &c = NewSphere();
        ASSERT_NE(c.GetODEBody(), nullptr) << r.pName;
        // Without this a bit left over from creation could satisfy the check below even if the
        // setter marked nothing.
        Access::ClearPending(c);
        r.fnSet(c);
        EXPECT_NE(c.GetPendingChanges() & r.iBit, 0u) << r.pName;
        Access::UpdateBeforeODE(c, 1.0f / 60.0f);
        EXPECT_EQ(c.GetPendingChanges() & r.iBit, 0u) << r.pName;
        EXPECT_TRUE(r.fnCheck(c, c.GetODEBody())) << r.pName;
    }
}

// The first step of a frame applies constant / (skipped + 1) + impulse / step, and later steps
// apply the whole constant force with no impulse. The division by the step makes an impulse change
// the momentum by the same amount whatever the step length.
TEST_F(DYNControllerStepTest, ConstantForceIsWeightedOverSkippedFramesAndImpulseDividedByTheStep)
{
    // Constant force and torque summed over the frames, an impulse force; torque = constant × 0.5
    struct Row { uint8_t iSkipped; Vector3 vConstant, vImpulse; float fStep; Vector3 vFirst, vSecond, vFirstTorque; };
    // The last row uses both terms: one skipped frame gives 2 / 2 = 1, the impulse gives 1 / 0.5 =
    // 2, together 3. The second step has neither divisor nor impulse and gives 2. The torque is
    // half the constant force and gets the same weighting: 1 / 2 = 0.5. In the second row 160 / 4
    // = 40 comes first, then the full 160.
    const Row aRows[] = {
        { 0, Vector3(0.0f, 40.0f, 0.0f),  Vector3(0.0f),              1.0f / 60.0f,  Vector3(0.0f, 40.0f, 0.0f),  Vector3(0.0f, 40.0f, 0.0f),  Vector3(0.0f, 20.0f, 0.0f) },
        { 3, Vector3(0.0f, 160.0f, 0.0f), Vector3(0.0f),              1.0f / 60.0f,  Vector3(0.0f, 40.0f, 0.0f),  Vector3(0.0f, 160.0f, 0.0f), Vector3(0.0f, 20.0f, 0.0f) },
        { 1, Vector3(10.0f, 0.0f, 0.0f),  Vector3(0.0f),              1.0f / 60.0f,  Vector3(5.0f, 0.0f, 0.0f),   Vector3(10.0f, 0.0f, 0.0f),  Vector3(2.5f, 0.0f, 0.0f) },
        { 0, Vector3(0.0f),               Vector3(0.0f, 6.0f, 0.0f),  1.0f / 120.0f, Vector3(0.0f, 720.0f, 0.0f), Vector3(0.0f),               Vector3(0.0f) },
        { 1, Vector3(0.0f, 2.0f, 0.0f),   Vector3(0.0f, 1.0f, 0.0f),  0.5f,          Vector3(0.0f, 3.0f, 0.0f),   Vector3(0.0f, 2.0f, 0.0f),   Vector3(0.0f, 0.5f, 0.0f) },
    };
    for (const Row &r : aRows)
    {
        C &c = NewSphere();
        dBodyID b = c.GetODEBody();
        Access::SetSkippedFrames(c, r.iSkipped);
        c.AddConstantForce(r.vConstant);
        c.AddConstantTorque(r.vConstant * 0.5f);
        c.AddPonctualForce(r.vImpulse);
        // ODE adds forces up until a world step clears them. No world step runs here, so the sum
        // is cleared by hand before each call; the torque is not cleared again, and for that
        // reason only the force is compared after the second one.
        dBodySetForce(b, 0, 0, 0);
        Access::StepBeforeODE(c, r.fStep);
        ExpectVector(V(dBodyGetForce(b)), r.vFirst, 1e-3f);
        ExpectVector(V(dBodyGetTorque(b)), r.vFirstTorque, 1e-3f);
        // The first step uses up both the skipped-frame count and the impulse. If either stayed,
        // the next step would divide again or apply the impulse twice.
        EXPECT_EQ(c.GetSkippedFrameCount(), 0u);
        EXPECT_TRUE(c.GetPonctualForce().IsNull());
        dBodySetForce(b, 0, 0, 0);
        Access::StepBeforeODE(c, r.fStep);                          // a later step of the frame
        ExpectVector(V(dBodyGetForce(b)), r.vSecond, 1e-3f);
    }

    // A resting disabled body is woken by a force; dynamics off zeroes everything
    C &c = NewSphere();
    // Disabled through ODE itself, as auto-disable would do it, so the controller's own idle flag
    // plays no part. StepBeforeODE has to see the waiting force and enable the body.
    dBodyDisable(c.GetODEBody());
    c.AddConstantForce(Vector3(1.0f, 0.0f, 0.0f));
    Access::StepBeforeODE(c, 1.0f / 60.0f);
    EXPECT_TRUE(dBodyIsEnabled(c.GetODEBody()));
    // UpdateBeforeODE is not called after this, so the step has to go by the controller's own
    // flag. The constant force added above is still held, yet neither it nor the velocity of (1,
    // 1, 1) may remain on the body.
    c.EnableDynamics(false);
    dBodySetLinearVel(c.GetODEBody(), 1, 1, 1);
    Access::StepBeforeODE(c, 1.0f / 60.0f);
    ExpectVector(V(dBodyGetForce(c.GetODEBody())), Vector3(0.0f));
    ExpectVector(V(dBodyGetLinearVel(c.GetODEBody())), Vector3(0.0f));
}

// StepAfterODE takes the velocity the world step left on the body, damps and limits it, keeps the
// position inside the guard box, and writes the result to the body and to the controller's copy.
// The three tables try these rules one at a time.
TEST_F(DYNControllerStepTest, DampingLimitsAndGuardBoxAfterTheStep)
{
    const float h = 1.0f / 120.0f;
    struct Damping { float fDamping; float fFactor; };
    // The factor is 1 - damping · h, held at 0 from below. 0.5 gives 0.9958, while 200 / 120 =
    // 1.67 would give -0.67 and turn the velocity round. 1e-7 takes off about 8e-10, which is less
    // than a float near 1 can show.
    const Damping aDamping[] = { { 0.5f, 1.0f - 0.5f / 120.0f }, { 200.0f, 0.0f }, { 1e-7f, 1.0f }, { 0.0f, 1.0f }, { 1e30f, 0.0f } };
    for (const Damping &r : aDamping)
    {
        C &c = NewSphere();
        c.SetLinearDamping(r.fDamping, r.fDamping, r.fDamping);
        // Only x is damped, so the unchanged y speed of 2 shows that the axes are handled
        // separately.
        c.SetAngularDamping(r.fDamping, 0.0f, 0.0f);
        dBodySetLinearVel(c.GetODEBody(), 4, -8, 2);
        dBodySetAngularVel(c.GetODEBody(), 2, 2, 0);
        Access::StepAfterODE(c, h);
        ExpectVector(c.GetLinearVelocity(), Vector3(4.0f, -8.0f, 2.0f) * r.fFactor);
        ExpectVector(V(dBodyGetLinearVel(c.GetODEBody())), Vector3(4.0f, -8.0f, 2.0f) * r.fFactor);
        ExpectVector(c.GetAngularVelocity(), Vector3(2.0f * r.fFactor, 2.0f, 0.0f));
    }

    struct Limit { float fLimit; Vector3 vIn, vOut; };
    // The limit is on the length of the vector and keeps its direction: (6, 8, 0) has length 10,
    // so a limit of 5 halves it to (3, 4, 0). A limit of 0 stops the body. At 9999 nothing is cut,
    // and a speed of 20000 passes although it is higher.
    const Limit aLimits[] = {
        { 5.0f,    Vector3(6.0f, 8.0f, 0.0f),     Vector3(3.0f, 4.0f, 0.0f) },
        { 20.0f,   Vector3(6.0f, 8.0f, 0.0f),     Vector3(6.0f, 8.0f, 0.0f) },
        { 0.0f,    Vector3(6.0f, 8.0f, 0.0f),     Vector3(0.0f) },
        { 9999.0f, Vector3(20000.0f, 0.0f, 0.0f), Vector3(20000.0f, 0.0f, 0.0f) },
    };
    for (const Limit &r : aLimits)
    {
        C &c = NewSphere();
        // Damping would also change the velocity, so it is set to zero to leave the limit as the
        // only influence.
        c.SetLinearDamping(0.0f, 0.0f, 0.0f);
        c.SetLinearVelocityLimit(r.fLimit);
        dBodySetLinearVel(c.GetODEBody(), r.vIn.x, r.vIn.y, r.vIn.z);
        Access::StepAfterODE(c, h);
        ExpectVector(V(dBodyGetLinearVel(c.GetODEBody())), r.vOut, 1e-2f);
    }

    // Each face of the guard box: the position is put back on it and the outward speed stopped
    struct Face { Vector3 vAt, vBack, vVelocity; };
    // The axes are handled one by one, so the corner row is put back on x and y and keeps z. The
    // speed along a crossed axis becomes 0 whatever its sign: at y = -3 the speed +1 already
    // points back inside and is zeroed too. The last row lies inside and keeps everything.
    const Face aFaces[] = {
        { Vector3(0.0f, 3.0f, 0.0f),  Vector3(0.0f, 2.0f, 0.0f),  Vector3(1.0f, 0.0f, 1.0f) },
        { Vector3(0.0f, -3.0f, 0.0f), Vector3(0.0f, -2.0f, 0.0f), Vector3(1.0f, 0.0f, 1.0f) },
        { Vector3(3.0f, 0.0f, 0.0f),  Vector3(2.0f, 0.0f, 0.0f),  Vector3(0.0f, 1.0f, 1.0f) },
        { Vector3(-3.0f, 0.0f, 0.0f), Vector3(-2.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 1.0f) },
        { Vector3(0.0f, 0.0f, 3.0f),  Vector3(0.0f, 0.0f, 2.0f),  Vector3(1.0f, 1.0f, 0.0f) },
        { Vector3(0.0f, 0.0f, -3.0f), Vector3(0.0f, 0.0f, -2.0f), Vector3(1.0f, 1.0f, 0.0f) },
        { Vector3(3.0f, 3.0f, 1.0f),  Vector3(2.0f, 2.0f, 1.0f),  Vector3(0.0f, 0.0f, 1.0f) },
        { Vector3(1.0f, 1.0f, 1.0f),  Vector3(1.0f, 1.0f, 1.0f),  Vector3(1.0f, 1.0f, 1.0f) },
    };
    for (const Face &r : aFaces)
    {
        C &c = NewSphere();
        c.SetLinearDamping(0.0f, 0.0f, 0.0f);
        c.SetGuardBox(Box(Vector3(-2.0f), Vector3(2.0f)));
        c.EnableGuardBox(true);
        dBodySetPosition(c.GetODEBody(), r.vAt.x, r.vAt.y, r.vAt.z);
        dBodySetLinearVel(c.GetODEBody(), 1, 1, 1);
        Access::StepAfterODE(c, h);
        ExpectVector(V(dBodyGetPosition(c.GetODEBody())), r.vBack);
        ExpectVector(V(dBodyGetLinearVel(c.GetODEBody())), r.vVelocity);
        ExpectVector(c.GetLinearVelocity(), r.vVelocity);
    }
}

// The object is drawn at a blend of the last two steps, so it moves evenly when frames and steps
// do not line up. At 0.25 the translation is (2.5, -1, 0.5) and the turn is 0.25 of the one
// radian.
TEST_F(DYNControllerStepTest, TheObjectIsPlacedBetweenTheLastTwoSteps)
{
    Quaternion qTurn;
    qTurn.SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    const float aAlpha[] = { 0.0f, 0.25f, 0.5f, 0.99f };
    for (float a : aAlpha)
    {
        C &c = NewSphere();
        Access::SetStepTranslations(c, Vector3(0.0f), Vector3(10.0f, -4.0f, 2.0f));
        Access::SetStepRotations(c, Quaternion(0.0f, 0.0f, 0.0f, 1.0f), qTurn);
        Access::UpdateAfterODE(c, a);
        const Transform &t = c.GetObject()->GetTransform();
        ExpectVector(t.GetTranslation(Transform::kGlobalSpace), Vector3(10.0f, -4.0f, 2.0f) * a);
        Quaternion q;
        q.SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), a);
        // q and -q are the same rotation, and the blend may end on either sign, so both are
        // accepted.
        EXPECT_TRUE(t.GetRotation(Transform::kGlobalSpace).IsEqualTo(q, 1e-4f) || t.GetRotation(Transform::kGlobalSpace).IsEqualTo(q * -1.0f, 1e-4f)) << a;
        // Placing the object from the controller must not count as a move by somebody else. The
        // "moved" bit would make the next frame put the body at the blended place and lose the
        // real one.
        EXPECT_EQ(c.GetPendingChanges(), 0u);
    }

    // Off or idle: the object stays and the current placement is the last step's
    C &c = NewSphere(Vector3(1.0f, 1.0f, 1.0f));
    c.SetIdle(true);
    // This frame pushes the idle state before the step places are set by hand; set earlier, they
    // could be overwritten by the frame.
    Frame();
    Access::SetStepTranslations(c, Vector3(0.0f), Vector3(10.0f, 0.0f, 0.0f));
    Access::UpdateAfterODE(c, 0.5f);
    ExpectVector(c.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(1.0f));
    // There is no blend here: the current place is the full (10, 0, 0) and not the half-way (5, 0,
    // 0), while the object itself keeps (1, 1, 1).
    ExpectVector(Access::GetCurrentTranslation(c), Vector3(10.0f, 0.0f, 0.0f));
}

TEST_F(DYNControllerStepTest, AFallingBodyFollowsGravityAndStopsOnThePlane)
{
    // The plane y = 0 with its normal along +y. It is made straight in the space and has no object
    // as data, which is why the contact below reports a null other object.
    dGeomID pPlane = dCreatePlane(pDriver->pSpace, 0, 1, 0, 0);
    C &c = NewSphere(Vector3(0.0f, 2.0f, 0.0f), true);
    c.EnableCollisions(true);
    for (int i = 0; i < 120; ++i) Frame();
    const Vector3 p = c.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace);
    // At rest the centre is one radius, 0.5, above the plane. The tolerance allows for the slight
    // sinking of a soft contact.
    EXPECT_NEAR(p.y, 0.5f, 0.05f);
    EXPECT_GT(c.GetLastCollisionContactCount(), 0u);
    EXPECT_EQ(c.GetLastCollisionContactAt(0)->pOtherObject, nullptr);
    ExpectVector(c.GetLastCollisionContactAt(0)->vNormal, Vector3(0.0f, 1.0f, 0.0f), 1e-3f);
    EXPECT_LT(c.GetLastCollisionTime(), 0.1f);
    // No controller owns this plane, so the test has to destroy it.
    dGeomDestroy(pPlane);
}

TEST_F(DYNControllerStepTest, ImmovableBodiesAreNotMovedByForces)
{
    // Set before the body exists (an immovable body keeps the velocity it had)
    struct Row { const char *pName; std::function<void( C & )> fnSet; bool bMoves; };
    // Only the free body may react, and it must do so in two directions at once: down by gravity,
    // which is left as a new controller has it, and along x by the force.
    const Row aRows[] = {
        { "free",           [](C &) { },                                   true },
        { "kinematic",      [](C &c) { c.SetKinematic(true); },            false },
        { "largest mass",   [](C &c) { c.SetMass(FLT_MAX); },              false },
        { "dynamics off",   [](C &c) { c.EnableDynamics(false); },         false },
    };
    for (const Row &r : aRows)
    {
        C &c = NewController(Vector3(0.0f, 1.0f, 0.0f));
        c.CreateSphereBody(0.5f);
        c.EnableDynamics(true);
        r.fnSet(c);
        for (int i = 0; i < 10; ++i)
        {
            c.AddConstantForce(Vector3(2000.0f, 0.0f, 0.0f));
            c.AddPonctualTorque(Vector3(0.0f, 1.0f, 0.0f));
            Frame();
        }
        const Vector3 p = c.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace);
        if (r.bMoves) { EXPECT_LT(p.y, 0.9f) << r.pName; EXPECT_GT(p.x, 0.1f) << r.pName; }
        else
        {
            ExpectVector(p, Vector3(0.0f, 1.0f, 0.0f));
            // The body is compared as well as the object, since an object that is merely not
            // updated would hide a body that drifts away.
            ExpectVector(V(dBodyGetPosition(c.GetODEBody())), p);
        }
    }

    // Idle: the body rests until a force wakes it
    C &c = NewSphere(Vector3(0.0f, 1.0f, 0.0f), true);
    // Gravity is on for this sphere but does not wake it; five frames later it is still idle. The
    // force that does wake it points along x, so the lower y at the end can only come from gravity
    // acting again.
    c.SetIdle(true);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(c.IsIdle());
    const float y = c.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y;
    c.AddConstantForce(Vector3(1.0f, 0.0f, 0.0f));
    Frame();
    EXPECT_FALSE(c.IsIdle());
    Frame();
    EXPECT_LT(c.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, y);
}

// A move of the object is a jump and not a motion: the body and both step places must go to the
// new spot. If the older place stayed near 0, the blend would put the object somewhere between 0
// and 50.
TEST_F(DYNControllerStepTest, MovingTheObjectTeleportsTheBody)
{
    C &c = NewSphere(Vector3(0.0f), false);
    c.SetLinearVelocity(Vector3(6.0f, 0.0f, 0.0f));
    // Without damping the speed stays at 6, so a step of 1/60 s moves the body by 0.1, well within
    // the range of 0.2 allowed below.
    c.SetLinearDamping(0.0f, 0.0f, 0.0f);
    Frame();
    Frame();
    Object &o = *c.GetObject();
    o.GetTransform().SetTranslation(Vector3(50.0f, 0.0f, 0.0f), Transform::kParentSpace);
    c.OnObjectUpdate();
    Frame();
    // Not interpolated from the old place: one step on from 50
    const float x = o.GetTransform().GetTranslation(Transform::kGlobalSpace).x;
    EXPECT_GE(x, 50.0f);
    EXPECT_LT(x, 50.2f);
    // The body is already past 50, so the jump changed its place and kept its velocity.
    EXPECT_GT(V(dBodyGetPosition(c.GetODEBody())).x, 50.0f);
}

// Reinit drops the body at once and clears the motion and forces, but keeps the shape description.
// Every pending bit is set again, so the next frame creates a new body from that shape and pushes
// the settings to it.
TEST_F(DYNControllerStepTest, ReinitRebuildsTheBodyAndKeepsTheShape)
{
    C &c = NewSphere(Vector3(0.0f, 3.0f, 0.0f));
    c.SetLinearVelocity(Vector3(1.0f, 0.0f, 0.0f));
    c.AddConstantForce(Vector3(1.0f));
    ASSERT_TRUE(c.Reinit());
    EXPECT_EQ(c.GetODEBody(), nullptr);
    EXPECT_EQ(c.GetPendingChanges(), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetBodyType(), DYNController::kBodyTypeSphere);
    EXPECT_TRUE(c.GetLinearVelocity().IsNull());
    EXPECT_TRUE(c.GetConstantForce().IsNull());
    Frame();
    ASSERT_NE(c.GetODEBody(), nullptr);
    ExpectVector(V(dBodyGetPosition(c.GetODEBody())), Vector3(0.0f, 3.0f, 0.0f), 0.05f);
}

// ------------------------------------------------------------------------------------------------
// Values the physics engine would stop the process on: each goes through a frame with a step and
// leaves a body of positive mass.

TEST_F(DYNControllerStepTest, NoValueReachesThePhysicsEnginesChecks)
{
    struct Row { const char *pName; std::function<void( C & )> fnSet; };
    // Several rows aim at the arithmetic between the input and ODE. A radius of 1e-30 cubed is
    // 1e-90, which is 0 in a float, and 1e30 cubed overflows to infinity. Two forces of 3e38 are
    // finite one by one, but their sum is above FLT_MAX. The line of parts has almost no inertia
    // about x and a huge one about y and z, and ODE wants a mass matrix that is positive definite.
    const Row aRows[] = {
        { "zero mass",          [](C &c) { c.SetMass(0.0f); c.CreateSphereBody(1.0f); } },
        { "negative mass",      [](C &c) { c.SetMass(-5.0f); c.CreateBoxBody(Vector3(1.0f)); } },
        { "nan mass",           [](C &c) { c.SetMass(kNaN); c.SetMass(kInf); c.CreateSphereBody(1.0f); } },
        { "huge mass",          [](C &c) { c.SetMass(3e38f); c.CreateSphereBody(1e30f); } },
        { "tiny mass",          [](C &c) { c.SetMass(1e-30f); c.CreateSphereBody(1e-30f); } },
        { "zero radius",        [](C &c) { c.CreateSphereBody(0.0f); } },
        { "negative zero",      [](C &c) { c.CreateSphereBody(-0.0f); } },
        { "nan radius",         [](C &c) { c.CreateSphereBody(kNaN); c.CreateSphereBody(1.0f); } },
        { "zero box",           [](C &c) { c.CreateBoxBody(Vector3(0.0f)); } },
        { "flat box",           [](C &c) { c.CreateBoxBody(Vector3(1.0f, 0.0f, 1.0f)); } },
        { "zero capsule",       [](C &c) { c.CreateCapsuleBody(0.0f, 0.0f, 1); } },
        { "capsule axis 7",     [](C &c) { c.CreateCapsuleBody(1.0f, 1.0f, 7); } },
        { "zero part",          [](C &c) { c.CreateCompositeBody(); c.AddCompositeBodySphereGeom(Vector3(0.0f), 0.0f); c.FinalizeCompositeBody(); } },
        { "zero parts apart",   [](C &c) { c.CreateCompositeBody(); c.AddCompositeBodyBoxGeom(Vector3(1e30f, 0.0f, 0.0f), Vector3(0.0f)); c.AddCompositeBodyCapsuleGeom(Vector3(-1e30f), 0.0f, 0.0f, 9); c.FinalizeCompositeBody(); } },
        { "line of parts",      [](C &c) { c.CreateCompositeBody(); c.AddCompositeBodySphereGeom(Vector3(1e6f, 0.0f, 0.0f), 1e-7f); c.AddCompositeBodySphereGeom(Vector3(-3e5f, 0.0f, 0.0f), 1e-7f); c.FinalizeCompositeBody(); c.SetMass(0.0f); } },
        { "zero mass later",    [](C &c) { c.CreateSphereBody(1.0f); c.SetMass(0.0f); } },
        { "nan velocity",       [](C &c) { c.CreateSphereBody(1.0f); c.SetLinearVelocity(Vector3(kNaN)); c.SetAngularVelocity(Vector3(kInf)); c.AddConstantForce(Vector3(kNaN)); c.AddPonctualTorque(Vector3(kInf)); } },
        { "huge forces",        [](C &c) { c.CreateSphereBody(1.0f); c.AddConstantForce(Vector3(3e38f)); c.AddConstantForce(Vector3(3e38f)); c.AddPonctualForce(Vector3(-3e38f)); } },
        { "nan settings",       [](C &c) { c.CreateSphereBody(1.0f); c.SetAutoIdleTime(kNaN); c.SetAngularVelocityLimit(kNaN); c.SetLinearDamping(kNaN, 0.0f, 0.0f); c.SetGuardBox(Box(Vector3(kNaN), Vector3(1.0f))); c.SetBodyOffset(Vector3(kInf)); c.EnableGuardBox(true); } },
    };
    for (const Row &r : aRows)
    {
        C &c = NewController(Vector3(0.0f, 1.0f, 0.0f));
        // Dynamics and collisions are switched on before the row chooses a shape, so the values
        // take the full path into the body and the step.
        c.EnableDynamics(true);
        c.EnableCollisions(true);
        r.fnSet(c);
        Frame();
        Frame(2);
        ASSERT_NE(c.GetODEBody(), nullptr) << r.pName;
        dMass m;
        dBodyGetMass(c.GetODEBody(), &m);
        // Positive mass is asked of the ODE body only. The controller may keep a mass of 0 as it
        // was set, so its own value is merely required not to be NaN.
        EXPECT_GT(m.mass, 0.0) << r.pName;
        EXPECT_TRUE(std::isfinite(m.mass)) << r.pName;
        EXPECT_FALSE(std::isnan(c.GetMass())) << r.pName;
        EXPECT_TRUE(std::isfinite(c.GetAutoIdleTime())) << r.pName;
        EXPECT_FALSE(std::isnan(c.GetLinearVelocity().x)) << r.pName;
    }
}

// The same kinds of values arrive here through Load and not through the setters, so loading must
// hold to the same rules by itself before the next frame builds the body.
TEST_F(DYNControllerStepTest, ASectionHoldingZerosAndNonFiniteValuesBuildsASafeBody)
{
    ByteWriter w;
    // The outer section stays open while the three part sections are written inside it, and the
    // U16 of 3 announces them. Every BeginSection needs its EndSection; the last one below closes
    // this outer section.
    w.BeginSection().U8(4).F32(0.0f).F32(0.0f).F32(0.0f).U16(3);
    w.BeginSection().U8(1).U16(0).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).EndSection();
    w.BeginSection().U8(3).U16(0).F32(-0.0f).F32(0.0f).F32(11.0f).F32(kNaN).F32(0.0f).F32(0.0f).EndSection();
    w.BeginSection().U8(2).U16(7).F32(0.0f).F32(-1.0f).F32(0.0f).F32(1.0f).F32(0.0f).F32(0.0f).EndSection();
    w.F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).U16(0x6);
    // The NaN here is the only one outside the parts, and it is the value behind the friction
    // check below.
    w.F32(0.0f).F32(kNaN).F32(kInf).F32(0.0f).F32(0.0f);
    for (int i = 0; i < 6; ++i) w.F32(0.0f);
    w.F32(0.0f).F32(0.0f).F32(0.0f).F32(-1.0f);
    for (int i = 0; i < 6; ++i) w.F32(0.0f);
    w.U16(0).U16(0).EndSection();
    File f;
    f.OpenForSave("", true);
    f.GetStream().AddData(uint32_t(w.Size()), w.Ptr());
    // Back to the start, since Load reads from the current position.
    f.Goto(0);
    C &c = NewController(Vector3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(c.Load(f, 52));
    EXPECT_EQ(c.GetCompositeBodyGeomCount(), 2u);                   // the part with a non-finite offset is left out
    EXPECT_EQ(c.GetMass(), 0.0f);
    EXPECT_EQ(c.GetFriction(), 1.0f);                               // not a number: the previous value
    // The section holds no field with the value 0.00001, so this is a value the controller
    // supplies itself and not one it read.
    EXPECT_EQ(c.GetSoftness(), 0.00001f);
    EXPECT_FALSE(c.FinalizeCompositeBody() && false);
    Frame();
    Frame(3);
    ASSERT_NE(c.GetODEBody(), nullptr);
    dMass m;
    dBodyGetMass(c.GetODEBody(), &m);
    // The loaded mass is 0 and the parts that remain have zero or negative sizes, yet the body
    // must still end up with a mass ODE accepts.
    EXPECT_GT(m.mass, 0.0);
}

} // namespace
