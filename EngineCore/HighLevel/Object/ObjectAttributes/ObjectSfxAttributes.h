#pragma once
// The attributes of an object that carries special effects: particle emitters, the force fields
// acting on them and polygon trails, all owned. Adding and removing them, the per-frame run, the
// file section and the bounding box come with the effects' behaviour; until then the section is
// skipped on reading and written empty and the kind gives no box of its own.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class GFXParticleAttractorField;
class GFXParticleSystemInstance;
class GFXParticleTurbulenceField;
class GFXParticleVortexField;
class GFXPolygonTrailInstance;

class ObjectSfxAttributes : public ObjectAttributes
{
public:
               ~ObjectSfxAttributes( ) override;                   // frees the emitters and trails, releases the fields

    bool        SomethingToActuallyDraw( ) const                    { return bSomethingToDraw; }

    // Emitters and trails (the index is not checked)
    uint32_t    GetParticleEmitterCount( ) const                    { return aParticleEmitters.GetCount(); }
    GFXParticleSystemInstance *GetParticleEmitterAt( uint32_t i ) const { return aParticleEmitters[i]; }
    uint32_t    GetPolygonTrailCount( ) const                       { return aPolygonTrails.GetCount(); }
    GFXPolygonTrailInstance *GetPolygonTrailAt( uint32_t i ) const  { return aPolygonTrails[i]; }

    // Attractor fields, by index (not checked); vector A is the point, line end 0 or plane point,
    // vector B line end 1 or plane normal
    uint32_t    GetParticleAttractorFieldCount( ) const             { return aAttractorFields.GetCount(); }
    uint8_t     GetParticleAttractorFieldShapeType( uint32_t i ) const;
    float       GetParticleAttractorFieldStrength( uint32_t i ) const;
    const Vector3 &GetParticleAttractorFieldLocalPointPosition( uint32_t i ) const  { return AttractorVectorA(i); }
    const Vector3 &GetParticleAttractorFieldLocalLineBound0( uint32_t i ) const     { return AttractorVectorA(i); }
    const Vector3 &GetParticleAttractorFieldLocalPlanePoint( uint32_t i ) const     { return AttractorVectorA(i); }
    const Vector3 &GetParticleAttractorFieldLocalLineBound1( uint32_t i ) const     { return AttractorVectorB(i); }
    const Vector3 &GetParticleAttractorFieldLocalPlaneNormal( uint32_t i ) const    { return AttractorVectorB(i); }

    // Vortex fields, by index (not checked)
    uint32_t    GetParticleVortexFieldCount( ) const                { return aVortexFields.GetCount(); }
    float       GetParticleVortexFieldStrength( uint32_t i ) const;
    float       GetParticleVortexFieldRadialPull( uint32_t i ) const;
    float       GetParticleVortexFieldRadialPullDamping( uint32_t i ) const;
    float       GetParticleVortexFieldAxialDrop( uint32_t i ) const;
    float       GetParticleVortexFieldAxialDropDamping( uint32_t i ) const;
    float       GetParticleVortexFieldOrbitalSpeed( uint32_t i ) const;
    float       GetParticleVortexFieldOrbitalSpeedDamping( uint32_t i ) const;
    const Vector3 &GetParticleVortexFieldLocalPosition( uint32_t i ) const;
    const Vector3 &GetParticleVortexFieldLocalDirection( uint32_t i ) const;

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // section skipped for now
    bool        Save            ( File &oFile ) const override;                     // written empty for now
    bool        ComputeBoundingBox( Box &oBox ) const override;    // false: no box of its own yet

private:
    friend struct ObjectAttributesTestAccess;
    const Vector3 &AttractorVectorA( uint32_t i ) const;
    const Vector3 &AttractorVectorB( uint32_t i ) const;

    bool        bSomethingToDraw = false;                          // set by the per-frame run
    Array<GFXParticleSystemInstance *, kMemDefault>  aParticleEmitters;
    Array<GFXParticleAttractorField *, kMemDefault>  aAttractorFields;
    Array<GFXParticleVortexField *, kMemDefault>     aVortexFields;
    Array<GFXParticleTurbulenceField *, kMemDefault> aTurbulenceFields;
    Array<GFXPolygonTrailInstance *, kMemDefault>    aPolygonTrails;
};

}} // namespace Corvane::EngineCore
