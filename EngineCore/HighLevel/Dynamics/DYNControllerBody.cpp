// The controller's body in the physics world: creation, the changes pushed once per frame, the
// forces of each step, the results read back after it and the object placed between two steps.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Math.h"

#include <ode/ode.h>

#include <cfloat>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// What the physics engine accepts without ending the process: masses and sizes strictly positive
// and of a magnitude its inertia arithmetic holds in double precision.
constexpr dReal kMinPositive = 1e-6;
constexpr dReal kMaxSize = 1e6;
constexpr dReal kMaxMass = 1e15;
// Collision spaces index positions by whole cell numbers: beyond this a small geom's cell no longer
// fits and the collision pass stops the process, so bodies never go further.
constexpr dReal kWorldBound = 1e8;

// The finite test comes first because a not-a-number fails both comparisons and would pass through
// unchanged. Infinity also becomes 0, the centre, while a finite 3e8 becomes 1e8.
dReal InWorld( dReal d )
{
    if (!std::isfinite(d)) return 0.0;
    return d > kWorldBound ? kWorldBound : (d < -kWorldBound ? -kWorldBound : d);
}

// A body thrown out of the world (or whose state the solver lost) is put back at its edge, still
bool KeepInWorld( dBodyID b )
{
    // These pointers lead into the body's live state, so the corrected values are built in local
    // arrays and compared before any setter overwrites what the pointers show.
    const dReal *p = dBodyGetPosition(b), *v = dBodyGetLinearVel(b), *w = dBodyGetAngularVel(b), *q = dBodyGetQuaternion(b);
    bool bMoved = false;
    dReal aPosition[3], aVelocity[3];
    for (int i = 0; i < 3; ++i)
    {
        aPosition[i] = InWorld(p[i]);
        aVelocity[i] = std::isfinite(v[i]) ? v[i] : 0.0;
        // A not-a-number differs from everything, so this test catches lost coordinates as well as
        // clamped ones. Only the offending axis loses its speed: at x = 3e8 with velocity (5, 0,
        // 2) the body goes to x = 1e8 with velocity (0, 0, 2).
        if (aPosition[i] != p[i]) { bMoved = true; aVelocity[i] = 0.0; }
    }
    if (bMoved || aVelocity[0] != v[0] || aVelocity[1] != v[1] || aVelocity[2] != v[2])
    {
        dBodySetPosition(b, aPosition[0], aPosition[1], aPosition[2]);
        dBodySetLinearVel(b, aVelocity[0], aVelocity[1], aVelocity[2]);
        bMoved = true;
    }
    if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2]))
    {
        dBodySetAngularVel(b, 0, 0, 0);
        bMoved = true;
    }
    if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2]) || !std::isfinite(q[3]))
    {
        // The library stores w first, so this is the identity rotation.
        const dQuaternion r = { 1, 0, 0, 0 };
        dBodySetQuaternion(b, r);
        bMoved = true;
    }
    return bMoved;
}

// The sign is dropped, so -2 gives 2, and infinity ends at kMaxSize.
dReal LimitSize( float f )
{
    const dReal d = std::fabs(dReal(f));
    if (!(d >= kMinPositive)) return kMinPositive;                  // zero and not-a-number too
    return d > kMaxSize ? kMaxSize : d;
}

// Unlike a size, a negative mass is not mirrored: -5 gives kMinPositive.
dReal LimitMass( float f )
{
    const dReal d = dReal(f);
    if (!(d >= kMinPositive)) return kMinPositive;
    return d > kMaxMass ? kMaxMass : d;
}

dReal LimitOffset( float f )
{
    if (!std::isfinite(f)) return 0.0;
    return f > kMaxSize ? kMaxSize : (f < -kMaxSize ? -kMaxSize : dReal(f));
}

// The engine's capsule lies along its own z: the axis byte picks 1 x, 2 y, 3 z (anything else z).
int CapsuleDirection( float fAxis )
{
    return fAxis == 0.0f ? 1 : (fAxis == 1.0f ? 2 : 3);
}

// With bTotal the value is the mass of the whole capsule, otherwise a density, which lets the
// parts of a composite weigh in proportion to their volume. vSize holds the radius in x, the
// length in y and the axis selector in z.
void SetCapsuleMass( dMass *m, bool bTotal, dReal fMassOrDensity, const Vector3 &vSize )
{
    const int iDir = CapsuleDirection(vSize.z);
    if (bTotal) dMassSetCapsuleTotal(m, fMassOrDensity, iDir, LimitSize(vSize.x), LimitSize(vSize.y));
    else        dMassSetCapsule(m, fMassOrDensity, iDir, LimitSize(vSize.x), LimitSize(vSize.y));
}

// One geom of a shape (1 sphere, 2 box, 3 capsule), attached to the body, owned by the object
dGeomID CreateGeom( dSpaceID pSpace, dBodyID pBody, uint8_t iType, const Vector3 &vSize, Object *pObject )
{
    dGeomID g = nullptr;
    switch (iType)
    {
        case DYNController::kBodyTypeSphere:  g = dCreateSphere(pSpace, LimitSize(vSize.x)); break;
        case DYNController::kBodyTypeBox:     g = dCreateBox(pSpace, LimitSize(vSize.x), LimitSize(vSize.y), LimitSize(vSize.z)); break;
        case DYNController::kBodyTypeCapsule: g = dCreateCapsule(pSpace, LimitSize(vSize.x), LimitSize(vSize.y)); break;
        default: return nullptr;
    }
    if (g == nullptr) return nullptr;
    // The body must be attached before any offset is set, since the library accepts offsets only
    // on a geom that has a body.
    dGeomSetBody(g, pBody);
    dGeomSetData(g, pObject);
    if (iType == DYNController::kBodyTypeCapsule && vSize.z != 2.0f && CapsuleDirection(vSize.z) != 3)
    {
        // A quarter turn about y carries the capsule's z axis onto x, and one about x carries it
        // onto the y line. The capsule is symmetric end to end, so the sign of the turn does not
        // matter. The axis must agree with the one SetCapsuleMass uses, or shape and inertia would
        // point different ways.
        dQuaternion q;
        if (vSize.z == 0.0f) dQFromAxisAndAngle(q, 0, 1, 0, M_PI * 0.5);
        else                 dQFromAxisAndAngle(q, 1, 0, 0, M_PI * 0.5);
        dGeomSetOffsetQuaternion(g, q);
    }
    return g;
}

// The tolerance is absolute. A not-a-number compares as not different, so callers check for finite
// values first.
bool Differs( float a, float b )        { return std::fabs(a - b) > 1e-6f; }

// A quaternion of almost no length (below about 1e-6) has no direction to normalize and describes
// no rotation, so it is refused like a non-finite one.
bool IsUsable( const Quaternion &q )
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)
        && (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 1e-12f;
}

Vector3 ToVector( const dReal *p )       { return Vector3(float(p[0]), float(p[1]), float(p[2])); }

} // namespace

// ------------------------------------------------------------------------------------------------
// Body creation

Vector3 DYNController::GetBodyOrigin( ) const
{
    // The physics engine puts a body's origin at its centre of mass. For a composite that centre
    // is computed in CreateODEBody, so the result is meaningful only after the mass has been
    // built.
    return iBodyType == kBodyTypeComposite ? vBodyOffset + vCenterOfMassOffset : vBodyOffset;
}

void DYNController::ApplyODEMass( )
{
    if (pBody == nullptr || pMass == nullptr) return;
    // The body takes only a centred, positive, positive-definite mass: anything else would stop
    // the process inside the physics engine, so it falls back to a unit sphere of the same total.
    pMass->c[0] = pMass->c[1] = pMass->c[2] = 0.0;
    // Written as a negated comparison so that a not-a-number mass also takes the fallback.
    if (!(pMass->mass > 0.0) || !std::isfinite(pMass->mass) || !dMassCheck(pMass))
        dMassSetSphereTotal(pMass, fMass == FLT_MAX ? 1.0 : LimitMass(fMass), 1.0);
    // Setting the mass recomputes the inverse mass and inertia, which would undo an earlier
    // kinematic state. The choice between kinematic and dynamic therefore has to follow it, and
    // each change of mass or state goes through this method again.
    dBodySetMass(pBody, pMass);
    // Immovable (zero inverse mass and inertia) when kinematic, of the largest mass or off
    if (IsKinematic() || fMass == FLT_MAX || !UseDynamics()) dBodySetKinematic(pBody);
    else                                                       dBodySetDynamic(pBody);
}

bool DYNController::CreateODEBody( dxWorld *pWorld, dxSpace *pSpace )
{
    // The request is consumed even if the checks below refuse it, so another attempt needs
    // kPendingNewBody set again. True is returned only when a body was really made.
    if ((iPendingChanges & kPendingNewBody) == 0) return false;
    iPendingChanges &= ~kPendingNewBody;
    if (pBody || iBodyType == kBodyTypeNone || pWorld == nullptr || pMass == nullptr) return false;
    pBody = dBodyCreate(pWorld);
    if (pBody == nullptr) return false;
    dBodySetPosition(pBody, 0, 0, 0);
    dBodySetLinearVel(pBody, 0, 0, 0);
    dBodySetAngularVel(pBody, 0, 0, 0);
    dBodySetForce(pBody, 0, 0, 0);
    dBodySetTorque(pBody, 0, 0, 0);
    dBodySetMaxAngularSpeed(pBody, 999.0);
    // The body keeps a plain pointer to this controller, so the controller must not move or go
    // away while the body can still be asked for its data.
    dBodySetData(pBody, this);

    // Mass by shape; the largest float means immovable and gives the engine a unit mass
    const dReal m = fMass == FLT_MAX ? 1.0 : LimitMass(fMass);
    switch (iBodyType)
    {
        case kBodyTypeSphere:  dMassSetSphereTotal(pMass, m, LimitSize(vBodySize.x)); break;
        case kBodyTypeBox:     dMassSetBoxTotal(pMass, m, LimitSize(vBodySize.x), LimitSize(vBodySize.y), LimitSize(vBodySize.z)); break;
        case kBodyTypeCapsule: SetCapsuleMass(pMass, true, m, vBodySize); break;
        case kBodyTypeComposite:
        {
            // Each part is built with density 1, moved to its offset and summed. Only the
            // proportions matter at this stage, as the total is rescaled afterwards.
            dMassSetZero(pMass);
            for (uint32_t i = 0, n = aGeoms.GetCount(); i < n; ++i)
            {
                const Geom &g = aGeoms[i];
                dMass oPart;
                dMassSetZero(&oPart);
                if (g.iType == kBodyTypeSphere)       dMassSetSphere(&oPart, 1.0, LimitSize(g.vSize.x));
                else if (g.iType == kBodyTypeBox)     dMassSetBox(&oPart, 1.0, LimitSize(g.vSize.x), LimitSize(g.vSize.y), LimitSize(g.vSize.z));
                else if (g.iType == kBodyTypeCapsule) SetCapsuleMass(&oPart, false, 1.0, g.vSize);
                else continue;
                dMassTranslate(&oPart, LimitOffset(g.vOffset.x), LimitOffset(g.vOffset.y), LimitOffset(g.vOffset.z));
                dMassAdd(pMass, &oPart);
            }
            // With no part of a known shape the mass stays zero, and ApplyODEMass then substitutes
            // its sphere.
            if (pMass->mass > 0.0)
            {
                // The centre has to be saved before the translation below brings it to zero. Two
                // equal spheres at x = 0 and x = 4 give an offset of 2, and their geoms are later
                // placed at -2 and +2 from the body's origin.
                vCenterOfMassOffset = ToVector(pMass->c);
                dMassTranslate(pMass, -pMass->c[0], -pMass->c[1], -pMass->c[2]);
                // Scales mass and inertia together: parts of 3 and 1 with a wanted total of 8 end
                // up contributing 6 and 2.
                dMassAdjust(pMass, m);
            }
            break;
        }
        default: dMassSetSphereTotal(pMass, m, 1.0); break;
    }
    ApplyODEMass();

    // Geoms, filtered by the collision category and mask
    if (iBodyType == kBodyTypeComposite)
    {
        for (uint32_t i = 0, n = aGeoms.GetCount(); i < n; ++i)
        {
            const Geom &g = aGeoms[i];
            if (dGeomID p = CreateGeom(pSpace, pBody, g.iType, g.vSize, pObject))
            {
                // Offsets are given from the composite's own origin but the library wants them
                // from the centre of mass, hence the subtraction.
                const Vector3 v = g.vOffset - vCenterOfMassOffset;
                dGeomSetOffsetPosition(p, LimitOffset(v.x), LimitOffset(v.y), LimitOffset(v.z));
            }
        }
    }
    else CreateGeom(pSpace, pBody, iBodyType, vBodySize, pObject);
    for (dGeomID g = dBodyGetFirstGeom(pBody); g; g = dBodyGetNextGeom(g))
    {
        dGeomSetCategoryBits(g, oCollisionCategory.GetBits());
        dGeomSetCollideBits(g, oCollisionMask.GetBits());
    }
    // Forced, because the cached transform may already equal the object's while the new body still
    // sits at the origin. It needs vCenterOfMassOffset, so it follows the mass computation. The
    // placement is done here, which is why kPendingTransform is left out of the mask below.
    UpdateODETransform(true);
    // A new body takes every property: changes made before it existed were dropped with the mask
    iPendingChanges |= kPendingDefault & ~kPendingTransform;
    return true;
}

// ------------------------------------------------------------------------------------------------
// Placements

void DYNController::UpdateODETransform( bool bForce )
{
    // Compares the object with the transform last written by ComputeCurrentTransform. An object
    // that only followed its body shows no difference and the body keeps its exact simulated
    // position; one moved from elsewhere takes the body along.
    if (pBody == nullptr || pObject == nullptr) return;
    const Transform &t = pObject->GetTransform();
    const Vector3 T = t.GetTranslation(Transform::kGlobalSpace);
    if (IsFinite(T) && (bForce || Differs(T.x, vCurrentTranslation.x) || Differs(T.y, vCurrentTranslation.y) || Differs(T.z, vCurrentTranslation.z)))
    {
        Vector3 p = GetBodyOrigin();
        t.LocalToGlobal(p, true, true, false, true);
        if (IsFinite(p)) dBodySetPosition(pBody, InWorld(p.x), InWorld(p.y), InWorld(p.z));
        // All three are set together so that the interpolation starts from the new place instead
        // of sweeping across from the old one.
        vPreviousStepTranslation = vNextStepTranslation = vCurrentTranslation = T;
    }
    const Quaternion R = t.GetRotation(Transform::kGlobalSpace);
    const Quaternion &C = qCurrentRotation;
    if (IsUsable(R) && (bForce || Differs(R.x, C.x) || Differs(R.y, C.y) || Differs(R.z, C.z) || Differs(R.w, C.w)))
    {
        // The library puts w first. Negating w alone yields the inverse rotation, since q and -q
        // are the same rotation; ComputeNextStepTransform negates it again on reading, so both
        // places must change together.
        const dQuaternion q = { -R.w, R.x, R.y, R.z };
        dBodySetQuaternion(pBody, q);
        qPreviousStepRotation = qNextStepRotation = qCurrentRotation = R;
    }
}

void DYNController::ComputeNextStepTransform( )
{
    // A body that is absent, switched off or asleep does not drive the object. The next transform
    // is then taken from the object itself.
    if (pBody == nullptr || !UseDynamics() || !dBodyIsEnabled(pBody))
    {
        if (pObject)
        {
            vNextStepTranslation = pObject->GetTransform().GetTranslation(Transform::kGlobalSpace);
            qNextStepRotation = pObject->GetTransform().GetRotation(Transform::kGlobalSpace);
        }
        return;
    }
    // The old target becomes the starting point before the new one is read. Once per step, this
    // leaves the last two steps for ComputeCurrentTransform to blend.
    vPreviousStepTranslation = vNextStepTranslation;
    qPreviousStepRotation = qNextStepRotation;
    if (UseRotations())
    {
        const dReal *q = dBodyGetQuaternion(pBody);
        qNextStepRotation.Set(float(q[1]), float(q[2]), float(q[3]), float(-q[0]));
    }
    else if (pObject) qNextStepRotation = pObject->GetTransform().GetRotation(Transform::kGlobalSpace);
    // The reverse of the placement in UpdateODETransform: the body's origin offset, turned into
    // global space, is taken off the body's position to find the object's.
    Vector3 vOffset = GetBodyOrigin();
    if (pObject) pObject->GetTransform().LocalToGlobal(vOffset, false, true, false, true);
    vNextStepTranslation = ToVector(dBodyGetPosition(pBody)) - vOffset;
}

void DYNController::ComputeCurrentTransform( float fAlpha )
{
    // fAlpha runs from the previous step at 0 to the next one at 1. With x going from 2 to 4, an
    // fAlpha of 0.25 places the object at 2.5.
    if (pBody && UseDynamics() && dBodyIsEnabled(pBody))
    {
        if (UseRotations())
        {
            qCurrentRotation.Slerp(qPreviousStepRotation, qNextStepRotation, fAlpha);
            if (pObject && IsUsable(qCurrentRotation)) pObject->GetTransform().SetRotation(qCurrentRotation, Transform::kGlobalSpace);
        }
        else qCurrentRotation = qNextStepRotation;
        vCurrentTranslation = vPreviousStepTranslation + (vNextStepTranslation - vPreviousStepTranslation) * fAlpha;
        // The object receives the same value that is kept in vCurrentTranslation, which lets
        // UpdateODETransform recognise the move as its own in the next frame.
        if (pObject && IsFinite(vCurrentTranslation)) pObject->GetTransform().SetTranslation(vCurrentTranslation, Transform::kGlobalSpace);
        return;
    }
    // Nothing is written to the object here; only the cached transform catches up with it.
    qCurrentRotation = qNextStepRotation;
    vCurrentTranslation = vNextStepTranslation;
}

// ------------------------------------------------------------------------------------------------
// Once per frame with steps: the pending changes, in a fixed order

void DYNController::UpdateBeforeODE( float fFrameTime )
{
    if (pBody && iPendingChanges)
    {
        uint32_t &m = iPendingChanges;
        // Reports a bit and clears it at once. Later blocks may set a bit again for a block
        // further down, so the order of the tests is part of the logic.
        const auto Take = [&m]( uint32_t iBit ) { const bool b = (m & iBit) != 0; m &= ~iBit; return b; };
        if (Take(kPendingAutoIdle)) dBodySetAutoDisableFlag(pBody, UseAutoIdle() ? 1 : 0);
        // The library squares the thresholds itself: squaring them here too would make them tiny
        if (Take(kPendingAutoIdleLinearThreshold)) dBodySetAutoDisableLinearThreshold(pBody, fAutoIdleLinearThreshold);
        if (Take(kPendingAutoIdleAngularThreshold)) dBodySetAutoDisableAngularThreshold(pBody, fAutoIdleAngularThreshold);
        Take(kPendingLinearVelocityLimit);                          // applied after each step
        // A limit of 0 keeps a body without rotations from spinning, whatever torque the contacts
        // give it.
        if (Take(kPendingAngularVelocityLimit)) dBodySetMaxAngularSpeed(pBody, UseRotations() ? fAngularVelocityLimit : 0.0);
        if (Take(kPendingAutoIdleTime)) dBodySetAutoDisableTime(pBody, fAutoIdleTime);
        if (Take(kPendingCollisions))
            for (dGeomID g = dBodyGetFirstGeom(pBody); g; g = dBodyGetNextGeom(g))
                UseCollisions() ? dGeomEnable(g) : dGeomDisable(g);
        if (Take(kPendingCollisionFilter))
            for (dGeomID g = dBodyGetFirstGeom(pBody); g; g = dBodyGetNextGeom(g))
            {
                dGeomSetCategoryBits(g, oCollisionCategory.GetBits());
                dGeomSetCollideBits(g, oCollisionMask.GetBits());
            }
        if (Take(kPendingGravity)) dBodySetGravityMode(pBody, UseGravity() ? 1 : 0);
        if (Take(kPendingRotations))
        {
            dBodySetGyroscopicMode(pBody, UseRotations() ? 1 : 0);
            dBodySetMaxAngularSpeed(pBody, UseRotations() ? fAngularVelocityLimit : 0.0);
        }
        if (Take(kPendingLinearVelocity))
        {
            // Setting a velocity does not wake a sleeping body in the library, so it is enabled
            // first. A null velocity leaves it asleep.
            if (UseDynamics() && !vLinearVelocity.IsNull()) dBodyEnable(pBody);
            dBodySetLinearVel(pBody, vLinearVelocity.x, vLinearVelocity.y, vLinearVelocity.z);
        }
        if (Take(kPendingAngularVelocity))
        {
            if (UseDynamics() && !vAngularVelocity.IsNull()) dBodyEnable(pBody);
            dBodySetAngularVel(pBody, vAngularVelocity.x, vAngularVelocity.y, vAngularVelocity.z);
        }
        if (Take(kPendingMass))
        {
            // Rescaling keeps the shape's distribution of inertia, so the mass need not be rebuilt
            // from the geoms. The largest float is skipped because ApplyODEMass makes such a body
            // immovable instead.
            if (fMass < FLT_MAX && pMass->mass > 0.0) dMassAdjust(pMass, LimitMass(fMass));
            ApplyODEMass();
            // Passes on to the kPendingDynamics block below, which enables or disables the body to
            // match.
            m |= kPendingDynamics;
        }
        if (Take(kPendingKinematic))
        {
            ApplyODEMass();
            m |= kPendingDynamics;
        }
        if (Take(kPendingDynamics))
        {
            if (UseDynamics()) dBodyEnable(pBody);
            else               dBodyDisable(pBody);
            ApplyODEMass();
        }
        // Last of the blocks that enable or disable, so a requested idle state overrides a wake-up
        // caused by a new velocity or mass in the same frame.
        if (Take(kPendingIdle))
        {
            if (!UseDynamics() || IsIdle()) dBodyDisable(pBody);
            else                            dBodyEnable(pBody);
        }
    }
    if (pBody)
    {
        // Runs whether or not kPendingTransform was set, as the method finds out by itself if the
        // object moved. The bit is then simply cleared.
        UpdateODETransform(false);
        iPendingChanges &= ~kPendingTransform;
        PushJointParameters();
    }
    fLastCollisionTime += fFrameTime;
    // Both contact lists start empty each frame, with or without a body; the steps fill them
    // again.
    aStepContacts.RemoveAll();
    aLastCollisionContacts.RemoveAll();
}

// ------------------------------------------------------------------------------------------------
// Each step

void DYNController::StepBeforeODE( float fStep )
{
    if (pBody)
    {
        KeepInWorld(pBody);                                         // nothing non-finite enters a step
        if (UseDynamics())
        {
            // Constant forces are weighted down after skipped frames: 3 skipped frames give a
            // weight of 1/4.
            const double w = iSkippedFrames ? 1.0 / (1.0 + iSkippedFrames) : 1.0;
            const double h = fStep > 0.0f ? fStep : 1.0;
            // A punctual force is divided by the step length because the solver multiplies by it
            // again: 10 over a step of 0.02 is applied as 500 and changes the momentum by exactly
            // 10. The library empties its accumulators after each step, so constant forces are
            // handed over anew every time.
            const double F[3] = { vPonctualForce.x / h + vConstantForce.x * w, vPonctualForce.y / h + vConstantForce.y * w, vPonctualForce.z / h + vConstantForce.z * w };
            const double T[3] = { vPonctualTorque.x / h + vConstantTorque.x * w, vPonctualTorque.y / h + vConstantTorque.y * w, vPonctualTorque.z / h + vConstantTorque.z * w };
            const double f2 = F[0] * F[0] + F[1] * F[1] + F[2] * F[2], t2 = T[0] * T[0] + T[1] * T[1] + T[2] * T[2];
            // The thresholds are on squared lengths, so forces and torques below 1e-6 do not wake
            // a sleeping body. An overflowing or non-finite sum is not passed on.
            if ((f2 >= 1e-12 || t2 >= 1e-12) && std::isfinite(f2) && std::isfinite(t2))
            {
                // A force alone does not wake a body in the library either.
                if (!dBodyIsEnabled(pBody)) dBodyEnable(pBody);
                dBodySetForce(pBody, F[0], F[1], F[2]);
                dBodySetTorque(pBody, T[0], T[1], T[2]);
            }
            RefreshHinge2Axes();
        }
        else
        {
            // A body without dynamics must not drift on leftover speed or force, so all four are
            // zeroed before each step.
            dBodySetForce(pBody, 0, 0, 0);
            dBodySetTorque(pBody, 0, 0, 0);
            dBodySetLinearVel(pBody, 0, 0, 0);
            dBodySetAngularVel(pBody, 0, 0, 0);
        }
    }
    // Punctual forces act in one step only, even if the frame has several. The constant ones stay
    // until UpdateAfterODE.
    vPonctualForce.SetNull();
    vPonctualTorque.SetNull();
    iSkippedFrames = 0;
    aStepContacts.RemoveAll();
}

void DYNController::StepAfterODE( float fStep )
{
    // Repeated after the step, because the solver itself can produce a lost or far-flung state,
    // which must not reach the velocities and transforms read below.
    if (pBody) KeepInWorld(pBody);
    // The library puts bodies to sleep on its own, so the idle flag is copied back from the body
    // after each step.
    if (pBody) iStateFlags = uint16_t(dBodyIsEnabled(pBody) ? (iStateFlags & ~kStateIdle) : (iStateFlags | kStateIdle));
    if (pBody == nullptr || !UseDynamics() || !dBodyIsEnabled(pBody))
    {
        vLinearVelocity.SetNull();
        vAngularVelocity.SetNull();
    }
    else
    {
        vLinearVelocity = ToVector(dBodyGetLinearVel(pBody));
        if (UseRotations()) vAngularVelocity = ToVector(dBodyGetAngularVel(pBody));
        const auto Damp = [fStep]( Vector3 &v, const Vector3 &d )
        {
            // Returns false when no axis is damped, which spares writing the velocity back to the
            // body.
            if (d.x <= 1e-6f && d.y <= 1e-6f && d.z <= 1e-6f) return false;
            // The factor is clamped at 0 so that strong damping stops the body rather than
            // reversing it: with a step of 0.02, a damping of 2 gives 0.96, while 100 would give
            // -1 and becomes 0.
            v.x *= Math::Clamp(1.0f - d.x * fStep, 0.0f, 1.0f);
            v.y *= Math::Clamp(1.0f - d.y * fStep, 0.0f, 1.0f);
            v.z *= Math::Clamp(1.0f - d.z * fStep, 0.0f, 1.0f);
            return true;
        };
        if (Damp(vLinearVelocity, vLinearDamping)) dBodySetLinearVel(pBody, vLinearVelocity.x, vLinearVelocity.y, vLinearVelocity.z);
        if (Damp(vAngularVelocity, vAngularDamping)) dBodySetAngularVel(pBody, vAngularVelocity.x, vAngularVelocity.y, vAngularVelocity.z);
        if (fLinearVelocityLimit < 9999.0f)
        {
            // A negative limit (read from a file) stops the body: scaling by it would reverse the
            // velocity, and a resting body would get 0 x infinity
            const float fLimit = fLinearVelocityLimit > 0.0f ? fLinearVelocityLimit : 0.0f;
            const float fSpeed = vLinearVelocity.Length();
            // Scaling the whole vector keeps its direction: (30, 40, 0) has speed 50, and a limit
            // of 10 gives (6, 8, 0). The comparison is strict, so a resting body never reaches the
            // division.
            if (fSpeed > fLimit)
            {
                vLinearVelocity *= fLimit / fSpeed;
                dBodySetLinearVel(pBody, vLinearVelocity.x, vLinearVelocity.y, vLinearVelocity.z);
            }
        }
        if (UseGuardBox())
        {
            const dReal *p = dBodyGetPosition(pBody);
            // A copy, since the library's pointer shows the live position.
            dReal q[3] = { p[0], p[1], p[2] };
            const float aMin[3] = { oGuardBox.min.x, oGuardBox.min.y, oGuardBox.min.z };
            const float aMax[3] = { oGuardBox.max.x, oGuardBox.max.y, oGuardBox.max.z };
            float *v[3] = { &vLinearVelocity.x, &vLinearVelocity.y, &vLinearVelocity.z };
            bool bClamped = false;
            for (int i = 0; i < 3; ++i)
            {
                // Each axis is handled alone, so a body pressed against one side still slides
                // along it. With a maximum x of 10, a body at 10.3 moving at (5, 0, 2) is put at
                // 10 and keeps (0, 0, 2).
                if (q[i] < aMin[i])      q[i] = aMin[i];
                else if (q[i] > aMax[i]) q[i] = aMax[i];
                else continue;
                *v[i] = 0.0f;
                bClamped = true;
            }
            if (bClamped)
            {
                dBodySetPosition(pBody, InWorld(q[0]), InWorld(q[1]), InWorld(q[2]));
                dBodySetLinearVel(pBody, vLinearVelocity.x, vLinearVelocity.y, vLinearVelocity.z);
            }
        }
    }
    // Has to follow the corrections above, as it reads the position from the body.
    ComputeNextStepTransform();
    // The list is replaced only when this step had contacts. In a frame of two steps with a hit in
    // the first alone, that hit is still reported after the second.
    if (!aStepContacts.IsEmpty())
    {
        aLastCollisionContacts.RemoveAll();
        for (uint32_t i = 0, n = aStepContacts.GetCount(); i < n; ++i) aLastCollisionContacts.Add(aStepContacts[i]);
        aStepContacts.RemoveAll();
    }
}

void DYNController::UpdateAfterODE( float fAlpha )
{
    ComputeCurrentTransform(fAlpha);
    // Cleared after the last step of the frame, so that each of its steps received them; they have
    // to be given again for the next frame.
    vConstantForce.SetNull();
    vConstantTorque.SetNull();
    // Without a body UpdateBeforeODE leaves the mask untouched, so it is emptied here.
    // CreateODEBody fills it anew for the body it makes.
    iPendingChanges = 0;
}

}} // namespace Corvane::EngineCore
