#pragma once
// One element of a running trail's ring, read as it stands by the device's trail draw.

#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace Corvane { namespace EngineCore {

struct GFXPolygonTrailSegment
{
    uint8_t     iEndMarker;                                         // 1: ends a strip, no longer follows the anchors
    float       fAge;                                               // seconds since it was made
    Vector3     vPosition0;                                         // anchor 0, global space
    Vector3     vPosition1;                                         // anchor 1, global space
};

// The trail draw walks the ring with these offsets and this stride.
static_assert(sizeof(Vector3) == 12, "Vector3 is three floats");
static_assert(offsetof(GFXPolygonTrailSegment, iEndMarker) == 0, "end marker first");
static_assert(offsetof(GFXPolygonTrailSegment, fAge) == 4, "age after the marker's padding");
static_assert(offsetof(GFXPolygonTrailSegment, vPosition0) == 8, "position 0");
static_assert(offsetof(GFXPolygonTrailSegment, vPosition1) == 20, "position 1");
static_assert(sizeof(GFXPolygonTrailSegment) == 32, "segment stride");

}} // namespace Corvane::EngineCore
