#pragma once
// The particle worker of the engine; its thread and the two job lists come with the particle systems.

namespace Corvane { namespace EngineCore {

class GFXParticleSystemUpdater
{
public:
                GFXParticleSystemUpdater    ( );
    virtual    ~GFXParticleSystemUpdater    ( );
                GFXParticleSystemUpdater    ( const GFXParticleSystemUpdater & ) = delete;
    GFXParticleSystemUpdater &operator=     ( const GFXParticleSystemUpdater & ) = delete;

    void        Flush           ( )                                 { }     // no job can be running yet
};

}} // namespace Corvane::EngineCore
