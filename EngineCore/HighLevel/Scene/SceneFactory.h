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
                SceneFactory    ( const SceneFactory &o )           { *this = o; }
    SceneFactory &operator=     ( const SceneFactory &o );          // the list (pointers), root and callbacks

    typedef void (*SceneCallback)( const String &sName, void *pUserData );

    // Scenes; each result carries one reference for the caller
    Scene      *GetScene        ( const String &sName );            // listed, else a new persistent scene
    Scene      *CreatePersistantScene( const String &sName );       // null when the name is taken
    Scene      *CreateTemporaryScene( const String *pName );        // not listed, not persistent, ID 0
    uint32_t    GetScenesCount  ( ) const                           { return aScenes.GetCount(); }
    Scene      *GetSceneAt      ( uint32_t i ) const                { return aScenes[i]; }  // no reference

    // Root directory of the scene files
    const String &GetRootDirectory( ) const                         { return sRootDirectory; }
    void        SetRootDirectory( const String &s )                 { sRootDirectory = s; }

    // Host callbacks: a scene finished loading; a scene was cleared
    void        SetSceneLoadedCallback  ( SceneCallback f, void *pUserData ) { pLoadedCallback = f; pLoadedUserData = pUserData; }
    void        SetSceneUnloadedCallback( SceneCallback f, void *pUserData ) { pUnloadedCallback = f; pUnloadedUserData = pUserData; }

    void        DumpContent     ( ) const;                          // the list, category 0

protected:
    friend class Scene;

    bool        SetScenePersistant( Scene *pScene, const String &sName );
    bool        RemoveScene     ( Scene *pScene )                   { return aScenes.Remove(pScene); }
    void        RemoveAllScenes ( )                                 { }
    void        OnSceneLoaded   ( Scene *pScene ) const;
    void        OnSceneUnloaded ( Scene *pScene ) const;

private:
    Array<Scene *, 0> aScenes;                                      // creation order
    String      sRootDirectory;
    SceneCallback pLoadedCallback   = nullptr;
    void       *pLoadedUserData     = nullptr;
    SceneCallback pUnloadedCallback = nullptr;
    void       *pUnloadedUserData   = nullptr;
};

}} // namespace Corvane::EngineCore
