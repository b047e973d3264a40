#pragma once
// The ocean worker of the scenes; its thread and queue come with the ocean waves.

namespace Corvane { namespace EngineCore {

class SceneOceanUpdater
{
public:
                SceneOceanUpdater   ( );
    virtual    ~SceneOceanUpdater   ( );
                SceneOceanUpdater   ( const SceneOceanUpdater & )   = delete;
    SceneOceanUpdater &operator=    ( const SceneOceanUpdater & )   = delete;
};

}} // namespace Corvane::EngineCore
