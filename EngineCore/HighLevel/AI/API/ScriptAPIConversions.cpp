/*
 * Converts points and rotations between what scripts write and what a Transform stores. A setter
 * builds the stored rotation from one of the four forms and then brings it into local space; a
 * getter goes the opposite way. The functions keep no state.
 */
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/LowLevel/Core/Transform.h"

#include <cmath>

namespace Corvane { namespace EngineCore { namespace ScriptAPIConversions {

void PointToLocal( const Transform &t, Vector3 &v, uint32_t iSpace )
{
    if (iSpace == Transform::kGlobalSpace)      t.GlobalToLocal(v, true, true, true, true);
    else if (iSpace == Transform::kParentSpace) t.ParentToLocal(v, true, true, true, true);
}

void PointFromLocal( const Transform &t, Vector3 &v, uint32_t iSpace )
{
    if (iSpace == Transform::kGlobalSpace)      t.LocalToGlobal(v, true, true, true, true);
    else if (iSpace == Transform::kParentSpace) t.LocalToParent(v, true, true, true, true);
}

void RotationToLocal( const Transform &t, Quaternion &q, uint32_t iSpace )
{
    if (iSpace == Transform::kGlobalSpace)      t.GlobalToLocal(q);
    else if (iSpace == Transform::kParentSpace) t.ParentToLocal(q);
}

void RotationFromLocal( const Transform &t, Quaternion &q, uint32_t iSpace )
{
    if (iSpace == Transform::kGlobalSpace)      t.LocalToGlobal(q);
    else if (iSpace == Transform::kParentSpace) t.LocalToParent(q);
}

Quaternion RotationFromEuler( float fX, float fY, float fZ )
{
    Quaternion q;
    // The negated angles are undone by the negative factor in EulerFromRotation: 90 degrees goes
    // in as about -1.5708 radians and comes back as 90.
    q.SetAngles(-fX * kDegreesToRadians, -fY * kDegreesToRadians, -fZ * kDegreesToRadians);
    return q;
}

Quaternion RotationFromYawPitchRoll( float fYaw, float fPitch, float fRoll )
{
    Quaternion q;
    q.SetYawPitchRoll(fYaw * kDegreesToRadians, fPitch * kDegreesToRadians, fRoll * kDegreesToRadians);
    return q;
}

Quaternion RotationFromAxisAngle( float fAxisX, float fAxisY, float fAxisZ, float fAngle )
{
    Quaternion q;
    // Turning the axis round inverts the rotation just as negating the angle would: 90 degrees
    // about +Y is stored as 90 about -Y.
    q.SetAxisAngle(Vector3(-fAxisX, -fAxisY, -fAxisZ), fAngle * kDegreesToRadians);
    return q;
}

// Normalised as Quaternion::Normalize does, down to a squared length of 1e-10 (where Normalize
// would keep a tiny, unnormalised rotation); a null quaternion (or NaN) gives the identity
// instead of NaN in the transform
Quaternion RotationFromQuaternion( float fX, float fY, float fZ, float fW )
{
    Quaternion q(fX, fY, fZ, -fW);
    const float s = q.SqrMagnitude();
    // Written as a negated comparison so that NaN, which fails every comparison, takes this branch
    // too.
    if (!(s > 1e-10f)) return Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    if (s > 1e-6f) return q.Normalize();
    // For (0, 0, 0, 0.0001) the squared length is 1e-8 and the factor 10000, which gives w = -1, a
    // unit quaternion.
    return q * float(1.0 / std::sqrt(double(s)));
}

Vector3 EulerFromRotation( const Quaternion &q )
{
    Vector3 v(0.0f);
    q.GetAngles(v);
    return v * kRadiansToDegreesNegated;
}

}}} // namespace Corvane::EngineCore::ScriptAPIConversions
