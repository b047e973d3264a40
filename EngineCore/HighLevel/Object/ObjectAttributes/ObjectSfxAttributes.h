#pragma once
// The attributes of an object that carries special effects: particle emitters, the force fields
// acting on them and polygon trails, all owned. Every frame the fields are placed in global space
// and every emitter and trail advances. Index arguments at or past a list's count do nothing.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class GFXParticleAttractorField;
class GFXParticleSystem;
class GFXParticleSystemInstance;
class GFXParticleTurbulenceField;
class GFXParticleVortexField;
class GFXPolygonTrail;
class GFXPolygonTrailInstance;
class Transform;

class ObjectSfxAttributes : public ObjectAttributes
{
public:
               ~ObjectSfxAttributes( ) override;                   // frees the emitters and trails, releases the fields

    bool        SomethingToActuallyDraw( ) const                    { return bSomethingToDraw; }

    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFFu;
    static constexpr uint32_t kMaxSavedPerList = 255;              // the section counts in one byte

    // Emitters and trails (the getters' index is not checked); created with the owner's transform as
    // parent, stopped when their resource does not start by itself; null when out of memory
    GFXParticleSystemInstance *CreateParticleEmitter( GFXParticleSystem *pSystem );   // the present fields do not act on it
    void        DestroyParticleEmitterAt( uint32_t i );
    void        DestroyAllParticleEmitters( );
    GFXPolygonTrailInstance *CreatePolygonTrail( GFXPolygonTrail *pTrail );
    void        DestroyPolygonTrailAt( uint32_t i );
    void        DestroyAllPolygonTrails( );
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

    // Fields: added to every present emitter; the new index or kInvalidIndex when out of memory
    uint32_t    AddParticleAttractorField( uint8_t iShapeType );
    uint32_t    AddParticleVortexField( );
    void        RemoveParticleAttractorField( uint32_t i );         // from every present emitter too
    void        RemoveParticleVortexField( uint32_t i );
    void        RemoveAllParticleAttractorFields( );
    void        RemoveAllParticleVortexFields( );
    void        SetParticleAttractorFieldShapeType( uint32_t i, uint8_t iShape );
    void        SetParticleAttractorFieldStrength( uint32_t i, float f );
    void        SetParticleAttractorFieldLocalPointPosition( uint32_t i, const Vector3 &v )  { SetAttractorVectorA(i, v); }
    void        SetParticleAttractorFieldLocalLineBound0( uint32_t i, const Vector3 &v )     { SetAttractorVectorA(i, v); }
    void        SetParticleAttractorFieldLocalPlanePoint( uint32_t i, const Vector3 &v )     { SetAttractorVectorA(i, v); }
    void        SetParticleAttractorFieldLocalLineBound1( uint32_t i, const Vector3 &v )     { SetAttractorVectorB(i, v); }
    void        SetParticleAttractorFieldLocalPlaneNormal( uint32_t i, const Vector3 &v )    { SetAttractorVectorB(i, v); }
    void        SetParticleVortexFieldLocalPosition( uint32_t i, const Vector3 &v );
    void        SetParticleVortexFieldLocalDirection( uint32_t i, const Vector3 &v );
    void        SetParticleVortexFieldStrength( uint32_t i, float f );
    void        SetParticleVortexFieldOrbitalSpeed( uint32_t i, float f );
    void        SetParticleVortexFieldRadialPull( uint32_t i, float f );
    void        SetParticleVortexFieldAxialDrop( uint32_t i, float f );
    void        SetParticleVortexFieldOrbitalSpeedDamping( uint32_t i, float f );   // clamped to 0 .. 1
    void        SetParticleVortexFieldRadialPullDamping( uint32_t i, float f );
    void        SetParticleVortexFieldAxialDropDamping( uint32_t i, float f );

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
    void        OnObjectRunOneFrame( float fSeconds ) override;     // fields placed, emitters then trails advanced
    void        OnObjectReinit  ( ) override;
    bool        Copy            ( const Object *pSource ) override; // emitters and trails (not fields) of the source
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels ) const override;
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // appends; drops an instance that fails
    bool        Save            ( File &oFile ) const override;                     // at most 255 of each list, warned
    bool        ComputeBoundingBox( Box &oBox ) const override;    // global; false without emitters and trails

private:
    friend struct ObjectAttributesTestAccess;
    const Vector3 &AttractorVectorA( uint32_t i ) const;
    const Vector3 &AttractorVectorB( uint32_t i ) const;
    void        SetAttractorVectorA( uint32_t i, const Vector3 &v );
    void        SetAttractorVectorB( uint32_t i, const Vector3 &v );
    const Transform *OwnerTransform( ) const;

    bool        bSomethingToDraw = false;                          // set by the per-frame run
    Array<GFXParticleSystemInstance *, kMemDefault>  aParticleEmitters;
    Array<GFXParticleAttractorField *, kMemDefault>  aAttractorFields;
    Array<GFXParticleVortexField *, kMemDefault>     aVortexFields;
    Array<GFXParticleTurbulenceField *, kMemDefault> aTurbulenceFields;
    Array<GFXPolygonTrailInstance *, kMemDefault>    aPolygonTrails;
};

}} // namespace Corvane::EngineCore
