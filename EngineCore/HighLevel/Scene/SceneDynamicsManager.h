#pragma once
// A scene's rigid-body world. The world, its stepping and its static geometry come with the
// dynamics step; until then the manager is empty: it knows its scene, clears and reinitialises to
// nothing and reads and writes its file section in its empty form.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Scene;

class SceneDynamicsManager
{
public:
                SceneDynamicsManager( Scene *pScene )               : pScene(pScene) { }
                SceneDynamicsManager( const SceneDynamicsManager & ) = delete;
    SceneDynamicsManager &operator=( const SceneDynamicsManager & ) = delete;

    Scene      *GetScene        ( ) const                           { return pScene; }
    void        Clear           ( )                                 { }
    void        Reinit          ( )                                 { }
    bool        Copy            ( const SceneDynamicsManager & )    { return true; }

    // Scene file section: one byte, written as 1 and ignored when read
    bool        Load            ( File &oFile );
    bool        Save            ( File &oFile ) const;
    bool        SearchReferencedResources( Resource::Type, Array<ResourceRef, 0> &, bool ) const { return false; }

private:
    Scene      *pScene;
};

}} // namespace Corvane::EngineCore
