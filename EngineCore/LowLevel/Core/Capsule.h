#pragma once
// Segment swept by a sphere: two end points and a radius. Filled by its users.

#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class Capsule
{
public:
                Capsule         ( )                                 { }
                Capsule         ( const Vector3 &b1, const Vector3 &b2, float r ) : bound1(b1), bound2(b2), radius(r) { }

    Vector3     bound1;
    Vector3     bound2;
    float       radius;
};

}} // namespace Corvane::EngineCore
