// Joints between controllers in a physics world: parameter limits, deferred creation, what reaches
// the engine's joints and when, and the wheel body of a hinge-2 joint.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/DYNWorldTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using Access = DYNControllerTestAccess;
using C = DYNController;
constexpr float kPi = 3.1415927f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();


class DYNControllerJointTest : public DYNWorldTest
{
protected:
    // A sphere body with dynamics on and no gravity at a place (built at the next frame)
    C &NewBody( const Vector3 &vAt, bool bBody = true )
    {
        C &c = NewController(vAt);
        if (bBody) c.CreateSphereBody(0.25f);
        c.EnableDynamics(true);
        c.EnableGravity(false);
        return c;
    }
};

TEST_F(DYNControllerJointTest, SettersLimitTheirValuesAndMarkTheJointChanged)
{
    C &c = NewBody(Vector3(0.0f));
    ASSERT_TRUE(c.CreateHingeJoint(1, nullptr));
    ASSERT_TRUE(c.CreateHinge2Joint(2, nullptr));
    ASSERT_TRUE(c.CreateSliderJoint(3, nullptr));
    ASSERT_TRUE(c.CreateUniversalJoint(4, nullptr));
    ASSERT_TRUE(c.CreateBallJoint(5, nullptr));
    EXPECT_FALSE(c.CreateBallJoint(5, nullptr));                    // identifier in use: the first stays
    EXPECT_EQ(c.GetJoint(5)->iType, C::kJointTypeBall);

    enum Kind { kUnit, kAngle, kPower, kFree, kNotNaN };
    struct Row { const char *pName; void (C::*pSet)( uint32_t, float ); uint32_t iID, iSlot; Kind eKind; };
    const Row aRows[] = {
        { "hinge min",          &C::SetHingeJointAxisAngleLimitMin,         1, 6,  kAngle },
        { "hinge ERP",          &C::SetHingeJointAxisAngleLimitERP,         1, 8,  kUnit },
        { "hinge CFM",          &C::SetHingeJointAxisAngleLimitCFM,         1, 9,  kUnit },
        { "hinge2 max",         &C::SetHinge2JointAxis1AngleLimitMax,       2, 12, kAngle },
        { "hinge2 ERP",         &C::SetHinge2JointAxis1AngleLimitERP,       2, 13, kUnit },
        { "hinge2 CFM",         &C::SetHinge2JointAxis1AngleLimitCFM,       2, 14, kUnit },
        { "suspension ERP",     &C::SetHinge2JointAxis1SuspensionERP,       2, 9,  kUnit },
        { "suspension CFM",     &C::SetHinge2JointAxis1SuspensionCFM,       2, 10, kUnit },
        { "motor speed",        &C::SetHinge2JointAxis2MotorTargetSpeed,    2, 15, kFree },
        { "motor power",        &C::SetHinge2JointAxis2MotorPower,          2, 16, kPower },
        { "slider min",         &C::SetSliderJointAxisExtensionLimitMin,    3, 3,  kNotNaN },
        { "slider max",         &C::SetSliderJointAxisExtensionLimitMax,    3, 4,  kNotNaN },
        { "slider ERP",         &C::SetSliderJointAxisExtensionLimitERP,    3, 5,  kUnit },
        { "slider CFM",         &C::SetSliderJointAxisExtensionLimitCFM,    3, 6,  kUnit },
        { "slider bounce",      &C::SetSliderJointAxisExtensionLimitBounce, 3, 7,  kUnit },
        { "universal 1 ERP",    &C::SetUniversalJointAxis1AngleLimitERP,    4, 11, kUnit },
        { "universal 1 CFM",    &C::SetUniversalJointAxis1AngleLimitCFM,    4, 12, kUnit },
        { "universal 2 ERP",    &C::SetUniversalJointAxis2AngleLimitERP,    4, 15, kUnit },
        { "universal 2 CFM",    &C::SetUniversalJointAxis2AngleLimitCFM,    4, 16, kUnit },
    };
    // value in → value stored, by kind (the previous value when refused: marked with kNaN here)
    struct Value { float fIn; float aOut[5]; };
    const Value aValues[] = {
        { 0.5f,   { 0.5f, 0.5f,  0.5f, 0.5f, 0.5f } },
        { 1.5f,   { 1.0f, 1.5f,  1.5f, 1.5f, 1.5f } },
        { -1.0f,  { 0.0f, -1.0f, 0.0f, -1.0f, -1.0f } },
        { 4.0f,   { 1.0f, kPi,   4.0f, 4.0f, 4.0f } },
        { -4.0f,  { 0.0f, -kPi,  0.0f, -4.0f, -4.0f } },
        { kNaN,   { 0.0f, -kPi,  0.0f, kNaN, kNaN } },
        { kInf,   { 1.0f, kPi,   kNaN, kNaN, kInf } },
    };
    for (const Row &r : aRows)
        for (const Value &v : aValues)
        {
            const_cast<C::Joint *>(c.GetJoint(r.iID))->iChanged = 0;
            const float fBefore = c.GetJoint(r.iID)->afParameters[r.iSlot];
            (c.*r.pSet)(r.iID, v.fIn);
            const float fOut = v.aOut[r.eKind];
            const float fStored = c.GetJoint(r.iID)->afParameters[r.iSlot];
            if (std::isnan(fOut)) EXPECT_EQ(fStored, fBefore) << r.pName << " " << v.fIn;
            else
            {
                EXPECT_EQ(fStored, fOut) << r.pName << " " << v.fIn;
                EXPECT_EQ(c.GetJoint(r.iID)->iChanged, 1u) << r.pName;
            }
        }

    // Anchors and axes: stored as given, non-finite refused; another type's setter does nothing
    c.SetHingeJointAnchor(1, Vector3(1.0f, 2.0f, 3.0f));
    c.SetHingeJointAnchor(1, Vector3(kNaN));
    EXPECT_EQ(c.GetHingeJointAnchorAt(0), Vector3(1.0f, 2.0f, 3.0f));
    c.SetSliderJointAxis(1, Vector3(1.0f));
    EXPECT_EQ(c.GetHingeJointAnchorAt(0), Vector3(1.0f, 2.0f, 3.0f));
    c.SetUniversalJointAxis2(4, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(c.GetUniversalJointAxis2At(3), Vector3(0.0f, 0.0f, 1.0f));

    // No body type: no joint
    C &d = NewBody(Vector3(0.0f), false);
    EXPECT_FALSE(d.CreateBallJoint(1, nullptr));
}

TEST_F(DYNControllerJointTest, CreationWaitsForTheOtherBody)
{
    C &a = NewBody(Vector3(0.0f));
    C &b = NewBody(Vector3(2.0f, 0.0f, 0.0f), false);
    ASSERT_TRUE(a.CreateHinge2Joint(1, b.GetObject()));
    ASSERT_TRUE(a.CreateBallJoint(2, nullptr));
    Frame();
    EXPECT_NE(a.GetJoint(2)->pJoint, nullptr);                      // to the world: created
    EXPECT_EQ(a.GetJoint(1)->pJoint, nullptr);                      // the other has no body yet
    EXPECT_FALSE(a.HasNewlyCreatedJoint());                         // cleared anyway

    b.CreateSphereBody(0.25f);
    Frame();
    ASSERT_NE(b.GetODEBody(), nullptr);
    EXPECT_EQ(a.GetJoint(1)->pJoint, nullptr);                      // waits for the bit to be set again
    ASSERT_TRUE(a.CreateBallJoint(3, nullptr));
    Frame();
    ASSERT_NE(a.GetJoint(1)->pJoint, nullptr);
    EXPECT_EQ(dJointGetBody(a.GetJoint(1)->pJoint, 0), a.GetODEBody());
    EXPECT_EQ(dJointGetBody(a.GetJoint(1)->pJoint, 1), b.GetODEBody());
    dVector3 p;
    dJointGetHinge2Anchor(a.GetJoint(1)->pJoint, p);
    ExpectVector(V(p), Vector3(1.0f, 0.0f, 0.0f));                  // midway

    // The wheel turns in finite-rotation mode about the joint's world axis 2
    EXPECT_EQ(dBodyGetFiniteRotationMode(b.GetODEBody()), 1);
    dVector3 r, q;
    dBodyGetFiniteRotationAxis(b.GetODEBody(), r);
    dJointGetHinge2Axis2(a.GetJoint(1)->pJoint, q);
    ExpectVector(V(r), V(q), 1e-3f);
    ExpectVector(V(q), Vector3(1.0f, 0.0f, 0.0f), 1e-3f);

    // Removing the joint destroys the engine's joint
    a.RemoveJoint(1);
    EXPECT_EQ(dBodyGetNumJoints(b.GetODEBody()), 0);
}

TEST_F(DYNControllerJointTest, ASliderWithoutOtherObjectSlidesAlongTheLocalY)
{
    C &a = NewBody(Vector3(0.0f));
    Object &o = *a.GetObject();
    o.GetTransform().Rotate(Vector3(0.0f, 0.0f, 1.0f), kPi * 0.5f, Transform::kParentSpace);    // local Y is global -X
    o.Update(true);
    ASSERT_TRUE(a.CreateSliderJoint(1, nullptr));
    ExpectVector(a.GetSliderJointAxisAt(0), Vector3(0.0f, 1.0f, 0.0f));
    Frame();
    ASSERT_NE(a.GetJoint(1)->pJoint, nullptr);
    dVector3 v;
    dJointGetSliderAxis(a.GetJoint(1)->pJoint, v);
    Vector3 vLocalY(0.0f, 1.0f, 0.0f);
    o.GetTransform().LocalToGlobal(vLocalY, false, true, false, false);
    ExpectVector(V(v), vLocalY, 1e-3f);
    // Pushed across the axis the body stays on it; along it, it moves
    a.SetLinearDamping(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 10; ++i) { a.AddConstantForce(Vector3(0.0f, 0.0f, 500.0f) + vLocalY * 500.0f); Frame(); }
    const Vector3 p = V(dBodyGetPosition(a.GetODEBody()));
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_GT(std::fabs(p.x), 0.01f);
}

TEST_F(DYNControllerJointTest, ChangedAnchorsWaitForANewJointWhileChangedLimitsArePushed)
{
    C &a = NewBody(Vector3(0.0f));
    ASSERT_TRUE(a.CreateHingeJoint(1, nullptr));
    Frame();
    dJointID j = a.GetJoint(1)->pJoint;
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(a.GetJoint(1)->iChanged, 0u);
    EXPECT_EQ(dJointGetHingeParam(j, dParamLoStop), -dInfinity);
    EXPECT_NEAR(dJointGetHingeParam(j, dParamStopERP), 0.5, 1e-7);
    EXPECT_NEAR(dJointGetHingeParam(j, dParamStopCFM), 0.01, 1e-7);

    a.SetHingeJointAnchor(1, Vector3(5.0f, 0.0f, 0.0f));
    a.SetHingeJointAxisAngleLimitMin(1, -0.5f);
    a.SetHingeJointAxisAngleLimitMax(1, 4.0f);
    a.SetHingeJointAxisAngleLimitERP(1, 0.25f);
    Frame();
    dVector3 p;
    dJointGetHingeAnchor(j, p);
    ExpectVector(V(p), Vector3(0.0f), 1e-3f);                       // not moved
    EXPECT_NEAR(dJointGetHingeParam(j, dParamLoStop), -0.5, 1e-6);
    EXPECT_NEAR(dJointGetHingeParam(j, dParamHiStop), kPi, 1e-6);
    EXPECT_NEAR(dJointGetHingeParam(j, dParamStopERP), 0.25, 1e-7);

    // A low stop above the old high stop still arrives (set again after the high stop)
    a.SetHingeJointAxisAngleLimitMax(1, -0.2f);
    Frame();
    a.SetHingeJointAxisAngleLimitMin(1, 1.0f);
    a.SetHingeJointAxisAngleLimitMax(1, 2.0f);
    Frame();
    EXPECT_NEAR(dJointGetHingeParam(j, dParamLoStop), 1.0, 1e-6);
    EXPECT_NEAR(dJointGetHingeParam(j, dParamHiStop), 2.0, 1e-6);

    // The universal joint's second axis, the slider's bounce and the motor reach their joints too
    C &b = NewBody(Vector3(0.0f, 3.0f, 0.0f));
    C &w = NewBody(Vector3(1.0f, 3.0f, 0.0f));
    ASSERT_TRUE(b.CreateUniversalJoint(1, nullptr));
    ASSERT_TRUE(b.CreateHinge2Joint(2, w.GetObject()));
    b.SetUniversalJointAxis2AngleLimitMin(1, -1.0f);
    b.SetHinge2JointAxis2MotorTargetSpeed(2, 3.0f);
    b.SetHinge2JointAxis2MotorPower(2, 7.0f);
    b.SetHinge2JointAxis1SuspensionERP(2, 0.75f);
    Frame();
    Frame();
    ASSERT_NE(b.GetJoint(1)->pJoint, nullptr);
    ASSERT_NE(b.GetJoint(2)->pJoint, nullptr);
    EXPECT_NEAR(dJointGetUniversalParam(b.GetJoint(1)->pJoint, dParamLoStop2), -1.0, 1e-6);
    EXPECT_NEAR(dJointGetHinge2Param(b.GetJoint(2)->pJoint, dParamVel2), 3.0, 1e-6);
    EXPECT_NEAR(dJointGetHinge2Param(b.GetJoint(2)->pJoint, dParamFMax2), 7.0, 1e-6);
    EXPECT_NEAR(dJointGetHinge2Param(b.GetJoint(2)->pJoint, dParamSuspensionERP), 0.75, 1e-6);
}

TEST_F(DYNControllerJointTest, AxesTheEngineCannotUseNeverReachIt)
{
    // Zero and parallel axes would stop the process inside the engine's joint set-up
    C &a = NewBody(Vector3(0.0f));
    C &b = NewBody(Vector3(0.0f, 0.0f, 0.0f));                      // the same place: a zero slider axis
    ASSERT_TRUE(a.CreateHingeJoint(1, nullptr));
    ASSERT_TRUE(a.CreateHinge2Joint(2, b.GetObject()));
    ASSERT_TRUE(a.CreateUniversalJoint(3, b.GetObject()));
    ASSERT_TRUE(a.CreateSliderJoint(4, b.GetObject()));
    ASSERT_TRUE(a.CreateHinge2Joint(5, nullptr));
    a.SetHingeJointAxis(1, Vector3(0.0f));
    a.SetHinge2JointAxis1(2, Vector3(0.0f, 2.0f, 0.0f));
    a.SetHinge2JointAxis2(2, Vector3(0.0f, -1.0f, 0.0f));
    a.SetUniversalJointAxis1(3, Vector3(1e-30f));
    a.SetUniversalJointAxis2(3, Vector3(1e-30f));
    Frame();
    Frame();
    for (uint32_t id = 1; id <= 4; ++id) EXPECT_NE(a.GetJoint(id)->pJoint, nullptr) << id;
    EXPECT_EQ(a.GetJoint(5)->pJoint, nullptr);                      // a hinge-2 joint needs two bodies
    ASSERT_TRUE(a.CreateBallJoint(6, a.GetObject()));               // to its own body: never built
    Frame();
    EXPECT_EQ(a.GetJoint(6)->pJoint, nullptr);
    dVector3 v1, v2;
    dJointGetHinge2Axis1(a.GetJoint(2)->pJoint, v1);
    dJointGetHinge2Axis2(a.GetJoint(2)->pJoint, v2);
    EXPECT_NEAR(V(v1).DotProduct(V(v2)), 0.0f, 1e-3f);

    // Reinit drops the body and keeps the records; the next frame rebuilds the body
    ASSERT_TRUE(a.Reinit());
    EXPECT_EQ(a.GetJointCount(), 6u);
    Frame();
    EXPECT_NE(a.GetODEBody(), nullptr);
}

} // namespace
