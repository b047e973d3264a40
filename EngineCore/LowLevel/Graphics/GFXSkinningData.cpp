/*
 * Poses one instance of a skeleton and turns that pose into the matrices that deform its skin.
 * Callers Lock, set joint values, then Unlock; most setters only store a value and raise
 * kFlagChanged, and Unlock does the work once for all of them. Recompute then resolves parents
 * before children, updates the bound transforms and the bounding box, and passes the pose on to
 * controlled instances. Joint i here stands for joint i of the skeleton, so the skeleton must not
 * gain joints while it is attached.
 */
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

GFXSkinningData *GFXSkinningData::Create( )
{
    return Memory::New<GFXSkinningData>();
}

void GFXSkinningData::Release( )
{
    if (!DropReference()) return;
    GFXSkinningData *p = this;
    Memory::Delete(p);
}

GFXSkinningData::~GFXSkinningData( )
{
    // Gives back the reference on the skeleton; the next call does the same for the controlled
    // instances.
    SetSkeleton(nullptr);
    RemoveAllControlledInstances();
    aJoints.RemoveAll(true);
}

// ------------------------------------------------------------------------------------------------
// Skeleton and pose

void GFXSkinningData::SetSkeleton( GFXSkeleton *p )
{
    // Setting the same skeleton again keeps the current pose and the bound transforms.
    if (p == pSkeleton) return;
    if (pSkeleton)
    {
        pSkeleton->Release();
        // Bound transforms go with the old joints, so callers have to bind them again after a
        // change of skeleton.
        for (Joint &j : aJoints) j.aBoundTransforms.RemoveAll(true);
        aJoints.RemoveAll(true);
    }
    pSkeleton = p;
    if (p == nullptr) return;
    p->AddRef();
    const uint8_t n = p->GetJointsCount();
    // If the joints cannot be allocated, the skeleton stays referenced but the joint list is
    // empty, so the loops over joints have nothing to visit.
    if (n != 0 && aJoints.AddEmpty(n, true) == Array<Joint, 0>::kInvalidIndex)
    {
        aJoints.RemoveAll(true);
        return;
    }
    for (uint8_t i = 0; i < n; ++i)
    {
        uint8_t iParent = kNoParent;
        const uint32_t iParentKey = p->GetJointParentAt(i);
        // A parent key that the skeleton does not contain makes the joint a root, just like
        // kNoJoint.
        if (iParentKey == GFXSkeleton::kNoJoint || !p->GetJointIndex(iParentKey, iParent)) iParent = kNoParent;
        aJoints[i].iParentIndex = iParent;
    }
    SetInitialPose();
}

void GFXSkinningData::SetInitialPose( )
{
    if (pSkeleton == nullptr) return;
    Lock(kLockModeWrite);
    for (uint32_t i = 0; i < aJoints.GetCount(); ++i)
    {
        Joint &j = aJoints[i];
        j.vRelativeTranslation = pSkeleton->GetJointRelativeTranslationAt(uint8_t(i));
        j.qRelativeRotation = pSkeleton->GetJointRelativeRotationAt(uint8_t(i));
        j.vRelativeScale = pSkeleton->GetJointRelativeScaleAt(uint8_t(i));
        j.vRuntimeScale.Set(1.0f, 1.0f, 1.0f);
        j.vRuntimeTranslation.SetNull();
        j.qRuntimeRotation.SetNeutral();
        j.vTranslationOverride.SetNull();
        j.fTranslationOverrideWeight = 0.0f;
        j.qRotationOverride.SetNeutral();
        j.fRotationOverrideWeight = 0.0f;
    }
    // The fields were written directly, without the setters, so the flag is raised by hand; it has
    // to come after Lock, which clears it, or Unlock would skip the recomputation.
    iFlags |= kFlagChanged;
    Unlock();
}

bool GFXSkinningData::Lock( LockMode e )
{
    // Records the mode and does not wait for anyone. Clearing the flag means a second Lock before
    // Unlock forgets that earlier values were changed, so calls must not be nested.
    iLockMode = e;
    iFlags &= ~kFlagChanged;
    return true;
}

void GFXSkinningData::Unlock( )
{
    // After a read lock nothing is recomputed, even if a setter raised the flag.
    if (iLockMode != kLockModeRead && (iFlags & kFlagChanged)) Recompute();
    iLockMode = kLockModeNone;
    iFlags &= ~kFlagChanged;
}

// ------------------------------------------------------------------------------------------------
// Setters

void GFXSkinningData::SetJointRelativeTranslationAt( uint8_t i, const Vector3 &v )    { aJoints[i].vRelativeTranslation = v; iFlags |= kFlagChanged; }
void GFXSkinningData::SetJointRelativeRotationAt( uint8_t i, const Quaternion &q )    { aJoints[i].qRelativeRotation = q; iFlags |= kFlagChanged; }
void GFXSkinningData::SetJointRelativeScaleAt( uint8_t i, const Vector3 &v )          { aJoints[i].vRelativeScale = v; iFlags |= kFlagChanged; }
void GFXSkinningData::SetJointRuntimeTranslationAt( uint8_t i, const Vector3 &v )     { aJoints[i].vRuntimeTranslation = v; iFlags |= kFlagChanged; }
void GFXSkinningData::SetJointRuntimeScaleAt( uint8_t i, const Vector3 &v )           { aJoints[i].vRuntimeScale = v; iFlags |= kFlagChanged; }
void GFXSkinningData::SetJointRuntimeRotationAt( uint8_t i, const Quaternion &q )     { aJoints[i].qRuntimeRotation = q; }

void GFXSkinningData::SetJointAbsoluteTranslationOverrideAt( uint8_t i, const Vector3 &v, float fWeight )
{
    // Re-applying the same override every frame must not cost a recomputation.
    Joint &j = aJoints[i];
    // The comparison matters only while nothing else has changed; once a change is pending, the
    // recomputation will happen anyway and the values are simply stored.
    if (!(iFlags & kFlagChanged) && std::fabs(fWeight - j.fTranslationOverrideWeight) < 1e-6f && v.IsEqualTo(j.vTranslationOverride, 1e-6f)) return;
    j.vTranslationOverride = v;
    j.fTranslationOverrideWeight = fWeight;
    iFlags |= kFlagChanged;
}

void GFXSkinningData::SetJointAbsoluteRotationOverrideAt( uint8_t i, const Quaternion &q, float fWeight )
{
    Joint &j = aJoints[i];
    if (!(iFlags & kFlagChanged) && std::fabs(fWeight - j.fRotationOverrideWeight) < 1e-6f && q.IsEqualTo(j.qRotationOverride, 1e-6f)) return;
    j.qRotationOverride = q;
    j.fRotationOverrideWeight = fWeight;
    iFlags |= kFlagChanged;
}

void GFXSkinningData::SetJointInheritsUniformScaleAt( uint8_t i, bool b )
{
    Joint &j = aJoints[i];
    if (((j.iFlags & kJointInheritsUniformScale) != 0) == b) return;
    j.iFlags = b ? (j.iFlags | kJointInheritsUniformScale) : (j.iFlags & ~kJointInheritsUniformScale);
    iFlags |= kFlagChanged;
}

// ------------------------------------------------------------------------------------------------
// Recomputation

void GFXSkinningData::Recompute( )
{
    const uint32_t n = aJoints.GetCount();
    // All joints are reset before any is updated, because UpdateJoint climbs to parents at any
    // index. In a single loop, a child could meet a parent still marked as computed and use its
    // pose from last time.
    for (uint32_t i = 0; i < n; ++i)
    {
        Joint &j = aJoints[i];
        j.vAbsoluteTranslation = j.vRelativeTranslation;
        j.qAbsoluteRotation = pSkeleton->GetJointRelativeOrientationAt(uint8_t(i)) * j.qRelativeRotation;
        j.vAbsoluteScale = j.vRelativeScale * j.vRuntimeScale;
        j.iFlags &= ~(kJointComputed | kJointInProgress);
    }
    for (uint32_t i = 0; i < n; ++i) UpdateJoint(uint8_t(i));
    UpdateJointsBoundingBox();
    UpdateControlledInstances();
}

void GFXSkinningData::UpdateJoint( uint8_t i )
{
    Joint &j = aJoints[i];
    // A joint may already have been reached through one of its children; composing it twice would
    // apply its parent twice.
    if (j.iFlags & kJointComputed) return;
    // A joint met again on its own recursion path closes a cycle of parent indices: the joint
    // that meets it is taken as a root, so the recursion always ends.
    j.iFlags |= kJointInProgress;
    const uint8_t p = j.iParentIndex;
    // If joints 0 and 1 are each other's parent, updating 0 leads to 1, which finds 0 in progress
    // and becomes the root, and 0 then hangs from it.
    if (p != kNoParent && p < aJoints.GetCount() && !(aJoints[p].iFlags & kJointInProgress))
    {
        UpdateJoint(p);
        const Joint &P = aJoints[p];
        j.qAbsoluteRotation = P.qAbsoluteRotation * j.qAbsoluteRotation;
        // The parent's scale stretches the offset to the child. With no rotation, a parent at
        // (0,1,0) with scale 2 puts a child offset of (0,3,0) at (0,7,0).
        const Vector3 v = P.vAbsoluteScale * j.vAbsoluteTranslation;
        j.vAbsoluteTranslation = P.vAbsoluteTranslation + P.qAbsoluteRotation.GetInverse().TransformVector(v);
        // The runtime translation is measured along the joint's own turned axes, so it comes after
        // the rotation is final. It sits inside the parent branch and does not apply to roots.
        if (!j.vRuntimeTranslation.IsNull())
            j.vAbsoluteTranslation += j.qAbsoluteRotation.GetInverse().TransformVector(j.vRuntimeTranslation);
        // The child's own scale follows the parent only on request and only when the parent's
        // scale is uniform: a parent of (2,2,2) doubles it, while (1,2,1) leaves it alone.
        if ((j.iFlags & kJointInheritsUniformScale) && P.vAbsoluteScale.IsUniformEps())
            j.vAbsoluteScale *= P.vAbsoluteScale;
    }
    // Overrides are given in skeleton space and blended in before the joint counts as computed, so
    // its children follow. A weight of 0.25 moves a coordinate from 0 towards 8 as far as 2; a
    // weight of 1 reaches the override.
    if (j.fTranslationOverrideWeight > 1e-6f)
        j.vAbsoluteTranslation += (j.vTranslationOverride - j.vAbsoluteTranslation) * j.fTranslationOverrideWeight;
    if (j.fRotationOverrideWeight > 1e-6f)
    {
        Quaternion q;
        q.Slerp(j.qAbsoluteRotation, j.qRotationOverride, j.fRotationOverrideWeight);
        j.qAbsoluteRotation = q;
    }

    const Vector3 &vBindTranslation = pSkeleton->GetJointAbsoluteTranslationAt(i);
    j.vBlendingTranslation = j.vAbsoluteTranslation - vBindTranslation;
    // Removes the bind rotation and leaves the turn away from the bind pose, which is neutral
    // while the joint rests there.
    j.qBlendingRotation = j.qAbsoluteRotation * pSkeleton->GetJointAbsoluteRotationAt(i).GetInverse();
    j.vBlendingScale = j.vAbsoluteScale;
    j.mBlending.CreateTransfo(j.vAbsoluteTranslation, j.qBlendingRotation);
    j.mBlending.Scale(j.vBlendingScale);
    // Makes the matrix turn and scale around the joint's bind position instead of the origin. With
    // bind (0,1,0), current position (0,3,0), scale 2 and no rotation, the offset is (0,-2,0) and
    // the translation becomes (0,1,0), so a vertex at the bind position lands on 2 + 1 = 3,
    // exactly on the joint.
    const Vector3 vOffset = j.mBlending.TransformVector33(-vBindTranslation);
    j.mBlending.SetTranslation(j.mBlending.GetTranslation() + vOffset);

    j.iFlags = (j.iFlags | kJointComputed) & ~kJointInProgress;
    if (j.iFlags & kJointHasBoundTransforms)
        for (Transform *t : j.aBoundTransforms)
        {
            t->SetTranslation(j.vAbsoluteTranslation, Transform::kParentSpace);
            t->SetRotation(j.qAbsoluteRotation, Transform::kParentSpace);
            t->SetScale(j.vAbsoluteScale);
        }
}

void GFXSkinningData::UpdateJointsBoundingBox( )
{
    oJointsBoundingBox = Box(Vector3(0.0f), Vector3(0.0f));
    if (aJoints.IsEmpty()) return;
    // Starts from the first joint so that the origin is not drawn in: joints at heights 5 and 7
    // give a box from 5 to 7. The box covers joint positions, not the skin around them.
    oJointsBoundingBox = Box(aJoints[0].vAbsoluteTranslation, aJoints[0].vAbsoluteTranslation);
    for (uint32_t i = 1; i < aJoints.GetCount(); ++i) oJointsBoundingBox.Extend(aJoints[i].vAbsoluteTranslation);
}

void GFXSkinningData::UpdateControlledInstances( )
{
    // The flag stops endless rounds when instances control each other: if A drives B and B drives
    // A, B finds A already driving and skips it.
    if (bDrivingControlled || pSkeleton == nullptr) return;
    bDrivingControlled = true;
    for (GFXSkinningData *c : aControlledInstances)
    {
        if (c == this || c->bDrivingControlled || c->pSkeleton == nullptr) continue;
        // With a shared skeleton the finished results can be copied straight over; otherwise the
        // controlled instance has to recompute from its own bind pose.
        const bool bSame = c->pSkeleton == pSkeleton;
        if (!bSame) c->Lock(kLockModeWrite);
        for (uint32_t i = 0; i < aJoints.GetCount(); ++i)
        {
            uint8_t k;
            // Joints are matched by key, since the same joint can have another index in another
            // skeleton. Joints without a counterpart keep their own pose.
            if (!c->pSkeleton->GetJointIndex(pSkeleton->GetJointAt(uint8_t(i)), k) || k >= c->aJoints.GetCount()) continue;
            const Joint &s = aJoints[i];
            Joint &d = c->aJoints[k];
            d.vRelativeTranslation = s.vRelativeTranslation;
            d.qRelativeRotation = s.qRelativeRotation;
            d.vRelativeScale = s.vRelativeScale;
            d.vTranslationOverride = s.vTranslationOverride;
            d.fTranslationOverrideWeight = s.fTranslationOverrideWeight;
            d.qRotationOverride = s.qRotationOverride;
            d.fRotationOverrideWeight = s.fRotationOverrideWeight;
            d.vRuntimeScale = s.vRuntimeScale;
            if (bSame)
            {
                d.vAbsoluteTranslation = s.vAbsoluteTranslation;
                d.qAbsoluteRotation = s.qAbsoluteRotation;
                d.vAbsoluteScale = s.vAbsoluteScale;
                d.mBlending = s.mBlending;
            }
            else c->iFlags |= kFlagChanged;
        }
        // Recomputes the controlled instance if a joint matched, which in turn drives the
        // instances it controls.
        if (!bSame) c->Unlock();
    }
    bDrivingControlled = false;
}

// ------------------------------------------------------------------------------------------------
// Bound transforms and controlled instances

void GFXSkinningData::AddJointBoundTransform( uint8_t i, Transform *t )
{
    Joint &j = aJoints[i];
    // A transform is listed once per joint and gets its first pose at the next recomputation. The
    // list takes no reference, so a transform must be removed before it is destroyed.
    if (!j.aBoundTransforms.Contains(t)) j.aBoundTransforms.Add(t);
    j.iFlags |= kJointHasBoundTransforms;
}

void GFXSkinningData::RemoveJointBoundTransform( uint8_t i, Transform *t )
{
    Joint &j = aJoints[i];
    if (!j.aBoundTransforms.Remove(t)) return;
    // The flag mirrors whether the list has entries, which lets UpdateJoint skip joints without
    // any.
    j.iFlags = j.aBoundTransforms.IsEmpty() ? (j.iFlags & ~kJointHasBoundTransforms) : (j.iFlags | kJointHasBoundTransforms);
}

void GFXSkinningData::AddControlledInstance( GFXSkinningData *p )
{
    if (p == nullptr || aControlledInstances.Contains(p)) return;
    // The reference is taken only if the entry was stored, so each entry owns exactly one for the
    // remove methods to give back.
    if (aControlledInstances.Add(p) != Array<GFXSkinningData *, 0>::kInvalidIndex) p->AddRef();
}

void GFXSkinningData::RemoveControlledInstance( GFXSkinningData *p )
{
    // Releases only what was really in the list; a pointer never added keeps its reference count.
    if (p && aControlledInstances.Remove(p)) p->Release();
}

void GFXSkinningData::RemoveAllControlledInstances( )
{
    // The member list is emptied before the first Release, which may destroy an instance, so it
    // does not hold a dead pointer at any point.
    Array<GFXSkinningData *, 0> aOld;
    aOld = aControlledInstances;
    aControlledInstances.RemoveAll(true);
    for (GFXSkinningData *p : aOld) p->Release();
}

}} // namespace Corvane::EngineCore
