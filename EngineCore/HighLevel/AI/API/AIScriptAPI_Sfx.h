#pragma once
// Package "sfx": the special effects of an object: its particle emitters (running state, placement,
// factors, kill box, custom force and the published particles), the attractor and vortex fields
// acting on them, and its polygon trails.
//
// The operations take the object resolved (null: a handle that did not resolve); an object without
// the sfx attribute, or an index at or past the count of what it names, makes setters do nothing
// and getters give their neutral result (factors 1, the +-9999 kill box; the bool getters of field
// values and particles answer false, which the Lua side pushes as nil). Points cross in a space:
// 0 global, 1 parent, any other value local. Angles are in degrees.
//
// Scripts run on the main thread while the particle updater may step an emitter: the setters only
// change the emitter's main-thread state, which the next hand-off copies; the particle read-backs
// use the list the emitter published.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXParticleSystemInstance;
class GFXPolygonTrailInstance;
class Object;
class ObjectSfxAttributes;
class Transform;

class AIScriptAPI_Sfx : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Sfx)

    static ObjectSfxAttributes *GetSfx  ( const Object *p );                       // null without the attribute
    static GFXParticleSystemInstance *GetEmitter( const Object *p, uint32_t i );   // null unless i names one
    static GFXPolygonTrailInstance *GetTrail( const Object *p, uint32_t i );

    // A direction (a force) from a space into the object's local space: never translated; global
    // space first goes through the parent as the object inherits its scale or rotation
    static void         DirectionToLocal( const Transform &t, Vector3 &v, uint32_t iSpace );

    // Emitters
    static uint32_t     GetParticleEmitterCount             ( const Object *p );
    static void         StartParticleEmitterAt              ( Object *p, uint32_t i );
    static void         StartAllParticleEmitters            ( Object *p );
    static void         StopParticleEmitterAt               ( Object *p, uint32_t i );     // empty at once
    static void         StopAllParticleEmitters             ( Object *p );
    static void         PauseParticleEmitterAt              ( Object *p, uint32_t i );
    static void         PauseAllParticleEmitters            ( Object *p );
    static void         SetParticleEmitterTranslationAt     ( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace );
    static void         SetParticleEmitterRotationAt        ( Object *p, uint32_t i, const Vector3 &vDegrees, uint32_t iSpace );
    static void         SetParticleEmitterPositionAt        ( Object *p, uint32_t i, const Vector3 &v );          // local
    static void         SetParticleEmitterOrientationAt     ( Object *p, uint32_t i, const Vector3 &vDegrees );   // no space
    static void         SetParticleEmitterUniformScaleAt    ( Object *p, uint32_t i, float f );    // above 0, else 0
    static void         SetParticleEmitterGenerationRateAt  ( Object *p, uint32_t i, float f );    // 0 .. 1
    static void         SetParticleEmitterLifeTimeFactorAt  ( Object *p, uint32_t i, float f );    // at least 0.0001
    static void         SetParticleEmitterInitialSpeedFactorAt( Object *p, uint32_t i, float f );  // above 0, else 0
    static float        GetParticleEmitterUniformScaleAt    ( const Object *p, uint32_t i );       // neutral 1
    static float        GetParticleEmitterGenerationRateAt  ( const Object *p, uint32_t i );
    static float        GetParticleEmitterLifeTimeFactorAt  ( const Object *p, uint32_t i );
    static float        GetParticleEmitterInitialSpeedFactorAt( const Object *p, uint32_t i );
    static uint32_t     GetParticleEmitterAliveParticleCountAt( const Object *p, uint32_t i );     // neutral 0
    // A particle below the published alive count: its position as stored (global, or local for
    // systems kept in object space) and its size
    static bool         GetParticleEmitterAliveParticlePositionAt( const Object *p, uint32_t i, uint32_t iParticle, Vector3 &v );
    static bool         GetParticleEmitterAliveParticleSizeAt( const Object *p, uint32_t i, uint32_t iParticle, float &f );
    static void         SetParticleEmitterKillBoxAt         ( Object *p, uint32_t i, const Box &b );  // corners as given
    static Box          GetParticleEmitterKillBoxAt         ( const Object *p, uint32_t i );
    static void         SetParticleEmitterUseKillBoxAt      ( Object *p, uint32_t i, bool b );
    static bool         GetParticleEmitterUseKillBoxAt      ( const Object *p, uint32_t i );
    static void         SetParticleEmitterUseCustomForce    ( Object *p, uint32_t i, bool b );
    static bool         GetParticleEmitterUseCustomForce    ( const Object *p, uint32_t i );
    static void         SetParticleEmitterCustomForce       ( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace );
    static Vector3      GetParticleEmitterCustomForce       ( const Object *p, uint32_t i );      // local; neutral 0, 0, 0

    // Attractor fields (acting on the emitters present when added)
    static bool         AddParticleAttractorField           ( Object *p, uint8_t iShapeType );
    static void         RemoveParticleAttractorField        ( Object *p, uint32_t i );
    static void         RemoveAllParticleAttractorFields    ( Object *p );
    static uint32_t     GetParticleAttractorFieldCount      ( const Object *p );
    static bool         GetParticleAttractorFieldShapeType  ( const Object *p, uint32_t i, uint8_t &iShapeType );
    static void         SetParticleAttractorFieldStrength   ( Object *p, uint32_t i, float f );
    static bool         GetParticleAttractorFieldStrength   ( const Object *p, uint32_t i, float &f );
    static void         SetParticleAttractorFieldPointPosition( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace );
    static bool         GetParticleAttractorFieldPointPosition( const Object *p, uint32_t i, uint32_t iSpace, Vector3 &v );

    // Vortex fields: one setter and one getter per value; the dampings are clamped to 0 .. 1
    enum VortexValue : uint8_t { kVortexStrength, kVortexOrbitalSpeed, kVortexOrbitalSpeedDamping, kVortexRadialPull,
                                 kVortexRadialPullDamping, kVortexAxialDrop, kVortexAxialDropDamping };
    static bool         AddParticleVortexField              ( Object *p );
    static void         RemoveParticleVortexField           ( Object *p, uint32_t i );
    static void         RemoveAllParticleVortexFields       ( Object *p );
    static void         SetParticleVortexFieldValue         ( Object *p, uint32_t i, VortexValue e, float f );
    static bool         GetParticleVortexFieldValue         ( const Object *p, uint32_t i, VortexValue e, float &f );
    static void         SetParticleVortexFieldPosition      ( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace );

    // Polygon trails
    static uint32_t     GetTrailCount                       ( const Object *p );
    static void         SetTrailAnchor0At                   ( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace );
    static void         SetTrailAnchor1At                   ( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace );
    static void         StartTrailAt                        ( Object *p, uint32_t i );
    static void         PauseTrailAt                        ( Object *p, uint32_t i );
    static void         StopTrailAt                         ( Object *p, uint32_t i );
    static void         StartAllTrails                      ( Object *p );
    static void         PauseAllTrails                      ( Object *p );
    static void         StopAllTrails                       ( Object *p );
};

}} // namespace Corvane::EngineCore
