#include "EngineCore/HighLevel/Object/Transform.h"

namespace Corvane { namespace EngineCore {

// The stored rotation carries parent-space directions into local space, so a local axis goes back
// to the parent through the inverse rotation (w negated).
static Vector3 LocalAxisToParent( const Quaternion &q, const Vector3 &vAxis )
{
    const Quaternion qInverse(q.x, q.y, q.z, -q.w);
    return qInverse.TransformVector(vAxis);
}

Vector3 Transform::GetTranslation( uint32_t ) const
{
    return vTranslation;
}

Vector3 Transform::GetZAxis( uint32_t ) const
{
    return LocalAxisToParent(qRotation, Vector3(0.0f, 0.0f, 1.0f));
}

Vector3 Transform::GetYAxis( uint32_t ) const
{
    return LocalAxisToParent(qRotation, Vector3(0.0f, 1.0f, 0.0f));
}

}} // namespace Corvane::EngineCore
