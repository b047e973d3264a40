// Joints in the physics world: the parameter setters, the deferred creation of the engine's joints
// and the parameters pushed once per frame.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"

#include <ode/ode.h>

#include <cmath>
#include <limits>

namespace Corvane { namespace EngineCore {

namespace {

// Parameter slots (anchors and axes take three)
enum : uint32_t
{
    // Vector k fills slots 3k to 3k + 2, and the scalars follow. A hinge has its anchor in 0 to 2,
    // its axis in 3 to 5, its stops in 6 and 7, then these two. PushJointParameters uses the same
    // slots as plain numbers, so both places must change together.
    kHingeERP = 8, kHingeCFM = 9,
    kHinge2SuspensionERP = 9, kHinge2SuspensionCFM = 10, kHinge2ERP = 13, kHinge2CFM = 14, kHinge2MotorSpeed = 15, kHinge2MotorPower = 16,
    // A slider has no anchor: its axis takes slots 0 to 2 and the scalars start at 3.
    kSliderMin = 3, kSliderMax = 4, kSliderERP = 5, kSliderCFM = 6, kSliderBounce = 7,
    kUniversalAxis1ERP = 11, kUniversalAxis1CFM = 12, kUniversalAxis2ERP = 15, kUniversalAxis2CFM = 16,
};

// [0, 1], not a number giving 0
float ClampUnit( float f )
{
    // Written as a negation because every comparison with not-a-number is false; a plain f <= 0
    // would let it through. So -2 gives 0, 0.2 stays and 1.5 gives 1.
    if (!(f > 0.0f)) return 0.0f;
    return f >= 1.0f ? 1.0f : f;
}

Vector3 Cross( const Vector3 &a, const Vector3 &b )
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Axes the engine can normalise: finite and not zero, else the fallback
Vector3 UsableAxis( const Vector3 &v, const Vector3 &vFallback )
{
    // The finite test is needed beside the length test, since an infinite component would pass the
    // latter. The bound is on the squared length, so vectors of 0.00001 or shorter are replaced.
    const bool bFinite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    return bFinite && v.SqrLength() > 1e-10f ? v : vFallback;
}

// A second axis not parallel to the first, which two-axis joints need
Vector3 CrossingAxis( const Vector3 &a, const Vector3 &b )
{
    // The squared cross product is |a|² |b|² sin², so the test depends on the angle and not on the
    // lengths. Axes within about 0.001 radian of parallel, or opposite, fail it: (0, 1, 0) with
    // (0, 2, 0) gives 0, which is not above 0.000004.
    if (Cross(a, b).SqrLength() > 1e-6f * a.SqrLength() * b.SqrLength()) return b;
    // Crosses a with world X, or with Y when a lies mostly along X, so the result is perpendicular
    // to a and not near zero. For a = (0, 1, 0) it is (0, 0, -1); for a = (1, 0, 0) it is (0, 0,
    // 1). It need not have unit length.
    const Vector3 c = Cross(a, std::fabs(a.x) < 0.9f * a.Length() ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f));
    return c;
}

dBodyID OtherBody( const DYNController::Joint &j )
{
    // Null covers three cases: a joint to the world, an object with no controller, and a
    // controller with no body yet. Callers that must tell the first from the others test
    // pOtherObject themselves.
    if (j.pOtherObject == nullptr || !j.pOtherObject->HasDYNController()) return nullptr;
    const DYNController *c = j.pOtherObject->GetDYNController();
    return c ? c->GetODEBody() : nullptr;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Parameter setters

void DYNController::SetJointVector( uint32_t iID, uint8_t iType, uint32_t iVector, const Vector3 &v )
{
    if (!IsFinite(v)) return;
    Joint *j = oJoints.Get(iID);
    // The type must match because slots mean different things per type: slot 3 is part of a
    // hinge's axis but a slider's lower stop. An unknown ID or a wrong type is ignored without a
    // report.
    if (j == nullptr || j->iType != iType) return;
    // iVector counts whole vectors, so 2 writes slots 6, 7 and 8.
    j->afParameters[3 * iVector] = v.x;
    j->afParameters[3 * iVector + 1] = v.y;
    j->afParameters[3 * iVector + 2] = v.z;
    j->iChanged = 1;
}

void DYNController::SetBallJointAnchor( uint32_t iID, const Vector3 &v )                 { SetJointVector(iID, kJointTypeBall, 0, v); }
void DYNController::SetHingeJointAnchor( uint32_t iID, const Vector3 &v )                { SetJointVector(iID, kJointTypeHinge, 0, v); }
void DYNController::SetHingeJointAxis( uint32_t iID, const Vector3 &v )                  { SetJointVector(iID, kJointTypeHinge, 1, v); }
// ERP and CFM are ODE's error reduction and constraint softness for the stop. Out-of-range values
// are clamped rather than refused, so not-a-number stores 0 here, while the vector setters leave
// the old value.
void DYNController::SetHingeJointAxisAngleLimitERP( uint32_t iID, float f )              { SetJointParameter(iID, kJointTypeHinge, kHingeERP, ClampUnit(f)); }
void DYNController::SetHingeJointAxisAngleLimitCFM( uint32_t iID, float f )              { SetJointParameter(iID, kJointTypeHinge, kHingeCFM, ClampUnit(f)); }
void DYNController::SetHinge2JointAnchor( uint32_t iID, const Vector3 &v )               { SetJointVector(iID, kJointTypeHinge2, 0, v); }
void DYNController::SetHinge2JointAxis1( uint32_t iID, const Vector3 &v )                { SetJointVector(iID, kJointTypeHinge2, 1, v); }
void DYNController::SetHinge2JointAxis2( uint32_t iID, const Vector3 &v )                { SetJointVector(iID, kJointTypeHinge2, 2, v); }
void DYNController::SetHinge2JointAxis1AngleLimitERP( uint32_t iID, float f )            { SetJointParameter(iID, kJointTypeHinge2, kHinge2ERP, ClampUnit(f)); }
void DYNController::SetHinge2JointAxis1AngleLimitCFM( uint32_t iID, float f )            { SetJointParameter(iID, kJointTypeHinge2, kHinge2CFM, ClampUnit(f)); }
// The suspension has its own ERP and CFM, in slots 9 and 10, apart from those of the axis 1 stops
// in 13 and 14.
void DYNController::SetHinge2JointAxis1SuspensionERP( uint32_t iID, float f )            { SetJointParameter(iID, kJointTypeHinge2, kHinge2SuspensionERP, ClampUnit(f)); }
void DYNController::SetHinge2JointAxis1SuspensionCFM( uint32_t iID, float f )            { SetJointParameter(iID, kJointTypeHinge2, kHinge2SuspensionCFM, ClampUnit(f)); }
// Vector 0 is the axis here, whereas for the other joint types it is the anchor.
void DYNController::SetSliderJointAxis( uint32_t iID, const Vector3 &v )                 { SetJointVector(iID, kJointTypeSlider, 0, v); }
void DYNController::SetSliderJointAxisExtensionLimitERP( uint32_t iID, float f )         { SetJointParameter(iID, kJointTypeSlider, kSliderERP, ClampUnit(f)); }
void DYNController::SetSliderJointAxisExtensionLimitCFM( uint32_t iID, float f )         { SetJointParameter(iID, kJointTypeSlider, kSliderCFM, ClampUnit(f)); }
void DYNController::SetSliderJointAxisExtensionLimitBounce( uint32_t iID, float f )      { SetJointParameter(iID, kJointTypeSlider, kSliderBounce, ClampUnit(f)); }
void DYNController::SetUniversalJointAnchor( uint32_t iID, const Vector3 &v )            { SetJointVector(iID, kJointTypeUniversal, 0, v); }
void DYNController::SetUniversalJointAxis1( uint32_t iID, const Vector3 &v )             { SetJointVector(iID, kJointTypeUniversal, 1, v); }
void DYNController::SetUniversalJointAxis2( uint32_t iID, const Vector3 &v )             { SetJointVector(iID, kJointTypeUniversal, 2, v); }
void DYNController::SetUniversalJointAxis1AngleLimitERP( uint32_t iID, float f )         { SetJointParameter(iID, kJointTypeUniversal, kUniversalAxis1ERP, ClampUnit(f)); }
void DYNController::SetUniversalJointAxis1AngleLimitCFM( uint32_t iID, float f )         { SetJointParameter(iID, kJointTypeUniversal, kUniversalAxis1CFM, ClampUnit(f)); }
// Each universal axis has its own pair: 11 and 12 for axis 1, 15 and 16 for axis 2.
void DYNController::SetUniversalJointAxis2AngleLimitERP( uint32_t iID, float f )         { SetJointParameter(iID, kJointTypeUniversal, kUniversalAxis2ERP, ClampUnit(f)); }
void DYNController::SetUniversalJointAxis2AngleLimitCFM( uint32_t iID, float f )         { SetJointParameter(iID, kJointTypeUniversal, kUniversalAxis2CFM, ClampUnit(f)); }

// Infinite limits mean no stop; only not-a-number is refused
void DYNController::SetSliderJointAxisExtensionLimitMin( uint32_t iID, float f )         { if (!std::isnan(f)) SetJointParameter(iID, kJointTypeSlider, kSliderMin, f); }
void DYNController::SetSliderJointAxisExtensionLimitMax( uint32_t iID, float f )         { if (!std::isnan(f)) SetJointParameter(iID, kJointTypeSlider, kSliderMax, f); }
// Infinity is refused here, unlike for the slider's stops. Negative speeds pass and turn the motor
// the other way.
void DYNController::SetHinge2JointAxis2MotorTargetSpeed( uint32_t iID, float f )         { if (std::isfinite(f)) SetJointParameter(iID, kJointTypeHinge2, kHinge2MotorSpeed, f); }
void DYNController::SetHinge2JointAxis2MotorPower( uint32_t iID, float f )
{
    if (f == std::numeric_limits<float>::infinity()) return;        // refused: an unbounded motor
    // Negative values and not-a-number become 0, and a maximum force of 0 switches an ODE motor
    // off.
    SetJointParameter(iID, kJointTypeHinge2, kHinge2MotorPower, f > 0.0f ? f : 0.0f);
}

// ------------------------------------------------------------------------------------------------
// The engine's joints

bool DYNController::CreateODEJoints( dxWorld *pWorld, dxSpace * )
{
    if ((iPendingChanges & kPendingNewJoint) == 0) return false;
    // Cleared before the checks and the loop, so after a call that finds no body, or skips a
    // joint, the bit must be raised again before another pass does any work.
    iPendingChanges &= ~kPendingNewJoint;
    if (pBody == nullptr || pWorld == nullptr) return false;
    // Called for this body here, and for the other one in the loop, before any anchor is set: ODE
    // stores anchors and axes relative to the poses the bodies have at that moment.
    UpdateODETransform(false);
    const Vector3 vX(1.0f, 0.0f, 0.0f), vY(0.0f, 1.0f, 0.0f);
    bool bCreated = false;
    for (uint32_t i = 0, n = oJoints.GetCount(); i < n; ++i)
    {
        Joint &j = *oJoints.GetAt(i);
        // Joints that exist are left alone, so a repeated pass builds just the missing ones.
        if (j.pJoint) continue;
        // pOther stays null for a joint without another object, and ODE then ties this body to the
        // static world.
        dBodyID pOther = nullptr;
        if (j.pOtherObject)
        {
            DYNController *c = j.pOtherObject->HasDYNController() ? j.pOtherObject->GetDYNController() : nullptr;
            if (c == nullptr || c->pBody == nullptr) continue;      // waits for the other body
            c->UpdateODETransform(false);
            pOther = c->pBody;
        }
        // The engine ties a hinge-2 joint only between two bodies, and no joint to its own body
        if ((j.iType == kJointTypeHinge2 && pOther == nullptr) || pOther == pBody) continue;
        switch (j.iType)
        {
            // The null group means each joint is allocated on its own and has to be destroyed on
            // its own, not by emptying a joint group.
            case kJointTypeBall:      j.pJoint = dJointCreateBall(pWorld, nullptr); break;
            case kJointTypeHinge:     j.pJoint = dJointCreateHinge(pWorld, nullptr); break;
            case kJointTypeHinge2:    j.pJoint = dJointCreateHinge2(pWorld, nullptr); break;
            case kJointTypeSlider:    j.pJoint = dJointCreateSlider(pWorld, nullptr); break;
            case kJointTypeUniversal: j.pJoint = dJointCreateUniversal(pWorld, nullptr); break;
            default: break;
        }
        if (j.pJoint == nullptr) continue;

        // Anchor and axes to world space (no scale); the body's place where a point is unusable
        Vector3 vAnchor = j.GetVector(0);
        // For a slider, vector 0 is the axis, so vAnchor holds no position there; the slider case
        // below does not use it.
        if (pObject) pObject->GetTransform().LocalToGlobal(vAnchor, true, true, false, true);
        if (!IsFinite(vAnchor)) vAnchor = Vector3(dBodyGetPosition(pBody)[0], dBodyGetPosition(pBody)[1], dBodyGetPosition(pBody)[2]);
        // Takes its vector by value, so the transform works on a copy and the stored parameters
        // stay in local space. Without an object the vector is used as it is.
        const auto World = [this]( Vector3 v ) { if (pObject) pObject->GetTransform().LocalToGlobal(v, false, true, false, true); return v; };
        // Must come before the anchor and axis calls, which ODE resolves against the attached
        // bodies. This body goes first and the other second; RefreshHinge2Axes checks for that
        // order.
        dJointAttach(j.pJoint, pBody, pOther);
        switch (j.iType)
        {
            case kJointTypeBall:
                dJointSetBallAnchor(j.pJoint, vAnchor.x, vAnchor.y, vAnchor.z);
                break;
            case kJointTypeHinge:
            {
                const Vector3 a = UsableAxis(World(j.GetVector(1)), vY);
                dJointSetHingeAnchor(j.pJoint, vAnchor.x, vAnchor.y, vAnchor.z);
                dJointSetHingeAxis(j.pJoint, a.x, a.y, a.z);
                break;
            }
            case kJointTypeHinge2:
            {
                const Vector3 a = UsableAxis(World(j.GetVector(1)), vY);
                // The second axis is settled after the first because it is corrected against it.
                // If a is X and the stored second axis is unusable, the fallback X is parallel to
                // a, and CrossingAxis gives Z instead.
                const Vector3 b = CrossingAxis(a, UsableAxis(World(j.GetVector(2)), vX));
                dJointSetHinge2Anchor(j.pJoint, vAnchor.x, vAnchor.y, vAnchor.z);
                // ODE takes both axes in one call as dReal arrays, and dReal may be float or
                // double, so the components are copied over.
                const dReal a1[3] = { a.x, a.y, a.z }, a2[3] = { b.x, b.y, b.z };
                dJointSetHinge2Axes(j.pJoint, a1, a2);
                // Finite rotation costs more but stays accurate for a fast-spinning wheel. This
                // only turns the mode on; RefreshHinge2Axes supplies the axis.
                if (pOther) dBodySetFiniteRotationMode(pOther, 1);
                break;
            }
            case kJointTypeSlider:
            {
                const Vector3 a = UsableAxis(World(j.GetVector(0)), vY);
                dJointSetSliderAxis(j.pJoint, a.x, a.y, a.z);
                break;
            }
            case kJointTypeUniversal:
            {
                const Vector3 a = UsableAxis(World(j.GetVector(1)), vY);
                // Same correction as for the hinge-2: a universal joint cannot be built on
                // parallel axes.
                const Vector3 b = CrossingAxis(a, UsableAxis(World(j.GetVector(2)), vX));
                dJointSetUniversalAnchor(j.pJoint, vAnchor.x, vAnchor.y, vAnchor.z);
                dJointSetUniversalAxis1(j.pJoint, a.x, a.y, a.z);
                dJointSetUniversalAxis2(j.pJoint, b.x, b.y, b.z);
                break;
            }
            default: break;
        }
        // True if at least one joint was built, even when others were skipped.
        bCreated = true;
    }
    return bCreated;
}

// Sends stops, softness and motor values for changed joints. Anchors and axes are not among them;
// CreateODEJoints sets those when it builds the joint.
void DYNController::PushJointParameters( )
{
    for (uint32_t i = 0, n = oJoints.GetCount(); i < n; ++i)
    {
        Joint &j = *oJoints.GetAt(i);
        if (j.pJoint == nullptr) continue;
        const dBodyID pOther = OtherBody(j);
        const float *p = j.afParameters;
        // A joint to the world qualifies at once. One to another object waits until that object
        // has a body, and keeps iChanged set meanwhile, so its values are not lost.
        if (j.iChanged && (j.pOtherObject == nullptr || pOther))
        {
            dJointID q = j.pJoint;
            switch (j.iType)
            {
                case kJointTypeHinge:
                    // Low, high, low copes with a range moving either way where the engine refuses
                    // stops that cross. From 2..3 to 0..1, the first low makes room for the new
                    // high; from 0..1 to 2..3, the high goes up and the second low then fits.
                    dJointSetHingeParam(q, dParamLoStop, p[6]);
                    dJointSetHingeParam(q, dParamHiStop, p[7]);
                    dJointSetHingeParam(q, dParamLoStop, p[6]);     // again: it may have been above the old high stop
                    dJointSetHingeParam(q, dParamStopERP, p[8]);
                    dJointSetHingeParam(q, dParamStopCFM, p[9]);
                    break;
                case kJointTypeHinge2:
                    // Parameters without a number act on axis 1. Its stops sit in slots 11 and 12,
                    // after the suspension pair that is sent further down.
                    dJointSetHinge2Param(q, dParamLoStop, p[11]);
                    dJointSetHinge2Param(q, dParamHiStop, p[12]);
                    dJointSetHinge2Param(q, dParamLoStop, p[11]);
                    dJointSetHinge2Param(q, dParamStopERP, p[13]);
                    dJointSetHinge2Param(q, dParamStopCFM, p[14]);
                    dJointSetHinge2Param(q, dParamSuspensionERP, p[9]);
                    dJointSetHinge2Param(q, dParamSuspensionCFM, p[10]);
                    // The suffix 2 selects axis 2, the one the motor drives: p[15] is the speed
                    // wanted and p[16] the most force it may use to reach it.
                    dJointSetHinge2Param(q, dParamVel2, p[15]);
                    dJointSetHinge2Param(q, dParamFMax2, p[16]);
                    break;
                case kJointTypeSlider:
                    dJointSetSliderParam(q, dParamLoStop, p[3]);
                    dJointSetSliderParam(q, dParamHiStop, p[4]);
                    dJointSetSliderParam(q, dParamLoStop, p[3]);
                    dJointSetSliderParam(q, dParamStopERP, p[5]);
                    dJointSetSliderParam(q, dParamStopCFM, p[6]);
                    dJointSetSliderParam(q, dParamBounce, p[7]);
                    break;
                case kJointTypeUniversal:
                    dJointSetUniversalParam(q, dParamLoStop, p[9]);
                    dJointSetUniversalParam(q, dParamHiStop, p[10]);
                    dJointSetUniversalParam(q, dParamLoStop, p[9]);
                    dJointSetUniversalParam(q, dParamStopERP, p[11]);
                    dJointSetUniversalParam(q, dParamStopCFM, p[12]);
                    // Axis 2 repeats the pattern of axis 1 four slots higher: 9 to 12 become 13 to
                    // 16.
                    dJointSetUniversalParam(q, dParamLoStop2, p[13]);
                    dJointSetUniversalParam(q, dParamHiStop2, p[14]);
                    dJointSetUniversalParam(q, dParamLoStop2, p[13]);
                    dJointSetUniversalParam(q, dParamStopERP2, p[15]);
                    dJointSetUniversalParam(q, dParamStopCFM2, p[16]);
                    break;
                default: break;
            }
            // Cleared for ball joints too, which have nothing to send.
            j.iChanged = 0;
        }
    }
    // Runs even when no parameter changed, because axis 2 moves with the bodies.
    RefreshHinge2Axes();
}

// The wheel body of a hinge-2 turns in finite-rotation mode about the joint's current axis 2
void DYNController::RefreshHinge2Axes( )
{
    for (uint32_t i = 0, n = oJoints.GetCount(); i < n; ++i)
    {
        const Joint &j = *oJoints.GetAt(i);
        if (j.iType != kJointTypeHinge2 || j.pJoint == nullptr) continue;
        const dBodyID pOther = OtherBody(j);
        // Goes on only if the joint still links these two bodies in the order dJointAttach was
        // given them. Otherwise the axis would be set on a body that this joint does not hold.
        if (pOther == nullptr || dJointGetBody(j.pJoint, 0) != pBody || dJointGetBody(j.pJoint, 1) != pOther) continue;
        // ODE returns the axis in world space, which dBodySetFiniteRotationAxis also expects, so
        // no conversion is needed.
        dVector3 a;
        dJointGetHinge2Axis2(j.pJoint, a);
        dBodySetFiniteRotationAxis(pOther, a[0], a[1], a[2]);
    }
}

}} // namespace Corvane::EngineCore
