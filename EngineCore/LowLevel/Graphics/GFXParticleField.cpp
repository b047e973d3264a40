// The three kinds of particle force field: creation and the last release.
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

// The constructor is private with Memory as friend, so attractors are made here. A new one has no
// flags set and stays without kFlagActive until its owner sets it.
GFXParticleAttractorField *GFXParticleAttractorField::Create( uint8_t iShape )
{
    return Memory::New<GFXParticleAttractorField>(iShape);
}

// Each kind has its own Release because the object is deleted through its concrete type. Once the
// last reference is dropped, no member may be touched after the Delete.
void GFXParticleAttractorField::Release( )
{
    if (!DropReference()) return;
    GFXParticleAttractorField *p = this;
    Memory::Delete(p);
}

GFXParticleVortexField *GFXParticleVortexField::Create( )
{
    return Memory::New<GFXParticleVortexField>();
}

void GFXParticleVortexField::Release( )
{
    if (!DropReference()) return;
    GFXParticleVortexField *p = this;
    Memory::Delete(p);
}

// The three damping factors are held within 0 to 1, so 1.5 is stored as 1.
void GFXParticleVortexField::SetRadialPullDamping( float f )       { fRadialPullDamping = Math::Clamp(f, 0.0f, 1.0f); }
void GFXParticleVortexField::SetAxialDropDamping( float f )        { fAxialDropDamping = Math::Clamp(f, 0.0f, 1.0f); }
void GFXParticleVortexField::SetOrbitalSpeedDamping( float f )     { fOrbitalSpeedDamping = Math::Clamp(f, 0.0f, 1.0f); }

GFXParticleTurbulenceField *GFXParticleTurbulenceField::Create( )
{
    return Memory::New<GFXParticleTurbulenceField>();
}

void GFXParticleTurbulenceField::Release( )
{
    if (!DropReference()) return;
    GFXParticleTurbulenceField *p = this;
    Memory::Delete(p);
}

}} // namespace Corvane::EngineCore
