/*
 * Records what body, parts and joints the object should have, raises pending bits for them, and
 * destroys the ODE objects once built from those records. The functions here create no ODE body or
 * joint: handles stay null until the dynamics step fills them. Choosing another shape runs
 * DestroyBody first, which also drops the joints, so the body has to be chosen before its joints
 * are added. The joint creators get an entry from NewJoint, then fill its float slots in the
 * layout that the limit setters and the typed getters rely on.
 */
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <ode/ode.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Angles at or beyond a half turn stop there; not a number gives -pi.
float ClampAngle( float f )
{
    // The negated comparison is what catches not a number, because comparisons with it are false;
    // a plain f <= -kPi would let it through to the next line, which would return it. An angle of
    // 4.0 becomes 3.1415927.
    if (!(f > -kPi)) return -kPi;
    return f >= kPi ? kPi : f;
}

// Parameter slots of each joint type
enum : uint32_t
{
    // These are flat float indexes, not vector indexes. A hinge has two vectors in slots 0 to 5,
    // so its limits start at 6. They must agree with the order in which the Create functions list
    // their defaults.
    kHingeLimitMin = 6, kHingeLimitMax = 7,
    kHinge2Axis1LimitMin = 11, kHinge2Axis1LimitMax = 12,
    kUniversalAxis1LimitMin = 9, kUniversalAxis1LimitMax = 10,
    kUniversalAxis2LimitMin = 13, kUniversalAxis2LimitMax = 14,
};

// Counts in whole vectors: i = 1 writes slots 3, 4 and 5, the same ones that Joint::GetVector(1)
// reads.
void PutVector( DYNController::Joint &j, uint32_t i, const Vector3 &v )
{
    j.afParameters[3 * i] = v.x;
    j.afParameters[3 * i + 1] = v.y;
    j.afParameters[3 * i + 2] = v.z;
}

// Counts in single floats and does not check the end: a list that starts at slot 9 can hold at
// most eight values, which fill slots 9 to 16.
void PutValues( DYNController::Joint &j, uint32_t iFirst, std::initializer_list<float> a )
{
    for (float f : a) j.afParameters[iFirst++] = f;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Lifetime

DYNController::DYNController( )
{
    // The mass record is the physics engine's own structure at the precision it was built with.
    pMass = Memory::New<dMass>();
    if (pMass) dMassSetZero(pMass);
}

DYNController::~DYNController( )
{
    // ODE handles are plain pointers that nothing releases by itself. A built body has to be
    // dropped before its world is destroyed, since destroying an ODE world also frees the bodies
    // and joints in it.
    DestroyBody();
    Memory::Delete(pMass);
}

void DYNController::OnObjectUpdate( )
{
    iPendingChanges |= kPendingTransform;
}

// ------------------------------------------------------------------------------------------------
// Setters with rules

void DYNController::SetState( uint16_t i, bool b, uint32_t iPending )
{
    // The pending bit is raised even when the flag already had this value. From 0x28, setting
    // 0x100 gives 0x128 and clearing 0x20 gives 0x8.
    iStateFlags = uint16_t(b ? (iStateFlags | i) : (iStateFlags & ~i));
    iPendingChanges |= iPending;
}

void DYNController::SetKinematic( bool b )
{
    // SetMass calls this on each accepted value, so without this test an ordinary change of mass
    // would also mark the kinematic state as changed.
    if (IsKinematic() == b) return;
    SetState(kStateKinematic, b, kPendingKinematic);
}

void DYNController::SetMass( float f )
{
    if (std::isnan(f) || f == kInfinity || f == -kInfinity) return;     // refused: the mass stays
    if (f == FLT_MAX)
    {
        // fMass keeps its earlier value here, so GetMass does not report the largest float.
        SetKinematic(true);
        return;
    }
    fMass = NotNegative(f);
    iPendingChanges |= kPendingMass;
    // An ordinary mass also ends the kinematic state: SetMass(10) on a kinematic body makes it
    // react to forces again.
    SetKinematic(false);
}

// ------------------------------------------------------------------------------------------------
// Body

void DYNController::DestroyBody( )
{
    DestroyBody(true, true);
}

void DYNController::DestroyBody( bool bRemoveJoints, bool bClearParts )
{
    // Joints go before the body, because dBodyDestroy only detaches the joints attached to it and
    // does not free them.
    if (bRemoveJoints) RemoveAllJoints();
    if (pBody)
    {
        while (dGeomID g = dBodyGetFirstGeom(pBody)) dGeomDestroy(g);
        // Destroying a body leaves its geoms alive, so the loop above frees them first; each
        // dGeomDestroy detaches its geom, which is why asking for the first one again reaches the
        // end.
        dBodyDestroy(pBody);
        pBody = nullptr;
    }
    if (bClearParts)
    {
        aGeoms.RemoveAll();
        vCenterOfMassOffset = Vector3(0.0f, 0.0f, 0.0f);
    }
}

void DYNController::CreateSphereBody( float fRadius )
{
    if (!std::isfinite(fRadius)) return;
    const float r = std::fabs(fRadius);
    if (iBodyType == kBodyTypeSphere && vBodySize.x == fRadius) return;
    DestroyBody();
    iBodyType = kBodyTypeSphere;
    vBodySize.x = r;
    iPendingChanges |= kPendingNewBody;
}

void DYNController::CreateBoxBody( const Vector3 &vSize )
{
    // Asking again for the box already in place returns before DestroyBody, so its joints and its
    // built body survive the call.
    if (!IsFinite(vSize) || (iBodyType == kBodyTypeBox && vBodySize == vSize)) return;
    DestroyBody();
    iBodyType = kBodyTypeBox;
    vBodySize.Set(std::fabs(vSize.x), std::fabs(vSize.y), std::fabs(vSize.z));
    iPendingChanges |= kPendingNewBody;
}

void DYNController::CreateCapsuleBody( float fRadius, float fLength, uint8_t iAxis )
{
    if (!std::isfinite(fRadius) || !std::isfinite(fLength)) return;
    if (iBodyType == kBodyTypeCapsule && vBodySize == Vector3(fRadius, fLength, float(iAxis))) return;
    DestroyBody();
    iBodyType = kBodyTypeCapsule;
    vBodySize.Set(std::fabs(fRadius), std::fabs(fLength), float(iAxis));
    iPendingChanges |= kPendingNewBody;
}

void DYNController::CreateCompositeBody( )
{
    // A body that is already composite keeps its parts, and further Add calls extend the list.
    if (iBodyType == kBodyTypeComposite) return;
    DestroyBody();
    iBodyType = kBodyTypeComposite;
}

bool DYNController::AddGeom( uint8_t iType, const Vector3 &vOffset, const Vector3 &vSize )
{
    // The callers pass sizes through fabs, which leaves infinity and not a number as they are, so
    // this one test covers them too.
    if (iBodyType != kBodyTypeComposite || !IsFinite(vOffset) || !IsFinite(vSize)) return false;
    Geom g;
    g.iType = iType;
    g.vSize = vSize;
    g.vOffset = vOffset;
    return aGeoms.Add(g) != Array<Geom, kMemDynamics>::kInvalidIndex;
}

bool DYNController::AddCompositeBodySphereGeom( const Vector3 &vOffset, float fRadius )
{
    return AddGeom(kBodyTypeSphere, vOffset, Vector3(std::fabs(fRadius), 0.0f, 0.0f));
}

bool DYNController::AddCompositeBodyBoxGeom( const Vector3 &vOffset, const Vector3 &vSize )
{
    return AddGeom(kBodyTypeBox, vOffset, Vector3(std::fabs(vSize.x), std::fabs(vSize.y), std::fabs(vSize.z)));
}

bool DYNController::AddCompositeBodyCapsuleGeom( const Vector3 &vOffset, float fRadius, float fLength, uint8_t iAxis )
{
    return AddGeom(kBodyTypeCapsule, vOffset, Vector3(std::fabs(fRadius), std::fabs(fLength), float(iAxis)));
}

bool DYNController::FinalizeCompositeBody( )
{
    if (iBodyType != kBodyTypeComposite || aGeoms.IsEmpty()) return false;
    // The request is made only now, so that a step that runs while parts are still being added is
    // not asked to build from half a list.
    iPendingChanges |= kPendingNewBody;
    return true;
}

// ------------------------------------------------------------------------------------------------
// Joints

Vector3 DYNController::ToLocalPoint( const Vector3 &v ) const
{
    Vector3 p = v;
    if (pObject) pObject->GetTransform().GlobalToLocal(p, true, true, true, true);
    return p;
}

Vector3 DYNController::ToLocalDirection( const Vector3 &v ) const
{
    Vector3 d = v;
    if (pObject) pObject->GetTransform().GlobalToLocal(d, false, true, false, false);
    return d.Normalize();
}

DYNController::Joint *DYNController::NewJoint( uint32_t iID, uint8_t iType, Object *pOther )
{
    // The test is on the chosen shape, not on pBody, so joints can be added before the step has
    // built the body.
    if (iBodyType == kBodyTypeNone || oJoints.Contains(iID)) return nullptr;
    Joint j;
    j.iType = iType;
    j.iChanged = 1;
    j.pOtherObject = pOther;
    if (!oJoints.Add(iID, j)) return nullptr;
    iPendingChanges |= kPendingNewJoint;
    // Add was given the local j, so the stored entry is looked up for the caller to fill in.
    return oJoints.Get(iID);
}

bool DYNController::CreateBallJoint( uint32_t iID, Object *pOther )
{
    Joint *j = NewJoint(iID, kJointTypeBall, pOther);
    if (j == nullptr) return false;
    PutVector(*j, 0, Vector3(0.0f, 0.0f, 0.0f));                    // the owner's own origin
    return true;
}

bool DYNController::CreateHingeJoint( uint32_t iID, Object *pOther )
{
    Joint *j = NewJoint(iID, kJointTypeHinge, pOther);
    if (j == nullptr) return false;
    PutVector(*j, 0, Vector3(0.0f, 0.0f, 0.0f));
    // The axis is the world's vertical at the moment of creation, turned into the owner's space;
    // an owner lying on its side still gets a vertical hinge.
    PutVector(*j, 1, ToLocalDirection(Vector3(0.0f, 1.0f, 0.0f)));
    // Slots 6 to 9: both limits start infinite, which means no stop, followed by the limit's ERP
    // and CFM.
    PutValues(*j, 6, { -kInfinity, kInfinity, 0.5f, 0.01f });
    return true;
}

// Midway between the owner and the other object; the owner's origin without one.
static Vector3 JointMidpoint( const Object *pOwner, const Object *pOther )
{
    // With the owner at (0, 0, 0) and the other object at (4, 2, 0) the result is (2, 1, 0), in
    // global space; callers convert it.
    const Vector3 a = pOwner ? pOwner->GetTransform().GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f, 0.0f, 0.0f);
    if (pOther == nullptr) return a;
    return (a + pOther->GetTransform().GetTranslation(Transform::kGlobalSpace)) * 0.5f;
}

bool DYNController::CreateHinge2Joint( uint32_t iID, Object *pOther )
{
    Joint *j = NewJoint(iID, kJointTypeHinge2, pOther);
    if (j == nullptr) return false;
    PutVector(*j, 0, pOther ? ToLocalPoint(JointMidpoint(pObject, pOther)) : Vector3(0.0f, 0.0f, 0.0f));
    PutVector(*j, 1, ToLocalDirection(Vector3(0.0f, 1.0f, 0.0f)));
    PutVector(*j, 2, ToLocalDirection(Vector3(1.0f, 0.0f, 0.0f)));
    // Three vectors take slots 0 to 8, so this list starts at 9 and its two infinities land in the
    // limit slots 11 and 12.
    PutValues(*j, 9, { 0.5f, 0.0f, -kInfinity, kInfinity, 0.5f, 0.01f, 0.0f, 0.0f });
    return true;
}

bool DYNController::CreateSliderJoint( uint32_t iID, Object *pOther )
{
    Joint *j = NewJoint(iID, kJointTypeSlider, pOther);
    if (j == nullptr) return false;
    Vector3 vAxis(0.0f, 1.0f, 0.0f);
    if (pOther && pObject)
    {
        const Vector3 d = pOther->GetTransform().GetTranslation(Transform::kGlobalSpace) - pObject->GetTransform().GetTranslation(Transform::kGlobalSpace);
        vAxis = ToLocalDirection(d);
    }
    PutVector(*j, 0, vAxis);
    PutValues(*j, 3, { -kInfinity, kInfinity, 0.5f, 0.01f, 0.0f });
    return true;
}

bool DYNController::CreateUniversalJoint( uint32_t iID, Object *pOther )
{
    Joint *j = NewJoint(iID, kJointTypeUniversal, pOther);
    if (j == nullptr) return false;
    PutVector(*j, 0, pOther ? ToLocalPoint(JointMidpoint(pObject, pOther)) : Vector3(0.0f, 0.0f, 0.0f));
    PutVector(*j, 1, ToLocalDirection(Vector3(0.0f, 1.0f, 0.0f)));
    PutVector(*j, 2, ToLocalDirection(Vector3(1.0f, 0.0f, 0.0f)));
    // Two runs of four, one per axis: the limits of the first are in slots 9 and 10, those of the
    // second in 13 and 14.
    PutValues(*j, 9, { -kInfinity, kInfinity, 0.5f, 0.01f, -kInfinity, kInfinity, 0.5f, 0.01f });
    return true;
}

void DYNController::RemoveJoint( uint32_t iID )
{
    uint32_t i = 0;
    if (!oJoints.GetIndex(iID, i)) return;
    // The table entry holds the handle, so the ODE joint is destroyed before the entry goes. One
    // that was never built has a null handle and needs no call.
    if (Joint *j = oJoints.GetAt(i); j->pJoint) dJointDestroy(j->pJoint);
    oJoints.RemoveAt(i);
}

void DYNController::RemoveAllJoints( )
{
    while (oJoints.GetCount()) RemoveJoint(*oJoints.GetKeyAt(0));
}

void DYNController::SetJointParameter( uint32_t iID, uint8_t iType, uint32_t iParameter, float f )
{
    Joint *j = oJoints.Get(iID);
    // Slots mean different things by type: slot 6 is the lower limit of a hinge but the x of the
    // second axis of a hinge2, so a wrong type would damage an axis.
    if (j == nullptr || j->iType != iType) return;
    j->afParameters[iParameter] = f;
    j->iChanged = 1;
}

void DYNController::SetHingeJointAxisAngleLimitMin( uint32_t iID, float f )      { SetJointParameter(iID, kJointTypeHinge, kHingeLimitMin, ClampAngle(f)); }
void DYNController::SetHingeJointAxisAngleLimitMax( uint32_t iID, float f )      { SetJointParameter(iID, kJointTypeHinge, kHingeLimitMax, ClampAngle(f)); }
void DYNController::SetHinge2JointAxis1AngleLimitMin( uint32_t iID, float f )    { SetJointParameter(iID, kJointTypeHinge2, kHinge2Axis1LimitMin, ClampAngle(f)); }
void DYNController::SetHinge2JointAxis1AngleLimitMax( uint32_t iID, float f )    { SetJointParameter(iID, kJointTypeHinge2, kHinge2Axis1LimitMax, ClampAngle(f)); }
void DYNController::SetUniversalJointAxis1AngleLimitMin( uint32_t iID, float f ) { SetJointParameter(iID, kJointTypeUniversal, kUniversalAxis1LimitMin, ClampAngle(f)); }
void DYNController::SetUniversalJointAxis1AngleLimitMax( uint32_t iID, float f ) { SetJointParameter(iID, kJointTypeUniversal, kUniversalAxis1LimitMax, ClampAngle(f)); }
void DYNController::SetUniversalJointAxis2AngleLimitMin( uint32_t iID, float f ) { SetJointParameter(iID, kJointTypeUniversal, kUniversalAxis2LimitMin, ClampAngle(f)); }
void DYNController::SetUniversalJointAxis2AngleLimitMax( uint32_t iID, float f ) { SetJointParameter(iID, kJointTypeUniversal, kUniversalAxis2LimitMax, ClampAngle(f)); }

}} // namespace Corvane::EngineCore
