/*
 * Holds a node's translation, rotation, scale and shear relative to its parent and converts
 * vectors, quaternions, spheres and rays between local, parent and global space. Setters write the
 * parent-relative fields and mark the node and its descendants stale, without recomputing
 * anything. Update brings stale ancestors up to date first, then rebuilds the component flags, the
 * global matrix with its inverse, the global rotation and the axes. Queries and conversions work
 * in either state: they can take the cached results of an up-to-date node, and otherwise work from
 * the stored fields while climbing the parent links.
 */
#include "EngineCore/LowLevel/Core/Transform.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

const Vector3 kUnitAxes[3] = { Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f) };

// The stored rotation carries parent-space directions into local space: local to parent goes
// through the inverse rotation (w negated).
inline Quaternion Inverse( const Quaternion &q ) { return Quaternion(q.x, q.y, q.z, -q.w); }

// A NaN fails both comparisons and comes back unchanged.
inline float Clamp01( float t ) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

inline void ApplyShear( Vector3 &v, const Vector3 &vShear )
{
    // x is written first because it needs the unsheared y. With v (1, 2, 3) and shear (0.5, 0, 1),
    // x becomes 1 + 0.5 * 2 = 2 and y becomes 2 + 1 * 3 = 5.
    v.x = v.x + vShear.x * v.y + vShear.y * v.z;
    v.y = v.y + vShear.z * v.z;
}

// Undoes ApplyShear: y first (it was changed last), then x from the restored y.
inline void RemoveShear( Vector3 &v, const Vector3 &vShear )
{
    // Continuing the same numbers, (2, 5, 3) gives y = 5 - 3 = 2, then x = 2 - 0.5 * 2 = 1.
    // Swapping the two lines would use the sheared y and miss the original x.
    v.y = v.y - vShear.z * v.z;
    v.x = v.x - vShear.x * v.y - vShear.y * v.z;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Flags and links

Transform *Transform::GetTopLevelParent( ) const
{
    // A node without a parent gets null, not itself.
    if (!HasParent()) return nullptr;
    Transform *p = pParent;
    while (p->HasParent()) p = p->pParent;
    return p;
}

void Transform::Invalidate( )
{
    // There is no early exit for a node that is already stale, so the walk reaches the whole
    // subtree each time. Descendants must be marked because their cached matrices contain this
    // one.
    iFlags |= kFlagNeedsUpdate;
    InvalidateChildren();
}

void Transform::InvalidateChildren( )
{
    for (Transform *p = pFirstChild; p; p = p->pNextSibling) p->Invalidate();
}

void Transform::SetOption( uint32_t iFlag, bool b )
{
    // iFlag is used as a mask, so several options can be switched in one call. An option changes
    // what is taken from the parent, hence the invalidation even though no component value moved.
    iFlags = b ? (iFlags | iFlag) : (iFlags & ~iFlag);
    Changed(0);
}

void Transform::Changed( uint32_t iComponentFlag )
{
    // Component flags are only raised here, even if the new value is neutral; Update derives them
    // again from the values. Zero means that no component needs its flag raised.
    iFlags |= iComponentFlag | kFlagNeedsUpdate;
    InvalidateChildren();
}

// With bKeepGlobal the fields are rewritten so that the node stays where it is; without it they
// are kept and now count relative to the new parent. pNewParent must not be this node or one of
// its descendants, since the walks over parents and children would then never end.
void Transform::SetParent( Transform *pNewParent, bool bKeepGlobal )
{
    if (pNewParent == pParent) return;
    if (bKeepGlobal)
    {
        // Must be read before Update, which clears the stale flag.
        const bool bHadStaleParent = HasParent() && NeedsUpdate();
        if (NeedsUpdate()) Update();
        // Turns the parent-relative fields into global ones. Without a parent they are global
        // already.
        if (HasParent()) mGlobal.ExtractTransfo(vTranslation, qRotation, vScale, vShear);
        if (pNewParent)
        {
            // The same two options that decide how the parent moves this translation also decide
            // which of its effects are taken out here, so the later way back to global space
            // matches.
            const bool A = TranslationAffectedByParentRotation(), B = TranslationAffectedByParentScale();
            if (InheritsTranslation()) pNewParent->GlobalToLocal(vTranslation, true, A, B, B);
            if (InheritsRotation()) pNewParent->GlobalToLocal(qRotation);
            if (InheritsScale())
            {
                DivideByParentScale(vScale, pNewParent);
                DivideByParentScale(vShear, pNewParent);
            }
        }
        // Update may have refreshed stale ancestors on its way. Marking the old hierarchy stale
        // from its root restores that state, and it has to happen while pParent still leads there.
        if (bHadStaleParent)
        {
            Transform *pRoot = pParent;
            while (pRoot->HasParent()) pRoot = pRoot->pParent;
            pRoot->Invalidate();
        }
    }
    if (pParent)
    {
        // Walking the address of each link instead of the nodes lets the first child be removed
        // like any other, with no special case for the list head.
        for (Transform **pp = &pParent->pFirstChild; *pp; pp = &(*pp)->pNextSibling)
            if (*pp == this) { *pp = pNextSibling; break; }
    }
    pParent = pNewParent;
    if (pNewParent)
    {
        // New children go to the front, so the list runs from the latest attached to the earliest.
        pNextSibling = pNewParent->pFirstChild;
        pNewParent->pFirstChild = this;
        iFlags |= kFlagHasParent;
    }
    else
    {
        pNextSibling = nullptr;
        iFlags &= ~kFlagHasParent;
    }
    Changed(0);
}

// Takes the scale of pNewParent and of what lies above it out of v. For a new parent with no
// parent of its own and scale (2, 1, 4), the vector (4, 4, 4) becomes (2, 4, 1).
void Transform::DivideByParentScale( Vector3 &v, const Transform *pNewParent ) const
{
    if (pNewParent->HasParent())
    {
        // The ancestors' part comes off first, and only as far as the new parent inherits it:
        // scale and shear, shear alone, or nothing.
        if (pNewParent->InheritsScale()) pNewParent->pParent->GlobalToLocal(v, false, false, true, true);
        else if (pNewParent->InheritsRotation()) pNewParent->pParent->GlobalToLocal(v, false, false, false, true);
    }
    if (!v.IsNull() && pNewParent->HasScale()) v /= pNewParent->vScale;
}

void Transform::ClearLinks( )
{
    if (pParent)
    {
        for (Transform **pp = &pParent->pFirstChild; *pp; pp = &(*pp)->pNextSibling)
            if (*pp == this) { *pp = pNextSibling; break; }
    }
    pParent = pFirstChild = pNextSibling = nullptr;
    // The component values are not converted: what was relative to the parent now counts as
    // global.
    iFlags = (iFlags & ~kFlagHasParent) | kFlagNeedsUpdate;
}

// ------------------------------------------------------------------------------------------------
// Queries

bool Transform::HasTranslation( uint32_t iSpace ) const
{
    if (iSpace == kLocalSpace) return false;
    const bool bOwn = (iFlags & kFlagHasTranslation) != 0;
    if (iSpace == kParentSpace) return bOwn;
    // True as soon as one ancestor has a translation, whatever the inheritance options say.
    // Between a setter and the next Update the flag can also stand for a null translation.
    return bOwn || (HasParent() && pParent->HasTranslation(kGlobalSpace));
}

bool Transform::HasRotation( uint32_t iSpace ) const
{
    if (iSpace == kLocalSpace) return false;
    const bool bOwn = (iFlags & kFlagHasRotation) != 0;
    if (iSpace == kParentSpace) return bOwn;
    return bOwn || (HasParent() && pParent->HasRotation(kGlobalSpace));
}

Vector3 Transform::GetTranslation( uint32_t iSpace ) const
{
    if (iSpace == kLocalSpace) return Vector3(0.0f);
    // A stale node is answered by computation, not by an Update, which keeps the query const.
    // Without a parent, parent space is global space and the stored field is the answer.
    if (iSpace == kGlobalSpace && HasParent()) return IsUpToDate() ? mGlobal.GetTranslation() : ComputeGlobalTranslation();
    return vTranslation;
}

Quaternion Transform::GetRotation( uint32_t iSpace ) const
{
    if (iSpace == kLocalSpace) return Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    if (iSpace == kGlobalSpace && HasParent()) return IsUpToDate() ? qGlobalRotation : ComputeGlobalRotation();
    return qRotation;
}

Vector3 Transform::GetAxis( int iAxis, uint32_t iSpace ) const
{
    // iAxis must be 0, 1 or 2: it indexes the table unchecked.
    if (iSpace == kLocalSpace) return kUnitAxes[iAxis];
    if (iSpace == kGlobalSpace)
    {
        if (IsUpToDate()) return iAxis == 0 ? vGlobalXAxis : (iAxis == 1 ? vGlobalYAxis : vGlobalZAxis);
        if (HasParent()) return ComputeGlobalAxis(iAxis);
    }
    return (iFlags & kFlagHasRotation) ? Inverse(qRotation).TransformVector(kUnitAxes[iAxis]) : kUnitAxes[iAxis];
}

Vector3 Transform::GetXAxis( uint32_t iSpace ) const { return GetAxis(0, iSpace); }
Vector3 Transform::GetYAxis( uint32_t iSpace ) const { return GetAxis(1, iSpace); }
Vector3 Transform::GetZAxis( uint32_t iSpace ) const { return GetAxis(2, iSpace); }

float Transform::GetGlobalUniformScale( ) const
{
    // The mean of the three factors stands for the node, and the means multiply up the chain until
    // a node does not inherit scale. Scale (1, 2, 3) under a parent of scale 3 gives 2 * 3 = 6.
    const float s = (vScale.x + vScale.y + vScale.z) / 3.0f;
    return (HasParent() && InheritsScale()) ? s * pParent->GetGlobalUniformScale() : s;
}

Vector3 Transform::ComputeGlobalTranslation( ) const
{
    Vector3 v = vTranslation;
    // The stored translation is a point in the parent's local space, so the parent's own
    // conversion finishes the job, limited to the effects this node's options let through.
    if (HasParent() && InheritsTranslation())
        pParent->LocalToGlobal(v, true, TranslationAffectedByParentRotation(), TranslationAffectedByParentScale(), true);
    return v;
}

Quaternion Transform::ComputeGlobalRotation( ) const
{
    Quaternion q = qRotation;
    if (HasParent() && InheritsRotation()) pParent->LocalToGlobal(q);
    return q;
}

Vector3 Transform::ComputeGlobalAxis( int iAxis ) const
{
    Vector3 v = kUnitAxes[iAxis];
    if (iFlags & kFlagHasShear)
    {
        // These are the results ApplyShear gives for the unit Y and Z axes. X needs no case,
        // because shear adds only multiples of y and z.
        if (iAxis == 1) v.Set(vShear.x, 1.0f, 0.0f);
        else if (iAxis == 2) v.Set(vShear.y, vShear.z, 1.0f);
    }
    if (iFlags & kFlagHasRotation) v = Inverse(qRotation).TransformVector(v);
    // Scale is left out on the way up, since only the direction is wanted.
    if (HasParent() && InheritsRotation()) pParent->LocalToGlobal(v, false, true, false, true);
    return v;
}

// ------------------------------------------------------------------------------------------------
// Changes

void Transform::SetTranslation( const Vector3 &v, uint32_t iSpace )
{
    // A global or parent-space value replaces the translation. In local space v is a step along
    // the node's own axes, turned to parent axes and added, so repeated calls accumulate.
    if (iSpace == kGlobalSpace)
    {
        vTranslation = v;
        if (HasParent() && InheritsTranslation()) pParent->GlobalToLocal(vTranslation, true, true, true, true);
    }
    else if (iSpace == kParentSpace) vTranslation = v;
    else vTranslation += Inverse(qRotation).TransformVector(v);
    Changed(kFlagHasTranslation);
}

void Transform::Translate( const Vector3 &v, uint32_t iSpace )
{
    if (iSpace == kParentSpace) vTranslation += v;
    else if (iSpace == kLocalSpace) vTranslation += Inverse(qRotation).TransformVector(v);
    else if (!HasParent()) vTranslation += v;
    else
    {
        const Transform *P = pParent;
        const bool A = TranslationAffectedByParentRotation(), B = TranslationAffectedByParentScale();
        Vector3 d = v;
        // The global step is brought down in two stages: through the grandparent into the space
        // the parent lives in, then through the parent's own components below.
        if (P->HasParent())
        {
            if (P->InheritsScale()) P->pParent->GlobalToLocal(d, false, A, B, true);
            else if (P->InheritsRotation()) P->pParent->GlobalToLocal(d, false, A, false, true);
        }
        if (!d.IsNull())
        {
            // Rotation comes off before scale, the reverse of LocalToParent. Under an unrotated
            // parent of scale 2, a global step of (4, 0, 0) adds (2, 0, 0) when B holds and (4, 0,
            // 0) when it does not.
            if (A && (P->iFlags & kFlagHasRotation)) d = P->qRotation.TransformVector(d);
            if (B && P->HasScale()) d /= P->vScale;
        }
        vTranslation += d;
    }
    Changed(kFlagHasTranslation);
}

void Transform::SetRotation( const Quaternion &q, uint32_t iSpace )
{
    if (iSpace == kGlobalSpace)
    {
        qRotation = q;
        // Takes the inherited rotation out, so that multiplying the parent's rotation back in
        // yields q.
        if (HasParent() && InheritsRotation()) pParent->GlobalToLocal(qRotation);
    }
    else if (iSpace == kParentSpace) qRotation = q;
    else qRotation = qRotation * q;
    Changed(kFlagHasRotation);
}

void Transform::Rotate( const Quaternion &q, uint32_t iSpace )
{
    // The side of the product selects the space: a factor on the right turns about the node's own
    // axes, one on the left about the parent's.
    if (iSpace == kLocalSpace) qRotation = qRotation * q;
    else if (iSpace == kParentSpace) qRotation = q * qRotation;
    else if (HasParent() && InheritsRotation())
    {
        const Transform *P = pParent;
        Quaternion d = q;
        if (P->HasParent() && P->InheritsRotation()) P->pParent->GlobalToLocal(d);
        if (P->iFlags & kFlagHasRotation) d = P->qRotation.GetConjugate() * d;
        qRotation = d * qRotation;
    }
    else qRotation = q * qRotation;
    Changed(kFlagHasRotation);
}

void Transform::Rotate( const Vector3 &vAxis, float fAngle, uint32_t iSpace )
{
    Quaternion q;
    q.SetAxisAngle(vAxis, fAngle);
    Rotate(q, iSpace);
}

void Transform::Rotate( const Vector3 &vAngles, uint32_t iSpace )
{
    Quaternion q;
    q.SetAngles(vAngles);
    Rotate(q, iSpace);
}

void Transform::RotateAround( const Vector3 &p, const Quaternion &q, uint32_t iSpace )
{
    Quaternion r = q;
    // Wrapping q between a rotation and its inverse expresses the same turn in the axes outside
    // that rotation.
    if (iSpace == kLocalSpace) r = (qRotation * q) * Inverse(qRotation);
    else if (iSpace == kGlobalSpace && HasParent())
    {
        const Quaternion g = pParent->GetRotation(kGlobalSpace);
        r = (g * q) * Inverse(g);
    }
    // Only the position moves around p; qRotation is not touched. p is subtracted from
    // vTranslation directly, so it is a parent-space point whatever iSpace says, and iSpace
    // concerns the rotation alone.
    vTranslation = p + r.TransformVector(vTranslation - p);
    Changed(kFlagHasTranslation);
}

void Transform::RotateAround( const Vector3 &p, const Vector3 &vAxis, float fAngle, uint32_t iSpace )
{
    Quaternion q;
    q.SetAxisAngle(vAxis, fAngle);
    RotateAround(p, q, iSpace);
}

void Transform::RotateAround( const Vector3 &p, const Vector3 &vAngles, uint32_t iSpace )
{
    Quaternion q;
    q.SetAngles(vAngles);
    RotateAround(p, q, iSpace);
}

// Turns the node so that its negative Z axis points at vPoint, with Y as close to vUp as that
// allows. Point and up vector are first brought to global space, where the new rotation is built.
void Transform::Target( const Vector3 &vPoint, const Vector3 &vUp, float fFactor, uint32_t iSpace )
{
    const Vector3 vPos = GetTranslation(kGlobalSpace);
    Vector3 t = vPoint, u = vUp;
    if (iSpace == kParentSpace && HasParent())
    {
        pParent->LocalToGlobal(t, true, true, true, true);
        pParent->LocalToGlobal(u, false, true, false, true);
    }
    else if (iSpace == kLocalSpace)
    {
        LocalToGlobal(t, true, true, true, true);
        if (!u.IsNull())
        {
            // Up is a direction, so it gets shear and rotation but neither translation nor scale,
            // which would bend it when the factors differ.
            if (HasShear()) ApplyShear(u, vShear);
            if (iFlags & kFlagHasRotation) u = Inverse(qRotation).TransformVector(u);
            if (HasParent() && InheritsRotation()) pParent->LocalToGlobal(u, false, true, false, true);
        }
    }
    // No direction can be derived from a point at the node's own position or from a null up
    // vector; the rotation then stays as it is, as it does for a negative factor.
    if (t == vPos || u.IsNull() || fFactor < 0.0f) return;
    const Vector3 m = (t - vPos).Normalized();
    u.Normalize();
    // An up vector along the view direction would make the cross product below null. A vector
    // perpendicular to m, derived from the current X axis, replaces it.
    if (m.IsEqualTo(u, 1e-6f) || m.IsEqualTo(-u, 1e-6f)) u = GetXAxis(kGlobalSpace).CrossProduct(m).Normalized();
    // With m (0, 0, -1) and u (0, 1, 0), X is (1, 0, 0), Y is (0, 1, 0) and -m is (0, 0, 1): the
    // neutral rotation. Y is derived again from X and m because u need not be perpendicular to m.
    const Vector3 X = m.CrossProduct(u).Normalized();
    const Vector3 Y = X.CrossProduct(m).Normalized();
    Quaternion qTarget;
    qTarget.SetAxis(X, Y, -m);
    Quaternion q = qTarget;
    // A factor below 1 goes only that part of the way from the current global rotation; 1 or more
    // takes the target at once.
    if (fFactor < 1.0f) q.Slerp(GetRotation(kGlobalSpace), qTarget, fFactor);
    SetRotation(q, kGlobalSpace);
}

void Transform::SetScale( const Vector3 &v )    { vScale = v; Changed(kFlagHasScale); }
void Transform::Scale( const Vector3 &v )       { vScale *= v; Changed(kFlagHasScale); }
// Passing 0 leaves an earlier scale flag standing until the next Update, which does no harm:
// conversions meanwhile multiply or divide by one.
void Transform::ResetScale( )                   { vScale.Set(1.0f, 1.0f, 1.0f); Changed(0); }
void Transform::SetShear( const Vector3 &v )    { vShear = v; Changed(kFlagHasShear); }
void Transform::Shear( const Vector3 &v )       { vShear += v; Changed(kFlagHasShear); }
void Transform::ResetShear( )                   { vShear.SetNull(); Changed(0); }

void Transform::InterpolateTranslation( const Vector3 &a, const Vector3 &b, uint32_t iSpace, float t )
{
    t = Clamp01(t);
    // Since SetTranslation adds in local space, repeated calls there accumulate. In the other
    // spaces the result depends on t alone: from 0 to 10, t = 0.25 gives 2.5 and t = 1.5 gives 10.
    SetTranslation(a + (b - a) * t, iSpace);
}

void Transform::InterpolateRotation( const Quaternion &a, const Quaternion &b, uint32_t iSpace, float t )
{
    Quaternion q;
    q.Slerp(a, b, Clamp01(t));
    // In local space SetRotation composes with the current rotation, so there too each call adds
    // to the last.
    SetRotation(q, iSpace);
}

void Transform::InterpolateScale( const Vector3 &a, const Vector3 &b, float t )
{
    t = Clamp01(t);
    vScale = a + (b - a) * t;
    Changed(kFlagHasScale);
}

void Transform::Update( )
{
    // Stale while it runs: global queries made below compute from the fields.
    iFlags |= kFlagNeedsUpdate;
    qRotation.Normalize();
    // The setters raise flags without looking at the value, so they are derived afresh here. A
    // scale within 0.001 of one counts as none for the flag, while the matrices below still
    // receive the exact vScale.
    iFlags &= ~(kFlagHasTranslation | kFlagHasRotation | kFlagHasScale | kFlagHasShear);
    if (!vTranslation.IsNull()) iFlags |= kFlagHasTranslation;
    if (!qRotation.IsNeutral()) iFlags |= kFlagHasRotation;
    if (!vScale.IsEqualTo(Vector3(1.0f, 1.0f, 1.0f), 0.001f)) iFlags |= kFlagHasScale;
    if (!vShear.IsNull()) iFlags |= kFlagHasShear;

    if (HasParent())
    {
        // The parent's caches are read below, so it goes first; the recursion climbs as far as it
        // finds stale nodes.
        if (pParent->NeedsUpdate()) pParent->Update();
        qGlobalRotation = InheritsRotation() ? GetRotation(kGlobalSpace) : qRotation;
        if (InheritsScale())
        {
            Matrix44 mLocal;
            // Transfo, then shear, then scale: a vector multiplied by the product is scaled first,
            // as in LocalToParent.
            mLocal.CreateTransfo(vTranslation, qRotation);
            mLocal.Shear(vShear);
            mLocal.Scale(vScale);
            mGlobal = pParent->mGlobal * mLocal;
            // The matrix product applies the parent's rotation and scale to the translation. If an
            // option excludes one of them, the position is replaced by the one computed with the
            // options.
            if (!(TranslationAffectedByParentRotation() && TranslationAffectedByParentScale()))
                mGlobal.SetTranslation(GetTranslation(kGlobalSpace));
        }
        else
        {
            // Without inherited scale the parent's matrix cannot be used, as its scale is baked
            // in. The matrix is composed from the separately found position and rotation and the
            // node's own scale and shear.
            const Vector3 vPosition = InheritsTranslation() ? GetTranslation(kGlobalSpace) : vTranslation;
            mGlobal.CreateTransfo(vPosition, qGlobalRotation, vScale, vShear);
        }
    }
    else
    {
        mGlobal.CreateTransfo(vTranslation, qRotation, vScale, vShear);
        qGlobalRotation = qRotation;
    }

    if (qGlobalRotation.IsNeutral())
    {
        vGlobalXAxis = kUnitAxes[0];
        vGlobalYAxis = kUnitAxes[1];
        vGlobalZAxis = kUnitAxes[2];
    }
    else
    {
        // The cached axes come from the rotation alone, so scale and shear do not change their
        // length or angles.
        const Quaternion qInv = Inverse(qGlobalRotation);
        vGlobalXAxis = qInv.TransformVector(kUnitAxes[0]);
        vGlobalYAxis = qInv.TransformVector(kUnitAxes[1]);
        vGlobalZAxis = qInv.TransformVector(kUnitAxes[2]);
    }
    mGlobalInv = mGlobal;
    mGlobalInv.Invert();
    // Cleared last, once each cache is valid. Children are not refreshed here; they stay stale
    // until their own Update.
    iFlags &= ~kFlagNeedsUpdate;
}

// ------------------------------------------------------------------------------------------------
// Vector conversions

void Transform::LocalToParent( Vector3 &v, bool T, bool R, bool S, bool Sh ) const
{
    // Scale, shear and rotation leave a null vector null, so only the translation can matter for
    // it.
    if (!v.IsNull())
    {
        if (S && HasScale()) v *= vScale;
        if (Sh && HasShear()) ApplyShear(v, vShear);
        if (R && (iFlags & kFlagHasRotation)) v = Inverse(qRotation).TransformVector(v);
    }
    if (T && (iFlags & kFlagHasTranslation)) v += vTranslation;
}

void Transform::ParentToLocal( Vector3 &v, bool T, bool R, bool S, bool Sh ) const
{
    // The steps of LocalToParent in reverse. With scale 2 and translation (5, 0, 0), local (1, 0,
    // 0) maps to (7, 0, 0); here 7 - 5 = 2 and 2 / 2 = 1 lead back.
    if (T && (iFlags & kFlagHasTranslation)) v -= vTranslation;
    if (v.IsNull()) return;
    if (R && (iFlags & kFlagHasRotation)) v = qRotation.TransformVector(v);
    if (Sh && HasShear()) RemoveShear(v, vShear);
    if (S && HasScale()) v /= vScale;
}

// The step after LocalToParent that carries a parent-space vector to global space.
void Transform::ParentStepToGlobal( Vector3 &v, bool T, bool R, bool S, bool Sh ) const
{
    if (!HasParent()) return;
    const bool bT = T && InheritsTranslation();
    // The node's own translation is taken off so that the parent converts only the offset, with
    // the caller's options. The global translation added afterwards already follows the node's own
    // inheritance options.
    if (bT) v -= vTranslation;
    if (InheritsRotation()) pParent->LocalToGlobal(v, false, R, S && InheritsScale(), Sh);
    if (bT) v += GetTranslation(kGlobalSpace);
}

// Its exact inverse, whatever the options: global translation off, back through the parent, own
// translation on.
void Transform::ParentStepToLocal( Vector3 &v, bool T, bool R, bool S, bool Sh ) const
{
    if (!HasParent()) return;
    const bool bT = T && InheritsTranslation();
    if (bT) v -= GetTranslation(kGlobalSpace);
    if (InheritsRotation()) pParent->GlobalToLocal(v, false, R, S && InheritsScale(), Sh);
    if (bT) v += vTranslation;
}

void Transform::LocalToGlobal( Vector3 &v, bool T, bool R, bool S, bool Sh ) const
{
    // The cached matrix holds rotation, scale and shear together, so it serves only when the
    // caller wants all three. T merely selects whether its translation column takes part. Other
    // cases go step by step up the chain.
    if (R && S && Sh && IsUpToDate())
    {
        v = T ? mGlobal.TransformVector34(v) : mGlobal.TransformVector33(v);
        return;
    }
    LocalToParent(v, T, R, S, Sh);
    ParentStepToGlobal(v, T, R, S, Sh);
}

void Transform::GlobalToLocal( Vector3 &v, bool T, bool R, bool S, bool Sh ) const
{
    // Mirrors LocalToGlobal step by step, so that it inverts it exactly.
    if (R && S && Sh && IsUpToDate())
    {
        v = T ? mGlobalInv.TransformVector34(v) : mGlobalInv.TransformVector33(v);
        return;
    }
    ParentStepToLocal(v, T, R, S, Sh);
    ParentToLocal(v, T, R, S, Sh);
}

void Transform::ParentToGlobal( Vector3 &v, bool T, bool R, bool S, bool Sh ) const
{
    // This node's parent space is the parent's local space. Without a parent it is global space
    // already and v stays unchanged; the quaternion, sphere and ray versions follow the same rule.
    if (HasParent()) pParent->LocalToGlobal(v, T, R, S, Sh);
}

void Transform::GlobalToParent( Vector3 &v, bool T, bool R, bool S, bool Sh ) const
{
    if (HasParent()) pParent->GlobalToLocal(v, T, R, S, Sh);
}

// ------------------------------------------------------------------------------------------------
// Quaternion conversions

void Transform::LocalToParent( Quaternion &q ) const
{
    if (iFlags & kFlagHasRotation) q = qRotation * q;
}

void Transform::ParentToLocal( Quaternion &q ) const
{
    if (iFlags & kFlagHasRotation) q = qRotation.GetConjugate() * q;
}

void Transform::LocalToGlobal( Quaternion &q ) const
{
    // Stale transforms contribute their stored rotation; the first up-to-date one its cache.
    const Transform *p = this;
    while (p->NeedsUpdate())
    {
        if (p->iFlags & kFlagHasRotation) q = p->qRotation * q;
        // The chain ends at a root or at a node that does not inherit rotation; q is then already
        // global.
        if (!(p->HasParent() && p->InheritsRotation())) return;
        p = p->pParent;
    }
    q = p->qGlobalRotation * q;
}

void Transform::GlobalToLocal( Quaternion &q ) const
{
    // A global rotation is the ancestors' rotation times the local one, so the outermost factor
    // has to come off first: the recursion runs before the node's own step.
    if (HasParent() && InheritsRotation()) pParent->GlobalToLocal(q);
    ParentToLocal(q);
}

void Transform::ParentToGlobal( Quaternion &q ) const
{
    if (HasParent()) pParent->LocalToGlobal(q);
}

void Transform::GlobalToParent( Quaternion &q ) const
{
    if (HasParent()) pParent->GlobalToLocal(q);
}

// ------------------------------------------------------------------------------------------------
// Sphere conversions

void Transform::LocalToGlobal( Sphere &s ) const
{
    Vector3 c = s.GetCenter();
    if (NeedsUpdate())
    {
        LocalToParent(c, true, true, true, true);
        ParentStepToGlobal(c, true, true, true, true);
    }
    else c = mGlobal.TransformVector34(c);
    s.SetCenter(c);
    s.SetRadius(s.GetRadius() * std::max(vScale.x, std::max(vScale.y, vScale.z)));
}

void Transform::GlobalToLocal( Sphere &s ) const
{
    Vector3 c = s.GetCenter();
    GlobalToLocal(c, true, true, true, true);
    s.SetCenter(c);
    // The radius travels as a diagonal vector of that length, and its length after the conversion
    // is the new radius. With no parent and scale (2, 2, 2), radius 2 becomes 1.
    Vector3 r(1.0f, 1.0f, 1.0f);
    r.SetLength(s.GetRadius());
    if (HasParent())
    {
        if (InheritsScale()) pParent->GlobalToLocal(r, false, false, true, true);
        else if (InheritsRotation()) pParent->GlobalToLocal(r, false, false, false, true);
    }
    if (!r.IsNull() && HasScale()) r /= vScale;
    s.SetRadius(r.Length());
}

// LocalToParent scales the radius by the length that scale, shear and rotation give the diagonal
// unit vector: a linear factor, which ParentToLocal divides out again.
float Transform::LocalToParentRadiusFactor( ) const
{
    // Without shear, scale (2, 2, 2) gives a factor of 2, and (1, 2, 2) gives the square root of 9
    // / 3, about 1.73. Uneven scale is thus averaged, not bounded by its largest factor.
    Vector3 r(1.0f, 1.0f, 1.0f);
    r.Normalize();
    LocalToParent(r, false, true, true, true);
    return r.Length();
}

void Transform::LocalToParent( Sphere &s ) const
{
    Vector3 c = s.GetCenter();
    LocalToParent(c, true, true, true, true);
    s.SetCenter(c);
    // Measuring a length also keeps the radius from turning negative under a mirroring scale.
    Vector3 r(1.0f, 1.0f, 1.0f);
    r.SetLength(s.GetRadius());
    LocalToParent(r, false, true, true, true);
    s.SetRadius(r.Length());
}

void Transform::ParentToLocal( Sphere &s ) const
{
    Vector3 c = s.GetCenter();
    ParentToLocal(c, true, true, true, true);
    s.SetCenter(c);
    const float k = LocalToParentRadiusFactor();
    // A factor of 0, as from a null scale, cannot be divided out; the radius then keeps its
    // parent-space value. With a factor of 2, radius 6 becomes 3.
    if (k > 0.0f) s.SetRadius(s.GetRadius() / k);
}

void Transform::ParentToGlobal( Sphere &s ) const
{
    if (HasParent()) pParent->LocalToGlobal(s);
}

void Transform::GlobalToParent( Sphere &s ) const
{
    if (HasParent()) pParent->GlobalToLocal(s);
}

// ------------------------------------------------------------------------------------------------
// Ray conversions: both points move as points

void Transform::LocalToParent( Ray3 &r ) const
{
    // The accessors hand out references, so the points are changed in place. The second one is an
    // end point, not a direction: it takes the translation too, and the distance between the two
    // follows the scale.
    LocalToParent(r.GetOrigin(), true, true, true, true);
    LocalToParent(r.GetEndPoint(), true, true, true, true);
}

void Transform::ParentToLocal( Ray3 &r ) const
{
    ParentToLocal(r.GetOrigin(), true, true, true, true);
    ParentToLocal(r.GetEndPoint(), true, true, true, true);
}

void Transform::LocalToGlobal( Ray3 &r ) const
{
    LocalToGlobal(r.GetOrigin(), true, true, true, true);
    LocalToGlobal(r.GetEndPoint(), true, true, true, true);
}

void Transform::GlobalToLocal( Ray3 &r ) const
{
    // Each point goes through the full vector conversion, so a stale node works here as well.
    GlobalToLocal(r.GetOrigin(), true, true, true, true);
    GlobalToLocal(r.GetEndPoint(), true, true, true, true);
}

void Transform::ParentToGlobal( Ray3 &r ) const
{
    if (HasParent()) pParent->LocalToGlobal(r);
}

void Transform::GlobalToParent( Ray3 &r ) const
{
    if (HasParent()) pParent->GlobalToLocal(r);
}

}} // namespace Corvane::EngineCore
