#pragma once
// A light as the graphics device receives it for the object being drawn: kind, flags, where it is
// or where it shines, how it fades and its colour. Owned by the caller; the device keeps pointers
// until its light lists are emptied.

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXLight
{
public:
    enum Type : uint16_t { kTypePoint = 1, kTypeDirectional = 2 };

    // Flags read by the device's light lists
    static constexpr uint16_t kFlagSecondPointList  = 0x100;   // the flagged point lights
    static constexpr uint16_t kFlagFront            = 0x200;   // inserted in front of its list
    static constexpr uint16_t kFlagSecondSet        = 0x400;   // the second list of each pair

                GFXLight        ( ) = default;
    // A light from its values: the vector is the global position of a point light and the global
    // direction of a directional one; the inverse range is 1/range (0 for a range of 0).
                GFXLight        ( uint16_t iType_, uint16_t iFlags_, const Vector3 &vVector, float fInvRange, GFXColor oColor_ )
                                : iType(iType_), iFlags(iFlags_), vPosition(vVector), vDirection(vVector),
                                  fRange(Math::InvIfNotNull(fInvRange)), fAttenuation(fInvRange), oColor(oColor_) { }

    const Vector3 &GetVector    ( ) const                           { return iType == kTypeDirectional ? vDirection : vPosition; }
    float       GetInvRange     ( ) const                           { return fAttenuation; }

    uint16_t    iType           = kTypePoint;
    uint16_t    iFlags          = 0;
    Vector3     vPosition       = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vDirection      = Vector3(0.0f, 0.0f, 1.0f);
    float       fRange          = 0.0f;
    float       fAttenuation    = 0.0f;                     // the inverse range of a point light
    GFXColor    oColor;
};

}} // namespace Corvane::EngineCore
