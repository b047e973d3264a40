/*
 * Measures a point against a line and an axis-aligned ellipse, and logs a vector.
 */
#include "EngineCore/LowLevel/Core/Vector2.h"

#include "EngineCore/LowLevel/Core/Log.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

float Vector2::DistToLine( const Vector2 &a, const Vector2 &b ) const
{
    Vector2 d = b - a;
    // t is not clamped, so the line extends past both points: from (4, 3) to the line through (0,
    // 0) and (2, 0), t is 2 and the distance 3.
    float   t = (*this - a).DotProduct(d) / d.DotProduct(d);
    return (*this - (a + d * t)).Length();
}

bool Vector2::InInsideEllipsoid( const Vector2 &vCenter, const Vector2 &vRadii ) const
{
    if (std::fabs(vRadii.x) < 1e-6f || std::fabs(vRadii.y) < 1e-6f) return false;
    Vector2 d = *this - vCenter;
    return (d.x * d.x) / (vRadii.x * vRadii.x) + (d.y * d.y) / (vRadii.y * vRadii.y) <= 1.0f;
}

void Vector2::DebugPrint( ) const
{
    Log::MessageF(1, "%f %f", double(x), double(y));
}

} } // namespace Corvane::EngineCore
