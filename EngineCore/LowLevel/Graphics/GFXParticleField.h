#pragma once
// Base of the force fields that act on the particles of an object's emitters. Counted: the owning
// sfx attributes hold one reference, each emitter the field acts on another. Each kind frees
// itself on its last release.

#include "EngineCore/LowLevel/Core/RefCounter.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXParticleField : public RefCounter
{
public:
    enum Kind : uint8_t { kKindAttractor = 0, kKindVortex = 1, kKindTurbulence = 2 };
    static constexpr uint16_t kFlagActive = 0x1;                    // set by the owner once set up

    uint8_t     GetKind         ( ) const                           { return iKind; }
    uint16_t    GetFlags        ( ) const                           { return iFlags; }
    void        SetFlags        ( uint16_t i )                      { iFlags = i; }
    float       GetStrength     ( ) const                           { return fStrength; }
    void        SetStrength     ( float f )                         { fStrength = f; }

protected:
    explicit    GFXParticleField( uint8_t iFieldKind )              : iKind(iFieldKind) { }
               ~GFXParticleField( ) override                        { }

    uint8_t     iKind           = kKindAttractor;
    uint16_t    iFlags          = 0;
    float       fStrength       = 1.0f;
};

}} // namespace Corvane::EngineCore
