#pragma once
// One particle: the 44-byte record that the instances simulate and the device's particle draw
// reads. Lists of them are copied as whole blocks.

#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Corvane { namespace EngineCore {

struct GFXParticle
{
    float       fAge;                                               // eighths of a second of lifetime
    Vector3     vPosition;                                          // global, or in the emitter object's space
    float       fSize;
    GFXColor    oColor;
    Vector3     vVelocity;                                          // units per second
    uint8_t     iLifeTime;                                          // in the units of the age
    int8_t      iGravity;                                           // -127 .. 127
    uint16_t    iAngle;                                             // 0 .. 65534, a full turn is 65535
    int8_t      iRotationSpeed;                                     // -127 .. 127
    uint8_t     iScale;                                             // 0 .. 255 for 0.0 .. 1.0
    uint8_t     iCustomForceFactor;                                 // 0 .. 255 for 0.0 .. 1.0
    uint8_t     iPadding;
};

static_assert(sizeof(GFXParticle) == 44 && std::is_trivially_copyable_v<GFXParticle>, "the device reads 44-byte records");
static_assert(offsetof(GFXParticle, vPosition) == 4 && offsetof(GFXParticle, fSize) == 16 && offsetof(GFXParticle, oColor) == 20 &&
              offsetof(GFXParticle, vVelocity) == 24 && offsetof(GFXParticle, iLifeTime) == 36 && offsetof(GFXParticle, iGravity) == 37 &&
              offsetof(GFXParticle, iAngle) == 38 && offsetof(GFXParticle, iRotationSpeed) == 40 && offsetof(GFXParticle, iScale) == 41 &&
              offsetof(GFXParticle, iCustomForceFactor) == 42, "field offsets the device reads");

}} // namespace Corvane::EngineCore
