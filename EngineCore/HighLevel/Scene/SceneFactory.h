#pragma once
// The single owner of the persistent scenes: creates them, finds them by name and gives each the
// CRC-32 of its name as identifier. The list holds no reference: a scene leaves it when destroyed.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Scene;

class SceneFactory
{
public:
                SceneFactory    ( );                                // root directory "Scenes/"
               ~SceneFactory    ( );                                // the scenes are not released
                SceneFactory    ( const SceneFactory & )            = delete;
    SceneFactory &operator=     ( const SceneFactory & )            = delete;

    // Scenes; each result carries one reference for the caller
    Scene      *GetScene        ( const String &sName );            // listed, else a new persistent scene
    Scene      *CreatePersistantScene( const String &sName );       // null when the name is taken
    uint32_t    GetScenesCount  ( ) const                           { return aScenes.GetCount(); }
    Scene      *GetSceneAt      ( uint32_t i ) const                { return aScenes[i]; }  // no reference

    // Root directory of the scene files
    const String &GetRootDirectory( ) const                         { return sRootDirectory; }
    void        SetRootDirectory( const String &s )                 { sRootDirectory = s; }

    void        DumpContent     ( ) const;                          // the list, category 0

protected:
    friend class Scene;

    bool        SetScenePersistant( Scene *pScene, const String &sName );
    bool        RemoveScene     ( Scene *pScene )                   { return aScenes.Remove(pScene); }

private:
    Array<Scene *, 0> aScenes;                                      // creation order
    String      sRootDirectory;
};

}} // namespace Corvane::EngineCore
