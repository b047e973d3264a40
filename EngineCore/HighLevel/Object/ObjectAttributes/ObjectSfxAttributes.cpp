#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleTurbulenceField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"

namespace Corvane { namespace EngineCore {

ObjectSfxAttributes::~ObjectSfxAttributes( )
{
    for (GFXParticleSystemInstance *p : aParticleEmitters) Memory::Delete(p);
    for (GFXPolygonTrailInstance *p : aPolygonTrails) Memory::Delete(p);
    for (GFXParticleAttractorField *p : aAttractorFields) if (p) p->Release();
    for (GFXParticleVortexField *p : aVortexFields) if (p) p->Release();
    for (GFXParticleTurbulenceField *p : aTurbulenceFields) if (p) p->Release();
}

uint8_t ObjectSfxAttributes::GetParticleAttractorFieldShapeType( uint32_t i ) const  { return aAttractorFields[i]->GetShape(); }
float   ObjectSfxAttributes::GetParticleAttractorFieldStrength( uint32_t i ) const   { return aAttractorFields[i]->GetStrength(); }
const Vector3 &ObjectSfxAttributes::AttractorVectorA( uint32_t i ) const             { return aAttractorFields[i]->GetLocalVectorA(); }
const Vector3 &ObjectSfxAttributes::AttractorVectorB( uint32_t i ) const             { return aAttractorFields[i]->GetLocalVectorB(); }

float ObjectSfxAttributes::GetParticleVortexFieldStrength( uint32_t i ) const              { return aVortexFields[i]->GetStrength(); }
float ObjectSfxAttributes::GetParticleVortexFieldRadialPull( uint32_t i ) const            { return aVortexFields[i]->GetRadialPull(); }
float ObjectSfxAttributes::GetParticleVortexFieldRadialPullDamping( uint32_t i ) const     { return aVortexFields[i]->GetRadialPullDamping(); }
float ObjectSfxAttributes::GetParticleVortexFieldAxialDrop( uint32_t i ) const             { return aVortexFields[i]->GetAxialDrop(); }
float ObjectSfxAttributes::GetParticleVortexFieldAxialDropDamping( uint32_t i ) const      { return aVortexFields[i]->GetAxialDropDamping(); }
float ObjectSfxAttributes::GetParticleVortexFieldOrbitalSpeed( uint32_t i ) const          { return aVortexFields[i]->GetOrbitalSpeed(); }
float ObjectSfxAttributes::GetParticleVortexFieldOrbitalSpeedDamping( uint32_t i ) const   { return aVortexFields[i]->GetOrbitalSpeedDamping(); }
const Vector3 &ObjectSfxAttributes::GetParticleVortexFieldLocalPosition( uint32_t i ) const { return aVortexFields[i]->GetLocalPosition(); }
const Vector3 &ObjectSfxAttributes::GetParticleVortexFieldLocalDirection( uint32_t i ) const { return aVortexFields[i]->GetLocalDirection(); }

bool ObjectSfxAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectSfxAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectSfxAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
