#pragma once
// A force field that stirs particles at random. Its parameters come with the particle simulation.

#include "EngineCore/LowLevel/Graphics/GFXParticleField.h"

namespace Corvane { namespace EngineCore {

class GFXParticleTurbulenceField : public GFXParticleField
{
public:
    static GFXParticleTurbulenceField *Create( );                   // null when out of memory
    void        Release         ( ) override;

private:
    friend class Memory;
                GFXParticleTurbulenceField( )                       : GFXParticleField(kKindTurbulence) { }
               ~GFXParticleTurbulenceField( ) override              { }
};

}} // namespace Corvane::EngineCore
