#pragma once
// What a particle system's step asks of the scene it runs in: the ambient colour, the terrain's
// height, and rays against the colliders' static geometry. Declared here so that graphics knows
// nothing of scenes; the scene implements it. The terrain query may run on the particle updater's
// thread, like the step that asks it.

#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

namespace Corvane { namespace EngineCore {

class GFXParticleScene
{
public:
    virtual GFXColor    GetParticleAmbientColor ( ) const           = 0;
    virtual bool        HasParticleTerrain      ( ) const           = 0;
    virtual bool        GetParticleTerrainHeight( float x, float z, float &fHeight, Vector3 &vNormal ) const = 0; // false outside the terrain
    // Rays against the colliders' static geometry, between a lock and an unlock: the lock answers
    // false, and locks nothing, when the scene has no collider
    virtual bool        LockParticleColliders   ( ) const           = 0;
    virtual bool        LaunchParticleRay       ( const Ray3 &oRay, Vector3 &vHitPoint, Vector3 &vHitNormal ) const = 0;
    virtual void        UnlockParticleColliders ( ) const           = 0;

protected:
                       ~GFXParticleScene        ( )                 = default;
};

}} // namespace Corvane::EngineCore
