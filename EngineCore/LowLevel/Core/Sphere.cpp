/*
 * Grows a bounding sphere around a point or another sphere and tests two spheres for overlap; the
 * point and overlap tests compare squared distances.
 */
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

Sphere &Sphere::Extend( const Vector3 &p )
{
    const float d2 = (p - center).SqrLength();
    if (radius * radius < d2) radius = std::sqrt(d2);
    return *this;
}

Sphere &Sphere::Extend( const Sphere &o )
{
    float r = 0.0f;
    Vector3 c;
    for (int k = 0; k < 3; ++k)
    {
        const float a = (&center.x)[k], b = (&o.center.x)[k];
        // On one axis, a sphere at 0 with radius 1 and one at 4 with radius 2 give hi 6, lo -1,
        // centre 2.5 and half side 3.5.
        const float hi = std::fmax(a + radius, b + o.radius);
        const float lo = std::fmin(a - radius, b - o.radius);
        (&c.x)[k] = (lo + hi) * 0.5f;
        const float h = std::fabs((&c.x)[k] - lo);
        if (h > r) r = h;
    }
    center = c;
    radius = r;
    return *this;
}

bool Sphere::Intersect( const Sphere &o ) const
{
    const float r = radius + o.radius;
    return r * r > (center - o.center).SqrLength();
}

}} // namespace Corvane::EngineCore
